// The contents inventory values: what is typed waits in the estimate row's pending edit.
#include "contents/ContInventory.h"

#include "areas/tests/AreaFixture.h"
#include "controls/XxDBNum.h"
#include "platform/db/Field.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

using namespace orv::test;

class ContInventoryTest : public AreaFixture {};

TEST_F(ContInventoryTest, TypedValuesWaitInTheEstimateRowForTheEstimateScreenToPost)
{
    TFrm_ContInventory dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Contents Inventory "));
    EXPECT_TRUE(dialog.Label1->text().startsWith(QStringLiteral("You must enter values for the Contents Inventory \r\n")));
    QLineEdit *rcv = dialog.EditRCV->GetEditBox();
    rcv->setText(QStringLiteral("1500"));
    // QLineEdit::setText does not emit textEdited, so the signal of real typing is sent by hand.
    emit rcv->textEdited(rcv->text());
    dialog.BitBtn1->click();
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    // OK has put 1500 into the row but not posted it: the row stays in Edit until the post below.
    EXPECT_EQ(estimate->state(), orv::db::DataSetState::Edit);
    EXPECT_DOUBLE_EQ(estimate->fieldByName("EstUppRCV")->asFloat(), 1500);
    estimate->post();
    // A second table object reads the value from the file, not from the first one's pending edit.
    orv::db::Table again(claimDir, "Estimate.db");
    again.open();
    EXPECT_DOUBLE_EQ(again.fieldByName("EstUppRCV")->asFloat(), 1500);
    EXPECT_DOUBLE_EQ(again.fieldByName("EstUppACV")->asFloat(), 0);
}

TEST_F(ContInventoryTest, OkWithoutTypingLeavesTheRowAlone)
{
    TFrm_ContInventory dialog;
    dialog.BitBtn1->click();
    // Browse shows that OK began no edit, so there is nothing for a later post to write.
    EXPECT_EQ(estimate->state(), orv::db::DataSetState::Browse);
}

} // namespace
