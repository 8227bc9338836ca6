#pragma once
// The e-mail account settings of the signed-on user: the form that shows and stores them
// (modal with OK and Cancel, or docked in the preference dialog, where it stores when it is
// freed), and the reading of one account's settings for the composer and the receive
// window.

#include "platform/net/Pop3Client.h"
#include "platform/net/SmtpClient.h"

#include <QDialog>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

// One account's settings as stored in the user's preferences.
struct TMailAccount {
    QString server;    // POP3 host
    QString outServer; // SMTP host as stored (may be empty)
    QString address;
    QString name;
    QString password; // in clear, read from whichever stored form it has
    QString logFile;
    bool deleteFromServer = true;
    int outPort = 25;
    int inPort = 0; // 0: the usual port of the TLS choice
    bool smtpAuth = false;
    bool pop3Tls = false;

    // The SMTP session: the outgoing server, or the incoming one when none is set.
    orv::net::SmtpAccount Smtp() const;
    // The POP3 session: the incoming port, or 995 over TLS when asked, else 110.
    orv::net::Pop3Account Pop3() const;
};

TMailAccount ReadMailAccount(int account);
// The stored password of `account` in clear: the current scrambled list when "Crypt32a"
// + N is TRUE, else the older raw scrambled form when "Crypt32" + N is TRUE, else the text
// as stored. A stored value that cannot be read gives an empty password.
QString ReadMailPassword(int account);

class TForm_MTEmailS : public QDialog {
    Q_OBJECT
public:
    // The form of `account`; clears the store-on-destroy flag (EmailSetupFromPrefs), which
    // a caller that docks the form sets afterwards.
    TForm_MTEmailS(QWidget *owner, int account);
    static TForm_MTEmailS *CreateForAccount(QWidget *owner, int account);
    ~TForm_MTEmailS() override;

    QLabel *Label_Heading;
    QLineEdit *Edit_Server;
    QLineEdit *Edit_OutServer;
    QLineEdit *Edit_InPort;
    QLineEdit *Edit_OutPort;
    QLineEdit *Edit_Address;
    QLineEdit *Edit_Name;
    QLineEdit *Edit_Password;
    QLineEdit *Edit_LogFile;
    QCheckBox *CB_Delete;
    QCheckBox *CB_SMTPAuth;
    QCheckBox *CB_POP3TLS;
    QLabel *Label_Note;
    QPushButton *BitBtn1; // OK
    QPushButton *BitBtn2; // Cancel

    int Account() const { return m_account; }
    int HelpContext() const { return m_helpContext; }
    // Writes the boxes into the preferences.
    void Store();

public slots:
    void Edit_ServerExit();
    // The incoming port follows the TLS choice while it holds the usual port of the other.
    void CB_POP3TLSClick();
    void BitBtn1Click();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Load();
    int m_account;
    int m_helpContext = 0;
};

// Opens the account form of account 1 modally with its buttons; true after OK.
bool ShowEmailSetup(QWidget *owner);
