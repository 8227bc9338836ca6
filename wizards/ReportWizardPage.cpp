/*
 * Builds a report wizard page from a table of answer controls, fills it with the form's stored
 * answers and hands the answers back at the latest when the page is destroyed. The constructor's
 * order matters: the widgets are built, the rules attach to them, a live page reads its answers,
 * and the change markers then go back to 0. After that, a marker of 1 on a claim-filled control is
 * reported as an override when the answers are written. The control list runs index for index with
 * the table's controls, and reading and writing rely on it. Rules are asked before the controls in
 * both directions, and handlers that test Loading or Busy stay out while the flag is set.
 */
#include "wizards/ReportWizardPage.h"

#include "appcore/ClaimCommandServices.h"
#include "forms/Formfil1.h"
#include "foundation/DataRoot.h"
#include "foundation/Formatting.h"
#include "foundation/HelpTopics.h"
#include "foundation/VCommon.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/MessageService.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Name of the dynamic property that holds a control's change marker: 0 after loading, 1 once
// changed.
const char *const kMarker = "Tag";
// Written for a radio or yes/no answer that is not selected. It is two spaces, which IsTick reads
// back as not ticked.
const QString kCleared = QStringLiteral("  ");

// The comparison is exact: "X" and "x" are ticks, " X" with a space is not. With doubleMarkTicks
// "XX" and "xx" count too, but the mixed "Xx" does not.
bool IsTick(const QString &stored, bool doubleMarkTicks = false)
{
    if (stored == QLatin1String("X") || stored == QLatin1String("x"))
        return true;
    return doubleMarkTicks && (stored == QLatin1String("XX") || stored == QLatin1String("xx"));
}

// Clears a button of an exclusive set, which Qt would otherwise refuse.
void ClearRadio(QRadioButton *button)
{
    if (!button->isChecked())
        return;
    // The old setting is put back rather than plain true, so a button that was not exclusive stays
    // that way.
    const bool exclusive = button->autoExclusive();
    button->setAutoExclusive(false);
    button->setChecked(false);
    button->setAutoExclusive(exclusive);
}

// Sets a control's change marker on a mouse press into it.
class ClickMarker : public QObject {
public:
    // The control owns the filter, so the filter goes when the control goes. The watched target
    // may be another object, such as a memo's viewport, while the marker still lands on the
    // control.
    ClickMarker(QWidget *control, QObject *target) : QObject(control), m_control(control)
    {
        target->installEventFilter(this);
    }
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::MouseButtonPress)
            m_control->setProperty(kMarker, 1);
        // False passes the press on, so the control still handles it as usual.
        return false;
    }

private:
    QWidget *m_control;
};

} // namespace

TAnswerControl AnswerControl(QString objectName, TAnswerKind kind, QStringList names, QString label, QString group,
                             bool claimFilled)
{
    TAnswerControl control;
    control.objectName = std::move(objectName);
    control.kind = kind;
    control.names = std::move(names);
    control.label = std::move(label);
    control.group = std::move(group);
    control.claimFilled = claimFilled;
    return control;
}

// The object name is taken as Latin-1, the label and group as UTF-8, so the visible texts may hold
// characters outside ASCII.
TAnswerControl AnswerControl(const char *objectName, TAnswerKind kind, QStringList names, const char *label,
                             const char *group, bool claimFilled)
{
    return AnswerControl(QLatin1String(objectName), kind, std::move(names), QString::fromUtf8(label),
                         QString::fromUtf8(group), claimFilled);
}

// The YES name comes first and the NO name second, in step with the default items Yes and No,
// because a name's index is used as the button's index. A stem "WATER" gives "WATER YES  X" and
// "WATER NO  X", with two spaces before the X. The stem must be in upper case, since the lookups
// compare it with an upper-cased key.
TAnswerControl YesNoGroup(const char *objectName, const char *stem, const char *label, const char *group, int columns)
{
    TAnswerControl control =
        AnswerControl(objectName, TAnswerKind::YesNo,
                      {QLatin1String(stem) + QStringLiteral(" YES  X"), QLatin1String(stem) + QStringLiteral(" NO  X")},
                      label, group);
    control.columns = columns;
    return control;
}

