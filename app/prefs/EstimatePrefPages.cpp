// The pages whose settings shape new estimates and printed documents: print options,
// date format, diagram, general contractor overhead and profit, cover-page header,
// default notes, reporter page defaults and the two sales-tax pages.

#include "app/prefs/PrefPages.h"

#include "appcore/Edition.h"
#include "appcore/PreferenceServices.h"
#include "appcore/ProgInfo.h"
#include "controls/DateText.h"
#include "foundation/DataRoot.h"
#include "foundation/Formatting.h"
#include "foundation/UserPrefs.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QFile>
#include <QFontDatabase>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <cmath>

namespace {

using orv::Messages;

// The preference key doubles as the object name. The box goes into the layout here, but it is tied
// to a stored value only once the caller binds it.
QCheckBox *check(QWidget *parent, QLayout *layout, const QString &key, const QString &caption)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(key);
    layout->addWidget(box);
    return box;
}

// Unlike check, this leaves the combo box out of any layout, so the caller has to place it. Qt
// selects the first of the items added here, so a page must set the selection itself when it
// loads, even if that means none.
QComboBox *list(QWidget *parent, const QString &key, const QStringList &items)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(key);
    combo->addItems(items);
    return combo;
}

// A titled group of radio buttons whose ids are `firstId` and on.
QButtonGroup *radios(QWidget *parent, QLayout *layout, const QString &key, const QString &title,
                     const QStringList &captions, int firstId = 0)
{
    auto *box = new QGroupBox(title, parent);
    // The box and the button group need different object names. With the key S-Copt and firstId 1,
    // the box is S-CoptGroup, the group is S-Copt and the buttons are S-Copt_1, S-Copt_2 and so
    // on.
    box->setObjectName(key + QStringLiteral("Group"));
    auto *inner = new QVBoxLayout(box);
    auto *group = new QButtonGroup(box);
    group->setObjectName(key);
    for (int i = 0; i < captions.size(); ++i) {
        auto *button = new QRadioButton(captions[i], box);
        button->setObjectName(key + QLatin1Char('_') + QString::number(firstId + i));
        // The id is given explicitly because Qt would otherwise hand out negative ids, and
        // checkedId could no longer be matched to the position of a caption.
        group->addButton(button, firstId + i);
        inner->addWidget(button);
    }
    layout->addWidget(box);
    return group;
}

// Reads the installed families afresh on each call and sorts them without regard to case, so that
// names in small letters do not end up after all the capitals. Qt needs its GUI application object
// before this runs.
QStringList sortedFonts()
{
    QStringList fonts = QFontDatabase::families();
    fonts.sort(Qt::CaseInsensitive);
    return fonts;
}

// Kept as texts because loadTextChoice and saveTextChoice compare and store what the list shows. A
// stored size of 13 is not here, so it selects nothing and survives a save.
const QStringList kFontSizes = {"8", "9", "10", "11", "12", "14", "18", "20", "22", "24", "26", "28", "36", "48", "72"};

// A list of texts whose stored value is the text; a text not in the list leaves it
// without a selection, and then the stored value stays.
void loadTextChoice(QComboBox *combo, const QString &key, const QString &def)
{
    // findText looks for the whole text, case included, and gives -1 when it finds none. Setting
    // -1 also clears the first item that Qt preselected, which the next save would otherwise write
    // over the user's value.
    combo->setCurrentIndex(combo->findText(ReadUserPrefString(key, def)));
}
void saveTextChoice(QComboBox *combo, const QString &key)
{
    if (combo->currentIndex() >= 0)
        WriteUserPrefString(key, combo->currentText());
}

// ---------------------------------------------------------------- Print Options

const QString kDefaultDisclaimer = QStringLiteral("***       This is an estimate of recorded damages and is subject to review "
                                                  "and final approval by the insurance carrier.       ***");
// Asked from both MemoChanged and IncludeToggled, so the wording has to suit a text just emptied
// as well as a box just ticked.
const QString kRestoreQuestion = QStringLiteral("The Estimate Disclaimer text is blank.\r\n\r\nDo you wish to restore the "
                                                "default Estimate Disclaimer text?");

