/*
 * Runs the Statement of Loss dialog, where each tab edits its own row of the SOL table beside
 * figures offered from the claim's coverages and estimates. FormCreate opens the tables first;
 * after that TS1Change drives the screen, laying out the tab, filtering SOLTbl to the tab's kind
 * and filling the offered labels. Copy buttons and field exits end in RecalculateRow, which posts
 * the row, derives its figures and rebuilds the recap. The recap and the override check are given
 * the claim folder and not the open table, so pending edits must be posted before they run.
 * FormClose posts and closes once.
 */
#include "settlement/FSOL.h"

#include "areas/MTCom1.h"
#include "claims/ClaimScreenSupport.h"
#include "claims/LossInf.h"
#include "controls/ModalRunner.h"
#include "controls/XxDBDate.h"
#include "estimate/ClaimFigures.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/ClaimFiles.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataSetRoutines.h"
#include "foundation/DataRoot.h"
#include "foundation/Formatting.h"
#include "foundation/SafeOps.h"
#include "foundation/VCommon.h"
#include "platform/dataui/DataSource.h"
#include "platform/dataui/FieldLink.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"
#include "settlement/SOLFigures.h"
#include "settlement/SOLLayout.h"
#include "settlement/SOLPrint.h"

#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QVBoxLayout>

namespace {

constexpr int kMsgId = 999;
const char *const kNoCoverage = "No Coverage Defined For This Estimate";

// One line of the body: caption, offered figure, copy button, the row's field (an edit or
// a display), and what follows it.
struct BodyRow {
    const char *key;      // names the widgets: Cap<key>, Est<key>, DB<key>
    const char *caption;
    const char *field;    // the SOL.DB field; null for none
    bool display;         // a display of a derived figure, not an edit
    const char *button;   // the copy button; null for none
    bool offered = true;  // has an offered figure
};

// The array order is the order of the grid lines. LessDeductible shows the field
// CoverageDeductible a second time, as a display, so its key differs from its field; widget names
// are built from the key, which must therefore stay unique. A button named here also needs an
// entry in the copies table of buildScreen, or a click on it does nothing.
const BodyRow kRows[] = {
    {"CoverageAmount", "Coverage Amount:", "CoverageAmount", false, "SpeedButton3"},
    {"CoverageDeductible", "Coverage Deductible:", "CoverageDeductible", false, "SpeedButton4"},
    {"Replacement", "Replacement Cost:", "Replacement", false, "SpeedButton5"},
    {"Vrcv", "Property Valuation:", "Vrcv", false, "SpeedButton6"},
    {"Vdep", "Depreciation:", "Vdep", false, "SpeedButton7"},
    {"Vacv", "Property ACV:", "Vacv", true, nullptr},
    {"Rcv", "Estimate RCV:", "Rcv", false, "SpeedButton9"},
    {"Dep", "Depreciation:", "Dep", true, "SpeedButton10"},
    {"Rec", "Recoverable", "Rec", false, nullptr},
    {"Non", "Nonrecoverable", "Non", false, nullptr},
    {"Acv", "Estimate ACV:", "Acv", true, nullptr},
    {"Salvage", "Less Salvage:", "Salvage", false, "SpeedButton12"},
    {"LessDeductible", "Less Deductible:", "CoverageDeductible", true, nullptr},
    {"Remprot", "Non-Deductible Items:", "Remprot", false, "SpeedButton1"},
    {"Payable", "Claim Subtotal:", "Payable", true, nullptr},
    {"Excess", "Excess Over Limit:", "Excess", true, nullptr},
    {"Advance1", "Advance #1:", "Advance1", false, "SpeedButton2"},
    {"Advance2", "Advance #2:", "Advance2", false, nullptr, false},
    {"PayableNow", "Final Claim:", "PayableNow", true, nullptr},
};

// The money figures of the offered column that a tab change resets to zero.
const char *const kOfferedMoney[] = {"CoverageAmount", "CoverageDeductible", "Vrcv", "Vdep", "Vacv", "Rcv", "Dep",
                                     "Rec", "Non", "Acv", "Salvage", "LessDeductible", "Remprot", "Payable",
                                     "Excess", "Advance1", "PayableNow"};

// The rows that the A.L.E. tab does not have.
const std::initializer_list<const char *> kNotOnAle = {"Replacement", "Vrcv", "Vdep", "Vacv", "Dep",
                                                        "Rec",         "Non",  "Acv",  "Salvage", "Remprot"};

QString name(const char *prefix, const char *key)
{
    return QLatin1String(prefix) + QLatin1String(key);
}

} // namespace

