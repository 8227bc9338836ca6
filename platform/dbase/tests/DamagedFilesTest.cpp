/*
 * Checks that damaged dBase tables and indexes are refused with an EDbaseError naming the file,
 * and that the refusal leaves nothing behind. Two tests build a good file, break one known byte
 * range per case and look for the matching words in the error. Two more feed cut and randomly
 * changed copies to the readers, where reading whole and refusing are both right and any other
 * exception fails the test. The byte offsets used throughout depend on the layout that goodTable
 * and goodIndex produce.
 */
#include "platform/dbase/tests/DbaseFixtures.h"

#include "platform/db/TableOps.h"
#include "platform/dbase/DbfDataSet.h"
#include "platform/dbase/DbfTakeIn.h"
#include "platform/dbase/MdxIndex.h"
#include "platform/testsupport/TestSupport.h"

#include <QRandomGenerator>

#include <functional>

#include <gtest/gtest.h>

using namespace orv::dbase;
using namespace orv::dbasetest;
using orv::test::readFile;
using orv::test::TempDir;
using orv::test::writeFile;

namespace {

const QList<DbfField> &kinds()
{
    // One field of each kind the cases damage. Within a record the deletion mark is byte 0, NAME
    // starts at 1, COUNT at 13, AMOUNT at 19, WHEN at 28 and DONE at 36; a change here moves the
    // offsets in the damage cases.
    static const QList<DbfField> fields{field("NAME", 'C', 12), field("COUNT", 'N', 6), field("AMOUNT", 'N', 9, 2),
                                        field("WHEN", 'D', 8), field("DONE", 'L', 1)};
    return fields;
}

// Header 32 + 5 x 32 + 1 bytes; records of 1 + 12 + 6 + 9 + 8 + 1 bytes.
constexpr int kHeader = 193;
// The sum of the field widths plus the deletion mark. The "record length" case writes this plus
// one and expects 38 in the message.
constexpr int kRecord = 37;

QByteArray goodTable(const TempDir &dir)
{
    const QString path = dir.file("GOOD.dbf");
    {
        // The inner scope ends the writer before the table is opened again for the deletion. The
        // rows cover a letter outside ASCII, negative numbers and a record with all fields empty.
        DbfWriter w(path, kinds());
        w.append({QStringLiteral("Zoë"), 12, -3.5, QDate(2024, 1, 31), true});
        w.append({QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
        w.append({QStringLiteral("third"), -7, 1000.25, QDate(1999, 12, 31), false});
        w.finish();
    }
    // Leaves live and deleted records in the file, so both passes of readWhole have something to
    // read.
    DbfTable(path, DbfTable::Mode::ReadWrite).setDeleted(2, true);
    return readFile(path);
}

void put16(QByteArray &b, int at, int v)
{
    // Low byte first, as the header stores its numbers: 20 becomes 14 00 in hex.
    b[at] = char(v & 0xFF);
    b[at + 1] = char((v >> 8) & 0xFF);
}

void put32(QByteArray &b, qsizetype at, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        b[at + i] = char((v >> (8 * i)) & 0xFF);
}

quint32 get32(const QByteArray &b, qsizetype at)
{
    // Each byte goes through quint8 first, since a plain char of 0x80 or more may be negative and
    // would spread ones over the higher bytes.
    return quint32(quint8(b[at])) | (quint32(quint8(b[at + 1])) << 8) | (quint32(quint8(b[at + 2])) << 16)
           | (quint32(quint8(b[at + 3])) << 24);
}

// Reads a table whole: every record of both kinds.
void readWhole(DbfTable &t)
{
    // Two passes, because a bad value may sit in a deleted record as well as in a live one.
    t.readRecords(Records::Live, [](int, const std::vector<QVariant> &) {});
    t.readRecords(Records::Deleted, [](int, const std::vector<QVariant> &) {});
}

// Either the (maybe damaged) table reads whole, or it is refused by an EDbaseError that
// names it. Nothing else may happen.
void readOrRefuseTable(const QString &path, const QByteArray &bytes, const QString &what)
{
    try {
        // The table is read from the bytes; the path serves for the error text, so the file need
        // not exist, but its name must be F.dbf for the check below.
        DbfTable t(path, bytes);
        readWhole(t);
    } catch (const EDbaseError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("F.dbf"))) << what.toStdString() << ": " << e.message().toStdString();
    }
}

void readOrRefuseIndex(const QString &path, const QByteArray &bytes, const QString &what)
{
    try {
        // As with tables, only EDbaseError is caught; anything else thrown escapes and fails the
        // test.
        readIndex(path, bytes);
    } catch (const EDbaseError &e) {
        EXPECT_TRUE(e.message().contains(QStringLiteral("F.mdx"))) << what.toStdString() << ": " << e.message().toStdString();
    }
}

// An index with a three-level text tree and a numeric tag.
QByteArray goodIndex(const TempDir &dir)
{
    const QString path = dir.file("IDX.dbf");
    {
        DbfWriter w(path, claimFields());
        // Ids run down from 700 to 1, so key order is the reverse of record order. The last names
        // are scattered: i = 1 gives 919 and i = 2 gives 838, and no number repeats within the 700
        // rows, as 7919 shares no factor with 1000.
        for (int i = 0; i < 700; ++i)
            w.append(claimRow(700 - i, -600, QStringLiteral("C%1").arg(i % 37), QStringLiteral("P%1").arg(i),
                              QStringLiteral("Name %1").arg(i * 7919 % 1000)));
        w.finish();
    }
    // The order matters: the index test takes TAG_CID from the first tag slot and TAG_PLST from
    // the second.
    writeIndex(path, {{QStringLiteral("TAG_CID"), QStringLiteral("CLAIMID")}, {QStringLiteral("TAG_PLST"), QStringLiteral("PLASTNM")}});
    return readFile(dir.file("IDX.mdx"));
}

// One way to spoil a good file: change works in place on a copy, and needle must occur in the
// message of the error that follows.
struct Damage {
    const char *name;
    std::function<void(QByteArray &)> change;
    const char *needle; // what the error says
};

// Writes each damaged copy of `good` to `path` and expects `read` to refuse it with an
// EDbaseError that names the file and says what is wrong; then runs `after` on it.
void expectRefused(const QByteArray &good, const QString &path, const std::vector<Damage> &cases,
                   const std::function<void(const QString &)> &read,
                   const std::function<void(const Damage &, const QByteArray &)> &after = {})
{
    for (const Damage &c : cases) {
        // A fresh copy for each case, so damages don't add up and each message belongs to one
        // change.
        QByteArray bytes = good;
        c.change(bytes);
        writeFile(path, bytes);
        try {
            read(path);
            // Reached when the read went through, which means the damage wasn't noticed.
            ADD_FAILURE() << c.name;
        } catch (const EDbaseError &e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.needle))) << c.name << ": " << e.message().toStdString();
            EXPECT_TRUE(e.message().contains(path)) << c.name << ": " << e.message().toStdString();
        }
        if (after)
            after(c, bytes);
    }
}

