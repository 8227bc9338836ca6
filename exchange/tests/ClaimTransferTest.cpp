// The claim transfer file read back by an independent reader (Python's struct and zlib)
// and its package by the real unzip: header fields at their offsets, the CRC, the
// package's layout and filters, fresh or kept audit files, and failed builds.
#include "exchange/ClaimTransfer.h"

#include "claims/ClaimArchive.h"
#include "claims/tests/ClaimFolderFixture.h"
#include "foundation/EnvironmentChecks.h"
#include "platform/core/Windows1252.h"
#include "platform/db/TableOps.h"
#include "platform/paradox/ParadoxTable.h"
#include "platform/zip/tests/ZipTestSupport.h"

#include <QDirIterator>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

using orv::test::runProgram;

// Prepares a claim with an estimate, a photo, old audit files and files that must not travel.
// Tests build the transfer file from it and have a Python script take it apart; the package inside
// is then examined with unzip.
class ClaimTransferTest : public ClaimFolderFixture {
protected:
    QString transfer;
    // Holds what the readers produce, apart from the data root, so that package.zip and the
    // unpacked files do not mix with the claim's.
    QString work;

    void SetUp() override
    {
        ClaimFolderFixture::SetUp();
        work = dir.file(QStringLiteral("work"));
        QDir().mkpath(work);
        // The transfer file lies in the data root under its fixed name.
        transfer = QDir(root).filePath(kClaimTransferFileName);
        // The whole claim from the template, an estimate, a photo and the files that never travel.
        for (const QString &name : QDir(path("Empty")).entryList(QDir::Files))
            if (!QFileInfo::exists(QDir(claimDir).filePath(name)))
                QFile::copy(QDir(path("Empty")).filePath(name), QDir(claimDir).filePath(name));
        // With an estimate in the claim, the build writes fresh audit files; the test without
        // estimates depends on that difference.
        appendRow(claimDir, QStringLiteral("Estimate.db"),
                  {{"UniqueTransaction", 5}, {"EstimateType", 2}, {"Description", QStringLiteral("Dwelling")}});
        orv::test::writeFile(claimDir + QStringLiteral("/photo1.jpg"), QByteArray(3000, 'p'));
        // One file for each kind that is kept out: by full name, by extension, and the journal
        // beside a table.
        for (const char *never : {"LockOut.txt", "errorlog.txt", "x.LCK", "y.net", "Claims.db-journal"})
            orv::test::writeFile(QDir(claimDir).filePath(QLatin1String(never)), "never");
        // Recognisable contents tell later whether the audit file was written anew or packed as it
        // was.
        orv::test::writeFile(QDir(claimDir).filePath(QStringLiteral("Audit.ads")), "old audit");
    }

    QString path(const char *name) const { return ResolvePath(root, QLatin1String(name)); }


    // The reader's view of the transfer file; the package is left in work/package.zip.
    QJsonObject read() const
    {
        QString out;
        EXPECT_EQ(runProgram(QStringLiteral("python3"),
                             {QStringLiteral(ORV_TRANSFER_READER_SCRIPT), transfer, work + QStringLiteral("/package.zip")},
                             work, &out),
                  0);
        return QJsonDocument::fromJson(out.toUtf8()).object();
    }
    QStringList packageEntries() const
    {
        QString out;
        // Works on the file that read() left, so read() has to be called first.
        EXPECT_EQ(runProgram(QStringLiteral("unzip"), {QStringLiteral("-Z1"), QStringLiteral("package.zip")}, work, &out), 0);
        return out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }
    // The field as the layout says it must be: the text cut to size - 1, zero-filled.
    static QString field(const QString &text, int size)
    {
        // At least one zero byte remains at the end. With size 3, "IL" becomes 49 4C 00; with size
        // 41, sixty letters are cut to forty and one zero follows.
        QByteArray bytes = orv::toWindows1252(text).left(size - 1);
        bytes.append(QByteArray(size - bytes.size(), '\0'));
        return QString::fromLatin1(bytes.toHex());
    }
};

