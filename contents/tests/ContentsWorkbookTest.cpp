#include "contents/ContentsWorkbook.h"
#include "contents/ImportExcelItems.h"
#include "contents/ImportExcelRooms.h"

#include "contents/tests/ContentsFixture.h"
#include "foundation/DataRoot.h"
#include "platform/testsupport/InstalledTools.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/db/Query.h"
#include "scope/Fpvss.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace contents_test {
namespace {

const QString kTemplate = QStringLiteral(ORV_CONTENTS_SOURCE "/template/Contents.xls");
QString fixture(const char *name) { return QStringLiteral(ORV_CONTENTS_SOURCE "/tests/data/") + QLatin1String(name); }

constexpr int kWorkstation = 4242;

struct ItemRow {
    QString room;
    int quantity;
    QString description;
    QVariant ageMonth;
    QString depreciation;
    double unitCost;
};

class WorkbookTest : public ContentsTest {
protected:
    QStringList dialogsShown;

    void SetUp() override
    {
        ContentsTest::SetUp();
        WorkstationSettings().writeInteger(QStringLiteral("Contents"), QStringLiteral("ComputerId"), kWorkstation);
        setClaim({{"ClaimId", 1}, {"UsersClaimName", QStringLiteral("CLM-0042")}, {"ADJFirstName", QStringLiteral("Kim")},
                  {"ADJInitial", QStringLiteral("B")}, {"ADJLastName", QStringLiteral("Adams")},
                  {"DateOfLoss", QDate(2024, 3, 14)}});
        QDir().mkpath(root.file("EMPTY"));
        QFile::copy(kTemplate, root.file("EMPTY/Contents.xls"));
        ContentsImportDialogs().rooms = [this](QWidget *, bool &cancelled) {
            dialogsShown << QStringLiteral("rooms");
            cancelled = false;
            return true;
        };
        messages->clear();
        ContentsImportDialogs().items = [this](QWidget *) { dialogsShown << QStringLiteral("items %1").arg(hfContents->kbmItems.recordCount()); };
    }
    void TearDown() override
    {
        ContentsImportDialogs() = {};
        ContentsTest::TearDown();
    }

