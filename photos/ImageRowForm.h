#pragma once
// What the photo and scanned-document screens share: each shows one row of a claim table
// whose ImageData holds a picture file's bytes unchanged. The row is opened in edit mode
// (record id 0 appends one named "untitled"); a row that is not found leaves the screen
// empty and read-only. Leaving the screen posts the row and closes the table.

#include "foundation/OrvaneReportForm.h"

#include <QByteArray>
#include <QString>

#include <functional>
#include <memory>

class QLineEdit;
class QToolButton;
class QTreeWidget;
namespace orv::db {
class Table;
}
namespace orv::dataui {
class DataSource;
}

class TImageRowForm : public TOrvaneReportForm {
    Q_OBJECT
public:
    ~TImageRowForm() override;
    bool CloseDocument() override;
    void PrintDocument() override;
    // False when the row was not found: the screen is then empty and read-only.
    bool found() const { return m_found; }
    orv::db::Table *table() const { return m_table.get(); }

protected:
    TImageRowForm(QWidget *owner, QTreeWidget *outline, const QString &tableName, const QString &databaseName);

    // Opens the table on row `recordId` behind a wait window captioned `loading`; `prepare`
    // then runs on a found (or appended) row inside the same guard. Binds the data source to the row, or leaves it unbound and
    // the screen read-only when the row is not there.
    void OpenRow(int recordId, const QString &loading, const std::function<void()> &prepare = {});
    // Links the name edit to Description and to the claim tree's selected node.
    void LinkName(QLineEdit *name);
    // A tool button whose click runs `action` guarded.
    QToolButton *AddButton(QWidget *parent, const char *name, const QString &caption, const QString &hint,
                           const std::function<void()> &action);

    // The row's ImageData; empty when there is no row.
    QByteArray RowImageBytes() const;
    // The bytes of a file opened to be stored; `notKnown` (with %1 for the path) is the
    // error for data of no known type.
    static QByteArray ReadImageFile(const QString &path, const QString &notKnown);
    // Save File: asks for a file in `folder` named "NewFile." and `typeCode` and writes the
    // row's bytes to it unchanged; the path written, or empty when the dialog was cancelled.
    QString SaveRowImage(const QString &caption, const QString &folder, const QString &typeCode,
                         const QString &nothingToSave);

    QTreeWidget *m_outline;
    std::unique_ptr<orv::db::Table> m_table;
    orv::dataui::DataSource *m_source;
    bool m_found = false;

private:
    bool m_closed = false;
};
