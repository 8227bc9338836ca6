/*
 * Drives the contact list form through its own widgets and checks what a user would get: listed
 * rows, stored preferences, recorded messages and printed text. Contacts go into the table first,
 * open() then builds the form, and listed() reads back the form's own table, so its filter and
 * order count. Questions are answered from a queue in the recorder, which must be filled before
 * the click that asks. The address book tests print through PreviewText and look at pages split at
 * form feeds and at columns split at character 70.
 */
#include "practice/MTAddr.h"

#include "foundation/UserPrefs.h"
#include "platform/dataui/DataGrid.h"
#include "practice/AddrDetail.h"
#include "practice/PracticeGrid.h"
#include "practice/tests/PracticeFixture.h"
#include "printing/tests/PreviewText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabBar>

using orv::db::Table;

class ContactListTest : public PracticeFixture {
public:
    // Null until open() is called, so a test can add its contacts before the form exists.
    std::unique_ptr<TForm_mtaddr> list;

    // The form is destroyed before the fixture is taken down, because its destruction still needs
    // what the fixture set up, such as the tables it has open and the preferences it leaves
    // behind.
    void TearDown() override
    {
        list.reset();
        PracticeFixture::TearDown();
    }
    void open() { list = std::make_unique<TForm_mtaddr>(nullptr); }
    // Walks the form's table rather than a fresh one, so the active letter, boxes and sort show in
    // the result. The walk moves the form's cursor to the end, which matters to a test that next
    // acts on the current row.
    QStringList listed(const char *field)
    {
        QStringList out;
        Table *t = list->List();
        for (t->first(); !t->eof(); t->next())
            out << text(t, field);
        return out;
    }
    QString print(const AddressBookOptions &options)
    {
        return PreviewText(*list->ReportSystem1, [&] { list->PrintAddressBook(options); });
    }
    // Opens the list and prints the address book with the business page; its text.
    QString printBusinessPages()
    {
        open();
        AddressBookOptions o;
        o.business = true;
        return print(o);
    }
};

TEST_F(ContactListTest, LetterTabsFilterTheSortColumnByCharacterCode)
{
    // The names mix upper and lower case, a digit and a sign, so the test covers both the case
    // rule and names that start with no letter. They share the company "Co", which keeps them off
    // the "N" tab used at the end.
    for (const char *name : {"Adams", "alvarez", "Baker", "Zed", "zoe", "1st Choice", "#Hash", "Young"})
        addContact({{"Last Name", name}, {"Company", "Co"}});
    addContact({{"Last Name", NamePlaceholder()}, {"Company", "Nameless"}});
    open();
    list->KeyCombo->setCurrentIndex(1); // by last name
    struct Case {
        // Tabs count from "A" at 0, so 24 is "Y" and 25 is "Z"; 26 lists everything. The "Z" tab
        // also takes the names that begin with no letter and the placeholder, which would
        // otherwise show under 26 alone.
        int tab;
        QStringList expected; // in the "LastName" order (ignoring case)
    } cases[] = {
        {0, {"Adams", "alvarez"}},
        {1, {"Baker"}},
        {24, {"Young"}},
        {25, {"#Hash", "1st Choice", "Zed", "zoe", NamePlaceholder()}},
        {26, {"#Hash", "1st Choice", "Adams", "alvarez", "Baker", "Young", "Zed", "zoe", NamePlaceholder()}},
    };
    for (const Case &c : cases) {
        list->TabSet1->setCurrentIndex(c.tab);
        EXPECT_EQ(listed("Last Name"), c.expected) << list->TabSet1->tabText(c.tab).toStdString();
    }
    // By company the letter applies to the company.
    list->TabSet1->setCurrentIndex(13); // "N"
    // The tab is chosen while the list is still by last name, so the change of sort has to apply
    // the letter anew to the company. Tab 13 is "N", which fits "Nameless" and not "Co".
    list->KeyCombo->setCurrentIndex(0);
    EXPECT_EQ(listed("Company"), QStringList({"Nameless"}));
    EXPECT_EQ(list->Letter(), "N");
}