TRadioGroup::TRadioGroup(const QString &title, const QStringList &items, int columns, QWidget *parent)
    : QGroupBox(title, parent)
{
    auto *grid = new QGridLayout(this);
    grid->setContentsMargins(4, 2, 4, 2);
    // At least one column, as the count is divided by below.
    const int across = qMax(1, columns);
    for (const QString &item : items) {
        auto *button = new QRadioButton(item, this);
        // The number of buttons so far is the new button's index, and the grid fills row by row:
        // with 2 columns the third button, index 2, goes to row 1, column 0.
        grid->addWidget(button, int(Buttons.size()) / across, int(Buttons.size()) % across);
        Buttons << button;
    }
}

// Returns -1 while no button is selected; AnswerText has to tell that apart from a name it does
// not find.
int TRadioGroup::ItemIndex() const
{
    for (qsizetype i = 0; i < Buttons.size(); ++i)
        if (Buttons[i]->isChecked())
            return int(i);
    return -1;
}

// An index outside the list, such as -1, clears the whole group. Selecting one button needs no
// clearing, since Qt unticks its auto-exclusive siblings.
void TRadioGroup::SetItemIndex(int index)
{
    if (index >= 0 && index < Buttons.size())
        Buttons[index]->setChecked(true);
    else
        for (QRadioButton *button : Buttons)
            ClearRadio(button);
}

// A control that is not on the page is skipped quietly, so a rule may name one that this page's
// table lacks. The press alone sets the marker, even if the value then stays the same.
void TClickMarkerRule::Attach(TReportWizardPage &page) const
{
    QWidget *control = page.Control(m_control);
    if (!control)
        return;
    // A memo takes its clicks in its viewport.
    auto *memo = qobject_cast<QPlainTextEdit *>(control);
    new ClickMarker(control, memo ? static_cast<QObject *>(memo->viewport()) : control);
}

// Names that are missing from the page or belong to another kind of control are left out, so the
// list may be shorter than the rule's names.
QList<QCheckBox *> TCheckBoxesRule::Boxes(const TReportWizardPage &page) const
{
    QList<QCheckBox *> boxes;
    for (const QString &name : m_boxes)
        if (auto *box = qobject_cast<QCheckBox *>(page.Control(name)))
            boxes << box;
    return boxes;
}

// Listens to clicked, which setChecked does not emit, so loading answers and clearing the other
// boxes do not start it again. Unticking the ticked box is allowed and leaves the whole group
// empty.
void TExclusiveGroupRule::Attach(TReportWizardPage &page) const
{
    const QList<QCheckBox *> boxes = Boxes(page);
    for (QCheckBox *box : boxes)
        QObject::connect(box, &QCheckBox::clicked, &page, [&page, box, boxes](bool ticked) {
            if (page.Loading || !ticked)
                return;
            // Busy while the others are cleared, so that their own rules stay out.
            page.Loading = true;
            for (QCheckBox *other : boxes)
                if (other != box)
                    other->setChecked(false);
            page.Loading = false;
        });
}

// Toggled also fires when code changes the box, so a box cleared by another rule is marked as
// well. The marks set while loading are wiped at the end of the page's constructor.
void TToggleMarkerRule::Attach(TReportWizardPage &page) const
{
    for (QCheckBox *box : Boxes(page))
        QObject::connect(box, &QCheckBox::toggled, box, [box] { box->setProperty(kMarker, 1); });
}

// Sets just the page's identity, help name, first focus and number; the controls, rules and
// captions are left at their defaults for the caller to add.
TReportPageTable MakePageTable(const char *className, const char *title, const char *helpName, const char *focusControl,
                             int pageNumber)
{
    TReportPageTable pageTable;
    pageTable.className = QLatin1String(className);
    pageTable.title = QString::fromUtf8(title);
    pageTable.helpName = QString::fromUtf8(helpName);
    pageTable.focusControl = QLatin1String(focusControl);
    pageTable.pageNumber = pageNumber;
    return pageTable;
}

