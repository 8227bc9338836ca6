// The set-up program run as a person runs it: its exit status, what it says, and the data
// root it leaves.

#include "foundation/DataRoot.h"
#include "foundation/IniData.h"
#include "foundation/MakeDataRoot.h"
#include "valuation/TemplateRooms.h"
#include "foundation/UserPasswords.h"
#include "platform/core/IniFile.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"
#include "platform/testsupport/TestSupport.h"
#include "forms/FormLibrary.h"
#include "platform/paradox/ParadoxTable.h"
#include "reports/ReportFieldCatalogue.h"

#include <QDir>
#include <QImage>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <gtest/gtest.h>

namespace {

// What one run of the set-up program left behind. An exit code of -1 means that it didn't start,
// didn't finish in time or crashed, so it can't be mistaken for the codes 0, 1 and 2 that the
// tests expect.
struct SetupRun {
    int exitCode = -1;
    QString out, err;
};

// Starts the real executable and waits for it, so the tests see the same exit code and output as a
// person at a terminal. Tests that must steer the configuration folders pass their own
// environment.
SetupRun runSetup(const QStringList &args, const QProcessEnvironment &env = QProcessEnvironment::systemEnvironment())
{
    QProcess p;
    p.setProcessEnvironment(env);
    p.setProgram(QStringLiteral(ORV_SETUP_EXE));
    p.setArguments(args);
    // With no input to read, a run that asks a question gets end of file instead of waiting for an
    // answer.
    p.setStandardInputFile(QProcess::nullDevice());
    p.start();
    SetupRun r;
    // False when the program couldn't be started as well as after 120000 ms, which is two minutes.
    // The result then keeps its -1 and its empty texts.
    if (!p.waitForFinished(120000)) {
        p.kill();
        return r;
    }
    // The exit code has no meaning after a crash, so it is used only for a normal exit.
    r.exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    r.out = QString::fromUtf8(p.readAllStandardOutput());
    r.err = QString::fromUtf8(p.readAllStandardError());
    return r;
}

// Reads one entry of the DBAlias.ini in the given folder. A missing entry gives an empty string,
// which some tests use to show that a key was not written.
QString aliasValue(const QString &programDir, const QString &key)
{
    return orv::IniFile(QDir(programDir).filePath("DBAlias.ini")).readString("BDEAlias", key, QString());
}

// Gives each test a temporary folder of its own. The program folder is made beforehand, but the
// data root is only named, because making it is the set-up program's job.
class OrvaneSetupTest : public ::testing::Test {
protected:
    orv::test::TempDir dir;
    QString root, program;

