// The contents replacement mapping on a small contents database with a replacement master.
#include "platform/paradox/ParadoxTable.h"
#include "platform/paradox/TakeIn.h"
#include "pricing/ReplacementMap.h"

#include "pricing/tests/PricingFixture.h"
#include "pricing/tests/ReplacementFixture.h"

#include "platform/db/TableOps.h"
#include "platform/testsupport/TestSupport.h"

#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include <gmock/gmock.h>

#include <map>

namespace orv::test {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::UnorderedElementsAreArray;

// The registry knows the database by this name; SetUp selects it together with the GMT "Contents
// Prices".
const QString kContents = QStringLiteral("Home Contents");

// Drives the mapping page through its widgets and checks the tables on disk. Three places hold
// related data: creplace.db, the master in which products are mapped to line items; replace.db,
// the table generated from it; and the FloodID of each line item, in Reps.db and in memory, which
// counts the products mapped to it.
class ReplacementMapTest : public PricingTest {
protected:
    QString dbDir, masterDir;
    // Plays the part of the selected line in the outline. The page reads it through a callback, so
    // a test can change it at any time without telling the page.
    int selectedIndex = 0;
    std::unique_ptr<TReplacementPage> page;

    // Only the contents database: the others of the pricing fixture play no part here.
    void makeDatabases() override
    {
        // The tests rely on these numbers: 102 lies at level 3 under 101, while 103, 104 and 105
        // are level-2 items under 100. The mask 0b10 gives the items scope 1, which is why a
        // question names an item "Tear Out Tables".
        dbDir = makeCostDatabase(root, QStringLiteral("db.7"), kContents,
                                 {{1, 100, 1, 0, QStringLiteral("Furniture")},
                                  {2, 101, 2, 100, QStringLiteral("Chairs"), 7, 0b10, 0x0001},
                                  {3, 102, 3, 101, QStringLiteral("Dining chair"), 7, 0b10, 0x0081},
                                  {4, 103, 2, 100, QStringLiteral("Tables"), 7, 0b10},
                                  {5, 104, 2, 100, QStringLiteral("Lamps"), 7, 0b10},
                                  {6, 105, 2, 100, QStringLiteral("Rugs"), 7, 0b10}},
                                 {}, {}, QStringLiteral("Contents Prices"));
        // The type must be CONTENTS, as the page is not offered for other databases.
        shapeCostDatabase(dbDir, QStringLiteral("CONTENTS"), {});
        makeMaster();
    }

    // The master with its six products, made anew (with an empty replace.db).
    void makeMaster()
    {
        // The old master and the generated table both go first, so a test may call this again
        // after damaging them and get the same starting state.
        QDir(QDir(dbDir).filePath(QStringLiteral("replace"))).removeRecursively();
        if (orv::db::tableExists(dbDir, QStringLiteral("replace.db")))
            orv::db::deleteTable(dbDir, QStringLiteral("replace.db"));
        // The six products cover one state each: available, mapped to 102 at level 3, ignored (not
        // active), deleted, available from the second source, and one whose maker 9 has no row in
        // mans.db.
        masterDir = makeReplacementMaster(
            dbDir, {{1, QStringLiteral("Alpha Store")}, {2, QStringLiteral("Beta Store")}},
            {{1, QStringLiteral("Maker One")}, {2, QStringLiteral("Maker Two")}},
            {{1, "a1", "Chairs", "Avail chair", 1, 20},
             {1, "a2", "Chairs", "Mapped chair", 1, 30, true, false, true, 102, 3},
             {1, "a3", "Chairs", "Ignored chair", 1, 5, false, false, false},
             {1, "a4", "Chairs", "Deleted chair", 1, 7, false, true, true},
             {2, "b1", "Chairs", "Beta chair", 2, 25},
             {2, "b2", "Tables", "Orphan table", 9, 40}}); // no row in mans
    }

    void SetUp() override
    {
        // The base class builds the registry and environment that the steps here use. The database
        // is loaded before the page is made, because the page and item() work on the loaded line
        // items.
        PricingTest::SetUp();
        registry->Rescan();
        ASSERT_TRUE(DBRegistry->Select(kContents, QStringLiteral("Contents Prices")));
        LoadDatabase(true);
        page = std::make_unique<TReplacementPage>(dbDir, [this] { return selectedIndex; });
    }

    void TearDown() override
    {
        // The page goes first, while the items it shows still exist. The chooser is set globally
        // and may hold references into a finished test, so it is removed as well.
        page.reset();
        SetReplaceChooser({});
        ClearLoadedDb();
        PricingTest::TearDown();
    }

    template <typename T> T *child(const char *name) { return page->findChild<T *>(QLatin1String(name)); }

    // Finds a loaded line item by Unique and gives null when there is none. selectLineItem() uses
    // the result without a check, so pass it only numbers the database holds.
    static TDBRepair *item(int unique)
    {
        for (TDBRepair *r : LoadedDbItems)
            if (r->Unique == unique)
                return r;
        return nullptr;
    }
    void selectLineItem(int unique) { selectedIndex = item(unique)->TreeIndex; }

    // Sets all three filters and then refreshes, so the tree is read again from the tables.
    // Changes a test made on disk become visible through this call.
    void show(bool mapped, bool available, bool ignored)
    {
        child<QCheckBox>("CBShowMapped")->setChecked(mapped);
        child<QCheckBox>("CBShowAvailable")->setChecked(available);
        child<QCheckBox>("CBShowIgnored")->setChecked(ignored);
        child<QPushButton>("BtnRefresh")->click();
    }

