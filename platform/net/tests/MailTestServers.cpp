/*
 * Runs aiosmtpd and dovecot as child processes on loopback, each for as long as its server object
 * lives. A constructor prepares the files its server needs, then repeats one cycle: start the
 * process, wait until that very process listens, and otherwise stop it and choose new ports. When
 * the last attempt fails, a test failure is recorded but the constructor still returns, so the
 * object then exists without a working server. Mail that arrives over SMTP is read back from a
 * Maildir through a Python script that prints JSON; mail for POP3 is written straight into the
 * Maildir that dovecot serves.
 */
#include "platform/net/tests/MailTestServers.h"
#include "platform/testsupport/InstalledTools.h"
#include "platform/testsupport/TestSupport.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QTcpServer>

#include <gtest/gtest.h>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv::test {

namespace {

QString script(const char *name) { return QStringLiteral(ORV_MAIL_TEST_SCRIPTS "/") + QLatin1String(name); }

// True when the process `pid` itself holds a socket listening on the loopback port: a
// connection alone could reach another test program's server that took the port first.
bool listensOn(qint64 pid, int port)
{
    // Works in two steps: the kernel's TCP table gives the inodes of the sockets that listen on
    // the port, and the links under the process's fd folder show whether it holds one of them.
    QSet<QByteArray> inodes;
    QFile tcp(QStringLiteral("/proc/net/tcp"));
    if (!tcp.open(QIODevice::ReadOnly))
        return false;
    const QByteArray local = "0100007F:" + QByteArray::number(port, 16).toUpper().rightJustified(4, '0');
    tcp.readLine(); // the heading
    while (!tcp.atEnd()) {
        // The columns are padded with a varying number of spaces; simplified() reduces each run to
        // one, so that a field keeps its index: 1 is the local address, 3 the state and 9 the
        // inode.
        const QList<QByteArray> f = tcp.readLine().simplified().split(' ');
        if (f.size() > 9 && f[1] == local && f[3] == "0A") // LISTEN
            inodes.insert("socket:[" + f[9] + "]");
    }
    if (inodes.isEmpty())
        return false;
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    // Links to sockets do not lead to regular files, so QDir::System is needed to have them
    // listed. A process that has ended has no such folder; the list is then empty and the answer
    // false.
    for (const QString &fd : fds.entryList(QDir::Files | QDir::System)) {
        char target[64];
        // readlink writes no terminating zero, which is why the length is passed on below. A
        // target longer than the buffer is cut off and simply matches no socket name.
        const ssize_t n = ::readlink(QFile::encodeName(fds.filePath(fd)).constData(), target, sizeof target);
        if (n > 0 && inodes.contains(QByteArray(target, qsizetype(n))))
            return true;
    }
    return false;
}

// Returns true once `proc` listens on the port, and false as soon as it has ended or when
// kPatientWaitMs runs out. The 50 ms wait also sets the pace of the polling.
bool waitForPort(int port, QProcess &proc)
{
    const QDeadlineTimer deadline(kPatientWaitMs);
    while (!deadline.hasExpired()) {
        if (listensOn(proc.processId(), port))
            return true;
        // Also notices the server's end: its state is not updated while this waits.
        if (proc.state() == QProcess::NotRunning || proc.waitForFinished(50))
            return false;
    }
    return false;
}

// How often a server is started on new ports before its test fails.
constexpr int kStartAttempts = 3;

// Asks the process to end and kills it only when it has not done so within kPatientWaitMs. A
// process that is not running is left alone, so this may be called after a failed start too.
void stopWithSigterm(QProcess &proc)
{
    if (proc.state() == QProcess::NotRunning)
        return;
    proc.terminate();
    if (!proc.waitForFinished(kPatientWaitMs)) {
        proc.kill();
        proc.waitForFinished(5000);
    }
}

} // namespace

QString DebianPython() { return QStringLiteral("/usr/bin/python3"); }

int FreeLoopbackPort()
{
    // Port 0 lets the system choose. The listener closes on return, so the number is only a
    // suggestion: another process can take it before the caller's server does, which is why the
    // callers retry. 0 is returned when listening fails.
    QTcpServer server;
    if (!server.listen(QHostAddress::LocalHost, 0)) {
        ADD_FAILURE() << "no free port";
        return 0;
    }
    return server.serverPort();
}

