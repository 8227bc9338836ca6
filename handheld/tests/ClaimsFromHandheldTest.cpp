#include "handheld/tests/HandheldClaimsFixture.h"

#include "appcore/ProgInfo.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/DemoClaim.h"
#include "foundation/HigherServices.h"
#include "foundation/tests/KillRounds.h"
#include "platform/dbase/DbfTable.h"
#include "platform/testsupport/OtherProgram.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QThread>

#include <algorithm>
#include <iostream>

using namespace orv::handheldtest;

namespace {

using Values = std::initializer_list<std::pair<const char *, QVariant>>;

std::vector<QVariant> hhRow(const HandheldTableLayout &layout, Values values)
{
    std::vector<QVariant> row(size_t(layout.fields.size()));
    for (const auto &[name, value] : values) {
        bool found = false;
        for (int i = 0; i < layout.fields.size(); ++i) {
            if (layout.fields[i].name.compare(QLatin1String(name), Qt::CaseInsensitive) == 0) {
                row[size_t(i)] = value;
                found = true;
            }
        }
        EXPECT_TRUE(found) << layout.name.toStdString() << " " << name;
    }
    return row;
}

// A claim as a text: each table of its folder, every row with every field (but the times
// of day that a take-back stamps), and its row of the data root's claims table.
QString claimState(const QString &root, const QString &dir, int claimId)
{
    const auto rowText = [](orv::db::Table &t) {
        QStringList fields;
        for (int i = 0; i < t.fieldCount(); ++i) {
            const orv::db::Field *f = t.field(i);
            if (f->dataType() != orv::db::FieldType::Time && f->dataType() != orv::db::FieldType::Timestamp)
                fields << f->fieldName() + QLatin1Char('=') + f->asString();
        }
        return fields.join(QLatin1Char('|'));
    };
    QStringList out;
    for (const QString &name : QDir(dir).entryList({QStringLiteral("*.db")}, QDir::Files, QDir::Name)) {
        out << QStringLiteral("== ") + name;
        orv::db::Table t(dir, name);
        t.setReadOnly(true);
        t.open();
        for (t.first(); !t.eof(); t.next())
            out << rowText(t);
    }
    orv::db::Table claims(root, QStringLiteral("Claims.db"));
    claims.setReadOnly(true);
    claims.open();
    out << QStringLiteral("== data root");
    if (claims.locate(QStringLiteral("ClaimID"), {claimId}))
        out << rowText(claims);
    return out.join(QLatin1Char('\n'));
}

class ClaimsFromHandheldTest : public HandheldClaimsFixture {
protected:
    QObject environmentOwner;

    void SetUp() override
    {
        HandheldClaimsFixture::SetUp();
        KVWSetupPropertyEnvironment(&environmentOwner);
        RegisterEstimatingServices();
    }
    void TearDown() override
    {
        KVWShutDownPropertyEnvironment();
        HandheldClaimsFixture::TearDown();
    }

