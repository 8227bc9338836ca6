/*
 * Checks the writing of handheld dBase tables and their MDX indexes against a reader that shares
 * no code with the writer. Rows made from a layout go to disk through WriteHandheldTable and come
 * back through xbaseRecords and xbaseTagOrder, so fields, values and key order are judged from the
 * files alone. Further tests cover a folder that cannot be written, the packing of deleted rows
 * and a writer process killed in mid-work. For that last one a child process runs the registered
 * write loop while the parent kills it, calls FinishHandheldTableWrites and only then opens the
 * table.
 */
#include "handheld/tests/HandheldTestSupport.h"

#include "handheld/HandheldTables.h"

#include "platform/core/MessageService.h"
#include "platform/testsupport/ChildWork.h"

#include <QFileInfo>
#include <QRandomGenerator>
#include <QSet>
#include <QThread>

#include <algorithm>
#include <iostream>

using namespace orv::handheldtest;
using orv::test::TempDir;

namespace {

// Rows for any layout: texts, numbers and flags that differ from row to row and do not
// follow the row order, so that every tag has something to sort.
HandheldRows rowsFor(const HandheldTableLayout &layout, int count)
{
    // The layout drives everything: a row gets one value per field, in field order, which is how
    // the tests later index it.
    HandheldRows rows;
    for (int i = 0; i < count; ++i) {
        std::vector<QVariant> row;
        int f = 0;
        for (const orv::dbase::DbfField &field : layout.fields) {
            const int n = (i * 7 + f * 3) % count + 1; // a permutation of 1..count per field
            switch (field.type) {
            // For example, n = 1 gives "B1" and n = 27 gives "B27". The text is cut to the field
            // width, because the table could not hold more and the value read back would differ
            // from the one kept here.
            case 'C': row.emplace_back(QStringLiteral("%1%2").arg(QChar(QLatin1Char(char('A' + n % 26)))).arg(n).left(field.width)); break;
            case 'L': row.emplace_back(n % 2 == 0); break;
            // A field with decimals gets a quarter added, so a lost fraction would show. 0.25 is
            // exact in binary, so the value itself brings no rounding error into the comparison.
            default: row.emplace_back(field.decimals ? QVariant(n + 0.25) : QVariant(n)); break;
            }
            ++f;
        }
        rows.push_back(row);
    }
    return rows;
}

// Turns a JSON value into a QVariant, so that the caller can convert it by the type of the field.
QVariant jsonValue(const QJsonValue &v)
{
    return v.toVariant();
}

// The layouts are held by address, so the functions must return references to objects that outlive
// this array, not to temporaries.
const HandheldTableLayout *const kAllTables[] = {
    &HandheldUserTable(), &DBNamesTable(), &CatTable(),    &ScopesTable(),    &TradesTable(),     &SubTradesTable(),
    &RepsTable(),         &UOMTable(),     &LocFTable(),   &GMTsTable(),      &GMTItemsTable(),   &ClaimsTable(),
    &EstimatesTable(),    &AreasTable(),   &RoofsTable(),  &RepairTrxTable(),
};

} // namespace

