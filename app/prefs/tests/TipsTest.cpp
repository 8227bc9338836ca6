// The tip of the day and the tip editor.

#include "app/prefs/Form_MTTips.h"
#include "app/prefs/tests/PrefsFixture.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/UserPrefs.h"
#include "foundation/tests/DataRootFixture.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageService.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "foundation/WindowRoutines.h"

#include <QPlainTextEdit>
#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Starts each test with an empty tips table in its own data root, so a test sees only the rows it
// adds through addTip.
class TipsTest : public PrefsFixture {
protected:
    void SetUp() override
    {
        // The base has to run first: it copies the data root and points the program at the copy,
        // so the deletes below work on this test's own table.
        PrefsFixture::SetUp();
        orv::db::Table t(QLatin1String(kDataRootAlias), "MTTIPS.DB");
        t.open();
        // The copied table may bring rows of its own. Deleting the first one until none is left
        // needs no count and does nothing on an empty table.
        while (!t.isEmpty()) {
            t.first();
            t.deleteRecord();
        }
    }
    // Opens the table anew for each row and posts it before returning, so a window created later
    // finds it. The source is made from the text: "one" gets "Source of one".
    void addTip(int order, const QString &text, bool kvw = true)
    {
        orv::db::Table t(QLatin1String(kDataRootAlias), "MTTIPS.DB");
        t.open();
        t.append();
        t.fieldByName("Order")->setAsInteger(order);
        t.fieldByName("Tip")->setValue(text);
        t.fieldByName("Source")->setValue("Source of " + text);
        t.fieldByName("KVW")->setValue(kvw);
        t.post();
    }
    static QString shown(TForm_MTTips &w) { return w.findChild<QPlainTextEdit *>("Memo1")->toPlainText(); }
    static void press(QWidget &w, const char *name) { w.findChild<QPushButton *>(QLatin1String(name))->click(); }
    void threeTips()
    {
        addTip(1, "one");
        addTip(2, "two");
        addTip(3, "three");
    }
};

