#pragma once
// "Overhead & Profit": how the open estimate (the current row of EstimateTable) charges
// overhead and profit - percentages of a basis or fixed amounts, cumulative or not - and
// which trades and subtrades of its cost database are left out of the basis (rows of the
// claim's Trades.db). The exclusions can be kept as named templates in the cost
// database's ltrades.db and lsubs.db. The screen writes settings only; after each change
// the estimate is retotalled and the owner (the total page) refilled.

#include "estimatesettings/SalesTaxForm.h" // TTotalPageDialog

#include <functional>
#include <memory>

class QButtonGroup;
class QTreeWidget;
class QTreeWidgetItem;
namespace orv::db {
class Table;
}

class TOPEntry : public TTotalPageDialog {
    Q_OBJECT
public:
    // Puts the estimate row into edit and builds both trees from `costDbFolder` (the cost
    // database selected in the registry) and the claim's Trades.db; `refillOwner` runs
    // after every retotal. A failure has been shown and aborts silently.
    TOPEntry(QWidget *owner, const QString &costDbFolder, std::function<void()> refillOwner = {});
    ~TOPEntry() override;

    // The node data: trade, subtrade (0 for a trade node) and picture (0 closed folder,
    // 1 open folder, 2 subtrade).
    static int NodeTrade(const QTreeWidgetItem *node);
    static int NodeSubtrade(const QTreeWidgetItem *node);
    static int NodePicture(const QTreeWidgetItem *node);

    // The captions of a contents estimate, set by the total page before showing.
    void UseContentsCaptions();

    void ApplyOPChanges();
    void SetFixedMode(bool fixed);
    void SetTradeExclusion(int trade, int subtrade, bool excluded);
    void MoveToExcluded(QTreeWidgetItem *node);
    void RemoveFromExcluded(QTreeWidgetItem *node);
    void SaveTemplateLinks(int templateId);
    void LoadTemplate(int templateId);
    // Searches from the last node to the first; null when none.
    static QTreeWidgetItem *FindTradeNode(QTreeWidget *tree, int trade, int subtrade);
    void SelectNode(QTreeWidget *tree, QTreeWidgetItem *node);

    // Handlers.
    void SpeedButton1Click(); // move to excluded
    void SpeedButton2Click(); // remove from excluded
    void SpeedButton3Click(); // "Store"
    void SpeedButton4Click(); // "Clear List"
    void SpeedButton5Click(); // "Recall"
    void SpeedButton8Click(); // "Delete"
    void CBVarClick();
    void CBFixedClick();
    void CBCumClick();
    void RGBasisClick();
    void EOPExit();
    void EORChange();
    void TradesKeyPress(QTreeWidget *tree, int key);
    void HelpBtnClick();
    void FormShow() override;
    void FormClose() override;

    QGroupBox *GBTrades;
    QLabel *LAllTrades, *LExcluded;
    QTreeWidget *TradesInEst, *TradesExcluded;
    QPushButton *SpeedButton1, *SpeedButton2;
    QPushButton *SpeedButton8, *SpeedButton3, *SpeedButton4, *SpeedButton5, *SBClaim, *HelpBtn;
    QCheckBox *CBVar, *CBFixed, *CBCum;
    QGroupBox *RGBasis;
    QButtonGroup *BasisButtons;
    QLineEdit *EOP, *EPP, *EOR, *EOD, *EOA, *EPR, *EPD, *EPA;
    QLabel *LRCV, *LDep, *LACV, *LOverhead, *LProfit;
    bool Loading = false;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void buildAllTrades();
    void loadExclusions();
    void loadSettings();
    QTreeWidgetItem *addNode(QTreeWidgetItem *parent, QTreeWidget *tree, const QString &text, int trade,
                             int subtrade);
    void addChildren(QTreeWidgetItem *to, const QTreeWidgetItem *from);
    void setModeFlag(bool variable);
    void postEditedFields();
    int estimateId() const;
    QString templateFile(const char *name) const;
    // Opens a template table of the cost database, creating it when missing.
    void openTemplateTable(orv::db::Table &table);
    // The row of ltrades.db whose Name equals `name`; false after the error message.
    static bool findTemplate(orv::db::Table &templates, const QString &name);
    // Opens ltrades.db and lets the user pick a stored template (list only); true with
    // the cursor on its row. Nothing is shown when there is no template.
    bool pickTemplate(orv::db::Table &templates, const QString &caption, const QString &line1, const QString &line2);

    QString m_costDbFolder;
    std::function<void()> m_refillOwner;
    std::unique_ptr<orv::db::Table> m_trades; // the claim's Trades.db
    orv::dataui::DataSource *m_source;
};

// The total page's "O && P": selects the estimate's cost database and GMT (without loading
// it) and shows the screen modally; `refillOwner` refills the page after each change.
// False when no database could be selected.
bool ShowOverheadProfitEntry(QWidget *owner, bool contents, std::function<void()> refillOwner);
