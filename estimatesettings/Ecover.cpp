/*
 * Runs the cover page of the estimate that is the current row of the global EstimateTable, for
 * building estimates and contents inventories alike. The constructor builds linked widgets,
 * retotals the estimate and puts the row in edit mode; the first show fills in the summaries, and
 * closing posts the row. In between, the button handlers open the risk, depreciation, database and
 * location dialogs and put the row back in edit mode afterwards, because the linked widgets write
 * straight into it. When line items exist, a dialog's modal result picks the mode in which
 * RunGlobalChange carries the change into them. The coverage an estimate uses is released while
 * the page is open and marked in use again on closing, outside the contractor edition.
 */
#include "estimatesettings/Ecover.h"

#include "appcore/DocumentForms.h"
#include "areas/MTCom1.h"
#include "controls/ModalRunner.h"
#include "controls/XxDBDate.h"
#include "estimate/DepreciationRules.h"
#include "estimate/EstimateRetotal.h"
#include "estimate/EstimatingEnvironment.h"
#include "estimate/LineItemValues.h"
#include "estimatesettings/Deplocal.h"
#include "estimatesettings/Risk.h"
#include "estimatesettings/ScreenSupport.h"
#include "foundation/ClaimFiles.h"
#include "foundation/ClaimRecords.h"
#include "foundation/CommonData.h"
#include "foundation/DataSetRoutines.h"
#include "foundation/DataRoot.h"
#include "foundation/HelpTopics.h"
#include "foundation/Kvwdata.h"
#include "foundation/ProductHooks.h"
#include "foundation/SafeOps.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataSource.h"
#include "platform/dataui/FieldLink.h"
#include "platform/dataui/LookupComboLink.h"
#include "platform/db/MemTable.h"
#include "platform/db/Table.h"
#include "platform/db/TableText.h"
#include "pricing/Dbpick.h"
#include "pricing/Gmtpick.h"
#include "pricing/Locfacc.h"
#include "pricing/Veltrum2KVAEst.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

using orv::dataui::DataSource;
using orv::db::Table;

// Global, so one value serves every cover page: the constructor clears it and FormShow sets it.
// CBCovClick reads it so that the coverage list does not drop down before the page is up.
bool CoverShown = false;

namespace {

// Message numbers handed to the Safe... calls. kMsgEdit is shared by edits and posts of both the
// estimate and the coverage table, so the number alone does not tell which step failed.
constexpr int kMsgEdit = 2801;
constexpr int kMsgOpenCoverage = 2802;
constexpr int kMsgClosePost = 2805;
constexpr int kMsgCloseCoverage = 2806;
constexpr int kMsgDatabaseEdit = 2811;

// A function-local static is built on first use, so a setter that runs during static
// initialization elsewhere still finds a constructed holder.
std::function<void(QWidget *)> &velixDialog()
{
    static std::function<void(QWidget *)> dialog;
    return dialog;
}

// Reads the field from whatever row EstimateTable stands on; nothing here checks that it is still
// this form's estimate, so the cursor must not move while the page is open.
orv::db::Field *est(const char *name)
{
    return EstimateTable->fieldByName(QLatin1String(name));
}

// Counts the rows of a claim table that pass `filter`; false on any failure.
bool anyRow(const QString &folder, const QString &table, const QString &filter, int msgId, bool quiet)
{
    // The table object is local, so the filter set here cannot disturb another cursor on the same
    // table.
    Table t(folder, table);
    // The quiet way ignores msgId and answers false when the table cannot be opened or filtered.
    // The result is taken before close(), so a failure while closing does not change it.
    if (quiet) {
        bool any = false;
        orv::IgnoringFailures([&] {
            t.open();
            t.setFilter(filter);
            t.setFiltered(true);
            any = !t.isEmpty();
            t.close();
        });
        return any;
    }
    // The other way hands a failed open to AbortIfFailed with msgId rather than answering "no
    // rows"; the scope object takes care of the close on every way out, including the early one.
    SafeCloseScope closeIt(&t);
    AbortIfFailed(SafeOpen(&t, msgId));
    t.setFilter(filter);
    t.setFiltered(true);
    return !t.isEmpty();
}

} // namespace

// Replaces the dialog set before; the function is moved in, so the caller's copy is used up.
void SetVelixExportDialog(std::function<void(QWidget *owner)> dialog)
{
    velixDialog() = std::move(dialog);
}

// Returns a reference to the live holder, so a caller can test whether a dialog is set and sees
// later replacements too.
const std::function<void(QWidget *owner)> &GetVelixExportDialog()
{
    return velixDialog();
}

// The two integers are accepted for the signature only and are not used. The form is parented to
// owner, and the outline may be null, which ENameChange checks.
TECoverForm *TECoverForm::CreateForEstimate(QWidget *owner, QTreeWidget *claimOutline, int, int)
{
    return new TECoverForm(owner, claimOutline);
}

