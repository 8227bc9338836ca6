// The text of every kind of merge field for a fixture claim: the named fields group by
// group, claims-row and claim-folder columns with their formats, and the failure rules.

#include "controls/DateText.h"
#include "reports/ReportFieldCatalogue.h"
#include "reports/ReportFields.h"
#include "reports/tests/ReportFieldFixture.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

using orv::controls::DateToText;
using orv::test::makeClaimTable;

// Pairs a field's UniqueIndex with the exact text it must give, punctuation and money format
// included.
struct Case {
    int index;
    QString text;
};

// Adds three ways to ask for a field's text to the fixture, which leaves the claims table on claim
// 1. A test that moves, filters or closes that table changes what the later calls see, because
// each of them reads through the same claims member.
class ReportFieldsTest : public orv::test::ReportFieldFixture {
protected:
    // Sets the index alone and leaves the other field members at their defaults. Each call builds
    // its own source, so tests can alter the claim folder's files between two calls without
    // carrying over what an earlier source had read.
    QString named(int index)
    {
        TReportFieldSource source(&claims);
        TReportField f;
        f.UniqueIndex = index;
        return GetReportFieldValue(f, source);
    }

    void expectAll(const std::vector<Case> &cases)
    {
        // One source for the whole table, as a document merge reads it.
        TReportFieldSource source(&claims);
        for (const Case &c : cases) {
            TReportField f;
            f.UniqueIndex = c.index;
            // A mismatch is reported with its index and the loop goes on, so one run shows every
            // wrong field of the table.
            EXPECT_EQ(GetReportFieldValue(f, source), c.text) << "index " << c.index;
        }
    }

    // Asks for a column by kind instead of by index. The tests use kind 1 for the claims row,
    // where table and record keep their defaults, and kind 2 for a table of the claim folder,
    // where record picks the row counted from 0.
    QString column(int kind, const QString &name, const QString &type, const QString &table = QString(), int record = 0)
    {
        TReportFieldSource source(&claims);
        TReportField f;
        f.FieldKind = kind;
        f.DatabaseField = name;
        f.DatabaseFieldType = type;
        f.Table = table;
        f.Record = record;
        return GetReportFieldValue(f, source);
    }
};

TEST_F(ReportFieldsTest, ClockAndClaimRow)
{
    // Names come in two orders, as in 239 "John Q. Smith" and 240 "Smith, John Q.". Address lines
    // are joined with a comma even when the first is empty, which is why 245 starts with one.
    // Several pairs, such as 246 and 335, must give the same text.
    expectAll({
        {1, DateToText(today)},
        {286, DateToText(today)},
        {239, "John Q. Smith"},
        {333, "John Q. Smith"},
        {240, "Smith, John Q."},
        {241, "Jane Smith"},
        {242, "Smith, Jane"},
        {243, "Trust"},
        {244, "Trust"},
        {461, "Carl Client"},
        {462, "Client, Carl"},
        {245, ", 12 Oak St"}, // the memo's first line is empty
        {246, "Springfield, IL 62701"},
        {335, "Springfield, IL 62701"},
        {247, "(217) 555-0100"},
        {338, "(217) 555-0101"},
        {249, "(217) 555-0102"},
        {250, "12 Oak St, Apt 2"},
        {251, "Springfield"},
        {253, "(217) 555-0200"},
        {254, ""},
        {256, ""},
        {257, "Capital, IL"},
        {463, "3 Side St"},
        {467, "Elsewhere, MO 63000"},
        {470, "(314) 555-0300"},
        {346, "Lossville, KS 66000"},
    });
    // Index 2 follows the clock, so no fixed text can be expected, only that there is some.
    EXPECT_FALSE(named(2).isEmpty());
    // A party number that stands for no insured party gives empty text, not a failure.
    EXPECT_EQ(GetInsuredPartyName(&claims, 5, false), "");
}

