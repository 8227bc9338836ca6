/*
 * Prints the appraisal worksheets for one structure category and type: a general page, a component
 * table, the additions and built-in systems (which may run over several pages) and a notes page.
 * PrintWorksheets hands the job to a registered form or to a temporary one, and PrintSet opens the
 * tables, finds the two key records, sets the ranges and drives the pages in order. Each page is
 * recorded in pixels through Page between begin() and finish(), with the footer drawn before
 * finish(), and then placed on the report. The page functions share the table cursors and ranges,
 * so one that narrows a range for its own use has to widen it again if others rely on it.
 */
#include "valuation/TicPrint.h"

#include "appcore/ProgInfo.h"
#include "foundation/Formatting.h"
#include "platform/core/IniFile.h"
#include "foundation/WorkstationSettings.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/report/Picture.h"
#include "platform/report/ReportCanvas.h"
#include "valuation/TextUtilities1.h"

#include <QCoreApplication>
#include <QPainter>

#include <cmath>

namespace {

// Not an owner: it points at the first form constructed while none was registered, and returns to
// null when that form is destroyed.
TTicPrintForm *g_instance = nullptr;

const QString kArial = QStringLiteral("Arial");
const QString kArialBlack = QStringLiteral("Arial Black");
const QString kArialNarrow = QStringLiteral("Arial Narrow");

// Reads from the record the table stands on, so the caller must have positioned it first.
QString fieldText(orv::db::Table &table, const char *field)
{
    return table.fieldByName(QLatin1String(field))->asString();
}

int fieldInt(orv::db::Table &table, const char *field)
{
    return table.fieldByName(QLatin1String(field))->asInteger();
}

// The product word the worksheets carry with their trademark sign: the program's product
// name without the sign.
QString productWord()
{
    QString word = GetCompanyName();
    // The sign goes before the trim, so that a blank left at the end goes with it. printPage1
    // draws the sign separately in a smaller size.
    word.remove(QChar(0x00AE));
    return word.trimmed();
}

} // namespace

QString WorksheetNoticeLine()
{
    return orv::IniFile(WorkstationSettingsFile())
        .readString(QStringLiteral("Installation"), QStringLiteral("WorksheetNotice"),
                    QStringLiteral("This worksheet records what was seen on site. The valuation is made from it "
                                   "with the year's cost data; keep it with the claim file."));
}

// One page being drawn: the geometry of the report's page, the recorded picture with its
// painter and text canvas, and the drawing primitives of the worksheets. Positions are
// inches from the page's top-left corner.
class TTicPrintForm::Page {
public:
    Page(orv::report::ReportCanvas &onReport, const WorksheetMetafile &picture, const QString &worksheetTitle)
        : report(onReport), metafile(picture), title(worksheetTitle), notice(WorksheetNoticeLine())
    {
        // The usable frame is 0.75 inch inside the paper, or further in where the printer cannot
        // print that close to the edge. On paper of 8.5 by 11 inches with 0.25 inch unprintable
        // all round, T and L are 0.75, B is 10.25, R is 7.75 and W is 7.
        report.setMargins(0.75, 0.75, 0.75, 0.75);
        const QMarginsF unprintable = report.minimumMargins();
        const double height = report.pageHeight(), width = report.pageWidth();
        T = std::max(0.75, unprintable.top());
        B = std::min(height - 0.75, height - unprintable.bottom());
        L = std::max(0.75, unprintable.left());
        R = std::min(width - 0.75, width - unprintable.right());
        W = R - L;
    }
    ~Page()
    {
        // painter is set only between begin() and finish(), so this completes a page that was left
        // open, for example when an exception unwinds, and does nothing after a normal finish().
        if (painter)
            finish();
    }

    // ---- the page's picture

    void begin()
    {
        // The order matters: the painter draws on the recorder and the canvas measures and draws
        // through the painter.
        recorder = std::make_unique<orv::report::PictureRecorder>(metafile.sizeInches, metafile.dotsPerInch);
        painter = std::make_unique<QPainter>(recorder.get());
        canvas = std::make_unique<PainterTextCanvas>(*painter, metafile.dotsPerInch);
        // C, the lowest position for content, needs a canvas to measure with, so the first begin()
        // works it out and later pages reuse it. It leaves three 6-point lines above B, two for
        // the footer and one as a gap: with lines of 0.1 inch and B at 10.25, C is 9.95 and the
        // footer lines start at 10.05 and 10.15.
        if (C == 0) {
            setFont(kArial, 6);
            C = B - 3 * inches(canvas->TextHeight(QStringLiteral("X")));
        }
        baseStyle();
    }
    // Ends the page's picture and places it over the whole report page.
    void finish()
    {
        // Taken down in the reverse order of begin(): the canvas refers to the painter, and the
        // painter has to end before the recorded picture is read.
        canvas.reset();
        painter->end();
        painter.reset();
        // The picture covers the paper from its very corner, not from the margins, because the
        // recorded positions already include them.
        report.drawPicture(QRectF(0, 0, report.pageWidth(), report.pageHeight()), recorder->picture());
        recorder.reset();
    }
    // Ends this page with its footer and starts the next report page.
    void breakPage()
    {
        // The footer belongs to the picture being closed and prints the old number, so it comes
        // before finish() and before the count goes up. begin() leaves the base style set, so
        // callers must choose their font again afterwards.
        footer();
        finish();
        report.newPage();
        ++number;
        begin();
    }

