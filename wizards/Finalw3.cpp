/*
 * Builds a grid of ten figures by four columns from kRowTable, whose cells are the answers, and
 * derives the totals from the text in those cells. The constructor hangs total labels beside the
 * cells, and ComputeTotals fills them then, after an edit is finished and once more on
 * destruction. The totals live in plain labels outside the page table, so they are not among its
 * answers. On a live page, columns whose estimate is on the forms have their estimate rows locked.
 */
#include "wizards/Finalw3.h"

#include "claims/ClaimScreenSupport.h"
#include "forms/FormFigures.h"
#include "foundation/DataRoot.h"
#include "foundation/Formatting.h"
#include "platform/db/Table.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

using K = TAnswerKind;

// Prefix, blank and row suffix make the answer name: "BLDG. MAIN" with "SALVAGE" gives "BLDG. MAIN
// SALVAGE".
const char *const kPrefixes[TFinal_Wiz3::Columns] = {"BLDG. MAIN", "BLDG. UNIT", "CONTENTS MAIN", "CONTENTS UNIT"};
const char *const kColumnHeads[TFinal_Wiz3::Columns] = {"Building Main*/Assn", "Building Appurtenant/Unit",
                                                       "Contents Main*/Assn", "Contents Appurtenant/Unit"};

// The order of the rows is their order on the page and the index used by RowTotals and the row
// constants below. The edit numbers do not follow it: the first column runs 1 to 7, then 34, 35
// and 8.
const struct {
    const char *label;
    const char *suffix;
    int cells[TFinal_Wiz3::Columns]; // the numbers of the cell edits
    bool fromEstimate;               // read-only in a column fed by its estimate
} kRowTable[TFinal_Wiz3::kRows] = {
    {"Property Value (RCV)", "RCV", {1, 9, 17, 25}, false},
    {"Property Value (ACV)", "ACV", {2, 10, 18, 26}, false},
    {"Gross Loss (RCV)", "GROSS LOSS RCV", {3, 11, 19, 27}, true},
    {"Covered Damage (ACV)", "COVERED DAMAGE ACV", {4, 12, 20, 28}, true},
    {"Removal/Protection", "REMOVAL / PROTECTION", {5, 13, 21, 29}, true},
    {"Less Salvage", "SALVAGE", {6, 14, 22, 30}, true},
    {"Less Deductible", "DEDUCTIBLE", {7, 15, 23, 31}, true},
    {"Excess Over Limit", "EXCESS OVER LIMIT", {34, 36, 38, 40}, true},
    {"Claim Payable (ACV)", "CLAIM PAYABLE (ACV)", {35, 37, 39, 41}, true},
    {"Damage (Other Cause)", "DAM. FROM OTHER CAUSE", {8, 16, 24, 32}, false},
};
// Zero-based places in kRowTable, to be changed with it when a row is added or moved above them;
// Total Loss is the sum of these two rows.
constexpr int kCoveredDamageRow = 3;
constexpr int kRemovalRow = 4;

// The estimate kind of each column that the estimate lock follows; the contents unit
// column has none.
constexpr int kColumnKinds[TFinal_Wiz3::Columns] = {orv::forms::kBuildingEstimate, orv::forms::kAPSEstimate,
                                                    orv::forms::kContentsEstimate, 0};

// Row 7, column 2 is "Edit38", the contents main excess over limit.
QString cellName(int row, int column)
{
    return QStringLiteral("Edit%1").arg(kRowTable[row].cells[column]);
}

TReportPageTable page3()
{
    TReportPageTable pageTable = MakePageTable("TFinal_Wiz3", "Final Report - (3 of 4)", "NFIP Wizard 3", "Edit1", 3);
    pageTable.note = QStringLiteral("Claim Recapitulation");
    pageTable.columns = TFinal_Wiz3::Columns;
    for (const auto &row : kRowTable)
        for (int column = 0; column < TFinal_Wiz3::Columns; ++column)
            pageTable.controls.push_back(AnswerControl(
                QStringLiteral("Edit%1").arg(row.cells[column]), K::StrictMoney,
                {QLatin1String(kPrefixes[column]) + QLatin1Char(' ') + QLatin1String(row.suffix)},
                QLatin1String(kColumnHeads[column]), QLatin1String(row.label), true));
    pageTable.controls.push_back(AnswerControl("Edit33", K::Edit, {"OTHER CAUSE"}, "Identify Cause:", "Identify Cause:"));
    return pageTable;
}

