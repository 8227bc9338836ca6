/*
 * Shows the replacement offers of a request in a grid, lets the user narrow and re-sort them, and
 * hands the picked one back to the caller. ChooseReplacement runs the form; the constructor loads
 * the caller's offers into TReplaceOfferModel, and later requery replaces them from the price
 * tables. The model takes its text from the offers and its colours from the form's CellColor,
 * which reads the band that computeBand leaves in m_lower and m_upper. The band has to be computed
 * before preselect, which reads it too. Column widths pass through the user preferences, saved
 * before a change or exit and read back by applyLayout.
 */
#include "contents/FReplace.h"

#include "controls/ModalRunner.h"
#include "foundation/Formatting.h"
#include "foundation/UserPrefs.h"
#include "foundation/WaitAnim.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"

#include <QAbstractTableModel>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>
#include <QVBoxLayout>

#include <array>

namespace {

// The columns in the order the price list selects them, with the stored width's key and
// the title; `sql` is the column as the list's query names it.
struct Column {
    // `field` is compared in upper case with the form's sort column, so it is an identifier here
    // and not only a label.
    const char *field, *sql, *widthKey, *title;
};
// The position in this array is the grid's column number, which the switch in cell() repeats. The
// width keys do not run in step with the positions (RG3 comes second), so a moved column must take
// its own key along or it picks up another column's stored width.
constexpr std::array<Column, 6> kColumns{{{"SourceName", "s.sourcename", "RG1", "Vendor"},
                                          {"ItemName", "r.itemname", "RG3", "Contents Item"},
                                          {"Manufacturer", "m.manufacturer", "RG2", "Manufacturer"},
                                          {"Price", "r.price", "RG4", "Price"},
                                          {"ManPartNo", "r.manpartno", "RG5", "Part Number"},
                                          {"Category", "r.category", "RG6", "Classification"}}};
// Has to follow the place of "Price" in kColumns: the right alignment and the band colours both go
// by it.
constexpr int kPriceColumn = 3;

// Gives the text for one grid cell; any column past 4 falls to the category, so a seventh column
// needs its own case.
QString cell(const TReplaceOffer &o, int column)
{
    switch (column) {
    case 0: return o.sourcename;
    case 1: return o.itemname;
    case 2: return o.manufacturer;
    case 3: return FormatMoneyText(o.price);
    case 4: return o.manpartno;
    default: return o.category;
    }
}

// The mapping column of the offer table: KRTL1 to KRTL9 by level in "replace", KRTPrimary
// in the master. Empty for any other table or level: nothing is listed then.
QString mappingColumn(const TReplaceRequest &r)
{
    if (r.table.compare(QLatin1String("creplace"), Qt::CaseInsensitive) == 0)
        return QStringLiteral("KRTPrimary");
    // Level 4 gives KRTL4. The result is put into the SQL text as a column name, which a bound
    // parameter cannot supply, so nothing but these fixed forms comes out.
    if (r.table.compare(QLatin1String("replace"), Qt::CaseInsensitive) == 0 && r.level >= 1 && r.level <= 9)
        return QStringLiteral("KRTL%1").arg(r.level);
    return {};
}

// Any table other than "creplace" is answered with "replace". That does no harm for an unknown
// one, as mappingColumn is empty then and requery runs no query.
QString tableName(const TReplaceRequest &r)
{
    return r.table.compare(QLatin1String("creplace"), Qt::CaseInsensitive) == 0 ? QStringLiteral("creplace")
                                                                               : QStringLiteral("replace");
}

} // namespace

// Feeds the grid from a plain vector, one offer to a row. It keeps no colours of its own: each
// repaint asks the form, so a new band shows without any change to the model.
class TReplaceOfferModel : public QAbstractTableModel {
public:
    TReplaceOfferModel(const TFReplace *form, QObject *parent) : QAbstractTableModel(parent), m_form(form) {}
    std::vector<TReplaceOffer> offers;