// EstimateTable and FolderTable must be on the right rows before this runs, because captions,
// visibility and coverage are all decided from the current row. The numbered steps depend on each
// other: widgets first, then datasets, then the edit state, and last the lookups.
TECoverForm::TECoverForm(QWidget *owner, QTreeWidget *claimOutline)
    : TOrvaneReportForm(owner), m_outline(claimOutline)
{
    setObjectName(QStringLiteral("TECoverForm"));
    // 1. to 4.
    CoverShown = false;
    // The sources have to exist before build(), which links the widgets to them. They get their
    // datasets only afterwards, so all links are in place when the data arrives.
    m_estimateSource = new DataSource(this);
    m_estimateSource->setObjectName(QStringLiteral("EstimateSource"));
    m_claimSource = new DataSource(this);
    m_coverageSource = new DataSource(this);
    m_contractor = IsContractorEdition();
    build();
    VelixBtn->setVisible(est("OrigEstType")->asInteger() == etBuilding);
    IsFlood = IsFloodPolicy();
    // The helper answers the negative question, so the result is turned round: m_contents is true
    // for a contents inventory.
    m_contents = !IsNotContentsEstimate();
    if (m_contents) {
        LName->setText(QStringLiteral("Inventory Name"));
        LNotes->setText(QStringLiteral("Inventory Cover Page Notes"));
        SBDatabase->setToolTip(QStringLiteral("Choose Database For This Inventory"));
        SBRisk->hide();
        CBBurden->hide();
        LBurden->hide();
    }
    GBContents->setVisible(m_contents);
    // These widgets are only hidden, not left out, so the other methods can use their pointers in
    // either edition.
    if (m_contractor) {
        for (QWidget *w : std::initializer_list<QWidget *>{LUppRCV, EUppRCV, LUppACV, EUppACV, CBCov, Coveragelookup,
                                                           CBUseOnForms, CBRcc, CBForceRcc})
            w->hide();
    }
    m_estimateSource->setDataSet(EstimateTable);
    m_claimSource->setDataSet(FolderTable);
    // 5.
    RetotalEstimate();
    // Edit mode is the normal state of the row while the page is open. Code that posts it must
    // call SafeEdit again before returning to the user.
    AbortIfFailed(SafeEdit(EstimateTable, kMsgEdit));
    if (DBRegistry)
        DBRegistry->Select(est("DatabaseName")->asString(), est("GMTName")->asString());
    // 6.
    m_coverage = std::make_unique<Table>(claimFolder(), QStringLiteral("Coverage.db"));
    // This cursor stays open until FormClose, since the coverage combo reads its rows through it.
    AbortIfFailed(SafeOpen(m_coverage.get(), kMsgOpenCoverage));
    // Releases this estimate's own coverage before the filter below is set; still marked in use,
    // it would be missing from the list the user chooses from. If the mark cannot be changed, the
    // estimate stops applying coverage. FormClose sets the mark again.
    if (est("ApplyCoverage")->asBoolean()
        && !MarkCoverageInUse(m_coverage.get(), est("Coverage")->asInteger(), false, kMsgEdit))
        est("ApplyCoverage")->setAsBoolean(false);
    m_coverage->setFilter(QStringLiteral("inuse = false"));
    m_coverage->setFiltered(true);
    // With no free coverage there is nothing to choose, so the box that turns coverage on is
    // disabled as well.
    CBCov->setEnabled(!m_coverage->isEmpty());
    // The combo stores the coverage's UniqueTransaction in the estimate's Coverage field and shows
    // Description and Title instead of the number.
    m_coverageLink = new orv::dataui::LookupComboLink(Coveragelookup, m_estimateSource, QStringLiteral("Coverage"));
    m_coverageLink->setLookup(m_coverage.get(), QStringLiteral("UniqueTransaction"), QStringLiteral("Description;Title"));
    // 7.
    setWindowTitle(est("Description")->asString());
    // 8.
    HasLineItems = anyRow(claimFolder(), QStringLiteral("Repairs.db"),
                          QStringLiteral("Estimate = ") + QString::number(estimateId()), 999, true);
    // The burden choice can be changed here only while the estimate has no line items; after that
    // it goes through the dialog in SBDatabaseClick, which can re-apply it to them.
    CBBurden->setEnabled(!HasLineItems);
    // 9.
    loadBreakouts();
    // 10.
    m_helpContext = GetHelpTopic(QStringLiteral("Building Estimate KVW"));
    setProperty("helpContext", m_helpContext);
    const int calendar = GetHelpTopic(QStringLiteral("Calendar"));
    EDate->SetHelpContext(calendar);
    EClaimDate->SetHelpContext(calendar);
}

// Closes the page if CloseDocument has not done so. Failures are ignored here because an exception
// leaving a destructor would end the program. m_destroying goes first so that a late ENameChange
// leaves the outline alone.
TECoverForm::~TECoverForm()
{
    m_destroying = true;
    if (!m_closed)
        orv::IgnoringFailures([this] { FormClose(); });
}

int TECoverForm::estimateId() const
{
    return est("UniqueTransaction")->asInteger();
}

// The estimate table lies in the claim's folder, so its database name serves as the folder for the
// claim's other tables.
QString TECoverForm::claimFolder() const
{
    return EstimateTable->databaseName();
}

// Can be called again: the memory table and the combo link are made once, while the rows are
// emptied and read anew. A missing or damaged file gives a message and an empty list, and the page
// still opens.
void TECoverForm::loadBreakouts()
{
    if (!m_breakouts) {
        m_breakouts = std::make_unique<orv::db::MemTable>();
        m_breakouts->addField(QStringLiteral("Index"), orv::db::FieldType::Long);
        m_breakouts->addField(QStringLiteral("ClmBrkOut"), orv::db::FieldType::Alpha, 24);
    }
    if (!m_breakouts->active())
        m_breakouts->open();
    m_breakouts->emptyTable();
    const QString path = ResolvePath(DataRoot(), QStringLiteral("ClmBrkOut.kbm"));
    if (!QFileInfo::exists(path)) {
        orv::Messages().messageDlg(
            QStringLiteral("The Claim Breakout ComboBox table is missing.\r\n\r\nPlease call Orvane Technical Support."),
            orv::MsgDlgType::Error, orv::mbOK);
    } else {
        // The file is read into a table of its own first: a damaged one is refused whole
        // and leaves the list empty.
        QFile file(path);
        // Open errors, read errors and a missing column all end in the one handler below, so the
        // user sees a single message for each failure.
        try {
            if (!file.open(QIODevice::ReadOnly))
                throw orv::EFileError(QStringLiteral("Cannot read ") + path);
            orv::db::MemTable loaded;
            loaded.addField(QStringLiteral("Index"), orv::db::FieldType::Long);
            loaded.addField(QStringLiteral("ClmBrkOut"), orv::db::FieldType::Alpha, 24);
            loaded.open();
            orv::db::loadTableText(loaded, file);
            // The combo uses ClmBrkOut both as its key and as its text, so a file without that
            // column is of no use to it.
            if (!loaded.findField(QStringLiteral("ClmBrkOut")))
                throw orv::EDatabaseError(QStringLiteral("The field ClmBrkOut is missing."));
            // Reached only when the whole file has been read and checked; until then m_breakouts
            // is untouched.
            m_breakouts->loadFromDataSet(loaded, false);
        } catch (const orv::Exception &e) {
            m_breakouts->emptyTable();
            orv::Messages().messageDlg(QStringLiteral("The Claim Breakout ComboBox table is damaged:\r\n") + e.message(),
                                       orv::MsgDlgType::Error, orv::mbOK);
        }
        // Puts the cursor on the estimate's own breakout before the combo is linked to the table.
        m_breakouts->locate(QStringLiteral("ClmBrkOut"), {est("ClmBrkOut")->asString()});
    }
    // The link is made even after a failed load, over an empty table, so the combo is still bound
    // to the estimate's ClmBrkOut field.
    if (!m_breakoutLink) {
        m_breakoutLink = new orv::dataui::LookupComboLink(dbluClmBrkOut, m_estimateSource, QStringLiteral("ClmBrkOut"));
        m_breakoutLink->setLookup(m_breakouts.get(), QStringLiteral("ClmBrkOut"), QStringLiteral("ClmBrkOut"));
    }
}

