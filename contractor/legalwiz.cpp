/*
 * Edits the claim's folder record in a form, together with the carrier and the adjuster from the
 * claim's own phone book. The constructor builds the boxes, links them to the shared FolderTable
 * and opens four table views: two address-book lists to pick from and two phone-book entries to
 * fill. Leaving a box triggers the further work, such as copying an address into empty fields or
 * importing a picked contact. FormClose posts the estimate record, and the destructor then copies
 * the two parties into the folder record and posts it. Mode 0 serves a new file and also resets
 * its coverage and adds an estimate record; the registered document form uses mode 1.
 */
#include "contractor/legalwiz.h"

#include "appcore/DocumentForms.h"
#include "appcore/NewDocumentRecords.h"
#include "claims/ClaimPickLists.h"
#include "controls/ModalRunner.h"
#include "controls/XxDBDate.h"
#include "controls/dsEdit.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/DataRoot.h"
#include "foundation/DataSetRoutines.h"
#include "foundation/HelpTopics.h"
#include "foundation/SafeOps.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataSource.h"
#include "platform/dataui/FieldLink.h"
#include "platform/dataui/LookupComboLink.h"
#include "platform/db/Table.h"
#include "practice/ClaimParties.h"

#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using orv::controls::TdsEdit;
using orv::db::Table;

namespace {

constexpr int kMsgId = 999;
const QString kEmptyPhone = QStringLiteral("(   )   -    ");

// The handlers run from Qt's events: a failure shows as the application shows exceptions
// (nothing for the silent abort) and the screen stays.
template <typename F>
void guarded(F &&handler)
{
    // The rest of a failed handler is skipped and control returns to Qt as if it had finished.
    // Exceptions of other types are not caught here.
    try {
        handler();
    } catch (const orv::Exception &e) {
        if (!e.isSilent())
            orv::Messages().showException(e.message());
    }
}

orv::db::Field *claimField(const char *name)
{
    return FolderTable->fieldByName(QLatin1String(name));
}

bool blank(const char *name)
{
    // The text decides: a field that holds blanks counts as filled.
    return claimField(name)->asString().isEmpty();
}

// One phone-book entry (or address-book list) of the screen: its own view of the table.
std::unique_ptr<Table> openView(const QString &database, const char *table, const char *index, const char *filter,
                                bool editFirst)
{
    // Held by a unique_ptr from the start, so the view is freed if one of the calls below raises
    // an exception.
    auto view = std::make_unique<Table>(database, QLatin1String(table));
    view->setIndexName(QLatin1String(index));
    // The filter is in place before the table opens, so the first row is already a matching one.
    if (filter) {
        view->setFilter(QLatin1String(filter));
        view->setFiltered(true);
    }
    AbortIfFailed(SafeOpen(view.get(), kMsgId));
    view->first();
    // An empty view has no row to edit and is returned as it is. destroyForm tests eof for this
    // case.
    if (editFirst && !view->eof())
        AbortIfFailed(SafeEdit(view.get(), kMsgId));
    return view;
}

} // namespace

TLegalWizForm *TLegalWizForm::CreateWithMode(QWidget *owner, int mode)
{
    return new TLegalWizForm(owner, mode);
}

// The order is fixed: build() links boxes to the claim source, which must exist by then, and
// create() works on the boxes. The sources of the two parties start without a table, and create()
// supplies it once the views are open.
TLegalWizForm::TLegalWizForm(QWidget *owner, int mode)
    : TOrvaneReportForm(owner), m_mode(mode), m_claimSource(new orv::dataui::DataSource(FolderTable, this)),
      m_lawFirmSource(new orv::dataui::DataSource(this)), m_technicianSource(new orv::dataui::DataSource(this))
{
    setObjectName(QStringLiteral("TLegalWizForm"));
    setWindowTitle(QStringLiteral("Asset Verification Information"));
    build();
    create();
}

TLegalWizForm::~TLegalWizForm()
{
    // The final writes can fail, and an exception must not leave a destructor, so it is shown to
    // the user here.
    guarded([this] { destroyForm(); });
}

void TLegalWizForm::PrintDocument()
{
    // The file's data prints through the report forms.
}

