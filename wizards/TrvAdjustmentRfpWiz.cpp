/*
 * Describes the three pages of the wizard as data, which the page classes in the header are bound
 * to. Page 1 is listed by hand and then extended by two helpers shared with the MBPIA request for
 * payment. Pages 2 and 3 come from one control list, with the request number put into each answer
 * name, and carry the same rules. Each table is built on the first call of its public function and
 * reused afterwards.
 */
#include "wizards/TrvAdjustmentRfpWiz.h"

#include "wizards/TrvMbpiaRfpWiz.h"

namespace {

using K = TAnswerKind;

TReportPageTable page1()
{
    TReportPageTable pageTable =
        MakePageTable("TFTRVRFPW1", "TRV Full/Cat Adjustment Request For Payment (1 of 3)", "", "", 1);
    pageTable.columns = 3;
    const char *report = "Report";
    // The policy-type boxes are independent of each other.
    pageTable.controls = {
        AnswerControl("Edit1", K::Edit, {"REPORT NUMBER"}, "Report #:", report),
        AnswerControl("Edit2", K::Edit, {"EXAMINER"}, "MBPIA Examiner:", report),
        AnswerControl("CheckBox1", K::Check, {"HO X"}, "HO", report),
        AnswerControl("CheckBox2", K::Check, {"DP X"}, "DP", report),
        AnswerControl("CheckBox3", K::Check, {"CP X"}, "CP", report),
    };
    // The helpers append to the controls, so they must run after the assignment above, which would
    // discard what they added. They bring Edit5, RadioButton3 to RadioButton6, Memo1 and Memo2, so
    // the page's own controls must not use those names.
    AddDepreciationWithheld(pageTable);
    AddSubrogationAndComments(pageTable, "SUBROGATION YES X", "SUBROGATION NO X",
                              {"SUBRO EXPLANATION", "Explanation"}, {"ADJUSTMENT PROCEDURES", "Adjustment Procedures"});
    return pageTable;
}

// A control of a request page; %1 in the name stands for the request number.
struct RequestControl {
    const char *objectName;
    TAnswerKind kind;
    // "PAYABLE TO %1A" becomes "PAYABLE TO 1A" for request 1. A digit must not follow %1 directly,
    // because QString::arg would read the two digits as one marker number.
    const char *name;
    const char *label;
    const char *group;
};

// Both the group of the coverage controls and the key of their column count, so the two uses have
// to stay the same text.
const char *const kCoverage = "Payment Under Coverage:";

// The order is the layout: with five columns, A-BUILDING and B-APS fill a row each with their
// options, and C-CONTENTS to the OTHER edit fill the third. The object names do not follow this
// order, and the rules refer to them.
const RequestControl kRequest[] = {
    {"Edit14", K::StrictMoney, "GROSS AMT %1", "Gross Amount:", kRequestAmounts},
    {"Edit15", K::StrictMoney, "DEDUCTIBLE %1", "Deductible:", kRequestAmounts},
    {"Edit17", K::StrictMoney, "CHECK AMOUNT %1", "Check Amount:", kRequestAmounts},
    {"CheckBox1", K::Check, "A-BUILDING %1 X", "A-BUILDING", kCoverage},
    {"CheckBox2", K::Check, "A-BUILDING RC %1 X", "R/C", kCoverage},
    {"CheckBox3", K::Check, "A-BUILDING ACV %1 X", "ACV", kCoverage},
    {"CheckBox12", K::Check, "A-BUILDING HOLDBACK %1 X", "R/C HOLDBACK", kCoverage},
    {"CheckBox13", K::Check, "A-BUILDING PA495 %1 X", "P.A. 495", kCoverage},
    {"CheckBox4", K::Check, "B-APS %1 X", "B-APS", kCoverage},
    {"CheckBox5", K::Check, "B-APS RC %1 X", "R/C", kCoverage},
    {"CheckBox6", K::Check, "B-APS ACV %1 X", "ACV", kCoverage},
    {"CheckBox14", K::Check, "B-APS HOLDBACK %1 X", "R/C HOLDBACK", kCoverage},
    {"CheckBox15", K::Check, "B-APS PA495 %1 X", "P.A. 495", kCoverage},
    {"CheckBox7", K::Check, "C-CONTENTS %1 X", "C-CONTENTS", kCoverage},
    {"CheckBox16", K::Check, "C-CONTENTS ADVANCE %1 X", "ADVANCE", kCoverage},
    {"CheckBox8", K::Check, "D-ALE %1 X", "D-ALE", kCoverage},
    {"CheckBox9", K::Check, "OTHER %1 X", "OTHER", kCoverage},
    {"Edit13", K::Edit, "OTHER COVERAGE %1", "", kCoverage},
    {"CheckBox10", K::Check, "FINAL YES %1 X", "Yes", "Final Payment?"},
    {"CheckBox11", K::Check, "FINAL NO %1 X", "No", "Final Payment?"},
    {"Edit20", K::Edit, "PAYABLE TO %1", "Payable To:", kRequestForward},
    {"Edit1", K::Edit, "PAYABLE TO %1A", "", kRequestForward},
    {"Edit21", K::Edit, "FORWARD NAME %1", "Name:", kRequestForward},
    {"Edit22", K::Edit, "FORWARD ADDRESS %1", "Address:", kRequestForward},
    {"Edit23", K::Edit, "FORWARD CITY STATE ZIP %1", "City, State, Zip:", kRequestForward},
};

// The payee lines take at most this many characters each.
constexpr int kPayeeLength = 90;

// Here `request` is the number written into the names, counted from 1, unlike the 0-based index of
// PaymentRequestPage. With 2, "GROSS AMT %1" becomes "GROSS AMT 2".
TReportPageTable requestPage(const char *className, const char *title, int pageNumber, int request)
{
    TReportPageTable pageTable = MakePageTable(className, title, "", "", pageNumber);
    pageTable.columns = 3;
    // Row A and row B each hold a coverage and its four options.
    pageTable.panelColumns = {{QLatin1String(kCoverage), 5}, {QLatin1String(kRequestForward), 1}};
    for (const RequestControl &c : kRequest) {
        TAnswerControl control = AnswerControl(c.objectName, c.kind, {QString::fromLatin1(c.name).arg(request)}, c.label,
                                               c.group);
        if (control.objectName == QLatin1String("Edit20") || control.objectName == QLatin1String("Edit1"))
            control.maxLength = kPayeeLength;
        pageTable.controls.push_back(control);
    }
    // The first name is the coverage box, the list holds the controls that depend on it, and both
    // must match object names in kRequest. OTHER governs an edit, not a box. The final payment
    // answers are check boxes, which do not exclude each other by themselves, hence one rule for
    // each direction.
    const auto options = [](QString coverage, QStringList names) {
        return std::make_shared<TOptionsRule>(std::move(coverage), std::move(names));
    };
    // R/C and ACV do not exclude each other, nor do R/C HOLDBACK and P.A. 495, and D-ALE
    // has no rule: only the coverages and the final payment answer rule other boxes.
    pageTable.rules = {
        options(QStringLiteral("CheckBox1"), {"CheckBox2", "CheckBox3", "CheckBox12", "CheckBox13"}),
        options(QStringLiteral("CheckBox4"), {"CheckBox5", "CheckBox6", "CheckBox14", "CheckBox15"}),
        options(QStringLiteral("CheckBox7"), {"CheckBox16"}),
        options(QStringLiteral("CheckBox9"), {"Edit13"}),
        std::make_shared<TClearsOtherRule>(QStringLiteral("CheckBox10"), QStringLiteral("CheckBox11")),
        std::make_shared<TClearsOtherRule>(QStringLiteral("CheckBox11"), QStringLiteral("CheckBox10")),
    };
    return pageTable;
}

} // namespace

// The static table is built once and lives until the program ends, so the returned reference stays
// valid.
const TReportPageTable &TrvAdjustmentRfpPage1Table()
{
    static const TReportPageTable pageTable = page1();
    return pageTable;
}

const TReportPageTable &TrvAdjustmentRfpPage2Table()
{
    static const TReportPageTable pageTable =
        requestPage("TFtrvrfpw2", "TRV Full/Cat Adjustment Request For Payment (2 of 3) - Request 1", 2, 1);
    return pageTable;
}

const TReportPageTable &TrvAdjustmentRfpPage3Table()
{
    static const TReportPageTable pageTable =
        requestPage("TFtrvrfpw3", "TRV Full/Cat Adjustment Request For Payment (3 of 3) - Request 2", 3, 2);
    return pageTable;
}
