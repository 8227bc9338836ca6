/*
 * Numbers the items of a tree widget by walking it from the top, and answers each question about a
 * number from a fresh walk. No numbering is stored, so a number is right at the moment of the call
 * but can shift when items are added or removed, and each lookup costs a pass over the whole tree.
 * The drawing routine combines that lookup with the item's level to place the lines of one row.
 */
#include "foundation/OutlineRoutines.h"

#include <QPainter>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

namespace {

QList<QTreeWidgetItem *> allItems(const QTreeWidget *outline)
{
    QList<QTreeWidgetItem *> items;
    // The iterator accepts only a non-const tree, hence the cast; the walk changes nothing and
    // enters collapsed branches too.
    for (QTreeWidgetItemIterator it(const_cast<QTreeWidget *>(outline)); *it; ++it)
        items << *it;
    return items;
}

bool shown(const QTreeWidgetItem *item)
{
    // The item's own expansion plays no part, and a top item, having no parent, always counts as
    // shown.
    for (const QTreeWidgetItem *p = item->parent(); p; p = p->parent())
        if (!p->isExpanded())
            return false;
    return true;
}

bool hasFollowingSibling(const QTreeWidgetItem *item)
{
    const QTreeWidgetItem *p = item->parent();
    if (p)
        return p->indexOfChild(const_cast<QTreeWidgetItem *>(item)) < p->childCount() - 1;
    // A top item has no parent to ask, so its place among the tree's top items decides.
    const QTreeWidget *tree = item->treeWidget();
    return tree && tree->indexOfTopLevelItem(const_cast<QTreeWidgetItem *>(item)) < tree->topLevelItemCount() - 1;
}

// The canvas's LineTo: from `a` towards `b`, without `b` itself (lines here are straight).
void lineTo(QPainter *p, QPoint a, QPoint b)
{
    if (a == b)
        return;
    // drawLine includes its end point, so the end is pulled back one pixel: from (5, 10) to (5,
    // 20) the step is (0, 1) and the last pixel drawn is (5, 19).
    const QPoint step(b.x() > a.x() ? 1 : b.x() < a.x() ? -1 : 0, b.y() > a.y() ? 1 : b.y() < a.y() ? -1 : 0);
    p->drawLine(a, b - step);
}

} // namespace

int OutlineItemCount(const QTreeWidget *outline)
{
    return int(allItems(outline).size());
}

QTreeWidgetItem *OutlineItem(const QTreeWidget *outline, int index)
{
    const QList<QTreeWidgetItem *> items = allItems(outline);
    return index >= 1 && index <= items.size() ? items[index - 1] : nullptr;
}

int OutlineIndex(const QTreeWidget *outline, const QTreeWidgetItem *item)
{
    // indexOf gives -1 for an item that is not found, which the added 1 turns into 0.
    return int(allItems(outline).indexOf(const_cast<QTreeWidgetItem *>(item))) + 1;
}

int OutlineLevel(const QTreeWidgetItem *item)
{
    int level = 1;
    for (const QTreeWidgetItem *p = item->parent(); p; p = p->parent())
        ++level;
    return level;
}

void DrawOutlineTreeLines(QPainter *p, const QTreeWidget *outline, const QRect &rect, int index, bool drawMark,
                          int a)
{
    const QTreeWidgetItem *item = OutlineItem(outline, index);
    if (!item)
        return;
    const int L = rect.left();
    const int T = rect.top();
    const int B = rect.top() + rect.height(); // one past the row, as the row's rectangle ends
    const int M = T + (B - T) / 2;
    const int v = OutlineLevel(item);

    p->save();
    p->setPen(QPen(Qt::blue, 1));
    p->setBrush(Qt::NoBrush);

    // What an item with children shows at x: the line down to its children, or the plus box.
    const auto childMark = [&](int x) {
        if (item->childCount() == 0)
            return;
        if (item->isExpanded()) {
            // Drawn upwards from the row's end: with B 120 and a 16 it covers y 120 to 113.
            lineTo(p, QPoint(x, B), QPoint(x, B - a / 2));
        } else if (drawMark) {
            p->save();
            p->setPen(QPen(Qt::black, 1));
            p->setBrush(Qt::white);
            // A stroked rectangle covers its size plus the pen: pixels x-4..x+6 and T+5..B-5.
            p->drawRect(QRect(QPoint(x - 4, T + 5), QPoint(x + 5, B - 6)));
            // The plus is centred in the box at x + 1: in a row with T 100 and B 120 its upright
            // covers y 108 to 112 and its bar x - 1 to x + 3.
            lineTo(p, QPoint(x + 1, T + 8), QPoint(x + 1, B - 7));
            lineTo(p, QPoint(x - 1, M), QPoint(x + 4, M));
            p->restore();
        }
    };

    // Top items get no lines at all, and items of level 2 only the child mark, without a connector
    // of their own.
    if (v == 2) {
        childMark(L + a);
    } else if (v >= 3) {
        // Each ancestor with a sibling still to come needs its line carried through this row. With
        // L 0 and a 16, a level 5 item passes its ancestors of levels 4 and 3 at x 32 and 16, and
        // has its own connector at x 48.
        for (const QTreeWidgetItem *anc = item->parent(); anc; anc = anc->parent()) {
            const int level = OutlineLevel(anc);
            if (level >= 3 && hasFollowingSibling(anc)) {
                const int x = L + a * (level - 2);
                lineTo(p, QPoint(x, T), QPoint(x, B));
            }
        }
        const int x = L + a * (v - 2);
        // The last child's line stops at the middle, forming a corner with the bar; otherwise it
        // runs on to the next sibling.
        lineTo(p, QPoint(x, T), QPoint(x, hasFollowingSibling(item) ? B : M));
        lineTo(p, QPoint(x, M), QPoint(x + a, M));
        childMark(x + a);
    }
    p->restore();
}

void ExpandOutlineToLevel(QTreeWidget *outline, int level)
{
    for (QTreeWidgetItem *item : allItems(outline))
        item->setExpanded(OutlineLevel(item) <= level);
}

int NextVisibleOutlineItem(const QTreeWidget *outline, int index)
{
    const QList<QTreeWidgetItem *> items = allItems(outline);
    // A negative index counts as 0, so the search then starts at item 1.
    for (int i = qMax(index, 0) + 1; i <= items.size(); ++i)
        if (shown(items[i - 1]))
            return i;
    return int(items.size()) + 1;
}

int GetVisibleOutlineItem(const QTreeWidget *outline, int n)
{
    int index = 1;
    // For n of 0 or less the result is 1, even in an empty outline. Once the rows run out, further
    // steps stay at the item count + 1.
    for (int i = 0; i < n; ++i)
        index = NextVisibleOutlineItem(outline, index);
    return index;
}

int GetOutlineChildCount(const QTreeWidget *outline, int index)
{
    const QTreeWidgetItem *item = OutlineItem(outline, index);
    return item ? item->childCount() : 0;
}
