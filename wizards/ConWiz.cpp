/*
 * Three wizard pages that enter a job straight into the claim's tables. Page 1 edits the folder
 * record and the eight parties, page 2 the building and contents estimate records, and page 3
 * offers where to go next. All share FolderTable, which each page puts in edit mode before use.
 * Page 1 opens its party tables when shown and writes them back when hidden, while pages 2 and 3
 * open their estimate views in the constructor and save in the destructor. Mode 2 hides the
 * insurance panel and the deductibles. The final choice leaves through NewClaimWizardResult.
 */
#include "wizards/ConWiz.h"

#include "appcore/DocumentForms.h"
#include "appcore/NewDocumentRecords.h"
#include "claims/ClaimAddressRules.h"
#include "claims/ClaimPickLists.h"
#include "claims/ClaimScreenSupport.h"
#include "controls/XxDBDate.h"
#include "foundation/ClaimRecords.h"
#include "foundation/CommonData.h"
#include "foundation/DataRoot.h"
#include "foundation/WindowRoutines.h"
#include "foundation/DataSetRoutines.h"
#include "foundation/Kvwdata.h"
#include "foundation/SafeOps.h"
#include "platform/dataui/DataSource.h"
#include "platform/dataui/FieldLink.h"
#include "platform/db/Table.h"
#include "practice/ClaimParties.h"
#include "practice/MTPick1.h"
#include "wizards/SetupParties.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kMsgId = 999;


// `stem` makes the object names of a row: "Carrier" gives the edit "ECarrier" and the button
// "SB_Carrier". `slot` is the negative party number, -1 to -8, that finds the party's tables.
struct JobParty {
    int slot;
    const char *caption, *stem;
    bool insurance;
    const char *hint;
};
// The page constructor picks rows by index: 0 to 3 go into the insurance panel, 4 and 5 into the
// contact block, 6 and 7 under the job. Moving a row here can move it into another block.
const JobParty kJobParties[] = {
    {-1, "Client/Carrier:", "Carrier", true, ""},
    {-3, "Adj. Co.:", "AdjCo", true, ""},
    {-4, "Adjuster:", "Adjuster", true, ""},
    {-2, "Agency:", "Agency", true, "Enter Agent's Company name"},
    {-7, "Mortgagee 1:", "Mort1", false, "Enter Mortgagee Company name"},
    {-8, "Mortgagee 2:", "Mort2", false, "Enter Mortgagee Company name"},
    {-5, "Contractor:", "Contractor", false, ""},
    {-6, "Estimator:", "Estimator", false, ""},
};

// Uses the same slot numbers as the rows above, but in the order of the buttons. `insurance` marks
// the buttons that mode 2 hides.
struct JobButton {
    int slot;
    const char *caption, *hint, *name;
    bool insurance;
};
const JobButton kJobButtons[] = {
    {-1, "Carrier", "Client / Carrier Details", "BB_Carrier", true},
    {-3, "Adj. Co.", "Adjusting Company Details", "BB_AdjCo", true},
    {-4, "Adjuster", "Adjuster Details", "BB_Adjuster", true},
    {-2, "Agency", "Agency Details", "BB_Agency", true},
    {-5, "Contractor", "Contractor Details", "BB_Contractor", false},
    {-6, "Estimator", "Estimator Details", "BB_Estimator", false},
    {-7, "Mort 1", "Mortgagee 1 Details", "BB_Mort1", false},
    {-8, "Mort 2", "Mortgagee 2 Details", "BB_Mort2", false},
};

} // namespace

// ---------------------------------------------------------------- page 1

