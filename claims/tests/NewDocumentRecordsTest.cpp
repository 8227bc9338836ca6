/*
 * Checks how the records of a claim are filled when they are created: claim file names, estimates,
 * images and other documents, valuations, forms, coverages and phone-book rows. The usual path is
 * to append a row, let an Init function fill it, post it and read it back. The values come from
 * the drawer row, the claim row, the user preferences and the cost database, so each test sets
 * those before it creates the record. Estimates also write their location factors to an ini
 * section of the claim folder. The fixture puts the claim counters at 1000, which makes 1001 the
 * first number drawn, and a derived fixture adds a cost database with its own factor rows.
 */
#include "appcore/DocumentForms.h"
#include "appcore/NewDocumentRecords.h"
#include "claims/ClaimHistory.h"
#include "claims/DrawerNumbering.h"
#include "claims/tests/ClaimFolderFixture.h"
#include "foundation/ClaimRecords.h"
#include "foundation/CommonData.h"
#include "foundation/IniData.h"
#include "foundation/Kvwdata.h"
#include "foundation/MakeDataRoot.h"
#include "foundation/UserPrefs.h"
#include "platform/core/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"

#include <QDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

using orv::db::Table;

// The claim of the fixture with its claim and estimate tables, every claim counter at 1000.
class NewDocumentRecords : public ClaimFolderFixture {
public:
    // The base fixture has to come first, as it provides the claim folder in which the tables are
    // made and the counters set.
    void SetUp() override
    {
        ClaimFolderFixture::SetUp();
        // This hook carries a new estimate into the open claim history. The history test depends
        // on it, since newEstimate() never touches the history itself.
        SetNewEstimateRecorder(&RecordNewEstimateInHistory);
        EnsureClaimTables(claimDir);
        EnsureEstimateTables(claimDir);
        setClaimCounters(1000);
    }
    void TearDown() override
    {
        SetNewEstimateRecorder(nullptr);
        // The registry is owned through the global pointer here: LocationFactors creates it with
        // new and leaves the deletion to this method. For the other tests the pointer is null and
        // the delete does nothing.
        delete DBRegistry;
        DBRegistry = nullptr;
        SetClaimViewServices({});
        ClaimFolderFixture::TearDown();
    }

    // A new estimate row of `kind`, filled and posted; the table stays on it.
    std::unique_ptr<Table> newEstimate(int kind, bool supplement = false)
    {
        auto t = std::make_unique<Table>(claimDir, QStringLiteral("Estimate.db"));
        t->open();
        t->append();
        // Needs a freshly appended row. The row's UniqueTransaction is the estimate's number, and
        // the same number names its section in the ini file.
        InitEstimateRecord(t.get(), kind, supplement);
        t->post();
        return t;
    }
    QString factor(int estimateId, const char *item)
    {
        TIniData ini(claimDir);
        ini.Open();
        return ini.ReadString(QStringLiteral("LocFac%1").arg(estimateId), QLatin1String(item), QStringLiteral("<none>"));
    }
};