// Ties the checkbox for including the disclaimer to the disclaimer text. MemoChanged reacts when
// the text is emptied, IncludeToggled when the box is ticked over a blank text, and both do
// nothing but simple bookkeeping while m_loading is set.
class TForm_BarCodePref : public TPrefPage {
public:
    explicit TForm_BarCodePref(QWidget *owner)
        : TPrefPage(owner, QStringLiteral("TForm_BarCodePref"), QStringLiteral("Barcodes_Disclaimer_Preferences"))
    {
        auto *layout = new QVBoxLayout(this);
        m_use = check(this, layout, QStringLiteral("Barcode-Use"), QStringLiteral("Print Barcodes on the bottom of Pages"));
        layout->addWidget(new QLabel(QStringLiteral("Use which field to define the Barcode?"), this));
        m_field = list(this, QStringLiteral("Barcode-FieldName"), {"Our File Number", "Policy Number", "Claim Number"});
        layout->addWidget(m_field);
        connect(m_use, &QCheckBox::toggled, m_field, &QWidget::setEnabled);

        auto *fileGroup = new QGroupBox(QStringLiteral("Print to File Options"), this);
        auto *fileLayout = new QVBoxLayout(fileGroup);
        QCheckBox *autoName = check(fileGroup, fileLayout, QStringLiteral("AutoCreateFN"),
                                    QStringLiteral("Auto Create File Name (Claim Number_Primary Insured Name_Date_Time)"));
        layout->addWidget(fileGroup);

        auto *floodGroup = new QGroupBox(QStringLiteral("Print Flood Option"), this);
        floodGroup->setObjectName(QStringLiteral("FloodGroup"));
        auto *floodLayout = new QVBoxLayout(floodGroup);
        QCheckBox *shade = check(floodGroup, floodLayout, QStringLiteral("FloodShade0"),
                                 QStringLiteral("Set the Estimate Shading factor to 0 for all Flood Policy Types"));
        layout->addWidget(floodGroup);

        m_include = check(this, layout, QStringLiteral("Est-DisclaimerDefault"),
                          QStringLiteral("Enable the \"Include Disclaimer\" checkbox on the Estimate Print screen"));
        layout->addWidget(new QLabel(QStringLiteral("Estimate Disclaimer Text"), this));
        m_memo = new TOneLineMemo(this, 132);
        m_memo->setObjectName(QStringLiteral("Est-Disclaimer"));
        layout->addWidget(m_memo);
        layout->addStretch();

        bindCheck(m_use, QStringLiteral("Barcode-Use"), false);
        bindIndex(m_field, QStringLiteral("Barcode-FieldName"), 2);
        bindCheck(autoName, QStringLiteral("AutoCreateFN"), false);
        // The flood group is built in either case but is hidden and left unbound for contractors,
        // so that edition's page has no binding that could change FloodShade0.
        if (CurrentEdition() == Edition::Contractor)
            floodGroup->hide();
        else
            bindCheck(shade, QStringLiteral("FloodShade0"), false);
        bindCheck(m_include, QStringLiteral("Est-DisclaimerDefault"), true);

        connect(m_memo, &QPlainTextEdit::textChanged, this, &TForm_BarCodePref::MemoChanged);
        connect(m_include, &QCheckBox::toggled, this, &TForm_BarCodePref::IncludeToggled);
    }

    void LoadPage() override
    {
        TPrefPage::LoadPage();
        // Filling the memo raises textChanged, and the flag keeps MemoChanged from taking that for
        // an edit. m_wasBlank is cleared afterwards so that the first emptying after a load asks
        // the question.
        m_loading = true;
        // The toggled signal comes only when the state changes. A box that was off and loads as
        // off sends nothing, and the field list would stay enabled without this line.
        m_field->setEnabled(m_use->isChecked());
        const QString text = ReadUserPrefString(QStringLiteral("Est-Disclaimer"), QString());
        // A missing text and one made of spaces both show the default. Since SavePage writes
        // whatever the memo holds, saving the page then stores that default as the user's own
        // text.
        m_memo->setPlainText(text.trimmed().isEmpty() ? kDefaultDisclaimer : text);
        m_wasBlank = false;
        m_loading = false;
    }
    void SavePage() override
    {
        TPrefPage::SavePage();
        WriteUserPrefString(QStringLiteral("Est-Disclaimer"), m_memo->toPlainText());
    }

private:
    // Spaces and line breaks alone count as blank here, whereas MemoChanged looks for a text with
    // no characters at all. Typing three spaces therefore raises no question, but ticking the box
    // over them does.
    bool blank() const { return m_memo->toPlainText().trimmed().isEmpty(); }

    // Asks once, at the step from some text to none. Edits that leave text behind end early and
    // reset m_wasBlank, which arms the question for the next emptying.
    void MemoChanged()
    {
        const bool isBlank = m_memo->toPlainText().isEmpty();
        if (m_loading || !isBlank || m_wasBlank) {
            m_wasBlank = isBlank;
            return;
        }
        // Set before the dialog on purpose. Answering Yes fills the memo, which calls this method
        // again with text present and clears the flag. If the flag were set after that, it would
        // stay true over a filled memo and the next emptying would pass without a question.
        m_wasBlank = true;
        // Any answer other than Yes, such as closing the dialog, is handled as No.
        if (Messages().messageDlg(kRestoreQuestion, orv::MsgDlgType::Confirmation, orv::mbYes | orv::mbNo) == orv::mrYes) {
            m_memo->setPlainText(kDefaultDisclaimer);
        } else {
            // The user chose to keep the text empty, so the option to include it goes off as well.
            // The flag keeps IncludeToggled out of this change made by code.
            m_loading = true;
            m_include->setChecked(false);
            m_loading = false;
        }
    }

