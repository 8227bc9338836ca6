// The zero-payable review: the scan's rows and its zero test, claims without their folder
// table passed over, the tree of zero-payable claims only, and the listing file.
#include "exchange/ZeroPayable.h"

#include "claims/tests/ClaimFolderFixture.h"
#include "platform/db/MemTable.h"
#include "platform/db/TableOps.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// Builds a claim folder with estimates and coverages and runs the zero-payable review over it. A
// test sets the claim's amounts through setClaimRow, adds linked rows with estimate, and makes a
// TFormZeroPayable with the claim ids to look at. Scan fills Results, which estTypes reads back.
// The tree and the listing file are checked after a scan and a show, in that order.
class ZeroPayableTest : public ClaimFolderFixture {
protected:
    void SetUp() override
    {
        ClaimFolderFixture::SetUp();
        // The estimate helper opens both tables in this folder, so they have to be copied in
        // first.
        for (const char *table : {"estimate.*", "coverage.*"})
            ASSERT_TRUE(CopyEmptyClaimComponent(claimDir, QLatin1String(table)));
        setClaimRow(1, {{"UsersClaimName", QStringLiteral("OF-1")},
                     {"Primary Ins Last Name", QStringLiteral("Smith")},
                     {"Primary Ins First Name", QStringLiteral("Ann")},
                     {"PolicyNumber", QStringLiteral("POL-1")},
                     {"DateOfLoss", QDate(2024, 2, 29)}});
    }
    // Adds a coverage and an estimate that points to it. The coverage's UniqueTransaction is read
    // after its post, when the row is stored, and goes into the estimate's Coverage field; that
    // link is why the coverage is written first.
    void estimate(int type, bool applyCoverage, double limit)
    {
        orv::db::Table coverage(claimDir, QStringLiteral("Coverage.db"));
        coverage.open();
        coverage.append();
        coverage.fieldByName(QStringLiteral("ActualLimit"))->setAsFloat(limit);
        coverage.post();
        const int coverageId = coverage.fieldByName(QStringLiteral("UniqueTransaction"))->asInteger();
        orv::db::Table estimates(claimDir, QStringLiteral("Estimate.db"));
        estimates.open();
        estimates.append();
        estimates.fieldByName(QStringLiteral("EstimateType"))->setAsInteger(type);
        estimates.fieldByName(QStringLiteral("ApplyCoverage"))->setAsBoolean(applyCoverage);
        estimates.fieldByName(QStringLiteral("Coverage"))->setAsInteger(coverageId);
        estimates.post();
    }
    // The EstType of each results row (-1 for a blank).
    static QList<int> estTypes(const TFormZeroPayable &w)
    {
        QList<int> types;
        // Moves the window's own cursor and leaves it at the end of Results.
        for (w.Results->first(); !w.Results->eof(); w.Results->next()) {
            orv::db::Field *f = w.Results->fieldByName(QStringLiteral("EstType"));
            types << (f->isNull() ? -1 : f->asInteger());
        }
        return types;
    }
};

