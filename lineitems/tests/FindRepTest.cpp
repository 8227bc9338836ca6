// The line item search over a small search index of a registered cost database.
#include "lineitems/FindRep.h"

#include "lineitems/DescriptionSearch.h"

#include "controls/ModalRunner.h"
#include "estimate/tests/CostDbFixture.h"
#include "foundation/CommonData.h"
#include "foundation/Kvwdata.h"
#include "foundation/tests/DataRootFixture.h"
#include "platform/dataui/DataGrid.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/TableOps.h"
#include "platform/db/tests/DbFixtures.h"
#include "platform/testsupport/TestSupport.h"

#include <QLineEdit>
#include <QPushButton>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

using orv::dbtest::field;
using orv::dbtest::makeTable;
using orv::dbtest::tableDef;
using orv::db::FieldType;

// Runs the line item search form against a search index of six known rows in a temporary data
// root. SetUp builds the database and the global DBRegistry, from which the form gets its rows, so
// the registry has to exist before any form is made. Some tests drive the form directly through
// its edits and Search->Run(), others go through ShowLineItemSearch with a modal runner standing
// in for the user. Results are read back from the form's Query1, and TearDown clears the global
// runner, registry and data root for the next test.
class FindRepTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        const QString root = dir.file(QStringLiteral("root"));
        orv::test::copyNewDataRoot(root);
        orv::test::pointDataRootAt(root);
        const QString db = orv::test::makeCostDatabase(root, QStringLiteral("db.test"), QStringLiteral("Test DB"), {}, {}, {});
        // An index that already came with the database is dropped, so the six rows below are the
        // whole list the tests count on.
        if (orv::db::tableExists(db, QStringLiteral("dbsearch.db")))
            orv::db::deleteTable(db, QStringLiteral("dbsearch.db"));
        // Each row has its own LTI, so a test can tell from the returned index which row was
        // chosen. Levels repeat: LTI 12 and 13 are both level 2.
        makeTable(db, QStringLiteral("dbsearch.db"),
                  // named as the index that the item tree writes
                  tableDef({field("Description", FieldType::Alpha, 80), field("lvl", FieldType::Short),
                            field("LTI", FieldType::Long)}),
                  {{"Roof vent - turbine", 3, 10},
                   {"VENT cap for ROOF", 3, 11},
                   {"Roofing felt", 2, 12},
                   {"Wall vent", 2, 13},
                   {"1/2\" drywall - hung, taped", 3, 14},
                   {"Drywall", 1, 15}});
        DBRegistry = new TKVWDBRegistry(root, QString(), QString(), QString(), QString());
        // A false return from Select is accepted as long as a database ends up selected. Otherwise
        // the fatal assertion keeps the test body from running, while TearDown still cleans up.
        ASSERT_TRUE(DBRegistry->Select(QStringLiteral("Test DB"), QString()) || DBRegistry->DatabaseSelected);
    }
    void TearDown() override
    {
        // The runners capture locals of the test body by reference, so none may stay installed
        // once that body has returned.
        orv::controls::SetModalRunner({});
        delete DBRegistry;
        DBRegistry = nullptr;
        orv::test::pointDataRootAt(QString());
    }

    // Sorting makes the comparison independent of the query's row order. The sort is case
    // sensitive, so expected lists need digits first and "VENT cap" after "Roofing felt". The walk
    // moves the form's own cursor to the end, so a test that needs a current row must locate it
    // afterwards.
    static QStringList listed(TForm_FindRep &form)
    {
        QStringList out;
        orv::db::Query &q = *form.Query1;
        for (q.first(); !q.eof(); q.next())
            out << q.fieldByName(QStringLiteral("description"))->asString();
        out.sort();
        return out;
    }

    orv::test::TempDir dir;
};

struct SearchCase {
    const char *primary;
    const char *secondary;
    // Has to be written in the order that listed() sorts to.
    QStringList expected;
};

TEST_F(FindRepTest, BothTextsNarrowTheListAsTyped)
{
    const QStringList all = {"1/2\" drywall - hung, taped", "Drywall", "Roof vent - turbine", "Roofing felt",
                             "VENT cap for ROOF", "Wall vent"};
    // Both texts must occur in a description, in either order and any case: "VENT" with "roof"
    // finds the same two rows as "roof" with "vent". An empty text does not narrow the list.
    const SearchCase cases[] = {
        {"", "", all},
        {"roof", "vent", {"Roof vent - turbine", "VENT cap for ROOF"}},
        {"VENT", "roof", {"Roof vent - turbine", "VENT cap for ROOF"}},
        {"", "VeNt", {"Roof vent - turbine", "VENT cap for ROOF", "Wall vent"}},
        {"vent%turbine", "", {"Roof vent - turbine"}}, // "%" typed is a wildcard
        {"1/2\"", "", {"1/2\" drywall - hung, taped"}}, // the inch mark is matched as typed
        {"drywall", "taped", {"1/2\" drywall - hung, taped"}},
        {"shingle", "", {}},
    };
    TForm_FindRep form;
    form.show();
    ASSERT_TRUE(form.Query1->active());
    EXPECT_EQ(listed(form), all);
    // One form serves all the cases, so each also shows that the previous filter was replaced and
    // not added to.
    for (const SearchCase &c : cases) {
        SCOPED_TRACE(std::string(c.primary) + " / " + c.secondary);
        form.Edit1->setText(QString::fromUtf8(c.primary));
        form.Edit2->setText(QString::fromUtf8(c.secondary));
        // Called directly instead of waiting out the timer. The checks below expect the run to
        // leave the timer stopped and the busy flag cleared.
        form.Search->Run();
        EXPECT_EQ(listed(form), c.expected);
        EXPECT_FALSE(form.Timer1->isActive());
        EXPECT_FALSE(form.Search->Busy);
    }
}