TFSOL::TFSOL(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FSOL"));
    setWindowTitle(QStringLiteral("Statement of Loss Generator"));
    setWindowFlags(Qt::Dialog | Qt::WindowSystemMenuHint | Qt::WindowMinimizeButtonHint | Qt::WindowTitleHint);
    DS_SOL = new orv::dataui::DataSource(this);
    DBReportSystem1 = new TDBReportSystem(this);
    DBReportSystem1->setObjectName(QStringLiteral("DBReportSystem1"));
    DBReportSystem1->BLOBDataField = QStringLiteral("mtfile");
    DBReportSystem1->JobDataField = QStringLiteral("mtname");
    // The callbacks go through the form's methods instead of holding a layout, because FormCreate
    // installs m_layout later and replaces it once the tables are open.
    DBReportSystem1->Report.onPrintHeader = [this](orv::report::ReportCanvas &r) { DBReportSystem1PrintHeader(r); };
    DBReportSystem1->Report.onPrint = [this](orv::report::ReportCanvas &r) { DBReportSystem1Print(r); };
    DBReportSystem1->Report.onPrintFooter = [this](orv::report::ReportCanvas &r) { DBReportSystem1PrintFooter(r); };
    // The widgets have to exist before FormCreate runs, since it ends in TS1Change, which looks
    // them up by name and fills them.
    buildScreen();
    FormCreate();
}

TFSOL::~TFSOL()
{
    // Covers a form that is destroyed without passing through done. An orv::Exception from the
    // closing steps is dropped here, because an exception that leaves a destructor ends the
    // program.
    if (!m_closed) {
        try {
            FormClose();
        } catch (const orv::Exception &) {
        }
    }
}

// ---------------------------------------------------------------- the screen

