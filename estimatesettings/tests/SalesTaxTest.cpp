/*
 * Tests the two sales tax dialogs of the total page: one taxes the checked cost categories at a
 * single rate, the other works out tax on the line items of a contents estimate by one of four
 * methods. The fixture writes the estimate, and for contents also areas and repairs, before a
 * dialog is created. Both dialogs change the current estimate row; the second also rewrites line
 * items and retotals the estimate. Closing posts the row, so the tests look at widgets, at the
 * open row and at tables read again from the claim folder.
 */
#include "appcore/tests/TestEdition.h"
#include "estimatesettings/SalesTaxForm.h"
#include "estimatesettings/TotalPageDialogs.h"
#include "estimatesettings/tests/SettingsFixture.h"
#include "foundation/Formatting.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

using orv::test::editRow;
using orv::test::SettingsTest;

class SalesTaxScreens : public SettingsTest {
protected:
    double est(const char *f) const { return EstimateTable->fieldByName(QLatin1String(f))->asFloat(); }

    // An estimate of `type` with material 1000.00 / 800.00 and labor 500.00 / 450.00
    // taxed at 8 %, and equipment 200.00 / 150.00 left out.
    void openRateEstimate(int type)
    {
        // Both type fields get the same number, which decides the rows shown and the dialog
        // opened. Equipment has amounts although it is left out, so that checking its box changes
        // the totals.
        openEstimate({{"UniqueTransaction", 1}, {"EstimateType", type}, {"OrigEstType", type},
                      {"MAT_RCV", 1000.0}, {"MAT_ACV", 800.0}, {"LAB_RCV", 500.0}, {"LAB_ACV", 450.0},
                      {"EQUIP_RCV", 200.0}, {"EQUIP_ACV", 150.0}, {"IncMat", true}, {"IncLab", true},
                      {"IncEquip", false}, {"UseRate", true}, {"SalesTaxRate", 8.0}});
    }

    // A contents estimate (id 1) with the line-tax method `method` and three line items of
    // 100.00 RCV at 20 % depreciation and 10 % tax (the second not recoverable, the third
    // already paid), their tax figures stale; and one line item of another estimate.
    void openContentsEstimate(int method, orv::test::FieldValues more = {})
    {
        openEstimate({{"UniqueTransaction", 1}, {"EstimateType", 9}, {"OrigEstType", 9},
                      {"Description", QStringLiteral("Contents")}, {"NewSTMethod", method}, {"UseRate", true}});
        if (more.size() > 0)
            editRow(*EstimateTable, more);
        {
            TableRows areas(claimDir, "Areas.db");
            areas.add({{"UniqueTransaction", 1}, {"OrderID", 1}, {"ParentID", 0}, {"EstimateID", 1},
                       {"Description", QStringLiteral("Living Room")}});
            // This area belongs to estimate 2 and holds the line item that has to stay untouched.
            areas.add({{"UniqueTransaction", 2}, {"OrderID", 2}, {"ParentID", 0}, {"EstimateID", 2},
                       {"Description", QStringLiteral("Other")}});
        }
        TableRows repairs(claimDir, "Repairs.db");
        // A line comes to 2 x 50.00 = 100.00. The tax fields start at 999, which none of the
        // methods produces from these figures, so an untouched line can be told from a recomputed
        // one.
        auto item = [&](int unique, int estimate, int area, bool recoverable, bool paid) {
            repairs.add({{"Unique", unique}, {"Area", area}, {"Scope", 1}, {"Estimate", estimate},
                         {"OrderPicked", unique}, {"Quantity", 2.0}, {"UCMaterial", 50.0},
                         {"DepreciationPercent", 20.0}, {"STPercent", 10.0}, {"Recoverable", recoverable},
                         {"ItemPaid", paid}, {"STAmount", 999.0}, {"STRDep", 999.0}, {"STNRDep", 999.0},
                         {"STACV", 999.0}});
        };
        item(1, 1, 1, true, false);
        item(2, 1, 1, false, false);
        item(3, 1, 1, true, true);
        item(4, 2, 2, true, false);
    }

