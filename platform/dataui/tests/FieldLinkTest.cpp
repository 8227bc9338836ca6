/*
 * Drives real Qt widgets bound to the fields of a memory dataset and checks both directions: the
 * current record reaching the widgets, and the user's input reaching the record. The base fixture
 * opens three claims behind a DataSource; tests then link widgets to fields by name and scroll,
 * type or move the focus. Typed text waits in its widget until the focus leaves, the dataset posts
 * or updateRecord is called, so many tests run in the order type, leave, post, read the field. The
 * lookup fixture adds a second dataset whose rows give a combo its texts and keys.
 */
#include "DataUiTestSupport.h"

#include "platform/core/Errors.h"
#include "platform/dataui/DataGridModel.h"
#include "platform/dataui/FieldLink.h"
#include "platform/dataui/LookupComboLink.h"
#include "platform/db/tests/DbFixtures.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDoubleSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>
#include <QAbstractItemView>
#include <QVBoxLayout>
#include <gtest/gtest.h>

using namespace orv::db;
using namespace orv::dataui;
using orv::dataui::test::TestDataSet;
using orv::dbtest::field;

namespace {

// The order of the fields matters: SetUp lists row values by position, and the layout test widens
// fields[1], which has to stay Name.
TableDef claimsDef()
{
    TableDef d;
    d.fields << field("ID", FieldType::Long) << field("Name", FieldType::Alpha, 20)
             << field("Closed", FieldType::Logical) << field("BoxID", FieldType::Long)
             << field("DLoss", FieldType::Date) << field("Notes", FieldType::Memo)
             << field("Amount", FieldType::Money) << field("Pct", FieldType::Short);
    return d;
}

// A form with a few controls on one dataset of three claims.
class FieldLinkTest : public ::testing::Test {
protected:
    // Members are built in this order: source takes the address of claims, and layout and other
    // need form. Destruction runs backwards, so form deletes its child widgets while source and
    // claims still exist.
    TestDataSet claims{claimsDef()};
    DataSource source{&claims};
    QWidget form;
    QVBoxLayout *layout = new QVBoxLayout(&form);
    // Gives the focus somewhere to go: other->setFocus() is how the tests leave a control.
    QLineEdit *other = add<QLineEdit>("Other");

    void SetUp() override
    {
        // Row 1 has a value in every field, row 2 ends after BoxID and row 3 has only ID and Name.
        // An empty QVariant makes a blank field, so scrolling down takes a control from filled to
        // blank.
        claims.addRow({1, "Adams", true, 10, QDate(2020, 5, 1), "first note", 12.5, 10});
        claims.addRow({2, "Baker", false, 20, QVariant(), QVariant(), QVariant(), QVariant()});
        claims.addRow({3, "Clark", QVariant(), QVariant(), QVariant(), QVariant(), QVariant(), QVariant()});
        claims.open();
    }

    // The form is the parent and deletes the widget, so callers keep the pointer without owning
    // it.
    template <class W>
    W *add(const char *name)
    {
        auto *w = new W(&form);
        w->setObjectName(QString::fromLatin1(name));
        layout->addWidget(w);
        return w;
    }

    // Focus changes and key clicks need an active window, so tests call this once their widgets
    // are linked. A failed ASSERT returns from this helper only; the calling test runs on.
    void showForm()
    {
        form.show();
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&form));
    }

    // Looks the field up on each call, so a test holds no Field pointer across a close and open.
    // Within the fixture this name hides the imported orv::dbtest::field.
    Field *field(const char *name) { return claims.fieldByName(QString::fromLatin1(name)); }
};