void TFSOL::buildScreen()
{
    auto *outer = new QVBoxLayout(this);
    auto *toolbar = new QHBoxLayout;
    auto tool = [this, toolbar](const char *objectName, const char *caption, const char *hint) {
        auto *b = new QPushButton(QLatin1String(caption), this);
        b->setObjectName(QLatin1String(objectName));
        // Push buttons in a QDialog are auto-default unless told otherwise, and Enter pressed in
        // one of the edits would then click one of them.
        b->setAutoDefault(false);
        if (*hint)
            b->setToolTip(QLatin1String(hint));
        toolbar->addWidget(b);
        return b;
    };
    SpeedButton11 = tool("SpeedButton11", "Coverage", "Enter Coverage Notes For This Coverage");
    SpeedButton14 = tool("SpeedButton14", "Valuation", "Enter Valuation Notes For This Coverage");
    SpeedButton15 = tool("SpeedButton15", "Estimate", "Enter Estimate Notes For This Coverage");
    SpeedButton16 = tool("SpeedButton16", "Copy All", "Copy All Estimate Numbers");
    SpeedButton17 = tool("SpeedButton17", "Print SOL", "Print Statement of Loss");
    SpeedButton8 = tool("SpeedButton8", "Help", "");
    ExitBtn = tool("ExitBtn", "Done", "Close Coverages");
    toolbar->addStretch();
    outer->addLayout(toolbar);

    HeadingLabel = new QLabel(QLatin1String(kNoCoverage), this);
    HeadingLabel->setObjectName(QStringLiteral("HeadingLabel"));
    HeadingLabel->setAlignment(Qt::AlignCenter);
    HeadingLabel->setFrameShape(QFrame::Panel);
    HeadingLabel->setFrameShadow(QFrame::Sunken);
    QFont bold = HeadingLabel->font();
    bold.setBold(true);
    HeadingLabel->setFont(bold);
    HeadingLabel->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    HeadingLabel->setMinimumHeight(26);
    outer->addWidget(HeadingLabel);

    auto *grid = new QGridLayout;
    int line = 0;
    for (const BodyRow &row : kRows) {
        auto *caption = new QLabel(QLatin1String(row.caption), this);
        caption->setObjectName(name("Cap", row.key));
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(caption, line, 0);
        if (row.offered) {
            auto *figure = new QLabel(this);
            figure->setObjectName(name("Est", row.key));
            figure->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            figure->setMinimumWidth(110);
            grid->addWidget(figure, line, 1);
            m_offered[QLatin1String(row.key)] = figure;
        }
        if (row.button) {
            auto *copy = new QPushButton(QStringLiteral(">"), this);
            copy->setObjectName(QLatin1String(row.button));
            copy->setAutoDefault(false);
            copy->setFixedWidth(28);
            grid->addWidget(copy, line, 2);
        }
        QWidget *fieldWidget = nullptr;
        if (row.display) {
            auto *display = new QLabel(this);
            display->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            display->setFrameShape(QFrame::Panel);
            display->setFrameShadow(QFrame::Sunken);
            orv::dataui::linkLabel(display, DS_SOL, QLatin1String(row.field));
            fieldWidget = display;
        } else {
            auto *edit = new QLineEdit(this);
            // Replacement holds text such as YES or NO and takes no part in the recalculation on
            // leaving a field. What is typed there stays pending in the row until the next post,
            // which a tab change, a print, a recalculation or closing brings about. The other
            // edits hold money, and leaving one recalculates the row at once so that the displays
            // follow.
            if (QLatin1String(row.field) != QLatin1String("Replacement")) {
                edit->setAlignment(Qt::AlignRight);
                orv::dataui::FieldLink *link = orv::dataui::linkLineEdit(edit, DS_SOL, QLatin1String(row.field));
                connect(link, &orv::dataui::FieldLink::exited, this, [this] { RunGuarded([this] { DBEdit4Exit(); }); });
            } else {
                edit->setMaxLength(20);
                orv::dataui::linkLineEdit(edit, DS_SOL, QLatin1String(row.field));
            }
            fieldWidget = edit;
        }
        // The name comes from the key, not from the field: the second showing of
        // CoverageDeductible is DBLessDeductible, so lookups by name can tell the two apart.
        fieldWidget->setObjectName(name("DB", row.key));
        fieldWidget->setMinimumWidth(110);
        grid->addWidget(fieldWidget, line, 3);
        if (QLatin1String(row.key) == QLatin1String("CoverageAmount")) {
            auto *note = new QLabel(QStringLiteral("(0 - Unlimited)"), this);
            note->setObjectName(QStringLiteral("UnlimitedLabel"));
            grid->addWidget(note, line, 4);
        }
        if (QLatin1String(row.key) == QLatin1String("Advance1") || QLatin1String(row.key) == QLatin1String("Advance2")) {
            // "Advance" has seven letters, so the pointer lands on the digit. For Advance1 this
            // gives the widgets OnLabel1 and DBAdvanceD1 and the date field AdvanceD1. A longer or
            // shorter key would break all three names.
            const char *n = row.key + 7; // "1" or "2"
            auto *on = new QLabel(QStringLiteral("on"), this);
            on->setObjectName(name("OnLabel", n));
            grid->addWidget(on, line, 4);
            auto *date = new orv::controls::TXXDateDBEdit(this);
            date->setObjectName(name("DBAdvanceD", n));
            date->SetDataSource(DS_SOL);
            date->SetDataField(name("AdvanceD", n));
            date->setMinimumWidth(120);
            grid->addWidget(date, line, 5);
        }
        ++line;
    }
    grid->setColumnStretch(6, 1);
    outer->addLayout(grid);

    TS1 = new QTabBar(this);
    TS1->setObjectName(QStringLiteral("TS1"));
    TS1->setShape(QTabBar::RoundedSouth);
    // The order of the captions must match kKinds in TabKind, which turns a tab's index into the
    // kind that filters the SOL rows.
    for (const char *caption : {"  Building  ", "  A. P. S.   ", "  Contents  ", "  A. L. E.   ", "  Recap   "})
        TS1->addTab(QLatin1String(caption));
    outer->addWidget(TS1);

    // Qt does not support exceptions that travel through its event loop, so the click handlers are
    // run through RunGuarded instead of being connected directly.
    auto guarded = [this](QPushButton *button, void (TFSOL::*handler)()) {
        connect(button, &QPushButton::clicked, this, [this, handler] { RunGuarded([this, handler] { (this->*handler)(); }); });
    };
    guarded(SpeedButton11, &TFSOL::SpeedButton11Click);
    guarded(SpeedButton14, &TFSOL::SpeedButton14Click);
    guarded(SpeedButton15, &TFSOL::SpeedButton15Click);
    guarded(SpeedButton16, &TFSOL::SpeedButton16Click);
    guarded(SpeedButton17, &TFSOL::SpeedButton17Click);
    guarded(SpeedButton8, &TFSOL::SpeedButton8Click);
    guarded(ExitBtn, &TFSOL::ExitBtnClick);
    const std::pair<const char *, void (TFSOL::*)()> copies[] = {
        {"SpeedButton3", &TFSOL::SpeedButton3Click},   {"SpeedButton4", &TFSOL::SpeedButton4Click},
        {"SpeedButton5", &TFSOL::SpeedButton5Click},   {"SpeedButton6", &TFSOL::SpeedButton6Click},
        {"SpeedButton7", &TFSOL::SpeedButton7Click},   {"SpeedButton9", &TFSOL::SpeedButton9Click},
        {"SpeedButton10", &TFSOL::SpeedButton10Click}, {"SpeedButton12", &TFSOL::SpeedButton12Click},
        {"SpeedButton1", &TFSOL::SpeedButton1Click},   {"SpeedButton2", &TFSOL::SpeedButton2Click},
    };
    for (const auto &[buttonName, handler] : copies)
        guarded(findChild<QPushButton *>(QLatin1String(buttonName)), handler);
    // While FormCreate runs, the signal is ignored and FormCreate calls TS1Change itself, so the
    // first tab is set up once and only after the tables are open.
    connect(TS1, &QTabBar::currentChanged, this, [this](int tab) {
        if (!m_creating)
            RunGuarded([this, tab] { TS1Change(tab); });
    });
}

QLabel *TFSOL::offered(const char *key) const
{
    // The lookup throws for a key without an offered label, such as Advance2, whose row is marked
    // as having none.
    return m_offered.at(QLatin1String(key));
}

QWidget *TFSOL::control(const char *objectName) const
{
    return findChild<QWidget *>(QLatin1String(objectName));
}

void TFSOL::setOffered(const char *key, double value)
{
    offered(key)->setText(FormatMoneyText(value));
}