    // Swaps in a whole new list. A model reset makes the view drop its current index, so
    // CurrentRow is -1 afterwards until preselect or the user picks a row.
    void reset(std::vector<TReplaceOffer> rows)
    {
        beginResetModel();
        offers = std::move(rows);
        endResetModel();
    }
    // The list is flat, so a valid parent, meaning a cell, has no rows or columns below it.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(offers.size()); }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(kColumns.size()); }
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (!index.isValid())
            return {};
        if (role == Qt::DisplayRole)
            return cell(offers[size_t(index.row())], index.column());
        if (role == Qt::ForegroundRole) {
            const QColor c = m_form->CellColor(index.row(), index.column());
            // An empty variant leaves the cell in the view's own text colour; an invalid QColor
            // handed over would not say that.
            return c.isValid() ? QVariant(c) : QVariant();
        }
        if (role == Qt::TextAlignmentRole && index.column() == kPriceColumn)
            return int(Qt::AlignRight | Qt::AlignVCenter);
        return {};
    }
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation == Qt::Horizontal && role == Qt::DisplayRole && section >= 0 && section < int(kColumns.size()))
            return QLatin1String(kColumns[size_t(section)].title);
        return QAbstractTableModel::headerData(section, orientation, role);
    }

private:
    // Not owned. The form is the model's parent and so outlives its use here.
    const TFReplace *m_form;
};

// The form is allocated here and belongs to the caller; ChooseReplacement keeps it in a
// unique_ptr.
TFReplace *TFReplace::CreateWithPrices(QWidget *owner, const TReplaceRequest &request)
{
    return new TFReplace(owner, request);
}

TFReplace::TFReplace(QWidget *owner, const TReplaceRequest &request) : QDialog(owner), m_request(request)
{
    setObjectName(QStringLiteral("FReplace"));
    setWindowTitle(QStringLiteral("Choose Replacement Item"));
    resize(760, 480);
    auto *main = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    LCount = new QLabel(this);
    LCount->setObjectName(QStringLiteral("LCount"));
    BBAdd = new QPushButton(QStringLiteral("Add To Estimate"), this);
    BBAdd->setObjectName(QStringLiteral("BBAdd"));
    BBCancel = new QPushButton(QStringLiteral("Cancel"), this);
    BBCancel->setObjectName(QStringLiteral("BBCancel"));
    auto *prices = new QGroupBox(this);
    auto *pg = new QGridLayout(prices);
    // Adds one caption and amount pair as a grid row and returns the amount label, which
    // showStatistics fills later.
    auto amount = [&](const char *name, const char *caption, int row) {
        pg->addWidget(new QLabel(QLatin1String(caption), prices), row, 0);
        auto *l = new QLabel(prices);
        l->setObjectName(QLatin1String(name));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        pg->addWidget(l, row, 1);
        return l;
    };
    LLow = amount("LLow", "Low Price(s):", 0);
    LAverage = amount("LAverage", "Average Price(s):", 1);
    LHigh = amount("LHigh", "High Price(s):", 2);
    top->addWidget(LCount);
    top->addWidget(BBAdd);
    top->addWidget(BBCancel);
    top->addStretch();
    top->addWidget(prices);
    main->addLayout(top);

    auto *words = new QHBoxLayout;
    words->addWidget(new QLabel(QStringLiteral("Limit Results to Items Containing the Words:"), this));
    EWord1 = new QLineEdit(this);
    EWord1->setObjectName(QStringLiteral("EWord1"));
    RBAnd = new QRadioButton(QStringLiteral("AND"), this);
    RBAnd->setObjectName(QStringLiteral("RBAnd"));
    // The two radio buttons share the form as parent, so Qt makes them exclude each other; requery
    // needs to look at RBOr alone.
    RBAnd->setChecked(true);
    RBOr = new QRadioButton(QStringLiteral("OR"), this);
    RBOr->setObjectName(QStringLiteral("RBOr"));
    EWord2 = new QLineEdit(this);
    EWord2->setObjectName(QStringLiteral("EWord2"));
    BBRefresh = new QPushButton(QStringLiteral("Refresh"), this);
    BBRefresh->setObjectName(QStringLiteral("BBRefresh"));
    for (QWidget *w : std::initializer_list<QWidget *>{EWord1, RBAnd, RBOr, EWord2, BBRefresh})
        words->addWidget(w);
    main->addLayout(words);

    m_model = new TReplaceOfferModel(this, this);
    Grid1 = new QTableView(this);
    Grid1->setObjectName(QStringLiteral("Grid1"));
    Grid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    Grid1->setSelectionMode(QAbstractItemView::SingleSelection);
    Grid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    Grid1->verticalHeader()->hide();
    Grid1->horizontalHeader()->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    Grid1->horizontalHeader()->setSectionsClickable(true);
    Grid1->setModel(m_model);
    main->addWidget(Grid1, 1);

    connect(BBAdd, &QPushButton::clicked, this, &TFReplace::BBAddClick);
    connect(BBCancel, &QPushButton::clicked, this, &TFReplace::BBCancelClick);
    connect(BBRefresh, &QPushButton::clicked, this, &TFReplace::BBRefreshClick);
    connect(Grid1->horizontalHeader(), &QHeaderView::sectionClicked, this, &TFReplace::TitleClick);
    connect(Grid1, &QTableView::doubleClicked, this, &TFReplace::GridDblClick);

    // The order matters: widths can be set only once the grid has its columns, the count is read
    // from the filled model, and preselect compares prices with the band.
    m_model->reset(m_request.offers);
    applyLayout();
    computeBand();
    showStatistics();
    preselect();
    // Read-only leaves a single button, which still ends the form with mrOk.
    if (m_request.readOnly) {
        BBAdd->setText(QStringLiteral("Close"));
        BBCancel->hide();
    }
}

