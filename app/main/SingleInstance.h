#pragma once
// One running copy of each edition per user and display of the machine. The first copy
// holds a lock named after the edition and the display in the user's own temporary folder
// (the operating system drops it when the copy ends, also after a crash) and listens on a
// local socket of the same name beside it; a second copy finds the lock taken, asks the
// first copy to come to the front and ends.
#include "platform/core/FileLock.h"

#include <QObject>
#include <QString>

class QLocalServer;

class SingleInstanceGuard : public QObject {
    Q_OBJECT
public:
    // `name` is the edition's name ("KVWindows", "KVContractor").
    explicit SingleInstanceGuard(const QString &name, QObject *parent = nullptr);
    ~SingleInstanceGuard() override;

    // True when this copy is the first one; it then listens for restore requests. Also true
    // when the user has no temporary folder of their own to keep the lock in.
    bool isFirstCopy() const { return m_unguarded || m_lock.isLocked(); }
    // The local server's name (a path); empty when unguarded.
    const QString &serverName() const { return m_serverName; }
    // Sends the running copy the restore request; false when it could not be reached.
    bool sendRestoreRequest() const;

signals:
    // A second copy asked the running one to come to the front.
    void restoreRequested();

private:
    void readRequests();
    QString m_serverName;
    orv::FileLock m_lock;
    QLocalServer *m_server = nullptr;
    bool m_unguarded = false;
};
