/*
 * Turns the current claim row and its phone book into a printed header and footer, and text into
 * Code 39 bars. The header gathers all its text rows first, through a memo kept between pages, and
 * then lays them out on tab stops. The footer measures from the bottom margin, which the header
 * raises, so on a page with both the header is drawn first. The bar code passes through three
 * stages: extended text, element widths, filled rectangles. State kept between calls is the
 * registered services and the two memos.
 */
#include "foundation/ReportHeader.h"

#include "foundation/ClaimRecords.h"
#include "foundation/DataRoot.h"
#include "foundation/Formatting.h"
#include "foundation/ProductHooks.h"
#include "foundation/StringTable.h"
#include "foundation/UserPrefs.h"
#include "platform/db/Table.h"
#include "platform/report/ReportCanvas.h"

#include <array>

using orv::report::ReportCanvas;

namespace {

// All pointers are null until SetReportHeaderServices replaces the whole set, so each accessor
// below tests its own pointer before the call.
ReportHeaderServices g_services;

QString brandName()
{
    return g_services.brandName ? g_services.brandName() : ProductCompanyName();
}

bool quenleyBrand()
{
    return g_services.quenleyBrand && g_services.quenleyBrand();
}

QImage companyLogo()
{
    return g_services.companyLogo ? g_services.companyLogo() : QImage();
}

// ---- the claim's values ----

// The field's text; a date field's text is "MM/DD/YYYY".
QString claimText(const char *field)
{
    // Without an open claims table, or without the field, the result is an empty text and not an
    // error; the header then still prints its label with an empty value.
    if (!FolderTable || !FolderTable->active())
        return QString();
    const orv::db::Field *f = FolderTable->findField(QLatin1String(field));
    return f ? f->asString() : QString();
}

QString lossStreet()
{
    if (!FolderTable || !FolderTable->active())
        return QString();
    return GetFieldLine(FolderTable->findField(QStringLiteral("Lstreet")), 0);
}

// "<city>, <state> <zip>", empty when there is no city.
QString cityLine(const QString &city, const QString &state, const QString &zip)
{
    // "Salem", "OR" and "97301" give "Salem, OR 97301". Without a city the joined text starts with
    // the comma, and the state and zip are then dropped too.
    const QString line = city + QStringLiteral(", ") + state + QLatin1Char(' ') + zip;
    return line.startsWith(QLatin1Char(',')) ? QString() : line;
}

QString lossCityLine()
{
    return cityLine(claimText("lCity"), claimText("lstate"), claimText("lzip"));
}

QString phoneBook(const QString &role, const char *field)
{
    return GetClaimPhoneBookField(role, QLatin1String(field), 0);
}

QString contactCityLine(const QString &role)
{
    return cityLine(phoneBook(role, "City 2"), phoneBook(role, "State 2"), phoneBook(role, "Zip 2"));
}

QString adjusterName()
{
    const QString first = claimText("ADJFirstName");
    const QString last = claimText("ADJLastName");
    // Without a first name the last name stands alone, so no blank is printed before it.
    return first.isEmpty() ? last : first + QLatin1Char(' ') + last;
}

QString companyChoice(int choice)
{
    // Has to stay in step with chosenRole: the name comes from the claim row here, the address
    // lines under it from the phone-book role chosen there. Values other than 1 and 2 mean the
    // carrier in both.
    switch (choice) {
    case 1: return claimText("ADJCompany");
    case 2: return claimText("ADJFirstName") + QLatin1Char(' ') + claimText("ADJLastName");
    default: return claimText("Carrier");
    }
}

QString chosenRole(int choice)
{
    switch (choice) {
    case 1: return QStringLiteral("AdjCompany");
    case 2: return QStringLiteral("Adjuster");
    default: return QStringLiteral("Carrier");
    }
}

using Row = std::array<QString, 4>;

// A value cell: ": " and the value, so that an empty value prints ": " alone.
QString v(const QString &value)
{
    // This prefix sets an empty value apart from a null cell: PrintReportHeader prints the first
    // and skips the tab of the second.
    return LoadStr(15044) + value;
}

QString label(const char *text)
{
    return QLatin1String(text);
}

// The rows of the header, empty cells null; every value is read before anything is drawn,
// so that a missing phone-book role stops the header before it is half printed.
std::vector<Row> headerRows(const QString &dateText)
{
    const QString none;
    const QString insured = GetClaimPartyName(1, false);
    // This layout takes its contact from the adjuster's role throughout and returns before the two
    // user preferences are read, so they have no effect on it.
    if (quenleyBrand()) {
        const QString role = QStringLiteral("Adjuster");
        return {
            {label("INSURED"), v(insured), label("COMPANY"), v(phoneBook(role, "Company"))},
            {label("LOCATION"), v(lossStreet()), none, v(phoneBook(role, "Address 2"))},
            {none, v(lossCityLine()), none, v(contactCityLine(role))},
            {label("POLICY NUMBER"), v(claimText("PolicyNumber")), label("ADJUSTER NAME"), v(adjusterName())},
            {label("OUR FILE NUMBER"), v(claimText("ClaimNumber")), label("OFFICE TELEPHONE"), v(phoneBook(role, "Phone 1"))},
            {label("DATE OF LOSS"), v(claimText("Dateofloss")), label("CELL"), v(phoneBook(role, "Phone 5"))},
            {label("DATE OF REPORT"), v(dateText), label("FAX"), v(phoneBook(role, "Phone 3"))},
            {none, none, label("EMAIL"), v(phoneBook(role, "Email"))},
        };
    }
    const int choice = ReadUserPrefInt(QStringLiteral("Header-Choice-Address"), 0);
    // Changes only the label of the name cell; the name under it is adjusterName() either way.
    const bool estimator = ReadUserPrefInt(QStringLiteral("Header-Choice-PEorA"), 0) != 0;
    const QString role = chosenRole(choice);
    // The labels here do not match the field names: "Verification Date" shows Dateofloss, "File
    // Number" shows PolicyNumber, "Case Number" shows UsersClaimName and "TOLK Office" shows
    // ClaimNumber.
    if (IsContractorEdition()) {
        return {
            {label("Client Name"), v(insured), label("Date Reported"), v(dateText)},
            {label("Address"), v(lossStreet()), label("Verification Date"), v(claimText("Dateofloss"))},
            {none, v(lossCityLine()), label("File Number"), v(claimText("PolicyNumber"))},
            {label("Attorney"), v(companyChoice(choice)), label("Case Number"), v(claimText("UsersClaimName"))},
            {none, v(phoneBook(role, "Address 2")), label("TOLK Office"), v(claimText("ClaimNumber"))},
            {none, v(contactCityLine(role)), label(estimator ? "Estimator Name" : "Technician Name"), v(adjusterName())},
        };
    }
    const QString nameLabel = label(estimator ? "ESTIMATOR NAME" : "ADJUSTER NAME");
    const QString claimant = GetClaimPartyName(4, false);
    // A claimant adds a row below the insured and moves the rest of the left column down by one,
    // while the right column keeps its order. That makes seven rows instead of six, the last with
    // no right half. In both layouts "CLAIM NUMBER" shows UsersClaimName, and ClaimNumber goes
    // under "OUR FILE NUMBER".
    if (claimant.isEmpty()) {
        return {
            {label("INSURED"), v(insured), label("DATE OF REPORT"), v(dateText)},
            {label("LOCATION"), v(lossStreet()), label("DATE OF LOSS"), v(claimText("Dateofloss"))},
            {none, v(lossCityLine()), label("POLICY NUMBER"), v(claimText("PolicyNumber"))},
            {label("COMPANY"), v(companyChoice(choice)), label("CLAIM NUMBER"), v(claimText("UsersClaimName"))},
            {none, v(phoneBook(role, "Address 2")), label("OUR FILE NUMBER"), v(claimText("ClaimNumber"))},
            {none, v(contactCityLine(role)), nameLabel, v(adjusterName())},
        };
    }
    return {
        {label("INSURED"), v(insured), label("DATE OF REPORT"), v(dateText)},
        {label("CLAIMANT"), v(claimant), label("DATE OF LOSS"), v(claimText("Dateofloss"))},
        {label("LOCATION"), v(lossStreet()), label("POLICY NUMBER"), v(claimText("PolicyNumber"))},
        {none, v(lossCityLine()), label("CLAIM NUMBER"), v(claimText("UsersClaimName"))},
        {label("COMPANY"), v(companyChoice(choice)), label("OUR FILE NUMBER"), v(claimText("ClaimNumber"))},
        {none, v(phoneBook(role, "Address 2")), nameLabel, v(adjusterName())},
        {none, v(contactCityLine(role)), none, none},
    };
}

} // namespace