TForm_ConWiz1::TForm_ConWiz1(QWidget *owner, int mode, bool live)
    : TSetupWizardPage(owner, QStringLiteral("TForm_ConWiz1"), QStringLiteral("Job Information"), 1, live), Mode(mode)
{
    // Index i holds slot -(i + 1): slot -1 is at 0 and slot -8 at 7. The tables must exist before
    // the rows are built, since each party edit is linked to its slot's BookSource at once.
    for (int i = 0; i < 8; ++i)
        m_slots[size_t(i)] = std::make_unique<TPartySlotTables>(-(i + 1));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(TitleBar);
    layout->addWidget(WizardsSpeedButton);
    auto *top = new QHBoxLayout;
    for (const JobButton &b : kJobButtons) {
        auto *button = new QPushButton(QLatin1String(b.caption), this);
        button->setObjectName(QLatin1String(b.name));
        button->setToolTip(QLatin1String(b.hint));
        const int slot = b.slot;
        connect(button, &QPushButton::clicked, this, [this, slot] { RunGuarded([this, slot] { BB_ContactClick(slot); }); });
        top->addWidget(button);
        if (mode == 2 && b.insurance)
            button->hide();
    }
    auto *help = new QPushButton(QStringLiteral("Help"), this);
    help->setObjectName(QStringLiteral("BB_Help"));
    connect(help, &QPushButton::clicked, this, [this] { ShowHelpTopic(HelpContext()); });
    top->addWidget(help);
    top->addStretch(1);
    layout->addLayout(top);

    // Builds one party row: caption, edit bound to the slot's book, and a button for the contact
    // picker. The adjuster (-4) and estimator (-6) are shown by last name, the others by company.
    auto partyRow = [this](QGridLayout *grid, int row, const JobParty &p) {
        grid->addWidget(Caption(QLatin1String(p.caption)), row, 0);
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QStringLiteral("E") + QLatin1String(p.stem));
        edit->setToolTip(QLatin1String(p.hint));
        // eventFilter reads this property to learn which party Alt+Down is meant for.
        edit->setProperty("PartySlot", p.slot);
        orv::dataui::linkLineEdit(edit, Slot(p.slot).BookSource,
                                  p.slot == -4 || p.slot == -6 ? QStringLiteral("Last Name") : QStringLiteral("Company"));
        edit->installEventFilter(this);
        grid->addWidget(edit, row, 1);
        auto *pick = new QPushButton(QStringLiteral("..."), this);
        pick->setObjectName(QStringLiteral("SB_") + QLatin1String(p.stem));
        pick->setToolTip(QStringLiteral("Access Contact Manager"));
        const int slot = p.slot;
        connect(pick, &QPushButton::clicked, this, [this, slot] { RunGuarded([this, slot] { SB1Click(slot); }); });
        grid->addWidget(pick, row, 2);
    };

    // The contact block (the mortgagees) goes to the top of a general job.
    auto *contact = new QGridLayout;
    partyRow(contact, 0, kJobParties[4]);
    partyRow(contact, 1, kJobParties[5]);
    // The contact layout has no parent until it is added, and exactly one of two places adds it:
    // here in mode 2, below the insurance panel otherwise.
    if (mode == 2)
        layout->addLayout(contact);

    // Adding a widget to the panel's layout makes it a child of the panel, so hiding the panel in
    // mode 2 hides its rows too, even widgets made with the page as parent.
    InsurancePanel = new QWidget(this);
    InsurancePanel->setObjectName(QStringLiteral("InsurancePanel"));
    auto *insurance = new QGridLayout(InsurancePanel);
    insurance->addWidget(new QLabel(QStringLiteral("Insurance Information"), InsurancePanel), 0, 0, 1, 3);
    auto *lossDate = ClaimDate(QStringLiteral("Edol"), QStringLiteral("DateOfLoss"));
    connect(lossDate, &orv::controls::TXXAbstractControl::OnExit, this, [] { RunGuarded([] { RejectFutureLossDate(); }); });
    insurance->addWidget(Caption(QStringLiteral("Loss Date:")), 1, 0);
    insurance->addWidget(lossDate, 1, 1);
    auto *lossType = new QComboBox(this);
    lossType->setObjectName(QStringLiteral("CB_LossType"));
    lossType->setEditable(true);
    lossType->addItems(kSetupLossTypes);
    orv::dataui::linkComboBox(lossType, ClaimSource, QStringLiteral("TypeOfLoss"));
    insurance->addWidget(Caption(QStringLiteral("Loss Type:")), 2, 0);
    insurance->addWidget(lossType, 2, 1);
    insurance->addWidget(Caption(QStringLiteral("Policy #:")), 3, 0);
    insurance->addWidget(ClaimEdit(QStringLiteral("EPolicyNumber"), QStringLiteral("PolicyNumber")), 3, 1);
    insurance->addWidget(Caption(QStringLiteral("Claim #:")), 4, 0);
    insurance->addWidget(ClaimEdit(QStringLiteral("EUsersClaimName"), QStringLiteral("UsersClaimName")), 4, 1);
    for (int i = 0; i < 4; ++i)
        partyRow(insurance, 5 + i, kJobParties[i]);
    layout->addWidget(InsurancePanel);
    if (mode == 2)
        InsurancePanel->hide();
    else
        layout->addLayout(contact);

    auto *owner_ = new QGridLayout;
    layout->addLayout(owner_);
    owner_->addWidget(new QLabel(QStringLiteral("Primary Owner Information"), this), 0, 0, 1, 4);
    owner_->addWidget(Caption(QStringLiteral("Last/Business:")), 1, 0);
    owner_->addWidget(ClaimEdit(QStringLiteral("ELastName"), QStringLiteral("Primary Ins Last name")), 1, 1, 1, 3);
    owner_->addWidget(Caption(QStringLiteral("First:")), 2, 0);
    owner_->addWidget(ClaimEdit(QStringLiteral("EFirstName"), QStringLiteral("Primary Ins First name")), 2, 1);
    owner_->addWidget(Caption(QStringLiteral("Initial:")), 2, 2);
    QLineEdit *initial = ClaimEdit(QStringLiteral("EInitial"), QStringLiteral("Primary Ins Initial"));
    initial->setMaxLength(1);
    owner_->addWidget(initial, 2, 3);
    auto *street = new QPlainTextEdit(this);
    street->setObjectName(QStringLiteral("DBMemo1"));
    street->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    street->setMaximumHeight(ScaleY(48));
    OnExit(orv::dataui::linkMemo(street, ClaimSource, QStringLiteral("LSTREET")), [street] {
        // Moving the cursor to the start brings the first line back into view. textCursor()
        // returns a copy, so the move counts only after setTextCursor.
        QTextCursor c = street->textCursor();
        c.movePosition(QTextCursor::Start);
        street->setTextCursor(c);
        // Only an empty primary street takes the property's.
        CopyLossStreetToInsureds(true);
    });
    owner_->addWidget(Caption(QStringLiteral("Property Location:")), 3, 0);
    owner_->addWidget(street, 3, 1, 1, 3);
    auto *city = ClaimEdit(QStringLiteral("elcity"), QStringLiteral("LCITY"));
    // City, state and zip are each copied on leaving their own field. The handler hangs on the
    // FieldLink found as a child of the control, so these calls rely on the link being parented to
    // it.
    OnExit(city->findChild<orv::dataui::FieldLink *>(), [] { CopyLossPartToInsureds(QStringLiteral("City")); });
    QComboBox *state = ClaimStateList(QStringLiteral("elstate"), QStringLiteral("lstate"));
    OnExit(state->findChild<orv::dataui::FieldLink *>(), [] { CopyLossPartToInsureds(QStringLiteral("State")); });
    auto *zip = ClaimEdit(QStringLiteral("elzip"), QStringLiteral("lzip"));
    OnExit(zip->findChild<orv::dataui::FieldLink *>(), [] { CopyLossPartToInsureds(QStringLiteral("Zip")); });
    owner_->addWidget(Caption(QStringLiteral("City, State, Zip:")), 4, 0);
    owner_->addWidget(city, 4, 1);
    owner_->addWidget(state, 4, 2);
    owner_->addWidget(zip, 4, 3);
    PhoneKind = new QComboBox(this);
    PhoneKind->setObjectName(QStringLiteral("EPhone"));
    // The order is fixed by phoneField(), which maps index 1 to the work phone, 2 to the fax and
    // the rest to the home phone, and by EPhoneChange(), which shows the extension at index 1.
    PhoneKind->addItems({QStringLiteral("Home Phone"), QStringLiteral("Work Phone"), QStringLiteral("Facsimile")});
    // PhoneEdit has no field link because its field changes with the kind: EPhoneChange() loads it
    // and dsEdtPhoneExit() stores it. The extension has one field and stays linked.
    PhoneEdit = new QLineEdit(this);
    PhoneEdit->setObjectName(QStringLiteral("dsEdtPhone"));
    PhoneEdit->setMaxLength(13);
    PhoneEdit->installEventFilter(this);
    ExtLabel = new QLabel(QStringLiteral("Ext:"), this);
    ExtLabel->setObjectName(QStringLiteral("LabelExt"));
    ExtEdit = new QLineEdit(this);
    ExtEdit->setObjectName(QStringLiteral("EExt"));
    m_extLink = orv::dataui::linkLineEdit(ExtEdit, ClaimSource, QStringLiteral("Primary Ins Work Ext"));
    owner_->addWidget(Caption(QStringLiteral("Phone #'s:")), 5, 0);
    owner_->addWidget(PhoneKind, 5, 1);
    owner_->addWidget(PhoneEdit, 5, 2);
    auto *ext = new QHBoxLayout;
    ext->addWidget(ExtLabel);
    ext->addWidget(ExtEdit);
    owner_->addLayout(ext, 5, 3);

    auto *job = new QGridLayout;
    layout->addLayout(job);
    job->addWidget(new QLabel(QStringLiteral("Job Information"), this), 0, 0, 1, 3);
    job->addWidget(Caption(QStringLiteral("Job # :")), 1, 0);
    job->addWidget(ClaimEdit(QStringLiteral("EJobNumber"), QStringLiteral("ClaimNumber")), 1, 1);
    job->addWidget(Caption(QStringLiteral("Date Received :")), 2, 0);
    job->addWidget(ClaimDate(QStringLiteral("EDReceived"), QStringLiteral("DReceived")), 2, 1);
    partyRow(job, 3, kJobParties[6]);
    partyRow(job, 4, kJobParties[7]);
    layout->addStretch(1);

    connect(PhoneKind, &QComboBox::currentIndexChanged, this, [this] { RunGuarded([this] { EPhoneChange(); }); });
    SetHelpName(QStringLiteral("Contractor Wizard 1"));
    m_picker = TForm_MTPick1::CreatePicker(this);
    // The combo already stands at index 0 once its items are added, so this emits no change; the
    // direct call below fills the phone for the first time.
    PhoneKind->setCurrentIndex(0);
    RunGuarded([this] { EPhoneChange(); });
}

