// Another workstation for the tests of the shared routines between programs.
// Usage:
//   orv_foundation_tool lock CLAIMDIR NUMBER USER      lock the claim as USER and wait
//   orv_foundation_tool try CLAIMDIR NUMBER            try to lock the claim, print the
//                                                      outcome ("locked" or the warning)
//   orv_foundation_tool hold-table NETDIR FOLDER TABLE USER   keep the table open
//   orv_foundation_tool count CLAIMDIR COUNTER N       N times: lock the claim, add one to
//                                                      the number in COUNTER, unlock; print
//                                                      how many times it held the lock
//   orv_foundation_tool draw ROOT NETDIR SLOT N        draw N numbers of global counter
//                                                      SLOT; print each, or "refused" and the
//                                                      message of a draw that stopped; then
//                                                      "done"
//   orv_foundation_tool write-prefs ROOT USER N        write N preferences K0.. of USER
// A waiting program prints "ready" once it holds what it was asked to hold, then waits
// until its standard input closes (a lock is then released) or it is killed.

#include "foundation/ClaimFiles.h"
#include "foundation/Counters.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/UserPrefs.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/NetLocks.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"

#include <QCoreApplication>
#include <QFile>

#include <iostream>
#include <string>

namespace {

void waitForRelease()
{
    std::cout << "ready" << std::endl;
    std::string line;
    std::getline(std::cin, line);
}

// One locked update of the counter file: read, add one, write.
void bumpCounter(const QString &path)
{
    QFile in(path);
    int value = 0;
    if (in.open(QIODevice::ReadOnly))
        value = in.readAll().trimmed().toInt();
    in.close();
    QFile out(path);
    if (out.open(QIODevice::WriteOnly | QIODevice::Truncate))
        out.write(QByteArray::number(value + 1));
}

// Draws numbers from the global counter table, as a workstation making new records does.
int drawNumbers(const QStringList &a, orv::RecordingMessageService &messages)
{
    orv::db::Session::instance().setAlias(QLatin1String(kDataRootAlias), a[2]);
    orv::db::Session::instance().setNetDir(a[3]);
    const int slot = a[4].toInt();
    const int draws = a[5].toInt();
    for (int i = 0; i < draws; ++i) {
        try {
            std::cout << GetGAutoInc(slot) << '\n';
        } catch (const orv::Exception &e) {
            if (!e.isSilent())
                throw;
            const QStringList shown = messages.texts();
            std::cout << "refused " << (shown.isEmpty() ? QString() : shown.last().simplified()).toStdString() << '\n';
            messages.clear();
        }
    }
    std::cout << "done" << std::endl;
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList a = app.arguments();
    if (a.size() < 4)
        return 2;
    orv::ScopedMessageRecorder rec;
    try {
        const QString cmd = a[1];
        if (cmd == QLatin1String("lock") && a.size() >= 5) {
            CurrentUserName = a[4];
            if (!LockClaim(a[2], a[3])) {
                std::cout << "failed " << rec->texts().join(QLatin1Char('|')).toStdString() << std::endl;
                return 1;
            }
            waitForRelease();
            UnlockClaim();
            return 0;
        }
        if (cmd == QLatin1String("try")) {
            const bool locked = LockClaim(a[2], a[3]);
            std::cout << (locked ? std::string("locked") : rec->texts().join(QLatin1Char('|')).toStdString())
                      << std::endl;
            UnlockClaim();
            return 0;
        }
        if (cmd == QLatin1String("hold-table") && a.size() >= 6) {
            orv::db::NetLocks::instance().setUserName(a[5]);
            orv::db::Session::instance().setNetDir(a[2]);
            orv::db::Table t(a[3], a[4]);
            t.open();
            waitForRelease();
            return 0;
        }
        if (cmd == QLatin1String("draw") && a.size() >= 6)
            return drawNumbers(a, *rec);
        if (cmd == QLatin1String("write-prefs") && a.size() >= 5) {
            orv::db::Session::instance().setAlias(QLatin1String(kDataRootAlias), a[2]);
            CurrentUserName = a[3];
            for (int i = 0; i < a[4].toInt(); ++i)
                WriteUserPrefString(QStringLiteral("K%1").arg(i), QString::number(i));
            return 0;
        }
        if (cmd == QLatin1String("count") && a.size() >= 5) {
            int held = 0;
            for (int i = 0; i < a[4].toInt(); ++i) {
                if (!LockClaim(a[2], QStringLiteral("1")))
                    continue;
                ++held;
                bumpCounter(a[3]);
                UnlockClaim();
            }
            std::cout << held << std::endl;
            return 0;
        }
    } catch (const std::exception &e) {
        std::cout << "error " << e.what() << std::endl;
        return 1;
    }
    return 2;
}
