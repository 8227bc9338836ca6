#pragma once
// "Activity Manager": the claim's "Activity Log/Diary" document. Its first page is the
// activity log (MTTS.DB) with the billable totals priced at the claim's invoice rates, its
// second the claim diary (MTDIARY.DB) in due-date order. When it is freed it writes the
// billable totals into the claim row, where the invoice imports them.

#include "foundation/OrvaneReportForm.h"
#include "practice/ActivityRows.h"

#include <memory>

class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class QTabWidget;
class QTimer;
class TDBReportSystem;
class TForm_ActLogPrint;
namespace orv::db {
class Table;
}
namespace orv::dataui {
class DataGrid;
class DataSource;
} // namespace orv::dataui

// Row size of the spinners: 1 is 100 percent, 2 is 180, v above 2 is v x 90.
int ActivityRowPercent(int size);

class TForm_ToDO : public TOrvaneReportForm {
    Q_OBJECT
public:
    explicit TForm_ToDO(QWidget *owner);
    ~TForm_ToDO() override;

    void PrintDocument() override {}

    std::unique_ptr<orv::db::Table> Table_TS, Table_Action, Table_Diary, Table_DiaryS, Table_DiaryL, Table_Inv;
    orv::dataui::DataSource *DS_TS, *DS_Diary;
    QTabWidget *PageControl1;
    // Page "ACTIVITY LOG".
    QPushButton *SB_ActEdit, *SB_ActRecall, *SB_ActNew, *SB_ActDelete, *SB_ActStore, *SB_ActDates, *SB_ActRates,
        *SB_ActPrint, *SB_ActHelp;
    orv::dataui::DataGrid *DBGrid_Act;
    QLabel *LHours, *LHoursCost, *LMiles, *LMilesCost, *LPhotos, *LPhotosCost, *LPhone, *LTolls, *LParking, *LReports,
        *LOther, *LInvoiceTotal;
    QSpinBox *SE_ActRows;
    QPushButton *SB_ActUp, *SB_ActDown;
    QCheckBox *CB_PrintComments, *CB_2Col;
    // Page "CLAIM DIARY".
    QPushButton *SB_DiaNew, *SB_DiaEdit, *SB_DiaSglAdd, *SB_DiaDelete, *SB_DiaGrpAdd, *SB_DiaDates, *SB_DiaPrint,
        *SB_DiaHelp;
    orv::dataui::DataGrid *DBGrid_Diary;
    QSpinBox *SE_DiaryRows;
    QPushButton *SB_DiaUp, *SB_DiaDown;
    TDBReportSystem *ReportSystem1;

    ActivityRates Rates() const { return m_rates; }
    int HelpTopic() const { return m_helpTopic; }

    void ShowActivityTotals(const ActivityAmounts &sums);
    void RecalcTotals();
    void StoreClaimActivityTotals();
    void ActEditClick();
    void ActRecallClick();
    void ActNewClick();
    void ActDeleteClick();
    void ActStoreClick();
    void RatesClick();
    void DatesClick();
    void PrintClick();
    void DiaNewClick();
    void DiaEditClick();
    void DiaSglAddClick();
    void DiaDeleteClick();
    void DiaGrpAddClick();
    void DiaryMouseUp();
    void SizeColumns(bool first);

protected:
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void readRates();
    void showActivityDetail();
    void showDiaryDetail();
    void afterDiaryChange();
    void pageChanged();
    void closeDocument();
    ActivityRates m_rates;
    int m_helpTopic = 0;
    bool m_closed = false;
    TForm_ActLogPrint *m_timeSheet;
    QTimer *m_rowFitting;
};

// Makes "TForm_ToDO" the claim tree's "Activity Log/Diary" document.
void RegisterActivityManagerDocument();
