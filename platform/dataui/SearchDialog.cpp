/*
 * Searches a dataset as the user types and shows it in a read-only grid. Typed text and a newly
 * chosen field both lead to search(), which tries a seek in the shadow table, then a seek in the
 * search table's active index, and last a locate without regard to case. What moves is the cursor
 * of the dataset itself, which the grid shares through m_source, so whoever owns the table sees
 * the move too. The private index searches report whether they could serve the field, not whether
 * a row matched; search() checks the match itself.
 */
#include "platform/dataui/SearchDialog.h"

#include "platform/dataui/DataGrid.h"
#include "platform/dataui/DataGridModel.h"
#include "platform/dataui/DataSource.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/FieldTypes.h"

#include <QBoxLayout>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace orv::dataui {

SearchDialog::SearchDialog(QWidget *parent) : QDialog(parent)
{
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    auto *fieldLabel = new QLabel(QStringLiteral("Search by:"), this);
    m_fieldBox = new QComboBox(this);
    m_fieldBox->setObjectName(QStringLiteral("SearchFieldBox"));
    fieldLabel->setBuddy(m_fieldBox);
    auto *textLabel = new QLabel(QStringLiteral("Find:"), this);
    m_edit = new QLineEdit(this);
    m_edit->setObjectName(QStringLiteral("SearchEdit"));
    textLabel->setBuddy(m_edit);
    top->addWidget(fieldLabel);
    top->addWidget(m_fieldBox);
    top->addWidget(textLabel);
    top->addWidget(m_edit, 1);
    layout->addLayout(top);

    m_source = new DataSource(this);
    m_grid = new DataGrid(this);
    m_grid->setObjectName(QStringLiteral("SearchGrid"));
    m_grid->setReadOnly(true);
    m_grid->setRowSelect(true);
    m_grid->setDataSource(m_source);
    layout->addWidget(m_grid, 1);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("OKButton"));
    buttons->button(QDialogButtonBox::Cancel)->setObjectName(QStringLiteral("CancelButton"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // textEdited comes only from the user's typing, so text set by code starts no search.
    // currentIndexChanged also comes from code, so setSearchField() reorders the list just as a
    // pick by the user does.
    connect(m_fieldBox, &QComboBox::currentIndexChanged, this, [this] { searchFieldChanged(); });
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString &text) { search(text); });
    connect(m_grid, &QAbstractItemView::doubleClicked, this, &QDialog::accept);
}

void SearchDialog::setSearchTable(db::DataSet *table)
{
    m_table = table;
    m_source->setDataSet(table);
}

void SearchDialog::setColumns(const QList<SearchColumn> &columns)
{
    m_columns = columns;
    QList<GridColumn> gridColumns;
    // Without the blocker, clearing and refilling the box would change its current index and run
    // searchFieldChanged() halfway through, which could switch the table's index. The table thus
    // keeps the order the caller gave it.
    const QSignalBlocker blocker(m_fieldBox);
    m_fieldBox->clear();
    for (const SearchColumn &c : columns) {
        GridColumn g;
        g.fieldName = c.fieldName;
        g.title = c.title;
        g.width = c.width;
        g.readOnly = true;
        gridColumns << g;
        // The title is only for show; the field name travels as the item's data, which
        // searchField() and setSearchField() read.
        m_fieldBox->addItem(c.title, c.fieldName);
    }
    m_grid->setColumns(gridColumns);
}

void SearchDialog::setMaxSize(int width, int height)
{
    // Neither side goes below 100 pixels: (50, 400) gives 100 by 400. The dialog then opens at
    // that largest size.
    setMaximumSize(std::max(width, 100), std::max(height, 100));
    resize(maximumSize());
}

QString SearchDialog::searchField() const
{
    return m_fieldBox->currentData().toString();
}

void SearchDialog::setSearchField(const QString &fieldName)
{
    // MatchFixedString compares without regard to case. A name that is no column gives -1 and
    // leaves the choice as it was.
    const int i = m_fieldBox->findData(fieldName, Qt::UserRole, Qt::MatchFixedString);
    if (i >= 0)
        m_fieldBox->setCurrentIndex(i);
}

