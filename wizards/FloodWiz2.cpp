/*
 * Two wizard pages edit a claim's policy dates, coverage amounts and mortgagees, and create the
 * chosen estimates when the page is destroyed. Their common base holds one positioned table per
 * coverage kind, plus a list of check boxes that each stand for one estimate. Changing a limit or
 * clicking a box requests a refresh, which may tick boxes and rewrites the message panel. The
 * constructors open the tables before locating the coverage rows, since limits and boxes depend on
 * those rows. On saving, estimates are appended first and the coverage tables are posted and
 * closed afterwards.
 */
#include "wizards/FloodWiz2.h"

#include "appcore/NewDocumentRecords.h"
#include "claims/ClaimScreenSupport.h"
#include "controls/XxDBDate.h"
#include "estimatesettings/Newcov.h"
#include "foundation/CommonData.h"
#include "foundation/DataRoot.h"
#include "foundation/WindowRoutines.h"
#include "foundation/DataSetRoutines.h"
#include "foundation/SafeOps.h"
#include "platform/dataui/DataSource.h"
#include "platform/dataui/FieldLink.h"
#include "platform/db/Table.h"
#include "practice/ClaimParties.h"
#include "practice/MTPick1.h"
#include "printing/GPrint.h"
#include "wizards/SetupParties.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QAbstractItemView>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kMsgId = 999;

// Only the presence of the file counts here; its content is not read.
bool hasImportMarker(const QString &claimDir)
{
    return QFileInfo::exists(QDir(claimDir).filePath(QStringLiteral("Import_Claim.txt")));
}

QLabel *redPanel(QWidget *page)
{
    auto *panel = new QLabel(QStringLiteral("No Estimates Will be Auto-Created"), page);
    panel->setObjectName(QStringLiteral("PanelMessage"));
    panel->setAlignment(Qt::AlignCenter);
    // Without this a label does not paint its own Window colour, and the red would not show.
    panel->setAutoFillBackground(true);
    QPalette pal = panel->palette();
    pal.setColor(QPalette::Window, Qt::red);
    pal.setColor(QPalette::WindowText, Qt::white);
    panel->setPalette(pal);
    return panel;
}

} // namespace

// ---------------------------------------------------------------- shared

double TPolicyCoveragePage::CoverageView::Limit() const
{
    // A kind without a row counts as a limit of 0, so the box conditions can compare limits
    // without asking first whether the row exists. Otherwise the value comes from the record the
    // view's table currently rests on.
    return found ? table->fieldByName(QStringLiteral("LimitAmount"))->asFloat() : 0;
}

int TPolicyCoveragePage::CoverageView::Id() const
{
    // This number is what createEstimates stores in an estimate's Coverage field to tie it to its
    // coverage row.
    return found ? table->fieldByName(QStringLiteral("UniqueTransaction"))->asInteger() : 0;
}

TPolicyCoveragePage::TPolicyCoveragePage(QWidget *owner, const QString &className, bool live)
    : TSetupWizardPage(owner, className, QStringLiteral("Policy / Coverage Information"), 2, live),
      m_estimates(std::make_unique<orv::db::Table>())
{
    // Slots -7 and -8 are the first and second mortgagee, and the entries stand in that order.
    m_mortgagees = {std::make_unique<TPartySlotTables>(-7), std::make_unique<TPartySlotTables>(-8)};
    RangeWarning = new QLabel(QStringLiteral("Date of Loss is Out of Policy Range"), this);
    RangeWarning->setObjectName(QStringLiteral("LabelRange"));
    QPalette pal = RangeWarning->palette();
    pal.setColor(QPalette::WindowText, Qt::red);
    RangeWarning->setPalette(pal);
    // The warning stays hidden until RefreshAutoCreate finds three valid dates that contradict
    // each other.
    RangeWarning->hide();
    MessagePanel = redPanel(this);
}

TPolicyCoveragePage::~TPolicyCoveragePage() = default;

// The position a view gets here is the number by which boxes and edits refer to it, so a page has
// to add its views in the order of its view constants. The key must be three upper-case
// characters, because that is what LocateCoverageRows compares. The table is only named here;
// openTables opens it.
void TPolicyCoveragePage::addView(const QString &key)
{
    CoverageView view;
    view.key = key;
    // Each view has its own table object on the same file, so that several coverage rows can be
    // current and in edit mode at the same time.
    view.table = std::make_unique<orv::db::Table>(ClaimDir, QStringLiteral("COVERAGE.DB"));
    view.source = new orv::dataui::DataSource(this);
    m_views.push_back(std::move(view));
}

// The view must already have been added, since its data source is used at once. Pass true for
// limit when the amount decides whether an estimate box gets ticked; leaving such a field then
// requests a refresh. Deductibles pass false because no box condition reads them.
QLineEdit *TPolicyCoveragePage::viewEdit(const QString &objectName, int view, const QString &field, bool limit)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(objectName);
    orv::dataui::FieldLink *link = orv::dataui::linkLineEdit(edit, m_views[size_t(view)].source, field);
    if (limit)
        OnExit(link, [this] { RequestRefresh(); });
    return edit;
}