TEST_F(NewDocumentRecords, TheDrawersNumberingGivesTheNextClaimFileName)
{
    // 7 at width 4 becomes 0007, 12345 is wider than 4 and stays whole, and width 0 adds no zeros.
    struct Case {
        int next;
        int width;
        const char *name;
    } cases[] = {{7, 4, "AB-0007"}, {12345, 4, "AB-12345"}, {7, 0, "AB-7"}};
    for (const Case &c : cases) {
        setRow(drawers.get(), {{"AutoGen", true}, {"Prefix", "AB-"}, {"Suffix", ""}, {"AutoNumber", c.next},
                               {"FolderCount", c.width}});
        EXPECT_EQ(NextClaimFileName(), c.name);
        // Drawing a name uses up the number: the row already holds the next one when the call
        // returns.
        EXPECT_EQ(drawers->fieldByName("AutoNumber")->asInteger(), c.next + 1);
    }
    // The drawer folder's own copy of the row follows.
    Table shadow(drawerDir, QStringLiteral("Boxes.db"));
    shadow.open();
    // The last case drew 7, so the copy in the drawer folder must say 8 as well.
    EXPECT_EQ(shadow.fieldByName("AutoNumber")->asInteger(), 8);

    // Another workstation draws a number after this one last read the drawer row: the
    // number is taken from the row as the edit re-reads it, so none is handed out twice.
    {
        Table other(root, QStringLiteral("Boxes.db"));
        other.open();
        ASSERT_TRUE(other.locate(QStringLiteral("BoxID"), {1}));
        EXPECT_EQ(other.fieldByName("AutoNumber")->asInteger(), 8);
        // Written through a second table on the same file, so `drawers` still has the old value in
        // its buffer.
        setRow(&other, {{"AutoNumber", 9}}); // it took AB-8
    }
    EXPECT_EQ(drawers->fieldByName("AutoNumber")->asInteger(), 8); // as this workstation last read it
    // Prefix, empty suffix and width 0 are still those of the last case, so the number stands
    // without zeros. It is 9 and not the buffered 8, and the row moves on to 10.
    EXPECT_EQ(NextClaimFileName(), "AB-9");
    EXPECT_EQ(drawers->fieldByName("AutoNumber")->asInteger(), 10);

    setRow(drawers.get(), {{"AutoGen", false}});
    // With numbering off the name is asked for instead. An empty optional acts as the cancelled
    // prompt, which is reported by a special mark rather than by an empty name.
    rec->pushInput(QStringLiteral("Typed-1"));
    EXPECT_EQ(NextClaimFileName(), "Typed-1");
    rec->pushInput(std::nullopt);
    EXPECT_EQ(NextClaimFileName(), kClaimNameCancelMark);
}

TEST_F(NewDocumentRecords, ABuildingEstimateWithoutADrawerTemplateTakesTheDefaults)
{
    // Preferences are read while the estimate is being filled, so they are written before it is
    // created.
    WriteUserPrefString(QStringLiteral("OP-Eop"), QStringLiteral("10"));
    WriteUserPrefString(QStringLiteral("OP-Epp"), QStringLiteral("5"));
    WriteUserPrefString(QStringLiteral("S-Rate"), QStringLiteral("6.5"));
    const auto t = newEstimate(2);
    const int id = t->fieldByName("UniqueTransaction")->asInteger();
    EXPECT_EQ(id, 1001);
    // Only the overhead, profit and tax rates come from the preferences above: 10, 5 and 6.5, the
    // last one stored in both SalesTaxRate and DefaultST. The remaining values are what the row
    // gets when the drawer supplies no template.
    const std::pair<const char *, QVariant> expected[] = {
        {"Description", "Building Estimate"}, {"EstimateType", 2}, {"OrigEstType", 2}, {"Locked", false},
        {"isSupplement", false}, {"IncludeOP", true}, {"IsOPVariable", true}, {"O_Percent", 10.0},
        {"P_Percent", 5.0}, {"OPBasis", 2}, {"DepTableID", -1}, {"DepTableName", "User Defined"},
        {"Coinsurance", 80.0}, {"LFMaterial", 100.0}, {"LFLabor", 100.0}, {"LFEquipment", 100.0},
        {"LFBasis", "SYSTEM DEFAULT"}, {"IncAddon", true}, {"IncMat", true}, {"IncLab", false},
        {"SalesTaxRate", 6.5}, {"DefaultST", 6.5}, {"UseRate", true}, {"NewSTMethod", 2}, {"UseOnForms", true},
        {"VUser1", true}, {"ParentID", 0}, {"RCV", 0.0}, {"ST_ACV", 0.0},
    };
    for (const auto &[field, value] : expected)
        EXPECT_EQ(t->fieldByName(QLatin1String(field))->value(), value) << field;
    EXPECT_TRUE(t->fieldByName("DatabaseName")->asString().isEmpty());
    // The ini section repeats the factors as text, so its form is part of the check: a factor of
    // 100 is "100.00", while EM2 is a plain "0".
    EXPECT_EQ(factor(id, "Saved at least once"), "TRUE");
    EXPECT_EQ(factor(id, "EL1"), "100.00");
    EXPECT_EQ(factor(id, "EM2"), "0");
    EXPECT_EQ(factor(id, "E3"), "100.00");
    EXPECT_EQ(factor(id, "Basis"), "SYSTEM DEFAULT");
}

