/*
 * Builds a two-sided claim scene: desktop tables on disk with the global table pointers aimed at
 * them, and a desktop hook object whose lambdas answer from the fixture's own fields. SetUp
 * extends the connection fixture, and TearDown unhooks everything before the base destroys the
 * main window. A test can add desktop claims, call startClaimManagement to seed the device and
 * open the page, then drive the window and read both sides back as plain rows. Modal dialogs go
 * through a scoped runner, so no person has to answer them.
 */
#pragma once
// Claims between the desktop and the handheld: the connection fixture's data root and
// folder device with two user drawers ("Mine" BoxID 1, "Other" BoxID 2), the shared claim
// and drawer tables, the main window's two tab sets and the transfer window connected and
// turned to its claim management page ("Transfer Claims"). Dialogs are worked by the test's
// `onDialog`.

#include "handheld/tests/HandheldConnectFixture.h"

#include "handheld/SyncDialog.h"

#include "appcore/NewDocumentRecords.h"
#include "controls/ModalRunner.h"
#include "foundation/ClaimRecords.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/MakeDataRoot.h"
#include "foundation/tests/ClaimFixture.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"

#include <QCheckBox>
#include <QPushButton>
#include <QTabBar>

#include <functional>
#include <map>

namespace orv::handheldtest {

class HandheldClaimsFixture : public HandheldConnectFixture {
protected:
    // These own the tables that the globals CabinetTable and FolderTable point at, so the globals
    // must be cleared before these are reset.
    std::unique_ptr<orv::db::Table> drawers, claims;
    QTabBar *tabs1 = nullptr, *tabs2 = nullptr;
    // Read at call time by the tab lambdas. While it is true, neither trash nor inbox is reported,
    // whichever tab of tabs2 is current.
    bool userTabsActive = true;
    int statusUpdates = 0;
    int shownClaim = 0;
    // Works a dialog shown modally; cancelled when unset.
    std::function<int(QDialog &)> onDialog;
    QStringList dialogsShown;
    std::optional<orv::controls::ScopedModalRunner> runner;
    int oldRecNo = 0;

    void SetUp() override
    {
        // The base must run first: the root, main and claimGrid used below come from it.
        HandheldConnectFixture::SetUp();
        oldRecNo = CurrentUserRecNo;
        CurrentUserRecNo = 1;
        // Box n gets folder Dn.KVD, the same pattern addDesktopClaim uses to build a claim's path,
        // so a drawer added here has to keep to it.
        for (const auto &[box, name, path] : {std::tuple{1, "Mine", "D1.KVD"}, {2, "Other", "D2.KVD"}}) {
            QDir().mkpath(ResolvePath(root, QStringLiteral("KVWUSER")) + QLatin1Char('/') + QLatin1String(path));
            orv::db::Table t(root, QStringLiteral("Boxes.db"));
            t.open();
            orv::test::addRow(t, {{"BoxID", box}, {"BoxName", QLatin1String(name)}, {"UserID", 1}, {"DataPath", QLatin1String(path)}});
        }
        drawers = std::make_unique<orv::db::Table>(root, QStringLiteral("Boxes.db"));
        drawers->open();
        CabinetTable = drawers.get();
        claims = std::make_unique<orv::db::Table>(root, QStringLiteral("Claims.db"));
        claims->open();
        FolderTable = claims.get();

        tabs1 = new QTabBar(main.get());
        tabs1->setObjectName(QStringLiteral("TabSet1"));
        tabs1->addTab(QStringLiteral("Mine"));
        tabs1->addTab(QStringLiteral("Other"));
        tabs2 = new QTabBar(main.get());
        tabs2->setObjectName(QStringLiteral("TabSet2"));
        for (const char *t : {"ALL", "TRASH", "INBOX"})
            tabs2->addTab(QLatin1String(t));
        tabs1->resize(300, 30);
        tabs2->resize(300, 30);
        THandheldDesktop &desk = HandheldDesktop();
        desk.ClaimGrid = claimGrid;
        desk.TabSet1 = tabs1;
        desk.TabSet2 = tabs2;
        // Tabs count from 0 and drawers from 1: tab 1, "Other", gives BoxID 2.
        desk.DrawerOfTab = [](int tab) { return tab + 1; };
        // A box takes precedence over the user: (2, 1) filters on "(BoxID = 2)" alone, while (-1,
        // 1) gives "(BoxID <> -400) and (UserID = 1)". With both at -1 just the BoxID <> -400 part
        // remains.
        desk.FilterClaimGrid = [](int box, int user) {
            QString text = box != -1 ? QStringLiteral("(BoxID = %1)").arg(box) : QStringLiteral("(BoxID <> -400)");
            if (box == -1 && user != -1)
                text += QStringLiteral(" and (UserID = %1)").arg(user);
            FolderTable->setFilter(text);
            FolderTable->setFiltered(true);
        };
        desk.IsUserDrawerTab = [this] { return userTabsActive; };
        // Indexes 1 and 2 here and in the next lambda follow the order in which TRASH and INBOX
        // were added to tabs2.
        desk.IsTrashTab = [this] { return !userTabsActive && tabs2->currentIndex() == 1; };
        desk.IsInboxTab = [this] { return !userTabsActive && tabs2->currentIndex() == 2; };
        desk.UpdateStatusBar = [this] { ++statusUpdates; };
        desk.SetShownClaimID = [this](int id) { shownClaim = id; };
        runner.emplace([this](QDialog &d) {
            dialogsShown << d.objectName();
            return onDialog ? onDialog(d) : int(QDialog::Rejected);
        });
    }

