#pragma once
// "Diary Report Printing": the diary items of every claim outside the trash that fall due
// on a day, in a week, from a day on, between two days, before a day or at any time,
// gathered into the shared work table MTDIARYP.DB under this dialog's run number, shown in
// a grid and printed under one heading per due date. Several dialogs (workstations) share
// the table: each sees and deletes only the rows of its own latest run.

#include <QDate>
#include <QDialog>
#include <QString>

#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QWidget;
class TDBReportSystem;
namespace orv::db {
class DataSet;
class Table;
} // namespace orv::db
namespace orv::dataui {
class DataGrid;
class DataSource;
} // namespace orv::dataui
namespace orv::controls {
class TMagicDateEdit;
}
namespace orv::report {
class ReportCanvas;
}

// The entries of "Date(s) to be printed", in the list's order.
enum DiaryReportRange { drDate1, drWeek, drFromDate1, drDate1ToDate2, drBeforeDate1, drAll };

// Whether a claim diary item due on `due` belongs to the range (dates compared as dates;
// "Before Date1" takes Date 1 itself, the week Date 1 and the six days after it); an item
// completed only with `showCompleted`.
bool DiaryReportRangeTakes(int range, const QDate &date1, const QDate &date2, const QDate &due, bool completed,
                           bool showCompleted);
// The range as the dialog and the printout show it.
QString DiaryReportRangeText(int range, const QDate &date1, const QDate &date2);

class TForm_MTDiaryP : public QDialog {
    Q_OBJECT
public:
    // Takes a run number and opens the work table on it; a failure has shown its message
    // and raises the silent abort.
    explicit TForm_MTDiaryP(QWidget *owner);
    ~TForm_MTDiaryP() override;

    int RunNumber() const { return m_run; }
    const QString &RangeText() const { return m_rangeText; }
    orv::db::Table *WorkTable() const { return MTDiaryP.get(); }

    // Refills this run's rows from the claim diaries.
    void ComputeDiaryReport();
    // "Compute": a new run number, the rows computed again.
    void SB_ComputeClick();
    void SB_PrintClick();
    void ReportSystem1Print(orv::report::ReportCanvas &r);
    void CBRangeChange();
    void DateChanged();

    std::unique_ptr<orv::db::Table> MTDiaryP;
    orv::dataui::DataSource *DS_DiaryP;
    orv::dataui::DataGrid *wwDBGrid1;
    QWidget *TopPanel, *BottomPanel;
    QLabel *LToday, *LRange;
    QComboBox *CBRange;
    orv::controls::TMagicDateEdit *Date1, *Date2;
    QPushButton *SB_Date1Down, *SB_Date1Up, *SB_Date2Down, *SB_Date2Up;
    QCheckBox *CBShowCompleted;
    QPushButton *SB_Done, *SB_Help, *SB_Print, *SB_Compute;
    TDBReportSystem *ReportSystem1;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void openRun();
    void deleteRunRows();
    bool OpenReportClaims(orv::db::Table &claims, orv::db::Table &diary);
    bool FirstReportDiaryRow(orv::db::Table &claims, orv::db::Table &diary, int range, const QDate &date2,
                             const QDate &date1);
    bool NextReportDiaryRow(orv::db::Table &claims, orv::db::Table &diary, int range, const QDate &date2,
                            const QDate &date1);
    bool scanDiaries(orv::db::Table &claims, orv::db::Table &diary, int range, const QDate &date2,
                     const QDate &date1);
    void FilterClaimDiary(orv::db::Table &diary, int range, const QDate &date2, const QDate &date1);
    void fitDescriptionColumn();
    void setControlsEnabled(bool enabled);

    int m_run = 0;
    QString m_rangeText;
    int m_helpTopic = 0;
    bool m_shown = false;
};