TForm_ConWiz1::~TForm_ConWiz1()
{
    // Saves a page destroyed while still shown, since a hide event sent after this destructor no
    // longer reaches this class's hideEvent. If the page was hidden before, m_open is false and
    // nothing is written twice.
    RunGuarded([this] { FormHide(); });
    delete m_picker;
}

QString TForm_ConWiz1::phoneField() const
{
    switch (PhoneKind->currentIndex()) {
    case 1: return QStringLiteral("Primary Ins Work Phone");
    case 2: return QStringLiteral("Primary Ins Fax");
    default: return QStringLiteral("Primary Ins Home Phone");
    }
}

// A field that cannot be read counts as empty, and an empty one shows the blank phone mask. Text
// still in the edit is replaced, so it has to be stored before the kind changes.
void TForm_ConWiz1::EPhoneChange()
{
    const bool work = PhoneKind->currentIndex() == 1;
    ExtLabel->setVisible(work);
    ExtEdit->setVisible(work);
    QString value;
    try {
        value = ClaimField(phoneField())->asString();
    } catch (const orv::Exception &) {
        value.clear();
    }
    PhoneEdit->setText(value.isEmpty() ? QLatin1String(kEmptyPhoneMask) : value);
}

// The target is the field of the kind selected at this moment. While m_open is false, before
// FormShow() or late in FormHide(), nothing is stored.
void TForm_ConWiz1::dsEdtPhoneExit()
{
    if (m_open)
        SetPhoneFieldText(FolderTable, phoneField(), PhoneEdit->text());
}