    // Rounds to the nearest pixel: at 200 dots per inch, 0.28125 inch is 56.25 and becomes 56.
    int px(double in) const { return int(std::lround(in * metafile.dotsPerInch)); }
    double inches(int pixels) const { return double(pixels) / metafile.dotsPerInch; }

    // ---- styles

    void setFont(const QString &family, double size, bool bold = false, bool italic = false, bool underline = false)
    {
        // Starts from a fresh font each time, so an attribute that is not passed is switched off:
        // setFont(kArial, 7) after a bold font gives plain text.
        orv::report::ReportFont f;
        f.family = family;
        f.size = size;
        f.bold = bold;
        f.italic = italic;
        f.underline = underline;
        canvas->SetFont(f);
    }
    void setPenWidth(int width)
    {
        // Without a brush a box is only an outline, which lets boxedCell and closeGroup draw
        // frames after the text inside them without covering it.
        painter->setPen(QPen(Qt::black, width, Qt::SolidLine, Qt::SquareCap, Qt::MiterJoin));
        painter->setBrush(Qt::NoBrush);
    }
    // Pen 2, "Arial Black" bold.
    void baseStyle(double size = 10)
    {
        setPenWidth(2);
        setFont(kArialBlack, size, true);
    }
    // The base style in `size` with the given extras.
    void styled(double size, bool italic = false, bool underline = false)
    {
        // Unlike baseStyle this leaves the pen alone, so a thin pen set earlier stays in force.
        setFont(kArialBlack, size, true, italic, underline);
    }
    // Depends on the current font, as do lineHeight, cellHeight and itemHeight: set the font a
    // text will be drawn in before measuring it.
    double textHeight(const QString &text = QStringLiteral("X")) const { return inches(canvas->TextHeight(text)); }
    double lineHeight() const { return textHeight(); }

    // ---- primitives

    void text(double x, double y, const QString &s) { canvas->TextOut(px(x), px(y), s); }
    // Sizes come before positions, and vertical before horizontal, here and in the cell
    // primitives. Qt draws the right and bottom edges at left + width and top + height, so
    // neighbouring boxes share an edge line, apart from rounding.
    void box(double height, double width, double top, double left)
    {
        painter->drawRect(QRect(px(left), px(top), px(width), px(height)));
    }
    void captionBox(const QString &s, double height, double width, double top, double left)
    {
        box(height, width, top, left);
        // For a text wider than the box the offset turns negative and the text sticks out equally
        // on both sides: a 400-pixel text in a 300-pixel box starts 50 pixels to the left of it.
        const int x = px(left) + (px(width) - canvas->TextWidth(s)) / 2;
        const int y = px(top) + (px(height) - canvas->TextHeight(s)) / 2;
        canvas->TextOut(x, y, s);
    }
    void checkItem(const QString &s, double top, double left)
    {
        // The tick box is 0.1 inch square. The text starts 0.1 inch to its right and is centred on
        // the middle of the box, which is why half its height is taken off top + 0.05.
        box(0.1, 0.1, top, left);
        canvas->TextOut(px(left + 0.2), px(top + 0.05) - canvas->TextHeight(s) / 2, s);
    }
    void wrappedCheckItem(const QString &s, double width, double top, double left)
    {
        const double d = textHeight(s);
        box(d, d, top + 0.05, left + 0.05);
        // The 11 inches are a nominal height: with top alignment the lines run from the top down
        // as far as the text needs. The inset of the cell puts the text 0.05 inch to the right of
        // the tick box.
        textCell(kAlignLeft, kAlignTop, s, 11, width - (d + 0.1), top, left + d + 0.05);
    }
    // The lines of a wrapped check item that fit above `bottom`, the rest of it cut off.
    QString cutItem(const QString &s, double width, double top, double left, double bottom) const
    {
        const double d = textHeight(s);
        // The same rectangle that wrappedCheckItem passes on for this item, so the lines counted
        // here break where the drawn ones will.
        const int cellWidth = cellRect(11, width - (d + 0.1), top, left + d + 0.05).width();
        // Rounds down to whole lines but keeps at least one. With bottom at 9.95, top at 2 and
        // lines of 0.12 inch, 7.9 / 0.12 is 65.8, so 65 lines are kept.
        const int maxLines = std::max(1, int((bottom - (top + 0.05)) / lineHeight()));
        QString rest = s, line, out;
        LineBreakKind kind = LineBreakKind::LineEnd;
        for (int n = 0; n < maxLines && !rest.isEmpty(); ++n) {
            TakeLine(*canvas, cellWidth, rest, line, kind);
            // After a wrap the rest begins with the break character; without the trim the next
            // line would start with a blank.
            if (kind == LineBreakKind::Wrap)
                rest = TrimLeadingSpaces(rest);
            // The line breaks are written into the result, so drawing it again reproduces the
            // lines chosen here.
            out += (n > 0 ? QStringLiteral("\r\n") : QString()) + line;
        }
        return out;
    }
    // rightEnd and lineStart are positions on the page, not lengths. The rule runs along the
    // bottom of the label's text, and a suffix follows 0.1 inch after its end.
    void fillInLine(const QString &label, const QString &suffix, double top, double rightEnd, double lineStart,
                    double left)
    {
        text(left, top, label);
        const int y = px(top) + canvas->TextHeight(label);
        painter->drawLine(QPoint(px(lineStart), y), QPoint(px(rightEnd), y));
        if (!suffix.isEmpty())
            text(rightEnd + 0.1, top, suffix);
    }
    TextRect cellRect(double height, double width, double top, double left) const
    {
        // Insets the cell by 0.05 inch on each side; the 1 comes off because TextRect includes its
        // right and bottom edges. At 200 dots per inch, a cell at left 1 with width 2 runs from
        // 210 to 589, which is 380 pixels or 1.9 inches.
        return TextRect{px(left + 0.05), px(top + 0.05), px(left + width - 0.05) - 1, px(top + height - 0.05) - 1};
    }
    void textCell(int horizontal, int vertical, const QString &s, double height, double width, double top, double left)
    {
        // DrawTextBlock consumes the string it is given, so it gets a copy.
        QString rest = s;
        DrawTextBlock(*canvas, cellRect(height, width, top, left), horizontal, rest, vertical);
    }
    void boxedCell(int horizontal, int vertical, const QString &s, double height, double width, double top,
                   double left)
    {
        textCell(horizontal, vertical, s, height, width, top, left);
        box(height, width, top, left);
    }
    double cellHeight(const QString &s, double width) const
    {
        // Counts the lines at the width left between the two side insets and adds the insets above
        // and below: three lines of 0.12 inch need 0.46 inch.
        return CountLines(*canvas, px(width - 0.1), s) * lineHeight() + 0.1;
    }
    double itemHeight(const QString &s, double width) const
    {
        // Adds only the inset above the text, because items are stacked in one cell; closeGroup
        // adds the inset below the last one.
        return CountLines(*canvas, px(width - (textHeight(s) + 0.15)), s) * lineHeight() + 0.05;
    }
    void footer()
    {
        // The font is put back at the end, so a footer does not change the style of whatever is
        // drawn after it.
        const orv::report::ReportFont saved = canvas->Font();
        setFont(kArial, 6);
        const double h = textHeight();
        text(L, B - 2 * h, QStringLiteral("Page %1 of %2").arg(number).arg(title));
        text(L, B - h, notice);
        canvas->SetFont(saved);
    }

