/*
 * Runs claim imports through the import dialog and reads back what they wrote. Most tests write an
 * assignment as an XML file, pass its path to import() and compare the status and the accepted
 * flag. They then look at the Inbox rows and at the tables in the claim's own folder; refused
 * files must leave neither row nor folder. At the end a second process repeats one import until it
 * is killed, and the test checks what the database check has left in the Inbox.
 */
#include "exchange/tests/VelixFixture.h"
#include "foundation/MessageRoutines.h"

#include "foundation/DataRoot.h"
#include "foundation/tests/KillRounds.h"

#include <QCoreApplication>
#include <QTcpServer>

#include <iostream>
#include <random>

namespace {

using orv::test::VelixTest;

// Reads from the row the cursor stands on, so the caller has to position the table first.
QString text(orv::db::DataSet &t, const char *field)
{
    return t.fieldByName(QLatin1String(field))->asString();
}

// The rows of the Inbox claim `n` (0 the first made), with its folder.
struct ImportedClaim {
    // Full path below the inbox, built from the row's ClaimSubDir; row() opens the claim's own
    // tables with it.
    QString folder;
    // The open, filtered table itself, standing on the claim's row. It is no copy: moving its
    // cursor changes which claim is read.
    std::unique_ptr<orv::db::Table> row;
};

class VelixImportTest : public VelixTest {
protected:
    // Opens the root's claim table anew on each call, so it sees what the last import wrote.
    // Claims are counted in table order, which the tests take as the order of the imports.
    ImportedClaim importedClaim(int n = 0)
    {
        auto t = std::make_unique<orv::db::Table>(root, QStringLiteral("Claims.db"));
        t->open();
        // Without the filter, claims of other boxes would be counted in `n` as well.
        t->setFilter(QStringLiteral("(BoxID = -200)"));
        t->setFiltered(true);
        // moveBy() counts from the current row, so the cursor goes to the start before it: n = 1
        // then lands on the second claim.
        t->first();
        t->moveBy(n);
        // Has to be worked out while `t` still owns the table; after the std::move below it is
        // null.
        const QString folder = QDir(ResolvePath(root, QStringLiteral("inbox"))).filePath(text(*t, "ClaimSubDir"));
        return {folder, std::move(t)};
    }

    // The first row of `table` in the claim folder whose MTIndex is `index` (any when 0).
    static std::unique_ptr<orv::db::Table> row(const QString &folder, const char *table, int index = 0)
    {
        auto t = std::make_unique<orv::db::Table>(folder, QLatin1String(table));
        t->open();
        t->first();
        // Stops at the match or at the end of the table, so callers check eof() before they read a
        // party. With index 0 the loop is skipped and the first row stays current.
        while (index != 0 && !t->eof() && t->fieldByName(QStringLiteral("MTIndex"))->asInteger() != index)
            t->next();
        return t;
    }

