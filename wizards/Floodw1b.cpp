/*
 * Builds the claim information page, whose fields edit the claim row in FolderTable directly
 * through field links. One set of insured fields serves four tabs: a tab change posts the row,
 * points the links at the other person's fields and returns the row to edit state. The phone boxes
 * have no link, so they are loaded and stored by hand. Leaving certain address fields passes their
 * values on to the other insureds. Parties come from slot tables, which are opened after the
 * widgets are built and closed when the destructor saves, just before the claim row is posted.
 */
#include "wizards/Floodw1b.h"

#include "claims/ClaimAddressRules.h"
#include "claims/ClaimDialogs.h"
#include "claims/ClaimPickLists.h"
#include "claims/ClaimScreenSupport.h"
#include "controls/ModalRunner.h"
#include "controls/XxDBDate.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/ClaimRecords.h"
#include "foundation/CommonData.h"
#include "foundation/DataRoot.h"
#include "foundation/WindowRoutines.h"
#include "foundation/DataSetRoutines.h"
#include "foundation/SafeOps.h"
#include "platform/dataui/FieldLink.h"
#include "platform/db/Table.h"
#include "practice/ClaimParties.h"
#include "wizards/SetupParties.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kMsgId = 999;

// The values index kPartNames, so the two must keep the same order. The texts are also the tails
// of the claim's field names, and the exit handlers compare against them, so rewording one changes
// which field is read and written.
enum Part { pLast, pFirst, pInitial, pStreet, pCity, pState, pZip, pHome, pWork, pExt, pFax };
const char *const kPartNames[] = {"Last Name", "First Name", "Initial", "Street", "City",     "State",
                                  "Zip",       "Home Phone", "Work Phone", "Work Ext", "Fax"};

// The field of a part for the insured tab (0 primary, 1 second, 2 third, 3 claimant).
QString familyFieldOf(int tab, int part)
{
    static const char *const prefixes[] = {"Primary Ins ", "Secondary Ins ", "Other Ins "};
    const QString name = QLatin1String(kPartNames[part]);
    if (tab >= 0 && tab < 3)
        return QLatin1String(prefixes[tab]) + name;
    // Claimant fields use underscores where the insured fields have spaces: tab 3 with pLast gives
    // "Claimant_Last_Name", while tab 1 with pHome gives "Secondary Ins Home Phone". Any index
    // outside 0 to 2 ends up here, including the -1 of a tab bar without a current tab.
    return QStringLiteral("Claimant_") + QString(name).replace(QLatin1Char(' '), QLatin1Char('_'));
}

// One entry produces both the button at the top and the lookup line in the left column. The stem
// forms the object names of the three widgets, such as BBCarrier, CB_Carrier and Label_Carrier.
struct PartyRow {
    int slot;
    const char *caption, *button, *hint, *stem;
    bool printed;
};
// Listed in screen order, not slot order, so a position in this table or in m_lookups does not
// give the slot.
const PartyRow kParties[] = {
    {-1, "Carrier:", "Carrier", "Client / Carrier Details", "Carrier", true},
    {-3, "Adj. Co.:", "Adj. Co.", "Adjusting Company Details", "AdjCo", true},
    {-4, "Adjuster:", "Adjuster", "Adjuster Details", "Adjuster", true},
    {-2, "Agency:", "Agency", "Agency Details", "Agency", false},
    {-5, "Contractor:", "Cont.", "Contractor Details", "Contractor", false},
};
// In slot order, unlike kParties, and indexed by -slot - 1: slot -3 gives index 2, "Adjusting
// Company".
const char *const kClearNames[] = {"Carrier", "Agency", "Adjusting Company", "Adjuster", "Contractor"};

} // namespace

TForm_Floodw1b::TForm_Floodw1b(QWidget *owner, bool live)
    : TSetupWizardPage(owner, QStringLiteral("TForm_Floodw1b"), QStringLiteral("Claim Information"), 1, live)
{
    setToolTip(QStringLiteral("Colored Fields are Used in Estimate Printing"));
    // The slots are numbered downwards, from -1 at index 0 to -6 at index 5. They must exist
    // before build(), which hands one to each lookup.
    for (int i = 0; i < 6; ++i)
        m_slots[size_t(i)] = std::make_unique<TPartySlotTables>(-(i + 1));
    build();
    RunGuarded([this] {
        AbortIfFailed(SafeEdit(FolderTable, kMsgId));
        // The tables are opened before the lookups load. All six slots are opened although only -1
        // to -5 have a lookup on this page.
        for (int slot : {-1, -2, -3, -4, -5, -6})
            Slot(slot).Open(ClaimDir);
        for (TPartyLookup *lookup : m_lookups)
            lookup->Load();
    });
    SetHelpName(QStringLiteral("Loss Information KVW"));
}

