/*
 * Tests the exchange of contents rooms and items with an Excel workbook, from reading a file up to
 * surviving a killed import. The base fixture puts a workstation number, a claim and a template in
 * place and replaces the two import dialogs with recorders, so the import's flow can be checked
 * without windows. Further fixtures fill a ThfContents, publish it through the global hfContents
 * and drive the real room and item dialogs against it. The last part runs an import in a second
 * process, kills it after a chosen write and checks that the next opening of the dialog brings
 * rows and line items back into agreement.
 */
#include "contents/ContentsWorkbook.h"
#include "contents/ImportExcelItems.h"
#include "contents/ImportExcelRooms.h"

#include "contents/tests/ContentsFixture.h"
#include "foundation/DataRoot.h"
#include "foundation/MakeDataRoot.h"
#include "platform/testsupport/InstalledTools.h"
#include "platform/testsupport/TestSupport.h"
#include "platform/db/Query.h"
#include "scope/Fpvss.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace contents_test {
namespace {

// The macro must expand to a string literal, because the path is joined to it at compile time.
const QString kTemplate = QStringLiteral(ORV_CONTENTS_SOURCE "/template/Contents.xls");
QString fixture(const char *name) { return QStringLiteral(ORV_CONTENTS_SOURCE "/tests/data/") + QLatin1String(name); }

// SetUp stores this number as the workstation's own, and items.xls carries the same one, so that
// workbook imports without the question about a foreign file. Changing it here alone would break
// the tests that read items.xls.
constexpr int kWorkstation = 4242;

// A plain copy of one row of kbmItems with its room already turned into a name. The month stays a
// QVariant so that an empty cell (null) can be told from a month read as 0.
struct ItemRow {
    QString room;
    int quantity;
    QString description;
    QVariant ageMonth;
    QString depreciation;
    double unitCost;
};

// Replaces both import dialogs with functions that write to dialogsShown. A test can then compare
// which dialogs an import reached, in what order and with how many items, for example "rooms"
// followed by "items 3".
class WorkbookTest : public ContentsTest {
protected:
    QStringList dialogsShown;

    // The base SetUp comes first because it creates the data root, the settings file and the
    // message recorder used below.
    void SetUp() override
    {
        ContentsTest::SetUp();
        // Writing the number beforehand keeps WorkstationComputerId from making up a new one, so
        // the expected values can be fixed.
        WorkstationSettings().writeInteger(QStringLiteral("Contents"), QStringLiteral("ComputerId"), kWorkstation);
        setClaim({{"ClaimId", 1}, {"UsersClaimName", QStringLiteral("CLM-0042")}, {"ADJFirstName", QStringLiteral("Kim")},
                  {"ADJInitial", QStringLiteral("B")}, {"ADJLastName", QStringLiteral("Adams")},
                  {"DateOfLoss", QDate(2024, 3, 14)}});
        // The exports read this copy of the template. Tests may damage or delete it under the data
        // root without touching the source tree.
        QDir().mkpath(root.file("EMPTY"));
        QFile::copy(kTemplate, root.file("EMPTY/Contents.xls"));
        ContentsImportDialogs().rooms = [this](QWidget *, bool &cancelled) {
            dialogsShown << QStringLiteral("rooms");
            cancelled = false;
            return true;
        };
        // Drops whatever the preparation has recorded, so that a test's texts() holds its own
        // messages.
        messages->clear();
        // The count is taken when the import calls the hook, through the global hfContents. It
        // therefore shows how many items had been read at that moment, and relies on hfContents
        // being set while the dialog runs.
        ContentsImportDialogs().items = [this](QWidget *) { dialogsShown << QStringLiteral("items %1").arg(hfContents->kbmItems.recordCount()); };
    }
    // The hooks capture this fixture, so they are cleared before it goes away; left in place they
    // would point to a destroyed object.
    void TearDown() override
    {
        ContentsImportDialogs() = {};
        ContentsTest::TearDown();
    }

