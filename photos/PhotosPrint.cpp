/*
 * Prints a claim's chosen photos with their log text, followed by any blank sheets, onto a report
 * canvas in inches. The form's constructor opens the image table and offers its rows in a pair of
 * lists; Print then takes the chosen ids in order, works out a place on the page for each and has
 * printPhoto fetch the row and draw it. Tabs, fonts, margins and the current line are state of the
 * canvas shared by all the helpers, so each block sets its tabs before printing and positions are
 * computed only after the margins are set.
 */
#include "photos/PhotosPrint.h"

#include "appcore/ProgInfo.h"
#include "foundation/ClaimRecords.h"
#include "foundation/DataRoot.h"
#include "foundation/ReportHeader.h"
#include "foundation/SafeOps.h"
#include "photos/Imager.h"
#include "photos/PrintOrderLists.h"
#include "platform/core/IniFile.h"
#include "platform/db/Table.h"
#include "platform/imaging/PictureLoader.h"
#include "platform/report/MemoBuffer.h"
#include "platform/report/ReportCanvas.h"

#include <QComboBox>
#include <QDate>
#include <QDir>
#include <QFormLayout>
#include <QLabel>
#include <QListWidget>
#include <QSpinBox>
#include <QVBoxLayout>

#include <array>

using orv::report::Justify;
using orv::report::ReportCanvas;

namespace {

constexpr int kMsgId = 999;
// Upper limit for decoding, not a fixed output resolution: it turns a box in inches into the
// largest pixel size asked of the picture loader.
constexpr double kDpi = 300;
constexpr int kTabMargin = 1; // 0.01 in
const QString kSection = QStringLiteral("PhotoPrint");
// Bounds the loop that reads the names back; normally the first missing key ends it sooner.
constexpr int kMaxStoredNames = 201;

// The types that print as pictures; clips and messages get corner marks.
bool printsAsPicture(const QString &code)
{
    // The match is exact and case-sensitive, so codes must arrive in upper case.
    static const QStringList codes = {"BMP", "GIF", "ICO", "JPG", "JPEG", "PCX", "PNG", "THB", "TIF", "TIFF", "WMF"};
    return codes.contains(code);
}

// Text of a field that the table may lack: a missing field reads as empty instead of failing.
QString fieldText(orv::db::Table &t, const char *name)
{
    orv::db::Field *f = t.findField(QLatin1String(name));
    return f ? f->asString() : QString();
}

// Right limit of the printable width as a position from the page's left edge. It follows the
// margins in force, so set them first.
double rightEdge(const ReportCanvas &r)
{
    return r.pageWidth() - r.rightMargin();
}

// `count` ruled lines, each followed by two line feeds.
void ruledLines(ReportCanvas &r, double from, double width, int count)
{
    // Replaces the caller's tabs. The single new tab has only a bottom border, so printing an
    // empty text into it draws the rule.
    r.clearTabs();
    r.setTab(from, Justify::Left, width, kTabMargin, orv::report::BoxBottom);
    for (int i = 0; i < count; ++i) {
        r.printTab(QString());
        r.newLine();
        r.newLine();
    }
}

// The caption lines of a photo's log: "Photo #", "Date", "Taken By" with their values (a
// third, ruled tab takes the value when the tabs have one), an empty line, "Comment" and
// an empty line.
void printLogCaptions(ReportCanvas &r, const std::array<QString, 3> &values, const QString &separator)
{
    // Works with the tabs the caller has set. With two, a line is caption and value; with three,
    // as on the blank sheet, the second holds just the separator and the third prints empty so
    // that its bottom border becomes the line to write on.
    const char *const captions[] = {"Photo #", "Date", "Taken By"};
    for (int i = 0; i < 3; ++i) {
        r.printTab(QLatin1String(captions[i]));
        r.printTab(separator + values[size_t(i)]);
        if (r.tabCount() > 2)
            r.printTab(QString());
        r.newLine();
    }
    r.newLine();
    r.printTab(QStringLiteral("Comment"));
    r.printTab(QStringLiteral(":"));
    r.newLine();
    r.newLine();
}

// Both bounds are positions on the page, not a start and a width: a 3.625 in column at x is passed
// as x and x + 3.625.
void printMemoBetween(ReportCanvas &r, const QString &text, double from, double to, int maxLines)
{
    orv::report::MemoBuffer memo(text);
    memo.setPrintStart(from);
    memo.setPrintEnd(to);
    r.printMemo(memo, maxLines);
}

} // namespace

