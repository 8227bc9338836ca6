// The unit cost query over a small registered cost database loaded into the item tree.
#include "lineitems/PriceChk.h"

#include "lineitems/DescriptionSearch.h"

#include "controls/ModalRunner.h"
#include "controls/VZStGrid.h"
#include "estimate/AreaTable.h"
#include "estimate/CostDbTree.h"
#include "estimate/EstimatingEnvironment.h"
#include "estimate/tests/CostDbFixture.h"
#include "estimate/tests/EstimateTestTables.h"
#include "foundation/CommonData.h"
#include "foundation/DataRoot.h"
#include "foundation/IniData.h"
#include "foundation/Kvwdata.h"
#include "foundation/UserPrefs.h"
#include "foundation/tests/DataRootFixture.h"
#include "platform/core/MessageService.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "platform/testsupport/TestSupport.h"
#include "pricing/Dbpick.h"
#include "pricing/Locfacc.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using orv::controls::TMagicStringGrid;
using orv::test::ItemRow;
using orv::test::RepRow;

// Gives each test a private data root with one small cost database, registered, selected and
// loaded into the item tree. The timers of the query are driven by hand through search(), so
// results do not depend on waiting.
class PriceChkTest : public ::testing::Test {
protected:
    orv::test::TempDir dir;
    QString root, dbDir;
    QObject owner;
    orv::ScopedMessageRecorder messages;

    // The order matters: the root must be in place before the database is made in it, the tables
    // must be complete before the registry is created, and a database must be selected before it
    // can be loaded into the tree.
    void SetUp() override
    {
        root = dir.file(QStringLiteral("root"));
        orv::test::copyNewDataRoot(root);
        orv::test::pointDataRootAt(root);
        // One heading and two items below it. The binary masks have bits 2 and 9 set, the two
        // scopes for which item 101 has cost rows.
        const std::vector<RepRow> reps = {
            {1, 100, 1, 0, QStringLiteral("Walls")},
            {2, 101, 2, 100, QStringLiteral("Drywall 1/2\" hung"), 2, 0b1000000100, 0, QString(), 1},
            {3, 102, 2, 100, QStringLiteral("Roof vent"), 7, 0b1000000100},
        };
        // For item 101 the worked example shows the meaning of the figures: at scope 9 a material
        // cost of 5 and nothing else, at scope 2 material 10, equipment 1 and 0.5 hours of crew
        // CRP1, whose labor rate is 40.
        const std::vector<ItemRow> items = {
            {101, 9, 5, 0, 0, QString()},
            {101, 2, 10, 1, 0.5, QStringLiteral("CRP1")},
            {102, 9, 20, 0, 0, QString()},
        };
        dbDir = orv::test::makeCostDatabase(root, QStringLiteral("db.test"), QStringLiteral("Test DB"), reps, items,
                                            {{QStringLiteral("CRP1"), 40, 30}});
        {
            // The block closes this table before the registry and the tree use the database. The
            // specification text goes to the scope 9 row alone, so switching to scope 2 must empty
            // the display.
            orv::db::Table items(QDir(dbDir).filePath(QStringLiteral("gmt.0")), QStringLiteral("Items.db"));
            items.open();
            ASSERT_TRUE(items.locate(QStringLiteral("Unique;Scope"), {101, 9}));
            orv::test::editRow(items, {{"Tspec", "Hang and tape half inch board."}});
        }
        TableRows(dbDir, "GSPECS.DB").add({{"Description", "Board"}, {"ImageData", orv::test::pngBytes(4, 3, Qt::red)}});
        DBRegistry = new TKVWDBRegistry(root, QString(), QString(), QString(), QString());
        KVWSetupPropertyEnvironment(&owner);
        ASSERT_TRUE(DBRegistry->Select(QStringLiteral("Test DB"), QStringLiteral("Prices")));
        LoadDatabase(true);
    }
    // Undoes the setup from the top down: the tree is emptied before the property environment and
    // the registry go away. The modal runner is reset first, because tests install lambdas that
    // refer to their own local variables.
    void TearDown() override
    {
        orv::controls::SetModalRunner({});
        ClearLoadedDb();
        KVWShutDownPropertyEnvironment();
        delete DBRegistry;
        // The registry is a global, so it is cleared to keep the next test from meeting a dangling
        // pointer.
        DBRegistry = nullptr;
        orv::test::pointDataRootAt(QString());
    }

