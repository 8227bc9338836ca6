/*
 * Drives the print manager form through its trees, buttons, menu actions and drag handlers, from
 * choosing documents to running the print. The fixture builds a claim on disk and a source
 * description, and the form fills its source tree from them when it is created. Adding a node
 * makes a print item through the factory, where a logging class is registered for some types so
 * that a run can be followed. Dialogs are replaced by queued answers and set-up callbacks. The
 * last tests cover the output file name built from the claim.
 */
#include "printing/GPrint.h"

#include "printing/PrintListRun.h"

#include "foundation/ProductHooks.h"
#include "foundation/UserPrefs.h"
#include "foundation/tests/ClaimFixture.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/TableOps.h"
#include "platform/report/ReportCanvas.h"

#include <QLabel>
#include <QPushButton>
#include <QStringList>
#include <QTreeWidget>

#include <gtest/gtest.h>

#include <memory>

using orv::report::ReportCanvas;

namespace {

// Flattens two levels of the tree, indenting children by two spaces, so one list comparison checks
// order and nesting together.
QStringList labels(const QTreeWidget *tree)
{
    QStringList out;
    for (int i = 0; i < tree->topLevelItemCount(); ++i) {
        const QTreeWidgetItem *node = tree->topLevelItem(i);
        out << node->text(0);
        for (int c = 0; c < node->childCount(); ++c)
            out << QStringLiteral("  ") + node->child(c)->text(0);
    }
    return out;
}

// Searches all levels for the exact text and returns the first match, or null. With duplicate
// labels, as after adding a notebook twice, take the node by index instead.
QTreeWidgetItem *findNode(QTreeWidget *tree, const QString &text)
{
    const auto found = tree->findItems(text, Qt::MatchExactly | Qt::MatchRecursive);
    return found.isEmpty() ? nullptr : found.first();
}

// A print item that logs what the run asks of it.
class LoggingItem : public TForm_ORVPrint {
public:
    // Static because the form has the items made by the factory and the tests do not construct
    // them. The list outlives each form, so SetUp clears it.
    static QStringList log;
    void BeginPrint() override { log << QStringLiteral("%1 BeginPrint").arg(RecordID); }
    void EndPrint() override { log << QStringLiteral("%1 EndPrint").arg(RecordID); }
    void Print(ReportCanvas &r) override
    {
        log << QStringLiteral("%1 Print").arg(RecordID);
        // Throws after logging, so the log still shows that Print was reached.
        if (failPrint)
            throw orv::Exception(QStringLiteral("The file cannot be written."));
        r.print(QStringLiteral("item"));
    }
    static bool failPrint;
};
QStringList LoggingItem::log;
bool LoggingItem::failPrint = false;

// Sets up one claim with its tables, the provider of its print source and the logging items.
// Providers, hooks and registered classes live outside the fixture, so whatever SetUp installs,
// TearDown takes out again.
class PrintManagerTest : public orv::test::OneClaimDataRoot {
protected:
    orv::ScopedMessageRecorder messages;
    TClaimPrintSource source;

