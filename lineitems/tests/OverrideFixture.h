/*
 * Builds the world the override screen needs and tears it down again: own-item tables, a small
 * cost database, an estimate with a kitchen, and a hook that answers dialogs in place of a user. A
 * test normally adds lines with addLine, opens the form on one with open, works it through its
 * handlers or type, and reads the outcome with value, red or shownButtons. The form and these
 * helpers share the current row of `repairs`, so the position of that table decides which line is
 * read or changed. The cost data must be written before LoadDatabase runs in SetUp.
 */
#pragma once
// A claim with one building estimate and the kitchen area, a small loaded cost database
// (trades, subtrades and units included) and the data root's own-item tables, for the
// tests of the line item override screen.
#include "lineitems/Override.h"

#include "appcore/tests/TestEdition.h"
#include "areas/tests/PricedEstimateFixture.h"
#include "controls/ModalRunner.h"
#include "estimate/AreaTable.h"
#include "estimate/CostDbTree.h"
#include "estimate/EstimatingEnvironment.h"
#include "estimate/LineItemValues.h"
#include "estimate/tests/CostDbFixture.h"
#include "foundation/CommonData.h"
#include "foundation/CurrentUser.h"
#include "foundation/HigherServices.h"
#include "foundation/Kvwdata.h"
#include "foundation/Schemas.h"
#include "foundation/TemplateTables.h"
#include "platform/core/MessageService.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"
#include "foundation/WindowRoutines.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <functional>

// Makes GoogleTest print a QString as quoted text in failure messages. It stands in the global
// namespace because GoogleTest finds it by argument-dependent lookup, and QString is declared
// there.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace override_test {

using namespace orv::test;

// Catalogue: "Drywall" (wall square feet, scopes 1 to 3), "Lamp" (each, scopes 1 and 2).
constexpr int kDrywall = 11, kLamp = 21, kKitchen = 11;

// Base of the override screen tests. A derived class calls this SetUp before its own steps and
// this TearDown after them, since the tables, the user number and the dialog hook belong to this
// class and its base.
class OverrideTest : public PricedEstimateFixture {
protected:
    // Records the messages shown and supplies queued answers; a test pushes an answer before the
    // action that asks.
    orv::ScopedMessageRecorder messages;
    // The runner found in place by SetUp, put back by TearDown.
    orv::controls::ModalRunner previousRunner;
    // Works the dialogs the screen opens; cancelled when unset.
    std::function<int(QDialog &)> onDialog;
    std::unique_ptr<TOverrideForm> form;
    // Folder of the cost database, where the trade, subtrade and unit rows are added.
    QString dbDir;

