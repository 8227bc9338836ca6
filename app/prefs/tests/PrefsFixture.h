#pragma once
// A new data root for each test, a user of its own, and a message recorder.

#include "appcore/PreferenceServices.h"
#include "controls/DateText.h"
#include "foundation/CurrentUser.h"
#include "foundation/UserPrefs.h"
#include "foundation/tests/DataRootFixture.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageService.h"

#include <gtest/gtest.h>

class PrefsFixture : public ::testing::Test {
protected:
    orv::test::TempDir dir;
    QString root;
    orv::ScopedMessageRecorder rec;

    void SetUp() override
    {
        root = dir.file("root");
        orv::test::copyNewDataRoot(root);
        orv::test::pointDataRootAt(root);
        CurrentUserName = QStringLiteral("PREFUSER");
        CurrentUserID = 7;
    }
    void TearDown() override
    {
        orv::test::pointDataRootAt(QString());
        CurrentUserName = QStringLiteral("FIXCLAIMS");
        CurrentUserID = -1;
        PreferenceServicesRegistry() = {};
        orv::controls::SetShortDateFormat(QStringLiteral("MM/DD/YYYY"));
        orv::controls::SetDatePivot(2030);
    }
    // The current user's stored text of `key`, "<missing>" when there is none.
    QString stored(const QString &key) const
    {
        if (IsUserSecretKey(key))
            return orv::IniFile(UserSecretsFileName()).readString(UserSecretsSection(), key, "<missing>");
        return orv::IniFile(root + "/UserP.ini").readString(CurrentUserName, key, "<missing>");
    }
    void store(const QString &key, const QString &value) { WriteUserPrefString(key, value); }
};
