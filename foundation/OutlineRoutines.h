#pragma once
// Routines for the outline that shows a claim's documents. Outline items are numbered
// from 1 in display order over the whole tree (collapsed branches included, parents
// before their children); levels count from 1 for the top items.

#include <QRect>

class QPainter;
class QTreeWidget;
class QTreeWidgetItem;

int OutlineItemCount(const QTreeWidget *outline);
// The item with that number; null outside 1..count.
QTreeWidgetItem *OutlineItem(const QTreeWidget *outline, int index);
// The number of an item; 0 when it is not in the outline.
int OutlineIndex(const QTreeWidget *outline, const QTreeWidgetItem *item);
int OutlineLevel(const QTreeWidgetItem *item);

// Draws the connector lines of one owner-drawn row of item `index` in `rect` (blue, one
// pixel): the lines to the item's ancestors' following siblings, the item's own
// connector, and for an item with children the line down to them when expanded or, with
// `drawMark`, the plus box when collapsed. `indent` is the width of one level.
void DrawOutlineTreeLines(QPainter *painter, const QTreeWidget *outline, const QRect &rect, int index,
                          bool drawMark, int indent);
// Expands every item of level `level` or less and collapses every other item.
void ExpandOutlineToLevel(QTreeWidget *outline, int level);
// The next item after `index` that the outline shows (all its ancestors expanded); the
// item count + 1 when there is none.
int NextVisibleOutlineItem(const QTreeWidget *outline, int index);
// The number of the item shown in row n (from 0): NextVisibleOutlineItem applied n times
// from item 1.
int GetVisibleOutlineItem(const QTreeWidget *outline, int n);
// The number of direct children of the item; 0 for -1, a number past the count, or an
// item without children.
int GetOutlineChildCount(const QTreeWidget *outline, int index);