namespace {

// The first index that ignores case and starts with `field`; null when there is none.
const db::IndexDef *caseFreeIndexOn(const db::DataSet *table, const QString &field)
{
    // Only the first field counts, since the rows must be ordered by the searched field before any
    // other: an index on Name and ID serves Name but not ID. Of several fitting indexes the first
    // defined is taken.
    for (const db::IndexDef &index : table->definition().indexes)
        if (index.caseInsensitive && !index.fields.isEmpty() && index.fields.first().compare(field, Qt::CaseInsensitive) == 0)
            return &index;
    return nullptr;
}

// True when the table's row stands on a value of `field` that begins with `text`.
bool rowBeginsWith(db::DataSet *table, const QString &field, const QString &text)
{
    // At the end of the table there is no row to compare, so eof() is asked before the field is
    // read.
    return !table->eof() && table->fieldByName(field)->asString().startsWith(text, Qt::CaseInsensitive);
}

} // namespace

void SearchDialog::searchFieldChanged()
{
    // The list follows the chosen field where an index orders it so; the search then seeks
    // through that index instead of reading the rows.
    if (m_table && m_table->active())
        if (const db::IndexDef *index = caseFreeIndexOn(m_table, searchField()))
            m_table->setIndexName(index->name);
    // A new field searches the text already typed again.
    if (!m_edit->text().isEmpty())
        search(m_edit->text());
    // The user can go on typing right after choosing a field.
    m_edit->setFocus();
}

// True means that the shadow's index fits the field and the seek was made; the row reached need
// not begin with the text, so the caller must test it.
bool SearchDialog::searchThroughShadow(const QString &field, const QString &text)
{
    if (!m_shadow || !m_shadow->active() || m_shadow->isEmpty())
        return false;
    const QStringList order = m_shadow->indexFieldNames();
    if (order.isEmpty() || order.first().compare(field, Qt::CaseInsensitive) != 0)
        return false;
    const db::IndexDef *index = m_shadow->definition().index(m_shadow->indexName());
    // Only an index that ignores case finds the first row of a prefix in every spelling.
    if (!index || !index->caseInsensitive)
        return false;
    m_shadow->findNearest({text});
    return true;
}

bool SearchDialog::searchThroughOwnIndex(const QString &field, const QString &text)
{
    const QStringList order = m_table->indexFieldNames();
    const db::IndexDef *index = m_table->definition().index(m_table->indexName());
    if (order.isEmpty() || order.first().compare(field, Qt::CaseInsensitive) != 0 || !index || !index->caseInsensitive)
        return false;
    // A nearest seek can stop on a row that does not match: with "Baker" and "Cole", typing "Bz"
    // would leave the list on "Cole". The bookmark taken before the seek brings the former row
    // back.
    const db::Bookmark before = m_table->bookmark();
    m_table->findNearest({text});
    if (!rowBeginsWith(m_table, field, text) && before.isValid() && m_table->bookmarkValid(before))
        m_table->gotoBookmark(before);
    return true;
}

bool SearchDialog::search(const QString &text)
{
    if (!m_table || !m_table->active() || text.isEmpty())
        return false;
    const QString field = searchField();
    if (field.isEmpty())
        return false;
    if (searchThroughShadow(field, text)) {
        if (!rowBeginsWith(m_shadow, field, text))
            return false;
        // A miss in the shadow has already ended the search above, with the search table unmoved.
        // A hit whose bookmark the search table lacks falls through to the other ways, since
        // another row with the same beginning may be in its selection.
        const db::Bookmark mark = m_shadow->bookmark();
        // Both tables read one file: a row has the same bookmark in each, unless the
        // search table's own selection leaves it out.
        if (m_table->bookmarkValid(mark)) {
            m_table->gotoBookmark(mark);
            return true;
        }
    }
    if (searchThroughOwnIndex(field, text))
        return rowBeginsWith(m_table, field, text);
    db::LocateOptions options;
    options.caseInsensitive = true;
    options.partialKey = true;
    return m_table->locate(field, {text}, options);
}

} // namespace orv::dataui
