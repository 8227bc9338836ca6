/*
 * Runs the invoice screen of one claim, working on two open rows: the claim row in FolderTable for
 * the dates and the claim's own data, and the invoice row in InvTable for amounts, parties and
 * costs. Boxes are linked to fields, so code writes a field and the link shows it, while the
 * calculations read the text of the boxes together with the rates held in members. A change in an
 * amount box restarts a one-second timer, and leaving the box or the timer running out writes the
 * cost field. The constructor opens and links the rows, the first show opens the gates and takes a
 * snapshot of what billing rests on, and closing compares the screen with that snapshot before the
 * rows are posted and closed.
 */
#include "practice/MTInv.h"

#include "appcore/DocumentForms.h"
#include "areas/MTCom1.h"
#include "claims/ClaimScreenSupport.h"
#include "controls/ModalRunner.h"
#include "controls/XxDBDate.h"
#include "estimate/ClaimFigures.h"
#include "foundation/ClaimFiles.h"
#include "foundation/ClaimRecords.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/DataSetRoutines.h"
#include "foundation/Formatting.h"
#include "foundation/IniData.h"
#include "foundation/SafeOps.h"
#include "foundation/UserPrefs.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataSource.h"
#include "platform/dataui/FieldLink.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"
#include "practice/FeeSchedules.h"
#include "practice/MTBill.h"
#include "practice/PracticeGrid.h"
#include "printing/Mtprtq.h"
#include "reports/ActLogPrint.h"
#include "reports/InvoicePrint.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScreen>
#include <QStackedWidget>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

using orv::dataui::DataSource;
using orv::db::Table;

