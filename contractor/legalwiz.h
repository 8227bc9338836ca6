#pragma once
// The contractor edition's file information screen "Asset Verification Information":
// every claim is an asset verification file, and this screen edits its identification,
// the client (the claim's primary insured) with address and phones, and links a law firm
// (the claim's carrier slot) and a technician (the adjuster slot) from the address book.
// Mode 1 docks in the claim view for an existing file; mode 0 is shown modally right
// after a new file was made and also resets its coverage and adds its contents estimate.

#include "foundation/OrvaneReportForm.h"

#include <QString>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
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

class TLegalWizForm : public TOrvaneReportForm {
    Q_OBJECT
public:
    static TLegalWizForm *CreateWithMode(QWidget *owner, int mode);
    TLegalWizForm(QWidget *owner, int mode);
    ~TLegalWizForm() override;

    void PrintDocument() override;
    bool CloseDocument() override;

    int Mode() const { return m_mode; }
    int HelpTopic() const { return m_helpTopic; }
    orv::db::Table *LawFirmEntry() const { return m_lawFirm.get(); }
    orv::db::Table *TechnicianEntry() const { return m_technician.get(); }
    orv::db::Table *LawFirmList() const { return m_lawFirmList.get(); }
    orv::db::Table *TechnicianList() const { return m_technicianList.get(); }

    QPushButton *AttorneyBtn;
    QPushButton *TechnicianBtn;
    QPushButton *DoneBtn;
    QLabel *LawFirmLabel;
    QLabel *TechnicianLabel;
    QLineEdit *OfficeEdit;      // "TOLK Office:"
    QLineEdit *FileNumberEdit;  // "File Number:"
    QLineEdit *CaseNumberEdit;  // "Case Number:"
    orv::controls::TXXDateDBEdit *VerificationDateEdit;
    QComboBox *LawFirmCombo;
    QComboBox *TechnicianCombo;
    QLineEdit *BankruptcyTypeEdit;
    QLineEdit *ClientFirstEdit;
    QLineEdit *ClientMIEdit;
    QLineEdit *ClientLastEdit;
    QPlainTextEdit *ClientAddressMemo;
    QLineEdit *CityEdit;
    QComboBox *StateCombo;
    QLineEdit *ZipEdit;
    orv::controls::TdsEdit *HomePhoneEdit;
    orv::controls::TdsEdit *WorkPhoneEdit;
    QLineEdit *ExtEdit;
    orv::controls::TdsEdit *FaxEdit;

    void AttorneyBtnClick();
    void TechnicianBtnClick();
    void LawFirmLabelDblClick();
    void TechnicianLabelDblClick();
    void OfficeChange(const QString &text);
    void LookupEnter(QComboBox *list);
    void LookupExit(QComboBox *list);
    void AddressExit();
    void CityExit();
    void StateExit();
    void ZipExit();
    void ExtExit();
    void PhoneExit(orv::controls::TdsEdit *box);
    // The close event: the new file's contents estimate, the estimate row posted.
    void FormClose();

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void create();
    void resetCoverage();
    void copyDown(const char *from, const char *primary, const char *secondary);
    void destroyForm();

    int m_mode;
    QString m_claimDir;
    orv::dataui::DataSource *m_claimSource;
    orv::dataui::DataSource *m_lawFirmSource;
    orv::dataui::DataSource *m_technicianSource;
    std::unique_ptr<orv::db::Table> m_lawFirmList, m_lawFirm, m_technicianList, m_technician;
    orv::dataui::LookupComboLink *m_lawFirmLink = nullptr;
    orv::dataui::LookupComboLink *m_technicianLink = nullptr;
    QString m_enteredText;
    int m_helpTopic = 0;
    bool m_closed = false;
    bool m_destroyed = false;
};

// Registers the screen as the claim view's "TLegalWizForm" and as the new-file screen.
void RegisterAssetVerificationScreen();
