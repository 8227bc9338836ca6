// The web mall against a real HTTP server on the loopback address, with a stand-in
// browser: both modes, the question after a browser that hands the page over at once,
// the reply records, the HTTP errors and "Cancel".
#include "contents/tests/ContentsFixture.h"

#include "contents/ContentsScreens.h"
#include "contents/WebMall.h"
#include "appcore/DocumentForms.h"
#include "pricing/ReplacementMap.h"
#include "scope/Fpvss.h"
#include "foundation/DataRoot.h"
#include "foundation/Kvwdata.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QLabel>
#include <QProcess>
#include <QStandardPaths>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>

namespace contents_test {
namespace {

quint32 ipv4(const char *dotted)
{
    return QHostAddress(QLatin1String(dotted)).toIPv4Address();
}

TEST(WebMallUserId, TheWorkedExamplesAndTheFirstAddressThatIsNotLoopback)
{
    EXPECT_EQ(WebMallUserId(ipv4("10.1.2.3")), QStringLiteral("167838211"));
    EXPECT_EQ(WebMallUserId(ipv4("192.168.1.20")), QStringLiteral("1062731500"));
    // This address is -2147483648, which has no positive counterpart in 32 bits. The expected text
    // is the first ten characters of that number, sign included.
    EXPECT_EQ(WebMallUserId(ipv4("128.0.0.0")), QStringLiteral("-214748364")); // the lowest number keeps its sign
    // The setter hands back the source it replaces. That one is put back at the end, because the
    // source outlives this test and later ones would otherwise see these addresses.
    const TWebMallAddressSource previous = SetWebMallAddressSource([] {
        return QList<QHostAddress>{QHostAddress(QStringLiteral("127.0.1.1")), QHostAddress(QStringLiteral("::1")),
                                   QHostAddress(QStringLiteral("fe80::1")), QHostAddress(QStringLiteral("10.1.2.3")),
                                   QHostAddress(QStringLiteral("192.168.1.20"))};
    });
    EXPECT_EQ(WorkstationIPv4(), ipv4("10.1.2.3"));
    // With nothing but loopback there is no address to fall back on, and the result is empty
    // rather than 127.0.0.1.
    SetWebMallAddressSource([] { return QList<QHostAddress>{QHostAddress(QStringLiteral("127.0.0.1"))}; });
    EXPECT_FALSE(WorkstationIPv4().has_value());
    SetWebMallAddressSource(previous);
}

TEST(WebMallReply, RecordsAreReadWholeAndADamagedReplyIsRefused)
{
    struct Case {
        const char *what;
        QByteArray body;
        bool ok;
        int items;
        // Compared for accepted replies only. The refused cases fill it in with a value that is
        // not looked at.
        TWebMallReply::End end;
    };
    // The second and third cases are read again by index after the loop, so new cases belong at
    // the end. Text between a "|" and the end of its line is dropped, and records after a "fail"
    // record are not counted: that case holds two items but yields one.
    const Case cases[] = {
        {"empty", "", true, 0, TWebMallReply::Complete},
        {"two items, one of three lines",
         "http://a/1~Acme~X1~12.50~Red lamp|ignored\r\nhttp://a/2~Zen~Z~1200.00~Line one\r\nline ~two\r\nline three|\r\n",
         true, 2, TWebMallReply::Complete},
        {"an error in lower case after an item", "http://a/1~Acme~X1~5~Lamp|\nfail~no such\nuser|\nhttp://a/2~B~C~1~D|", true, 1,
         TWebMallReply::Fail},
        {"nothing to import", "no data~\n", true, 0, TWebMallReply::NoData},
        {"a record without its end", "http://a/1~Acme~X1~5~Lamp|\nhttp://a/2~B~C~1~cut", false, 0, TWebMallReply::Complete},
        {"a price that is no number", "http://a/1~Acme~X1~5~Lamp|\nhttp://a/2~B~C~cheap~D|", false, 0, TWebMallReply::Complete},
        {"a line that is no record", "hello\n", false, 0, TWebMallReply::Complete},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        TWebMallReply reply;
        QString error;
        EXPECT_EQ(ParseWebMallReply(WebMallReplyLines(c.body), reply, error), c.ok) << error.toStdString();
        // A refused reply must come with an error text. What it leaves in the reply is not tested,
        // so the item count and the end are skipped.
        if (!c.ok) {
            EXPECT_FALSE(error.isEmpty());
            continue;
        }
        EXPECT_EQ(reply.items.size(), c.items);
        EXPECT_EQ(reply.end, c.end);
    }
    TWebMallReply reply;
    QString error;
    ASSERT_TRUE(ParseWebMallReply(WebMallReplyLines(cases[1].body), reply, error));
    // The description is the last field, so a "~" inside it is ordinary text: "line ~two" stays
    // one line instead of starting another field.
    EXPECT_EQ(reply.items[1].description, QStringList({"Line one", "line ~two", "line three"}));
    // The price is kept as the text that was sent, with both decimals, and becomes a number only
    // in the line item.
    EXPECT_EQ(reply.items[1].price, QStringLiteral("1200.00"));
    ASSERT_TRUE(ParseWebMallReply(WebMallReplyLines(cases[2].body), reply, error));
    // The error text may run over several lines up to the "|", and each line is kept as its own
    // entry.
    EXPECT_EQ(reply.failLines, QStringList({"no such", "user"}));
}

// A port on the loopback address that nothing listens on.
quint16 freePort()
{
    // Listening on port 0 lets the system pick an unused port. The probe closes when the function
    // returns, which leaves that port for the caller to use or to find closed.
    QTcpServer probe;
    EXPECT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    return probe.serverPort();
}

// Runs the mall form against a Python file server whose pages the tests write to disk. SetUp
// redirects the settings, the browser, the workstation address and the log, and TearDown puts them
// back, since these are process-wide and would leak into other tests.
class WebMallTest : public ContentsTest {
protected:
    TempDir web;         // the server's pages under webmall/contents
    TempDir program;     // ZezEzuv.ini
    QProcess server;
    quint16 port = 0;
    QString record;      // what the stand-in browser was started with
    TWebMallAddressSource previousSource;
    std::unique_ptr<TForm_WebMall> mall;