namespace {

constexpr int kMsgId = 999;

// The activity log totals of the claim row, in the order of the boxes.
const char *const kTotals[8] = {"Total Hours",  "Total Miles",   "Total Photos",  "Total Phone Bill",
                                "Total Tolls",  "Total Parking", "Total Reports", "Total Other"};
// Both lists follow the order of kTotals: one index picks the field, caption, box name, activity
// figure, label and import button. Index 3, for instance, is "Total Phone Bill", "Phone" and
// "EPhone". An entry moved in one list must move in the others, in teBoxes and in the index list
// of BB_ImportAllClick.
const char *const kBoxCaptions[8] = {"Hours", "Miles", "Photos", "Phone", "Tolls", "Parking", "Reports", "Other"};
const char *const kBoxNames[8] = {"EHours", "EMiles", "EPhotos", "EPhone", "ETolls", "EParking", "EReports", "EOther"};

// The position in these lists is also the number kept in the user preferences "R-From" and "R-To",
// and the text itself is what goes into the invoice row. Reordering changes what a stored
// preference means; rewording leaves saved invoices with a text that is no longer in the list.
const char *const kFromRoles[3] = {"Adjuster", "Adjusting Company", "Contractor"};
const char *const kToRoles[3] = {"Adjuster", "Adjusting Company", "Carrier / Client"};

// Reads what stands in the box rather than the field behind it, so an amount that is typed but not
// yet stored already counts in a recalculation.
double boxValue(const QLineEdit *box)
{
    return ParseMoneyRounded(box->text(), 2);
}

// Finds the link by looking for a direct child of the widget, and gives null for a null widget or
// one without a link. CommitDates relies on the null; the connections in the constructor rely on
// the link being there.
orv::dataui::FieldLink *linkOf(QWidget *w)
{
    return w ? w->findChild<orv::dataui::FieldLink *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

} // namespace

// The order matters: the tables are opened before the boxes are linked to them, and the signals
// are connected last, when each widget they touch exists. FolderTable must already be open on the
// claim, as its totals are read straight away.
TForm_MTInv::TForm_MTInv(QWidget *owner) : TOrvaneReportForm(owner)
{
    setObjectName(QStringLiteral("TForm_MTInv"));
    setWindowTitle(QStringLiteral("Invoice Generator"));
    const QString claimDir = GetClaimDir();

    // 1. Gates shut until the first show; the claim row through the claim source.
    DS_Claim = new DataSource(FolderTable, this);
    DS_Claim->setAutoEdit(false);
    // 2. The activity log totals.
    for (int i = 0; i < 8; ++i)
        m_activity[i] = RoundPlaces(FolderTable->fieldByName(QLatin1String(kTotals[i]))->asFloat(), 2);
    // 3. The estimates figure.
    if (orv::db::tableExists(claimDir, QStringLiteral("Estimate.db"))) {
        // The figure is taken once and the table is closed again at the end of the block. The
        // import buttons and both estimate labels use this value for as long as the screen lives,
        // so an estimate changed meanwhile shows only after reopening.
        Table estimates(claimDir, QStringLiteral("Estimate.db"));
        AbortIfFailed(SafeOpen(&estimates, kMsgId));
        SafeCloseScope closing(&estimates);
        m_estimates = GetClaimGrossLoss(&estimates);
    }
    // 4. and 5. The invoice row, made when missing, kept in edit.
    InvTable = std::make_unique<Table>();
    OpenClaimInvoice(*InvTable, claimDir);
    InvTable->first();
    AbortIfFailed(SafeEdit(InvTable.get(), kMsgId));
    DS_Inv = new DataSource(InvTable.get(), this);
    // 6. The rates.
    readRates();
    // 7. The claim row in edit; put back as found at closing.
    if (!IsInEditMode(FolderTable)) {
        // Remembers that this screen began the edit. FormClose uses it to decide whether the claim
        // row goes back into edit after the post.
        AbortIfFailed(SafeEdit(FolderTable, kMsgId));
        m_startedClaimEdit = true;
    }

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    BB_Notes = AddScreenButton(this, top, "BB_Notes", QStringLiteral("Notes"), QStringLiteral("Enter Notes for Invoice"));
    BB_Rates = AddScreenButton(this, top, "BB_Rates", QStringLiteral("Rates"), QStringLiteral("Enter Rates"));
    BB_Print = AddScreenButton(this, top, "BB_Print", QStringLiteral("Print"), QStringLiteral("Print Invoice"));
    BB_Billing = AddScreenButton(this, top, "BB_Billing", QStringLiteral("Billing"), QStringLiteral("Billing"));
    CB_PrintNet = new QCheckBox(QStringLiteral("Show Adjuster % on Invoice"), this);
    CB_PrintNet->setObjectName(QStringLiteral("CB_PrintNet"));
    CB_PrintNet->setToolTip(QStringLiteral("Show Adjuster's Commission Amounts on the Printed Invoice"));
    CB_Shading = new QCheckBox(QStringLiteral("Turn off Shading on printout"), this);
    CB_Shading->setObjectName(QStringLiteral("CB_Shading"));
    CB_Shading->setToolTip(QStringLiteral("Turn off Shading on print out"));
    top->addWidget(CB_PrintNet);
    top->addWidget(CB_Shading);
    top->addStretch();
    BB_Help = AddScreenButton(this, top, "BB_Help", QStringLiteral("Help"), QString());
    // Help keeps its place 56 pixels from the right edge.
    top->addSpacing(std::max(0, 56 - BB_Help->sizeHint().width()));
    layout->addLayout(top);

    auto *claim = new QGridLayout;
    auto shown = [this, claim](const char *name, const char *caption, const char *field, int row, int column) {
        return ShownFieldBox(this, claim, row, column, name, caption, DS_Claim, field);
    };
    EClaimNumber = shown("EClaimNumber", "Our File Number", "ClaimNumber", 0, 0);
    EDateOfLoss = shown("EDateOfLoss", "Date of Loss", "DateOfLoss", 0, 2);
    ELastName = shown("ELastName", "Last Name / Business", "Primary Ins Last Name", 1, 0);
    EFirstName = shown("EFirstName", "First Name", "Primary Ins First Name", 1, 2);
    EAdjLastName = shown("EAdjLastName", "Adjuster Last Name", "ADJLastname", 2, 0);
    EAdjFirstName = shown("EAdjFirstName", "Adj. First Name", "ADJFirstName", 2, 2);
    const int calendar = ScreenHelpTopic(QStringLiteral("Calendar"));
    // The date boxes are linked to the claim row, not to the invoice row. A date typed here
    // therefore belongs to the claim and is posted with FolderTable in FormClose.
    auto date = [this, claim, calendar](const char *name, const char *caption, const char *field, int row, int column) {
        auto *box = new orv::controls::TXXDateDBEdit(this);
        box->setObjectName(QLatin1String(name));
        box->SetDataSource(DS_Claim);
        box->SetDataField(QLatin1String(field));
        box->SetHelpContext(calendar);
        claim->addWidget(new QLabel(QLatin1String(caption), this), row, column);
        claim->addWidget(box, row, column + 1);
        return box;
    };
    EDInvoiced = date("EDInvoiced", "Invoice Date", "Dinvoiced", 3, 0);
    EDClosed = date("EDClosed", "Date Closed", "DClosed", 3, 2);
    EDPaid = date("EDPaid", "Date Paid", "DPaid", 4, 0);
    // Taking the list as a reference to an array of exactly three lets the loop know its length
    // and makes the compiler refuse a list of another size.
    auto combo = [this, claim](const char *name, const char *caption, const char *field, const char *const (&items)[3],
                               int row, int column) {
        auto *c = new QComboBox(this);
        c->setObjectName(QLatin1String(name));
        for (const char *item : items)
            c->addItem(QLatin1String(item));
        orv::dataui::linkComboBox(c, DS_Inv, QLatin1String(field));
        claim->addWidget(new QLabel(QLatin1String(caption), this), row, column);
        claim->addWidget(c, row, column + 1);
        return c;
    };
    CBFrom = combo("CBFrom", "FROM:", "From", kFromRoles, 5, 0);
    CBTo = combo("CBTo", "TO:", "To", kToRoles, 5, 2);
    layout->addLayout(claim);
    auto *basis = new QHBoxLayout;
    basis->addWidget(new QLabel(QStringLiteral("INVOICE BASIS:"), this));
    RB_Sch = new QRadioButton(QStringLiteral("Fee Schedule"), this);
    RB_Sch->setObjectName(QStringLiteral("RB_Sch"));
    RB_TandE = new QRadioButton(QStringLiteral("Time and Expense"), this);
    RB_TandE->setObjectName(QStringLiteral("RB_TandE"));
    basis->addWidget(RB_Sch);
    basis->addWidget(RB_TandE);
    basis->addStretch();
    layout->addLayout(basis);

    PageControl1 = new QStackedWidget(this);
    PageControl1->setObjectName(QStringLiteral("PageControl1"));
    // Read-only stops typing only: totals and costs in such boxes still change, because the code
    // sets their field and the link brings the new value into the box.
    auto box = [this](QWidget *page, const char *name, const char *field, bool readOnly) {
        auto *e = new QLineEdit(page);
        e->setObjectName(QLatin1String(name));
        orv::dataui::linkLineEdit(e, DS_Inv, QLatin1String(field))->setReadOnly(readOnly);
        return e;
    };
    auto status = [](QWidget *page, const char *name) {
        auto *l = new QLabel(page);
        l->setObjectName(QLatin1String(name));
        return l;
    };
    auto teal = [](QLineEdit *e) {
        QPalette p = e->palette();
        p.setColor(QPalette::Base, QColor(0, 128, 128));
        p.setColor(QPalette::Text, Qt::white);
        e->setPalette(p);
    };
    // Page "Time and Expense".
    auto *te = new QWidget(this);
    te->setObjectName(QStringLiteral("TSTandE"));
    auto *tg = new QGridLayout(te);
    // Holds the addresses of the member pointers, so the loop below can create each box and store
    // it in its member in one go. The entries must stand in the order of kTotals; the connections
    // further down walk the same array.
    QLineEdit **teBoxes[8] = {&EHours, &EMiles, &EPhotos, &EPhone, &ETolls, &EParking, &EReports, &EOther};
    for (int i = 0; i < 8; ++i) {
        *teBoxes[i] = box(te, kBoxNames[i], kTotals[i], false);
        // This text is more than a display: ImportActivity copies it into the invoice field.
        // Changing the format here, by adding a currency sign for instance, changes what an import
        // stores.
        LActivity[i] = new QLabel(FloatToText(1, 2, m_activity[i]), te);
        LActivity[i]->setObjectName(QStringLiteral("LActivity%1").arg(i));
        BImport[i] = AddScreenButton(te, nullptr, QStringLiteral("BImport%1").arg(i).toLatin1().constData(),
                                     QStringLiteral("Import amount from Activity Log"), QString());
        tg->addWidget(new QLabel(QLatin1String(kBoxCaptions[i]), te), i, 0);
        tg->addWidget(*teBoxes[i], i, 1);
        tg->addWidget(LActivity[i], i, 2);
        tg->addWidget(BImport[i], i, 3);
    }
    BB_ImportAll = AddScreenButton(te, nullptr, "BB_ImportAll", QStringLiteral("Import Fee info from Current Claim Activity Log"),
                                   QString());
    tg->addWidget(BB_ImportAll, 8, 0, 1, 4);
    ETandECost = box(te, "ETandECost", "Time and Expense Cost", true);
    teal(ETandECost);
    tg->addWidget(new QLabel(QStringLiteral("Invoice Amount"), te), 0, 4);
    tg->addWidget(ETandECost, 0, 5);
    EMiscTandE = box(te, "EMiscTandE", "Total Misc", true);
    BB_MiscTandE = AddScreenButton(te, nullptr, "BB_MiscTandE", QStringLiteral("Miscellaneous Expenses"), QString());
    tg->addWidget(new QLabel(QStringLiteral("Misc. Exp. Total"), te), 1, 4);
    tg->addWidget(EMiscTandE, 1, 5);
    tg->addWidget(BB_MiscTandE, 2, 5);
    EClaimAmountTandE = box(te, "EClaimAmountTandE", "Claim Amount", false);
    LEstTandE = new QLabel(FormatMoneyText(m_estimates), te);
    LEstTandE->setObjectName(QStringLiteral("LEstTandE"));
    BB_EstTandE = AddScreenButton(te, nullptr, "BB_EstTandE", QStringLiteral("Import amount from Estimates"), QString());
    tg->addWidget(new QLabel(QStringLiteral("Estimate Amount"), te), 3, 4);
    tg->addWidget(EClaimAmountTandE, 3, 5);
    tg->addWidget(LEstTandE, 4, 5);
    tg->addWidget(BB_EstTandE, 5, 5);
    LStatusTandE = status(te, "LStatusTandE");
    tg->addWidget(LStatusTandE, 7, 5);
    PageControl1->addWidget(te);
    // Page "Schedule".
    auto *sch = new QWidget(this);
    sch->setObjectName(QStringLiteral("TSSchedule"));
    auto *sg = new QGridLayout(sch);
    ESchName = box(sch, "ESchName", "Schedule Name", false);
    BB_Pick = AddScreenButton(sch, nullptr, "BB_Pick", QStringLiteral("Pick A Fee Schedule From Database"), QString());
    ESubSch = box(sch, "ESubSch", "Schedule Sub Total", false);
    // Linked to the same "Total Misc" field as EMiscTandE, just as the two estimate boxes share
    // "Claim Amount". A value set from one page thus appears on the other, and either page's
    // button can use the same handler.
    EMiscSch = box(sch, "EMiscSch", "Total Misc", true);
    BB_MiscSch = AddScreenButton(sch, nullptr, "BB_MiscSch", QStringLiteral("Miscellaneous Expenses"), QString());
    EClaimAmountSch = box(sch, "EClaimAmountSch", "Claim Amount", false);
    LEstSch = new QLabel(FormatMoneyText(m_estimates), sch);
    LEstSch->setObjectName(QStringLiteral("LEstSch"));
    BB_EstSch = AddScreenButton(sch, nullptr, "BB_EstSch", QStringLiteral("Import amount from Estimates"), QString());
    ESchCost = box(sch, "ESchCost", "Schedule Cost", true);
    teal(ESchCost);
    LStatusSch = status(sch, "LStatusSch");
    int row = 0;
    // Puts caption, box and an optional third widget on the current grid row and moves on by one.
    // The first four calls fill rows 0 to 3, the import button takes row 4 through its own row++,
    // the invoice amount lands on row 5 and the status label on row 6.
    auto line = [&](const char *caption, QWidget *w, QWidget *extra = nullptr) {
        sg->addWidget(new QLabel(QLatin1String(caption), sch), row, 0);
        sg->addWidget(w, row, 1);
        if (extra)
            sg->addWidget(extra, row, 2);
        ++row;
    };
    line("Current Fee Schedule", ESchName, BB_Pick);
    line("Scheduled Fees", ESubSch);
    line("Misc. Exp. Total", EMiscSch, BB_MiscSch);
    line("Estimate Amount", EClaimAmountSch, LEstSch);
    sg->addWidget(BB_EstSch, row++, 2);
    line("Invoice Amount", ESchCost);
    sg->addWidget(LStatusSch, row, 1);
    // Added second, so this page has index 1 and "Time and Expense" index 0. The radio buttons and
    // FormShow switch pages by these numbers.
    PageControl1->addWidget(sch);
    layout->addWidget(PageControl1, 1);

    ReportSystem1 = new TDBReportSystem(this);
    m_layout = new TForm_InvoicePrint(this);
    m_layout->hide();
    ReportSystem1->Report.onPrint = [this](orv::report::ReportCanvas &r) { m_layout->Print(r); };

    // Each change starts the second anew, so a run of keystrokes ends in one recalculation. With
    // changes at 0, 400 and 900 milliseconds the timer fires at about 1900.
    Timer1 = new QTimer(this);
    Timer1->setSingleShot(true);
    Timer1->setInterval(1000);
    connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });

    // Wraps a handler without arguments for use as a slot. The gate is tested when the signal
    // arrives, not when it is connected, so one connection serves before and after the first show.
    // The inner function copies the handler pointer, since the parameter is gone by the time it
    // runs.
    auto guarded = [this](void (TForm_MTInv::*handler)()) {
        return [this, handler] {
            if (!gated())
                RunGuarded([this, handler] { (this->*handler)(); });
        };
    };
    // Two ways lead to a new cost: typing waits for the timer, while leaving the box recalculates
    // at once. The import button needs its own function because ImportActivity takes the index,
    // which guarded() cannot pass on.
    for (int i = 0; i < 8; ++i) {
        connect(*teBoxes[i], &QLineEdit::textChanged, this, [this] { restartTimer(); });
        connect(linkOf(*teBoxes[i]), &orv::dataui::FieldLink::exited, this, guarded(&TForm_MTInv::RecalcTimeAndExpense));
        connect(BImport[i], &QPushButton::clicked, this, [this, i] {
            if (!gated())
                RunGuarded([this, i] { ImportActivity(i); });
        });
    }
    for (QLineEdit *e : {ESubSch, EMiscSch, ESchCost})
        connect(e, &QLineEdit::textChanged, this, [this] { restartTimer(); });
    for (QLineEdit *e : {ESubSch, EMiscSch})
        connect(linkOf(e), &orv::dataui::FieldLink::exited, this, guarded(&TForm_MTInv::RecalcSchedule));
    connect(BB_ImportAll, &QPushButton::clicked, this, guarded(&TForm_MTInv::BB_ImportAllClick));
    connect(BB_EstTandE, &QPushButton::clicked, this, guarded(&TForm_MTInv::ImportEstimates));
    connect(BB_EstSch, &QPushButton::clicked, this, guarded(&TForm_MTInv::ImportEstimates));
    connect(BB_Pick, &QPushButton::clicked, this, guarded(&TForm_MTInv::BB_PickClick));
    connect(BB_MiscTandE, &QPushButton::clicked, this, guarded(&TForm_MTInv::MiscExpensesClick));
    connect(BB_MiscSch, &QPushButton::clicked, this, guarded(&TForm_MTInv::MiscExpensesClick));
    connect(BB_Notes, &QPushButton::clicked, this, guarded(&TForm_MTInv::BB_NotesClick));
    connect(BB_Rates, &QPushButton::clicked, this, guarded(&TForm_MTInv::BB_RatesClick));
    connect(BB_Billing, &QPushButton::clicked, this, guarded(&TForm_MTInv::BB_BillingClick));
    connect(BB_Print, &QPushButton::clicked, this, guarded(&TForm_MTInv::BB_PrintClick));
    // A switch makes both buttons emit toggled, so the page is chosen from the state of RB_TandE
    // and the second signal merely repeats the first. The choice stays in the buttons until
    // FormClose writes it into "TandE Boolean".
    for (QRadioButton *rb : {RB_Sch, RB_TandE})
        connect(rb, &QRadioButton::toggled, this, [this] {
            if (!gated())
                PageControl1->setCurrentIndex(RB_TandE->isChecked() ? 0 : 1);
        });

    // 8. Help topics.
    const int topic = ScreenHelpTopic(QStringLiteral("Invoice Generator KVW"));
    setProperty("HelpContext", topic);
    connect(BB_Help, &QPushButton::clicked, this, [topic] { ShowHelpTopic(topic); });
    EDInvoiced->setFocus();
    // The timer runs from the start: one recalculation follows the opening.
    Timer1->start();
}