void PrintCornerMarks(ReportCanvas &r, double left, double top, double width, double height, double arm)
{
    // Each corner gets two strokes meeting in it. With a 6 by 4 box and an arm of 1, the middle 4
    // in of the long edges and 2 in of the short ones stay open.
    const double right = left + width, bottom = top + height;
    r.drawLine(left, top + arm, left, top), r.drawLine(left, top, left + arm, top);
    r.drawLine(right - arm, top, right, top), r.drawLine(right, top, right, top + arm);
    r.drawLine(left, bottom - arm, left, bottom), r.drawLine(left, bottom, left + arm, bottom);
    r.drawLine(right - arm, bottom, right, bottom), r.drawLine(right, bottom, right, bottom - arm);
}

void PrintBlankPhotoSheetPage(ReportCanvas &r)
{
    SetReportMargins(r, 0.5, 0.5, 0.5, 0.5);
    PrintReportHeader(r, GetEstimateDateText(nullptr));
    PrintReportFooter(r, QStringLiteral("Page ___ of ___"), QStringLiteral("PHOTO-1/") + GetVersionString());
    // Set after the header and footer, so the log text does not depend on the font they leave
    // behind.
    r.setFontName(QStringLiteral("Arial"));
    r.setFontSize(10);
    r.setBold(false);
    // Read after the margins are set above; all positions below build on it.
    const double ml = r.leftMargin();
    // Tops of the two photo places. Each is 4 in high, so they cover 1.8 to 5.8 and 6.1 to 10.1.
    for (const double y : {1.8, 6.1}) {
        r.gotoXY(0, y);
        r.clearTabs();
        // Caption, colon and ruled value: 0.65 + 0.2 = 0.85 in are used up, and the ruled tab
        // takes the rest up to the right margin. They must be set again for each place, because
        // ruledLines clears them.
        r.setTab(ml + 6.1, Justify::Left, 0.65, kTabMargin);
        r.setTab(ReportCanvas::kAfterPrevious, Justify::Left, 0.2, kTabMargin);
        r.setTab(ReportCanvas::kAfterPrevious, Justify::Left, rightEdge(r) - (ml + 6.1 + 0.85), kTabMargin,
                 orv::report::BoxBottom);
        r.newLine();
        printLogCaptions(r, {}, QStringLiteral(":"));
        ruledLines(r, ml + 6.1, rightEdge(r) - (ml + 6.1), 9);
        PrintCornerMarks(r, ml, y, 6, 4, 1);
    }
}

void PrintPhotoLog(ReportCanvas &r, double x, int number, const QString &date, const QString &takenBy,
                   const QString &comment)
{
    const double right = rightEdge(r);
    r.clearTabs();
    // The value tab counts from the left margin, the caption tab from x. They join without a gap
    // when x is the left margin (6.1 + 0.65 = 6.75), which is what the two-per-page layout passes.
    r.setTab(x + 6.1, Justify::Left, 0.65, kTabMargin);
    r.setTab(r.leftMargin() + 6.75, Justify::Left, right - (r.leftMargin() + 6.75), kTabMargin);
    printLogCaptions(r, {QString::number(number), date, takenBy}, QStringLiteral(": "));
    if (comment.trimmed().isEmpty())
        ruledLines(r, x + 6.1, right - (x + 6.1), 9);
    else
        printMemoBetween(r, comment, x + 6.1, right, 18);
}

QImage DecodePhotoForPrint(const QByteArray &data, const QSizeF &boxInches)
{
    // The type is read from the bytes themselves, not from a stored type field. Anything that is
    // not a listed picture type returns a null image, which the caller answers with corner marks.
    const QString code = orv::imaging::pictureTypeCode(data);
    if (!printsAsPicture(code))
        return {};
    // A 6 by 4 in box gives a limit of 1800 by 1200 pixels. The minimum of 1 keeps a tiny box from
    // rounding to an empty size.
    const QSize limit(qMax(1, qRound(boxInches.width() * kDpi)), qMax(1, qRound(boxInches.height() * kDpi)));
    return orv::imaging::loadPicture(data, limit);
}

void DrawPictureInBox(ReportCanvas &r, const QImage &image, const QRectF &box, bool stretch)
{
    if (image.isNull())
        return;
    if (stretch) {
        r.drawPhoto(box, image);
        return;
    }
    // Inches per pixel, the smaller of the two ratios so that both sides fit. A 1200 by 1200
    // picture in a 6 by 4 box gets min(0.005, 0.00333) and prints 4 by 4 in at the left; small
    // pictures are enlarged the same way.
    const double factor = std::min(box.width() / image.width(), box.height() / image.height());
    r.drawPhoto(QRectF(box.topLeft(), QSizeF(image.width() * factor, image.height() * factor)), image);
}

