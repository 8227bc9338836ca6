#pragma once
// "Scope of Damage" ("Inventory of Items" for contents): the document form of an
// estimate's areas. It shows the area tree of CurrentEstimate, borrowed while the form is
// shown, beside the "ESTIMATE RECAP" of the estimate's and the highlighted area's money,
// and adds, names, measures, copies, clones, moves, annotates and deletes areas. While it
// exists it owns the shared AreaTable, whose current row is the highlighted area, and the
// estimate row stays in edit.

#include "foundation/OrvaneReportForm.h"

#include <QMetaObject>

#include <array>
#include <memory>
#include <vector>

class QGroupBox;
class QLabel;
class QMenu;
class QPushButton;
class QTreeWidgetItem;
class TAreaTable;
class TAreaTree;

namespace orv::db {
class Table;
}

class TPFScope : public TOrvaneReportForm {
    Q_OBJECT
public:
    TPFScope(QWidget *owner, int estimateId, const QString &claimFolder);
    ~TPFScope() override;
    static TPFScope *CreateForEstimate(QWidget *owner, int estimateId, const QString &claimFolder);

    void PrintDocument() override;

    // Handlers.
    void FormShow();
    void FormClose();
    void Outline1Click();
    void BBClaimClick();            // "Area"
    void BitBtn2Click();            // "Group"
    void BitBtn4Click(int tag);     // "Roof" (0), "E lev." (1)
    void BitBtn5Click(bool button); // "Scope"
    void BitBtn6Click();            // "Delete"
    void BitBtn3Click();            // "Copy"
    void BitBtn7Click();            // "Clone"
    void BitBtn8Click();            // "Dims" ("Name")
    void BitBtn9Click();            // "Notes"
    void BitBtn10Click();           // "Global"
    void BitBtn11Click();           // "Help"
    // A drop of tree node `source` on node `target`.
    void AreaListDragDrop(int source, int target);

    void ShowRecap();
    void SaveTreeOrder();

    int EstimateID() const { return m_estimateId; }
    const QString &ClaimFolder() const { return m_claimFolder; }
    TAreaTree *Tree() const;
    bool RccRowsShown() const { return m_rccRows; }

    QWidget *TreePanel;
    QPushButton *BBClaim, *BitBtn2, *BitBtn4, *BitBtnElev, *BitBtn5, *BitBtn6, *BitBtn3, *BitBtn7, *BitBtn8, *BitBtn9,
        *BitBtn10, *BitBtn11;
    QMenu *AreaPopup;
    QGroupBox *RecapPanel, *AreaPanel, *EstimatePanel, *SupplementPanel;
    orv::db::Table *RoofForDelete;

    // A recap line: its caption, the "$" and the amount.
    struct RecapRow {
        QLabel *caption = nullptr, *dollar = nullptr, *amount = nullptr;
        void setVisible(bool visible) const;
    };
    std::array<RecapRow, 5> AreaRows;     // RCV, recoverable, non-recoverable, total depreciation, ACV
    std::array<RecapRow, 8> EstimateRows; // the same, deductible, claim amount, final totals

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildScreen();
    void closingSequence();
    bool locate(int node);
    // The highlighted node with AreaTable on its row, and the area's description; 0 when
    // no area is highlighted.
    int locateHighlighted(QString &description);
    bool isContents() const;
    void appendNewArea(bool group, bool roof, bool elevation, const QString &description);
    void placeNewNode(std::unique_ptr<class TKVWAreaTotals> totals, bool asTopLevel);
    void dimsOf(int node);
    // Shows the scope sheet of the highlighted area, or of the whole estimate.
    void runScopeSheet(bool global);
    void setItemPicture(QTreeWidgetItem *item);
    void attachTree();
    void detachTree();

    int m_estimateId;
    QString m_claimFolder;
    std::unique_ptr<TAreaTable> m_areaTable;
    QWidget *m_treeParent = nullptr;
    std::vector<QMetaObject::Connection> m_treeConnections;
    bool m_shown = false;
    bool m_closed = false;
    bool m_rccRows = false;
    int m_dragSource = 0;
    QPoint m_pressPos;
    QPixmap m_roofPicture, m_elevationPicture, m_areaPicture;
};

// Registers "TPFScope" as the document form of an estimate's areas.
void RegisterScopeDocumentForms();
