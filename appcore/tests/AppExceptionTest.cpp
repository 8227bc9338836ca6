/*
 * Checks which exceptions AppException shows and that the application object hands it those
 * leaving an event handler. Each test reads the messages back from its own ScopedMessageRecorder.
 * The last test needs the TOrvaneApplication made in main(), since posted events reach the
 * receiver through its notify().
 */
#include "appcore/AppException.h"
#include "appcore/OrvaneApplication.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"

#include <QCoreApplication>
#include <QEvent>
#include <gtest/gtest.h>

namespace {

// An object whose event handler fails with a given exception.
class Thrower : public QObject {
public:
    // Must be set before a User event arrives, as calling an empty std::function throws
    // std::bad_function_call.
    std::function<void()> fail;
    bool event(QEvent *e) override
    {
        if (e->type() == QEvent::User)
            fail();
        return QObject::event(e);
    }
};

TEST(AppException, ShowsMessagesButNotSilentAborts)
{
    // An empty message and a single dot are silent; ".." proves that only the exact dot is.
    struct Case {
        QString message;
        bool shown;
    } cases[] = {
        {QStringLiteral("Disk is full"), true},
        {QString(), false},
        {QStringLiteral("."), false},
        {QStringLiteral(".."), true},
    };
    for (const Case &c : cases) {
        orv::ScopedMessageRecorder rec;
        AppException(nullptr, orv::EDatabaseError(c.message));
        // ASSERT leaves the test on a wrong count, so shown()[0] below always exists.
        ASSERT_EQ(rec->shown().size(), c.shown ? 1u : 0u) << c.message.toStdString();
        if (c.shown) {
            EXPECT_EQ(rec->shown()[0].kind, orv::ShownMessage::ExceptionBox);
            EXPECT_EQ(rec->shown()[0].text, c.message);
        }
    }
}

TEST(AppException, ForeignExceptionsShowTheirText)
{
    orv::ScopedMessageRecorder rec;
    AppException(nullptr, std::runtime_error("bad thing"));
    EXPECT_EQ(rec->texts(), QStringList{QStringLiteral("bad thing")});
}

TEST(OrvaneApplication, ExceptionLeavingAnEventHandlerReachesAppException)
{
    orv::ScopedMessageRecorder rec;
    Thrower t;
    t.fail = [] { throw orv::EFileError(QStringLiteral("Cannot write file")); };
    QCoreApplication::postEvent(&t, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    // The silent abort must add no text, so the list still holds just the first event's message.
    t.fail = [] { orv::SilentAbort(); };
    QCoreApplication::postEvent(&t, new QEvent(QEvent::User));
    QCoreApplication::processEvents();
    EXPECT_EQ(rec->texts(), QStringList{QStringLiteral("Cannot write file")});
}

} // namespace

int main(int argc, char **argv)
{
    // Set before the application is made, because Qt picks its platform plugin then; a value
    // already in the environment wins.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TOrvaneApplication app(argc, argv);
    orv::setMessageService(std::make_unique<orv::RecordingMessageService>());
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
