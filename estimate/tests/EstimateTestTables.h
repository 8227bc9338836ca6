#pragma once
// Claim-folder tables for the estimate tests, made from the program's own layouts.
#include "estimate/EstimatingEnvironment.h"
#include "foundation/Schemas.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"
#include "platform/testsupport/TestSupport.h"

#include <QVariant>

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace orv::test {

using FieldValues = std::initializer_list<std::pair<const char *, QVariant>>;

// Makes the claim table `name` (as the program lays it out today) in `folder`.
inline void makeClaimTable(const QString &folder, const char *name, SchemaGroup group = SchemaGroup::Claim)
{
    const TableSchema *schema = findSchema(group, QLatin1String(name));
    orv::db::createTable(folder, QLatin1String(name), currentLayout(group, *schema));
}

inline void setFields(orv::db::DataSet &t, FieldValues values)
{
    for (const auto &[name, value] : values)
        t.fieldByName(QLatin1String(name))->setValue(value);
}

// Appends and posts one row.
inline void appendRow(orv::db::DataSet &t, FieldValues values)
{
    t.append();
    setFields(t, values);
    t.post();
}

// Makes the claim table `name` in `folder`, points `table` at it and opens it.
inline void openClaimTable(orv::db::Table &table, const QString &folder, const char *name)
{
    makeClaimTable(folder, name);
    table.setDatabaseName(folder);
    table.setTableName(QLatin1String(name));
    table.open();
}

// Changes the current row and posts it.
inline void editRow(orv::db::DataSet &t, FieldValues values)
{
    t.edit();
    setFields(t, values);
    t.post();
}

// A fresh claim folder whose Estimate.db holds one building estimate (id 1), open as the
// shared EstimateTable while the test runs.
class OpenEstimateTest : public ::testing::Test {
protected:
    TempDir dir;
    orv::db::Table estimate;

    void SetUp() override
    {
        openClaimTable(estimate, dir.path(), "Estimate.db");
        appendRow(estimate, {{"UniqueTransaction", 1}, {"EstimateType", 2}, {"OrigEstType", 2}, {"NewSTMethod", 1}});
        EstimateTable = &estimate;
    }
    void TearDown() override { EstimateTable = nullptr; }
};

} // namespace orv::test
