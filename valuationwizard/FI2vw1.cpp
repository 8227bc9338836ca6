/*
 * Runs the valuation's first data-entry page, tying its boxes to the valuation record (ValueTable)
 * and the claim record (FolderTable). build() makes the widgets, then create() opens the tables
 * and links them to those widgets, so the order is fixed. Each party slot pairs a cursor on the
 * shared contacts with one on the claim's own party row, and leaving a party list can import the
 * chosen contact into that row. State and zip are checked against each other as the user leaves
 * them. Hiding, deactivating or destroying the page fills blank claim fields from the owner and
 * property, and destruction also writes the parties to the claim.
 */
#include "valuationwizard/FI2vw1.h"

#include "controls/XxDBDate.h"
#include "controls/dsEdit.h"
#include "estimate/DepreciationRules.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/ClaimRecords.h"
#include "foundation/DataRoot.h"
#include "foundation/DataSetRoutines.h"
#include "foundation/Formatting.h"
#include "foundation/HelpTopics.h"
#include "foundation/WindowRoutines.h"
#include "foundation/SafeOps.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataSource.h"
#include "platform/dataui/FieldLink.h"
#include "platform/dataui/LookupComboLink.h"
#include "platform/db/Table.h"
#include "practice/ClaimParties.h"
#include "valuation/VCost1.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using orv::controls::TdsEdit;
using orv::db::Table;

namespace {

constexpr int kMsgId = 999;

// The four party slots of the page, in the order the tables are opened.
struct PartySlot {
    // Negative key from -1 to -4, also carried by the detail buttons in their Tag property.
    int slot;
    // Applied twice in create(): to the shared contacts, and to the claim's party table to find
    // the slot's row there.
    const char *filter;
    // The field the list edits in the party row and also the one looked up in the contacts, so
    // both tables must have it under this name.
    const char *storedField;
    // Contact fields shown in the list, separated by semicolons.
    const char *display;
    const char *index;
    // Called by PartyListExit once the contact cursor stands on the chosen row. The contact comes
    // first, the party row second.
    void (*assign)(orv::db::DataSet *contact, orv::db::DataSet *party);
};
// Row order matters: slotIndex() turns a slot into an index here, so slot -1 must stay first and
// slot -4 last.
constexpr PartySlot kSlots[] = {
    {-1, "Carrier = True", "Company", "Company;Branch", "Company Name", &AssignClaimCarrier},
    {-2, "Agent = True", "Company", "Company;Branch", "", &AssignClaimAgent},
    {-3, "AdjCompany = True", "Company", "Company;Branch", "", &AssignClaimAdjCompany},
    {-4, "Adjuster = True", "Last Name", "Last Name;First Name", "", &AssignClaimAdjuster},
};
// Maps -1 to 0 and -4 to 3. Slot 0, which slotOf() gives for a box that is no party list, would
// become -1 and is no index, so test for it first.
int slotIndex(int slot) { return -slot - 1; }

// The claim's insured and loss fields that the owner and the property fill when blank.
constexpr std::pair<const char *, const char *> kClaimBlanks[] = {
    {"Primary Ins Last Name", "Owner Last Name"},   {"Primary Ins First Name", "Owner First Name"},
    {"Primary Ins Initial", "Owner Middle Initial"}, {"LStreet", "Property Street"},
    {"LCity", "Property City"},                     {"LState", "Property State"},
    {"LZip", "Property Zip"},                       {"Primary Ins Home Phone", "User Defined 1"},
    {"Primary Ins Work Phone", "User Defined 2"},
};

// Looks the field up in the global ValueTable at each call, so the valuation must be there
// whenever this is used.
orv::db::Field *valueField(const char *name) { return ValueTable->fieldByName(QLatin1String(name)); }

} // namespace

// The data sources are children of the page, so Qt deletes them with it. They must exist before
// create() points links at them.
TFI2VWizForm1::TFI2VWizForm1(QWidget *owner)
    : TValuationWizPage(owner, 1, QStringLiteral("Valuation Information"),
                        QStringLiteral("Enter Insurance and Property Info and Press Next")),
      m_valueSource(new orv::dataui::DataSource(ValueTable, this)),
      m_claimSource(new orv::dataui::DataSource(FolderTable, this)), m_statesSource(new orv::dataui::DataSource(this))
{
    setObjectName(QStringLiteral("TFI2VWizForm1"));
    // These start without a table; create() gives each its party table and destroyPage() takes it
    // away again.
    for (auto &source : m_partySources)
        source = new orv::dataui::DataSource(this);
    build();
    create();
}

