#pragma once
// The pieces of the printed building valuation: the page header with owner, policy,
// property and appraiser, the building description band, the closing block of values and
// the page footer with the disclaimer. The print manager's valuation item and the valuation
// wizard's own report print their pages from them.

#include <QString>

namespace orv::db {
class DataSet;
}
namespace orv::report {
class ReportCanvas;
}
class TVCostForm1;

// What the page header prints, read once per print.
struct ValuationReportHead {
    bool detailed = true;
    QString owner, policyNumber, street, date, cityStateZip, appraiser, ownerPhone, adjusterPhone;
    QString category, type, subType, stories, yearBuilt, areaLabel, areaText, economicAge;
};

// The header's texts from the valuation row and the claim row; `claim` null (the claim row
// was not found) leaves the claim's policy number and adjuster empty, so that no other
// claim's figures print.
ValuationReportHead ReadValuationReportHead(orv::db::DataSet &valuation, orv::db::DataSet *claim,
                                            const TVCostForm1 &engine, bool detailed);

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
// The page footer: the data root's "disclmyy.txt" with its first "%s" replaced by the data
// year (as text, never as a format), justified between the margins in Arial 8. A missing
// file or one without "%s" shows "Unexpected Exception:  " with the reason and prints none.
void PrintValuationDisclaimer(orv::report::ReportCanvas &r, const QString &dataYear);
