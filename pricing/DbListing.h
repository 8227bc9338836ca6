#pragma once
// The line item database listing: the catalogue of the loaded cost database with the
// prices of its GMT. "Database Printing Options" (TToolPrintDLG) chooses the deepest
// catalogue level, the scopes, the trades and subtrades and the details of each price
// row; the listing prints one heading row per line item down to that level and under it
// one row per priced scope that passes the choice.
//
// Also here: the page header that this listing shares with the crew listing.

#include <QDialog>
#include <QString>

#include <array>
#include <bitset>

class QCheckBox;
class QGroupBox;
class QPushButton;
class QTreeWidget;
class QTreeWidgetItem;
class TDBReportSystem;

namespace orv::report {
class ReportCanvas;
}

// The trade and subtrade choice of one run: a set of subtrade numbers (0..39) for each
// trade 1..32.
class TQuickTrade {
public:
    static constexpr int kTrades = 32;
    static constexpr int kSubtrades = 40;
    void Add(int trade, int subtrade);
    bool Contains(int trade, int subtrade) const;
    bool Empty() const;

private:
    std::array<std::bitset<kSubtrades>, kTrades + 1> m_sets; // [0] unused
};

// What one run of the listing prints.
struct TDbListingChoices {
    std::bitset<10> Scopes; // scopes 1..9
    int DeepestLevel = 1;   // 1..3
    bool BookInfo = false;
    bool TradeInfo = true;
    bool UnitCostCalc = false;
    bool TextSpec = false;
    TQuickTrade Trades;
};

class TToolPrintDLG : public QDialog {
    Q_OBJECT
public:
    // Fills the left tree from Trades.db and Subtrade.db of `databaseDir` and includes
    // every trade.
    TToolPrintDLG(QWidget *parent, const QString &databaseDir);
    ~TToolPrintDLG() override;

    QPushButton *BBClaim, *BitBtn3, *BB_Help, *BitBtn1, *BitBtn2, *BitBtn6, *BitBtn4;
    QGroupBox *GB1, *GB2, *GB3;
    QCheckBox *CBl1, *CBl2, *CBl3;
    std::array<QCheckBox *, 10> CBs{}; // CBs[1]..CBs[9]; [0] unused
    QCheckBox *CBBook, *CBTrade, *CBuc, *CBSpec;
    QPushButton *BSelectLevels, *BSelectScopes, *BSelectOptions;
    // "All Trades and Subtrades" and "Trades Included in DB Listing".
    QTreeWidget *TreeView1, *TreeView2;

    // A node's trade and subtrade numbers (subtrade 0 on a trade node).
    static int NodeTrade(const QTreeWidgetItem *node);
    static int NodeSubtrade(const QTreeWidgetItem *node);

    // Includes the left tree's selected node on the right.
    void BitBtn1Click();
    // Removes the right tree's selected node.
    void BitBtn2Click();
    // Empties the right tree and includes every trade.
    void BitBtn6Click();
    // Empties the right tree.
    void BitBtn4Click();
    void BB_HelpClick();
    void IncludeNode(QTreeWidgetItem *node);

    // The checked boxes and the included subtrades; "Trade Limits Exceeded" for each
    // included subtrade whose numbers lie outside 1..32.
    TDbListingChoices Choices() const;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void build();
    void fillTrades(const QString &databaseDir);
};

// Sets the margins of a listing page and draws its header: a frame at the top edge, the
// company name followed by `title`, "Page n" at the right and the database line below.
// The font is Arial 10 afterwards.
void PrintListingPageHeader(orv::report::ReportCanvas &r, const QString &title, const QString &databaseLine);

// Prints the listing of the catalogue of `databaseDir` with the prices of `gmtDir` as
// `choices` asks; the captions come from the loaded tree and its header names the
// database and GMT. Sets the report's events; run it afterwards. A table that cannot be
// opened ends the run silently (its message shown).
void SetupDbListing(orv::report::ReportCanvas &report, const TDbListingChoices &choices, const QString &databaseDir,
                    const QString &gmtDir);

// The listing from the line item database editor's "Print Preview" and from "Print GMT
// Details": the options dialog, then (unless cancelled) the report for the signed-on user
// through `system` (a report system of its own when null). The loaded database must be
// the one in `databaseDir` and `gmtDir`. False when the dialog was cancelled or the run
// ended early.
bool RunLineItemListing(QWidget *owner, const QString &databaseDir, const QString &gmtDir,
                        TDBReportSystem *system = nullptr);
