/*
 * Checks the labor rate arithmetic and the screen that edits laborers and crews. The two rate
 * functions are checked alone first, then the screen is driven through its click handlers, with
 * its questions answered from a queue that is filled before the click that asks. The grid is read
 * while the screen is open. Stored rates are read back through a separate table, so a test closes
 * the screen's tables or destroys the screen before it looks.
 */
#include "pricing/CrewScreen.h"
#include "pricing/tests/ListingTexts.h"
#include "pricing/tests/PricingFixture.h"

#include "appcore/ProgInfo.h"
#include "controls/VZStGrid.h"
#include "foundation/Formatting.h"
#include "platform/report/PageStore.h"
#include "printing/Mtprtq.h"

#include <QLineEdit>
#include <QListWidget>
#include <QToolButton>

namespace orv::test {
namespace {

TEST(CrewRates, LaborerRatesAreSummedToCents)
{
    // Each partial rate adds one extra to the base: 20.00 + 5.00 = 25.00 with fringe and 20.00 +
    // 3.50 = 23.50 with burden. The total adds both.
    const LaborRates r = LaborerRates(20.00, 5.00, 3.50);
    EXPECT_DOUBLE_EQ(r.total, 28.50);
    EXPECT_DOUBLE_EQ(r.withFringe, 25.00);
    EXPECT_DOUBLE_EQ(r.withBurden, 23.50);
}

TEST(CrewRates, CrewRatesAreQuantityWeightedAverages)
{
    double q = 0;
    // Only the fourth rate, the total, is filled: (2 × 28.50 + 1 × 40.00) / 3 = 32.333, rounded to
    // 32.33. An empty crew gives 0 instead of dividing by zero, and it resets the quantity, which
    // still holds 3 from this call.
    const LaborRates a = CrewAverageRates({{2, {0, 0, 0, 28.50}}, {1, {0, 0, 0, 40.00}}}, &q);
    EXPECT_DOUBLE_EQ(q, 3);
    EXPECT_DOUBLE_EQ(a.total, 32.33);
    EXPECT_DOUBLE_EQ(CrewAverageRates({}, &q).total, 0);
    EXPECT_DOUBLE_EQ(q, 0);
}

class CrewScreenTest : public PricingTest {
protected:
    QString gmtDir() const { return QDir(root).filePath(QStringLiteral("db.1/gmt.0")); }

    void typeRates(TCrewScreen &s, const char *base, const char *fringe, const char *burden)
    {
        s.EBase->setText(QLatin1String(base));
        s.EFringe->setText(QLatin1String(fringe));
        s.EBurden->setText(QLatin1String(burden));
        s.RateChanged();
    }

    // Reads what is stored in Crews.db through a table of its own, so a value that exists only on
    // the screen is not seen.
    double crewRate(const QString &crew, const char *rate)
    {
        orv::db::Table t(gmtDir(), QStringLiteral("Crews.db"));
        t.open();
        EXPECT_TRUE(t.locate(QStringLiteral("Craftcode"), {crew}));
        return t.fieldByName(QLatin1String(rate))->asFloat();
    }