TForm_Floodw1b::~TForm_Floodw1b()
{
    // Qt deletes child widgets in the base class destructor, so the phone boxes that save() reads
    // still exist at this point.
    RunGuarded([this] { save(); });
}

TPartyLookup *TForm_Floodw1b::Lookup(int slot) const
{
    // Searched by slot number because the array follows the screen order of kParties. A slot
    // without a lookup, such as -6, gives null, which the callers test for.
    for (TPartyLookup *lookup : m_lookups)
        if (lookup && lookup->Slot() == slot)
            return lookup;
    return nullptr;
}

void TForm_Floodw1b::build()
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(TitleBar);
    layout->addWidget(WizardsSpeedButton);

    auto *top = new QHBoxLayout;
    auto addButton = [this, top](const QString &name, const QString &text, const QString &hint) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(name);
        b->setToolTip(hint);
        top->addWidget(b);
        return b;
    };
    for (const PartyRow &p : kParties) {
        const int slot = p.slot;
        connect(addButton(QStringLiteral("BB") + QLatin1String(p.stem), QLatin1String(p.button), QLatin1String(p.hint)),
                &QPushButton::clicked, this, [this, slot] { RunGuarded([this, slot] { BBClaimClick(slot); }); });
    }
    connect(addButton(QStringLiteral("BitBtn4"), QStringLiteral("Dates"), QStringLiteral("Important Dates")),
            &QPushButton::clicked, this, [this] { RunGuarded([this] { BitBtn4Click(); }); });
    top->addStretch(1);
    layout->addLayout(top);

    auto *columns = new QHBoxLayout;
    layout->addLayout(columns, 1);

    // Left column: the claim.
    auto *left = new QGridLayout;
    columns->addLayout(left);
    int row = 0;
    auto addRow = [&](const QString &caption, bool printed, QWidget *field) {
        QLabel *label = Caption(caption, printed);
        left->addWidget(label, row, 0);
        left->addWidget(field, row, 1);
        ++row;
        return label;
    };
    addRow(QStringLiteral("Our File #:"), true, ClaimEdit(QStringLiteral("EdClaimNumber"), QStringLiteral("ClaimNumber")));
    addRow(QStringLiteral("Policy #:"), true, ClaimEdit(QStringLiteral("EdPolicyNumber"), QStringLiteral("PolicyNumber")));
    addRow(QStringLiteral("Claim #:"), true, ClaimEdit(QStringLiteral("EdUsersClaimName"), QStringLiteral("UsersClaimName")));
    auto *lossDate = ClaimDate(QStringLiteral("XXDateDBEdit1"), QStringLiteral("Dateofloss"));
    connect(lossDate, &orv::controls::TXXAbstractControl::OnExit, this, [this] { RunGuarded([this] { XXDateDBEdit1Exit(); }); });
    addRow(QStringLiteral("Loss Date:"), true, lossDate);
    for (size_t i = 0; i < std::size(kParties); ++i) {
        const PartyRow &p = kParties[i];
        auto *combo = new QComboBox(this);
        combo->setObjectName(QStringLiteral("CB_") + QLatin1String(p.stem));
        m_lookups[i] = new TPartyLookup(combo, Slot(p.slot), p.slot == -5);
        QLabel *label = addRow(QLatin1String(p.caption), p.printed, combo);
        label->setObjectName(QStringLiteral("Label_") + QLatin1String(p.stem));
        // The event filter reads the slot back from this property to know which party a double
        // click clears; labels without it are ignored there.
        label->setProperty("PartySlot", p.slot);
        label->setToolTip(QStringLiteral("Double Click Here To Clear ") + QLatin1String(kClearNames[-p.slot - 1]));
        label->installEventFilter(this);
    }
    LossTypeList = new QComboBox(this);
    LossTypeList->setObjectName(QStringLiteral("CB_LossType"));
    LossTypeList->setEditable(true);
    orv::dataui::linkComboBox(LossTypeList, ClaimSource, QStringLiteral("TypeOfLoss"));
    addRow(QStringLiteral("Loss Type:"), true, LossTypeList);
    ClaimTypeList = new QComboBox(this);
    ClaimTypeList->setObjectName(QStringLiteral("CB_ClaimType"));
    orv::dataui::linkComboBox(ClaimTypeList, ClaimSource, QStringLiteral("ClaimType"));
    addRow(QStringLiteral("Claim Type:"), true, ClaimTypeList);
    addRow(QStringLiteral("Cat:"), false, ClaimEdit(QStringLiteral("EdCatNumber"), QStringLiteral("CatNumber")));
    addRow(QStringLiteral("Received:"), true, ClaimDate(QStringLiteral("XXDateReceived"), QStringLiteral("dreceived")));
    addRow(QStringLiteral("Assigned:"), true, ClaimDate(QStringLiteral("XXDateAssigned"), QStringLiteral("dassigned")));
    addRow(QStringLiteral("Contacted:"), false, ClaimDate(QStringLiteral("XXDateContacted"), QStringLiteral("dcontacted")));
    addRow(QStringLiteral("Inspected:"), false, ClaimDate(QStringLiteral("XXDateInspected"), QStringLiteral("dinspected")));

    // Right side: the loss address, then the insureds and the claimant.
    auto *right = new QVBoxLayout;
    columns->addLayout(right, 1);
    csTabControl2 = new QTabBar(this);
    csTabControl2->setObjectName(QStringLiteral("csTabControl2"));
    csTabControl2->addTab(QStringLiteral("Property/Loss Address"));
    right->addWidget(csTabControl2);
    auto *loss = new QGridLayout;
    right->addLayout(loss);
    DBMemo1 = new QPlainTextEdit(this);
    DBMemo1->setObjectName(QStringLiteral("DBMemo1"));
    DBMemo1->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    DBMemo1->setMaximumHeight(ScaleY(48));
    DBMemo1->installEventFilter(this);
    OnExit(orv::dataui::linkMemo(DBMemo1, ClaimSource, QStringLiteral("LSTREET")), [this] { DBMemo1Exit(); });
    loss->addWidget(Caption(QStringLiteral("Property Address:"), true), 0, 0);
    loss->addWidget(DBMemo1, 0, 1, 1, 3);
    auto *lossCity = new QLineEdit(this);
    lossCity->setObjectName(QStringLiteral("elcity"));
    OnExit(orv::dataui::linkLineEdit(lossCity, ClaimSource, QStringLiteral("LCITY")),
           [this] { LossCityStateZipExit(QStringLiteral("City")); });
    QComboBox *lossState = ClaimStateList(QStringLiteral("elstate"), QStringLiteral("lstate"));
    // ClaimStateList makes the field link itself, so the link is fetched back as a child of the
    // combo box to attach the exit handler.
    OnExit(lossState->findChild<orv::dataui::FieldLink *>(), [this] { LossCityStateZipExit(QStringLiteral("State")); });
    auto *lossZip = new QLineEdit(this);
    lossZip->setObjectName(QStringLiteral("elzip"));
    OnExit(orv::dataui::linkLineEdit(lossZip, ClaimSource, QStringLiteral("lzip")),
           [this] { LossCityStateZipExit(QStringLiteral("Zip")); });
    loss->addWidget(Caption(QStringLiteral("City, State, Zip:"), true), 1, 0);
    loss->addWidget(lossCity, 1, 1);
    loss->addWidget(lossState, 1, 2);
    loss->addWidget(lossZip, 1, 3);

    csTabControl1 = new QTabBar(this);
    csTabControl1->setObjectName(QStringLiteral("csTabControl1"));
    for (const char *tab : {"Primary Insured", "2nd Insured", "3rd Insured", "Claimant"})
        csTabControl1->addTab(QLatin1String(tab));
    right->addWidget(csTabControl1);
    auto *insured = new QGridLayout;
    right->addLayout(insured);
    // Shared by reference with the caption helper. A caption goes on the current line, and the
    // last field placed on that line moves the counter on, so the caption has to be added first.
    int line = 0;
    auto insuredCaption = [&](const QString &text) {
        QLabel *label = Caption(text, true);
        m_insuredCaptions.push_back(label);
        insured->addWidget(label, line, 0);
        return label;
    };
    auto familyEdit = [&](const QString &name, int part) {
        auto *edit = new QLineEdit(this);
        edit->setObjectName(name);
        // The links start on the primary insured's fields. The part is kept beside each link so
        // that a tab change can work out the matching field of another person.
        m_familyLinks.emplace_back(part, orv::dataui::linkLineEdit(edit, ClaimSource, familyFieldOf(0, part)));
        return edit;
    };
    insuredCaption(QStringLiteral("Last Name or Business:"));
    insured->addWidget(familyEdit(QStringLiteral("EILastName"), pLast), line++, 1, 1, 3);
    insuredCaption(QStringLiteral("First Name:"));
    insured->addWidget(familyEdit(QStringLiteral("EIFirstName"), pFirst), line, 1);
    insured->addWidget(Caption(QStringLiteral("MI:")), line, 2);
    insured->addWidget(familyEdit(QStringLiteral("EIInitial"), pInitial), line++, 3);
    insuredCaption(QStringLiteral("Mailing Address:"));
    EIStreet = new QPlainTextEdit(this);
    EIStreet->setObjectName(QStringLiteral("EIStreet"));
    EIStreet->setMaximumHeight(ScaleY(48));
    EIStreet->installEventFilter(this);
    m_familyLinks.emplace_back(pStreet, orv::dataui::linkMemo(EIStreet, ClaimSource, familyFieldOf(0, pStreet)));
    OnExit(m_familyLinks.back().second, [this] { EIStreetExit(); });
    insured->addWidget(EIStreet, line++, 1, 1, 3);
    insuredCaption(QStringLiteral("City, State, Zip:"));
    QLineEdit *city = familyEdit(QStringLiteral("EICity"), pCity);
    // back() is the link familyEdit has just appended, so the handler must be attached before
    // another field is created.
    OnExit(m_familyLinks.back().second, [this] { EICityStateZipExit(QStringLiteral("City")); });
    QComboBox *state = ClaimStateList(QStringLiteral("EIState"), familyFieldOf(0, pState));
    m_familyLinks.emplace_back(pState, state->findChild<orv::dataui::FieldLink *>());
    OnExit(m_familyLinks.back().second, [this] { EICityStateZipExit(QStringLiteral("State")); });
    QLineEdit *zip = familyEdit(QStringLiteral("EIZip"), pZip);
    OnExit(m_familyLinks.back().second, [this] { EICityStateZipExit(QStringLiteral("Zip")); });
    insured->addWidget(city, line, 1);
    insured->addWidget(state, line, 2);
    insured->addWidget(zip, line++, 3);
    const char *const phoneNames[] = {"dsEdtHomePhone", "dsEdtWorkPhone", "dsEdtFaxPhone"};
    const char *const phoneCaptions[] = {"Home Phone:", "Work Phone:", "Facsimile:"};
    for (int phone = 0; phone < 3; ++phone) {
        insuredCaption(QLatin1String(phoneCaptions[phone]));
        // A plain edit without a field link: loadPhones fills it, and the event filter calls
        // PhoneExit to store it when the focus leaves. The loop index is the phone number used
        // throughout: 0 home, 1 work, 2 fax.
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QLatin1String(phoneNames[phone]));
        edit->setMaxLength(13);
        edit->installEventFilter(this);
        PhoneEdits[size_t(phone)] = edit;
        insured->addWidget(edit, line, 1);
        if (phone == 1) {
            insured->addWidget(Caption(QStringLiteral("Ext:")), line, 2);
            insured->addWidget(familyEdit(QStringLiteral("EIWorkExt"), pExt), line, 3);
        }
        ++line;
    }
    right->addStretch(1);
    // Connected only after the tabs are added, since a tab bar reports a change of current tab
    // when it gets its first one, and the handler needs the finished page.
    connect(csTabControl1, &QTabBar::currentChanged, this, [this](int tab) { RunGuarded([this, tab] { csTabControl1Change(tab); }); });
    connect(csTabControl2, &QTabBar::currentChanged, this,
            [this] { RunGuarded([this] { csTabControl1Change(csTabControl1->currentIndex()); }); });
}