// Runs `read` on copies of `good` cut at every length up to `denseCuts` (then in steps of
// `step`), and on `flips` copies with one to four bytes set to a random or boundary value,
// every other one within the first `head` bytes, where the counts live. Gives the cases run.
int fuzz(const QByteArray &good, qsizetype denseCuts, qsizetype step, qsizetype head, int flips, quint32 seed,
         const std::function<void(const QByteArray &, const QString &)> &read)
{
    // A fixed seed gives the same cases in each run, so a failure reported as "flip 123" can be
    // repeated. Adding or removing a draw changes the cases after it.
    QRandomGenerator random(seed);
    int cases = 0;
    // The step is chosen from the length just read. With denseCuts 4096 and step 97 the cuts go
    // 4095, 4096, 4193 and so on; with denseCuts equal to the size, each length from 0 to the
    // whole file is read.
    for (qsizetype n = 0; n <= good.size(); n += n < denseCuts ? 1 : step, ++cases)
        read(good.left(n), QStringLiteral("cut at %1").arg(n));
    // The draw below uses bounded(11), the count of these values; change both together.
    const uchar boundary[] = {0x00, 0x01, 0x02, 0x04, 0x0D, 0x20, 0x2A, 0x7F, 0x80, 0xFE, 0xFF};
    for (int i = 0; i < flips; ++i, ++cases) {
        QByteArray bytes = good;
        // One to four changes. Two may hit the same place, or set the value already there, so a
        // copy can come out undamaged; hence the callers accept a clean read.
        const int count = 1 + int(random.bounded(4));
        for (int k = 0; k < count; ++k) {
            // Odd cases stay within the head, even ones range over the file; the minimum keeps the
            // position inside a file shorter than head.
            const qsizetype limit = i % 2 ? std::min(head, bytes.size()) : bytes.size();
            bytes[random.bounded(int(limit))] = char(i % 3 == 0 ? boundary[random.bounded(11)] : random.bounded(256));
        }
        read(bytes, QStringLiteral("flip %1").arg(i));
    }
    return cases;
}

} // namespace