    void SetUp() override
    {
        ContentsTest::SetUp();
        // Test mode comes before the first use of the log path, so that a path taken from
        // QStandardPaths points to the test location and not to the user's own files.
        QStandardPaths::setTestModeEnabled(true);
        // A log left by an earlier run could satisfy the log checks by itself.
        QFile::remove(WebMallLogPath());
        QDir().mkpath(web.file("webmall/contents"));
        page("default.asp", "<html>shop</html>");
        page("webmall_del.asp", "OK\n");
        port = freePort();
        // The server writes its request lines to standard error, where requests() looks for them,
        // so the two channels must not be merged.
        server.setProcessChannelMode(QProcess::SeparateChannels);
        server.start(QStringLiteral("/usr/bin/python3"), {QStringLiteral("-u"), QStringLiteral("-m"), QStringLiteral("http.server"),
                                                         QStringLiteral("--bind"), QStringLiteral("127.0.0.1"),
                                                         QString::number(port), QStringLiteral("--directory"), web.path()});
        ASSERT_TRUE(server.waitForStarted());
        // A started process is not yet a listening one. Trying to connect until it works keeps the
        // first request of a test from being refused.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                QTcpSocket s;
                s.connectToHost(QHostAddress::LocalHost, port);
                return s.waitForConnected(200);
            },
            orv::test::kPatientWaitMs));
        SetProgramDir(program.path());
        writeIni(QStringLiteral("http://127.0.0.1:%1/webmall/contents/").arg(port));
        record = program.file("browser.txt");
        // The variables are set in this process and reach the browser through the environment it
        // inherits. A running time of 0 makes it end at once, and tests that need a longer one set
        // it before opening the mall.
        qputenv("BROWSER", QByteArray(ORV_STAND_IN_BROWSER));
        qputenv("ORV_BROWSER_RECORD", record.toLocal8Bit());
        qputenv("ORV_BROWSER_MS", "0");
        previousSource = SetWebMallAddressSource([] { return QList<QHostAddress>{QHostAddress(QStringLiteral("10.1.2.3"))}; });
        // The classification: the first trade and subtrade, then Done.
        onDialog = [](QDialog &d) {
            // The cast is unchecked: it relies on the classification being the one dialog that
            // reaches this handler in the tests that keep it.
            auto &c = static_cast<TFormWebItemClassification &>(d);
            // The order matters, because the count of the subtrade box is read after the trade has
            // been activated. Both boxes take the entry at count - 1.
            for (QComboBox *box : {c.DBLCTrade, c.DBLCSubTrade}) {
                box->setCurrentIndex(box->count() - 1);
                // Qt sends activated for a choice by the user and not for setCurrentIndex, so the
                // signal is raised by hand to make the form store the choice.
                emit box->activated(box->count() - 1);
            }
            c.BBDone->click();
            return c.result();
        };
    }
    void TearDown() override
    {
        // The form goes first, while the server, the settings and the environment it works with
        // are still in place.
        mall.reset();
        SetWebMallAddressSource(previousSource);
        for (const char *v : {"BROWSER", "ORV_BROWSER_RECORD", "ORV_BROWSER_MS"})
            qunsetenv(v);
        SetProgramDir(QString());
        server.kill();
        // Waiting after the kill lets the process finish before the QProcess object is destroyed.
        server.waitForFinished();
        QFile::remove(WebMallLogPath());
        QStandardPaths::setTestModeEnabled(false);
        ContentsTest::TearDown();
    }
    // The server reads the file again for each request, so a test can replace a page that SetUp
    // wrote or change it between two runs.
    void page(const char *name, const QByteArray &body) { writeFile(web.file(QStringLiteral("webmall/contents/") + QLatin1String(name)), body); }
    void writeIni(const QString &base, const QString &read = QStringLiteral("webmall_req.asp?user="))
    {
        writeFile(program.file("ZezEzuv.ini"), ("[ZezEzuv]\nExeParam=" + base + "default.asp?user=\nReadParam=" +
                                               (read.startsWith(QLatin1String("http")) ? read : base + read) +
                                               "\nDeleteParam=" + base + "webmall_del.asp?user=\nShowLog=1\nShowMemo=0\n")
                                                  .toUtf8());
    }
    // The request lines the server logged, "GET /webmall/contents/..." each.
    QStringList requests()
    {
        // Reading the error channel empties it, so the lines found are added to m_requests and the
        // whole list since SetUp is returned. Repeated calls therefore lose nothing.
        QStringList out;
        for (const QString &line : QString::fromUtf8(server.readAllStandardError()).split(QLatin1Char('\n')))
            if (const qsizetype at = line.indexOf(QLatin1String("\"GET ")); at >= 0)
                out << line.mid(at + 5).section(QLatin1Char(' '), 0, 0);
        m_requests << out;
        return m_requests;
    }
    QStringList m_requests;
    // Opens the mall in `mode` and lets its steps run until `done` holds.
    void run(int mode, const std::function<bool()> &done)
    {
        // The new form is created before reset deletes the one from an earlier run, so for a
        // moment both exist. The condition must not rely on the state of the earlier form.
        mall.reset(TForm_WebMall::CreateWithMode(nullptr, mode));
        ASSERT_TRUE(QTest::qWaitFor(done, orv::test::kPatientWaitMs)) << mall->LStatus->text().toStdString();
        // The pause gives a wrong extra step, such as a delete request, time to show up before the
        // test looks for it.
        QTest::qWait(50); // nothing further is queued
    }
    bool closedWith(int result) const { return mall->result() == result; }
    QString status() const { return mall->LStatus->text(); }
    int linesOfKitchen()
    {
        auto t = openClaimTable("Repairs.db");
        int n = 0;
        // The comparison counts as 1 or 0. The count walks a table opened here, so that the
        // current row of repairs, which the tests check afterwards, need not move.
        for (t->first(); !t->eof(); t->next())
            n += t->fieldByName("Area")->asInteger() == kKitchen;
        return n;
    }
};