// ---------------------------------------------------------------- showing

void TForm_Floodw1b::showEvent(QShowEvent *event)
{
    TSetupWizardPage::showEvent(event);
    if (m_shown)
        return;
    // Set before the work starts, so a show event that arrives meanwhile, or after the page was
    // hidden, does not fill the lists again.
    m_shown = true;
    RunGuarded([this] { FormShow(); });
}

void TForm_Floodw1b::FormShow()
{
    loadPhones();
    // Clearing and refilling a combo box changes its current index. With signals blocked, nothing
    // that listens to the box takes this for a choice by the user.
    ClaimTypeList->blockSignals(true);
    ClaimTypeList->clear();
    // The name is what the user sees, and the code travels with it as the item's data.
    for (const auto &[name, code] : ClaimTypeChoices())
        ClaimTypeList->addItem(name, code);
    QStringList lossTypes = ClaimLossTypes(kSetupLossTypes);
    lossTypes.sort();
    LossTypeList->clear();
    LossTypeList->addItems(lossTypes);
    ClaimTypeList->blockSignals(false);
    // The lists were refilled under their links: show the stored values again.
    for (QComboBox *combo : {LossTypeList, ClaimTypeList})
        if (auto *link = combo->findChild<orv::dataui::FieldLink *>())
            link->show();
    if (auto *number = findChild<QLineEdit *>(QStringLiteral("EdClaimNumber")))
        number->setFocus();
}

