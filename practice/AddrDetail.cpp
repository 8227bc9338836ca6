/*
 * Builds the contact dialog and its Business, Personal and Other pages, which edit one contact
 * record through linked controls. The form docks a single page at a time: a tab change posts the
 * record, closes and deletes the old page, then builds the new one on the same dataset. Phone and
 * social security edits have no field link here; they load their text from the record and write it
 * back when they lose the focus. Several steps write fields directly and need the record in edit
 * state, so PostAndEdit stands before them.
 */
#include "practice/AddrDetail.h"

#include "claims/ClaimScreenSupport.h"
#include "controls/XxDBDate.h"
#include "controls/dsEdit.h"
#include "foundation/ClaimRecords.h"
#include "foundation/DataRoot.h"
#include "foundation/DataSetRoutines.h"
#include "foundation/HelpTopics.h"
#include "foundation/SafeOps.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataSource.h"
#include "platform/dataui/FieldLink.h"
#include "platform/db/Table.h"
#include "practice/PracticeGrid.h"

#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTabBar>
#include <QVBoxLayout>

using orv::controls::TdsEdit;
using orv::controls::TXXDateDBEdit;
using orv::dataui::DataSource;
using orv::dataui::FieldLink;
using orv::db::DataSet;
using orv::db::Table;

namespace {

constexpr int kMsgId = 999;

// The phone selector: caption and column number, in the selector's order.
const char *const kPhoneItems[] = {"Work 1", "Work 2",     "Business Fax", "Pager",    "Cellular",
                                   "Home Phone", "Home Fax", "Temp. Phone",  "Temp. Fax"};

// The address selector: caption and column number.
struct AddressItem {
    const char *caption;
    int number;
};
// The list order is the selector's order, while `number` is the column suffix, so the two differ
// on purpose. AddressExit takes index 0 for Mailing and names columns 2 and 1 itself; a change to
// this list has to be carried over there.
constexpr AddressItem kAddressItems[] = {{"Mailing", 2}, {"Physical (Work)", 1}, {"Other", 3}};
// The order must match that of `m_addressLinks` in the Business page, because AddressTypeChange
// walks both with one index.
const char *const kAddressParts[] = {"Address", "City", "State", "Zip"};

QString column(const char *part, int number)
{
    // Joins a part and its suffix with a blank, so "City" and 2 give the column "City 2".
    return QLatin1String(part) + QLatin1Char(' ') + QString::number(number);
}

// Reading a phone or number into its edit: the empty mask when the column cannot be read.
QString maskedText(DataSet *contact, const QString &field, const char *emptyMask)
{
    try {
        const QString text = contact->fieldByName(field)->asString();
        return text.isEmpty() ? QLatin1String(emptyMask) : text;
    } catch (const orv::Exception &) {
        return QLatin1String(emptyMask);
    }
}

// The label's caption over its control.
QWidget *captioned(const QString &caption, QWidget *control)
{
    // The box starts without a parent; the layout it is later added to takes it over, and the
    // control moves into the box with it.
    auto *box = new QWidget;
    auto *l = new QVBoxLayout(box);
    l->setContentsMargins(0, 0, 0, 0);
    l->setSpacing(1);
    l->addWidget(new QLabel(caption));
    l->addWidget(control);
    return box;
}

// Calls `handler` when the focus leaves `widget`.
void onFocusOut(QWidget *widget, QObject *context, std::function<void()> handler)
{
    // The filter belongs to `context`, so it lives as long as the page whose members the handler
    // uses. It sees the event before the widget does, which means the handler runs before the
    // widget's own focus-out work.
    struct Filter : QObject {
        std::function<void()> handler;
        using QObject::QObject;
        bool eventFilter(QObject *, QEvent *e) override
        {
            if (e->type() == QEvent::FocusOut)
                RunGuarded(handler);
            // Returning false passes the event on; swallowing it would keep the widget from
            // noticing that it lost the focus.
            return false;
        }
    };
    auto *f = new Filter(context);
    f->handler = std::move(handler);
    widget->installEventFilter(f);
}

} // namespace

QString NamePlaceholder()
{
    // The placeholder is a single character made into a string. The focus handlers and
    // FillEmptyNames share it, so that a blank name is stored and recognised in the same form.
    return QString(QChar(kNamePlaceholder));
}

// Writes straight into the fields, so the caller must have the row in edit or insert state and
// must post it afterwards. Names that already hold text are left alone: an empty last name beside
// "Ann" changes the last name only.
void FillEmptyNames(DataSet *contact, std::initializer_list<const char *> names)
{
    for (const char *name : names) {
        orv::db::Field *f = contact->fieldByName(QLatin1String(name));
        if (f->asString().isEmpty())
            f->setAsString(NamePlaceholder());
    }
}

// ---------------------------------------------------------------- the page base

TForm_MTAddrPage::TForm_MTAddrPage(QWidget *owner, DataSet *contact)
    : QWidget(owner), m_contact(contact), m_source(new DataSource(contact, this))
{
}

QLineEdit *TForm_MTAddrPage::addEdit(QGridLayout *grid, int row, int col, const QString &caption, const char *name,
                                     const QString &field, int maxLength)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(QLatin1String(name));
    // A limit of 0 or less leaves the line edit's own default length in place.
    if (maxLength > 0)
        edit->setMaxLength(maxLength);
    // Linking gives the edit a FieldLink child. Other methods fetch it with findChild, either to
    // point the edit at another column or to hear when it is left.
    orv::dataui::linkLineEdit(edit, m_source, field);
    grid->addWidget(captioned(caption, edit), row, col);
    return edit;
}