TEST_F(FieldLinkTest, LineEditWritesOnLeavingBeforeTheExitHandlerAndFollowsScrolling)
{
    auto *edit = add<QLineEdit>("EName");
    auto *link = linkLineEdit(edit, &source, "Name");
    showForm();
    EXPECT_EQ(edit->text(), "Adams");
    EXPECT_EQ(edit->maxLength(), 20);

    QString seenByExitHandler;
    // The lambda reads the field at the moment exited is emitted. If the signal came before the
    // write, it would record Adams instead of Abbott.
    QObject::connect(link, &FieldLink::exited, [&] { seenByExitHandler = claims.fieldByName("Name")->asString(); });
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "Abbott");
    EXPECT_EQ(claims.state(), DataSetState::Edit); // the user's change started the edit
    EXPECT_TRUE(link->modified());
    EXPECT_EQ(field("Name")->asString(), "Adams");  // not written before leaving
    EXPECT_EQ(edit->text(), "Abbott");

    other->setFocus();
    EXPECT_EQ(field("Name")->asString(), "Abbott");
    EXPECT_EQ(seenByExitHandler, "Abbott");
    // Stores the edit before scrolling starts; first() further down finds Abbott because the
    // record itself now holds it.
    claims.post();

    claims.next();
    EXPECT_EQ(edit->text(), "Baker");
    claims.last();
    EXPECT_EQ(edit->text(), "Clark");
    claims.first();
    EXPECT_EQ(edit->text(), "Abbott");
}

// Two controls are changed in one edit. The memo writes its text when the focus moves on to the
// line edit, while the line edit still has the focus at post, so its text has to be collected
// before the record is stored.
TEST_F(FieldLinkTest, TypedValueIsWrittenWhenTheDataSetPostsWithoutLeaving)
{
    auto *edit = add<QLineEdit>("EName");
    auto *memo = add<QPlainTextEdit>("MNotes");
    linkLineEdit(edit, &source, "Name");
    linkMemo(memo, &source, "Notes");
    showForm();
    memo->setFocus();
    memo->selectAll();
    QTest::keyClicks(memo, "roof leak");
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "Ames");
    claims.post(); // the focus is still in the edit
    EXPECT_EQ(field("Name")->asString(), "Ames");
    EXPECT_EQ(field("Notes")->asString(), "roof leak");
    EXPECT_EQ(claims.state(), DataSetState::Browse);
}

TEST_F(FieldLinkTest, CheckBoxShowsBlankTrueAndFalseAndClicksGiveTrueOrFalse)
{
    auto *box = add<QCheckBox>("CBClosed");
    linkCheckBox(box, &source, "Closed");
    showForm();
    // One state for each row in order: Adams is true, Baker false, Clark blank. The third next()
    // finds no further row and the dataset stays on Clark, which the clicks below rely on.
    const Qt::CheckState expected[] = {Qt::Checked, Qt::Unchecked, Qt::PartiallyChecked};
    for (Qt::CheckState state : expected) {
        EXPECT_EQ(box->checkState(), state) << "row " << claims.recNo();
        claims.next();
    }
    // On the blank row a click gives true, the next false: never blank again.
    box->setFocus();
    QTest::keyClick(box, Qt::Key_Space);
    EXPECT_EQ(box->checkState(), Qt::Checked);
    EXPECT_EQ(claims.state(), DataSetState::Edit);
    claims.post();
    EXPECT_TRUE(field("Closed")->asBoolean());
    EXPECT_FALSE(field("Closed")->isNull());
    // The edit is started in code this time, so the click meets a dataset already in Edit; the
    // first click had to start it itself.
    claims.edit();
    QTest::keyClick(box, Qt::Key_Space);
    claims.post();
    EXPECT_EQ(box->checkState(), Qt::Unchecked);
    EXPECT_FALSE(field("Closed")->isNull());
}