    void SetUp() override
    {
        // The space in the name also checks that paths with spaces get through the command line
        // and the alias file.
        root = dir.file("data root");
        program = dir.file("program");
        QDir().mkpath(program);
    }
};

// One full run with the demonstration data, checked table by table, and then a second run on the
// same folder. The demonstration data is made only here, as the other tests pass --no-demo, use an
// existing data root or stop early.
TEST_F(OrvaneSetupTest, MakesADataRootAndRefusesASecondRun)
{
    const SetupRun first = runSetup({"--root", root, "--user", "Adjuster", "--password", "open sesame",
                                "--program-dir", program});
    ASSERT_EQ(first.exitCode, 0) << first.err.toStdString();
    EXPECT_TRUE(first.out.contains("Data root made in")) << first.out.toStdString();
    // The password given on the command line must not be repeated in the output.
    EXPECT_FALSE(first.out.contains("open sesame"));
    EXPECT_TRUE(IsDataRoot(root));
    // Both sides are cleaned, so a difference in separators or a trailing slash doesn't count.
    EXPECT_EQ(QDir::cleanPath(aliasValue(program, kAdjusterAliasKey)), QDir::cleanPath(root));

    orv::db::Table users(root, "CONTROL.DB");
    users.open();
    // An assertion and not an expectation, because the lines below read fields of the current row
    // and need one to be there.
    ASSERT_EQ(users.recordCount(), 1);
    // Entered as "Adjuster" and stored in upper case.
    EXPECT_EQ(users.fieldByName("UserName")->asString(), "ADJUSTER");
    EXPECT_EQ(users.fieldByName("AccessLevel")->asInteger(), 10);
    EXPECT_TRUE(VerifyUserPassword(users.fieldByName("Password")->asString(), "open sesame"));
    // Differs from the right password only in the case of its last letter.
    EXPECT_FALSE(VerifyUserPassword(users.fieldByName("Password")->asString(), "open sesamE"));
    users.close();

    // The demonstration claim, ready to print.
    EXPECT_TRUE(first.out.contains("Sample claim: SAMPLE-0001")) << first.out.toStdString();
    orv::db::Table claims(root, "CLAIMS.DB");
    claims.open();
    ASSERT_EQ(claims.recordCount(), 1);
    EXPECT_EQ(claims.fieldByName("UsersClaimName")->asString(), "SAMPLE-0001");
    // The claim's folder is stored in two parts relative to the data root; the claim's own tables
    // are opened from it below.
    const QString claimDir = ResolvePath(root, claims.fieldByName("Claimdir")->asString() + "/" +
                                                   claims.fieldByName("ClaimSubdir")->asString());
    claims.close();
    orv::db::Table estimates(claimDir, "Estimate.db");
    estimates.open();
    EXPECT_EQ(estimates.recordCount(), 4); // building, contents, other structures, A.L.E.
    estimates.close();
    // The claim template's default rooms, which the sample claim carries as well.
    for (const QString &folder : {QDir(root).filePath("Empty"), claimDir}) {
        orv::db::Table rooms(folder, "SROOMS.DB");
        rooms.open();
        // Limits the table to the rows whose first key field is 0, so that the count covers the
        // default rooms and no others.
        rooms.setRange({0}, {0});
        EXPECT_EQ(rooms.recordCount(), int(DefaultValuationRooms().size())) << folder.toStdString();
    }
    // The sample claim's activity log and diary, the stored activities and the diary library.
    const std::pair<QString, std::pair<const char *, int>> activityRows[] = {
        {claimDir, {"MTTS.DB", 2}}, {claimDir, {"MTDIARY.DB", 2}}, {root, {"MTACTION.DB", 3}},
        {root, {"MTDIARYS.DB", 5}}, {root, {"MTDIARYL.DB", 1}}, {root, {"MTADHOCD.DB", 5}}};
    for (const auto &[folder, table] : activityRows) {
        orv::db::Table rows(folder, QLatin1String(table.first));
        rows.open();
        EXPECT_EQ(rows.recordCount(), table.second) << table.first;
    }
    // A stored management report to recall, numbered inside the stored range.
    orv::db::Table reports(root, "MTADHOCS.DB");
    reports.open();
    ASSERT_TRUE(reports.locate("SaveName", {"Sample - Claims"}));
    EXPECT_GE(reports.fieldByName("GroupNum")->asInteger(), 2);
    reports.close();
    // A loss register made from the library, its wizard not yet finished.
    orv::db::Table forms(claimDir, "FORM.DB");
    forms.open();
    ASSERT_EQ(forms.recordCount(), 1);
    EXPECT_EQ(forms.fieldByName("Description")->asString(), "P.I.L.R.");
    EXPECT_TRUE(forms.fieldByName("HasWizard")->asBoolean());
    // The flag is kept in the claim's ini data under "Trap-" and the form's transaction number.
    // The default of 0 makes a missing entry fail as well.
    EXPECT_EQ(IniDataReadInteger(claimDir, "FormS", "Trap-" + forms.fieldByName("UniqueTransaction")->asString(), 0), 1);
    forms.close();
    orv::db::Table drawers(root, "BOXES.DB");
    drawers.open();
    EXPECT_EQ(drawers.fieldByName("BoxName")->asString(), "Sample Claims");
    drawers.close();
    // Mail to try the receive window and the address picker with: a received message of the
    // user, and contacts with e-mail addresses.
    orv::db::Table mail(root, "MTREAD.DB");
    mail.open();
    ASSERT_EQ(mail.recordCount(), 1);
    EXPECT_EQ(mail.fieldByName("Subject")->asString(), "Sample message: new assignment");
    EXPECT_FALSE(mail.fieldByName("Blob")->asBytes().isEmpty());
    mail.close();
    orv::db::Table contacts(root, "MTADDS.DB");
    contacts.open();
    int withMail = 0;
    // Counts only contacts that have an address, so contacts without one may be added freely.
    for (contacts.first(); !contacts.eof(); contacts.next())
        withMail += contacts.fieldByName("Email")->asString().isEmpty() ? 0 : 1;
    EXPECT_EQ(withMail, 2);
    contacts.close();
    // The user's own line items to try "Custom Database Items..." and "My DB" with.
    orv::db::Table own(root, "Custom.db");
    own.open();
    EXPECT_EQ(own.recordCount(), 3);
    own.close();
    // The handheld material that an installation on a device folder copies.
    for (const char *file : {"PDA/Binaries/OrvaneCE.ini", "PDA/Binaries/Control.ini", "PDA/Binaries/Orvane.exe",
                             "PDA/EmptyUser/CB_Claims.dbf", "PDA/EmptyUser/CB_OpenNames.mdx", "PDA/PDASystem/CB_Reps.dbf",
                             "PDA/PDASystem/CB_Uom.mdx", "EMPTY/Contents.xls"})
        EXPECT_TRUE(QFileInfo::exists(ResolvePath(root, QLatin1String(file)))) << file;

    // The advisories that the "Audit Message" window shows, each with its text.
    orv::db::Table advisories(root, "Advisory.db");
    advisories.open();
    QList<int> ids;
    for (advisories.first(); !advisories.eof(); advisories.next()) {
        ids << advisories.fieldByName("UID")->asInteger();
        EXPECT_FALSE(advisories.fieldByName("Advisory")->asString().trimmed().isEmpty());
    }
    // The list is compared in table order, so a missing, doubled or additional advisory fails
    // here.
    EXPECT_EQ(ids, (QList<int>{1, 7, 8, 9, 10}));
    advisories.close();

    // A handful of tips for the tip of the day, numbered in order and shown by the programs.
    orv::db::Table tips(root, "MTTIPS.DB");
    tips.open();
    int order = 0;
    for (tips.first(); !tips.eof(); tips.next()) {
        // Raising the counter on each row demands the numbers 1, 2, 3 and so on, in table order
        // and without gaps.
        EXPECT_EQ(tips.fieldByName("Order")->asInteger(), ++order);
        EXPECT_TRUE(tips.fieldByName("KVW")->asBoolean());
        EXPECT_FALSE(tips.fieldByName("Tip")->asString().trimmed().isEmpty());
    }
    // A lower bound, so that adding or dropping a tip or two needs no change here; the set-up
    // writes seven.
    EXPECT_GE(order, 5);
    tips.close();

    // A sample diagram library: a system category of room outlines and one of the user's own.
    {
        orv::db::Table cats(root, "DiagLibCat.db");
        cats.open();
        EXPECT_EQ(cats.recordCount(), 2);
        orv::db::Table diagrams(root, "DiagLib.db");
        diagrams.open();
        EXPECT_EQ(diagrams.recordCount(), 3);
        for (diagrams.first(); !diagrams.eof(); diagrams.next())
            EXPECT_TRUE(diagrams.fieldByName("DiagramBlob")->asBytes().contains("[")) << diagrams.recordCount();
    }

    // The claim breakout name of the cover page and a catalogue policy for the coverage worksheet.
    {
        QFile breakouts(ResolvePath(root, "ClmBrkOut.kbm"));
        ASSERT_TRUE(breakouts.open(QIODevice::ReadOnly));
        const QByteArray text = breakouts.readAll();
        EXPECT_TRUE(text.contains("\"Mold\"")) << text.toStdString();
        orv::db::Table policies(root, "policies.db");
        policies.open();
        QStringList names;
        for (policies.first(); !policies.eof(); policies.next())
            names << policies.fieldByName("PolicyID")->asString() + ' ' + policies.fieldByName("PolicyName")->asString();
        // Sorted so that the order of rows in the catalogue doesn't matter. The ids have one
        // digit, so sorting as text agrees with sorting by number.
        names.sort();
        EXPECT_EQ(names, (QStringList{"1 Homeowners (sample)", "2 Flood Dwelling Form", "4 Flood General Property",
                                      "5 Flood Residential Condo"}));
        // The flood templates hold the rows the set-up wizard's coverage views look for.
        orv::db::Table covs(root, "covs.db");
        covs.open();
        // The rows of the four templates together: 3 for the homeowners sample and 3, 2 and 3 for
        // flood policies 2, 4 and 5.
        EXPECT_EQ(covs.recordCount(), 11);
        QStringList floodKeys;
        for (covs.first(); !covs.eof(); covs.next())
            if (covs.fieldByName("PolicyID")->asInteger() == 2)
                floodKeys << covs.fieldByName("Description")->asString().left(3).toUpper()
                                 + QString::number(covs.fieldByName("Parent")->asInteger());
        EXPECT_EQ(floodKeys, (QStringList{"DWE0", "CON0", "DET1"}));
    }
    // The electronic audit's reference tables of the demonstration cost database.
    for (const char *table : {"DepAudit.db", "Excess_Names.DB", "Excess_Items.DB", "OverLapN.DB", "OverLapS.DB"}) {
        orv::db::Table t(ResolvePath(root, "DB.DEMO"), table);
        t.open();
        EXPECT_GT(t.recordCount(), 0) << table;
    }
    // The demonstration contents database with its replacement master.
    EXPECT_TRUE(first.out.contains(kDemoContentsDbName)) << first.out.toStdString();
    EXPECT_TRUE(orv::db::tableExists(ResolvePath(root, "DB.CDEMO/replace"), "creplace.db"));
    EXPECT_TRUE(orv::db::tableExists(ResolvePath(root, "DB.CDEMO"), "replace.db"));
    // The made-up vendor folder the Dataware search looks in.
    for (const char *table : {"Query.db", "TypeTbl.db", "VPrice.db", "VENDORS.db", "HUMMEL.db", "SNAPON.db"}) {
        orv::db::Table t(ResolvePath(root, "DataWare/Version.1"), table);
        t.open();
        EXPECT_GT(t.recordCount(), 0) << table;
    }

    // Another user and password are given, so the refusal can come only from the folder already
    // being in use.
    const SetupRun second = runSetup({"--root", root, "--user", "Other", "--password", "x", "--program-dir", program});
    EXPECT_NE(second.exitCode, 0);
    EXPECT_TRUE(second.err.contains("already holds a data root")) << second.err.toStdString();
}

// A failure while making the data root must give exit code 1, name the folder and leave no alias
// file pointing at a root that doesn't exist.
TEST_F(OrvaneSetupTest, AFolderThatCannotBeMadeGivesAClearMessageAndAFailure)
{
    // A plain file stands where the parent folder should be. That stops the folder from being made
    // whatever rights the test runs with, which a write-protected folder would not.
    orv::test::writeFile(dir.file("a file"), "x");
    const SetupRun r = runSetup({"--root", dir.file("a file/root"), "--user", "A", "--password", "b", "--program-dir",
                            program, "--no-demo"});
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_TRUE(r.err.contains("cannot be made")) << r.err.toStdString();
    EXPECT_TRUE(r.err.contains("a file/root")) << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(QDir(program).filePath("DBAlias.ini")));
}