    // STAmount/STRDep/STNRDep/STACV of line item `unique`.
    QString lineTax(int unique) const
    {
        orv::db::Table t(claimDir, QStringLiteral("Repairs.db"));
        t.open();
        for (t.first(); !t.eof(); t.next())
            if (t.fieldByName(QStringLiteral("Unique"))->asInteger() == unique)
                return QStringLiteral("%1/%2/%3/%4")
                    .arg(t.fieldByName(QStringLiteral("STAmount"))->asFloat())
                    .arg(t.fieldByName(QStringLiteral("STRDep"))->asFloat())
                    .arg(t.fieldByName(QStringLiteral("STNRDep"))->asFloat())
                    .arg(t.fieldByName(QStringLiteral("STACV"))->asFloat());
        return {};
    }
};

// ---------------------------------------------------------------- the rate dialog

TEST_F(SalesTaxScreens, RateDialogPreviewsTheTaxOfTheCheckedCategories)
{
    openRateEstimate(2);
    TSalesTaxForm form(nullptr);
    form.show();
    EXPECT_EQ(form.windowTitle(), "Sales Tax Calculator");
    EXPECT_TRUE(form.CBm->isChecked());
    EXPECT_TRUE(form.CBl->isChecked());
    EXPECT_FALSE(form.CBe->isChecked());
    // The subtotals are 1,000 + 500 = 1,500 and 800 + 450 = 1,250; 8 % of them is 120 and 100.
    EXPECT_EQ(form.LSubRCV->text(), "$ 1500.00");
    EXPECT_EQ(form.LSubACV->text(), "$ 1250.00");
    EXPECT_EQ(form.LTaxRCV->text(), "$ 120.00");
    EXPECT_EQ(form.LTaxACV->text(), "$ 100.00");
    EXPECT_TRUE(form.RBr->isChecked());
    EXPECT_TRUE(form.wwDBEdit15->isEnabled());
    EXPECT_FALSE(form.EUserRCV->isEnabled());
    EXPECT_FALSE(form.EUserACV->isEnabled());
    for (QCheckBox *b : {form.CBo, form.CBp, form.CBa})
        EXPECT_TRUE(b->isVisibleTo(&form));
    EXPECT_TRUE(form.LACVCaption->isVisibleTo(&form));

    // Equipment adds 200 and 150, giving 1,700 and 1,400; 8 % of 1,400 is 112.
    form.CBe->click();
    EXPECT_EQ(form.LSubRCV->text(), "$ 1700.00");
    EXPECT_EQ(form.LTaxACV->text(), "$ 112.00");

    // A new rate counts when the entry is left.
    form.wwDBEdit15->setFocus();
    form.wwDBEdit15->setText(QStringLiteral("10"));
    emit form.wwDBEdit15->textEdited(QStringLiteral("10"));
    // The exit handler is called directly; 10 % of 1,700 is then 170.
    form.wwDBEdit15Exit();
    EXPECT_EQ(form.LTaxRCV->text(), "$ 170.00");

    // The other choice closes the rate entry and opens the typed amounts. It turns UseRate off but
    // leaves the new rate of 10 in the row.
    form.RBc->click();
    EXPECT_FALSE(form.wwDBEdit15->isEnabled());
    EXPECT_TRUE(form.EUserRCV->isEnabled());
    form.BB_Done->click();
    EXPECT_EQ(EstimateTable->state(), orv::db::DataSetState::Browse);
    EXPECT_TRUE(estimateFlag("IncEquip"));
    EXPECT_FALSE(estimateFlag("UseRate"));
    EXPECT_EQ(est("SalesTaxRate"), 10);
}

