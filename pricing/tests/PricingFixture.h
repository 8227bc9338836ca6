#pragma once
// A data root with a few small cost databases, the estimating environment over it and an
// empty claim folder, for the tests of the price-database screens.
#include "appcore/tests/TestEdition.h"
#include "controls/ModalRunner.h"
#include "estimate/CostDbTree.h"
#include "estimate/EstimatingEnvironment.h"
#include "estimate/tests/CostDbFixture.h"
#include "estimate/tests/EstimateTestTables.h"
#include "foundation/CommonData.h"
#include "foundation/DataRoot.h"
#include "foundation/Kvwdata.h"
#include "foundation/ProductHooks.h"
#include "foundation/tests/DataRootFixture.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageService.h"
#include "platform/db/Table.h"

#include <QDir>

#include <gtest/gtest.h>

#include <functional>
#include <ostream>

// Texts in the failure messages of the tests.
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}

namespace orv::test {

// Gives the cost database in `dbDir` (made by makeCostDatabase) the type `type` and more
// GMTs: each a copy of its first GMT under another name, in the folders gmt.1, gmt.2, ...
inline void shapeCostDatabase(const QString &dbDir, const QString &type, const QStringList &moreGmts)
{
    {
        orv::db::Table id(dbDir, QStringLiteral("ID.DB"));
        id.open();
        id.edit();
        id.fieldByName(QStringLiteral("Type"))->setAsString(type);
        id.post();
    }
    int n = 1;
    for (const QString &gmt : moreGmts) {
        const QString to = QDir(dbDir).filePath(QStringLiteral("gmt.%1").arg(n++));
        copyFolder(QDir(dbDir).filePath(QStringLiteral("gmt.0")), to);
        orv::db::Table id(to, QStringLiteral("ID.DB"));
        id.open();
        id.edit();
        id.fieldByName(QStringLiteral("Name"))->setAsString(gmt);
        id.post();
    }
}

class PricingTest : public ::testing::Test {
protected:
    TempDir dir;
    QString root;
    QString claimDir;
    QObject owner;
    ScopedMessageRecorder messages;
    std::unique_ptr<TKVWDBRegistry> registry;
    std::unique_ptr<orv::db::Table> cabinet;
    static inline bool contractor = false;

    // The databases of the data root; a test fixture may add its own first.
    virtual void makeDatabases()
    {
        const QString building = makeCostDatabase(root, QStringLiteral("db.1"), QStringLiteral("ORVANE Commercial/Residential"),
                                                  {}, {}, {}, QStringLiteral("Standard"));
        shapeCostDatabase(building, QStringLiteral("BUILDING"), {QStringLiteral("Second"), QStringLiteral("Third")});
        const QString other = makeCostDatabase(root, QStringLiteral("db.2"), QStringLiteral("Other Building"), {}, {}, {},
                                               QStringLiteral("A"));
        shapeCostDatabase(other, QStringLiteral("COMMERCIAL"), {QStringLiteral("B")});
        const QString contents = makeCostDatabase(root, QStringLiteral("db.3"), QStringLiteral("ORVANE Personal Property"),
                                                  {}, {}, {}, QStringLiteral("Contents Std"));
        shapeCostDatabase(contents, QStringLiteral("CONTENTS"), {QStringLiteral("Contents Two")});
    }

    void SetUp() override
    {
        root = dir.file(QStringLiteral("root"));
        copyNewDataRoot(root);
        pointDataRootAt(root);
        claimDir = dir.file(QStringLiteral("claim"));
        QDir().mkpath(claimDir);
        makeDatabases();
        attach(root, claimDir);
        appendRow(*cabinet, {{"BoxName", "Drawer"}, {"BoxID", 1}, {"DataPath", "1.KVD"}, {"UseTemplate", false}});
    }

    // The estimating environment over the data root `dataRoot` and the claim folder
    // `claim`, made earlier by this process or by another.
    void attach(const QString &dataRoot, const QString &claim)
    {
        root = dataRoot;
        claimDir = claim;
        pointDataRootAt(root);
        registry = std::make_unique<TKVWDBRegistry>(root, QString(), QString(), QString(), QString());
        DBRegistry = registry.get();
        KVWSetupPropertyEnvironment(&owner);
        RegisterEstimatingServices();
        cabinet = std::make_unique<orv::db::Table>(root, QStringLiteral("Boxes.db"));
        cabinet->open();
        CabinetTable = cabinet.get();
        contractor = false;
        ProductHooks hooks;
        hooks.contractorEdition = [] { return contractor; };
        SetProductHooks(hooks);
    }

    void TearDown() override
    {
        orv::controls::SetModalRunner({});
        KVWShutDownPropertyEnvironment();
        CabinetTable = nullptr;
        FolderTable = nullptr;
        DBRegistry = nullptr;
        SetProductHooks({});
        TestEdition = Edition::Adjuster;
        pointDataRootAt(QString());
    }

    // Opens the shared EstimateTable on the claim's Estimate.db with one estimate row.
    void openEstimate(FieldValues values)
    {
        EstimateTable->close();
        if (!QFileInfo::exists(QDir(claimDir).filePath(QStringLiteral("Estimate.db"))))
            makeClaimTable(claimDir, "Estimate.db");
        EstimateTable->setDatabaseName(claimDir);
        EstimateTable->setTableName(QStringLiteral("Estimate.db"));
        EstimateTable->open();
        appendRow(*EstimateTable, values);
    }

    void setDefaultGmt(const QString &database, const QString &gmt)
    {
        IniFile(QDir(root).filePath(QStringLiteral("GMTNames.ini"))).writeString(database, QStringLiteral("GMT"), gmt);
    }

    // Works every modal dialog of type D with `work` and answers `result`.
    template <typename D> void answerDialogs(std::function<void(D &)> work, int result)
    {
        orv::controls::SetModalRunner([work, result](QDialog &dialog) {
            if (auto *d = qobject_cast<D *>(&dialog))
                work(*d);
            return result;
        });
    }
};

} // namespace orv::test
