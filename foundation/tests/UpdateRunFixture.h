#pragma once
// A data root for the runs of the update window: a new data root pointed at, and the
// logs the runs would show recorded instead.

#include "foundation/SystemUpdate.h"
#include "foundation/tests/DataRootFixture.h"
#include "platform/core/MessageService.h"
#include "platform/testsupport/TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

namespace orv::test {

class UpdateRunTest : public ::testing::Test {
protected:
    TempDir dir;
    QString root;
    ScopedMessageRecorder rec;
    QStringList viewed; // the logs shown at the end of runs

    void SetUp() override
    {
        root = dir.file(QStringLiteral("root"));
        copyNewDataRoot(root, QString(), QString(), true);
        pointDataRootAt(root);
        SetUpdateLogViewer([this](const QString &path) { viewed << path; });
    }
    void TearDown() override
    {
        SetUpdateLogViewer({});
        pointDataRootAt(QString());
    }

    QString path(const QString &relative) const { return QDir(root).filePath(relative); }
    QString log() const { return QString::fromLatin1(readFile(path(QStringLiteral("errorlog.txt")))); }
};

} // namespace orv::test