// Fills the claim row with values that test the layout, builds the file, and compares each header
// field with the reader's view before turning to the package.
TEST_F(ClaimTransferTest, TheHeaderTheCrcAndThePackageReadBackIndependently)
{
    // Longer than its 41-byte field, so the cut is tested.
    const QString longCarrier(60, QLatin1Char('C'));
    // The accented letter takes one byte in Windows-1252 and two in UTF-8, so a wrong encoding
    // would shift the rest of the text.
    setClaimRow(1, {{"ClaimNumber", QStringLiteral("CLM-\u00e9-1")},
              {"Carrier", longCarrier},
              {"AdjCompany", QStringLiteral("Adjusting Co")},
              {"AdjCompanyBranch", QStringLiteral("North")},
              {"LZip", QStringLiteral("12345-6789")},
              {"LCity", QStringLiteral("Springfield")},
              {"LState", QStringLiteral("IL")},
              {"Primary Ins Last Name", QStringLiteral("Smith")},
              {"DateOfLoss", QDate(2024, 2, 29)},
              {"Building_Claim", 1234.5},
              {"Contents_CLaim", -0.25},
              {"ClaimType", 4},
              {"CLVersion", 7},
              {"CLVerDate", QDate(2024, 3, 1)}});
    // The ids go in as company, region, office, department, employee and server claim, as the
    // checks below show. The version and the claim type come from the claim's row instead.
    ASSERT_EQ(BuildClaimTransferFile(1, {11, 12, 13, 14, 15, 900}, true, transfer), 0) << rec->texts().join(QLatin1Char('|')).toStdString();

    const QJsonObject r = read();
    EXPECT_EQ(r.value(QStringLiteral("version")).toInt(), 102);
    // The stored value has to match one that the script computes for itself.
    EXPECT_EQ(r.value(QStringLiteral("storedCrc")).toDouble(), r.value(QStringLiteral("computedCrc")).toDouble());
    // The length covers the header of 1124 bytes and the package. Compared with the file size
    // below, it also shows that nothing follows the package.
    EXPECT_EQ(r.value(QStringLiteral("length")).toInt(), 1124 + r.value(QStringLiteral("packageLength")).toInt());
    EXPECT_EQ(r.value(QStringLiteral("length")).toInt(), QFileInfo(transfer).size());
    // The ids as passed, in their order.
    const std::pair<const char *, int> ids[] = {{"CompanyUID", 11}, {"EmployeeUID", 15}, {"RegionUID", 12}, {"OfficeUID", 13},
                                                {"DepartmentUID", 14}, {"SrvClaimID", 900}, {"CLVersion", 7}, {"ClaimType", 4}};
    for (const auto &[name, value] : ids)
        EXPECT_EQ(r.value(QLatin1String(name)).toInt(), value) << name;
    // Dates are stored as days since 30 December 1899: 29 February 2024 is 45351, and 1 March is
    // 45352. A date that is not set is 0.
    EXPECT_EQ(r.value(QStringLiteral("DateOfLoss")).toDouble(), double(QDate(1899, 12, 30).daysTo(QDate(2024, 2, 29))));
    EXPECT_EQ(r.value(QStringLiteral("CLVerDate")).toDouble(), double(QDate(1899, 12, 30).daysTo(QDate(2024, 3, 1))));
    EXPECT_EQ(r.value(QStringLiteral("DInspected")).toDouble(), 0.0);
    // Both amounts have exact binary forms, so they can be compared for equality, and the second
    // one tests the sign.
    EXPECT_EQ(r.value(QStringLiteral("Building_Claim")).toDouble(), 1234.5);
    EXPECT_EQ(r.value(QStringLiteral("Contents_Claim")).toDouble(), -0.25);
    // Texts: cut to the field less one byte, in the single-byte code page; LZip and the
    // adjusting company twice; the reserved fields zero.
    const std::tuple<const char *, QString, int> texts[] = {
        {"ClaimNumber", QStringLiteral("CLM-\u00e9-1"), 25}, {"Carrier", longCarrier, 41},
        {"AdjCompany", QStringLiteral("Adjusting Co"), 41},  {"AdjCompany2", QStringLiteral("Adjusting Co"), 41},
        {"AdjCompanyBranch", QStringLiteral("North"), 41},   {"AdjCompanyBranch2", QStringLiteral("North"), 41},
        {"LZip", QStringLiteral("12345-6789"), 12},          {"LZip2", QStringLiteral("12345-6789"), 11},
        {"LCity", QStringLiteral("Springfield"), 31},        {"LState", QStringLiteral("IL"), 3},
        {"Primary Ins Last Name", QStringLiteral("Smith"), 41},
        {"Reserved1", QString(), 41}, {"Reserved2", QString(), 41}, {"Reserved3", QString(), 2},
        {"Reserved4", QString(), 25}, {"PolicyNumber", QString(), 31}};
    // The zip code shows why the sizes matter: its ten characters just fill the 11-byte copy with
    // one closing zero, and leave two zeros in the 12-byte one.
    for (const auto &[name, text, size] : texts)
        EXPECT_EQ(r.value(QLatin1String(name)).toString(), field(text, size)) << name;

    // The package: sound, its catalogue a Paradox table at the root, the claim's files
    // under drawer and claim folder, fresh audit files, nothing that never travels.
    EXPECT_EQ(runProgram(QStringLiteral("unzip"), {QStringLiteral("-tq"), QStringLiteral("package.zip")}, work), 0);
    const QStringList entries = packageEntries();
    EXPECT_TRUE(entries.contains(QStringLiteral("arcs.db"))) << entries.join(QLatin1Char(' ')).toStdString();
    for (const char *file : {"Claims.db", "Estimate.db", "photo1.jpg", "Audit.ads", "Audit.adt", "Audit.asr"})
        EXPECT_TRUE(entries.contains(QStringLiteral("KVWUSER/D1.KVD/C1.KVW/") + QLatin1String(file), Qt::CaseInsensitive)) << file;
    // A path is either below the claim's folder or has no folder at all, as the catalogue has;
    // anything else would unpack to an unexpected place.
    for (const QString &e : entries) {
        EXPECT_FALSE(IsExcludedClaimFile(QFileInfo(e).fileName())) << e.toStdString();
        EXPECT_TRUE(e.startsWith(QLatin1String("KVWUSER/D1.KVD/C1.KVW/")) || !e.contains(QLatin1Char('/'))) << e.toStdString();
    }
    // -o overwrites without asking, so unzip cannot stop at a prompt when a file already exists.
    ASSERT_EQ(runProgram(QStringLiteral("unzip"), {QStringLiteral("-oq"), QStringLiteral("package.zip")}, work), 0);
    EXPECT_EQ(orv::paradox::tableFileKind(work + QStringLiteral("/arcs.db")), orv::paradox::TableFileKind::Paradox);
    orv::paradox::ParadoxReader catalogue(work + QStringLiteral("/arcs.db"));
    // One row for the one claim packed.
    EXPECT_EQ(catalogue.rowCount(), 1);
    // The claim has an estimate, so the old text must have been replaced.
    EXPECT_NE(orv::test::readFile(work + QStringLiteral("/KVWUSER/D1.KVD/C1.KVW/Audit.ads")), QByteArray("old audit"));
    QString comment;
    runProgram(QStringLiteral("unzip"), {QStringLiteral("-z"), QStringLiteral("package.zip")}, work, &comment);
    EXPECT_TRUE(comment.contains(QStringLiteral("Orvane Date WareHouse")));
    // The package is built as a separate file first and must be gone once it is part of the
    // transfer file.
    EXPECT_FALSE(QFileInfo::exists(QDir(PrivateOrTempDir()).filePath(kClaimPackageName)));
}