QString TForm_Floodw1b::familyField(int part) const
{
    return familyFieldOf(csTabControl1->currentIndex(), part);
}

void TForm_Floodw1b::loadPhones()
{
    const int parts[] = {pHome, pWork, pFax};
    for (int phone = 0; phone < 3; ++phone) {
        const QString value = ClaimField(familyField(parts[phone]))->asString();
        // An empty field is shown as the empty mask instead of a blank box; PhoneEnter recognises
        // an untouched box by that exact text.
        PhoneEdits[size_t(phone)]->setText(value.isEmpty() ? QLatin1String(kEmptyPhoneMask) : value);
    }
}

void TForm_Floodw1b::csTabControl1Change(int tab)
{
    csTabControl1->setFocus();
    // The row is posted while the links still name the old tab's fields, and goes back into edit
    // state only after they name the new ones, so the fields can be changed straight away.
    SafePostOrAbort(FolderTable, kMsgId);
    for (auto &[part, link] : m_familyLinks)
        link->setFieldName(familyFieldOf(tab, part));
    // Only the primary insured's captions get the style of printed fields; the other three tabs
    // share the same labels without it.
    for (QLabel *label : m_insuredCaptions)
        SetCaptionStyle(label, tab == 0);
    loadPhones();
    AbortIfFailed(SafeEdit(FolderTable, kMsgId));
}