// Each case breaks one thing in the good table, and both the direct read and the operations built
// on it must then refuse it.
TEST(DamagedFiles, DamagedTablesAreRefusedByNameAndNothingIsMadeOfThem)
{
    TempDir dir;
    const QByteArray good = goodTable(dir);
    // 193 + 3 x 37 + 1 = 305 bytes. If the writer's layout changed, the fixed offsets below would
    // hit other bytes, so the test stops here.
    ASSERT_EQ(good.size(), kHeader + 3 * kRecord + 1);
    const int terminator = 32 + 5 * 32;
    const int firstRecord = kHeader;
    // Header offsets: the record count is at 4, the header length at 8, the record length at 10
    // and the language driver at 29. Field i is described at 32 + 32 x i, with its kind at +11,
    // width at +16 and decimals at +17, so AMOUNT starts at 32 + 64. Cutting 10 of the 305 bytes
    // leaves 102 after the header: two records of 37 and part of a third. In "number", byte 16 is
    // the blank before the right-aligned 12 of COUNT, which gives "a12".
    const std::vector<Damage> cases{
        {"cut in a record", [](QByteArray &b) { b.chop(10); }, "cut short: it holds 2 of its 3 records"},
        {"cut in the header", [](QByteArray &b) { b = b.left(100); }, "cut short"},
        {"a few bytes", [](QByteArray &b) { b = b.left(10); }, "cut short"},
        {"no table", [](QByteArray &b) { b = QByteArray(300, 'x'); }, "is not a dBase table"},
        {"short header", [](QByteArray &b) { put16(b, 8, 20); }, "header is 20 bytes"},
        {"header past the end", [](QByteArray &b) { put16(b, 8, 0xFFFF); }, "cut short in its header"},
        {"no terminator", [&](QByteArray &b) { b[terminator] = 'X'; }, "field list"},
        {"record length", [](QByteArray &b) { put16(b, 10, kRecord + 1); }, "records are 38 bytes long"},
        {"too many records", [](QByteArray &b) { put32(b, 4, 0x7FFFFFF0); }, "cut short"},
        {"absurd record count", [](QByteArray &b) { put32(b, 4, 0xFFFFFFFF); }, "claims 4294967295 records"},
        {"memo field", [](QByteArray &b) { b[32 + 11] = 'M'; }, "field NAME of kind \"M\""},
        {"numeric width", [](QByteArray &b) { b[32 + 32 + 16] = char(40); }, "COUNT is 40 wide"},
        {"decimals", [](QByteArray &b) { b[32 + 64 + 17] = char(9); }, "AMOUNT is 9 wide with 9 decimals"},
        {"date width", [](QByteArray &b) { b[32 + 96 + 16] = char(9); }, "WHEN is 9 wide"},
        {"field name", [](QByteArray &b) { b[32 + 1] = char(7); }, "no proper name"},
        {"no field name", [](QByteArray &b) { b[32] = 0; }, "no name"},
        {"same name", [](QByteArray &b) { b.replace(64, 5, "NAME\0", 5); }, "NAME is named twice"},
        {"no fields", [&](QByteArray &b) { b[32] = 0x0D; }, "no fields"},
        {"language driver", [](QByteArray &b) { b[29] = char(0x7B); }, "language driver 123"},
        {"deletion mark", [&](QByteArray &b) { b[firstRecord] = 'X'; }, "record 1 has no deletion mark"},
        {"number", [&](QByteArray &b) { b[firstRecord + 16] = 'a'; }, "record 1, field COUNT: \"a12\" is not a number"},
        {"date", [&](QByteArray &b) { b.replace(firstRecord + 28, 8, "20241340"); }, "record 1, field WHEN: \"20241340\" is not a date"},
        {"logical", [&](QByteArray &b) { b[firstRecord + 36] = 'Q'; }, "record 1, field DONE: \"Q\" is not a logical"},
    };
    const QString path = dir.file("BAD.dbf");
    expectRefused(
        good, path, cases,
        [](const QString &p) {
            DbfTable t(p);
            readWhole(t);
        },
        [&](const Damage &c, const QByteArray &bytes) {
            // Nothing is made of it: no dataset, no engine table, no index, no pack.
            orv::dbase::DbfDataSet ds(path);
            // The refused open must also leave the dataset closed, not half open.
            EXPECT_THROW(ds.open(), EDbaseError) << c.name;
            EXPECT_FALSE(ds.active());
            EXPECT_THROW(takeInDbf(path, dir.path(), QStringLiteral("Taken")), EDbaseError) << c.name;
            EXPECT_FALSE(orv::db::tableExists(dir.path(), QStringLiteral("Taken"))) << c.name;
            EXPECT_THROW(writeIndex(path, {{QStringLiteral("TAG_N"), QStringLiteral("COUNT")}}), EDbaseError) << c.name;
            EXPECT_THROW(packTable(path, {{QStringLiteral("TAG_N"), QStringLiteral("COUNT")}}), EDbaseError) << c.name;
            // packTable and writeIndex work on the file itself, so the damaged bytes must still be
            // there unchanged afterwards.
            EXPECT_EQ(readFile(path), bytes) << c.name;
            // The listing includes hidden files, so a leftover temporary file would show up as
            // well as an index or an engine table.
            EXPECT_EQ(filesOf(dir.path()), (QStringList{QStringLiteral("BAD.dbf"), QStringLiteral("GOOD.dbf")})) << c.name;
        });
    // A missing table.
    EXPECT_THROW(DbfTable(dir.file("NONE.dbf")), EDbaseError);
}

