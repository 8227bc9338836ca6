/*
 * Lays out and prints a building valuation on a ReportCanvas. PrintValuationReportBody drives a
 * ReportShell through three groups: the components, the construction additions, and the building
 * systems with equipment. A group's row event takes totals from the engine and sets up a table,
 * its detail event prints that table, and the block of values follows the third group. The
 * component rows must be filled before the body runs, while the additions table is refilled
 * between groups. The functions share the canvas's font, tabs, pen and line height, so what each
 * one restores or leaves changed matters to its caller.
 */
#include "valuation/ValuationPages.h"

#include "foundation/DataRoot.h"
#include "foundation/Formatting.h"
#include "foundation/SafeOps.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/DataSet.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"
#include "platform/report/MemoBuffer.h"
#include "platform/report/ReportCanvas.h"
#include "platform/report/TablePrinter.h"
#include "valuation/VCost1.h"

#include <QCheckBox>
#include <QFile>
#include <QGroupBox>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>

using orv::report::Justify;
using orv::report::ReportCanvas;
using orv::report::TablePrinter;

namespace {

// A null row and an unknown field both give an empty string, so callers can read from a claim that
// was not found without checking each field.
QString text(orv::db::DataSet *row, const char *field)
{
    if (!row)
        return QString();
    const orv::db::Field *f = row->findField(QLatin1String(field));
    return f ? f->asString() : QString();
}

// Inches between the margins. An 8.5 inch page with 0.5 inch margins gives 7.5.
double usableWidth(const ReportCanvas &r)
{
    return r.pageWidth() - r.leftMargin() - r.rightMargin();
}

// One line of label and value cells: labels bold, values regular.
void printPairs(ReportCanvas &r, std::initializer_list<std::pair<QString, QString>> pairs)
{
    // Each printTab moves on to the next tab stop, so the caller must have set two tabs for every
    // pair it passes. Bold ends switched off, whatever it was before.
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
    // The old setting is read before the body switches breaks off. Guards can therefore nest: an
    // inner one restores "off" and the outer one restores what the report had.
    explicit NoPageBreaks(ReportCanvas &report) : r(report), on(report.autoPageBreak()) { r.setAutoPageBreak(false); }
    ~NoPageBreaks() { r.setAutoPageBreak(on); }
    NoPageBreaks(const NoPageBreaks &) = delete;
    NoPageBreaks &operator=(const NoPageBreaks &) = delete;
    ReportCanvas &r;
    bool on;
};

} // namespace

// With an area text of "1500" and a units text of "4" this gives "1500 Sq. Ft.", or "1500 Sq. Ft.
// (4 Units)" when the area is per unit.
QString ValuationAreaText(orv::db::DataSet &valuation, bool perUnit)
{
    const QString area = text(&valuation, "Building Area") + QStringLiteral(" Sq. Ft.");
    if (!perUnit)
        return area;
    return area + QStringLiteral(" (") + text(&valuation, "Building Units") + QStringLiteral(" Units)");
}

// Copies everything the header prints into plain strings, so that later pages print the same texts
// even when the tables' cursors have moved in the meantime.
ValuationReportHead ReadValuationReportHead(orv::db::DataSet &valuation, orv::db::DataSet *claim,
                                            const TVCostForm1 &engine, bool detailed)
{
    ValuationReportHead h;
    h.title = detailed ? QStringLiteral("Building Valuation Report") : QStringLiteral("Building Valuation Summary Report");
    h.owner = FormatPersonName(text(&valuation, "Owner First Name"), text(&valuation, "Owner Middle Initial"),
                               text(&valuation, "Owner Last Name"), false);
    QString street = text(&valuation, "Property Street");
    // Line breaks, tabs and other control characters become spaces, because the street has to fit
    // one cell on one header line.
    for (QChar &c : street)
        if (c.unicode() < 32)
            c = QLatin1Char(' ');
    h.street = street;
    h.date = text(&valuation, "Date Of Appraisal");
    h.cityStateZip = FormatCityStateZip(text(&valuation, "Property City"), text(&valuation, "Property State"),
                                        text(&valuation, "Property Zip"));
    h.ownerPhone = text(&valuation, "User Defined 1");
    // The second user field stands in for the phone number only when the first one is blank.
    if (IsBlank(h.ownerPhone))
        h.ownerPhone = text(&valuation, "User Defined 2");
    h.policyNumber = text(claim, "PolicyNumber");
    h.appraiser = claim ? FormatPersonName(text(claim, "ADJFirstName"), text(claim, "ADJInitial"),
                                           text(claim, "ADJLastName"), false)
                        : QString();
    h.adjusterPhone = text(claim, "AdjCompanyPhone");
    const QString stories = text(&valuation, "Building Stories");
    const QString yearBuilt = text(&valuation, "Building Year Built");
    const QString economicAge = text(&valuation, "Building Economic Age");
    const QString subType = text(&valuation, "ClassDescription");
    const bool perUnit = engine.GetAreaIsPerUnit();
    h.building.push_back({QStringLiteral("Category:"), text(&valuation, "CategoryDescription"), QStringLiteral("Stories:"), stories});
    h.building.push_back({QStringLiteral("Type:"), text(&valuation, "TypeDescription"), QStringLiteral("Year Built:"), yearBuilt});
    // A class described as "All" adds no line. The sub-type line leaves its second pair empty,
    // which PrintValuationPageHeader takes as the sign to print two cells instead of four.
    if (subType != QLatin1String("All"))
        h.building.push_back({QStringLiteral("Sub-Type:"), subType, QString(), QString()});
    h.building.push_back({perUnit ? QStringLiteral("Avg Unit:") : QStringLiteral("Area:"), ValuationAreaText(valuation, perUnit),
                          QStringLiteral("Economic Age:"), economicAge});
    return h;
}

