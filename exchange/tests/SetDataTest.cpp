/*
 * Tests how outside data gets into a claim: text values are reformatted, interchange tables are
 * created from the report-field catalogue, and an imported row is spread over the claim's tables.
 * The value tests run on lists of input and expected output. The others share a data root with one
 * claim and look up codes in the shipped catalogue, since the interchange columns are named by
 * code. The catalogue is filled before an interchange table is created, and the claim is in edit
 * state while imported fields are applied.
 */
#include "exchange/SetData.h"

#include "appcore/tests/TestEdition.h"
#include "foundation/UserPrefs.h"
#include "foundation/tests/ClaimFixture.h"
#include "platform/core/Errors.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageService.h"
#include "platform/db/TableOps.h"
#include "reports/ReportFieldCatalogue.h"

#include <QDate>

using orv::db::FieldType;

namespace {

struct TextCase {
    const char *in;
    const char *out;
};

class PhoneField : public ::testing::TestWithParam<TextCase> {};

// The length picks the reading: 7 characters are a number without area code, 10 include one, and
// 12 may be "313-555-1234" or "(313)5551234". A length that fits none, such as the 9 of
// "555123456" or empty text, gives the blank mask. The expected results are 14 characters wide
// throughout.
TEST_P(PhoneField, IsFormattedByItsLength)
{
    EXPECT_EQ(FormatPhoneField(QString::fromUtf8(GetParam().in)), QString::fromUtf8(GetParam().out));
}

INSTANTIATE_TEST_SUITE_P(Lengths, PhoneField,
                         ::testing::Values(TextCase{"5551234", "(   ) 555-1234"}, TextCase{"555-1234", "(   ) 555-1234"},
                                           TextCase{"3135551234", "(313) 555-1234"}, TextCase{"313-555-1234", "(313) 555-1234"},
                                           TextCase{"(313)5551234", "(313) 555-1234"}, TextCase{"(313)555-1234", "(313) 555-1234"},
                                           TextCase{"(313) 555-1234", "(313) 555-1234"}, TextCase{"555123456", "(   )    -    "},
                                           TextCase{"", "(   )    -    "}),
                         [](const auto &info) { return "Case" + std::to_string(info.index); });

class TimeText : public ::testing::TestWithParam<TextCase> {};

// Three, four and six digits are split into pairs from the right: "930" becomes "9:30", "143005"
// becomes "14:30:05". "10:15 AM" passes unchanged, and a lone digit gives empty text instead of an
// hour.
TEST_P(TimeText, GetsItsColons)
{
    EXPECT_EQ(FormatTimeText(QString::fromUtf8(GetParam().in)), QString::fromUtf8(GetParam().out));
}

INSTANTIATE_TEST_SUITE_P(Lengths, TimeText,
                         ::testing::Values(TextCase{"930", "9:30"}, TextCase{"1430", "14:30"}, TextCase{"143005", "14:30:05"},
                                           TextCase{"10:15 AM", "10:15 AM"}, TextCase{"9", ""}, TextCase{"", ""}),
                         [](const auto &info) { return "Case" + std::to_string(info.index); });

struct CleanCase {
    const char *field;
    FieldType type;
    // Handed to CleanImportedValue as its last argument; with false, the date of the last case
    // keeps its text.
    bool conversion;
    const char *in;
    const char *out;
};

class ImportedValue : public ::testing::TestWithParam<CleanCase> {};

TEST_P(ImportedValue, IsCleanedBeforeItIsAssigned)
{
    const CleanCase &c = GetParam();
    QString value = QString::fromUtf8(c.in);
    CleanImportedValue(QString::fromUtf8(c.field), c.type, value, c.conversion);
    EXPECT_EQ(value, QString::fromUtf8(c.out));
}

// In a Money field parentheses mean a negative amount, and the currency sign and commas are
// dropped; as Alpha the same text stays. The date rewrite goes by the field name DASSIGNED, in
// capitals or not, and works for Alpha and Date alike: "03/15/2024" becomes "20240315", while
// DateAssigned keeps its text.
INSTANTIATE_TEST_SUITE_P(
    Cases, ImportedValue,
    ::testing::Values(CleanCase{"Amount", FieldType::Money, false, "($1,234.50)", "-1234.50"},
                      CleanCase{"Amount", FieldType::Money, false, "$12", "12"},
                      CleanCase{"Name", FieldType::Alpha, false, "($1,234.50)", "($1,234.50)"},
                      CleanCase{"DateAssigned", FieldType::Alpha, true, "03/15/2024", "03/15/2024"},
                      CleanCase{"DASSIGNED", FieldType::Alpha, true, "03/15/2024", "20240315"},
                      CleanCase{"dassigned", FieldType::Date, true, "12/01/2023", "20231201"},
                      CleanCase{"DASSIGNED", FieldType::Alpha, false, "03/15/2024", "03/15/2024"}),
    [](const auto &info) { return "Case" + std::to_string(info.index); });

// A data root with the shipped report-field catalogue and one claim.
class SetDataTest : public orv::test::OneClaimDataRoot {
protected:
    orv::ScopedMessageRecorder rec;

