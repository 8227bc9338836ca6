/*
 * Provides the closing and button behaviour shared by the total page dialogs, and two sales tax
 * dialogs that work on EstimateTable's current row. TSalesTaxForm previews tax on the ticked
 * categories and stores the ticks and the rate-or-amount choice when it closes. TForm_UUP_ST acts
 * at once: a new method, or removing the override, recalculates the estimate's line items in
 * repairs.db and retotals, while setting an override amount only retotals. It keeps the row in
 * edit while open, so each retotal is followed by another SafeEdit. Its Loading flag holds the
 * handlers back until FormShow and again after FormClose.
 */
#include "estimatesettings/SalesTaxForm.h"

#include "appcore/Edition.h"
#include "estimate/DepreciationRules.h"
#include "estimate/EstimateRetotal.h"
#include "estimate/EstimateTotals.h"
#include "estimate/EstimatingEnvironment.h"
#include "estimate/LineItemValues.h"
#include "estimatesettings/ScreenSupport.h"
#include "foundation/DataSetRoutines.h"
#include "foundation/Formatting.h"
#include "foundation/HelpTopics.h"
#include "foundation/SafeOps.h"
#include "foundation/WindowRoutines.h"
#include "foundation/waitloaddb.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataSource.h"
#include "platform/dataui/FieldLink.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <memory>
#include <vector>

using orv::dataui::FieldLink;

namespace {
constexpr int kMsgId = 999;
// Line items written per transaction while the tax method is applied to the estimate.
constexpr int kRowsPerBatch = 500;

orv::db::Field *estimateField(const char *name)
{
    return EstimateTable->fieldByName(QLatin1String(name));
}

bool contractor()
{
    return CurrentEdition() == Edition::Contractor;
}

void setEntry(QWidget *w, bool on)
{
    w->setEnabled(on);
    PaintEntryBox(w, on);
}

QString dollars(double value)
{
    return QStringLiteral("$ ") + FloatToText(1, 2, value);
}
} // namespace

// When this runs the derived part is already destroyed but the child widgets still exist. The data
// sources are deleted here, ahead of the widgets and links that QWidget's destructor removes
// later. Each deleted child takes itself off the parent's list, so nothing is deleted twice.
TTotalPageDialog::~TTotalPageDialog()
{
    qDeleteAll(findChildren<orv::dataui::DataSource *>(Qt::FindDirectChildrenOnly));
}

// FormClose is where the dialogs store their data, so it must come before QDialog::done hides the
// window. QDialog's accept() and reject() arrive here too, so either one also runs FormClose
// first.
void TTotalPageDialog::done(int result)
{
    FormClose(); // a failure leaves by the silent abort and the dialog stays open
    QDialog::done(result);
}

QPushButton *TTotalPageDialog::NamedButton(const QString &caption, const QString &name, const QString &hint)
{
    auto *b = new QPushButton(caption, this);
    b->setObjectName(name);
    if (!hint.isEmpty())
        b->setToolTip(hint);
    return b;
}

// The optional left button sits before the stretch, which pushes Done and Help to the right edge.
// Only Done is connected here, through done(), so that FormClose runs before the dialog closes.
void TTotalPageDialog::addButtonRow(QBoxLayout *page, QPushButton *doneButton, QPushButton *helpButton,
                                    QPushButton *left)
{
    auto *buttons = new QHBoxLayout;
    if (left)
        buttons->addWidget(left);
    buttons->addStretch(1);
    buttons->addWidget(doneButton);
    buttons->addWidget(helpButton);
    page->addLayout(buttons);
    connect(doneButton, &QPushButton::clicked, this, [this] { done(orv::mrOk); });
}

// ---------------------------------------------------------------- TSalesTaxForm

