/*
 * Runs the window that turns the desktop cost databases into handheld tables, and reads what it
 * wrote back from disk. The fixture builds a data root with three small databases, installs a
 * message recorder, and points the global DBRegistry at a registry read from that root. The tests
 * then click a button or call a method of the form, and compare the dBASE and INI files under
 * NewPDAData with the rows put in at the start. The root has to be filled before the registry is
 * built, because the registry takes in its folders when it is constructed. TearDown puts the
 * changed globals back, so one test does not colour the next.
 */
#include "handheld/tests/HandheldTestSupport.h"

#include "handheld/ExportDBsToPDA.h"
#include "handheld/HandheldPriceTables.h"

#include "appcore/tests/TestEdition.h"
#include "controls/ModalRunner.h"
#include "estimate/EstimatingEnvironment.h"
#include "estimate/tests/CostDbFixture.h"
#include "estimate/tests/EstimateTestTables.h"
#include "exchange/ExchangeWindows.h"
#include "foundation/CommonData.h"
#include "foundation/DataRoot.h"
#include "foundation/Kvwdata.h"
#include "foundation/tests/DataRootFixture.h"
#include "platform/core/Errors.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageService.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"
#include "platform/testsupport/LayoutCheck.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

using namespace orv::handheldtest;
using orv::test::appendRow;
using orv::test::RepRow;
using orv::test::TempDir;

namespace {

// Records every caption the wait windows take.
class CaptionRecorder : public orv::RecordingMessageService {
public:
    QStringList captions;
    void setWaitCaption(const QString &caption) override
    {
        captions << caption;
        // The base class still gets the caption, so its own recording goes on as without this
        // subclass.
        RecordingMessageService::setWaitCaption(caption);
    }
};

// A value that is not a string gives an empty text, so a wrong column type shows up as a failed
// comparison.
QString text(const QJsonValue &v)
{
    return v.toString();
}

class ExportToPDATest : public ::testing::Test {
protected:
    TempDir dir;
    // A subfolder of the temporary directory, which leaves room beside it for the claim folder of
    // openEstimateOfType.
    QString root;
    QObject owner;
    // Borrowed: the installed message service owns the recorder, so this pointer is good only
    // until TearDown puts the previous service back.
    CaptionRecorder *messages = nullptr;
    std::unique_ptr<orv::MessageService> previousMessages;
    // Owns what the global DBRegistry points at. The global is a plain pointer, so it must be set
    // again whenever this is replaced, and cleared before the fixture goes.
    std::unique_ptr<TKVWDBRegistry> registry;