    // The tree has three levels, source, category and product, and the products are gathered in
    // tree order. Sources and categories are left out.
    QList<QTreeWidgetItem *> products()
    {
        QList<QTreeWidgetItem *> out;
        QTreeWidget *tree = child<QTreeWidget>("ReplaceTree");
        for (int s = 0; s < tree->topLevelItemCount(); ++s)
            for (int c = 0; c < tree->topLevelItem(s)->childCount(); ++c)
                for (int p = 0; p < tree->topLevelItem(s)->child(c)->childCount(); ++p)
                    out << tree->topLevelItem(s)->child(c)->child(p);
        return out;
    }
    QStringList productTexts()
    {
        QStringList texts;
        for (QTreeWidgetItem *p : products())
            texts << p->text(0);
        return texts;
    }
    // Matches the end of the text, because state, flags and mapping detail are put in front of the
    // name and change with the options and commands. The first match counts.
    QTreeWidgetItem *product(const QString &suffix)
    {
        for (QTreeWidgetItem *p : products())
            if (p->text(0).endsWith(suffix))
                return p;
        return nullptr;
    }
    // Selects the products whose texts end in `names`.
    void selectProducts(const QStringList &names)
    {
        // The Select flag adds to the selection where a plain setCurrentItem() would replace it,
        // so the old selection is cleared once at the start. A name that is not in the tree ends
        // the helper and leaves the products found so far selected.
        QTreeWidget *tree = child<QTreeWidget>("ReplaceTree");
        tree->clearSelection();
        for (const QString &name : names) {
            QTreeWidgetItem *p = product(name);
            ASSERT_NE(p, nullptr) << name.toStdString();
            tree->setCurrentItem(p, 0, QItemSelectionModel::Select);
        }
    }

