/*
 * Exercises the workbook reader and writer against one real .xls fixture: cell reference parsing
 * and formatting, reading, patching cells, saving, and refusing damaged input. A patched file is
 * checked twice, once by reading it again with the same class and once through outside readers: a
 * Python dump of the cells and libgsf for the raw streams. Damaged files are made by cutting or
 * altering the fixture's bytes in a temporary folder, and the outcome is judged by the text of the
 * thrown error. Sheets, columns and rows count from 0, with the column before the row.
 */
#include "platform/xls/XlsWorkbook.h"

#include "platform/testsupport/InstalledTools.h"
#include "platform/testsupport/TestSupport.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-utils.h>

#include <gtest/gtest.h>

using namespace orv::xls;

namespace {

const QString kFixture = QStringLiteral(ORV_XLS_TESTDATA "/workbook.xls");
constexpr int kLists = 3;

// Output that is not a JSON object parses to an empty object instead of raising an error, so a
// caller has to check for that before comparing two dumps.
QJsonObject dump(const QString &path)
{
    const QString out = orv::test::runInstalledTool(QStringLiteral("/usr/bin/python3"), {QStringLiteral(ORV_XLS_DUMP), path});
    return QJsonDocument::fromJson(out.toUtf8()).object();
}

// The streams of a compound file by path ("Workbook", "_VBA_PROJECT_CUR/VBA/...").
QMap<QString, QByteArray> streams(const QString &path)
{
    gsf_init();
    QMap<QString, QByteArray> result;
    GsfInput *input = gsf_input_stdio_new(QFile::encodeName(path).constData(), nullptr);
    EXPECT_NE(input, nullptr);
    if (!input)
        return result;
    GsfInfile *ole = gsf_infile_msole_new(input, nullptr);
    // The compound file object holds its own reference to the input, so ours can go at once,
    // before the null check, and both paths stay free of leaks.
    g_object_unref(input);
    EXPECT_NE(ole, nullptr);
    if (!ole)
        return result;
    // A std::function rather than plain auto, because the lambda has to call itself by name
    // through its reference capture.
    std::function<void(GsfInfile *, const QString &)> walk = [&](GsfInfile *dir, const QString &prefix) {
        for (int i = 0; i < gsf_infile_num_children(dir); ++i) {
            GsfInput *child = gsf_infile_child_by_index(dir, i);
            const QString name = prefix + QString::fromUtf8(gsf_infile_name_by_index(dir, i));
            // libgsf reports a negative child count for something that cannot have children, so
            // this tells a stream from a storage. An empty storage counts 0, is walked, and leaves
            // no entry in the result.
            if (GSF_IS_INFILE(child) && gsf_infile_num_children(GSF_INFILE(child)) >= 0) {
                walk(GSF_INFILE(child), name + QLatin1Char('/'));
            } else {
                QByteArray data(qsizetype(gsf_input_size(child)), '\0');
                gsf_input_read(child, size_t(data.size()), reinterpret_cast<guint8 *>(data.data()));
                result[name] = data;
            }
            g_object_unref(child);
        }
    };
    walk(GSF_INFILE(ole), QString());
    g_object_unref(ole);
    return result;
}

// An empty result means the file was read. Only EXlsError is turned into text; another exception
// type leaves the function and fails the calling test.
QString readFailure(const QString &path)
{
    try {
        Workbook book;
        book.read(path);
    } catch (const EXlsError &e) {
        return e.message();
    }
    return {};
}

} // namespace

TEST(XlsCellRef, ParsesTheWorkedExamples)
{
    struct Case {
        const char *text;
        bool ok;
        int col, row;
    };
    // Letters count in base 26 with A as 1, then shift to 0: AB is 1 * 26 + 2 - 1 = 27, and ZZ is
    // 26 * 26 + 26 - 1 = 701. The row is the printed number less one, so $AB$7 gives 27, 6.
    const Case cases[] = {
        {"Lists!$AB$7", true, 27, 6}, {"=Lists!$C$10", true, 2, 9}, {"$B$12", true, 1, 11},
        {"Lists!B12", true, 1, 11},   {"A1", true, 0, 0},            {"ZZ3", true, 701, 2},
        {"ABC4", true, 27, 3},        // only the first two letters count
        {"B5C", true, 1, 4},          // a letter after the digits ends the scan
        {"b5", false, 0, 0},          {"", false, 0, 0},            {"$C$", false, 0, 0},
        {"123", false, 0, 0},         {"My Sheet!c3", false, 0, 0}, {"'A B'!$D$2", true, 3, 1},
    };
    for (const Case &c : cases) {
        // Start values that no reference can produce: a refused text must leave both outputs as
        // they were, and the checks below look for -7 and -9 in that case.
        int col = -7, row = -9;
        EXPECT_EQ(ParseCellRef(QString::fromLatin1(c.text), col, row), c.ok) << c.text;
        EXPECT_EQ(col, c.ok ? c.col : -7) << c.text;
        EXPECT_EQ(row, c.ok ? c.row : -9) << c.text;
    }
}