// The work is done in the destructor's body because the tables and data sources still exist there;
// members and child objects go only afterwards.
TFI2VWizForm1::~TFI2VWizForm1()
{
    ValuationGuarded([this] { destroyPage(); });
}

// The page keeps ownership of the returned table. A slot outside -1 to -4 makes at() throw: slot 0
// gives -1, which becomes a huge size_t.
Table *TFI2VWizForm1::ContactCursor(int slot) const { return m_contacts.at(size_t(slotIndex(slot))).get(); }
Table *TFI2VWizForm1::PartyCursor(int slot) const { return m_parties.at(size_t(slotIndex(slot))).get(); }

QComboBox *TFI2VWizForm1::PartyList(int slot) const
{
    switch (slot) {
    case -1: return CarrierList;
    case -2: return AgencyList;
    case -3: return AdjCoList;
    case -4: return AdjusterList;
    default: return nullptr;
    }
}

// Returns 0 for a box that is no party list, so callers can use the result as a condition.
int TFI2VWizForm1::slotOf(QComboBox *list) const
{
    for (int slot = -1; slot >= -4; --slot)
        if (PartyList(slot) == list)
            return slot;
    return 0;
}

// Makes and lays out widgets without touching a table; create() relies on each of them being
// there.
void TFI2VWizForm1::build()
{
    // Returns the pointer with its own type, so a widget can be created, named and assigned in one
    // expression.
    auto named = [](auto *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    TitleBar = MakeTitleBar(QStringLiteral("Valuation Information"));

    CarrierBtn = named(new QPushButton(QStringLiteral("Carrier"), this), "CarrierBtn");
    CarrierBtn->setToolTip(QStringLiteral("Client / Carrier Details"));
    AgencyBtn = named(new QPushButton(QStringLiteral("Agency"), this), "AgencyBtn");
    AgencyBtn->setToolTip(QStringLiteral("Agency Details"));
    AdjCoBtn = named(new QPushButton(QStringLiteral("Adj. Co."), this), "AdjCoBtn");
    AdjCoBtn->setToolTip(QStringLiteral("Adjusting Company Details"));
    AdjusterBtn = named(new QPushButton(QStringLiteral("Adjuster"), this), "AdjusterBtn");
    AdjusterBtn->setToolTip(QStringLiteral("Adjuster Details"));
    auto *buttons = new QHBoxLayout;
    const std::pair<QPushButton *, int> detail[] = {{CarrierBtn, -1}, {AgencyBtn, -2}, {AdjCoBtn, -3}, {AdjusterBtn, -4}};
    for (const auto &entry : detail) {
        QPushButton *const button = entry.first;
        // The click handler reads the slot back from this property when the button is pressed.
        button->setProperty("Tag", entry.second);
        // In a QDialog, push buttons are auto-default, and Enter would press one of them while the
        // user is filling in boxes.
        button->setAutoDefault(false);
        buttons->addWidget(button);
        connect(button, &QPushButton::clicked, this,
                [this, button] { ValuationGuarded([this, button] { DetailBtnClick(button->property("Tag").toInt()); }); });
    }
    buttons->addStretch();

    GroupBox1 = named(new QGroupBox(QStringLiteral("1. ENTER Valuation Information"), this), "GroupBox1");
    ClaimNumberEdit = named(new QLineEdit(GroupBox1), "ClaimNumberEdit");
    DescriptionEdit = named(new QLineEdit(GroupBox1), "DescriptionEdit");
    PolicyEdit = named(new QLineEdit(GroupBox1), "PolicyEdit");
    AppraisalDateEdit = named(new orv::controls::TXXDateDBEdit(GroupBox1), "AppraisalDateEdit");
    AppraisalDateEdit->setToolTip(QStringLiteral("Enter or edit Valuation Date.  Double click for TODAY."));
    CarrierList = named(new QComboBox(GroupBox1), "CarrierList");
    AdjusterList = named(new QComboBox(GroupBox1), "AdjusterList");
    AgencyList = named(new QComboBox(GroupBox1), "AgencyList");
    AdjCoList = named(new QComboBox(GroupBox1), "AdjCoList");
    auto *grid1 = new QGridLayout(GroupBox1);
    const std::pair<const char *, QWidget *> first[] = {
        {"Our File #:", ClaimNumberEdit}, {"V-2-A Name:", DescriptionEdit}, {"Policy #:", PolicyEdit},
        {"V-2-A Date:", AppraisalDateEdit}, {"Carrier:", CarrierList},      {"Adjuster:", AdjusterList},
        {"Agency:", AgencyList},           {"Adjusting Co.:", AdjCoList}};
    int row = 0;
    for (const auto &[caption, box] : first) {
        // Two fields share a grid row, each taking a label column and a box column. The date is
        // entry 3: row 3 / 2 = 1, label column (3 % 2) * 2 = 2, box column 3.
        grid1->addWidget(new QLabel(QLatin1String(caption), GroupBox1), row / 2, (row % 2) * 2);
        grid1->addWidget(box, row / 2, (row % 2) * 2 + 1);
        ++row;
    }
    // The filter reports focus entering and leaving, which drives PartyListEnter and
    // PartyListExit.
    for (QComboBox *list : {CarrierList, AdjusterList, AgencyList, AdjCoList}) {
        list->setEditable(true);
        list->installEventFilter(this);
    }

    GroupBox2 = named(new QGroupBox(QStringLiteral("2. ENTER Owner and Property Information"), this), "GroupBox2");
    OwnerLastEdit = named(new QLineEdit(GroupBox2), "OwnerLastEdit");
    OwnerLastEdit->setToolTip(QStringLiteral("Last name or business name"));
    OwnerFirstEdit = named(new QLineEdit(GroupBox2), "OwnerFirstEdit");
    OwnerInitEdit = named(new QLineEdit(GroupBox2), "OwnerInitEdit");
    StreetMemo = named(new QPlainTextEdit(GroupBox2), "StreetMemo");
    StreetMemo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    StreetMemo->setMaximumHeight(ScaleY(48));
    CityEdit = named(new QLineEdit(GroupBox2), "CityEdit");
    StateList = named(new QComboBox(GroupBox2), "StateList");
    StateList->setEditable(true);
    StateList->installEventFilter(this);
    StateList->lineEdit()->installEventFilter(this);
    StateList->view()->setMinimumWidth(150);
    ZipEdit = named(new QLineEdit(GroupBox2), "ZipEdit");
    ZipEdit->setMaxLength(10);
    ZipEdit->installEventFilter(this);
    HomePhoneEdit = named(new TdsEdit(GroupBox2), "HomePhoneEdit");
    WorkPhoneEdit = named(new TdsEdit(GroupBox2), "WorkPhoneEdit");
    // Unlike the other boxes, the phones have no data link. ClaimRecordChanged() fills them and
    // PhoneExit() stores them, which is why the page filters their focus events.
    for (TdsEdit *phone : {HomePhoneEdit, WorkPhoneEdit}) {
        phone->SetFormat(orv::controls::foPhone);
        phone->setMaxLength(13);
        phone->SetColor(palette().color(QPalette::Base));
        phone->installEventFilter(this);
    }
    auto *grid2 = new QGridLayout(GroupBox2);
    grid2->addWidget(new QLabel(QStringLiteral("Owner:"), GroupBox2), 0, 0);
    grid2->addWidget(OwnerLastEdit, 0, 1);
    grid2->addWidget(new QLabel(QStringLiteral("First:"), GroupBox2), 0, 2);
    grid2->addWidget(OwnerFirstEdit, 0, 3);
    grid2->addWidget(new QLabel(QStringLiteral("Int.:"), GroupBox2), 0, 4);
    grid2->addWidget(OwnerInitEdit, 0, 5);
    grid2->addWidget(new QLabel(QStringLiteral("Property\nAddress:"), GroupBox2), 1, 0);
    grid2->addWidget(StreetMemo, 1, 1, 1, 5);
    grid2->addWidget(new QLabel(QStringLiteral("City:"), GroupBox2), 2, 0);
    grid2->addWidget(CityEdit, 2, 1);
    grid2->addWidget(new QLabel(QStringLiteral("State:"), GroupBox2), 2, 2);
    grid2->addWidget(StateList, 2, 3);
    grid2->addWidget(new QLabel(QStringLiteral("Zip:"), GroupBox2), 2, 4);
    grid2->addWidget(ZipEdit, 2, 5);
    grid2->addWidget(new QLabel(QStringLiteral("Home Ph:"), GroupBox2), 3, 0);
    grid2->addWidget(HomePhoneEdit, 3, 1);
    grid2->addWidget(new QLabel(QStringLiteral("Work Phone:"), GroupBox2), 3, 2);
    grid2->addWidget(WorkPhoneEdit, 3, 3);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(TitleBar);
    layout->addLayout(buttons);
    layout->addWidget(GroupBox1);
    layout->addWidget(GroupBox2);
    layout->addStretch();
    // textEdited fires for typing but not for text set by code, so loading a record does not
    // rename the outline node.
    connect(DescriptionEdit, &QLineEdit::textEdited, this, &TFI2VWizForm1::DescriptionChange);
}

// Opens the tables and links the controls to them. ValueTable must already be open, since its zip
// and its folder are read here.
void TFI2VWizForm1::create()
{
    using namespace orv::dataui;
    // Without an engine or its cost data the page still comes up: the states table is created but
    // not opened, and state and zip are disabled below.
    TVCostForm1 *engine = VCostForm1;
    const bool costData = engine && engine->CostDataPresent();
    // 1. The year's states (only a year that is present has them).
    m_states = std::make_unique<Table>(costData ? engine->DataPath() : QString(), QStringLiteral("STATES.DB"));
    m_states->setReadOnly(true);
    if (costData)
        AbortIfFailed(SafeOpen(m_states.get(), kMsgId));
    m_statesSource->setDataSet(m_states.get());

    // 2. The controls on the valuation and the claim.
    linkLineEdit(ClaimNumberEdit, m_claimSource, QStringLiteral("ClaimNumber"));
    linkLineEdit(PolicyEdit, m_claimSource, QStringLiteral("PolicyNumber"));
    linkLineEdit(DescriptionEdit, m_valueSource, QStringLiteral("Description"));
    AppraisalDateEdit->SetDataSource(m_valueSource);
    AppraisalDateEdit->SetDataField(QStringLiteral("Date Of Appraisal"));
    linkLineEdit(OwnerLastEdit, m_valueSource, QStringLiteral("Owner Last Name"));
    linkLineEdit(OwnerFirstEdit, m_valueSource, QStringLiteral("Owner First Name"));
    linkLineEdit(OwnerInitEdit, m_valueSource, QStringLiteral("Owner Middle Initial"));
    linkMemo(StreetMemo, m_valueSource, QStringLiteral("Property Street"));
    linkLineEdit(CityEdit, m_valueSource, QStringLiteral("Property City"));
    FieldLink *zip = linkLineEdit(ZipEdit, m_valueSource, QStringLiteral("Property Zip"));
    // ZipEditExit() reads the zip from the field rather than the box, so it depends on the link
    // having stored the typed text by then.
    connect(zip, &FieldLink::exited, this, [this] { ValuationGuarded([this] { ZipEditExit(); }); });
    m_stateLink = new LookupComboLink(StateList, m_valueSource, QStringLiteral("Property State"));
    m_stateLink->setLookup(m_states.get(), QStringLiteral("STATE"), QStringLiteral("STATE;Name"));
    connect(m_stateLink->fieldLink(), &FieldLink::exited, this, [this] { ValuationGuarded([this] { StateListExit(); }); });
    // A change that names a single field is ignored; one without a field reloads the phone boxes,
    // replacing the text they show.
    connect(m_claimSource, &DataSource::dataChange, this, [this](orv::db::Field *field) {
        if (!field)
            ClaimRecordChanged();
    });

    // 3. and 4.
    m_rememberedZip = valueField("Property Zip")->asString();
    // Both boxes are checked against tables in the cost data folder. The stored zip was remembered
    // just above, so an untouched zip is not taken for a new one.
    StateList->setEnabled(costData);
    ZipEdit->setEnabled(costData);

    // 5. The party cursors: the contacts of the slot's kind and the claim's party row.
    const QString claimFolder = ValueTable->databaseName();
    // Contacts come from the shared data root, the party row from the folder the valuation lives
    // in. Both get the same filter, so they show the same kind of party.
    for (const PartySlot &s : kSlots) {
        const size_t i = size_t(slotIndex(s.slot));
        auto contacts = std::make_unique<Table>(QLatin1String(kDataRootAlias), QStringLiteral("MTADDS.DB"));
        contacts->setIndexName(QLatin1String(s.index));
        contacts->setFilter(QLatin1String(s.filter));
        contacts->setFiltered(true);
        AbortIfFailed(SafeOpen(contacts.get(), kMsgId));
        auto party = std::make_unique<Table>(claimFolder, QStringLiteral("LocalPB.db"));
        AbortIfFailed(SafeOpen(party.get(), kMsgId));
        party->setFilter(QLatin1String(s.filter));
        party->setFiltered(true);
        // The filter was set on a table already open, so the cursor has to be moved to the first
        // row that passes it.
        party->first();
        // The party row stays in edit mode from here on, ready for the list and the import to
        // write to; destroyPage() posts it.
        AbortIfFailed(SafeEdit(party.get(), kMsgId));
        m_partySources[i]->setDataSet(party.get());
        auto *link = new LookupComboLink(PartyList(s.slot), m_partySources[i], QLatin1String(s.storedField));
        link->setLookup(contacts.get(), QLatin1String(s.storedField), QLatin1String(s.display));
        // Moving a unique_ptr leaves the table at its address, so the pointers already given to
        // the link and the data source stay good.
        m_contacts[i] = std::move(contacts);
        m_parties[i] = std::move(party);
    }

    // 6.
    SetHelpKey(QStringLiteral("V2AWiz 1 KVW"));
    // A help topic that cannot be found must not stop the page from opening, so the default one
    // takes its place.
    try {
        AppraisalDateEdit->SetHelpContext(GetHelpTopic(QStringLiteral("Calendar")));
    } catch (const orv::Exception &) {
        AppraisalDateEdit->SetHelpContext(kDefaultHelpTopic);
    }
    // Fills the phone boxes for the record that is already current, without waiting for a change
    // signal.
    ClaimRecordChanged();
}

// Takes the state from the engine at each showing, so a change made while the page was hidden is
// not mistaken for one made here.
void TFI2VWizForm1::showEvent(QShowEvent *event)
{
    TValuationWizPage::showEvent(event);
    if (VCostForm1)
        m_rememberedState = VCostForm1->GetTheState();
    if (ValueTable && ValueTable->active())
        DescriptionEdit->setFocus();
}

// Spontaneous hides come from the window system, as when the window is minimized. Just those the
// program causes, such as turning the page, fill the claim.
void TFI2VWizForm1::hideEvent(QHideEvent *event)
{
    if (!event->spontaneous())
        ValuationGuarded([this] { FillClaimBlanks(); });
    TValuationWizPage::hideEvent(event);
}

// Covers the user moving to another window while this page stays visible, where no hide event
// would come.
void TFI2VWizForm1::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::ActivationChange && isVisible() && !isActiveWindow())
        ValuationGuarded([this] { FillClaimBlanks(); });
    TValuationWizPage::changeEvent(event);
}