TEST_F(ReportFieldsTest, PhoneBookParties)
{
    // A phone number with an extension gets " Ext. " and the extension added, as in 204, while 205
    // shows the number alone. One person's name is checked whole in both orders (370, 371) and in
    // its parts (396, 397, 398). As with the insured's address, an empty first line leaves the
    // leading comma in 222.
    expectAll({
        {69, "Acme Insurance"},
        {227, "North"},
        {202, "1 Main, Suite 5"},
        {203, "Town, TX 75001"},
        {204, "555-1000 Ext. 12"},
        {205, "555-1001"},
        {370, "Cara R. Rier"},
        {371, "Rier, Cara R."},
        {396, "Cara"},
        {397, "Rier"},
        {398, "R."},
        {441, "cara@acme.test"},
        {321, "L-1"},
        {322, "TX"},
        {52, ""}, // the blank mark
        {228, "Agency Branch"},
        {222, ", PO Box 9"},
        {443, "Village"},
        {448, ""},
        {206, "5 Field Rd"},
        {352, "5 Field Rd"},
        {208, "Home Rd"},
        {209, "Hometown, OK 73000"},
        {355, "Hometown, OK 73000"},
        {212, "555-8888 Ext. 8"},
        {213, "555-9999"},
        {214, "555-6666"},
        {215, "555-7777"},
        {216, "Ada Juster"},
        {457, "N-123"},
        {293, "Eve E. Stimator"},
        {294, "Stimator, Eve E."},
        {296, "E."},
        {331, "EST-9"},
        {219, "Firmtown, NE"},
        {220, "555-3000"},
        {235, "555-5003"},
        {291, "Bob B. Builder"},
        {289, "B."},
        {237, "First Bank"},
        {387, ""}, // the blank mark
        {238, "Second Bank"},
        {471, "Other Co"},
        {484, "otto@other.test"},
        {482, "Otto Party"},
    });
}

TEST_F(ReportFieldsTest, AnEmptyRoleGivesEmptyText)
{
    // Claim 2 has a phone book table without rows, so no party can be found for these roles. The
    // move must come before expectAll, which reads whatever row is current.
    ASSERT_TRUE(claims.locate(QStringLiteral("ClaimId"), {2}));
    expectAll({{69, ""}, {216, ""}, {471, ""}});
}

TEST_F(ReportFieldsTest, EstimateFiguresByKind)
{
    // The figures hang together within a kind: for the building, 140 less 165 is 169, or 1,000 -
    // 150 = 850, and for contents 142 less 166 is 170, or 300 - 30 = 270. A deductible larger than
    // the amount gives zero and not a negative figure: for A.L.E., 100 against 250 leaves 146 at
    // $0.00.
    expectAll({
        // Building: charged to a coverage of 100,000 with a 500 deductible.
        {140, "$1,000.00"},
        {198, "$1,000.00"},
        {165, "$150.00"},
        {169, "$850.00"},
        {180, "$100.00"},
        {183, "$0.00"},
        {199, "$500.00"},
        {143, "$370.00"},
        {171, "$0.00"},
        {174, "$500.00"},
        {177, "$20.00"},
        {340, "$500.00"},
        {376, "$100,000.00"},
        // A.P.S.: no coverage.
        {141, "$200.00"},
        {167, "$0.00"},
        {182, "$0.00"},
        {144, "$200.00"},
        {341, "$0.00"},
        {377, "$0.00"},
        // Contents.
        {142, "$300.00"},
        {281, "$300.00"},
        {166, "$30.00"},
        {170, "$270.00"},
        {282, "$300.00"},
        {145, "$270.00"},
        {392, "$12.34"},
        // A.L.E.: no limit, ACV 100 below its deductible of 250.
        {186, "$100.00"},
        {187, "$250.00"},
        {188, "$0.00"},
        {189, "$100.00"},
        {379, "$0.00"},
        {146, "$0.00"},
    });
}

