/*
 * Prints a claim diagram as one page with the drawing, its comment and its compass, followed by
 * area calculation pages when the row holds any, and draws the same kind of sketch into a square
 * for a cover page. A print run needs BeginPrint, Print and EndPrint in that order. BeginPrint
 * opens the claim's table, finds the row, loads the drawing through the data source and applies
 * the stretch option; Print reads the text fields from that same open row. EndPrint puts the
 * drawing's own settings back and closes the table. The cover sketch works apart from this, with a
 * table and drawing of its own.
 */
#include "sketch/screens/DiagramPrint.h"

#include "appcore/ProgInfo.h"
#include "calculators/Mtarea.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/ClaimRecords.h"
#include "foundation/DataRoot.h"
#include "foundation/Formatting.h"
#include "foundation/ReportHeader.h"
#include "foundation/SafeOps.h"
#include "platform/core/Errors.h"
#include "platform/core/IniFile.h"
#include "platform/dataui/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/report/ReportCanvas.h"
#include "sketch/KRDraw.h"
#include "sketch/KRReportDraw.h"
#include "sketch/screens/Diag32.h"
#include "sketch/screens/DiagramSheet.h"

#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QVBoxLayout>

#include <cmath>

using orv::report::BoxAll;
using orv::report::Justify;
using orv::report::ReportCanvas;
using orv::sketch::TKRDraw;

namespace {

constexpr int kMsgId = 999;
const QString kSection = QStringLiteral("ORVPrint");
const QString kStretchKey = QStringLiteral("CB_Stretch");
const QString kUntitled = QStringLiteral("Untitled Diagram");
// BeginPrint stores this in an empty Orientation field, and PrintDiagramPage compares against it
// to leave out the compass, so both must use the same text.
const QString kNoOrientation = QStringLiteral("No Clue");

QString field(const orv::db::DataSet &row, const char *name)
{
    return row.fieldByName(QLatin1String(name))->asString();
}

void calculationFooter(ReportCanvas &report, const QString &right)
{
    PrintReportFooter(report, right, QStringLiteral("CALCS-1/") + GetVersionString());
}

// The lines of a memo as a memo control shows them: a line break at the very end starts
// no further line.
QStringList memoLines(const QString &text)
{
    QString t = text;
    // The pairs go first; replacing single carriage returns first would turn each "\r\n" into two
    // breaks and add blank lines.
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    if (t.isEmpty())
        return {};
    // Just one closing break is dropped: "a\r\nb\r\n" gives "a" and "b", while "a\n\n" gives "a"
    // and an empty line.
    if (t.endsWith(QLatin1Char('\n')))
        t.chop(1);
    return t.split(QLatin1Char('\n'));
}

QString amount(double value)
{
    return FloatToText(0, 2, value);
}

} // namespace

// Ignores blanks around the number. The result tells whether the text was a number;
// PrintCalculations uses `area` only when it is true.
bool CalculationLineArea(const QString &text, double &area)
{
    return orv::sketch::StrToFloat(QStringView(text).trimmed(), area);
}

// Rounds to the nearest whole number, with exact halves going to the even neighbour.
int RoundHalfToEven(double value)
{
    const double r = std::round(value);
    // std::round moves halves away from zero, so an odd result is taken one step back: 2.5 gives 3
    // and then 2, -2.5 gives -3 and then -2, while 3.5 gives 4 and stays.
    if (std::abs(value - std::trunc(value)) == 0.5 && std::fmod(r, 2) != 0)
        return int(r - std::copysign(1.0, value));
    return int(r);
}

// Makes diagrams printable by registering, for ptDiagram, how their options form is created; the
// factory ignores the source it is passed.
void RegisterDiagramPrintItem()
{
    RegisterPrintItemClass(ptDiagram, {QStringLiteral("TForm_DiagramPrint"),
                                       [](const TSourceIdent &) { return std::make_unique<TForm_DiagramPrint>(); },
                                       {}});
}