    static std::vector<ItemRow> items(ThfContents &hf)
    {
        std::vector<ItemRow> rows;
        for (hf.kbmItems.first(); !hf.kbmItems.eof(); hf.kbmItems.next()) {
            auto f = [&](const char *name) { return hf.kbmItems.fieldByName(QLatin1String(name)); };
            const QVariant room = hf.kbmRooms.lookup(QStringLiteral("RoomId"), {f("RoomId")->value()}, QStringLiteral("Description"));
            rows.push_back({room.toString(), f("Quantity")->asInteger(), f("ItemDescription")->asString(), f("AgeMonth")->value(),
                            f("Depreciation")->asString(), f("EstimatedUnitCost")->asFloat()});
        }
        return rows;
    }
    static QStringList rooms(ThfContents &hf)
    {
        QStringList names;
        for (hf.kbmRooms.first(); !hf.kbmRooms.eof(); hf.kbmRooms.next())
            names << hf.kbmRooms.fieldByName(QStringLiteral("Description"))->asString();
        return names;
    }
    QJsonObject dump(const QString &path)
    {
        const QString out = runInstalledTool(QStringLiteral("/usr/bin/python3"), {QStringLiteral(ORV_XLS_DUMP), path});
        return QJsonDocument::fromJson(out.toUtf8()).object();
    }
    QJsonValue listsCell(const QJsonObject &d, int row, int col)
    {
        return d[QStringLiteral("sheets")].toArray()[3].toObject()[QStringLiteral("cells")].toObject()[QStringLiteral("%1,%2").arg(row).arg(col)];
    }
    QJsonValue named(const QJsonObject &d, const char *name)
    {
        const QJsonArray at = d[QStringLiteral("names")].toObject()[QLatin1String(name)].toArray();
        return listsCell(d, at[1].toInt(), at[2].toInt());
    }
    void addContentsArea(int id, const char *name) { addArea(id, name, id, 0); }
};

TEST_F(WorkbookTest, ReadsRoomsAndItemsOfAFilledWorkbook)
{
    ThfContents hf;
    hf.xlsContents.FileName = fixture("items.xls");
    ASSERT_TRUE(hf.ReadWorkbook());
    EXPECT_EQ(hf.ComputerId, kWorkstation);
    EXPECT_EQ(hf.ClaimId, 1);
    EXPECT_EQ(hf.DisplayName, QStringLiteral("Adams, Kim B"));
    EXPECT_EQ(hf.DisplayClaimNo, QStringLiteral("CLM-0042"));
    EXPECT_EQ(hf.DisplayDateOfLoss, QStringLiteral("03/14/2024"));
    // "0" flags leave Garage and Shed out; an empty flag keeps Den.
    EXPECT_EQ(rooms(hf), (QStringList{"Kitchen", "Den", "Attic", "Sun Room"}));
    const std::vector<ItemRow> got = items(hf);
    ASSERT_EQ(got.size(), 3u); // the wholly empty row between them is skipped
    // A formula room (older workbooks) and a picked room name; month 6.5 gives 0, 7 gives
    // 7, an empty month stays empty; a text depreciation gives 0.
    EXPECT_EQ(got[0].room, QStringLiteral("Kitchen"));
    EXPECT_EQ(got[0].quantity, 2);
    EXPECT_EQ(got[0].description, QStringLiteral("Toaster"));
    EXPECT_EQ(got[0].ageMonth, QVariant(0));
    EXPECT_EQ(got[0].depreciation, QStringLiteral("30"));
    EXPECT_DOUBLE_EQ(got[0].unitCost, 25.5);
    EXPECT_EQ(got[1].room, QStringLiteral("Den"));
    EXPECT_EQ(got[1].ageMonth, QVariant(7));
    EXPECT_EQ(got[1].depreciation, QStringLiteral("0"));
    EXPECT_EQ(got[2].room, QStringLiteral("Sun Room"));
    EXPECT_TRUE(got[2].ageMonth.isNull());
    EXPECT_EQ(got[2].depreciation, QStringLiteral("25"));
}

TEST_F(WorkbookTest, ReadStopsAtAnUnlistedRoomOrAnUnstampedHeader)
{
    ThfContents hf;
    hf.xlsContents.FileName = fixture("unlisted.xls");
    EXPECT_FALSE(hf.ReadWorkbook());
    EXPECT_EQ(items(hf).size(), 1u);
    EXPECT_EQ(hf.UnlistedRoomRow, 3);
    EXPECT_EQ(hf.UnlistedRoom, QStringLiteral("Garage"));

    hf.xlsContents.FileName = fixture("unstamped.xls");
    EXPECT_FALSE(hf.ReadWorkbook());
    EXPECT_EQ(hf.ComputerId, 0);
    EXPECT_TRUE(hf.kbmRooms.isEmpty());
    EXPECT_TRUE(hf.kbmItems.isEmpty());

    hf.xlsContents.FileName = fixture("noitems.xls");
    EXPECT_TRUE(hf.ReadWorkbook());
    EXPECT_TRUE(hf.kbmItems.isEmpty());
}

TEST_F(WorkbookTest, RefusesAWorkbookWithoutANamedCellOrDamaged)
{
    QByteArray bytes = readFile(fixture("items.xls"));
    const qsizetype at = bytes.indexOf("ClaimId");
    ASSERT_GT(at, 0);
    bytes.replace(at, 7, "ClaimXd");
    const QString renamed = root.file("renamed.xls");
    writeFile(renamed, bytes);
    const QString cut = root.file("cut.xls");
    writeFile(cut, readFile(fixture("items.xls")).left(3000));
    for (const QString &path : {renamed, cut}) {
        messages->clear();
        messages->pushFileName(path);
        EXPECT_THROW(
            try { ImportContentsExcel(nullptr); } catch (const orv::Exception &e) {
                EXPECT_TRUE(e.message().contains(QFileInfo(path).fileName())) << e.message().toStdString();
                EXPECT_TRUE(path == cut || e.message().contains(QStringLiteral("\"ClaimId\""))) << e.message().toStdString();
                throw;
            },
            orv::Exception);
        EXPECT_TRUE(dialogsShown.isEmpty());
        EXPECT_EQ(hfContents, nullptr);
    }
}

TEST_F(WorkbookTest, ImportAsksAboutForeignWorkbooksAndStopsWithoutItems)
{
    struct Case {
        const char *file;
        std::vector<int> answers;
        QStringList texts;
        QStringList dialogs;
    };
    const QString foreign = QStringLiteral(
        "This Excel file does not match the computer that created it or the \r\noriginal claim file ID. The Excel file opened "
        "belongs to Claim Number 'CLM-0042'.\r\n\r\nDo you wish to use this file anyway?");
    const QString unlisted =
        QStringLiteral("The room 'Garage' of item row 3 is in neither room list of the workbook: the items from row 3 on were not read.");
    const Case cases[] = {
        {"items.xls", {}, {}, {"rooms", "items 3"}},
        {"foreign.xls", {orv::mrNo}, {foreign}, {}},
        {"foreign.xls", {orv::mrYes}, {foreign}, {"rooms", "items 1"}},
        {"noitems.xls", {}, {"The Excel file opened has no Items to Import."}, {}},
        {"unlisted.xls", {orv::mrOk}, {unlisted}, {"rooms", "items 1"}},
        {"unstamped.xls", {}, {}, {"rooms", "items 0"}},
    };
    for (const Case &c : cases) {
        messages->clear();
        dialogsShown.clear();
        messages->pushFileName(fixture(c.file));
        for (int a : c.answers)
            messages->pushAnswer(a);
        ImportContentsExcel(nullptr);
        QStringList texts = messages->texts();
        EXPECT_EQ(texts, c.texts) << c.file;
        EXPECT_EQ(dialogsShown, c.dialogs) << c.file;
    }
}

TEST_F(WorkbookTest, ImportAsksWhetherToGoOnWhenTheRoomDialogIsCancelled)
{
    ContentsImportDialogs().rooms = [](QWidget *, bool &cancelled) {
        cancelled = true;
        return true;
    };
    for (int answer : {orv::mrNo, orv::mrYes}) {
        dialogsShown.clear();
        messages->clear();
        messages->pushFileName(fixture("items.xls"));
        messages->pushAnswer(answer);
        ImportContentsExcel(nullptr);
        EXPECT_EQ(messages->texts(), QStringList{QStringLiteral("Would you still like to Import Items?")});
        EXPECT_EQ(dialogsShown, answer == orv::mrYes ? QStringList{QStringLiteral("items 3")} : QStringList{});
    }
}

TEST_F(WorkbookTest, ExportWritesTheHeaderAndTheContentsRoomsOnce)
{
    addContentsArea(21, "Den");
    addContentsArea(22, "Kitchen");
    addContentsArea(23, "   ");
    const QString target = root.file("out/CLM-0042.XLS");
    QDir().mkpath(root.file("out"));
    messages->pushFileName(root.file("out/CLM-0042.xlsx")); // the extension becomes .XLS
    ExportContentsExcel(nullptr);
    ASSERT_TRUE(QFileInfo::exists(target));
    EXPECT_EQ(messages->shown().front().kind, orv::ShownMessage::SaveFile);
    EXPECT_EQ(messages->shown().front().caption, QStringLiteral("Excel Export")) << messages->shown().front().text.toStdString();
    EXPECT_EQ(GetClaimDir(), claimDir);

    const QJsonObject d = dump(target);
    EXPECT_EQ(named(d, "ComputerId"), (QJsonArray{1, QStringLiteral("4242")}));
    EXPECT_EQ(named(d, "ClaimId"), (QJsonArray{1, QStringLiteral("1")}));
    EXPECT_EQ(named(d, "DisplayName"), (QJsonArray{1, QStringLiteral("Adams, Kim B.")}));
    EXPECT_EQ(named(d, "DisplayClaimNo"), (QJsonArray{1, QStringLiteral("CLM-0042")}));
    EXPECT_EQ(named(d, "DisplayDateOfLoss"), (QJsonArray{1, QStringLiteral("03/14/2024")}));
    // Kitchen (the fixture's), Den, Kitchen again and a blank name: two rooms from D2 down.
    EXPECT_EQ(listsCell(d, 1, 3), (QJsonArray{1, QStringLiteral("Kitchen")}));
    EXPECT_EQ(listsCell(d, 2, 3), (QJsonArray{1, QStringLiteral("Den")}));
    EXPECT_EQ(named(d, "RoomStaticListEnd"), (QJsonArray{1, QStringLiteral("$D$3")}));
    // The other sheets are as the template has them.
    const QJsonObject blank = dump(kTemplate);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(d[QStringLiteral("sheets")].toArray()[i], blank[QStringLiteral("sheets")].toArray()[i]) << i;

    // The workbook reads back as this workstation's, with its rooms.
    ThfContents hf;
    hf.xlsContents.FileName = target;
    EXPECT_TRUE(hf.ReadWorkbook());
    EXPECT_EQ(hf.ComputerId, kWorkstation);
    EXPECT_EQ(rooms(hf), (QStringList{"Kitchen", "Den"}));
}

TEST_F(WorkbookTest, ExportWithoutOneContentsEstimateWritesNoRoom)
{
    for (bool second : {false, true}) {
        if (second) {
            addRow(*estimate, {{"UniqueTransaction", 2}, {"EstimateType", 9}, {"OrigEstType", 9}});
        } else {
            setEstimate({{"EstimateType", 1}});
        }
        const QString target = root.file(second ? "two.XLS" : "none.XLS");
        messages->pushFileName(target);
        ExportContentsExcel(nullptr);
        const QJsonObject d = dump(target);
        EXPECT_EQ(named(d, "ClaimId"), (QJsonArray{1, QStringLiteral("1")}));
        EXPECT_EQ(named(d, "RoomStaticListEnd"), (QJsonArray{1, QStringLiteral("$D$2")}));
        if (second)
            setEstimate({{"EstimateType", 9}});
    }
}

TEST_F(WorkbookTest, ExportAsksBeforeReplacingAndKeepsTheOldFileOnFailure)
{
    const QString target = root.file("CLM-0042.XLS");
    writeFile(target, "old");
    // No: the dialog again, which is cancelled: nothing written.
    messages->pushFileName(target);
    messages->pushAnswer(orv::mrNo);
    ExportContentsExcel(nullptr);
    EXPECT_EQ(readFile(target), QByteArray("old"));
    EXPECT_EQ(messages->texts(), QStringList{QStringLiteral("A file already exist with this name.\r\nWould you like to replace the file?")});

    // Yes with a template that cannot be read: the old file stays.
    writeFile(root.file("EMPTY/Contents.xls"), "not a workbook");
    messages->pushFileName(target);
    messages->pushAnswer(orv::mrYes);
    EXPECT_THROW(ExportContentsExcel(nullptr), orv::Exception);
    EXPECT_EQ(readFile(target), QByteArray("old"));

    // A template without the claim's named cell writes nothing.
    QByteArray bytes = readFile(kTemplate);
    bytes.replace(bytes.indexOf("DisplayClaimNo"), 14, "DisplayClaimXX");
    writeFile(root.file("EMPTY/Contents.xls"), bytes);
    messages->pushFileName(target);
    messages->pushAnswer(orv::mrYes);
    EXPECT_THROW(ExportContentsExcel(nullptr), orv::Exception);
    EXPECT_EQ(readFile(target), QByteArray("old"));

    QFile::remove(root.file("EMPTY/Contents.xls"));
    QFile::copy(kTemplate, root.file("EMPTY/Contents.xls"));
    messages->pushFileName(target);
    messages->pushAnswer(orv::mrYes);
    ExportContentsExcel(nullptr);
    EXPECT_NE(readFile(target), QByteArray("old"));
}

TEST_F(WorkbookTest, ExportWithoutTemplateSaysSo)
{
    QFile::remove(root.file("EMPTY/Contents.xls"));
    ExportContentsExcel(nullptr);
    EXPECT_EQ(messages->texts(), QStringList{QStringLiteral("Could not locate the Blank Contents file.")});
}

TEST_F(WorkbookTest, WorkstationIdentifierIsMadeOnceAndKept)
{
    WorkstationSettings().deleteKey(QStringLiteral("Contents"), QStringLiteral("ComputerId"));
    const int id = WorkstationComputerId();
    EXPECT_GT(id, 0);
    EXPECT_EQ(WorkstationComputerId(), id);
}

} // namespace
} // namespace contents_test

