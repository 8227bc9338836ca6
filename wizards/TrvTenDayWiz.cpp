/*
 * Builds the single page of the ten-day reserve notice, four strict money boxes and a remarks
 * memo, and keeps it in a static made on first use.
 */
#include "wizards/TrvTenDayWiz.h"

namespace {

using K = TAnswerKind;

TReportPageTable page()
{
    TReportPageTable pageTable = MakePageTable("TTRV_TenDay_Wiz1", "10 Day Reserve Notice Wizard", "", "", 1);
    pageTable.columns = 1;
    const char *reserves = "PLEASE ESTABLISH THE FOLLOWING RESERVES:";
    // The contents box lists two answer names, CONTENTS RESERVE and CONTENTS COVERAGE, where the
    // others list one.
    pageTable.controls = {
        AnswerControl("Edit1", K::StrictMoney, {"BLDG RESERVE"}, "BUILDING / DWELLING", reserves),
        AnswerControl("Edit2", K::StrictMoney, {"APS RESERVE"}, "APS", reserves),
        AnswerControl("Edit3", K::StrictMoney, {"CONTENTS RESERVE", "CONTENTS COVERAGE"}, "CONTENTS", reserves),
        AnswerControl("Edit4", K::StrictMoney, {"ALEBUS RESERVE"}, "ALE / BUSINESS INTERRUPTION", reserves),
        AnswerControl("Memo1", K::Memo, {"10DAYREMARKS"}, "", "  REMARKS"),
    };
    return pageTable;
}

} // namespace

const TReportPageTable &TrvTenDayPageTable()
{
    static const TReportPageTable pageTable = page();
    return pageTable;
}
