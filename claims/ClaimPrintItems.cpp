/*
 * Lays out the claim's notebook and assignment sheets on a report canvas. The notebook item keeps
 * its own table open from BeginPrint to EndPrint, and the header, body and footer between them
 * read the row found at the start. The sheets hold no such state: they read the current row of
 * FolderTable, the claim's phone book and the claim's tables as they print. Their cells go through
 * SheetWriter, where a column layout must be set before the cells that fill it. Registration at
 * start-up connects all of this to the report program and to the main window's command.
 */
#include "claims/ClaimPrintItems.h"

#include "appcore/ClaimCommandServices.h"
#include "appcore/Edition.h"
#include "appcore/ProgInfo.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/ClaimRecords.h"
#include "foundation/CommonData.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/Formatting.h"
#include "foundation/ReportHeader.h"
#include "foundation/SafeOps.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/Table.h"
#include "platform/report/ReportCanvas.h"
#include "printing/Mtprtq.h"

#include <QDate>
#include <QLabel>
#include <QVBoxLayout>

using orv::report::Justify;
using orv::report::ReportCanvas;

namespace {

constexpr int kMsgId = 999;

QString shortDate(const QDate &date)
{
    return date.toString(QStringLiteral("MM/dd/yyyy"));
}

// The layout and the label are children of the item, so Qt deletes them with it and nobody else
// has to free them.
void optionsText(QWidget *item, const QString &text)
{
    auto *layout = new QVBoxLayout(item);
    auto *label = new QLabel(text, item);
    label->setObjectName(QStringLiteral("NoOptionsLabel"));
    layout->addWidget(label);
}

} // namespace

// ---------------------------------------------------------------- notebook

TForm_NoteBookPrint::TForm_NoteBookPrint(QWidget *parent) : TForm_ORVPrint(parent)
{
    setObjectName(QStringLiteral("Form_NoteBookPrint"));
    optionsText(this, QStringLiteral("No Options for NoteBook Printing"));
}

TForm_NoteBookPrint::~TForm_NoteBookPrint() = default;

// Must run before the header, body and footer: they test m_found and then read m_books without a
// check of their own. A failed open raises before the search, so m_found is not set by it.
void TForm_NoteBookPrint::BeginPrint()
{
    m_books = std::make_unique<orv::db::Table>(GetClaimDir(), QStringLiteral("Books.DB"));
    AbortIfFailed(SafeOpen(m_books.get(), kMsgId));
    // A notebook deleted since the list was made prints nothing, not another notebook.
    m_found = m_books->findKey({RecordID});
}

void TForm_NoteBookPrint::EndPrint()
{
    if (m_books) {
        // The table is released and m_found cleared before a failed close is raised. After a
        // failure the item is therefore back in its unopened state, and a second EndPrint does
        // nothing.
        const bool failed = SafeClose(m_books.get(), kMsgId);
        m_books.reset();
        m_found = false;
        AbortIfFailed(failed);
    }
}

void TForm_NoteBookPrint::PrintHeader(ReportCanvas &report)
{
    if (!m_found)
        return;
    // Print takes the left and right edges of the notebook text from these margins, so a change
    // here also changes where its lines wrap.
    SetReportMargins(report, 0.5, 0.5, 0.5, 0.5);
    PrintReportHeader(report, shortDate(QDate::currentDate()));
    report.newLine();
    // The title and description fonts are set between pushFont and popFont, so the notebook text
    // that follows does not inherit their size or weight.
    report.pushFont();
    report.setFontName(QStringLiteral("Arial"));
    report.setBold(true);
    report.setFontSize(20);
    report.adjustLine();
    report.printCenter(QStringLiteral("CLAIM NOTEBOOK"), report.pageWidth() / 2);
    report.setFontSize(16);
    report.setBold(false);
    report.newLine();
    report.newLine();
    report.printLeft(m_books->fieldByName(QStringLiteral("Description"))->asString(), report.leftMargin());
    report.newLine();
    report.popFont();
    report.adjustLine();
    report.newLine();
}

