#pragma once
// The loss information page: the first document of every claim. It edits the current
// claim's row of the claims list (FolderTable) in place and the claim's phone book
// LocalPB.db, one filtered view per party slot, and leads to the coverage worksheet, the
// statement of loss, the claim dates and the contact manager.

#include "foundation/OrvaneReportForm.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTabBar;
namespace orv::db {
class Field;
class Table;
} // namespace orv::db
namespace orv::dataui {
class DataSource;
class FieldLink;
} // namespace orv::dataui
namespace orv::controls {
class TXXDateDBEdit;
}

// What the page hands to other subsystems; each registers its part when the program
// starts.
struct LossInformationServices {
    // The coverage worksheet, shown modally.
    std::function<void(QWidget *owner)> newCoverage;
    // The statement-of-loss generator, shown modally.
    std::function<void(QWidget *owner)> statementOfLoss;
    // The contact operations on a party slot's view (slot -1 to -9).
    std::function<void(QWidget *owner, int slot, orv::db::Table *view)> editClaimParty;
    std::function<void(QWidget *owner, orv::db::Table *view, int slot, const QString &search)> pickParty;
    std::function<void(int slot, orv::db::Table *view)> clearClaimParty;
};
void SetLossInformationServices(const LossInformationServices &services);
const LossInformationServices &GetLossInformationServices();

class TForm_LossInf : public TOrvaneReportForm {
    Q_OBJECT
public:
    static constexpr int kSlotCount = 9;
    // The empty phone box.
    static const QString kEmptyPhone;

    static TForm_LossInf *CreateInPanel(QWidget *owner, QLabel *hostPanel, const QString &caption,
                                        const QString &claimDir);
    TForm_LossInf(QWidget *owner, QLabel *hostPanel, const QString &caption, const QString &claimDir);
    ~TForm_LossInf() override;
    void PrintDocument() override;
    bool CloseDocument() override;

    // The view of slot -1 to -9.
    orv::db::Table *SlotView(int slot) const { return m_slots[size_t(-slot - 1)].get(); }
    // The claims-list field the phone box edits now.
    const QString &PhoneField() const { return m_phoneField; }

    void TabSet1Change(int tab);
    void PhoneTypeChange();
    void PhoneExit();
    void PhoneEnter();
    void LossDateExit();
    void LossStreetExit();
    void LossCityStateZipExit(const QString &part);
    void InsuredStreetExit();
    void InsuredCityStateZipExit(const QString &part);
    void CoverClick();
    void SOLClick();
    void DatesClick();
    void EditPartyClick(int slot);
    void PickPartyClick(int slot);
    void ClearPartyClick(int slot);
    // The closing steps: the slots' copies into the claims row, the views posted and
    // closed, the claims row posted, the diary's due dates recomputed.
    void FormClose();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildPage();
    void openPartyViews();
    void copySlotsToClaim();
    QString tabField(int part) const;
    orv::db::Field *claimField(const QString &name) const;

    QString m_claimDir;
    QLabel *m_hostPanel;
    orv::dataui::DataSource *m_claims;
    std::array<std::unique_ptr<orv::db::Table>, kSlotCount> m_slots;
    std::array<orv::dataui::DataSource *, kSlotCount> m_slotSources{};
    QTabBar *m_tabs = nullptr;
    QComboBox *m_phoneType = nullptr;
    QLineEdit *m_phone = nullptr;
    QLabel *m_extCaption = nullptr;
    QLineEdit *m_ext = nullptr;
    orv::dataui::FieldLink *m_extLink = nullptr;
    std::array<orv::dataui::FieldLink *, 7> m_insuredLinks{};
    std::array<QLabel *, 7> m_insuredCaptions{};
    QString m_phoneField;
    int m_helpTopic = 0;
    bool m_closed = false;
};

// Registers the page as the claim view's "TForm_LossInf".
void RegisterLossInformationPage();
