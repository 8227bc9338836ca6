#pragma once
// Small helpers shared by the tests.

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace orv::test {

// How long a test waits for something the event loop is to bring about. It is only the
// bound on a failing wait (a passing one returns as soon as the condition holds), so it
// is generous: programs share a loaded machine with other tests.
inline constexpr int kPatientWaitMs = 30000;

// Points TMPDIR at the system's memory-backed folder (/dev/shm) when it is writable and has
// room, unless the caller chose a TMPDIR: the table engine and the file routines force
// their writes to disk, which costs a test on a disk most of its time and which no test
// needs (a test cannot lose power half-way; a killed process leaves the same files in
// memory as on disk). Called first by the tests' main(), so that every folder and every
// second process of the test program uses it.
void useMemoryTempFolder();

// A fresh temporary folder for one test, removed afterwards.
class TempDir {
public:
    TempDir();
    QString path() const { return m_dir.path(); }
    QString file(const QString &name) const { return m_dir.filePath(name); }

private:
    QTemporaryDir m_dir;
};

// Writes `bytes` to `path`, creating folders as needed.
void writeFile(const QString &path, const QByteArray &bytes);
QByteArray readFile(const QString &path);
// The PNG file of a picture of `width` x `height` pixels filled with `color`.
QByteArray pngBytes(int width, int height, Qt::GlobalColor color);
// A WAV sound file of `milliseconds` of a quiet tone (8 kHz, 16-bit mono).
QByteArray wavBytes(int milliseconds);
// Copies the folder `from` with everything below it into `to` (made when missing).
void copyFolder(const QString &from, const QString &to);

// The processor time the calling thread has used since the timer was made, in
// milliseconds: the bound of a test that guards against work out of proportion (a damaged
// file read for ever, a quadratic walk) is measured in it, so that a loaded machine, on which
// the same work takes longer by the clock, does not fail the test.
class ThreadCpuTimer {
public:
    ThreadCpuTimer();
    qint64 elapsed() const;

private:
    qint64 m_startNs;
};

} // namespace orv::test
