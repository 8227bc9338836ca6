/*
 * Builds the constant table behind the last of the four final report pages: which controls it has,
 * which answer names each one fills, their captions and group headings, and the rules tying boxes
 * together. The long run of similar range boxes is generated from a small list, while the rest is
 * spelled out by hand. The table is put together once, on first request, and the page class reads
 * it through the accessor at the end.
 */
#include "wizards/Finalw4.h"

#include "wizards/BoxGroupRules.h"

namespace {

using K = TAnswerKind;

TReportPageTable page4()
{
    TReportPageTable pageTable = MakePageTable("TFinal_Wiz4", "Final Report - (4 of 4)", "NFIP Wizard 4", "Edit8", 4);
    pageTable.columns = 3;
    const char *rc = "Main Building RCV:";
    const char *question = "Insured qualifies for R/C coverage?";
    // The R/C boxes are not exclusive: each is its own claim-filled answer.
    pageTable.controls = {
        AnswerControl("Edit8", K::StrictMoney, {"MAIN BUILDING RCV"}, "Main Building RCV:", rc, true),
        AnswerControl("CheckBox33", K::Check, {"INS. QUAL R/C COV. YES X"}, "Yes", question, true),
        AnswerControl("CheckBox34", K::Check, {"INS. QUAL R/C COV. NO X"}, "No", question, true),
        AnswerControl("CheckBox35", K::Check, {"INS. QUAL R/C COV. N/A X"}, "N/A", question, true),
        AnswerControl("Edit7", K::Edit, {"R/C CLAIM"}, "If yes, R/C claim:", question, true),
    };
    // The position in this list is the box number less one, so the text and the answer number
    // belong together. Reordering the ranges would change what a stored number means.
    const char *ranges[] = {"[1] < 1,000",           "[2] 1,000 - 2,000",   "[3] 2,000 - 5,000",
                            "[4] 5,000 - 10,000",    "[5] 10,000 - 20,000", "[6]  > 20,000"};
    // The starting numbers lie six apart, one step per range, so the four runs fill CheckBox9 to
    // CheckBox32 without overlap and stop just before CheckBox33 above. A seventh range would make
    // the runs collide.
    const struct {
        int first;
        const char *shortName, *longName, *group;
    } cells[] = {
        {9, "EBV", "EXCLUDED BUILDING VALUE", "Excluded building damages: Approx. value of property excluded:"},
        {15, "EBD", "EXCLUDED BUILDING DAMAGE", "Excluded building damages: Approx. damage to property excluded:"},
        {21, "ECV", "EXCLUDED CONTENTS VALUE", "Excluded contents damages: Approx. value of property excluded:"},
        {27, "ECD", "EXCLUDED CONTENTS DAMAGE", "Excluded contents damages: Approx. damage to property excluded:"},
    };
    for (const auto &cell : cells) {
        QStringList boxes;
        for (int k = 1; k <= 6; ++k) {
            // With first = 15 and k = 3 this gives CheckBox17, answering to "EBD3" and "EXCLUDED
            // BUILDING DAMAGE 3 X" under the caption "[3] 2,000 - 5,000".
            const QString box = QStringLiteral("CheckBox%1").arg(cell.first + k - 1);
            boxes << box;
            pageTable.controls.push_back(AnswerControl(
                box, K::Check,
                {QLatin1String(cell.shortName) + QString::number(k),
                 QStringLiteral("%1 %2 X").arg(QLatin1String(cell.longName)).arg(k)},
                QLatin1String(ranges[k - 1]), QLatin1String(cell.group)));
        }
        // Each run of six gets its own rule, added once its name list is complete, so a tick in
        // one cell leaves the other three cells alone.
        pageTable.rules.push_back(std::make_shared<TBoxGroupRule>(boxes, TBoxGroupKind::AlwaysOne, true));
    }
    // The enclosures answer to their names as written, irregular spellings included.
    const char *enclosures = "Enclosures";
    const char *signing = "Signing";
    // A count field captioned ")" closes the bracket opened by the caption of the box listed just
    // before it, so such pairs have to stay next to each other.
    pageTable.controls.insert(
        pageTable.controls.end(),
        {
            AnswerControl("CheckBox1", K::Check, {"BLGD. WORKSHEETS X", "BLDG. WORKSHEETS X"}, "Building Worksheets  (",
                          enclosures),
            AnswerControl("Edit1", K::Edit, {"BLGD WORKSHEETS COUNT", "BLDG WORKSHEETS COUNT"}, ")", enclosures),
            AnswerControl("CheckBox3", K::Check, {"PHOTOS X"}, "Photographs  (", enclosures),
            AnswerControl("Edit3", K::Edit, {"PHOTO COUNT"}, ")", enclosures),
            AnswerControl("CheckBox5", K::Check, {"PROOF OF LOSS X"}, "Proof of Loss", enclosures),
            AnswerControl("CheckBox7", K::Check, {"OTHER ENCL. 1 X", "OTHRE ENCL. 1 X"}, "Other", enclosures),
            AnswerControl("Edit5", K::Edit, {"OTHER ENCL. 1 DESC."}, "Other", enclosures),
            AnswerControl("CheckBox2", K::Check, {"CONT. WORKSHEETS X"}, "Contents Worksheets (", enclosures),
            AnswerControl("Edit2", K::Edit, {"CONT. WORKSHEET COUNT"}, ")", enclosures),
            AnswerControl("CheckBox4", K::Check, {"NARRATIVE X"}, "Narratives      (", enclosures),
            AnswerControl("Edit4", K::Edit, {"NARRATIVE PG. COUNT"}, ")", enclosures),
            AnswerControl("CheckBox6", K::Check, {"R/C PROOF X"}, "R/C Proof", enclosures),
            AnswerControl("CheckBox8", K::Check, {"OTHER ENCL. 2 X", "OTHRE ENCL. 2 X"}, "Other", enclosures),
            AnswerControl("Edit6", K::Edit, {"OTHER ENCL. 2 DESC."}, "Other", enclosures),
            AnswerControl("Edit10", K::Edit, {"COUNTY"}, "County of:", signing),
            AnswerControl("Edit11", K::Edit, {"STATE"}, "State of:", signing),
            AnswerControl("Edit12", K::Edit, {"SIGNED DAY"}, "Signed this", signing),
            AnswerControl("Edit13", K::Edit, {"SIGNED MONTH"}, "day of", signing),
            AnswerControl("Edit14", K::Edit, {"SIGNED YEAR"}, ",", signing),
        });
    return pageTable;
}

} // namespace

const TReportPageTable &FinalPage4Table()
{
    // A local static is built on the first call only, and the returned reference stays valid until
    // the program ends.
    static const TReportPageTable pageTable = page4();
    return pageTable;
}
