#include "foundation/SystemUpdate.h"

#include "foundation/DataRoot.h"
#include "foundation/HigherServices.h"
#include "foundation/SafeOps.h"
#include "foundation/UpdateFixups.h"
#include "foundation/tests/DataRootFixture.h"
#include "foundation/tests/OldDataRootFixture.h"
#include "foundation/tests/UpdateRunFixture.h"
#include "platform/core/MessageService.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/db/DbErrors.h"
#include "platform/db/FileReplacement.h"
#include "platform/db/TableOps.h"
#include "platform/paradox/ParadoxTable.h"
#include "platform/paradox/tests/ParadoxFixtures.h"
#include "platform/testsupport/ChildWork.h"
#include "platform/testsupport/TestSupport.h"

#include <QCoreApplication>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <QTimer>
#include <gtest/gtest.h>

#include <algorithm>
#include <limits>
#include <memory>

using orv::db::Table;

namespace {


// The values of `fields` of every row, "a|b|c" per row, in the table's key order.
QStringList rowsOf(const QString &folder, const QString &table, const QStringList &fields)
{
    QStringList out;
    Table t(folder, table);
    t.open();
    for (t.first(); !t.eof(); t.next()) {
        QStringList values;
        for (const QString &f : fields)
            values << t.fieldByName(f)->asString();
        out << values.join('|');
    }
    t.close();
    return out;
}

QStringList fieldNames(const QString &folder, const QString &table)
{
    QStringList names;
    for (const orv::db::FieldDef &f : orv::db::tableDefinition(folder, table).fields)
        names << f.name;
    return names;
}

// Every table file of the folders with its layout and rows, to see that nothing changed.
QString snapshot(const QStringList &folders)
{
    QString out;
    for (const QString &folder : folders) {
        QStringList files = QDir(folder).entryList({"*.db"}, QDir::Files, QDir::Name | QDir::IgnoreCase);
        for (const QString &file : files) {
            out += folder + '/' + file + '\n';
            const orv::db::TableDef def = orv::db::tableDefinition(folder, file);
            for (const orv::db::FieldDef &f : def.fields)
                out += QStringLiteral("%1:%2:%3 ").arg(f.name, orv::db::fieldTypeName(f.type)).arg(f.size);
            for (const orv::db::IndexDef &i : def.indexes)
                out += QStringLiteral("[%1:%2]").arg(i.name, i.fields.join(','));
            out += '\n';
            QStringList all;
            for (const orv::db::FieldDef &f : def.fields)
                all << f.name;
            out += rowsOf(folder, file, all).join('\n') + '\n';
        }
    }
    return out;
}

class SystemUpdateTest : public orv::test::UpdateRunTest {
protected:
    void SetUp() override
    {
        UpdateRunTest::SetUp();
    }

