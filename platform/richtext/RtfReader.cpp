// The RTF reader. A tokenizer feeds a group-state machine; text goes into one of three
// builders (body, page header, page footer), each of which collects a paragraph's runs and
// a table row's cells before it puts them into its QTextDocument.
#include "platform/richtext/Rtf.h"

#include "platform/core/Errors.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextList>
#include <QTextTable>

#include <cstring>
#include <vector>

namespace orv::richtext {

namespace {

// Windows-1252 for the bytes 0x80 to 0x9F; the rest of the page is Latin-1.
constexpr char16_t kCp1252High[32] = {0x20AC, 0x81,   0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                      0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x8D,   0x017D, 0x8F,
                                      0x90,   0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                      0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x9D,   0x017E, 0x0178};

// Maps a font's \fcharset number to the Windows code page of its bytes, so 204 gives 1251. Zero
// means that the charset names no page here, and codePage() then falls back to the document's own
// page.
int codePageOfCharset(int charset)
{
    switch (charset) {
    case 161: return 1253;
    case 162: return 1254;
    case 177: return 1255;
    case 178: return 1256;
    case 186: return 1257;
    case 204: return 1251;
    case 238: return 1250;
    default: return 0;
    }
}

// Turns the bytes of a run into text and keeps one Qt decoder for each code page it has met.
class ByteDecoder {
public:
    // Pages 0 and 1252 use the table above directly. Other pages go to Qt's decoder for
    // "windows-N", and to the table as well when Qt has none of that name. By the table 0x93 has
    // index 19 and becomes U+201C, while 0xE9 stays U+00E9.
    QString decode(const QByteArray &bytes, int codePage)
    {
        if (codePage != 0 && codePage != 1252) {
            auto it = m_decoders.find(codePage);
            if (it == m_decoders.end()) {
                // A page that Qt cannot decode is stored as a null pointer, so the failed lookup
                // is not repeated for later runs.
                auto decoder = std::make_shared<QStringDecoder>(QStringLiteral("windows-%1").arg(codePage).toLatin1().constData());
                it = m_decoders.emplace(codePage, decoder->isValid() ? decoder : nullptr).first;
            }
            if (it->second)
                return it->second->decode(bytes);
        }
        QString out;
        out.reserve(bytes.size());
        for (char ch : bytes) {
            const auto b = static_cast<unsigned char>(ch);
            out += (b >= 0x80 && b < 0xA0) ? QChar(kCp1252High[b - 0x80]) : QChar(b);
        }
        return out;
    }

private:
    std::map<int, std::shared_ptr<QStringDecoder>> m_decoders;
};

// Where the characters of the open group go. controlWord() sets it when a destination word comes
// and text() sorts by it. It belongs to GroupState, so a closing brace brings the outer group's
// destination back.
enum class Dest {
    Text,       // document text
    Skip,       // ignored destination
    FontTable,
    ColorTable,
    FieldInst,
    Picture,
    ListText,   // the list fallback text of a paragraph
    ListDef,    // the \pn of a paragraph
    CellName,
    CellFormula,
};

enum class ListKind { None, Bullet, Decimal };

// One cell of a row definition, filled by the words that stand before its \cellx. The value in
// right is the position of the right edge in twips, not a width. Bit 1 << n of borderSides belongs
// to borderWidth[n].
struct CellDef {
    int right = 0;
    int borderSides = 0;
    int borderWidth[4] = {0, 0, 0, 0}; // top, bottom, left, right
    // An index into the colour table. With -1, as with 0, colour() returns an invalid colour and
    // shadePercent decides.
    int shadeColour = -1;
    int shadePercent = 0;
};

// The row definition in force, in twips. \trowd starts it afresh and \row leaves it standing, so a
// following row without its own \trowd uses the same cells.
struct RowDef {
    int left = 0;
    int gap = 0;
    std::vector<CellDef> cells;
};

// A stretch of text in one character format. For a picture the text is a lone replacement
// character that is not inserted; the image format alone makes the picture.
struct Run {
    QString text;
    QTextCharFormat format; // an image format for a picture
};

// Runs are held here until the paragraph ends, since its format may still change up to the \par;
// finishFormat() then fills in format and list.
struct Paragraph {
    QTextBlockFormat format;
    ListKind list = ListKind::None;
    std::vector<Run> runs;
    bool empty() const { return runs.empty(); }
};

// The name and formula are set on the builder's open cell, so their groups have to stand before
// the \cell that closes it.
struct Cell {
    std::vector<Paragraph> paragraphs;
    QString name, formula;
};

// The paragraph properties that the group state carries.
struct ParState {
    QTextBlockFormat format;
    QList<QTextOption::Tab> tabs;
    QStringList leaders; // "position:leader" for tabs with a leader
    int pendingTabType = 0; // 0 left 1 centre 2 right 3 decimal
    int pendingLeader = 0;
    int borderSides = 0;
    int borderWidth = 0;
    bool inTable = false;
    bool breakBefore = false;
    ListKind list = ListKind::None;
    bool listFromOverride = false; // \ls: the kind shows in the list text
    int lineSpacing = 0;
    bool lineMultiple = false;
};

// The groups of one field share this through a pointer. The instruction is read in an inner group
// that closes before the result group opens, so a plain copy in the group state would be lost at
// that brace.
struct FieldState {
    QString instruction;
    bool automatic = false;
    int id = 0;
};

// What a brace saves and brings back: '{' pushes a copy on the stack and '}' restores it, so
// formatting set in a group ends with the group. What must outlive a group, such as fonts,
// colours, the row definition and the list text, is kept in Reader instead.
struct GroupState {
    Dest dest = Dest::Text;
    QTextCharFormat chr;
    int font = -1;
    int ucSkip = 1;
    ParState par;
    int target = 0; // 0 body 1 header 2 footer
    std::shared_ptr<FieldState> field;
    bool fieldResult = false;
    int borderTarget = 0; // 0 paragraph, 1..4 cell top/bottom/left/right
};

// Builds one QTextDocument from paragraphs and table rows.
class Builder {
public:
    explicit Builder(QTextDocument *document) : m_document(document), m_cursor(document) {}

    // The three stages of unfinished content: runs gather in current, finished paragraphs of a
    // table in currentCell until \cell, and finished cells in rowCells until \row.
    Paragraph current;
    Cell currentCell;
    std::vector<Cell> rowCells;

    // Ends a paragraph. Inside a table it joins the open cell, because its place in the document
    // exists only once the row is made; outside it is written at once. It then also closes the
    // table, so that a later row starts a new one.
    void endParagraph(const ParState &par)
    {
        finishFormat(par);
        if (par.inTable) {
            currentCell.paragraphs.push_back(std::move(current));
        } else {
            emitParagraph(current, m_cursor, true);
            m_tableOpen = false;
        }
        // Needed after the move as well: a moved-from paragraph has no promised content, and a
        // page break left in its format would pass to the next one.
        current = {};
    }

    // Adds the last paragraph even when it is empty, so that an empty cell still counts as a
    // column and the cells after it keep their places.
    void endCell(const ParState &par)
    {
        finishFormat(par);
        currentCell.paragraphs.push_back(std::move(current));
        current = {};
        rowCells.push_back(std::move(currentCell));
        currentCell = {};
    }

    void endRow(const RowDef &row);

    // Writes the text that is left when a header, a footer or the document ends without a closing
    // \par. With nothing left it does nothing, so run() may call it again for a builder that is
    // already finished.
    void finish(const ParState &par)
    {
        if (!current.empty() || !currentCell.paragraphs.empty()) {
            if (!currentCell.paragraphs.empty() || par.inTable) {
                // An unfinished row: its text goes on as paragraphs.
                for (Paragraph &p : currentCell.paragraphs)
                    emitParagraph(p, m_cursor, true);
                currentCell = {};
            }
            finishFormat(par);
            if (!current.empty())
                emitParagraph(current, m_cursor, true);
            current = {};
        }
    }

