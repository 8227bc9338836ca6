#pragma once
// The small claim documents that the claim view docks in its document panel: a notebook,
// an attachment and the claim's history page.

#include "foundation/OrvaneReportForm.h"

#include <QString>

#include <functional>
#include <memory>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QTreeWidget;
namespace orv::db {
class Table;
}
namespace orv::dataui {
class DataGrid;
class DataSource;
} // namespace orv::dataui

// One notebook of the claim (Books.db): its title and its text.
class TNotepad : public TOrvaneReportForm {
    Q_OBJECT
public:
    static TNotepad *CreateForNotebook(QWidget *owner, QTreeWidget *outline, const QString &tableName, int recordId,
                                       const QString &databaseName);
    TNotepad(QWidget *owner, QTreeWidget *outline, const QString &tableName, int recordId, const QString &databaseName);
    ~TNotepad() override;
    void PrintDocument() override;
    // False when the notebook was not found: the screen is then empty and read-only.
    bool found() const { return m_found; }

private:
    void DescriptionChange(const QString &title);

    QTreeWidget *m_outline;
    std::unique_ptr<orv::db::Table> m_table;
    orv::dataui::DataSource *m_source;
    QLineEdit *m_title = nullptr;
    bool m_found = false;
};

// One attached file of the claim (ATTACHDOC.DB): the file's bytes, its name and notes.
class TAttachFiles : public TOrvaneReportForm {
    Q_OBJECT
public:
    static TAttachFiles *CreateForAttachment(QWidget *owner, QTreeWidget *outline, int recordId,
                                             const QString &tableName, const QString &databaseName);
    TAttachFiles(QWidget *owner, QTreeWidget *outline, int recordId, const QString &tableName,
                 const QString &databaseName);
    ~TAttachFiles() override;
    void PrintDocument() override;
    bool found() const { return m_found; }

    void AttachDocumentClick();
    void ViewDocumentClick();
    void SaveDocumentClick();

    // Opens a file with the desktop's program for its type; false when none opened it.
    // Tests replace it; an empty opener restores the desktop's.
    using DocumentOpener = std::function<bool(const QString &path)>;
    static DocumentOpener SetDocumentOpener(DocumentOpener opener);

    // The free name of the viewing copy of `description` in `folder`: the name's file-name
    // part, with "_0", "_1", ... before its extension while that name is taken. Empty when
    // the description leaves no file name.
    static QString ViewCopyPath(const QString &folder, const QString &description);

private:
    void showSize();
    bool ensureEditing();

    QTreeWidget *m_outline;
    std::unique_ptr<orv::db::Table> m_table;
    orv::dataui::DataSource *m_source;
    QLabel *m_size = nullptr;
    bool m_found = false;
    int m_helpTopic = 0;
};

// The claim's log of events and, per estimate type, the current estimate beside the
// original one.
class TForm_History : public TOrvaneReportForm {
    Q_OBJECT
public:
    explicit TForm_History(QWidget *owner);
    ~TForm_History() override;
    void PrintDocument() override;
    // Opens the log and fills the four boxes (done when the page is first shown).
    void FormShow();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    std::unique_ptr<orv::db::Table> m_table;
    orv::dataui::DataSource *m_source;
    orv::dataui::DataGrid *m_grid;
    bool m_shown = false;
};

// Registers the notebook, attachment and history forms with the claim view.
void RegisterClaimDocumentForms();
