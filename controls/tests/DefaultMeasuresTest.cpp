// The measure edit's two text-box styles: a plain edit beside the calculator button, or
// a drop-down list of the default measures read from a text file.

#include "ControlTestSupport.h"
#include "controls/XXDBLinM.h"
#include "foundation/DataRoot.h"
#include "platform/db/Session.h"
#include "platform/testsupport/TestSupport.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QStyleOptionComboBox>
#include <QTest>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace orv::controls;
using namespace orv::controls::test;

namespace {

constexpr const char *kAlias = "MEASURES";

// The texts in list order, so that one comparison covers both content and place.
QStringList items(const QComboBox *box)
{
    QStringList list;
    for (int i = 0; i < box->count(); ++i)
        list << box->itemText(i);
    return list;
}

// Puts a measures file into a temporary folder that the alias stands for. The edit itself starts
// without that alias, so a test begins in the simple style and gets the list by setting the alias.
// The bound Length of 12.5 shows as 12' 6.00".
class DefaultMeasuresTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        orv::db::Session::instance().setAlias(QLatin1String(kAlias), folder.path());
        // A folder remembered for the alias from the test before would be gone by now, so the
        // cache is dropped after the new one is set.
        GetAliasDir(QStringLiteral("none")); // forget cached alias folders
        // Written in lower case: the file is found without regard to case.
        writeMeasures({"# lengths in ascending order", "8'", "10'", "12' 6\"", "15'", "10FT", "1 M", "250 cm",
                       "3.5M", "nothing", ""});
        edit = new TXXMeasureDBEdit(&form);
        edit->SetDataSource(&record.source);
        edit->SetDataField(QStringLiteral("Length"));
        edit->setGeometry(0, 0, 117, 25);
        form.show();
        recorder().clear();
    }
    void TearDown() override
    {
        orv::db::Session::instance().removeAlias(QLatin1String(kAlias));
        GetAliasDir(QStringLiteral("none"));
    }
    // Ends each line with a carriage return and a line feed, which must not show up in the items.
    // An empty string gives a blank line.
    void writeMeasures(std::initializer_list<const char *> lines)
    {
        QByteArray bytes;
        for (const char *line : lines)
            bytes += QByteArray(line) + "\r\n";
        orv::test::writeFile(folder.file(QStringLiteral("deflinm.txt")), bytes);
    }
    QComboBox *box() const { return edit->TextBox(); }

    orv::test::TempDir folder;
    // Stands before the form so that it is destroyed after it, as the edit on the form is bound to
    // its source.
    BoundRecord record;
    QWidget form;
    TXXMeasureDBEdit *edit = nullptr;
};

// The text box is a combo box in both styles, so the test has to show that in the simple style
// nothing of a combo box can be seen or used: no arrow, no list, no stepping by keys.
TEST_F(DefaultMeasuresTest, WithoutAnAliasTheTextBoxIsAPlainEditBesideTheButton)
{
    EXPECT_EQ(edit->DefaultMeasuresFileName(), QStringLiteral("DEFLINM.TXT"));
    EXPECT_EQ(edit->DefaultMeasuresAlias(), QString());
    EXPECT_EQ(edit->TextBoxStyle(), csSimple);
    EXPECT_EQ(box()->count(), 0);
    EXPECT_TRUE(edit->CalculatorButton()->isVisible());

    // No arrow: the edit field has the whole box, and nothing opens a list.
    QStyleOptionComboBox option;
    // Asks the style where it would draw the arrow of an editable box; an empty rectangle means
    // there is none.
    option.initFrom(box());
    option.editable = true;
    option.subControls = QStyle::SC_All;
    const QStyle *style = box()->style();
    EXPECT_TRUE(style->subControlRect(QStyle::CC_ComboBox, &option, QStyle::SC_ComboBoxArrow, box()).isEmpty());
    // The 10 pixels leave room for the frame, but not for an arrow.
    EXPECT_GT(box()->lineEdit()->width(), box()->width() - 10);
    // With an item in the list, the popup and the keys below would have something to show or
    // select if they were let through.
    box()->addItem(QStringLiteral("8'"));
    // Qt makes the first item added to an empty box current and copies it into the edit field. The
    // index is therefore taken back first, and the text set after it.
    box()->setCurrentIndex(-1);
    box()->setEditText(QStringLiteral("12' 6.00\""));
    box()->showPopup();
    EXPECT_FALSE(box()->view()->isVisible());
    // In an ordinary combo box Down steps to the next item and F4 opens the list; here the index
    // must stay at -1.
    QTest::keyClick(box(), Qt::Key_Down);
    QTest::keyClick(box(), Qt::Key_F4);
    EXPECT_EQ(box()->currentIndex(), -1);
    EXPECT_FALSE(box()->view()->isVisible());
    EXPECT_EQ(edit->GetText(), QStringLiteral("12' 6.00\""));

    // A blank file name is as a blank alias.
    edit->SetDefaultMeasuresAlias(QLatin1String(kAlias));
    edit->SetDefaultMeasuresFileName(QStringLiteral("  "));
    EXPECT_EQ(edit->TextBoxStyle(), csSimple);
}