void TForm_NoteBookPrint::Print(ReportCanvas &report)
{
    if (!m_found)
        return;
    orv::report::MemoBuffer memo(m_books->fieldByName(QStringLiteral("BookData"))->asString());
    memo.setPrintStart(report.leftMargin());
    memo.setPrintEnd(report.pageWidth() - report.rightMargin());
    int lines = report.memoLines(memo);
    // Prints page by page while the text is longer than the room left. With 130 lines and 50 free
    // on each page, the loop prints 50 and then 50 more, and the last 30 are left to the call
    // after the loop. The same memo object must serve all the calls, because it keeps the place
    // reached.
    while (lines > report.linesLeft()) {
        const int fit = std::max(0, report.linesLeft());
        lines -= report.printMemo(memo, fit);
        report.newPage();
    }
    report.printMemo(memo);
}

void TForm_NoteBookPrint::PrintFooter(ReportCanvas &report)
{
    if (!m_found)
        return;
    PrintReportFooter(report, QStringLiteral("Page: ") + QString::number(PageNumber),
                      QStringLiteral("NBK-1/") + GetVersionString());
}

// ---------------------------------------------------------------- loss control sheet

namespace {

// An unfilled phone number can be stored as this bare input mask instead of as empty text;
// phoneText turns it into an empty string.
const QString kEmptyPhone = QStringLiteral("(   )   -");

// Writes captioned cells from left to right across the current tab layout. W is the width between
// the margins and is measured once, in the constructor, so the margins must be set before a
// SheetWriter is made. On a page 8.5 wide with margins of 0.5, W is 7.5.
class SheetWriter {
public:
    explicit SheetWriter(ReportCanvas &report) : r(report), W(report.pageWidth() - report.leftMargin() - report.rightMargin()) {}

    ReportCanvas &r;
    double W;