// ---------------------------------------------------------------- the rules

void TForm_Floodw1b::XXDateDBEdit1Exit()
{
    RejectFutureLossDate();
}

void TForm_Floodw1b::EIStreetExit()
{
    if (m_familyLinks.empty())
        return;
    // Asks the link for its field, not the tab bar for its index. When a tab change takes the
    // focus away, the bar already shows the new tab while the link still names the street just
    // edited. A street left on another person's tab is not copied.
    for (auto &[part, link] : m_familyLinks)
        if (part == pStreet && link->fieldName().toUpper() == QLatin1String("PRIMARY INS STREET"))
            CopyPrimaryStreetToSecondary();
}

void TForm_Floodw1b::EICityStateZipExit(const QString &part)
{
    // The caller's word must equal an entry of kPartNames. "Zip" finds the pZip link and copies if
    // that link names "Primary Ins Zip"; on the second tab it names "Secondary Ins Zip", so
    // nothing happens.
    for (auto &[p, link] : m_familyLinks)
        if (QLatin1String(kPartNames[p]) == part && link->fieldName().toUpper() == (QStringLiteral("PRIMARY INS ") + part).toUpper())
            CopyPrimaryPartToSecondary(part);
}

void TForm_Floodw1b::DBMemo1Exit()
{
    // The flag is taken from the mailing address box on screen, so it speaks for the tab that is
    // showing.
    CopyLossStreetToInsureds(EIStreet->toPlainText().isEmpty());
}

void TForm_Floodw1b::LossCityStateZipExit(const QString &part)
{
    CopyLossPartToInsureds(part);
}

void TForm_Floodw1b::PhoneEnter(QLineEdit *edit)
{
    // In an empty mask the cursor goes behind the first character and any selection is dropped, so
    // that typing starts inside the mask. A box that holds a number keeps its cursor and
    // selection.
    if (edit->text() == QLatin1String(kEmptyPhoneMask)) {
        edit->setCursorPosition(1);
        edit->deselect();
    }
}

void TForm_Floodw1b::PhoneExit(int phone)
{
    // Same order as in loadPhones and in the loop that creates the boxes; all three must agree, or
    // a number lands in another phone's field.
    const int parts[] = {pHome, pWork, pFax};
    SetPhoneFieldText(FolderTable, familyField(parts[phone]), PhoneEdits[size_t(phone)]->text());
    // Only the home phone is passed on, and only from the primary tab. The mask goes along so the
    // copy can tell an empty number.
    if (phone == 0 && csTabControl1->currentIndex() == 0)
        CopyPrimaryHomePhoneToSecondary(QLatin1String(kEmptyPhoneMask));
}