TEST_F(NewDocumentRecords, AContentsEstimateNeverReadsTheOverheadPreferences)
{
    // Set to 10 only to show that it is ignored: O_Percent stays 0. The sales tax has its own
    // contents preferences, which give method 4 and rate 3.
    WriteUserPrefString(QStringLiteral("OP-Eop"), QStringLiteral("10"));
    WriteUserPrefString(QStringLiteral("S-Copt"), QStringLiteral("4"));
    WriteUserPrefString(QStringLiteral("S-CRate"), QStringLiteral("3"));
    const auto t = newEstimate(9);
    EXPECT_EQ(t->fieldByName("Description")->asString(), "Contents Estimate");
    EXPECT_EQ(t->fieldByName("O_Percent")->asFloat(), 0.0);
    EXPECT_EQ(t->fieldByName("OPBasis")->asInteger(), 2);
    EXPECT_FALSE(t->fieldByName("IncAddon")->asBoolean());
    EXPECT_EQ(t->fieldByName("NewSTMethod")->asInteger(), 4);
    EXPECT_FALSE(t->fieldByName("UseRate")->asBoolean());
    EXPECT_EQ(t->fieldByName("SalesTaxRate")->asFloat(), 3.0);
}

TEST_F(NewDocumentRecords, AnALEEstimateCopiesTheItemTemplateOnly)
{
    // Rows with EstID -1 are the template and 77 is another estimate's row. The two template rows
    // are copied and that one is not.
    for (const int estId : {-1, -1, 77})
        appendRow(claimDir, QStringLiteral("AleItems.db"), {{"EstID", estId}, {"Title", QStringLiteral("Item %1").arg(estId)}});
    const auto t = newEstimate(10);
    const int id = t->fieldByName("UniqueTransaction")->asInteger();
    Table items(claimDir, QStringLiteral("AleItems.db"));
    items.open();
    int copies = 0, rows = 0;
    for (items.first(); !items.eof(); items.next(), ++rows)
        if (items.fieldByName("EstID")->asInteger() == id) {
            ++copies;
            EXPECT_EQ(items.fieldByName("Title")->asString(), "Item -1");
        }
    EXPECT_EQ(copies, 2);
    // Three rows from the start plus two copies: the template rows stay in place for the next
    // estimate.
    EXPECT_EQ(rows, 5);
    // This kind of estimate has no location factors, so neither the row nor the ini file gets a
    // basis.
    EXPECT_TRUE(t->fieldByName("LFBasis")->asString().isEmpty());
    EXPECT_EQ(factor(id, "Basis"), "<none>");
}

TEST_F(NewDocumentRecords, TheOpenClaimsHistoryRecordsNewEstimatesAndSupplements)
{
    // Opens the history before the first estimate is created, as this is where the recorder
    // writes.
    ReplaceClaimHistory(claimDir);
    // The returned table is dropped at once; only the entry made in the history matters here.
    newEstimate(2);
    EXPECT_FALSE(ClaimHistory->CanCreateEstimate(2));
    ClaimHistory->AddAction(haClaimClosed);
    // A supplement after the closing reopens the claim, but only the supplement's own kind becomes
    // editable. The estimate from before the closing stays locked.
    newEstimate(8, true);
    EXPECT_EQ(ClaimHistory->State().status, csReOpened);
    EXPECT_FALSE(ClaimHistory->IsEstimateLocked(8));
    EXPECT_TRUE(ClaimHistory->IsEstimateLocked(2));
}

// ---- location factors of a drawer template ----

class LocationFactors : public NewDocumentRecords {
public:
    // Folder of the demonstration GMT, where the tests put their factor tables.
    QString gmtDir;

