/*
 * Writes the rows the merge-field texts are read from, one builder for each group of tables. A
 * builder creates its tables from the current schema layout through openMergeFieldTable and then
 * appends rows by field name, leaving fields it doesn't name unset. The builders share nothing but
 * the folder, so a test can call one alone or run them together through makeMergeFieldClaimFolder.
 * The claims row stands apart: it goes into a table the caller has already opened. Expected texts
 * in the tests depend on these values, so a changed amount or row order here can change results
 * there.
 */
#pragma once
// A claim for the merge-field tests and benchmarks: its claims row with insureds and a
// claimant, and a claim folder holding every table the merge fields read: a phone book with
// every party, estimates of the four kinds (the building one charged to a coverage),
// billing lines with "not entered" amounts, a diary and statement-of-loss rows.

#include "foundation/Schemas.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"

#include <QDate>
#include <QVariant>

#include <initializer_list>
#include <utility>

namespace orv::test {

// `name` has to be a table of `group`, since the schema found for it is dereferenced to get the
// layout.
inline void makeMergeFieldTable(const QString &folder, const char *name, SchemaGroup group = SchemaGroup::Claim)
{
    orv::db::createTable(folder, QLatin1String(name), currentLayout(group, *findSchema(group, QLatin1String(name))));
}

// Creates the table on each call and takes its layout from the Claim group, so it is meant for the
// first opening of a new table, not for returning to one that already has rows.
inline void openMergeFieldTable(orv::db::Table &table, const QString &folder, const char *name)
{
    makeMergeFieldTable(folder, name);
    table.setDatabaseName(folder);
    table.setTableName(QLatin1String(name));
    table.open();
}

// Rows land in the table in the order of the calls, and several builders use that order as part of
// their data. The table stays on the posted row, so a caller can read back a value such as its
// UniqueTransaction.
inline void appendMergeFieldRow(orv::db::DataSet &t, std::initializer_list<std::pair<const char *, QVariant>> values)
{
    t.append();
    for (const auto &[name, value] : values)
        t.fieldByName(QLatin1String(name))->setValue(value);
    t.post();
}

// Appends the claim's row to an open CLAIMS.DB.
inline void appendMergeFieldClaimRow(orv::db::Table &claims, int id, const QString &claimDir,
                                     const QString &claimSubDir)
{
    // The address texts vary on purpose: the primary street starts with an empty line, the
    // secondary one has an empty line in the middle, and the claimant's is a single line. The
    // secondary insured has no state or zip and the other insured no first name or street, which
    // gives the readers parts to leave out.
    appendMergeFieldRow(claims, {{"ClaimId", id},
                                 {"ClaimNumber", "F-100"},
                                 {"ClaimDir", claimDir},
                                 {"ClaimSubDir", claimSubDir},
                                 {"DateOfLoss", QDate(2026, 3, 4)},
                                 {"PLoss", 1234.5},
                                 {"CDescription", "Line one\r\nLine two"},
                                 {"LStreet", "9 Loss Lane"},
                                 {"LCity", "Lossville"},
                                 {"LState", "KS"},
                                 {"LZip", "66000"},
                                 {"Primary Ins First Name", "John"},
                                 {"Primary Ins Initial", "Q"},
                                 {"Primary Ins Last Name", "Smith"},
                                 {"Primary Ins Street", "\r\n12 Oak St"},
                                 {"Primary Ins City", "Springfield"},
                                 {"Primary Ins State", "IL"},
                                 {"Primary Ins Zip", "62701"},
                                 {"Primary Ins Home Phone", "(217) 555-0100"},
                                 {"Primary Ins Work Phone", "(217) 555-0101"},
                                 {"Primary Ins Fax", "(217) 555-0102"},
                                 {"Secondary Ins First name", "Jane"},
                                 {"Secondary Ins Last Name", "Smith"},
                                 {"Secondary Ins Street", "12 Oak St\r\n\r\nApt 2"},
                                 {"Secondary Ins City", "Springfield"},
                                 {"Secondary Ins Home Phone", "(217) 555-0200"},
                                 {"Other Ins Last Name", "Trust"},
                                 {"Other Ins City", "Capital"},
                                 {"Other Ins State", "IL"},
                                 {"Claimant_First_Name", "Carl"},
                                 {"Claimant_Last_Name", "Client"},
                                 {"Claimant_Street", "3 Side St"},
                                 {"Claimant_City", "Elsewhere"},
                                 {"Claimant_State", "MO"},
                                 {"Claimant_Zip", "63000"},
                                 {"Claimant_Fax", "(314) 555-0300"}});
}

inline void makeMergeFieldPhoneBook(const QString &folder)
{
    orv::db::Table pb;
    openMergeFieldTable(pb, folder, "LOCALPB.DB");
    // A no-break space: it looks blank on paper, yet a string holding it is not empty. The agent's
    // company begins with it and one mortgagee's zip consists of it alone.
    const QString blank(QChar(0xA0));
    // Each row of the book has its own negative MTIndex and a single flag set to true. The rows
    // are not in index order (-1, -2, -4, -6, -3, -5, -8, -7, -9), so a lookup by flag or index
    // can't pass by luck of position.
    appendMergeFieldRow(pb, {{"Last Name", "Rier"},
                             {"First Name", "Cara"},
                             {"MI", "R"},
                             {"MTIndex", -1},
                             {"Carrier", true},
                             {"Company", "Acme Insurance"},
                             {"Branch", "North"},
                             {"Address 2", "1 Main\r\nSuite 5"},
                             {"City 2", "Town"},
                             {"State 2", "TX"},
                             {"Zip 2", "75001"},
                             {"Phone 1", "555-1000"},
                             {"Ext 1", "12"},
                             {"Phone 3", "555-1001"},
                             {"Email", "cara@acme.test"},
                             {"License", "L-1"},
                             {"State Licensed", "TX"}});
    // The address opens with an empty line before the box number, and the city comes without state
    // or zip.
    appendMergeFieldRow(pb, {{"Last Name", "Gent"},
                             {"First Name", "Al"},
                             {"MTIndex", -2},
                             {"Agent", true},
                             {"Company", blank + QStringLiteral("ignored")},
                             {"Branch", "Agency Branch"},
                             {"Address 2", "\r\nPO Box 9"},
                             {"City 2", "Village"}});
    // Two addresses in one row: the "2" fields hold just a street, while the "3" fields are
    // complete. The phones are numbers 6 to 9, with none in 1 to 3, so a text taken from the wrong
    // set comes out empty.
    appendMergeFieldRow(pb, {{"Last Name", "Juster"},
                             {"First Name", "Ada"},
                             {"MTIndex", -4},
                             {"Adjuster", true},
                             {"Address 2", "5 Field Rd"},
                             {"Address 3", "Home Rd"},
                             {"City 3", "Hometown"},
                             {"State 3", "OK"},
                             {"Zip 3", "73000"},
                             {"Phone 6", "555-6666"},
                             {"Phone 7", "555-7777"},
                             {"Phone 8", "555-8888"},
                             {"Ext 8", "8"},
                             {"Phone 9", "555-9999"},
                             {"NFIP", "N-123"}});
    appendMergeFieldRow(pb, {{"Last Name", "Stimator"},
                             {"First Name", "Eve"},
                             {"MI", "E"},
                             {"MTIndex", -6},
                             {"MT Bool", true},
                             {"License", "EST-9"}});
    appendMergeFieldRow(pb, {{"Last Name", "Company"},
                             {"MTIndex", -3},
                             {"AdjCompany", true},
                             {"Phone 1", "555-3000"},
                             {"City 2", "Firmtown"},
                             {"State 2", "NE"}});
    appendMergeFieldRow(pb, {{"Last Name", "Builder"},
                             {"First Name", "Bob"},
                             {"MI", "B"},
                             {"MTIndex", -5},
                             {"Contractor", true},
                             {"Phone 3", "555-5003"}});
    // Lender2 is entered before Lender1. A reader going by table order meets Second Bank first,
    // while one sorting by last name meets First Bank first, so the texts tell which order was
    // used.
    appendMergeFieldRow(pb,
                        {{"Last Name", "Lender2"}, {"MTIndex", -8}, {"Mortgagee", true}, {"Company", "Second Bank"}});
    appendMergeFieldRow(
        pb,
        {{"Last Name", "Lender1"}, {"MTIndex", -7}, {"Mortgagee", true}, {"Company", "First Bank"}, {"Zip 2", blank}});
    appendMergeFieldRow(pb, {{"Last Name", "Party"},
                             {"First Name", "Otto"},
                             {"MTIndex", -9},
                             {"Other", true},
                             {"Company", "Other Co"},
                             {"Email", "otto@other.test"}});
}

// The coverage has to be written before the estimates, because the building estimate stores its
// id.
inline void makeMergeFieldEstimates(const QString &folder)
{
    orv::db::Table coverage;
    openMergeFieldTable(coverage, folder, "Coverage.db");
    appendMergeFieldRow(coverage, {{"Parent", 0},
                                   {"LimitType", 1},
                                   {"LimitAmount", 100000.0},
                                   {"DeductibleType", 1},
                                   {"DeductibleAmount", 500.0},
                                   {"ActualLimit", 100000.0},
                                   {"ApplicableLimit", 100000.0},
                                   {"ActualDeductible", 500.0},
                                   {"ApplicableDeductible", 500.0}});
    // Reads the id from the row just posted, which sets no UniqueTransaction itself; moving to
    // another row first would give a different id.
    const int coverageId = coverage.fieldByName(QStringLiteral("UniqueTransaction"))->asInteger();

    orv::db::Table estimates;
    openMergeFieldTable(estimates, folder, "Estimate.db");
    // A deleted building estimate comes first and is passed over.
    appendMergeFieldRow(estimates,
                        {{"UniqueTransaction", -5}, {"EstimateType", 2}, {"RCV", 99999.0}, {"ACV", 99999.0}});
    // The amounts fit together: 1000 less 100 recoverable and 50 nonrecoverable leaves the ACV of
    // 850. If the row above were counted too, the RCV of type 2 would come to 100999 instead of
    // 1000.
    appendMergeFieldRow(estimates, {{"UniqueTransaction", 10},
                                    {"EstimateType", 2},
                                    {"Coverage", coverageId},
                                    {"ApplyCoverage", true},
                                    {"UseOnForms", true},
                                    {"RCV", 1000.0},
                                    {"Recoverable", 100.0},
                                    {"Nonrecoverable", 50.0},
                                    {"ACV", 850.0},
                                    {"RemovalProtection", 20.0},
                                    {"DTIDiff", 99.0}, // read for contents estimates only
                                    {"Salvage", 0.0}});
    appendMergeFieldRow(estimates, {{"UniqueTransaction", 11}, {"EstimateType", 8}, {"RCV", 200.0}, {"ACV", 200.0}});
    // Again RCV less depreciation, 300 - 30 = 270. DTIDiff is 12.34 here and 99 on the building
    // row, so a text shows which row it came from.
    appendMergeFieldRow(estimates, {{"UniqueTransaction", 12},
                                    {"EstimateType", 9},
                                    {"RCV", 300.0},
                                    {"Recoverable", 30.0},
                                    {"ACV", 270.0},
                                    {"DTIDiff", 12.34}});
    // The user's deductible of 250 differs from the 500 of the coverage, which keeps the two apart
    // in the texts. This row names no coverage.
    appendMergeFieldRow(estimates, {{"UniqueTransaction", 13},
                                    {"EstimateType", 10},
                                    {"RCV", 100.0},
                                    {"ACV", 100.0},
                                    {"ORDeductible", true},
                                    {"UserDeductible", 250.0}});
}

inline void makeMergeFieldBilling(const QString &folder)
{
    orv::db::Table bill;
    openMergeFieldTable(bill, folder, "MTBILL.DB");
    // -999 marks an amount that was not entered. Leaving those out, Paid adds up to 50 + 100 =
    // 150; counting the marker would make it -849.
    appendMergeFieldRow(bill,
                        {{"Invoiced", 100.0}, {"Owed", 150.0}, {"Paid", -999.0}, {"Owed Date", QDate(2026, 1, 5)}});
    appendMergeFieldRow(bill, {{"Invoiced", -999.0},
                               {"Owed", 200.0},
                               {"Paid", 50.0},
                               {"Owed Date", QDate(2026, 2, 1)},
                               {"Paid Date", QDate(2026, 2, 10)}});
    // One cent above the marker. If just -999 is left out, Invoiced adds up to 100 - 998.99 =
    // -898.99; a looser comparison would give 100. The row also has neither date.
    appendMergeFieldRow(bill, {{"Invoiced", -998.99}, {"Owed", 300.0}, {"Paid", 100.0}});
    // Invoiced and Paid are left unset rather than given the marker, though both dates are there.
    appendMergeFieldRow(bill, {{"Owed", 1000.0}, {"Owed Date", QDate(2026, 4, 1)}, {"Paid Date", QDate(2026, 4, 2)}});
}

// Due dates are counted from `today`, handed in by the caller, so entries stay late or upcoming
// whatever day the tests run. The rows are not in date order: the first open one is a day late,
// the earliest open one is ten days late and comes last, and one open entry lies ahead, due
// tomorrow.
inline void makeMergeFieldDiary(const QString &folder, const QDate &today)
{
    orv::db::Table diary;
    openMergeFieldTable(diary, folder, "MTDIARY.DB");
    appendMergeFieldRow(diary, {{"Due Date", today.addDays(-5)}, {"Completed", true}, {"Description", "Done"}});
    appendMergeFieldRow(diary, {{"Due Date", today.addDays(-1)}, {"Completed", false}, {"Description", "Late"}});
    appendMergeFieldRow(diary, {{"Due Date", today.addDays(1)}, {"Completed", false}, {"Description", "Call insured"}});
    appendMergeFieldRow(diary, {{"Due Date", today.addDays(-10)}, {"Completed", false}, {"Description", "After"}});
}

// Rows are told apart by EstimateType. Types 2 and 9 also occur among the estimates, 100 does not,
// and estimate types 8 and 10 have no row here, so a reader meets both a missing row and one
// without an estimate.
inline void makeMergeFieldStatementOfLoss(const QString &folder)
{
    orv::db::Table sol;
    openMergeFieldTable(sol, folder, "SOL.DB");
    appendMergeFieldRow(sol, {{"EstimateType", 2},
                              {"CoverageAmount", 5000.0},
                              {"CoverageDeductible", 500.0},
                              {"Replacement", "Yes"},
                              {"Non", 7.0},
                              {"AdvanceD1", QDate(2026, 5, 6)},
                              {"PayableNow", 42.0}});
    appendMergeFieldRow(sol, {{"EstimateType", 9}, {"CoverageAmount", 900.0}});
    appendMergeFieldRow(sol, {{"EstimateType", 100}, {"PayableNow", 1.0}});
}

// Every table of the claim folder.
inline void makeMergeFieldClaimFolder(const QString &folder, const QDate &today)
{
    // No builder reads another's tables, so these calls can come in a different order.
    makeMergeFieldPhoneBook(folder);
    makeMergeFieldEstimates(folder);
    makeMergeFieldBilling(folder);
    makeMergeFieldDiary(folder, today);
    makeMergeFieldStatementOfLoss(folder);
}

} // namespace orv::test
