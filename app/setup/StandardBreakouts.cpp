/*
 * Writes two independent pieces of starting data: the breakout name file and the policy catalogue
 * with its coverage templates. WriteStandardBreakouts builds a one-row memory table and saves it
 * as text. WriteSamplePolicy checks which policies are there and hands each one it needs to
 * addSamplePolicy, which writes the policy row to policies.db and its coverages to covs.db, joined
 * by PolicyID.
 */
#include "app/setup/StandardBreakouts.h"

#include "platform/core/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/Table.h"
#include "platform/db/TableText.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

void WriteStandardBreakouts(const QString &dataRoot)
{
    const QString path = QDir(dataRoot).filePath(QStringLiteral("ClmBrkOut.kbm"));
    // The file's mere existence is enough to stop; its contents aren't read.
    if (QFileInfo::exists(path))
        return;
    orv::db::MemTable names;
    names.addField(QStringLiteral("Index"), orv::db::FieldType::Long);
    names.addField(QStringLiteral("ClmBrkOut"), orv::db::FieldType::Alpha, 24);
    names.open();
    names.append();
    names.fieldByName(QStringLiteral("Index"))->setAsInteger(1);
    names.fieldByName(QStringLiteral("ClmBrkOut"))->setAsString(QStringLiteral("Mold"));
    names.post();
    names.first();
    // QSaveFile writes to a temporary file and puts it in place on commit, so a failure on the way
    // leaves no half-written list that the check above would later accept.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw orv::EFileError(QStringLiteral("Cannot write ") + path);
    // The field definitions are saved along with the row, so the text describes its own layout.
    orv::db::saveTableText(names, file, orv::db::mtfSaveData | orv::db::mtfSaveDef);
    if (!file.commit())
        throw orv::EFileError(QStringLiteral("Cannot write ") + path);
}

namespace {

struct SampleCoverage {
    // Numbers rows within one policy: each template starts again at 1, so a row is told apart by
    // policy and number together. A parent of 0 means the row stands by itself.
    int unique, parent;
    const char *title, *description;
    // A row without a parent gives an amount and 0 percent; a sub-coverage gives 0 and a percent.
    // Other Structures at 10 percent of 200000 comes to 20000.
    double limitAmount, limitPercent;
    // In the templates below, 1 goes with a deductible of the row's own and 2 with a sub-coverage
    // that shares its parent's.
    int deductibleType;
    double deductibleAmount;
};

// Walks the table from the first row and moves its cursor. The callers only append afterwards, so
// the position doesn't matter to them.
bool hasPolicy(orv::db::Table &policies, int id)
{
    for (policies.first(); !policies.eof(); policies.next())
        if (policies.fieldByName(QStringLiteral("PolicyID"))->asInteger() == id)
            return true;
    return false;
}

// The policy and its coverage template; a sub-coverage (parent set) draws its limit as a
// percent of its parent's.
void addSamplePolicy(const QString &dataRoot, orv::db::Table &policies, int id, const char *name,
                     std::initializer_list<SampleCoverage> rows)
{
    policies.append();
    policies.fieldByName(QStringLiteral("PolicyName"))->setAsString(QLatin1String(name));
    policies.fieldByName(QStringLiteral("PolicyID"))->setAsInteger(id);
    policies.post();
    orv::db::Table covs(dataRoot, QStringLiteral("covs.db"));
    covs.open();
    for (const SampleCoverage &c : rows) {
        covs.append();
        // The one parent number fills Parent, Limitparent and Deductibleparent, so limit and
        // deductible refer to the same row.
        const auto set = [&covs](const char *f, const QVariant &v) { covs.fieldByName(QLatin1String(f))->setValue(v); };
        set("PolicyID", id);
        set("Unique", c.unique);
        set("Parent", c.parent);
        set("Title", QLatin1String(c.title));
        set("Description", QLatin1String(c.description));
        set("Limittype", 1);
        set("Limitamount", c.limitAmount);
        set("Limitpercent", c.limitPercent);
        set("Limitparent", c.parent);
        set("Deductibletype", c.deductibleType);
        set("Deductibleamount", c.deductibleAmount);
        set("Deductibleparent", c.parent);
        covs.post();
    }
}

} // namespace

void WriteSamplePolicy(const QString &dataRoot)
{
    orv::db::Table policies(dataRoot, QStringLiteral("policies.db"));
    // The empty check has to come before the flood policies are added, since any of them would
    // make the catalogue non-empty and the homeowners sample would be left out.
    policies.open();
    // The other structures draw a tenth of the dwelling's limit and share its deductible.
    if (policies.isEmpty())
        addSamplePolicy(dataRoot, policies, 1, "Homeowners (sample)",
                        {{1, 0, "Coverage A", "Dwelling", 200000, 0, 1, 1000},
                         {2, 1, "Coverage A", "Other Structures", 0, 10, 2, 0},
                         {3, 0, "Coverage C", "Personal Property", 100000, 0, 1, 500}});
    // The flood policies that the claim set-up wizard offers (ids 2, 4 and 5), each added
    // when the catalogue lacks it. The dwelling form covers a detached garage as a tenth
    // of the dwelling.
    if (!hasPolicy(policies, 2))
        addSamplePolicy(dataRoot, policies, 2, "Flood Dwelling Form",
                        {{1, 0, "Coverage A", "Dwelling", 250000, 0, 1, 1250},
                         {2, 0, "Coverage B", "Contents", 100000, 0, 1, 1250},
                         {3, 1, "Coverage A", "Detached Garage", 0, 10, 2, 0}});
    if (!hasPolicy(policies, 4))
        addSamplePolicy(dataRoot, policies, 4, "Flood General Property",
                        {{1, 0, "Building", "Dwelling/Building", 500000, 0, 1, 5000},
                         {2, 0, "Contents", "Contents", 500000, 0, 1, 5000}});
    if (!hasPolicy(policies, 5))
        addSamplePolicy(dataRoot, policies, 5, "Flood Residential Condo",
                        {{1, 0, "Building", "Dwelling Unit", 250000, 0, 1, 2000},
                         {2, 0, "Contents", "Contents", 100000, 0, 1, 2000},
                         {3, 1, "Building", "Detached Storage", 0, 10, 2, 0}});
}