// Returning true swallows the event; whatever is not swallowed goes on to the base page.
bool TFI2VWizForm1::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (watched == ZipEdit) {
            // Digits and backspace only; the editing keys (arrows, Delete, Tab) are not
            // characters and pass.
            const QString text = key->text();
            // Backspace carries a control character, which isPrint() rejects, so it passes, while
            // a letter or a hyphen is swallowed. The explicit range also keeps out non-Latin
            // digits, which isDigit() would accept.
            if (!text.isEmpty() && text.at(0).isPrint() && !(text.at(0) >= QLatin1Char('0') && text.at(0) <= QLatin1Char('9')))
                return true;
        } else if (watched == StateList->lineEdit()) {
            const QString text = key->text();
            if (text.size() == 1 && text.at(0).isLower()) {
                // The replacement key passes through this same filter again. For a typed "t" it
                // now carries "T", fails the lower-case test and reaches the box.
                QKeyEvent upper(QEvent::KeyPress, key->key(), key->modifiers(), text.toUpper());
                QCoreApplication::sendEvent(StateList->lineEdit(), &upper);
                return true;
            }
        }
    } else if (event->type() == QEvent::FocusIn) {
        if (watched == StateList)
            StateListEnter();
        else if (auto *list = qobject_cast<QComboBox *>(watched); list && slotOf(list))
            PartyListEnter(list);
    } else if (event->type() == QEvent::FocusOut) {
        if (auto *list = qobject_cast<QComboBox *>(watched); list && slotOf(list))
            ValuationGuarded([this, list] { PartyListExit(list); });
        else if (auto *phone = qobject_cast<TdsEdit *>(watched))
            ValuationGuarded([this, phone] { PhoneExit(phone); });
    }
    return TValuationWizPage::eventFilter(watched, event);
}