void TFSOL::setVisibleAll(std::initializer_list<const char *> keys, bool visible)
{
    // Shows or hides the whole grid line of each key. A missing widget is passed over, which is
    // needed for a row without an offered label. The copy buttons are not named after their key,
    // so they are looked up through kRows.
    for (const char *key : keys) {
        for (const char *prefix : {"Cap", "Est", "DB"}) {
            if (QWidget *w = control(name(prefix, key).toLatin1().constData()))
                w->setVisible(visible);
        }
        for (const BodyRow &row : kRows) {
            if (QLatin1String(row.key) == QLatin1String(key) && row.button)
                control(row.button)->setVisible(visible);
        }
    }
}

int TFSOL::TabKind(int tab)
{
    // Follows the order of the tabs: index 3 gives solALE. An index outside 0 to 4, such as the -1
    // of a tab bar without a current tab, falls back to solBuilding.
    static constexpr int kKinds[] = {solBuilding, solAPS, solContents, solALE, solRecap};
    return tab >= 0 && tab < 5 ? kKinds[tab] : solBuilding;
}

int TFSOL::CurrentKind() const
{
    return TabKind(TS1->currentIndex());
}

// ---------------------------------------------------------------- opening and closing

void TFSOL::FormCreate()
{
    m_creating = true;
    // The report callbacks use m_layout without a null check, so an empty layout stands in until
    // the real one can be made from the open tables.
    m_layout = std::make_unique<TSOLPrintLayout>(nullptr, nullptr);
    m_claimDir = GetClaimDir();
    // A claim folder made before the statement existed gets its tables from the template.
    for (const char *mask : {"coverage.*", "sol.*"})
        CopyEmptyClaimComponent(m_claimDir, QLatin1String(mask));
    CoverageTable = std::make_unique<orv::db::Table>(m_claimDir, QStringLiteral("Coverage.db"));
    CoverageTable->setObjectName(QStringLiteral("CoverageTable"));
    SOLTbl = std::make_unique<orv::db::Table>(m_claimDir, SOLTableName());
    SOLTbl->setObjectName(QStringLiteral("SOLTbl"));
    AbortIfFailed(SafeOpen(CoverageTable.get(), kMsgId));
    AbortIfFailed(SafeOpen(SOLTbl.get(), kMsgId));
    DS_SOL->setDataSet(SOLTbl.get());

    // The form makes a table of its own only when EstimateTable is not set yet. m_ownEstimates
    // records that, and FormClose uses it to decide whether the table is to be deleted.
    if (!EstimateTable) {
        m_ownEstimates = std::make_unique<orv::db::Table>();
        EstimateTable = m_ownEstimates.get();
    }
    // The table may still be open elsewhere, so it is closed before its folder and name are
    // changed to those of this claim.
    AbortIfFailed(SafeClose(EstimateTable, kMsgId));
    EstimateTable->setDatabaseName(m_claimDir);
    EstimateTable->setTableName(QStringLiteral("estimate.db"));
    // A claim folder may have no estimate table yet. It is then left unopened, and TSOLEstimates
    // is told so through the flag.
    m_noEstimates = !orv::db::tableExists(m_claimDir, QStringLiteral("estimate.db"));
    if (!m_noEstimates)
        AbortIfFailed(SafeOpen(EstimateTable, kMsgId));
    m_estimates = std::make_unique<TSOLEstimates>(CoverageTable.get(), m_noEstimates);
    m_layout = std::make_unique<TSOLPrintLayout>(SOLTbl.get(), m_estimates.get());

    ApplyClaimCoverages();
    // CurrentKind reads the tab bar and not the argument of TS1Change, so the tab has to be
    // current before the call; a row appended during the call would otherwise get the kind of
    // another tab.
    TS1->setCurrentIndex(0);
    TS1Change(0);
    m_creating = false;
    m_helpTopic = ScreenHelpTopic(QStringLiteral("Statement of Loss Gen"));
    const int calendar = ScreenHelpTopic(QStringLiteral("Calendar"));
    for (const char *date : {"DBAdvanceD1", "DBAdvanceD2"})
        static_cast<orv::controls::TXXDateDBEdit *>(control(date))->SetHelpContext(calendar);
}

void TFSOL::FormClose()
{
    if (m_closed)
        return;
    // Set before the first step that can fail, so that the destructor does not repeat a closing
    // that broke off. It also makes DBEdit4Exit ignore a field that loses the focus while the form
    // is going away.
    m_closed = true;
    DS_SOL->setDataSet(nullptr);
    AbortIfFailed(SafePost(SOLTbl.get(), kMsgId));
    AbortIfFailed(SafeClose(SOLTbl.get(), kMsgId));
    AbortIfFailed(SafeClose(CoverageTable.get(), kMsgId));
    AbortIfFailed(SafeClose(EstimateTable, kMsgId));
    // Only the form's own table is deleted, and the shared pointer is cleared first so that it
    // never points at a deleted table. A table supplied from elsewhere is closed but stays with
    // its owner.
    if (m_ownEstimates && EstimateTable == m_ownEstimates.get()) {
        EstimateTable = nullptr;
        m_ownEstimates.reset();
    }
}

