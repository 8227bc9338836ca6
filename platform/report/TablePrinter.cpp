/*
 * Prints a dataset as a table on the report canvas, row by row. execute first turns a row's fields
 * into a list of lines for each column, so that the row's height is known before it decides on a
 * page break, and then emits those lines across the columns. printBand sets header and footer
 * cells by the same column widths, which keeps headings over their columns. Both work on the
 * canvas's current font and line, so execute sets the body font again wherever a band, a new page
 * or afterRow may have changed them.
 */
#include "platform/report/TablePrinter.h"

#include "platform/db/DataSet.h"

namespace orv::report {

double TablePrinter::tableWidth() const
{
    double w = 0;
    for (const Column &c : columns)
        w += c.width;
    return w;
}

namespace {

// Where a text justified `j` within [left, right] is anchored.
double anchorX(Justify j, double left, double right)
{
    // The result is the text's left end, middle or right end, to match the justification passed to
    // emitText: between 1 and 3 inches, Left gives 1, Center 2 and Right 3.
    switch (j) {
    case Justify::Center: return (left + right) / 2;
    case Justify::Right: return right;
    case Justify::Left:
    case Justify::Block: break;
    }
    return left;
}

} // namespace

void TablePrinter::printBand(ReportCanvas &report, const Band &band, double x0)
{
    // An empty band leaves the current line where it is and draws no box, even when a minimum
    // height is set.
    if (band.text.isEmpty() && band.cells.empty())
        return;
    const double top = report.lineTop();
    report.pushFont();
    report.setFont(band.font);
    const double width = tableWidth();
    const double lh = report.fontLineHeight();
    // The largest demand wins, and one line is the least: with a line height of 0.2, minLines 2
    // and minHeight 0.3, the band is 0.4 high.
    const double height = std::max({band.minHeight, band.minLines * lh, lh});
    const double bottom = top + height, right = x0 + width;
    if (band.boxLines & BoxLeft)
        report.drawLine(x0, top, x0, bottom);
    if (band.boxLines & BoxRight)
        report.drawLine(right, top, right, bottom);
    if (band.boxLines & BoxTop)
        report.drawLine(x0, top, right, top);
    if (band.boxLines & BoxBottom)
        report.drawLine(x0, bottom, right, bottom);
    // A centred text shares the spare height above and below: top 1, height 0.4, font height 0.2
    // and ascent 0.15 put the baseline at 1 + 0.1 + 0.15 = 1.25.
    const double baseline = band.bottomAligned ? bottom - report.fontDescent()
                                               : top + (height - report.fontHeight()) / 2 + report.fontAscent();
    if (band.cells.empty()) {
        const QString text = report.fitText(band.text, width - 2 * band.margin);
        const Justify j = band.justify == Justify::Block ? Justify::Left : band.justify;
        report.emitText(anchorX(j, x0 + band.margin, right - band.margin), baseline, text, j);
    } else {
        double x = x0;
        // A right-aligned heading may reach left over what the heading before it leaves
        // free of its column (a figure's column is narrower than its heading).
        double freeFrom = x0;
        for (size_t c = 0; c < columns.size(); ++c) {
            const Column &column = columns[c];
            const QString cell = c < band.cells.size() ? band.cells[c] : QString();
            if (!cell.isEmpty()) {
                const Justify j = column.justify == Justify::Block ? Justify::Left : column.justify;
                const double r = x + column.width - columnMargin;
                // Take x0 = 0, margins of 0.05, a left-aligned heading 0.8 wide in a 2 inch
                // column, then a right-aligned one in a 0.5 inch column. freeFrom is 0.9, so l is
                // 0.95 and r is 2.45: the second heading has 1.5 inches where its own column gives
                // 0.4.
                const double l = j == Justify::Right ? std::min(x, freeFrom) + columnMargin : x + columnMargin;
                const QString text = report.fitText(cell, r - l);
                report.emitText(anchorX(j, l, r), baseline, text, j);
                // A centred or right-aligned heading counts its whole column as taken.
                freeFrom = j == Justify::Left ? l + report.textWidth(text) + columnMargin : x + column.width;
            } else {
                // A column without a heading stays free, so a later right-aligned heading can
                // reach across it as well.
                freeFrom = std::min(freeFrom, x);
            }
            x += column.width;
        }
    }
    report.popFont();
    report.setLineTop(bottom);
}

void TablePrinter::execute(ReportCanvas &report)
{
    if (!dataSet || columns.empty())
        return;
    const double x0 = left < 0 ? report.leftMargin() : left;
    report.pushFont();
    const auto useBodyFont = [&] {
        report.setFont(bodyFont);
        report.adjustLine();
    };
    useBodyFont();
    printBand(report, header, x0);

    int lastRowPage = -1;
    dataSet->first();
    while (!dataSet->eof()) {
        // Wrapping and cutting below measure with the font that is set, so this must come before
        // the cells are built.
        useBodyFont();
        // The lines of each cell.
        std::vector<QStringList> cells(columns.size());
        // Starts at 1 so that a row whose cells are all empty still takes a line.
        int rowLines = 1;
        for (size_t c = 0; c < columns.size(); ++c) {
            const Column &col = columns[c];
            if (col.fieldName.isEmpty())
                continue;
            const db::Field *field = dataSet->fieldByName(col.fieldName);
            const QString text = col.displayFormat.isEmpty()
                ? field->displayText()
                : db::formatDisplayText(field->value(), field->dataType(), col.displayFormat);
            const double inner = col.width - 2 * columnMargin;
            if (col.wrap) {
                for (const WrappedLine &l : report.wrap(text, inner))
                    cells[c].append(l.text);
            } else if (!text.isEmpty()) {
                cells[c].append(report.fitText(text, inner));
            }
            rowLines = std::max(rowLines, int(cells[c].size()));
        }

        // The line count moves a row only when another row already ended on this page. The first
        // row on a page is split by the loop below instead, as a fresh page might not hold it
        // either.
        const bool rowOnPage = lastRowPage == report.currentPage();
        // On an 11 inch page with the default pageBreakSpace, a row at 9.6 moves on, because only
        // 1.4 inches are left.
        if (report.pageHeight() - report.lineTop() < pageBreakSpace || (rowOnPage && report.linesLeft() < rowLines)) {
            report.newPage();
            useBodyFont();
            printBand(report, header, x0);
            useBodyFont();
        }

        for (int k = 0; k < rowLines; ++k) {
            if (k > 0 && report.linesLeft() == 0) { // a row taller than a page goes on on the next
                report.newPage();
                useBodyFont();
                printBand(report, header, x0);
                useBodyFont();
            }
            double colLeft = x0;
            for (size_t c = 0; c < columns.size(); ++c) {
                const Column &col = columns[c];
                const int n = int(cells[c].size());
                // In a row of three lines, a bottom-aligned cell with one line has index k - 2, so
                // it prints at k = 2; the negative indexes before that print nothing.
                const int index = col.bottomAligned ? k - (rowLines - n) : k;
                if (index >= 0 && index < n) {
                    const Justify j = col.justify == Justify::Block ? Justify::Left : col.justify;
                    const double x = anchorX(j, colLeft + columnMargin, colLeft + col.width - columnMargin);
                    report.emitText(x, report.baseline(), cells[c][index], j);
                }
                colLeft += col.width;
            }
            report.newLine();
        }
        // Taken after the lines are out, because a tall row may have ended on a later page than it
        // began.
        lastRowPage = report.currentPage();
        if (afterRow)
            afterRow(report);
        dataSet->next();
    }

    useBodyFont();
    printBand(report, footer, x0);
    report.popFont();
    report.adjustLine();
}

} // namespace orv::report
