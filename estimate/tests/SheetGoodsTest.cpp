/*
 * Checks how many stock sheets CountStockSheets takes to cover a surface and how much sheet area
 * is left over.
 */
#include "estimate/SheetGoods.h"

#include <gtest/gtest.h>

namespace {

TEST(CountStockSheets, WholeSheetsThenOffcutsThenNewSheets)
{
    // In each row the leftover is the area of the sheets taken less the surface. The strip case
    // takes 7 sheets of 40, or 280, for 20 x 13 = 260, leaving 20.
    struct Case {
        const char *what;
        int grain;
        double length, width, sheetLength, sheetWidth;
        int sheets;
        double leftover;
    } cases[] = {
        {"exact fit", 16, 8, 4, 8, 4, 1, 0},
        {"three whole sheets", 12, 10, 12, 10, 4, 3, 0},
        {"sheet longer than the surface", 12, 8, 4, 10, 4, 1, 8},
        {"rest covered by a second sheet", 16, 12, 4, 8, 4, 2, 16},
        {"sheet cut back to whole grains", 16, 10, 4, 10, 4, 2, 40},
        {"strip takes one sheet and its offcut", 12, 20, 13, 10, 4, 7, 20},
        {"empty surface still takes a sheet", 12, 0, 4, 10, 4, 1, 40},
    };
    for (const Case &c : cases) {
        // Starting at -1 exposes a call that never writes the leftover.
        double leftover = -1;
        EXPECT_EQ(CountStockSheets(c.grain, leftover, c.length, c.width, c.sheetLength, c.sheetWidth), c.sheets)
            << c.what;
        EXPECT_NEAR(leftover, c.leftover, 1e-9) << c.what;
    }
}

TEST(CountStockSheets, ASheetWithoutSizeCoversNothing)
{
    double leftover = -1;
    EXPECT_EQ(CountStockSheets(12, leftover, 10, 10, 0, 4), 0);
    EXPECT_EQ(leftover, 0);
    // Without a grain the sheets are laid uncut instead of looping for ever.
    EXPECT_EQ(CountStockSheets(0, leftover, 8, 8, 8, 4), 2);
    EXPECT_EQ(leftover, 0);
}

} // namespace
