/*
 * Tests the screen that sets location factors and mark-ups for an estimate, for a drawer's
 * defaults or for a unit cost query. The fixture prepares the states, a claim with its loss
 * address and the selected price database; a test then writes location rows, opens an estimate and
 * shows the screen, in that order, because the screen reads them when it opens. Choices are made
 * through the real controls. Results are read back from the estimate or drawer row, which holds
 * the total factors, and from an ini file, which holds their split into location and mark-up.
 */
#include "appcore/Edition.h"
#include "claims/DrawerCostDatabase.h"
#include "claims/NewCab.h"
#include "foundation/IniData.h"
#include "pricing/Dbpick.h"
#include "pricing/Locfacc.h"
#include "pricing/PricingScreens.h"
#include "pricing/tests/PricingFixture.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace {

using orv::test::appendRow;
using orv::test::editRow;
using orv::test::FieldValues;

// One row of the location table. An empty zip in the rows makes a city table, and the meaning of
// the three numbers changes with it.
struct Loc {
    const char *zip, *city, *state, *abb;
    double material, labor, equipment;
};

// Zip rows hold fractions; the state rows of a city table hold offsets in percent.
const std::vector<Loc> kZipRows = {
    {"836", "Boise", "Idaho", "ID", 1.07, 0.95, 1.02},
    {"838", "Coeur d'Alene", "Idaho", "ID", 1.03, 0.90, 1.00},
    {"990", "Spokane", "Washington", "WA", 1.10, 1.05, 0.98},
    {"99201", "Spokane", "Washington", "WA", 1.12, 1.06, 0.99},
    {"991", "Colfax", "Washington", "", 0.97, 0.96, 0.95},
};
// Offsets are added to 100: Coeur d'Alene with 7, -3, 0 gives 107, 97 and 100. The State Average
// row is an entry of its own and is not added on top, or material would come to 109. In Idaho and
// Alabama just the state's first row carries the abbreviation.
const std::vector<Loc> kCityRows = {
    {"", "State Average", "Idaho", "ID", 2, 1, 0},
    {"", "Coeur d'Alene", "Idaho", "", 7, -3, 0},
    {"", "Boise", "Idaho", "", 4, 2, 1},
    {"", "State Location Factors", "Alabama", "AL", -5, -6, -7},
    {"", "Mobile", "Alabama", "", -2, -1, 0},
};

