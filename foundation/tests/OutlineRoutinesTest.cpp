#include "foundation/OutlineRoutines.h"

#include <QImage>
#include <QPainter>
#include <QTreeWidget>
#include <gtest/gtest.h>

namespace {

// Item numbers in display order:
// 1 Claim
//   2 CLAIM DATA
//     3 Loss Information
//     4 Claim History
//   5 BUILDING ESTIMATE
//     6 Estimate A
//       7 Scope of Damage
//       8 Total Page
//     9 Estimate B
//   10 REPORTS
class OutlineTest : public ::testing::Test {
protected:
    QTreeWidget tree;

    QTreeWidgetItem *add(QTreeWidgetItem *parent, const char *text)
    {
        return parent ? new QTreeWidgetItem(parent, {text}) : new QTreeWidgetItem(&tree, {text});
    }
    void SetUp() override
    {
        QTreeWidgetItem *claim = add(nullptr, "Claim");
        QTreeWidgetItem *data = add(claim, "CLAIM DATA");
        add(data, "Loss Information");
        add(data, "Claim History");
        QTreeWidgetItem *est = add(claim, "BUILDING ESTIMATE");
        QTreeWidgetItem *a = add(est, "Estimate A");
        add(a, "Scope of Damage");
        add(a, "Total Page");
        add(est, "Estimate B");
        add(claim, "REPORTS");
    }
    QString text(int index) const { return OutlineItem(&tree, index)->text(0); }
};

TEST_F(OutlineTest, NumbersLevelsAndChildren)
{
    EXPECT_EQ(OutlineItemCount(&tree), 10);
    EXPECT_EQ(text(6), "Estimate A");
    EXPECT_EQ(OutlineIndex(&tree, OutlineItem(&tree, 8)), 8);
    EXPECT_EQ(OutlineLevel(OutlineItem(&tree, 7)), 4);
    EXPECT_EQ(OutlineItem(&tree, 0), nullptr);
    EXPECT_EQ(OutlineItem(&tree, 11), nullptr);

    EXPECT_EQ(GetOutlineChildCount(&tree, 1), 3);
    EXPECT_EQ(GetOutlineChildCount(&tree, 6), 2);
    EXPECT_EQ(GetOutlineChildCount(&tree, 3), 0);
    EXPECT_EQ(GetOutlineChildCount(&tree, -1), 0);
    EXPECT_EQ(GetOutlineChildCount(&tree, 99), 0);
}

TEST_F(OutlineTest, ExpandingAndVisibleRows)
{
    ExpandOutlineToLevel(&tree, 1);
    EXPECT_TRUE(OutlineItem(&tree, 1)->isExpanded());
    EXPECT_FALSE(OutlineItem(&tree, 2)->isExpanded());
    EXPECT_FALSE(OutlineItem(&tree, 6)->isExpanded());
    // Rows: Claim, CLAIM DATA, BUILDING ESTIMATE, REPORTS.
    const int rows1[] = {1, 2, 5, 10, 11};
    for (int n = 0; n < 5; ++n)
        EXPECT_EQ(GetVisibleOutlineItem(&tree, n), rows1[n]) << n;
    EXPECT_EQ(NextVisibleOutlineItem(&tree, 10), 11);

    ExpandOutlineToLevel(&tree, 3);
    const int rows3[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
    for (int n = 0; n < 10; ++n)
        EXPECT_EQ(GetVisibleOutlineItem(&tree, n), rows3[n]) << n;

    // A collapsed section hides its expanded estimate's pages too.
    OutlineItem(&tree, 5)->setExpanded(false);
    EXPECT_EQ(NextVisibleOutlineItem(&tree, 5), 10);
}

TEST_F(OutlineTest, TreeLinesOfOneRow)
{
    ExpandOutlineToLevel(&tree, 2); // estimate A (level 3) collapsed, with children
    const int a = 10;
    const QRect row(0, 0, 100, 20); // T 0, B 20, M 10
    const auto draw = [&](int index, bool mark) {
        QImage img(100, 20, QImage::Format_RGB32);
        img.fill(Qt::white);
        QPainter p(&img);
        DrawOutlineTreeLines(&p, &tree, row, index, mark, a);
        return img;
    };
    const QRgb blue = qRgb(0, 0, 255), black = qRgb(0, 0, 0), white = qRgb(255, 255, 255);

    // Level 1 draws nothing.
    const QImage top = draw(1, true);
    EXPECT_EQ(top.pixel(a, 19), white);
    EXPECT_EQ(top.pixel(0, 10), white);

    // Level 2 with children, expanded: a short line down from the bottom at x = a.
    const QImage section = draw(5, true);
    EXPECT_EQ(section.pixel(a, 19), blue);
    EXPECT_EQ(section.pixel(a, 16), blue);
    EXPECT_EQ(section.pixel(a, 14), white);

    // Level 3, not the last child, collapsed with children: connector from top to bottom
    // at x = a, the branch to x = 2a at the middle, and the plus box at 2a.
    const QImage doc = draw(6, true);
    EXPECT_EQ(doc.pixel(a, 0), blue);
    EXPECT_EQ(doc.pixel(a, 19), blue);
    EXPECT_EQ(doc.pixel(a + 5, 10), blue);
    EXPECT_EQ(doc.pixel(2 * a - 4, 5), black);  // the box's corner
    EXPECT_EQ(doc.pixel(2 * a + 6, 15), black); // the opposite corner
    EXPECT_EQ(doc.pixel(2 * a + 1, 9), black);  // the plus
    EXPECT_EQ(doc.pixel(2 * a + 4, 7), white);  // inside the box
    // Without the mark flag there is no box.
    EXPECT_EQ(draw(6, false).pixel(2 * a - 4, 5), white);

    // Level 3, last child: the connector stops at the middle.
    const QImage last = draw(9, true);
    EXPECT_EQ(last.pixel(a, 5), blue);
    EXPECT_EQ(last.pixel(a, 15), white);

    // Level 4 under an estimate that has a following sibling: the ancestor's line
    // continues at x = a, the item's own connector stands at x = 2a.
    OutlineItem(&tree, 6)->setExpanded(true);
    const QImage page = draw(7, true);
    EXPECT_EQ(page.pixel(a, 19), blue);
    EXPECT_EQ(page.pixel(2 * a, 19), blue);
    EXPECT_EQ(page.pixel(3 * a - 1, 10), blue);
}

} // namespace