QString PhotoDateText(const QDate &date)
{
    return date.isValid() ? date.toString(QStringLiteral("M/d/yy")) : QString();
}

// ---------------------------------------------------------------- the print item

TForm_PhotosPrint::TForm_PhotosPrint(QWidget *parent)
    : TForm_ORVPrint(parent),
      m_table(std::make_unique<orv::db::Table>(GetClaimDir(), QStringLiteral("Image.db"))),
      m_lists(new TPrintOrderLists(QStringLiteral("Images Available"), QStringLiteral("Order of Printed Images"),
                                   QStringLiteral("Image"), QStringLiteral("No Images available for printing"), this)),
      m_blank(new QSpinBox(this)), m_photoStart(new QSpinBox(this)), m_pageStart(new QSpinBox(this)),
      m_perPage(new QComboBox(this))
{
    // The widgets are children of this form and are deleted by it; only the table is held by a
    // smart pointer. The claim directory is read once, during construction, so the form stays with
    // that claim's table.
    setObjectName(QStringLiteral("TForm_PhotosPrint"));
    setWindowTitle(QStringLiteral("Printing Photos"));
    m_blank->setObjectName(QStringLiteral("BlankEdit"));
    m_blank->setRange(0, 100);
    m_photoStart->setObjectName(QStringLiteral("PhotoStartEdit"));
    m_photoStart->setRange(1, 999);
    m_photoStart->setToolTip(QStringLiteral("Specify the number of the first photo\r\non the first page printed."));
    m_pageStart->setObjectName(QStringLiteral("PageStartEdit"));
    m_pageStart->setRange(1, 999);
    m_pageStart->setToolTip(QStringLiteral("Specify the page number for the first page printed."));
    m_perPage->setObjectName(QStringLiteral("PerPageCombo"));
    // Print converts the chosen text to a number and divides by it, so every entry must be a
    // positive integer. The first one, 2, is selected initially.
    m_perPage->addItems({QStringLiteral("2"), QStringLiteral("4"), QStringLiteral("8"), QStringLiteral("16")});
    auto *options = new QFormLayout;
    options->addRow(QStringLiteral("Number of Blank Photo Sheets"), m_blank);
    options->addRow(QStringLiteral("Photo Start Number: "), m_photoStart);
    options->addRow(QStringLiteral("Page Start Number: "), m_pageStart);
    auto *perPageRow = new QHBoxLayout;
    perPageRow->addWidget(m_perPage);
    perPageRow->addWidget(new QLabel(QStringLiteral("Images Per Page"), this));
    options->addRow(QStringLiteral("Print "), perPageRow);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_lists, 1);
    layout->addLayout(options);

    AbortIfFailed(SafeOpen(m_table.get(), kMsgId));
    std::vector<std::pair<QString, int>> entries;
    for (m_table->first(); !m_table->eof(); m_table->next()) {
        const int id = m_table->fieldByName(QStringLiteral("UniqueTransaction"))->asInteger();
        // Rows with a negative id are not offered for printing.
        if (id >= 0)
            entries.emplace_back(fieldText(*m_table, "Description"), id);
    }
    m_lists->setAvailable(entries);
}

TForm_PhotosPrint::~TForm_PhotosPrint()
{
    // The current directory belongs to the whole process; it is moved to the data root before the
    // table closes. The table object itself is still alive here, as members are destroyed after
    // this body.
    QDir::setCurrent(DataRoot());
    SafeClose(m_table.get(), kMsgId);
}

QByteArray TForm_PhotosPrint::OptionsIniText() const
{
    return WriteOptionsIniText([this](orv::IniFile &ini) {
        // The photos are stored by their list text, not their id, under Name0, Name1 and so on in
        // printing order.
        const QStringList names = m_lists->printTexts();
        for (int i = 0; i < names.size(); ++i)
            ini.writeString(kSection, QStringLiteral("Name%1").arg(i), names.at(i));
        ini.writeInteger(kSection, QStringLiteral("NBlank"), m_blank->value());
    });
}

void TForm_PhotosPrint::LoadOptionsIniText(const QByteArray &text)
{
    ReadOptionsIniText(text, [this](const orv::IniFile &ini) {
        for (int i = 0; i < kMaxStoredNames; ++i) {
            // The default "-1" marks a missing key and so the end of the list; the names must
            // therefore be numbered without gaps. Taking them one by one in key order restores the
            // printing order.
            const QString name = ini.readString(kSection, QStringLiteral("Name%1").arg(i), QStringLiteral("-1"));
            if (name == QLatin1String("-1"))
                break;
            m_lists->takeByText(name);
        }
        m_lists->refreshButtons();
        m_blank->setValue(ini.readInteger(kSection, QStringLiteral("NBlank"), 0));
    });
}

