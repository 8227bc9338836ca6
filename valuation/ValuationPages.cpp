#include "valuation/ValuationPages.h"

#include "foundation/DataRoot.h"
#include "foundation/Formatting.h"
#include "platform/core/MessageService.h"
#include "platform/db/DataSet.h"
#include "platform/report/MemoBuffer.h"
#include "platform/report/ReportCanvas.h"
#include "valuation/VCost1.h"

#include <QFile>

#include <algorithm>

using orv::report::Justify;
using orv::report::ReportCanvas;

namespace {

QString text(orv::db::DataSet *row, const char *field)
{
    if (!row)
        return QString();
    const orv::db::Field *f = row->findField(QLatin1String(field));
    return f ? f->asString() : QString();
}

double usableWidth(const ReportCanvas &r)
{
    return r.pageWidth() - r.leftMargin() - r.rightMargin();
}

// One line of label and value cells: labels bold, values regular.
void printPairs(ReportCanvas &r, std::initializer_list<std::pair<QString, QString>> pairs)
{
    for (const auto &[label, value] : pairs) {
        r.setBold(true);
        r.printTab(label);
        r.setBold(false);
        r.printTab(value);
    }
    r.newLine();
}

// Printing in the bottom margin (the value block runs into it, the footer stands in it)
// starts no page.
struct NoPageBreaks {
    explicit NoPageBreaks(ReportCanvas &report) : r(report), on(report.autoPageBreak()) { r.setAutoPageBreak(false); }
    ~NoPageBreaks() { r.setAutoPageBreak(on); }
    NoPageBreaks(const NoPageBreaks &) = delete;
    NoPageBreaks &operator=(const NoPageBreaks &) = delete;
    ReportCanvas &r;
    bool on;
};

} // namespace

ValuationReportHead ReadValuationReportHead(orv::db::DataSet &valuation, orv::db::DataSet *claim,
                                            const TVCostForm1 &engine, bool detailed)
{
    ValuationReportHead h;
    h.detailed = detailed;
    h.owner = FormatPersonName(text(&valuation, "Owner First Name"), text(&valuation, "Owner Middle Initial"),
                               text(&valuation, "Owner Last Name"), false);
    QString street = text(&valuation, "Property Street");
    for (QChar &c : street)
        if (c.unicode() < 32)
            c = QLatin1Char(' ');
    h.street = street;
    h.date = text(&valuation, "Date Of Appraisal");
    h.cityStateZip = FormatCityStateZip(text(&valuation, "Property City"), text(&valuation, "Property State"),
                                        text(&valuation, "Property Zip"));
    h.ownerPhone = text(&valuation, "User Defined 1");
    if (IsBlank(h.ownerPhone))
        h.ownerPhone = text(&valuation, "User Defined 2");
    h.policyNumber = text(claim, "PolicyNumber");
    h.appraiser = claim ? FormatPersonName(text(claim, "ADJFirstName"), text(claim, "ADJInitial"),
                                           text(claim, "ADJLastName"), false)
                        : QString();
    h.adjusterPhone = text(claim, "AdjCompanyPhone");
    h.category = text(&valuation, "CategoryDescription");
    h.type = text(&valuation, "TypeDescription");
    h.subType = text(&valuation, "ClassDescription");
    h.stories = text(&valuation, "Building Stories");
    h.yearBuilt = text(&valuation, "Building Year Built");
    h.economicAge = text(&valuation, "Building Economic Age");
    const QString area = text(&valuation, "Building Area") + QStringLiteral(" Sq. Ft.");
    if (engine.GetAreaIsPerUnit()) {
        h.areaLabel = QStringLiteral("Avg Unit:");
        h.areaText = area + QStringLiteral(" (") + text(&valuation, "Building Units") + QStringLiteral(" Units)");
    } else {
        h.areaLabel = QStringLiteral("Area:");
        h.areaText = area;
    }
    return h;
}

