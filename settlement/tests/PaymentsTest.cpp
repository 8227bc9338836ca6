/*
 * Checks the payment schedule from the limit rule up to the printed reports. Tests write areas and
 * items to the claim's tables, then open() builds the estimate and shows the form, which derives
 * limits and reimbursements from those rows. Dialogs go through a replaceable runner that plays
 * the user, and reports are captured as pages and read as text. Items have to be written before
 * open(), and results are checked both in the tree and in Repairs.db. The last tests drive the
 * make-payment dialog on its own.
 */
#include "platform/testsupport/TestSupport.h"
#include "settlement/Payments.h"

#include "controls/DateText.h"
#include "controls/ModalRunner.h"
#include "estimate/EstimateTotals.h"
#include "foundation/CurrentUser.h"
#include "foundation/UserPrefs.h"
#include "platform/report/ReportExport.h"
#include "printing/Mtprtq.h"
#include "settlement/PayAll.h"
#include "settlement/PayEdit.h"
#include "settlement/tests/AuditFixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QTimer>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTreeWidget>

#include <functional>

namespace {

// ---------------------------------------------------------------- the limit rule

struct LimitCase {
    // Names the case in the failure message through SCOPED_TRACE.
    const char *what;
    // An itemLimit that differs from shadow counts as entered by hand and wins. With 90 against
    // 107 the limit is 90; with 107 against 107 it follows the receipt, 85.60. The last value is
    // the expected result.
    double totalRCV, receipt, itemLimit, shadow, limit;
};

TEST(PaymentLimit, FollowsTheReceiptUpToTheRCVUnlessOverridden)
{
    // Without a receipt the limit is the full 107. A receipt caps it at the smaller of the two
    // amounts, so 120 gives 107. A negative receipt is still a receipt and gives -5.
    const LimitCase cases[] = {
        {"no receipt", 107, 0, 0, 0, 107},
        {"receipt below the RCV", 107, 85.6, 107, 107, 85.6},
        {"receipt above the RCV", 107, 120, 107, 107, 107},
        {"receipt equal to the RCV", 107, 107, 0, 0, 107},
        {"override", 107, 85.6, 90, 107, 90},
        {"negative receipt", 107, -5, 0, 0, -5},
    };
    for (const LimitCase &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_DOUBLE_EQ(PaymentLimit(c.totalRCV, c.receipt, c.itemLimit, c.shadow), c.limit);
    }
}

// ---------------------------------------------------------------- the schedule

class PaymentsTest : public AuditFixture {
public:
    std::unique_ptr<TForm_Payments> form;
    // Holds the pages of the latest report; a later print replaces them.
    std::shared_ptr<const orv::report::PageStore> printed;
    orv::controls::ModalRunner previousRunner;
    // Set by a test that expects a dialog. While it is empty, a dialog that opens fails the test
    // and is rejected.
    std::function<int(QDialog &)> runner;

    void SetUp() override
    {
        AuditFixture::SetUp();
        CurrentUserName = QStringLiteral("PAYER");
        for (const char *mask : {"localpb.*"})
            CopyEmptyClaimComponent(claimDir, QLatin1String(mask));
        // Installing a runner returns the one in place, which TearDown puts back. The lambda looks
        // at the runner member on each call, so a test may set or change it after the form is
        // open.
        previousRunner = orv::controls::SetModalRunner([this](QDialog &d) {
            if (!runner) {
                ADD_FAILURE() << "unexpected dialog " << d.objectName().toStdString();
                return int(QDialog::Rejected);
            }
            return runner(d);
        });
    }
    void TearDown() override
    {
        // The form is destroyed while CurrentEstimate still exists; after that the estimate is
        // deleted and the global cleared, so the next test does not meet a dangling pointer.
        form.reset();
        delete CurrentEstimate;
        CurrentEstimate = nullptr;
        orv::controls::SetModalRunner(previousRunner);
        AuditFixture::TearDown();
    }