bool TLegalWizForm::CloseDocument()
{
    guarded([this] { FormClose(); });
    // The answer is false whether or not FormClose succeeded. A failure is reported by guarded and
    // not through this result.
    return false;
}

// Creates the boxes, lays them out and connects them. The order counts: the exit handlers attach
// to the links between box and field, so the linking has to come first.
void TLegalWizForm::build()
{
    auto named = [](auto *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    AttorneyBtn = named(new QPushButton(QStringLiteral("Attorney"), this), "AttorneyBtn");
    AttorneyBtn->setToolTip(QStringLiteral("Client / Carrier Details"));
    // The tags -1 and -4 are the numbers that the click handlers pass for the carrier and the
    // adjuster, and the two labels carry the same pair.
    AttorneyBtn->setProperty("Tag", -1);
    TechnicianBtn = named(new QPushButton(QStringLiteral("Technician"), this), "TechnicianBtn");
    TechnicianBtn->setToolTip(QStringLiteral("Adjuster Details"));
    TechnicianBtn->setProperty("Tag", -4);
    DoneBtn = named(new QPushButton(QStringLiteral("Done"), this), "DoneBtn");
    DoneBtn->setToolTip(QStringLiteral("Important Dates"));
    // Inside a dialog Qt makes push buttons auto-default, and Enter in a text box would then press
    // one of them.
    for (QPushButton *b : {AttorneyBtn, TechnicianBtn, DoneBtn})
        b->setAutoDefault(false);

    OfficeEdit = named(new QLineEdit(this), "OfficeEdit");
    FileNumberEdit = named(new QLineEdit(this), "FileNumberEdit");
    CaseNumberEdit = named(new QLineEdit(this), "CaseNumberEdit");
    VerificationDateEdit = named(new orv::controls::TXXDateDBEdit(this), "VerificationDateEdit");
    LawFirmLabel = named(new QLabel(QStringLiteral("Law Firm:"), this), "LawFirmLabel");
    LawFirmLabel->setToolTip(QStringLiteral("Double Click Here To Clear Carrier"));
    LawFirmLabel->setProperty("Tag", -1);
    LawFirmCombo = named(new QComboBox(this), "LawFirmCombo");
    TechnicianLabel = named(new QLabel(QStringLiteral("Technician:"), this), "TechnicianLabel");
    TechnicianLabel->setToolTip(QStringLiteral("Double Click Here To Clear Adjuster"));
    TechnicianLabel->setProperty("Tag", -4);
    TechnicianCombo = named(new QComboBox(this), "TechnicianCombo");
    // The boxes must accept free text, both for a name that is not in the list and for LookupExit,
    // which writes the earlier text back.
    for (QComboBox *c : {LawFirmCombo, TechnicianCombo})
        c->setEditable(true);
    BankruptcyTypeEdit = named(new QLineEdit(this), "BankruptcyTypeEdit");
    ClientFirstEdit = named(new QLineEdit(this), "ClientFirstEdit");
    ClientMIEdit = named(new QLineEdit(this), "ClientMIEdit");
    ClientLastEdit = named(new QLineEdit(this), "ClientLastEdit");
    ClientAddressMemo = named(new QPlainTextEdit(this), "ClientAddressMemo");
    ClientAddressMemo->setMaximumHeight(60);
    CityEdit = named(new QLineEdit(this), "CityEdit");
    StateCombo = named(new QComboBox(this), "StateCombo");
    StateCombo->addItems(kStates);
    ZipEdit = named(new QLineEdit(this), "ZipEdit");
    HomePhoneEdit = named(new TdsEdit(this), "HomePhoneEdit");
    WorkPhoneEdit = named(new TdsEdit(this), "WorkPhoneEdit");
    ExtEdit = named(new QLineEdit(this), "ExtEdit");
    FaxEdit = named(new TdsEdit(this), "FaxEdit");
    for (TdsEdit *phone : {HomePhoneEdit, WorkPhoneEdit, FaxEdit}) {
        phone->SetFormat(orv::controls::foPhone);
        // Thirteen characters hold a full number such as (555)123-4567.
        phone->setMaxLength(13);
        phone->installEventFilter(this);
    }

    auto *tools = new QHBoxLayout;
    tools->addWidget(AttorneyBtn);
    tools->addWidget(TechnicianBtn);
    tools->addWidget(DoneBtn);
    tools->addStretch();
    auto *grid = new QGridLayout;
    int row = 0;
    // A ready-made label takes the place of the caption, which may then be null because it is not
    // read. The row number moves on after the box is placed, so that label and box share a row.
    auto add = [&](const char *caption, QWidget *box, QLabel *label = nullptr) {
        grid->addWidget(label ? label : new QLabel(QLatin1String(caption), this), row, 0);
        grid->addWidget(box, row++, 1);
    };
    add("TOLK Office:", OfficeEdit);
    add("File Number:", FileNumberEdit);
    add("Case Number:", CaseNumberEdit);
    add("Verification Date:", VerificationDateEdit);
    add(nullptr, LawFirmCombo, LawFirmLabel);
    add(nullptr, TechnicianCombo, TechnicianLabel);
    add("Bankruptcy Type:", BankruptcyTypeEdit);
    add("Client First:", ClientFirstEdit);
    add("MI:", ClientMIEdit);
    add("Last Name / Business:", ClientLastEdit);
    add("Client Address:", ClientAddressMemo);
    add("City:", CityEdit);
    add("State:", StateCombo);
    add("Zip:", ZipEdit);
    add("Home Phone:", HomePhoneEdit);
    add("Work Phone:", WorkPhoneEdit);
    add("Ext:", ExtEdit);
    add("Facsimile:", FaxEdit);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(tools);
    layout->addLayout(grid);
    layout->addStretch();

    using namespace orv::dataui;
    const std::pair<QLineEdit *, const char *> edits[] = {
        {OfficeEdit, "ClaimNumber"},       {FileNumberEdit, "PolicyNumber"},         {CaseNumberEdit, "UsersClaimName"},
        {BankruptcyTypeEdit, "TypeofLoss"}, {ClientFirstEdit, "Primary Ins First Name"}, {ClientMIEdit, "Primary Ins Initial"},
        {ClientLastEdit, "Primary Ins Last Name"}, {CityEdit, "LCITY"},          {ZipEdit, "lzip"},
        {ExtEdit, "Primary Ins Work Ext"},
    };
    for (const auto &[edit, field] : edits)
        linkLineEdit(edit, m_claimSource, QLatin1String(field));
    linkMemo(ClientAddressMemo, m_claimSource, QStringLiteral("LSTREET"));
    linkComboBox(StateCombo, m_claimSource, QStringLiteral("lstate"));
    VerificationDateEdit->SetDataSource(m_claimSource);
    VerificationDateEdit->SetDataField(QStringLiteral("Dateofloss"));

    connect(OfficeEdit, &QLineEdit::textChanged, this, &TLegalWizForm::OfficeChange);
    connect(AttorneyBtn, &QPushButton::clicked, this, [this] { guarded([this] { AttorneyBtnClick(); }); });
    connect(TechnicianBtn, &QPushButton::clicked, this, [this] { guarded([this] { TechnicianBtnClick(); }); });
    auto onExit = [this](QWidget *box, void (TLegalWizForm::*handler)()) {
        // The link is looked up as a child of the box, so this works just for boxes that have been
        // linked above.
        FieldLink *link = box->findChild<FieldLink *>();
        connect(link, &FieldLink::exited, this, [this, handler] { guarded([this, handler] { (this->*handler)(); }); });
    };
    onExit(ClientAddressMemo, &TLegalWizForm::AddressExit);
    onExit(CityEdit, &TLegalWizForm::CityExit);
    onExit(StateCombo, &TLegalWizForm::StateExit);
    onExit(ZipEdit, &TLegalWizForm::ZipExit);
    onExit(ExtEdit, &TLegalWizForm::ExtExit);
    // These widgets need double clicks or focus changes, which eventFilter picks out by widget.
    // The phone boxes got their filter above.
    for (QWidget *w : {static_cast<QWidget *>(LawFirmLabel), static_cast<QWidget *>(TechnicianLabel),
                       static_cast<QWidget *>(ClientAddressMemo), static_cast<QWidget *>(LawFirmCombo),
                       static_cast<QWidget *>(TechnicianCombo)})
        w->installEventFilter(this);
}

// Opens the tables and fills in what the field links do not cover. A failure in a step wrapped in
// AbortIfFailed ends the construction, so the later steps can count on open tables.
void TLegalWizForm::create()
{
    // The record is put into edit at once, since the exit handlers write into its fields without
    // checking the state.
    AbortIfFailed(SafeEdit(FolderTable, kMsgId));
    m_claimDir = GetClaimDir();
    const QString root = QLatin1String(kDataRootAlias);
    // The lists come from the shared data root and stay unedited, while the entries come from the
    // claim's own folder and are opened in edit. Importing a contact copies from the first kind to
    // the second.
    m_lawFirmList = openView(root, "MTADDS.DB", "Company Name", nullptr, false);
    m_lawFirm = openView(m_claimDir, "LocalPB.db", "Company Name", "Carrier = True", true);
    m_technicianList = openView(root, "MTADDS.DB", "LastName", nullptr, false);
    m_technician = openView(m_claimDir, "LocalPB.db", "LastName", "Adjuster = True", true);
    m_lawFirmSource->setDataSet(m_lawFirm.get());
    m_technicianSource->setDataSet(m_technician.get());
    m_lawFirmLink = new orv::dataui::LookupComboLink(LawFirmCombo, m_lawFirmSource, QStringLiteral("Company"));
    m_lawFirmLink->setLookup(m_lawFirmList.get(), QStringLiteral("Company"), QStringLiteral("Company;Branch"));
    m_technicianLink = new orv::dataui::LookupComboLink(TechnicianCombo, m_technicianSource, QStringLiteral("Last Name"));
    m_technicianLink->setLookup(m_technicianList.get(), QStringLiteral("Last Name"), QStringLiteral("Last Name;First Name"));

    // A missing help topic must not keep the form from opening, so the default topic is used
    // instead.
    try {
        m_helpTopic = GetHelpTopic(QStringLiteral("Loss Information KVW"));
    } catch (const orv::Exception &) {
        m_helpTopic = kDefaultHelpTopic;
    }
    setProperty("HelpContext", m_helpTopic);
    if (m_mode == 0) {
        // Just for a new file: this deletes the existing coverage rows, which would be a loss in a
        // file already in use.
        resetCoverage();
        EnsureEstimateTables(m_claimDir);
    }
    // The table is shared and may still be open on another claim, so it is closed before its
    // database and name change.
    EstimateTable->close();
    EstimateTable->setDatabaseName(m_claimDir);
    EstimateTable->setTableName(QStringLiteral("Estimate.db"));
    AbortIfFailed(SafeOpen(EstimateTable, kMsgId));
    try {
        VerificationDateEdit->SetHelpContext(GetHelpTopic(QStringLiteral("Calendar")));
    } catch (const orv::Exception &) {
        VerificationDateEdit->SetHelpContext(kDefaultHelpTopic);
    }
    const std::pair<TdsEdit *, const char *> phones[] = {
        {HomePhoneEdit, "Primary Ins Home Phone"}, {WorkPhoneEdit, "Primary Ins Work Phone"}, {FaxEdit, "Primary Ins Fax"}};
    // The phone boxes have no field link. The text is loaded here, and the field name is kept as a
    // property so that PhoneExit knows where to write it back.
    for (const auto &[box, field] : phones) {
        box->setProperty("PhoneField", QLatin1String(field));
        box->SetText(claimField(field)->asString());
    }
    // Called directly so that the title shows the office even if no text change has been signalled
    // since the connection was made.
    OfficeChange(OfficeEdit->text());
}

// Leaves the claim with exactly one coverage row holding fixed starting values.
void TLegalWizForm::resetCoverage()
{
    Table coverage(m_claimDir, QStringLiteral("coverage.db"));
    AbortIfFailed(SafeOpen(&coverage, kMsgId));
    // Closes the table on every way out, including an abort in one of the steps below.
    const SafeCloseScope closer(&coverage);
    // There is no step to the next row, because the row after a deleted one becomes the current
    // one. A failed delete aborts, otherwise the loop would not end.
    for (coverage.first(); !coverage.isEmpty();)
        AbortIfFailed(SafeDelete(&coverage, kMsgId));
    AbortIfFailed(SafeAppend(&coverage, kMsgId));
    const std::pair<const char *, QVariant> values[] = {
        {"title", QStringLiteral("Coverage C")}, {"description", QStringLiteral("Contents / U.P.P.")},
        {"limittype", 1}, {"limitamount", 0}, {"limitpercent", 0}, {"deductibletype", 1}, {"deductibleamount", 0},
        {"deductiblepercent", 0}, {"parent", 0}, {"limitparent", 0}, {"deductibleparent", 0}};
    for (const auto &[field, value] : values)
        coverage.fieldByName(QLatin1String(field))->setValue(value);
    SafePostOrAbort(&coverage, kMsgId);
}

void TLegalWizForm::showEvent(QShowEvent *event)
{
    TOrvaneReportForm::showEvent(event);
    // The button closes the dialog that showForNewFile puts around the form, and mode 1 gets no
    // such dialog.
    DoneBtn->setVisible(m_mode == 0);
    ClientFirstEdit->setFocus();
}

// Catches the double clicks and focus changes that start the lookup, clearing and phone handlers.
// The event is passed on in each case, so the widget still does its own work with it.
bool TLegalWizForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::MouseButtonDblClick) {
        if (watched == LawFirmLabel)
            guarded([this] { LawFirmLabelDblClick(); });
        else if (watched == TechnicianLabel)
            guarded([this] { TechnicianLabelDblClick(); });
    } else if (event->type() == QEvent::FocusIn) {
        if (watched == ClientAddressMemo)
            ClientAddressMemo->selectAll();
        else if (watched == LawFirmCombo || watched == TechnicianCombo)
            LookupEnter(static_cast<QComboBox *>(watched));
    } else if (event->type() == QEvent::FocusOut) {
        // The two boxes share one handler, which tells them apart itself. Other watched widgets
        // matter here only if they are phone boxes, which the cast below finds out.
        if (watched == LawFirmCombo || watched == TechnicianCombo) {
            auto *list = static_cast<QComboBox *>(watched);
            guarded([this, list] { LookupExit(list); });
        } else if (auto *phone = qobject_cast<TdsEdit *>(watched)) {
            guarded([this, phone] { PhoneExit(phone); });
        }
    }
    return TOrvaneReportForm::eventFilter(watched, event);
}

