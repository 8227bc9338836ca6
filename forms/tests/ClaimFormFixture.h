/*
 * Builds a filled-in claim in a test's claim directory and asks the form field resolver for values
 * out of it. SetUp writes the claim row, then phone book parties, coverages and estimates, and
 * ends by running the coverage limits over the result. The order matters: coverage ids come back
 * from the table and are then used as parents and as the coverages that estimates are charged to.
 * Tests change the stored data through the add, edit and remove helpers, then read the outcome
 * through resolve or figuresOf.
 */
#pragma once
// A claim whose data fills forms: the claim row with its insureds, dates, addresses (the
// street memos start with an empty line) and mortgagees; a phone book with an entry of
// every role (one value carrying the blank mark); estimates of the four kinds charged to
// coverages (the A.P.S. one to a sub-coverage), and an A.L.E. estimate not used on forms.

#include "estimate/ClaimFigures.h"
#include "forms/ClaimFormFields.h"
#include "forms/tests/FormsInClaimFixture.h"
#include "foundation/Formatting.h"

#include <QDate>
#include <QTime>

#include <map>

// Googletest makes a new fixture object and runs SetUp for every test, so a test may change rows
// or the id members without affecting the next one.
class ClaimFormFixture : public FormsInClaimFixture {
public:
    // Shared by the claim row and by tests that expect this date, so both move together when it is
    // changed.
    inline static const QDate kLoss{2024, 3, 5};