TEST_F(WebMallTest, ItemsChosenInTheShopBecomeLineItemsAndAreDeletedOnTheServer)
{
    page("webmall_req.asp", "http://shop/1~Acme~X1~12.50~Red lamp|\r\nhttp://shop/2~Zen~Z7~1200.00~Line one\r\nline two\r\nline three|\r\n");
    const int before = linesOfKitchen();
    // The answer is queued before the run, because the question comes up while run() is waiting
    // and nothing could answer it then.
    messages->pushAnswer(orv::mrOk); // finished shopping
    run(1, [&] { return closedWith(orv::mrOk); });
    EXPECT_TRUE(messages->texts().contains(QStringLiteral("Press OK when you have finished shopping in the web mall.")));
    EXPECT_EQ(linesOfKitchen(), before + 2);
    // Browse means that the last item has been posted and no edit is left open.
    EXPECT_EQ(repairs->state(), orv::db::DataSetState::Browse);
    // The last item is the current row.
    EXPECT_EQ(repairs->fieldByName("Name")->asString(), QStringLiteral("Line one\r\nline two\r\nline three\r\n"));
    EXPECT_EQ(repairs->fieldByName("Source")->asString(), QStringLiteral("http://shop/2"));
    EXPECT_EQ(repairs->fieldByName("Make")->asString(), QStringLiteral("Zen"));
    EXPECT_DOUBLE_EQ(repairs->fieldByName("UCMaterial")->asFloat(), 1200);
    EXPECT_FALSE(repairs->fieldByName("isDTI")->asBoolean());
    EXPECT_TRUE(repairs->fieldByName("PrintNotes")->asBoolean());
    // This is the trade behind the last entry of the list, which the dialog handler of SetUp
    // picks.
    EXPECT_EQ(repairs->fieldByName("Trade")->asInteger(), 4);
    EXPECT_NE(repairs->fieldByName("SubTrade")->asInteger(), 0);
    EXPECT_EQ(repairs->fieldByName("DBTrade")->asInteger(), 0);
    const QStringList asked = requests();
    EXPECT_TRUE(asked.contains(QStringLiteral("/webmall/contents/default.asp?user=167838211"))) << asked.join(' ').toStdString();
    EXPECT_TRUE(asked.contains(QStringLiteral("/webmall/contents/webmall_req.asp?user=167838211")));
    EXPECT_TRUE(asked.contains(QStringLiteral("/webmall/contents/webmall_del.asp?user=167838211")));
    // The browser got the address as one argument.
    EXPECT_EQ(QString::fromUtf8(readFile(record)).trimmed(),
              QStringLiteral("http://127.0.0.1:%1/webmall/contents/default.asp?user=167838211").arg(port));
    // The log of "ShowLog".
    const QString log = QString::fromUtf8(readFile(WebMallLogPath()));
    // Items are numbered from 1 in the log and description lines from 0, so the second record
    // appears as item 2 with its first line at index 0.
    EXPECT_TRUE(log.contains(QStringLiteral("Item # 2\n   URL http://shop/2\n   Make Zen\n   Model Z7\n   Price 1200.00\n"
                                            "   Description[0] Line one")))
        << log.toStdString();
}