// The Off and On states follow a checkable button: for page 2 it shows WIZPAGE2.png while up and
// WIZPAGE2_DOWN.png while checked.
QIcon WizardPageGlyph(int pageNumber)
{
    QIcon icon;
    icon.addFile(QStringLiteral(":/WizardGlyphs/WIZPAGE%1.png").arg(pageNumber), QSize(), QIcon::Normal, QIcon::Off);
    icon.addFile(QStringLiteral(":/WizardGlyphs/WIZPAGE%1_DOWN.png").arg(pageNumber), QSize(), QIcon::Normal,
                 QIcon::On);
    return icon;
}

// Links two boxes in both directions. An exclusive pair may both be empty: ticking one clears the
// other and unticking does nothing. Otherwise the other box takes the opposite state, so unticking
// the first ticks the second. Both handlers use clicked, so the setChecked on one box does not
// bounce back from the other.
void TCheckPairRule::Attach(TReportWizardPage &page) const
{
    auto *first = qobject_cast<QCheckBox *>(page.Control(m_first));
    auto *second = qobject_cast<QCheckBox *>(page.Control(m_second));
    if (!first || !second)
        return;
    // Copied into a local so that the handlers do not need the rule object itself.
    const bool exclusive = m_exclusive;
    const auto link = [&page, exclusive](QCheckBox *clicked, QCheckBox *other) {
        QObject::connect(clicked, &QCheckBox::clicked, &page, [&page, exclusive, other](bool ticked) {
            if (page.Loading)
                return;
            if (!exclusive)
                other->setChecked(!ticked);
            else if (ticked)
                other->setChecked(false);
        });
    };
    link(first, second);
    link(second, first);
}

void TToggleRule::Attach(TReportWizardPage &page) const
{
    auto *box = qobject_cast<QCheckBox *>(page.Control(m_box));
    if (!box)
        return;
    // The starting state is set before the connection and before any answers are loaded; a stored
    // tick then reaches Toggled through the signal, as a user's tick would.
    Designed(page);
    // The handler keeps a pointer to this rule, so the rule must live as long as the page's
    // connections.
    QObject::connect(box, &QCheckBox::toggled, &page, [this, &page](bool ticked) {
        if (page.Busy)
            return;
        // One flag serves the whole page: boxes that Toggled changes do not run their own toggle
        // rules, so two boxes that clear each other cannot go back and forth.
        page.Busy = true;
        Toggled(page, ticked);
        page.Busy = false;
    });
}

void TOptionsRule::Designed(TReportWizardPage &page) const
{
    // Matches a box that starts unticked; loading a tick enables the options again.
    Enable(page, false);
}

void TOptionsRule::Toggled(TReportWizardPage &page, bool ticked) const
{
    // Unticking empties the check box and line edit options before they are disabled. WriteAnswer
    // does not look at whether a control is enabled, so old values would otherwise still go to the
    // form. Ticking clears nothing, so option answers loaded before the box's own tick survive.
    if (!ticked)
        for (const QString &name : m_options) {
            QWidget *option = page.Control(name);
            if (auto *box = qobject_cast<QCheckBox *>(option))
                box->setChecked(false);
            else if (auto *edit = qobject_cast<QLineEdit *>(option))
                edit->clear();
        }
    Enable(page, ticked);
}

void TOptionsRule::Enable(TReportWizardPage &page, bool enabled) const
{
    for (const QString &name : m_options) {
        QWidget *option = page.Control(name);
        if (!option)
            continue;
        option->setEnabled(enabled);
        if (qobject_cast<QLineEdit *>(option)) {
            // The window colour where it can be typed into, the button face where not.
            QPalette pal = option->palette();
            // The colours come from the application's palette, since the edit's own may already
            // have been changed by an earlier call.
            const QPalette standard = QApplication::palette(option);
            for (const auto group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled})
                pal.setColor(group, QPalette::Base,
                             standard.color(QPalette::Active, enabled ? QPalette::Base : QPalette::Button));
            // The palette was a copy, so it has to be set back to take effect.
            option->setPalette(pal);
        }
    }
}