    void SetUp() override
    {
        NewDocumentRecords::SetUp();
        // The demonstration cost database, whose GMT gets the location rows of each test.
        MakeDemoCostDatabase(root);
        DBRegistry = new TKVWDBRegistry(root, QString(), QString(), QString(), QString());
        // Selected only to learn its folder. The selection is cleared right after, so a test can
        // tell whether creating an estimate leaves one behind.
        ASSERT_TRUE(DBRegistry->Select(QLatin1String(kDemoCostDbName), QLatin1String(kDemoGmtName)));
        gmtDir = DBRegistry->GetGMTDir();
        DBRegistry->ClearSelection();
        // Removes the rows that came with the database, so that a lookup can only find what the
        // test itself adds.
        orv::db::emptyTable(gmtDir, QStringLiteral("LOCFACS.DB"));
        // The drawer template for building estimates. Its B_MLF of 111 differs from the default of
        // 100 and from every factor the tests add, so a 111 in an estimate proves that the
        // template was kept.
        setRow(drawers.get(), {{"UseTemplate", true}, {"B_UseFirst", false}, {"B_BASIS", "SYSTEM DEFAULT"},
                               {"B_DB", kDemoCostDbName}, {"B_GMT", kDemoGmtName}, {"B_MLF", 111.0}});
    }
    // The numbers have two forms. In a row found by city they are added to 100, so 18 means 118;
    // in a row found by zip they are multiplied by 100, so 1.2 means 120.
    void addFactorRow(const QString &table, const char *state, const char *city, const char *abb, double m, double l,
                      double e, const char *zip)
    {
        appendRow(gmtDir, table,
                  {{"State", state}, {"City", city}, {"StateAbb", abb}, {"Material", m}, {"Labor", l}, {"Equipment", e},
                   {"Zip", zip}});
    }
};

TEST_F(LocationFactors, ACityMissingFromTheTableTakesTheStateAverage)
{
    // The state's abbreviation is on one row of the state only.
    const QString table = QStringLiteral("LOCFACS.DB");
    addFactorRow(table, "Illinois", "Chicago", "", 3, 18, 0, "");
    addFactorRow(table, "Illinois", "State Average", "IL", 1, 2, -1, "");
    addFactorRow(table, "Texas", "State Average", "TX", 9, 9, 9, "");
    // "il" is matched without regard to case and leads through the abbreviation to Illinois.
    // Peoria has no row there, so the state's average row is used and not the one for Texas.
    setRow(claims.get(), {{"LState", "il"}, {"LCity", "Peoria"}});
    auto t = newEstimate(2);
    const int id = t->fieldByName("UniqueTransaction")->asInteger();
    EXPECT_EQ(t->fieldByName("LFBasis")->asString(), "State Average,Illinois");
    // The average row holds 1, 2 and -1, which gives 101, 102 and 99.
    EXPECT_EQ(t->fieldByName("LFMaterial")->asFloat(), 101.0);
    EXPECT_EQ(t->fieldByName("LFEquipment")->asFloat(), 99.0);
    EXPECT_EQ(factor(id, "EL2"), "102.00");
    EXPECT_EQ(factor(id, "E2"), "102.00");
    EXPECT_EQ(factor(id, "EM1"), "0");

    // A city of the table; a contents estimate changes only the labour.
    setRow(claims.get(), {{"LCity", "chicago"}});
    // A contents estimate takes its template from the C_ fields, so they need the database names
    // too.
    setRow(drawers.get(), {{"C_BASIS", "SYSTEM DEFAULT"}, {"C_DB", kDemoCostDbName}, {"C_GMT", kDemoGmtName}});
    t = newEstimate(9);
    EXPECT_EQ(t->fieldByName("LFBasis")->asString(), "Chicago,Illinois");
    // Chicago's row has 3 for material, but the contents estimate keeps 100 and takes only the
    // labour, 100 + 18.
    EXPECT_EQ(t->fieldByName("LFMaterial")->asFloat(), 100.0);
    EXPECT_EQ(t->fieldByName("LFLabor")->asFloat(), 118.0);
    // The lookup used the registry, yet no selection is left over from it.
    EXPECT_EQ(DBRegistry->Selected, false);
}