// Creates the widgets, links them to the data sources and connects the handlers, without reading a
// field. Most widgets start with the form as parent and move to their group box when added to its
// layout; the object names are set so that widgets can be found by name.
void TECoverForm::build()
{
    auto *page = new QGridLayout(this);
    auto *left = new QVBoxLayout;
    auto *right = new QVBoxLayout;
    page->addLayout(left, 0, 0);
    page->addLayout(right, 0, 1);

    auto named = [](QWidget *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    // Each edit made here is bound to a field of the estimate row. The read-only ones show values
    // that the database and location dialogs change, so they can be seen but not typed over.
    auto lineEdit = [&](const char *name, const char *field, bool readOnly) {
        auto *e = new QLineEdit(this);
        named(e, name);
        auto *link = orv::dataui::linkLineEdit(e, m_estimateSource, QLatin1String(field));
        link->setReadOnly(readOnly);
        return e;
    };
    // A null field leaves the box unbound, and the code must then set its state itself.
    auto checkBox = [&](const char *name, const char *caption, const char *field) {
        auto *c = new QCheckBox(QLatin1String(caption), this);
        named(c, name);
        if (field)
            orv::dataui::linkCheckBox(c, m_estimateSource, QLatin1String(field));
        return c;
    };
    auto button = [&](const char *name, const char *caption, const char *hint) {
        auto *b = new QPushButton(QLatin1String(caption), this);
        named(b, name);
        if (hint)
            b->setToolTip(QLatin1String(hint));
        return b;
    };

    // Name, date and the buttons.
    LName = new QLabel(QStringLiteral("Estimate Name"), this);
    EName = lineEdit("EName", "Description", false);
    left->addWidget(LName);
    left->addWidget(EName);
    auto *dateRow = new QHBoxLayout;
    EDate = new orv::controls::TXXDateDBEdit(this);
    named(EDate, "EDate");
    EDate->SetDataSource(m_estimateSource);
    EDate->SetDataField(QStringLiteral("DateOfEstimate"));
    EDate->setToolTip(QStringLiteral("Leave Blank to Print System Date"));
    dateRow->addWidget(new QLabel(QStringLiteral("Date of Estimate"), this));
    dateRow->addWidget(EDate);
    EClaimDate = new orv::controls::TXXDateDBEdit(this);
    named(EClaimDate, "EClaimDate");
    EClaimDate->SetDataSource(m_claimSource);
    EClaimDate->SetDataField(QStringLiteral("DInspected"));
    EClaimDate->hide();
    left->addLayout(dateRow);
    auto *buttons = new QHBoxLayout;
    SBRisk = button("SBRisk", "Risk", "Risk Information");
    SBDepTable = button("SBDepTable", "Dep. Table", "Edit Local Depreciation Table");
    SBDatabase = button("SBDatabase", "Database", "Choose Database For This Estimate");
    SBLocation = button("SBLocation", "Location", "Set LocationFactors For This Estimate");
    SpeedButton1 = button("SpeedButton1", "Help", "Help on Estimate Information");
    VelixBtn = button("VelixBtn", "XML", "Export XML Package");
    for (QPushButton *b : {SBRisk, SBDepTable, SBDatabase, SBLocation, SpeedButton1, VelixBtn})
        buttons->addWidget(b);
    left->addLayout(buttons);

    // The database box.
    GBDatabase = new QGroupBox(QStringLiteral("Database"), this);
    named(GBDatabase, "GBDatabase");
    auto *db = new QGridLayout(GBDatabase);
    EDB = lineEdit("EDB", "DatabaseName", true);
    EGMT = lineEdit("EGMT", "GMTName", true);
    // A cost database's name shows whole, as long as the names of the installed databases run.
    EDB->setMinimumWidth(EDB->fontMetrics().averageCharWidth() * 50);
    db->addWidget(new QLabel(QStringLiteral("Database"), GBDatabase), 0, 0);
    db->addWidget(EDB, 0, 1);
    db->addWidget(new QLabel(QStringLiteral("GMT"), GBDatabase), 1, 0);
    db->addWidget(EGMT, 1, 1);
    CBBurden = checkBox("CBBurden", "", "IncludeBurden");
    LBurden = new QLabel(QStringLiteral("Include General Contractor's Burden"), this);
    named(LBurden, "LBurden");
    db->addWidget(CBBurden, 2, 0, Qt::AlignRight);
    db->addWidget(LBurden, 2, 1);
    left->addWidget(GBDatabase);

    GBLocation = new QGroupBox(QStringLiteral("Location Factor Information"), this);
    named(GBLocation, "GBLocation");
    auto *lf = new QGridLayout(GBLocation);
    ELFMaterial = lineEdit("ELFMaterial", "LFMaterial", true);
    ELFLabor = lineEdit("ELFLabor", "LFLabor", true);
    ELFEquipment = lineEdit("ELFEquipment", "LFEquipment", true);
    ELFBasis = lineEdit("ELFBasis", "LFBasis", true);
    // The row counter moves on once per pair, after the edit is placed, so Material lands in row 0
    // and the basis in row 3.
    int row = 0;
    for (auto [caption, edit] : {std::pair{"Material", ELFMaterial}, std::pair{"Labor", ELFLabor},
                                 std::pair{"Equipment", ELFEquipment}, std::pair{"Basis of Location Factors", ELFBasis}}) {
        lf->addWidget(new QLabel(QLatin1String(caption), GBLocation), row, 0);
        lf->addWidget(edit, row++, 1);
    }
    left->addWidget(GBLocation);

    GBDepreciation = new QGroupBox(QStringLiteral("Depreciation Table"), this);
    named(GBDepreciation, "GBDepreciation");
    auto *dep = new QGridLayout(GBDepreciation);
    LDepName = new QLabel(this);
    named(LDepName, "LDepName");
    LDepMethod = new QLabel(this);
    named(LDepMethod, "LDepMethod");
    // Bound to no field and disabled: ShowDepreciationSummary ticks it only when rules exist,
    // whereas a bound box would show the flag of an estimate without rules.
    CBDepMatOnly = checkBox("CBDepMatOnly", "", nullptr);
    CBDepMatOnly->setEnabled(false);
    LDepMatOnly = new QLabel(QStringLiteral("Materials Only"), this);
    named(LDepMatOnly, "LDepMatOnly");
    dep->addWidget(new QLabel(QStringLiteral("Name"), GBDepreciation), 0, 0);
    dep->addWidget(LDepName, 0, 1);
    dep->addWidget(new QLabel(QStringLiteral("Method"), GBDepreciation), 1, 0);
    dep->addWidget(LDepMethod, 1, 1);
    dep->addWidget(CBDepMatOnly, 2, 0, Qt::AlignRight);
    dep->addWidget(LDepMatOnly, 2, 1);
    left->addWidget(GBDepreciation);

    GBRisk = new QGroupBox(QStringLiteral("Risk"), this);
    named(GBRisk, "GBRisk");
    auto *risk = new QHBoxLayout(GBRisk);
    DBE_EcoAge = lineEdit("DBE_EcoAge", "EconomicAge", false);
    risk->addWidget(new QLabel(QStringLiteral("Economic Age:"), GBRisk));
    risk->addWidget(DBE_EcoAge);
    left->addWidget(GBRisk);
    left->addStretch(1);

    // The coverage, contents and breakout boxes and the notes.
    GBCoverage = new QGroupBox(QStringLiteral("Coverage Information"), this);
    named(GBCoverage, "GBCoverage");
    auto *cov = new QVBoxLayout(GBCoverage);
    CBCov = checkBox("CBCov", "Use Coverage Information", "ApplyCoverage");
    Coveragelookup = new QComboBox(this);
    named(Coveragelookup, "Coveragelookup");
    Coveragelookup->setEditable(true);
    CBUseOnForms = checkBox("CBUseOnForms", "Include This Estimate on All Forms", "UseOnForms");
    CBRcc = checkBox("CBRcc", "Policy Contains RC Clause", "RccApplies");
    CBForceRcc = checkBox("CBForceRcc", "Force Qualify RCC", "ForceRcc");
    for (QWidget *w : std::initializer_list<QWidget *>{CBCov, Coveragelookup, CBUseOnForms, CBRcc, CBForceRcc})
        cov->addWidget(w);
    auto *terms = new QGridLayout;
    LCoverage = new QLabel(QStringLiteral("Coverage:"), this);
    named(LCoverage, "LCoverage");
    LDeductible = new QLabel(QStringLiteral("Deductible:"), this);
    named(LDeductible, "LDeductible");
    // The limit and deductible edits are linked to the coverage source, not to the estimate. That
    // source gets its dataset only in showContractorCoverage, so the edits stay hidden until then.
    ECoverageLimit = new QLineEdit(this);
    named(ECoverageLimit, "ECoverageLimit");
    orv::dataui::linkLineEdit(ECoverageLimit, m_coverageSource, QStringLiteral("LimitAmount"));
    ECoverageDeductible = new QLineEdit(this);
    named(ECoverageDeductible, "ECoverageDeductible");
    orv::dataui::linkLineEdit(ECoverageDeductible, m_coverageSource, QStringLiteral("DeductibleAmount"));
    LNoCoverage = new QLabel(this);
    named(LNoCoverage, "LNoCoverage");
    terms->addWidget(LCoverage, 0, 0);
    terms->addWidget(ECoverageLimit, 0, 1);
    terms->addWidget(LDeductible, 1, 0);
    terms->addWidget(ECoverageDeductible, 1, 1);
    terms->addWidget(LNoCoverage, 2, 0, 1, 2);
    cov->addLayout(terms);
    for (QWidget *w : std::initializer_list<QWidget *>{LCoverage, LDeductible, ECoverageLimit, ECoverageDeductible, LNoCoverage})
        w->hide();
    right->addWidget(GBCoverage);

    GBContents = new QGroupBox(this);
    named(GBContents, "GBContents");
    auto *contents = new QGridLayout(GBContents);
    EUppRCV = lineEdit("EUppRCV", "EstUppRCV", false);
    EUppACV = lineEdit("EUppACV", "EstUppACV", false);
    EDefaultST = lineEdit("EDefaultST", "DefaultST", false);
    LUppRCV = new QLabel(QStringLiteral("Inventory RCV"), GBContents);
    LUppACV = new QLabel(QStringLiteral("Inventory ACV"), GBContents);
    auto *defaultST = new QLabel(QStringLiteral("Default Sales Tax %:"), GBContents);
    // The contractor edition shows the default tax alone, at the top of the box.
    const int taxRow = IsContractorEdition() ? 0 : 2;
    // With taxRow 0 the tax is in row 0, RCV in row 1 and ACV in row 2; with taxRow 2, RCV is in
    // row 0, ACV in row 1 and the tax in row 2. The three never share a row.
    contents->addWidget(defaultST, taxRow, 0);
    contents->addWidget(EDefaultST, taxRow, 1);
    contents->addWidget(LUppRCV, taxRow == 0 ? 1 : 0, 0);
    contents->addWidget(EUppRCV, taxRow == 0 ? 1 : 0, 1);
    contents->addWidget(LUppACV, taxRow == 0 ? 2 : 1, 0);
    contents->addWidget(EUppACV, taxRow == 0 ? 2 : 1, 1);
    right->addWidget(GBContents);

    GBBreakOut = new QGroupBox(QStringLiteral("Estimate Break Out Feature"), this);
    named(GBBreakOut, "GBBreakOut");
    auto *brk = new QHBoxLayout(GBBreakOut);
    DBCheckBox1 = checkBox("DBCheckBox1", "Break Out Items", "TrackMold");
    dbluClmBrkOut = new QComboBox(this);
    named(dbluClmBrkOut, "dbluClmBrkOut");
    dbluClmBrkOut->setEditable(true);
    brk->addWidget(DBCheckBox1);
    brk->addWidget(dbluClmBrkOut, 1);
    right->addWidget(GBBreakOut);

    GBNotes = new QGroupBox(this);
    named(GBNotes, "GBNotes");
    auto *notes = new QVBoxLayout(GBNotes);
    auto *notesTop = new QHBoxLayout;
    LNotes = new QLabel(QStringLiteral("Estimate Cover Page Notes"), GBNotes);
    BitBtn1 = button("BitBtn1", "Spell", "Spell Check");
    notesTop->addWidget(LNotes, 1);
    notesTop->addWidget(BitBtn1);
    ENotes = new QPlainTextEdit(this);
    named(ENotes, "ENotes");
    orv::dataui::linkMemo(ENotes, m_estimateSource, QStringLiteral("Notes"));
    notes->addLayout(notesTop);
    notes->addWidget(ENotes, 1);
    right->addWidget(GBNotes, 1);

    // textEdited fires for typing only, so loading the name from the row does not rename an
    // outline node. In the same way clicked, used for the check boxes, does not fire on
    // setChecked, so code can set a box without starting its handler.
    connect(EName, &QLineEdit::textEdited, this, &TECoverForm::ENameChange);
    connect(CBCov, &QCheckBox::clicked, this, &TECoverForm::CBCovClick);
    connect(SBRisk, &QPushButton::clicked, this, &TECoverForm::SBRiskClick);
    connect(SBDepTable, &QPushButton::clicked, this, &TECoverForm::SBDepTableClick);
    connect(SBDatabase, &QPushButton::clicked, this, &TECoverForm::SBDatabaseClick);
    connect(SBLocation, &QPushButton::clicked, this, &TECoverForm::SBLocationClick);
    connect(SpeedButton1, &QPushButton::clicked, this, &TECoverForm::SpeedButton1Click);
    connect(VelixBtn, &QPushButton::clicked, this, &TECoverForm::VelixBtnClick);
    connect(DBCheckBox1, &QCheckBox::clicked, this, &TECoverForm::DBCheckBox1Click);
    connect(BitBtn1, &QPushButton::clicked, this, &TECoverForm::BitBtn1Click);
    // The handler hangs on the field link's exit signal rather than on the edit itself; the link
    // is found as a child of the edit.
    for (QWidget *w : std::initializer_list<QWidget *>{DBE_EcoAge})
        if (auto *link = w->findChild<orv::dataui::FieldLink *>())
            connect(link, &orv::dataui::FieldLink::exited, this, &TECoverForm::DBE_EcoAgeExit);
}

void TECoverForm::showEvent(QShowEvent *event)
{
    TOrvaneReportForm::showEvent(event);
    // Qt sends a show event each time the page becomes visible again, but the set-up in FormShow
    // must run once, or it would reset controls the user has changed.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

// Sets everything that needs the row's values on screen. CoverShown turns true only after the
// summaries and boxes are filled, and the contractor edition leaves before the coverage controls,
// which it hides.
void TECoverForm::FormShow()
{
    // 1.
    GBCoverage->setTitle(QStringLiteral("Contents Coverage Information"));
    GBCoverage->show();
    SBDepTable->show();
    EClaimDate->hide();
    GBBreakOut->show();
    DBCheckBox1->setEnabled(true);
    // A blank TrackMold would show the box undetermined. It is made plainly unticked first, since
    // the two lines below take the combo's state from the box.
    if (est("TrackMold")->isNull())
        DBCheckBox1->setChecked(false);
    dbluClmBrkOut->setVisible(DBCheckBox1->checkState() == Qt::Checked);
    dbluClmBrkOut->setEnabled(DBCheckBox1->checkState() == Qt::Checked);
    // 2.
    ShowDepreciationSummary();
    ArrangeDatabaseBox();
    if (m_contractor)
        showContractorCoverage();
    else
        CBCov->show();
    ShowGMTHints();
    if (!est("LFBasis")->asString().isEmpty())
        ELFBasis->setToolTip(est("LFBasis")->asString());
    // 3.
    CoverShown = true;
    if (DetailsOpenedByMouse)
        EName->setFocus();
    // 4. and 5.
    if (m_contractor)
        return;
    enableCoverageControls();
    // Has to follow enableCoverageControls, which sets the same two RC boxes from the coverage box
    // and would undo what is done here.
    if (m_contents) {
        CBRcc->setEnabled(false);
        CBForceRcc->setText(QStringLiteral("Insured Has RC Policy for Contents"));
        if (IsFlood)
            CBForceRcc->setEnabled(false);
    }
}

// Drops the filter from the constructor, which could hide the wanted row, and looks the coverage
// up by its key. A found row goes into edit mode and stays there until FormClose posts it; if none
// is found, a notice takes the place of the edits.
void TECoverForm::showContractorCoverage()
{
    // The inventory's own coverage terms are changed here rather than chosen.
    m_coverage->setFiltered(false);
    if (m_coverage->findKey({est("Coverage")->asInteger()})) {
        AbortIfFailed(SafeEdit(m_coverage.get(), kMsgEdit));
        m_coverageSource->setDataSet(m_coverage.get());
        for (QWidget *w : std::initializer_list<QWidget *>{LCoverage, LDeductible, ECoverageLimit, ECoverageDeductible})
            w->show();
        LNoCoverage->hide();
    } else {
        LNoCoverage->setText(QStringLiteral("\r\n\r\nNo Coverage Information\r\nTied To This Inventory"));
        LNoCoverage->show();
    }
}

// Makes the other coverage controls follow the coverage box. For a flood policy on an estimate
// where IsAPSEstimate() is true, both RC boxes stay disabled even with coverage on, while the
// lookup and the forms box are enabled.
void TECoverForm::enableCoverageControls()
{
    // A blank field shows the box undetermined, which is not "checked".
    const bool on = CBCov->checkState() == Qt::Checked;
    Coveragelookup->setEnabled(on);
    PaintEntryBox(Coveragelookup, on);
    CBUseOnForms->setEnabled(on);
    const bool rcc = on && !(IsFlood && IsAPSEstimate());
    CBRcc->setEnabled(rcc);
    CBForceRcc->setEnabled(rcc);
}

void TECoverForm::CBCovClick()
{
    enableCoverageControls();
    // Opens the list at once so that ticking the box leads straight to choosing a coverage;
    // unticking only disables the controls.
    if (CBCov->checkState() == Qt::Checked && CoverShown && isVisible())
        Coveragelookup->showPopup();
}

// Looks for rules in deps.db afresh on each call, so it must run again after the depreciation
// editor closes. The flags on the estimate count only when rules exist: DepByScope false with
// DepByAge true then reads "Trade with Age", but without any rule row the name and method are both
// "None".
void TECoverForm::ShowDepreciationSummary()
{
    CBDepMatOnly->setVisible(!m_contents);
    LDepMatOnly->setVisible(!m_contents);
    HasRules = anyRow(claimFolder(), QStringLiteral("deps.db"), QStringLiteral("EstimateID = ") + QString::number(estimateId()),
                      999, false);
    LDepName->setText(HasRules ? est("DepTableName")->asString() : QStringLiteral("None"));
    QString method = QStringLiteral("None");
    if (HasRules) {
        const bool scope = est("DepByScope")->asBoolean();
        const bool age = est("DepByAge")->asBoolean();
        method = scope ? (age ? QStringLiteral("Scope with Age") : QStringLiteral("Scope"))
                       : (age ? QStringLiteral("Trade with Age") : QStringLiteral("Trade"));
    }
    LDepMethod->setText(method);
    CBDepMatOnly->setChecked(HasRules && est("DepMatOnly")->asBoolean());
}

void TECoverForm::ArrangeDatabaseBox()
{
    // A building estimate's database box has room for the burden box and the risk box
    // follows the depreciation box; a contents inventory has neither.
    GBRisk->setVisible(!m_contents);
    GBDatabase->layout()->setSpacing(m_contents ? 2 : 6);
}

// Gives each of the two name edits a tooltip only when its text is cut off. It measures real
// widths, so it must be called again after the names change. With a contents width of 200 and no
// text margins the room is 196: a text 197 wide gets the tooltip, one of 196 has it cleared.
void TECoverForm::ShowGMTHints()
{
    for (QLineEdit *e : {EDB, EGMT}) {
        const QString text = e->text();
        const int width = QFontMetrics(e->font()).horizontalAdvance(text);
        const int room = e->contentsRect().width() - e->textMargins().left() - e->textMargins().right() - 4;
        e->setToolTip(width > room ? text : QString());
    }
}

// Keeps the outline in step while the user types. It renames the current outline item, relying on
// that item being this estimate; the field itself is written by the edit's link.
void TECoverForm::ENameChange()
{
    if (m_destroying || !m_outline)
        return;
    if (QTreeWidgetItem *node = m_outline->currentItem())
        node->setText(0, EName->text());
}

// Fills a blank Age from the economic age when the user leaves the edit, and does not replace an
// Age that is already there. The value is rounded to a whole number, halves away from zero, so
// 12.5 becomes 13. The row is posted to store it and then put back in edit mode.
void TECoverForm::DBE_EcoAgeExit()
{
    if (est("EconomicAge")->isNull() || !est("Age")->isNull())
        return;
    AbortIfFailed(SafeEdit(EstimateTable, kMsgEdit));
    est("Age")->setAsFloat(std::round(est("EconomicAge")->asFloat()));
    AbortIfFailed(SafePost(EstimateTable, kMsgEdit));
    AbortIfFailed(SafeEdit(EstimateTable, kMsgEdit));
}

void TECoverForm::SBRiskClick()
{
    // Moving the focus ends an entry still open in another edit, so that its value, and the Age
    // that DBE_EcoAgeExit may derive, reach the row before it is posted for the risk dialog.
    EName->setFocus();
    AbortIfFailed(SafePost(EstimateTable, kMsgEdit));
    {
        std::unique_ptr<TPFRisk> risk(TPFRisk::CreateForCover(this, 0, GetClaimDir()));
        orv::controls::ShowModal(*risk);
    }
    // The dialog is destroyed at the end of the block above, so it is gone before the page edits
    // the row again.
    AbortIfFailed(SafeEdit(EstimateTable, kMsgEdit));
}

// Returns true without asking when the estimate is not a supplement, so callers can use it as a
// plain condition. For a supplement, any answer but Yes counts as a refusal.
bool TECoverForm::askSupplement(const QString &what, const QString &question)
{
    if (!est("IsSupplement")->asBoolean())
        return true;
    return orv::Messages().messageDlg(QStringLiteral("This estimate is a supplemental estimate.\nChanging the ") + what +
                                          QStringLiteral(" may affect items in the original estimate.\n\n") + question,
                                      orv::MsgDlgType::Confirmation, orv::mbYes | orv::mbNo) == orv::mrYes;
}

void TECoverForm::SBDepTableClick()
{
    // The two checks are separate so that the message names what is missing; a null registry
    // counts as no database chosen.
    if (!DBRegistry || !DBRegistry->DatabaseSelected) {
        orv::Messages().messageDlg(QStringLiteral("A Database and Global Mod Table Must Be Chosen"),
                                   orv::MsgDlgType::Information, orv::mbOK);
        return;
    }
    if (!DBRegistry->GMTSelected) {
        orv::Messages().messageDlg(QStringLiteral("A Global Mod Table For Selected Database Must Be Chosen"),
                                   orv::MsgDlgType::Information, orv::mbOK);
        return;
    }
    {
        std::unique_ptr<TFLocalDepEdit> editor(
            TFLocalDepEdit::CreateForEstimate(this, EstimateTable, EstimateTable->databaseName()));
        // Without line items there is nothing to re-apply the rules to, so the modal result is
        // dropped.
        if (!HasLineItems) {
            orv::controls::ShowModal(*editor);
        } else if (askSupplement(QStringLiteral("Depreciation Table"),
                                 QStringLiteral("Continue with Depreciation Table change(s) ?"))) {
            // The result gives the mode of the global change: OK is 0, Yes is 1, No is 2. Any
            // other way of closing leaves the line items as they are.
            switch (orv::controls::ShowModal(*editor)) {
            case orv::mrOk: RunGlobalChange(0, 2); break;
            case orv::mrYes: RunGlobalChange(1, 2); break;
            case orv::mrNo: RunGlobalChange(2, 2); break;
            default: break;
            }
        } else {
            // The user refused, so the editor, which already exists, is never shown; its closing
            // step is called directly because no dialog run will do it.
            editor->FormClose();
        }
    }
    AbortIfFailed(SafeEdit(EstimateTable, kMsgEdit));
    ShowDepreciationSummary();
}

// Takes one of two ways. With neither line items nor depreciation rules, both the database and the
// GMT can be chosen freely. Otherwise only the GMT and the overhead and burden switches can
// change, and the modal result decides whether existing items are repriced.
void TECoverForm::SBDatabaseClick()
{
    // 1. and 2.
    HasRules = anyRow(claimFolder(), QStringLiteral("deps.db"), QStringLiteral("EstimateID = ") + QString::number(estimateId()),
                      999, false);
    if (!HasLineItems && !HasRules) {
        if (PickEstimateDatabase()) {
            AbortIfFailed(SafeEdit(EstimateTable, kMsgDatabaseEdit));
            est("IncludeOP")->setAsBoolean(true);
            est("IncludeBurden")->setAsBoolean(true);
            // Both names are written together or both are blanked, so the row never takes a
            // database name from a registry whose selection is incomplete.
            const bool both = DBRegistry && DBRegistry->Selected;
            est("DatabaseName")->setAsString(both ? DBRegistry->GetDatabaseName() : QString());
            est("GMTName")->setAsString(both ? DBRegistry->GetGMTName() : QString());
            ChangeLocs();
        } else if (DBRegistry) {
            // Nothing was picked, so the registry is set back to the names still held by the row;
            // otherwise later dialogs could work with a selection the estimate does not have.
            DBRegistry->Select(est("DatabaseName")->asString(), est("GMTName")->asString());
        }
        ShowGMTHints();
        return;
    }
    // 3.
    if (!askSupplement(QStringLiteral("GMT"), QStringLiteral("Continue with GMT change ?")))
        return;
    // Kept before the dialog can overwrite GMTName, for the comparison in the mrIgnore case.
    const QString oldGmt = est("GMTName")->asString();
    // 4.
    const QString database = est("DatabaseName")->asString().toUpper();
    // The name was put in upper case above, so the match ignores case. For these two databases the
    // conversion dialog replaces the GMT change altogether, and the method ends there.
    if (database == QStringLiteral("VELTRUM COMMERCIAL/RESIDENTIAL") || database == QStringLiteral("VELTRUM COMMERCIAL")) {
        CoverShown = false;
        std::unique_ptr<TFormVeltrum2KVAEst> convert(TFormVeltrum2KVAEst::CreateForEstimate(this, EstimateTable));
        orv::controls::ShowModal(*convert);
        return;
    }
    // 5.
    int result = orv::mrCancel;
    {
        TDBChanger changer(this);
        result = orv::controls::ShowModal(changer);
        // Every result but Cancel stores the GMT and the two switches, including mrIgnore, which
        // keeps existing items unchanged. They are posted before any global change starts.
        if (result != orv::mrCancel) {
            AbortIfFailed(SafeEdit(EstimateTable, 999));
            est("GMTName")->setAsString(changer.CBGMT->currentText());
            est("IncludeOP")->setAsBoolean(changer.CBOP->isChecked());
            est("IncludeBurden")->setAsBoolean(changer.CBBurden->isChecked());
            AbortIfFailed(SafePost(EstimateTable, 999));
        }
    }
    switch (result) {
    case orv::mrOk:
    case orv::mrYes:
    case orv::mrNo: {
        // ChangeLocs runs its dialog while the arguments are worked out, so the location factors
        // are settled before the global change begins. For example, mrYes with a changed labor
        // factor gives RunGlobalChange(1, 29); with no factor changed it gives RunGlobalChange(1,
        // 1).
        const quint8 mode = result == orv::mrOk ? 0 : result == orv::mrYes ? 1 : 2;
        RunGlobalChange(mode, ChangeLocs() ? 29 : 1);
        break;
    }
    case orv::mrIgnore:
        // Items already present are left alone, so the user is told that only new ones follow the
        // new table. Choosing the same GMT again needs no factors and no notice.
        if (est("GMTName")->asString() != oldGmt) {
            ChangeLocs();
            orv::Messages().messageDlg(
                QStringLiteral("Any Line Items Added to This Estimate Will Reflect\nPricing Updates Found in The Selected "
                               "Global Mod Table.\nYou Can Use Global Update To Correct Any Additions If Desired."),
                orv::MsgDlgType::Information, orv::mbOK);
        }
        break;
    default: break;
    }
    // The ways here leave the row in different states: a cancelled dialog never posted it, the
    // others did. The test avoids a second edit on a row already being edited.
    if (!IsInEditMode(EstimateTable))
        AbortIfFailed(SafeEdit(EstimateTable, kMsgEdit));
    // 6.
    ShowGMTHints();
}

// Shows the location factors and returns true only if the dialog was closed with OK, Yes or No and
// at least one of the three factors changed. Without a complete registry selection it returns
// false and shows nothing.
bool TECoverForm::ChangeLocs()
{
    if (!DBRegistry || !DBRegistry->Selected)
        return false;
    std::unique_ptr<TForm_LocFacC> factors(
        TForm_LocFacC::CreateForEstimate(this, EstimateTable, m_contents, EstimateTable->databaseName()));
    const int result = orv::controls::ShowModal(*factors);
    return (result == orv::mrOk || result == orv::mrYes || result == orv::mrNo) &&
           (factors->MaterialChanged || factors->LaborChanged || factors->EquipmentChanged);
}

// Gives true when both database and GMT are chosen; otherwise it shows one message. A null
// registry takes the second text, since the test stops before reading DatabaseSelected.
bool TECoverForm::registryComplete(const QString &gmtMissing, const QString &bothMissing)
{
    if (DBRegistry && DBRegistry->Selected)
        return true;
    orv::Messages().messageDlg(DBRegistry && DBRegistry->DatabaseSelected ? gmtMissing : bothMissing,
                               orv::MsgDlgType::Information, orv::mbOK);
    return false;
}

void TECoverForm::SBLocationClick()
{
    if (!registryComplete(QStringLiteral("A GMT For Selected Database Must Be Chosen"),
                          QStringLiteral("A Database and GMT Must Be Chosen")))
        return;
    {
        std::unique_ptr<TForm_LocFacC> factors(
            TForm_LocFacC::CreateForEstimate(this, EstimateTable, m_contents, EstimateTable->databaseName()));
        // As with the depreciation table, an estimate without line items needs no global change,
        // and a supplement is asked about before the dialog is shown.
        if (!HasLineItems) {
            orv::controls::ShowModal(*factors);
        } else if (askSupplement(QStringLiteral("Location Factors"),
                                 QStringLiteral("Continue with Location Factor change ?"))) {
            const int result = orv::controls::ShowModal(*factors);
            // A global change runs only when a factor really changed, so pressing OK on untouched
            // factors does not recalculate the items. The flags are read from the dialog, which
            // therefore has to live until the end of this block.
            if (factors->MaterialChanged || factors->LaborChanged || factors->EquipmentChanged) {
                if (result == orv::mrOk)
                    RunGlobalChange(0, 28);
                else if (result == orv::mrYes)
                    RunGlobalChange(1, 28);
                else if (result == orv::mrNo)
                    RunGlobalChange(2, 28);
            }
        }
    }
    if (!IsInEditMode(EstimateTable))
        AbortIfFailed(SafeEdit(EstimateTable, kMsgEdit));
    // The basis may be new after the dialog, and its tooltip is set by hand, so it is refreshed
    // here as in FormShow.
    if (!est("LFBasis")->asString().isEmpty())
        ELFBasis->setToolTip(est("LFBasis")->asString());
}

void TECoverForm::SpeedButton1Click()
{
    ShowHelpTopic(m_helpContext);
}

void TECoverForm::VelixBtnClick()
{
    velixDialog()(this);
}

// Ticking the box prepares the breakout and stores a default; unticking it deletes the estimate's
// breakout sub-estimates after a question. Those deletions are made at once and do not wait for
// the page to close.
void TECoverForm::DBCheckBox1Click()
{
    const QString folder = GetClaimDir();
    if (DBCheckBox1->isChecked()) {
        dbluClmBrkOut->show();
        dbluClmBrkOut->setEnabled(true);
        CopyEmptyClaimComponent(folder, QStringLiteral("subest"));
        // Only an empty breakout gets the default, so a name chosen earlier survives unticking and
        // ticking again. The row is posted straight away and returns to edit mode only if it was
        // in it before.
        if (est("ClmBrkOut")->asString().isEmpty()) {
            const bool wasEditing = IsInEditMode(EstimateTable);
            if (!wasEditing)
                AbortIfFailed(SafeEdit(EstimateTable, kMsgEdit));
            est("TrackMold")->setAsBoolean(true);
            est("ClmBrkOut")->setAsString(QStringLiteral("Mold"));
            AbortIfFailed(SafePost(EstimateTable, kMsgEdit));
            if (wasEditing)
                AbortIfFailed(SafeEdit(EstimateTable, kMsgEdit));
        }
    } else {
        const QString path = ResolvePath(folder, QStringLiteral("subest.db"));
        // A claim without this table has no sub-estimates to delete, so there is nothing to ask
        // and only the combo is hidden.
        if (QFileInfo::exists(path)) {
            Table subEst(folder, QStringLiteral("subest.db"));
            SafeCloseScope closeIt(&subEst);
            AbortIfFailed(SafeOpen(&subEst, 999));
            // Limits the cursor to this estimate and to types 1 and 2. The loop below deletes
            // everything the cursor shows, so widening this filter would delete other rows as
            // well.
            subEst.setFilter(QStringLiteral("(EstimateID = %1) and ((SubEstimateType = 1) or (SubEstimateType = 2))")
                                 .arg(estimateId()));
            subEst.setFiltered(true);
            // A stray click would lose the breakouts, so it is asked first; No keeps the box.
            if (!subEst.isEmpty() &&
                orv::Messages().messageDlg(
                    QStringLiteral("Unchecking Break Out Items deletes the breakout sub-estimates of this estimate. Continue?"),
                    orv::MsgDlgType::Confirmation, orv::mbYes | orv::mbNo) != orv::mrYes) {
                // setChecked does not send clicked, so restoring the tick does not start this
                // handler again. Returning here leaves the combo visible and the rows in place.
                DBCheckBox1->setChecked(true);
                return;
            }
            subEst.first();
            // Each deletion takes a row out of the filtered set, so the loop needs no next():
            // three rows take three passes. A failed deletion goes to AbortIfFailed instead of
            // being tried again.
            while (!subEst.isEmpty())
                AbortIfFailed(SafeDelete(&subEst, 999));
        }
        dbluClmBrkOut->hide();
        dbluClmBrkOut->setEnabled(false);
    }
}

void TECoverForm::BitBtn1Click()
{
    SpellCheckMemo(this, ENotes);
}

// Closes the page's data at most once, however often it is called, and its result is false in
// either case.
bool TECoverForm::CloseDocument()
{
    if (!m_closed)
        FormClose();
    return false;
}

// Posts the estimate first, then settles the coverage, and closes the tables last, because the
// coverage mark still needs its cursor.
void TECoverForm::FormClose()
{
    // Set before any step that can fail, so that after a failure the destructor does not run the
    // whole closing a second time.
    m_closed = true;
    // 1.
    AbortIfFailed(SafePost(EstimateTable, kMsgClosePost));
    // 2.
    if (m_contractor) {
        if (m_coverage)
            AbortIfFailed(SafePost(m_coverage.get(), kMsgEdit));
    } else if (m_coverage && est("ApplyCoverage")->asBoolean()) {
        // Takes back the release made in the constructor, now for whichever coverage the row
        // holds. If it cannot be marked, the estimate must not claim it, so ApplyCoverage is
        // turned off; the row was posted above and needs its own edit and post for that.
        if (!MarkCoverageInUse(m_coverage.get(), est("Coverage")->asInteger(), true, kMsgEdit)) {
            AbortIfFailed(SafeEdit(EstimateTable, kMsgClosePost));
            est("ApplyCoverage")->setAsBoolean(false);
            AbortIfFailed(SafePost(EstimateTable, kMsgClosePost));
        }
    }
    // 3.
    if (m_coverage)
        AbortIfFailed(SafeClose(m_coverage.get(), kMsgCloseCoverage));
    if (m_breakouts && m_breakouts->active())
        m_breakouts->close();
}