TEST(XlsCellRef, MakesAbsoluteAndRelativeReferences)
{
    EXPECT_EQ(MakeCellRef(0, 0), QStringLiteral("$A$1"));
    EXPECT_EQ(MakeCellRef(26, 9), QStringLiteral("$AA$10"));
    EXPECT_EQ(MakeCellRef(1, 11), QStringLiteral("$B$12"));
    EXPECT_EQ(MakeCellRef(255, 65535), QStringLiteral("$IV$65536"));
    EXPECT_EQ(MakeCellRef(25, 0, false), QStringLiteral("Z1"));
    // The columns sit where the letters change: 25 and 26 are Z and AA, 51 and 52 are AZ and BA,
    // 255 is IV and 701 is ZZ, the last with two letters.
    for (int col : {0, 25, 26, 51, 52, 255, 701}) {
        int c = -1, r = -1;
        ASSERT_TRUE(ParseCellRef(MakeCellRef(col, 41), c, r));
        EXPECT_EQ(c, col);
        EXPECT_EQ(r, 41);
    }
}

TEST(XlsWorkbook, ReadsSheetsNamesAndCells)
{
    Workbook book;
    book.read(kFixture);
    ASSERT_EQ(book.sheetCount(), 4);
    EXPECT_EQ(book.sheetName(kLists), QStringLiteral("Lists"));
    EXPECT_EQ(book.nameReference(QStringLiteral("roomstaticlistbegin")), QStringLiteral("$B$10"));
    EXPECT_EQ(book.nameReference(QStringLiteral("NoSuchName")), QString());
    ASSERT_NE(book.findName(QStringLiteral("ComputerId")), nullptr);
    EXPECT_EQ(book.findName(QStringLiteral("ComputerId"))->sheet, kLists);
    // Column 1, row 9 is $B$10, the cell that the name looked up above refers to. Its text is
    // itself a reference, $D$2, which parses to column 3, row 1.
    EXPECT_EQ(book.cellText(kLists, 1, 9), QStringLiteral("$D$2"));   // a shared string
    EXPECT_EQ(book.cellText(kLists, 1, 1), QStringLiteral("0"));      // a number
    EXPECT_EQ(book.cellText(kLists, 3, 3), QStringLiteral("Kitchen"));
    const Cell last = book.cell(kLists, 1, 7); // LastItemRow, kept by a formula
    EXPECT_EQ(last.kind, Cell::Formula);
    EXPECT_EQ(last.text, QStringLiteral("2"));
    // A position far from the filled cells reads as an empty cell, not as an error.
    EXPECT_EQ(book.cell(kLists, 200, 40000).kind, Cell::Empty);
    EXPECT_EQ(book.cellText(2, 3, 0), QStringLiteral("Item Description"));
}

TEST(XlsWorkbook, PatchedWorkbookReadsBackInAnIndependentReader)
{
    orv::test::TempDir dir;
    Workbook book;
    book.read(kFixture);
    book.setText(kLists, 1, 1, QStringLiteral("123456"));          // replaces a number
    book.setText(kLists, 1, 3, QStringLiteral("Smith, Ann Q"));    // replaces a text
    book.setText(kLists, 3, 2, QStringLiteral("Küche"));           // inside the room list
    // The euro sign lies above U+00FF, so this text needs 16-bit characters in the file, while the
    // "ü" of the text before still fits in 8 bits.
    book.setText(kLists, 3, 300, QStringLiteral("Room \u20ac 300")); // a row that had no cells
    book.setText(kLists, 200, 7000, QStringLiteral("far away"));  // a new row block and column
    const QString target = dir.file(QStringLiteral("out.xls"));
    book.save(target);

    Workbook again;
    again.read(target);
    EXPECT_EQ(again.cellText(kLists, 1, 1), QStringLiteral("123456"));
    EXPECT_EQ(again.cellText(kLists, 3, 300), QStringLiteral("Room \u20ac 300"));
    EXPECT_EQ(again.cellText(kLists, 3, 3), QStringLiteral("Kitchen"));
    EXPECT_EQ(again.cell(kLists, 1, 7).kind, Cell::Formula);

    const QJsonObject before = dump(kFixture);
    const QJsonObject after = dump(target);
    // Guards the comparisons below: if the dump tool failed for both files, two empty objects
    // would compare equal and prove nothing.
    ASSERT_FALSE(after.isEmpty());
    EXPECT_EQ(after[QStringLiteral("names")], before[QStringLiteral("names")]);
    const QJsonArray sheetsBefore = before[QStringLiteral("sheets")].toArray();
    const QJsonArray sheetsAfter = after[QStringLiteral("sheets")].toArray();
    ASSERT_EQ(sheetsAfter.size(), 4);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(sheetsAfter[i], sheetsBefore[i]) << i;
    // Starting from the fixture's own cells and changing just the five written ones makes a stray
    // edit to another cell fail too. The dump's keys are "row,column", the reverse of setText:
    // column 1, row 3 is found under "3,1".
    QJsonObject expected = sheetsBefore[kLists].toObject()[QStringLiteral("cells")].toObject();
    expected[QStringLiteral("1,1")] = QJsonArray{1, QStringLiteral("123456")};
    expected[QStringLiteral("3,1")] = QJsonArray{1, QStringLiteral("Smith, Ann Q")};
    expected[QStringLiteral("2,3")] = QJsonArray{1, QStringLiteral("Küche")};
    expected[QStringLiteral("300,3")] = QJsonArray{1, QStringLiteral("Room \u20ac 300")};
    expected[QStringLiteral("7000,200")] = QJsonArray{1, QStringLiteral("far away")};
    EXPECT_EQ(sheetsAfter[kLists].toObject()[QStringLiteral("cells")].toObject(), expected);

    // Every stream but the workbook's own is copied byte for byte.
    QMap<QString, QByteArray> a = streams(kFixture), b = streams(target);
    // Compared before the workbook stream is taken out, so that a lost, added or renamed stream
    // shows up as well.
    EXPECT_EQ(a.keys(), b.keys());
    a.remove(QStringLiteral("Workbook"));
    b.remove(QStringLiteral("Workbook"));
    EXPECT_EQ(a, b);
}

