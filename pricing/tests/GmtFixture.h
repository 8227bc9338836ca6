#pragma once
// The pricing fixture with GMTs that name their databases, a private folder of the test's
// own (where archives are unpacked), and helpers for the GMTs' id tables.
#include "platform/db/tests/ScopedPrivateDir.h"
#include "platform/db/Session.h"
#include "platform/zip/tests/ZipTestSupport.h"
#include "pricing/tests/PricingFixture.h"

namespace orv::test {

inline const QString kBuilding = QStringLiteral("ORVANE Commercial/Residential");
inline const QString kOther = QStringLiteral("Other Building");

inline void setIdField(const QString &gmtDir, const char *field, const QString &value)
{
    orv::db::Table id(gmtDir, QStringLiteral("ID.DB"));
    id.open();
    id.edit();
    id.fieldByName(QLatin1String(field))->setAsString(value);
    id.post();
}

inline QString idField(const QString &gmtDir, const char *field)
{
    orv::db::Table id(gmtDir, QStringLiteral("ID.DB"));
    id.open();
    return id.fieldByName(QLatin1String(field))->asString();
}

class GmtTest : public PricingTest {
protected:
    QString privateDir, building, other;
    std::optional<orv::test::ScopedPrivateDir> privateDirInUse;

    void SetUp() override
    {
        PricingTest::SetUp();
        privateDir = dir.file(QStringLiteral("private"));
        privateDirInUse.emplace(privateDir);
        building = QDir(root).filePath(QStringLiteral("db.1"));
        other = QDir(root).filePath(QStringLiteral("db.2"));
        // Each GMT names its database, as the delivered ones do.
        for (const auto &[folder, database] : {std::pair{"db.1", &kBuilding}, std::pair{"db.2", &kOther}}) {
            const QDir db(QDir(root).filePath(QLatin1String(folder)));
            for (const QString &gmt : db.entryList({QStringLiteral("gmt.*")}, QDir::Dirs))
                setIdField(db.filePath(gmt), "Parent", *database);
        }
        registry->Rescan();
    }

    void TearDown() override
    {
        privateDirInUse.reset();
        PricingTest::TearDown();
    }
};

} // namespace orv::test
