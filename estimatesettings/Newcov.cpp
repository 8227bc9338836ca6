/*
 * Edits a claim's policy terms and its coverages, each row with an optional subcoverage, in one
 * modal dialog. Coverages and subcoverages are rows of the same Coverage.db, told apart by Parent:
 * 0 for a coverage, otherwise the UniqueTransaction of the coverage it belongs to. Moving to
 * another coverage row posts the open subcoverage, filters the subcoverage table anew and sets up
 * the entry boxes to suit. Picking a policy type copies that policy's template coverages into the
 * claim. When the dialog is gone, the claim's coverages are applied.
 */
#include "estimatesettings/Newcov.h"

#include "appcore/Edition.h"
#include "claims/LossInf.h"
#include "controls/ModalRunner.h"
#include "controls/XxDBDate.h"
#include "estimate/ClaimFigures.h"
#include "estimatesettings/ScreenSupport.h"
#include "foundation/DataRoot.h"
#include "foundation/HelpTopics.h"
#include "foundation/SafeOps.h"
#include "platform/core/Errors.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataGrid.h"
#include "platform/dataui/DataSource.h"
#include "platform/dataui/FieldLink.h"
#include "platform/dataui/LookupComboLink.h"
#include "platform/db/Table.h"

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using orv::dataui::DataSource;
using orv::dataui::FieldLink;
using orv::db::Table;

namespace {
// These numbers go to the Safe calls as their message ids: 999 in general, and 2004 and 2005 for
// the posts and closes in FormClose.
constexpr int kMsgId = 999;
constexpr int kMsgClosePost = 2004;
constexpr int kMsgClose = 2005;

// Each choice is a label and a number parted by a tab: "% of Coverage\t2" shows "% of Coverage"
// and holds 2 as its item data. A choice without a number would hold 0, the value pickValue gives
// for no selection. An empty list just clears the box.
void fillPickList(QComboBox *combo, const QStringList &choices)
{
    combo->clear();
    for (const QString &c : choices) {
        const QStringList parts = c.split(QLatin1Char('\t'));
        combo->addItem(parts.value(0), parts.value(1).toInt());
    }
}

// Returns 0 when nothing is selected. The type lists number their choices from 1, so the change
// handlers can take 0 as "leave the boxes as they are".
int pickValue(QComboBox *combo)
{
    return combo->currentIndex() < 0 ? 0 : combo->currentData().toInt();
}

// Counts under the table's current filter: for SubcoverageTable the answer concerns the current
// coverage, provided filterSubcoverages has run for it. The open state is tested first, so a
// closed table simply has no rows.
bool hasRows(Table *t)
{
    return t->active() && !t->isEmpty();
}
} // namespace