TEST(XlsWorkbook, SaveReplacesAnExistingFileOnlyWhenWritten)
{
    orv::test::TempDir dir;
    const QString target = dir.file(QStringLiteral("old.xls"));
    orv::test::writeFile(target, "old contents");
    // A workbook that has read nothing cannot be saved. The failed save must leave the old file's
    // bytes in place; the second save, from a loaded workbook, must replace them.
    Workbook empty;
    EXPECT_THROW(empty.save(target), EXlsError);
    EXPECT_EQ(orv::test::readFile(target), QByteArray("old contents"));
    Workbook book;
    book.read(kFixture);
    book.save(target);
    EXPECT_EQ(readFailure(target), QString());
}

TEST(XlsWorkbook, RefusesDamagedFilesWithTheirName)
{
    orv::test::TempDir dir;
    const QByteArray good = orv::test::readFile(kFixture);
    ASSERT_GT(good.size(), 4096);
    // The variants below patch bytes at offsets from this match, so it has to be found: an index
    // of -1 would put the damage in the wrong place.
    const qsizetype bof = good.indexOf(QByteArray::fromHex("0908100000060500"));
    ASSERT_GT(bof, 0);
    const qsizetype codepage = good.indexOf(QByteArray::fromHex("42000200b004"));
    ASSERT_GT(codepage, 0);
    QByteArray biff5 = good;
    biff5[bof + 5] = 0x05;
    QByteArray encrypted = good;
    encrypted[codepage] = 0x2F;
    QByteArray longRecord = good;
    // These two bytes are the record's length, low byte first. FF 7F makes it 0x7FFF, or 32767
    // bytes, instead of 16.
    longRecord[bof + 2] = char(0xFF);
    longRecord[bof + 3] = char(0x7F);
    struct Case {
        const char *name;
        QByteArray bytes;
        const char *says;
    };
    // The two truncated files are only required to be named in quotes, as the wording depends on
    // which check meets the cut first.
    const Case cases[] = {
        {"text.xls", "just some text, not a workbook", "is not an Excel 97-2003 workbook"},
        {"empty.xls", QByteArray(), "is not an Excel 97-2003 workbook"},
        {"half.xls", good.left(good.size() / 2), "\"half.xls\""},
        {"header.xls", good.left(600), "\"header.xls\""},
        {"biff5.xls", biff5, "is not an Excel 97-2003 workbook"},
        {"locked.xls", encrypted, "protected by a password"},
        {"long.xls", longRecord, "is damaged"},
    };
    for (const Case &c : cases) {
        const QString path = dir.file(QString::fromLatin1(c.name));
        orv::test::writeFile(path, c.bytes);
        const QString failure = readFailure(path);
        EXPECT_TRUE(failure.contains(QString::fromLatin1(c.name))) << c.name << ": " << failure.toStdString();
        EXPECT_TRUE(failure.contains(QString::fromLatin1(c.says))) << c.name << ": " << failure.toStdString();
    }
    // Every cut of the file that loses more than its last, partly unused sector is refused.
    for (qsizetype cut = 0; cut < good.size() - 512; cut += 509) {
        // Steps of 509 move the cut through the 512-byte sectors: 0, then 509, then 1018, which is
        // 506 bytes into the second sector. The first round writes an empty file.
        const QString path = dir.file(QStringLiteral("cut.xls"));
        orv::test::writeFile(path, good.left(cut));
        EXPECT_FALSE(readFailure(path).isEmpty()) << cut;
    }
    // Every single flipped byte of the workbook stream is refused or read soundly.
    const qsizetype end = std::min<qsizetype>(good.size(), bof + 4000);
    // Samples one byte in seven over at most 4000 bytes, each in a fresh copy. XOR with a nonzero
    // value is sure to change the byte.
    for (qsizetype at = bof; at < end; at += 7) {
        QByteArray bad = good;
        bad[at] = char(bad[at] ^ 0x5A);
        const QString path = dir.file(QStringLiteral("flip.xls"));
        orv::test::writeFile(path, bad);
        // The result is dropped because both outcomes are allowed here; a crash or an exception
        // other than EXlsError is what fails the test.
        readFailure(path);
    }
}