TFReplace::~TFReplace() = default;

int TFReplace::RowCount() const
{
    return m_model->rowCount();
}

// The current index decides, not the highlighted selection, with -1 when there is none.
int TFReplace::CurrentRow() const
{
    return Grid1->currentIndex().isValid() ? Grid1->currentIndex().row() : -1;
}

// Returns a copy, so the offer stays usable after the form is gone.
TReplaceOffer TFReplace::Chosen() const
{
    const int row = CurrentRow();
    return row >= 0 && row < RowCount() ? m_model->offers[size_t(row)] : TReplaceOffer{};
}

QColor TFReplace::CellColor(int row, int column) const
{
    // The price column returns in here for each valid row, so it keeps its band colour and never
    // turns gray, even while it is the sort column.
    if (column == kPriceColumn && row >= 0 && row < RowCount()) {
        const double price = m_model->offers[size_t(row)].price;
        // Prices on the band's edges count as inside. With a band of 12 to 40, a price of 10 is
        // red, 12 and 40 are blue and 41 is green.
        if (price < m_lower)
            return Qt::red;
        if (price > m_upper)
            return Qt::darkGreen;
        return Qt::blue;
    }
    if (column >= 0 && column < int(kColumns.size()) &&
        QString::fromLatin1(kColumns[size_t(column)].field).toUpper() == m_sortColumn)
        return Qt::gray;
    return {};
}

void TFReplace::applyLayout()
{
    for (size_t c = 0; c < kColumns.size(); ++c) {
        // The present width goes along as the fallback value, or 100 where the grid reports none.
        const int current = Grid1->columnWidth(int(c));
        Grid1->setColumnWidth(int(c), ReadUserPrefInt(QLatin1String(kColumns[c].widthKey), current > 0 ? current : 100));
    }
}

// Has to run before applyLayout in each slot that calls both, otherwise the stored widths would
// overwrite what the user has just dragged.
void TFReplace::saveWidths()
{
    for (size_t c = 0; c < kColumns.size(); ++c)
        WriteUserPrefString(QLatin1String(kColumns[c].widthKey), QString::number(Grid1->columnWidth(int(c))));
}

