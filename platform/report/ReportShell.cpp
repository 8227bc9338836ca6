/*
 * Drives a report by calling the event functions in a fixed order and answers the canvas's page
 * changes while rows print. execute keeps a Listener registered around its row loop, so a page
 * break made by prepare or by an event comes back through pageEnding and pageStarted. m_inDetail
 * and m_reprinting link the two paths: they tell pageStarted whether the current row must be
 * printed again.
 */
#include "platform/report/ReportShell.h"

namespace orv::report {

namespace {

// Sets a flag for the life of a scope.
struct FlagScope {
    explicit FlagScope(bool &flag) : flag(flag) { flag = true; }
    // Clears the flag even when an event throws. It sets false and not the former value, so two
    // scopes on one flag must not nest.
    ~FlagScope() { flag = false; }
    bool &flag;
};

} // namespace

class ReportShell::Listener : public ReportCanvas::PageListener {
public:
    Listener(ReportShell &shell, ReportCanvas &report) : m_shell(shell), m_report(report)
    {
        m_report.addPageListener(this);
    }
    ~Listener() override { m_report.removePageListener(this); }
    void pageStarted(ReportCanvas &r) override { m_shell.pageStarted(r); }
    void pageEnding(ReportCanvas &r) override { m_shell.pageEnding(r); }

private:
    ReportShell &m_shell;
    ReportCanvas &m_report;
};

void ReportShell::restore(ReportCanvas &report, const ShellBand &band)
{
    if (band.tabSet > 0)
        report.restoreTabs(band.tabSet);
    if (band.font > 0) {
        report.restoreFont(band.font);
        report.adjustLine();
    }
}

void ReportShell::prepare(ReportCanvas &report, const ShellBand &band)
{
    // Tabs and font go in first, so that the room is judged under the font the band prints with.
    restore(report, band);
    const bool fewLines = band.minLines > 0 && report.linesLeft() < band.minLines;
    // The tolerance keeps rounding from breaking the page for a band that just fits: with 1.5
    // inches needed, 1.4999999 left still passes.
    const bool littleRoom = band.minHeight > 0 && report.bottomLimit() - report.lineTop() < band.minHeight - 1e-6;
    if (fewLines || littleRoom) {
        report.newPage();
        // The page events run by newPage may have left other tabs or another font.
        restore(report, band);
    }
}

void ReportShell::pageStarted(ReportCanvas &report)
{
    if (pageBefore)
        pageBefore(report);
    if (pageHeader)
        pageHeader(report);
    // m_reprinting stops a row print that itself breaks the page from starting another reprint
    // inside this one. The copy's valid flag is not looked at, since the detail is already
    // running.
    if (m_inDetail && reprintRow && rowPrint && !m_reprinting) {
        FlagScope reprinting(m_reprinting);
        report.pushTabs();
        report.pushFont();
        restore(report, rowBand);
        RowPrint row;
        row.continued = true;
        rowPrint(report, row);
        report.popFont();
        report.popTabs();
        report.adjustLine();
    }
}

void ReportShell::pageEnding(ReportCanvas &report)
{
    if (!pageFooter)
        return;
    // The footer prints away from the running text, so the position is saved and put back around
    // it.
    report.pushPos();
    const double top = pageFooterTop >= 0 ? pageFooterTop : report.bottomLimit();
    report.gotoXY(report.leftMargin(), top);
    pageFooter(report);
    report.popPos();
}

void ReportShell::execute(ReportCanvas &report)
{
    if (reportBefore)
        reportBefore(report);
    if (pageBefore)
        pageBefore(report);
    if (reportHeader)
        reportHeader(report);
    {
        // Registered only after the first page's events were called directly above, and removed at
        // the closing brace, before reportAfter.
        Listener listener(*this, report);
        bool first = true;
        for (;;) {
            if (rowBefore && !rowBefore(report))
                break;
            if (first && groupBeforeFirst)
                groupBeforeFirst(report);
            first = false;
            prepare(report, rowBand);
            RowPrint row;
            if (rowPrint)
                rowPrint(report, row);
            // A row marked not valid skips only its detail; the group footer and rowAfter still
            // run for it.
            if (row.valid && (detailShell || detail)) {
                FlagScope inDetail(m_inDetail);
                if (detailShell)
                    detailShell->execute(report);
                if (detail)
                    detail(report);
            }
            if (groupFooter) {
                prepare(report, groupFooterBand);
                groupFooter(report);
            }
            // Without a rowAfter the walk ends after one row.
            if (!rowAfter || !rowAfter(report))
                break;
        }
        if (groupAfterLast)
            groupAfterLast(report);
        if (bodyFooter) {
            prepare(report, bodyFooterBand);
            bodyFooter(report);
        }
        // No page break ends the last page, so its footer is called here.
        pageEnding(report);
    }
    if (reportAfter)
        reportAfter(report);
}

} // namespace orv::report