    // A claim folder made from the "Empty" template as it stands.
    QString newClaim(const QString &relative) const
    {
        orv::test::copyFolder(path(QStringLiteral("Empty")), path(relative));
        return path(relative);
    }
};

void expectCurrentLayout(const QString &folder, SchemaGroup group)
{
    SCOPED_TRACE(folder.toStdString());
    for (const TableUpdate &u : tableUpdates(group)) {
        const QString table = QLatin1String(u.fileName);
        if (!orv::db::tableExists(folder, table))
            continue;
        const orv::db::TableDef def = orv::db::tableDefinition(folder, table);
        for (const TMyFieldType &f : u.addedFields)
            EXPECT_GE(def.fieldIndex(QLatin1String(f.name)), 0) << u.fileName << " " << f.name;
        for (const char *dropped : u.droppedFields)
            EXPECT_LT(def.fieldIndex(QLatin1String(dropped)), 0) << u.fileName << " " << dropped;
        if (u.widening) {
            EXPECT_EQ(def.fields[def.fieldIndex(QLatin1String(u.widening->name))].size, u.widening->size);
        }
    }
}

TEST_F(SystemUpdateTest, AnOlderDataRootIsBroughtToTheCurrentLayoutAndASecondRunChangesNothing)
{
    orv::test::makeOlderDataRoot(root);
    ASSERT_TRUE(IsSystemUpdateNeeded(root));
    orv::test::writeFile(path("Updates/force.txt"), "x");

    // A claim in a drawer with estimates and line items of an older version.
    const QString claim = newClaim(QStringLiteral("KVWUSER/100.kvd/1.kvw"));
    orv::test::appendRow(claim, "Claims.db", {{"ClaimId", 1}});
    for (const auto &[id, type, byRate] : {std::tuple{1, 9, true}, std::tuple{2, 9, false}, std::tuple{4, 2, true}})
        orv::test::appendRow(claim, "Estimate.db", {{"UniqueTransaction", id}, {"EstimateType", type}, {"UseRate", byRate}});
    for (const auto &[unique, estimate] : {std::pair{11, 1}, std::pair{12, 1}, std::pair{21, 2}, std::pair{41, 4}})
        orv::test::appendRow(claim, "Repairs.db",
                             {{"Unique", unique}, {"Area", 1}, {"Scope", 1}, {"Estimate", estimate}, {"Quantity", 2.0},
                              {"UCMaterial", 5.0}, {"DepreciationPercent", 50.0}, {"STPercent", 10.0}});
    orv::test::appendRow(claim, "Form.db", {{"UniqueTransaction", 1}});
    orv::db::emptyTable(claim, "LocalPB.db"); // a phone book older than its role rows
    // A claim in the Inbox that an older version made without these template tables.
    const QString inbox = newClaim(QStringLiteral("Inbox/2.kvw"));
    ASSERT_TRUE(orv::db::deleteFilesByMask(inbox, "SubEst.*"));
    ASSERT_TRUE(orv::db::deleteFilesByMask(inbox, "History.*"));
    // Something in the Trash that is not a claim folder at all.
    orv::test::writeFile(path("Trash/3.kvw"), "not a folder");
    // Root data for the root fix-ups.
    orv::test::appendRow(root, "Boxes.db", {{"BoxID", 100}, {"UserID", 7}, {"BoxName", "Drawer"}});
    orv::test::appendRow(root, "Claims.db", {{"ClaimId", 1}, {"BoxID", 100}, {"UserID", 1}});
    orv::test::appendRow(root, "Custom.db", {{"Area", 1}, {"Scope", 1}});
    orv::test::appendRow(root, "MTADDS.DB", {{"First Name", "Ann"}, {"Company", "Acme"}, {"Branch", "North"}});
    // A delivered template set.
    orv::db::createTable(path("Updates"), "TRVRep.DB", orv::test::templateSetDef());
    orv::test::appendRow(path("Updates"), "TRVRep.DB", {{"TemplateName", "Letter"}, {"Contents", QByteArray("tpl")}});

    RunSystemUpdate(root, false);

    // The layouts, with the rows kept.
    expectCurrentLayout(root, SchemaGroup::Root);
    expectCurrentLayout(path("NewSetup"), SchemaGroup::Root);
    for (const QString &folder : {path("Empty"), claim, inbox})
        expectCurrentLayout(folder, SchemaGroup::Claim);
    EXPECT_EQ(rowsOf(claim, "Repairs.db", {"Unique"}).size(), 4);
    EXPECT_FALSE(IsSystemUpdateNeeded(root));
    EXPECT_FALSE(QFile::exists(path("Updates/force.txt")));
    // The template tables the old claim lacked.
    EXPECT_TRUE(orv::db::tableExists(inbox, "SubEst.db"));
    EXPECT_TRUE(fieldNames(inbox, "History.db").contains("MajorVer"));

    // The fix-ups of the claim folder.
    EXPECT_EQ(rowsOf(claim, "Estimate.db", {"UniqueTransaction", "NewSTMethod"}), (QStringList{"1|2", "2|4", "4|"}));
    // The contents line items are recalculated, each with its estimate's new method.
    EXPECT_EQ(rowsOf(claim, "Repairs.db", {"Unique", "RCV", "STAmount"}),
              (QStringList{"11|10|1", "12|10|1", "21|10|0.5", "41||"}));
    EXPECT_EQ(rowsOf(claim, "Form.db", {"Version"}), QStringList{"1"});
    EXPECT_EQ(rowsOf(claim, "Claims.db", {"SRVClaimID", "CLVersion", "CLVerDate"}),
              QStringList{"0|1|" + QDate::currentDate().toString("MM/dd/yyyy")});
    QStringList roles;
    for (const QString &row : rowsOf(claim, "LocalPB.db", {"MTIndex", "MT Bool", "Mortgagee", "Other"}))
        roles << row;
    roles.sort();
    EXPECT_EQ(roles, (QStringList{"-6|True||False", "-7|False|True|False", "-8|False|True|False", "-9|False||True"}));
    // The root's fix-ups.
    EXPECT_EQ(rowsOf(root, "Custom.db", {"CustomCat"}), QStringList{"0"});
    EXPECT_EQ(rowsOf(root, "Claims.db", {"UserID"}), QStringList{"7"});
    const QString nbsp(QChar(0xA0));
    EXPECT_EQ(rowsOf(root, "MTADDS.DB", {"Last Name", "First Name", "Company", "Branch"}),
              QStringList{nbsp + "|Ann|Acme|North"});
    EXPECT_EQ(rowsOf(root, "Rpttmpgr.db", {"Group Name", "Group Index", "Allow Delete", "Orvane Only"}),
              (QStringList{"Standard Templates|3|False|True", "TRV Templates|4|False|True",
                           "Ungrouped Templates|1|True|False", "User Templates|2|False|False"}));
    EXPECT_EQ(rowsOf(root, "RPTTMPL2.DB", {"TemplateGroupIndex", "TemplateName", "Contents"}), QStringList{"4|Letter|tpl"});
    EXPECT_TRUE(orv::db::filesByMask(path("Updates"), "TRVRep.*").isEmpty());

    // What is not a claim folder is logged: no phone book, and the template tables
    // cannot be copied into it.
    const QStringList lines = log().split("\r\n");
    ASSERT_EQ(lines.size(), 3 * 8 + 1) << log().toStdString();
    EXPECT_EQ(lines[0], "( 1 , 2 )----------------------------------------------");
    EXPECT_EQ(lines[1], "   Error       :\tFile Not Found when adding MT Bool Record");
    EXPECT_EQ(lines[2], "   E.Message   :\t");
    EXPECT_EQ(lines[3], "   File Name   :\t" + path("Trash/3.kvw") + "/LocalPB.db");
    EXPECT_TRUE(QRegularExpression(R"(^   Date - Time :\t\d\d/\d\d/\d{4} - \d{1,2}:\d\d:\d\d [AP]M$)").match(lines[4]).hasMatch())
        << lines[4].toStdString();
    EXPECT_TRUE(QRegularExpression(R"(^   DBCount     :\t\d+$)").match(lines[5]).hasMatch()) << lines[5].toStdString();
    EXPECT_EQ(lines[6], QString(57, '-'));
    EXPECT_EQ(lines[7], "");
    EXPECT_EQ(lines[8], "( 2 , 2 )----------------------------------------------");
    EXPECT_EQ(lines[9], "   Error       :\tFailed to update SubEst.DB ");
    EXPECT_EQ(lines[10], "   E.Message   :\tError Copying File: " + path("Empty/SubEst.db"));
    EXPECT_EQ(lines[17], "   Error       :\tFailed to update History.DB ");
    EXPECT_EQ(viewed, QStringList{path("errorlog.txt")});
    EXPECT_TRUE(rec->shown().empty());

    const QStringList folders{root, path("NewSetup"), path("Empty"), claim, inbox};
    const QString before = snapshot(folders);
    RunSystemUpdate(root, false);
    EXPECT_EQ(snapshot(folders), before);
}

TEST_F(SystemUpdateTest, ParadoxTablesOfAnOlderInstallationAreConvertedLoggedAndBroughtToTheCurrentLayout)
{
    orv::test::makeOlderDataRoot(root);
    // A claim folder copied in from an older installation: every table a Paradox table.
    const QString claim = newClaim(QStringLiteral("KVWUSER/100.kvd/1.kvw"));
    orv::test::appendRow(claim, "Claims.db", {{"ClaimId", 1}});
    for (int id : {1, 2, 4})
        orv::test::appendRow(claim, "Estimate.db", {{"UniqueTransaction", id}, {"EstimateType", 9}});
    const QStringList estimates = rowsOf(claim, "Estimate.db", {"UniqueTransaction", "EstimateType"});
    orv::paradox::test::makeParadoxFolder(claim);
    // A second one whose estimate table was cut short: logged, left as it is.
    const QString damaged = newClaim(QStringLiteral("KVWUSER/100.kvd/2.kvw"));
    orv::paradox::test::makeParadoxFolder(damaged);
    const QString cut = QFileInfo(orv::db::findEntryNoCase(damaged, "Estimate.db")).fileName();
    orv::test::writeFile(damaged + '/' + cut, orv::test::readFile(damaged + '/' + cut).left(1500));
    QMap<QString, QByteArray> damagedFiles;
    for (const QString &name : QDir(damaged).entryList(QDir::Files))
        damagedFiles.insert(name, orv::test::readFile(damaged + '/' + name));
    // A root table and a delivered template set as Paradox tables.
    orv::test::appendRow(root, "Custom.db", {{"Area", 1}, {"Scope", 1}});
    orv::paradox::test::makeParadoxTable(root, "Custom.db");
    orv::db::createTable(path("Updates"), "TRVRep.DB", orv::test::templateSetDef());
    orv::test::appendRow(path("Updates"), "TRVRep.DB", {{"TemplateName", "Letter"}, {"Contents", QByteArray("tpl")}});
    orv::paradox::test::makeParadoxTable(path("Updates"), "TRVRep.DB");
    ASSERT_EQ(orv::paradox::tableFileKind(path("Updates/TRVRep.DB")), orv::paradox::TableFileKind::Paradox);

    RunSystemUpdate(root, false);

    for (const QString &name : QDir(claim).entryList({"*.db"}, QDir::Files))
        EXPECT_EQ(orv::paradox::tableFileKind(claim + '/' + name), orv::paradox::TableFileKind::Engine) << name.toStdString();
    EXPECT_TRUE(QDir(claim).entryList({"*.mb", "*.px"}, QDir::Files).isEmpty());
    expectCurrentLayout(claim, SchemaGroup::Claim);
    expectCurrentLayout(root, SchemaGroup::Root);
    EXPECT_EQ(rowsOf(claim, "Estimate.db", {"UniqueTransaction", "EstimateType"}), estimates);
    EXPECT_EQ(rowsOf(root, "Custom.db", {"Area", "Scope"}), QStringList{"1|1"});
    EXPECT_TRUE(rowsOf(root, "RPTTMPL2.DB", {"TemplateName"}).contains("Letter"));
    EXPECT_TRUE(orv::db::filesByMask(path("Updates"), "TRVRep.*").isEmpty());
    // The claims' own estimate layout has its indexes from the built-in layout.
    EXPECT_FALSE(orv::db::tableDefinition(claim, "Estimate.db").indexes.isEmpty());

    // The run's log (in the data root) names each conversion with its row count, and the
    // table that could not be converted.
    const QString log = QString::fromLatin1(orv::test::readFile(path("errorlog.txt")));
    EXPECT_TRUE(log.contains(QStringLiteral("   Error       :\tParadox table converted\r\n"
                                            "   E.Message   :\t%1: Paradox table converted, 3 rows\r\n"
                                            "   File Name   :\t%2/%1\r\n")
                                 .arg(QFileInfo(orv::db::findEntryNoCase(claim, "Estimate.db")).fileName(), claim)))
        << log.toStdString();
    EXPECT_TRUE(log.contains("TRVRep.DB: Paradox table converted, 1 rows")) << log.toStdString();
    EXPECT_TRUE(log.contains("Custom.db: Paradox table converted, 1 rows")) << log.toStdString();
    EXPECT_TRUE(log.contains(QStringLiteral("   Error       :\tParadox table not converted\r\n"
                                            "   E.Message   :\tThe Paradox table %1/%2 is damaged")
                                 .arg(damaged, cut)))
        << log.toStdString();
    damagedFiles.remove("errorlog.txt");
    for (auto it = damagedFiles.begin(); it != damagedFiles.end(); ++it)
        EXPECT_EQ(orv::test::readFile(damaged + '/' + it.key()), it.value()) << it.key().toStdString();
}

TEST_F(SystemUpdateTest, AClaimFolderInUseIsLoggedAndLeftUnchanged)
{
    orv::test::makeOlderDataRoot(root);
    const QString claim = newClaim(QStringLiteral("Inbox/5.kvw"));
    Table inUse(claim, QStringLiteral("Estimate.db"));
    inUse.open();
    const QString before = snapshot({claim});

    RunSystemUpdate(claim, true);

    inUse.close();
    EXPECT_EQ(snapshot({claim}), before);
    const QString log = QString::fromLatin1(orv::test::readFile(claim + "/errorlog.txt"));
    EXPECT_TRUE(log.contains("   Error       :\tError While Adding new item to Database (DBAddField)\r\n"
                             "   E.Message   :\tFields ( DebrisPercentofEst DebrisPercent"))
        << log.toStdString();
    EXPECT_TRUE(log.contains("   File Name   :\t" + claim + "/Estimate.db\r\n"));
    EXPECT_EQ(viewed, QStringList{claim + "/errorlog.txt"});
}

// A table's new layout and its fix-ups are one change of its file: when a fix-up fails
// after the layout was changed, the file keeps its old layout and rows, the failure is
// logged, and the folder's later steps do not run.
TEST_F(SystemUpdateTest, AFixUpThatFailsLeavesItsTableAsItWasAndIsLogged)
{
    orv::test::makeOlderDataRoot(root);
    const QString claim = newClaim(QStringLiteral("Inbox/8.kvw"));
    // An older version that had one of the version fields already, with a unique index
    // on it: giving two claims version 1 breaks that index.
    orv::db::TableDef def = orv::db::tableDefinition(claim, "Claims.db");
    def.fields << orv::test::fieldDef("CLVersion", orv::db::FieldType::Long);
    def.indexes << orv::db::IndexDef{"ByVersion", {"CLVersion"}, false, true, false, false};
    orv::db::restructureTable(claim, "Claims.db", def);
    orv::test::appendRow(claim, "Claims.db", {{"ClaimId", 1}});
    orv::test::appendRow(claim, "Claims.db", {{"ClaimId", 2}});
    const QString before = snapshot({claim});
    const QStringList estimateBefore = fieldNames(claim, "Estimate.db");

    RunSystemUpdate(claim, true);

    const QString after = snapshot({claim});
    const auto claimsPart = [](const QString &text) {
        const qsizetype from = text.indexOf("/Claims.db\n");
        return text.mid(from, text.indexOf(".db\n", from + 11) - from);
    };
    EXPECT_EQ(claimsPart(after), claimsPart(before));
    EXPECT_LT(fieldNames(claim, "Claims.db").indexOf("SRVClaimID"), 0);
    EXPECT_EQ(fieldNames(claim, "Estimate.db"), estimateBefore); // a later step
    const QString log = QString::fromLatin1(orv::test::readFile(claim + "/errorlog.txt"));
    EXPECT_TRUE(log.contains("   Error       :\tFailed to Reset Record\r\n")) << log.toStdString();
    EXPECT_TRUE(log.contains("   File Name   :\t" + claim + "/Claims.db\r\n"));
}

// The estimates' sales-tax methods go in the change of their new layout, and the line
// items follow the estimates: when setting the methods fails, the estimates keep their
// old layout, the failure is logged once under the step's title, and the line items are
// left as they were.
TEST_F(SystemUpdateTest, ASalesTaxMethodThatCannotBeSetLeavesTheEstimatesAndLineItemsAsTheyWere)
{
    orv::test::makeOlderDataRoot(root);
    const QString claim = newClaim(QStringLiteral("Inbox/9.kvw"));
    // An estimate table without the estimate type the methods are set by.
    orv::db::TableDef def = orv::db::tableDefinition(claim, "Estimate.db");
    def.fields.removeAt(def.fieldIndex("EstimateType"));
    orv::db::restructureTable(claim, "Estimate.db", def);
    const QStringList estimateBefore = fieldNames(claim, "Estimate.db");
    const QStringList itemsBefore = fieldNames(claim, "Repairs.db");

    RunSystemUpdate(claim, true);

    EXPECT_EQ(fieldNames(claim, "Estimate.db"), estimateBefore);
    EXPECT_EQ(fieldNames(claim, "Repairs.db"), itemsBefore);
    const QString log = QString::fromLatin1(orv::test::readFile(claim + "/errorlog.txt"));
    EXPECT_EQ(log.count("   Error       :\t"), 1) << log.toStdString();
    EXPECT_TRUE(log.contains("   Error       :\tFailed to update Sales Tax Method - 1 Set NewSTMethod\r\n"
                             "   E.Message   :\t"))
        << log.toStdString();
    EXPECT_TRUE(log.contains("   File Name   :\t" + claim + "/Estimate.db\r\n"));
}

TEST_F(SystemUpdateTest, ASingleClaimFolderTakesMissingTemplatesFromTheDataRoot)
{
    const QString claim = newClaim(QStringLiteral("Inbox/6.kvw"));
    orv::test::makeOlderLayout(claim, SchemaGroup::Claim);
    ASSERT_TRUE(orv::db::deleteFilesByMask(claim, "History.*"));

    RunSystemUpdate(claim, true);

    expectCurrentLayout(claim, SchemaGroup::Claim);
    EXPECT_TRUE(orv::db::tableExists(claim, "History.db"));
    EXPECT_EQ(QFileInfo(claim + "/errorlog.txt").size(), 0);
    EXPECT_TRUE(viewed.isEmpty());
}

// The update of one claim folder, as the second process that the kill test kills.
const bool kUpdateWorkRegistered = orv::test::registerChildWork("update-claim-folder", [](const QStringList &arguments) {
    if (arguments.size() != 2)
        return 2;
    orv::test::pointDataRootAt(arguments[0]);
    SetUpdateLogViewer([](const QString &) {});
    RunSystemUpdate(arguments[1], true);
    return 0;
});

// The tables of a folder with their layouts and rows, named apart from the folder.
QString tablesOf(const QString &folder)
{
    return snapshot({folder}).replace(folder + '/', QStringLiteral("/"));
}

// Every file and folder in the folder, hidden ones too.
QStringList entriesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot, QDir::Name);
}

