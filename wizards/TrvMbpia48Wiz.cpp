/*
 * Describes the three pages of the 48-hour report as data: one builder per page lists the
 * controls, each tying an object name to an answer name, a label and a panel. The public functions
 * at the end build each table on first use and hand out the same one afterwards. Object names are
 * reused from page to page, so Edit1 is the examiner on page 1 and the loss of use arrangements on
 * page 2; the answer name tells them apart.
 */
#include "wizards/TrvMbpia48Wiz.h"

namespace {

using K = TAnswerKind;

// The check box answers on this page have two blanks before the X, as in "HO  X", while the
// adjustment request for payment uses "HO X" with one. The blanks are part of the name, so tidying
// them would point the box at a different answer.
TReportPageTable page1()
{
    TReportPageTable pageTable = MakePageTable("TTRV_MBPIA_48W1", "MBPIA 48 Hour Report (1 of 3)", "", "", 1);
    pageTable.columns = 4;
    // Controls that name the same group share a panel, so these texts are held once and reused; a
    // spelling that differed in one control would split its panel.
    const char *report = "Report";
    const char *reserves = "RESERVES";
    const char *coverage = "Coverage";
    const char *findings = "Findings";
    // The coverage and other-insurance boxes are independent: both of a pair may be ticked.
    pageTable.controls = {
        AnswerControl("CheckBox1", K::Check, {"48 HOUR RPT  X"}, "48 Hour Report", report),
        AnswerControl("CheckBox2", K::Check, {"RESERVE STATUS  X"}, "Reserve Status", report),
        AnswerControl("Edit1", K::Edit, {"EXAMINER NAME"}, "Examiner:", report),
        AnswerControl("Edit2", K::StrictMoney, {"BUILDING RESERVE"}, "Building:", reserves),
        AnswerControl("Edit3", K::StrictMoney, {"APS RESERVE"}, "APS:", reserves),
        AnswerControl("Edit4", K::StrictMoney, {"CONTENTS RESERVE"}, "Contents:", reserves),
        AnswerControl("Edit5", K::StrictMoney, {"ALE RESERVE"}, "ALE:", reserves),
        AnswerControl("Edit6", K::StrictMoney, {"DEMO RESERVE"}, "Demo:", reserves),
        AnswerControl("Edit7", K::StrictMoney, {"DEBRIS RESERVE"}, "5% Debris:", reserves),
        AnswerControl("Edit8", K::StrictMoney, {"TREE RESERVE"}, "Trees/Shrubs:", reserves),
        AnswerControl("Edit9", K::StrictMoney, {"OTHER RESERVE"}, "Other:", reserves),
        AnswerControl("CheckBox3", K::Check, {"HO  X"}, " HO", coverage),
        AnswerControl("CheckBox4", K::Check, {"DP  X"}, " DP/CP", coverage),
        AnswerControl("Edit10", K::StrictMoney, {"BUILDING COVERAGE"}, "Limits", coverage),
        AnswerControl("Edit11", K::Edit, {"INS REP"}, "Ins. Rep.", coverage),
        AnswerControl("Edit12", K::Edit, {"TRV CONTRACTOR"}, "Contractor", coverage),
        AnswerControl("CheckBox5", K::Check, {"OTHER INS YES  X"}, "Other Ins. Yes", coverage),
        AnswerControl("CheckBox6", K::Check, {"OTHER INS NO  X"}, "No", coverage),
        AnswerControl("Edit13", K::Edit, {"TRV OCCUPANCY"}, "Occupany/Desc.", findings),
        AnswerControl("Edit14", K::Edit, {"DAMAGES"}, "Damages", findings),
        AnswerControl("Edit15", K::Edit, {"CAUSE ORIGIN"}, "Cause/Origin", findings),
        YesNoGroup("RadioGroup1", "CONSENT SEARCH", "Consent to Search", findings),
        YesNoGroup("RadioGroup2", "NON WAIVER", "Non-Waiver Secured", findings),
        YesNoGroup("RadioGroup3", "RESRV RIGHTS", "Reservation of Rights Sent", findings),
    };
    return pageTable;
}

// The reported situation and the advance request share one column. The advance amounts are strict
// money like the reserves on page 1, but they have answer names of their own, so a reserve and an
// advance for the same coverage are held apart.
TReportPageTable page2()
{
    TReportPageTable pageTable = MakePageTable("TTRV_MBPIA_48W2", "MBPIA 48 Hour Report (2 of 3)", "", "", 2);
    pageTable.columns = 1;
    const char *situation = "Insured";
    // Serves as the panel of the advance request; the Yes/No question inside it carries the same
    // text as its label.
    const char *advance = "Adv Payment Request";
    // The final `true` on Memo1 marks it as claim data that the user may override. The click rule
    // below finds the memo by its object name, so renaming one means renaming the other. "ALE
    // ADVANCE" has two blanks, unlike the building and contents names.
    pageTable.controls = {
        AnswerControl("Edit1", K::Edit, {"LOSS OF USE ARRANGEMENTS"}, "Loss of Use Arrangements", situation),
        AnswerControl("Edit2", K::Edit, {"OCCUPANTS OF HOUSEHOLD"}, "Occupants of Household", situation),
        AnswerControl("Edit3", K::Edit, {"INSURED AT RISK"}, "Insured Current Location", situation),
        AnswerControl("Edit4", K::Edit, {"SUBRO SALVAGE"}, "Subrogation / Salvage", situation),
        AnswerControl("Edit5", K::Edit, {"HAZARDS UNDERWRITING"}, "Hazards / Underwriting", situation),
        YesNoGroup("RadioGroup1", "ADVANCE PAYMENT REQUEST", "Adv Payment Request", advance),
        AnswerControl("Edit6", K::StrictMoney, {"BUILDING ADVANCE"}, "BLDG", advance),
        AnswerControl("Edit7", K::StrictMoney, {"CONTENTS ADVANCE"}, "CONTENTS", advance),
        AnswerControl("Edit8", K::StrictMoney, {"ALE  ADVANCE"}, "ALE", advance),
        AnswerControl("Edit9", K::Edit, {"PAY TO"}, "PAYABLE TO", advance),
        AnswerControl("Memo1", K::Memo, {"FORWARD ADVANCE TO"}, "FORWARD ADVANCE TO", advance, true),
    };
    // A click into the forwarding address marks it overridden, as a typed change does.
    pageTable.rules = {std::make_shared<TClickMarkerRule>(QStringLiteral("Memo1"))};
    return pageTable;
}

// No column count is set here, so the page keeps the one MakePageTable gives it. The four
// questions and the MISC. memo share a panel, while the general comments stand in a panel titled
// like their own label.
TReportPageTable page3()
{
    TReportPageTable pageTable = MakePageTable("TTRV_MBPIA_48W3", "MBPIA 48 Hour Report (3 of 3)", "", "", 3);
    const char *needed = "Needed";
    pageTable.controls = {
        YesNoGroup("RadioGroup1", "MBPIA RESPONSE", "   MBPIA RESPONSE NEEDED   ", needed),
        YesNoGroup("RadioGroup2", "CONTACT ADJUSTER ASAP", " CONTACT ADJUSTER ASAP ", needed),
        YesNoGroup("RadioGroup3", "REQUEST EXPERT", " REQUEST EXPERT ", needed),
        YesNoGroup("RadioGroup4", "COVERAGE VERIFICATION", " COVERAGE VERIFICATION ", needed),
        AnswerControl("Memo1", K::Memo, {"MISC FIELD"}, "MISC.", needed),
        AnswerControl("Memo2", K::Memo, {"GENERAL COMMENTS"}, "GENERAL COMMENTS", "GENERAL COMMENTS"),
    };
    return pageTable;
}

} // namespace

// The header passes this function's address as a template argument, so the signature has to stay
// as it is. The table itself is made only when the function is first called.
const TReportPageTable &TrvMbpia48Page1Table()
{
    static const TReportPageTable pageTable = page1();
    return pageTable;
}

const TReportPageTable &TrvMbpia48Page2Table()
{
    static const TReportPageTable pageTable = page2();
    return pageTable;
}

const TReportPageTable &TrvMbpia48Page3Table()
{
    static const TReportPageTable pageTable = page3();
    return pageTable;
}
