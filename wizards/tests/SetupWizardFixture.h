/*
 * Prepares the data that a claim set-up wizard works on and reads back what it left behind. SetUp
 * builds the claim's tables and the contacts and policies to choose from; a test then adds cost
 * databases, coverages or estimates as it needs, runs the wizard and compares the rows that the
 * reading helpers return. The helpers share no open table: each opens its own, so the data passes
 * between them through the files on disk. Beside the files there are global settings and the
 * DBRegistry pointer, which TearDown puts back for the next test.
 */
#pragma once
// A claim set up as the new-claim command leaves it before its set-up wizard: its tables,
// a phone book with one row per slot, contacts of every role in the contact manager, flood
// policies with their coverage templates, and a cost-database registry.

#include "appcore/DocumentForms.h"
#include "appcore/Edition.h"
#include "appcore/NewDocumentRecords.h"
#include "claims/tests/ClaimFolderFixture.h"
#include "controls/ModalRunner.h"
#include "estimate/tests/CostDbFixture.h"
#include "foundation/CommonData.h"
#include "foundation/Kvwdata.h"
#include "foundation/UserPrefs.h"
#include "platform/core/IniFile.h"
#include "pricing/tests/PricingFixture.h"
#include "printing/GPrint.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

// Two folders are in use: `root` holds what claims share, such as contacts, policies, the claims
// list and cost databases, and `claimDir` holds the tables of the one claim.
class SetupWizardFixture : public ClaimFolderFixture {
public:
    // Owns the registry that the global DBRegistry points to. Empty until a test calls
    // makeRegistry.
    std::unique_ptr<TKVWDBRegistry> registry;

    void SetUp() override
    {
        // The base class comes first, since the steps below use its folders and tables.
        ClaimFolderFixture::SetUp();
        EnsureClaimTables(claimDir);
        EnsureEstimateTables(claimDir);
        for (const char *mask : {"localpb.*", "diary.*", "coverage.*"})
            CopyEmptyClaimComponent(claimDir, QLatin1String(mask));
        // These are globals, so a value set by an earlier test would otherwise decide how this one
        // runs.
        InstallationBrand = 0;
        BrandKind = 0;
        NewClaimWizardResult = 0;
        addContacts();
        addFloodPolicies();
        // Leaves the cursor on the first claim, so that code working on the current row finds one.
        FolderTable->first();
    }
    void TearDown() override
    {
        // A runner installed by a test may refer to that test's objects, so it is removed before
        // they go away.
        orv::controls::SetModalRunner({});
        // Cleared before the registry is destroyed, so that the global never points to a deleted
        // object.
        DBRegistry = nullptr;
        registry.reset();
        InstallationBrand = 0;
        BrandKind = 0;
        ClaimFolderFixture::TearDown();
    }

    // Two contacts per role, named "<Role> A" and "<Role> B" (company and last name).
    void addContacts() const
    {
        orv::db::Table contacts(root, QStringLiteral("MTADDS.DB"));
        contacts.open();
        // Ids count through both loops: Carrier A is 1, Carrier B is 2, Agent A is 3, and so on to
        // Mortgagee B with 14.
        int id = 1;
        for (const char *role : {"Carrier", "Agent", "AdjCompany", "Adjuster", "Contractor", "MT Bool", "Mortgagee"})
            for (const char *suffix : {" A", " B"}) {
                const QString name = QLatin1String(role) + QLatin1String(suffix);
                // The last pair uses the role as a field name and sets that flag, so the role
                // strings have to match the column names of the table.
                orv::test::addRow(contacts, {{"ContactID", id++},
                                             {"Company", name},
                                             {"Branch", QStringLiteral("Main")},
                                             {"Last Name", name},
                                             {"First Name", QStringLiteral("Pat")},
                                             {"Phone 1", QStringLiteral("(555)123-4567")},
                                             {role, true}});
            }
    }