    // Builds a variant of the sample by plain text replacement, pair after pair; replace() changes
    // each occurrence of `from`, not just the first.
    QByteArray assignmentWith(std::initializer_list<std::pair<const char *, const char *>> replacements) const
    {
        QByteArray xml = orv::test::sampleAssignment();
        for (const auto &[from, to] : replacements) {
            // A text the sample no longer holds would leave it unchanged, and the test would check
            // the wrong input. EXPECT is used because the ASSERT macros need a function that
            // returns void.
            EXPECT_TRUE(xml.contains(from)) << from;
            xml.replace(from, to);
        }
        return xml;
    }
};

// Follows one good import from the status line to the rows in the claim's folder. The expected
// values mirror sampleAssignment(), so a change to the sample has to be made here too.
TEST_F(VelixImportTest, AnAssignmentBecomesAnInboxClaimWithItsPartiesEstimateAndActivity)
{
    const auto outcome = import(writeAssignment(orv::test::sampleAssignment()));
    EXPECT_EQ(outcome.status, QStringLiteral("Import Successful."));
    EXPECT_TRUE(outcome.accepted);
    // The status bar says where the claim went and how it becomes editable.
    EXPECT_EQ(LastStatusNotice(), QStringLiteral("A123-77 imported into the Inbox: drag it to a drawer to edit it."));

    ImportedClaim claim = importedClaim();
    orv::db::Table &c = *claim.row;
    ASSERT_FALSE(c.eof());
    EXPECT_EQ(text(c, "ClaimDir"), QStringLiteral("inbox"));
    EXPECT_TRUE(text(c, "ClaimSubDir").endsWith(QStringLiteral(".KVW")));
    EXPECT_EQ(text(c, "AssignmentID"), QStringLiteral("ASG-7781"));
    // Joined from the claim number, a hyphen and the file number 77.
    EXPECT_EQ(text(c, "ClaimNumber"), QStringLiteral("A123-77"));
    EXPECT_EQ(text(c, "Primary Ins First Name"), QStringLiteral("Maria"));
    EXPECT_EQ(text(c, "Primary Ins Initial"), QStringLiteral("L"));
    EXPECT_EQ(text(c, "Primary Ins Last Name"), QStringLiteral("Okafor"));
    // The company goes to the secondary insured because the primary one has a name of its own; the
    // edge cases below show it moving up when that name is missing.
    EXPECT_EQ(text(c, "Secondary Ins Last Name"), QStringLiteral("Okafor Bakery"));
    EXPECT_EQ(text(c, "Primary Ins County"), QStringLiteral("Kent"));
    // A bare ampersand is not allowed in XML text, so this also shows that escaped characters
    // arrive decoded.
    EXPECT_EQ(text(c, "CDescription"), QStringLiteral("Roof damage & water"));
    EXPECT_EQ(text(c, "UsersClaimName"), QStringLiteral("QF-31"));
    EXPECT_EQ(c.fieldByName(QStringLiteral("DateOfLoss"))->asDate(), QDate(2024, 3, 14));
    EXPECT_TRUE(QFileInfo::exists(QDir(claim.folder).filePath(QStringLiteral("Import_Claim.txt"))));
    // The folder holds its own copy of the row.
    EXPECT_EQ(text(*row(claim.folder, "Claims.db"), "ClaimNumber"), QStringLiteral("A123-77"));

    // All parties share LocalPB.db and are told apart by a fixed negative MTIndex: -1 for the
    // carrier, -5 for the contractor, -4 for the adjuster.
    auto carrier = row(claim.folder, "LocalPB.db", -1);
    ASSERT_FALSE(carrier->eof());
    EXPECT_EQ(text(*carrier, "ContactID"), QStringLiteral("C-55"));
    EXPECT_EQ(text(*carrier, "Company"), QStringLiteral("Harbor Mutual"));
    EXPECT_EQ(text(*carrier, "Branch"), QStringLiteral("East"));
    auto contractor = row(claim.folder, "LocalPB.db", -5);
    ASSERT_FALSE(contractor->eof());
    EXPECT_EQ(text(*contractor, "Company"), QStringLiteral("Quick Fix Builders"));
    EXPECT_EQ(text(*contractor, "Phone 3"), QStringLiteral("(555)400-1001"));
    EXPECT_EQ(text(*contractor, "Email"), QStringLiteral("office@qfb.example"));
    auto adjuster = row(claim.folder, "LocalPB.db", -4);
    ASSERT_FALSE(adjuster->eof());
    EXPECT_EQ(text(*adjuster, "Last Name"), QStringLiteral("Reyes"));
    EXPECT_EQ(text(*adjuster, "MI"), QStringLiteral("T"));

    auto estimate = row(claim.folder, "Estimate.db");
    ASSERT_FALSE(estimate->eof());
    EXPECT_EQ(estimate->fieldByName(QStringLiteral("EstimateType"))->asInteger(), 2);
    EXPECT_EQ(text(*estimate, "VelixID"), QStringLiteral("EST-42"));
    EXPECT_EQ(text(*estimate, "Notes"), QStringLiteral("Tarp in place"));
    EXPECT_DOUBLE_EQ(estimate->fieldByName(QStringLiteral("UserDeductible"))->asFloat(), 500);
    EXPECT_TRUE(estimate->fieldByName(QStringLiteral("ORDeductible"))->asBoolean());
    EXPECT_EQ(text(*estimate, "WhyORDeductible"), QStringLiteral("Velix Network Data"));
    // Upper-cased first, so the letter case in which the name was stored does not matter.
    EXPECT_EQ(text(*estimate, "DatabaseName").toUpper(), QStringLiteral("ORVANE COMMERCIAL/RESIDENTIAL"));
    EXPECT_EQ(text(*estimate, "GMTName"), QStringLiteral("Standard"));
    EXPECT_DOUBLE_EQ(estimate->fieldByName(QStringLiteral("LFMaterial"))->asFloat(), 104);
    EXPECT_DOUBLE_EQ(estimate->fieldByName(QStringLiteral("LFLabor"))->asFloat(), 96);
    // The sample's zip is 19904. With no entry for all five characters, the factors are those of
    // its first three, 199.
    EXPECT_EQ(text(*estimate, "LFBasis"), QStringLiteral("199 (Dover, DE)"));

    // Only the first STATUS reaches the activity log.
    auto log = row(claim.folder, "Mtts.db");
    ASSERT_EQ(log->recordCount(), 1);
    EXPECT_EQ(text(*log, "Description"), QStringLiteral("Assigned"));
    EXPECT_EQ(text(*log, "Comments"), QStringLiteral("First status"));
    EXPECT_FALSE(log->fieldByName(QStringLiteral("Billable"))->asBoolean());

    // The claim list shows what it showed before.
    EXPECT_EQ(FolderTable->filter(), QStringLiteral("(BoxID = 1)"));
    EXPECT_EQ(FolderTable->fieldByName(QStringLiteral("ClaimID"))->asInteger(), 2);
}

// The cases share one data root, so their claims pile up in the Inbox: the first case reads claim
// 0, the second claim 1, and so on.
TEST_F(VelixImportTest, EdgeCasesOfTheClaimFields)
{
    struct Case {
        const char *what;
        // The list does not own its pairs. They live as long as `cases` because Case is a plain
        // aggregate initialised in braces; storing the list through a constructor would leave it
        // dangling.
        std::initializer_list<std::pair<const char *, const char *>> replacements;
        const char *field;
        const char *expected;
    };
    const Case cases[] = {
        {"no file number keeps the hyphen", {{"<FILENUMBER>77</FILENUMBER>", ""}}, "ClaimNumber", "A123-"},
        {"an insured known by company only",
         {{"<FIRSTNAME>Maria</FIRSTNAME>", ""}, {"<LASTNAME>Okafor</LASTNAME>", ""}},
         "Primary Ins Last Name",
         "Okafor Bakery"},
        {"a long middle name gives its first letter", {{"Louise", "Wilhelmina"}}, "Primary Ins Initial", "W"},
    };
    // Serves both as the number in the file name and as the position in the Inbox.
    int n = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const auto outcome = import(writeAssignment(assignmentWith(c.replacements), QStringLiteral("a%1.xml").arg(n)));
        // Ends the whole test on failure, since a claim that was not made would shift the position
        // of the later ones.
        ASSERT_EQ(outcome.status, QStringLiteral("Import Successful."));
        // `n` moves on only here, once the import is known to have made its claim.
        ImportedClaim claim = importedClaim(n++);
        EXPECT_EQ(text(*claim.row, c.field), QLatin1String(c.expected));
    }
}