TEST_F(LocationFactors, AZipTableLooksUpFiveDigitsThenThree)
{
    // An empty table of the same structure under the name locfacs5.db. LOCFACS.DB has no rows in
    // this test, so whatever is found comes from the five-digit table.
    orv::db::makeEmptyCopy(gmtDir, QStringLiteral("LOCFACS.DB"), gmtDir, QStringLiteral("locfacs5.db"));
    // The first case has rows for both 12345 and 123, and the longer match wins. Without the
    // five-digit row the first three characters are tried. "12" is too short for either and finds
    // nothing.
    struct Case {
        const char *lossZip;
        bool fiveDigitRow;
        const char *basis; // empty: nothing found, the drawer template stays
    } cases[] = {
        {"12345-6789", true, "12345 (Springfield, IL)"},
        {"12345-6789", false, "123 (Shelbyville, IL)"},
        {"123", true, "123 (Shelbyville, IL)"},
        {"12", true, ""},
    };
    for (const Case &c : cases) {
        orv::db::emptyTable(gmtDir, QStringLiteral("locfacs5.db"));
        if (c.fiveDigitRow)
            addFactorRow(QStringLiteral("locfacs5.db"), "Illinois", "Springfield", "IL", 1.05, 1.2, 0.994, "12345");
        addFactorRow(QStringLiteral("locfacs5.db"), "Illinois", "Shelbyville", "IL", 0.9, 0.8, 1.0, "123");
        setRow(claims.get(), {{"LZip", c.lossZip}});
        const auto t = newEstimate(2);
        const int id = t->fieldByName("UniqueTransaction")->asInteger();
        // An empty basis stands for no match, and the drawer's own basis and its material factor
        // of 111 must then remain.
        if (*c.basis == 0) {
            EXPECT_EQ(t->fieldByName("LFBasis")->asString(), "SYSTEM DEFAULT") << c.lossZip;
            EXPECT_EQ(t->fieldByName("LFMaterial")->asFloat(), 111.0) << c.lossZip;
            continue;
        }
        EXPECT_EQ(t->fieldByName("LFBasis")->asString(), c.basis) << c.lossZip;
        EXPECT_EQ(factor(id, "Basis"), c.basis) << c.lossZip;
        // True only for the first case, the one that takes the Springfield row. Factors are kept
        // as whole percentages: 1.05 gives 105.00, but 0.994 gives 99.00 and not 99.40.
        if (c.fiveDigitRow && QByteArray(c.lossZip).size() > 5) {
            EXPECT_EQ(factor(id, "EL1"), "105.00");
            EXPECT_EQ(factor(id, "EL3"), "99.00");
            EXPECT_EQ(t->fieldByName("LFLabor")->asFloat(), 120.0);
        }
    }
}

// The zip rows of locfacs.db are keyed by the zip's first three characters only: a
// five-digit row there is never taken.
TEST_F(LocationFactors, AZipBasedLocfacsTableLooksUpTheFirstThreeCharacters)
{
    const QString table = QStringLiteral("LOCFACS.DB");
    addFactorRow(table, "Illinois", "Springfield", "IL", 1.05, 1.2, 0.994, "12345");
    addFactorRow(table, "Illinois", "Shelbyville", "IL", 0.9, 0.8, 1.0, "123");
    for (const char *lossZip : {"12345", "12345-6789", "123"}) {
        setRow(claims.get(), {{"LZip", lossZip}});
        const auto t = newEstimate(2);
        EXPECT_EQ(t->fieldByName("LFBasis")->asString(), "123 (Shelbyville, IL)") << lossZip;
        // The Shelbyville row has 0.9 for material, which is 90. Springfield would have given 105.
        EXPECT_EQ(t->fieldByName("LFMaterial")->asFloat(), 90.0) << lossZip;
    }
}

// ---- the other documents ----