TEST(HandheldTables, EveryTableReadsBackWithTheIndependentReader)
{
    TempDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    for (const HandheldTableLayout *layout : kAllTables) {
        const HandheldRows rows = rowsFor(*layout, 7);
        ASSERT_TRUE(WriteHandheldTable(folder, *layout, rows, QStringLiteral("warning"))) << layout->name.toStdString();
        EXPECT_EQ(xbaseFields(layout->tablePath(folder)), layoutFields(*layout)) << layout->name.toStdString();
        const QJsonArray records = xbaseRecords(layout->tablePath(folder));
        // The loops below index the records by row, so a wrong count must end the test here.
        ASSERT_EQ(records.size(), 7) << layout->name.toStdString();
        for (int r = 0; r < 7; ++r)
            for (int f = 0; f < layout->fields.size(); ++f) {
                // JSON knows only texts, numbers and booleans, so the field type from the layout
                // decides how the two values are compared. A logical field is compared as zero or
                // not zero, which makes an unset flag equal to false.
                const QVariant got = jsonValue(records[r].toArray()[f]);
                const QVariant want = rows[size_t(r)][size_t(f)];
                if (layout->fields[f].type == 'C')
                    EXPECT_EQ(got.toString(), want.toString()) << layout->name.toStdString() << " " << f;
                else if (layout->fields[f].type == 'L')
                    EXPECT_EQ(got.toInt() != 0, want.toBool()) << layout->name.toStdString() << " " << f;
                else
                    EXPECT_DOUBLE_EQ(got.toDouble(), want.toDouble()) << layout->name.toStdString() << " " << f;
            }
        const auto tags = xbaseTagOrder(layout->indexPath(folder));
        ASSERT_EQ(tags.size(), size_t(layout->tags.size())) << layout->name.toStdString();
        for (const orv::dbase::MdxTag &tag : layout->tags) {
            // An MDX tag name has room for ten characters and xbaseTagOrder stores its keys in
            // upper case, so the name from the layout is brought to the same form before the
            // search.
            const auto it = tags.find(tag.name.left(10).toUpper());
            ASSERT_NE(it, tags.end()) << layout->name.toStdString() << " " << tag.name.toStdString();
            // Only completeness matters here, not key order. Sorted, the record numbers must be
            // exactly 1 to 7, which rules out a missing row as well as one that was entered twice.
            std::vector<int> recnos = it->second;
            std::sort(recnos.begin(), recnos.end());
            EXPECT_EQ(recnos, (std::vector<int>{1, 2, 3, 4, 5, 6, 7})) << tag.name.toStdString();
        }
    }
}

// Checks the order of the keys in an index, given as record numbers counted from 1. The rows are
// chosen so that sorting unpadded numbers as text, or taking the parts of a key in the wrong
// order, would give another result.
TEST(HandheldTables, TagsOrderTheirKeysAsTheirExpressionsSay)
{
    TempDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    // CB_Reps: ID, CatID, RepID, Unique, Level, Name, Parent, UOM, Scopes, FloodID, Options.
    const HandheldRows reps = {
        {12, 1, 1, 5, 2, QStringLiteral("a"), 3, 1, 2, 0, 0},  {3, 2, 2, 40, 2, QStringLiteral("b"), 1, 1, 2, 0, 0},
        {3, 1, 3, 900000, 2, QStringLiteral("c"), 2, 1, 2, 0, 0}, {3, 1, 4, 7, 2, QStringLiteral("d"), 1, 1, 2, 0, 0},
    };
    ASSERT_TRUE(WriteHandheldTable(folder, RepsTable(), reps, QString()));
    auto tags = xbaseTagOrder(RepsTable().indexPath(folder));
    // The numbers in the key are raised to a fixed width, because text is compared from the left:
    // a plain "12" would come before "3", while "112" comes after "103".
    EXPECT_EQ(tags[QStringLiteral("TAG_IDUNIQ")], (std::vector<int>{4, 2, 3, 1})); // "103 1000007" < "103 1000040" < "103 1900000" < "112 ..."
    // Rows 4, 3 and 2 share ID 3. Rows 4 and 3 have CatID 1 and go before row 2 with CatID 2, and
    // between those two Unique 7 goes before 900000. Row 1 with ID 12 is last.
    EXPECT_EQ(tags[QStringLiteral("TAG_KEYUNI")], (std::vector<int>{4, 3, 2, 1}));
    // The values in order are 5, 7, 40 and 900000; compared as text, 40 would come first.
    EXPECT_EQ(tags[QStringLiteral("TAG_UNIQUE")], (std::vector<int>{1, 4, 2, 3})); // numeric
    EXPECT_EQ(tags[QStringLiteral("TAG_PARENT")], (std::vector<int>{2, 4, 3, 1}));

    // CB_UOM keeps its index under the name CB_Uom.
    const HandheldRows uom = {{1, 12, QStringLiteral("SF"), QStringLiteral("Square Feet"), QStringLiteral("Y")},
                              {2, 3, QStringLiteral("EA"), QStringLiteral("Each"), QStringLiteral("N")}};
    ASSERT_TRUE(WriteHandheldTable(folder, UOMTable(), uom, QString()));
    EXPECT_TRUE(QFileInfo::exists(folder + QStringLiteral("CB_Uom.mdx")));
    tags = xbaseTagOrder(folder + QStringLiteral("CB_Uom.mdx"));
    EXPECT_EQ(tags[QStringLiteral("TAG_CODE")], (std::vector<int>{2, 1})); // "103" before "112"
    EXPECT_EQ(tags[QStringLiteral("TAG_ABBREV")], (std::vector<int>{2, 1}));

    // CB_RepairTrx TAG_AUS: area, then item number, then scope.
    HandheldRows lines = rowsFor(RepairTrxTable(), 3);
    // Positions in the row, counted from 0, not values.
    const int area = 2, unique = 1, scope = 4;
    // Row 3 comes first through area 4 despite its large item number. Rows 1 and 2 share area 5,
    // so item 20 goes before item 100 although its scope is the higher one.
    const int values[3][3] = {{5, 100, 2}, {5, 20, 9}, {4, 100000, 1}};
    for (int i = 0; i < 3; ++i) {
        lines[size_t(i)][area] = values[i][0];
        lines[size_t(i)][unique] = values[i][1];
        lines[size_t(i)][scope] = values[i][2];
    }
    ASSERT_TRUE(WriteHandheldTable(folder, RepairTrxTable(), lines, QString()));
    tags = xbaseTagOrder(RepairTrxTable().indexPath(folder));
    EXPECT_EQ(tags[QStringLiteral("TAG_AUS")], (std::vector<int>{3, 2, 1}));
}