TEST_F(OrvaneSetupTest, ARandomPasswordIsShownOnceAndVerifies)
{
    // The folder is given without --root here, so this also covers the short form of the command.
    const SetupRun r = runSetup({root, "--user", "demo", "--random-password", "--edition", "contractor", "--program-dir",
                            program, "--no-demo"});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    // Takes everything up to the next white space as the password.
    const QRegularExpressionMatch m = QRegularExpression("Password: (\\S+)").match(r.out);
    ASSERT_TRUE(m.hasMatch()) << r.out.toStdString();
    // The password may appear in the output exactly once, and the check below shows that this is
    // the one stored.
    EXPECT_EQ(r.out.count(m.captured(1)), 1);
    // The edition decides which key of the alias file receives the data root.
    EXPECT_EQ(QDir::cleanPath(aliasValue(program, kContractorAliasKey)), QDir::cleanPath(root));
    orv::db::Table users(root, "CONTROL.DB");
    users.open();
    EXPECT_TRUE(VerifyUserPassword(users.fieldByName("Password")->asString(), m.captured(1)));
}

// Exit code 2 stands for a command that can't be carried out as given, against 1 for work that
// failed. The command is refused before anything is made, so the folder must not exist afterwards.
TEST_F(OrvaneSetupTest, NoPasswordIsBuiltIn)
{
    const SetupRun r = runSetup({"--root", root, "--user", "A", "--program-dir", program});
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_TRUE(r.err.contains("No password was given")) << r.err.toStdString();
    EXPECT_FALSE(QFileInfo::exists(root));
    const SetupRun noRoot = runSetup({"--user", "A", "--password", "b"});
    EXPECT_EQ(noRoot.exitCode, 2);
    EXPECT_TRUE(noRoot.err.contains("No folder")) << noRoot.err.toStdString();
}