    // Walks the whole table and leaves its cursor at the end. A caller that needs a certain row
    // afterwards has to locate it again.
    static std::vector<ItemRow> items(ThfContents &hf)
    {
        std::vector<ItemRow> rows;
        for (hf.kbmItems.first(); !hf.kbmItems.eof(); hf.kbmItems.next()) {
            auto f = [&](const char *name) { return hf.kbmItems.fieldByName(QLatin1String(name)); };
            // The item row holds a RoomId only; the lookup in kbmRooms turns it into the
            // description that the tests compare.
            const QVariant room = hf.kbmRooms.lookup(QStringLiteral("RoomId"), {f("RoomId")->value()}, QStringLiteral("Description"));
            rows.push_back({room.toString(), f("Quantity")->asInteger(), f("ItemDescription")->asString(), f("AgeMonth")->value(),
                            f("Depreciation")->asString(), f("EstimatedUnitCost")->asFloat()});
        }
        return rows;
    }
    // Gives the names in the table's own order, so the comparisons also check the order of the
    // rooms, not just which ones are there.
    static QStringList rooms(ThfContents &hf)
    {
        QStringList names;
        for (hf.kbmRooms.first(); !hf.kbmRooms.eof(); hf.kbmRooms.next())
            names << hf.kbmRooms.fieldByName(QStringLiteral("Description"))->asString();
        return names;
    }
    // Lets a Python script read the file, so that an export is checked by something other than the
    // reader under test. Output that is not valid JSON gives an empty object, and the comparisons
    // of its cells then fail.
    QJsonObject dump(const QString &path)
    {
        const QString out = runInstalledTool(QStringLiteral("/usr/bin/python3"), {QStringLiteral(ORV_XLS_DUMP), path});
        return QJsonDocument::fromJson(out.toUtf8()).object();
    }
    // Reads the fourth sheet (index 3). Cells are keyed "row,column" counted from 0, so "1,3" is
    // the second row of the fourth column, which is D2.
    QJsonValue listsCell(const QJsonObject &d, int row, int col)
    {
        return d[QStringLiteral("sheets")].toArray()[3].toObject()[QStringLiteral("cells")].toObject()[QStringLiteral("%1,%2").arg(row).arg(col)];
    }
    // Finds a cell by its defined name: elements 1 and 2 of the name's entry are its row and
    // column. The cell is then taken from the fourth sheet whatever element 0 says, so this suits
    // names on that sheet.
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
    // Setting the file name directly goes round the file dialog and the questions of
    // ImportContentsExcel; this tests the reading alone.
    hf.xlsContents.FileName = fixture("items.xls");
    ASSERT_TRUE(hf.ReadWorkbook());
    EXPECT_EQ(hf.ComputerId, kWorkstation);
    EXPECT_EQ(hf.ClaimId, 1);
    // No full stop follows the initial here, while the export test expects "Adams, Kim B." in the
    // cell it writes.
    EXPECT_EQ(hf.DisplayName, QStringLiteral("Adams, Kim B"));
    EXPECT_EQ(hf.DisplayClaimNo, QStringLiteral("CLM-0042"));
    EXPECT_EQ(hf.DisplayDateOfLoss, QStringLiteral("03/14/2024"));
    // "0" flags leave Garage and Shed out; an empty flag keeps Den.
    EXPECT_EQ(rooms(hf), (QStringList{"Kitchen", "Den", "Attic", "Sun Room"}));
    const std::vector<ItemRow> got = items(hf);
    // An ASSERT, because the lines below index the first three elements and would run past the end
    // of a shorter list.
    ASSERT_EQ(got.size(), 3u); // the wholly empty row between them is skipped
    // A formula room (older workbooks) and a picked room name; month 6.5 gives 0, 7 gives
    // 7, an empty month stays empty; a text depreciation gives 0.
    EXPECT_EQ(got[0].room, QStringLiteral("Kitchen"));
    EXPECT_EQ(got[0].quantity, 2);
    EXPECT_EQ(got[0].description, QStringLiteral("Toaster"));
    // An integer 0, not null: month 6.5 was present but did not count as a whole month, unlike the
    // empty cell of the third item.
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

// One ThfContents reads three files in a row, so the test also shows that a new read replaces what
// the previous one left in the tables and header values.
TEST_F(WorkbookTest, ReadStopsAtAnUnlistedRoomOrAnUnstampedHeader)
{
    ThfContents hf;
    hf.xlsContents.FileName = fixture("unlisted.xls");
    EXPECT_FALSE(hf.ReadWorkbook());
    // The item above the unlisted room stays in the table although the read returns false.
    // ImportContentsExcel relies on this to offer the items read so far.
    EXPECT_EQ(items(hf).size(), 1u);
    EXPECT_EQ(hf.UnlistedRoomRow, 3);
    EXPECT_EQ(hf.UnlistedRoom, QStringLiteral("Garage"));

    hf.xlsContents.FileName = fixture("unstamped.xls");
    EXPECT_FALSE(hf.ReadWorkbook());
    // Without a stamp the number becomes 0 and both tables are empty, even though the read before
    // had left rooms and an item.
    EXPECT_EQ(hf.ComputerId, 0);
    EXPECT_TRUE(hf.kbmRooms.isEmpty());
    EXPECT_TRUE(hf.kbmItems.isEmpty());

    hf.xlsContents.FileName = fixture("noitems.xls");
    // A workbook with no items still counts as read. The caller has to look at kbmItems to tell
    // this case from a filled one.
    EXPECT_TRUE(hf.ReadWorkbook());
    EXPECT_TRUE(hf.kbmItems.isEmpty());
}

TEST_F(WorkbookTest, RefusesAWorkbookWithoutANamedCellOrDamaged)
{
    QByteArray bytes = readFile(fixture("items.xls"));
    // The first place where the name occurs in the raw bytes. The assertion below guards the
    // replacement, as indexOf gives -1 when nothing is found.
    const qsizetype at = bytes.indexOf("ClaimId");
    ASSERT_GT(at, 0);
    // Old and new name are both 7 bytes long. The lengths and offsets stored in the binary file
    // therefore stay right, and nothing but the name differs.
    bytes.replace(at, 7, "ClaimXd");
    const QString renamed = root.file("renamed.xls");
    writeFile(renamed, bytes);
    const QString cut = root.file("cut.xls");
    // Keeps the first 3000 bytes, which gives a file that starts like a workbook and breaks off.
    writeFile(cut, readFile(fixture("items.xls")).left(3000));
    for (const QString &path : {renamed, cut}) {
        messages->clear();
        messages->pushFileName(path);
        // The inner catch examines the message and throws again, so that EXPECT_THROW still sees
        // the exception and checks its type.
        EXPECT_THROW(
            try { ImportContentsExcel(nullptr); } catch (const orv::Exception &e) {
                EXPECT_TRUE(e.message().contains(QFileInfo(path).fileName())) << e.message().toStdString();
                // Only the renamed workbook must name the cell it lacks; for the cut one the file
                // name in the message is enough.
                EXPECT_TRUE(path == cut || e.message().contains(QStringLiteral("\"ClaimId\""))) << e.message().toStdString();
                throw;
            },
            orv::Exception);
        EXPECT_TRUE(dialogsShown.isEmpty());
        // The import has to reset the global on the way out even when an exception ends it.
        // Otherwise later code would find a pointer to a ThfContents that is gone.
        EXPECT_EQ(hfContents, nullptr);
    }
}

// The item rows a workbook names are checked as read (counted from 1) before any row is
// read: outside a sheet's 65536 rows the workbook is refused, naming the cell, and nothing
// is imported. Inside them the rows past the item sheet's last used one are not visited,
// so a LastItemRow at the sheet's end still reads at once.
TEST_F(WorkbookTest, ItemRowsOutsideASheetAreRefusedAndTheLoopEndsAtTheLastUsedRow)
{
    // The cases lie at both edges of the range 1 to 65536: 65537 and 0 are the first values
    // outside it, 65536 is the last one inside. 2000000000 and -3 lie far out on either side.
    const struct {
        const char *name, *value;
        bool refused;
    } cases[] = {
        {"LastItemRow", "2000000000", true}, {"LastItemRow", "65537", true}, {"FirstItemRow", "0", true},
        {"FirstItemRow", "-3", true},        {"LastItemRow", "65536", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.value);
        // Each case starts from a fresh copy of items.xls, so one patched cell does not carry over
        // into the next case.
        orv::xls::Workbook book;
        book.read(fixture("items.xls"));
        const orv::xls::DefinedName *cell = book.findName(QLatin1String(c.name));
        ASSERT_NE(cell, nullptr);
        // The column is passed before the row. The value is written as text, so the case with
        // 65536 also shows that a number held as text is accepted.
        book.setText(cell->sheet, cell->col, cell->row, QLatin1String(c.value));
        const QString patched = root.file("patched.xls");
        // The cases share one file name, so the workbook of the previous case is removed before
        // saving.
        QFile::remove(patched);
        book.save(patched);
        // The accepted case is read directly and must give the same three items as the unpatched
        // workbook: a far LastItemRow adds no empty rows.
        if (!c.refused) {
            ThfContents hf;
            hf.xlsContents.FileName = patched;
            ASSERT_TRUE(hf.ReadWorkbook());
            EXPECT_EQ(items(hf).size(), 3u);
            continue;
        }
        messages->clear();
        messages->pushFileName(patched);
        // A plain try block rather than EXPECT_THROW, because the whole message is compared. If no
        // exception comes, ADD_FAILURE records it and the checks after the block still run.
        try {
            ImportContentsExcel(nullptr);
            ADD_FAILURE() << "not refused";
        } catch (const orv::Exception &e) {
            // For the case "FirstItemRow", "-3" the text reads: the cell named "FirstItemRow"
            // holds -3, not a row from 1 to 65536.
            EXPECT_EQ(e.message(), QStringLiteral("The workbook \"patched.xls\": the cell named \"%1\" holds %2, not a "
                                                  "row from 1 to 65536.")
                                       .arg(QLatin1String(c.name), QLatin1String(c.value)));
        }
        EXPECT_TRUE(dialogsShown.isEmpty());
        EXPECT_EQ(hfContents, nullptr);
    }
}

TEST_F(WorkbookTest, ImportAsksAboutForeignWorkbooksAndStopsWithoutItems)
{
    // One run of the import: the workbook chosen, the answers waiting for its questions, the
    // messages it must show and the dialogs it must reach.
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
    // "No" to a foreign workbook ends the import before any dialog, while "Yes" carries on as
    // usual. A workbook without items stops with a message. One with an unlisted room goes on
    // after OK with the single item above it. The unstamped one asks nothing and reaches both
    // dialogs with 0 items.
    const Case cases[] = {
        {"items.xls", {}, {}, {"rooms", "items 3"}},
        {"foreign.xls", {orv::mrNo}, {foreign}, {}},
        {"foreign.xls", {orv::mrYes}, {foreign}, {"rooms", "items 1"}},
        {"noitems.xls", {}, {"The Excel file opened has no Items to Import."}, {}},
        {"unlisted.xls", {orv::mrOk}, {unlisted}, {"rooms", "items 1"}},
        {"unstamped.xls", {}, {}, {"rooms", "items 0"}},
    };
    for (const Case &c : cases) {
        // Both recorders are emptied for each case; otherwise the texts and dialogs of the case
        // before would be compared again.
        messages->clear();
        dialogsShown.clear();
        // The file name and the answers are queued before the call, because the import asks for
        // them while it runs.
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
    // Replaces the hook from SetUp for this test. It reports a cancel and writes nothing to
    // dialogsShown, so the list can hold nothing but the item dialog's entry. TearDown clears it
    // like the others.
    ContentsImportDialogs().rooms = [](QWidget *, bool &cancelled) {
        cancelled = true;
        return true;
    };
    // Cancelling the rooms does not end the import by itself. The question follows, and "No"
    // leaves the item dialog closed while "Yes" opens it with all 3 items.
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
    // With the fixture's Kitchen this gives four areas. The second Kitchen must not be listed
    // twice, and the name made of blanks must not be listed at all.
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
    // The export must leave the current claim folder as it was, although the file was saved
    // elsewhere.
    EXPECT_EQ(GetClaimDir(), claimDir);

    const QJsonObject d = dump(target);
    // The numbers are expected as text in the workbook: "4242", not 4242.
    EXPECT_EQ(named(d, "ComputerId"), (QJsonArray{1, QStringLiteral("4242")}));
    EXPECT_EQ(named(d, "ClaimId"), (QJsonArray{1, QStringLiteral("1")}));
    EXPECT_EQ(named(d, "DisplayName"), (QJsonArray{1, QStringLiteral("Adams, Kim B.")}));
    EXPECT_EQ(named(d, "DisplayClaimNo"), (QJsonArray{1, QStringLiteral("CLM-0042")}));
    EXPECT_EQ(named(d, "DisplayDateOfLoss"), (QJsonArray{1, QStringLiteral("03/14/2024")}));
    // Kitchen (the fixture's), Den, Kitchen again and a blank name: two rooms from D2 down.
    EXPECT_EQ(listsCell(d, 1, 3), (QJsonArray{1, QStringLiteral("Kitchen")}));
    EXPECT_EQ(listsCell(d, 2, 3), (QJsonArray{1, QStringLiteral("Den")}));
    // This cell holds the address of the last room. The list starts at D2, so two rooms end at D3;
    // in general the row is 1 plus the number of rooms.
    EXPECT_EQ(named(d, "RoomStaticListEnd"), (QJsonArray{1, QStringLiteral("$D$3")}));
    // The other sheets are as the template has them.
    const QJsonObject blank = dump(kTemplate);
    // Compares the first three sheets whole with the template's. The fourth is left out because
    // the export writes its header and rooms there.
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(d[QStringLiteral("sheets")].toArray()[i], blank[QStringLiteral("sheets")].toArray()[i]) << i;

    // The workbook reads back as this workstation's, with its rooms.
    ThfContents hf;
    // Closes the circle: what the export wrote must satisfy the importing side, with the same
    // stamp and the rooms in the same order.
    hf.xlsContents.FileName = target;
    EXPECT_TRUE(hf.ReadWorkbook());
    EXPECT_EQ(hf.ComputerId, kWorkstation);
    EXPECT_EQ(rooms(hf), (QStringList{"Kitchen", "Den"}));
}

// The workbook is still written when no room goes into it: the claim's header cells are filled and
// the room list keeps its starting end mark.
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
        // With no room the end stays at D2, the first cell of the list, and does not move up to
        // D1. One room would give D2 as well.
        EXPECT_EQ(named(d, "RoomStaticListEnd"), (QJsonArray{1, QStringLiteral("$D$2")}));
        if (second)
            setEstimate({{"EstimateType", 9}});
    }
}

TEST_F(WorkbookTest, ExportAsksBeforeReplacingAndKeepsTheOldFileOnFailure)
{
    const QString target = root.file("CLM-0042.XLS");
    // Three known bytes that no export would produce, so any write to the target shows at once.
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
    // The user has already agreed to the replacement here, yet the target must still be whole. The
    // export may therefore not touch it before the template has been read and filled.
    EXPECT_THROW(ExportContentsExcel(nullptr), orv::Exception);
    EXPECT_EQ(readFile(target), QByteArray("old"));

    // A template without the claim's named cell writes nothing.
    QByteArray bytes = readFile(kTemplate);
    // Both names have 14 characters, so the rest of the binary file keeps its layout. The template
    // stays readable and lacks only this one name.
    bytes.replace(bytes.indexOf("DisplayClaimNo"), 14, "DisplayClaimXX");
    writeFile(root.file("EMPTY/Contents.xls"), bytes);
    messages->pushFileName(target);
    messages->pushAnswer(orv::mrYes);
    EXPECT_THROW(ExportContentsExcel(nullptr), orv::Exception);
    EXPECT_EQ(readFile(target), QByteArray("old"));

    // QFile::copy does not overwrite an existing file, so the damaged template has to be removed
    // first.
    QFile::remove(root.file("EMPTY/Contents.xls"));
    QFile::copy(kTemplate, root.file("EMPTY/Contents.xls"));
    messages->pushFileName(target);
    messages->pushAnswer(orv::mrYes);
    ExportContentsExcel(nullptr);
    // The same steps with a good template do replace the file, which shows that the failures above
    // came from the template and not from the target.
    EXPECT_NE(readFile(target), QByteArray("old"));
}

TEST_F(WorkbookTest, ExportWithoutTemplateSaysSo)
{
    // No file name is queued: the message about the template is all that the export is expected to
    // show.
    QFile::remove(root.file("EMPTY/Contents.xls"));
    ExportContentsExcel(nullptr);
    EXPECT_EQ(messages->texts(), QStringList{QStringLiteral("Could not locate the Blank Contents file.")});
}

TEST_F(WorkbookTest, WorkstationIdentifierIsMadeOnceAndKept)
{
    // Takes away the number written in SetUp, so that the first call has to make one. The second
    // call must return the same number, not make another.
    WorkstationSettings().deleteKey(QStringLiteral("Contents"), QStringLiteral("ComputerId"));
    const int id = WorkstationComputerId();
    EXPECT_GT(id, 0);
    EXPECT_EQ(WorkstationComputerId(), id);
}

} // namespace
} // namespace contents_test

