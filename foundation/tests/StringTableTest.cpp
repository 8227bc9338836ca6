/*
 * Checks that LoadStr and HasStr agree: a known id gives its exact text, line breaks and odd
 * wording included, and an unknown one gives empty text.
 */
#include "foundation/StringTable.h"

#include <gtest/gtest.h>

TEST(StringTable, KnownIdsGiveTheirTexts)
{
    const std::pair<int, const char *> cases[] = {
        {999, "General Database Exception"},
        {901, "DUZURIRIVAD"},
        {4042, "\nOpen Table Name : "},
        {4050, "\nEdit Table Name : "},
        {4051, "\nAppend Table Name : "},
        {4052, "\nInsert Table Name : "},
        {4053, "\nPost Table Name : "},
        {4054, "\nClose Table Name : "},
        {15029, "QWAPYgzjdxk"},
        {15060, "Common:AddDrawer:Append Cabinet"},
    };
    for (const auto &[id, text] : cases) {
        EXPECT_EQ(LoadStr(id), QString::fromUtf8(text)) << id;
        EXPECT_TRUE(HasStr(id)) << id;
    }
}

TEST(StringTable, UnknownIdGivesEmptyText)
{
    // 4043 lies in a gap between the known ids 4042 and 4050, so a lookup may not fall back on a
    // neighbour.
    for (int id : {0, -1, 1, 4043, 65535}) {
        EXPECT_TRUE(LoadStr(id).isEmpty()) << id;
        EXPECT_FALSE(HasStr(id)) << id;
    }
}
