/*
 * Builds a five-row table in a temporary directory, opens it twice, and gives both copies to a
 * search dialog: one to be moved, the other set to the index on Number. The tests then type into
 * the dialog's edit or switch its search field, and read the ID of the row the first copy landed
 * on. Each test runs on a fresh fixture, so moves and index changes do not carry over from one to
 * the next.
 */
#include "platform/dataui/DataGrid.h"
#include "platform/dataui/DataGridModel.h"
#include "platform/dataui/SearchDialog.h"
#include "platform/db/Table.h"
#include "platform/db/tests/DbFixtures.h"
#include "platform/testsupport/TestSupport.h"

#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using namespace orv::db;
using namespace orv::dataui;
using orv::dbtest::field;

namespace {

// A claims-like table: an id, a number with a case-ignoring index, a name without one.
class SearchDialogTest : public ::testing::Test {
protected:
    // Members are destroyed in reverse order: the dialog goes first, then the tables it was given
    // raw pointers to, and the directory with their files last.
    orv::test::TempDir dir;
    std::unique_ptr<Table> search, shadow;
    std::unique_ptr<SearchDialog> dialog;

    void SetUp() override
    {
        TableDef def = orv::dbtest::tableDef(
            {field("ID", FieldType::Long), field("Number", FieldType::Alpha, 20), field("Name", FieldType::Alpha, 30),
             field("City", FieldType::Alpha, 30)});
        IndexDef primary;
        primary.primary = true;
        primary.unique = true;
        primary.fields = {QStringLiteral("ID")};
        IndexDef byNumber;
        byNumber.name = QStringLiteral("By Number");
        byNumber.fields = {QStringLiteral("Number")};
        byNumber.caseInsensitive = true;
        IndexDef byCity;
        byCity.name = QStringLiteral("By City");
        byCity.fields = {QStringLiteral("City"), QStringLiteral("ID")};
        byCity.caseInsensitive = true;
        def.indexes << primary << byNumber << byCity;
        // The letter case is mixed on purpose. Ignoring case, the numbers run A-100, a-150, b-200,
        // C-300, D-400; by character code a-150 and b-200 would come after D-400.
        orv::dbtest::makeTable(dir.path(), QStringLiteral("Rows.db"), def,
                               {{1, "b-200", "Smith", "boston"},
                                {2, "A-100", "jones", "Austin"},
                                {3, "C-300", "Jonas", "chicago"},
                                {4, "a-150", "Brown", "albany"},
                                {5, "D-400", "SMYTHE", "Denver"}});
        search = std::make_unique<Table>(dir.path(), QStringLiteral("Rows.db"));
        search->open();
        shadow = std::make_unique<Table>(dir.path(), QStringLiteral("Rows.db"));
        // Set before open(), so the name is only stored here and is checked against the table's
        // indexes when it opens.
        shadow->setIndexName(QStringLiteral("By Number"));
        shadow->open();
        dialog = std::make_unique<SearchDialog>();
        dialog->setSearchTable(search.get());
        dialog->setShadowTable(shadow.get());
        dialog->setColumns({{QStringLiteral("Number"), 10, QStringLiteral("Our #")},
                            {QStringLiteral("Name"), 20, QStringLiteral("Insured")},
                            {QStringLiteral("City"), 20, QStringLiteral("City")}});
    }
    int current() const { return search->fieldByName(QStringLiteral("ID"))->asInteger(); }
    void type(const QString &text)
    {
        auto *edit = dialog->findChild<QLineEdit *>(QStringLiteral("SearchEdit"));
        // Without this the new keys would be added to the text of an earlier call.
        edit->clear();
        QTest::keyClicks(edit, text);
    }
};

TEST_F(SearchDialogTest, ShowsTheColumnsWithTheirTitlesAndOffersThemAsSearchFields)
{
    const DataGridModel *model = dialog->grid()->gridModel();
    ASSERT_EQ(model->columnCount(), 3);
    EXPECT_EQ(model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Our #"));
    EXPECT_EQ(model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Insured"));
    EXPECT_EQ(model->columnWidth(1), 20);
    auto *box = dialog->findChild<QComboBox *>(QStringLiteral("SearchFieldBox"));
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->count(), 3);
    EXPECT_EQ(dialog->searchField(), QStringLiteral("Number"));
}

struct SearchCase {
    const char *field;
    const char *typed;
    int expected; // the row's ID; 0: no move (the table stays on the row before)
};

TEST_F(SearchDialogTest, TypingMovesToTheFirstRowThatBeginsWithTheTextWhateverItsCase)
{
    const SearchCase cases[] = {
        {"Number", "a", 2},      // through the case-ignoring index: "A-100" before "a-150"
        {"Number", "A-15", 4},   // the prefix of one row only
        {"Number", "c", 3},
        {"Number", "z", 0},      // nothing begins so: no move
        {"Name", "jon", 2},      // no index: the first in the table's order
        {"Name", "SMY", 5},
        {"Name", "Jona", 3},
        {"Name", "x", 0},
    };
    for (const SearchCase &c : cases) {
        SCOPED_TRACE(std::string(c.field) + " " + c.typed);
        // Back to ID 1, so that a search without a match shows up as ID 1. That holds for Number
        // only while the search table itself stays in ID order.
        search->first();
        dialog->setSearchField(QLatin1String(c.field));
        type(QLatin1String(c.typed));
        EXPECT_EQ(current(), c.expected == 0 ? 1 : c.expected);
        // The grid counts rows from 0 and recNo() from 1.
        EXPECT_EQ(dialog->grid()->gridModel()->currentRow(), search->recNo() - 1);
    }
}

TEST_F(SearchDialogTest, ChoosingAnotherFieldSearchesTheTypedTextAgain)
{
    type(QStringLiteral("s"));
    EXPECT_EQ(current(), 1); // no number begins with "s": still on the first row
    dialog->setSearchField(QStringLiteral("Name"));
    EXPECT_EQ(current(), 1); // "Smith"
    type(QStringLiteral("b"));
    EXPECT_EQ(current(), 4);
    // Nothing is typed here: the move from ID 4 to ID 1 comes from searching the remaining "b" in
    // the other field.
    dialog->setSearchField(QStringLiteral("Number"));
    EXPECT_EQ(current(), 1); // "b-200"
}

TEST_F(SearchDialogTest, AFieldWithAnIndexThatIgnoresCaseOrdersTheListAndIsSearchedThroughIt)
{
    dialog->setSearchField(QStringLiteral("City"));
    EXPECT_EQ(search->indexName(), QStringLiteral("By City"));
    const DataGridModel *model = dialog->grid()->gridModel();
    // The whole order is albany, Austin, boston, chicago, Denver. A case-sensitive order would
    // start with Austin.
    EXPECT_EQ(model->value(0, QStringLiteral("City")).toString(), QStringLiteral("albany"));
    EXPECT_EQ(model->value(4, QStringLiteral("City")).toString(), QStringLiteral("Denver"));
    // The keys arrive one at a time: "A" alone fits albany, and only "AU" singles out Austin, ID
    // 2.
    type(QStringLiteral("AU"));
    EXPECT_EQ(current(), 2);
    type(QStringLiteral("C"));
    EXPECT_EQ(current(), 3);
    type(QStringLiteral("cz")); // nothing begins so: the row stays
    EXPECT_EQ(current(), 3);
    // A direct call reports the miss through its result as well as by leaving the row alone.
    EXPECT_FALSE(dialog->search(QStringLiteral("zz")));
    EXPECT_EQ(current(), 3);
}

TEST_F(SearchDialogTest, WithoutAShadowTableTheSearchTableIsSearched)
{
    dialog->setShadowTable(nullptr);
    // Lower case still has to find "D-400", now without the second table's index.
    type(QStringLiteral("d-4"));
    EXPECT_EQ(current(), 5);
    // An empty text counts as nothing found, although every value begins with it.
    EXPECT_FALSE(dialog->search(QString()));
}

} // namespace
