// The item dialogs of the additions and built-ins pages, worked by the test in place of
// their modal runs: the values they hand back, the hidden quality slider's rounding, the
// concrete-deck heights, and the custom row that only OK stores.

#include "WizardFixture.h"

#include "platform/core/Errors.h"
#include "valuationwizard/Vaqdlg.h"
#include "valuationwizard/Vcfadlg.h"
#include "valuationwizard/Vcusbltn.h"
#include "valuationwizard/Vqualdlg.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSlider>
#include <QSpinBox>
#include <QStackedWidget>
#include <QTextCursor>

namespace {

using orv::controls::ScopedModalRunner;

// Presses OK without touching a control, so what a dialog hands back is what its controls made of
// the values passed in.
int accept(QDialog &) { return QDialog::Accepted; }

// A plain copy of one stored row, so the assertions need neither an open table nor a current
// record.
struct StoredRow {
    int kind, key, group, item, unique, inverse;
    QString description;
    double quantity, unitCost, totalCost;
};

// Reads through a table of its own rather than a dialog's, so a row a dialog has begun but not
// posted does not count as stored. The rows come back in table order, which the custom row test
// relies on when it matches position to kind.
std::vector<StoredRow> storedRows(const QString &claimDir)
{
    orv::db::Table t(claimDir, "STADDON.DB");
    t.open();
    std::vector<StoredRow> out;
    for (t.first(); !t.eof(); t.next()) {
        // Captures the table by reference and reads whichever record is current, so the whole row
        // has to be built before t.next() moves on.
        auto f = [&](const char *name) { return t.fieldByName(QLatin1String(name)); };
        out.push_back({f("AddonBuiltinType")->asInteger(), f("DBKey")->asInteger(), f("GroupIndex")->asInteger(),
                       f("ItemIndex")->asInteger(), f("UniqueIndex")->asInteger(), f("InverseIndex")->asInteger(),
                       f("Description")->asString(), f("Quantity")->asFloat(), f("UnitCost")->asFloat(),
                       f("TotalCost")->asFloat()});
    }
    return out;
}

} // namespace

class AddonDialogsTest : public WizardFixture {};

// The slider holds twice the quality as a whole position from 0 to 10, a tie going to
// the even position: what leaves the dialogs is the nearest half, limited to 0 to 5.
TEST_F(AddonDialogsTest, TheQualitySliderRoundsToTheNearestHalfBetweenZeroAndFive)
{
    struct Case {
        double given, returned;
    };
    // The ties show the rounding rule: 2.25 doubles to 4.5 and goes to position 4, giving 2, while
    // 2.75 doubles to 5.5 and goes to 6, giving 3. No tie is involved in 3.3, where 6.6 goes to 7
    // and gives 3.5. The limits show in 7, where 14 is cut to 10 and gives 5, and in -1, which
    // stops at 0.
    const Case cases[] = {{2.25, 2}, {2.75, 3}, {3, 3}, {3.3, 3.5}, {1.25, 1}, {7, 5}, {-1, 0}, {0, 0}};
    for (const Case &c : cases) {
        QString description = QStringLiteral("Deck");
        // Execute takes these as both input and output, so they are set afresh for each case;
        // otherwise one case's rounded result would feed the next.
        double area = 100, quality = c.given, quantity = 1;
        {
            // The inner block ends this runner and its dialog before the second runner is
            // installed for the each-item dialog.
            ScopedModalRunner runner(accept);
            TAreaQualityDialog dialog(nullptr);
            ASSERT_TRUE(dialog.Execute(description, area, quality, quantity, false));
            // isVisibleTo asks whether the slider would show if the dialog did. Plain isVisible
            // would be false for a dialog that was never shown and so would prove nothing.
            EXPECT_FALSE(dialog.QualitySlider->isVisibleTo(&dialog));
        }
        EXPECT_DOUBLE_EQ(quality, c.returned) << c.given;
        double eachQuality = c.given, eachQuantity = 1;
        ScopedModalRunner runner(accept);
        TQualityDialog dialog(nullptr);
        ASSERT_TRUE(dialog.Execute(description, eachQuality, eachQuantity));
        EXPECT_DOUBLE_EQ(eachQuality, c.returned) << c.given;
    }
}