    void IncludeToggled(bool on)
    {
        // Unticking needs no check, and neither does ticking while there is text to print. Past
        // this point the user has just turned the option on over a blank disclaimer.
        if (m_loading || !on || !blank())
            return;
        // On Yes the box stays ticked, because there is now a text to include. Otherwise the user
        // is told why before the tick is taken away again below.
        if (Messages().messageDlg(kRestoreQuestion, orv::MsgDlgType::Confirmation, orv::mbYes | orv::mbNo) == orv::mrYes) {
            m_memo->setPlainText(kDefaultDisclaimer);
            return;
        }
        Messages().messageDlg(QStringLiteral("The Disclaimer text is blank, so the \"Enable the Include Disclaimer...\" \r\n"
                                             "checkbox is automatically unchecked.\r\n\r\nEnter alternate Disclaimer text or "
                                             "accept the default Disclaimer text.\r\nThen check the \"Enable the Include "
                                             "Disclaimer...\" checkbox."),
                              orv::MsgDlgType::Information, orv::mbOK);
        m_loading = true;
        m_include->setChecked(false);
        m_loading = false;
    }

    QCheckBox *m_use;
    QComboBox *m_field;
    QCheckBox *m_include;
    QPlainTextEdit *m_memo;
    // True from the moment the memo is emptied until it has text again, so that one emptying leads
    // to one question.
    bool m_wasBlank = false;
};

// ---------------------------------------------------------------- Date Format

class TForm_DateFormatPref : public TPrefPage {
public:
    explicit TForm_DateFormatPref(QWidget *owner)
        : TPrefPage(owner, QStringLiteral("TForm_DateFormatPref"), QStringLiteral("Date_Format_Preferences"))
    {
        auto *layout = new QVBoxLayout(this);
        auto *title = new QLabel(QStringLiteral("Date Format for ") + GetProductName(false), this);
        title->setObjectName(QStringLiteral("Title"));
        layout->addWidget(title);
        layout->addWidget(new QLabel(QStringLiteral("Short Date Style:"), this));
        m_style = list(this, QStringLiteral("DateFormat-Style"), {"M/D/YYYY", "MM/DD/YYYY"});
        layout->addWidget(m_style);
        layout->addWidget(new QLabel(QStringLiteral("When a two digit year is entered,  interpret as a year between"), this));
        auto *row = new QHBoxLayout;
        m_first = new QLineEdit(this);
        m_first->setObjectName(QStringLiteral("FirstYear"));
        m_first->setReadOnly(true);
        m_pivot = new QSpinBox(this);
        m_pivot->setObjectName(QStringLiteral("DateFormat-Pivot"));
        // The pivot is the last year of a window of 100 years. The limits allow windows from 1901
        // to 2000 up to 2000 to 2099.
        m_pivot->setRange(2000, 2099);
        row->addWidget(m_first);
        row->addWidget(new QLabel(QStringLiteral("and"), this));
        row->addWidget(m_pivot);
        layout->addLayout(row);
        layout->addStretch();
        // The first year is derived and read-only, and it is not stored. The default pivot of 2030
        // gives 2030 - 99 = 1931, so the window runs from 1931 to 2030, both included, and each
        // two-digit year occurs in it exactly once.
        connect(m_pivot, &QSpinBox::valueChanged, this, [this](int v) { m_first->setText(QString::number(v - 99)); });
        bindSpin(m_pivot, QStringLiteral("DateFormat-Pivot"), 2030);
    }
    void LoadPage() override
    {
        TPrefPage::LoadPage();
        loadTextChoice(m_style, QStringLiteral("DateFormat-Style"), QStringLiteral("MM/DD/YYYY"));
        // Set by hand because valueChanged stays silent when the loaded pivot equals the value
        // already in the box. A stored 2000 is such a case on a new page, since the range starts
        // there, and the first year would be left empty.
        m_first->setText(QString::number(m_pivot->value() - 99));
    }
    void SavePage() override
    {
        TPrefPage::SavePage();
        saveTextChoice(m_style, QStringLiteral("DateFormat-Style"));
        // The running program takes the new format and window at once.
        if (m_style->currentIndex() >= 0)
            orv::controls::SetShortDateFormat(m_style->currentText());
        orv::controls::SetDatePivot(m_pivot->value());
    }

private:
    QComboBox *m_style;
    QSpinBox *m_pivot;
    QLineEdit *m_first;
};

// ---------------------------------------------------------------- Diagram

// Draws each entry of the colour list as a swatch inset by 2 pixels, 16 pixels high.
class SwatchDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // The colour depends on the row number alone. The items carry no text, so the base class
        // has nothing to add and is not called.
        painter->fillRect(option.rect.adjusted(2, 2, -2, -2), ColorIndexToColor(index.row()));
        // drawRect puts its right and bottom lines one pixel beyond the rectangle it is given,
        // hence the -1, which keeps the selection frame inside the item.
        if (option.state & QStyle::State_Selected)
            painter->drawRect(option.rect.adjusted(0, 0, -1, -1));
    }
    QSize sizeHint(const QStyleOptionViewItem &, const QModelIndex &) const override { return {40, 16}; }
};

