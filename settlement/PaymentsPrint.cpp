// The two reports of the payment schedule: the schedule of all items and the payment
// report (preview or receipt) of one payment. Every value printed is the text that the
// tree shows in the matching column.
#include "settlement/Payments.h"

#include "appcore/ProgInfo.h"
#include "foundation/ClaimRecords.h"
#include "foundation/Formatting.h"
#include "foundation/ReportHeader.h"
#include "platform/report/ReportCanvas.h"

#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

using orv::report::BoxAll;
using orv::report::BoxBottom;
using orv::report::BoxLeft;
using orv::report::BoxNone;
using orv::report::BoxRight;
using orv::report::BoxTop;
using orv::report::Justify;
using orv::report::ReportCanvas;

namespace {

// The three title lines of the printed columns 1 to 15.
const char *const kTitles[3][15] = {
    {"Item", "Quantity", "Unit", "Total", "Total", "Total", "ACV", "RC", "Final", "Insured", "Reciept", "Reciept",
     "Receipt", "Date", "Our"},
    {"Track", "", "Cost", "Cost", "Sales", "RCV", "Paid to", "Amount", "RCV", "Receipt", "Item", "Sales Tax", "Total",
     "RC Payment", "Check"},
    {"#", "", "", "", "Tax", "", "Date", "Due/Paid", "Limit", "Date", "Amount", "Amount", "", "Paid", "#"},
};

// The tree column printed in columns 2 to 15 (index 1 to 14).
constexpr int kColumnOfPrinted[15] = {-1,          pcQuantity,     pcUnitCost,   pcTotalCost,     pcSalesTax,
                                      pcTotalRCV,  pcACVPaid,      pcRCAmount,   pcLimit,         pcReceiptDate,
                                      pcReceiptAmount, pcReceiptTax, pcReceiptTotal, pcDatePaid, pcCheckNumber};

// Gives the width left between the margins. It reads the margins at each call, so printPageFrame
// has to set them before a page's columns are measured.
double pageW(const ReportCanvas &report)
{
    return report.pageWidth() - report.leftMargin() - report.rightMargin();
}

// Counts the ancestors, so a top-level node gives 0 and an area directly under it gives 1.
// ReportSystem1Print turns the count into lines to reserve.
int depthOf(const QTreeWidgetItem *node)
{
    int depth = 0;
    for (const QTreeWidgetItem *p = node->parent(); p; p = p->parent())
        ++depth;
    return depth;
}

// Drops the tab stops of the columns, so whoever prints table cells afterwards has to set them
// again, as printTitleLines and printItemLines do.
void printLabelLine(ReportCanvas &report, const QString &caption, const QString &value)
{
    report.clearTabs();
    report.setBold(true);
    report.print(caption + QLatin1Char(' '));
    report.setBold(false);
    report.print(value);
    report.newLine();
}

} // namespace

// Lays 15 cells over the page width: a narrow first one, 13 equal ones and a last one that takes
// what is left. With W = 10, w is 9.2 / 13 rounded to 0.71, the 13 cells take 9.23 and the last
// gets 0.37, so rounding w never changes the total width.
void TForm_Payments::setPrintColumns(ReportCanvas &report, bool titles)
{
    const double W = pageW(report);
    const double w = RoundPlaces((W - 0.8) / 13, 2);
    report.clearTabs();
    const int box = titles ? BoxAll : BoxNone;
    report.setTab(ReportCanvas::kAfterPrevious, Justify::Center, 0.4, 2, box, titles ? 10 : 0);
    // Here c counts printed columns from 1, while kColumnOfPrinted counts from 0. Columns 10 and
    // 14 are the receipt date and the date paid, centred where the amounts are set to the right.
    for (int c = 2; c <= 14; ++c)
        report.setTab(ReportCanvas::kAfterPrevious, titles || c == 10 || c == 14 ? Justify::Center : Justify::Right, w,
                      2, box, titles ? 10 : 0);
    report.setTab(ReportCanvas::kAfterPrevious, Justify::Center, W - 0.4 - 13 * w, 2, box, titles ? 10 : 0);
}

// Prints the headings as three text lines that look like one boxed row: each line draws the cell
// sides, only the first draws the top and only the third the bottom.
void TForm_Payments::printTitleLines(ReportCanvas &report, bool continued)
{
    report.setBold(true);
    for (int line = 0; line < 3; ++line) {
        int lines = BoxLeft | BoxRight;
        if (line == 0)
            lines |= BoxTop;
        if (line == 2)
            lines |= BoxBottom;
        setPrintColumns(report, false);
        for (int c = 0; c < 15; ++c) {
            QString text = QLatin1String(kTitles[line][c]);
            // Only the quantity and total RCV headings differ, and they sit one line lower:
            // "Total" and "RCV" go to the second and third lines instead of the first and second.
            if (continued && (c == 1 || c == 5)) {
                // The variant of the continuation pages.
                static const char *const quantity[3] = {"", "Quantity", ""};
                static const char *const total[3] = {"", "Total", "RCV"};
                text = QLatin1String(c == 1 ? quantity[line] : total[line]);
            }
            report.printTab(text, lines);
        }
        report.newLine();
    }
    report.setBold(false);
}