void TForm_ConWiz1::showEvent(QShowEvent *event)
{
    TSetupWizardPage::showEvent(event);
    // Spontaneous events come from the window system, as when a minimised window returns; they
    // must not open the tables a second time.
    if (!event->spontaneous() && !m_open)
        RunGuarded([this] { FormShow(); });
}

void TForm_ConWiz1::hideEvent(QHideEvent *event)
{
    if (!event->spontaneous())
        RunGuarded([this] { FormHide(); });
    TSetupWizardPage::hideEvent(event);
}

void TForm_ConWiz1::FormShow()
{
    AbortIfFailed(SafeEdit(FolderTable, kMsgId));
    // Set before the slots open: if one fails to open, FormHide() still does its work and skips
    // the slots that are not open.
    m_open = true;
    for (int slot : {-1, -2, -3, -4, -5, -6, -7, -8})
        Slot(slot).Open(ClaimDir);
    EPhoneChange();
    auto *number = findChild<QLineEdit *>(QStringLiteral("EJobNumber"));
    // A job that already has a number starts at the date received, one without at the number.
    if (number && !number->text().isEmpty()) {
        if (auto *received = findChild<QWidget *>(QStringLiteral("EDReceived")))
            received->setFocus();
    } else if (number) {
        number->setFocus();
    }
}