    // Two caption and value pairs side by side. The captions take 2.8 together and the values
    // share the rest: with W at 7.5 each value gets 2.35. The right border of the second cell
    // draws the line between the two halves.
    void fourColumns()
    {
        r.clearTabs();
        const double value = (W - 2.8) / 2;
        r.setTab(r.leftMargin(), Justify::Left, 1.4);
        r.setTab(ReportCanvas::kAfterPrevious, Justify::Left, value, 0, orv::report::BoxRight);
        r.setTab(ReportCanvas::kAfterPrevious, Justify::Left, 1.4, 5);
        r.setTab(ReportCanvas::kAfterPrevious, Justify::Left, value);
    }
    // The line is the top border of one empty cell as wide as the text area. This replaces the
    // column tabs, so a layout must be set again before further cells; separator does that with
    // fourColumns.
    void rule()
    {
        r.clearTabs();
        r.setTab(r.leftMargin(), Justify::Left, W, 0, orv::report::BoxTop);
        r.printTab(QString());
    }
    void twoColumns()
    {
        r.clearTabs();
        r.setTab(r.leftMargin(), Justify::Left, 1.4);
        r.setTab(ReportCanvas::kAfterPrevious, Justify::Left, W - 1.4);
    }
    // Fixed widths that do not follow W: 1.5 + 1.5 + 0.75 + 1.5 + 1.5 = 6.75, which must fit
    // between the margins. The narrow third cell is a gap and needs an empty cell printed into it,
    // or the deductible would move one column to the left.
    void fiveColumns()
    {
        r.clearTabs();
        r.setTab(r.leftMargin(), Justify::Left, 1.5);
        r.setTab(ReportCanvas::kAfterPrevious, Justify::Right, 1.5);
        r.setTab(ReportCanvas::kAfterPrevious, Justify::Left, 0.75);
        r.setTab(ReportCanvas::kAfterPrevious, Justify::Left, 1.5);
        r.setTab(ReportCanvas::kAfterPrevious, Justify::Right, 1.5);
    }
    // Leaves bold off, whatever it was before, so the value cell after a caption prints in normal
    // weight.
    void label(const QString &text)
    {
        r.setBold(true);
        r.printTab(text);
        r.setBold(false);
    }
    void pair(const QString &caption, const QString &value)
    {
        label(caption);
        r.printTab(value);
    }
    void row(const QString &l1, const QString &v1, const QString &l2, const QString &v2)
    {
        pair(l1, v1);
        pair(l2, v2);
        r.newLine();
    }
    void separator()
    {
        r.newLine();
        r.newLine();
        rule();
        r.newLine();
        fourColumns();
    }
    // Sets name, size and weight together, so nothing carries over from the previous block. The
    // line is adjusted last, once the new size is known.
    void font(double size, bool bold = false)
    {
        r.setFontName(QStringLiteral("Arial"));
        r.setFontSize(size);
        r.setBold(bold);
        r.adjustLine();
    }
    // Centres on the text area, not on the page, so the text stays in the middle of the columns
    // even when the left and right margins differ.
    void centred(const QString &text)
    {
        r.printCenter(text, r.leftMargin() + W / 2);
        r.newLine();
    }
    // Ruled lines to the foot of the page, a label cell before each.
    void notesRules(const QString &firstLabel)
    {
        twoColumns();
        pair(firstLabel, QString(66, QLatin1Char('_')));
        r.newLine();
        // The labelled line prints whatever room is left; the further ones stop when less than one
        // full line remains, so the rules do not run past the foot of the page. Nothing can follow
        // them on the page.
        while (r.linesLeft() >= 1) {
            pair(QString(), QString(66, QLatin1Char('_')));
            r.newLine();
        }
    }
};

// Reads whatever row FolderTable stands on, so the table must be open and on the claim being
// printed.
QString claimText(const char *field)
{
    return FolderTable->fieldByName(QLatin1String(field))->asString();
}

// Spaces are ignored only for the comparison; a real number is returned exactly as stored.
QString phoneText(const QString &phone)
{
    return phone.trimmed() == kEmptyPhone ? QString() : phone;
}

QString claimPhone(const char *field)
{
    return phoneText(claimText(field));
}

// A missing date gives empty text, which callers test in order to print underscores in its place.
QString claimDate(const char *field)
{
    const QDate date = FolderTable->fieldByName(QLatin1String(field))->asDate();
    return date.isValid() ? shortDate(date) : QString();
}

QString lineOf(const QString &text, int line)
{
    const QStringList lines = QString(text).remove(QLatin1Char('\r')).split(QLatin1Char('\n'));
    return line < lines.size() ? lines[line] : QString();
}

void printCoverages(SheetWriter &s)
{
    orv::db::Table coverage(GetClaimDir(), QStringLiteral("Coverage.db"));
    AbortIfFailed(SafeOpen(&coverage, kMsgId));
    // Closes the table on every way out of the function, including when a later failed open raises
    // from inside the loop.
    SafeCloseScope closeCoverage(&coverage);
    s.fiveColumns();
    auto text = [&coverage](const char *field) { return coverage.fieldByName(QLatin1String(field))->asString(); };
    int printed = 0;
    // Stops after six coverages or at the end of the table, whichever comes first; later rows are
    // not printed.
    for (coverage.first(); !coverage.eof() && printed < 6; coverage.next(), ++printed) {
        s.label(text("Description"));
        s.r.printTab(FormatMoneyText(coverage.fieldByName(QStringLiteral("LimitAmount"))->asFloat()));
        s.r.printTab(QString());
        // The type decides the last two cells: 1 prints an amount, 2 a percentage and 3 the name
        // of the coverage that includes the deductible. With another value the two cells stay
        // empty and the row still ends normally.
        switch (coverage.fieldByName(QStringLiteral("DeductibleType"))->asInteger()) {
        case 1:
            s.pair(QStringLiteral("Deductible:"),
                   FormatMoneyText(coverage.fieldByName(QStringLiteral("DeductibleAmount"))->asFloat()));
            break;
        case 2:
            s.pair(QStringLiteral("Deductible %:"), text("DeductiblePercent"));
            break;
        case 3: {
            const int parent = coverage.fieldByName(QStringLiteral("Deductibleparent"))->asInteger();
            // A second table object on the same file, so that the search cannot move the row the
            // outer loop stands on. With a parent of 4 it looks for the row whose
            // UniqueTransaction is 4 and prints that row's Description, or an empty name when
            // there is none.
            orv::db::Table lookup(GetClaimDir(), QStringLiteral("Coverage.db"));
            AbortIfFailed(SafeOpen(&lookup, kMsgId));
            SafeCloseScope closeLookup(&lookup);
            const QVariant name = lookup.lookup(QStringLiteral("UniqueTransaction"), {parent}, QStringLiteral("Description"));
            s.pair(QStringLiteral("Incl. In Coverage"), name.isNull() ? QString() : name.toString());
            break;
        }
        default:
            break;
        }
        s.r.newLine();
    }
    s.r.newLine();
}

} // namespace