TestCertificate MakeTestCertificate(const QString &folder)
{
    TestCertificate c{QDir(folder).filePath(QStringLiteral("cert.pem")), QDir(folder).filePath(QStringLiteral("key.pem"))};
    runInstalledTool(QStringLiteral("openssl"),
                     {QStringLiteral("req"), QStringLiteral("-x509"), QStringLiteral("-newkey"), QStringLiteral("rsa:2048"),
                      QStringLiteral("-nodes"), QStringLiteral("-keyout"), c.key, QStringLiteral("-out"), c.cert,
                      QStringLiteral("-days"), QStringLiteral("2"), QStringLiteral("-subj"), QStringLiteral("/CN=localhost"),
                      QStringLiteral("-addext"), QStringLiteral("subjectAltName=IP:127.0.0.1,DNS:localhost")});
    return c;
}

// ---- SMTP ----

SmtpTestServer::SmtpTestServer(const QString &folder)
    : m_maildir(QDir(folder).filePath(QStringLiteral("smtp-maildir"))), m_port(FreeLoopbackPort())
{
    QDir().mkpath(folder);
    // The arguments are given as a function and not as a list because start() may change m_port:
    // each attempt calls it again and gets the port of that attempt.
    start([this] {
        return QStringList{QStringLiteral("-m"), QStringLiteral("aiosmtpd"), QStringLiteral("-n"), QStringLiteral("-l"),
                           QStringLiteral("127.0.0.1:%1").arg(m_port), QStringLiteral("-c"),
                           QStringLiteral("aiosmtpd.handlers.Mailbox"), m_maildir};
    });
}

SmtpTestServer::SmtpTestServer(const QString &folder, const Options &options)
    : m_maildir(QDir(folder).filePath(QStringLiteral("smtp-maildir"))), m_port(FreeLoopbackPort())
{
    QDir().mkpath(folder);
    // Made once, before the first attempt: a retry changes only the port, and the certificate does
    // not depend on it.
    if (options.starttls)
        m_cert = MakeTestCertificate(folder);
    start([&] {
        QStringList args{script("smtp_server.py"), QString::number(m_port), m_maildir};
        if (options.starttls)
            args << QStringLiteral("--tls") << m_cert.cert << m_cert.key;
        if (options.requireTls)
            args << QStringLiteral("--require-tls");
        // The password is passed on only together with a user name; without one the server is
        // started without sign-in, whatever the password holds.
        if (!options.user.isEmpty())
            args << QStringLiteral("--user") << options.user << options.password;
        if (options.authInClear)
            args << QStringLiteral("--auth-in-clear");
        return args;
    });
}

void SmtpTestServer::start(const std::function<QStringList()> &arguments)
{
    m_proc.setProcessChannelMode(QProcess::MergedChannels);
    // Another test program running at the same time may take the free port first: the
    // server then stops, and another port is tried.
    for (int attempt = 1;; ++attempt) {
        m_proc.start(DebianPython(), arguments());
        if (waitForPort(m_port, m_proc))
            return;
        // With three attempts, the first two failures lead to a new port and the third is
        // reported. The merged channels put the server's error output into the text that readAll
        // returns.
        if (attempt == kStartAttempts) {
            ADD_FAILURE() << "the SMTP server did not start: " << m_proc.readAll().constData();
            return;
        }
        // The wait may have run out with the process still alive, and a QProcess cannot be started
        // again while it runs.
        stopWithSigterm(m_proc);
        m_port = FreeLoopbackPort();
    }
}

SmtpTestServer::~SmtpTestServer() { stopWithSigterm(m_proc); }

QJsonArray SmtpTestServer::messages(const QString &attachmentsTo) const
{
    // Without the folder for new mail there is nothing to read, and the script is not run.
    if (!QDir(m_maildir).exists(QStringLiteral("new")))
        return {};
    QStringList args{script("read_mail.py"), m_maildir};
    if (!attachmentsTo.isEmpty())
        args << attachmentsTo;
    const QString out = runInstalledTool(DebianPython(), args);
    // Output that is not a JSON array gives an empty array here.
    return QJsonDocument::fromJson(out.toUtf8()).array();
}

