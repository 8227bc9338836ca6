/*
 * Runs the login of the warehouse window and keeps its two connections. A request line goes out
 * over `CliSocket`; the reply comes back through `lineReceived` into `HandleAnsMachineReply`,
 * which fills the FTP account fields or prepares a follow-up request. `ConnectToWarehouse` then
 * opens the FTP session with those fields, synchronises messages, loads the server's claim list
 * and fills the trees. The waits run the event loop in place, so replies, clicks and a close are
 * handled while a method is still on the stack; the flags `AttemptFinished`, `LoggedIn`,
 * `m_newRequestPending` and `m_closing` carry the outcome back to it. `TransferScope` postpones a
 * close while a transfer is running.
 */
#include "exchange/zuk2.h"

#include "controls/ModalRunner.h"
#include "exchange/ExchangeWindows.h"
#include "exchange/PasswordPolicy.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/PasswordScrambler.h"
#include "foundation/SafeOps.h"
#include "foundation/UserPrefs.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageService.h"
#include "platform/core/PrivateFiles.h"
#include "platform/core/Windows1252.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/net/KRTFtp.h"
#include "platform/net/LoginLine.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QVBoxLayout>

using orv::net::LoginLineConnection;
using orv::net::TKRTFtpClient;

namespace {

// Index i here, in `kCheckTexts`, `lblStep` and `lblCheck` is the same step, and it is the number
// `setStep` takes; the arrays must keep one order and length.
const char *const kStepTexts[5] = {"Connecting to Answering Machine...", "Requesting Warehouse Server Login...",
                                   "Logging on to Warehouse Server...", "Synchronizing Messages with Server...",
                                   "Retrieving Server Claims List..."};
const char *const kCheckTexts[5] = {"Connected", "Received", "Logged In", "Synchronized", "Warehouse Ready"};

// A number that a login reply must carry.
int replyNumber(const QString &text)
{
    // An empty text fails the conversion too, so an argument the reply lacks, which
    // `args.value(n)` turns into an empty string, is refused the same way as letters.
    // `lineReceived` catches the exception and ends the attempt.
    bool ok = false;
    const int value = text.trimmed().toInt(&ok);
    if (!ok)
        throw orv::EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

// The one-line entry of a password typed again, masked.
bool RetypePassword(QWidget *parent, QString &password)
{
    QDialog dlg(parent);
    dlg.setObjectName(QStringLiteral("InvalidPasswordDialog"));
    dlg.setWindowTitle(QStringLiteral("Invalid Password"));
    // The window manager shortens a title that does not fit beside its buttons: the box
    // is made wide enough for its caption with room for them.
    dlg.setMinimumWidth(dlg.fontMetrics().horizontalAdvance(dlg.windowTitle()) * 3 / 2 + 150);
    auto *layout = new QVBoxLayout(&dlg);
    layout->addWidget(new QLabel(QStringLiteral("Retype Password:"), &dlg));
    auto *edit = new QLineEdit(&dlg);
    edit->setObjectName(QStringLiteral("edtPassword"));
    edit->setEchoMode(QLineEdit::Password);
    layout->addWidget(edit);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dlg);
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dlg, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dlg, &QDialog::reject);
    layout->addWidget(buttons);
    // On a cancel `password` keeps the caller's value, so the result must be checked before it is
    // used.
    if (orv::controls::ShowModal(dlg) != QDialog::Accepted)
        return false;
    password = edit->text();
    return true;
}

} // namespace