// A zip of five characters finds its own entry, while 1990 is cut to 199. The city Short is put
// only into locfacs5.db, so seeing it proves that the shorter lookup reads that table too and
// takes its entry over the Dover one.
TEST_F(VelixImportTest, LocationFactorsByFiveOrThreeCharacters)
{
    addFiveDigitFactors({{"State", "Delaware"}, {"City", "Camden"}, {"StateAbb", "DE"}, {"Material", 1.1},
                         {"Labor", 1.2}, {"Equipment", 1.3}, {"Zip", "19904"}});
    {
        // The inner block ends the life of this table before the imports need the file.
        orv::db::Table t(gmtDir, QStringLiteral("locfacs5.db"));
        t.open();
        orv::test::appendRow(t, {{"State", "Delaware"}, {"City", "Short"}, {"StateAbb", "DE"}, {"Material", 0.5},
                                 {"Labor", 0.5}, {"Equipment", 0.5}, {"Zip", "199"}});
    }
    ASSERT_EQ(import(writeAssignment(orv::test::sampleAssignment(), QStringLiteral("five.xml"))).status,
              QStringLiteral("Import Successful."));
    // A zip of four characters looks up its first three.
    ASSERT_EQ(import(writeAssignment(assignmentWith({{"<ZIP>19904</ZIP>", "<ZIP>1990</ZIP>"}}), QStringLiteral("four.xml")))
                  .status,
              QStringLiteral("Import Successful."));
    // Claim 0 comes from five.xml and claim 1 from four.xml, in the order of the imports above.
    EXPECT_EQ(text(*row(importedClaim(0).folder, "Estimate.db"), "LFBasis"), QStringLiteral("19904 (Camden, DE)"));
    EXPECT_EQ(text(*row(importedClaim(1).folder, "Estimate.db"), "LFBasis"), QStringLiteral("199 (Short, DE)"));
}