TEST_F(FieldLinkTest, ControlsShowAndWriteTheirFields)
{
    auto *combo = add<QComboBox>("CBBox");
    // The number beside each text is the item's data, and that is what is compared with BoxID and
    // written to it. Adams has BoxID 10 and so shows Drawer A.
    combo->addItem("Drawer A", 10);
    combo->addItem("Drawer B", 20);
    auto *date = add<QDateEdit>("EDLoss");
    auto *spin = add<QSpinBox>("SPct");
    spin->setRange(0, 100);
    auto *money = add<QDoubleSpinBox>("SAmount");
    money->setRange(-1e6, 1e6);
    auto *label = add<QLabel>("LAmount");
    auto *rich = add<QTextEdit>("RNotes");
    linkComboBox(combo, &source, "BoxID");
    linkDateEdit(date, &source, "DLoss");
    auto *spinLink = linkSpinBox(spin, &source, "Pct");
    linkSpinBox(money, &source, "Amount");
    linkLabel(label, &source, "Amount");
    linkRichMemo(rich, &source, "Notes");
    showForm();

    EXPECT_EQ(combo->currentText(), "Drawer A");
    EXPECT_EQ(date->date(), QDate(2020, 5, 1));
    EXPECT_EQ(spin->value(), 10);
    EXPECT_DOUBLE_EQ(money->value(), 12.5);
    EXPECT_EQ(label->text(), "$12.50");
    EXPECT_EQ(rich->toPlainText(), "first note");

    // Blank fields: no item, the blank date, empty numbers.
    claims.next();
    // Baker has BoxID 20, so the combo still shows an item, the second one. Its blank case, index
    // -1, follows on Clark's row.
    EXPECT_EQ(combo->currentIndex(), 1);
    EXPECT_EQ(date->text().trimmed(), "");
    // Checks the text because value() returns a number even when the spin box looks empty.
    EXPECT_EQ(spin->cleanText(), "");
    EXPECT_EQ(label->text(), "");
    claims.next();
    EXPECT_EQ(combo->currentIndex(), -1);

    // The user's changes are written, the chosen item's data for the combo.
    combo->setFocus();
    // With no item chosen, Down goes to the first one, Drawer A, which is why BoxID is 10 after
    // the post.
    QTest::keyClick(combo, Qt::Key_Down);
    EXPECT_EQ(claims.state(), DataSetState::Edit);
    // The date is set through the widget's own call, without focus or keys, and still counts as a
    // change to be written.
    date->setDate(QDate(2021, 2, 3));
    spin->setFocus();
    spin->selectAll();
    QTest::keyClicks(spin, "42");
    rich->setFocus();
    QTest::keyClicks(rich, "hail");
    money->setFocus();
    money->selectAll();
    QTest::keyClicks(money, "7.25");
    // Each control wrote its value as the focus passed to the next one; this last move does it for
    // the money box.
    other->setFocus();
    claims.post();
    EXPECT_EQ(field("BoxID")->asInteger(), 10);
    EXPECT_EQ(field("DLoss")->asDate(), QDate(2021, 2, 3));
    EXPECT_EQ(field("Pct")->asInteger(), 42);
    EXPECT_DOUBLE_EQ(field("Amount")->asFloat(), 7.25);
    EXPECT_TRUE(field("Notes")->asString().contains("hail"));
    // The label is linked to Amount as well, so a value written by one control shows up in another
    // on the same field.
    EXPECT_EQ(label->text(), "$7.25");

    // An emptied number is a blank field.
    spin->setFocus();
    spin->selectAll();
    QTest::keyClick(spin, Qt::Key_Delete);
    EXPECT_TRUE(spinLink->modified());
    other->setFocus();
    claims.post();
    EXPECT_TRUE(field("Pct")->isNull());
}

// BoxID is a Long, so "abc" cannot be converted. The failed write must lose nothing: the text
// stays in the edit, the link stays modified and the field keeps 10. Only reset() gives the typed
// text up and shows the field's value again.
TEST_F(FieldLinkTest, AValueTheFieldRefusesStaysTypedAndThrows)
{
    auto *edit = add<QLineEdit>("EBox");
    auto *link = linkLineEdit(edit, &source, "BoxID");
    showForm();
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, "abc");
    // A direct call brings the exception straight to the test instead of through Qt's event
    // delivery, as leaving the control would.
    EXPECT_THROW(link->updateRecord(), orv::EConvertError);
    EXPECT_TRUE(link->modified());
    EXPECT_EQ(edit->text(), "abc");
    EXPECT_EQ(field("BoxID")->asInteger(), 10);
    link->reset();
    EXPECT_EQ(edit->text(), "10");
    claims.cancel();
}