TEST(HandheldTables, AFolderThatCannotTakeTheTableGivesTheWarning)
{
    orv::ScopedMessageRecorder messages;
    TempDir dir;
    // The subfolder "missing" is never created, so the table file has no place to go. The call
    // must return false and show the caller's warning, followed by a line break and further text.
    EXPECT_FALSE(WriteHandheldTable(dir.file(QStringLiteral("missing/")), CatTable(), {},
                                    QStringLiteral("Codebase not initialized in ProcessCodeBase")));
    ASSERT_EQ(messages->shown().size(), 1u);
    EXPECT_TRUE(messages->shown()[0].text.startsWith(QStringLiteral("Codebase not initialized in ProcessCodeBase\n")));
    EXPECT_EQ(messages->shown()[0].type, orv::MsgDlgType::Warning);
}

TEST(HandheldTables, TheFiveClaimTablesAreMadeEmptyAndPackedWithTheirIndexes)
{
    TempDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    ASSERT_TRUE(MakeEmptyClaimTables(folder));
    for (const HandheldTableLayout *layout : HandheldTables()) {
        EXPECT_TRUE(xbaseRecords(layout->tablePath(folder)).isEmpty()) << layout->name.toStdString();
        EXPECT_EQ(xbaseTagOrder(layout->indexPath(folder)).size(), size_t(layout->tags.size()));
    }
    int tags = 0;
    for (const HandheldTableLayout *layout : HandheldTables())
        tags += int(layout->tags.size());
    // Pins the total number of tags, which the loop above cannot do: it compares the index with
    // the layout, so a tag dropped from both would pass.
    EXPECT_EQ(tags, 20);

    // Deleted rows go at the pack, and the index follows.
    ASSERT_TRUE(WriteHandheldTable(folder, ClaimsTable(), rowsFor(ClaimsTable(), 4), QString()));
    {
        // The block closes the table before the pack opens the same file. Marking a row as deleted
        // leaves it in the file; only the pack removes it.
        orv::dbase::DbfTable table(ClaimsTable().tablePath(folder), orv::dbase::DbfTable::Mode::ReadWrite);
        table.setDeleted(2, true);
    }
    // The result is the number of rows left: four were written and one was marked.
    EXPECT_EQ(PackHandheldTable(folder, ClaimsTable()), 3);
    EXPECT_EQ(xbaseRecords(ClaimsTable().tablePath(folder)).size(), 3);
    EXPECT_EQ(xbaseTagOrder(ClaimsTable().indexPath(folder))[QStringLiteral("TAG_CID")].size(), 3u);
}