QPlainTextEdit *TForm_MTAddrPage::addMemo(const char *name, const QString &field)
{
    auto *memo = new QPlainTextEdit(this);
    memo->setObjectName(QLatin1String(name));
    // Tab leaves the memo instead of being typed into it, so keyboard users also reach the next
    // control and set off the focus-out handling.
    memo->setTabChangesFocus(true);
    orv::dataui::linkMemo(memo, m_source, field);
    return memo;
}

// Call this after addEdit, because it looks up the FieldLink created there. Two halves work
// together: the event filter blanks the placeholder on entry, and the link's exit signal restores
// it when the field is still empty. Both change the field only while the record is in edit state.
// Names that were not entered at all are covered by FillEmptyNames when the page closes.
void TForm_MTAddrPage::usePlaceholder(QLineEdit *edit)
{
    struct Filter : QObject {
        FieldLink *link;
        orv::db::DataSet *contact;
        Filter(QLineEdit *e, FieldLink *l, orv::db::DataSet *c) : QObject(e), link(l), contact(c) {}
        bool eventFilter(QObject *, QEvent *e) override
        {
            // Entering a placeholder shows an empty box; leaving it empty puts the
            // placeholder back.
            if (e->type() == QEvent::FocusIn)
                RunGuarded([this] {
                    orv::db::Field *f = link->field();
                    if (f && f->asString() == NamePlaceholder() && IsInEditMode(contact))
                        f->setAsString(QString());
                });
            return false;
        }
    };
    // The filter and the exit handler below share this link, so both look at the field the edit is
    // bound to at that moment.
    FieldLink *link = edit->findChild<FieldLink *>();
    edit->installEventFilter(new Filter(edit, link, m_contact));
    connect(link, &FieldLink::exited, this, [this, link] {
        RunGuarded([&] {
            orv::db::Field *f = link->field();
            if (f && f->asString().isEmpty() && IsInEditMode(m_contact))
                f->setAsString(NamePlaceholder());
        });
    });
}

// Limits the edit to two letters and turns them into capitals while typing. The validator accepts
// lower case as well, since otherwise a typed "f" would be refused before the handler could make
// it "F".
void TForm_MTAddrPage::makeStateEdit(QLineEdit *edit)
{
    edit->setMaxLength(2);
    edit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[A-Za-z]{0,2}")), edit));
    connect(edit, &QLineEdit::textEdited, edit, [edit](const QString &text) {
        if (text != text.toUpper()) {
            // setText moves the cursor to the end, so the position is kept and restored; without
            // that, typing at the front of the text would continue at its end.
            const int pos = edit->cursorPosition();
            edit->setText(text.toUpper());
            edit->setCursorPosition(pos);
            // setText does not emit textEdited, so the signal is sent by hand for other listeners
            // to get the capitals. The handler then runs a second time, finds the text already in
            // upper case and stops: "f" becomes "F" in one extra pass.
            Q_EMIT edit->textEdited(edit->text());
        }
    });
}

// Builds the name box that the Business and Personal pages share, and returns its inner grid so
// that a page can add controls of its own. The Personal page puts the nick name into the free cell
// at row 1, column 2 and the birthdate into row 2.
QGridLayout *TForm_MTAddrPage::addContactInfo(QGridLayout *grid)
{
    auto *info = new QGroupBox(QStringLiteral("Contact Info"), this);
    auto *ig = new QGridLayout(info);
    ELastName = addEdit(ig, 0, 0, QStringLiteral("Last Name"), "ELastName", QStringLiteral("Last Name"));
    EFirstName = addEdit(ig, 0, 1, QStringLiteral("First Name"), "EFirstName", QStringLiteral("First Name"));
    EMI = addEdit(ig, 0, 2, QStringLiteral("MI"), "EMI", QStringLiteral("MI"), 1);
    CBSalute = new QComboBox(this);
    CBSalute->setObjectName(QStringLiteral("CBSalute"));
    CBSalute->setEditable(true);
    CBSalute->addItems({QStringLiteral("Mr."), QStringLiteral("Mrs."), QStringLiteral("Ms.")});
    orv::dataui::linkComboBox(CBSalute, m_source, QStringLiteral("Salute"));
    ig->addWidget(captioned(QStringLiteral("Salutation"), CBSalute), 1, 0);
    EDesignations = addEdit(ig, 1, 1, QStringLiteral("Designations"), "EDesignations", QStringLiteral("Designations"));
    grid->addWidget(info, 0, 0, 1, 2);
    return ig;
}