// The rule is the top box line of an empty cell as wide as the usable page. The caller's tabs are
// pushed and popped around it, so a rule can go between lines of a table without setting the tabs
// again. No new line is started here.
void PrintValuationRule(ReportCanvas &r, double penWidth)
{
    r.setPen(Qt::black, penWidth, orv::report::PenStyle::Solid);
    r.pushTabs();
    r.clearTabs();
    r.setTab(r.leftMargin(), Justify::Left, usableWidth(r), 0, orv::report::BoxTop);
    r.printTab(QString());
    r.popTabs();
    // The pen goes back to a black solid line of width 1, not to whatever the caller had set.
    r.setPen(Qt::black, 1, orv::report::PenStyle::Solid);
}

void PrintValuationThickRule(ReportCanvas &r)
{
    PrintValuationRule(r, 9);
}

// Prints the heading between two thick rules. Tabs and line height are restored, but the font
// stays Times New Roman 12, so the caller has to set its own font before printing on.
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
    // A height that came from the font must go back to following the font. Setting the saved
    // number instead would pin it, and later font changes would no longer alter the line spacing.
    if (fromFont)
        r.setLineHeightFromFont();
    else
        r.setLineHeight(lineHeight);
    PrintValuationThickRule(r);
}

// Starts at the page's home position and leaves the caller's font and tabs as they were, so it can
// run in the middle of a table that goes on to the next page. The cursor ends below the header,
// where the body continues.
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
    QString title = h.title;
    if (continued)
        title += QStringLiteral(" (Cont.)");
    r.printTab(title);
    r.newLine();
    r.newLine();

    r.setFontSize(10);
    r.adjustLine();
    r.clearTabs();
    // The four cells take 1.5 + 2.5 + 1.5 + 1.5 = 7 inches from the left margin: label, value,
    // label, value. Each later tab begins where the one before it ends.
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
    // A continued page closes its header with a rule only; the description band and the building
    // lines belong to the first page.
    if (continued) {
        PrintValuationThickRule(r);
    } else {
        PrintBuildingDescriptionBand(r);
        r.setFontName(QStringLiteral("Arial"));
        r.setFontSize(10);
        r.adjustLine();
        r.clearTabs();
        // The band above changed the font and these lines need other widths, so both are set anew.
        // The default widths, 0.8 + 4.65 + 1.05 + 0.5, also add up to 7 inches.
        r.setTab(r.leftMargin(), Justify::Left, h.buildingTabs[0]);
        r.setTab(ReportCanvas::kAfterPrevious, Justify::Left, h.buildingTabs[1]);
        r.setTab(ReportCanvas::kAfterPrevious, Justify::Left, h.buildingTabs[2]);
        r.setTab(ReportCanvas::kAfterPrevious, Justify::Right, h.buildingTabs[3]);
        r.newLine();
        for (const ValuationBuildingLine &line : h.building) {
            // Both the label and the value must be empty to drop the second pair; a label whose
            // value is missing still prints.
            if (line.label2.isEmpty() && line.value2.isEmpty())
                printPairs(r, {{line.label1, line.value1}});
            else
                printPairs(r, {{line.label1, line.value1}, {line.label2, line.value2}});
        }
    }
    r.popTabs();
    r.popFont();
    r.setBold(bold);
}

