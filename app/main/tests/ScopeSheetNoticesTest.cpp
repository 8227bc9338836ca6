// The scope sheet's notices are the claim advisories' screens.
#include "app/main/ScopeSheetNotices.h"

#include "controls/ModalRunner.h"
#include "foundation/tests/DataRootFixture.h"
#include "platform/core/MessageService.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/testsupport/TestSupport.h"
#include "scope/Fpvss.h"
#include "settlement/AuditMsg_Form.h"
#include "settlement/FloodInfo.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTextEdit>

#include <gtest/gtest.h>

namespace {

// Exercises the scope sheet's registered screens through the slots that the sheet calls, with a
// modal runner standing in for the user: it records what each dialog holds and returns the button
// pressed. The data root, the slot registry and the runner outlive the test, so each is replaced
// at the start and put back at the end.
TEST(ScopeSheetNotices, AuditNoticeAndFloodAdvisoryAnswerThePick)
{
    orv::test::TempDir dir;
    const QString root = dir.file(QStringLiteral("root"));
    orv::test::copyNewDataRoot(root);
    orv::test::pointDataRootAt(root);
    {
        orv::db::Table advisories(root, QStringLiteral("Advisory.db"));
        advisories.open();
        advisories.append();
        // Both auditMessage calls below pass this UID, 41, and the first expects this row's text
        // in the notice.
        advisories.fieldByName(QStringLiteral("UID"))->setAsInteger(41);
        advisories.fieldByName(QStringLiteral("Advisory"))->setAsString(QStringLiteral("Check the drywall"));
        advisories.post();
    }
    // A copy, not a reference, since the registration on the next line writes to the registry
    // itself.
    const TScopeSheetScreens saved = ScopeSheetScreens();
    RegisterScopeSheetNotices();
    struct Shown {
        QString text, ok, cancel;
        bool single = false;
    } shown;
    int floodCode = 0;
    // Captured by reference, so setting it to Accepted later changes the reply of the runner
    // already installed.
    int answer = QDialog::Rejected;
    auto previous = orv::controls::SetModalRunner([&](QDialog &d) {
        if (auto *notice = dynamic_cast<TFrm_AuditMessage *>(&d)) {
            // isHidden tells whether the button itself was hidden, which holds even while its
            // dialog is not on screen; isVisible would be false then.
            shown = {notice->DBWPRichText1->toPlainText(), notice->BitBtn1->text(), notice->BitBtn2->text(),
                     !notice->BitBtn3->isHidden()};
            // The cleared box must come back through `always`, which starts as true and is
            // expected false after the call.
            notice->CheckBox1->setChecked(false);
            return answer;
        }
        if (auto *flood = dynamic_cast<TForm_FloodInfo *>(&d)) {
            floodCode = flood->FloodCode;
            return int(orv::mrYes);
        }
        return int(orv::mrCancel);
    });
    bool always = true;
    EXPECT_FALSE(ScopeSheetScreens().auditMessage(nullptr, 41, false, always));
    EXPECT_EQ(shown.text, QStringLiteral("Check the drywall"));
    EXPECT_EQ(shown.ok, QStringLiteral("Ignore Advisory"));
    EXPECT_EQ(shown.cancel, QStringLiteral("Delete Item"));
    EXPECT_FALSE(shown.single);
    EXPECT_FALSE(always);
    answer = QDialog::Accepted;
    // With true as the third argument the third button is offered, where false kept it hidden.
    EXPECT_TRUE(ScopeSheetScreens().auditMessage(nullptr, 41, true, always));
    EXPECT_TRUE(shown.single);
    EXPECT_TRUE(ScopeSheetScreens().floodInfo(nullptr, 3));
    EXPECT_EQ(floodCode, 3);
    // The Tools menu's "Construction Calculators" opens the list of calculators.
    QString calculators;
    // The returned runner is dropped here, because `previous` already holds the one to restore.
    orv::controls::SetModalRunner([&](QDialog &d) {
        calculators = d.objectName();
        return int(orv::mrCancel);
    });
    ASSERT_TRUE(ScopeSheetScreens().constructionCalculators);
    ScopeSheetScreens().constructionCalculators(nullptr);
    EXPECT_EQ(calculators, QStringLiteral("Form_MTCalcLT"));
    // The sheet's search opens the line item search with the text typed on the sheet.
    QString searched;
    orv::controls::SetModalRunner([&](QDialog &d) {
        calculators = d.objectName();
        // Without an Edit1 in the dialog `searched` stays empty, and the comparison with "vent"
        // fails.
        if (auto *primary = d.findChild<QLineEdit *>(QStringLiteral("Edit1")))
            searched = primary->text();
        return int(orv::mrCancel);
    });
    ASSERT_TRUE(ScopeSheetScreens().lineItemSearch);
    int level = 0, treeIndex = 0;
    // The runner cancels, so the search reports that nothing was picked.
    EXPECT_FALSE(ScopeSheetScreens().lineItemSearch(nullptr, QStringLiteral("vent"), level, treeIndex));
    EXPECT_EQ(calculators, QStringLiteral("Form_FindRep"));
    EXPECT_EQ(searched, QStringLiteral("vent"));
    // The override screen and the user's own items are registered.
    EXPECT_TRUE(ScopeSheetScreens().overrideForm);
    // These slots are only tested for being filled; their screens are not opened.
    EXPECT_TRUE(ScopeSheetScreens().customItemEntry);
    EXPECT_TRUE(ScopeSheetScreens().myDbItems);
    EXPECT_TRUE(ScopeSheetScreens().specViewer);
    EXPECT_TRUE(ScopeSheetScreens().globalEdit);
    orv::controls::SetModalRunner(previous);
    ScopeSheetScreens() = saved;
    orv::test::pointDataRootAt(QString());
}

} // namespace
