// The RTF writer: every run is its own group carrying its whole character format, so that
// what a reader needs to know about a run stands beside it.
#include "platform/richtext/Rtf.h"

#include "platform/core/Errors.h"

#include <QBuffer>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextList>
#include <QTextTable>
#include <QUrl>

#include <cmath>
#include <functional>

namespace orv::richtext {

namespace {

int twips(double pixels) { return pixelsToTwips(pixels); }

// Builds one RTF text in two passes. The content is written first by writeFrame, which hands text
// blocks to writeBlock and tables to writeTable; along the way fontIndex and colourIndex collect
// the fonts and colours in use. Only then does run() write the font and colour tables that must
// precede the content, since every \f and \cf number points into them.
class Writer {
public:
    explicit Writer(const RichDocument &document) : m_document(document) {}

    QByteArray run()
    {
        // Body, header and footer go into separate buffers because writing them fills m_fonts and
        // m_colours. All three must be finished before the tables go out, or a font first used in
        // the footer would have a number but no table entry.
        QByteArray body;
        writeFrame(body, m_document.body()->rootFrame());
        QByteArray header, footer;
        if (!m_document.header()->isEmpty())
            writeFrame(header, m_document.header()->rootFrame());
        if (!m_document.footer()->isEmpty())
            writeFrame(footer, m_document.footer()->rootFrame());

        QByteArray out("{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl");
        for (int i = 0; i < int(m_fonts.size()); ++i)
            out += "{\\f" + QByteArray::number(i) + "\\fnil " + escape(m_fonts[std::size_t(i)]) + ";}";
        // The lone semicolon after \colortbl is entry 0, the reader's automatic colour. The first
        // collected colour is therefore entry 1, as colourIndex counts.
        out += "}\n{\\colortbl;";
        for (const QColor &c : m_colours)
            out += "\\red" + QByteArray::number(c.red()) + "\\green" + QByteArray::number(c.green()) + "\\blue" +
                   QByteArray::number(c.blue()) + ";";
        out += "}\n";
        const PageSetup &page = m_document.page();
        out += "\\paperw" + QByteArray::number(page.paperWidth) + "\\paperh" + QByteArray::number(page.paperHeight) +
               "\\margl" + QByteArray::number(page.marginLeft) + "\\margr" + QByteArray::number(page.marginRight) +
               "\\margt" + QByteArray::number(page.marginTop) + "\\margb" + QByteArray::number(page.marginBottom) +
               "\\headery" + QByteArray::number(page.headerMargin) + "\\footery" + QByteArray::number(page.footerMargin) +
               "\n\\sectd\n";
        if (!header.isEmpty())
            out += "{\\header " + header + "}\n";
        if (!footer.isEmpty())
            out += "{\\footer " + footer + "}\n";
        out += body;
        out += "}\n";
        return out;
    }

private:
    // Returns the zero-based place of a family in the font table, adding it at first use. Entries
    // are never moved or removed, because numbers already written into the text refer to them. An
    // empty family becomes Arial.
    int fontIndex(const QString &family)
    {
        const QString name = family.isEmpty() ? QStringLiteral("Arial") : family;
        for (std::size_t i = 0; i < m_fonts.size(); ++i)
            if (m_fonts[i] == name)
                return int(i);
        m_fonts.push_back(name);
        return int(m_fonts.size()) - 1;
    }
    // Returns the one-based colour number, adding the colour at first use. Comparing rgb() leaves
    // out alpha, so two colours that differ only in transparency share an entry; RTF has no place
    // for alpha anyway.
    int colourIndex(const QColor &colour)
    {
        const QColor c = colour.toRgb();
        for (std::size_t i = 0; i < m_colours.size(); ++i)
            if (m_colours[i].rgb() == c.rgb())
                return int(i) + 1;
        m_colours.push_back(c);
        return int(m_colours.size());
    }

    // Turns plain text into RTF text that is pure ASCII. Backslash and braces get a backslash,
    // since a bare brace would open or close a group and unbalance everything after it.
    static QByteArray escape(const QString &text)
    {
        QByteArray out;
        out.reserve(text.size());
        for (QChar ch : text) {
            const char16_t u = ch.unicode();
            if (u == '\\' || u == '{' || u == '}') {
                out += '\\';
                out += char(u);
            } else if (u == '\t') {
                // The trailing space ends the control word and is swallowed by the reader; without
                // it a following letter would be read as part of the word.
                out += "\\tab ";
            } else if (u == QChar::LineSeparator || u == '\n') {
                out += "\\line ";
            } else if (u == 0xA0) {
                out += "\\~";
            } else if (u == QChar::ParagraphSeparator || u == '\r') {
                out += "\\line ";
            } else if (u >= 0x20 && u < 0x80) {
                out += char(u);
            } else if (u < 0x20) {
                // control characters carry nothing
            } else {
                out += "\\u" + QByteArray::number(int(qint16(u))) + "?";
            }
        }
        return out;
    }