// A claim folder of an older version with rows in the tables that the update changes.
QString olderClaim(const QString &folder)
{
    orv::test::appendRow(folder, "Claims.db", {{"ClaimId", 1}});
    for (const auto &[id, type, byRate] : {std::tuple{1, 9, true}, std::tuple{2, 2, false}})
        orv::test::appendRow(folder, "Estimate.db", {{"UniqueTransaction", id}, {"EstimateType", type}, {"UseRate", byRate}});
    for (const auto &[unique, estimate] : {std::pair{11, 1}, std::pair{12, 1}, std::pair{21, 2}})
        orv::test::appendRow(folder, "Repairs.db",
                             {{"Unique", unique}, {"Area", 1}, {"Scope", 1}, {"Estimate", estimate}, {"Quantity", 2.0},
                              {"UCMaterial", 5.0}, {"STPercent", 10.0}});
    orv::test::appendRow(folder, "Form.db", {{"UniqueTransaction", 1}});
    orv::db::emptyTable(folder, "LocalPB.db");
    return folder;
}

// The update of a claim folder killed at each of its forced writes and at each of its
// renames (and once while it copies the tables): every table is whole afterwards; once
// the interrupted replacement is completed (as the next update or opening the claim
// does first) the folder has all its old tables or all its new ones, never a mix; and
// a second update leaves exactly what an uninterrupted one does, with nothing left over.
TEST_F(SystemUpdateTest, AClaimFolderUpdateKilledAnywhereLeavesItsTablesOldOrNewAndASecondRunFinishesIt)
{
    orv::test::makeOlderDataRoot(root);
    const QString pristine = olderClaim(newClaim(QStringLiteral("Inbox/1.kvw")));
    const QString oldTables = tablesOf(pristine);
    const QString done = path(QStringLiteral("Inbox/2.kvw"));
    orv::test::copyFolder(pristine, done);
    RunSystemUpdate(done, true);
    const QString newTables = tablesOf(done);
    ASSERT_NE(newTables, oldTables);
    const QStringList newEntries = entriesOf(done);

    int round = 0;
    const auto killedAt = [&](const QString &call, int when) {
        SCOPED_TRACE((call + QStringLiteral(" %1").arg(when)).toStdString());
        const QString work = path(QStringLiteral("Inbox/w%1.kvw").arg(++round));
        orv::test::copyFolder(pristine, work);
        QProcess child;
        child.start(QStringLiteral("strace"),
                    {QStringLiteral("-f"), QStringLiteral("-qq"), QStringLiteral("-o"), QStringLiteral("/dev/null"),
                     QStringLiteral("-e"), QStringLiteral("trace=") + call, QStringLiteral("-e"),
                     QStringLiteral("inject=%1:signal=KILL:when=%2").arg(call).arg(when),
                     QCoreApplication::applicationFilePath(), QStringLiteral("--child-work"),
                     QStringLiteral("update-claim-folder"), root, work});
        EXPECT_TRUE(child.waitForFinished(120000));
        if (child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0)
            return false; // the update ran to its end before that call
        for (const QString &file : QDir(work).entryList({"*.db"}, QDir::Files))
            EXPECT_EQ(orv::db::verifyTable(work, file), QStringList()) << file.toStdString();
        orv::db::finishFileReplacement(work);
        const QString tables = tablesOf(work);
        EXPECT_TRUE(tables == oldTables || tables == newTables) << tables.toStdString();
        RunSystemUpdate(work, true);
        EXPECT_EQ(tablesOf(work), newTables);
        EXPECT_EQ(entriesOf(work), newEntries);
        return true;
    };
    EXPECT_TRUE(killedAt(QStringLiteral("copy_file_range"), 3));
    for (const QString &call : {QStringLiteral("fsync"), QStringLiteral("rename")}) {
        int when = 1;
        while (killedAt(call, when) && !HasFailure())
            ++when;
        // A forced write of each changed table and four of the unit; a rename of each
        // into the folder, one of the journal and one of each into its place.
        EXPECT_GE(when, 8) << call.toStdString();
    }
}