QComboBox *TPolicyCoveragePage::mortgageeLookup(int slot)
{
    auto *combo = new QComboBox(this);
    combo->setObjectName(slot == -7 ? QStringLiteral("CB_Mort1") : QStringLiteral("CB_Mort2"));
    combo->setToolTip(QStringLiteral("Enter Mortgagee Company name"));
    // Slot -7 lands at index 0 and slot -8 at index 1. The constructors call Load later, once the
    // mortgagee tables are open.
    m_lookups[size_t(-slot - 7)] = new TPartyLookup(combo, Mortgagee(slot));
    return combo;
}

void TPolicyCoveragePage::addBox(QCheckBox *box, int view, int kind, const QString &word)
{
    Boxes.push_back({box, view, kind, word});
    // The clicked signal comes from the user's action and not from setChecked, so the ticks set
    // during a refresh do not start another refresh.
    connect(box, &QCheckBox::clicked, this, [this] { RunGuarded([this] { RequestRefresh(); }); });
}

// Opens what both pages share, and must run before LocateCoverageRows and before the estimates are
// counted. The claim record is put into edit mode first so that the claim fields on the page can
// be written.
void TPolicyCoveragePage::openTables()
{
    AbortIfFailed(SafeEdit(FolderTable, kMsgId));
    for (CoverageView &view : m_views)
        AbortIfFailed(SafeOpen(view.table.get(), kMsgId));
    m_estimates->setDatabaseName(ClaimDir);
    m_estimates->setTableName(QStringLiteral("Estimate.db"));
    AbortIfFailed(SafeOpen(m_estimates.get(), kMsgId));
}

int TPolicyCoveragePage::estimateCount() const
{
    // A table that is not open counts as empty, so a 0 here does not prove that the claim has no
    // estimates unless openTables has succeeded.
    return m_estimates->active() ? m_estimates->recordCount() : 0;
}

// Puts each view on its coverage row and connects the view's edits to it. It has to run again
// whenever the coverage rows have been replaced, because the found flags and positions then
// describe rows that are gone.
void TPolicyCoveragePage::LocateCoverageRows()
{
    for (CoverageView &view : m_views) {
        orv::db::Table &t = *view.table;
        // A pending edit is stored before the scan below moves the table off its row.
        if (IsInEditMode(&t))
            AbortIfFailed(SafePost(&t, kMsgId));
        view.found = false;
        // The first match wins and the table stays on it; later rows with the same beginning are
        // not looked at. A description such as "Dwelling" is cut to "DWE" and so matches that key
        // whatever its case.
        for (t.first(); !t.eof(); t.next())
            if (t.fieldByName(QStringLiteral("Description"))->asString().left(3).toUpper() == view.key) {
                view.found = true;
                break;
            }
        // Without a match the scan ends behind the last row, so the source is detached and the
        // edits are not tied to a row of another kind.
        view.source->setDataSet(view.found ? &t : nullptr);
        if (view.found)
            AbortIfFailed(SafeEdit(&t, kMsgId));
    }
    // A missing row leaves no coverage to tie an estimate to. Boxes are only switched off here;
    // switching them on again after a change of policy is left to UpdateCoverageControls.
    for (const EstimateBox &b : Boxes)
        if (!m_views[size_t(b.view)].found) {
            b.box->setChecked(false);
            b.box->setEnabled(false);
        }
}

// An armed box may be ticked by the program once, when its condition holds during a refresh.
void TPolicyCoveragePage::armBoxes()
{
    // For this brand the flags stay as they are, and the method arms nothing.
    if (BrandKind == kBrandQuenley)
        return;
    for (EstimateBox &b : Boxes)
        b.armed = true;
}

// Pending is what makes RefreshAutoCreate look at the boxes at all, so a change that affects them
// has to come through here and not call the refresh directly.
void TPolicyCoveragePage::RequestRefresh()
{
    Pending = true;
    RefreshAutoCreate();
}

void TPolicyCoveragePage::RefreshAutoCreate()
{
    QStringList words;
    if (Pending) {
        for (EstimateBox &b : Boxes) {
            // Disarming after the tick respects the user's later choice. If a contents limit goes
            // from 0 to 5,000 the box is ticked; when the user clears it and then enters 6,000,
            // the box stays clear.
            if (b.armed && boxCondition(b)) {
                b.box->setChecked(true);
                b.armed = false;
            }
            // isHidden is asked and not isVisible, because isVisible is false for every child
            // until the page itself is on screen, and the constructors refresh before that.
            if (b.box->isChecked() && !b.box->isHidden())
                words.append(b.word);
        }
        Pending = false;
    }
    if (words.size() == 1)
        MessagePanel->setText(words.first() + QStringLiteral(" Estimate Will be Auto-Created"));
    else if (words.size() > 1)
        MessagePanel->setText(words.join(QStringLiteral(", ")) + QStringLiteral(" Estimates Will be Auto-Created"));
    else if (!emptyMessage().isEmpty())
        MessagePanel->setText(emptyMessage());

    const QDate loss = ClaimField(QStringLiteral("Dateofloss"))->asDate();
    const QDate from = ClaimField(QStringLiteral("PolicyFrom"))->asDate();
    const QDate to = ClaimField(QStringLiteral("PolicyTo"))->asDate();
    // Both ends belong to the policy period. For a policy from 1 March to 1 March of the next
    // year, a loss on either day gives no warning, while one on 2 March of the second year does.
    if (loss.isValid() && from.isValid() && to.isValid())
        RangeWarning->setVisible(to < loss || from > loss);
}