TForm_ZUK2::TForm_ZUK2(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form_ZUK2"));
    setWindowTitle(QStringLiteral("ORVANE Data Warehouse Toolbox"));
    auto *layout = new QVBoxLayout(this);
    lblStatus = new QLabel(QStringLiteral("Idle"), this);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    layout->addWidget(lblStatus);
    pc1 = new QTabWidget(this);
    pc1->setObjectName(QStringLiteral("pc1"));
    // Every page's tab stays in view: the window is never narrower than the tabs.
    pc1->setUsesScrollButtons(false);
    layout->addWidget(pc1, 1);

    auto page = [this](const char *name, const char *caption) {
        auto *w = new QWidget(pc1);
        w->setObjectName(QString::fromLatin1(name));
        pc1->addTab(w, QString::fromLatin1(caption));
        return w;
    };
    PConnect = page("PConnect", "Connection Status");
    PAssignments = page("PAssignments", "Assignments");
    PUpload = page("PUpload", "Upload Claims");
    PDownload = page("PDownload", "Download Claims");
    PAuxFiles = page("PAuxFiles", "Auxilliary Files");
    // Qt reads a single ampersand in a tab caption as a shortcut mark; the doubled one shows as
    // one "&".
    PClose = page("PClose", "Close Warehouse && Exit");
    auto textPage = [](QWidget *w, const QString &text) {
        auto *l = new QVBoxLayout(w);
        l->addWidget(new QLabel(text, w), 0, Qt::AlignCenter);
    };
    textPage(PAssignments, QStringLiteral("Feature to be Added."));

    auto *connect = new QVBoxLayout(PConnect);
    m_stepGrid = new QGridLayout;
    aviFindComputer = new QProgressBar(PConnect);
    aviFindComputer->setObjectName(QStringLiteral("aviFindComputer"));
    // A range of 0 to 0 makes Qt draw a moving busy bar instead of a percentage.
    aviFindComputer->setRange(0, 0);
    aviFindComputer->setMaximumWidth(40);
    aviFindComputer->setTextVisible(false);
    for (int i = 0; i < 5; ++i) {
        lblStep[i] = new QLabel(QString::fromLatin1(kStepTexts[i]), PConnect);
        // Object names count from 1 while the arrays count from 0: `lblStep[0]` is named
        // "lblStep1".
        lblStep[i]->setObjectName(QStringLiteral("lblStep%1").arg(i + 1));
        lblCheck[i] = new QLabel(QString::fromLatin1(kCheckTexts[i]), PConnect);
        lblCheck[i]->setObjectName(QStringLiteral("lblCheck%1").arg(i + 1));
        lblCheck[i]->hide();
        m_stepGrid->addWidget(lblStep[i], i, 1);
        m_stepGrid->addWidget(lblCheck[i], i, 2);
    }
    m_stepGrid->addWidget(aviFindComputer, 0, 0);
    connect->addLayout(m_stepGrid);
    auto *buttons = new QHBoxLayout;
    btnCancelConnect = new QPushButton(QStringLiteral("Cancel Connection Attempt"), PConnect);
    btnCancelConnect->setObjectName(QStringLiteral("btnCancelConnect"));
    btnChangePassword = new QPushButton(QStringLiteral("Change Password"), PConnect);
    btnChangePassword->setObjectName(QStringLiteral("btnChangePassword"));
    btnChangePassword->setEnabled(false);
    buttons->addWidget(btnCancelConnect);
    buttons->addWidget(btnChangePassword);
    connect->addLayout(buttons);
    auto tree = [&](const char *name, const char *caption) {
        auto *t = new QTreeWidget(PConnect);
        t->setObjectName(QString::fromLatin1(name));
        t->setHeaderLabel(QString::fromLatin1(caption));
        connect->addWidget(t, 1);
        return t;
    };
    tvInSync = tree("tvInSync", "Claims In Sync With Server");
    tvNotActive = tree("tvNotActive", "Claims Not Active On Server");

    buildUploadPage();
    buildDownloadPage();
    buildAuxFilesPage();

    auto *bottom = new QHBoxLayout;
    PB = new QProgressBar(this);
    PB->setObjectName(QStringLiteral("PB"));
    PB->setRange(0, 100);
    PB->setValue(0);
    pnlResults = new QLabel(this);
    pnlResults->setObjectName(QStringLiteral("pnlResults"));
    bottom->addWidget(PB);
    bottom->addWidget(pnlResults, 1);
    layout->addLayout(bottom);

    CliSocket = new LoginLineConnection(this);
    FtpClient1 = new TKRTFtpClient(this);
    orv::net::ConfigureMessageCommands(FtpClient1->Commands());
    bindMessageHandlers();
    FtpClient1->timeoutSeconds = 120;

    QObject::connect(btnCancelConnect, &QPushButton::clicked, this, &TForm_ZUK2::CancelConnectClick);
    QObject::connect(btnChangePassword, &QPushButton::clicked, this, &TForm_ZUK2::ChangePasswordClick);
    // Connected after the pages and `pnlResults` exist: adding the first tab already emits
    // `currentChanged`, and `pageChanged` would then use pointers that are not set yet.
    QObject::connect(pc1, &QTabWidget::currentChanged, this, &TForm_ZUK2::pageChanged);
    QObject::connect(CliSocket, &LoginLineConnection::lineReceived, this, &TForm_ZUK2::lineReceived);
    QObject::connect(CliSocket, &LoginLineConnection::replyTooLong, this, [this] {
        // The reply cannot be read: the attempt ends here instead of waiting for a cancel.
        LastError = QStringLiteral("The reply of the login service was too long.");
        AttemptFinished = true;
    });
    // Keeps the server's status code and text for the failure message that `ConnectToWarehouse`
    // shows; a request that succeeds leaves the earlier `LastError` in place.
    QObject::connect(FtpClient1, &orv::net::FtpClient::requestDone, this, [this](bool error) {
        if (error)
            LastError = QStringLiteral("%1 (%2)").arg(FtpClient1->statusCode()).arg(FtpClient1->errorText());
    });
    QObject::connect(FtpClient1, &orv::net::FtpClient::progress, this, [this](qint64 bytes) {
        // The product is worked out in 64 bits before the division: 512 of 2048 expected bytes
        // give 51200 / 2048 = 25 percent. An unknown size of 0 shows 0 rather than dividing by
        // zero.
        if (ProgressOnBar)
            PB->setValue(ExpectedSize > 0 ? int(bytes * 100 / ExpectedSize) : 0);
    });
    // Comes last because it selects a page and opens the tables, and its outcome decides
    // `m_created`.
    FormCreate();
}

