/*
 * Checks the audit message and the flood advisory dialogs through their widgets, texts and
 * results. SetUp makes a new data root and adds advisories 1 and 8 to its Advisory.db, from which
 * the audit dialog takes its text. Dialogs are shown with show() and answered by clicking a
 * button, so nothing waits for a user; where the tested code runs the dialog itself, a replaced
 * modal runner does the same. The recorder collects the messages raised meanwhile.
 */
#include "settlement/AuditMsg_Form.h"
#include "settlement/FloodInfo.h"

#include "appcore/ProgInfo.h"
#include "controls/ModalRunner.h"
#include "foundation/DataRoot.h"
#include "foundation/tests/DataRootFixture.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/testsupport/TestSupport.h"
#include "foundation/WindowRoutines.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTextEdit>
#include <gtest/gtest.h>

namespace {

class SettlementDialogsTest : public ::testing::Test {
protected:
    orv::test::TempDir dir;
    QString root;
    orv::ScopedMessageRecorder rec;

    void SetUp() override
    {
        root = dir.file(QStringLiteral("root"));
        orv::test::copyNewDataRoot(root);
        // The audit dialog finds Advisory.db through the data root, so this has to be set before a
        // dialog is constructed.
        orv::test::pointDataRootAt(root);
        orv::db::Table advisories(root, QStringLiteral("Advisory.db"));
        advisories.open();
        for (const auto &[id, text] : {std::pair{1, "first advisory"}, std::pair{8, "review the audit"}}) {
            advisories.append();
            advisories.fieldByName(QStringLiteral("UID"))->setAsInteger(id);
            advisories.fieldByName(QStringLiteral("Advisory"))->setAsString(QLatin1String(text));
            advisories.post();
        }
    }
    // The temporary folder goes away with the fixture, so the data root must not keep pointing at
    // it.
    void TearDown() override { orv::test::pointDataRootAt(QString()); }
};

TEST_F(SettlementDialogsTest, TheAuditMessageShowsTheAdvisoryAndItsButtons)
{
    TFrm_AuditMessage d;
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Audit Message"));
    EXPECT_EQ(d.size(), ScaledSize(609, 372));
    d.LocateAdvisory(8);
    // Lookups by object name stand beside uses of the members, so a widget's object name has to
    // stay equal to its member name.
    EXPECT_EQ(d.findChild<QTextEdit *>(QStringLiteral("DBWPRichText1"))->toPlainText(), QStringLiteral("review the audit"));
    EXPECT_TRUE(d.DBWPRichText1->isReadOnly());
    EXPECT_FALSE(d.findChild<QLabel *>(QStringLiteral("Image1"))->pixmap().isNull());
    EXPECT_EQ(d.findChild<QPushButton *>(QStringLiteral("BitBtn1"))->text(), QStringLiteral("Remove Trades"));
    EXPECT_EQ(d.findChild<QPushButton *>(QStringLiteral("BitBtn2"))->text(), QStringLiteral("Ignore Advisory"));
    // isHidden() tells whether the widget itself was hidden. Before the dialog is shown,
    // isVisible() would be false for its other children too.
    EXPECT_TRUE(d.findChild<QPushButton *>(QStringLiteral("BitBtn3"))->isHidden());
    auto *check = d.findChild<QCheckBox *>(QStringLiteral("CheckBox1"));
    EXPECT_TRUE(check->isHidden());
    EXPECT_TRUE(check->isChecked());

    // The check box has to be shown before the dialog, because Label2 follows its state when the
    // dialog appears.
    d.CheckBox1->show();
    d.show();
    EXPECT_EQ(d.findChild<QLabel *>(QStringLiteral("Label1"))->text(), GetProductName(true));
    EXPECT_FALSE(d.findChild<QLabel *>(QStringLiteral("Label2"))->isHidden());
    EXPECT_EQ(d.Label2->text(), QStringLiteral("Always Show this Message in this claim"));
    d.BitBtn2->click();
    // The result tells the caller the answer: ignoring the advisory rejects the dialog, removing
    // the trades accepts it.
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_TRUE(rec->texts().isEmpty());
}

TEST_F(SettlementDialogsTest, AHiddenCheckBoxHidesItsLabelToo)
{
    TFrm_AuditMessage d;
    d.LocateAdvisory(1);
    d.show();
    EXPECT_TRUE(d.Label2->isHidden());
    d.BitBtn1->click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

TEST_F(SettlementDialogsTest, TheAreaEntryNoticeHasOnlyItsCloseButton)
{
    bool shown = false;
    // ShowAdvisoryNotice runs its dialog modally, which would block the test. This runner shows
    // the dialog, inspects it, presses the one button left and hands back the result.
    const auto previous = orv::controls::SetModalRunner([&shown](QDialog &d) {
        auto &notice = static_cast<TFrm_AuditMessage &>(d);
        d.show();
        shown = true;
        EXPECT_EQ(notice.DBWPRichText1->toPlainText(), QStringLiteral("review the audit"));
        EXPECT_TRUE(notice.CheckBox1->isHidden());
        EXPECT_TRUE(notice.Label2->isHidden());
        EXPECT_TRUE(notice.BitBtn1->isHidden());
        EXPECT_TRUE(notice.BitBtn2->isHidden());
        EXPECT_FALSE(notice.BitBtn3->isHidden());
        notice.BitBtn3->click();
        return d.result();
    });
    ShowAdvisoryNotice(nullptr, 8);
    // The runner refers to the local variable shown, so it must be replaced before this function
    // returns.
    orv::controls::SetModalRunner(previous);
    // Without this check the test would pass if no dialog was run, since the expectations above
    // sit inside the runner.
    EXPECT_TRUE(shown);
}

TEST_F(SettlementDialogsTest, AMissingAdvisoryIsSaidAndTheTableStaysWhereItWas)
{
    TFrm_AuditMessage d;
    d.LocateAdvisory(8);
    // Advisory 42 is not among those added, so the lookup fails and the dialog keeps the text of
    // advisory 8. The first lookup raises no message, which is why exactly one is expected.
    d.LocateAdvisory(42);
    EXPECT_EQ(rec->texts(), QStringList{QStringLiteral("Unable to locate Advisory ID")});
    EXPECT_EQ(rec->shown().back().type, orv::MsgDlgType::Error);
    EXPECT_EQ(d.DBWPRichText1->toPlainText(), QStringLiteral("review the audit"));
}

TEST_F(SettlementDialogsTest, WithoutTheAdvisoryTableTheDialogCannotBeMade)
{
    orv::db::Table(root, QStringLiteral("Advisory.db")).close();
    // The removal has to succeed, or the constructor would find the table and the next check would
    // say nothing.
    ASSERT_TRUE(QFile::remove(ResolvePath(root, QStringLiteral("Advisory.db"))));
    EXPECT_ANY_THROW(TFrm_AuditMessage d);
}

struct FloodLineCase {
    int code;
    const char *line;
};

TEST_F(SettlementDialogsTest, TheFloodAdvisoryNamesTheCoverageOfItsCodeAndCannotBeClosedFromTheTitleBar)
{
    // Codes 1 to 4 have a line of their own; 0 and 7 lie on either side of that range and get the
    // general line.
    const FloodLineCase cases[] = {
        {1, "Repair Item May Not Be Covered for Flood"},
        {2, "Repair Item May Not Be Covered In Basements for Flood"},
        {3, "Repair Item May Not Be Covered In Elevated Structures for Flood"},
        {4, "Repair Item May Not Be Covered In Basements / Elevated Structures for Flood"},
        {0, "Repair line item may not be covered in Basement or Elevated Structure for Flood."},
        {7, "Repair line item may not be covered in Basement or Elevated Structure for Flood."},
    };
    for (const FloodLineCase &c : cases) {
        SCOPED_TRACE(c.code);
        TForm_FloodInfo d;
        // The code has to be set before show(), since the line is expected to be in place right
        // after it.
        d.FloodCode = c.code;
        d.show();
        EXPECT_EQ(d.findChild<QLabel *>(QStringLiteral("Label2"))->text(), QLatin1String(c.line));
        // Without a close button in the title bar the user has to answer with Yes or No.
        EXPECT_FALSE(d.windowFlags().testFlag(Qt::WindowCloseButtonHint));
        EXPECT_FALSE(d.windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
        // Code 3 answers No and the other codes Yes, so both buttons and both results are covered.
        d.findChild<QPushButton *>(c.code == 3 ? QStringLiteral("Btn_No") : QStringLiteral("Btn_Yes"))->click();
        EXPECT_EQ(d.result(), c.code == 3 ? int(orv::mrNo) : int(orv::mrYes));
        EXPECT_FALSE(d.isVisible());
    }
    TForm_FloodInfo d;
    EXPECT_EQ(d.Btn_Yes->text(), QStringLiteral("Ignore Advisory"));
    EXPECT_EQ(d.Btn_No->text(), QStringLiteral("Delete Item"));
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Flood Advisory"));
}

} // namespace
