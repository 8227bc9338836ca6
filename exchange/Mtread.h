#pragma once
// The receive window: downloads the signed-on user's POP3 mailbox (account 1) into the
// mail table MTREAD.DB, lists the messages this user received, shows one with its details
// and attachments, saves attachments, restores claims from an attached claim archive,
// views attached print files, deletes and prints messages.

#include "exchange/Mtemails.h"
#include "platform/net/MailMessage.h"

#include <QDialog>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class QToolButton;
class TDBReportSystem;
namespace orv::dataui {
class DataGrid;
class DataSource;
} // namespace orv::dataui
namespace orv::db {
class Table;
}
namespace orv::net {
class Pop3Client;
}

class TForm_MTRead : public QDialog {
    Q_OBJECT
public:
    explicit TForm_MTRead(QWidget *owner = nullptr);
    ~TForm_MTRead() override;

    QToolButton *SB_Get, *SB_Read, *SB_Delete, *SB_Print, *SB_Setup, *SB_Cancel, *SB_Help, *SB_Done;
    orv::dataui::DataGrid *ReadGrid;
    QLineEdit *EditSubject, *EditFrom, *EditDate;
    QComboBox *CB_To, *CB_CC;
    QPlainTextEdit *MemoBody;
    QWidget *AttachPanel;
    QListWidget *LB_Attach, *LB_Claims, *LB_Preview;
    QPushButton *Button_Attach, *Button_Claim;
    QToolButton *SpeedButton8;
    QLabel *StatusLabel;
    QProgressBar *Gauge1;

    orv::db::Table *MailTable() const { return m_table.get(); }
    const orv::net::MailMessage &Shown() const { return m_shown; }
    const TMailAccount &Account() const { return m_account; }
    bool Transferring() const { return m_transfer; }
    TDBReportSystem &ReportSystem() { return *m_report; }
    // The data root's "Attach" folder.
    static QString AttachFolder();

    // Stores one received message as a row of the current user; false when the row could
    // not be stored (the safe operation has said why). Replaceable by tests.
    std::function<bool(const QByteArray &raw)> storeMessage;
    // The POP3 port in place of the standard one (110, or 995 over TLS); 0 keeps it. The
    // tests' servers listen on free ports.
    static int Pop3PortForTests;
    // How an attached print file is shown (the previewer window, modally, unless replaced).
    static std::function<void(QWidget *owner, const QString &file)> ShowPrintFile;

public slots:
    void SB_GetClick();
    void SB_ReadClick();
    void SB_DeleteClick();
    void SB_PrintClick();
    void SB_SetupClick();
    void SB_CancelClick();
    void SB_HelpClick();
    void Button_AttachClick();
    void Button_ClaimClick();
    void SpeedButton8Click();
    void reject() override;

private:
    void build();
    void SetTransferState(bool transfer);
    bool StoreRow(const QByteArray &raw);
    void clearShown();
    // The selected entry of `list` as the first attachment of that name; null when none.
    const orv::net::MailAttachment *selectedAttachment(QListWidget *list) const;
    // Saves the attachment into the Attach folder (made when missing); empty after a
    // failure, which is shown.
    QString saveToAttachFolder(const orv::net::MailAttachment &a);

    std::unique_ptr<orv::db::Table> m_table;
    orv::dataui::DataSource *m_source;
    orv::net::MailMessage m_shown;
    TMailAccount m_account;
    orv::net::Pop3Client *m_pop3 = nullptr;
    bool m_transfer = false;
    bool m_reading = false;
    int m_helpContext = 0;
    std::unique_ptr<TDBReportSystem> m_report;
};

// Opens the receive window modally (the main window's "Receive Email").
void ShowReceiveEmail(QWidget *owner);