QString ClaimFieldText(const char *field)
{
    return claimText(field);
}

void SetReportHeaderServices(const ReportHeaderServices &services)
{
    g_services = services;
}

namespace {

// The last page of a run that a memo was used for.
struct RunPage {
    const ReportCanvas *canvas = nullptr;
    const void *run = nullptr;
    int page = 0;

    // `report` is on a later page of that run.
    bool laterPage(const ReportCanvas &report) const
    {
        // The page must be strictly later. After a mark on page 4, page 5 may reuse the values,
        // but page 4 drawn again or a restart at page 1 may not. Page 0 means never marked. The
        // pointers are compared and never followed, so they may outlive what they pointed to.
        return canvas == &report && run == &report.pageStore() && page > 0 && report.currentPage() > page;
    }
    void mark(const ReportCanvas &report)
    {
        canvas = &report;
        run = &report.pageStore();
        page = report.currentPage();
    }
};

// The header's values of the last page drawn. Each header asks the claim's phone book
// several times, and each ask opens and scans the phone-book table: a report of some
// hundred pages spent more time there than in the rest of its drawing. The values of one
// run of one canvas for one claim stay the same, so a later page of that run takes them
// from here; a first page, another canvas, another run or another claim reads them anew.
struct HeaderMemo {
    RunPage used;
    QVariant claim;
    QString claimDir;
    // Part of the comparison because the date text is already built into the rows.
    QString dateText;
    std::vector<Row> rows;
};

HeaderMemo &headerMemo()
{
    // Lives as long as the program, so it carries over from one report to the next; the checks in
    // pageHeaderRows decide whether its contents still apply.
    static HeaderMemo memo;
    return memo;
}

QVariant currentClaimKey()
{
    // Two pages without an open claims table both yield a null key and compare equal.
    if (!FolderTable || !FolderTable->active())
        return QVariant();
    const orv::db::Field *id = FolderTable->findField(QStringLiteral("ClaimId"));
    return id ? id->value() : QVariant();
}

std::vector<Row> pageHeaderRows(const ReportCanvas &report, const QString &dateText)
{
    HeaderMemo &memo = headerMemo();
    const QVariant claim = currentClaimKey();
    const QString dir = GetClaimDir();
    // The claim's id and its directory both have to match, so a change of either one in the middle
    // of a run reads the values again.
    const bool same = memo.used.laterPage(report) && memo.claim == claim && memo.claimDir == dir
                      && memo.dateText == dateText;
    if (!same) {
        // Comes before the keys are stored. If reading the rows throws, the memo still holds the
        // old rows with their old keys and page, which belong together.
        memo.rows = headerRows(dateText);
        memo.claim = claim;
        memo.claimDir = dir;
        memo.dateText = dateText;
    }
    // Marked after a reuse as well, so that the next page is compared with the latest one drawn
    // and not with the page that filled the memo.
    memo.used.mark(report);
    return memo.rows;
}

// The footer's bar-code settings of the last page drawn. Each setting read opens and
// parses the user's settings file, page after page; within one run of one canvas they
// stay the same, and a first page, another canvas or another run reads them anew.
struct FooterSettings {
    RunPage used;
    bool barcode = false;
    int field = 0;
};

const FooterSettings &footerSettings(const ReportCanvas &report)
{
    static FooterSettings memo;
    if (!memo.used.laterPage(report)) {
        memo.barcode = ReadUserPrefBool(QStringLiteral("Barcode-Use"), false);
        // The field choice is read only when the bar code is on; otherwise the 2 is a filler that
        // PrintReportFooter does not look at.
        memo.field = memo.barcode ? ReadUserPrefInt(QStringLiteral("Barcode-FieldName"), 2) : 2;
    }
    memo.used.mark(report);
    return memo;
}

} // namespace