TEST_F(AddonDialogsTest, TheAreaDialogHandsBackWhatWasTypedOnlyOnOk)
{
    // The changed flag does double duty: it is the return value expected from Execute and it
    // decides whether the four values must be the typed ones or the originals.
    struct Case {
        bool lengthMode;
        const char *label, *unit;
        int result;
        const char *typedArea;
        bool changed;
    };
    const Case cases[] = {{false, "Area", "Sq. Ft.", QDialog::Accepted, "240.5", true},
                          {true, "Length", "Ft.", QDialog::Accepted, "32", true},
                          {false, "Area", "Sq. Ft.", QDialog::Rejected, "240.5", false}};
    for (const Case &c : cases) {
        QString description = QStringLiteral("Porches.  Deck");
        double area = 120, quality = 3, quantity = 1;
        QString label, unit, shownArea, shownDescription;
        // The runner is called from inside Execute, after the controls are filled and before they
        // are read back. The cast is unchecked, so no other kind of dialog may run while this
        // runner is installed.
        ScopedModalRunner runner([&](QDialog &d) {
            auto &dialog = static_cast<TAreaQualityDialog &>(d);
            // What the dialog shows is copied out first, because the lines below overwrite the
            // same controls.
            label = dialog.AreaLabel->text();
            unit = dialog.UnitLabel->text();
            shownArea = dialog.AreaEdit->text();
            shownDescription = dialog.DescriptionMemo->toPlainText();
            dialog.AreaEdit->setText(QLatin1String(c.typedArea));
            dialog.QuantityEdit->setValue(3);
            // Position 9 stands for quality 9 / 2 = 4.5, the value expected back after OK.
            dialog.QualitySlider->setValue(9);
            dialog.DescriptionMemo->setPlainText(QStringLiteral("Rear deck"));
            return c.result;
        });
        TAreaQualityDialog dialog(nullptr);
        EXPECT_EQ(dialog.windowTitle(), QStringLiteral("Building Addition"));
        EXPECT_EQ(dialog.Execute(description, area, quality, quantity, c.lengthMode), c.changed);
        EXPECT_EQ(label, QLatin1String(c.label));
        EXPECT_EQ(unit, QLatin1String(c.unit));
        EXPECT_EQ(shownArea, QStringLiteral("120"));
        EXPECT_EQ(shownDescription, QStringLiteral("Porches.  Deck"));
        if (c.changed) {
            // The expected area is derived from the typed text, so a new case needs no separate
            // number: "240.5" must come back as 240.5.
            EXPECT_DOUBLE_EQ(area, QString::fromLatin1(c.typedArea).toDouble());
            EXPECT_DOUBLE_EQ(quality, 4.5);
            EXPECT_DOUBLE_EQ(quantity, 3);
            EXPECT_EQ(description, QStringLiteral("Rear deck"));
        } else {
            // After Cancel the caller's variables must hold their starting values although all
            // four controls were changed.
            EXPECT_DOUBLE_EQ(area, 120);
            EXPECT_DOUBLE_EQ(quality, 3);
            EXPECT_DOUBLE_EQ(quantity, 1);
            EXPECT_EQ(description, QStringLiteral("Porches.  Deck"));
        }
    }
}

// A text that is no number fails with the conversion error, and nothing is handed back.
TEST_F(AddonDialogsTest, AnAreaOrFactorThatIsNoNumberHandsNothingBack)
{
    QString description = QStringLiteral("Deck");
    double area = 120, quality = 3, quantity = 1;
    {
        // The slider is moved to 10, which would hand back 5, so the check that quality is still 3
        // shows that the failing area also holds back the valid quality.
        ScopedModalRunner runner([](QDialog &d) {
            static_cast<TAreaQualityDialog &>(d).AreaEdit->setText(QStringLiteral("12 ft"));
            static_cast<TAreaQualityDialog &>(d).QualitySlider->setValue(10);
            return int(QDialog::Accepted);
        });
        TAreaQualityDialog dialog(nullptr);
        EXPECT_THROW(dialog.Execute(description, area, quality, quantity, false), orv::EConvertError);
    }
    EXPECT_DOUBLE_EQ(area, 120);
    EXPECT_DOUBLE_EQ(quality, 3);
    double factor = 1.5;
    {
        // Here the factor is valid and the area is not. For the factor to stay 1.5, both texts
        // must convert before either result is assigned.
        ScopedModalRunner runner([](QDialog &d) {
            auto &dialog = static_cast<TCostFactorAreaDialog &>(d);
            dialog.FactorEdit->setText(QStringLiteral("2"));
            dialog.AreaEdit->setText(QStringLiteral("lots"));
            return int(QDialog::Accepted);
        });
        TCostFactorAreaDialog dialog(nullptr);
        EXPECT_THROW(dialog.Execute(description, QStringLiteral("Pitch"), area, factor, quantity), orv::EConvertError);
    }
    EXPECT_DOUBLE_EQ(factor, 1.5);
    EXPECT_DOUBLE_EQ(area, 120);
}

