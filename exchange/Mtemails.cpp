/*
 * Keeps a mail account's settings as numbered user preferences and turns them into the session
 * records for SMTP and POP3. ReadMailAccount gathers the stored values into a TMailAccount, which
 * Load puts into the boxes of the setup form; Store writes the boxes back under the same keys. The
 * form stores on OK, or from its destructor when EmailSetupFromPrefs was set after construction. A
 * missing or out-of-range port gives way to a usual one on reading as well as on storing.
 */
#include "exchange/Mtemails.h"

#include "appcore/PreferenceServices.h"
#include "controls/ModalRunner.h"
#include "foundation/HelpTopics.h"
#include "foundation/PasswordScrambler.h"
#include "foundation/UserPrefs.h"
#include "platform/core/Errors.h"

#include <QCheckBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QVBoxLayout>

namespace {

// The account number goes straight after the setting's name: "Server" of account 1 is kept as
// "Server1".
QString key(const char *name, int account) { return QLatin1String(name) + QString::number(account); }

int usualPop3Port(bool tls) { return tls ? 995 : 110; }

// A port typed or stored, or 0 when it is none.
int portOf(const QString &text)
{
    bool ok = false;
    // toInt fails on empty text, letters or a number too big for an int, and the range test drops
    // the rest: " 995 " gives 995, "0" and "70000" give 0.
    const int port = text.trimmed().toInt(&ok);
    return ok && port > 0 && port <= 65535 ? port : 0;
}

} // namespace

orv::net::SmtpAccount TMailAccount::Smtp() const
{
    orv::net::SmtpAccount a;
    // Blanks alone count as no outgoing server, so the incoming host is used for sending too.
    a.host = outServer.trimmed().isEmpty() ? server.trimmed() : outServer.trimmed();
    a.port = outPort;
    a.signIn = smtpAuth;
    a.user = name;
    a.password = password;
    a.logFile = logFile;
    return a;
}

orv::net::Pop3Account TMailAccount::Pop3() const
{
    orv::net::Pop3Account a;
    a.host = server.trimmed();
    a.tls = pop3Tls;
    // 0 means that no usable port was stored, so the TLS choice decides: 0 with TLS gives 995,
    // while 2110 with TLS stays 2110.
    a.port = inPort > 0 ? inPort : usualPop3Port(pop3Tls);
    a.user = name;
    a.password = password;
    a.logFile = logFile;
    return a;
}

QString ReadMailPassword(int account)
{
    const QString stored = ReadUserPrefString(key("PassWord", account), QString());
    try {
        // The newer flag is tested first because Store sets it without clearing the older one; the
        // other way round, a newly stored password could be undone by the older method.
        if (ReadUserPrefBool(key("Crypt32a", account), false))
            return UnscramblePassword(stored);
        if (ReadUserPrefBool(key("Crypt32", account), false)) {
            // Latin-1 turns the stored characters back into single bytes; only the unscrambled
            // bytes are read as UTF-8.
            const ScramblerConstants c = GetScramblerConstants();
            return QString::fromUtf8(UnscrambleString(stored.toLatin1(), c.key, c.multiplier, c.addend));
        }
    } catch (const orv::Exception &) {
        return QString(); // a damaged value is no password
    }
    return stored;
}

TMailAccount ReadMailAccount(int account)
{
    TMailAccount a;
    a.server = ReadUserPrefString(key("Server", account), QString());
    a.outServer = ReadUserPrefString(key("OutServer", account), QString());
    a.address = ReadUserPrefString(key("EMail Address", account), QString());
    a.name = ReadUserPrefString(key("Name", account), QString());
    a.password = ReadMailPassword(account);
    a.logFile = ReadUserPrefString(key("Log File", account), QString());
    a.deleteFromServer = ReadUserPrefBool(key("DeleteFromServer", account), true);
    a.outPort = ReadUserPrefInt(key("OutPort", account), 25);
    // Smtp() takes outPort as it stands, so it must be usable from here on. inPort may stay 0,
    // because Pop3() fills in the default.
    if (a.outPort <= 0 || a.outPort > 65535)
        a.outPort = 25;
    a.inPort = portOf(ReadUserPrefString(key("InPort", account), QString()));
    a.smtpAuth = ReadUserPrefBool(key("SMTPAuth", account), false);
    a.pop3Tls = ReadUserPrefBool(key("POP3TLS", account), false);
    return a;
}

