// The print manager's flood audit: the first building estimate and the flood forms of a
// flood claim checked against the flood program's rules, printed when something is found.

#include "printing/GPrint.h"

#include "printing/FormAnswers.h"

#include "estimate/EstimatingEnvironment.h"
#include "foundation/ClaimRecords.h"
#include "foundation/CurrentUser.h"
#include "foundation/Formatting.h"
#include "foundation/ProductHooks.h"
#include "foundation/ReportHeader.h"
#include "foundation/SafeOps.h"
#include "platform/core/MessageService.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"
#include "platform/report/MemoBuffer.h"
#include "platform/report/ReportCanvas.h"

#include <QApplication>

using orv::report::Justify;
using orv::report::ReportCanvas;

namespace {

constexpr int kMsgId = 999;
const QString kCRLF = QStringLiteral("\r\n");

// Shows the wait cursor for the lifetime of the object. Qt keeps override cursors on a stack, so
// each set needs exactly one restore; the destructor does it on every way out of the scope,
// exceptions included. Copying is ruled out because a copy would restore a second time.
class HourGlass {
public:
    HourGlass() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~HourGlass() { QApplication::restoreOverrideCursor(); }
    HourGlass(const HourGlass &) = delete;
    HourGlass &operator=(const HourGlass &) = delete;
};

// Adds up the named fields of the row the data set stands on, so the caller must have placed the
// cursor on a record first.
double sumOf(const orv::db::DataSet &row, std::initializer_list<const char *> names)
{
    double sum = 0;
    for (const char *name : names)
        sum += row.fieldByName(QLatin1String(name))->asFloat();
    return sum;
}

// An answer of the form item's prompt named `name` (upper-cased) is "X".
bool answerChecked(const QString &prompt, const QString &text, const QString &name)
{
    // Names and values are parallel lists, and the loop stops at the shorter one, so a name
    // without an answer counts as not checked. The prompt's names are upper-cased before the
    // comparison but the argument is not, so callers must pass it in upper case.
    QStringList names, values;
    TInterpreter2::ListPromptAnswers(prompt, text, names, values);
    for (int i = 0; i < names.size() && i < values.size(); ++i)
        if (names[i].toUpper() == name && values[i].toUpper() == QLatin1String("X"))
            return true;
    return false;
}

// Lays out the two columns, item number and description, over the full width between the margins.
// On a page 8.5 wide with margins of 0.5 the width is 7.5, so the description column gets 7.0. The
// heading is boxed on all sides and shaded; the rows below have side lines alone, so that they
// read as one continuous table.
void setFloodTabs(ReportCanvas &report, bool heading)
{
    using namespace orv::report;
    report.clearTabs();
    const double width = report.pageWidth() - report.leftMargin() - report.rightMargin();
    const int lines = heading ? BoxAll : BoxLeft | BoxRight;
    const int shade = heading ? 10 : 0;
    report.setTab(report.leftMargin(), Justify::Center, 0.5, 5, lines, shade);
    report.setTab(ReportCanvas::kAfterPrevious, Justify::Left, width - 0.5, 5, lines, shade);
}

void printFloodHeading(ReportCanvas &report)
{
    setFloodTabs(report, true);
    report.setBold(true);
    report.printTab(QStringLiteral("Item"));
    report.printTab(QStringLiteral("Description"));
    report.setBold(false);
    report.newLine();
    // Leaves the row tabs in force after the heading. FloodPrint takes the position of the item
    // number from them, so a heading must be printed before the items.
    setFloodTabs(report, false);
}

} // namespace