TEST_F(ContactListTest, CategoryBoxesFilterByKindWithShowAll)
{
    addContact({{"Last Name", "Bank"}, {"Mortgagee", true}});
    addContact({{"Last Name", "Carl"}, {"Carrier", true}});
    addContact({{"Last Name", "Estes"}, {"MT Bool", true}});
    open();
    list->KeyCombo->setCurrentIndex(1);
    EXPECT_EQ(listed("Last Name"), QStringList({"Bank", "Carl", "Estes"}));
    // While "Show All" (box 0) is on, the eight kind boxes are disabled, and Qt ignores click() on
    // a disabled button. The test must therefore turn box 0 off before it can set the others.
    for (int i = 1; i < 9; ++i)
        EXPECT_FALSE(list->Categories[i]->isEnabled());

    struct Case {
        QList<int> checked; // boxes checked besides "Show All" off
        QStringList expected;
    } cases[] = {
        {{8}, {"Bank"}},
        {{1, 6}, {"Carl", "Estes"}},
        {{}, {}},
    };
    list->Categories[0]->click(); // "Show All" off
    for (int i = 1; i < 9; ++i)
        EXPECT_TRUE(list->Categories[i]->isEnabled());
    for (const Case &c : cases) {
        // A click toggles, so just the boxes whose state differs are clicked. Going from {8} to
        // {1, 6} clicks 1, 6 and 8. Two checked boxes add up: a contact of either kind is listed,
        // and with no box checked nothing is.
        for (int i = 1; i < 9; ++i)
            if (list->Categories[i]->isChecked() != c.checked.contains(i))
                list->Categories[i]->click();
        EXPECT_EQ(listed("Last Name"), c.expected);
    }
    // The last case left the kind boxes unchecked, so the three names can come back only if "Show
    // All" overrides them.
    list->Categories[0]->click();
    EXPECT_EQ(listed("Last Name"), QStringList({"Bank", "Carl", "Estes"}));
}

TEST_F(ContactListTest, SortAndBoxesComeBackAtTheNextOpening)
{
    open();
    list->Categories[0]->click();
    // The kind boxes start out checked, so this click turns box 3 off and box 2 stays on, which is
    // what the reopened form must show.
    list->Categories[3]->click();
    list->KeyCombo->setCurrentIndex(1);
    EXPECT_EQ(list->wwDBGrid1->gridModel()->columnFieldName(0), "Last Name");
    // A title of the company columns sorts by company.
    list->TitleClick(QStringLiteral("Branch"));
    EXPECT_EQ(list->SortPosition(), 0);
    EXPECT_EQ(list->wwDBGrid1->gridModel()->columnFieldName(0), "Company");
    // A title of the name columns switches back to last name, position 1, so the stored sort
    // differs from the company sort of the click before.
    list->TitleClick(QStringLiteral("First Name"));
    // The old form must be gone before the next open(): assigning a new one directly would
    // construct it first, and it would read the preferences before the old form had finished with
    // them.
    list.reset();
    EXPECT_EQ(ReadUserPrefString(QStringLiteral("Contact_List_Sort"), QString()), "1");
    EXPECT_EQ(ReadUserPrefString(QStringLiteral("Addr-ShowAdjCompnay"), QString()), "TRUE");
    EXPECT_EQ(ReadUserPrefString(QStringLiteral("Addr-ShowAdjuster"), QString()), "FALSE");
    open();
    EXPECT_EQ(list->SortPosition(), 1);
    EXPECT_FALSE(list->Categories[0]->isChecked());
    EXPECT_FALSE(list->Categories[3]->isChecked());
    EXPECT_TRUE(list->Categories[2]->isChecked());
}

TEST_F(ContactListTest, NewCancelledLeavesNoRowAndNewDoneKeepsOne)
{
    open();
    int shown = 0;
    bool cancel = true;
    // One runner serves both clicks on New. It captures cancel by reference, so changing the
    // variable between the clicks decides how the second dialog ends.
    orv::controls::ScopedModalRunner runner([&](QDialog &d) {
        ++shown;
        auto *form = qobject_cast<TForm_AddrDetail *>(&d);
        EXPECT_FALSE(form->SB_Cancel->isHidden());
        form->Page()->findChild<QCheckBox *>(QStringLiteral("CBOther"))->click();
        typeAndLeave(form->Page()->findChild<QLineEdit *>(QStringLiteral("ELastName")), QStringLiteral("Newman"));
        cancel ? form->SB_CancelClick() : form->SB_DoneClick();
        return d.result();
    });
    list->BB_NewAddr->click();
    EXPECT_EQ(shown, 1);
    EXPECT_TRUE(listed("Last Name").isEmpty());
    cancel = false;
    list->BB_NewAddr->click();
    EXPECT_EQ(listed("Last Name"), QStringList({"Newman"}));
    EXPECT_TRUE(rec->texts().isEmpty()) << rec->texts().join('|').toStdString();
}