void TForm_ConWiz1::FormHide()
{
    if (!m_open)
        return;
    // Stores a phone number still being typed. It must come before m_open is cleared, because
    // dsEdtPhoneExit() stores nothing after that.
    if (PhoneEdit->hasFocus())
        dsEdtPhoneExit();
    // Cleared before the writing starts, so a later call, such as the one in the destructor, does
    // not begin the save again if a step here fails.
    m_open = false;
    if (!IsInEditMode(FolderTable))
        AbortIfFailed(SafeEdit(FolderTable, kMsgId));
    for (int slot : {-1, -2, -3, -4, -5})
        if (Slot(slot).IsOpen())
            WriteClaimPartyFields(slot, Slot(slot).Book.get());
    for (int slot : {-7, -8})
        if (Slot(slot).IsOpen())
            ClaimField(slot == -7 ? QStringLiteral("Mortgagee1") : QStringLiteral("Mortgagee2"))
                ->setAsString(Slot(slot).Book->fieldByName(QStringLiteral("Company"))->asString());
    // The post stores the record, and the edit right after leaves the table ready for further
    // changes. The slots close last because the writes above read from their books.
    AbortIfFailed(SafePost(FolderTable, kMsgId));
    AbortIfFailed(SafeEdit(FolderTable, kMsgId));
    for (int slot : {-1, -2, -3, -4, -5, -6, -7, -8})
        if (Slot(slot).IsOpen())
            Slot(slot).Close();
}

// With the slot closed, before the page is shown or after it is hidden, the button does nothing.
void TForm_ConWiz1::SB1Click(int slot)
{
    if (Slot(slot).IsOpen())
        m_picker->PickParty(Slot(slot).Book.get(), slot, QString());
}

void TForm_ConWiz1::BB_ContactClick(int slot)
{
    if (Slot(slot).IsOpen())
        EditClaimParty(this, slot, Slot(slot).Book.get());
}

// Watches the phone edit and the party edits. Only Alt+Down on a party is consumed; other events
// go on to the base class.
bool TForm_ConWiz1::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == PhoneEdit) {
        if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonRelease)
            QTimer::singleShot(0, PhoneEdit, [this] {
                // The zero timer runs after the edit has dealt with the event itself, which could
                // otherwise move the cursor again. On an empty mask the cursor goes behind the
                // first character.
                if (PhoneEdit->text() == QLatin1String(kEmptyPhoneMask))
                    PhoneEdit->setCursorPosition(1);
            });
        else if (event->type() == QEvent::FocusOut)
            RunGuarded([this] { dsEdtPhoneExit(); });
    } else if (event->type() == QEvent::KeyPress && watched->property("PartySlot").isValid()) {
        auto *key = static_cast<QKeyEvent *>(event);
        const int slot = watched->property("PartySlot").toInt();
        // The contractor's field carries no slot for the key; its button picks.
        if (key->key() == Qt::Key_Down && key->modifiers().testFlag(Qt::AltModifier) && slot != -5) {
            RunGuarded([this, slot] { SB1Click(slot); });
            return true;
        }
    }
    return TSetupWizardPage::eventFilter(watched, event);
}

// ---------------------------------------------------------------- page 2

