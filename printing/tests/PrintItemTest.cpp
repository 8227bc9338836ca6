/*
 * Checks the factory that turns a source ident into a print item, and the run that prints a list
 * of items on one report canvas. The factory tests cover types without an item, placeholder items
 * and a class registered for a type. The run tests give several LogItem objects one shared log, so
 * the expected list fixes the order of calls across items as well as within each one. They also
 * cover a run that never prints and one that throws.
 */
#include "printing/ORVPrint.h"
#include "printing/PrintListRun.h"

#include "platform/report/ReportCanvas.h"
#include "platform/report/tests/ReportTestUtil.h"

#include <QStringList>
#include <gtest/gtest.h>

using orv::report::ReportCanvas;

namespace {

// An item that logs every operation with its page number and prints `pages` pages.
class LogItem : public TForm_ORVPrint {
public:
    LogItem(QString name, QStringList &log, int pages) : m_name(std::move(name)), m_log(log), m_pages(pages) {}
    // Logs no page number, unlike the operations below, which log the item's PageNumber at the
    // time of the call.
    void BeginPrint() override { m_log << m_name + QStringLiteral(" BeginPrint"); }
    void EndPrint() override { note("EndPrint"); }
    void Print(ReportCanvas &r) override
    {
        note("Print");
        // The first page is already open when Print is called, so the loop starts at 1: an item of
        // 2 pages asks for one new page, an item of 1 page for none.
        for (int p = 1; p < m_pages; ++p)
            r.newPage();
    }
    void PrintFooter(ReportCanvas &r) override { note("PrintFooter", r); }
    void PrintHeader(ReportCanvas &r) override { note("PrintHeader", r); }
    void NewPage(ReportCanvas &r) override { note("NewPage", r); }

private:
    void note(const char *op) { m_log << QStringLiteral("%1 %2 %3").arg(m_name, op).arg(PageNumber); }
    // Logs the item's own page number next to the canvas's, which keeps counting across items:
    // page 1 of the second item can be page 2 of the report.
    void note(const char *op, ReportCanvas &r)
    {
        m_log << QStringLiteral("%1 %2 %3 (report page %4)").arg(m_name, op).arg(PageNumber).arg(r.currentPage());
    }
    QString m_name;
    // A reference to the test's list, which must outlive the item.
    QStringList &m_log;
    int m_pages;
};

} // namespace

TEST(PrintItemFactory, MakesItemsOnlyForTypesThatHaveOne)
{
    EXPECT_EQ(CreatePrintItem(nullptr), nullptr);
    for (int type : {0, 15, 16, 18, -1, 100}) {
        // The fields are the type, the record id, the single-area flag and the area id.
        TSourceIdent ident{type, 5, false, 0};
        EXPECT_EQ(CreatePrintItem(&ident), nullptr) << type;
    }
    const struct {
        int type;
        const char *className;
    } cases[] = {{1, "TForm_NoteBookPrint"}, {2, "TForm_DiagramPrint"}, {3, "TForm_LossControlPrint"},
                 {4, "TForm_PhotosPrint"},   {5, "TForm_FormsPrint"},   {6, "TForm_ReportPrint"},
                 {7, "TForm_EstimatePrint"}, {8, "TForm_EstimatePrint"}, {9, "TForm_EstimatePrint"},
                 {10, "TForm_ALEPrint"},     {11, "TForm_ValPrint"},    {12, "TForm_ActLogPrint"},
                 {13, "TForm_InvoicePrint"}, {14, "TForm_SOLPrint"},    {17, "TForm_ScanDocPrint"}};
    for (const auto &c : cases) {
        // Each type gets its own record id, such as 47 for type 7, so a fixed or mixed-up id would
        // show. Type 3 takes -1 to check that a negative id is passed on unchanged.
        TSourceIdent ident{c.type, c.type == 3 ? -1 : 40 + c.type, false, 0};
        auto item = CreatePrintItem(&ident);
        ASSERT_NE(item, nullptr) << c.type;
        EXPECT_EQ(item->PrintType, c.type);
        EXPECT_EQ(item->RecordID, ident.RecordID);
        EXPECT_EQ(item->windowTitle(), "Printing...");
        auto *placeholder = dynamic_cast<TPlaceholderPrintItem *>(item.get());
        ASSERT_NE(placeholder, nullptr);
        EXPECT_EQ(placeholder->ItemClassName(), c.className);
    }
}

TEST(PrintItemFactory, EstimateItemsAloneCarryTheSingleArea)
{
    TSourceIdent estimate{ptContentsEstimate, 12, true, 77};
    auto item = CreatePrintItem(&estimate);
    auto *e = dynamic_cast<TPlaceholderPrintItem *>(item.get());
    ASSERT_NE(e, nullptr);
    EXPECT_TRUE(e->SingleArea);
    EXPECT_EQ(e->AreaID, 77);

    // The same flag and area as above, but on a notebook: the factory drops them, leaving false
    // and 0.
    TSourceIdent notebook{ptNoteBook, 12, true, 77};
    auto other = CreatePrintItem(&notebook);
    auto *n = dynamic_cast<TPlaceholderPrintItem *>(other.get());
    ASSERT_NE(n, nullptr);
    EXPECT_FALSE(n->SingleArea);
    EXPECT_EQ(n->AreaID, 0);
}

