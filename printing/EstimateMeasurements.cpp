// The lower half of an area header in the estimate report: the main dimensions of the
// area's sections with the room's floor plan beside them, the measured quantities, and
// up to two pictures of the area with their comments.

#include "printing/EstimatePrint.h"
#include "printing/EstimateSections.h"
#include "printing/PrintFields.h"

#include "estimate/EstimatingEnvironment.h"
#include "foundation/Formatting.h"
#include "foundation/SafeOps.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"
#include "platform/imaging/PictureLoader.h"
#include "platform/report/Picture.h"
#include "platform/report/PictureReplay.h"
#include "platform/report/ReportCanvas.h"

#include <QCheckBox>
#include <QPainter>

#include <map>

using namespace orv::printing;
using orv::report::ReportCanvas;

namespace {

constexpr int kMsgId = 999;
// Height of the framed picture band. It also limits how many lines of a picture's comment are
// printed.
constexpr double kBandHeight = 1.7;
// Pictures are placed in the document at about this resolution of their box.
constexpr double kPictureDpi = 300;
// The largest decoded picture kept for a run: a third of a landscape page's width by the
// band's height at that resolution.
const QSize kDecodeLimit(1100, 450);

// Keeps the first 20 characters, so that a long value cannot grow without limit in its cell;
// shorter text is unchanged.
QString cut20(const QString &text)
{
    return text.left(20);
}

QString feet(orv::db::DataSet &s, const char *name)
{
    return cut20(FeetToText(fieldFloat(s, name)));
}

QString oneDecimal(orv::db::DataSet &s, const char *name)
{
    return cut20(FloatToText(1, 1, fieldFloat(s, name)));
}

QString times(const QString &a, const QString &b)
{
    return a + QStringLiteral(" x ") + b;
}

// The section types whose dimensions are printed for a room. Sections of other types get no line.
bool isRoomSection(int type)
{
    return type >= 100 && type <= 107;
}

} // namespace

// The pictures decoded in one print run, by Image.db id: each is read and decoded once,
// however often the header is sized and printed (the passes print it again).
struct TAreaPictureCache {
    struct Entry {
        // Also records a failed lookup: it stays false for an unknown id, a picture that does not
        // decode or a format outside the list, and that answer is cached like a good one.
        bool printable = false;
        // Decoded pixels, converted to RGB888. Filled only when printable is true, as are the two
        // texts.
        QImage image;
        QString description, comment;
    };
    // Must stay a container whose elements do not move on insertion, because pictureEntry hands
    // out references into it.
    std::map<int, Entry> entries;
};

namespace {

// Returns the cached picture for an id, reading it from Image.db on first request. The result is
// always an entry, and callers must look at printable before using the image.
const TAreaPictureCache::Entry &pictureEntry(TForm_EstimatePrint &form, int id)
{
    // Created on first need and held by the form, so the sizing and printing passes share it.
    if (!form.AreaPictures)
        form.AreaPictures = std::make_shared<TAreaPictureCache>();
    auto found = form.AreaPictures->entries.find(id);
    if (found != form.AreaPictures->entries.end())
        return found->second;
    TAreaPictureCache::Entry entry;
    // An id of zero or less, or no open estimate, skips the table and stores an entry that is not
    // printable.
    if (id > 0 && EstimateTable) {
        const QString folder = EstimateTable->databaseName();
        if (orv::db::tableExists(folder, QStringLiteral("Image.db"))) {
            orv::db::Table images(folder, QStringLiteral("Image.db"));
            AbortIfFailed(SafeOpen(&images, kMsgId));
            if (images.locate(QStringLiteral("UniqueTransaction"), {id})) {
                orv::db::Field *data = images.findField(QStringLiteral("ImageData"));
                QString format;
                const QImage image =
                    data ? orv::imaging::loadPicture(data->asBytes(), kDecodeLimit, &format) : QImage();
                // Only the printable formats count; a picture that does not decode is
                // damaged and prints nothing.
                static const QStringList printable = {"BMP", "GIF",  "ICO", "JPG", "JPEG", "PCX",
                                                      "PNG", "TIF", "WMF", "TIFF"};
                // The format comparison is case-sensitive, so a picture counts only if loadPicture
                // reports its format in capitals as listed.
                if (!image.isNull() && printable.contains(format)) {
                    entry.printable = true;
                    entry.image = image.convertToFormat(QImage::Format_RGB888);
                    entry.description = fieldText(images, "Description");
                    entry.comment = fieldText(images, "Comment");
                }
            }
            // Reached whether or not the record was found, so the table is closed before the entry
            // is returned.
            AbortIfFailed(SafeClose(&images, kMsgId));
        }
    }
    return form.AreaPictures->entries.emplace(id, std::move(entry)).first->second;
}

} // namespace