// Covers a form destroyed without a close event: FormClose sets m_closing at its start, so it is
// not run twice. It has to run in this body, where InvTable and the widgets still exist, and
// before the due dates are recalculated, because it posts the claim row with its dates.
TForm_MTInv::~TForm_MTInv()
{
    if (!m_closing)
        RunGuarded([this] { FormClose(); });
    // The claim's dates may have changed.
    RunGuarded([] { RecalcDiaryDueDates(); });
}

// Copies the rates into members, which both the calculations and the printout use. Whoever changes
// the rate fields must call this again before recalculating, as BB_RatesClick does.
void TForm_MTInv::readRates()
{
    auto rate = [this](const char *field) {
        return ParseMoneyRounded(InvTable->fieldByName(QLatin1String(field))->asString(), 2);
    };
    m_hourly = rate("Hourly");
    m_mileage = rate("Mileage");
    m_photo = rate("Photo");
}

void TForm_MTInv::showEvent(QShowEvent *event)
{
    TOrvaneReportForm::showEvent(event);
    if (m_notShown)
        RunGuarded([this] { FormShow(); });
}

void TForm_MTInv::FormShow()
{
    // Cleared before anything can fail, so a later show does not start the sequence again.
    // FormClose also reads it to know whether the radio buttons were ever set from the row.
    m_notShown = false;
    const QString claimDir = GetClaimDir();
    // 2. The claim's print settings.
    const bool net = IniDataReadBool(claimDir, QStringLiteral("INV"), QStringLiteral("PrintNet"), false);
    const bool shadow = IniDataReadBool(claimDir, QStringLiteral("INV"), QStringLiteral("PrintShadow"), false);
    CB_PrintNet->setChecked(net);
    CB_Shading->setChecked(shadow);
    IniDataWriteBool(claimDir, QStringLiteral("INV"), QStringLiteral("PrintNet"), net);
    IniDataWriteBool(claimDir, QStringLiteral("INV"), QStringLiteral("PrintShadow"), shadow);
    // 3. The basis and its page.
    const bool timeAndExpense = InvTable->fieldByName(QStringLiteral("TandE Boolean"))->asBoolean();
    (timeAndExpense ? RB_TandE : RB_Sch)->setChecked(true);
    // Set directly rather than left to the toggled handler, which does nothing while the gates are
    // shut.
    PageControl1->setCurrentIndex(timeAndExpense ? 0 : 1);
    // 4. Both costs.
    m_loading = false;
    // Both recalculations return at once while m_loading is set, so it has to be cleared first.
    // Both costs are brought up to date whichever basis is chosen, and before the snapshot is
    // taken.
    RecalcTimeAndExpense();
    RecalcSchedule();
    // 5. The parties by the user's defaults.
    auto role = [this](const char *field, const char *pref, int def, const char *const (&roles)[3]) {
        orv::db::Field *f = InvTable->fieldByName(QLatin1String(field));
        if (!f->asString().isEmpty())
            return;
        // Reached only when the field is empty, so a party already on the invoice is kept. Without
        // a preference, "To" gets index 2, "Carrier / Client"; a preference outside 0 to 2 leaves
        // the field empty.
        const int choice = ReadUserPrefInt(QLatin1String(pref), def);
        if (choice >= 0 && choice < 3)
            f->setAsString(QLatin1String(roles[choice]));
    };
    role("From", "R-From", 0, kFromRoles);
    role("To", "R-To", 2, kToRoles);
    // 6. and 7. What billing rests on, then the invoice date (so that a new date shows as a
    // change at the close check).
    takeSnapshot();
    orv::db::Field *invoiced = FolderTable->fieldByName(QStringLiteral("Dinvoiced"));
    if (invoiced->isNull()) {
        AbortIfFailed(SafeEdit(FolderTable, kMsgId));
        invoiced->setAsDate(QDate::currentDate());
    }
}

