// The vendor's delivered files taken into the engine: dBase tables written by an
// independent writer and Paradox tables, all or none, again when a file is newer.
#include "contents/VendorTables.h"

#include "contents/DataWare.h"
#include "foundation/MakeDataRoot.h"
#include "foundation/tests/ClaimFixture.h"
#include "foundation/WorkstationSettings.h"
#include "platform/core/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/TableOps.h"
#include "platform/dbase/tests/DbaseFixtures.h"
#include "platform/paradox/tests/ParadoxFixtures.h"

#include <QFile>

namespace {

using namespace orv::test;
using orv::dbasetest::field;

class VendorTablesTest : public OneClaimDataRoot {
protected:
    QString folder;
    const QDateTime delivered{QDate(2004, 3, 15), QTime(10, 0)};

    void SetUp() override
    {
        makeClaim({"CLAIMS.DB"}, {}, {});
        SetWorkstationSettingsFile(root.file("Workstation.ini"));
        folder = root.file("DATAWARE/Version.1"); // found whatever its case
        QDir().mkpath(folder);
        writeQuery("ZT-100");
        orv::dbasetest::xbaseCreate(
            QDir(folder).filePath("VPrice.dbf"),
            {field("MFG", 'C', 4), field("TYPE", 'C', 4), field("MODEL", 'C', 20), field("VCODE", 'C', 3),
             field("VNAME", 'C', 30), field("VCOST", 'N', 10, 2), field("VDATE", 'D', 8)},
            QJsonArray{QJsonObject{{"deleted", false},
                                   {"values", QJsonArray{"ZEN", "TV", "ZT-100", "A12", "Lamp World", 529.5, "20020501"}}}},
            false, 0);
        // A Paradox table as the vendor delivers it.
        orv::db::TableDef def;
        for (const char *name : {"TYPE", "TYPEDESC", "CAT"}) {
            orv::db::FieldDef f;
            f.name = QLatin1String(name);
            f.size = 30;
            def.fields << f;
        }
        orv::db::createTable(folder, QStringLiteral("TypeTbl.db"), def);
        // The row is added while the table is still in the engine's own format. makeParadoxTable
        // then turns it into a Paradox file, so it has to come last.
        TableRows(folder, "TypeTbl.db").add({{"TYPE", "TV"}, {"TYPEDESC", "Color Television"}, {"CAT", "T"}});
        orv::paradox::test::makeParadoxTable(folder, QStringLiteral("TypeTbl.db"));
    }
    void TearDown() override
    {
        // The settings path is reset before the base class tears down the data root that the file
        // lies in.
        SetWorkstationSettingsFile(QString());
        OneClaimDataRoot::TearDown();
    }
    void writeQuery(const char *model)
    {
        const QString path = QDir(folder).filePath("Query.dbf");
        // The second record carries the deleted mark, so its model GONE must not appear after the
        // take-in.
        orv::dbasetest::xbaseCreate(path,
                                    {field("CAT", 'C', 1), field("TYPE", 'C', 4), field("MFG", 'C', 4),
                                     field("MODEL", 'C', 20), field("YR", 'N', 4), field("LIST", 'N', 10, 2)},
                                    QJsonArray{QJsonObject{{"deleted", false}, {"values", QJsonArray{"T", "TV", "ZEN", model, 1999, 499.99}}},
                                               QJsonObject{{"deleted", true}, {"values", QJsonArray{"T", "TV", "ZEN", "GONE", 1, 1}}}},
                                    false, 0);
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::ReadWrite));
        // The time is set after the writing, which would otherwise leave the current time on the
        // file.
        ASSERT_TRUE(f.setFileTime(delivered, QFileDevice::FileModificationTime));
    }
    QStringList column(const QString &sql, const char *name)
    {
        orv::db::Query q(folder, sql);
        q.open();
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            out << q.fieldByName(QLatin1String(name))->asString();
        return out;
    }
};

