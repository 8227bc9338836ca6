// The shared small dialogs: list save, quantity, description and comments.
#include "areas/Listsave.h"
#include "areas/MTCom1.h"
#include "areas/MTQuant.h"
#include "areas/dDescription.h"

#include "controls/ModalRunner.h"
#include "estimate/tests/EstimateTestTables.h"
#include "platform/core/MessageService.h"
#include "printing/Mtprtq.h"
#include "foundation/WindowRoutines.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

using namespace orv::test;

// Runs the next modal dialog through `work` instead of a modal loop.
class ModalScope {
public:
    // SetModalRunner hands back the runner it replaces, which is kept for the destructor. Scopes
    // can therefore nest as long as they end in reverse order. The int returned by `work` takes
    // the place of the modal loop's result.
    explicit ModalScope(std::function<int(QDialog &)> work) : m_previous(orv::controls::SetModalRunner(std::move(work))) {}
    ~ModalScope() { orv::controls::SetModalRunner(m_previous); }

private:
    orv::controls::ModalRunner m_previous;
};

// The form is sized on show, so each case needs a fresh one. With the designed prompts the margin
// of ScaleX(22) is added to the design width; with Message2 fixed at 400 the prompt decides,
// giving 400 + ScaleX(22).
TEST(ListSaveFormTest, ShowWidensTheFormPastTheWiderPrompt)
{
    {
        TListSaveForm form;
        const int design = form.width();
        form.show();
        EXPECT_EQ(form.width(), design + ScaleX(22));
        EXPECT_EQ(form.Message1->width(), form.width());
    }
    TListSaveForm form;
    form.Message2->setFixedWidth(400);
    form.show();
    EXPECT_EQ(form.width(), 400 + ScaleX(22));
}

// A QDialog that was never closed already reports Rejected, so the result alone can't tell an
// ignored double click from a cancelled form. The visibility check does: the form must stay open
// when accepting is not enabled.
TEST(ListSaveFormTest, DoubleClickAcceptsOnlyWhenEnabled)
{
    for (const bool enabled : {false, true}) {
        TListSaveForm form;
        form.List1->show();
        form.List1->addItems({QStringLiteral("Kitchen macro"), QStringLiteral("Bath macro")});
        if (enabled)
            form.EnableDblClickAccept();
        form.show();
        form.List1DblClick();
        EXPECT_EQ(form.result(), enabled ? int(QDialog::Accepted) : int(QDialog::Rejected)) << enabled;
        EXPECT_EQ(form.isVisible(), !enabled);
    }
}

// An entry is one string with a tab between its columns. The labels act as column headings: they
// start at 4 and 124 from the list's left edge, 120 scaled units apart, and have to move along
// with the columns. SelectedEntry must return the whole string, tab included, not just the first
// column.
TEST(ListSaveFormTest, TabbedListShowsTwoColumnsAndHidesTheOthers)
{
    TListSaveForm form;
    form.UseTabbedList();
    form.RkTabbedListBox1->AddEntry(QStringLiteral("Standard\tTen percent on everything"));
    EXPECT_EQ(form.size(), ScaledSize(332, 332));
    form.show();
    EXPECT_EQ(form.size(), ScaledSize(332, 332) + QSize(ScaleX(22), 0));
    EXPECT_FALSE(form.cb->isVisible());
    EXPECT_FALSE(form.List1->isVisible());
    EXPECT_TRUE(form.Label1->isVisible());
    EXPECT_EQ(form.RkTabbedListBox1->width(), ScaleX(230));
    EXPECT_EQ(form.Label1->x(), form.RkTabbedListBox1->x() + ScaleX(4));
    EXPECT_EQ(form.Label2->x(), form.RkTabbedListBox1->x() + ScaleX(124));
    EXPECT_EQ(form.RkTabbedListBox1->y(), form.Label1->y() + form.Label1->height() + ScaleY(2));
    form.RkTabbedListBox1->setCurrentItem(form.RkTabbedListBox1->topLevelItem(0));
    EXPECT_EQ(form.RkTabbedListBox1->SelectedEntry(), QStringLiteral("Standard\tTen percent on everything"));
}