// A default that cannot be selected must not stop the import: the claim is made and only the
// estimate's database fields stay empty.
TEST_F(VelixImportTest, WithoutASelectableGmtTheEstimateHasNoDatabaseAndNoFactors)
{
    setDefaultGmt(QStringLiteral("Orvane Commercial/Residential"), QStringLiteral("Missing"));
    ASSERT_EQ(import(writeAssignment(orv::test::sampleAssignment())).status, QStringLiteral("Import Successful."));
    auto estimate = row(importedClaim().folder, "Estimate.db");
    EXPECT_TRUE(text(*estimate, "DatabaseName").isEmpty());
    EXPECT_TRUE(text(*estimate, "GMTName").isEmpty());
    // Says just that the usual factors were not applied; what else the field may hold is left
    // open.
    EXPECT_NE(text(*estimate, "LFBasis"), QStringLiteral("199 (Dover, DE)"));
}

// The same file is not treated as a duplicate: each import makes a row, a folder and a ClaimID of
// its own.
TEST_F(VelixImportTest, ASecondImportMakesASecondClaim)
{
    const QString path = writeAssignment(orv::test::sampleAssignment());
    ASSERT_TRUE(import(path).accepted);
    ASSERT_TRUE(import(path).accepted);
    EXPECT_EQ(inboxClaimCount(), 2);
    EXPECT_EQ(inboxFolders().size(), 2);
    EXPECT_NE(text(*importedClaim(0).row, "ClaimID"), text(*importedClaim(1).row, "ClaimID"));
}

// Covers a file that is not there, one that is not well formed, and one that is well formed but
// has the wrong root. Only the last also fills the detail line, with the name of the root it
// found.
TEST_F(VelixImportTest, RefusedFilesLeaveTheDialogOpenWithTheirStatus)
{
    struct Case {
        const char *what;
        QByteArray content; // empty: no file
        const char *status;
        const char *detail;
    };
    const Case cases[] = {
        {"missing file", QByteArray(), "Error:  No File found at %1.\n\rPlease check your file path and process again.", ""},
        {"damaged document", "<VELIXDATA><ASSIGNMENT></VELIXDATA>", "Error:  Invalid Document.", ""},
        {"wrong root", "<OTHERDATA/>", "Error:  Invalid Document Not Orvane/Velix XML Data.", "Root Node:OTHERDATA."},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = c.content.isEmpty() ? dir.file(QStringLiteral("nowhere.xml")) : writeAssignment(c.content);
        const auto outcome = import(path);
        // The path is known only at run time, so the table holds %1 for it. replace() leaves texts
        // without %1 as they are, where arg() would print a warning.
        EXPECT_EQ(outcome.status, QString::fromLatin1(c.status).replace(QStringLiteral("%1"), path));
        EXPECT_EQ(outcome.detail, QLatin1String(c.detail));
        EXPECT_FALSE(outcome.accepted);
    }
    // One check after the loop is enough, as none of the three may leave anything behind.
    EXPECT_EQ(inboxClaimCount(), 0);
    EXPECT_TRUE(inboxFolders().isEmpty());
}