void TLegalWizForm::OfficeChange(const QString &text)
{
    setWindowTitle(QStringLiteral("Asset Verification Information - ") + text);
}

void TLegalWizForm::AttorneyBtnClick()
{
    EditClaimParty(this, -1, m_lawFirm.get());
}

void TLegalWizForm::TechnicianBtnClick()
{
    EditClaimParty(this, -4, m_technician.get());
}

void TLegalWizForm::LawFirmLabelDblClick()
{
    ClearClaimParty(-1, m_lawFirm.get());
}

void TLegalWizForm::TechnicianLabelDblClick()
{
    ClearClaimParty(-4, m_technician.get());
}

void TLegalWizForm::LookupEnter(QComboBox *list)
{
    // LookupExit compares with this text to see whether the choice has changed, and restores it if
    // the user declines the import.
    m_enteredText = list->currentText();
}

// Imports the contact picked in the list into the claim's own entry. If the box held a name
// before, the user is asked first, and a refusal brings the old name back.
void TLegalWizForm::LookupExit(QComboBox *list)
{
    const bool lawFirm = list == LawFirmCombo;
    Table *book = lawFirm ? m_lawFirmList.get() : m_technicianList.get();
    Table *entry = lawFirm ? m_lawFirm.get() : m_technician.get();
    const QString lookupField = lawFirm ? QStringLiteral("Company") : QStringLiteral("Last Name");
    const QString text = list->currentText();
    // An import needs a changed text that matches the current row of the address book. A name
    // typed by hand that differs from that row is left as typed, with nothing copied.
    if (text == m_enteredText || book->eof() || text != book->fieldByName(lookupField)->asString())
        return;
    // With an empty box before, there is nothing to overwrite and the question is skipped.
    if (!m_enteredText.isEmpty()
        && orv::Messages().messageDlg(QStringLiteral("Import Selected Contact Information?"), orv::MsgDlgType::Confirmation,
                                      orv::mbYes | orv::mbNo)
               != orv::mrYes) {
        // The field can be written only while the entry is in edit, and an entry already in that
        // state is left alone.
        if (entry->state() == orv::db::DataSetState::Browse)
            AbortIfFailed(SafeEdit(entry, kMsgId));
        // Field and box are both reset. With the box alone, the entry would keep the declined name
        // and store it later.
        entry->fieldByName(lookupField)->setAsString(m_enteredText);
        list->setEditText(m_enteredText);
        return;
    }
    if (lawFirm)
        AssignClaimCarrier(book, entry);
    else
        AssignClaimAdjuster(book, entry);
    // The imported name becomes the new starting point, so leaving the box again without a change
    // does not import twice.
    m_enteredText = text;
}