    // Gives the control words that open a run's group. Only properties that are switched on are
    // written, which works because the group's closing brace ends them and nothing is inherited
    // from the run before.
    QByteArray charFormat(const QTextCharFormat &f)
    {
        // No \\plain: the state outside the run groups is never changed, and some readers
        // take \\plain to end a table paragraph.
        QByteArray out;
        const QStringList families = f.fontFamilies().toStringList();
        out += "\\f" + QByteArray::number(fontIndex(families.isEmpty() ? m_document.body()->defaultFont().family() : families.first()));
        const double size = f.hasProperty(QTextFormat::FontPointSize) ? f.fontPointSize() : m_document.body()->defaultFont().pointSizeF();
        // \fs counts half points, so 10.5 pt is written as \fs21.
        out += "\\fs" + QByteArray::number(int(std::lround(size * 2)));
        // RTF knows only bold or not bold: weights from DemiBold up become bold, while Medium is
        // written as normal.
        if (f.fontWeight() >= QFont::DemiBold)
            out += "\\b";
        if (f.fontItalic())
            out += "\\i";
        if (f.fontUnderline())
            out += "\\ul";
        if (f.fontStrikeOut())
            out += "\\strike";
        if (f.verticalAlignment() == QTextCharFormat::AlignSuperScript)
            out += "\\super";
        else if (f.verticalAlignment() == QTextCharFormat::AlignSubScript)
            out += "\\sub";
        // A run flagged kFieldAutomatic gets no \cf even if it has a foreground; the flag itself
        // travels as \orvfldauto on the field that writeBlock opens.
        if (f.hasProperty(QTextFormat::ForegroundBrush) && f.foreground().style() != Qt::NoBrush && !f.boolProperty(kFieldAutomatic))
            out += "\\cf" + QByteArray::number(colourIndex(f.foreground().color()));
        // The background is written with both words, as readers differ in which one they honour.
        // Both calls yield the same number, since the second finds the colour the first stored.
        if (f.hasProperty(QTextFormat::BackgroundBrush) && f.background().style() != Qt::NoBrush)
            out += "\\chcbpat" + QByteArray::number(colourIndex(f.background().color())) + "\\cb" +
                   QByteArray::number(colourIndex(f.background().color()));
        out += ' ';
        return out;
    }