// One edit serves all nine numbers; `m_phoneField` says which column it stands for at the moment.
// `firstItem` is a selector index, and the column suffix is one higher: the Business page passes 0
// for "Phone 1", the Personal page 5 for "Phone 6". The extension goes through a field link,
// whereas the number is read here and written by PhoneExit.
void TForm_MTAddrPage::addPhones(QGridLayout *grid, int row, int firstItem)
{
    CBPhone = new QComboBox(this);
    CBPhone->setObjectName(QStringLiteral("CBPhone"));
    for (const char *item : kPhoneItems)
        CBPhone->addItem(QLatin1String(item));
    EPhone = new TdsEdit(this);
    EPhone->setObjectName(QStringLiteral("EPhone"));
    EPhone->SetFormat(orv::controls::foPhone);
    EPhone->setMaxLength(13);
    EExt = new QLineEdit(this);
    EExt->setObjectName(QStringLiteral("EExt"));
    m_phoneField = column("Phone", firstItem + 1);
    orv::dataui::linkLineEdit(EExt, m_source, column("Ext", firstItem + 1));
    // The starting item is selected before the signal is connected, so building the page does not
    // run PhoneTypeChange; the field name and the text are set directly instead.
    CBPhone->setCurrentIndex(firstItem);
    EPhone->SetText(maskedText(m_contact, m_phoneField, kEmptyPhoneMask));
    auto *box = new QGroupBox(QStringLiteral("Phone Numbers"), this);
    auto *l = new QHBoxLayout(box);
    l->addWidget(CBPhone);
    l->addWidget(EPhone);
    l->addWidget(captioned(QStringLiteral("Ext"), EExt));
    grid->addWidget(box, row, 0, 1, 2);
    connect(CBPhone, &QComboBox::currentIndexChanged, this, [this] { RunGuarded([this] { PhoneTypeChange(); }); });
    onFocusOut(EPhone, this, [this] { PhoneExit(); });
}

// Switches the number and its extension to another pair of columns. Picking "Cellular", index 4,
// leads to "Phone 5" and "Ext 5". The record is posted first, while the extension is still linked
// to the old column.
void TForm_MTAddrPage::PhoneTypeChange()
{
    PostAndEdit(m_contact);
    const int n = CBPhone->currentIndex() + 1;
    // Must change together with the text shown below. PhoneExit writes to whatever column this
    // names, so a stale name would put the number under the wrong phone type.
    m_phoneField = column("Phone", n);
    EExt->findChild<FieldLink *>()->setFieldName(column("Ext", n));
    EPhone->SetText(maskedText(m_contact, m_phoneField, kEmptyPhoneMask));
}

// Runs on every loss of focus, whether or not the number was changed, and writes to the column
// selected last.
void TForm_MTAddrPage::PhoneExit()
{
    SetPhoneFieldText(m_contact, m_phoneField, EPhone->Text());
}

// ---------------------------------------------------------------- Business

TForm_MTAddrDB::TForm_MTAddrDB(QWidget *owner, bool fromClaim, DataSet *contact) : TForm_MTAddrPage(owner, contact)
{
    setObjectName(QStringLiteral("Form_MTAddrDB"));
    auto *grid = new QGridLayout(this);

    addContactInfo(grid);

    auto *company = new QGroupBox(QStringLiteral("Company Info"), this);
    auto *cg = new QGridLayout(company);
    ECompany = addEdit(cg, 0, 0, QStringLiteral("Company / Firm"), "ECompany", QStringLiteral("Company"));
    EBranch = addEdit(cg, 0, 1, QStringLiteral("Branch"), "EBranch", QStringLiteral("Branch"));
    EDepartment = addEdit(cg, 1, 0, QStringLiteral("Department"), "EDepartment", QStringLiteral("Department"));
    ETitle = addEdit(cg, 1, 1, QStringLiteral("Title"), "ETitle", QStringLiteral("Title"));
    EAssistant = addEdit(cg, 2, 0, QStringLiteral("Assistant's Name"), "EAssistant", QStringLiteral("Assistant's Name"));
    EManager = addEdit(cg, 2, 1, QStringLiteral("Manager's Name"), "EManager", QStringLiteral("Manager's Name"));
    EEmail = addEdit(cg, 3, 0, QStringLiteral("Email Address"), "EEmail", QStringLiteral("Email"));
    EWebSite = addEdit(cg, 3, 1, QStringLiteral("WebSite"), "EWebSite", QStringLiteral("WebSite"));
    grid->addWidget(company, 1, 0, 1, 2);

    auto *categories = new QGroupBox(QStringLiteral("Categories"), this);
    auto *kg = new QGridLayout(categories);
    // The table ties each check box member to its object name, caption and column. The Estimator
    // box is kept in the column "MT Bool", which SBPhoneBookClick also reads to decide whether the
    // contact is a person.
    struct Box {
        QCheckBox **box;
        const char *name, *caption, *field;
    } boxes[] = {{&CBCarrier, "CBCarrier", "Carrier / Client", "Carrier"},
                 {&CBAdjCompany, "CBAdjCompany", "Adjusting Company", "AdjCompany"},
                 {&CBAdjuster, "CBAdjuster", "Adjuster", "Adjuster"},
                 {&CBAgent, "CBAgent", "Agent / Producer", "Agent"},
                 {&CBContractor, "CBContractor", "Contractor", "Contractor"},
                 {&CBOther, "CBOther", "Other (General)", "Other"},
                 {&CBEstimator, "CBEstimator", "Estimator", "MT Bool"},
                 {&CBMortgagee, "CBMortgagee", "Mortgagee", "Mortgagee"}};
    int i = 0;
    for (const Box &b : boxes) {
        *b.box = new QCheckBox(QLatin1String(b.caption), this);
        (*b.box)->setObjectName(QLatin1String(b.name));
        orv::dataui::linkCheckBox(*b.box, m_source, QLatin1String(b.field));
        // The slot of a claim party decides its category.
        (*b.box)->setEnabled(!fromClaim);
        // Fills two columns row by row: the sixth box, with i = 5, lands in row 2, column 1.
        kg->addWidget(*b.box, i / 2, i % 2);
        ++i;
    }
    grid->addWidget(categories, 0, 2, 2, 1);

    auto *addresses = new QGroupBox(QStringLiteral("Addresses"), this);
    auto *ag = new QGridLayout(addresses);
    CBAddress = new QComboBox(this);
    CBAddress->setObjectName(QStringLiteral("CBAddress"));
    for (const AddressItem &a : kAddressItems)
        CBAddress->addItem(QLatin1String(a.caption));
    ag->addWidget(CBAddress, 0, 0, 1, 3);
    // The controls start on suffix 2 because the selector opens on its first item, Mailing.
    // Changing the first item means changing the suffix in these four links too.
    MAddress = addMemo("MAddress", column("Address", 2));
    ag->addWidget(MAddress, 1, 0, 1, 3);
    ECity = addEdit(ag, 2, 0, QStringLiteral("City"), "ECity", column("City", 2));
    EState = addEdit(ag, 2, 1, QStringLiteral("State"), "EState", column("State", 2));
    makeStateEdit(EState);
    EZip = addEdit(ag, 2, 2, QStringLiteral("Zip Code"), "EZip", column("Zip", 2));
    // Kept in the order address, city, state, zip, so that AddressTypeChange can pair them with
    // `kAddressParts`.
    m_addressLinks[0] = MAddress->findChild<FieldLink *>();
    m_addressLinks[1] = ECity->findChild<FieldLink *>();
    m_addressLinks[2] = EState->findChild<FieldLink *>();
    m_addressLinks[3] = EZip->findChild<FieldLink *>();
    grid->addWidget(addresses, 2, 0, 1, 2);
    connect(CBAddress, &QComboBox::currentIndexChanged, this, [this] { RunGuarded([this] { AddressTypeChange(); }); });
    // The memo reports with -1 and the three line edits with 0 to 2. AddressExit turns these into
    // positions in `kAddressParts`, where the address itself comes first.
    onFocusOut(MAddress, this, [this] { AddressExit(-1); });
    QLineEdit *parts[] = {ECity, EState, EZip};
    for (int p = 0; p < 3; ++p)
        connect(parts[p]->findChild<FieldLink *>(), &FieldLink::exited, this,
                [this, p] { RunGuarded([this, p] { AddressExit(p); }); });

    addPhones(grid, 3, 0);

    auto *notes = new QGroupBox(QStringLiteral("Business Notes"), this);
    auto *nl = new QVBoxLayout(notes);
    MNotesB = addMemo("MNotesB", QStringLiteral("NotesB"));
    nl->addWidget(MNotesB);
    grid->addWidget(notes, 2, 2, 2, 1);

    // These are the names FormClose fills in as well; the two lists have to stay alike, or a box
    // would show a placeholder rule that closing does not follow.
    for (QLineEdit *name : {ELastName, EFirstName, ECompany, EBranch})
        usePlaceholder(name);
    // The record has to be in edit state before FormShow, which dockPage calls next and which
    // writes a field at once.
    PostAndEdit(m_contact);
    m_helpTopic = ScreenHelpTopic(QStringLiteral("Contract Addr Bus KVW"));
}