void TForm_PhotosPrint::SaveOptions(orv::db::Field &field)
{
    field.setAsBytes(OptionsIniText());
}

void TForm_PhotosPrint::LoadOptions(orv::db::Field &field)
{
    LoadOptionsIniText(field.asBytes());
}

void TForm_PhotosPrint::BeginPrint()
{
    m_table->first();
}

void TForm_PhotosPrint::setMargins(ReportCanvas &r)
{
    // Half an inch is added to the canvas's own minimum bottom margin, so this value varies with
    // the output device.
    SetReportMargins(r, 0.5, r.minimumMargins().bottom() + 0.5, 0.5, 0.5);
}

void TForm_PhotosPrint::Print(ReportCanvas &r)
{
    // The number the next page will get. It is raised as soon as a page is started, so after the
    // loop it differs from firstPage exactly when photos were printed.
    int page = m_pageStart->value();
    const int firstPage = page;
    int photo = m_photoStart->value();
    const int n = m_perPage->currentText().toInt();
    setMargins(r);
    const double ml = r.leftMargin();
    const double w = r.pageWidth() - r.leftMargin() - r.rightMargin();
    const std::vector<int> ids = m_lists->printIds();
    for (int i = 0; i < int(ids.size()); ++i) {
        // Index i starts a page whenever it is a multiple of n; header and footer go on before the
        // first photo.
        if (i % n == 0) {
            setMargins(r);
            PrintReportHeader(r, GetEstimateDateText(nullptr));
            PrintReportFooter(r, QStringLiteral("page ") + QString::number(page),
                              QStringLiteral("PHOTO-1/") + GetVersionString());
            ++page;
        }
        double x = ml, y = 1.84;
        // Tops of the four rows used with 8 and 16 per page. The first and third are also the two
        // rows of the 2 and 4 layouts.
        static const double rows[] = {1.84, 3.965, 6.05, 8.175};
        // Places fill left to right, then down. With 8 per page, i = 5 is the right column in row
        // 5 / 2 = 2, at 6.05; with 16, i = 6 is column 2 in row 1, at ml + w / 2 and 3.965.
        switch (n) {
        case 2: y = i % 2 == 0 ? 1.84 : 6.05; break;
        case 4: x = i % 2 == 0 ? ml : ml + w / 2; y = i % 4 < 2 ? 1.84 : 6.05; break;
        case 8: x = i % 2 == 0 ? ml : ml + w / 2; y = rows[(i % 8) / 2]; break;
        default: x = ml + (i % 4) * w / 4; y = rows[(i % 16) / 4]; break;
        }
        printPhoto(r, ids[size_t(i)], n, i, x, y, photo);
        // A new page only when another photo follows, so a full last page leaves no empty one
        // behind. Five photos at 4 per page break once, after the fourth.
        if ((i + 1) % n == 0 && i + 1 < int(ids.size())) {
            r.newPage();
            r.gotoXY(0, 0);
        }
        ++photo;
    }
    for (int s = 0; s < m_blank->value(); ++s) {
        // Without photos the first blank sheet uses the page already open; after photos, or after
        // an earlier blank sheet, it needs a new one. The count is not printed on these sheets.
        if (page != firstPage)
            r.newPage();
        PrintBlankPhotoSheetPage(r);
        ++page;
    }
}

