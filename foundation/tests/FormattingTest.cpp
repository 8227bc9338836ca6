/*
 * Tests the shared routines that turn values into text and back: rounding, money, measures, names,
 * addresses, blanks, memo fields and the paths of the data root. Most are plain functions, checked
 * with tables of inputs and exact results. The memo and claim-party tests need a real table, which
 * a fixture creates in a temporary folder and leaves on a new record. The claim-party and path
 * tests also set global state, the folder table and the session's alias, and undo it themselves at
 * their end.
 */
#include "foundation/DataRoot.h"
#include "foundation/Formatting.h"
#include "foundation/VCommon.h"
#include "platform/core/Errors.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"
#include "platform/testsupport/TestSupport.h"

#include <QDir>
#include <gtest/gtest.h>

#include <limits>

#include <cmath>

using namespace orv::db;

namespace {

// 1.005 is stored as slightly less than 1.005, so multiplying by 100 and rounding would give 1.0.
// Working from the shortest text that reads back as the same number, "1.005", finds a true half
// and gives 1.01.
TEST(RoundPlaces, RoundsTheShortestDecimalTextHalfAwayFromZero)
{
    struct Case {
        double value;
        // A negative count rounds to the left of the decimal point: 1250.0 at -2 becomes 1300.0.
        int places;
        double expected;
    } cases[] = {
        // Halves that binary floating point holds just below or above the half.
        {1.005, 2, 1.01},
        {2.675, 2, 2.68},
        {-0.125, 2, -0.13},
        {1234567.895, 2, 1234567.9},
        {0.285, 2, 0.29},
        {-2.675, 2, -2.68},
        {1.0049999, 2, 1.0},
        {0.1 + 0.2, 2, 0.3},
        {9.995, 2, 10.0},
        {-9.995, 2, -10.0},
        {0.5, 0, 1.0},
        {-0.5, 0, -1.0},
        {2.45, 1, 2.5},
        {0.0049, 2, 0.0},
        {0.005, 2, 0.01},
        {1234.5678, 3, 1234.568},
        {1250.0, -2, 1300.0},
        // Values that already have no more decimals stay as they are.
        {12.34, 2, 12.34},
        {100.0, 2, 100.0},
        {1e300, 2, 1e300},
    };
    // Compared exactly, without a tolerance: the result must be the very double that the decimal
    // literal gives, as 0.3 for 0.1 + 0.2.
    for (const Case &c : cases)
        EXPECT_EQ(RoundPlaces(c.value, c.places), c.expected) << c.value << " to " << c.places;

    // A result of zero is never negative, so it never prints as "-0.00".
    EXPECT_FALSE(std::signbit(RoundPlaces(-0.001, 2)));
    // NaN passes through instead of raising an error.
    EXPECT_TRUE(std::isnan(RoundPlaces(std::nan(""), 2)));
}

TEST(TextConversion, MoneyAndNumberTexts)
{
    // The dollar sign and the commas are dropped before the number is read, and halves round away
    // from zero: "$1,234.565" gives 1234.57. An empty text counts as zero.
    EXPECT_EQ(ParseMoneyRounded("$1,234.565", 2), 1234.57);
    EXPECT_EQ(ParseMoneyRounded("", 2), 0.0);
    EXPECT_EQ(ParseMoneyRounded("-$2.675", 2), -2.68);
    EXPECT_THROW(ParseMoneyRounded("12a", 2), orv::EConvertError);

    // Stricter than the money routines: surrounding spaces, a sign and an exponent are accepted,
    // but an empty text is an error and not zero.
    EXPECT_EQ(TextToFloat(" 1.5e2 "), 150.0);
    EXPECT_EQ(TextToFloat(".5"), 0.5);
    EXPECT_EQ(TextToFloat("+3"), 3.0);
    // "inf", "nan" and "0x10" are forms that the C library's strtod would accept, so the text has
    // to be checked and not just handed on.
    for (const char *bad : {"", "-", ".", "inf", "nan", "1,000", "1.2.3", "0x10", "--1", "1e"})
        EXPECT_THROW(TextToFloat(bad), orv::EConvertError) << bad;
}

TEST(TextConversion, MoneyTextsReadBackAsTheirValue)
{
    // Negative amounts stand in parentheses. The sign is decided after rounding, so -0.001 gives
    // "$0.00" and not "($0.00)".
    const std::pair<double, const char *> cases[] = {
        {0, "$0.00"},           {1234.5, "$1,234.50"}, {-1234.5, "($1,234.50)"}, {1234567.891, "$1,234,567.89"},
        {-0.001, "$0.00"},      {2.675, "$2.68"},      {-998.99, "($998.99)"},  {0.1 + 0.2, "$0.30"},
    };
    for (const auto &[value, text] : cases) {
        EXPECT_EQ(FormatMoneyText(value), QString::fromLatin1(text)) << value;
        // What comes back is the rounded amount, not the original: 1234567.891 returns as
        // 1234567.89.
        EXPECT_EQ(ParseMoneyText(FormatMoneyText(value)), RoundPlaces(value, 2)) << value;
    }
}

TEST(TextConversion, ParseMoneyText)
{
    // Covers what the reader forgives: parentheses as a minus sign, a letter O typed for a zero,
    // and blanks, line ends and dollar signs around the number.
    struct Case {
        const char *text;
        bool converts;
        double value;
    } cases[] = {
        {"($1,234.50)", true, -1234.5},
        {"1O0", true, 100},
        {"", true, 0},
        {" \t$ 12.5\r\n", true, 12.5},
        {"12a", false, 0},
        {"abc", false, 0},
    };
    for (const Case &c : cases) {
        // Starts at a value that no case expects, which proves that a failed conversion sets the
        // result to 0 and does not leave it untouched.
        double v = -1;
        EXPECT_EQ(TryParseMoneyText(c.text, v), c.converts) << c.text;
        EXPECT_EQ(v, c.value) << c.text;
        // ParseMoneyText must agree with TryParseMoneyText, but raises an error where the other
        // returns false.
        if (c.converts)
            EXPECT_EQ(ParseMoneyText(c.text), c.value) << c.text;
        else
            EXPECT_THROW(ParseMoneyText(c.text), orv::EConvertError) << c.text;
    }
}

TEST(NumberTexts, FloatsFeetAndWidths)
{
    EXPECT_TRUE(FloatsEqual(1.0, 1.00005, 0.0001));
    EXPECT_FALSE(FloatsEqual(1.0, 1.5, 0.5)); // strictly below the tolerance

    // The arguments are width, decimals and value. The width is a minimum: "-3.50" is padded on
    // the left to eight characters, while "2.68" is not cut to one.
    EXPECT_EQ(FloatToText(1, 2, 2.675), "2.68");
    EXPECT_EQ(FloatToText(8, 2, -3.5), "   -3.50");
    EXPECT_EQ(FloatToText(1, 0, 7.0), "7");
    EXPECT_EQ(FloatToText(1, 2, -0.001), "0.00");

    // The fraction of a foot is turned into inches, 0.5 * 12 = 6.0. Whole feet show no inches, but
    // zero feet are still written.
    EXPECT_EQ(FeetToText(10.5), "10' 6.0\"");
    EXPECT_EQ(FeetToText(10.0), "10'");
    EXPECT_EQ(FeetToText(0.25), "0' 3.0\"");
}

TEST(NumberTexts, FeetOutsideTheRangeOfMeasuresAreRefused)
{
    // The limit lies at 1e12, which is itself refused; the largest whole number of feet below it,
    // tried with a minus sign at the end, still works. Infinity and NaN must fail as well.
    for (const double feet : {1e12, -9.3e18, 1e300, std::numeric_limits<double>::infinity(),
                              std::numeric_limits<double>::quiet_NaN()})
        EXPECT_THROW(FeetToText(feet), orv::EConvertError) << feet;
    EXPECT_EQ(FeetToText(-999999999999.0), "-999999999999'");
}

TEST(NumberTexts, WholeNumbersOnlyWhereAnIntHoldsThem)
{
    // The fraction is cut off toward zero, so -2.9 gives -2 and not -3. The smallest int is
    // written as a difference because 2147483648 does not fit an int literal.
    const std::pair<double, int> kept[] = {{2.9, 2}, {-2.9, -2}, {2147483647.0, 2147483647}, {-2147483648.0, -2147483647 - 1}};
    for (const auto &[value, whole] : kept)
        EXPECT_EQ(WholeNumber(value), whole) << value;
    // The first two values lie just one beyond either end of int. Converting such a double to int
    // is undefined in C++, so the range has to be checked before the cast.
    for (const double value : {2147483648.0, -2147483649.0, 1e300, std::numeric_limits<double>::infinity(),
                               std::numeric_limits<double>::quiet_NaN()})
        EXPECT_THROW(WholeNumber(value), orv::EConvertError) << value;
}

TEST(NameTexts, PersonNames)
{
    // Without a last name both forms are empty, even if the other parts are there. The
    // last-name-first form also drops an initial that has no first name: "", "Q", "Public" gives
    // "Public", while the natural form gives "Q. Public".
    struct Case {
        const char *first, *initial, *last;
        const char *lastFirst, *natural;
    } cases[] = {
        {"John", "Q", "Public", "Public, John Q.", "John Q. Public"},
        {"John", "", "Public", "Public, John", "John Public"},
        {"", "Q", "Public", "Public", "Q. Public"},
        {"", "", "Public", "Public", "Public"},
        {"John", "Q", "", "", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(FormatPersonName(c.first, c.initial, c.last, true), c.lastFirst);
        EXPECT_EQ(FormatPersonName(c.first, c.initial, c.last, false), c.natural);
    }
}

TEST(NameTexts, AddressesAndPhones)
{
    // Each part depends on the one before it: without a state the ZIP code is dropped too, and
    // without a city nothing is left.
    EXPECT_EQ(FormatCityStateZip("Dayton", "OH", "45402"), "Dayton, OH 45402");
    EXPECT_EQ(FormatCityStateZip("Dayton", "OH", ""), "Dayton, OH");
    EXPECT_EQ(FormatCityStateZip("Dayton", "", "45402"), "Dayton");
    EXPECT_EQ(FormatCityStateZip("", "OH", "45402"), "");
    EXPECT_EQ(FormatPhoneExt("(555)123-4567", "12"), "(555)123-4567 Ext. 12");
    EXPECT_EQ(FormatPhoneExt("(555)123-4567", ""), "(555)123-4567");
    // An extension without a number is not shown.
    EXPECT_EQ(FormatPhoneExt("", "12"), "");
}

TEST(Lookups, ColoursAndCatalogues)
{
    EXPECT_EQ(ColorIndexToColor(0), QColor(0, 0, 0));
    EXPECT_EQ(ColorIndexToColor(8), QColor(192, 192, 192));
    EXPECT_EQ(ColorIndexToColor(14), QColor(0, 255, 255));
    EXPECT_EQ(ColorIndexToColor(15), QColor(255, 255, 255));
    // An index below the table gives white, the same colour as index 15.
    EXPECT_EQ(ColorIndexToColor(-1), QColor(255, 255, 255));

    // The whole catalogue title is looked up, with upper and lower case distinguished. A title
    // that is not found comes back unchanged, so the caller always has something to show.
    EXPECT_EQ(GetCatalogVendor("Radio Shack 1996"), "Radio Shack");
    EXPECT_EQ(GetCatalogVendor("radio shack 1996"), "radio shack 1996");
    EXPECT_EQ(GetCatalogVendor("Toys \"R\" Us Big Book - November"), "Toys R Us");
    EXPECT_EQ(GetCatalogVendor("Lands' End - Holiday 1999"), "Lands End Catalog");
    EXPECT_EQ(GetCatalogVendor("Unknown"), "Unknown");
}

TEST(Blanks, BlankTestsAndTrimming)
{
    EXPECT_TRUE(IsBlank(""));
    EXPECT_TRUE(IsBlank("\t\t\n"));
    EXPECT_TRUE(IsBlank(" \r\n "));
    // Only space, tab, carriage return and line feed count as blank. Form feed and the no-break
    // space (0xA0) do not, although QChar::isSpace accepts both, so QString::trimmed could not
    // replace this test.
    EXPECT_FALSE(IsBlank("\f"));
    EXPECT_FALSE(IsBlank(QString(QChar(0xA0))));
    EXPECT_TRUE(IsAllSpaces(""));
    EXPECT_TRUE(IsAllSpaces("   "));
    EXPECT_FALSE(IsAllSpaces(" \t"));

    // The trimming routines remove spaces only; a tab or line feed stops them, and spaces behind
    // it stay.
    EXPECT_EQ(TrimSpaces("\t a  "), "\t a");
    EXPECT_EQ(TrimSpaces("  a b  "), "a b");
    EXPECT_EQ(TrimLeadingSpaces("  a "), "a ");
    EXPECT_EQ(TrimRightSpaces(" a\n "), " a\n");
}

// A table with a memo, a binary and an alpha field, and the claim-party fields.
class MemoTest : public ::testing::Test {
protected:
    // Declared before the table, so it is destroyed after it: the table is gone before its folder
    // is removed.
    orv::test::TempDir dir;
    Table table;

    void SetUp() override
    {
        TableDef d;
        const auto add = [&d](const QString &name, FieldType type, int size) {
            FieldDef f;
            f.name = name;
            f.type = type;
            f.size = size;
            d.fields << f;
        };
        add("ID", FieldType::Long, 0);
        add("Notes", FieldType::Memo, 240);
        add("Data", FieldType::Binary, 0);
        add("Name", FieldType::Alpha, 40);
        for (const char *f : {"Primary Ins First Name", "Primary Ins Initial", "Primary Ins Last Name",
                              "Claimant_First_Name", "Claimant_Initial", "Claimant_Last_Name"})
            add(f, FieldType::Alpha, 30);
        createTable(dir.path(), "Memo.db", d);
        table.setDatabaseName(dir.path());
        table.setTableName("Memo.db");
        table.open();
        // Leaves the table on a new record in edit state, so the tests can set fields at once and
        // read them back without posting.
        table.append();
    }

    Field *notes() const { return table.fieldByName("Notes"); }
};

TEST_F(MemoTest, LinesOfMemoFields)
{
    // Lines are counted from 0. Asking for a line past the end gives an empty text and no error.
    notes()->setAsString("first\r\nsecond\r\nthird");
    struct Case {
        int line;
        const char *text;
    } cases[] = {{0, "first"}, {1, "second"}, {2, "third"}, {3, ""}, {9, ""}};
    for (const Case &c : cases)
        EXPECT_EQ(GetFieldLine(notes(), c.line), c.text) << c.line;
    EXPECT_EQ(GetFieldLineCount(notes()), 3);

    notes()->setAsString("a\r\nb");
    EXPECT_EQ(GetFieldLineCount(notes()), 2);
    notes()->clear();
    // An empty memo still has one line, which is empty.
    EXPECT_EQ(GetFieldLineCount(notes()), 1);
    EXPECT_EQ(GetFieldLine(notes(), 0), "");

    // Binary fields are split into lines in the same way as memos.
    table.fieldByName("Data")->setAsBytes("x\r\ny");
    EXPECT_EQ(GetFieldLine(table.fieldByName("Data"), 1), "y");

    // Other fields have one line: their text.
    table.fieldByName("Name")->setAsString("Smith");
    EXPECT_EQ(GetFieldLine(table.fieldByName("Name"), 0), "Smith");
    EXPECT_EQ(GetFieldLine(table.fieldByName("Name"), 1), "");
    EXPECT_EQ(GetFieldLineCount(table.fieldByName("Name")), 1);
}

TEST_F(MemoTest, WritingAndReadingMemos)
{
    const QString longText(300, QLatin1Char('x'));
    WriteMemoFieldText(&table, "Notes", longText);
    // Text beyond 255 characters is cut and a zero character is added, so 300 characters come back
    // as 256, the last of them the zero.
    EXPECT_EQ(ReadMemoFieldText(&table, "Notes"), QString(255, QLatin1Char('x')) + QChar(0));
    // The line routines stop at the zero.
    EXPECT_EQ(GetFieldLine(notes(), 0), QString(255, QLatin1Char('x')));

    // This variant stops at the first zero character in the text and, unlike WriteMemoFieldText,
    // stores no zero at the end.
    WriteMemoFieldPChar(&table, "Notes", QStringLiteral("abc") + QChar(0) + "def");
    EXPECT_EQ(ReadMemoFieldText(&table, "Notes"), "abc");

    notes()->setAsString("one\r\ntwo\tthree");
    // Carriage return, line feed and tab each become one space, so a line break shows as two
    // spaces and the length stays the same.
    EXPECT_EQ(ReadMemoFieldPChar(&table, "Notes", 100), "one  two three");
    // The size counts the closing zero of a C string: 4 leaves room for three characters.
    EXPECT_EQ(ReadMemoFieldPChar(&table, "Notes", 4), "one");
    notes()->clear();
    EXPECT_EQ(ReadMemoFieldPChar(&table, "Notes", 100), "");

    // An alpha field is refused even for a text that would fit into it.
    EXPECT_THROW(WriteMemoFieldText(&table, "Name", "x"), orv::EDatabaseError);
}

TEST_F(MemoTest, FieldVariantsAndClaimParties)
{
    table.fieldByName("Primary Ins First Name")->setAsString("Ann");
    table.fieldByName("Primary Ins Initial")->setAsString("B");
    table.fieldByName("Primary Ins Last Name")->setAsString("Carter");
    table.fieldByName("Claimant_Last_Name")->setAsString("Doe");
    // The flag for last name first comes before the last name's field, not at the end as in
    // FormatPersonName.
    EXPECT_EQ(FormatPersonNameFields(&table, "Primary Ins First Name", "Primary Ins Initial", true,
                                     "Primary Ins Last Name"),
              "Carter, Ann B.");

    // GetClaimPartyName takes its record from this global pointer. It is set back to null below,
    // since the table dies with the fixture.
    FolderTable = &table;
    EXPECT_EQ(GetClaimPartyName(1, false), "Ann B. Carter");
    // Party 4 reads the claimant fields. Only the last name is filled in, so no comma follows it.
    EXPECT_EQ(GetClaimPartyName(4, true), "Doe");
    // A number without a party gives an empty text, as does the call below when no folder table is
    // set.
    EXPECT_EQ(GetClaimPartyName(5, true), "");
    FolderTable = nullptr;
    EXPECT_EQ(GetClaimPartyName(1, true), "");
}

TEST(DataRootPaths, AliasPathsAndV2ANames)
{
    orv::test::TempDir root;
    Session::instance().setAlias(kDataRootAlias, root.path());
    GetAliasDir("none"); // forget the cached alias folder
    QDir(root.path()).mkpath("Updates");
    for (const char *name : {"0001V2A1", "0002v2a9", "0003V2Azz", "1234V2"})
        orv::test::writeFile(root.file(name), "x");

    EXPECT_EQ(ReadAliasPath(kDataRootAlias), root.path());
    // An unknown alias is an error, not an empty path.
    EXPECT_THROW(ReadAliasPath("NOSUCHALIAS"), orv::EDatabaseError);
    // The name is matched without regard to case, and the path carries the spelling found on disk.
    EXPECT_EQ(MakeClaimsRootPath("updates"), root.file("Updates"));
    EXPECT_TRUE(IsClaimsRootSubdir("UPDATES"));
    // An existing entry is not enough: this one is a plain file, not a folder.
    EXPECT_FALSE(IsClaimsRootSubdir("0001V2A1"));
    EXPECT_FALSE(IsClaimsRootSubdir("Missing"));
    // 1234V2 would sort last of all, but it lacks the "V2A" and is passed over.
    EXPECT_EQ(FindLastV2AName(), "0003V2Azz");

    // Removes the alias and then the remembered folder, so that later tests in this process do not
    // get a path to the deleted root.
    Session::instance().removeAlias(kDataRootAlias);
    GetAliasDir("none");
}

} // namespace
