#pragma once
// Calculation in tables. A cell may carry a name and a formula. A formula is arithmetic
// (+ - * / and brackets) over numbers, cell names (the sum of every cell of the table
// bearing that name) and left(n) (the cell n places to the left in the same row). Cells
// are worked out top to bottom and left to right, so a formula sees the results of the
// cells before it; its result replaces the cell's text.

#include <QString>

#include <functional>
#include <optional>

class QTextDocument;

namespace orv::richtext {

// The value of `formula`: `name` gives the sum of the cells named so (nullopt: no such
// cell), `left` the value n cells to the left (nullopt: none). nullopt when the formula
// cannot be read.
std::optional<double> EvaluateFormula(const QString &formula, const std::function<std::optional<double>(const QString &)> &name,
                                      const std::function<std::optional<double>(int)> &left);

// The number a cell's text shows ("$1,234.50", "(12.00)", "7"); 0 for anything else.
double CellTextValue(const QString &text);

// A result as "$#,##0.00" (money) or as a plain number.
QString FormatFormulaResult(double value, bool money);

// Works out every formula of the document's tables; returns how many were worked out.
int RecalculateTables(QTextDocument *document, bool money);

// The words offered in the formula box besides the cell names.
QStringList FormulaCommands();

} // namespace orv::richtext
