// Test entry: a Qt application object exists for every test, on the offscreen platform
// unless the caller chose another, and no test can block on a dialog.

#include "platform/core/MessageService.h"

#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("OrvaneTests"));
    // Without a recorder installed by the test itself, dialogs are recorded and answered
    // by default, never shown.
    orv::setMessageService(std::make_unique<orv::RecordingMessageService>());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