TForm_DiagramPrint::TForm_DiagramPrint(QWidget *owner) : TForm_ORVPrint(owner)
{
    setObjectName(QStringLiteral("Form_DiagramPrint"));
    setWindowTitle(QStringLiteral("Form_DiagramPrint"));
    auto *layout = new QVBoxLayout(this);
    Label1 = new QLabel(QStringLiteral("Options for Diagram Printing "), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setAutoFillBackground(true);
    Label1->setStyleSheet(QStringLiteral("QLabel { background: highlight; color: highlightedtext; }"));
    Label1->setAlignment(Qt::AlignCenter);
    layout->addWidget(Label1);
    CB_Stretch = new QCheckBox(QStringLiteral("Stretch diagram to fit the page"), this);
    CB_Stretch->setObjectName(QStringLiteral("CB_Stretch"));
    layout->addWidget(CB_Stretch);
    layout->addStretch(1);

    // The drawing loads its row while the run prepares, never seen.
    KRDraw1 = new TKRDraw(this);
    KRDraw1->setObjectName(QStringLiteral("KRDraw1"));
    KRDraw1->hide();
    m_source = new orv::dataui::DataSource(this);
}

TForm_DiagramPrint::~TForm_DiagramPrint()
{
    // The source is a child of the form and is destroyed after the form's own members, so it must
    // let go of the table first.
    if (m_source)
        m_source->setDataSet(nullptr);
}

// Keeps the stretch choice as a small INI text inside the field, under the key that LoadOptions
// reads.
void TForm_DiagramPrint::SaveOptions(orv::db::Field &field)
{
    const bool stretch = CB_Stretch->isChecked();
    field.setAsBytes(WriteOptionsIniText([stretch](orv::IniFile &ini) {
        ini.writeString(kSection, kStretchKey, stretch ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
    }));
}

void TForm_DiagramPrint::LoadOptions(orv::db::Field &field)
{
    ReadOptionsIniText(field.asBytes(), [this](const orv::IniFile &ini) {
        // Only the exact text TRUE ticks the box; a missing key or any other spelling leaves it
        // unticked.
        CB_Stretch->setChecked(ini.readString(kSection, kStretchKey, QStringLiteral("FALSE")) == QLatin1String("TRUE"));
    });
}

// ---------------------------------------------------------------- the run

void TForm_DiagramPrint::BeginPrint()
{
    m_found = false;
    // Moved beyond the form's right edge before it is shown, so the drawing stays out of sight
    // while it loads.
    KRDraw1->move(width() + 200, 0);
    KRDraw1->show();
    m_table = std::make_unique<orv::db::Table>(GetClaimDir(), QStringLiteral("Diags.DB"));
    KRDraw1->SetDataSource(m_source);
    KRDraw1->SetDataField(QStringLiteral("DiagramBlob"));
    orv::Quietly([this] {
        AbortIfFailed(SafeOpen(m_table.get(), kMsgId));
        // A diagram that is no longer there prints nothing; the run goes on with the next item.
        if (!m_table->findKey({RecordID}))
            return;
        m_source->setDataSet(m_table.get());
        m_found = true;
        // Read before the fixed zoom below replaces it; EndPrint puts it back.
        m_savedZoom = KRDraw1->DrawSurfaceZoom();
        if (!DiagramRowUpgraded(*m_table)) {
            AbortIfFailed(SafeEdit(m_table.get(), kMsgId));
            // An old picture this version cannot convert stays as it is; the page shows
            // the empty drawing.
            UpgradeDiagramRow(*m_table, *KRDraw1, *m_source, kMsgId, kMsgId, false);
        }
        // Outside the conversion block, so that rows needing no conversion are in edit too before
        // the settings and the orientation are written.
        AbortIfFailed(SafeEdit(m_table.get(), kMsgId));
        // Drawings that are not in scale mode are brought to one fixed zoom, size and grid; scale
        // mode drawings keep theirs, and foreign content is left alone.
        if (!KRDraw1->ScaleMode() && !KRDraw1->ForeignContent()) {
            KRDraw1->SetDrawSurfaceZoom(40);
            KRDraw1->SetDrawSurfaceVirtualSize(960);
            KRDraw1->SetDrawSurfaceUnitsPerDot(24);
            KRDraw1->SetDrawSurfaceShowGrid(true);
            KRDraw1->StoreToField();
        }
        orv::db::Field *orientation = m_table->fieldByName(QStringLiteral("Orientation"));
        // An empty orientation would not match the "No Clue" test in PrintDiagramPage, and a
        // compass without a direction would print.
        if (orientation->asString().isEmpty())
            orientation->setAsString(kNoOrientation);
        m_savedStretch = KRDraw1->StretchPrinting();
        // The option applies to this run only, so the drawing's own value is kept for EndPrint.
        // Nothing is posted here when both already agree.
        if (m_savedStretch != CB_Stretch->isChecked()) {
            KRDraw1->SetStretchPrinting(CB_Stretch->isChecked());
            AbortIfFailed(SafePost(m_table.get(), kMsgId));
        }
    });
    KRDraw1->hide();
}

// Undoes BeginPrint and also copes with a run that found no row: the table is still closed and
// released.
void TForm_DiagramPrint::EndPrint()
{
    orv::Quietly([this] {
        if (m_found) {
            if (!KRDraw1->ForeignContent())
                KRDraw1->SetDrawSurfaceZoom(m_savedZoom);
            KRDraw1->SetStretchPrinting(m_savedStretch);
        }
        // Posts only if the row is still being edited, since BeginPrint may have posted it
        // already.
        if (m_table && (m_table->state() == orv::db::DataSetState::Edit ||
                        m_table->state() == orv::db::DataSetState::Insert))
            AbortIfFailed(SafePost(m_table.get(), kMsgId));
    });
    // The source lets go before the table is closed and destroyed.
    m_source->setDataSet(nullptr);
    if (m_table)
        SafeClose(m_table.get(), kMsgId);
    m_table.reset();
    m_found = false;
}

// The description in spaced capitals: "Flat Roof" becomes "F L A T   R O O F ". Gives an empty
// string for the default name, so that no title prints. Needs the table BeginPrint opened.
QString TForm_DiagramPrint::SpacedTitle() const
{
    const QString description = field(*m_table, "Description");
    if (description == kUntitled)
        return QString();
    QString spaced;
    for (const QChar c : description.toUpper())
        spaced += c + QLatin1Char(' ');
    return spaced;
}

void TForm_DiagramPrint::Print(ReportCanvas &report)
{
    if (!m_found)
        return;
    PrintDiagramPage(report);
    PrintCalculations(report);
}

// Lays out the page from the top: header, title, square drawing, then the comment box beside the
// narrow compass box, and the footer.
void TForm_DiagramPrint::PrintDiagramPage(ReportCanvas &report)
{
    report.setBrush(Qt::white, orv::report::BrushStyle::Solid);
    report.setPen(Qt::black, 1, orv::report::PenStyle::Solid);
    SetReportMargins(report, 0.5, 0.5, 0.5, 0.5);
    const double ml = report.leftMargin(), mr = report.rightMargin();
    PrintReportHeader(report, GetEstimateDateText(nullptr));
    const double mt = report.topMargin(), mb = report.bottomMargin();
    const double pw = report.pageWidth(), ph = report.pageHeight();
    // The usable width also sets the heights. With a page width of 8.5 and margins of 0.5, w is
    // 7.5: the drawing is a square of 7 ending at mt + 7.3, and the lower boxes start at mt + 7.5.
    const double w = pw - ml - mr;

    report.gotoXY(0, mt + 0.2);
    report.setFontName(QStringLiteral("Arial"));
    report.setFontSize(12);
    report.setBold(true);
    const QString title = SpacedTitle();
    if (!title.isEmpty())
        report.printCenter(title, pw / 2);
    report.setBold(false);

    report.drawRect(ml + 0.25, mt + 0.3, pw - mr - 0.25, mt + 0.3 + w - 0.5);
    // A drawing without objects, such as an old picture that could not be converted, gets the dot
    // field instead.
    if (KRDraw1->DrawSurfaceObjCount() < 1)
        PrintDiagramDotField(report, ml + 0.25, mt + 0.3, w - 0.5);
    else
        orv::sketch::StretchDrawToReport(*KRDraw1, report, ml + 0.25, mt + 0.3, w - 0.5, w - 0.5);

    report.setFontName(QStringLiteral("Arial"));
    report.setFontSize(10);
    // The frames below are drawn after their contents, so the brush must be clear or they would
    // paint over the text and the arrow.
    report.setBrush(Qt::white, orv::report::BrushStyle::Clear);
    report.setPen(Qt::black, 1, orv::report::PenStyle::Solid);
    report.setFontColor(Qt::black);
    report.gotoXY(0, mt + w + 0.2);

    const QString comment = field(*m_table, "Comment");
    if (comment.isEmpty()) {
        PrintDiagramRuledLines(report);
    } else {
        QString text = comment;
        text.replace(QLatin1Char('\t'), QStringLiteral("        "));
        const double left = ml + 0.05;
        // The wrap width ends 0.05 inside the right edge of the box drawn below, matching the 0.05
        // on the left.
        for (const orv::report::WrappedLine &line : report.wrap(text, pw - mr - 1.25 - left)) {
            // Text that runs past the bottom margin is cut off; it does not continue on another
            // page.
            if (report.yPos() > ph - mb)
                break;
            report.printLeft(line.text, left);
            report.newLine();
        }
    }
    report.drawRect(ml, mt + w, pw - mr - 1.2, ph - mb);

    const QString orientation = field(*m_table, "Orientation");
    if (orientation != kNoOrientation) {
        const QString file = ResolvePath(GraphicsDir, QStringLiteral("MTarrow.bmp"));
        const QImage arrow(file);
        // Throwing here ends the page before its footer, and the calculation pages are not
        // reached.
        if (arrow.isNull())
            throw orv::EFileError(
                QStringLiteral("The compass picture \"%1\" cannot be read.").arg(QDir::toNativeSeparators(file)));
        report.drawImage(QRectF(QPointF(pw - mr - 0.5, mt + w + 0.1), QPointF(pw - mr - 0.1, ph - mb - 0.1)), arrow);
        report.setFontName(QStringLiteral("Arial"));
        report.setFontSize(12);
        report.printXY(pw - mr - 0.95, ph - mb - 0.5, orientation);
    }
    // Drawn for every diagram; without a known orientation the box stays empty.
    report.drawRect(pw - mr - 1, mt + w, pw - mr, ph - mb);
    PrintReportFooter(report, QString(), QStringLiteral("Zeduzeza VEV/") + GetVersionString());
}

// Starts calculation page `page`, counted from 1, and first closes the one before it. The last
// page gets its footer from PrintCalculations. Font, heading and tabs are set up anew each time.
void TForm_DiagramPrint::StartCalculationPage(ReportCanvas &report, int page)
{
    if (page > 1)
        calculationFooter(report, QStringLiteral("Calculations-") + QString::number(page - 1));
    report.newPage();
    SetReportMargins(report, 0.5, 0.5, 0.5, 0.5);
    const double ml = report.leftMargin();
    const double w = report.pageWidth() - ml - report.rightMargin();
    PrintReportHeader(report, GetEstimateDateText(nullptr));
    report.gotoXY(0, report.topMargin() + 0.2);
    report.setFontName(QStringLiteral("Arial"));
    report.setFontSize(12);
    report.setBold(true);
    report.newLine();
    const QString title = SpacedTitle();
    if (!title.isEmpty())
        report.printCenter(title, report.pageWidth() / 2);
    report.newLine();
    report.printCenter(QStringLiteral("A R E A   C A L C U L A T I O N S"), report.pageWidth() / 2);
    report.newLine();
    report.newLine();
    report.setBold(false);
    report.clearTabs();
    // The three columns fill the width: 1 + (w - 2.5) + 1.5 = w.
    report.setTab(ml, Justify::Left, 1, 3, BoxAll);
    report.setTab(ReportCanvas::kAfterPrevious, Justify::Left, w - 2.5, 3, BoxAll);
    report.setTab(ReportCanvas::kAfterPrevious, Justify::Right, 1.5, 3, BoxAll);
}

// Prints the Calc memo as a table, three memo lines to a row with the area in the third, and then
// the totals.
void TForm_DiagramPrint::PrintCalculations(ReportCanvas &report)
{
    const QStringList lines = memoLines(field(*m_table, "Calc"));
    // A memo of exactly three lines with an empty first one counts as having no calculations.
    if (lines.isEmpty() || (lines.size() == 3 && lines[0].isEmpty()))
        return;
    int page = 1;
    StartCalculationPage(report, page);
    double total = 0;
    for (qsizetype i = 0; i < lines.size(); i += 3) {
        // Each row starts with at least 8 lines left and uses one. The totals need at most 6, a
        // blank line and five rows, so they fit on the last page without a check of their own.
        if (report.linesLeft() < 8)
            StartCalculationPage(report, ++page);
        // value() gives an empty string past the end, so an incomplete last group prints with
        // blank cells.
        const QString third = lines.value(i + 2);
        report.printTab(lines.value(i));
        report.printTab(lines.value(i + 1));
        report.printTab(third);
        // A third line that is not a number prints as it stands and adds nothing.
        double area = 0;
        // Areas are rounded to two places one by one before adding, so the total is the sum of
        // rounded figures.
        if (!third.isEmpty() && CalculationLineArea(third, area))
            total += RoundPlaces(area, 2);
        report.newLine();
    }

    report.newLine();
    report.clearTabs();
    const double ml = report.leftMargin();
    const double w = report.pageWidth() - ml - report.rightMargin();
    report.setTab(ml, Justify::Right, w - 1.5, 3, BoxAll, 10);
    report.setTab(ReportCanvas::kAfterPrevious, Justify::Right, 1.5, 3, BoxAll, 10);
    auto row = [&report](const QString &label, const QString &value) {
        report.printTab(label);
        report.printTab(value);
        report.newLine();
    };

    const double waste = m_table->fieldByName(QStringLiteral("Waste"))->asFloat();
    // The whole percentage is printed and used for the effective figures, so a waste of 12.5
    // counts as 12 there. ApplyShapeWasteAndRounding gets the unrounded value.
    const int w100 = RoundHalfToEven(waste);
    // When set, the result is given in squares of 100: an area of 2350 with 10 % waste gives 23.5
    // squares and 25.85 effective. Otherwise it stays an area, here 2585 effective.
    if (m_table->fieldByName(QStringLiteral("Fl/Sq"))->asBoolean()) {
        const double squares = total / 100;
        row(QStringLiteral("Computed Area"), amount(total));
        row(QStringLiteral("Computed Squares"), amount(squares));
        row(QStringLiteral("Waste %"), QString::number(w100));
        row(QStringLiteral("Effective Squares"), amount(squares + squares * w100 / 100));
        // For calculations, FontColor holds the rounding direction, "0" for down and "1" for up,
        // and FontSize the bundle fraction. Any other direction prints no rounded row; any other
        // size reads as a full bundle.
        const QString direction = field(*m_table, "FontColor");
        if (direction == QLatin1String("0") || direction == QLatin1String("1")) {
            const QString size = field(*m_table, "FontSize");
            QString label = direction == QLatin1String("0") ? QStringLiteral("Squares Rounded Down To Nearest ")
                                                            : QStringLiteral("Squares Rounded Up To Nearest ");
            label += size == QLatin1String("0")   ? QStringLiteral("1/4 Bundle")
                     : size == QLatin1String("1") ? QStringLiteral("1/3 Bundle")
                     : size == QLatin1String("2") ? QStringLiteral("1/2 Bundle")
                                                  : QStringLiteral("Full Bundle");
            row(label, amount(ApplyShapeWasteAndRounding(m_table.get(), total, waste)));
        }
    } else {
        row(QStringLiteral("Computed Area"), amount(total));
        row(QStringLiteral("Waste %"), QString::number(w100));
        row(QStringLiteral("Effective Area"), amount(total + total * w100 / 100));
    }
    // A single page is labelled without a number. With more pages, the earlier ones were numbered
    // by StartCalculationPage and the last is numbered here.
    calculationFooter(report, page == 1 ? QStringLiteral("Calculations")
                                        : QStringLiteral("Calculations-") + QString::number(page));
}

// ---------------------------------------------------------------- the cover page's sketch

bool PrintDiagramSketch(ReportCanvas &report, const QString &claimFolder, int diagramId, const QRectF &square)
{
    orv::db::Table table(claimFolder, QStringLiteral("Diags.DB"));
    if (SafeOpen(&table, kMsgId)) // true when it failed (its message shown)
        return false;
    // Declared after the table, so on each later return it closes the table before that is
    // destroyed.
    SafeCloseScope close(&table);
    if (!table.findKey({diagramId}))
        return false;
    orv::dataui::DataSource source;
    TKRDraw draw;
    draw.SetViewOnly(true);
    draw.SetDataSource(&source);
    draw.SetDataField(QStringLiteral("DiagramBlob"));
    source.setDataSet(&table);
    const bool drawn = !draw.ForeignContent() && draw.DrawSurfaceObjCount() > 0;
    if (drawn)
        orv::sketch::StretchDrawToReport(draw, report, square.left(), square.top(), square.width(), square.height());
    // Detached while the table is still open; the scope closes it only on return.
    source.setDataSet(nullptr);
    return drawn;
}