    QByteArray blockFormat(const QTextBlock &block, bool inTable)
    {
        const QTextBlockFormat f = block.blockFormat();
        // \pard clears the paragraph settings left by the block before. That is why left alignment
        // and zero margins can be left out below.
        QByteArray out = "\\pard";
        if (inTable)
            out += "\\intbl";
        if (f.pageBreakPolicy() & QTextFormat::PageBreak_AlwaysBefore)
            out += "\\pagebb";
        switch (f.alignment() & Qt::AlignHorizontal_Mask) {
        case Qt::AlignHCenter: out += "\\qc"; break;
        case Qt::AlignRight: out += "\\qr"; break;
        case Qt::AlignJustify: out += "\\qj"; break;
        default: break;
        }
        if (f.leftMargin() != 0)
            out += "\\li" + QByteArray::number(twips(f.leftMargin()));
        if (f.rightMargin() != 0)
            out += "\\ri" + QByteArray::number(twips(f.rightMargin()));
        if (f.textIndent() != 0)
            out += "\\fi" + QByteArray::number(twips(f.textIndent()));
        if (f.topMargin() != 0)
            out += "\\sb" + QByteArray::number(twips(f.topMargin()));
        if (f.bottomMargin() != 0)
            out += "\\sa" + QByteArray::number(twips(f.bottomMargin()));
        switch (f.lineHeightType()) {
        case QTextBlockFormat::ProportionalHeight:
            // With \slmult1 the value is in 240ths of a single line: 150 percent gives 150 * 240 /
            // 100 = 360.
            out += "\\sl" + QByteArray::number(int(std::lround(f.lineHeight() * 240 / 100))) + "\\slmult1";
            break;
        case QTextBlockFormat::MinimumHeight:
            out += "\\sl" + QByteArray::number(twips(f.lineHeight())) + "\\slmult0";
            break;
        case QTextBlockFormat::FixedHeight:
            // The sign carries the meaning: a negative \sl is an exact height, while the positive
            // one above is a minimum.
            out += "\\sl-" + QByteArray::number(twips(f.lineHeight())) + "\\slmult0";
            break;
        default: break;
        }
        // Tab leaders are kept beside the tabs as a comma-separated list of position:kind pairs,
        // the position in twips. With "720:1,1440:3" the tab at 1440 gets kLeaders[3], \tlul. A
        // pair whose position matches no tab exactly, or whose kind is outside 1 to 5, has no
        // effect.
        const QStringList leaders = f.stringProperty(kListFallback + 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
        for (const QTextOption::Tab &tab : f.tabPositions()) {
            const int at = twips(tab.position);
            // Alignment and leader words apply to the next \tx, so they must come before it. A
            // left tab is the default and needs no word.
            switch (tab.type) {
            case QTextOption::CenterTab: out += "\\tqc"; break;
            case QTextOption::RightTab: out += "\\tqr"; break;
            case QTextOption::DelimiterTab: out += "\\tqdec"; break;
            default: break;
            }
            for (const QString &l : leaders) {
                const QStringList parts = l.split(QLatin1Char(':'));
                if (parts.size() == 2 && parts[0].toInt() == at) {
                    static const char *kLeaders[] = {"", "\\tldot", "\\tlhyph", "\\tlul", "\\tlth", "\\tleq"};
                    const int k = parts[1].toInt();
                    if (k > 0 && k < 6)
                        out += kLeaders[k];
                }
            }
            out += "\\tx" + QByteArray::number(at);
        }
        const int sides = f.intProperty(kBorderSides);
        if (sides) {
            // The width as it was read: a border of no stated width is written so too.
            const QByteArray width = "\\brdrs\\brdrw" + QByteArray::number(std::max(0, f.intProperty(kBorderWidth)));
            if (sides & BorderTop)
                out += "\\brdrt" + width;
            if (sides & BorderBottom)
                out += "\\brdrb" + width;
            if (sides & BorderLeft)
                out += "\\brdrl" + width;
            if (sides & BorderRight)
                out += "\\brdrr" + width;
        }
        // Ends the last control word, so that list text or a run following it is not taken as part
        // of that word.
        out += ' ';
        // The list mark is written twice: \pntext holds it as ready text for readers without
        // numbering support, and the \pn group describes it for the others. Styles other than the
        // three bullets are written as decimal numbers; itemNumber counts from 0, hence the + 1.
        if (QTextList *list = block.textList()) {
            const bool bullet = list->format().style() == QTextListFormat::ListDisc || list->format().style() == QTextListFormat::ListCircle ||
                                list->format().style() == QTextListFormat::ListSquare;
            if (bullet)
                out += "{\\pntext\\f" + QByteArray::number(fontIndex(QStringLiteral("Symbol"))) + "\\'b7\\tab}"
                       "{\\*\\pn\\pnlvlblt\\pnf" + QByteArray::number(fontIndex(QStringLiteral("Symbol"))) + "\\pnindent360{\\pntxtb\\'b7}}";
            else
                out += "{\\pntext " + QByteArray::number(list->itemNumber(block) + 1) + ".\\tab}"
                       "{\\*\\pn\\pnlvlbody\\pndec\\pnstart1\\pnindent360{\\pntxta .}}";
        }
        return out;
    }

    // Writes one \pict group, or nothing when there are neither stored bytes nor a loadable image.
    // Stored bytes are passed on in their own format instead of being encoded anew.
    QByteArray picture(const QTextImageFormat &f, const QTextDocument *document)
    {
        QByteArray bytes = f.property(kPictureData).toByteArray();
        auto kind = PictureKind(f.intProperty(kPictureKind));
        if (bytes.isEmpty()) {
            // A picture pasted into the editor: its shown image, as PNG.
            const QImage image = document->resource(QTextDocument::ImageResource, QUrl(f.name())).value<QImage>();
            if (image.isNull())
                return {};
            QBuffer buffer(&bytes);
            buffer.open(QIODevice::WriteOnly);
            image.save(&buffer, "PNG");
            kind = PictureKind::Png;
        }
        QByteArray out = "{\\pict";
        int picw = 0, pich = 0;
        switch (kind) {
        case PictureKind::Png: out += "\\pngblip"; break;
        case PictureKind::Jpeg: out += "\\jpegblip"; break;
        case PictureKind::Bmp:
            out += "\\dibitmap0";
            bytes = bytes.mid(14); // the BMP file header is not part of a DIB
            break;
        case PictureKind::Wmf: out += "\\wmetafile8"; break;
        case PictureKind::Emf: out += "\\emfblip"; break;
        }
        const int wTwips = twips(f.width()), hTwips = twips(f.height());
        if (kind == PictureKind::Wmf || kind == PictureKind::Emf) {
            // Metafile sizes are in hundredths of a millimetre, 2540 to the inch against 1440
            // twips: a picture 720 twips wide gets \picw1270.
            picw = int(std::lround(wTwips * 2540.0 / 1440.0));
            pich = int(std::lround(hTwips * 2540.0 / 1440.0));
        } else {
            picw = int(f.width());
            pich = int(f.height());
        }
        out += "\\picw" + QByteArray::number(picw) + "\\pich" + QByteArray::number(pich) + "\\picwgoal" +
               QByteArray::number(wTwips) + "\\pichgoal" + QByteArray::number(hTwips) + "\n";
        const QByteArray hex = bytes.toHex();
        // Breaks the hex digits into lines of 128, which is 64 bytes each; readers skip line
        // breaks inside picture data.
        for (qsizetype i = 0; i < hex.size(); i += 128)
            out += hex.mid(i, 128) + "\n";
        out += "}";
        return out;
    }

    // Writes a block's format and its fragments, without the closing \par or \cell, which is left
    // to the caller because it differs between body text and table cells. Neighbouring fragments
    // with the same field id share one \field group.
    void writeBlock(QByteArray &out, const QTextBlock &block, bool inTable)
    {
        out += blockFormat(block, inTable);
        int openFieldId = 0;
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment fragment = it.fragment();
            const QTextCharFormat f = fragment.charFormat();
            const int fieldId = f.hasProperty(kFieldName) ? f.intProperty(kFieldId) : 0;
            // Closing comes before opening, so two adjoining fields stay apart. For ids 0, 7, 7, 9
            // a field opens at the first 7, stays open over the second, and is closed before the
            // one for 9 opens.
            if (openFieldId && fieldId != openFieldId) {
                // Three braces match the three groups left open below: \field, \fldrslt and the
                // plain group inside it. \fldinst has already closed itself.
                out += "}}}";
                openFieldId = 0;
            }
            if (fieldId && fieldId != openFieldId) {
                out += "{\\field";
                if (f.boolProperty(kFieldAutomatic))
                    out += "\\orvfldauto";
                const QString name = f.stringProperty(kFieldName);
                const QByteArray quoted = name.contains(QLatin1Char(' ')) ? "\"" + escape(name) + "\"" : escape(name);
                out += "{\\*\\fldinst{ MERGEFIELD " + quoted + " \\\\* MERGEFORMAT }}{\\fldrslt{";
                openFieldId = fieldId;
            }
            if (f.isImageFormat()) {
                // Qt stores each inline picture as one placeholder character and joins equal
                // neighbours into one fragment, so the length is the number of pictures. The
                // placeholder itself must not be written as text.
                for (int i = 0; i < fragment.length(); ++i)
                    out += picture(f.toImageFormat(), block.document());
                continue;
            }
            out += "{" + charFormat(f) + escape(fragment.text()) + "}";
        }
        // A field still open at the end of the block is closed here, so groups never reach across
        // a paragraph end.
        if (openFieldId)
            out += "}}}";
    }