TEST_F(NewDocumentRecords, EachDocumentIsNumberedByItsCounterAndDescribedByItsNumber)
{
    setRow(claims.get(), {{"DInspected", QDate(2024, 4, 1)}});
    // Each kind of document has a function that makes its table and one that fills a row, so a
    // single loop can check them all.
    struct Case {
        std::function<void(const QString &)> ensure;
        std::function<void(orv::db::DataSet *)> init;
        const char *table;
        const char *description;
    } cases[] = {
        {EnsureImageTable, InitImageRecord, "Image.db", "Untitled Image #1"},
        {EnsureBlankPhotoTable, InitBlankPhotoRecord, "BlkPhoto.db", "Untitled Image #1"},
        {EnsureScanDocTable, InitScanDocRecord, "ScnDoc.db", "Untitled Document #1"},
        {EnsureAttachmentTable, InitAttachmentRecord, "Attachdoc.db", "Untitled Attachment #1"},
        {EnsureReportTable, InitReportRecord, "Report.db", "Untitled Report #1"},
        {EnsureDiagramTable, InitDiagramRecord, "Diags.db", "Untitled Diagram #1"},
        {EnsureNotebookTable, InitNotebookRecord, "Books.db", "Untitled NoteBook #1"},
    };
    for (const Case &c : cases) {
        c.ensure(claimDir);
        Table t(claimDir, QLatin1String(c.table));
        t.open();
        t.append();
        c.init(&t);
        t.post();
        // Image.db and BlkPhoto.db both get 1001, so blank photos do not use up the image numbers.
        // With the counter starting at 1000, number 1001 is described as "#1".
        EXPECT_EQ(t.fieldByName("UniqueTransaction")->asInteger(), 1001) << c.table;
        EXPECT_EQ(t.fieldByName("Description")->asString(), c.description) << c.table;
        // findField() gives null for a table without this column, so the name is only checked
        // where the table has one.
        if (t.findField("TakenBy")) {
            EXPECT_EQ(t.fieldByName("TakenBy")->asString(), "Adjuster") << c.table;
        }
    }
    Table images(claimDir, QStringLiteral("Image.db"));
    images.open();
    // The image takes the claim's inspection date, set at the start of the test, and not the
    // current day.
    EXPECT_EQ(images.fieldByName("Date")->asDate(), QDate(2024, 4, 1));
}

TEST_F(NewDocumentRecords, AValuationTakesTheClaimsPropertyAndTheInstalledDataSet)
{
    setRow(claims.get(), {{"Primary Ins Last Name", "Smith"}, {"LCity", "Peoria"}, {"LZip", "61602"}});
    // Two data sets are installed as folders of the data root before the record is filled; the
    // later one, 2006V2A, is to be chosen.
    QDir(root).mkdir(QStringLiteral("2004V2A"));
    QDir(root).mkdir(QStringLiteral("2006V2A"));
    EnsureValuationTables(claimDir);
    Table t(claimDir, QStringLiteral("Value.db"));
    t.open();
    t.append();
    InitValuationRecord(&t);
    t.post();
    // The date is formatted by the same function the fields use, so the test does not depend on
    // how dates are written.
    EXPECT_EQ(t.fieldByName("Description")->asString(),
              "Valuation <" + orv::db::valueToString(QDate::currentDate(), orv::db::FieldType::Date) + ">");
    EXPECT_EQ(t.fieldByName("Q4")->asInteger(), -1);
    EXPECT_EQ(t.fieldByName("Owner Last Name")->asString(), "Smith");
    EXPECT_EQ(t.fieldByName("Property City")->asString(), "Peoria");
    EXPECT_EQ(t.fieldByName("DataYear")->asString(), "2006V2A");
}

TEST_F(NewDocumentRecords, OnlyThisProgramsValuationDataIsAccepted)
{
    EnsureValuationTables(claimDir);
    Table t(claimDir, QStringLiteral("Value.db"));
    t.open();
    // The comparison ignores case, as the second entry shows. An empty DataYear is refused as
    // well.
    struct Case {
        const char *dataYear;
        bool accepted;
    } cases[] = {{"2005I2VC", true}, {"2005i2vf", true}, {"2006V2A", true}, {"2005I2VG", false}, {"", false}};
    for (const Case &c : cases) {
        t.append();
        t.fieldByName("DataYear")->setAsString(c.dataYear);
        rec->clear();
        EXPECT_EQ(CheckValuationOrigin(&t, false), c.accepted) << c.dataYear;
        // With false as the second argument a refusal shows exactly one message and an accepted
        // row shows none. The call below has to reach the same verdict with true.
        EXPECT_EQ(rec->texts().size(), c.accepted ? 0 : 1) << c.dataYear;
        EXPECT_FALSE(CheckValuationOrigin(&t, true) != c.accepted);
        t.cancel();
    }
    // With this table deleted, even a DataYear that was accepted above is refused, so the year
    // alone does not decide.
    orv::db::deleteTable(claimDir, QStringLiteral("STRUVALU.DB"));
    t.append();
    t.fieldByName("DataYear")->setAsString("2005I2VC");
    EXPECT_FALSE(CheckValuationOrigin(&t, true));
    t.cancel();
}