namespace contents_test {
namespace {

// Fills the room table by hand rather than from a workbook, so the dialog can be tested with
// chosen rooms, one of them an existing area and one of them listed twice.
class RoomDialogTest : public WorkbookTest {
protected:
    // A member, so that it outlives the dialogs a test creates; they reach it through hfContents.
    ThfContents holder;

    void SetUp() override
    {
        WorkbookTest::SetUp();
        hfContents = &holder;
        // Kitchen is already an area of the claim and should not be offered. Den appears twice to
        // show how equal names are treated.
        for (const char *room : {"Kitchen", "Den", "Sun Room", "Den"}) {
            holder.kbmRooms.append();
            holder.kbmRooms.fieldByName(QStringLiteral("Description"))->setAsString(QLatin1String(room));
            holder.kbmRooms.post();
        }
    }
    void TearDown() override
    {
        // The global points into this fixture and is reset before the fixture is destroyed.
        hfContents = nullptr;
        WorkbookTest::TearDown();
    }
    // Opens the table anew on every call, so it sees the rows the dialog has written to the claim.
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
    // The loop leaves the query behind its last row; the call to first() after it puts the dialog
    // back on Den, where the buttons are tested.
    for (query->first(); !query->eof(); query->next())
        listed << query->fieldByName(QStringLiteral("RoomDesc"))->asString();
    EXPECT_EQ(listed, (QStringList{"Den", "Sun Room", "Den"})); // Kitchen is an area already
    query->first();
    auto *add = dialog.findChild<QPushButton *>(QStringLiteral("btnAddRoom"));
    auto *remove = dialog.findChild<QPushButton *>(QStringLiteral("btnRemoveRoom"));
    ASSERT_TRUE(add && remove);
    EXPECT_TRUE(add->isEnabled());
    EXPECT_FALSE(remove->isEnabled());
    // Marks the current row. The two buttons follow that row's mark: a marked row can only be
    // unmarked, an unmarked one only marked, and moving to the next row sets them anew.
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
    // Marks belong to rows, not to names: both Den rows were marked, so two areas named Den are
    // added. Sun Room was marked and unmarked again and is left out.
    EXPECT_EQ(areaNames(), (QStringList{"Kitchen", "Den", "Den"}));
    auto areas = openClaimTable("Areas.db");
    // The last row is one of the areas just added, so the checks below are about the values given
    // to a new area.
    areas->last();
    EXPECT_EQ(areas->fieldByName(QStringLiteral("EstimateID"))->asInteger(), 1);
    // The custom items in the dialog tests further down are numbered 100001 and 100002, the next
    // numbers above the 100000 expected here.
    EXPECT_EQ(areas->fieldByName(QStringLiteral("HighestCustom"))->asInteger(), 100000);
    EXPECT_EQ(areas->fieldByName(QStringLiteral("HighestSplit"))->asInteger(), 200000);
    EXPECT_FALSE(areas->fieldByName(QStringLiteral("IsGroup"))->asBoolean());
    EXPECT_GT(areas->fieldByName(QStringLiteral("UniqueTransaction"))->asInteger(), kKitchen);
}

TEST_F(RoomDialogTest, DoneWithoutMarksAndCancelAddNothing)
{
    // "Done" without a mark is accepted and "Cancel" is rejected, but for the claim they come to
    // the same: Kitchen remains its single area.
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

// Opens the item dialog on the three items of items.xls. The custom item entry screen is replaced
// by a function that notes its caption and answers with acceptEntry, so a test can accept or turn
// down the entry without a window.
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
        // The dialogs work on what was read here, so a failed read ends SetUp and the test body
        // does not run.
        ASSERT_TRUE(holder.ReadWorkbook());
        // The hook is shared by the whole program, so the earlier one is kept and put back in
        // TearDown.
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
        // Makes the workbook row current by its description. The buttons and scope cells of the
        // dialog act on this row. The ASSERT leaves this helper only, so a caller goes on after a
        // failure.
        ASSERT_TRUE(dialog.xqryImportExcel->locate(QStringLiteral("ItemDescription"), {QLatin1String(description)}));
    }
};

TEST_F(ItemDialogTest, CustomItemOfAnotherRoomBecomesALineOfTheShownAreaWithTheNote)
{
    TfrmImportExcelItems dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Import Excel File Items"));
    EXPECT_EQ(dialog.xqryImportExcel->recordCount(), 3);
    // This row's room is Den, while the scope sheet shows the kitchen.
    select(dialog, "Floor lamp");
    EXPECT_TRUE(dialog.btnCustom->isEnabled());
    EXPECT_FALSE(dialog.btnDelete->isEnabled());
    // The results are compared with the count before the click, so the test does not depend on how
    // many lines the fixture starts with.
    const int before = lineCount();
    dialog.btnCustom->click();
    EXPECT_EQ(entries, QStringList{QStringLiteral("Custom Item Entry")});
    EXPECT_EQ(lineCount(), before + 1);
    EXPECT_TRUE(dialog.xqryImportExcel->fieldByName(QStringLiteral("Imported"))->asBoolean());
    EXPECT_FALSE(dialog.btnCustom->isEnabled());
    EXPECT_TRUE(dialog.btnDelete->isEnabled());
    // The row keeps the Unique of the line made from it. This link is how the line is found below
    // and how the dialog knows what to delete.
    const int unique = dialog.xqryImportExcel->fieldByName(QStringLiteral("ImportedUnique"))->asInteger();
    auto lines = openClaimTable("Repairs.db");
    ASSERT_TRUE(lines->locate(QStringLiteral("Unique"), {unique}));
    // The line goes to the area shown on the scope sheet. The workbook's room does not choose the
    // area; it survives as "Room: Den" in the note.
    EXPECT_EQ(lines->fieldByName(QStringLiteral("Area"))->asInteger(), kKitchen);
    EXPECT_EQ(lines->fieldByName(QStringLiteral("Scope"))->asInteger(), 0);
    EXPECT_EQ(lines->fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("Floor lamp"));
    // A custom item has no catalogue price, so its material cost is the estimated unit cost of the
    // workbook row.
    EXPECT_DOUBLE_EQ(lines->fieldByName(QStringLiteral("UCMaterial"))->asFloat(), 80.0);
    EXPECT_DOUBLE_EQ(lines->fieldByName(QStringLiteral("Quantity"))->asFloat(), 1.0);
    EXPECT_EQ(lines->fieldByName(QStringLiteral("Trade"))->asInteger(), 15);
    // The age is taken from the years; the 7 months appear only in the note.
    EXPECT_EQ(lines->fieldByName(QStringLiteral("Age"))->asInteger(), 4);
    const QString line(80, QLatin1Char('-'));
    // The note carries every value of the row between two lines of 80 dashes. Empty cells keep
    // their label, as "Model: " shows, and the total is quantity times unit cost: 1 x 80.00 =
    // 80.00.
    EXPECT_EQ(lines->fieldByName(QStringLiteral("Notes"))->asString(),
              QStringLiteral("Imported from SpreadSheet\r\n") + line +
                  QStringLiteral("\r\nRoom: Den\r\nQuantity: 1\r\nUnits: EA\r\nItem Description: Floor lamp\r\nAge Years: 4\r\n"
                                 "Age Months: 7\r\nComments: \r\nMake: Lumo\r\nModel: \r\nSerial: \r\nPurchased From: Web\r\n"
                                 "Estimated Unit Cost: $80.00\r\nDepreciation: 0%\r\nTotal Replacement Cost: $80.00\r\n") +
                  line);

    // Deleting it asks with its name and takes the row back.
    messages->clear();
    // The answer has to be waiting before the click, because the question comes up inside it.
    messages->pushAnswer(orv::mrYes);
    dialog.btnDelete->click();
    EXPECT_EQ(messages->texts(), QStringList{QStringLiteral("Delete Excel Imported [Floor lamp]")});
    EXPECT_EQ(lineCount(), before);
    // With the mark gone the row is on offer again, and the custom button can be used once more.
    EXPECT_FALSE(dialog.xqryImportExcel->fieldByName(QStringLiteral("Imported"))->asBoolean());
    EXPECT_TRUE(dialog.btnCustom->isEnabled());
}

TEST_F(ItemDialogTest, CancelledCustomItemLeavesNothing)
{
    // Makes the replaced entry screen report that the user cancelled.
    acceptEntry = false;
    TfrmImportExcelItems dialog;
    select(dialog, "Toaster");
    const int before = lineCount();
    dialog.btnCustom->click();
    EXPECT_EQ(lineCount(), before);
    EXPECT_FALSE(dialog.xqryImportExcel->fieldByName(QStringLiteral("Imported"))->asBoolean());
    // The scope sheet's shared table must be back in Browse. A pending insert or edit left here
    // would be picked up by whatever uses the table next.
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
    // "No" must leave both halves alone: the line in the estimate and the row's mark that points
    // to it.
    EXPECT_EQ(lineCount(), after);
    EXPECT_TRUE(dialog.xqryImportExcel->fieldByName(QStringLiteral("Imported"))->asBoolean());
}

} // namespace
} // namespace contents_test