// Keeps the current outline node's caption in step with the name being typed. Empty text is
// skipped, so the node keeps its last caption instead of going blank.
void TFI2VWizForm1::DescriptionChange(const QString &text)
{
    TWizardControllerForm *host = Host();
    if (!isVisible() || !host || !host->ClaimOutline || text.isEmpty())
        return;
    if (QTreeWidgetItem *node = host->ClaimOutline->currentItem())
        node->setText(0, text);
}

// Looks up the zip's first three digits to get its state and nearest city. An unknown prefix is
// cleared, a matching one is applied, and one that contradicts the remembered state is put to the
// user. Without zip factors in the cost data nothing is checked.
void TFI2VWizForm1::ZipEditExit()
{
    TVCostForm1 *engine = VCostForm1;
    if (!engine || !engine->CostDataPresent() || !engine->HasZipModFactors())
        return;
    const QString zip = valueField("Property Zip")->asString();
    // The table is keyed by prefix: 60601 is looked up as 606. A blank zip is simply forgotten,
    // leaving state and city as they were.
    const QString prefix = zip.left(3);
    if (IsBlank(prefix)) {
        m_rememberedZip.clear();
        return;
    }
    // While no state is remembered even an unchanged zip goes on to the lookup, so that the state
    // can be filled in from it.
    if (zip == m_rememberedZip && !IsBlank(m_rememberedState))
        return;
    Table zips(engine->DataPath(), QStringLiteral("szipmod.db"));
    zips.setReadOnly(true);
    AbortIfFailed(SafeOpen(&zips, kMsgId));
    // Declared after the table and therefore destroyed before it, on each of the returns below.
    const SafeCloseScope closer(&zips);
    const bool found = zips.findKey({prefix});
    const QString state = found ? zips.fieldByName(QStringLiteral("State"))->asString() : QString();
    const QString city = found ? zips.fieldByName(QStringLiteral("City"))->asString() : QString();
    // A row without a state counts as not found, since it has nothing to apply.
    if (!found || IsBlank(state)) {
        orv::Messages().messageDlg(QStringLiteral("%1 is not a valid zip code.").arg(prefix), orv::MsgDlgType::Warning,
                                   orv::mbOK);
        AbortIfFailed(SafeEdit(ValueTable, kMsgId));
        valueField("Property Zip")->clear();
        ZipEdit->setFocus();
        return;
    }
    // No question is needed when the zip is unchanged, no state is known yet or the states agree.
    // With IL remembered, a prefix listed under IL is applied at once, while one listed under WI
    // goes on to the question.
    if (zip == m_rememberedZip || IsBlank(m_rememberedState) || state == m_rememberedState) {
        applyZip(prefix, state, city);
        return;
    }
    // The three values go in with one arg() call, which fills both places of %3 and does not scan
    // the inserted text for further markers.
    const int answer = orv::Messages().messageDlg(
        QStringLiteral("Zip codes beginning with %1\r\nare not valid for %2.  The correct\r\nstate is %3.  Use %3 for state?")
            .arg(prefix, m_rememberedState, state),
        orv::MsgDlgType::Warning, orv::mbYes | orv::mbNo);
    if (answer == orv::mrYes) {
        applyZip(prefix, state, city);
    } else {
        AbortIfFailed(SafeEdit(ValueTable, kMsgId));
        valueField("Property Zip")->setAsString(m_rememberedZip);
    }
    ZipEdit->setFocus();
}