    // The report and the metafile are borrowed and must outlive the Page, whose destructor may
    // still draw to the report.
    orv::report::ReportCanvas &report;
    const WorksheetMetafile &metafile;
    QString title;
    // Read once for the set's pages rather than from the settings file at every footer.
    QString notice;
    // In inches from the paper's top-left corner: T, B, L and R bound the frame, W is its width
    // and C is the lowest position for content. C stays 0 until the first begin().
    double T = 0, B = 0, L = 0, R = 0, W = 0, C = 0;
    int number = 1;
    // Declared in the order they depend on each other, so that automatic destruction also takes
    // the canvas first and the recorder last.
    std::unique_ptr<orv::report::PictureRecorder> recorder;
    std::unique_ptr<QPainter> painter;
    std::unique_ptr<PainterTextCanvas> canvas;
};

TTicPrintForm::TTicPrintForm()
{
    // Only creates the table objects; openTables gives them their folder and names and opens them.
    for (auto *table : {&STRUCCAT, &STRUTYPE, &STRUCLAS, &STCOSTR1, &STQLDESC, &STCOMPHD, &STRUCOMP, &STRUQUAL,
                        &STABTYPE, &STABGRP, &STABITM, &STABMITM})
        *table = std::make_unique<orv::db::Table>();
    if (!g_instance)
        g_instance = this;
}

TTicPrintForm::~TTicPrintForm()
{
    // A form built while another was registered also comes through here and must not clear the
    // other's entry.
    if (g_instance == this)
        g_instance = nullptr;
}

TTicPrintForm *TTicPrintForm::Instance()
{
    return g_instance;
}

void TTicPrintForm::PrintWorksheets(int category, int type, const QString &folder, const WorksheetMetafile &metafile,
                                    orv::report::ReportCanvas &report)
{
    // An existing form is reused with the tables it has open, which saves opening them again when
    // the folder is unchanged. Otherwise a temporary form serves for this one set.
    if (TTicPrintForm *existing = Instance()) {
        existing->PrintSet(category, type, folder, metafile, report);
        return;
    }
    TTicPrintForm printer;
    printer.PrintSet(category, type, folder, metafile, report);
}