    void SetUp() override
    {
        FormsInClaimFixture::SetUp();
        // The phone book, estimate and coverage tables must be in the claim directory before the
        // add helpers open them. A failed copy leaves SetUp at once, and googletest then skips the
        // test body.
        for (const char *mask : {"localpb.*", "estimate.*", "coverage.*"})
            ASSERT_TRUE(CopyEmptyClaimComponent(claimDir, QLatin1String(mask)));
        // The first two insureds share the last name Lee while the third is Day, so joined names
        // meet both cases. The loss and primary streets begin with an empty line, but the
        // secondary one starts directly with text. The loss, contact, assignment and inspection
        // dates are four consecutive days, March 5 to 8, so a mix-up between them shows in the
        // result.
        editClaim({{"UsersClaimName", QStringLiteral("CO-77")},
                   {"PolicyNumber", QStringLiteral("P-123")},
                   {"PolicyFrom", QDate(2024, 1, 1)},
                   {"PolicyTo", QDate(2025, 1, 1)},
                   {"CatNumber", QStringLiteral("CAT-9")},
                   {"Carrier", QStringLiteral("Harbor Mutual")},
                   {"ADJCompany", QStringLiteral("Quay Adjusters")},
                   {"Agency", QStringLiteral("Pine Agency")},
                   {"Forms", QStringLiteral("DWELLING")},
                   {"LossPayee", QStringLiteral("First Bank")},
                   {"TypeOfLoss", QStringLiteral("FLOOD")},
                   {"DateOfLoss", kLoss},
                   {"TimeOfLoss", QTime(14, 30)},
                   {"PM", true},
                   {"DContacted", QDate(2024, 3, 6)},
                   {"DAssigned", QDate(2024, 3, 7)},
                   {"DInspected", QDate(2024, 3, 8)},
                   {"Mortgagee1", QStringLiteral("Bank A")},
                   {"Mortgagee2", QStringLiteral("Bank B")},
                   {"LStreet", QStringLiteral("\r\n1 River Rd\r\nUnit 2")},
                   {"LCity", QStringLiteral("Dover")},
                   {"LState", QStringLiteral("DE")},
                   {"LZip", QStringLiteral("19901")},
                   {"Primary Ins First Name", QStringLiteral("Ann")},
                   {"Primary Ins Last Name", QStringLiteral("Lee")},
                   {"Secondary Ins First Name", QStringLiteral("Bo")},
                   {"Secondary Ins Last Name", QStringLiteral("Lee")},
                   {"Other Ins First Name", QStringLiteral("Cy")},
                   {"Other Ins Last Name", QStringLiteral("Day")},
                   {"Primary Ins Street", QStringLiteral("\r\n12 Elm St\r\nApt 4")},
                   {"Primary Ins City", QStringLiteral("Salem")},
                   {"Primary Ins State", QStringLiteral("OR")},
                   {"Primary Ins Zip", QStringLiteral("97301")},
                   {"Primary Ins Home Phone", QStringLiteral("(503) 555-0100")},
                   {"Primary Ins Work Phone", QStringLiteral("(503) 555-0101")},
                   {"Secondary Ins Street", QStringLiteral("9 Oak Ave\r\nFloor 3")},
                   {"Secondary Ins City", QStringLiteral("Eugene")},
                   {"Secondary Ins State", QStringLiteral("OR")},
                   {"Secondary Ins Zip", QStringLiteral("97401")}});
        // The Ssn value begins with character 0xA0, the blank mark, followed by 999; the other
        // values are plain text. The middle initial is stored in lower case, so a test can tell
        // whether it was changed on the way to the form.
        addParty("Adjuster", -4, {{"First Name", QStringLiteral("Dee")},
                                  {"MI", QStringLiteral("q")},
                                  {"Last Name", QStringLiteral("Fox")},
                                  {"Address 2", QStringLiteral("\r\n5 Main St")},
                                  {"City 2", QStringLiteral("Reno")},
                                  {"State 2", QStringLiteral("NV")},
                                  {"Zip 2", QStringLiteral("89501")},
                                  {"Phone 8", QStringLiteral("555-0108")},
                                  {"FTID", QStringLiteral("12-345")},
                                  {"Ssn", QString(QChar(0xA0)) + QStringLiteral("999")},
                                  {"EMail", QStringLiteral("dee@example.com")},
                                  {"License", QStringLiteral("L-1")},
                                  {"NFIP", QStringLiteral("N-1")}});
        // The company name equals the claim row's ADJCompany, so a test on the name alone cannot
        // tell which of the two was read; the branch, address and phones are set just here.
        addParty("AdjCompany", -3, {{"Company", QStringLiteral("Quay Adjusters")},
                                    {"Branch", QStringLiteral("West")},
                                    {"Address 2", QStringLiteral("\r\n7 Dock St\r\nSuite 5")},
                                    {"City 2", QStringLiteral("Astoria")},
                                    {"State 2", QStringLiteral("OR")},
                                    {"Zip 2", QStringLiteral("97103")},
                                    {"Phone 1", QStringLiteral("555-0201")},
                                    {"Phone 3", QStringLiteral("555-0203")},
                                    {"FTID", QStringLiteral("98-765")},
                                    {"EMail", QStringLiteral("desk@quay.example")}});
        addParty("Carrier", -1, {{"First Name", QStringLiteral("Gil")},
                                 {"Last Name", QStringLiteral("Hart")},
                                 {"Address 2", QStringLiteral("3 Bay Rd")},
                                 {"City 2", QStringLiteral("Boise")},
                                 {"State 2", QStringLiteral("ID")},
                                 {"Zip 2", QStringLiteral("83702")},
                                 {"Phone 1", QStringLiteral("555-0301")},
                                 {"Phone 3", QStringLiteral("555-0303")}});
        addParty("Agent", -2, {{"First Name", QStringLiteral("Ivy")},
                               {"Last Name", QStringLiteral("Jun")},
                               {"Address 2", QStringLiteral("4 Pine St\r\nRoom 1")},
                               {"City 2", QStringLiteral("Bend")},
                               {"State 2", QStringLiteral("OR")},
                               {"Zip 2", QStringLiteral("97701")},
                               {"Phone 1", QStringLiteral("555-0401")},
                               {"Ext 1", QStringLiteral("12")}});
        addParty("Contractor", -5, {{"Company", QStringLiteral("Kilo Builders")},
                                    {"Address 2", QStringLiteral("8 Mill St")},
                                    {"City 2", QStringLiteral("Hood")},
                                    {"State 2", QStringLiteral("OR")},
                                    {"Zip 2", QStringLiteral("97031")},
                                    {"Phone 1", QStringLiteral("555-0501")},
                                    {"License", QStringLiteral("CB-5")}});

        // Coverages: building 100,000 (deductible 500), its A.P.S. sub-coverage at 10 %,
        // contents 40,000 (deductible 250), A.L.E. 8,000.
        building = addCoverage({{"Parent", 0}, {"LimitType", 2}, {"LimitAmount", 100000.0},
                                {"DeductibleType", 1}, {"DeductibleAmount", 500.0}});
        // The percentage refers to the coverage named in LimitParent, so building must already
        // have its id: 10 percent of 100,000 is 10,000. Its deductible of 100 is separate from
        // building's 500.
        aps = addCoverage({{"Parent", building}, {"LimitType", 1}, {"LimitPercent", 10.0},
                           {"LimitParent", building}, {"DeductibleType", 1}, {"DeductibleAmount", 100.0}});
        contents = addCoverage({{"Parent", 0}, {"LimitType", 2}, {"LimitAmount", 40000.0},
                                {"DeductibleType", 1}, {"DeductibleAmount", 250.0}});
        ale = addCoverage({{"Parent", 0}, {"LimitType", 2}, {"LimitAmount", 8000.0},
                           {"DeductibleType", 1}, {"DeductibleAmount", 0.0}});
        // The amounts are stored as given and nothing here derives them, so keep them consistent
        // when editing: 20,000 less 3,000 recoverable and 500 nonrecoverable gives the ACV of
        // 16,500, and VRCV 150,000 less VDEP 30,000 gives VACV 120,000.
        addEstimate(11, 2, building, true,
                    {{"RCV", 20000.0}, {"Recoverable", 3000.0}, {"Nonrecoverable", 500.0}, {"ACV", 16500.0},
                     {"Salvage", 100.0}, {"RemovalProtection", 250.0}, {"VRCV", 150000.0}, {"VACV", 120000.0},
                     {"VDEP", 30000.0}, {"VSQFT1", 1000.0}, {"VSQFT2", 400.0}, {"VSQFT3", 100.0},
                     {"TypeOfRisk", QStringLiteral("Single family")}, {"Foundation", QStringLiteral("Slab")},
                     {"Age", QStringLiteral("12")}, {"RccApplies", true}, {"Coinsurance", 50.0}});
        addEstimate(12, 8, aps, true,
                    {{"RCV", 4000.0}, {"Recoverable", 400.0}, {"Nonrecoverable", 100.0}, {"ACV", 3500.0},
                     {"VRCV", 20000.0}, {"VACV", 15000.0}});
        // EstUPPRCV and EstUPPACV differ from RCV and ACV (9,500 against 9,000, and 7,200 against
        // 7,000), which reveals which pair a field was filled from.
        addEstimate(13, 9, contents, true,
                    {{"RCV", 9000.0}, {"Recoverable", 1000.0}, {"Nonrecoverable", 1000.0}, {"ACV", 7000.0},
                     {"EstUPPRCV", 9500.0}, {"EstUPPACV", 7200.0}, {"RccApplies", true}});
        addEstimate(14, 10, ale, false, {{"ACV", 1200.0}});
        // Must come last, since it works on the coverages and estimates stored above. The RCV and
        // ACV amounts all lie below their coverage's limit, for example 20,000 against 100,000 and
        // 4,000 against 10,000, so a test of a capped amount has to raise them first.
        ApplyCoverageLimits(claimDir);
    }