    // A shown query whose pending search and costs have run.
    std::unique_ptr<TForm_PriceChk> query()
    {
        auto f = std::make_unique<TForm_PriceChk>();
        f->show();
        return f;
    }
    // Runs at once what the two timers would do after their pauses. Timer1Timer performs the
    // search and must come first, since TimerTimer computes the costs of the row that the search
    // lands on.
    static void search(TForm_PriceChk &f, const QString &primary, const QString &secondary = QString())
    {
        f.Edit1->setText(primary);
        f.Edit2->setText(secondary);
        f.Timer1Timer();
        f.TimerTimer();
    }
    static QStringList row(TMagicStringGrid *g, int r)
    {
        QStringList out;
        for (int c = 0; c < g->ColCount(); ++c)
            out << g->GetCell(c, r);
        return out;
    }
    // Stores factors as an earlier session would have left them. It has to run before query(),
    // because the form picks them up when it opens.
    void writeFactors(std::initializer_list<std::pair<const char *, const char *>> values)
    {
        TIniData ini(root);
        ini.Open();
        for (const auto &[item, value] : values)
            ini.WriteString(QStringLiteral("PriceCHK"), QLatin1String(item), QLatin1String(value));
        ini.Close();
    }
};

// The heading "Walls" is not counted among the two records. The scope list has nine entries, and
// index 8 stands for scope 9, the last.
TEST_F(PriceChkTest, ShowingListsEveryItemAtTheNinthScopeWithTheDefaultFactors)
{
    auto f = query();
    EXPECT_EQ(f->windowTitle(), "National Unit Cost Query Engine");
    EXPECT_EQ(f->Search->Query->recordCount(), 2); // the items of the index
    EXPECT_EQ(f->CBScope->count(), 9);
    EXPECT_EQ(f->CBScope->currentIndex(), 8);
    EXPECT_EQ(f->CBScope->currentText(), "IF SELECTED");
    EXPECT_EQ(f->LCostDB->text(), "Test DB");
    EXPECT_EQ(f->LPriceTable->text(), "Prices");
    EXPECT_EQ(f->LLoc->text(), "User Override");
    EXPECT_EQ(f->LMat->text(), "100 %");
    EXPECT_EQ(f->Quant->text(), "1");
    EXPECT_EQ(f->Range->text(), "10");
    EXPECT_EQ(f->Timer1->interval(), 500);
    EXPECT_EQ(f->BB_Done->toolTip(), "Accept Current Data And Exit");
    // The caption is looked up among all child labels because it is not reached through a member
    // of the form.
    QStringList captions;
    for (const QLabel *l : f->findChildren<QLabel *>())
        captions << l->text();
    EXPECT_TRUE(captions.contains("Textual Specification")) << captions.join('|').toStdString();
}

// Searching "HUNG" finds "hung", so case is ignored, and both search words must match to leave the
// one record. With quantity 2, material is 5 x 2 = 10.00, and the default range of 10 % gives
// 11.00 and 9.00.
TEST_F(PriceChkTest, TheWorkedExampleAndTheDescriptionAndPictureOfTheRow)
{
    auto f = query();
    search(*f, QStringLiteral("1/2\""), QStringLiteral("HUNG"));
    ASSERT_EQ(f->Search->Query->recordCount(), 1);
    f->Quant->setText(QStringLiteral("2"));
    // Changing the quantity or the scope does not recompute at once; the cost timer's handler is
    // called by hand each time.
    f->TimerTimer();
    EXPECT_EQ(f->Edit3->text(), "Drywall 1/2\" hung");
    EXPECT_EQ(f->Edit4->text(), UOMNames[2]);
    EXPECT_EQ(f->TSpecDisplay->toPlainText(), "Hang and tape half inch board.");
    EXPECT_EQ(row(f->Grid, 0), QStringList({"Cost", "Database", "High", "Low"}));
    EXPECT_EQ(row(f->Grid, 1), QStringList({"Material", "$10.00", "$11.00", "$9.00"}));
    EXPECT_EQ(row(f->Grid, 2), QStringList({"Labor", "$0.00", "$0.00", "$0.00"}));
    EXPECT_EQ(row(f->Grid1, 0), QStringList({"Total", "$10.00", "$11.00", "$9.00"}));
    EXPECT_FALSE(f->Thinking->isHidden());
    EXPECT_FALSE(f->Thinking->pixmap().isNull());

    // Scope 2 of the same item: labor from the crew (0.5 h at 40.00).
    f->CBScope->setCurrentIndex(1);
    f->TimerTimer();
    EXPECT_EQ(row(f->Grid, 2), QStringList({"Labor", "$40.00", "$44.00", "$36.00"}));
    EXPECT_EQ(row(f->Grid, 3), QStringList({"Equipment", "$2.00", "$2.20", "$1.80"}));
    EXPECT_TRUE(f->TSpecDisplay->toPlainText().isEmpty());
}