// Keeps the order of the list, so comparisons check the sequence as well as the contents.
QStringList entries(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

class LocFacTest : public orv::test::PricingTest {
protected:
    // A member because FolderTable points to it for the whole test.
    orv::db::Table claims;
    QString gmtDir;

    void SetUp() override
    {
        PricingTest::SetUp();
        gmtDir = QDir(root).filePath(QStringLiteral("db.2/gmt.0"));
        {
            orv::db::Table states(root, QStringLiteral("STATES.DB"));
            states.open();
            // Empties the table first, so that the three states added below are the only ones. The
            // first row is deleted until none is left.
            while (!states.isEmpty()) {
                states.first();
                states.deleteRecord();
            }
            for (auto [abb, name] : {std::pair{"ID", "Idaho"}, {"WA", "Washington"}, {"AL", "Alabama"}})
                appendRow(states, {{"STATE", abb}, {"Name", name}});
        }
        claims.setDatabaseName(root);
        claims.setTableName(QStringLiteral("Claims.db"));
        claims.open();
        // Written unlike the location rows on purpose: state in lower case, city in capitals, zip
        // with its extension. The screen must still find Idaho, 838 and Coeur d'Alene.
        appendRow(claims, {{"ClaimId", 1}, {"LState", "id"}, {"LZip", "83814-1234"}, {"LCity", "COEUR D'ALENE"}});
        FolderTable = &claims;
        // Selects the GMT whose folder is gmtDir, where locations() writes its rows.
        ASSERT_TRUE(DBRegistry->Select(QStringLiteral("Other Building"), QStringLiteral("A")));
    }

    // Adds rows without clearing the table. Call it before the screen is opened, since the rows
    // decide between zip and city mode.
    void locations(const std::vector<Loc> &rows)
    {
        orv::db::Table t(gmtDir, QStringLiteral("locfacs.db"));
        t.open();
        for (const Loc &l : rows)
            appendRow(t, {{"Zip", l.zip}, {"City", l.city}, {"State", l.state}, {"StateAbb", l.abb},
                          {"Material", l.material}, {"Labor", l.labor}, {"Equipment", l.equipment}});
    }

    void estimate(FieldValues extra = {})
    {
        // Starts at 100 percent with a basis that no location produces, so a change of either can
        // be recognised.
        openEstimate({{"UniqueTransaction", 1}, {"EstimateType", 2}, {"DatabaseName", "Other Building"},
                      {"GMTName", "A"}, {"LFMaterial", 100.0}, {"LFLabor", 100.0}, {"LFEquipment", 100.0},
                      {"LFBasis", "Earlier basis"}});
        // Applied over the row just made, so a test names just the fields in which it differs.
        if (extra.size())
            editRow(*EstimateTable, extra);
    }

    void lineItem()
    {
        orv::db::Table repairs;
        orv::test::openClaimTable(repairs, claimDir, "Repairs.db");
        // Estimate 1 is the UniqueTransaction of the row made by estimate(); one such repair is
        // enough for HasLineItems.
        appendRow(repairs, {{"Unique", 5}, {"Area", 1}, {"Scope", 2}, {"Estimate", 1}});
    }

    std::unique_ptr<TForm_LocFacC> screen(bool contents = false, bool forEstimate = true)
    {
        // A null table makes the screen work on the drawer's defaults instead of an estimate.
        std::unique_ptr<TForm_LocFacC> f(
            TForm_LocFacC::CreateForEstimate(nullptr, forEstimate ? EstimateTable : nullptr, contents, claimDir));
        // The screen fills itself when shown. It is shown without a modal loop, so the test can go
        // on to operate it.
        f->show();
        return f;
    }

    void choose(TForm_LocFacC &f, const QString &entry)
    {
        const auto items = f.LBlf->findItems(entry, Qt::MatchExactly);
        // Selecting alone changes nothing; the factors are applied by the Change button. The count
        // guards the front() below against a missing or doubled entry.
        ASSERT_EQ(items.size(), 1) << entry.toStdString();
        f.LBlf->setCurrentItem(items.front());
        f.BB_Change->click();
    }

    QString stored(const char *field)
    {
        // Opens a table of its own, so it sees what was posted to Estimate.db and not values still
        // being edited in EstimateTable.
        orv::db::Table t(claimDir, QStringLiteral("Estimate.db"));
        t.open();
        return t.fieldByName(QLatin1String(field))->asString();
    }
};

TEST_F(LocFacTest, ZipModeListsTheLossStatesZipsAndAppliesFractionsAsWholePercents)
{
    locations(kZipRows);
    estimate();
    auto f = screen();
    EXPECT_EQ(f->windowTitle(), "Location and Mark-Up Factor Entry");
    EXPECT_TRUE(f->ZipMode());
    EXPECT_EQ(f->LabelList->text(), "Available Zip 3 or 5 Digit Locations");
    EXPECT_EQ(f->LUst->currentText(), "Idaho");
    // Of the five zip rows, the two whose abbreviation is that of the loss state are listed, after
    // the fixed first entry.
    EXPECT_EQ(entries(f->LBlf), QStringList({"SYSTEM DEFAULT", "836 (Boise, ID)", "838 (Coeur d'Alene, ID)"}));
    EXPECT_EQ(f->LBlf->currentItem()->text(), "838 (Coeur d'Alene, ID)"); // the loss zip's first three digits

    // The preselected entry is not applied on opening but by this click: 1.03, 0.90 and 1.00
    // become 103, 90 and 100.
    f->BB_Change->click();
    EXPECT_EQ(f->EL1->text(), "103.00");
    EXPECT_EQ(f->EL2->text(), "90.00");
    EXPECT_EQ(f->EL3->text(), "100.00");
    // The total is location percent plus mark-up, here 103 + 0.
    EXPECT_EQ(f->E1->text(), "103.00");
    EXPECT_EQ(f->EBasis->text(), "838 (Coeur d'Alene, ID)");

    choose(*f, QStringLiteral("836 (Boise, ID)"));
    EXPECT_EQ(f->EL1->text(), "107.00");
    EXPECT_EQ(f->EBasis->text(), "836 (Boise, ID)");

    choose(*f, QStringLiteral("SYSTEM DEFAULT"));
    EXPECT_EQ(f->EL1->text(), "100.00");
    EXPECT_EQ(f->EBasis->text(), "SYSTEM DEFAULT");

    // Another state refills the list; a row without a state abbreviation is looked up by
    // its zip alone.
    f->LUst->setCurrentIndex(f->LUst->findText(QStringLiteral("Washington")));
    // QComboBox emits activated for a user's choice and not for setCurrentIndex, so the test sends
    // it itself.
    emit f->LUst->activated(f->LUst->currentIndex());
    // Zip 991 has no abbreviation in its row and is absent from the list of Washington.
    EXPECT_EQ(entries(f->LBlf), QStringList({"SYSTEM DEFAULT", "990 (Spokane, WA)", "99201 (Spokane, WA)"}));
    choose(*f, QStringLiteral("99201 (Spokane, WA)"));
    // 1.12 belongs to the five-digit row; the three-digit 990 of the same city would give 110.
    EXPECT_EQ(f->EL1->text(), "112.00");
}

TEST_F(LocFacTest, CityModeFindsTheCityWithAnApostropheAndAddsTheOffsets)
{
    locations(kCityRows);
    estimate();
    auto f = screen();
    EXPECT_FALSE(f->ZipMode());
    EXPECT_EQ(f->LabelList->text(), "Available Cities");
    EXPECT_EQ(f->LUst->currentText(), "Idaho");
    // Five rows but two states: each state is offered once.
    EXPECT_EQ(f->LUst->count(), 2);
    EXPECT_EQ(entries(f->LBlf), QStringList({"SYSTEM DEFAULT", "State Average", "Coeur d'Alene", "Boise"}));
    EXPECT_EQ(f->LBlf->currentItem()->text(), "Coeur d'Alene");
    f->BB_Change->click();
    EXPECT_EQ(f->EL1->text(), "107.00");
    EXPECT_EQ(f->EL2->text(), "97.00");
    EXPECT_EQ(f->EL3->text(), "100.00");
    // In city mode the basis is built from city and state, with a comma and no space.
    EXPECT_EQ(f->EBasis->text(), "Coeur d'Alene,Idaho");
}

TEST_F(LocFacTest, CityModeOpensOnTheLossStateWhateverItsNumberOfRows)
{
    // Every city row of Idaho carries the abbreviation.
    std::vector<Loc> rows = kCityRows;
    // Works on a copy, so the shared rows keep their single abbreviation for the other tests.
    for (Loc &l : rows)
        if (QLatin1String(l.state) == QLatin1String("Idaho"))
            l.abb = "ID";
    locations(rows);
    estimate();
    // The screen is a temporary and is gone at the end of the statement, so the next one opens
    // afresh on the changed claim.
    EXPECT_EQ(screen()->LUst->currentText(), "Idaho");

    // A loss state the table does not have opens on Alabama.
    editRow(claims, {{"LState", "WA"}});
    // Washington is in STATES.DB but has no row in the location table.
    EXPECT_EQ(screen()->LUst->currentText(), "Alabama");
}

TEST_F(LocFacTest, AContentsEstimateTakesOnlyTheLaborFactor)
{
    locations(kZipRows);
    estimate({{"EstimateType", 9}});
    auto f = screen(true);
    choose(*f, QStringLiteral("836 (Boise, ID)"));
    // The row holds 1.07, 0.95 and 1.02. Labor takes its 95, while material and equipment stay at
    // the estimate's 100.
    EXPECT_EQ(f->EL1->text(), "100.00");
    EXPECT_EQ(f->EL2->text(), "95.00");
    EXPECT_EQ(f->EL3->text(), "100.00");
}

TEST_F(LocFacTest, TypingALocationPercentMakesTheBasisUserOverrideAndAMarkUpDoesNot)
{
    locations(kZipRows);
    estimate();
    auto f = screen();
    EXPECT_EQ(f->EBasis->text(), "Earlier basis");
    // setText emits textChanged, so the screen reacts as it does to typing: 100 + 5 gives a total
    // of 105, and the basis stays because the location itself was not touched.
    f->EM2->setText(QStringLiteral("5"));
    EXPECT_EQ(f->EBasis->text(), "Earlier basis");
    EXPECT_EQ(f->E2->text(), "105.00");
    f->EL2->setText(QStringLiteral("95"));
    EXPECT_EQ(f->EBasis->text(), "User Override");
    // 95 typed plus the mark-up of 5 from above.
    EXPECT_EQ(f->E2->text(), "100.00");
    f->EL1->setText(QStringLiteral("abc"));
    // Text that is no number counts as 0 in the total.
    EXPECT_EQ(f->E1->text(), "0.00");
}

// One estimate with or without line items, and the choices the screen should offer for it. The
// field checked is the object name of the radio button preselected after a change.
struct ChoiceCase {
    const char *name;
    bool lineItems;
    const char *rb2Caption;
    // Holds for RB4 as well; both concern existing line items and make no sense without one.
    bool rb3Enabled;
    const char *checked;
};

class LocFacChoices : public LocFacTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(LocFacChoices, AChangeOffersTheUpdatesThatFitTheEstimate)
{
    const ChoiceCase &c = GetParam();
    locations(kZipRows);
    estimate();
    if (c.lineItems)
        lineItem();
    auto f = screen();
    EXPECT_EQ(f->HasLineItems(), c.lineItems);
    EXPECT_EQ(f->RB2->text(), QString::fromUtf8(c.rb2Caption));
    EXPECT_TRUE(f->RB1->isChecked());
    // Until something differs from the estimate there is nothing to accept, and RB1, the abort, is
    // the choice.
    EXPECT_FALSE(f->RB2->isEnabled());
    choose(*f, QStringLiteral("836 (Boise, ID)"));
    EXPECT_TRUE(f->RB2->isEnabled());
    EXPECT_EQ(f->RB3->isEnabled(), c.rb3Enabled);
    EXPECT_EQ(f->RB4->isEnabled(), c.rb3Enabled);
    EXPECT_EQ(f->findChild<QRadioButton *>(QString::fromUtf8(c.checked))->isChecked(), true);
}

// The case name becomes part of the test name, so it must be unique and consist of letters, digits
// or underscores.
INSTANTIATE_TEST_SUITE_P(Cases, LocFacChoices,
                         ::testing::Values(ChoiceCase{"WithLineItems", true, "Update All Line Items In This Estimate",
                                                      true, "RB3"},
                                           ChoiceCase{"WithoutLineItems", false, "Accept New Factors", false, "RB2"}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(LocFacTest, ALocationThatGivesTheSameFactorsAndBasisLeavesOnlyAbort)
{
    locations(kZipRows);
    // These are exactly the values of zip 836, so choosing it changes nothing.
    estimate({{"LFMaterial", 107.0}, {"LFLabor", 95.0}, {"LFEquipment", 102.0}, {"LFBasis", "836 (Boise, ID)"}});
    lineItem();
    auto f = screen();
    choose(*f, QStringLiteral("838 (Coeur d'Alene, ID)"));
    EXPECT_TRUE(f->RB3->isChecked());
    // The comparison is with the stored estimate and not with the previous choice: going from 838
    // back to 836 withdraws the offer to update and returns to RB1.
    choose(*f, QStringLiteral("836 (Boise, ID)"));
    EXPECT_TRUE(f->RB1->isChecked());
    EXPECT_FALSE(f->RB2->isEnabled());
    EXPECT_FALSE(f->RB3->isEnabled());
}

TEST_F(LocFacTest, AbortAllChangesConfirmedLeavesTheEstimateAsItWas)
{
    locations(kZipRows);
    estimate();
    lineItem();
    auto f = screen();
    choose(*f, QStringLiteral("836 (Boise, ID)"));
    // The change has preselected an update, so abort has to be chosen explicitly.
    f->RB1->setChecked(true);
    // One answer for the first click. The second click finds none queued, and there the abort goes
    // through.
    messages->pushAnswer(orv::mrNo);
    f->BB_Done->click();
    EXPECT_TRUE(f->isVisible()); // No keeps the screen open
    EXPECT_EQ(messages->shown().back().text, "Abort All Changes And Exit");
    f->BB_Done->click();
    EXPECT_FALSE(f->isVisible());
    EXPECT_EQ(f->result(), orv::mrCancel);
    // Read from the file: the 107 chosen on the screen must not have been posted.
    EXPECT_EQ(stored("LFMaterial"), "100");
    EXPECT_EQ(stored("LFBasis"), "Earlier basis");
    EXPECT_FALSE(f->MaterialChanged);
}

// The dialog's result tells the caller what to do with the line items, so each radio button must
// map to its own code.
struct CloseCase {
    const char *name;
    const char *choice;
    int result;
};

class LocFacClose : public LocFacTest, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(LocFacClose, DoneWritesTheEstimateAndTheSplitAndAnswersTheChoice)
{
    const CloseCase &c = GetParam();
    locations(kZipRows);
    estimate();
    lineItem();
    auto f = screen();
    choose(*f, QStringLiteral("836 (Boise, ID)"));
    // Material becomes 107 + 10 = 117. A mark-up makes total and location percent differ, so a
    // mix-up of the two in what is stored would show.
    f->EM1->setText(QStringLiteral("10"));
    f->findChild<QRadioButton *>(QString::fromUtf8(c.choice))->setChecked(true);
    f->BB_Done->click();
    EXPECT_EQ(f->result(), c.result);
    // The estimate keeps the total only; 107 and 10 cannot be recovered from it, which is why the
    // split goes to the ini file.
    EXPECT_EQ(stored("LFMaterial"), "117");
    EXPECT_EQ(stored("LFLabor"), "95");
    EXPECT_EQ(stored("LFBasis"), "836 (Boise, ID)");
    EXPECT_TRUE(f->MaterialChanged);
    EXPECT_TRUE(f->LaborChanged);
    EXPECT_TRUE(f->EquipmentChanged);
    TIniData ini(claimDir);
    ini.Open();
    EXPECT_TRUE(ini.ReadBool(QStringLiteral("LocFac1"), QStringLiteral("Saved at least once"), false));
    EXPECT_EQ(ini.ReadString(QStringLiteral("LocFac1"), QStringLiteral("EL1"), QString()), "107.00");
    // The mark-up is saved as typed, while EL1 above has the two decimals the screen gave it.
    EXPECT_EQ(ini.ReadString(QStringLiteral("LocFac1"), QStringLiteral("EM1"), QString()), "10");
    EXPECT_EQ(ini.ReadString(QStringLiteral("LocFac1"), QStringLiteral("E1"), QString()), "117.00");
    EXPECT_EQ(ini.ReadString(QStringLiteral("LocFac1"), QStringLiteral("Basis"), QString()), "836 (Boise, ID)");
}

INSTANTIATE_TEST_SUITE_P(Cases, LocFacClose,
                         ::testing::Values(CloseCase{"UpdateAll", "RB2", orv::mrOk},
                                           CloseCase{"NotOverridden", "RB3", orv::mrYes},
                                           CloseCase{"Prompt", "RB4", orv::mrNo}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(LocFacTest, TheSavedSplitComesBackAndAMarkUpKeepsItsColumn)
{
    locations(kZipRows);
    estimate();
    {
        auto f = screen();
        EXPECT_FALSE(f->PanelMarkup->isVisible()); // no mark-up saved yet
        // A mark-up that is no number must survive as text, though it adds nothing to the total.
        f->EM2->setText(QStringLiteral("abc"));
        f->EL2->setText(QStringLiteral("104"));
        // There are no line items here, so RB2 is the choice that accepts the factors.
        f->RB2->setChecked(true);
        f->BB_Done->click();
        ASSERT_EQ(f->result(), orv::mrOk);
    }
    // The first screen was destroyed with its block, so these values can come only from what was
    // saved.
    auto f = screen();
    EXPECT_EQ(f->EL2->text(), "104");
    EXPECT_EQ(f->EM2->text(), "abc");
    EXPECT_EQ(f->E2->text(), "104.00");
    // Hidden on the first visit; a saved mark-up brings the panel into view.
    EXPECT_TRUE(f->PanelMarkup->isVisible());
    EXPECT_EQ(f->EBasis->text(), "User Override");
}

TEST_F(LocFacTest, FactorsChangedElsewhereResetTheSavedSplit)
{
    locations(kZipRows);
    estimate();
    TIniData ini(claimDir);
    ini.Open();
    // Builds a saved split by hand whose totals of 90 contradict the estimate's 100, as when the
    // factors were changed by other means. The flag marks the section as holding a split.
    ini.WriteBool(QStringLiteral("LocFac1"), QStringLiteral("Saved at least once"), true);
    for (const char *item : {"E1", "E2", "E3", "EL1", "EL2", "EL3"})
        ini.WriteString(QStringLiteral("LocFac1"), QLatin1String(item), QStringLiteral("90.00"));
    ini.WriteString(QStringLiteral("LocFac1"), QStringLiteral("EM1"), QStringLiteral("10"));
    // Closed before the screen opens the same file.
    ini.Close();
    auto f = screen();
    // The estimate wins: its totals become the location percents and the saved mark-up of 10 is
    // dropped, or the total would no longer match.
    EXPECT_EQ(f->EL1->text(), "100.00");
    EXPECT_EQ(f->EM1->text(), "0");
    EXPECT_FALSE(f->PanelMarkup->isVisible());
}

TEST_F(LocFacTest, ASystemDefaultEstimateAppliesTheSelectedEntryWhenShown)
{
    locations(kCityRows);
    // With another basis the city list opens on the loss state; with this one the state is left
    // unselected.
    estimate({{"LFBasis", "SYSTEM DEFAULT"}});
    auto f = screen();
    EXPECT_EQ(f->LUst->currentIndex(), -1);
    // With the state cleared no city is listed, so the default stays.
    EXPECT_EQ(f->EL1->text(), "100.00");
    EXPECT_EQ(f->EBasis->text(), "SYSTEM DEFAULT");
    EXPECT_TRUE(f->RB1->isChecked());
}

TEST_F(LocFacTest, ALongBasisIsCutTo24CharactersAndStoredSo)
{
    locations(kZipRows);
    // Twenty-six letters, so the cut drops Y and Z.
    estimate({{"LFBasis", "ABCDEFGHIJKLMNOPQRSTUVWXYZ"}});
    auto f = screen();
    EXPECT_EQ(f->EBasis->text(), "ABCDEFGHIJKLMNOPQRSTUVWX");
    // A mark-up makes the change needed to enable RB2. A typed location percent would do so too,
    // but would replace the basis under test.
    f->EM1->setText(QStringLiteral("1"));
    f->RB2->setChecked(true);
    f->BB_Done->click();
    EXPECT_EQ(stored("LFBasis"), "ABCDEFGHIJKLMNOPQRSTUVWX");
}

TEST_F(LocFacTest, DrawerDefaultsAreWrittenToTheDrawerRowAndTheDrawerFolder)
{
    locations(kZipRows);
    // The split is saved in an ini file in this folder, which therefore has to exist.
    QDir().mkpath(GetDrawerDir());
    editRow(*cabinet, {{"C_MLF", 100.0}, {"C_LLF", 100.0}, {"C_ELF", 100.0}, {"C_Basis", "SYSTEM DEFAULT"}});
    // The row is left in edit state, as the screen expects of its caller: it writes the fields but
    // does not post them.
    cabinet->edit();
    auto f = screen(true, false);
    // The drawer's contents defaults have a section of their own, and their fields begin with C_.
    EXPECT_EQ(f->SettingsGroup, "LocFacCxxx");
    choose(*f, QStringLiteral("836 (Boise, ID)"));
    EXPECT_EQ(f->RB2->text(), "Accept New Factors");
    f->BB_Done->click();
    EXPECT_EQ(f->result(), orv::mrOk);
    EXPECT_EQ(cabinet->state(), orv::db::DataSetState::Edit); // the drawer screen posts it
    EXPECT_EQ(cabinet->fieldByName(QStringLiteral("C_LLF"))->asFloat(), 95.0);
    // A contents default takes the labor factor alone, as a contents estimate does: 95 for labor,
    // material still 100.
    EXPECT_EQ(cabinet->fieldByName(QStringLiteral("C_MLF"))->asFloat(), 100.0);
    EXPECT_EQ(cabinet->fieldByName(QStringLiteral("C_Basis"))->asString(), "836 (Boise, ID)");
    // Discards the unposted changes; the ini file below has been written regardless.
    cabinet->cancel();
    TIniData ini(GetDrawerDir());
    ini.Open();
    EXPECT_EQ(ini.ReadString(QStringLiteral("LocFacCxxx"), QStringLiteral("EL2"), QString()), "95.00");
}

TEST_F(LocFacTest, TheUnitCostQueryKeepsItsSplitInTheDataRoot)
{
    locations(kZipRows);
    std::unique_ptr<TForm_LocFacC> f(TForm_LocFacC::CreateForEstimate(nullptr, nullptr, false, QString()));
    // These three have to be set before show(), which reads them. With neither estimate nor claim
    // folder, they say where the split is kept and which basis to begin with.
    f->SettingsGroup = QStringLiteral("PriceCHK");
    f->SettingsInRoot = true;
    f->PresetBasis = QStringLiteral("Preset");
    f->show();
    EXPECT_EQ(f->EBasis->text(), "Preset");
    f->EL3->setText(QStringLiteral("120"));
    f->RB2->setChecked(true);
    f->BB_Done->click();
    TIniData ini(root);
    ini.Open();
    // Saved as typed, without decimals added.
    EXPECT_EQ(ini.ReadString(QStringLiteral("PriceCHK"), QStringLiteral("EL3"), QString()), "120");
    EXPECT_EQ(ini.ReadString(QStringLiteral("PriceCHK"), QStringLiteral("Basis"), QString()), "User Override");
}

TEST_F(LocFacTest, AMobileHomeDatabaseNamesItsLaborSo)
{
    locations(kZipRows);
    // Set before the screen is created, so the captions are built for this kind of database.
    DBRegistry->SelectedDatabase->Kind = 1;
    estimate();
    auto f = screen();
    EXPECT_EQ(f->LocationLabels[1]->text(), "Mobile Home Labor");
    EXPECT_EQ(f->TotalLabels[1]->text(), "Mobile Home Labor");
    // Index 0 is material and keeps its usual caption; only labor, index 1, is renamed.
    EXPECT_EQ(f->LocationLabels[0]->text(), "Material LF %");
}

// Contents of the ini file in the program folder and whether the location percents should then be
// locked.
struct LockCase {
    const char *name;
    const char *ini; // null: no file
    bool locked;
};

class LocFacQuenley : public LocFacTest, public ::testing::WithParamInterface<LockCase> {};

TEST_P(LocFacQuenley, TheQuenleyBrandLocksTheLocationPercentsUnlessAllowed)
{
    const LockCase &c = GetParam();
    locations(kZipRows);
    estimate();
    orv::test::TempDir program;
    SetProgramDir(program.path());
    if (c.ini)
        orv::test::writeFile(program.file(QStringLiteral("QYPath.ini")), c.ini);
    // Brand and program folder are globals. They are put back as soon as the screen is open, since
    // the lock is decided on opening and the checks below read the finished controls.
    InstallationBrand = BrandQuenley;
    auto f = screen();
    InstallationBrand = 0;
    SetProgramDir(QString());
    EXPECT_EQ(f->EL1->isEnabled(), !c.locked);
    EXPECT_EQ(f->EL2->isReadOnly(), c.locked);
    EXPECT_EQ(f->EL3->font().bold(), c.locked);
    // The lock covers location percents; mark-ups stay open to the user.
    EXPECT_TRUE(f->EM1->isEnabled());
}

// A missing file counts like ModLoc=0: the lock is lifted only by an explicit permission.
INSTANTIATE_TEST_SUITE_P(Cases, LocFacQuenley,
                         ::testing::Values(LockCase{"NotAllowed", "[Allow]\nModLoc=0\n", true},
                                           LockCase{"Allowed", "[Allow]\nModLoc=1\n", false},
                                           LockCase{"NoFile", nullptr, true}),
                         [](const auto &info) { return std::string(info.param.name); });

// The drawer dialog of the running program opens the two screens on its own defaults.
TEST_F(LocFacTest, TheDrawerPropertiesButtonsOpenTheDatabaseSelectionAndTheFactorScreen)
{
    locations(kZipRows);
    QDir().mkpath(GetDrawerDir());
    editRow(*cabinet, {{"UseTemplate", true}, {"B_MLF", 100.0}, {"B_LLF", 100.0}, {"B_ELF", 100.0},
                       {"B_Basis", "SYSTEM DEFAULT"}});
    setDefaultGmt(QStringLiteral("Other Building"), QStringLiteral("A")); // the GMT with the location table
    // Connects the drawer dialog to the two screens through hooks, which are global and therefore
    // emptied at the end of the test.
    RegisterPriceDatabaseScreens();
    QStringList shown;
    // The return type is deduced, so each return must give an int; hence the casts around the enum
    // values.
    orv::controls::SetModalRunner([&shown, this](QDialog &d) {
        shown << d.windowTitle();
        if (auto *pick = qobject_cast<TDBPickForm *>(&d)) {
            EXPECT_EQ(pick->CBDB->count(), 2); // building databases only
            pick->CBDB->setCurrentText(QStringLiteral("Other Building"));
            return int(QDialog::Accepted);
        }
        // ASSERT cannot be used in a lambda that returns a value, so the null case is reported by
        // EXPECT and then left by hand.
        auto *factors = qobject_cast<TForm_LocFacC *>(&d);
        EXPECT_TRUE(factors);
        if (!factors)
            return int(QDialog::Rejected);
        // The runner replaces the modal loop that would have shown the screen, and the screen
        // fills itself only when shown.
        factors->show();
        EXPECT_EQ(factors->EBasis->text(), "SYSTEM DEFAULT");
        choose(*factors, QStringLiteral("838 (Coeur d'Alene, ID)"));
        factors->BB_Done->click();
        // Set by the click on Done, and handed back as the modal call would have returned it.
        return factors->result();
    });
    TNewCab dlg(cabinet.get());
    // One click opens both dialogs in turn: first the database, then the factors for it.
    dlg.Btn_BuildDB->click();
    EXPECT_EQ(shown, QStringList({"Database Selection", "Location and Mark-Up Factor Entry"}));
    EXPECT_EQ(cabinet->fieldByName(QStringLiteral("B_DB"))->asString(), "Other Building");
    EXPECT_EQ(cabinet->fieldByName(QStringLiteral("B_GMT"))->asString(), "A");
    // 1.03 from zip 838 arrives as 103 in the B_ field, the building side of the drawer defaults.
    EXPECT_EQ(cabinet->fieldByName(QStringLiteral("B_MLF"))->asFloat(), 103.0);
    SetDrawerCostDatabaseHooks({});
}

} // namespace