    // The item of the worked examples: RCV 100.00 with tax 7.00, ACV 60.00 with tax 4.20.
    void addPaymentItem(int unique, int area, FieldValues values = {})
    {
        // Each item starts from the same amounts: RCV with tax is 107.00 and ACV with tax is
        // 64.20, so the full reimbursement is 42.80.
        addItem(unique, area,
                {{"RCV", 100.0}, {"STAmount", 7.0}, {"ACV", 60.0}, {"STACV", 4.2}, {"Depreciation", 40.0},
                 {"STRDep", 2.8}, {"Quantity", 12.0}, {"UCTotal", 8.3333}});
        // Test values are written in a second pass over the same row, so they replace defaults
        // such as Quantity as well as adding fields.
        if (values.size() > 0)
            setItem(unique, area, values);
    }
    void setItem(int unique, int area, FieldValues values)
    {
        orv::db::Table t(claimDir, QStringLiteral("Repairs.db"));
        t.open();
        // The key needs both parts, because the same Unique may occur in several areas, as in the
        // schedule report test.
        ASSERT_TRUE(t.locate(QStringLiteral("Unique;Area"), {unique, area}));
        t.edit();
        for (const auto &[field, value] : values)
            t.fieldByName(QLatin1String(field))->setValue(value);
        t.post();
    }
    // Reads the stored row through a table of its own, so it shows what was written rather than
    // what the form displays. EXPECT is used because the fatal ASSERT works only in functions
    // returning void.
    QVariant itemField(int unique, int area, const char *field)
    {
        orv::db::Table t(claimDir, QStringLiteral("Repairs.db"));
        t.open();
        EXPECT_TRUE(t.locate(QStringLiteral("Unique;Area"), {unique, area}));
        return t.fieldByName(QLatin1String(field))->value();
    }

