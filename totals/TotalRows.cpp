/*
 * Turns estimate figures into grid rows for the total pages. ReadTotalGroups takes the money
 * groups from a database row, the operators combine them, and the row functions write them as text
 * in columns 1 to 3. TTotalGridFrame prepares the grid, lays its headings and captions, sizes it
 * and owns the cell formats that the grid points to. Lay must come before the figures, as it sets
 * the row count and blanks the money cells.
 */
#include "totals/TotalRows.h"

#include "estimate/EstimatingEnvironment.h"
#include "foundation/Formatting.h"
#include "foundation/WindowRoutines.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"

#include <QFontMetrics>

#include <algorithm>
#include <cmath>

using orv::controls::TMagicStringGrid;
using orv::controls::TMgCellFormat;

// Negatives go in brackets from -0.01 down. Anything closer to zero, such as a rounding remnant of
// -0.004, is shown without them.
QString TotalMoneyText(double value)
{
    const QString amount = FloatToText(1, 2, std::fabs(value));
    if (value <= -0.01)
        return QStringLiteral("($ ") + amount + QLatin1Char(')');
    return QStringLiteral("$ ") + amount;
}

TTotalFigures &TTotalFigures::operator+=(const TTotalFigures &o)
{
    rcv += o.rcv;
    rec += o.rec;
    non += o.non;
    acv += o.acv;
    return *this;
}

TTotalFigures &TTotalFigures::operator-=(const TTotalFigures &o)
{
    return *this += -o;
}

TTotalFigures operator+(TTotalFigures a, const TTotalFigures &b)
{
    return a += b;
}

TTotalFigures operator-(TTotalFigures a, const TTotalFigures &b)
{
    return a -= b;
}

// A null row or a missing field counts as 0. The braces fill both structures by position, so the
// order of the groups and of the names within them must follow the member declarations.
TTotalGroups ReadTotalGroups(orv::db::DataSet *row)
{
    auto value = [row](const char *name) {
        const orv::db::Field *f = row ? row->findField(QLatin1String(name)) : nullptr;
        return f ? f->asFloat() : 0.0;
    };
    auto group = [&](const char *rcv, const char *rec, const char *non, const char *acv) {
        return TTotalFigures{value(rcv), value(rec), value(non), value(acv)};
    };
    return {group("RCV", "Recoverable", "Nonrecoverable", "ACV"), group("O_RCV", "O_REC", "O_NON", "O_ACV"),
            group("P_RCV", "P_REC", "P_NON", "P_ACV"), group("ADD_RCV", "ADD_REC", "ADD_NON", "ADD_ACV"),
            group("ST_RCV", "ST_REC", "ST_NON", "ST_ACV")};
}

// Column 0 is left alone, so the caption set by Lay remains.
void ShowTotalRow(TMagicStringGrid *grid, int row, double rcv, double dep, double acv)
{
    grid->SetCell(1, row, TotalMoneyText(rcv));
    grid->SetCell(2, row, TotalMoneyText(dep));
    grid->SetCell(3, row, TotalMoneyText(acv));
}

void ShowTotalRow(TMagicStringGrid *grid, int row, const TTotalFigures &figures)
{
    ShowTotalRow(grid, row, figures.rcv, figures.dep(), figures.acv);
}

// Writes a space over the depreciation cell, so that no older figure stays there and no zero
// amount appears.
void ShowTotalRowNoDep(TMagicStringGrid *grid, int row, double rcv, double acv)
{
    grid->SetCell(1, row, TotalMoneyText(rcv));
    grid->SetCell(2, row, QStringLiteral(" "));
    grid->SetCell(3, row, TotalMoneyText(acv));
}

// Clears the caption too; whoever shows the row again must set it, as ShowTotalRowOrBlank does.
void BlankTotalRow(TMagicStringGrid *grid, int row)
{
    for (int col = 0; col < 4; ++col)
        grid->SetCell(col, row, QStringLiteral(" "));
}

void ShowTotalRowOrBlank(TMagicStringGrid *grid, int row, bool shown, const QString &caption,
                         const TTotalFigures &figures)
{
    if (!shown)
        return BlankTotalRow(grid, row);
    grid->SetCell(0, row, caption);
    ShowTotalRow(grid, row, figures);
}

namespace {
// Null when no estimate table exists or the field is missing; the three readers below turn that
// into an empty string, false or 0.
const orv::db::Field *estimateField(const char *name)
{
    return EstimateTable ? EstimateTable->findField(QLatin1String(name)) : nullptr;
}
} // namespace