TForm_ConWiz2::TForm_ConWiz2(QWidget *owner, int mode, bool live)
    : TSetupWizardPage(owner, QStringLiteral("TForm_ConWiz2"), QStringLiteral("Building Estimate Information"), 2, live),
      Mode(mode)
{
    // Both flags are set before the rows are made, because each row is given their addresses.
    // While Initialising is true, DeductibleChange() writes nothing.
    Initialising = true;
    Applying = false;
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(TitleBar);
    layout->addWidget(WizardsSpeedButton);
    auto *grid = new QGridLayout;
    layout->addLayout(grid);
    layout->addStretch(1);
    const char *const stems[] = {"Building", "Contents"};
    // Each estimate takes four grid rows from i * 4: the building controls start at row 1 with the
    // deductible in row 3; contents has its heading in row 4, controls from row 5 and the
    // deductible in row 7.
    for (int i = 0; i < 2; ++i) {
        const QString stem = QLatin1String(stems[i]);
        TEstimateRowCaptions c{stem + QStringLiteral(" Estimate Database"), stem + QStringLiteral(" Global Mod Table"),
                               stem + QStringLiteral(" Location Factors")};
        c.noGmt = QStringLiteral("A Global Mod Table For Selected Database Must Be Chosen");
        c.noDatabase = QStringLiteral("A Database and Global Mod Table Must Be Chosen");
        c.contents = i == 1;
        c.material = QStringLiteral("Material %:");
        c.labor = QStringLiteral("Labor %:");
        c.equipment = QStringLiteral("Equipment %:");
        c.depreciation = false;
        c.defaultGmt = false;
        if (i == 1)
            grid->addWidget(new QLabel(QStringLiteral("Contents Estimate Information"), this), i * 4, 0, 1, 4);
        m_rows[size_t(i)] = new TEstimateRowControls(this, grid, i * 4 + 1, stem, c, &Initialising, &Applying);
        auto *caption = new QLabel(QStringLiteral("Deductible"), this);
        caption->setObjectName(stem + QStringLiteral("DeductibleLabel"));
        auto *deductible = new QLineEdit(this);
        deductible->setObjectName(stem + QStringLiteral("Deductible"));
        Deductibles[size_t(i)] = deductible;
        grid->addWidget(caption, i * 4 + 3, 0);
        grid->addWidget(deductible, i * 4 + 3, 1);
        if (mode == 2) {
            caption->hide();
            deductible->hide();
        }
        // textEdited fires for typing but not for setText, so filling the field from the record
        // does not write it back.
        connect(deductible, &QLineEdit::textEdited, this, [this, i] { RunGuarded([this, i] { DeductibleChange(i); }); });
        m_views[size_t(i)] = std::make_unique<orv::db::Table>();
    }
    RunGuarded([this, live] {
        AbortIfFailed(SafeEdit(FolderTable, kMsgId));
        orv::db::Table estimates(ClaimDir, QStringLiteral("Estimate.DB"));
        AbortIfFailed(SafeOpen(&estimates, kMsgId));
        // A live job with no estimates gets two records, kind 2 for the building and 9 for the
        // contents. They are posted and the table is closed before the two views open on the same
        // kinds.
        if (live && estimates.isEmpty())
            for (int kind : {2, 9}) {
                AbortIfFailed(SafeAppend(&estimates, kMsgId));
                InitEstimateRecord(&estimates, kind, false);
                AbortIfFailed(SafePost(&estimates, kMsgId));
            }
        AbortIfFailed(SafeClose(&estimates, kMsgId));
        OpenEstimateView(*m_views[0], ClaimDir, 2);
        OpenEstimateView(*m_views[1], ClaimDir, 9);
        for (int i = 0; i < 2; ++i)
            m_rows[size_t(i)]->SetView(m_views[size_t(i)].get());
        // The registry flags are switched before each fill: building alone for the first row,
        // contents alone for the second, which is how they stay afterwards. Without a registry the
        // lists are not filled here.
        if (DBRegistry) {
            DBRegistry->ShowBuilding = true;
            DBRegistry->ShowContents = false;
            m_rows[0]->FillDatabases();
            DBRegistry->ShowBuilding = false;
            DBRegistry->ShowContents = true;
            m_rows[1]->FillDatabases();
        }
        UpdateEstimateControls();
    });
    Initialising = false;
    SetHelpName(QStringLiteral("Contractor Wizard 2"));
}

TForm_ConWiz2::~TForm_ConWiz2()
{
    // Keeps late changes to the deductibles from being written while the views are posted and
    // closed.
    Initialising = true;
    RunGuarded([this] {
        if (m_closed)
            return;
        m_closed = true;
        AbortIfFailed(SafePost(FolderTable, kMsgId));
        for (auto &view : m_views) {
            AbortIfFailed(SafePost(view.get(), kMsgId));
            AbortIfFailed(SafeClose(view.get(), kMsgId));
        }
    });
}

// Without an estimate record the deductible is disabled, greyed and emptied; with one it shows the
// stored value.
void TForm_ConWiz2::UpdateEstimateControls()
{
    for (int i = 0; i < 2; ++i) {
        m_rows[size_t(i)]->UpdateEnabled();
        const bool on = m_rows[size_t(i)]->HasRow();
        Deductibles[size_t(i)]->setEnabled(on);
        PaintGrey(Deductibles[size_t(i)], !on);
        Deductibles[size_t(i)]->setText(on ? m_views[size_t(i)]->fieldByName(QStringLiteral("UserDeductible"))->asString()
                                           : QString());
    }
}

