#include "platform/core/MessageService.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <thread>

using namespace orv;

TEST(MessageService, RecorderRecordsAndAnswersFromItsQueue)
{
    ScopedMessageRecorder rec;
    // Used up by the first question; the later ones find the queue empty.
    rec->pushAnswer(mrNo);
    EXPECT_EQ(Messages().messageDlg("Delete it?", MsgDlgType::Confirmation, mbYes | mbNo, 12), mrNo);
    // No queued answer: the first affirmative button.
    EXPECT_EQ(Messages().messageDlg("Again?", MsgDlgType::Confirmation, mbYes | mbNo), mrYes);
    // Retry counts as affirmative here, so it is chosen over Cancel.
    EXPECT_EQ(Messages().messageBox("Retry?", "Caption", MB_RETRYCANCEL | MB_ICONWARNING), mrRetry);
    Messages().showMessage("Done");

    // The notice from showMessage() is recorded beside the three questions.
    ASSERT_EQ(rec->shown().size(), 4u);
    const ShownMessage &first = rec->shown()[0];
    EXPECT_EQ(first.kind, ShownMessage::Dialog);
    EXPECT_EQ(first.type, MsgDlgType::Confirmation);
    EXPECT_EQ(first.buttons, mbYes | mbNo);
    EXPECT_EQ(first.helpContext, 12);
    EXPECT_EQ(first.result, mrNo);
    EXPECT_EQ(rec->shown()[2].caption, "Caption");
    // The Windows style flags are recorded as the same button set that messageDlg() uses.
    EXPECT_EQ(rec->shown()[2].buttons, mbRetry | mbCancel);
    EXPECT_EQ(rec->texts(), (QStringList{"Delete it?", "Again?", "Retry?", "Done"}));
}

TEST(MessageService, InputsAndFileDialogs)
{
    ScopedMessageRecorder rec;
    rec->pushInput(QStringLiteral("New Drawer"));
    // An empty optional stands for a cancelled input: the call returns false and leaves the
    // variable alone.
    rec->pushInput(std::nullopt);
    QString v = "old";
    EXPECT_TRUE(Messages().inputQuery("Drawer", "Name", v));
    EXPECT_EQ(v, "New Drawer");
    v = "kept";
    EXPECT_FALSE(Messages().inputQuery("Drawer", "Name", v));
    EXPECT_EQ(v, "kept");
    EXPECT_EQ(Messages().inputBox("Drawer", "Name", "dflt"), "dflt"); // nothing queued: cancelled

    rec->pushFileName("/tmp/a.kvz");
    EXPECT_EQ(Messages().getOpenFileName("Open", "/tmp", "*.kvz"), "/tmp/a.kvz");
    // The one queued name went to the open dialog, so this call answers as if cancelled, with an
    // empty name.
    EXPECT_TRUE(Messages().getSaveFileName("Save", "/tmp", "*.pdf").isEmpty());
}

TEST(MessageService, WaitWindowNests)
{
    ScopedMessageRecorder rec;
    Messages().beginWait("Copying");
    Messages().beginWait("Inner");
    // Ends only the inner wait; one is still open, so the window stays until the second call.
    Messages().endWait();
    EXPECT_TRUE(rec->waitVisible());
    Messages().endWait();
    EXPECT_FALSE(rec->waitVisible());
}

TEST(MessageService, RecorderRestoresThePreviousService)
{
    MessageService *outer = &Messages();
    {
        ScopedMessageRecorder rec;
        EXPECT_NE(&Messages(), outer);
    }
    EXPECT_EQ(&Messages(), outer);
}

// A recording service that also notes the thread of every question.
class ThreadNotingService : public RecordingMessageService {
public:
    // Has no lock: the test reads it only after joining the worker that caused the entries.
    std::vector<QThread *> threads;
    int messageDlg(const QString &text, MsgDlgType type, MsgDlgButtons buttons, int helpContext) override
    {
        threads.push_back(QThread::currentThread());
        return RecordingMessageService::messageDlg(text, type, buttons, helpContext);
    }
    bool inputQuery(const QString &caption, const QString &prompt, QString &value) override
    {
        threads.push_back(QThread::currentThread());
        return RecordingMessageService::inputQuery(caption, prompt, value);
    }
};

// A worker thread that says so has its questions asked on the program's own thread, by
// the service in use there, and waits for the answers; any other worker calls the
// service itself (it need not wait for the program's thread).
TEST(MessageService, AWorkerThreadAsksOnTheProgramsThreadWhenItSaysSo)
{
    auto owned = std::make_unique<ThreadNotingService>();
    // Ownership moves to the message service on the next line; this plain pointer serves for the
    // checks while the service is installed.
    ThreadNotingService *service = owned.get();
    auto previous = setMessageService(std::move(owned));
    service->pushAnswer(mrNo);
    service->pushInput(QStringLiteral("typed"));
    // Atomic because this thread polls it while the worker runs; the other results are read only
    // after the join.
    std::atomic<bool> finished{false};
    int answer = mrNone;
    QString value;
    bool given = false;
    std::thread asking([&] {
        const AskOnProgramThread scope;
        answer = Messages().messageDlg("Go on?", MsgDlgType::Confirmation, mbYes | mbNo);
        given = Messages().inputQuery("Drawer", "Name", value);
        finished = true;
    });
    QElapsedTimer waited;
    waited.start();
    // The questions arrive here as events, so this thread has to process them. Joining straight
    // away would leave each thread waiting for the other.
    while (!finished && waited.elapsed() < 10000)
        QCoreApplication::processEvents();
    asking.join();
    EXPECT_EQ(answer, mrNo);
    EXPECT_TRUE(given);
    EXPECT_EQ(value, "typed");
    // Two entries, one for the dialog and one for the input, both noted on this thread although
    // the worker asked.
    EXPECT_EQ(service->threads, (std::vector<QThread *>{QThread::currentThread(), QThread::currentThread()}));

    // This thread runs no events meanwhile.
    QThread *plainThread = nullptr;
    // Without AskOnProgramThread the call stays on the worker, so the join below ends although no
    // events are processed.
    std::thread plain([&] {
        plainThread = QThread::currentThread();
        Messages().messageDlg("Alone?", MsgDlgType::Confirmation, mbYes | mbNo);
    });
    plain.join();
    // The two earlier questions and this one. The thread pointer is only compared, as its thread
    // has ended by now.
    EXPECT_EQ(service->threads.size(), 3u);
    EXPECT_EQ(service->threads.back(), plainThread);
    setMessageService(std::move(previous));
}