// Called by dockPage once the page is in the layout. It writes the Mortgagee flag back as the
// boolean it reads as, which needs the edit state left by the constructor, then returns both
// selectors to their first item and puts the cursor into the last name.
void TForm_MTAddrDB::FormShow()
{
    orv::db::Field *mortgagee = m_contact->fieldByName(QStringLiteral("Mortgagee"));
    mortgagee->setAsBoolean(mortgagee->asBoolean());
    PostAndEdit(m_contact);
    CBAddress->setCurrentIndex(0);
    CBPhone->setCurrentIndex(0);
    ELastName->setFocus();
    ELastName->selectAll();
}

// Shows another address in the same four controls by renaming the columns of their links. "Other"
// has index 2 but number 3, so the links move to "Address 3", "City 3", "State 3" and "Zip 3". The
// post comes first, while the links still name the old columns.
void TForm_MTAddrDB::AddressTypeChange()
{
    PostAndEdit(m_contact);
    // A combo box without a selection reports -1; the lower bound turns that into Mailing instead
    // of reading before the array.
    const int number = kAddressItems[std::max(0, CBAddress->currentIndex())].number;
    for (int p = 0; p < 4; ++p)
        m_addressLinks[p]->setFieldName(column(kAddressParts[p], number));
}

// Offers the mailing address as the physical one, part by part, as each control is left. An empty
// "City 1" takes over "City 2", while a "City 1" that already has text stays as it is. Parts are
// judged separately, so a physical address may end up with its own street and a copied zip code.
void TForm_MTAddrDB::AddressExit(int part)
{
    if (part < 0) {
        // textCursor returns a copy, so the cleared selection takes effect only when the cursor is
        // set again.
        QTextCursor c = MAddress->textCursor();
        c.clearSelection();
        MAddress->setTextCursor(c);
        // Done before the copy below, which reads the mailing address from the record and not from
        // the memo.
        PostAndEdit(m_contact);
    }
    if (CBAddress->currentIndex() != 0)
        return;
    // Part -1 gives "Address", 0 gives "City" and 2 gives "Zip"; the added one skips the address
    // at the front of the array.
    const char *name = kAddressParts[part < 0 ? 0 : part + 1];
    orv::db::Field *physical = m_contact->fieldByName(column(name, 1));
    if (physical->asString().isEmpty() && IsInEditMode(m_contact))
        physical->setValue(m_contact->fieldByName(column(name, 2))->value());
}

// The first call leaves the record ready for direct writes, the placeholders are then filled in,
// and the second call saves them. Without the second, the filled names would still be pending when
// the page is deleted.
void TForm_MTAddrDB::FormClose()
{
    PostAndEdit(m_contact);
    FillEmptyNames(m_contact, {"Last Name", "First Name", "Company", "Branch"});
    PostAndEdit(m_contact);
}

