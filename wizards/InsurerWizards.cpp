/*
 * Fills the wizard table with the insurer report wizards, one row per wizard, each tying one or
 * two form names to its page classes in the order they are walked.
 */
#include "wizards/InsurerWizards.h"

#include "wizards/CignaWiz.h"
#include "wizards/Formwizc.h"
#include "wizards/ShortWiz.h"
#include "wizards/TrvMbpia48Wiz.h"
#include "wizards/TrvMbpiaCprWiz.h"
#include "wizards/TrvMbpiaRfpWiz.h"
#include "wizards/TrvRfpWiz.h"
#include "wizards/TrvTenDayWiz.h"
// The Tarvell short form, report, file jacket, adjustment and catastrophe payment requests.
#include "wizards/TrvAdjustmentRfpWiz.h"
#include "wizards/TrvMbpiaCatWiz.h"
#include "wizards/TrvReportWiz.h"
#include "wizards/TrvShortFormWiz.h"

namespace {

// The order of the template arguments is the page order, so the first class becomes page 0.
template<typename... Pages>
void add(QStringList names)
{
    RegisterFormWizardPages<Pages...>(std::move(names));
}

} // namespace

// No name may appear in two rows, since registering the later row would remove the earlier one.
// The names are in upper case because the lookup compares them exactly with an upper-cased name.
void RegisterInsurerReportWizards()
{
    add<TCigna1_Wiz1, TCigna1_Wiz2, TCigna1_wiz3>({QStringLiteral("CIGNA < 10 REPORT")});
    add<TShort_Wiz1, TShort_Wiz2>({QStringLiteral("SHORT FORM REPORT")});
    add<TnShort_Wiz1, TnShort_Wiz2>({QStringLiteral("TRV SHORT FORM REPORT")});
    // With a single page, page 0 is also the last, so Next on it ends the wizard.
    add<TTRV_TenDay_Wiz1>({QStringLiteral("10-DAY RESERVE"), QStringLiteral("TRV 10-DAY RESERVE REPORT")});
    add<TTRV_MBPIA_RFPW1, TTRV_MBPIA_RFPW2, TTRV_MBPIA_RFPW3, TTRV_MBPIA_RFPW4>(
        {QStringLiteral("TRV MBPIA REQUEST FOR PAYMENT")});
    add<TTRV_RFPW1, TTRV_RFPW2, TTRV_RFPW3>({QStringLiteral("TRV PAYMENT REQUEST FORM")});
    add<TTRV_MBPIA_CPRW1, TTRV_MBPIA_CPRW2>(
        {QStringLiteral("MBPIA CLAIM PROPERTY REPORT"), QStringLiteral("TRV/MBPIA CLAIM PROPERTY REPORT")});
    add<TTRV_MBPIA_48W1, TTRV_MBPIA_48W2, TTRV_MBPIA_48W3>(
        {QStringLiteral("TRV/MBPIA 48-HOUR REPORT"), QStringLiteral("TRV/MBPIA 48-HOUR RPT RSV STAT")});

    // The Tarvell short form, report and file jacket, the adjustment requests for payment
    // and the MBPIA catastrophe payment request.
    add<TTRV_SFW1, TTRV_SFW2>({QStringLiteral("TRV SHORT FORM")});
    add<TTRV_REPW1, TTRV_REPW2, TTRV_REPW3>({QStringLiteral("TRV REPORT")});
    // Both names open the same three pages; the factories are given only the owner and the live
    // flag, not the name that was asked for.
    add<TFTRVRFPW1, TFtrvrfpw2, TFtrvrfpw3>(
        {QStringLiteral("TRV FULL ADJUSTMENT RFP"), QStringLiteral("TRV CAT ADJUSTMENT RFP")});
    add<Ttrv_fcw1, Ttrv_fcw2>({QStringLiteral("TRV FILE JACKET")});
    add<TTRV_MBPIA_RFCPW1, TTRV_MBPIA_RFCPW2, TTRV_MBPIA_RFCPW3, TTRV_MBPIA_RFCPW4>(
        {QStringLiteral("MBPIA/TRV CAT PAYMENT REQUEST")});
}