void TTicPrintForm::openTables(const QString &folder)
{
    const struct {
        std::unique_ptr<orv::db::Table> *table;
        const char *name;
    } tables[] = {{&STRUCCAT, "STRUCCAT.DB"}, {&STRUTYPE, "STRUTYPE.DB"}, {&STRUCLAS, "STRUCLAS.DB"},
                  {&STCOSTR1, "STCOSTR1.DB"}, {&STQLDESC, "STQLDESC.DB"}, {&STCOMPHD, "STCOMPHD.DB"},
                  {&STRUCOMP, "STRUCOMP.DB"}, {&STRUQUAL, "STRUQUAL.DB"}, {&STABTYPE, "STABTYPE.DB"},
                  {&STABGRP, "STABGRP.DB"},   {&STABITM, "STABITM.DB"},   {&STABMITM, "STABMITM.DB"}};
    // STRUCCAT stands for the whole list here, because the loop below opens all the tables
    // together.
    if (m_folder == folder && STRUCCAT->active()) {
        // The same folder as the last set: the tables stay open, their ranges go.
        for (const auto &t : tables)
            (*t.table)->cancelRange();
        return;
    }
    for (const auto &t : tables) {
        // A table still open on another folder is closed before its folder and name change.
        orv::db::Table &table = **t.table;
        if (table.active())
            table.close();
        table.setDatabaseName(folder);
        table.setTableName(QLatin1String(t.name));
        table.setReadOnly(true);
        table.open();
    }
    m_folder = folder;
}

void TTicPrintForm::PrintSet(int category, int type, const QString &folder, const WorksheetMetafile &metafile,
                             orv::report::ReportCanvas &report)
{
    openTables(folder);
    // With an unknown category or type nothing is printed and no page is begun. Otherwise both
    // cursors stay on the records found, and printPage1 reads the type's description from STRUTYPE
    // again, so nothing in between may move it.
    if (!STRUCCAT->findKey({category}) || !STRUTYPE->findKey({category, type}))
        return;
    m_category = category;
    m_type = type;
    m_title = fieldText(*STRUCCAT, "Description") + QStringLiteral(" Structures - ") + fieldText(*STRUTYPE, "Description");
    QCoreApplication::processEvents();

    // Equal lower and upper bounds limit these tables to the records of this category and type.
    // The page functions count on that when they loop from first() to eof().
    for (orv::db::Table *t : {STRUCLAS.get(), STCOSTR1.get(), STQLDESC.get(), STCOMPHD.get(), STRUCOMP.get()}) {
        t->setRange({category, type}, {category, type});
        t->first();
    }

    // The first page goes on the report's current page. newPage() is called only between pages, so
    // the set ends without an empty sheet.
    Page page(report, metafile, m_title);
    page.number = 1;
    page.begin();
    printPage1(page);
    page.footer();
    page.finish();
    report.newPage();
    page.number = 2;
    page.begin();
    printPage2(page);
    page.footer();
    page.finish();
    report.newPage();
    page.number = 3;
    page.begin();
    // This step draws its own footers and may break pages, counting page.number up as it goes.
    // That is why only finish() follows, and why the notes page adds one to the number instead of
    // setting it: if the additions end on page 5, the notes are page 6.
    printAdditionsPages(page);
    page.finish();
    report.newPage();
    ++page.number;
    page.begin();
    printNotesPage(page);
    page.footer();
    page.finish();
}

