/*
 * Tests that drive the report printing classes end to end: callbacks are hung on a ReportCanvas,
 * execute() runs them, and takePageStore() hands over the finished pages, which textsOf and
 * linesOf turn into strings to compare. Two tests cover the walk of a ReportShell, alone and with
 * a nested detail shell, one covers page numbers over several items, and two print a real table
 * from a temporary directory through TablePrinter. The callbacks share local counters captured by
 * reference, so the checks depend on when each callback runs as much as on what it prints.
 */
#include "platform/db/Table.h"
#include "platform/report/ReportShell.h"
#include "platform/report/TablePrinter.h"
#include "platform/report/tests/ReportTestUtil.h"
#include "platform/testsupport/TestSupport.h"

#include <gtest/gtest.h>

using namespace orv::report;
using orv::report::test::linesOf;
using orv::report::test::textsOf;

namespace {

// Sets size and weight only; the typeface stays at ReportFont's default.
ReportFont arial(double size, bool bold = false)
{
    ReportFont f;
    f.size = size;
    f.bold = bold;
    return f;
}

TEST(ReportShellTest, AMasterRowIsPrintedAgainOnAPageWhereItsDetailGoesOn)
{
    const QStringList areas = {QStringLiteral("Kitchen"), QStringLiteral("Hall")};
    const int itemsPerArea = 50;
    // Shared cursors: the master's callbacks move area, the detail's move item, and both shells
    // read area when they print.
    int area = 0, item = 0;

    ReportShell master, detail;
    // The first two numbers of each band match slots filled in onPrint below: tab sets 1, 3 and 2,
    // and fonts 2, 4 and 2. Changing a slot means changing both places.
    master.rowBand = {1, 2, 1, 0};
    master.groupFooterBand = {3, 4, 1, 0};
    master.reprintRow = true;
    master.detailShell = &detail;
    master.rowPrint = [&](ReportCanvas &r, RowPrint &row) {
        // A reprint happens while the detail is still running, before rowAfter moves area, so
        // areas[area] still names the area being continued.
        r.printTab(row.continued ? areas[area] + QStringLiteral(" - Continued...") : areas[area]);
        r.newLine();
    };
    master.groupFooter = [&](ReportCanvas &r) {
        r.printTab(QStringLiteral("Totals For ") + areas[area]);
        r.newLine();
    };
    // Ends the master walk: after Kitchen 1 < 2 goes on, after Hall 2 < 2 stops, so areas[area] is
    // not read past its end. The group footer has already run by then and names the area just
    // finished.
    master.rowAfter = [&](ReportCanvas &) { return ++area < areas.size(); };

    detail.rowBand = {2, 2, 2, 0};
    // The detail shell runs once per master row, so the item count must restart here. Left at 50
    // after Kitchen, rowBefore would refuse Hall's first item.
    detail.reportBefore = [&](ReportCanvas &) { item = 0; };
    detail.rowBefore = [&](ReportCanvas &) { return item < itemsPerArea; };
    detail.rowPrint = [&](ReportCanvas &r, RowPrint &) {
        r.printTab(QStringLiteral("%1 item %2").arg(areas[area]).arg(item + 1));
        r.printTab(QStringLiteral("$1.00"));
        r.newLine();
    };
    detail.rowAfter = [&](ReportCanvas &) { return ++item < itemsPerArea; };

    ReportCanvas canvas;
    canvas.onPrint = [&](ReportCanvas &r) {
        r.setFont(arial(10));
        r.saveFont(2);
        r.setFont(arial(10, true));
        r.saveFont(4);
        r.setTab(ReportCanvas::kAfterPrevious, Justify::Left, 7.5, 2, BoxAll, 10);
        r.saveTabs(1);
        // Each saved set is built from an empty tab list; without the clear, the next
        // kAfterPrevious tab would follow on from the columns of the set before.
        r.clearTabs();
        // The two detail columns, 6.0 and 1.5 wide, add up to the 7.5 of the master and footer
        // boxes, so their outer edges line up.
        r.setTab(ReportCanvas::kAfterPrevious, Justify::Left, 6.0, 2, BoxLeft | BoxRight);
        r.setTab(ReportCanvas::kAfterPrevious, Justify::Right, 1.5, 2, BoxLeft | BoxRight);
        r.saveTabs(2);
        r.clearTabs();
        r.setTab(ReportCanvas::kAfterPrevious, Justify::Right, 7.5, 5, BoxAll, 10);
        r.saveTabs(3);
        master.execute(r);
    };
    canvas.execute();
    const PageStore store = canvas.takePageStore();
    // With a single page there would be no page break to check, so the test stops here.
    ASSERT_GE(store.pageCount(), 2);

    // Every item once, in order; each area's header and totals once.
    QStringList items, all;
    int continued = 0;
    for (int p = 1; p <= store.pageCount(); ++p) {
        const QStringList texts = textsOf(store, p);
        all += texts;
        for (const QString &t : texts)
            if (t.contains(QLatin1String(" item ")))
                items << t;
        // A page whose first item goes on with the area of the previous page's last item
        // starts with that area, continued.
        const QString firstItem = [&] {
            // Gives the page's first item text, or an empty string for a page without items, which
            // the check below then skips.
            for (const QString &t : texts)
                if (t.contains(QLatin1String(" item ")))
                    return t;
            return QString();
        }();
        if (p > 1 && !firstItem.isEmpty()) {
            QString previousLast;
            for (const QString &t : textsOf(store, p - 1))
                if (t.contains(QLatin1String(" item ")))
                    previousLast = t;
            // Takes the first word, so "Kitchen item 37" gives "Kitchen". This works only while
            // area names are single words.
            const QString areaName = firstItem.section(QLatin1Char(' '), 0, 0);
            // The added space makes the whole first word match, not just a prefix of a longer
            // name.
            if (previousLast.startsWith(areaName + QLatin1Char(' '))) {
                EXPECT_EQ(texts.value(0), areaName + QStringLiteral(" - Continued...")) << "page " << p;
                ++continued;
            }
        }
    }
    // Makes sure the heading check above ran at least once; otherwise the loop could pass without
    // having compared anything.
    EXPECT_GE(continued, 1);
    ASSERT_EQ(items.size(), 2 * itemsPerArea);
    // Index 73, for example, gives 73 / 50 = 1 and 73 % 50 + 1 = 24, so "Hall item 24".
    for (int i = 0; i < items.size(); ++i)
        EXPECT_EQ(items[i], QStringLiteral("%1 item %2").arg(areas[i / itemsPerArea]).arg(i % itemsPerArea + 1));
    // count() compares whole strings, so "Kitchen - Continued..." is not counted and the plain
    // heading must appear exactly once.
    EXPECT_EQ(all.count(QStringLiteral("Kitchen")), 1);
    EXPECT_EQ(all.count(QStringLiteral("Totals For Kitchen")), 1);
    EXPECT_EQ(all.count(QStringLiteral("Totals For Hall")), 1);
}

TEST(ReportShellTest, TheWalkRunsItsEventsInOrder)
{
    QStringList log;
    int row = 0;
    ReportShell shell;
    shell.reportBefore = [&](ReportCanvas &) { log << "reportBefore"; };
    shell.pageBefore = [&](ReportCanvas &) { log << "pageBefore"; };
    shell.reportHeader = [&](ReportCanvas &) { log << "reportHeader"; };
    shell.groupBeforeFirst = [&](ReportCanvas &) { log << "groupBeforeFirst"; };
    // This callback ends the walk, since rowAfter always returns true. The call for row 2 is
    // logged and then returns false, so "rowBefore 2" has no rowPrint after it.
    shell.rowBefore = [&](ReportCanvas &) {
        log << QStringLiteral("rowBefore %1").arg(row);
        return row < 2;
    };
    shell.rowPrint = [&](ReportCanvas &, RowPrint &r) {
        log << QStringLiteral("rowPrint %1").arg(row);
        r.valid = row == 0; // the second row is not valid: no detail
    };
    shell.detail = [&](ReportCanvas &) { log << QStringLiteral("detail %1").arg(row); };
    // Logs the same number as the row's rowPrint, because row is raised only afterwards, in
    // rowAfter.
    shell.groupFooter = [&](ReportCanvas &) { log << QStringLiteral("groupFooter %1").arg(row); };
    shell.rowAfter = [&](ReportCanvas &) {
        ++row;
        return true;
    };
    shell.groupAfterLast = [&](ReportCanvas &) { log << "groupAfterLast"; };
    shell.bodyFooter = [&](ReportCanvas &) { log << "bodyFooter"; };
    shell.pageFooter = [&](ReportCanvas &) { log << "pageFooter"; };
    shell.reportAfter = [&](ReportCanvas &) { log << "reportAfter"; };

    ReportCanvas canvas;
    canvas.onPrint = [&](ReportCanvas &r) { shell.execute(r); };
    canvas.execute();
    // groupBeforeFirst comes after the first rowBefore has accepted a row and is not repeated for
    // row 1. Row 1 has no detail entry but still gets its group footer.
    const QStringList expected = {"reportBefore", "pageBefore", "reportHeader", "rowBefore 0", "groupBeforeFirst",
                                  "rowPrint 0", "detail 0", "groupFooter 0", "rowBefore 1", "rowPrint 1",
                                  "groupFooter 1", "rowBefore 2", "groupAfterLast", "bodyFooter", "pageFooter",
                                  "reportAfter"};
    EXPECT_EQ(log, expected);
}

TEST(ReportRunTest, PageNumbersRunOnAcrossTheItemsOfOneRun)
{
    // Two items printed in one run, as the print manager prints them: each item numbers
    // its own pages from 1, the report's page number runs on through both.
    struct Item {
        QString name;
        int pages;
        int pageNumber;
    };
    std::vector<Item> items = {{QStringLiteral("Estimate"), 2, 0}, {QStringLiteral("Invoice"), 1, 0}};
    // pending holds the index of the item about to start, or -1 for none. newPage() prints the
    // closing page's footer before calling onNewPage, so current may change only there; set
    // earlier, page 2 would be footed "Invoice page 1" instead of "Estimate page 2".
    int current = 0, pending = -1;

    ReportCanvas canvas;
    canvas.onNewPage = [&](ReportCanvas &) {
        if (pending >= 0) {
            current = pending;
            pending = -1;
        }
    };
    canvas.onPrintFooter = [&](ReportCanvas &r) {
        Item &item = items[size_t(current)];
        // The item's own number starts at 0 and is raised once per footer, so the footer must run
        // exactly once per page.
        r.printLeft(QStringLiteral("%1 page %2, report page %3").arg(item.name).arg(++item.pageNumber).arg(r.currentPage()),
                    r.leftMargin());
    };
    canvas.onPrint = [&](ReportCanvas &r) {
        for (size_t i = 0; i < items.size(); ++i) {
            // Breaks come only between pages, as the canvas already starts on one: one break
            // between the items and one inside Estimate give three pages.
            if (i > 0) {
                pending = int(i);
                r.newPage();
            }
            for (int p = 0; p < items[i].pages; ++p) {
                if (p > 0)
                    r.newPage();
                r.printLeft(items[i].name, r.leftMargin());
            }
        }
    };
    canvas.execute();
    const PageStore store = canvas.takePageStore();
    ASSERT_EQ(store.pageCount(), 3);
    // The footer is printed after the page's body, which makes it the last text.
    EXPECT_EQ(textsOf(store, 1).last(), QStringLiteral("Estimate page 1, report page 1"));
    EXPECT_EQ(textsOf(store, 2).last(), QStringLiteral("Estimate page 2, report page 2"));
    EXPECT_EQ(textsOf(store, 3).last(), QStringLiteral("Invoice page 1, report page 3"));
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(store.pages[size_t(i)].number, i + 1);
}

class TablePrinterTest : public ::testing::Test {
protected:
    // Declared before table so that it is destroyed after it: the table goes away while the
    // directory holding its file still exists.
    orv::test::TempDir dir;
    orv::db::Table table;

