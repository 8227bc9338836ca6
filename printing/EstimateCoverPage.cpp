// The estimate report's cover page: the title, then the ruled and titled boxes of the
// building information with its sketch, the building valuation, the recap of the money
// totals, the estimate's comments and its vitals, each turned on by its own option.

#include "printing/EstimatePrint.h"
#include "printing/EstimateSections.h"
#include "printing/PrintFields.h"

#include "estimate/ClaimFigures.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/Formatting.h"
#include "foundation/SafeOps.h"
#include "platform/core/MessageService.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"
#include "platform/report/ReportCanvas.h"

#include <QCheckBox>
#include <QColor>

#include <vector>

using namespace orv::printing;
using orv::report::ReportCanvas;
using orv::report::TextAlign;

namespace {

constexpr int kMsgId = 999;
// Heights here and in the section table are in the canvas's page units and include the box's own
// title bar. Both drawing passes start at the top margin plus kTitleBand, and kInfoHeight also
// sets the room for the sketch, so changing one of these moves everything that depends on it.
constexpr double kTitleBand = 0.4;
constexpr double kTitleBar = 0.26;
constexpr double kInfoHeight = 2.85;

QString oneDecimal(double value)
{
    return FloatToText(1, 1, value);
}

// Whether the diagram row exists in the claim's Diags.db.
bool diagramExists(const QString &folder, int id)
{
    // A negative id stands for no diagram and ends the check before the database is touched. The
    // table's existence is tested next, so a claim without Diags.db gives false and is not opened.
    if (id < 0 || !orv::db::tableExists(folder, QStringLiteral("Diags.db")))
        return false;
    orv::db::Table diagrams(folder, QStringLiteral("Diags.db"));
    AbortIfFailed(SafeOpen(&diagrams, kMsgId));
    const bool found = diagrams.locate(QStringLiteral("UniqueTransaction"), {id});
    AbortIfFailed(SafeClose(&diagrams, kMsgId));
    return found;
}

// Rows of one box: the label and value columns at the row's y, one row after another.
class BoxRows {
public:
    // The first row lies below the title bar by 0.05 plus one font height, since y marks the foot
    // of the text. The font height is read here and again in next(), so the font size must be set
    // before a BoxRows is created and stay the same while its rows are printed.
    BoxRows(ReportCanvas &report, double top, double gap)
        : m_report(report), m_y(top + kTitleBar + 0.05 + report.fontHeight()), m_gap(gap)
    {
    }
    double y() const { return m_y; }
    void at(double x, const QString &text) { m_report.printXY(x, m_y, text); }
    // Prints text that ends at x on the current row. The canvas takes y from its own position for
    // this call, so that position is set from m_y first; at() passes y itself, and the two can be
    // mixed on one row in either order.
    void right(double x, const QString &text)
    {
        m_report.setYPos(m_y);
        m_report.printRight(text, x);
    }
    void next() { m_y += m_report.fontHeight() + m_gap; }

private:
    ReportCanvas &m_report;
    double m_y;
    double m_gap;
};

// The warning that the notes do not all fit into the comments box.
void warnCommentsCut(int noteLines, int available)
{
    orv::Messages().messageDlg(
        QString::asprintf("Cover Page comment notes exceeds space available on the page.\nThere are "
                          "%d note lines and %d lines available.\nThey will be truncated.\nThe number "
                          "of lines vary with the cover page print options and the printer used.",
                          noteLines, available),
        orv::MsgDlgType::Warning, orv::mbOK);
}

} // namespace

// Gives access to one shared printer, returned by reference so that other code can install its
// own. While it tests as empty, the cover page draws a dot grid in place of the sketch.
TCoverSketchPrinter &CoverSketchPrinter()
{
    static TCoverSketchPrinter printer;
    return printer;
}