    void SetUp() override
    {
        PricedEstimateFixture::SetUp();
        CurrentUserID = 7;
        {
            // The inner block closes this table before the tests open it through tables of their
            // own.
            orv::db::Table t(root.path(), "CUSTOM.DB");
            MakeRootTable(t, true);
        }
        for (const TemplateTable *t : templateTablesOf(TemplatePlace::Root))
            if (QLatin1String(t->schema.fileName) == QLatin1String("CustomCat.db"))
                orv::db::createTable(root.path(), QLatin1String(t->schema.fileName), templateLayout(*t));
        // The last number of an item row is a bit mask of its scopes: 0b1110 has bits 1, 2 and 3
        // set, so Drywall has scopes 1 to 3, and 0b110 gives Lamp scopes 1 and 2. The 3 and 7
        // before the masks are the unit codes "Wall SF" and "Each" added to UOM.DB below.
        dbDir = makeCostDatabase(root.path(), "db.1", "Test Building",
                                 {{1, 1, 1, 0, "WALLS", 7, 0, 0, "WALLS"},
                                  {2, kDrywall, 2, 1, "Drywall", 3, 0b1110},
                                  {3, kLamp, 2, 1, "Lamp", 7, 0b110}},
                                 {{kDrywall, 1, 0, 0, 0.01, "LAB1"},
                                  {kDrywall, 2, 1.00, 0.10, 0.02, "LAB1", false, false, false, 4, 3, 1, 0.10},
                                  {kDrywall, 3, 1.00, 0, 0.03, "LAB1"},
                                  {kLamp, 1, 0, 0, 0.1, "LAB1"},
                                  {kLamp, 2, 40, 0, 0.5, "LAB1"}},
                                 {{"LAB1", 40, 30}}, "Prices");
        TableRows(dbDir, "TRADES.DB").add({{"Trade", 1}, {"Name", QStringLiteral("General")}});
        TableRows(dbDir, "TRADES.DB").add({{"Trade", 3}, {"Name", QStringLiteral("Drywall")}});
        TableRows(dbDir, "TRADES.DB").add({{"Trade", 4}, {"Name", QStringLiteral("Paint")}});
        for (auto [trade, sub, name] : std::initializer_list<std::tuple<int, int, const char *>>{
                 {1, 1, "Labor"}, {3, 1, "Hang"}, {3, 2, "Misc. Drywall"}, {3, 3, "Tape"}, {4, 1, "Walls"}})
            TableRows(dbDir, "SUBTRADE.DB").add({{"Trade", trade}, {"Subtrade", sub}, {"Name", QString::fromLatin1(name)}});
        // "Hidden" has ShowUser off, so the data also holds a unit that is not meant for the
        // user's list.
        for (auto [code, name, show] : std::initializer_list<std::tuple<int, const char *, bool>>{
                 {3, "Wall SF", true}, {7, "Each", true}, {6, "Squares", true}, {10, "Hidden", false}})
            TableRows(dbDir, "UOM.DB").add({{"Code", code}, {"Name", QString::fromLatin1(name)}, {"ShowUser", show}});
        startPricedEstimate();
        addArea(kKitchen, "Kitchen", 1, 0,
                {{"Height", 8.0}, {"WallSQFT", 320.0}, {"FloorSQFT", 144.0}, {"LowerPerimeter", 40.0},
                 {"HighestCustom", 100000}});
        // The database has to be selected before it is loaded. If the selection fails, SetUp stops
        // here and the dialog hook is not installed.
        ASSERT_TRUE(registry->Select("Test Building", "Prices"));
        LoadDatabase(true);
        // onDialog is looked up at each dialog, so a test may set or change it at any time.
        // Without one the dialog is cancelled at once, which keeps a test from waiting for a user.
        previousRunner = orv::controls::SetModalRunner([this](QDialog &d) {
            if (onDialog)
                return onDialog(d);
            return int(orv::mrCancel);
        });
    }
    void TearDown() override
    {
        // The form goes first, while the tables it works on still exist. The runner holds `this`
        // and must be replaced before the fixture is destroyed; the user number and edition are
        // globals that would otherwise carry over into the next test.
        form.reset();
        orv::controls::SetModalRunner(previousRunner);
        CurrentUserID = 0;
        TestEdition = Edition::Adjuster;
        PricedEstimateFixture::TearDown();
    }

