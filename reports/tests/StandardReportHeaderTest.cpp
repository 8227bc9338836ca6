/*
 * Tests the standard report header from its data to its layout. The data is read from the current
 * claim, turned into tab-separated lines, and placed in a document's header as a boxed block or,
 * with a logo, beside the picture in a table. The line builders are checked with a hand-made
 * sample, the reader with the fixture's claim, and the layout through Qt's text classes. Layout
 * lengths are compared in twips, 1440 to the inch.
 */
#include "reports/StandardReportHeader.h"
#include "reports/tests/ReportScreensFixture.h"

#include "platform/richtext/RichDocument.h"

#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextTable>

#include <gtest/gtest.h>

using namespace orv::richtext;

namespace {

class StandardHeader : public orv::test::ReportScreensFixture {};

// Fields not set here stay empty, so the lines also show what a label without a value looks like.
StandardHeaderData sample()
{
    StandardHeaderData d;
    d.insured = QStringLiteral("John Smith");
    d.claimant = QStringLiteral("Carl Client");
    d.today = QStringLiteral("12/17/2026");
    d.dateOfLoss = QStringLiteral("03/04/2026");
    d.company = QStringLiteral("Acme");
    d.adjusterName = QStringLiteral("Ann Adjuster");
    return d;
}

TEST_F(StandardHeader, SevenLinesWithAClaimantSixWithout)
{
    StandardHeaderData d = sample();
    // Each line holds label, value, label and value, split by three tabs.
    QStringList lines = StandardHeaderLines(d, false);
    ASSERT_EQ(lines.size(), 7);
    EXPECT_EQ(lines[0], QStringLiteral(" INSURED\t: John Smith\tDATE OF REPORT\t: 12/17/2026"));
    EXPECT_EQ(lines[1], QStringLiteral(" CLAIMANT\t: Carl Client\tDATE OF LOSS\t: 03/04/2026"));
    EXPECT_EQ(lines[5], QStringLiteral(" \t: \tADJUSTER NAME\t: Ann Adjuster"));
    // Without a claimant the left column closes up by one line while the right column keeps its
    // rows: DATE OF LOSS stays at index 1 but now stands beside LOCATION. An empty date keeps its
    // label.
    d.claimant.clear();
    d.dateOfLoss.clear();
    lines = StandardHeaderLines(d, false);
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[1], QStringLiteral(" LOCATION\t: \tDATE OF LOSS\t: "));
    EXPECT_EQ(lines[3], QStringLiteral(" COMPANY\t: Acme\tCLAIM NUMBER\t: "));
    // The contractor edition: six lines, the estimator, never a claimant.
    lines = StandardHeaderLines(sample(), true);
    ASSERT_EQ(lines.size(), 6);
    EXPECT_TRUE(lines[5].contains(QStringLiteral("ESTIMATOR NAME\t: ")));
    EXPECT_EQ(QuenleyHeaderLines(sample()).size(), 8);
    EXPECT_TRUE(QuenleyHeaderLines(d)[5].startsWith(QStringLiteral("DATE OF LOSS\t: \tCELL")));
}

TEST_F(StandardHeader, ReadsTheClaimAndTheChosenCompany)
{
    // The edits must be posted before the header data is read.
    claims.edit();
    claims.fieldByName(QStringLiteral("ADJFirstName"))->setAsString(QStringLiteral("Ann"));
    claims.fieldByName(QStringLiteral("ADJLastName"))->setAsString(QStringLiteral("Adams"));
    claims.fieldByName(QStringLiteral("Carrier"))->setAsString(QStringLiteral("Carrier Co"));
    claims.post();
    // The number picks the company: 2 joins the adjuster's first and last name, 0 takes the
    // carrier, and 7 gives an empty company, not a failure. The claimant and street come from the
    // claim itself.
    const StandardHeaderData byAdjuster = ReadStandardHeaderData(2);
    EXPECT_EQ(byAdjuster.company, QStringLiteral("Ann Adams"));
    EXPECT_EQ(byAdjuster.claimant, QStringLiteral("Carl Client"));
    EXPECT_EQ(byAdjuster.street, QStringLiteral("9 Loss Lane"));
    EXPECT_EQ(ReadStandardHeaderData(0).company, QStringLiteral("Carrier Co"));
    EXPECT_TRUE(ReadStandardHeaderData(7).company.isEmpty());
}

TEST_F(StandardHeader, TheLayoutFollowsTheFlagAndTheLogo)
{
    RichDocument doc;
    // With the flag off, the call returns false and leaves the header untouched.
    EXPECT_FALSE(InsertStandardHeader(doc, sample(), false, {}, false, false));
    EXPECT_TRUE(doc.header()->isEmpty());

    // No logo: the boxed block, whatever the brand.
    EXPECT_TRUE(InsertStandardHeader(doc, sample(), true, {}, true, false));
    int boxed = 0;
    for (QTextBlock b = doc.header()->begin(); b.isValid(); b = b.next())
        if (b.blockFormat().intProperty(kBorderSides) == BorderBox)
            ++boxed;
    EXPECT_EQ(boxed, 9); // spacer, seven lines, spacer
    EXPECT_TRUE(doc.header()->toPlainText().contains(QStringLiteral("CLAIMANT")));

    // A logo: a two-cell row, the logo 1.075 inch square in the 1.1-inch first cell.
    RichDocument withLogo;
    QImage logo(20, 20, QImage::Format_RGB32);
    logo.fill(Qt::red);
    EXPECT_TRUE(InsertStandardHeader(withLogo, sample(), true, logo, false, false));
    // value(0) gives null when there is no child frame, so a missing table stops at the assertion
    // below.
    auto *table = qobject_cast<QTextTable *>(withLogo.header()->rootFrame()->childFrames().value(0));
    ASSERT_TRUE(table);
    EXPECT_EQ(table->columns(), 2);
    // Qt holds the sizes in pixels, so they are converted back: 1.1 x 1440 is 1584, and 1.075 x
    // 1440 is 1548.
    EXPECT_EQ(pixelsToTwips(table->format().columnWidthConstraints()[0].rawValue()), 1584);
    const QTextCharFormat picture = table->cellAt(0, 0).firstCursorPosition().block().begin().fragment().charFormat();
    ASSERT_TRUE(picture.isImageFormat());
    EXPECT_EQ(pixelsToTwips(picture.toImageFormat().width()), 1548);
    QTextCursor text = table->cellAt(0, 1).firstCursorPosition();
    EXPECT_EQ(text.charFormat().fontPointSize(), 9);
    // Index 1 is the second tab stop, 3 inches in.
    EXPECT_EQ(pixelsToTwips(text.blockFormat().tabPositions().value(1).position), 4320);

    RichDocument quenley;
    // The brand changes the lines only together with a logo; the same flag without one gave the
    // boxed block above.
    EXPECT_TRUE(InsertStandardHeader(quenley, sample(), true, logo, true, false));
    EXPECT_TRUE(quenley.header()->toPlainText().contains(QStringLiteral("OFFICE TELEPHONE")));
}

TEST_F(StandardHeader, ARowWithoutTheFlagGetsNoHeader)
{
    addReport(1, letter());
    // The header code reads the table's current row, so the report must be found first. addReport
    // does not set the header flag.
    ASSERT_TRUE(reports.findKey({1}));
    RichDocument doc;
    EXPECT_FALSE(InsertStandardReportHeader(doc, &reports));
    EXPECT_TRUE(doc.header()->isEmpty());
}

} // namespace