TForm_ZUK2::~TForm_ZUK2()
{
    // Covers a window destroyed without a close event. The child objects, `FtpClient1` among them,
    // are still alive here, since Qt deletes children in the base class destructor.
    if (!m_closing && m_created)
        FormClose();
}

void TForm_ZUK2::FormCreate()
{
    LastError.clear();
    // The working folder lies in the user's own folder, which no other user can read.
    WorkFolder = QDir(GetTempDir()).filePath(QStringLiteral("ZUK"));
    orv::MakePrivateFolder(WorkFolder);
    // The slash is added after the folder is made, so that file names can be appended directly, as
    // `GetServerClaimList` does with "claims.dat".
    WorkFolder += QLatin1Char('/');
    readSettings();

    BoxesTable = std::make_unique<orv::db::Table>(DataRoot(), QStringLiteral("BOXES.DB"));
    // CLAIMS.DB gets two table objects: `WFolderTable` supplies the current claim that
    // `GetClaimFolder` reads, while `QueryTable` is the one handed to `BuildClaimTree`.
    // `QueryTable` is opened later, on its first use in `FillClaimsTree`.
    WFolderTable = std::make_unique<orv::db::Table>(DataRoot(), QStringLiteral("CLAIMS.DB"));
    QueryTable = std::make_unique<orv::db::Table>(DataRoot(), QStringLiteral("CLAIMS.DB"));
    tblMessages = std::make_unique<orv::db::Table>(DataRoot(), QStringLiteral("Messages.DB"));
    // `SafeOpen` returns true on failure. `m_created` then stays false, which keeps `showEvent`
    // from starting a login and makes the registered opener return without showing the window.
    if (SafeOpen(BoxesTable.get(), 999) || SafeOpen(WFolderTable.get(), 999))
        return;
    pc1->setCurrentWidget(PConnect);
    m_created = true;
}

void TForm_ZUK2::readSettings()
{
    const orv::IniFile ini(QDir(DataRoot()).filePath(QStringLiteral("AnsInfo.ini")));
    const QString section = QStringLiteral("ORVANE_Ans_Machine");
    ZUK_PRE_PAD = ini.readInteger(section, QStringLiteral("ZUK_PRE_PAD"), 1);
    ZUK_POST_PAD = ini.readInteger(section, QStringLiteral("ZUK_POST_PAD"), 1);
    ZUK_IB_KPERSEC = ini.readInteger(section, QStringLiteral("ZUK_IB_KPERSEC"), 500);
    ZUK_DEF_TIMEOUT = ini.readInteger(section, QStringLiteral("ZUK_DEF_TIMEOUT"), 30);
    ZUK_REQUIRE_TLS = ini.readBool(section, QStringLiteral("ZUK_REQUIRE_TLS"), false);
}

// Seconds allowed for a transfer: whole kilobytes divided by the configured speed, plus both pads,
// with a floor per operation. With the defaults, 102400000 bytes are 100000 KB, so 200 + 1 + 1 =
// 202 seconds. A 10 KB file comes to 0 + 2 = 2, which is raised to 30 for a PUT and 60 for a GET.
// Another operation gets the plain default, whatever its size.
int TForm_ZUK2::TransferTimeout(const QString &operation, qint64 size) const
{
    // A speed of 0 in the settings would divide by zero: at least 1 KB a second.
    const qint64 base = size / 1024 / std::max(1, ZUK_IB_KPERSEC) + ZUK_PRE_PAD + ZUK_POST_PAD;
    if (operation == QLatin1String("PUT"))
        return int(std::max<qint64>(base, ZUK_DEF_TIMEOUT));
    if (operation == QLatin1String("GET"))
        return int(std::max<qint64>(base, 2 * qint64(ZUK_DEF_TIMEOUT)));
    return ZUK_DEF_TIMEOUT;
}

void TForm_ZUK2::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A spontaneous show comes from the window system, for instance when a minimised window is
    // restored, and must not start a second login.
    if (event->spontaneous() || !m_created)
        return;
    m_reportFailure = true;
    pc1->setCurrentWidget(PConnect);
    // Queued so that the show event finishes first; the login waits inside nested event loops and
    // would otherwise hold it up.
    QMetaObject::invokeMethod(this, &TForm_ZUK2::PrepareLogin, Qt::QueuedConnection);
}

// Replaces whatever `m_request` holds, including a reply that has just been parsed into it, so a
// caller must take what it needs from the reply beforehand.
void TForm_ZUK2::prepareRequest(TAnsMachineCmds command, const QStringList &args)
{
    m_request.Clear();
    m_request.command = command;
    m_request.args.append(args);
}

// The order is part of the request: subcommand, user, scrambled password, company. A password
// change appends the new password, scrambled as well, as the fifth argument.
QStringList TForm_ZUK2::passwordArgs(TPasswordSubCommands sub) const
{
    return {PasswordSubCommandName(sub), m_userName, ScramblePassword(m_password), m_company};
}

void TForm_ZUK2::storePassword(const QString &password)
{
    m_password = password;
    // Stored in the scrambled form that `PrepareLogin` expects to unscramble at the next login.
    WriteUserPrefString(QStringLiteral("WPassWord"), ScramblePassword(password));
}