    void SetUp() override
    {
        auto recorder = std::make_unique<CaptionRecorder>();
        // Taken before the move, which leaves the unique_ptr empty.
        messages = recorder.get();
        previousMessages = orv::setMessageService(std::move(recorder));
        root = dir.file(QStringLiteral("root"));
        orv::test::copyNewDataRoot(root);
        orv::test::pointDataRootAt(root);
        // Two building databases and one contents database, in folders DB.0, DB.1, DB.2.
        const QString db0 = orv::test::makeCostDatabase(
            root, QStringLiteral("DB.0"), QStringLiteral("ORVANE Commercial/Residential"),
            {RepRow{1, 10, 1, 0, QStringLiteral("Empty heading")}, RepRow{2, 20, 1, 0, QStringLiteral("Walls")},
             RepRow{3, 21, 2, 20, QStringLiteral("Drywall"), 2, 6}, RepRow{4, 22, 2, 0, QStringLiteral("Passed over")},
             RepRow{5, 23, 3, 21, QStringLiteral("Drywall - 1/2\""), 2, 0}},
            {orv::test::ItemRow{21, 2, 1.0, 0, 0.1, QString(), false, false, false, 4, 3, 7, 10.0}},
            {}, QStringLiteral("Pellworth Book Company (PWB) July, 2004"));
        orv::test::makeCostDatabase(root, QStringLiteral("DB.1"), QStringLiteral("ORVANE Personal Property"),
                                    {RepRow{1, 5, 1, 0, QStringLiteral("Furniture")}, RepRow{2, 6, 2, 5, QStringLiteral("Sofa"), 7, 2}},
                                    {}, {}, QStringLiteral("2004 Price Guide"));
        // Done before the registry is built below, so that it reads DB.1 as a contents database
        // from the start.
        setType(QDir(root).filePath(QStringLiteral("DB.1")), QStringLiteral("CONTENTS"));
        orv::test::makeCostDatabase(root, QStringLiteral("DB.2"), QStringLiteral("ORVANE ADJUSTER 4.1 Compatability"),
                                    {RepRow{1, 7, 1, 0, QStringLiteral("Roofing")}, RepRow{2, 8, 2, 7, QStringLiteral("Shingles"), 2, 6}},
                                    {}, {}, QStringLiteral("Pellworth Book Company (PWB) 1998"));
        {
            // The block ends the table's life here, before the registry and the conversions work
            // on the same folder.
            orv::db::Table uom(db0, QStringLiteral("UOM.DB"));
            uom.open();
            appendRow(uom, {{"Code", 2}, {"Name", "Square Feet"}, {"Label", "SF"}, {"ShowUser", true}});
            // Codes 2 and 7 leave a gap on purpose for the check of the exported numbers, which
            // run 1, 2.
            appendRow(uom, {{"Code", 7}, {"Name", "Each"}, {"Label", "EA"}, {"ShowUser", false}});
        }
        addLocation(QDir(db0).filePath(QStringLiteral("gmt.0")), "LOCFACS.DB", "303");
        // The GMT is stored under both spellings of the name. The test without a standard database
        // later overwrites the "Orvane" one, which is also the spelling its message quotes.
        setDefaultGmt(QStringLiteral("Orvane Commercial/Residential"), QStringLiteral("Pellworth Book Company (PWB) July, 2004"));
        setDefaultGmt(QStringLiteral("ORVANE Commercial/Residential"), QStringLiteral("Pellworth Book Company (PWB) July, 2004"));
        registry = std::make_unique<TKVWDBRegistry>(root, QString(), QString(), QString(), QString());
        DBRegistry = registry.get();
        KVWSetupPropertyEnvironment(&owner);
    }

    void TearDown() override
    {
        // The environment is shut down while the registry still exists; the global is cleared
        // after that, and the registry object itself dies with the fixture.
        KVWShutDownPropertyEnvironment();
        DBRegistry = nullptr;
        // A global that the list test switches to Contractor, so it is reset here for the tests
        // that follow.
        TestEdition = Edition::Adjuster;
        orv::test::pointDataRootAt(QString());
        // The recorder comes back as the discarded return value and is destroyed here, so messages
        // must not be used afterwards.
        orv::setMessageService(std::move(previousMessages));
    }