// Fills empty fields from another one and never overwrites text. With the source "Paris", an empty
// primary and a secondary of "Rome", the primary becomes "Paris" and the secondary stays "Rome".
void TLegalWizForm::copyDown(const char *from, const char *primary, const char *secondary)
{
    const QString value = claimField(from)->asString();
    if (primary && blank(primary))
        claimField(primary)->setAsString(value);
    // Tested apart from the primary field, so the secondary can still be filled when the primary
    // already has a text.
    if (blank(secondary))
        claimField(secondary)->setAsString(value);
}

void TLegalWizForm::AddressExit()
{
    // Entering the memo selects its whole text. Moving the caret to the start drops that selection
    // and brings the first line into view.
    QTextCursor caret = ClientAddressMemo->textCursor();
    caret.movePosition(QTextCursor::Start);
    ClientAddressMemo->setTextCursor(caret);
    // Here a filled primary street ends the handler, so an empty secondary street stays empty too,
    // unlike the city, state and zip.
    if (!blank("Primary Ins Street"))
        return;
    // The record is posted before the street is read from it, and put back into edit because
    // copyDown writes into it.
    SafePostOrAbort(FolderTable, kMsgId);
    AbortIfFailed(SafeEdit(FolderTable, kMsgId));
    copyDown("LStreet", "Primary Ins Street", "Secondary Ins Street");
}