TEST_F(VendorTablesTest, DeliveredTablesAreTakenInOnceWithTheirDate)
{
    EXPECT_EQ(QDir::cleanPath(VendorFolder()), QDir::cleanPath(folder));
    QStringList taken = TakeInVendorTables(folder);
    // Sorted because the test does not depend on the order in which the tables are taken in.
    taken.sort();
    EXPECT_EQ(taken, QStringList({"Query", "TypeTbl", "VPrice"}));
    // One row and not two: the record marked as deleted was left out.
    EXPECT_EQ(column(QStringLiteral("SELECT * FROM Query"), "MODEL"), QStringList({"ZT-100"}));
    EXPECT_EQ(column(QStringLiteral("SELECT * FROM TypeTbl"), "TYPEDESC"), QStringList({"Color Television"}));
    orv::db::Query prices(folder, QStringLiteral("SELECT * FROM VPrice"));
    prices.open();
    EXPECT_EQ(prices.fieldByName("VDATE")->asDate(), QDate(2002, 5, 1));
    EXPECT_DOUBLE_EQ(prices.fieldByName("VCOST")->asFloat(), 529.5);
    // The date is the one Query.dbf was delivered with, not the day of the take-in.
    EXPECT_EQ(VendorDataDate(folder), QDate(2004, 3, 15));
    // Nothing newer: nothing to do.
    EXPECT_TRUE(TakeInVendorTables(folder).isEmpty());
    // A newer Query.dbf comes in again; the date is the new file's.
    writeQuery("ZT-900");
    QFile f(QDir(folder).filePath("Query.dbf"));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // writeQuery has just put the old time back, so the later one must be set after it. Forty days
    // make the file newer than the table already taken in.
    ASSERT_TRUE(f.setFileTime(delivered.addDays(40), QFileDevice::FileModificationTime));
    f.close();
    // Only the newer file is converted again; the other two tables are left as they are.
    EXPECT_EQ(TakeInVendorTables(folder), QStringList({"Query"}));
    EXPECT_EQ(column(QStringLiteral("SELECT * FROM Query"), "MODEL"), QStringList({"ZT-900"}));
    // March 15 plus 40 days: 16 reach March 31, and the other 24 give April 24.
    EXPECT_EQ(VendorDataDate(folder), QDate(2004, 4, 24));
}

TEST_F(VendorTablesTest, ADamagedOrCutFileIsRefusedByNameAndNothingIsTakenIn)
{
    const QString prices = QDir(folder).filePath("VPrice.dbf");
    const QByteArray whole = readFile(prices);
    struct Case {
        const char *what;
        QByteArray bytes;
    };
    QByteArray badHeader = whole;
    // Bytes 8 and 9 of a dBase header hold its length, low byte first, so FF 7F means 32767 bytes.
    badHeader[8] = char(0xFF); // the header length beyond the file
    badHeader[9] = char(0x7F);
    // Losing 12 bytes takes the whole VDATE and part of VCOST from the only record. The first 40
    // bytes end within the first field description, as the descriptions start after 32 bytes.
    const Case cases[] = {{"cut inside the record", whole.left(whole.size() - 12)},
                          {"cut inside the header", whole.left(40)},
                          {"a header that does not fit", badHeader}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(prices, c.bytes);
        try {
            TakeInVendorTables(folder);
            ADD_FAILURE() << "taken in";
        } catch (const orv::Exception &e) {
            EXPECT_TRUE(e.message().contains(QStringLiteral("VPrice.dbf"))) << e.message().toStdString();
        }
        // Query.dbf itself is whole, yet it must not be taken in either: one bad file holds back
        // the entire delivery.
        EXPECT_FALSE(orv::db::tableExists(folder, QStringLiteral("Query")));
        EXPECT_FALSE(orv::db::tableExists(folder, QStringLiteral("VPrice")));
        // The Paradox table keeps its file name when converted, so its existence proves nothing.
        // Only the kind of file shows that it is untouched.
        EXPECT_EQ(orv::paradox::tableFileKind(QDir(folder).filePath("TypeTbl.db")), orv::paradox::TableFileKind::Paradox);
        // No working file with .takein in its name may remain. Hidden entries are listed too, so
        // none is overlooked.
        EXPECT_EQ(QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot).filter(".takein").size(), 0);
    }
}

TEST_F(VendorTablesTest, ADamagedParadoxTableStopsTheDbaseTablesToo)
{
    const QString typeTbl = QDir(folder).filePath("TypeTbl.db");
    writeFile(typeTbl, readFile(typeTbl).left(300));
    EXPECT_THROW(TakeInVendorTables(folder), orv::Exception);
    // The damage also works the other way round: the dBase files are whole here, but the cut
    // Paradox table keeps them out.
    EXPECT_FALSE(orv::db::tableExists(folder, QStringLiteral("Query")));
}

TEST_F(VendorTablesTest, TheSecondToolMakerIsASettingWithAPlainTableName)
{
    TToolMaker maker = SecondToolMaker();
    // With nothing in the settings file, the second maker falls back to this name, and its table
    // is among the vendor's tables.
    EXPECT_EQ(maker.name, QStringLiteral("TOOLWORX"));
    EXPECT_TRUE(VendorTableNames().contains(QStringLiteral("TOOLWORX")));
    {
        // The block ends the IniFile before the settings are read again below.
        orv::IniFile ini = WorkstationSettings();
        ini.writeString(QStringLiteral("Dataware"), QStringLiteral("ToolMaker"), QStringLiteral("Bolt & Co"));
        ini.writeString(QStringLiteral("Dataware"), QStringLiteral("ToolTable"), QStringLiteral("Query; DROP"));
    }
    // A table name with a semicolon and a space is not a plain name, so the maker is left with an
    // empty one and the list of tables does not include it.
    EXPECT_TRUE(SecondToolMaker().table.isEmpty());
    EXPECT_FALSE(VendorTableNames().contains(QStringLiteral("Query; DROP")));
}

} // namespace