    // A screen with laborers A (20/5/3.50 → 28.50) and B (total 40.00) and crew "MIX".
    void makeMix(TCrewScreen &s)
    {
        s.AddLaborerClick();
        s.EDescription->setText(QStringLiteral("A"));
        typeRates(s, "20.00", "5.00", "3.50");
        s.AddLaborerClick();
        s.EDescription->setText(QStringLiteral("B"));
        // A dollar sign and whole numbers must be accepted as typed: 30 + 6 + 4 = 40.00.
        typeRates(s, "$30.00", "6", "4");
        messages->pushInput(QStringLiteral("MIX"));
        s.AddCrewClick();
        s.SelectLaborer(0);
        // Each click adds one of the selected laborer, so the second click raises the quantity of
        // A to 2 instead of adding a second row.
        s.AddOneClick();
        s.AddOneClick();
        s.SelectLaborer(1);
        s.AddOneClick();
    }
};

TEST_F(CrewScreenTest, LaborerAndCrewRatesFollowTheEdits)
{
    TCrewScreen s(nullptr, gmtDir());
    makeMix(s);
    EXPECT_EQ(s.ETotal->text(), QStringLiteral("$40.00"));
    ASSERT_EQ(s.LBComposition->count(), 2);
    // Row 4 is the first laborer, with 2 × 28.50 = 57.00. Row 1 holds the sums, 57.00 + 40.00 =
    // 97.00 for 3 laborers, and row 2 the average, 97.00 / 3 = 32.33.
    EXPECT_EQ(s.CrewGrid->GetCell(1, 4), QStringLiteral("2.00"));
    EXPECT_EQ(s.CrewGrid->GetCell(5, 4), QStringLiteral("$57.00"));
    EXPECT_EQ(s.CrewGrid->GetCell(1, 1), QStringLiteral("3.00"));
    EXPECT_EQ(s.CrewGrid->GetCell(5, 1), QStringLiteral("$97.00"));
    EXPECT_EQ(s.CrewGrid->GetCell(5, 2), QStringLiteral("$32.33"));
    s.CloseTables();
    EXPECT_DOUBLE_EQ(crewRate(QStringLiteral("MIX"), "CostPerManhour"), 32.33);
    EXPECT_DOUBLE_EQ(crewRate(QStringLiteral("MIX"), "BaseCost"), RoundPlaces(70.0 / 3, 2));
}

TEST_F(CrewScreenTest, AddingTheSameLaborerTwiceAndRemovingIt)
{
    TCrewScreen s(nullptr, gmtDir());
    makeMix(s);
    s.LBComposition->setCurrentRow(0);
    EXPECT_EQ(s.EQuantity->text(), QStringLiteral("2.00"));
    // The first removal only lowers the quantity from 2 to 1. The row goes with the second one,
    // and B moves up into row 4.
    s.RemoveOneClick();
    EXPECT_EQ(s.CrewGrid->GetCell(1, 4), QStringLiteral("1.00"));
    EXPECT_EQ(s.LBComposition->count(), 2);
    s.LBComposition->setCurrentRow(0);
    s.RemoveOneClick();
    EXPECT_EQ(s.LBComposition->count(), 1);
    EXPECT_EQ(s.CrewGrid->GetCell(0, 4), QStringLiteral("B"));
}

TEST_F(CrewScreenTest, ACrewWithItsOnlyLaborerDeletedKeepsItsRates)
{
    TCrewScreen s(nullptr, gmtDir());
    s.AddLaborerClick();
    typeRates(s, "20.00", "5.00", "3.50");
    messages->pushInput(QStringLiteral("ONE"));
    s.AddCrewClick();
    s.AddOneClick();
    messages->pushAnswer(orv::mrYes);
    s.DeleteLaborerClick();
    // The grid marks the lost laborer and averages nothing to 0.00, but the crew's stored rate
    // must stay at 28.50 and not be overwritten with that zero.
    EXPECT_EQ(s.CrewGrid->GetCell(0, 4), QStringLiteral("--LABORER DELETED --"));
    EXPECT_EQ(s.CrewGrid->GetCell(5, 2), QStringLiteral("$0.00"));
    s.CloseTables();
    EXPECT_DOUBLE_EQ(crewRate(QStringLiteral("ONE"), "CostPerManhour"), 28.50);
}

TEST_F(CrewScreenTest, ClosingRecomputesCrewsNotShown)
{
    {
        TCrewScreen s(nullptr, gmtDir());
        makeMix(s);
        messages->pushInput(QStringLiteral("OTHER"));
        s.AddCrewClick(); // MIX is no longer shown
    }
    {
        TCrewScreen s(nullptr, gmtDir());
        ASSERT_GE(s.LBLaborers->count(), 2);
        s.SelectLaborer(s.LBLaborers->count() - 1); // B
        ASSERT_EQ(s.EDescription->text(), QStringLiteral("B"));
        s.SelectCrew(s.LBCrews->count() - 1);       // OTHER
        // The rates go to laborer B while the crew on show is OTHER, so nothing on the screen
        // recomputes MIX. That is left to the end of this block, where the screen is destroyed: (2
        // × 28.50 + 50.00) / 3 = 35.67.
        typeRates(s, "40.00", "6", "4");            // B: total 50.00
    }
    EXPECT_DOUBLE_EQ(crewRate(QStringLiteral("MIX"), "CostPerManhour"), RoundPlaces((57.0 + 50.0) / 3, 2));
}

TEST_F(CrewScreenTest, ACrewNameIsAskedAgainWhenItExistsOrIsEmpty)
{
    TCrewScreen s(nullptr, gmtDir());
    messages->pushInput(QStringLiteral("LONGNAME1"));
    s.AddCrewClick();
    ASSERT_EQ(s.LBCrews->currentItem()->text(), QStringLiteral("LONGNAME"));
    messages->clear();
    // The three answers lead through the prompts in turn: a duplicate after the cut to 8
    // characters, an empty name that brings back the first wording, and a cancel that ends the
    // loop without a new crew.
    messages->pushInput(QStringLiteral("LONGNAME2")); // cut to an existing code
    messages->pushInput(QStringLiteral(""));
    messages->pushInput(std::nullopt);
    s.AddCrewClick();
    EXPECT_EQ(s.LBCrews->count(), 1);
    QStringList prompts;
    for (const ShownMessage &m : messages->shown())
        if (m.kind == ShownMessage::Input && m.caption == QStringLiteral("Create New Crew"))
            prompts << m.text;
    EXPECT_EQ(prompts, (QStringList{QStringLiteral("Enter Crew Name (8 Chars - Must Be Unique):"),
                                              QStringLiteral("Crew Already Exists, Enter Another Name:"),
                                              QStringLiteral("Enter Crew Name (8 Chars - Must Be Unique):")}));
}

TEST_F(CrewScreenTest, DeletingACrewAsksAndRemovesItsComposition)
{
    TCrewScreen s(nullptr, gmtDir());
    makeMix(s);
    messages->pushAnswer(orv::mrNo);
    s.DeleteCrewClick();
    EXPECT_EQ(s.LBCrews->count(), 1);
    messages->pushAnswer(orv::mrYes);
    s.DeleteCrewClick();
    EXPECT_EQ(s.LBCrews->count(), 0);
    EXPECT_TRUE(messages->texts().contains(
        QStringLiteral("Delete [MIX] ?\nAny Line Item Using It Will Have a 0.00 Labor Unit Cost.")));
    s.CloseTables();
    // The composition rows of MIX have to go with the crew.
    orv::db::Table sub(gmtDir(), QStringLiteral("Subcrews.db"));
    sub.open();
    EXPECT_TRUE(sub.isEmpty());
}

// The crew listing names the chosen database and GMT, lists each crew's laborers with
// their rates (a deleted one as not found) and the crew's stored rates.
TEST_F(CrewScreenTest, TheCrewListingNamesTheDatabaseAndGmtAndListsEveryCrew)
{
    // The listing takes its database and GMT names from the registry's selection, while the screen
    // itself is opened on a directory.
    ASSERT_TRUE(DBRegistry->Select(QStringLiteral("ORVANE Commercial/Residential"), QStringLiteral("Standard")));
    TCrewScreen s(nullptr, gmtDir());
    makeMix(s);
    s.AddLaborerClick();
    typeRates(s, "10", "0", "0");
    messages->pushInput(QStringLiteral("GONE"));
    s.AddCrewClick();
    s.AddOneClick();
    messages->pushAnswer(orv::mrYes);
    s.DeleteLaborerClick();

    std::shared_ptr<const orv::report::PageStore> pages;
    // Stands in for the printer setup dialog and picks the preview. The next hook catches the
    // finished pages instead of opening a window.
    s.ReportSystem1->setupDialog = [](TDBReportSystem &r) {
        r.OutputDest = TReportDest::Preview;
        return true;
    };
    s.ReportSystem1->showPreview = [&pages](TDBReportSystem &, std::shared_ptr<const orv::report::PageStore> p) {
        pages = std::move(p);
    };
    s.PrintBtn->click();
    ASSERT_NE(pages, nullptr);
    const QStringList texts = listingTexts(*pages);
    EXPECT_TRUE(texts.contains(GetCompanyName() + QStringLiteral(" Labor Crew Listing")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Database: ORVANE Commercial/Residential  GMT: Standard")));
    EXPECT_FALSE(texts.join(QLatin1Char(' ')).contains(QStringLiteral("TO BE COMPLETED")));
    EXPECT_TRUE(texts.contains(QStringLiteral("Page 1")));
    const qsizetype gone = texts.indexOf(QStringLiteral("GONE")), mix = texts.indexOf(QStringLiteral("MIX"));
    ASSERT_GE(gone, 0);
    ASSERT_GE(mix, 0);
    // A crew prints its name and four column headings first, so its laborers start five texts
    // after the name.
    EXPECT_EQ(texts.mid(gone, 5), (QStringList{"GONE", "Base", "Base+Fringe", "Base+Burden", "Total Hourly"}));
    EXPECT_EQ(texts.mid(gone + 5, 2), (QStringList{"Laborer Not Found", "GONE Crew Rates"}));
    // Laborer amounts are multiplied by the quantity: 2 × 20.00 = 40.00, 2 × 25.00 = 50.00, 2 ×
    // 23.50 = 47.00 and 2 × 28.50 = 57.00.
    EXPECT_EQ(texts.mid(mix + 5, 6), (QStringList{"2.00", "A", "$40.00", "$50.00", "$47.00", "$57.00"}));
    EXPECT_EQ(texts.mid(mix + 11, 6), (QStringList{"1.00", "B", "$30.00", "$36.00", "$34.00", "$40.00"}));
    // The crew line shows averages over 3 laborers: 70 / 3 = 23.33, (50 + 36) / 3 = 28.67, (47 +
    // 34) / 3 = 27.00 and 97 / 3 = 32.33.
    EXPECT_EQ(texts.mid(mix + 17, 5), (QStringList{"MIX Crew Rates", FormatMoneyText(RoundPlaces(70.0 / 3, 2)),
                                                   FormatMoneyText(RoundPlaces(86.0 / 3, 2)),
                                                   FormatMoneyText(RoundPlaces(81.0 / 3, 2)), "$32.33"}));
}

} // namespace
} // namespace orv::test