// Four more categories are switched on first, so all six have to be cleared. UseRate stays on,
// because clearing touches the categories and not the way the tax is worked out.
TEST_F(SalesTaxScreens, ClearAllUnchecksEveryCategory)
{
    openRateEstimate(8);
    editRow(*EstimateTable, {{"IncO", true}, {"IncP", true}, {"IncAddon", true}, {"IncEquip", true}});
    TSalesTaxForm form(nullptr);
    form.show();
    form.BitBtn1->click();
    for (QCheckBox *b : form.Boxes)
        EXPECT_FALSE(b->isChecked()) << b->objectName().toStdString();
    EXPECT_EQ(form.LSubRCV->text(), "$ 0.00");
    EXPECT_EQ(form.LSubACV->text(), "$ 0.00");
    EXPECT_EQ(form.LTaxRCV->text(), "$ 0.00");
    form.done(orv::mrOk);
    for (const char *f : {"IncMat", "IncLab", "IncEquip", "IncO", "IncP", "IncAddon"})
        EXPECT_FALSE(estimateFlag(f)) << f;
    EXPECT_TRUE(estimateFlag("UseRate"));
}

// Estimate type 9 hides these rows; one entry from each array stands for the others.
TEST_F(SalesTaxScreens, RateDialogOnAContentsEstimateHasNoOverheadProfitOrAddOnRows)
{
    openRateEstimate(9);
    TSalesTaxForm form(nullptr);
    form.show();
    for (QWidget *w : std::initializer_list<QWidget *>{form.CBo, form.CBp, form.CBa, form.RCVEdits[3], form.ACVEdits[5],
                                                       form.RowCaptions[4]})
        EXPECT_FALSE(w->isVisibleTo(&form)) << w->objectName().toStdString();
    EXPECT_TRUE(form.CBm->isVisibleTo(&form));
}

// The second column is hidden, but the tax in the remaining one is worked out as before: 8 % of
// 1,500 is 120.
TEST_F(SalesTaxScreens, ContractorRateDialogShowsTheEstimateTotalColumnOnly)
{
    TestEdition = Edition::Contractor;
    openRateEstimate(2);
    TSalesTaxForm form(nullptr);
    form.show();
    EXPECT_EQ(form.LRCVCaption->text(), "Estimate Total");
    for (QWidget *w : std::initializer_list<QWidget *>{form.LACVCaption, form.LSubACV, form.LTaxACV, form.EUserACV,
                                                       form.ACVEdits[0], form.ACVEdits[2]})
        EXPECT_FALSE(w->isVisibleTo(&form)) << w->objectName().toStdString();
    EXPECT_TRUE(form.RCVEdits[0]->isVisibleTo(&form));
    EXPECT_EQ(form.LTaxRCV->text(), "$ 120.00");
}

// ---------------------------------------------------------------- the line-tax method dialog

struct MethodCase {
    const char *name;
    // Counts from 0, one less than the method number stored in NewSTMethod.
    int item;       // the radio item chosen
    bool useRate;   // UseRate stored
    const char *recoverable, *nonRecoverable; // the two line items' STAmount/STRDep/STNRDep/STACV
};
class SalesTaxMethodChange : public SalesTaxScreens, public ::testing::WithParamInterface<MethodCase> {};