    void fill(const std::vector<std::tuple<QString, QString, double>> &rows)
    {
        table.setDatabaseName(dir.path());
        table.setTableName(QStringLiteral("Comp.db"));
        orv::db::TableDef def;
        orv::db::FieldDef name, text, cost;
        name.name = QStringLiteral("Name");
        name.size = 30;
        text.name = QStringLiteral("Text");
        text.type = orv::db::FieldType::Memo;
        cost.name = QStringLiteral("Cost");
        cost.type = orv::db::FieldType::Money;
        def.fields << name << text << cost;
        table.createTable(def);
        table.open();
        table.beginBatch();
        // These names hide the field definitions of the same names declared above; inside the loop
        // they are the row's values.
        for (const auto &[name, text, cost] : rows) {
            table.append();
            table.fieldByName(QStringLiteral("Name"))->setAsString(name);
            table.fieldByName(QStringLiteral("Text"))->setAsString(text);
            table.fieldByName(QStringLiteral("Cost"))->setAsFloat(cost);
            table.post();
        }
        table.commitBatch();
    }

    // The returned printer points at the fixture's table, so fill() must have run before it is
    // executed.
    TablePrinter printer()
    {
        TablePrinter tp;
        tp.dataSet = &table;
        // The widths add up to 6.5. With a left edge at 0.5 the table ends at 7.0, and the
        // positions expected in the tests follow: centre 3.750, and text set 0.05 inside its
        // column at 0.550, 2.550 and 6.950.
        tp.columns = {{QStringLiteral("Name"), 2.0, Justify::Left, false, false, QString()},
                      {QStringLiteral("Text"), 3.0, Justify::Left, true, false, QString()},
                      {QStringLiteral("Cost"), 1.5, Justify::Right, false, true, QStringLiteral("$#,##0.00")}};
        tp.bodyFont = arial(10);
        tp.header.text = QStringLiteral("Building Component");
        tp.header.font = ReportFont{QStringLiteral("Times New Roman"), 12, true};
        tp.header.boxLines = BoxTop | BoxBottom;
        tp.header.minHeight = 0.25;
        tp.header.margin = 0.15;
        // A fixed string, not computed from the table. It matches the rows of the first table
        // test, 1234.50 + 99.00.
        tp.footer.text = QStringLiteral("Total Components Value:  $1,333.50");
        tp.footer.font = arial(10, true);
        tp.footer.justify = Justify::Right;
        tp.footer.bottomAligned = true;
        tp.footer.minLines = 2;
        return tp;
    }
};

TEST_F(TablePrinterTest, PrintsTheRowsOfADatasetUnderAHeaderAndOverAFooter)
{
    const QString longText = QStringLiteral(
        "Poured concrete footings with reinforcing steel, anchor bolts and a moisture barrier under the slab");
    fill({{QStringLiteral("Foundation"), longText, 1234.5}, {QStringLiteral("Roof"), QStringLiteral("Asphalt shingles"), 99}});
    TablePrinter tp = printer();
    ReportCanvas canvas;
    canvas.onPrint = [&](ReportCanvas &r) { tp.execute(r); };
    canvas.execute();
    const PageStore store = canvas.takePageStore();
    ASSERT_EQ(store.pageCount(), 1);

    const QStringList texts = linesOf(store, 1, QStringLiteral("text"));
    ASSERT_GE(texts.size(), 7);
    // The header, centred on the table and ruled above and below.
    EXPECT_TRUE(texts[0].startsWith(QLatin1String("text C 3.750 ")) && texts[0].endsWith("\"Building Component\""))
        << texts[0].toStdString();
    const QStringList rules = linesOf(store, 1, QStringLiteral("line"));
    ASSERT_EQ(rules.size(), 2);
    EXPECT_TRUE(rules[0].startsWith(QLatin1String("line 0.500 0.500 7.000 0.500")));

    // The first row: its name on the first line, the wrapped text below it, the cost on
    // the row's last line at the right of its column.
    EXPECT_TRUE(texts[1].startsWith(QLatin1String("text L 0.550 ")) && texts[1].endsWith("\"Foundation\""));
    qsizetype cost = -1;
    for (qsizetype i = 0; i < texts.size(); ++i)
        if (texts[i].endsWith(QLatin1String("\"$1,234.50\"")))
            cost = i;
    // Index 0 is the header and 1 the name, so a cost beyond index 3 proves that the long text
    // took at least two lines.
    ASSERT_GT(cost, 3);
    QStringList wrapped;
    for (qsizetype i = 2; i < cost; ++i) {
        EXPECT_TRUE(texts[i].startsWith(QLatin1String("text L 2.550 "))) << texts[i].toStdString();
        // textsOf gives the bare strings in the same order as the "text" lines, so one index
        // serves both.
        wrapped << textsOf(store, 1)[i];
    }
    // Wrapping breaks at spaces and drops them, so joining the lines with single spaces must give
    // back the original text.
    EXPECT_EQ(wrapped.join(QLatin1Char(' ')), longText);
    // Split at spaces, a line reads kind, alignment, x, y, so field 3 is the vertical position.
    const QString lastLineY = texts[cost - 1].split(QLatin1Char(' '))[3];
    EXPECT_EQ(texts[cost], QStringLiteral("text R 6.950 %1 \"$1,234.50\"").arg(lastLineY));
    EXPECT_TRUE(texts.last().startsWith(QLatin1String("text R 6.950 ")) &&
                texts.last().endsWith("\"Total Components Value:  $1,333.50\""));
}

TEST_F(TablePrinterTest, ARowNearThePageEndStartsANewPageUnderTheHeader)
{
    std::vector<std::tuple<QString, QString, double>> rows;
    for (int i = 1; i <= 80; ++i)
        rows.emplace_back(QStringLiteral("Row %1").arg(i), QString(), i);
    fill(rows);
    TablePrinter tp = printer();
    ReportCanvas canvas;
    canvas.setMargins(0.5, 0.5, 0.5, 0.5);
    canvas.onPrint = [&](ReportCanvas &r) { tp.execute(r); };
    canvas.execute();
    const PageStore store = canvas.takePageStore();
    ASSERT_EQ(store.pageCount(), 2);
    EXPECT_EQ(textsOf(store, 2).value(0), QStringLiteral("Building Component"));
    // No row of page 1 starts within 1.5 in of the page's bottom edge.
    for (const QString &t : linesOf(store, 1, QStringLiteral("text")))
        EXPECT_LT(t.split(QLatin1Char(' '))[3].toDouble(), 11.0 - 1.5 + 0.25) << t.toStdString();
    // Joining both pages shows that the break neither loses nor repeats the first and last rows.
    // "Row 10" does not count as "Row 1", since whole strings are compared.
    const QStringList all = textsOf(store, 1) + textsOf(store, 2);
    EXPECT_EQ(all.count(QStringLiteral("Row 80")), 1);
    EXPECT_EQ(all.count(QStringLiteral("Row 1")), 1);
}

} // namespace