TEST_F(ReportFieldsTest, ClaimTotals)
{
    // The last five add up the four kinds checked in EstimateFiguresByKind. 485 is 1,000 + 200 +
    // 300 + 100 = 1,600, 486 is 150 + 0 + 30 = 180, and 487 is their difference, 1,420. 488 adds
    // the deductibles 500 and 250, and 489 adds 370 + 200 + 270 + 0 = 840. A change to one
    // estimate in the fixture therefore moves both tests.
    expectAll({
        {283, "$800.00"}, // contents 300 - 0, then building 1,000 - 500
        {284, "$1,300.00"},
        {285, "$500.00"},
        {485, "$1,600.00"},
        {486, "$180.00"},
        {487, "$1,420.00"},
        {488, "$750.00"},
        {489, "$840.00"},
    });
}

TEST_F(ReportFieldsTest, ClaimTotalsWithoutContentsAreTheBuildingAlone)
{
    {
        // Transaction 12 is the contents estimate. The block ends the life of this table object
        // before the figures are read, so the test's own handle is gone when named opens its
        // source.
        orv::db::Table estimates(folder, QStringLiteral("Estimate.db"));
        estimates.open();
        ASSERT_TRUE(estimates.locate(QStringLiteral("UniqueTransaction"), {12}));
        estimates.deleteRecord();
    }
    // Without the contents share of 300, the 800 of ClaimTotals falls to the building's 1,000 -
    // 500.
    EXPECT_EQ(named(283), "$500.00");
    EXPECT_EQ(named(392), "$0.00");
}

TEST_F(ReportFieldsTest, EstimateFiguresAreZeroMoneyWithoutEstimatesOrWhenUnreadable)
{
    // The folder of claim 2 has no Estimate.db at first, and later one that is not a table. Both
    // must end in zero money, so a merge carries on instead of stopping with an exception.
    ASSERT_TRUE(claims.locate(QStringLiteral("ClaimId"), {2}));
    EXPECT_EQ(named(140), "$0.00");
    EXPECT_EQ(named(489), "$0.00");
    orv::test::writeFile(QDir(emptyFolder).filePath(QStringLiteral("Estimate.db")), "not a table at all");
    EXPECT_EQ(named(140), "$0.00");
    EXPECT_EQ(named(485), "$0.00");
}

TEST_F(ReportFieldsTest, Billing)
{
    expectAll({
        {152, "$150.00"}, // -999 + 50 + 100: a "not entered" amount counts as 0
        {154, "$100.00"},
        {156, "$650.00"},
        {160, "$150.00"},
        {163, "$500.00"},
        {453, "01/05/2026"},
        {454, ""},
        {451, "02/01/2026"},
        {452, "02/10/2026"},
        {455, "04/01/2026"},
        {456, "04/02/2026"},
    });
    // Some billing indexes also need a column and a record, which named cannot pass. FieldKind
    // stays at its default, so the index still decides how the value is read.
    const auto billing = [this](int index, const QString &column, int record) {
        TReportFieldSource source(&claims);
        TReportField f;
        f.UniqueIndex = index;
        f.DatabaseField = column;
        f.Record = record;
        return GetReportFieldValue(f, source);
    };
    EXPECT_EQ(billing(147, "Invoiced", 0), "$100.00");
    EXPECT_EQ(billing(147, "Invoiced", 1), "$0.00");      // exactly -999: not entered
    EXPECT_EQ(billing(147, "Invoiced", 2), "($998.99)");  // just beside it
    EXPECT_EQ(billing(164, "Owed", 3), "$1,000.00");
    // A record past the end gives zero money, whereas the unknown column in the next check gives
    // empty text. The two cases must stay distinct.
    EXPECT_EQ(billing(164, "Owed", 7), "$0.00");          // no such row
    EXPECT_EQ(billing(147, "NoSuchColumn", 0), "");
    // These two indexes take no column name; the index and the record are enough to find the
    // amount.
    EXPECT_EQ(billing(161, "", 1), "$150.00");
    EXPECT_EQ(billing(162, "", 2), "$200.00");
}