    using Values = std::initializer_list<std::pair<const char *, QVariant>>;

    // Edits whatever row the claims table stands on, without searching for one. Fields that are
    // not listed keep their values, so a test can override a single field of the SetUp data.
    void editClaim(Values values)
    {
        claims->edit();
        for (const auto &[name, value] : values)
            claims->fieldByName(QLatin1String(name))->setValue(value);
        claims->post();
    }

    // The slot identifies the row: a second call with the same slot updates that entry, keeps the
    // fields not listed and also leaves any role flag set earlier. To replace a party completely,
    // call removeParty first.
    void addParty(const char *role, int slot, Values values)
    {
        orv::db::Table t(claimDir, QStringLiteral("LOCALPB.DB"));
        t.open();
        // A new claim's phone book may already hold the slot's empty row.
        if (t.locate(QStringLiteral("MTIndex"), {slot}))
            t.edit();
        else
            t.append();
        t.fieldByName(QLatin1String(role))->setValue(true);
        t.fieldByName(QStringLiteral("MTIndex"))->setValue(slot);
        // Written after the role and slot, so a listed value wins if it names one of those fields.
        for (const auto &[name, value] : values)
            t.fieldByName(QLatin1String(name))->setValue(value);
        t.post();
    }

    // Deletes all entries flagged with the role, whatever their slot; if there are none, the table
    // stays as it is.
    void removeParty(const char *role)
    {
        orv::db::Table t(claimDir, QStringLiteral("LOCALPB.DB"));
        t.open();
        // There is no step in the loop header because deleteRecord leaves the cursor on the row
        // that followed the deleted one. Calling next after a delete as well would skip that row,
        // so of two adjacent matches the second would survive.
        for (t.first(); !t.eof();)
            if (t.fieldByName(QLatin1String(role))->asBoolean())
                t.deleteRecord();
            else
                t.next();
    }