TEST_F(ClaimTransferTest, AnEstimateDataOnlyPackageLeavesOutPicturesScansAndAttachments)
{
    // The tables are created if missing; otherwise their absence from the package would not prove
    // that they were filtered out.
    for (const char *table : {"Image.db", "ScnDoc.db", "AttachDoc.db"})
        if (!QFileInfo::exists(QDir(claimDir).filePath(QLatin1String(table))))
            orv::test::writeFile(QDir(claimDir).filePath(QLatin1String(table)), "table");
    // The empty braces pass zero for the ids, which this test does not look at.
    ASSERT_EQ(BuildClaimTransferFile(1, {}, false, transfer), 0);
    read();
    const QStringList entries = packageEntries();
    EXPECT_TRUE(entries.contains(QStringLiteral("KVWUSER/D1.KVD/C1.KVW/Estimate.db"), Qt::CaseInsensitive));
    for (const QString &e : entries)
        for (const char *never : {"IMAGE.", "SCNDOC.", "ATTACHDOC."})
            EXPECT_FALSE(e.toUpper().contains(QLatin1String(never))) << e.toStdString();
}

// Without an estimate no fresh audit is made: the old Audit.ads travels unchanged, and Audit.asr,
// which a fresh audit would add, is missing.
TEST_F(ClaimTransferTest, AClaimWithoutEstimatesKeepsItsOldAuditFiles)
{
    orv::db::deleteTable(claimDir, QStringLiteral("Estimate.db"));
    // Removes the file if deleteTable left one under this name.
    QFile::remove(QDir(claimDir).filePath(QStringLiteral("Estimate.db")));
    ASSERT_EQ(BuildClaimTransferFile(1, {}, true, transfer), 0);
    read();
    ASSERT_EQ(runProgram(QStringLiteral("unzip"), {QStringLiteral("-oq"), QStringLiteral("package.zip")}, work), 0);
    EXPECT_EQ(orv::test::readFile(work + QStringLiteral("/KVWUSER/D1.KVD/C1.KVW/Audit.ads")), QByteArray("old audit"));
    EXPECT_FALSE(QFileInfo::exists(work + QStringLiteral("/KVWUSER/D1.KVD/C1.KVW/Audit.asr")));
}

