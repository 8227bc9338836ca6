#pragma once
// Blank photo sheets: photo log entries (date, taker, comment) of the claim folder's
// BLKPHOTO.DB kept in a printing order and printed two to a page beside an empty framed
// place for each print.

#include <QDialog>
#include <QString>

#include <functional>
#include <memory>

class QComboBox;
class QDateEdit;
class QPlainTextEdit;
class TDBReportSystem;
namespace orv::db {
class Table;
}
namespace orv::dataui {
class DataGrid;
class DataSource;
} // namespace orv::dataui
namespace orv::report {
class ReportCanvas;
}

// The photo sheet printer: every entry of the table, two to a page.
class TMTPrtImgForm {
public:
    TMTPrtImgForm(const QString &tableName, const QString &claimDir);
    ~TMTPrtImgForm();
    // The job name and the print event of the job.
    void PrepareReport(TDBReportSystem &system);
    void Print(orv::report::ReportCanvas &report);
    // Runs the job through the report system for the current user.
    void Execute();

private:
    std::unique_ptr<orv::db::Table> m_table;
};

class TForm_BlkPhoto : public QDialog {
    Q_OBJECT
public:
    // Opens (made from the empty claim when missing) the claim folder's BLKPHOTO.DB.
    explicit TForm_BlkPhoto(QWidget *owner, const QString &claimDir);
    ~TForm_BlkPhoto() override;
    orv::db::Table *table() const { return m_table.get(); }

    void NewPhotoClick();
    void DeletePhotoClick();
    void MoveUpClick();
    void MoveDownClick();
    void SpellCheckClick();
    void InsertCommentClick();
    void PrintClick();

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;

private:
    void appendEntry(const QVariant &order);
    void swapWithNeighbour(int step);
    void finish();

    QString m_claimDir;
    std::unique_ptr<orv::db::Table> m_table;
    orv::dataui::DataSource *m_source;
    orv::dataui::DataGrid *m_grid;
    QDateEdit *m_date;
    QPlainTextEdit *m_comment;
    QDate m_workingDate;
    bool m_finished = false;
};

// Registers the claim commands' "Blank Photo Sheet".
void RegisterBlankPhotoSheets();
