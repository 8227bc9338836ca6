#pragma once
// The printed statement of loss: the page header with its two titles, the page footer, the
// policy block, one section per coverage kind, the A.L.E. section and the recap, with the
// rules that keep a block together on a page. It reads the stored rows and computes
// nothing. The generator's own report and the print manager's statement-of-loss item both
// print through it.

#include <QString>

namespace orv::db {
class Table;
}
namespace orv::report {
class ReportCanvas;
class MemoBuffer;
} // namespace orv::report

class TSOLEstimates;

class TSOLPrintLayout {
public:
    // `sol` is the claim's open SOL.DB (the sections filter it on each kind in turn);
    // `estimates` gives the coverage headings.
    TSOLPrintLayout(orv::db::Table *sol, const TSOLEstimates *estimates) : m_sol(sol), m_estimates(estimates) {}

    // The heading of the section being printed; empty between sections.
    QString SectionHeading;
    // Set by the page header, cleared by the first output of the body below it.
    bool HeaderJustPrinted = false;

    // Every page: margins, tab sets 1 to 3, the claim header, the titles, "Policy
    // Information" on the run's first page or the section heading + " (continued)".
    void PrintHeader(orv::report::ReportCanvas &report);
    // "Page: " + the run's page number, "SOL-1/" + the version.
    void PrintFooter(orv::report::ReportCanvas &report);
    // The policy block and the sections.
    void PrintBody(orv::report::ReportCanvas &report);

    void PrintCoverageSection(orv::report::ReportCanvas &report, int kind);
    void PrintAleSection(orv::report::ReportCanvas &report);
    void PrintRecapSection(orv::report::ReportCanvas &report);

    // The coverage heading of a kind, or "Coverage A" to "Coverage D".
    QString SectionTitle(int kind) const;

private:
    bool selectKind(int kind);
    void openSection(orv::report::ReportCanvas &report, int kind);
    void newPage(orv::report::ReportCanvas &report);
    void commentsBlock(orv::report::ReportCanvas &report, const char *memoField, const QString &caption);
    int memoLineCount(orv::report::ReportCanvas &report, const QString &text) const;
    int estimateBlockLines(orv::report::ReportCanvas &report, bool withReplacement) const;
    void advanceRows(orv::report::ReportCanvas &report, bool recap);
    void depreciationSplit(orv::report::ReportCanvas &report);
    void lossBlock(orv::report::ReportCanvas &report, const QString &first, bool recap);
    void closingComments(orv::report::ReportCanvas &report, const QString &caption);
    QString moneyText(const char *field) const;
    double money(const char *field) const;
    bool isYes() const;

    orv::db::Table *m_sol;
    const TSOLEstimates *m_estimates;
};
