/*
 * Checks the report header, the footer with its Code 39 bar code, the margins and the bar-code
 * encoder by running reports on a canvas and reading back what its page store recorded. The
 * fixture makes one claim with a phone book, whose rows supply the company and adjuster lines. Bar
 * codes are checked by reading them: black fills become element widths, widths become plain
 * characters, and character pairs become full ASCII text. Header services and preferences are read
 * while printing, so a test sets them before its run.
 */
#include "foundation/ReportHeader.h"

#include "foundation/UserPrefs.h"
#include "foundation/tests/ClaimFixture.h"
#include "platform/core/Errors.h"
#include "platform/report/ReportCanvas.h"
#include "platform/report/tests/ReportTestUtil.h"
#include "platform/testsupport/TestSupport.h"

#include <QDate>

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <map>

using orv::db::Table;
using orv::report::PageStore;
using orv::report::ReportCanvas;
using orv::report::test::linesOf;
using orv::report::test::textsOf;

namespace {

using orv::test::addRow;

// ---- a small Code 39 reader for the printed bar codes ----

// The plain characters by their bar and space pattern (1 wide, 0 narrow).
const std::map<QString, QChar> &code39Patterns()
{
    // A character has nine elements, five bars with four spaces between them, and three of the
    // nine are wide. For "A", 100001001, these are the first bar, the third space and the last
    // bar. In $, /, + and % all three wide elements are spaces. The map is keyed by pattern
    // because the reader goes from pattern to character.
    static const std::map<QString, QChar> table = [] {
        const char *rows[][2] = {
            {"0", "000110100"}, {"1", "100100001"}, {"2", "001100001"}, {"3", "101100000"}, {"4", "000110001"},
            {"5", "100110000"}, {"6", "001110000"}, {"7", "000100101"}, {"8", "100100100"}, {"9", "001100100"},
            {"A", "100001001"}, {"B", "001001001"}, {"C", "101001000"}, {"D", "000011001"}, {"E", "100011000"},
            {"F", "001011000"}, {"G", "000001101"}, {"H", "100001100"}, {"I", "001001100"}, {"J", "000011100"},
            {"K", "100000011"}, {"L", "001000011"}, {"M", "101000010"}, {"N", "000010011"}, {"O", "100010010"},
            {"P", "001010010"}, {"Q", "000000111"}, {"R", "100000110"}, {"S", "001000110"}, {"T", "000010110"},
            {"U", "110000001"}, {"V", "011000001"}, {"W", "111000000"}, {"X", "010010001"}, {"Y", "110010000"},
            {"Z", "011010000"}, {"-", "010000101"}, {".", "110000100"}, {" ", "011000100"}, {"$", "010101000"},
            {"/", "010100010"}, {"+", "010001010"}, {"%", "000101010"}, {"*", "010010100"},
        };
        std::map<QString, QChar> t;
        for (const auto &r : rows)
            t[QLatin1String(r[1])] = QLatin1Char(r[0][0]);
        return t;
    }();
    return table;
}

// The plain characters between the start and stop characters of element widths; "?" for
// a character that cannot be read.
QString decodeElements(const std::vector<double> &widths)
{
    if (widths.empty())
        return QStringLiteral("?");
    // The narrowest element sets the scale, so the reader needs no absolute size. With widths of 1
    // and 3 the limit is 2, and only the 3 counts as wide.
    const double narrow = *std::min_element(widths.begin(), widths.end());
    QString out;
    // Nine elements and the gap to the next character make a step of ten, and the last character
    // has no gap after it. A message of three characters has 29 elements: k is 0, 10 and 20, and
    // 20 + 9 still fits.
    for (size_t k = 0; k + 9 <= widths.size(); k += 10) {
        QString pattern;
        for (size_t e = k; e < k + 9; ++e)
            pattern += widths[e] > narrow * 2 ? QLatin1Char('1') : QLatin1Char('0');
        const auto it = code39Patterns().find(pattern);
        out += it == code39Patterns().end() ? QLatin1Char('?') : it->second;
    }
    // A text without its start and stop characters is returned with a leading "?" and nothing
    // stripped, so the failure shows in the test's output. The size check keeps one lone asterisk
    // from counting as both start and stop.
    if (!out.startsWith(QLatin1Char('*')) || !out.endsWith(QLatin1Char('*')) || out.size() < 2)
        return QStringLiteral("?") + out;
    return out.mid(1, out.size() - 2);
}

// The full ASCII text of plain Code 39 characters in the extended form.
QString decodeExtended(const QString &plain)
{
    QString out;
    for (qsizetype i = 0; i < plain.size(); ++i) {
        const QChar c = plain[i];
        // These four characters shift the letter after them. At the very end there is no letter
        // left to shift, so the character stands for itself.
        if (QStringLiteral("$%/+").contains(c) && i + 1 < plain.size()) {
            // The letter's place in the alphabet, with A as 0, picks the result: $A gives code 1,
            // +B gives "b", and /J gives 33 + 9 = 42, the asterisk. A capital letter has to follow
            // the shift character, as n also indexes the table below.
            const int n = plain[++i].unicode() - 'A';
            if (c == QLatin1Char('$'))
                out += QChar(char16_t(n + 1));
            else if (c == QLatin1Char('+'))
                out += QChar(char16_t('a' + n));
            else if (c == QLatin1Char('/'))
                out += n == 25 ? QLatin1Char(':') : QChar(char16_t('!' + n));
            else {
                // The results of the % pairs are not one run of codes, so they need a table, with
                // 26 entries for the letters A to Z.
                static const char16_t percent[] = {27, 28, 29, 30, 31, ';', '<', '=', '>', '?', '[', '\\', ']', '^', '_',
                                                   '{', '|', '}', '~', 127, 0, '@', '`', 127, 127, 127};
                out += QChar(percent[n]);
            }
        } else {
            out += c;
        }
    }
    return out;
}

// The bar code drawn on a page: its bars are the black fills, read left to right.
QString readBarCode(const PageStore &store, int page = 1)
{
    // The left and right edge of each bar. A recorded fill line has the word, left, top, right,
    // bottom and colour, so these are fields 1 and 3; fills in another colour are ignored.
    std::vector<std::pair<double, double>> bars;
    for (const QString &line : linesOf(store, page, QStringLiteral("fill"))) {
        const QStringList f = line.split(QLatin1Char(' '));
        if (f.size() == 6 && f[5] == QLatin1String("#000000"))
            bars.emplace_back(f[1].toDouble(), f[3].toDouble());
    }
    // Sorting by left edge makes the reading independent of the order in which the bars were
    // drawn.
    std::sort(bars.begin(), bars.end());
    std::vector<double> widths;
    for (size_t k = 0; k < bars.size(); ++k) {
        // A space is the distance from the previous bar's right edge, so the list alternates and
        // both starts and ends with a bar. Bars from 0 to 1 and from 2 to 5 give the widths 1, 1,
        // 3.
        if (k > 0)
            widths.push_back(bars[k].first - bars[k - 1].second);
        widths.push_back(bars[k].second - bars[k].first);
    }
    // A page without black fills gives an empty text, which keeps "no bar code" apart from the "?"
    // of one that cannot be read.
    return bars.empty() ? QString() : decodeExtended(decodeElements(widths));
}

// ---- the fixture: one claim with its phone book ----

class ReportHeaderTest : public orv::test::OneClaimDataRoot {
protected:
    void SetUp() override
    {
        // Some values are chosen for the checks: the street has two lines, of which the header
        // prints only the first, and "cl-9/a" has small letters and a slash, which the bar code
        // can carry only in the extended form.
        makeClaim({"CLAIMS.DB"}, {"LOCALPB.DB"},
                  {{"ClaimId", 1},
                   {"ClaimNumber", "F-100"},
                   {"PolicyNumber", "HO-77"},
                   {"UsersClaimName", "cl-9/a"},
                   {"DateOfLoss", QDate(2026, 3, 4)},
                   {"LStreet", "12 Oak Lane\r\nRear"},
                   {"LCity", "Springfield"},
                   {"LState", "IL"},
                   {"LZip", "62701"},
                   {"Carrier", "Acme Mutual"},
                   {"AdjCompany", "Best Adjusters"},
                   {"ADJFirstName", "Pat"},
                   {"ADJLastName", "Lee"},
                   {"Primary Ins First Name", "Ann"},
                   {"Primary Ins Last Name", "Carter"}});
        // One flagged row for each role: carrier, adjusting company and adjuster. The carrier's
        // row has to stay the first, because two tests reach it with first(). Only the adjuster's
        // row has phone numbers and an e-mail address.
        auto pb = openClaimTable("LOCALPB.DB");
        addRow(*pb, {{"MTIndex", 1}, {"Carrier", true}, {"Company", "Acme Mutual"}, {"Address 2", "9 Insurer Way"},
                     {"City 2", "Chicago"}, {"State 2", "IL"}, {"Zip 2", "60601"}});
        addRow(*pb, {{"MTIndex", 2}, {"AdjCompany", true}, {"Company", "Best Adjusters"}, {"Address 2", "4 Field Rd"},
                     {"City 2", "Peoria"}, {"State 2", "IL"}, {"Zip 2", "61602"}});
        addRow(*pb, {{"MTIndex", 3}, {"Adjuster", true}, {"Company", "Best Adjusters"}, {"Address 2", "4 Field Rd"},
                     {"City 2", "Peoria"}, {"State 2", "IL"}, {"Zip 2", "61602"}, {"Phone 1", "555-0101"},
                     {"Phone 5", "555-0105"}, {"Phone 3", "555-0103"}, {"Email", "pat@best.example"}});
    }
    void TearDown() override
    {
        // The services are global and would outlast the test, so a logo or brand set by one test
        // would otherwise appear in the headers of the next.
        SetReportHeaderServices({});
        OneClaimDataRoot::TearDown();
    }
    // A Letter page with half-inch margins on which `print` runs.
    static PageStore run(const std::function<void(ReportCanvas &)> &print)
    {
        ReportCanvas canvas;
        canvas.setMargins(0.5, 0.5, 0.5, 0.5);
        canvas.onPrint = print;
        canvas.execute();
        return canvas.takePageStore();
    }
    static PageStore header()
    {
        // The report date is a fixed text, so the expected lines don't depend on the day the test
        // runs.
        return run([](ReportCanvas &r) { PrintReportHeader(r, QStringLiteral("05/06/2026")); });
    }
};

TEST_F(ReportHeaderTest, TheHeaderPrintsTheClaimInAFrameAndMovesTheMargins)
{
    double top = 0, bottom = 0;
    const PageStore store = run([&](ReportCanvas &r) {
        PrintReportHeader(r, QStringLiteral("05/06/2026"));
        top = r.topMargin();
        bottom = r.bottomMargin();
        EXPECT_EQ(r.tabCount(), 4); // the header's tabs stay set
        EXPECT_DOUBLE_EQ(r.tabStop(0).left, 0.5);
        EXPECT_DOUBLE_EQ(r.tabStop(1).width, 3.75 - 0.9);
        EXPECT_EQ(r.font().size, 10); // the caller's font again
        PrintReportHeaderEx(r, 99, QStringLiteral("05/06/2026")); // twice on one page: moved twice
        // Each header moves the top margin by 1.21, the frame's height of 1.2 plus a gap of 0.01,
        // and the bottom margin by 0.3. From 0.5 the top goes to 1.71 and then 2.92, the bottom to
        // 0.8 and then 1.1.
        EXPECT_NEAR(r.topMargin(), 0.5 + 2 * 1.21, 1e-9);
        EXPECT_NEAR(r.bottomMargin(), 0.5 + 2 * 0.3, 1e-9);
    });
    EXPECT_NEAR(top, 0.5 + 1.2 + 0.01, 1e-9);
    EXPECT_NEAR(bottom, 0.8, 1e-9);
    // The page holds two headers, and the first 21 texts are the first one. Empty cells leave no
    // text: six rows of four cells, less three blank labels, make 21.
    const QStringList texts = textsOf(store, 1).mid(0, 21);
    EXPECT_EQ(texts, QStringList({"INSURED", ": Ann Carter", "DATE OF REPORT", ": 05/06/2026",
                                  "LOCATION", ": 12 Oak Lane", "DATE OF LOSS", ": 03/04/2026",
                                  ": Springfield, IL 62701", "POLICY NUMBER", ": HO-77",
                                  "COMPANY", ": Acme Mutual", "CLAIM NUMBER", ": cl-9/a",
                                  ": 9 Insurer Way", "OUR FILE NUMBER", ": F-100",
                                  ": Chicago, IL 60601", "ADJUSTER NAME", ": Pat Lee"}));
    // The frame runs between the side margins, 0.5 to 8 on a page 8.5 wide, and from the old top
    // margin of 0.5 down to 1.7.
    EXPECT_TRUE(linesOf(store, 1, QStringLiteral("rect")).contains(QStringLiteral("rect 0.500 0.500 8.000 1.700")));
}

TEST_F(ReportHeaderTest, TheHeaderVariantsFollowTheClaimAndThePreferences)
{
    // A claimant adds a row; the preferences choose the company and the name label.
    setClaim({{"Claimant_First_Name", "Cal"}, {"Claimant_Last_Name", "Doe"}, {"LCity", ""}});
    // This choice replaces the carrier's name and address with those of the adjusting company; the
    // next one turns the label "ADJUSTER NAME" into "ESTIMATOR NAME".
    WriteUserPrefString("Header-Choice-Address", "1");
    WriteUserPrefString("Header-Choice-PEorA", "1");
    const PageStore store = header();
    // The claimant takes the second row on the left and moves the location and company down by
    // one, while the right column keeps its rows. The seventh row therefore has only the company's
    // city line.
    EXPECT_EQ(textsOf(store, 1), QStringList({"INSURED", ": Ann Carter", "DATE OF REPORT", ": 05/06/2026",
                                              "CLAIMANT", ": Cal Doe", "DATE OF LOSS", ": 03/04/2026",
                                              "LOCATION", ": 12 Oak Lane", "POLICY NUMBER", ": HO-77",
                                              ": ", "CLAIM NUMBER", ": cl-9/a", // no city: ": " alone
                                              "COMPANY", ": Best Adjusters", "OUR FILE NUMBER", ": F-100",
                                              ": 4 Field Rd", "ESTIMATOR NAME", ": Pat Lee",
                                              ": Peoria, IL 61602"}));
    // The extra row doesn't make the frame taller: it still ends at 1.7.
    EXPECT_TRUE(linesOf(store, 1, QStringLiteral("rect")).contains(QStringLiteral("rect 0.500 0.500 8.000 1.700")));

    // Choice 2: the adjuster's own name and phone-book row.
    WriteUserPrefString("Header-Choice-Address", "2");
    EXPECT_TRUE(textsOf(header(), 1).contains(QStringLiteral(": Pat Lee")));
}

TEST_F(ReportHeaderTest, ALogoMovesTheTabsRightAndTheBrandHasItsOwnRows)
{
    // Static, so that the lambda can read it without a capture; changing it later switches the
    // brand without setting the services again.
    static bool quenley = false;
    SetReportHeaderServices({nullptr, [] { return quenley; }, [] {
                                 QImage logo(8, 8, QImage::Format_RGB32);
                                 logo.fill(Qt::red);
                                 return logo;
                             }});
    double firstTab = 0;
    PageStore store = run([&](ReportCanvas &r) {
        PrintReportHeader(r, QStringLiteral("05/06/2026"));
        firstTab = r.tabStop(0).left;
    });
    // The logo is one inch square and stands 0.075 inside the frame's corner, from 0.575 to 1.575.
    // It moves the first tab from 0.5 to 1.7.
    EXPECT_DOUBLE_EQ(firstTab, 1.7);
    EXPECT_TRUE(linesOf(store, 1, QStringLiteral("image")).contains(QStringLiteral("image 0.575 0.575 1.575 1.575 8x8")));
    EXPECT_TRUE(linesOf(store, 1, QStringLiteral("font")).contains(QStringLiteral("font \"Arial\" 9 #000000")));

    // With the flag on, the header has eight rows in a smaller font and a frame that ends at 1.64.
    // It names the adjusting company though no preference asks for it, and adds contact lines from
    // the adjuster's phone-book row.
    quenley = true;
    store = header();
    const QStringList texts = textsOf(store, 1);
    EXPECT_EQ(texts.count(), 8 * 4 - 5); // eight rows, five cells empty
    EXPECT_EQ(texts.mid(0, 4), QStringList({"INSURED", ": Ann Carter", "COMPANY", ": Best Adjusters"}));
    EXPECT_EQ(texts.mid(texts.size() - 2), QStringList({"EMAIL", ": pat@best.example"}));
    EXPECT_TRUE(texts.contains(QStringLiteral(": 555-0105")));
    EXPECT_TRUE(linesOf(store, 1, QStringLiteral("rect")).contains(QStringLiteral("rect 0.500 0.500 8.000 1.640")));
    EXPECT_TRUE(linesOf(store, 1, QStringLiteral("font")).contains(QStringLiteral("font \"Arial\" 8 #000000")));
    // The variable keeps its value after the test, so a repeated run in the same process would
    // otherwise start with the brand on.
    quenley = false;
}

TEST_F(ReportHeaderTest, AMissingPhoneBookRoleStopsTheHeader)
{
    // With no preference set, the company lines come from the carrier's row, so deleting that row
    // makes the lookup fail, and the message has to name the role.
    Table pb(claimDir, "LOCALPB.DB");
    pb.open();
    pb.first();
    pb.deleteRecord(); // the carrier's row
    pb.close();
    try {
        header();
        FAIL() << "no error";
    } catch (const orv::Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Invalid Phone Book Field - Carrier"));
    }
}

TEST_F(ReportHeaderTest, EveryPageOfARunHasTheHeaderAndANewRunReadsThePhoneBookAgain)
{
    // The first page exists from the start, so two newPage calls make three pages, and the header
    // handler has to run for each of them.
    const auto threePages = [] {
        ReportCanvas canvas;
        canvas.setMargins(0.5, 0.5, 0.5, 0.5);
        canvas.onPrintHeader = [](ReportCanvas &page) { PrintReportHeader(page, QStringLiteral("05/06/2026")); };
        canvas.onPrint = [](ReportCanvas &r) {
            r.newPage();
            r.newPage();
        };
        canvas.execute();
        return canvas.takePageStore();
    };
    PageStore store = threePages();
    ASSERT_EQ(store.pages.size(), 3u);
    for (int page = 1; page <= 3; ++page) {
        EXPECT_TRUE(textsOf(store, page).contains(QStringLiteral(": 9 Insurer Way"))) << page;
        EXPECT_TRUE(textsOf(store, page).contains(QStringLiteral(": F-100"))) << page;
    }

    // The carrier moves and the claim gets another file number: the next report shows both
    // on every page.
    {
        auto pb = openClaimTable("LOCALPB.DB");
        pb->first();
        pb->edit();
        pb->fieldByName("Address 2")->setAsString("10 New Street");
        pb->post();
    }
    setClaim({{"ClaimNumber", "F-200"}});
    // A phone-book row or claim kept from the first report would still print the old street and
    // F-100 here.
    store = threePages();
    for (int page = 1; page <= 3; ++page) {
        EXPECT_TRUE(textsOf(store, page).contains(QStringLiteral(": 10 New Street"))) << page;
        EXPECT_TRUE(textsOf(store, page).contains(QStringLiteral(": F-200"))) << page;
    }
}

TEST_F(ReportHeaderTest, TheFooterPrintsTheBrandTheTextsAndTheBarCode)
{
    // Only the service that supplies the brand text is given; the footer has to print with the
    // other two null.
    SetReportHeaderServices({[] { return QStringLiteral("ORVANE"); }, nullptr, nullptr});
    const auto footer = [] {
        return run([](ReportCanvas &r) { PrintReportFooter(r, QStringLiteral("Statement of Loss"), QStringLiteral("Form SL-1 v2")); });
    };
    PageStore store = footer();
    const QStringList texts = linesOf(store, 1, QStringLiteral("text"));
    // The texts stand 0.01 inside the side margins: 0.5 + 0.01 = 0.51 on the left and 8 - 0.01 =
    // 7.99 on the right.
    EXPECT_EQ(texts, QStringList({"text L 0.510 10.750 \"ORVANE\"", "text L 0.510 10.850 \"Form SL-1 v2\"",
                                  "text R 7.990 10.850 \"Statement of Loss\""}));
    EXPECT_EQ(readBarCode(store), QString()); // no bar code unless asked for

    WriteUserPrefBool("Barcode-Use", true);
    struct Case {
        const char *fieldName;
        QString expected;
    };
    // 0 selects the file number, 1 the policy number and 2 the user's own claim name, which is
    // also the result for a value outside these, such as 7. In plain characters "cl-9/a" is
    // +C+L-9/O+A, so these cases test the extended form as well.
    for (const Case &c : {Case{"0", "F-100"}, Case{"1", "HO-77"}, Case{"2", "cl-9/a"}, Case{"7", "cl-9/a"}}) {
        WriteUserPrefString("Barcode-FieldName", QLatin1String(c.fieldName));
        store = footer();
        EXPECT_EQ(readBarCode(store), c.expected) << c.fieldName;
        EXPECT_TRUE(textsOf(store, 1).contains(c.expected)); // the readable text
    }
    // The bars are 0.125 high and centred between the margins.
    const QStringList bars = linesOf(store, 1, QStringLiteral("fill"));
    ASSERT_FALSE(bars.isEmpty());
    const QStringList first = bars.first().split(QLatin1Char(' '));
    const QStringList last = bars.last().split(QLatin1Char(' '));
    // Positions are recorded with three decimals, so the difference of two can be off by 0.001,
    // which the tolerance of 0.0015 allows for.
    EXPECT_NEAR(last[4].toDouble() - first[2].toDouble(), 0.125, 0.0015);
    // The margins are at 0.5 and 8, and (0.5 + 8) / 2 is 4.25.
    EXPECT_NEAR((first[1].toDouble() + last[3].toDouble()) / 2, 4.25, 0.0015);
    EXPECT_LE(last[4].toDouble(), 10.85);
}

// The bar-code settings are read once a run: every page of a run has the bar code they
// asked for at its start, and the next run on the same canvas follows the settings as
// they are then.
TEST_F(ReportHeaderTest, EachRunOfACanvasPrintsTheBarCodeItsSettingsAskFor)
{
    // One canvas serves all the cases, unlike in run(), so settings left over from an earlier run
    // would show.
    ReportCanvas canvas;
    canvas.setMargins(0.5, 0.5, 0.5, 0.5);
    canvas.onPrintFooter = [](ReportCanvas &r) { PrintReportFooter(r, QStringLiteral("Page"), QStringLiteral("Form")); };
    canvas.onPrint = [](ReportCanvas &r) {
        r.newPage();
        r.newPage();
    };
    struct Case {
        const char *use, *field;
        QString expected;
    };
    // The order turns the bar code on, changes its field and turns it off again, so both an old
    // switch and an old field would be noticed. In the last case only the switch differs from the
    // run before.
    for (const Case &c : {Case{"FALSE", "0", QString()}, Case{"TRUE", "0", "F-100"}, Case{"TRUE", "1", "HO-77"},
                          Case{"FALSE", "1", QString()}}) {
        WriteUserPrefString("Barcode-Use", QLatin1String(c.use));
        WriteUserPrefString("Barcode-FieldName", QLatin1String(c.field));
        canvas.execute();
        const PageStore store = canvas.takePageStore();
        ASSERT_EQ(store.pageCount(), 3);
        for (int page = 1; page <= 3; ++page)
            EXPECT_EQ(readBarCode(store, page), c.expected) << c.use << " " << c.field << " page " << page;
    }
}

TEST_F(ReportHeaderTest, MarginsAreKeptWithinWhatThePrinterCanPrint)
{
    ReportCanvas canvas;
    // QMarginsF takes left, top, right and bottom, so only the left minimum of 0.6 is above the
    // 0.5 asked for below. That margin is raised, and the result is false.
    canvas.setMinimumMargins(QMarginsF(0.6, 0.25, 0.25, 0.25));
    canvas.setMargins(1, 1, 1, 1);
    EXPECT_FALSE(SetReportMargins(canvas, 0.5, 0.5, 0.5, 0.5));
    EXPECT_EQ(canvas.leftMargin(), 0.6);
    EXPECT_EQ(canvas.topMargin(), 0.5);
    // The second argument is the bottom margin here, not the top as in QMarginsF. The result is
    // true because 0.75 is above the minimum and nothing had to be raised.
    EXPECT_TRUE(SetReportMargins(canvas, 0, 0.75, 0, 0));
    EXPECT_EQ(canvas.bottomMargin(), 0.75);
    EXPECT_EQ(canvas.leftMargin(), 0.6); // 0 leaves a margin alone
    EXPECT_EQ(canvas.topMargin(), 0.5);
}

TEST(Code39Test, EveryAsciiCharacterSurvivesTheExtendedSet)
{
    // Known bar codes: the start character and "A" as narrow (1) and wide (11) modules.
    const auto modules = [](const QString &plain) {
        QString out;
        const std::vector<int> e = Code39Elements(plain);
        // Elements at even places are bars and those at odd places spaces. A wide element has the
        // value 3 but is written as two modules, to match the notation of the known pattern.
        for (size_t k = 0; k < e.size(); ++k)
            out += QString(e[k] == 3 ? 2 : 1, k % 2 == 0 ? QLatin1Char('1') : QLatin1Char('0'));
        return out;
    };
    // Code39Elements adds the start and stop characters itself, so "A" gives three blocks of
    // twelve modules, six narrow elements and three wide ones of two, with a one-module gap
    // between the blocks.
    EXPECT_EQ(modules(QStringLiteral("A")), QStringLiteral("100101101101" "0" "110101001011" "0" "100101101101"));

    QString all;
    for (int c = 0; c < 128; ++c)
        all += QChar(char16_t(c));
    const QString plain = ExtendedCode39Text(all);
    std::vector<double> widths;
    for (int e : Code39Elements(plain))
        widths.push_back(e);
    // The reader above has its own tables, so a wrong pattern or pair in the encoder shows up as a
    // difference here.
    EXPECT_EQ(decodeExtended(decodeElements(widths)), all);
    // The small "b" becomes +B, and the asterisk becomes /J because a plain one would be read as
    // start or stop. Capitals, digits, the hyphen and the space stay single characters.
    EXPECT_EQ(ExtendedCode39Text(QStringLiteral("Ab-1 \u00e9*")), QStringLiteral("A+B-1 /J")); // é dropped
}

} // namespace
