/*
 * Describes the two pages of the claim property report as data. Controls with individual settings
 * are written out, while the long runs of similar ones, the findings on page 1 and the enclosures
 * on page 2, are kept in small arrays and appended by loops. The order of appending is the order
 * of the controls in the table. Each public function builds its table once and returns that same
 * table on later calls.
 */
#include "wizards/TrvMbpiaCprWiz.h"

namespace {

using K = TAnswerKind;

TReportPageTable page1()
{
    TReportPageTable pageTable = MakePageTable("TTRV_MBPIA_CPRW1", "MBPIA Claim Property Report (1 of 2)", "", "", 1);
    pageTable.columns = 3;
    const char *report = "Report";
    const char *requested = "Requests";
    const char *reserves = "Reserves";
    const char *inspection = "Inspection";
    const char *findings = "Findings";
    // Some labels are meant to be read across neighbours: "Page" and "of" frame the page number
    // and the total, and the "/" before the time continues "Date/Time Inspected". Moving one of
    // these controls alone would break the phrase.
    pageTable.controls = {
        AnswerControl("Edit1", K::Edit, {"PAGE NO"}, "Page", report),
        AnswerControl("Edit2", K::Edit, {"PAGE TOT"}, "of", report),
        AnswerControl("Edit3", K::Edit, {"REPORT NO"}, "Report #", report),
        YesNoGroup("RadioGroup1", "AUTHORITY REQUESTED", " Authority Requested ? ", requested),
        YesNoGroup("RadioGroup2", "REPLY REQUESTED", " Reply Requested ? ", requested),
        YesNoGroup("RadioGroup3", "PAYMENT CHECK REQUESTED", " Payment/Check Requested ? ", requested),
        AnswerControl("Edit4", K::StrictMoney, {"RESERVE COVERAGE A"}, "A", reserves),
        AnswerControl("Edit5", K::StrictMoney, {"RESERVE COVERAGE B"}, "B", reserves),
        AnswerControl("Edit6", K::StrictMoney, {"RESERVE COVERAGE C"}, "C", reserves),
        AnswerControl("Edit7", K::StrictMoney, {"RESERVE COVERAGE D"}, "D", reserves),
        AnswerControl("Edit8", K::StrictMoney, {"RESERVE COVERAGE O"}, "O", reserves),
        // The inspection date is claim data: typing in it overrides it; the time is not.
        AnswerControl("Edit9", K::Edit, {"DATE INSPECTED"}, "Date/Time Inspected", inspection, true),
        AnswerControl("Edit10", K::Edit, {"TIME INSPECTED"}, "/", inspection),
        AnswerControl("Edit11", K::Edit, {"PERSONS PRESENT"}, "Person(s) Present", inspection),
    };
    // Each row holds object name, answer name and label. The labels are cut short for the narrow
    // groups, so go by the answer name: "Other" is OTHER INSURANCE and "Rights" is RES OF RIGHTS.
    // The numbering carries on from RadioGroup3 above.
    const char *narrow[][3] = {
        {"RadioGroup4", "VACANT", "Vacant"},           {"RadioGroup5", "COV QUESTION", "Cov ?"},
        {"RadioGroup6", "NON WAIVER", "Non W"},        {"RadioGroup7", "RES OF RIGHTS", "Rights"},
        {"RadioGroup8", "SUBROGATION", "Subro"},       {"RadioGroup9", "PA", "P. A."},
        {"RadioGroup10", "CONTRACTOR", "Contr."},      {"RadioGroup11", "EXPERTS", "Expert"},
        {"RadioGroup12", "PA 495", "PA 495"},          {"RadioGroup13", "DEPWITHHELD", "Deprec"},
        {"RadioGroup14", "OTHER INSURANCE", "Other"},  {"RadioGroup15", "PRIOR LOSS", "Prior"},
    };
    for (const auto &n : narrow)
        pageTable.controls.push_back(YesNoGroup(n[0], n[1], n[2], findings, 1));
    // Kept out of the array because it belongs to the Comments panel, where it comes before the
    // memo.
    pageTable.controls.push_back(YesNoGroup("RadioGroup16", "RISK HAZ", "Risk", "Comments", 1));
    pageTable.controls.push_back(AnswerControl("Memo1", K::Memo, {"COVERAGE COMMENTS"}, "Comments", "Comments"));
    return pageTable;
}

// Some enclosures share their wording with findings of page 1. The ending keeps them apart: "NON
// WAIVER  X" is the enclosure box here, "NON WAIVER" the Yes/No answer there, so the two blanks
// and the X must stay.
TReportPageTable page2()
{
    TReportPageTable pageTable = MakePageTable("TTRV_MBPIA_CPRW2", "MBPIA Claim Property Report (2 of 2)", "", "", 2);
    const char *comments = "Comments";
    pageTable.controls = {
        AnswerControl("Memo1", K::Memo, {"QUESTION SUBMITTED COMMENTS"}, "Question(s) Submitted", comments),
        AnswerControl("Memo2", K::Memo, {"ORIGIN COMMENTS"}, "Origin", comments),
        AnswerControl("Memo3", K::Memo, {"TITLE COMMENTS"}, "Title (if applicable)", comments),
        AnswerControl("memo4", K::Memo, {"SUBROGATION COMMENTS"}, "Subrogation", comments),
        AnswerControl("Memo5", K::Memo, {"GENERAL ADJUSTMENT COMMENTS"}, "General / Adjustment", comments),
    };
    // Each row holds object name, answer name and caption. The boxes run from CheckBox1 to
    // CheckBox17, and the loop for the uncaptioned boxes counts on from 17, so a row added here
    // means changing that number too.
    const char *checklist[][3] = {
        {"CheckBox1", "AAS  X", "AAS"},
        {"CheckBox2", "TITLE CHECK  X", "TITLE CHECK"},
        {"CheckBox3", "RELEASE  X", "RELEASE"},
        {"CheckBox4", "PROOF  X", "PROOF"},
        {"CheckBox5", "PILR  X", "PILR"},
        {"CheckBox6", "ST OF LOSS  X", "ST. OF LOSS"},
        {"CheckBox7", "DENIAL LETTER  X", "DENIAL LETTER"},
        {"CheckBox8", "NON WAIVER  X", "NON WAIVER"},
        {"CheckBox9", "PHOTOS  X", "PHOTOS"},
        {"CheckBox10", "BLDG EST BILLS  X", "BLDG. EST./BILLS"},
        {"CheckBox11", "RES OF RIGHTS  X", "RES. OF RIGHTS"},
        {"CheckBox12", "DIAGRAM  X", "DIAGRAM"},
        {"CheckBox13", "INVENTORY  X", "INVENTORY"},
        {"CheckBox14", "UTPA FOLLOW UP  X", "UTPA FOLLOW-UP"},
        {"CheckBox15", "FIRE POLICE REPORT  X", "FIRE / POLICE REPORT"},
        {"CheckBox16", "PA CONTRACT  X", "P.A. CONTRACT"},
        {"CheckBox17", "CONT AUTH  X", "CONT. AUTH"},
    };
    for (const auto &c : checklist)
        pageTable.controls.push_back(AnswerControl(c[0], K::Check, {QLatin1String(c[1])}, c[2], "Enclosures"));
    // Three boxes without a caption, each with the edit that names it.
    const QString enclosures = QStringLiteral("Enclosures");
    // For k = 1 this adds CheckBox18 with the answer "OTHER 1  X" and Edit1 with "OTHER 1"; for k
    // = 3 it adds CheckBox20 and Edit3. Box and edit are added in the same pass so that each edit
    // directly follows its box.
    for (int k = 1; k <= 3; ++k) {
        pageTable.controls.push_back(AnswerControl(QStringLiteral("CheckBox%1").arg(17 + k), K::Check,
                                                   {QStringLiteral("OTHER %1  X").arg(k)}, QString(), enclosures));
        pageTable.controls.push_back(AnswerControl(QStringLiteral("Edit%1").arg(k), K::Edit,
                                                   {QStringLiteral("OTHER %1").arg(k)}, QString(), enclosures));
    }
    return pageTable;
}

} // namespace

// The table is a function-local static, so callers share one object and may keep the reference.
const TReportPageTable &TrvMbpiaCprPage1Table()
{
    static const TReportPageTable pageTable = page1();
    return pageTable;
}

const TReportPageTable &TrvMbpiaCprPage2Table()
{
    static const TReportPageTable pageTable = page2();
    return pageTable;
}
