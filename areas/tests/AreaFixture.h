/*
 * Lays out a claim on disk, seeds it and points the global tables at objects the fixture owns, so
 * code that reads those globals runs against known rows. Tests add areas, items and sections
 * first, then call build() to make CurrentEstimate; tree() and treeTexts() read that estimate and
 * need build() to have run. TearDown takes things apart in the opposite direction, estimate first
 * and claim last.
 */
#pragma once
// A claim with one building estimate (id 1) whose areas, components and line items the
// tests add: the shared AreaTable, RepairsTable and EstimateTable point at the claim, and
// CurrentEstimate is built on demand.
#include "estimate/AreaTable.h"
#include "estimate/EstimateTotals.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/HigherServices.h"
#include "foundation/TemplateTables.h"
#include "foundation/tests/ClaimFixture.h"
#include "platform/db/TableOps.h"

#include <QVariant>

#include <memory>

namespace orv::test {

class AreaFixture : public OneClaimDataRoot {
protected:
    // These own the tables; the globals AreaTable, EstimateTable and RepairsTable only borrow the
    // raw pointers, so they are valid just between SetUp and TearDown.
    std::unique_ptr<TAreaTable> areas;
    std::unique_ptr<orv::db::Table> estimate, repairs;
    int nextItem = 1;

    void SetUp() override
    {
        makeClaim({"CLAIMS.DB"},
                  {"Areas.db", "Roofs.db", "Repairs.db", "Estimate.db", "Autoincs.db", "INIData.db", "Coverage.db",
                   "Image.db", "Trades.db", "Addons.db"},
                  {});
        // The help-topic table the screens read their topics from.
        const QString help = root.file("Help");
        QDir().mkpath(help);
        for (const TemplateTable *t : templateTablesOf(TemplatePlace::Help))
            orv::db::createTable(help, QLatin1String(t->schema.fileName), templateLayout(*t));
        auto counters = openClaimTable("Autoincs.db");
        addRow(*counters, {{"Auto3", 100}, {"Auto6", 1000}});
        estimate = openClaimTable("Estimate.db");
        addRow(*estimate, {{"UniqueTransaction", 1}, {"EstimateType", 2}, {"OrigEstType", 2}, {"NewSTMethod", 1},
                           {"Description", "Building"}});
        EstimateTable = estimate.get();
        areas = std::make_unique<TAreaTable>();
        areas->setDatabaseName(claimDir);
        areas->setTableName(QStringLiteral("Areas.db"));
        areas->open();
        AreaTable = areas.get();
        repairs = std::make_unique<orv::db::Table>(claimDir, "Repairs.db");
        RepairsTable = repairs.get();
    }
    void TearDown() override
    {
        // The estimate goes first, while the table it was built from still exists. The globals are
        // cleared before their owners are reset, so none of them ever points at a destroyed table.
        delete CurrentEstimate;
        AreaTable = nullptr;
        RepairsTable = nullptr;
        EstimateTable = nullptr;
        areas.reset();
        repairs.reset();
        estimate.reset();
        OneClaimDataRoot::TearDown();
    }

    // An area row in tree order: `order` its position, `parent` its parent's position.
    void addArea(int id, const char *name, int order, int parent, RowValues more = {})
    {
        // Level follows from parent alone: 0 gives level 1, any other position gives 2. A deeper
        // area has to pass its own Level in `more`, which is written afterwards and so overrides
        // these values.
        addRow(*areas, {{"UniqueTransaction", id}, {"EstimateID", 1}, {"Description", name}, {"OrderID", order},
                        {"ParentID", parent}, {"Level", parent ? 2 : 1}});
        areas->edit();
        for (const auto &[field, value] : more)
            areas->fieldByName(field)->setValue(value);
        areas->post();
    }
    // Defaults are written first and `more` second in the same append, so {"Mat_RCV", 50.0}
    // replaces the 100. nextItem advances on each call, even when `more` supplies its own Unique.
    void addItem(int area, RowValues more = {})
    {
        auto t = openClaimTable("Repairs.db");
        t->append();
        for (const auto &[field, value] :
             RowValues{{"Unique", nextItem++}, {"Area", area}, {"Estimate", 1}, {"Scope", 2}, {"Mat_RCV", 100.0}})
            t->fieldByName(field)->setValue(value);
        for (const auto &[field, value] : more)
            t->fieldByName(field)->setValue(value);
        t->post();
    }
    // Unlike addItem, the caller picks the key: no counter supplies Sequence, so the numbers must
    // be kept distinct within a test.
    void addSection(int area, int sequence, RowValues more = {})
    {
        auto t = openClaimTable("Roofs.db");
        t->append();
        t->fieldByName("Sequence")->setValue(sequence);
        t->fieldByName("Area")->setValue(area);
        for (const auto &[field, value] : more)
            t->fieldByName(field)->setValue(value);
        t->post();
    }
    void build() { ReplaceCurrentEstimate(estimate.get()); }
    TAreaTree *tree() const { return CurrentEstimate->Tree(); }
    // Nodes count from 1. Each text gets one dot per level below the top, so a level 3 node
    // "Closet" reads "..Closet" and a plain list comparison checks nesting and order together.
    QStringList treeTexts() const
    {
        QStringList out;
        for (int n = 1; n <= tree()->NodeCount(); ++n)
            out << QString(tree()->Level(n) - 1, QLatin1Char('.')) + tree()->Text(n);
        return out;
    }
    // Counts through a table object of its own, so filtering here does not disturb the cursor or
    // filter of the fixture's tables. An empty filter counts every row.
    int count(const char *table, const QString &filter = {})
    {
        auto t = std::make_unique<orv::db::Table>(claimDir, table);
        if (!filter.isEmpty()) {
            t->setFilter(filter);
            t->setFiltered(true);
        }
        t->open();
        return t->recordCount();
    }
};

} // namespace orv::test