// Stores the state and city found for the zip, then sets this valuation's MathValid to false,
// because the location is one of the things the costs are priced by.
void TFI2VWizForm1::applyZip(const QString &prefix, const QString &state, const QString &city)
{
    m_rememberedState = state;
    m_rememberedZip = prefix;
    AbortIfFailed(SafeEdit(ValueTable, kMsgId));
    valueField("Property State")->setAsString(state);
    valueField("BuildingNearestCity")->setAsString(city);
    V2ASetValidity(ValueTable->databaseName(), QStringLiteral("MathValid"),
                   valueField("UniqueTransaction")->asInteger(), false);
}

// Sets the state that StateListExit() compares with. Without an engine the earlier value stays.
void TFI2VWizForm1::StateListEnter()
{
    if (VCostForm1)
        m_rememberedState = VCostForm1->GetTheState();
}

// Completes a one-letter entry, then, if the state differs from the remembered one, resets what
// belonged to the old state.
void TFI2VWizForm1::StateListExit()
{
    QString text = StateList->currentText();
    // A single letter is replaced by the code in the row the states table stands on: "T" with the
    // cursor on TX becomes TX, in both the field and the box. A table that is closed or at its end
    // leaves the letter alone.
    if (text.size() == 1 && m_states->active() && !m_states->eof()) {
        text = m_states->fieldByName(QStringLiteral("STATE"))->asString();
        AbortIfFailed(SafeEdit(ValueTable, kMsgId));
        valueField("Property State")->setAsString(text);
        StateList->setEditText(text);
    }
    if (text == m_rememberedState)
        return;
    AbortIfFailed(SafeEdit(ValueTable, kMsgId));
    // The nearest city belonged to the previous state, so it falls back to the state average.
    valueField("BuildingNearestCity")->setAsString(QStringLiteral("- State Average -"));
    valueField("NewCategoryTypeClass")->setAsBoolean(true);
    // With zip factors the zip determines the state, so the old zip cannot stay beside a new
    // state. It is emptied in the field and in the box.
    if (VCostForm1 && VCostForm1->HasZipModFactors()) {
        valueField("Property Zip")->clear();
        ZipEdit->clear();
        m_rememberedState = text;
    }
}