void TForm_ConWiz2::showEvent(QShowEvent *event)
{
    TSetupWizardPage::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    RunGuarded([this] { FormShow(); });
}

void TForm_ConWiz2::FormShow()
{
    Initialising = true;
    // The destructor of this local clears the flag however the function is left, by an exception
    // too; a flag left set would make DeductibleChange() ignore typing.
    const struct Clear {
        bool *flag;
        ~Clear() { *flag = false; }
    } clear{&Initialising};
    for (TEstimateRowControls *row : m_rows)
        row->ShowRow();
    if (!Deductibles[0]->isHidden())
        Deductibles[0]->setFocus();
}

void TForm_ConWiz2::DeductibleChange(int row)
{
    if (Initialising || !m_rows[size_t(row)]->HasRow())
        return;
    orv::db::Table &view = *m_views[size_t(row)];
    if (!IsInEditMode(&view))
        AbortIfFailed(SafeEdit(&view, kMsgId));
    bool ok = false;
    // Text that is not a number counts as 0, and ORDeductible is on only for a number other than
    // 0: "250" stores 250 and true; "0", "12x" and an empty field store 0 and false. The record is
    // posted later, in the destructor.
    const double amount = Deductibles[size_t(row)]->text().toDouble(&ok);
    view.fieldByName(QStringLiteral("UserDeductible"))->setAsFloat(ok ? amount : 0);
    view.fieldByName(QStringLiteral("ORDeductible"))->setAsBoolean(ok && amount != 0);
}

// ---------------------------------------------------------------- page 3

TForm_ConWiz3::TForm_ConWiz3(QWidget *owner, int mode, bool live)
    : TSetupWizardPage(owner, QStringLiteral("TForm_ConWiz3"), QStringLiteral("Set-up Wizard Exit Options"), 3, live)
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(TitleBar);
    layout->addWidget(WizardsSpeedButton);
    layout->addWidget(new QLabel(QStringLiteral("Please Select a Destination and Click the Finish Button"), this));
    auto *grid = new QGridLayout;
    layout->addLayout(grid);
    layout->addStretch(1);
    // The numbers are exit codes, not positions: UpdateExitChoices() enables by them, and the
    // destructor passes the chosen one on.
    Choices = new TExitChoices(this, grid,
                               {{1, QStringLiteral("Return To Job Grid")},
                                {3, QStringLiteral("Go To Building Estimate")},
                                {5, QStringLiteral("Go To Contents Estimate")}},
                               QStringLiteral("ConWizExitChoice"));
    RunGuarded([this] {
        AbortIfFailed(SafeEdit(FolderTable, kMsgId));
        m_views = {std::make_unique<orv::db::Table>(), std::make_unique<orv::db::Table>()};
        OpenEstimateView(*m_views[0], ClaimDir, 2);
        OpenEstimateView(*m_views[1], ClaimDir, 9);
        UpdateExitChoices();
    });
    SetHelpName(QStringLiteral("Contractor Wizard 3"));
}

TForm_ConWiz3::~TForm_ConWiz3()
{
    RunGuarded([this] {
        if (m_closed)
            return;
        m_closed = true;
        SaveClaimAndEstimateViews(m_views);
    });
    // Stands outside the guarded block, whose return leaves only the lambda, so the choice is
    // passed on even when m_closed was already set.
    NewClaimWizardResult = Choices->Chosen();
}

// The job grid can always be chosen; an estimate needs a view that exists, is active and has a
// record. The tests run in that order, so a null view is not touched.
void TForm_ConWiz3::UpdateExitChoices()
{
    Choices->SetEnabled(1, true);
    Choices->SetEnabled(3, m_views[0] && m_views[0]->active() && !m_views[0]->isEmpty());
    Choices->SetEnabled(5, m_views[1] && m_views[1]->active() && !m_views[1]->isEmpty());
}

void TForm_ConWiz3::showEvent(QShowEvent *event)
{
    TSetupWizardPage::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // Runs once, at the first show, when the constructor has already enabled or disabled the
    // choices.
    Choices->Restore();
}