void PrintValuationRule(ReportCanvas &r, double penWidth)
{
    r.setPen(Qt::black, penWidth, orv::report::PenStyle::Solid);
    r.pushTabs();
    r.clearTabs();
    r.setTab(r.leftMargin(), Justify::Left, usableWidth(r), 0, orv::report::BoxTop);
    r.printTab(QString());
    r.popTabs();
    r.setPen(Qt::black, 1, orv::report::PenStyle::Solid);
}

void PrintValuationThickRule(ReportCanvas &r)
{
    PrintValuationRule(r, 9);
}

void PrintBuildingDescriptionBand(ReportCanvas &r)
{
    PrintValuationThickRule(r);
    r.pushTabs();
    const double lineHeight = r.lineHeight();
    const bool fromFont = r.lineHeightFromFont();
    r.setFontName(QStringLiteral("Times New Roman"));
    r.setFontSize(12);
    r.setBold(true);
    r.setLineHeight(0.25);
    r.clearTabs();
    r.setTab(r.leftMargin(), Justify::Center, usableWidth(r), 15);
    r.printTab(QStringLiteral("Building Description"));
    r.setBold(false);
    r.newLine();
    r.popTabs();
    if (fromFont)
        r.setLineHeightFromFont();
    else
        r.setLineHeight(lineHeight);
    PrintValuationThickRule(r);
}

void PrintValuationPageHeader(ReportCanvas &r, const ValuationReportHead &h, bool continued)
{
    const bool bold = r.font().bold;
    r.pushFont();
    r.pushTabs();
    r.home();
    r.setFontName(QStringLiteral("Arial"));
    r.setFontSize(20);
    r.setBold(false);
    r.setPenWidth(1);
    r.adjustLine();
    r.clearTabs();
    r.setTab(r.leftMargin(), Justify::Center, usableWidth(r), 50, orv::report::BoxAll, 10);
    QString title = h.detailed ? QStringLiteral("Building Valuation Report") : QStringLiteral("Building Valuation Summary Report");
    if (continued)
        title += QStringLiteral(" (Cont.)");
    r.printTab(title);
    r.newLine();
    r.newLine();

    r.setFontSize(10);
    r.adjustLine();
    r.clearTabs();
    r.setTab(r.leftMargin(), Justify::Left, 1.5);
    r.setTab(ReportCanvas::kAfterPrevious, Justify::Left, 2.5);
    r.setTab(ReportCanvas::kAfterPrevious, Justify::Left, 1.5);
    r.setTab(ReportCanvas::kAfterPrevious, Justify::Right, 1.5);
    printPairs(r, {{QStringLiteral("Property Owner:"), h.owner}, {QStringLiteral("Policy Number:"), h.policyNumber}});
    printPairs(r, {{QStringLiteral("Property Address:"), h.street}, {QStringLiteral("Date:"), h.date}});
    printPairs(r, {{QString(), h.cityStateZip}, {QStringLiteral("Appraiser:"), h.appraiser}});
    printPairs(r, {{QStringLiteral("Phone Number:"), h.ownerPhone}, {QStringLiteral("Phone Number:"), h.adjusterPhone}});
    r.newLine();
    r.newLine();
    if (continued) {
        PrintValuationThickRule(r);
    } else {
        PrintBuildingDescriptionBand(r);
        r.setFontName(QStringLiteral("Arial"));
        r.setFontSize(10);
        r.adjustLine();
        r.clearTabs();
        r.setTab(r.leftMargin(), Justify::Left, 0.8);
        r.setTab(ReportCanvas::kAfterPrevious, Justify::Left, 4.65);
        r.setTab(ReportCanvas::kAfterPrevious, Justify::Left, 1.05);
        r.setTab(ReportCanvas::kAfterPrevious, Justify::Right, 0.5);
        r.newLine();
        printPairs(r, {{QStringLiteral("Category:"), h.category}, {QStringLiteral("Stories:"), h.stories}});
        printPairs(r, {{QStringLiteral("Type:"), h.type}, {QStringLiteral("Year Built:"), h.yearBuilt}});
        if (h.subType != QLatin1String("All"))
            printPairs(r, {{QStringLiteral("Sub-Type:"), h.subType}});
        printPairs(r, {{h.areaLabel, h.areaText}, {QStringLiteral("Economic Age:"), h.economicAge}});
    }
    r.popTabs();
    r.popFont();
    r.setBold(bold);
}

