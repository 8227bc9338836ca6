// "Export Data": the export folder and name, the RTF wrapping of the text, and the run.

#include "printing/ALEPrint.h"
#include "printing/EstimatePrint.h"
#include "printing/GPrint.h"

#include "estimate/EstimatingEnvironment.h"
#include "foundation/DemoClaim.h"

#include "foundation/DataRoot.h"
#include "foundation/tests/ClaimFixture.h"
#include "platform/testsupport/InstalledTools.h"
#include "platform/testsupport/ScopedEnv.h"
#include "platform/core/MessageService.h"

#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Checks how the export name is cut together from a last name and a claim key. It needs no claim
// data, so it is a plain TEST outside the fixture.
TEST(ExportDataName, FromTheLastNameAndTheClaimKey)
{
    // After a last name the 13-character key gives its 7th to 12th characters (GHIJKL); after
    // NoLastName it gives its 5th to 10th (EFGHIJ). The 3- and 10-character keys go in whole.
    // Abercrombie is cut to nine letters, and each missing part has its own fixed wording.
    const struct {
        const char *last, *key, *name;
    } cases[] = {
        {"Smith", "ABCDEFGHIJKLM", "SmithGHIJKL"},
        {"", "ABCDEFGHIJKLM", "NoLastNameEFGHIJ"},
        {"Smith", "", "SmithNoClaimKey"},
        {"", "", "NoLastNameOrClaimKey"},
        {"", "K-1", "NoLastNameK-1"},
        {"Abercrombie", "0123456789", "Abercromb0123456789"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ExportDataName(QString::fromUtf8(c.last), QString::fromUtf8(c.key)), QString::fromUtf8(c.name))
            << c.last << "/" << c.key;
}

// Runs the export against one claim in a temporary data root. A test points QYPath.ini at a folder
// with writeQYPath, lets the code under test write there, and compares the bytes from readAll with
// header(), which comes from the converter itself. The program folder, source provider, registered
// item classes and brand are process-wide, so TearDown has to put them back.
class ExportDataTest : public orv::test::OneClaimDataRoot {
protected:
    // Collects the message texts in order, so a test can check both what was reported and that
    // nothing was.
    orv::ScopedMessageRecorder messages;
    orv::test::TempDir program;

    void TearDown() override
    {
        // The program folder is a temporary one that goes away with the fixture, and the providers
        // set by the tests capture `this`. Left in place, both would refer to something destroyed
        // when the next test runs.
        SetProgramDir(QString());
        SetClaimPrintSourceProvider(nullptr);
        UnregisterPrintItemClass(ptALE);
        BrandKind = 0;
        OneClaimDataRoot::TearDown();
    }
    // Writes the ini file beside the program but does not make the folder it names; making that is
    // the job of ExportDataFolder.
    void writeQYPath(const QString &folder)
    {
        SetProgramDir(program.path());
        QFile f(program.file("QYPath.ini"));
        // An ASSERT in a helper leaves only the helper: the test is marked failed but its next
        // lines still run.
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QStringLiteral("[ProgDirInfo]\r\nPrtPath=%1\r\n").arg(folder).toUtf8());
    }
    // A file that cannot be opened reads as empty, so a missing export fails the caller's
    // comparison instead of stopping the run.
    static QByteArray readAll(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    static QByteArray header()
    {
        // The conversion of an empty text: the header alone, then the end.
        orv::test::TempDir dir;
        // The temporary QFile is destroyed at the end of the statement, which leaves a closed file
        // of zero bytes for the converter.
        QFile(dir.file("empty.txt")).open(QIODevice::WriteOnly);
        ConvertTextToRtf(dir.file("empty.txt"), dir.file("empty.rtf"));
        QByteArray rtf = readAll(dir.file("empty.rtf"));
        // Cuts off the 16 bytes that end an empty conversion, 7 for the blank paragraph and 9 for
        // the closing one. If that ending changes, this count must follow; TheRtfWrapping checks
        // how the remaining header ends.
        rtf.chop(QByteArray("\\par \r\n\\par }}\r\n").size());
        return rtf;
    }
};

TEST_F(ExportDataTest, TheExportFolder)
{
    // An existing trailing separator is not doubled; a missing folder is made.
    writeQYPath(root.file("out/"));
    EXPECT_EQ(ExportDataFolder(), root.file("out/"));
    // Neither `deep` nor `er` exists yet, so both levels have to be made, and the result gains the
    // separator that the ini value lacks.
    writeQYPath(root.file("deep/er"));
    EXPECT_EQ(ExportDataFolder(), root.file("deep/er/"));
    EXPECT_TRUE(QDir(root.file("deep/er")).exists());
    EXPECT_TRUE(messages->texts().isEmpty());

    // A folder that cannot be made, and a QYPath.ini that cannot be read.
    QFile(root.file("plain")).open(QIODevice::WriteOnly);
    // `plain` is a file, so no folder can be made below it; the result is an empty string and one
    // message.
    writeQYPath(root.file("plain/sub"));
    EXPECT_EQ(ExportDataFolder(), QString());
    // A folder now takes the ini file's name, so the path exists but cannot be opened as a file.
    QFile::remove(program.file("QYPath.ini"));
    QDir().mkpath(program.file("QYPath.ini"));
    EXPECT_EQ(ExportDataFolder(), QString());
    EXPECT_EQ(messages->texts(),
              (QStringList{"Could not create Class Export Print Directory. \r\nPlease contact Technical Support.",
                           "Unable to read QYPath.ini file. \r\nPlease contact Technical Support."}));
}

// The user's QYPath.ini comes before the workstation's and the one beside the program.
TEST_F(ExportDataTest, TheExportFolderOfTheUsersQYPathComesFirst)
{
    orv::test::TempDir config;
    // On Linux, Qt takes the user's and the workstation's configuration folders from these two
    // variables. Pointing both into a temporary folder keeps the real settings of the machine out
    // of the test.
    orv::test::ScopedEnv home("XDG_CONFIG_HOME", QFile::encodeName(config.file("home")));
    orv::test::ScopedEnv dirs("XDG_CONFIG_DIRS", QFile::encodeName(config.file("site")));
    writeQYPath(root.file("program's"));
    // Neither configuration folder holds an ini file yet, so the one beside the program counts.
    // Each file written below wins at the next call, which shows that the search is made anew each
    // time.
    EXPECT_EQ(ExportDataFolder(), root.file("program's/"));
    orv::test::writeFile(config.file("site/orvane/QYPath.ini"),
                         QStringLiteral("[ProgDirInfo]\r\nPrtPath=%1\r\n").arg(root.file("site's")).toUtf8());
    EXPECT_EQ(ExportDataFolder(), root.file("site's/"));
    orv::test::writeFile(config.file("home/orvane/QYPath.ini"),
                         QStringLiteral("[ProgDirInfo]\r\nPrtPath=%1\r\n").arg(root.file("user's")).toUtf8());
    EXPECT_EQ(ExportDataFolder(), root.file("user's/"));
    EXPECT_TRUE(messages->texts().isEmpty());

    QFile::remove(config.file("home/orvane/QYPath.ini"));
    // Making the subfolder `x` turns QYPath.ini itself into a folder. The search must pass over it
    // to the workstation's file and not report a read error.
    QDir().mkpath(config.file("home/orvane/QYPath.ini/x"));
    EXPECT_EQ(ExportDataFolder(), root.file("site's/")) << "a folder of the name is no file";
}

TEST_F(ExportDataTest, TheRtfWrapping)
{
    const QByteArray start = header();
    EXPECT_TRUE(start.startsWith("{\\rtf1\\ansi\\ansicpg1252\\uc1 \\deff0\\deflang1033\\deflangfe1033\r\n"));
    EXPECT_TRUE(start.endsWith("\\fs20\\lang1033\\langfe1033\\cgrid\\langnp1033\\langfenp1033\r\n{\\f2\\fs16\r\n"));

    QFile text(root.file("t.txt"));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write(QStringLiteral("Estimate\nx\n\n\f\nRoof {ridge} \\ vent, Caf\u00e9 \u20ac5 \u0416x\nEnd\n\f\n").toUtf8());
    // Closed before the conversion so that the buffered bytes are on disk when the converter opens
    // the file.
    text.close();
    ConvertTextToRtf(root.file("t.txt"), root.file("t.rtf"));
    const QByteArray rtf = readAll(root.file("t.rtf"));
    ASSERT_TRUE(rtf.startsWith(start));
    // The one-character line is left out, the form feed is a page, the last line is kept
    // and the form feed after it adds no page.
    EXPECT_EQ(rtf.mid(start.size()), QByteArray("\\par Estimate\r\n"
                                                 "\\par \r\n"
                                                 "\\par \\page \r\n"
                                                 "\\par Roof \\{ridge\\} \\\\ vent, Caf\\'e9 \\'805 \\u1046\\'3fx\r\n"
                                                 "\\par End\r\n"
                                                 "\\par \r\n"
                                                 "\\par }}\r\n"));

    // An independent RTF reader reads the text back.
    const QString plain = orv::test::runInstalledTool(QStringLiteral("pandoc"),
                                                      {QStringLiteral("-f"), QStringLiteral("rtf"), QStringLiteral("-t"),
                                                       QStringLiteral("plain"), root.file("t.rtf")})
                              .simplified();
    // The reader may wrap its lines; simplified() has folded the breaks to single spaces, so the
    // sentence can be searched for in one piece.
    EXPECT_TRUE(plain.contains(QStringLiteral("Roof {ridge} \\ vent, Caf\u00e9 \u20ac5 \u0416x"))) << plain.toStdString();
    EXPECT_TRUE(plain.contains(QStringLiteral("End")));
}

TEST_F(ExportDataTest, AnALEOnlyClaimGivesTheHeaderAndEndInsideTheFolder)
{
    // The claim name holds separators and parent steps. Its first slash must come out as an
    // underscore, and the one file must lie directly in the export folder.
    makeClaim({"CLAIMS.DB"}, {}, {{"UsersClaimName", "a/../../b"}, {"Primary Ins Last Name", "Smith"}});
    writeQYPath(root.file("export"));
    BrandKind = kBrandQuenley;
    RegisterALEPrintItem();
    SetClaimPrintSourceProvider([this] {
        TClaimPrintSource source;
        source.ClaimFolder = claimDir;
        source.Sections = {{10, {5}}};
        return source;
    });
    auto form = std::unique_ptr<TForm_GPrint>(TForm_GPrint::CreateForClaim(nullptr));
    // Asks isHidden, not isVisible: the form is never shown, so isVisible would be false for its
    // buttons in either case.
    EXPECT_FALSE(form->Btn_PrinttoFile->isHidden());
    EXPECT_EQ(form->Btn_PrinttoFile->text(), QStringLiteral("Export Data"));
    form->Btn_PrinttoFile->click();

    const QStringList files = QDir(root.file("export")).entryList(QDir::Files);
    ASSERT_EQ(files.size(), 1);
    EXPECT_TRUE(files.first().startsWith(QStringLiteral("Smitha_"))) << files.first().toStdString();
    EXPECT_TRUE(files.first().endsWith(QStringLiteral(".rtf")));
    // The ALE item adds no text to an export, so the file equals the conversion of an empty text.
    EXPECT_EQ(readAll(root.file("export/") + files.first()), header() + "\\par \r\n\\par }}\r\n");
    EXPECT_EQ(form->Label_Gen->text(), QStringLiteral("Class Export Complete"));
    ASSERT_EQ(form->TV_Dest->topLevelItemCount(), 1);
    auto *ale = dynamic_cast<TForm_ALEPrint *>(form->ItemOf(form->TV_Dest->topLevelItem(0)));
    ASSERT_TRUE(ale);
    // The item stays in the list after the run, so its export mode and the form's own flag must
    // both be off again.
    EXPECT_FALSE(ale->ExportDataMode);
    EXPECT_FALSE(form->ExportRun);
}

TEST_F(ExportDataTest, TheEstimatesOfAClaimPrintedAsTextInExportMode)
{
    makeClaim({"CLAIMS.DB"}, {}, {{"UsersClaimName", "DEMO-1"}, {"Primary Ins Last Name", "Sample"}});
    MakeDemoEstimateClaim(claimDir);
    orv::db::Table estimates(claimDir, "Estimate.db");
    estimates.open();
    // The global points at a local table, so it is cleared at the end of the test, before the
    // table is destroyed.
    EstimateTable = &estimates;
    writeQYPath(root.file("export"));
    BrandKind = kBrandQuenley;
    RegisterEstimatePrintItem();
    SetClaimPrintSourceProvider([this] {
        TClaimPrintSource source;
        source.ClaimFolder = claimDir;
        source.Sections = {{2, {kDemoBuildingEstimateId}}, {9, {kDemoContentsEstimateId}}};
        return source;
    });
    {
        // The inner block destroys the form and its items before their classes are unregistered
        // and the estimate table is let go.
        auto form = std::unique_ptr<TForm_GPrint>(TForm_GPrint::CreateForClaim(nullptr));
        form->Btn_PrinttoFile->click();
        // The list is rebuilt from the estimates, and their export mode is cleared after.
        ASSERT_EQ(form->TV_Dest->topLevelItemCount(), 2);
        EXPECT_EQ(form->TV_Dest->topLevelItem(0)->text(0), QStringLiteral("Building Estimate"));
        for (TForm_ORVPrint *item : form->PrintList())
            EXPECT_FALSE(static_cast<TForm_EstimatePrint *>(item)->ExportDataMode);
        EXPECT_EQ(form->Label_Gen->text(), QStringLiteral("Class Export Complete"));
    }
    // The hyphen of DEMO-1 is an underscore in the file name. ExportDataName itself keeps the one
    // in K-1, so the replacement is a separate step.
    const QByteArray rtf = readAll(root.file("export/SampleDEMO_1.rtf"));
    EXPECT_TRUE(rtf.contains("Kitchen"));
    EXPECT_TRUE(rtf.contains("\\par \\page \r\n")); // the second estimate starts a page
    EXPECT_TRUE(rtf.endsWith("\\par \r\n\\par }}\r\n"));
    // TearDown unregisters only ptALE, so the estimate classes are removed here.
    UnregisterPrintItemClass(ptBuildingEstimate);
    UnregisterPrintItemClass(ptContentsEstimate);
    UnregisterPrintItemClass(ptAPSEstimate);
    EstimateTable = nullptr;
}

} // namespace