    void SetUp() override
    {
        makeClaim({"CLAIMS.DB", "RPTFIELD.DB", "RFGROUPS.DB"}, {"LOCALPB.DB", "COVERAGE.DB", "MTBILL.DB", "AUTOINCS.DB", "BOOKS.DB"},
                  {{"ClaimID", 7}});
        orv::db::Table counters(claimDir, QStringLiteral("AUTOINCS.DB"));
        counters.open();
        orv::test::addRow(counters, {{"Auto13", 0}}); // the notebook's counter
        FillReportFieldCatalogue(root.path());
    }
    // TestEdition outlives the test, so it is set back here, or the contractor test would affect
    // those that run after it.
    void TearDown() override
    {
        TestEdition = Edition::Adjuster;
        OneClaimDataRoot::TearDown();
    }
    // Returns an empty code when the index is not in the shipped catalogue; the set helper in the
    // import test fails on that.
    static QString codeOf(int uniqueIndex)
    {
        for (const TCatalogueField &f : ShippedReportFields())
            if (f.uniqueIndex == uniqueIndex)
                return f.code;
        return QString();
    }
    // Considers only kind 1 and ignores case, so "DateOfLoss" is found however the catalogue
    // capitalises it. Gives an empty code if none matches.
    static QString codeOfColumn(const char *column)
    {
        for (const TCatalogueField &f : ShippedReportFields())
            if (f.kind == 1 && f.databaseField.compare(QLatin1String(column), Qt::CaseInsensitive) == 0)
                return f.code;
        return QString();
    }
    QStringList columnsOf(const QString &table)
    {
        QStringList out;
        for (const auto &f : orv::db::tableDefinition(root.path(), table).fields)
            out << f.name;
        return out;
    }
};

TEST_F(SetDataTest, InterchangeTablesHoldTheEditionsFieldsOfTheirKinds)
{
    CreateClaimImportTable(root.path(), QStringLiteral("Imp1.db"));
    CreateClaimExportTable(root.path(), QStringLiteral("Exp1.db"));
    const QStringList imp = columnsOf(QStringLiteral("Imp1.db"));
    const QStringList exp = columnsOf(QStringLiteral("Exp1.db"));
    EXPECT_EQ(exp.last(), QStringLiteral("claimid"));
    int kind1 = 0;
    // Kind 0 goes only into the export table, kind 4 only into the import table, kind 5 into
    // neither, and other kinds into both.
    for (const TCatalogueField &f : ShippedReportFields()) {
        EXPECT_EQ(imp.contains(f.code), f.kind != 0 && f.kind != 5) << f.code.toStdString();
        EXPECT_EQ(exp.contains(f.code), f.kind != 4 && f.kind != 5) << f.code.toStdString();
        kind1 += f.kind == 1;
    }
    // Guards against a short or empty catalogue, with which the loop would pass without checking
    // much.
    EXPECT_GT(kind1, 10);
    QStringList sorted = imp;
    sorted.sort();
    EXPECT_EQ(imp, sorted); // in FieldCode order
    const auto def = orv::db::tableDefinition(root.path(), QStringLiteral("Imp1.db"));
    // The column is found by its code but typed like the claim field behind it.
    EXPECT_EQ(def.fields[def.fieldIndex(codeOfColumn("DateOfLoss"))].type, FieldType::Date);
    EXPECT_EQ(def.fields[def.fieldIndex(codeOfColumn("ClaimNumber"))].type, FieldType::Alpha);
}

// Clearing InContents on one catalogue row takes that field out of the contractor's import table,
// while ClaimNumber stays in. The row is posted and the table closed first, so that the change is
// there to be read.
TEST_F(SetDataTest, TheContractorEditionOffersItsOwnFields)
{
    orv::db::Table catalogue(root.path(), QStringLiteral("RPTFIELD.DB"));
    catalogue.open();
    ASSERT_TRUE(catalogue.locate(QStringLiteral("FieldCode"), {codeOfColumn("PolicyNumber")}));
    catalogue.edit();
    catalogue.fieldByName(QStringLiteral("InContents"))->setValue(false);
    catalogue.post();
    catalogue.close();
    TestEdition = Edition::Contractor;
    CreateClaimImportTable(root.path(), QStringLiteral("Imp1.db"));
    EXPECT_FALSE(columnsOf(QStringLiteral("Imp1.db")).contains(codeOfColumn("PolicyNumber")));
    EXPECT_TRUE(columnsOf(QStringLiteral("Imp1.db")).contains(codeOfColumn("ClaimNumber")));
}

TEST_F(SetDataTest, ACodeThatIsNotAFieldNameEndsTheCommandNamingIt)
{
    orv::db::Table catalogue(root.path(), QStringLiteral("RPTFIELD.DB"));
    catalogue.open();
    ASSERT_TRUE(catalogue.locate(QStringLiteral("FieldCode"), {codeOfColumn("PolicyNumber")}));
    catalogue.edit();
    catalogue.fieldByName(QStringLiteral("FieldCode"))->setAsString(QStringLiteral("a); DROP x;--"));
    catalogue.post();
    catalogue.close();
    // Caught by hand because the message has to be read: it must quote the bad code. FAIL() ends
    // the test if nothing is thrown.
    try {
        CreateClaimImportTable(root.path(), QStringLiteral("Imp1.db"));
        FAIL();
    } catch (const orv::EDatabaseError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("\"a); DROP x;--\" is not a valid field name"))) << e.message().toStdString();
    }
    EXPECT_FALSE(orv::db::tableExists(root.path(), QStringLiteral("Imp1.db")));
}

