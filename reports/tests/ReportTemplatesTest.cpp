/*
 * Tests how template groups and templates are created, moved and deleted, both through plain
 * functions and through the dialogs. Helpers put rows into the fixture's group and template
 * tables; the code under test reaches the same tables on its own, and the result is read back
 * after a refresh. Most checks turn on names: a taken name is refused in a dialog, but worked
 * around when a group is deleted. Groups are looked up by name because the table assigns their
 * index.
 */
#include "reports/ReportTemplates.h"
#include "reports/tests/ReportScreensFixture.h"

#include "controls/ModalRunner.h"
#include "platform/dataui/DataGrid.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

class ReportTemplates : public orv::test::ReportScreensFixture {
protected:
    void addGroup(const char *name, bool allowDelete = true)
    {
        orv::test::appendRow(groups, {{"Group Name", name}, {"Allow Delete", allowDelete}});
    }
    // An unknown name fails the test without stopping it, so the index returned then means
    // nothing.
    int groupIndex(const char *name)
    {
        groups.refresh();
        EXPECT_TRUE(groups.findKey({QString::fromLatin1(name)}));
        return groups.fieldByName(QStringLiteral("Group Index"))->asInteger();
    }
    void addTemplate(int group, const QString &name)
    {
        orv::test::appendRow(templates, {{"TemplateGroupIndex", group}, {"TemplateName", name}, {"Contents", letter()}});
    }
    // Walks the whole table and gives an empty list for a group without templates. The cursor ends
    // past the last row, so a caller that needs a row must find it again.
    QStringList templatesOf(int group)
    {
        QStringList names;
        templates.refresh();
        for (templates.first(); !templates.eof(); templates.next())
            if (templates.fieldByName(QStringLiteral("TemplateGroupIndex"))->asInteger() == group)
                names << templates.fieldByName(QStringLiteral("TemplateName"))->asString();
        return names;
    }
};

// Deleting a group whose templates' names are taken in "User Templates": a free name of at
// most 24 characters is chosen for each before anything moves.
TEST_F(ReportTemplates, DeletingAGroupMovesItsTemplatesUnderFreeNames)
{
    // Moved templates go to a fixed group index. Stop here if the fixture's groups no longer line
    // up with it.
    ASSERT_EQ(groupIndex("User Templates"), kUserTemplatesGroup);
    addGroup("Insurer");
    const int insurer = groupIndex("Insurer");
    const QString longName = QStringLiteral("Supplemental Report 2025"); // 24 characters
    for (const QString &name : {QStringLiteral("Letter"), longName, QStringLiteral("Memo")})
        addTemplate(insurer, name);
    // "Letter" is taken, and so is the name it would first get.
    for (const QString &name : {QStringLiteral("Letter"), QStringLiteral("%1:Letter").arg(insurer), longName})
        addTemplate(kUserTemplatesGroup, name);

    // The plan comes in name order, not the order added: Letter, Memo, then the long name. If the
    // group's index is 4, "Letter" and "4:Letter" are both taken, so the first becomes
    // "4:2:Letter". "Memo" is free and keeps its name.
    const QList<TemplateMove> plan = PlanTemplateGroupMove(insurer);
    ASSERT_EQ(plan.size(), 3);
    EXPECT_EQ(plan[0].oldName, QStringLiteral("Letter"));
    EXPECT_EQ(plan[0].newName, QStringLiteral("%1:2:Letter").arg(insurer));
    EXPECT_EQ(plan[1].newName, QStringLiteral("Memo"));
    // The prefix counts towards the limit, so the end is cut: with index 4, the 26 characters of
    // "4:Supplemental Report 2025" become "4:Supplemental Report 20".
    EXPECT_EQ(plan[2].newName, (QStringLiteral("%1:").arg(insurer) + longName).left(24));

    DeleteTemplateGroup(insurer);
    EXPECT_TRUE(templatesOf(insurer).isEmpty());
    QStringList moved = templatesOf(kUserTemplatesGroup);
    // Three templates were there and three moved in; fewer would mean that one replaced another.
    EXPECT_EQ(moved.size(), 6);
    for (const TemplateMove &m : plan)
        EXPECT_TRUE(moved.contains(m.newName)) << m.newName.toStdString();
    groups.refresh();
    EXPECT_FALSE(groups.findKey({QStringLiteral("Insurer")}));
}

TEST_F(ReportTemplates, TheSpecifiedRenameWhenOnlyThePlainNameIsTaken)
{
    addGroup("Seven");
    const int seven = groupIndex("Seven");
    addTemplate(seven, QStringLiteral("Letter"));
    addTemplate(kUserTemplatesGroup, QStringLiteral("Letter"));
    const QList<TemplateMove> plan = PlanTemplateGroupMove(seven);
    ASSERT_EQ(plan.size(), 1);
    // The first fallback is enough here, so no counter is added: with index 4 the name is
    // "4:Letter".
    EXPECT_EQ(plan[0].newName, QStringLiteral("%1:Letter").arg(seven));
}

