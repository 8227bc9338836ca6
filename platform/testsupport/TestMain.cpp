// Test entry: a Qt application object exists for every test, on the offscreen platform
// unless the caller chose another, and no test can block on a dialog.

#include "platform/core/MessageService.h"
#include "platform/testsupport/ChildWork.h"
#include "platform/testsupport/TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QTemporaryDir>

#include <memory>
#include <gtest/gtest.h>

namespace {

// All tests of a program share its process: each starts with a recorder of its own, so
// that no answer queued and no message recorded by an earlier test reaches it, and with
// a configuration folder of its own, so that no test reads what an earlier one kept
// there or writes into the configuration of whoever runs the tests.
class FreshRecorderPerTest : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo &) override
    {
        orv::setMessageService(std::make_unique<orv::RecordingMessageService>());
        m_config = std::make_unique<QTemporaryDir>();
        qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_config->path()));
    }
    std::unique_ptr<QTemporaryDir> m_config;
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    orv::test::useMemoryTempFolder();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("OrvaneTests"));
    ::testing::InitGoogleTest(&argc, argv);
    // Started again by one of its own tests, the program does that test's second process.
    orv::setMessageService(std::make_unique<orv::RecordingMessageService>());
    if (const std::optional<int> code = orv::test::runChildWorkIfAsked(QCoreApplication::arguments()))
        return *code;
    // Without a recorder installed by the test itself, dialogs are recorded and answered
    // by default, never shown.
    ::testing::UnitTest::GetInstance()->listeners().Append(new FreshRecorderPerTest);
    return RUN_ALL_TESTS();
}
