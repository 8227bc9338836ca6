#pragma once
// "Maintain Line Items": the line-item catalogue of the loaded cost database (its Reps.db
// outline) with the prices of one GMT (Items.db, one row per item and scope). On a user
// GMT only the prices and details of existing scopes change; on a standard GMT (reached
// from the maker's menu) the outline itself is edited too: items added, copied, deleted,
// moved, retitled, scopes made and dropped. Closing writes the publication list and, when
// the outline's shape changed, renumbers the catalogue (Order, Level, Parent) to follow
// the outline, all rows in one transaction.

#include <QDialog>
#include <QPoint>
#include <QStringList>

#include <array>
#include <memory>

namespace orv::db {
class Table;
}
namespace orv::dataui {
class DataSource;
}
namespace orv::controls {
class TXXDateDBEdit;
}
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTimer;
class QToolButton;
class QTreeView;
class TCostDbTreeModel;
class TDBRepair;
class TReplacementPage;

class TDBEditor : public QDialog {
    Q_OBJECT
public:
    // Opens the tables of the loaded database and GMT and borrows the loaded outline.
    explicit TDBEditor(QWidget *parent = nullptr);
    ~TDBEditor() override;

    // Toolbar.
    QToolButton *SBAdd, *SBDelete, *SBCopy, *SBSearch, *SBExpand, *SBCollapse, *SBExit, *SBAddPub, *SBCopyScope,
        *SBPasteScope, *SBMaterial, *SBLabor, *SBPrint, *SBTitle, *SBHelp;
    QLabel *LItemCount;
    QTreeView *Outline1;
    QTimer *ScrollTimer;
    // Common items (the selected row of Reps.db).
    QGroupBox *PCommon;
    std::array<QCheckBox *, 10> CBScope{}; // [1]..[9]
    QLineEdit *EDescription;
    QComboBox *CBUOM;
    orv::controls::TXXDateDBEdit *DEUpdated;
    QCheckBox *CBPrintL1, *CBPrintL2, *CBResidential, *CBCommercial, *CBMold;
    QComboBox *CBGSpec;
    QLabel *IGSpec;
    // Page "Standard" (the current scope's row of Items.db).
    QTabWidget *PageControl1;
    QLabel *LCaption;
    std::array<QPushButton *, 10> BScope{}; // [1]..[9]
    QPushButton *BGS;
    QWidget *PScope;
    QComboBox *CBTrade, *CBSubtrade, *CBCrew, *CBPub, *CBFlood;
    QLineEdit *EWaste, *EUMH, *ELabor, *EEquipment, *EMaterial, *EUnitCost, *EPage, *EItem, *EMake, *EModel;
    QCheckBox *CBRecoverable, *CBFixMaterial, *CBFixLabor, *CBFixEquipment;
    QPlainTextEdit *MTSpec;
    QGroupBox *GBRecap;
    std::array<QLabel *, 10> LRecap{}; // [1]..[9]
    // Page "Replacement": only for a contents database with a replacement master.
    TReplacementPage *Replacement = nullptr;

    // Refreshes every value shown for the selected row and `scope`; with `refreshChecks`
    // also the scope and option check boxes.
    void SetEdits(int scope, bool refreshChecks);
    int CurrentScope() const { return m_scope; }
    bool StructureLocked() const { return m_locked; }
    bool StructureChanged() const { return m_structureChanged; }
    // The outline index of the selected row (1 is the database caption).
    int SelectedIndex() const;
    void SelectRow(int treeIndex);
    TCostDbTreeModel *OutlineModel() const { return m_model; }

    // Handlers.
    void Outline1Click();
    void ScopeButtonClick(int scope);
    void ScopeCheckClick(int scope, bool checked);
    void OptionCheckClick(QCheckBox *box, bool checked);
    void RecoverableClick(bool checked);
    void LaborExit();
    void WasteChange();
    void DescriptionExit();
    void PercentClick(bool labor); // "M" and "L"
    void CopyScopeClick();
    void PasteScopeClick();
    void AddClick();
    void CopyClick();
    void DeleteClick();
    void ExpandClick();
    void CollapseClick();
    void SearchClick();
    void ChangeTitleClick();
    void AddPubClick();
    void GSClick();
    // "Print Preview": the database listing, connected by the owner of that dialog.
    void PrintPreviewClick();
    // Dragging: a press remembers the row, moving starts the drag, a release drops it.
    void Outline1MouseDown(int treeIndex);
    void Outline1StartDrag();
    void Outline1DragDrop(int source, int target);
    void Outline1EndDrag();
    void ScrollTimerTimer();
    bool Dragging() const { return m_dragging; }
    // Closing: the publication list, the outline given back, the renumbering.
    void CloseEditor();

    // The key base of the renumbering on close: new keys are base + outline position.
    static double ReKeyBase(int outlineRows, double lowestOrder, double highestOrder);
    QStringList Publications() const;

protected:
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void openTables();
    void loadPublications();
    void savePublications();
    void fillLookups();
    void fillSubtrades(int trade);
    void lockStructure();
    bool findRepsRow(const TDBRepair *node);
    TDBRepair *selectedNode() const;
    bool findItemRow(int scope);
    void showApplicable(bool applicable, int scope);
    void writeRepsField(const char *field, const QVariant &value);
    void writeItemField(const char *field, const QVariant &value);
    void flushSpec();
    void fillGSpecs();
    void updateCountLabel();
    void updateCaptionLine();
    void showGSpecPicture();
    std::unique_ptr<TDBRepair> appendRepsRow(int level);
    TDBRepair *copyRow(TDBRepair *source, int parentIndex);
    TDBRepair *copySubtree(TDBRepair *source, int parentIndex);
    bool moveAllowed(int source, int target, bool asChild) const;
    void expandRows(int depth, bool expand);
    void reKey();
    std::unique_ptr<orv::db::Table> openRepsExclusively();

    orv::db::Table *m_reps = nullptr;  // the loaded database's Reps.db
    orv::db::Table *m_items = nullptr; // the loaded GMT's Items.db
    std::unique_ptr<orv::db::Table> m_items2, m_reps2, m_uom, m_flood, m_trades, m_subtrades, m_crews, m_gspecs,
        m_search;
    orv::dataui::DataSource *m_repsSource = nullptr;
    TCostDbTreeModel *m_model = nullptr;
    QString m_dbDir, m_gmtDir;
    int m_scope = 1;
    int m_previous = -1;
    int m_expandedDepth = 1;
    bool m_structureChanged = false;
    bool m_contents = false;
    bool m_locked = false;
    bool m_filling = false; // the check boxes are being filled from the data
    bool m_dragging = false;
    bool m_closed = false;
    bool m_pubsDamaged = false;
    int m_dragSource = -1;
    QPoint m_pressedAt;
    int m_scrollDirection = 0;
    double m_crewRate = 0;
    QStringList m_scopeClipboard;
    QString m_specClipboard;
};

// "Edit GMT": chooses a database and GMT and edits a user GMT; a standard (read-only) GMT
// is refused.
void EditGMT(QWidget *owner);
// "Edit Line Items" (maker's menu): edits the chosen database and GMT, the outline too.
void EditLineItems(QWidget *owner);
