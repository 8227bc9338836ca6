/*
 * Builds the three page tables of the payment request wizard. The first page has its own builder,
 * while pages 2 and 3 come from one list, kRequests, whose rows carry two answer names, the first
 * for request 1 and the second for request 2. PaymentRequestPage gets that list with a request
 * index, so the two pages share object names, kinds, labels and panels and differ in the answers
 * they fill. The list is a namespace-scope vector constructed at start-up, so the functions for
 * pages 2 and 3 must not be called from another file's static initialiser.
 */
#include "wizards/TrvRfpWiz.h"

#include "wizards/TrvMbpiaRfpWiz.h"

namespace {

using K = TAnswerKind;

// Open and Closed are two radio buttons with an answer name apiece, not one Yes/No group, and
// share a panel through kFileStatusPanel. The depreciation text box uses kDepreciationPanel both
// as its label and as its panel, and the money box beside it joins through the same constant.
TReportPageTable page1()
{
    TReportPageTable pageTable = MakePageTable("TTRV_RFPW1", "Request For Payment (1 of 3)", "", "", 1);
    pageTable.columns = 3;
    // The policy number is claim data: typing in it overrides it.
    pageTable.controls = {
        AnswerControl("Edit1", K::Edit, {"POLICY NO"}, "Policy #", "Policy", true),
        ExaminerControl(),
        AnswerControl("RadioButton1", K::Radio, {"STATUS OPEN X"}, "Open", kFileStatusPanel),
        AnswerControl("RadioButton2", K::Radio, {"STATUS CLOSED X"}, "Closed", kFileStatusPanel),
        // The withheld depreciation is free text here.
        AnswerControl("Edit2", K::Edit, {"BLDG DEPREC WITHHELD"}, kDepreciationPanel, kDepreciationPanel),
        AnswerControl("Edit5", K::Money, {"BLDG DEPREC WITHHELD AMT."}, "Amount:", kDepreciationPanel),
    };
    // This adds to the table, so it has to come after the assignment to controls, which would
    // discard anything put there earlier. The two blanks before the X belong to the answer names
    // and must be kept.
    AddSubrogationAndComments(pageTable, "SUBROGATION YES  X", "SUBROGATION NO  X");
    return pageTable;
}

// The RCV/ACV name of request 1 has no number and one blank before the X.
const std::vector<TPaymentRequestControl> kRequests = {
    {"Edit1", K::StrictMoney, "Bldg.", kRequestAmounts, {"BUILDING 1 INPUT AMT.", "BUILDING 2 INPUT AMT."}},
    {"Edit24", K::Edit, "RCV/ACV", kRequestAmounts, {"RCV ACV X", "RCV ACV 2  X"}},
    {"Edit2", K::StrictMoney, "APS", kRequestAmounts, {"APS 1 INPUT AMT.", "APS 2 INPUT AMT."}},
    {"Edit3", K::StrictMoney, "Contents", kRequestAmounts, {"CONTENTS 1 INPUT AMT.", "CONTENTS 2 INPUT AMT."}},
    {"Edit4", K::StrictMoney, "ALE", kRequestAmounts, {"ALE 1 INPUT AMT.", "ALE 2 INPUT AMT."}},
    {"Edit5", K::StrictMoney, "Demo", kRequestAmounts, {"DEMO 1 INPUT AMT.", "DEMO 2 INPUT AMT."}},
    {"Edit25", K::Edit, "%", kRequestAmounts, {"DEBRIS 1 PERCENTAGE", "DEBRIS 2 PERCENTAGE"}},
    {"Edit6", K::StrictMoney, "Debris", kRequestAmounts, {"DEBRIS 1 INPUT AMT.", "DEBRIS 2 INPUT AMT."}},
    {"Edit7", K::StrictMoney, "RC Holdback", kRequestAmounts, {"RC HOLDBACK 1 INPUT AMT.", "RC HOLDBACK 2 INPUT AMT."}},
    {"Edit8", K::StrictMoney, "Temps", kRequestAmounts, {"TEMP 1 INPUT AMT.", "TEMP 2 INPUT AMT."}},
    {"Edit9", K::StrictMoney, "Adv.", kRequestAmounts, {"ADV 1 INPUT AMT.", "ADV 2 INPUT AMT."}},
    {"Edit10", K::StrictMoney, "PA495", kRequestAmounts, {"PA495 1 INPUT AMT.", "PA495 2 INPUT AMT."}},
    {"Edit11", K::StrictMoney, "Trees && Shrubs", kRequestAmounts,
     {"TREES SHRUBS 1 INPUT AMT.", "TREES SHRUBS 2 INPUT AMT."}},
    {"Edit12", K::StrictMoney, "Other", kRequestAmounts, {"OTHER 1 INPUT AMT.", "OTHER 2 INPUT AMT."}},
    {"Edit13", K::Edit, "Explain \"Other\"", kRequestAmounts, {"OTHER 1 INPUT FIELD", "OTHER 2 INPUT FIELD"}},
    {"RadioButton1", K::Radio, "Yes", kRequestFinal, {"FINAL 1 YES  X", "FINAL 2 YES  X"}},
    {"RadioButton2", K::Radio, "No", kRequestFinal, {"FINAL 1 NO  X", "FINAL 2 NO  X"}},
    {"Edit14", K::StrictMoney, "Gross", kRequestFinal, {"GROSS 1 INPUT AMT.", "GROSS 2 INPUT AMT."}},
    {"Edit15", K::StrictMoney, "Ded.(ABCD)", kRequestFinal, {"DEDUCTIBLE 1 INPUT AMT.", "DEDUCTIBLE 2 INPUT AMT."}},
    {"Edit16", K::StrictMoney, "Paymnt", kRequestFinal, {"PAYMENT 1 INPUT AMT.", "PAYMENT 2 INPUT AMT."}},
    {"Edit17", K::StrictMoney, "Advance Amount", kRequestFinal,
     {"ADVANCE PAY 1 INPUT AMT.", "ADVANCE PAY 2 INPUT AMT."}},
    {"Edit18", K::Edit, "Deduct From", kRequestFinal, {"DEDUCTED FROM 1", "DEDUCTED FROM 2"}},
    {"Edit19", K::Edit, "CLIENT USE ONLY  -   Date Entered:", kRequestFinal,
     {"CLIENT USE ONLY 1 INPUT", "CLIENT USE ONLY 2 INPUT"}},
    {"Edit20", K::Edit, "Payable To:", kRequestForward, {"PAYABLE TO 1", "PAYABLE TO 2"}},
    {"Edit21", K::Edit, "Name:", kRequestForward, {"FORWARD CHECK NAME 1 INPUT", "FORWARD CHECK NAME 2 INPUT"}},
    {"Edit22", K::Edit, "Address:", kRequestForward,
     {"FORWARD CHECK ADDRESS 1 INPUT", "FORWARD CHECK ADDRESS 2 INPUT"}},
    {"Edit23", K::Edit, "City, State, Zip:", kRequestForward,
     {"FORWARD CHECK CITY 1 INPUT", "FORWARD CHECK CITY 2 INPUT"}},
};

} // namespace

const TReportPageTable &TrvRfpPage1Table()
{
    static const TReportPageTable pageTable = page1();
    return pageTable;
}

// Index 0 picks the first name of a kRequests row: Edit1 becomes BUILDING 1 INPUT AMT. and Edit24
// becomes RCV ACV X. The page number 2 is a separate argument, since the index counts requests and
// not pages.
const TReportPageTable &TrvRfpPage2Table()
{
    static const TReportPageTable pageTable =
        PaymentRequestPage("TTRV_RFPW2", "Request For Payment (2 of 3)", 2, 0, kRequests);
    return pageTable;
}

// Index 1 picks the second name, so the same Edit1 is BUILDING 2 INPUT AMT. here. A new row in
// kRequests appears on both request pages and therefore needs both names, in this order.
const TReportPageTable &TrvRfpPage3Table()
{
    static const TReportPageTable pageTable =
        PaymentRequestPage("TTRV_RFPW3", "Request For Payment (3 of 3)", 3, 1, kRequests);
    return pageTable;
}