QString EstimateRowText(const char *field)
{
    const orv::db::Field *f = estimateField(field);
    return f ? f->asString() : QString();
}

bool EstimateRowFlag(const char *field)
{
    const orv::db::Field *f = estimateField(field);
    return f && f->asBoolean();
}

double EstimateRowValue(const char *field)
{
    const orv::db::Field *f = estimateField(field);
    return f ? f->asFloat() : 0;
}

// Right alignment is the default for the money cells; Lay gives headings and captions their own
// formats. The four columns set here are the ones the row functions write to.
void TTotalGridFrame::Prepare()
{
    m_grid->setFrameShape(QFrame::NoFrame);
    m_grid->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_grid->SetDefaultCellFormat({orv::controls::cfRight});
    m_grid->SetAutoFormat(false);
    m_grid->SetColCount(4);
    m_grid->SetFixedCols(0);
    m_grid->SetFixedRows(1);
}

// Can be called again on a grid in use. Nineteen captions make 20 rows, as row 0 holds the
// headings and caption n goes to row n.
void TTotalGridFrame::Lay(const QStringList &headings, const QStringList &captions, const QFont &font)
{
    // Comes before the row count changes, because it walks the rows the grid has now; rows dropped
    // earlier would be missed.
    FreeFormats();
    m_grid->SetRowCount(int(captions.size()) + 1);
    for (int col = 0; col < 4; ++col) {
        m_grid->SetCell(col, 0, headings.value(col));
        auto format = std::make_unique<TMgCellFormat>(orv::controls::TMgCellFormatSet{orv::controls::cfCenter}, 0, &font);
        // The grid gets a plain pointer while m_formats keeps ownership. Moving the unique_ptr
        // does not move the format itself, so the pointer stays good.
        m_grid->SetObjects(col, 0, format.get());
        m_formats.push_back(std::move(format));
    }
    for (int row = 1; row <= int(captions.size()); ++row) {
        const QString caption = captions.at(row - 1);
        m_grid->SetCell(0, row, caption.isEmpty() ? QStringLiteral(" ") : caption);
        for (int col = 1; col < 4; ++col)
            m_grid->SetCell(col, row, QStringLiteral(" "));
        auto format = std::make_unique<TMgCellFormat>(orv::controls::TMgCellFormatSet{orv::controls::cfLeft}, 0, &font);
        m_grid->SetObjects(0, row, format.get());
        m_formats.push_back(std::move(format));
    }
}

// `otherColumns` is the sum of the three money columns, and the caption column takes what is left.
// At a scale of 1, a grid 524 wide with 258 for the others leaves 524 - 5 - 258 = 261; a grid too
// narrow gives 0 instead of a negative width.
void TTotalGridFrame::FitColumns(int otherColumns, int col1, int col2, int col3)
{
    // The widths are design pixels, placed in the desktop font's measure as the forms are.
    const int lineWidth = 1;
    m_grid->SetColWidths(0, std::max(0, m_grid->width() - 5 * lineWidth - ScaleX(otherColumns)));
    m_grid->SetColWidths(1, ScaleX(col1));
    m_grid->SetColWidths(2, ScaleX(col2));
    m_grid->SetColWidths(3, ScaleX(col3));
}

// The usual scaled height, unless the grid's font in bold needs more, so that large fonts are not
// cut off.
int TotalRowHeight(const QWidget &grid)
{
    QFont bold = grid.font();
    bold.setBold(true);
    return std::max(ScaleY(kTotalRowHeight), QFontMetrics(bold).height() + 2);
}

// Sizes only the rows present at the call, so it has to follow Lay.
void TTotalGridFrame::SetRowHeights()
{
    const int height = TotalRowHeight(*m_grid);
    for (int row = 0; row < m_grid->RowCount(); ++row)
        m_grid->SetRowHeights(row, height);
}

// The grid's pointers are cleared before the formats are deleted; the other way round the grid
// would briefly point to freed memory. Calling it again does no harm.
void TTotalGridFrame::FreeFormats()
{
    for (int col = 0; col < m_grid->ColCount(); ++col)
        for (int row = 0; row < m_grid->RowCount(); ++row)
            if (m_grid->Objects(col, row))
                m_grid->SetObjects(col, row, nullptr);
    m_formats.clear();
}