// ---------------------------------------------------------------- Personal

TForm_MTAddrDP::TForm_MTAddrDP(QWidget *owner, DataSet *contact) : TForm_MTAddrPage(owner, contact)
{
    setObjectName(QStringLiteral("Form_MTAddrDP"));
    auto *grid = new QGridLayout(this);
    const int calendarTopic = ScreenHelpTopic(QStringLiteral("Calendar"));
    // Both dates share one help topic and differ in object name and column, so the common setup is
    // kept here.
    auto dateEdit = [&](const char *name, const char *field) {
        auto *d = new TXXDateDBEdit(this);
        d->setObjectName(QLatin1String(name));
        d->SetDataSource(m_source);
        d->SetDataField(QLatin1String(field));
        d->SetHelpContext(calendarTopic);
        return d;
    };

    QGridLayout *ig = addContactInfo(grid);
    ENickName = addEdit(ig, 1, 2, QStringLiteral("Nick Name"), "ENickName", QStringLiteral("Nick Name"));
    DBirthdate = dateEdit("DBirthdate", "Birthdate");
    ig->addWidget(captioned(QStringLiteral("Birthdate"), DBirthdate), 2, 0);

    auto *home = new QGroupBox(QStringLiteral("Home Address"), this);
    auto *hg = new QGridLayout(home);
    // The home address has the fixed suffix 4, outside the 1 to 3 that the Business page's
    // selector offers, so switching addresses there does not touch it.
    MHomeAddress = addMemo("MHomeAddress", QStringLiteral("Address 4"));
    hg->addWidget(MHomeAddress, 0, 0, 1, 3);
    ECity4 = addEdit(hg, 1, 0, QStringLiteral("City"), "ECity4", QStringLiteral("City 4"));
    EState4 = addEdit(hg, 1, 1, QStringLiteral("State"), "EState4", QStringLiteral("State 4"));
    makeStateEdit(EState4);
    EZip4 = addEdit(hg, 1, 2, QStringLiteral("Zip Code"), "EZip4", QStringLiteral("Zip 4"));
    grid->addWidget(home, 1, 0, 1, 2);

    addPhones(grid, 2, 5);

    auto *family = new QGroupBox(QStringLiteral("Family Info"), this);
    auto *fg = new QGridLayout(family);
    DAnniversary = dateEdit("DAnniversary", "Anniversary");
    fg->addWidget(captioned(QStringLiteral("Anniversary"), DAnniversary), 0, 0);
    ESpouse = addEdit(fg, 0, 1, QStringLiteral("Spouse's Name"), "ESpouse", QStringLiteral("Spouse's name"));
    MChildren = addMemo("MChildren", QStringLiteral("Children's Name"));
    fg->addWidget(captioned(QStringLiteral("Children's Name(s)"), MChildren), 1, 0, 1, 2);
    grid->addWidget(family, 0, 2, 2, 1);

    auto *notes = new QGroupBox(QStringLiteral("Personal Notes"), this);
    auto *nl = new QVBoxLayout(notes);
    MNotesP = addMemo("MNotesP", QStringLiteral("NotesP"));
    nl->addWidget(MNotesP);
    grid->addWidget(notes, 2, 2, 2, 1);

    for (QLineEdit *name : {ELastName, EFirstName})
        usePlaceholder(name);
    PostAndEdit(m_contact);
    m_helpTopic = ScreenHelpTopic(QStringLiteral("Contact Address Personal"));
}

void TForm_MTAddrDP::FormShow()
{
    // Index 5 is "Home Phone", the item addPhones already selected for this page. While that is
    // still the selection, no change signal follows and PhoneTypeChange does not run.
    CBPhone->setCurrentIndex(5);
    ELastName->setFocus();
    ELastName->selectAll();
}

// Works like the Business page's close handler but fills the two personal names only, because this
// page has no company or branch edit.
void TForm_MTAddrDP::FormClose()
{
    PostAndEdit(m_contact);
    FillEmptyNames(m_contact, {"Last Name", "First Name"});
    PostAndEdit(m_contact);
}

// ---------------------------------------------------------------- Other