TEST_F(ReportTemplates, NewTemplateRefusesADuplicateAndHidesProgramGroups)
{
    addTemplate(groupIndex("Ungrouped Templates"), QStringLiteral("Letter"));
    TNewTemplateDlg dialog;
    // "Standard Templates" is the program's own: not offered.
    EXPECT_EQ(dialog.GroupGrid->model()->rowCount(), 2);
    EXPECT_FALSE(dialog.OKBtn->isEnabled());
    // A name of spaces alone counts as empty.
    dialog.SetTemplateName(QStringLiteral("  "));
    EXPECT_FALSE(dialog.OKBtn->isEnabled());
    // Drops earlier messages, so the text checked below must come from the duplicate name.
    messages->clear();
    dialog.SetTemplateName(QStringLiteral("Letter")); // the first group is current: "Ungrouped Templates"
    EXPECT_EQ(dialog.StatusLabel->text(), QStringLiteral("DUPLICATE!"));
    EXPECT_FALSE(dialog.OKBtn->isEnabled());
    ASSERT_FALSE(messages->texts().isEmpty());
    EXPECT_TRUE(messages->texts().last().startsWith(QStringLiteral("You are trying to save or create a template report")));
    // Changing the text runs the check again: a free name clears the status and enables OK.
    dialog.TemplateNameEdit->setText(QStringLiteral("Letter 2"));
    EXPECT_TRUE(dialog.StatusLabel->text().isEmpty());
    EXPECT_TRUE(dialog.OKBtn->isEnabled());
    // The same limit to which names are cut when a group is deleted.
    EXPECT_EQ(dialog.TemplateNameEdit->maxLength(), 24);
}

TEST_F(ReportTemplates, GroupMaintenanceDeletesOnlyWhatMayBeDeleted)
{
    // Sorts after the fixture's three groups, so it is the last row of the grid.
    addGroup("Zeta Group");
    TTemplateGroupsDlg dialog;
    EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Report Template Group Maintenance"));
    // The first group in name order is "Standard Templates": may not be deleted.
    EXPECT_FALSE(dialog.DeleteBtn->isEnabled());
    auto *grid = dialog.GroupGrid;
    grid->setCurrentIndex(grid->model()->index(grid->model()->rowCount() - 1, 0)); // "Zeta Group"
    ASSERT_TRUE(dialog.DeleteBtn->isEnabled());
    // After No the group must still exist and be current, or the second click would have nothing
    // to delete.
    messages->pushAnswer(orv::mrNo);
    dialog.DeleteBtnClick();
    EXPECT_EQ(messages->texts().last(), QStringLiteral("Delete Group \"Zeta Group\"?"));
    messages->pushAnswer(orv::mrYes);
    dialog.DeleteBtnClick();
    groups.refresh();
    EXPECT_FALSE(groups.findKey({QStringLiteral("Zeta Group")}));
}

TEST_F(ReportTemplates, AddTemplateGroupChecksTheName)
{
    TAddTemplateGroupDlg dialog;
    EXPECT_FALSE(dialog.DoneBtn->isEnabled());
    dialog.GroupNameEdit->setText(QStringLiteral("User Templates"));
    EXPECT_EQ(dialog.StatusLabel->text(), QStringLiteral("DUPLICATE!"));
    EXPECT_FALSE(dialog.DoneBtn->isEnabled());
    // The spaces around the name are dropped before it is stored, as the lookup below shows.
    dialog.GroupNameEdit->setText(QStringLiteral(" Claims Letters "));
    EXPECT_TRUE(dialog.DoneBtn->isEnabled());
    dialog.DoneBtnClick();
    groups.refresh();
    EXPECT_TRUE(groups.findKey({QStringLiteral("Claims Letters")}));
}

TEST_F(ReportTemplates, TheSampleTemplateIsAddedOnceWithItsFields)
{
    // Called twice on purpose: the second call must find the first one's row and add nothing.
    AddSampleReportTemplate(root);
    AddSampleReportTemplate(root);
    EXPECT_EQ(templatesOf(kUserTemplatesGroup), QStringList{QStringLiteral("Sample Letter")});
    // Needed because templatesOf left the cursor at the end of the table.
    ASSERT_TRUE(templates.findKey({kUserTemplatesGroup, QStringLiteral("Sample Letter")}));
    orv::richtext::RichDocument doc;
    ASSERT_TRUE(orv::richtext::ReadRtf(templates.fieldByName(QStringLiteral("Contents"))->asBytes(), doc));
    EXPECT_EQ(doc.mergeFields().size(), 3);
    // 1.75 inches, the smallest top margin at which the standard header prints without a question.
    EXPECT_EQ(doc.page().marginTop, 2520);
}

} // namespace