TEST_F(TipsTest, TheWindowLooksAsItShould)
{
    addTip(1, "one");
    TForm_MTTips w;
    EXPECT_EQ(w.windowTitle(), "Tip of the day");
    EXPECT_TRUE(w.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(w.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(w.size(), ScaledSize(385, 282).expandedTo(w.minimumSizeHint()));
    EXPECT_EQ(w.findChild<QLabel *>("Label1")->text(), "Tip of the Day!");
    EXPECT_TRUE(w.findChild<QPushButton *>("BtnDone")->isDefault());
    // The tip's source and the check box are read only after show(). No Tips-Show is stored here,
    // so the box is expected to start checked.
    w.show();
    EXPECT_EQ(w.findChild<QLabel *>("LabelSource")->text(), "Source of one");
    EXPECT_TRUE(w.findChild<QCheckBox *>("CheckBox1")->isChecked());
    w.close();
}

// One start of the tip window. A null tipsNum leaves Tips-Num unwritten, which differs from "0".
// With single set, one tip of Order 5 is the whole table and thirdShown is not used.
struct StartCase {
    const char *name;
    const char *tipsNum;
    bool thirdShown; // the tip with Order 3 has KVW
    bool single;
    const char *expected;
};
// Makes a failing case print its name instead of the raw bytes of the struct.
void PrintTo(const StartCase &c, std::ostream *os) { *os << c.name; }

class TipStart : public TipsTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(TipStart, ShowsTheTipAfterTheOneLastShown)
{
    const StartCase c = GetParam();
    if (c.single) {
        addTip(5, "only");
    } else {
        addTip(1, "one");
        addTip(2, "two");
        addTip(3, "three", c.thirdShown);
        addTip(4, "four");
    }
    if (c.tipsNum)
        WriteUserPrefString("Tips-Num", c.tipsNum);
    TForm_MTTips w;
    w.show();
    EXPECT_EQ(shown(w), c.expected);
    w.close();
}
// Tips-Num holds the Order of the last tip shown, and the window opens one step past it: 2 gives
// "three", and 4 wraps to "one". A number with no shown tip, such as 0, 9 or a 3 without KVW,
// counts as the first tip, so the step lands on "two". With a single tip the step wraps back to
// it.
const StartCase kStarts[] = {
    {"FirstRun", nullptr, true, false, "two"},
    {"Zero", "0", true, false, "two"},
    {"AfterTheSecond", "2", true, false, "three"},
    {"AfterTheLastWraps", "4", true, false, "one"},
    {"RemovedTipStartsFromTheSecond", "9", true, false, "two"},
    {"NotShownTipStartsFromTheSecond", "3", false, false, "two"},
    {"SkipsATipWithoutKVW", "2", false, false, "four"},
    {"ASingleTipShowsItself", "0", true, true, "only"},
};
// The names become part of the test names, so they must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Tips, TipStart, ::testing::ValuesIn(kStarts), [](const auto &i) { return std::string(i.param.name); });

TEST_F(TipsTest, SteppingWrapsBothWaysAndTheShownTipIsRemembered)
{
    threeTips();
    WriteUserPrefString("Tips-Num", "2");
    TForm_MTTips w;
    w.show();
    EXPECT_EQ(shown(w), "three");
    // From the last tip, Next wraps to the first and Prev wraps back, so the second Prev ends on
    // Order 2.
    press(w, "BtnNext");
    EXPECT_EQ(shown(w), "one");
    press(w, "BtnPrev");
    EXPECT_EQ(shown(w), "three");
    press(w, "BtnPrev");
    EXPECT_EQ(shown(w), "two");
    w.findChild<QCheckBox *>("CheckBox1")->setChecked(false);
    press(w, "BtnDone");
    EXPECT_FALSE(w.isVisible());
    EXPECT_EQ(stored("Tips-Num"), "2");
    EXPECT_EQ(stored("Tips-Show"), "FALSE");
}

TEST_F(TipsTest, AnEmptyTableShowsNoTipAndKeepsTheRememberedOne)
{
    WriteUserPrefString("Tips-Num", "4");
    TForm_MTTips w;
    w.show();
    EXPECT_EQ(shown(w), "");
    // With no rows, Next has nowhere to go and Done has no tip to remember, so the stored 4 must
    // survive both.
    press(w, "BtnNext");
    press(w, "BtnDone");
    EXPECT_EQ(stored("Tips-Num"), "4");
}

TEST_F(TipsTest, TheEditorAddsTipsAfterTheLastAndDeletesOnConfirmation)
{
    // Order 12 in a table of one row tells the last Order plus one, 13, from the row count plus
    // one, 2.
    addTip(12, "twelve", false);
    TForm_MTTipsE e;
    e.show();
    EXPECT_EQ(e.windowTitle(), "Form_MTTipsE");
    EXPECT_EQ(e.Tips()->recordCount(), 1); // a tip without KVW is listed too
    press(e, "BtnNewTip");
    EXPECT_EQ(e.Tips()->recordCount(), 2);
    EXPECT_EQ(e.Tips()->fieldByName("Order")->asInteger(), 13);

    // The answer is queued before the press, because the question is asked and answered inside the
    // click.
    rec->pushAnswer(orv::mrNo);
    press(e, "BtnDeleteTip");
    EXPECT_EQ(e.Tips()->recordCount(), 2);
    rec->pushAnswer(orv::mrYes);
    press(e, "BtnDeleteTip");
    EXPECT_EQ(rec->texts(), QStringList({"Delete Selected Tip?", "Delete Selected Tip?"}));
    EXPECT_EQ(e.Tips()->recordCount(), 1);
    e.close();
    EXPECT_FALSE(e.Tips()->active());

    // The tip without KVW is never shown by the tip window.
    TForm_MTTips w;
    w.show();
    EXPECT_EQ(shown(w), "");
    w.close();
}

TEST_F(TipsTest, TheEditorStartsAnEmptyTableAtOne)
{
    TForm_MTTipsE e;
    e.show();
    press(e, "BtnNewTip");
    EXPECT_EQ(e.Tips()->fieldByName("Order")->asInteger(), 1);
    e.close();
}

} // namespace