void TTicPrintForm::printPage1(Page &p)
{
    const double T = p.T, L = p.L, R = p.R, W = p.W;

    // The heading with the product word and its trademark sign.
    p.styled(12, true);
    const QString word = productWord();
    const QString heading = word + QStringLiteral(" V-2-A Appraisal Worksheet");
    const double headingLeft = L + (W - p.inches(p.canvas->TextWidth(heading))) / 2;
    p.text(headingLeft, T, heading);
    // Measured while the 12-point heading font is still set. The sign is then drawn in 8 points
    // just after the product word, in a heading that was centred without it.
    const double wordWidth = p.inches(p.canvas->TextWidth(word));
    p.styled(8);
    p.text(headingLeft + wordWidth, T, QString(QChar(0x00AE)));

    // The worksheet title, made smaller until it fits the width.
    double size = 12;
    p.styled(size, true);
    // Goes down one point at a time and stops at 1, so the loop ends even for a title that never
    // fits.
    while (p.inches(p.canvas->TextWidth(m_title)) > W && size > 1)
        p.styled(--size, true);
    p.text(L, T + 0.5, m_title);

    p.styled(10, false, true);
    p.text(L, T + 0.8125, QStringLiteral("GENERAL INFORMATION"));
    p.styled(8);
    // The lines of the form are 7/32 inch apart. The last one, at 7 * row, starts at T + 2.71875,
    // clear of the next heading at T + 3.28125.
    const double m = T + 1.1875, row = 0.21875;
    const char *leftLabels[] = {"Our File #:", "Policy #:", "Client/Carrier:", "Agency:"};
    const char *rightLabels[] = {"V-2-A Date:", "V-2-A Name:", "Appraisal Co.:", "Appraiser:"};
    for (int i = 0; i < 4; ++i) {
        p.fillInLine(QLatin1String(leftLabels[i]), {}, m + i * row, L + 3.25, L + 1.25, L);
        p.fillInLine(QLatin1String(rightLabels[i]), {}, m + i * row, R, R - 2, R - 3.25);
    }
    p.fillInLine(QStringLiteral("Owner:"), {}, m + 4 * row, R, L + 1.375, L);
    p.fillInLine(QStringLiteral("Property Address:"), {}, m + 5 * row, R, L + 1.375, L);
    p.fillInLine(QStringLiteral("City:"), {}, m + 6 * row, L + 3.75, L + 1.375, L);
    p.fillInLine(QStringLiteral("State:"), {}, m + 6 * row, L + 5.625, L + 4.625, L + 4);
    p.fillInLine(QStringLiteral("Zip:"), {}, m + 6 * row, R, L + 6.125, L + 5.75);
    p.fillInLine(QStringLiteral("Home Phone:"), {}, m + 7 * row, L + 3.75, L + 1.375, L);
    p.fillInLine(QStringLiteral("Work/Other Phone:"), {}, m + 7 * row, R, L + 5.625, L + 4);

    p.styled(10, false, true);
    p.text(L, T + 3.28125, QStringLiteral("STRUCTURE INFORMATION"));
    p.styled(8);
    QString typeName = fieldText(*STRUTYPE, "Description").trimmed();
    // Turns a plural into a singular by cutting one final letter, so "Houses" is shown as "House".
    // Other endings stay as they are.
    if (typeName.endsWith(QLatin1Char('s'), Qt::CaseInsensitive))
        typeName.chop(1);
    p.text(L, T + 3.625, QStringLiteral("1.  Select Type of ") + typeName + QStringLiteral(":  (Pick One)"));

    // The classes of the type to tick.
    QStringList classes;
    for (STRUCLAS->first(); !STRUCLAS->eof(); STRUCLAS->next())
        classes << fieldText(*STRUCLAS, "Description");
    p.setFont(kArialNarrow, 8, true);
    p.setPenWidth(1);
    const int n = int(classes.size());
    const double y0 = T + 3.84375, step = 0.15;
    // More than eight classes go into two columns, the left one taking the odd item: nine classes
    // give five rows, with items 0 to 4 on the left and 5 to 8 on the right.
    if (n > 8) {
        const int rows = (n + 1) / 2;
        for (int i = 0; i < n; ++i) {
            const bool right = i >= rows;
            p.checkItem(classes[i], y0 + (right ? i - rows : i) * step, right ? L + W / 2 + 0.1 : L + 0.1);
        }
        // Frames are drawn for both halves of every row, so with an odd number of classes the last
        // one on the right stays empty. Starting 0.025 inch higher centres the 0.1 inch tick box
        // in its 0.15 inch row.
        for (int r = 0; r < rows; ++r) {
            p.box(step, W / 2, y0 - 0.025 + r * step, L);
            p.box(step, R - (L + W / 2), y0 - 0.025 + r * step, L + W / 2);
        }
    } else {
        // Up to eight classes form one column of half the width, centred across the page and
        // within the 1.2 inches that eight rows take. Four classes take 0.6 inch and so start 0.3
        // inch lower.
        const double y1 = y0 + (1.2 - n * step) / 2;
        for (int i = 0; i < n; ++i) {
            p.checkItem(classes[i], y1 + i * step, L + W / 4 + 0.1);
            p.box(step, W / 2, y1 - 0.025 + i * step, L + W / 4);
        }
    }

    // Returns to the thick pen and Arial Black after the narrow font and thin pen of the class
    // list.
    p.baseStyle(8);
    const double y2 = T + 5.1875;
    p.text(L, y2, QStringLiteral("2.  Enter the Structure Size and Configuration"));
    STCOSTR1->first();
    // The first cost record of the type decides for the whole form. Without a record the form asks
    // for the total area and leaves out the line for the number of units.
    const bool perUnit = !STCOSTR1->eof() && STCOSTR1->fieldByName(QStringLiteral("AreaIsPerUnit"))->asBoolean();
    const QString squareFeet = QStringLiteral("Square Feet (All Stories)");
    p.fillInLine(perUnit ? QStringLiteral("A.  Avg. Unit Area:") : QStringLiteral("A.  Total Area:"), squareFeet,
                 y2 + row, 4.0, 3.0, L + 0.5);
    p.fillInLine(QStringLiteral("B.  # of Stories:"), QStringLiteral("Each"), y2 + 2 * row, 4.0, 3.0, L + 0.5);
    p.fillInLine(QStringLiteral("C.  Story Height:"), QStringLiteral("Feet"), y2 + 3 * row, 4.0, 3.0, L + 0.5);
    if (perUnit)
        p.fillInLine(QStringLiteral("D.  # of Units:"), {}, y2 + 4 * row, 4.0, 3.0, L + 0.5);

    const double y3 = T + 6.5;
    p.text(L, y3, QStringLiteral("3.  Select Condition of Building:"));
    // The qualities of the type's first class, without those whose text holds an "&".
    STQLDESC->first();
    if (!STQLDESC->eof()) {
        // Read before the range is narrowed, while the cursor is on the type's first record; its
        // class becomes the third key of the new range.
        const int cls = fieldInt(*STQLDESC, "ClassIndex");
        STQLDESC->setRange({m_category, m_type, cls}, {m_category, m_type, cls});
        double y = y3 + row;
        for (STQLDESC->first(); !STQLDESC->eof(); STQLDESC->next()) {
            const QString quality = fieldText(*STQLDESC, "Description");
            // Skipped before y moves on, so a left-out quality leaves no gap in the list.
            if (quality.contains(QLatin1Char('&')))
                continue;
            p.checkItem(QStringLiteral("Class ") + quality + QStringLiteral(" Quality"), y, L + 0.5);
            y += row;
        }
        // Widens the range to the whole type again, as PrintSet had set it.
        STQLDESC->setRange({m_category, m_type}, {m_category, m_type});
    }
    p.text(L + W / 2, y3, QStringLiteral("4.  Enter Depreciation Information:"));
    p.fillInLine(QStringLiteral("Year Built:"), {}, y3 + row, R - 0.25, L + W / 2 + 1.25, L + W / 2 + 0.25);
    p.fillInLine(QStringLiteral("Dep. (optional):"), QStringLiteral("%"), y3 + 2 * row, R - 0.25, L + W / 2 + 1.25,
                 L + W / 2 + 0.25);

    const double y5 = T + 7.9375;
    p.text(L, y5, QStringLiteral("5. Select All Adjustments Which Apply to This Structure:"));
    p.checkItem(QStringLiteral("Located 50+ Miles from Metropolitan Area"), y5 + row, L + 0.5);
    p.checkItem(QStringLiteral("Subtract Foundation Cost from Valuation"), y5 + 2 * row, L + 0.5);
    p.checkItem(QStringLiteral("Structure Built on Slab Foundation"), y5 + 3 * row, L + 0.5);
    p.fillInLine(QStringLiteral("If CHECKED, Enter Total Square Foot Area Built on Slab:"), QStringLiteral("Sq. Ft."),
                 y5 + 4 * row, R - 0.75, L + 4.75, L + 1);
}