void TLegalWizForm::CityExit()
{
    copyDown("LCity", "Primary Ins City", "Secondary Ins City");
}

void TLegalWizForm::StateExit()
{
    copyDown("LState", "Primary Ins State", "Secondary Ins State");
}

void TLegalWizForm::ZipExit()
{
    copyDown("LZip", "Primary Ins Zip", "Secondary Ins Zip");
}

void TLegalWizForm::ExtExit()
{
    // The source is itself the primary field, so null is passed for that target and just the
    // secondary one is filled.
    copyDown("Primary Ins Work Ext", nullptr, "Secondary Ins Work Ext");
}

void TLegalWizForm::PhoneExit(TdsEdit *box)
{
    // The name comes from the property set in create(), so one handler serves the three phone
    // boxes. A box without it is left alone.
    const QString field = box->property("PhoneField").toString();
    if (field.isEmpty())
        return;
    SetPhoneFieldText(FolderTable, field, box->Text());
}

// Finishes the estimate record and can be reached from CloseDocument as well as showForNewFile.
// The flag lets the work run once: a second pass in mode 0 would append another estimate record.
void TLegalWizForm::FormClose()
{
    if (m_closed)
        return;
    // Set before the work, so a step that fails is not tried again by a later call.
    m_closed = true;
    if (m_mode == 0) {
        AbortIfFailed(SafeAppend(EstimateTable, kMsgId));
        InitEstimateRecord(EstimateTable, 9, false);
        // Written after the record has been initialised, so that this value is the one that gets
        // posted.
        EstimateTable->fieldByName(QStringLiteral("ApplyCoverage"))->setAsBoolean(false);
    }
    SafePostOrAbort(EstimateTable, kMsgId);
}

