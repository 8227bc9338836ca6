// The document outputs (HTML, RTF, plain text), page ranges and the list of formats.

#include "platform/report/ReportExport.h"

#include "platform/core/Errors.h"
#include "platform/report/PageRenderer.h"
#include "platform/report/TextMeasure.h"

#include <QBuffer>
#include <QPainter>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <map>
#include <vector>

namespace orv::report {

// ---- page ranges ----

PageRange::PageRange(const QString &text)
{
    // Blank text leaves m_spans empty, which contains() reads as every page from 1 up. Otherwise
    // the text is a comma-separated list of single pages and from-to spans, so " 2 - 4, 7" becomes
    // (2,4) and (7,7).
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return;
    // The message quotes the whole text as the user gave it, not just the part that failed.
    const auto bad = [&text]() {
        return EConvertError(QStringLiteral("'%1' is not a valid page range.").arg(text));
    };
    for (const QString &part : trimmed.split(QLatin1Char(','))) {
        // An open end such as "5-" or "-5" splits into an empty string, which toInt() rejects, as
        // it does the empty part in "1,,3". "1-2-3" has three ends and fails the size check.
        const QStringList ends = part.split(QLatin1Char('-'));
        if (ends.size() > 2)
            throw bad();
        bool ok1 = false, ok2 = false;
        const int from = ends[0].trimmed().toInt(&ok1);
        // A lone number is both ends of its span; ok2 is set by hand because no second conversion
        // runs.
        const int to = ends.size() == 2 ? ends[1].trimmed().toInt(&ok2) : (ok2 = true, from);
        if (!ok1 || !ok2 || from < 1 || to < from)
            throw bad();
        m_spans.emplace_back(from, to);
    }
}

bool PageRange::contains(int page) const
{
    // No spans means no restriction, not an empty selection.
    if (m_spans.empty())
        return page >= 1;
    for (const auto &[from, to] : m_spans)
        if (page >= from && page <= to)
            return true;
    return false;
}

std::vector<int> PageRange::indices(int pageCount) const
{
    // Walks the pages in document order rather than the spans, so "3,1-2" and overlapping spans
    // still give each page once, ascending. Spans past the last page add nothing. The results are
    // 0-based indices into the store, while the range counts from 1.
    std::vector<int> out;
    for (int page = 1; page <= pageCount; ++page)
        if (contains(page))
            out.push_back(page - 1);
    return out;
}

void writeExportFile(const QString &fileName, const QByteArray &data, const char *what)
{
    // QSaveFile writes to a temporary file and puts it in place only on commit(). When any of the
    // three steps fails, the target keeps its former content and the caller gets an EFileError.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw EFileError(QStringLiteral("Cannot write the %1 file %2.").arg(QLatin1String(what), fileName));
}

namespace {

// The selected pages as a store of their own (the PDF writer takes whole stores).
PageStore selectedPages(const PageStore &store, const PageRange &range)
{
    if (range.isAll())
        return store;
    PageStore out;
    for (int index : range.indices(store.pageCount())) {
        // Each chosen page is rebuilt in the new store with its recorded number, so a selection of
        // pages 3 and 4 does not become 1 and 2.
        const Page &p = store.pages[size_t(index)];
        Page copy;
        copy.number = p.number;
        copy.width = p.width;
        copy.height = p.height;
        copyDrawing(p.drawing, store, copy.drawing, out, CoordMap());
        out.pages.push_back(std::move(copy));
    }
    return out;
}

// A text of a page with the font it is written in, its left edge and baseline in inches.
struct PlacedText {
    QString text;
    // Points into the store's font list and is not owned; the store has to stay alive and
    // unchanged while the placed texts are in use.
    const ReportFont *font = nullptr;
    QRgb color = 0xff000000;
    double left = 0;
    double baseline = 0;
    double width = 0;
};

// The texts of a page in the order they were recorded.
std::vector<PlacedText> pageTexts(const PageStore &store, const Page &page)
{
    std::vector<PlacedText> out;
    const ReportFont *font = nullptr;
    QRgb color = 0xff000000;
    const Drawing &d = page.drawing;
    for (const Command &c : d.commands) {
        // Font commands set a state for the texts after them: v[0] indexes the store's fonts and
        // v[1] is the colour. One with an index out of range is passed over, so the previous font
        // stays in force; texts before the first valid font are dropped.
        if (c.op == Op::Font && c.v[0] >= 0 && size_t(c.v[0]) < store.fonts().size()) {
            font = &store.fonts()[size_t(c.v[0])];
            color = QRgb(c.v[1]);
        } else if (c.op == Op::Text && font && c.v[2] >= 0 && c.v[2] < d.texts.size()) {
            PlacedText t;
            t.text = d.texts[c.v[2]];
            t.font = font;
            t.color = color;
            t.width = toInches(c.v[3]);
            const double x = toInches(c.v[0]);
            // The recorded x is the anchor named by the flags, and the outputs need the left edge.
            // With x at 4 in and a width of 1 in, centred text starts at 3.5, right-aligned text
            // at 3, and any other at 4.
            t.left = c.flags == quint8(Justify::Center) ? x - t.width / 2 : c.flags == quint8(Justify::Right) ? x - t.width : x;
            t.baseline = toInches(c.v[1]);
            out.push_back(std::move(t));
        }
    }
    return out;
}

// The figures of a page (everything but its texts) as a PNG picture at the export
// resolution, or nothing when the page has no figures.
QByteArray figuresPicture(const PageStore &store, const Page &page, QSize *pixels)
{
    Drawing figures;
    // The commands are copied unchanged, so the whole point list goes along for those that refer
    // into it.
    figures.points = page.drawing.points;
    bool any = false;
    for (const Command &c : page.drawing.commands) {
        if (c.op == Op::Text)
            continue;
        // Relies on the order of Op: values below Line do not count as figures. They are still
        // copied, as they set up the state in which the figures are drawn, but a page holding
        // nothing else gives no picture.
        any = any || c.op >= Op::Line;
        figures.commands.push_back(c);
    }
    if (!any)
        return QByteArray();
    const int dpi = exportResolution();
    QImage image(qMax(1, qRound(page.widthInches() * dpi)), qMax(1, qRound(page.heightInches() * dpi)),
                 QImage::Format_RGB32);
    if (image.isNull())
        return QByteArray();
    image.fill(Qt::white);
    {
        // The painter has its own block so that it has finished with the image before the image is
        // saved.
        QPainter painter(&image);
        paintDrawing(painter, figures, store, dpi);
    }
    *pixels = image.size();
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return png;
}

QString inches(double v)
{
    // QString::number() writes a decimal point whatever the locale, as CSS demands: 1.5 gives
    // "1.5000in".
    return QString::number(v, 'f', 4) + QStringLiteral("in");
}

QString cssColor(QRgb c)
{
    // The mask drops the alpha byte and the padding keeps six digits, so 0xff0000ff gives
    // "#0000ff".
    return QStringLiteral("#%1").arg(c & 0xffffff, 6, 16, QLatin1Char('0'));
}

// ---- plain text ----

void placeOnGrid(QStringList &rows, int row, int col, const QString &text)
{
    while (rows.size() <= row)
        rows.append(QString());
    QString &line = rows[row];
    // A text that would cover one printed before moves right of it: nothing is lost.
    for (;;) {
        // Looks for the last non-blank character under the text's span and restarts two columns
        // after it, leaving one blank between. With "Total" at column 0, "12" meant for column 3
        // hits the "l" at 4 and lands at 6, giving "Total 12". The new place is checked again,
        // since it may cover a further text; the column grows on each pass, so the loop ends at
        // the latest beyond the end of the line.
        int lastTaken = -1;
        for (int k = col; k < col + text.size() && k < line.size(); ++k)
            if (line[k] != QLatin1Char(' '))
                lastTaken = k;
        if (lastTaken < 0)
            break;
        col = lastTaken + 2;
    }
    // The row is padded with blanks first, so that replace() overwrites exactly as many characters
    // as it inserts and nothing already on the row shifts.
    if (line.size() < col + text.size())
        line.resize(col + text.size(), QLatin1Char(' '));
    line.replace(col, text.size(), text);
}

// The text row of each printed line of a page, by baseline. A line goes to the row of its
// position (a baseline belongs to the row whose band ends at or below it, give or take the
// rounding of positions to ten-thousandths of an inch); when the line above took that row
// already, as small type packs more lines into an inch than the grid has rows, it goes to
// the next free row, so that no two printed lines share one.
std::map<double, int> rowsOfLines(const std::vector<PlacedText> &texts)
{
    std::vector<double> baselines;
    for (const PlacedText &t : texts)
        baselines.push_back(t.baseline);
    // Rows are handed out from the top down, which needs ascending baselines; the texts come in
    // recorded order.
    std::sort(baselines.begin(), baselines.end());
    std::map<double, int> rows;
    int last = -1;
    double lineBaseline = 0;
    for (const double b : baselines) {
        // Texts of one printed line share its baseline.
        if (last >= 0 && b - lineBaseline < 0.005) {
            rows[b] = last;
            continue;
        }
        lineBaseline = b;
        // At six rows to the inch, a baseline of 1.0 in gives row 5, and so does 1.0001, thanks to
        // the 1e-3 allowance. Baselines 1.02 and 1.10 both compute to row 6, so the second moves
        // on to 7. Anything above the page's top edge goes to row 0.
        last = qMax(last + 1, qMax(0, int(std::ceil(b * kTextLinesPerInch - 1e-3)) - 1));
        rows[b] = last;
    }
    return rows;
}

} // namespace

QString pagesAsText(const PageStore &store, const PageRange &range)
{
    QString out;
    bool first = true;
    for (int index : range.indices(store.pageCount())) {
        // The form feed separates pages, so none follows the last one. A page without visible text
        // adds no lines but keeps its separator.
        if (!first)
            out += QLatin1Char('\f');
        first = false;
        QStringList rows;
        std::vector<PlacedText> texts = pageTexts(store, store.pages[size_t(index)]);
        // Blank texts go before the rows are assigned; otherwise they would take up rows and push
        // printed lines down.
        std::erase_if(texts, [](const PlacedText &t) { return t.text.trimmed().isEmpty(); });
        const std::map<double, int> rowOf = rowsOfLines(texts);
        for (const PlacedText &t : texts) {
            const QString &text = t.text;
            // The lookup uses the exact double that rowsOfLines() stored as its key, so the
            // baselines must not be altered between the two calls.
            const int row = rowOf.at(t.baseline);
            const int col = qMax(0, int(std::lround(t.left * kTextColumnsPerInch)));
            placeOnGrid(rows, row, col, text);
        }
        for (const QString &row : rows) {
            QString line = row;
            while (line.endsWith(QLatin1Char(' ')))
                line.chop(1);
            out += line + QLatin1Char('\n');
        }
    }
    return out;
}

void writeText(const PageStore &store, const QString &fileName, const PageRange &range)
{
    writeExportFile(fileName, pagesAsText(store, range).toUtf8(), "text");
}

// ---- HTML ----

void writeHtml(const PageStore &store, const QString &fileName, const PageRange &range, const QString &title)
{
    QString html;
    html += QStringLiteral("<!DOCTYPE html>\n<html>\n<head>\n<meta charset=\"utf-8\">\n<title>%1</title>\n")
                .arg(title.toHtmlEscaped());
    html += QStringLiteral(
        "<style>\n"
        "body { background: #808080; margin: 0; }\n"
        ".page { position: relative; overflow: hidden; background: #ffffff; margin: 0.25in auto; }\n"
        ".page img { position: absolute; left: 0; top: 0; }\n"
        ".page span { position: absolute; white-space: pre; line-height: 1; }\n"
        "</style>\n</head>\n<body>\n");
    for (int index : range.indices(store.pageCount())) {
        const Page &page = store.pages[size_t(index)];
        // The id counts the page's position in the store, not its place in the selection:
        // exporting only page 3 gives "page3".
        html += QStringLiteral("<div class=\"page\" id=\"page%1\" style=\"width: %2; height: %3;\">\n")
                    .arg(index + 1)
                    .arg(inches(page.widthInches()), inches(page.heightInches()));
        QSize pixels;
        const QByteArray png = figuresPicture(store, page, &pixels);
        // The picture covers the whole page and comes before the spans, so the texts are painted
        // over it. The pixel size is not needed here, as the picture is scaled to the page in
        // inches.
        if (!png.isEmpty())
            html += QStringLiteral("<img src=\"data:image/png;base64,%1\" style=\"width: %2; height: %3;\" alt=\"\">\n")
                        .arg(QString::fromLatin1(png.toBase64()), inches(page.widthInches()),
                             inches(page.heightInches()));
        for (const PlacedText &t : pageTexts(store, page)) {
            // CSS places the top of a box while the page records baselines, so the ascent is taken
            // off: baseline 1.0 in with an ascent of 0.15 in gives a top of 0.8500in.
            const FontMetrics &m = fontMetrics(*t.font);
            QString style = QStringLiteral("left: %1; top: %2; font-family: '%3'; font-size: %4pt;")
                                .arg(inches(t.left), inches(t.baseline - m.ascent), t.font->family.toHtmlEscaped())
                                .arg(t.font->size, 0, 'g', 6);
            if (t.font->bold)
                style += QStringLiteral(" font-weight: bold;");
            if (t.font->italic)
                style += QStringLiteral(" font-style: italic;");
            // Both decorations share one property, because a second text-decoration would override
            // the first.
            if (t.font->underline || t.font->strikeOut)
                style += QStringLiteral(" text-decoration:%1%2;")
                             .arg(t.font->underline ? QStringLiteral(" underline") : QString(),
                                  t.font->strikeOut ? QStringLiteral(" line-through") : QString());
            if ((t.color & 0xffffff) != 0)
                style += QStringLiteral(" color: %1;").arg(cssColor(t.color));
            // CSS turns clockwise for positive angles, hence the minus sign. The origin lies one
            // ascent below the top of the box, which is the start of the baseline, so the text
            // pivots about the point where it was recorded.
            if (t.font->rotation)
                style += QStringLiteral(" transform: rotate(-%1deg); transform-origin: 0 %2;")
                             .arg(t.font->rotation)
                             .arg(inches(m.ascent));
            // Both values go in through one arg() call; with two chained calls, a "%2" within the
            // first value would be taken for a placeholder.
            html += QStringLiteral("<span style=\"%1\">%2</span>\n").arg(style, t.text.toHtmlEscaped());
        }
        html += QStringLiteral("</div>\n");
    }
    html += QStringLiteral("</body>\n</html>\n");
    writeExportFile(fileName, html.toUtf8(), "HTML");
}

// ---- RTF ----

namespace {

int twips(double inchesValue)
{
    // RTF measures in twips, 1440 to the inch: 8.5 in gives 12240.
    return int(std::lround(inchesValue * 1440));
}

QByteArray rtfText(const QString &text)
{
    QByteArray out;
    for (const QChar ch : text) {
        const ushort u = ch.unicode();
        // Backslash and braces are RTF syntax and need a backslash before them. Characters below
        // 32 match no branch and are dropped.
        if (u == '\\' || u == '{' || u == '}') {
            out += '\\';
            out += char(u);
        } else if (u >= 32 && u < 127) {
            out += char(u);
        } else if (u >= 32) {
            // RTF takes the code as a signed 16-bit number, so U+20AC is written as 8364 but
            // U+FFFD as -3. The question mark is what a reader without Unicode support shows
            // instead. A character beyond 16 bits goes out as its two surrogates.
            out += "\\u" + QByteArray::number(qint16(u)) + '?';
        }
    }
    return out;
}

} // namespace

void writeRtf(const PageStore &store, const QString &fileName, const PageRange &range)
{
    const std::vector<int> pages = range.indices(store.pageCount());
    QStringList fontNames;
    std::vector<QRgb> colors{0xff000000};
    // The body is built before the header, since the fonts and colours that the header must list
    // are only found while going through the texts.
    QByteArray body;
    for (size_t k = 0; k < pages.size(); ++k) {
        const Page &page = store.pages[size_t(pages[k])];
        // Each page is a section of its own, which lets it keep its own paper size and
        // orientation.
        if (k > 0)
            body += "\\sect";
        body += "\\sectd\\sbkpage\\pgwsxn" + QByteArray::number(twips(page.widthInches())) + "\\pghsxn"
            + QByteArray::number(twips(page.heightInches()))
            + "\\marglsxn0\\margrsxn0\\margtsxn0\\margbsxn0";
        if (page.width > page.height)
            body += "\\lndscpsxn";
        // This tiny paragraph (\fs2 is one point) carries the page's figure shape, if there is
        // one.
        body += "\n\\pard\\plain\\fs2 ";
        QSize pixels;
        const QByteArray png = figuresPicture(store, page, &pixels);
        if (!png.isEmpty()) {
            const QByteArray w = QByteArray::number(twips(page.widthInches()));
            const QByteArray h = QByteArray::number(twips(page.heightInches()));
            // A page-sized picture shape, positioned from the page's corner and set behind the
            // text, so the text frames stay readable above the figures.
            body += "{\\shp{\\*\\shpinst\\shpleft0\\shptop0\\shpright" + w + "\\shpbottom" + h
                + "\\shpfhdr0\\shpbxpage\\shpbxignore\\shpbypage\\shpbyignore\\shpwr3\\shpwrk0\\shpfblwtxt1\\shpz0"
                  "{\\sp{\\sn shapeType}{\\sv 75}}{\\sp{\\sn fBehindDocument}{\\sv 1}}"
                  "{\\sp{\\sn pib}{\\sv {\\pict\\pngblip\\picw"
                + QByteArray::number(pixels.width()) + "\\pich" + QByteArray::number(pixels.height()) + "\\picwgoal" + w
                + "\\pichgoal" + h + "\n" + png.toHex() + "}}}}}";
        }
        body += "\\par\n";
        for (const PlacedText &t : pageTexts(store, page)) {
            if (!fontNames.contains(t.font->family))
                fontNames.append(t.font->family);
            // The index is taken before push_back(), which may invalidate the iterator. For a new
            // colour it equals the old size, which is just the slot the colour then gets.
            const auto colorIt = std::find(colors.begin(), colors.end(), t.color | 0xff000000);
            const int color = int(colorIt - colors.begin());
            if (colorIt == colors.end())
                colors.push_back(t.color | 0xff000000);
            const FontMetrics &m = fontMetrics(*t.font);
            // Each text is an absolutely positioned frame measured from the page's corner. The
            // width gets 10 percent and 0.05 in of slack, so 2 in becomes 2.25 in, or a reader
            // with slightly wider glyphs would wrap the text. \fs counts half points (10.5 pt is
            // 21), and \cf is one higher than the index in colors because entry 0 of the colour
            // table is the automatic colour.
            body += "\\pard\\plain\\pvpg\\phpg\\posx" + QByteArray::number(twips(t.left)) + "\\posy"
                + QByteArray::number(twips(t.baseline - m.ascent)) + "\\absw"
                + QByteArray::number(twips(t.width * 1.1 + 0.05)) + "\\f"
                + QByteArray::number(fontNames.indexOf(t.font->family)) + "\\fs"
                + QByteArray::number(qRound(t.font->size * 2)) + "\\cf" + QByteArray::number(color + 1);
            if (t.font->bold)
                body += "\\b";
            if (t.font->italic)
                body += "\\i";
            if (t.font->underline)
                body += "\\ul";
            if (t.font->strikeOut)
                body += "\\strike";
            // The blank ends the last control word and is not printed; without it, a text starting
            // with digits would run into the number after \cf.
            body += ' ' + rtfText(t.text) + "\\par\n";
        }
    }
    QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0\n{\\fonttbl";
    // \deff0 names font 0, so the table needs an entry even when no page has text.
    if (fontNames.isEmpty())
        fontNames.append(QStringLiteral("Arial"));
    for (int i = 0; i < fontNames.size(); ++i)
        rtf += "{\\f" + QByteArray::number(i) + "\\fnil " + rtfText(fontNames[i]) + ";}";
    // The semicolon straight after \colortbl is the empty entry 0, the automatic colour; black
    // follows as entry 1.
    rtf += "}\n{\\colortbl;";
    for (QRgb c : colors)
        rtf += "\\red" + QByteArray::number(qRed(c)) + "\\green" + QByteArray::number(qGreen(c)) + "\\blue"
            + QByteArray::number(qBlue(c)) + ';';
    rtf += "}\n";
    // The document-wide paper size comes from the first selected page, and the sections set their
    // own. An empty selection has no front() to ask.
    if (!pages.empty()) {
        const Page &first = store.pages[size_t(pages.front())];
        rtf += "\\paperw" + QByteArray::number(twips(first.widthInches())) + "\\paperh"
            + QByteArray::number(twips(first.heightInches())) + "\\margl0\\margr0\\margt0\\margb0\n";
    }
    rtf += body + "}\n";
    writeExportFile(fileName, rtf, "RTF");
}

// ---- the formats ----

const std::vector<ExportFormat> &exportFormats()
{
    // Built on the first call and kept for the rest of the program, so references and pointers to
    // the entries stay valid. The PDF entry cuts the store down to the range first; the other
    // writers take the range themselves.
    static const std::vector<ExportFormat> formats = {
        {QStringLiteral("Adobe Acrobat Document (*.pdf)"), QStringLiteral("*.pdf"),
         [](const PageStore &s, const QString &f, const PageRange &r) { writePdf(selectedPages(s, r), f); }},
        {QStringLiteral("HTML Document (*.htm)"), QStringLiteral("*.html;*.htm"),
         [](const PageStore &s, const QString &f, const PageRange &r) { writeHtml(s, f, r); }},
        {QStringLiteral("RTF Document (*.rtf)"), QStringLiteral("*.rtf"),
         [](const PageStore &s, const QString &f, const PageRange &r) { writeRtf(s, f, r); }},
        {QStringLiteral("JPEG Image File (*.jpg)"), QStringLiteral("*.jpeg;*.jpg"),
         [](const PageStore &s, const QString &f, const PageRange &r) { writeJpegPages(s, f, r); }},
        {QStringLiteral("TIFF File (*.tif)"), QStringLiteral("*.tif"),
         [](const PageStore &s, const QString &f, const PageRange &r) { writeTiff(s, f, r); }},
    };
    return formats;
}

const ExportFormat *findExportFormat(const QString &displayName)
{
    // The name must match in full, case and file pattern included: "HTML Document (*.htm)" is
    // found, "HTML Document" is not. The caller has to check for null.
    for (const ExportFormat &f : exportFormats())
        if (f.displayName == displayName)
            return &f;
    return nullptr;
}

} // namespace orv::report