// The update of a whole data root, as the second process that the walk's kill test kills.
const bool kRootUpdateWorkRegistered = orv::test::registerChildWork("update-data-root", [](const QStringList &arguments) {
    if (arguments.size() != 1)
        return 2;
    orv::test::pointDataRootAt(arguments[0]);
    SetUpdateLogViewer([](const QString &) {});
    RunSystemUpdate(arguments[0], false);
    return 0;
});

// A run over the data root killed after its "Empty" template (which tells whether an
// update is needed) and some of its claims were brought up to date, but not all: the
// data root still asks for an update, and the next run finishes every claim.
TEST_F(SystemUpdateTest, ARunOverTheDataRootKilledPartWayIsRunAgainAtTheNextStart)
{
    orv::test::makeOlderDataRoot(root);
    // Enough claims that every thread of the walk updates several.
    QStringList claims;
    for (int i = 1; i <= 24; ++i)
        claims << olderClaim(newClaim(QStringLiteral("KVWUSER/100.kvd/%1.kvw").arg(i)));
    const auto runChild = [&](const QString &dataRoot, const QStringList &strace) {
        QProcess child;
        child.start(QStringLiteral("strace"), QStringList{QStringLiteral("-f"), QStringLiteral("-qq")} + strace +
                                                  QStringList{QCoreApplication::applicationFilePath(),
                                                              QStringLiteral("--child-work"),
                                                              QStringLiteral("update-data-root"), dataRoot});
        EXPECT_TRUE(child.waitForFinished(120000));
        return child.exitStatus() == QProcess::NormalExit && child.exitCode() == 0;
    };
    // The renames of a whole run, counted on a copy by thread (strace kills at the n-th
    // call of any one thread): the program's own thread makes those of the templates
    // before the claims, the walk's threads those of the claims.
    const QString counted = dir.file(QStringLiteral("counted"));
    orv::test::copyFolder(root, counted);
    const QString trace = dir.file(QStringLiteral("renames.txt"));
    ASSERT_TRUE(runChild(counted, {QStringLiteral("-o"), trace, QStringLiteral("-e"), QStringLiteral("trace=rename")}));
    QStringList threads;
    QHash<QString, int> renames;
    int beforeClaims = -1;
    for (const QString &line : QString::fromLatin1(orv::test::readFile(trace)).split('\n')) {
        const QString thread = line.section(' ', 0, 0);
        if (!line.contains(" rename("))
            continue;
        if (!threads.contains(thread))
            threads << thread;
        if (thread != threads.first() && beforeClaims < 0)
            beforeClaims = renames.value(threads.first());
        ++renames[thread];
    }
    ASSERT_GE(threads.size(), 2) << "the claims were updated on the program's own thread";
    int fewest = std::numeric_limits<int>::max();
    for (const QString &thread : threads.mid(1))
        fewest = std::min(fewest, renames.value(thread));
    ASSERT_GT(fewest, beforeClaims + 1);
    // The program's thread does not get there before the claims are done; the walk's
    // thread with the most claims gets there part-way through them.
    const int when = beforeClaims + (fewest - beforeClaims) / 2 + 1;

    ASSERT_FALSE(runChild(root, {QStringLiteral("-o"), QStringLiteral("/dev/null"), QStringLiteral("-e"),
                                 QStringLiteral("trace=rename"), QStringLiteral("-e"),
                                 QStringLiteral("inject=rename:signal=KILL:when=%1").arg(when)}));
    orv::db::finishFileReplacement(path(QStringLiteral("Empty")));
    for (const QString &claim : std::as_const(claims))
        orv::db::finishFileReplacement(claim);
    // The kill came where the template is up to date and a claim is not.
    ASSERT_TRUE(fieldNames(path(QStringLiteral("Empty")), "Estimate.db").contains("DTIDiff"));
    ASSERT_LT(std::count_if(claims.begin(), claims.end(),
                            [](const QString &claim) { return fieldNames(claim, "Estimate.db").contains("DTIDiff"); }),
              claims.size());

    EXPECT_TRUE(IsSystemUpdateNeeded(root));
    RunSystemUpdate(root, false);
    for (const QString &claim : std::as_const(claims))
        expectCurrentLayout(claim, SchemaGroup::Claim);
    EXPECT_FALSE(IsSystemUpdateNeeded(root));
}