// Builds and connects the widgets before Load fills them, so signals are already live while
// loading. The flag is cleared so that a form given up without OK writes nothing unless its
// creator sets it again.
TForm_MTEmailS::TForm_MTEmailS(QWidget *owner, int account) : QDialog(owner), m_account(account)
{
    setObjectName(QStringLiteral("Form_MTEmailS"));
    setWindowTitle(QStringLiteral("Email Setup"));
    EmailSetupFromPrefs = false;
    m_helpContext = GetHelpTopic(QStringLiteral("Preference Email"));

    auto *layout = new QVBoxLayout(this);
    Label_Heading = new QLabel(QStringLiteral("Email information"), this);
    Label_Heading->setObjectName(QStringLiteral("Label_Heading"));
    QFont heading = Label_Heading->font();
    heading.setBold(true);
    Label_Heading->setFont(heading);
    layout->addWidget(Label_Heading);

    auto *form = new QFormLayout;
    const auto edit = [&](QLineEdit *&box, const char *name, const QString &label) {
        box = new QLineEdit(this);
        box->setObjectName(QLatin1String(name));
        box->setMaxLength(255);
        form->addRow(label, box);
    };
    edit(Edit_Server, "Edit_Server", QStringLiteral("Incoming Server"));
    edit(Edit_OutServer, "Edit_OutServer", QStringLiteral("Outgoing Server"));
    edit(Edit_InPort, "Edit_InPort", QStringLiteral("Incoming Port"));
    // The validator lets unfinished text such as an empty box stand, so the text goes through
    // portOf again wherever it is used.
    Edit_InPort->setValidator(new QIntValidator(1, 65535, Edit_InPort));
    edit(Edit_OutPort, "Edit_OutPort", QStringLiteral("Outgoing Port"));
    Edit_OutPort->setValidator(new QIntValidator(1, 65535, Edit_OutPort));
    edit(Edit_Address, "Edit_Address", QStringLiteral("EMail address"));
    edit(Edit_Name, "Edit_Name", QStringLiteral("User Name"));
    edit(Edit_Password, "Edit_Password", QStringLiteral("Password"));
    Edit_Password->setEchoMode(QLineEdit::Password);
    edit(Edit_LogFile, "Edit_LogFile", QStringLiteral("Log File Name"));
    layout->addLayout(form);

    const auto check = [&](QCheckBox *&box, const char *name, const QString &caption) {
        box = new QCheckBox(caption, this);
        box->setObjectName(QLatin1String(name));
        layout->addWidget(box);
    };
    check(CB_Delete, "CB_Delete", QStringLiteral("Remove Messages from server when Receiving Email"));
    check(CB_SMTPAuth, "CB_SMTPAuth", QStringLiteral("Outgoing server requires sign-in"));
    check(CB_POP3TLS, "CB_POP3TLS", QStringLiteral("Incoming server uses TLS"));

    Label_Note = new QLabel(QStringLiteral("Note: sign-in to the mail servers is by user name and password only. "
                                           "Ask your provider which servers, ports and security to use."),
                            this);
    Label_Note->setObjectName(QStringLiteral("Label_Note"));
    Label_Note->setWordWrap(true);
    Label_Note->setStyleSheet(QStringLiteral("color: red; font-weight: bold;"));
    layout->addWidget(Label_Note);
    layout->addStretch();

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    BitBtn1 = new QPushButton(QStringLiteral("OK"), this);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn2 = new QPushButton(QStringLiteral("Cancel"), this);
    BitBtn2->setObjectName(QStringLiteral("BitBtn2"));
    BitBtn1->setVisible(false);
    BitBtn2->setVisible(false);
    buttons->addWidget(BitBtn1);
    buttons->addWidget(BitBtn2);
    layout->addLayout(buttons);

    connect(BitBtn1, &QPushButton::clicked, this, &TForm_MTEmailS::BitBtn1Click);
    connect(BitBtn2, &QPushButton::clicked, this, &QDialog::reject);
    connect(CB_POP3TLS, &QCheckBox::toggled, this, &TForm_MTEmailS::CB_POP3TLSClick);
    Edit_Server->installEventFilter(this);
    Load();
}

TForm_MTEmailS *TForm_MTEmailS::CreateForAccount(QWidget *owner, int account) { return new TForm_MTEmailS(owner, account); }