TEST(AskQuantityTest, CaptionLabelAndAnswer)
{
    // An empty suffix leaves the caption without a dash. "(3)" checks that parentheses are read as
    // a minus sign, giving -3.
    struct Case {
        const char *suffix;
        const char *typed;
        const char *caption;
        double result;
    } cases[] = {
        {"", "12.5", "Enter Quantity", 12.5},
        {"Carpet", "(3)", "Enter Quantity - Carpet", -3},
    };
    for (const Case &c : cases) {
        QString caption, label, shownDefault;
        // This stands in for the user while AskQuantity waits: it reads the dialog, types the
        // answer and presses the button, whose result becomes the modal result. The texts are
        // copied out so they can be checked after the call. The cast relies on AskQuantity showing
        // a TForm_MTQuant.
        ModalScope modal([&](QDialog &d) {
            auto &form = static_cast<TForm_MTQuant &>(d);
            caption = form.windowTitle();
            label = form.Label1->text();
            shownDefault = form.tnedit1->text();
            form.tnedit1->setText(QLatin1String(c.typed));
            form.BitBtn1->click();
            return form.result();
        });
        // The 2 selects the unit, which the label shows as SF, and the 4 is the quantity offered
        // before anything is typed.
        EXPECT_DOUBLE_EQ(AskQuantity(QLatin1String(c.suffix), 2, QStringLiteral("Drywall"), 4), c.result);
        EXPECT_EQ(caption, QLatin1String(c.caption));
        EXPECT_EQ(label, QStringLiteral("Enter SF of Drywall :"));
        EXPECT_EQ(shownDefault, QStringLiteral("4"));
    }
}

// Two kinds of bad input are told apart: text that is no number is refused silently, while zero
// asks for confirmation and may still be accepted.
TEST(AskQuantityTest, LettersKeepTheDialogOpenAndZeroIsConfirmed)
{
    orv::ScopedMessageRecorder messages;
    TForm_MTQuant form;
    form.show();
    form.tnedit1->setText(QStringLiteral("abc"));
    form.BitBtn1->click();
    EXPECT_TRUE(form.isVisible());
    EXPECT_TRUE(messages->texts().isEmpty());

    form.tnedit1->setText(QStringLiteral("0"));
    // The answer has to be queued before the click, because the message is raised and answered
    // inside it. Cancel returns to the open dialog; the Ok queued later lets the same zero
    // through.
    messages->pushAnswer(orv::mrCancel);
    form.BitBtn1->click();
    EXPECT_TRUE(form.isVisible());
    EXPECT_EQ(messages->texts(), QStringList{QStringLiteral("There is no QUANTITY entered.")});

    messages->pushAnswer(orv::mrOk);
    form.BitBtn1->click();
    EXPECT_FALSE(form.isVisible());
    EXPECT_EQ(form.result(), int(orv::mrOk));
    // Escape does not close it.
    form.show();
    // Qt routes the Escape key of a dialog to reject(), so calling it directly covers the key. The
    // form was shown again because the accepted zero had closed it.
    form.reject();
    EXPECT_TRUE(form.isVisible());
}

TEST(DescriptionDialogTest, RefusesTheThirtyFirstCharacter)
{
    TdlgDescription dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Description Dialog"));
    dialog.show();
    dialog.edtDescription->setFocus();
    // Sends 31 separate key presses, so the limit is met while typing: the first 30 characters
    // stay and the last one is dropped.
    QTest::keyClicks(dialog.edtDescription, QString(31, QLatin1Char('x')));
    EXPECT_EQ(dialog.edtDescription->text().size(), 30);
}

// Starts with one posted row that is already back in edit state, the state in which the comment
// dialog receives its record.
class CommentDialogTest : public ::testing::Test {
protected:
    TempDir dir;
    orv::db::Table areas;
    void SetUp() override
    {
        openClaimTable(areas, dir.path(), "Areas.db");
        appendRow(areas, {{"UniqueTransaction", 1}, {"Notes", QStringLiteral("old notes")}});
        areas.edit();
    }
    // Reads through a second table object, so it sees what was posted to the file and not the edit
    // buffer of `areas`. That difference is what separates Done from Cancel.
    QString stored()
    {
        orv::db::Table t(dir.path(), QStringLiteral("Areas.db"));
        t.open();
        return t.fieldByName(QStringLiteral("Notes"))->asString();
    }
};