// Only a tick acts; unticking this box leaves the other as it is.
void TClearsOtherRule::Toggled(TReportWizardPage &page, bool ticked) const
{
    if (auto *other = qobject_cast<QCheckBox *>(page.Control(m_other)); other && ticked)
        other->setChecked(false);
}

// Moves a field into the brackets of its own label, which Build named after the control with
// "Label" added. Without a field, a label or a pair of brackets in the right order, the normal
// layout stays.
void TFieldInLabelRule::Attach(TReportWizardPage &page) const
{
    auto *edit = qobject_cast<QLineEdit *>(page.Control(m_control));
    auto *label = page.findChild<QLabel *>(m_control + QStringLiteral("Label"));
    if (!edit || !label)
        return;
    const QString text = label->text();
    const qsizetype open = text.indexOf(QLatin1Char('('));
    const qsizetype close = text.lastIndexOf(QLatin1Char(')'));
    if (open < 0 || close <= open)
        return;
    const QFontMetrics metrics(label->font());
    // With "Depth (     ) ft" the brackets are at 6 and 12: the field starts after the first 7
    // characters and is as wide as the 5 blanks between them, but at least 20 scaled pixels.
    const int left = metrics.horizontalAdvance(text.left(open + 1));
    const int width = qMax(ScaleX(20), metrics.horizontalAdvance(text.mid(open + 1, close - open - 1)));
    const int height = edit->sizeHint().height();
    // The label gets at least the field's height, as a child widget is clipped to its parent.
    label->setMinimumSize(metrics.horizontalAdvance(text) + ScaleX(4), height);
    label->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    label->setBuddy(edit);
    // The new parent takes the field out of the grid and hides it, hence the show below. Control
    // still finds it, because it searches the page's own list and not the widget tree.
    edit->setParent(label);
    edit->setGeometry(left, 0, width, height);
    edit->show();
}

TReportWizardPage::TReportWizardPage(QWidget *owner, const TReportPageTable &pageTable, bool live)
    : TAbsWizAppForm(owner), Live(live), m_pageTable(pageTable)
{
    setObjectName(pageTable.className);
    setWindowTitle(QStringLiteral("Wizard Application"));
    // Must come before the rules, which look up their controls by name while attaching.
    Build();
    for (const auto &rule : m_pageTable.rules)
        rule->Attach(*this);
    // A page that is not live neither loads nor saves; it keeps its designed state.
    if (Live) {
        orv::forms::LoadFormFieldsToWizard(GetClaimDir(), FormWizardTransaction,
                                           [this](const QString &name, const QString &stored, const QString &, int,
                                                  int, bool, bool, bool, bool, bool &) { ReadAnswer(name, stored); });
    }
    // Loading has fired the change events.
    for (QWidget *control : m_controls)
        control->setProperty(kMarker, 0);
    // A page without a help name takes no help topic.
    SetHelpContext(m_pageTable.helpName.isEmpty() ? 0 : GetHelpTopic(m_pageTable.helpName));
}

TReportWizardPage::~TReportWizardPage()
{
    // A control that loses its focus while the widgets are destroyed reports that it was
    // left: the page, partly gone by then, must not react to it.
    for (QWidget *control : m_controls)
        QObject::disconnect(control, nullptr, this, nullptr);
    // The widgets are still there, since the base class destroys them later. The members of a
    // derived page are already gone, so nothing called from here may depend on them.
    SaveAnswers();
}