void PrintReportHeader(ReportCanvas &report, const QString &dateText)
{
    // Fetched before the canvas is touched, so a failure here leaves its font, tabs and margins as
    // they were.
    const std::vector<Row> rows = pageHeaderRows(report, dateText);
    const QImage logo = companyLogo();
    const bool quenley = quenleyBrand();

    report.pushFont();
    report.setFontName(LoadStr(15042));
    report.setFontSize(10);
    report.clearTabs();
    const double left = report.leftMargin();
    const double top = report.topMargin();
    const double w = report.pageWidth() - left - report.rightMargin();
    const int margin = 3;
    double frameHeight = 1.2;
    if (!logo.isNull()) {
        // Each half holds a label and a value column beside the 1.2 inches kept for the logo. With
        // w = 7.5, h is 3.15 and the columns are 0.75, 2.4, 1.3 and 1.85 wide, together the
        // remaining 6.3.
        const double h = (w - 1.2) / 2;
        report.setTab(left + 1.2, orv::report::Justify::Left, 0.75, margin);
        report.setTab(ReportCanvas::kAfterPrevious, orv::report::Justify::Left, h - 0.75, margin);
        report.setTab(ReportCanvas::kAfterPrevious, orv::report::Justify::Left, 1.3, margin);
        report.setTab(ReportCanvas::kAfterPrevious, orv::report::Justify::Left, h - 1.3, margin);
        report.setFontSize(quenley ? 8 : 9);
        if (quenley)
            frameHeight = 1.14;
    } else {
        // Without a logo the two halves share the full width: with w = 7.5 the columns are 0.9,
        // 2.85, 1.4 and 2.35.
        report.setTab(left, orv::report::Justify::Left, 0.9, margin);
        report.setTab(ReportCanvas::kAfterPrevious, orv::report::Justify::Left, w / 2 - 0.9, margin);
        report.setTab(ReportCanvas::kAfterPrevious, orv::report::Justify::Left, 1.4, margin);
        report.setTab(ReportCanvas::kAfterPrevious, orv::report::Justify::Left, w / 2 - 1.4, margin);
    }
    report.drawRect(left, top, report.pageWidth() - report.rightMargin(), top + frameHeight);
    // The image's box is 1 inch square and ends at left + 1.075, short of the first tab at left +
    // 1.2.
    if (!logo.isNull())
        report.drawImage(QRectF(QPointF(left + 0.075, top + 0.075), QPointF(left + 1.075, top + 1.075)), logo);
    report.gotoXY(left, top);
    report.newLine();
    for (const Row &row : rows) {
        for (const QString &text : row) {
            // An empty cell still has to use up its tab, or the cells after it would move one
            // column to the left.
            if (text.isEmpty())
                report.skipTab();
            else
                report.printTab(text);
        }
        report.newLine();
    }
    // Both changes add to the margins in force, so a second call without setting them back shifts
    // them again: with the 1.2 frame a top margin of 0.5 becomes 1.71, then 2.92. The frame above
    // has to be drawn first, as it uses the old margins.
    report.setTopMargin(report.topMargin() + frameHeight + 0.01);
    report.setBottomMargin(report.bottomMargin() + 0.3);
    report.home();
    report.popFont();
}

