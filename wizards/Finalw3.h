#pragma once
// Page 3 of the flood final report wizard, the claim recapitulation: a grid of amounts
// for the building and the contents, each split into the main (or association) part and
// the appurtenant (or unit) part, with a total per row and the derived "Total Loss (ACV)"
// row (covered damage plus removal and protection), recomputed whenever a cell is left.
// Where the claim's estimate of a kind applies its coverage and feeds the forms, the
// cells of its column that come from that estimate are read-only.

#include "wizards/ReportWizardPage.h"

#include <array>

class QLabel;
class QLineEdit;

const TReportPageTable &FinalPage3Table();

// The amount a cell's text counts for in the totals: its digits, "-" and "." (at most 60
// of them) read as the longest leading decimal number, 0 when there is none; negative
// when the text holds a parenthesis. Never fails, whatever the text.
double RecapitulationAmount(const QString &text);

class TFinal_Wiz3 : public TReportWizardPage {
    Q_OBJECT
public:
    enum { BuildingMain, BuildingUnit, ContentsMain, ContentsUnit, Columns };
    static constexpr int kRows = 10; // the rows of cells; "Total Loss (ACV)" is computed

    TFinal_Wiz3(QWidget *owner, bool live);
    ~TFinal_Wiz3() override;

    void ComputeTotals();
    // The cell of a row (0 "RCV" .. 9 "DAM. FROM OTHER CAUSE") and a column.
    QLineEdit *Cell(int row, int column) const;
    bool ColumnLocked(int column) const { return m_locked[size_t(column)]; }

    std::array<QLabel *, kRows> RowTotals{};
    std::array<QLabel *, Columns> TotalLoss{};
    QLabel *TotalLossTotal = nullptr;

private:
    void lockEstimateColumns();

    std::array<bool, Columns> m_locked{};
};
