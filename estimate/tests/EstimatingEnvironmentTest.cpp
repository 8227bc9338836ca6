#include "app/core/Edition.h"
#include "app/core/tests/TestEdition.h"
#include "estimate/EstimatingEnvironment.h"
#include "estimate/EstimatingUtilities.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "platform/core/IniFile.h"
#include "platform/db/Session.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

namespace {

void setList(std::initializer_list<std::pair<const char *, int>> entries)
{
    ClearMRUClaims();
    size_t i = 0;
    for (const auto &[name, key] : entries)
        MRUClaims[i++] = TMRUClaim{QString::fromLatin1(name), key};
}

QStringList keys()
{
    QStringList out;
    for (const TMRUClaim &e : MRUClaims)
        out << e.ClaimName + QLatin1Char(':') + QString::number(e.ClaimKey);
    return out;
}

TEST(RecentClaims, AddingMovesTheClaimToTheFront)
{
    struct Case {
        const char *what;
        int key;
        QStringList expected;
    } cases[] = {
        {"first again", 1, {"A:1", "B:2", "C:3"}},
        {"second swaps", 2, {"B:2", "A:1", "C:3"}},
        {"third to front", 3, {"C:3", "A:1", "B:2"}},
        {"new drops third", 9, {"New:9", "A:1", "B:2"}},
    };
    for (const Case &c : cases) {
        setList({{"A", 1}, {"B", 2}, {"C", 3}});
        AddMRUClaim(QStringLiteral("New"), c.key);
        EXPECT_EQ(keys(), c.expected) << c.what;
    }
}

TEST(RecentClaims, NewNamesAreCutAndKnownClaimsKeepTheirName)
{
    ClearMRUClaims();
    EXPECT_EQ(keys(), QStringList({":-1", ":-1", ":-1"}));
    AddMRUClaim(QString(40, QLatin1Char('x')), 5);
    EXPECT_EQ(MRUClaims[0].ClaimName.size(), kMRUClaimNameLength);
    AddMRUClaim(QStringLiteral("Other"), 6);
    AddMRUClaim(QStringLiteral("Renamed"), 5);
    EXPECT_EQ(MRUClaims[0].ClaimName, QString(30, QLatin1Char('x')));
}

class LoginLogTest : public ::testing::Test {
protected:
    orv::test::TempDir root;
    void SetUp() override
    {
        orv::db::Session::instance().setAlias(kDataRootAlias, root.path());
        GetAliasDir(QStringLiteral("none")); // forget the cached alias folder
        CurrentUserName = QStringLiteral("SMITH");
    }
    void TearDown() override
    {
        orv::db::Session::instance().removeAlias(kDataRootAlias);
        CurrentUserName = QStringLiteral("FIXCLAIMS");
    }
    orv::IniFile log() const { return orv::IniFile(root.file(QStringLiteral("Log.ini"))); }
};

TEST_F(LoginLogTest, LinesGoUnderTheCountUntilTenThenTheOldestIsDropped)
{
    for (int i = 0; i < 10; ++i)
        i % 2 ? LogUserLogout() : LogUserLogin();
    EXPECT_EQ(log().readInteger("Log", "Count", -1), 10);
    EXPECT_TRUE(log().readString("Log", "0", "").startsWith("SMITH logged IN on "));
    EXPECT_TRUE(log().readString("Log", "9", "").startsWith("SMITH logged OUT on "));
    EXPECT_TRUE(log().readString("Log", "0", "").contains(" at "));

    log().writeString("Log", "1", "second line");
    CurrentUserName = QStringLiteral("JONES");
    LogUserLogin();
    EXPECT_EQ(log().readInteger("Log", "Count", -1), 10);
    EXPECT_EQ(log().readString("Log", "0", ""), "second line");
    EXPECT_TRUE(log().readString("Log", "9", "").startsWith("JONES logged IN on "));
    EXPECT_FALSE(log().valueExists("Log", "10"));
}

TEST_F(LoginLogTest, ACountAboveTenBehavesAsAFullLog)
{
    log().writeInteger("Log", "Count", 25);
    log().writeString("Log", "5", "six");
    LogUserLogout();
    EXPECT_EQ(log().readInteger("Log", "Count", -1), 25);
    EXPECT_EQ(log().readString("Log", "4", ""), "six");
    EXPECT_EQ(log().readString("Log", "5", ""), "");
    EXPECT_TRUE(log().readString("Log", "9", "").startsWith("SMITH logged OUT on "));
}

TEST_F(LoginLogTest, AMissingDataRootIsSwallowed)
{
    orv::db::Session::instance().setAlias(kDataRootAlias, root.file(QStringLiteral("gone")));
    GetAliasDir(QStringLiteral("none"));
    LogUserLogin();
    EXPECT_FALSE(QFile::exists(root.file(QStringLiteral("gone/Log.ini"))));
}

TEST(ResourceLibrary, NamedByEditionAndBrand)
{
    struct Case {
        Edition edition;
        int brand;
        const char *expected;
    } cases[] = {
        {Edition::Adjuster, 0, "KVW_RES.DLL"},
        {Edition::Adjuster, BrandGrelland, "KVW_RESG.DLL"},
        {Edition::Adjuster, BrandNemra, "KVW_RES.DLL"},
        {Edition::Contractor, BrandGrelland, "DORV_RES.DLL"},
    };
    for (const Case &c : cases) {
        TestEdition = c.edition;
        InstallationBrand = c.brand;
        EXPECT_EQ(GetResourceDllName(), c.expected);
    }
    TestEdition = Edition::Adjuster;
    InstallationBrand = 0;
}

} // namespace