TForm_MTAddrDO::TForm_MTAddrDO(QWidget *owner, bool fromClaim, Table *userTable, DataSet *contact)
    : TForm_MTAddrPage(owner, contact), m_fromClaim(fromClaim), m_userSource(new DataSource(userTable, this))
{
    setObjectName(QStringLiteral("Form_MTAddrDO"));
    auto *grid = new QGridLayout(this);

    auto *billing = new QGroupBox(QStringLiteral("Adjuster billing"), this);
    auto *bg = new QGridLayout(billing);
    ECommision = addEdit(bg, 0, 0, QStringLiteral("Commission %"), "ECommision", QStringLiteral("Commision"));
    ERetainage = addEdit(bg, 0, 1, QStringLiteral("Retainage %"), "ERetainage", QStringLiteral("Retainage"));
    EExpense = addEdit(bg, 0, 2, QStringLiteral("Expense %"), "EExpense", QStringLiteral("Expense"));
    EHourly = addEdit(bg, 1, 0, QStringLiteral("Hourly Rate"), "EHourly", QStringLiteral("Hourly"));
    EPhoto = addEdit(bg, 1, 1, QStringLiteral("Photo Rate"), "EPhoto", QStringLiteral("Photo"));
    EMileage = addEdit(bg, 1, 2, QStringLiteral("Mileage"), "EMileage", QStringLiteral("Mileage"));
    grid->addWidget(billing, 0, 0, 1, 2);

    auto *tax = new QGroupBox(QStringLiteral("Income Tax Info"), this);
    auto *tg = new QGridLayout(tax);
    EFTID = addEdit(tg, 0, 0, QStringLiteral("Federal TID#"), "EFTID", QStringLiteral("FTID"));
    ESSN = new TdsEdit(this);
    ESSN->setObjectName(QStringLiteral("ESSN"));
    ESSN->SetFormat(orv::controls::foSocial);
    ESSN->setMaxLength(11);
    // The text is loaded once, when the page is built, and goes back to the record through
    // SSNExit. Docking the page again is what picks up a number changed elsewhere.
    ESSN->SetText(maskedText(m_contact, QStringLiteral("SSN"), kEmptySsnMask));
    tg->addWidget(captioned(QStringLiteral("Social Security #"), ESSN), 0, 1);
    onFocusOut(ESSN, this, [this] { SSNExit(); });
    grid->addWidget(tax, 1, 0);

    auto *licence = new QGroupBox(QStringLiteral("Professional Licensing Info"), this);
    auto *lg = new QGridLayout(licence);
    ELicense = addEdit(lg, 0, 0, QStringLiteral("License Number"), "ELicense", QStringLiteral("License"));
    EStateLicensed = addEdit(lg, 0, 1, QStringLiteral("State Licensed"), "EStateLicensed", QStringLiteral("State Licensed"));
    makeStateEdit(EStateLicensed);
    ENFIP = addEdit(lg, 0, 2, QStringLiteral("NFIP Number"), "ENFIP", QStringLiteral("NFIP"));
    grid->addWidget(licence, 1, 1);

    auto *user = new QGroupBox(QStringLiteral("User-Defined Info"), this);
    auto *ug = new QGridLayout(user);
    // Each row pairs a caption from the user table with a value from the contact: for i = 0 these
    // are "MT User 1" and "User 1". Editing a caption therefore changes the user table's row, not
    // the contact.
    for (int i = 0; i < 5; ++i) {
        const QString n = QString::number(i + 1);
        EUserCaption[i] = new QLineEdit(this);
        EUserCaption[i]->setObjectName(QStringLiteral("EUserCaption") + n);
        orv::dataui::linkLineEdit(EUserCaption[i], m_userSource, QStringLiteral("MT User ") + n);
        EUser[i] = new QLineEdit(this);
        EUser[i]->setObjectName(QStringLiteral("EUser") + n);
        orv::dataui::linkLineEdit(EUser[i], m_source, QStringLiteral("User ") + n);
        ug->addWidget(EUserCaption[i], i, 0);
        ug->addWidget(EUser[i], i, 1);
    }
    grid->addWidget(user, 2, 0, 1, 2);
    m_helpTopic = ScreenHelpTopic(QStringLiteral("Contact Address Other"));
}

// Runs when freePage deletes the page, hence after the page's close handler, on a tab change as
// well as on closing the dialog.
TForm_MTAddrDO::~TForm_MTAddrDO()
{
    // The party's rates are the claim invoice's too.
    if (m_fromClaim)
        RunGuarded([] { CopyAdjusterRatesToInvoice(); });
}

void TForm_MTAddrDO::FormShow()
{
    ECommision->setFocus();
    ECommision->selectAll();
}

void TForm_MTAddrDO::SSNExit()
{
    SetMaskedFieldText(m_contact, QStringLiteral("SSN"), ESSN->Text(), QLatin1String(kEmptySsnMask));
}

// ---------------------------------------------------------------- the form

TForm_AddrDetail *TForm_AddrDetail::CreateForContact(QWidget *owner, bool fromClaim, Table *userTable,
                                                     DataSet *contact)
{
    return new TForm_AddrDetail(owner, fromClaim, userTable, contact);
}