    QTextDocument *document() const { return m_document; }

private:
    // Turns the RTF paragraph state into a Qt block format for the current paragraph. It runs at
    // the paragraph's end because the words that shape a paragraph may come at any point before
    // its \par.
    void finishFormat(const ParState &par)
    {
        QTextBlockFormat format = par.format;
        if (!par.tabs.isEmpty())
            format.setTabPositions(par.tabs);
        // A Qt tab has no leader, so the position and leader pairs are kept in a block property of
        // their own beside the tabs.
        if (!par.leaders.isEmpty())
            format.setProperty(kListFallback + 1, par.leaders.join(QLatin1Char(',')));
        if (par.borderSides) {
            format.setProperty(kBorderSides, par.borderSides);
            format.setProperty(kBorderWidth, par.borderWidth);
        }
        // \page marks the break both in the state and on the current paragraph, because a \pard
        // right after it clears the state. The mark on the paragraph has to be carried over here,
        // as current.format is replaced below.
        if (par.breakBefore || current.format.pageBreakPolicy() == QTextFormat::PageBreak_AlwaysBefore)
            format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        // With \slmult the value counts 240ths of a line, so 360 is 150 percent. Without it a
        // positive value is a least height in twips, 300 giving 20 pixels, and a negative one an
        // exact height, -240 giving 16 pixels. Zero leaves Qt's own spacing.
        if (par.lineSpacing > 0 && par.lineMultiple)
            format.setLineHeight(par.lineSpacing * 100.0 / 240.0, QTextBlockFormat::ProportionalHeight);
        else if (par.lineSpacing > 0)
            format.setLineHeight(twipsToPixels(par.lineSpacing), QTextBlockFormat::MinimumHeight);
        else if (par.lineSpacing < 0)
            format.setLineHeight(twipsToPixels(-par.lineSpacing), QTextBlockFormat::FixedHeight);
        current.format = format;
        current.list = par.list;
    }

    // Writes one finished paragraph, into the waiting empty block if there is one and else into a
    // new block. topLevel is false for the second and later paragraphs of a table cell, which
    // leave the block flag and the running list of the surrounding text alone.
    void emitParagraph(const Paragraph &p, QTextCursor &cursor, bool topLevel)
    {
        if (m_blockUsable && topLevel)
            cursor.setBlockFormat(p.format);
        else
            cursor.insertBlock(p.format, QTextCharFormat());
        if (topLevel)
            m_blockUsable = false;
        // An image format describes a picture and not text, so a paragraph that opens with one
        // gets a plain character format for its block.
        if (!p.runs.empty())
            cursor.setBlockCharFormat(p.runs.front().format.isImageFormat() ? QTextCharFormat() : p.runs.front().format);
        for (const Run &run : p.runs) {
            if (run.format.isImageFormat())
                cursor.insertImage(run.format.toImageFormat());
            else
                cursor.insertText(run.text, run.format);
        }
        if (topLevel) {
            // Neighbouring paragraphs of one kind share a QTextList, which keeps their numbers
            // running. A plain paragraph, a table or a change of kind ends the list: two numbered
            // paragraphs, a plain one and another numbered one show 1, 2 and then 1 again.
            if (p.list == ListKind::None) {
                m_list = nullptr;
            } else {
                if (!m_list || m_listKind != p.list) {
                    QTextListFormat lf;
                    lf.setStyle(p.list == ListKind::Bullet ? QTextListFormat::ListDisc : QTextListFormat::ListDecimal);
                    m_list = cursor.createList(lf);
                    m_listKind = p.list;
                } else {
                    m_list->add(cursor.block());
                }
            }
        }
    }

    QTextDocument *m_document;
    QTextCursor m_cursor;
    // True while the cursor stands in an empty block that the next paragraph should fill: in a new
    // document and right after a table. Without it a document would open with an empty paragraph
    // that its file does not have.
    bool m_blockUsable = true;
    // Set by a finished row and cleared by the next paragraph outside a table; while it is set,
    // endRow() may add to m_table.
    bool m_tableOpen = false;
    QTextTable *m_table = nullptr;
    // A cell of the row just made, noted for the reader to shade, since the builder does not know
    // the colour table.
    struct Shade {
        QTextTable *table;
        int row;
        int column;
    };
    std::vector<Shade> m_cellShades;
    QTextList *m_list = nullptr;
    ListKind m_listKind = ListKind::None;
    friend class Reader;
};

// Makes a table row of the gathered cells, as a further row of the open table or as the first row
// of a new one. A \row without cells adds nothing and leaves the table state as it was.
void Builder::endRow(const RowDef &row)
{
    if (!current.empty())
        rowCells.push_back({{std::move(current)}, {}, {}});
    current = {};
    if (!currentCell.paragraphs.empty())
        rowCells.push_back(std::move(currentCell));
    currentCell = {};
    if (rowCells.empty())
        return;
    const int columns = int(rowCells.size());
    m_list = nullptr;
    int tableRow = 0;
    // The number of columns decides. A row that joins the table takes over its column widths, left
    // margin and padding; the row's own definition then serves for borders and shading.
    if (m_tableOpen && m_table && m_table->columns() == columns) {
        m_table->appendRows(1);
        tableRow = m_table->rows() - 1;
    } else {
        QTextTableFormat format;
        format.setBorder(0);
        format.setBorderCollapse(true);
        format.setCellSpacing(0);
        format.setCellPadding(twipsToPixels(row.gap));
        format.setLeftMargin(twipsToPixels(row.left));
        QList<QTextLength> widths;
        int left = row.left;
        for (int i = 0; i < columns; ++i) {
            // \cellx gives right edges, so a width is the distance from the edge before: edges
            // 1440 and 4320 from a left of 0 give 96 and 192 pixels. A column without a definition
            // gets one inch, and edges that do not rise still give one pixel, as Qt needs a
            // positive width.
            const int right = i < int(row.cells.size()) ? row.cells[std::size_t(i)].right : left + 1440;
            widths.push_back(QTextLength(QTextLength::FixedLength, twipsToPixels(std::max(right - left, 15))));
            left = std::max(right, left + 15);
        }
        format.setColumnWidthConstraints(widths);
        if (m_blockUsable && m_cursor.block().previous().isValid() == false && m_cursor.block().length() <= 1) {
            // The table opens the document: no empty paragraph before it.
        }
        m_table = m_cursor.insertTable(1, columns, format);
        m_blockUsable = false;
    }
    for (int c = 0; c < columns; ++c) {
        QTextTableCell cell = m_table->cellAt(tableRow, c);
        QTextTableCellFormat cellFormat = cell.format().toTableCellFormat();
        if (c < int(row.cells.size())) {
            const CellDef &def = row.cells[std::size_t(c)];
            // The bit picks the side in borderSides and the index its place in borderWidth. A side
            // that is on gets at least one pixel, so a width of 10 twips, two thirds of a pixel,
            // is still drawn.
            const auto side = [&](int bit, int index) {
                return (def.borderSides & bit) ? std::max(1.0, twipsToPixels(def.borderWidth[index])) : 0.0;
            };
            cellFormat.setTopBorder(side(BorderTop, 0));
            cellFormat.setBottomBorder(side(BorderBottom, 1));
            cellFormat.setLeftBorder(side(BorderLeft, 2));
            cellFormat.setRightBorder(side(BorderRight, 3));
            for (auto f : {&QTextTableCellFormat::setTopBorderStyle, &QTextTableCellFormat::setBottomBorderStyle,
                           &QTextTableCellFormat::setLeftBorderStyle, &QTextTableCellFormat::setRightBorderStyle})
                (cellFormat.*f)(QTextFrameFormat::BorderStyle_Solid);
            for (auto f : {&QTextTableCellFormat::setTopBorderBrush, &QTextTableCellFormat::setBottomBorderBrush,
                           &QTextTableCellFormat::setLeftBorderBrush, &QTextTableCellFormat::setRightBorderBrush})
                (cellFormat.*f)(QBrush(Qt::black));
        }
        const Cell &source = rowCells[std::size_t(c)];
        if (!source.name.isEmpty())
            cellFormat.setProperty(kCellName, source.name);
        if (!source.formula.isEmpty())
            cellFormat.setProperty(kCellFormula, source.formula);
        m_cellShades.push_back({m_table, tableRow, c});
        QTextCursor cursor = cell.firstCursorPosition();
        // A new cell already holds one block. The first paragraph fills it and later ones open
        // blocks of their own; otherwise each filled cell would begin with an empty line.
        bool first = true;
        for (const Paragraph &p : source.paragraphs) {
            if (first) {
                // The cell's first block character is the cell itself: its character
                // format is the cell's format, set below.
                cursor.setBlockFormat(p.format);
                for (const Run &run : p.runs) {
                    if (run.format.isImageFormat())
                        cursor.insertImage(run.format.toImageFormat());
                    else
                        cursor.insertText(run.text, run.format);
                }
                first = false;
            } else {
                emitParagraph(p, cursor, false);
            }
        }
        cell.setFormat(cellFormat);
    }
    rowCells.clear();
    // Making a table moves the cursor into its first cell. Qt keeps an empty block behind a table,
    // so the cursor goes there, and the next paragraph fills that block instead of adding one.
    m_cursor.movePosition(QTextCursor::End);
    m_blockUsable = true;
    m_tableOpen = true;
}

// Holds the state of one reading and is used once. run() splits the input into braces, control
// words and characters, controlWord() changes the state, and text() delivers decoded characters.
// Bytes wait in m_pendingBytes until something comes that may change their font or destination, so
// flushBytes() has to run before any such change.
class Reader {
public:
    Reader(const QByteArray &data, RichDocument &document)
        : m_data(data), m_document(document), m_builders{Builder(document.body()), Builder(document.header()), Builder(document.footer())}
    {
    }

