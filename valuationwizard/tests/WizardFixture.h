/*
 * Gives a test a complete claim on disk and a wizard host to drive over it. SetUp builds on the
 * cost-data fixture: it registers the plain pages, makes the tables, fills them and points the
 * global FolderTable at the claim table. A test then adjusts the valuation row, calls openWizard
 * and works on the returned host, reading results back through stored, claim and componentRows.
 * The fixture owns both the claim table and the host, and TearDown frees the host first because it
 * works on the tables.
 */
#pragma once
// The valuation wizard on the small cost-data year of the engine's tests: a claim row in
// FolderTable for the claim folder, the contacts (one carrier, two adjusters), the claim's
// party rows, the default rooms of SROOMS.DB, states, categories, types and classes of the
// year, and quality headings. The wizard host is made and shown by `openWizard`, with a
// plain page of the fixture for every kind; the fixtures of the real pages register those
// over them.

#include "valuation/tests/CostDataFixture.h"

#include "controls/ModalRunner.h"
#include "foundation/DataRoot.h"
#include "foundation/TemplateTables.h"
#include "valuationwizard/I2vwizc.h"
#include "valuationwizard/ValuationDocument.h"

#include <QApplication>
#include <QTest>

// A page with nothing on it but its button and instruction, so that only the host's own
// rules act; its object name is "PlainPage" and the page's number.
class PlainValuationPage : public TValuationWizPage {
public:
    // The owner is the host, passed on to the base. The instruction is the text the host shows in
    // its label while the page is current.
    PlainValuationPage(QWidget *owner, int pageNumber, const QString &instruction)
        : TValuationWizPage(owner, pageNumber, QStringLiteral("Page %1").arg(pageNumber), instruction)
    {
        setObjectName(QStringLiteral("PlainPage%1").arg(pageNumber));
    }
};

class WizardFixture : public CostDataFixture {
public:
    // Page registrations are shared by the whole program and outlive a test, so SetUp calls this
    // each time to undo what an earlier test registered or took away.
    static void registerPlainPages()
    {
        // The order sets the page numbers, from 1 for Property to 7 for Totals; tests compare the
        // object names made from them.
        const std::pair<ValuationPage, const char *> pages[] = {
            {ValuationPage::Property, "Enter Insurance and Property Info and Press Next"},
            {ValuationPage::BuildingType, "Select Type of Building and Press Next"},
            {ValuationPage::BuildingInfo, "Fill in Building Info and Press Next"},
            {ValuationPage::Components, "Review Building Components and Press Next"},
            {ValuationPage::Additions, "Enter Building Additions and Press Next"},
            {ValuationPage::BuiltIns, "Enter Building Built-ins and Press Next"},
            {ValuationPage::Totals, "Review Valuation Totals"},
        };
        int number = 0;
        // The number is raised once, when the page is registered, and kept in the function, so
        // opening the wizard again gives the same names. The text only points to a string literal,
        // which stays valid after this array is gone.
        for (const auto &[kind, instruction] : pages)
            RegisterValuationPage(kind, [n = ++number, text = QLatin1String(instruction)](TWizardControllerForm *host) {
                return new PlainValuationPage(host, n, text);
            });
    }

    // Owned here and kept open for the whole test; FolderTable merely points to it.
    std::unique_ptr<orv::db::Table> claims;
    std::unique_ptr<TWizardControllerForm> host;