// One imported row feeds several places: claim columns, the carrier's entry in the address book, a
// coverage row, an ini file and a note. The test fills the row, applies it, then opens the tables
// afresh to see what was stored.
TEST_F(SetDataTest, AnImportedRowIsAppliedByItsFieldsKinds)
{
    CreateClaimImportTable(root.path(), QStringLiteral("Imp1.db"));
    {
        // The block closes these tables before the import works on the same files.
        orv::db::Table book(claimDir, QStringLiteral("LOCALPB.DB"));
        book.open();
        orv::test::addRow(book, {{"Carrier", true}, {"MTIndex", -2}});
        orv::db::Table coverage(claimDir, QStringLiteral("COVERAGE.DB"));
        coverage.open();
        orv::test::addRow(coverage, {{"Title", "A"}});
        orv::test::addRow(coverage, {{"Title", "B"}});
        orv::db::Table bill(claimDir, QStringLiteral("MTBILL.DB"));
        bill.open();
        for (int i = 0; i < 3; ++i)
            orv::test::addRow(bill, {{"Owed", 100.0 * (i + 1)}});
    }
    WriteUserPrefString(QStringLiteral("R-Serv-Due"), QStringLiteral("10"));
    orv::db::Table imported(root.path(), QStringLiteral("Imp1.db"));
    imported.open();
    imported.append();
    auto set = [&](const QString &code, const QVariant &v) {
        // An empty code ends only this lambda, not the test: the failure is recorded and the next
        // set still runs.
        ASSERT_FALSE(code.isEmpty());
        imported.fieldByName(code)->setValue(v);
    };
    set(codeOfColumn("PolicyNumber"), QStringLiteral("P-77"));
    set(codeOfColumn("Primary Ins Home Phone"), QStringLiteral("3135551234"));
    set(codeOfColumn("TimeOfLoss"), QStringLiteral("930"));
    set(codeOfColumn("Dinvoiced"), QDate(2024, 5, 1));
    set(codeOf(69), QStringLiteral("Acme Insurance"));
    set(codeOf(204), QStringLiteral("5551234"));
    const QString deductible = codeOf(341);
    set(deductible, 500.0);
    // The import-only rows of the shipped catalogue.
    set(codeOf(393), QStringLiteral("Roof inspected by the carrier's engineer."));
    set(codeOf(394), QStringLiteral("Open"));

    claims->edit();
    ApplyImportedClaimFields(claims.get(), &imported);
    claims->post();
    EXPECT_EQ(claims->fieldByName(QStringLiteral("PolicyNumber"))->asString(), QStringLiteral("P-77"));
    EXPECT_EQ(claims->fieldByName(QStringLiteral("Primary Ins Home Phone"))->asString(), QStringLiteral("(313) 555-1234"));
    // Fields 69 and 204 arrive twice, here in the claim and below in the address book, with the
    // phone formatted in both: "5551234" becomes "(   ) 555-1234".
    EXPECT_EQ(claims->fieldByName(QStringLiteral("Carrier"))->asString(), QStringLiteral("Acme Insurance"));
    EXPECT_EQ(claims->fieldByName(QStringLiteral("CarrierPhone"))->asString(), QStringLiteral("(   ) 555-1234"));

    orv::db::Table book(claimDir, QStringLiteral("LOCALPB.DB"));
    book.open();
    book.first();
    EXPECT_EQ(book.fieldByName(QStringLiteral("Company"))->asString(), QStringLiteral("Acme Insurance"));
    EXPECT_EQ(book.fieldByName(QStringLiteral("Phone 1"))->asString(), QStringLiteral("(   ) 555-1234"));
    orv::db::Table coverage(claimDir, QStringLiteral("COVERAGE.DB"));
    coverage.open();
    coverage.first();
    // record counts rows from the first: 0 stays there, 1 moves to the row titled B. The lambda
    // takes it from field 341, the one that was given the 500.
    coverage.moveBy(ShippedReportFields().empty() ? 0 : [&] {
        for (const TCatalogueField &f : ShippedReportFields())
            if (f.uniqueIndex == 341)
                return f.record;
        return 0;
    }());
    EXPECT_DOUBLE_EQ(coverage.fieldByName(QStringLiteral("DeductibleAmount"))->asFloat(), 500.0);
    EXPECT_EQ(orv::IniFile(QDir(claimDir).filePath(QStringLiteral("CovStatus.dat"))).readString(QStringLiteral("Coverage"), QStringLiteral("Status"), QString()),
              QStringLiteral("Open"));
    orv::db::Table notes(claimDir, QStringLiteral("Books.db"));
    notes.open();
    // Field 393 becomes exactly one note, under a fixed description, with the imported text as its
    // body.
    ASSERT_EQ(notes.recordCount(), 1);
    notes.first();
    EXPECT_EQ(notes.fieldByName(QStringLiteral("Description"))->asString(), QStringLiteral("Import Information"));
    EXPECT_EQ(notes.fieldByName(QStringLiteral("BookData"))->asString(), QStringLiteral("Roof inspected by the carrier's engineer."));
    // No billing field in the row: the billing table is left as it was.
    orv::db::Table bill(claimDir, QStringLiteral("MTBILL.DB"));
    bill.open();
    bill.first();
    EXPECT_TRUE(bill.fieldByName(QStringLiteral("invoiced Date"))->isNull());
    EXPECT_TRUE(rec->texts().isEmpty()) << rec->texts().join(QLatin1Char('|')).toStdString();
}

// A column the claim does not have raises one message and no exception, and the record stays in
// edit state, so the next field is still assigned and posted.
TEST_F(SetDataTest, AValueTheClaimFieldCannotTakeWarnsAndTheRestGoesOn)
{
    claims->edit();
    ApplyImportedClaimField(claims.get(), QStringLiteral("NoSuchColumn"), QStringLiteral("x"));
    ApplyImportedClaimField(claims.get(), QStringLiteral("PolicyNumber"), QStringLiteral("P-1"));
    claims->post();
    EXPECT_EQ(rec->texts().size(), 1);
    EXPECT_EQ(claims->fieldByName(QStringLiteral("PolicyNumber"))->asString(), QStringLiteral("P-1"));
}

} // namespace
