#pragma once
// After an upload run, the claims of the run whose estimates show a zero payable amount:
// an estimate with coverage applied whose coverage limit and claim amount of its type are
// both zero (within a cent). The window lists them under their drawers, asks the adjuster
// to review them and saves the listing as a fixed-column text file.

#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QString>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;

namespace orv::db {
class MemTable;
class Table;
} // namespace orv::db

// The record behind each tree node.
struct TTreeInfo {
    QTreeWidgetItem *item = nullptr;
    int level = 0; // 0 drawer, 1 claim
    QString drawer;
    QString fileNumber, lastName, firstName, policyNumber, claimNumber, dateOfLoss;
};

class TFormZeroPayable : public QDialog {
    Q_OBJECT
public:
    // `claimIds`: the claims of the run that went through verification, in run order.
    TFormZeroPayable(QWidget *owner, const QList<int> &claimIds);
    ~TFormZeroPayable() override;

    // Fills the results table; true when a claim has an estimate with a zero payable
    // amount (the window is then to be shown).
    bool Scan();
    // Writes the listing of the tree into `fileName`.
    void WriteReport(const QString &fileName) const;
    void SaveListingClick();

    orv::db::MemTable *Results;
    QLabel *LblInstruction;
    QTreeWidget *Tree;
    QLineEdit *EFileName;
    QPushButton *BtnSave;
    QPushButton *BtnClose;
    // The records of the tree's nodes, in tree order.
    QList<TTreeInfo> Nodes;

    static const QStringList &ColumnCaptions();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void scanClaim(orv::db::Table &claims, orv::db::Table &drawers, bool &found);
    void fillTree();

    QList<int> m_claimIds;
};