    // Changes the record that is current after opening ID.DB. The edit state has to come before
    // the assignment, and only post stores the new value.
    static void setType(const QString &dbDir, const QString &type)
    {
        orv::db::Table id(dbDir, QStringLiteral("ID.DB"));
        id.open();
        id.edit();
        id.fieldByName(QStringLiteral("Type"))->setAsString(type);
        id.post();
    }
    // Appends one Atlanta row in which only the zip varies. The table name decides whether it
    // lands in the three-digit or the five-digit location table, and the material factor 1.1 is
    // what the export test looks for.
    static void addLocation(const QString &gmt, const char *table, const char *zip)
    {
        orv::db::Table t(gmt, QLatin1String(table));
        t.open();
        appendRow(t, {{"State", "Georgia"}, {"City", "ATLANTA"}, {"StateAbb", "GA"}, {"Zip", zip}, {"Material", 1.1},
                      {"Labor", 0.9}, {"Equipment", 1.0}, {"Average", 1.0}});
    }
    // Writes one section per database with the key GMT, straight into the root's GMTNames.ini. A
    // second call for the same database replaces the first value.
    void setDefaultGmt(const QString &database, const QString &gmt)
    {
        orv::IniFile(QDir(root).filePath(QStringLiteral("GMTNames.ini"))).writeString(database, QStringLiteral("GMT"), gmt);
    }
    // Gives the full path of one converted table in the folder that the form creates.
    QString system(const QString &file) const { return root + QStringLiteral("/NewPDAData/PDASystem/") + file; }
    // Makes a fresh claim table with a single estimate of the given type and leaves EstimateTable
    // open on it, which is the state the form looks at when it fills its list.
    void openEstimateOfType(int type)
    {
        const QString claim = dir.file(QStringLiteral("claim"));
        QDir().mkpath(claim);
        // Closed first, because the file may still be open from the previous case and is deleted
        // just below.
        EstimateTable->close();
        if (orv::db::tableExists(claim, QStringLiteral("Estimate.db")))
            orv::db::deleteTable(claim, QStringLiteral("Estimate.db"));
        orv::test::makeClaimTable(claim, "Estimate.db");
        EstimateTable->setDatabaseName(claim);
        EstimateTable->setTableName(QStringLiteral("Estimate.db"));
        EstimateTable->open();
        appendRow(*EstimateTable, {{"UniqueTransaction", 1}, {"EstimateType", type}});
    }
    // Calls FormShow directly, so the list is filled without a visible window, and reads the names
    // back in display order.
    QStringList listed(TForm_ExportToPDA &form)
    {
        form.FormShow();
        QStringList names;
        auto *list = form.findChild<QListWidget *>(QStringLiteral("LB_DBNames"));
        for (int i = 0; i < list->count(); ++i)
            names << list->item(i)->text();
        return names;
    }
};

} // namespace

TEST_F(ExportToPDATest, TheWindowMakesItsFoldersAndHasItsControls)
{
    TForm_ExportToPDA form;
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Export DB's to PDA DB format"));
    // Checked before any button is clicked: constructing the form is enough to create the folder.
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/NewPDAData/PDASystem")).isDir());
    for (const auto &[name, caption] : {std::pair{"Btn_ConvertDB", "Convert DB's for PDA"},
                                        {"Btn_ConvertGMTs", "Convert GMT's for PDA"},
                                        {"Button1", "Update Control.ini"},
                                        {"BB_Done", "Done"},
                                        {"BB_Help", "Help"}}) {
        auto *button = form.findChild<QPushButton *>(QLatin1String(name));
        // A fatal check, since the next line dereferences the button.
        ASSERT_NE(button, nullptr) << name;
        EXPECT_EQ(button->text(), QLatin1String(caption));
    }
    EXPECT_EQ(form.findChild<QPushButton *>(QStringLiteral("BB_Done"))->toolTip(), QStringLiteral("Close Form and Exit"));
    EXPECT_EQ(form.findChild<QLabel *>(QStringLiteral("Label1"))->text(), QStringLiteral("List of Databases to convert to PDA format."));
    form.show();
    // The form is shown first so that its children have been laid out; an empty list means that no
    // fault was found.
    EXPECT_EQ(orv::test::layoutFaults(&form, QStringLiteral("Export DB's to PDA DB format")), QStringList());
}

