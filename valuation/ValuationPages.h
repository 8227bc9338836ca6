#pragma once
// The pieces of the printed building valuation: the page header with owner, policy,
// property and appraiser, the building description band, the closing block of values and
// the page footer with the disclaimer. The print manager's valuation item and the valuation
// wizard's own report print their pages from them.

#include "platform/report/ReportShell.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace orv::db {
class DataSet;
class Table;
}
class QCheckBox;
class QGroupBox;
class QRadioButton;
class QWidget;
class TVCostForm1;

// One line of the building description: two label and value pairs.
struct ValuationBuildingLine {
    QString label1, value1, label2, value2;
};

// What the page header prints, read once per print.
struct ValuationReportHead {
    QString title; // of the first page; later pages add " (Cont.)"
    QString owner, policyNumber, street, date, cityStateZip, appraiser, ownerPhone, adjusterPhone;
    // The lines under "Building Description" and the four tabs (widths, inches) they use.
    std::vector<ValuationBuildingLine> building;
    std::array<double, 4> buildingTabs{0.8, 4.65, 1.05, 0.5};
};

// The header's texts from the valuation row and the claim row; `claim` null (the claim row
// was not found) leaves the claim's policy number and adjuster empty, so that no other
// claim's figures print. The building lines are the claim report's: category, type and
// sub-type from the valuation's descriptions.
ValuationReportHead ReadValuationReportHead(orv::db::DataSet &valuation, orv::db::DataSet *claim,
                                            const TVCostForm1 &engine, bool detailed);
// The area line's value: the area in square feet, with the units when the area is per unit.
QString ValuationAreaText(orv::db::DataSet &valuation, bool perUnit);

// A black rule of `penWidth` device dots across the usable width at the left margin.
void PrintValuationRule(orv::report::ReportCanvas &r, double penWidth);
void PrintValuationThickRule(orv::report::ReportCanvas &r);
// The title box and the four header lines; on the first page (not `continued`) the
// building description band and the building lines follow.
void PrintValuationPageHeader(orv::report::ReportCanvas &r, const ValuationReportHead &head, bool continued);
void PrintBuildingDescriptionBand(orv::report::ReportCanvas &r);
// The closing block of values, at its fixed height above the bottom margin (on a new page
// when it does not fit below the cursor), its last line above `footerTop` (inches from the
// top of the page) where the page footer begins.
void PrintValuationValueBlock(orv::report::ReportCanvas &r, TVCostForm1 &engine, bool insuranceValues,
                              double footerTop);
// What a printed building valuation lists: the components (or, for the trade report, the
// trade rows in their place) with or without their descriptions.
enum class ValuationReportKind { Summary = 0, Detailed = 1, Trade = 2 };

// How the body of a printed valuation runs: the component table, the construction
// additions, the building systems and equipment and, after the last group, the closing
// block of values; the disclaimer ends every page.
struct ValuationReportBody {
    ValuationReportKind kind = ValuationReportKind::Detailed;
    bool insuranceValues = true;
    double footerTop = 10.0; // inches from the top of the page where the page footer begins
    orv::report::ShellBand groupFooterBand;
    // The texts of the error boxes of the group and detail events.
    QString groupFailure, detailFailure;
    orv::db::Table *components = nullptr; // STRPTTMP.DB, filled before printing
    orv::db::Table *additions = nullptr;  // RPTXXX01.DB with its calculated "Item"
    int *itemNumber = nullptr;            // what "Item" shows
    orv::report::ReportShell::Event reportHeader; // the first page's header
    orv::report::ReportShell::Event pageHeader;   // later pages' (may be empty)
    std::function<void()> pageEnded;
};
void PrintValuationReportBody(orv::report::ReportCanvas &r, TVCostForm1 &engine, const ValuationReportBody &body);

// The report's choices on the screens that start it: the group "Report Type" with
// "&Summary", "&Detailed" (chosen) and "Trade" (never enabled), and "Show Insurance
// Values" (ticked), all owned by `owner`.
void MakeValuationReportChoices(QWidget *owner, QGroupBox *&group, QRadioButton *&summary, QRadioButton *&detailed,
                                QRadioButton *&trade, QCheckBox *&insuranceValues);

// The report's work tables, not yet opened: the components (STRPTTMP.DB) and the
// construction additions (RPTXXX01.DB, opened exclusively, whose calculated field "Item"
// shows `itemNumber`).
void MakeValuationReportTables(std::unique_ptr<orv::db::Table> &components, std::unique_ptr<orv::db::Table> &additions,
                               const int &itemNumber);

// Runs a report event: a failure inside it shows "Unexpected Exception:  " with its text
// (or, with `where`, that text unless the failure was the silent one) and printing goes on.
void ValuationReportEvent(const QString &where, const std::function<void()> &event);

// A row of the component table: name, description and the cost already as text.
struct ValuationComponentLine {
    QString name, text, cost;
};
// Fills STRPTTMP.DB afresh with the rows and goes to its first row. A failure raises
// (after the safe operation's message) with the table's earlier rows possibly gone.
void FillValuationComponentRows(orv::db::Table &table, const std::vector<ValuationComponentLine> &lines);
// Fills RPTXXX01.DB afresh with the additions (kind 1) or built-ins (kind 2).
void FillValuationAdditionRows(orv::db::Table &table, TVCostForm1 &engine, int kind);

// The page footer: the data root's "disclmyy.txt" with its first "%s" replaced by the data
// year (as text, never as a format), justified between the margins in Arial 8. A missing
// file or one without "%s" shows "Unexpected Exception:  " with the reason and prints none.
void PrintValuationDisclaimer(orv::report::ReportCanvas &r, const QString &dataYear);
