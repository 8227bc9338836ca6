/*
 * Carries a claim party from the contact manager into the claim's phone book. A slot number from
 * -1 to -8 selects the rows that TPartySlotTables opens and the routine that copies a contact.
 * TPartyLookup keeps a reference to those tables, so they must outlive its use, and they are
 * opened before Load shows the name. Entering the field fills the list, typing or picking moves
 * m_cursor, and leaving compares text and cursor to decide between a typed name and an import. A
 * failed table step ends the running handler.
 */
#include "wizards/SetupParties.h"

#include "claims/ClaimScreenSupport.h"
#include "claims/PartySlots.h"
#include "foundation/CommonData.h"
#include "foundation/DataRoot.h"
#include "foundation/WindowRoutines.h"
#include "foundation/DataSetRoutines.h"
#include "foundation/SafeOps.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataSource.h"
#include "platform/db/Table.h"
#include "practice/ClaimParties.h"

#include <QComboBox>
#include <QEvent>
#include <QFontMetrics>
#include <QHeaderView>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTreeView>

namespace {

constexpr int kMsgId = 999;

} // namespace

// Gives null for a slot outside -1 to -8, so a caller tests the result before calling it.
ClaimPartyAssign ClaimPartyAssignFor(int slot)
{
    switch (slot) {
    case -1: return &AssignClaimCarrier;
    case -2: return &AssignClaimAgent;
    case -3: return &AssignClaimAdjCompany;
    case -4: return &AssignClaimAdjuster;
    case -5: return &AssignClaimContractor;
    case -6: return &AssignClaimEstimator;
    case -7: return &AssignClaimMortgagee1;
    case -8: return &AssignClaimMortgagee2;
    default: return nullptr;
    }
}

// ---------------------------------------------------------------- slot tables

TPartySlotTables::TPartySlotTables(int slot)
    : Slot(slot), Contacts(std::make_unique<orv::db::Table>()), Book(std::make_unique<orv::db::Table>()),
      BookSource(new orv::dataui::DataSource(static_cast<QObject *>(nullptr)))
{
}

// BookSource has no QObject parent and is deleted by hand. This body runs before the members are
// destroyed, so the source goes before the Book it points to.
TPartySlotTables::~TPartySlotTables()
{
    delete BookSource;
}

void TPartySlotTables::Open(const QString &claimDir)
{
    OpenPartyContacts(*Contacts, Slot);
    OpenPartySlotRow(*Book, claimDir, Slot);
    // Attached last, when Book is already open on the slot's row.
    BookSource->setDataSet(Book.get());
}

void TPartySlotTables::Close()
{
    // Detached first, so that bound widgets do not follow the table while it closes. If the post
    // below fails, the abort skips the close and Book stays open.
    BookSource->setDataSet(nullptr);
    AbortIfFailed(SafeClose(Contacts.get(), kMsgId));
    AbortIfFailed(SafePost(Book.get(), kMsgId));
    AbortIfFailed(SafeClose(Book.get(), kMsgId));
}

bool TPartySlotTables::IsOpen() const
{
    return Book->active();
}

// Expects slots -7 and -8: a slot other than -7 is written to Mortgagee2. The Company values are
// read before Close, which ends access to the rows, and a failed post of the claim leaves both
// slots open.
void WriteBackMortgagees(TPartySlotTables &first, TPartySlotTables &second)
{
    if (!IsInEditMode(FolderTable))
        AbortIfFailed(SafeEdit(FolderTable, kMsgId));
    for (TPartySlotTables *t : {&first, &second})
        if (t->IsOpen())
            FolderTable->fieldByName(t->Slot == -7 ? QStringLiteral("Mortgagee1") : QStringLiteral("Mortgagee2"))
                ->setAsString(t->Book->fieldByName(QStringLiteral("Company"))->asString());
    AbortIfFailed(SafePost(FolderTable, kMsgId));
    for (TPartySlotTables *t : {&first, &second})
        if (t->IsOpen())
            t->Close();
}

