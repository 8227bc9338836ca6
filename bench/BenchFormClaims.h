#pragma once
// What the fill-in form benchmarks share: a data root with the form library and claims
// each in a folder of its own, with a phone book of every role and estimates of the four
// kinds, and a library form copied into a claim.

#include "estimate/ClaimFigures.h"
#include "forms/FormLibrary.h"
#include "forms/FormsPrint.h"
#include "forms/SelectFormDlg.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/Schemas.h"
#include "foundation/TemplateTables.h"
#include "platform/core/MessageService.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"
#include "platform/report/PageRenderer.h"
#include "platform/report/ReportCanvas.h"
#include "platform/report/ReportExport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <memory>
#include <vector>

namespace benchforms {

using orv::db::Table;
using Values = std::initializer_list<std::pair<const char *, QVariant>>;

inline void addRow(const QString &folder, const char *table, Values values)
{
    Table t(folder, QLatin1String(table));
    t.open();
    t.append();
    for (const auto &[name, value] : values)
        t.fieldByName(QLatin1String(name))->setValue(value);
    t.post();
}

inline const char *const kClaimTables[] = {"FORM.DB",     "FORMITEM.DB", "FORMEDIT.DB", "LOCALPB.DB",
                                           "Estimate.db", "Coverage.db", "INIDATA.DB",  "Autoincs.db"};

// A claim folder with a phone book of every role and estimates of the four kinds.
inline void makeClaimFolder(const QString &folder)
{
    QDir().mkpath(folder);
    for (const char *name : kClaimTables) {
        Table t(folder, QLatin1String(name));
        MakeClaimTable(t, true);
    }
    const std::pair<const char *, int> roles[] = {
        {"Carrier", -1}, {"Agent", -2}, {"AdjCompany", -3}, {"Adjuster", -4}, {"Contractor", -5}};
    for (const auto &[role, slot] : roles) {
        Table t(folder, QStringLiteral("LOCALPB.DB"));
        t.open();
        t.append();
        t.fieldByName(QLatin1String(role))->setValue(true);
        t.fieldByName(QStringLiteral("MTIndex"))->setValue(slot);
        t.fieldByName(QStringLiteral("First Name"))->setValue(QStringLiteral("Pat"));
        t.fieldByName(QStringLiteral("Last Name"))->setValue(QLatin1String(role));
        t.fieldByName(QStringLiteral("Company"))->setValue(QStringLiteral("Company of ") + QLatin1String(role));
        t.fieldByName(QStringLiteral("Address 2"))->setValue(QStringLiteral("1 Main St\r\nSuite 2"));
        t.fieldByName(QStringLiteral("City 2"))->setValue(QStringLiteral("Salem"));
        t.fieldByName(QStringLiteral("State 2"))->setValue(QStringLiteral("OR"));
        t.fieldByName(QStringLiteral("Zip 2"))->setValue(QStringLiteral("97301"));
        t.fieldByName(QStringLiteral("Phone 1"))->setValue(QStringLiteral("555-0100"));
        t.post();
    }
    int coverage = 0;
    for (int type : {2, 8, 9, 10}) {
        ++coverage;
        addRow(folder, "Coverage.db", {{"Parent", 0}, {"LimitType", 2}, {"LimitAmount", 50000.0 * coverage},
                                       {"DeductibleType", 1}, {"DeductibleAmount", 500.0}});
        addRow(folder, "Estimate.db", {{"UniqueTransaction", 10 + type}, {"EstimateType", type}, {"Coverage", coverage},
                                       {"ApplyCoverage", true}, {"UseOnForms", true}, {"RCV", 20000.0},
                                       {"Recoverable", 3000.0}, {"ACV", 17000.0}, {"VRCV", 150000.0},
                                       {"VACV", 120000.0}, {"EstUppRCV", 9000.0}, {"EstUppACV", 7000.0},
                                       {"TypeOfRisk", QStringLiteral("Single family")}, {"RCCApplies", true}});
    }
    ApplyCoverageLimits(folder);
}

// The data root with the form library and `count` claims, each in a folder of its own.
struct Claims {
    QTemporaryDir dir;
    std::unique_ptr<Table> claims;
    orv::ScopedMessageRecorder messages;
    std::vector<QString> folders;