void TForm_MTInv::restartTimer()
{
    if (gated())
        return;
    Timer1->start();
    LStatusTandE->setText(QStringLiteral("Calculating"));
    LStatusSch->setText(QStringLiteral("Calculating"));
}

void TForm_MTInv::Timer1Timer()
{
    // A message shown during a recalculation can run its own event loop, in which the timer may
    // fire again; m_inRecalc keeps that second call out.
    if (gated() || m_inRecalc)
        return;
    m_inRecalc = true;
    // Runs on every way out, also after a failure. Writing "Schedule Cost" changes ESchCost, whose
    // text signal restarts the timer and shows "Calculating" again; clearing the labels and
    // stopping the timer here ends that round instead of letting the recalculation trigger itself.
    const auto after = qScopeGuard([this] {
        m_inRecalc = false;
        LStatusTandE->clear();
        LStatusSch->clear();
        Timer1->stop();
    });
    RunGuarded([this] {
        if (RB_TandE->isChecked())
            RecalcTimeAndExpense();
        else
            RecalcSchedule();
    });
}

// Gathers from three places: amounts from the text of the boxes, rates from the members filled by
// readRates, and percentages from the invoice row. The estimate amount is not among them, so
// changing it alone does not move either cost.
InvoiceInputs TForm_MTInv::inputs() const
{
    InvoiceInputs in;
    in.timeAndExpense = RB_TandE->isChecked();
    in.hours = boxValue(EHours);
    in.miles = boxValue(EMiles);
    in.photos = boxValue(EPhotos);
    in.phone = boxValue(EPhone);
    in.tolls = boxValue(ETolls);
    in.parking = boxValue(EParking);
    in.reports = boxValue(EReports);
    in.other = boxValue(EOther);
    in.misc = boxValue(in.timeAndExpense ? EMiscTandE : EMiscSch);
    in.scheduledFee = boxValue(ESubSch);
    in.hourly = m_hourly;
    in.mileage = m_mileage;
    in.photo = m_photo;
    auto percent = [this](const char *field) { return InvTable->fieldByName(QLatin1String(field))->asFloat(); };
    in.commission = percent("Commision");
    in.retainage = percent("Retainage");
    in.expense = percent("Expense");
    return in;
}