// The new file may replace the older one only after the whole build has succeeded. The same
// failure is tried with and without a message list, then with a claim id that does not exist.
TEST_F(ClaimTransferTest, AFailedBuildLeavesTheOlderTransferFileAsItWas)
{
    orv::test::writeFile(transfer, "older transfer");
    // A claim whose folder is gone cannot be packed: in a message list, or in a box.
    setClaimRow(1, {{"ClaimSubdir", QStringLiteral("GONE.KVW")}});
    QStringList messages;
    // With a list, the heading and the details become separate entries, the details indented by
    // three blanks, and no box is shown. Without one, a box shows them as one text with a line
    // break between.
    EXPECT_EQ(BuildClaimTransferFile(1, {}, true, transfer, &messages), 1);
    ASSERT_GE(messages.size(), 2);
    EXPECT_EQ(messages.at(0), QStringLiteral("Error archiving claim."));
    EXPECT_TRUE(messages.at(1).startsWith(QStringLiteral("   ")));
    EXPECT_TRUE(rec->shown().empty());
    EXPECT_EQ(orv::test::readFile(transfer), QByteArray("older transfer"));

    EXPECT_EQ(BuildClaimTransferFile(1, {}, true, transfer), 1);
    ASSERT_FALSE(rec->shown().empty());
    EXPECT_TRUE(rec->shown().back().text.startsWith(QStringLiteral("Error archiving claim.\n")));
    // An unknown claim.
    EXPECT_EQ(BuildClaimTransferFile(77, {}, true, transfer, &messages), 1);
    EXPECT_EQ(orv::test::readFile(transfer), QByteArray("older transfer"));
    // Failed builds must not leave the intermediate package behind either.
    EXPECT_FALSE(QFileInfo::exists(QDir(PrivateOrTempDir()).filePath(kClaimPackageName)));
}

// UpdateCrc32 carries its state in the third argument, which the caller starts at all ones, and it
// leaves out the final inversion of the standard CRC. The register therefore ends at 0x340BC6D9,
// the complement of 0xCBF43926.
TEST(ClaimTransferCrc, TheRegisterIsTheComplementOfTheStandardCrc)
{
    // "123456789" has the standard CRC-32 0xCBF43926; fed in two parts it is the same.
    quint32 crc = 0xFFFFFFFFu;
    UpdateCrc32("1234", 4, crc);
    UpdateCrc32("56789", 5, crc);
    EXPECT_EQ(crc, ~0xCBF43926u);
}

TEST(ClaimTransferFilters, PackingAndUnpackingRules)
{
    const std::tuple<const char *, bool, bool> cases[] = {
        // name, packed with images, packed without
        {"Estimate.db", true, true},   {"LOCKOUT.TXT", false, false}, {"ErrorLog.txt", false, false},
        {"a.lck", false, false},       {"b.NET", false, false},       {"Image.db", true, false},
        {"ScnDoc.db", true, false},    {"AttachDoc.db", true, false}, {"Claims.db-journal", false, false},
    };
    // Lock, log and journal files are refused in both settings, and names are compared without
    // regard to case. IncludeImages is a global that Accepts reads, so it is set before each call;
    // it decides about the picture, scan and attachment tables alone.
    for (const auto &[name, with, without] : cases) {
        IncludeImages = true;
        EXPECT_EQ(TNewZip::Accepts(QLatin1String(name)), with) << name;
        IncludeImages = false;
        EXPECT_EQ(TNewZip::Accepts(QLatin1String(name)), without) << name;
    }
    IncludeImages = true;
    ArchiveHasImages = false;
    // The fields are index, full name, file name and size. An empty entry is not unpacked, but its
    // name is enough to set ArchiveHasImages.
    EXPECT_FALSE(TNewUnZip::Accepts({0, QStringLiteral("a/b/Image.db"), QStringLiteral("Image.db"), 0}));
    EXPECT_TRUE(ArchiveHasImages); // noted though skipped (size 0)
    EXPECT_TRUE(TNewUnZip::Accepts({0, QStringLiteral("a\\b\\Areas.db"), QStringLiteral("Areas.db"), 10}));
    EXPECT_FALSE(TNewUnZip::Accepts({0, QStringLiteral("a/LockOut.txt"), QStringLiteral("LockOut.txt"), 10}));
    // The flag is global and Accepts only ever raised it here, so it is lowered again for tests
    // that run later in the same process.
    ArchiveHasImages = false;
}

} // namespace
