// The replacement offers of a contents item: the price band, the first selection, the
// colours, the word filter, the re-sort and the column widths kept per user.
#include "contents/FReplace.h"

#include "controls/ModalRunner.h"
#include "foundation/ReplacementTables.h"
#include "foundation/tests/ClaimFixture.h"
#include "platform/core/MessageService.h"
#include "platform/db/TableOps.h"

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

#include <gtest/gtest.h>

namespace {

using namespace orv::test;

// Checks the replacement chooser in two ways: with offers handed over in memory, where the band,
// the colours and the first selection can be worked out by hand, and with offers read from tables,
// where the filter and the sort come into play. SetUp builds the tables afresh for each test and
// copies them to an offers folder; the item number and the level then decide which rows belong.
// fromTables() refreshes the form before handing it out, so its callers see the rows already
// listed. The grid is addressed by column number: 2 is the maker, 3 the price and 4 the part
// number.
constexpr int kItem = 4711;

class FReplaceTest : public OneClaimDataRoot {
protected:
    orv::ScopedMessageRecorder messages;
    QString offers; // replace.db, mans.db and sources.db

    void SetUp() override
    {
        makeClaim({"CLAIMS.DB"}, {}, {});
        const QString db = root.file("db.9");
        const QString master = MakeReplacementTables(db, {{1, "Lamp World"}, {2, "Home Store"}},
                                                     {{1, "Zenith"}, {2, "Acme"}, {3, "O'Neil"}});
        // The item's offers under KRTL2; one of another item and one of level 1 beside.
        AddReplacementProducts(master, {{1, "a", "Lamps", "Desk Lamp", 1, "Z-1", "", "", "", 40, 0, true, false, true, kItem, 2, {}},
                                        {2, "b", "Lamps", "Floor Lamp", 2, "A-7", "", "", "", 10, 0, true, false, true, kItem, 2, {}},
                                        {1, "c", "Lamps", "Desk Lamp", 3, "O-3", "", "", "", 25, 0, true, false, true, kItem, 2, {}},
                                        {2, "d", "Lamps", "Table Lamp", 2, "A-9", "", "", "", 30, 0, true, false, true, kItem, 2, {}},
                                        {2, "e", "Lamps", "Desk Lamp", 2, "A-1", "", "", "", 99, 0, true, false, true, 12, 2, {}},
                                        {2, "f", "Lamps", "Desk Lamp", 2, "A-2", "", "", "", 77, 0, true, false, true, kItem, 1, {}}});
        offers = root.file("offers");
        QDir().mkpath(offers);
        // The table is renamed on the way, because the request asks for it as "replace".
        orv::db::copyTable(master, QStringLiteral("creplace.db"), offers, QStringLiteral("replace.db"));
        for (const char *t : {"mans.db", "sources.db"})
            orv::db::copyTable(master, QLatin1String(t), offers, QLatin1String(t));
    }