// The claim folders of a data root are updated several at once, each a unit of its own;
// the log has their entries in the walk's order, numbered as if the folders had been
// updated one after the other.
TEST_F(SystemUpdateTest, TheClaimFoldersOfADataRootAreUpdatedSeveralAtOnceAndLoggedInTheWalksOrder)
{
    orv::test::makeOlderDataRoot(root);
    QStringList claims;
    for (int i = 1; i <= 12; ++i)
        claims << olderClaim(newClaim(QStringLiteral("Inbox/%1.kvw").arg(i)));
    // The walk takes the Inbox as it is listed.
    const QStringList order = QDir(path("Inbox")).entryList(
        {"*.kvw"}, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System, QDir::Unsorted);
    // Three claims that someone has open are logged and left as they are.
    const QStringList held{claims[2], claims[6], claims[7]};
    std::vector<std::unique_ptr<Table>> inUse;
    for (const QString &claim : held) {
        inUse.push_back(std::make_unique<Table>(claim, "Estimate.db"));
        inUse.back()->open();
    }
    const QString before = snapshot(held);
    // How many claims have their tables staged at the same time, looked at whenever the
    // window lets events run.
    int most = 0;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
        int staged = 0;
        for (const QString &claim : std::as_const(claims))
            staged += QFileInfo::exists(claim + "/.updating") ? 1 : 0;
        most = std::max(most, staged);
    });
    look.start(0);

    RunSystemUpdate(root, false);

    look.stop();
    inUse.clear();
    EXPECT_GE(most, std::min(2, QThread::idealThreadCount()));
    EXPECT_EQ(snapshot(held), before);
    for (const QString &claim : std::as_const(claims))
        if (!held.contains(claim))
            expectCurrentLayout(claim, SchemaGroup::Claim);
    QList<std::pair<int, int>> numbers, expected; // entry, folder
    QStringList files, expectedFiles;
    const QRegularExpression heading(R"(^\( (\d+) , (\d+) \)-+$)");
    for (const QString &line : log().split("\r\n")) {
        if (const QRegularExpressionMatch m = heading.match(line); m.hasMatch())
            numbers.append({m.captured(1).toInt(), m.captured(2).toInt()});
        if (line.startsWith("   File Name   :\t"))
            files << line.section('\t', 1);
    }
    for (int k = 0, entry = 1; k < order.size(); ++k) {
        const QString claim = path("Inbox/" + order[k]);
        if (!held.contains(claim))
            continue;
        expected.append({entry++, k + 1});
        expectedFiles << claim + "/Estimate.db";
    }
    EXPECT_EQ(numbers, expected) << log().toStdString();
    EXPECT_EQ(files, expectedFiles);
}