TEST_F(ExportToPDATest, TheListFollowsTheOpenEstimateAndTheEditionAndTheFlagsComeBack)
{
    const QStringList building{QStringLiteral("ORVANE Commercial/Residential"), QStringLiteral("ORVANE ADJUSTER 4.1 Compatability")};
    const QStringList contents{QStringLiteral("ORVANE Personal Property")};
    // An open estimate decides the list by its type: 2 and 8 give the building databases, 9 the
    // contents one, 10 none. Without an estimate the edition decides: Adjuster lists building and
    // then contents, Contractor contents only. The last case shows the estimate winning over the
    // edition.
    struct Case {
        const char *what;
        int estimateType; // 0: none open
        Edition edition;
        QStringList names;
    } cases[] = {
        {"no estimate", 0, Edition::Adjuster, building + contents},
        {"a building estimate", 2, Edition::Adjuster, building},
        {"an A.P.S. estimate", 8, Edition::Adjuster, building},
        {"a contents estimate", 9, Edition::Adjuster, contents},
        {"an A.L.E. estimate", 10, Edition::Adjuster, {}},
        {"the contractor edition", 0, Edition::Contractor, contents},
        {"the contractor edition with a building estimate", 2, Edition::Contractor, building},
    };
    for (const Case &c : cases) {
        // A case with type 0 needs no open estimate, even right after a case that opened one.
        EstimateTable->close();
        if (c.estimateType)
            openEstimateOfType(c.estimateType);
        TestEdition = c.edition;
        {
            // The block destroys the form, so the flags below are read after it has gone.
            TForm_ExportToPDA form;
            EXPECT_EQ(listed(form), c.names) << c.what;
        }
        // The list is narrowed with these two registry flags. Were they left off, later users of
        // the same registry would miss databases.
        EXPECT_TRUE(DBRegistry->ShowBuilding) << c.what;
        EXPECT_TRUE(DBRegistry->ShowContents) << c.what;
    }
}

TEST_F(ExportToPDATest, TheDatabaseConversionWritesTheEightTables)
{
    // Selects the database that is converted last and is not the standard one, so the check at the
    // end can show that the selection was put back.
    DBRegistry->Select(QStringLiteral("ORVANE Personal Property"), QStringLiteral("2004 Price Guide"));
    TForm_ExportToPDA form;
    form.findChild<QPushButton *>(QStringLiteral("Btn_ConvertDB"))->click();

    // The databases: building list first.
    const QJsonArray names = xbaseRecords(system(QStringLiteral("CB_DBNames.dbf")));
    ASSERT_EQ(names.size(), 3);
    // Each pair is the database id and its kind. The id is the number in the folder name, so DB.2
    // in second place gives 2; the kind is 1 for building and 2 for contents.
    const std::vector<std::pair<int, int>> ids = {{0, 1}, {2, 1}, {1, 2}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(names[i].toArray()[1].toInt(), ids[size_t(i)].first);
        EXPECT_EQ(names[i].toArray()[2].toInt(), ids[size_t(i)].second);
    }
    // Categories: an empty one keeps its number, and the next database starts on the last
    // number of the one before.
    const QJsonArray cats = xbaseRecords(system(QStringLiteral("CB_Cat.dbf")));
    QStringList catRows;
    for (const QJsonValue &r : cats)
        catRows << QStringLiteral("%1 %2 %3").arg(r.toArray()[0].toInt()).arg(r.toArray()[1].toInt()).arg(text(r.toArray()[2]));
    // Walls is number 2 of DB.0, so Roofing starts on 2, and so does Furniture after it. The
    // number alone does not identify a category; the database id in the first column is needed
    // with it.
    EXPECT_EQ(catRows, (QStringList{QStringLiteral("0 1 Empty heading"), QStringLiteral("0 2 Walls"),
                                    QStringLiteral("2 2 Roofing"), QStringLiteral("1 2 Furniture")}));
    QStringList repRows;
    for (const QJsonValue &r : xbaseRecords(system(QStringLiteral("CB_Reps.dbf"))))
        repRows << QStringLiteral("%1 %2 %3 %4").arg(r.toArray()[0].toInt()).arg(r.toArray()[1].toInt()).arg(r.toArray()[2].toInt()).arg(text(r.toArray()[5]));
    // Columns are database id, category number, running number and name. The running number goes
    // on across databases, 1 to 4, while the category number matches the list above. "Passed over"
    // is missing: it sits on level 2 with parent 0, so no heading holds it. The level 3 row comes
    // under Walls through its parent 21.
    EXPECT_EQ(repRows, (QStringList{QStringLiteral("0 2 1 Drywall"), QStringLiteral("0 2 2 Drywall - 1/2\""),
                                    QStringLiteral("2 2 3 Shingles"), QStringLiteral("1 2 4 Sofa")}));
    EXPECT_EQ(xbaseRecords(system(QStringLiteral("CB_Scopes.dbf"))).size(), 27);
    EXPECT_EQ(xbaseRecords(system(QStringLiteral("CB_Trades.dbf"))).size(), 0);

    const QJsonArray uom = xbaseRecords(system(QStringLiteral("CB_UOM.dbf")));
    ASSERT_EQ(uom.size(), 2);
    // The first column counts from 1 and is not the source code, which is 2 for this row and 7 for
    // the next.
    EXPECT_EQ(uom[0].toArray()[0].toInt(), 1);
    EXPECT_EQ(text(uom[0].toArray()[2]), QStringLiteral("SF"));
    EXPECT_EQ(uom[0].toArray()[4].toInt(), 1);
    EXPECT_EQ(uom[1].toArray()[0].toInt(), 2);
    EXPECT_EQ(uom[1].toArray()[4].toInt(), 0); // ShowUser false: "N"
    {
        orv::dbase::DbfTable table(system(QStringLiteral("CB_UOM.dbf")));
        // Looks at the stored byte behind the 1 and 0 read above. rawRecord counts from 1, so
        // record 2 is the "Each" row, and the flag is the last byte of the record.
        EXPECT_EQ(table.rawRecord(2)[table.recordLength() - 1], 'N');
        EXPECT_EQ(table.rawRecord(1)[table.recordLength() - 1], 'Y');
    }
    // The index file is spelled "Uom" while the table is "UOM", which matters on a case-sensitive
    // file system.
    EXPECT_TRUE(QFileInfo::exists(system(QStringLiteral("CB_Uom.mdx"))));

    const QJsonArray locf = xbaseRecords(system(QStringLiteral("CB_LocF.dbf")));
    // The row is the one SetUp added to gmt.0 of DB.0; column 3 is the zip and column 6 the
    // material factor.
    ASSERT_EQ(locf.size(), 1);
    EXPECT_EQ(text(locf[0].toArray()[3]), QStringLiteral("303"));
    EXPECT_DOUBLE_EQ(locf[0].toArray()[6].toDouble(), 1.1);

    // The selection the user had is back, the busy window told what it did.
    EXPECT_EQ(DBRegistry->GetDatabaseName(), QStringLiteral("ORVANE Personal Property"));
    EXPECT_EQ(DBRegistry->GetGMTName(), QStringLiteral("2004 Price Guide"));
    EXPECT_TRUE(messages->captions.contains(QStringLiteral("Converting Building database: ORVANE Commercial/Residential")));
    EXPECT_TRUE(messages->captions.contains(QStringLiteral("Converting Contents database: ORVANE Personal Property")));
    EXPECT_EQ(messages->captions.last(), QStringLiteral("Writing the converted databases to disk"));
    // No message may reach the user when the conversion succeeds.
    EXPECT_TRUE(messages->texts().isEmpty());
}