    // Handheld claim 5 (desktop claim `kva`, owner `userId`) in the Open drawer with a
    // building estimate (id 1, `estimate` overriding its fields) of one area (id 11) with
    // two sections and these line items.
    void handheldClaim(int kva, int userId, Values estimate = {}, std::vector<std::vector<QVariant>> lines = {})
    {
        prepareDevice();
        std::vector<QVariant> c = claimRow(5, -600, QStringLiteral("Hand"), userId);
        std::vector<QVariant> more = hhRow(ClaimsTable(), {{"KVACLAIM", kva}, {"LDATE", QStringLiteral("03/04/2024")},
                                                          {"LCITY", QStringLiteral("Macon")}});
        for (size_t i = 0; i < c.size(); ++i)
            if (more[i].isValid())
                c[i] = more[i];
        ASSERT_TRUE(WriteHandheldTable(deviceData(), ClaimsTable(), {c}, {}));
        std::vector<QVariant> e = hhRow(EstimatesTable(), {{"ID", 1}, {"CLAIMID", 5}, {"TYPE", 2}, {"DESCR", QStringLiteral("Garage")},
                                                           {"REPAIRDB", QLatin1String(kDemoCostDbName)},
                                                           {"PRICETB", QLatin1String(kDemoGmtName)},
                                                           {"EDATE", QStringLiteral("03/06/2024")}, {"LOCSTATE", QStringLiteral("XX")},
                                                           {"LFMAT", 120.0}, {"AGE", 4.6}});
        const std::vector<QVariant> over = hhRow(EstimatesTable(), estimate);
        for (size_t i = 0; i < e.size(); ++i)
            if (over[i].isValid())
                e[i] = over[i];
        ASSERT_TRUE(WriteHandheldTable(deviceData(), EstimatesTable(), {e}, {}));
        ASSERT_TRUE(WriteHandheldTable(deviceData(), AreasTable(),
                                       {hhRow(AreasTable(), {{"ID", 11}, {"ESTID", 1}, {"DESCR", QStringLiteral("Bay")}, {"ISELEV", true},
                                                             {"HEIGHT", 8.0}, {"WALLSQ", 320.0}, {"ORDERID", 1}})},
                                       {}));
        ASSERT_TRUE(WriteHandheldTable(deviceData(), RoofsTable(),
                                       {hhRow(RoofsTable(), {{"ID", 21}, {"AREA", 11}, {"ORDERID", 1}, {"M1", 3.0}}),
                                        hhRow(RoofsTable(), {{"ID", 22}, {"AREA", 11}, {"ORDERID", 2}, {"M1", 4.0}})},
                                       {}));
        ASSERT_TRUE(WriteHandheldTable(deviceData(), RepairTrxTable(), lines, {}));
        connectHandheld();
        ASSERT_TRUE(docked()) << joined().toStdString();
        CEIO->btnTransferClaims->click();
        ASSERT_EQ(page(), piClaimManagement) << joined().toStdString();
        CEIO->tsPDA->setCurrentIndex(0); // Open
        CEIO->tsPDAChange(0);
        ASSERT_TRUE(CEIO->xqryCBClaims->locate(QStringLiteral("CLAIMID"), {5}));
        rec->clear();
    }
    static std::vector<QVariant> line(int id, int unique, int scope, double quantity, double ucTotal, Values more = {})
    {
        std::vector<QVariant> r = hhRow(RepairTrxTable(), {{"ID", id}, {"AREA", 11}, {"ESTIMATE", 1}, {"UNIQUE", unique}, {"SCOPE", scope},
                                                           {"QUANTITY", quantity}, {"UCTOTAL", ucTotal}, {"NAME", QStringLiteral("Line %1").arg(id)},
                                                           {"WALLS", 50.0}, {"RECOVER", false}});
        const std::vector<QVariant> over = hhRow(RepairTrxTable(), more);
        for (size_t i = 0; i < r.size(); ++i)
            if (over[i].isValid())
                r[i] = over[i];
        return r;
    }
    // The drag from the handheld grid starts, and the drop lands on the claim grid.
    void dropOnClaimGrid()
    {
        MainPDAHook->LocateHandheldClaimOnDesktop();
        ASSERT_TRUE(MainPDAHook->CanDropHandheldClaim(claimGrid, 5, 5));
        MainPDAHook->ReceiveHandheldClaim(claimGrid);
    }
    // Desktop claim 7 in "Mine" with an unlocked building estimate 50 (area 500, its
    // section and line item).
    QString desktopClaimWithEstimate(bool locked = false)
    {
        const QString dir = addDesktopClaim(7, 1, {{"DateOfLoss", QDate(2020, 1, 1)}});
        add(dir, "Estimate.db", {{"UniqueTransaction", 50}, {"EstimateType", 2}, {"Description", QStringLiteral("Old")},
                                 {"DatabaseName", QLatin1String(kDemoCostDbName)}, {"GMTName", QLatin1String(kDemoGmtName)},
                                 {"Locked", locked}, {"LFMaterial", 90.0}});
        add(dir, "Areas.db", {{"UniqueTransaction", 500}, {"EstimateID", 50}, {"Description", QStringLiteral("Old room")}});
        add(dir, "Roofs.db", {{"Sequence", 900}, {"Area", 500}});
        add(dir, "Repairs.db", {{"Estimate", 50}, {"Area", 500}, {"Unique", 100001}, {"Name", QStringLiteral("Old line")}});
        return dir;
    }
    void expectEstimateKept(Values estimate, const char *message)
    {
        const QString dir = desktopClaimWithEstimate();
        handheldClaim(7, 1, estimate, {line(1, 100005, 0, 2, 4, {{"ESTIMATE", -3}})});
        goToClaim(7);
        onDialog = syncAnswer({});
        dropOnClaimGrid();
        EXPECT_TRUE(joined().contains(QLatin1String(message))) << joined().toStdString();
        EXPECT_EQ(desktopRows(dir, "Estimate.db", {"UniqueTransaction", "Description", "LFMaterial"}), QStringList{QStringLiteral("50|Old|90")});
        EXPECT_EQ(desktopRows(dir, "Areas.db", {"UniqueTransaction", "Description"}), QStringList{QStringLiteral("500|Old room")});
        EXPECT_EQ(desktopRows(dir, "Roofs.db", {"Sequence"}), QStringList{QStringLiteral("900")});
        EXPECT_EQ(desktopRows(dir, "Repairs.db", {"Name"}), QStringList{QStringLiteral("Old line")});
        EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/LockOut.txt")));
        // The claim row was still taken.
        goToClaim(7);
        EXPECT_EQ(claims->fieldByName(QStringLiteral("LCity"))->asString(), QStringLiteral("Macon"));
    }
    // A claim made on the handheld dropped by the user of record `recNo` and access `level`.
    void expectOwnership(int recNo, int level, std::optional<int> answer, int owner, bool taken)
    {
        handheldClaim(0, 0);
        CurrentUserRecNo = recNo;
        CurrentAccessLevel = level;
        onDialog = syncAnswer({}, {2});
        if (answer)
            rec->pushAnswer(*answer);
        dropOnClaimGrid();
        const bool asked = !rec->texts().isEmpty() &&
                           rec->texts()[0].startsWith(QStringLiteral("The claim you are transfering was created on the PDA."));
        EXPECT_EQ(asked, answer.has_value()) << joined().toStdString();
        EXPECT_EQ(handheldField("USERID"), owner);
        claims->setFiltered(false);
        EXPECT_EQ(claims->locate(QStringLiteral("Primary Ins Last Name"), {QStringLiteral("Hand")}), taken);
        EXPECT_EQ(handheldField("KVACLAIM") > 0, taken);
    }
    // The set-up program's sample claim (desktop claim 7) sent to the handheld and opened
    // there, ready to be dropped back: the dialogs are accepted.
    QString sampleClaimOpenOnHandheld()
    {
        startClaimManagement();
        const QString dir = addDesktopClaim(7, 1, {{"DateOfLoss", QDate(2026, 3, 10)}});
        MakeDemoEstimateClaim(dir);
        EXPECT_EQ(desktopRows(dir, "Repairs.db", {"Estimate", "Unique", "Scope"}).size(), 13);
        goToClaim(7);
        onDialog = syncAnswer({});
        MainPDAHook->SendClaimsToHandheld();
        EXPECT_TRUE(rec->texts().isEmpty()) << joined().toStdString();
        EXPECT_EQ(handheldRows(CEIO->tblCBRepairTrx).size(), 13u);

        // Opened on the handheld: the claim leaves its inbox for its open claims.
        EXPECT_TRUE(CEIO->tblCBClaims->locate(QStringLiteral("KVACLAIM"), {7}));
        const int handheldId = CEIO->tblCBClaims->fieldByName(QStringLiteral("CLAIMID"))->asInteger();
        CEIO->tblCBClaims->edit();
        CEIO->tblCBClaims->fieldByName(QStringLiteral("BOXID"))->setAsInteger(-600);
        CEIO->tblCBClaims->post();
        CEIO->tsPDA->setCurrentIndex(0); // Open
        CEIO->tsPDAChange(0);
        EXPECT_TRUE(CEIO->xqryCBClaims->locate(QStringLiteral("CLAIMID"), {handheldId}));
        rec->clear();
        goToClaim(7);
        onDialog = [this](QDialog &d) {
            if (qobject_cast<TsyncDialog *>(&d))
                return syncAnswer({})(d);
            return int(QDialog::Accepted);
        };
        return dir;
    }
    int handheldField(const char *field) const
    {
        EXPECT_TRUE(CEIO->tblCBClaims->locate(QStringLiteral("CLAIMID"), {5}));
        return CEIO->tblCBClaims->fieldByName(QLatin1String(field))->asInteger();
    }
};

bool ofEstimate(orv::db::Table &t, int id)
{
    return t.fieldByName(QStringLiteral("EstimateID"))->asInteger() == id;
}

} // namespace