// Copies the names of the two parties into the folder record, then posts and closes the tables.
// The fields have to be read before the views close, which fixes the order of the steps.
void TLegalWizForm::destroyForm()
{
    if (m_destroyed)
        return;
    m_destroyed = true;
    const std::pair<const char *, const char *> lawFirm[] = {
        {"Company", "Carrier"}, {"Branch", "CarrierBranch"}, {"Phone 1", "CarrierPhone"}};
    const std::pair<const char *, const char *> technician[] = {
        {"Last Name", "AdjLastName"}, {"First Name", "AdjFirstName"}, {"MI", "AdjInitial"}, {"ssn", "Adjssn"}};
    // The fields below can be written only in edit, and a post elsewhere may have put the record
    // back into Browse.
    if (FolderTable->state() == orv::db::DataSetState::Browse)
        AbortIfFailed(SafeEdit(FolderTable, kMsgId));
    // Without a carrier entry the view is at its end, and empty values are written, so a carrier
    // removed from the phone book does not live on in the folder record.
    for (const auto &[from, to] : lawFirm)
        claimField(to)->setValue(m_lawFirm->eof() ? QVariant() : m_lawFirm->fieldByName(QLatin1String(from))->value());
    for (const auto &[from, to] : technician)
        claimField(to)->setValue(m_technician->eof() ? QVariant() : m_technician->fieldByName(QLatin1String(from))->value());
    for (Table *entry : {m_lawFirm.get(), m_technician.get()}) {
        // The results are not passed to AbortIfFailed, so a failure reported for one entry does
        // not keep the other from being posted and closed.
        SafePost(entry, kMsgId);
        SafeClose(entry, kMsgId);
    }
    SafeClose(m_lawFirmList.get(), kMsgId);
    SafeClose(m_technicianList.get(), kMsgId);
    SafePostOrAbort(FolderTable, kMsgId);
    AbortIfFailed(SafeEdit(FolderTable, kMsgId));
    SafePostOrAbort(FolderTable, kMsgId);
    // Covers an estimate record that is still being edited if the form goes away without
    // FormClose.
    SafePost(EstimateTable, kMsgId);
}