TEST_F(ContactListTest, DeleteAsksOnceForTheSelectedRowsOrForTheCurrentOne)
{
    for (const char *name : {"Ames", "Bell", "Cole", "Dunn"})
        addContact({{"Last Name", name}});
    open();
    // Sorting by last name fixes the row numbers used below: 0, 1 and 3 are Ames, Bell and Dunn,
    // which leaves Cole.
    list->KeyCombo->setCurrentIndex(1);
    auto *model = list->wwDBGrid1->gridModel();
    for (int row : {0, 1, 3})
        model->selectRow(row);
    rec->pushAnswer(orv::mrYes);
    list->BB_DeleteAddr->click();
    EXPECT_EQ(rec->texts(), QStringList({"Delete selected items from Address Book?"}));
    EXPECT_EQ(listed("Last Name"), QStringList({"Cole"}));
    // The selection has to be empty after the deletion. If stale rows stayed selected, the next
    // Delete would ask about the selection instead of naming the current contact.
    EXPECT_EQ(model->selectedCount(), 0);

    rec->clear();
    rec->pushAnswer(orv::mrNo);
    list->BB_DeleteAddr->click();
    EXPECT_EQ(rec->texts(), QStringList({"Delete \"Cole\" from Address Book?"}));
    EXPECT_EQ(listed("Last Name"), QStringList({"Cole"}));
    rec->pushAnswer(orv::mrYes);
    list->BB_DeleteAddr->click();
    EXPECT_TRUE(listed("Last Name").isEmpty());
    // Edit and Delete on an empty list do nothing.
    rec->clear();
    list->BB_DeleteAddr->click();
    list->BB_EditAddr->click();
    EXPECT_TRUE(rec->texts().isEmpty());
}

TEST_F(ContactListTest, RowSizeSteps)
{
    const std::pair<int, int> up[] = {{100, 190}, {190, 270}, {270, 350}};
    // Going down takes the same steps back, and 100 is the floor: a further decrease gives 100
    // again.
    const std::pair<int, int> down[] = {{350, 270}, {270, 190}, {190, 100}, {100, 100}};
    for (auto [from, to] : up)
        EXPECT_EQ(IncreasedRowPercent(from), to) << from;
    for (auto [from, to] : down)
        EXPECT_EQ(DecreasedRowPercent(from), to) << from;
}

// ---------------------------------------------------------------- the address book

TEST_F(ContactListTest, AddressBookByLastNameBreaksBetweenLettersWithoutAnEmptyFirstPage)
{
    // The three contacts differ in what they lack: Adams has both a last name and a company, Baker
    // has no company, and the third has just the placeholder as last name. Each print order
    // therefore leaves out a different one.
    addContact({{"Last Name", "Adams"}, {"First Name", "Al"}, {"MI", "B"}, {"Company", "Acme"}, {"Carrier", true},
                {"Agent", true}, {"AdjCompany", true}, {"Adjuster", true}, {"Phone 1", "555-0101"}, {"Ext 1", "9"}});
    addContact({{"Last Name", "Baker"}, {"First Name", "Bo"}, {"MT Bool", true}, {"City 2", "Waco"}, {"State 2", "TX"}});
    addContact({{"Last Name", NamePlaceholder()}, {"Company", "Nameless Co"}});
    open();
    // The list is put in company order first, so a print by last name has to change the order and
    // put it back afterwards.
    list->KeyCombo->setCurrentIndex(0);
    AddressBookOptions o;
    o.byLastName = true;
    o.business = true;
    o.phones = true;
    o.breakLetters = true;
    const QString out = print(o);
    const QStringList pages = out.split(QLatin1Char('\f'));
    // Two letters give two pages. A break before the first letter as well would make three, the
    // first of them without contacts.
    ASSERT_EQ(pages.size(), 2) << out.toStdString();
    EXPECT_TRUE(pages[0].contains("Addresses for")) << out.toStdString();
    EXPECT_TRUE(pages[0].contains(": ADJ"));
    EXPECT_TRUE(pages[0].contains(": Last Name"));
    EXPECT_TRUE(pages[0].contains("PB-1/"));
    EXPECT_TRUE(pages[0].contains("page 1"));
    EXPECT_TRUE(pages[0].contains("Adams , Al  B"));
    EXPECT_TRUE(pages[0].contains(": Carrier : Agent : Adj Comp"));
    EXPECT_TRUE(pages[0].contains(": Adjuster"));
    EXPECT_TRUE(pages[0].contains(": 555-0101  9"));
    EXPECT_FALSE(pages[0].contains("Baker"));
    EXPECT_TRUE(pages[1].contains("Baker , Bo"));
    EXPECT_TRUE(pages[1].contains(": None"));
    EXPECT_TRUE(pages[1].contains(": Waco, TX"));
    EXPECT_TRUE(pages[1].contains("page 2"));
    EXPECT_FALSE(out.contains("Nameless")); // no last name: not printed by last name
    // The list is back in its own order.
    EXPECT_EQ(list->SortPosition(), 0);

    // A second print starts with a letter heading again; by company the nameless one is in.
    o.byLastName = false;
    // The options are reused, so business and phones stay on. Without letter breaks the two
    // remaining contacts fit on one page, hence no form feed.
    o.breakLetters = false;
    const QString byCompany = print(o);
    EXPECT_EQ(byCompany.count(QLatin1Char('\f')), 0);
    EXPECT_TRUE(byCompany.contains(": Company Name"));
    EXPECT_TRUE(byCompany.contains("Nameless Co"));
    EXPECT_TRUE(byCompany.contains("Last Name"));
    EXPECT_FALSE(byCompany.contains("Baker")); // no company
    EXPECT_LT(byCompany.indexOf("Acme"), byCompany.indexOf("Nameless Co"));
}