void TFSOL::done(int result)
{
    // Accept, reject and the window's close button all end in done, so the row is posted and the
    // tables are closed whichever way the dialog is left.
    RunGuarded([this] { FormClose(); });
    QDialog::done(result);
}

void TFSOL::ExitBtnClick()
{
    accept();
}

void TFSOL::SpeedButton8Click()
{
    ShowHelpTopic(m_helpTopic);
}

// ---------------------------------------------------------------- figures

bool TFSOL::GetEstimateMoney(int kind, const QString &fieldName, double &value) const
{
    return m_estimates->GetEstimateMoney(kind, fieldName, value);
}

bool TFSOL::GetEstimateInteger(int kind, const QString &fieldName, int &value) const
{
    return m_estimates->GetEstimateInteger(kind, fieldName, value);
}

bool TFSOL::RowHasFigures() const
{
    return SOLRowHasFigures(*SOLTbl);
}

void TFSOL::BuildRecap()
{
    // The rebuild is given the folder and works outside SOLTbl, so the caller has to post the
    // current row first, and SOLTbl has to be refreshed afterwards to show the new recap figures.
    BuildSOLRecap(m_claimDir);
    SOLTbl->refresh();
}

bool TFSOL::CheckOverrides()
{
    return CheckSOLOverrides(m_claimDir, *m_estimates);
}

void TFSOL::editRow()
{
    // Leaves the tab's row ready for writing, whatever state it was in. SOLTbl is filtered to the
    // tab's kind, so an empty table means that this tab has no row yet; the new one gets the kind
    // at once, because without it the row would not pass the filter after posting.
    if (SOLTbl->isEmpty()) {
        AbortIfFailed(SafeAppend(SOLTbl.get(), kMsgId));
        SOLTbl->fieldByName(QStringLiteral("EstimateType"))->setAsInteger(CurrentKind());
    } else if (!IsInEditMode(SOLTbl.get())) {
        AbortIfFailed(SafeEdit(SOLTbl.get(), kMsgId));
    }
}

void TFSOL::RecalculateRow()
{
    // Typed values are posted first, then the row is opened again for the derived figures and
    // posted a second time. Only then may the recap be rebuilt, since it is made from stored rows.
    // Callers may come here with the row in edit mode or not, or with no row at all.
    if (IsInEditMode(SOLTbl.get()))
        SafePostOrAbort(SOLTbl.get(), kMsgId);
    editRow();
    orv::db::Table &row = *SOLTbl;
    if (CurrentKind() == solRecap) {
        // The recap figures shown are stored back; the recap is then rebuilt.
        static const std::pair<const char *, const char *> kShown[] = {
            {"CoverageAmount", "CoverageAmount"}, {"CoverageDeductible", "CoverageDeductible"},
            {"Vrcv", "Vrcv"}, {"Vdep", "Vdep"}, {"Rcv", "Rcv"}, {"Non", "Non"}, {"Rec", "Rec"},
            {"Salvage", "Salvage"}, {"Remprot", "Remprot"}, {"Advance1", "Advance1"},
        };
        // The source is the text of the labels, so TS1Change must have filled them before. Derived
        // figures such as Dep, Acv and Payable are not in the list and come from the rebuild.
        for (const auto &[key, field] : kShown)
            row.fieldByName(QLatin1String(field))->setAsFloat(ParseMoneyText(offered(key)->text()));
    } else {
        RecalculateSOLFigures(row);
    }
    SafePostOrAbort(SOLTbl.get(), kMsgId);
    BuildRecap();
}

bool TFSOL::searchYes()
{
    // A second table object reads all the rows, while the filter and the position of SOLTbl stay
    // as they are. It sees stored values only, so an edit in SOLTbl must be posted before the
    // search. The comparison is exact: "Yes" does not count.
    orv::db::Table sol(m_claimDir, SOLTableName());
    AbortIfFailed(SafeOpen(&sol, kMsgId));
    SafeCloseScope closing(&sol);
    const orv::db::Field *replacement = sol.fieldByName(QStringLiteral("Replacement"));
    for (sol.first(); !sol.eof(); sol.next()) {
        if (replacement->asString() == QLatin1String("YES"))
            return true;
    }
    return false;
}

// ---------------------------------------------------------------- tabs

void TFSOL::ShowCoverageLayout(bool ale)
{
    // For the tabs other than A.L.E. this shows Rec and Non again as well, which is why they are
    // hidden once more further down; TS1Change then brings back the parts that the tab needs.
    setVisibleAll(kNotOnAle, !ale);
    // Controls are found as plain QWidget pointers, and the Qt property sets the caption of a
    // label without a cast.
    control("CapRcv")->setProperty("text", ale ? QStringLiteral("ALE Total:") : QStringLiteral("Estimate RCV:"));
    control("UnlimitedLabel")->setVisible(ale);
    for (const char *w : {"OnLabel1", "OnLabel2", "DBAdvanceD1", "DBAdvanceD2"})
        control(w)->setVisible(true);
    control("SpeedButton2")->setVisible(false);
    // The split of the depreciation is shown where the tab asks for it (after the layout).
    setVisibleAll({"Rec", "Non"}, false);
    offered("Advance1")->setVisible(false);
    offered("PayableNow")->setVisible(false);
    SpeedButton11->setEnabled(true);
    SpeedButton14->setEnabled(true);
    SpeedButton15->setText(QStringLiteral("Estimate"));
    SpeedButton15->setToolTip(QStringLiteral("Enter Estimate Notes For This Coverage"));
    control("CapAdvance1")->setProperty("text", QStringLiteral("Advance #1:"));
    control("CapAdvance2")->setProperty("text", QStringLiteral("Advance #2:"));
}