// With --use-existing the program makes no new data root; it writes the alias file and puts back
// standard material that is lacking, here the placeholder picture.
TEST_F(OrvaneSetupTest, UseExistingOnlyPointsTheAliasFileAtADataRoot)
{
    ASSERT_EQ(runSetup({root, "--user", "A", "--password", "b", "--program-dir", program, "--no-demo"}).exitCode, 0);
    // The new photo's placeholder picture; a data root without it gets it back.
    const QString blank = ResolvePath(root, "GRAPHICS/MTBlank.bmp");
    // A null image means that the file is missing or can't be decoded, so this checks the contents
    // as well as the file's presence.
    EXPECT_FALSE(QImage(blank).isNull());
    ASSERT_TRUE(QFile::remove(blank));
    // A second program folder is used so that the alias read below can't be left over from the
    // first run.
    const QString other = dir.file("other program");
    QDir().mkpath(other);
    const SetupRun r = runSetup({"--use-existing", root, "--program-dir", other});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_EQ(QDir::cleanPath(aliasValue(other, kAdjusterAliasKey)), QDir::cleanPath(root));
    EXPECT_FALSE(QImage(blank).isNull());

    // The folder doesn't exist, which is reported as failed work with code 1 and not as a wrong
    // command.
    const SetupRun none = runSetup({"--use-existing", dir.file("nothing"), "--program-dir", other});
    EXPECT_EQ(none.exitCode, 1);
    EXPECT_TRUE(none.err.contains("holds no data root"));
}

