#pragma once
// One report run over a print list: the items print one after another into one report,
// each numbering its own pages from 1. The report's events drive the items:
// - before the run the first item begins (BeginPrint) at page 1;
// - the print event asks each item in list order to Print, starting a new page before
//   every item but the first; the first new page after an item has printed ends it
//   (EndPrint) and begins the next one at page 1;
// - while an item is current every new page, page header and page footer is its own, and
//   its PageNumber rises after each footer; page breaks inside an item's Print do not
//   switch items;
// - after the run (also when it never started) the current item ends.

#include "printing/ORVPrint.h"

#include <functional>
#include <vector>

namespace orv::report {
class ReportCanvas;
}

class TPrintListRun {
public:
    explicit TPrintListRun(std::vector<TForm_ORVPrint *> items);

    // Makes the report's events drive the items.
    void attach(orv::report::ReportCanvas &report);
    // Before the report starts: the first item begins.
    void start();
    // After the report system returned: the current item ends.
    void finish();

    int CurrentIndex = 0;
    TForm_ORVPrint *CurrentItem = nullptr;
    bool ItemPrinted = false;

    // The run moved on to the item at this index (the print manager selects its node and
    // docks its options); `beforeBegin` runs for the new item before its BeginPrint (an
    // export run puts estimate items in their export mode there).
    std::function<void(int index)> onItemChanged;
    std::function<void(TForm_ORVPrint &item)> beforeBegin;

private:
    void printEvent(orv::report::ReportCanvas &report);
    void newPageEvent(orv::report::ReportCanvas &report);

    std::vector<TForm_ORVPrint *> m_items;
};

// A whole run: start, `execute` (which runs the report, normally through the report
// system), finish, also when `execute` throws. An empty list runs nothing. `configure`
// sets the run's hooks before it starts.
void RunPrintList(const std::vector<TForm_ORVPrint *> &items, orv::report::ReportCanvas &report,
                  const std::function<void()> &execute,
                  const std::function<void(TPrintListRun &)> &configure = {});