// ---- POP3 ----

Pop3TestServer::Pop3TestServer(const QString &, const QString &password)
    // dovecot's login, authentication and mail processes run as other users and must reach
    // the sockets, the password file and the mailbox: the server's files live in a folder
    // of their own directly in the temporary folder, open to all, removed with the server.
    : m_run(std::make_unique<QTemporaryDir>(QDir::temp().filePath(QStringLiteral("orv-dovecot-XXXXXX")))),
      m_port(FreeLoopbackPort()), m_tlsPort(FreeLoopbackPort())
{
    const QString folder = m_run->path();
    m_folder = folder;
    m_config = QDir(folder).filePath(QStringLiteral("dovecot.conf"));
    ::chmod(QFile::encodeName(folder).constData(), 0755);
    const QDir dir(folder);
    m_cert = MakeTestCertificate(folder);
    // A Maildir needs all three folders: deliver() writes into tmp and renames into new, and the
    // server moves messages on to cur.
    for (const char *sub : {"Maildir/new", "Maildir/cur", "Maildir/tmp", "home", "state", "run"})
        dir.mkpath(QLatin1String(sub));
    // One line in the format of a passwd file, with the fields after the password left empty. The
    // password is stored in clear behind {PLAIN}; a colon in it would end the field early.
    writeFile(dir.filePath(QStringLiteral("passwd")), (user() + QStringLiteral(":{PLAIN}") + password + QStringLiteral("::::::\n")).toUtf8());

    // Run as root (as the tests may be), dovecot wants its own unprivileged users for the
    // login and internal processes and refuses mail access as root; otherwise everything
    // runs as the current user.
    QString loginUser, internalUser;
    uid_t mailUid = ::getuid();
    gid_t mailGid = ::getgid();
    if (::getuid() == 0) {
        loginUser = QStringLiteral("dovenull");
        internalUser = QStringLiteral("dovecot");
        if (const passwd *pw = ::getpwnam("dovecot")) {
            mailUid = pw->pw_uid;
            mailGid = pw->pw_gid;
        }
        // Handing over the folders is enough for messages delivered later by the test's own user:
        // moving or deleting a file takes write permission on its folder, not on the file.
        for (const char *sub : {"Maildir", "Maildir/new", "Maildir/cur", "Maildir/tmp", "home"})
            if (::chown(QFile::encodeName(dir.filePath(QLatin1String(sub))).constData(), mailUid, mailGid) != 0)
                ADD_FAILURE() << "cannot hand the mailbox to dovecot";
    } else {
        const passwd *pw = ::getpwuid(::getuid());
        loginUser = internalUser = QString::fromLocal8Bit(pw ? pw->pw_name : "");
    }
    const QString f = dir.absolutePath();
    // The ports were free when chosen, but another test program running at the same time
    // may take one before dovecot does: dovecot then stops, and new ports are tried.
    for (int attempt = 1;; ++attempt) {
        // Written anew for each attempt, because the ports are part of it. The first arg() call
        // fills %1 to %5 in one pass; each later call fills the lowest number left, so uid, gid
        // and the two ports must stay in this order.
        const QString config = QStringLiteral(R"(base_dir = %1/run
state_dir = %1/state
log_path = %1/dovecot.log
protocols = pop3
listen = 127.0.0.1
ssl = yes
ssl_cert = <%2
ssl_key = <%3
disable_plaintext_auth = no
auth_mechanisms = plain
mail_location = maildir:%1/Maildir
first_valid_uid = 0
default_login_user = %4
default_internal_user = %5
passdb {
  driver = passwd-file
  args = %1/passwd
}
userdb {
  driver = static
  args = uid=%6 gid=%7 home=%1/home
}
service pop3-login {
  chroot =
  inet_listener pop3 {
    address = 127.0.0.1
    port = %8
  }
  inet_listener pop3s {
    address = 127.0.0.1
    port = %9
    ssl = yes
  }
}
service anvil {
  chroot =
}
)")
                                   .arg(f, m_cert.cert, m_cert.key, loginUser, internalUser)
                                   .arg(mailUid)
                                   .arg(mailGid)
                                   .arg(m_port)
                                   .arg(m_tlsPort);
        writeFile(m_config, config.toUtf8());
        // The server's output goes to the test's own output and cannot be read from m_proc, so a
        // failed start is reported from dovecot's log file.
        m_proc.setProcessChannelMode(QProcess::ForwardedChannels);
        // -F keeps dovecot in the foreground. Otherwise it would detach, and m_proc would no
        // longer be the process that waitForPort looks for and the destructor stops.
        m_proc.start(QStringLiteral("dovecot"), {QStringLiteral("-F"), QStringLiteral("-c"), m_config});
        if (waitForPort(m_port, m_proc) && waitForPort(m_tlsPort, m_proc))
            break;
        if (attempt == kStartAttempts) {
            ADD_FAILURE() << "dovecot did not start: " << readFile(dir.filePath(QStringLiteral("dovecot.log"))).constData();
            break;
        }
        stopWithSigterm(m_proc);
        m_port = FreeLoopbackPort();
        m_tlsPort = FreeLoopbackPort();
    }
}