// Builds the boxes and their links first, then connects the signals, and only at the end opens the
// tables and fills the dialog. DSClaim has no data set until that last part.
TFNewCoverage::TFNewCoverage(QWidget *owner) : TFormDialog(owner)
{
    setObjectName(QStringLiteral("TFNewCoverage"));
    setWindowTitle(QStringLiteral("Coverage Entry Worksheet"));
    const QString claimDir = GetClaimDir();
    // Three cursors on one file: CoverageTable walks the coverages, SubcoverageTable the rows
    // below the current one, and LUTable fills the "Incl. In Coverage" list. Each has its own
    // filter and position, so a change made through one calls for a refresh of the others.
    CoverageTable = new Table(claimDir, QStringLiteral("Coverage.db"), this);
    SubcoverageTable = new Table(claimDir, QStringLiteral("Coverage.db"), this);
    LUTable = new Table(claimDir, QStringLiteral("Coverage.db"), this);
    PolicyTable = new Table(QLatin1String(kDataRootAlias), QStringLiteral("policies.db"), this);
    DSClaim = new DataSource(this);
    DSCoverage = new DataSource(CoverageTable, this);
    DSSub = new DataSource(SubcoverageTable, this);

    auto *page = new QVBoxLayout(this);
    auto named = [](QWidget *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    auto edit = [&](const char *name, DataSource *source, const char *field) {
        auto *e = new QLineEdit(this);
        named(e, name);
        orv::dataui::linkLineEdit(e, source, QLatin1String(field));
        return e;
    };
    auto pick = [&](const char *name, DataSource *source, const char *field, const QStringList &choices) {
        auto *c = new QComboBox(this);
        named(c, name);
        fillPickList(c, choices);
        orv::dataui::linkComboBox(c, source, QLatin1String(field));
        return c;
    };

    // The policy on the claim's row.
    auto *policy = new QGridLayout;
    LUPolicy = new QComboBox(this);
    named(LUPolicy, "LUPolicy");
    LUPolicy->setEditable(true);
    EPolicyNumber = edit("EPolicyNumber", DSClaim, "PolicyNumber");
    EForms = edit("EForms", DSClaim, "forms");
    efrom = new orv::controls::TXXDateDBEdit(this);
    named(efrom, "efrom");
    efrom->SetDataSource(DSClaim);
    efrom->SetDataField(QStringLiteral("policyfrom"));
    eto = new orv::controls::TXXDateDBEdit(this);
    named(eto, "eto");
    eto->SetDataSource(DSClaim);
    eto->SetDataField(QStringLiteral("policyto"));
    policy->addWidget(new QLabel(QStringLiteral("Policy Type"), this), 0, 0);
    policy->addWidget(LUPolicy, 0, 1);
    policy->addWidget(new QLabel(QStringLiteral("Policy Number"), this), 1, 0);
    policy->addWidget(EPolicyNumber, 1, 1);
    policy->addWidget(new QLabel(QStringLiteral("Forms"), this), 2, 0);
    policy->addWidget(EForms, 2, 1);
    policy->addWidget(new QLabel(QStringLiteral("Policy From"), this), 0, 2);
    policy->addWidget(efrom, 0, 3);
    policy->addWidget(new QLabel(QStringLiteral("Policy To"), this), 1, 2);
    policy->addWidget(eto, 1, 3);
    LStatusCaption = new QLabel(QStringLiteral("Status:"), this);
    named(LStatusCaption, "LStatusCaption");
    LStatus = new QLabel(this);
    named(LStatus, "LStatus");
    policy->addWidget(LStatusCaption, 2, 2);
    policy->addWidget(LStatus, 2, 3);
    page->addLayout(policy);

    auto *middle = new QHBoxLayout;
    CoverageGrid = new orv::dataui::DataGrid(this);
    named(CoverageGrid, "CoverageGrid");
    CoverageGrid->setReadOnly(true);
    CoverageGrid->setRowSelect(true);
    CoverageGrid->setTitleClickSorts(false);
    orv::dataui::GridColumn titleColumn, descriptionColumn;
    titleColumn.fieldName = titleColumn.title = QStringLiteral("Title");
    titleColumn.width = 19;
    descriptionColumn.fieldName = descriptionColumn.title = QStringLiteral("Description");
    descriptionColumn.width = 20;
    CoverageGrid->setColumns({titleColumn, descriptionColumn});
    CoverageGrid->setDataSource(DSCoverage);
    middle->addWidget(CoverageGrid, 1);

    auto *fields = new QVBoxLayout;
    auto *main = new QGroupBox(QStringLiteral("Coverage"), this);
    auto *mg = new QGridLayout(main);
    ECTitle = edit("ECTitle", DSCoverage, "Title");
    ECdesc = edit("ECdesc", DSCoverage, "Description");
    // With a single choice there is nothing to pick, and SwitchGroups keeps this box disabled even
    // when a coverage exists.
    eclimittype = pick("eclimittype", DSCoverage, "LimitType", {QStringLiteral("Whole Limit\t1")});
    eclimit = edit("eclimit", DSCoverage, "LimitAmount");
    ecdedtype = pick("ecdedtype", DSCoverage, "DeductibleType",
                     {QStringLiteral("Whole Deductible\t1"), QStringLiteral("% of Coverage\t2"),
                      QStringLiteral("Incl. in Other Cov.\t3")});
    ecded = new QLineEdit(this);
    named(ecded, "ecded");
    // The link is kept because the box serves two fields: ecdedtypeChange points it at
    // DeductibleAmount or DeductiblePercent.
    m_dedLink = orv::dataui::linkLineEdit(ecded, DSCoverage, QStringLiteral("DeductibleAmount"));
    // Starts without choices; BuildParentList fills it from the claim's own coverages.
    ecdparent = pick("ecdparent", DSCoverage, "DeductibleParent", {});
    LDed = new QLabel(QStringLiteral("Deductible Amount"), this);
    named(LDed, "LDed");
    int r = 0;
    for (auto [caption, w] : {std::pair<const char *, QWidget *>{"Title", ECTitle}, {"Description", ECdesc},
                              {"Limit Type", eclimittype}, {"Limit Amount", eclimit}, {"Deductible Type", ecdedtype}}) {
        mg->addWidget(new QLabel(QLatin1String(caption), main), r, 0);
        mg->addWidget(w, r++, 1);
    }
    mg->addWidget(LDed, r, 0);
    mg->addWidget(ecded, r, 1);
    mg->addWidget(ecdparent, r, 1);
    // The two share their place: the coverage list shows only for "Incl. In Coverage".
    ecdparent->hide();
    fields->addWidget(main);

    auto *sub = new QGroupBox(QStringLiteral("Subcoverage"), this);
    auto *sg = new QGridLayout(sub);
    esdesc = edit("esdesc", DSSub, "Description");
    eslimittype = pick("eslimittype", DSSub, "LimitType",
                       {QStringLiteral("% of Parent Cov.\t1"), QStringLiteral("$$ of Parent Cov.\t2")});
    eslimit = new QLineEdit(this);
    named(eslimit, "eslimit");
    // Also kept for switching: eslimittypeChange moves the box between LimitPercent and
    // LimitAmount.
    m_subLimitLink = orv::dataui::linkLineEdit(eslimit, DSSub, QStringLiteral("LimitPercent"));
    esdedtype = pick("esdedtype", DSSub, "DeductibleType",
                     {QStringLiteral("Whole Deductible\t1"), QStringLiteral("Shared Deductible\t2")});
    esded = edit("esded", DSSub, "DeductibleAmount");
    LSLimit = new QLabel(QStringLiteral("Limit %"), this);
    named(LSLimit, "LSLimit");
    LSDed = new QLabel(QStringLiteral("Deductible Amount"), this);
    named(LSDed, "LSDed");
    sg->addWidget(new QLabel(QStringLiteral("Description"), sub), 0, 0);
    sg->addWidget(esdesc, 0, 1);
    sg->addWidget(new QLabel(QStringLiteral("Limit Type"), sub), 1, 0);
    sg->addWidget(eslimittype, 1, 1);
    sg->addWidget(LSLimit, 2, 0);
    sg->addWidget(eslimit, 2, 1);
    sg->addWidget(new QLabel(QStringLiteral("Deductible Type"), sub), 3, 0);
    sg->addWidget(esdedtype, 3, 1);
    sg->addWidget(LSDed, 4, 0);
    sg->addWidget(esded, 4, 1);
    fields->addWidget(sub);
    middle->addLayout(fields, 1);
    page->addLayout(middle, 1);

    auto *buttons = new QHBoxLayout;
    SBClaim = new QPushButton(QStringLiteral("New Coverage"), this);
    named(SBClaim, "SBClaim");
    SpeedButton1 = new QPushButton(QStringLiteral("Delete Coverage"), this);
    named(SpeedButton1, "SpeedButton1");
    SpeedButton2 = new QPushButton(QStringLiteral("Click Here To Define Subcoverage"), this);
    named(SpeedButton2, "SpeedButton2");
    ExitBtn = new QPushButton(QStringLiteral("Done"), this);
    named(ExitBtn, "ExitBtn");
    for (QPushButton *b : {SBClaim, SpeedButton1, SpeedButton2, ExitBtn})
        buttons->addWidget(b);
    page->addLayout(buttons);

    connect(SBClaim, &QPushButton::clicked, this, &TFNewCoverage::SBClaimClick);
    connect(SpeedButton1, &QPushButton::clicked, this, &TFNewCoverage::SpeedButton1Click);
    connect(SpeedButton2, &QPushButton::clicked, this, &TFNewCoverage::SpeedButton2Click);
    connect(ExitBtn, &QPushButton::clicked, this, &TFNewCoverage::ExitBtnClick);
    // QComboBox::activated comes from a choice by the user, not from a value set by code. That is
    // why the type handlers are also called directly after a row change.
    connect(LUPolicy, &QComboBox::activated, this, [this] { LUPolicyCloseUp(); });
    connect(ecdedtype, &QComboBox::activated, this, &TFNewCoverage::ecdedtypeChange);
    connect(esdedtype, &QComboBox::activated, this, &TFNewCoverage::esdedtypeChange);
    connect(eslimittype, &QComboBox::activated, this, &TFNewCoverage::eslimittypeChange);
    connect(CoverageGrid, &QAbstractItemView::doubleClicked, this, &TFNewCoverage::CoverageGridDblClick);
    // A signal that names a field is about that one field and is passed over. Without this test,
    // each such change would post the subcoverage and filter it again while the user is still
    // typing.
    connect(DSCoverage, &DataSource::dataChange, this, [this](orv::db::Field *field) {
        if (!field)
            DSCoverageDataChange();
    });
    connect(efrom->fieldLink(), &FieldLink::exited, this, &TFNewCoverage::efromExit);
    connect(eto->fieldLink(), &FieldLink::exited, this, &TFNewCoverage::etoExit);
    // Leaves the subcoverage row in edit state, so code that posts both tables must post
    // CoverageTable first and SubcoverageTable after it. The other way round, the copied title
    // would stay unposted.
    CoverageTable->beforePost = [this](orv::db::DataSet &) {
        // The sub-coverage carries its coverage's title.
        if (!hasRows(SubcoverageTable))
            return;
        AbortIfFailed(SafeEdit(SubcoverageTable, kMsgId));
        SubcoverageTable->fieldByName(QStringLiteral("Title"))
            ->setAsString(CoverageTable->fieldByName(QStringLiteral("Title"))->asString());
    };

    // FormCreate.
    m_settingPolicy = false;
    DSClaim->setDataSet(FolderTable);
    for (Table *t : {PolicyTable, LUTable, SubcoverageTable, CoverageTable})
        AbortIfFailed(SafeOpen(t, kMsgId));
    // PolicyName is both the text shown and the value stored, so the claim row keeps the policy's
    // name and not its PolicyID. LUPolicyCloseUp looks the id up by that name.
    auto *policyLink = new orv::dataui::LookupComboLink(LUPolicy, DSClaim, QStringLiteral("typeofpolicy"));
    policyLink->setLookup(PolicyTable, QStringLiteral("PolicyName"), QStringLiteral("PolicyName"));
    // Keeps subcoverage rows out of the grid, since they carry their coverage's id in Parent.
    CoverageTable->setFilter(QStringLiteral("Parent = 0"));
    CoverageTable->setFiltered(true);
    CoverageTable->first();
    // Gives SubcoverageTable its filter before SwitchGroups asks whether it has rows. Unfiltered,
    // it would count the coverages themselves and enable the subcoverage boxes.
    DSCoverageDataChange();
    SwitchGroups();
    BuildParentList(false);
    m_helpContext = GetHelpTopic(QStringLiteral("Coverage Entry"));
    setProperty("helpContext", m_helpContext);
}

TFNewCoverage::~TFNewCoverage() = default;

// Turns entry boxes on or off as one: enabled state, place in the tab order, read-only state for
// line edits, and the painted look. Visibility is not touched; the type handlers look after that.
void TFNewCoverage::setGroup(std::initializer_list<QWidget *> group, bool enabled)
{
    for (QWidget *w : group) {
        w->setEnabled(enabled);
        w->setFocusPolicy(enabled ? Qt::StrongFocus : Qt::NoFocus);
        if (auto *e = qobject_cast<QLineEdit *>(w))
            e->setReadOnly(!enabled);
        PaintEntryBox(w, enabled);
    }
}

// Matches both groups to the rows that exist, so a claim without coverages offers no entry and no
// delete. The type handlers follow because the boxes' captions and visibility depend on the
// selected types; each returns at once if its table has no row.
void TFNewCoverage::SwitchGroups()
{
    setGroup({ECTitle, ECdesc, ecdedtype, eclimit, ecded, SpeedButton1}, hasRows(CoverageTable));
    setGroup({esdesc, eslimittype, esdedtype, eslimit, esded}, hasRows(SubcoverageTable));
    setGroup({eclimittype}, false);
    ecdedtypeChange();
    eslimittypeChange();
    esdedtypeChange();
}

// Refills the list of coverages whose deductible can include this one. With excludeCurrent and a
// current row 57, the filter becomes "(parent = 0) and (uniquetransaction <> 57)", so that a
// coverage is not offered itself.
void TFNewCoverage::BuildParentList(bool excludeCurrent)
{
    QString filter = QStringLiteral("(parent = 0)");
    if (excludeCurrent && hasRows(CoverageTable))
        filter += QStringLiteral(" and (uniquetransaction <> %1)")
                      .arg(CoverageTable->fieldByName(QStringLiteral("UniqueTransaction"))->asInteger());
    // LUTable is a cursor of its own, so rows added or retitled through CoverageTable are read in
    // here before the list is built.
    LUTable->refresh();
    LUTable->setFilter(filter);
    LUTable->setFiltered(true);
    // Emptying and refilling the box changes its selection several times. Blocked, those steps
    // send no signals that a listener could take for a choice by the user; the link is told to
    // show its value again afterwards.
    const QSignalBlocker block(ecdparent);
    ecdparent->clear();
    for (LUTable->first(); !LUTable->eof(); LUTable->next())
        ecdparent->addItem(LUTable->fieldByName(QStringLiteral("Title"))->asString(),
                           LUTable->fieldByName(QStringLiteral("UniqueTransaction"))->asInteger());
    if (auto *link = ecdparent->findChild<FieldLink *>())
        link->show();
}

// The status line is for one installation brand and comes from an ini file in the claim's folder.
// A missing file, key or value reads as an empty string and shows as "Unknown".
void TFNewCoverage::FormShow()
{
    const bool quenley = InstallationBrand == BrandQuenley;
    LStatusCaption->setVisible(quenley);
    LStatus->setVisible(quenley);
    if (quenley) {
        const QString status = orv::IniFile(QDir(GetClaimDir()).filePath(QStringLiteral("CovStatus.dat")))
                                   .readString(QStringLiteral("Coverage"), QStringLiteral("Status"), QString());
        LStatus->setText(status.isEmpty() ? QStringLiteral("Unknown") : status);
    }
}

// Narrows SubcoverageTable to the current coverage. With coverage 57 the filter is "parent = 57";
// without any coverage it is "parent = -1", which leaves the subcoverage boxes without a row.
void TFNewCoverage::filterSubcoverages()
{
    const int parent = hasRows(CoverageTable) ? CoverageTable->fieldByName(QStringLiteral("UniqueTransaction"))->asInteger() : -1;
    SubcoverageTable->setFilter(QStringLiteral("parent = ") + QString::number(parent));
    SubcoverageTable->setFiltered(true);
}

// SpeedButton2 both defines and removes, so its caption has to follow the same hasRows test that
// its click handler decides by.
void TFNewCoverage::captionSubButton()
{
    SpeedButton2->setText(hasRows(SubcoverageTable) ? QStringLiteral("Click Here To Remove Subcoverage")
                                                    : QStringLiteral("Click Here To Define Subcoverage"));
}

// Brings the lower half of the dialog in line with the current coverage. It returns while
// SubcoverageTable is closed, since coverage signals can arrive while the constructor is still
// opening tables.
void TFNewCoverage::DSCoverageDataChange()
{
    if (!SubcoverageTable->active())
        return;
    // Pending entries belong to the row of the coverage just left, so they are posted before the
    // filter turns to another parent.
    AbortIfFailed(SafePost(SubcoverageTable, kMsgId));
    filterSubcoverages();
    setGroup({esdesc, eslimittype, esdedtype, eslimit, esded}, hasRows(SubcoverageTable));
    eslimittypeChange();
    esdedtypeChange();
    ecdedtypeChange();
    captionSubButton();
}

// Names the policy type "User Defined" once coverages are changed by hand and no type has been
// chosen. A type already on the claim row is kept.
void TFNewCoverage::setEmptyPolicyType()
{
    if (!FolderTable || !FolderTable->fieldByName(QStringLiteral("TypeofPolicy"))->asString().isEmpty())
        return;
    // While this is set, LUPolicyCloseUp returns at once, so writing the name here cannot start a
    // copy of template coverages.
    m_settingPolicy = true;
    // If the claim row was already being edited, it stays in edit state with the new value,
    // leaving the post to whoever began the edit. Otherwise the change is posted here.
    const bool editing = FolderTable->state() == orv::db::DataSetState::Edit;
    AbortIfFailed(SafeEdit(FolderTable, kMsgId));
    FolderTable->fieldByName(QStringLiteral("TypeofPolicy"))->setAsString(QStringLiteral("User Defined"));
    if (!editing)
        AbortIfFailed(SafePost(FolderTable, kMsgId));
    m_settingPolicy = false;
}

// The subcoverage filter is set again last, because after the refresh another coverage may be the
// current one.
void TFNewCoverage::refreshTables()
{
    for (Table *t : {LUTable, CoverageTable, SubcoverageTable})
        t->refresh();
    filterSubcoverages();
}

// Stores the new coverage at once with default values, which gives it a place in the parent list,
// and then reopens it for editing. The previous coverage is posted first.
void TFNewCoverage::SBClaimClick()
{
    AbortIfFailed(SafePost(CoverageTable, kMsgId));
    AbortIfFailed(SafeAppend(CoverageTable, kMsgId));
    const auto set = [this](const char *f, const QVariant &v) { CoverageTable->fieldByName(QLatin1String(f))->setValue(v); };
    set("Parent", 0);
    set("Description", QString());
    set("Title", QStringLiteral("untitled"));
    set("LimitType", 1);
    set("LimitParent", 0);
    set("DeductibleType", 1);
    set("DeductibleParent", 0);
    // Must come before the post below. CoverageTable's beforePost copies the title to the current
    // subcoverage, so with the old filter still in force the previous coverage's subcoverage would
    // be renamed "untitled".
    SubcoverageTable->setFilter(QStringLiteral("parent = -1"));
    SubcoverageTable->setFiltered(true);
    AbortIfFailed(SafePost(CoverageTable, kMsgId));
    setGroup({ECTitle, ECdesc, ecdedtype, eclimit, ecded, SpeedButton1}, true);
    SubcoverageTable->refresh();
    LUTable->refresh();
    BuildParentList(false);
    setEmptyPolicyType();
    AbortIfFailed(SafeEdit(CoverageTable, kMsgId));
    DSCoverageDataChange();
}

// Deletes the current coverage and its subcoverages after a confirmation that shows title and
// description. Any answer but Yes changes nothing.
void TFNewCoverage::SpeedButton1Click()
{
    if (!hasRows(CoverageTable))
        return;
    const QString title = CoverageTable->fieldByName(QStringLiteral("Title"))->asString();
    const QString description = CoverageTable->fieldByName(QStringLiteral("Description"))->asString();
    if (orv::Messages().messageDlg(QStringLiteral("Delete [") + title + QStringLiteral(" - ") + description +
                                       QStringLiteral("]"),
                                   orv::MsgDlgType::Confirmation, orv::mbYes | orv::mbNo) != orv::mrYes)
        return;
    // The subcoverages go first, while the filter still selects them by this coverage's id;
    // deleting the coverage first would move the filter on and leave them behind. Open edits are
    // cancelled, not posted, as their rows are about to go.
    AbortIfFailed(SafeCancel(SubcoverageTable, kMsgId));
    SubcoverageTable->first();
    while (!SubcoverageTable->isEmpty())
        AbortIfFailed(SafeDelete(SubcoverageTable, kMsgId));
    AbortIfFailed(SafeCancel(CoverageTable, kMsgId));
    AbortIfFailed(SafeDelete(CoverageTable, kMsgId));
    refreshTables();
    if (hasRows(CoverageTable))
        AbortIfFailed(SafeEdit(CoverageTable, kMsgId));
    DSCoverageDataChange();
    SwitchGroups();
    setEmptyPolicyType();
    BuildParentList(false);
}

// A switch: removes the current subcoverage if there is one, otherwise defines one. The removal
// asks no question.
void TFNewCoverage::SpeedButton2Click()
{
    if (!hasRows(CoverageTable))
        return;
    if (hasRows(SubcoverageTable)) {
        AbortIfFailed(SafeCancel(SubcoverageTable, kMsgId));
        AbortIfFailed(SafeDelete(SubcoverageTable, kMsgId));
        LUTable->refresh();
        CoverageTable->refresh();
        setGroup({esdesc, eslimittype, esdedtype, eslimit, esded}, false);
        setEmptyPolicyType();
        BuildParentList(false);
        SpeedButton2->setText(QStringLiteral("Click Here To Define Subcoverage"));
        return;
    }
    // The coverage is posted before its id is read, so the new row's Parent refers to a stored
    // coverage.
    AbortIfFailed(SafePost(CoverageTable, kMsgId));
    const int id = CoverageTable->fieldByName(QStringLiteral("UniqueTransaction"))->asInteger();
    AbortIfFailed(SafeAppend(SubcoverageTable, kMsgId));
    // Type 1 is a limit in percent of the parent and type 2 a shared deductible, so LimitParent
    // and DeductibleParent both point at the coverage. With type 2, esdedtypeChange at the end
    // hides the deductible amount.
    const auto set = [this](const char *f, const QVariant &v) { SubcoverageTable->fieldByName(QLatin1String(f))->setValue(v); };
    set("Parent", id);
    set("Description", QStringLiteral("untitled"));
    set("Title", CoverageTable->fieldByName(QStringLiteral("Title"))->asString());
    set("LimitType", 1);
    set("LimitParent", id);
    set("DeductibleType", 2);
    set("DeductibleParent", id);
    AbortIfFailed(SafePost(SubcoverageTable, kMsgId));
    setGroup({esdesc, eslimittype, esdedtype, eslimit, esded}, true);
    LUTable->refresh();
    setEmptyPolicyType();
    AbortIfFailed(SafeEdit(SubcoverageTable, kMsgId));
    SpeedButton2->setText(QStringLiteral("Click Here To Remove Subcoverage"));
    eslimittypeChange();
    esdedtypeChange();
}

// Fits the deductible entry to its type: 1 links the box to DeductibleAmount, 2 links the same box
// to DeductiblePercent, and 3 puts the coverage list in its place. Only the link moves, so a value
// in the field left behind is not cleared.
void TFNewCoverage::ecdedtypeChange()
{
    if (!hasRows(CoverageTable))
        return;
    switch (pickValue(ecdedtype)) {
    case 1:
        ecdparent->hide();
        ecded->show();
        m_dedLink->setFieldName(QStringLiteral("DeductibleAmount"));
        LDed->setText(QStringLiteral("Deductible Amount"));
        break;
    case 2:
        ecdparent->hide();
        ecded->show();
        m_dedLink->setFieldName(QStringLiteral("DeductiblePercent"));
        LDed->setText(QStringLiteral("Deductible %"));
        break;
    case 3:
        ecdparent->show();
        ecded->hide();
        LDed->setText(QStringLiteral("Incl. In Coverage"));
        break;
    default: break;
    }
}

void TFNewCoverage::ecdparentDropDown()
{
    BuildParentList(true);
}

// One box serves two fields. With type 1 an entry of 10 goes to LimitPercent; with type 2 an entry
// of 5000 goes to LimitAmount. Without a selection the link stays where it was.
void TFNewCoverage::eslimittypeChange()
{
    if (!hasRows(SubcoverageTable))
        return;
    if (pickValue(eslimittype) == 1) {
        m_subLimitLink->setFieldName(QStringLiteral("LimitPercent"));
        LSLimit->setText(QStringLiteral("Limit %"));
    } else if (pickValue(eslimittype) == 2) {
        m_subLimitLink->setFieldName(QStringLiteral("LimitAmount"));
        LSLimit->setText(QStringLiteral("Limit Amount"));
    }
}

// Shows the amount for a whole deductible (1) and hides it for a shared one (2). Without a
// selection, visibility stays as it is.
void TFNewCoverage::esdedtypeChange()
{
    if (!hasRows(SubcoverageTable))
        return;
    const bool whole = pickValue(esdedtype) == 1;
    if (pickValue(esdedtype) == 1 || pickValue(esdedtype) == 2) {
        esded->setVisible(whole);
        LSDed->setVisible(whole);
    }
}

// Appends the template coverages of one policy to an open coverage table and returns the number of
// rows appended. Rows already there are left alone. It works in two passes, since a row's new id
// is known only after its post.
int CopyPolicyCoverages(const QString &dataRoot, int policyId, Table &coverage)
{
    Table template_(dataRoot, QStringLiteral("covs.db"));
    SafeCloseScope closeTemplate(&template_);
    AbortIfFailed(SafeOpen(&template_, kMsgId));
    template_.setFilter(QStringLiteral("policyID = ") + QString::number(policyId));
    template_.setFiltered(true);
    // Every row first, so that a reference to a row that comes later in the template is
    // mapped too.
    QHash<int, int> newIds;
    struct Pending {
        int row;
        int parent, limitParent, deductibleParent;
    };
    std::vector<Pending> pending;
    for (template_.first(); !template_.eof(); template_.next()) {
        const auto tf = [&](const char *f) { return template_.fieldByName(QLatin1String(f)); };
        AbortIfFailed(SafeAppend(&coverage, kMsgId));
        for (const char *f : {"Title", "Description", "LimitType", "LimitAmount", "LimitPercent", "DeductibleType",
                              "DeductibleAmount", "DeductiblePercent"})
            coverage.fieldByName(QLatin1String(f))->setValue(tf(f)->value());
        // These are still the template's ids; the second pass replaces them with the claim's own.
        coverage.fieldByName(QStringLiteral("Parent"))->setAsInteger(tf("Parent")->asInteger());
        coverage.fieldByName(QStringLiteral("LimitParent"))->setAsInteger(tf("LimitParent")->asInteger());
        coverage.fieldByName(QStringLiteral("DeductibleParent"))->setAsInteger(tf("DeductibleParent")->asInteger());
        AbortIfFailed(SafePost(&coverage, kMsgId));
        const int id = coverage.fieldByName(QStringLiteral("UniqueTransaction"))->asInteger();
        // If a Unique number occurs twice in the template, references go to the first row that had
        // it.
        if (!newIds.contains(tf("Unique")->asInteger()))
            newIds.insert(tf("Unique")->asInteger(), id);
        pending.push_back({id, tf("Parent")->asInteger(), tf("LimitParent")->asInteger(),
                           tf("DeductibleParent")->asInteger()});
    }
    // A reference to a row outside the copied policy names nothing of this claim: none.
    const auto mapId = [&](int id) { return id <= 0 ? id : newIds.value(id, 0); };
    // Suppose template rows 10 (Parent 0) and 11 (Parent 10) were stored as 57 and 58. Row 58 then
    // gets Parent 57, while 57 keeps 0. A Parent of 99 that was not copied becomes 0.
    for (const Pending &p : pending) {
        if (!coverage.locate(QStringLiteral("UniqueTransaction"), {p.row}))
            continue;
        AbortIfFailed(SafeEdit(&coverage, kMsgId));
        coverage.fieldByName(QStringLiteral("Parent"))->setAsInteger(mapId(p.parent));
        coverage.fieldByName(QStringLiteral("LimitParent"))->setAsInteger(mapId(p.limitParent));
        coverage.fieldByName(QStringLiteral("DeductibleParent"))->setAsInteger(mapId(p.deductibleParent));
        AbortIfFailed(SafePost(&coverage, kMsgId));
    }
    return int(pending.size());
}

// Applies a chosen policy type: the name goes to the claim row and the policy's template rows to
// Coverage.db. Text that matches no PolicyName has no effect here.
void TFNewCoverage::LUPolicyCloseUp()
{
    const QString chosen = LUPolicy->currentText();
    if (m_settingPolicy || !PolicyTable->locate(QStringLiteral("PolicyName"), {chosen}))
        return;
    const int policyId = PolicyTable->fieldByName(QStringLiteral("PolicyID"))->asInteger();
    // The chosen name goes into the claim row.
    if (FolderTable && FolderTable->fieldByName(QStringLiteral("typeofpolicy"))->asString() != chosen) {
        AbortIfFailed(SafeEdit(FolderTable, kMsgId));
        FolderTable->fieldByName(QStringLiteral("typeofpolicy"))->setAsString(chosen);
    }
    // Pending entries are written first, so that the separate cursor below works on the stored
    // rows. The coverage comes before the subcoverage because its beforePost can open an edit
    // there.
    AbortIfFailed(SafePost(CoverageTable, kMsgId));
    AbortIfFailed(SafePost(SubcoverageTable, kMsgId));
    {
        // A cursor without a filter sees subcoverages as well as coverages, so the removal empties
        // the whole file. CoverageTable would reach just the rows with Parent 0.
        Table work(GetClaimDir(), QStringLiteral("Coverage.db"));
        SafeCloseScope closeWork(&work);
        AbortIfFailed(SafeOpen(&work, kMsgId));
        // On No the present coverages stay and the policy's rows are added to them. An empty file
        // raises no question.
        if (!work.isEmpty() &&
            orv::Messages().messageDlg(QStringLiteral("Remove Current Coverages"), orv::MsgDlgType::Confirmation,
                                       orv::mbYes | orv::mbNo) == orv::mrYes) {
            work.first();
            while (!work.isEmpty())
                AbortIfFailed(SafeDelete(&work, kMsgId));
        }
        CopyPolicyCoverages(QLatin1String(kDataRootAlias), policyId, work);
    }
    refreshTables();
    CoverageTable->first();
    DSCoverageDataChange();
    SwitchGroups();
    BuildParentList(false);
}

// Proposes a term of one year: a start of 15 March 2023 gives an end of 15 March 2024. An end date
// already entered is kept, and nothing happens unless the claim row is being edited.
void TFNewCoverage::efromExit()
{
    if (!FolderTable || FolderTable->state() != orv::db::DataSetState::Edit)
        return;
    auto *to = FolderTable->fieldByName(QStringLiteral("policyto"));
    const QDate from = FolderTable->fieldByName(QStringLiteral("policyfrom"))->asDate();
    // 29 February moves to 28 February of the following year.
    if (to->isNull() && from.isValid())
        to->setAsDate(from.addYears(1));
}

// Both ends of the term count as covered: with a policy to 15 March 2024, a loss on that day
// passes and one on 16 March brings the message. It informs without changing a date, and is
// skipped unless all three dates are valid.
void TFNewCoverage::etoExit()
{
    if (!FolderTable)
        return;
    const QDate loss = FolderTable->fieldByName(QStringLiteral("Dateofloss"))->asDate();
    const QDate from = FolderTable->fieldByName(QStringLiteral("PolicyFrom"))->asDate();
    const QDate to = FolderTable->fieldByName(QStringLiteral("PolicyTo"))->asDate();
    if (loss.isValid() && from.isValid() && to.isValid() && (loss > to || loss < from))
        orv::Messages().messageDlg(QStringLiteral("Date of Loss is not within policy term."),
                                   orv::MsgDlgType::Information, orv::mbOK);
}

void TFNewCoverage::CoverageGridDblClick()
{
    if (eclimit->isEnabled())
        eclimit->setFocus();
}

void TFNewCoverage::ExitBtnClick()
{
    // Moving the focus away ends the entry in the box the user was in. Links that still report a
    // change are then written to their records before the dialog closes.
    LUPolicy->setFocus();
    for (FieldLink *link : findChildren<FieldLink *>())
        if (link->modified())
            link->updateRecord();
    done(orv::mrOk);
}

// Posts in this order because CoverageTable's beforePost may put the subcoverage into edit state;
// its post then stores the copied title. The tables are closed only after both posts.
void TFNewCoverage::FormClose()
{
    for (Table *t : {CoverageTable, SubcoverageTable})
        AbortIfFailed(SafePost(t, kMsgClosePost));
    for (Table *t : {CoverageTable, PolicyTable, LUTable, SubcoverageTable})
        AbortIfFailed(SafeClose(t, kMsgClose));
}

void RunCoverageWorksheet(QWidget *owner)
{
    {
        // The inner scope destroys the dialog, and with it the tables it owns, before
        // ApplyClaimCoverages runs. The dialog's result is not looked at, so the coverages are
        // applied however it was closed.
        TFNewCoverage form(owner);
        orv::controls::ShowModal(form);
    }
    ApplyClaimCoverages();
}

void RegisterCoverageWorksheet()
{
    // Takes the current set of services and changes one entry, so that services registered by
    // other screens are kept.
    LossInformationServices services = GetLossInformationServices();
    services.newCoverage = &RunCoverageWorksheet;
    SetLossInformationServices(services);
}