// Finds the height at which the block must begin, takes a new page if the cursor is already below
// it, and prints from that height. The block thus stands at the same place however short the table
// above it was. Font and tabs stay as set here when it returns.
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
    // The higher of two positions wins. With lines of 0.17 inch, the footer at 10.0 and a bottom
    // limit of 10.2, the five insurance lines need 7 * 0.17 = 1.19, so the block starts at 8.81
    // and not at 10.2 - 0.75 = 9.45.
    const double top = std::min(r.bottomLimit() - h, footerTop - needed);
    // A cursor exactly at the start height still fits. The break has to come before page breaks
    // are switched off below.
    if (r.yPos() > top)
        r.newPage();
    // The block stands at its fixed height above the bottom margin and runs on into the
    // margin: no page break inside it.
    const NoPageBreaks keep(r);
    // Moves down to the computed height also when no new page was needed, leaving the space
    // between table and block empty.
    r.setLineTop(top);
    r.newLine();
    PrintValuationThickRule(r);
    const double right = r.pageWidth() - r.rightMargin();
    r.clearTabs();
    // The two cells meet without a gap and end 0.05 inch before the right margin. With that margin
    // at 8.0 the label runs from 2.95 to 6.95 and the value from 6.95 to 7.95.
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
        // PrintValuationRule puts the two tabs back, so the next line can use them directly.
        PrintValuationRule(r, 1);
        // Two decimals and a literal percent sign: 10 prints as "Depreciation (10.00 %):".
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

// The text is read and completed before anything is drawn, so a failure leaves the canvas as it
// was. The file is read again for each page footer, and a missing file therefore shows its message
// on each page.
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
        // Only these two characters are exchanged. Other percent signs, or a second "%s", print as
        // they stand in the file.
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
    // The footer is itself printed at the end of a page; a break in here would start another page
    // from inside it.
    const NoPageBreaks keep(r);
    PrintValuationThickRule(r);
    r.setFontName(QStringLiteral("Arial"));
    r.setFontSize(8);
    r.setBold(false);
    r.adjustLine();
    // Start and end are positions measured from the left edge of the page, not widths.
    orv::report::MemoBuffer memo(disclaimer);
    memo.setPrintStart(r.leftMargin());
    memo.setPrintEnd(r.pageWidth() - r.rightMargin());
    memo.setJustify(Justify::Block);
    r.printMemo(memo);
    r.setFont(font);
}

// ---------------------------------------------------------------- the report's body

namespace {

constexpr int kMsgId = 999;

void showUnexpected(const QString &text)
{
    orv::Messages().messageDlg(QStringLiteral("Unexpected Exception:  ") + text, orv::MsgDlgType::Error, orv::mbOK);
}

// A band of one bold line in the given font.
TablePrinter::Band boldBand(const QString &text, const QString &family, int size, Justify justify)
{
    TablePrinter::Band b;
    b.text = text;
    b.font.family = family;
    b.font.size = size;
    b.font.bold = true;
    b.justify = justify;
    return b;
}

// Centred text between a top and a bottom line. `margin` differs by table: 0.15 for the components
// and 0.05 for the additions.
TablePrinter::Band headerBand(const QString &text, double margin)
{
    TablePrinter::Band b = boldBand(text, QStringLiteral("Times New Roman"), 12, Justify::Center);
    b.boxLines = orv::report::BoxTop | orv::report::BoxBottom;
    b.minHeight = 0.25;
    b.margin = margin;
    return b;
}

// Bottom alignment in a band of at least two lines keeps a one-line total clear of the table's
// last row.
TablePrinter::Band footerBand(const QString &text)
{
    TablePrinter::Band b = boldBand(text, QStringLiteral("Arial"), 10, Justify::Right);
    b.bottomAligned = true;
    b.minLines = 2;
    return b;
}

// The values are passed by position, so their order must stay that of TablePrinter::Column's
// members.
TablePrinter::Column column(const QString &field, double width, Justify justify, bool wrap = false,
                            bool bottomAligned = false, const QString &format = QString())
{
    return {field, width, justify, wrap, bottomAligned, format};
}

// Settings common to the three tables. Columns, bands and the left position are still missing and
// must be set before execute.
TablePrinter tablePrinter(orv::db::DataSet *rows)
{
    TablePrinter t;
    t.dataSet = rows;
    t.columnMargin = 0.05;
    t.bodyFont.family = QStringLiteral("Arial");
    t.bodyFont.size = 10;
    t.pageBreakSpace = 1.5;
    return t;
}

// Empties a scratch table of the claim; its rows go in one batch with the refill.
void emptyScratchTable(orv::db::Table &t, orv::db::BulkWrite &writes)
{
    t.first();
    // Deletes the first row until none is left. A failed delete has to raise, since otherwise the
    // loop would meet the same row again without end.
    while (!t.isEmpty()) {
        t.first();
        AbortIfFailed(SafeDelete(&t, kMsgId));
        writes.rowDone();
    }
}

} // namespace

