/*
 * Checks how a tab set bound to a dataset makes one tab per record and how choosing a tab moves
 * the dataset. Tabs are built when the source is set or RebuildTabs is called, but the dataset is
 * moved, and OnTabChangeDone raised, only when the control paints. The tests therefore call grab()
 * to force a paint before they read the current record or count events.
 */
#include "controls/VZTabSet.h"

#include "platform/core/Errors.h"
#include "platform/dataui/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/MemTable.h"

#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

using namespace orv;
using namespace orv::controls;

namespace {

// Three valuation categories.
struct Categories {
    Categories()
    {
        table.addField(QStringLiteral("Description"), db::FieldType::Alpha, 40);
        table.open();
        for (const char *name : {"Kitchen", "Bath", "Garage"}) {
            table.append();
            table.fieldByName(QStringLiteral("Description"))->setAsString(QString::fromLatin1(name));
            table.post();
        }
        tabs = new TMagicDBTabSet(&form);
        tabs->setObjectName(QStringLiteral("CategoryTabSet"));
        tabs->SetDataField(QStringLiteral("Description"));
        tabs->setGeometry(0, 20, 400, 30);
        form.resize(400, 60);
        form.show();
        // Waiting here lets the window's first paint happen before a test attaches its spy, where
        // it could add to the count.
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&form));
    }
    QString current() const { return table.fieldByName(QStringLiteral("Description"))->asString(); }
    QStringList captions() const
    {
        QStringList out;
        for (int i = 0; i < tabs->count(); ++i)
            out << tabs->tabText(i);
        return out;
    }

    db::MemTable table;
    // Held by pointer so that a test can destroy the source while the table and the tab set live
    // on.
    std::unique_ptr<dataui::DataSource> source = std::make_unique<dataui::DataSource>(&table);
    QWidget form;
    TMagicDBTabSet *tabs = nullptr;
};

TEST(TMagicDBTabSet, FollowsItsDataSet)
{
    Categories c;
    // Attached before the source is set, so the single event expected below covers both the
    // binding and the first paint.
    QSignalSpy done(c.tabs, &TMagicDBTabSet::OnTabChangeDone);
    c.tabs->SetDataSource(c.source.get());
    EXPECT_EQ(c.captions(), (QStringList{"Kitchen", "Bath", "Garage"}));
    EXPECT_EQ(c.tabs->currentIndex(), 0);
    c.tabs->grab();
    EXPECT_EQ(c.current(), QStringLiteral("Kitchen"));
    EXPECT_EQ(done.size(), 1);

    // Index 2 is the third record, "Garage"; the dataset is read only after the paint that
    // follows.
    c.tabs->setCurrentIndex(2);
    c.tabs->grab();
    EXPECT_EQ(c.current(), QStringLiteral("Garage"));
    EXPECT_EQ(done.size(), 2);
    // A repaint without a tab change (the form uncovered) raises the event again and
    // puts the dataset back on the tab's record.
    c.table.first();
    c.tabs->grab();
    EXPECT_EQ(c.current(), QStringLiteral("Garage"));
    EXPECT_EQ(done.size(), 3);

    // The captions do not follow the dataset until the tabs are rebuilt.
    c.table.append();
    c.table.fieldByName(QStringLiteral("Description"))->setAsString(QStringLiteral("Attic"));
    c.table.post();
    EXPECT_EQ(c.tabs->count(), 3);
    c.tabs->RebuildTabs();
    EXPECT_EQ(c.tabs->count(), 4);
}

TEST(TMagicDBTabSet, ClosedDataSetIsOpenedForTheTabsAndClosedAgain)
{
    Categories c;
    c.table.close();
    // A memory table loses its rows when closed: use a second one that keeps them open.
    db::MemTable kept;
    kept.addField(QStringLiteral("Description"), db::FieldType::Alpha, 40);
    kept.open();
    kept.append();
    kept.fieldByName(QStringLiteral("Description"))->setAsString(QStringLiteral("Roof"));
    kept.post();
    dataui::DataSource keptSource(&kept);
    c.tabs->SetDataSource(&keptSource);
    EXPECT_EQ(c.captions(), QStringList{QStringLiteral("Roof")});
    // The closed one opens empty and is closed again.
    QSignalSpy done(c.tabs, &TMagicDBTabSet::OnTabChangeDone);
    // This switch also takes the tab set off keptSource, which is declared after the fixture and
    // so is destroyed before it.
    c.tabs->SetDataSource(c.source.get());
    EXPECT_EQ(c.tabs->count(), 0);
    EXPECT_EQ(c.tabs->currentIndex(), -1);
    EXPECT_FALSE(c.table.active());
    c.tabs->grab();
    // The event comes with a paint even when there are no tabs.
    EXPECT_EQ(done.size(), 1);
}

TEST(TMagicDBTabSet, UnknownFieldIsAnErrorAndBlankFieldGivesNoTabs)
{
    Categories c;
    c.tabs->SetDataSource(c.source.get());
    EXPECT_THROW(c.tabs->SetDataField(QStringLiteral("Nope")), EDatabaseError);
    // Two spaces count as no field name, so the tabs go without the error that an unknown name
    // raises.
    c.tabs->SetDataField(QStringLiteral("  "));
    EXPECT_EQ(c.tabs->count(), 0);
}

TEST(TMagicDBTabSet, RemovedDataSourceIsForgotten)
{
    Categories c;
    c.tabs->SetDataSource(c.source.get());
    c.source.reset();
    EXPECT_EQ(c.tabs->DataSource(), nullptr);
    // The tabs already built stay when the source goes, and the paint below must manage without a
    // dataset.
    EXPECT_EQ(c.tabs->count(), 3);
    QSignalSpy done(c.tabs, &TMagicDBTabSet::OnTabChangeDone);
    c.tabs->grab();
    EXPECT_EQ(done.size(), 1);
}

} // namespace
