#pragma once
// The MBPIA request for payment wizard ("TRV MBPIA REQUEST FOR PAYMENT"): the policies,
// the examiner, the file status, withheld building depreciation and subrogation (page 1),
// and up to three payment requests, one per page, whose amounts are always left as
// dollar values (pages 2 to 4).

#include "wizards/ReportWizardPage.h"

const TReportPageTable &TrvMbpiaRfpPage1Table();
const TReportPageTable &TrvMbpiaRfpPage2Table();
const TReportPageTable &TrvMbpiaRfpPage3Table();
const TReportPageTable &TrvMbpiaRfpPage4Table();

using TTRV_MBPIA_RFPW1 = TTableReportPage<&TrvMbpiaRfpPage1Table>;
using TTRV_MBPIA_RFPW2 = TTableReportPage<&TrvMbpiaRfpPage2Table>;
using TTRV_MBPIA_RFPW3 = TTableReportPage<&TrvMbpiaRfpPage3Table>;
using TTRV_MBPIA_RFPW4 = TTableReportPage<&TrvMbpiaRfpPage4Table>;

// The panels of a request for payment.
inline constexpr const char *kRequestAmounts = "Amounts";
inline constexpr const char *kRequestFinal = "Final";
inline constexpr const char *kRequestForward = "Forward Check To:";
inline constexpr const char *kFileStatusPanel = "File Status:";
inline constexpr const char *kDepreciationPanel = "Building Depreciation Withheld ?";

// One control of a payment request page: its kind and label, and its answer name in
// each request, blanks included.
struct TPaymentRequestControl {
    const char *objectName;
    TAnswerKind kind;
    const char *label;
    const char *group;
    const char *names[3];
};

// The examiner of the first page of a request for payment.
TAnswerControl ExaminerControl();
// The withheld building depreciation question of the first page, a radio pair, with its
// amount as lenient money.
void AddDepreciationWithheld(TReportPageTable &pageTable);
// A memo's answer name and label.
struct TMemoAnswer {
    const char *name;
    const char *label;
};
// The subrogation question of the first page, under the answers `yes` and `no`, with its
// explanation and a comments memo (the special comments unless named).
void AddSubrogationAndComments(TReportPageTable &pageTable, const char *yes, const char *no,
                               TMemoAnswer explanation = {"SUBROGATION EXPLANATION", "Explanation"},
                               TMemoAnswer comments = {"SPECIAL COMMENTS", "Special Comments"});
// The payment request controls of the MBPIA request for payment, requests 1 to 3.
const std::vector<TPaymentRequestControl> &MbpiaPaymentRequestControls();

// The page of one payment request: each control under its name in `request` (0-based).
TReportPageTable PaymentRequestPage(const char *className, const char *title, int pageNumber, int request,
                                    const std::vector<TPaymentRequestControl> &controls);