TEST_F(CommentDialogTest, DonePostsAndCancelDropsTheChangeBothLeaveTheRecordInEdit)
{
    struct Case {
        // A pointer to member lets one loop body press either button on a dialog that is created
        // anew for each case.
        QPushButton *TMTCom1::*button;
        const char *stored;
    } cases[] = {{&TMTCom1::BitBtn1, "new notes"}, {&TMTCom1::BitBtn2, "old notes"}};
    for (const Case &c : cases) {
        // Puts the old text back, since the Done case has stored "new notes" and would otherwise
        // leave the Cancel case with the wrong starting value.
        editRow(areas, {{"Notes", QStringLiteral("old notes")}});
        areas.edit();
        TMTCom1 dialog;
        dialog.SetEditField(QStringLiteral("Notes"));
        dialog.SetDataSet(&areas);
        dialog.show();
        EXPECT_EQ(dialog.DBMemo1->toPlainText(), QStringLiteral("old notes"));
        dialog.DBMemo1->setPlainText(QStringLiteral("new notes"));
        (dialog.*c.button)->click();
        EXPECT_FALSE(dialog.isVisible());
        // The caller goes on editing the area after the dialog closes, so Done has to post and
        // then reopen the edit, and Cancel has to undo the text without leaving edit state. The
        // file and the record in hand must agree either way.
        EXPECT_EQ(areas.state(), orv::db::DataSetState::Edit);
        EXPECT_EQ(stored(), QLatin1String(c.stored));
        EXPECT_EQ(areas.fieldByName(QStringLiteral("Notes"))->asString(), QLatin1String(c.stored));
        areas.cancel();
    }
}

TEST_F(CommentDialogTest, CapsTheTextAtFourHundredFiftyCharacters)
{
    TMTCom1 dialog;
    dialog.SetEditField(QStringLiteral("Notes"));
    dialog.SetDataSet(&areas);
    dialog.show();
    // QPlainTextEdit has no length limit of its own, so the dialog has to cut the text itself,
    // also when it is set from code as here: 460 characters go in and kCommentMaxLength remain.
    dialog.DBMemo1->setPlainText(QString(460, QLatin1Char('a')));
    EXPECT_EQ(dialog.DBMemo1->toPlainText().size(), kCommentMaxLength);
}

// Used as a plain message box, the dialog gets no data set and no edit field, so both buttons must
// close it without touching a record. Swapping DBMemo1 for Memo1 before show() is what selects
// this use.
TEST(CommentDialogLayoutTest, MessageOnlyClosesWithEitherButtonAndLaysItselfOut)
{
    for (QPushButton *TMTCom1::*button : {&TMTCom1::BitBtn1, &TMTCom1::BitBtn2}) {
        TMTCom1 dialog;
        dialog.setWindowTitle(QStringLiteral("Warning"));
        dialog.DBMemo1->hide();
        dialog.Memo1->show();
        dialog.Memo1->setPlainText(QStringLiteral("Read this."));
        dialog.show();
        EXPECT_EQ(dialog.size(), ScaledSize(330, 247));
        EXPECT_EQ(dialog.BitBtn1->x(), dialog.width() / 2 - dialog.BitBtn1->width() / 2);
        (dialog.*button)->click();
        EXPECT_FALSE(dialog.isVisible());
        EXPECT_EQ(dialog.Memo1->toPlainText(), QStringLiteral("Read this."));
    }
    // With the check box shown the caller's layout stays.
    TMTCom1 dialog;
    dialog.resize(500, 400);
    // The check box has to be shown before the dialog is, because the layout is decided on show.
    // Size and button position are set to values the automatic layout would not give, so an
    // unwanted layout would be noticed.
    dialog.CheckBox1->show();
    dialog.BitBtn1->move(7, 300);
    dialog.show();
    EXPECT_EQ(dialog.size(), QSize(500, 400));
    EXPECT_EQ(dialog.BitBtn1->pos(), QPoint(7, 300));
}

} // namespace