    bool run(QString *error, RtfPageWords *pageWords);

private:
    // Ends the reading from any depth; run() catches the exception. LoadRtf() and LoadRtfFile()
    // put the reason into the middle of a sentence, so it is written without a capital letter or a
    // full stop.
    [[noreturn]] void fail(const QString &reason) { throw orv::Exception(reason); }

    Builder &builder() { return m_builders[m_state.target]; }
    void controlWord(const QByteArray &word, bool hasParam, int param);
    void text(const QString &text);
    void textByte(char byte);
    void flushBytes();
    void endGroup();
    QColor colour(int index) const
    {
        // Entry 0 is the automatic colour and counts as no colour, like an index outside the table
        // or an entry without values. Callers test isValid() and then clear the colour or leave it
        // unset.
        return index > 0 && index < int(m_colours.size()) ? m_colours[std::size_t(index)] : QColor();
    }
    void setFont(int index);
    void finishPicture();
    int codePage() const;
    // A paragraph listed through \ls is numbered when its list text starts with a digit.
    void settleList()
    {
        // Has to run before the builder copies par.list at the end of a paragraph or cell. The
        // list tables are skipped, so \ls alone does not tell the kind: "3." makes it Decimal, a
        // bullet sign or no text makes it Bullet. Clearing the text keeps it from deciding for a
        // later paragraph.
        ParState &par = m_state.par;
        if (par.listFromOverride && par.list == ListKind::None) {
            const QString t = m_listText.trimmed();
            par.list = !t.isEmpty() && t.at(0).isDigit() ? ListKind::Decimal : ListKind::Bullet;
        }
        m_listText.clear();
    }