#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTest>
#include <QTreeWidget>

namespace contents_test {
namespace {

// Catalogue of the item half: headings with items at their own level, an item with a
// part below it, an item that no replacement scope fits, and items below a heading.
constexpr int kSofa = 101, kCushion = 102, kTableLamp = 201, kDeskLamp = 202, kFloorLamp = 203, kPatioChair = 301;

// Adds a small cost database and an open scope sheet to the item dialog's fixture, so that the
// category tree, the item tree and the scope cells have known contents.
class ItemTreeTest : public ItemDialogTest {
protected:
    std::unique_ptr<TScopeSheet> sheet;

    void SetUp() override
    {
        ItemDialogTest::SetUp();
        // A catalogue row gives its position, Unique, level, parent, name, unit and a mask of
        // scopes. Bit n stands for scope n: 0b1110 is scopes 1, 2 and 3, 0b110 is 1 and 2, and
        // 0b10000 is scope 4 alone. Headings have 0. Sofa cushion has level 2 and parent kSofa, so
        // it hangs below Sofa. The second list prices the items by Unique and scope.
        makeCostDatabase(root.path(), "db.2", "Test Contents",
                         {{1, 1, 1, 0, "LIVING ROOM", 7, 0},
                          {2, kSofa, 1, 0, "Sofa", 3, 0b1110},
                          {3, kCushion, 2, kSofa, "Sofa cushion", 7, 0b100},
                          {4, 2, 1, 0, "LIGHTING", 7, 0},
                          {5, kTableLamp, 1, 0, "Table lamp", 3, 0b1110, 0, "Table lamp, brass"},
                          {6, kDeskLamp, 1, 0, "Desk lamp", 3, 0b110},
                          {7, kFloorLamp, 1, 0, "Floor lamp", 3, 0b10000},
                          {8, 3, 1, 0, "OUTDOOR", 7, 0},
                          {9, 300, 2, 3, "Seating", 7, 0},
                          {10, kPatioChair, 3, 300, "Patio chair", 3, 0b100}},
                         {{kSofa, 1, 0, 0, 0.1, "LAB1"},
                          {kSofa, 2, 500, 0, 0, "LAB1", false, false, false, 4, 1, 1, 0, "Radio Shack 1996"},
                          {kSofa, 3, 500, 0, 0.1, "LAB1"},
                          {kCushion, 2, 20, 0, 0, "LAB1"},
                          {kTableLamp, 1, 0, 0, 0.1, "LAB1"},
                          {kTableLamp, 2, 30, 0, 0, "LAB1"},
                          {kTableLamp, 3, 30, 0, 0.1, "LAB1"},
                          {kDeskLamp, 1, 0, 0, 0.1, "LAB1"},
                          {kDeskLamp, 2, 25, 0, 0, "LAB1"},
                          {kFloorLamp, 4, 0, 0, 0.2, "LAB1"},
                          {kPatioChair, 2, 45, 0, 0, "LAB1"}},
                         {{"LAB1", 40, 30}}, "Prices");
        // Select first, then reopen the kitchen, then make the sheet: the area and the sheet are
        // to work with the new catalogue, not with the one loaded by the base fixture.
        selectDatabase("Test Contents");
        openKitchen();
        sheet = std::make_unique<TScopeSheet>(nullptr);
    }
    void TearDown() override
    {
        // The sheet goes before the base fixture takes down the tables and the data root it was
        // opened on.
        sheet.reset();
        ItemDialogTest::TearDown();
    }
    void selectDatabase(const char *name)
    {
        // The registry has to look through the folders again, since the database was created after
        // its last scan and could not be selected otherwise.
        registry->Rescan();
        ASSERT_TRUE(registry->Select(QLatin1String(name), QStringLiteral("Prices")));
        LoadDatabase(true);
    }
    // The item-tree node of a catalogue name.
    static QTreeWidgetItem *node(TfrmImportExcelItems &dialog, const char *name)
    {
        // Searches all levels for the exact name and returns the first match, or null when there
        // is none. Names in the test catalogue are therefore kept unique.
        const auto found = dialog.tvItems->findItems(QLatin1String(name), Qt::MatchExactly | Qt::MatchRecursive);
        return found.isEmpty() ? nullptr : found.first();
    }
    static QString current(TfrmImportExcelItems &dialog)
    {
        return dialog.tvItems->currentItem() ? dialog.tvItems->currentItem()->text(0) : QString();
    }
    // Clicks a scope cell as the user does.
    static void clickScope(TfrmImportExcelItems &dialog, const char *name, int scope)
    {
        QTreeWidgetItem *n = node(dialog, name);
        ASSERT_TRUE(n) << name;
        // Scrolling comes before the position is measured, because visualItemRect gives viewport
        // coordinates that change when the tree scrolls.
        dialog.tvItems->scrollToItem(n);
        const QRect row = dialog.tvItems->visualItemRect(n);
        // Column 0 holds the name and the scope cells lie to the right of it, so scope 2 is found
        // in column 3.
        const int column = scope + 1;
        const QPoint at(dialog.tvItems->header()->sectionViewportPosition(column) + dialog.tvItems->columnWidth(column) / 2,
                        row.center().y());
        QTest::mouseClick(dialog.tvItems->viewport(), Qt::LeftButton, {}, at);
        // A click outside the viewport would hit no cell, and a test expecting "nothing happens"
        // would pass for the wrong reason. This check rules that out.
        ASSERT_TRUE(dialog.tvItems->viewport()->rect().contains(at)) << name;
    }
    int linesOf(int unique, int scope)
    {
        auto t = openClaimTable("Repairs.db");
        int n = 0;
        // Each comparison adds 0 or 1, so n counts the lines that have both the Unique and the
        // scope, across all areas.
        for (t->first(); !t->eof(); t->next())
            n += t->fieldByName(QStringLiteral("Unique"))->asInteger() == unique &&
                 t->fieldByName(QStringLiteral("Scope"))->asInteger() == scope;
        return n;
    }
    static TDBRepair *repair(int unique)
    {
        int index = 0;
        // The function also reports an index by reference, which the tests do not need.
        return FindDBRepair(unique, 0, index);
    }
};

TEST_F(ItemTreeTest, TreesFollowTheCatalogueWithHeadingsAndTheirItems)
{
    TfrmImportExcelItems dialog;
    QStringList categories;
    for (int i = 0; i < dialog.tvCategories->topLevelItemCount(); ++i)
        categories << dialog.tvCategories->topLevelItem(i)->text(0);
    EXPECT_EQ(categories, (QStringList{"LIVING ROOM", "LIGHTING", "OUTDOOR"}));
    EXPECT_EQ(dialog.tvCategories->topLevelItem(1)->background(0).color(), QColor(255, 255, 157));
    // Seven rows of the catalogue have level 1: three headings, Sofa and three lamps. An item at
    // its heading's own level stands beside the heading, not below it.
    EXPECT_EQ(dialog.tvItems->topLevelItemCount(), 7);
    EXPECT_EQ(node(dialog, "Sofa cushion")->parent(), node(dialog, "Sofa"));
    EXPECT_EQ(node(dialog, "Patio chair")->parent(), node(dialog, "Seating"));
    EXPECT_EQ(node(dialog, "Seating")->parent(), node(dialog, "OUTDOOR"));
    for (const char *heading : {"LIGHTING", "Seating"})
        EXPECT_EQ(node(dialog, heading)->background(0).color(), QColor(255, 255, 157)) << heading;

    const TDataObj *lamp = TfrmImportExcelItems::DataOf(node(dialog, "Table lamp"));
    ASSERT_TRUE(lamp && lamp->Repair);
    // The longer text of the catalogue row is what is displayed, while the node is still found by
    // its short name.
    EXPECT_EQ(lamp->DisplayName, QStringLiteral("Table lamp, brass"));
    EXPECT_EQ(lamp->UnitText, UOMNames[3]);
    // Table lamp is not a child of LIGHTING in the tree. It belongs to that category because
    // LIGHTING is the last heading before it in the catalogue.
    EXPECT_EQ(lamp->CategoryNode, dialog.tvCategories->topLevelItem(1));
    const TDataObj *desk = TfrmImportExcelItems::DataOf(node(dialog, "Desk lamp"));
    // The mask 0b110 offers scopes 1 and 2, which show their number; scope 3 is not offered and
    // shows a dash.
    EXPECT_EQ((QStringList{TfrmImportExcelItems::ScopeCellText(*desk, 1), TfrmImportExcelItems::ScopeCellText(*desk, 2),
                           TfrmImportExcelItems::ScopeCellText(*desk, 3)}),
              (QStringList{"1", "2", "-"}));
    // An invalid colour means that the cell is drawn without a mark, as scope 1 is not used in the
    // estimate yet.
    EXPECT_FALSE(TfrmImportExcelItems::ScopeCellColor(*desk, 1).isValid());

    // The first category is chosen; another one moves to its first item.
    EXPECT_EQ(current(dialog), QStringLiteral("Sofa"));
    dialog.tvCategories->setCurrentItem(dialog.tvCategories->topLevelItem(1));
    EXPECT_EQ(current(dialog), QStringLiteral("Table lamp"));
    EXPECT_TRUE(dialog.memSpecInfo->toPlainText().startsWith(QStringLiteral("1. Remove")));
    // Choosing an item of another category follows in the category tree.
    dialog.tvItems->setCurrentItem(node(dialog, "Patio chair"));
    EXPECT_EQ(dialog.tvCategories->currentItem()->text(0), QStringLiteral("OUTDOOR"));
}

TEST_F(ItemTreeTest, ACatalogueStartingBelowTheTopLevelIsRefused)
{
    // The first and only row has level 2, so there is no level 1 node it could be hung below.
    makeCostDatabase(root.path(), "db.3", "Broken", {{1, 5, 2, 0, "Orphan", 7, 0b110}}, {{5, 2, 1, 0, 0, "LAB1"}},
                     {{"LAB1", 40, 30}}, "Prices");
    selectDatabase("Broken");
    try {
        // The trees are filled while the dialog is constructed, so the exception comes from the
        // constructor and FAIL is reached only if none is thrown.
        TfrmImportExcelItems dialog;
        FAIL() << "made";
    } catch (const orv::Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Error Loading Item"));
    }
}

TEST_F(ItemTreeTest, DemonstrationDatabasesGiveEveryCatalogueRowANode)
{
    // Their headings carry items and groups below them.
    struct Case {
        // Creates one of the demonstration databases below the given root and returns its folder,
        // from which the row count is read.
        QString (*make)(const QString &root);
        const char *name, *gmt;
    };
    for (const Case &c : {Case{MakeDemoCostDatabase, kDemoCostDbName, kDemoGmtName},
                          Case{MakeDemoContentsDatabase, kDemoContentsDbName, kDemoContentsGmtName}}) {
        const QString dir = c.make(root.path());
        registry->Rescan();
        ASSERT_TRUE(registry->Select(QLatin1String(c.name), QLatin1String(c.gmt))) << c.name;
        LoadDatabase(true);
        TfrmImportExcelItems dialog;
        orv::db::Table reps(dir, QStringLiteral("REPS.DB"));
        reps.open();
        // Rows are counted from 1, so the node of row number "rows" is the last one and the row
        // after it has none. A tree that skipped catalogue rows would not reach that number.
        const int rows = reps.recordCount();
        EXPECT_GT(dialog.tvCategories->topLevelItemCount(), 1) << c.name;
        EXPECT_TRUE(dialog.NodeOfRow(rows)) << c.name;
        EXPECT_FALSE(dialog.NodeOfRow(rows + 1)) << c.name;
        EXPECT_TRUE(TfrmImportExcelItems::DataOf(dialog.NodeOfRow(rows))->Repair) << c.name;
        EXPECT_EQ(TfrmImportExcelItems::DataOf(dialog.NodeOfRow(1))->CategoryNode, dialog.tvCategories->topLevelItem(0));
    }
}

TEST_F(ItemTreeTest, SpecInfoShowsTheScopesOrWhyNone)
{
    TfrmImportExcelItems dialog;
    dialog.tvItems->setCurrentItem(node(dialog, "Sofa"));
    // The expected amounts are asked of the item itself, so the test checks the layout of the text
    // and not the price calculation.
    TDBRepair *sofa = repair(kSofa);
    auto cost = [&](int s) { return QString::number(sofa->GetUnitCost(s), 'f', 2); };
    EXPECT_EQ(dialog.memSpecInfo->toPlainText(),
              QStringLiteral("1. Remove - $%1\n\n2. Replace - $%2\n(Radio Shack)\n\n3. R/R - $%3\n")
                  .arg(cost(1), cost(2), cost(3)));
    // Its only scope is 4. The details cover scopes 1 to 3, so the text says that the item cannot
    // be used.
    dialog.tvItems->setCurrentItem(node(dialog, "Floor lamp"));
    EXPECT_EQ(dialog.memSpecInfo->toPlainText(),
              QStringLiteral("The item you selected does not\nsupport replacement.\n \nPlease select another item."));
    dialog.tvItems->setCurrentItem(node(dialog, "LIGHTING"));
    EXPECT_EQ(dialog.memSpecInfo->toPlainText(), QString());
    // Neither condition holds yet. The lines below set both: the replacement database must be
    // available and the item must have a FloodID other than 0.
    EXPECT_FALSE(dialog.ShowsReplacementItems(*TfrmImportExcelItems::DataOf(node(dialog, "Sofa"))));

    // With replacement items the details point there, and the name is drawn bold.
    sheet->ReplaceDbAvailable = true;
    sofa->FloodID = 7;
    // A new dialog is opened after the change. Desk lamp, whose FloodID was left alone, shows that
    // the available database is not enough by itself.
    TfrmImportExcelItems replacing;
    replacing.tvItems->setCurrentItem(node(replacing, "Sofa"));
    EXPECT_EQ(replacing.memSpecInfo->toPlainText(), QStringLiteral("See Replacement Items For Scopes 1, 2, and 3 Details\n"));
    EXPECT_TRUE(replacing.ShowsReplacementItems(*TfrmImportExcelItems::DataOf(node(replacing, "Sofa"))));
    EXPECT_FALSE(replacing.ShowsReplacementItems(*TfrmImportExcelItems::DataOf(node(replacing, "Desk lamp"))));
}

TEST_F(ItemTreeTest, SearchCountsAndStepsThroughMatches)
{
    TfrmImportExcelItems dialog;
    EXPECT_FALSE(dialog.btnSearch->isEnabled());
    // Blanks do not count as text to search for, so the button stays disabled.
    dialog.edSearch->setText(QStringLiteral("   "));
    EXPECT_FALSE(dialog.btnSearch->isEnabled());

    // One action and the state expected after it. A null selected means that one of the lamps must
    // be current without saying which; its name is collected in lamps.
    struct Step {
        const char *action; // text to search for, or "next" / "prev"
        const char *label;
        const char *selected;
        bool prev, next;
    };
    // Nothing found leaves Sofa selected. "LAMP" finds three items regardless of case. The
    // previous button is off at the first match and the next button at the last, and both are off
    // for a single match.
    const Step steps[] = {
        {"zebra", "0 Matches found.", "Sofa", false, false},
        {"cushion", "1 Match found.", "Sofa cushion", false, false},
        {"LAMP", "1 of 3 Matches found.", nullptr, false, true},
        {"next", "2 of 3 Matches found.", nullptr, true, true},
        {"next", "3 of 3 Matches found.", nullptr, true, false},
        {"prev", "2 of 3 Matches found.", nullptr, true, true},
        {"prev", "1 of 3 Matches found.", nullptr, false, true},
    };
    // After the steps, elements 0 to 2 are the matches going forward and elements 3 and 4 those
    // met on the way back.
    QStringList lamps;
    for (const Step &step : steps) {
        const QString action = QLatin1String(step.action);
        if (action == QLatin1String("next"))
            dialog.btnNext->click();
        else if (action == QLatin1String("prev"))
            dialog.btnPrev->click();
        else {
            dialog.edSearch->setText(action);
            EXPECT_TRUE(dialog.btnSearch->isEnabled());
            dialog.btnSearch->click();
        }
        EXPECT_EQ(dialog.lblSearchResult->text(), QLatin1String(step.label)) << step.action;
        if (step.selected)
            EXPECT_EQ(current(dialog), QLatin1String(step.selected)) << step.action;
        else
            lamps << current(dialog);
        EXPECT_EQ(dialog.btnPrev->isEnabled(), step.prev) << step.label;
        EXPECT_EQ(dialog.btnNext->isEnabled(), step.next) << step.label;
    }
    // Each of the three lamps in turn, then back.
    EXPECT_EQ(QSet<QString>(lamps.begin(), lamps.begin() + 3).size(), 3);
    for (const QString &lamp : lamps)
        EXPECT_TRUE(lamp.endsWith(QStringLiteral("lamp"))) << lamp.toStdString();
    // Stepping back from match 3 arrives at match 2, which is element 1, and then at match 1,
    // which is element 0.
    EXPECT_EQ(lamps[3], lamps[1]);
    EXPECT_EQ(lamps[4], lamps[0]);
    EXPECT_FALSE(dialog.memSpecInfo->toPlainText().isEmpty());

    // The user's own choice ends the search.
    dialog.tvItems->setCurrentItem(node(dialog, "Sofa"));
    // A choice made in the tree clears the text, the label and the stepping buttons, so old
    // matches cannot be stepped through from a new place.
    EXPECT_EQ(dialog.edSearch->text(), QString());
    EXPECT_EQ(dialog.lblSearchResult->text(), QString());
    EXPECT_FALSE(dialog.btnNext->isEnabled());
}

TEST_F(ItemTreeTest, ScopeCellImportsTheRowIntoTheShownAreaAndAUsedCellDeletesItAgain)
{
    TfrmImportExcelItems dialog;
    // The dialog has to be shown so that its tree is laid out; the mouse clicks are aimed at
    // measured cell positions.
    dialog.show();
    select(dialog, "Floor lamp"); // of the room Den, while the sheet shows the kitchen
    EXPECT_FALSE(dialog.btnLocate->isEnabled());
    clickScope(dialog, "Sofa", 2);
    ASSERT_EQ(linesOf(kSofa, 2), 1);
    auto lines = openClaimTable("Repairs.db");
    // Unique alone is not enough, as one catalogue item may have a line for each of its scopes.
    ASSERT_TRUE(lines->locate(QStringLiteral("Unique;Scope"), {kSofa, 2}));
    EXPECT_EQ(lines->fieldByName(QStringLiteral("Area"))->asInteger(), kKitchen);
    EXPECT_DOUBLE_EQ(lines->fieldByName(QStringLiteral("Quantity"))->asFloat(), 1.0);
    EXPECT_DOUBLE_EQ(lines->fieldByName(QStringLiteral("RawUnits"))->asFloat(), 1.0);
    EXPECT_EQ(lines->fieldByName(QStringLiteral("UOM"))->asString(), QStringLiteral("EA"));
    EXPECT_EQ(lines->fieldByName(QStringLiteral("Age"))->asInteger(), 4);
    // The cost comes from the catalogue price of scope 2, not from the 80.00 of the workbook row.
    // Quantity and age do come from the row.
    EXPECT_DOUBLE_EQ(lines->fieldByName(QStringLiteral("UCMaterial"))->asFloat(), 500.0);
    EXPECT_TRUE(lines->fieldByName(QStringLiteral("Notes"))->asString().contains(QStringLiteral("\r\nRoom: Den\r\n")));
    EXPECT_TRUE(dialog.xqryImportExcel->fieldByName(QStringLiteral("Imported"))->asBoolean());
    // Unique 101 and scope 2 together name the line. Both are kept because deleting and locating
    // must find exactly this one.
    EXPECT_EQ(dialog.xqryImportExcel->fieldByName(QStringLiteral("ImportedUnique"))->asInteger(), kSofa);
    EXPECT_EQ(dialog.xqryImportExcel->fieldByName(QStringLiteral("ImportedScope"))->asInteger(), 2);
    EXPECT_TRUE(dialog.btnLocate->isEnabled());
    EXPECT_FALSE(dialog.btnCustom->isEnabled());
    const TDataObj *sofa = TfrmImportExcelItems::DataOf(node(dialog, "Sofa"));
    // Red marks the cell whose scope has one line in the estimate; the neighbouring scope 1 stays
    // unmarked.
    EXPECT_EQ(TfrmImportExcelItems::ScopeCellColor(*sofa, 2), QColor(Qt::red));
    EXPECT_FALSE(TfrmImportExcelItems::ScopeCellColor(*sofa, 1).isValid());
    EXPECT_FALSE(dialog.tvItems->grab().isNull()); // drawn with the used cell

    // The imported row takes no second item.
    messages->clear();
    clickScope(dialog, "Desk lamp", 2);
    EXPECT_EQ(messages->texts(), QStringList{QStringLiteral("Item from spreadsheet has already been imported.")});
    // The message alone would not be enough: no line may have been added either.
    EXPECT_EQ(linesOf(kDeskLamp, 2), 0);

    // "Locate Item in Database" finds the item again.
    dialog.tvItems->setCurrentItem(node(dialog, "Desk lamp"));
    dialog.btnLocate->click();
    EXPECT_EQ(current(dialog), QStringLiteral("Sofa"));

    // The used cell deletes the line after the question, answered No and then Yes.
    messages->clear();
    messages->pushAnswer(orv::mrNo);
    clickScope(dialog, "Sofa", 2);
    // The name is read from the table opened above, whose cursor is still on the imported line.
    EXPECT_EQ(messages->texts(), QStringList{QStringLiteral("Delete Excel Imported [") +
                                             lines->fieldByName(QStringLiteral("Name"))->asString() + QStringLiteral("]")});
    EXPECT_EQ(linesOf(kSofa, 2), 1);
    messages->pushAnswer(orv::mrYes);
    clickScope(dialog, "Sofa", 2);
    EXPECT_EQ(linesOf(kSofa, 2), 0);
    // The usage count in the loaded catalogue must fall with the line. A count left at 1 would
    // disagree with the estimate, from which the line is gone.
    EXPECT_EQ(repair(kSofa)->Usage[2], 0);
    EXPECT_FALSE(TfrmImportExcelItems::ScopeCellColor(*sofa, 2).isValid());
    EXPECT_FALSE(dialog.xqryImportExcel->fieldByName(QStringLiteral("Imported"))->asBoolean());
    EXPECT_TRUE(dialog.btnCustom->isEnabled());
    EXPECT_FALSE(dialog.btnLocate->isEnabled());
}

TEST_F(ItemTreeTest, ScopeCellRefusals)
{
    TfrmImportExcelItems dialog;
    dialog.show();
    select(dialog, "Toaster");

    // A scope the item lacks adds nothing.
    clickScope(dialog, "Desk lamp", 3);
    // Desk lamp offers scopes 1 and 2 only, so the click on the dash does nothing and the row
    // stays on offer.
    EXPECT_EQ(linesOf(kDeskLamp, 3), 0);
    EXPECT_FALSE(dialog.xqryImportExcel->fieldByName(QStringLiteral("Imported"))->asBoolean());

    // Split items are not taken apart here.
    TDBRepair *lamp = repair(kTableLamp);
    // Two marks on the same scope make it count as split, which the cell shows in yellow instead
    // of red. Clicking it is refused with a message.
    MarkDbItemScope(lamp, 2);
    MarkDbItemScope(lamp, 2);
    messages->clear();
    clickScope(dialog, "Table lamp", 2);
    EXPECT_EQ(messages->texts(), QStringList{QStringLiteral("You are unable to remove split items while importing.")});
    EXPECT_EQ(TfrmImportExcelItems::ScopeCellColor(*TfrmImportExcelItems::DataOf(node(dialog, "Table lamp")), 2),
              QColor(Qt::yellow));
    // Undoes both marks, so that the item's usage is the same as before for the rest of the test.
    UnmarkDbItemScope(lamp, 2);
    UnmarkDbItemScope(lamp, 2);

    // A custom item's row is not in the catalogue.
    dialog.btnCustom->click();
    ASSERT_TRUE(dialog.xqryImportExcel->fieldByName(QStringLiteral("Imported"))->asBoolean());
    EXPECT_FALSE(dialog.btnLocate->isEnabled());
    messages->clear();
    // Called directly, because click() on a disabled button does nothing and the message would
    // never be reached.
    dialog.btnLocateClick();
    EXPECT_EQ(messages->texts(), QStringList{QStringLiteral("Could not locate Item is Database.")});
}

} // namespace
} // namespace contents_test