InvoiceBillingFigures TForm_MTInv::BillingFigures() const
{
    return ComputeInvoiceBillingFigures(inputs());
}

void TForm_MTInv::RecalcTimeAndExpense()
{
    if (m_loading)
        return;
    ++m_recalcCount;
    InvoiceInputs in = inputs();
    // inputs() picks the miscellaneous box by the chosen radio button, but this method also runs
    // while the fee schedule is chosen. It therefore takes the box of its own page; RecalcSchedule
    // does the same the other way round.
    in.misc = boxValue(EMiscTandE);
    AbortIfFailed(SafeEdit(InvTable.get(), kMsgId));
    InvTable->fieldByName(QStringLiteral("Time and Expense Cost"))->setAsFloat(TimeAndExpenseCost(in));
}

void TForm_MTInv::RecalcSchedule()
{
    if (m_loading)
        return;
    ++m_recalcCount;
    InvoiceInputs in = inputs();
    in.misc = boxValue(EMiscSch);
    AbortIfFailed(SafeEdit(InvTable.get(), kMsgId));
    InvTable->fieldByName(QStringLiteral("Schedule Cost"))->setAsFloat(ScheduleCost(in));
}

// Sets only the field. The linked box then changes its text, which starts the timer, and the cost
// follows from there.
void TForm_MTInv::ImportActivity(int box)
{
    AbortIfFailed(SafeEdit(InvTable.get(), kMsgId));
    InvTable->fieldByName(QLatin1String(kTotals[box]))->setAsString(LActivity[box]->text());
}