// ---------------------------------------------------------------- lookup field

TPartyLookup::TPartyLookup(QComboBox *combo, TPartySlotTables &tables, bool wideContractor)
    : QObject(combo), m_combo(combo), m_tables(tables),
      m_shownField(tables.Slot == -4 || tables.Slot == -6 ? QStringLiteral("Last Name") : QStringLiteral("Company"))
{
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    // Search does the matching; Qt's default completer would also complete the typed text inline.
    combo->setCompleter(nullptr);
    auto *view = new QTreeView(combo);
    view->setRootIsDecorated(false);
    view->setItemsExpandable(false);
    view->setAllColumnsShowFocus(true);
    view->header()->hide();
    combo->setView(view);
    combo->installEventFilter(this);
    combo->lineEdit()->installEventFilter(this);
    connect(combo->lineEdit(), &QLineEdit::textEdited, this, &TPartyLookup::Search);
    // Keeps the row as well as the name, so the second of two contacts with the same name can be
    // picked.
    connect(combo, &QComboBox::activated, this, [this](int row) {
        m_cursor = row;
        m_combo->setEditText(m_names.value(row));
    });
    const bool byName = m_shownField == QLatin1String("Last Name");
    // Widths in characters: slots -4 and -6 get 24 + 18 = 42, a wide contractor 40 + 40 = 80, the
    // others 30 + 15 = 45. They are stored on the view because EnsureList applies them after it
    // has set the filled model.
    const int first = byName ? 24 : wideContractor ? 40 : 30;
    const int second = byName ? 18 : wideContractor ? 40 : 15;
    const int unit = QFontMetrics(combo->font()).averageCharWidth();
    view->setMinimumWidth((first + second) * unit);
    view->setProperty("ColumnWidths", QVariantList{first * unit, second * unit});
}

void TPartyLookup::Load()
{
    // The list is filled when the field is first entered: a page with several long party
    // lists opens without reading them.
    m_loaded = false;
    m_names.clear();
    m_cursor = -1;
    // While this is set, Exit returns at once, so swapping the model and text is not taken for an
    // edit.
    m_loading = true;
    m_combo->setModel(new QStandardItemModel(0, 2, m_combo));
    m_combo->setCurrentIndex(-1);
    m_combo->setEditText(m_tables.Book->active() ? m_tables.Book->fieldByName(m_shownField)->asString() : QString());
    m_loading = false;
}

// Fills the list once per Load. Entry i of m_names is the i-th record of Contacts, and
// leaveChanged relies on that match to find the record again. With Contacts closed the list stays
// empty until the next Load.
void TPartyLookup::EnsureList()
{
    if (m_loaded)
        return;
    m_loaded = true;
    m_loading = true;
    // Changing the model or the index can replace the edit text, so the shown name is saved here
    // and put back last.
    const QString shown = m_combo->currentText();
    orv::db::Table &contacts = *m_tables.Contacts;
    const bool byName = m_shownField == QLatin1String("Last Name");
    const QString otherField = byName ? QStringLiteral("First Name") : QStringLiteral("Branch");
    auto *model = new QStandardItemModel(0, 2, m_combo);
    m_names.clear();
    if (contacts.active()) {
        const orv::db::Bookmark mark = contacts.bookmark();
        orv::db::Field *name = contacts.fieldByName(m_shownField);
        orv::db::Field *other = contacts.fieldByName(otherField);
        for (contacts.first(); !contacts.eof(); contacts.next()) {
            m_names.append(name->asString());
            model->appendRow({new QStandardItem(m_names.back()), new QStandardItem(other->asString())});
        }
        if (contacts.bookmarkValid(mark))
            contacts.gotoBookmark(mark);
        else
            contacts.first();
    }
    m_combo->setModel(model);
    if (auto *view = qobject_cast<QTreeView *>(m_combo->view())) {
        const QVariantList widths = view->property("ColumnWidths").toList();
        for (int c = 0; c < widths.size(); ++c)
            view->setColumnWidth(c, widths.at(c).toInt());
    }
    m_cursor = m_names.isEmpty() ? -1 : 0;
    m_combo->setCurrentIndex(-1);
    m_combo->setEditText(shown);
    m_loading = false;
}