TEST_F(ClaimsFromHandheldTest, AClaimMadeOnTheHandheldBecomesANewInboxClaimOfTheFirstUser)
{
    handheldClaim(0, 0, {},
                  {line(1, 1001, 2, 10, 0), line(2, 100005, 0, 3, 5, {{"UCLABOR", 5.0}, {"UOM", QStringLiteral("EA")}}),
                   line(3, 999, 2, 1, 0)});
    tabs1->setCurrentIndex(1); // "Other" (BoxID 2) selected when the drag starts
    onDialog = syncAnswer([](TsyncDialog &d) {
        EXPECT_FALSE(d.ckLossInfo->isEnabled());
        EXPECT_TRUE(d.ckBuildingEst->isChecked() && d.ckBuildingEst->isEnabled());
        EXPECT_FALSE(d.ckAPSEst->isEnabled());
    });
    dropOnClaimGrid();
    EXPECT_TRUE(MainPDAHook->NewToDesktop);
    EXPECT_EQ(MainPDAHook->DesktopDrawerTab, 1);
    // No ownership question for the first user; the missing item is reported and skipped.
    EXPECT_EQ(rec->texts(), QStringList{QStringLiteral("ERROR:FindUnique could not find item and it was not unique.")});
    EXPECT_EQ(handheldField("USERID"), CurrentUserID);

    ASSERT_TRUE(claims->locate(QStringLiteral("Primary Ins Last Name"), {QStringLiteral("Hand")}));
    const int claimId = claims->fieldByName(QStringLiteral("ClaimID"))->asInteger();
    EXPECT_EQ(handheldField("KVACLAIM"), claimId);
    EXPECT_EQ(shownClaim, claimId);
    EXPECT_EQ(claims->fieldByName(QStringLiteral("BoxID"))->asInteger(), 2);
    EXPECT_EQ(claims->fieldByName(QStringLiteral("ClaimDir"))->asString(), QStringLiteral("inbox"));
    const QString sub = claims->fieldByName(QStringLiteral("ClaimSubDir"))->asString();
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d+\\.KVW$")).match(sub).hasMatch()) << sub.toStdString();
    EXPECT_EQ(claims->fieldByName(QStringLiteral("DateOfLoss"))->asDate(), QDate(2024, 3, 4));
    EXPECT_EQ(claims->fieldByName(QStringLiteral("LCity"))->asString(), QStringLiteral("Macon"));
    EXPECT_EQ(claims->fieldByName(QStringLiteral("UserID"))->asInteger(), CurrentUserID);
    const QString dir = ResolvePath(root, QStringLiteral("inbox")) + QLatin1Char('/') + sub;
    EXPECT_FALSE(QFileInfo::exists(dir + QStringLiteral("/LockOut.txt")));

    const QStringList estimates = desktopRows(dir, "Estimate.db", {"EstimateType", "Description", "LFMaterial", "Age", "DateOfEstimate"});
    ASSERT_EQ(estimates.size(), 1);
    EXPECT_EQ(estimates[0], QStringLiteral("2|Garage|100|5|03/06/2024"));
    const QStringList areas = desktopRows(dir, "Areas.db", {"Description", "IsRoof", "DrawMe", "HighestCustom"});
    ASSERT_EQ(areas.size(), 1);
    EXPECT_TRUE(areas[0].startsWith(QStringLiteral("Bay|"))) << areas[0].toStdString();
    EXPECT_EQ(desktopRows(dir, "Roofs.db", {"OrderID", "M1"}), (QStringList{QStringLiteral("1|3"), QStringLiteral("2|4")}));
    const QStringList lines = desktopRows(dir, "Repairs.db", {"Unique", "Scope", "Quantity", "Walls", "Recoverable", "LinkedToDatabase"});
    EXPECT_EQ(lines.size(), 2);
    EXPECT_TRUE(lines.contains(QStringLiteral("1001|2|10|50|True|True"))) << lines.join(QLatin1Char(' ')).toStdString();
    // The custom item takes its area's next custom number, and the custom item's rules.
    EXPECT_TRUE(lines.contains(QStringLiteral("100001|0|3|100|True|False"))) << lines.join(QLatin1Char(' ')).toStdString();
    // The database item is priced from the estimate's database.
    const QStringList prices = desktopRows(dir, "Repairs.db", {"UCTotal"}, [](orv::db::Table &t) {
        return t.fieldByName(QStringLiteral("Unique"))->asInteger() == 1001;
    });
    ASSERT_EQ(prices.size(), 1);
    EXPECT_GT(prices[0].toDouble(), 0.0);
    EXPECT_GT(statusUpdates, 0);
}

