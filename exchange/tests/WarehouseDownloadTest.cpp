// The toolbox's "Download Claims" page against the test warehouse, which runs every query
// it is given on a small claim store of its own: the conditions of each field, scope and
// date range, the date and count refusals, the answer in the grid and its sorting, and
// the download of each kind of claim with its questions.
#include "exchange/WarehouseSearch.h"
#include "foundation/MessageRoutines.h"

#include "controls/DateText.h"
#include "controls/VZMGDate.h"
#include "exchange/tests/ClaimArchiveSupport.h"
#include "exchange/tests/SearchAnswers.h"
#include "exchange/tests/WarehouseFixture.h"
#include "foundation/WindowRoutines.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/TableText.h"
#include "platform/lzh/LhcStream.h"

#include <QBuffer>
#include <QComboBox>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableView>

namespace {

using orv::db::FieldType;
using orv::db::MemTable;

TEST(WarehouseSearch, ConditionsOfEachFieldScopeAndDates)
{
    // The lists are compared whole, so each case also fixes the order of the conditions: the scope
    // first, then the field text or the date range.
    struct Case {
        const char *what;
        TSearchCriteria criteria;
        QStringList conditions;
    };
    auto base = [](bool allCompany, int level) {
        TSearchCriteria c;
        c.allCompany = allCompany;
        c.employeeUID = 15;
        c.companyUID = 11;
        c.dataAccessLevel = level;
        return c;
    };
    const QString mine = QStringLiteral("(Claim_Warehouse.employeeuid = 15)");
    std::vector<Case> cases;
    cases.push_back({"my claims", base(false, 99999), {mine}});
    // The access level matters in the company scope alone: 500 confines the search to company 11,
    // 99999 lifts the scope condition, and "my claims" above keeps its employee condition even at
    // 99999.
    cases.push_back({"company below the top level", base(true, 500), {QStringLiteral("(Claim_Warehouse.companyuid = 11)")}});
    cases.push_back({"company at the top level", base(true, 99999), {}});
    struct Field {
        QString TSearchCriteria::*member;
        const char *column;
    } fields[] = {{&TSearchCriteria::insuredLast, "Prim_ins_lastname"}, {&TSearchCriteria::adjusterLast, "Adj_lastname"},
                  {&TSearchCriteria::policyNumber, "PolicyNumber"},     {&TSearchCriteria::claimNumber, "ClaimNumber"},
                  {&TSearchCriteria::vendorNumber, "UsersClaimName"}};
    for (const Field &f : fields) {
        // This base adds no scope condition, which leaves the field's own one as the whole list.
        // The text o'Ha becomes O''HA between percent signs: upper case to match UPPER(column),
        // the quote doubled so that it does not end the SQL literal.
        TSearchCriteria c = base(true, 99999);
        c.*f.member = QStringLiteral("o'Ha");
        cases.push_back({f.column, c, {QStringLiteral("(UPPER(Claim_Warehouse.%1) LIKE '%O''HA%')").arg(QLatin1String(f.column))}});
    }
    // The typed _ and % are not escaped and so work as LIKE wildcards: '%A_B%%' also finds A1B.
    TSearchCriteria wild = base(false, 0);
    wild.claimNumber = QStringLiteral("a_b%");
    cases.push_back({"wildcards kept", wild, {mine, QStringLiteral("(UPPER(Claim_Warehouse.ClaimNumber) LIKE '%A_B%%')")}});
    TSearchCriteria dated = base(false, 0);
    // Basis 4 selects the DClosed column. The upper bound is the day after the chosen end, January
    // 31 giving 02/01/2024, so a time during the last day still falls within BETWEEN.
    dated.dateBasis = 4;
    dated.from = QDate(2024, 1, 1);
    dated.to = QDate(2024, 1, 31);
    cases.push_back({"date range", dated, {mine, QStringLiteral("(Claim_Warehouse.DClosed BETWEEN '01/01/2024' AND '02/01/2024')")}});
    for (const Case &c : cases)
        EXPECT_EQ(BuildSearchConditions(c.criteria), c.conditions) << c.what;

    // With no condition the word WHERE must be left out too, since a bare WHERE would be invalid
    // SQL.
    EXPECT_EQ(CountQueryText({}), QStringLiteral("SELECT COUNT(*) AS CNT\r\nFROM Claim_Warehouse"));
    EXPECT_TRUE(CountQueryText({QStringLiteral("a"), QStringLiteral("b")}).endsWith(QStringLiteral("\r\nWHERE a AND b")));
    EXPECT_TRUE(SearchQueryText({QStringLiteral("a")}).endsWith(QStringLiteral("\r\nWHERE a")));
    QString quoted;
    // The result comes back through the second argument. Every quote is doubled on its own, so the
    // pair at the end turns into four.
    QuoteSqlString(QStringLiteral("it's ''"), quoted);
    EXPECT_EQ(quoted, QStringLiteral("it''s ''''"));
}

// Gives the local claim a known server id and version to compare with, and puts ready answers into
// the test warehouse's virtual folders. A full search stores two queries in turn, REPORT.MGR for
// the count and CLMLST.MGR for the rows; the tests read their names back to see how far a search
// got.
class WarehouseDownloadTest : public WarehouseFixture {
protected:
    void SetUp() override
    {
        WarehouseFixture::SetUp();
        // The tests type dates such as 01/31/2024, which must be read month first.
        orv::controls::SetShortDateFormat(QStringLiteral("MM/DD/YYYY"));
        // Adds the files of Empty that the claim folder lacks; files the claim already has keep
        // their contents.
        const QString empty = ResolvePath(root, QStringLiteral("Empty"));
        for (const QString &name : QDir(empty).entryList(QDir::Files))
            if (!QFileInfo::exists(QDir(claimDir).filePath(name)))
                QFile::copy(QDir(empty).filePath(name), QDir(claimDir).filePath(name));
        // The download tests measure against this row: server claim 700 is local in version 4, so
        // a served version 5 is newer and a served version 3 is older.
        setClaimRow(1, {{"SRVClaimID", 700}, {"CLVersion", 4}, {"ClaimNumber", QStringLiteral("F-1")}});
        claims->refresh();
    }
    void serveCount(int count) const { ServeSearchCount(*warehouse, count); }
    void serveResults(const std::vector<ServerRow> &rows) const { ServeSearchResults(*warehouse, rows); }
    // The warehouse's archive of the local claim, served as server claim `claimId`.
    void serveArchive(int claimId)
    {
        // The five numbers before the claim id are those that setLogin sends in the login reply;
        // claim 700 gives 11_12_13_14_15_700.KVZ.
        const QString archive = warehouse->virtualFile(QStringLiteral("KVM"), QStringLiteral("11_12_13_14_15_%1.KVZ").arg(claimId));
        QDir().mkpath(QFileInfo(archive).path());
        WriteWarehouseClaimArchive(root, 1, archive);
    }
    // The queries stored so far, by their file name.
    QStringList storedQueries() const
    {
        // Stored files carry a running number, as in 0002_CLMLST.MGR. Sorting by name gives the
        // order of arrival, and mid(5) cuts off the four digits and the underscore.
        QStringList names;
        for (const QString &n : QDir(warehouse->work(QStringLiteral("mgr_stored"))).entryList(QDir::Files, QDir::Name))
            names << n.mid(5);
        return names;
    }
    QString queryErrors() const { return QString::fromUtf8(orv::test::readFile(warehouse->work(QStringLiteral("query_errors.txt")))); }
    int claimCount() const
    {
        orv::db::Table t(root, QStringLiteral("Claims.db"));
        t.open();
        return t.recordCount();
    }
    static QStringList column(TForm_ZUK2 &f, int c)
    {
        QStringList values;
        auto *model = f.exdbgdFindResults->model();
        for (int r = 0; r < model->rowCount(); ++r)
            values << model->index(r, c).data().toString();
        return values;
    }
    void selectAll(TForm_ZUK2 &f) { f.exdbgdFindResults->selectAll(); }
};

TEST_F(WarehouseDownloadTest, OneDateAloneIsRefusedWithNothingSent)
{
    TForm_ZUK2 f;
    connectTo(f, f.PDownload);
    // The page opens with this month's first day and today.
    EXPECT_EQ(f.MagicDateEdit4->Value(), QDate::currentDate());
    EXPECT_EQ(f.MagicDateEdit3->Value().day(), 1);
    // Just the To date is emptied. From keeps its preset, so exactly one of the two is filled.
    f.MagicDateEdit4->SetText(QString());
    f.BBtn_FindClaim->click();
    EXPECT_TRUE(rec->texts().contains(QStringLiteral("Please fill out both Date of Loss\r\nFrom and To date for claim selection.")));
    EXPECT_TRUE(storedQueries().isEmpty());
}

TEST_F(WarehouseDownloadTest, EmptyCountAnswerAndTheLimitStopBeforeTheSearch)
{
    TForm_ZUK2 f;
    connectTo(f, f.PDownload);
    f.BBtn_ClearQuery->click();
    // An answer of zero bytes counts as zero matches, not as a damaged transfer; the next test
    // sends bytes that are refused as damaged.
    orv::test::writeFile(warehouse->virtualFile(QStringLiteral("MGR"), QStringLiteral("MGR.MGR")), QByteArray());
    f.BBtn_FindClaim->click();
    EXPECT_TRUE(rec->texts().contains(QStringLiteral("Your request will produce 0 (ZERO) records.\r\n\r\nPlease correct your search criteria.")));
    EXPECT_EQ(storedQueries(), QStringList{QStringLiteral("REPORT.MGR")});
    rec->clear();
    // 5001 is the lowest count over the limit; 5000 passes in
    // SearchAtTheLimitFillsTheGridAndSortingIsRemembered.
    serveCount(5001);
    f.BBtn_FindClaim->click();
    EXPECT_TRUE(rec->texts().contains(QStringLiteral("Your request will produce a result with more than 5000 records.\r\n\r\n"
                                                     "Please narrow down your search criteria.")));
    EXPECT_EQ(f.pnlResults->text(), QStringLiteral("5001 Matches"));
    // The second REPORT.MGR is the count query of the second search. No CLMLST.MGR stands between
    // or after them, so the row query was held back both times.
    EXPECT_EQ(storedQueries(), (QStringList{QStringLiteral("REPORT.MGR"), QStringLiteral("REPORT.MGR")}));
    EXPECT_EQ(f.exdbgdFindResults->model()->rowCount(), 0);
    EXPECT_TRUE(queryErrors().isEmpty()) << queryErrors().toStdString();
}

TEST_F(WarehouseDownloadTest, DamagedAnswersAreRefusedAndLeaveTheGridEmpty)
{
    TForm_ZUK2 f;
    connectTo(f, f.PDownload);
    f.BBtn_ClearQuery->click();
    // A count answer that is no container: the search goes no further.
    orv::test::writeFile(warehouse->virtualFile(QStringLiteral("MGR"), QStringLiteral("MGR.MGR")), "not a table");
    f.BBtn_FindClaim->click();
    EXPECT_TRUE(rec->texts().contains(QStringLiteral("Not LZH Compressed !\nError in data transfer.")))
        << rec->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(storedQueries(), QStringList{QStringLiteral("REPORT.MGR")});
    // A list answer that is cut short.
    rec->clear();
    // The count has to be good here, or the search would stop before it fetches the list.
    serveCount(1);
    serveResults({{801, 1, "c-2", "Baker"}});
    const QString list = warehouse->virtualFile(QStringLiteral("MGR"), QStringLiteral("CLMLST.MGR"));
    // Keeps the first 20 bytes of a well-formed answer, so the damage lies in the missing rest and
    // not in the start of the file.
    orv::test::writeFile(list, orv::test::readFile(list).left(20));
    f.BBtn_FindClaim->click();
    EXPECT_TRUE(rec->texts().join(QLatin1Char('|')).contains(QStringLiteral("Error in data transfer.")))
        << rec->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(f.exdbgdFindResults->model()->rowCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(f.WorkFolder + QStringLiteral("CLMLST.MGR")));
}

TEST_F(WarehouseDownloadTest, SearchAtTheLimitFillsTheGridAndSortingIsRemembered)
{
    TForm_ZUK2 f;
    connectTo(f, f.PDownload);
    // The limit itself still passes. The count is served apart from the rows, so the panel can say
    // 5000 Matches above three rows.
    serveCount(5000);
    serveResults({{801, 1, "c-2", "Baker"}, {802, 1, "B-3", "adams"}, {803, 1, "a-1", "Clark"}});
    f.EdtInsuredLast->setText(QStringLiteral("O'Hara"));
    // The warehouse runs this query, so a quote or wildcard that broke the SQL would show up in
    // queryErrors.
    f.EdtClaimNumber->setText(QStringLiteral("%-_"));
    f.cmbxDateBasedOn->setCurrentIndex(6);
    f.MagicDateEdit3->SetText(QStringLiteral("01/01/2024"));
    f.MagicDateEdit4->SetText(QStringLiteral("01/31/2024"));
    f.BBtn_FindClaim->click();
    EXPECT_TRUE(queryErrors().isEmpty()) << queryErrors().toStdString();
    EXPECT_EQ(storedQueries(), (QStringList{QStringLiteral("REPORT.MGR"), QStringLiteral("CLMLST.MGR")}));
    const QString search = QString::fromLatin1(orv::test::readFile(
        QDir(warehouse->work(QStringLiteral("mgr_stored"))).filePath(QStringLiteral("0002_CLMLST.MGR"))));
    EXPECT_TRUE(search.contains(QStringLiteral("LIKE '%O''HARA%'")));
    EXPECT_TRUE(search.contains(QStringLiteral("Claim_Warehouse.Last_Uploaded BETWEEN '01/01/2024' AND '02/01/2024'")));
    EXPECT_TRUE(search.contains(QStringLiteral("(Claim_Warehouse.employeeuid = 15)")));
    EXPECT_EQ(f.pnlResults->text(), QStringLiteral("5000 Matches"));
    EXPECT_EQ(column(f, 1), (QStringList{QStringLiteral("c-2"), QStringLiteral("B-3"), QStringLiteral("a-1")}));
    EXPECT_TRUE(f.exdbgdFindResults->isColumnHidden(6));
    EXPECT_EQ(f.exdbgdFindResults->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Adj Last Name"));
    // The query files do not stay behind.
    EXPECT_FALSE(QFileInfo::exists(f.WorkFolder + QStringLiteral("CLMLST.MGR")));

    // sectionClicked is a signal, and calling it sets off what a click on the header would. The
    // first click sorts ascending without regard to case; by character code B-3 would come before
    // a-1. A second click turns the order round.
    f.exdbgdFindResults->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(column(f, 1), (QStringList{QStringLiteral("a-1"), QStringLiteral("B-3"), QStringLiteral("c-2")}));
    f.exdbgdFindResults->horizontalHeader()->sectionClicked(1);
    EXPECT_EQ(column(f, 1), (QStringList{QStringLiteral("c-2"), QStringLiteral("B-3"), QStringLiteral("a-1")}));
    f.exdbgdFindResults->horizontalHeader()->sectionClicked(0);
    EXPECT_EQ(column(f, 0), (QStringList{QStringLiteral("adams"), QStringLiteral("Baker"), QStringLiteral("Clark")}));
    // The preference holds the field name of the last clicked column, not its position.
    EXPECT_EQ(ReadUserPrefString(QStringLiteral("ZUK_FindGridField"), QString()), QStringLiteral("Adj_LastName"));
    // The next answer comes in that order.
    serveResults({{801, 1, "x", "Zed"}, {802, 1, "y", "Moe"}});
    // The rows are served as Zed, Moe and no header is clicked in between, so the order comes from
    // the remembered column.
    f.BBtn_FindClaim->click();
    EXPECT_EQ(column(f, 0), (QStringList{QStringLiteral("Moe"), QStringLiteral("Zed")}));
    // "Show All" sends only the employee condition.
    f.BBtn_ShowAll->click();
    // The number of the latest file equals the count of stored files, so with six queries the name
    // read is 0006_CLMLST.MGR. Finding the text there also shows that the last query sent was the
    // row query.
    const QStringList queries = storedQueries();
    const QString all = QString::fromLatin1(orv::test::readFile(
        QDir(warehouse->work(QStringLiteral("mgr_stored"))).filePath(QStringLiteral("%1_CLMLST.MGR").arg(queries.size(), 4, 10, QLatin1Char('0')))));
    EXPECT_TRUE(all.endsWith(QStringLiteral("WHERE (Claim_Warehouse.employeeuid = 15)"))) << all.toStdString();
    EXPECT_TRUE(queryErrors().isEmpty()) << queryErrors().toStdString();
}

TEST_F(WarehouseDownloadTest, MyClaimsDownloadFollowsTheComparison)
{
    TForm_ZUK2 f;
    connectTo(f, f.PDownload);
    serveCount(5);
    // Server newer, local newer, same version, not local, and one the server cannot give.
    serveResults({{700, 5, "F-1", "A"}, {700, 3, "F-1", "B"}, {700, 4, "F-1", "C"}, {800, 1, "N-1", "D"}, {900, 1, "X-9", "E"}});
    // Claim 900 gets no archive, which leads to the transfer error expected as the third message.
    for (int id : {700, 800})
        serveArchive(id);
    f.BBtn_FindClaim->click();
    ASSERT_EQ(f.exdbgdFindResults->model()->rowCount(), 5);
    // The server's list changes: the trees are rebuilt from it afterwards.
    orv::test::writeFile(warehouse->virtualFile(QStringLiteral("CLL"), QStringLiteral("claims.dat")),
                         ServerClaimRecordBytes({QStringLiteral("F-1"), 700, 4}));
    const int before = claimCount();
    // The answers are used in the order pushed, and the questions follow the rows. The third row,
    // the same version, and the fourth, not yet local, are taken without asking, so two answers
    // are enough.
    rec->pushAnswer(orv::mrNo);  // server newer: kept
    rec->pushAnswer(orv::mrNo);  // local newer: kept
    selectAll(f);
    f.miDownloadClaims->trigger();
    const QStringList texts = rec->texts();
    ASSERT_EQ(texts.size(), 3) << texts.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(texts[0], QStringLiteral("The selected claim \"F-1\" has a newer version on the server.\r\n\r\n"
                                       "Do you want to download the newer version from the server\r\n"
                                       "replacing the older local version of claim?"));
    EXPECT_EQ(texts[1], QStringLiteral("The claim #: \"F-1\",\r\n       policy #: \" P-700\"\r\n"
                                       "has a newer version on your local computer!\r\n\r\n"
                                       "If you download this claim, any new estimate information\r\n"
                                       "you may have edited will be LOST. \r\n \r\nDo you want to download this claim?"));
    EXPECT_EQ(texts[2], QStringLiteral("Error in Get Claim data transfer."));
    // The same version beside the local claim, the new one in the Inbox.
    EXPECT_EQ(claimCount(), before + 2);
    // The list was empty at login and the new claims.dat holds one record, so a size of 1 shows
    // that it was fetched again.
    EXPECT_EQ(f.ServerClaims.size(), 1);
    EXPECT_EQ(f.lblStatus->text(), QStringLiteral("Idle"));
    // The status bar says what came down.
    EXPECT_EQ(LastStatusNotice(), QStringLiteral("2 claims downloaded from the warehouse"));
    orv::db::Table t(root, QStringLiteral("Claims.db"));
    t.open();
    EXPECT_TRUE(t.locate(QStringLiteral("BoxID"), {-200}));
    // The archive went into the user's own folder and is gone.
    EXPECT_FALSE(QFileInfo::exists(QDir(GetTempDir()).filePath(QStringLiteral("retrtest.kvz"))));
}

TEST_F(WarehouseDownloadTest, CompanyDownloadYesToAllAndNoToAll)
{
    // Two claims are selected in each round. YesToAll takes both and NoToAll neither, each after
    // one question; a plain Yes covers the first claim alone, so the second asks again and is
    // refused.
    struct Case {
        int answer;
        int added;
        int questions;
    } cases[] = {{orv::mrYesToAll, 2, 1}, {orv::mrNoToAll, 0, 1}, {orv::mrYes, 1, 2}};
    for (const Case &c : cases) {
        TForm_ZUK2 f;
        connectTo(f, f.PDownload);
        // In the company scope even F-1, which is local in this very version, is asked about as a
        // new claim; the "my claims" scope takes it without a question.
        f.rbSearchAllCompanyClaims->setChecked(true);
        serveCount(2);
        serveResults({{700, 4, "F-1", "A"}, {800, 1, "N-1", "B"}});
        for (int id : {700, 800})
            serveArchive(id);
        f.BBtn_FindClaim->click();
        ASSERT_EQ(f.exdbgdFindResults->model()->rowCount(), 2);
        // Counted anew in each round, since claims taken in by an earlier round stay in the table.
        const int before = claimCount();
        rec->clear();
        rec->pushAnswer(c.answer);
        // A plain Yes is the one answer that leads to a second question. In the other rounds this
        // No would be left over unused.
        if (c.questions > 1)
            rec->pushAnswer(orv::mrNo);
        selectAll(f);
        f.miDownloadClaims->trigger();
        EXPECT_EQ(int(rec->texts().size()), c.questions) << c.answer;
        EXPECT_EQ(rec->texts().value(0), QStringLiteral("The claim #: \"F-1\",\r\n       policy #: \" P-700\"\r\n"
                                                        "was not found on your system!\r\n\r\n"
                                                        "This claim will be considered \"new\".  If it is uploaded to\r\n"
                                                        "the Data Warehouse, it will be stored as a \"new\" claim. \r\n \r\n"
                                                        "Do you want to download this claim?"));
        EXPECT_EQ(claimCount(), before + c.added) << c.answer;
        // Taken in as new claims: no server ids.
        orv::db::Table t(root, QStringLiteral("Claims.db"));
        t.open();
        if (c.added > 0) {
            ASSERT_TRUE(t.locate(QStringLiteral("BoxID"), {-200}));
            // The rows were served with ids 700 and 800, yet the stored claim has 0 and so no tie
            // to either.
            EXPECT_EQ(t.fieldByName(QStringLiteral("SRVClaimID"))->asInteger(), 0);
        }
        f.close();
    }
}

} // namespace