// Prints strictly from top to bottom, so the order of the calls is the layout. The caller must
// have set the margins. The notes lines come last because they use up the rest of the page.
void PrintLossControlSheet(ReportCanvas &report)
{
    SheetWriter s(report);
    report.home();
    s.font(16);
    s.centred(claimText("AdjCompany"));
    s.font(12);
    s.centred(QStringLiteral("Adjuster Assignment"));
    s.centred(QStringLiteral("Loss Control Sheet"));
    report.newLine();
    s.font(16);
    s.fourColumns();
    s.pair(QStringLiteral("Our File #:"), claimText("ClaimNumber"));
    report.newLine();
    report.newLine();
    s.font(12);
    s.fourColumns();
    s.row(QStringLiteral("Client:"), claimText("Carrier"), QStringLiteral("Agency:"), claimText("Agency"));
    s.row(QStringLiteral("Client Phone:"), claimPhone("CarrierPhone"), QStringLiteral("Agent:"),
          GetClaimPhoneBookName(QStringLiteral("Agent")));
    s.row(QStringLiteral("Client Fax:"), phoneText(GetClaimPhoneBookField(QStringLiteral("Carrier"), QStringLiteral("Phone 3"), 0)),
          QStringLiteral("Agent Phone:"), phoneText(GetClaimPhoneBookField(QStringLiteral("Agent"), QStringLiteral("Phone 1"), 0)));
    // The empty left pair still fills its two cells; without it the agent's fax would print in the
    // left half of the sheet.
    s.row(QString(), QString(), QStringLiteral("Agent Fax:"),
          phoneText(GetClaimPhoneBookField(QStringLiteral("Agent"), QStringLiteral("Phone 3"), 0)));
    s.separator();
    s.row(QStringLiteral("Type of Loss:"), claimText("TypeOfLoss"), QStringLiteral("Date Received:"), claimDate("dreceived"));
    s.row(QStringLiteral("Date of Loss:"), claimDate("DateOfLoss"), QStringLiteral("Date Assigned:"), claimDate("DAssigned"));
    s.row(QStringLiteral("Cat. #:"), claimText("CatNumber"), QStringLiteral("Adjuster:"),
          FormatPersonNameFields(FolderTable, QStringLiteral("ADJFirstname"), QStringLiteral("ADJInitial"), true,
                                 QStringLiteral("ADJLastname")));
    s.row(QStringLiteral("Client Claim #:"), claimText("UsersClaimName"), QStringLiteral("Adjuster Phone:"),
          phoneText(GetClaimPhoneBookField(QStringLiteral("Adjuster"), QStringLiteral("Phone 1"), 0)));
    s.row(QString(), QString(), QStringLiteral("Adjuster Fax:"),
          phoneText(GetClaimPhoneBookField(QStringLiteral("Adjuster"), QStringLiteral("Phone 3"), 0)));
    s.separator();

    const QString lossStreet = claimText("Lstreet");
    const QString loss1 = lineOf(lossStreet, 0), loss2 = lineOf(lossStreet, 1);
    const QString lossCity = FormatCityStateZipFields(FolderTable, QStringLiteral("lCity"), QStringLiteral("lstate"),
                                                      QStringLiteral("lzip"));
    const QString workPhone = claimPhone("Primary Ins Work Phone");
    const QString workExt = claimText("Primary Ins Work Ext").trimmed();
    s.row(QStringLiteral("Insured:"), GetClaimPartyName(1, true), QStringLiteral("Home Phone:"),
          claimPhone("Primary Ins Home Phone"));
    // The word "Ext:" appears only when there is an extension, so a number without one is not
    // followed by a bare caption.
    s.row(QStringLiteral("Loss Address:"), loss1, QStringLiteral("Business Phone:"),
          workExt.isEmpty() ? workPhone : workPhone + QStringLiteral(" Ext: ") + workExt);
    s.row(QString(), loss2, QStringLiteral("Fax Phone:"), claimPhone("Primary Ins Fax"));
    s.row(QString(), lossCity, QString(), QString());
    const QString mailStreet = claimText("Primary Ins Street");
    QString mail1 = lineOf(mailStreet, 0), mail2 = lineOf(mailStreet, 1);
    QString mailCity = FormatCityStateZipFields(FolderTable, QStringLiteral("Primary Ins City"),
                                                QStringLiteral("Primary Ins State"), QStringLiteral("Primary Ins Zip"));
    // The mailing address is blanked only when both street lines and the city line equal those of
    // the loss address. If the street is the same but the ZIP code differs, all three lines print.
    // The captions print either way.
    if (mail1 == loss1 && mail2 == loss2 && mailCity == lossCity)
        mail1.clear(), mail2.clear(), mailCity.clear();
    s.row(QStringLiteral("Mailing Address:"), mail1, QString(), QString());
    s.row(QStringLiteral("(if different)"), mail2, QString(), QString());
    s.row(QString(), mailCity, QString(), QString());
    s.separator();
    s.row(QStringLiteral("Policy #:"), claimText("PolicyNumber"), QStringLiteral("Start:"), claimDate("policyfrom"));
    s.row(QStringLiteral("Type:"), claimText("typeofpolicy"), QStringLiteral("End:"), claimDate("policyto"));
    report.newLine();
    printCoverages(s);
    s.fourColumns();
    s.row(QStringLiteral("Mortgagee 1:"), claimText("Mortgagee1"), QStringLiteral("Mortgagee 2:"), claimText("Mortgagee2"));
    s.separator();
    // A date not yet entered prints as 19 underscores, leaving a line to write on.
    const QString blankDate(19, QLatin1Char('_'));
    const QString contacted = claimDate("dcontacted"), inspected = claimDate("dinspected");
    s.row(QStringLiteral("Date Contacted:"), contacted.isEmpty() ? blankDate : contacted, QStringLiteral("Date Inspected:"),
          inspected.isEmpty() ? blankDate : inspected);
    s.notesRules(QStringLiteral("Adjuster Notes:"));
}