TEST_F(WebMallTest, CancelAfterABrowserThatEndedAtOnceRequestsNothing)
{
    // The page offers an item on purpose: if Cancel did not stop the run, a line would be added
    // and the counts below would differ.
    page("webmall_req.asp", "http://shop/1~Acme~X1~12.50~Red lamp|\n");
    const int before = linesOfKitchen();
    messages->pushAnswer(orv::mrCancel);
    run(1, [&] { return closedWith(orv::mrCancel); });
    EXPECT_EQ(linesOfKitchen(), before);
    EXPECT_EQ(requests().filter(QStringLiteral("webmall_req")).size(), 0);
}

TEST_F(WebMallTest, ABrowserThatRunsLongerIsNotAskedAbout)
{
    page("webmall_req.asp", "NO DATA~\n");
    // The browser now stays open for 5.6 seconds. That is long enough for its end to count as the
    // end of shopping, so no answer is queued.
    qputenv("ORV_BROWSER_MS", "5600");
    run(1, [&] { return status() == QLatin1String("No data to import from ZezEzuv Server..."); });
    EXPECT_FALSE(messages->texts().contains(QStringLiteral("Press OK when you have finished shopping in the web mall.")));
    EXPECT_EQ(mall->result(), 0); // open until "Cancel"
    // With no items taken over, there is nothing the server may delete.
    EXPECT_EQ(requests().filter(QStringLiteral("webmall_del")).size(), 0);
}