// Runs when the start date is left and proposes an end date one year on, so 10 May gives 10 May of
// the next year. An end date that is already there is kept.
void TPolicyCoveragePage::EdolExit()
{
    orv::db::Field *to = ClaimField(QStringLiteral("PolicyTo"));
    const QDate from = ClaimField(QStringLiteral("PolicyFrom"))->asDate();
    // A start on 29 February ends on 28 February of the next year (QDate::addYears).
    if (IsInEditMode(FolderTable) && to->isNull() && from.isValid())
        to->setAsDate(from.addYears(1));
    RefreshAutoCreate();
}

// Appends one estimate for each box that is ticked, not hidden and backed by a coverage row. The
// views must still rest on the rows LocateCoverageRows found, because the coverage number is read
// from there and the row is marked. Callers check beforehand that the claim has no estimates, as
// nothing here prevents a second set.
void TPolicyCoveragePage::createEstimates(const std::function<void(orv::db::Table &, const EstimateBox &)> &configure)
{
    for (const EstimateBox &b : Boxes) {
        CoverageView &view = m_views[size_t(b.view)];
        if (!b.box->isChecked() || b.box->isHidden() || !view.found)
            continue;
        AbortIfFailed(SafeAppend(m_estimates.get(), kMsgId));
        InitEstimateRecord(m_estimates.get(), b.kind, false);
        m_estimates->fieldByName(QStringLiteral("ApplyCoverage"))->setAsBoolean(true);
        m_estimates->fieldByName(QStringLiteral("Coverage"))->setAsInteger(view.Id());
        // The page's own settings go in after the general initialisation and before the post, so
        // they are written last and stored with the same record.
        configure(*m_estimates, b);
        // The coverage row needs edit mode for the InUse mark. The mark is not posted in this
        // loop; closeTables does that.
        if (!IsInEditMode(view.table.get()))
            AbortIfFailed(SafeEdit(view.table.get(), kMsgId));
        view.table->fieldByName(QStringLiteral("InUse"))->setAsBoolean(true);
        AbortIfFailed(SafePost(m_estimates.get(), kMsgId));
    }
}

// Must come after createEstimates, which still needs the estimate table open and leaves the InUse
// marks unposted.
void TPolicyCoveragePage::closeTables()
{
    AbortIfFailed(SafeClose(m_estimates.get(), kMsgId));
    for (CoverageView &view : m_views) {
        // Detaching comes first, so that the linked edits no longer refer to a table that is about
        // to close.
        view.source->setDataSet(nullptr);
        AbortIfFailed(SafePost(view.table.get(), kMsgId));
        AbortIfFailed(SafeClose(view.table.get(), kMsgId));
    }
}

bool TPolicyCoveragePage::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && watched->objectName() == QLatin1String("LUPolicy")) {
        auto *list = static_cast<QComboBox *>(watched);
        // The call is queued so that the list opens after the focus change has been dealt with,
        // not in the middle of it. A disabled list, as when estimates already exist, does not
        // open.
        if (list->isEnabled() && !list->view()->isVisible())
            QMetaObject::invokeMethod(list, &QComboBox::showPopup, Qt::QueuedConnection);
    }
    // The PartySlot property holds the slot number and marks the labels that clear a mortgagee on
    // a double click. Any widget given this property and this filter behaves the same way,
    // whatever its name.
    if (event->type() == QEvent::MouseButtonDblClick && watched->property("PartySlot").isValid()) {
        const int slot = watched->property("PartySlot").toInt();
        RunGuarded([this, slot] {
            ClearClaimParty(slot, Mortgagee(slot).Book.get());
            // The lookup does not follow the cleared data by itself here, so it is loaded again.
            // The pick and edit methods below do the same.
            MortgageeLookup(slot)->Load();
        });
        return true;
    }
    return TSetupWizardPage::eventFilter(watched, event);
}

void TPolicyCoveragePage::pickMortgagee(int slot)
{
    // The picker is created on first use and then serves both slots, which is why the slot is
    // passed with each call.
    if (!m_picker)
        m_picker = TForm_MTPick1::CreatePicker(this);
    m_picker->PickParty(Mortgagee(slot).Book.get(), slot, QString());
    MortgageeLookup(slot)->Load();
}

void TPolicyCoveragePage::editMortgagee(int slot)
{
    EditClaimParty(this, slot, Mortgagee(slot).Book.get());
    MortgageeLookup(slot)->Load();
}

// ---------------------------------------------------------------- flood policy page

