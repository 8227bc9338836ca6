#pragma once
// Page 2 of the flood final report wizard: up to three prior losses, each with its date
// and amount and whether repairs were completed and the loss insured; the claim's two
// mortgagees, the loss payees and other insurance; how long the building will not be
// habitable.
//
// Besides the form's answers the page edits the claim's mortgagee slots: from its
// creation until it is freed, the two phone-book rows stay in edit, and the lookup fields
// CB_Mort1 and CB_Mort2 write straight into them (a typed company, or a contact of the
// address book imported through the slot's assign routine). Freed, also when it was made
// only for its button, the page writes both companies into the claim row's Mortgagee1
// and Mortgagee2 before its answers are saved; "MORTAGAGEE(S)" is then written from the
// phone book, never read.

#include "wizards/ReportWizardPage.h"

#include <array>
#include <memory>

class QComboBox;
class TPartyLookup;
class TPartySlotTables;

const TReportPageTable &FinalPage2Table();

class TFinal_Wiz2 : public TReportWizardPage {
    Q_OBJECT
public:
    TFinal_Wiz2(QWidget *owner, bool live);
    ~TFinal_Wiz2() override;

    // The prior-loss rule: a loss with an amount has its two radio groups enabled, each
    // on "BLANK" unless an item is chosen; a loss without one has them empty and disabled.
    void Edit4Change();

    // The slot's tables (-7 mortgagee 1, -8 mortgagee 2) and its lookup field.
    TPartySlotTables &Mortgagee(int slot) const { return *m_slots[size_t(-slot - 7)]; }
    TPartyLookup *MortgageeLookup(int slot) const { return m_lookups[size_t(-slot - 7)]; }
    // The "MORTAGAGEE(S)" answer as the page writes it (set when the page is freed).
    QString MortgageesAnswer() const { return m_mortgagees; }

    QComboBox *CB_Mort1 = nullptr;
    QComboBox *CB_Mort2 = nullptr;
    QString ClaimFolder;

private:
    void openMortgagees();
    QString mortgageesFromPhoneBook() const;

    std::array<std::unique_ptr<TPartySlotTables>, 2> m_slots;
    std::array<TPartyLookup *, 2> m_lookups{};
    QString m_mortgagees;
};