// Between the copies and their replacing the folder's tables, nobody can open one of
// them: the update holds them, and another open is refused rather than lost.
TEST_F(SystemUpdateTest, AClaimTableOpenedDuringTheUpdateOfItsFolderIsRefused)
{
    orv::test::makeOlderDataRoot(root);
    const QString claim = olderClaim(newClaim(QStringLiteral("Inbox/3.kvw")));
    bool staged = false, refused = false;
    std::function<void()> tryOpen = [&] {
        if (!QFileInfo::exists(claim + "/.updating")) {
            if (!staged)
                QTimer::singleShot(0, tryOpen);
            return;
        }
        staged = true;
        Table other(claim, "Estimate.db");
        try {
            other.open();
        } catch (const orv::EDBEngineError &e) {
            refused = e.errorCode() == orv::db::ErrLocked;
        }
    };
    QTimer::singleShot(0, tryOpen);

    RunSystemUpdate(claim, true);

    EXPECT_TRUE(staged);
    EXPECT_TRUE(refused);
    expectCurrentLayout(claim, SchemaGroup::Claim);
    EXPECT_FALSE(QFileInfo::exists(claim + "/.updating"));
    Table after(claim, "Estimate.db");
    after.setExclusive(true);
    EXPECT_NO_THROW(after.open());
}

TEST_F(SystemUpdateTest, TheWindowCannotBeClosedWhileARunIsInProgress)
{
    TForm_Update form;
    EXPECT_EQ(form.windowTitle(), "Updating System Files");
    form.MayClose = false;
    form.show();
    form.close();
    EXPECT_TRUE(form.isVisible());
    form.MayClose = true;
    form.close();
    EXPECT_FALSE(form.isVisible());
}

TEST_F(SystemUpdateTest, TheAuxiliaryFileValidationLeavesTheClaimOwnersAlone)
{
    orv::test::appendRow(root, "Boxes.db", {{"BoxID", 100}, {"UserID", 7}, {"BoxName", "Drawer"}});
    orv::test::appendRow(root, "Claims.db", {{"ClaimId", 1}, {"BoxID", 100}, {"UserID", 1}});
    orv::test::appendRow(root, "MTADDS.DB", {{"First Name", "Ann"}});

    RunAuxFileValidation(root);

    EXPECT_EQ(rowsOf(root, "Claims.db", {"UserID"}), QStringList{"1"});
    EXPECT_EQ(rowsOf(root, "MTADDS.DB", {"Last Name"}), QStringList{QString(QChar(0xA0))});
    EXPECT_EQ(rowsOf(root, "Rpttmpgr.db", {"Group Name"}).size(), 3);
    EXPECT_EQ(QFileInfo(path("errorlog.txt")).size(), 0);
}

// ---------------------------------------------------------------- the folder fix-ups

class FixupTest : public SystemUpdateTest {
protected:
    QString claim;
    TForm_Update form;

    void SetUp() override
    {
        SystemUpdateTest::SetUp();
        claim = newClaim(QStringLiteral("Inbox/7.kvw"));
        form.StartLog(claim);
        form.EstimateTable = std::make_unique<Table>();
    }
};

TEST_F(FixupTest, ClaimsResetFillsOnlyWhatIsBlank)
{
    const QDate old(2001, 2, 3);
    const QString today = QDate::currentDate().toString("MM/dd/yyyy");
    orv::test::appendRow(claim, "Claims.db", {{"ClaimId", 1}});
    orv::test::appendRow(claim, "Claims.db", {{"ClaimId", 2}, {"SRVClaimID", 0}});
    orv::test::appendRow(claim, "Claims.db", {{"ClaimId", 3}, {"CLVersion", 0}});
    orv::test::appendRow(claim, "Claims.db", {{"ClaimId", 4}, {"SRVClaimID", 5}, {"CLVersion", 2}});
    orv::test::appendRow(claim, "Claims.db", {{"ClaimId", 5}, {"CLVersion", 0}, {"CLVerDate", old}});

    ResetClaimsVersion(form, claim);

    EXPECT_EQ(rowsOf(claim, "Claims.db", {"ClaimId", "SRVClaimID", "CLVersion", "CLVerDate"}),
              (QStringList{"1|0|1|" + today, "2|0|1|" + today, "3||1|" + today, "4|5|2|", "5||0|02/03/2001"}));
    EXPECT_TRUE(form.NothingLogged);
}

TEST_F(FixupTest, MouldBreakOutIsSetWhereMouldIsTrackedWithoutALabel)
{
    orv::test::appendRow(claim, "Estimate.db", {{"UniqueTransaction", 1}, {"TrackMold", true}});
    orv::test::appendRow(claim, "Estimate.db", {{"UniqueTransaction", 2}, {"TrackMold", true}, {"ClmBrkOut", "Water"}});
    orv::test::appendRow(claim, "Estimate.db", {{"UniqueTransaction", 3}, {"TrackMold", false}});

    UpdateClmBreakOutType(form, claim);

    EXPECT_EQ(rowsOf(claim, "Estimate.db", {"ClmBrkOut"}), (QStringList{"Mold", "Water", ""}));
}

