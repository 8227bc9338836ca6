/*
 * Drives the report template editor through its buttons and click handlers, then checks the form,
 * the messages shown and the template table. The fixture replaces two global hooks: the modal
 * runner, so that a dialog is answered by a function instead of a user, and the report runner, so
 * that a print ends up as text. Tests add template rows first, then open the editor with a chosen
 * answer to its opening dialog, act on it, and let it go out of scope before they look at the
 * stored row. Message answers and inputs are queued before the click that uses them.
 */
#include "reports/TemplateForm01.h"
#include "reports/tests/ReportScreensFixture.h"

#include "controls/ModalRunner.h"
#include "platform/dataui/DataGrid.h"
#include "platform/report/PageStore.h"
#include "platform/richtext/RichTextEditor.h"
#include "printing/Mtprtq.h"
#include "reports/ReportForm02.h"
#include "reports/ReportTemplates.h"

#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

using namespace orv::richtext;

namespace {

class TemplateEditor : public orv::test::ReportScreensFixture {
protected:
    // The two hooks as they were before the test. They are global, so a test must put them back or
    // the next one would call into a destroyed fixture.
    orv::controls::ModalRunner savedModal;
    std::function<void(TDBReportSystem &)> savedRunner;
    // Object names of the dialogs run so far, in order. Tests compare the whole list, so an
    // unexpected extra dialog fails them too.
    QStringList dialogs;
    // Decides the result of a dialog. The installed runner reads this member at the time of the
    // call, so assigning a new function takes effect without installing the runner again. The
    // default acts as Cancel.
    std::function<int(QDialog &)> answer = [](QDialog &) { return int(QDialog::Rejected); };
    QString printed;
    int prints = 0;

    void SetUp() override
    {
        // The base fixture comes first here and last in TearDown, so its tables and messages exist
        // for as long as the hooks are replaced.
        ReportScreensFixture::SetUp();
        savedModal = orv::controls::SetModalRunner([this](QDialog &d) {
            dialogs << d.objectName();
            return answer(d);
        });
        savedRunner = TReportForm02::ReportRunner();
        // ReportRunner() returns a reference, so this assignment replaces the runner itself. The
        // replacement builds the report at once and keeps a text dump of its pages; prints tells a
        // test whether printing was reached at all.
        TReportForm02::ReportRunner() = [this](TDBReportSystem &system) {
            ++prints;
            system.Report.execute();
            printed = orv::report::textDump(system.Report.pageStore());
        };
    }
    void TearDown() override
    {
        TReportForm02::ReportRunner() = savedRunner;
        orv::controls::SetModalRunner(savedModal);
        ReportScreensFixture::TearDown();
    }