TEST_P(SalesTaxMethodChange, StoresTheMethodAndRecomputesEveryLineItem)
{
    const MethodCase &c = GetParam();
    // Start from another method, so that choosing `item` is a change.
    openContentsEstimate(c.item == 0 ? 2 : 1);
    std::unique_ptr<TForm_UUP_ST> form(TForm_UUP_ST::CreateForTotalPage(nullptr));
    form->show();
    EXPECT_EQ(form->windowTitle(), "Sales Tax Calculator");
    EXPECT_TRUE(form->RadioGroup1->isEnabled());
    EXPECT_FALSE(form->ENew->isEnabled());

    form->MethodButtons->button(c.item)->click();
    EXPECT_EQ(EstimateTable->fieldByName(QStringLiteral("NewSTMethod"))->asInteger(), c.item + 1);
    EXPECT_EQ(estimateFlag("UseRate"), c.useRate);
    EXPECT_EQ(lineTax(1), QLatin1String(c.recoverable));
    EXPECT_EQ(lineTax(2), QLatin1String(c.nonRecoverable));
    // A paid item and another estimate's item are left as they were.
    EXPECT_EQ(lineTax(3), "999/999/999/999");
    EXPECT_EQ(lineTax(4), "999/999/999/999");
    // The recorded caption outlasts the wait window, which has to be closed again by now.
    EXPECT_EQ(messages->waitCaption(), "Updating Sales Tax");
    EXPECT_FALSE(messages->waitVisible());
    // The estimate is retotalled and its figures shown; the row is back in edit.
    EXPECT_EQ(form->LSTACV->text(), FormatMoneyText(est("ST_ACV")));
    EXPECT_EQ(form->LSTDep->text(), FormatMoneyText(est("ST_REC") + est("ST_NON")));
    EXPECT_EQ(EstimateTable->state(), orv::db::DataSetState::Edit);

    form->BB_Done->click();
    EXPECT_EQ(EstimateTable->state(), orv::db::DataSetState::Browse);
    // A second table object reads the stored row, which shows that the change was posted and not
    // only held in EstimateTable.
    orv::db::Table stored(claimDir, QStringLiteral("Estimate.db"));
    stored.open();
    EXPECT_EQ(stored.fieldByName(QStringLiteral("NewSTMethod"))->asInteger(), c.item + 1);
    EXPECT_EQ(stored.fieldByName(QStringLiteral("UseRate"))->asBoolean(), c.useRate);
}
// A line of 100 at 10 % has a full tax of 10. The first method puts all of it in the depreciation
// column, recoverable or not, and leaves 0 in STACV. The second puts all 10 in STACV. The third
// splits it by the 20 % depreciation: 2 and 8. The fourth taxes only the depreciated 80, so the
// tax itself is 8, and it is the one that stores UseRate as false.
INSTANTIATE_TEST_SUITE_P(
    Methods, SalesTaxMethodChange,
    ::testing::Values(MethodCase{"AllInRCV", 0, true, "10/10/0/0", "10/0/10/0"},
                      MethodCase{"AllInACV", 1, true, "10/0/0/10", "10/0/0/10"},
                      MethodCase{"DepreciatedInACV", 2, true, "10/2/0/8", "10/0/2/8"},
                      MethodCase{"OnlyDepreciated", 3, false, "8/0/0/8", "8/0/0/8"}),
    [](const auto &info) { return std::string(info.param.name); });

// Stored method 3 checks button 2, and the depreciation label adds its two parts: 100 + 20 = 120.
TEST_F(SalesTaxScreens, LineTaxDialogShowsTheEstimatesTaxFigures)
{
    openContentsEstimate(3, {{"ST_RCV", 1234.5}, {"ST_REC", 100.0}, {"ST_NON", 20.0}, {"ST_ACV", 1114.5}});
    std::unique_ptr<TForm_UUP_ST> form(TForm_UUP_ST::CreateForTotalPage(nullptr));
    // Creating the dialog already puts the row in edit, before it is shown.
    EXPECT_EQ(EstimateTable->state(), orv::db::DataSetState::Edit);
    form->show();
    EXPECT_EQ(form->LSTRCV->text(), "$1,234.50");
    EXPECT_EQ(form->LSTDep->text(), "$120.00");
    EXPECT_EQ(form->LSTACV->text(), "$1,114.50");
    EXPECT_TRUE(form->MethodButtons->button(2)->isChecked());
    EXPECT_FALSE(form->CB_ORST->isChecked());
    // Showing the dialog changes nothing.
    EXPECT_EQ(lineTax(1), "999/999/999/999");
}