// The two parts of a factor are added, not multiplied: 110 and 5 make 115 %. Equipment has no
// stored value and falls back to 100 %.
TEST_F(PriceChkTest, TheFactorsOfThePriceChkGroupApply)
{
    writeFactors({{"EL1", "110"}, {"EM1", "5"}, {"EL2", "90"}, {"Basis", "836 (Boise, ID)"}});
    auto f = query();
    EXPECT_EQ(f->LLoc->text(), "836 (Boise, ID)");
    EXPECT_EQ(f->LMat->text(), "115 %");
    EXPECT_EQ(f->LLab->text(), "90 %");
    EXPECT_EQ(f->LEquip->text(), "100 %");
    search(*f, QStringLiteral("drywall"));
    // The quantity is still 1, so material is 5 x 1.15 = 5.75. The range gives 6.325 and 5.175,
    // shown rounded to cents as 6.33 and 5.18.
    EXPECT_EQ(row(f->Grid, 1), QStringList({"Material", "$5.75", "$6.33", "$5.18"}));
}

// An empty result must clear the figures, the description and the picture that the previously
// current row left behind, while the row and column captions stay.
TEST_F(PriceChkTest, NothingFoundShowsTheHeadersOnly)
{
    auto f = query();
    search(*f, QStringLiteral("no such thing"));
    EXPECT_EQ(f->Search->Query->recordCount(), 0);
    EXPECT_EQ(row(f->Grid, 0), QStringList({"Cost", "Database", "High", "Low"}));
    EXPECT_EQ(row(f->Grid, 1), QStringList({"Material", "", "", ""}));
    EXPECT_EQ(row(f->Grid, 3), QStringList({"Equipment", "", "", ""}));
    EXPECT_EQ(row(f->Grid1, 0), QStringList({"Total", "", "", ""}));
    EXPECT_TRUE(f->Edit3->text().isEmpty());
    EXPECT_TRUE(f->Thinking->isHidden());
}

// No event loop runs between these steps, so the timer cannot fire by itself and each tick is an
// explicit call. That makes the untouched record count after typing a reliable sign that no
// keystroke searched directly.
TEST_F(PriceChkTest, AKeystrokeBurstRunsOneSearchAfterThePause)
{
    auto f = query();
    for (const char *text : {"r", "ro", "roo", "roof"})
        f->Edit1->setText(QLatin1String(text));
    EXPECT_TRUE(f->Timer1->isActive());
    EXPECT_EQ(f->Search->Query->recordCount(), 2); // not searched yet
    // Busy is set by hand to imitate a search in progress. Once it is cleared, the next tick has
    // to do the work that the blocked one left undone.
    f->Search->Busy = true; // a search is running: the tick does nothing
    f->Timer1Timer();
    EXPECT_EQ(f->Search->Query->recordCount(), 2);
    f->Search->Busy = false;
    f->Timer1Timer();
    EXPECT_FALSE(f->Timer1->isActive());
    EXPECT_EQ(f->Search->Query->recordCount(), 1);
    EXPECT_TRUE(f->Timer->isActive()); // the costs follow the new row after their pause
}

