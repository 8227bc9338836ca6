#pragma once
// Claim folders for the audit tests: the claim tables at the program's layouts, rows added
// by small helpers, the engine run on the folder and its files read back through the
// compressed container.

#include "audit/DataMine.h"
#include "estimate/tests/EstimateTestTables.h"
#include "foundation/TemplateTables.h"
#include "platform/core/MessageService.h"
#include "platform/db/MemTable.h"
#include "platform/db/TableOps.h"
#include "platform/db/TableText.h"
#include "platform/lzh/LhcStream.h"
#include "platform/testsupport/TestSupport.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QVariantMap>

#include <gtest/gtest.h>

#include <ostream>
#include <vector>

// Texts in failure messages as text.
inline void PrintTo(const QString &text, std::ostream *out)
{
    *out << '"' << text.toStdString() << '"';
}

namespace orv::test {

// The rows of an audit file or detail table, each a map of field name to value (blank
// values are null).
struct AuditRows {
    QStringList fields;
    std::vector<QVariantMap> rows;

    // The rows whose `field` equals `value`.
    std::vector<QVariantMap> where(const char *field, const QVariant &value) const
    {
        std::vector<QVariantMap> out;
        for (const QVariantMap &r : rows)
            if (r.value(QLatin1String(field)) == value)
                out.push_back(r);
        return out;
    }
    // The texts of one column, in row order.
    QStringList column(const char *field) const
    {
        QStringList out;
        for (const QVariantMap &r : rows)
            out << r.value(QLatin1String(field)).toString();
        return out;
    }
};

inline void hookAuditCompression(orv::db::MemTable &t)
{
    t.onCompressSave = orv::lzh::CompressLHC;
    t.onDecompressLoad = orv::lzh::DecompressLHC;
    t.onCompressBlobStream = orv::lzh::CompressLZHBlob;
    t.onDecompressBlobStream = orv::lzh::DecompressLZHBlob;
}

inline AuditRows readAuditRows(QIODevice &in)
{
    orv::db::MemTable t;
    hookAuditCompression(t);
    orv::db::loadTableText(t, in);
    AuditRows out;
    for (int i = 0; i < t.fieldCount(); ++i)
        out.fields << t.field(i)->fieldName();
    for (t.first(); !t.eof(); t.next()) {
        QVariantMap row;
        for (int i = 0; i < t.fieldCount(); ++i)
            row.insert(t.field(i)->fieldName(), t.field(i)->value());
        out.rows.push_back(row);
    }
    return out;
}

inline AuditRows readAuditFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot open " + path.toStdString());
    return readAuditRows(f);
}

// The detail table that a statistics row carries in BVal.
inline AuditRows readDetail(const QVariantMap &statRow)
{
    QByteArray bytes = statRow.value(QStringLiteral("BVal")).toByteArray();
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    return readAuditRows(buffer);
}

// A claim folder with the audit's tables.
class AuditClaim {
public:
    TempDir dir;
    QString path() const { return dir.path(); }

    AuditClaim()
    {
        for (const char *name : {"Estimate.db", "Repairs.db", "Areas.db", "Coverage.db", "Claims.db"})
            makeClaimTable(path(), name);
        makeTemplate("History.db");
        makeTemplate("SubEst.db");
    }

    void makeTemplate(const char *name)
    {
        const TemplateTable *t = findTemplateTable(TemplatePlace::Empty, QLatin1String(name));
        orv::db::createTable(path(), QLatin1String(name), templateLayout(*t));
    }

    void removeTable(const char *name) { orv::db::deleteTable(path(), QLatin1String(name)); }

    void append(const char *table, FieldValues values)
    {
        orv::db::Table t(path(), QLatin1String(table));
        t.open();
        appendRow(t, values);
        t.close();
    }