TForm_AddrDetail::TForm_AddrDetail(QWidget *owner, bool fromClaim, Table *userTable, DataSet *contact)
    : QDialog(owner), m_fromClaim(fromClaim), m_userTable(userTable), m_contact(contact)
{
    setObjectName(QStringLiteral("Form_AddrDetail"));
    setWindowTitle(QStringLiteral("Contact Information"));
    auto *layout = new QVBoxLayout(this);
    auto *buttons = new QHBoxLayout;
    auto button = [&](QPushButton *&b, const char *name, const QString &text, const QString &hint) {
        b = AddScreenButton(this, nullptr, name, text, hint);
    };
    button(SpeedButton1, "SpeedButton1", QStringLiteral("Clear"),
           QStringLiteral("Clear All Fields for this Contact from the Current Claim"));
    button(SBPhoneBook, "SBPhoneBook", QStringLiteral("Contacts"), QStringLiteral("Add Information to Contact Manager"));
    button(SB_Cancel, "SB_Cancel", QStringLiteral("Cancel"), QStringLiteral("Cancel and Exit Contact Information"));
    button(SB_Help, "SB_Help", QStringLiteral("Help"), QString());
    button(SB_Done, "SB_Done", QStringLiteral("Done"), QStringLiteral("Accept Changes and Close"));
    // Without the "Contacts" button the "Clear" button stands at the left edge.
    if (fromClaim) {
        buttons->addWidget(SBPhoneBook);
        buttons->addWidget(SpeedButton1);
    } else {
        buttons->addWidget(SpeedButton1);
        buttons->addWidget(SBPhoneBook);
        SBPhoneBook->hide();
    }
    buttons->addStretch();
    buttons->addWidget(SB_Cancel);
    buttons->addWidget(SB_Help);
    buttons->addWidget(SB_Done);
    SB_Cancel->hide();
    layout->addLayout(buttons);

    PagePanel = new QWidget(this);
    PagePanel->setObjectName(QStringLiteral("PagePanel"));
    m_pageLayout = new QVBoxLayout(PagePanel);
    m_pageLayout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(PagePanel, 1);

    TabSet1 = new QTabBar(this);
    TabSet1->setObjectName(QStringLiteral("TabSet1"));
    TabSet1->setShape(QTabBar::RoundedSouth);
    // Strong focus lets the tab bar take the focus by mouse click as well as by Tab. The control
    // being edited then loses it, and its exit handlers run, before the page changes.
    TabSet1->setFocusPolicy(Qt::StrongFocus);
    for (const char *tab : {"Business", "Personal", "Other"})
        TabSet1->addTab(QLatin1String(tab));
    layout->addWidget(TabSet1);

    // Adding the first tab has already made it current, and the change signal is connected only
    // further down, so the first page has to be docked by hand.
    dockPage(0);
    PostAndEdit(m_contact);

    connect(TabSet1, &QTabBar::currentChanged, this, [this](int tab) { RunGuarded([this, tab] { TabSet1Click(tab); }); });
    connect(SB_Done, &QPushButton::clicked, this, [this] { RunGuarded([this] { SB_DoneClick(); }); });
    connect(SB_Cancel, &QPushButton::clicked, this, [this] { RunGuarded([this] { SB_CancelClick(); }); });
    connect(SpeedButton1, &QPushButton::clicked, this, [this] { RunGuarded([this] { SpeedButton1Click(); }); });
    connect(SBPhoneBook, &QPushButton::clicked, this, [this] { RunGuarded([this] { SBPhoneBookClick(); }); });
    // The topic is read at the click and not here, because the docked page changes with the tabs
    // and may be absent.
    connect(SB_Help, &QPushButton::clicked, this, [this] { ShowHelpTopic(m_page ? m_page->HelpTopic() : 0); });
}

TForm_AddrDetail::~TForm_AddrDetail()
{
    // Closing never leaves a page behind.
    RunGuarded([this] { freePage(); });
}

void TForm_AddrDetail::showEvent(QShowEvent *event)
{
    DisableSystemClose(this);
    QDialog::showEvent(event);
}

// QDialog calls this for the Escape key and for a request to close the window. The empty body
// leaves the dialog open, so it is closed through done(), after the button handlers have posted
// the record and freed the page.
void TForm_AddrDetail::reject()
{
}

// Builds the page for a tab and makes it current; any index other than 1 or 2 gives the Business
// page. The previous page must have been freed by then, since `m_page` is simply overwritten.
// FormShow comes last, when the page is already in the layout and can be given the focus.
void TForm_AddrDetail::dockPage(int tab)
{
    switch (tab) {
    case 1:
        m_page = new TForm_MTAddrDP(PagePanel, m_contact);
        break;
    case 2:
        m_page = new TForm_MTAddrDO(PagePanel, m_fromClaim, m_userTable, m_contact);
        break;
    default:
        m_page = new TForm_MTAddrDB(PagePanel, m_fromClaim, m_contact);
        break;
    }
    m_pageLayout->addWidget(m_page);
    setProperty("HelpContext", m_page->HelpTopic());
    if (auto *b = qobject_cast<TForm_MTAddrDB *>(m_page))
        b->FormShow();
    else if (auto *p = qobject_cast<TForm_MTAddrDP *>(m_page))
        p->FormShow();
    else if (auto *o = qobject_cast<TForm_MTAddrDO *>(m_page))
        o->FormShow();
}

void TForm_AddrDetail::freePage()
{
    if (!m_page)
        return;
    TForm_MTAddrPage *page = m_page;
    // Cleared before the close handler runs, so that a nested call finds no page and cannot close
    // or delete it a second time.
    m_page = nullptr;
    // The page's close handler runs, then the page goes even when it failed.
    const auto free = qScopeGuard([page] { delete page; });
    page->FormClose();
}

// A page holds no state that outlasts it, and the next one is read from the record. What was typed
// must therefore be in the record before the old page goes, and the old page's placeholders must
// be filled before the new one loads.
void TForm_AddrDetail::TabSet1Click(int tab)
{
    PostAndEdit(m_contact);
    freePage();
    dockPage(tab);
}

void TForm_AddrDetail::SB_DoneClick()
{
    // Leaving the control ends the edit in progress.
    TabSet1->setFocus();
    // Links that still hold typed text are written out explicitly. Moving the focus does nothing
    // when the tab bar already had it, and the category check and the post below read the record,
    // not the controls.
    for (FieldLink *link : findChildren<FieldLink *>())
        if (link->modified())
            link->updateRecord();
    bool anyKind = false;
    for (const QString &flag : ContactKindFlags())
        anyKind = anyKind || m_contact->fieldByName(flag)->asBoolean();
    // At least one category flag must be set for the dialog to close; otherwise it stays open with
    // the message.
    if (!anyKind) {
        // Changing the index fires the tab signal, so TabSet1Click has docked the Business page,
        // with its category boxes, before the message appears. If that tab is already current, the
        // page stays as it is.
        if (TabSet1->currentIndex() != 0)
            TabSet1->setCurrentIndex(0);
        orv::Messages().messageDlg(QStringLiteral("You must select a Category for this contact."),
                                   orv::MsgDlgType::Information, orv::mbOK);
        return;
    }
    PostAndEdit(m_contact);
    // The close handler fills the empty names and posts again, so the page must be freed before
    // the dialog reports its result.
    freePage();
    done(orv::mrOk);
}