void TForm_ZUK2::PrepareLogin()
{
    m_userName = ReadUserPrefString(QStringLiteral("WName"), QString());
    try {
        m_password = UnscramblePassword(ReadUserPrefString(QStringLiteral("WPassWord"), QString()));
    } catch (const orv::Exception &) {
        // A damaged stored password: the service will ask for it again.
        m_password.clear();
    }
    m_company = ReadUserPrefString(QStringLiteral("WCompany"), QString());
    m_host = ReadUserPrefString(QStringLiteral("WServer"), QString());
    // Stored before such texts were refused where they are typed: sent, they would shift
    // the arguments the service reads or start a second request.
    if (!IsLoginText(m_userName) || !IsLoginText(m_company)) {
        orv::ShowErrorMessage(QStringLiteral("The warehouse User Name and Company Name may not hold \"~\", a line break "
                                             "or a leading \"- \". Correct them in the preferences and try again."));
        close();
        return;
    }
    prepareRequest(LOGINPOPT, {m_userName, ScramblePassword(m_password), m_company});
    m_reportFailure = true;
    // Queued once more, so the connection starts from the event loop and not from within this
    // call.
    QMetaObject::invokeMethod(this, &TForm_ZUK2::StartConnect, Qt::QueuedConnection);
}

void TForm_ZUK2::StartConnect()
{
    if (!waitFor([this] { return !m_request.ComposeLine().isEmpty() || m_closing; }, 0) || m_closing)
        return;
    // This is the login made on opening, so a failure closes the window; the later logins pass
    // false and leave it open.
    ConnectToWarehouse(true);
}

