#pragma once
// The global line item edit: one catalogue item with one scope applied to many areas of
// the open estimate at once. The user shapes a template line item (description, unit
// costs, depreciation, trade and subtrade, percent of quantity, height, notes) in a
// one-row work table (greps.db of the claim folder) and adds it to the chosen areas,
// deletes it from them, updates chosen components of the copies already there or sets
// their depreciation's recoverable status; a recap shows what the estimate totals did.

#include <QDialog>

#include <array>
#include <functional>
#include <memory>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPlainTextEdit;
class QPushButton;
class TDBRepair;
class TFormGOpts;

namespace orv::controls {
class TMagicStringGrid;
}
namespace orv::db {
class Table;
}

class TGlobalEdit : public QDialog {
    Q_OBJECT
public:
    // The components of a line item that the edit applies; the eighth choice appends
    // the notes instead of replacing them.
    enum Component { cDescription, cUnitCosts, cDepreciation, cTrade, cWalls, cHeight, cNotes, cAppend };
    enum Action { actAdd = 1, actDelete = 2, actUpdate = 3 };

    // Makes the work row for the item and scope; null after its message when the work
    // table cannot be made or opened.
    static TGlobalEdit *CreateForItem(QWidget *owner, TDBRepair *item, int scope, int treeIndex);
    ~TGlobalEdit() override;

    QPushButton *BBlm, *AddBtn, *DeleteBtn, *BBGlobal, *DepBtn, *BBspec, *HelpBtn, *BBClaim;
    QListWidget *AreaList;
    QPushButton *SelectAll, *ClearAll;
    QPlainTextEdit *EDescription;
    QLineEdit *ELabor, *EMaterials, *EEquipment, *EUCTotal, *EDeprPercent;
    QComboBox *Etrade, *ESubtrade, *Ewalls, *EHeight;
    QPlainTextEdit *Enotes;
    QLabel *LTrade, *LSubtrade, *Label5, *Label6, *LHeightNote, *LMaxHeightNote;
    orv::controls::TMagicStringGrid *SGRecap;

    orv::db::Table *Work() const { return m_work.get(); }
    bool Changed(Component c) const { return m_changed[size_t(c)]; }
    bool Chosen(Component c) const { return m_chosen[size_t(c)]; }
    double EachQuantity() const { return m_eachQuantity; }

    // The id of the area of a list row (0 outside the list) and whether it holds the item.
    int AreaIdOfRow(int row) const;
    bool RowHoldsItem(int row);

public slots:
    void AddBtnClick() { GlobalAction(actAdd); }
    void DeleteBtnClick() { GlobalAction(actDelete); }
    void BBGlobalClick() { GlobalAction(actUpdate); }
    void DepBtnClick();
    void BBlmClick();
    void BBspecClick();
    void HelpBtnClick();
    void SelectAllClick();
    void ClearAllClick();
    // Leaving a cost, depreciation, percent-of-quantity or height field.
    void CostExit();
    // Leaving the total unit cost: splits a changed total over the components.
    void EUCTotalExit();
    void GlobalAction(int action);

protected:
    void showEvent(QShowEvent *event) override;

private:
    TGlobalEdit(QWidget *owner, TDBRepair *item, int scope, int treeIndex);
    bool openWork();
    void build();
    void fillAreaList();
    void fillTemplate();
    void applyLocalModifications();
    void fillTradeLists();
    void fillSubtrades();
    void setQuantityControls();
    void readControls();
    void writeControls();
    void recompute();
    void markChanged(Component c);
    void unitCostEdited();
    void updateButtons();
    void updateRecap();
    void redrawAreaList();
    std::array<double, 4> currentTotals() const;
    bool findArea(int id);
    bool findLineItem(int areaId);
    void fillNew(int areaId);
    void update(bool allComponents);
    void clampHeight();
    void setQuantities(bool askEach);
    void rebuildEstimate();
    struct AreaEntry;
    // Posts the work row, runs `apply` on every selected area that is no group (found in
    // AreaTable), writing in short batches, rebuilds the estimate when any changed and
    // puts the work row back in edit.
    void forSelectedAreas(const std::function<bool(const AreaEntry &)> &apply);

    TDBRepair *m_item;
    int m_scope, m_treeIndex;
    QString m_claimDir;
    std::unique_ptr<orv::db::Table> m_work;
    orv::db::Table *m_repairs = nullptr;
    std::unique_ptr<orv::db::Table> m_ownRepairs;
    std::vector<std::pair<int, QString>> m_trades, m_subtrades; // number, name
    struct AreaEntry {
        int id = 0, kind = 0, level = 1;
        QString description;
    };
    std::vector<AreaEntry> m_areaEntries;
    std::array<double, 3> m_loadedCosts{}; // labor, material, equipment
    std::array<bool, 7> m_changed{};
    std::array<bool, 8> m_chosen{};
    double m_eachQuantity = 1.0;
    bool m_eachAsked = false;
    std::array<double, 4> m_base{};
    bool m_loading = true;
    bool m_contents = false;
    bool m_recapShown = false;
    int m_helpContext = 0;
};

// The scope sheet's global mode: the edit for the item's scope, captioned `caption`,
// shown modally.
void ShowGlobalEdit(QWidget *owner, int treeIndex, int scope, TDBRepair *item, const QString &caption);
