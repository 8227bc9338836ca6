// The valuation wizard's components page with its component and additional-component
// dialogs, on the test year's valuation (three components priced at quality 3).

#include "SummaryPagesFixture.h"

#include "foundation/DataSetRoutines.h"
#include "foundation/Formatting.h"
#include "platform/dataui/DataGrid.h"
#include "platform/db/TableOps.h"
#include "valuationwizard/Vcusstru.h"
#include "valuationwizard/Vextras.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTimer>

#include "controls/XxDBNum.h"

namespace {

using orv::controls::ScopedModalRunner;

// Takes a count because the page's label lists are longer than its row count: the two hidden total
// rows have labels as well.
QStringList texts(const std::vector<QLabel *> &labels, int count)
{
    QStringList out;
    for (int i = 0; i < count; ++i)
        out << labels[size_t(i)]->text();
    return out;
}

class ComponentsPageTest : public SummaryPagesFixture {
public:
    // Builds the page from the data as it stands, so a test has to change the valuation, floors or
    // components before calling this.
    TFI2VWizForm4 *page() { return showPage<TFI2VWizForm4>(ValuationPage::Components); }
};

TEST_F(ComponentsPageTest, ListsTheComponentsAndTheDeductionRowsWithTheTotalsBelow)
{
    // Each of these settings adds one deduction row: basement gives Foundation, slab size gives
    // Slab and the metro setting gives Adjustment. They must be set before the page is built.
    setValuation({{"Subtract Basement Cost", true}, {"Building Outside Metro", true}, {"Building Slab Size", 500.0}});
    addFloors({1500});
    TFI2VWizForm4 *p = page();
    ASSERT_NE(p, nullptr);
    // Three components plus three deductions; the two total rows are not counted.
    ASSERT_EQ(p->RowCount(), 6);
    EXPECT_EQ(texts(p->NameLabels, 6),
              (QStringList{"Foundations", "Framing", "Roofing", "Foundation", "Slab", "Adjustment"}));
    EXPECT_EQ(p->DescMemos[1]->text(), "2x4 studs at 16 in.");
    EXPECT_EQ(p->CostLabels[1]->text(), VCostForm1->GetComponentCostTextByPos(2));
    for (int row = 4; row <= 6; ++row)
        EXPECT_TRUE(p->CostLabels[size_t(row - 1)]->text().endsWith(')')) << row; // negative
    // The two total rows are made and hidden; their values show in the bottom panel.
    ASSERT_EQ(p->NameLabels.size(), 8u);
    // The totals sit right after the counted rows, at indexes 6 and 7, so code that walks the
    // label lists by their size would reach them too.
    EXPECT_EQ(p->DescMemos[6]->text(), "TOTAL COMPONENT VALUE:");
    EXPECT_EQ(p->DescMemos[7]->text(), "COMPONENT VALUE PER SQ. FT.:");
    EXPECT_FALSE(p->DescMemos[6]->isVisibleTo(p));
    EXPECT_EQ(p->TotalValue->text(), VCostForm1->GetTotalComponentCostText());
    EXPECT_EQ(p->PerSqFtValue->text(), VCostForm1->GetTotalComponentCostPerSqFtText());
    // With cost data the component rows invite a click; the deduction rows do nothing.
    EXPECT_EQ(p->NameLabels[0]->toolTip(), "Click to edit.");
    EXPECT_EQ(p->DescMemos[0]->cursor().shape(), Qt::CrossCursor);
    EXPECT_TRUE(p->AdditionalBtn->isVisibleTo(p));
    int dialogs = 0;
    // Counts the dialogs instead of working them, and cancels so that the last click changes
    // nothing.
    ScopedModalRunner runner([&](QDialog &) {
        ++dialogs;
        return int(orv::mrCancel);
    });
    for (int row = 4; row <= 6; ++row)
        QTest::mouseClick(p->NameLabels[size_t(row - 1)], Qt::LeftButton);
    QTest::mouseClick(p->DescMemos[4], Qt::LeftButton);
    EXPECT_EQ(dialogs, 0);
    // The cost column opens the dialog as well as the name. This click also shows that the runner
    // does count, so the zero above was not an accident.
    QTest::mouseClick(p->CostLabels[0], Qt::LeftButton);
    EXPECT_EQ(dialogs, 1);
}

TEST_F(ComponentsPageTest, RowsStackByTheirHeightsAndTheNameColumnKeepsToAThird)
{
    // Repeating 28 characters 20 times gives 560, enough to wrap over several lines. Component 20
    // is the second row, which is why index 1 is the tall one below.
    setComponent(20, {{"ComponentText", QStringLiteral("A long assembly description ").repeated(20)}});
    TFI2VWizForm4 *p = page();
    ASSERT_EQ(p->RowCount(), 3);
    const int h = p->ComponentHeader->height();
    // The line height is 1.2 times the font's pixel size in whole pixels, multiplied first and cut
    // off afterwards: 13 px gives 156 / 10 = 15.
    const int line = std::abs(QFontInfo(p->font()).pixelSize()) * 12 / 10;
    EXPECT_EQ(p->DescMemos[0]->y(), h / 2);
    for (int i = 0; i < 3; ++i) {
        QLabel *memo = p->DescMemos[size_t(i)];
        EXPECT_EQ(memo->height() % line, 0) << i;
        EXPECT_EQ(p->NameLabels[size_t(i)]->y(), memo->y());
        EXPECT_EQ(p->CostLabels[size_t(i)]->y(), memo->y());
        if (i > 0) {
            // The taller of description and name decides where the next row starts, since either
            // may wrap. With a header 20 high and a row at y 10 that is 15 high, the next one
            // starts at 10 + 15 + 10 = 35.
            const int above = std::max(p->DescMemos[size_t(i - 1)]->height(), p->NameLabels[size_t(i - 1)]->height());
            EXPECT_EQ(memo->y(), p->DescMemos[size_t(i - 1)]->y() + above + h / 2) << i;
        }
    }
    EXPECT_GT(p->DescMemos[1]->height(), 2 * line); // the long text takes several lines
    EXPECT_EQ(p->DescMemos[0]->height(), line);
    // The width available to the rows is worked out with the vertical scroll bar's room taken off,
    // whether or not the bar is showing, so the columns need not move when it appears.
    const int client = p->ScrollBox1->width() - 2 * p->ScrollBox1->frameWidth()
                       - p->ScrollBox1->style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    // The bound is a third of the width right of the header's left edge, plus that edge and one
    // and a half header heights as a gap.
    EXPECT_LE(p->DescMemos[0]->x(), (client - p->ComponentHeader->x()) / 3 + p->ComponentHeader->x() + 3 * h / 2);
    // The cost column is aligned from the right: its end leaves the header's left margin plus 20
    // pixels free.
    EXPECT_EQ(p->CostLabels[0]->x() + p->CostLabels[0]->width() + p->ComponentHeader->x() + 20, client);
}

TEST_F(ComponentsPageTest, WithoutCostDataTheRowsOfferNothing)
{
    // The valuation's data year is switched to one without cost data. This comes before page(),
    // because the tooltips, cursors and button are checked as the page first sets them up.
    setValuation({{"DataYear", QStringLiteral("2024V2A")}});
    TFI2VWizForm4 *p = page();
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(host->Pages.size(), 3);
    ASSERT_EQ(p->RowCount(), 3);
    EXPECT_TRUE(p->NameLabels[0]->toolTip().isEmpty());
    EXPECT_NE(p->DescMemos[0]->cursor().shape(), Qt::CrossCursor);
    EXPECT_FALSE(p->AdditionalBtn->isVisibleTo(p));
    int dialogs = 0;
    // If a click did open a dialog, the runner would cancel it, so the test fails on the count
    // instead of waiting in a modal run.
    ScopedModalRunner runner([&](QDialog &) {
        ++dialogs;
        return int(orv::mrCancel);
    });
    QTest::mouseClick(p->NameLabels[0], Qt::LeftButton);
    EXPECT_EQ(dialogs, 0);
}

TEST_F(ComponentsPageTest, TheBaseAdjustmentTakesWholeNumbersOnly)
{
    TFI2VWizForm4 *p = page();
    // Checked first because the override expected later, $37,950.00, is 34,500.00 x 1.1.
    const double foundations = component(10, "ComponentCost").toDouble();
    ASSERT_DOUBLE_EQ(foundations, 34500);
    // 10 sets every override to 110 % of its calculated cost.
    rec->pushAnswer(orv::mrYes);
    // The recorder's replies must be queued before the click: the button asks for confirmation
    // first, then for the number, all within click().
    rec->pushInput(QStringLiteral("10"));
    p->BaseAdjustmentBtn->click();
    EXPECT_TRUE(rec->texts().first().startsWith("Are you sure you want to set"));
    for (int index : {10, 20, 30}) {
        EXPECT_TRUE(component(index, "UseOverride").toBool()) << index;
        EXPECT_DOUBLE_EQ(component(index, "OverrideCost").toDouble(), RoundPlaces(component(index, "ComponentCost").toDouble() * 1.1, 2));
        EXPECT_DOUBLE_EQ(component(index, "BaseAdjustment").toDouble(), 10);
    }
    EXPECT_TRUE(p->Timer1->isActive());
    // The click writes the table and starts the timer; the labels are compared only after settle()
    // has let the rebuild happen.
    settle();
    EXPECT_EQ(p->CostLabels[0]->text(), VCostForm1->GetComponentCostTextByPos(1));
    EXPECT_TRUE(p->CostLabels[0]->text().startsWith("$37,950.00"));

    // Refused entries change nothing and quote what was typed.
    for (const char *entry : {"10.5", "1,000", "ten", ""}) {
        // Drops the messages of the previous entry, so the count below covers this one alone: the
        // confirmation is text 0 and the refusal text 1.
        rec->clear();
        rec->pushAnswer(orv::mrYes);
        rec->pushInput(QString::fromLatin1(entry));
        p->BaseAdjustmentBtn->click();
        ASSERT_EQ(rec->texts().size(), 2) << entry;
        EXPECT_EQ(rec->texts()[1], QStringLiteral("Please enter a valid integer amount.\r\nNo decimal or commas.\r\n\r\nYou entered ")
                                       + QLatin1String(entry));
        // The 10 from the successful run must survive, which shows that an entry is tested as a
        // whole before anything is written; "10.5" must not be cut to 10, nor "1,000" to 1.
        EXPECT_DOUBLE_EQ(component(10, "BaseAdjustment").toDouble(), 10) << entry;
    }
    // No, or Cancel in the input box, ends it.
    rec->pushAnswer(orv::mrNo);
    p->BaseAdjustmentBtn->click();
    rec->pushAnswer(orv::mrYes);
    // An empty optional stands for Cancel. It is not the same as the empty string above, which
    // counts as an entry and is refused with a message.
    rec->pushInput(std::nullopt);
    p->BaseAdjustmentBtn->click();
    EXPECT_DOUBLE_EQ(component(10, "BaseAdjustment").toDouble(), 10);

    // 0 removes every override.
    rec->pushAnswer(orv::mrYes);
    rec->pushInput(QStringLiteral("0"));
    p->BaseAdjustmentBtn->click();
    for (int index : {10, 20, 30}) {
        EXPECT_FALSE(component(index, "UseOverride").toBool()) << index;
        // Removing an override leaves the cost null rather than 0, so it cannot be taken for an
        // override of nothing.
        EXPECT_TRUE(component(index, "OverrideCost").isNull()) << index;
    }
    settle();
    EXPECT_TRUE(p->CostLabels[0]->text().startsWith("$34,500.00"));
}

TEST_F(ComponentsPageTest, TheComponentDialogsOKShowsTheRowAtOnceAndTheListIsRebuiltAfterTheTimer)
{
    TFI2VWizForm4 *p = page();
    // A QPointer turns null when its label is deleted, so it tells whether the row's controls were
    // kept or rebuilt.
    QPointer<QLabel> clickedMemo = p->DescMemos[1];
    ScopedModalRunner runner([&](QDialog &d) {
        auto *f = qobject_cast<TVCompQualForm *>(&d);
        EXPECT_NE(f, nullptr);
        // EXPECT_NE does not stop the lambda, so without this return a wrong dialog type would
        // lead to a null pointer being used below.
        if (!f)
            return int(orv::mrCancel);
        // A resize while the dialog runs leaves the clicked row's controls alone.
        host->resize(host->width() + 40, host->height());
        // Runs the event loop for a moment, so that a rebuild set off by the resize would happen
        // here and clear the pointer checked next.
        QTest::qWait(20);
        EXPECT_FALSE(clickedMemo.isNull());
        f->show();
        EXPECT_EQ(f->windowTitle(), "Building Component - (Framing)");
        EXPECT_EQ(f->Notebook1->currentWidget(), f->SystemDefined);
        EXPECT_FALSE(f->DeleteBtn->isVisibleTo(f));
        EXPECT_EQ(f->Qualities()->recordCount(), 3); // the framing's three qualities
        EXPECT_EQ(f->Qualities()->fieldByName("QualityIndex")->asInteger(), 3);
        EXPECT_EQ(f->Qualities()->fieldByName("QualText")->asString(), "Average 3");
        // locate moves the current record, and the double-click handler takes its quality from
        // that record, so the two calls belong in this order.
        EXPECT_TRUE(f->Qualities()->locate("QualityIndex", {1}));
        f->QualityGridDblClick();
        EXPECT_EQ(f->DescriptionMemo->toPlainText(), "2x3 studs at 24 in.");
        // The arguments are the row's position, 2 for framing, and the quality index just chosen,
        // 1.
        EXPECT_EQ(f->CalculatedCostEdit->text(), VCostForm1->GetComponentQualCostText(2, 1));
        f->OKBtn->click();
        return f->result();
    });
    QTest::mouseClick(p->NameLabels[1], Qt::LeftButton);
    // Refreshed at once, in the same controls.
    EXPECT_EQ(p->DescMemos[1], clickedMemo);
    EXPECT_EQ(clickedMemo->text(), "2x3 studs at 24 in.");
    EXPECT_EQ(component(20, "ComponentQualityIndex").toInt(), 1);
    EXPECT_DOUBLE_EQ(component(20, "ComponentQuality").toDouble(), 1);
    // The engine priced the new quality: 0.5 of the base cost at quality 1 (95.00 a foot).
    EXPECT_DOUBLE_EQ(component(20, "ComponentCost").toDouble(), 71250);
    EXPECT_EQ(p->CostLabels[1]->text(), VCostForm1->GetComponentCostTextByPos(2));
    // The row is already correct, but the rebuild is still pending; any label pointers kept from
    // before settle() may be stale after it.
    EXPECT_TRUE(p->Timer1->isActive());
    settle();
    EXPECT_FALSE(p->Timer1->isActive());
    EXPECT_EQ(p->RowCount(), 3);
    EXPECT_EQ(p->DescMemos[1]->text(), "2x3 studs at 24 in.");
}

TEST_F(ComponentsPageTest, ANewQualityKeepsTheOffsetBetweenQualityAndItsIndex)
{
    // The stored quality 5 and index 3 differ by 2. The dialog lists qualities by index, so it
    // selects 3 and not 5.
    setComponent(20, {{"ComponentQuality", 5.0}, {"ComponentQualityIndex", 3}});
    TFI2VWizForm4 *p = page();
    ScopedModalRunner runner([&](QDialog &d) {
        auto *f = qobject_cast<TVCompQualForm *>(&d);
        f->show();
        EXPECT_EQ(f->QualityOffset(), 2);
        EXPECT_EQ(f->SelectedQuality(), 3);
        EXPECT_TRUE(f->Qualities()->locate("QualityIndex", {4}));
        f->QualityGridDblClick();
        f->OKBtn->click();
        return f->result();
    });
    QTest::mouseClick(p->NameLabels[1], Qt::LeftButton);
    EXPECT_EQ(component(20, "ComponentQualityIndex").toInt(), 4);
    // Index 4 plus the kept offset of 2 gives quality 6. Storing the index itself would have lost
    // the offset.
    EXPECT_DOUBLE_EQ(component(20, "ComponentQuality").toDouble(), 6);
    EXPECT_EQ(component(20, "ComponentText").toString(), "2x6 studs at 16 in., sheathed");
}

// An older component table without the quality index: the quality itself is the index.
TEST_F(ComponentsPageTest, WithoutAQualityIndexColumnTheQualityIsTheIndex)
{
    // The engine is deleted before the table is restructured, so that it does not work on the old
    // layout, and the global is cleared so that nothing uses the deleted object.
    delete VCostForm1;
    VCostForm1 = nullptr;
    orv::db::TableDef older;
    {
        orv::db::Table t(claimDir, QStringLiteral("STRUVALU.DB"));
        t.open();
        older = t.definition();
    }
    // The new layout is the present definition less one column, so the other fields stay as they
    // are whatever the table holds.
    older.fields.removeAt(older.fieldIndex(QStringLiteral("ComponentQualityIndex")));
    orv::db::restructureTable(claimDir, QStringLiteral("STRUVALU.DB"), older);
    TFI2VWizForm4 *p = page();
    ScopedModalRunner runner([&](QDialog &d) {
        auto *f = qobject_cast<TVCompQualForm *>(&d);
        f->show();
        // With no index column there is nothing to differ from, so the offset is 0 and choosing
        // index 4 stores quality 4.
        EXPECT_EQ(f->QualityOffset(), 0);
        EXPECT_EQ(f->SelectedQuality(), 3);
        EXPECT_TRUE(f->Qualities()->locate("QualityIndex", {4}));
        f->QualityGridDblClick();
        f->OKBtn->click();
        return f->result();
    });
    QTest::mouseClick(p->NameLabels[1], Qt::LeftButton);
    EXPECT_DOUBLE_EQ(component(20, "ComponentQuality").toDouble(), 4);
    // An invalid value means the column is absent, unlike a null, which an existing column could
    // hold. The dialog must not have put the column back.
    EXPECT_FALSE(component(20, "ComponentQualityIndex").isValid());
}

TEST_F(ComponentsPageTest, CancelLeavesTheComponentAsItWas)
{
    TFI2VWizForm4 *p = page();
    ScopedModalRunner runner([&](QDialog &d) {
        auto *f = qobject_cast<TVCompQualForm *>(&d);
        f->show();
        EXPECT_TRUE(f->Qualities()->locate("QualityIndex", {4}));
        f->QualityGridDblClick();
        // The double-click has already put quality 4 into the dialog's row, so Cancel has a real
        // change to discard.
        f->CancelBtn->click();
        return f->result();
    });
    QTest::mouseClick(p->DescMemos[1], Qt::LeftButton);
    EXPECT_EQ(component(20, "ComponentText").toString(), "2x4 studs at 16 in.");
    EXPECT_EQ(component(20, "ComponentQualityIndex").toInt(), 3);
    EXPECT_TRUE(p->Timer1->isActive()); // rebuilt in every case
}

// The dialog on its own, the way the page runs it.
class ComponentDialogTest : public SummaryPagesFixture {
public:
    // Owned by the fixture so that the reference returned by open() stays valid in the test body.
    // The next open() deletes the previous dialog.
    std::unique_ptr<TVCompQualForm> dialog;

