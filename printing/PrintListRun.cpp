/*
 * Prints a list of items through one report by hooking four of its events. printEvent walks the
 * list and asks for a page break between items; newPageEvent makes the hand-over, guided by
 * CurrentIndex and ItemPrinted. RunPrintList wraps this in a fixed order: attach, configure,
 * start, execute, detach, finish.
 */
#include "printing/PrintListRun.h"

#include "platform/report/ReportCanvas.h"

using orv::report::ReportCanvas;

TPrintListRun::TPrintListRun(std::vector<TForm_ORVPrint *> items) : m_items(std::move(items)) {}

void TPrintListRun::attach(ReportCanvas &report)
{
    report.onPrint = [this](ReportCanvas &r) { printEvent(r); };
    report.onNewPage = [this](ReportCanvas &r) { newPageEvent(r); };
    report.onPrintHeader = [this](ReportCanvas &r) {
        if (CurrentItem)
            CurrentItem->PrintHeader(r);
    };
    report.onPrintFooter = [this](ReportCanvas &r) {
        if (CurrentItem) {
            CurrentItem->PrintFooter(r);
            // Raised after the footer, so the footer of an item's first page still sees 1 and the
            // next header sees 2.
            ++CurrentItem->PageNumber;
        }
    };
}

void TPrintListRun::start()
{
    CurrentIndex = 0;
    CurrentItem = m_items.empty() ? nullptr : m_items.front();
    ItemPrinted = false;
    if (!CurrentItem)
        return;
    if (onItemChanged)
        onItemChanged(0);
    CurrentItem->BeginPrint();
    CurrentItem->PageNumber = 1;
}

void TPrintListRun::finish()
{
    if (CurrentItem)
        CurrentItem->EndPrint();
}

void TPrintListRun::printEvent(ReportCanvas &report)
{
    for (int i = 0; i < int(m_items.size()); ++i) {
        CurrentIndex = i;
        // This call changes CurrentItem. With items A and B, i = 1 sets CurrentIndex to 1,
        // newPageEvent ends A and begins B, and the Print below reaches B.
        if (i > 0)
            report.newPage();
        CurrentItem->Print(report);
        ItemPrinted = true;
    }
}

void TPrintListRun::newPageEvent(ReportCanvas &report)
{
    if (ItemPrinted && CurrentIndex < int(m_items.size())) {
        ItemPrinted = false;
        if (CurrentItem)
            CurrentItem->EndPrint();
        CurrentItem = m_items[CurrentIndex];
        if (onItemChanged)
            onItemChanged(CurrentIndex);
        if (beforeBegin)
            beforeBegin(*CurrentItem);
        CurrentItem->BeginPrint();
        CurrentItem->PageNumber = 1;
    }
    if (CurrentItem)
        CurrentItem->NewPage(report);
}

void RunPrintList(const std::vector<TForm_ORVPrint *> &items, ReportCanvas &report,
                  const std::function<void()> &execute, const std::function<void(TPrintListRun &)> &configure)
{
    if (items.empty())
        return;
    TPrintListRun run(items);
    run.attach(report);
    if (configure)
        configure(run);
    auto detach = [&report] {
        report.onPrint = nullptr;
        report.onNewPage = nullptr;
        report.onPrintHeader = nullptr;
        report.onPrintFooter = nullptr;
    };
    try {
        // Inside the try because start sets CurrentItem before calling BeginPrint: if that throws,
        // finish still calls EndPrint, which must cope with a half-done BeginPrint.
        run.start();
        execute();
    } catch (...) {
        detach();
        run.finish();
        throw;
    }
    // The handlers capture the local `run`, so they must not stay on the report after this
    // function returns.
    detach();
    run.finish();
}