// Keeps the name as it was on entry, both to detect a change and to restore it if the import is
// declined.
void TFI2VWizForm1::PartyListEnter(QComboBox *list)
{
    m_rememberedParty = list->currentText();
}

// Imports the contact whose name the list now shows into the claim's party row. The box must be a
// party list, because slot 0 has no row in kSlots; eventFilter() checks that first.
void TFI2VWizForm1::PartyListExit(QComboBox *list)
{
    const int slot = slotOf(list);
    const PartySlot &s = kSlots[slotIndex(slot)];
    Table *contacts = ContactCursor(slot);
    Table *party = PartyCursor(slot);
    const QString field = QLatin1String(s.storedField);
    const QString text = list->currentText();
    // The contact the list shows: the row picked from the list or found by typing.
    if (text != m_rememberedParty && !text.isEmpty() && contacts->fieldByName(field)->asString() != text)
        contacts->locate(field, {text});
    // Import needs a changed name that equals the contact at the cursor. A name typed freely, with
    // no such contact, leaves here without an import.
    if (text == m_rememberedParty || contacts->eof() || text != contacts->fieldByName(field)->asString())
        return;
    // The question is asked only when a name would be replaced; a first choice in an empty box is
    // imported directly. Any answer but Yes puts the old name back in both the row and the box.
    if (!m_rememberedParty.isEmpty()
        && orv::Messages().messageDlg(QStringLiteral("Import Selected Contact Information?"),
                                      orv::MsgDlgType::Confirmation, orv::mbYes | orv::mbNo)
               != orv::mrYes) {
        AbortIfFailed(SafeEdit(party, kMsgId));
        party->fieldByName(field)->setAsString(m_rememberedParty);
        list->setEditText(m_rememberedParty);
        return;
    }
    s.assign(contacts, party);
    // The new name becomes the baseline, so leaving the box again without a change does not import
    // twice.
    m_rememberedParty = text;
}