TEST_F(ClaimsFromHandheldTest, AKnownClaimReplacesItsUnlockedEstimateKeepingItsId)
{
    const QString dir = desktopClaimWithEstimate();
    handheldClaim(7, 1, {}, {line(1, 1001, 10, 2, 0), line(2, 1001, 2, 6, 1.25)});
    goToClaim(7);
    onDialog = [this](QDialog &d) {
        if (qobject_cast<TsyncDialog *>(&d))
            return syncAnswer([](TsyncDialog &s) { EXPECT_TRUE(s.ckLossInfo->isEnabled()); })(d);
        return int(QDialog::Accepted); // the override window of the scope-10 item
    };
    dropOnClaimGrid();
    EXPECT_FALSE(MainPDAHook->NewToDesktop);
    EXPECT_EQ(MainPDAHook->DesktopDrawerTab, 0);
    EXPECT_TRUE(rec->texts().isEmpty()) << joined().toStdString();
    EXPECT_TRUE(dialogsShown.contains(QStringLiteral("OverrideForm"))) << dialogsShown.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(desktopRows(dir, "Estimate.db", {"UniqueTransaction", "EstimateType", "Description", "LFMaterial"}),
              QStringList{QStringLiteral("50|2|Building Estimate|100")});
    const QStringList areas = desktopRows(dir, "Areas.db", {"Description"});
    EXPECT_EQ(areas, QStringList{QStringLiteral("Bay")});
    EXPECT_EQ(desktopRows(dir, "Roofs.db", {"M1"}), (QStringList{QStringLiteral("3"), QStringLiteral("4")}));
    QStringList lines = desktopRows(dir, "Repairs.db", {"Unique", "Scope", "Estimate"});
    lines.sort();
    EXPECT_EQ(lines, (QStringList{QStringLiteral("1001|10|50"), QStringLiteral("1001|2|50")}));
    // A unit cost from the handheld is the line's.
    EXPECT_EQ(desktopRows(dir, "Repairs.db", {"UCTotal"}, [](orv::db::Table &t) {
                  return t.fieldByName(QStringLiteral("Scope"))->asInteger() == 2;
              }),
              QStringList{QStringLiteral("1.25")});
    goToClaim(7);
    EXPECT_EQ(claims->fieldByName(QStringLiteral("LCity"))->asString(), QStringLiteral("Macon"));
    EXPECT_EQ(claims->fieldByName(QStringLiteral("CLVersion"))->asInteger(), 1);
}

TEST_F(ClaimsFromHandheldTest, ALockedEstimateGetsASupplementOnlyWhenTheUserWantsOne)
{
    const QString dir = desktopClaimWithEstimate(true);
    handheldClaim(7, 1, {}, {line(1, 100005, 0, 2, 4)});
    goToClaim(7);
    onDialog = syncAnswer({});
    rec->pushAnswer(orv::mrNo);
    dropOnClaimGrid();
    EXPECT_EQ(rec->texts(), QStringList{QStringLiteral("The estimate is Locked.\r\nWould you like to create a Supplement?")});
    EXPECT_EQ(desktopRows(dir, "Estimate.db", {"UniqueTransaction", "Description"}), QStringList{QStringLiteral("50|Old")});
    EXPECT_EQ(desktopRows(dir, "Areas.db", {"Description"}), QStringList{QStringLiteral("Old room")});

    rec->clear();
    rec->pushAnswer(orv::mrYes);
    goToClaim(7);
    dropOnClaimGrid();
    const QStringList estimates = desktopRows(dir, "Estimate.db", {"UniqueTransaction", "EstimateType", "Description"});
    ASSERT_EQ(estimates.size(), 2) << estimates.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(estimates[0].startsWith(QStringLiteral("50|1000|"))) << estimates[0].toStdString();
    const int supplement = estimates[1].section(QLatin1Char('|'), 0, 0).toInt();
    EXPECT_EQ(estimates[1].section(QLatin1Char('|'), 1), QStringLiteral("2|Building Estimate"));
    EXPECT_EQ(desktopRows(dir, "Areas.db", {"Description"}, [](orv::db::Table &t) { return ofEstimate(t, 50); }),
              QStringList{QStringLiteral("Old room")});
    EXPECT_EQ(desktopRows(dir, "Areas.db", {"Description"}, [supplement](orv::db::Table &t) { return ofEstimate(t, supplement); }),
              QStringList{QStringLiteral("Bay")});
}