void PrintReportHeaderEx(ReportCanvas &report, int, const QString &dateText)
{
    PrintReportHeader(report, dateText);
}

void PrintReportFooter(ReportCanvas &report, const QString &rightText, const QString &leftText)
{
    report.pushFont();
    report.setFontName(LoadStr(15042));
    report.setFontSize(10);
    report.clearTabs();
    const double left = report.leftMargin();
    // On a page 11 high, a bottom margin of 0.5 that the header raised to 0.8 puts this line at
    // 10.2, the brand name at 10.45 and the captions at 10.55.
    const double line = report.pageHeight() - report.bottomMargin();
    report.gotoXY(left, line + 0.25);
    report.setBold(true);
    // The brand name and left text are printed at size 6; the size saved here comes back for the
    // right text and stays in force for the bar code's readable text.
    const double size = report.font().size;
    report.setFontSize(6);
    report.printLeft(brandName(), left + 0.01);
    report.gotoXY(left, line + 0.35);
    report.printLeft(leftText, left + 0.01);
    report.setFontSize(size);
    report.gotoXY(left, line + 0.35);
    report.printRight(rightText, report.pageWidth() - report.rightMargin() - 0.01);
    report.setBold(false);
    const FooterSettings &settings = footerSettings(report);
    if (settings.barcode) {
        const int field = settings.field;
        // 0 selects ClaimNumber, 1 PolicyNumber, and 2 or another value UsersClaimName.
        const QString value = claimText(field == 0 ? "ClaimNumber" : field == 1 ? "PolicyNumber" : "UsersClaimName");
        const double center = (left + report.pageWidth() - report.rightMargin()) / 2;
        PrintExtendedCode39(report, value, center, line + 0.35, 0.125, kCode39NarrowWidth, true);
    }
    report.popFont();
}