    // Opens the dialog without a modal run, so the test body can work it directly; it has to end
    // the edit itself through Finish.
    TVCompQualForm &open(int row, const QString &name)
    {
        dialog = std::make_unique<TVCompQualForm>(nullptr);
        dialog->Open(1, 1, claimDir, kKey, name, row);
        dialog->show();
        dialog->activateWindow();
        // Focus changes take effect only in an active window, and the edits depend on them. EXPECT
        // is used because ASSERT cannot stand in a function that returns a value.
        EXPECT_TRUE(QTest::qWaitForWindowActive(dialog.get()));
        return *dialog;
    }
    // Types over the old text and then moves the focus away, since the entry takes effect when the
    // edit is left. The next widget must therefore be a different one that accepts focus.
    void leaveInto(QLineEdit *edit, const QString &text, QWidget *next)
    {
        edit->setFocus();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        next->setFocus();
    }
};

TEST_F(ComponentDialogTest, APercentageAndATypedOverrideCancelEachOther)
{
    // A round cost makes the percentage easy to follow: 15 % on 1,000.00 gives an override of
    // 1,150.00.
    setComponent(20, {{"ComponentCost", 1000.0}});
    TVCompQualForm &f = open(2, QStringLiteral("Framing"));
    // This is the dialog's own table, so the checks see the row being edited before anything is
    // stored.
    orv::db::Table &row = *f.Components();
    // 0 changes nothing.
    leaveInto(f.AdjustmentEdit, QStringLiteral("0"), f.DescriptionMemo);
    EXPECT_FALSE(row.fieldByName("UseOverride")->asBoolean());
    EXPECT_TRUE(row.fieldByName("OverrideCost")->isNull());
    // 15 % of 1,000.00.
    leaveInto(f.AdjustmentEdit, QStringLiteral("15"), f.DescriptionMemo);
    EXPECT_DOUBLE_EQ(row.fieldByName("OverrideCost")->asFloat(), 1150);
    EXPECT_TRUE(row.fieldByName("UseOverride")->asBoolean());
    EXPECT_EQ(f.UseOverrideCheck->checkState(), Qt::Checked);
    // A typed override clears the percentage.
    leaveInto(f.OverrideCostEdit, QStringLiteral("1200"), f.DescriptionMemo);
    EXPECT_DOUBLE_EQ(row.fieldByName("OverrideCost")->asFloat(), 1200);
    EXPECT_DOUBLE_EQ(row.fieldByName("BaseAdjustment")->asFloat(), 0);
    EXPECT_EQ(f.AdjustmentEdit->text(), "0");
    // The percentage only takes one to three digits.
    f.AdjustmentEdit->setFocus();
    f.AdjustmentEdit->selectAll();
    // The letter is dropped and the fourth digit no longer fits, so 1, 2 and 3 remain.
    QTest::keyClicks(f.AdjustmentEdit, "12a34");
    EXPECT_EQ(f.AdjustmentEdit->text(), "123");
    // Ends the edit without storing. The next check goes through component(), which reads the
    // stored row, not the dialog's.
    f.Finish(orv::mrCancel);
    EXPECT_TRUE(component(20, "OverrideCost").isNull());
}

TEST_F(ComponentDialogTest, OKNeedsADescriptionAndOnTheUserPageAName)
{
    // The name matters for row 1 only; for row 2 it is left empty and never typed, so OK must
    // depend on the description alone.
    struct Case {
        int row;
        const char *name, *description;
        bool enabled;
    };
    // Row 2 (framing) has qualities; row 1 (foundations) has none and edits as a user component.
    const Case cases[] = {
        {2, "", "New text", true},    {2, "", "   ", false},
        {1, "Walls", "Poured", true},      {1, "  ", "Poured", false},  {1, "Walls", "  ", false},
    };
    for (const Case &c : cases) {
        TVCompQualForm &f = open(c.row, QStringLiteral("x"));
        // The two pages have separate description edits, and the row decides which page is
        // showing, so typing has to go to the matching one.
        QPlainTextEdit *memo = c.row == 2 ? f.DescriptionMemo : f.UserDescriptionMemo;
        memo->setFocus();
        memo->selectAll();
        QTest::keyClicks(memo, QString::fromLatin1(c.description));
        if (c.row == 1) {
            f.NameEdit->setFocus();
            f.NameEdit->selectAll();
            QTest::keyClicks(f.NameEdit, QString::fromLatin1(c.name));
        }
        EXPECT_EQ(f.OKBtn->isEnabled(), c.enabled) << c.row << c.name << "|" << c.description;
        if (c.row == 1) {
            // The title follows the name as it is typed, blanks included: two spaces appear
            // between the brackets even though they do not count as a name for OK.
            EXPECT_EQ(f.windowTitle(), QStringLiteral("Building Component - (") + QLatin1String(c.name) + ')');
        }
        // Gives up the pending edit before the next case opens a new dialog on the same table.
        f.Finish(orv::mrCancel);
    }
}

TEST_F(ComponentDialogTest, AUserComponentCanBeDeletedAndAStandardOneCannot)
{
    // Added before the page is built, so the shed is the fourth row, index 3, behind the three
    // standard components.
    engine().AddComponent(QStringLiteral("Shed"), QStringLiteral("Garden shed"), 500);
    TFI2VWizForm4 *p = showPage<TFI2VWizForm4>(ValuationPage::Components);
    ASSERT_EQ(p->RowCount(), 4);
    // Starts as true, so the expectation below fails if the dialog never ran.
    bool standardOffersDelete = true;
    ScopedModalRunner standard([&](QDialog &d) {
        auto *f = qobject_cast<TVCompQualForm *>(&d);
        f->show();
        standardOffersDelete = f->DeleteBtn->isVisibleTo(f);
        f->CancelBtn->click();
        return f->result();
    });
    QTest::mouseClick(p->NameLabels[1], Qt::LeftButton);
    EXPECT_FALSE(standardOffersDelete);
    // The first dialog leaves a rebuild pending even though it was cancelled. It has to finish
    // before the next click, or the label clicked could be replaced under it.
    settle();
    {
        // Takes over from the outer runner, which is still alive; the block limits it to this one
        // click.
        ScopedModalRunner user([&](QDialog &d) {
            auto *f = qobject_cast<TVCompQualForm *>(&d);
            f->show();
            EXPECT_EQ(f->Notebook1->currentWidget(), f->UserDefined);
            EXPECT_TRUE(f->DeleteBtn->isVisibleTo(f));
            EXPECT_EQ(f->NameEdit->text(), "Shed");
            f->DeleteBtn->click();
            return f->result();
        });
        QTest::mouseClick(p->NameLabels[3], Qt::LeftButton);
    }
    // Here an invalid value means the row itself is gone. The page still needs settle() before its
    // labels show that.
    EXPECT_FALSE(component(kFirstUserComponent, "ComponentName").isValid());
    settle();
    EXPECT_EQ(p->RowCount(), 3);
    EXPECT_EQ(texts(p->NameLabels, 3), (QStringList{"Foundations", "Framing", "Roofing"}));
}

TEST_F(ComponentsPageTest, TheAdditionalComponentDialogStartsEmptyEveryTime)
{
    TFI2VWizForm4 *p = page();
    int runs = 0;
    ScopedModalRunner runner([&](QDialog &d) {
        auto *f = qobject_cast<TValuationExtraDlg *>(&d);
        EXPECT_NE(f, nullptr);
        f->show();
        // Besides counting, this makes the title differ between runs and decides which button ends
        // the run: OK first, Cancel second.
        ++runs;
        EXPECT_EQ(f->windowTitle(), "Additional Valuation Component");
        EXPECT_TRUE(f->TitleEdit->text().isEmpty());
        EXPECT_TRUE(f->DescriptionMemo->toPlainText().isEmpty());
        EXPECT_EQ(f->Extra()->recordCount(), 0); // emptied; the pending row is not stored yet
        EXPECT_FALSE(f->OKBtn->isEnabled());
        f->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(f));
        f->TitleEdit->setFocus();
        QTest::keyClicks(f->TitleEdit, QStringLiteral("Deck %1").arg(runs));
        EXPECT_FALSE(f->OKBtn->isEnabled());
        f->DescriptionMemo->setFocus();
        // A space and a tab are not a description, so OK stays disabled. They are kept all the
        // same, which is why the stored text later begins with them.
        QTest::keyClicks(f->DescriptionMemo, QStringLiteral(" \t"));
        EXPECT_FALSE(f->OKBtn->isEnabled());
        QTest::keyClicks(f->DescriptionMemo, QStringLiteral("Cedar deck"));
        EXPECT_TRUE(f->OKBtn->isEnabled());
        // The cost is set on the pending row directly, not typed, so this test does not depend on
        // the cost edit.
        f->Extra()->fieldByName("ComponentCost")->setAsFloat(1250);
        (runs == 1 ? f->OKBtn : f->CancelBtn)->click();
        return f->result();
    });
    p->AdditionalBtn->click();
    // The new row is there straight after the click, with no settle() in between.
    ASSERT_EQ(p->RowCount(), 4);
    EXPECT_EQ(p->NameLabels[3]->text(), "Deck 1");
    EXPECT_EQ(p->DescMemos[3]->text(), " \tCedar deck");
    {
        // The block lets go of this table before the second click, because the dialog has to empty
        // it and a table in use stops that.
        orv::db::Table extra(claimDir, QStringLiteral("STEXTRA.DB"));
        extra.open();
        EXPECT_EQ(extra.recordCount(), 1);
    }
    EXPECT_TRUE(p->CostLabels[3]->text().startsWith("$1,250.00"));
    p->AdditionalBtn->click();
    EXPECT_EQ(runs, 2);
    // The cancelled second run adds nothing, and emptying the dialog's table does not take away
    // the component added by the first run.
    EXPECT_EQ(p->RowCount(), 4);
}