TEST_F(FieldLinkTest, ReadOnlyFollowsTheDataSetTheFieldTheLinkAndAutoEdit)
{
    struct Case {
        const char *what;
        bool dataSetReadOnly, fieldReadOnly, linkReadOnly, autoEdit, editing;
        bool expectReadOnly;
    };
    // Each case changes one flag of the first, except the last, which adds a running edit to the
    // one before it. One read-only flag at any of the three levels is enough; without auto edit
    // the control accepts input only while the dataset is being edited.
    const Case cases[] = {
        {"writable", false, false, false, true, false, false},
        {"read-only dataset", true, false, false, true, false, true},
        {"read-only field", false, true, false, true, false, true},
        {"read-only link", false, false, true, true, false, true},
        {"no auto edit, browsing", false, false, false, false, false, true},
        {"no auto edit, editing", false, false, false, false, true, false},
    };
    for (const Case &c : cases) {
        claims.close();
        claims.setReadOnly(c.dataSetReadOnly);
        claims.open();
        // Set after open(), because reopening can replace the Field objects and a flag set on the
        // old ones would be lost.
        field("Name")->setReadOnly(c.fieldReadOnly);
        source.setAutoEdit(c.autoEdit);
        // A new widget and link for each case, so that setReadOnly on one link does not reach the
        // next case.
        QLineEdit edit;
        linkLineEdit(&edit, &source, "Name")->setReadOnly(c.linkReadOnly);
        if (c.editing)
            claims.edit();
        EXPECT_EQ(edit.isReadOnly(), c.expectReadOnly) << c.what;
        claims.cancel();
    }
    // A closed dataset or a switched-off source shows nothing.
    claims.close();
    claims.setReadOnly(false);
    claims.open();
    QLineEdit edit;
    linkLineEdit(&edit, &source, "Name");
    source.setEnabled(false);
    EXPECT_EQ(edit.text(), "");
    EXPECT_TRUE(edit.isReadOnly());
    source.setEnabled(true);
    EXPECT_EQ(edit.text(), "Adams");
    claims.close();
    EXPECT_EQ(edit.text(), "");
}

TEST_F(FieldLinkTest, FieldsAreFoundAgainAfterTheLayoutChanged)
{
    auto *edit = add<QLineEdit>("EName");
    linkLineEdit(edit, &source, "Name");
    EXPECT_EQ(edit->maxLength(), 20);
    claims.close();
    TableDef wider = claimsDef();
    wider.fields[1].size = 30; // the dataset makes new field objects
    // Takes effect at the next open, where doOpen returns this definition. The rows survive
    // because doClose drops nothing, so Adams is still there while the length limit goes from 20
    // to 30. A link holding on to its old Field would miss the change.
    claims.setDefinition(wider);
    claims.open();
    EXPECT_EQ(edit->maxLength(), 30);
    EXPECT_EQ(edit->text(), "Adams");
    claims.next();
    EXPECT_EQ(edit->text(), "Baker");
}

TEST_F(FieldLinkTest, DataSourceTellsTheFormWhatChanged)
{
    auto *edit = add<QLineEdit>("EName");
    linkLineEdit(edit, &source, "Name");
    QList<Field *> changes;
    int stateChanges = 0, updates = 0;
    QObject::connect(&source, &DataSource::dataChange, [&](Field *f) { changes << f; });
    QObject::connect(&source, &DataSource::stateChange, [&] { ++stateChanges; });
    QObject::connect(&source, &DataSource::updateData, [&] { ++updates; });

    claims.next();
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0], nullptr); // another row: the whole record
    changes.clear();
    claims.edit();
    EXPECT_EQ(stateChanges, 1);
    // Drops whatever edit() itself reported, so that the count below belongs to setAsInteger
    // alone.
    changes.clear();
    field("BoxID")->setAsInteger(99);
    ASSERT_EQ(changes.size(), 1);
    EXPECT_EQ(changes[0], field("BoxID")); // one field
    claims.post();
    EXPECT_EQ(updates, 1);
    // One change from Browse to Edit and one back again at the post.
    EXPECT_EQ(stateChanges, 2);

    // While the dataset's controls are disabled they hear nothing; enabling tells once.
    changes.clear();
    claims.disableControls();
    // Starting on Baker, the moves go to Clark, back to Baker and to Clark again. The edit keeps
    // showing Baker meanwhile, and enableControls reports the three moves as a single change.
    claims.next();
    claims.prior();
    claims.last();
    EXPECT_TRUE(changes.isEmpty());
    EXPECT_EQ(edit->text(), "Baker");
    claims.enableControls();
    EXPECT_EQ(changes.size(), 1);
    EXPECT_EQ(edit->text(), "Clark");
}

