/*
 * Builds the two page tables of the short form wizard. The builders fill a table with controls in
 * reading order, then attach settings to whole panels by the panel's name, such as a column count
 * or a caption. Answer names are exact strings whose blanks before the X vary from one to the
 * next, so they are spelt out rather than derived by one rule. The public functions build their
 * table on the first call and return the same object afterwards.
 */
#include "wizards/TrvShortFormWiz.h"

namespace {

using K = TAnswerKind;

// A Yes/No group whose two answers are spelt apart: the YES answer with two blanks
// before its X, the NO answer with one.
TAnswerControl yesNo(const char *objectName, const char *stem, const char *label, const char *group)
{
    // The stem VERIFIED gives the names "VERIFIED YES  X" and "VERIFIED NO X", with YES first.
    return AnswerControl(objectName, K::YesNo,
                         {QLatin1String(stem) + QStringLiteral(" YES  X"), QLatin1String(stem) + QStringLiteral(" NO X")},
                         label, group);
}

// This text and the next serve twice in page1(): as the panel of a memo and as the key in
// panelColumns. Sharing the constant keeps the two equal, without which the one-column setting
// would name no panel.
const char *const kLoss = "Description of Loss";
const char *const kRemarks = "Remarks";

TReportPageTable page1()
{
    TReportPageTable pageTable = MakePageTable("TTRV_SFW1", "TRV Short Form (1 of 2)", "", "", 1);
    // With three columns the amounts read across as BLDG, CONT, NR DEP and then APS, ALE,
    // HOLDBACK, which is why Edit4, Edit6 and Edit8 stand before Edit5.
    pageTable.columns = 3;
    const char *numbers = "Report";
    const char *amounts = "Amounts";
    // The title panel follows the same rows of three: an owner box, its name, then the source of
    // verification or the VERIFIED question. Inserting one entry would shift those after it out of
    // their columns.
    const char *title = "TITLE";
    // The gross amounts in two columns, BLDG over APS and CONT over ALE, beside the
    // deductions.
    pageTable.controls = {
        AnswerControl("Edit1", K::Edit, {"ADJ NUMBER"}, "ADJ. #", numbers),
        AnswerControl("Edit2", K::Edit, {"REPORT NUMBER"}, "REPORT #", numbers),
        AnswerControl("Edit3", K::Edit, {"TRV CODE"}, "CODE", numbers),
        AnswerControl("Edit4", K::StrictMoney, {"GROSS BLDG AMT"}, "BLDG", amounts),
        AnswerControl("Edit6", K::StrictMoney, {"CONT GROSS AMT"}, "CONT", amounts),
        AnswerControl("Edit8", K::StrictMoney, {"NR DEP"}, "- NR DEP ", amounts),
        AnswerControl("Edit5", K::StrictMoney, {"APS GROSS AMT"}, "APS", amounts),
        AnswerControl("Edit7", K::StrictMoney, {"ALE GROSS AMT"}, "ALE", amounts),
        AnswerControl("Edit9", K::StrictMoney, {"HOLDBACK AMT"}, "- HOLDBACK", amounts),
        AnswerControl("Edit10", K::StrictMoney, {"DEDUCT"}, "- DEDUCT", amounts),
        AnswerControl("Memo1", K::Memo, {"LOSS DESC"}, "Description of Loss", kLoss),
        AnswerControl("Memo2", K::Memo, {"REMARKS"}, "Remarks", kRemarks),
        // Each owner box is followed by its name.
        AnswerControl("CheckBox1", K::Check, {"INSURED NAME  X"}, " INSURED", title),
        AnswerControl("Edit11", K::Edit, {"TITLE INSURED NAME"}, "", title),
        AnswerControl("Edit14", K::Edit, {"SOURCE VERIFICATION"}, "SOURCE OF VERIFICATION", title),
        AnswerControl("CheckBox2", K::Check, {"MTG. NAME  X"}, "MORTGAGEE", title),
        AnswerControl("Edit12", K::Edit, {"MTG NAME"}, "", title),
        yesNo("RadioGroup1", "VERIFIED", " VERIFIED ? ", title),
        AnswerControl("CheckBox3", K::Check, {"OTHER NAME  X"}, "OTHER", title),
        AnswerControl("Edit13", K::Edit, {"OTHER NAME"}, "", title),
    };
    // The memos take the page's width.
    pageTable.panelColumns = {{QLatin1String(kLoss), 1}, {QLatin1String(kRemarks), 1}};
    return pageTable;
}

TReportPageTable page2()
{
    TReportPageTable pageTable = MakePageTable("TTRV_SFW2", "TRV Short Form (2 of 2)", "", "", 2);
    pageTable.columns = 3;
    const char *misc = "MISC.";
    // Qt reads a single ampersand in a caption as a shortcut mark, so it is doubled to show one.
    // The answer name MTG. & INSURED AMT. is a key and not a caption, so it keeps a single one.
    const char *payment = "PAYMENT && MAILING";
    const char *settlement = "SETTLEMENT";
    // Two enclosures resemble the settlement boxes but are separate answers: ADJ ESTIMATE X is
    // what the settlement is based on, ADJUSTER ESTIMATE X is what is enclosed.
    const char *enclosures = "ENCLOSURES";
    // The payment boxes, and the settlement boxes, are independent of each other.
    pageTable.controls = {
        yesNo("RadioGroup1", "SALVAGE", "SALVAGE", misc),
        yesNo("RadioGroup2", "SUBROGATION", "SUBROGATION", misc),
        AnswerControl("CheckBox1", K::Check, {"NONE X"}, "NONE", payment),
        AnswerControl("CheckBox2", K::Check, {"NO DAMAGE  X"}, "NO DAMAGE", payment),
        AnswerControl("CheckBox3", K::Check, {"NO COVERAGE X"}, "NO COVERAGE", payment),
        AnswerControl("CheckBox4", K::Check, {"UNDER DEDUCTIBLE  X"}, "UNDER DEDUCTIBLE", payment),
        AnswerControl("Edit1", K::Money, {"INSURED AMT."}, "TO INSURED ONLY", payment),
        AnswerControl("Edit2", K::Money, {"MTG. & INSURED AMT."}, "TO INSURED AND MORTGAGEE", payment),
        AnswerControl("Edit3", K::Edit, {"INSURED NAME"}, "NAME", payment, true),
        AnswerControl("Edit4", K::Edit, {"INSURED MAIL STREET ADDRESS"}, "ADDRESS", payment, true),
        AnswerControl("Edit5", K::Edit, {"INSURED MAIL CITY STATE ZIP ADDRESS"}, "CITY/ZIP", payment, true),
        AnswerControl("CheckBox5", K::Check, {"ADJ ESTIMATE X"}, "ADJUSTER ESTIMATE", settlement),
        AnswerControl("CheckBox6", K::Check, {"CONT ESTIMATE X"}, "CONTRACTORS ESTIMATE", settlement),
    };
    // Twelve enclosures in three columns of four, filled column by column.
    const std::pair<const char *, const char *> enclosed[] = {
        {"ADJUSTER ESTIMATE X", "ADJUSTER ESTIMATE"}, {"CONTENTS ESTIMATE X", "CONTENTS ESTIMATE"},
        {"CONTRACTOR AUTH. X", "CONTRACTOR AUTH."},   {"CONTRACTOR ESTIMATE X", "CONTRACTOR ESTIMATE"},
        {"P.A. CONTRACT X", "P.A. CONTRACT"},         {"TITLE X", "TITLE"},
        {"DENIAL LETTER X", "DENIAL LETTER"},         {"CONTENTS INVENTORY X", "CONTENTS INVENTORY"},
        {"PROOF X", "PROOF"},                         {"RELEASE X", "RELEASE"},
        {"PHOTOS X", "PHOTOS"},                       {"OTHER X", "OTHER"},
    };
    // The page is filled row by row while the array is listed column by column, so the row is the
    // outer loop. Row 0 takes entries 0, 4 and 8: ADJUSTER ESTIMATE, P.A. CONTRACT and PROOF.
    for (int row = 0; row < 4; ++row)
        for (int column = 0; column < 3; ++column) {
            // The factor 4 is the number of rows in a column. It must change together with both
            // loop bounds and the array, so that k still runs through 0 to 11 once.
            const int k = 4 * column + row;
            // CheckBox1 to CheckBox6 are used above, so the enclosures start at 7. The number
            // follows the array and not the screen: PROOF has k = 8 and is CheckBox15, though it
            // is added third.
            pageTable.controls.push_back(AnswerControl(QStringLiteral("CheckBox%1").arg(7 + k), K::Check,
                                                       {QLatin1String(enclosed[k].first)},
                                                       QLatin1String(enclosed[k].second), QLatin1String(enclosures)));
        }
    // The key has to equal the panel name of the two settlement boxes for the caption to reach
    // them.
    pageTable.captions = {{QLatin1String(settlement), QStringLiteral("BASED ON:")}};
    return pageTable;
}

} // namespace

const TReportPageTable &TrvShortFormPage1Table()
{
    static const TReportPageTable pageTable = page1();
    return pageTable;
}

const TReportPageTable &TrvShortFormPage2Table()
{
    static const TReportPageTable pageTable = page2();
    return pageTable;
}
