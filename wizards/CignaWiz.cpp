/*
 * Describes the three pages of the report as data. Each builder fills a TReportPageTable whose
 * rows tie a control to the answer names it serves, its caption and the group it stands under; the
 * accessors at the end build a table once and hand out the same one after that. The page classes
 * in the header are instances of one template that takes an accessor's address, so a page is
 * changed here, in its rows.
 */
#include "wizards/CignaWiz.h"

namespace {

using K = TAnswerKind;

// Control names are unique within a page only and start again on the next one: "Edit6" is the
// number of units here and a money amount on page 3. A control name therefore means nothing
// without its page.
TReportPageTable page1()
{
    // The first argument repeats the class name the header gives this page, and the last is its
    // place in the "of 3" sequence. A page added in between would change the titles and numbers of
    // the pages after it.
    TReportPageTable pageTable =
        MakePageTable("TCigna1_Wiz1", "Cigna Property < 10 Report - Page 1 of 3", "Cigna1W1", "", 1);
    // Rows that pass the same variable carry the same group heading, so a heading is worded in one
    // place. The rows of one group stand together in the list.
    const char *report = "Report";
    const char *handling = "Method of Handling:";
    const char *coverage = "Is Coverage in File?";
    const char *building = "A. BUILDING LOSS";
    const char *contents = "B. CONTENTS LOSS";
    const char *risk = "Building";
    // The braces hold answer names, and a control may serve several: CheckBox11 and CheckBox21
    // each list two spellings of one answer. Names are plain strings, so a blank counts: "EIS
    // OTHER  X" has two before the X and "ACORD X" has one, and tidying either makes it a
    // different name.
    pageTable.controls = {
        AnswerControl("Edit1", K::Edit, {"REPORT NO."}, "Report No.:", report),
        AnswerControl("Edit2", K::Edit, {"DATE OF NEXT REPORT"}, "Date of Next Report:", report),
        AnswerControl("CheckBox1", K::Check, {"HANDLE 1 X"}, "01", handling),
        AnswerControl("CheckBox2", K::Check, {"HANDLE 2 X"}, "02", handling),
        AnswerControl("CheckBox3", K::Check, {"HANDLE 3 X"}, "03", handling),
        AnswerControl("CheckBox4", K::Check, {"HANDLE 4 X"}, "04", handling),
        AnswerControl("CheckBox5", K::Check, {"COVERAGE IN FILE YES X"}, "Yes", coverage),
        AnswerControl("CheckBox6", K::Check, {"COVERAGE IN FILE NO X"}, "No", coverage),
        AnswerControl("CheckBox7", K::Check, {"ACORD X"}, "Acord", coverage),
        AnswerControl("CheckBox8", K::Check, {"EIS X"}, "EIS", coverage),
        AnswerControl("CheckBox9", K::Check, {"EIS OTHER  X"}, "Other - Specify:", coverage),
        AnswerControl("Edit3", K::Edit, {"OTHER SPECIFY"}, "Specify", coverage),
        AnswerControl("Edit4", K::Edit, {"LOSS TYPE"}, "Peril:", coverage, true),
        AnswerControl("Edit5", K::Edit, {"APPLICABLE FORM"}, "List All Applicable Form #'s:", coverage, true),
        AnswerControl("CheckBox10", K::Check, {"COMMERCIAL  X"}, "Commercial", building),
        AnswerControl("CheckBox11", K::Check, {"RESIDENTAIL X", "RESIDENTIAL X"}, "Residential", building),
        AnswerControl("CheckBox12", K::Check, {"RC YES X"}, "RC: Yes", building),
        AnswerControl("CheckBox13", K::Check, {"RC NO X"}, "RC: No", building),
        AnswerControl("CheckBox14", K::Check, {"CONTENTS YES X"}, "Yes", contents),
        AnswerControl("CheckBox15", K::Check, {"CONTENTS NO X"}, "No", contents),
        AnswerControl("CheckBox16", K::Check, {"ACV YES X"}, "ACV: Yes", contents),
        AnswerControl("CheckBox17", K::Check, {"ACV NO X"}, "ACV: No", contents),
        AnswerControl("CheckBox18", K::Check, {"OWNER OCCUPIED  YES X"}, "Owner Occupied:? Yes", risk),
        AnswerControl("CheckBox19", K::Check, {"OWNER OCCUPIED  NO X"}, "Owner Occupied:? No", risk),
        // The number of units under "NO.OF UNITS", the number of stories under "# OF UNITS".
        AnswerControl("Edit6", K::Edit, {"NO.OF UNITS"}, "# of Units:", risk),
        AnswerControl("Edit7", K::Edit, {"# OF UNITS"}, "# of Stories:", risk),
        AnswerControl("Edit8", K::Edit, {"AGE OF BUILDING"}, "Age:", risk),
        AnswerControl("CheckBox20", K::Check, {"FRAME X"}, "Construction: Frame", risk),
        AnswerControl("CheckBox21", K::Check, {"MASONARY X", "MASONRY X"}, "Masonry", risk),
        AnswerControl("CheckBox22", K::Check, {"MIXED X"}, "Mixed", risk),
    };
    return pageTable;
}

TReportPageTable page2()
{
    TReportPageTable pageTable =
        MakePageTable("TCigna1_Wiz2", "Cigna Property < 10 Report - Page 2 of 3", "Cigna1W2", "", 2);
    // The memo is empty when the page is made: there is no designed text to remove.
    pageTable.controls = {AnswerControl("Memo1", K::Memo, {"10 DAY CAUSE REMARKS"}, "",
                                        "CAUSE / EXTENT OF LOSS / KEY ISSUES / FURTHER ACTION")};
    // The page holds one memo, so a single column is set here; pages 1 and 3 keep the value that
    // MakePageTable gives.
    pageTable.columns = 1;
    return pageTable;
}

// Rows follow the order of the questions, not the control numbers: Edit6 comes first, and
// CheckBox18 stands before CheckBox1. Amounts of money are K::Money, while the S.F. total and the
// coinsurance percentage are plain K::Edit.
TReportPageTable page3()
{
    TReportPageTable pageTable =
        MakePageTable("TCigna1_wiz3", "Cigna Property < 10 Report - Page 3 of 3", "Cigna1W3", "", 3);
    const char *reserve = "Representative's Recommended Reserve:";
    const char *value = "BUILDING VALUE:";
    const char *considered = "CONSIDERED IN ADJUSTMENT AND CLOSING";
    // Many boxes serve an answer name with and without the closing X, such as "PILR" and "PILR X";
    // others, such as "MORTGAGEE X", have only the one form. A box and the field that details it
    // are separate rows with one caption, as CheckBox5 and Edit5 under "Special Limits". "Real"
    // and "Personal" each occur three times, so those rows can be told apart only by their control
    // and answer names.
    pageTable.controls = {
        AnswerControl("Edit6", K::Money, {"BLDG. COVERAGE AMT."}, "A:", reserve),
        AnswerControl("Edit7", K::Money, {"APS. COVERAGE AMT."}, "B:", reserve),
        AnswerControl("Edit8", K::Money, {"CONT. COVERAGE AMT."}, "C:", reserve),
        AnswerControl("CheckBox18", K::Check, {"SALVAGE YES X"}, "SALVAGE: Yes", reserve),
        AnswerControl("CheckBox19", K::Check, {"SALVAGE NO X"}, "SALVAGE: No", reserve),
        AnswerControl("CheckBox1", K::Check, {"SUBROGATION YES X"}, "SUBROGATION: Yes", reserve),
        AnswerControl("CheckBox2", K::Check, {"SUBROGATION NO X"}, "SUBROGATION: No", reserve),
        AnswerControl("Edit1", K::Money, {"BLDG.RC TOTAL"}, "RC:", value),
        AnswerControl("Edit2", K::Money, {"BLDG.ACV TOTAL"}, "ACV:", value),
        AnswerControl("CheckBox3", K::Check, {"WORKSHEET ATT.", "WORKSHEET ATT. X"}, "Worksheet Attached", value),
        AnswerControl("CheckBox4", K::Check, {"WORKSHEET ATT. LOSS ONLY", "WORKSHEET ATT. LOSS ONLY X"},
                      "Worksheet Attached Loss Only", value),
        AnswerControl("Edit3", K::Edit, {"SF.TOTAL"}, "S.F. Total:", value),
        AnswerControl("Edit4", K::Money, {"PRICE PER SF"}, "$$ Per SF:", value),
        AnswerControl("CheckBox5", K::Check, {"SPECIAL LIMITS", "SPECIAL LIMITS X"}, "Special Limits", considered),
        AnswerControl("Edit5", K::Money, {"SPECIAL LIMITS AMOUNT"}, "Special Limits", considered),
        AnswerControl("CheckBox6", K::Check, {"DEDUCTIBLE ALL", "DEDUCTIBLE ALL X"}, "Deductible", considered),
        AnswerControl("Edit9", K::Money, {"DEDUCTIBLE ALL  AMT."}, "Deductible", considered),
        AnswerControl("CheckBox7", K::Check, {"COINSURANCE", "COINSURANCE X"}, "Co-insurance (%)", considered),
        AnswerControl("Edit10", K::Edit, {"COINSURANCE PERCENT"}, "Co-insurance (%)", considered),
        AnswerControl("CheckBox8", K::Check, {"COINSURANCE REAL", "COINSURANCE REAL X"}, "Real", considered),
        AnswerControl("CheckBox9", K::Check, {"COINSURANCE PERSONAL", "COINSURANCE PERSONAL X"}, "Personal",
                      considered),
        AnswerControl("CheckBox10", K::Check, {"AGREED VALUE", "AGREED VALUE X"}, "Agreed Value", considered),
        AnswerControl("CheckBox11", K::Check, {"AGREED VALUE REAL", "AGREED VALUE REAL X"}, "Real", considered),
        AnswerControl("CheckBox12", K::Check, {"AGREED VALUE PERSONAL", "AGREED VALUE PERSONAL X"}, "Personal",
                      considered),
        AnswerControl("CheckBox13", K::Check, {"MORTGAGEE X"}, "Mortgagee", considered),
        AnswerControl("Edit11", K::Edit, {"MORTGAGEE NAME"}, "Mortgagee", considered, true),
        AnswerControl("CheckBox14", K::Check, {"LOSS PAYEE X"}, "Loss Payee", considered),
        AnswerControl("Edit12", K::Edit, {"LOSS PAYEE NAME"}, "Loss Payee", considered, true),
        AnswerControl("CheckBox15", K::Check, {"DEPRECIATION X"}, "Depreciation", considered),
        AnswerControl("CheckBox16", K::Check, {"DEP. REAL", "DEP. REAL X"}, "Real", considered),
        AnswerControl("CheckBox17", K::Check, {"DEP. PERSONAL", "DEP. PERSONAL X"}, "Personal", considered),
        AnswerControl("CheckBox20", K::Check, {"RC HOLDBACK", "RC HOLDBACK X"}, "RC Hold back", considered),
        AnswerControl("CheckBox21", K::Check, {"AUTO INFLATION", "AUTO INFLATION X"}, "Automatic Inflation",
                      considered),
        AnswerControl("CheckBox22", K::Check, {"HOUSEHOLD INV", "HOUSEHOLD INV X"}, "Household Inventory",
                      considered),
        AnswerControl("CheckBox23", K::Check, {"REPAIR EST.", "REPAIR EST. X"}, "Repair Estimate", considered),
        AnswerControl("CheckBox24", K::Check, {"INV. RECPT", "INV. RECPT X"}, "Invoice / Receipt", considered),
        AnswerControl("CheckBox25", K::Check, {"STOLEN PROP", "STOLEN PROP X"}, "Stolen Property Letter",
                      considered),
        AnswerControl("CheckBox26", K::Check, {"POLICE RPT", "POLICE RPT X"}, "Police Report", considered),
        AnswerControl("CheckBox27", K::Check, {"FIRE RPT", "FIRE RPT X"}, "Fire Report", considered),
        AnswerControl("CheckBox28", K::Check, {"PILR", "PILR X"}, "PILR", considered),
        AnswerControl("CheckBox29", K::Check, {"ROR", "ROR X"}, "ROR", considered),
        AnswerControl("CheckBox30", K::Check, {"PROOF", "PROOF X"}, "Proof", considered),
        AnswerControl("CheckBox31", K::Check, {"ALE FORM", "ALE FORM X"}, "ALE Form", considered),
        AnswerControl("CheckBox32", K::Check, {"DIAGRAM", "DIAGRAM X"}, "Diagram", considered),
        AnswerControl("CheckBox33", K::Check, {"PHOTOS", "PHOTOS X"}, "Photos", considered),
    };
    return pageTable;
}

} // namespace

// The table is built on the first call and lives until the program ends, so the reference may be
// kept. C++ runs the initialiser of a local static once, even with several threads calling. The
// function is outside the unnamed namespace because the header declares it and uses its address as
// a template argument.
const TReportPageTable &CignaPage1Table()
{
    static const TReportPageTable pageTable = page1();
    return pageTable;
}

// As with page 1, later calls return the same object, and being const it cannot be altered through
// this reference.
const TReportPageTable &CignaPage2Table()
{
    static const TReportPageTable pageTable = page2();
    return pageTable;
}

const TReportPageTable &CignaPage3Table()
{
    static const TReportPageTable pageTable = page3();
    return pageTable;
}