    void SetUp() override
    {
        CostDataFixture::SetUp();
        registerPlainPages();
        // These tables are made empty. Each table object lives for one pass of the loop, so it is
        // gone before the rows are filled in.
        for (const char *name : {"CLAIMS.DB", "MTADDS.DB", "CONTROL.DB"}) {
            orv::db::Table t(root, QLatin1String(name));
            MakeRootTable(t, true);
        }
        for (const char *name : {"LocalPB.db", "SROOMS.DB", "MTINV.DB"}) {
            orv::db::Table t(claimDir, QLatin1String(name));
            MakeClaimTable(t, true);
        }
        {
            orv::db::Table t(claimDir, QStringLiteral("V2aUnits.db"));
            // The layout is taken from the template without a null check, so this template has to
            // exist; the help tables below are skipped when theirs is not found.
            t.createTable(templateLayout(*findTemplateTable(TemplatePlace::Empty, QStringLiteral("V2aUnits.db"))));
        }
        QDir().mkpath(root + QStringLiteral("/Help"));
        for (const char *help : {"kvwhelp.db", "kvchelp.db"})
            if (const TemplateTable *t = findTemplateTable(TemplatePlace::Help, QLatin1String(help))) {
                orv::db::Table table(root + QStringLiteral("/Help"), QLatin1String(help));
                table.createTable(templateLayout(*t));
            }
        claims = std::make_unique<orv::db::Table>(root, QStringLiteral("CLAIMS.DB"));
        claims->open();
        orv::test::addRow(*claims, {{"ClaimId", 1},
                                    {"Claimdir", QStringLiteral("KVWUSER/D1.KVD")},
                                    {"ClaimSubdir", QStringLiteral("C1.KVW")},
                                    {"ClaimNumber", QStringLiteral("F-100")}});
        // From here on the program's code finds the current claim through this pointer, so the row
        // must already be in the table.
        FolderTable = claims.get();
        rows(root, "MTADDS.DB", {{{"Company", QStringLiteral("Acme Mutual")}, {"Branch", QStringLiteral("West")},
                                  {"Phone 1", QStringLiteral("555-1000")}, {"Carrier", true}},
                                 {{"Company", QStringLiteral("Zenith Insurance")}, {"Carrier", true}},
                                 {{"Last Name", QStringLiteral("Baker")}, {"First Name", QStringLiteral("Ann")},
                                  {"Adjuster", true}},
                                 {{"Last Name", QStringLiteral("Carter")}, {"First Name", QStringLiteral("Bob")},
                                  {"Adjuster", true}}});
        // Party slots count down from zero: Carrier gets -1, Agent -2, AdjCompany -3 and Adjuster
        // -4.
        int slot = 0;
        for (const char *kind : {"Carrier", "Agent", "AdjCompany", "Adjuster"})
            rows(claimDir, "LocalPB.db", {{{"MTIndex", --slot}, {kind, true}}});
        rows(claimDir, "SROOMS.DB", {{{"UniqueId", 0}, {"RoomName", QStringLiteral("Kitchen")}},
                                     {{"UniqueId", 0}, {"RoomName", QStringLiteral("Living Room")}},
                                     {{"UniqueId", 0}, {"RoomName", QStringLiteral("Bedroom")}}});
        const QString y = root + QStringLiteral("/2026V2A");
        rows(y, "STATES.DB", {{{"STATE", QStringLiteral("ST")}, {"Name", QStringLiteral("Some State")}},
                              {{"STATE", QStringLiteral("OT")}, {"Name", QStringLiteral("Other State")}}});
        rows(y, "STRUCCAT.DB", {{{"CategoryIndex", 1}, {"Description", QStringLiteral("Residential")}},
                                {{"CategoryIndex", 2}, {"Description", QStringLiteral("Commercial")}}});
        // A type's index counts within its category, so index 1 is both "One Story" and "Office";
        // a type is known only by the two numbers together.
        rows(y, "STRUTYPE.DB", {{{"CategoryIndex", 1}, {"TypeIndex", 1}, {"Description", QStringLiteral("One Story")}},
                                {{"CategoryIndex", 1}, {"TypeIndex", 2}, {"Description", QStringLiteral("Two Story")}},
                                {{"CategoryIndex", 1}, {"TypeIndex", 3}, {"Description", QStringLiteral("Cabin")}},
                                {{"CategoryIndex", 2}, {"TypeIndex", 1}, {"Description", QStringLiteral("Office")}}});
        // "One Story" has two classes to choose from and "Two Story" one, while "Cabin" is given
        // none here, which covers a type without classes.
        rows(y, "STRUCLAS.DB",
             {{{"CategoryIndex", 1}, {"TypeIndex", 1}, {"ClassIndex", 1}, {"Description", QStringLiteral("Frame")}},
              {{"CategoryIndex", 1}, {"TypeIndex", 1}, {"ClassIndex", 2}, {"Description", QStringLiteral("Masonry")}},
              {{"CategoryIndex", 1}, {"TypeIndex", 2}, {"ClassIndex", 1}, {"Description", QStringLiteral("Frame")}},
              {{"CategoryIndex", 2}, {"TypeIndex", 1}, {"ClassIndex", 1}, {"Description", QStringLiteral("Steel")}}});
        // Five headings for the two-story type, four for the office.
        for (int q = 1; q <= 5; ++q)
            rows(y, "STCOMPHD.DB", {{{"Category", 1}, {"Type", 2}, {"QualityIndex", q * 10}, {"Description", QStringLiteral("Level %1").arg(q)}}});
        // The indexes run 1 to 4 here but 10 to 50 for the two-story type, where "Level 3" has
        // index 30. A quality index must therefore not be taken for a position in the list.
        for (int q = 1; q <= 4; ++q)
            rows(y, "STCOMPHD.DB", {{{"Category", 2}, {"Type", 1}, {"QualityIndex", q}, {"Description", QStringLiteral("Grade %1").arg(q)}}});
        // A valid zip lets the wizard leave its first page, so a test that wants a refusal has to
        // spoil it.
        setValuation({{"Property Zip", QStringLiteral("10150")}, {"Description", QStringLiteral("Main house")}});
        values->first();
    }