TEST_F(WebMallTest, ModeTwoWritesTheFirstItemIntoTheOverriddenLineAndAddsTheRest)
{
    addLine(100050, 0, {{"Name", QStringLiteral("Old lamp")}, {"LinkedToDatabase", false}});
    position(100050, 0);
    // Counted after the old line was added. Of the two items one goes into that line, so the count
    // rises by one and not by two.
    const int before = linesOfKitchen();
    page("webmall_req.asp", "http://shop/1~Acme~X1~12.50~Red lamp|\nhttp://shop/2~Zen~Z7~30~Blue lamp|\n");
    messages->pushAnswer(orv::mrOk);
    run(2, [&] { return closedWith(orv::mrOk); });
    EXPECT_EQ(linesOfKitchen(), before + 1);
    auto t = openClaimTable("Repairs.db");
    ASSERT_TRUE(t->locate("Unique;Area;Scope", {100050, kKitchen, 0}));
    // The item's description is put after the old name instead of replacing it, and each of its
    // lines ends with a line break.
    EXPECT_EQ(t->fieldByName("Name")->asString(), QStringLiteral("Old lamp\r\nRed lamp\r\n"));
    EXPECT_DOUBLE_EQ(t->fieldByName("UCMaterial")->asFloat(), 12.5);
    // The current row is the line added for the second item, not the overridden one.
    EXPECT_EQ(repairs->fieldByName("Name")->asString(), QStringLiteral("Blue lamp\r\n"));
}