// The document is well formed and has the right root, so the import gets past the checks of the
// previous test and fails on a field value. Whatever it had begun by then must be gone.
TEST_F(VelixImportTest, ADateThatDoesNotConvertLeavesNoRowAndNoFolder)
{
    const auto outcome = import(writeAssignment(assignmentWith({{"03/14/2024", "the ides of March"}})));
    EXPECT_TRUE(outcome.status.startsWith(QStringLiteral("Error:  "))) << outcome.status.toStdString();
    EXPECT_FALSE(outcome.accepted);
    EXPECT_EQ(inboxClaimCount(), 0);
    EXPECT_TRUE(inboxFolders().isEmpty());
    // Browse means that no insert or edit is left pending on the claim list's table; filter and
    // current claim must also be as they were.
    EXPECT_EQ(FolderTable->state(), orv::db::DataSetState::Browse);
    EXPECT_EQ(FolderTable->filter(), QStringLiteral("(BoxID = 1)"));
    EXPECT_EQ(FolderTable->fieldByName(QStringLiteral("ClaimID"))->asInteger(), 2);
}

// Tries an external DTD, an entity that names a local file and an external parameter entity. Each
// must end as an invalid document, and the listening server shows whether anything was fetched.
TEST_F(VelixImportTest, ExternalEntitiesAndDtdsAreRefusedUnread)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    // The file really exists, so the refusal cannot come from a failed read.
    const QString secret = dir.file(QStringLiteral("secret.txt"));
    orv::test::writeFile(secret, "TOP-SECRET");
    // Built after listen(), because the system picks the port and serverPort() is 0 until then.
    const QByteArray url = "http://127.0.0.1:" + QByteArray::number(server.serverPort()) + "/v.dtd";
    const QByteArray documents[] = {
        "<!DOCTYPE VELIXDATA SYSTEM \"" + url + "\"><VELIXDATA><ASSIGNMENTID>x</ASSIGNMENTID></VELIXDATA>",
        "<!DOCTYPE VELIXDATA [<!ENTITY s SYSTEM \"file://" + secret.toUtf8()
            + "\">]><VELIXDATA><ASSIGNMENTID>&s;</ASSIGNMENTID></VELIXDATA>",
        "<!DOCTYPE VELIXDATA [<!ENTITY % p SYSTEM \"" + url + "\"> %p;]><VELIXDATA/>",
    };
    for (const QByteArray &doc : documents) {
        SCOPED_TRACE(doc.toStdString());
        EXPECT_EQ(import(writeAssignment(doc)).status, QStringLiteral("Error:  Invalid Document."));
    }
    // QTcpServer notices connections through the event loop. Without this call the next check
    // would pass even if one had arrived.
    QCoreApplication::processEvents();
    EXPECT_FALSE(server.hasPendingConnections());
    EXPECT_EQ(inboxClaimCount(), 0);
}