// The stored preference reads the opposite way to its name: true ticks the box, and a ticked box
// means no picture, no lookup and a disabled enlarge button.
TEST_F(PriceChkTest, GraphicsOffMakesNoPictureLookup)
{
    WriteUserPrefBool(QStringLiteral("PC-ShowGraphic"), true);
    auto f = query();
    EXPECT_TRUE(f->CB_Graphic->isChecked());
    EXPECT_FALSE(f->BitBtn2->isEnabled());
    search(*f, QStringLiteral("drywall"));
    // ImageLookups counts the attempts to find a picture, which separates "not looked for" from
    // "looked for and not found"; a hidden picture alone would not tell them apart.
    EXPECT_EQ(f->ImageLookups, 0);
    EXPECT_TRUE(f->Thinking->isHidden());
    f->CB_Graphic->click();
    EXPECT_TRUE(f->BitBtn2->isEnabled());
    f->ComputeCosts();
    EXPECT_EQ(f->ImageLookups, 1);
    EXPECT_FALSE(f->Thinking->isHidden());
    f->CBMute->setChecked(true);
    f->BB_Done->click();
    EXPECT_EQ(f->result(), QDialog::Accepted);
    // The defaults passed here are the opposite of the expected values, so a preference that was
    // not written at all would fail the check. "Sound" also holds true for muted.
    EXPECT_FALSE(ReadUserPrefBool(QStringLiteral("PC-ShowGraphic"), true));
    EXPECT_TRUE(ReadUserPrefBool(QStringLiteral("Sound"), false));
}

// The lookup is made and finds nothing. The counter is read before the search because showing the
// form may already have looked up a picture for its first row.
TEST_F(PriceChkTest, AnItemWithoutGraphicHidesThePicture)
{
    auto f = query();
    const int before = f->ImageLookups;
    search(*f, QStringLiteral("roof"));
    EXPECT_EQ(f->ImageLookups, before + 1);
    EXPECT_TRUE(f->Thinking->isHidden());
}

// Muting is stored up front so that the resizing stays silent. The same button enlarges and
// reduces: enlarged, Panel1 covers the whole of Panel2, and the location button and the graphics
// box are disabled until it shrinks back to its old rectangle.
TEST_F(PriceChkTest, TheGraphicPanelGrowsAndShrinksWithItsHints)
{
    WriteUserPrefBool(QStringLiteral("Sound"), true); // muted
    auto f = query();
    search(*f, QStringLiteral("drywall"));
    EXPECT_EQ(f->Panel1->geometry(), QRect(398, 8, 135, 90));
    f->BitBtn2->click();
    EXPECT_TRUE(f->GraphicEnlarged());
    EXPECT_EQ(f->Panel1->geometry(), f->Panel2->rect());
    EXPECT_FALSE(f->BitBtn1->isEnabled());
    EXPECT_FALSE(f->CB_Graphic->isEnabled());
    EXPECT_EQ(f->Thinking->toolTip(), "Double Click To Reduce Graphic");
    EXPECT_EQ(f->BitBtn2->toolTip(), "Reduce Graphic");
    EXPECT_FALSE(f->Thinking->isHidden());
    f->BitBtn2->click();
    EXPECT_EQ(f->Panel1->geometry(), QRect(398, 8, 135, 90));
    EXPECT_TRUE(f->BitBtn1->isEnabled());
    EXPECT_TRUE(f->CB_Graphic->isEnabled());
    EXPECT_EQ(f->Thinking->toolTip(), "Double Click To Enlarge Graphic");
    EXPECT_EQ(f->BitBtn2->toolTip(), "Enlarge Graphic");
}