// Keeps an exception of one event from ending the whole print. Only orv::Exception and
// std::exception are caught; anything else passes through to the caller.
void ValuationReportEvent(const QString &where, const std::function<void()> &event)
{
    try {
        event();
    } catch (const orv::Exception &e) {
        // Without `where` even a silent exception shows its text. With `where`, the given text
        // replaces the exception's own and a silent one shows nothing.
        if (where.isEmpty())
            showUnexpected(e.message());
        else if (!e.isSilent())
            orv::Messages().messageDlg(where, orv::MsgDlgType::Error, orv::mbOK);
    } catch (const std::exception &e) {
        // This branch ignores `where` and shows the exception's own text.
        showUnexpected(QString::fromLocal8Bit(e.what()));
    }
}

// The deletes and the appends go through one BulkWrite, and each row is reported to it. The commit
// is reached only if every step succeeded.
void FillValuationComponentRows(orv::db::Table &t, const std::vector<ValuationComponentLine> &lines)
{
    orv::db::BulkWrite writes(t, 200);
    emptyScratchTable(t, writes);
    for (const ValuationComponentLine &line : lines) {
        AbortIfFailed(SafeAppend(&t, kMsgId));
        t.fieldByName(QStringLiteral("ComponentName"))->setAsString(line.name);
        t.fieldByName(QStringLiteral("ComponentText"))->setAsString(line.text);
        t.fieldByName(QStringLiteral("ComponentCost"))->setAsString(line.cost);
        AbortIfFailed(SafePost(&t, kMsgId));
        writes.rowDone();
    }
    writes.commit();
    // Appending leaves the cursor at the end, while the readers of the table expect to begin at
    // the first row.
    t.first();
}

// Called between groups while the report is printing, because additions and built-ins use the same
// table one after the other. A count of zero leaves the table empty.
void FillValuationAdditionRows(orv::db::Table &t, TVCostForm1 &e, int kind)
{
    orv::db::BulkWrite writes(t, 200);
    emptyScratchTable(t, writes);
    const int count = e.GetAddonBuiltinCount(kind);
    for (int n = 0; n < count; ++n) {
        AbortIfFailed(SafeInsert(&t, kMsgId));
        t.fieldByName(QStringLiteral("Description"))->setAsString(e.GetAddonBuiltinExpandedText(kind, n));
        // The cost is stored as a number, unlike the component table's ready text; the report's
        // column formats it, so 1234.5 prints as $1,234.50.
        t.fieldByName(QStringLiteral("Cost"))->setAsFloat(e.GetAddonBuiltinCost(kind, n));
        AbortIfFailed(SafePost(&t, kMsgId));
        writes.rowDone();
    }
    writes.commit();
}

