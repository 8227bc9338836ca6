// Damaged and hostile input: refused with a reason or read, never a crash or a hang.
#include "platform/richtext/Rtf.h"
#include "platform/richtext/tests/RichTextDump.h"

#include "platform/core/Errors.h"
#include "platform/testsupport/TestSupport.h"

#include <QDir>
#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QTextDocument>

#include <gtest/gtest.h>

using namespace orv::richtext;

namespace {

// The order counts: both corpus tests draw their mutations from one seeded generator shared by all
// files, so a name added in the middle or moved changes the mutations of the files after it.
const char *const kCorpus[] = {"chars.rtf", "unicode.rtf", "paragraphs.rtf", "lists.rtf", "page.rtf",
                               "tables.rtf", "pictures.rtf", "fields.rtf", "unknown.rtf", "cells.rtf"};

// `name` becomes the test's suffix, so it has to be unique and hold only letters, digits and
// underscores.
struct RefusedCase {
    const char *name;
    QByteArray rtf;
    const char *reason;
};

class RtfRefused : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RtfRefused, WithAReason)
{
    RichDocument doc;
    QString error;
    // The reason is compared word for word, and the body has to be empty even where text came
    // before the damage, as "bold" does in the Truncated case.
    EXPECT_FALSE(ReadRtf(GetParam().rtf, doc, &error));
    EXPECT_EQ(error, QString::fromLatin1(GetParam().reason));
    EXPECT_TRUE(doc.body()->isEmpty());
}