// Fills the audit's member flags and amounts in three passes: the estimate totals against the
// structure's values, the replacement cost terms of the current estimate, and the flood forms of
// the claim. FloodAuditItems and FloodChecksClick read nothing but these members, so this has to
// run before them. A pass that finds no data leaves its flags false.
void TForm_GPrint::RunFloodChecks()
{
    HourGlass hourGlass;
    // Results of an earlier run are cleared first, since the passes below mostly set flags and do
    // not lower them.
    StructureRCV = EstimateRCV = StructureACV = EstimateACV = 0;
    FiftyPercentRule = RCVOverValue = ACVOverValue = RCApplies = RCQualifies = GeneralProperty = Seasonal =
        CoverageDiscrepancy = RCAdvisory = false;
    const QString claimFolder = CurrentClaimPrintSource().ClaimFolder;

    {
        orv::db::Table estimates(claimFolder, QStringLiteral("Estimate.db"));
        AbortIfFailed(SafeOpen(&estimates, kMsgId));
        SafeCloseScope close(&estimates);
        // The filter leaves the estimates of type 2, and since there is no loop, the first of them
        // alone is checked.
        estimates.setFilterRecord(
            [](orv::db::DataSet &row) { return row.fieldByName(QStringLiteral("EstimateType"))->asInteger() == 2; });
        estimates.setFiltered(true);
        estimates.first();
        if (!estimates.eof()) {
            StructureRCV = estimates.fieldByName(QStringLiteral("VRCV"))->asFloat();
            // The estimate total is the sum of five amounts of the record, while the structure's
            // value is a single field. The ACV figures below are built the same way.
            EstimateRCV = sumOf(estimates, {"RCV", "O_RCV", "P_RCV", "ADD_RCV", "ST_RCV"});
            StructureACV = estimates.fieldByName(QStringLiteral("VACV"))->asFloat();
            EstimateACV = sumOf(estimates, {"ACV", "O_ACV", "P_ACV", "ADD_ACV", "ST_ACV"});
            // The test against 0.1 comes first so that a structure without a value does not cause
            // a division by zero. An estimate of 60,000 on a structure of 100,000 gives 0.6 and
            // sets the flag.
            FiftyPercentRule = StructureRCV > 0.1 && EstimateRCV / StructureRCV > 0.5;
            RCVOverValue = EstimateRCV > StructureRCV;
            ACVOverValue = EstimateACV > StructureACV;
        }
    }

    // This pass reads the current row of EstimateTable, the member table, and not the record found
    // above. When coverage is not applied to that estimate, RCApplies and RCQualifies stay false,
    // which also keeps the advisory and the RCV item out of the audit.
    if (EstimateTable && EstimateTable->active() && !EstimateTable->eof() &&
        EstimateTable->fieldByName(QStringLiteral("ApplyCoverage"))->asBoolean()) {
        const qint32 coverageId = EstimateTable->fieldByName(QStringLiteral("Coverage"))->asInteger();
        const bool forceRCC = EstimateTable->fieldByName(QStringLiteral("ForceRCC"))->asBoolean();
        orv::db::Table coverage(EstimateTable->databaseName(), QStringLiteral("Coverage.db"));
        AbortIfFailed(SafeOpen(&coverage, kMsgId));
        SafeCloseScope close(&coverage);
        if (coverage.locate(QStringLiteral("UniqueTransaction"), {coverageId})) {
            RCApplies = EstimateTable->fieldByName(QStringLiteral("RCCApplies"))->asBoolean();
            // Coinsurance is a percentage. A value of 200,000 at 80 gives a threshold of
            // 160,000.00: a limit of 160,000 qualifies, while with 150,000 the estimate's ForceRCC
            // setting decides.
            const double threshold =
                RoundPlaces(EstimateTable->fieldByName(QStringLiteral("VRCV"))->asFloat() *
                                EstimateTable->fieldByName(QStringLiteral("Coinsurance"))->asFloat() / 100,
                            2);
            // A threshold of zero must not count as reached, as a limit of zero would then
            // qualify; that case also falls back to ForceRCC.
            RCQualifies = (coverage.fieldByName(QStringLiteral("ActualLimit"))->asFloat() >= threshold && threshold > 0)
                              ? true
                              : forceRCC;
        }
    }

    bool proof = false, preliminary = false;
    // A claim without a folder or a form table has no forms to check, so the pass is skipped
    // instead of failing on the open.
    if (!claimFolder.isEmpty() && orv::db::tableExists(claimFolder, QStringLiteral("Form.db"))) {
        orv::db::Table forms(claimFolder, QStringLiteral("Form.db"));
        AbortIfFailed(SafeOpen(&forms, kMsgId));
        SafeCloseScope close(&forms);
        for (forms.first(); !forms.eof(); forms.next()) {
            const qint32 id = forms.fieldByName(QStringLiteral("UniqueTransaction"))->asInteger();
            if (id <= 0)
                continue;
            const QString description = forms.fieldByName(QStringLiteral("Description"))->asString();
            // For the proof of loss it is enough that the form exists. The preliminary report has
            // its items read as well, because the answers matter there. Both descriptions are
            // compared exactly, including case.
            if (description == QLatin1String("NFIP RC Proof of Loss"))
                proof = true;
            if (description != QLatin1String("NFIP Preliminary Report"))
                continue;
            orv::db::Table items(claimFolder, QStringLiteral("FormItem.db"));
            AbortIfFailed(SafeOpen(&items, kMsgId));
            SafeCloseScope closeItems(&items);
            // Links the items to their form: the Index of an item holds the UniqueTransaction of
            // the form. The id is captured by value and belongs to this turn of the loop.
            items.setFilterRecord(
                [id](orv::db::DataSet &row) { return row.fieldByName(QStringLiteral("Index"))->asInteger() == id; });
            items.setFiltered(true);
            for (items.first(); !items.eof(); items.next()) {
                const QString prompt = items.fieldByName(QStringLiteral("Prompt"))->asString();
                const QString text = items.fieldByName(QStringLiteral("Text"))->asString();
                const QString upper = prompt.toUpper();
                // The search in the raw prompt picks out the items worth parsing. A field that is
                // merely present is not enough, so answerChecked then asks for an "X" as its
                // answer.
                if (upper.contains(QLatin1String("SEASONAL RESIDENCE X")) &&
                    answerChecked(prompt, text, QStringLiteral("SEASONAL RESIDENCE X")))
                    Seasonal = true;
                if (upper.contains(QLatin1String("GEN PROP FORM X")) &&
                    answerChecked(prompt, text, QStringLiteral("GEN PROP FORM X")))
                    GeneralProperty = true;
            }
            // Set for the form itself, whether or not it has items or checked answers.
            preliminary = true;
        }
    }
    // Both forms and at least one of the two options are needed. RCAdvisory is decided inside this
    // branch, so it cannot appear without CoverageDiscrepancy.
    if (proof && preliminary && (GeneralProperty || Seasonal)) {
        CoverageDiscrepancy = true;
        RCAdvisory = RCQualifies && RCApplies;
    }
}