void TForm_MTInv::BB_ImportAllClick()
{
    if (!AnsweredYes(QStringLiteral("Replace all values with the values from the Activity Log?")))
        return;
    // Tolls, hours, photos, phone, miles, reports, parking, other.
    for (int box : {4, 0, 2, 3, 1, 6, 5, 7})
        ImportActivity(box);
}

void TForm_MTInv::ImportEstimates()
{
    AbortIfFailed(SafeEdit(InvTable.get(), kMsgId));
    InvTable->fieldByName(QStringLiteral("Claim Amount"))->setAsFloat(m_estimates);
}

// Name and fee are written together or, when no schedule is picked, not at all. The fee is looked
// up for the claim amount of this moment, so after a different estimate amount the schedule has to
// be picked again to get a matching fee.
void TForm_MTInv::BB_PickClick()
{
    QString name;
    double fee = 0;
    const double amount = InvTable->fieldByName(QStringLiteral("Claim Amount"))->asFloat();
    if (!PickFeeSchedule(this, amount, name, fee))
        return;
    AbortIfFailed(SafeEdit(InvTable.get(), kMsgId));
    InvTable->fieldByName(QStringLiteral("Schedule Name"))->setAsString(name);
    InvTable->fieldByName(QStringLiteral("Schedule Sub Total"))->setAsFloat(fee);
}