// Saves once at most: after an earlier call the destructor writes nothing more, and changes made
// after that call do not reach the form.
void TReportWizardPage::SaveAnswers()
{
    if (!Live || m_answersDone)
        return;
    // Set before the exchange, so a save that fails is not tried again by the destructor.
    m_answersDone = true;
    try {
        orv::forms::SaveWizardFieldsToForm(GetClaimDir(), FormWizardTransaction,
                                           [this](const QString &name, std::optional<QString> &result,
                                                  bool &overridden, bool) { WriteAnswer(name, result, overridden); });
    } catch (...) {
        // The exchange has shown its message; a destructor lets nothing out.
    }
}

// Walks the table once, opens a panel when a group name first appears and puts each control into
// its group's grid. Controls of one group need not follow each other in the table.
void TReportWizardPage::Build()
{
    WizardsSpeedButton = new QToolButton(this);
    WizardsSpeedButton->setObjectName(QStringLiteral("WizardsSpeedButton"));
    WizardsSpeedButton->setFixedSize(ScaledSize(25, 25));
    WizardsSpeedButton->setIcon(WizardPageGlyph(m_pageTable.pageNumber));
    WizardsSpeedButton->setCheckable(true);
    WizardsSpeedButton->hide();

    TitleBar = new QLabel(m_pageTable.title, this);
    TitleBar->setObjectName(QStringLiteral("TitleBar"));
    TitleBar->setFrameShape(QFrame::Panel);
    TitleBar->setFrameShadow(QFrame::Sunken);
    TitleBar->setAutoFillBackground(true);
    QPalette pal = TitleBar->palette();
    // The active colours are set for all colour groups, so the bar looks the same when the window
    // is not in front.
    pal.setColor(QPalette::Window, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::WindowText, pal.color(QPalette::Active, QPalette::HighlightedText));
    TitleBar->setPalette(pal);
    QFont bold = TitleBar->font();
    bold.setBold(true);
    TitleBar->setFont(bold);
    TitleBar->setMinimumHeight(qMax(ScaleY(18), TitleBar->sizeHint().height()));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(TitleBar);
    if (!m_pageTable.note.isEmpty()) {
        auto *note = new QLabel(m_pageTable.note, this);
        note->setObjectName(QStringLiteral("NoteLabel"));
        note->setWordWrap(true);
        layout->addWidget(note);
    }

    // The panels in the order of their first control.
    QList<QString> groups;
    QList<QGridLayout *> grids;
    QList<int> used;
    for (const TAnswerControl &c : m_pageTable.controls) {
        // A panel's own column count goes before the page's, and at least 1 keeps the divisions
        // below valid.
        const int columns = qMax(1, m_pageTable.panelColumns.value(c.group, m_pageTable.columns));
        qsizetype g = groups.indexOf(c.group);
        if (g < 0) {
            auto *box = new QGroupBox(c.group, this);
            box->setObjectName(QStringLiteral("Panel%1").arg(groups.size() + 1));
            auto *grid = new QGridLayout(box);
            grid->setContentsMargins(6, 4, 6, 4);
            grid->setVerticalSpacing(3);
            // An answer column is two grid columns, the label at 2k and the control at 2k + 1; the
            // extra width goes to the control.
            for (int k = 0; k < columns; ++k)
                grid->setColumnStretch(2 * k + 1, 1);
            layout->addWidget(box);
            // The panel's captions head it, each on a line of its own.
            int captionRows = 0;
            for (const TPanelCaption &caption : m_pageTable.captions) {
                if (caption.group != c.group)
                    continue;
                auto *label = new QLabel(caption.text, box);
                label->setObjectName(QStringLiteral("Panel%1Caption%2").arg(groups.size() + 1).arg(captionRows + 1));
                label->setAlignment(Qt::AlignCenter);
                if (caption.heading) {
                    QFont font = label->font();
                    font.setBold(true);
                    font.setPointSizeF(font.pointSizeF() * 1.4);
                    label->setFont(font);
                }
                grid->addWidget(label, captionRows++, 0, 1, 2 * columns);
            }
            groups << c.group;
            grids << grid;
            // Counts cells, not rows: 2 captions above 3 columns make 6 used cells, so the first
            // control lands in row 2, column 0.
            used << captionRows * columns;
            g = groups.size() - 1;
        }
        QGridLayout *grid = grids[g];
        // Gives -1 when the previous control is not directly in this grid: it is in another panel,
        // or already inside a shared or suffix widget. The control then gets a cell of its own, so
        // the third in a chain of besidePrevious controls starts a new cell.
        const int besideIndex = c.besidePrevious && !m_controls.empty() ? grid->indexOf(m_controls.back()) : -1;
        // A control that shares a cell uses up none. With 2 columns, cell 3 is row 1, grid column
        // 2.
        const int cell = besideIndex >= 0 ? 0 : used[g]++;
        const int row = cell / columns;
        const int column = (cell % columns) * 2;
        QWidget *control = nullptr;
        switch (c.kind) {
        case TAnswerKind::Check: {
            auto *box = new QCheckBox(c.label);
            // The user's click is the change of a claim-filled box; loading sets no marker.
            if (c.claimFilled)
                connect(box, &QCheckBox::clicked, box, [box] { box->setProperty(kMarker, 1); });
            control = box;
            grid->addWidget(box, row, column, 1, 2);
            break;
        }
        case TAnswerKind::Radio: {
            auto *button = new QRadioButton(c.label);
            control = button;
            grid->addWidget(button, row, column, 1, 2);
            break;
        }
        case TAnswerKind::YesNo: {
            auto *radios = new TRadioGroup(
                c.label, c.items.isEmpty() ? QStringList{QStringLiteral("Yes"), QStringLiteral("No")} : c.items,
                c.columns);
            control = radios;
            grid->addWidget(radios, row, column, 1, 2);
            break;
        }
        case TAnswerKind::Memo: {
            auto *memo = new QPlainTextEdit;
            memo->setFixedHeight(ScaleY(48));
            // Fires for text set by code too, which is why the constructor resets the markers
            // after loading.
            connect(memo, &QPlainTextEdit::textChanged, memo, [memo] { memo->setProperty(kMarker, 1); });
            control = memo;
            break;
        }
        default: {
            auto *edit = new QLineEdit(c.designedText);
            // Without a positive limit the edit keeps Qt's default length.
            if (c.maxLength > 0)
                edit->setMaxLength(c.maxLength);
            connect(edit, &QLineEdit::textChanged, edit, [edit] { edit->setProperty(kMarker, 1); });
            if (c.kind == TAnswerKind::Money || c.kind == TAnswerKind::StrictMoney) {
                // Points into the table's control list, which must therefore not be changed once
                // the page is built.
                const TAnswerControl *pageTable = &c;
                connect(edit, &QLineEdit::editingFinished, this, [this, pageTable] { LeaveMoneyField(*pageTable); });
            }
            control = edit;
            break;
        }
        }
        // The name by which Control, and through it the rules, find the widget.
        control->setObjectName(c.objectName);
        const auto addSuffix = [&c](QHBoxLayout *line) {
            if (c.suffix.isEmpty())
                return;
            auto *suffix = new QLabel(c.suffix);
            suffix->setObjectName(c.objectName + QStringLiteral("Suffix"));
            line->addWidget(suffix);
        };
        if (besideIndex >= 0) {
            // The control before and this one share that control's cell.
            QWidget *previous = m_controls.back();
            // The position must be read before the item is taken out, as the shared widget goes
            // back to the same place and span.
            int r = 0, col = 0, rows = 1, cols = 1;
            grid->getItemPosition(besideIndex, &r, &col, &rows, &cols);
            // Taking the item leaves the widget alive and makes the layout item the caller's to
            // delete.
            delete grid->takeAt(besideIndex);
            auto *shared = new QWidget;
            auto *line = new QHBoxLayout(shared);
            line->setContentsMargins(0, 0, 0, 0);
            line->addWidget(previous);
            if (!c.label.isEmpty()) {
                auto *label = new QLabel(c.label);
                label->setObjectName(c.objectName + QStringLiteral("Label"));
                label->setBuddy(control);
                line->addWidget(label);
            }
            line->addWidget(control, 1);
            addSuffix(line);
            grid->addWidget(shared, r, col, rows, cols);
        } else if (c.kind != TAnswerKind::Check && c.kind != TAnswerKind::Radio && c.kind != TAnswerKind::YesNo) {
            auto *label = new QLabel(c.label);
            label->setObjectName(c.objectName + QStringLiteral("Label"));
            label->setBuddy(control);
            grid->addWidget(label, row, column);
            if (c.suffix.isEmpty()) {
                grid->addWidget(control, row, column + 1);
            } else {
                auto *cell = new QWidget;
                auto *line = new QHBoxLayout(cell);
                line->setContentsMargins(0, 0, 0, 0);
                line->addWidget(control, 1);
                addSuffix(line);
                grid->addWidget(cell, row, column + 1);
            }
        }
        // Added for every table entry, whatever its kind, so that the index matches the table's;
        // the next pass also takes the last one as its previous control.
        m_controls.push_back(control);
    }
    layout->addStretch();
}