TSalesTaxForm::TSalesTaxForm(QWidget *owner) : TTotalPageDialog(owner)
{
    setObjectName(QStringLiteral("TSalesTaxForm"));
    setWindowTitle(QStringLiteral("Sales Tax Calculator"));
    m_source = new orv::dataui::DataSource(this);
    m_source->setObjectName(QStringLiteral("DSEstimate"));
    m_source->setDataSet(EstimateTable);

    auto *page = new QVBoxLayout(this);
    LHeading = new QLabel(QStringLiteral("Select Categories To Include In Sales Tax, Or Enter Actual Dollar Amount."), this);
    LHeading->setObjectName(QStringLiteral("LHeading"));
    page->addWidget(LHeading);

    auto *grid = new QGridLayout;
    LRCVCaption = new QLabel(QStringLiteral("RCV"), this);
    LRCVCaption->setObjectName(QStringLiteral("LRCVCaption"));
    LACVCaption = new QLabel(QStringLiteral("ACV"), this);
    LACVCaption->setObjectName(QStringLiteral("LACVCaption"));
    grid->addWidget(LRCVCaption, 0, 2, Qt::AlignHCenter);
    grid->addWidget(LACVCaption, 0, 3, Qt::AlignHCenter);

    struct Row {
        const char *box, *caption, *rcv, *acv;
    };
    // The order matters beyond the layout: the flag lists in FormCreate and FormClose and the
    // field lists in UpdateTaxPreview use the same index. FormCreate also counts on overhead,
    // profit and additional items being entries 3 to 5. A category that is moved must move in all
    // of these lists.
    static constexpr Row rows[kCategories] = {
        {"CBm", "Material Totals", "MAT_RCV", "MAT_ACV"},
        {"CBl", "Labor Totals", "LAB_RCV", "LAB_ACV"},
        {"CBe", "Equipment Totals", "EQUIP_RCV", "EQUIP_ACV"},
        {"CBo", "Overhead Totals", "O_RCV", "O_ACV"},
        {"CBp", "Profit Totals", "P_RCV", "P_ACV"},
        {"CBa", "Taxable Additional Items Total", "ADDT_RCV", "ADDT_ACV"},
    };
    // Creates an entry linked to a field and names it after the field, for example EMAT_RCV,
    // returning the link too for callers that need its signals. For a computed total both the link
    // and the widget are made read-only; ClickFocus takes it out of the tab order but still lets
    // the user click in to select the figure.
    auto boundEdit = [this](const QString &field, bool writable) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QStringLiteral("E") + field);
        FieldLink *link = orv::dataui::linkLineEdit(e, m_source, field);
        if (!writable) {
            link->setReadOnly(true);
            e->setReadOnly(true);
            e->setFocusPolicy(Qt::ClickFocus);
        }
        return std::pair{e, link};
    };
    for (int i = 0; i < kCategories; ++i) {
        Boxes[i] = new QCheckBox(this);
        Boxes[i]->setObjectName(QLatin1String(rows[i].box));
        RowCaptions[i] = new QLabel(QLatin1String(rows[i].caption), this);
        RowCaptions[i]->setObjectName(QStringLiteral("L") + QLatin1String(rows[i].box));
        RCVEdits[i] = boundEdit(QLatin1String(rows[i].rcv), false).first;
        ACVEdits[i] = boundEdit(QLatin1String(rows[i].acv), false).first;
        grid->addWidget(Boxes[i], i + 1, 0);
        grid->addWidget(RowCaptions[i], i + 1, 1);
        grid->addWidget(RCVEdits[i], i + 1, 2);
        grid->addWidget(ACVEdits[i], i + 1, 3);
        connect(Boxes[i], &QCheckBox::clicked, this, &TSalesTaxForm::CBmClick);
    }
    CBm = Boxes[0];
    CBl = Boxes[1];
    CBe = Boxes[2];
    CBo = Boxes[3];
    CBp = Boxes[4];
    CBa = Boxes[5];

    auto named = [this](const char *name) {
        auto *l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    LSubRCV = named("LSubRCV");
    LSubACV = named("LSubACV");
    LTaxRCV = named("LTaxRCV");
    LTaxACV = named("LTaxACV");
    // Row 0 holds the column captions and the six categories fill rows 1 to 6, so the subtotal
    // goes in row 7, the rate in row 8 and the override amounts in row 9.
    int r = kCategories + 1;
    grid->addWidget(new QLabel(QStringLiteral("Estimate Subtotal Taxable:"), this), r, 0, 1, 2);
    grid->addWidget(LSubRCV, r, 2);
    grid->addWidget(LSubACV, r, 3);

    ++r;
    // RBr and RBc have the same parent widget, so Qt makes them exclusive without a button group,
    // and selecting one clears the other.
    RBr = new QRadioButton(QStringLiteral("Sales Tax Rate:"), this);
    RBr->setObjectName(QStringLiteral("RBr"));
    auto rate = boundEdit(QStringLiteral("SalesTaxRate"), true);
    wwDBEdit15 = rate.first;
    wwDBEdit15->setObjectName(QStringLiteral("wwDBEdit15"));
    m_rateLink = rate.second;
    // The preview reads the rate from the row, not from the entry, so it has to be refreshed when
    // the user leaves the entry.
    connect(m_rateLink, &FieldLink::exited, this, &TSalesTaxForm::wwDBEdit15Exit);
    auto *rateBox = new QHBoxLayout;
    rateBox->addWidget(RBr);
    rateBox->addWidget(wwDBEdit15);
    rateBox->addWidget(new QLabel(QStringLiteral("%"), this));
    grid->addLayout(rateBox, r, 0, 1, 2);
    grid->addWidget(LTaxRCV, r, 2);
    grid->addWidget(LTaxACV, r, 3);

    ++r;
    RBc = new QRadioButton(QStringLiteral("User Override Sales Tax Amount:"), this);
    RBc->setObjectName(QStringLiteral("RBc"));
    EUserRCV = boundEdit(QStringLiteral("UserRCV_ST"), true).first;
    EUserACV = boundEdit(QStringLiteral("UserACV_ST"), true).first;
    grid->addWidget(RBc, r, 0, 1, 2);
    grid->addWidget(EUserRCV, r, 2);
    grid->addWidget(EUserACV, r, 3);
    page->addLayout(grid);
    connect(RBr, &QRadioButton::clicked, this, &TSalesTaxForm::RBrClick);
    connect(RBc, &QRadioButton::clicked, this, &TSalesTaxForm::RBcClick);

    BB_Done = NamedButton(QStringLiteral("Done"), QStringLiteral("BB_Done"), QStringLiteral("Accept Current Data And Exit"));
    BB_Help = NamedButton(QStringLiteral("Help"), QStringLiteral("BB_Help"));
    BitBtn1 = NamedButton(QStringLiteral("Clear All"), QStringLiteral("BitBtn1"), QStringLiteral("Clear Selected Categories"));
    AddDoneHelpRow(page, BB_Done, BB_Help, &TSalesTaxForm::BB_HelpClick, BitBtn1);
    connect(BitBtn1, &QPushButton::clicked, this, &TSalesTaxForm::BitBtn1Click);

    m_helpContext = GetHelpTopic(contractor() ? QStringLiteral("Sales Tax Contractor") : QStringLiteral("Sales Tax KVW"));
    setProperty("helpContext", m_helpContext);
    // Comes last because it sets and hides controls created throughout the constructor.
    FormCreate();
}