// Sets up the tables and hands the shell a set of events that share `group` and `tablePrepared` by
// reference. Nothing prints until shell.execute at the end, which calls the events while these
// local variables still exist. For each group the order that matters is rowPrint, detail,
// groupFooter, rowAfter.
void PrintValuationReportBody(ReportCanvas &r, TVCostForm1 &e, const ValuationReportBody &body)
{
    // Lives until the function returns, so it covers the engine calls made inside the events as
    // well.
    const TVCostForm1::RowReadScope reads(e);
    const double usable = r.pageWidth() - r.leftMargin() - r.rightMargin();
    const bool trade = body.kind == ValuationReportKind::Trade;

    // The middle column takes what the outer two leave: with 7 usable inches, 7 - 2.0 - 1.5 = 3.5
    // for the wrapped description.
    TablePrinter detailed = tablePrinter(body.components);
    detailed.columns = {column(QStringLiteral("ComponentName"), 2.0, Justify::Left),
                        column(QStringLiteral("ComponentText"), usable - 2.0 - 1.5, Justify::Left, true),
                        column(QStringLiteral("ComponentCost"), 1.5, Justify::Right)};
    // The middle column names no field but keeps its width, so the costs stand at the same place
    // as in the detailed table.
    TablePrinter summary = tablePrinter(body.components);
    summary.columns = {column(QStringLiteral("ComponentName"), 2.0, Justify::Left),
                       column(QString(), usable - 2.0 - 1.5, Justify::Left),
                       column(QStringLiteral("ComponentCost"), 1.5, Justify::Right, false, true)};
    TablePrinter addons = tablePrinter(body.additions);
    addons.columns = {column(QStringLiteral("Item"), 0.5, Justify::Center),
                      column(QStringLiteral("Description"), usable - 1.5 - 0.5, Justify::Left, true),
                      column(QStringLiteral("Cost"), 1.5, Justify::Right, false, true, QStringLiteral("$#,##0.00"))};
    // The "Item" field shows the number behind this pointer, and counting up after each printed
    // row gives 1, 2, 3. The pointer must lead to the same integer that was passed to
    // MakeValuationReportTables.
    int *itemNumber = body.itemNumber;
    addons.afterRow = [itemNumber](ReportCanvas &) {
        if (itemNumber)
            ++*itemNumber;
    };
    // Each heading over its column (one spaced-out line did not fit every font).
    const std::vector<QString> componentHeader{trade ? QStringLiteral("Building Trades") : QStringLiteral("Building Component"),
                                               QStringLiteral("General Description"), QStringLiteral("Approximate Value")};
    // 0 is the components, 1 the construction additions, 2 the building systems and equipment.
    // Only rowAfter changes it; 1 and 2 also serve as the `kind` passed to the engine.
    int group = 0;
    // Tells the detail event whether rowPrint got through. It stays false when a group is empty or
    // its preparation failed, and no table prints then.
    bool tablePrepared = false;

    orv::report::ReportShell shell;
    shell.groupFooterBand = body.groupFooterBand;
    shell.pageFooterTop = body.footerTop;
    // Font 1 is saved as Arial 10 bold, and bold is then switched off again for the report itself.
    shell.reportBefore = [](ReportCanvas &rc) {
        rc.setFontName(QStringLiteral("Arial"));
        rc.setFontSize(10);
        rc.setBold(true);
        rc.saveFont(1);
        rc.setBold(false);
    };
    shell.reportHeader = [&body](ReportCanvas &rc) {
        if (body.reportHeader)
            ValuationReportEvent(QString(), [&] { body.reportHeader(rc); });
    };
    shell.pageHeader = [&body](ReportCanvas &rc) {
        if (body.pageHeader)
            ValuationReportEvent(QString(), [&] { body.pageHeader(rc); });
    };
    shell.rowBefore = [&group](ReportCanvas &) { return group < 3; };
    shell.rowPrint = [&](ReportCanvas &rc, orv::report::RowPrint &) {
        // Reset before the event begins, so that a failure halfway cannot leave the previous
        // group's true in place.
        tablePrepared = false;
        ValuationReportEvent(body.groupFailure, [&] {
            if (group == 0) {
                detailed.header = headerBand(QString(), 0.15);
                detailed.header.cells = componentHeader;
                summary.header = detailed.header;
                // The trade report totals the whole replacement cost; the other two kinds total
                // the components alone.
                const QString total = trade ? QStringLiteral("Total:  ") + e.GetReplacementCostText()
                                            : QStringLiteral("Total Components Value:  ") + e.GetTotalComponentCostText();
                detailed.footer = footerBand(total);
                summary.footer = footerBand(total);
                detailed.left = summary.left = rc.leftMargin();
                tablePrepared = true;
            } else {
                // Each of the two lists numbers its items from 1 again.
                if (itemNumber)
                    *itemNumber = 1;
                const int kind = group;
                const int count = e.GetAddonBuiltinCount(kind);
                addons.header = headerBand(QString(), 0.05);
                // Leaves only this event. The shell still runs the group's remaining events, so
                // the block of values prints even when there is no built-in.
                if (count <= 0)
                    return;
                addons.header.text = kind == 1 ? QStringLiteral("Construction Additions to the Building")
                                               : QStringLiteral("Building Systems and Equipment");
                addons.footer = footerBand(kind == 1 ? QStringLiteral("Total Construction Additions:  ") + e.GetTotalAddonCostText()
                                                     : QStringLiteral("Total Building Systems and Equipment:  ")
                                                           + e.GetTotalBuiltinCostText());
                // Must come before the flag is set: if filling fails, the half-filled table is not
                // printed.
                FillValuationAdditionRows(*body.additions, e, kind);
                addons.left = rc.leftMargin();
                if (kind == 2)
                    rc.newLine();
                tablePrepared = true;
            }
        });
        // Reads the flag after the guarded event has ended, so a skipped group takes up no extra
        // line.
        if (tablePrepared) {
            rc.setFontName(QStringLiteral("Arial"));
            rc.setFontSize(10);
            rc.setBold(false);
            rc.adjustLine();
            rc.newLine();
        }
    };
    shell.detail = [&](ReportCanvas &rc) {
        ValuationReportEvent(body.detailFailure, [&] {
            if (!tablePrepared)
                return;
            // The components print in the summary or the full form; the trade report uses the full
            // form. It prints no table for groups 1 and 2.
            if (group == 0)
                (body.kind == ValuationReportKind::Summary ? summary : detailed).execute(rc);
            else if (!trade)
                addons.execute(rc);
        });
    };
    // The values close the report once, after the last group, and in their own event so that a
    // failure there does not stop the page footer.
    shell.groupFooter = [&](ReportCanvas &rc) {
        if (group == 2)
            ValuationReportEvent(QString(), [&] { PrintValuationValueBlock(rc, e, body.insuranceValues, body.footerTop); });
    };
    // Returns true after groups 0 and 1 and false once `group` reaches 3, which ends the rows.
    shell.rowAfter = [&group](ReportCanvas &) { return ++group < 3; };
    // A page can end in the middle of a table, so the font is put back before the rows go on.
    // `pageEnded` runs after the disclaimer, also when that could not be printed.
    shell.pageFooter = [&](ReportCanvas &rc) {
        const orv::report::ReportFont font = rc.font();
        PrintValuationDisclaimer(rc, e.GetDataYear());
        rc.setFont(font);
        if (body.pageEnded)
            body.pageEnded();
    };
    shell.execute(r);
    r.setPen(Qt::black, 1, orv::report::PenStyle::Solid);
}