// Holder of the one drawing routine for floor plans. It returns a reference so that a routine can
// be assigned to it; until then it is empty, and printMainDimensions tests for that before
// calling.
TAreaDiagramDrawer &AreaDiagramDrawer()
{
    static TAreaDiagramDrawer drawer;
    return drawer;
}

int SectionLineCount(orv::db::DataSet &s)
{
    const int type = fieldInt(s, "SectionType");
    if (!isRoomSection(type))
        return 0;
    // Type 107 holds five separate quantities, so a single one that is not zero is enough to print
    // it. The other types depend on M1 alone.
    if (type == 107) {
        bool any = false;
        for (const char *m : {"M1", "M2", "M3", "M4", "M5"})
            any = any || fieldFloat(s, m) != 0;
        if (!any)
            return 0;
    } else if (fieldFloat(s, "M1") == 0) {
        return 0;
    }
    switch (type) {
    case 100: return fieldBool(s, "IsVaulted") ? 2 : 1;
    // The second line is the opening, which needs both of its measures: M4 = 3 with M5 = 0 still
    // gives one line.
    case 102: return fieldFloat(s, "M4") == 0 || fieldFloat(s, "M5") == 0 ? 1 : 2;
    case 107: return 2;
    default: return 1;
    }
}

// Text of one dimension line, counted from 1. A line the type does not have yields an empty
// string. Zero measures are not checked here; SectionLineCount has to be asked first.
QString SectionDimensionText(orv::db::DataSet &s, int line)
{
    const int type = fieldInt(s, "SectionType");
    // Type 107 prints its measures as plain numbers with one decimal, the other types as feet.
    auto m = [&](const char *name) { return type == 107 ? oneDecimal(s, name) : feet(s, name); };
    // For types 103 and 104, M1 is a number of pieces and not a length, so it is formatted without
    // decimals and placed before the \"@\".
    const QString count = cut20(FloatToText(1, 0, fieldFloat(s, "M1")));
    if (line == 1) {
        switch (type) {
        case 100:
        case 101:
        case 102: return times(times(m("M1"), m("M2")), m("M3"));
        case 103:
            return count + QStringLiteral(" @ ") + times(m("M2"), m("M3")) + QStringLiteral(" (Sill @ ") + m("M4") +
                   QStringLiteral(")");
        case 104: return count + QStringLiteral(" @ ") + times(m("M2"), m("M3"));
        case 105: return times(m("M1"), m("M2"));
        case 106:
            // A third measure that is not zero is printed in the middle, as M1 x M3 x M2; without
            // it only M1 x M2 remains.
            return fieldFloat(s, "M3") != 0 ? times(times(m("M1"), m("M3")), m("M2")) : times(m("M1"), m("M2"));
        case 107:
            return m("M1") + QStringLiteral(" FSF, ") + m("M2") + QStringLiteral(" WSF, ") + m("M3") +
                   QStringLiteral(" CSF");
        default: return QString();
        }
    }
    if (line == 2) {
        switch (type) {
        case 100: return QStringLiteral("(") + m("M4") + QStringLiteral(" High at ") + m("M5") + QStringLiteral(" )");
        case 102: return QStringLiteral("Opening: ") + times(m("M4"), m("M5"));
        case 107: return m("M4") + QStringLiteral(" LLF, ") + m("M5") + QStringLiteral(" ULF");
        default: return QString();
        }
    }
    return QString();
}