    explicit Claims(int count)
    {
        const QString root = dir.path();
        orv::db::Session::instance().setAlias(kDataRootAlias, root);
        // A run after another in the same program must not find the earlier root's folder.
        GetAliasDir(QStringLiteral("none"));
        CurrentUserName = QStringLiteral("BENCH");
        for (const char *name : {"CLAIMS.DB"}) {
            Table t(root, QLatin1String(name));
            MakeRootTable(t, true);
        }
        FillFormLibrary(root);
        // The help topics that the library selection looks up.
        QDir(root).mkpath(QStringLiteral("Help"));
        orv::db::createTable(root + QStringLiteral("/Help"), QStringLiteral("kvwhelp.db"),
                             templateLayout(*findTemplateTable(TemplatePlace::Help, QStringLiteral("kvwhelp.db"))));
        const QString first = QDir(root).filePath(QStringLiteral("KVWUSER/1.KVD/C0.KVW"));
        makeClaimFolder(first);
        claims = std::make_unique<Table>(root, QStringLiteral("CLAIMS.DB"));
        claims->open();
        for (int i = 0; i < count; ++i) {
            const QString sub = QStringLiteral("C%1.KVW").arg(i);
            const QString folder = QDir(root).filePath(QStringLiteral("KVWUSER/1.KVD/") + sub);
            if (i > 0) {
                QDir().mkpath(folder);
                for (const QFileInfo &f : QDir(first).entryInfoList(QDir::Files))
                    QFile::copy(f.filePath(), folder + QLatin1Char('/') + f.fileName());
            }
            folders.push_back(folder);
            claims->append();
            claims->fieldByName(QStringLiteral("ClaimId"))->setValue(i + 1);
            claims->fieldByName(QStringLiteral("ClaimNumber"))->setValue(QStringLiteral("BENCH-%1").arg(i + 1));
            claims->fieldByName(QStringLiteral("Claimdir"))->setValue(QStringLiteral("KVWUSER/1.KVD"));
            claims->fieldByName(QStringLiteral("ClaimSubdir"))->setValue(sub);
            claims->fieldByName(QStringLiteral("Primary Ins First Name"))->setValue(QStringLiteral("Ann"));
            claims->fieldByName(QStringLiteral("Primary Ins Last Name"))->setValue(QStringLiteral("Lee %1").arg(i + 1));
            claims->fieldByName(QStringLiteral("LStreet"))->setValue(QStringLiteral("1 River Rd\r\nUnit 2"));
            claims->fieldByName(QStringLiteral("LCity"))->setValue(QStringLiteral("Dover"));
            claims->fieldByName(QStringLiteral("DateOfLoss"))->setValue(QDate(2024, 3, 5));
            claims->post();
        }
        FolderTable = claims.get();
        claims->first();
        RegisterFormsPrintItem();
    }
    ~Claims() { FolderTable = nullptr; }

    // Copies the library's form `name` (the sample proof of loss unless named) into the
    // claim folder as form `id`.
    void addSampleForm(const QString &folder, int id, const QString &name = QStringLiteral("PROOF OF LOSS"))
    {
        Table forms(folder, QStringLiteral("FORM.DB"));
        forms.open();
        forms.append();
        forms.fieldByName(QStringLiteral("UniqueTransaction"))->setValue(id);
        forms.fieldByName(QStringLiteral("Description"))->setValue(QStringLiteral("Untitled Form"));
        TSelectFormDlg dialog;
        dialog.CreateFormByName(&forms, id, name);
        forms.post();
    }

    // Prints form `id` of every claim, each from a new page, through the forms print item
    // into the one PDF file `pdf`.
    void printEachClaimsForm(int id, const QString &pdf)
    {
        orv::report::ReportCanvas report;
        report.onPrint = [&](orv::report::ReportCanvas &r) {
            bool first = true;
            for (claims->first(); !claims->eof(); claims->next()) {
                if (!first)
                    r.newPage();
                first = false;
                TForm_FormsPrint item;
                item.RecordID = id;
                item.BeginPrint();
                item.Print(r);
                item.EndPrint();
            }
        };
        report.execute();
        orv::report::writePdf(report.takePageStore(), pdf);
    }
};

} // namespace benchforms
