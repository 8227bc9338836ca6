/*
 * Fills memory tables and writes them, packed, to the files a TestWarehouse serves, so that a
 * search under test has something to read. Both Serve functions build a table, turn it into bytes
 * with ContainerBytes and store it under MGR. They are independent: the count is whatever the test
 * passes, not the number of rows, so the two answers may differ.
 */
#pragma once
// The warehouse's answers to the claim search as a test prepares them: the count answer
// "MGR.MGR" and the list "CLMLST.MGR" in "C:\VIRTUAL\MGR\", memory tables in the
// compressed container.

#include "platform/db/Field.h"
#include "platform/db/MemTable.h"
#include "platform/db/TableText.h"
#include "platform/lzh/LhcStream.h"
#include "platform/net/tests/TestWarehouse.h"

#include <QBuffer>
#include <QDate>

#include <vector>

// The values that vary between claims; ServeSearchResults sets the fixed ones itself. claimId also
// makes the policy number: 1001 becomes "P-1001".
struct ServerRow {
    int claimId;
    int version;
    QString claimNumber;
    QString adjuster;
};

inline QByteArray ContainerBytes(orv::db::MemTable &t)
{
    // Has to be in place before the save, which packs the data through it. It stays set on the
    // caller's table.
    t.onCompressSave = orv::lzh::CompressLHC;
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    t.first();
    // The definition is saved along with the rows, so the file carries its own columns.
    orv::db::saveTableText(t, out, orv::db::mtfSaveDef | orv::db::mtfSaveData | orv::db::mtfSaveBlobs);
    return out.data();
}

inline void ServeSearchCount(const orv::test::TestWarehouse &warehouse, int count)
{
    orv::db::MemTable t;
    t.addField(QStringLiteral("Cnt"), orv::db::FieldType::Long);
    t.open();
    t.append();
    t.fieldByName(QStringLiteral("Cnt"))->setAsInteger(count);
    t.post();
    orv::test::writeFile(warehouse.virtualFile(QStringLiteral("MGR"), QStringLiteral("MGR.MGR")), ContainerBytes(t));
}

// Rows of the company 11, region 12, office 13, department 14 and employee 15.
inline void ServeSearchResults(const orv::test::TestWarehouse &warehouse, const std::vector<ServerRow> &rows)
{
    using orv::db::FieldType;
    // An empty rows vector still writes a file, with columns and no rows. Prim_ins_lastname and
    // UsersClaimName exist as columns but get no value.
    orv::db::MemTable t;
    for (const char *f : {"CompanyUID", "RegionUID", "OfficeUID", "DepartmentUID", "ClaimUID", "EmployeeUID", "Claim_Version"})
        t.addField(QLatin1String(f), FieldType::Long);
    for (const char *f : {"Adj_LastName", "ClaimNumber", "Prim_ins_lastname", "PolicyNumber", "UsersClaimName"})
        t.addField(QLatin1String(f), FieldType::Alpha, 40);
    t.addField(QStringLiteral("DateofLoss"), FieldType::Date);
    t.open();
    for (const ServerRow &r : rows) {
        t.append();
        for (const auto &[f, v] : {std::pair{"CompanyUID", 11}, std::pair{"RegionUID", 12}, std::pair{"OfficeUID", 13},
                                   std::pair{"DepartmentUID", 14}, std::pair{"EmployeeUID", 15}})
            t.fieldByName(QLatin1String(f))->setAsInteger(v);
        t.fieldByName(QStringLiteral("ClaimUID"))->setAsInteger(r.claimId);
        t.fieldByName(QStringLiteral("Claim_Version"))->setAsInteger(r.version);
        t.fieldByName(QStringLiteral("ClaimNumber"))->setAsString(r.claimNumber);
        t.fieldByName(QStringLiteral("Adj_LastName"))->setAsString(r.adjuster);
        t.fieldByName(QStringLiteral("PolicyNumber"))->setAsString(QStringLiteral("P-%1").arg(r.claimId));
        t.fieldByName(QStringLiteral("DateofLoss"))->setAsDate(QDate(2024, 1, 15));
        t.post();
    }
    orv::test::writeFile(warehouse.virtualFile(QStringLiteral("MGR"), QStringLiteral("CLMLST.MGR")), ContainerBytes(t));
}
