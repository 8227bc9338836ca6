/*
 * Checks the answers that GetClaimFormFieldValue supplies for named fields of claim forms, against
 * the claim that ClaimFormFixture sets up. Two tests run tables of cases, one for the general
 * names and one for names that count on certain forms; others change the claim and look at the
 * edges, and the last one tests the estimate lookup directly. Most calls go through the fixture's
 * resolve(), which returns the text and the flags together. Each test has a fixture object of its
 * own, but within a test the edits add up, so the order of its steps matters.
 */
#include "forms/FormFigures.h"
#include "forms/tests/ClaimFormFixture.h"
#include "platform/core/Errors.h"

#include <functional>

namespace {

using Expect = std::function<QString(ClaimFormFixture &)>;

// The expectation is a function because some values are read from the fixture's claim. The loop
// calls it with the running test, so they are looked up at the moment of the comparison.
struct NameCase {
    const char *name;
    Expect expected;
    bool separate = false; // a multi-line value, handed back separately
};

// The pointer is captured and not the characters, so the text has to outlive the case table; the
// string literals used here do.
Expect is(const char *text)
{
    return [text](ClaimFormFixture &) { return QString::fromUtf8(text); };
}
// Takes the field's own text, so the cases do not fix how a time is written. A case can also call
// the result at once, to put a date in front of it.
Expect claimText(const char *field)
{
    return [field](ClaimFormFixture &f) { return f.claims->fieldByName(QLatin1String(field))->asString(); };
}
Expect moneyIs(double v)
{
    return [v](ClaimFormFixture &) { return FormatMoneyText(v); };
}

class ClaimFormFieldsTest : public ClaimFormFixture {};

// Each name must be handled, give the expected text, tell rightly whether that text is handed back
// separately, and set the answer's flag bit. Names with the same value are aliases, and each one
// is tested.
TEST_F(ClaimFormFieldsTest, EveryGeneralNameGivesTheClaimsValue)
{
    const QString today = QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy"));
    // Names count as spelled: MORTAGAGEE(S), SPOUCE NAME LFM and the two blanks in MAIL  ADDRESS
    // are what the lookup is expected to know, and tidying one would test another name. The same
    // address has several layouts. MAILING ADDRESS 1 LINE joins the parts with commas, MAILING
    // ADDRESS gives each part its own line after an empty first one, and INSURED PROPERTY ADDRESS
    // puts two blanks before each street line and a bare \n before the city.
    const NameCase cases[] = {
        {"CLAIM NUMBER", is("F-1")}, {"CLAIM NO", is("F-1")}, {"CLAIMNUMBER", is("F-1")}, {"FILE NUMBER", is("F-1")},
        {"FILE NO", is("F-1")}, {"ADJUSTER FILE NO", is("F-1")}, {"ADJUSTER FILE NUMBER", is("F-1")},
        {"CLIENT CLAIM #", is("CO-77")}, {"CLIENT CLAIM NO", is("CO-77")}, {"CO CLAIM NUMBER", is("CO-77")},
        {"CO CLAIM NO", is("CO-77")}, {"TRV FILE", is("CO-77")},
        {"POLICY NUMBER", is("P-123")}, {"POLICY NO", is("P-123")},
        {"POLICY FROM", is("01/01/2024")}, {"COV. TERM FROM", is("01/01/2024")},
        {"POLICY TO", is("01/01/2025")}, {"COV. TERM TO", is("01/01/2025")},
        {"POLICY TERM", is("01/01/2024 - 01/01/2025")},
        {"CAT NO", is("CAT-9")}, {"CATASTROPHE NUMBER", is("CAT-9")},
        {"CARRIER NAME", is("Harbor Mutual")}, {"CARRIER", is("Harbor Mutual")}, {"COMPANY NAME", is("Harbor Mutual")},
        {"INSURANCE CO. NAME", is("Harbor Mutual")},
        {"ADJ CO OR CARRIER", is("Quay Adjusters")}, {"ENGRAINED INFORMATION", is("Quay Adjusters")},
        {"ENGRAINED NAME", is("Quay Adjusters")}, {"NAME OF SERVICING OFFICE", is("Quay Adjusters")},
        {"AGENCY NAME", is("Pine Agency")}, {"AGENT NAME LOC", is("Pine Agency")}, {"AGENCY", is("Pine Agency")},
        {"PRODUCER", is("Pine Agency")}, {"PRODUCER NAME", is("Pine Agency")},
        {"APPLICABLE FORM", is("DWELLING")},
        {"LOSS PAYEE NAME", is("First Bank")}, {"LOSS PAYEE(S)", is("First Bank")},
        {"LOSS TYPE", is("FLOOD")}, {"TYPE OF LOSS", is("FLOOD")}, {"ORIGIN", is("FLOOD")},
        {"DATE OF LOSS", is("03/05/2024")}, {"LOSS DATE", is("03/05/2024")},
        {"TIME OF LOSS", claimText("TimeOfLoss")},
        {"DATE TIME OF LOSS", [](ClaimFormFixture &f) { return QStringLiteral("03/05/2024 at ") + claimText("TimeOfLoss")(f); }},
        {" DATE/TIME WATER ENTERED BLDG.",
         [](ClaimFormFixture &f) { return QStringLiteral("03/05/2024, ") + claimText("TimeOfLoss")(f); }},
        {"LOSS DAY", is("5")}, {"LOSS MONTH", is("3")}, {"LOSS YEAR", is("2024")}, {"LOSS MONTH STRING", is("March")},
        {"DATE OF CONTACT", is("03/06/2024")}, {"DATE INSURED CONTACTED", is("03/06/2024")},
        {"CONTACT DATE", is("03/06/2024")},
        {"DATE ASSIGNED", is("03/07/2024")}, {"DATE LOSS ASSIGNED", is("03/07/2024")},
        {"DATE RECEIVED", is("03/05/2024")},
        {"DATE INSPECTED", is("03/08/2024")}, {"DATE LOSS INSPECTED", is("03/08/2024")},
        {"INSPECTION DATE", is("03/08/2024")},
        {"DATE OF REPORT", [=](ClaimFormFixture &) { return today; }},
        {"DATE OF FORM", [=](ClaimFormFixture &) { return today; }},
        {"DATE", [=](ClaimFormFixture &) { return today; }},
        {"TODAY DATE", [=](ClaimFormFixture &) { return today; }},
        {"TODAYS DATE", [=](ClaimFormFixture &) { return today; }},
        {"MERIDIAN", is("PM")},
        {"HOME TELEPHONE #", is("(503) 555-0100")}, {"INSURED HOME PHONE", is("(503) 555-0100")},
        {"INSURED PHONE NO", is("(503) 555-0100")}, {"INSURED PROPERTY PHONE NUMBER", is("(503) 555-0100")},
        {"CLAIMANT HOME PHONE", is("(503) 555-0100")},
        {"WORK TELEPHONE #", is("(503) 555-0101")}, {"INSURED WORK PHONE", is("(503) 555-0101")},
        {"CLAIMANT WORK PHONE", is("(503) 555-0101")},
        {"MAIL CITY", is("Salem")}, {"MAIL STATE", is("OR")}, {"MAIL ZIP", is("97301")},
        {"INSURED MAIL CITY STATE ZIP ADDRESS", is("Salem, OR 97301")},
        // The street memos start with an empty line: no separator before the first line.
        {"INSURED MAIL STREET ADDRESS", is("12 Elm St, Apt 4"), true}, {"MAIL STREET", is("12 Elm St, Apt 4"), true},
        {"MAIL  ADDRESS", is("12 Elm St, Apt 4"), true},
        {"MAILING ADDRESS 1 LINE", is("12 Elm St, Apt 4, Salem, OR 97301"), true},
        {"INSURED ADDRESS", is("\r\n12 Elm St\r\nApt 4\r\nSalem, OR 97301"), true},
        {"MAILING ADDRESS", is("\r\n12 Elm St\r\nApt 4\r\nSalem, OR 97301"), true},
        {"INSURED PROPERTY ADDRESS", is("  12 Elm St  Apt 4\nSalem, OR 97301"), true},
        {"INSURED MAILING ADDRESS", is("SAME AS ABOVE")},
        {"FORWARD ADDRESS 2", is("9 Oak Ave  Floor 3"), true},
        {"FORWARD CITY STATE ZIP 2", is("Eugene, OR 97401")},
        {"LOSS CITY", is("Dover")}, {"LOSS STATE", is("DE")}, {"LOSS ZIP", is("19901")},
        {"LOSS CSZ", is("Dover, DE 19901")},
        {"LOSS STREET", is("\r\n1 River Rd\r\nUnit 2"), true},
        {"LOSS STREET 1 LINE", is("1 River Rd, Unit 2"), true}, {"LOSS STREET ADDRESS", is("1 River Rd, Unit 2"), true},
        {"LOSS ADDRESS 1 LINE", is("1 River Rd, Unit 2, Dover, DE 19901"), true},
        {"LOSS COMPLETE ADDRESS", is("1 River Rd, Unit 2, Dover, DE 19901"), true},
        {"LOSS LOCATION", is("\r\n1 River Rd\r\nUnit 2\r\nDover, DE 19901"), true},
        {"LOCATION", is("\r\n1 River Rd\r\nUnit 2\r\nDover, DE 19901"), true},
        {"LOSS ADDRESS", is("\r\n1 River Rd\r\nUnit 2\r\nDover, DE 19901"), true},
        {"PROP ADDRESS", is("\r\n1 River Rd\r\nUnit 2\r\nDover, DE 19901"), true},
        {"MORTGAGEE OTHER INTEREST", is("Bank A & Bank B")}, {"MORTGAGEE/OTHER INTEREST", is("Bank A & Bank B")},
        {"MORTGAGEE NAME", is("Bank A & Bank B")}, {"MORTGAGEE(S)", is("Bank A & Bank B")},
        {"MORTAGAGEE(S)", is("Bank A & Bank B")}, {"OTHER INTEREST", is("Bank A & Bank B")},
        {"INTEREST DETAIL", is("Bank A & Bank B")},
        {"INSURED MORTGAGEE(S)", is("Bank A & Bank B / Ann Lee")},
        {"INSURED NAME", is("Ann Lee")}, {"INSURED", is("Ann Lee")},
        {"INSURED NAME LFM", [](ClaimFormFixture &) { return GetClaimPartyName(1, true); }},
        {"2ND INSURED NAME", is("Bo Lee")},
        {"SPOUSE NAME LFM", [](ClaimFormFixture &) { return GetClaimPartyName(2, true); }},
        {"SPOUCE NAME LFM", [](ClaimFormFixture &) { return GetClaimPartyName(2, true); }},
        {"ALL INSURED NAME", is("Ann Lee & Bo Lee & Cy Day")}, {"ALL INTERESTS", is("Ann Lee & Bo Lee & Cy Day")},
        {"ALL INSUREDS", is("Ann Lee & Bo Lee & Cy Day")}, {"ALL INSUREDS NAMES", is("Ann Lee & Bo Lee & Cy Day")},
        {"FULL INSURED NAME", is("Ann Lee & Bo Lee & Cy Day")}, {"INSURED FULL NAME", is("Ann Lee & Bo Lee & Cy Day")},
        {"CLAIMANT", is("Ann Lee & Bo Lee & Cy Day")},
        {"ADJUSTER NAME", [](ClaimFormFixture &) { return GetClaimPhoneBookName(QStringLiteral("Adjuster")); }},
        {"ADJUSTER'S NAME", [](ClaimFormFixture &) { return GetClaimPhoneBookName(QStringLiteral("Adjuster")); }},
        {"ADJUSTER", [](ClaimFormFixture &) { return GetClaimPhoneBookName(QStringLiteral("Adjuster")); }},
        {"ADJUSTER LOCAL NUMBER", is("555-0108")}, {"ADJUSTER LOCAL PHONE", is("555-0108")},
        {"ADJUSTER TAX ID NO.", is("12-345")},
        {"ADJUSTER'S SSN", is("")}, // the blank mark reads as empty
        {"ADJ EMAIL", is("dee@example.com")}, {"ADJUSTERS LICENSE NO", is("L-1")},
        {"ADJUSTERS NFIP LICENSE NO", is("N-1")},
        {"ADJUSTER MAILING ADDRESS", is("5 Main St, Reno, NV 89501"), true},
        {"ADJUSTING COMPANY NAME", is("Quay Adjusters")}, {"ADJUSTING COMPANY", is("Quay Adjusters")},
        {"BRANCH NAME", is("West")}, {"ADJ CO TAX ID", is("98-765")},
        {"ADJUST FIRM TELEPHONE", is("555-0201")}, {"ADJ CO WORK PHONE", is("555-0201")},
        {"BRANCH TELEPHONE #", is("555-0201")}, {"ADJ CO OR CARRIER PHONE", is("555-0201")},
        {"ADJUST FIRM FAX", is("555-0203")}, {"BRANCH FAX #", is("555-0203")},
        {"ADJUST FIRM EMAIL", is("desk@quay.example")},
        {"ADJ CO OR CARRIER CITY", is("Astoria")}, {"ADJ CO OR CARRIER STATE", is("OR")},
        {"ADJ CO OR CARRIER ZIP", is("97103")},
        {"ADJ CO OR CARRIER STREET", is("7 Dock St\r\nSuite 5"), true},
        {"ADJ CO STREET", is("7 Dock St, Suite 5"), true},
        {"ADJ CO CSZ", is("Astoria, OR 97103")},
        {"ADJ CO ADDRESS", is("7 Dock St, Suite 5, Astoria, OR 97103"), true},
        {"ADJUSTING FIRM ADDRESS", is("7 Dock St\r\nSuite 5\r\nAstoria, OR 97103"), true},
        {"FORWARD ADVANCE TO", is("Quay Adjusters\r\n7 Dock St\r\nSuite 5\r\nAstoria, OR 97103"), true},
        {"CARRIER CONTACT", is("Gil Hart")}, {"CARRIER CONTACT NAME", is("Gil Hart")},
        {"CARRIER TELEPHONE #", is("555-0301")}, {"CARRIER FAX #", is("555-0303")},
        {"CARRIER ADDRESS 1 LINE", is("3 Bay Rd, Boise, ID 83702"), true},
        {"CARRIER ADDRESS", is("3 Bay Rd, Boise, ID 83702"), true},
        {"CARRIER STREET ADDRESS", is("3 Bay Rd, Boise, ID 83702"), true},
        {"CARRIER MAILING ADDRESS", is("3 Bay Rd\r\nBoise, ID 83702"), true},
        {"AGENTS NAME", is("Ivy Jun")}, {"AGENT NAME", is("Ivy Jun")},
        {"AGENCY LOCATION", is("4 Pine St, Room 1"), true}, {"PRODUCERS STREET ADDRESS", is("4 Pine St, Room 1"), true},
        {"PRODUCERS CSZ", is("Bend, OR 97701")}, {"PRODUCERS PHONE NO", is("555-0401")},
        {"PRODUCERS PHONE EXT", is("12")},
        {"CONTRACTOR NAME", is("Kilo Builders")}, // no person's name: the company
        {"CONTRACTING FIRM", is("Kilo Builders")}, {"CONTRACTOR PHONE", is("555-0501")},
        {"CONTRACTOR LICENSE", is("CB-5")},
        {"CONTRACTOR MAILING ADDRESS", is("8 Mill St\r\nHood, OR 97031"), true},
        {"BUILDING COVERAGE A", moneyIs(100000)}, {"BLDG. COVERAGE AMT.", moneyIs(100000)},
        {"BLDG. DEDUCTIBLE AMT.", moneyIs(500)},
        {"CONTENTS COVERAGE AMT", moneyIs(40000)}, {"CONT. COVERAGE AMT.", moneyIs(40000)},
        {"CONT. DEDUCTIBLE AMT", moneyIs(250)},
        {"APS COVERAGE B", moneyIs(10000)}, // 10 % of the building's limit
        {"CLAIM DEDUCT AMT", moneyIs(500)},
        {"OCCUPANCY DETAIL", is("Single family")}, {"FOUNDATION TYPE", is("Slab")},
        {"BEHALF FIELD", is("")},
    };
    for (const NameCase &c : cases) {
        SCOPED_TRACE(c.name);
        const Answer a = resolve(QLatin1String(c.name));
        // EXPECT and not ASSERT, so that one wrong name does not hide those after it. Being
        // handled is checked apart from the text, since BEHALF FIELD, for one, is handled with an
        // empty answer.
        EXPECT_TRUE(a.handled);
        EXPECT_EQ(a.value, c.expected(*this));
        EXPECT_EQ(a.separate, c.separate);
        // A supplied answer sets the bit of its own number: answer 0 sets bit 0, which is the
        // value 1.
        EXPECT_EQ(a.integer1, 1);
    }
}

// Case is ignored in the field name and in the form's name, but blanks count: "claim number" is
// found and " CLAIM NUMBER" is not.
TEST_F(ClaimFormFieldsTest, NamesAreUpperCasedButNeverTrimmed)
{
    EXPECT_EQ(resolve(QStringLiteral("claim number")).value, QStringLiteral("F-1"));
    // Asks for answer 2 with the flags at 7, binary 111. The unknown name must take back bit 2,
    // worth 4, which leaves 7 - 4 = 3.
    const Answer blank = resolve(QStringLiteral(" CLAIM NUMBER"), QStringLiteral("CLAIM SUMMARY"), 2, 0, 0x7);
    EXPECT_FALSE(blank.handled);
    EXPECT_EQ(blank.integer1, 0x3); // bit 2 cleared, the others kept
    // The name with its leading blank is the one the forms know; without it, nothing.
    EXPECT_FALSE(resolve(QStringLiteral("DATE/TIME WATER ENTERED BLDG.")).handled);
    EXPECT_FALSE(resolve(QStringLiteral("NO SUCH NAME")).handled);
    // The form's name is upper-cased too.
    EXPECT_EQ(resolve(QStringLiteral("living area"), QStringLiteral("short form report")).value, QStringLiteral("1500.0"));
}

// Calls the function itself and not resolve(), to control what is passed by reference. The
// variables carry over from call to call, so the four calls form a sequence: i1 starts at 0x4 and
// then reads 0x4, 0x5, 0x105 and 0x105.
TEST_F(ClaimFormFieldsTest, AnOverriddenAnswerReturnsAtOnceLeavingEverythingAlone)
{
    // A text that differs from the claim's number, with handled already true, so that a call which
    // supplied the answer or cleared the flag would show.
    QString value = QStringLiteral("mine");
    std::optional<QString> separate;
    bool handled = true;
    qint32 i1 = 0x4, i2 = 7, i3 = 0x4;
    bool l1 = false, l2 = false, l3 = false;
    double r1 = 0, r2 = 0, r3 = 0;
    orv::forms::TFormFont font;
    orv::forms::GetClaimFormFieldValue(QStringLiteral("CLAIM NUMBER"), QStringLiteral("X"), 2, value, separate, handled,
                                       i1, i2, i3, l1, l2, l3, r1, r2, r3, font);
    EXPECT_EQ(value, QStringLiteral("mine"));
    EXPECT_TRUE(handled);
    EXPECT_EQ(i1, 0x4);
    // Answer 0 of the same item is not overridden: supplied, bit 0 set beside bit 2.
    orv::forms::GetClaimFormFieldValue(QStringLiteral("CLAIM NUMBER"), QStringLiteral("X"), 0, value, separate, handled,
                                       i1, i2, i3, l1, l2, l3, r1, r2, r3, font);
    EXPECT_EQ(value, QStringLiteral("F-1"));
    EXPECT_EQ(i1, 0x5);
    // An answer past the 32nd has bit answer mod 32: answer 40 is supplied and marks bit
    // 8, answer 34 is overridden through bit 2.
    orv::forms::GetClaimFormFieldValue(QStringLiteral("CLAIM NUMBER"), QStringLiteral("X"), 40, value, separate, handled,
                                       i1, i2, i3, l1, l2, l3, r1, r2, r3, font);
    EXPECT_TRUE(handled);
    // 40 mod 32 is 8, and bit 8 is worth 0x100, which joins the 0x5 from before.
    EXPECT_EQ(i1, 0x105);
    // Put back because the calls before it wrote F-1; without this the next check could not tell
    // an untouched value from a supplied one.
    value = QStringLiteral("mine");
    orv::forms::GetClaimFormFieldValue(QStringLiteral("CLAIM NUMBER"), QStringLiteral("X"), 34, value, separate, handled,
                                       i1, i2, i3, l1, l2, l3, r1, r2, r3, font);
    EXPECT_EQ(value, QStringLiteral("mine"));
    // 34 mod 32 is 2, so this call meets the same bit as the first one and adds nothing to the
    // flags.
    EXPECT_EQ(i1, 0x105);
}

// Shows three outcomes for a role that is gone from the phone book: a title in place of a name for
// CARRIER CONTACT, the agency's name for AGENT NAME, and an empty answer that still counts as
// handled for CONTRACTING FIRM.
TEST_F(ClaimFormFieldsTest, AMissingRoleReadsAsEmptyAndItsFallbacksApply)
{
    removeParty("Carrier");
    removeParty("Agent");
    removeParty("Contractor");
    EXPECT_EQ(resolve(QStringLiteral("CARRIER CONTACT")).value, QStringLiteral("Claims Examiner"));
    EXPECT_EQ(resolve(QStringLiteral("AGENT NAME")).value, QStringLiteral("Pine Agency"));
    const Answer firm = resolve(QStringLiteral("CONTRACTING FIRM"));
    EXPECT_TRUE(firm.handled);
    EXPECT_EQ(firm.value, QString());
    // With no carrier there is neither street nor city, and no comma or line break may be left
    // over.
    EXPECT_EQ(resolve(QStringLiteral("CARRIER MAILING ADDRESS")).value, QString());
    // The routines of the phone book keep raising for their other callers.
    EXPECT_THROW(GetClaimPhoneBookName(QStringLiteral("Carrier")), orv::Exception);
}

// Takes values away step by step and checks what becomes of the separators around them. Each
// editClaim adds to those before it: the time removed first stays removed to the end of the test.
TEST_F(ClaimFormFieldsTest, DateAndNameEdgeCases)
{
    editClaim({{"TimeOfLoss", QVariant()}});
    // This name keeps its " at " with no time behind it, while the water name below drops its
    // comma; the two follow different rules.
    EXPECT_EQ(resolve(QStringLiteral("DATE TIME OF LOSS")).value, QStringLiteral("03/05/2024 at "));
    EXPECT_EQ(resolve(QStringLiteral(" DATE/TIME WATER ENTERED BLDG.")).value, QStringLiteral("03/05/2024"));

    // PolicyTo is left alone here, so the empty POLICY TERM shows that one missing date is enough
    // to blank the whole term.
    editClaim({{"DateOfLoss", QVariant()}, {"PolicyFrom", QVariant()}, {"Mortgagee1", QString()},
               {"Mortgagee2", QString()}, {"PM", false}});
    for (const char *name : {"LOSS DAY", "LOSS MONTH", "LOSS MONTH STRING", "LOSS YEAR", "DATE OF LOSS",
                             " DATE/TIME WATER ENTERED BLDG.", "POLICY TERM", "MORTGAGEE(S)"}) {
        SCOPED_TRACE(name);
        const Answer a = resolve(QLatin1String(name));
        EXPECT_TRUE(a.handled);
        EXPECT_EQ(a.value, QString());
    }
    EXPECT_EQ(resolve(QStringLiteral("INSURED MORTGAGEE(S)")).value, QStringLiteral("Ann Lee"));
    EXPECT_EQ(resolve(QStringLiteral("MERIDIAN")).value, QStringLiteral("AM"));

    editClaim({{"Mortgagee2", QStringLiteral("Bank B")}, {"Primary Ins First Name", QString()},
               {"Primary Ins Last Name", QString()}});
    // The " & " stands only between two names, so it must not lead when the first mortgagee is
    // missing. The same holds below for the " / " when the insured has no name.
    EXPECT_EQ(resolve(QStringLiteral("MORTGAGEE(S)")).value, QStringLiteral("Bank B"));
    EXPECT_EQ(resolve(QStringLiteral("INSURED MORTGAGEE(S)")).value, QStringLiteral("Bank B"));
    EXPECT_EQ(orv::forms::GetAllInsuredNames(false), QStringLiteral("Bo Lee & Cy Day"));

    // A street over 126 characters is cut to 125 on one line.
    editClaim({{"Secondary Ins Street", QString(130, QLatin1Char('s'))}});
    EXPECT_EQ(resolve(QStringLiteral("FORWARD ADDRESS 2")).value, QString(125, QLatin1Char('s')));
}

// ---------------------------------------------------------------- the form families

struct GroupCase {
    // The form's name picks the family of rules and the field name is looked up within it. The
    // same field can therefore be a different sum: RC CLAIM counts two estimates on the building
    // proof but one on the replacement cost proof.
    const char *form;
    const char *name;
    std::function<double(ClaimFormFixture &)> amount; // shown as a money text
};

// Filled by position from estimates 11, 12 and 13, in the order b, a, c. Moving a member would
// swap the figures behind the cases without an error from the compiler.
struct Ref {
    TEstimateClaimFigures b, a, c;
};

// Gives nothing unless both flags hold, else the holdback as far as the remaining limit reaches.
// With 3,000 held back and 2,000 left it is 2,000; with 5,000 left it would be 3,000.
double rcClaim(const TEstimateClaimFigures &f)
{
    return f.RccApplies && f.Qualifies ? std::min(f.RecoverableHoldback, f.RemainingLimit) : 0;
}
// The proofs of loss show this sum, and not the bare deductible, under their deductible names.
// With 500, 100 and 0 it gives 600.
double losses(const TEstimateClaimFigures &f) { return f.Deductible + f.Salvage + f.OverLimit; }

// The expected amounts are either plain numbers of the fixture's claim or computed figures of its
// estimates. The second kind does not prove the figures themselves, only that each name is tied to
// the right figure of the right estimates.
TEST_F(ClaimFormFieldsTest, EveryMoneyRuleOfEveryFamily)
{
    const Ref r{figuresOf(11), figuresOf(12), figuresOf(13)};
    // The fixture's figures are not all zero, so that a wrong figure shows.
    ASSERT_GT(r.b.GrandRCV, 0);
    ASSERT_GT(r.b.NetClaim, 0);
    ASSERT_TRUE(r.b.Qualifies);
    // Holds only when both flags of rcClaim are set, money is held back and some limit is left, so
    // the RC CLAIM cases of this estimate cannot pass with a zero.
    ASSERT_GT(rcClaim(r.b), 0);
    using F = std::function<double(ClaimFormFixture &)>;
    auto v = [](double x) -> F { return [x](ClaimFormFixture &) { return x; }; };
    // Several totals can be checked by hand. The full replacement cost of the building proof is
    // 150,000 + 20,000 = 170,000. The NFIP proof's building ACV is 120,000 + 15,000 = 135,000, and
    // ACV VALUE adds the contents: 135,000 + 7,200 = 142,200. Depreciation on the short form is
    // 150,000 - 120,000 = 30,000. The 250 for removal and protection has its own name on the final
    // report and is added into TOTAL RCV AMT. and TOTAL LOSS ACV on the proofs of loss.
    const GroupCase cases[] = {
        {"P.I.L.R.", "BUILDING POLICY AMT", v(100000)}, {"P.I.L.R. REPORT", "TOTAL BLDG INSURANCE", v(100000)},
        {"P.I.L.R.", "CONTENTS POLICY AMT", v(40000)}, {"P.I.L.R.", "TOT CONTENTS", v(40000)},
        {"P.I.L.R.", "RCV BLDG AMT", v(150000)}, {"P.I.L.R.", "RCV CONT AMT", v(9500)},
        {"P.I.L.R.", "ACV BLDG AMT", v(120000)}, {"P.I.L.R.", "ACV CONT AMT", v(7200)},
        {"P.I.L.R.", "CLAIM PAYABLE BLDG", v(r.b.GrandACV)}, {"P.I.L.R.", "CLAIM PAYABLE CONT", v(r.c.GrandACV)},

        {"NFIP FINAL REPORT", "BLDG. MAIN RCV", v(150000)}, {"NFIP MTG FINAL REPORT", "BLDG. UNIT RCV", v(20000)},
        {"WNC FINAL REPORT", "CONTENTS MAIN RCV", v(9500)}, {"(NFIP) FINAL REPORT", "BLDG. MAIN ACV", v(120000)},
        {"NFIP FINAL REPORT", "BLDG. UNIT ACV", v(15000)}, {"NFIP FINAL REPORT", "CONTENTS MAIN ACV", v(7200)},
        {"NFIP FINAL REPORT", "MAIN BUILDING RCV", v(150000)},
        {"NFIP FINAL REPORT", "BLDG. MAIN GROSS LOSS RCV", v(r.b.GrandRCV)},
        {"NFIP FINAL REPORT", "BLDG. UNIT GROSS LOSS RCV", v(r.a.GrandRCV)},
        {"NFIP FINAL REPORT", "CONTENTS MAIN GROSS LOSS RCV", v(r.c.GrandRCV)},
        {"NFIP FINAL REPORT", "BLDG. MAIN COVERED DAMAGE ACV", v(r.b.GrandACV)},
        {"NFIP FINAL REPORT", "CONTENTS MAIN COVERED DAMAGE ACV", v(r.c.GrandACV)},
        {"NFIP FINAL REPORT", "BLDG. MAIN REMOVAL / PROTECTION", v(250)},
        {"NFIP FINAL REPORT", "BLDG. UNIT REMOVAL / PROTECTION", v(0)},
        {"NFIP FINAL REPORT", "BLDG. MAIN SALVAGE", v(r.b.Salvage)},
        {"NFIP FINAL REPORT", "BLDG. MAIN DEDUCTIBLE", v(r.b.Deductible)},
        {"NFIP FINAL REPORT", "BLDG. UNIT DEDUCTIBLE", v(r.a.Deductible)},
        {"NFIP FINAL REPORT", "CONTENTS MAIN DEDUCTIBLE", v(r.c.Deductible)},
        {"NFIP FINAL REPORT", "BLDG. MAIN EXCESS OVER LIMIT", v(r.b.OverLimit)},
        {"NFIP FINAL REPORT", "BLDG. MAIN CLAIM PAYABLE (ACV)", v(r.b.NetClaim)},
        {"NFIP FINAL REPORT", "CONTENTS MAIN CLAIM PAYABLE (ACV)", v(r.c.NetClaim)},
        {"NFIP FINAL REPORT", "R/C CLAIM", v(rcClaim(r.b))},

        {"NFIP PRELIMINARY REPORT", "ALE DEDUCTIBLE AMT", v(0)}, // A.L.E. is not on forms
        {"WNC PRELIMINARY REPORT", "ALE COVERAGE AMT.", v(0)},

        {"BUILDING RC PROOF OF LOSS", "PROPERTY INSURANCE", v(100000)}, // the sub-coverage counts 0
        {"DOZO - BLDG RC PROOF OF LOSS", "FULL REPLACEMENT COST", v(170000)},
        {"GERM RC PROOF", "FULL COST OF REPAIR", v(r.b.GrandRCV + r.a.GrandRCV)},
        {"BUILDING RC PROOF OF LOSS", "TOTAL DEPRECIATION", v(r.b.GrandREC + r.b.GrandNON + r.a.GrandREC + r.a.GrandNON)},
        {"BUILDING RC PROOF OF LOSS", "DEDUCTIBLE", v(losses(r.b) + losses(r.a))},
        {"BUILDING RC PROOF OF LOSS", "RC CLAIM", v(rcClaim(r.b) + rcClaim(r.a))},
        {"NFIP RC PROOF OF LOSS", "RECOVERABLE DEPRECIATION", v(r.b.GrandREC)},
        {"NFIP MTG RC PROOF OF LOSS", "NON-RECOVERABLE DEPRECIATION", v(r.b.GrandNON + r.a.GrandNON)},
        {"REPLACEMENT COST PROOF OF LOSS", "RC CLAIM", v(rcClaim(r.b))},
        {"NFIP RC PROOF", "DEDUCTIBLE", v(losses(r.b) + losses(r.a))},

        {"CONTENTS RC PROOF OF LOSS", "PROPERTY INSURANCE", v(r.c.CoverageLimit)},
        {"CONTENTS RC PROOF OF LOSS", "FULL REPLACEMENT COST", v(9500)},
        {"CONTENTS RC PROOF OF LOSS", "FULL COST OF REPAIR", v(r.c.GrandRCV)},
        {"CONTENTS RC PROOF OF LOSS", "TOTAL DEPRECIATION", v(r.c.GrandREC + r.c.GrandNON)},
        {"CONTENTS RC PROOF OF LOSS", "DEDUCTIBLE", v(losses(r.c))},
        {"CONTENTS RC PROOF OF LOSS", "RC CLAIM", v(rcClaim(r.c))},

        {"ICC PROOF OF LOSS", "AMT OF BLDG COV", v(r.b.CoverageLimit)},
        {"ICC PROOF OF LOSS", "BLDG RCV AMT", v(150000)}, {"ICC PROOF OF LOSS", "ACV BUILDING", v(120000)},
        {"ICC PROOF OF LOSS", "BLDG ACV AMT", v(120000)},
        {"ICC ADJUSTER REPORT", "BUILDING COVERAGE", v(r.b.CoverageLimit)},

        {"PROOF OF LOSS", "TOTAL POLICY COVERAGE AMT.", v(r.b.CoverageLimit + r.a.CoverageLimit + r.c.CoverageLimit)},
        {"PROOF OF LOSS W/FRAUD", "BLDG. MAIN COVERAGE AMT.", v(r.b.CoverageLimit)},
        {"(NY) PROOF OF LOSS W/FRAUD", "CONTS. COVERAGE AMT.", v(r.c.CoverageLimit)},
        {"(NFIP) PROOF OF LOSS", "ACV VALUE", v(120000 + 15000 + 7200)},
        {"NFIP PROOF OF LOSS", "BLDG. ACV AMT.", v(135000)},
        {"NFIP MTG PROOF OF LOSS", "CONTS. ACV AMT.", v(7200)},
        {"WNC PROOF OF LOSS", "TOTAL RCV AMT.", v(r.b.GrandRCV + 250 + r.a.GrandRCV + r.c.GrandRCV)},
        {"SWORN PROOF OF LOSS", "TOTAL DEP. AMT.",
         v(r.b.GrandREC + r.b.GrandNON + r.a.GrandREC + r.a.GrandNON + r.c.GrandREC + r.c.GrandNON)},
        {"DOZO - PROOF OF LOSS", "RECOVERABLE DEP. AMT.", v(r.b.GrandREC)},
        {"PROOF OF LOSS W/SUBROGATION", "NON-RECOVERABLE DEP. AMT.", v(r.b.GrandNON + r.a.GrandNON + r.c.GrandNON)},
        {"PROOF OF LOSS", "TOTAL LOSS ACV", v(r.b.GrandACV + 250 + r.a.GrandACV + r.c.GrandACV)}, // A.L.E. off forms
        {"PROOF OF LOSS", "TOTAL LOSS DEDUCTIBLE", v(losses(r.b) + losses(r.a) + losses(r.c))},
        {"PROOF OF LOSS", "TOTAL DEDUCTIBLE AMT.", v(losses(r.b) + losses(r.a) + losses(r.c))},

        // The sworn proof is a proof of loss first, then has its own names.
        {"SWORN PROOF OF LOSS", "BLDG. MAIN COVERED DAMAGE ACV", v(r.b.GrandACV)},
        {"SWORN PROOF OF LOSS", "BLDG. UNIT GROSS LOSS RCV", v(r.a.GrandRCV)},
        {"SWORN PROOF OF LOSS", "CONTENTS MAIN CLAIM PAYABLE (ACV)", v(r.c.NetClaim)},

        {"SHORT FORM REPORT", "BUILDING COVERAGE", v(100000)}, {"SHORT FORM REPORT", "BUILDING DEDUCTIBLE", v(500)},
        {"TRV SHORT FORM REPORT", "A.P.S. COVERAGE", v(10000)}, {"SHORT FORM REPORT", "A.P.S. DEDUCTIBLE", v(100)},
        {"SHORT FORM REPORT", "CONTENTS COVERAGE", v(40000)}, {"SHORT FORM REPORT", "CONTENTS DEDUCTIBLE", v(250)},
        {"SHORT FORM REPORT", "A.L.E. COVERAGE", v(0)}, {"SHORT FORM REPORT", "A.L.E. DEDUCTIBLE", v(0)},
        {"SHORT FORM REPORT", "REPLACEMENT COST", v(150000)}, {"SHORT FORM REPORT", "DEPRECIATION", v(30000)},

        {"CIGNA < 10 REPORT", "APS. COVERAGE AMT.", v(10000)}, {"CIGNA < 10 REPORT", "PRICE PER SF", v(100)},
        {"CIGNA < 10 REPORT", "BLDG.RC TOTAL", v(150000)}, {"CIGNA < 10 REPORT", "BLDG.ACV TOTAL", v(120000)},

        {"NFIP ADJUSTER PRELIM ASSESSMENT", "BLDG. MAIN RCV", v(150000)},
        {"NFIP ADJUSTER PRELIM ASSESSMENT", "BLDG. MAIN ACV", v(120000)},
        {"NFIP ADJUSTER PRELIM ASSESSMENT", "BLDG. MAIN GROSS LOSS RCV", v(r.b.GrandRCV)},

        {"PROPERTY LOSS NOTICE", "BUILDING COVERAGE", v(100000)},
        {"PROPERTY LOSS NOTICE", "A.L.E. DEDUCTIBLE", v(0)},

        {"PROOF OF LOSS PART 1", "BLDG. MAIN CLAIM PAYABLE (ACV)", v(r.b.NetClaim)},
        {"PROOF OF LOSS PART 2", "ACV VALUE", v(142200)},
        {"PROOF OF LOSS PART 2", "TOTAL LOSS DEDUCTIBLE", v(losses(r.b) + losses(r.a) + losses(r.c))},
    };
    for (const GroupCase &c : cases) {
        SCOPED_TRACE(std::string(c.form) + " / " + c.name);
        const Answer a = resolve(QLatin1String(c.name), QLatin1String(c.form));
        EXPECT_TRUE(a.handled);
        EXPECT_EQ(a.value, money(c.amount(*this)));
    }

    // Pairs of form and field name that ask for the type of risk. The split into two rows of three
    // has no meaning; the loops run through them all.
    const std::pair<const char *, const char *> texts[][3] = {
        {{"BUILDING RC PROOF OF LOSS", "RISK TYPE"}, {"CONTENTS RC PROOF OF LOSS", "RISK TYPE"},
         {"ICC PROOF OF LOSS", "OCCUPANCY"}},
        {{"ICC ADJUSTER REPORT", "OCCUPANCY TYPE"}, {"PROOF OF LOSS", "OCCUPANCY DETAIL"},
         {"SHORT FORM REPORT", "BUILDING TYPE"}},
    };
    for (const auto &row : texts)
        for (const auto &[form, name] : row)
            EXPECT_EQ(resolve(QLatin1String(name), QLatin1String(form)).value, QStringLiteral("Single family")) << name;
    EXPECT_EQ(resolve(QStringLiteral("BUILDING AGE"), QStringLiteral("SHORT FORM REPORT")).value, QStringLiteral("12"));
    EXPECT_EQ(resolve(QStringLiteral("AGE OF BUILDING"), QStringLiteral("CIGNA < 10 REPORT")).value, QStringLiteral("12"));
    EXPECT_EQ(resolve(QStringLiteral("SF.TOTAL"), QStringLiteral("CIGNA < 10 REPORT")).value, QStringLiteral("1500.0"));
    // Three names stand for the three boxes of one question, and just one holds an X. The others
    // give two blanks and not an empty text, so a test for an empty answer would not find them.
    EXPECT_EQ(resolve(QStringLiteral("INS. QUAL R/C COV. YES X"), QStringLiteral("NFIP FINAL REPORT")).value, "X");
    EXPECT_EQ(resolve(QStringLiteral("INS. QUAL R/C COV. NO X"), QStringLiteral("NFIP FINAL REPORT")).value, "  ");
    EXPECT_EQ(resolve(QStringLiteral("INS. QUAL R/C COV. N/A X"), QStringLiteral("NFIP FINAL REPORT")).value, "  ");
    // A family's names mean nothing on another family's form, whose general names apply.
    EXPECT_FALSE(resolve(QStringLiteral("RCV BLDG AMT"), QStringLiteral("PROOF OF LOSS")).handled);
    EXPECT_EQ(resolve(QStringLiteral("OCCUPANCY DETAIL"), QStringLiteral("CLAIM SUMMARY")).value,
              QStringLiteral("Single family"));
}

// Each part changes the claim further and none is undone: first the limits, then the A.P.S.
// estimate taken off the forms, then the square footage. A new example has to stand where the
// claim is in the state it needs.
TEST_F(ClaimFormFieldsTest, TheWorkedExamples)
{
    // Short form report: square footage 1,000 + 400 + 100.
    EXPECT_EQ(resolve(QStringLiteral("LIVING AREA"), QStringLiteral("SHORT FORM REPORT")).value, QStringLiteral("1500.0"));

    // R/C claim: recoverable depreciation 3,000 under coverage, 2,000 of the limit left.
    {
        orv::db::Table t(claimDir, QStringLiteral("Coverage.db"));
        t.open();
        // Stops the test when the row is not there, so that edit() cannot change some other row.
        ASSERT_TRUE(t.locate(QStringLiteral("UniqueTransaction"), {building}));
        t.edit();
        t.fieldByName(QStringLiteral("ApplicableLimit"))->setValue(98000.0);
        t.post();
        ASSERT_TRUE(t.locate(QStringLiteral("UniqueTransaction"), {aps}));
        t.edit();
        t.fieldByName(QStringLiteral("ApplicableLimit"))->setValue(0.0);
        t.post();
    }
    // The limit decides here and not the holdback: the smaller of 3,000 and 2,000 is the claim.
    EXPECT_EQ(resolve(QStringLiteral("R/C CLAIM"), QStringLiteral("NFIP FINAL REPORT")).value, money(2000));

    // Building RC proof deductible: 500 + salvage 100 + excess 0, no A.P.S. estimate on forms.
    editEstimate(12, {{"UseOnForms", false}});
    ApplyCoverageLimits(claimDir);
    // In the table of families this name adds up the losses of two estimates; with the A.P.S. one
    // off the forms only the building's 500 + 100 + 0 is left.
    EXPECT_EQ(resolve(QStringLiteral("DEDUCTIBLE"), QStringLiteral("BUILDING RC PROOF OF LOSS")).value, money(600));
    // Without an A.P.S. estimate on forms its coverage is not supplied.
    EXPECT_FALSE(resolve(QStringLiteral("APS COVERAGE B")).handled);
    EXPECT_FALSE(resolve(QStringLiteral("ALE COVERAGE AMT")).handled);

    // No square footage: the price per square foot is not supplied.
    editEstimate(11, {{"VSQFT1", 0.0}, {"VSQFT2", 0.0}, {"VSQFT3", 0.0}});
    // The family table's price of 100 agrees with 150,000 / 1,500. With a footage of 0 the name
    // must come back as not handled, rather than with a zero or a meaningless number.
    EXPECT_FALSE(resolve(QStringLiteral("PRICE PER SF"), QStringLiteral("CIGNA < 10 REPORT")).handled);
}

// An estimate off the forms does not act alike for every name: an amount can become 0, the claim's
// deductible is not supplied at all, and the type of risk is supplied as an empty text. A change
// to the shared lookup has to keep the three apart.
TEST_F(ClaimFormFieldsTest, ABuildingEstimateNotOnFormsGivesZerosAndTheNotApplicableBox)
{
    editEstimate(11, {{"UseOnForms", false}});
    EXPECT_EQ(resolve(QStringLiteral("BLDG. MAIN DEDUCTIBLE"), QStringLiteral("NFIP FINAL REPORT")).value, money(0));
    EXPECT_EQ(resolve(QStringLiteral("INS. QUAL R/C COV. N/A X"), QStringLiteral("NFIP FINAL REPORT")).value, "X");
    EXPECT_EQ(resolve(QStringLiteral("INS. QUAL R/C COV. YES X"), QStringLiteral("NFIP FINAL REPORT")).value, "  ");
    EXPECT_EQ(resolve(QStringLiteral("BUILDING COVERAGE A")).value, money(0));
    EXPECT_FALSE(resolve(QStringLiteral("CLAIM DEDUCT AMT")).handled);
    const Answer risk = resolve(QStringLiteral("OCCUPANCY DETAIL"));
    EXPECT_TRUE(risk.handled);
    EXPECT_EQ(risk.value, QString());
    // Contents off forms: the contents RC claim is an empty text.
    editEstimate(13, {{"UseOnForms", false}});
    // Handled and empty, unlike the building's deductible above, which gives the text of a zero
    // amount.
    const Answer rc = resolve(QStringLiteral("RC CLAIM"), QStringLiteral("CONTENTS RC PROOF OF LOSS"));
    EXPECT_TRUE(rc.handled);
    EXPECT_EQ(rc.value, QString());
}

// The figures object works on the caller's own table and moves its cursor, so where it stops is
// part of what it promises: the test reads the estimate's id from that row. A filter left on would
// hide the other estimates from the next lookup.
TEST_F(ClaimFormFieldsTest, TheLookupLeavesTheTableUnfilteredOnTheRowItFound)
{
    orv::db::Table estimates(claimDir, QStringLiteral("Estimate.db"));
    estimates.open();
    orv::forms::TFormEstimateFigures figures(&estimates);
    // Each pair is a type and the id of the row the lookup should stop on. The ids 13, 11, 14, 12
    // send the cursor back and forth, so a search that only went on from the current row would
    // fail.
    for (const auto &[type, id] : {std::pair{9, 13}, {2, 11}, {10, 14}, {8, 12}}) {
        SCOPED_TRACE(type);
        // The result is left aside: type 10 is off the forms and gives false, yet the cursor must
        // still stand on its row.
        figures.IsEstimateTypeOnForms(type);
        EXPECT_FALSE(estimates.filtered());
        EXPECT_EQ(estimates.recordCount(), 4);
        EXPECT_EQ(estimates.fieldByName(QStringLiteral("UniqueTransaction"))->asInteger(), id);
    }
    // There are two reasons for false: type 10 has a row, 14, that is not on the forms, while type
    // 5 has none among the four.
    EXPECT_FALSE(figures.IsEstimateTypeOnForms(10));
    EXPECT_FALSE(figures.IsEstimateTypeOnForms(5));
    QString text;
    // True means here that a text was supplied, not that the estimate is on the forms: type 10 is
    // off them, and its amount is the text of 0.
    EXPECT_TRUE(figures.GetEstimateTypeMoneyText(10, QStringLiteral("ACV"), text));
    EXPECT_EQ(text, money(0));
    EXPECT_TRUE(figures.GetEstimateTypeFieldText(2, QStringLiteral("Foundation"), text));
    EXPECT_EQ(text, QStringLiteral("Slab"));
}

} // namespace