// The update's own recalculation of contents line items, the same in both editions: the
// money from the unit costs, the depreciation and the sales tax by the estimate's method.
// The same figures come through datasets and straight on the files (inside changes that
// hold the tables alone, as the update makes them with the new layouts).
TEST_F(FixupTest, ContentsLineItemsAreRecalculatedByTheirEstimatesSalesTaxMethod)
{
    struct Case {
        int estimate, method;
        bool depMatOnly, paid;
        double stPercent;
        const char *expected; // RCV|Lab_RCV|Depreciation|Lab_DEP|ACV|Hours|STAmount|STRDep|STNRDep|STACV
    } cases[] = {
        {1, 1, false, false, 10, "35|10|7|2|28|0.6667|3.5|3.5|0|0"},
        {2, 2, false, false, 10, "35|10|7|2|28|0.6667|3.5|0|0|3.5"},
        {3, 3, false, false, 10, "35|10|7|2|28|0.6667|3.5|0.7|0|2.8"},
        {4, 4, false, false, 10, "35|10|7|2|28|0.6667|2.8|0|0|2.8"},
        {5, 7, false, false, 10, "35|10|7|2|28|0.6667|9|9|9|9"}, // an unknown method keeps the tax
        {6, 2, true, false, 10, "35|10|4|0|31|0.6667|3.5|0|0|3.5"},  // depreciation of material only
        {7, 2, false, false, 0, "35|10|7|2|28|0.6667|0|0|0|0"},      // no tax rate
        {8, 2, false, true, 10, nullptr},                            // a paid item keeps its figures
        {10, 0, false, false, 10, "35|10|7|2|28|0.6667|2.8|0|0|2.8"}, // no method yet: 4, not by rate
    };
    const QStringList figures{"Unique", "RCV", "Lab_RCV", "Depreciation", "Lab_DEP", "ACV", "Hours",
                              "STAmount", "STRDep", "STNRDep", "STACV"};
    for (const bool straight : {false, true}) {
        SCOPED_TRACE(straight ? "straight on the files" : "through datasets");
        const QString folder = straight ? newClaim(QStringLiteral("Inbox/17.kvw")) : claim;
        for (const Case &c : cases) {
            orv::test::appendRow(folder, "Estimate.db", {{"UniqueTransaction", c.estimate}, {"EstimateType", 9},
                                                         {"NewSTMethod", c.method}, {"DepMatonly", c.depMatOnly},
                                                         {"UseRate", false}});
            orv::test::appendRow(folder, "Repairs.db",
                                 {{"Unique", c.estimate}, {"Area", 1}, {"Scope", 1}, {"Estimate", c.estimate}, {"Quantity", 2.0},
                                  {"UCMaterial", 10.0}, {"UCLabor", 5.0}, {"UCEquipment", 2.5}, {"DepreciationPercent", 20.0},
                                  {"STPercent", c.stPercent}, {"DBUCUMH", 0.33333}, {"Recoverable", true}, {"ItemPaid", c.paid},
                                  {"RCV", 1.0}, {"STAmount", 9.0}, {"STRDep", 9.0}, {"STNRDep", 9.0}, {"STACV", 9.0}});
        }
        orv::test::appendRow(folder, "Estimate.db", {{"UniqueTransaction", 9}, {"EstimateType", 2}, {"NewSTMethod", 2}});
        orv::test::appendRow(folder, "Repairs.db", {{"Unique", 9}, {"Area", 1}, {"Scope", 1}, {"Estimate", 9}, {"Quantity", 2.0},
                                                    {"UCMaterial", 10.0}, {"RCV", 1.0}});

        if (straight) {
            orv::db::TableFileChange estimate(folder, "Estimate.db", true);
            const std::vector<ContentsEstimate> contents = SetSalesTaxMethods(estimate);
            estimate.commit();
            ASSERT_EQ(contents.size(), std::size(cases));
            orv::db::TableFileChange items(folder, "Repairs.db", true);
            ASSERT_TRUE(RecalculateContentsItems(items, contents));
            items.commit();
        } else {
            FixSalesTaxMethod(form, folder);
        }

        const QStringList rows = rowsOf(folder, "Repairs.db", figures);
        ASSERT_EQ(rows.size(), int(std::size(cases)) + 1);
        for (const Case &c : cases) {
            const QString &row = rows[c.estimate - 1];
            if (c.paid) {
                EXPECT_TRUE(row.startsWith("8|1|") && row.endsWith("|9|9|9|9")) << row.toStdString();
            } else {
                EXPECT_EQ(row, QString::number(c.estimate) + '|' + QLatin1String(c.expected)) << c.estimate;
            }
        }
        EXPECT_TRUE(rows[8].startsWith("9|1|")) << rows[8].toStdString(); // a building estimate is not touched
    }
    EXPECT_TRUE(form.NothingLogged);
    EXPECT_FALSE(form.EstimateTable->active());
    EXPECT_FALSE(NeedsRebuild());
}

// Line items go straight on the file only where nothing can refuse or hold one: not
// beside another workstation, nor in a table that checks its fields. Nothing is changed
// then, and the recalculation is left to the datasets.
TEST_F(FixupTest, LineItemsThatMightBeRefusedOrHeldAreLeftToTheDatasets)
{
    orv::test::appendRow(claim, "Repairs.db", {{"Unique", 1}, {"Area", 1}, {"Scope", 1}, {"Estimate", 1}, {"Quantity", 1.0},
                                               {"UCMaterial", 10.0}});
    const std::vector<ContentsEstimate> contents{{1, false, 2}};
    {
        orv::db::TableFileChange shared(claim, "Repairs.db", false);
        EXPECT_FALSE(RecalculateContentsItems(shared, contents));
        shared.commit();
    }
    const orv::db::TableDef plain = orv::db::tableDefinition(claim, "Repairs.db");
    orv::db::TableDef checked = plain, uniqueFigure = plain;
    checked.fields[checked.fieldIndex("Area")].required = true;
    uniqueFigure.indexes << orv::db::IndexDef{"ByRCV", {"RCV"}, false, true, false, false};
    for (const orv::db::TableDef &def : {checked, uniqueFigure}) {
        orv::db::restructureTable(claim, "Repairs.db", def);
        orv::db::TableFileChange alone(claim, "Repairs.db", true);
        EXPECT_FALSE(RecalculateContentsItems(alone, contents));
        alone.commit();
    }
    EXPECT_EQ(rowsOf(claim, "Repairs.db", {"Unique", "RCV"}), QStringList{"1|"});
}