    // An estimate with its own totals (the grand totals add nothing unless given).
    void estimate(int id, int type, double rcv, double rec = 0, double non = 0, double acv = 0, int parent = 0,
                  const char *description = "Estimate", FieldValues more = {})
    {
        orv::db::Table t(path(), QStringLiteral("Estimate.db"));
        t.open();
        t.append();
        setFields(t, {{"UniqueTransaction", id},
                      {"EstimateType", type},
                      {"OrigEstType", type == 1000 ? 2 : type},
                      {"ParentID", parent},
                      {"Description", QLatin1String(description)},
                      {"RCV", rcv},
                      {"Recoverable", rec},
                      {"Nonrecoverable", non},
                      {"ACV", acv}});
        setFields(t, more);
        t.post();
        t.close();
    }

    void area(int id, const char *description, int order = 0, bool group = false)
    {
        append("Areas.db", {{"UniqueTransaction", id},
                            {"OrderID", order ? order : id},
                            {"Description", QLatin1String(description)},
                            {"IsGroup", group}});
    }

    // A line item; `more` adds or overrides fields.
    void item(int estimate, int unique, int area, int scope, double rcv, const char *name = "Item",
              FieldValues more = {})
    {
        orv::db::Table t(path(), QStringLiteral("Repairs.db"));
        t.open();
        t.append();
        setFields(t, {{"Estimate", estimate},
                      {"Unique", unique},
                      {"Area", area},
                      {"Scope", scope},
                      {"RCV", rcv},
                      {"Name", QLatin1String(name)},
                      {"UOM", QStringLiteral("SF")},
                      {"OrderPicked", double(nextOrder++)}});
        setFields(t, more);
        t.post();
        t.close();
    }

    void history(int action, const QDateTime &when)
    {
        append("History.db", {{"HAction", action}, {"HStamp", when}, {"HDate", when}, {"HTime", when}});
    }

    // Runs the engine; true when the build failed.
    bool build(bool ads = true, bool adt = true, bool asr = true, const QStringList &dbs = {"", "", ""})
    {
        orv::audit::TForm_DataMine engine;
        engine.Today = today;
        return engine.Build_DataMine_File(1, QStringLiteral("Audit"), path(), dbs, ads, adt, asr);
    }

    AuditRows ads() const { return readAuditFile(QDir(path()).filePath(QStringLiteral("Audit.ads"))); }
    AuditRows adt() const { return readAuditFile(QDir(path()).filePath(QStringLiteral("Audit.adt"))); }
    AuditRows asr() const { return readAuditFile(QDir(path()).filePath(QStringLiteral("Audit.asr"))); }

    QDateTime today{QDate(2026, 3, 1), QTime(0, 0)};

private:
    int nextOrder = 1;
};

inline QVariant at(const QVariantMap &row, const char *field)
{
    return row.value(QLatin1String(field));
}

// The statistics row with that caption (empty when there is none).
inline QVariantMap stat(const AuditRows &adt, const QString &caption)
{
    const auto rows = adt.where("Stat", caption);
    return rows.empty() ? QVariantMap() : rows.front();
}

// The score rows of one category and subcategory, in file order.
inline std::vector<QVariantMap> scores(const AuditRows &asr, int category, int sub)
{
    std::vector<QVariantMap> out;
    for (const QVariantMap &r : asr.where("CategoryID", category))
        if (at(r, "SubCatID").toInt() == sub)
            out.push_back(r);
    return out;
}

// A test on one claim folder whose build must succeed without a message.
class AuditTest : public ::testing::Test {
protected:
    orv::ScopedMessageRecorder messages;
    AuditClaim claim;

    void build(const QStringList &dbs = {"", "", ""})
    {
        ASSERT_FALSE(claim.build(true, true, true, dbs));
        ASSERT_TRUE(messages->texts().isEmpty()) << messages->texts().join(QLatin1Char('|')).toStdString();
    }
    QVariantMap adsRow() const { return claim.ads().rows.at(0); }
};

} // namespace orv::test