// The inner block ends the entry dialog before the row is posted. The total is then the sum of
// Misc1 to Misc5, so 10, 25.50 and three zeros give 35.50. It must be in its field before the
// recalculations, which read it from the boxes, and both run because both costs include it.
void TForm_MTInv::MiscExpensesClick()
{
    {
        TForm_MTInvExp entry(this);
        entry.DS_Invoice->setDataSet(InvTable.get());
        orv::controls::ShowModal(entry);
    }
    PostAndEdit(InvTable.get());
    double total = 0;
    for (int n = 1; n <= 5; ++n)
        total += InvTable->fieldByName(QStringLiteral("Misc%1").arg(n))->asFloat();
    InvTable->fieldByName(QStringLiteral("Total Misc"))->setAsFloat(total);
    RecalcTimeAndExpense();
    RecalcSchedule();
}

void TForm_MTInv::BB_NotesClick()
{
    CommitDates();
    // The note's Cancel drops the row's unsaved changes: the figures typed so far are
    // saved first, so that only the note is dropped.
    PostAndEdit(InvTable.get());
    TMTCom1 notes(this);
    MTCom1 = &notes;
    // MTCom1 is a global pointer to a dialog on this stack frame. Declared after the dialog, the
    // guard runs before the dialog is destroyed, also when an exception leaves the method, so the
    // pointer does not outlive its target.
    const auto clear = qScopeGuard([] { MTCom1 = nullptr; });
    notes.setWindowTitle(QStringLiteral("Notes for Invoice"));
    notes.SetEditField(QStringLiteral("Comment"));
    notes.SetDataSet(InvTable.get());
    notes.CheckBox1->setText(QStringLiteral("Print on Invoice"));
    notes.CheckBox1->setVisible(true);
    notes.CheckBox1->setChecked(InvTable->fieldByName(QStringLiteral("Include in Notes"))->asBoolean());
    orv::controls::ShowModal(notes);
    // The dialog may have ended the edit, so it is started again before the field is set. The
    // check box is filled and read by hand, and its state is stored however the dialog was closed.
    AbortIfFailed(SafeEdit(InvTable.get(), kMsgId));
    InvTable->fieldByName(QStringLiteral("Include in Notes"))->setAsBoolean(notes.CheckBox1->isChecked());
}

void TForm_MTInv::BB_RatesClick()
{
    {
        TForm_MTInvRat rates(this);
        rates.DS_Invoice->setDataSet(InvTable.get());
        // The size has to be settled before the position is worked out from it. A dialog of 400 by
        // 300 on a screen of 1920 by 1080 goes to 1510, 740: ten pixels from the right edge and
        // forty from the bottom.
        rates.adjustSize();
        if (const QScreen *screen = QApplication::primaryScreen()) {
            const QRect area = screen->geometry();
            rates.move(area.width() - rates.width() - 10, area.height() - rates.height() - 40);
        }
        orv::controls::ShowModal(rates);
    }
    // The new rates are posted before they are copied to the adjuster, and the row then returns to
    // edit. The members are read again before the recalculation, which would otherwise still use
    // the old rates.
    AbortIfFailed(SafePost(InvTable.get(), kMsgId));
    CopyInvoiceRatesToAdjuster();
    AbortIfFailed(SafeEdit(InvTable.get(), kMsgId));
    readRates();
    RecalcTimeAndExpense();
}

void TForm_MTInv::openBilling()
{
    TForm_MTBill billing(this);
    billing.Figures = BillingFigures();
    billing.DS_Claim->setDataSet(FolderTable);
    orv::controls::ShowModal(billing);
}

// The snapshot is renewed after the billing screen, so that closing asks again only about what
// changes from here on.
void TForm_MTInv::BB_BillingClick()
{
    CommitDates();
    openBilling();
    takeSnapshot();
}

void TForm_MTInv::takeSnapshot()
{
    m_snapshotDate = FolderTable->fieldByName(QStringLiteral("Dinvoiced"))->asDate();
    m_snapshot = BillingFigures();
}

// Needed because a button or a close need not take the focus from a box, and then its link has not
// stored the text yet. The focused widget may be null or have no link, and both are skipped. A
// text that its field refuses is passed over, so that it does not keep the remaining boxes from
// being stored.
void TForm_MTInv::CommitDates()
{
    // What is typed in a box (a date above all) goes into its field.
    QWidget *focused = QApplication::focusWidget();
    for (QWidget *w : {static_cast<QWidget *>(EDInvoiced), static_cast<QWidget *>(EDClosed),
                       static_cast<QWidget *>(EDPaid), focused}) {
        auto *control = qobject_cast<orv::controls::TXXAbstractControl *>(w);
        orv::dataui::FieldLink *link = control ? control->fieldLink() : linkOf(w);
        if (!link || !link->modified())
            continue;
        try {
            link->updateRecord();
        } catch (const orv::Exception &) {
        }
    }
}

