#pragma once
// The appointment book: each user's appointments (MTAPPT.DB) for a day, a week, from a day
// on, between two days or all, with "Appointment Entry" for one appointment, which takes
// its contact details from the contact manager, computes the end from the length and
// warns about overlaps with the user's other appointments of the day.

#include <QDate>
#include <QDialog>
#include <QTime>

#include <memory>

class QCalendarWidget;
class QComboBox;
class QLabel;
class QLineEdit;
class QMenu;
class QPlainTextEdit;
class QPushButton;
class QStandardItemModel;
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
class TXXDateDBEdit;
}
namespace orv::report {
class ReportCanvas;
}

// The end of an appointment of `lengthHours` from `start`: the whole hours and the whole
// minutes of the fraction. A length that is negative or of 24 hours or more raises the
// conversion error.
QTime AppointmentEndTime(const QTime &start, double lengthHours);
// Two appointments of a day conflict when each starts before the other ends; identical
// times conflict too.
bool AppointmentsConflict(const QTime &start, const QTime &end, const QTime &otherStart, const QTime &otherEnd);

// The book's views, in the selector's order.
enum AppointmentView { avDate1, avWeek, avFromDate1, avDate1ToDate2, avAll };
// The filter text of a view for a user (built from the dates and the id alone).
QString AppointmentViewFilter(int view, const QDate &date1, const QDate &date2, int userId);
QString AppointmentViewText(int view, const QDate &date1, const QDate &date2);

class TForm_Appt : public QDialog {
    Q_OBJECT
public:
    // Over the current row of `appointments` (in edit or insert).
    TForm_Appt(QWidget *owner, orv::db::DataSet *appointments);
    ~TForm_Appt() override;

    void PhoneLocationChange();
    // A contact chosen in the drop-down (its row in the list).
    void LULastNameCloseUp(int row);
    void UpdateAppt(int row);
    void ETimeExit();
    void SB_DoneClick();
    void SB_CancelClick();
    // True when the appointment would overlap another of the user's that day and the user
    // chose Retry.
    bool Conflict();

    QComboBox *LULastName, *CBPhoneLoc;
    QStandardItemModel *Contacts; // the drop-down's rows: last name, first name, company
    QLineEdit *EFirstName, *EMI, *ETime, *ELength, *ETimeEnd, *EPhone, *EExt;
    orv::controls::TXXDateDBEdit *DDate;
    QPlainTextEdit *MWhere, *MWhat;
    QPushButton *SB_Done, *SB_Cancel, *SB_Help;

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    orv::db::DataSet *m_appt;
    orv::dataui::DataSource *m_source;
    std::unique_ptr<orv::db::Table> m_contacts;
    int m_helpTopic = 0;
    bool m_filling = false;
};

class TForm_MTApptBk : public QDialog {
    Q_OBJECT
public:
    // Opens the table; a failure has shown its message and raises the silent abort.
    explicit TForm_MTApptBk(QWidget *owner);
    ~TForm_MTApptBk() override;

    orv::db::Table *Appointments() const { return ApptTable.get(); }
    const QString &DisplayText() const { return m_display; }

    void filter();
    void SB_NewApptClick();
    void SB_EditApptClick();
    void SB_DeleteApptClick();
    void SpeedButton3Click(); // "Clear"
    void SpeedButton4Click(); // "Print"
    void ReportSystem1Print(orv::report::ReportCanvas &report);

    std::unique_ptr<orv::db::Table> ApptTable;
    orv::dataui::DataSource *DS_Appt;
    orv::dataui::DataGrid *wwDBGrid1;
    QComboBox *CBView;
    QCalendarWidget *Calendar1, *Calendar2;
    QLabel *LDisplay, *LToday;
    QPushButton *SB_NewAppt, *SB_EditAppt, *SB_DeleteAppt, *SB_Done, *SB_Help, *SpeedButton4, *SpeedButton3;
    QMenu *PopupMenu1;
    TDBReportSystem *ReportSystem1;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void PrintApptPageHeader(orv::report::ReportCanvas &report);

    QString m_display;
    int m_rowPercent = 100;
    int m_helpTopic = 0;
    int m_page = 0;
};
