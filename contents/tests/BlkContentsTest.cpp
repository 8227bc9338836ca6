/*
 * Prints the blank contents sheet through the report system and checks the text that comes out.
 * The fixture fills the phone book, lets the form print itself to a file and reads that file back
 * as text, so no window or printer takes part. One test examines this text; the other looks at the
 * titles the form sets and at the command that registering the screens installs, without printing.
 */
#include "contents/BlkContents.h"

#include "appcore/ClaimCommandServices.h"
#include "contents/ContentsScreens.h"
#include "contents/tests/ContentsFixture.h"
#include "platform/report/PrintFile.h"
#include "platform/report/ReportExport.h"
#include "printing/Mtprtq.h"

#include <QRegularExpression>

namespace contents_test {
namespace {

class BlankSheetTest : public ContentsTest {
protected:
    // The sheet's pages as text, printed to a file through the report system.
    QString printSheet()
    {
        {
            // The inner block ends the table's life before the form is made, so the form meets a
            // finished phone book.
            orv::db::Table phoneBook(claimDir, "LocalPB.db");
            MakeClaimTable(phoneBook, true);
            phoneBook.open();
            int index = 0;
            for (const char *role : {"Carrier", "AdjCompany", "Adjuster"})
                addRow(phoneBook, {{"MTIndex", ++index}, {role, true}, {"Company", QStringLiteral("Best Adjusters")}});
        }
        TBlkContentsForm form;
        const QString file = root.file("blank.KVP");
        // Takes the place of the setup dialog: it sends the output to the file and returns true to
        // go on with printing.
        form.DBReportSystem1->setupDialog = [file](TDBReportSystem &s) {
            s.OutputDest = TReportDest::File;
            s.OutputFileName = file;
            return true;
        };
        form.FormActivate();
        EXPECT_FALSE(form.isVisible());
        return orv::report::pagesAsText(orv::report::loadPrintFile(file));
    }
};

TEST_F(BlankSheetTest, PrintsOneFilledPageWithNumberedRowsAndTheFormTag)
{
    setClaim({{"UsersClaimName", QStringLiteral("CLM-0042")}});
    const QString text = printSheet();
    for (const char *expected : {"Area/Inventory Grouping:", "Notes:", "#", "Description", "Age", "Quantity", "Unit Cost",
                                 "RCV", "DEP", "ACV", "Page: 1", "Form Blnk CEST-1/", "CLM-0042"})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected << "\n" << text.toStdString();
    // The underscore runs are the lines to write on; 41 is also the run that follows the number in
    // a row.
    EXPECT_TRUE(text.contains(QString(71, QLatin1Char('_'))));
    EXPECT_TRUE(text.contains(QString(94, QLatin1Char('_'))));
    EXPECT_TRUE(text.contains(QString(41, QLatin1Char('_'))));
    EXPECT_FALSE(text.contains(QStringLiteral("Page: 2"))) << text.toStdString();
    EXPECT_EQ(text.count(QStringLiteral("Area/Inventory Grouping:")), 1);
    // The rows are numbered 1, 2, 3, ... without a gap.
    QList<int> numbers;
    // With (?m) the ^ matches at each line start, so a line such as "  7  " followed by 41
    // underscores yields 7.
    const QRegularExpression row(QStringLiteral("(?m)^\\s*(\\d+)\\s+_{41}"));
    for (auto it = row.globalMatch(text); it.hasNext();)
        numbers << it.next().captured(1).toInt();
    // Stops here on too few rows, since the loop below would pass on an empty list.
    ASSERT_GT(numbers.size(), 10) << text.toStdString();
    for (int i = 0; i < numbers.size(); ++i)
        EXPECT_EQ(numbers[i], i + 1);
}

TEST_F(BlankSheetTest, PrintsTheSystemTitlesAndIsTheClaimCommandsSheet)
{
    TBlkContentsForm form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Blank Contents Inventory Control Form"));
    EXPECT_EQ(form.DBReportSystem1->TitleStatus, QStringLiteral("Estimate  Status"));
    EXPECT_EQ(form.DBReportSystem1->TitleSetup, QStringLiteral("Estimate Setup"));
    EXPECT_EQ(form.DBReportSystem1->TitlePreview, QStringLiteral("Estimate Preview"));
    RegisterContentsScreens();
    EXPECT_TRUE(bool(GetClaimCommandServices().printBlankContentsSheet));
}

} // namespace
} // namespace contents_test
