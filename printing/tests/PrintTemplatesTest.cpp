// The print manager's print group templates: New, Store, Recall and Delete on the grid.

#include "printing/GPrint.h"

#include "foundation/TemplateTables.h"
#include "foundation/tests/ClaimFixture.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/TableOps.h"

#include <QPushButton>
#include <QTableWidget>

#include <gtest/gtest.h>

namespace {

// A print item whose options are its id's text; it remembers what it loaded.
class OptionItem : public TForm_ORVPrint {
public:
    // The start value "none" tells an item that was never asked to load apart from one that loaded
    // empty bytes.
    QByteArray loaded = "none";
    // It is static so that a test can set it without reaching the items the form makes itself, and
    // so it keeps its value from one test to the next until SetUp clears it.
    static int failOnSave; // the RecordID whose SaveOptions fails
    void SaveOptions(orv::db::Field &field) override
    {
        // Zero switches the failure off, even for an item whose RecordID is itself 0.
        if (RecordID == failOnSave && failOnSave != 0)
            throw orv::Exception(QStringLiteral("The options cannot be written."));
        // The bytes carry the id held at store time. Report 4 writes "opts 4", and that text still
        // says 4 when a recall puts it into an item with another RecordID.
        field.setAsBytes(QByteArray("opts ") + QByteArray::number(RecordID));
    }
    void LoadOptions(orv::db::Field &field) override { loaded = field.asBytes(); }
};
int OptionItem::failOnSave = 0;

// SetUp registers and TearDown unregisters by this one list, so a type added here is covered in
// both.
constexpr int kTypes[] = {ptReport, ptBuildingEstimate, ptScanDoc, ptNoteBook};

// Each test gets a fresh root with empty template tables and one claim, and drives real forms
// whose items are OptionItem. Changing `source` or the report rows and then calling open() again
// acts as a move to another claim, while the templates stay in the root.
class PrintTemplatesTest : public orv::test::OneClaimDataRoot {
protected:
    // Answers and inputs are taken from queues, so a test must push them before the click that
    // asks.
    orv::ScopedMessageRecorder messages;
    TClaimPrintSource source;