// Returns null for a name that is not on the page; callers have to check.
QWidget *TReportWizardPage::Control(const QString &objectName) const
{
    for (QWidget *control : m_controls)
        if (control->objectName() == objectName)
            return control;
    return nullptr;
}

void TReportWizardPage::showEvent(QShowEvent *event)
{
    TAbsWizAppForm::showEvent(event);
    // Only the first showing sets the focus, so coming back to the page does not move it.
    if (!m_focused) {
        m_focused = true;
        if (QWidget *first = Control(m_pageTable.focusControl))
            SafeFocus(false, first);
    }
}

void TReportWizardPage::ReadAnswer(const QString &name, const QString &stored)
{
    // Names are compared in upper case, so the table's names must be written in upper case to be
    // found.
    const QString key = name.toUpper();
    Loading = true;
    // The first rule that accepts the answer ends the search: no later rule or control sees it,
    // and its name is not added to m_readNames.
    for (const auto &rule : m_pageTable.rules)
        if (rule->Read(*this, key, stored)) {
            Loading = false;
            return;
        }
    // The loop does not stop at a match, so one stored answer can fill several controls. Negated
    // names are not looked at here; they count when writing.
    for (size_t i = 0; i < m_pageTable.controls.size(); ++i) {
        const TAnswerControl &c = m_pageTable.controls[i];
        if (!c.names.contains(key))
            continue;
        QWidget *control = m_controls[i];
        m_readNames.insert(key);
        // Only check boxes follow doubleMarkTicks: a stored "XX" can tick a box, but does not
        // select a radio button.
        if (auto *box = qobject_cast<QCheckBox *>(control))
            box->setChecked(IsTick(stored, m_pageTable.doubleMarkTicks));
        else if (auto *button = qobject_cast<QRadioButton *>(control)) {
            // Ticking one button of a pair clears the other; clearing ticks nothing.
            if (IsTick(stored))
                button->setChecked(true);
            else
                ClearRadio(button);
        } else if (auto *radios = qobject_cast<TRadioGroup *>(control)) {
            // Only a tick selects; any other answer leaves the group as it is.
            if (IsTick(stored))
                radios->SetItemIndex(int(c.names.indexOf(key)));
        } else if (auto *memo = qobject_cast<QPlainTextEdit *>(control))
            memo->setPlainText(stored);
        else if (auto *edit = qobject_cast<QLineEdit *>(control)) {
            // The length limit holds for typing only: a longer stored answer is shown and
            // kept whole rather than cut without a word.
            if (edit->maxLength() < stored.size())
                edit->setMaxLength(int(stored.size()));
            edit->setText(stored);
        }
    }
    Loading = false;
}