// The dates are stored first because they belong to the claim row. The layout receives the amounts
// as the text on the screen, and must have them before BeginPrint; ReportSystem1 calls its Print
// through onPrint. A claim number of A-100 gives the default name "A-100 - Invoice".
void TForm_MTInv::BB_PrintClick()
{
    CommitDates();
    TForm_InvoicePrint::ScreenInvoice screen;
    screen.invoice = InvTable.get();
    screen.hourly = m_hourly;
    screen.mileage = m_mileage;
    screen.photo = m_photo;
    screen.timeAndExpense = RB_TandE->isChecked();
    screen.showNet = CB_PrintNet->isChecked();
    screen.noShading = CB_Shading->isChecked();
    screen.hours = EHours->text();
    screen.photos = EPhotos->text();
    screen.miles = EMiles->text();
    screen.phone = EPhone->text();
    screen.tolls = ETolls->text();
    screen.parking = EParking->text();
    screen.reports = EReports->text();
    screen.other = EOther->text();
    screen.miscTandE = EMiscTandE->text();
    screen.miscSch = EMiscSch->text();
    screen.subSch = ESubSch->text();
    m_layout->SetScreenInvoice(screen);
    m_layout->ToAddrRight = ReadUserPrefBool(QStringLiteral("R-ToAddrRight"), true);
    m_layout->BeginPrint();
    ReportSystem1->DefaultName = FolderTable->fieldByName(QStringLiteral("ClaimNumber"))->asString() +
                                 QStringLiteral(" - Invoice");
    ReportSystem1->ExecuteForUser(CurrentUserName, CurrentUserID);
}

// Gives false only when the screen is read-only or disabled. Otherwise the answer is true whatever
// happens inside the guarded part, so a billing step that fails or is declined does not hold up
// the closing.
bool TForm_MTInv::CloseDocument()
{
    if (bReadOnly() || !isEnabled())
        return false;
    RunGuarded([this] {
        CommitDates();
        const InvoiceBillingFigures figures = BillingFigures();
        bool neverBilled = false;
        {
            CopyEmptyClaimComponent(GetClaimDir(), QStringLiteral("mtbill.*"));
            Table bill(GetClaimDir(), QStringLiteral("MTBill.DB"));
            AbortIfFailed(SafeOpen(&bill, kMsgId));
            SafeCloseScope closing(&bill);
            EnsureBillingLines(&bill);
            // The value is compared exactly, as a marker and not as an amount. The block closes
            // the table before a billing form is created below.
            neverBilled = bill.fieldByName(QStringLiteral("Invoiced"))->asFloat() == kNeverBilled;
        }
        if (neverBilled) {
            // A claim never billed gets its figures without a question: the form is created but
            // not shown, and its import is called directly with Silent set.
            TForm_MTBill billing(this);
            billing.Figures = figures;
            billing.DS_Claim->setDataSet(FolderTable);
            billing.Silent = true;
            billing.BB_ImportClick();
            return;
        }
        const QDate invoiced = FolderTable->fieldByName(QStringLiteral("Dinvoiced"))->asDate();
        // Both parts must be unchanged to close without a question. The same amounts with another
        // invoice date still lead to it.
        if (invoiced == m_snapshotDate && figures == m_snapshot)
            return;
        if (orv::Messages().messageDlg(
                QStringLiteral("Data has changed that may effect billing. Would you like to go to the billing screen."),
                orv::MsgDlgType::Information, orv::mbYes | orv::mbNo) == orv::mrYes)
            BB_BillingClick();
    });
    return true;
}

void TForm_MTInv::closeEvent(QCloseEvent *event)
{
    if (!m_closing)
        RunGuarded([this] { FormClose(); });
    TOrvaneReportForm::closeEvent(event);
}

void TForm_MTInv::FormClose()
{
    // Set first, so that a failure further down does not make the destructor run the whole closing
    // a second time.
    m_closing = true;
    Timer1->stop();
    const QString claimDir = GetClaimDir();
    IniDataWriteBool(claimDir, QStringLiteral("INV"), QStringLiteral("PrintNet"), CB_PrintNet->isChecked());
    IniDataWriteBool(claimDir, QStringLiteral("INV"), QStringLiteral("PrintShadow"), CB_Shading->isChecked());
    // Before the first show the buttons do not yet reflect the row, and writing them back would
    // replace the stored basis.
    if (!m_notShown) {
        AbortIfFailed(SafeEdit(InvTable.get(), kMsgId));
        InvTable->fieldByName(QStringLiteral("TandE Boolean"))->setAsBoolean(RB_TandE->isChecked());
    }
    if (FolderTable) {
        AbortIfFailed(SafePost(FolderTable, kMsgId));
        // The claim row is always posted, but goes back into edit only if it was found that way
        // when the screen opened.
        if (!m_startedClaimEdit)
            AbortIfFailed(SafeEdit(FolderTable, kMsgId));
    }
    AbortIfFailed(SafeClose(InvTable.get(), kMsgId));
}

// Makes the screen known under its class name, so that a document request can create it without
// knowing the class. The requester's owner becomes the owner of the form.
void RegisterInvoiceDocument()
{
    RegisterDocumentForm(QStringLiteral("TForm_MTInv"),
                         [](const DocumentFormRequest &r) -> TOrvaneReportForm * { return new TForm_MTInv(r.owner); });
}