// Builds the parts of a roof section's row: quantity, unit and a description of its shape.
// Elevations are measured by wall area in SF, other roof sections by RoofingSquares in SQ.
TRoofSectionText RoofSectionText(orv::db::DataSet &s, bool elevation)
{
    TRoofSectionText out;
    // The number is kept beside its text because the caller tests its sign to mark deductions.
    out.Value = fieldFloat(s, elevation ? "WallSQFT" : "RoofingSquares");
    out.Amount = FloatToText(10, 2, out.Value);
    out.Unit = elevation ? QStringLiteral(" SF  ") : QStringLiteral(" SQ  ");
    const QString m1 = FeetToText(fieldFloat(s, "M1")), m2 = FeetToText(fieldFloat(s, "M2"));
    const QString m3 = FeetToText(fieldFloat(s, "M3")), m4 = FeetToText(fieldFloat(s, "M4"));
    // A type not listed here leaves Shape empty; its quantity and unit are still returned.
    switch (fieldInt(s, "SectionType")) {
    case 1: out.Shape = QStringLiteral("(Rectangle: ") + times(m1, m2) + QStringLiteral(" )"); break;
    case 2: out.Shape = QStringLiteral("(Parallelogram: ") + times(m1, m2) + QStringLiteral(" )"); break;
    case 3:
        out.Shape = QStringLiteral("(Trapezoid: ") + m1 + QStringLiteral(" and ") + m2 + QStringLiteral(" Bases,") +
                    m3 + QStringLiteral(" High)");
        break;
    case 4: out.Shape = QStringLiteral("(Triangle: ") + times(m1, m2) + QStringLiteral(" High)"); break;
    case 5: out.Shape = QStringLiteral("(Circle: ") + m1 + QStringLiteral(" Radius)"); break;
    case 6: out.Shape = QStringLiteral("(Cone: ") + m1 + QStringLiteral(" Dia. Base, ") + m2 + QStringLiteral(" Slope)"); break;
    case 7:
        out.Shape = QStringLiteral("(Ground: ") + m1 + QStringLiteral(" Run, ") + m2 + QStringLiteral(" Rise, ") + m3 +
                    QStringLiteral(" Eave, ") + m4 + QStringLiteral(" Length)");
        break;
    case 9: out.Shape = QStringLiteral("(Silo: ") + m1 + QStringLiteral(" Diameter, ") + m2 + QStringLiteral(" High)"); break;
    case 12: out.Shape = QStringLiteral("(Opening: ") + times(m1, m2) + QStringLiteral(" )"); break;
    default: break;
    }
    return out;
}

// The first question about an id reads and decodes the picture; later ones, and the printing
// itself, use the cache.
bool IsPrintableAreaPicture(TForm_EstimatePrint &form, int id)
{
    return id > 0 && pictureEntry(form, id).printable;
}

