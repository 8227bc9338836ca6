/*
 * Checks the message boxes and small dialogs that are built in code. A recorder takes the place of
 * the screen for boxes and text prompts: answers or inputs are queued beforehand, and the text,
 * type and buttons are read back from what it recorded. The audit and comment dialogs are real
 * widgets, created without a parent and inspected through their members.
 */
#include "foundation/MessageRoutines.h"
#include "foundation/ProductHooks.h"
#include "foundation/RuntimeDialogs.h"
#include "platform/core/MessageService.h"
#include "platform/testsupport/TestSupport.h"
#include "foundation/WindowRoutines.h"

#include <QCheckBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

using orv::MsgDlgType;

namespace {

TEST(MessageRoutines, StandardBoxes)
{
    orv::ScopedMessageRecorder rec;
    // The maker's name in the exception text comes from this hook. Hooks are global, so they are
    // emptied again below before the results are read.
    SetProductHooks({[] { return QStringLiteral("Maker Inc."); }, nullptr});
    ShowNotImplemented("Printing");
    ShowUnexpectedException("Division by zero");
    DebugError("More then one Adjuster was in database");
    DebugTrace("trace");
    SetProductHooks({});

    // Four calls but two boxes: DebugError and DebugTrace show the user nothing.
    ASSERT_EQ(rec->shown().size(), 2u);
    EXPECT_EQ(rec->shown()[0].text, "Feature Not Implemented Yet.\nPrinting");
    EXPECT_EQ(rec->shown()[0].type, MsgDlgType::Information);
    EXPECT_EQ(rec->shown()[1].text, "Unexpected Exception\nDivision by zero\nPlease Notify Maker Inc.");
    EXPECT_EQ(rec->shown()[1].type, MsgDlgType::Error);
}

TEST(MessageRoutines, YesNoShortcuts)
{
    orv::ScopedMessageRecorder rec;
    rec->pushAnswer(orv::mrNo);
    // The result is a Windows button number, 7 for No and 6 for Yes. The two texts are joined by a
    // space even when the second is empty, hence "Delete " with a trailing blank.
    EXPECT_EQ(ConfirmYesNo("Delete", ""), 7);
    EXPECT_EQ(rec->shown()[0].text, "Delete ");
    EXPECT_EQ(rec->shown()[0].type, MsgDlgType::Confirmation);
    EXPECT_EQ(rec->shown()[0].buttons, unsigned(orv::mbYes | orv::mbNo));

    // The flags are the Windows icon values and are compared whole: 36, which is 32 plus the
    // Yes/No button flag 4, is not taken for a question and falls back to Warning, as 0 does.
    struct Case {
        int flag;
        MsgDlgType type;
    } cases[] = {{16, MsgDlgType::Error},       {32, MsgDlgType::Confirmation}, {48, MsgDlgType::Warning},
                 {64, MsgDlgType::Information}, {36, MsgDlgType::Warning},      {0, MsgDlgType::Warning}};
    for (const Case &c : cases) {
        rec->clear();
        // No answer is queued here, and the box returns 6 for Yes. The third text never reaches
        // the message.
        EXPECT_EQ(MessageBoxDlg("Keep", "going?", "ignored", c.flag, 0), 6);
        EXPECT_EQ(rec->shown()[0].text, "Keep going?");
        EXPECT_EQ(rec->shown()[0].type, c.type) << c.flag;
    }
}

TEST(RuntimeDialogs, InputTextDialog)
{
    orv::ScopedMessageRecorder rec;
    QString text = "old";
    // With no input queued the prompt counts as cancelled, and the caller's text must stay
    // untouched.
    EXPECT_FALSE(InputTextDialog("Name", "Enter the name:", text)); // cancelled
    EXPECT_EQ(text, "old");
    rec->pushInput(QStringLiteral("new"));
    EXPECT_TRUE(InputTextDialog("Name", "Enter the name:", text));
    EXPECT_EQ(text, "new");
    // Index 1, because the cancelled prompt was recorded as well.
    EXPECT_EQ(rec->shown()[1].caption, "Name");
    EXPECT_EQ(rec->shown()[1].text, "Enter the name:");
}

TEST(RuntimeDialogs, AuditMessageDialog)
{
    std::unique_ptr<TAuditMessageDialog> d(CreateAuditMessageDialog(nullptr));
    EXPECT_FALSE(d->isVisible());
    EXPECT_EQ(d->windowTitle(), "Audit Message");
    EXPECT_EQ(d->size(), ScaledSize(400, 270));
    EXPECT_TRUE(d->MessageLabel->wordWrap());
    EXPECT_TRUE(d->AlwaysShowCheck->isChecked());
    EXPECT_EQ(d->AlwaysShowCheck->text(), "Always Show this Message in this claim");
    // The button is found by its object name, so renaming the object breaks this lookup even if
    // the caption stays the same.
    auto *ignore = d->findChild<QPushButton *>("IgnoreButton");
    ASSERT_NE(ignore, nullptr);
    EXPECT_EQ(ignore->text(), "Ignore Warning");
    // Centred on the first quarter of the width.
    EXPECT_LE(std::abs(ignore->geometry().center().x() - d->width() / 4), 1);
    d->show();
    // Ignoring the warning closes the dialog as accepted, which is how a caller learns that the
    // user wants to go on.
    ignore->click();
    EXPECT_EQ(d->result(), QDialog::Accepted);
}

TEST(RuntimeDialogs, CommentPicker)
{
    orv::test::TempDir dir;
    orv::ScopedMessageRecorder rec;
    // Without the file there is no dialog at all: the user gets one error and the caller a null
    // pointer it must check for.
    EXPECT_EQ(CreateCommentPickerDialog(nullptr, dir.file("missing.txt")), nullptr);
    ASSERT_EQ(rec->texts().size(), 1);
    EXPECT_EQ(rec->texts()[0],
              "File \"" + dir.file("missing.txt") + "\"\r\ndoes not exists, please contact Orvane Support.");
    EXPECT_EQ(rec->shown()[0].type, MsgDlgType::Error);

    // The lines are out of order on purpose. The list sorts them, so "broken window", last in the
    // file, ends up in row 1.
    orv::test::writeFile(dir.file("comments.txt"), "water damage\r\nAttic leak\r\nbroken window\r\n");
    std::unique_ptr<TCommentPickerDialog> d(CreateCommentPickerDialog(nullptr, dir.file("comments.txt")));
    ASSERT_NE(d, nullptr);
    EXPECT_EQ(d->windowTitle(), "Comments");
    ASSERT_EQ(d->CommentList->count(), 3);
    EXPECT_EQ(d->CommentList->item(0)->text(), "Attic leak");
    EXPECT_EQ(d->CommentList->item(2)->text(), "water damage");
    // Nothing is preselected, and without a selection the result is an empty text.
    EXPECT_EQ(d->selectedComment(), "");
    d->CommentList->setCurrentRow(1);
    EXPECT_EQ(d->selectedComment(), "broken window");
}

} // namespace