namespace contents_test {
namespace {

class RoomDialogTest : public WorkbookTest {
protected:
    ThfContents holder;

    void SetUp() override
    {
        WorkbookTest::SetUp();
        hfContents = &holder;
        for (const char *room : {"Kitchen", "Den", "Sun Room", "Den"}) {
            holder.kbmRooms.append();
            holder.kbmRooms.fieldByName(QStringLiteral("Description"))->setAsString(QLatin1String(room));
            holder.kbmRooms.post();
        }
    }
    void TearDown() override
    {
        hfContents = nullptr;
        WorkbookTest::TearDown();
    }
    QStringList areaNames()
    {
        QStringList names;
        auto t = openClaimTable("Areas.db");
        for (t->first(); !t->eof(); t->next())
            names << t->fieldByName(QStringLiteral("Description"))->asString();
        return names;
    }
};

TEST_F(RoomDialogTest, ListsTheMissingRoomsAndAddsTheMarkedOnes)
{
    TfrmImportExcelRooms dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Import Excel File Rooms"));
    auto *query = dialog.xqryImportExcel;
    QStringList listed;
    for (query->first(); !query->eof(); query->next())
        listed << query->fieldByName(QStringLiteral("RoomDesc"))->asString();
    EXPECT_EQ(listed, (QStringList{"Den", "Sun Room", "Den"})); // Kitchen is an area already
    query->first();
    auto *add = dialog.findChild<QPushButton *>(QStringLiteral("btnAddRoom"));
    auto *remove = dialog.findChild<QPushButton *>(QStringLiteral("btnRemoveRoom"));
    ASSERT_TRUE(add && remove);
    EXPECT_TRUE(add->isEnabled());
    EXPECT_FALSE(remove->isEnabled());
    add->click();
    EXPECT_FALSE(add->isEnabled());
    EXPECT_TRUE(remove->isEnabled());
    query->next();
    EXPECT_TRUE(add->isEnabled());
    add->click();
    remove->click(); // Sun Room not after all
    query->last();
    add->click();
    dialog.findChild<QPushButton *>(QStringLiteral("btnDone"))->click();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(areaNames(), (QStringList{"Kitchen", "Den", "Den"}));
    auto areas = openClaimTable("Areas.db");
    areas->last();
    EXPECT_EQ(areas->fieldByName(QStringLiteral("EstimateID"))->asInteger(), 1);
    EXPECT_EQ(areas->fieldByName(QStringLiteral("HighestCustom"))->asInteger(), 100000);
    EXPECT_EQ(areas->fieldByName(QStringLiteral("HighestSplit"))->asInteger(), 200000);
    EXPECT_FALSE(areas->fieldByName(QStringLiteral("IsGroup"))->asBoolean());
    EXPECT_GT(areas->fieldByName(QStringLiteral("UniqueTransaction"))->asInteger(), kKitchen);
}

TEST_F(RoomDialogTest, DoneWithoutMarksAndCancelAddNothing)
{
    for (bool done : {true, false}) {
        TfrmImportExcelRooms dialog;
        dialog.findChild<QPushButton *>(QLatin1String(done ? "btnDone" : "btnCancel"))->click();
        EXPECT_EQ(dialog.result(), done ? QDialog::Accepted : QDialog::Rejected);
        EXPECT_EQ(areaNames(), QStringList{"Kitchen"});
    }
}

} // namespace
} // namespace contents_test