    void writeTable(QByteArray &out, QTextTable *table)
    {
        const QTextTableFormat format = table->format();
        const QList<QTextLength> widths = format.columnWidthConstraints();
        const int columns = table->columns();
        const double textWidth = twipsToPixels(m_document.page().textWidth());
        std::vector<int> columnTwips(static_cast<std::size_t>(columns));
        for (int c = 0; c < columns; ++c) {
            // Without a fixed or percentage width a column takes an equal share of the text width.
            // Fixed widths are in pixels and are converted below with the rest.
            double w = textWidth / columns;
            if (c < widths.size()) {
                const QTextLength &l = widths[c];
                if (l.type() == QTextLength::FixedLength)
                    w = l.rawValue();
                else if (l.type() == QTextLength::PercentageLength)
                    w = l.rawValue() * textWidth / 100;
            }
            // The minimum keeps each \cellx greater than the one before, even for a column of
            // width zero.
            columnTwips[std::size_t(c)] = std::max(15, twips(w));
        }
        const int left = twips(format.leftMargin());
        const int gap = twips(format.cellPadding());
        // Each row repeats the full definition, \trowd up to its last \cellx, before its contents,
        // as RTF has no format for a table as a whole.
        for (int r = 0; r < table->rows(); ++r) {
            out += "\\trowd\\trgaph" + QByteArray::number(gap) + "\\trleft" + QByteArray::number(left);
            int right = left;
            for (int c = 0; c < columns; ++c) {
                const QTextTableCellFormat cf = table->cellAt(r, c).format().toTableCellFormat();
                const auto side = [&](double width, const char *word) {
                    if (width > 0)
                        out += QByteArray(word) + "\\brdrs\\brdrw" + QByteArray::number(std::max(1, twips(width)));
                };
                // Borders and shading describe the cell that the next \cellx ends, so they must
                // stand before it.
                side(cf.topBorder(), "\\clbrdrt");
                side(cf.leftBorder(), "\\clbrdrl");
                side(cf.bottomBorder(), "\\clbrdrb");
                side(cf.rightBorder(), "\\clbrdrr");
                if (cf.hasProperty(QTextFormat::BackgroundBrush) && cf.background().style() != Qt::NoBrush)
                    out += "\\clcbpat" + QByteArray::number(colourIndex(cf.background().color()));
                // \cellx is the cell's right edge, not its width: with left 100 and columns of
                // 2000 and 3000 the edges are 2100 and 5100.
                right += columnTwips[std::size_t(c)];
                out += "\\cellx" + QByteArray::number(right);
            }
            out += "\n";
            for (int c = 0; c < columns; ++c) {
                const QTextTableCell cell = table->cellAt(r, c);
                // For a place covered by a spanning cell, cellAt returns that cell with its own
                // origin. An empty cell is written there, so the row has as many \cell as \cellx
                // and the content is not repeated.
                if (cell.row() != r || cell.column() != c) {
                    out += "\\pard\\intbl\\cell\n";
                    continue;
                }
                bool first = true;
                for (auto it = cell.begin(); !it.atEnd(); ++it) {
                    const QTextBlock block = it.currentBlock();
                    if (!block.isValid())
                        continue; // a nested table is not kept
                    // \par only separates paragraphs here; the last one is ended by \cell, and a
                    // \par before it would add an empty paragraph.
                    if (!first)
                        out += "\\par\n";
                    writeBlock(out, block, true);
                    first = false;
                }
                if (first)
                    out += "\\pard\\intbl ";
                const QString name = RichDocument::cellName(cell), formula = RichDocument::cellFormula(cell);
                // The name and formula are stored in destinations of their own. The leading \*
                // tells readers that do not know them to skip the group instead of showing its
                // text.
                if (!name.isEmpty())
                    out += "{\\*\\orvcellname " + escape(name) + "}";
                if (!formula.isEmpty())
                    out += "{\\*\\orvcellformula " + escape(formula) + "}";
                out += "\\cell\n";
            }
            out += "\\row\n";
        }
    }