    void TearDown() override
    {
        // The host goes while the tables it edits still exist, and FolderTable is cleared before
        // the table it points to is freed. The base comes last, as it cleans up what all of these
        // stand on.
        host.reset();
        FolderTable = nullptr;
        claims.reset();
        CostDataFixture::TearDown();
    }

    // The host made and shown as the claim view shows it (docked: no Cancel, Next hidden
    // when disabled) or as a window with its Cancel.
    TWizardControllerForm *openWizard(bool docked = true)
    {
        // The new host is constructed before reset deletes the old one, so a test that opens a
        // second wizard hides the first beforehand. Pointers from an earlier call are invalid
        // afterwards.
        host.reset(TWizardControllerForm::CreateForValuation(nullptr, kKey, claimDir));
        if (docked) {
            // Both settings are made before the host is shown, so the buttons are right from the
            // start.
            host->SetCancelVisible(false);
            host->SetHideDoneIfDisabled(true);
        }
        host->resize(800, 600);
        host->show();
        return host.get();
    }

    // Finds a control at any depth below the parent. A missing one is reported but does not stop
    // the test, and null is returned, so a caller that uses the result at once would crash.
    template <typename T = QWidget>
    T *control(QWidget *parent, const char *name)
    {
        T *w = parent->findChild<T *>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    // Reads the row `values` stands on. To see what the wizard wrote to disk, a test calls
    // values->refresh() first.
    QVariant stored(const char *field) const { return values->fieldByName(QLatin1String(field))->value(); }
    QVariant claim(const char *field) const { return claims->fieldByName(QLatin1String(field))->value(); }

    int componentRows()
    {
        orv::db::Table t(claimDir, QStringLiteral("STRUVALU.DB"));
        t.open();
        // Limits the count to the components of the fixture's valuation. The table is opened
        // afresh on each call, so rows written through other table objects are counted.
        t.setRange({kKey}, {kKey});
        return t.recordCount();
    }
};

// Shows the texts in a failure message.
inline void PrintTo(const QString &text, std::ostream *os) { *os << '"' << text.toStdString() << '"'; }