    void makeContents()
    {
        // Sets both type fields to 9, the same type that marks a contents item in Custom.db.
        estimate->edit();
        estimate->fieldByName("OrigEstType")->setValue(9);
        estimate->fieldByName("EstimateType")->setValue(9);
        estimate->post();
    }
    void setEstimate(RowValues values)
    {
        estimate->edit();
        for (const auto &[name, value] : values)
            estimate->fieldByName(name)->setValue(value);
        estimate->post();
    }
    // A database line of the kitchen priced as the database gives it, plus `more`.
    void addLine(int unique, int scope, RowValues more = {})
    {
        auto t = openClaimTable("Repairs.db");
        t->append();
        // Numbers from 100000 to 200000 count as own items and start unlinked. So 11 gives a
        // linked line with OrigUnique 11, 100001 an unlinked one with 0, and 200001 a linked one
        // with 0. The amounts agree with each other and with their DB copies, so nothing starts
        // out overridden: 10 units plus 10 percent waste make 11, and three unit costs of 1 make
        // 3.
        const RowValues base = {{"Unique", unique}, {"Area", kKitchen}, {"Estimate", 1}, {"Scope", scope},
                                {"LinkedToDatabase", unique < 100000 || unique > 200000}, {"OrigUnique", unique < 100000 ? unique : 0},
                                {"UOMCode", 7}, {"UOM", "EA"}, {"RawUnits", 10.0}, {"DBRawUnits", 10.0},
                                {"Waste", 10.0}, {"DBWaste", 10.0}, {"Quantity", 11.0}, {"DBQuantity", 11.0},
                                {"UCLabor", 1.0}, {"DBUCLabor", 1.0}, {"UCMaterial", 1.0}, {"DBUCMaterial", 1.0},
                                {"UCEquipment", 1.0}, {"DBUCEquipment", 1.0}, {"UCTotal", 3.0},
                                {"Trade", 3}, {"DBTrade", 3}, {"SubTrade", 1}, {"DBSubtrade", 1},
                                {"Walls", 100.0}, {"Height", 8.0}, {"Recoverable", true},
                                {"Name", QStringLiteral("Line %1/%2").arg(unique).arg(scope)}};
        for (const auto &[field, value] : base)
            t->fieldByName(field)->setValue(value);
        // Written after the base values, so a field named in both takes the value from `more`.
        for (const auto &[field, value] : more)
            t->fieldByName(field)->setValue(value);
        // Totals are worked out last, so they take in the values from `more`, and before the post,
        // so they are stored with the line.
        TotalLineItem(t.get(), true);
        t->post();
    }
    // Opens RepairsTable on the kitchen's line (unique, scope) as the scope sheet leaves it.
    void openKitchen()
    {
        if (!repairs->active())
            repairs->open();
        // addLine writes through a table of its own; the refresh brings those rows into `repairs`.
        repairs->refresh();
        areas->locate("UniqueTransaction", {kKitchen});
        repairs->setProperty("Tag", kKitchen);
        // Marks from an earlier call are cleared first, so that after the second call just the
        // items of the area `areas` stands on are marked.
        areas->UnmarkAreaItems(repairs.get());
        areas->MarkAreaItems(repairs.get());
    }
    void position(int unique, int scope)
    {
        openKitchen();
        // Scope is part of the key because one item can have a line for each scope in the same
        // area.
        ASSERT_TRUE(repairs->locate("Unique;Area;Scope", {unique, kKitchen, scope})) << unique;
    }
    TOverrideForm *open(int unique, int scope, TOverrideMode mode = EditLineItem)
    {
        position(unique, scope);
        // The new form is built before reset destroys the old one, so on a second call both exist
        // for a moment. The fixture keeps ownership of the form returned.
        form.reset(TOverrideForm::CreateMode(nullptr, mode));
        return form.get();
    }
    // This and setValue act on the row `repairs` stands on, so position or open comes first.
    double value(const char *field) const { return repairs->fieldByName(field)->asFloat(); }
    void setValue(const char *field, const QVariant &v) { repairs->fieldByName(field)->setValue(v); }
    // Types `text` into a box and leaves it (its exit rule runs).
    void type(QLineEdit *edit, const QString &text)
    {
        edit->setFocus();
        edit->selectAll();
        edit->setText(text);
        // Qt does not send textEdited when the text is set from code, so it is sent by hand for
        // handlers that react to typing.
        emit edit->textEdited(text);
        form->LeaveBox(edit);
    }
    // Reads the mark the screen puts on the label, not its colour; a label without the property
    // counts as not red.
    static bool red(QLabel *label) { return label->property("overridden").toBool(); }
    // The bar buttons shown, in their order on the bar.
    QStringList shownButtons() const
    {
        std::vector<QPushButton *> shown;
        // isHidden asks about the button itself. isVisible would be false for all of them here,
        // because open() does not show the form.
        for (QPushButton *b : form->ButtonBar->findChildren<QPushButton *>())
            if (!b->isHidden() && b != form->SBHelp)
                shown.push_back(b);
        std::sort(shown.begin(), shown.end(), [](QPushButton *a, QPushButton *b) { return a->x() < b->x(); });
        // Each button by its place on the bar as designed (4 + 50 per place); a button off
        // its place shows where it is.
        QStringList out;
        for (QPushButton *b : shown) {
            const int pitch = b->width() + ScaleX(2);
            // The division rounds down, so the place is multiplied back to see if the button
            // really stands there. Unscaled, with a width of 48, x = 54 is place 1 and gives
            // "@54"; x = 60 also divides to 1 but is off its place and gives "@-60".
            const int place = (b->x() - ScaleX(4)) / pitch;
            const bool onPlace = b->x() == ScaleX(4) + place * pitch;
            out << QStringLiteral("%1@%2").arg(b->text()).arg(onPlace ? 4 + 50 * place : -b->x());
        }
        return out;
    }
};

} // namespace override_test
