#pragma once
// Printing a recorded report through the system's printers (Qt's print support): the
// printer dialog offers the printer, copies, collation, duplex and the page range; the
// pages are drawn from the paper's corner at the printer's resolution, so that a printed
// page has the layout of the PDF file.

#include "platform/report/PageStore.h"

#include <QString>

class QPrinter;
class QWidget;

namespace orv::report {

// The printer that later print jobs use, as the printer set-up left it: its name, paper,
// orientation, duplex and colour. Until a set-up ran, the system's default printer.
void setCurrentPrinter(const QPrinter &printer);
// Gives `printer` the current printer's settings (nothing before a set-up ran).
void useCurrentPrinter(QPrinter &printer);

// The print dialog for `printer`, offering pages 1 to `pageCount`; false when cancelled.
bool choosePrinter(QPrinter &printer, int pageCount, QWidget *parent = nullptr);

// Prints the pages that the printer's page range selects (every page when it selects
// none), in its copies and collation; copies are made here when the printer cannot make
// them itself. Each page takes its own size and orientation. The wait window shows
// `statusFormat` with "%p" replaced by the page number. Raises EFileError when the
// printer cannot be started.
void printReport(const PageStore &store, QPrinter &printer, const QString &jobName = QStringLiteral("ReportPrinter Report"),
                 const QString &statusFormat = QStringLiteral("Printing page %p"));

} // namespace orv::report
