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
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw orv::EFileError(QStringLiteral("Cannot write ") + path);
    orv::db::saveTableText(names, file, orv::db::mtfSaveData | orv::db::mtfSaveDef);
    if (!file.commit())
        throw orv::EFileError(QStringLiteral("Cannot write ") + path);
}

void WriteSamplePolicy(const QString &dataRoot)
{
    orv::db::Table policies(dataRoot, QStringLiteral("policies.db"));
    policies.open();
    if (!policies.isEmpty())
        return;
    policies.append();
    policies.fieldByName(QStringLiteral("PolicyName"))->setAsString(QStringLiteral("Homeowners (sample)"));
    policies.fieldByName(QStringLiteral("PolicyID"))->setAsInteger(1);
    policies.post();

    struct Coverage {
        int unique, parent;
        const char *title, *description;
        int limitType;
        double limitAmount, limitPercent;
        int deductibleType;
        double deductibleAmount;
    };
    // The other structures draw a tenth of the dwelling's limit and share its deductible.
    const Coverage rows[] = {
        {1, 0, "Coverage A", "Dwelling", 1, 200000, 0, 1, 1000},
        {2, 1, "Coverage A", "Other Structures", 1, 0, 10, 2, 0},
        {3, 0, "Coverage C", "Personal Property", 1, 100000, 0, 1, 500},
    };
    orv::db::Table covs(dataRoot, QStringLiteral("covs.db"));
    covs.open();
    for (const Coverage &c : rows) {
        covs.append();
        const auto set = [&covs](const char *f, const QVariant &v) { covs.fieldByName(QLatin1String(f))->setValue(v); };
        set("PolicyID", 1);
        set("Unique", c.unique);
        set("Parent", c.parent);
        set("Title", QLatin1String(c.title));
        set("Description", QLatin1String(c.description));
        set("Limittype", c.limitType);
        set("Limitamount", c.limitAmount);
        set("Limitpercent", c.limitPercent);
        set("Limitparent", c.parent);
        set("Deductibletype", c.deductibleType);
        set("Deductibleamount", c.deductibleAmount);
        set("Deductibleparent", c.parent);
        covs.post();
    }
}
