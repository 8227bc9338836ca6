#include "platform/core/MessageService.h"

#include <gtest/gtest.h>

using namespace orv;

TEST(MessageService, RecorderRecordsAndAnswersFromItsQueue)
{
    ScopedMessageRecorder rec;
    rec->pushAnswer(mrNo);
    EXPECT_EQ(Messages().messageDlg("Delete it?", MsgDlgType::Confirmation, mbYes | mbNo, 12), mrNo);
    // No queued answer: the first affirmative button.
    EXPECT_EQ(Messages().messageDlg("Again?", MsgDlgType::Confirmation, mbYes | mbNo), mrYes);
    EXPECT_EQ(Messages().messageBox("Retry?", "Caption", MB_RETRYCANCEL | MB_ICONWARNING), mrRetry);
    Messages().showMessage("Done");

    ASSERT_EQ(rec->shown().size(), 4u);
    const ShownMessage &first = rec->shown()[0];
    EXPECT_EQ(first.kind, ShownMessage::Dialog);
    EXPECT_EQ(first.type, MsgDlgType::Confirmation);
    EXPECT_EQ(first.buttons, mbYes | mbNo);
    EXPECT_EQ(first.helpContext, 12);
    EXPECT_EQ(first.result, mrNo);
    EXPECT_EQ(rec->shown()[2].caption, "Caption");
    EXPECT_EQ(rec->shown()[2].buttons, mbRetry | mbCancel);
    EXPECT_EQ(rec->texts(), (QStringList{"Delete it?", "Again?", "Retry?", "Done"}));
}

TEST(MessageService, InputsAndFileDialogs)
{
    ScopedMessageRecorder rec;
    rec->pushInput(QStringLiteral("New Drawer"));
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
    EXPECT_TRUE(Messages().getSaveFileName("Save", "/tmp", "*.pdf").isEmpty());
}

TEST(MessageService, WaitWindowNests)
{
    ScopedMessageRecorder rec;
    Messages().beginWait("Copying");
    Messages().beginWait("Inner");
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