// Execute picks the page from the factor's caption. On the deck page the list entry is the factor
// in half feet, so entry 3 is 1.5 ft; on the default page the factor is typed.
TEST_F(AddonDialogsTest, AConcreteDeckTakesItsHeightFromTheList)
{
    struct Case {
        const char *caption;
        double factor;        // given
        const char *page;
        int shownEntry;
        QString shownText;
        int chosenEntry;      // -1: the factor edit is typed into instead
        double returned;
    };
    // A factor between two entries shows the lower one: 1.75 doubles to 3.5 and shows entry 3, 1'
    // 6", where rounding a tie to even would give 4. Choosing entry 4 then returns 4 / 2 = 2. The
    // second case differs in the caption's capitals and still gets the deck page.
    const Case cases[] = {
        {"Height above grade (ft.)", 1.75, "Concrete Decks", 3, QStringLiteral("1' 6\""), 4, 2},
        {"HEIGHT ABOVE GRADE (FT.)", 0, "Concrete Decks", 0, QStringLiteral("On Grade"), 8, 4},
        {"Height above grade (ft.)", 0.5, "Concrete Decks", 1, QStringLiteral("0' 6\""), 1, 0.5},
        // A stored height beyond the list is no entry of it and stays as it is.
        {"Height above grade (ft.)", 6, "Concrete Decks", -1, QString(), -1, 6},
        {"Pitch", 1.25, "Default", -1, QString(), -1, 1.5},
    };
    for (const Case &c : cases) {
        QString description = QStringLiteral("Deck"), page, caption, shownText;
        double area = 300, factor = c.factor, quantity = 1;
        // Starts at -2 because -1 is a real result, a combo box with no entry selected; a runner
        // that never ran would therefore not pass for one.
        int shownEntry = -2;
        QStringList heights;
        ScopedModalRunner runner([&](QDialog &d) {
            auto &dialog = static_cast<TCostFactorAreaDialog &>(d);
            page = dialog.Notebook1->currentWidget()->objectName();
            caption = dialog.FactorCaption->text();
            shownEntry = dialog.HeightCombo->currentIndex();
            shownText = dialog.HeightCombo->currentText();
            for (int i = 0; i < dialog.HeightCombo->count(); ++i)
                heights << dialog.HeightCombo->itemText(i);
            // With height 6 neither branch applies, since no entry is chosen and the page is not
            // the default one. OK is then pressed on an empty selection and must return the 6 it
            // was given.
            if (c.chosenEntry >= 0)
                dialog.HeightCombo->setCurrentIndex(c.chosenEntry);
            else if (QLatin1String(c.page) == QLatin1String("Default"))
                dialog.FactorEdit->setText(QStringLiteral("1.5"));
            return int(QDialog::Accepted);
        });
        TCostFactorAreaDialog dialog(nullptr);
        ASSERT_TRUE(dialog.Execute(description, QLatin1String(c.caption), area, factor, quantity));
        EXPECT_EQ(page, QLatin1String(c.page)) << c.factor;
        EXPECT_EQ(caption, QLatin1String(c.caption));
        // On the default page the height list is not in use, so its selection is not checked
        // there.
        if (QLatin1String(c.page) == QLatin1String("Concrete Decks")) {
            EXPECT_EQ(shownEntry, c.shownEntry) << c.factor;
            EXPECT_EQ(shownText, c.shownText) << c.factor;
        }
        EXPECT_DOUBLE_EQ(factor, c.returned) << c.factor;
        EXPECT_DOUBLE_EQ(area, 300);
        // The list is expected on the default page too. Its nine entries run from 0 to 4 ft in
        // half-foot steps, so a changed order or a missing entry would shift the heights returned
        // above.
        EXPECT_EQ(heights, (QStringList{"On Grade", "0' 6\"", "1' 0\"", "1' 6\"", "2' 0\"", "2' 6\"", "3' 0\"",
                                        "3' 6\"", "4' 0\""}));
    }
}

// The description is a multi-line edit, which would normally take Return as a line break. Here the
// key has to close the dialog and leave the text on one line.
TEST_F(AddonDialogsTest, EnterInTheEachItemsDescriptionPressesOk)
{
    QString description = QStringLiteral("Fireplace");
    double quality = 3, quantity = 1;
    QString typed;
    ScopedModalRunner runner([&](QDialog &d) {
        auto &dialog = static_cast<TQualityDialog &>(d);
        dialog.QuantityEdit->setValue(2);
        // The cursor has to go to the end first, or the typed text would land in front of
        // "Fireplace".
        dialog.DescriptionMemo->moveCursor(QTextCursor::End);
        QTest::keyClicks(dialog.DescriptionMemo, QStringLiteral(", brick"));
        QTest::keyClick(dialog.DescriptionMemo, Qt::Key_Return);
        typed = dialog.DescriptionMemo->toPlainText();
        // Returns the dialog's own result instead of a fixed Accepted, so Execute succeeds only if
        // the Return key really triggered OK.
        return dialog.result();
    });
    TQualityDialog dialog(nullptr);
    ASSERT_TRUE(dialog.Execute(description, quality, quantity));
    EXPECT_EQ(typed, QStringLiteral("Fireplace, brick"));
    EXPECT_EQ(description, QStringLiteral("Fireplace, brick"));
    EXPECT_DOUBLE_EQ(quantity, 2);
}