QString TReportWizardPage::AnswerText(const TAnswerControl &c, const QString &name) const
{
    // Searched by object name, so the caller may pass a copy of the entry. The name must be in
    // this page's table, as the position found is used as an index unchecked.
    const auto it = std::find_if(m_pageTable.controls.begin(), m_pageTable.controls.end(),
                                 [&c](const TAnswerControl &x) { return x.objectName == c.objectName; });
    QWidget *control = m_controls[size_t(it - m_pageTable.controls.begin())];
    // An empty name stands for the control's first name.
    const QString key = name.isEmpty() ? c.names.value(0) : name;
    // A negated name turns the answer round: a ticked box gives the mark for its plain names and
    // the unmarked text for its negated ones, and an unticked box the reverse.
    if (auto *box = qobject_cast<QCheckBox *>(control))
        return box->isChecked() != c.negatedNames.contains(key) ? c.mark : c.unmarked;
    if (auto *button = qobject_cast<QRadioButton *>(control))
        return button->isChecked() ? QStringLiteral("X") : kCleared;
    if (auto *radios = qobject_cast<TRadioGroup *>(control)) {
        const int selected = radios->ItemIndex();
        // Without the test for 0 or more, an unselected group (-1) would match a name that is not
        // in the list (also -1) and give an "X".
        return selected >= 0 && selected == c.names.indexOf(key) ? QStringLiteral("X") : kCleared;
    }
    if (auto *memo = qobject_cast<QPlainTextEdit *>(control))
        return memo->toPlainText();
    if (auto *edit = qobject_cast<QLineEdit *>(control))
        return edit->text();
    return QString();
}