// The Location dialog: accepted factors are the query's; aborting keeps them; an open
// estimate is never touched.
TEST_F(PriceChkTest, LocationWorksOnTheQueryFactorsOnly)
{
    orv::test::openClaimTable(*EstimateTable, dir.path(), "Estimate.db");
    orv::test::appendRow(*EstimateTable, {{"UniqueTransaction", 1}, {"EstimateType", 2}, {"LFMaterial", 100.0},
                                          {"LFLabor", 100.0}, {"LFEquipment", 100.0}, {"LFBasis", "Estimate"}});
    auto f = query();
    search(*f, QStringLiteral("drywall"));
    bool accept = true;
    orv::controls::SetModalRunner([&](QDialog &d) {
        // The cast to a reference throws if another kind of dialog is opened, so an unexpected
        // dialog cannot pass unnoticed.
        auto &loc = dynamic_cast<TForm_LocFacC &>(d);
        d.show();
        EXPECT_EQ(loc.SettingsGroup, "PriceCHK");
        EXPECT_TRUE(loc.RB3->isHidden());
        EXPECT_TRUE(loc.RB4->isHidden());
        // The same 20 is typed on both runs; only the radio button differs. The first run
        // therefore shows that aborting discards a changed value, and the second that accepting
        // gives 100 + 20 = 120 %.
        loc.EM1->setText(QStringLiteral("20"));
        (accept ? loc.RB2 : loc.RB1)->setChecked(true);
        loc.BB_Done->click();
        return loc.result();
    });
    accept = false;
    f->BitBtn1->click();
    EXPECT_EQ(f->LMat->text(), "100 %");
    accept = true;
    f->BitBtn1->click();
    EXPECT_EQ(f->LMat->text(), "120 %");
    EXPECT_EQ(f->LLoc->text(), "User Override");
    // The costs are recomputed by the accepted dialog itself, without a timer call: 5 x 1.2 =
    // 6.00, with 6.60 and 5.40 as the range.
    EXPECT_EQ(row(f->Grid, 1), QStringList({"Material", "$6.00", "$6.60", "$5.40"}));
    EXPECT_EQ(TPriceCheckFactors::Read().total(0), 120);
    EXPECT_EQ(EstimateTable->fieldByName(QStringLiteral("LFMaterial"))->asFloat(), 100.0);
    EXPECT_EQ(EstimateTable->fieldByName(QStringLiteral("LFBasis"))->asString(), "Estimate");
    EstimateTable->close();

    // A second query starts from the stored factors, and its Location from them too.
    orv::controls::SetModalRunner({});
    auto again = query();
    EXPECT_EQ(again->LMat->text(), "120 %");
}

// The tree is emptied first, because the setup has already loaded it and the query must be seen to
// load it on its own.
TEST_F(PriceChkTest, CostQueryRemembersItsDatabaseAndFreesTheTree)
{
    ClearLoadedDb();
    WriteUserPrefString(QStringLiteral("PriceChk-DB"), QStringLiteral("Test DB"));
    int queries = 0;
    // One runner serves both dialogs in turn: the database pick comes first and is accepted with
    // its preselected values, then the query itself opens. The count proves that the second one
    // was reached.
    orv::controls::SetModalRunner([&](QDialog &d) {
        if (auto *pick = dynamic_cast<TDBPickForm *>(&d)) {
            EXPECT_EQ(pick->CBDB->currentText(), "Test DB");
            EXPECT_EQ(pick->CBGMT->currentText(), "Prices");
            return int(QDialog::Accepted);
        }
        auto &q = dynamic_cast<TForm_PriceChk &>(d);
        d.show();
        ++queries;
        EXPECT_EQ(q.LCostDB->text(), "Test DB");
        EXPECT_GT(CostDbOutline->ItemCount(), 1);
        return int(QDialog::Accepted);
    });
    ShowCostQuery(nullptr);
    EXPECT_EQ(queries, 1);
    // The accepted price table is remembered, and the tree is empty again once the query has
    // closed.
    EXPECT_EQ(ReadUserPrefString(QStringLiteral("PriceChk-GMT"), QString()), "Prices");
    EXPECT_EQ(CostDbOutline->ItemCount(), 0);

    // A remembered database that no longer exists preselects the first one.
    WriteUserPrefString(QStringLiteral("PriceChk-DB"), QStringLiteral("Gone"));
    // Rejecting the pick must end the whole operation: no query opens, no database stays selected,
    // and the remembered name is kept even though it matches nothing.
    orv::controls::SetModalRunner([&](QDialog &d) {
        auto *pick = dynamic_cast<TDBPickForm *>(&d);
        EXPECT_TRUE(pick);
        // EXPECT_TRUE does not stop the lambda on failure, so the pointer is tested again before
        // use.
        if (pick) {
            EXPECT_EQ(pick->CBDB->currentIndex(), 0);
        }
        return int(QDialog::Rejected);
    });
    ShowCostQuery(nullptr);
    EXPECT_FALSE(DBRegistry->Selected);
    EXPECT_EQ(ReadUserPrefString(QStringLiteral("PriceChk-DB"), QString()), "Gone");
}

} // namespace