    void TearDown() override
    {
        // The runner and the desktop hooks hold lambdas that capture this fixture, so both go
        // before the objects they read.
        runner.reset();
        HandheldDesktop() = THandheldDesktop{};
        FolderTable = nullptr;
        CabinetTable = nullptr;
        claims.reset();
        drawers.reset();
        CurrentUserRecNo = oldRecNo;
        // Runs last because it destroys main, the parent of both tab bars.
        HandheldConnectFixture::TearDown();
    }

    // Connects and turns to the claim management page with these handheld claims.
    void startClaimManagement(const HandheldRows &handheldClaims = {})
    {
        prepareDevice();
        // Written after prepareDevice, which creates the data folder, and before connecting, so
        // the rows are in place when the window opens. An ASSERT failing in here leaves just this
        // helper; the calling test goes on unless it checks for a fatal failure.
        if (!handheldClaims.empty()) {
            ASSERT_TRUE(WriteHandheldTable(deviceData(), ClaimsTable(), handheldClaims, {}));
        }
        connectHandheld();
        ASSERT_TRUE(docked()) << joined().toStdString();
        CEIO->btnTransferClaims->click();
        ASSERT_EQ(page(), piClaimManagement) << joined().toStdString();
        // Drops the messages of the connection itself, so a test sees those of its own steps.
        rec->clear();
    }

    // A desktop claim of drawer `box` with its claim and estimate tables.
    QString addDesktopClaim(int id, int box, orv::test::RowValues fields = {})
    {
        const QString sub = QStringLiteral("C%1.KVW").arg(id);
        // Box -200 is the inbox. Box 2 gives KVWUSER/D2.KVD, and any other box of zero or below
        // falls back to D1.KVD.
        const QString drawerPath = box == -200 ? QStringLiteral("INBOX") : QStringLiteral("KVWUSER/D%1.KVD").arg(box > 0 ? box : 1);
        orv::test::addRow(*claims, {{"ClaimID", id},
                                    {"BoxID", box},
                                    {"UserID", 1},
                                    {"ClaimNumber", QStringLiteral("F-%1").arg(id)},
                                    {"ClaimDir", drawerPath},
                                    {"ClaimSubDir", sub},
                                    {"Primary Ins Last Name", QStringLiteral("Desk%1").arg(id)}});
        EXPECT_TRUE(claims->locate(QStringLiteral("ClaimID"), {id}));
        claims->edit();
        // Applied over the defaults, so a test can replace any of them. The folder made below
        // still follows id and box: a ClaimDir or ClaimSubDir given here does not move it.
        for (const auto &[name, value] : fields)
            claims->fieldByName(QLatin1String(name))->setValue(value);
        claims->post();
        const QString dir = ResolvePath(root, drawerPath) + QLatin1Char('/') + sub;
        QDir().mkpath(dir);
        EnsureClaimTables(dir);
        EnsureEstimateTables(dir);
        return dir;
    }