void PrintLossControlFooter(ReportCanvas &report)
{
    PrintReportFooter(report, QString(), QStringLiteral("Loss Control-1/") + GetVersionString());
}

// ---------------------------------------------------------------- estimate assignment sheet

namespace {

// Applied to text of all kinds, not only phones. An empty value, one of spaces only or a bare
// phone mask becomes 20 underscores; anything else passes through unchanged.
QString orBlank(const QString &value)
{
    const QString shown = phoneText(value);
    return shown.trimmed().isEmpty() ? QString(20, QLatin1Char('_')) : shown;
}

// Picks the mortgagee by its MTIndex: the sheet asks for -7 for the first mortgage company and -8
// for the second. An index of -7 builds the filter "(MTIndex = -7)".
QString mortgageeField(int index, const char *field)
{
    return GetFilteredClaimPhoneBookField(QStringLiteral("Mortgagee"), QStringLiteral("(MTIndex = %1)").arg(index),
                                          QLatin1String(field), 0);
}

// With no filter the phone book entry is chosen by role alone. Mortgagees need the filter, because
// two of them share one role.
QString partyCityStateZip(const QString &role, const QString &filter = QString())
{
    auto field = [&](const char *name) {
        return filter.isEmpty() ? GetClaimPhoneBookField(role, QLatin1String(name), 0)
                                : GetFilteredClaimPhoneBookField(role, filter, QLatin1String(name), 0);
    };
    return FormatCityStateZip(field("City 2"), field("State 2"), field("Zip 2"));
}

// The estimate's deductible when it overrides the coverage's; `missing` when there is no
// estimate to ask.
QString estimateDeductible(bool &missing)
{
    missing = false;
    // UserDeductible counts only while ORDeductible is set; otherwise the result is empty,
    // whatever amount the row holds.
    auto fromRow = [](orv::db::DataSet *estimate) {
        if (!estimate->fieldByName(QStringLiteral("ORDeductible"))->asBoolean())
            return QString();
        return FormatMoneyText(estimate->fieldByName(QStringLiteral("UserDeductible"))->asFloat());
    };
    // An estimate that is already open is asked first, at its current row. Only without one is the
    // claim's own Estimate.db opened, and then its first row is used.
    if (EstimateTable && EstimateTable->active() && !EstimateTable->isEmpty())
        return fromRow(EstimateTable);
    orv::db::Table estimate(GetClaimDir(), QStringLiteral("Estimate.db"));
    // Tested before opening, so a claim that has no estimate table yet counts as having no
    // estimate instead of raising a failed open.
    if (!estimate.exists()) {
        missing = true;
        return {};
    }
    AbortIfFailed(SafeOpen(&estimate, kMsgId));
    SafeCloseScope closeEstimate(&estimate);
    if (estimate.isEmpty()) {
        missing = true;
        return {};
    }
    const QString value = fromRow(&estimate);
    missing = value.isEmpty();
    return value;
}

} // namespace