bool SetReportMargins(ReportCanvas &report, double top, double bottom, double left, double right)
{
    const QMarginsF border = report.minimumMargins();
    bool exact = true;
    const auto set = [&](double value, double minimum, void (ReportCanvas::*setter)(double)) {
        // 0 means leave the margin alone, so it does not affect the result. With a border of 0.25,
        // a value of 0.1 is set as 0.25 and the function returns false.
        if (value == 0)
            return;
        if (value < minimum)
            exact = false;
        (report.*setter)(std::max(value, minimum));
    };
    set(top, border.top(), &ReportCanvas::setTopMargin);
    set(bottom, border.bottom(), &ReportCanvas::setBottomMargin);
    set(left, border.left(), &ReportCanvas::setLeftMargin);
    set(right, border.right(), &ReportCanvas::setRightMargin);
    return exact;
}

// ---- Code 39 ----

namespace {

// The plain characters and their patterns: bar, space, bar, ... with 1 for a wide element.
struct Code39Char {
    char c;
    // Nine elements, five bars and four spaces; Code39Elements reads exactly nine, so a shorter
    // string would be read past its end.
    const char *pattern;
};
constexpr Code39Char kCode39[] = {
    {'0', "000110100"}, {'1', "100100001"}, {'2', "001100001"}, {'3', "101100000"}, {'4', "000110001"},
    {'5', "100110000"}, {'6', "001110000"}, {'7', "000100101"}, {'8', "100100100"}, {'9', "001100100"},
    {'A', "100001001"}, {'B', "001001001"}, {'C', "101001000"}, {'D', "000011001"}, {'E', "100011000"},
    {'F', "001011000"}, {'G', "000001101"}, {'H', "100001100"}, {'I', "001001100"}, {'J', "000011100"},
    {'K', "100000011"}, {'L', "001000011"}, {'M', "101000010"}, {'N', "000010011"}, {'O', "100010010"},
    {'P', "001010010"}, {'Q', "000000111"}, {'R', "100000110"}, {'S', "001000110"}, {'T', "000010110"},
    {'U', "110000001"}, {'V', "011000001"}, {'W', "111000000"}, {'X', "010010001"}, {'Y', "110010000"},
    {'Z', "011010000"}, {'-', "010000101"}, {'.', "110000100"}, {' ', "011000100"}, {'$', "010101000"},
    {'/', "010100010"}, {'+', "010001010"}, {'%', "000101010"}, {'*', "010010100"},
};

const char *code39Pattern(QChar ch)
{
    for (const Code39Char &c : kCode39)
        if (ch == QLatin1Char(c.c))
            return c.pattern;
    // Lower-case letters end here too, since the table holds capitals only; they have to pass
    // through extendedForm first.
    return nullptr;
}

// The plain form of each ASCII character in the extended set.
QString extendedForm(ushort u)
{
    // The tests run upward through the character codes, and each upper bound relies on the earlier
    // branches having returned. Their order therefore matters.
    if (u == 0)
        return QStringLiteral("%U");
    // Codes 1 to 26 become $A to $Z; a tab, code 9, gives $I.
    if (u <= 26)
        return QStringLiteral("$") + QChar(char16_t('A' + u - 1));
    // 27 to 31 become %A to %E.
    if (u <= 31)
        return QStringLiteral("%") + QChar(char16_t('A' + u - 27));
    // These stand for themselves. The test has to come before the next one, which would otherwise
    // catch the space, code 32, and turn it into a character below 'A'.
    if (u == ' ' || u == '-' || u == '.' || (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z'))
        return QString(QChar(u));
    // 33 to 44 become /A to /L. This covers '$', '%', '*' and '+', which are plain characters but
    // serve as prefixes or as start and stop: '$' gives /D and '*' gives /J.
    if (u <= 44)
        return QStringLiteral("/") + QChar(char16_t('A' + u - 33));
    if (u == '/')
        return QStringLiteral("/O");
    if (u == ':')
        return QStringLiteral("/Z");
    // Only 59 to 63 are left here, from ';' as %F to '?' as %J.
    if (u <= 63)
        return QStringLiteral("%") + QChar(char16_t('F' + u - 59));
    if (u == '@')
        return QStringLiteral("%V");
    // 91 to 95, from '[' as %K to '_' as %O.
    if (u <= 95)
        return QStringLiteral("%") + QChar(char16_t('K' + u - 91));
    if (u == '`')
        return QStringLiteral("%W");
    // Lower-case letters become + and the capital, so 'b' gives +B.
    if (u <= 122)
        return QStringLiteral("+") + QChar(char16_t('A' + u - 97));
    // 123 to 127 become %P to %T.
    if (u <= 127)
        return QStringLiteral("%") + QChar(char16_t('P' + u - 123));
    return QString();
}

} // namespace

QString ExtendedCode39Text(const QString &text)
{
    // "Ab-1" comes out as "A+B-1".
    QString out;
    for (const QChar ch : text)
        out += extendedForm(ch.unicode());
    return out;
}

std::vector<int> Code39Elements(const QString &text)
{
    std::vector<int> out;
    const auto add = [&out](const char *pattern) {
        // Nine elements and one gap make ten per character, so bars fall on even indexes
        // throughout, which PrintExtendedCode39 relies on. "A" with its start and stop has 3 × 9 +
        // 2 = 29 elements.
        if (!out.empty())
            out.push_back(1); // the gap between characters
        for (int k = 0; k < 9; ++k)
            out.push_back(pattern[k] == '1' ? 3 : 1);
    };
    add(code39Pattern(QLatin1Char('*')));
    // A '*' inside the text is left out because a reader would take it for the stop character.
    for (const QChar ch : text)
        if (ch != QLatin1Char('*'))
            if (const char *p = code39Pattern(ch))
                add(p);
    add(code39Pattern(QLatin1Char('*')));
    return out;
}

void PrintExtendedCode39(ReportCanvas &report, const QString &text, double centerX, double bottom, double barHeight,
                         double narrowWidth, bool readable)
{
    // Filtered once, so that the readable text and the bars hold the same characters.
    QString shown;
    for (const QChar ch : text)
        if (ch.unicode() < 128)
            shown += ch;
    const std::vector<int> elements = Code39Elements(ExtendedCode39Text(shown));
    int units = 0;
    for (int e : elements)
        units += e;
    double barBottom = bottom;
    if (readable) {
        // The text's descent ends at `bottom`, and the bars end one ascent above its baseline.
        // Both measures come from the current font, so the caller sets that first.
        const double baseline = bottom - report.fontDescent();
        report.gotoXY(centerX, baseline);
        report.printCenter(shown, centerX);
        barBottom = baseline - report.fontAscent();
    }
    // Half the total width to the left of the centre: 47 units of 0.01 start 0.235 before it.
    double x = centerX - units * narrowWidth / 2;
    for (size_t k = 0; k < elements.size(); ++k) {
        const double width = elements[k] * narrowWidth;
        // Odd elements are spaces; they only move x on.
        if (k % 2 == 0)
            report.fillRect(x, barBottom - barHeight, x + width, barBottom, Qt::black);
        x += width;
    }
}