QLabel *totalLabel(QWidget *parent, const QString &objectName)
{
    auto *label = new QLabel(FormatMoneyText(0), parent);
    label->setObjectName(objectName);
    label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    // Wide enough for amounts in the millions, so the label keeps its width as the totals change.
    label->setMinimumWidth(label->fontMetrics().horizontalAdvance(QStringLiteral("$0,000,000.00")));
    return label;
}

} // namespace

const TReportPageTable &FinalPage3Table()
{
    static const TReportPageTable pageTable = page3();
    return pageTable;
}

// Reads an amount leniently: "$1,234.50" gives 1234.5, "(250.00)" gives -250, and text without
// digits gives 0.
double RecapitulationAmount(const QString &text)
{
    QString kept;
    for (const QChar c : text) {
        if (kept.size() >= 60)
            break;
        if (c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('.'))
            kept += c;
    }
    // The longest leading number: a sign, digits, a point and digits. What follows it (a
    // second point, a minus after digits) is not part of the amount.
    qsizetype end = 0;
    if (end < kept.size() && kept[end] == QLatin1Char('-'))
        ++end;
    qsizetype digits = 0;
    while (end < kept.size() && kept[end].isDigit())
        ++end, ++digits;
    // A point counts only with a digit after it: "12..5" stops before the first point and gives
    // 12, while ".5" gives 0.5.
    if (end < kept.size() && kept[end] == QLatin1Char('.')) {
        qsizetype point = end++;
        qsizetype decimals = 0;
        while (end < kept.size() && kept[end].isDigit())
            ++end, ++decimals;
        if (decimals == 0)
            end = point;
        digits += decimals;
    }
    // A lone minus or point leaves digits at 0 and so yields 0.
    double value = digits > 0 ? kept.left(end).toDouble() : 0;
    // One parenthesis is enough to turn the sign, and it turns a minus back: "(-250)" gives 250.
    if (text.contains(QLatin1Char('(')) || text.contains(QLatin1Char(')')))
        value = -value;
    return value;
}

TFinal_Wiz3::TFinal_Wiz3(QWidget *owner, bool live) : TReportWizardPage(owner, FinalPage3Table(), live)
{
    auto *page = qobject_cast<QVBoxLayout *>(layout());
    for (int row = 0; row < kRows; ++row) {
        // The row's group box is reached through its first cell, so the base constructor must have
        // made the cells already.
        QWidget *panel = Cell(row, 0)->parentWidget();
        if (auto *grid = qobject_cast<QGridLayout *>(panel->layout())) {
            RowTotals[size_t(row)] = totalLabel(panel, QStringLiteral("Total%1").arg(row + 1));
            grid->addWidget(RowTotals[size_t(row)], 0, 2 * Columns);
        }
        // Fires on Enter or when the cell loses focus, not at each keystroke, so the totals stand
        // still while an amount is typed.
        for (int column = 0; column < Columns; ++column)
            connect(Cell(row, column), &QLineEdit::editingFinished, this, &TFinal_Wiz3::ComputeTotals);
        if (row == kRemovalRow && page) {
            // The derived row, under the removal and protection.
            auto *box = new QGroupBox(QStringLiteral("Total Loss (ACV)"), this);
            box->setObjectName(QStringLiteral("TotalLossPanel"));
            auto *grid = new QGridLayout(box);
            grid->setContentsMargins(6, 4, 6, 4);
            for (int column = 0; column < Columns; ++column) {
                grid->addWidget(new QLabel(QLatin1String(kColumnHeads[column]), box), 0, 2 * column);
                TotalLoss[size_t(column)] = totalLabel(box, QStringLiteral("TotalLoss%1").arg(column + 1));
                grid->addWidget(TotalLoss[size_t(column)], 0, 2 * column + 1);
            }
            TotalLossTotal = totalLabel(box, QStringLiteral("TotalLossTotal"));
            // Column 8 follows the four pairs of heading and figure in columns 0 to 7, the same
            // grid column as the row totals.
            grid->addWidget(TotalLossTotal, 0, 2 * Columns);
            page->insertWidget(page->indexOf(panel) + 1, box);
        }
    }
    ComputeTotals();
    // The page made only for its button is freed at once: what it would lock is never seen.
    // An estimate table that cannot be read is reported and leaves the columns editable.
    if (Live)
        RunGuarded([this] { lockEstimateColumns(); });
}

