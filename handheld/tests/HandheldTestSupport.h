#pragma once
// Shared by the handheld tests: a temporary folder of the test's own (the local work
// folder lives in the user's temporary folder), a folder that plays the device, and the
// independent dBase reader.

#include "handheld/HandheldTables.h"
#include "handheld/PDATransfer.h"
#include "platform/testsupport/OwnTempFolder.h"
#include "platform/testsupport/TestSupport.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace orv::handheldtest {

using orv::test::OwnTempFolder;

// Runs the independent reader (Debian's XBase for Perl); its answer as JSON.
inline QJsonObject xbase(const QStringList &args)
{
    QProcess perl;
    perl.start(QStringLiteral("perl"), QStringList{QStringLiteral(ORV_XBASE_SCRIPT)} + args);
    const bool finished = perl.waitForFinished(60000);
    const QByteArray out = perl.readAllStandardOutput();
    EXPECT_TRUE(finished && perl.exitStatus() == QProcess::NormalExit && perl.exitCode() == 0)
        << "xbase.pl " << args.join(QLatin1Char(' ')).toStdString() << ": " << perl.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(out).object();
}

// The records of a table as the independent reader sees them: live ones, values as JSON.
inline QJsonArray xbaseRecords(const QString &dbf)
{
    QJsonArray live;
    for (const QJsonValue &r : xbase({QStringLiteral("dump"), dbf}).value(QStringLiteral("records")).toArray())
        if (!r.toObject().value(QStringLiteral("deleted")).toBool())
            live.append(r.toObject().value(QStringLiteral("values")));
    return live;
}

// The fields of a table as the independent reader sees them: "NAME C 50 0" each.
inline QStringList xbaseFields(const QString &dbf)
{
    QStringList fields;
    for (const QJsonValue &f : xbase({QStringLiteral("dump"), dbf}).value(QStringLiteral("fields")).toArray()) {
        const QJsonObject o = f.toObject();
        fields << QStringLiteral("%1 %2 %3 %4")
                      .arg(o.value(QStringLiteral("name")).toString().toUpper(), o.value(QStringLiteral("type")).toString())
                      .arg(o.value(QStringLiteral("length")).toInt())
                      .arg(o.value(QStringLiteral("decimals")).toInt());
    }
    return fields;
}

// The fields of a layout in the same form.
inline QStringList layoutFields(const HandheldTableLayout &layout)
{
    QStringList fields;
    for (const orv::dbase::DbfField &f : layout.fields)
        fields << QStringLiteral("%1 %2 %3 %4").arg(f.name.toUpper(), QString(QLatin1Char(f.type))).arg(f.width).arg(f.decimals);
    return fields;
}

// Each tag of an index with the record numbers of its keys in key order.
inline std::map<QString, std::vector<int>> xbaseTagOrder(const QString &mdx)
{
    std::map<QString, std::vector<int>> tags;
    for (const QJsonValue &t : xbase({QStringLiteral("index"), mdx}).value(QStringLiteral("tags")).toArray()) {
        std::vector<int> recnos;
        for (const QJsonValue &e : t.toObject().value(QStringLiteral("entries")).toArray())
            recnos.push_back(e.toArray().at(1).toInt());
        tags[t.toObject().value(QStringLiteral("name")).toString().toUpper()] = recnos;
    }
    return tags;
}

} // namespace orv::handheldtest