// Turns the flags into the texts of the report, one string per numbered row, in a fixed order. The
// conditions here match the test for issues in FloodChecksClick. A new check has to be added in
// both places, or the audit would print an empty table or report that nothing was found.
QStringList TForm_GPrint::FloodAuditItems() const
{
    QStringList items;
    const auto m = [](double v) { return FormatMoneyText(v); };
    if (FiftyPercentRule)
        items << kCRLF + QStringLiteral("The total building estimate amount (") + m(EstimateRCV) +
                     QStringLiteral(") is 50% or greater ") + QStringLiteral("than the total replacement cost (") +
                     m(StructureRCV) + QStringLiteral(") of this structure.") + kCRLF + kCRLF +
                     QStringLiteral("The National Flood Insurance Program requires that a ") +
                     QStringLiteral("Preliminary Damage Assessment (PDA) Report be ") +
                     QStringLiteral("completed and submitted.") + kCRLF + kCRLF +
                     QStringLiteral("Please complete a PDA report for this claim.") + kCRLF + kCRLF;
    if (CoverageDiscrepancy) {
        // CoverageDiscrepancy needs one of the two options, so at least one of the paragraphs
        // below is added, and both when both are checked.
        QString text = QStringLiteral("\r\nThe system has detected a possible coverage discrepancy in this claim file.\r\n");
        if (GeneralProperty)
            text += QStringLiteral("In the \"NFIP Preliminary Report\" Form, the Form Field has the ") +
                    QStringLiteral("\"General Property\" option checked.") + kCRLF;
        if (Seasonal)
            text += QStringLiteral("In the \"NFIP Preliminary Report\" Form, the Occupancy Field has the ") +
                    QStringLiteral("\"Seasonal\" option checked.") + kCRLF;
        text += kCRLF + QStringLiteral("Please be sure this structure and occupancy qualifies ") +
                QStringLiteral("for Replacement Cost Coverage prior to the execution ") +
                QStringLiteral("of the NFIP RC Proof of Loss.") + kCRLF + kCRLF +
                QStringLiteral("This is a system advisory message.") + kCRLF + kCRLF;
        items << text;
    }
    if (RCAdvisory)
        items << QStringLiteral(
            "\r\nYou have a NFIP RC Proof of Loss and a NFIP Preliminary Report form in the claim file. Either the "
            "General Property or Seasonal option was checked in the NFIP Preliminary Report. In addition the Building "
            "Estimate qualifies for Replacement Cost Coverage. \r\n\r\nPlease verify that the Estimate Print settings "
            "for Replacement Cost are correct; based on the coverage type, structure, and occupancy. \r\n\r\nThis is a "
            "system advisory message. \r\n\r\n");
    // Shared wording for the ACV and RCV items. The call to arg binds tighter than +, so it fills
    // just the literal it is attached to; that is why every piece with a %1 has an arg of its own.
    const auto overValue = [&](const char *kind, double estimate, double structure) {
        const QString k = QLatin1String(kind);
        return kCRLF + QStringLiteral("The total %1 building estimate amount ").arg(k) + m(estimate) +
               QStringLiteral(" is greater than the ") + QStringLiteral("total %1 value of the structure ").arg(k) +
               m(structure) + QStringLiteral(".") + kCRLF + kCRLF +
               QStringLiteral("The National Flood Insurance Program does not pay %1 claims greater than ").arg(k) +
               QStringLiteral("the %1 value of the structure.").arg(k) + kCRLF + kCRLF +
               QStringLiteral("Please re-check the valuation of the structure or adjust the %1 ").arg(k) +
               QStringLiteral("estimate amount accordingly.") + kCRLF + kCRLF;
    };
    if (ACVOverValue)
        items << overValue("ACV", EstimateACV, StructureACV);
    // The RCV excess is reported only when replacement cost applies and the estimate qualifies for
    // it, while the ACV excess above stands on its own.
    if (RCVOverValue && RCApplies && RCQualifies)
        items << overValue("RCV", EstimateRCV, StructureRCV);
    return items;
}