void TSalesTaxForm::FormCreate()
{
    Loading = true;
    static constexpr const char *flags[kCategories] = {"IncMat", "IncLab", "IncEquip", "IncO", "IncP", "IncAddon"};
    for (int i = 0; i < kCategories; ++i)
        Boxes[i]->setChecked(estimateField(flags[i])->asBoolean());
    // setChecked() does not raise clicked(), so the matching handler is called directly to enable
    // the right entries.
    if (estimateField("UseRate")->asBoolean()) {
        RBr->setChecked(true);
        RBrClick();
    } else {
        RBc->setChecked(true);
        RBcClick();
    }
    // A contents estimate has no overhead, profit or add-ons to tax.
    const bool allRows = IsNotContentsEstimate();
    // Starts at 3, the overhead row; material, labor and equipment stay visible for every
    // estimate. Hiding a row does not untick its box, so the preview and FormClose still go by the
    // loaded flag.
    for (int i = 3; i < kCategories; ++i)
        for (QWidget *w : std::initializer_list<QWidget *>{Boxes[i], RowCaptions[i], RCVEdits[i], ACVEdits[i]})
            w->setVisible(allRows);
    Loading = false;
    UpdateTaxPreview();

    // The contractor edition works in replacement cost only.
    const bool acv = !contractor();
    for (QWidget *w : std::initializer_list<QWidget *>{LACVCaption, LSubACV, LTaxACV, EUserACV})
        w->setVisible(acv);
    // This loop only hides. Calling setVisible(true) here would bring back the overhead, profit
    // and additional-item figures that the loop above has just hidden for a contents estimate.
    for (QLineEdit *e : ACVEdits)
        if (!acv)
            e->setVisible(false);
    LRCVCaption->setText(acv ? QStringLiteral("RCV") : QStringLiteral("Estimate Total"));
}