TEST_F(FindRepTest, KeystrokesPutTheSearchOffAndABusySearchIsNotEntered)
{
    TForm_FindRep form;
    EXPECT_EQ(form.Timer1->interval(), 1000);
    EXPECT_TRUE(form.Timer1->isActive()); // running from creation
    form.Edit1->setText(QStringLiteral("roof"));
    // Showing the form searches at once with the text already set, without waiting for the pause.
    form.show();
    EXPECT_EQ(listed(form), QStringList({"Roof vent - turbine", "Roofing felt", "VENT cap for ROOF"}));

    // A burst of keys changes nothing until the pause has run out.
    for (const char *typed : {"w", "wa", "wal", "wall"}) {
        form.Edit2->setText(QString::fromLatin1(typed));
        EXPECT_TRUE(form.Timer1->isActive());
    }
    EXPECT_EQ(listed(form).size(), 3);

    // While a search runs the timer's tick does nothing.
    form.Search->Busy = true;
    // "roof" with "wall" matches no row, so the three rows still listed prove that this call did
    // not search. The timer stays active, so the typed text is still searched later.
    form.Search->Run();
    EXPECT_EQ(listed(form).size(), 3);
    EXPECT_TRUE(form.Timer1->isActive());

    form.Search->Busy = false;
    // Only "wall" is left in the second edit. It matches inside words too, which is why both
    // drywall rows appear beside "Wall vent".
    form.Edit1->clear();
    form.Search->Run();
    EXPECT_EQ(listed(form), QStringList({"1/2\" drywall - hung, taped", "Drywall", "Wall vent"}));
}

TEST_F(FindRepTest, DoneAndDoubleClickGiveTheChosenRowCancelGivesNothing)
{
    int calls = 0;
    enum class Answer { Done, DoubleClick, Cancel } answer = Answer::Done;
    // Takes the place of the modal loop: it gets the dialog, acts as the user and returns the
    // dialog's result.
    orv::controls::SetModalRunner([&](QDialog &d) {
        auto &form = dynamic_cast<TForm_FindRep &>(d);
        ++calls;
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Line Item Search"));
        EXPECT_EQ(form.BB_Done->toolTip(), QStringLiteral("Go to Currently Highlighted Line Item"));
        EXPECT_EQ(form.BB_Cancel->toolTip(), QStringLiteral("Cancel Line Item Search"));
        EXPECT_EQ(form.BB_Help->toolTip(), QStringLiteral("Help on Search Features"));
        form.show(); // the search opens on show
        EXPECT_EQ(listed(form), QStringList({"Roof vent - turbine", "Roofing felt", "VENT cap for ROOF"}));
        QAbstractItemModel *grid = form.wwDBGrid1->model();
        EXPECT_EQ(grid->columnCount(), 1);
        EXPECT_EQ(grid->headerData(0, Qt::Horizontal).toString(), QStringLiteral("Description"));
        EXPECT_EQ(grid->rowCount(), 3);
        // listed() left the cursor at the end, so the choice is set here: LTI 12, "Roofing felt",
        // level 2.
        form.Query1->locate(QStringLiteral("lti"), {12});
        switch (answer) {
        case Answer::Done: form.BB_Done->click(); break;
        // The signal carries row 0, but the answer expected below is the row the cursor was put
        // on.
        case Answer::DoubleClick: emit form.wwDBGrid1->doubleClicked(form.wwDBGrid1->model()->index(0, 0)); break;
        case Answer::Cancel: form.BB_Cancel->click(); break;
        }
        return form.result();
    });
    int level = -1, index = -1;
    ASSERT_TRUE(ShowLineItemSearch(nullptr, QStringLiteral("roof"), level, index));
    EXPECT_EQ(level, 2);
    EXPECT_EQ(index, 12);

    answer = Answer::DoubleClick;
    // Reset so that the values of the previous call cannot satisfy the checks.
    level = index = -1;
    ASSERT_TRUE(ShowLineItemSearch(nullptr, QStringLiteral("roof"), level, index));
    EXPECT_EQ(index, 12);

    answer = Answer::Cancel;
    level = index = -1;
    EXPECT_FALSE(ShowLineItemSearch(nullptr, QStringLiteral("roof"), level, index));
    EXPECT_EQ(index, -1);
    EXPECT_EQ(calls, 3);
}

TEST_F(FindRepTest, OkOnAnEmptyListChoosesNothing)
{
    // Accepts without pressing a button. With no row matching "shingle" there is nothing to
    // return, so the call must give false and leave index at -1 despite the accepted result.
    orv::controls::SetModalRunner([&](QDialog &d) {
        d.show();
        return int(QDialog::Accepted);
    });
    int level = -1, index = -1;
    EXPECT_FALSE(ShowLineItemSearch(nullptr, QStringLiteral("shingle"), level, index));
    EXPECT_EQ(index, -1);
}

} // namespace