void TTicPrintForm::printPage2(Page &p)
{
    const double T = p.T, L = p.L, W = p.W;
    p.styled(10, false, true);
    p.text(L, T, QStringLiteral("BUILING COMPONENT INFORMATION"));
    p.styled(8);
    p.text(L, T + 0.375,
           QStringLiteral("1. Circle Closest Building Component Description for each Component (OPTIONAL):"));
    p.styled(8, true);
    p.text(L, T + 0.5, QStringLiteral("   (This information may be used to furher detail the valuation)"));

    QStringList headers;
    for (STCOMPHD->first(); !STCOMPHD->eof(); STCOMPHD->next())
        headers << fieldText(*STCOMPHD, "Description");
    const int k = int(headers.size());
    const double first = 1.125;
    // The quality columns share what the first column leaves: with W at 7 and five headers, 5.875
    // / 5 is 1.175 inches each. The test avoids a division by zero when the type has no headers.
    const double cw = k > 0 ? (W - first) / k : 0;

    p.setFont(kArial, 8, true);
    p.setPenWidth(1);
    const QString componentTitle = QStringLiteral("Building Component");
    // The header row is as high as its tallest cell. The font it is drawn in is already set, since
    // the measurement depends on it.
    double hh = p.cellHeight(componentTitle, first);
    for (const QString &h : headers)
        hh = std::max(hh, p.cellHeight(h, cw));
    double y = T + 0.8125;
    p.boxedCell(kAlignCenter, kAlignMiddle, componentTitle, hh, first, y, L);
    for (int i = 0; i < k; ++i)
        p.boxedCell(kAlignCenter, kAlignMiddle, headers[i], hh, cw, y, L + first + i * cw);
    y += hh;

    // Every component of the type, each row as high as its tallest cell.
    for (STRUCOMP->first(); !STRUCOMP->eof(); STRUCOMP->next()) {
        const int component = fieldInt(*STRUCOMP, "ComponentIndex");
        const QString description = fieldText(*STRUCOMP, "Description");
        QStringList qualities;
        STRUQUAL->setRange({m_category, m_type, component}, {m_category, m_type, component});
        // Qualities fill the columns in the order they are read, at most one per header. A
        // component with fewer leaves the columns on the right without a cell.
        for (STRUQUAL->first(); !STRUQUAL->eof() && qualities.size() < k; STRUQUAL->next())
            qualities << fieldText(*STRUQUAL, "Description");
        // Each text is measured in the font it will be drawn in, bold for the component and plain
        // for its qualities, so the font changes here and again when drawing.
        p.setFont(kArial, 7, true);
        double height = p.cellHeight(description, first);
        p.setFont(kArial, 7);
        for (const QString &q : qualities)
            height = std::max(height, p.cellHeight(q, cw));
        p.setFont(kArial, 7, true);
        p.boxedCell(kAlignLeft, kAlignTop, description, height, first, y, L);
        p.setFont(kArial, 7);
        for (int i = 0; i < int(qualities.size()); ++i)
            p.boxedCell(kAlignLeft, kAlignTop, qualities[i], height, cw, y, L + first + i * cw);
        y += height;
    }
}

void TTicPrintForm::printAdditionsPages(Page &p)
{
    // y counts inches below T on whichever page is current. The first section moves it on, and the
    // second starts half an inch lower, or on a new page when more than 7 inches are used.
    double y = 0;
    printSection(p, 1, y);
    if (y > 7) {
        p.breakPage();
        y = 0;
    } else {
        y += 0.5;
    }
    printSection(p, 2, y);
    // Closes only the last page with a footer, as breakPage has done so for the earlier ones;
    // PrintSet calls finish().
    p.footer();
}