    void SetUp() override
    {
        makeClaim({"CLAIMS.DB"}, {"Report.DB", "Books.DB"}, {{"UsersClaimName", "T-1"}});
        // The layouts come from the program's own table definitions, so the tests hold no second
        // copy of the columns. Both names must be known under TemplatePlace::Root, as the result
        // is dereferenced at once.
        for (const char *name : {"PGT.db", "PGTI.db"}) {
            orv::db::Table t(root.path(), name);
            t.createTable(templateLayout(*findTemplateTable(TemplatePlace::Root, QLatin1String(name))));
        }
        source.ClaimFolder = claimDir;
        // The lambda returns the member as it is at the time of the call, so a test may change
        // source.Sections after SetUp and the next form sees it.
        SetClaimPrintSourceProvider([this] { return source; });
        for (int type : kTypes)
            RegisterPrintItemClass(type, {QStringLiteral("Option"),
                                          [](const TSourceIdent &) { return std::make_unique<OptionItem>(); }, {}});
        // The static outlives the test that set it; without this a test that ended early would
        // make later stores fail.
        OptionItem::failOnSave = 0;
    }
    void TearDown() override
    {
        for (int type : kTypes)
            UnregisterPrintItemClass(type);
        // The provider holds this fixture's `this`, so it must be gone before the fixture is
        // destroyed.
        SetClaimPrintSourceProvider(nullptr);
        OneClaimDataRoot::TearDown();
    }
    // Replaces the claim's report rows rather than adding to them.
    void setReports(std::initializer_list<std::pair<int, const char *>> rows)
    {
        auto t = openClaimTable("Report.DB");
        t->first();
        // There is no next() here: the loop counts on the cursor standing on the following record
        // after each delete.
        while (!t->eof())
            t->deleteRecord();
        for (const auto &[id, description] : rows)
            orv::test::addRow(*t, {{"UniqueTransaction", id}, {"Description", description}});
    }
    // The form has no parent, so the unique_ptr owns it. In `form = open()` the new form is built
    // before the old one is destroyed.
    std::unique_ptr<TForm_GPrint> open() { return std::unique_ptr<TForm_GPrint>(TForm_GPrint::CreateForClaim(nullptr)); }
    // Takes the user's way: select the node in the source tree, then press Include. A failed
    // ASSERT leaves only this helper, and the calling test goes on.
    static void add(TForm_GPrint &form, const char *label)
    {
        const auto found = form.TV_Source->findItems(QLatin1String(label), Qt::MatchExactly | Qt::MatchRecursive);
        ASSERT_FALSE(found.isEmpty()) << label;
        form.TV_Source->setCurrentItem(found.first());
        form.IncludeBtn->click();
    }
    // Gives "text id options" for each top-level node. "Final 9 opts 5" is a report with id 9 in
    // the present claim, carrying options that were stored from id 5.
    static QStringList printList(const TForm_GPrint &form)
    {
        QStringList out;
        for (int i = 0; i < form.TV_Dest->topLevelItemCount(); ++i) {
            QTreeWidgetItem *node = form.TV_Dest->topLevelItem(i);
            // The cast holds because SetUp makes OptionItem the class for the registered types.
            auto *item = static_cast<OptionItem *>(form.ItemOf(node));
            out << QStringLiteral("%1 %2 %3").arg(node->text(0)).arg(item->RecordID).arg(QString::fromLatin1(item->loaded));
        }
        return out;
    }
    static QStringList grid(const TForm_GPrint &form)
    {
        QStringList out;
        for (int r = 0; r < form.DBGrid_Templates->rowCount(); ++r)
            out << form.DBGrid_Templates->item(r, 0)->text();
        return out;
    }
    // The stored items: template, description, type and options, in stored order.
    QStringList storedItems()
    {
        // Reads the table itself and not the form, so the tests see what was really written.
        orv::db::Query q(root.path(), QStringLiteral("SELECT * FROM PGTI"));
        q.open();
        QStringList out;
        for (q.first(); !q.eof(); q.next())
            out << QStringLiteral("%1 %2 %3 %4")
                       .arg(q.fieldByName("PGTID")->asInteger())
                       .arg(q.fieldByName("Description")->asString())
                       .arg(q.fieldByName("PrtType")->asInteger())
                       .arg(QString::fromLatin1(q.fieldByName("StoredOptions")->asBytes()));
        return out;
    }
    // The name is pushed before the click because the prompt runs inside it. If the name exists
    // already, the caller must also have pushed an answer to the overwrite question.
    void newTemplate(TForm_GPrint &form, const QString &name)
    {
        messages->pushInput(name);
        form.BitBtn_New->click();
    }
};

TEST_F(PrintTemplatesTest, StoredOnOneClaimRecalledOnAnotherWithItsOptions)
{
    setReports({{4, "Initial"}, {5, "Final"}});
    // Section number to record ids: 3 lists the two report rows, and 2 gives the building estimate
    // its RecordID 3.
    source.Sections = {{2, {3}}, {3, {4, 5}}, {16, {1}}};
    auto form = open();
    EXPECT_EQ(form->BitBtn_New->toolTip(), QStringLiteral("Create and store a new print group template"));
    add(*form, "Initial");
    add(*form, "Final");
    add(*form, "Building Estimate");
    add(*form, "Scanned Document");

    // An empty name asks again; the name is kept as typed.
    messages->pushInput(QString());
    // The empty name pushed first is used up by the first prompt and "Full Set" by the second,
    // hence the two inputs counted below.
    newTemplate(*form, QStringLiteral("Full Set"));
    std::vector<orv::ShownMessage> inputs;
    for (const orv::ShownMessage &m : messages->shown())
        if (m.kind == orv::ShownMessage::Input)
            inputs.push_back(m);
    ASSERT_EQ(inputs.size(), 2u);
    EXPECT_EQ(inputs[0].caption, QStringLiteral("Print Template"));
    EXPECT_EQ(inputs[0].text, QStringLiteral("Enter Template Name"));
    EXPECT_EQ(messages->waitText(), QStringLiteral("Storing Global Print Template"));
    EXPECT_FALSE(messages->waitVisible());
    EXPECT_EQ(grid(*form), QStringList{"Full Set"});
    // The scanned documents are stored with id -1, although section 16 lists id 1.
    EXPECT_EQ(storedItems(), (QStringList{"1 Initial 6 opts 4", "1 Final 6 opts 5", "1 Building Estimate 7 opts 3",
                                          "1 Scanned Document 17 opts -1"}));

    // Another claim: only "Final", a different building estimate, no scanned documents.
    setReports({{9, "Final"}});
    source.Sections = {{2, {7}}, {3, {9}}};
    form = open();
    EXPECT_EQ(grid(*form), QStringList{"Full Set"});
    form->DBGrid_Templates->setCurrentCell(0, 0);
    form->BitBtn_Recall->click();
    EXPECT_EQ(messages->waitText(), QStringLiteral("Recalling Global Print Template"));
    // "Final" and the estimate take this claim's ids 9 and 7 but load the bytes stored from 5 and
    // 3. "Initial" has no counterpart and is dropped, while the scanned documents return even
    // without section 16.
    EXPECT_EQ(printList(*form),
              (QStringList{"Final 9 opts 5", "Building Estimate 7 opts 3", "Scanned Document -1 opts -1"}));
    EXPECT_TRUE(form->ExcludeBtn->isEnabled());
    EXPECT_EQ(form->DockedItem(), form->ItemOf(form->TV_Dest->topLevelItem(0)));

    // A double click in the grid recalls too; the list is replaced, not added to.
    emit form->DBGrid_Templates->cellDoubleClicked(0, 0);
    EXPECT_EQ(form->TV_Dest->topLevelItemCount(), 3);
}

TEST_F(PrintTemplatesTest, ReportsMatchByExactDescriptionAndTheFirstWins)
{
    setReports({{4, "Final"}});
    source.Sections = {{3, {4}}};
    auto form = open();
    add(*form, "Final");
    newTemplate(*form, QStringLiteral("Reports"));

    // Only 7 qualifies: -3 has the right text but a negative id, 6 differs in case, and 8 comes
    // after 7. Sections still lists id 4, so the match is made on the Report.DB rows, not on the
    // section's ids.
    setReports({{-3, "Final"}, {6, "FINAL"}, {7, "Final"}, {8, "Final"}});
    form = open();
    form->BitBtn_Recall->click();
    EXPECT_EQ(printList(*form), QStringList{"Final 7 opts 4"});

    // A claim without that document section recalls nothing of it, without a message.
    source.Sections.clear();
    messages->clear();
    form = open();
    form->BitBtn_Recall->click();
    EXPECT_TRUE(form->TV_Dest->topLevelItemCount() == 0);
    EXPECT_TRUE(messages->texts().isEmpty());
}

TEST_F(PrintTemplatesTest, ANameDifferingOnlyInCaseAsksAndReplacesWithoutOrphans)
{
    source.Sections = {{2, {3}}};
    auto form = open();
    add(*form, "Building Estimate");
    newTemplate(*form, QStringLiteral("Estimate"));
    newTemplate(*form, QStringLiteral("Another"));
    EXPECT_EQ(grid(*form), (QStringList{"Another", "Estimate"}));

    messages->clear();
    messages->pushAnswer(orv::mrCancel);
    newTemplate(*form, QStringLiteral("ESTIMATE"));
    // The name prompt is not among texts(), so the question stands alone.
    EXPECT_EQ(messages->texts(), QStringList{"Template: ESTIMATE already exists.\r\nDo you want to overwrite it?"});
    EXPECT_EQ(grid(*form), (QStringList{"Another", "Estimate"}));

    messages->pushAnswer(orv::mrOk);
    newTemplate(*form, QStringLiteral("ESTIMATE"));
    EXPECT_EQ(grid(*form), (QStringList{"Another", "ESTIMATE"}));
    // The replaced template's items went with it.
    EXPECT_EQ(storedItems(), (QStringList{"2 Building Estimate 7 opts 3", "3 Building Estimate 7 opts 3"}));
}

TEST_F(PrintTemplatesTest, AStoreThatFailsPartWayKeepsTheOldItems)
{
    setReports({{4, "Initial"}, {5, "Final"}});
    source.Sections = {{3, {4, 5}}};
    auto form = open();
    add(*form, "Initial");
    newTemplate(*form, QStringLiteral("Set"));
    EXPECT_EQ(storedItems(), QStringList{"1 Initial 6 opts 4"});

    add(*form, "Final");
    // "Initial" (4) comes before "Final" (5), so the failure strikes after one item has been
    // saved.
    OptionItem::failOnSave = 5;
    messages->pushAnswer(orv::mrYes);
    // The handler is called directly because Qt does not support exceptions passing from a slot
    // through its signal dispatch.
    EXPECT_THROW(form->BitBtn_StoreClick(), orv::Exception);
    EXPECT_EQ(messages->texts().last(), QStringLiteral("This will overwrite the existing template: Set\r\nDo you want to overwrite it?"));
    EXPECT_FALSE(messages->waitVisible());
    // Exactly one row: the old item is not lost, and the half-made set is not left beside it.
    EXPECT_EQ(storedItems(), QStringList{"1 Initial 6 opts 4"});

    OptionItem::failOnSave = 0;
    messages->pushAnswer(orv::mrNo);
    form->BitBtn_Store->click();
    EXPECT_EQ(storedItems(), QStringList{"1 Initial 6 opts 4"});
    messages->pushAnswer(orv::mrYes);
    form->BitBtn_Store->click();
    // Store keeps the template's id 1, unlike New over an existing name.
    EXPECT_EQ(storedItems(), (QStringList{"1 Initial 6 opts 4", "1 Final 6 opts 5"}));
}

TEST_F(PrintTemplatesTest, DeleteAsksAndStoreWithoutTemplatesDoesNothing)
{
    source.Sections = {{2, {3}}};
    auto form = open();
    add(*form, "Building Estimate");

    messages->pushAnswer(orv::mrYes);
    form->BitBtn_Store->click();
    // With an empty grid the question still comes, with an empty name, and even Yes writes
    // nothing.
    EXPECT_EQ(messages->texts(), QStringList{"This will overwrite the existing template: \r\nDo you want to overwrite it?"});
    EXPECT_TRUE(storedItems().isEmpty());

    newTemplate(*form, QStringLiteral("One"));
    newTemplate(*form, QStringLiteral("Two"));
    form->DBGrid_Templates->setCurrentCell(0, 0);
    messages->clear();
    messages->pushAnswer(orv::mrNo);
    form->BitBtn_Delete->click();
    EXPECT_EQ(messages->texts(), QStringList{"Deleting the existing template: One\r\nAre you sure?"});
    EXPECT_EQ(grid(*form), (QStringList{"One", "Two"}));
    messages->pushAnswer(orv::mrYes);
    form->BitBtn_Delete->click();
    EXPECT_EQ(grid(*form), QStringList{"Two"});
    EXPECT_EQ(storedItems(), QStringList{"2 Building Estimate 7 opts 3"});
}

TEST_F(PrintTemplatesTest, HiddenInSingleAreaMode)
{
    source.Sections = {{2, {3}}};
    auto form = std::unique_ptr<TForm_GPrint>(TForm_GPrint::CreateForArea(nullptr, 2, true, 41));
    // isHidden() tells whether a widget was itself hidden; isVisible() would be false for all of
    // these simply because the form is not shown.
    for (QWidget *w : std::initializer_list<QWidget *>{form->BitBtn_New, form->BitBtn_Store, form->BitBtn_Recall,
                                                       form->BitBtn_Delete, form->DBGrid_Templates})
        EXPECT_TRUE(w->isHidden());
}

} // namespace