// A line item that cannot be edited or posted shows the fix-up's own message; a failure
// other than another workstation's lock leaves the rebuild marker. The step is logged.
TEST_F(FixupTest, ALineItemThatCannotBeWrittenIsSaidMarkedAndLogged)
{
    orv::test::appendRow(claim, "Estimate.db", {{"UniqueTransaction", 1}, {"EstimateType", 9}, {"UseRate", false}});
    orv::test::appendRow(claim, "Repairs.db",
                         {{"Unique", 11}, {"Area", 1}, {"Scope", 1}, {"Estimate", 1}, {"Quantity", 1.0}, {"UCMaterial", 10.0}});
    const QString logged = "Error       :\tFailed to update Sales Tax Method - TotalLineItem\r\n";
    {
        // Another workstation edits the line item.
        Table other(claim, "Repairs.db");
        other.open();
        other.edit();
        FixSalesTaxMethod(form, claim);
        other.cancel();
    }
    EXPECT_EQ(rowsOf(claim, "Estimate.db", {"NewSTMethod"}), QStringList{"4"});
    ASSERT_EQ(rec->shown().size(), 1u);
    EXPECT_EQ(rec->shown()[0].type, orv::MsgDlgType::Information);
    EXPECT_EQ(rec->shown()[0].text, "Table In Use On The Network, Try Again later: Repairs.db");
    EXPECT_FALSE(NeedsRebuild());
    EXPECT_FALSE(form.FolderOK);
    EXPECT_TRUE(QString::fromLatin1(orv::test::readFile(claim + "/errorlog.txt")).contains(logged));

    // The line items' table refuses an RCV above 5: the post fails.
    rec->clear();
    orv::db::TableDef def = orv::db::tableDefinition(claim, "Repairs.db");
    def.fields[def.fieldIndex("RCV")].maxValue = 5.0;
    orv::db::deleteTable(claim, "Repairs.db");
    orv::db::createTable(claim, "Repairs.db", def);
    orv::test::appendRow(claim, "Repairs.db",
                         {{"Unique", 11}, {"Area", 1}, {"Scope", 1}, {"Estimate", 1}, {"Quantity", 1.0}, {"UCMaterial", 1.0}});
    orv::test::appendRow(claim, "Repairs.db",
                         {{"Unique", 12}, {"Area", 1}, {"Scope", 1}, {"Estimate", 1}, {"Quantity", 1.0}, {"UCMaterial", 10.0}});
    FixSalesTaxMethod(form, claim);
    ASSERT_EQ(rec->shown().size(), 1u);
    EXPECT_EQ(rec->shown()[0].type, orv::MsgDlgType::Error);
    EXPECT_TRUE(rec->shown()[0].text.startsWith("Could not post data to Table Name : Repairs.db\r\n"))
        << rec->shown()[0].text.toStdString();
    EXPECT_TRUE(NeedsRebuild());
    EXPECT_EQ(rowsOf(claim, "Repairs.db", {"Unique", "RCV"}), (QStringList{"11|1", "12|"}));
    EXPECT_FALSE(form.EstimateTable->active());
}

TEST_F(FixupTest, RoleRowsAreAddedOnlyWhereMissing)
{
    orv::db::emptyTable(claim, "LocalPB.db"); // a phone book older than its role rows
    orv::test::appendRow(claim, "LocalPB.db", {{"MTIndex", -7}, {"Mortgagee", true}, {"Last Name", "Bank"}});

    AddRoleRows(form, claim);
    AddRoleRows(form, claim);

    EXPECT_EQ(rowsOf(claim, "LocalPB.db", {"MTIndex"}).size(), 4);
    Table t(claim, "LocalPB.db");
    t.setFilter("MTIndex = -8");
    t.setFiltered(true);
    t.open();
    EXPECT_EQ(t.recordCount(), 1);
    EXPECT_TRUE(t.fieldByName("Mortgagee")->asBoolean());
}

// ---------------------------------------------------------------- report-template groups

class TemplateGroupTest : public SystemUpdateTest {
protected:
    void addGroup(const QString &name, bool orvaneOnly)
    {
        orv::test::appendRow(root, "Rpttmpgr.db", {{"Group Name", name}, {"Allow Delete", true}, {"Orvane Only", orvaneOnly}});
    }
    void addTemplate(const QString &folder, const QString &table, int group, const QString &name)
    {
        QVariantMap values{{"TemplateName", name}, {"Contents", name.toUtf8()}};
        if (group)
            values.insert("TemplateGroupIndex", group);
        orv::test::appendRow(folder, table, values);
    }
    void makeSet(const QString &folder, const QString &name)
    {
        orv::db::createTable(folder, name, orv::test::templateSetDef());
    }
    QStringList groups() const
    {
        return rowsOf(root, "Rpttmpgr.db", {"Group Index", "Group Name", "Allow Delete", "Orvane Only"});
    }
    QStringList templates() const { return rowsOf(root, "RPTTMPL2.DB", {"TemplateGroupIndex", "TemplateName", "Contents"}); }
};

TEST_F(TemplateGroupTest, GroupsAreMadeOlderTemplatesKeptAndDeliveredSetsReplaceTheirGroupOnce)
{
    addGroup("ORVANE Templates", false); // 1
    addGroup("DOZO Templates", false);   // 2
    addTemplate(root, "RPTTMPL2.DB", 1, "Kept");
    addTemplate(root, "RPTTMPL2.DB", 2, "Old DOZO");
    makeSet(root, "RPTTMPL1.DB");
    addTemplate(root, "RPTTMPL1.DB", 0, "Kept");
    addTemplate(root, "RPTTMPL1.DB", 0, "Older");
    const QString updates = path("Updates");
    makeSet(updates, "DOZORep.DB");
    addTemplate(updates, "DOZORep.DB", 0, "New DOZO");
    makeSet(updates, "QY_Rep.DB");
    addTemplate(updates, "QY_Rep.DB", 0, "Quenley");

    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        AddTemplateGroups(root);
        EXPECT_EQ(groups(), (QStringList{"2|DOZO Templates|True|True", "5|Quenley Templates|False|True",
                                         "1|Standard Templates|False|True", "3|Ungrouped Templates|True|False",
                                         "4|User Templates|False|False"}));
        EXPECT_EQ(templates(), (QStringList{"1|Kept|Kept", "1|Older|Older", "2|New DOZO|New DOZO", "5|Quenley|Quenley"}));
        EXPECT_FALSE(orv::db::tableExists(root, "RPTTMPL1.DB"));
        EXPECT_TRUE(orv::db::filesByMask(updates, "DOZORep.*").isEmpty());
        EXPECT_TRUE(orv::db::filesByMask(updates, "QY_Rep.*").isEmpty());
    }
}

TEST_F(TemplateGroupTest, OrphanedTemplatesMoveToGroupTwoRenamedWhereTheNameIsTaken)
{
    addGroup("Ungrouped Templates", false); // 1
    addGroup("User Templates", false);      // 2
    addTemplate(root, "RPTTMPL2.DB", 2, "Letter");
    addTemplate(root, "RPTTMPL2.DB", 98, "Memo");
    addTemplate(root, "RPTTMPL2.DB", 99, "Letter");

    FixOrphanedTemplates(root);

    EXPECT_EQ(templates(), (QStringList{"2|99:Letter|Letter", "2|Letter|Letter", "2|Memo|Memo"}));
}

} // namespace