    void goToClaim(int id) { ASSERT_TRUE(claims->locate(QStringLiteral("ClaimID"), {id})); }

    static void add(const QString &folder, const char *table, orv::test::RowValues values)
    {
        orv::db::Table t(folder, QLatin1String(table));
        t.open();
        orv::test::addRow(t, values);
    }

    // The live rows of a local handheld table, every field by upper-case name.
    static std::vector<std::map<QString, QVariant>> handheldRows(orv::dbase::DbfDataSet *t)
    {
        std::vector<std::map<QString, QVariant>> rows;
        // Remembers the caller's row, since the loop runs the cursor to the end. Without a valid
        // bookmark the cursor stays there.
        const orv::db::Bookmark at = t->bookmark();
        for (t->first(); !t->eof(); t->next()) {
            std::map<QString, QVariant> row;
            for (int i = 0; i < t->fieldCount(); ++i)
                row[t->field(i)->fieldName().toUpper()] = t->field(i)->value();
            rows.push_back(row);
        }
        if (at.isValid())
            t->gotoBookmark(at);
        return rows;
    }

    // The row of `rows` whose `field` holds `value`.
    static std::map<QString, QVariant> rowWith(const std::vector<std::map<QString, QVariant>> &rows, const char *field, int value)
    {
        // The first match wins. Keys are upper case and at() throws on an unknown one, so pass
        // "CLAIMID", not "ClaimID". A blank field reads as 0 and so matches value 0.
        for (const auto &r : rows)
            if (r.at(QLatin1String(field)).toInt() == value)
                return r;
        // Not fatal: the test continues with an empty map, on which a later at() would throw.
        ADD_FAILURE() << field << " " << value;
        return {};
    }

    // The rows of a desktop table of `folder` that `take` accepts, as "field=value" of `fields`.
    static QStringList desktopRows(const QString &folder, const char *table, const QStringList &fields,
                                   const std::function<bool(orv::db::Table &)> &take = {})
    {
        QStringList out;
        // Opens its own table object, so the cursor of the shared claims table is left alone.
        orv::db::Table t(folder, QLatin1String(table));
        t.open();
        for (t.first(); !t.eof(); t.next()) {
            if (take && !take(t))
                continue;
            QStringList parts;
            for (const QString &f : fields)
                parts << t.fieldByName(f)->asString();
            // Values alone are joined, in the order of `fields`: BoxID and BoxName of the first
            // drawer give "1|Mine".
            out << parts.join(QLatin1Char('|'));
        }
        return out;
    }

    // Answers "Synchronize Options" with `boxes` ticked (the others cleared), after `check`.
    std::function<int(QDialog &)> syncAnswer(std::function<void(TsyncDialog &)> check, std::vector<int> untick = {})
    {
        // Both arguments are captured by copy, so the answer can be stored in onDialog and run
        // long after this call. A dialog of another type is rejected.
        return [check, untick](QDialog &d) {
            auto *sync = qobject_cast<TsyncDialog *>(&d);
            if (!sync)
                return int(QDialog::Rejected);
            sync->show();
            if (check)
                check(*sync);
            // Kind 0 stands for the loss information box; other kinds are looked up through
            // EstimateBox. Boxes not listed keep the state the dialog gave them.
            for (int kind : untick) {
                QCheckBox *box = kind == 0 ? sync->ckLossInfo : sync->EstimateBox(kind);
                // click() toggles, so a box already clear must be skipped or it would be ticked.
                // Unlike setChecked, it also emits clicked, as a user's action would.
                if (box->isChecked())
                    box->click();
            }
            sync->btnOK->click();
            sync->hide();
            // Read after the OK click, so the answer is what the dialog itself decided.
            return sync->result();
        };
    }
};

} // namespace orv::handheldtest
