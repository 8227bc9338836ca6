#include "app/setup/StandardBreakouts.h"

#include "platform/core/Errors.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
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