    // Call this after the items are written, since the estimate is built from the claim folder
    // here. A previous estimate is deleted first; deleting a null pointer does nothing.
    void open()
    {
        delete CurrentEstimate;
        CurrentEstimate = new TKVWEstimate(EstimateTable);
        CurrentEstimate->Build(claimDir);
        form = std::make_unique<TForm_Payments>();
        for (TDBReportSystem *s : {form->ReportSystem1, form->ReportSystem2}) {
            // Answers the printer setup without a dialog: output goes to the preview and true lets
            // the print go on.
            s->setupDialog = [](TDBReportSystem &r) {
                r.OutputDest = TReportDest::Preview;
                return true;
            };
            // Keeps the pages for printedText() and opens no preview window.
            s->showPreview = [this](TDBReportSystem &, std::shared_ptr<const orv::report::PageStore> p) {
                printed = std::move(p);
            };
        }
        form->show();
        // Lets work queued by showing the form run before a test looks at it.
        QCoreApplication::processEvents();
    }
    // Searches by Unique alone and returns the first match, so it suits tests that use a number in
    // one area. Returns null when there is none.
    QTreeWidgetItem *itemNode(int unique)
    {
        for (QTreeWidgetItem *n : form->ItemNodes())
            if (form->Info(n)->Unique == unique)
                return n;
        return nullptr;
    }
    QString printedText() const { return printed ? orv::report::pagesAsText(*printed) : QString(); }
};

struct ItemCase {
    const char *what;
    double spentAmt, spentTax, itemLimit, shadow;
    const char *limit, *rc;
    bool enabled;
    double storedLimit;
};

TEST_F(PaymentsTest, ItemValuesFollowTheReceiptAndTheLimit)
{
    const ItemCase cases[] = {
        {"no receipt", 0, 0, 0, 0, "$107.00", "$42.80", false, 107},
        {"receipt with tax", 80, 5.6, 0, 0, "$85.60", "$21.40", true, 85.6},
        {"receipt above the RCV", 120, 0, 0, 0, "$107.00", "$42.80", true, 107},
        {"override", 80, 5.6, 90, 0, "$90.00", "$25.80", true, 90},
        {"small receipt", 50, 0, 0, 0, "$50.00", "($14.20)", true, 50},
    };
    addArea(1, QStringLiteral("Kitchen"));
    int unique = 1;
    // Items are numbered from 1 in the order of the cases. The checking loop below counts the same
    // way, so the two must stay in step.
    for (const ItemCase &c : cases)
        addPaymentItem(unique++, 1,
                       {{"SpentAmt", c.spentAmt}, {"SpentTax", c.spentTax}, {"ItemLimit", c.itemLimit},
                        {"ItemLimitShadow", c.shadow}});
    open();
    unique = 1;
    for (const ItemCase &c : cases) {
        SCOPED_TRACE(c.what);
        QTreeWidgetItem *node = itemNode(unique);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(node->text(pcTotalRCV), QStringLiteral("$107.00"));
        EXPECT_EQ(node->text(pcACVPaid), QStringLiteral("$64.20"));
        EXPECT_EQ(node->text(pcLimit), QLatin1String(c.limit));
        EXPECT_EQ(node->text(pcRCAmount), QLatin1String(c.rc));
        EXPECT_EQ(node->text(pcQuantity), QStringLiteral("12"));
        // An item can be marked once it has a receipt, even when the reimbursement is negative,
        // and it starts out marked.
        EXPECT_EQ(bool(node->flags() & Qt::ItemIsUserCheckable), c.enabled);
        EXPECT_EQ(node->checkState(pcArea), c.enabled ? Qt::Checked : Qt::Unchecked);
        // Opening the form writes the calculated limit back: the item without a receipt had 0
        // stored and now has 107.
        EXPECT_DOUBLE_EQ(itemField(unique, 1, "ItemLimit").toDouble(), c.storedLimit);
        ++unique;
    }
    // The override keeps its shadow.
    EXPECT_DOUBLE_EQ(itemField(4, 1, "ItemLimitShadow").toDouble(), 0);
    // A calculated limit is stored in both fields. They stay equal, so the next opening
    // recalculates it instead of taking it for an override; item 4 keeps 90 against 0 and stays
    // overridden.
    EXPECT_DOUBLE_EQ(itemField(2, 1, "ItemLimitShadow").toDouble(), 85.6);
}

TEST_F(PaymentsTest, TheSummaryCountsPaidUnpaidAndMarkedItems)
{
    addArea(1, QStringLiteral("Kitchen"));
    addPaymentItem(1, 1);                                               // RC 42.80, no receipt
    addPaymentItem(2, 1, {{"SpentAmt", 80.0}, {"SpentTax", 5.6}});      // RC 21.40, marked
    // Its limit is the 100.00 receipt, so 100.00 - 64.20 = 35.80 counts as paid to date.
    addPaymentItem(3, 1, {{"ItemPaid", true}, {"SpentAmt", 100.0}, {"CheckNumber", QStringLiteral("77")}});
    open();
    EXPECT_EQ(form->LabelPaidCount->text(), QStringLiteral("1"));
    EXPECT_EQ(form->LabelUnpaidCount->text(), QStringLiteral("2"));
    EXPECT_EQ(form->LabelPaidToDate->text(), QStringLiteral("$35.80"));
    // Available covers both unpaid items, with or without a receipt: 42.80 + 21.40. The payment
    // due below counts the marked one alone.
    EXPECT_EQ(form->LabelAvailable->text(), QStringLiteral("$64.20"));
    EXPECT_EQ(form->MarkedCount, 1);
    EXPECT_DOUBLE_EQ(form->PaymentDue, 21.40);
    EXPECT_TRUE(form->BitBtn_Pay->isEnabled());
    EXPECT_EQ(itemNode(3)->text(pcCheckNumber), QStringLiteral("77"));
    // The root sums its items.
    EXPECT_EQ(form->Tree->topLevelItem(0)->text(pcTotalRCV), QStringLiteral("$321.00"));
    EXPECT_EQ(form->Tree->topLevelItem(0)->text(pcArea), QStringLiteral("House"));

    itemNode(2)->setCheckState(pcArea, Qt::Unchecked);
    QCoreApplication::processEvents();
    EXPECT_EQ(form->MarkedCount, 0);
    EXPECT_DOUBLE_EQ(form->PaymentDue, 0);
    EXPECT_FALSE(form->BitBtn_Pay->isEnabled());

    // Marking everything reaches item 2 only: item 1 has no receipt and item 3 is already paid.
    form->MarkallItems1Click();
    EXPECT_EQ(form->MarkedCount, 1);
    form->Tree->setCurrentItem(itemNode(3));
    // The popup handler sets the menu for the current item, so it is run again after each
    // selection. Removing payment information is offered for the paid item and hidden for the
    // unpaid one.
    form->PopupMenu1Popup();
    EXPECT_TRUE(form->RemovePaymentInformation1->isVisible());
    form->Tree->setCurrentItem(itemNode(2));
    form->PopupMenu1Popup();
    EXPECT_FALSE(form->RemovePaymentInformation1->isVisible());
}

TEST_F(PaymentsTest, APaymentLocksTheMarkedItemsAndPrintsTheReceipt)
{
    addArea(1, QStringLiteral("Kitchen"));
    addPaymentItem(1, 1, {{"SpentAmt", 80.0}, {"SpentTax", 5.6}});
    addPaymentItem(2, 1, {{"SpentAmt", 120.0}});
    addPaymentItem(3, 1);
    open();
    // Item 1 brings 85.60 - 64.20 = 21.40. Item 2 has a receipt of 120, capped at 107, and brings
    // 42.80. Item 3 has no receipt and is not marked.
    EXPECT_DOUBLE_EQ(form->PaymentDue, 64.20);
    // Returning Accepted skips the dialog's own button handler, so its checks and its question do
    // not run here; PayAllTest covers them.
    runner = [](QDialog &d) {
        auto &pay = dynamic_cast<TForm_PayAll &>(d);
        EXPECT_EQ(pay.LabelDue->text(), QStringLiteral("$64.20"));
        EXPECT_EQ(pay.LabelCount->text(), QStringLiteral("2"));
        // Thirteen digits, longer than the stored field. The table keeps the first ten, while the
        // receipt's heading prints the number as it was typed.
        pay.EditCheck->setText(QStringLiteral("1234567890123"));
        pay.EditDate->setText(QStringLiteral("03/15/2026"));
        return int(QDialog::Accepted);
    };
    form->BitBtn_PayClick();
    for (int u : {1, 2}) {
        EXPECT_TRUE(itemField(u, 1, "ItemPaid").toBool());
        EXPECT_EQ(itemField(u, 1, "DatePaid").toDate(), QDate(2026, 3, 15));
        EXPECT_EQ(itemField(u, 1, "CheckNumber").toString(), QStringLiteral("1234567890")); // cut to 10
        // A paid item stays ticked but can no longer be toggled, so it cannot be taken into
        // another payment.
        EXPECT_FALSE(itemNode(u)->flags() & Qt::ItemIsUserCheckable);
        EXPECT_EQ(itemNode(u)->checkState(pcArea), Qt::Checked);
    }
    EXPECT_FALSE(itemField(3, 1, "ItemPaid").toBool());
    EXPECT_EQ(form->LabelPaidToDate->text(), QStringLiteral("$64.20"));
    // What is left is item 3, which has no receipt yet.
    EXPECT_EQ(form->LabelAvailable->text(), QStringLiteral("$42.80"));
    EXPECT_EQ(form->ReportSystem2->DefaultName, QStringLiteral("F-1 -  Payment Receipt"));
    const QString t = printedText();
    EXPECT_TRUE(t.contains(QStringLiteral("PAYMENT RECEIPT - Check Number 1234567890123")));
    EXPECT_TRUE(t.contains(QStringLiteral("Check Number:")));
    EXPECT_TRUE(t.contains(QStringLiteral("Total RC Reimbursement:")));
    EXPECT_TRUE(t.contains(QStringLiteral("$64.20")));
    EXPECT_TRUE(t.contains(QStringLiteral("1234567890")));
    // The flags that pick the items of one payment must be cleared afterwards, or the next receipt
    // would list these items again.
    for (QTreeWidgetItem *n : form->ItemNodes())
        EXPECT_FALSE(form->Info(n)->InThisPayment);
}

TEST_F(PaymentsTest, APreviewWritesNothingAndAsksAgain)
{
    addArea(1, QStringLiteral("Kitchen"));
    addPaymentItem(1, 1, {{"SpentAmt", 80.0}});
    open();
    int shown = 0;
    // The first showing answers Preview and the second cancels. The pay command therefore has to
    // come back to the dialog after printing the preview.
    runner = [&shown](QDialog &) { return ++shown == 1 ? TForm_PayAll::mrPreview : int(QDialog::Rejected); };
    form->BitBtn_PayClick();
    EXPECT_EQ(shown, 2);
    EXPECT_FALSE(itemField(1, 1, "ItemPaid").toBool());
    EXPECT_EQ(form->ReportSystem2->DefaultName, QStringLiteral("F-1 -  Payment Preview"));
    const QString t = printedText();
    EXPECT_TRUE(t.contains(QStringLiteral("PAYMENT PREVIEW")));
    EXPECT_TRUE(t.contains(QStringLiteral("Not Paid")));
    EXPECT_TRUE(t.contains(QStringLiteral("Total RC Reimbursement:")));
    EXPECT_FALSE(t.contains(QStringLiteral("Check Number:")));
    // The mark survives the preview and the cancel, so the user can still pay the same item.
    EXPECT_EQ(form->MarkedCount, 1);
}

TEST_F(PaymentsTest, RemovingPaymentInformationUnlocksTheItemAndOpensItsEditor)
{
    addArea(1, QStringLiteral("Kitchen"));
    addPaymentItem(1, 1, {{"ItemPaid", true}, {"SpentAmt", 80.0}, {"CheckNumber", QStringLiteral("55")},
                          {"DatePaid", QDate(2026, 1, 2)}});
    open();
    form->Tree->setCurrentItem(itemNode(1));
    rec->pushAnswer(orv::mrYes);
    bool edited = false;
    runner = [&edited](QDialog &d) {
        auto &editor = dynamic_cast<TForm_PayEdit &>(d);
        edited = true;
        editor.show();
        // The editor opens after the item has been unlocked, so its fields already accept input.
        EXPECT_TRUE(editor.DBEditAmount->isEnabled());
        EXPECT_EQ(editor.LabelRCPaid->text(), QStringLiteral("Not Paid"));
        return int(QDialog::Accepted);
    };
    form->RemovePaymentInformation1Click();
    EXPECT_TRUE(edited);
    EXPECT_EQ(rec->texts().value(0), QStringLiteral("Remove all payment information and unlock this item?"));
    EXPECT_FALSE(itemField(1, 1, "ItemPaid").toBool());
    EXPECT_TRUE(itemField(1, 1, "CheckNumber").toString().isEmpty());
    // Removing the payment clears the check number but keeps the receipt, which is why the item
    // can be marked again.
    EXPECT_DOUBLE_EQ(itemField(1, 1, "SpentAmt").toDouble(), 80);
    EXPECT_TRUE(itemNode(1)->flags() & Qt::ItemIsUserCheckable);
    EXPECT_EQ(form->PaidCount, 0);
}

TEST_F(PaymentsTest, TheReceiptEditorRecalculatesAsTheAdjusterTypes)
{
    addArea(1, QStringLiteral("Kitchen"));
    addPaymentItem(1, 1, {{"Quantity", 12.5}});
    open();
    // A whole quantity is shown as "12", a fractional one with two decimals.
    EXPECT_EQ(itemNode(1)->text(pcQuantity), QStringLiteral("12.50"));
    form->Tree->setCurrentItem(itemNode(1));
    runner = [](QDialog &d) {
        auto &e = dynamic_cast<TForm_PayEdit &>(d);
        e.show();
        EXPECT_EQ(e.LabelQuantity->text(), QStringLiteral("12.50"));
        EXPECT_EQ(e.DBEditLimit->text(), QStringLiteral("107.00"));
        EXPECT_EQ(e.LabelRCPaid->text(), QStringLiteral("Not Paid"));
        e.DBEditLimit->setText(QStringLiteral("90.00"));
        // Setting the text in code does not leave the field, so the exit handler that recalculates
        // is called directly.
        e.DBEdit1Exit(e.DBEditLimit);
        // 90.00 no longer matches the calculated 107.00, so it counts as an override. The label
        // turns red and 90.00 - 64.20 = 25.80 remains.
        EXPECT_TRUE(e.LimitOverridden);
        EXPECT_EQ(e.LabelLimit->palette().color(QPalette::Window), QColor(Qt::red));
        EXPECT_EQ(e.LabelRemaining->text(), QStringLiteral("$25.80"));
        // Double-clicking the label drops the override. The limit goes back to 107.00 and follows
        // the receipt again, to 80.00 + 5.60 = 85.60 below.
        e.LabelLimitDblClick();
        EXPECT_FALSE(e.LimitOverridden);
        EXPECT_EQ(e.DBEditLimit->text(), QStringLiteral("107.00"));
        e.DBEditAmount->setText(QStringLiteral("80.00"));
        e.DBEdit1Exit(e.DBEditAmount);
        e.DBEditTax->setText(QStringLiteral("5.60"));
        e.DBEdit1Exit(e.DBEditTax);
        EXPECT_EQ(e.LabelTotalPaid->text(), QStringLiteral("$85.60"));
        EXPECT_EQ(e.DBEditLimit->text(), QStringLiteral("85.60"));
        e.DBDateReceipt->setText(QStringLiteral("13/45/2026"));
        // A line edit does not send this signal when its text is set in code, so the test sends it
        // to trigger the date check.
        emit e.DBDateReceipt->editingFinished();
        return int(QDialog::Accepted);
    };
    form->TreeDblClick();
    EXPECT_EQ(rec->texts().value(0), QStringLiteral("'13/45/2026' is not a valid date."));
    EXPECT_DOUBLE_EQ(itemField(1, 1, "ItemLimit").toDouble(), 85.6);
    EXPECT_DOUBLE_EQ(itemField(1, 1, "ItemLimitShadow").toDouble(), 85.6);
    EXPECT_DOUBLE_EQ(itemField(1, 1, "SpentTax").toDouble(), 5.6);
    EXPECT_EQ(itemNode(1)->text(pcReceiptTotal), QStringLiteral("$85.60"));
    // The new receipt also marks the item, without a further click.
    EXPECT_EQ(form->MarkedCount, 1);
    EXPECT_EQ(form->Tree->topLevelItem(0)->text(pcReceiptTotal), QStringLiteral("$85.60"));
}

TEST_F(PaymentsTest, APaidItemOpensLockedAndAcceptChangesNothing)
{
    addArea(1, QStringLiteral("Kitchen"));
    addPaymentItem(1, 1, {{"ItemPaid", true}, {"SpentAmt", 80.0}, {"ItemLimit", 80.0}, {"ItemLimitShadow", 80.0},
                          {"CheckNumber", QStringLiteral("55")}, {"DatePaid", QDate(2026, 1, 2)}});
    open();
    form->Tree->setCurrentItem(itemNode(1));
    runner = [](QDialog &d) {
        auto &e = dynamic_cast<TForm_PayEdit &>(d);
        e.show();
        for (QLineEdit *edit : {e.DBDateReceipt, e.DBEditAmount, e.DBEditTax, e.DBEditLimit})
            EXPECT_FALSE(edit->isEnabled());
        EXPECT_EQ(e.LabelRemaining->text(), QStringLiteral("$0.00"));
        // The receipt and the limit are both 80.00, so 80.00 - 64.20 = 15.80 was reimbursed and
        // nothing remains.
        EXPECT_EQ(e.LabelRCPaid->text(), QStringLiteral("$15.80"));
        EXPECT_EQ(e.LabelTotalPaidItem->text(), QStringLiteral("$80.00"));
        EXPECT_EQ(e.DBEditCheck->text(), QStringLiteral("55"));
        e.LabelLimitDblClick(); // nothing for a paid item
        return int(QDialog::Accepted);
    };
    form->TreeDblClick();
    // Accept was returned, yet the payment data and the limit are as they were stored.
    EXPECT_EQ(itemField(1, 1, "DatePaid").toDate(), QDate(2026, 1, 2));
    EXPECT_EQ(itemField(1, 1, "CheckNumber").toString(), QStringLiteral("55"));
    EXPECT_DOUBLE_EQ(itemField(1, 1, "ItemLimit").toDouble(), 80);
}

TEST_F(PaymentsTest, TheScheduleReportPrintsAreasSubtotalsAndTotals)
{
    // Kitchen lies inside the group Upstairs and Bath stands alone, so the report has to print one
    // group heading and two area headings.
    addArea(1, QStringLiteral("Upstairs"), {{"IsGroup", true}, {"OrderID", 1}});
    addArea(2, QStringLiteral("Kitchen"), {{"ParentID", 1}, {"OrderID", 2}, {"Level", 2}});
    addArea(3, QStringLiteral("Bath"), {{"OrderID", 3}});
    for (int u = 1; u <= 3; ++u) {
        // The same three numbers are used in both areas. Kitchen items have no receipt and bring
        // 42.80 each; Bath items have 80.00 and bring 15.80 each.
        addPaymentItem(u, 2);
        addPaymentItem(u, 3, {{"SpentAmt", 80.0}});
    }
    open();
    form->BitBtn_PrintClick();
    EXPECT_EQ(form->ReportSystem1->DefaultName, QStringLiteral("F-1 -  Deferred Dep Payments"));
    const QString t = printedText();
    EXPECT_TRUE(t.contains(QStringLiteral("SCHEDULE OF DEFERRED PERSONAL PROPERTY PAYMENTS")));
    EXPECT_TRUE(t.contains(QStringLiteral("(REPLACEMENT COST REIMBURSEMENT REPORT)")));
    EXPECT_TRUE(t.contains(QStringLiteral("Group Location: Upstairs")));
    EXPECT_EQ(t.count(QStringLiteral("Area / Inventory Grouping:")), 2);
    EXPECT_TRUE(t.contains(QStringLiteral("Area / Inventory Grouping: Kitchen")));
    // 3 × 42.80 and 3 × 15.80 (limit 80.00): subtotals and the total of both.
    EXPECT_TRUE(t.contains(QStringLiteral("$128.40")));
    EXPECT_TRUE(t.contains(QStringLiteral("$47.40")));
    EXPECT_TRUE(t.contains(QStringLiteral("Total Inventory RC Reimbursement:")));
    // 128.40 + 47.40, the subtotals of the two areas.
    EXPECT_TRUE(t.contains(QStringLiteral("$175.80")));
    EXPECT_TRUE(t.contains(QStringLiteral("RC Reimbursement Still Available (6 Items):")));
    EXPECT_TRUE(t.contains(QStringLiteral("Payments/")));
    EXPECT_TRUE(t.contains(QStringLiteral("Reciept")));
}

TEST_F(PaymentsTest, ALongAreaContinuesOnTheNextPage)
{
    addArea(1, QStringLiteral("Warehouse"));
    // Sixty items are enough to run past one page, so the area heading has to be repeated with its
    // continuation mark.
    for (int u = 1; u <= 60; ++u)
        addPaymentItem(u, 1);
    open();
    form->BitBtn_PrintClick();
    ASSERT_TRUE(printed);
    ASSERT_GT(printed->pageCount(), 1);
    EXPECT_TRUE(printedText().contains(QStringLiteral("Area / Inventory Grouping: Warehouse - Continued...")));
}

TEST_F(PaymentsTest, TheMaximizePreferenceIsReadOnceShownAndWrittenByTheBox)
{
    addArea(1, QStringLiteral("Kitchen"));
    WriteUserPrefString(QStringLiteral("Payments_Max_Screen"), QStringLiteral("1"));
    open();
    // The box is not ticked at once but by a timer after the form is shown, hence the wait. The
    // timer must then be stopped, so the preference is not read a second time.
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->CB_MaxPayments->isChecked(); }, orv::test::kPatientWaitMs));
    EXPECT_FALSE(form->Timer1->isActive());
    form->CB_MaxPayments->setChecked(false);
    // The default of 7 tells a stored 0 from a preference that was not written.
    EXPECT_EQ(ReadUserPrefInt(QStringLiteral("Payments_Max_Screen"), 7), 0);
    // The preference is removed so that later tests do not inherit it.
    DeleteUserPref(QStringLiteral("Payments_Max_Screen"));
}