// Slots outside -1 to -4 are ignored before PartyCursor() can throw on them. A button without a
// Tag would read as 0 and end here too.
void TFI2VWizForm1::DetailBtnClick(int slot)
{
    if (slot > -1 || slot < -4)
        return;
    EditClaimParty(this, slot, PartyCursor(slot));
}

// Stores the phone only if the valuation is already in edit mode, so passing through the box does
// not start an edit.
void TFI2VWizForm1::PhoneExit(TdsEdit *edit)
{
    if (!IsInEditMode(ValueTable))
        return;
    const QString field = edit == HomePhoneEdit ? QStringLiteral("User Defined 1") : QStringLiteral("User Defined 2");
    // If storing the number throws, the field gets the empty phone mask instead of keeping its old
    // number.
    try {
        ValueTable->fieldByName(field)->setAsString(edit->Text());
    } catch (const orv::Exception &) {
        ValueTable->fieldByName(field)->setAsString(QLatin1String(kEmptyPhoneMask));
    }
}

void TFI2VWizForm1::ClaimRecordChanged()
{
    const std::pair<TdsEdit *, const char *> phones[] = {{HomePhoneEdit, "User Defined 1"}, {WorkPhoneEdit, "User Defined 2"}};
    for (const auto &[edit, field] : phones) {
        // Each phone has its own try block, so a failure on one shows the empty mask there and
        // still lets the other load.
        try {
            edit->SetText(ValueTable->fieldByName(QLatin1String(field))->asString());
        } catch (const orv::Exception &) {
            edit->SetText(QLatin1String(kEmptyPhoneMask));
        }
    }
}