    // One coverage of a policy template. `parent` is the `unique` number of another row of the
    // same policy, or 0 for a coverage at the top level.
    struct TemplateRow {
        int unique, parent;
        const char *description;
        double limit;
    };
    // Writes the policy to one table and its coverages to another; PolicyID ties the two together.
    void addPolicy(int id, const QString &name, const std::vector<TemplateRow> &rows) const
    {
        appendRow(root, QStringLiteral("policies.db"), {{"PolicyName", name}, {"PolicyID", id}});
        orv::db::Table covs(root, QStringLiteral("covs.db"));
        covs.open();
        // The limit's parent is set to the coverage's own parent, and each row gets the same
        // deductible of 500.
        for (const TemplateRow &r : rows)
            orv::test::addRow(covs, {{"PolicyID", id},
                                     {"Unique", r.unique},
                                     {"Parent", r.parent},
                                     {"Title", QStringLiteral("Cov")},
                                     {"Description", QLatin1String(r.description)},
                                     {"Limittype", 1},
                                     {"Limitamount", r.limit},
                                     {"Limitparent", r.parent},
                                     {"Deductibletype", 1},
                                     {"Deductibleamount", 500.0}});
    }
    // The `unique` numbers start again at 1 in each policy, so a template row is identified only
    // together with its PolicyID.
    void addFloodPolicies() const
    {
        // The third row has parent 1, which makes Detached Garage a part of Dwelling.
        addPolicy(2, QStringLiteral("Flood Dwelling Form"),
                  {{1, 0, "Dwelling", 0}, {2, 0, "Contents", 0}, {3, 1, "Detached Garage", 0}});
        addPolicy(4, QStringLiteral("Flood General Property"), {{1, 0, "Dwelling Building", 0}, {2, 0, "Contents", 0}});
        // A sub-coverage whose parent comes later in the template.
        addPolicy(5, QStringLiteral("Flood Residential Condo"),
                  {{1, 2, "Detached Unit", 0}, {2, 0, "Dwelling Unit", 0}, {3, 0, "Contents", 0}});
        // The only policy here whose name does not start with Flood, and the only one with a limit
        // other than 0.
        addPolicy(1, QStringLiteral("Homeowners (sample)"), {{1, 0, "Building", 200000}});
    }

    // One building database ("Building One", GMTs per `buildingGmts`) and one contents
    // database; more building databases when `more`.
    void makeRegistry(const QStringList &buildingGmts = {}, bool more = false)
    {
        const QString building = orv::test::makeCostDatabase(root, QStringLiteral("db.1"), QStringLiteral("Building One"), {},
                                                             {}, {}, QStringLiteral("Standard"));
        orv::test::shapeCostDatabase(building, QStringLiteral("BUILDING"), buildingGmts);
        if (more) {
            const QString other = orv::test::makeCostDatabase(root, QStringLiteral("db.2"), QStringLiteral("Building Two"),
                                                              {}, {}, {}, QStringLiteral("A"));
            orv::test::shapeCostDatabase(other, QStringLiteral("BUILDING"), {QStringLiteral("B")});
        }
        // The contents database is in db.3 whether or not db.2 was made, so its place does not
        // depend on `more`.
        const QString contents = orv::test::makeCostDatabase(root, QStringLiteral("db.3"), QStringLiteral("Contents One"), {},
                                                             {}, {}, QStringLiteral("Contents Std"));
        orv::test::shapeCostDatabase(contents, QStringLiteral("CONTENTS"), {});
        // Created last, so that the databases are already in `root` when the registry is given
        // that folder.
        registry = std::make_unique<TKVWDBRegistry>(root, QString(), QString(), QString(), QString());
        DBRegistry = registry.get();
    }