    // Returns the new coverage's id, for use as Parent or LimitParent of another coverage or as
    // the coverage of an estimate. A Parent of 0 marks a top-level coverage.
    int addCoverage(Values values)
    {
        orv::db::Table t(claimDir, QStringLiteral("Coverage.db"));
        t.open();
        t.append();
        for (const auto &[name, value] : values)
            t.fieldByName(QLatin1String(name))->setValue(value);
        t.post();
        // Read after post, while the table still stands on the new row, because the callers do not
        // supply the id themselves.
        return t.fieldByName(QStringLiteral("UniqueTransaction"))->asInteger();
    }

    // Unlike a coverage, an estimate gets its id from the caller, so tests can name it directly,
    // as in figuresOf(11). It always appends and does not look for an existing id, so pick one
    // that is not in use; SetUp takes 11 to 14.
    void addEstimate(int id, int type, int coverage, bool onForms, Values values)
    {
        orv::db::Table t(claimDir, QStringLiteral("Estimate.db"));
        t.open();
        t.append();
        t.fieldByName(QStringLiteral("UniqueTransaction"))->setValue(id);
        t.fieldByName(QStringLiteral("EstimateType"))->setValue(type);
        t.fieldByName(QStringLiteral("Coverage"))->setValue(coverage);
        t.fieldByName(QStringLiteral("ApplyCoverage"))->setValue(true);
        t.fieldByName(QStringLiteral("UseOnForms"))->setValue(onForms);
        // Applied last, so a test can override the defaults above, such as passing ApplyCoverage
        // as false.
        for (const auto &[name, value] : values)
            t.fieldByName(QLatin1String(name))->setValue(value);
        t.post();
    }

    // Changes the listed fields of a stored estimate. It does not run ApplyCoverageLimits again,
    // so a test that depends on limits after changing amounts has to call that itself.
    void editEstimate(int id, Values values)
    {
        orv::db::Table t(claimDir, QStringLiteral("Estimate.db"));
        t.open();
        // ASSERT_TRUE returns from this helper only: an unknown id marks the test failed and
        // changes nothing, but the calling test carries on.
        ASSERT_TRUE(t.locate(QStringLiteral("UniqueTransaction"), {id}));
        t.edit();
        for (const auto &[name, value] : values)
            t.fieldByName(QLatin1String(name))->setValue(value);
        t.post();
    }

    // The claim figures of estimate `id`, as the estimate subsystem computes them.
    TEstimateClaimFigures figuresOf(int id)
    {
        orv::db::Table t(claimDir, QStringLiteral("Estimate.db"));
        t.open();
        // EXPECT is used because ASSERT needs a function returning void. After a failed search the
        // figures returned do not belong to the requested id, so look at this failure first.
        EXPECT_TRUE(t.locate(QStringLiteral("UniqueTransaction"), {id}));
        TEstimateClaimFigures f;
        GetEstimateClaimFigures(&t, false, f);
        return f;
    }

    // Gathers the resolver outputs that tests check; the remaining ones are dropped in resolve.
    struct Answer {
        QString value; // the separate value when the resolver gave one
        bool handled = false;
        bool separate = false;
        // Carries a value both ways: resolve fills it from its argument before the call and the
        // tests read what it holds afterwards.
        qint32 integer1 = 0;
    };

    // The resolver's answer for `name` on a form named `form`, as answer `number`.
    static Answer resolve(const QString &name, const QString &form = QStringLiteral("CLAIM SUMMARY"), int number = 0,
                          qint32 integer3 = 0, qint32 integer1 = 0)
    {
        Answer a;
        a.integer1 = integer1;
        std::optional<QString> separate;
        qint32 i2 = 0;
        bool l1 = false, l2 = false, l3 = false;
        double r1 = 0, r2 = 0, r3 = 0;
        orv::forms::TFormFont font;
        // Neither claimDir nor the claims table is passed in. The integer, logical, real and font
        // arguments declared as locals start from zero, false or default and are discarded on
        // return.
        orv::forms::GetClaimFormFieldValue(name, form, number, a.value, separate, a.handled, a.integer1, i2, integer3,
                                           l1, l2, l3, r1, r2, r3, font);
        // Tests whether a separate value was given, not whether it has text, so an empty one still
        // replaces the ordinary value and sets the flag. The ordinary value is then lost to the
        // caller.
        if (separate) {
            a.value = *separate;
            a.separate = true;
        }
        return a;
    }

    // Formats expected amounts with the program's own function, so tests need not spell out its
    // money format.
    static QString money(double v) { return FormatMoneyText(v); }

    // Coverage ids filled in by SetUp. They are 0 until then, which as a Parent would mean a
    // top-level coverage.
    int building = 0, aps = 0, contents = 0, ale = 0;
};
