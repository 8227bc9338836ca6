#pragma once
// Points the engine's private folder at a test's own folder for the test's lifetime, and
// back afterwards. A test program runs all its tests in one process, so the folder an
// earlier test left set may be gone by now: then the system's temporary folder is put
// back instead of a folder that no longer exists.

#include "platform/db/Session.h"

#include <QDir>
#include <QFileInfo>
#include <QString>

namespace orv::test {

class ScopedPrivateDir {
public:
    explicit ScopedPrivateDir(const QString &dir) : m_previous(db::Session::instance().privateDir())
    {
        QDir().mkpath(dir);
        db::Session::instance().setPrivateDir(dir);
    }
    ~ScopedPrivateDir()
    {
        db::Session::instance().setPrivateDir(QFileInfo(m_previous).isDir() ? m_previous : QDir::tempPath());
    }
    ScopedPrivateDir(const ScopedPrivateDir &) = delete;
    ScopedPrivateDir &operator=(const ScopedPrivateDir &) = delete;

private:
    QString m_previous;
};

} // namespace orv::test