TEST_F(ZeroPayableTest, TheScanAndItsZeroTest)
{
    struct Case {
        const char *name;
        double limit;
        double claimAmount;
        bool apply;
        QList<int> rows;
        bool shown;
    };
    // Zero means less than a cent either way, for the limit and the claim amount alike: 0.004 and
    // -0.009 pass, 0.01 and -0.01 do not. A pair that fails still adds a row, with a blank EstType
    // (-1), while a coverage not applied adds none.
    const Case cases[] = {
        {"both within a cent of zero", 0.004, -0.009, true, {2}, true},
        {"a limit of a cent is no zero", 0.01, 0.0, true, {-1}, false},
        {"a claim amount of a cent is no zero", 0.0, -0.01, true, {-1}, false},
        {"coverage not applied adds no row", 0.0, 0.0, false, {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The estimate helper appends, so without emptying both tables the scan would meet the
        // rows of earlier cases again.
        orv::db::emptyTable(claimDir, QStringLiteral("Estimate.db"));
        orv::db::emptyTable(claimDir, QStringLiteral("Coverage.db"));
        setClaimRow(1, {{"Building_Claim", c.claimAmount}});
        estimate(2, c.apply, c.limit);
        TFormZeroPayable w(nullptr, {1});
        EXPECT_EQ(w.Scan(), c.shown);
        EXPECT_EQ(estTypes(w), c.rows);
    }
}

TEST_F(ZeroPayableTest, TwoEstimatesGiveTwoRowsAndAClaimWithoutItsTableIsPassedOver)
{
    setClaimRow(1, {{"Building_Claim", 0.0}, {"Contents_CLaim", 500.0}});
    estimate(2, true, 0.0);
    estimate(9, true, 0.0);
    // Claim 2 comes first and has no folder table.
    appendRow(root, QStringLiteral("Claims.db"),
              {{"ClaimId", 2}, {"BoxID", 1}, {"UserID", 1}, {"ClaimNumber", QStringLiteral("F-2")},
               {"Claimdir", QStringLiteral("KVWUSER/D1.KVD")}, {"ClaimSubdir", QStringLiteral("C2.KVW")}});
    // With claim 2 first, the scan has to go on past it to reach claim 1.
    TFormZeroPayable w(nullptr, {2, 1});
    // One zero row is enough for true. Type 2 counts as zero, while the row for type 9 stays blank
    // with 500 in Contents_CLaim.
    EXPECT_TRUE(w.Scan());
    EXPECT_EQ(estTypes(w), (QList<int>{2, -1}));
    // The tree lists the claim under its drawer, once, with its values.
    w.show();
    ASSERT_EQ(w.Tree->topLevelItemCount(), 1);
    QTreeWidgetItem *drawer = w.Tree->topLevelItem(0);
    EXPECT_EQ(drawer->text(0), QStringLiteral("Mine"));
    EXPECT_TRUE(drawer->font(0).bold());
    ASSERT_EQ(drawer->childCount(), 1);
    EXPECT_EQ(drawer->child(0)->text(1), QStringLiteral("OF-1"));
    EXPECT_EQ(drawer->child(0)->text(2), QStringLiteral("Smith"));
    EXPECT_EQ(w.Tree->headerItem()->text(6), QStringLiteral("Date Of Loss"));
    EXPECT_EQ(w.windowTitle(), QStringLiteral("Claims with Zero Claim Payable Amount"));
    w.close();
}

TEST_F(ZeroPayableTest, TheListingFile)
{
    // This claim number has 24 characters and fills its column in the listing exactly, so a
    // narrower column would show.
    setClaimRow(1, {{"Building_Claim", 0.0}, {"ClaimNumber", QStringLiteral("CLAIM-NUMBER-LONGER-THAN")}});
    estimate(2, true, 0.0);
    TFormZeroPayable w(nullptr, {1});
    ASSERT_TRUE(w.Scan());
    w.show();

    // No name: refused. Another extension becomes ".txt"; ".TXT" in any case stays.
    w.EFileName->clear();
    w.BtnSave->click();
    EXPECT_EQ(rec->texts().value(0), QStringLiteral("Please enter a valid file name"));
    const std::pair<QString, QString> names[] = {{dir.file(QStringLiteral("list.csv")), dir.file(QStringLiteral("list.txt"))},
                                                 {dir.file(QStringLiteral("plain")), dir.file(QStringLiteral("plain.txt"))},
                                                 {dir.file(QStringLiteral("Upper.TxT")), dir.file(QStringLiteral("Upper.TxT"))}};
    for (const auto &[typed, written] : names) {
        // Cleared each round so that value(0) is the message of this save. With no message it is
        // an empty string, and the check fails instead of crashing.
        rec->clear();
        w.EFileName->setText(typed);
        w.BtnSave->click();
        // The corrected name also goes back into the edit box: after typing list.csv it reads
        // list.txt.
        EXPECT_EQ(w.EFileName->text(), written);
        EXPECT_TRUE(QFileInfo::exists(written)) << written.toStdString();
        EXPECT_EQ(rec->texts().value(0), QStringLiteral("Export Complete"));
    }
    // The drawer has a line of its own, padded to 12 characters. Its claims follow with 14 blanks
    // in front, the drawer column and the gap of two. The date takes 10 characters under a heading
    // of 9, and two blanks end the line.
    const QByteArray expected =
        "Drawer        Users Claim #             Insured Name                              Policy #                        Claim #                   Loss Date\r\n"
        "------------  ------------------------  ----------------------------------------  ------------------------------  ------------------------  ---------\r\n"
        "Mine        \r\n"
        "              OF-1                      Smith, Ann                                POL-1                           CLAIM-NUMBER-LONGER-THAN  02/29/2024  \r\n";
    // Comparing the whole content covers the padding and the CRLF line ends too. The file is the
    // one written in the loop's first round.
    EXPECT_EQ(orv::test::readFile(dir.file(QStringLiteral("list.txt"))).toStdString(), expected.toStdString());
    w.close();
}

} // namespace