// Prints one section, kind 1 for additions and any other kind for built-in systems, as a table
// with a row per group. A group that does not fit is split between items, and the section's header
// is repeated on the new page. On return y is the bottom of the last row on the page then current.
void TTicPrintForm::printSection(Page &p, int kind, double &y)
{
    const double T = p.T, L = p.L, R = p.R;
    // The first two columns add up to 1.1875 + 1.0625 = 2.25 inches, which is where the
    // description column begins; it takes the rest of the width.
    const double categoryWidth = 1.1875, quantityWidth = 1.0625, descLeft = L + 2.25, dw = R - (L + 2.25);
    const QString first = kind == 1
        ? QStringLiteral("1.  Enter Any Construction Additions-to-the-Building Items below (OPTIONAL):")
        : QStringLiteral("1.  Enter Any Built-in Building System Items below (OPTIONAL):");
    const QString continued = kind == 1
        ? QStringLiteral("1.  (Continued) Enter Any Construction Additions-to-the-Building Items below (OPTIONAL):")
        : QStringLiteral("1.  (Continued) Enter Any Built-in Building System Items below (OPTIONAL):");
    const QString heading = kind == 1 ? QStringLiteral("CONSTRUCTION ADDITIONS INFORMATION")
                                      : QStringLiteral("BUILDING BUILT-IN SYSTEMS INFORMATION");

    // Moves y down to the first row below the column headings. It changes both font and pen, so
    // what follows must set its own.
    auto header = [&](const QString &instruction) {
        p.baseStyle();
        p.styled(10, false, true);
        p.text(L, T + y, heading);
        y += 0.375;
        p.styled(8);
        p.text(L, T + y, instruction);
        y += 0.3125;
        p.setFont(kArialBlack, 9);
        const double ch = p.cellHeight(QStringLiteral("Quantity"), categoryWidth);
        p.boxedCell(kAlignCenter, kAlignTop, QStringLiteral("Category"), ch, categoryWidth, T + y, L);
        p.boxedCell(kAlignCenter, kAlignTop, QStringLiteral("Quantity"), ch, quantityWidth, T + y, L + categoryWidth);
        p.boxedCell(kAlignCenter, kAlignTop, QStringLiteral("Additional Descriptions (Check Items which may apply)"),
                    ch, dw, T + y, descLeft);
        y += ch;
    };
    header(first);

    // The groups of this kind for the type, in their order.
    STABGRP->setIndexName(QStringLiteral("Order"));
    STABGRP->setFilterRecord([this, kind](orv::db::DataSet &group) {
        // Looks up how this category and type use the group. A group without an entry gives a null
        // value and is left out, rather than being read as kind 0.
        const QVariant k = STABTYPE->lookup(QStringLiteral("Category;Type;GroupIndex"),
                                            {m_category, m_type, group.fieldByName(QStringLiteral("GroupIndex"))->asInteger()},
                                            QStringLiteral("AddonBuiltinType"));
        return !k.isNull() && k.toInt() == kind;
    });
    STABGRP->setFiltered(true);

    for (STABGRP->first(); !STABGRP->eof(); STABGRP->next()) {
        const int group = fieldInt(*STABGRP, "GroupIndex");
        const QString groupName = fieldText(*STABGRP, "Description");
        // The least height of a row, which lets a group without items still show its name. It also
        // leaves Arial 7 bold set.
        auto minimum = [&] {
            p.setFont(kArial, 7, true);
            return std::max(p.lineHeight() + 0.1, p.cellHeight(groupName, quantityWidth));
        };
        double s = minimum();

        QStringList items;
        orv::db::Table &extended = *STABMITM;
        extended.setRange({group}, {group});
        extended.first();
        // The STABMITM items of a group replace its STABITM items altogether; the two lists are
        // never mixed.
        orv::db::Table &source = extended.eof() ? *STABITM : extended;
        if (&source == STABITM.get())
            STABITM->setRange({group}, {group});
        for (source.first(); !source.eof(); source.next())
            items << fieldText(source, "Description");

        // g is the top of the group's row on the current page and used the height of the items
        // placed in it. While items are being placed, y equals g + used.
        double g = y, used = 0;
        // The frames come last because the height of the row is known only once its items are
        // placed. Items of 0.25 and 0.35 inch give a row of 0.65, unless the group name needs
        // more; y then moves to the row's bottom, where the next group starts.
        auto closeGroup = [&] {
            const double h = std::max(used + 0.05, s);
            p.baseStyle();
            p.setFont(kArial, 7, true);
            p.boxedCell(kAlignLeft, kAlignTop, groupName, h, categoryWidth, T + g, L);
            p.box(h, quantityWidth, T + g, L + categoryWidth);
            p.box(h, dw, T + g, descLeft);
            y = g + h;
        };

        // The index advances only when an item has been drawn, so after a page break the same item
        // is tried again.
        for (qsizetype i = 0; i < items.size();) {
            // Has to be set on each pass, since closing a row, printing the header and drawing the
            // quantity line all leave another font behind.
            p.setFont(kArial, 6);
            const double ih = p.itemHeight(items[i], dw);
            // The 0.05 keeps room for the inset closeGroup adds. With T at 0.75, g at 7.5, used at
            // 1.2 and C at 9.95, an item of 0.4 inch ends at 9.9 and fits, while one of 0.5 would
            // end at 10.
            const bool fits = T + g + used + ih + 0.05 <= p.C;
            // An item taller than an empty page would never fit: it goes alone on the fresh
            // page, cut at the content bottom.
            const bool alone = !fits && used == 0 && m_freshPage;
            if (fits || alone) {
                p.setFont(kArial, 7, true);
                p.textCell(kAlignCenter, kAlignTop, QStringLiteral("____________ "), 0.5, quantityWidth, T + y,
                           L + categoryWidth);
                p.setFont(kArial, 6);
                double height = ih;
                QString item = items[i];
                if (alone) {
                    // Takes all the space left, so that with closeGroup's 0.05 the row ends
                    // exactly at C.
                    height = p.C - 0.05 - (T + g);
                    item = p.cutItem(item, dw, T + y, descLeft, p.C);
                }
                p.wrappedCheckItem(item, dw, T + y, descLeft);
                y += height;
                used += height;
                m_freshPage = false;
                ++i;
                continue;
            }
            // Closes the part of the group already on this page. With nothing placed yet there is
            // no row to frame, and the whole group moves to the next page.
            if (used > 0)
                closeGroup();
            p.breakPage();
            y = 0;
            header(continued);
            s = minimum();
            // The row starts afresh under the repeated header, and closeGroup prints the group's
            // name again for this part.
            g = y;
            used = 0;
            m_freshPage = true;
        }
        // Frames the last part of the group, or a row of the least height for a group without
        // items.
        closeGroup();
    }
    // The filter has to go here: openTables only cancels ranges when it keeps the tables open, so
    // it would otherwise last into the next set.
    STABGRP->setFiltered(false);
    STABGRP->setFilterRecord({});
    m_freshPage = false;
}