// Uses the same cells as the loss control sheet, but its rows go through orBlank, so that missing
// values leave underscores to write on. The caller sets the margins here too.
void PrintEstimateAssignmentSheet(ReportCanvas &report)
{
    SheetWriter s(report);
    report.home();
    s.font(16, true);
    s.centred(claimText("Contractor"));
    s.font(14, true);
    s.centred(QStringLiteral("ESTIMATE ASSIGNMENT SHEET"));
    s.font(12);
    s.fourColumns();
    auto row = [&s](const QString &l1, const QString &v1, const QString &l2, const QString &v2) {
        s.row(l1, orBlank(v1), l2, orBlank(v2));
    };
    // Restores the 12 point font and the four columns after each heading, so the rows of a section
    // do not depend on what was printed before it.
    auto section = [&s](const QString &title) {
        s.r.newLine();
        s.font(14, true);
        s.centred(title);
        s.font(12);
        s.fourColumns();
    };
    row(QStringLiteral("Our File #:"), claimText("ClaimNumber"), QStringLiteral("Estimate Type:"), claimText("TypeOfClaim"));
    row(QStringLiteral("Estimator:"), GetClaimPhoneBookName(QStringLiteral("MT Bool")), QStringLiteral("Date Received:"),
        claimDate("DReceived"));
    row(QStringLiteral("Contacted:"), claimDate("DContacted"), QStringLiteral("Date Inspected:"), claimDate("dInspected"));

    section(QStringLiteral("CONTACT/CLIENT INFORMATION"));
    const QString ext = claimText("Primary Ins Work Ext").trimmed();
    row(QStringLiteral("Contact/Client:"), GetClaimPartyName(1, true), QStringLiteral("Home Phone:"),
        claimPhone("Primary Ins Home Phone"));
    // Trimming after the join matters: with neither phone nor extension, the joining space alone
    // would remain. Trimmed, the value is empty and prints as underscores.
    row(QStringLiteral("Address:"), claimText("LStreet"), QStringLiteral("Work Phone:"),
        (claimPhone("Primary Ins Work Phone") + QLatin1Char(' ') + ext).trimmed());
    row(QString(), FormatCityStateZipFields(FolderTable, QStringLiteral("LCity"), QStringLiteral("LState"), QStringLiteral("LZip")),
        QStringLiteral("Fax:"), claimPhone("Primary Ins Fax"));

    section(QStringLiteral("MORTGAGE INFORMATION"));
    row(QStringLiteral("1st Mortg. Co:"), claimText("Mortgagee1"), QStringLiteral("2nd Mortg. Co:"), claimText("Mortgagee2"));
    row(QStringLiteral("Address:"), mortgageeField(-7, "Address 2"), QStringLiteral("Address:"), mortgageeField(-8, "Address 2"));
    const QString m1 = QStringLiteral("(MTIndex = -7)"), m2 = QStringLiteral("(MTIndex = -8)");
    row(QString(), partyCityStateZip(QStringLiteral("Mortgagee"), m1), QString(),
        partyCityStateZip(QStringLiteral("Mortgagee"), m2));
    row(QStringLiteral("Phone Number:"), mortgageeField(-7, "Phone 1"), QStringLiteral("Phone Number:"),
        mortgageeField(-8, "Phone 1"));
    row(QStringLiteral("Fax:"), mortgageeField(-7, "Phone 3"), QStringLiteral("Fax:"), mortgageeField(-8, "Phone 3"));

    section(QStringLiteral("INSURANCE INFORMATION"));
    const QString adjCo = QStringLiteral("AdjCompany"), adjuster = QStringLiteral("Adjuster"), carrier = QStringLiteral("Carrier");
    row(QStringLiteral("Adjusting Co:"), claimText("AdjCompany"), QStringLiteral("Adjuster:"),
        FormatPersonNameFields(FolderTable, QStringLiteral("AdjFirstName"), QStringLiteral("AdjInitial"), true,
                               QStringLiteral("AdjLastName")));
    row(QStringLiteral("Address:"), GetClaimPhoneBookField(adjCo, QStringLiteral("Address 2"), 0), QStringLiteral("Phone:"),
        GetClaimPhoneBookField(adjuster, QStringLiteral("Phone 2"), 0));
    row(QString(), partyCityStateZip(adjCo), QStringLiteral("Fax:"), GetClaimPhoneBookField(adjuster, QStringLiteral("Phone 3"), 0));
    row(QStringLiteral("Carrier:"), claimText("Carrier"), QStringLiteral("Claim #:"), claimText("UsersClaimName"));
    row(QStringLiteral("Address:"), GetClaimPhoneBookField(carrier, QStringLiteral("Address 2"), 0), QStringLiteral("Phone:"),
        claimPhone("CarrierPhone"));
    row(QString(), partyCityStateZip(carrier), QStringLiteral("Fax:"), GetClaimPhoneBookField(carrier, QStringLiteral("Phone 3"), 0));
    bool missing = false;
    const QString deductible = estimateDeductible(missing);
    // Fills only the left half of the line and does not go through orBlank, so the choice between
    // underscores and the amount is made here.
    s.pair(QStringLiteral("Deductible:"), missing ? QString(20, QLatin1Char('_')) : deductible);
    report.newLine();

    report.newLine();
    s.font(14, true);
    s.centred(QStringLiteral("COMMENTS"));
    s.font(12);
    s.twoColumns();
    // Fills the rest of the page with writing lines and stops before the foot, so this block has
    // to stay last.
    while (report.linesLeft() >= 1) {
        s.pair(QString(), QString(66, QLatin1Char('_')));
        report.newLine();
    }
}

