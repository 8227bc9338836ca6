/*
 * Builds the control tables of five wizard pages, three for the report and two for the file
 * jacket. Two builders serve both wizards and take the class name and title as arguments; a third
 * makes the report's last page. The public functions keep their finished tables in local statics,
 * and the header passes the functions' addresses to TTableReportPage as template arguments. An
 * entry ties an object name to a kind, an answer name, a label and the panel it stands in.
 */
#include "wizards/TrvReportWiz.h"

namespace {

using K = TAnswerKind;

// The reserves and coverages page, for the report and the file jacket alike.
TReportPageTable reservesAndCoverages(const char *className, const char *title)
{
    // The page number is fixed at 1 because both callers open their wizard with this page.
    TReportPageTable pageTable = MakePageTable(className, title, "", "", 1);
    pageTable.columns = 2;
    const char *source = "Source";
    const char *reserves = "RESERVES";
    const char *coverage = "COVERAGE";
    const char *questions = "Questions";
    // Entries run across the two columns row by row, so the Edit numbers jump: Edit5 and Edit8
    // make the first reserve row, Edit6 and Edit9 the second, Edit7 and Edit10 the third. A final
    // true marks claim data the user may override, here the deductible and coverages A to D but
    // not the two boxes of the fifth row.
    pageTable.controls = {
        AnswerControl("Edit1", K::Edit, {"SOURCE NAME"}, "SOURCE", source),
        AnswerControl("Edit2", K::Edit, {"SOURCE TELEPHONE #"}, "PHONE", source),
        AnswerControl("Edit3", K::Edit, {"ADJUSTER NUMBER"}, "ADJ #", source),
        AnswerControl("Edit4", K::Edit, {"LOSS CODE"}, "CODE", source),
        // Two columns of three reserves: BUILDING, PERS PROP, OTHER beside OTHER STRUC,
        // ALE/EARNINGS, COVERAGE EXT.
        AnswerControl("Edit5", K::StrictMoney, {"BUILDING RESERVE"}, "BUILDING", reserves),
        AnswerControl("Edit8", K::StrictMoney, {"OTHER STRUC RESERVE"}, "OTHER STRUC", reserves),
        AnswerControl("Edit6", K::StrictMoney, {"CONTENTS RESERVE"}, "PERS PROP", reserves),
        AnswerControl("Edit9", K::StrictMoney, {"ALE RESERVE"}, "ALE/EARNINGS", reserves),
        AnswerControl("Edit7", K::StrictMoney, {"OTHER RESERVE"}, "OTHER", reserves),
        AnswerControl("Edit10", K::StrictMoney, {"COVERAGE EXT RESERVE"}, "COVERAGE EXT.", reserves),
        AnswerControl("Edit11", K::Edit, {"FORM NUMBERS"}, "FORMS", reserves),
        AnswerControl("Edit12", K::Money, {"CLAIM DEDUCT AMT"}, "DEDUCTIBLE", reserves, true),
        AnswerControl("Edit13", K::Money, {"BUILDING COVERAGE A"}, "BUILDING COV A", coverage, true),
        AnswerControl("Edit14", K::Money, {"APS COVERAGE B"}, "APS COVERAGE B", coverage, true),
        AnswerControl("Edit15", K::Money, {"CONTENTS COVERAGE AMT"}, "CONTENTS COV C", coverage, true),
        AnswerControl("Edit16", K::Money, {"ALE COVERAGE AMT"}, "ALE COVERAGE D", coverage, true),
        // The fifth row has no caption: its name stands where the caption would be.
        AnswerControl("Edit17", K::Money, {"EDIT COVERAGE AMT"}, "", coverage),
        AnswerControl("Edit18", K::Edit, {"EDIT COVERAGE NAME"}, "", coverage),
    };
    // The groups are appended, so this loop has to follow the assignment above, which replaces the
    // whole list.
    for (const auto &[objectName, stem, label] :
         {std::tuple{"RadioGroup1", "SUBROGATION", " SUBROGATION "}, std::tuple{"RadioGroup2", "SALVAGE", " SALVAGE "},
          std::tuple{"RadioGroup3", "OTHER INSURANCE", " OTHER INSURANCE "}}) {
        TAnswerControl group = YesNoGroup(objectName, stem, label, questions);
        group.items = {QStringLiteral("YES"), QStringLiteral("NO")};
        pageTable.controls.push_back(group);
    }
    return pageTable;
}

// The interested parties and remarks; the report's page also holds the copies and the
// scope of the assignment.
TReportPageTable partiesAndRemarks(const char *className, const char *title, int pageNumber, bool copies)
{
    TReportPageTable pageTable = MakePageTable(className, title, "", "", pageNumber);
    const char *parties = "Interested Parties";
    // Three columns let the three copy memos share a row. The jacket gets the same setting
    // although it has no such memos.
    pageTable.columns = 3;
    pageTable.controls = {
        AnswerControl("Edit1", K::Edit, {"MORTGAGEE/OTHER INTEREST"}, "MORTGAGEE/OTHER INTERESTS", parties, true),
        AnswerControl("Edit2", K::Edit, {"AGENT NAME LOC"}, "AGENCY/LOCATION", parties, true),
    };
    // Without the copies Memo1 to Memo4 are left out, yet the remarks box is still Memo5, so its
    // object name is the same in both wizards.
    if (copies) {
        // Three small memos side by side, one recipient each.
        const char *cc = "CC THIS REPORT TO:";
        pageTable.controls.insert(pageTable.controls.end(),
                                  {AnswerControl("Memo1", K::Memo, {"CC REPORT 1"}, "", cc),
                                   AnswerControl("Memo2", K::Memo, {"CC REPORT 2"}, "", cc),
                                   AnswerControl("Memo3", K::Memo, {"CC REPORT 3"}, "", cc),
                                   AnswerControl("Memo4", K::Memo, {"SCOPE OF ASSIGNMENT"}, "", "SCOPE OF ASSIGNMENT")});
    }
    // Added after the optional block so that the remarks end the page in either case.
    pageTable.controls.push_back(AnswerControl("Memo5", K::Memo, {"REMARKS"}, "", "REMARKS"));
    return pageTable;
}

TReportPageTable office()
{
    TReportPageTable pageTable = MakePageTable("TTRV_REPW3", "TRV Report (3 of 3)", "", "", 3);
    pageTable.columns = 1;
    const char *dates = "Dates";
    // From here on this name hides the function office() itself. It is the panel of the four
    // branch boxes and also the key of the captions below, so both must use the same text.
    const char *office = "Office";
    // The dates are plain text, not read as dates.
    pageTable.controls = {
        AnswerControl("Edit1", K::Edit, {"REPORT DATE"}, "REPORT DATE:", dates),
        AnswerControl("Edit2", K::Edit, {"DIARY TO"}, "DIARY TO:", dates),
        AnswerControl("Memo1", K::Memo, {"ENCLOSURES REMARKS"}, "ENCLOSURES", dates),
        AnswerControl("Edit7", K::Edit, {"BRANCH NAME"}, "BRANCH:", office, true),
        AnswerControl("Memo2", K::Memo, {"ADJUSTING FIRM ADDRESS"}, "ADDRESS:", office, true),
        AnswerControl("Edit8", K::Edit, {"BRANCH TELEPHONE #"}, "PHONE:", office, true),
        AnswerControl("Edit9", K::Edit, {"BRANCH FAX #"}, "FAX:", office, true),
    };
    pageTable.captions = {{QLatin1String(office), QStringLiteral("THE TRV GROUP"), true},
                          {QLatin1String(office), QStringLiteral("ADJUSTING SERVICES")}};
    return pageTable;
}

} // namespace

// The table is built on the first call and later calls return the same object, so callers may keep
// the reference while the program runs.
const TReportPageTable &TrvReportPage1Table()
{
    static const TReportPageTable pageTable = reservesAndCoverages("TTRV_REPW1", "TRV Report (1 of 3)");
    return pageTable;
}

const TReportPageTable &TrvReportPage2Table()
{
    static const TReportPageTable pageTable = partiesAndRemarks("TTRV_REPW2", "TRV Report (2 of 3)", 2, true);
    return pageTable;
}

const TReportPageTable &TrvReportPage3Table()
{
    static const TReportPageTable pageTable = office();
    return pageTable;
}

// Apart from the class name and title this equals the report's first page, so a change to the
// shared builder shows in both wizards.
const TReportPageTable &TrvFileJacketPage1Table()
{
    static const TReportPageTable pageTable = reservesAndCoverages("Ttrv_fcw1", "TRV File Jacket (1 of 2)");
    return pageTable;
}

const TReportPageTable &TrvFileJacketPage2Table()
{
    static const TReportPageTable pageTable = partiesAndRemarks("Ttrv_fcw2", "TRV File Jacket (2 of 2)", 2, false);
    return pageTable;
}