TEST_F(ReportFieldsTest, DiaryScanStopsAtTheFirstOpenEntryDueFromToday)
{
    // The entry found is due tomorrow, and its text is the one that record 2 of MTDIARY.DB holds
    // in ClaimsRowAndClaimFolderColumns. With an empty diary the date and text are empty, but 267
    // still gives a "0".
    expectAll({{264, DateToText(today.addDays(1))}, {266, "Call insured"}, {267, "1"}});
    ASSERT_TRUE(claims.locate(QStringLiteral("ClaimId"), {2}));
    expectAll({{264, ""}, {266, ""}, {267, "0"}});
}

TEST_F(ReportFieldsTest, StatementOfLoss)
{
    // The statement of loss takes the unbroken run of indexes 490 to 594, and a position is the
    // index less 490, so 502 is position 12. Values follow their own type: money, dates such as
    // 507, or plain text such as the "Yes" of 492.
    expectAll({
        {490, "$5,000.00"},
        {491, "$500.00"},
        {492, "Yes"},
        {499, "$7.00"},
        {502, "$500.00"}, // position 12 repeats the deductible
        {507, "05/06/2026"},
        {510, "$42.00"},
        {511, ""}, // no A.P.S. row: empty, not zero money
        {531, ""},
        {532, "$900.00"},
        {594, "$1.00"},
    });
    ASSERT_TRUE(claims.locate(QStringLiteral("ClaimId"), {2}));
    // Without the table the type of the value no longer counts: even 492, a "Yes" for claim 1,
    // becomes zero money.
    expectAll({{490, "$0.00"}, {492, "$0.00"}}); // no SOL.DB: zero money
}

TEST_F(ReportFieldsTest, UnlistedIndexesAndKindsGiveError)
{
    // The sum 489 + 106 is 595, the first index after the statement of loss, so it guards the
    // upper end of that run. 393 does have a catalogue row, but one of kind 4, which has no value
    // to merge.
    for (int index : {0, 3, 252, 336, 393, 489 + 106, 9999})
        EXPECT_EQ(named(index), "error") << index;
    // ClaimNumber exists in the claims row, so it is the kind alone that causes the error here.
    EXPECT_EQ(column(4, "ClaimNumber", ""), "error");
    EXPECT_EQ(column(7, "ClaimNumber", ""), "error");
}

TEST_F(ReportFieldsTest, ClaimsRowAndClaimFolderColumns)
{
    // One call of column with the text it must return; table and record matter only to the kind 2
    // rows.
    struct ColumnCase {
        int kind;
        QString column, type, table;
        int record;
        QString text;
    };
    // The type given with the field, not the column itself, picks the format: PLoss holds 1234.5
    // and reads "$1,234.50" as CURRENCY but "1234.5" as Number. Column, type and table names match
    // in any case. Records count from 0, so Owed is $150.00 at 0 and $200.00 at 1. A memo keeps
    // its line break, and an unknown column gives empty text.
    const ColumnCase cases[] = {
        {1, "PLoss", "CURRENCY", "", 0, "$1,234.50"},
        {1, "pLoss", "currency", "", 0, "$1,234.50"},
        {1, "PLoss", "Number", "", 0, "1234.5"},
        {1, "CDescription", "Memo", "", 0, "Line one\r\nLine two"},
        {1, "ClaimNumber", "Alpha", "", 0, "F-100"},
        {1, "DateOfLoss", "Date", "", 0, "03/04/2026"},
        {1, "NoSuchColumn", "Alpha", "", 0, ""},
        {2, "Owed", "CURRENCY", "MTBILL.DB", 1, "$200.00"},
        {2, "owed", "Currency", "mtbill.db", 0, "$150.00"},
        {2, "Description", "MEMO", "MTDIARY.DB", 2, "Call insured"},
        {2, "Replacement", "Alpha", "SOL.DB", 0, "Yes"},
        {2, "Owed Date", "Date", "MTBILL.DB", 0, "01/05/2026"},
        {2, "NoSuchColumn", "Alpha", "MTBILL.DB", 0, ""},
    };
    for (const ColumnCase &c : cases)
        EXPECT_EQ(column(c.kind, c.column, c.type, c.table, c.record), c.text)
            << c.kind << " " << c.table.toStdString() << " " << c.column.toStdString();
}

