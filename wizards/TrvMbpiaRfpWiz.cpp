/*
 * Describes the four pages of the MBPIA request for payment and supplies the building blocks that
 * the adjustment and catastrophe requests reuse. Page 1 is a short list extended by shared
 * helpers. The three request pages come from one list, kRequests, in which each control carries
 * its answer name for every request; PaymentRequestPage picks one name by index. The public
 * functions build each table on first use and keep it.
 */
#include "wizards/TrvMbpiaRfpWiz.h"

namespace {

using K = TAnswerKind;

// The page's own controls stop at Edit3 and RadioButton2 because the shared pieces have fixed
// object names: Edit4 for the examiner, then Edit5, RadioButton3 to RadioButton6 and the two memos
// from the helpers below.
TReportPageTable page1()
{
    TReportPageTable pageTable = MakePageTable("TTRV_MBPIA_RFPW1", "MBPIA Request For Payment (1 of 4)", "", "", 1);
    pageTable.columns = 3;
    const char *policies = "Policies";
    pageTable.controls = {
        AnswerControl("Edit1", K::Edit, {"MBPIA POLICY NO"}, "MBPIA Policy #", policies),
        AnswerControl("Edit2", K::Edit, {"HO POLICY NO"}, "HO #", policies),
        AnswerControl("Edit3", K::Edit, {"DP POLICY NO"}, "DP #", policies),
        ExaminerControl(),
        AnswerControl("RadioButton1", K::Radio, {"FILE STATUS YES X"}, "Yes", kFileStatusPanel),
        AnswerControl("RadioButton2", K::Radio, {"FILE STATUS NO X"}, "No", kFileStatusPanel),
    };
    AddDepreciationWithheld(pageTable);
    // Without further arguments the memos are SUBROGATION EXPLANATION and SPECIAL COMMENTS, the
    // defaults in the header.
    AddSubrogationAndComments(pageTable, "SUBROGATION YES X", "SUBROGATION NO X");
    return pageTable;
}

// Request 1's building amount and all three demolition amounts end in a blank.
const std::vector<TPaymentRequestControl> kRequests = {
    {"Edit1", K::StrictMoney, "Building", kRequestAmounts,
     {"BUILDING CLAIM PAYABLE 1 ", "BUILDING CLAIM PAYABLE 2", "BUILDING CLAIM PAYABLE 3"}},
    {"Edit2", K::StrictMoney, "APS", kRequestAmounts, {"CLAIM APS 1", "CLAIM APS 2", "CLAIM APS 3"}},
    {"Edit3", K::StrictMoney, "Contents", kRequestAmounts,
     {"CONTENTS PAYABLE 1", "CONTENTS PAYABLE 2", "CONTENTS PAYABLE 3"}},
    {"Edit4", K::StrictMoney, "ALE", kRequestAmounts, {"ALE PAYABLE 1", "ALE PAYABLE 2", "ALE PAYABLE 3"}},
    {"Edit5", K::StrictMoney, "Demo", kRequestAmounts,
     {"DEMO BUILDING PAYABLE 1 ", "DEMO BUILDING PAYABLE 2 ", "DEMO BUILDING PAYABLE 3 "}},
    {"Edit6", K::StrictMoney, "Debris", kRequestAmounts,
     {"DEBRIS REMOVAL AMT 1", "DEBRIS REMOVAL AMT 2", "DEBRIS REMOVAL AMT 3"}},
    {"Edit7", K::StrictMoney, "RC Holdback", kRequestAmounts,
     {"RC HOLDBACK PAYABLE 1", "RC HOLDBACK PAYABLE 2", "RC HOLDBACK PAYABLE 3"}},
    {"Edit8", K::StrictMoney, "Temps", kRequestAmounts, {"TEMPS AMT 1", "TEMPS AMT 2", "TEMPS AMT 3"}},
    {"Edit9", K::StrictMoney, "Advance", kRequestAmounts, {"ADVANCE AMT 1", "ADVANCE AMT 2", "ADVANCE AMT 3"}},
    {"Edit10", K::StrictMoney, "PA495", kRequestAmounts, {"PA495 AMT 1", "PA495 AMT 2", "PA495 AMT 3"}},
    {"Edit11", K::StrictMoney, "Trees && Shrubs", kRequestAmounts,
     {"TREES SHRUBS 1", "TREES SHRUBS 2", "TREES SHRUBS 3"}},
    {"Edit12", K::StrictMoney, "Other", kRequestAmounts, {"OTHER AMT 1", "OTHER AMT 2", "OTHER AMT 3"}},
    {"Edit13", K::Edit, "Explain \"Other\"", kRequestAmounts, {"OTHER EXP 1", "OTHER EXP 2", "OTHER EXP 3"}},
    {"RadioButton1", K::Radio, "Yes", kRequestFinal, {"FINAL 1 YES X", "FINAL 2 YES X", "FINAL 3 YES X"}},
    {"RadioButton2", K::Radio, "No", kRequestFinal, {"FINAL 1 NO X", "FINAL 2 NO X", "FINAL 3 NO X"}},
    {"Edit14", K::StrictMoney, "Gross", kRequestFinal, {"GROSS AMT 1", "GROSS AMT 2", "GROSS AMT 3"}},
    {"Edit15", K::StrictMoney, "Ded.(ABCD)", kRequestFinal,
     {"TOTAL DEDUCTIBLE 1", "TOTAL DEDUCTIBLE 2", "TOTAL DEDUCTIBLE 3"}},
    {"Edit16", K::StrictMoney, "Paymnt", kRequestFinal,
     {"TOTAL CLAIM PAYABLE 1", "TOTAL CLAIM PAYABLE 2", "TOTAL CLAIM PAYABLE 3"}},
    {"Edit17", K::StrictMoney, "Advance Amount", kRequestFinal,
     {"TOTAL ADVANCE AMT TO DATE 1", "TOTAL ADVANCE AMT TO DATE 2", "TOTAL ADVANCE AMT TO DATE 3"}},
    {"Edit18", K::Edit, "Deduct From", kRequestFinal,
     {"DED FROM WHICH COVERAGE 1", "DED FROM WHICH COVERAGE 2", "DED FROM WHICH COVERAGE 3"}},
    {"Edit19", K::Edit, "MBPIA USE ONLY  -   Date Entered:", kRequestFinal,
     {"DATE ENTERED 1", "DATE ENTERED 2", "DATE ENTERED 3"}},
    {"Edit20", K::Edit, "Payable To:", kRequestForward, {"INSURED NAME 1", "INSURED NAME 2", "INSURED NAME 3"}},
    {"Edit21", K::Edit, "Name:", kRequestForward, {"FORWARD NAME 1", "FORWARD NAME 2", "FORWARD NAME 3"}},
    {"Edit22", K::Edit, "Address:", kRequestForward, {"FORWARD ADDRESS 1", "FORWARD ADDRESS 2", "FORWARD ADDRESS 3"}},
    {"Edit23", K::Edit, "City, State, Zip:", kRequestForward,
     {"FORWARD CITY STATE ZIP 1", "FORWARD CITY STATE ZIP 2", "FORWARD CITY STATE ZIP 3"}},
};

} // namespace

