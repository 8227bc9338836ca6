/*
 * Sends the user shopping in a web mall and turns what was picked into line items of the estimate.
 * The form works as a chain, Start, LocateBrowser, RunBrowser, RequestItems and ImportItems, in
 * which each step queues the next and a step that fails leaves the form standing with a message.
 * The steps hand on their results in members: the user id, the browser command and the lines of
 * the reply. The reply is parsed as a whole before a row is written; each item is then filled into
 * RepairsTable, classified in a second dialog that writes to the same pending row, and posted.
 * After the last item the server is asked to delete its copy.
 */
#include "contents/WebMall.h"

#include "contents/ContentsLineItem.h"
#include "controls/ModalRunner.h"
#include "estimate/LineItemValues.h"
#include "foundation/CommonData.h"
#include "foundation/DataRoot.h"
#include "foundation/SettingsFiles.h"
#include "foundation/Counters.h"
#include "foundation/Formatting.h"
#include "foundation/HigherServices.h"
#include "foundation/Kvwdata.h"
#include "foundation/SafeOps.h"
#include "foundation/WindowRoutines.h"
#include "foundation/WorkstationSettings.h"
#include "platform/core/Errors.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageService.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QNetworkAccessManager>
#include <QNetworkInterface>
#include <QNetworkReply>
#include <QPlainTextEdit>
#include <QProcess>
#include <QProcessEnvironment>
#include <QPushButton>
#include <QStandardPaths>
#include <QTextStream>
#include <QVBoxLayout>

#include <limits>

namespace {

constexpr int kMsgId = 999;
constexpr int kTableMsgId = 9999;
// A browser that ends this soon after its start handed the page to one already running.
constexpr qint64 kHandOverMs = 5000;

// Holds the replaceable source of addresses, made on first use. It starts empty, which makes
// WorkstationIPv4 ask the network interfaces.
TWebMallAddressSource &addressSource()
{
    static TWebMallAddressSource source;
    return source;
}

} // namespace

// ---- settings and the user id

TWebMallSettings ReadZezEzuvIni(const QString &path)
{
    // Without the file the settings go back as constructed; the defaults built below fill in for
    // keys missing from a file that exists.
    TWebMallSettings s;
    if (!QFileInfo::exists(path))
        return s;
    QString host = QStringLiteral("webmall");
    // If the workstation settings cannot be read, the host stays "webmall".
    orv::IgnoringFailures([&] {
        host = WorkstationSettings().readString(QStringLiteral("WebMall"), QStringLiteral("Host"), host);
    });
    // The base serves the default addresses alone; a key in the file replaces the whole address,
    // host included.
    const QString base = QStringLiteral("http://") + host + QStringLiteral("/webmall/contents/");
    const orv::IniFile ini(path);
    const QString section = QStringLiteral("ZezEzuv");
    // The user id is appended directly to each of these three addresses, so a value from the file
    // has to end where the id can follow, as the defaults do with "user=".
    s.exeParam = ini.readString(section, QStringLiteral("ExeParam"), base + QStringLiteral("default.asp?user="));
    s.readParam = ini.readString(section, QStringLiteral("ReadParam"), base + QStringLiteral("webmall_req.asp?user="));
    s.deleteParam = ini.readString(section, QStringLiteral("DeleteParam"), base + QStringLiteral("webmall_del.asp?user="));
    s.showLog = ini.readInteger(section, QStringLiteral("ShowLog"), 0) != 0;
    s.showMemo = ini.readInteger(section, QStringLiteral("ShowMemo"), 0) != 0;
    return s;
}

QString WebMallUserId(quint32 ipv4)
{
    const auto value = qint32(ipv4);
    // The absolute value in 32-bit arithmetic: the lowest number stays as it is.
    const qint32 absolute = value == std::numeric_limits<qint32>::min() ? value : value < 0 ? -value : value;
    return QString::number(absolute).left(10);
}

// Hands back the source it replaces so that the caller can put it back later. An empty source
// restores the lookup of the network interfaces.
TWebMallAddressSource SetWebMallAddressSource(TWebMallAddressSource source)
{
    TWebMallAddressSource previous = std::move(addressSource());
    addressSource() = std::move(source);
    return previous;
}