// The stored-password scrambler's constants live in the data root, readable by the
// installation's users only: random unless given, and an administrator can set them.
TEST_F(OrvaneSetupTest, TheScramblerConstantsAreRandomUnlessGivenAndCanBeSetLater)
{
    // Reads the file anew on each call and joins the three values as "key,multiplier,addend", so
    // that one comparison covers them together.
    auto constants = [this] {
        const orv::IniFile ini(QDir(root).filePath("Scrambler.ini"));
        return QStringList{ini.readString("Scrambler", "Key", ""), ini.readString("Scrambler", "Multiplier", ""),
                           ini.readString("Scrambler", "Addend", "")}
            .join(',');
    };
    ASSERT_EQ(runSetup({root, "--user", "A", "--password", "b", "--program-dir", program, "--no-demo"}).exitCode, 0);
    const QString random = constants();
    // Three decimal numbers, of which the multiplier must end in an odd digit.
    EXPECT_TRUE(QRegularExpression("^\\d+,\\d*[13579],\\d+$").match(random).hasMatch()) << random.toStdString();
    const QFile::Permissions perms = QFile::permissions(QDir(root).filePath("Scrambler.ini"));
    // The group may read the file; other users may neither read nor write it.
    EXPECT_TRUE(perms & QFile::ReadGroup);
    EXPECT_FALSE(perms & (QFile::ReadOther | QFile::WriteOther));

    const SetupRun set = runSetup({"--use-existing", root, "--program-dir", program, "--scrambler", "0x1234,77,9"});
    ASSERT_EQ(set.exitCode, 0) << set.err.toStdString();
    // Hexadecimal input is accepted and stored in decimal: 0x1234 is 4096 + 512 + 48 + 4 = 4660.
    EXPECT_EQ(constants(), "4660,77,9");

    const QString given = dir.file("given");
    // The constants can also be given while the data root is being made, and then replace the
    // random ones.
    ASSERT_EQ(runSetup({given, "--user", "A", "--password", "b", "--program-dir", program, "--no-demo", "--scrambler",
                        "1,2,3"})
                  .exitCode,
              0);
    EXPECT_EQ(orv::IniFile(QDir(given).filePath("Scrambler.ini")).readInteger("Scrambler", "Addend", -1), 3);

    // Too few numbers, one that needs more than 16 bits, letters, and a negative number. Each is
    // refused as a wrong command.
    for (const char *bad : {"1,2", "1,2,65536", "a,b,c", "-1,2,3"}) {
        const SetupRun r = runSetup({"--use-existing", root, "--program-dir", program, "--scrambler", bad});
        EXPECT_EQ(r.exitCode, 2) << bad;
        EXPECT_TRUE(r.err.contains("--scrambler takes three numbers")) << r.err.toStdString();
    }
    // The refused commands must have left the values set earlier in place.
    EXPECT_EQ(constants(), "4660,77,9");
}

