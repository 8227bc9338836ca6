// The forms-template picker and editor, called through the programs' loader.

#include "dialogs/tests/DialogsLibraryFixture.h"
#include "platform/dataui/DataGrid.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>

namespace {

// The forms library: "Retired" (GroupKey -1) is left out of the tree; "Empty Group" has
// no forms and a GroupIndex equal to the Index of the form "Inventory". Three templates:
// two of user 7 and one of user 8.
class FormTemplateTest : public DialogsLibraryFixture {
protected:
    // The order of the calls matters: the tables number the rows themselves, and the expected
    // values below rely on those numbers. Forms count on across groups, so "Inventory" is 4
    // although it is the first form of its group.
    void SetUp() override
    {
        DialogsLibraryFixture::SetUp();
        addGroup(1, "Proof of Loss", 1, 0);
        addGroup(2, "Retired", 2, -1);
        addGroup(3, "Contents", 3, 2);
        addGroup(4, "Empty Group", 4, 0);
        addForm("Sworn Statement", 1); // Index 1
        addForm("Receipt", 1);         // 2
        addForm("Old Form", 2);        // 3
        addForm("Inventory", 3);       // 4
        addForm("Schedule", 3);        // 5
        addTemplate("Mine A", 7);      // UID 1
        addTemplate("Other's", 8);     // 2
        addTemplate("Mine B", 7);      // 3
        addItem(1, 1, 1);
        addItem(1, 3, 4);
        addItem(2, 1, 2);
    }

    void addGroup(int order, const char *name, int index, int key)
    {
        addRow("ZFORMGRP.DB", {{"DisplayOrder", order}, {"GroupName", name}, {"GroupIndex", index}, {"GroupKey", key}});
    }
    void addForm(const char *name, int group) { addRow("ZFORMS.DB", {{"Name", name}, {"Group", group}}); }
    void addTemplate(const char *name, int user)
    {
        // KRT_Template is true for these rows, which tells them apart from a template made by Save
        // As, stored with false.
        addRow("Form_TmplGrp.db", {{"Name", name}, {"UserID", user}, {"KRT_Template", true}});
    }
    // The arguments follow the column order of items(), so addItem(1, 3, 4) reads back as "1|3|4".
    void addItem(int uid, int group, int form)
    {
        addRow("Form_TmplItm.db", {{"Form_Template_GID", uid}, {"Form_Group", group}, {"Form_ID", form}});
    }
    QStringList templates() const { return rows("Form_TmplGrp.db", {"UID", "Name", "UserID", "KRT_Template"}); }
    QStringList items() const { return rows("Form_TmplItm.db", {"Form_Template_GID", "Form_Group", "Form_ID"}); }