    // Held by reference: the bytes must outlive the reader.
    const QByteArray &m_data;
    RichDocument &m_document;
    Builder m_builders[3];
    // One saved state for each open group, so its size is the nesting depth.
    std::vector<GroupState> m_stack;
    GroupState m_state;
    ByteDecoder m_decoder;
    // Raw bytes that are decoded together, so that a character of more than one byte is not torn
    // apart.
    QByteArray m_pendingBytes;
    int m_skipChars = 0;
    int m_docCodePage = 1252;
    int m_defaultFont = 0;
    // fonts
    struct Font {
        QString name;
        int charset = 0;
    };
    std::map<int, Font> m_fonts;
    // The number of the font entry being read, or -1 when none is open.
    int m_fontIndex = -1;
    QString m_fontName;
    int m_fontCharset = 0;
    // colours
    std::vector<QColor> m_colours;
    int m_red = 0, m_green = 0, m_blue = 0;
    // Tells an entry without values, the automatic colour, from an explicit black; in both the
    // three parts are 0.
    bool m_colourSet = false;
    // tables
    RowDef m_row;
    CellDef m_cellDef;
    // pictures
    QByteArray m_pictBytes;
    // The first hex digit of a picture byte while the second is awaited, else -1.
    int m_pictNibble = -1;
    PictureKind m_pictKind = PictureKind::Png;
    bool m_pictKnown = false;
    bool m_pictDib = false;
    int m_picw = 0, m_pich = 0, m_picwGoal = 0, m_pichGoal = 0, m_scaleX = 100, m_scaleY = 100;
    QString m_destText; // collected text of fldinst, cell names, list text
    QString m_listText;
    RtfPageWords m_page;
    int m_fieldIds = 0;
    bool m_sawRtf = false;
};

// The charset of the current font goes first and the document's code page second. The answer holds
// for the font of the moment, so waiting bytes must be decoded before a \f takes effect.
int Reader::codePage() const
{
    auto it = m_fonts.find(m_state.font);
    if (it != m_fonts.end()) {
        if (it->second.charset == 2)
            return 1252; // symbol fonts: the byte is the glyph
        if (const int cp = codePageOfCharset(it->second.charset))
            return cp;
    }
    return m_docCodePage;
}

// Decodes the waiting bytes in the font, format and destination now in force. Run too late, after
// a \f for instance, it would read the earlier text in the new font's code page and give it the
// new format.
void Reader::flushBytes()
{
    if (m_pendingBytes.isEmpty())
        return;
    const QString decoded = m_decoder.decode(m_pendingBytes, codePage());
    m_pendingBytes.clear();
    text(decoded);
}

void Reader::textByte(char byte)
{
    if (m_skipChars > 0) {
        --m_skipChars;
        return;
    }
    m_pendingBytes.append(byte);
}

// Delivers decoded characters to the destination in force. Document text first has its format
// brought to one normal form, then gets the properties of its merge field, and then joins the last
// run or starts a new one. Characters for a skipped group, a colour table, a picture or a list
// definition are dropped.
void Reader::text(const QString &raw)
{
    // Control characters other than the tab carry nothing in a document (and none could be
    // written back): they are left out wherever they come from, raw bytes or escapes.
    QString t = raw;
    t.removeIf([](QChar c) { return c.unicode() < 0x20 && c != QLatin1Char('\t'); });
    if (t.isEmpty())
        return;
    switch (m_state.dest) {
    case Dest::Text: {
        Builder &b = builder();
        QTextCharFormat format = m_state.chr;
        if (!format.hasProperty(QTextFormat::FontFamilies)) {
            // Text before any \f is in the document's default font; with none named, in
            // the font a written document names for such text.
            auto font = m_fonts.find(m_defaultFont);
            if (font != m_fonts.end() && !font->second.name.isEmpty())
                format.setFontFamilies({font->second.name});
            else
                format.setFontFamilies({m_document.body()->defaultFont().family().isEmpty()
                                            ? QStringLiteral("Arial")
                                            : m_document.body()->defaultFont().family()});
        }
        // A property switched off is no property: "\b0" and no "\b" are one format, so
        // that runs differing only so are one run, as they are once written and read.
        if (format.fontWeight() < QFont::DemiBold)
            format.clearProperty(QTextFormat::FontWeight);
        else
            format.setFontWeight(QFont::Bold);
        for (const int property : {int(QTextFormat::FontItalic), int(QTextFormat::FontStrikeOut)})
            if (!format.boolProperty(property))
                format.clearProperty(property);
        if (!format.fontUnderline()) {
            format.clearProperty(QTextFormat::FontUnderline);
            format.clearProperty(QTextFormat::TextUnderlineStyle);
        }
        if (format.verticalAlignment() == QTextCharFormat::AlignNormal)
            format.clearProperty(QTextFormat::TextVerticalAlignment);
        // Text in the result of a MERGEFIELD is marked with the field's name; the result of
        // another kind of field goes in as ordinary text. A quoted name runs to its closing quote,
        // so MERGEFIELD "Claim No" followed by switches gives Claim No; an unquoted name ends at
        // the first space.
        if (m_state.fieldResult && m_state.field) {
            const QString instruction = m_state.field->instruction.trimmed();
            if (instruction.startsWith(QLatin1String("MERGEFIELD"), Qt::CaseInsensitive)) {
                QString name = instruction.mid(10).trimmed();
                if (name.startsWith(QLatin1Char('"'))) {
                    const qsizetype end = name.indexOf(QLatin1Char('"'), 1);
                    name = name.mid(1, end < 0 ? -1 : end - 1);
                } else {
                    const qsizetype end = name.indexOf(QLatin1Char(' '));
                    if (end >= 0)
                        name = name.left(end);
                }
                if (!name.isEmpty()) {
                    format.setProperty(kFieldName, name);
                    format.setProperty(kFieldId, m_state.field->id);
                    if (m_state.field->automatic)
                        format.setProperty(kFieldAutomatic, true);
                }
            }
        }
        if (!b.current.runs.empty() && !b.current.runs.back().format.isImageFormat() && b.current.runs.back().format == format)
            b.current.runs.back().text += t;
        else
            b.current.runs.push_back({t, format});
        break;
    }
    case Dest::FontTable:
        m_fontName += t;
        break;
    case Dest::FieldInst:
        if (m_state.field)
            m_state.field->instruction += t;
        break;
    case Dest::ListText:
        m_listText += t;
        break;
    case Dest::CellName:
    case Dest::CellFormula:
        m_destText += t;
        break;
    default:
        break;
    }
}

// The number is kept even when the font table does not have it, as codePage() looks it up later.
// The family changes just for a font with a name; otherwise the earlier family stays.
void Reader::setFont(int index)
{
    m_state.font = index;
    auto it = m_fonts.find(index);
    if (it != m_fonts.end() && !it->second.name.isEmpty())
        m_state.chr.setFontFamilies({it->second.name});
}

// Makes an image run of the collected bytes. endGroup() calls it after going back to the outer
// state, so the picture lands in the paragraph that surrounds its group. Without a kind word or
// without data nothing is added.
void Reader::finishPicture()
{
    if (!m_pictKnown || m_pictBytes.isEmpty())
        return;
    QByteArray bytes = m_pictBytes;
    if (m_pictDib) {
        // A device-independent bitmap is a BMP file without its file header.
        if (bytes.size() < 40)
            return;
        const auto u32 = [&](int at) {
            return quint32(quint8(bytes[at])) | quint32(quint8(bytes[at + 1])) << 8 | quint32(quint8(bytes[at + 2])) << 16 |
                   quint32(quint8(bytes[at + 3])) << 24;
        };
        const quint32 headerSize = u32(0);
        const int bitCount = quint8(bytes[14]) | quint8(bytes[15]) << 8;
        quint32 colours = bytes.size() >= 36 ? u32(32) : 0;
        // A count of 0 stands for the full palette of a picture with up to 8 bits per pixel: 4
        // bits mean 16 entries.
        if (colours == 0 && bitCount <= 8)
            colours = 1u << bitCount;
        // The pixels begin after the file header, the bitmap's own header and four bytes for each
        // palette entry: 14 + 40 + 256 * 4 = 1078 for a full palette. The limits keep damaged
        // values from overflowing the sum.
        const quint32 offset = 14 + std::min<quint32>(headerSize, 1024) + std::min<quint32>(colours, 256) * 4;
        QByteArray file("BM");
        const quint32 size = quint32(bytes.size()) + 14;
        // File size, reserved field and pixel offset, low byte first: 12 bytes that complete the
        // 14-byte file header begun with "BM".
        for (quint32 v : {size, 0u, offset})
            for (int i = 0; i < 4; ++i)
                file.append(char((v >> (8 * i)) & 0xFF));
        file.resize(14);
        file.append(bytes);
        bytes = file;
    }
    // The shown size: the goal size in twips, scaled; else the picture's own size.
    double w = m_picwGoal, h = m_pichGoal;
    if (w <= 0 || h <= 0) {
        if (m_pictKind == PictureKind::Wmf || m_pictKind == PictureKind::Emf) {
            w = m_picw * 1440.0 / 2540.0; // hundredths of a millimetre
            h = m_pich * 1440.0 / 2540.0;
        } else {
            // A bitmap without a goal size is taken at the layout's 96 dots per inch, so 200
            // pixels become 3000 twips.
            QImage image;
            if (image.loadFromData(bytes)) {
                w = image.width() * kTwipsPerPixel;
                h = image.height() * kTwipsPerPixel;
            }
        }
    }
    // The scales are percentages: a goal of 2880 twips at 50 gives 1440. Whatever the numbers in
    // the input, the shown size stays between one pixel and 50 inches.
    w = w * std::clamp(m_scaleX, 1, 1000) / 100.0;
    h = h * std::clamp(m_scaleY, 1, 1000) / 100.0;
    w = std::clamp(w, 15.0, 1440.0 * 50);
    h = std::clamp(h, 15.0, 1440.0 * 50);
    // Insert through a scratch document so that the image format and resource are made
    // the one way; the run carries the format, the resource goes to the target document.
    QTextImageFormat format;
    {
        QTextDocument scratch;
        QTextCursor cursor(&scratch);
        if (!RichDocument::insertPicture(cursor, bytes, m_pictKind, QSizeF(w, h)))
            return; // bytes that are no picture: nothing is shown
        format = scratch.begin().begin().fragment().charFormat().toImageFormat();
        // The scratch document takes its resources with it at the end of this block, so the image
        // is first added to the target document under the same name.
        const QVariant image = scratch.resource(QTextDocument::ImageResource, QUrl(format.name()));
        builder().document()->addResource(QTextDocument::ImageResource, QUrl(format.name()), image);
    }
    builder().current.runs.push_back({QString(QChar::ObjectReplacementCharacter), format});
}

// Goes back to the outer state and then completes what the closed group was for. Where a case
// compares with the outer destination, a group nested within the same destination ends nothing; a
// picture, for instance, is finished at its own brace and not at an inner one.
void Reader::endGroup()
{
    flushBytes();
    const GroupState inner = m_state;
    m_state = m_stack.back();
    m_stack.pop_back();
    m_skipChars = 0;
    switch (inner.dest) {
    case Dest::FontTable:
        // Done without comparing destinations, because a font may have a group of its own inside
        // the table. Fonts listed without groups are stored when the next \f opens another entry,
        // and the last of them here.
        if (m_fontIndex >= 0 && !m_fontName.isEmpty()) {
            QString name = m_fontName.trimmed();
            if (name.endsWith(QLatin1Char(';')))
                name.chop(1);
            m_fonts[m_fontIndex] = {name.trimmed(), m_fontCharset};
            m_fontName.clear();
            m_fontIndex = -1;
        }
        break;
    case Dest::ListDef:
        // The kind was found in the inner group, whose state is gone by now, so it is handed to
        // the paragraph state outside.
        if (m_state.dest != Dest::ListDef)
            m_state.par.list = inner.par.list;
        break;
    case Dest::Picture:
        if (m_state.dest != Dest::Picture) {
            const GroupState saved = m_state;
            finishPicture();
            m_state = saved;
        }
        break;
    case Dest::CellName:
        if (m_state.dest != Dest::CellName)
            builder().currentCell.name = m_destText.trimmed(), m_destText.clear();
        break;
    case Dest::CellFormula:
        if (m_state.dest != Dest::CellFormula)
            builder().currentCell.formula = m_destText.trimmed(), m_destText.clear();
        break;
    default:
        break;
    }
    // The group of a page header or footer has closed. Text after its last \par still waits in
    // that builder and is written with the paragraph state of the closed group.
    if (inner.target != m_state.target)
        m_builders[inner.target].finish(inner.par);
}

// Acts on one control word. Special destinations come first and return, as the same word can mean
// something else there: \f opens an entry in the font table but changes the font in text. A word
// that no branch knows does nothing.
void Reader::controlWord(const QByteArray &word, bool hasParam, int param)
{
    // For switches: \b without a number means on and \b0 off. Measures use param, which is 0 when
    // no number was given.
    const int p = hasParam ? param : 1;
    Builder &b = builder();
    ParState &par = m_state.par;
    QTextCharFormat &chr = m_state.chr;

    // Destinations first: they change where the group's text goes.
    if (m_state.dest == Dest::Skip)
        return;
    if (m_state.dest == Dest::Picture) {
        if (word == "pngblip")
            m_pictKind = PictureKind::Png, m_pictKnown = true;
        else if (word == "jpegblip")
            m_pictKind = PictureKind::Jpeg, m_pictKnown = true;
        else if (word == "dibitmap")
            m_pictKind = PictureKind::Bmp, m_pictKnown = true, m_pictDib = true;
        else if (word == "wmetafile")
            m_pictKind = PictureKind::Wmf, m_pictKnown = true;
        else if (word == "emfblip")
            m_pictKind = PictureKind::Emf, m_pictKnown = true;
        else if (word == "picw")
            m_picw = param;
        else if (word == "pich")
            m_pich = param;
        else if (word == "picwgoal")
            m_picwGoal = param;
        else if (word == "pichgoal")
            m_pichGoal = param;
        else if (word == "picscalex")
            m_scaleX = param;
        else if (word == "picscaley")
            m_scaleY = param;
        return;
    }
    if (m_state.dest == Dest::ColorTable) {
        if (word == "red")
            m_red = std::clamp(param, 0, 255), m_colourSet = true;
        else if (word == "green")
            m_green = std::clamp(param, 0, 255), m_colourSet = true;
        else if (word == "blue")
            m_blue = std::clamp(param, 0, 255), m_colourSet = true;
        return;
    }
    // A font name beyond Latin-1 (as the writer writes one) holds \u characters.
    if (m_state.dest == Dest::FontTable && word != "u" && word != "uc") {
        if (word == "f") {
            if (m_fontIndex >= 0 && !m_fontName.isEmpty()) {
                m_fonts[m_fontIndex] = {m_fontName.trimmed().remove(QLatin1Char(';')).trimmed(), m_fontCharset};
            }
            m_fontIndex = param;
            m_fontName.clear();
            m_fontCharset = 0;
        } else if (word == "fcharset") {
            m_fontCharset = param;
        } else if (word == "panose" || word == "falt") {
            // names of other fonts: not ours
        }
        return;
    }
    if (m_state.dest == Dest::ListDef) {
        // \pnlvlbody leaves a bullet that was already found and otherwise means numbering, while
        // \pndec means numbering in any case. The texts around the number are skipped, as Qt draws
        // the marks itself.
        if (word == "pnlvlblt")
            par.list = ListKind::Bullet;
        else if (word == "pndec" || word == "pnlvlbody")
            par.list = par.list == ListKind::Bullet && word == "pnlvlbody" ? ListKind::Bullet : ListKind::Decimal;
        else if (word == "pntxtb" || word == "pntxta")
            m_state.dest = Dest::Skip;
        return;
    }

    if (word == "rtf") {
        m_sawRtf = true;
    } else if (word == "fonttbl") {
        m_state.dest = Dest::FontTable;
    } else if (word == "colortbl") {
        m_state.dest = Dest::ColorTable;
        m_colours.clear();
    } else if (word == "stylesheet" || word == "info" || word == "nonshppict" || word == "objclass" ||
               word == "themedata" || word == "xmlnstbl" || word == "listtable" || word == "listoverridetable" ||
               word == "rsidtbl" || word == "generator" || word == "pgdsctbl" || word == "revtbl" || word == "filetbl" ||
               word == "latentstyles" || word == "datastore" || word == "colorschememapping") {
        m_state.dest = Dest::Skip;
    } else if (word == "pict") {
        m_state.dest = Dest::Picture;
        // These values are kept in the reader and not in the group, so they are reset for each
        // picture; otherwise one without a goal size would take the size of the picture before it.
        m_pictBytes.clear();
        m_pictNibble = -1;
        m_pictKnown = false;
        m_pictDib = false;
        m_picw = m_pich = m_picwGoal = m_pichGoal = 0;
        m_scaleX = m_scaleY = 100;
    } else if (word == "header" || word == "headerl" || word == "headerr" || word == "headerf") {
        // The header words for left, right and first pages all lead to the one page header. The
        // paragraph state starts afresh so that the body's indents and tabs do not reach it; the
        // closing brace brings them back.
        m_state.target = 1;
        m_state.par = {};
    } else if (word == "footer" || word == "footerl" || word == "footerr" || word == "footerf") {
        m_state.target = 2;
        m_state.par = {};
    } else if (word == "field") {
        // A new state for the groups inside this one to share. The result flag is cleared so that
        // a field within another field's result is not taken for result text before its own
        // \fldrslt.
        m_state.field = std::make_shared<FieldState>();
        m_state.field->id = 1000000 + ++m_fieldIds;
        m_state.fieldResult = false;
    } else if (word == "orvfldauto") {
        if (m_state.field)
            m_state.field->automatic = true;
    } else if (word == "fldinst") {
        m_state.dest = Dest::FieldInst;
    } else if (word == "fldrslt") {
        m_state.fieldResult = true;
    } else if (word == "pntext" || word == "listtext") {
        // The written-out mark of a list paragraph, such as "3.". It stays out of the document,
        // where Qt draws its own marks, and serves settleList() alone.
        m_state.dest = Dest::ListText;
        m_listText.clear();
    } else if (word == "pn") {
        m_state.dest = Dest::ListDef;
    } else if (word == "orvcellname") {
        m_state.dest = Dest::CellName;
        m_destText.clear();
    } else if (word == "orvcellformula") {
        m_state.dest = Dest::CellFormula;
        m_destText.clear();
    }
    // ---- document ----
    else if (word == "ansicpg") {
        m_docCodePage = param > 0 ? param : 1252;
    } else if (word == "deff") {
        m_defaultFont = param;
    } else if (word == "uc") {
        m_state.ucSkip = std::clamp(param, 0, 10);
    } else if (word == "u") {
        int code = param;
        if (code < 0)
            code += 65536;
        flushBytes();
        text(QString(QChar(char16_t(code & 0xFFFF))));
        m_skipChars = m_state.ucSkip;
    } else if (word == "paperw") {
        m_page.paperWidth = param;
    } else if (word == "paperh") {
        m_page.paperHeight = param;
    } else if (word == "margl") {
        m_page.marginLeft = param;
    } else if (word == "margr") {
        m_page.marginRight = param;
    } else if (word == "margt") {
        m_page.marginTop = param;
    } else if (word == "margb") {
        m_page.marginBottom = param;
    }
    // ---- characters ----
    else if (word == "plain") {
        // \plain goes back to 12 points and to the default font. setFont() also makes that font
        // decide the code page of the bytes that follow.
        chr = QTextCharFormat();
        chr.setFontPointSize(12);
        setFont(m_defaultFont);
    } else if (word == "b") {
        chr.setFontWeight(p ? QFont::Bold : QFont::Normal);
    } else if (word == "i") {
        chr.setFontItalic(p != 0);
    } else if (word == "ul" || word == "uld" || word == "uldb" || word == "ulw" || word == "uldash") {
        chr.setFontUnderline(p != 0);
    } else if (word == "ulnone") {
        chr.setFontUnderline(false);
    } else if (word == "strike" || word == "striked") {
        chr.setFontStrikeOut(p != 0);
    } else if (word == "fs") {
        // \fs counts half points, so \fs24 is 12 points; the limits keep the size between 1 and
        // 1638 points.
        chr.setFontPointSize(std::clamp(hasParam ? param : 24, 2, 3276) / 2.0);
    } else if (word == "f") {
        setFont(param);
    } else if (word == "cf") {
        const QColor c = colour(param);
        if (c.isValid())
            chr.setForeground(c);
        else
            chr.clearForeground();
    } else if (word == "cb" || word == "highlight" || word == "chcbpat") {
        const QColor c = colour(param);
        if (c.isValid())
            chr.setBackground(c);
        else
            chr.clearBackground();
    } else if (word == "super") {
        chr.setVerticalAlignment(QTextCharFormat::AlignSuperScript);
    } else if (word == "sub") {
        chr.setVerticalAlignment(QTextCharFormat::AlignSubScript);
    } else if (word == "nosupersub") {
        chr.setVerticalAlignment(QTextCharFormat::AlignNormal);
    }
    // ---- special characters ----
    else if (word == "par" || word == "sect") {
        flushBytes();
        // The list kind has to be settled before endParagraph() copies it. The rest of the
        // paragraph state stays in force for the next paragraph, as RTF has it until a \pard; the
        // page break alone is taken back.
        settleList();
        b.endParagraph(par);
        par.breakBefore = false;
    } else if (word == "line") {
        // Qt breaks the line at this character without beginning a new paragraph.
        text(QString(QChar::LineSeparator));
    } else if (word == "tab") {
        text(QStringLiteral("\t"));
    } else if (word == "page") {
        flushBytes();
        // Text gathered so far is ended as a paragraph before the break. Without any, just the
        // coming paragraph is marked, so that no empty one is left at the foot of the page.
        if (!b.current.empty()) {
            b.endParagraph(par);
        }
        par.breakBefore = true;
        b.current.format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
    } else if (word == "emdash") {
        text(QString(QChar(0x2014)));
    } else if (word == "endash") {
        text(QString(QChar(0x2013)));
    } else if (word == "bullet") {
        text(QString(QChar(0x2022)));
    } else if (word == "lquote") {
        text(QString(QChar(0x2018)));
    } else if (word == "rquote") {
        text(QString(QChar(0x2019)));
    } else if (word == "ldblquote") {
        text(QString(QChar(0x201C)));
    } else if (word == "rdblquote") {
        text(QString(QChar(0x201D)));
    }
    // ---- paragraphs ----
    else if (word == "pard") {
        // This also ends membership of a table, so a paragraph in a cell needs its \intbl again
        // after a \pard.
        par = ParState{};
    } else if (word == "ql") {
        par.format.setAlignment(Qt::AlignLeft);
    } else if (word == "qc") {
        par.format.setAlignment(Qt::AlignHCenter);
    } else if (word == "qr") {
        par.format.setAlignment(Qt::AlignRight);
    } else if (word == "qj") {
        par.format.setAlignment(Qt::AlignJustify);
    } else if (word == "li") {
        par.format.setLeftMargin(twipsToPixels(param));
    } else if (word == "ri") {
        par.format.setRightMargin(twipsToPixels(param));
    } else if (word == "fi") {
        par.format.setTextIndent(twipsToPixels(param));
    } else if (word == "sb") {
        par.format.setTopMargin(twipsToPixels(param));
    } else if (word == "sa") {
        par.format.setBottomMargin(twipsToPixels(param));
    } else if (word == "sl") {
        par.lineSpacing = param;
    } else if (word == "slmult") {
        par.lineMultiple = param != 0;
    } else if (word == "pagebb") {
        par.breakBefore = p != 0;
    } else if (word == "tqc") {
        par.pendingTabType = 1;
    } else if (word == "tqr") {
        par.pendingTabType = 2;
    } else if (word == "tqdec") {
        par.pendingTabType = 3;
    } else if (word == "tldot") {
        par.pendingLeader = 1;
    } else if (word == "tlhyph") {
        par.pendingLeader = 2;
    } else if (word == "tlul") {
        par.pendingLeader = 3;
    } else if (word == "tlth") {
        par.pendingLeader = 4;
    } else if (word == "tleq") {
        par.pendingLeader = 5;
    } else if (word == "tx" || word == "tb") {
        static constexpr QTextOption::TabType kTypes[] = {QTextOption::LeftTab, QTextOption::CenterTab, QTextOption::RightTab,
                                                          QTextOption::DelimiterTab};
        // The words for type and leader stand before the position they belong to:
        // \tqr\tldot\tx9360 makes a right tab at 624 pixels and the leader entry "9360:1". Both
        // are reset below so that they do not pass to the next tab.
        QTextOption::Tab tab(twipsToPixels(param), kTypes[par.pendingTabType],
                             par.pendingTabType == 3 ? QChar(QLatin1Char('.')) : QChar());
        if (par.tabs.size() < 64)
            par.tabs.push_back(tab);
        if (par.pendingLeader)
            par.leaders.push_back(QStringLiteral("%1:%2").arg(param).arg(par.pendingLeader));
        par.pendingTabType = 0;
        par.pendingLeader = 0;
    } else if (word == "brdrt" || word == "brdrb" || word == "brdrl" || word == "brdrr" || word == "box") {
        static const std::map<QByteArray, int> sides{
            {"brdrt", BorderTop}, {"brdrb", BorderBottom}, {"brdrl", BorderLeft}, {"brdrr", BorderRight}, {"box", BorderBox}};
        par.borderSides |= sides.at(word);
        // Says whom a following \brdrw belongs to: 0 for the paragraph, else the cell side named
        // last.
        m_state.borderTarget = 0;
    } else if (word == "clbrdrt" || word == "clbrdrb" || word == "clbrdrl" || word == "clbrdrr") {
        static const std::map<QByteArray, int> sides{{"clbrdrt", 1}, {"clbrdrb", 2}, {"clbrdrl", 3}, {"clbrdrr", 4}};
        m_state.borderTarget = sides.at(word);
        // Sides are numbered from 1, so the shift gives the BorderSide bit: \clbrdrl is 3 and
        // gives 4, BorderLeft. The width is one pixel until a \brdrw sets another.
        m_cellDef.borderSides |= 1 << (m_state.borderTarget - 1);
        m_cellDef.borderWidth[m_state.borderTarget - 1] = 15;
    } else if (word == "brdrw") {
        const int w = std::clamp(param, 0, 1440);
        if (m_state.borderTarget == 0)
            par.borderWidth = w;
        else
            m_cellDef.borderWidth[m_state.borderTarget - 1] = w;
    } else if (word == "brdrnone") {
        if (m_state.borderTarget > 0)
            m_cellDef.borderSides &= ~(1 << (m_state.borderTarget - 1));
    } else if (word == "ls") {
        // \ls points into a list table that is not read, so it is just noted here and settleList()
        // finds the kind from the list text. A kind that is already known goes first.
        if (par.list == ListKind::None && param > 0)
            par.listFromOverride = true;
    }
    // ---- tables ----
    else if (word == "trowd") {
        m_row = RowDef{};
        m_cellDef = CellDef{};
    } else if (word == "trgaph") {
        m_row.gap = std::clamp(param, 0, 1440);
    } else if (word == "trleft") {
        m_row.left = std::clamp(param, -14400, 14400);
    } else if (word == "clcbpat") {
        m_cellDef.shadeColour = param;
    } else if (word == "clshdng") {
        m_cellDef.shadePercent = std::clamp(param, 0, 10000);
    } else if (word == "cellx") {
        // \cellx ends a definition: the border and shading words before it were for this cell, and
        // the next cell starts clean. Definitions after the 63rd are dropped, and endRow() gives
        // such columns a width of one inch.
        m_cellDef.right = std::clamp(param, -14400, 1440 * 60);
        if (m_row.cells.size() < 63)
            m_row.cells.push_back(m_cellDef);
        m_cellDef = CellDef{};
    } else if (word == "intbl") {
        par.inTable = true;
    } else if (word == "cell" || word == "nestcell") {
        flushBytes();
        settleList();
        b.endCell(par);
    } else if (word == "row" || word == "nestrow") {
        flushBytes();
        // Shading goes on after the row is made: the builder records the cells.
        b.m_cellShades.clear();
        b.endRow(m_row);
        for (std::size_t i = 0; i < b.m_cellShades.size(); ++i) {
            const auto &shade = b.m_cellShades[i];
            const std::size_t column = std::size_t(shade.column);
            if (column >= m_row.cells.size())
                continue;
            const CellDef &def = m_row.cells[column];
            QColor c = colour(def.shadeColour);
            if (!c.isValid() && def.shadePercent > 0) {
                // The shading counts hundredths of a percent of black: 2500 gives 255 - 63 = 192,
                // a light grey. It is used when the cell has no valid colour.
                const int grey = 255 - 255 * def.shadePercent / 10000;
                c = QColor(grey, grey, grey);
            }
            if (!c.isValid())
                continue;
            QTextTableCell cell = shade.table->cellAt(shade.row, shade.column);
            // Starts from the cell's present format, so that the borders, name and formula set by
            // endRow() are kept.
            QTextTableCellFormat f = cell.format().toTableCellFormat();
            f.setBackground(c);
            cell.setFormat(f);
        }
        b.m_cellShades.clear();
    }
}

// Reads up to the brace that closes the document's own group and ignores what follows it. On
// failure the document is emptied, the reason is handed over and pageWords stays untouched.
bool Reader::run(QString *error, RtfPageWords *pageWords)
{
    try {
        const char *p = m_data.constData();
        const char *end = p + m_data.size();
        // Leading white space is allowed; then the document must open with {\rtf.
        while (p < end && (*p == ' ' || *p == '\r' || *p == '\n' || *p == '\t'))
            ++p;
        if (end - p < 5 || std::strncmp(p, "{\\rtf", 5) != 0)
            fail(QStringLiteral("it is not an RTF document"));
        m_state.chr.setFontPointSize(12);
        bool closed = false;
        while (p < end && !closed) {
            const char c = *p++;
            if (c == '{') {
                flushBytes();
                // Every open group holds a copy of the whole state, so the limit also bounds the
                // memory that nested braces can take.
                if (int(m_stack.size()) >= kMaxRtfNesting)
                    fail(QStringLiteral("its groups are nested too deeply"));
                m_stack.push_back(m_state);
                m_skipChars = 0;
                // {\* ...}: a destination that a reader may skip unless it knows it.
                if (end - p >= 2 && p[0] == '\\' && p[1] == '*') {
                    // This looks ahead without using up the word: p stops at its backslash, and
                    // the main loop then reads it as an ordinary control word. In an unknown
                    // destination controlWord() ignores it, because Dest::Skip is already set.
                    p += 2;
                    while (p < end && (*p == ' ' || *p == '\r' || *p == '\n'))
                        ++p;
                    const char *w = p;
                    if (w < end && *w == '\\')
                        ++w;
                    const char *we = w;
                    while (we < end && std::isalpha(static_cast<unsigned char>(*we)) && we - w < 32)
                        ++we;
                    const QByteArray word(w, int(we - w));
                    // \shppict is known because it wraps the picture itself; \nonshppict, which
                    // holds a second copy for older readers, is skipped in controlWord(), so the
                    // picture comes in once.
                    static const QByteArray known[] = {"fldinst", "shppict", "orvcellname", "orvcellformula", "pn"};
                    if (std::find(std::begin(known), std::end(known), word) == std::end(known))
                        m_state.dest = Dest::Skip;
                }
            } else if (c == '}') {
                flushBytes();
                if (m_stack.empty()) {
                    closed = true;
                    break;
                }
                if (m_stack.size() == 1) {
                    // The document's own group closes: its last paragraph ends in the
                    // paragraph state it was written in.
                    settleList();
                    m_builders[m_state.target].finish(m_state.par);
                }
                endGroup();
                if (m_stack.empty())
                    closed = true;
            } else if (c == '\\') {
                if (p >= end)
                    break;
                const char n = *p;
                if (std::isalpha(static_cast<unsigned char>(n))) {
                    const char *w = p;
                    while (p < end && std::isalpha(static_cast<unsigned char>(*p))) {
                        ++p;
                        if (p - w > 32)
                            fail(QStringLiteral("it holds a control word that is too long"));
                    }
                    const QByteArray word(w, int(p - w));
                    bool hasParam = false;
                    bool negative = false;
                    long long value = 0;
                    if (p < end && *p == '-') {
                        negative = true;
                        ++p;
                    }
                    int digits = 0;
                    while (p < end && std::isdigit(static_cast<unsigned char>(*p))) {
                        // Ten digits always fit a long long, so the sum cannot overflow; the clamp
                        // below then brings 9999999999 down to INT_MAX.
                        if (++digits > 10)
                            fail(QStringLiteral("it holds a number that is too large"));
                        value = value * 10 + (*p - '0');
                        hasParam = true;
                        ++p;
                    }
                    // One space after a control word ends the word and belongs to it; a second one
                    // is text.
                    if (p < end && *p == ' ')
                        ++p;
                    const int param = int(std::clamp<long long>(negative ? -value : value, INT_MIN, INT_MAX));
                    if (word == "bin") {
                        flushBytes();
                        // Braces and backslashes within binary data mean nothing, so the data is
                        // passed over by its length in every destination. The length is compared
                        // with what is left before p moves, which keeps p from running past the
                        // end.
                        if (param < 0 || param > end - p)
                            fail(QStringLiteral("its binary data runs past its end"));
                        if (m_state.dest == Dest::Picture)
                            m_pictBytes.append(p, param);
                        p += param;
                        continue;
                    }
                    if (m_skipChars > 0 && word != "par") {
                        --m_skipChars;
                        continue;
                    }
                    flushBytes();
                    controlWord(word, hasParam, param);
                } else if (n == '\'') {
                    ++p;
                    if (end - p < 2)
                        fail(QStringLiteral("it ends in the middle of a character"));
                    const auto hex = [](char h) {
                        return h >= '0' && h <= '9' ? h - '0' : h >= 'a' && h <= 'f' ? h - 'a' + 10 : h >= 'A' && h <= 'F' ? h - 'A' + 10 : -1;
                    };
                    const int hi = hex(p[0]), lo = hex(p[1]);
                    // Both places are used up even when one is no hex digit; the character is then
                    // left out.
                    p += 2;
                    if (hi < 0 || lo < 0)
                        continue;
                    if (m_state.dest == Dest::Text || m_state.dest == Dest::FontTable || m_state.dest == Dest::FieldInst ||
                        m_state.dest == Dest::ListText || m_state.dest == Dest::CellName || m_state.dest == Dest::CellFormula)
                        textByte(char(hi * 16 + lo));
                } else {
                    ++p;
                    if (m_skipChars > 0) {
                        --m_skipChars;
                        continue;
                    }
                    flushBytes();
                    // Characters that would otherwise be syntax stand for themselves, \~ is a
                    // no-break space and \_ a no-break hyphen. A backslash before a line end means
                    // the same as \par.
                    switch (n) {
                    case '\\': case '{': case '}': text(QString(QChar(QLatin1Char(n)))); break;
                    case '~': text(QString(QChar(0xA0))); break;
                    case '_': text(QString(QChar(0x2011))); break;
                    case '-': break; // optional hyphen
                    case '\r': case '\n': controlWord("par", false, 0); break;
                    case '*': break;
                    default: break;
                    }
                }
            } else if (c == '\r' || c == '\n') {
                // line ends carry no meaning in RTF
            } else if (m_state.dest == Dest::Picture) {
                // Two digits make a byte: after "8" the nibble is kept, and "9" then appends 0x89.
                // Spaces and other characters between digits are passed over, and the kept digit
                // stays.
                const int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : c >= 'A' && c <= 'F' ? c - 'A' + 10 : -1;
                if (v < 0)
                    continue;
                if (m_pictNibble < 0) {
                    m_pictNibble = v;
                } else {
                    m_pictBytes.append(char(m_pictNibble * 16 + v));
                    m_pictNibble = -1;
                }
            } else if (m_state.dest == Dest::ColorTable) {
                // A semicolon ends an entry whether it had values or not, so that positions match
                // the numbers in \cf. In a table that opens with a semicolon and goes on with
                // \red255\green0\blue0; entry 0 is automatic and entry 1 is red.
                if (c == ';') {
                    m_colours.push_back(m_colourSet ? QColor(m_red, m_green, m_blue) : QColor());
                    m_red = m_green = m_blue = 0;
                    m_colourSet = false;
                }
            } else if (m_state.dest != Dest::Skip && m_state.dest != Dest::ListDef) {
                textByte(c);
            }
        }
        if (!closed)
            fail(QStringLiteral("it ends before its last group is closed"));
        // The test at the start compares just the first five characters. Input that opens with
        // {\rtfx passes it but has no \rtf word, and is refused here.
        if (!m_sawRtf)
            fail(QStringLiteral("it is not an RTF document"));
        flushBytes();
        // A builder that was finished when its group closed has nothing left, and the call then
        // does nothing.
        for (int t = 2; t >= 0; --t)
            m_builders[t].finish(t == 0 ? m_state.par : ParState{});
    } catch (const orv::Exception &e) {
        // What was built before the failure is thrown away, so that no caller shows half a
        // document.
        m_document.clear();
        if (error)
            *error = e.message();
        return false;
    }
    m_document.setPage(m_page.appliedTo(PageSetup{}));
    if (pageWords)
        *pageWords = m_page;
    if (error)
        error->clear();
    return true;
}

} // namespace

// Replaces the values whose words were found and holds them within limits: 1 to 50 inches for the
// paper and 0 to 20 for a margin. A \paperw100 therefore gives 1440.
PageSetup RtfPageWords::appliedTo(PageSetup page) const
{
    const auto put = [](int &to, const std::optional<int> &from, int lo, int hi) {
        if (from)
            to = std::clamp(*from, lo, hi);
    };
    put(page.paperWidth, paperWidth, 1440, 1440 * 50);
    put(page.paperHeight, paperHeight, 1440, 1440 * 50);
    put(page.marginLeft, marginLeft, 0, 1440 * 20);
    put(page.marginRight, marginRight, 0, 1440 * 20);
    put(page.marginTop, marginTop, 0, 1440 * 20);
    put(page.marginBottom, marginBottom, 0, 1440 * 20);
    return page;
}

// Empties the document, lets a Reader fill it and then restores undo and clears the modified flag,
// after a failure as well as after success.
bool ReadRtf(const QByteArray &rtf, RichDocument &document, QString *error, RtfPageWords *pageWords)
{
    document.clear();
    if (rtf.size() > kMaxRtfBytes) {
        if (error)
            *error = QStringLiteral("it is too large");
        return false;
    }
    // One edit block per document: the layout follows once at the end, not after every
    // paragraph, and nothing goes on the undo stack.
    std::vector<QTextCursor> blocks;
    for (QTextDocument *d : {document.body(), document.header(), document.footer()}) {
        d->setUndoRedoEnabled(false);
        blocks.emplace_back(d);
        blocks.back().beginEditBlock();
    }
    bool ok = false;
    {
        Reader reader(rtf, document);
        ok = reader.run(error, pageWords);
    }
    // Each edit block begun above has to end, also when the reading failed. run() reports its own
    // refusals by its result instead of throwing them, so control comes back here.
    for (QTextCursor &c : blocks)
        c.endEditBlock();
    for (QTextDocument *d : {document.body(), document.header(), document.footer()}) {
        d->setUndoRedoEnabled(true);
        d->setModified(false);
    }
    return ok;
}

void LoadRtf(const QByteArray &rtf, RichDocument &document, const QString &what, RtfPageWords *pageWords)
{
    // White space alone counts as empty too. ReadRtf() would refuse it, as it has no opening
    // {\rtf.
    if (rtf.trimmed().isEmpty()) {
        document.clear();
        if (pageWords)
            *pageWords = {};
        return;
    }
    QString reason;
    if (!ReadRtf(rtf, document, &reason, pageWords))
        throw orv::EFileError(QStringLiteral("%1 cannot be read: %2.").arg(what, reason));
}

// An empty file is an error here, unlike empty bytes in LoadRtf(). Messages name the file without
// its folder.
void LoadRtfFile(const QString &fileName, RichDocument &document, RtfPageWords *pageWords)
{
    QFile file(fileName);
    const QString what = QStringLiteral("The file \"%1\"").arg(QFileInfo(fileName).fileName());
    if (!file.open(QIODevice::ReadOnly))
        throw orv::EFileError(QStringLiteral("%1 cannot be opened: %2.").arg(what, file.errorString()));
    // Tested before readAll(), so that an oversized file is not first loaded into memory.
    if (file.size() > kMaxRtfBytes)
        throw orv::EFileError(QStringLiteral("%1 cannot be read: it is too large.").arg(what));
    const QByteArray bytes = file.readAll();
    QString reason;
    if (!ReadRtf(bytes, document, &reason, pageWords))
        throw orv::EFileError(QStringLiteral("%1 cannot be read: %2.").arg(what, reason));
}

// Reads into a document of its own first, so a failure leaves the cursor's document as it was. The
// page header and footer are not inserted, and the page words reach the caller through pageWords.
void InsertRtf(const QByteArray &rtf, QTextCursor &cursor, const QString &what, RtfPageWords *pageWords)
{
    RichDocument source;
    LoadRtf(rtf, source, what, pageWords);
    cursor.insertFragment(QTextDocumentFragment(source.body()));
    restorePictureResources(cursor.document());
}

// Searches the bytes for each word without following groups, so damaged RTF can be scanned too.
// The first place where a number follows the word counts: \margl1800 gives 1800, while \marglsxn
// has no digit there and the search goes on. Values come back as written; appliedTo() holds them
// within limits.
RtfPageWords ScanRtfPageWords(const QByteArray &rtf)
{
    RtfPageWords words;
    static const std::pair<const char *, std::optional<int> RtfPageWords::*> names[] = {
        {"paperw", &RtfPageWords::paperWidth}, {"paperh", &RtfPageWords::paperHeight}, {"margl", &RtfPageWords::marginLeft},
        {"margr", &RtfPageWords::marginRight}, {"margt", &RtfPageWords::marginTop},    {"margb", &RtfPageWords::marginBottom}};
    for (const auto &[name, member] : names) {
        const QByteArray key = QByteArray("\\") + name;
        qsizetype at = 0;
        while ((at = rtf.indexOf(key, at)) >= 0) {
            qsizetype q = at + key.size();
            // Moves on past this find, so that a place without a number is not found again and the
            // loop comes to an end.
            at = q;
            // \margl must not be \marglsxn: the word ends at its number.
            bool negative = false;
            if (q < rtf.size() && rtf[q] == '-')
                negative = true, ++q;
            qsizetype digitsEnd = q;
            while (digitsEnd < rtf.size() && std::isdigit(static_cast<unsigned char>(rtf[digitsEnd])) && digitsEnd - q < 10)
                ++digitsEnd;
            if (digitsEnd == q)
                continue;
            const long long v = rtf.mid(q, digitsEnd - q).toLongLong();
            words.*member = int(std::clamp<long long>(negative ? -v : v, INT_MIN, INT_MAX));
            break;
        }
    }
    return words;
}

} // namespace orv::richtext
