#pragma once
// The contents estimate of the override fixture's claim, its kitchen open on the scope
// sheet, and the demonstration vendor folder under the data root; the searches' pause
// takes no time.
#include "lineitems/tests/OverrideFixture.h"

#include "contents/DataWare.h"
#include "contents/VendorDemo.h"
#include "foundation/WorkstationSettings.h"

#include <QComboBox>

namespace contents_test {

using namespace override_test;

class ContentsTest : public OverrideTest {
protected:
    QString vendor;
    TDatawarePause previousPause;
    int pauses = 0;

    void SetUp() override
    {
        OverrideTest::SetUp();
        SetWorkstationSettingsFile(root.file("Workstation.ini"));
        makeContents();
        vendor = root.file("DataWare/Version.1");
        MakeDemoVendorTables(vendor);
        openKitchen();
        previousPause = SetDatawarePause([this](int ms) {
            EXPECT_EQ(ms, 500);
            ++pauses;
        });
    }
    void TearDown() override
    {
        SetDatawarePause(previousPause);
        SetWorkstationSettingsFile(QString());
        OverrideTest::TearDown();
    }
    // The line items of the kitchen, by Unique.
    std::unique_ptr<orv::db::Table> kitchenLines()
    {
        auto t = openClaimTable("Repairs.db");
        return t;
    }
    int lineCount()
    {
        auto t = openClaimTable("Repairs.db");
        return t->recordCount();
    }
};

// The search screen open on the fixture.
class SearchTest : public ContentsTest {
protected:
    std::unique_ptr<TForm_DataWare> search;

    void SetUp() override
    {
        ContentsTest::SetUp();
        search = std::make_unique<TForm_DataWare>();
    }
    void TearDown() override
    {
        search.reset();
        ContentsTest::TearDown();
    }
    // Chooses the entry `text` of a list as the user does.
    static void choose(QComboBox *box, const QString &text)
    {
        const int i = box->findText(text);
        ASSERT_GE(i, 0) << text.toStdString();
        box->setCurrentIndex(i);
        emit box->activated(i);
    }
};

} // namespace contents_test