// Sizes are edited in feet, or feet and inches, but stored in inches, so LoadPage divides by 12
// and SavePage multiplies by 12. Zoom, grid and colour need no conversion and go through bindings.
// The mode, the two sizes, the font and its size are read and written in those two methods.
class TForm_MTCanP : public TPrefPage {
public:
    explicit TForm_MTCanP(QWidget *owner) : TPrefPage(owner, QStringLiteral("TForm_MTCanP"), QStringLiteral("Preference Canvas"))
    {
        auto *layout = new QVBoxLayout(this);
        m_mode = radios(this, layout, QStringLiteral("Freehand"), QString(), {"Freehand", "CAD-to-Scale"});
        m_panel = new QGroupBox(QStringLiteral("CAD-to-Scale"), this);
        m_panel->setObjectName(QStringLiteral("CADPanel"));
        auto *form = new QFormLayout(m_panel);
        m_canvas = spin(QStringLiteral("CanSize"), 10, 10000, 10);
        m_zoom = spin(QStringLiteral("ZoomAmount"), 10, 500, 10);
        m_feet = spin(QStringLiteral("UnitsPerDotFeet"), 0, 1200, 1);
        m_inches = spin(QStringLiteral("UnitsPerDotInches"), 0, 11, 1);
        form->addRow(QStringLiteral("Canvas Size in Feet"), m_canvas);
        form->addRow(QStringLiteral("Zoom"), m_zoom);
        auto *dot = new QHBoxLayout;
        dot->addWidget(m_feet);
        dot->addWidget(m_inches);
        // The field of this row is a layout, so its label has no buddy and Qt shows ampersands as
        // they are. A doubled one would appear twice, which is why it is reduced to one.
        form->addRow(QStringLiteral("Feet && Inches per Dot").replace(QStringLiteral("&&"), QStringLiteral("&")), dot);
        m_grid = new QCheckBox(QStringLiteral("Show Grid"), m_panel);
        m_grid->setObjectName(QStringLiteral("ShowGrid"));
        form->addRow(m_grid);
        layout->addWidget(m_panel);

        auto *fonts = new QFormLayout;
        m_font = list(this, QStringLiteral("Font"), sortedFonts());
        m_size = list(this, QStringLiteral("Size"), kFontSizes);
        m_color = list(this, QStringLiteral("Color"), {});
        // The entries are empty because SwatchDelegate paints them. What counts is the row, from 0
        // to 15, which is both the bound index and the number the delegate turns into a colour.
        for (int i = 0; i < 16; ++i)
            m_color->addItem(QString());
        m_color->setItemDelegate(new SwatchDelegate(m_color));
        fonts->addRow(QStringLiteral("Drawing Font"), m_font);
        fonts->addRow(QStringLiteral("Size"), m_size);
        fonts->addRow(QStringLiteral("Color"), m_color);
        layout->addLayout(fonts);
        layout->addStretch();

        // A switch of mode toggles two buttons, one off and one on, so this can run twice.
        // ModeChanged therefore ignores the arguments and asks the group for its current state.
        connect(m_mode, &QButtonGroup::idToggled, this, [this](int, bool) { ModeChanged(); });
        bindSpin(m_zoom, QStringLiteral("ZoomAmount"), 30);
        bindCheck(m_grid, QStringLiteral("ShowGrid"), false);
        bindIndex(m_color, QStringLiteral("Color"), 0);
    }

    void LoadPage() override
    {
        TPrefPage::LoadPage();
        // Freehand is button 0 and CAD-to-Scale is button 1, in the order of the captions. With
        // nothing stored the page opens in CAD-to-Scale.
        m_mode->button(ReadUserPrefBool(QStringLiteral("Freehand"), false) ? 0 : 1)->setChecked(true);
        // The default of 2400 inches shows as 200 feet. A stored value between whole feet is
        // rounded, so 2405 also shows as 200 and is written back as 2400.
        m_canvas->setValue(int(std::lround(ReadUserPrefInt(QStringLiteral("CanSize"), 2400) / 12.0)));
        // The default of 12 gives 1 foot and 0 inches, and 30 gives 2 feet and 6 inches. SavePage
        // puts the two parts together again as 2 * 12 + 6.
        const int units = ReadUserPrefInt(QStringLiteral("UnitsPerDot"), 12);
        m_feet->setValue(units / 12);
        m_inches->setValue(units % 12);
        loadTextChoice(m_font, QStringLiteral("Font"), QStringLiteral("Arial"));
        loadTextChoice(m_size, QStringLiteral("Size"), QStringLiteral("10"));
        // Called directly because no toggle signal comes when the loaded mode was already
        // selected, and the panel would then keep its earlier look.
        ModeChanged();
    }
    void SavePage() override
    {
        TPrefPage::SavePage();
        WriteUserPrefBool(QStringLiteral("Freehand"), m_mode->checkedId() == 0);
        WriteUserPrefString(QStringLiteral("CanSize"), QString::number(m_canvas->value() * 12));
        const int units = m_feet->value() * 12 + m_inches->value();
        // Both boxes may stand at zero, so the sum is raised to at least 1 inch per dot before it
        // is stored.
        WriteUserPrefString(QStringLiteral("UnitsPerDot"), QString::number(units < 2 ? 1 : units));
        saveTextChoice(m_font, QStringLiteral("Font"));
        saveTextChoice(m_size, QStringLiteral("Size"));
    }

private:
    // The boxes become children of m_panel, so the panel must exist before the first call, and
    // disabling it later disables them too.
    QSpinBox *spin(const QString &name, int low, int high, int step)
    {
        auto *box = new QSpinBox(m_panel);
        box->setObjectName(name);
        box->setRange(low, high);
        box->setSingleStep(step);
        return box;
    }
    void ModeChanged()
    {
        const bool cad = m_mode->checkedId() == 1;
        m_panel->setEnabled(cad);
        // Disabling the panel already stops input. The grey base colour only makes it plain that
        // the numbers do not apply in freehand mode, and white has to be set again on the way
        // back.
        for (QSpinBox *box : {m_canvas, m_zoom, m_feet, m_inches}) {
            QPalette p = box->palette();
            p.setColor(QPalette::Base, cad ? QColor(Qt::white) : QColor(Qt::lightGray));
            box->setPalette(p);
        }
    }