// ---------------------------------------------------------------- custom rows

TEST_F(AddonDialogsTest, ACustomRowIsStoredThroughOkAtTheTopOfItsList)
{
    struct Case {
        int kind;
        const char *caption, *helpKey;
    };
    const Case cases[] = {{1, "Custom Addition", "Custom Building Addition"},
                          {2, "Custom Built-in", "Custom Build In Item"}};
    for (const Case &c : cases) {
        QString caption;
        // The typed cost goes through the same slots a user would reach, and the result comes from
        // the dialog itself, so a refused OK would fail the test.
        ScopedModalRunner runner([&](QDialog &d) {
            auto &dialog = static_cast<TCustomBuiltinForm &>(d);
            caption = dialog.windowTitle();
            dialog.DescriptionEdit->setPlainText(QStringLiteral("Solar panels"));
            dialog.QuantityEdit->setValue(3);
            dialog.UnitCostEdit->setText(QStringLiteral("1250.50"));
            // QLineEdit::setText emits textChanged but not textEdited, so the signal that marks
            // text as typed by the user has to be sent by hand.
            emit dialog.UnitCostEdit->textEdited(dialog.UnitCostEdit->text());
            dialog.OKBtnClick();
            return dialog.result();
        });
        TCustomBuiltinForm dialog(nullptr);
        EXPECT_EQ(dialog.Execute(c.kind, kKey, claimDir), QDialog::Accepted);
        EXPECT_EQ(caption, QLatin1String(c.caption));
        EXPECT_EQ(dialog.HelpKey(), QLatin1String(c.helpKey));
    }
    const std::vector<StoredRow> rows = storedRows(claimDir);
    ASSERT_EQ(rows.size(), 2u);
    for (size_t i = 0; i < rows.size(); ++i) {
        const StoredRow &r = rows[i];
        // Kind 1 was entered first and kind 2 second, so position i in the table must hold kind i
        // + 1.
        EXPECT_EQ(r.kind, int(i) + 1);
        EXPECT_EQ(r.key, kKey);
        EXPECT_EQ(r.group, -1);
        EXPECT_EQ(r.item, -1);
        EXPECT_GT(r.unique, 0);
        // The inverse is the negated unique index: as unique numbers grow, their inverses fall, so
        // an ascending order on the inverse puts the higher number first.
        EXPECT_EQ(r.inverse, -r.unique);
        EXPECT_EQ(r.description, QStringLiteral("Solar panels"));
        EXPECT_DOUBLE_EQ(r.quantity, 3);
        EXPECT_DOUBLE_EQ(r.unitCost, 1250.5);
        // The total is stored with the row rather than typed: 3 x 1250.50 = 3751.50.
        EXPECT_DOUBLE_EQ(r.totalCost, 3751.5);
    }
}

// Cancel, the close box and Escape all leave without OK: the row begun is dropped.
TEST_F(AddonDialogsTest, ACustomRowLeftWithoutOkStoresNothing)
{
    enum class Leave { Cancel, CloseBox, Escape };
    for (Leave leave : {Leave::Cancel, Leave::CloseBox, Leave::Escape}) {
        ScopedModalRunner runner([&](QDialog &d) {
            auto &dialog = static_cast<TCustomBuiltinForm &>(d);
            // The runner stands in for the modal run, so the dialog has to be shown here. QDialog
            // turns a close into a reject only while it is visible.
            dialog.show();
            dialog.DescriptionEdit->setPlainText(QStringLiteral("Half typed"));
            dialog.UnitCostEdit->setText(QStringLiteral("99"));
            emit dialog.UnitCostEdit->textEdited(dialog.UnitCostEdit->text());
            if (leave == Leave::Cancel)
                dialog.CancelBtnClick();
            else if (leave == Leave::CloseBox)
                dialog.close();
            else
                QTest::keyClick(&dialog, Qt::Key_Escape);
            return dialog.result();
        });
        TCustomBuiltinForm dialog(nullptr);
        EXPECT_NE(dialog.Execute(2, kKey, claimDir), QDialog::Accepted);
        // Checked inside the loop, so a row left behind is reported with the way of leaving that
        // caused it.
        EXPECT_TRUE(storedRows(claimDir).empty()) << int(leave);
    }
}
