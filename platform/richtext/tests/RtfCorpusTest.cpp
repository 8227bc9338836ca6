/*
 * Checks RTF reading and writing through the canonical dump instead of raw bytes. Corpus files are
 * read, searched for expected pieces and sent through a write and a second read, and documents
 * built with text cursors go the same way. A round trip can't notice what reader and writer both
 * get wrong, so the pieces pin down the reading and pandoc reads a written file as an outside
 * judge. The last test covers the page word scan, which takes raw RTF.
 */
#include "platform/richtext/Rtf.h"
#include "platform/richtext/tests/RichTextDump.h"

#include "platform/testsupport/InstalledTools.h"
#include "platform/testsupport/TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextList>
#include <QTextTable>

#include <gtest/gtest.h>

using namespace orv::richtext;

namespace {

// Uses EXPECT because ASSERT can't stand in a function that returns a value; after a failed read
// the dump still shows what the document holds.
QString readDump(const QByteArray &rtf)
{
    RichDocument doc;
    QString error;
    EXPECT_TRUE(ReadRtf(rtf, doc, &error)) << error.toStdString();
    return DumpRichDocument(doc);
}

// Reading, writing and reading again gives the same document.
void expectRoundTrip(const QByteArray &rtf)
{
    RichDocument first;
    QString error;
    // A failed ASSERT leaves this helper, not the calling test, which goes on to its next
    // statement.
    ASSERT_TRUE(ReadRtf(rtf, first, &error)) << error.toStdString();
    const QString dump = DumpRichDocument(first);
    const QByteArray written = WriteRtf(first);
    RichDocument second;
    ASSERT_TRUE(ReadRtf(written, second, &error)) << error.toStdString() << "\n" << written.toStdString();
    // The writer may order or spell its words differently from the input as long as the same
    // document comes back. Anything lost in the first reading is missing from both dumps and
    // passes here.
    EXPECT_EQ(dump.toStdString(), DumpRichDocument(second).toStdString()) << written.toStdString();
}

struct CorpusCase {
    const char *file;
    // A piece that holds a newline ties a paragraph's format to its first run, as the list cases
    // do to show which paragraph is the list item.
    std::vector<const char *> expected; // pieces the canonical dump holds
};

class RtfCorpus : public ::testing::TestWithParam<CorpusCase> {};

TEST_P(RtfCorpus, ReadsTheFeaturesAndSurvivesAWriteAndReadBack)
{
    const QByteArray rtf = CorpusFile(QString::fromLatin1(GetParam().file));
    ASSERT_FALSE(rtf.isEmpty());
    const QString dump = readDump(rtf);
    for (const char *piece : GetParam().expected)
        EXPECT_TRUE(dump.contains(QString::fromUtf8(piece))) << piece << "\n" << dump.toStdString();
    expectRoundTrip(rtf);
}

// Numbers in the pieces are mostly Qt enum values and twips: "P align=2 l=720 r=360 fi=-360" is a
// right-aligned paragraph with a hanging first line, and "tab=2880:2" a centre tab two inches in.
// The lambda at the end names each case after its file up to the first dot, chars.rtf giving
// "chars", because gtest wants letters, digits and underscores in these names; a new file's base
// name must keep to that and be unique.
INSTANTIATE_TEST_SUITE_P(
    Corpus, RtfCorpus,
    ::testing::Values(
        CorpusCase{"chars.rtf",
                   {"R \"Plain \" Arial 10 b=0", "R \"bold \" Arial 10 b=1 i=0", "R \"bold italic\" Arial 10 b=1 i=1",
                    "R \"under\" Arial 10 b=0 i=0 u=1", "R \"gone\" Arial 10 b=0 i=0 u=0 s=1", "R \"red\" Arial 10 b=0 i=0 u=0 s=0 fg=#ff0000",
                    "bg=#ffff00", "R \"Big mono \" Courier New 16", "R \"2\" Courier New 16 b=0 i=0 u=0 s=0 fg=- bg=- va=1",
                    "va=2", "R \"small serif\" Times New Roman 9", "R \"after reset\" Times New Roman 12 b=0"}},
        CorpusCase{"unicode.rtf",
                   {"café “quoted” €uro \xef\x82\xb7x two—fallback after", "Привет", "esc \\ { } \xc2\xa0nb\ttab\xe2\x80\xa8newline —–•‘’“”"}},
        CorpusCase{"paragraphs.rtf",
                   {"P align=4 ", "P align=2 l=720 r=360 fi=-360 sb=120 sa=240", "lh=1/150", "lh=2/20",
                    "tab=1440:0 tab=2880:2 tab=4320:1 tab=5760:3 tab=7200:0 leaders=4320:1,7200:2",
                    "border=3/15", "border=15/10", "brk=1 border=0/0\n    R \"after a page break\"", "brk=1 border=0/0\n    R \"before break\""}},
        CorpusCase{"lists.rtf", {"list=-1\n    R \"first bullet\"", "list=-1\n    R \"second bullet\"", "list=-4\n    R \"first number\"",
                                 "list=-4\n    R \"second number\"", "list=-1\n    R \"old bullet\""}},
        CorpusCase{"page.rtf", {"PAGE 15840x12240 l=1000 r=1100 t=2520 b=900", "HEADER\n  P align=4", "R \"Page header text\"",
                                "FOOTER\n  P", "R \"Footer line\" Arial 6", "BODY\n  P", "R \"body text\""}},
        CorpusCase{"tables.rtf",
                   {"TABLE 2x3 left=360 widths=1640,2000,2000,", "CELL 0,0 name= formula= borders=15,15,15,15 bg=#ccccff",
                    "CELL 0,1 name= formula= borders=30,0,0,0 bg=#cccccc", "R \"Head 1\" Arial 12 b=1", "R \"2\" Arial 12 b=0 i=1",
                    "R \"two lines\"", "R \"second\"", "IMG kind=1 600x450", "R \"after table\"", "TABLE 1x2"}},
        CorpusCase{"pictures.rtf",
                   {"IMG kind=1 1200x900", "IMG kind=1 600x1800", "IMG kind=3 450x300", "IMG kind=4 1440x720", "IMG kind=5 1440x1440",
                    "IMG kind=1 300x300", "IMG kind=1 600x450"}},
        CorpusCase{"fields.rtf",
                   {"R \"[[Insured Name]]\" Arial 12 b=1 i=0 u=0 s=0 fg=- bg=- va=0 field=Insured_Name auto=0",
                    "R \"[[Claim No]]\" Arial 12 b=0 i=0 u=0 s=0 fg=- bg=- va=0 field=Claim No auto=0",
                    "R \"[[Claim Date]]\" Arial 12 b=0 i=0 u=0 s=0 fg=- bg=- va=0 field=Claim_Date", "R \"Page 3 see link text\""}},
        CorpusCase{"unknown.rtf", {"R \"Visible text\" Calibri 11"}},
        CorpusCase{"cells.rtf", {"CELL 0,0 name=qty formula=", "CELL 0,2 name=total formula=left(2) * left(1)", "CELL 2,2 name= formula=total"}}),
    [](const auto &info) { return std::string(QString::fromLatin1(info.param.file).section('.', 0, 0).toStdString()); });

TEST(RtfCorpus, NothingUnknownLeaksIntoTheText)
{
    const QString dump = readDump(CorpusFile(QStringLiteral("unknown.rtf")));
    // The search covers the whole dump, labels and format values included, so a word added here
    // must not occur in those either.
    for (const char *hidden : {"nested", "hidden", "Some Writer", "The title", "Normal", "0102"})
        EXPECT_FALSE(dump.contains(QLatin1String(hidden))) << hidden;
}

TEST(RtfCorpus, AJpegPictureInHexAndABinaryPngAreKeptByteForByte)
{
    QImage image(5, 4, QImage::Format_RGB32);
    image.fill(Qt::green);
    QByteArray jpeg;
    QBuffer buffer(&jpeg);
    buffer.open(QIODevice::WriteOnly);
    ASSERT_TRUE(image.save(&buffer, "JPG"));
    const QByteArray rtf = "{\\rtf1\\ansi{\\pict\\jpegblip\\picw5\\pich4\\picwgoal750\\pichgoal600\n" + jpeg.toHex() + "\n}}";
    RichDocument doc;
    ASSERT_TRUE(ReadRtf(rtf, doc));
    const QTextCharFormat f = doc.body()->begin().begin().fragment().charFormat();
    ASSERT_TRUE(f.isImageFormat());
    // Decoding a JPEG and saving it again could change its bytes, so equality shows that the data
    // in the hex was stored as it came.
    EXPECT_EQ(f.property(kPictureData).toByteArray(), jpeg);
    EXPECT_EQ(f.intProperty(kPictureKind), int(PictureKind::Jpeg));
    expectRoundTrip(rtf);
}

// A document made the way the editor makes one: through cursors.
void buildThroughEditor(RichDocument &doc)
{
    QTextCursor c(doc.body());
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    bold.setFontFamilies({QStringLiteral("Arial")});
    bold.setFontPointSize(14);
    c.insertText(QStringLiteral("Report heading"), bold);
    QTextBlockFormat centred;
    centred.setAlignment(Qt::AlignHCenter);
    c.setBlockFormat(centred);
    // A plain insertBlock() would carry the centring and the bold 14 point Arial on into the next
    // paragraph.
    c.insertBlock(QTextBlockFormat(), QTextCharFormat());
    QTextCharFormat italic;
    italic.setFontItalic(true);
    c.insertText(QStringLiteral("Dear "), QTextCharFormat());
    RichDocument::insertMergeField(c, QStringLiteral("INSNAME"), QString());
    // The format is given explicitly because insertText() without one takes over the format at the
    // cursor, which here could be that of the merge field.
    c.insertText(QStringLiteral(", we write "), QTextCharFormat());
    c.insertText(QStringLiteral("about"), italic);
    c.insertText(QStringLiteral(" the loss."), QTextCharFormat());
    c.insertBlock();
    QTextListFormat listFormat;
    listFormat.setStyle(QTextListFormat::ListDisc);
    // insertList() adds a block of its own, so an empty paragraph stays before the list. A plain
    // insertBlock() then continues the list, and the one given a fresh QTextBlockFormat leaves it.
    c.insertList(listFormat);
    c.insertText(QStringLiteral("first point"));
    c.insertBlock();
    c.insertText(QStringLiteral("second point"));
    c.insertBlock(QTextBlockFormat());
    QTextTableFormat tf;
    tf.setBorderCollapse(true);
    tf.setColumnWidthConstraints({QTextLength(QTextLength::FixedLength, 100), QTextLength(QTextLength::FixedLength, 120)});
    QTextTable *table = c.insertTable(2, 2, tf);
    table->cellAt(0, 0).firstCursorPosition().insertText(QStringLiteral("Item"));
    table->cellAt(0, 1).firstCursorPosition().insertText(QStringLiteral("Amount"));
    table->cellAt(1, 0).firstCursorPosition().insertText(QStringLiteral("Roof"));
    table->cellAt(1, 1).firstCursorPosition().insertText(QStringLiteral("1200"));
    QTextTableCell cell = table->cellAt(1, 1);
    RichDocument::setCellNameAndFormula(cell, QStringLiteral("amt"), QString());
    // Asked here and again after the picture goes into the neighbouring cell, so a lost name can
    // be pinned to one of the two steps. The cell is fetched anew from the table each time.
    EXPECT_EQ(RichDocument::cellName(table->cellAt(1, 1)), QStringLiteral("amt"));
    QTextCursor pic = table->cellAt(1, 0).lastCursorPosition();
    QImage image(3, 3, QImage::Format_RGB32);
    image.fill(Qt::blue);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    // The size is in twips, as the expected "IMG kind=1 300x300" shows, and is independent of the
    // 3 by 3 pixels.
    RichDocument::insertPicture(pic, png, PictureKind::Png, QSizeF(300, 300));
    EXPECT_EQ(RichDocument::cellName(table->cellAt(1, 1)), QStringLiteral("amt")) << "after picture";
    // insertTable() left the cursor in the first cell, so without this move the closing text would
    // land in the table.
    c.movePosition(QTextCursor::End);
    c.insertText(QStringLiteral("Yours, "));
    QTextCursor(doc.header()).insertText(QStringLiteral("Header line"));
    QTextCursor(doc.footer()).insertText(QStringLiteral("Footer line"));
    PageSetup page;
    // The other values keep their defaults, which the next test expects as 12240x15840 with side
    // margins of 1800.
    page.marginTop = 2520;
    doc.setPage(page);
}

TEST(RtfEditorDocuments, ADocumentMadeInTheEditorSurvivesAWriteAndReadBack)
{
    RichDocument doc;
    buildThroughEditor(doc);
    const QByteArray once = WriteRtf(doc);
    RichDocument back;
    QString error;
    ASSERT_TRUE(ReadRtf(once, back, &error)) << error.toStdString();
    // Dumps the document read back, not doc: a run made without a font, such as "about", comes
    // back as Arial 10, so the two dumps differ. The round trip below therefore starts from the
    // written RTF.
    const QString dump = DumpRichDocument(back);
    for (const char *piece : {"PAGE 12240x15840 l=1800 r=1800 t=2520", "R \"Report heading\" Arial 14 b=1", "field=INSNAME auto=0",
                              "R \"[[INSNAME]]\"", "R \"about\" Arial 10 b=0 i=1", "list=-1\n    R \"first point\"", "TABLE 2x2",
                              "CELL 1,1 name=amt", "IMG kind=1 300x300", "R \"Header line\"", "R \"Footer line\"", "R \"Yours, \""})
        EXPECT_TRUE(dump.contains(QString::fromUtf8(piece))) << piece << "\n" << dump.toStdString();
    expectRoundTrip(once);
}

TEST(RtfEditorDocuments, MergeReplacesFieldTextAndTheMarkSurvivesStorage)
{
    RichDocument doc;
    buildThroughEditor(doc);
    EXPECT_EQ(doc.merge([](const QString &name, const QString &shown) {
        EXPECT_EQ(shown, QStringLiteral("[[INSNAME]]"));
        return name == QLatin1String("INSNAME") ? QStringLiteral("Jane Roe") : QString();
    }), 1);
    RichDocument back;
    ASSERT_TRUE(ReadRtf(WriteRtf(doc), back));
    const QList<MergeFieldRun> fields = back.mergeFields();
    ASSERT_EQ(fields.size(), 1);
    EXPECT_EQ(fields[0].name, QStringLiteral("INSNAME"));
    EXPECT_EQ(fields[0].text, QStringLiteral("Jane Roe"));
    // Before a merge the flag is false, as auto=0 in the test above shows. The RTF has to carry it
    // along with the name, so that the next merge finds the field again.
    EXPECT_TRUE(fields[0].automatic);
    // Merging again replaces the merged value, not the text beside it.
    back.merge([](const QString &, const QString &) { return QStringLiteral("John Doe"); });
    EXPECT_TRUE(back.body()->toPlainText().contains(QStringLiteral("Dear John Doe, we write")));
    // Without a resolver every field keeps what it shows.
    back.merge({});
    EXPECT_TRUE(back.body()->toPlainText().contains(QStringLiteral("Dear John Doe, we write")));
}

TEST(RtfEditorDocuments, PandocReadsOurRtfWithTheSameTextEmphasisAndCells)
{
    RichDocument doc;
    buildThroughEditor(doc);
    orv::test::TempDir dir;
    SaveRtfFile(dir.file(QStringLiteral("out.rtf")), doc);
    // ReadRtf might accept the writer's own mistakes, so another reader takes the file, which must
    // be saved first. The html is passed through simplified() below because a line wrap could
    // split a piece.
    const QString html = orv::test::runInstalledTool(
        QStringLiteral("pandoc"),
        {QStringLiteral("-f"), QStringLiteral("rtf"), QStringLiteral("-t"), QStringLiteral("html"), dir.file(QStringLiteral("out.rtf"))});
    // pandoc leaves out the results of fields other than links, so the merge field's text
    // is not there.
    for (const char *piece : {"<strong>Report heading</strong>", "Dear , we write <em>about</em> the loss.",
                              "first point", "second point", "<td><p>Item</p></td>", "<td><p>Amount</p></td>", "<td><p>1200</p></td>", "Yours,"})
        EXPECT_TRUE(html.simplified().contains(QString::fromUtf8(piece))) << piece << "\n" << html.toStdString();
}

TEST(RtfPageWords, AreFoundWhereverTheyStandAndMissingWordsStayEmpty)
{
    // The word marglsxn5 begins like margl and must not be taken for it, so the left margin is
    // 1000 and not 5. The paper height is absent and stays empty.
    const RtfPageWords words = ScanRtfPageWords("{\\rtf1 {\\fonttbl}\\margb900 \\marglsxn5\\margl1000\n\\paperw15840 text}");
    EXPECT_EQ(words.paperWidth, 15840);
    EXPECT_FALSE(words.paperHeight);
    EXPECT_EQ(words.marginLeft, 1000);
    EXPECT_EQ(words.marginBottom, 900);
    PageSetup page;
    page.marginTop = 2520;
    // Found words replace the page's values and missing ones leave them: the width becomes 15840,
    // while the height keeps its default of 15840 and the top margin the 2520 set above.
    const PageSetup applied = words.appliedTo(page);
    EXPECT_EQ(applied.paperWidth, 15840);
    EXPECT_EQ(applied.paperHeight, 15840);
    EXPECT_EQ(applied.marginTop, 2520);
    EXPECT_FALSE(ScanRtfPageWords("{\\rtf1 no page here}").any());
}

} // namespace