    // Looks the index up by name, so tests don't depend on the numbers given to the groups. It
    // moves the cursor of the groups table and leaves that of templates alone, which lets
    // addTemplate call it in the middle of an append.
    int groupIndex(const char *name)
    {
        groups.refresh();
        EXPECT_TRUE(groups.findKey({QLatin1String(name)}));
        return groups.fieldByName(QStringLiteral("Group Index"))->asInteger();
    }
    void addTemplate(const char *group, const char *name, std::initializer_list<std::pair<const char *, QVariant>> more = {})
    {
        templates.append();
        templates.fieldByName(QStringLiteral("TemplateGroupIndex"))->setAsInteger(groupIndex(group));
        templates.fieldByName(QStringLiteral("TemplateName"))->setAsString(QLatin1String(name));
        templates.fieldByName(QStringLiteral("Contents"))->setAsBytes(letter());
        // Applied after the defaults, so an entry here can also replace one of them: TemplatePrint
        // passes its own "Contents" this way.
        for (const auto &[field, value] : more)
            templates.fieldByName(QLatin1String(field))->setValue(value);
        templates.post();
    }
    // The key is group and name together, so the same name may exist once in each of two groups.
    // The refresh comes first so that rows written or deleted through the editor are seen.
    bool templateExists(const char *group, const QString &name)
    {
        templates.refresh();
        return templates.findKey({groupIndex(group), name});
    }
    // The editor shown, with the opening dialog answered by `opening`.
    std::unique_ptr<TTemplateForm01> openEditor(std::function<int(QDialog &)> opening)
    {
        answer = std::move(opening);
        auto editor = std::make_unique<TTemplateForm01>(nullptr);
        editor->show();
        // The opening dialog has been answered by the time show() returns. Going back to Cancel
        // keeps a later dialog from reusing the opening answer, and drops any references to a
        // test's locals that the function captured.
        answer = [](QDialog &) { return int(QDialog::Rejected); };
        return editor;
    }
    // "Open Template" answered by opening the first template of the group in row `row`.
    static std::function<int(QDialog &)> openRow(int row)
    {
        // Rows count the groups the dialog offers, in name order, so the same group can have
        // different rows. "User Templates" is row 1 after "Ungrouped Templates", but row 2 once
        // "Standard Templates" is offered as well.
        return [row](QDialog &d) {
            auto *open = dynamic_cast<TOpenTemplateDlg *>(&d);
            if (!open)
                return int(QDialog::Rejected);
            open->GroupGrid->setCurrentIndex(open->GroupGrid->model()->index(row, 0));
            open->OpenBtnClick();
            return d.result();
        };
    }
    // "New Template" answered with `name` in the first group offered.
    static std::function<int(QDialog &)> newNamed(const QString &name)
    {
        return [name](QDialog &d) {
            // One function serves both ways in. With templates present the open dialog comes first
            // and its New button is clicked; with an empty table the name dialog is the first one
            // seen.
            if (auto *open = dynamic_cast<TOpenTemplateDlg *>(&d)) {
                open->NewBtn->click();
                return d.result();
            }
            auto *create = dynamic_cast<TNewTemplateDlg *>(&d);
            if (!create)
                return int(QDialog::Rejected);
            create->TemplateNameEdit->setText(name);
            create->OKBtn->click();
            return d.result();
        };
    }
};

// An empty template table goes straight to "New Template"; Cancel closes the editor from a
// queued call, shrunk out of sight.
TEST_F(TemplateEditor, AnEmptyTableGoesToNewTemplateAndCancelClosesUnseen)
{
    // A QPointer becomes null when the editor is destroyed, which is how the last check can see
    // that the editor deleted itself.
    QPointer<TTemplateForm01> editor = TTemplateForm01::CreateEditor(nullptr);
    editor->show();
    EXPECT_EQ(dialogs, QStringList({"NewTemplateDlg"}));
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->size(), QSize(1, 1));
    // Lets the queued close run. Deferred deletes are then delivered explicitly, as they otherwise
    // wait for control to return to an event loop.
    QTest::qWait(30);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(editor.isNull());
}