// Fills the caller's pointers; Qt's parent links own the widgets. The three radio buttons exclude
// each other because they share the group box as parent.
void MakeValuationReportChoices(QWidget *owner, QGroupBox *&group, QRadioButton *&summary, QRadioButton *&detailed,
                                QRadioButton *&trade, QCheckBox *&insuranceValues)
{
    group = new QGroupBox(QStringLiteral("Report Type"), owner);
    group->setObjectName(QStringLiteral("RadioGroup1"));
    auto *types = new QVBoxLayout(group);
    summary = new QRadioButton(QStringLiteral("&Summary"), group);
    summary->setObjectName(QStringLiteral("RB_Summary"));
    detailed = new QRadioButton(QStringLiteral("&Detailed"), group);
    detailed->setObjectName(QStringLiteral("RB_Detailed"));
    trade = new QRadioButton(QStringLiteral("Trade"), group);
    trade->setObjectName(QStringLiteral("RB_Trade"));
    trade->setEnabled(false);
    detailed->setChecked(true);
    for (QRadioButton *b : {summary, detailed, trade})
        types->addWidget(b);
    // A child of `owner`, outside the group box and in no layout here, so the calling screen has
    // to place it.
    insuranceValues = new QCheckBox(QStringLiteral("Show Insurance Values"), owner);
    insuranceValues->setObjectName(QStringLiteral("InsuranceValuesCheckBox"));
    insuranceValues->setChecked(true);
}

// The tables come back closed and without a folder; the caller sets where they are and opens them.
void MakeValuationReportTables(std::unique_ptr<orv::db::Table> &components, std::unique_ptr<orv::db::Table> &additions,
                               const int &itemNumber)
{
    components = std::make_unique<orv::db::Table>();
    components->setTableName(QStringLiteral("STRPTTMP.DB"));
    additions = std::make_unique<orv::db::Table>();
    additions->setTableName(QStringLiteral("RPTXXX01.DB"));
    additions->setExclusive(true);
    additions->addCalculatedField(QStringLiteral("Item"), orv::db::FieldType::Long);
    // Captures the reference, not the number, so each calculation shows the current count. The
    // integer must therefore outlive the additions table.
    additions->onCalcFields = [&itemNumber](orv::db::DataSet &d) {
        d.fieldByName(QStringLiteral("Item"))->setAsInteger(itemNumber);
    };
}