TFlood_Wiz2::TFlood_Wiz2(QWidget *owner, bool live)
    : TPolicyCoveragePage(owner, QStringLiteral("TFlood_Wiz2"), live), m_policies(std::make_unique<orv::db::Table>())
{
    // These three take the places that Dwelling, Contents and Aps index, so the order must not
    // change. "DET" is the row behind the detached structure box.
    addView(QStringLiteral("DWE"));
    addView(QStringLiteral("CON"));
    addView(QStringLiteral("DET"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(TitleBar);
    layout->addWidget(WizardsSpeedButton);
    auto *grid = new QGridLayout;
    layout->addLayout(grid);
    int row = 0;
    grid->addWidget(Caption(QStringLiteral("Policy #:")), row, 0);
    grid->addWidget(ClaimEdit(QStringLiteral("EdPolicyNumber"), QStringLiteral("PolicyNumber")), row++, 1);
    auto *start = ClaimDate(QStringLiteral("EdolPolicyFrom"), QStringLiteral("PolicyFrom"));
    connect(start, &orv::controls::TXXAbstractControl::OnExit, this, [this] { RunGuarded([this] { EdolExit(); }); });
    auto *end = ClaimDate(QStringLiteral("XXDateDBEdit1"), QStringLiteral("PolicyTo"));
    // Leaving the end date only checks the range again; leaving the start date may also fill in
    // the end.
    connect(end, &orv::controls::TXXAbstractControl::OnExit, this, [this] { RunGuarded([this] { RefreshAutoCreate(); }); });
    grid->addWidget(Caption(QStringLiteral("Policy Start:")), row, 0);
    grid->addWidget(start, row, 1);
    grid->addWidget(Caption(QStringLiteral("To:")), row, 2);
    grid->addWidget(end, row++, 3);
    grid->addWidget(RangeWarning, row++, 1, 1, 3);
    for (int slot : {-7, -8}) {
        grid->addWidget(Caption(slot == -7 ? QStringLiteral("Mortgagee 1:") : QStringLiteral("Mortgagee 2:")), row, 0);
        grid->addWidget(mortgageeLookup(slot), row, 1, 1, 2);
        auto *edit = new QPushButton(QStringLiteral("E"), this);
        edit->setObjectName(slot == -7 ? QStringLiteral("BitBtn19") : QStringLiteral("BitBtn7"));
        // The slot turns into the number people see: -7 gives 1 and -8 gives 2.
        edit->setToolTip(QStringLiteral("Edit Mortgagee %1 Contact Information").arg(-slot - 6));
        connect(edit, &QPushButton::clicked, this, [this, slot] { RunGuarded([this, slot] { editMortgagee(slot); }); });
        auto *pick = new QPushButton(QStringLiteral("..."), this);
        pick->setObjectName(slot == -7 ? QStringLiteral("SB_Mort1") : QStringLiteral("SB_Mort2"));
        pick->setToolTip(QStringLiteral("Access Contact Manager"));
        connect(pick, &QPushButton::clicked, this, [this, slot] { RunGuarded([this, slot] { pickMortgagee(slot); }); });
        auto *buttons = new QHBoxLayout;
        buttons->addWidget(edit);
        buttons->addWidget(pick);
        grid->addLayout(buttons, row++, 3);
    }
    grid->addWidget(Caption(QStringLiteral("Loss Payee:")), row, 0);
    grid->addWidget(ClaimEdit(QStringLiteral("EdLossPayee"), QStringLiteral("losspayee")), row++, 1, 1, 3);
    LUPolicy = new QComboBox(this);
    LUPolicy->setObjectName(QStringLiteral("LUPolicy"));
    grid->addWidget(Caption(QStringLiteral("Type of Policy:")), row, 0);
    grid->addWidget(LUPolicy, row++, 1, 1, 3);
    Amounts = {viewEdit(QStringLiteral("EdDwellingLimit"), Dwelling, QStringLiteral("LimitAmount"), true),
               viewEdit(QStringLiteral("EdDwellingDeductible"), Dwelling, QStringLiteral("DeductibleAmount"), false),
               viewEdit(QStringLiteral("EdContentsLimit"), Contents, QStringLiteral("LimitAmount"), true),
               viewEdit(QStringLiteral("EdContentsDeductible"), Contents, QStringLiteral("DeductibleAmount"), false)};
    grid->addWidget(Caption(QStringLiteral("Dwelling Coverage $$:")), row, 0);
    grid->addWidget(Amounts[0], row, 1);
    grid->addWidget(Caption(QStringLiteral("Deductible:")), row, 2);
    grid->addWidget(Amounts[1], row++, 3);
    grid->addWidget(Caption(QStringLiteral("Contents Coverage $$:")), row, 0);
    grid->addWidget(Amounts[2], row, 1);
    grid->addWidget(Caption(QStringLiteral("Deductible:")), row, 2);
    grid->addWidget(Amounts[3], row++, 3);
    // The fourth value is the estimate kind passed to InitEstimateRecord. The save method compares
    // it with 2 to recognise the dwelling estimate, so both places have to agree.
    const std::tuple<const char *, const char *, int, int, const char *> boxes[] = {
        {"CheckBox1", "Create a dwelling estimate.", Dwelling, 2, "Dwelling"},
        {"CheckBox2", "Create an A.P.S. estimate for a detached structure.", Aps, 8, "APS"},
        {"CheckBox3", "Create a contents estimate.", Contents, 9, "Contents"},
    };
    for (const auto &[name, caption, view, kind, word] : boxes) {
        auto *box = new QCheckBox(QLatin1String(caption), this);
        box->setObjectName(QLatin1String(name));
        grid->addWidget(box, row++, 1, 1, 3);
        addBox(box, view, kind, QLatin1String(word));
    }
    layout->addStretch(1);
    layout->addWidget(MessagePanel);

    // Entering the policy list drops it down at once.
    LUPolicy->installEventFilter(this);
    // The activated signal is sent for a choice by the user and not for setCurrentIndex, so
    // filling the list in showEvent does not replace the claim's coverages.
    connect(LUPolicy, &QComboBox::activated, this, [this](int index) { RunGuarded([this, index] { LUPolicyCloseUp(index); }); });

    // The order matters: rows can be located only in open tables, the controls are enabled by what
    // was found, and the refresh reads the limits and the enabled state last.
    RunGuarded([this] {
        openTables();
        for (int slot : {-7, -8})
            Mortgagee(slot).Open(ClaimDir);
        for (TPartyLookup *lookup : m_lookups)
            lookup->Load();
        LocateCoverageRows();
        UpdateCoverageControls();
        RefreshAutoCreate();
    });
    SetHelpName(QStringLiteral("Flood Wizard 2"));
    armBoxes();
    // From here on the boxes are left alone until a limit is left or a box is clicked.
    Pending = false;
}

TFlood_Wiz2::~TFlood_Wiz2()
{
    // Closing the page is what saves it. The work is done in this destructor, while the page's own
    // tables and controls still exist.
    RunGuarded([this] { save(); });
}

void TFlood_Wiz2::showEvent(QShowEvent *event)
{
    TPolicyCoveragePage::showEvent(event);
    // The list is filled and the focus set on the first showing only, so coming back to the page
    // keeps what the user has chosen.
    if (m_shown)
        return;
    m_shown = true;
    RunGuarded([this] {
        // The policy types come from the common data root, unlike the coverage and estimate
        // tables, which lie in the claim's folder.
        m_policies->setDatabaseName(QLatin1String(kDataRootAlias));
        m_policies->setTableName(QStringLiteral("policies.db"));
        AbortIfFailed(SafeOpen(m_policies.get(), kMsgId));
        m_policies->setFilter(QStringLiteral("(policyID = 2) or (policyid = 4) or (policyID = 5)"));
        m_policies->setFiltered(true);
        LUPolicy->clear();
        // The policy number travels as item data, and LUPolicyCloseUp later uses it to fetch the
        // matching coverages.
        for (m_policies->first(); !m_policies->eof(); m_policies->next())
            LUPolicy->addItem(m_policies->fieldByName(QStringLiteral("PolicyName"))->asString(),
                              m_policies->fieldByName(QStringLiteral("PolicyID"))->asInteger());
        m_policyShown = ClaimField(QStringLiteral("typeofpolicy"))->asString();
        // A type that is not in the list gives index -1 and leaves the list without a selection.
        // Since save wants a non-empty policy text, no estimates are then created.
        LUPolicy->setCurrentIndex(LUPolicy->findText(m_policyShown));
    });
    if (auto *start = findChild<QWidget *>(QStringLiteral("EdolPolicyFrom")))
        start->setFocus();
}

// Enables the amounts, boxes and policy list according to the coverage rows and estimates the
// claim has. The found flags must be current, so call it after LocateCoverageRows.
void TFlood_Wiz2::UpdateCoverageControls()
{
    // The rows are counted through a separate table object, which leaves the views on their rows
    // and in edit mode.
    orv::db::Table coverage(ClaimDir, QStringLiteral("COVERAGE.DB"));
    AbortIfFailed(SafeOpen(&coverage, kMsgId));
    const int rows = coverage.recordCount();
    SafeClose(&coverage, kMsgId);
    for (QLineEdit *e : Amounts) {
        e->setEnabled(rows >= 1);
        PaintGrey(e, rows < 1);
    }
    for (const EstimateBox &b : Boxes) {
        // The detached structure box needs a third coverage row besides its own match: with two
        // rows it stays off, with three it can be used.
        const bool enabled = m_views[size_t(b.view)].found && (b.view == Aps ? rows > 2 : rows >= 1);
        b.box->setEnabled(enabled);
    }
    // Once estimates exist the policy type and the boxes are locked. This comes last because it
    // overrides the enabling done above.
    if (estimateCount() > 0) {
        LUPolicy->setEnabled(false);
        PaintGrey(LUPolicy, true);
        for (const EstimateBox &b : Boxes) {
            b.box->setEnabled(false);
            b.box->setChecked(false);
        }
        MessagePanel->setText(QStringLiteral("Estimates Already Created"));
    }
}

// Another policy type replaces all coverage rows of the claim, including limits and deductibles
// typed so far.
void TFlood_Wiz2::LUPolicyCloseUp(int index)
{
    const QString chosen = LUPolicy->itemText(index);
    // Choosing the type already shown must change nothing, or the amounts entered for it would be
    // deleted.
    if (index < 0 || chosen == m_policyShown)
        return;
    m_policyShown = chosen;
    if (!IsInEditMode(FolderTable))
        AbortIfFailed(SafeEdit(FolderTable, kMsgId));
    ClaimField(QStringLiteral("typeofpolicy"))->setAsString(chosen);
    // The views' edits are closed first, because their rows are about to be deleted through
    // another table object.
    for (CoverageView &view : m_views)
        if (IsInEditMode(view.table.get()))
            AbortIfFailed(SafePost(view.table.get(), kMsgId));
    {
        orv::db::Table coverage(ClaimDir, QStringLiteral("coverage.db"));
        // The scope guard closes this table at the end of the block, before the views are
        // refreshed below.
        SafeCloseScope closer(&coverage);
        AbortIfFailed(SafeOpen(&coverage, kMsgId));
        coverage.first();
        while (!coverage.isEmpty())
            AbortIfFailed(SafeDelete(&coverage, kMsgId));
        // The table is passed on while still open and now empty, so the claim ends up with the new
        // type's rows only.
        CopyPolicyCoverages(GetAliasDir(QLatin1String(kDataRootAlias)), LUPolicy->itemData(index).toInt(), coverage);
    }
    // The views still hold the old rows at this point; they have to be read again before the new
    // ones can be searched.
    for (CoverageView &view : m_views)
        view.table->refresh();
    LocateCoverageRows();
    // Index 1 is the detached structure box, second in the constructor's list. Its tick does not
    // carry over to the new policy, even where that has a matching row.
    Boxes[1].box->setChecked(false);
    UpdateCoverageControls();
}

bool TFlood_Wiz2::boxCondition(const EstimateBox &b) const
{
    // UpdateCoverageControls switches boxes off when rows are missing or estimates exist, and the
    // program must not tick those.
    if (!b.box->isEnabled())
        return false;
    const double dwelling = m_views[Dwelling].Limit();
    // The detached structure box goes by the dwelling limit and the policy name, not by a limit of
    // its own. With a dwelling limit of 100,000 it qualifies if the name contains "dwelling" in
    // any case; with another name it does not.
    if (b.view == Aps)
        return dwelling > 0 && LUPolicy->currentText().toUpper().contains(QStringLiteral("DWELLING"));
    return m_views[size_t(b.view)].Limit() > 0;
}

QString TFlood_Wiz2::emptyMessage() const
{
    // An empty text once estimates exist keeps RefreshAutoCreate from overwriting "Estimates
    // Already Created".
    return estimateCount() == 0 ? QStringLiteral("No Estimates Will be Auto-Created") : QString();
}

void TFlood_Wiz2::save()
{
    // The flag is set before the work starts, so a second call does nothing even if the first one
    // stopped halfway.
    if (m_closed)
        return;
    m_closed = true;
    AbortIfFailed(SafePost(FolderTable, kMsgId));
    // Estimates are made only for a live page with a policy type selected, and only while the
    // claim has none, so opening and closing the page again adds no duplicates.
    if (Live && !LUPolicy->currentText().isEmpty() && estimateCount() == 0)
        createEstimates([](orv::db::Table &estimate, const EstimateBox &b) {
            if (b.kind == 2)
                estimate.fieldByName(QStringLiteral("RCCApplies"))->setAsBoolean(true);
        });
    closeTables();
    AbortIfFailed(SafeClose(m_policies.get(), kMsgId));
    for (int slot : {-7, -8})
        if (Mortgagee(slot).IsOpen())
            Mortgagee(slot).Close();
    delete m_picker;
    m_picker = nullptr;
}

// ---------------------------------------------------------------- homeowner and business page

TFlood_Wiz5::TFlood_Wiz5(QWidget *owner, int mode, bool live)
    : TPolicyCoveragePage(owner, QStringLiteral("TFlood_Wiz5"), live), Mode(mode)
{
    // The order again matches the view constants. Descriptions are compared with their
    // punctuation, so "A.P.S." is found by "A.P" while "APS" would not be.
    addView(QStringLiteral("BUI"));
    addView(QStringLiteral("CON"));
    addView(QStringLiteral("A.P"));
    addView(QStringLiteral("A.L"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(TitleBar);
    layout->addWidget(WizardsSpeedButton);
    auto *top = new QHBoxLayout;
    for (int slot : {-7, -8}) {
        auto *b = new QPushButton(slot == -7 ? QStringLiteral("Mort 1") : QStringLiteral("Mort 2"), this);
        b->setObjectName(slot == -7 ? QStringLiteral("BitBtn10") : QStringLiteral("BitBtn11"));
        b->setToolTip(QStringLiteral("Mortgagee %1 Details").arg(-slot - 6));
        connect(b, &QPushButton::clicked, this, [this, slot] { RunGuarded([this, slot] { editMortgagee(slot); }); });
        top->addWidget(b);
    }
    top->addStretch(1);
    layout->addLayout(top);

    auto *upper = new QGridLayout;
    layout->addLayout(upper);
    int row = 0;
    for (int slot : {-7, -8}) {
        QLabel *label = Caption(slot == -7 ? QStringLiteral("Mortgagee 1:") : QStringLiteral("Mortgagee 2:"));
        label->setObjectName(slot == -7 ? QStringLiteral("Label15") : QStringLiteral("Label16"));
        label->setToolTip(QStringLiteral("Double Click Here To Clear Mortgagee %1").arg(-slot - 6));
        // This property is what the shared event filter looks for, and it also tells it which
        // mortgagee to clear.
        label->setProperty("PartySlot", slot);
        label->installEventFilter(this);
        upper->addWidget(label, row, 0);
        upper->addWidget(mortgageeLookup(slot), row++, 1, 1, 3);
    }
    upper->addWidget(Caption(QStringLiteral("Loss Payee:")), row, 0);
    upper->addWidget(ClaimEdit(QStringLiteral("EdLossPayee"), QStringLiteral("losspayee")), row++, 1, 1, 3);

    LowerPanel = new QWidget(this);
    LowerPanel->setObjectName(QStringLiteral("LowerPanel"));
    layout->addWidget(LowerPanel);
    auto *lower = new QGridLayout(LowerPanel);
    row = 0;
    // Moving the widgets under LowerPanel lets one call disable them all when the claim already
    // has estimates. The mortgagee controls stay outside and remain usable.
    auto reparent = [this](QWidget *w) {
        w->setParent(LowerPanel);
        return w;
    };
    lower->addWidget(reparent(Caption(QStringLiteral("Policy #:"))), row, 0);
    lower->addWidget(reparent(ClaimEdit(QStringLiteral("EdPolicyNumber"), QStringLiteral("PolicyNumber"))), row, 1);
    lower->addWidget(reparent(Caption(QStringLiteral("Forms"))), row, 2);
    lower->addWidget(reparent(ClaimEdit(QStringLiteral("EdForms"), QStringLiteral("forms"))), row++, 3);
    auto *start = ClaimDate(QStringLiteral("EdolPolicyFrom"), QStringLiteral("PolicyFrom"));
    connect(start, &orv::controls::TXXAbstractControl::OnExit, this, [this] { RunGuarded([this] { EdolExit(); }); });
    auto *end = ClaimDate(QStringLiteral("XXDateDBEdit1"), QStringLiteral("PolicyTo"));
    connect(end, &orv::controls::TXXAbstractControl::OnExit, this, [this] { RunGuarded([this] { RefreshAutoCreate(); }); });
    lower->addWidget(reparent(Caption(QStringLiteral("Policy Start:"))), row, 0);
    lower->addWidget(reparent(start), row, 1);
    lower->addWidget(reparent(Caption(QStringLiteral("Policy End:"))), row, 2);
    lower->addWidget(reparent(end), row++, 3);
    lower->addWidget(reparent(RangeWarning), row++, 1, 1, 3);
    QLineEdit *policyType = ClaimEdit(QStringLiteral("EdTypeOfPolicy"), QStringLiteral("TypeOfPolicy"));
    policyType->setReadOnly(true);
    PaintGrey(policyType, true);
    lower->addWidget(reparent(Caption(QStringLiteral("Type of Policy:"))), row, 0);
    lower->addWidget(reparent(policyType), row++, 1, 1, 3);

    auto *deductible = new QGroupBox(QStringLiteral("Deductible"), LowerPanel);
    auto *dgrid = new QGridLayout(deductible);
    DeductibleType = new QComboBox(deductible);
    DeductibleType->setObjectName(QStringLiteral("ecdedtype"));
    // The numbers 1 and 2 are what ecdedtypeChange goes by; the captions can be reworded freely.
    DeductibleType->addItem(QStringLiteral("Whole Deductible"), 1);
    DeductibleType->addItem(QStringLiteral("% of Coverage"), 2);
    orv::dataui::linkComboBox(DeductibleType, m_views[Building].source, QStringLiteral("DeductibleType"));
    DeductibleCaption = new QLabel(QStringLiteral("Amount :"), deductible);
    DeductibleCaption->setObjectName(QStringLiteral("LabelDeductible"));
    DeductibleEdit = new QLineEdit(deductible);
    DeductibleEdit->setObjectName(QStringLiteral("EdDeductible"));
    // The link is kept because ecdedtypeChange points this one edit at either of two fields.
    m_deductibleLink = orv::dataui::linkLineEdit(DeductibleEdit, m_views[Building].source, QStringLiteral("DeductibleAmount"));
    dgrid->addWidget(new QLabel(QStringLiteral("Type :"), deductible), 0, 0);
    dgrid->addWidget(DeductibleType, 0, 1);
    dgrid->addWidget(DeductibleCaption, 1, 0);
    dgrid->addWidget(DeductibleEdit, 1, 1);
    lower->addWidget(deductible, row, 0, 1, 2);

    auto *coverages = new QGroupBox(QStringLiteral("Coverages"), LowerPanel);
    auto *cgrid = new QGridLayout(coverages);
    cgrid->addWidget(new QLabel(QStringLiteral("Create Est."), coverages), 0, 2);
    const std::tuple<const char *, const char *, const char *, int, int, const char *> rows[] = {
        {"Bldg. Coverage A:", "EdBuildingLimit", "CheckBox1", Building, 2, "Building"},
        {"A.P.S. Coverage B:", "EdAPSLimit", "CheckBox2", Aps, 8, "APS"},
        {"U.P.P. Coverage C:", "EdContentsLimit", "CheckBox3", Contents, 9, "Contents"},
        {"A.L.E. Coverage D:", "EdALELimit", "CheckBox4", Ale, 10, "ALE"},
    };
    int line = 1;
    for (const auto &[caption, edit, boxName, view, kind, word] : rows) {
        auto *label = new QLabel(QLatin1String(caption), coverages);
        QLineEdit *amount = viewEdit(QLatin1String(edit), view, QStringLiteral("LimitAmount"), true);
        amount->setParent(coverages);
        auto *box = new QCheckBox(QStringLiteral("Yes"), coverages);
        box->setObjectName(QLatin1String(boxName));
        cgrid->addWidget(label, line, 0);
        cgrid->addWidget(amount, line, 1);
        cgrid->addWidget(box, line++, 2);
        addBox(box, view, kind, QLatin1String(word));
        // In mode 3 these two coverages are not offered. Their boxes remain in the list, but both
        // the refresh and createEstimates pass over hidden boxes.
        if (mode == 3 && (view == Aps || view == Ale))
            for (QWidget *w : std::initializer_list<QWidget *>{label, amount, box})
                w->hide();
    }
    AleUnlimited = new QCheckBox(QStringLiteral("A.L.E. Coverage is Unlimited"), coverages);
    AleUnlimited->setObjectName(QStringLiteral("CB_ALEUnlimited"));
    connect(AleUnlimited, &QCheckBox::clicked, this, [this] { RunGuarded([this] { RequestRefresh(); }); });
    cgrid->addWidget(AleUnlimited, line, 0, 1, 3);
    if (mode == 3)
        AleUnlimited->hide();
    lower->addWidget(coverages, row, 2, 1, 2);
    ++row;

    auto *rc = new QGroupBox(QStringLiteral("Replacement Cost Status"), LowerPanel);
    auto *rgrid = new QVBoxLayout(rc);
    RcClause = new QCheckBox(QStringLiteral("This Policy Contains RC Clause"), rc);
    RcClause->setObjectName(QStringLiteral("CB_RCClause"));
    ForceRc = new QCheckBox(QStringLiteral("Force Qualify this Risk for RC Coverage"), rc);
    ForceRc->setObjectName(QStringLiteral("CB_ForceRC"));
    rgrid->addWidget(RcClause);
    rgrid->addWidget(ForceRc);
    lower->addWidget(rc, row++, 0, 1, 4);
    ImportLabel = new QLabel(QStringLiteral("Verify all imported coverages information."), this);
    ImportLabel->setObjectName(QStringLiteral("LabelImport"));
    ImportLabel->hide();
    layout->addWidget(ImportLabel);
    layout->addStretch(1);
    layout->addWidget(MessagePanel);

    connect(DeductibleType, &QComboBox::currentIndexChanged, this, [this] { RunGuarded([this] { ecdedtypeChange(); }); });

    RunGuarded([this, live] {
        for (int slot : {-7, -8})
            Mortgagee(slot).Open(ClaimDir);
        for (TPartyLookup *lookup : m_lookups)
            lookup->Load();
        openTables();
        LocateCoverageRows();
        RefreshAutoCreate();
        // Called directly as well, because no change signal comes when the stored type equals what
        // the list already shows, and the caption must fit either way.
        ecdedtypeChange();
        // With estimates present the replacement cost boxes show what the first of them holds, and
        // the lower panel is locked since its choices have already been used.
        if (live && estimateCount() > 0) {
            m_estimates->first();
            RcClause->setChecked(m_estimates->fieldByName(QStringLiteral("RCCApplies"))->asBoolean());
            ForceRc->setChecked(m_estimates->fieldByName(QStringLiteral("ForceRCC"))->asBoolean());
            LowerPanel->setEnabled(false);
            for (QLineEdit *e : LowerPanel->findChildren<QLineEdit *>())
                PaintGrey(e, true);
            PaintGrey(DeductibleType, true);
            AleUnlimited->setEnabled(false);
        }
    });
    SetHelpName(QStringLiteral("Flood Wizard 5"));
    Pending = false;
}

TFlood_Wiz5::~TFlood_Wiz5()
{
    RunGuarded([this] { save(); });
}

void TFlood_Wiz5::showEvent(QShowEvent *event)
{
    TPolicyCoveragePage::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    if (auto *start = findChild<QWidget *>(QStringLiteral("EdolPolicyFrom")))
        start->setFocus();
    ImportLabel->setVisible(hasImportMarker(ClaimDir));
    // The boxes are armed on the first showing, whereas the flood page arms them at the end of its
    // constructor.
    armBoxes();
}

// One edit serves two fields: type 1 shows DeductibleAmount and type 2 shows DeductiblePercent,
// each with its caption. With no type selected the data converts to 0, and field and caption stay
// as they are.
void TFlood_Wiz5::ecdedtypeChange()
{
    const QVariant type = DeductibleType->currentData();
    if (type.toInt() == 1) {
        m_deductibleLink->setFieldName(QStringLiteral("DeductibleAmount"));
        DeductibleCaption->setText(QStringLiteral("Amount :"));
    } else if (type.toInt() == 2) {
        m_deductibleLink->setFieldName(QStringLiteral("DeductiblePercent"));
        DeductibleCaption->setText(QStringLiteral("Percent :"));
    }
}

bool TFlood_Wiz5::boxCondition(const EstimateBox &b) const
{
    // Each box goes by its own limit here. A missing row gives 0, so a box switched off for that
    // reason is not ticked.
    return m_views[size_t(b.view)].Limit() > 0;
}

QString TFlood_Wiz5::emptyMessage() const
{
    return QStringLiteral("No Estimates Will be Auto-Created");
}

void TFlood_Wiz5::save()
{
    if (m_closed)
        return;
    m_closed = true;
    // The mortgagees are written back before anything else is closed.
    WriteBackMortgagees(Mortgagee(-7), Mortgagee(-8));
    if (Live && estimateCount() == 0)
        createEstimates([this](orv::db::Table &estimate, const EstimateBox &) {
            // Both settings go into every estimate created here, which is why the constructor can
            // read them back from the first one.
            estimate.fieldByName(QStringLiteral("RCCApplies"))->setAsBoolean(RcClause->isChecked());
            estimate.fieldByName(QStringLiteral("ForceRCC"))->setAsBoolean(ForceRc->isChecked());
        });
    closeTables();
}
