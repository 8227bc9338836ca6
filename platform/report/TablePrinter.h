#pragma once
// A table printer: prints the rows of a dataset as a table of columns, under a header
// band and over a footer band. A column shows one field (or nothing), cut to its width or
// word-wrapped over as many lines as it needs; a row starts on a new page (with the header
// again) when too little room is left for it.

#include "platform/report/ReportCanvas.h"

#include <functional>
#include <vector>

namespace orv::db {
class DataSet;
}

namespace orv::report {

class TablePrinter {
public:
    struct Column {
        QString fieldName;          // empty: a column that prints nothing
        double width = 1;           // inches
        Justify justify = Justify::Left;
        bool wrap = false;          // word-wrapped over as many lines as the text takes
        bool bottomAligned = false; // the text stands on the row's last line
        QString displayFormat;      // a number format such as "$#,##0.00"; empty: the field's display text
    };
    struct Band {
        QString text;               // the band prints only with a text (or cells)
        // Texts set over the columns instead of one text: each in its column's place and
        // justification, so that a heading stands over its column at any font.
        std::vector<QString> cells;
        ReportFont font;
        Justify justify = Justify::Center;
        bool bottomAligned = false; // the text sits on the band's bottom (else it is centred)
        int boxLines = BoxNone;     // lines around the band, across the whole table
        double minHeight = 0;       // inches
        int minLines = 0;           // lines of the band's font
        double margin = 0.05;       // inner margin, inches
    };

    orv::db::DataSet *dataSet = nullptr;
    std::vector<Column> columns;
    double left = -1;           // the table's left edge; below 0 the left margin
    double columnMargin = 0.05; // inner margin of every column, inches
    ReportFont bodyFont;
    Band header;
    Band footer;
    // A row starts a new page when less than this lies between the row's top and the
    // bottom edge of the page, or when the row does not fit above the bottom margin.
    double pageBreakSpace = 1.5;
    // Called after each printed row, the dataset still on it.
    std::function<void(ReportCanvas &)> afterRow;

    double tableWidth() const;
    // Prints the table from the current line, the dataset's rows from its first.
    void execute(ReportCanvas &report);

private:
    void printBand(ReportCanvas &report, const Band &band, double x0);
};

} // namespace orv::report