void TForm_Floodw1b::BBClaimClick(int slot)
{
    // The dialog may change the party data, so the lookup is loaded again afterwards to show it.
    EditClaimParty(this, slot, Slot(slot).Book.get());
    if (TPartyLookup *lookup = Lookup(slot))
        lookup->Load();
}

void TForm_Floodw1b::BitBtn4Click()
{
    TPropertyInfo dates(this);
    // The dialog gets the page's own claim table, so both work on the same row.
    dates.setLocalClaimSource(FolderTable);
    orv::controls::ShowModal(dates);
}

void TForm_Floodw1b::Label14DblClick(int slot)
{
    // The party is cleared first and the list loaded after, so that the lookup shows the cleared
    // state.
    ClearClaimParty(slot, Slot(slot).Book.get());
    if (TPartyLookup *lookup = Lookup(slot))
        lookup->Load();
}

bool TForm_Floodw1b::eventFilter(QObject *watched, QEvent *event)
{
    for (int phone = 0; phone < 3; ++phone)
        if (watched == PhoneEdits[size_t(phone)]) {
            auto *edit = PhoneEdits[size_t(phone)];
            // A filter sees the event before the edit does, and the edit then sets its own cursor.
            // The zero timer puts PhoneEnter after that handling, and with the edit as context the
            // call is dropped if the edit is destroyed first.
            if (event->type() == QEvent::FocusIn || event->type() == QEvent::MouseButtonRelease)
                QTimer::singleShot(0, edit, [this, edit] { PhoneEnter(edit); });
            else if (event->type() == QEvent::FocusOut)
                RunGuarded([this, phone] { PhoneExit(phone); });
        }
    // Applies to both address memos. Entering selects the whole text, so typing replaces it;
    // leaving moves the cursor to the start, which drops the selection and brings the first line
    // into view. The event still goes on to the memo.
    if (auto *memo = qobject_cast<QPlainTextEdit *>(watched)) {
        if (event->type() == QEvent::FocusIn) {
            memo->selectAll();
        } else if (event->type() == QEvent::FocusOut) {
            QTextCursor c = memo->textCursor();
            c.movePosition(QTextCursor::Start);
            memo->setTextCursor(c);
        }
    }
    if (event->type() == QEvent::MouseButtonDblClick && qobject_cast<QLabel *>(watched)
        && watched->property("PartySlot").isValid()) {
        const int slot = watched->property("PartySlot").toInt();
        RunGuarded([this, slot] { Label14DblClick(slot); });
        // The double click ends here and does not reach the label.
        return true;
    }
    return TSetupWizardPage::eventFilter(watched, event);
}

// ---------------------------------------------------------------- saving

void TForm_Floodw1b::save()
{
    if (m_saved)
        return;
    // Set before any step runs, so a save that stops halfway is not started a second time.
    m_saved = true;
    if (!FolderTable || !FolderTable->active())
        return;
    if (!IsInEditMode(FolderTable))
        AbortIfFailed(SafeEdit(FolderTable, kMsgId));
    // What the phone box holds is written before the row is posted.
    for (int phone = 0; phone < 3; ++phone)
        if (PhoneEdits[size_t(phone)]->hasFocus())
            PhoneExit(phone);
    // Party fields go into the claim row, so this has to come after the row is in edit state,
    // before the slot tables are closed and before the post. Slot -6 is only closed below, with no
    // fields written for it here.
    for (int slot : {-1, -2, -3, -4, -5})
        if (Slot(slot).IsOpen())
            WriteClaimPartyFields(slot, Slot(slot).Book.get());
    for (int slot : {-1, -2, -3, -4, -5, -6})
        if (Slot(slot).IsOpen())
            Slot(slot).Close();
    AbortIfFailed(SafePost(FolderTable, kMsgId));
    AbortIfFailed(SafeEdit(FolderTable, kMsgId));
    AbortIfFailed(SafePost(FolderTable, kMsgId));
    if (EstimateTable && EstimateTable->active())
        AbortIfFailed(SafePost(EstimateTable, kMsgId));
    // Comes last, when the claim row and any open estimate row have been posted.
    RecalcDiaryDueDates();
}
