#pragma once
// What the total pages share: the money text of their figure cells, the row writers, and
// the grid frame (four columns, 17-pixel rows, the caption and heading formats that the
// page creates and frees).
#include "controls/VZStGrid.h"

#include <QFont>
#include <QString>

#include <memory>
#include <vector>

// "$ 12.50", or "($ 12.50)" for a value of -0.01 or less: the absolute value with two
// decimals and no thousands separators. So -0.004 reads "$ 0.00".
QString TotalMoneyText(double value);

// Running totals of one row: RCV, recoverable and non-recoverable depreciation, ACV.
struct TTotalFigures {
    double rcv = 0, rec = 0, non = 0, acv = 0;
    double dep() const { return rec + non; }
    TTotalFigures &operator+=(const TTotalFigures &o);
    TTotalFigures &operator-=(const TTotalFigures &o);
    TTotalFigures operator-() const { return {-rcv, -rec, -non, -acv}; }
};
TTotalFigures operator+(TTotalFigures a, const TTotalFigures &b);
TTotalFigures operator-(TTotalFigures a, const TTotalFigures &b);

// The money groups of an estimate row or a sub-estimate row of SubEst.db (the same field
// names); a missing field reads 0.
struct TTotalGroups {
    TTotalFigures items, overhead, profit, addons, salesTax;
};
namespace orv::db {
class DataSet;
}
TTotalGroups ReadTotalGroups(orv::db::DataSet *row);

// Columns 1 to 3 of `row`: RCV, depreciation, ACV.
void ShowTotalRow(orv::controls::TMagicStringGrid *grid, int row, double rcv, double dep, double acv);
void ShowTotalRow(orv::controls::TMagicStringGrid *grid, int row, const TTotalFigures &figures);
// RCV in column 1, " " in column 2, ACV in column 3.
void ShowTotalRowNoDep(orv::controls::TMagicStringGrid *grid, int row, double rcv, double acv);
// " " in all four cells.
void BlankTotalRow(orv::controls::TMagicStringGrid *grid, int row);
// The caption and the figures of a row that shows only when `shown`; blank otherwise.
void ShowTotalRowOrBlank(orv::controls::TMagicStringGrid *grid, int row, bool shown, const QString &caption,
                         const TTotalFigures &figures);

// Fields of the open estimate's row (EstimateTable); a missing field reads empty.
QString EstimateRowText(const char *field);
bool EstimateRowFlag(const char *field);
double EstimateRowValue(const char *field);

// The grid and cell formats of one total page. The page keeps it while it lives; the
// formats are freed with it (or earlier by FreeFormats, when the page closes).
class TTotalGridFrame {
public:
    explicit TTotalGridFrame(orv::controls::TMagicStringGrid *grid) : m_grid(grid) {}
    // The grid's fixed settings: no border or scroll bars, right-aligned figures, no row
    // fitting.
    void Prepare();
    // Row count, headings (row 0, centred) and captions (column 0 from row 1, left), the
    // heading and caption cells carrying formats in `font`. Empty captions stay " ".
    void Lay(const QStringList &headings, const QStringList &captions, const QFont &font);
    // Column 0 takes what the grid's width leaves after five grid lines and `otherColumns`
    // pixels; columns 1 to 3 get the widths given.
    void FitColumns(int otherColumns, int col1, int col2, int col3);
    void SetRowHeights(); // 17 pixels each
    void FreeFormats();
    int FormatCount() const { return int(m_formats.size()); }

private:
    orv::controls::TMagicStringGrid *m_grid;
    std::vector<std::unique_ptr<orv::controls::TMgCellFormat>> m_formats;
};

inline constexpr int kTotalRowHeight = 17;
// The rows' height on the screen: kTotalRowHeight in the desktop font's measure, never
// lower than a line of the grid's bold text.
int TotalRowHeight(const QWidget &grid);