// Opens the table afresh on each call, so the count shows what the last run of the set-up program
// left on disk.
int rowCount(const QString &root, const char *table)
{
    orv::db::Table t(root, QLatin1String(table));
    t.open();
    return t.recordCount();
}

// A new data root carries the shipped merge-field catalogue; --use-existing fills an
// emptied catalogue table and leaves one with rows as it is.
TEST_F(OrvaneSetupTest, TheDataRootCarriesTheReportFieldCatalogue)
{
    ASSERT_EQ(runSetup({root, "--user", "A", "--password", "b", "--program-dir", program, "--no-demo"}).exitCode, 0);
    // The expected counts come from the catalogue compiled into the program, so adding a field
    // needs no change here.
    EXPECT_EQ(rowCount(root, "RPTFIELD.DB"), int(ShippedReportFields().size()));
    EXPECT_EQ(rowCount(root, "RFGROUPS.DB"), int(ShippedReportFieldGroups().size()));

    {
        orv::db::Table fields(root, QStringLiteral("RPTFIELD.DB"));
        fields.open();
        // One table is emptied completely and the other loses a single row, to show that each
        // table is judged by itself.
        while (!fields.isEmpty())
            fields.deleteRecord();
        orv::db::Table groups(root, QStringLiteral("RFGROUPS.DB"));
        groups.open();
        groups.first();
        groups.deleteRecord(); // one group less, but not empty
    }
    const SetupRun r = runSetup({"--use-existing", root, "--program-dir", program});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("report-field catalogue")) << r.out.toStdString();
    EXPECT_EQ(rowCount(root, "RPTFIELD.DB"), int(ShippedReportFields().size()));
    // Still one group short: a table that holds rows isn't topped up.
    EXPECT_EQ(rowCount(root, "RFGROUPS.DB"), int(ShippedReportFieldGroups().size()) - 1);

    const SetupRun again = runSetup({"--use-existing", root, "--program-dir", program});
    ASSERT_EQ(again.exitCode, 0);
    // With nothing left to fill, the run doesn't mention the catalogue.
    EXPECT_FALSE(again.out.contains("report-field catalogue"));
}