TEST_F(ExportToPDATest, TheFiveDigitLocationTableComesFirst)
{
    const QString gmt = root + QStringLiteral("/DB.0/gmt.0");
    // Copies the structure without the rows, so the new table holds just the two added next.
    orv::db::makeEmptyCopy(gmt, QStringLiteral("LOCFACS.DB"), gmt, QStringLiteral("locfacs5.db"));
    addLocation(gmt, "locfacs5.db", "30301");
    addLocation(gmt, "locfacs5.db", "30302");
    TForm_ExportToPDA form;
    form.ConvertDatabases();
    const QJsonArray locf = xbaseRecords(system(QStringLiteral("CB_LocF.dbf")));
    // Two rows and not three: the five-digit table replaces the other one, and the 303 row from
    // SetUp is not exported.
    ASSERT_EQ(locf.size(), 2);
    EXPECT_EQ(text(locf[0].toArray()[3]), QStringLiteral("30301"));
}

TEST_F(ExportToPDATest, WithoutTheStandardDatabaseTheUnitsAndFactorsAreNotWrittenAndTheUserIsTold)
{
    // The database stays installed, but the GMT named for it matches none of its GMTs, which is
    // enough to leave the standard prices unfound.
    setDefaultGmt(QStringLiteral("Orvane Commercial/Residential"), QStringLiteral("Not Installed"));
    TForm_ExportToPDA form;
    form.ConvertDatabases();
    ASSERT_EQ(messages->texts().size(), 1);
    EXPECT_TRUE(messages->texts()[0].contains(QStringLiteral("\"Orvane Commercial/Residential\"")));
    EXPECT_TRUE(messages->texts()[0].contains(QStringLiteral("\"Not Installed\"")));
    // These six come from the databases themselves and are still written; the units and location
    // factors need the standard GMT, so only those two files stay away.
    for (const char *written : {"CB_DBNames.dbf", "CB_Cat.dbf", "CB_Scopes.dbf", "CB_Trades.dbf", "CB_SubTrades.dbf", "CB_Reps.dbf"})
        EXPECT_TRUE(QFileInfo::exists(system(QLatin1String(written)))) << written;
    EXPECT_FALSE(QFileInfo::exists(system(QStringLiteral("CB_UOM.dbf"))));
    EXPECT_FALSE(QFileInfo::exists(system(QStringLiteral("CB_LocF.dbf"))));
}