    QButtonGroup *m_mode;
    QGroupBox *m_panel;
    QSpinBox *m_canvas, *m_zoom, *m_feet, *m_inches;
    QCheckBox *m_grid;
    QComboBox *m_font, *m_size, *m_color;
};

// ---------------------------------------------------------------- G.C. O&P

class TForm_MTGCOPP : public TPrefPage {
public:
    explicit TForm_MTGCOPP(QWidget *owner) : TPrefPage(owner, QStringLiteral("TForm_MTGCOPP"), QStringLiteral("Preference GCOpp"))
    {
        auto *layout = new QVBoxLayout(this);
        // Ticked here and not bound to any preference, so the choice is the same whenever the page
        // is built.
        auto *variable = new QRadioButton(QStringLiteral("Variable Overhead & Profit"), this);
        variable->setObjectName(QStringLiteral("VariableOP"));
        variable->setChecked(true);
        layout->addWidget(variable);
        auto *form = new QFormLayout;
        QLineEdit *overhead = NumberEdit(this, QStringLiteral("OP-EOP"));
        QLineEdit *profit = NumberEdit(this, QStringLiteral("OP-EPP"));
        form->addRow(QStringLiteral("Overhead %"), overhead);
        form->addRow(QStringLiteral("Profit %"), profit);
        layout->addLayout(form);
        QCheckBox *cumulative = check(this, layout, QStringLiteral("OP-CBCum"), QStringLiteral("Cumulative"));
        // The ids start at 0 and follow the captions, so the default of 2 bound below means the
        // percentage of RCV and ACV together. Changing the order of the captions would change the
        // meaning of values already stored.
        QButtonGroup *basis = radios(this, layout, QStringLiteral("OP-RGBasis"), QString(),
                                     {"Percentage of RCV", "Percentage of ACV", "Percentage of RCV & ACV"});
        auto *dep = new QGroupBox(QStringLiteral("Depreciation from RCV Total"), this);
        auto *depLayout = new QVBoxLayout(dep);
        QCheckBox *exclude = check(dep, depLayout, QStringLiteral("S-CBOPNR"), QStringLiteral("Exclude O & P on Non-recoverable "));
        layout->addWidget(dep);
        layout->addStretch();

        bindText(overhead, QStringLiteral("OP-EOP"), QString());
        bindText(profit, QStringLiteral("OP-EPP"), QString());
        bindExactCheck(cumulative, QStringLiteral("OP-CBCum"), QStringLiteral("FALSE"));
        // A stored basis that is not a whole number reads as the default, like any key,
        // so that the page still opens and the user can mend it.
        bindRadio(basis, QStringLiteral("OP-RGBasis"), 2);
        bindExactCheck(exclude, QStringLiteral("S-CBOPNR"), QStringLiteral("FALSE"));
    }
};

// ---------------------------------------------------------------- Header

class TForm_HeadPref : public TPrefPage {
public:
    explicit TForm_HeadPref(QWidget *owner) : TPrefPage(owner, QStringLiteral("TForm_HeadPref"), QStringLiteral("Header_Preferences"))
    {
        auto *layout = new QVBoxLayout(this);
        QButtonGroup *choice = radios(this, layout, QStringLiteral("Header-Choice"),
                                      QStringLiteral("Default Header for the Estimate COVER PAGE only"),
                                      {"Default Header (1\") ", "User CUSTOM (user-defined) Header (Max 1\")",
                                       "NO Header (System leaves top 1\" of Estimate COVER PAGE blank for Letterhead)"});
        auto *design = new QPushButton(QStringLiteral("Design Custom Header"), this);
        design->setObjectName(QStringLiteral("DesignHeader"));
        layout->addWidget(design);
        layout->addWidget(new QLabel(QStringLiteral("Select Address for \"COMPANY\":"), this));
        QComboBox *address = list(this, QStringLiteral("Header-Choice-Address"), {"Carrier", "Adjusting Company", "Adjuster"});
        layout->addWidget(address);
        QButtonGroup *estimator = radios(this, layout, QStringLiteral("Header-Choice-PEorA"),
                                         QStringLiteral("Print \"Estimator\" instead of \"Adjuster\"?"), {"No", "Yes "});
        layout->addStretch();
        bindRadio(choice, QStringLiteral("Header-Choice"), 0);
        bindIndex(address, QStringLiteral("Header-Choice-Address"), 0);
        bindRadio(estimator, QStringLiteral("Header-Choice-PEorA"), 0);
        // The editor is looked up in the registry at the click and not when the page is built, so
        // whatever is registered by then is what runs.
        connect(design, &QPushButton::clicked, this, [this] { PreferenceServicesRegistry().customHeaderEditor(this, 0); });
    }
};

