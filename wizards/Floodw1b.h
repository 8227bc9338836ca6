#pragma once
// The claim set-up wizard's claim page, page 1 in every mode: the claim's numbers, the
// loss, the parties picked from the contact manager, the insureds and the claimant, the
// loss address. Its controls are bound to the claim row (FolderTable, in edit state while
// the page lives) and to the claim's phone book, one row per party slot; freeing the
// page saves the claim with the party fields copied afresh from the phone book.

#include "wizards/SetupPage.h"

#include <array>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabBar;
class TPartyLookup;
class TPartySlotTables;

class TForm_Floodw1b : public TSetupWizardPage {
    Q_OBJECT
public:
    // The live flag is ignored: the page opens, edits and saves the claim in any case.
    TForm_Floodw1b(QWidget *owner, bool live);
    ~TForm_Floodw1b() override;

    // The slot tables of slot -1 to -6.
    TPartySlotTables &Slot(int slot) const { return *m_slots[size_t(-slot - 1)]; }
    TPartyLookup *Lookup(int slot) const;

    void FormShow();
    void csTabControl1Change(int tab);
    void XXDateDBEdit1Exit();
    void EIStreetExit();
    void EICityStateZipExit(const QString &part);
    void DBMemo1Exit();
    void LossCityStateZipExit(const QString &part);
    void PhoneEnter(QLineEdit *edit);
    void PhoneExit(int phone);
    void BBClaimClick(int slot);
    void BitBtn4Click();
    void Label14DblClick(int slot);

    QTabBar *csTabControl1 = nullptr;
    QTabBar *csTabControl2 = nullptr;
    QComboBox *LossTypeList = nullptr;
    QComboBox *ClaimTypeList = nullptr;
    QPlainTextEdit *DBMemo1 = nullptr;  // the property address
    QPlainTextEdit *EIStreet = nullptr; // the mailing address
    std::array<QLineEdit *, 3> PhoneEdits{}; // home, work, fax

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void loadPhones();
    QString familyField(int part) const;
    void save();

    std::array<std::unique_ptr<TPartySlotTables>, 6> m_slots;
    std::array<TPartyLookup *, 5> m_lookups{};
    std::vector<std::pair<int, orv::dataui::FieldLink *>> m_familyLinks; // part, link
    std::vector<QLabel *> m_insuredCaptions;
    bool m_shown = false;
    bool m_saved = false;
};