    // Walks the top level of a frame, used alike for body, header and footer. Child frames that
    // are not tables are passed over with their contents.
    void writeFrame(QByteArray &out, QTextFrame *frame)
    {
        // The last block of the document closes without \par (a reader makes no empty
        // paragraph of it), unless it is empty.
        QTextFrame::iterator it = frame->begin();
        while (!it.atEnd()) {
            if (QTextFrame *child = it.currentFrame()) {
                if (auto *table = qobject_cast<QTextTable *>(child))
                    writeTable(out, table);
                ++it;
                continue;
            }
            const QTextBlock block = it.currentBlock();
            // Stepping on before writing lets atEnd() below tell whether this block was the last.
            // A block's length includes its separator, so 1 means empty.
            ++it;
            writeBlock(out, block, false);
            // An empty last block is closed all the same: without its \par nothing of it
            // (neither it nor its format) would be read back.
            if (!it.atEnd() || block.length() <= 1)
                out += "\\par\n";
        }
    }

    // A reference, not a copy: the document must outlive the writer.
    const RichDocument &m_document;
    std::vector<QString> m_fonts;
    std::vector<QColor> m_colours;
};

} // namespace

QByteArray WriteRtf(const RichDocument &document) { return Writer(document).run(); }

// QSaveFile writes to a temporary file and replaces the target only in commit(), so a failure at
// any step leaves an existing file as it was. The conditions run in order: the document is
// converted only once the file is open, and commit() is reached only after a successful write.
void SaveRtfFile(const QString &fileName, const RichDocument &document)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(WriteRtf(document)) < 0 || !file.commit())
        throw orv::EFileError(
            QStringLiteral("The file \"%1\" cannot be written: %2.").arg(QFileInfo(fileName).fileName(), file.errorString()));
}

} // namespace orv::richtext
