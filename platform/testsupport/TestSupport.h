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

} // namespace orv::test