void TTicPrintForm::printNotesPage(Page &p)
{
    const double T = p.T, L = p.L, R = p.R, W = p.W, C = p.C;
    const double band = 0.28125;
    p.styled(9, false, true);
    p.text(L, T, QStringLiteral("ADDITIONAL APPRAISAL NOTES"));
    p.styled(8);
    p.text(L, T + 0.25, QStringLiteral("1. Enter any Additional Notes in the Area Below:"));

    p.styled(10);
    // The grey band is painted first, as it would cover the caption and frame drawn after it.
    p.painter->fillRect(QRect(p.px(L), p.px(T + 0.5), p.px(W), p.px(band)), Qt::lightGray);
    p.captionBox(QStringLiteral("APPRAISER COMMENTS / NOTES"), band, W, T + 0.5, L);
    // Eleven writing rows directly below the caption band. The last ends at T + 0.5 + 12 * 0.28125
    // = T + 3.875, just above the diagram's heading.
    for (int i = 1; i <= 11; ++i)
        p.box(band, W, T + 0.5 + i * band, L);

    p.styled(9, false, true);
    p.text(L, T + 4, QStringLiteral("BUILDING DIAGRAM"));
    p.styled(8);
    p.text(L, T + 4.25, QStringLiteral("1. Draw / Sketch Structure Floorplan or Footprint Below:"));
    p.styled(10);
    p.painter->fillRect(QRect(p.px(L), p.px(T + 4.5), p.px(W), p.px(band)), Qt::lightGray);
    p.captionBox(QStringLiteral("BUILDING DIAGRAM"), band, W, T + 4.5, L);

    // The height of the drawing area follows from what the page leaves above C; its top is the
    // lower edge of the caption band, 4.5 + 0.28125 inches below T.
    const double D = C - (T + 4.5) - 0.25;
    const double top = T + 4.78125;
    p.box(D, W, top, L);

    // The dot grid at a quarter inch, without the corner of the compass box.
    const double pitch = 0.25;
    // One dot fewer than the number of quarter inches keeps the dots off the frame, and F and G
    // share out the remainder evenly. With D at 4.45, 17.8 rounds to 18 and gives 17 rows, with
    // 0.225 inch above and below them.
    const int rows = int(std::lround(D / pitch)) - 1;
    const int cols = int(std::lround(W / pitch)) - 1;
    const double F = (D - (rows - 1) * pitch) / 2;
    const double G = (W - (cols - 1) * pitch) / 2;
    p.setPenWidth(1);
    for (int r = 0; r < rows; ++r) {
        const double rowOffset = F + r * pitch;
        for (int c = 0; c < cols; ++c) {
            const double colOffset = G + c * pitch;
            // These limits are the top and left of the box drawn last: its top is D - 0.125 -
            // 1.125 = D - 1.25, and its left is R - 1.5. If that box is moved or resized, they
            // must change with it.
            if (rowOffset >= D - 1.25 && colOffset >= W - 1.5)
                continue;
            // The size of a dot is given in pixels, not inches, so dots get smaller on paper as
            // dotsPerInch rises.
            p.painter->drawRect(QRect(p.px(L + colOffset), p.px(top + rowOffset), 2, 2));
        }
    }

    p.setPenWidth(2);
    p.setFont(kArial, 6, true, true);
    const double boxHeight = 1.125;
    // Set 0.125 inch in from the right and bottom edges of the drawing area, with its caption at
    // the bottom so that the space above stays free for the mark.
    p.boxedCell(kAlignCenter, kAlignBottom, QStringLiteral("Direction/Orientation"), boxHeight, 1.375,
                top + D - 0.125 - boxHeight, R - 1.5);
}
