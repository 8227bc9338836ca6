#pragma once
// The claim parties as the set-up and report wizards edit them: the two tables of a party
// slot (the role-filtered contact manager and the claim's phone book on the slot's row),
// and the party lookup field, an editable list over the slot's contacts that follows the
// lookup rule when it is left:
//  1. the text as it was on entering: nothing happens;
//  2. a text other than the contact under the list's cursor (a typed name): it is written
//     into the phone-book row (and for the mortgagees into the claim's Mortgagee1/2);
//  3. a chosen contact: imported through the slot's assign routine, after the question
//     "Import Selected Contact Information?" when the field held a name on entering; No
//     brings that name back.

#include <QObject>
#include <QString>
#include <QStringList>

#include <memory>

class QComboBox;
namespace orv::db {
class DataSet;
class Table;
} // namespace orv::db
namespace orv::dataui {
class DataSource;
}

// The slot's assign routine of the contact manager (AssignClaimCarrier ... Mortgagee2).
using ClaimPartyAssign = void (*)(orv::db::DataSet *contact, orv::db::DataSet *party);
ClaimPartyAssign ClaimPartyAssignFor(int slot);

class TPartySlotTables {
public:
    explicit TPartySlotTables(int slot);
    ~TPartySlotTables();

    // The contact manager (data root) filtered to the slot's role and on its first row,
    // then the claim's phone book on the slot's row in edit state.
    void Open(const QString &claimDir);
    // Closes the contact manager, posts and closes the phone book.
    void Close();
    bool IsOpen() const;

    int Slot;
    std::unique_ptr<orv::db::Table> Contacts;
    std::unique_ptr<orv::db::Table> Book;
    orv::dataui::DataSource *BookSource;
};

// The two mortgagee slots written back when a page that edits them is freed: the claim
// row's Mortgagee1 and Mortgagee2 take the Company of each open slot row and are posted,
// then each slot's tables are closed (the phone-book row posted).
void WriteBackMortgagees(TPartySlotTables &first, TPartySlotTables &second);

class TPartyLookup : public QObject {
    Q_OBJECT
public:
    // The field shown and edited: the phone-book row's Company, or Last Name for the
    // adjuster; the list's columns and widths (in characters) follow the slot.
    TPartyLookup(QComboBox *combo, TPartySlotTables &tables, bool wideContractor = false);

    // Shows the party row's name; the list is filled from the contact manager when the
    // field is first entered (EnsureList).
    void Load();
    void EnsureList();
    void Enter();
    void Exit();
    // The incremental, case-sensitive search of the list as the user types: the cursor
    // goes to the first contact whose name begins with the text.
    void Search(const QString &text);

    QString ShownField() const { return m_shownField; }
    int CursorRow() const { return m_cursor; }
    QComboBox *Combo() const { return m_combo; }
    int Slot() const { return m_tables.Slot; }

signals:
    // The field was left with a text other than the one it was entered with, and the rule
    // has run.
    void Left();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void leaveChanged(const QString &text);

    QComboBox *m_combo;
    TPartySlotTables &m_tables;
    QString m_shownField;
    QStringList m_names;
    QString m_entered;
    int m_cursor = -1;
    bool m_loading = false;
    bool m_loaded = false;
};