void TFSOL::TS1Change(int tab)
{
    const int kind = TabKind(tab);
    // Reset.
    setVisibleAll({"Rec", "Non"}, false);
    HeadingLabel->setText(QLatin1String(kNoCoverage));
    for (const char *key : kOfferedMoney)
        setOffered(key, 0);
    offered("Replacement")->setText(QLatin1String(kSOLNotApplicable));
    // The Recap tab hides all the fields and copy buttons, and ShowCoverageLayout restores only
    // some of them. Without this step the edits for the coverage amount and the advances would
    // stay hidden after a visit to Recap.
    for (const BodyRow &row : kRows) {
        control(name("DB", row.key).toLatin1().constData())->setVisible(true);
        if (row.button)
            control(row.button)->setVisible(true);
    }
    SpeedButton16->setEnabled(true);

    // The tab's layout.
    if (kind == solALE) {
        ShowCoverageLayout(true);
        control("SpeedButton2")->setVisible(true);
        offered("Advance1")->setVisible(true);
    } else if (kind == solRecap) {
        ShowCoverageLayout(false);
        for (const char *w : {"OnLabel1", "OnLabel2", "DBAdvanceD1", "DBAdvanceD2"})
            control(w)->setVisible(false);
        HeadingLabel->setText(QStringLiteral("Statement Of Loss Recap"));
        offered("Advance1")->setVisible(true);
        offered("PayableNow")->setVisible(true);
        SpeedButton11->setEnabled(false);
        SpeedButton14->setEnabled(false);
        SpeedButton15->setText(QStringLiteral("Recap"));
        SpeedButton15->setToolTip(QStringLiteral("Enter Notes For Recap"));
        control("CapAdvance1")->setProperty("text", QStringLiteral("Total Advances:"));
        control("CapAdvance2")->setProperty("text", QStringLiteral("Total Adjustments:"));
        // The recap row is computed: none of its fields is edited here.
        for (const BodyRow &row : kRows) {
            control(name("DB", row.key).toLatin1().constData())->setVisible(false);
            if (row.button)
                control(row.button)->setVisible(false);
        }
        for (const char *w : {"UnlimitedLabel"})
            control(w)->setVisible(false);
        SpeedButton16->setEnabled(false);
    } else {
        ShowCoverageLayout(false);
    }

    // The row of the tab being left is posted before the filter moves away from it. It is not
    // recalculated here, because CurrentKind already gives the new tab, and RecalculateRow would
    // treat the old row as one of that kind.
    if (IsInEditMode(SOLTbl.get()))
        SafePostOrAbort(SOLTbl.get(), kMsgId);
    // Searched after the post, so that a YES just typed on the tab being left is found.
    const bool anyYes = searchYes();
    SOLTbl->setFilter(QStringLiteral("EstimateType = %1").arg(kind));
    SOLTbl->setFiltered(true);
    SOLTbl->first();

    QString offeredReplacement = QLatin1String(kSOLNotApplicable);
    if (kind == solRecap) {
        // The rebuild comes before the row is read, so the labels show the latest figures of the
        // coverage tabs; the cursor is then set again because the rebuild refreshes SOLTbl.
        BuildRecap();
        SOLTbl->first();
        const TSOLRow recap = TSOLRow::Read(*SOLTbl);
        setOffered("CoverageAmount", recap.CoverageAmount);
        setOffered("CoverageDeductible", recap.CoverageDeductible);
        setOffered("Vrcv", recap.Vrcv);
        setOffered("Vdep", recap.Vdep);
        setOffered("Vacv", recap.Vacv);
        setOffered("Rcv", recap.Rcv);
        setOffered("Dep", recap.Dep);
        setOffered("Rec", recap.Rec);
        setOffered("Non", recap.Non);
        setOffered("Acv", recap.Acv);
        setOffered("Salvage", recap.Salvage);
        setOffered("LessDeductible", recap.CoverageDeductible);
        setOffered("Remprot", recap.Remprot);
        setOffered("Payable", recap.Payable);
        setOffered("Excess", recap.Excess);
        setOffered("Advance1", recap.Advance1);
        setOffered("PayableNow", recap.PayableNow);
        AbortIfFailed(SafeEdit(SOLTbl.get(), kMsgId));
        SOLTbl->fieldByName(QStringLiteral("Replacement"))
            ->setAsString(anyYes ? QStringLiteral("YES") : QLatin1String(kSOLNotApplicable));
        offered("Replacement")->setText(anyYes ? QStringLiteral("YES") : QLatin1String(kSOLNotApplicable));
        // The layout hid the split of the depreciation. On the recap it returns as captions and
        // offered figures only, without the edits.
        if (anyYes) {
            for (const char *w : {"CapRec", "CapNon", "EstRec", "EstNon"})
                control(w)->setVisible(true);
        }
        SafePostOrAbort(SOLTbl.get(), kMsgId);
    } else {
        const TSOLOffered o = m_estimates->Offered(kind);
        // With no coverage found, the heading, the zeros and the not-applicable text of the reset
        // stay in place, and offeredReplacement keeps the split hidden below.
        if (o.Found) {
            HeadingLabel->setText(o.Heading);
            setOffered("CoverageAmount", o.CoverageAmount);
            setOffered("CoverageDeductible", o.Deductible);
            offered("Replacement")->setText(o.Replacement);
            setOffered("Vrcv", o.Valuation);
            setOffered("Vdep", o.ValuationDep);
            setOffered("Vacv", o.PropertyACV);
            setOffered("Rcv", o.EstimateRCV);
            setOffered("Dep", o.Depreciation());
            setOffered("Rec", o.Recoverable);
            setOffered("Non", o.Nonrecoverable);
            setOffered("Acv", o.EstimateACV);
            setOffered("Salvage", o.Salvage);
            setOffered("LessDeductible", o.Deductible);
            setOffered("Remprot", o.NonDeductible);
            setOffered("Payable", o.ClaimSubtotal);
            setOffered("Excess", o.Excess);
            if (kind == solALE)
                setOffered("Advance1", o.AlePayments);
            offeredReplacement = o.Replacement;
        }
        // The split of the depreciation is entered only where replacement cost is paid.
        const bool split = kind != solALE && offeredReplacement != QLatin1String("NO") &&
                           offeredReplacement != QLatin1String(kSOLNotApplicable);
        // An offered YES on the Building tab shows the two edits and their copy button, while NO,
        // no coverage or the A.L.E. tab hides them. The offered labels EstRec and EstNon stay
        // hidden here, but they still hold the figures that SpeedButton10Click copies.
        for (const char *w : {"CapRec", "CapNon", "DBRec", "DBNon", "SpeedButton10"})
            control(w)->setVisible(split);
    }

    // This has to follow the filling of the labels: on the Recap tab the labels are written back
    // into the row, and an earlier call would store the zeros of the reset. On a coverage tab
    // visited for the first time it also creates the row.
    RecalculateRow();
    if (kind != solRecap && !m_creating) {
        QWidget *amount = control("DBCoverageAmount");
        if (amount->isVisible())
            amount->setFocus();
    }
}