TEST(DamagedFiles, DamagedIndexesAreRefusedByName)
{
    TempDir dir;
    const QByteArray good = goodIndex(dir);
    // The undamaged index must read whole first; the offsets below are taken from it.
    const MdxFile read = readIndex(dir.file("IDX.mdx"), good);
    ASSERT_EQ(read.tags.size(), 2u);
    ASSERT_EQ(read.tags[1].entries.size(), 700u);
    // A slot is 32 bytes, and the first four hold the page number of the tag's header.
    const qsizetype slot1 = 544, slot2 = 576;
    // Page numbers count units of 512 bytes, so page 10 starts at byte 5120. The tag header in
    // turn begins with the page of its root block.
    const qsizetype header2 = qsizetype(get32(good, slot2)) * 512;
    const qsizetype root2 = qsizetype(get32(good, header2)) * 512;
    // In a tag header the key kind is at +9, the key length at +12 and the keys to a block at +14;
    // 'X' is reported as its code, 88. A tree block begins with its key count, and its entries
    // start at +8. "tree loop" writes the root's own page over its first child, so going down
    // returns to the root.
    const std::vector<Damage> cases{
        {"cut in the header", [](QByteArray &b) { b = b.left(1000); }, "cut short"},
        {"cut in the tree", [](QByteArray &b) { b.chop(700); }, "past the end"},
        {"no index", [](QByteArray &b) { b[0] = 3; }, "is not a dBase IV index"},
        {"block size", [](QByteArray &b) { put16(b, 22, 1000); }, "blocks are 2 pages of 1000 bytes"},
        {"slots", [](QByteArray &b) { b[25] = 10; }, "10 slots"},
        {"tag count", [](QByteArray &b) { put16(b, 28, 60); }, "claims 60 tags"},
        {"tag header past the end", [&](QByteArray &b) { put32(b, slot1, 0xFFFFFF); }, "the tag TAG_CID points past the end"},
        {"tag header in the header", [&](QByteArray &b) { put32(b, slot1, 2); }, "points into the header"},
        {"tag name", [&](QByteArray &b) { b[slot2 + 4] = 0; }, "no name"},
        {"key kind", [&](QByteArray &b) { b[header2 + 9] = 'X'; }, "keys of kind 88"},
        {"key length", [&](QByteArray &b) { put16(b, int(header2 + 12), 2000); }, "keys of 2000 bytes"},
        {"keys to a block", [&](QByteArray &b) { put16(b, int(header2 + 14), 500); }, "500 to a block"},
        {"root past the end", [&](QByteArray &b) { put32(b, header2, 0x7FFFFFFF); }, "points past the end"},
        {"keys in a block", [&](QByteArray &b) { put32(b, root2, 1000); }, "claims 1000 keys"},
        {"tree loop", [&](QByteArray &b) { put32(b, root2 + 8, get32(b, header2)); }, "comes back to page"},
        {"record 0", [&](QByteArray &b) {
             // The first leaf: follow the first entries down.
             qsizetype block = root2;
             // An entry takes 44 bytes, a 4-byte number and the 40-byte PLASTNM key. An inner
             // block has one more child after its last key, so a number other than zero there
             // means another level down; a leaf has zero.
             while (get32(b, block + 8 + qsizetype(get32(b, block)) * 44) != 0)
                 block = qsizetype(get32(b, block + 8)) * 512;
             // In a leaf the number is a record number, and those count from 1.
             put32(b, block + 8, 0);
         }, "names record 0"},
    };
    expectRefused(good, dir.file("BAD.mdx"), cases, [](const QString &p) { readIndex(p); });
    EXPECT_THROW(readIndex(dir.file("NONE.mdx")), EDbaseError);
}