// Each input reaches the one reason it names. DeeplyNested closes all of its 100001 groups, so
// only the depth can refuse it; HugeBin announces 2000000000 bytes and brings a handful;
// CutHexCharacter also leaves its group open, yet the cut character is what must be reported.
INSTANTIATE_TEST_SUITE_P(
    Damaged, RtfRefused,
    ::testing::Values(RefusedCase{"NotRtf", "plain text", "it is not an RTF document"},
                      RefusedCase{"Empty", "", "it is not an RTF document"},
                      RefusedCase{"Truncated", "{\\rtf1\\ansi {\\b bold", "it ends before its last group is closed"},
                      RefusedCase{"DeeplyNested", "{\\rtf1 " + QByteArray(100000, '{') + "x" + QByteArray(100000, '}') + "}",
                                  "its groups are nested too deeply"},
                      RefusedCase{"HugeBin", "{\\rtf1{\\pict\\pngblip\\bin2000000000 abc}}", "its binary data runs past its end"},
                      RefusedCase{"NegativeBin", "{\\rtf1{\\pict\\bin-5 abc}}", "its binary data runs past its end"},
                      RefusedCase{"HugeNumber", "{\\rtf1\\fs99999999999999999 x}", "it holds a number that is too large"},
                      RefusedCase{"LongWord", "{\\rtf1\\" + QByteArray(100, 'a') + " x}", "it holds a control word that is too long"},
                      RefusedCase{"CutHexCharacter", "{\\rtf1 x\\'4", "it ends in the middle of a character"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RtfDamaged, LargeButValidNumbersAreBoundedNotTrusted)
{
    RichDocument doc;
    // 2000000000 still fits a 32-bit int, unlike the number in HugeNumber, so these values must be
    // read and bounded instead of refused.
    ASSERT_TRUE(ReadRtf("{\\rtf1\\paperw2000000000\\margl-99999\\fs9999999{\\pict\\pngblip\\picwgoal2000000000\\pichgoal-5 00}"
                        "\\trowd\\cellx2000000000\\pard\\intbl a\\cell\\row x}",
                        doc));
    // Page lengths are in twips, 1440 to the inch, so the width stops at 50 inches, or 72000; the
    // negative margin is raised to 0. The font size, picture sizes and cell edge only have to be
    // survived.
    EXPECT_EQ(doc.page().paperWidth, 1440 * 50);
    EXPECT_EQ(doc.page().marginLeft, 0);
}

TEST(RtfDamaged, FileErrorsNameTheFile)
{
    orv::test::TempDir dir;
    orv::test::writeFile(dir.file(QStringLiteral("broken.rtf")), "{\\rtf1 {");
    RichDocument doc;
    try {
        LoadRtfFile(dir.file(QStringLiteral("broken.rtf")), doc);
        FAIL() << "no error";
    } catch (const orv::EFileError &e) {
        // The message carries the bare file name without its directory, followed by the same
        // reason that ReadRtf gives.
        EXPECT_EQ(e.message(), QStringLiteral("The file \"broken.rtf\" cannot be read: it ends before its last group is closed."));
    }
    EXPECT_THROW(LoadRtfFile(dir.file(QStringLiteral("missing.rtf")), doc), orv::EFileError);
}

// A corpus file with up to eight bytes changed, inserted or removed at random places.
QByteArray mutated(const QByteArray &rtf, QRandomGenerator &random)
{
    // Mostly bytes that mean something to an RTF reader, so that changes hit groups, control words
    // and numbers. The draws use sizeof less one, which leaves out the closing zero byte.
    static const char kBytes[] = "{}\\'*0123456789-abcxyz \r\n\x80\xff\x01\x1f";
    QByteArray out = rtf;
    const int changes = 1 + int(random.bounded(8));
    for (int i = 0; i < changes; ++i) {
        // There must be a byte left to pick. At most seven removals of up to four bytes come
        // before the last draw, so an input longer than 28 bytes cannot run out.
        const qsizetype at = qsizetype(random.bounded(int(out.size())));
        switch (random.bounded(3)) {
        case 0: out[at] = kBytes[random.bounded(int(sizeof kBytes - 1))]; break;
        case 1: out.insert(at, kBytes[random.bounded(int(sizeof kBytes - 1))]); break;
        default: out.remove(at, 1 + qsizetype(random.bounded(4))); break;
        }
    }
    return out;
}

// Every truncation and many mutations of every corpus file: read or refused, in time.
TEST(RtfDamaged, TruncatedAndMutatedCorpusFilesNeverCrashOrHang)
{
    // A fixed seed gives the same mutations on each run, so a failure can be repeated.
    QRandomGenerator random(54);
    QElapsedTimer timer;
    timer.start();
    for (const char *name : kCorpus) {
        const QByteArray rtf = CorpusFile(QString::fromLatin1(name));
        ASSERT_FALSE(rtf.isEmpty()) << name;
        // The step is a 97th of the file but at least one byte: 1000 bytes are cut at 0, 10, 20
        // and so on, while a file under 194 bytes is cut at each length.
        for (qsizetype cut = 0; cut < rtf.size(); cut += std::max<qsizetype>(1, rtf.size() / 97)) {
            RichDocument doc;
            // The outcome is ignored, since a cut file may be read or refused; returning at all is
            // the test.
            ReadRtf(rtf.left(cut), doc);
        }
        for (int round = 0; round < 300; ++round) {
            RichDocument doc;
            QString error;
            if (ReadRtf(mutated(rtf, random), doc, &error)) {
                // What was read can be written and read again.
                RichDocument again;
                EXPECT_TRUE(ReadRtf(WriteRtf(doc), again, &error)) << name << ": " << error.toStdString();
            } else {
                EXPECT_FALSE(error.isEmpty());
            }
        }
    }
    // One limit in milliseconds for all files together. It catches slow reading; a real hang would
    // not get as far as this line.
    EXPECT_LT(timer.elapsed(), 60000);
}

// A document read, written and read again is the same document, and writing it again
// gives the same file: odd files (control bytes, empty paragraphs that only carry their
// format, an empty last paragraph) and damaged ones alike.
TEST(RtfDamaged, ReadWriteAndReadAgainGivesTheSameDocument)
{
    // The literal is split after \x01 and \x1f because a C++ hex escape takes in all hex digits
    // that follow: \x01b would be one character.
    static const char kControlBytes[] = "{\\rtf1\\ansi a\x01" "b\x1f" "c\\'01" "d\\'1f" "e\\u2?f\x00g\tTab\\par}";
    // The first entry is built with an explicit length, as its zero byte would otherwise end it
    // early.
    const QByteArray odd[] = {
        QByteArray(kControlBytes, sizeof kControlBytes - 1),
        "{\\rtf1\\ansi First\\par \\par}",
        "{\\rtf1\\ansi First\\par\\pard\\sl360\\slmult1\\tx720\\tqr\\tx2880 \\par}",
        "{\\rtf1\\ansi\\pard\\sl360\\slmult1\\tx720 \\par\\pard\\sl-240\\tqc\\tx1440 \\par\\pard\\fi-360\\li720 \\par Text}",
        "{\\rtf1\\ansi \\par\\par\\par}",
        "{\\rtf1\\ansi\\pard\\qc\\sb120 \\par}",
    };
    QList<std::pair<std::string, QByteArray>> files;
    for (const QByteArray &rtf : odd)
        files.append({rtf.toStdString(), rtf});
    QRandomGenerator random(72);
    for (const char *name : kCorpus) {
        const QByteArray rtf = CorpusFile(QString::fromLatin1(name));
        files.append({name, rtf});
        for (int round = 0; round < 40; ++round)
            files.append({std::string(name) + " mutated " + std::to_string(round), mutated(rtf, random)});
    }
    for (const auto &[name, rtf] : files) {
        RichDocument first;
        // Refused input is skipped here, but what WriteRtf makes from a document that was read has
        // to be readable.
        if (!ReadRtf(rtf, first))
            continue;
        const QByteArray written = WriteRtf(first);
        RichDocument second;
        ASSERT_TRUE(ReadRtf(written, second)) << name;
        // The dumps compare the two documents; the comparison after it also requires the second
        // writing to match the first byte for byte.
        EXPECT_EQ(DumpRichDocument(first).toStdString(), DumpRichDocument(second).toStdString()) << name << "\n" << written.toStdString();
        EXPECT_EQ(written.toStdString(), WriteRtf(second).toStdString()) << name;
    }
}

} // namespace