// Copies owner and property values into claim fields that are still blank. It runs on each hide,
// deactivation and teardown, and repeats do not overwrite a claim field that has a value.
void TFI2VWizForm1::FillClaimBlanks()
{
    if (!FolderTable || !FolderTable->active() || !ValueTable || !ValueTable->active())
        return;
    // The post below ends the edit mode, so the state found here decides whether it is entered
    // again for whoever had the claim open for editing.
    const bool wasEditing = IsInEditMode(FolderTable);
    if (!wasEditing)
        AbortIfFailed(SafeEdit(FolderTable, kMsgId));
    for (const auto &[claimName, valueName] : kClaimBlanks) {
        // A blank LCity takes the value of Property City; an LCity already filled in stays, even
        // if the two differ.
        orv::db::Field *claim = FolderTable->fieldByName(QLatin1String(claimName));
        if (IsBlank(claim->asString()))
            claim->setValue(valueField(valueName)->value());
    }
    // This also posts edits to the claim that were pending before the call.
    AbortIfFailed(SafePost(FolderTable, kMsgId));
    if (wasEditing)
        AbortIfFailed(SafeEdit(FolderTable, kMsgId));
}

// Order matters: the party rows are read into the claim while still open, then posted and closed,
// and the claim itself is posted last.
void TFI2VWizForm1::destroyPage()
{
    if (m_destroyed)
        return;
    // Set before the work starts, so a second call does nothing even if this one stops halfway.
    m_destroyed = true;
    SafeClose(m_states.get(), kMsgId);
    // The claim is put in edit mode ahead of the party writes. A slot whose cursor is at its end
    // has no party row and is passed over.
    if (FolderTable && FolderTable->active()) {
        if (!IsInEditMode(FolderTable))
            AbortIfFailed(SafeEdit(FolderTable, kMsgId));
        for (const PartySlot &s : kSlots)
            if (Table *party = PartyCursor(s.slot); party && party->active() && !party->eof())
                WriteClaimPartyFields(s.slot, party);
    }
    for (const PartySlot &s : kSlots) {
        const size_t i = size_t(slotIndex(s.slot));
        // The controls are detached first, so they are not tied to a table that is being closed.
        m_partySources[i]->setDataSet(nullptr);
        SafeClose(m_contacts[i].get(), kMsgId);
        // The row has been in edit mode since create(), so its changes are posted before the table
        // closes.
        SafePost(m_parties[i].get(), kMsgId);
        SafeClose(m_parties[i].get(), kMsgId);
    }
    // Finds the claim in the edit mode entered above, so it posts the party fields along with the
    // filled blanks and then enters edit mode again.
    FillClaimBlanks();
}