// A kind-2 row names a table of the claim folder only: a name with a folder part would
// read a table elsewhere.
TEST_F(ReportFieldsTest, AKind2TableOutsideTheClaimFolderGivesError)
{
    // Puts a real table one folder up, so that "../MTBILL.DB" names something that could be opened
    // and the "error" has to come from the name check.
    makeClaimTable(QDir(root).filePath(QStringLiteral("KVWUSER/1")), "MTBILL.DB");
    // Even names that lead back to the claim's own table, such as "../c1/MTBILL.DB" or its full
    // path, are refused: the rule is about the form of the name, not where it ends up. The
    // backslash form must be caught too.
    const QStringList tables = {"../MTBILL.DB", "../c1/MTBILL.DB", "sub/MTBILL.DB", "..\\MTBILL.DB",
                                "/etc/passwd", "..", "", folder + "/MTBILL.DB"};
    for (const QString &table : tables)
        EXPECT_EQ(column(2, "Owed", "CURRENCY", table), "error") << table.toStdString();
}

TEST_F(ReportFieldsTest, AMissingKind2TableRaises)
{
    // A well-formed name whose table does not exist throws, unlike a name with a folder part,
    // which gives "error", and an unknown column, which gives empty text. Callers have to be ready
    // for all three.
    EXPECT_ANY_THROW(column(2, "Owed", "CURRENCY", "NOTHERE.DB"));
}

TEST_F(ReportFieldsTest, AClosedClaimsTable)
{
    claims.close();
    EXPECT_EQ(GetClaimDirOf(&claims), "");
    EXPECT_EQ(GetClaimDirOf(nullptr), "");
    // Fields that need no claim, such as the date, still work. The others fall back to the same
    // values as for a claim without data: empty text, zero money or a "0".
    expectAll({{1, DateToText(today)}, {239, ""}, {69, ""}, {140, "$0.00"}, {147, "$0.00"}, {267, "0"}, {490, "$0.00"}});
    EXPECT_EQ(column(1, "ClaimNumber", "Alpha"), "");
    // With no claim folder to look in, a kind 2 field gives empty text and does not throw as it
    // does for a missing table.
    EXPECT_EQ(column(2, "Owed", "CURRENCY", "MTBILL.DB"), "");
}

TEST_F(ReportFieldsTest, GetClaimDirOfFindsTheFolderWithoutRegardToCase)
{
    // The row says "kvwuser/1" and "C1", but the folder on disk is KVWUSER/1/c1, and the result
    // must have the spelling on disk. Both sides go through cleanPath so that a trailing or
    // doubled separator makes no difference.
    EXPECT_EQ(QDir::cleanPath(GetClaimDirOf(&claims)), QDir::cleanPath(folder));
}

// A claims row that names no folder is no claim: the data root's own tables are not read
// as the claim's.
TEST_F(ReportFieldsTest, ARowWithoutAFolderReadsNoTables)
{
    // An empty claim folder joined to the data root would give the root itself, and this table
    // would then be found there and read.
    makeClaimTable(root, "MTBILL.DB");
    // The fixture has only claims 1 and 2, so this filter leaves the table open but without a
    // current row.
    claims.setFilter(QStringLiteral("ClaimId = 99"));
    claims.setFiltered(true);
    EXPECT_EQ(GetClaimDirOf(&claims), "");
    EXPECT_EQ(column(2, "Owed", "CURRENCY", "MTBILL.DB"), "");
    expectAll({{69, ""}, {140, "$0.00"}, {147, "$0.00"}});
}

// One source follows the claims dataset to another claim.
TEST_F(ReportFieldsTest, ASourceFollowsTheClaimsRow)
{
    TReportFieldSource source(&claims);
    TReportField f;
    f.UniqueIndex = 69;
    EXPECT_EQ(GetReportFieldValue(f, source), "Acme Insurance");
    ASSERT_TRUE(claims.locate(QStringLiteral("ClaimId"), {2}));
    EXPECT_EQ(GetReportFieldValue(f, source), "");
    // Going back shows that the empty result for claim 2 is not kept either.
    ASSERT_TRUE(claims.locate(QStringLiteral("ClaimId"), {1}));
    EXPECT_EQ(GetReportFieldValue(f, source), "Acme Insurance");
}

