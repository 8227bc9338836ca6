/*
 * Swaps callbacks in for the report system's set-up dialog and preview window, so a print runs
 * unattended and its page store is handed back to the caller.
 */
#pragma once
// Runs a screen's print to the preview and gives its pages, or the text of its pages.
#include "platform/report/ReportExport.h"
#include "printing/Mtprtq.h"

#include <functional>
#include <memory>

inline std::shared_ptr<const orv::report::PageStore> PreviewPages(TDBReportSystem &system,
                                                                  const std::function<void()> &print)
{
    std::shared_ptr<const orv::report::PageStore> pages;
    system.setupDialog = [](TDBReportSystem &s) {
        s.OutputDest = TReportDest::Preview;
        return true;
    };
    system.showPreview = [&pages](TDBReportSystem &, std::shared_ptr<const orv::report::PageStore> p) {
        pages = std::move(p);
    };
    print();
    return pages;
}

inline QString PreviewText(TDBReportSystem &system, const std::function<void()> &print)
{
    const auto pages = PreviewPages(system, print);
    // A print that never reaches the preview leaves the store null, which becomes an empty string
    // here.
    return pages ? orv::report::pagesAsText(*pages) : QString();
}
