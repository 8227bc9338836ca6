/*
 * Describes the two pages of the short form report as data, in a standard and a tarvell variant.
 * Two builders, page1 and page2, take the variant as a flag and append entries that tie a
 * control's object name to its kind, answer names, caption and group. Object names are reused
 * between variants for different answers, so a name has a meaning only within its own table. The
 * four accessors at the end build their table on the first call and hand out the same constant
 * object afterwards.
 */
#include "wizards/ShortWiz.h"

namespace {

using K = TAnswerKind;

// The payment grid, four rows of amount, item and payee.
void addPayments(TReportPageTable &pageTable)
{
    for (int row = 1; row <= 4; ++row) {
        // Three edits per row: row 1 gets Edit1 to Edit3 and row 4 starts at 3 * 3 + 1 = 10, so
        // the grid ends at Edit12. The other edits of the first page are therefore numbered from
        // Edit13.
        const int first = 3 * (row - 1) + 1;
        const QString group = QStringLiteral("PAYMENT");
        pageTable.controls.push_back(AnswerControl(QStringLiteral("Edit%1").arg(first), K::Money,
                                                   {QStringLiteral("PAYMENT %1 AMOUNT").arg(row)},
                                                   QStringLiteral("Amount"), group));
        pageTable.controls.push_back(AnswerControl(QStringLiteral("Edit%1").arg(first + 1), K::Edit,
                                                   {QStringLiteral("PAYMENT %1 DETAIL").arg(row)},
                                                   QStringLiteral("Item"), group));
        pageTable.controls.push_back(AnswerControl(QStringLiteral("Edit%1").arg(first + 2), K::Edit,
                                                   {QStringLiteral("PAYEE %1 NAME").arg(row)},
                                                   QStringLiteral("Payable To:"), group));
    }
}

TReportPageTable page1(bool tarvell)
{
    TReportPageTable pageTable = MakePageTable(tarvell ? "TnShort_Wiz1" : "TShort_Wiz1", "Short Form Report - 1 of 2",
                                               "Short Form Report Wiz 1", "Memo2", 1);
    pageTable.columns = 3;
    // This assignment replaces the control list, so it has to come before the entries appended
    // below, which it would otherwise discard.
    if (tarvell)
        pageTable.controls = {
            AnswerControl("Edit13", K::Edit, {"REPORT NUMBER"}, "REPORT #:", "Report"),
            AnswerControl("Edit14", K::Edit, {"LOSS CODE"}, "LOSS CODE:", "Report"),
            AnswerControl("Edit15", K::Edit, {"DIARY FILE TO"}, "DIARY TO:", "Report"),
        };
    // The origin is claim data: typing in it overrides it.
    pageTable.controls.push_back(AnswerControl("Memo2", K::Memo, {"ORIGIN"}, "ORIGIN", "ORIGIN", true));
    // The tarvell variant keeps adjustment and remarks in one answer under Memo3. The standard one
    // stores them as two answers, Memo3 before the payments and Memo1 after them.
    if (tarvell) {
        pageTable.controls.push_back(
            AnswerControl("Memo3", K::Memo, {"ADJUSTMENT/REMARKS"}, "ADJUSTMENT/\nREMARKS", "ADJUSTMENT/REMARKS"));
        addPayments(pageTable);
        pageTable.controls.push_back(AnswerControl("Edit16", K::Edit, {"FORWARD TO"}, "FORWARD TO:", "PAYMENT"));
    } else {
        pageTable.controls.push_back(AnswerControl("Memo3", K::Memo, {"ADJUSTMENT"}, "ADJUSTMENT", "ADJUSTMENT"));
        addPayments(pageTable);
        pageTable.controls.push_back(AnswerControl("Memo1", K::Memo, {"REMARKS"}, "REMARKS", "REMARKS"));
    }
    return pageTable;
}

// A box whose NO answer is the opposite of its YES answer.
TAnswerControl negated(const char *objectName, const char *yes, const char *no, const char *label, const char *group)
{
    TAnswerControl control = AnswerControl(objectName, K::Check, {QLatin1String(yes)}, label, group);
    // One box carries two answer names: the YES name passed above and the NO name here, as with
    // "SALVAGE YES X" and "SALVAGE NO X". A new box of this sort needs both.
    control.negatedNames = {QLatin1String(no)};
    return control;
}

TReportPageTable page2(bool tarvell)
{
    // The control named here differs because Edit9, the claimant, is present only in the standard
    // variant; the first edit of the tarvell page is Edit10.
    TReportPageTable pageTable = MakePageTable(tarvell ? "TnShort_Wiz2" : "TShort_Wiz2", "Short Form Report - 2 of 2",
                                               "Short Form Report Wiz 2", tarvell ? "Edit10" : "Edit9", 2);
    const char *reserves = "Reserves";
    const char *enclosures = "Enclosures";
    // Only the standard page asks for claimant, co-insurance and penalty. As on the first page,
    // the assignment replaces the list and so precedes the inserts.
    if (!tarvell)
        pageTable.controls = {
            AnswerControl("Edit9", K::Edit, {"CLAIMANT NAME"}, "Claimant:", "Claimant"),
            negated("CheckBox10", "CO-INSURANCE YES X", "CO-INSURANCE NO X",
                    "Co-Insurance (If Checked - Enter Penalty %)", reserves),
            AnswerControl("Edit8", K::Edit, {"PENALTY PERCENT"}, "Penalty %", reserves),
        };
    // The reserves are common to both variants and are added at the end, after the standard page's
    // own entries.
    pageTable.controls.insert(
        pageTable.controls.end(),
        {
            negated("CheckBox11", "SUBROGATION YES X", "SUBROGATION NO X", "Subrogation (If Checked - See Remarks)",
                    reserves),
            negated("CheckBox12", "SALVAGE YES X", "SALVAGE NO X", "Salvage (If Checked - See Remarks)", reserves),
            AnswerControl("Edit10", K::Money, {"BUILDING RESERVE"}, "Building Reserve:", reserves),
            AnswerControl("Edit11", K::Money, {"A.P.S. RESERVE"}, "A.P.S. Reserve:", reserves),
            AnswerControl("Edit12", K::Money, {"CONTENTS RESERVE"}, "Contents Reserve:", reserves),
            AnswerControl("Edit13", K::Money, {"A.L.E. RESERVE"}, "A.L.E. Reserve:", reserves),
        });
    // CheckBox1 and Edit1 exist in both variants but feed different answers: the adjuster's
    // estimate and its count here, the building worksheets and their count in the other branch.
    if (tarvell)
        pageTable.controls.insert(pageTable.controls.end(),
                                  {AnswerControl("CheckBox1", K::Check, {"ADJUSTERS ESTIMATE ENCLOSED X"},
                                                 "Adjusters Estimate  (", enclosures),
                                   AnswerControl("Edit1", K::Edit, {"ADJUSTERS ESTIMATE COUNT"}, ")", enclosures)});
    else
        pageTable.controls.insert(pageTable.controls.end(),
                                  {AnswerControl("CheckBox1", K::Check, {"BUILDING WORKSHEETS ENCLOSED X"},
                                                 "Building Worksheets  (", enclosures),
                                   AnswerControl("Edit1", K::Edit, {"BUILDING WORKSHEET COUNT"}, ")", enclosures)});
    // A counted enclosure is a pair, a box whose caption ends in an opening bracket and an edit
    // captioned with the closing one, so that together they enclose the count. Proof of Loss has
    // no count and is a box alone.
    pageTable.controls.insert(
        pageTable.controls.end(),
        {
            AnswerControl("CheckBox2", K::Check, {"CONTENT WORKSHEETS ENCLOSED X"}, "Contents Worksheets (",
                          enclosures),
            AnswerControl("Edit2", K::Edit, {"CONTENT WORKSHEET COUNT"}, ")", enclosures),
            AnswerControl("CheckBox3", K::Check, {"PHOTOGRAPHS ENCLOSED X"}, "Photographs  (", enclosures),
            AnswerControl("Edit3", K::Edit, {"PHOTOGRAPH COUNT"}, ")", enclosures),
            AnswerControl("CheckBox4", K::Check, {"NARRATIVE ENCLOSED X"}, "Narratives      (", enclosures),
            AnswerControl("Edit4", K::Edit, {"NARRATIVE PAGE COUNT"}, "pp)", enclosures),
            AnswerControl("CheckBox5", K::Check, {"PROOF OF LOSS ENCLOSED X"}, "Proof of Loss", enclosures),
        });
    // CheckBox10 is free for the contractor's estimate here because the co-insurance box of that
    // name belongs to the standard variant. The tarvell page splits the replacement cost proof
    // into building and contents, where the standard page has one box.
    if (tarvell)
        pageTable.controls.insert(
            pageTable.controls.end(),
            {
                AnswerControl("CheckBox6", K::Check, {"BUILDING R/C PROOF ENCLOSED X"}, "Building R/C Proof of Loss",
                              enclosures),
                AnswerControl("CheckBox14", K::Check, {"CONTENTS R/C PROOF ENCLOSED X"}, "Contents R/C Proof of Loss",
                              enclosures),
                AnswerControl("CheckBox10", K::Check, {"CONTRACTORS ESTIMATE X"}, "Contractors Estimate", enclosures),
                AnswerControl("CheckBox13", K::Check, {"DIAGRAM X"}, "Diagram", enclosures),
            });
    else
        pageTable.controls.push_back(
            AnswerControl("CheckBox6", K::Check, {"R/C PROOF ENCLOSED X"}, "R/C Proof", enclosures));
    // Gives CheckBox7 to CheckBox9 and Edit5 to Edit7, which fit between the fixed names CheckBox6
    // and CheckBox10 and between Edit4 and Edit8. A fourth pair would collide with names already
    // used on the standard page.
    for (int k = 1; k <= 3; ++k) {
        // The box and its text differ by the final X of the answer name: for k = 2, "OTHER
        // ENCLOSURE 2 X" is the tick and "OTHER ENCLOSURE 2" the description.
        pageTable.controls.push_back(AnswerControl(QStringLiteral("CheckBox%1").arg(6 + k), K::Check,
                                                   {QStringLiteral("OTHER ENCLOSURE %1 X").arg(k)},
                                                   QStringLiteral("Other"), QLatin1String(enclosures)));
        pageTable.controls.push_back(AnswerControl(QStringLiteral("Edit%1").arg(4 + k), K::Edit,
                                                   {QStringLiteral("OTHER ENCLOSURE %1").arg(k)},
                                                   QStringLiteral("Other"), QLatin1String(enclosures)));
    }
    return pageTable;
}

} // namespace

// The table is a function-local static, built once on the first call, so the reference stays valid
// until the program's static objects are destroyed.
const TReportPageTable &ShortPage1Table()
{
    static const TReportPageTable pageTable = page1(false);
    return pageTable;
}

const TReportPageTable &ShortPage2Table()
{
    static const TReportPageTable pageTable = page2(false);
    return pageTable;
}

// Uses the same builder as the standard page but keeps its own static, so the two variants can be
// in use side by side.
const TReportPageTable &TrvShortPage1Table()
{
    static const TReportPageTable pageTable = page1(true);
    return pageTable;
}

// Differs from the standard second page in its opening entries, the first counted enclosure and
// the proof boxes; the reserves and the three free enclosures are the same.
const TReportPageTable &TrvShortPage2Table()
{
    static const TReportPageTable pageTable = page2(true);
    return pageTable;
}