TEST_F(ExportToPDATest, TheGMTConversion)
{
    // A second GMT of DB.0 in a folder with a year and quarter, and a third whose id.db is
    // damaged after the registry read it.
    const QString db0 = root + QStringLiteral("/DB.0");
    orv::test::copyFolder(db0 + QStringLiteral("/gmt.0"), db0 + QStringLiteral("/GMT.041"));
    orv::test::copyFolder(db0 + QStringLiteral("/gmt.0"), db0 + QStringLiteral("/GMT.051"));
    // The copies start with the same ID.DB as gmt.0, so each gets its own name to be told apart in
    // the output.
    for (const auto &[folder, name] : {std::pair{"GMT.041", "Second"}, {"GMT.051", "Third"}}) {
        orv::db::Table id(db0 + QLatin1Char('/') + QLatin1String(folder), QStringLiteral("ID.DB"));
        id.open();
        id.edit();
        id.fieldByName(QStringLiteral("Name"))->setAsString(QLatin1String(name));
        id.fieldByName(QStringLiteral("Version"))->setAsFloat(2.5);
        id.post();
    }
    // Built again because the first registry was read before the copies existed. The old object is
    // destroyed here, so DBRegistry must be set again at once.
    registry = std::make_unique<TKVWDBRegistry>(root, QString(), QString(), QString(), QString());
    DBRegistry = registry.get();
    // Damaged only now, so the registry still lists the GMT and the failure happens during the
    // conversion.
    orv::test::writeFile(orv::db::tablePath(db0 + QStringLiteral("/GMT.051"), QStringLiteral("ID.DB")), "damaged");

    TForm_ExportToPDA form;
    form.findChild<QPushButton *>(QStringLiteral("Btn_ConvertGMTs"))->click();
    QStringList gmts;
    for (const QJsonValue &r : xbaseRecords(system(QStringLiteral("CB_GMTs.dbf"))))
        gmts << QStringLiteral("%1 %2 %3 %4").arg(r.toArray()[0].toInt()).arg(text(r.toArray()[1]), text(r.toArray()[2])).arg(r.toArray()[5].toDouble());
    // The fields are database id, folder suffix, name and version: GMT.041 of DB.0 gives "0 041
    // Second 2.5".
    EXPECT_TRUE(gmts.contains(QStringLiteral("0 041 Second 2.5"))) << gmts.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(gmts.contains(QStringLiteral("0 0 Pellworth Book Company (PWB) July, 2004 0")));
    EXPECT_TRUE(gmts.contains(QStringLiteral("1 0 2004 Price Guide 0")));
    EXPECT_FALSE(gmts.join(QLatin1Char('|')).contains(QStringLiteral("Third")));
    // DB.0 gives two, DB.1 and DB.2 one each. The damaged GMT is skipped and does not stop the
    // others.
    EXPECT_EQ(gmts.size(), 4);

    // Only the standard GMT named in GMTNames.ini gives item data.
    const QJsonArray items = xbaseRecords(system(QStringLiteral("CB_GMTItems.dbf")));
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items[0].toArray()[0].toInt(), 0);
    EXPECT_EQ(items[0].toArray()[1].toInt(), 21);
    // This value and the next two are the last numbers of the item row in SetUp: 3, 7 and 10.0.
    EXPECT_EQ(items[0].toArray()[3].toInt(), 3);
    EXPECT_EQ(items[0].toArray()[4].toInt(), 7);
    EXPECT_DOUBLE_EQ(items[0].toArray()[5].toDouble(), 10.0);
}

