#pragma once
// The test warehouse (TestWarehouse.py) for one test: started on two free loopback ports,
// steered through the files of its work folder, stopped with SIGTERM and waited for.

#include "platform/db/MemTable.h"
#include "platform/db/TableText.h"
#include "platform/net/KRTFTPCommands.h"
#include "platform/testsupport/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace orv::test {

class TestWarehouse {
public:
    static constexpr const char *kFtpUser = "ftpuser";
    static constexpr const char *kFtpPassword = "ftp-secret-7";

    TestWarehouse()
    {
        setAccounts({QStringLiteral("%1:%2").arg(QLatin1String(kFtpUser), QLatin1String(kFtpPassword))});
        // The answer to a retrieval of the command file when nothing is queued.
        auto empty = orv::net::TKRTSetupCommand::CreateCommandTable();
        writeFile(work(QStringLiteral("kva_empty.bin")), wireForm(*empty));
        // Debian's own Python, where the Debian modules are installed.
        m_process.start(QStringLiteral("/usr/bin/python3"),
                        {QStringLiteral(ORV_TEST_WAREHOUSE_SCRIPT), m_dir.path()});
        if (!m_process.waitForStarted(kPatientWaitMs)) {
            ADD_FAILURE() << "the test warehouse did not start";
            return;
        }
        while (!m_process.canReadLine() && m_process.waitForReadyRead(kPatientWaitMs)) {
        }
        const QList<QByteArray> ports = m_process.readLine().trimmed().split(' ');
        if (ports.size() != 2) {
            ADD_FAILURE() << "the test warehouse did not give its ports: "
                          << m_process.readAllStandardError().constData();
            return;
        }
        loginPort = ports.at(0).toInt();
        ftpPort = ports.at(1).toInt();
    }
    ~TestWarehouse()
    {
        m_process.terminate();
        if (!m_process.waitForFinished(kPatientWaitMs))
            m_process.kill();
        m_process.waitForFinished(kPatientWaitMs);
    }
    TestWarehouse(const TestWarehouse &) = delete;
    TestWarehouse &operator=(const TestWarehouse &) = delete;

    int loginPort = 0;
    int ftpPort = 0;

    QString work(const QString &name) const { return m_dir.file(name); }
    QString home(const QString &name) const { return m_dir.file(QStringLiteral("home/") + name); }
    // The file `name` of the folder "C:\VIRTUAL\<folder>\".
    QString virtualFile(const QString &folder, const QString &name) const
    {
        return m_dir.file(QStringLiteral("virtual/") + folder.toUpper() + QLatin1Char('/') + name);
    }

    void setAccounts(const QStringList &lines) { writeLines(QStringLiteral("accounts.txt"), lines); }
    // One reply per login connection, in order.
    void setReplies(const QStringList &lines) { writeLines(QStringLiteral("login_replies.txt"), lines); }
    QStringList requests() const
    {
        QString text = QString::fromUtf8(readFile(work(QStringLiteral("login_requests.txt"))));
        QStringList lines = text.split(QStringLiteral("\r\n"));
        lines.removeAll(QString());
        return lines;
    }
    void setFlag(const char *name, bool on)
    {
        const QString path = work(QString::fromLatin1(name));
        if (on)
            writeFile(path, "1");
        else
            QFile::remove(path);
    }
    bool flagSet(const char *name) const { return QFile::exists(work(QString::fromLatin1(name))); }

    // Queues a command table for the next retrieval of the command file.
    void queueTable(orv::db::MemTable &table)
    {
        QDir queue(work(QStringLiteral("kva_queue")));
        const QString name = QStringLiteral("%1.bin").arg(queue.entryList(QDir::Files).size() + 1, 4, 10, QLatin1Char('0'));
        writeFile(queue.filePath(name), wireForm(table));
    }
    // The command tables stored so far, in order, in their wire form.
    QList<QByteArray> storedTables() const
    {
        QDir stored(work(QStringLiteral("kva_stored")));
        QList<QByteArray> result;
        for (const QString &name : stored.entryList(QDir::Files, QDir::Name))
            result << readFile(stored.filePath(name));
        return result;
    }
    // Reads a stored table with the program's reader.
    static std::unique_ptr<orv::db::MemTable> readTable(const QByteArray &wire)
    {
        auto table = orv::net::TKRTSetupCommand::CreateCommandTable();
        QByteArray copy = wire;
        QBuffer in(&copy);
        in.open(QIODevice::ReadOnly);
        orv::db::loadTableText(*table, in);
        return table;
    }
    static QByteArray wireForm(orv::db::MemTable &table)
    {
        QBuffer out;
        out.open(QIODevice::WriteOnly);
        table.first();
        orv::db::saveTableText(table, out, orv::db::mtfSaveData | orv::db::mtfSaveBlobs);
        return out.data();
    }

private:
    void writeLines(const QString &name, const QStringList &lines)
    {
        QByteArray bytes;
        for (const QString &l : lines)
            bytes += l.toUtf8() + "\r\n";
        writeFile(work(name), bytes);
    }

    TempDir m_dir;
    QProcess m_process;
};

} // namespace orv::test
