#pragma once
// Points TMPDIR at a folder of the test's own while it lives (the programs' work folders
// live in the user's temporary folder).

#include <QByteArray>
#include <QString>
#include <QTemporaryDir>

namespace orv::test {

class OwnTempFolder {
public:
    OwnTempFolder() : m_old(qgetenv("TMPDIR")) { qputenv("TMPDIR", m_dir.path().toLocal8Bit()); }
    ~OwnTempFolder()
    {
        if (m_old.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", m_old);
    }
    OwnTempFolder(const OwnTempFolder &) = delete;
    OwnTempFolder &operator=(const OwnTempFolder &) = delete;
    QString path() const { return m_dir.path(); }

private:
    QTemporaryDir m_dir;
    QByteArray m_old;
};

} // namespace orv::test