    static TReplaceRequest inMemory(std::vector<double> prices, double average, int kind)
    {
        TReplaceRequest r;
        // The average is passed in and not computed from the prices, so a test can place it
        // exactly on an offer.
        r.avgval = average;
        r.preselect = kind;
        for (double p : prices)
            r.offers.push_back({"Store", "Item", "Maker", "P", "C", p});
        // The limits are the first and last price, so the prices must be given in ascending order.
        // An empty list leaves the request's own defaults.
        if (!prices.empty()) {
            r.minval = prices.front();
            r.maxval = prices.back();
        }
        return r;
    }
    // The item's offers as the scope sheet opens them: listed afresh from the tables.
    std::unique_ptr<TFReplace> fromTables(int level = 2, bool readOnly = false)
    {
        TReplaceRequest r;
        r.folder = offers;
        r.table = QStringLiteral("replace");
        r.unique = kItem;
        r.level = level;
        r.readOnly = readOnly;
        std::unique_ptr<TFReplace> form(TFReplace::CreateWithPrices(nullptr, r));
        form->BBRefreshClick();
        return form;
    }
    static QStringList column(const TFReplace &form, int c)
    {
        QStringList out;
        for (int r = 0; r < form.RowCount(); ++r)
            out << form.Grid1->model()->index(r, c).data().toString();
        // This is the display text, so prices come back formatted, as in "$10.00".
        return out;
    }
};

TEST_F(FReplaceTest, TheBandLiesAroundTheAverageAndEachKindSelectsItsOffer)
{
    struct Case {
        std::vector<double> prices;
        double average;
        double lower, upper;
        int highest, nearest, lowest; // the row each kind selects
    };
    // The band runs from the highest price not above the average to the lowest not below it: for
    // 10 to 40 with average 25 that is 20 to 30. Kind 1 selects the dearest offer, kind 3 the
    // cheapest, and kind 2 the one at the lower end of the band, row 1 here. An offer exactly at
    // the average closes the band to a single price.
    const Case cases[] = {
        {{10, 20, 30, 40}, 25, 20, 30, 3, 1, 0},
        {{10, 20, 30}, 20, 20, 20, 2, 1, 0}, // an offer at the average
        {{15}, 15, 15, 15, 0, 0, 0},         // one offer
        {{5, 100}, 52.5, 5, 100, 1, 0, 0},
    };
    for (const Case &c : cases) {
        for (int kind : {1, 2, 3}) {
            // The first selection is made while the form is created, so each kind needs a form of
            // its own.
            std::unique_ptr<TFReplace> form(TFReplace::CreateWithPrices(nullptr, inMemory(c.prices, c.average, kind)));
            EXPECT_DOUBLE_EQ(form->LowerBand(), c.lower) << c.average;
            EXPECT_DOUBLE_EQ(form->UpperBand(), c.upper) << c.average;
            EXPECT_EQ(form->CurrentRow(), kind == 1 ? c.highest : kind == 2 ? c.nearest : c.lowest)
                << "kind " << kind << " average " << c.average;
        }
    }
}

TEST_F(FReplaceTest, PricesAreRedBelowGreenAboveAndBlueInTheBandOverTheGraySortColumn)
{
    // The true mean is 25, but 20 is passed so that one offer lies exactly on the average and the
    // band is 20 to 20.
    std::unique_ptr<TFReplace> form(TFReplace::CreateWithPrices(nullptr, inMemory({10, 20, 30, 40}, 20, 2)));
    EXPECT_EQ(form->CellColor(0, 3), QColor(Qt::red));
    EXPECT_EQ(form->CellColor(1, 3), QColor(Qt::blue)); // at the average: the only blue
    EXPECT_EQ(form->CellColor(2, 3), QColor(Qt::darkGreen));
    EXPECT_EQ(form->CellColor(3, 3), QColor(Qt::darkGreen));
    // Outside the price and sort columns a cell has no colour of its own, which shows as an
    // invalid QColor.
    EXPECT_FALSE(form->CellColor(0, 0).isValid());
    EXPECT_EQ(form->LCount->text(), QStringLiteral("4 Matches Found."));
    EXPECT_EQ(form->LAverage->text(), QStringLiteral("$20.00"));
    form->TitleClick(0); // in memory there is nothing to list again, but the sort column moves
    EXPECT_EQ(form->CellColor(0, 0), QColor(Qt::gray));
}

TEST_F(FReplaceTest, AnEmptyListShowsNoMatchesAndZeroBand)
{
    std::unique_ptr<TFReplace> form(TFReplace::CreateWithPrices(nullptr, inMemory({}, 0, 2)));
    EXPECT_EQ(form->LCount->text(), QStringLiteral("0 Matches Found."));
    // Without offers there is no price on either side of the average, so both ends of the band are
    // 0.
    EXPECT_DOUBLE_EQ(form->LowerBand(), 0);
    EXPECT_DOUBLE_EQ(form->UpperBand(), 0);
}

TEST_F(FReplaceTest, RefreshListsTheItemsOffersOfItsLevelWithTheirStatistics)
{
    auto form = fromTables();
    // The rows come ordered by price, not in the order they were added, which was 40, 10, 25, 30.
    EXPECT_EQ(column(*form, 3), QStringList({"$10.00", "$25.00", "$30.00", "$40.00"}));
    EXPECT_EQ(form->LLow->text(), QStringLiteral("$10.00"));
    EXPECT_EQ(form->LHigh->text(), QStringLiteral("$40.00"));
    // (10 + 25 + 30 + 40) / 4 = 26.25. The offers at 99 and 77 would have shifted it.
    EXPECT_EQ(form->LAverage->text(), QStringLiteral("$26.25"));
    EXPECT_EQ(form->CurrentRow(), 1); // 25, the highest below the average
    EXPECT_EQ(form->Chosen().manpartno, QStringLiteral("O-3"));
}

TEST_F(FReplaceTest, OnlyLevelsOneToNineFormAMappingColumn)
{
    // Only row f is mapped to the item at level 1.
    EXPECT_EQ(fromTables(1)->RowCount(), 1);
    // The level becomes part of a column name, as in KRTL2. A level that forms no such column
    // gives an empty list, not an error.
    for (int level : {0, 10, -1})
        EXPECT_EQ(fromTables(level)->RowCount(), 0) << level;
}

TEST_F(FReplaceTest, TheWordsNarrowTheListByItemAndMaker)
{
    struct Case {
        const char *first, *second;
        bool orWords;
        QStringList parts;
    };
    // The expected parts are in price order: A-7 at 10, O-3 at 25, A-9 at 30, Z-1 at 40. Spaces
    // around a word and its case do not matter. With AND the two words may match in different
    // places: "desk" in the item and "zenith" in the maker leave only Z-1.
    const Case cases[] = {
        {"desk", "", false, {"O-3", "Z-1"}},
        {" DESK ", "zenith", false, {"Z-1"}},
        {"floor", "zenith", true, {"A-7", "Z-1"}},
        {"", "zenith", false, {"A-7", "O-3", "A-9", "Z-1"}}, // the second word alone does not filter
        {"o'neil", "", false, {"O-3"}},                      // a quote is searched as typed
        {"lamp", "nothing", false, {}},
    };
    for (const Case &c : cases) {
        auto form = fromTables();
        form->EWord1->setText(QLatin1String(c.first));
        form->EWord2->setText(QLatin1String(c.second));
        (c.orWords ? form->RBOr : form->RBAnd)->setChecked(true);
        form->BBRefreshClick();
        EXPECT_EQ(column(*form, 4), c.parts) << c.first << " " << c.second;
        // The wording does not change for a single offer, which reads "1 Matches Found."
        EXPECT_EQ(form->LCount->text(), QString::number(c.parts.size()) + QStringLiteral(" Matches Found."));
    }
}

TEST_F(FReplaceTest, ATitleClickSortsByItsColumnThenPriceAndTheSortedOneDoesNothing)
{
    auto form = fromTables();
    form->TitleClick(2);
    EXPECT_EQ(form->SortColumn(), QStringLiteral("MANUFACTURER"));
    // Acme's two offers come first, ordered by price within the maker: A-7 at 10 before A-9 at 30.
    EXPECT_EQ(column(*form, 4), QStringList({"A-7", "A-9", "O-3", "Z-1"}));
    EXPECT_EQ(form->CellColor(0, 2), QColor(Qt::gray));
    // A second click on the same title neither reverses nor changes the order.
    form->TitleClick(2);
    EXPECT_EQ(column(*form, 4), QStringList({"A-7", "A-9", "O-3", "Z-1"}));
    form->TitleClick(3);
    EXPECT_EQ(column(*form, 4), QStringList({"A-7", "O-3", "A-9", "Z-1"}));
}

TEST_F(FReplaceTest, ReadOnlyOnlyCloses)
{
    auto form = fromTables(2, true);
    EXPECT_EQ(form->BBAdd->text(), QStringLiteral("Close"));
    EXPECT_TRUE(form->BBCancel->isHidden());
    form->GridDblClick();
    // A double click would normally choose the offer. In read-only mode the result stays 0 and the
    // form stays open.
    EXPECT_EQ(form->result(), 0);
    form->BBAddClick();
    // Close still ends with mrOk, so in read-only mode that result does not mean an offer was
    // chosen.
    EXPECT_EQ(form->result(), int(orv::mrOk));
}

TEST_F(FReplaceTest, ColumnWidthsComeBackForTheSameUser)
{
    {
        auto form = fromTables();
        form->Grid1->setColumnWidth(1, 233);
        // The widths are kept even when the form is cancelled. The block destroys this form before
        // the next one opens, so the width can only come from storage.
        form->BBCancelClick();
    }
    EXPECT_EQ(fromTables()->Grid1->columnWidth(1), 233);
}

TEST_F(FReplaceTest, TheChooserGivesTheSelectedOfferOnOk)
{
    // The runner must be in place before ChooseReplacement opens its dialog, because the function
    // then acts as the user and its return value is the dialog's result.
    orv::controls::ScopedModalRunner runner([](QDialog &d) {
        auto &form = static_cast<TFReplace &>(d);
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Choose Item For [ Lamp ]"));
        // The form starts on row 1 here, the offer at 20, so getting row 3 back shows that the
        // user's selection counts.
        form.Grid1->selectRow(3);
        form.Grid1->setCurrentIndex(form.Grid1->model()->index(3, 0));
        form.BBAddClick();
        return form.result();
    });
    TReplaceRequest r = inMemory({10, 20, 30, 40}, 25, 2);
    // The offers made by inMemory share one part number, so the last one gets its own to be
    // recognised by.
    r.offers[3].manpartno = QStringLiteral("X-40");
    r.caption = QStringLiteral("Choose Item For [ Lamp ]");
    TReplaceOffer chosen;
    ASSERT_TRUE(ChooseReplacement(nullptr, r, chosen));
    EXPECT_EQ(chosen.manpartno, QStringLiteral("X-40"));
    EXPECT_DOUBLE_EQ(chosen.price, 40);
}

} // namespace
