#pragma once
// "Trade / Subtrade Editor": the trade list and the subtrade names of one cost database
// (TRADES.DB and SUBTRADE.DB in its folder), edited in place in two grids, the subtrades
// following the trade selected on the left.

#include <QDialog>
#include <memory>

namespace orv::db {
class Table;
}
namespace orv::dataui {
class DataGrid;
class DataSource;
}
class QToolButton;

class TFTradeTableEditor : public QDialog {
    Q_OBJECT
public:
    // Opens both tables of the cost database in `databaseFolder`.
    TFTradeTableEditor(QWidget *parent, const QString &databaseFolder);
    ~TFTradeTableEditor() override;

    orv::db::Table *Trades() const { return m_trades.get(); }
    orv::db::Table *Subtrades() const { return m_subtrades.get(); }

    orv::dataui::DataGrid *TradeGrid;    // "Major Trades"
    orv::dataui::DataGrid *SubtradeGrid; // "Subtrades"
    QToolButton *ExitBtn;
    QToolButton *PrintBtn; // "Print Trade Table Summary": no action
    QToolButton *HelpBtn;

    // Posts both tables and closes them; false when a post or close failed.
    bool CloseTables();

protected:
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void LeaveGrid(orv::db::Table *table);

    std::unique_ptr<orv::db::Table> m_trades;
    std::unique_ptr<orv::db::Table> m_subtrades;
    orv::dataui::DataSource *m_tradeSource;
    orv::dataui::DataSource *m_subtradeSource;
};

// "Edit Trades": chooses a cost database and edits its trades (nothing on Cancel).
void EditTrades(QWidget *owner);
