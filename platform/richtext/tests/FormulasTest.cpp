/*
 * Checks the formula evaluator on its own and then inside table cells. The parameterised cases
 * pass a formula with two resolvers, one for names and one for left(n), and compare the optional
 * result. Further tests cover deep brackets, the reading of cell texts as numbers and the
 * formatting of results. The last one recalculates a document read from the corpus and checks the
 * texts its cells then show.
 */
#include "platform/richtext/Formulas.h"
#include "platform/richtext/Rtf.h"
#include "platform/richtext/tests/RichTextDump.h"

#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <gtest/gtest.h>

using namespace orv::richtext;

namespace {

struct FormulaCase {
    const char *formula;
    // Empty when the formula must be refused, which is not the same as 0: "10 / 0" has the value
    // 0, while "1 +" has none.
    std::optional<double> expected;
};

class Formula : public ::testing::TestWithParam<FormulaCase> {};

TEST_P(Formula, Evaluates)
{
    const auto names = [](const QString &n) -> std::optional<double> {
        if (n.compare(QLatin1String("qty"), Qt::CaseInsensitive) == 0)
            return 5;
        return std::nullopt;
    };
    // Gives left(1) = 2 and left(2) = 3, so "left(2) * left(1)" is 6; left(3) has no value and
    // leaves the whole formula without one.
    const auto left = [](int n) -> std::optional<double> { return n == 1 ? std::optional<double>(2) : n == 2 ? std::optional<double>(3) : std::nullopt; };
    const auto result = EvaluateFormula(QString::fromLatin1(GetParam().formula), names, left);
    // Stops here on a mismatch, so neither optional is dereferenced below while empty.
    ASSERT_EQ(result.has_value(), GetParam().expected.has_value());
    if (result) {
        EXPECT_DOUBLE_EQ(*result, *GetParam().expected);
    }
}

INSTANTIATE_TEST_SUITE_P(Cases, Formula,
                         ::testing::Values(FormulaCase{"1 + 2 * 3", 7}, FormulaCase{"(1 + 2) * 3", 9}, FormulaCase{"left(2) * left(1)", 6},
                                           FormulaCase{"QTY * 2", 10}, FormulaCase{"=qty - -1", 6}, FormulaCase{"10 / 0", 0},
                                           FormulaCase{"left(3)", std::nullopt}, FormulaCase{"nosuch", std::nullopt},
                                           FormulaCase{"1 +", std::nullopt}, FormulaCase{"(1", std::nullopt}, FormulaCase{"2 3", std::nullopt}));

TEST(Formula, DeepBracketsAreRefusedNotFollowed)
{
    // The brackets balance around a plain 1, so their depth is the one reason to refuse.
    const QString deep = QString(5000, QLatin1Char('(')) + QStringLiteral("1") + QString(5000, QLatin1Char(')'));
    EXPECT_FALSE(EvaluateFormula(deep, [](const QString &) { return std::nullopt; }, [](int) { return std::nullopt; }));
}

TEST(Formula, CellTextsAndResults)
{
    EXPECT_DOUBLE_EQ(CellTextValue(QStringLiteral("$1,234.50")), 1234.5);
    EXPECT_DOUBLE_EQ(CellTextValue(QStringLiteral("(12.00)")), -12);
    EXPECT_DOUBLE_EQ(CellTextValue(QStringLiteral("abc")), 0);
    EXPECT_EQ(FormatFormulaResult(1234.5, true), QStringLiteral("$1,234.50"));
    EXPECT_EQ(FormatFormulaResult(-3, true), QStringLiteral("-$3.00"));
    EXPECT_EQ(FormatFormulaResult(2.5, false), QStringLiteral("2.5"));
}

// Rows worked out top to bottom: the sum sees the totals worked out above it.
TEST(Formula, TablesAreWorkedOutTopToBottomLeftToRight)
{
    RichDocument doc;
    ASSERT_TRUE(ReadRtf(CorpusFile(QStringLiteral("cells.rtf")), doc));
    EXPECT_EQ(doc.recalculateFormulas(true), 3);
    auto *table = qobject_cast<QTextTable *>(doc.body()->rootFrame()->childFrames().value(0));
    ASSERT_TRUE(table);
    const auto text = [&](int r, int c) {
        QTextCursor cursor = table->cellAt(r, c).firstCursorPosition();
        cursor.setPosition(table->cellAt(r, c).lastCursorPosition().position(), QTextCursor::KeepAnchor);
        return cursor.selectedText();
    };
    EXPECT_EQ(text(0, 2), QStringLiteral("$21.00"));
    EXPECT_EQ(text(1, 2), QStringLiteral("$3,000.00"));
    // 21 + 3,000: the sum comes out right when both rows above already hold their new results.
    EXPECT_EQ(text(2, 2), QStringLiteral("$3,021.00"));
    // The names and formulas stay with their cells.
    EXPECT_EQ(RichDocument::cellFormula(table->cellAt(2, 2)), QStringLiteral("total"));
}

} // namespace
