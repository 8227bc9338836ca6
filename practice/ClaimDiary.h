#pragma once
// The claim diary items: "Diary Item Detail" for one item of the claim's MTDIARY.DB, and the
// two posting dialogs "Add Single Item" and "Add a Group", which copy stored items of the
// diary library into the claim's diary with their start and due dates.

#include <QDate>
#include <QDialog>
#include <QList>
#include <QString>

#include <memory>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
namespace orv::db {
class DataSet;
class Table;
struct Bookmark;
} // namespace orv::db
namespace orv::dataui {
class DataGrid;
class DataSource;
} // namespace orv::dataui
namespace orv::controls {
class TXXDateDBEdit;
}

// The seven start days, in list order; "Manual" last.
extern const char *const kDiaryStartDays[7];
// The claim row's field a start day counts from; empty for "Manual" and unknown days.
QString DiaryClaimDateField(const QString &startDay);
// The warning shown when the claim has no such date yet.
QString DiaryMissingDateMessage(const QString &startDay);
// The start date of an item posted from the library: the claim's date (today when the claim
// has none, `missing` set), today for "Manual", none for an empty or unknown start day.
QDate PostedDiaryStartDate(const QString &startDay, bool &missing);

// Posts stored items (`picked` in list order, or the current one when empty) into the
// claim diary: keys `firstKey`, + 5, ...; days rounded when `roundDays`; the due date is the
// start date plus the days (none without a start date). Returns the start day of the first
// item whose claim date was missing (empty when none was).
QString PostStoredDiaryItems(orv::db::DataSet *stored, const QList<orv::db::Bookmark> &picked, orv::db::DataSet *diary,
                             double firstKey, bool roundDays);

// Whole days as the detail counts them: rounded to the nearest, halves to even.
qint64 DiaryDays(double days);

// The date the next due-date computation of the detail counts from.
extern QDate DiaryBaseDate;

class TForm_Diary : public QDialog {
    Q_OBJECT
public:
    explicit TForm_Diary(QWidget *owner);
    ~TForm_Diary() override;

    orv::dataui::DataSource *DS_Diary; // the claim's diary, in append or edit

    QComboBox *CB_StartDay;
    orv::controls::TXXDateDBEdit *DBStartDate;
    QLineEdit *EDays, *EDueDate;
    QPlainTextEdit *DBMemoDescription, *DBMemoComments;
    QPushButton *SB_Spell1, *SB_Spell2;
    orv::controls::TXXDateDBEdit *DBCompletedDate;
    QCheckBox *CB_Completed;
    QPushButton *BB_Done, *BB_Cancel, *BB_Another, *BB_Help, *BB_SglSave, *BB_Dates;

    void DueDate();
    void DueDate1();
    void CB_CompletedClick();
    void BB_DoneClick();
    void BB_AnotherClick();
    void BB_CancelClick();
    void BB_SglSaveClick();
    void BB_DatesClick();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    bool editing() const;
    bool checked(bool needStart);
    QString startDay() const;
    void showStartDay();
    void commit();
    bool m_finished = false;
};

class TForm_MTDAddS : public QDialog {
    Q_OBJECT
public:
    explicit TForm_MTDAddS(QWidget *owner);

    orv::dataui::DataSource *DS_Diary, *DS_List;
    orv::dataui::DataGrid *DBGrid1;
    QPushButton *SB_Send, *SB_Done, *SB_Delete, *SB_Edit, *SB_New, *SB_Help;

    void SB_SendClick();
    void SB_NewClick();
    void SB_EditClick();
    void SB_DeleteClick();

private:
    void openDetail();
    int m_rowPercent = 100;
};

class TForm_MTDAddG : public QDialog {
    Q_OBJECT
public:
    explicit TForm_MTDAddG(QWidget *owner);

    orv::dataui::DataSource *DS_Diary, *DS_Groups;
    orv::dataui::DataGrid *DBGrid1;
    QPushButton *SB_Send, *SB_Cancel, *SB_Help;

    void SB_SendClick();
};
