#pragma once
// Shared by the dBase tests: the independent reader and writer (Debian's XBase for Perl,
// run through tests/xbase.pl) and the handheld's claim table as a fixture.

#include "platform/dbase/DbfTable.h"
#include "platform/dbase/MdxIndex.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryFile>

#include <gtest/gtest.h>

namespace orv::dbasetest {

using orv::dbase::DbfField;

// Runs tests/xbase.pl; its answer as JSON (an empty object for "create").
inline QJsonObject xbase(const QStringList &args)
{
    QProcess perl;
    perl.start(QStringLiteral("perl"), QStringList{QStringLiteral(ORV_XBASE_SCRIPT)} + args);
    const bool finished = perl.waitForFinished(60000);
    const QByteArray out = perl.readAllStandardOutput();
    const QByteArray err = perl.readAllStandardError();
    EXPECT_TRUE(finished && perl.exitStatus() == QProcess::NormalExit && perl.exitCode() == 0)
        << "xbase.pl " << args.join(QLatin1Char(' ')).toStdString() << ": " << err.toStdString();
    if (out.isEmpty())
        return {};
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(out, &error);
    EXPECT_EQ(error.error, QJsonParseError::NoError) << out.left(200).toStdString();
    return doc.object();
}

// A table written by XBase from fields and records ({deleted, values}), marked with the
// production index and language driver given.
inline void xbaseCreate(const QString &path, const QList<DbfField> &fields, const QJsonArray &records,
                        bool production, int languageDriver)
{
    QJsonArray jsonFields;
    for (const DbfField &f : fields)
        jsonFields.append(QJsonObject{{QStringLiteral("name"), f.name},
                                      {QStringLiteral("type"), QString(QLatin1Char(f.type))},
                                      {QStringLiteral("length"), f.width},
                                      {QStringLiteral("decimals"), f.decimals}});
    const QJsonObject spec{{QStringLiteral("fields"), jsonFields},
                           {QStringLiteral("records"), records},
                           {QStringLiteral("production"), production},
                           {QStringLiteral("ldid"), languageDriver}};
    const QString specPath = path + QStringLiteral(".json");
    QFile f(specPath);
    EXPECT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QJsonDocument(spec).toJson());
    f.close();
    xbase({QStringLiteral("create"), specPath, path});
    QFile::remove(specPath);
}

inline DbfField field(const char *name, char type, int width, int decimals = 0)
{
    return DbfField{QLatin1String(name), type, width, decimals};
}

// The handheld's claim table (the fields the desktop names; numbers 10 wide).
inline QList<DbfField> claimFields()
{
    return {field("CLAIMID", 'N', 10), field("VERSION", 'N', 10), field("BOXID", 'N', 10), field("CLAIMNO", 'C', 24),
            field("USRCLAIM", 'C', 24), field("POLICYNO", 'C', 30), field("LSTREET", 'C', 100), field("LDATE", 'C', 40),
            field("PLASTNM", 'C', 40), field("PFIRSTNM", 'C', 18), field("KVACLAIM", 'N', 10), field("USERID", 'N', 10)};
}

inline QList<orv::dbase::MdxTag> claimTags()
{
    return {{QStringLiteral("TAG_CID"), QStringLiteral("CLAIMID")},
            {QStringLiteral("TAG_CNO"), QStringLiteral("CLAIMNO")},
            {QStringLiteral("TAG_PNO"), QStringLiteral("POLICYNO")},
            {QStringLiteral("TAG_PLST"), QStringLiteral("PLASTNM")}};
}

// A claim row: id, drawer, claim number, policy, last name.
inline std::vector<QVariant> claimRow(int id, int box, const QString &claimNo, const QString &policy, const QString &last)
{
    return {id, 0, box, claimNo, QStringLiteral("U-%1").arg(id), policy, QStringLiteral("%1 Main St").arg(id),
            QStringLiteral("03/04/2024"), last, QStringLiteral("Ann"), id * 10, 5};
}

inline QStringList filesOf(const QString &folder)
{
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDir::Name);
}

} // namespace orv::dbasetest