void TSalesTaxForm::FormShow()
{
    DisableSystemClose(this);
}

// Adds up the ticked categories and applies the row's rate, writing to the four labels and not to
// the row. With MAT_RCV 1,000 and LAB_RCV 500 ticked at a rate of 8.25, the subtotal is 1,500 and
// the tax 1,500 * 8.25 / 100 = 123.75. It shows the tax at the rate even while the user's own
// amount is selected.
void TSalesTaxForm::UpdateTaxPreview()
{
    static constexpr const char *rcv[kCategories] = {"MAT_RCV", "LAB_RCV", "EQUIP_RCV", "O_RCV", "P_RCV", "ADDT_RCV"};
    static constexpr const char *acv[kCategories] = {"MAT_ACV", "LAB_ACV", "EQUIP_ACV", "O_ACV", "P_ACV", "ADDT_ACV"};
    double subRcv = 0;
    double subAcv = 0;
    for (int i = 0; i < kCategories; ++i) {
        if (!Boxes[i]->isChecked())
            continue;
        subRcv += estimateField(rcv[i])->asFloat();
        subAcv += estimateField(acv[i])->asFloat();
    }
    // Taken from the row, so a newly typed rate counts only after its link has been updated;
    // wwDBEdit15Exit and FormClose do that before calling here.
    const double rate = estimateField("SalesTaxRate")->asFloat();
    LSubRCV->setText(dollars(subRcv));
    LSubACV->setText(dollars(subAcv));
    // The tax is rounded once, on the subtotal. Two categories of 10.09 at 5 percent give 20.18 *
    // 0.05 = 1.009, shown as 1.01; rounding each category first would give 0.50 + 0.50 = 1.00.
    LTaxRCV->setText(dollars(RoundPlaces(subRcv * rate / 100, 2)));
    LTaxACV->setText(dollars(RoundPlaces(subAcv * rate / 100, 2)));
}

// Does nothing while Loading is set, because FormCreate and BitBtn1Click change several boxes in a
// row and then refresh the preview once themselves.
void TSalesTaxForm::CBmClick()
{
    if (!Loading)
        UpdateTaxPreview();
}

void TSalesTaxForm::wwDBEdit15Exit()
{
    m_rateLink->updateRecord();
    UpdateTaxPreview();
}

// Switches which entries can be typed in without clearing the others, so amounts entered earlier
// are still there if the user switches back. RBcClick is the reverse.
void TSalesTaxForm::RBrClick()
{
    setEntry(wwDBEdit15, true);
    setEntry(EUserRCV, false);
    setEntry(EUserACV, false);
}

void TSalesTaxForm::RBcClick()
{
    setEntry(wwDBEdit15, false);
    setEntry(EUserRCV, true);
    setEntry(EUserACV, true);
}

// Clears the ticks only; the rate and the user's amounts stay. The row's flags do not change until
// FormClose.
void TSalesTaxForm::BitBtn1Click()
{
    Loading = true;
    for (QCheckBox *b : Boxes)
        b->setChecked(false);
    Loading = false;
    UpdateTaxPreview();
}

void TSalesTaxForm::BB_HelpClick()
{
    ShowHelpTopic(m_helpContext);
}

void TSalesTaxForm::FormClose()
{
    // What is typed in the entries counts, as when the focus leaves them.
    for (FieldLink *link : findChildren<FieldLink *>())
        link->updateRecord();
    UpdateTaxPreview();
    // The category boxes and radio buttons have no field links, so their state reaches the row
    // only here, and the row must be in edit to take it.
    AbortIfFailed(SafeEdit(EstimateTable, kMsgId));
    // Same order as the list in FormCreate, so each box is saved to the flag it was loaded from.
    static constexpr const char *flags[kCategories] = {"IncMat", "IncLab", "IncEquip", "IncO", "IncP", "IncAddon"};
    for (int i = 0; i < kCategories; ++i)
        estimateField(flags[i])->setAsBoolean(Boxes[i]->isChecked());
    // One radio button is enough to store the choice, since RBr and RBc exclude each other.
    estimateField("UseRate")->setAsBoolean(RBr->isChecked());
    AbortIfFailed(SafePost(EstimateTable, kMsgId));
}