// Walks the offers from the top and stops at the first price that equals or passes the average,
// which relies on rising prices. For 10, 12 and 40 with an average of 20.67 it stops at 40: the
// upper edge is 40 and the lower is 12, the row before.
void TFReplace::computeBand()
{
    // Both start at 0: a list where no price reaches the average leaves them so.
    m_lower = 0;
    m_upper = 0;
    const double average = m_request.avgval;
    const auto &offers = m_model->offers;
    for (size_t i = 0; i < offers.size(); ++i) {
        const double price = offers[i].price;
        // The average is a computed fraction, so a price within the tolerance counts as equal and
        // the band shrinks to that one price.
        if (FloatsEqual(price, average, 0.00001)) {
            m_lower = m_upper = price;
            return;
        }
        // When the very first price is above the average there is no row before it, and both edges
        // take that price.
        if (price > average) {
            m_upper = price;
            m_lower = i == 0 ? price : offers[i - 1].price;
            return;
        }
    }
}

void TFReplace::preselect()
{
    const int count = RowCount();
    if (count == 0)
        return;
    // The last row also stands when the search below finds no price that reaches the lower edge.
    int row = count - 1;
    if (m_request.preselect == 1)
        row = count - 1;
    else if (m_request.preselect == 3)
        row = 0;
    else
        for (int i = 0; i < count; ++i)
            if (m_model->offers[size_t(i)].price >= m_lower) {
                // First row at or above the lower edge: with 10, 12 and 40 and a lower edge of 12
                // this is row 1.
                row = i;
                break;
            }
    // Both calls are wanted: the current index is what CurrentRow reads, and selectRow highlights
    // the whole row.
    Grid1->setCurrentIndex(m_model->index(row, 0));
    Grid1->selectRow(row);
}

// Reads the figures held in m_request, so after a refresh it must follow requery(true), which
// overwrites them there.
void TFReplace::showStatistics()
{
    LLow->setText(FormatMoneyText(m_request.minval));
    LAverage->setText(FormatMoneyText(m_request.avgval));
    LHigh->setText(FormatMoneyText(m_request.maxval));
    LCount->setText(QString::number(RowCount()) + QStringLiteral(" Matches Found."));
}

