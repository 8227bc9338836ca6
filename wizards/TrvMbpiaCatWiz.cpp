#include "wizards/TrvMbpiaCatWiz.h"

#include "wizards/TrvMbpiaRfpWiz.h"

#include <algorithm>

namespace {

using K = TAnswerKind;

TReportPageTable page1()
{
    TReportPageTable pageTable =
        MakePageTable("TTRV_MBPIA_RFCPW1", "MBPIA Catastrophe Request For Payment (1 of 4)", "", "", 1);
    pageTable.columns = 3;
    // HO and DP are independent boxes.
    pageTable.controls = {
        AnswerControl("CheckBox1", K::Check, {"HO X"}, "HO", "Policy"),
        AnswerControl("CheckBox2", K::Check, {"DP X"}, "DP", "Policy"),
    };
    AddDepreciationWithheld(pageTable);
    // The explanation memo stands under the question without a label of its own.
    AddSubrogationAndComments(pageTable, "SUBROGATION YES X", "SUBROGATION NO X", {"SUBROGATION EXPLANATION", ""});
    return pageTable;
}

// The request controls of the MBPIA request for payment, with the deductible's coverage
// letters typed into the small field inside the label "Ded.(           )" and the total
// deductible after it.
std::vector<TPaymentRequestControl> requestControls()
{
    std::vector<TPaymentRequestControl> controls = MbpiaPaymentRequestControls();
    const auto at = [&controls](const char *objectName) {
        return std::find_if(controls.begin(), controls.end(), [objectName](const TPaymentRequestControl &c) {
            return qstrcmp(c.objectName, objectName) == 0;
        });
    };
    at("Edit11")->label = "Trees/Shrubs";
    at("Edit15")->label = "";
    controls.erase(at("Edit19"));
    controls.insert(at("Edit15"),
                    TPaymentRequestControl{"Edit19", K::Edit, "Ded.(           )", kRequestFinal, {"DED1", "DED2", "DED3"}});
    // The RC and ACV boxes, independent of each other, head the request.
    controls.insert(controls.begin(), {TPaymentRequestControl{"CheckBox1", K::Check, "RC", "", {"RC X 1", "RC X 2", "RC X 3"}},
                                       TPaymentRequestControl{"CheckBox2", K::Check, "ACV", "", {"ACV X 1", "ACV X 2", "ACV X 3"}}});
    return controls;
}

TReportPageTable requestPage(const char *className, const char *title, int pageNumber, int request)
{
    static const std::vector<TPaymentRequestControl> controls = requestControls();
    TReportPageTable pageTable = PaymentRequestPage(className, title, pageNumber, request, controls);
    pageTable.rules = {std::make_shared<TFieldInLabelRule>(QStringLiteral("Edit19"))};
    return pageTable;
}

} // namespace

const TReportPageTable &TrvMbpiaCatPage1Table()
{
    static const TReportPageTable pageTable = page1();
    return pageTable;
}

const TReportPageTable &TrvMbpiaCatPage2Table()
{
    static const TReportPageTable pageTable = requestPage(
        "TTRV_MBPIA_RFCPW2", "MBPIA Catastrophe Request For Payment (2 of 4) - Request 1", 2, 0);
    return pageTable;
}

const TReportPageTable &TrvMbpiaCatPage3Table()
{
    static const TReportPageTable pageTable = requestPage(
        "TTRV_MBPIA_RFCPW3", "MBPIA Catastrophe Request For Payment (2 of 4) - Request 2", 3, 1);
    return pageTable;
}

const TReportPageTable &TrvMbpiaCatPage4Table()
{
    static const TReportPageTable pageTable = requestPage(
        "TTRV_MBPIA_RFCPW4", "MBPIA Catastrophe Request For Payment (2 of 4) - Request 3", 4, 2);
    return pageTable;
}
