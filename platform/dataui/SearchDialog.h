#pragma once
// A data-aware search dialog: a grid of chosen columns over a search table, a choice of
// the field to search and a text box. Each typed character moves the list to the first
// row whose chosen field begins with the text, without regard to case. The grid reads
// only the rows it shows, so a large table opens at once. Choosing a field orders the list
// by an index on it that ignores case, where the table has one, and the search then seeks
// through that index; a shadow table whose active index starts with the chosen field serves
// the search the same way, the search table then going to the shadow's row. A field
// without such an index is searched by reading the rows in the list's order.
//
// The caller opens both tables, sets the dialog up and runs it modally; on OK the search
// table stands on the chosen row.

#include <QDialog>
#include <QList>
#include <QString>

class QComboBox;
class QLineEdit;
class QPushButton;

namespace orv::db {
class DataSet;
}

namespace orv::dataui {

class DataGrid;
class DataSource;

struct SearchColumn {
    QString fieldName;
    int width = -1; // characters
    QString title;
};

class SearchDialog : public QDialog {
    Q_OBJECT
public:
    explicit SearchDialog(QWidget *parent = nullptr);

    // Set before the dialog is shown; the tables must be open.
    void setSearchTable(db::DataSet *table);
    void setShadowTable(db::DataSet *table) { m_shadow = table; }
    void setColumns(const QList<SearchColumn> &columns);
    void setMaxSize(int width, int height);

    db::DataSet *searchTable() const { return m_table; }
    // The field searched: one of the columns (the first at start).
    QString searchField() const;
    void setSearchField(const QString &fieldName);
    // Moves the search table to the first row whose search field begins with `text`
    // (case ignored); false (and no move) when none does. An empty text moves nothing.
    bool search(const QString &text);

    DataGrid *grid() const { return m_grid; }

private:
    void searchFieldChanged();
    bool searchThroughShadow(const QString &field, const QString &text);
    bool searchThroughOwnIndex(const QString &field, const QString &text);

    db::DataSet *m_table = nullptr;
    db::DataSet *m_shadow = nullptr;
    QList<SearchColumn> m_columns;
    DataSource *m_source = nullptr;
    DataGrid *m_grid = nullptr;
    QComboBox *m_fieldBox = nullptr;
    QLineEdit *m_edit = nullptr;
};

} // namespace orv::dataui