// Leaves the result unset when neither a rule nor a control knows the name. Unlike in ReadAnswer,
// the first matching control settles it.
void TReportWizardPage::WriteAnswer(const QString &name, std::optional<QString> &result, bool &overridden) const
{
    const QString key = name.toUpper();
    for (const auto &rule : m_pageTable.rules)
        if (rule->Write(*this, key, result, overridden))
            return;
    for (size_t i = 0; i < m_pageTable.controls.size(); ++i) {
        const TAnswerControl &c = m_pageTable.controls[i];
        if (!c.names.contains(key) && !c.negatedNames.contains(key))
            continue;
        result = AnswerText(c, key);
        // An override, once made, stays until a refresh from claim data drops it.
        if (c.claimFilled && m_controls[i]->property(kMarker).toInt() == 1)
            overridden = true;
        return;
    }
}

// Compares the name as given, so callers pass it in upper case. The pointer leads into the page's
// table and is null when no control has the name.
const TAnswerControl *TReportWizardPage::AnswerControlOf(const QString &name) const
{
    for (const TAnswerControl &c : m_pageTable.controls)
        if (c.names.contains(name) || c.negatedNames.contains(name))
            return &c;
    return nullptr;
}

// Runs when a money field is left or Enter is pressed. Strict money shows an error for text that
// does not parse and becomes a formatted zero; ordinary money keeps such text as typed, and an
// empty field stays empty.
void TReportWizardPage::LeaveMoneyField(const TAnswerControl &c)
{
    auto *edit = qobject_cast<QLineEdit *>(Control(c.objectName));
    if (!edit)
        return;
    double value = 0;
    const bool parsed = TryParseMoneyText(edit->text(), value);
    QString text = edit->text();
    if (c.kind == TAnswerKind::StrictMoney) {
        if (!parsed) {
            orv::Messages().messageDlg(QStringLiteral("Entry Must Be a Dollar Value"), orv::MsgDlgType::Error,
                                       orv::mbOK);
            // Set again so that the zero does not depend on what the failed parse left behind.
            value = 0;
        }
        text = FormatMoneyText(value);
    } else if (parsed && !edit->text().isEmpty()) {
        text = FormatMoneyText(value);
    }
    // Setting new text fires textChanged and so marks the field as changed, even if only the
    // format differs; text that is already right is left alone.
    if (text != edit->text())
        edit->setText(text);
}
