#pragma once
// Report shells: a walk over rows (a master walk, with an optional detail walk for each
// row) whose events print the sections. Before a band prints, the shell restores its tab
// set and font and starts a new page when the page has fewer lines (or less room) left
// than the band needs. While a row's detail runs, each new page can first print the row
// again, marked as continued, so that a page on which the detail goes on names its row.
//
// The walk of execute():
//   reportBefore, pageBefore and reportHeader (the first page);
//   for each row: rowBefore (false ends the walk), groupBeforeFirst before the first row,
//   the row band and rowPrint (which may mark the row not valid), for a valid row its
//   detail (the detail shell and/or the detail event), the group footer band and event,
//   then rowAfter (false ends the walk);
//   groupAfterLast, the body footer band and event, the page footer of the last page,
//   reportAfter.
// Every page that starts while the shell runs gets pageBefore and pageHeader; every page
// that ends gets pageFooter, printed from the top of the page footer band.

#include "platform/report/ReportCanvas.h"

#include <functional>

namespace orv::report {

struct ShellBand {
    int tabSet = 0;       // saved tab set restored before the band; 0 keeps the tabs
    int font = 0;         // saved font restored before the band; 0 keeps the font
    int minLines = 0;     // lines the band needs on the page
    double minHeight = 0; // inches the band needs on the page
};

struct RowPrint {
    bool valid = true;      // the row's detail and walk go on; a row print may clear it
    bool continued = false; // the row is printed again on a page where its detail goes on
};

class ReportShell {
public:
    ShellBand rowBand;
    ShellBand groupFooterBand;
    ShellBand bodyFooterBand;
    // The row prints again, continued, at the top of each new page while its detail runs.
    bool reprintRow = false;
    // Inches from the top of the page where the page footer band starts; below 0 it starts
    // at the bottom margin line.
    double pageFooterTop = -1;

    ReportShell *detailShell = nullptr;

    using Event = std::function<void(ReportCanvas &)>;
    using Test = std::function<bool(ReportCanvas &)>;
    Event reportBefore;
    Event reportAfter;
    Event reportHeader;
    Event pageHeader;
    Event pageBefore;
    Event pageFooter;
    Event groupBeforeFirst;
    Test rowBefore;
    std::function<void(ReportCanvas &, RowPrint &)> rowPrint;
    Event detail;
    Event groupFooter;
    Test rowAfter;
    Event groupAfterLast;
    Event bodyFooter;

    void execute(ReportCanvas &report);

private:
    class Listener;
    void prepare(ReportCanvas &report, const ShellBand &band);
    static void restore(ReportCanvas &report, const ShellBand &band);
    void pageStarted(ReportCanvas &report);
    void pageEnding(ReportCanvas &report);

    bool m_inDetail = false;
    bool m_reprinting = false;
};

} // namespace orv::report