// Takes two printed lines: track number and label, then the values. The values are read from the
// tree cells, so the tree has to be up to date before printing.
void TForm_Payments::printItemLines(ReportCanvas &report, TTreeInfo &info)
{
    const double W = pageW(report);
    report.clearTabs();
    report.setTab(ReportCanvas::kAfterPrevious, Justify::Center, 0.4, 2);
    report.setTab(ReportCanvas::kAfterPrevious, Justify::Left, W - 0.4, 2);
    report.setBold(true);
    report.setUnderline(true);
    report.printTab(QString::number(info.TrackNumber));
    report.printTab(info.Label);
    report.newLine();
    report.setBold(false);
    report.setUnderline(false);
    setPrintColumns(report, false);
    // The track number is already on the line above, so the first cell stays empty and the values
    // start under "Quantity".
    report.skipTab();
    for (int c = 1; c < 15; ++c) {
        QString text = info.Node->text(kColumnOfPrinted[c]);
        // The tree's date cell is used only for a paid item; an unpaid one gets the words whatever
        // the cell holds.
        if (kColumnOfPrinted[c] == pcDatePaid && !info.Paid)
            text = QStringLiteral("Not Paid");
        report.printTab(text);
    }
    report.newLine();
}

// Prints the area node's own cells, so the sums are those the tree holds and nothing is added up
// here. It uses three lines, two of them blank.
void TForm_Payments::printSubtotal(ReportCanvas &report, TTreeInfo &area)
{
    setPrintColumns(report, false);
    report.setBold(true);
    for (int c = 0; c < 15; ++c) {
        const int column = kColumnOfPrinted[c];
        // Keeps the amounts from total cost to receipt total and leaves out quantity, unit cost,
        // dates and check number, which have no sum. Index 0 maps to -1, so it must stay excluded.
        // Hidden cells are still printed empty to keep the later ones in their columns.
        const bool shown = c >= 3 && c != 9 && c != 13 && c != 14;
        report.printTab(shown ? area.Node->text(column) : QString());
    }
    report.setBold(false);
    report.newLine();
    report.newLine();
    report.newLine();
}

void TForm_Payments::printPageFrame(ReportCanvas &report)
{
    SetReportMargins(report, 0.5, 0.5, 0.5, 0.5);
    PrintReportHeader(report, GetEstimateDateText(nullptr));
    PrintReportFooter(report, QString(), QStringLiteral("Payments/") + GetVersionString());
}

// Prints the page frame and the report title, but no column headings: ReportSystem1Print adds
// those itself because they follow an area line that depends on where the page broke.
void TForm_Payments::ReportSystem1NewPage(ReportCanvas &report)
{
    printPageFrame(report);
    report.setFont({});
    report.setFontSize(12);
    report.setBold(true);
    report.adjustLine();
    report.clearTabs();
    // The first title line has no bottom edge and the second no top edge, so the two read as one
    // box.
    report.setTab(ReportCanvas::kAfterPrevious, Justify::Center, pageW(report), 2, BoxLeft | BoxRight | BoxTop);
    report.printTab(QStringLiteral("Schedule Of Deferred Personal Property Payments").toUpper());
    report.newLine();
    report.clearTabs();
    report.setTab(ReportCanvas::kAfterPrevious, Justify::Center, pageW(report), 2, BoxLeft | BoxRight | BoxBottom);
    report.printTab(QStringLiteral("(Replacement Cost Reimbursement Report)").toUpper());
    report.newLine();
    report.setFont({});
    report.setFontSize(8);
    report.adjustLine();
}