// The object name is fixed, so a page that takes this control must leave Edit4 free.
TAnswerControl ExaminerControl()
{
    return AnswerControl("Edit4", K::Edit, {"EXAMINER NAME"}, "Examiner", "Examiner");
}

// Appends to whatever the page already holds, so call it after the page's own controls have been
// assigned. The amount is the lenient kind of money, unlike the strict amounts of the request
// pages.
void AddDepreciationWithheld(TReportPageTable &pageTable)
{
    pageTable.controls.insert(
        pageTable.controls.end(),
        {AnswerControl("RadioButton3", K::Radio, {"BLDG DEPREC WITHHELD YES X"}, "Yes", kDepreciationPanel),
         AnswerControl("RadioButton4", K::Radio, {"BLDG DEPREC WITHHELD NO X"}, "No", kDepreciationPanel),
         AnswerControl("Edit5", K::Money, {"BLDG DEPREC WITHHELD AMOUNT"}, "Amount:", kDepreciationPanel)});
}

// The answer names are parameters because the wizards store the same question differently: the
// adjustment request uses "SUBRO EXPLANATION" and replaces the special comments with its
// adjustment procedures. An empty explanation label leaves that memo without a caption, as the
// catastrophe request wants. Like the depreciation helper, it appends, so the order of the calls
// is the order on the page.
void AddSubrogationAndComments(TReportPageTable &pageTable, const char *yes, const char *no,
                               TMemoAnswer explanation, TMemoAnswer comments)
{
    // The question mark matters: the radio pair stands in the panel "Subrogation ?", the
    // explanation memo in a separate one named "Subrogation". The comments memo gets a panel named
    // after its own label.
    const char *subrogation = "Subrogation ?";
    pageTable.controls.insert(
        pageTable.controls.end(),
        {AnswerControl("RadioButton5", K::Radio, {QLatin1String(yes)}, "Yes", subrogation),
         AnswerControl("RadioButton6", K::Radio, {QLatin1String(no)}, "No", subrogation),
         AnswerControl("Memo1", K::Memo, {QLatin1String(explanation.name)}, explanation.label, "Subrogation"),
         AnswerControl("Memo2", K::Memo, {QLatin1String(comments.name)}, comments.label, comments.label)});
}