// With both names set, the button gives its place to the list, and the file's lines are sorted out
// by the kind of the display units.
TEST_F(DefaultMeasuresTest, WithFileAndAliasTheListTakesTheMeasuresOfTheDisplayUnits)
{
    edit->SetDefaultMeasuresAlias(QLatin1String(kAlias));
    EXPECT_EQ(edit->TextBoxStyle(), csDropDown);
    EXPECT_FALSE(edit->CalculatorButton()->isVisible());
    EXPECT_EQ(box()->width(), edit->width());
    // The comment, the word without a measure, the blank line and the metric lines are left out.
    // The file's order is kept, so 10FT stays behind 15'.
    EXPECT_EQ(items(box()), QStringList({"8'", "10'", "12' 6\"", "15'", "10FT"}));
    // Loading the list does not touch the text nor the record.
    EXPECT_EQ(edit->GetText(), QStringLiteral("12' 6.00\""));
    EXPECT_EQ(record.table.state(), orv::db::DataSetState::Browse);

    edit->SetDisplayUnits(TMagicMeasurementUnits::muCentimeters);
    EXPECT_EQ(items(box()), QStringList({"1 M", "250 cm", "3.5M"}));
    // Decimal feet count as English too, so the same five items return.
    edit->SetDisplayUnits(TMagicMeasurementUnits::muEnglishDecimal);
    EXPECT_EQ(box()->count(), 5);

    // The drop-down list opens as a list.
    box()->showPopup();
    EXPECT_TRUE(box()->view()->isVisible());
    box()->hidePopup();

    // Back to the simple style: the button is placed again.
    edit->SetDefaultMeasuresAlias(QString());
    EXPECT_EQ(edit->TextBoxStyle(), csSimple);
    EXPECT_TRUE(edit->CalculatorButton()->isVisible());
    // The box gives up the button's width and a gap of 2 pixels.
    EXPECT_EQ(box()->width(), edit->width() - edit->CalculatorButton()->width() - 2);
}

// The alias folder holds no Mine.txt, so the one item can only have come from the folder in the
// name itself.
TEST_F(DefaultMeasuresTest, AFileNameWithAFolderIsTakenAsItStands)
{
    orv::test::TempDir other;
    orv::test::writeFile(other.file(QStringLiteral("Mine.txt")), "20'\n");
    edit->SetDefaultMeasuresFileName(other.file(QStringLiteral("Mine.txt")));
    edit->SetDefaultMeasuresAlias(QLatin1String(kAlias));
    EXPECT_EQ(items(box()), QStringList({"20'"}));
}

// Both a missing file and an unknown alias keep the old items and the drop-down style, without a
// message. The English items therefore remain although the units are now meters.
TEST_F(DefaultMeasuresTest, AFileThatCannotBeReadLeavesTheListAsItWas)
{
    edit->SetDefaultMeasuresAlias(QLatin1String(kAlias));
    // Has to hold first, or the counts of five below would not show that the list was kept.
    ASSERT_EQ(box()->count(), 5);
    QFile::remove(folder.file(QStringLiteral("deflinm.txt")));
    edit->SetDisplayUnits(TMagicMeasurementUnits::muMeters);
    EXPECT_EQ(box()->count(), 5);
    edit->SetDefaultMeasuresAlias(QStringLiteral("NOSUCHALIAS"));
    EXPECT_EQ(edit->TextBoxStyle(), csDropDown);
    EXPECT_EQ(box()->count(), 5);
    EXPECT_TRUE(recorder().texts().isEmpty());
}

