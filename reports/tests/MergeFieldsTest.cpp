// Resolving merge fields by "TAG" number and by code, the invalid-code text and the mode
// that keeps displayed texts; the "Select Merge Field" picker worked headless.

#include "appcore/tests/TestEdition.h"
#include "controls/DateText.h"
#include "controls/ModalRunner.h"
#include "platform/dataui/DataGrid.h"
#include "reports/MergeFields.h"
#include "reports/ReportFieldCatalogue.h"
#include "reports/tests/ReportFieldFixture.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Resolves against the program's own field catalogue instead of made-up rows. The two catalogue
// tables are created in `root` first and then filled, so a changed catalogue entry can change the
// expected texts below.
class MergeFieldResolverTest : public orv::test::ReportFieldFixture {
protected:
    void SetUp() override
    {
        ReportFieldFixture::SetUp();
        orv::test::makeClaimTable(root, "RPTFIELD.DB", SchemaGroup::Root);
        orv::test::makeClaimTable(root, "RFGROUPS.DB", SchemaGroup::Root);
        FillReportFieldCatalogue(root);
    }
};

// "TAG" followed by digits alone is looked up as a number, leading zeros included: TAG0069 finds
// row 69. Other names are looked up as codes, whatever their case. A name that finds nothing gives
// the invalid-code text, which quotes the displayed text and not the name.
TEST_F(MergeFieldResolverTest, NamesFindTheirRowsByTagNumberOrByCode)
{
    TMergeFieldResolver resolver(&claims);
    struct Case {
        QString name, shown, text;
    };
    // TAG0069 comes with "[[x]]" and still finds the carrier company, which shows that the
    // displayed text takes no part in the lookup.
    const Case cases[] = {
        {"TAG69", "[[Carrier Company]]", "Acme Insurance"},
        {"TAG0069", "[[x]]", "Acme Insurance"},
        {"TAG1001", "[[Our File Number]]", "F-100"}, // a kind-1 row by its number
        {"CarCompany", "[[Carrier Company]]", "Acme Insurance"},
        {"carcompany", "[[Carrier Company]]", "Acme Insurance"},
        {"CARCOMPANY", "[[Carrier Company]]", "Acme Insurance"},
        {"FileNumber", "[[Our File Number]]", "F-100"},
        {"BldRCV", "[[Building RCV Total]]", "$1,000.00"},
        {"NoSuchCode", "[[Gone]]", "<invalid code: \"[[Gone]]\">"},
        {"TAG", "[[T]]", "<invalid code: \"[[T]]\">"},
        {"TAGabc", "[[T]]", "<invalid code: \"[[T]]\">"},
        {"TAG69x", "[[T]]", "<invalid code: \"[[T]]\">"},
        {"TAG99999", "[[T]]", "<invalid code: \"[[T]]\">"},
        {"tag69", "[[t]]", "<invalid code: \"[[t]]\">"}, // only "TAG" in capitals is a number
        {"", "", "<invalid code: \"\">"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(resolver.resolve(c.name, c.shown), c.text) << c.name.toStdString();
}

// The mode comes before the lookup, so even an unknown code keeps its displayed text instead of
// turning into the invalid-code text. It can be switched on the same resolver between two calls.
TEST_F(MergeFieldResolverTest, PrintMergeFieldsKeepsEveryDisplayedText)
{
    TMergeFieldResolver resolver(&claims);
    resolver.setKeepDisplayedText(true);
    EXPECT_EQ(resolver.resolve("CarCompany", "[[Carrier Company]]"), "[[Carrier Company]]");
    EXPECT_EQ(resolver.resolve("NoSuchCode", "[[Gone]]"), "[[Gone]]");
    resolver.setKeepDisplayedText(false);
    EXPECT_EQ(resolver.resolve("CarCompany", "[[Carrier Company]]"), "Acme Insurance");
}

// ---------------------------------------------------------------- the picker

class MergeFieldPickerTest : public ::testing::Test {
protected:
    orv::test::TempDir dir;
    orv::ScopedMessageRecorder messages;
    orv::controls::ModalRunner previous;
    bool runnerSet = false;

    // Works the dialog with `runner`; the runner of before comes back after the test.
    void setRunner(orv::controls::ModalRunner runner)
    {
        // Only the runner replaced first is kept. A test may set a second one, and saving again
        // would then store the test's own first runner as the one to bring back.
        orv::controls::ModalRunner old = orv::controls::SetModalRunner(std::move(runner));
        if (!runnerSet) {
            previous = std::move(old);
            runnerSet = true;
        }
    }

    void SetUp() override
    {
        orv::test::pointDataRootAt(dir.path());
        orv::test::makeClaimTable(dir.path(), "RFGROUPS.DB", SchemaGroup::Root);
        orv::test::makeClaimTable(dir.path(), "RPTFIELD.DB", SchemaGroup::Root);
        orv::db::Table groups(dir.path(), QStringLiteral("RFGROUPS.DB"));
        groups.open();
        // One group for each combination that matters: Alpha is in both editions, Beta just in
        // KVW, Gamma just in the contractor edition.
        orv::test::appendRow(groups, {{"GroupName", "Alpha"}, {"QWTGroup", 1}, {"InKVW", true}, {"InContractor", true}});
        orv::test::appendRow(groups, {{"GroupName", "Beta"}, {"QWTGroup", 2}, {"InKVW", true}, {"InContractor", false}});
        orv::test::appendRow(groups, {{"GroupName", "Gamma"}, {"QWTGroup", 3}, {"InKVW", false}, {"InContractor", true}});
        orv::db::Table fields(dir.path(), QStringLiteral("RPTFIELD.DB"));
        fields.open();
        // UniqueIndex numbers them 1 to 6.
        const auto field = [&fields](int group, int order, const char *code, int kind, bool kvw, bool contractor) {
            orv::test::appendRow(fields, {{"QWTGroup", group}, {"QWTOrder", order}, {"FieldCode", code}, {"FieldName", QStringLiteral("Name of %1").arg(code)},
                                          {"FieldKind", kind}, {"InKVW", kvw}, {"InContractor", contractor}});
        };
        // Group 1 tries each filter once. KVW keeps A1 and A4, the contractor edition keeps A1 and
        // A3NotKVW, and A2Kind4 is dropped in both although its two flags are set. B1, the fifth
        // row added, gets UniqueIndex 5.
        field(1, 1, "A1", 0, true, true);
        field(1, 2, "A2Kind4", 4, true, true);
        field(1, 3, "A3NotKVW", 0, false, true);
        field(1, 4, "A4", 1, true, false);
        field(2, 1, "B1", 3, true, true);
        field(3, 1, "C1", 0, true, true);
    }

    void TearDown() override
    {
        // Without the flag, a test that never set a runner would put back an empty `previous` over
        // the real one.
        if (runnerSet)
            orv::controls::SetModalRunner(previous);
        orv::test::pointDataRootAt(QString());
    }

    // Runs the picker; `work` sees the dialog and returns its result.
    bool pick(TPickedMergeField &picked, std::function<int(TForm_MergeField &)> work)
    {
        // The runner holds its own copy of `work`, because it stays installed after this method
        // returns, until the next setRunner or TearDown. The cast relies on the picker being the
        // dialog that is run.
        setRunner([work](QDialog &d) { return work(static_cast<TForm_MergeField &>(d)); });
        return SelectMergeField(picked);
    }

    // Reads the model behind the grid, so the texts follow the filter and the row order without
    // the dialog being shown.
    static QStringList column0(orv::dataui::DataGrid *grid)
    {
        QStringList texts;
        for (int r = 0; r < grid->model()->rowCount(); ++r)
            texts << grid->model()->index(r, 0).data().toString();
        return texts;
    }
};

TEST_F(MergeFieldPickerTest, ListsTheEditionsGroupsAndFieldsButNeverKind4)
{
    TPickedMergeField picked;
    QStringList groups, firstGroup, secondGroup;
    const bool ok = pick(picked, [&](TForm_MergeField &d) {
        EXPECT_EQ(d.windowTitle(), "Select Merge Field");
        EXPECT_EQ(d.findChild<QPushButton *>("AcceptBtn")->toolTip(), "Accept Current Data And Exit");
        EXPECT_EQ(d.findChild<QPushButton *>("CancelBtn")->toolTip(), "Cancel All Changes To Data And Exit");
        auto *groupGrid = d.findChild<orv::dataui::DataGrid *>("GroupGrid");
        auto *fieldGrid = d.findChild<orv::dataui::DataGrid *>("FieldGrid");
        groups = column0(groupGrid);
        firstGroup = column0(fieldGrid);
        EXPECT_EQ(fieldGrid->model()->columnCount(), 3);
        EXPECT_EQ(fieldGrid->model()->headerData(0, Qt::Horizontal).toString(), "Field Name");
        // Moving to Beta has to refill the field grid at once; `secondGroup` is read with no event
        // loop in between.
        groupGrid->setCurrentIndex(groupGrid->model()->index(1, 0));
        secondGroup = column0(fieldGrid);
        // No field was chosen after the change of group, so accepting takes the row the field grid
        // stands on, B1.
        d.findChild<QPushButton *>("AcceptBtn")->click();
        return d.result();
    });
    EXPECT_EQ(groups, QStringList({"Alpha", "Beta"}));
    EXPECT_EQ(firstGroup, QStringList({"Name of A1", "Name of A4"}));
    EXPECT_EQ(secondGroup, QStringList({"Name of B1"}));
    ASSERT_TRUE(ok);
    EXPECT_EQ(picked.UniqueIndex, 5);
    EXPECT_EQ(picked.FieldCode, "B1");
    EXPECT_EQ(picked.FieldName, "Name of B1");
}

TEST_F(MergeFieldPickerTest, TheContractorEditionFiltersOnItsOwnFlag)
{
    // The edition has to be set before the picker runs and last until it is done, since the flag
    // to filter on depends on it.
    ScopedTestEdition contractor(Edition::Contractor);
    EXPECT_EQ(TForm_MergeField::HelpKey(), "Report Merge Field Contractor");
    TPickedMergeField picked;
    QStringList groups, firstGroup;
    pick(picked, [&](TForm_MergeField &d) {
        groups = column0(d.GroupGrid);
        firstGroup = column0(d.FieldGrid);
        return int(QDialog::Rejected);
    });
    EXPECT_EQ(groups, QStringList({"Alpha", "Gamma"}));
    EXPECT_EQ(firstGroup, QStringList({"Name of A1", "Name of A3NotKVW"}));
}

TEST_F(MergeFieldPickerTest, DoubleClickAcceptsAndCancelReturnsNothing)
{
    EXPECT_EQ(TForm_MergeField::HelpKey(), "Report Merge Field KVW");
    TPickedMergeField picked;
    const bool ok = pick(picked, [](TForm_MergeField &d) {
        // The row is made current first, because emitting the signal by hand doesn't move the grid
        // as a real double click would. Row 1 is A4, as the two fields between it and A1 are
        // filtered out.
        const QModelIndex second = d.FieldGrid->model()->index(1, 0);
        d.FieldGrid->setCurrentIndex(second);
        emit d.FieldGrid->doubleClicked(second);
        return d.result();
    });
    ASSERT_TRUE(ok);
    EXPECT_EQ(picked.FieldCode, "A4");

    // The overload with separate values starts from recognisable ones, so the checks below show
    // that cancelling leaves the caller's variables alone.
    qint16 index = -1;
    QString code = QStringLiteral("kept"), name;
    setRunner([](QDialog &d) {
        static_cast<TForm_MergeField &>(d).CancelBtn->click();
        return d.result();
    });
    EXPECT_FALSE(SelectMergeField(index, code, name));
    EXPECT_EQ(index, -1);
    EXPECT_EQ(code, "kept");
}

TEST_F(MergeFieldPickerTest, TheFocusedGridShowsAYellowRowIndicator)
{
    TPickedMergeField picked;
    pick(picked, [](TForm_MergeField &d) {
        d.show();
        QApplication::setActiveWindow(&d);
        d.FieldGrid->setFocus();
        QApplication::processEvents();
        // Some platforms give no focus to a window in a headless run; the colours are checked just
        // when the grid really got it.
        if (d.FieldGrid->hasFocus()) {
            EXPECT_EQ(d.FieldGrid->verticalHeader()->palette().color(QPalette::ButtonText), QColor(Qt::yellow));
            d.GroupGrid->setFocus();
            QApplication::processEvents();
            EXPECT_EQ(d.FieldGrid->verticalHeader()->palette().color(QPalette::ButtonText), QColor(Qt::black));
            EXPECT_EQ(d.GroupGrid->verticalHeader()->palette().color(QPalette::ButtonText), QColor(Qt::yellow));
        }
        return int(QDialog::Rejected);
    });
}

// An editor inserts the picked field at its caret under its code, showing its name.
TEST_F(MergeFieldPickerTest, InsertMergeFieldPutsThePickedFieldAtTheCaret)
{
    // Records each insertion as two entries, name then displayed text, so a size of 2 at the end
    // means that the cancelled pick added nothing.
    struct Editor : TMergeFieldEditor {
        QStringList inserted;
        void InsertMergeFieldAtCaret(const QString &name, const QString &shown) override { inserted << name << shown; }
    } editor;
    // Accepts without touching the grids, which takes the first field of the first group.
    setRunner([](QDialog &d) {
        static_cast<TForm_MergeField &>(d).AcceptBtn->click();
        return d.result();
    });
    EXPECT_TRUE(editor.InsertMergeField());
    EXPECT_EQ(editor.inserted, QStringList({"A1", "[[Name of A1]]"}));

    setRunner([](QDialog &) { return int(QDialog::Rejected); });
    EXPECT_FALSE(editor.InsertMergeField());
    EXPECT_EQ(editor.inserted.size(), 2);
}

TEST_F(MergeFieldPickerTest, AMissingCatalogueEndsAfterItsMessage)
{
    // The groups table stays, so it is the missing fields table alone that ends the call. `shown`
    // would turn true if the dialog were run, and the runner would then accept it.
    QFile::remove(QDir(dir.path()).filePath("RPTFIELD.DB"));
    TPickedMergeField picked;
    bool shown = false;
    EXPECT_FALSE(pick(picked, [&shown](TForm_MergeField &) {
        shown = true;
        return int(QDialog::Accepted);
    }));
    EXPECT_FALSE(shown);
    EXPECT_FALSE(messages->texts().isEmpty());
}

} // namespace