// ---------------------------------------------------------------- editing

void TFSOL::DBEdit4Exit()
{
    // Losing the focus can still raise this while the form closes, when there is no open table
    // left to post to.
    if (m_closed || !SOLTbl->active())
        return;
    RecalculateRow();
}

void TFSOL::copyMoney(const char *offeredKey, const char *field)
{
    // The amount is taken from the label's text, so the field gets the figure as displayed, with
    // any rounding of the format. The row must already be in edit mode, which the callers ensure
    // through editRow.
    const double value = ParseMoneyText(offered(offeredKey)->text());
    SOLTbl->fieldByName(QLatin1String(field))->setAsFloat(value);
}

void TFSOL::SpeedButton3Click()
{
    // The pattern of all the copy buttons: editRow makes the row writable, creating it if needed,
    // the offered figure overwrites the field, and RecalculateRow posts the row and brings the
    // derived figures and the recap up to date.
    editRow();
    copyMoney("CoverageAmount", "CoverageAmount");
    RecalculateRow();
}

void TFSOL::SpeedButton4Click()
{
    editRow();
    copyMoney("CoverageDeductible", "CoverageDeductible");
    RecalculateRow();
}

void TFSOL::SpeedButton5Click()
{
    editRow();
    // Replacement is text, so it bypasses copyMoney, which would parse it as an amount.
    SOLTbl->fieldByName(QStringLiteral("Replacement"))->setAsString(offered("Replacement")->text());
    RecalculateRow();
}

void TFSOL::SpeedButton6Click()
{
    editRow();
    copyMoney("Vrcv", "Vrcv");
    RecalculateRow();
}

void TFSOL::SpeedButton7Click()
{
    editRow();
    copyMoney("Vdep", "Vdep");
    RecalculateRow();
}

void TFSOL::SpeedButton9Click()
{
    editRow();
    copyMoney("Rcv", "Rcv");
    RecalculateRow();
}

void TFSOL::SpeedButton10Click()
{
    // The button stands on the Depreciation line, but Dep is a derived display. What is copied is
    // its two parts, from which the row is recalculated.
    editRow();
    copyMoney("Non", "Non");
    copyMoney("Rec", "Rec");
    RecalculateRow();
}

void TFSOL::SpeedButton12Click()
{
    editRow();
    copyMoney("Salvage", "Salvage");
    RecalculateRow();
}