Pop3TestServer::~Pop3TestServer()
{
    if (m_proc.state() != QProcess::NotRunning) {
        // doveadm finds the running server through the same configuration. If the server is still
        // there after the wait, it gets a signal. It has to be gone before the members are
        // destroyed, since m_run removes the folder it works in.
        QProcess::execute(QStringLiteral("doveadm"), {QStringLiteral("-c"), m_config, QStringLiteral("stop")});
        if (!m_proc.waitForFinished(kPatientWaitMs))
            stopWithSigterm(m_proc);
    }
}

void Pop3TestServer::deliver(const QByteArray &message)
{
    const QDir dir(m_folder);
    // The counter keeps names apart within one second: the second and third message differ in M2
    // and M3 even when the time and the process are the same.
    const QString name = QStringLiteral("%1.M%2P%3.test").arg(QDateTime::currentSecsSinceEpoch()).arg(++m_delivered).arg(::getpid());
    const QString tmp = dir.filePath(QStringLiteral("Maildir/tmp/") + name);
    writeFile(tmp, message);
    // The message appears in new only when it is complete. Written there directly, it could be
    // picked up half finished by a session that is reading the mailbox.
    QFile::rename(tmp, dir.filePath(QStringLiteral("Maildir/new/") + name));
}

void Pop3TestServer::deliverBuilt(const QString &subject, const QString &from, const QString &date, const QString &body,
                                  const QList<QPair<QString, QByteArray>> &attachments)
{
    QJsonArray files;
    // JSON strings hold text, so the attachment's bytes travel as base64.
    for (const auto &a : attachments)
        files.append(QJsonArray{a.first, QString::fromLatin1(a.second.toBase64())});
    const QJsonObject wanted{{QStringLiteral("subject"), subject}, {QStringLiteral("from"), from},
                           {QStringLiteral("date"), date},       {QStringLiteral("body"), body},
                           {QStringLiteral("attachments"), files}};
    QProcess p;
    p.start(DebianPython(), {script("build_mail.py")});
    p.write(QJsonDocument(wanted).toJson());
    // Marks the end of the script's input; a reader that waits for the end would otherwise not
    // finish. The data itself is written while waitForFinished runs.
    p.closeWriteChannel();
    if (!p.waitForFinished(kPatientWaitMs) || p.exitCode() != 0) {
        ADD_FAILURE() << "build_mail.py failed: " << p.readAllStandardError().constData();
        return;
    }
    deliver(p.readAllStandardOutput());
}

int Pop3TestServer::mailboxSize() const
{
    const QDir dir(m_folder);
    // Counts both folders because the server moves a message from new to cur once a session has
    // seen it. A file still in tmp is not yet delivered and does not count.
    return int(QDir(dir.filePath(QStringLiteral("Maildir/new"))).entryList(QDir::Files).size() +
               QDir(dir.filePath(QStringLiteral("Maildir/cur"))).entryList(QDir::Files).size());
}

} // namespace orv::test