#include "platform/testsupport/ChildWork.h"

#include <csignal>
#include <iostream>
#include <stdexcept>
#include <unistd.h>

namespace contents_test {
namespace {

// The workbook rows as the dialog shows them, in the workbook's order: the description
// and the line item ("unique/scope"), or "-" for a row offered.
QStringList shownRows(TfrmImportExcelItems &dialog)
{
    orv::db::DataSet *q = dialog.xqryImportExcel;
    // Sorted by ItemId, so the result does not depend on the order in which the query gives its
    // rows.
    QMap<int, QString> rows;
    for (q->first(); !q->eof(); q->next()) {
        auto f = [&](const char *name) { return q->fieldByName(QLatin1String(name)); };
        // An imported Floor lamp gives "Floor lamp 101/2", and one on offer gives "Floor lamp -".
        // The loop leaves the query at its end, so callers select a row again before acting on
        // one.
        rows.insert(f("ItemId")->asInteger(), f("ItemDescription")->asString() + QLatin1Char(' ') +
                                                  (f("Imported")->asBoolean() ? QStringLiteral("%1/%2")
                                                                                    .arg(f("ImportedUnique")->asInteger())
                                                                                    .arg(f("ImportedScope")->asInteger())
                                                                              : QStringLiteral("-")));
    }
    return rows.values();
}

bool selectItemId(TfrmImportExcelItems &dialog, int itemId)
{
    // Needed where two rows have the same description and a search by name would stop at the first
    // of them.
    return dialog.xqryImportExcel->locate(QStringLiteral("ItemId"), {itemId});
}

TEST_F(ItemTreeTest, TheNextOpeningShowsTheRowsImportedBeforeAndSettlesWhatWasLeftHalfDone)
{
    // A second row alike the first Toaster: the two are told apart.
    orv::db::MemTable &items = holder.kbmItems;
    ASSERT_TRUE(items.locate(QStringLiteral("ItemDescription"), {QStringLiteral("Toaster")}));
    QVariantList toaster;
    for (int i = 0; i < items.fieldCount(); ++i)
        toaster << items.field(i)->value();
    items.append();
    // Starts at field 1: field 0 is not copied, so the new row does not take over the first field
    // of the original. Its own ItemId is read after the post.
    for (int i = 1; i < items.fieldCount(); ++i)
        items.field(i)->setValue(toaster[i]);
    items.post();
    const int copy = items.fieldByName(QStringLiteral("ItemId"))->asInteger();
    {
        TfrmImportExcelItems dialog;
        select(dialog, "Floor lamp");
        // Calls the handler behind the cell directly, so the dialog need not be shown or scrolled.
        dialog.ScopeCellClick(node(dialog, "Sofa"), 2);
        ASSERT_TRUE(selectItemId(dialog, copy));
        dialog.btnCustom->click();
        select(dialog, "Patio chair");
        dialog.btnCustom->click();
        // Rows stand in ItemId order, so the copied Toaster comes last. It was the first custom
        // item and got 100001; Patio chair followed with 100002. The original Toaster stays on
        // offer.
        EXPECT_EQ(shownRows(dialog),
                  (QStringList{"Toaster -", "Floor lamp 101/2", "Patio chair 100002/0", "Toaster 100001/0"}));
    }
    {
        // A second dialog on the same claim must give the same list. The import state therefore
        // has to come from what was stored, not from the first dialog.
        TfrmImportExcelItems dialog;
        EXPECT_EQ(shownRows(dialog),
                  (QStringList{"Toaster -", "Floor lamp 101/2", "Patio chair 100002/0", "Toaster 100001/0"}));
    }

    // Patio chair's line item deleted on the scope sheet; the Toaster copy's mark left
    // unaccepted, as a program killed while "Custom Item Entry" was open leaves it.
    {
        auto lines = openClaimTable("Repairs.db");
        ASSERT_TRUE(lines->locate(QStringLiteral("Unique;Scope"), {100002, 0}));
        // Removes the line without telling the import, so the mark of Patio chair now points to
        // nothing.
        lines->deleteRecord();
        auto marks = openClaimTable("ExcelImp.db");
        ASSERT_TRUE(marks->locate(QStringLiteral("Unique"), {100001}));
        marks->edit();
        marks->fieldByName(QStringLiteral("Accepted"))->setAsBoolean(false);
        marks->post();
    }
    // Loads the area again, so that the program's own view of the kitchen agrees with the tables
    // changed above.
    openKitchen();
    {
        TfrmImportExcelItems dialog;
        // Opening settled both cases: the mark without a line was dropped, and the line of the
        // unaccepted mark was deleted together with it. Both rows are offered again.
        EXPECT_EQ(shownRows(dialog), (QStringList{"Toaster -", "Floor lamp 101/2", "Patio chair -", "Toaster -"}));
        EXPECT_EQ(linesOf(100001, 0), 0);
        // Of three marks only Floor lamp's is left.
        EXPECT_EQ(count("ExcelImp.db"), 1);
        // The line item deleted from the dialog takes its row's mark with it.
        select(dialog, "Floor lamp");
        messages->pushAnswer(orv::mrYes);
        dialog.btnDelete->click();
        EXPECT_EQ(linesOf(kSofa, 2), 0);
        EXPECT_EQ(count("ExcelImp.db"), 0);
    }
    TfrmImportExcelItems dialog;
    EXPECT_EQ(shownRows(dialog), (QStringList{"Toaster -", "Floor lamp -", "Patio chair -", "Toaster -"}));
}

// One catalogue item imported from two rows in two scopes: deleting one line item takes
// back its own row only.
TEST_F(ItemTreeTest, DeletingTheLineItemOfOneScopeTakesBackItsOwnRow)
{
    TfrmImportExcelItems dialog;
    select(dialog, "Toaster");
    // Both lines have Unique 101 and differ in scope alone: Toaster gets scope 3 and Floor lamp
    // scope 2. A deletion that went by Unique only could take back the wrong row.
    dialog.ScopeCellClick(node(dialog, "Sofa"), 3);
    select(dialog, "Floor lamp");
    dialog.ScopeCellClick(node(dialog, "Sofa"), 2);
    ASSERT_EQ(shownRows(dialog), (QStringList{"Toaster 101/3", "Floor lamp 101/2", "Patio chair -"}));
    // shownRows has moved the query to its end, so the row is chosen again before deleting.
    select(dialog, "Floor lamp");
    messages->pushAnswer(orv::mrYes);
    dialog.btnDelete->click();
    EXPECT_EQ(linesOf(kSofa, 2), 0);
    EXPECT_EQ(linesOf(kSofa, 3), 1);
    // The dialog must still be on the same row after the deletion, although its contents were
    // changed.
    EXPECT_EQ(dialog.xqryImportExcel->fieldByName(QStringLiteral("ItemDescription"))->asString(), QStringLiteral("Floor lamp"));
    EXPECT_EQ(shownRows(dialog), (QStringList{"Toaster 101/3", "Floor lamp -", "Patio chair -"}));
}

// The second process: the import of the fixture's workbook into the kitchen (a row by a
// scope cell, a custom item turned down at "Custom Item Entry", two accepted and one of
// them deleted again), which kills itself after its Nth write of a line item or a mark.
class ImportKillWork : public ItemTreeTest {
public:
    // GoogleTest's Test class leaves this pure virtual. An empty body allows the fixture to be
    // created as an ordinary object in the second process.
    void TestBody() override {}