TEST_F(NewDocumentRecords, AFormComesFromTheFormLibraryOrIsNotMade)
{
    EnsureFormTables(claimDir);
    Table t(claimDir, QStringLiteral("Form.db"));
    t.open();
    ClaimViewServices services;
    // Acts as the form library: 1 means the form was made, and 2 has to end in an exception. It
    // writes the description in both cases, so the row is already changed when the refusal comes.
    services.createFormByName = [](orv::db::DataSet *row, int, const QString &name) {
        row->fieldByName(QStringLiteral("Description"))->setAsString(name);
        return name == QLatin1String("NFIP PRELIMINARY REPORT") ? 1 : 2;
    };
    SetClaimViewServices(services);
    t.append();
    InitNamedFormRecord(&t, QStringLiteral("NFIP PRELIMINARY REPORT"));
    t.post();
    EXPECT_EQ(t.fieldByName("Description")->asString(), "NFIP PRELIMINARY REPORT");
    EXPECT_EQ(t.fieldByName("UniqueTransaction")->asInteger(), 1001); // the claim's first form number
    t.append();
    EXPECT_THROW(InitNamedFormRecord(&t, QStringLiteral("NO SUCH FORM")), orv::Exception);
    // Only the first form counts; the row whose form was refused has not become a record.
    EXPECT_EQ(t.recordCount(), 1);
}

TEST_F(NewDocumentRecords, TheDefaultCoveragesLinkCoverageBToCoverageA)
{
    // A row left from earlier, which ClearCoverageRows must remove: the count of 2 below leaves no
    // room for it.
    appendRow(claimDir, QStringLiteral("Coverage.db"), {{"Title", "Old"}});
    ClearCoverageRows(claimDir);
    AddDefaultCoverages(claimDir);
    Table t(claimDir, QStringLiteral("Coverage.db"));
    t.open();
    ASSERT_EQ(t.recordCount(), 2);
    t.first();
    // Remembered because coverage B does not carry a deductible type like A's but points to A by
    // this number.
    const int a = t.fieldByName("UniqueTransaction")->asInteger();
    EXPECT_EQ(t.fieldByName("Title")->asString(), "Coverage A");
    EXPECT_EQ(t.fieldByName("DeductibleType")->asInteger(), 1);
    t.next();
    EXPECT_EQ(t.fieldByName("Title")->asString(), "Coverage B");
    EXPECT_EQ(t.fieldByName("Description")->asString(), "Contents / U.P.P.");
    EXPECT_EQ(t.fieldByName("DeductibleType")->asInteger(), 3);
    EXPECT_EQ(t.fieldByName("DeductibleParent")->asInteger(), a);
}

TEST_F(NewDocumentRecords, TheClaimsPartiesGoIntoTheirPhoneBookRows)
{
    // Leaves just the two rows added below, so the checks can go by position.
    orv::db::emptyTable(claimDir, QStringLiteral("LocalPB.db"));
    appendRow(claimDir, QStringLiteral("LocalPB.db"), {{"Agent", true}});
    // Mortgagee rows need the index as well as the flag: -8 is the row of the second mortgagee,
    // and -7, used further down, that of the first.
    appendRow(claimDir, QStringLiteral("LocalPB.db"), {{"Mortgagee", true}, {"MTIndex", -8}});
    setRow(claims.get(), {{"Agency", "Acme Agency"}, {"AgencyBranch", "North"}, {"Mortgagee2", "Second Bank"}});
    CopyClaimPartiesToPhoneBook();
    Table book(claimDir, QStringLiteral("LocalPB.db"));
    book.open();
    book.first();
    EXPECT_EQ(book.fieldByName("Company")->asString(), "Acme Agency");
    EXPECT_EQ(book.fieldByName("Branch")->asString(), "North");
    book.next();
    EXPECT_EQ(book.fieldByName("Company")->asString(), "Second Bank");
}