// ---------------------------------------------------------------- lookup combo

class LookupComboTest : public FieldLinkTest {
protected:
    TestDataSet boxes{boxesDef()};
    QComboBox *combo = add<QComboBox>("CBDrawer");
    LookupComboLink *link = nullptr;

    static TableDef boxesDef()
    {
        TableDef d;
        // The full name is needed because plain field finds the fixture's member function, which
        // takes a single name.
        d.fields << orv::dbtest::field("BoxID", FieldType::Long) << orv::dbtest::field("BoxName", FieldType::Alpha, 20)
                 << orv::dbtest::field("Owner", FieldType::Alpha, 10);
        return d;
    }

    // The base SetUp runs first so that claims is open on Adams when the link is made; the form is
    // shown last, with the lookup in place.
    void SetUp() override
    {
        FieldLinkTest::SetUp();
        boxes.addRow({10, "First", "ann"});
        boxes.addRow({20, "Second", "bob"});
        boxes.addRow({30, "Third", "cy"});
        boxes.open();
        link = new LookupComboLink(combo, &source, "BoxID");
        // Names the key field in boxes, then the columns to list. BoxID 10 in claims finds the row
        // with key 10, and its first listed column, First, becomes the combo's text.
        link->setLookup(&boxes, "BoxID", "BoxName;Owner");
        showForm();
    }
};

TEST_F(LookupComboTest, ShowsTheLookupRowAndWritesTheKeyOfTheChosenRow)
{
    EXPECT_EQ(combo->currentText(), "First");
    ASSERT_EQ(link->listModel()->rowCount(), 3);
    EXPECT_EQ(link->listModel()->columnCount(), 2);
    // Second row, second listed column: the Owner of the box named Second.
    EXPECT_EQ(link->listModel()->data(link->listModel()->index(1, 1)).toString(), "bob");

    combo->setFocus();
    combo->showPopup(); // the drop-down shows the lookup rows; opening it is not leaving
    EXPECT_TRUE(combo->view()->isVisible());
    EXPECT_EQ(combo->view()->model()->rowCount(), 3);
    combo->hidePopup();
    EXPECT_EQ(claims.state(), DataSetState::Browse);
    // Emitting the signal by hand does not move the combo's current index, so the text Second
    // checked next has to come from the link's handling of it.
    emit combo->activated(1); // the user picks "Second" from the drop-down
    EXPECT_EQ(combo->currentText(), "Second");
    EXPECT_EQ(claims.state(), DataSetState::Edit);
    other->setFocus();
    EXPECT_EQ(field("BoxID")->asInteger(), 20);
    claims.post();
    claims.next();
    EXPECT_EQ(combo->currentText(), "Second"); // Baker's drawer 20
    claims.next();
    EXPECT_EQ(combo->currentText(), "");       // Clark has none
}

TEST_F(LookupComboTest, TypingSearchesIncrementallyAndWritesTheKeyFound)
{
    combo->setFocus();
    combo->lineEdit()->selectAll();
    // The search ignores case: "th" finds Third. The completion is added to the letters as typed,
    // giving "third", and the row's own spelling appears only after leaving.
    QTest::keyClicks(combo, "th");
    EXPECT_EQ(combo->currentText(), "third");             // the typed text, completed
    EXPECT_EQ(combo->lineEdit()->selectedText(), "ird");  // typing on replaces the completion
    other->setFocus();
    EXPECT_EQ(field("BoxID")->asInteger(), 30);
    EXPECT_EQ(combo->currentText(), "Third");

    // A text that matches no row writes nothing; an emptied one writes a blank.
    combo->setFocus();
    combo->lineEdit()->selectAll();
    // With no row found the key stays 30, and on leaving the combo returns to that row's text.
    QTest::keyClicks(combo, "zz");
    other->setFocus();
    EXPECT_EQ(field("BoxID")->asInteger(), 30);
    EXPECT_EQ(combo->currentText(), "Third");
    combo->setFocus();
    combo->lineEdit()->selectAll();
    QTest::keyClick(combo, Qt::Key_Delete);
    other->setFocus();
    EXPECT_TRUE(field("BoxID")->isNull());
    claims.post();
}

} // namespace
