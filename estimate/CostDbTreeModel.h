#pragma once
// The loaded cost-database outline (CostDbOutline) as a tree model for a tree view: one
// top row, the root, and each node's children in outline order. Rows are identified by
// their nodes, not their positions, so the view keeps its expanded rows and selection
// across the structure edits made through the model.
#include <QAbstractItemModel>

#include <memory>
#include <vector>

class TDBRepair;

class TCostDbTreeModel : public QAbstractItemModel {
    Q_OBJECT
public:
    explicit TCostDbTreeModel(QObject *parent = nullptr);

    // After the outline was loaded or cleared.
    void Reset();
    QModelIndex IndexOf(int treeIndex) const;
    // The outline index of a row; -1 for none.
    static int TreeIndexOf(const QModelIndex &index);
    // A node's text changed.
    void TextChanged(int treeIndex);

    // The outline's structure edits, told to the views (see TCostDbOutline).
    int AddChild(int parent, std::unique_ptr<TDBRepair> node);
    int InsertBefore(int sibling, std::unique_ptr<TDBRepair> node);
    int MoveSubtree(int from, int target, bool asChild);
    std::vector<std::unique_ptr<TDBRepair>> TakeSubtree(int index);

    QModelIndex index(int row, int column, const QModelIndex &parent = {}) const override;
    QModelIndex parent(const QModelIndex &child) const override;
    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;

private:
    void ensureCache() const;
    int rowOf(int treeIndex) const;

    // Per outline index: its children and its row among its siblings; rebuilt after a
    // structure edit when next asked.
    mutable std::vector<std::vector<int>> m_children;
    mutable std::vector<int> m_row;
    mutable bool m_dirty = true;
};