    static orv::dataui::DataGrid *grid(QDialog &d) { return d.findChild<orv::dataui::DataGrid *>("DBGrid1"); }
    static QTreeWidget *tree(QDialog &d) { return d.findChild<QTreeWidget *>("ElTree1"); }
    // click() runs the connected handler before it returns, so a script can check the result on
    // its next line.
    static void press(QDialog &d, const char *button) { d.findChild<QPushButton *>(QLatin1String(button))->click(); }
    // The template names in the grid, in its order.
    static QStringList listed(QDialog &d)
    {
        QStringList names;
        const QAbstractItemModel *model = grid(d)->model();
        for (int r = 0; r < model->rowCount(); ++r)
            names << model->index(r, 0).data().toString();
        return names;
    }
    // An empty string also comes back when the grid has no current row, as the data of an invalid
    // index is empty.
    static QString current(QDialog &d) { return grid(d)->currentIndex().data().toString(); }
    // Takes a row of the grid, not a UID. For user 7, row 1 is "Mine B" with UID 3, because the
    // template of user 8 is not listed.
    static void choose(QDialog &d, int row) { grid(d)->setCurrentIndex(grid(d)->model()->index(row, 0)); }
    // The tree as "Group: form, form".
    static QStringList treeText(QDialog &d)
    {
        QStringList out;
        for (int g = 0; g < tree(d)->topLevelItemCount(); ++g) {
            const QTreeWidgetItem *group = tree(d)->topLevelItem(g);
            QStringList forms;
            for (int f = 0; f < group->childCount(); ++f)
                forms << group->child(f)->text(0);
            out << group->text(0) + QStringLiteral(": ") + forms.join(QStringLiteral(", "));
        }
        return out;
    }
    static QTreeWidgetItem *node(QDialog &d, const QString &group, const QString &form)
    {
        // Without the recursive flag findItems looks at the top level only, so a form with the
        // same text as the group cannot be found by mistake.
        for (QTreeWidgetItem *g : tree(d)->findItems(group, Qt::MatchExactly))
            for (int f = 0; f < g->childCount(); ++f)
                if (g->child(f)->text(0) == form)
                    return g->child(f);
        ADD_FAILURE() << "no form " << form.toStdString() << " in " << group.toStdString();
        return nullptr;
    }
    static void tick(QDialog &d, const QString &group, const QString &form, bool on = true)
    {
        // Writes the same role the editor reads its ticks from, so this has the effect of a user's
        // click on the box.
        node(d, group, form)->setCheckState(0, on ? Qt::Checked : Qt::Unchecked);
    }
    // The ticked forms as "Group/Form", in tree order.
    static QStringList ticked(QDialog &d)
    {
        QStringList out;
        QTreeWidgetItemIterator it(tree(d));
        // The iterator visits groups too. They have no check state, which reads as 0, unchecked,
        // so only forms pass the test and parent() is never null.
        for (; *it; ++it)
            if ((*it)->data(0, Qt::CheckStateRole).toInt() == Qt::Checked)
                out << (*it)->parent()->text(0) + QLatin1Char('/') + (*it)->text(0);
        return out;
    }
    // Picks out the name prompts, so that tests can tell whether a name was asked for, apart from
    // other messages.
    QStringList inputCaptions() const
    {
        QStringList out;
        for (const orv::ShownMessage &m : rec->shown())
            if (m.kind == orv::ShownMessage::Input)
                out << m.caption;
        return out;
    }
};

// ---- the picker ----

TEST_F(FormTemplateTest, ThePickerListsTheUsersTemplatesUnderItsCaptionAndNotice)
{
    script = [](QDialog &d) {
        EXPECT_EQ(d.windowTitle(), "Select Desired Form Template");
        EXPECT_EQ(d.findChild<QLabel *>("Label1")->text(), "Template Names :");
        EXPECT_TRUE(d.findChild<QLabel *>("Label1")->font().bold());
        const QLabel *notice = d.findChild<QLabel *>("Label2");
        EXPECT_EQ(notice->text(), "It is the adjuster's responsibility to check and verify all loss calculations on "
                                  "all system-generated forms.");
        EXPECT_EQ(notice->palette().color(QPalette::WindowText), QColor(Qt::red));
        EXPECT_EQ(d.findChild<QPushButton *>("BitBtn1")->text(), "Cancel");
        EXPECT_EQ(d.findChild<QPushButton *>("BitBtn2")->text(), "OK");
        EXPECT_EQ(grid(d)->model()->columnCount(), 1);
        EXPECT_EQ(grid(d)->model()->headerData(0, Qt::Horizontal).toString(), "Name");
        // "Other's" belongs to user 8 and is missing for user 7 at level 5; the first row is
        // current without any choice.
        EXPECT_EQ(listed(d), QStringList({"Mine A", "Mine B"}));
        EXPECT_EQ(current(d), "Mine A");
    };
    SelectFormsTemplate();
    EXPECT_EQ(dialogsRun, QStringList{"Frm_Tmpl_Select"});
}

struct PickCase {
    const char *name;
    int row;             // the row chosen; -1: none
    const char *button;  // pressed; null: the window is closed
    int expected;
};
// googletest prints a parameter through this function, so a failure names the case instead of
// dumping its bytes.
void PrintTo(const PickCase &c, std::ostream *os) { *os << c.name; }

class PickerResult : public FormTemplateTest, public ::testing::WithParamInterface<PickCase> {};

// Cancel and closing the window must both give -1 even with a row chosen, so that a caller never
// takes a choice the user gave up.
TEST_P(PickerResult, GivesTheChosenTemplateOrMinusOne)
{
    const PickCase c = GetParam();
    script = [c](QDialog &d) {
        if (c.row >= 0)
            choose(d, c.row);
        if (c.button)
            press(d, c.button);
        else
            d.close();
    };
    EXPECT_EQ(SelectFormsTemplate(), c.expected);
    EXPECT_TRUE(rec->shown().empty());
}

// OkOnTheSecond chooses row 1 and expects 3: the result is the stored UID, not the position in the
// grid. OkOnTheFirst chooses nothing and gets the row that was current at opening, UID 1.
INSTANTIATE_TEST_SUITE_P(Buttons, PickerResult,
                         ::testing::Values(PickCase{"OkOnTheFirst", -1, "BitBtn2", 1},
                                           PickCase{"OkOnTheSecond", 1, "BitBtn2", 3},
                                           PickCase{"Cancel", 1, "BitBtn1", -1},
                                           PickCase{"WindowClosed", 1, nullptr, -1}),
                         [](const auto &info) { return std::string(info.param.name); });

// User 99 owns no template. OK on an empty list gives 0, which a caller can tell from the -1 of a
// cancelled dialog.
TEST_F(FormTemplateTest, OkOnAnEmptyListGivesZero)
{
    CurrentUserID = 99;
    script = [](QDialog &d) {
        EXPECT_TRUE(listed(d).isEmpty());
        press(d, "BitBtn2");
    };
    EXPECT_EQ(SelectFormsTemplate(), 0);
}

struct FilterCase {
    const char *name;
    int user;
    int level;
    QStringList listed;
};
void PrintTo(const FilterCase &c, std::ostream *os) { *os << c.name; }

class UserFilter : public FormTemplateTest, public ::testing::WithParamInterface<FilterCase> {};

TEST_P(UserFilter, LevelTenSeesEveryTemplateAndAnyOtherLevelOnlyHisOwn)
{
    CurrentUserID = GetParam().user;
    CurrentAccessLevel = GetParam().level;
    QStringList picker, editor;
    // One script serves both dialogs and uses the object name to decide which list to fill. It
    // leaves them open, and the fixture then rejects them.
    script = [&](QDialog &d) { (d.objectName() == "Frm_Tmpl_Select" ? picker : editor) = listed(d); };
    SelectFormsTemplate();
    CreateFormsTemplate();
    EXPECT_EQ(picker, GetParam().listed);
    EXPECT_EQ(editor, GetParam().listed);
}

// Levels 9 and 11 stand on either side of 10 to show that the rule is equality, not a threshold:
// user 8 sees one template at 11 but all three at 10.
INSTANTIATE_TEST_SUITE_P(
    Levels, UserFilter,
    ::testing::Values(FilterCase{"OwnerBelowTen", 7, 5, {"Mine A", "Mine B"}},
                      FilterCase{"OtherUserBelowTen", 8, 9, {"Other's"}},
                      FilterCase{"AboveTenIsNotTen", 8, 11, {"Other's"}},
                      FilterCase{"LevelTen", 8, 10, {"Mine A", "Other's", "Mine B"}}),
    [](const auto &info) { return std::string(info.param.name); });

// ---- the editor ----

TEST_F(FormTemplateTest, TheEditorShowsTheFormGroupsWithTheCurrentTemplatesFormsTicked)
{
    script = [](QDialog &d) {
        EXPECT_EQ(d.windowTitle(), "Orvane Forms Templates");
        EXPECT_EQ(d.findChild<QLabel *>("Label1")->text(), "Template Names :");
        EXPECT_EQ(d.findChild<QLabel *>("Label2")->text(), "Template Items :");
        EXPECT_EQ(tree(d)->headerItem()->text(0), "Form Groups");
        const std::pair<const char *, const char *> hints[] = {
            {"Btn_Delete", "Delete Template Group"},
            {"Btn_Rename", "Rename Tempalte Group"},
            {"Btn_Save", "Save Current Template Selections"},
            {"Btn_SaveAs", "Save Currently Selected Forms as a new Template"},
            {"Btn_Done", "Exit Dialog"},
        };
        for (const auto &[name, hint] : hints)
            EXPECT_EQ(d.findChild<QPushButton *>(name)->toolTip(), hint) << name;
        // "Retired" is absent with its form "Old Form", because its GroupKey is -1. "Empty Group"
        // has key 0 and is kept, with nothing after the colon.
        EXPECT_EQ(treeText(d),
                  QStringList({"Proof of Loss: Sworn Statement, Receipt", "Contents: Inventory, Schedule", "Empty Group: "}));
        for (int g = 0; g < tree(d)->topLevelItemCount(); ++g) {
            EXPECT_TRUE(tree(d)->topLevelItem(g)->isExpanded());
            // A group is no form, even without forms: it has no box to tick, and the item
            // of "Inventory" (Index 4, the GroupIndex of "Empty Group") ticks the form.
            EXPECT_FALSE(tree(d)->topLevelItem(g)->data(0, Qt::CheckStateRole).isValid());
        }
        EXPECT_EQ(listed(d), QStringList({"Mine A", "Mine B"}));
        // Template 1 has the items 1|1 and 3|4, that is form 1, "Sworn Statement", and form 4,
        // "Inventory".
        EXPECT_EQ(ticked(d), QStringList({"Proof of Loss/Sworn Statement", "Contents/Inventory"}));
        // Another template: its forms are ticked instead, unsaved ticks are lost.
        tick(d, "Contents", "Schedule");
        // "Mine B" has no items, so any tick still seen after the move would be a leftover of
        // "Mine A" or of the unsaved "Schedule".
        choose(d, 1);
        EXPECT_EQ(current(d), "Mine B");
        EXPECT_TRUE(ticked(d).isEmpty());
        choose(d, 0);
        EXPECT_EQ(ticked(d), QStringList({"Proof of Loss/Sworn Statement", "Contents/Inventory"}));
        press(d, "Btn_Done");
    };
    CreateFormsTemplate();
    EXPECT_EQ(dialogsRun, QStringList{"Frm_Tmpl_Create"});
    // False means that Done closed the dialog itself and the fixture did not have to.
    EXPECT_EQ(leftOpen, QList<bool>{false});
    EXPECT_TRUE(rec->shown().empty());
}

TEST_F(FormTemplateTest, SaveReplacesTheCurrentTemplatesFormsWithTheTickedOnes)
{
    script = [](QDialog &d) {
        tick(d, "Proof of Loss", "Sworn Statement", false);
        tick(d, "Proof of Loss", "Receipt");
        tick(d, "Contents", "Schedule");
        press(d, "Btn_Save");
    };
    CreateFormsTemplate();
    EXPECT_TRUE(rec->shown().empty());
    // The rows 1|1|1 and 1|3|4 are deleted and the ticked forms 2, 4 and 5 are appended in tree
    // order. The untouched row of template 2 therefore comes first now. "Inventory" was ticked
    // from the start and is written again.
    EXPECT_EQ(items(), QStringList({"2|1|2", "1|1|2", "1|3|4", "1|3|5"}));
    EXPECT_EQ(templates().first(), "1|Mine A|7|True");
}

TEST_F(FormTemplateTest, SaveAsMakesANewTemplateEvenWithoutANameAndMakesItCurrent)
{
    // An empty string stands for a prompt accepted without typing; a cancelled prompt is
    // std::nullopt.
    rec->pushInput(QString());
    QString currentAfter;
    QStringList tickedAfter;
    script = [&](QDialog &d) {
        // "Mine B" has no items, so the tree starts unticked and only the two forms ticked next
        // can reach the new template.
        choose(d, 1);
        tick(d, "Proof of Loss", "Receipt");
        tick(d, "Contents", "Schedule");
        press(d, "Btn_SaveAs");
        currentAfter = current(d);
        tickedAfter = ticked(d);
        // The next Save writes into the new template.
        tick(d, "Contents", "Inventory");
        press(d, "Btn_Save");
    };
    CreateFormsTemplate();
    EXPECT_EQ(inputCaptions(), QStringList{"Template Name"});
    EXPECT_EQ(rec->shown().front().text, "Please enter the new template Name:");
    EXPECT_EQ(templates(), QStringList({"1|Mine A|7|True", "2|Other's|8|True", "3|Mine B|7|True", "4||7|False"}));
    EXPECT_EQ(currentAfter, "");
    // The ticks survive Save As. Had the tree been refilled when the new row became current,
    // before its items were written, this list would be empty.
    EXPECT_EQ(tickedAfter, QStringList({"Proof of Loss/Receipt", "Contents/Schedule"}));
    // Save As writes forms 2 and 5 for template 4; the later Save replaces them with 2, 4 and 5.
    // No row of template 3 appears, so neither press wrote to the template that was current
    // before.
    EXPECT_EQ(items(), QStringList({"1|1|1", "1|3|4", "2|1|2", "4|1|2", "4|3|4", "4|3|5"}));
}

TEST_F(FormTemplateTest, SaveAsCancelledChangesNothing)
{
    rec->pushInput(std::nullopt);
    script = [](QDialog &d) { press(d, "Btn_SaveAs"); };
    CreateFormsTemplate();
    EXPECT_EQ(templates().size(), 3);
    EXPECT_EQ(items().size(), 3);
}

TEST_F(FormTemplateTest, SaveOrSaveAsWithNothingTickedSaysSoAndChangesNothing)
{
    script = [](QDialog &d) {
        choose(d, 1);
        press(d, "Btn_Save");
        press(d, "Btn_SaveAs");
    };
    CreateFormsTemplate();
    const QString text = "You must select one or more Forms.\r\n\r\nPlease check one or more Forms for this Template.";
    EXPECT_EQ(rec->texts(), QStringList({text, text}));
    EXPECT_EQ(rec->shown().front().buttons, orv::mbOK);
    // No name was asked for: Save As checks the ticks before it prompts.
    EXPECT_TRUE(inputCaptions().isEmpty());
    EXPECT_EQ(templates().size(), 3);
    EXPECT_EQ(items().size(), 3);
}

struct RenameCase {
    const char *name;
    // Without a value the prompt is cancelled; an empty string is a name like any other.
    std::optional<QString> typed;
    const char *stored;
};
void PrintTo(const RenameCase &c, std::ostream *os) { *os << c.name; }

class Rename : public FormTemplateTest, public ::testing::WithParamInterface<RenameCase> {};

TEST_P(Rename, StoresWhatWasTypedEvenEmptyAndNothingWhenCancelled)
{
    rec->pushInput(GetParam().typed);
    script = [](QDialog &d) {
        choose(d, 1);
        press(d, "Btn_Rename");
    };
    CreateFormsTemplate();
    EXPECT_EQ(inputCaptions(), QStringList{"Template Name"});
    // Rows are read from the file in all, so "Mine B" is at index 2 here, though it is row 1 in
    // the grid of user 7. In the cancelled case the old name must still be there.
    EXPECT_EQ(templates()[2], QStringLiteral("3|%1|7|True").arg(QLatin1String(GetParam().stored)));
}

INSTANTIATE_TEST_SUITE_P(Inputs, Rename,
                         ::testing::Values(RenameCase{"NewName", QStringLiteral("Kitchen"), "Kitchen"},
                                           RenameCase{"Empty", QString(), ""},
                                           RenameCase{"Cancelled", std::nullopt, "Mine B"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(FormTemplateTest, DeleteAsksAndRemovesTheTemplateWithItsFormsThenShowsTheNext)
{
    // The answers are used in order: the first press is refused and must leave both templates
    // listed, the second is confirmed.
    rec->pushAnswer(orv::mrNo);
    rec->pushAnswer(orv::mrYes);
    QString currentAfter;
    QStringList tickedAfter;
    script = [&](QDialog &d) {
        press(d, "Btn_Delete");
        EXPECT_EQ(listed(d).size(), 2);
        press(d, "Btn_Delete");
        currentAfter = current(d);
        tickedAfter = ticked(d);
    };
    CreateFormsTemplate();
    const QString question = "Are you sure you want to delete the \r\n\"Mine A\" template?";
    EXPECT_EQ(rec->texts(), QStringList({question, question}));
    EXPECT_EQ(rec->shown().front().buttons, orv::mbYes | orv::mbNo);
    EXPECT_EQ(templates(), QStringList({"2|Other's|8|True", "3|Mine B|7|True"}));
    // Both items of template 1 are gone with it, and the item of template 2 remains, so the
    // deletion kept to its filter.
    EXPECT_EQ(items(), QStringList{"2|1|2"});
    EXPECT_EQ(currentAfter, "Mine B");
    EXPECT_TRUE(tickedAfter.isEmpty());
}

TEST_F(FormTemplateTest, DeletingTheLastTemplateLeavesTheGridEmptyAndTheTreeUnticked)
{
    // User 8 has a single template, so one deletion empties the grid while the table still holds
    // the rows of user 7.
    CurrentUserID = 8;
    rec->pushAnswer(orv::mrYes);
    script = [](QDialog &d) {
        // A failed ASSERT returns from the script only; the checks after the call still run.
        ASSERT_EQ(ticked(d), QStringList{"Proof of Loss/Receipt"});
        press(d, "Btn_Delete");
        EXPECT_TRUE(listed(d).isEmpty());
        EXPECT_TRUE(ticked(d).isEmpty());
        // With no template listed, Save, Rename and Delete do nothing.
        tick(d, "Contents", "Schedule");
        press(d, "Btn_Save");
        press(d, "Btn_Rename");
        press(d, "Btn_Delete");
    };
    CreateFormsTemplate();
    // One message in all, the question of the first Delete. The presses on the empty list ask and
    // report nothing.
    EXPECT_EQ(rec->texts().size(), 1);
    EXPECT_TRUE(inputCaptions().isEmpty());
    EXPECT_EQ(templates(), QStringList({"1|Mine A|7|True", "3|Mine B|7|True"}));
    EXPECT_EQ(items(), QStringList({"1|1|1", "1|3|4"}));
}

// The library works with the program's own table engine: it finds the tables through
// the alias the program set, and a row the program is editing is locked for it too.
TEST_F(FormTemplateTest, ARowTheProgramIsEditingCannotBeRenamedAndTheEditorStaysOpen)
{
    // A second table object on the same file stands for the program. It edits its first row, "Mine
    // A", which is also the row current in the editor when Rename is pressed.
    orv::db::Table mine(root, QStringLiteral("Form_TmplGrp.db"));
    mine.open();
    mine.edit();
    rec->pushInput(QStringLiteral("Kitchen"));
    script = [](QDialog &d) { press(d, "Btn_Rename"); };
    CreateFormsTemplate();
    // The edit is held until the dialog has ended, so the row is locked during the whole attempt,
    // and is then given up without a change.
    mine.cancel();
    ASSERT_EQ(rec->texts().size(), 1);
    EXPECT_EQ(rec->shown().back().type, orv::MsgDlgType::Error);
    // True means the dialog was still open when the script ended: the failed rename was reported
    // and did not close it.
    EXPECT_EQ(leftOpen, QList<bool>{true});
    EXPECT_EQ(templates().first(), "1|Mine A|7|True");
}

TEST_F(FormTemplateTest, MissingTablesAreReportedAndTheEditorStillOpens)
{
    // The groups table is still there and opens, but opening the forms table fails before the tree
    // is filled. So the tree has no nodes at all, rather than groups without forms.
    QFile::remove(QDir(root).filePath("ZFORMS.DB"));
    script = [](QDialog &d) { EXPECT_EQ(tree(d)->topLevelItemCount(), 0); };
    CreateFormsTemplate();
    EXPECT_EQ(dialogsRun, QStringList{"Frm_Tmpl_Create"});
    // Exactly one message: the first failure ends the opening steps, and closing the half-opened
    // editor adds no second one.
    ASSERT_EQ(rec->shown().size(), 1u);
    EXPECT_EQ(rec->shown().front().type, orv::MsgDlgType::Error);
}

} // namespace