TEST_F(TemplateEditor, NewTemplateTakesTheDefaultPageAndShowsOpenWithNewOtherwise)
{
    {
        // The inner scope destroys this editor before the table is checked and before the second
        // one opens.
        auto editor = openEditor(newNamed(QStringLiteral("Closing Letter")));
        ASSERT_TRUE(editor->hasTemplate());
        EXPECT_EQ(editor->document().page(), DefaultReportPage());
        EXPECT_EQ(editor->TemplateTitle->text(), QStringLiteral("Closing Letter"));
        EXPECT_TRUE(editor->DeleteBtn->isEnabled());
    }
    EXPECT_TRUE(templateExists("Ungrouped Templates", QStringLiteral("Closing Letter")));
    // With a template there, "Open Template" comes first, its "New" button shown, and only
    // the groups that are not the program's own.
    dialogs.clear();
    // Starts at -1, so a dialog that never came, or one of another type, can't pass for an empty
    // group list.
    int groupRows = -1;
    bool newShown = false;
    auto editor = openEditor([&](QDialog &d) {
        auto *open = dynamic_cast<TOpenTemplateDlg *>(&d);
        groupRows = open ? open->GroupGrid->model()->rowCount() : -1;
        newShown = open && !open->NewBtn->isHidden();
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(dialogs, QStringList({"OpenTemplateDlg"}));
    EXPECT_EQ(groupRows, 2);
    EXPECT_TRUE(newShown);
    EXPECT_FALSE(editor->hasTemplate());
}

// A template of the group named "Standard Templates" (here not the program's own, so that
// it can be opened) cannot be deleted from the editor; another one is deleted after Yes.
TEST_F(TemplateEditor, StandardTemplatesAreNeverDeleted)
{
    groups.refresh();
    ASSERT_TRUE(groups.findKey({QStringLiteral("Standard Templates")}));
    // Clearing this flag makes the dialog offer the group, which gives three rows: Standard,
    // Ungrouped, User.
    groups.edit();
    groups.fieldByName(QStringLiteral("Orvane Only"))->setAsBoolean(false);
    groups.post();
    addTemplate("Standard Templates", "Supplied");
    addTemplate("User Templates", "Mine");
    {
        auto editor = openEditor(openRow(0)); // groups in name order: Standard first
        ASSERT_EQ(editor->TemplateTitle->text(), QStringLiteral("Supplied"));
        EXPECT_FALSE(editor->DeleteBtn->isEnabled());
        EXPECT_FALSE(editor->Delete1->isEnabled());
        messages->clear(); // the help topic table is not in this data root
        // The click handler is called directly, past the disabled button. It has to refuse by
        // itself, without even asking for confirmation.
        editor->DeleteClick();
        EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join('|').toStdString();
    }
    EXPECT_TRUE(templateExists("Standard Templates", QStringLiteral("Supplied")));
    {
        auto editor = openEditor(openRow(2));
        ASSERT_EQ(editor->TemplateTitle->text(), QStringLiteral("Mine"));
        EXPECT_TRUE(editor->DeleteBtn->isEnabled());
        // Answered No first, to show that the template stays open, then Yes. After the deletion
        // the editor holds no template and its text is read-only.
        messages->pushAnswer(orv::mrNo);
        editor->DeleteClick();
        EXPECT_EQ(messages->texts().last(), QStringLiteral("You are about to delete Template \"Mine\".\r\nAre you sure?"));
        EXPECT_TRUE(editor->hasTemplate());
        messages->pushAnswer(orv::mrYes);
        editor->DeleteClick();
        EXPECT_FALSE(editor->hasTemplate());
        EXPECT_TRUE(editor->DBWP1->isReadOnly());
    }
    EXPECT_FALSE(templateExists("User Templates", QStringLiteral("Mine")));
}

// Renaming to a name taken in the group says so and changes nothing.
TEST_F(TemplateEditor, RenameRefusesATakenName)
{
    addTemplate("User Templates", "Alpha");
    addTemplate("User Templates", "Beta");
    addTemplate("Ungrouped Templates", "Gamma");
    {
        auto editor = openEditor(openRow(1)); // "User Templates": Alpha
        ASSERT_EQ(editor->TemplateTitle->text(), QStringLiteral("Alpha"));
        // Both names are in "User Templates", so the new key would be a duplicate. The title must
        // still read Alpha after the message.
        messages->pushInput(QStringLiteral("Beta"));
        editor->RenameClick();
        EXPECT_TRUE(messages->texts().last().startsWith(QStringLiteral("You are trying to save or create a template report")));
        EXPECT_EQ(editor->TemplateTitle->text(), QStringLiteral("Alpha"));
        // A name of another group is free here.
        messages->pushInput(QStringLiteral("  Gamma "));
        editor->RenameClick();
        EXPECT_EQ(editor->TemplateTitle->text(), QStringLiteral("Gamma"));
    }
    EXPECT_TRUE(templateExists("User Templates", QStringLiteral("Beta")));
    EXPECT_TRUE(templateExists("User Templates", QStringLiteral("Gamma")));
    EXPECT_FALSE(templateExists("User Templates", QStringLiteral("Alpha")));
}

// Printing with "Ins. Header": a top margin of exactly 2520 twips prints at once, one
// twip less asks (Cancel stops, Ignore prints). The print shows the placeholders, the
// template variant of the standard header (no claimant line) and the form footer; the
// stored template stays as it was.
struct MarginCase {
    int top;
    int answer;
    bool asked;
    bool prints;
};
class TemplatePrint : public TemplateEditor, public ::testing::WithParamInterface<MarginCase> {};

TEST_P(TemplatePrint, AtTheMarginBoundary)
{
    const MarginCase c = GetParam();
    RichDocument doc;
    ReadRtf(letter(), doc);
    PageSetup page = DefaultReportPage();
    page.marginTop = c.top;
    doc.setPage(page);
    addTemplate("User Templates", "Printed", {{"ORVANE Standard Header", true}, {"Contents", WriteRtf(doc)}});
    // The comma operator runs the refresh and the lookup before the field is read, so the bytes
    // come from the record just found.
    const QByteArray stored = (templates.refresh(), templates.findKey({groupIndex("User Templates"), QStringLiteral("Printed")}),
                               templates.fieldByName(QStringLiteral("Contents"))->asBytes());
    auto editor = openEditor(openRow(1));
    ASSERT_TRUE(editor->InsHeaderBox->isChecked());
    if (c.answer)
        messages->pushAnswer(c.answer);
    editor->PrintDocument();
    const bool asked = !messages->texts().isEmpty() &&
                       messages->texts().last().startsWith(QStringLiteral("Top Margin Is Too Small to Support Header."));
    EXPECT_EQ(asked, c.asked);
    EXPECT_EQ(prints, c.prints ? 1 : 0);
    if (c.prints) {
        EXPECT_TRUE(printed.contains(QStringLiteral("[[Our File Number]]"))) << printed.toStdString();
        EXPECT_TRUE(printed.contains(QStringLiteral("DATE OF REPORT")));
        EXPECT_FALSE(printed.contains(QStringLiteral("CLAIMANT")));
        EXPECT_TRUE(printed.contains(QStringLiteral("Form REP-1/Rev B")));
    }
    // Destroys the editor before the row is read again, so a write made on closing would be
    // caught. The comparison is of plain text, so a difference in RTF markup alone doesn't count.
    editor.reset();
    templates.refresh();
    ASSERT_TRUE(templates.findKey({groupIndex("User Templates"), QStringLiteral("Printed")}));
    EXPECT_EQ(plainText(templates.fieldByName(QStringLiteral("Contents"))->asBytes()), plainText(stored));
}

// 2520 twips are 1.75 inches at 1440 to the inch. The limit itself passes, and 2519 is tried with
// both replies.
INSTANTIATE_TEST_SUITE_P(Margins, TemplatePrint,
                         ::testing::Values(MarginCase{2520, 0, false, true}, MarginCase{2519, orv::mrCancel, true, false},
                                           MarginCase{2519, orv::mrIgnore, true, true}));

TEST_F(TemplateEditor, EditsAndTheHeaderBoxAreStoredOnClosing)
{
    addTemplate("User Templates", "Memo");
    {
        auto editor = openEditor(openRow(1));
        // A new cursor stands at position 0, so the text goes in front of the letter's "File".
        // Nothing saves explicitly: close() has to store both the text and the box.
        QTextCursor cursor(editor->document().body());
        cursor.insertText(QStringLiteral("Dear "));
        editor->InsHeaderBox->click();
        editor->close();
    }
    templates.refresh();
    ASSERT_TRUE(templates.findKey({groupIndex("User Templates"), QStringLiteral("Memo")}));
    EXPECT_TRUE(plainText(templates.fieldByName(QStringLiteral("Contents"))->asBytes()).startsWith(QStringLiteral("Dear File")));
    EXPECT_TRUE(templates.fieldByName(QStringLiteral("ORVANE Standard Header"))->asBoolean());
}

} // namespace