    int run(int killAt)
    {
        // Called by hand, since no test runner drives this object.
        SetUp();
        int writes = 0;
        // Wraps a table's hook: the handler that was there still runs first, then the write is
        // counted. With killAt 3, writes 1 and 2 pass and the process dies right after the third
        // has been made. SIGKILL cannot be caught, so no destructor or cleanup runs.
        auto counted = [&writes, killAt](std::function<void(orv::db::DataSet &)> &hook) {
            hook = [previous = hook, &writes, killAt](orv::db::DataSet &d) {
                if (previous)
                    previous(d);
                if (++writes == killAt)
                    ::kill(::getpid(), SIGKILL);
            };
        };
        TfrmImportExcelItems dialog;
        // The line items and the dialog's own tables, whatever they are.
        QList<orv::db::Table *> tables = dialog.findChildren<orv::db::Table *>();
        // The line items are not in a table of the dialog, so their shared table is added to the
        // list.
        tables << RepairsTable;
        for (orv::db::Table *t : tables) {
            counted(t->afterPost);
            counted(t->afterDelete);
        }
        // endl flushes at once; text still in the buffer would be lost when the process is killed.
        std::cout << "ready" << std::endl;
        // Throws when the row is not found, so that the run ends instead of importing whichever
        // row happens to be current.
        auto row = [&](const char *description) {
            if (!dialog.xqryImportExcel->locate(QStringLiteral("ItemDescription"), {QLatin1String(description)}))
                throw std::runtime_error(description);
        };
        row("Floor lamp");
        dialog.ScopeCellClick(node(dialog, "Sofa"), 2);
        row("Toaster");
        // Turns the next entry down, so the kills also hit the steps that take a cancelled custom
        // item back.
        acceptEntry = false;
        dialog.btnCustomClick();
        acceptEntry = true;
        row("Patio chair");
        dialog.btnCustomClick();
        row("Toaster");
        dialog.btnCustomClick();
        row("Patio chair");
        messages->pushAnswer(orv::mrYes);
        dialog.btnDeleteClick();
        // What it made stays for the test to look at.
        std::cout << "done " << writes << std::endl;
        ::_exit(0);
    }
};

// Arguments: FOLDER KILLAT; the work's data root goes below FOLDER.
const bool importKillRegistered = orv::test::registerChildWork("excel-import-kill", [](const QStringList &arguments) {
    // A wrong call returns 2 without starting the import.
    if (arguments.size() != 2)
        return 2;
    // Must be set before the work is created, so that its temporary data root is made below the
    // given folder, where the test looks for it.
    qputenv("TMPDIR", arguments[0].toLocal8Bit());
    ImportKillWork work;
    return work.run(arguments[1].toInt());
});

// The test's side of the kill: takes over the tables the second process left behind, opens the
// dialog on them and compares workbook rows with line items.
class ImportKill : public ItemTreeTest {
protected:
    // The claim's line items and marks as the killed program under `folder` left them.
    void adopt(const QString &folder)
    {
        QStringList claims;
        // The data root's own folder name is not known beforehand, so the folders are searched for
        // one that holds the claim's path.
        for (const QString &made : QDir(folder).entryList(QDir::Dirs | QDir::NoDotAndDotDot))
            if (QDir(QDir(folder).filePath(made + QStringLiteral("/KVWUSER/1.KVD/2.KVW"))).exists())
                claims << QDir(folder).filePath(made + QStringLiteral("/KVWUSER/1.KVD/2.KVW"));
        // Exactly one is expected, as each round has a folder of its own; the first element is
        // used below.
        ASSERT_EQ(claims.size(), 1);
        const QString &from = claims[0];
        // The table is closed before its file is replaced.
        repairs->close();
        orv::db::copyTable(from, QStringLiteral("Repairs.db"), claimDir, QStringLiteral("Repairs.db"));
        // A process killed early may not have made the marks table. Then the one left from the
        // round before has to go, or its marks would be compared with the line items of this
        // round.
        if (orv::db::tableExists(from, QStringLiteral("ExcelImp.db")))
            orv::db::copyTable(from, QStringLiteral("ExcelImp.db"), claimDir, QStringLiteral("ExcelImp.db"));
        else if (orv::db::tableExists(claimDir, QStringLiteral("ExcelImp.db")))
            orv::db::deleteTable(claimDir, QStringLiteral("ExcelImp.db"));
        // Loads the copied line items into the program before the dialog is opened on them.
        openKitchen();
    }
    // Opens the import as the program does and gives the rows that disagree with the
    // line items: a row imported whose line item is missing (or not its own), or a row
    // offered while a line item of it is in the estimate; and line items of no row.
    QStringList disagreements()
    {
        // Creating the dialog is itself the step under test: it settles what was left half done
        // before the rows are read.
        TfrmImportExcelItems dialog;
        QStringList out;
        auto lines = openClaimTable("Repairs.db");
        auto integer = [&](const char *name) { return lines->fieldByName(QLatin1String(name))->asInteger(); };
        orv::db::DataSet *q = dialog.xqryImportExcel;
        int imported = 0;
        for (q->first(); !q->eof(); q->next()) {
            const QString description = q->fieldByName(QStringLiteral("ItemDescription"))->asString();
            // The note the dialog would write for the current row; a line item with the same note
            // was made from this row.
            const QString note = dialog.ImportNote();
            const bool isImported = q->fieldByName(QStringLiteral("Imported"))->asBoolean();
            const int unique = q->fieldByName(QStringLiteral("ImportedUnique"))->asInteger();
            const int scope = q->fieldByName(QStringLiteral("ImportedScope"))->asInteger();
            int of = 0;
            bool atMark = false;
            for (lines->first(); !lines->eof(); lines->next()) {
                // The scope cell's line item has the row's note only once its values are in.
                const bool ofRow = lines->fieldByName(QStringLiteral("Notes"))->asString() == note ||
                                   (description == QLatin1String("Floor lamp") && integer("Unique") == kSofa &&
                                    integer("Scope") == 2);
                if (!ofRow)
                    continue;
                // Counts every line of the row, so that a second one left over from a broken step
                // is noticed as well.
                ++of;
                // Stays true once one of the row's lines has the Unique and scope the row points
                // to and lies in the kitchen.
                atMark = atMark || (integer("Unique") == unique && integer("Scope") == scope && integer("Area") == kKitchen);
            }
            // An imported row needs exactly one line, and that line must be the one it points to.
            if (isImported && (of != 1 || !atMark))
                out << QStringLiteral("%1 imported as %2/%3 with %4 line items").arg(description).arg(unique).arg(scope).arg(of);
            if (!isImported && of > 0)
                out << QStringLiteral("%1 offered with %2 line items").arg(description).arg(of);
            imported += isImported;
        }
        // Finds lines that belong to no row: three lines in the estimate with two imported rows
        // would be reported here, though both rows are right.
        if (lines->recordCount() != imported)
            out << QStringLiteral("%1 line items for %2 imported rows").arg(lines->recordCount()).arg(imported);
        return out;
    }
};

// Killed after each write of a line item or a mark in turn, the import leaves, once the
// next opening of the dialog has settled it, each workbook row either imported with its
// line item in the kitchen or offered with no line item of it in the estimate.
TEST_F(ImportKill, AfterAKillAtAnyWriteEachRowIsImportedWithItsLineItemOrOfferedWithNone)
{
    ASSERT_TRUE(importKillRegistered);
    int failed = 0, killAt = 1;
    bool completed = false;
    // Each round lets the import get one write further. A run that reaches its end before its kill
    // ends the loop, and 40 is the limit should none do so.
    for (; killAt <= 40 && !completed; ++killAt) {
        SCOPED_TRACE(killAt);
        // A folder for each round keeps the data root of one process apart from the others.
        const QString folder = root.file(QStringLiteral("kill%1").arg(killAt));
        QDir().mkpath(folder);
        {
            auto other = orv::test::startChildWork(QStringLiteral("excel-import-kill"), {folder, QString::number(killAt)});
            ASSERT_TRUE(other->ready());
            // False for a run that was cut short, which leads to another round with a later kill.
            completed = other->finish(orv::test::kPatientWaitMs);
        }
        adopt(folder);
        const QStringList wrong = disagreements();
        // Not an ASSERT, so the remaining kill points are still tried and one run of the test
        // shows all that disagree.
        EXPECT_TRUE(wrong.isEmpty()) << wrong.join(QStringLiteral("; ")).toStdString();
        failed += !wrong.isEmpty();
        // The next opening leaves what it settled as it found it.
        EXPECT_EQ(disagreements(), QStringList());
    }
    // killAt is raised once more after the last round. If the run with killAt 15 completes, it
    // stands at 16 and 15 rounds were made.
    RecordProperty("rounds", killAt - 1);
    RecordProperty("rounds_disagreeing", failed);
    // The last run went to its end, after enough writes to have been cut at each step.
    EXPECT_TRUE(completed);
    // Guards against a test that proves little: ten rounds with the last one complete mean at
    // least nine kills at different writes.
    EXPECT_GE(killAt - 1, 10);
}

} // namespace
} // namespace contents_test