void TFSOL::SpeedButton1Click()
{
    editRow();
    copyMoney("Remprot", "Remprot");
    RecalculateRow();
}

void TFSOL::SpeedButton2Click()
{
    editRow();
    copyMoney("Advance1", "Advance1");
    RecalculateRow();
}

void TFSOL::SpeedButton16Click()
{
    // The fields are copied in one go and followed by a single recalculation; calling the
    // single-button handlers instead would post the row and rebuild the recap for each field.
    // Derived figures such as Vacv, Acv and Payable are left to that recalculation.
    editRow();
    copyMoney("CoverageAmount", "CoverageAmount");
    copyMoney("CoverageDeductible", "CoverageDeductible");
    SOLTbl->fieldByName(QStringLiteral("Replacement"))->setAsString(offered("Replacement")->text());
    copyMoney("Vrcv", "Vrcv");
    copyMoney("Vdep", "Vdep");
    copyMoney("Rcv", "Rcv");
    copyMoney("Non", "Non");
    copyMoney("Rec", "Rec");
    copyMoney("Salvage", "Salvage");
    copyMoney("Remprot", "Remprot");
    RecalculateRow();
}

void TFSOL::notes(const QString &caption, const char *field)
{
    // The dialog works on the current row of SOLTbl itself, so a row must exist and be writable
    // first. Nothing here posts it afterwards; if it is still in edit mode, the next tab change,
    // print, recalculation or closing stores the note.
    editRow();
    TMTCom1 dialog(this);
    dialog.setWindowTitle(caption);
    dialog.SetEditField(QLatin1String(field));
    dialog.SetDataSet(SOLTbl.get());
    MTCom1 = &dialog;
    orv::controls::ShowModal(dialog);
    // The dialog lives on this stack frame, so the global pointer must not outlast it.
    MTCom1 = nullptr;
}

void TFSOL::SpeedButton11Click()
{
    notes(QStringLiteral("Coverage Notes"), "CNotes");
}

void TFSOL::SpeedButton14Click()
{
    notes(QStringLiteral("Valuation Notes"), "VNotes");
}

void TFSOL::SpeedButton15Click()
{
    // The title follows the button's caption, which TS1Change sets: "Estimate Notes" on a coverage
    // tab and "Recap Notes" on the Recap tab. Both edit ENotes, each in its own tab's row.
    notes(SpeedButton15->text() + QStringLiteral(" Notes"), "ENotes");
}

// ---------------------------------------------------------------- printing

void TFSOL::SpeedButton17Click()
{
    // What was typed is stored before the rows are compared with the estimates.
    if (IsInEditMode(SOLTbl.get()))
        SafePostOrAbort(SOLTbl.get(), kMsgId);
    // A false result cancels the print before the filter or the controls have been touched.
    if (!CheckOverrides())
        return;
    // Must run while the filter still selects the tab's row; once the filter is off, the current
    // row could belong to another kind.
    RecalculateRow();
    m_layout->SectionHeading.clear();
    SOLTbl->disableControls();
    // The controls come back also when the run fails.
    struct Reenable {
        TFSOL *form;
        ~Reenable()
        {
            if (form)
                form->SOLTbl->enableControls();
        }
    } reenable{this};
    // The statement is printed from the rows of all the kinds, so the filter of the current tab
    // has to go for the run.
    SOLTbl->setFiltered(false);
    SOLTbl->setFilter(QString());
    // Without an open folder table the number is empty and the default name is just " - SOL"; with
    // claim number 1234 it is "1234 - SOL".
    const QString number = FolderTable && FolderTable->active()
                               ? FolderTable->fieldByName(QStringLiteral("ClaimNumber"))->asString()
                               : QString();
    DBReportSystem1->DefaultName = number + QStringLiteral(" - SOL");
    DBReportSystem1->ExecuteForUser(CurrentUserName, CurrentUserID);
    // The controls are switched on before the tab is rebuilt, so that they follow the row again.
    // Clearing reenable.form then stops the guard from enabling them a second time.
    SOLTbl->enableControls();
    reenable.form = nullptr;
    // Puts the tab's filter back and refills the screen after the run over the unfiltered table.
    TS1Change(TS1->currentIndex());
}

void TFSOL::DBReportSystem1PrintHeader(orv::report::ReportCanvas &report)
{
    m_layout->PrintHeader(report);
}

void TFSOL::DBReportSystem1Print(orv::report::ReportCanvas &report)
{
    m_layout->PrintBody(report);
}

void TFSOL::DBReportSystem1PrintFooter(orv::report::ReportCanvas &report)
{
    m_layout->PrintFooter(report);
}

void ShowStatementOfLossGenerator(QWidget *owner)
{
    TFSOL form(owner);
    orv::controls::ShowModal(form);
}

void RegisterStatementOfLoss()
{
    // The registered services are read, one entry is replaced and the set is stored again, so what
    // other screens have registered is kept.
    LossInformationServices services = GetLossInformationServices();
    services.statementOfLoss = &ShowStatementOfLossGenerator;
    SetLossInformationServices(services);
    RegisterSOLPrintItem();
}