// While an override is on, the method choice is locked. Switching it off clears the amount and the
// reason at once, without waiting for the dialog to close, and recomputes the lines by the stored
// method 1, so the full tax of 10 lands in the depreciation column.
TEST_F(SalesTaxScreens, OverrideOffClearsTheAmountAndReasonAndRecomputesTheLines)
{
    openContentsEstimate(1, {{"ORST", true}, {"UserRCV_ST", 50.0}, {"WhyORSalesTax", QStringLiteral("Agreed")}});
    std::unique_ptr<TForm_UUP_ST> form(TForm_UUP_ST::CreateForTotalPage(nullptr));
    form->show();
    EXPECT_TRUE(form->CB_ORST->isChecked());
    EXPECT_FALSE(form->RadioGroup1->isEnabled());
    EXPECT_TRUE(form->ENew->isEnabled());
    EXPECT_EQ(form->EReason->toPlainText(), "Agreed");

    form->CB_ORST->click();
    EXPECT_FALSE(estimateFlag("ORST"));
    EXPECT_EQ(est("UserRCV_ST"), 0);
    EXPECT_EQ(estimateText("WhyORSalesTax"), "");
    EXPECT_EQ(form->EReason->toPlainText(), "");
    EXPECT_TRUE(form->RadioGroup1->isEnabled());
    EXPECT_FALSE(form->ENew->isEnabled());
    EXPECT_FALSE(form->EReason->isEnabled());
    EXPECT_EQ(lineTax(1), "10/10/0/0");
    EXPECT_EQ(lineTax(2), "10/0/10/0");

    // Turning it on again opens the entries and leaves the lines alone.
    form->CB_ORST->click();
    EXPECT_TRUE(estimateFlag("ORST"));
    EXPECT_TRUE(form->ENew->isEnabled());
    EXPECT_FALSE(form->RadioGroup1->isEnabled());
    EXPECT_EQ(EstimateTable->state(), orv::db::DataSetState::Edit);
    // Closing posts the row with the override on, though no amount or reason was entered again.
    form->done(orv::mrOk);
    EXPECT_EQ(EstimateTable->state(), orv::db::DataSetState::Browse);
    EXPECT_TRUE(estimateFlag("ORST"));
}

// The override group stays visible although the method choice and the other two figures are
// hidden.
TEST_F(SalesTaxScreens, ContractorLineTaxDialogShowsOnlyTheCurrentTax)
{
    TestEdition = Edition::Contractor;
    openContentsEstimate(1, {{"ST_RCV", 75.0}});
    std::unique_ptr<TForm_UUP_ST> form(TForm_UUP_ST::CreateForTotalPage(nullptr));
    form->show();
    EXPECT_EQ(form->LSTRCVCaption->text(), "Current Sales Tax");
    EXPECT_EQ(form->LSTRCV->text(), "$75.00");
    for (QWidget *w : std::initializer_list<QWidget *>{form->RadioGroup1, form->LSTDepCaption, form->LSTDep,
                                                       form->LSTACVCaption, form->LSTACV})
        EXPECT_FALSE(w->isVisibleTo(form.get())) << w->objectName().toStdString();
    EXPECT_TRUE(form->GBOverride->isVisibleTo(form.get()));
}

// ---------------------------------------------------------------- the total page's entry point

struct EntryCase {
    int type;
    const char *dialog;
};
class SalesTaxEntry : public SalesTaxScreens, public ::testing::WithParamInterface<EntryCase> {};

TEST_P(SalesTaxEntry, OpensTheDialogOfTheEstimateKind)
{
    openRateEstimate(GetParam().type);
    QString opened;
    // Replaces the modal loop: it records the dialog's object name and closes it through done,
    // which posts the row. The static_cast is not checked at run time, so the dialog must derive
    // from TTotalPageDialog.
    orv::controls::SetModalRunner([&opened](QDialog &dialog) {
        opened = dialog.objectName();
        static_cast<TTotalPageDialog &>(dialog).done(orv::mrOk);
        return int(orv::mrOk);
    });
    ShowSalesTaxDialog(nullptr);
    EXPECT_EQ(opened, QLatin1String(GetParam().dialog));
    EXPECT_EQ(EstimateTable->state(), orv::db::DataSetState::Browse);
}
// Of these four types only 9 gets the line-tax dialog. No line items are written for it, which is
// enough because the dialog is closed without a change.
INSTANTIATE_TEST_SUITE_P(Kinds, SalesTaxEntry,
                         ::testing::Values(EntryCase{2, "TSalesTaxForm"}, EntryCase{8, "TSalesTaxForm"},
                                           EntryCase{10, "TSalesTaxForm"}, EntryCase{9, "TForm_UUP_ST"}));

} // namespace