TEST_F(WebMallTest, RepliesThatStopTheImportLeaveTheServerAlone)
{
    struct Case {
        const char *what;
        QByteArray reply;
        int imported;
        const char *shown; // a text shown
    };
    // An error record keeps the items before it, so one line is imported. A damaged record or a
    // bad price anywhere refuses the whole reply, including the sound first item.
    const Case cases[] = {
        {"an error record", "http://shop/1~Acme~X1~12.50~Red lamp|\nFail~Your basket\nexpired|\n", 1,
         "ZezEzuv Error:\nYour basket\nexpired"},
        {"a damaged reply", "http://shop/1~Acme~X1~12.50~Red lamp|\nhttp://shop/2~Zen~Z7~30~Blue", 0, nullptr},
        {"a price that is no number", "http://shop/1~Acme~X1~12.50~Red lamp|\nhttp://shop/2~Zen~Z7~cheap~Blue|", 0, nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        page("webmall_req.asp", c.reply);
        // Taken anew for each case, since the first case leaves a line behind.
        const int before = linesOfKitchen();
        messages->clear();
        messages->pushAnswer(orv::mrOk);
        // The list was just cleared, so two texts mean the question about shopping and then the
        // message on the outcome.
        run(1, [&] { return messages->texts().size() >= 2; });
        EXPECT_EQ(linesOfKitchen(), before + c.imported);
        EXPECT_EQ(mall->result(), 0);
        if (c.shown)
            EXPECT_TRUE(messages->texts().contains(QLatin1String(c.shown))) << messages->texts().join('|').toStdString();
        else
            EXPECT_TRUE(messages->texts().last().contains(QStringLiteral("nothing was imported")));
        // The list of requests grows over the cases, so a delete request in an earlier one would
        // show here too.
        EXPECT_EQ(requests().filter(QStringLiteral("webmall_del")).size(), 0);
    }
}

TEST_F(WebMallTest, AnErrorFromTheDeletePageKeepsTheFormOpen)
{
    page("webmall_req.asp", "http://shop/1~Acme~X1~12.50~Red lamp|\n");
    // The delete page can answer with an error record of the same form as the item reply. The form
    // must then stay open with the text in view instead of closing with OK.
    page("webmall_del.asp", "FAIL~Could not delete|\n");
    messages->pushAnswer(orv::mrOk);
    run(1, [&] { return status().startsWith(QLatin1String("ZezEzuv Error: ")); });
    EXPECT_EQ(status(), QStringLiteral("ZezEzuv Error: Could not delete"));
    EXPECT_EQ(mall->LStatus->font().pointSize(), 8);
    EXPECT_EQ(mall->result(), 0);
}

TEST_F(WebMallTest, HttpFailuresAreShownInTheStatus)
{
    struct Case {
        QString readAddress;
        const char *status;
    };
    // The three addresses fail at different points: the server answers that the page is missing,
    // nothing listens on the port, or the name cannot be resolved, as the ending .invalid is
    // reserved for names that never exist.
    const Case cases[] = {
        {QStringLiteral("http://127.0.0.1:%1/webmall/contents/missing.asp?user=").arg(port), "Error accessing ZezEzuv: Object Not Found"},
        {QStringLiteral("http://127.0.0.1:%1/webmall/contents/webmall_req.asp?user=").arg(freePort()),
         "Error accessing ZezEzuv: Connection Failed"},
        {QStringLiteral("http://webmall.invalid/webmall_req.asp?user="), "Error accessing ZezEzuv: Invalid Host!"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.status);
        // The shop address stays good in each case, so the failure comes from the request for the
        // items alone.
        writeIni(QStringLiteral("http://127.0.0.1:%1/webmall/contents/").arg(port), c.readAddress);
        messages->pushAnswer(orv::mrOk);
        run(1, [&] { return status().startsWith(QLatin1String("Error accessing")); });
        EXPECT_EQ(status(), QLatin1String(c.status));
    }
}

TEST_F(WebMallTest, WithoutTheSettingsFileTheUserIdIsTheWholeAddress)
{
    // SetUp has written the file, so it must go before the mall is opened. With no page address to
    // put in front, the browser gets the bare number, and the request made with it fails as well.
    QFile::remove(program.file("ZezEzuv.ini"));
    messages->pushAnswer(orv::mrOk);
    run(1, [&] { return status().startsWith(QLatin1String("Error accessing")); });
    EXPECT_EQ(QString::fromUtf8(readFile(record)).trimmed(), QStringLiteral("167838211"));
    EXPECT_EQ(status(), QStringLiteral("Error accessing ZezEzuv: Get Failed"));
}

TEST_F(WebMallTest, CancelWhileTheBrowserRunsEndsItAndRequestsNothing)
{
    // A minute is far longer than the test should last, so the browser can end in time only by
    // being stopped.
    qputenv("ORV_BROWSER_MS", "60000");
    page("webmall_req.asp", "http://shop/1~Acme~X1~12.50~Red lamp|\n");
    mall.reset(TForm_WebMall::CreateWithMode(nullptr, 1));
    // The form waits for the browser in its own event loop: the user's clicks come from a
    // timer that runs in it.
    QString statusWhileRunning;
    int resultAfterNo = -1;
    QElapsedTimer t;
    QTimer user;
    user.setInterval(50);
    QObject::connect(&user, &QTimer::timeout, [&] {
        // The timer fires every 50 ms, and ticks before the browser has started do nothing.
        if (!mall->BrowserRunning())
            return;
        // Stopped before the clicks, because an event loop run by one of them would otherwise let
        // the timer call this handler again.
        user.stop();
        statusWhileRunning = status();
        mall->reject(); // closing is refused while the browser runs
        messages->pushAnswer(orv::mrNo);
        mall->BBCancel->click();
        resultAfterNo = mall->result();
        messages->pushAnswer(orv::mrYes);
        // Started before the confirmed Cancel, so the measured time includes ending the browser.
        t.start();
        mall->BBCancel->click();
    });
    user.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return mall->result() == orv::mrCancel; }, orv::test::kPatientWaitMs));
    EXPECT_EQ(statusWhileRunning, QStringLiteral("ZezEzuv Executing Please Wait..."));
    EXPECT_EQ(resultAfterNo, 0);
    EXPECT_TRUE(messages->texts().contains(QStringLiteral("The ZezEzuv Process is still running, please wait for\nit to complete.")));
    EXPECT_TRUE(messages->texts().contains(QStringLiteral("The ZezEzuv Process is still running, Do you want to Quit?")));
    mall.reset(); // ends the browser
    // Well below the browser's 60 seconds: the form has ended it and not waited for it.
    EXPECT_LT(t.elapsed(), 30000);
    QTest::qWait(100);
    EXPECT_EQ(requests().filter(QStringLiteral("webmall_req")).size(), 0);
}