// With automatic units, a text typed with another unit switches the display units when the focus
// leaves: 3.81m turns them to meters, and the metric items must follow.
TEST_F(DefaultMeasuresTest, SwitchedDisplayUnitsReloadTheList)
{
    edit->SetDefaultMeasuresAlias(QLatin1String(kAlias));
    edit->SetAutoDisplayUnits(true);
    edit->FocusEditBox();
    box()->setEditText(QStringLiteral("3.81m"));
    leaveControl(box());
    EXPECT_EQ(edit->DisplayUnits(), TMagicMeasurementUnits::muMeters);
    EXPECT_EQ(items(box()), QStringList({"1 M", "250 cm", "3.5M"}));
}

// The work is done by showPopup(): it looks for the text among the items, selects an equal one, or
// inserts the text by size and selects that. So 11' lands at index 2, between 10' and 12' 6". 20'
// lands at 4, right behind 15' and before 10FT, which stands out of order in the file.
TEST_F(DefaultMeasuresTest, OpeningTheListSelectsTheTextOrPutsItInPlace)
{
    edit->SetDefaultMeasuresAlias(QLatin1String(kAlias));
    const QStringList file = {"8'", "10'", "12' 6\"", "15'", "10FT"};
    struct Case {
        const char *text;
        int current;
        QStringList list;
    } cases[] = {
        // Equal to an item (within the rounding of a shown value): that item.
        {"12' 6.00\"", 2, file},
        {"10 0", 1, file},
        // Between two items: after the lower one.
        {"11'", 2, {"8'", "10'", "11'", "12' 6\"", "15'", "10FT"}},
        // Below every item: first; above every item: after the last one below it.
        {"5'", 0, {"5'", "8'", "10'", "12' 6\"", "15'", "10FT"}},
        {"20'", 4, {"8'", "10'", "12' 6\"", "15'", "20'", "10FT"}},
        // A blank text goes nowhere.
        {"  ", -1, file},
    };
    for (const Case &c : cases) {
        // Also drops the text that the case before has inserted; without it the lists would grow
        // from case to case.
        edit->SetDisplayUnits(TMagicMeasurementUnits::muEnglish); // reloads the file's list
        // Cleared before the text is set, since a change of index rewrites the text. The index
        // checked below then comes from opening the list.
        box()->setCurrentIndex(-1);
        box()->setEditText(QString::fromLatin1(c.text));
        box()->showPopup();
        box()->hidePopup();
        EXPECT_EQ(items(box()), c.list) << c.text;
        EXPECT_EQ(box()->currentIndex(), c.current) << c.text;
        // The text takes the spelling of the item, so 12' 6.00" becomes 12' 6".
        if (c.current >= 0) {
            EXPECT_EQ(edit->GetText(), c.list[c.current]) << c.text;
        }
    }
}

// A text that cannot be read has no place in the list, so the five items stay as they are, and the
// fault is told once.
TEST_F(DefaultMeasuresTest, AMalformedTextOpensTheListWithItsMessage)
{
    edit->SetDefaultMeasuresAlias(QLatin1String(kAlias));
    box()->setEditText(QStringLiteral("12' X"));
    box()->showPopup();
    box()->hidePopup();
    EXPECT_EQ(box()->count(), 5);
    EXPECT_EQ(recorder().texts(), QStringList({"EConvertError\n\rInvalid inch value"}));
}

// The order of the rules shows where two could apply. A leading # wins over the foot mark behind
// it, and a foot mark wins over a metric unit, so 12' 6 cm is English. Letters count in either
// case, and a bare number such as 12 is no measure.
TEST(ClassifyMeasureLine, FirstRuleThatApplies)
{
    struct Case {
        const char *line;
        MeasureLineKind kind;
    } cases[] = {
        {"# 12' comment", MeasureLineKind::NotMeasure},
        {"12'", MeasureLineKind::English},
        {"6\"", MeasureLineKind::English},
        {"3 m", MeasureLineKind::Metric},
        {"250CM", MeasureLineKind::Metric},
        {"12 ft", MeasureLineKind::English},
        {"12' 6 cm", MeasureLineKind::English},
        {"1.5 FM", MeasureLineKind::Metric},
        {"12", MeasureLineKind::NotMeasure},
        {"", MeasureLineKind::NotMeasure},
    };
    for (const Case &c : cases)
        EXPECT_EQ(ClassifyMeasureLine(QString::fromLatin1(c.line)), c.kind) << c.line;
}

} // namespace