// A new data root carries the sample form library; --use-existing fills emptied library
// tables and leaves a library with forms as it is.
TEST_F(OrvaneSetupTest, TheDataRootCarriesTheSampleFormLibrary)
{
    // Must be changed together with the sample library when forms are added or removed.
    constexpr int kSampleForms = 23;
    ASSERT_EQ(runSetup({root, "--user", "A", "--password", "b", "--program-dir", program, "--no-demo"}).exitCode, 0);
    EXPECT_EQ(rowCount(root, "ZFORMS.DB"), kSampleForms);
    EXPECT_GT(rowCount(root, "ZFORMITM.DB"), 0);
    // Groups, forms and items are emptied together, so the run below meets a library with nothing
    // in it.
    for (const char *name : {"ZFORMGRP.DB", "ZFORMS.DB", "ZFORMITM.DB"}) {
        orv::db::Table t(root, QLatin1String(name));
        t.open();
        while (!t.isEmpty())
            t.deleteRecord();
    }
    const SetupRun r = runSetup({"--use-existing", root, "--program-dir", program});
    ASSERT_EQ(r.exitCode, 0) << r.err.toStdString();
    EXPECT_TRUE(r.out.contains("sample forms")) << r.out.toStdString();
    EXPECT_EQ(rowCount(root, "ZFORMS.DB"), kSampleForms);
    const SetupRun again = runSetup({"--use-existing", root, "--program-dir", program});
    ASSERT_EQ(again.exitCode, 0);
    EXPECT_FALSE(again.out.contains("sample forms"));

    // Another installation's library, as Paradox tables, is taken in; a damaged one is
    // refused and changes nothing.
    const QString other = dir.file(QStringLiteral("other")), paradox = dir.file(QStringLiteral("paradox"));
    QDir().mkpath(other);
    QDir().mkpath(paradox);
    // Builds the other installation's library in a folder of its own and then exports it table by
    // table, which gives import files without keeping any beside the test.
    FillFormLibrary(other);
    for (const QString &name : FormLibraryTables())
        orv::paradox::exportParadoxTable(other, name, paradox + QLatin1Char('/') + name);
    const QString paradoxArg = paradox;
    const SetupRun taken = runSetup({"--use-existing", root, "--program-dir", program, "--import-forms", paradoxArg});
    ASSERT_EQ(taken.exitCode, 0) << taken.err.toStdString();
    // The imported forms are added to those already there, although they are the same ones: 23 +
    // 23 = 46.
    EXPECT_EQ(rowCount(root, "ZFORMS.DB"), 2 * kSampleForms);
    // Cuts the forms table to 100 bytes while the other files stay whole, so the import meets
    // damage in the middle of a set.
    QFile::resize(paradox + QStringLiteral("/ZFORMS.DB"), 100);
    const SetupRun damaged = runSetup({"--use-existing", root, "--program-dir", program, "--import-forms", paradoxArg});
    EXPECT_EQ(damaged.exitCode, 1);
    // Still 46, so nothing was taken in from the damaged set.
    EXPECT_EQ(rowCount(root, "ZFORMS.DB"), 2 * kSampleForms);
    // Importing while making a new data root is refused as a wrong command; the import belongs
    // with --use-existing.
    EXPECT_EQ(runSetup({root, "--user", "A", "--password", "b", "--import-forms", paradoxArg}).exitCode, 2);
}

} // namespace