void PrintValuationValueBlock(ReportCanvas &r, TVCostForm1 &e, bool insuranceValues, double footerTop)
{
    const double h = insuranceValues ? 0.75 : 0.25;
    // The block's lines (a blank one, then five or two) end above the page footer, also
    // where the font's lines are taller than the block's height allows for.
    r.setFontName(QStringLiteral("Arial"));
    r.setFontSize(10);
    r.adjustLine();
    // The footer's first line stands on the footer's top: one more line of room.
    const double needed = (insuranceValues ? 7 : 4) * r.lineHeight();
    const double top = std::min(r.bottomLimit() - h, footerTop - needed);
    if (r.yPos() > top)
        r.newPage();
    // The block stands at its fixed height above the bottom margin and runs on into the
    // margin: no page break inside it.
    const NoPageBreaks keep(r);
    r.setLineTop(top);
    r.newLine();
    PrintValuationThickRule(r);
    const double right = r.pageWidth() - r.rightMargin();
    r.clearTabs();
    r.setTab(right - 1.05 - 4.0, Justify::Right, 4.0);
    r.setTab(right - 0.05 - 1.0, Justify::Right, 1.0);
    r.setBold(true);
    auto line = [&r](const QString &label, const QString &value) {
        r.printTab(label);
        r.printTab(value);
        r.newLine();
    };
    const bool perUnit = e.GetAreaIsPerUnit();
    if (insuranceValues) {
        line(QStringLiteral("Replacement Value:"), e.GetReplacementCostText());
        line(perUnit ? QStringLiteral("Average Unit Replacement Sq. Ft Value:") : QStringLiteral("Replacement Sq. Ft. Value:"),
             e.GetReplacementCostPerSqFtText());
        PrintValuationRule(r, 1);
        line(QString::asprintf("Depreciation (%.2f %%):", e.GetDepreciationPercent()), e.GetDepreciationAmountText());
        PrintValuationRule(r, 1);
        line(QStringLiteral("Actual Cash Value:"), e.GetDepreciatedValueText());
        line(QStringLiteral("Actual Cash Sq. Ft. Value:"), e.GetDepreciatedValuePerSqFtText());
    } else {
        line(QStringLiteral("Total Building Estimated Value:"), e.GetReplacementCostText());
        line(perUnit ? QStringLiteral("Average Unit Estimated Sq. Ft. Value:")
                     : QStringLiteral("Total Building Estimated Sq. Ft. Value:"),
             e.GetReplacementCostPerSqFtText());
    }
    PrintValuationThickRule(r);
    r.setBold(false);
}

void PrintValuationDisclaimer(ReportCanvas &r, const QString &dataYear)
{
    const orv::report::ReportFont font = r.font();
    QString disclaimer;
    QString failure;
    QFile file(ResolvePath(DataRoot(), QStringLiteral("disclmyy.txt")));
    if (!file.open(QIODevice::ReadOnly)) {
        failure = QStringLiteral("The disclaimer file disclmyy.txt cannot be read.");
    } else {
        disclaimer = QString::fromLocal8Bit(file.readAll());
        const int at = disclaimer.indexOf(QStringLiteral("%s"));
        if (at < 0)
            failure = QStringLiteral("The disclaimer file disclmyy.txt has no place for the data year.");
        else
            disclaimer.replace(at, 2, dataYear);
    }
    if (!failure.isEmpty()) {
        orv::Messages().messageDlg(QStringLiteral("Unexpected Exception:  ") + failure, orv::MsgDlgType::Error, orv::mbOK);
        return;
    }
    const NoPageBreaks keep(r);
    PrintValuationThickRule(r);
    r.setFontName(QStringLiteral("Arial"));
    r.setFontSize(8);
    r.setBold(false);
    r.adjustLine();
    orv::report::MemoBuffer memo(disclaimer);
    memo.setPrintStart(r.leftMargin());
    memo.setPrintEnd(r.pageWidth() - r.rightMargin());
    memo.setJustify(Justify::Block);
    r.printMemo(memo);
    r.setFont(font);
}
