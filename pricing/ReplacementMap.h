#pragma once
// The contents replacement mapping of the line item database editor.
//
// A contents cost database may carry a replacement master: creplace.db in the subfolder
// "replace" of the database folder, the retail products of several sources (vendors),
// with the sources in sources.db and the manufacturers in mans.db beside it. The page
// "Replacement" of the editor maps each product onto at most one line item, or ignores
// it. When the editor closes, replace.db of the database folder (the replacement prices
// that the contents screens offer) is regenerated from the mappings, and every line
// item's Reps.db FloodID takes the number of products mapped to it.
//
// The master and its two tables come from the vendor with the database and have no
// built-in layout: every table is checked for the fields used, with usable types, before
// anything is read or written, and refused with a message naming the file.
//
// The editor hosts the page and calls the hooks:
//   - page:        TReplacementPage, shown when ReplacementPageApplies();
//   - pop-up:      TReplacementPage::OutlineRightClick on a right click on the outline
//                  (only while the catalogue structure is editable);
//   - re-key:      CorrectMappingLevels with every re-keyed line item of a contents database;
//   - on close:    RegenerateReplacementOnClose after the re-key.

#include "pricing/ReplaceChoice.h"

#include <QWidget>

#include <functional>
#include <memory>
#include <unordered_map>
#include <vector>

class QAction;
class QCheckBox;
class QMenu;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TDBRepair;

namespace orv::db {
class Table;
}

// The folder of the replacement master below a cost-database folder ("replace", found
// without regard to case).
QString ReplacementMasterFolder(const QString &dbFolder);
// True when creplace.db is there: the regeneration on close runs only then.
bool ReplacementMasterExists(const QString &dbFolder);
// True when the page "Replacement" is shown: a "CONTENTS" database whose folder holds
// replace.db and creplace.db in its subfolder "replace".
bool ReplacementPageApplies(const QString &dbFolder, const QString &databaseKind);

// The chooser that "Show Mappings" opens; registered by the contents screens when the
// program starts.
void SetReplaceChooser(TReplaceChooser chooser);
const TReplaceChooser &ReplaceChooser();

// The page "Replacement". It works on the loaded cost database (CostDbOutline and its
// items, estimate/CostDbTree.h): `selectedTreeIndex` gives the outline index of the line
// item selected in the editor (the one "Map Item(s)" maps onto).
class TReplacementPage : public QWidget {
    Q_OBJECT
public:
    TReplacementPage(const QString &dbFolder, std::function<int()> selectedTreeIndex, QWidget *parent = nullptr);
    ~TReplacementPage() override;

    QTreeWidget *ReplaceTree;   // sources, their categories, their products
    QCheckBox *CBShowMapped;    // "Show MAPPED Items"
    QCheckBox *CBShowIgnored;   // "Show IGNORED Items"
    QCheckBox *CBShowAvailable; // "Show AVAILABLE Items"
    QCheckBox *CBShowFlags;     // "Show Flags"
    QCheckBox *CBShowState;     // "Show State"
    QCheckBox *CBShowMapDetail; // "Show Map Detail"
    QCheckBox *CBHideConfirms;  // "Hide Confirms"
    QPushButton *BtnRefresh;    // "Refresh"
    QMenu *ReplacePopup;        // the tree's pop-up menu
    QAction *MapItems1;         // "Map Item(s)"
    QAction *UnMapItems1;       // "Un-map Items"
    QAction *IgnoreItems1;      // "Ignore Items"
    QAction *UnIgnoreItems1;    // "Un-ignore Items"
    QMenu *OutlinePopup;        // the outline's pop-up menu
    QAction *ShowMappings1;     // "Show Mappings"

    // Set by every mapping command that wrote a row; the regeneration on close asks
    // nothing then.
    bool MappingsChanged() const { return m_mappingsChanged; }

    void RefreshClick();
    void MapItems1Click();
    void UnMapItems1Click();
    void IgnoreItems1Click();
    void UnIgnoreItems1Click();
    // A right click on the outline row `treeIndex`: the pop-up "Show Mappings" opens at
    // `globalPos` when the line item has products mapped to it.
    void OutlineRightClick(int treeIndex, const QPoint &globalPos);
    void ShowMappings1Click();
    // Empties the tree and closes the master (the editor calls it when it closes).
    void ClearTree();

signals:
    void mappingsChanged();

private:
    enum class Command { Map, UnMap, Ignore, UnIgnore };
    void runCommand(Command command);
    void keepSelectionInOneLevel();
    QString productText(orv::db::Table &row);
    QString mappedCaption(int unique);
    void recount(TDBRepair *item);

    QString m_dbFolder;
    std::function<int()> m_selectedTreeIndex;
    int m_popupTreeIndex = 0;
    bool m_mappingsChanged = false;
    bool m_selecting = false;
    std::unique_ptr<orv::db::Table> m_master; // creplace.db while the tree shows it
    std::unordered_map<int, QString> m_captions; // of the loaded line items, by Unique
};

// Shows the products mapped to `item` read-only ("Mapped Items.") in the replacement
// chooser, their prices' low, average and high, the one nearest the average selected.
void ShowMappings(QWidget *owner, const QString &dbFolder, const TDBRepair *item);

// The re-key on close gives every re-keyed line item of a contents database: its Unique
// and its new catalogue level (1..3).
struct TRekeyedItem {
    int unique = 0;
    int level = 0;
};
// Gives the products mapped to each item its new level: KRTLevel := level, KRTL1..KRTL9
// := 0 and KRTL<level> := Unique. Written in one transaction after the re-key; a failure
// (or a master that cannot be used) ends the correction silently and changes nothing,
// and an item whose level lies outside 1 to 3 is left alone. Returns the number of
// products corrected, -1 after a failure.
int CorrectMappingLevels(const QString &dbFolder, const std::vector<TRekeyedItem> &items);

// The regeneration on close (after the re-key), when ReplacementMasterExists():
// informs "Replacement Database Needs to be Re-generated." when mappings changed,
// else asks "Would You Like to Re-generate Replacement Database ?"; then writes
// replace.db, clears the mappings onto deleted line items and recounts FloodID, all or
// nothing: a failure keeps the old replace.db, mappings and counts, and says so.
void RegenerateReplacementOnClose(const QString &dbFolder, bool mappingsChanged);

// What a regeneration did; `failure` is empty when everything was written.
struct TRegenerationResult {
    int generated = 0;
    int corrected = 0;
    int skipped = 0; // mapped at a level outside 1 to 3: left out and left alone
    QString failure;
};
// The regeneration itself, without the question and the messages.
TRegenerationResult RegenerateReplacement(const QString &dbFolder);
// Runs the regeneration again when one was cut short between its commits (a kill), so
// that the replacement items, mappings and counts agree again. True when it did so.
bool RepairUnfinishedRegeneration(const QString &dbFolder);