TEST(DamagedFiles, FuzzedTablesAreReadOrRefusedNeverMore)
{
    TempDir dir;
    const QByteArray good = goodTable(dir);
    const QString path = dir.file("F.dbf");
    // The table is small enough to be cut at each length, and half the flips stay in the header.
    int cases = fuzz(good, good.size(), 1, kHeader, 30000, 79,
                     [&](const QByteArray &bytes, const QString &what) { readOrRefuseTable(path, bytes, what); });
    QRandomGenerator random(80);
    // Some of them through the files, the dataset, the pack and the taking in.
    for (int i = 0; i < 300; ++i) {
        // Starts from the good table again, since the pack of the previous round may have
        // rewritten F.dbf.
        QByteArray bytes = good;
        for (int k = 0; k < 2; ++k)
            bytes[random.bounded(int(i % 2 ? kHeader : bytes.size()))] = char(random.bounded(256));
        writeFile(path, bytes);
        try {
            // Opening may succeed or be refused, so nothing is asserted here; an exception of
            // another kind would end the test.
            DbfDataSet ds(path);
            ds.open();
            ds.close();
        } catch (const EDbaseError &) {
        }
        try {
            // A round that succeeds leaves Taken.db behind, and later rounds run with it in place.
            takeInDbf(path, dir.path(), QStringLiteral("Taken"));
        } catch (const EDbaseError &) {
        }
        try {
            packTable(path, {{QStringLiteral("TAG_N"), QStringLiteral("NAME")}});
        } catch (const EDbaseError &) {
        }
        // Nothing half-made is left beside the files.
        for (const QString &name : filesOf(dir.path()))
            EXPECT_TRUE(name == QLatin1String("F.dbf") || name == QLatin1String("F.mdx") || name == QLatin1String("GOOD.dbf")
                        || name == QLatin1String("Taken.db"))
                << name.toStdString();
        ++cases;
    }
    // The flips alone make 30000, so this also shows that the cuts and the rounds through the
    // files were run.
    EXPECT_GT(cases, 30000);
}

TEST(DamagedFiles, FuzzedIndexesAreReadOrRefusedNeverMore)
{
    TempDir dir;
    // Built once and only copied afterwards; fuzz changes its own copies.
    const QByteArray good = goodIndex(dir);
    const QString path = dir.file("F.mdx");
    // Densely through the header, the tag table and the tag headers; the flips mostly there.
    const int cases = fuzz(good, 4096, 97, 8192, 20000, 97,
                           [&](const QByteArray &bytes, const QString &what) { readOrRefuseIndex(path, bytes, what); });
    // More than the 20000 flips, so the cuts were run too.
    EXPECT_GT(cases, 20000);
}