TFinal_Wiz3::~TFinal_Wiz3()
{
    // The cells and labels are child widgets, freed later by the base destructors, so they can
    // still be used here.
    ComputeTotals();
}

// Gives null if the control is not a line edit. Callers use the result untested, so each number in
// kRowTable needs its edit in the page table.
QLineEdit *TFinal_Wiz3::Cell(int row, int column) const
{
    return qobject_cast<QLineEdit *>(Control(cellName(row, column)));
}

// Adds up each row, and the covered damage and removal rows by column too. With covered damage of
// 1,000 and 500 in the first two columns and removal of 200 in the first, the columns' Total Loss
// is 1,200 and 500, and the overall figure 1,700. Salvage and deductible are not taken off.
void TFinal_Wiz3::ComputeTotals()
{
    std::array<double, Columns> loss{};
    for (int row = 0; row < kRows; ++row) {
        double sum = 0;
        for (int column = 0; column < Columns; ++column) {
            const double amount = RecapitulationAmount(Cell(row, column)->text());
            sum += amount;
            if (row == kCoveredDamageRow || row == kRemovalRow)
                loss[size_t(column)] += amount;
        }
        if (RowTotals[size_t(row)])
            RowTotals[size_t(row)]->setText(FormatMoneyText(sum));
    }
    double sum = 0;
    for (int column = 0; column < Columns; ++column) {
        sum += loss[size_t(column)];
        if (TotalLoss[size_t(column)])
            TotalLoss[size_t(column)]->setText(FormatMoneyText(loss[size_t(column)]));
    }
    if (TotalLossTotal)
        TotalLossTotal->setText(FormatMoneyText(sum));
}

void TFinal_Wiz3::lockEstimateColumns()
{
    // The estimates are read once, when the page is made; a claim without an estimate
    // table, or without an estimate of a kind, keeps the column editable.
    orv::db::Table estimates(GetClaimDir(), QStringLiteral("Estimate.db"));
    // Checked before the open, so a claim without the table leaves quietly instead of reaching
    // open().
    if (!estimates.exists())
        return;
    estimates.setReadOnly(true);
    estimates.open();
    orv::forms::TFormEstimateFigures figures(&estimates);
    for (int column = 0; column < Columns; ++column) {
        // Kind 0 is ruled out first, so the contents unit column is never looked up and stays
        // unlocked.
        m_locked[size_t(column)] = kColumnKinds[column] != 0 && figures.IsEstimateTypeOnForms(kColumnKinds[column]);
        if (!m_locked[size_t(column)])
            continue;
        for (int row = 0; row < kRows; ++row) {
            // Property values and damage from other causes can still be typed in a locked column.
            if (!kRowTable[row].fromEstimate)
                continue;
            QLineEdit *cell = Cell(row, column);
            // Read-only stops typing, yet the text can still be selected and copied, and code can
            // still set it.
            cell->setReadOnly(true);
            // Tab now passes over the cell; a click still reaches it.
            cell->setFocusPolicy(Qt::ClickFocus);
            QPalette pal = cell->palette();
            pal.setColor(QPalette::Base, pal.color(QPalette::Button));
            cell->setPalette(pal);
        }
    }
}