// Moves only the cursor. With Able, Baker and Bates, "Ba" goes to row 1 and "Bat" to row 2; "Batx"
// matches nothing and leaves row 2, but then differs from Bates and counts as typed on leaving.
void TPartyLookup::Search(const QString &text)
{
    EnsureList();
    if (text.isEmpty())
        return;
    for (int row = 0; row < m_names.size(); ++row)
        if (m_names.at(row).startsWith(text, Qt::CaseSensitive)) {
            m_cursor = row;
            return;
        }
}

void TPartyLookup::Enter()
{
    EnsureList();
    m_entered = m_combo->currentText();
}

// Left is emitted after a typed name, an import, and also a No that restored the old name.
void TPartyLookup::Exit()
{
    if (m_loading || !m_tables.IsOpen())
        return;
    const QString text = m_combo->currentText();
    if (text == m_entered)
        return;
    leaveChanged(text);
    Q_EMIT Left();
}

void TPartyLookup::leaveChanged(const QString &text)
{
    orv::db::Table &book = *m_tables.Book;
    if (m_cursor < 0 || text != m_names.value(m_cursor)) {
        if (!IsInEditMode(&book))
            AbortIfFailed(SafeEdit(&book, kMsgId));
        book.fieldByName(m_shownField)->setAsString(text);
        if (m_tables.Slot == -7 || m_tables.Slot == -8) {
            if (!IsInEditMode(FolderTable))
                AbortIfFailed(SafeEdit(FolderTable, kMsgId));
            FolderTable->fieldByName(m_tables.Slot == -7 ? QStringLiteral("Mortgagee1") : QStringLiteral("Mortgagee2"))
                ->setAsString(text);
        }
        // The new text becomes the entry text, so leaving again without a change does nothing.
        m_entered = text;
        return;
    }
    if (!m_entered.isEmpty()
        && orv::Messages().messageDlg(QStringLiteral("Import Selected Contact Information?"), orv::MsgDlgType::Confirmation,
                                      orv::mbYes | orv::mbNo, 0) != orv::mrYes) {
        m_combo->setEditText(m_entered);
        return;
    }
    orv::db::Table &contacts = *m_tables.Contacts;
    // Walks to the record behind the list row: cursor 2 means first and then two steps, the third
    // record. Contacts must keep the filter and order it had when the list was filled.
    contacts.first();
    for (int row = 0; row < m_cursor && !contacts.eof(); ++row)
        contacts.next();
    if (!IsInEditMode(&book))
        AbortIfFailed(SafeEdit(&book, kMsgId));
    if (!IsInEditMode(FolderTable))
        AbortIfFailed(SafeEdit(FolderTable, kMsgId));
    if (const ClaimPartyAssign assign = ClaimPartyAssignFor(m_tables.Slot))
        assign(&contacts, &book);
    // Read back from the row, so the field shows what the import stored.
    m_combo->setEditText(book.fieldByName(m_shownField)->asString());
    m_entered = m_combo->currentText();
}

bool TPartyLookup::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == static_cast<QObject *>(m_combo->lineEdit()) || watched == m_combo) {
        // Focus changes while the list is dropped down are ignored, so opening it does not count
        // as leaving. A FocusOut also needs the combo itself to have lost the focus, which
        // excludes a move between it and its line edit.
        if (event->type() == QEvent::FocusIn && !m_combo->view()->isVisible())
            Enter();
        else if (event->type() == QEvent::FocusOut && !m_combo->view()->isVisible() && !m_combo->hasFocus())
            RunGuarded([this] { Exit(); });
    }
    return QObject::eventFilter(watched, event);
}