// A claim made from the data root's template as it comes: its first photo is "#1" and
// every party of the claim row and every default contact finds its phone-book row.
TEST_F(NewDocumentRecords, AClaimFromTheTemplateNumbersItsFirstDocumentOneAndHasARowForEachParty)
{
    const QString fresh = drawerDir + QStringLiteral("/C2.KVW");
    QDir().mkpath(fresh);
    // The claim row must name the new folder first, because the functions below find the claim's
    // folder through that row. The ASSERT stops the test if they would still write to the
    // fixture's folder.
    setRow(claims.get(), {{"ClaimSubdir", "C2.KVW"}});
    EnsureClaimTables(fresh);
    ASSERT_EQ(GetClaimDir(), fresh);
    EnsureImageTable(fresh);
    {
        Table images(fresh, QStringLiteral("Image.db"));
        images.open();
        images.append();
        // No counter is set by the test for this folder, so "#1" has to come from the counters in
        // the template's own tables.
        InitImageRecord(&images);
        EXPECT_EQ(images.fieldByName("Description")->asString(), "Untitled Image #1");
        images.cancel();
    }

    setRow(claims.get(), {{"Agency", "Acme Agency"}, {"Carrier", "Safe Mutual"}, {"AdjLastName", "Doe"},
                          {"AdjCompany", "Delta Adjusting"}, {"Contractor", "Build Co"}, {"Mortgagee1", "First Bank"},
                          {"Mortgagee2", "Second Bank"}});
    CopyClaimPartiesToPhoneBook();
    // The negative MTIndex is the role of a phone-book row. The adjuster fills two of them: the
    // company goes to -3 and the person's name to -4.
    struct Case {
        int slot;
        const char *field, *value;
    } cases[] = {{-1, "Company", "Safe Mutual"},  {-2, "Company", "Acme Agency"},   {-3, "Company", "Delta Adjusting"},
                 {-4, "Last Name", "Doe"},         {-5, "Company", "Build Co"},      {-7, "Company", "First Bank"},
                 {-8, "Company", "Second Bank"}};
    Table book(fresh, QStringLiteral("LocalPB.db"));
    book.open();
    EXPECT_EQ(book.recordCount(), 9);
    for (const Case &c : cases) {
        ASSERT_TRUE(book.locate(QStringLiteral("MTIndex"), {c.slot})) << c.slot;
        EXPECT_EQ(book.fieldByName(QLatin1String(c.field))->asString(), c.value) << c.slot;
    }
    // Closed while the contact is assigned and opened again afterwards, so the last check reads
    // the row anew.
    book.close();

    // A default contact of a new claim lands in its role's row.
    Table contacts(QLatin1String(kDataRootAlias), QStringLiteral("mtadds.db"));
    contacts.open();
    contacts.append();
    contacts.fieldByName("Company")->setAsString(QStringLiteral("Other Carrier"));
    contacts.post();
    // Read back after the post instead of being set by the test; it is the key by which the
    // contact is assigned.
    const int contact = contacts.fieldByName("MTIndex")->asInteger();
    contacts.close();
    // The assignment writes into the claim row without posting it, so the caller opens the edit
    // and posts.
    claims->edit();
    AssignContactToClaim(QStringLiteral("Carrier"), contact);
    claims->post();
    EXPECT_EQ(claims->fieldByName("Carrier")->asString(), "Other Carrier");
    book.open();
    // Slot -1 is the carrier's row. The new contact has replaced the "Safe Mutual" that was copied
    // there before.
    ASSERT_TRUE(book.locate(QStringLiteral("MTIndex"), {-1}));
    EXPECT_EQ(book.fieldByName("Company")->asString(), "Other Carrier");
}

} // namespace