// Where DBAlias.ini is written: the user's configuration folder, the system's with
// --system; never the set-up program's own folder. A user's first file keeps the other
// edition's data root of the file read until then.
TEST_F(OrvaneSetupTest, TheAliasFileIsTheUsersOrWithSystemTheWorkstationsNeverTheProgramsFolder)
{
    const QString ownFile = QFileInfo(QStringLiteral(ORV_SETUP_EXE)).dir().filePath("DBAlias.ini");
    const bool ownExisted = QFileInfo::exists(ownFile);
    // The state of the program's own folder is noted before the first run, because a build folder
    // may already hold such a file. The end of the test compares against it.
    const QByteArray ownBefore = orv::test::readFile(ownFile);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // The search for configuration folders is turned into the temporary folder, so the test
    // neither reads nor changes the settings of the person running it.
    env.insert("XDG_CONFIG_HOME", dir.file("first user"));
    // The system folders form a list separated by colons. The file is expected in the first of
    // them, "site".
    env.insert("XDG_CONFIG_DIRS", dir.file("site") + ":" + dir.file("vendor"));
    const QString usersFile = dir.file("first user/orvane/DBAlias.ini");
    const QString systemFile = dir.file("site/orvane/DBAlias.ini");

    // No --program-dir is given, so the program has to choose the folder itself.
    const SetupRun made = runSetup({root, "--user", "A", "--password", "b", "--no-demo"}, env);
    ASSERT_EQ(made.exitCode, 0) << made.err.toStdString();
    EXPECT_EQ(QDir::cleanPath(aliasValue(QFileInfo(usersFile).path(), kAdjusterAliasKey)), QDir::cleanPath(root));
    EXPECT_FALSE(QFileInfo::exists(systemFile));
    EXPECT_TRUE(made.out.contains(QDir::toNativeSeparators(QFileInfo(usersFile).path()))) << made.out.toStdString();

    const SetupRun system = runSetup({"--use-existing", root, "--system"}, env);
    ASSERT_EQ(system.exitCode, 0) << system.err.toStdString();
    EXPECT_EQ(QDir::cleanPath(aliasValue(QFileInfo(systemFile).path(), kAdjusterAliasKey)), QDir::cleanPath(root));
    // The mask keeps three permission bits, and the result must be the read bit for others alone:
    // with a write bit for the group or others set, or the read bit missing, the comparison fails.
    EXPECT_EQ(QFileInfo(systemFile).permissions() & (QFile::ReadOther | QFile::WriteOther | QFile::WriteGroup),
              QFile::ReadOther)
        << "every user reads the workstation's file; only its owner writes it";

    // Another user of the workstation who sets up the contractor edition keeps the
    // workstation's adjuster data root.
    const QString contractorRoot = dir.file("contractor root");
    // Only the user's folder changes. The system folders stay the same, which makes this a second
    // user on the same workstation.
    QProcessEnvironment second = env;
    second.insert("XDG_CONFIG_HOME", dir.file("second user"));
    const SetupRun contractor = runSetup({contractorRoot, "--user", "C", "--password", "d", "--no-demo", "--edition",
                                          "contractor"}, second);
    ASSERT_EQ(contractor.exitCode, 0) << contractor.err.toStdString();
    const QString secondDir = dir.file("second user/orvane");
    EXPECT_EQ(QDir::cleanPath(aliasValue(secondDir, kContractorAliasKey)), QDir::cleanPath(contractorRoot));
    // This user had no file before, so the adjuster entry can only have been carried over from the
    // workstation's file.
    EXPECT_EQ(QDir::cleanPath(aliasValue(secondDir, kAdjusterAliasKey)), QDir::cleanPath(root));
    // Setting up the second user must add the contractor entry neither to the first user's file
    // nor to the workstation's.
    EXPECT_TRUE(aliasValue(QFileInfo(usersFile).path(), kContractorAliasKey).isEmpty()) << "the first user's is apart";
    EXPECT_TRUE(aliasValue(QFileInfo(systemFile).path(), kContractorAliasKey).isEmpty());

    // --system and --program-dir each name a place for the alias file, so giving both is refused.
    EXPECT_EQ(runSetup({"--use-existing", root, "--system", "--program-dir", program}, env).exitCode, 2);
    EXPECT_EQ(orv::test::readFile(ownFile), ownBefore) << "the program's folder is never written";
    EXPECT_EQ(QFileInfo::exists(ownFile), ownExisted);
}