// setFloodTabs subtracts the margins set here from the page width, so a change of these values
// also changes the width of the description column.
void TForm_GPrint::FloodPrintHeader(ReportCanvas &report)
{
    SetReportMargins(report, 0.5, 0.5, 0.5, 0.5);
    report.home();
    PrintReportHeader(report, GetEstimateDateText(EstimateTable));
}

void TForm_GPrint::FloodPrintFooter(ReportCanvas &report)
{
    PrintReportFooter(report, QStringLiteral("Page: %1").arg(FloodPageNumber),
                      QStringLiteral("Flood Estimate Audit-1/") + ProductVersionText());
    // Counted up after the number is printed. FloodChecksClick starts it at 1, so a second audit
    // begins again with page 1.
    ++FloodPageNumber;
}

void TForm_GPrint::FloodPrint(ReportCanvas &report)
{
    report.newLine();
    report.newLine();
    orv::report::ReportFont title;
    title.family = QStringLiteral("Arial");
    title.size = 20;
    title.bold = true;
    // The title font is set between push and pop so that the table below prints in the font used
    // before.
    report.pushFont();
    report.setFont(title);
    report.adjustLine();
    report.printCenter(QStringLiteral("Flood Claim Electronic Audit"), report.pageWidth() / 2);
    report.popFont();
    report.newLine();
    report.adjustLine();
    report.newLine();
    report.newLine();
    report.newLine();
    printFloodHeading(report);
    int number = 0;
    for (const QString &text : FloodAuditItems()) {
        orv::report::MemoBuffer memo(text);
        report.setMemoTabs(memo, 1, 1);
        report.printLeft(QString::number(++number), report.tabStop(0).left + 0.2);
        report.printMemo(memo, -1, true);
    }
    if (report.linesLeft() < 3) {
        report.newPage();
        printFloodHeading(report);
    }
}

// Runs the checks and prints the report if one of them found something. Without issues a message
// is shown and the report system is left untouched.
void TForm_GPrint::FloodChecksClick()
{
    RunFloodChecks();
    const bool issues = FiftyPercentRule || CoverageDiscrepancy || RCAdvisory || ACVOverValue ||
                        (RCVOverValue && RCApplies && RCQualifies);
    if (!issues) {
        orv::Messages().messageDlg(QStringLiteral("No Flood Audit item issues found at this time"),
                                   orv::MsgDlgType::Information, orv::mbOK);
        return;
    }
    ReportCanvas &report = ReportSystem1->Report;
    // The canvas belongs to ReportSystem1 and not to this audit, so its four handlers are copied
    // before they are replaced. onNewPage is emptied so that a handler set for another report does
    // not run on the audit's pages.
    const auto saved = std::make_tuple(report.onPrint, report.onNewPage, report.onPrintHeader, report.onPrintFooter);
    report.onNewPage = nullptr;
    report.onPrint = [this](ReportCanvas &r) { FloodPrint(r); };
    report.onPrintHeader = [this](ReportCanvas &r) { FloodPrintHeader(r); };
    report.onPrintFooter = [this](ReportCanvas &r) { FloodPrintFooter(r); };
    FloodPageNumber = 1;
    // Puts the saved handlers back. It is called on success and on failure, because handlers left
    // behind would print the audit in the next report that uses this canvas and would keep a
    // pointer to this object.
    const auto restore = [&] {
        std::tie(report.onPrint, report.onNewPage, report.onPrintHeader, report.onPrintFooter) = saved;
    };
    try {
        ReportSystem1->ExecuteForUser(CurrentUserName, CurrentUserID);
    } catch (...) {
        restore();
        throw;
    }
    restore();
}