// Each case takes a data root and a connection of its own.
TEST_F(ClaimsFromHandheldTest, AnEstimateWhosePriceListIsNotInstalledLeavesTheDesktopEstimateWhole)
{
    expectEstimateKept({{"PRICETB", QStringLiteral("Gone")}}, "is not installed");
}

TEST_F(ClaimsFromHandheldTest, AnEstimateWhoseDateDoesNotReadLeavesTheDesktopEstimateWhole)
{
    expectEstimateKept({{"EDATE", QStringLiteral("31/31/2024")}}, "31/31/2024");
}

TEST_F(ClaimsFromHandheldTest, ACopyThatStopsAfterTheEstimateWasClearedPutsItBack)
{
    expectEstimateKept({{"ID", -3}}, "Error -3");
}

// A take-back that stops part-way (the claim folder's own claim row is being edited
// elsewhere, after the claim's version was raised) leaves the known claim as it was; what
// cannot be put back at once, for a table is in use, is put back when the claim is next
// opened.
TEST_F(ClaimsFromHandheldTest, ATakeBackThatStopsPartWayLeavesTheKnownClaimAsItWas)
{
    const QString dir = desktopClaimWithEstimate();
    add(dir, "Claims.db", {{"ClaimID", 7}, {"ClaimNumber", QStringLiteral("F-7")}});
    handheldClaim(7, 1, {}, {line(1, 1001, 2, 6, 1.25)});
    const QString before = claimState(root, dir, 7);
    goToClaim(7);
    onDialog = syncAnswer({});
    {
        orv::db::Table local(dir, QStringLiteral("Claims.db"));
        local.open();
        local.first();
        local.edit();
        dropOnClaimGrid();
        EXPECT_TRUE(joined().contains(QLatin1String("Table In Use On The Network"))) << joined().toStdString();
        goToClaim(7);
        EXPECT_EQ(claims->fieldByName(QStringLiteral("CLVersion"))->asInteger(), 0);
        EXPECT_NE(claims->fieldByName(QStringLiteral("LCity"))->asString(), QStringLiteral("Macon"));
        local.cancel();
    }
    rec->clear();
    EXPECT_TRUE(LockClaim(dir, QStringLiteral("F-7")));
    UnlockClaim();
    EXPECT_TRUE(rec->texts().isEmpty()) << joined().toStdString();
    EXPECT_EQ(claimState(root, dir, 7).toStdString(), before.toStdString());
    EXPECT_EQ(QDir(dir).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
}

TEST_F(ClaimsFromHandheldTest, TheFirstUserTakesAClaimMadeOnTheHandheldWithoutAQuestion)
{
    expectOwnership(1, 5, std::nullopt, 1, true);
}

TEST_F(ClaimsFromHandheldTest, AnotherUserWhoDeclinesOwnershipTakesNothing)
{
    expectOwnership(2, 5, orv::mrNo, 0, false);
}

TEST_F(ClaimsFromHandheldTest, AtAccessLevel10TheClaimIsTakenWithoutAnOwner)
{
    expectOwnership(2, 10, orv::mrNo, 0, true);
}

TEST_F(ClaimsFromHandheldTest, AnotherUserWhoTakesOwnershipOwnsTheClaim)
{
    expectOwnership(2, 5, orv::mrYes, 1, true);
}

TEST_F(ClaimsFromHandheldTest, WhereAHandheldClaimMayBeDropped)
{
    addDesktopClaim(7, 2);
    addDesktopClaim(8, 1);
    handheldClaim(7, 1);
    goToClaim(8);
    tabs1->setCurrentIndex(0);
    claims->setFilter(QStringLiteral("(BoxID = 1)"));
    claims->setFiltered(true);
    goToClaim(8);
    MainPDAHook->LocateHandheldClaimOnDesktop();
    // The desktop copy lies in the second drawer; the main window's drawer and claim stay.
    EXPECT_FALSE(MainPDAHook->NewToDesktop);
    EXPECT_EQ(MainPDAHook->DesktopDrawerTab, 1);
    EXPECT_EQ(claims->filter(), QStringLiteral("(BoxID = 1)"));
    EXPECT_EQ(claims->fieldByName(QStringLiteral("ClaimID"))->asInteger(), 8);
    EXPECT_EQ(statusUpdates, 1);

    const QPoint mine = tabs1->tabRect(0).center(), other = tabs1->tabRect(1).center(), inbox = tabs2->tabRect(2).center();
    QWidget stranger;
    struct Case {
        QObject *target;
        QPoint at;
        bool known, fresh; // accepted for the known claim, for a claim new to the desktop
    } cases[] = {
        {tabs1, mine, false, true}, {tabs1, other, true, true},     {tabs2, inbox, false, true},
        {tabs2, tabs2->tabRect(1).center(), false, false},          {claimGrid, {}, true, true},
        {claimGrid->viewport(), {}, true, true},                    {&stranger, {}, false, false},
    };
    for (const Case &c : cases) {
        MainPDAHook->NewToDesktop = false;
        EXPECT_EQ(MainPDAHook->CanDropHandheldClaim(c.target, c.at.x(), c.at.y()), c.known) << c.target->objectName().toStdString();
        MainPDAHook->NewToDesktop = true;
        EXPECT_EQ(MainPDAHook->CanDropHandheldClaim(c.target, c.at.x(), c.at.y()), c.fresh) << c.target->objectName().toStdString();
    }
    // A claim in the handheld's Inbox or Trash goes nowhere.
    for (const int tab : {1, 3}) {
        CEIO->tblCBClaims->locate(QStringLiteral("CLAIMID"), {5});
        CEIO->tblCBClaims->edit();
        CEIO->tblCBClaims->fieldByName(QStringLiteral("BOXID"))->setAsInteger(HandheldBoxOfTab(tab));
        CEIO->tblCBClaims->post();
        CEIO->tsPDAChange(tab);
        ASSERT_TRUE(CEIO->xqryCBClaims->locate(QStringLiteral("CLAIMID"), {5}));
        for (const Case &c : cases)
            EXPECT_FALSE(MainPDAHook->CanDropHandheldClaim(c.target, c.at.x(), c.at.y()));
    }
}

// Where the claim cannot be taken in, the desktop is left as it was: the main window's
// drawer and claim, the desktop claim and its estimate, and the handheld's claim.
TEST_F(ClaimsFromHandheldTest, AClaimWithoutAnInboxFolderForItIsNotTaken)
{
    handheldClaim(0, 0, {}, {line(1, 1001, 2, 10, 0)});
    // The Inbox is a file: no claim folder can be made in it.
    const QString inbox = ResolvePath(root, QStringLiteral("inbox"));
    ASSERT_TRUE(QDir(inbox).removeRecursively());
    {
        QFile blocker(inbox);
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    const int claimsBefore = claims->recordCount();
    onDialog = syncAnswer({});
    dropOnClaimGrid();
    EXPECT_TRUE(MainPDAHook->NewToDesktop);
    EXPECT_EQ(rec->texts().last(), QStringLiteral("Could Not Generate a Directory, Call ") + GetCompanyName() + QStringLiteral("."));
    claims->setFiltered(false);
    EXPECT_EQ(claims->recordCount(), claimsBefore);
    EXPECT_FALSE(claims->locate(QStringLiteral("Primary Ins Last Name"), {QStringLiteral("Hand")}));
    EXPECT_EQ(handheldField("KVACLAIM"), 0);
    EXPECT_EQ(shownClaim, 0);
    EXPECT_EQ(statusUpdates, 1) << "the drag's start only";
}

TEST_F(ClaimsFromHandheldTest, AClaimOpenOnAnotherWorkstationIsNotTaken)
{
    const QString dir = desktopClaimWithEstimate();
    handheldClaim(7, 1, {}, {line(1, 1001, 2, 6, 1.25)});
    goToClaim(7);
    orv::test::OtherProgram other(QStringLiteral(ORV_FOUNDATION_TOOL), {QStringLiteral("lock"), dir, QStringLiteral("F-7"), QStringLiteral("BOB")});
    ASSERT_TRUE(other.ready());
    onDialog = syncAnswer({});
    dropOnClaimGrid();
    EXPECT_EQ(rec->texts(), (QStringList{QStringLiteral("Our File Number [F-7] is in use by another user, Please try later."),
                                         QStringLiteral("Could Not Lock Current Claim.")}));
    EXPECT_EQ(shownClaim, 0);
    EXPECT_EQ(statusUpdates, 1) << "the drag's start only";
    goToClaim(7);
    EXPECT_EQ(claims->fieldByName(QStringLiteral("CLVersion"))->asInteger(), 0);
    EXPECT_NE(claims->fieldByName(QStringLiteral("LCity"))->asString(), QStringLiteral("Macon"));
    EXPECT_EQ(desktopRows(dir, "Estimate.db", {"UniqueTransaction", "Description"}), QStringList{QStringLiteral("50|Old")});
    EXPECT_EQ(desktopRows(dir, "Repairs.db", {"Name"}), QStringList{QStringLiteral("Old line")});
}

TEST_F(ClaimsFromHandheldTest, AKnownClaimGoneFromTheDesktopListIsNotTaken)
{
    addDesktopClaim(7, 1);
    addDesktopClaim(8, 1);
    handheldClaim(7, 1);
    goToClaim(8);
    claims->setFilter(QStringLiteral("(BoxID = 1)"));
    claims->setFiltered(true);
    goToClaim(8);
    MainPDAHook->LocateHandheldClaimOnDesktop();
    ASSERT_FALSE(MainPDAHook->NewToDesktop);
    // Another workstation removes the desktop claim between the drag and the drop.
    goToClaim(7);
    claims->deleteRecord();
    goToClaim(8);
    onDialog = syncAnswer({});
    ASSERT_TRUE(MainPDAHook->CanDropHandheldClaim(claimGrid, 5, 5));
    MainPDAHook->ReceiveHandheldClaim(claimGrid);
    EXPECT_TRUE(dialogsShown.isEmpty()) << dialogsShown.join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(rec->texts().isEmpty()) << joined().toStdString();
    EXPECT_EQ(claims->filter(), QStringLiteral("(BoxID = 1)"));
    EXPECT_EQ(claims->fieldByName(QStringLiteral("ClaimID"))->asInteger(), 8);
    claims->setFiltered(false);
    EXPECT_FALSE(claims->locate(QStringLiteral("Primary Ins Last Name"), {QStringLiteral("Hand")}));
    EXPECT_EQ(handheldField("KVACLAIM"), 7);
    EXPECT_EQ(shownClaim, 0);
}

// The set-up program's sample estimates go to the handheld and, once opened there, come
// back whole: every line item of the demonstration databases is found again, none is
// skipped as unknown.
TEST_F(ClaimsFromHandheldTest, TheSampleEstimatesGoToTheHandheldAndComeBackWithEveryLine)
{
    const QString dir = sampleClaimOpenOnHandheld();
    dropOnClaimGrid();
    EXPECT_FALSE(joined().contains(QLatin1String("FindUnique"))) << joined().toStdString();
    QStringList after = desktopRows(dir, "Repairs.db", {"Name"});
    EXPECT_EQ(after.size(), 13) << after.join(QLatin1Char('\n')).toStdString();
}

namespace {

void writeWhole(const QString &path, const QString &text)
{
    orv::test::writeFile(path + QStringLiteral(".new"), text.toUtf8());
    ASSERT_TRUE(QFile::rename(path + QStringLiteral(".new"), path));
}

QString claimFolderIn(const QString &root)
{
    return ResolvePath(root, QStringLiteral("KVWUSER/D1.KVD")) + QStringLiteral("/C7.KVW");
}

// The second process of the kill test: the sample claim sent to the handheld and opened
// there, then taken back once. It writes the claim as it was before (".before" beside its
// data root) and, once the take-back is whole, as it is after (".after"), and waits to be
// killed. ".handheld" names the local copy of the handheld's claim table.
class TakeBackOnce : public ClaimsFromHandheldTest {
public:
    void TestBody() override {}
    int run(const QString &told)
    {
        SetUp();
        const QString dir = sampleClaimOpenOnHandheld();
        writeWhole(root + QStringLiteral(".before"), claimState(root, dir, 7));
        writeWhole(root + QStringLiteral(".handheld"), CEIO->tblCBClaims->fileName());
        orv::test::tellRoot(told, root);
        std::cout << "ready" << std::endl;
        dropOnClaimGrid();
        writeWhole(root + QStringLiteral(".after"), claimState(root, dir, 7));
        for (;;)
            QThread::sleep(1);
    }
};

const bool takeBackRegistered = orv::test::registerKillLoop<TakeBackOnce>("handheld-take-back");

constexpr int kNewClaimLines = 30;

// The same for a claim made on the handheld, new to the desktop.
class TakeBackNewOnce : public ClaimsFromHandheldTest {
public:
    void TestBody() override {}
    int run(const QString &told)
    {
        SetUp();
        std::vector<std::vector<QVariant>> lines;
        for (int i = 1; i <= kNewClaimLines; ++i)
            lines.push_back(line(i, 100000 + i, 0, i, 2.5));
        handheldClaim(0, 0, {}, lines);
        onDialog = syncAnswer({});
        orv::test::tellRoot(told, root);
        std::cout << "ready" << std::endl;
        MainPDAHook->LocateHandheldClaimOnDesktop();
        MainPDAHook->DesktopDrawerTab = -1; // the claim is listed in the Inbox drawer
        MainPDAHook->ReceiveHandheldClaim(claimGrid);
        writeWhole(root + QStringLiteral(".after"), QStringLiteral("whole"));
        for (;;)
            QThread::sleep(1);
    }
    // The claim of folder `folder` (its claims row `row`) holds all that the handheld's did.
    static void expectWhole(const QString &folder, orv::db::Table &row)
    {
        EXPECT_EQ(row.fieldByName(QStringLiteral("LCity"))->asString(), QStringLiteral("Macon"));
        EXPECT_EQ(desktopRows(folder, "Estimate.db", {"EstimateType", "Description"}), QStringList{QStringLiteral("2|Garage")});
        EXPECT_EQ(desktopRows(folder, "Areas.db", {"Description"}), QStringList{QStringLiteral("Bay")});
        EXPECT_EQ(desktopRows(folder, "Roofs.db", {"M1"}).size(), 2);
        EXPECT_EQ(desktopRows(folder, "Repairs.db", {"Name"}).size(), kNewClaimLines);
    }
};

const bool takeBackNewRegistered = orv::test::registerKillLoop<TakeBackNewOnce>("handheld-take-back-new");

// Runs the work `name` once to its end (".after" beside its data root): how long it took,
// and the data root's ".after" and ".before".
struct WholeRun {
    int ms = 0;
    QString after, before;
};
WholeRun runWhole(const QString &name)
{
    WholeRun run;
    orv::test::TempDir dir;
    auto other = orv::test::startChildWork(name, {dir.path()});
    EXPECT_TRUE(other->ready());
    QElapsedTimer clock;
    clock.start();
    const QString root = QString::fromUtf8(orv::test::readFile(dir.file(QStringLiteral("root.txt"))));
    while (!QFileInfo::exists(root + QStringLiteral(".after")) && clock.elapsed() < 120000)
        QThread::msleep(5);
    run.ms = int(clock.elapsed());
    other->kill();
    run.after = QString::fromUtf8(orv::test::readFile(root + QStringLiteral(".after")));
    if (QFileInfo::exists(root + QStringLiteral(".before")))
        run.before = QString::fromUtf8(orv::test::readFile(root + QStringLiteral(".before")));
    EXPECT_FALSE(run.after.isEmpty());
    return run;
}

} // namespace

// A take-back killed at any moment leaves, once the claim is opened again, the desktop
// claim as it was before or as a whole take-back makes it, never a mix; the handheld's
// claim is still there to be taken back.
TEST(ClaimsFromHandheldKill, AClaimTakenBackIsAsBeforeOrAsAfterWhereverTheKillFalls)
{
    ASSERT_TRUE(takeBackRegistered);
    // One take-back left to finish: what it makes, and how long it takes.
    const WholeRun whole = runWhole(QStringLiteral("handheld-take-back"));
    const QString after = whole.after;
    const int length = whole.ms;
    ASSERT_FALSE(after.isEmpty());
    ASSERT_NE(after, whole.before);
    int asBefore = 0, asAfter = 0, mixed = 0;
    orv::test::killRounds(QStringLiteral("handheld-take-back"), 24, 1, std::max(20, length * 3 / 2), [&](const QString &root) {
        const QString dir = claimFolderIn(root);
        // Opening the claim again is what follows a kill.
        orv::test::pointDataRootAt(root);
        {
            orv::ScopedMessageRecorder messages;
            EXPECT_TRUE(LockClaim(dir, QStringLiteral("F-7")));
            UnlockClaim();
            EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join(QLatin1Char('|')).toStdString();
        }
        orv::test::pointDataRootAt(QString());
        const QString state = claimState(root, dir, 7);
        const QString before = QString::fromUtf8(orv::test::readFile(root + QStringLiteral(".before")));
        if (state == before) {
            ++asBefore;
        } else if (state == after) {
            ++asAfter;
        } else {
            ++mixed;
            // Each table as it stands.
            const auto tables = [](const QString &text) {
                std::map<QString, QString> out;
                for (const QString &part : text.split(QStringLiteral("== "), Qt::SkipEmptyParts))
                    out[part.section(QLatin1Char('\n'), 0, 0)] = part;
                return out;
            };
            auto was = tables(before), will = tables(after);
            QStringList found;
            for (const auto &[name, rows] : tables(state))
                if (rows != was[name])
                    found << name + (rows == will[name] ? QStringLiteral(" as after") : QStringLiteral(" neither"));
            ADD_FAILURE() << "neither before nor after, the others as before: " << found.join(QStringLiteral(", ")).toStdString();
        }
        // Nothing the take-back kept stays in the claim folder.
        EXPECT_EQ(QDir(dir).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot), QStringList());
        // The handheld's claim stays in its Open drawer, with the desktop claim it came from.
        int offered = 0;
        orv::dbase::DbfTable handheld(QString::fromUtf8(orv::test::readFile(root + QStringLiteral(".handheld"))));
        const int kva = handheld.fieldIndex(QStringLiteral("KVACLAIM")), box = handheld.fieldIndex(QStringLiteral("BOXID"));
        handheld.readRecords(orv::dbase::Records::Live, [&](int, const std::vector<QVariant> &values) {
            offered += values[size_t(kva)].toInt() == 7 && values[size_t(box)].toInt() == -600;
        });
        EXPECT_EQ(offered, 1);
    });
    // The kills fell inside the take-back (reported, for a test that would otherwise prove
    // nothing).
    RecordProperty("take_back_ms", length);
    RecordProperty("as_before", asBefore);
    RecordProperty("as_after", asAfter);
    RecordProperty("mixed", mixed);
    std::cout << "take-back " << length << " ms; as before " << asBefore << ", as after " << asAfter << ", mixed " << mixed
              << std::endl;
    EXPECT_GT(asBefore + mixed, 0);
}

// A claim new to the desktop whose take-back a kill cut short is taken back by the
// database check; every Inbox claim that stays is whole.
TEST(ClaimsFromHandheldKill, ANewClaimListedAfterAKillIsWhole)
{
    ASSERT_TRUE(takeBackNewRegistered);
    const int length = runWhole(QStringLiteral("handheld-take-back-new")).ms;
    int listed = 0, rounds = 0;
    orv::test::killRounds(QStringLiteral("handheld-take-back-new"), 20, 1, std::max(20, length * 3 / 2), [&](const QString &root) {
        ++rounds;
        listed += orv::test::checkInboxAfterKill(root, &TakeBackNewOnce::expectWhole);
    });
    RecordProperty("claims_listed", listed);
    std::cout << "take-back " << length << " ms; a claim listed after " << listed << " of " << rounds << " kills" << std::endl;
    EXPECT_LT(listed, rounds);
}