namespace {

// The new file's screen, shown modally with its "Done" button closing it.
void showForNewFile(QWidget *owner)
{
    guarded([owner] {
        QDialog dialog(owner);
        dialog.setObjectName(QStringLiteral("LegalWizDialog"));
        auto *layout = new QVBoxLayout(&dialog);
        layout->setContentsMargins(0, 0, 0, 0);
        // The form is a child of the dialog, so an exception further down still gets it destroyed,
        // and its final writes made, along with the dialog.
        auto *form = TLegalWizForm::CreateWithMode(&dialog, 0);
        layout->addWidget(form);
        dialog.setWindowTitle(form->windowTitle());
        // The form's title follows the office box, and the dialog has to copy each change because
        // its own title bar is the one in view.
        QObject::connect(form, &QWidget::windowTitleChanged, &dialog, &QWidget::setWindowTitle);
        QObject::connect(form->DoneBtn, &QPushButton::clicked, &dialog, &QDialog::accept);
        orv::controls::ShowModal(dialog);
        // Runs however the dialog was closed, as the result of ShowModal is not looked at. It
        // comes before the delete because the destructor does not append the estimate record.
        form->FormClose();
        delete form;
    });
}

} // namespace

void RegisterAssetVerificationScreen()
{
    RegisterDocumentForm(QStringLiteral("TLegalWizForm"), [](const DocumentFormRequest &request) -> TOrvaneReportForm * {
        // Mode 1 leaves coverage and estimate records as they are, and the caller's owner becomes
        // the parent of the form.
        return TLegalWizForm::CreateWithMode(request.owner, 1);
    });
    // The services are fetched, changed in one place and set again as a whole, so that those
    // registered by other screens are kept.
    ClaimViewServices services = GetClaimViewServices();
    services.showAssetVerification = &showForNewFile;
    SetClaimViewServices(services);
}
