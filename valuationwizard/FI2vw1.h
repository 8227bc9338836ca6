#pragma once
// The valuation wizard's first page "Valuation Information": the valuation's name and
// date, the claim's file and policy numbers and its four main parties (carrier, adjuster,
// agency, adjusting company) picked from the contacts, and the owner and the property
// address. The property zip is checked against the year's zip table, which keeps state,
// zip and nearest city together; owner and address go into the claim where it has them
// blank.

#include "valuationwizard/I2vwizc.h"

#include <array>
#include <memory>

class QComboBox;
class QGroupBox;
class QLineEdit;
class QPlainTextEdit;
namespace orv::db {
class Table;
}
namespace orv::dataui {
class DataSource;
class LookupComboLink;
} // namespace orv::dataui
namespace orv::controls {
class TdsEdit;
class TXXDateDBEdit;
} // namespace orv::controls

class TFI2VWizForm1 : public TValuationWizPage {
    Q_OBJECT
public:
    explicit TFI2VWizForm1(QWidget *owner);
    ~TFI2VWizForm1() override;

    // The slots -1 carrier, -2 agency, -3 adjusting company, -4 adjuster.
    orv::db::Table *ContactCursor(int slot) const;
    orv::db::Table *PartyCursor(int slot) const;
    QComboBox *PartyList(int slot) const;

    QLabel *TitleBar;
    QPushButton *CarrierBtn;
    QPushButton *AgencyBtn;
    QPushButton *AdjCoBtn;
    QPushButton *AdjusterBtn;
    QGroupBox *GroupBox1;
    QLineEdit *ClaimNumberEdit;   // "Our File #:"
    QLineEdit *DescriptionEdit;   // "V-2-A Name:"
    QLineEdit *PolicyEdit;        // "Policy #:"
    orv::controls::TXXDateDBEdit *AppraisalDateEdit; // "V-2-A Date:"
    QComboBox *CarrierList;
    QComboBox *AdjusterList;
    QComboBox *AgencyList;
    QComboBox *AdjCoList;
    QGroupBox *GroupBox2;
    QLineEdit *OwnerLastEdit;
    QLineEdit *OwnerFirstEdit;
    QLineEdit *OwnerInitEdit;
    QPlainTextEdit *StreetMemo;
    QLineEdit *CityEdit;
    QComboBox *StateList;
    QLineEdit *ZipEdit;
    orv::controls::TdsEdit *HomePhoneEdit;
    orv::controls::TdsEdit *WorkPhoneEdit;

    void ZipEditExit();
    void StateListEnter();
    void StateListExit();
    void PartyListEnter(QComboBox *list);
    void PartyListExit(QComboBox *list);
    void DetailBtnClick(int slot);
    void PhoneExit(orv::controls::TdsEdit *edit);
    void ClaimRecordChanged();
    void DescriptionChange(const QString &text);
    // The claim's blank insured and loss-address fields from the valuation.
    void FillClaimBlanks();

protected:
    void showEvent(QShowEvent *event) override;
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void create();
    void destroyPage();
    void applyZip(const QString &prefix, const QString &state, const QString &city);
    int slotOf(QComboBox *list) const;

    orv::dataui::DataSource *m_valueSource;
    orv::dataui::DataSource *m_claimSource;
    orv::dataui::DataSource *m_statesSource;
    std::unique_ptr<orv::db::Table> m_states;
    std::array<std::unique_ptr<orv::db::Table>, 4> m_contacts;
    std::array<std::unique_ptr<orv::db::Table>, 4> m_parties;
    std::array<orv::dataui::DataSource *, 4> m_partySources{};
    orv::dataui::LookupComboLink *m_stateLink = nullptr;
    QString m_rememberedZip;
    QString m_rememberedState;
    QString m_rememberedParty;
    bool m_destroyed = false;
};