// Draws a picture into the given box and its comment to the right of x2, then returns the
// description for the caller to place. The result is empty when nothing was drawn, but also when a
// drawn picture has no description. Position, tabs and font are put back.
QString PrintAreaPicture(TForm_EstimatePrint &form, ReportCanvas &report, int id, double x1, double y1, double x2,
                         double y2)
{
    if (id <= 0)
        return QString();
    const TAreaPictureCache::Entry &entry = pictureEntry(form, id);
    if (!entry.printable)
        return QString();
    // Stretched into the box, at the resolution it prints.
    const QSize pixels(std::max(1, int((x2 - x1) * kPictureDpi)), std::max(1, int((y2 - y1) * kPictureDpi)));
    // The proportions of the picture are not kept. A box of 2.4 by 1.45 is filled with about 720
    // by 435 pixels, and the minimum of 1 keeps a tiny box from giving an empty image.
    report.drawImage(QRectF(x1, y1, x2 - x1, y2 - y1),
                     entry.image.scaled(pixels, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    QString comment = entry.comment;
    // Line breaks are taken out so that the comment wraps as one paragraph. One made up of nothing
    // but breaks becomes empty and is skipped.
    comment.remove(QChar('\r')).remove(QChar('\n')).remove(QChar('\v')).remove(QChar('\f'));
    if (!comment.isEmpty()) {
        const double W = report.pageWidth() - report.leftMargin() - report.rightMargin();
        const double T = W / 3;
        // The comment changes position, tabs and font, so all three are saved and then restored in
        // reverse order; the final adjustLine fits the line height to the restored font.
        report.pushPos();
        report.pushTabs();
        report.pushFont();
        // Two lines below the top of the band, in the band's own font.
        report.setLineTop(y1 - 0.2);
        report.newLine();
        report.newLine();
        report.setFontName(QStringLiteral("Arial"));
        report.setFontSize(7);
        report.setBold(false);
        report.adjustLine();
        report.clearTabs();
        // The comment column starts just right of the picture and is half a picture slot wide.
        // With a content width of 7.5, T is 2.5 and the column 1.22.
        report.setTab(x2 + 0.05, orv::report::Justify::Left, T / 2 - 0.03, 1, orv::report::BoxNone, 0);
        orv::report::MemoBuffer memo(comment);
        report.setMemoTabs(memo, 0, 0);
        // Rounds down to whole lines that fit the band: at a line height of 0.12, 1.45 / 0.12
        // gives 12 lines. The rest of a longer comment is not printed.
        const int maxLines = int((kBandHeight - 0.25) / report.lineHeight());
        // The comment belongs to a fixed place in the band, so it must not trigger a page change.
        // The earlier setting is restored afterwards.
        const bool breaks = report.autoPageBreak();
        report.setAutoPageBreak(false);
        report.printMemo(memo, maxLines, false);
        report.setAutoPageBreak(breaks);
        report.popFont();
        report.popTabs();
        report.popPos();
        report.adjustLine();
    }
    return entry.description;
}

namespace {

// Prints one row per roof section, or the dimension lines of the room sections with the floor plan
// at their right. H is the number of lines counted on for the block: it sets the padding below the
// sections and the height of the plan.
void printMainDimensions(TForm_EstimatePrint &form, ReportCanvas &report, int H, bool roof, bool elevation)
{
    orv::db::DataSet &areas = *form.AreaTableDS;
    orv::db::Table *sections = form.RoofTable;
    const bool diagram = !roof && fieldBool(areas, "drawme");
    // Taken before any row is printed, because the plan is drawn last but has to start level with
    // the top of the block.
    const double top = report.lineTop();
    TForm_EstimatePrint::PrintGapLine(report);
    // Lines of the block still unused. It may fall below zero when the sections need more than H,
    // and then no padding follows.
    int left = H;
    if (sections && sections->active()) {
        for (sections->first(); !sections->eof(); sections->next()) {
            orv::db::DataSet &s = *sections;
            if (roof) {
                const TRoofSectionText texts = RoofSectionText(s, elevation);
                if (texts.Amount.isEmpty())
                    continue;
                // A negative quantity marks a section that is subtracted, and its caption says so.
                report.printTab(fieldText(s, "Description") +
                                (texts.Value < 0 ? QStringLiteral(" (DEDUCT):") : QStringLiteral(":")));
                report.printTab(texts.Amount);
                report.printTab(texts.Unit);
                report.printTab(texts.Shape);
                report.newLine();
                continue;
            }
            const int type = fieldInt(s, "SectionType");
            if (!isRoomSection(type))
                continue;
            const int lines = SectionLineCount(s);
            if (lines == 0)
                continue;
            report.restoreTabs(8);
            for (int k = 1; k <= lines; ++k) {
                QString caption;
                if (k == 1) {
                    // Type 100 stands for the room itself and takes the area's description. Others
                    // are indented three spaces per level below the first: Level 3 gives six
                    // spaces, and the max keeps Level 0 from giving a negative count.
                    caption = type == 100 ? fieldText(areas, "Description")
                                          : QString(3 * std::max(0, fieldInt(s, "Level") - 1), QChar(' ')) +
                                                fieldText(s, "Description");
                    // Dots lead the eye from the caption to the dimensions. Only the first line of
                    // a section has a caption; a second line leaves that cell empty.
                    caption += QStringLiteral(" ") + QString(68, QChar('.'));
                }
                report.printTab(caption);
                report.printTab(SectionDimensionText(s, k));
                report.newLine();
                --left;
            }
        }
    }
    if (diagram) {
        report.restoreTabs(8);
        // Empty rows fill the block up to H lines, so that what follows is printed below the plan
        // and not across it. Two sections of one line with H = 8 get six of them.
        while (left > 0) {
            report.printTab(QString());
            report.printTab(QString());
            report.newLine();
            --left;
        }
    }
    report.restoreTabs(9);
    // The plan is one line lower than the block, so a block of one line has no room for it.
    if (diagram && H > 1) {
        const double W = report.pageWidth() - report.leftMargin() - report.rightMargin();
        // The plan starts 5.0 from the left margin and ends 0.1 before the right one. On a page
        // with 5.1 or less between the margins it is left out.
        const QSizeF box(W - 5.1, (H - 1) * report.lineHeight());
        if (box.width() > 0) {
            constexpr int dpi = 600;
            orv::report::PictureRecorder recorder(box, dpi);
            if (AreaDiagramDrawer()) {
                // The painter lives in this inner block so that it has finished recording before
                // the picture is read from the recorder.
                QPainter painter(&recorder);
                AreaDiagramDrawer()(EstimateTable->databaseName(), fieldInt(areas, "UniqueTransaction"), -1, painter, 0, 0,
                                int(box.width() * dpi), int(box.height() * dpi), dpi, dpi, 1, false, false);
            }
            // Replays the recorded drawing at a fixed place on the page, independent of the line
            // the text has reached.
            orv::report::playPictureOnReport(report, recorder.picture(),
                                             QRectF(QPointF(report.leftMargin() + 5.0, top), box));
        }
    }
    TForm_EstimatePrint::PrintGapLine(report);
    report.drawTabRule(orv::report::BoxTop);
}

// Prints the area's measured totals in one of three layouts: roof, elevation or room. Each returns
// without printing when its leading quantity is zero or less.
void printQuantities(TForm_EstimatePrint &form, ReportCanvas &report, bool roof, bool elevation)
{
    orv::db::DataSet &areas = *form.AreaTableDS;
    if (roof && !elevation) {
        const double squares = fieldFloat(areas, "RoofingSquares"), waste = fieldFloat(areas, "RoofingWaste");
        if (squares <= 0)
            return;
        TForm_EstimatePrint::PrintGapLine(report);
        report.printTab(QStringLiteral("Total Squares:"));
        // Adds the waste percentage to the measured squares: 25 squares with 10 percent waste give
        // (10 / 100 + 1) * 25 = 27.5. The text after it shows both source figures.
        report.printTab(FloatToText(10, 2, RoundPlaces((waste / 100 + 1) * squares, 2)));
        report.printTab(QStringLiteral(" SQ  "));
        report.printTab(QStringLiteral("(") + FloatToText(1, 2, squares) + QStringLiteral(" with ") +
                        FloatToText(1, 2, waste) + QStringLiteral("% waste)"));
    } else if (elevation) {
        const double wall = fieldFloat(areas, "WallSQFT");
        if (wall <= 0)
            return;
        TForm_EstimatePrint::PrintGapLine(report);
        report.printTab(QStringLiteral("Total Wall SQFT:"));
        report.printTab(FloatToText(10, 2, wall));
        report.printTab(QStringLiteral(" SF"));
        report.printTab(QString());
    } else {
        const double floor = fieldFloat(areas, "FloorSQFT");
        if (floor <= 0)
            return;
        TForm_EstimatePrint::PrintGapLine(report);
        // The room layout has its own tab set with three groups of caption, value and unit. Each
        // of the two rows must supply nine texts, or the values move out of their columns.
        report.restoreTabs(7);
        auto v = [](double value) { return FloatToText(1, 2, value); };
        for (const QString &text :
             {QStringLiteral("Lower Perimeter:"), v(fieldFloat(areas, "LowerPerimeter")), QStringLiteral("LF"),
              QStringLiteral("Floor SF:"), v(floor), QStringLiteral("SF"), QStringLiteral("Wall SF:"),
              v(fieldFloat(areas, "WallSQFT")), QStringLiteral("SF")})
            report.printTab(text);
        report.newLine();
        // Square yards are worked out from the floor area, not read from the record: 180 SF / 9
        // prints as 20 SY.
        for (const QString &text :
             {QStringLiteral("Upper Perimeter:"), v(fieldFloat(areas, "UpperPerimeter")), QStringLiteral("LF"),
              QStringLiteral("Floor SY:"), v(floor / 9), QStringLiteral("SY"), QStringLiteral("Ceiling SF:"),
              v(fieldFloat(areas, "CeilingSQFT")), QStringLiteral("SF")})
            report.printTab(text);
        report.newLine();
        report.restoreTabs(9);
        TForm_EstimatePrint::PrintGapLine(report);
        report.drawTabRule(orv::report::BoxTop);
        // Both room rows have already been ended and the closing rule drawn, so the shared ending
        // below is only for the one-row layouts.
        return;
    }
    report.newLine();
    TForm_EstimatePrint::PrintGapLine(report);
    report.drawTabRule(orv::report::BoxTop);
}

// Prints the framed band with up to two pictures, each with its description above and its comment
// beside it. Without a printable picture there is no band at all.
void printPictures(TForm_EstimatePrint &form, ReportCanvas &report)
{
    orv::db::DataSet &areas = *form.AreaTableDS;
    const int pic1 = fieldInt(areas, "pic1"), pic2 = fieldInt(areas, "pic2");
    if (!IsPrintableAreaPicture(form, pic1) && !IsPrintableAreaPicture(form, pic2))
        return;
    const double L = report.leftMargin();
    const double W = report.pageWidth() - L - report.rightMargin();
    // The band starts half a line above the current line; all heights inside it are measured from
    // Y.
    const double Y = report.lineTop() - report.lineHeight() / 2;
    // Each half of the band holds a picture slot of T and a comment strip of X, and 2 * (T + X) =
    // W. With W = 7.5 these are 2.5 and 1.25, so the second picture starts 3.75 from the left
    // margin.
    const double T = W / 3, X = T / 2;
    report.drawRect(L, Y, L + W, Y + kBandHeight);
    auto one = [&](int id, double left) {
        if (id <= 0)
            return;
        // The picture keeps 0.05 free at its sides and below, and 0.2 above for the description.
        const QString description = PrintAreaPicture(form, report, id, left + 0.05, Y + 0.2, left + T - 0.05, Y + 1.65);
        if (description.isEmpty())
            return;
        report.pushFont();
        report.setBold(true);
        const orv::report::TextAlign align = report.textAlign();
        // The description is placed by its baseline, at 0.125 into the strip above the picture.
        // The alignment is saved and put back, since other text relies on it.
        report.setTextAlign(orv::report::TextAlign::Baseline);
        report.printXY(left + 0.05, Y + 0.125, description);
        report.setTextAlign(align);
        report.popFont();
    };
    // The places are fixed: if only the second picture can be printed, the left half stays empty.
    one(pic1, L);
    one(pic2, L + T + X);
    // Moves the print position below the frame by hand, because the pictures and their texts were
    // put at fixed places.
    report.gotoXY(L, Y + kBandHeight);
    report.newLine();
}

} // namespace

// Prints the parts chosen by the three check boxes, from top to bottom, for the record on which
// AreaTableDS stands. That table must be set, as it is used without a test. IsElevated counts only
// for an area that is a roof. dimensionLines matters only to the main dimensions.
void PrintAreaMeasurements(TForm_EstimatePrint &form, ReportCanvas &report, int dimensionLines)
{
    orv::db::DataSet &areas = *form.AreaTableDS;
    const bool roof = fieldBool(areas, "IsRoof");
    const bool elevation = roof && fieldBool(areas, "IsElevated");
    if (form.CBMain->isChecked())
        printMainDimensions(form, report, dimensionLines, roof, elevation);
    if (form.CBUOMs->isChecked())
        printQuantities(form, report, roof, elevation);
    if (form.CBAreaPics->isChecked())
        printPictures(form, report);
}
