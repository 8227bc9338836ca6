#pragma once
// "Job Cost Calculator": the estimate beside what the job really cost, trade by trade and
// subtrade by subtrade. The actual costs are kept per estimate in the claim's MTJobCst.db
// (one row per subtrade of the selected cost database); the estimated costs are the open
// estimate's totals. "Reset" rebuilds the estimate's rows, "Export" hands the rows with
// amounts to the table export dialog, "Print" prints the "Job Cost Statement".

#include <QDialog>

#include <memory>

class QCheckBox;
class QPushButton;
class TDBReportSystem;
class TTradeKeeper;
namespace orv::db {
class Table;
class Field;
class DataSet;
} // namespace orv::db
namespace orv::dataui {
class DataGrid;
class DataGridFooter;
class DataSource;
} // namespace orv::dataui
namespace orv::exchange {
class TTableExportWizard;
}
namespace orv::report {
class ReportCanvas;
}

class TForm_MTJobCst : public QDialog {
    Q_OBJECT
public:
    // Opens the calculator over the current row of `estimate` and the claim folder; a
    // failure while opening has shown its message and raises the silent abort. The
    // caller shows the screen modally.
    static std::unique_ptr<TForm_MTJobCst> CreateForEstimate(QWidget *owner, orv::db::Table *estimate,
                                                             const QString &claimFolder);
    ~TForm_MTJobCst() override;

    std::unique_ptr<orv::db::Table> TblTrades, TblSubtrades, TblMTJobCst;
    orv::dataui::DataSource *DS_Trades, *DS_MTJobCst;
    orv::dataui::DataGrid *wwDBGrid1, *wwDBGrid2;
    orv::dataui::DataGridFooter *Footer1;
    QPushButton *SpeedButton1, *SpeedButton3, *SpeedButton2, *SB_Help, *SB_ALDone;
    QCheckBox *CheckBox1; // "Include Subtrades in printout"
    TDBReportSystem *ReportSystem1;
    // The export dialog is set up here before it is shown; tests answer it.
    std::function<void(orv::exchange::TTableExportWizard &)> exportDialogShown;

    TTradeKeeper *Keeper() const { return m_keeper.get(); }
    int EstimateID() const { return m_estimateId; }

    void SpeedButton1Click(); // "Reset"
    void SpeedButton3Click(); // "Export"
    void SpeedButton2Click(); // "Print"
    void SB_HelpClick();
    void SB_ALDoneClick();
    void FormClose();
    void DS_TradesDataChange();
    void DS_MTJobCstDataChange();
    void wwDBGrid1UpdateFooter();
    void wwDBGrid2Exit();
    void ReportSystem1Print(orv::report::ReportCanvas &report);

    // The subtrade's RCV in the open estimate's totals.
    static double SubtradeRCV(int trade, int subtrade);

    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    TForm_MTJobCst(QWidget *owner, orv::db::Table *estimate, const QString &claimFolder);
    void openTables();
    void RebuildJobCostRows();
    void filterTrade(int trade);
    int selectedTrade() const;
    void refreshTradesGrid();
    void PrintJobCostPageHeader(orv::report::ReportCanvas &report, int page, bool headings);
    void PrintJobCostTotals(orv::report::ReportCanvas &report, int &page);
    void printHeadings(orv::report::ReportCanvas &report);
    void printTradeRow(orv::report::ReportCanvas &report, const QString &key);
    void closeRow(orv::report::ReportCanvas &report, int set, int cells);
    void TrdCalcFields(orv::db::DataSet &trades);
    void JobCalcFields(orv::db::DataSet &rows);

    bool m_busy = false;
    bool m_closed = false;
    std::unique_ptr<TTradeKeeper> m_keeper;
    orv::db::Table *m_estimate;
    QString m_claimFolder;
    int m_estimateId = 0;
    double m_actualBefore = 0;
    int m_helpTopic = 0;
};

// Shows the job cost calculator modally for the total page (its "Job Cost").
void ShowJobCostCalculator(QWidget *owner, orv::db::Table *estimate, const QString &claimFolder);