TEST_F(WebMallTest, TheClassificationRefusesDoneUntilBothListsHoldAChoice)
{
    // The form writes its choices into the current row of repairs, which must be in edit for that.
    // The cancel at the end throws the changes away.
    repairs->edit();
    std::unique_ptr<TFormWebItemClassification> c(
        TFormWebItemClassification::CreateForItem(nullptr, 3, "http://shop/3", "Acme", "X9", "9.99", "Lamp"));
    EXPECT_EQ(c->LModel->text(), QStringLiteral("X9"));
    EXPECT_EQ(c->DBLCTrade->count(), 3);
    // Both fields are zeroed after the form is created, so that Done meets a row without a choice
    // whatever the form has put there.
    repairs->fieldByName("Trade")->setValue(0);
    repairs->fieldByName("SubTrade")->setValue(0);
    c->BBDone->click();
    EXPECT_EQ(c->result(), 0);
    EXPECT_TRUE(messages->texts().contains(QStringLiteral("Please enter a Classification and Sub-Classification.")));
    // The trade is activated first and the subtrade picked after it. Entry 0 stands for trade 1,
    // which the check below reads from the row.
    c->DBLCTrade->setCurrentIndex(0);
    emit c->DBLCTrade->activated(0);
    c->DBLCSubTrade->setCurrentIndex(1);
    emit c->DBLCSubTrade->activated(1);
    c->BBDone->click();
    EXPECT_EQ(c->result(), int(orv::mrOk));
    EXPECT_EQ(repairs->fieldByName("Trade")->asInteger(), 1);
    repairs->cancel();
}

} // namespace
} // namespace contents_test

namespace contents_test {
namespace {

// The registration under test changes process-wide settings. The members copy the screens and
// services when the fixture is constructed, before a test body can change them, and TearDown
// writes them back. The two handlers are cleared instead.
class ContentsScreensTest : public ContentsTest {
protected:
    TScopeSheetScreens savedScreens = ScopeSheetScreens();
    ClaimViewServices savedServices = GetClaimViewServices();

    void TearDown() override
    {
        ScopeSheetScreens() = savedScreens;
        SetClaimViewServices(savedServices);
        SetReplaceChooser({});
        SetOverrideWebMall({});
        ContentsTest::TearDown();
    }
};

TEST_F(ContentsScreensTest, TheScreensTakeTheirPlacesAndTheOverridesButtonOpensTheMallInModeTwo)
{
    RegisterContentsScreens();
    EXPECT_TRUE(ScopeSheetScreens().datawareSearch && ScopeSheetScreens().webMall && ScopeSheetScreens().replaceChooser);
    EXPECT_TRUE(ReplaceChooser());
    EXPECT_NE(GetClaimViewServices().showContentsInventory, nullptr);
    addLine(100060, 0, {{"LinkedToDatabase", false}});
    open(100060, 0);
    // Stays 0 if the button opens no mall form, so the last check also shows that the dialog came
    // up.
    int mode = 0;
    onDialog = [&](QDialog &d) {
        if (auto *mall = qobject_cast<TForm_WebMall *>(&d)) {
            mode = mall->Mode();
            EXPECT_EQ(mall->windowTitle(), QStringLiteral("Quenley ZezEzuv"));
            EXPECT_EQ(mall->LStatus->text(), QStringLiteral("Launching ZezEzuv"));
        }
        // Answers for the dialog without running its steps, which is why the status still reads as
        // it does before the launch and no browser is needed.
        return int(orv::mrCancel);
    };
    form->SBWebMallClick();
    EXPECT_EQ(mode, 2);
}

} // namespace
} // namespace contents_test
