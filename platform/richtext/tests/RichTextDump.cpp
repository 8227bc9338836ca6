/*
 * Turns a rich document into plain text so that tests can compare two documents or search one for
 * pieces. DumpRichDocument writes the page values and then the header, footer and body, each
 * through DumpTextDocument, which walks the root frame and hands paragraphs, in or out of table
 * cells, to one block printer. Tests match this text literally, so changing a label, a space or
 * the order of values breaks them.
 */
#include "platform/richtext/tests/RichTextDump.h"

#include "platform/richtext/RichDocument.h"

#include <QCryptographicHash>
#include <QFile>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>

using namespace orv::richtext;

namespace {

// An unset brush gives "-", which keeps "no colour" apart from an explicit black, #000000.
QString colour(const QBrush &b) { return b.style() == Qt::NoBrush ? QStringLiteral("-") : b.color().name(); }

QString block(const QTextBlock &b)
{
    const QTextBlockFormat f = b.blockFormat();
    // Lengths are turned from pixels into twips, the unit RTF uses, so a left indent of 720 in the
    // file comes out as l=720. The mask drops vertical alignment flags, and lh is the line height
    // type and its value: 150 percent proportional spacing reads lh=1/150.
    QString out = QStringLiteral("  P align=%1 l=%2 r=%3 fi=%4 sb=%5 sa=%6 lh=%7/%8 brk=%9 border=%10/%11")
                      .arg(int(f.alignment() & Qt::AlignHorizontal_Mask))
                      .arg(pixelsToTwips(f.leftMargin()))
                      .arg(pixelsToTwips(f.rightMargin()))
                      .arg(pixelsToTwips(f.textIndent()))
                      .arg(pixelsToTwips(f.topMargin()))
                      .arg(pixelsToTwips(f.bottomMargin()))
                      .arg(f.lineHeightType())
                      .arg(qRound(f.lineHeight()))
                      .arg(int(f.pageBreakPolicy()))
                      .arg(f.intProperty(kBorderSides))
                      .arg(f.intProperty(kBorderWidth));
    for (const QTextOption::Tab &t : f.tabPositions())
        out += QStringLiteral(" tab=%1:%2").arg(pixelsToTwips(t.position)).arg(int(t.type));
    // Qt's tab type has no field for a leader, so the leaders travel as a string in a property of
    // their own, such as 4320:1,7200:2 for the tabs at 4320 and 7200.
    if (f.hasProperty(kListFallback + 1))
        out += QStringLiteral(" leaders=") + f.stringProperty(kListFallback + 1);
    if (b.textList())
        out += QStringLiteral(" list=%1").arg(int(b.textList()->format().style()));
    out += QLatin1Char('\n');
    for (auto it = b.begin(); !it.atEnd(); ++it) {
        const QTextFragment fr = it.fragment();
        const QTextCharFormat c = fr.charFormat();
        if (c.isImageFormat()) {
            const QTextImageFormat i = c.toImageFormat();
            // Eight hex digits of the MD5 of the stored bytes are enough to show that picture data
            // changed without filling the dump.
            out += QStringLiteral("    IMG kind=%1 %2x%3 sum=%4\n")
                       .arg(i.intProperty(kPictureKind))
                       .arg(pixelsToTwips(i.width()))
                       .arg(pixelsToTwips(i.height()))
                       .arg(QString::fromLatin1(
                           QCryptographicHash::hash(i.property(kPictureData).toByteArray(), QCryptographicHash::Md5).toHex().left(8)));
            continue;
        }
        const QStringList fam = c.fontFamilies().toStringList();
        // Weights from DemiBold up count as bold. A run flagged kFieldAutomatic prints its text
        // colour as "-", so that colour plays no part in a comparison.
        out += QStringLiteral("    R \"%1\" %2 %3 b=%4 i=%5 u=%6 s=%7 fg=%8 bg=%9 va=%10")
                   .arg(fr.text(), fam.isEmpty() ? QStringLiteral("-") : fam.first())
                   .arg(c.fontPointSize())
                   .arg(c.fontWeight() >= QFont::DemiBold)
                   .arg(c.fontItalic())
                   .arg(c.fontUnderline())
                   .arg(c.fontStrikeOut())
                   .arg(c.boolProperty(kFieldAutomatic) ? QStringLiteral("-") : colour(c.foreground()), colour(c.background()))
                   .arg(int(c.verticalAlignment()));
        if (c.hasProperty(kFieldName))
            out += QStringLiteral(" field=%1 auto=%2").arg(c.stringProperty(kFieldName)).arg(c.boolProperty(kFieldAutomatic));
        out += QLatin1Char('\n');
    }
    return out;
}

QString frame(QTextFrame *fr)
{
    QString out;
    // The iterator stands on either a child frame or a block; a child frame that is no table
    // yields an invalid block and is skipped.
    for (auto it = fr->begin(); !it.atEnd(); ++it) {
        if (auto *t = qobject_cast<QTextTable *>(it.currentFrame())) {
            const QTextTableFormat tf = t->format();
            out += QStringLiteral("  TABLE %1x%2 left=%3 widths=").arg(t->rows()).arg(t->columns()).arg(pixelsToTwips(tf.leftMargin()));
            for (const QTextLength &l : tf.columnWidthConstraints())
                out += QString::number(pixelsToTwips(l.rawValue())) + QLatin1Char(',');
            out += QLatin1Char('\n');
            for (int r = 0; r < t->rows(); ++r)
                for (int c = 0; c < t->columns(); ++c) {
                    // Goes by grid position, so a merged cell is printed once for each position it
                    // covers.
                    const QTextTableCell cell = t->cellAt(r, c);
                    const QTextTableCellFormat cf = cell.format().toTableCellFormat();
                    out += QStringLiteral("  CELL %1,%2 name=%3 formula=%4 borders=%5,%6,%7,%8 bg=%9\n")
                               .arg(r)
                               .arg(c)
                               .arg(RichDocument::cellName(cell), RichDocument::cellFormula(cell))
                               .arg(pixelsToTwips(cf.topBorder()))
                               .arg(pixelsToTwips(cf.bottomBorder()))
                               .arg(pixelsToTwips(cf.leftBorder()))
                               .arg(pixelsToTwips(cf.rightBorder()))
                               .arg(colour(cf.background()));
                    for (auto ci = cell.begin(); !ci.atEnd(); ++ci)
                        if (ci.currentBlock().isValid())
                            out += block(ci.currentBlock());
                }
        } else if (it.currentBlock().isValid()) {
            out += block(it.currentBlock());
        }
    }
    return out;
}

} // namespace

QString DumpTextDocument(QTextDocument *document) { return frame(document->rootFrame()); }

QString DumpRichDocument(const RichDocument &document)
{
    // These values are already in twips and go out unconverted.
    const PageSetup &p = document.page();
    return QStringLiteral("PAGE %1x%2 l=%3 r=%4 t=%5 b=%6\nHEADER\n%7FOOTER\n%8BODY\n%9")
        .arg(p.paperWidth)
        .arg(p.paperHeight)
        .arg(p.marginLeft)
        .arg(p.marginRight)
        .arg(p.marginTop)
        .arg(p.marginBottom)
        .arg(DumpTextDocument(document.header()), DumpTextDocument(document.footer()), DumpTextDocument(document.body()));
}

QByteArray CorpusFile(const QString &name)
{
    QFile f(QStringLiteral(RTF_CORPUS_DIR "/") + name);
    // An unreadable file looks the same as an empty one, so the corpus test asserts on isEmpty()
    // before parsing.
    if (!f.open(QIODevice::ReadOnly))
        return {};
    return f.readAll();
}