// Runs the event loop until `done` holds and returns false only when the limit runs out first. A
// limit of 0 means no time-out, so such a condition must include a flag that a close or a cancel
// can set, or be certain to come true.
bool TForm_ZUK2::waitFor(const std::function<bool()> &done, int limitSeconds)
{
    QElapsedTimer t;
    t.start();
    // The condition is tested before the clock. A reply can open a dialog that outlasts the limit,
    // and the flag set when it is answered still counts.
    while (!done()) {
        if (limitSeconds > 0 && t.elapsed() >= qint64(limitSeconds) * 1000)
            return false;
        // Socket replies, button clicks and a close of the window are delivered inside this call,
        // which is how the flags that `done` reads come to change. After a wait, state read
        // earlier may be out of date.
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
    return true;
}

// Makes the given step bold and puts the busy bar beside it. A number outside 0 to 4, in practice
// -1, leaves no step bold and hides the bar.
void TForm_ZUK2::setStep(int step)
{
    m_currentStep = step;
    for (int i = 0; i < 5; ++i) {
        QFont f = lblStep[i]->font();
        f.setBold(i == step);
        lblStep[i]->setFont(f);
    }
    if (step >= 0 && step < 5) {
        // Adding a widget that is already in the grid moves it to the new row.
        m_stepGrid->addWidget(aviFindComputer, step, 0);
        aviFindComputer->setRange(0, 0);
        aviFindComputer->show();
    } else {
        aviFindComputer->hide();
    }
}

void TForm_ZUK2::resetSteps()
{
    for (QLabel *l : lblCheck)
        l->hide();
    setStep(-1);
    m_stepGrid->addWidget(aviFindComputer, 0, 0);
    lblStatus->setText(QStringLiteral("Idle"));
}

void TForm_ZUK2::showStepsDone(int count)
{
    // The synchronisation step keeps its check mark only when it succeeded.
    for (int i = 0; i < count; ++i)
        lblCheck[i]->setVisible(i != 3 || m_synchronized);
}

void TForm_ZUK2::CancelConnectClick()
{
    // Ends the waits in `ConnectToWarehouse` that test this flag, while the FTP cancel below deals
    // with a command in progress. `m_userCancelled` merely selects the wording shown when
    // `LastError` is empty.
    AttemptFinished = true;
    m_userCancelled = true;
    FtpClient1->cancel();
}

// Sends the request held in `m_request` and, once the service grants a login, opens the FTP
// session. Success shows in `LoggedIn` together with `FtpClient1->connected()`, as nothing is
// returned. When a reply asks for another request, the method calls itself: an expired password
// leads from the login to the policy query, the change and a new login, four calls deep.
void TForm_ZUK2::ConnectToWarehouse(bool closeOnFailure)
{
    // 1. A previous connection is still going.
    waitFor([this] { return CliSocket->isClosed() || m_closing; }, 0);
    // 2.
    LoggedIn = false;
    // Composed before connecting, because `m_request` also receives the replies; the saved line is
    // what is sent and what the object is restored from.
    const QString line = m_request.ComposeLine();
    if (!CliSocket->isConnected()) {
        AttemptFinished = false;
        m_userCancelled = false;
        setStep(0);
        CliSocket->connectTo(ReadUserPrefString(QStringLiteral("WServer"), QString()),
                             ReadUserPrefString(QStringLiteral("WPort"), QStringLiteral("20100")).toInt());
        // An unanswered connect ends with the link's default time-out.
        if (!waitFor([this] { return !CliSocket->isConnecting() || AttemptFinished; }, ZUK_DEF_TIMEOUT))
            CliSocket->close();
    }
    // 3. The object holds the request again; the replies overwrite it.
    m_request.ParseLine(line);
    // 4.
    if (!AttemptFinished && CliSocket->isConnected()) {
        lblCheck[0]->show();
        setStep(1);
        // Cleared before sending, so that a set flag can only come from the answer to this line.
        m_newRequestPending = false;
        CliSocket->sendLine(orv::toWindows1252(line));
        // A service that takes the request and never answers is given the default time-out.
        waitFor([this] { return LoggedIn || AttemptFinished || m_newRequestPending || CliSocket->isClosed(); },
                ZUK_DEF_TIMEOUT);
        if (m_newRequestPending && !AttemptFinished) {
            m_newRequestPending = false;
            // The service closes the connection before the next request; a service that
            // does not is given the default time-out, and a cancel ends the wait too.
            const bool closed = waitFor([this] { return CliSocket->isClosed() || AttemptFinished; }, ZUK_DEF_TIMEOUT)
                                && CliSocket->isClosed();
            if (closed && !AttemptFinished) {
                // `m_request` now holds the follow-up request. The inner call carries the login
                // through to the FTP stage and reports a failure itself, so nothing below may run
                // again for the outer one.
                ConnectToWarehouse(closeOnFailure);
                return;
            }
            if (!AttemptFinished)
                LastError = QStringLiteral("The login service did not close the connection.");
            AttemptFinished = true;
        } else if (!LoggedIn && !AttemptFinished) {
            // The service closed the connection without a reply.
            AttemptFinished = true;
        }
    }
    // 5.
    CliSocket->close();
    // 6.
    if (!AttemptFinished && LoggedIn) {
        lblCheck[1]->show();
        setStep(2);
        // These values come from the service's reply and are set anew at each login, since the
        // service may hand out a different host or account.
        FtpClient1->hostName = FtpHost;
        FtpClient1->port = FtpPort.toInt();
        FtpClient1->userName = FtpUser;
        FtpClient1->password = m_ftpPassword;
        FtpClient1->requireTls = ZUK_REQUIRE_TLS;
        FtpClient1->timeoutSeconds = ZUK_DEF_TIMEOUT;
        FtpClient1->connectAndLogin();
        if (!AttemptFinished && FtpClient1->connected()) {
            // The folder the server starts the session in; `ReturnToHomeFolder` comes back to it
            // after work in other folders.
            HomeFolder = orv::net::QuotedFolder(FtpClient1->printWorkingDirectory());
            lblCheck[2]->show();
            setStep(3);
            QCoreApplication::processEvents();
            // A failed synchronisation costs the check mark but not the login. The result must be
            // stored before `GetServerClaimList`, whose `ReconnectToWarehouse` call redraws the
            // check marks from it.
            m_synchronized = SyncMessages();
            lblCheck[3]->setVisible(m_synchronized);
            setStep(4);
            // The list has to be loaded before `FillClaimsTree`, which compares the local claims
            // with `ServerClaims`; the two status trees are in turn filled from `ClaimTree`.
            GetServerClaimList();
            FillClaimsTree();
            FillStatusTree(tvInSync, ClaimTree, csInSync);
            FillStatusTree(tvNotActive, ClaimTree, csNotActive);
            // From here on `pageChanged` lets the user leave the connection page.
            ConnectionReady = true;
            pc1->setTabIcon(pc1->indexOf(PConnect), style()->standardIcon(QStyle::SP_DialogApplyButton));
            setStep(-1);
            btnCancelConnect->setEnabled(false);
            lblCheck[4]->show();
            btnChangePassword->setEnabled(true);
        }
    }
    // 7.
    if (!AttemptFinished && LoggedIn && FtpClient1->connected())
        return;
    // 8.
    setStep(-1);
    // `m_reportFailure` is off where the user already knows the reason: a disabled account has
    // been announced, or the password dialog was cancelled. Nothing is shown either once the
    // window is closing.
    if (m_reportFailure && !m_closing && !m_closeRequested) {
        QString reason = LastError;
        if (reason.isEmpty())
            reason = m_userCancelled ? QStringLiteral("User Aborted Connection") : QStringLiteral("Connection Timed Out");
        orv::Messages().messageDlg(QStringLiteral("Could not connect to warehouse server: ") + m_host + QLatin1Char('\n')
                                       + QStringLiteral("Last Reported Error: ") + reason + QLatin1Char('\n')
                                       + QStringLiteral("Check settings and try again."),
                                   orv::MsgDlgType::Error, orv::mbOK);
    }
    if (closeOnFailure && !m_closing && !m_closeRequested)
        close();
}

void TForm_ZUK2::lineReceived(const QByteArray &line)
{
    m_request.ParseLine(orv::fromWindows1252(line));
    // Qt does not support exceptions that leave a slot, so they are stopped here; ending the
    // attempt releases the wait in `ConnectToWarehouse`.
    try {
        HandleAnsMachineReply();
    } catch (const orv::Exception &e) {
        // A reply that does not carry a number where one belongs.
        orv::Messages().showException(e.message());
        AttemptFinished = true;
    }
}

// Works through one parsed reply and leaves its verdict in flags: `LoggedIn` for a granted login,
// `AttemptFinished` for the end of the attempt, `m_newRequestPending` when `m_request` holds a
// follow-up to send. `ConnectToWarehouse` is waiting for one of them.
void TForm_ZUK2::HandleAnsMachineReply()
{
    // A reference into `m_request`: after `prepareRequest` it shows the new request and no longer
    // the reply, which is why the branches below return soon after that call.
    TAnsMachineStringList &args = m_request.args;
    if (m_request.reply == ERROR) {
        if (args.isEmpty()) {
            LastError = QStringLiteral("An unknown error occured...");
            LoggedIn = false;
            AttemptFinished = true;
            return;
        }
        bool hasCode = false;
        TDM_LoginsErrorType code = DM_LOGINS_NO_ERROR;
        const int at = args.indexOfName(QStringLiteral("TDM_LoginsErrorType"), 1);
        if (at >= 0) {
            hasCode = LoginsErrorTypeFromName(args.valueFromIndex(at), code);
            // Removed so that the text shown to the user does not contain the error type entry.
            args.removeAt(at);
        }
        if (hasCode && (code == DM_LOGINS_EMPLOYEE_DISABLED || code == DM_LOGINS_EMPLOYEE_TMP_DISABLED)) {
            orv::WarnUser(args.text());
            m_reportFailure = false;
        } else if (hasCode && code == DM_LOGINS_INVALID_PASSWORD) {
            // The server's reason stays in view while the password is typed again.
            lblStatus->setText(args.text());
            QString typed;
            // A cancel here sets no flag. The wait in `ConnectToWarehouse` then ends when the
            // service closes the connection or the time runs out, and the attempt is marked as
            // finished there.
            if (RetypePassword(this, typed)) {
                storePassword(typed);
                prepareRequest(LOGINPOPT, {m_userName, ScramblePassword(m_password), m_company});
                m_newRequestPending = true;
            }
            return;
        } else if (hasCode && code == DM_LOGINS_PASSWORD_EXPIRED) {
            orv::WarnUser(args.text());
            // An expired password is not changed directly: the service is first asked for its
            // password rules, which the change dialog needs.
            prepareRequest(PASSWORD, passwordArgs(GetPasswordSecurity));
            m_newRequestPending = true;
            return;
        }
        LastError = args.text();
        LoggedIn = false;
        AttemptFinished = true;
        return;
    }
    // A reply that is neither an error nor OK sets no flag, so the wait simply goes on.
    if (m_request.reply != OK)
        return;
    if (m_request.command == PASSWORD) {
        if (args.isEmpty()) {
            LastError = QStringLiteral("Error while changing password, received blank password...");
            m_reportFailure = true;
            AttemptFinished = true;
            return;
        }
        if (args.first() == PasswordSubCommandName(GetPasswordSecurity)) {
            // With the subcommand name gone, the five rule numbers sit at positions 0 to 4.
            args.removeFirst();
            TfrmChangePassword dlg(this);
            dlg.Policy = {replyNumber(args.value(0)), replyNumber(args.value(1)), replyNumber(args.value(2)),
                          replyNumber(args.value(3)), replyNumber(args.value(4))};
            if (orv::controls::ShowModal(dlg) == QDialog::Accepted) {
                QStringList request = passwordArgs(ChangePassword);
                request << ScramblePassword(dlg.edtNewPassword->text());
                prepareRequest(PASSWORD, request);
                m_newRequestPending = true;
            } else {
                m_reportFailure = false;
                AttemptFinished = true;
            }
        } else if (args.first() == PasswordSubCommandName(ChangePassword)) {
            args.removeFirst();
            // The new password is stored only now that the service has confirmed it, taken from
            // the reply itself; a refused change leaves the old one in the preferences.
            storePassword(UnscramblePassword(args.value(0)));
            prepareRequest(LOGINPOPT, {m_userName, ScramblePassword(m_password), m_company});
            m_newRequestPending = true;
        }
        return;
    }
    if (m_request.command != LOGINPOPT)
        return;
    const int at = args.indexOfName(QStringLiteral("PASSWORD"), 1);
    // The question about an expiring password is left out while `ReconnectToWarehouse` is
    // restoring a session, so it does not interrupt the work that needed the connection.
    if (at >= 0 && !ReloginInProgress) {
        const QString days = args.valueFromIndex(at);
        const QString question = QStringLiteral("Password will expire in %1 day%2.").arg(days, days == QLatin1String("1") ? QString() : QStringLiteral("s"))
                                 + QLatin1Char('\n') + QStringLiteral("Would you like to change your password?");
        if (orv::Messages().messageDlg(question, orv::MsgDlgType::Confirmation, orv::mbYes | orv::mbNo) == orv::mrYes) {
            prepareRequest(PASSWORD, passwordArgs(GetPasswordSecurity));
            m_newRequestPending = true;
            return;
        }
    }
    // The fields below are read by position and counted. Left in, this entry would make a reply of
    // 11 fields count 12, and position 11 would be read as `VerificationOptions`.
    if (at >= 0)
        args.removeAt(at);
    // At least 11 entries are needed, for positions 0 to 10.
    if (args.size() > 10) {
        FtpUser = args.at(0);
        m_ftpPassword = args.at(1);
        FtpHost = args.at(2);
        FtpPort = args.at(3);
        CompanyUID = replyNumber(args.at(4));
        RegionUID = replyNumber(args.at(5));
        OfficeUID = replyNumber(args.at(6));
        DepartmentUID = replyNumber(args.at(7));
        EmployeeUID = replyNumber(args.at(8));
        DataAccessLevel = replyNumber(args.at(9));
        // Keeps the lowest eight bits: 257 becomes 1.
        FullDataFlag = replyNumber(args.at(10)) & 0xFF;
        // The twelfth field is optional and is used when the count is exactly 12; otherwise the
        // options are 0.
        VerificationOptions = args.size() == 12 ? replyNumber(args.at(11)) : 0;
        // Set last: a field that is not a number throws before this point, so a half-read reply
        // does not count as a login.
        LoggedIn = true;
    } else {
        LastError = QStringLiteral("Incorrect Parameters for command LOGIN: '") + m_request.ComposeLine() + QLatin1Char('\'');
        AttemptFinished = true;
    }
}

bool TForm_ZUK2::ftpUp() { return FtpClient1->connected() && FtpClient1->checkAlive(); }

// Makes sure the FTP session is usable and returns whether it is. A session that still answers is
// kept; otherwise the known FTP account is tried first, and a full login through the service
// follows only when the server rejects that account.
bool TForm_ZUK2::ReconnectToWarehouse(bool showMessages)
{
    if (!ftpUp()) {
        ReloginInProgress = true;
        // Resets the flag on whichever return is taken, and on an exception as well.
        struct Done {
            bool &flag;
            ~Done() { flag = false; }
        } done{ReloginInProgress};
        FtpClient1->connectAndLogin();
        if (!FtpClient1->connected()) {
            // 530 is the FTP reply for "not logged in". With another status a new login would not
            // help, so the method gives up at once.
            if (FtpClient1->statusCode() != 530) {
                if (showMessages)
                    orv::ShowErrorMessage(QStringLiteral("Unable to re-connect to Corvath Server, check your Internet connection and try again."));
                return false;
            }
            // The warehouse no longer knows these credentials: a complete new login.
            FtpClient1->quit();
            prepareRequest(LOGINPOPT, {m_userName, ScramblePassword(m_password), m_company});
            // False keeps the window open after a failure, as the caller may be in the middle of
            // its own work.
            ConnectToWarehouse(false);
            if (!LoggedIn || !FtpClient1->connected()) {
                if (showMessages)
                    orv::ShowErrorMessage(QStringLiteral("Unable to re-connect to Corvath Server, please re-login."));
                return false;
            }
        }
    }
    showStepsDone(5);
    setStep(-1);
    m_stepGrid->addWidget(aviFindComputer, 4, 0);
    return true;
}

void TForm_ZUK2::ChangePasswordClick()
{
    // Holds the tabs and transfer buttons off during the exchange and makes a close wait until
    // this method has ended.
    const TransferScope transfer(*this);
    FtpClient1->quit();
    resetSteps();
    prepareRequest(PASSWORD, passwordArgs(GetPasswordSecurity));
    m_reportFailure = true;
    ConnectToWarehouse(false);
    // A completed change has already opened a new session, so this finds it alive. After a
    // declined or failed change the session ended above is opened again with the account
    // `FtpClient1` still holds.
    if (!m_closeRequested)
        ReconnectToWarehouse(true);
}

void TForm_ZUK2::ReturnToHomeFolder()
{
    // Saves a command to the server when the session is already in the home folder.
    if (FtpClient1->currentDirectory() == HomeFolder)
        return;
    if (!FtpClient1->connected() && !ReconnectToWarehouse(false))
        return;
    FtpClient1->changeDirectory(HomeFolder);
}

// Builds the path of the claim that `WFolderTable` currently stands on: data root, `Claimdir`,
// `ClaimSubdir`. The result follows the table's position and is empty while the table is not open.
QString TForm_ZUK2::GetClaimFolder() const
{
    if (!WFolderTable || !WFolderTable->active())
        return QString();
    return DataRoot() + QLatin1Char('/') + WFolderTable->fieldByName(QStringLiteral("Claimdir"))->asString() + QLatin1Char('/')
           + WFolderTable->fieldByName(QStringLiteral("ClaimSubdir"))->asString();
}

void TForm_ZUK2::GetServerClaimList()
{
    if (!ReconnectToWarehouse(true))
        return;
    const QString local = WorkFolder + QStringLiteral("claims.dat");
    FtpClient1->timeoutSeconds = ZUK_DEF_TIMEOUT;
    bool ok = FtpClient1->changeDirectory(QStringLiteral("C:\\VIRTUAL\\CLL\\"));
    if (ok) {
        FtpClient1->HostFileName = QStringLiteral("claims.dat");
        FtpClient1->LocalFileName = local;
        ok = FtpClient1->GetFile();
    }
    if (ok) {
        QFile file(local);
        file.open(QIODevice::ReadOnly);
        // Replaced only after a successful download; on a failure the list from the last one
        // stays.
        ServerClaims = ParseServerClaimList(file.readAll());
    } else {
        orv::InformUser(QStringLiteral("Error in Get Server Claim List data transfer."));
    }
    // Done after a failure too, so that a partly received file is not left behind.
    QFile::remove(local);
    ReturnToHomeFolder();
}

void TForm_ZUK2::FillClaimsTree()
{
    // The table is opened at the first call and stays open until `FormClose`. If it cannot be
    // opened, the previous `ClaimTree` is kept.
    if (!QueryTable->active() && SafeOpen(QueryTable.get(), 999))
        return;
    ClaimTree = BuildClaimTree(*BoxesTable, *QueryTable, CurrentUserID, ServerClaims);
}

void TForm_ZUK2::pageChanged(int index)
{
    // The tab has already changed when this signal arrives, so a refusal means switching back to
    // `m_lastPage`. Pages other than the connection page need a finished login, and during a
    // transfer no change is accepted.
    if (((!ConnectionReady && index != pc1->indexOf(PConnect)) || m_transfers > 0) && !m_closing) {
        // Without the block, switching back would emit `currentChanged` and enter this method
        // again.
        const QSignalBlocker block(pc1);
        pc1->setCurrentIndex(m_lastPage);
        return;
    }
    pnlResults->clear();
    m_lastPage = index;
    if (pc1->widget(index) == PUpload)
        UploadPageShow();
    if (pc1->widget(index) == PDownload)
        DownloadPageShow();
    if (pc1->widget(index) == PAuxFiles) {
        const TransferScope transfer(*this);
        RefreshAuxFileDates();
    }
    if (pc1->widget(index) == PClose)
        close();
}

TForm_ZUK2::TransferScope::TransferScope(TForm_ZUK2 &form) : m_form(form)
{
    // Scopes can nest, so they are counted and only the outermost one switches the controls: a
    // second scope raises the count from 1 to 2 and leaves them alone.
    if (m_form.m_transfers++ > 0)
        return;
    for (QWidget *w : std::initializer_list<QWidget *>{m_form.pc1->tabBar(), m_form.PUpload, m_form.PDownload,
                                                        m_form.PAuxFiles, m_form.btnChangePassword})
        w->setEnabled(false);
}

TForm_ZUK2::TransferScope::~TransferScope()
{
    // While an outer scope remains, the controls stay off and a requested close keeps waiting.
    if (--m_form.m_transfers > 0)
        return;
    for (QWidget *w : std::initializer_list<QWidget *>{m_form.pc1->tabBar(), m_form.PUpload, m_form.PDownload,
                                                        m_form.PAuxFiles, m_form.btnChangePassword})
        w->setEnabled(true);
    // The close asked for during the transfer, now that nothing walks the trees any more.
    if (m_form.m_closeRequested)
        QTimer::singleShot(0, &m_form, [form = &m_form] { form->close(); });
}

void TForm_ZUK2::closeEvent(QCloseEvent *event)
{
    // A close ends any wait that is running.
    AttemptFinished = true;
    if (m_transfers > 0) {
        // The transfer is cancelled; the window closes once it has ended.
        m_closeRequested = true;
        // Asks the running command to stop; the code that started it is still on the stack, so the
        // window has to stay until its scope ends and closes it again.
        FtpClient1->cancel();
        event->ignore();
        return;
    }
    if (!m_closing && m_created) {
        // Set before the cleanup and not reset, so the destructor does not repeat it. A
        // `ConnectToWarehouse` still waiting further up the stack sees the flag, shows no message
        // and does not call `close` again.
        m_closing = true;
        FormClose();
    }
    QDialog::closeEvent(event);
}

// Ends the FTP session, empties the trees and closes the tables. A window closed this way does not
// log in again, because `StartConnect` returns once `m_closing` is set; a new opening needs a new
// form.
void TForm_ZUK2::FormClose()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    FtpClient1->quit();
    tvInSync->clear();
    tvNotActive->clear();
    tvOlderOnServer->clear();
    tvNotOnServer->clear();
    ClaimTree.clear();
    SafeClose(WFolderTable.get(), 999);
    SafeClose(BoxesTable.get(), 999);
    SafeClose(QueryTable.get(), 999);
    ConnectionReady = false;
    QApplication::restoreOverrideCursor();
}

void RegisterWarehouseToolbox()
{
    RegisterExchangeWindow(QStringLiteral("TForm_ZUK2"), [](QWidget *owner) -> TExchangeWindowResult {
        // Lives on the stack for one opening, so the two result flags are copied out after the
        // modal run, before the form is destroyed.
        TForm_ZUK2 form(owner);
        if (!form.created())
            return {};
        orv::controls::ShowModal(form);
        return {form.SharedFilesRetrieved, form.NewMessagesArrived};
    });
}