// Entities declared within the document are allowed, unlike the external ones above. Here the
// parser is asked directly instead of through a click.
TEST_F(VelixImportTest, InternalEntitiesAreResolvedAndOnlyTheFirstMatchCounts)
{
    // The text is resolved in two steps: &co; gives the entity's value, and the &amp; inside that
    // gives the plain ampersand.
    const QByteArray xml = "<!DOCTYPE VELIXDATA [<!ENTITY co \"Harbor &amp; Sons\">]>"
                           "<VELIXDATA><ASSIGNMENTID>&co;</ASSIGNMENTID><ASSIGNMENTID>second</ASSIGNMENTID></VELIXDATA>";
    TVelixDlg dlg(nullptr);
    dlg.Edit1->setText(writeAssignment(xml));
    // The document lives only during one click: read it the way the import does.
    orv::xml::Document doc;
    ASSERT_EQ(doc.loadBytes(xml), orv::xml::Document::Load::Ok);
    EXPECT_EQ(doc.xpathText(QStringLiteral("/VELIXDATA/ASSIGNMENTID")), QStringLiteral("Harbor & Sons"));
    EXPECT_TRUE(doc.xpathText(QStringLiteral("/VELIXDATA/NOTHERE")).isEmpty());
    // The result of count() is a number, not a node, and is treated like a missing node: empty
    // text rather than 1.
    EXPECT_TRUE(doc.xpathText(QStringLiteral("count(/VELIXDATA)")).isEmpty());
}

// Damaged copies of the sample: bytes changed, dropped and repeated at places a fixed
// generator picks. None may crash; a refused one leaves no claim and no folder behind.
TEST_F(VelixImportTest, DamagedAssignmentsNeverCrashAndWriteNothingWhenRefused)
{
    const QByteArray sample = orv::test::sampleAssignment();
    // The C++ standard fixes the sequence of mt19937 for a given seed, so each run damages the
    // sample in the same way. Plain remainders are used below because the results of the standard
    // distributions differ between libraries.
    std::mt19937 random(91);
    // Works on its own copy of the sample but shares the generator, so each call continues the
    // sequence and damages the sample differently.
    auto mutate = [&](QByteArray doc) {
        const int edits = 1 + int(random() % 4);
        // Makes 1 to 4 edits but stops once nothing is left, since a remainder by a size of 0 is
        // undefined.
        for (int e = 0; e < edits && !doc.isEmpty(); ++e) {
            const int at = int(random() % quint32(doc.size()));
            switch (random() % 4) {
            case 0: doc[at] = char(random() % 256); break;
            // Removes 1 to 16 bytes; near the end QByteArray cuts the count to what is there.
            case 1: doc.remove(at, 1 + int(random() % 16)); break;
            // Repeats up to 64 bytes in front of themselves, which can double tags or split them.
            case 2: doc.insert(at, doc.mid(at, 1 + int(random() % 64))); break;
            default: doc.truncate(at); break;
            }
        }
        return doc;
    };
    // The parser alone is cheap enough for 400 copies. The loop expects nothing but to get
    // through; the full import follows with 12.
    for (int i = 0; i < 400; ++i) {
        orv::xml::Document doc;
        if (doc.loadBytes(mutate(sample)) == orv::xml::Document::Load::Ok)
            doc.xpathText(QStringLiteral("/VELIXDATA/ASSIGNMENT/CARRIER/CLAIMNUMBER"));
    }
    int made = 0;
    for (int i = 0; i < 12; ++i) {
        const auto outcome = import(writeAssignment(mutate(sample), QStringLiteral("m%1.xml").arg(i)));
        // Damage can leave a document usable, for instance when one letter of a value changes, so
        // acceptance is no failure here.
        if (outcome.accepted) {
            ++made;
            continue;
        }
        EXPECT_TRUE(outcome.status.startsWith(QStringLiteral("Error:  ")) || outcome.status.startsWith(QStringLiteral("Parsing")))
            << outcome.status.toStdString();
        // Compared with the accepted imports so far, not with 0, because their claims stay in the
        // Inbox.
        EXPECT_EQ(inboxClaimCount(), made);
        EXPECT_EQ(inboxFolders().size(), made);
    }
}