void TForm_AddrDetail::SB_CancelClick()
{
    PostAndEdit(m_contact);
    freePage();
    done(orv::mrCancel);
}

// Empties the contact by deleting its record and appending a fresh one, then restores what has to
// survive. The page is freed first, because its close handler writes to the record that is about
// to go. After the new record is posted, the page of the current tab is built again and shows the
// blank fields.
void TForm_AddrDetail::SpeedButton1Click()
{
    if (!AnsweredYes(m_fromClaim ? QStringLiteral("Clear All Fields for this Contact from the Current Claim?")
                                 : QStringLiteral("Clear All Fields for this Contact?")))
        return;
    freePage();
    // The number and the category flags are read before the delete, since afterwards the dataset
    // no longer stands on this record.
    const QVariant index = m_contact->fieldByName(QStringLiteral("MTIndex"))->value();
    QList<bool> flags;
    for (const QString &flag : ContactKindFlags())
        flags << m_contact->fieldByName(flag)->asBoolean();
    AbortIfFailed(SafeDelete(m_contact, kMsgId));
    AbortIfFailed(SafeAppend(m_contact, kMsgId));
    // A party keeps its slot; a contact of the contact manager gets a new number.
    if (m_fromClaim)
        m_contact->fieldByName(QStringLiteral("MTIndex"))->setValue(index);
    // The saved flags have no names, so both loops depend on ContactKindFlags giving the same
    // order.
    for (int i = 0; i < flags.size(); ++i)
        m_contact->fieldByName(ContactKindFlags()[i])->setAsBoolean(flags[i]);
    PostAndEdit(m_contact);
    dockPage(TabSet1->currentIndex());
}

// Copies the contact into the contact manager's table. It looks for an entry with the same key
// texts, asks before overwriting a single match, and otherwise appends a new one. Declining either
// question returns without changing that table.
void TForm_AddrDetail::SBPhoneBookClick()
{
    PostAndEdit(m_contact);
    if (!AnsweredYes(QStringLiteral("Add to Contact Manager")))
        return;
    TabSet1->setFocus();
    Table contacts(QLatin1String(kDataRootAlias), QStringLiteral("MTAdds.db"));
    AbortIfFailed(SafeOpen(&contacts, kMsgId));
    const auto close = qScopeGuard([&contacts] { SafeClose(&contacts, kMsgId); });

    // The party is matched by value: a person by the three names, a firm by company and branch.
    const auto text = [](DataSet *d, const char *name) { return d->fieldByName(QLatin1String(name))->asString(); };
    // An adjuster or an estimator counts as a person, any other contact as a firm. A contact
    // flagged both Adjuster and Carrier is therefore matched by its names, not by company and
    // branch.
    const bool person = m_contact->fieldByName(QStringLiteral("Adjuster"))->asBoolean()
                        || m_contact->fieldByName(QStringLiteral("MT Bool"))->asBoolean();
    QList<const char *> keys = person ? QList<const char *>{"Last Name", "First Name", "MI"}
                                      : QList<const char *>{"Company", "Branch"};
    // The wanted texts are taken once, in the order of `keys`; the filter then compares position
    // by position and rejects a row at the first difference.
    QStringList wanted;
    for (const char *k : keys)
        wanted << text(m_contact, k);
    contacts.setFilterRecord([&](DataSet &row) {
        for (int i = 0; i < keys.size(); ++i)
            if (text(&row, keys[i]) != wanted[i])
                return false;
        return true;
    });
    contacts.setFiltered(true);
    contacts.first();
    // Exactly one match can be overwritten. With two or more it is unclear which is meant, so a
    // new entry is added just as with none.
    if (contacts.recordCount() == 1) {
        if (!AnsweredYes(QStringLiteral("Overwrite Matching Entry")))
            return;
        AbortIfFailed(SafeEdit(&contacts, kMsgId));
    } else {
        AbortIfFailed(SafeAppend(&contacts, kMsgId));
    }
    // The entry's own flags are saved before the copy replaces them. A new entry has none, so
    // false is noted for each.
    QList<bool> had;
    for (const QString &flag : ContactKindFlags())
        had << (contacts.state() == orv::db::DataSetState::Insert ? false : contacts.fieldByName(flag)->asBoolean());
    // Every column but the contact number, which the contact keeps or the table gives.
    const int index = m_contact->fieldByName(QStringLiteral("MTIndex"))->index();
    // Both bounds are column positions and belong to the range. With the number in column 3 of 10,
    // columns 0 to 2 and 4 to 9 are copied. Both tables need the same column order for this.
    CopyRecordFieldRange(m_contact, &contacts, 0, index - 1);
    CopyRecordFieldRange(m_contact, &contacts, index + 1, m_contact->fieldCount() - 1);
    for (int i = 0; i < had.size(); ++i) {
        const QString &flag = ContactKindFlags()[i];
        // Categories are added, not replaced: an entry already marked Agent that receives an
        // Adjuster ends up as both.
        contacts.fieldByName(flag)->setAsBoolean(had[i] || m_contact->fieldByName(flag)->asBoolean());
    }
    // Placeholders come after the copy, which could bring in empty names, and before the post,
    // while the entry can still be written.
    FillEmptyNames(&contacts, {"Last Name", "First Name", "Company", "Branch"});
    AbortIfFailed(SafePost(&contacts, kMsgId));
}
