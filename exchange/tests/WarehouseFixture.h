/*
 * Gives a test a full login of the toolbox against a server object the fixture owns. SetUp starts
 * that server before it writes the user's settings, because the login port is read from the
 * running object. setLogin prepares the reply that hands the toolbox its FTP account, port and
 * ids, so a test that needs other rights must call it again before connectTo, whose show() leads
 * to the login. TearDown resets the global user before the claim folder is taken down.
 */
#pragma once
// A data root with one claim (ClaimFolderFixture), the test warehouse on loopback, the
// user's warehouse settings pointing at it and the temporary folder in the test's own
// folder; `connectTo` shows a toolbox and waits until its login is done.

#include "claims/tests/ClaimFolderFixture.h"
#include "exchange/zuk2.h"
#include "foundation/CurrentUser.h"
#include "foundation/PasswordScrambler.h"
#include "foundation/UserPrefs.h"
#include "platform/net/tests/TestWarehouse.h"
#include "platform/testsupport/OwnTempFolder.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTabWidget>

class WarehouseFixture : public ClaimFolderFixture {
protected:
    std::unique_ptr<orv::test::OwnTempFolder> temp;
    std::unique_ptr<orv::test::TestWarehouse> warehouse;

    void SetUp() override
    {
        ClaimFolderFixture::SetUp();
        warehouse = std::make_unique<orv::test::TestWarehouse>();
        temp = std::make_unique<orv::test::OwnTempFolder>();
        CurrentUserName = QStringLiteral("ADJ");
        CurrentUserID = 1;
        WriteUserPrefString(QStringLiteral("WServer"), QStringLiteral("127.0.0.1"));
        WriteUserPrefString(QStringLiteral("WPort"), QString::number(warehouse->loginPort));
        WriteUserPrefString(QStringLiteral("WName"), QStringLiteral("adjuster"));
        WriteUserPrefString(QStringLiteral("WCompany"), QStringLiteral("ACME"));
        WriteUserPrefString(QStringLiteral("WPassWord"), ScramblePassword(QStringLiteral("pw")));
        orv::test::writeFile(warehouse->virtualFile(QStringLiteral("CLL"), QStringLiteral("claims.dat")), QByteArray());
        setLogin(1);
    }
    void TearDown() override
    {
        warehouse.reset();
        CurrentUserName.clear();
        CurrentUserID = -1;
        temp.reset();
        ClaimFolderFixture::TearDown();
    }

    void setLogin(int fullData, int verifyOptions = 0)
    {
        using orv::test::TestWarehouse;
        // The values are joined by ~ in a fixed order, so their places matter. A fullData of 1 is
        // sent as 257.
        const QStringList args{QLatin1String(TestWarehouse::kFtpUser), QLatin1String(TestWarehouse::kFtpPassword),
                               QStringLiteral("127.0.0.1"), QString::number(warehouse->ftpPort), QStringLiteral("11"),
                               QStringLiteral("12"), QStringLiteral("13"), QStringLiteral("14"), QStringLiteral("15"),
                               QStringLiteral("99999"), QString::number(256 + fullData), QString::number(verifyOptions)};
        const QString reply = QStringLiteral("OK LOGINPOPT ") + args.join(QLatin1Char('~'));
        warehouse->setReplies({reply, reply, reply, reply});
    }
    // Shows the toolbox, waits for its login and turns to `page`.
    void connectTo(TForm_ZUK2 &f, QWidget *page)
    {
        // ASSERT leaves this function but not the calling test, which goes on with its next line.
        ASSERT_TRUE(f.created());
        f.RetryWaitMs = 10;
        f.BatchWaitMs = 10;
        f.show();
        QElapsedTimer t;
        t.start();
        // The login advances through the event loop, so events are processed in short slices until
        // it is ready or the patient wait runs out.
        while (!f.ConnectionReady && t.elapsed() < orv::test::kPatientWaitMs)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        ASSERT_TRUE(f.ConnectionReady) << rec->texts().join(QLatin1Char('|')).toStdString();
        f.pc1->setCurrentWidget(page);
    }
};