std::optional<quint32> WorkstationIPv4()
{
    // Not the address the host name resolves to: Debian resolves it to 127.0.1.1 on every
    // workstation, which would give them all one id.
    const QList<QHostAddress> addresses = addressSource() ? addressSource()() : QNetworkInterface::allAddresses();
    // The first address that fits is taken, so on a workstation with several networks the order of
    // the list decides the id. Having none is answered with nullopt, which Start reports as no
    // connection.
    for (const QHostAddress &a : addresses)
        if (a.protocol() == QAbstractSocket::IPv4Protocol && !a.isLoopback())
            return a.toIPv4Address();
    return std::nullopt;
}

// ---- the reply

QStringList WebMallReplyLines(const QByteArray &body)
{
    // Splits the body into lines with either kind of line end. One empty line at the end is
    // dropped, so "a\r\nb\r\n" gives a and b, and an empty body gives no lines. Blank lines in
    // between stay, which keeps the line numbers in the parser's messages true.
    QString text = QString::fromUtf8(body);
    text.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    QStringList lines = text.split(QLatin1Char('\n'));
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

namespace {

// The text from `from` of line `line` up to the first "|", across lines; the lines it
// spans in `out`, the line after it in `next`. False when the reply ends first.
bool readToBar(const QStringList &lines, int line, qsizetype from, QStringList &out, int &next)
{
    // `line` must be a valid index. For the lines "x~Red" and "chair|rest", starting behind the
    // tilde, `out` gets Red and chair, `next` points past the second line, and "rest" is dropped.
    // When no bar follows, `out` holds the text up to the end of the reply and `next` is left
    // untouched.
    QString rest = lines[line].mid(from);
    for (int l = line;;) {
        const qsizetype bar = rest.indexOf(QLatin1Char('|'));
        if (bar >= 0) {
            out << rest.left(bar);
            next = l + 1;
            return true;
        }
        out << rest;
        if (++l >= lines.size())
            return false;
        rest = lines[l];
    }
}

} // namespace

// Reads records of the form url~make~model~price~description|, of which the description may run
// over several lines. "u~Acme~X1~12.50~Red" followed by "chair|" gives one item with the
// description lines Red and chair. A NO DATA or FAIL record ends the reading, and what follows it
// is ignored. On false, `reply` may already hold earlier items, so the caller must not use it.
bool ParseWebMallReply(const QStringList &lines, TWebMallReply &reply, QString &error)
{
    reply = {};
    // The loop header has no step: a blank line moves on by one, a record by the lines it spans.
    for (int l = 0; l < lines.size();) {
        const QString &line = lines[l];
        if (line.trimmed().isEmpty()) {
            ++l;
            continue;
        }
        const qsizetype tilde = line.indexOf(QLatin1Char('~'));
        if (tilde < 0) {
            error = QStringLiteral("line %1 is no record").arg(l + 1);
            return false;
        }
        // The two end markers are recognised in upper or lower case, but not with blanks around
        // them; such a text would be read as a url.
        const QString first = line.left(tilde).toUpper();
        if (first == QLatin1String("NO DATA")) {
            reply.end = TWebMallReply::NoData;
            return true;
        }
        if (first == QLatin1String("FAIL")) {
            int next = 0;
            if (!readToBar(lines, l, tilde + 1, reply.failLines, next)) {
                error = QStringLiteral("the error record of line %1 has no end").arg(l + 1);
                return false;
            }
            reply.end = TWebMallReply::Fail;
            return true;
        }
        TWebMallRecord record;
        record.url = line.left(tilde);
        qsizetype at = tilde + 1;
        // The three fields are filled in this order and must lie on the record's first line, each
        // closed by a tilde.
        QString *fields[] = {&record.make, &record.model, &record.price};
        for (QString *field : fields) {
            const qsizetype t = line.indexOf(QLatin1Char('~'), at);
            if (t < 0) {
                error = QStringLiteral("the item of line %1 lacks its fields").arg(l + 1);
                return false;
            }
            *field = line.mid(at, t - at);
            at = t + 1;
        }
        double price = 0;
        // The number is used only to refuse a bad price before anything is imported. The record
        // keeps the text as received, and importItem converts it again.
        if (!TryTextToFloat(record.price.trimmed(), price)) {
            error = QStringLiteral("the price \"%1\" of line %2 is not a number").arg(record.price).arg(l + 1);
            return false;
        }
        int next = 0;
        if (!readToBar(lines, l, at, record.description, next)) {
            error = QStringLiteral("the item of line %1 has no end").arg(l + 1);
            return false;
        }
        reply.items << record;
        l = next;
    }
    // Running out of lines without an end marker is a normal end. A reply without lines is
    // therefore valid and has no items.
    return true;
}

// ---- the browser

QStringList FindWebMallBrowser()
{
    // Answers the program followed by its own arguments, without a place for the address, because
    // RunBrowser appends that. The BROWSER variable comes first, then the desktop's default
    // program for HTML. An empty list means that no browser was found.
    const QString named = QProcessEnvironment::systemEnvironment().value(QStringLiteral("BROWSER"));
    if (!named.trimmed().isEmpty()) {
        // Like other programs that read it, the first of a list separated by ":".
        QStringList command = QProcess::splitCommand(named.split(QLatin1Char(':')).first().trimmed());
        // The placeholder goes because the address is added at the end: "viewer -n %s:other"
        // becomes viewer and -n.
        command.removeIf([](const QString &a) { return a == QLatin1String("%s"); });
        return command;
    }
    QProcess mime;
    mime.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"), QStringLiteral("text/html")});
    // This also covers a workstation without xdg-mime, where the process never starts. The call
    // blocks for up to ten seconds.
    if (!mime.waitForFinished(10000) || mime.exitCode() != 0)
        return {};
    const QString entry = QString::fromLocal8Bit(mime.readAllStandardOutput()).trimmed();
    // The answer is the name of a desktop file, which is looked up in the application folders; an
    // empty answer means that no default is set.
    const QString file = entry.isEmpty() ? QString() : QStandardPaths::locate(QStandardPaths::ApplicationsLocation, entry);
    QFile desktop(file);
    if (file.isEmpty() || !desktop.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    // A desktop file may have further groups, such as additional actions, with Exec lines of their
    // own. Only the one under [Desktop Entry] starts the program itself.
    bool inEntry = false;
    QTextStream in(&desktop);
    while (!in.atEnd()) {
        const QString line = in.readLine().trimmed();
        if (line.startsWith(QLatin1Char('[')))
            inEntry = line == QLatin1String("[Desktop Entry]");
        else if (inEntry && line.startsWith(QLatin1String("Exec="))) {
            QStringList command = QProcess::splitCommand(line.mid(5));
            // The field codes (%u, %U, %f, ...) stand where the address goes.
            command.removeIf([](const QString &a) { return a.startsWith(QLatin1Char('%')); });
            return command;
        }
    }
    return {};
}

QString WebMallLogPath()
{
    return QDir(QStandardPaths::writableLocation(QStandardPaths::AppLocalDataLocation)).filePath(QStringLiteral("ZezEzuv.log"));
}

// ---- the form

TForm_WebMall *TForm_WebMall::CreateWithMode(QWidget *owner, int mode)
{
    // Mode 2 writes the first item over the current row, and mode 1 has items filled in with
    // setOrderPicked; see importItem.
    return new TForm_WebMall(owner, mode);
}

TForm_WebMall::TForm_WebMall(QWidget *owner, int mode) : QDialog(owner), m_mode(mode)
{
    setObjectName(QStringLiteral("Form_WebMall"));
    setWindowTitle(QStringLiteral("Quenley ZezEzuv"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowMinimizeButtonHint | Qt::WindowSystemMenuHint);
    m_net = new QNetworkAccessManager(this);
    auto *main = new QVBoxLayout(this);
    LStatus = new QLabel(QStringLiteral("Launching ZezEzuv"), this);
    LStatus->setObjectName(QStringLiteral("LStatus"));
    LStatus->setAlignment(Qt::AlignCenter);
    LStatus->setWordWrap(true);
    main->addWidget(LStatus);
    BBCancel = new QPushButton(QStringLiteral("Cancel"), this);
    BBCancel->setObjectName(QStringLiteral("BBCancel"));
    BBCancel->setToolTip(QStringLiteral("Quit the ZezEzuv Query"));
    main->addWidget(BBCancel, 0, Qt::AlignCenter);
    LDebug = new QLabel(QStringLiteral("Debug Results from HTTP requests"), this);
    LDebug->setObjectName(QStringLiteral("LDebug"));
    main->addWidget(LDebug);
    MDebug = new QPlainTextEdit(this);
    MDebug->setObjectName(QStringLiteral("MDebug"));
    MDebug->setReadOnly(true);
    main->addWidget(MDebug, 1);
    connect(BBCancel, &QPushButton::clicked, this, &TForm_WebMall::BBCancelClick);

    DisableSystemClose(this);
    // The settings are read before the sizes are set, because the debug memo and the height of the
    // form depend on showMemo.
    m_settings = ReadZezEzuvIni(SettingsFilePath(QStringLiteral("ZezEzuv.ini")));
    LDebug->setVisible(m_settings.showMemo);
    MDebug->setVisible(m_settings.showMemo);
    setFixedSize(420, m_settings.showMemo ? 282 : 150);
    // Queued, so that the chain begins from the event loop after the constructor has returned. A
    // direct call would run it before the caller has the form.
    QMetaObject::invokeMethod(this, &TForm_WebMall::Start, Qt::QueuedConnection);
}

TForm_WebMall::~TForm_WebMall()
{
    // A browser still running does not outlive the form, whichever way the form was ended.
    endBrowser();
}

void TForm_WebMall::endBrowser()
{
    // There is no process until RunBrowser has made one, and one that has ended needs no kill.
    if (m_process && m_process->state() != QProcess::NotRunning) {
        m_process->kill();
        if (!m_process->waitForFinished(5000))
            orv::InformUser(m_process->errorString());
    }
    m_browserRunning = false;
}

void TForm_WebMall::Start()
{
    // Without an address there is no user id, so the chain stops here and the form stays until the
    // user leaves it.
    const std::optional<quint32> address = WorkstationIPv4();
    if (!address) {
        LStatus->setText(QStringLiteral("No Internet Connection..."));
        return;
    }
    m_userId = WebMallUserId(*address);
    QMetaObject::invokeMethod(this, &TForm_WebMall::LocateBrowser, Qt::QueuedConnection);
}

void TForm_WebMall::LocateBrowser()
{
    // The page is written once and kept. A failure to write it is reported but does not stop the
    // chain.
    const QString page = QDir(GetTempDir()).filePath(QStringLiteral("temphtm.HTM"));
    if (!QFileInfo::exists(page)) {
        QFile f(page);
        if (!f.open(QIODevice::WriteOnly) || f.write("<HTML> <\\HTML>\r\n") < 0)
            orv::ShowErrorMessage(f.errorString());
    }
    m_browser = FindWebMallBrowser();
    // RunBrowser takes the first element as the program, so an empty list or a blank name has to
    // be stopped here.
    if (m_browser.isEmpty() || m_browser.first().trimmed().isEmpty()) {
        orv::InformUser(QStringLiteral("Could not find Internet Explorer or other program to launch Web Search"));
        return;
    }
    QMetaObject::invokeMethod(this, &TForm_WebMall::RunBrowser, Qt::QueuedConnection);
}

void TForm_WebMall::RunBrowser()
{
    // One browser at a time: a second call while one is running does nothing.
    if (m_browserRunning)
        return;
    delete m_process;
    m_process = new QProcess(this);
    // Started without a shell: the address is one argument whatever it holds.
    m_process->setProgram(m_browser.first().trimmed());
    // The address and the id are joined before they are appended, as + binds tighter than <<, so
    // they form one last argument behind the browser's own.
    m_process->setArguments(m_browser.mid(1) << m_settings.exeParam + m_userId);
    QElapsedTimer started;
    started.start();
    m_process->start();
    // Covers a program that is missing or may not be run; the chain then ends with the reason
    // shown.
    if (!m_process->waitForStarted(10000)) {
        orv::InformUser(m_process->errorString());
        return;
    }
    // From here on, closing the form is refused until the browser ends or the user confirms a
    // cancel.
    m_browserRunning = true;
    m_cancel = false;
    LStatus->setText(QStringLiteral("ZezEzuv Executing Please Wait..."));
    // A short-lived process may already have ended while its start was awaited. Its finished
    // signal would then be past, and the loop below would wait for it in vain.
    if (m_process->state() != QProcess::NotRunning) {
        // The nested loop keeps the form responsive while it waits; the end of the browser or a
        // confirmed cancel leaves it.
        QEventLoop wait;
        connect(m_process, &QProcess::finished, &wait, &QEventLoop::quit);
        connect(this, &TForm_WebMall::cancelRequested, &wait, &QEventLoop::quit);
        wait.exec();
    }
    if (m_cancel)
        return; // the closing of the form ends the browser
    m_browserRunning = false;
    // A browser that returns after 300 ms has only passed the address on, so its end says nothing
    // about the shopping and the user has to tell when it is done. One that ran for ten minutes
    // goes on without a question. A cancel here closes the form before any items are requested.
    if (started.elapsed() < kHandOverMs &&
        orv::Messages().messageDlg(QStringLiteral("Press OK when you have finished shopping in the web mall."),
                                   orv::MsgDlgType::Information, orv::mbOK | orv::mbCancel) != orv::mrOk) {
        done(orv::mrCancel);
        return;
    }
    QMetaObject::invokeMethod(this, &TForm_WebMall::RequestItems, Qt::QueuedConnection);
}

// Fetches an address and waits for the answer. True means an answer without error and with status
// 200, and `body` is set in that case alone; otherwise `error` holds a text for the user.
bool TForm_WebMall::httpGet(const QString &address, QByteArray &body, QString &error)
{
    const QUrl url(address);
    // An address setting that is empty leaves the bare user id, which is a relative address and is
    // refused before a request is made.
    if (!url.isValid() || url.isRelative() || url.host().isEmpty()) {
        error = QStringLiteral("Get Failed");
        return false;
    }
    QNetworkRequest request(url);
    // After 30 seconds without data the request is aborted and ends as OperationCanceledError,
    // which is why that case below reads as a failed connection.
    request.setTransferTimeout(30000);
    // A redirect is not followed. It ends without a network error but with a status other than
    // 200, and so counts as "Get Failed".
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    QNetworkReply *reply = m_net->get(request);
    QEventLoop wait;
    connect(reply, &QNetworkReply::finished, &wait, &QEventLoop::quit);
    wait.exec();
    // The deletion waits for the event loop, so the reply can still be read below.
    reply->deleteLater();
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    switch (reply->error()) {
    case QNetworkReply::NoError:
        if (status == 200) {
            body = reply->readAll();
            return true;
        }
        error = QStringLiteral("Get Failed");
        return false;
    case QNetworkReply::HostNotFoundError:
        error = QStringLiteral("Invalid Host!");
        return false;
    case QNetworkReply::ConnectionRefusedError:
    case QNetworkReply::TimeoutError:
    case QNetworkReply::OperationCanceledError:
    case QNetworkReply::RemoteHostClosedError:
        error = QStringLiteral("Connection Failed");
        return false;
    default:
        // Status 404 arrives as a network error of its own that has no case above, so it is told
        // apart here.
        error = status == 404 ? QStringLiteral("Object Not Found") : QStringLiteral("Get Failed");
        return false;
    }
}

void TForm_WebMall::RequestItems()
{
    LStatus->setText(QStringLiteral("Querying ZezEzuv Data Please Wait..."));
    QByteArray body;
    QString error;
    // A failed request leaves the form open with the reason in the status line, and nothing has
    // been imported.
    if (!httpGet(m_settings.readParam + m_userId, body, error)) {
        LStatus->setText(QStringLiteral("Error accessing ZezEzuv: ") + error);
        return;
    }
    if (m_settings.showMemo)
        MDebug->setPlainText(QString::fromUtf8(body));
    m_replyLines = WebMallReplyLines(body);
    QMetaObject::invokeMethod(this, &TForm_WebMall::ImportItems, Qt::QueuedConnection);
}

// Opens and closes the file for each line, so what has been logged is in the file even if the
// import breaks off. Nothing is written before ImportItems has set the path, and a file that
// cannot be opened is passed over silently.
void TForm_WebMall::log(const QString &line)
{
    if (!m_settings.showLog || m_logPath.isEmpty())
        return;
    QFile f(m_logPath);
    if (f.open(QIODevice::Append | QIODevice::Text))
        f.write((line + QLatin1Char('\n')).toUtf8());
}

void TForm_WebMall::ImportItems()
{
    // The whole reply is read and checked before the first line item is written: a
    // damaged reply imports nothing, so nothing is fetched twice.
    TWebMallReply reply;
    QString damage;
    if (!ParseWebMallReply(m_replyLines, reply, damage)) {
        m_replyLines.clear();
        LStatus->setText(QStringLiteral("ZezEzuv Error: the reply is damaged, nothing was imported."));
        orv::ShowErrorMessage(QStringLiteral("ZezEzuv Error:\nThe reply of the ZezEzuv server is damaged (") + damage +
                              QStringLiteral("); nothing was imported."));
        return;
    }
    // Enables the controls again on each way out of the method, a thrown exception included; a
    // null table is passed over.
    struct Controls {
        orv::db::DataSet *t;
        Controls(orv::db::DataSet *lines) : t(lines) { if (t) t->disableControls(); }
        ~Controls() { if (t) t->enableControls(); }
    };
    const Controls detached(m_mode == 2 ? RepairsTable : nullptr);
    LStatus->setText(QStringLiteral("Extracting Data From ZezEzuv Server..."));
    if (m_settings.showLog) {
        // The path has to be set before the first call of log, which ignores lines while it is
        // empty.
        m_logPath = WebMallLogPath();
        QDir().mkpath(QFileInfo(m_logPath).path());
        log(QStringLiteral("Starting Log file - ") + QDateTime::currentDateTime().toString(QStringLiteral("MM/dd/yyyy hh:mm:ss")));
    }
    // importItem clears this, so that at most the first item can take over the current row.
    bool first = true;
    int number = 0;
    for (const TWebMallRecord &record : reply.items) {
        ++number;
        log(QStringLiteral("Item # ") + QString::number(number));
        log(QStringLiteral("   URL ") + record.url);
        log(QStringLiteral("   Make ") + record.make);
        log(QStringLiteral("   Model ") + record.model);
        log(QStringLiteral("   Price ") + record.price);
        log(QStringLiteral("   Description[0] ") + record.description.value(0));
        importItem(number, record, first);
    }
    // Items that stood before the FAIL record have been imported by now. The server is not asked
    // to delete anything, and the form stays open.
    if (reply.end == TWebMallReply::Fail) {
        orv::ShowErrorMessage(QStringLiteral("ZezEzuv Error:\n") + reply.failLines.join(QLatin1Char('\n')));
        return;
    }
    if (reply.end == TWebMallReply::NoData) {
        LStatus->setText(QStringLiteral("No data to import from ZezEzuv Server..."));
        return;
    }
    LStatus->setText(QStringLiteral("Deleting ZezEzuv Data from Server..."));
    m_replyLines.clear();
    QByteArray body;
    QString error;
    bool failed = false;
    // Comes after the last item has been posted: an exception from an item leaves the loop before
    // this point, so the server still has its data.
    if (httpGet(m_settings.deleteParam + m_userId, body, error)) {
        if (m_settings.showMemo)
            MDebug->setPlainText(QString::fromUtf8(body));
        const QStringList lines = WebMallReplyLines(body);
        // The first FAIL record decides and ends the search; lines without a tilde and other
        // records are passed over.
        for (int l = 0; l < lines.size() && !failed; ++l) {
            const qsizetype tilde = lines[l].indexOf(QLatin1Char('~'));
            if (tilde < 0 || lines[l].left(tilde).toUpper() != QLatin1String("FAIL"))
                continue;
            QStringList message;
            int next = 0;
            // If the closing bar is missing, the message simply runs to the end of the answer.
            readToBar(lines, l, tilde + 1, message, next);
            QFont font = LStatus->font();
            font.setPointSize(8);
            LStatus->setFont(font);
            LStatus->setText(QStringLiteral("ZezEzuv Error: ") + message.join(QLatin1Char('\n')));
            failed = true;
        }
    } else {
        // The items are already in the table, so a delete request that does not get through is
        // shown and the form still ends with mrOk. A FAIL answer keeps the form open instead.
        orv::Messages().showMessage(error);
    }
    m_replyLines.clear();
    if (!failed)
        done(orv::mrOk);
}

// Writes one item as a row and has the user classify it before the row is posted. In mode 2 the
// first item goes into the current row and the others are appended, so three items make one edit
// and two new rows; in other modes each item gets a new row.
void TForm_WebMall::importItem(int number, const TWebMallRecord &record, bool &first)
{
    orv::db::Table *t = RepairsTable;
    const bool overridden = m_mode == 2 && first;
    if (overridden) {
        AbortIfFailed(SafeEdit(t, kMsgId));
    } else {
        AppendContentsRow(t);
    }
    first = false;
    TContentsItem item;
    item.source = record.url;
    item.make = record.make;
    item.model = record.model;
    item.printNotes = true;
    // Each line gets its line end, the last one too: Red and chair become "Red\r\nchair\r\n".
    for (const QString &line : record.description)
        item.name += line + QStringLiteral("\r\n");
    double price = 0;
    TryTextToFloat(record.price.trimmed(), price); // checked with the whole reply
    item.unitPrice = price;
    item.isDTI = false;
    item.msrp = 0;
    TContentsFill how;
    how.setOrderPicked = m_mode == 1;
    how.appendName = m_mode == 2;
    try {
        // A row that is overridden keeps the number it already has; a new one takes the next
        // custom number.
        if (!overridden)
            t->fieldByName(QStringLiteral("Unique"))->setValue(GetNextCustom());
        FillContentsLineItem(t, item, how, [] { orv::ShowErrorMessage(QStringLiteral("Could not update Name field")); });
        // Totals come after the fill because they are worked out on the row just filled.
        TotalLineItem(t, true);
        // The dialog writes Trade and SubTrade into the row that is still pending here, so it has
        // to run before the post.
        std::unique_ptr<TFormWebItemClassification> classify(TFormWebItemClassification::CreateForItem(
            this, number, record.url, record.make, record.model, record.price, record.description.value(0)));
        orv::controls::ShowModal(*classify);
    } catch (...) {
        // Drops the half-filled row and passes the exception on. Items posted earlier stay.
        CancelPendingRow(t);
        throw;
    }
    PostContentsRow(t);
}

void TForm_WebMall::BBCancelClick()
{
    if (m_browserRunning) {
        if (!orv::AskYesNo(QStringLiteral("The ZezEzuv Process is still running, Do you want to Quit?")))
            return;
        // The flag has to be set before the signal: the signal ends the wait in RunBrowser, which
        // then looks at the flag to tell a cancel from a browser that ended by itself.
        m_cancel = true;
        emit cancelRequested();
    }
    // Without a running browser the form closes at once, with no question.
    done(orv::mrCancel);
}

// The Escape key comes through here, so it cannot end the form while the browser runs unless a
// cancel has been confirmed.
void TForm_WebMall::reject()
{
    if (m_browserRunning && !m_cancel) {
        orv::InformUser(QStringLiteral("The ZezEzuv Process is still running, please wait for\nit to complete."));
        return;
    }
    QDialog::reject();
}

void TForm_WebMall::closeEvent(QCloseEvent *event)
{
    if (m_browserRunning && !m_cancel) {
        orv::InformUser(QStringLiteral("The ZezEzuv Process is still running, please wait for\nit to complete."));
        event->ignore();
        return;
    }
    // After a confirmed cancel the browser may still be running, so it is ended before the form
    // closes.
    endBrowser();
    QDialog::closeEvent(event);
}

// ---- the classification of an item

TFormWebItemClassification *TFormWebItemClassification::CreateForItem(QWidget *owner, int number, const QString &url,
                                                                       const QString &make, const QString &model,
                                                                       const QString &price, const QString &description)
{
    // The caller takes the dialog over and has to delete it after use; importItem holds it in a
    // unique_ptr.
    auto *d = new TFormWebItemClassification(owner);
    d->LItem->setText(QString::number(number));
    d->LURL->setText(url);
    d->LMake->setText(make);
    d->LModel->setText(model);
    d->LPrice->setText(price);
    d->LDescription->setText(description);
    return d;
}

TFormWebItemClassification::TFormWebItemClassification(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("FormWebItemClassification"));
    setWindowTitle(QStringLiteral("ZezEzuv Item Classification"));
    auto *g = new QGridLayout(this);
    int r = 0;
    // Adds a caption and its value label to one grid row and moves `r` to the next, so the order
    // of the calls is the order on screen.
    auto value = [&](const char *caption, const char *name) {
        g->addWidget(new QLabel(QLatin1String(caption), this), r, 0);
        auto *l = new QLabel(this);
        l->setObjectName(QLatin1String(name));
        g->addWidget(l, r++, 1);
        return l;
    };
    LItem = value("Item#:", "LItem");
    LURL = value("URL:", "LURL");
    LMake = value("Make:", "LMake");
    LModel = value("Model:", "LModel");
    LPrice = value("Price:", "LPrice");
    LDescription = value("Description:", "LDescription");
    g->addWidget(new QLabel(QStringLiteral("Please Select the Classification and Sub-Classification\nfor this Item, then press Done."), this),
                 r++, 0, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("Major Classification"), this), r, 0);
    DBLCTrade = new QComboBox(this);
    DBLCTrade->setObjectName(QStringLiteral("DBLCTrade"));
    g->addWidget(DBLCTrade, r++, 1);
    g->addWidget(new QLabel(QStringLiteral("Sub-Classification"), this), r, 0);
    DBLCSubTrade = new QComboBox(this);
    DBLCSubTrade->setObjectName(QStringLiteral("DBLCSubTrade"));
    g->addWidget(DBLCSubTrade, r++, 1);
    BBDone = new QPushButton(QStringLiteral("Done"), this);
    BBDone->setObjectName(QStringLiteral("BBDone"));
    BBDone->setToolTip(QStringLiteral("Exit Override Screen"));
    g->addWidget(BBDone, r, 0, 1, 2, Qt::AlignCenter);
    connect(BBDone, &QPushButton::clicked, this, &TFormWebItemClassification::BBDoneClick);
    // activated comes from a choice of the user and not from setCurrentIndex, so filling and
    // clearing the lists below writes nothing to the row.
    connect(DBLCTrade, &QComboBox::activated, this, &TFormWebItemClassification::TradeChosen);
    connect(DBLCSubTrade, &QComboBox::activated, this, &TFormWebItemClassification::SubTradeChosen);

    // Both lists from the selected cost database.
    const QString folder = DBRegistry ? DBRegistry->GetDatabaseDir() : QString();
    orv::db::Table trades(folder, QStringLiteral("Trades.db"));
    orv::db::Table subtrades(folder, QStringLiteral("SubTrade.db"));
    // The list is filled only when SafeOpen answers false; without a database folder, or when the
    // opening fails, it stays empty.
    if (!folder.isEmpty() && !SafeOpen(&trades, kTableMsgId)) {
        // The name is shown and the number kept as the data of the entry, which is what
        // TradeChosen writes to the row.
        for (trades.first(); !trades.eof(); trades.next())
            DBLCTrade->addItem(trades.fieldByName(QStringLiteral("Name"))->asString(),
                               trades.fieldByName(QStringLiteral("Trade"))->asInteger());
        SafeClose(&trades, kTableMsgId);
    }
    // All sub-classifications are listed, whatever major classification is chosen.
    if (!folder.isEmpty() && !SafeOpen(&subtrades, kTableMsgId)) {
        for (subtrades.first(); !subtrades.eof(); subtrades.next())
            DBLCSubTrade->addItem(subtrades.fieldByName(QStringLiteral("Name"))->asString(),
                                  subtrades.fieldByName(QStringLiteral("SubTrade"))->asInteger());
        SafeClose(&subtrades, kTableMsgId);
    }
    // Adding the first entry to an empty list selects it. Clearing the selection keeps the dialog
    // from showing a classification that nobody chose.
    DBLCTrade->setCurrentIndex(-1);
    DBLCSubTrade->setCurrentIndex(-1);
}

TFormWebItemClassification::~TFormWebItemClassification() = default;

void TFormWebItemClassification::TradeChosen()
{
    // Writes into the row importItem is working on, which must still be in edit or insert state.
    // The row is posted later by importItem and not here.
    if (!DBLCTrade->currentText().isEmpty() && RepairsTable)
        RepairsTable->fieldByName(QStringLiteral("Trade"))->setValue(DBLCTrade->currentData().toInt());
}

void TFormWebItemClassification::SubTradeChosen()
{
    // As with the trade, the number goes straight to the pending row; an entry without text
    // changes nothing.
    if (!DBLCSubTrade->currentText().isEmpty() && RepairsTable)
        RepairsTable->fieldByName(QStringLiteral("SubTrade"))->setValue(DBLCSubTrade->currentData().toInt());
}

void TFormWebItemClassification::BBDoneClick()
{
    // The row is tested and not the two lists, so an overridden row that already has both numbers
    // passes without a new choice. A 0 counts as not chosen, and the dialog then stays open with a
    // message.
    if (RepairsTable && RepairsTable->fieldByName(QStringLiteral("Trade"))->asInteger() != 0 &&
        RepairsTable->fieldByName(QStringLiteral("SubTrade"))->asInteger() != 0) {
        done(orv::mrOk);
        return;
    }
    orv::InformUser(QStringLiteral("Please enter a Classification and Sub-Classification."));
}