TEST_F(ExportToPDATest, TheControlFileTakesTheDefaultGMTs)
{
    TForm_ExportToPDA form;
    EXPECT_THROW(form.Button1Click(), orv::Exception); // no model yet
    // The failed call must leave no half-made file behind.
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/NewPDAData/Control.ini")));

    // The model has an old version, a setting to be kept, and one GMT default to be replaced.
    orv::test::writeFile(root + QStringLiteral("/PDA/Binaries/Control.ini"),
                         "[SystemInfo]\r\nVersion=0.5\r\nLocked=0\r\n[GMT Defaults]\r\n6=old\r\n");
    // No database here has a GMT called "My Guide", so its appearance below shows that the name is
    // copied from GMTNames.ini without a lookup.
    setDefaultGmt(QStringLiteral("ORVANE Personal Property"), QStringLiteral("My Guide"));
    form.findChild<QPushButton *>(QStringLiteral("Button1"))->click();
    const orv::IniFile ini(root + QStringLiteral("/NewPDAData/Control.ini"));
    EXPECT_EQ(ini.readString(QStringLiteral("SystemInfo"), QStringLiteral("Version"), {}), QStringLiteral("1"));
    EXPECT_EQ(ini.readString(QStringLiteral("SystemInfo"), QStringLiteral("SystemDataVersion"), {}), QStringLiteral("1"));
    EXPECT_EQ(ini.readString(QStringLiteral("SystemInfo"), QStringLiteral("Locked"), {}), QStringLiteral("0"));
    // Key 6 stands first because it was already in the model and keeps its place; the others are
    // added behind it. Key 3 is not written.
    EXPECT_EQ(ini.readSection(QStringLiteral("GMT Defaults")),
              (QStringList{QStringLiteral("6"), QStringLiteral("0"), QStringLiteral("1"), QStringLiteral("2"),
                           QStringLiteral("4"), QStringLiteral("5")}));
    const std::pair<const char *, const char *> values[] = {
        {"0", "Pellworth Book Company (PWB) July, 2004"}, {"1", "My Guide"}, {"2", "Pellworth Book Company (PWB) 1998"},
        {"4", "ORVANE January, 2001"}, {"5", "Pellworth Book Company (PWB) July, 2004"}, {"6", "ORVANE April, 2004"}};
    for (const auto &[key, value] : values)
        EXPECT_EQ(ini.readString(QStringLiteral("GMT Defaults"), QLatin1String(key), {}), QLatin1String(value)) << key;
}

TEST_F(ExportToPDATest, IsRegisteredForTheMainWindow)
{
    RegisterHandheldScreens();
    const TExchangeWindowOpener open = FindExchangeWindow(QStringLiteral("TForm_ExportToPDA"));
    // An opener that was not found must not be called below, so this check is fatal.
    ASSERT_TRUE(open);
    bool shown = false;
    // Takes the place of the modal loop while it is in scope, so open returns without a user. The
    // callback sees the dialog and ends it as accepted.
    const orv::controls::ScopedModalRunner runner([&](QDialog &dialog) {
        shown = qobject_cast<TForm_ExportToPDA *>(&dialog) != nullptr;
        return int(QDialog::Accepted);
    });
    open(nullptr);
    EXPECT_TRUE(shown);
}