// The shipped catalogue: a row for every named index, codes and names within their
// widths and unique, and a value for the fixture claim, the same whether read through
// one source or row by row from the table.
TEST_F(ReportFieldsTest, TheShippedCatalogue)
{
    makeClaimTable(root, "RPTFIELD.DB", SchemaGroup::Root);
    makeClaimTable(root, "RFGROUPS.DB", SchemaGroup::Root);
    // The first call fills both empty tables and returns 2; the second finds them filled and
    // returns 0. Had it added the rows again, the check for unique codes below would fail.
    EXPECT_EQ(FillReportFieldCatalogue(root), 2);
    EXPECT_EQ(FillReportFieldCatalogue(root), 0);

    // Every index that must have a named row, each listed once. The count further down subtracts
    // the size of this list, so a named field added to the catalogue has to be added here as well,
    // and a duplicate entry would upset the sum.
    const std::vector<int> namedByTheParts = [] {
        std::vector<int> v = {1,   2,   286, 287, 239, 333, 240, 334, 241, 242, 243, 244, 461, 462, 245, 246, 335,
                              247, 337, 248, 338, 249, 339, 250, 251, 253, 254, 255, 256, 257, 258, 259, 260, 463,
                              467, 468, 469, 470, 346, 69,  227, 202, 203, 204, 205, 370, 371, 396, 397, 398, 399,
                              400, 401, 441, 321, 322, 52,  228, 222, 223, 224, 225, 368, 369, 446, 447, 448, 443,
                              444, 445, 449, 329, 330, 206, 352, 207, 353, 208, 354, 209, 355, 210, 356, 211, 357,
                              212, 358, 213, 359, 214, 360, 215, 361, 216, 347, 217, 348, 442, 457, 323, 324, 293,
                              294, 295, 296, 297, 298, 299, 300, 301, 302, 303, 304, 305, 306, 307, 331, 332, 218,
                              364, 219, 365, 220, 366, 221, 367, 325, 326, 232, 233, 234, 235, 288, 289, 290, 291,
                              292, 327, 328, 237, 310, 311, 312, 313, 314, 385, 386, 387, 238, 316, 317, 318, 319,
                              320, 382, 383, 384, 471, 472, 473, 474, 475, 476, 477, 478, 479, 480, 481, 482, 483,
                              484, 140, 198, 141, 200, 142, 281, 165, 167, 166, 169, 168, 170, 180, 182, 181, 183,
                              185, 184, 199, 201, 282, 143, 144, 145, 171, 173, 172, 174, 176, 175, 177, 179, 178,
                              340, 341, 342, 376, 377, 378, 392, 186, 187, 188, 189, 343, 379, 146, 283, 284, 285,
                              485, 486, 487, 488, 489, 147, 164, 152, 154, 156, 160, 161, 162, 163, 453, 454, 451,
                              452, 455, 456, 264, 266, 267};
        // Adds the 105 statement of loss indexes, 490 to 594.
        for (int i = 490; i <= 594; ++i)
            v.push_back(i);
        return v;
    }();

    orv::db::Table catalogue(root, QStringLiteral("RPTFIELD.DB"));
    catalogue.open();
    std::map<int, TReportField> rows;
    QSet<QString> codes;
    const QRegularExpression identifier(QStringLiteral("^[A-Za-z][A-Za-z0-9]*$"));
    for (catalogue.first(); !catalogue.eof(); catalogue.next()) {
        const TReportField f = ReadReportField(&catalogue);
        EXPECT_LE(f.FieldCode.size(), 16) << f.FieldCode.toStdString();
        // The claim data export names its columns by the codes.
        EXPECT_TRUE(identifier.match(f.FieldCode).hasMatch()) << f.FieldCode.toStdString();
        EXPECT_LE(f.FieldName.size(), 30) << f.FieldName.toStdString();
        // Codes are compared case-folded, so two that differ only in case count as the same.
        EXPECT_FALSE(codes.contains(f.FieldCode.toCaseFolded())) << f.FieldCode.toStdString();
        codes.insert(f.FieldCode.toCaseFolded());
        // Kind 2 is absent on purpose from this check: no shipped row may name a claim folder
        // table directly.
        EXPECT_TRUE(f.FieldKind == 0 || f.FieldKind == 1 || f.FieldKind == 3 || f.FieldKind == 4)
            << f.FieldCode.toStdString();
        // A repeated UniqueIndex would overwrite the earlier row here, which leaves the map
        // smaller than the shipped list and fails the size check after the loop.
        rows[f.UniqueIndex] = f;
    }
    EXPECT_EQ(rows.size(), ShippedReportFields().size());
    // The count comes first because operator[] on a map inserts a missing key. Without that guard
    // an absent index would add an empty row and distort the sizes compared below.
    for (int index : namedByTheParts)
        EXPECT_TRUE(rows.count(index) && rows[index].FieldKind != 1) << "no named row for " << index;
    // The rows that only the claim import writes: never merged, offered or exported.
    const std::vector<int> importOnly = {393, 394};
    for (int index : importOnly)
        EXPECT_TRUE(rows.count(index) && rows[index].FieldKind == 4) << "no import row for " << index;
    // Whatever is neither named nor import-only must be a plain claims-row column of kind 1. A row
    // of kind 0 or 3 that is missing from the list above breaks this equality.
    EXPECT_EQ(rows.size() - namedByTheParts.size() - importOnly.size(),
              size_t(std::count_if(rows.begin(), rows.end(), [](const auto &r) { return r.second.FieldKind == 1; })));

    TReportFieldSource shared(&claims);
    for (catalogue.first(); !catalogue.eof(); catalogue.next()) {
        const TReportField f = ReadReportField(&catalogue);
        // Reads the field from the catalogue's current row without the shared source, so the
        // comparison below shows whether values read earlier through that source affect later
        // ones.
        const QString once = GetReportFieldValue(&catalogue, &claims);
        // Compares two conditions, so it works both ways: a kind 4 row must give "error", and no
        // other row may.
        EXPECT_EQ(once == "error", f.FieldKind == 4) << f.FieldCode.toStdString();
        if (f.UniqueIndex != 2) { // the clock moves
            EXPECT_EQ(GetReportFieldValue(f, shared), once) << f.FieldCode.toStdString();
        }
    }

    // Groups: the billing group is number 6 (the claim import reads it so); the
    // contractor edition has no statement of loss.
    orv::db::Table groups(root, QStringLiteral("RFGROUPS.DB"));
    groups.open();
    ASSERT_TRUE(groups.locate(QStringLiteral("QWTGroup"), {6}));
    EXPECT_EQ(groups.fieldByName(QStringLiteral("GroupName"))->asString(), "Billing");
    // The loop above left the catalogue at its end; locate moves it to the row that the next
    // checks read.
    ASSERT_TRUE(catalogue.locate(QStringLiteral("UniqueIndex"), {490}));
    EXPECT_TRUE(catalogue.fieldByName(QStringLiteral("InKVW"))->asBoolean());
    EXPECT_FALSE(catalogue.fieldByName(QStringLiteral("InContractor"))->asBoolean());
    EXPECT_FALSE(catalogue.fieldByName(QStringLiteral("InContents"))->asBoolean());
    // An insurer field serves as the counterpart: unlike the statement of loss it is offered in
    // the contractor edition, and it is stored with kind 3.
    ASSERT_TRUE(catalogue.locate(QStringLiteral("UniqueIndex"), {69}));
    EXPECT_TRUE(catalogue.fieldByName(QStringLiteral("InContractor"))->asBoolean());
    EXPECT_EQ(catalogue.fieldByName(QStringLiteral("FieldKind"))->asInteger(), 3);
}

} // namespace