namespace {

// The second process: writes the claims table of FOLDER with 300 rows, then 700, and so on
// until it is killed.
const bool writeLoopRegistered = orv::test::registerChildWork("handheld-write-loop", [](const QStringList &a) {
    if (a.size() != 1)
        return 2;
    // Both row sets are built before "ready" is printed, so that the parent's delay falls into the
    // writing and not into this preparation. The 300 and 700 rows let the parent tell from the
    // count which writing it has found.
    const HandheldRows rows[] = {rowsFor(ClaimsTable(), 300), rowsFor(ClaimsTable(), 700)};
    // endl also flushes; without it the word could stay in the buffer and the parent would go on
    // waiting.
    std::cout << "ready" << std::endl;
    for (int i = 0;; ++i)
        if (!WriteHandheldTable(a[0], ClaimsTable(), rows[i % 2], {}))
            return 1;
});

} // namespace

// A table written again and again and killed at any moment: once the folder is opened
// again the table and its index are of the same writing, and no file in the making stays.
TEST(HandheldTablesKill, ATableAndItsIndexAgreeAfterAKillAtAnyMoment)
{
    ASSERT_TRUE(writeLoopRegistered);
    TempDir dir;
    const QString folder = dir.path() + QLatin1Char('/');
    // Gives the first round a finished table to find, even if the child is killed before its first
    // write is done.
    ASSERT_TRUE(WriteHandheldTable(folder, ClaimsTable(), rowsFor(ClaimsTable(), 300), {}));
    QSet<int> seen;
    for (int round = 0; round < 24; ++round) {
        SCOPED_TRACE(round);
        {
            auto other = orv::test::startChildWork(QStringLiteral("handheld-write-loop"), {folder});
            ASSERT_TRUE(other->ready());
            // Waits 5 to 1499 ms, the upper bound being excluded, so that the kills land at
            // different points of the write loop.
            QThread::msleep(QRandomGenerator::global()->bounded(5, 1500));
            other->kill();
        }
        // Has to come before the table is opened, because the kill may have left a write half
        // done. The checks below describe the state the folder must have after this call.
        FinishHandheldTableWrites(folder);
        orv::dbase::DbfTable table(ClaimsTable().tablePath(folder));
        const int count = table.recordCount();
        // Only a whole writing may be seen, so a number between or beyond the two means a torn
        // table.
        EXPECT_TRUE(count == 300 || count == 700) << count;
        EXPECT_TRUE(table.productionIndex());
        const orv::dbase::MdxFile index = orv::dbase::readIndex(ClaimsTable().indexPath(folder));
        EXPECT_EQ(index.dataName.toUpper(), ClaimsTable().name.toUpper());
        ASSERT_EQ(index.tags.size(), size_t(ClaimsTable().tags.size()));
        // This catches a mixed pair: an index with 300 entries beside a table of 700 rows has
        // valid files but fails here.
        for (const orv::dbase::MdxTagInfo &tag : index.tags)
            EXPECT_EQ(tag.entries.size(), size_t(count)) << tag.name.toStdString();
        // Hidden files are listed too, so a leftover working file with a leading dot would not
        // escape the check.
        const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        EXPECT_EQ(files, (QStringList{QStringLiteral("CB_Claims.dbf"), QStringLiteral("CB_Claims.mdx")}))
            << files.join(QLatin1Char(' ')).toStdString();
        // Collected over the rounds, because a writer that never replaced the first table would
        // pass the checks of a single round.
        seen.insert(count);
    }
    // The writings did replace the table, both ways.
    EXPECT_EQ(seen, (QSet<int>{300, 700}));
}
