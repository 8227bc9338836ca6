/*
 * Checks the dialog that picks an import or export configuration from a folder and returns the
 * path of its ini file. PickExchangeConfiguration runs the dialog modally and would wait for a
 * user, so the fixture installs a runner that shows it, lets the test's script press the buttons
 * and returns the result. A test must set its script before the call, because calling an empty
 * std::function throws.
 */
#include "exchange/ImpExpConf.h"

#include "controls/ModalRunner.h"
#include "platform/core/MessageService.h"
#include "platform/testsupport/TestSupport.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class ImpExpConfTest : public ::testing::Test {
protected:
    orv::test::TempDir dir;
    orv::ScopedMessageRecorder rec;
    std::function<void(TForm_ImpExpConf &)> script;
    orv::controls::ModalRunner previous;

    void SetUp() override
    {
        previous = orv::controls::SetModalRunner([this](QDialog &d) {
            d.show();
            // The cast is unchecked, so a script may only run for a TForm_ImpExpConf.
            script(static_cast<TForm_ImpExpConf &>(d));
            return d.result();
        });
    }
    // The installed runner captures this fixture, so it must not outlive it.
    void TearDown() override { orv::controls::SetModalRunner(previous); }
};

TEST_F(ImpExpConfTest, AFolderHoldingAFileListsItsNameAndReturnsItsIni)
{
    // The file a.txt is listed as A, without its extension and in capitals, and the path returned
    // ends in A.ini. The subfolder is there to show that folders are not listed.
    orv::test::writeFile(dir.file(QStringLiteral("conf/a.txt")), "x");
    QDir().mkpath(dir.file(QStringLiteral("conf/sub")));
    QStringList listed;
    script = [&](TForm_ImpExpConf &f) {
        for (int i = 0; i < f.ListBox1->count(); ++i)
            listed << f.ListBox1->item(i)->text();
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Export Configuration"));
        EXPECT_EQ(f.Label1->text(), QStringLiteral("Select Export Configuration Name"));
        f.ExitBtn->click();
    };
    const QString chosen = PickExchangeConfiguration(nullptr, dir.file(QStringLiteral("conf")), QStringLiteral("Export Configuration"),
                                                     QStringLiteral("Select Export Configuration Name"));
    EXPECT_EQ(listed, QStringList{QStringLiteral("A")});
    EXPECT_EQ(chosen, QDir(dir.file(QStringLiteral("conf"))).filePath(QStringLiteral("A.ini")));
}

TEST_F(ImpExpConfTest, AMissingFolderIsMadeAndAnEmptyOneDisablesTheList)
{
    // Both flags start as true, so false can come only from the script having run and found the
    // controls disabled.
    bool listEnabled = true, doneEnabled = true;
    script = [&](TForm_ImpExpConf &f) {
        listEnabled = f.ListBox1->isEnabled();
        doneEnabled = f.ExitBtn->isEnabled();
        f.BitBtn2->click();
    };
    EXPECT_TRUE(PickExchangeConfiguration(nullptr, dir.file(QStringLiteral("ImpConf")), QStringLiteral("Import Configuration"),
                                          QStringLiteral("Select Import Configuration Name"))
                    .isEmpty());
    EXPECT_TRUE(QFileInfo(dir.file(QStringLiteral("ImpConf"))).isDir());
    EXPECT_FALSE(listEnabled);
    EXPECT_FALSE(doneEnabled);
}

TEST_F(ImpExpConfTest, NewRefusesANameWithAFolderPartAndAsksAgain)
{
    // The inputs are used in order. One click on New asks three times: two names are refused with
    // a message each, and the third is accepted silently, hence two texts.
    rec->pushInput(QStringLiteral("../outside"));
    rec->pushInput(QStringLiteral("sub/name"));
    rec->pushInput(QStringLiteral("Claims 2024"));
    script = [](TForm_ImpExpConf &f) { f.BitBtn1->click(); };
    const QString chosen = PickExchangeConfiguration(nullptr, dir.file(QStringLiteral("ImpConf")), QStringLiteral("Import Configuration"),
                                                     QStringLiteral("Select Import Configuration Name"));
    EXPECT_EQ(chosen, QDir(dir.file(QStringLiteral("ImpConf"))).filePath(QStringLiteral("Claims 2024.ini")));
    EXPECT_EQ(rec->texts().size(), 2);
    EXPECT_TRUE(rec->texts().value(0).contains(QStringLiteral("without a folder part")));
}

} // namespace