// Works on the current record of EstimateTable and does nothing when there is no table. All
// figures and section heights are settled first, then the frames are drawn, then the contents over
// them. Besides drawing, it may uncheck the valuation option on the form, and it sets
// EstimatePageKind and leaves it set.
void PrintCoverPage(TForm_EstimatePrint &form, ReportCanvas &report)
{
    if (!EstimateTable)
        return;
    orv::db::DataSet &e = *EstimateTable;
    const QString folder = EstimateTable->databaseName();
    const double ML = report.leftMargin(), MR = report.rightMargin(), MT = report.topMargin();
    const double PW = report.pageWidth();
    const double W = PW - ML - MR;
    const double H = report.pageHeight() - MT - report.bottomMargin();
    const double C = PW / 2;
    const bool fmv = form.CB_FMV->isChecked();

    // The recap figures.
    const double S = fieldBool(e, "ORSalvage") ? fieldFloat(e, "UserSalvage") : fieldFloat(e, "Salvage");
    double D = 0;
    // A deductible entered by the user replaces the one from the coverage terms. Of the values
    // GetCoverageTerms is given to fill, just D is used afterwards.
    if (fieldBool(e, "ORDeductible")) {
        D = fieldFloat(e, "UserDeductible");
    } else {
        bool applies = false;
        double limit = 0;
        GetCoverageTerms(EstimateTable, applies, limit, D);
    }
    const double N = fieldFloat(e, "RemovalProtection");
    // Adds the base field and the same figure of five prefixed groups. For example,
    // grand("Recoverable", "REC") is Recoverable + MCA_REC + O_REC + P_REC + ADD_REC + ST_REC. The
    // base name is passed separately because it can differ from the suffix.
    auto grand = [&](const char *base, const char *suffix) {
        double sum = fieldFloat(e, base);
        for (const char *group : {"MCA_", "O_", "P_", "ADD_", "ST_"})
            sum += fieldFloat(e, (QByteArray(group) + suffix).constData());
        return sum;
    };
    // Salvage comes off the replacement and actual cash totals but not off the two depreciation
    // totals. N is left out here and added in the recap, so that the deductible cannot consume it.
    const double grandRCV = grand("RCV", "RCV") - S, grandREC = grand("Recoverable", "REC");
    const double grandNON = grand("Nonrecoverable", "NON"), grandACV = grand("ACV", "ACV") - S;

    // The valuations.
    int valuations = 0;
    bool userSource = false, databaseSource = false;
    // A valuation counts when its cost is above zero; its VUser flag then tells which source it
    // came from. Both flags can end up true when the valuations are mixed. The field names are
    // built from a single digit, which holds for up to nine valuations.
    for (int i = 1; i <= 3; ++i) {
        if (fieldFloat(e, QByteArray("VCost").append(char('0' + i)).constData()) <= 0)
            continue;
        ++valuations;
        if (fieldBool(e, QByteArray("VUser").append(char('0' + i)).constData()))
            userSource = true;
        else
            databaseSource = true;
    }
    // This must come before the section table, which reads the check box. The change is made on
    // the form itself, so the option stays unchecked after printing.
    if (form.CBVal->isChecked() && valuations == 0)
        form.CBVal->setChecked(false);

    struct Section {
        const char *title;
        bool on;
        double height;
    };
    // The order is both the order on the page and the meaning of the indexes 0 to 4 used below, so
    // a section that is inserted or moved needs those indexes changed too. The comments start with
    // height 0 and get their real height once the others are summed.
    std::vector<Section> sections = {
        {"BUILDING INFORMATION", form.CBInfo->isChecked(), kInfoHeight},
        {"BUILDING VALUATION", form.CBVal->isChecked(), 1.05},
        {"ESTIMATE RECAP", form.CBRecap->isChecked(), 1.5},
        {"ESTIMATE COMMENTS", form.CBEnote->isChecked(), 0},
        {"ESTIMATE VITALS", form.CBVital->isChecked(), 0.85},
    };
    // With all sections on, this comes to 0.4 + 2.85 + 1.05 + 1.5 + 0.85 = 6.65. On a printable
    // height of 10 the comments then get 3.35, or 3.25 when the disclaimer takes its 0.1.
    double others = kTitleBand;
    for (const Section &s : sections)
        others += s.on ? s.height : 0;
    // The comments take what the other sections leave. On paper too short for a title bar
    // and a line of notes there the box is left out instead of being drawn over the
    // sections below it; its notes are then said to be cut like any that do not fit.
    const double commentsRoom = H - others - (form.CBDisclaimer->isChecked() ? 0.1 : 0);
    const bool commentsLeftOut = sections[3].on && commentsRoom < 2 * kTitleBar;
    sections[3].height = std::max(0.0, commentsRoom);
    // Switching the section off here makes both passes skip it alike; commentsLeftOut keeps the
    // fact for the warning later on.
    if (commentsLeftOut)
        sections[3].on = false;

    // The font goes on the canvas's stack, while alignment and pen are kept in locals. Both exits
    // at the end must put back all of them.
    report.pushFont();
    const TextAlign savedAlign = report.textAlign();
    const QColor savedPen = report.penColor();
    const double savedPenWidth = report.penWidth();

    // The title.
    report.setFontName(QStringLiteral("Arial"));
    report.setFontSize(20);
    report.setBold(true);
    report.setTextAlign(TextAlign::Baseline);
    report.setYPos(MT + kTitleBand / 2 - 0.05);
    report.printCenter(fieldText(e, "Description").toUpper(), C);
    EstimatePageKind = 1;
    report.setFontSize(16);
    report.setBold(false);
    report.setTextAlign(TextAlign::Bottom);

    // First pass: the frames with their shaded title bars.
    const int p = std::clamp(ShadePercent, 0, 100);
    // Turns the shade percentage into a grey level: 0 gives 255 (white), 20 gives 204 and 100
    // gives 0 (black). The clamp keeps the level within the range QColor accepts.
    const int grey = 255 * (100 - p) / 100;
    double y = MT + kTitleBand;
    report.setPen(Qt::black, 1);
    for (const Section &s : sections) {
        if (!s.on)
            continue;
        // The white fill would cover text already printed in the box, which is why all frames are
        // drawn before any contents.
        report.setBrush(Qt::white);
        report.drawRect(ML, y, PW - MR, y + s.height);
        report.setBrush(QColor(grey, grey, grey));
        report.drawRect(ML, y, PW - MR, y + kTitleBar);
        report.setBrush(Qt::white);
        report.setYPos(y + kTitleBar - 0.01);
        report.printCenter(QLatin1String(s.title), C);
        // The address comparison works because the loop variable is a reference into the vector.
        // The building information box alone gets a centre line, between its fields and the
        // sketch.
        if (&s == &sections[0])
            report.drawLine(C, y + kTitleBar, C, y + s.height);
        y += s.height;
    }

    // Second pass: the contents.
    report.setFontSize(10);
    // The second pass starts again from the top and must advance by the same heights as the first,
    // or the contents drift out of their frames.
    y = MT + kTitleBand;
    try {
        if (sections[0].on) {
            BoxRows rows(report, y, 0.07);
            static const struct {
                const char *label, *field;
                bool decimal;
            } info[] = {{"Type of Building:", "TypeOfRisk", false}, {"Type of Foundation:", "Foundation", false},
                        {"Exterior Walls:", "ExteriorWall", false}, {"Type of Roof:", "Roof", false},
                        {"Interior Walls:", "InteriorWall", false}, {"Building Age:", "Age", true},
                        {"Age of Roof:", "RoofAge", false},         {"Basement:", "Basement", false},
                        {"Elevated:", "Elevated", false},           {"Number of Stories:", "Stories", true},
                        {"Number of Rooms:", "Rooms", true},        {"Number of Baths:", "Baths", true}};
            for (const auto &row : info) {
                // A null field takes up no row, so the following ones close up. An empty but
                // non-null field still prints its label.
                if (fieldIsNull(e, row.field))
                    continue;
                rows.at(ML + 0.1, QLatin1String(row.label));
                rows.at(ML + 1.6, row.decimal ? oneDecimal(fieldFloat(e, row.field)) : fieldText(e, row.field));
                rows.next();
            }
            // The sketch, or a dot grid to sketch on by hand.
            double side = W / 2 - 0.2, shift = 0;
            // The sketch area is a square cut from the right half, with 0.1 kept free on each
            // side. At W = 7.5 the half offers 3.55 across, but the height leaves 2.85 - 0.26 -
            // 0.2 = 2.39, so the side becomes 2.39 and a shift of 0.58 centres it.
            const double free = kInfoHeight - kTitleBar - 0.2;
            if (free < side) {
                shift = (side - free) / 2;
                side = free;
            }
            const QRectF square(C + 0.1 + shift, MT + kTitleBand + kTitleBar + 0.1, side, side);
            bool drawn = false;
            // The printer is tested first, so the diagram table is not opened when nothing could
            // draw from it. A printer that returns false also leads to the dot grid.
            if (CoverSketchPrinter() && diagramExists(folder, form.DiagramID))
                drawn = CoverSketchPrinter()(report, folder, form.DiagramID, square);
            if (!drawn) {
                // Thirty dots across have 29 gaps and twenty rows have 19, so the outer dots fall
                // on the edges of the area. The grid fills the whole half, not just the square
                // used for the sketch.
                const double dx = (W / 2 - 0.2) / 29, dy = free / 19;
                for (int r = 0; r < 20; ++r)
                    for (int c = 0; c < 30; ++c)
                        report.printXY(C + 0.1 + c * dx, y + kTitleBar + 0.1 + r * dy, QStringLiteral("."));
            }
            y += sections[0].height;
        }
        if (sections[1].on) {
            BoxRows rows(report, y, 0.07);
            double sqft = 0, cost = 0;
            for (const char *f : {"VSQFT1", "VSQFT2", "VSQFT3"})
                sqft += fieldFloat(e, f);
            for (const char *f : {"VCost1", "VCost2", "VCost3"})
                cost += fieldFloat(e, f);
            const double right = PW - MR - 0.1;
            rows.at(ML + 0.1, QStringLiteral("Total Square Feet:"));
            rows.at(ML + 1.6, oneDecimal(sqft));
            rows.at(C + 0.1, QStringLiteral("Estimated Total Value:"));
            rows.right(right, money(fieldFloat(e, "VRCV")));
            rows.next();
            rows.at(ML + 0.1, QStringLiteral("Value PSF:"));
            // The summed cost is a price per square foot only while a single valuation counts.
            // With two or three, the sum would mean nothing, so a note is printed instead.
            rows.at(ML + 1.6, valuations < 2 ? FloatToText(1, 6, cost) : QStringLiteral("N/A - Multiple Valuations"));
            rows.at(C + 0.1, fmv ? QStringLiteral("Adjustment:") : QStringLiteral("Depreciation:"));
            rows.right(right, money(fieldFloat(e, "VDEP")));
            rows.next();
            rows.at(ML + 0.1, QStringLiteral("PSF Source:"));
            // At least one valuation exists here, since the section is switched off otherwise. The
            // last case therefore means that every counted valuation came from the database.
            rows.at(ML + 1.6, userSource && databaseSource ? QStringLiteral("ZID Database/User")
                                                            : (userSource ? QStringLiteral("User")
                                                                          : QStringLiteral("ZID Database")));
            rows.at(C + 0.1, fmv ? QStringLiteral("Estimated Fair Market Value:")
                                 : QStringLiteral("Estimated Actual Cash Value:"));
            rows.right(right, money(fieldFloat(e, "VACV")));
            y += sections[1].height;
        }
        if (sections[2].on) {
            BoxRows rows(report, y, 0.07);
            const bool rec = form.CBrec->isChecked();
            const QString dep = fmv ? QStringLiteral("Adjustment") : QStringLiteral("Depreciation");
            // The final total stops the deductible at zero before N is added: with grandACV 800, D
            // 1000 and N 150 it is 0 + 150 = 150, not -50. The fmv option changes the wording of
            // the labels, not the amounts.
            const struct {
                QString label;
                double amount;
                QString rightLabel;
                double rightAmount;
            } recap[] = {
                {QStringLiteral("Estimate Grand Totals:"), grandRCV + N, {}, 0},
                {QStringLiteral("Total ") + dep + QStringLiteral(":"), grandREC + grandNON,
                 QStringLiteral("Recoverable ") + dep + QStringLiteral(":"), grandREC},
                {fmv ? QStringLiteral("F.M.V. Estimate Totals:") : QStringLiteral("A.C.V. Estimate Totals:"),
                 grandACV + N, QStringLiteral("Non-Recoverable ") + dep + QStringLiteral(":"), grandNON},
                {QStringLiteral("Policy Deductible:"), D, QStringLiteral("Total ") + dep + QStringLiteral(":"),
                 grandREC + grandNON},
                {QStringLiteral("Final Totals:"), std::max(0.0, grandACV - D) + N, {}, 0},
            };
            for (const auto &row : recap) {
                rows.at(ML + 0.1, row.label);
                rows.right(C - 0.2, money(row.amount));
                // The right-hand column needs both the option and a label, so the first and last
                // rows leave it blank. The row still advances, which keeps the left column evenly
                // spaced.
                if (rec && !row.rightLabel.isEmpty()) {
                    rows.at(C + 0.1, row.rightLabel);
                    rows.right(PW - MR - 0.1, money(row.rightAmount));
                }
                rows.next();
            }
            y += sections[2].height;
        }
        if (sections[3].on) {
            const double height = sections[3].height;
            const QString notes = fieldText(e, "Notes");
            const double width = W - 0.2;
            // Gives the lines that fit below the title bar, with one line held back as margin. At
            // height 2.26 and line height 0.2 that is (2.26 - 0.46) / 0.2 = 9. It reads the line
            // height on each call, so it must be called again after a font change.
            auto available = [&] { return (height - (report.lineHeight() + kTitleBar)) / report.lineHeight(); };
            double lines = available();
            std::vector<orv::report::WrappedLine> wrapped = report.wrap(notes, width);
            if (double(wrapped.size()) > lines) {
                // Notes too long at 10 points are tried once more at 8. Both the room and the
                // wrapping depend on the font, so both are worked out again before deciding on the
                // warning.
                report.setFontSize(8);
                report.setTextAlign(TextAlign::Baseline);
                lines = available();
                wrapped = report.wrap(notes, width);
                if (double(wrapped.size()) > lines)
                    warnCommentsCut(int(wrapped.size()), std::max(0, int(lines)));
            }
            // The fraction is dropped so that no partly fitting line is printed, and the lower
            // bound covers a room that comes out negative.
            const int printable = std::max(0, std::min(int(wrapped.size()), int(lines)));
            double row = y + kTitleBar + 0.05 + report.fontHeight();
            for (int i = 0; i < printable; ++i) {
                report.printXY(ML + 0.1, row, wrapped[size_t(i)].text);
                row += report.lineHeight();
            }
            report.setFontSize(10);
            report.setTextAlign(TextAlign::Bottom);
            y += height;
        }
        if (commentsLeftOut) {
            // The notes are wrapped at 8 points, the smallest size the box would have used, so the
            // reported count matches what the normal path would give. Notes that wrap to no lines
            // raise no warning, and y stays put because no frame was drawn.
            report.setFontSize(8);
            const auto wrapped = report.wrap(fieldText(e, "Notes"), W - 0.2);
            if (!wrapped.empty())
                warnCommentsCut(int(wrapped.size()), 0);
            report.setFontSize(10);
        }
        if (sections[4].on) {
            report.setFontSize(8);
            report.setTextAlign(TextAlign::Baseline);
            // Created after the change to 8 points, because the row positions are taken from the
            // current font height.
            BoxRows rows(report, y, 0.05);
            auto factor = [&](const char *f) { return FloatToText(1, 0, fieldFloat(e, f)); };
            rows.at(ML + 0.1, QStringLiteral("Database:"));
            rows.at(ML + 1.1, fieldText(e, "DatabaseName"));
            rows.at(C + 0.1, QStringLiteral("Location Factors:"));
            rows.at(C + 1.2, fieldText(e, "LFBasis") + QStringLiteral("(") + factor("LFLabor") + QStringLiteral("L/") +
                                 factor("LFMaterial") + QStringLiteral("M/") + factor("LFEquipment") +
                                 QStringLiteral("E)"));
            rows.next();
            rows.at(ML + 0.1, QStringLiteral("Price Table:"));
            rows.at(ML + 1.1, fieldText(e, "GMTName"));
            rows.at(C + 0.1, fmv ? QStringLiteral("Adj Table:") : QStringLiteral("Dep Table:"));
            rows.at(C + 1.2, fieldText(e, "DepTableName"));
            rows.next();
            rows.at(ML + 0.1, QStringLiteral("Local Mod Table:"));
            // Checks just that the table is present in the estimate's folder, not whether it holds
            // any rows.
            rows.at(ML + 1.1, orv::db::tableExists(folder, QStringLiteral("LMT.DB")) ? QStringLiteral("In Use")
                                                                                      : QStringLiteral("None"));
            rows.at(C + 0.1, QStringLiteral("Show Overrides:"));
            rows.at(C + 1.2, form.CBOr || form.CBCustItem ? QStringLiteral("On") : QStringLiteral("Off"));
            report.setFontSize(10);
        }
    } catch (...) {
        // The same restoration as on the normal path, so a failure while printing the contents
        // does not leave the cover page's font, alignment or pen on the canvas. The exception then
        // goes on to the caller.
        report.popFont();
        report.setTextAlign(savedAlign);
        report.setPen(savedPen, savedPenWidth);
        throw;
    }
    report.popFont();
    report.setTextAlign(savedAlign);
    report.setPen(savedPen, savedPenWidth);
}