// Collects the new rows and figures in locals and hands them over only at the end, so a query that
// throws leaves the grid and the statistics as they were. Without a folder nothing is touched.
void TFReplace::requery(bool statistics)
{
    if (m_request.folder.isEmpty())
        return;
    const QString key = mappingColumn(m_request);
    const QString table = tableName(m_request);
    const QString word1 = EWord1->text().trimmed().toUpper();
    const QString word2 = EWord2->text().trimmed().toUpper();
    QString filter;
    // Two words joined by OR become " AND (… LIKE :word1 OR … LIKE :word2)". The brackets keep the
    // OR from escaping the key condition, and the second word counts only beside a first one.
    if (!word1.isEmpty()) {
        filter = QStringLiteral(" AND (UPPER(r.itemname || m.manufacturer) LIKE :word1");
        if (!word2.isEmpty())
            filter += (RBOr->isChecked() ? QStringLiteral(" OR") : QStringLiteral(" AND")) +
                      QStringLiteral(" UPPER(r.itemname || m.manufacturer) LIKE :word2");
        filter += QLatin1Char(')');
    }
    // Binds just the parameters that the filter text mentions, and serves both queries, which
    // share that filter.
    auto bind = [&](orv::db::Query &q) {
        q.setParam(QStringLiteral("key"), m_request.unique);
        if (!word1.isEmpty())
            q.setParam(QStringLiteral("word1"), QLatin1Char('%') + word1 + QLatin1Char('%'));
        if (!word1.isEmpty() && !word2.isEmpty())
            q.setParam(QStringLiteral("word2"), QLatin1Char('%') + word2 + QLatin1Char('%'));
    };
    std::vector<TReplaceOffer> rows;
    double minval = 0, maxval = 0, avgval = 0;
    TForm_WaitAnim *wait = ShowWaitAnim(QStringLiteral("Building Replacement List"), aviFindFolder);
    // Takes the wait animation down on every way out, an exception from a query included.
    struct Close {
        TForm_WaitAnim *w;
        ~Close() { CloseWaitAnim(w); }
    } close{wait};
    // Without a mapping column the rows stay empty and the figures 0, and that is what the form
    // then shows.
    if (!key.isEmpty()) {
        // Price alone is the default order; any other sort column comes first, with price deciding
        // among equal values.
        QString order = QStringLiteral("r.price");
        for (const Column &c : kColumns)
            if (QString::fromLatin1(c.field).toUpper() == m_sortColumn && m_sortColumn != QLatin1String("PRICE"))
                order = QLatin1String(c.sql) + QStringLiteral(", r.price");
        orv::db::Query list(m_request.folder,
                            QStringLiteral("SELECT s.sourcename, r.itemname, m.manufacturer, r.price, r.manpartno, r.category "
                                           "FROM %1 r, mans m, sources s "
                                           "WHERE r.manlink = m.manlink AND r.sourcelink = s.sourcelink AND r.%2 = :key%3 "
                                           "ORDER BY %4")
                                .arg(table, key, filter, order));
        bind(list);
        list.open();
        rows.reserve(size_t(list.recordCount()));
        auto text = [&](const char *f) { return list.fieldByName(QLatin1String(f))->asString(); };
        // The values are given in the member order of TReplaceOffer, with the price last, and not
        // in the order of the SELECT.
        for (list.first(); !list.eof(); list.next())
            rows.push_back({text("sourcename"), text("itemname"), text("manufacturer"), text("manpartno"), text("category"),
                            list.fieldByName(QStringLiteral("price"))->asFloat()});
        if (statistics) {
            // The manufacturer table is joined only when there is a filter, since nothing but the
            // filter refers to it here.
            orv::db::Query stats(m_request.folder,
                                 QStringLiteral("SELECT min(r.price) as minval, max(r.price) as maxval, avg(r.price) as avgval "
                                                "FROM %1 r%2 WHERE %3r.%4 = :key%5")
                                     .arg(table, filter.isEmpty() ? QString() : QStringLiteral(", mans m"),
                                          filter.isEmpty() ? QString() : QStringLiteral("r.manlink = m.manlink AND "), key,
                                          filter));
            bind(stats);
            stats.open();
            minval = stats.fieldByName(QStringLiteral("minval"))->asFloat();
            maxval = stats.fieldByName(QStringLiteral("maxval"))->asFloat();
            avgval = stats.fieldByName(QStringLiteral("avgval"))->asFloat();
        }
    }
    m_model->reset(std::move(rows));
    if (statistics) {
        m_request.minval = minval;
        m_request.maxval = maxval;
        m_request.avgval = avgval;
    }
}

void TFReplace::TitleClick(int column)
{
    if (column < 0 || column >= int(kColumns.size()))
        return;
    const QString field = QString::fromLatin1(kColumns[size_t(column)].field).toUpper();
    // A second click on the same title changes nothing; there is no descending order.
    if (field == m_sortColumn)
        return;
    saveWidths();
    m_sortColumn = field;
    // Passing false keeps the low, high and average prices, and with them the band, as they stand.
    requery(false);
    applyLayout();
    Grid1->viewport()->update();
}

// The figures and rows must be new before the band is computed, and the band before a row is
// selected.
void TFReplace::BBRefreshClick()
{
    saveWidths();
    requery(true);
    showStatistics();
    Grid1->setEnabled(false);
    computeBand();
    preselect();
    Grid1->setEnabled(true);
    applyLayout();
}

void TFReplace::BBAddClick()
{
    saveWidths();
    done(orv::mrOk);
}

void TFReplace::BBCancelClick()
{
    saveWidths();
    done(orv::mrCancel);
}

void TFReplace::GridDblClick()
{
    // Read-only there is nothing to choose, so a double click leaves the form open.
    if (m_request.readOnly)
        return;
    saveWidths();
    done(orv::mrOk);
}

// `chosen` is written only on OK and keeps its old value otherwise. An empty caption leaves the
// form's own title standing.
bool ChooseReplacement(QWidget *owner, const TReplaceRequest &request, TReplaceOffer &chosen)
{
    std::unique_ptr<TFReplace> form(TFReplace::CreateWithPrices(owner, request));
    if (!request.caption.isEmpty())
        form->setWindowTitle(request.caption);
    if (orv::controls::ShowModal(*form) != orv::mrOk)
        return false;
    chosen = form->Chosen();
    return true;
}