// ---------------------------------------------------------------- Notes

struct NotesFile {
    const char *label;
    const char *file;
};
// The order here is the order on the page. The file name serves both as the object name of the
// memo and as the path under the data root.
const NotesFile kNotesFiles[] = {
    {"Building Estimate Cover Page Notes", "UserNECP.dat"}, {"Building Estimate Total Page Notes", "UserNETP.dat"},
    {"APS Estimate Cover Page Notes", "UserNACP.dat"},      {"APS Estimate Total Page Notes", "UserNATP.dat"},
    {"Contents Inventory Cover Page Notes", "UserNICP.dat"}, {"Contents Inventory Total Page Notes", "UserNITP.dat"},
};

class TForm_NotesPref : public TPrefPage {
public:
    explicit TForm_NotesPref(QWidget *owner) : TPrefPage(owner, QStringLiteral("TForm_NotesPref"), QStringLiteral("Notes_Preferences"))
    {
        auto *layout = new QVBoxLayout(this);
        const bool contractor = CurrentEdition() == Edition::Contractor;
        for (const NotesFile &n : kNotesFiles) {
            const QString file = QLatin1String(n.file);
            // Contractors get the two contents inventory notes only. The choice goes by file name,
            // so renaming one of those files in the table means changing it here as well.
            if (contractor && file != QLatin1String("UserNICP.dat") && file != QLatin1String("UserNITP.dat"))
                continue;
            layout->addWidget(new QLabel(QLatin1String(n.label), this));
            auto *memo = new QPlainTextEdit(this);
            memo->setObjectName(file);
            if (contractor)
                memo->setMinimumHeight(240);
            layout->addWidget(memo);
            // LoadPage and SavePage walk this list and not the table, so notes that are not shown
            // in this edition are neither read nor overwritten.
            m_memos.push_back({memo, file});
        }
    }
    void LoadPage() override
    {
        // A file that is missing or cannot be opened leaves its memo as it was, without a message.
        // Line ends are brought down to a single newline, the form in which SavePage splits the
        // text again.
        for (const auto &[memo, file] : m_memos) {
            QFile in(ResolvePath(DataRoot(), file));
            if (in.exists() && in.open(QIODevice::ReadOnly))
                memo->setPlainText(QString::fromLocal8Bit(in.readAll()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")));
        }
        if (!m_memos.empty())
            m_memos.front().first->setFocus();
    }
    void SavePage() override
    {
        // The try block surrounds the whole loop, so the first write that fails ends the saving.
        // Files earlier in the list are already new by then, later ones are untouched, and the
        // user sees one message.
        try {
            for (const auto &[memo, file] : m_memos) {
                // Empty lines at the end are dropped and no final newline is written. The lines a,
                // b and two empty ones are stored as a, newline, b, while an empty memo gives an
                // empty file.
                QStringList lines = memo->toPlainText().split(QLatin1Char('\n'));
                while (!lines.isEmpty() && lines.last().isEmpty())
                    lines.removeLast();
                // Every new estimate copies these files: a write that fails keeps the old file.
                WriteFileSafely(ResolvePath(DataRoot(), file), lines.join(QLatin1Char('\n')).toLocal8Bit());
            }
        } catch (const orv::Exception &e) {
            Messages().messageDlg(e.message(), orv::MsgDlgType::Error, orv::mbOK);
        }
    }

private:
    std::vector<std::pair<QPlainTextEdit *, QString>> m_memos;
};

// ---------------------------------------------------------------- Reporter

struct PageValue {
    const char *key;
    const char *caption;
    // In twips, 1440 to the inch, and used when nothing is stored under the key.
    int def;
};
// The position in this table is also the index into m_twips, m_values and m_units. Width and
// height must stay the first two, because the constructor puts those in the paper group and Flip
// swaps them. The default paper is 12240 by 15840 twips, that is 8.5 by 11 inches.
const PageValue kPageValues[] = {
    {"Default Paper Width", "Width", 12240}, {"Default Paper Height", "Height", 15840},
    {"Default Top Margin", "Top", 2520},     {"Default Bottom Margin", "Bottom", 1440},
    {"Default Left Margin", "Left", 720},    {"Default Right Margin", "Right", 720},
};
// Twips per unit: inch, centimetre, point.
const double kTwipsPerUnit[] = {1440.0, 1440.0 / 2.54, 20.0};

// The whole twips in m_twips are the real values, and the spin boxes merely show them in the
// chosen unit with two decimals. Typing changes one entry of m_twips, while a new unit or a flip
// goes through ShowIn, which redraws the six boxes. SavePage writes m_twips, so changing units
// back and forth costs no precision.
class TForm_MTRptP : public TPrefPage {
public:
    explicit TForm_MTRptP(QWidget *owner) : TPrefPage(owner, QStringLiteral("TForm_MTRptP"), QStringLiteral("Preference Report"))
    {
        auto *layout = new QVBoxLayout(this);
        auto *font = new QGroupBox(QStringLiteral("Default Font"), this);
        auto *fontForm = new QFormLayout(font);
        m_font = list(font, QStringLiteral("RFontName"), sortedFonts());
        m_size = list(font, QStringLiteral("RFontSize"), kFontSizes);
        fontForm->addRow(QStringLiteral("Name"), m_font);
        fontForm->addRow(QStringLiteral("Size"), m_size);
        layout->addWidget(font);
        auto *paper = new QGroupBox(QStringLiteral("Paper Size"), this);
        auto *paperForm = new QFormLayout(paper);
        auto *margins = new QGroupBox(QStringLiteral("Margins"), this);
        auto *marginForm = new QFormLayout(margins);
        for (int i = 0; i < 6; ++i) {
            QWidget *parent = i < 2 ? paper : margins;
            auto *row = new QHBoxLayout;
            m_values[i] = new QDoubleSpinBox(parent);
            m_values[i]->setObjectName(QLatin1String(kPageValues[i].key));
            m_values[i]->setRange(0, 1000000);
            m_values[i]->setDecimals(2);
            m_units[i] = list(parent, QLatin1String(kPageValues[i].key) + QStringLiteral(" Unit"), {"in", "cm", "pt"});
            row->addWidget(m_values[i]);
            row->addWidget(m_units[i]);
            (i < 2 ? paperForm : marginForm)->addRow(QLatin1String(kPageValues[i].caption), row);
            // Typing 8.5 with inches selected stores 8.5 * 1440 = 12240. While ShowIn is filling
            // the boxes nothing is taken back, because the shown number may be rounded.
            connect(m_values[i], &QDoubleSpinBox::valueChanged, this, [this, i](double v) {
                if (!m_showing)
                    m_twips[i] = int(std::lround(v * twipsPerUnit()));
            });
            // There is a unit list beside each value, yet the page has one unit: choosing in any
            // of them switches all six rows.
            connect(m_units[i], &QComboBox::currentIndexChanged, this, [this](int unit) {
                if (!m_showing)
                    ShowIn(unit);
            });
        }
        auto *flip = new QPushButton(QStringLiteral("Flip"), paper);
        flip->setObjectName(QStringLiteral("Flip"));
        paperForm->addRow(flip);
        layout->addWidget(paper);
        layout->addWidget(margins);
        layout->addStretch();
        connect(flip, &QPushButton::clicked, this, [this] {
            // The twips are swapped and then shown again, so turning the paper around does not
            // pass through the rounded numbers in the boxes.
            std::swap(m_twips[0], m_twips[1]);
            ShowIn(m_unit);
        });
    }
    void LoadPage() override
    {
        loadTextChoice(m_font, QStringLiteral("RFontName"), QStringLiteral("Arial"));
        loadTextChoice(m_size, QStringLiteral("RFontSize"), QStringLiteral("10"));
        // The twips have to be in place before ShowIn, which fills the boxes from them.
        for (int i = 0; i < 6; ++i)
            m_twips[i] = ReadUserPrefInt(QLatin1String(kPageValues[i].key), kPageValues[i].def);
        ShowIn(ReadUserPrefInt(QStringLiteral("GVU"), 0));
    }
    void SavePage() override
    {
        saveTextChoice(m_font, QStringLiteral("RFontName"));
        saveTextChoice(m_size, QStringLiteral("RFontSize"));
        // A stored unit outside 0 to 2 is not written back, so it stays as it was until the user
        // picks one of the three. The six values are stored in twips whatever the unit.
        if (m_unit >= 0 && m_unit <= 2)
            WriteUserPrefString(QStringLiteral("GVU"), QString::number(m_unit));
        for (int i = 0; i < 6; ++i)
            WriteUserPrefString(QLatin1String(kPageValues[i].key), QString::number(m_twips[i]));
    }

private:
    // Another stored unit shows twips.
    double twipsPerUnit() const { return m_unit >= 0 && m_unit <= 2 ? kTwipsPerUnit[m_unit] : 1.0; }
    // m_showing holds back both handlers while the controls are filled. Without it, 1000 twips
    // shown as 0.69 inch would return as 994, and setting one unit list would start this method
    // again from within. m_unit is set before the loop because twipsPerUnit reads it.
    void ShowIn(int unit)
    {
        m_showing = true;
        m_unit = unit;
        for (int i = 0; i < 6; ++i) {
            // With an unknown unit the lists show no selection, which fits the plain twips that
            // twipsPerUnit then gives.
            m_units[i]->setCurrentIndex(unit >= 0 && unit <= 2 ? unit : -1);
            m_values[i]->setValue(m_twips[i] / twipsPerUnit());
        }
        m_showing = false;
    }

    QComboBox *m_font, *m_size;
    QDoubleSpinBox *m_values[6];
    QComboBox *m_units[6];
    int m_twips[6] = {};
    int m_unit = 0;
    bool m_showing = false;
};

// ---------------------------------------------------------------- Sales tax

struct TaxCategory {
    const char *caption;
    const char *key;
};
// Each key is the object name of its checkbox as well as the preference it is bound to, so a row
// added here appears on the page and is bound with no further code.
const TaxCategory kTaxCategories[] = {
    {"Material Totals", "S-CBm"}, {"Equipment Totals", "S-CBe"}, {"Labor Totals", "S-CBl"},
    {"Overhead Totals", "S-CBo"}, {"Profit Totals", "S-CBp"},    {"Taxable Add-onsTotals", "S-CBa"},
};

class TForm_MTSTaxP : public TPrefPage {
public:
    explicit TForm_MTSTaxP(QWidget *owner) : TPrefPage(owner, QStringLiteral("TForm_MTSTaxP"), QStringLiteral("Preference Sales Tax"))
    {
        auto *layout = new QVBoxLayout(this);
        auto *categories = new QGroupBox(QStringLiteral("Categories"), this);
        auto *catLayout = new QVBoxLayout(categories);
        // The categories start as taxed, with TRUE as their default, whereas the exclusion for
        // non-recoverable depreciation below starts as FALSE.
        for (const TaxCategory &c : kTaxCategories)
            bindExactCheck(check(categories, catLayout, QLatin1String(c.key), QLatin1String(c.caption)), QLatin1String(c.key),
                           QStringLiteral("TRUE"));
        layout->addWidget(categories);
        auto *dep = new QGroupBox(QStringLiteral("Depreciation from RCV Total"), this);
        auto *depLayout = new QVBoxLayout(dep);
        bindExactCheck(check(dep, depLayout, QStringLiteral("S-CBSTNR"), QStringLiteral("Exclude Sales Tax on Non-recoverable ")),
                       QStringLiteral("S-CBSTNR"), QStringLiteral("FALSE"));
        layout->addWidget(dep);
        auto *rate = new QGroupBox(QStringLiteral("Rate Options"), this);
        auto *rateForm = new QFormLayout(rate);
        QLineEdit *rateEdit = NumberEdit(rate, QStringLiteral("S-Rate"));
        rateForm->addRow(QStringLiteral("Sales Tax Rate:"), rateEdit);
        rateForm->addRow(new QLabel(QStringLiteral("%"), rate));
        layout->addWidget(rate);
        layout->addStretch();
        // With no rate stored the default is an empty text, while the contents sales tax page uses
        // 0.
        bindText(rateEdit, QStringLiteral("S-Rate"), QString());
    }
};

class TForm_MtContSTaxPref : public TPrefPage {
public:
    explicit TForm_MtContSTaxPref(QWidget *owner)
        : TPrefPage(owner, QStringLiteral("TForm_MtContSTaxPref"), QStringLiteral("Preference Sales Tax"))
    {
        auto *layout = new QVBoxLayout(this);
        // The ids start at 1 here, unlike in the other radio groups, so the four methods are
        // numbered 1 to 4. The default of 2 is thus the second caption, tax included in ACV
        // totals, and not the third.
        QButtonGroup *method = radios(this, layout, QStringLiteral("S-Copt"), QStringLiteral("Sales Tax Calculation Method"),
                                      {"All Sales Tax included in RCV Totals", "All Sales Tax included in ACV Totals",
                                       "Dep. Tax included in ACV Totals", "Only Dep. Tax included in Claim Totals"},
                                      1);
        auto *form = new QFormLayout;
        QLineEdit *rate = NumberEdit(this, QStringLiteral("S-CRate"));
        form->addRow(QStringLiteral("Sales Tax Rate:"), rate);
        form->addRow(new QLabel(QStringLiteral("%"), this));
        layout->addLayout(form);
        layout->addStretch();
        bindRadio(method, QStringLiteral("S-Copt"), 2);
        bindText(rate, QStringLiteral("S-CRate"), QStringLiteral("0"));
    }
};

} // namespace

// Picks the page by comparing the category name exactly, capitals and punctuation included, so the
// names here must match those the caller passes. The page is new on each call and gets the owner
// through its constructor. The values that pages read by hand, such as the notes or the paper
// size, come in with LoadPage.
TPrefPage *CreateEstimatePrefPage(const QString &category, QWidget *owner)
{
    if (category == QLatin1String("Print Options"))
        return new TForm_BarCodePref(owner);
    if (category == QLatin1String("Date Format"))
        return new TForm_DateFormatPref(owner);
    if (category == QLatin1String("Diagram"))
        return new TForm_MTCanP(owner);
    if (category == QLatin1String("G.C. O&P"))
        return new TForm_MTGCOPP(owner);
    if (category == QLatin1String("Header"))
        return new TForm_HeadPref(owner);
    if (category == QLatin1String("Notes"))
        return new TForm_NotesPref(owner);
    if (category == QLatin1String("Reporter"))
        return new TForm_MTRptP(owner);
    if (category == QLatin1String("Sales Tax"))
        return new TForm_MTSTaxP(owner);
    if (category == QLatin1String("Contents Sales Tax"))
        return new TForm_MtContSTaxPref(owner);
    // A category that belongs to none of these pages gives null, so the caller has to check the
    // result before using it.
    return nullptr;
}
