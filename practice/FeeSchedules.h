#pragma once
// The office's fee schedules (MTSchIdx.db names them, MTSchDat.db holds their rows in the
// data root): "Maintain Schedules", one schedule's "Schedule" with its printout, a row's
// "Fee Information", and "Stored Fee Schedules", the pick of a fee for a claim amount.

#include <QDialog>

#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QStackedWidget;
class TDBReportSystem;
namespace orv::db {
class DataSet;
class Table;
} // namespace orv::db
namespace orv::dataui {
class DataGrid;
class DataSource;
} // namespace orv::dataui
namespace orv::report {
class ReportCanvas;
}

// The fee rule of a schedule row.
enum FeeFlag { ffFee = 1, ffPercent = 2, ffGreater = 3 };

// The fee of a row for a claim amount: 1 the fee; 2 the percentage (as stored) of the
// amount; 3 the greater of the fee and the percentage (rounded to cents first) of the
// amount; any other rule 0. Every amount is rounded to cents.
double ComputeScheduledFee(int flag, double fee, double percent, double claimAmount);
// The same for the current row of a rows table.
double ComputeScheduledFee(orv::db::DataSet *row, double claimAmount);

// The name a schedule is stored under: "Untitled" for an empty name; when another
// schedule (not `index`) has it, the name followed by " ( n ) " with the first free n.
// Looks the names up through a cursor of its own on the list table `listTable` of the
// data root.
QString UniqueScheduleName(const QString &listTable, const QString &name, int index);

// The `Display` text of a row: "$" + fee, percent + "%", or percent + "% or $" + fee.
QString FeeDisplayText(int flag, const QString &feeText, const QString &percentText);

// Deletes every row of the schedule `index` from the open rows table, leaving it
// unfiltered and open.
void DeleteScheduleRows(orv::db::Table *rows, int index);

// "Fee Information": one row of a schedule, in append or edit state when shown.
class TForm_MTSchEnt : public QDialog {
    Q_OBJECT
public:
    static TForm_MTSchEnt *CreateForSchedule(QWidget *owner, int scheduleIndex);
    ~TForm_MTSchEnt() override;

    orv::dataui::DataSource *DS_Row; // the caller sets its dataset
    QLineEdit *ERange;
    QRadioButton *RB_Percent, *RB_Fee, *RB_Both;
    QStackedWidget *PageControl1;
    QLineEdit *EFee;       // page "Fee"
    QLineEdit *EPercent;   // page "Percent"
    QLineEdit *EFeeBoth;   // page "Both"
    QLineEdit *EPercentBoth;
    QPushButton *BB_Done, *BB_Cancel, *BB_Another, *BB_Help;

    void BB_DoneClick();
    void BB_AnotherClick();
    void BB_CancelClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    explicit TForm_MTSchEnt(QWidget *owner, int scheduleIndex);
    void radioClick();
    void storeRule();
    int m_schedule;
    int m_helpTopic = 0;
};

// "Schedule": the name and the rows of one schedule.
class TForm_MtSchDat : public QDialog {
    Q_OBJECT
public:
    // `rowsTable` is the rows table of the data root.
    static TForm_MtSchDat *CreateForSchedule(QWidget *owner, int scheduleIndex,
                                             const QString &rowsTable = QStringLiteral("MTSchDat.db"));
    ~TForm_MtSchDat() override;

    // The caller's open list table, positioned on the schedule.
    orv::dataui::DataSource *DS_List;
    orv::dataui::DataSource *DS_Rows;
    std::unique_ptr<orv::db::Table> RowsTable;
    QLineEdit *EName; // "Name of Schedule"
    orv::dataui::DataGrid *wwDBGrid1;
    QPushButton *BB_New, *BB_Edit, *BB_Delete, *BB_Done, *BB_Help, *BB_Print;
    TDBReportSystem *ReportSystem1;

    void BB_NewClick();
    void BB_EditClick();
    void BB_DeleteClick();
    void BB_DoneClick();
    void BB_PrintClick();
    void ReportSystem1Print(orv::report::ReportCanvas &report);

protected:
    void showEvent(QShowEvent *event) override;

private:
    TForm_MtSchDat(QWidget *owner, int scheduleIndex, const QString &rowsTable);
    void openEntry();
    // The name printed: the list row's, or the box's without a list row.
    QString scheduleName() const;
    void newPage(orv::report::ReportCanvas &report);
    void headerRow(orv::report::ReportCanvas &report);
    int m_schedule;
    int m_rowPercent = 100;
    int m_helpTopic = 0;
    QString m_listTable;
};

// "Maintain Schedules": the list of schedules.
class TForm_MTSchIdx : public QDialog {
    Q_OBJECT
public:
    static TForm_MTSchIdx *CreateWithTables(QWidget *owner, const QString &rowsTable, const QString &listTable);
    ~TForm_MTSchIdx() override;

    std::unique_ptr<orv::db::Table> ListTable;
    orv::dataui::DataSource *DS_List;
    orv::dataui::DataGrid *wwDBGrid1;
    QPushButton *BB_New, *BB_Edit, *BB_Delete, *BB_Done, *BB_Help;

    void BB_NewClick();
    void BB_EditClick();
    void BB_DeleteClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    TForm_MTSchIdx(QWidget *owner, const QString &rowsTable, const QString &listTable);
    void openSchedule();
    QString m_rowsTable;
    int m_rowPercent = 100;
    int m_helpTopic = 0;
};

// "Stored Fee Schedules": a schedule chosen by name, a row of it picked.
class TForm_SchPick : public QDialog {
    Q_OBJECT
public:
    TForm_SchPick(QWidget *owner, double claimAmount);
    ~TForm_SchPick() override;

    std::unique_ptr<orv::db::Table> ListTable, RowsTable;
    orv::dataui::DataSource *DS_Rows;
    QComboBox *CBSchedule; // "Stored Fee Schedule Templates"
    QLabel *LClaimAmount;
    orv::dataui::DataGrid *wwDBGrid1;
    QPushButton *BB_Done, *BB_Cancel, *BB_Help;

    void CBScheduleChange();
    QString ScheduleName() const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void filterRows();
};

// Shows "Stored Fee Schedules" for the claim amount; true when the user closed it with
// Done (or picked a row). The name and the fee of the current row are given back in any
// case (empty and 0 without a schedule).
bool PickFeeSchedule(QWidget *owner, double claimAmount, QString &scheduleName, double &fee);