// Draws one photo with its text at (x, y) in the layout for n per page. An id that is not found
// leaves its place empty, while Print still counts its number.
void TForm_PhotosPrint::printPhoto(ReportCanvas &r, int id, int n, int, double x, double y, int photoNumber)
{
    if (!m_table->locate(QStringLiteral("UniqueTransaction"), {id}))
        return;
    const QByteArray data = m_table->fieldByName(QStringLiteral("ImageData"))->asBytes();
    const QString description = fieldText(*m_table, "Description");
    const QString comment = fieldText(*m_table, "Comment");
    const QString takenBy = fieldText(*m_table, "TakenBy");
    const QString date = PhotoDateText(m_table->fieldByName(QStringLiteral("Date"))->asDate());
    orv::db::Field *scale = m_table->findField(QStringLiteral("ScalePicture"));
    // A table without the ScalePicture field never stretches. The flag has an effect only in the
    // two-per-page layout, the one call below that passes mayStretch as true.
    const bool stretch = scale && scale->asBoolean();
    r.gotoXY(0, y);
    r.setFontName(QStringLiteral("Arial"));
    r.setBold(false);
    // Draws the picture or, when there is none to show, corner marks in marksBox, which may differ
    // from the picture's box.
    auto picture = [&](const QRectF &box, const QRectF &marksBox, double arm, bool mayStretch) {
        const QImage image = DecodePhotoForPrint(data, box.size());
        if (!image.isNull())
            DrawPictureInBox(r, image, box, mayStretch && stretch);
        else
            PrintCornerMarks(r, marksBox.left(), marksBox.top(), marksBox.width(), marksBox.height(), arm);
    };
    if (n == 2) {
        r.setFontSize(10);
        r.clearTabs();
        r.setTab(x, Justify::Left, 0.95, kTabMargin);
        r.setTab(ReportCanvas::kAfterPrevious, Justify::Left, 5, kTabMargin);
        r.printTab(QStringLiteral("Photo ID"));
        r.printTab(QStringLiteral(": ") + description);
        r.newLine();
        // The picture ends 6 in from x, and the log starts at 6.1, beside it. The marks sit 0.05
        // in lower than a picture would.
        picture(QRectF(x, y + 0.05, 6, 4), QRectF(x, y + 0.1, 6, 4), 1, true);
        PrintPhotoLog(r, x, photoNumber, date, takenBy, comment);
        return;
    }
    r.setFontSize(8);
    if (n == 4) {
        r.clearTabs();
        r.setTab(x, Justify::Left, 0.95, kTabMargin);
        r.setTab(ReportCanvas::kAfterPrevious, Justify::Left, 2, kTabMargin);
        r.printTab(QStringLiteral("Photo ID"));
        r.printTab(QStringLiteral(": ") + description);
        // The box is 4 to 3: 3.625 * 0.75 = 2.71875.
        const QRectF box(x, y + 0.05, 3.625, 2.71875);
        picture(box, box, 1, false);
        // Puts the text 0.1 in below the box, whether a picture or marks were drawn: for y = 1.84
        // it starts at 4.70875. The tabs add up to the box width, 0.95 + 2.675 = 3.625.
        r.setLineTop(y + 0.05 + 2.71875 + 0.1);
        r.clearTabs();
        r.setTab(x, Justify::Left, 0.95, kTabMargin);
        r.setTab(ReportCanvas::kAfterPrevious, Justify::Left, 2.675, kTabMargin);
        const std::pair<QString, QString> lines[] = {{QStringLiteral("Photo #"), QString::number(photoNumber)},
                                                     {QStringLiteral("Date"), date},
                                                     {QStringLiteral("Taken By"), takenBy}};
        for (const auto &[caption, value] : lines) {
            r.printTab(caption);
            r.printTab(value.isEmpty() && caption == QLatin1String("Date") ? QStringLiteral(":")
                                                                             : QStringLiteral(": ") + value);
            r.newLine();
        }
        r.printTab(QStringLiteral("Comment"));
        r.printTab(QStringLiteral(":"));
        r.newLine();
        if (comment.trimmed().isEmpty()) {
            r.newLine();
            ruledLines(r, x, 3.625, 3);
        } else {
            printMemoBetween(r, comment, x, x + 3.625, 6);
        }
        return;
    }
    const double width = n == 8 ? 3.5 : 1.875;
    const double pictureWidth = n == 8 ? 3.74 : 1.875;
    r.clearTabs();
    r.setTab(x, Justify::Left, width, kTabMargin);
    r.printTab(QStringLiteral("Photo ID : ") + description);
    r.newLine();
    r.printTab(QStringLiteral("Photo #  : ") + QString::number(photoNumber));
    r.newLine();
    r.newLine();
    // The picture starts just under the three text lines, and its height is what remains of 2 in
    // from y. If the text takes 0.4 in, the box is 1.6 in high. It thus ends at y + 2 for any line
    // height, clear of the next row, which is at least 2.085 in below y.
    const double t = r.lineTop() - 0.1;
    const double h = 2 - (t - y);
    const QRectF box(x, t, pictureWidth, h);
    picture(box, box, 0.5, false);
}

void RegisterPhotosPrintItem()
{
    RegisterPrintItemClass(ptPhotos, {QStringLiteral("TForm_PhotosPrint"),
                                      [](const TSourceIdent &) { return std::make_unique<TForm_PhotosPrint>(); },
                                      {}});
}