void PrintEstimateAssignmentFooter(ReportCanvas &report)
{
    PrintReportFooter(report, QString(), QStringLiteral("Estimate Assignment-1/") + GetVersionString());
}

TForm_LossControlPrint::TForm_LossControlPrint(QWidget *parent) : TForm_ORVPrint(parent)
{
    setObjectName(QStringLiteral("Form_LossControlPrint"));
    optionsText(this, QStringLiteral("No Options for Loss Conrol Sheet Printing"));
}

// PrintFooter makes the same edition test, and the two must be changed together, or a sheet would
// carry the footer of the other one.
void TForm_LossControlPrint::Print(ReportCanvas &report)
{
    if (CurrentEdition() == Edition::Contractor)
        PrintEstimateAssignmentSheet(report);
    else
        PrintLossControlSheet(report);
}

void TForm_LossControlPrint::PrintFooter(ReportCanvas &report)
{
    if (CurrentEdition() == Edition::Contractor)
        PrintEstimateAssignmentFooter(report);
    else
        PrintLossControlFooter(report);
}

void TForm_PrtLCS::PrintSheet(QWidget *owner)
{
    Q_UNUSED(owner);
    // Without an open claim there is no current row for the sheet to read, so the command ends
    // quietly before a report is set up.
    if (!FolderTable || !FolderTable->active() || FolderTable->isEmpty())
        return;
    TDBReportSystem system;
    PrepareReport(system);
    system.ExecuteForUser(CurrentUserName, CurrentUserID);
}

// The job name is read at once, but the sheet reads its fields when the print event runs, so
// FolderTable must stay on the same claim until then. Claim number 1042 gives the name "1042 -
// LCS". There is no edition test here: the loss control sheet prints in every edition.
void TForm_PrtLCS::PrepareReport(TDBReportSystem &system)
{
    system.DefaultName = claimText("ClaimNumber") + QStringLiteral(" -  LCS");
    system.Report.onPrint = [](ReportCanvas &report) {
        SetReportMargins(report, 0.5, 0.5, 0.5, 0.5);
        PrintLossControlSheet(report);
    };
    system.Report.onPrintFooter = &PrintLossControlFooter;
}

void RegisterClaimPrintItems()
{
    // Registers a maker, not a form: each call builds a new one, so two notebooks in one report do
    // not share a table or a found flag.
    RegisterPrintItemClass(ptNoteBook, {QStringLiteral("TForm_NoteBookPrint"),
                                        [](const TSourceIdent &) { return std::make_unique<TForm_NoteBookPrint>(); },
                                        {}});
    RegisterPrintItemClass(ptLossControl, {QStringLiteral("TForm_LossControlPrint"),
                                           [](const TSourceIdent &) { return std::make_unique<TForm_LossControlPrint>(); },
                                           {}});
    // Changes one member in a copy of the current services and hands the whole set back, so that
    // commands registered by others are kept. Starting from an empty set would lose them.
    ClaimCommandServices services = GetClaimCommandServices();
    services.printLossControlSheet = [](QWidget *owner) { TForm_PrtLCS::PrintSheet(owner); };
    SetClaimCommandServices(services);
}