// ---------------------------------------------------------------- the make-payment dialog

class PayAllTest : public AuditFixture {};

TEST_F(PayAllTest, PayRefusesAMissingCheckNumberOrDate)
{
    TForm_PayAll d;
    EXPECT_EQ(d.EditDate->text(), orv::controls::DateToText(QDate::currentDate()));
    // The date is already filled in with today, so the empty check number is what stops the first
    // attempt.
    d.BitBtn1Click();
    d.EditCheck->setText(QStringLiteral("1234"));
    d.EditDate->setText(QStringLiteral("31/31/2005"));
    d.BitBtn1Click();
    EXPECT_EQ(rec->texts(), QStringList({"You must enter a Check Number to record a payment",
                                         "You must enter a valid Date to record a payment"}));
    // Still 0: a refused entry shows its message and leaves the dialog open.
    EXPECT_EQ(d.result(), 0);
    d.EditDate->setText(QStringLiteral("03/15/2026"));
    // Both fields are valid now, so the dialog asks for confirmation. No keeps it open and Yes
    // accepts it.
    rec->pushAnswer(orv::mrNo);
    d.BitBtn1Click();
    EXPECT_EQ(rec->texts().value(2), QStringLiteral("Record payment for selected Item?"));
    EXPECT_EQ(d.result(), 0);
    rec->pushAnswer(orv::mrYes);
    d.BitBtn1Click();
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

TEST_F(PayAllTest, PreviewClosesWithoutAnyTest)
{
    TForm_PayAll d;
    // The check number is still empty, which would stop a payment but not a preview.
    QTest::mouseClick(d.BtnPreview, Qt::LeftButton);
    EXPECT_EQ(d.result(), TForm_PayAll::mrPreview);
}

} // namespace
