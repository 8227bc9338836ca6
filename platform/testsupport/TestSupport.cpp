/*
 * Gives the tests their temporary folders, file helpers, small generated PNG and WAV files, a
 * processor-time clock and a way to run outside tools. The choice of temporary folder works
 * through the TMPDIR variable, so it has to be made before the first temporary folder is created.
 * A tool that cannot be run is reported as a failure of the running test, not thrown.
 */
#include "platform/testsupport/TestSupport.h"
#include "platform/testsupport/InstalledTools.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

#include <time.h>

#include <sys/statvfs.h>
#include <unistd.h>

namespace orv::test {

void useMemoryTempFolder()
{
    if (!qEnvironmentVariableIsEmpty("TMPDIR"))
        return;
    const char *memory = "/dev/shm";
    // Room for the test programs that run side by side, with a margin for the system.
    const unsigned long long kRoomNeeded = 2ULL << 30;
    // The free blocks are widened to 64 bits before the multiplication, so the product cannot
    // wrap. The limit of 2ULL << 30 is 2 GiB; with less than that free, TMPDIR stays unset.
    struct statvfs fs {};
    if (::statvfs(memory, &fs) != 0 || ::access(memory, W_OK | X_OK) != 0 ||
        static_cast<unsigned long long>(fs.f_bavail) * fs.f_frsize < kRoomNeeded)
        return;
    qputenv("TMPDIR", memory);
}

// QDir::tempPath() reads TMPDIR at this moment, and QTemporaryDir replaces the X's with characters
// that make the name unique.
TempDir::TempDir() : m_dir(QDir::tempPath() + QStringLiteral("/orvtest-XXXXXX")) {}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile f(path);
    if (f.open(QIODevice::WriteOnly))
        f.write(bytes);
}

// A file that cannot be opened gives the same empty result as an empty file.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray pngBytes(int width, int height, Qt::GlobalColor color)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

QByteArray wavBytes(int milliseconds)
{
    // 8000 samples a second are 8 a millisecond: 100 ms make 800 samples and 1600 bytes.
    const quint32 samples = quint32(milliseconds) * 8;
    QByteArray pcm;
    for (quint32 i = 0; i < samples; ++i) {
        // A square wave of 20 samples up and 20 down; 8000 / 40 gives 200 Hz.
        const qint16 s = qint16(i % 40 < 20 ? 2000 : -2000);
        pcm.append(char(s & 0xFF)).append(char((s >> 8) & 0xFF));
    }
    QByteArray wav;
    auto u32 = [&wav](quint32 v) {
        for (int i = 0; i < 4; ++i)
            wav.append(char((v >> (8 * i)) & 0xFF));
    };
    auto u16 = [&wav](quint16 v) { wav.append(char(v & 0xFF)).append(char(v >> 8)); };
    wav += "RIFF";
    // The RIFF size leaves out its own first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8
    // for the data header make 36. With 1600 sound bytes it is 1636.
    u32(36 + quint32(pcm.size()));
    wav += "WAVEfmt ";
    u32(16);
    u16(1);     // PCM
    u16(1);     // mono
    u32(8000);  // samples a second
    u32(16000); // bytes a second
    u16(2);
    u16(16);
    wav += "data";
    u32(quint32(pcm.size()));
    return wav + pcm;
}

namespace {
// The clock belongs to the calling thread, so a timer has to be read on the thread that made it.
qint64 threadCpuNs()
{
    timespec now {};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return qint64(now.tv_sec) * 1000000000 + now.tv_nsec;
}
} // namespace

ThreadCpuTimer::ThreadCpuTimer() : m_startNs(threadCpuNs()) {}

qint64 ThreadCpuTimer::elapsed() const
{
    return (threadCpuNs() - m_startNs) / 1000000;
}

void copyFolder(const QString &from, const QString &to)
{
    QDir().mkpath(to);
    const QDir source(from);
    // Hidden entries are asked for explicitly, and leaving out "." and ".." keeps the recursion
    // from entering the same folder again.
    for (const QFileInfo &entry : source.entryInfoList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot)) {
        const QString target = QDir(to).filePath(entry.fileName());
        if (entry.isDir())
            copyFolder(entry.filePath(), target);
        else
            QFile::copy(entry.filePath(), target);
    }
}

QString runInstalledTool(const QString &tool, const QStringList &args)
{
    const QString program = QStandardPaths::findExecutable(tool);
    if (program.isEmpty()) {
        ADD_FAILURE() << tool.toStdString() << " is not installed: scripts/install-deps.sh installs it";
        return QString();
    }
    QProcess p;
    p.start(program, args);
    // A program that could not be started also makes waitForFinished() return false, so it ends
    // here as well.
    if (!p.waitForFinished(60000) || p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        ADD_FAILURE() << tool.toStdString() << " " << args.join(QLatin1Char(' ')).toStdString() << " failed: "
                      << p.readAllStandardError().toStdString();
        return QString();
    }
    return QString::fromUtf8(p.readAllStandardOutput());
}

} // namespace orv::test