// Walks the tree from parent to child in display order. An area's subtotal can only follow its
// last item, so `pending` remembers the open area until the next one starts or the tree ends.
// Groups are passed over because each area prints its own path of groups.
void TForm_Payments::ReportSystem1Print(ReportCanvas &report)
{
    double limits = 0, rcAmounts = 0, receipts = 0, paidSum = 0, unpaidSum = 0;
    int paidItems = 0, unpaidItems = 0;
    TTreeInfo *pending = nullptr;
    for (QTreeWidgetItemIterator it(Tree); *it; ++it) {
        TTreeInfo *info = Info(*it);
        if (!info || info->Kind < 2)
            continue;
        if (info->Kind == 2) {
            if (pending)
                printSubtotal(report, *pending);
            pending = info;
            // Reserves the group lines, the area line, three heading lines and one more. An area
            // inside one group has depth 2 and so asks for 6 lines, of which the headings use 5.
            if (report.linesLeft() < depthOf(*it) + 4)
                report.newPage();
            std::vector<QTreeWidgetItem *> groups;
            // Climbs from the area and inserts at the front, so the outermost group prints first.
            // The walk stops before the top node, which is not a group location.
            for (QTreeWidgetItem *p = (*it)->parent(); p && p->parent(); p = p->parent())
                groups.insert(groups.begin(), p);
            for (QTreeWidgetItem *g : groups)
                printLabelLine(report, QStringLiteral("Group Location:"), g->text(pcArea));
            printLabelLine(report, QStringLiteral("Area / Inventory Grouping:"), (*it)->text(pcArea));
            printTitleLines(report, false);
            continue;
        }
        // Six lines hold the item's two and, should it be the last of its area, the three of the
        // subtotal.
        if (report.linesLeft() < 6) {
            report.newPage();
            const QString area = (*it)->parent() ? (*it)->parent()->text(pcArea) : QString();
            printLabelLine(report, QStringLiteral("Area / Inventory Grouping:"), area + QStringLiteral(" - Continued..."));
            printTitleLines(report, true);
        }
        printItemLines(report, *info);
        // Rounding after each addition keeps binary fractions from piling up over a long list.
        limits = RoundPlaces(limits + info->Values[ivLimit], 2);
        rcAmounts = RoundPlaces(rcAmounts + info->Values[ivRCAmount], 2);
        receipts = RoundPlaces(receipts + info->Values[ivReceiptTotal], 2);
        // Each item lands in one of the two sums, so paid and unpaid together make up the RC
        // reimbursement total.
        if (info->Paid) {
            paidSum = RoundPlaces(paidSum + info->Values[ivRCAmount], 2);
            ++paidItems;
        } else {
            unpaidSum = RoundPlaces(unpaidSum + info->Values[ivRCAmount], 2);
            ++unpaidItems;
        }
    }
    if (pending)
        printSubtotal(report, *pending);

    if (report.linesLeft() < 8)
        report.newPage();
    report.setFont({});
    report.setFontSize(11);
    report.setBold(true);
    report.adjustLine();
    report.newLine();
    report.newLine();
    const double half = pageW(report) / 2;
    auto line = [&](const QString &caption, const QString &value) {
        report.clearTabs();
        report.setTab(ReportCanvas::kAfterPrevious, Justify::Left, half, 2);
        report.setTab(ReportCanvas::kAfterPrevious, Justify::Left, half, 2);
        report.printTab(caption);
        report.printTab(value);
        report.newLine();
    };
    line(QStringLiteral("Total Inventory Replacement Cost Value (RCV):"), FormatMoneyText(limits));
    line(QStringLiteral("Total Inventory RC Reimbursement:"), FormatMoneyText(rcAmounts));
    report.newLine();
    line(QStringLiteral("Total Insured Receipts:"), FormatMoneyText(receipts));
    line(QStringLiteral("RC Reimbursement Amount Paid-to-Date (%1 Items):").arg(paidItems), FormatMoneyText(paidSum));
    report.newLine();
    line(QStringLiteral("RC Reimbursement Still Available (%1 Items):").arg(unpaidItems), FormatMoneyText(unpaidSum));
}

// Prints the column headings as part of the page, so ReportSystem2Print does not. For a receipt,
// PayCheckNumber has to be set before the first page starts.
void TForm_Payments::ReportSystem2NewPage(ReportCanvas &report)
{
    printPageFrame(report);
    report.setFont({});
    report.setFontSize(10);
    report.setBold(true);
    report.adjustLine();
    report.clearTabs();
    report.setTab(ReportCanvas::kAfterPrevious, Justify::Center, pageW(report), 2, BoxAll);
    report.printTab(Previewing ? QStringLiteral("PAYMENT PREVIEW")
                               : QStringLiteral("PAYMENT RECEIPT") + QStringLiteral(" - Check Number ") + PayCheckNumber);
    report.newLine();
    report.setFont({});
    report.setFontSize(8);
    report.adjustLine();
    report.newLine();
    report.newLine();
    printTitleLines(report, false);
}

// Prints the items flagged InThisPayment and clears each flag on the way, so another run needs the
// flags set again. The closing count and amount come from MarkedCount and PaymentDue and are not
// added up here; they have to match the flagged items.
void TForm_Payments::ReportSystem2Print(ReportCanvas &report)
{
    for (QTreeWidgetItemIterator it(Tree); *it; ++it) {
        TTreeInfo *info = Info(*it);
        if (!info || !info->InThisPayment)
            continue;
        info->InThisPayment = false;
        printItemLines(report, *info);
        // Tested after the item, so the closing block of at most five lines also finds room after
        // the last one.
        if (report.linesLeft() < 6)
            report.newPage();
    }
    report.newLine();
    printLabelLine(report, QStringLiteral("Total Items:"), QString::number(MarkedCount));
    printLabelLine(report, QStringLiteral("Total RC Reimbursement:"), FormatMoneyText(PaymentDue));
    if (!Previewing) {
        printLabelLine(report, QStringLiteral("Check Number:"), PayCheckNumber);
        printLabelLine(report, QStringLiteral("Date Paid:"), PayDateText);
    }
}
