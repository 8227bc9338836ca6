#pragma once
// Score files made for the evaluation window's tests and benchmark: the engine's score
// table with its version row, filled by the caller, saved as the engine saves it.

#include "audit/DataMine.h"
#include "platform/core/Errors.h"
#include "platform/db/MemTable.h"
#include "platform/db/TableText.h"

#include <QDir>
#include <QFile>

#include <functional>

namespace orv::test {

// Sets a field of the table's current row.
inline void setScoreField(orv::db::MemTable &t, const char *field, const QVariant &value)
{
    t.fieldByName(QLatin1String(field))->setValue(value);
}

// Writes `folder`/Audit.asr: the version row, then the rows that `fill` appends.
inline void writeScoreFile(const QString &folder, const std::function<void(orv::db::MemTable &)> &fill)
{
    orv::audit::TForm_DataMine engine;
    engine.CreateScoreTable();
    orv::db::MemTable &t = *engine.kbm_ScoreTable;
    t.append();
    setScoreField(t, "ScoreTableVersion", 1);
    setScoreField(t, "CategoryID", 0);
    setScoreField(t, "SubCatID", 0);
    setScoreField(t, "Detail", QStringLiteral("ORVANE Estimate Evaluation Version"));
    t.post();
    fill(t);
    QFile f(QDir(folder).filePath(QStringLiteral("Audit.asr")));
    if (!f.open(QIODevice::WriteOnly))
        throw orv::EFileError(QStringLiteral("Cannot write ") + f.fileName());
    t.first();
    orv::db::saveTableText(t, f, orv::audit::kAuditSaveFlags);
}

} // namespace orv::test