TEST_F(ContactListTest, AContactThatDoesNotFitIsPrintedWholeInTheNextColumn)
{
    // Each contact takes some forty lines: the second does not fit under the first.
    QStringList street;
    for (int i = 1; i <= 36; ++i)
        street << QStringLiteral("Line %1").arg(i);
    for (const char *name : {"Adams", "Allen", "Avery"})
        addContact({{"Last Name", name}, {"Other", true}, {"Address 2", street.join('\n')}});
    const QString out = printBusinessPages();
    const QStringList pages = out.split(QLatin1Char('\f'));
    // Adams fills the left column of the first page, Allen the right one, and Avery needs a second
    // page.
    ASSERT_EQ(pages.size(), 2) << out.toStdString();
    // The second contact starts again at the top of the right-hand column and is whole
    // there; the third goes to the next page.
    const QStringList lines = pages[0].split('\n');
    int allenTop = -1, allenLast = -1;
    for (int i = 0; i < lines.size(); ++i) {
        // In the preview text the right-hand column starts at character 70. For a shorter line
        // mid(70) is empty, so lines with text on the left alone drop out.
        const QString right = lines[i].mid(70);
        if (right.contains("Allen ,") && allenTop < 0)
            allenTop = i;
        if (right.contains("Line 36") && allenTop >= 0)
            allenLast = i;
    }
    ASSERT_GE(allenTop, 0) << out.toStdString();
    EXPECT_GT(allenLast, allenTop);
    // The page head takes the first lines, so the top of the column is allowed to lie anywhere in
    // the first twelve.
    EXPECT_LT(allenTop, 12) << out.toStdString();
    EXPECT_TRUE(pages[1].contains("Avery ,"));
    EXPECT_TRUE(pages[1].contains("Line 36"));
}

TEST_F(ContactListTest, AContactLongerThanAColumnGoesOnInTheNextColumnAndPage)
{
    // Two hundred lines: more than the two columns of a page hold.
    QStringList street;
    for (int i = 1; i <= 200; ++i)
        street << QStringLiteral("Line %1.").arg(i);
    addContact({{"Last Name", "Adams"}, {"Other", true}, {"Address 2", street.join('\n')}});
    addContact({{"Last Name", "Baker"}, {"Other", true}});
    const QString out = printBusinessPages();
    const QStringList pages = out.split(QLatin1Char('\f'));
    ASSERT_GE(pages.size(), 2) << out.toStdString();
    // Column by column (left, then right, page by page) the lines run 1 to 200, each
    // column under the page's bottom margin and the next contact after them.
    QList<int> order;
    QList<int> perColumn;
    // The full stop after the number is part of the match, so a number cut off at character 70 is
    // not taken for a smaller one.
    const QRegularExpression number(QStringLiteral("Line (\\d+)\\."));
    for (const QString &page : pages)
        for (const bool right : {false, true}) {
            // Counts are stored left then right for each page, so perColumn[0] and perColumn[1]
            // are the two columns of the first page.
            int n = 0;
            for (const QString &line : page.split('\n')) {
                const auto m = number.match(right ? line.mid(70) : line.left(70));
                if (m.hasMatch()) {
                    order << m.captured(1).toInt();
                    ++n;
                }
            }
            perColumn << n;
        }
    QList<int> expected;
    for (int i = 1; i <= 200; ++i)
        expected << i;
    // Comparing the whole sequence catches a lost line, a repeated one and a wrong order at a
    // column or page change in one go.
    EXPECT_EQ(order, expected);
    ASSERT_GE(perColumn.size(), 2);
    EXPECT_GT(perColumn[1], 0) << out.toStdString(); // the right-hand column of the first page
    // A column that ran on past the bottom margin would take far more of the 200 lines.
    EXPECT_LT(perColumn[0], 100);
    // indexOf gives -1 for a text that is not found, so this also fails when Baker is missing from
    // the last page.
    EXPECT_GT(pages.last().indexOf("Baker ,"), pages.last().indexOf("Line 200."));
}

TEST_F(ContactListTest, TheRowIndicatorIsYellowWhileTheGridHasTheFocus)
{
    open();
    EXPECT_EQ(indicatorColours(list->wwDBGrid1), std::make_pair(QColor(Qt::yellow), QColor(Qt::black)));
}