    // Adds a coverage row to the claim and returns its id.
    int addCoverage(const QString &description, double limit) const
    {
        orv::db::Table coverage(claimDir, QStringLiteral("COVERAGE.DB"));
        coverage.open();
        orv::test::addRow(coverage, {{"Title", QStringLiteral("Coverage")}, {"Description", description}, {"LimitAmount", limit}});
        // Relies on addRow leaving the cursor on the new row, whose id was not among the values
        // passed in.
        return coverage.fieldByName(QStringLiteral("UniqueTransaction"))->asInteger();
    }
    void addEstimate(int kind, FieldValues more = {}) const
    {
        orv::db::Table estimates(claimDir, QStringLiteral("Estimate.DB"));
        estimates.open();
        estimates.append();
        // The defaults go in first and the values from `more` after them, so a test can override a
        // default. Both have to happen before the post.
        InitEstimateRecord(&estimates, kind, false);
        for (const auto &[name, value] : more)
            estimates.fieldByName(QLatin1String(name))->setValue(value);
        estimates.post();
    }

    struct EstimateRow {
        int kind, coverage;
        bool applyCoverage, rcc;
        QString database, gmt, basis;
    };
    // Returns copies in table order, so the result stays valid after the table is closed and can
    // be compared with a later call.
    std::vector<EstimateRow> estimates() const
    {
        std::vector<EstimateRow> rows;
        orv::db::Table t(claimDir, QStringLiteral("Estimate.DB"));
        t.open();
        for (t.first(); !t.eof(); t.next()) {
            auto f = [&t](const char *name) { return t.fieldByName(QLatin1String(name)); };
            rows.push_back({f("EstimateType")->asInteger(), f("Coverage")->asInteger(), f("ApplyCoverage")->asBoolean(),
                            f("RCCApplies")->asBoolean(), f("DatabaseName")->asString(), f("GMTName")->asString(),
                            f("LFBasis")->asString()});
        }
        return rows;
    }
    // The claim's coverage rows: description and parent description.
    std::vector<std::tuple<QString, QString, bool>> coverages() const
    {
        orv::db::Table t(claimDir, QStringLiteral("COVERAGE.DB"));
        t.open();
        // The descriptions are gathered in a first pass because a part may be stored before its
        // parent, as the condo template shows with Detached Unit ahead of Dwelling Unit.
        QHash<int, QString> byId;
        for (t.first(); !t.eof(); t.next())
            byId.insert(t.fieldByName(QStringLiteral("UniqueTransaction"))->asInteger(),
                        t.fieldByName(QStringLiteral("Description"))->asString());
        // The second pass looks up the parent's description; a parent id without a row gives an
        // empty string. The bool is the row's InUse flag.
        std::vector<std::tuple<QString, QString, bool>> rows;
        for (t.first(); !t.eof(); t.next())
            rows.emplace_back(t.fieldByName(QStringLiteral("Description"))->asString(),
                              byId.value(t.fieldByName(QStringLiteral("Parent"))->asInteger()),
                              t.fieldByName(QStringLiteral("InUse"))->asBoolean());
        return rows;
    }
    QVariant claimValue(const char *field) const
    {
        orv::db::Table t(root, QStringLiteral("Claims.db"));
        t.open();
        // The fixture's claim is expected under id 1 in the shared claims list.
        t.locate(QStringLiteral("ClaimId"), {1});
        return t.fieldByName(QLatin1String(field))->value();
    }
    // The phone-book rows of a slot.
    QStringList slotNames(int slot, const char *field = "Company") const
    {
        orv::db::Table t(claimDir, QStringLiteral("LocalPB.db"));
        t.open();
        QStringList names;
        // Rows are returned even if the field is blank, so the length of the list tells how many
        // rows the slot has.
        for (t.first(); !t.eof(); t.next())
            if (t.fieldByName(QStringLiteral("MTIndex"))->asInteger() == slot)
                names.append(t.fieldByName(QLatin1String(field))->asString());
        return names;
    }

    // Finds a widget by both name and type at whatever depth below the page. If there is none, the
    // test is marked as failed with the name, but null is returned and the caller runs on.
    template <typename T>
    static T *child(QWidget *page, const char *name)
    {
        auto *w = page->findChild<T *>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
};