TEST_F(VelixImportTest, TheDialogInBothModes)
{
    struct Case {
        bool import;
        const char *caption;
        bool browse;
    };
    for (const Case c : {Case{true, "Import/Export XML Data", true}, Case{false, "Export XML Data", false}}) {
        TVelixDlg dlg(nullptr);
        // Set before show(), as the caption and the Browse button are compared once the dialog is
        // up.
        dlg.ImportMode = c.import;
        dlg.ComboBox1->setCurrentIndex(1);
        dlg.show();
        EXPECT_EQ(dlg.windowTitle(), QLatin1String(c.caption));
        // isVisible() is true only while the parent window is shown too, so this needs the show()
        // above.
        EXPECT_EQ(dlg.BrowseBtn->isVisible(), c.browse);
        EXPECT_EQ(dlg.ComboBox1->currentText(), QStringLiteral("None"));
        EXPECT_EQ(dlg.OKBtn->text(), QStringLiteral("Create Package"));
        EXPECT_EQ(dlg.Label2->text(), QStringLiteral("Status:  Waiting for path of XML Data File..."));
    }
    // The answer for the file dialog has to be queued before the click that asks for it.
    messages->pushFileName(QStringLiteral("/tmp/chosen.xml"));
    TVelixDlg dlg(nullptr);
    dlg.findChild<QPushButton *>(QStringLiteral("BrowseBtn"))->click();
    EXPECT_EQ(dlg.Edit1->text(), QStringLiteral("/tmp/chosen.xml"));
}

} // namespace

namespace {

// The second process of the kill test: imports the assignment again and again until it is
// killed. Its data root lies in a new folder below the one it is given.
class VelixImportLoop : public VelixTest {
public:
    // testing::Test declares this pure virtual; the class needs a body to be created outside a
    // TEST_F.
    void TestBody() override {}
    // Does not return; the process ends only by being killed.
    int run(const QString &told)
    {
        // Called by hand, since no test runner does it here; it has to come first because it sets
        // up the root used below.
        SetUp();
        const QString path = writeAssignment(orv::test::sampleAssignment());
        // The root is made known before "ready" is printed, so that whoever waits for that line
        // can already find it.
        orv::test::tellRoot(told, root);
        // endl also flushes; otherwise the line could stay in the buffer when the output is a
        // pipe.
        std::cout << "ready" << std::endl;
        for (;;) {
            import(path);
            // Reported only after a whole import, so a kill can be placed by completed passes.
            orv::test::passDone(told);
        }
    }
};

// Runs before main(), so the second process can find the loop by this name; the kill test below
// passes the same name.
const bool importLoopRegistered = orv::test::registerKillLoop<VelixImportLoop>("velix-import-loop");

// Whether `table` of the claim folder holds a row whose `field` is `value`.
bool holds(const QString &folder, const char *table, const char *field, const char *value)
{
    // An estimate or log that was never created counts as a plain "no" instead of an error on
    // opening.
    if (!orv::db::tableExists(folder, QLatin1String(table)))
        return false;
    orv::db::Table t(folder, QLatin1String(table));
    // Set before open(), so that the look at the table does not change what the kill left.
    t.setReadOnly(true);
    t.open();
    return t.locate(QLatin1String(field), {QString::fromLatin1(value)});
}

} // namespace

// After an import killed at any moment and the database check, every Inbox claim is whole
// (its estimate and its activity entry are in) and every Inbox folder is a listed claim's.
TEST(VelixImportKill, AnImportCutShortIsTakenBackByTheDatabaseCheck)
{
    ASSERT_TRUE(importLoopRegistered);
    // Adds up the claims found over all rounds, because a single kill may come before any claim is
    // listed.
    int listed = 0;
    orv::test::killRoundsOverPasses(QStringLiteral("velix-import-loop"), 20, 10, [&](const QString &root) {
        // The callback gets the folder of a claim that is still listed. Finding EST-42 and the
        // Assigned entry there shows that its estimate and its activity were both written.
        listed += orv::test::checkInboxAfterKill(root, [](const QString &folder, orv::db::Table &) {
            EXPECT_TRUE(holds(folder, "Estimate.db", "VelixID", "EST-42"));
            EXPECT_TRUE(holds(folder, "Mtts.db", "Description", "Assigned"));
        });
    }, true);
    // The kills fell after some claims were listed (reported, for a test that would
    // otherwise prove nothing).
    RecordProperty("claims_listed", listed);
    EXPECT_GT(listed, 0);
}
