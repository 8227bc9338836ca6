#pragma once
// The wizard fixture with the components and totals pages in the sequence (the other pages
// stay the fixture's plain pages), the valuation's components priced at quality 3 (foundations 34,500.00,
// framing 86,250.00, roofing 51,750.00), more qualities of the framing's assembly, the
// claim's scratch tables and the disclaimer of the data root.

#include "WizardFixture.h"

#include "controls/ModalRunner.h"
#include "platform/core/MessageService.h"
#include "valuationwizard/Fi2vwz4.h"
#include "valuationwizard/Ni2vwz8.h"

#include <QTest>

class SummaryPagesFixture : public WizardFixture {
public:
    void SetUp() override
    {
        WizardFixture::SetUp();
        RegisterValuationSummaryPages();
        for (const char *name : {"STEXTRA.DB"}) {
            orv::db::Table t(claimDir, QLatin1String(name));
            if (!t.exists())
                MakeClaimTable(t, true);
        }
        const QString y = root + QStringLiteral("/2026V2A");
        rows(y, "STRUQUAL.DB", {{{"Category", 1}, {"Type", 1}, {"ComponentIndex", 20}, {"QualityIndex", 1},
                                 {"Description", QStringLiteral("2x3 studs at 24 in.")}},
                                {{"Category", 1}, {"Type", 1}, {"ComponentIndex", 20}, {"QualityIndex", 4},
                                 {"Description", QStringLiteral("2x6 studs at 16 in., sheathed")}}});
        orv::test::writeFile(root + QStringLiteral("/disclmyy.txt"), QByteArray("Figures of the %s cost data."));
        engine().CreateNewValuation(3, false);
    }

    void TearDown() override
    {
        host.reset();
        RegisterValuationPage(ValuationPage::Components, {});
        RegisterValuationPage(ValuationPage::Totals, {});
        WizardFixture::TearDown();
    }

    // Shows the page of `kind` in the wizard (opened first when it is not).
    template <typename Page> Page *showPage(ValuationPage kind)
    {
        if (!host || !host->IsOpen())
            openWizard();
        const std::vector<ValuationPage> sequence = ValuationPageSequence(VCostForm1->CostDataPresent());
        for (size_t i = 0; i < sequence.size(); ++i)
            if (sequence[i] == kind)
                host->GoToPage(int(i));
        auto *page = qobject_cast<Page *>(host->ShownPage());
        EXPECT_NE(page, nullptr);
        return page;
    }

    // Custom additions (kind 1) and built-ins (kind 2) of the valuation, priced.
    void addAddons(int kind, std::initializer_list<std::pair<QString, double>> items)
    {
        {
            orv::db::Table t(claimDir, QStringLiteral("STADDON.DB"));
            t.open();
            for (const auto &[description, cost] : items)
                orv::test::addRow(t, {{"DBKey", kKey}, {"AddonBuiltinType", kind}, {"GroupIndex", -1},
                                      {"Description", description}, {"Quantity", 1.0}, {"UnitCost", cost}});
        }
        engine().UpdateAll();
    }

    // A component row of the valuation by its number.
    QVariant component(int componentIndex, const char *field)
    {
        orv::db::Table t(claimDir, QStringLiteral("STRUVALU.DB"));
        t.open();
        const orv::db::Field *f = t.findField(QLatin1String(field));
        if (!f || !t.findKey({kKey, componentIndex}))
            return QVariant();
        return f->value();
    }

    void setComponent(int componentIndex, Values v)
    {
        orv::db::Table t(claimDir, QStringLiteral("STRUVALU.DB"));
        t.open();
        ASSERT_TRUE(t.findKey({kKey, componentIndex}));
        t.edit();
        for (const auto &[name, value] : v)
            t.fieldByName(QLatin1String(name))->setValue(value);
        t.post();
    }

    void setClaim(Values v)
    {
        claims->first();
        claims->edit();
        for (const auto &[name, value] : v)
            claims->fieldByName(QLatin1String(name))->setValue(value);
        claims->post();
    }

    // Lets the pending one-shot timers fire.
    static void settle() { QTest::qWait(30); }
};