TEST_F(ComponentsPageTest, AnAdditionalComponentTableInUseAddsNothing)
{
    TFI2VWizForm4 *p = page();
    orv::db::Table other(claimDir, QStringLiteral("STEXTRA.DB"));
    // Has to be set before open(), since it decides how the table is opened. From then on the page
    // cannot get hold of it.
    other.setExclusive(true);
    other.open();
    int runs = 0;
    ScopedModalRunner runner([&](QDialog &) {
        ++runs;
        return int(orv::mrOk);
    });
    p->AdditionalBtn->click();
    // The failure must come before the dialog is run, so that nobody types a component that cannot
    // be taken; a message tells the user instead.
    EXPECT_EQ(runs, 0);
    EXPECT_FALSE(rec->texts().isEmpty());
    EXPECT_EQ(p->RowCount(), 3);
}

// Every row the engine reports is shown, beyond the 48 rows of a fixed store.
TEST_F(ComponentsPageTest, ShowsEveryRowTheEngineReports)
{
    // The costs differ as well as the texts, and the rows are added through the engine, so no
    // dialog is needed.
    for (int i = 0; i < 60; ++i)
        VCostForm1->AddComponent(QStringLiteral("Extra %1").arg(i), QStringLiteral("Text %1").arg(i), 10 + i);
    TFI2VWizForm4 *p = page();
    // Three standard components plus 60 added ones make 63, and the last, "Extra 59", is at index
    // 62.
    ASSERT_EQ(p->RowCount(), 63);
    EXPECT_EQ(p->NameLabels[62]->text(), "Extra 59");
    // The panel has to grow past the visible area, or the later rows could not be reached by
    // scrolling.
    EXPECT_GT(p->RowPanel->height(), p->ScrollBox1->viewport()->height());
}

} // namespace