// The log shows the order: the create function gets the whole ident, the prepare function then
// sees record 9 with the type still 0, and the type is set after that. A prepare function
// therefore cannot rely on PrintType.
TEST(PrintItemFactory, RegisteredClassIsPreparedBeforeItsTypeIsSet)
{
    QStringList log;
    RegisterPrintItemClass(ptBuildingEstimate,
                           {QStringLiteral("TForm_EstimatePrint"),
                            [&log](const TSourceIdent &ident) {
                                log << QStringLiteral("create area %1").arg(ident.AreaID);
                                return std::make_unique<TForm_ORVPrint>();
                            },
                            [&log](TForm_ORVPrint &item) {
                                log << QStringLiteral("prepare record %1 type %2").arg(item.RecordID).arg(item.PrintType);
                            }});
    TSourceIdent ident{ptBuildingEstimate, 9, true, 3};
    auto item = CreatePrintItem(&ident);
    // The registered functions hold a reference to the local log, so they are removed before it
    // goes. This stands ahead of the assertion below, which would leave the test early on failure.
    UnregisterPrintItemClass(ptBuildingEstimate);
    ASSERT_NE(item, nullptr);
    EXPECT_EQ(item->PrintType, ptBuildingEstimate);
    EXPECT_EQ(log, QStringList({"create area 3", "prepare record 9 type 0"}));
    // Unregistered again, the type makes its placeholder.
    EXPECT_NE(dynamic_cast<TPlaceholderPrintItem *>(CreatePrintItem(&ident).get()), nullptr);
}

// Items of 1, 2 and 1 pages make a report of 4. PageNumber has already moved past the last page
// when EndPrint is called, hence 2 after one page and 3 after two.
TEST(PrintListRun, CallsTheItemsInOrderAndNumbersEachItemsPages)
{
    QStringList log;
    LogItem a(QStringLiteral("A"), log, 1), b(QStringLiteral("B"), log, 2), c(QStringLiteral("C"), log, 1);
    ReportCanvas report;
    std::vector<int> selected;
    for (int run = 0; run < 2; ++run) {
        log.clear();
        selected.clear();
        // The calls go in the order attach, start, execute, finish. A new run object is made for
        // each round, while the items and the canvas are reused.
        TPrintListRun listRun({&a, &b, &c});
        listRun.onItemChanged = [&selected](int i) { selected.push_back(i); };
        listRun.attach(report);
        listRun.start();
        report.execute();
        listRun.finish();
        // A second run on the same items starts again at page 1.
        EXPECT_EQ(log, QStringList({
                           "A BeginPrint",
                           "A NewPage 1 (report page 1)",
                           "A PrintHeader 1 (report page 1)",
                           "A Print 1",
                           "A PrintFooter 1 (report page 1)",
                           "A EndPrint 2",
                           "B BeginPrint",
                           "B NewPage 1 (report page 2)",
                           "B PrintHeader 1 (report page 2)",
                           "B Print 1",
                           "B PrintFooter 1 (report page 2)",
                           "B NewPage 2 (report page 3)",
                           "B PrintHeader 2 (report page 3)",
                           "B PrintFooter 2 (report page 3)",
                           "B EndPrint 3",
                           "C BeginPrint",
                           "C NewPage 1 (report page 4)",
                           "C PrintHeader 1 (report page 4)",
                           "C Print 1",
                           "C PrintFooter 1 (report page 4)",
                           "C EndPrint 2",
                       }))
            << log.join('\n').toStdString();
        // The callback reports each item's index once, not once per page.
        EXPECT_EQ(selected, std::vector<int>({0, 1, 2}));
        EXPECT_EQ(report.takePageStore().pageCount(), 4);
    }
}

TEST(PrintListRun, CancelledRunStillEndsTheFirstItem)
{
    QStringList log;
    LogItem a(QStringLiteral("A"), log, 1), b(QStringLiteral("B"), log, 1);
    ReportCanvas report;
    // The empty callback stands for a cancelled print: the report is never executed, yet the item
    // that had BeginPrint also gets EndPrint. B is never touched.
    RunPrintList({&a, &b}, report, [] {});
    EXPECT_EQ(log, QStringList({"A BeginPrint", "A EndPrint 1"}));
    EXPECT_FALSE(report.onPrint); // the report no longer refers to the finished run

    log.clear();
    // Here the report has begun before the failure. The exception must reach the caller, and the
    // first item must still be ended on the way out.
    EXPECT_THROW(RunPrintList({&a, &b}, report, [&report] {
                     report.begin();
                     throw std::runtime_error("failed");
                 }),
                 std::runtime_error);
    EXPECT_EQ(log.last(), "A EndPrint 1");
}
