/*
 * Checks the blank diagram sheet by printing it to a file and reading that file back.
 * PrepareBlankDiagramSheet fills a report system, a replaced set-up dialog sends the output to
 * disk, and the loaded pages are then examined as plain text and as a line-by-line dump of drawing
 * commands. A second test checks that registering the sketch screens makes the sheet available as
 * a claim command.
 */
#include "sketch/screens/DiagramSheet.h"

#include "appcore/ClaimCommandServices.h"
#include "platform/report/PrintFile.h"
#include "platform/report/ReportExport.h"
#include "printing/Mtprtq.h"
#include "sketch/screens/SketchScreens.h"
#include "sketch/screens/tests/DiagramFixture.h"

#include "platform/core/MessageService.h"
#include "platform/report/PageStore.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

class DiagramSheetTest : public DiagramFixture {
public:
    void TearDown() override
    {
        // RegisterSketchScreens installs its handlers in services shared by the program, so they
        // are emptied here to keep them from reaching later tests.
        SetClaimCommandServices({});
        DiagramFixture::TearDown();
    }
};

TEST_F(DiagramSheetTest, PrintsTheDotFieldAndTheNotesUnderTheClaimsJobName)
{
    TDBReportSystem system;
    PrepareBlankDiagramSheet(system);
    EXPECT_EQ(system.DefaultName, "F-7 -  Blank Diagram");
    const QString file = root.file(QStringLiteral("sheet.KVP"));
    // Takes the place of the dialog the user would see. Returning true lets the run go on, and the
    // file name is captured by value so that the callback does not depend on the local variable.
    system.setupDialog = [file](TDBReportSystem &s) {
        s.OutputDest = TReportDest::File;
        s.OutputFileName = file;
        return true;
    };
    system.ExecuteForUser(QStringLiteral("ADJ"), 1);
    const orv::report::PageStore pages = orv::report::loadPrintFile(file);
    ASSERT_EQ(pages.pageCount(), 1);
    const QString text = orv::report::pagesAsText(pages);
    EXPECT_TRUE(text.contains(QStringLiteral("Zeduzeza VEV/2.6"))) << text.toStdString();
    EXPECT_TRUE(text.contains(QStringLiteral("F-7"))) << text.toStdString();
    const QStringList dump = orv::report::textDump(pages).split(QLatin1Char('\n'));
    // Counts dump lines and not hits within a line, which is why the patterns are anchored to the
    // line start.
    auto count = [&dump](const QRegularExpression &pattern) {
        return int(std::count_if(dump.begin(), dump.end(), [&](const QString &line) { return pattern.match(line).hasMatch(); }));
    };
    EXPECT_EQ(count(QRegularExpression(QStringLiteral("^\\s*text .* \"\\.\"$"))), 2500);
    EXPECT_GE(count(QRegularExpression(QStringLiteral("^\\s*font \"Arial\" 12"))), 1);
    EXPECT_GE(count(QRegularExpression(QStringLiteral("^\\s*font \"Arial\" 10"))), 1);
    // The frame, the notes box and the orientation box; six ruled lines, whatever the
    // header draws besides.
    EXPECT_EQ(count(QRegularExpression(QStringLiteral("^rect 0\\.750 \\S+ 7\\.750 "))), 1) << dump.join('\n').toStdString();
    // The six lines run from 0.6 to 6.7 inches, just inside the notes box, which spans 0.5 to 6.8.
    EXPECT_EQ(count(QRegularExpression(QStringLiteral("^line 0\\.600 \\S+ 6\\.700 "))), 6);
    EXPECT_EQ(count(QRegularExpression(QStringLiteral("^rect 0\\.500 \\S+ 6\\.800 "))), 1);
    EXPECT_EQ(count(QRegularExpression(QStringLiteral("^rect 7\\.000 \\S+ 8\\.000 "))), 1);
    // The frame is a square of the usable width less half an inch.
    const QRegularExpressionMatch frame =
        QRegularExpression(QStringLiteral("\\nrect 0\\.750 (\\S+) 7\\.750 (\\S+)\\n")).match(dump.join('\n') + '\n');
    ASSERT_TRUE(frame.hasMatch());
    // The captures are the top and bottom edges. The width is fixed by the pattern at 7.750 -
    // 0.750 = 7 inches, so the height must be 7 as well.
    EXPECT_NEAR(frame.captured(2).toDouble() - frame.captured(1).toDouble(), 7.0, 0.002);
}

TEST_F(DiagramSheetTest, IsTheClaimCommandsBlankDiagramSheet)
{
    // Only the presence of the handler is checked; it is not called.
    RegisterSketchScreens();
    EXPECT_TRUE(bool(GetClaimCommandServices().printBlankDiagramSheet));
}

} // namespace