    // A product's row in creplace.db: field -> value as text.
    std::map<QString, QString> masterRow(int source, const QString &iunique)
    {
        // Opens the table afresh, so the values are those the page has written. Without a matching
        // row the map is empty and looking up a field gives an empty text, which fails a
        // comparison with "False" or "0". A product is found by source and iunique together, as
        // two sources may use the same iunique.
        orv::db::Table t(masterDir, QStringLiteral("creplace.db"));
        t.open();
        std::map<QString, QString> row;
        if (t.locate(QStringLiteral("sourcelink;iunique"), {source, iunique}))
            for (orv::db::Field *f : t.fieldList())
                row[f->fieldName()] = f->asString();
        return row;
    }
    // Writes straight to the master, past the page: neither the counts nor MappingsChanged()
    // follow. The caller must set the KRT fields so that they agree with each other.
    void editProduct(int source, const QString &iunique, FieldValues values)
    {
        orv::db::Table t(masterDir, QStringLiteral("creplace.db"));
        t.open();
        ASSERT_TRUE(t.locate(QStringLiteral("sourcelink;iunique"), {source, iunique}));
        editRow(t, values);
    }
    // Reps.db FloodID by Unique.
    std::map<int, int> floodIds()
    {
        orv::db::Table t(dbDir, QStringLiteral("Reps.db"));
        t.open();
        std::map<int, int> out;
        for (t.first(); !t.eof(); t.next())
            out[t.fieldByName(QStringLiteral("Unique"))->asInteger()] = t.fieldByName(QStringLiteral("FloodID"))->asInteger();
        return out;
    }
    void setFloodId(int unique, int count)
    {
        // Changes the count in Reps.db only; the item in memory keeps its own. Tests plant a wrong
        // number here to see whether a regeneration corrects it or leaves it alone.
        orv::db::Table t(dbDir, QStringLiteral("Reps.db"));
        t.open();
        ASSERT_TRUE(t.locate(QStringLiteral("Unique"), {unique}));
        editRow(t, {{"FloodID", count}});
    }
    // replace.db as "iunique:KRTPrimary" texts.
    QStringList generated()
    {
        orv::db::Table t(dbDir, QStringLiteral("replace.db"));
        t.open();
        QStringList out;
        for (t.first(); !t.eof(); t.next())
            out << t.fieldByName(QStringLiteral("iunique"))->asString() + QLatin1Char(':')
                       + t.fieldByName(QStringLiteral("KRTPrimary"))->asString();
        return out;
    }
    void addGeneratedRow(const QString &iunique, int primary)
    {
        // Plants a row that no mapping stands behind. Whether it survives tells if replace.db was
        // written anew.
        TableRows rows(dbDir, "replace.db");
        rows.add({{"sourcelink", 1}, {"iunique", iunique}, {"KRTPrimary", primary}, {"KRTLevel", 2}});
    }
    // Puts a table of `def` in place of creplace.db.
    void replaceMaster(const orv::db::TableDef &def)
    {
        // The new table is empty, so the six products are gone too. A test that needs rows has to
        // add them again.
        orv::db::deleteTable(masterDir, QStringLiteral("creplace.db"));
        orv::db::createTable(masterDir, QStringLiteral("creplace.db"), def);
    }
};

// ---- the tree

struct ShowCase {
    // The settings of the three filter boxes and the product names that must remain in the tree.
    bool mapped, available, ignored;
    std::vector<const char *> shown;
};

// Goes through all eight combinations of the filters, after checking how the page starts: only
// available products are shown, with their state.
TEST_F(ReplacementMapTest, TheThreeShowOptionsChooseTheProducts)
{
    EXPECT_FALSE(child<QCheckBox>("CBShowMapped")->isChecked());
    EXPECT_FALSE(child<QCheckBox>("CBShowIgnored")->isChecked());
    EXPECT_TRUE(child<QCheckBox>("CBShowAvailable")->isChecked());
    EXPECT_FALSE(child<QCheckBox>("CBShowFlags")->isChecked());
    EXPECT_TRUE(child<QCheckBox>("CBShowState")->isChecked());
    EXPECT_FALSE(child<QCheckBox>("CBShowMapDetail")->isChecked());
    EXPECT_FALSE(child<QCheckBox>("CBHideConfirms")->isChecked());
    // Without the state prefix the texts are the bare names, so they can be compared directly with
    // the table below.
    child<QCheckBox>("CBShowState")->setChecked(false);
    // Deleted products never show; the product whose maker is missing neither.
    const ShowCase cases[] = {
        {true, true, false, {"Avail chair", "Mapped chair", "Beta chair"}},
        {true, true, true, {"Avail chair", "Mapped chair", "Ignored chair", "Beta chair"}},
        {true, false, true, {"Mapped chair", "Ignored chair"}},
        {true, false, false, {"Mapped chair"}},
        {false, true, true, {"Avail chair", "Ignored chair", "Beta chair"}},
        {false, true, false, {"Avail chair", "Beta chair"}},
        {false, false, true, {"Ignored chair"}},
        {false, false, false, {}},
    };
    for (const ShowCase &c : cases) {
        messages->clear();
        show(c.mapped, c.available, c.ignored);
        QStringList expected;
        for (const char *name : c.shown)
            expected << QLatin1String(name);
        EXPECT_THAT(productTexts(), UnorderedElementsAreArray(expected)) << c.mapped << c.available << c.ignored;
        // With no filter on, the user is told so; in the other cases the refresh has to stay
        // silent.
        if (c.shown.empty())
            EXPECT_EQ(messages->texts(), QStringList{QStringLiteral("Nothing Selected to Show")});
        else
            EXPECT_TRUE(messages->texts().isEmpty());
    }
}

// Both sources have a category "Chairs" and must not share a node. Beta Store also has "Tables",
// but its one product there has no maker, so the category does not appear and the count stays 1.
TEST_F(ReplacementMapTest, SourcesWithTheSameCategoryGetACategoryNodeEach)
{
    show(true, true, true);
    QTreeWidget *tree = child<QTreeWidget>("ReplaceTree");
    ASSERT_EQ(tree->topLevelItemCount(), 2);
    EXPECT_EQ(tree->topLevelItem(0)->text(0), QStringLiteral("Alpha Store"));
    EXPECT_EQ(tree->topLevelItem(1)->text(0), QStringLiteral("Beta Store"));
    for (int s = 0; s < 2; ++s) {
        ASSERT_EQ(tree->topLevelItem(s)->childCount(), 1);
        EXPECT_EQ(tree->topLevelItem(s)->child(0)->text(0), QStringLiteral("Chairs"));
    }
}

TEST_F(ReplacementMapTest, ProductTextsCarryStateFlagsAndTheMappedItemsCaption)
{
    // Line item 999 does not exist, which makes this a mapping that leads nowhere. The page must
    // still show it, with the number in place of a caption.
    addReplacementProducts(masterDir, {{1, "a5", "Chairs", "Lost chair", 1, 8, true, false, true, 999, 2}});
    child<QCheckBox>("CBShowFlags")->setChecked(true);
    child<QCheckBox>("CBShowMapDetail")->setChecked(true);
    show(true, true, true);
    // In the flags a capital letter means set: m for mapped, d for deleted, a for active. The
    // caption of a mapped product runs from the line item upwards: Dining chair, Chairs,
    // Furniture.
    EXPECT_THAT(productTexts(), UnorderedElementsAreArray(QStringList{
                                    "[AVAILABLE]--> [mdA] Avail chair",
                                    "[IGNORED]--> [mda] Ignored chair",
                                    "[MAPPED: || Dining chair Chairs Furniture || ]--> [MdA] Mapped chair",
                                    "[MAPPED: || Bad Unique: 999 || ]--> [MdA] Lost chair",
                                    "[AVAILABLE]--> [mdA] Beta chair"}));
    child<QCheckBox>("CBShowMapDetail")->setChecked(false);
    child<QCheckBox>("CBShowFlags")->setChecked(false);
    show(true, false, false);
    EXPECT_THAT(productTexts(), UnorderedElementsAreArray(QStringList{"[MAPPED]--> Mapped chair", "[MAPPED]--> Lost chair"}));
}

// A master that is gone, unreadable or laid out differently must give one message and an empty
// tree. Except where there is no master at all, the message names the file at fault.
TEST_F(ReplacementMapTest, AMissingMasterOrAForeignTableIsRefusedNamingTheFile)
{
    using orv::db::FieldType;
    struct Case {
        const char *what;
        std::function<void()> damage;
        std::vector<const char *> inMessage;
    };
    // Two layouts that are wrong in one field each: one lacks KRTL3, the other holds KRTPrimary in
    // a type too small for it. The cases below use them by reference.
    orv::db::TableDef noLevel3 = replacementLayout(true);
    noLevel3.fields.removeAt(noLevel3.fieldIndex(QStringLiteral("KRTL3")));
    orv::db::TableDef shortKey = replacementLayout(true);
    shortKey.fields[shortKey.fieldIndex(QStringLiteral("KRTPrimary"))].type = FieldType::Short;
    const Case cases[] = {
        {"no master", [&] { orv::db::deleteTable(masterDir, QStringLiteral("creplace.db")); },
         {"No Replacement Master Database Found To Map"}},
        {"a field missing", [&] { replaceMaster(noLevel3); }, {"creplace.db", "lacks the field \"KRTL3\""}},
        {"a field too small", [&] { replaceMaster(shortKey); }, {"creplace.db", "\"KRTPrimary\" (Short)"}},
        {"not a table", [&] {
             orv::db::deleteTable(masterDir, QStringLiteral("creplace.db"));
             writeFile(QDir(masterDir).filePath(QStringLiteral("creplace.db")), QByteArray(4096, 'x'));
         },
         {"creplace.db", "cannot be read"}},
        {"no sources", [&] { orv::db::deleteTable(masterDir, QStringLiteral("sources.db")); }, {"sources.db", "not found"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        // Each round starts from an empty tree and a whole master, so the damage of one case
        // cannot hide or cause the result of the next.
        page->ClearTree();
        makeMaster();
        c.damage();
        messages->clear();
        show(true, true, true);
        EXPECT_TRUE(products().isEmpty());
        ASSERT_EQ(messages->texts().size(), 1);
        for (const char *part : c.inMessage)
            EXPECT_THAT(messages->texts()[0].toStdString(), HasSubstr(part));
    }
}

// Products of different sources may be selected together, since they lie at the same depth.
// Picking a source node then drops them and leaves that node alone.
TEST_F(ReplacementMapTest, SelectionStaysWithinOneLevel)
{
    show(true, true, true);
    QTreeWidget *tree = child<QTreeWidget>("ReplaceTree");
    tree->setCurrentItem(product(QStringLiteral("Avail chair")), 0, QItemSelectionModel::Select);
    tree->setCurrentItem(product(QStringLiteral("Beta chair")), 0, QItemSelectionModel::Select);
    EXPECT_EQ(tree->selectedItems().size(), 2);
    tree->setCurrentItem(tree->topLevelItem(0), 0, QItemSelectionModel::Select);
    EXPECT_THAT(tree->selectedItems(), ElementsAre(tree->topLevelItem(0)));
}

// ---- the four commands

TEST_F(ReplacementMapTest, MapUnmapIgnoreAndUnignoreWriteTheRowsAndRecount)
{
    // One long run in which each command starts from the rows the one before it left, so the order
    // of the blocks matters.
    show(true, true, true);
    selectLineItem(103);
    selectProducts({QStringLiteral("Avail chair"), QStringLiteral("Beta chair")});

    // The answer is queued before the command asks. After a No the rows and MappingsChanged() must
    // be untouched; the later questions have no queued answer and go through.
    messages->pushAnswer(orv::mrNo);
    child<QAction>("MapItems1")->trigger();
    EXPECT_EQ(messages->texts(), QStringList{QStringLiteral("Mapping 2 items to [Tear Out Tables], are you sure ?")});
    EXPECT_EQ(masterRow(1, "a1")["IsMapped"], QStringLiteral("False"));
    EXPECT_FALSE(page->MappingsChanged());

    child<QAction>("MapItems1")->trigger();
    for (auto [source, iunique] : {std::pair{1, "a1"}, std::pair{2, "b1"}}) {
        auto row = masterRow(source, iunique);
        EXPECT_EQ(row["IsMapped"], QStringLiteral("True"));
        EXPECT_EQ(row["KRTPrimary"], QStringLiteral("103"));
        // The line item 103 is at level 2, so its number goes into KRTPrimary and into KRTL2, and
        // the other level fields hold 0.
        EXPECT_EQ(row["KRTLevel"], QStringLiteral("2"));
        EXPECT_EQ(row["KRTL2"], QStringLiteral("103"));
        EXPECT_EQ(row["KRTL1"], QStringLiteral("0"));
    }
    // The count in memory is brought up to date at once: two products now lead to 103.
    EXPECT_EQ(item(103)->FloodID, 2);
    EXPECT_TRUE(page->MappingsChanged());
    EXPECT_EQ(product(QStringLiteral("Avail chair"))->text(0), QStringLiteral("[MAPPED]--> Avail chair"));

    // Re-mapping a product onto a line item of another level leaves no trace of the old one.
    selectLineItem(102);
    selectProducts({QStringLiteral("Avail chair")});
    child<QCheckBox>("CBHideConfirms")->setChecked(true);
    messages->clear();
    child<QAction>("MapItems1")->trigger();
    EXPECT_TRUE(messages->texts().isEmpty());
    auto remapped = masterRow(1, "a1");
    EXPECT_EQ(remapped["KRTL3"], QStringLiteral("102"));
    EXPECT_EQ(remapped["KRTL2"], QStringLiteral("0"));
    // The count covers both the product just moved here and "Mapped chair", which was mapped to
    // 102 from the start.
    EXPECT_EQ(item(102)->FloodID, 2);
    child<QCheckBox>("CBHideConfirms")->setChecked(false);

    selectLineItem(103);
    selectProducts({QStringLiteral("Beta chair")});
    child<QAction>("UnMapItems1")->trigger();
    EXPECT_EQ(messages->texts().last(), QStringLiteral("Un-Mapping 1 items, are you sure ?"));
    auto unmapped = masterRow(2, "b1");
    EXPECT_EQ(unmapped["IsMapped"], QStringLiteral("False"));
    EXPECT_EQ(unmapped["KRTPrimary"], QStringLiteral("0"));
    EXPECT_EQ(unmapped["KRTL2"], QStringLiteral("0"));
    // One of the two products moved to 102 and the other has just been unmapped, so nothing leads
    // to 103 any more.
    EXPECT_EQ(item(103)->FloodID, 0);
    EXPECT_EQ(product(QStringLiteral("Beta chair"))->text(0), QStringLiteral("[AVAILABLE]--> Beta chair"));

    selectProducts({QStringLiteral("Avail chair"), QStringLiteral("Beta chair")});
    child<QAction>("IgnoreItems1")->trigger();
    EXPECT_EQ(messages->texts().last(), QStringLiteral("Ignoring (and Un-Mapping) 2 items, are you sure ?"));
    // Ignoring also takes the mapping away: the product was mapped to 102, and afterwards IsMapped
    // is False and KRTL3 is 0.
    auto ignored = masterRow(1, "a1");
    EXPECT_EQ(ignored["IsActive"], QStringLiteral("False"));
    EXPECT_EQ(ignored["IsMapped"], QStringLiteral("False"));
    EXPECT_EQ(ignored["KRTL3"], QStringLiteral("0"));
    EXPECT_EQ(product(QStringLiteral("Avail chair"))->text(0), QStringLiteral("[IGNORED]--> Avail chair"));

    selectProducts({QStringLiteral("Avail chair")});
    child<QAction>("UnIgnoreItems1")->trigger();
    EXPECT_EQ(messages->texts().last(), QStringLiteral("Un-Ignoring (and Un-Mapping) 1 items, are you sure ?"));
    EXPECT_EQ(masterRow(1, "a1")["IsActive"], QStringLiteral("True"));
    // Only the selected product becomes active again; the other one stays ignored.
    EXPECT_EQ(masterRow(2, "b1")["IsActive"], QStringLiteral("False"));
}

TEST_F(ReplacementMapTest, OnlyProductNodesAreWrittenAndTheRootTakesNoMapping)
{
    show(true, true, true);
    QTreeWidget *tree = child<QTreeWidget>("ReplaceTree");
    selectLineItem(103);
    // A source node counts in the question as one item, but it has no row of its own, and the
    // products below it are not mapped in its place.
    tree->setCurrentItem(tree->topLevelItem(0), 0, QItemSelectionModel::ClearAndSelect);
    child<QAction>("MapItems1")->trigger();
    EXPECT_EQ(messages->texts().last(), QStringLiteral("Mapping 1 items to [Tear Out Tables], are you sure ?"));
    EXPECT_EQ(masterRow(1, "a1")["IsMapped"], QStringLiteral("False"));
    EXPECT_FALSE(page->MappingsChanged());
    selectedIndex = 1; // the root: no question, nothing written
    messages->clear();
    selectProducts({QStringLiteral("Avail chair")});
    child<QAction>("MapItems1")->trigger();
    EXPECT_TRUE(messages->texts().isEmpty());
    EXPECT_EQ(masterRow(1, "a1")["IsMapped"], QStringLiteral("False"));
}

// ---- Show Mappings

TEST_F(ReplacementMapTest, ShowMappingsOpensTheChooserReadOnlyOnMappedLineItems)
{
    // Two more products for 102, written straight to the master. The page is not told, so the
    // count in memory stays at 0 although three products now lead there.
    addReplacementProducts(masterDir, {{2, "b3", "Chairs", "Cheap chair", 2, 10, true, false, true, 102, 3},
                                       {2, "b4", "Chairs", "Dear chair", 2, 80, true, false, true, 102, 3}});
    page->show();
    const int dining = item(102)->TreeIndex;
    // The menu depends on the FloodID in memory and not on the table: it stays closed at 0 and
    // opens once the count is set by hand.
    page->OutlineRightClick(dining, QPoint(10, 10));
    EXPECT_FALSE(page->OutlinePopup->isVisible()); // the count in memory is still 0

    item(102)->FloodID = 3;
    page->OutlineRightClick(dining, QPoint(10, 10));
    EXPECT_TRUE(page->OutlinePopup->isVisible());
    page->OutlinePopup->hide();

    TReplaceRequest seen;
    // Takes the place of the chooser dialog and keeps the request for the checks below.
    SetReplaceChooser([&](QWidget *, const TReplaceRequest &request, TReplaceOffer &) {
        seen = request;
        return true;
    });
    child<QAction>("ShowMappings1")->trigger();
    EXPECT_EQ(seen.caption, QStringLiteral("Mapped Items."));
    EXPECT_TRUE(seen.readOnly);
    EXPECT_EQ(seen.preselect, 2);
    EXPECT_EQ(seen.unique, 102);
    EXPECT_EQ(seen.level, 3);
    QStringList offers;
    for (const TReplaceOffer &o : seen.offers)
        offers << o.itemname + QLatin1Char('/') + o.sourcename + QLatin1Char('/') + o.manufacturer;
    // The offers come in order of price, 10, 30 and 80, with the names of source and maker filled
    // in from their tables. Their average is 120 / 3 = 40.
    EXPECT_THAT(offers, ElementsAre("Cheap chair/Beta Store/Maker Two", "Mapped chair/Alpha Store/Maker One",
                                    "Dear chair/Beta Store/Maker Two"));
    EXPECT_DOUBLE_EQ(seen.minval, 10);
    EXPECT_DOUBLE_EQ(seen.maxval, 80);
    EXPECT_DOUBLE_EQ(seen.avgval, 40);
}

// ---- the re-key's level correction

TEST_F(ReplacementMapTest, TheReKeyMovesMappingsToTheNewLevel)
{
    // Mapped to 103 at level 2, which is where the item lies before the re-key.
    addReplacementProducts(masterDir, {{2, "b3", "Tables", "Side table", 2, 10, true, false, true, 103, 2}});
    // 103 moved down to level 3; 102 stayed at level 3; a level outside 1 to 3 is left alone.
    EXPECT_EQ(CorrectMappingLevels(dbDir, {{103, 3}, {102, 3}, {105, 7}}), 1);
    auto moved = masterRow(2, "b3");
    EXPECT_EQ(moved["KRTLevel"], QStringLiteral("3"));
    EXPECT_EQ(moved["KRTL3"], QStringLiteral("103"));
    EXPECT_EQ(moved["KRTL2"], QStringLiteral("0"));
    EXPECT_EQ(masterRow(1, "a2")["KRTL3"], QStringLiteral("102"));
    // A level of 9 has no KRTL field to hold it, so the row keeps its old level and nothing is
    // counted.
    EXPECT_EQ(CorrectMappingLevels(dbDir, {{102, 9}}), 0);
    EXPECT_EQ(masterRow(1, "a2")["KRTLevel"], QStringLiteral("3"));
}

// ---- the regeneration on close

TEST_F(ReplacementMapTest, RegenerationWritesMappedActiveProductsAndCountsThem)
{
    // Three products onto Tables, one of them without a maker row; an ignored one that is
    // mapped is never generated.
    editProduct(1, "a1", {{"IsMapped", true}, {"KRTPrimary", 103}, {"KRTLevel", 2}, {"KRTL2", 103}});
    editProduct(2, "b1", {{"IsMapped", true}, {"KRTPrimary", 103}, {"KRTLevel", 2}, {"KRTL2", 103}});
    editProduct(2, "b2", {{"IsMapped", true}, {"KRTPrimary", 103}, {"KRTLevel", 2}, {"KRTL2", 103}});
    editProduct(1, "a3", {{"IsMapped", true}, {"KRTPrimary", 105}, {"KRTLevel", 2}, {"KRTL2", 105}});
    // A wrong count and a stale row on 104, which no product is mapped to. Both must be gone after
    // the run.
    setFloodId(104, 6);
    addGeneratedRow(QStringLiteral("stale"), 104);

    // With true the user is told that the run is needed and is not asked; with false the user is
    // asked first.
    RegenerateReplacementOnClose(dbDir, true);
    EXPECT_EQ(messages->texts(), (QStringList{QStringLiteral("Replacement Database Needs to be Re-generated."),
                                              QStringLiteral("4 Replacement Items Generated... 0 items corrected.")}));
    EXPECT_EQ(messages->waitCaption(), QStringLiteral("Re-generating Replacement Database"));
    // "b2" is generated although its maker has no row, unlike in the tree, where such a product
    // does not show. "a3" is mapped but not active and is left out, so 105 keeps the count 0.
    EXPECT_THAT(generated(), UnorderedElementsAreArray(QStringList{"a1:103", "a2:102", "b1:103", "b2:103"}));
    EXPECT_EQ(floodIds(), (std::map<int, int>{{100, 0}, {101, 0}, {102, 1}, {103, 3}, {104, 0}, {105, 0}}));

    orv::db::Table out(dbDir, QStringLiteral("replace.db"));
    out.open();
    ASSERT_TRUE(out.locate(QStringLiteral("iunique"), {QStringLiteral("a2")}));
    EXPECT_EQ(out.fieldByName(QStringLiteral("longdesc"))->asString(), QStringLiteral("Mapped chair long"));
    EXPECT_EQ(out.fieldByName(QStringLiteral("KRTL3"))->asInteger(), 102);
    // The fixture gives each product a discount price of 0.9 times its price, here 30 x 0.9 = 27.
    EXPECT_DOUBLE_EQ(out.fieldByName(QStringLiteral("discountprice"))->asFloat(), 27);
    EXPECT_EQ(out.fieldByName(QStringLiteral("LastUpdate"))->asDateTime(), QDateTime(QDate(2024, 3, 1), QTime(9, 30)));
}

TEST_F(ReplacementMapTest, MappingsOntoADeletedLineItemAreCorrected)
{
    // Two products lead to line item 104, which is deleted below, and a third leads to an existing
    // item but carries level 7.
    addReplacementProducts(masterDir, {{2, "b3", "Chairs", "Lamp chair", 2, 10, true, false, true, 104, 2},
                                       {2, "b4", "Chairs", "Lamp stool", 2, 12, true, false, true, 104, 2},
                                       {2, "b5", "Chairs", "Odd level", 2, 12, true, false, true, 103, 7}});
    {
        orv::db::Table reps(dbDir, QStringLiteral("Reps.db"));
        reps.open();
        ASSERT_TRUE(reps.locate(QStringLiteral("Unique"), {104}));
        reps.deleteRecord();
    }
    messages->pushAnswer(orv::mrYes);
    RegenerateReplacementOnClose(dbDir, false);
    // The three numbers add up to the four mapped products: "a2" is generated, "b3" and "b4" are
    // corrected, and "b5" is skipped.
    EXPECT_EQ(messages->texts(),
              (QStringList{QStringLiteral("Would You Like to Re-generate Replacement Database ?"),
                           QStringLiteral("1 Replacement Items Generated... 2 items corrected. 1 items skipped: "
                                          "mapped at a level outside 1 to 3.")}));
    auto cleared = masterRow(2, "b3");
    EXPECT_EQ(cleared["IsMapped"], QStringLiteral("False"));
    EXPECT_EQ(cleared["KRTPrimary"], QStringLiteral("0"));
    EXPECT_EQ(cleared["KRTL2"], QStringLiteral("0"));
    EXPECT_EQ(generated(), QStringList{QStringLiteral("a2:102")});
    // The skipped product names 103 but is not counted for it, so the count matches the rows in
    // replace.db.
    EXPECT_EQ(floodIds()[103], 0);

    child<QCheckBox>("CBShowFlags")->setChecked(false);
    show(false, true, false);
    // Correcting a product makes it available again, so it can be mapped anew. The check allows
    // for more entries, since the untouched available products are listed too.
    EXPECT_THAT(productTexts(), ::testing::IsSupersetOf({QStringLiteral("[AVAILABLE]--> Lamp chair"),
                                                         QStringLiteral("[AVAILABLE]--> Lamp stool")}));
}

// Three ways to end without a result: the user says No, replace.db is gone, or there is no master.
// The last is silent, because a database without a master has nothing to regenerate.
TEST_F(ReplacementMapTest, RegenerationAsksAndStopsWithoutTheTarget)
{
    addGeneratedRow(QStringLiteral("old"), 103);
    messages->pushAnswer(orv::mrNo);
    RegenerateReplacementOnClose(dbDir, false);
    EXPECT_EQ(generated(), QStringList{QStringLiteral("old:103")});

    orv::db::deleteTable(dbDir, QStringLiteral("replace.db"));
    messages->clear();
    RegenerateReplacementOnClose(dbDir, true);
    EXPECT_EQ(messages->texts(), (QStringList{QStringLiteral("Replacement Database Needs to be Re-generated."),
                                              QStringLiteral("Replacement Database Not Found")}));

    orv::db::deleteTable(masterDir, QStringLiteral("creplace.db"));
    messages->clear();
    RegenerateReplacementOnClose(dbDir, true);
    EXPECT_TRUE(messages->texts().isEmpty());
}

TEST_F(ReplacementMapTest, AFailedRegenerationKeepsTheOldTableMappingsAndCounts)
{
    // replace.db refuses a second row with the same iunique: the two sources' "z" products.
    orv::db::TableDef strict = replacementLayout(false);
    orv::db::IndexDef byIunique;
    byIunique.name = QStringLiteral("ByIunique");
    byIunique.fields = QStringList{QStringLiteral("iunique")};
    byIunique.unique = true;
    strict.indexes << byIunique;
    orv::db::deleteTable(dbDir, QStringLiteral("replace.db"));
    orv::db::createTable(dbDir, QStringLiteral("replace.db"), strict);
    addGeneratedRow(QStringLiteral("old"), 103);
    // "gone" leads to a line item that does not exist. A successful run would clear that mapping,
    // so finding 4711 afterwards proves that the corrections were undone as well.
    addReplacementProducts(masterDir, {{1, "z", "Chairs", "Twin one", 1, 10, true, false, true, 103, 2},
                                       {2, "z", "Chairs", "Twin two", 2, 10, true, false, true, 103, 2},
                                       {2, "gone", "Chairs", "Dangling", 2, 10, true, false, true, 4711, 2}});
    setFloodId(103, 7);

    RegenerateReplacementOnClose(dbDir, true);
    ASSERT_EQ(messages->texts().size(), 2);
    EXPECT_THAT(messages->texts()[1].toStdString(), HasSubstr("Replacement Database Not Re-generated: "));
    // All or nothing: the old row, the planted count of 7 and the dangling mapping are still
    // there. The count of 102 is still 0, although "a2" is mapped to it.
    EXPECT_EQ(generated(), QStringList{QStringLiteral("old:103")});
    EXPECT_EQ(floodIds()[103], 7);
    EXPECT_EQ(floodIds()[102], 0);
    EXPECT_EQ(masterRow(2, "gone")["KRTPrimary"], QStringLiteral("4711"));
    EXPECT_FALSE(RepairUnfinishedRegeneration(dbDir)) << "nothing was committed: nothing to repair";
}

TEST_F(ReplacementMapTest, ARegenerationCutShortBetweenItsCommitsIsRepairedAtTheNextOpen)
{
    editProduct(1, "a1", {{"IsMapped", true}, {"KRTPrimary", 103}, {"KRTLevel", 2}, {"KRTL2", 103}});
    // A complete run supplies the right contents to compare with, and shows that a finished run
    // leaves no mark for the repair to find.
    ASSERT_TRUE(RegenerateReplacement(dbDir).failure.isEmpty());
    EXPECT_FALSE(RepairUnfinishedRegeneration(dbDir)) << "a finished regeneration leaves no mark";
    const QStringList items = generated();
    const std::map<int, int> counts = floodIds();

    // What a kill after the first commit leaves: the new items beside the old counts, and
    // the mark made before the commits.
    addGeneratedRow(QStringLiteral("stale"), 104);
    setFloodId(103, 9);
    // The repair goes by the presence of this file; it is empty here and still sets the repair
    // off.
    writeFile(QDir(dbDir).filePath(QStringLiteral(".replace.regenerating")), QByteArray());
    // The repair runs the regeneration again from the master, which removes the stale row and the
    // wrong count, and then takes the mark away. Repeating it is harmless, as the result depends
    // only on the mappings.
    EXPECT_TRUE(RepairUnfinishedRegeneration(dbDir));
    EXPECT_EQ(generated(), items);
    EXPECT_EQ(floodIds(), counts);
    EXPECT_FALSE(QFileInfo::exists(QDir(dbDir).filePath(QStringLiteral(".replace.regenerating"))));
}

TEST_F(ReplacementMapTest, AForeignMasterOrTargetChangesNothing)
{
    // This master lacks just the field LastUpdate. The regeneration checks the layout before it
    // writes, so the old row in replace.db must survive.
    orv::db::TableDef noStamp = replacementLayout(true);
    noStamp.fields.removeAt(noStamp.fieldIndex(QStringLiteral("LastUpdate")));
    replaceMaster(noStamp);
    addGeneratedRow(QStringLiteral("old"), 103);
    RegenerateReplacementOnClose(dbDir, true);
    ASSERT_EQ(messages->texts().size(), 2);
    EXPECT_THAT(messages->texts()[1].toStdString(), HasSubstr("creplace.db lacks the field \"LastUpdate\""));
    EXPECT_EQ(generated(), QStringList{QStringLiteral("old:103")});
    EXPECT_EQ(CorrectMappingLevels(dbDir, {{103, 3}}), 0); // no row of 103 to move

    orv::db::deleteTable(masterDir, QStringLiteral("creplace.db"));
    writeFile(QDir(masterDir).filePath(QStringLiteral("creplace.db")), QByteArray("no table here"));
    // A failure gives -1, apart from the 0 that means no row had to be moved. Callers must not
    // read the two as the same.
    EXPECT_EQ(CorrectMappingLevels(dbDir, {{103, 3}}), -1);
}

// The page needs the type CONTENTS and both tables. The check for the master alone does not look
// at replace.db and stays true without it.
TEST_F(ReplacementMapTest, ThePageAppliesToContentsDatabasesWithBothTables)
{
    EXPECT_TRUE(ReplacementPageApplies(dbDir, QStringLiteral("CONTENTS")));
    EXPECT_FALSE(ReplacementPageApplies(dbDir, QStringLiteral("BUILDING")));
    orv::db::deleteTable(dbDir, QStringLiteral("replace.db"));
    EXPECT_FALSE(ReplacementPageApplies(dbDir, QStringLiteral("CONTENTS")));
    EXPECT_TRUE(ReplacementMasterExists(dbDir));
}

// A vendor's master delivered as Paradox tables is taken in when the page first reads it.
TEST_F(ReplacementMapTest, AMasterDeliveredAsParadoxTablesIsTakenIn)
{
    const QDir master(masterDir);
    const QString paradox = QDir(root).filePath(QStringLiteral("vendor"));
    ASSERT_TRUE(QDir().mkpath(paradox));
    for (const char *name : {"creplace.db", "sources.db", "mans.db"}) {
        const QString table = QLatin1String(name);
        // Each table is written out as Paradox and its own version deleted, which also clears the
        // way for the copy below: QFile::copy() does not overwrite an existing file.
        orv::paradox::exportParadoxTable(masterDir, table, QDir(paradox).filePath(table));
        orv::db::deleteTable(masterDir, table);
    }
    // All files of the folder are copied and not just the three tables, since a Paradox table can
    // have companion files that belong to it.
    for (const QString &file : QDir(paradox).entryList(QDir::Files))
        ASSERT_TRUE(QFile::copy(QDir(paradox).filePath(file), master.filePath(file)));
    // Makes sure that the page really starts from a Paradox file; otherwise the check at the end
    // would prove nothing.
    ASSERT_EQ(orv::paradox::tableFileKind(master.filePath(QStringLiteral("creplace.db"))), orv::paradox::TableFileKind::Paradox);

    show(true, true, true);
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join(QLatin1Char('|')).toStdString();
    const QStringList texts = productTexts();
    // The same four products as with the native tables: the deleted one and the one without a
    // maker stay out here too.
    EXPECT_EQ(texts.size(), 4) << texts.join(QLatin1Char('|')).toStdString();
    for (const char *name : {"Avail chair", "Mapped chair", "Ignored chair", "Beta chair"})
        EXPECT_TRUE(texts.join(QLatin1Char('|')).contains(QLatin1String(name))) << name;
    // Reading the master has converted the file in place, so it is now a table of the program's
    // own kind.
    EXPECT_EQ(orv::paradox::tableFileKind(master.filePath(QStringLiteral("creplace.db"))), orv::paradox::TableFileKind::Engine);
}

// The demonstration contents database of a new data root: it is listed and loads, and its
// replacement master is one the page and the regeneration accept.
class DemoContentsDatabaseTest : public PricingTest {
protected:
    QString dbDir;
    // Replaces the databases of the pricing fixture with the demonstration one and keeps its
    // folder for the page and the regeneration.
    void makeDatabases() override { dbDir = MakeDemoContentsDatabase(root); }
    void TearDown() override
    {
        ClearLoadedDb();
        PricingTest::TearDown();
    }
};

TEST_F(DemoContentsDatabaseTest, LoadsInThreeLevelsAndOffersTheReplacementPage)
{
    ASSERT_TRUE(DBRegistry->Select(QLatin1String(kDemoContentsDbName), QLatin1String(kDemoContentsGmtName)));
    EXPECT_EQ(DBRegistry->SelectedKind, QStringLiteral("CONTENTS"));
    EXPECT_FALSE(DBRegistry->IsGMTWritable()); // the user's prices go into a GMT of their own
    LoadDatabase(true);
    // Counts the line items per level. The three levels together make 3 + 6 + 15 = 24 items.
    std::map<int, int> perLevel;
    for (const TDBRepair *r : LoadedDbItems) {
        ++perLevel[r->Level];
        EXPECT_EQ(r->Level == 3, r->Scopes != 0) << r->Unique; // only the line items are priced
    }
    EXPECT_EQ(perLevel, (std::map<int, int>{{1, 3}, {2, 6}, {3, 15}}));
    EXPECT_TRUE(ReplacementPageApplies(DBRegistry->GetDatabaseDir(), DBRegistry->SelectedKind));

    // Every mapped product names a line item of the database.
    TReplacementPage page(dbDir, [] { return 0; });
    page.CBShowMapDetail->setChecked(true);
    page.CBShowMapped->setChecked(true);
    page.CBShowIgnored->setChecked(true);
    page.BtnRefresh->click();
    QStringList texts;
    // A node with a parent and no children is a product: sources have no parent and categories
    // have children.
    for (QTreeWidgetItemIterator it(page.ReplaceTree); *it; ++it)
        if (!(*it)->childCount() && (*it)->parent())
            texts << (*it)->text(0);
    // Six mapped and one ignored leave four available products.
    EXPECT_EQ(texts.size(), 11);
    EXPECT_EQ(texts.filter(QStringLiteral("[MAPPED: || ")).size(), 6);
    EXPECT_EQ(texts.filter(QStringLiteral("[IGNORED]")).size(), 1);
    EXPECT_TRUE(texts.filter(QStringLiteral("Bad Unique")).isEmpty()) << texts.join('|').toStdString();
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join('|').toStdString();
    page.ClearTree();

    // replace.db comes empty; the regeneration fills it from the mappings.
    const TRegenerationResult result = RegenerateReplacement(dbDir);
    EXPECT_TRUE(result.failure.isEmpty()) << result.failure.toStdString();
    // Equals the six mapped products counted in the tree. None is corrected, which fits the
    // absence of "Bad Unique" above.
    EXPECT_EQ(result.generated, 6);
    EXPECT_EQ(result.corrected, 0);
}

} // namespace
} // namespace orv::test