    void SetUp() override
    {
        makeClaim({"CLAIMS.DB"}, {"Report.DB", "Books.DB", "Diags.DB", "Value.DB", "Form.DB"},
                  {{"UsersClaimName", "12/AB-3"}, {"Primary Ins Last Name", "O'Neil"}, {"Primary Ins First Name", "Ann"}});
        source.ClaimFolder = claimDir;
        // Returns a copy of source at the time of the call, so a test can change source after
        // SetUp and the next form sees the change.
        SetClaimPrintSourceProvider([this] { return source; });
        // Types left out of this list keep their placeholder items and write nothing to the log.
        // The list must match the one in TearDown.
        for (int type : {1, 6, 7, 9, 14})
            RegisterPrintItemClass(type, {QStringLiteral("Logging"),
                                          [](const TSourceIdent &) { return std::make_unique<LoggingItem>(); }, {}});
        LoggingItem::log.clear();
        LoggingItem::failPrint = false;
        SetProductHooks({});
    }
    void TearDown() override
    {
        for (int type : {1, 6, 7, 9, 14})
            UnregisterPrintItemClass(type);
        // The provider holds this fixture's pointer, so it must be dropped before the fixture is
        // destroyed.
        SetClaimPrintSourceProvider(nullptr);
        SetProductHooks({});
        OneClaimDataRoot::TearDown();
    }
    void addDocuments(const char *table, std::initializer_list<std::pair<int, const char *>> rows)
    {
        auto t = openClaimTable(table);
        for (const auto &[id, description] : rows)
            orv::test::addRow(*t, {{"UniqueTransaction", id}, {"Description", description}});
    }
    // A claim with two building estimates (3 first), an A.P.S. estimate, two reports (one
    // with a negative id), a notebook and scanned documents.
    void fullClaim()
    {
        addDocuments("Report.DB", {{4, "Initial"}, {-2, "Hidden"}, {5, "Final"}});
        addDocuments("Books.DB", {{8, "Field Notes"}});
        // Pairs a kind with its record ids. Kinds are not print types: kind 2 is the building
        // estimate and kind 3 the reports, while print types 2 and 3 are the diagram and loss
        // control items. Kind 9 has an empty list.
        source.Sections = {{2, {3, 6}}, {8, {7}}, {9, {}}, {3, {4, 5}}, {11, {8}}, {16, {1}}, {17, {2}}};
    }
    // Takes ownership of the raw pointer from the Create functions. The tests pass no parent, so
    // no parent widget would delete the form.
    std::unique_ptr<TForm_GPrint> manager(TForm_GPrint *form) { return std::unique_ptr<TForm_GPrint>(form); }
};

TEST_F(PrintManagerTest, AvailableListOfAFullClaimAndOfAnEmptyClaimInBothEditions)
{
    fullClaim();
    {
        // The block ends the table object's life before the form is created.
        orv::db::Table images(claimDir, QStringLiteral("Image.db"));
        MakeClaimTable(images, true);
    }
    auto form = manager(TForm_GPrint::CreateForClaim(nullptr));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Global Print Screen"));
    EXPECT_EQ(labels(form->TV_Source),
              (QStringList{"Statement Of Loss", "Building Estimate", "APS Estimate", "Reports", "  Initial", "  Final",
                           "Photo Sheets", "Scanned Document", "NoteBooks", "  Field Notes", "Loss Control Sheet",
                           "Activity Log Summary", "Invoice"}));
    // The first estimate under its section; a document's own id.
    EXPECT_EQ(form->IdentOf(findNode(form->TV_Source, "Building Estimate"))->RecordID, 3);
    EXPECT_EQ(form->IdentOf(findNode(form->TV_Source, "Final"))->RecordID, 5);
    // An invoice has no record of its own and carries -1, whereas a group node such as Reports has
    // no ident at all.
    EXPECT_EQ(form->IdentOf(findNode(form->TV_Source, "Invoice"))->RecordID, -1);
    EXPECT_EQ(form->IdentOf(findNode(form->TV_Source, "Reports")), nullptr);
    EXPECT_EQ(form->TV_Dest->topLevelItemCount(), 0);
    EXPECT_FALSE(form->ExcludeBtn->isEnabled());

    source.Sections.clear();
    orv::db::deleteTable(claimDir, QStringLiteral("Image.db"));
    form = manager(TForm_GPrint::CreateForClaim(nullptr));
    EXPECT_EQ(labels(form->TV_Source),
              (QStringList{"Statement Of Loss", "Loss Control Sheet", "Activity Log Summary", "Invoice"}));
    // With the second hook returning true, Statement Of Loss and Loss Control Sheet drop out of
    // the list as well.
    SetProductHooks({nullptr, [] { return true; }, nullptr});
    form = manager(TForm_GPrint::CreateForClaim(nullptr));
    EXPECT_EQ(labels(form->TV_Source), (QStringList{"Activity Log Summary", "Invoice"}));
}

TEST_F(PrintManagerTest, PreselectsTheKindOrTheDocument)
{
    fullClaim();
    // Kind 8 has the single record 7, so the print list starts with that one item.
    auto form = manager(TForm_GPrint::CreateForKind(nullptr, 8));
    EXPECT_EQ(labels(form->TV_Dest), QStringList{"APS Estimate"});
    EXPECT_EQ(form->ItemOf(form->TV_Dest->topLevelItem(0))->RecordID, 7);
    EXPECT_EQ(form->ItemOf(form->TV_Dest->topLevelItem(0))->PrintType, ptAPSEstimate);
    EXPECT_TRUE(form->ExcludeBtn->isEnabled());
    // The selected item's options are docked, and the cover names it.
    EXPECT_EQ(form->DockedItem(), form->ItemOf(form->TV_Dest->topLevelItem(0)));
    EXPECT_EQ(form->Label_Gen->text(), QStringLiteral("Generating APS Estimate"));

    // Kind 3 with record 5 picks one child of the Reports group, not the whole group.
    form = manager(TForm_GPrint::CreateForDocument(nullptr, 3, 5));
    EXPECT_EQ(labels(form->TV_Dest), QStringList{"Final"});
    EXPECT_EQ(form->ItemOf(form->TV_Dest->topLevelItem(0))->RecordID, 5);
}

TEST_F(PrintManagerTest, AddRemoveAndMoveByButtonsMenusAndDrag)
{
    fullClaim();
    auto form = manager(TForm_GPrint::CreateForClaim(nullptr));
    QTreeWidget *src = form->TV_Source;
    QTreeWidget *dst = form->TV_Dest;

    // A group adds its children; the selection moves past the group.
    src->setCurrentItem(findNode(src, "Reports"));
    form->IncludeBtn->click();
    EXPECT_EQ(labels(dst), (QStringList{"Initial", "Final"}));
    EXPECT_EQ(src->currentItem()->text(0), QStringLiteral("Scanned Document"));
    EXPECT_EQ(dst->currentItem()->text(0), QStringLiteral("Final"));
    EXPECT_TRUE(form->ExcludeBtn->isEnabled());

    // A notebook added twice gives two items, each with its own options.
    src->setCurrentItem(findNode(src, "Field Notes"));
    form->findChild<QAction *>(QStringLiteral("AddPrintItem1"))->trigger();
    // The menu action appended the notebook at the end. Dropping it on the first node inserts a
    // second one before that node, giving four items.
    form->TV_DestDragDrop(src, findNode(src, "Field Notes"), dst->topLevelItem(0));
    EXPECT_EQ(labels(dst), (QStringList{"Field Notes", "Initial", "Final", "Field Notes"}));
    EXPECT_NE(form->ItemOf(dst->topLevelItem(0)), form->ItemOf(dst->topLevelItem(3)));

    // Move up, move down, and a drag within the print list.
    dst->setCurrentItem(dst->topLevelItem(2));
    form->MoveUp->click();
    EXPECT_EQ(labels(dst), (QStringList{"Field Notes", "Final", "Initial", "Field Notes"}));
    // The selection follows the moved item, so Move Down without a new selection puts Final back
    // at index 2.
    form->MoveDown->click();
    EXPECT_EQ(labels(dst), (QStringList{"Field Notes", "Initial", "Final", "Field Notes"}));
    // Dragging index 3 onto index 1 places the node before its target, so the last notebook ends
    // up in front of Initial.
    form->TV_DestDragDrop(dst, dst->topLevelItem(3), dst->topLevelItem(1));
    EXPECT_EQ(labels(dst), (QStringList{"Field Notes", "Field Notes", "Initial", "Final"}));
    form->TV_DestDragDrop(dst, dst->topLevelItem(0), nullptr); // empty space: nothing
    EXPECT_EQ(dst->topLevelItemCount(), 4);

    // The pop-up asks; No keeps the item.
    dst->setCurrentItem(dst->topLevelItem(2));
    // The answer must be queued before the action runs, because the question is asked and answered
    // inside trigger().
    messages->pushAnswer(orv::mrNo);
    form->findChild<QAction *>(QStringLiteral("RemovePrintItem1"))->trigger();
    EXPECT_EQ(messages->texts().last(), QStringLiteral("Remove Initial from Print List"));
    EXPECT_EQ(dst->topLevelItemCount(), 4);
    messages->pushAnswer(orv::mrYes);
    // Dropping a print-list node on the source tree is also a removal, this time with Yes queued.
    form->TV_SourceDragDrop(dst, dst->topLevelItem(2));
    EXPECT_EQ(labels(dst), (QStringList{"Field Notes", "Field Notes", "Final"}));

    // The button removes without asking and selects the previous node.
    messages->clear();
    dst->setCurrentItem(dst->topLevelItem(2));
    form->ExcludeBtn->click();
    EXPECT_TRUE(messages->texts().isEmpty());
    EXPECT_EQ(dst->currentItem(), dst->topLevelItem(1));
    EXPECT_EQ(form->DockedItem(), form->ItemOf(dst->topLevelItem(1)));
    // No node is selected between these clicks: each removal selects another item, so two more
    // clicks empty the list of three.
    form->ExcludeBtn->click();
    form->ExcludeBtn->click();
    EXPECT_EQ(dst->topLevelItemCount(), 0);
    EXPECT_FALSE(form->ExcludeBtn->isEnabled());
    EXPECT_EQ(form->DockedItem(), nullptr);
}

TEST_F(PrintManagerTest, SingleAreaLayout)
{
    fullClaim();
    // Asks for kind 2 limited to area 41. The estimate is put in the print list at once, so the
    // trees and list buttons are not needed and are hidden.
    auto form = manager(TForm_GPrint::CreateForArea(nullptr, 2, true, 41));
    EXPECT_EQ(form->windowTitle(), QStringLiteral("Estimate Single Area Printer"));
    EXPECT_EQ(labels(form->TV_Dest), QStringList{"Building Estimate"});
    for (QWidget *hidden : std::initializer_list<QWidget *>{form->TV_Source, form->TV_Dest, form->MoveUp, form->MoveDown,
                                                            form->BitBtn_New, form->Btn_PrinttoFile, form->Btn_Flood})
        EXPECT_TRUE(hidden->isHidden()) << hidden->objectName().toStdString();
    // The source tree is hidden but still filled, and its ident carries the area.
    const TSourceIdent *ident = form->IdentOf(findNode(form->TV_Source, "Building Estimate"));
    EXPECT_TRUE(ident->SingleArea);
    EXPECT_EQ(ident->AreaID, 41);
}

TEST_F(PrintManagerTest, NothingToPrintAndTheRun)
{
    fullClaim();
    auto form = manager(TForm_GPrint::CreateForClaim(nullptr));
    form->BitBtn_Print->click();
    EXPECT_EQ(messages->texts(), QStringList{"Nothing to print"});

    // A cancelled set-up still ends the first item, and nothing prints.
    QTreeWidget *src = form->TV_Source;
    src->setCurrentItem(findNode(src, "Building Estimate"));
    form->IncludeBtn->click();
    src->setCurrentItem(findNode(src, "Final"));
    form->IncludeBtn->click();
    // Returning false cancels the set-up. BeginPrint comes before the dialog, so record 3 is begun
    // and ended without Print, and record 5 is not reached.
    form->ReportSystem1->setupDialog = [](TDBReportSystem &) { return false; };
    form->BitBtn_Print->click();
    EXPECT_EQ(LoggingItem::log, (QStringList{"3 BeginPrint", "3 EndPrint"}));

    // A run to a print file goes through both items in order, the first one shown first.
    LoggingItem::log.clear();
    const QString file = root.file("out.KVP");
    // Returning true lets the print go on with the destination and file name set here. The name is
    // captured by value because the callback stays installed on the report system.
    form->ReportSystem1->setupDialog = [file](TDBReportSystem &s) {
        s.OutputDest = TReportDest::File;
        s.OutputFileName = file;
        return true;
    };
    form->BitBtn_Print->click();
    EXPECT_EQ(LoggingItem::log, (QStringList{"3 BeginPrint", "3 Print", "3 EndPrint", "5 BeginPrint", "5 Print",
                                             "5 EndPrint"}));
    EXPECT_TRUE(form->Panel_Hide->isHidden());
    // The run leaves the selection on the first item, although Final was the last one added and
    // printed.
    EXPECT_EQ(form->TV_Dest->currentItem(), form->TV_Dest->topLevelItem(0));
}

TEST_F(PrintManagerTest, AFailedRunIsReportedAndLeavesTheFormUsable)
{
    fullClaim();
    auto form = manager(TForm_GPrint::CreateForKind(nullptr, 2));
    form->ReportSystem1->setupDialog = [](TDBReportSystem &s) {
        s.OutputDest = TReportDest::File;
        s.OutputFileName = QStringLiteral("/nonexistent/folder/out.KVP");
        return true;
    };
    LoggingItem::failPrint = true;
    try {
        // Called directly rather than through click(), because Qt does not support exceptions
        // thrown across its signal and slot calls.
        form->BitBtn_PrintClick();
        ADD_FAILURE() << "the failure was swallowed";
    } catch (const orv::Exception &e) {
        EXPECT_EQ(e.message(), QStringLiteral("The file cannot be written."));
    }
    // EndPrint must run even though Print threw, and the checks below require the cover panel to
    // be hidden and the Print button enabled again.
    EXPECT_TRUE(LoggingItem::log.contains(QStringLiteral("3 EndPrint")));
    EXPECT_TRUE(form->Panel_Hide->isHidden());
    EXPECT_EQ(form->TV_Dest->currentItem(), form->TV_Dest->topLevelItem(0));
    EXPECT_TRUE(form->BitBtn_Print->isEnabled());
}

// Punctuation and spaces become underscores, and runs of them shrink: the comma and space after
// Smith give two, reduced to one. An ampersand becomes AND. A leading underscore is dropped but a
// trailing one stays, so a space followed by (x) gives x_.
TEST(PrintFileName, CleaningRules)
{
    const struct {
        const char *in, *out;
    } cases[] = {
        {"", ""},
        {"Smith, John Q.", "Smith_John_Q_"},
        {"12/AB-3", "12_AB_3"},
        {"O'Neil, Ann", "O_Neil_Ann"},
        {"A & B", "A_AND_B"},
        {" (x)", "x_"},
        {"a*+=b", "a_b"},
        {"a!!!!!!!!b", "a__b"}, // two passes shrink runs of up to four
    };
    for (const auto &c : cases)
        EXPECT_EQ(CleanFileNamePart(QString::fromUtf8(c.in)), QString::fromUtf8(c.out)) << c.in;
}

TEST_F(PrintManagerTest, OutputFileNameFromTheClaimWhenThePreferenceAsks)
{
    // A fixed time makes the name predictable. Its parts are padded with zeros: 4 March 2026 at
    // 5:06:07 gives 20260304_050607.
    const QDateTime at(QDate(2026, 3, 4), QTime(5, 6, 7));
    // Checked before the preference is written, when the name must be empty.
    EXPECT_EQ(PrintOutputFileName(at), QString());
    WriteUserPrefBool(QStringLiteral("AutoCreateFN"), true);
    EXPECT_EQ(PrintOutputFileName(at), QStringLiteral("12_AB_3_O_Neil_Ann_20260304_050607"));
    // Blank claim fields are replaced by fixed words, so the name keeps its three parts: claim
    // number, insured and time.
    setClaim({{"UsersClaimName", ""}, {"Primary Ins Last Name", ""}});
    EXPECT_EQ(PrintOutputFileName(at), QStringLiteral("NoUserClaimNumber_NoPrimIns_20260304_050607"));
}

} // namespace
