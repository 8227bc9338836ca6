/*
 * Holds one process-wide copy of printer settings and turns a page store into a print job.
 * setCurrentPrinter fills the copy, useCurrentPrinter puts it on another QPrinter, and
 * choosePrinter lets the user change that printer in a dialog. printReport takes range, copies and
 * collation from the printer as it finds them, so all settings must be made before the call. It
 * first lists every page index to print, repeats included, and then paints down that list.
 */
#include "platform/report/ReportPrinter.h"

#include "platform/core/Errors.h"
#include "platform/report/PageRenderer.h"
#include "platform/report/ReportWait.h"

#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

namespace orv::report {

namespace {

struct CurrentPrinter {
    // Stays false until setCurrentPrinter runs, so that useCurrentPrinter does not put these
    // defaults over a printer's own settings.
    bool set = false;
    QString name;
    QPageLayout layout;
    QPrinter::DuplexMode duplex = QPrinter::DuplexNone;
    QPrinter::ColorMode colorMode = QPrinter::Color;
};

CurrentPrinter &currentPrinter()
{
    static CurrentPrinter current;
    return current;
}

} // namespace

void setCurrentPrinter(const QPrinter &printer)
{
    CurrentPrinter &c = currentPrinter();
    c.set = true;
    c.name = printer.printerName();
    c.layout = printer.pageLayout();
    c.duplex = printer.duplex();
    c.colorMode = printer.colorMode();
}

void useCurrentPrinter(QPrinter &printer)
{
    const CurrentPrinter &c = currentPrinter();
    if (!c.set)
        return;
    // Choosing a printer can change its page and duplex settings, so the name goes in before them.
    if (!c.name.isEmpty())
        printer.setPrinterName(c.name);
    printer.setPageLayout(c.layout);
    printer.setDuplex(c.duplex);
    printer.setColorMode(c.colorMode);
}

bool choosePrinter(QPrinter &printer, int pageCount, QWidget *parent)
{
    QPrintDialog dialog(&printer, parent);
    // An empty report still offers page 1, which keeps the upper limit from falling below the
    // lower.
    dialog.setMinMax(1, qMax(1, pageCount));
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintCollateCopies
                      | QAbstractPrintDialog::PrintShowPageSize);
    return dialog.exec() == QDialog::Accepted;
}

void printReport(const PageStore &store, QPrinter &printer, const QString &jobName, const QString &statusFormat)
{
    std::vector<int> pages;
    const bool ranged = printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0;
    // The printer counts pages from 1 and the store from 0. A last page below the first is raised
    // to it: from 3 to 0 selects page 3 alone, index 2.
    for (int i = 0; i < store.pageCount(); ++i)
        if (!ranged || (i + 1 >= printer.fromPage() && i + 1 <= qMax(printer.fromPage(), printer.toPage())))
            pages.push_back(i);
    // This return also guarantees that order.front() below has an element.
    if (pages.empty())
        return;

    // Copies the printer does not make are made here, in the order collation asks for.
    const int copies = printer.supportsMultipleCopies() ? 1 : qMax(1, printer.copyCount());
    // Pages 0 and 1 in two copies give 0 1 0 1 when collated and 0 0 1 1 when not.
    std::vector<int> order;
    if (printer.collateCopies())
        for (int c = 0; c < copies; ++c)
            order.insert(order.end(), pages.begin(), pages.end());
    else
        for (int p : pages)
            order.insert(order.end(), size_t(copies), p);

    printer.setDocName(jobName);
    printer.setFullPage(true);
    // The job opens with its first page, so that page's layout must be set before begin; later
    // pages set theirs before newPage.
    printer.setPageLayout(pageLayout(store.pages[size_t(order.front())]));
    ReportWait wait(QString(statusFormat).replace(QLatin1String("%p"), QString::number(order.front() + 1)));
    QPainter painter;
    if (!painter.begin(&printer))
        throw EFileError(QStringLiteral("Cannot start printing on %1.").arg(printer.printerName()));
    for (size_t k = 0; k < order.size(); ++k) {
        const int index = order[k];
        if (k > 0) {
            wait.setText(QString(statusFormat).replace(QLatin1String("%p"), QString::number(index + 1)));
            printer.setPageLayout(pageLayout(store.pages[size_t(index)]));
            if (!printer.newPage())
                break;
        }
        paintPage(painter, store, index, printer.resolution());
    }
    if (!painter.end())
        throw EFileError(QStringLiteral("Cannot finish printing on %1.").arg(printer.printerName()));
}

} // namespace orv::report