// ---------------------------------------------------------------- TForm_UUP_ST

TForm_UUP_ST *TForm_UUP_ST::CreateForTotalPage(QWidget *owner)
{
    return new TForm_UUP_ST(owner);
}

TForm_UUP_ST::TForm_UUP_ST(QWidget *owner) : TTotalPageDialog(owner)
{
    // Stays set until the end of FormShow's setup. RadioGroup1Click and CB_ORSTClick return while
    // it is on, so building the dialog cannot start a recalculation of the line items.
    Loading = true;
    setObjectName(QStringLiteral("TForm_UUP_ST"));
    m_source = new orv::dataui::DataSource(this);
    m_source->setObjectName(QStringLiteral("DSEstimate"));

    auto *page = new QVBoxLayout(this);
    auto *figures = new QGridLayout;
    auto label = [this](const QString &text, const char *name) {
        auto *l = new QLabel(text, this);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    LSTRCVCaption = label(QStringLiteral("Sales Tax RCV"), "LSTRCVCaption");
    LSTDepCaption = label(QStringLiteral("Sales Tax Depreciation"), "LSTDepCaption");
    LSTACVCaption = label(QStringLiteral("Sales Tax ACV"), "LSTACVCaption");
    LSTRCV = label(QString(), "LSTRCV");
    LSTDep = label(QString(), "LSTDep");
    LSTACV = label(QString(), "LSTACV");
    figures->addWidget(LSTRCVCaption, 0, 0);
    figures->addWidget(LSTRCV, 0, 1);
    figures->addWidget(LSTDepCaption, 1, 0);
    figures->addWidget(LSTDep, 1, 1);
    figures->addWidget(LSTACVCaption, 2, 0);
    figures->addWidget(LSTACV, 2, 1);
    page->addLayout(figures);

    RadioGroup1 = new QGroupBox(QStringLiteral("Sales Tax Calculation Method"), this);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    MethodButtons = new QButtonGroup(this);
    auto *methods = new QVBoxLayout(RadioGroup1);
    const char *items[] = {"All Sales Tax included in RCV Totals", "All Sales Tax included in ACV Totals",
                           "Depreciated Sales Tax included in ACV Totals",
                           "Only Depreciated Sales Tax included in Claim Totals"};
    // The button ids run from 0 to 3 while NewSTMethod is one higher: the third choice has id 2
    // and is stored as 3. Both the load below and RadioGroup1Click depend on this offset, so the
    // choices cannot be reordered without changing the meaning of stored estimates.
    for (int i = 0; i < 4; ++i) {
        auto *b = new QRadioButton(QLatin1String(items[i]), RadioGroup1);
        b->setObjectName(QStringLiteral("RadioGroup1Item%1").arg(i));
        MethodButtons->addButton(b, i);
        methods->addWidget(b);
    }
    connect(MethodButtons, &QButtonGroup::idClicked, this, [this](int) { RadioGroup1Click(); });
    page->addWidget(RadioGroup1);

    GBOverride = new QGroupBox(this);
    GBOverride->setObjectName(QStringLiteral("GBOverride"));
    auto *over = new QGridLayout(GBOverride);
    CB_ORST = new QCheckBox(QStringLiteral("User Override Sales Tax Amount:"), GBOverride);
    CB_ORST->setObjectName(QStringLiteral("CB_ORST"));
    ENew = new QLineEdit(GBOverride);
    ENew->setObjectName(QStringLiteral("ENew"));
    EReason = new QPlainTextEdit(GBOverride);
    EReason->setObjectName(QStringLiteral("EReason"));
    over->addWidget(CB_ORST, 0, 0, 1, 2);
    over->addWidget(new QLabel(QStringLiteral("New Value"), GBOverride), 1, 0);
    over->addWidget(ENew, 1, 1);
    over->addWidget(new QLabel(QStringLiteral("Reason For Override"), GBOverride), 2, 0, 1, 2);
    over->addWidget(EReason, 3, 0, 1, 2);
    page->addWidget(GBOverride);
    connect(CB_ORST, &QCheckBox::clicked, this, &TForm_UUP_ST::CB_ORSTClick);

    BB_Done = NamedButton(QStringLiteral("Done"), QStringLiteral("BB_Done"), QStringLiteral("Accept Values and Close Dialog"));
    HelpBtn = NamedButton(QStringLiteral("Help"), QStringLiteral("HelpBtn"), QStringLiteral("Help on Sales Tax Override"));
    AddDoneHelpRow(page, BB_Done, HelpBtn, &TForm_UUP_ST::HelpBtnClick);

    // With the method group hidden, the contractor edition offers just the override amount, its
    // reason and the current tax.
    if (contractor()) {
        for (QWidget *w : std::initializer_list<QWidget *>{RadioGroup1, LSTDepCaption, LSTDep, LSTACVCaption, LSTACV})
            w->setVisible(false);
        LSTRCVCaption->setText(QStringLiteral("Current Sales Tax"));
    }
    m_helpContext = GetHelpTopic(contractor() ? QStringLiteral("UUPST Contractor") : QStringLiteral("UUPST KVW"));
    setProperty("helpContext", m_helpContext);

    m_source->setDataSet(EstimateTable);
    // The row stays in edit for as long as the dialog is open; handlers that retotal must put it
    // back into edit before they return.
    AbortIfFailed(SafeEdit(EstimateTable, kMsgId));
    setWindowTitle(QStringLiteral("Sales Tax Calculator"));
    m_newLink = orv::dataui::linkLineEdit(ENew, m_source, QStringLiteral("UserRCV_ST"));
    orv::dataui::linkMemo(EReason, m_source, QStringLiteral("WhyORSalesTax"));
    // Leaving the amount runs the same handler as the check box, so a newly typed override is
    // retotalled at once, without waiting for Done.
    connect(m_newLink, &FieldLink::exited, this, &TForm_UUP_ST::CB_ORSTClick);
    const int method = estimateField("NewSTMethod")->asInteger();
    // A stored method of 0, or one above 4, matches no button id, so button() returns null and no
    // choice is marked.
    if (QAbstractButton *b = MethodButtons->button(method - 1))
        b->setChecked(true);
    CB_ORST->setChecked(estimateField("ORST")->asBoolean());
}

// The override and the calculation method are alternatives on screen: turning the override on
// opens the amount and reason and locks the method group, and turning it off does the opposite.
void TForm_UUP_ST::enableOverride(bool on)
{
    setEntry(ENew, on);
    setEntry(EReason, on);
    RadioGroup1->setEnabled(!on);
}

void TForm_UUP_ST::FormShow()
{
    DisableSystemClose(this);
    enableOverride(estimateField("ORST")->asBoolean());
    // Cleared only after the stored state is on screen; from here on a click changes the estimate.
    Loading = false;
    ShowTaxFigures();
    QAbstractButton *checked = MethodButtons->checkedButton();
    // Focus goes to the marked method, or to the group itself when no stored method matched a
    // button.
    SafeFocus(false, checked ? static_cast<QWidget *>(checked) : RadioGroup1);
}

void TForm_UUP_ST::ShowTaxFigures()
{
    LSTRCV->setText(FormatMoneyText(estimateField("ST_RCV")->asFloat()));
    // Depreciation is shown as the sum of two fields, so ST_REC of 30 and ST_NON of 12 appear as
    // 42.
    LSTDep->setText(FormatMoneyText(estimateField("ST_REC")->asFloat() + estimateField("ST_NON")->asFloat()));
    LSTACV->setText(FormatMoneyText(estimateField("ST_ACV")->asFloat()));
}

// Applies a picked method immediately: it is written to the row, then the line items are
// recalculated and the estimate retotalled. This does not wait for Done.
void TForm_UUP_ST::RadioGroup1Click()
{
    if (Loading)
        return;
    // checkedId() is -1 when nothing is marked, which gives 0 here; the test below drops values
    // under stAllInRCV before they reach the row.
    const int method = MethodButtons->checkedId() + 1;
    if (method < stAllInRCV)
        return;
    estimateField("NewSTMethod")->setAsInteger(method);
    // Each method except stOnlyDepreciated turns UseRate on, the same flag TSalesTaxForm uses for
    // its rate-or-amount choice.
    estimateField("UseRate")->setAsBoolean(method != stOnlyDepreciated);
    RecalcEstimateLineTax();
}

// Serves both a click on the check box and leaving the amount entry, so it goes by the current
// state of the box and can run repeatedly with the override on.
void TForm_UUP_ST::CB_ORSTClick()
{
    if (Loading)
        return;
    const bool on = CB_ORST->isChecked();
    // The fields below can be written only while the row is in edit, so a row found outside edit
    // is put back first.
    if (!IsInEditMode(EstimateTable))
        AbortIfFailed(SafeEdit(EstimateTable, kMsgId));
    // Puts the typed amount into the row before the retotal, which would otherwise run with the
    // previous one.
    m_newLink->updateRecord();
    estimateField("ORST")->setAsBoolean(on);
    if (on) {
        enableOverride(true);
        RetotalEstimate();
        // The linked amount and reason go on writing to this row after the retotal, so it is
        // returned to edit.
        AbortIfFailed(SafeEdit(EstimateTable, kMsgId));
        ShowTaxFigures();
    } else {
        // Removing the override clears its amount and reason, so neither is left behind in the
        // row. The line items are then recalculated as well, unlike the branch above, which only
        // retotals.
        estimateField("UserRCV_ST")->setAsFloat(0);
        estimateField("WhyORSalesTax")->setAsString(QString());
        enableOverride(false);
        RecalcEstimateLineTax();
    }
}

// Recalculates the estimate's line items, then brings the totals up to date. The order is fixed:
// the rows are committed and repairs.db closed, the estimate in memory is renewed, the totals are
// redone, and the row goes back into edit before the figures are shown.
void TForm_UUP_ST::RecalcEstimateLineTax()
{
    const QString claimFolder = EstimateTable->databaseName();
    orv::db::Table repairs(claimFolder, QStringLiteral("repairs.db"));
    AbortIfFailed(SafeOpen(&repairs, kMsgId));
    {
        SafeCloseScope closing(&repairs);
        // Limits the selection to line items whose Estimate equals this estimate's
        // UniqueTransaction, so those of other estimates in the same table are left alone.
        repairs.setFilter(QStringLiteral("Estimate = %1").arg(estimateField("UniqueTransaction")->asInteger()));
        repairs.setFiltered(true);
        auto wait = std::make_unique<TWaitForm>();
        wait->SetCaption(QStringLiteral("Updating Sales Tax"));
        wait->SetStep(1);
        // The estimate's rows are visited through their bookmarks with the filter off (a
        // post on a filtered table reads its whole selection again), and written in
        // batches rather than one transaction a row.
        std::vector<orv::db::Bookmark> rows;
        // The bookmarks must be gathered while the filter is on; once it is off, this list alone
        // says which rows belong to the estimate.
        for (repairs.first(); !repairs.eof(); repairs.next())
            rows.push_back(repairs.bookmark());
        repairs.setFiltered(false);
        const int total = int(rows.size());
        {
            // With 1,200 rows this makes two batches of 500 and a last one of 200, which commit()
            // below finishes. The block ends the batch before the table it refers to is closed.
            orv::db::BulkWrite batch(repairs, kRowsPerBatch);
            int done = 0;
            for (const orv::db::Bookmark &row : rows) {
                repairs.gotoBookmark(row);
                TotalLineItem(&repairs, true);
                batch.rowDone();
                wait->SetProgress(++done, total);
            }
            batch.commit();
        }
        // Closed explicitly so that a failure is noticed before the totals are redone; the scope
        // object above covers leaving early.
        AbortIfFailed(SafeClose(&repairs, kMsgId));
        // With no estimate in memory one is set up from EstimateTable; otherwise the existing one
        // is built again from the claim folder, now that the new line values are stored.
        if (!CurrentEstimate)
            ReplaceCurrentEstimate(EstimateTable);
        else
            CurrentEstimate->Build(claimFolder);
        RetotalEstimate();
        AbortIfFailed(SafeEdit(EstimateTable, kMsgId));
    }
    ShowTaxFigures();
}

void TForm_UUP_ST::HelpBtnClick()
{
    ShowHelpTopic(m_helpContext);
}

void TForm_UUP_ST::FormClose()
{
    for (FieldLink *link : findChildren<FieldLink *>())
        link->updateRecord();
    // Ends the edit held since the constructor. If the post fails, the next line is not reached,
    // so the handlers keep working in the dialog that stays open.
    AbortIfFailed(SafePost(EstimateTable, kMsgId));
    // Hiding the dialog can still take the focus from the amount entry and raise exited; with
    // Loading set, CB_ORSTClick ignores it and does not put the posted row back into edit.
    Loading = true;
}
