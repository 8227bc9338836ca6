/*
 * Presents the loaded outline to Qt views by translating between depth-first outline indexes and
 * Qt model indexes. A model index carries its node's pointer, null for the root, and the node's
 * TreeIndex leads back to the outline, so an index still finds its node after others shift.
 * Structure edits run between Qt's begin and end calls and mark the row cache stale; the next row
 * lookup rebuilds it.
 */
#include "estimate/CostDbTreeModel.h"

#include "estimate/CostDbTree.h"

TCostDbTreeModel::TCostDbTreeModel(QObject *parent) : QAbstractItemModel(parent) {}

void TCostDbTreeModel::Reset()
{
    beginResetModel();
    // Must be set before the reset ends, because views may query rows as soon as endResetModel
    // signals them.
    m_dirty = true;
    endResetModel();
}

void TCostDbTreeModel::ensureCache() const
{
    if (!m_dirty)
        return;
    m_dirty = false;
    const int n = CostDbOutline ? CostDbOutline->ItemCount() : 0;
    // Slot 0 stays unused so that outline indexes address both vectors directly.
    m_children.assign(size_t(n + 1), {});
    m_row.assign(size_t(n + 1), 0);
    // Siblings come up in outline order, so one pass numbers the rows. With 2 and 4 under root 1
    // and 3 under 2, m_children[1] becomes {2, 4} and m_row[4] is 1.
    for (int i = 2; i <= n; ++i) {
        const int p = CostDbOutline->ParentIndex(i);
        if (p < 1 || p > n)
            continue;
        m_row[size_t(i)] = int(m_children[size_t(p)].size());
        m_children[size_t(p)].push_back(i);
    }
}

int TCostDbTreeModel::rowOf(int treeIndex) const
{
    ensureCache();
    return treeIndex > 1 && treeIndex < int(m_row.size()) ? m_row[size_t(treeIndex)] : 0;
}

QModelIndex TCostDbTreeModel::IndexOf(int treeIndex) const
{
    if (!CostDbOutline || !CostDbOutline->IsValidIndex(treeIndex))
        return {};
    return createIndex(rowOf(treeIndex), 0, CostDbOutline->Repair(treeIndex));
}

int TCostDbTreeModel::TreeIndexOf(const QModelIndex &index)
{
    if (!index.isValid())
        return -1;
    const auto *node = static_cast<const TDBRepair *>(index.internalPointer());
    return node ? node->TreeIndex : 1;
}

void TCostDbTreeModel::TextChanged(int treeIndex)
{
    const QModelIndex i = IndexOf(treeIndex);
    if (i.isValid())
        emit dataChanged(i, i, {Qt::DisplayRole});
}

int TCostDbTreeModel::AddChild(int parent, std::unique_ptr<TDBRepair> node)
{
    const int row = CostDbOutline->ChildCount(parent);
    beginInsertRows(IndexOf(parent), row, row);
    const int at = CostDbOutline->AddChild(parent, std::move(node));
    m_dirty = true;
    endInsertRows();
    return at;
}

int TCostDbTreeModel::InsertBefore(int sibling, std::unique_ptr<TDBRepair> node)
{
    // Row and parent are read before the edit; afterwards the new node holds the index that the
    // sibling had.
    const int row = rowOf(sibling);
    beginInsertRows(IndexOf(CostDbOutline->ParentIndex(sibling)), row, row);
    const int at = CostDbOutline->InsertBefore(sibling, std::move(node));
    m_dirty = true;
    endInsertRows();
    return at;
}

int TCostDbTreeModel::MoveSubtree(int from, int target, bool asChild)
{
    // A target inside the moved rows is refused: with from 5 and a subtree of 3, targets 5 to 7
    // return 0.
    if (!CostDbOutline || from <= 1 || !CostDbOutline->IsValidIndex(target) ||
        (target >= from && target < from + CostDbOutline->SubtreeSize(from)))
        return 0;
    const int toParent = asChild ? target : CostDbOutline->ParentIndex(target);
    if (toParent < 1)
        return 0;
    const int row = rowOf(from);
    // Qt wants the destination row as counted before the move, with the moved row still in place.
    const int toRow = asChild ? CostDbOutline->ChildCount(target) : rowOf(target);
    // Qt refuses a move that leaves the row where it is, such as the last of three children (row
    // 2) appended to its own parent (row 3). The outline is still called, but endMoveRows may only
    // follow an accepted begin.
    const bool signalled = beginMoveRows(IndexOf(CostDbOutline->ParentIndex(from)), row, row, IndexOf(toParent), toRow);
    const int at = CostDbOutline->MoveSubtree(from, target, asChild);
    m_dirty = true;
    if (signalled)
        endMoveRows();
    return at;
}

std::vector<std::unique_ptr<TDBRepair>> TCostDbTreeModel::TakeSubtree(int index)
{
    if (!CostDbOutline || index <= 1 || !CostDbOutline->IsValidIndex(index))
        return {};
    const int row = rowOf(index);
    // Only the top node's row is announced; its descendants go with it.
    beginRemoveRows(IndexOf(CostDbOutline->ParentIndex(index)), row, row);
    auto taken = CostDbOutline->TakeSubtree(index);
    m_dirty = true;
    endRemoveRows();
    return taken;
}

QModelIndex TCostDbTreeModel::index(int row, int column, const QModelIndex &parent) const
{
    if (column != 0 || row < 0 || !CostDbOutline)
        return {};
    if (!parent.isValid())
        return row == 0 && CostDbOutline->ItemCount() >= 1 ? createIndex(0, 0, nullptr) : QModelIndex();
    ensureCache();
    const int p = TreeIndexOf(parent);
    if (p < 1 || p >= int(m_children.size()))
        return {};
    const auto &children = m_children[size_t(p)];
    return row < int(children.size()) ? createIndex(row, 0, CostDbOutline->Repair(children[size_t(row)])) : QModelIndex();
}

QModelIndex TCostDbTreeModel::parent(const QModelIndex &child) const
{
    const int t = TreeIndexOf(child);
    if (t <= 1 || !CostDbOutline)
        return {};
    return IndexOf(CostDbOutline->ParentIndex(t));
}

int TCostDbTreeModel::rowCount(const QModelIndex &parent) const
{
    if (!CostDbOutline)
        return 0;
    if (!parent.isValid())
        return CostDbOutline->ItemCount() >= 1 ? 1 : 0;
    if (parent.column() != 0)
        return 0;
    return CostDbOutline->ChildCount(TreeIndexOf(parent));
}

int TCostDbTreeModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant TCostDbTreeModel::data(const QModelIndex &index, int role) const
{
    const int t = TreeIndexOf(index);
    if (role != Qt::DisplayRole || !CostDbOutline || !CostDbOutline->IsValidIndex(t))
        return {};
    return CostDbOutline->Text(t);
}