namespace contents_test {
namespace {

class ItemDialogTest : public WorkbookTest {
protected:
    ThfContents holder;
    std::function<bool(QWidget *, const QString &)> previousEntry;
    QStringList entries;
    bool acceptEntry = true;

    void SetUp() override
    {
        WorkbookTest::SetUp();
        hfContents = &holder;
        holder.xlsContents.FileName = fixture("items.xls");
        ASSERT_TRUE(holder.ReadWorkbook());
        previousEntry = ScopeSheetScreens().customItemEntry;
        ScopeSheetScreens().customItemEntry = [this](QWidget *, const QString &caption) {
            entries << caption;
            return acceptEntry;
        };
    }
    void TearDown() override
    {
        ScopeSheetScreens().customItemEntry = previousEntry;
        hfContents = nullptr;
        WorkbookTest::TearDown();
    }
    // The dialog on the workbook row of `description`.
    static void select(TfrmImportExcelItems &dialog, const char *description)
    {
        ASSERT_TRUE(dialog.xqryImportExcel->locate(QStringLiteral("ItemDescription"), {QLatin1String(description)}));
    }
};

TEST_F(ItemDialogTest, CustomItemOfAnotherRoomBecomesALineOfTheShownAreaWithTheNote)
{
    TfrmImportExcelItems dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Import Excel File Items"));
    EXPECT_EQ(dialog.xqryImportExcel->recordCount(), 3);
    select(dialog, "Floor lamp");
    EXPECT_TRUE(dialog.btnCustom->isEnabled());
    EXPECT_FALSE(dialog.btnDelete->isEnabled());
    const int before = lineCount();
    dialog.btnCustom->click();
    EXPECT_EQ(entries, QStringList{QStringLiteral("Custom Item Entry")});
    EXPECT_EQ(lineCount(), before + 1);
    EXPECT_TRUE(dialog.xqryImportExcel->fieldByName(QStringLiteral("Imported"))->asBoolean());
    EXPECT_FALSE(dialog.btnCustom->isEnabled());
    EXPECT_TRUE(dialog.btnDelete->isEnabled());
    const int unique = dialog.xqryImportExcel->fieldByName(QStringLiteral("ImportedUnique"))->asInteger();
    auto lines = openClaimTable("Repairs.db");
    ASSERT_TRUE(lines->locate(QStringLiteral("Unique"), {unique}));
    EXPECT_EQ(lines->fieldByName(QStringLiteral("Area"))->asInteger(), kKitchen);
    EXPECT_EQ(lines->fieldByName(QStringLiteral("Scope"))->asInteger(), 0);
    EXPECT_EQ(lines->fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("Floor lamp"));
    EXPECT_DOUBLE_EQ(lines->fieldByName(QStringLiteral("UCMaterial"))->asFloat(), 80.0);
    EXPECT_DOUBLE_EQ(lines->fieldByName(QStringLiteral("Quantity"))->asFloat(), 1.0);
    EXPECT_EQ(lines->fieldByName(QStringLiteral("Trade"))->asInteger(), 15);
    EXPECT_EQ(lines->fieldByName(QStringLiteral("Age"))->asInteger(), 4);
    const QString line(80, QLatin1Char('-'));
    EXPECT_EQ(lines->fieldByName(QStringLiteral("Notes"))->asString(),
              QStringLiteral("Imported from SpreadSheet\r\n") + line +
                  QStringLiteral("\r\nRoom: Den\r\nQuantity: 1\r\nUnits: EA\r\nItem Description: Floor lamp\r\nAge Years: 4\r\n"
                                 "Age Months: 7\r\nComments: \r\nMake: Lumo\r\nModel: \r\nSerial: \r\nPurchased From: Web\r\n"
                                 "Estimated Unit Cost: $80.00\r\nDepreciation: 0%\r\nTotal Replacement Cost: $80.00\r\n") +
                  line);

    // Deleting it asks with its name and takes the row back.
    messages->clear();
    messages->pushAnswer(orv::mrYes);
    dialog.btnDelete->click();
    EXPECT_EQ(messages->texts(), QStringList{QStringLiteral("Delete Excel Imported [Floor lamp]")});
    EXPECT_EQ(lineCount(), before);
    EXPECT_FALSE(dialog.xqryImportExcel->fieldByName(QStringLiteral("Imported"))->asBoolean());
    EXPECT_TRUE(dialog.btnCustom->isEnabled());
}

TEST_F(ItemDialogTest, CancelledCustomItemLeavesNothing)
{
    acceptEntry = false;
    TfrmImportExcelItems dialog;
    select(dialog, "Toaster");
    const int before = lineCount();
    dialog.btnCustom->click();
    EXPECT_EQ(lineCount(), before);
    EXPECT_FALSE(dialog.xqryImportExcel->fieldByName(QStringLiteral("Imported"))->asBoolean());
    EXPECT_FALSE(RepairsTable->state() != orv::db::DataSetState::Browse);
}

TEST_F(ItemDialogTest, DeleteAnsweredNoKeepsTheLine)
{
    TfrmImportExcelItems dialog;
    select(dialog, "Patio chair");
    dialog.btnCustom->click();
    const int after = lineCount();
    messages->clear();
    messages->pushAnswer(orv::mrNo);
    dialog.btnDelete->click();
    EXPECT_EQ(lineCount(), after);
    EXPECT_TRUE(dialog.xqryImportExcel->fieldByName(QStringLiteral("Imported"))->asBoolean());
}

} // namespace
} // namespace contents_test