// Gives read access to the shared list. The catastrophe wizard takes a copy before it relabels,
// moves and adds controls, so its changes do not reach the pages here.
const std::vector<TPaymentRequestControl> &MbpiaPaymentRequestControls()
{
    return kRequests;
}

// `request` indexes the three names of each control, so it must be 0, 1 or 2. Names are taken over
// exactly: for Edit1, index 0 gives "BUILDING CLAIM PAYABLE 1 " with its closing blank, and index
// 1 gives "BUILDING CLAIM PAYABLE 2" without one. The caller adds any rules to the returned table.
TReportPageTable PaymentRequestPage(const char *className, const char *title, int pageNumber, int request,
                                    const std::vector<TPaymentRequestControl> &controls)
{
    TReportPageTable pageTable = MakePageTable(className, title, "", "", pageNumber);
    pageTable.columns = 4;
    // The controls keep the order of the list, which is why the catastrophe wizard inserts its
    // extra ones at chosen positions.
    for (const TPaymentRequestControl &c : controls)
        pageTable.controls.push_back(AnswerControl(c.objectName, c.kind, {QLatin1String(c.names[request])}, c.label,
                                                   c.group));
    return pageTable;
}

const TReportPageTable &TrvMbpiaRfpPage1Table()
{
    static const TReportPageTable pageTable = page1();
    return pageTable;
}

// Page number and request index differ by two: page 2 shows request 1, which is index 0, and page
// 4 shows request 3, index 2. kRequests is filled while the program starts, so the request pages
// must not be asked for from another file's static initializers, which might run earlier.
const TReportPageTable &TrvMbpiaRfpPage2Table()
{
    static const TReportPageTable pageTable = PaymentRequestPage(
        "TTRV_MBPIA_RFPW2", "MBPIA Request For Payment (2 of 4) - Request 1", 2, 0, kRequests);
    return pageTable;
}

const TReportPageTable &TrvMbpiaRfpPage3Table()
{
    static const TReportPageTable pageTable = PaymentRequestPage(
        "TTRV_MBPIA_RFPW3", "MBPIA Request For Payment (2 of 4) - Request 2", 3, 1, kRequests);
    return pageTable;
}

const TReportPageTable &TrvMbpiaRfpPage4Table()
{
    static const TReportPageTable pageTable = PaymentRequestPage(
        "TTRV_MBPIA_RFPW4", "MBPIA Request For Payment (2 of 4) - Request 3", 4, 2, kRequests);
    return pageTable;
}