TForm_MTEmailS::~TForm_MTEmailS()
{
    // The boxes are child widgets, deleted later by the base class destructor, so Store can still
    // read them here.
    if (EmailSetupFromPrefs)
        Store();
}

void TForm_MTEmailS::Load()
{
    const TMailAccount a = ReadMailAccount(m_account);
    Edit_Server->setText(a.server);
    Edit_OutServer->setText(a.outServer);
    Edit_InPort->setText(QString::number(a.inPort > 0 ? a.inPort : usualPop3Port(a.pop3Tls)));
    Edit_OutPort->setText(QString::number(a.outPort));
    Edit_Address->setText(a.address);
    Edit_Name->setText(a.name);
    Edit_Password->setText(a.password);
    Edit_LogFile->setText(a.logFile);
    CB_Delete->setChecked(a.deleteFromServer);
    CB_SMTPAuth->setChecked(a.smtpAuth);
    // The stored port stays as stored, whatever the box's change would make of it.
    const QSignalBlocker quiet(CB_POP3TLS);
    // With 110 stored together with TLS, an unblocked tick would run CB_POP3TLSClick, which takes
    // 110 for the plain default and would change it to 995.
    CB_POP3TLS->setChecked(a.pop3Tls);
}

void TForm_MTEmailS::Store()
{
    WriteUserPrefString(key("Server", m_account), Edit_Server->text());
    WriteUserPrefString(key("OutServer", m_account), Edit_OutServer->text());
    WriteUserPrefString(key("EMail Address", m_account), Edit_Address->text());
    WriteUserPrefString(key("Name", m_account), Edit_Name->text());
    // The password is written in the current scrambled form, so the "Crypt32a" flag has to go with
    // it: otherwise ReadMailPassword would take the text for the older form or for clear text.
    WriteUserPrefString(key("PassWord", m_account), ScramblePassword(Edit_Password->text()));
    WriteUserPrefBool(key("Crypt32a", m_account), true);
    WriteUserPrefString(key("Log File", m_account), Edit_LogFile->text());
    WriteUserPrefBool(key("DeleteFromServer", m_account), CB_Delete->isChecked());
    const int outPort = portOf(Edit_OutPort->text());
    WriteUserPrefString(key("OutPort", m_account), QString::number(outPort > 0 ? outPort : 25));
    const int inPort = portOf(Edit_InPort->text());
    // An empty or unusable port is stored as the usual one for the box's state, so after a store
    // the preference holds a definite number.
    WriteUserPrefString(key("InPort", m_account),
                        QString::number(inPort > 0 ? inPort : usualPop3Port(CB_POP3TLS->isChecked())));
    WriteUserPrefBool(key("SMTPAuth", m_account), CB_SMTPAuth->isChecked());
    WriteUserPrefBool(key("POP3TLS", m_account), CB_POP3TLS->isChecked());
}

void TForm_MTEmailS::Edit_ServerExit()
{
    // Only an empty box is filled, so an outgoing server already entered is kept.
    if (Edit_OutServer->text().isEmpty())
        Edit_OutServer->setText(Edit_Server->text());
}

void TForm_MTEmailS::CB_POP3TLSClick()
{
    const bool tls = CB_POP3TLS->isChecked();
    const int port = portOf(Edit_InPort->text());
    // The box has already changed when this runs, so !tls is the former choice. Ticking TLS turns
    // 110 or an unusable port into 995, while 2110 is kept as the user's own.
    if (port == 0 || port == usualPop3Port(!tls))
        Edit_InPort->setText(QString::number(usualPop3Port(tls)));
}

void TForm_MTEmailS::BitBtn1Click()
{
    Store();
    accept();
}

bool TForm_MTEmailS::eventFilter(QObject *watched, QEvent *event)
{
    // The event is only observed: it still goes to the base class and on to the box, which needs
    // it for its own focus handling.
    if (watched == Edit_Server && event->type() == QEvent::FocusOut)
        Edit_ServerExit();
    return QDialog::eventFilter(watched, event);
}

bool ShowEmailSetup(QWidget *owner)
{
    // EmailSetupFromPrefs stays false here, so Cancel frees the form without writing and only OK
    // stores.
    std::unique_ptr<TForm_MTEmailS> form(TForm_MTEmailS::CreateForAccount(owner, 1));
    form->BitBtn1->setVisible(true);
    form->BitBtn2->setVisible(true);
    return orv::controls::ShowModal(*form) == QDialog::Accepted;
}
