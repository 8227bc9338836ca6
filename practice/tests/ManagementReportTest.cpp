/*
 * Drives the TForm_MTAdHoc report form through its own widgets and checks the columns it builds,
 * the claims it selects, the reports it stores and the pages it prints. The fixture first fills a
 * temporary folder with a small field catalogue and five claims, and each test then opens one or
 * more forms on that folder. The forms share the tables MTADHOCS.DB (headers), MTADHOCD.DB
 * (columns) and MTADHOCF.DB (filters), where GroupNum tells one report from another. A modal
 * dialog blocks the click that opens it, so its runner or queued answer must be in place before
 * the click. Message texts are read back from the recorder `rec`, which is cleared where only
 * later messages count.
 */
#include "practice/MTAdHoc.h"

#include "areas/Listsave.h"
#include "controls/DateText.h"
#include "controls/ModalRunner.h"
#include "foundation/WorkstationSettings.h"
#include "platform/dataui/DataGrid.h"
#include "platform/dataui/DataGridModel.h"
#include "platform/db/MemTable.h"
#include "platform/db/Query.h"
#include "platform/db/TableOps.h"
#include "practice/tests/PracticeFixture.h"
#include "printing/tests/PreviewText.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QRegularExpression>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>

using orv::db::Table;

// GoogleTest finds PrintTo by argument-dependent lookup, so the overloads must stand in the
// namespace that holds QString. The Qt macros open that namespace when Qt is built with one and
// expand to nothing otherwise.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &s, std::ostream *os)
{
    *os << '"' << s.toStdString() << '"';
}
// The bar keeps the items apart in a failure message, so a list of two titles prints as [File
// Number|Insured].
inline void PrintTo(const QStringList &l, std::ostream *os)
{
    *os << '[' << l.join(QStringLiteral("|")).toStdString() << ']';
}
QT_END_NAMESPACE

namespace {

// A catalogue of one group of claim-row fields and one of money, with a field of kind 4
// and one outside this edition that are never offered.
void writeCatalogue(const QString &root)
{
    // Both tables are emptied first, so the row positions and counts the tests rely on come from
    // the rows below alone.
    orv::db::emptyTable(root, QStringLiteral("RFGROUPS.DB"));
    orv::db::emptyTable(root, QStringLiteral("RPTFIELD.DB"));
    ClaimFolderFixture::appendRow(root, QStringLiteral("RFGROUPS.DB"),
                                  {{"GroupName", QStringLiteral("Claim")}, {"QWTGroup", 1}, {"InKVW", true}});
    ClaimFolderFixture::appendRow(root, QStringLiteral("RFGROUPS.DB"),
                                  {{"GroupName", QStringLiteral("Figures")}, {"QWTGroup", 2}, {"InKVW", true}});
    // Only the rows with kind 1 and inKvw true are offered. Group 1 therefore shows three fields,
    // at positions 0 File Number, 1 Insured and 2 Loss, and group 2 shows one. The tests address
    // fields by these positions, so a new offered row must go after the existing ones of its
    // group.
    const struct {
        int group, order;
        const char *name, *field, *type;
        int kind, justify;
        bool inKvw;
    } fields[] = {
        {1, 1, "File Number", "ClaimNumber", "ALPHA", 1, 1, true},
        {1, 2, "Insured", "Primary Ins Last Name", "ALPHA", 1, 2, true},
        {1, 3, "Loss", "DateOfLoss", "DATE", 1, 0, true},
        {1, 4, "Hidden kind", "PolicyNumber", "ALPHA", 4, 1, true},
        {1, 5, "Other edition", "Carrier", "ALPHA", 1, 1, false},
        {2, 1, "Billed Amount", "Billed", "CURRENCY", 1, 2, true},
    };
    // FieldCode takes the first 16 characters of the database field name, so "Primary Ins Last
    // Name" becomes "Primary Ins Last". DatabaseField keeps the full name.
    for (const auto &f : fields)
        ClaimFolderFixture::appendRow(root, QStringLiteral("RPTFIELD.DB"),
                                      {{"QWTGroup", f.group},
                                       {"QWTOrder", f.order},
                                       {"FieldCode", QLatin1String(f.field).left(16)},
                                       {"FieldName", QLatin1String(f.name)},
                                       {"DatabaseField", QLatin1String(f.field)},
                                       {"DatabaseFieldType", QLatin1String(f.type)},
                                       {"FieldKind", f.kind},
                                       {"Justify", f.justify},
                                       {"Record", 3},
                                       {"InKVW", f.inKvw}});
}

// Lists the titles in table order. The walk moves the current record, and the buttons and later
// field reads work on that record, so the position is saved and put back.
QStringList columnTitles(TForm_MTAdHoc &form)
{
    QStringList out;
    Table *c = form.Columns();
    const auto at = c->bookmark();
    for (c->first(); !c->eof(); c->next())
        out << c->fieldByName(QStringLiteral("ColTitle"))->asString();
    // The walk ends past the last row. Without this step a following check such as the one on
    // Order would no longer read the column the form had made current.
    if (c->bookmarkValid(at))
        c->gotoBookmark(at);
    return out;
}

// Adds the fields at `rows` of the group `group` (0-based list position).
void addFields(TForm_MTAdHoc &form, int group, std::initializer_list<int> rows)
{
    // The position is counted from the first group, wherever an earlier step left the table.
    // Moving to the group also changes which fields the grid lists, so this comes before the rows
    // are selected.
    form.Groups()->first();
    form.Groups()->moveBy(group);
    auto *model = form.FieldGrid->gridModel();
    // Rows still selected from an earlier call would otherwise be added a second time.
    model->clearSelection();
    for (int r : rows)
        model->selectRow(r);
    form.SB_Add->click();
}

} // namespace

// Fixture with four claims in drawer 1 and one in the trash. The drawer claims are billed 10, 20,
// 30 and 40, which gives the total of 100 and the average of 25 that the summary test expects.
class ManagementReportTest : public PracticeFixture {
public:
    void SetUp() override
    {
        PracticeFixture::SetUp();
        FolderTable->cancel();
        writeCatalogue(root);
        // Claim 1 is changed rather than added. The quote in its insured name is there for the
        // filter test, which must find the name and store it unharmed.
        setClaimRow(1, {{"Billed", 10.0}, {"Primary Ins Last Name", QStringLiteral("O'Brien")},
                        {"DateOfLoss", QDate(2026, 1, 5)}});
        const char *names[] = {"smith", "Jones", "Adams"};
        // Gives F-2 smith 20.00 on 1 February, F-3 Jones 30.00 on 1 March and F-4 Adams 40.00 on 1
        // April. Creation order and name order differ, so a sort by name shows.
        for (int i = 0; i < 3; ++i)
            appendRow(root, QStringLiteral("Claims.db"),
                      {{"ClaimId", i + 2},
                       {"BoxID", 1},
                       {"ClaimNumber", QStringLiteral("F-%1").arg(i + 2)},
                       {"Primary Ins Last Name", QLatin1String(names[i])},
                       {"Billed", 20.0 + 10 * i},
                       {"DateOfLoss", QDate(2026, 2 + i, 1)}});
        // BoxID -400 puts this claim in the trash. Its 99.00 and its number F-T must not turn up
        // in anything limited to the drawer.
        appendRow(root, QStringLiteral("Claims.db"),
                  {{"ClaimId", 9}, {"BoxID", -400}, {"ClaimNumber", QStringLiteral("F-T")}, {"Billed", 99.0}});
    }
    // Runs the form's print to the preview; the text of its pages.
    static QString printed(TForm_MTAdHoc &form, int *pageCount = nullptr)
    {
        // The print button is clicked inside the callback, so the pages it produces are caught by
        // the preview.
        const auto pages = PreviewPages(*form.ReportSystem1, [&form] { form.SB_Print->click(); });
        if (pageCount)
            *pageCount = pages ? pages->pageCount() : 0;
        // No pages give an empty text, on which a check that some word is absent passes by itself.
        // Pair such a check with one for a text that must be there.
        return pages ? orv::report::pagesAsText(*pages) : QString();
    }
    // Acts as a user typing the width. QLineEdit::setText does not emit textEdited, so the signal
    // is raised by hand. The warning about a narrow column belongs to editingFinished, which the
    // caller emits separately.
    static void setWidth(TForm_MTAdHoc &form, double width)
    {
        const QString t = QString::number(width, 'f', 2);
        form.EWidth->setText(t);
        Q_EMIT form.EWidth->textEdited(t);
    }
    // Answers the name dialog: picks `pick` from its list or types `typed`.
    static orv::controls::ModalRunner nameDialog(QString typed, QString pick = QString(), QString *caption = nullptr,
                                                 QString *message2 = nullptr)
    {
        // The lambda copies the pointers, not the strings, so `caption` and `message2` must
        // outlive the runner. A dialog of another type is rejected, which lets the click return
        // instead of waiting for an answer.
        return [=](QDialog &d) {
            auto *list = qobject_cast<TListSaveForm *>(&d);
            if (!list)
                return int(QDialog::Rejected);
            if (caption)
                *caption = list->windowTitle();
            if (message2)
                *message2 = list->Message2->text();
            // A `pick` wins over `typed`. With both empty, the name is set to an empty text, which
            // is how the refusal of an unnamed report is tested.
            if (!pick.isEmpty())
                list->cb->setCurrentIndex(list->cb->findText(pick));
            else
                list->cb->setEditText(typed);
            return int(QDialog::Accepted);
        };
    }
};

TEST_F(ManagementReportTest, OpensEmptyOnTheCurrentDrawerWithTheOfferedFields)
{
    TForm_MTAdHoc form(nullptr);
    EXPECT_EQ(form.windowTitle(), "Management Report Generator");
    // Columns being edited are kept under a group number above the stored range, so they cannot be
    // mistaken for those of a stored report.
    EXPECT_GT(form.WorkingGroup(), kLastStoredGroup);
    EXPECT_EQ(form.ColumnCount(), 0);
    EXPECT_FALSE(form.GBProperties->isEnabled());
    EXPECT_EQ(form.CBSort1->currentText(), "Order Created");
    EXPECT_EQ(form.CBSort2->currentText(), "");
    EXPECT_TRUE(form.RBDrawer->isChecked());
    EXPECT_EQ(form.SelectionText(), "Mine");
    EXPECT_EQ(form.ClaimList()->recordCount(), 4);
    EXPECT_EQ(form.LStatus->text(), "No Query Active");
    EXPECT_FALSE(form.Modified());
    // Neither the kind-4 field nor the other edition's field is offered.
    QStringList offered;
    // Fields() follows the current record of Groups(), so this walk sees the first group only.
    // Moving to the next group leaves the single money field.
    for (form.Fields()->first(); !form.Fields()->eof(); form.Fields()->next())
        offered << form.Fields()->fieldByName(QStringLiteral("FieldName"))->asString();
    EXPECT_EQ(offered, QStringList({"File Number", "Insured", "Loss"}));
    form.Groups()->next();
    EXPECT_EQ(form.Fields()->recordCount(), 1);
    // The selections and their claims.
    const std::pair<QRadioButton *, int> choices[] = {{form.RBAll, 5}, {form.RBTrash, 1}, {form.RBInbox, 0},
                                                      {form.RBDrawer, 4}};
    // The drawer button comes last because it is already checked when the form opens; after the
    // trash and the inbox its click is a real change of selection.
    for (const auto &[button, count] : choices) {
        button->click();
        EXPECT_EQ(form.ClaimList()->recordCount(), count) << button->objectName().toStdString();
    }
    EXPECT_TRUE(form.Modified());
    form.RBTrash->click();
    EXPECT_EQ(form.LUDrawer->placeholderText(), "Trash Files");
    EXPECT_FALSE(form.LUDrawer->isEnabled());
    // Sorted without regard to case.
    form.RBDrawer->click();
    form.CBSort1->setCurrentIndex(8); // "Insured Name"
    QStringList insured;
    for (form.ClaimList()->first(); !form.ClaimList()->eof(); form.ClaimList()->next())
        insured << form.ClaimList()->fieldByName(QStringLiteral("Primary Ins Last Name"))->asString();
    EXPECT_EQ(insured, QStringList({"Adams", "Jones", "O'Brien", "smith"}));
}

TEST_F(ManagementReportTest, AddingMovingAndRemovingColumns)
{
    TForm_MTAdHoc form(nullptr);
    addFields(form, 0, {0, 1});
    EXPECT_EQ(form.ColumnCount(), 2);
    EXPECT_TRUE(form.GBProperties->isEnabled());
    EXPECT_TRUE(form.Modified());
    Table *c = form.Columns();
    ASSERT_EQ(columnTitles(form), QStringList({"File Number", "Insured"}));
    // New columns are numbered in steps of 10, here 10 and 20, which leaves room to put one
    // between them.
    c->first();
    EXPECT_DOUBLE_EQ(c->fieldByName("Order")->asFloat(), 10);
    EXPECT_EQ(c->fieldByName("Justify")->asInteger(), 1);
    EXPECT_EQ(c->fieldByName("Record")->asInteger(), 3);
    EXPECT_EQ(c->fieldByName("DatabaseField")->asString(), "ClaimNumber");
    c->next();
    EXPECT_DOUBLE_EQ(c->fieldByName("Order")->asFloat(), 20);
    EXPECT_EQ(c->fieldByName("Justify")->asInteger(), 2);
    // A field added after the first column goes between the two.
    c->first();
    // The current column has Order 10 and the next one 20, so the new one gets the middle value
    // 15. It also becomes the current column, which is why Order can be read below without moving.
    addFields(form, 0, {2});
    EXPECT_EQ(columnTitles(form), QStringList({"File Number", "Loss", "Insured"}));
    EXPECT_DOUBLE_EQ(c->fieldByName("Order")->asFloat(), 15);
    // Move down, then up; at the ends nothing moves.
    form.SB_Down->click();
    EXPECT_EQ(columnTitles(form), QStringList({"File Number", "Insured", "Loss"}));
    // The current record follows the moved column, so a second click would move the same column
    // again.
    EXPECT_EQ(c->fieldByName("ColTitle")->asString(), "Loss");
    form.SB_Down->click();
    EXPECT_EQ(columnTitles(form), QStringList({"File Number", "Insured", "Loss"}));
    c->first();
    form.SB_Up->click();
    EXPECT_EQ(columnTitles(form), QStringList({"File Number", "Insured", "Loss"}));
    c->last();
    form.SB_Up->click();
    EXPECT_EQ(columnTitles(form), QStringList({"File Number", "Loss", "Insured"}));
    // Remove the picked columns, then the current one.
    auto *model = form.ColumnGrid->gridModel();
    // Rows 0 and 2 are File Number and Insured. Selected rows take precedence over the current
    // one; with nothing selected, the next click removes the current column.
    model->selectRow(0);
    model->selectRow(2);
    form.SB_Remove->click();
    EXPECT_EQ(columnTitles(form), QStringList({"Loss"}));
    form.SB_Remove->click();
    EXPECT_EQ(form.ColumnCount(), 0);
    EXPECT_FALSE(form.GBProperties->isEnabled());
    EXPECT_EQ(form.LWidth->text(), "Column Width");
    addFields(form, 0, {0, 1, 2});
    form.SB_Clear->click();
    EXPECT_EQ(form.ColumnCount(), 0);
}

TEST_F(ManagementReportTest, WidthMinimumsAndTheHint)
{
    TForm_MTAdHoc form(nullptr);
    addFields(form, 0, {2}); // "Loss", a date with a short title
    Table *c = form.Columns();
    // The short title asks for less than a date needs, so the date minimum of 0.72 decides.
    EXPECT_DOUBLE_EQ(c->fieldByName("DisplayWidth")->asFloat(), 0.72);
    EXPECT_FALSE(form.CBRunTotal->isEnabled());
    form.Groups()->next();
    addFields(form, 1, {0}); // "Billed Amount", money
    EXPECT_GE(c->fieldByName("DisplayWidth")->asFloat(), 1.18);
    // Totals and averages are offered for the money column, while the date column above leaves the
    // box disabled.
    EXPECT_TRUE(form.CBRunTotal->isEnabled());
    EXPECT_TRUE(form.CBRunAvg->isEnabled());
    const double minimum = AdHocMinimumWidth("Billed Amount", "CURRENCY");
    EXPECT_EQ(form.LWidth->text(), "Column Width " + QString::number(minimum, 'f', 2));
    EXPECT_TRUE(form.LWidth->styleSheet().contains("black"));
    // A long title asks for more than the column has: the hint turns red.
    const QString title = "A long title for the money";
    // A new title raises the recommended minimum but does not widen the column, so the hint
    // compares the old width with a larger need.
    form.EColTitle->setText(title);
    Q_EMIT form.EColTitle->textEdited(title);
    EXPECT_EQ(c->fieldByName("ColTitle")->asString(), title);
    EXPECT_TRUE(form.LWidth->styleSheet().contains("red"));
    rec->clear();
    setWidth(form, 1.0);
    Q_EMIT form.EWidth->editingFinished();
    EXPECT_EQ(rec->texts(), QStringList({"Column width is less then recommended minimum."}));
    // The message is advice only: the narrow width of 1.0 stays in the column.
    EXPECT_DOUBLE_EQ(c->fieldByName("DisplayWidth")->asFloat(), 1.0);
    setWidth(form, 5.0);
    rec->clear();
    Q_EMIT form.EWidth->editingFinished();
    EXPECT_TRUE(rec->texts().isEmpty());
    EXPECT_TRUE(form.LWidth->styleSheet().contains("black"));
    // A width below the minimum of its type is raised to it, 0.1 to 0.72 for a date and 0.5 to
    // 1.18 for money. The type name is matched without regard to case.
    EXPECT_DOUBLE_EQ(AdHocColumnWidth(0.1, "date"), 0.72);
    EXPECT_DOUBLE_EQ(AdHocColumnWidth(0.5, "Currency"), 1.18);
    EXPECT_DOUBLE_EQ(AdHocColumnWidth(1.234, "ALPHA"), 1.38);
}

TEST_F(ManagementReportTest, StoreAndRecallKeepSortNameColumnsAndFilter)
{
    // The first code gives the leading sort keys and the second the ones after them: 8 the three
    // parts of the insured's name, 6 the date of loss.
    EXPECT_EQ(AdHocSortFields(8, 6), "Primary Ins Last Name;Primary Ins First Name;Primary Ins Initial;DateOfLoss");
    {
        TForm_MTAdHoc form(nullptr);
        addFields(form, 0, {0, 1});
        form.EReportName->setText("Open files");
        form.CBSort1->setCurrentIndex(8);  // "Insured Name"
        form.CBSort2->setCurrentIndex(6);  // "Date of Loss"
        // Both choices share one number, with the second sort in the upper byte: 256 * 6 + 8 =
        // 1544, the value found in SortBy further down.
        EXPECT_EQ(form.SortCode(), 256 * 6 + 8);
        // A filter on the insured, holding a quote.
        {
            orv::controls::ScopedModalRunner runner([](QDialog &d) {
                auto *f = qobject_cast<orv::dataui::FilterDialog *>(&d);
                if (!f)
                    return int(QDialog::Rejected);
                const auto items = f->FieldList->findItems("Insured", Qt::MatchExactly);
                f->FieldList->setCurrentItem(items.value(0));
                f->MatchType->setCurrentIndex(orv::dataui::fmExact);
                f->FilterValue->setText("O'Brien");
                f->accept();
                // result() is an int, so the rejecting return above needs its cast for the lambda
                // to have one return type.
                return f->result();
            });
            form.SB_SetFilter->click();
        }
        EXPECT_EQ(form.LStatus->text(), "Query Active !");
        EXPECT_EQ(form.ClaimQuery()->recordCount(), 1);
        QString caption, message;
        {
            // No report is stored yet, so the prompt is just "Report."; the second store finds a
            // name to offer and the prompt mentions the list.
            orv::controls::ScopedModalRunner runner(nameDialog("Mine", QString(), &caption, &message));
            form.SB_Store->click();
        }
        EXPECT_EQ(caption, "Management Report Save");
        EXPECT_EQ(message, "Report.");
        EXPECT_FALSE(form.Modified());
        // Stored again under the name picked from the list: one header still.
        {
            orv::controls::ScopedModalRunner runner(nameDialog(QString(), "Mine", nullptr, &message));
            form.SB_Store->click();
        }
        EXPECT_EQ(message, "Report, or choose one from the list.");
        Table headers(root, QStringLiteral("MTADHOCS.DB"));
        headers.open();
        // Limits the count to the groups of stored reports.
        headers.setRange({kFirstStoredGroup}, {kLastStoredGroup});
        ASSERT_EQ(headers.recordCount(), 1);
        EXPECT_EQ(headers.fieldByName("SortBy")->asInteger(), 1544);
        EXPECT_EQ(headers.fieldByName("BoxType")->asInteger(), asDrawer);
        EXPECT_EQ(headers.fieldByName("BoxName")->asString(), "Mine");
        EXPECT_EQ(headers.fieldByName("ReportName")->asString(), "Open files");
        const int group = headers.fieldByName("GroupNum")->asInteger();
        EXPECT_GE(group, kFirstStoredGroup);
        EXPECT_LE(group, kLastStoredGroup);
        Table filters(root, QStringLiteral("MTADHOCF.DB"));
        filters.open();
        ASSERT_EQ(filters.recordCount(), 1);
        EXPECT_EQ(filters.fieldByName("FilterValue")->asString(), "O'Brien");
        // The filter row carries the group number of its header, which is how a recall finds the
        // filter again.
        EXPECT_EQ(filters.fieldByName("GroupNum")->asInteger(), group);
    }
    // The form's working columns went with it; the stored ones stay.
    Table columns(root, QStringLiteral("MTADHOCD.DB"));
    columns.open();
    // Two rows are the stored copy. The form had two more under its working group, and those were
    // removed when it was destroyed at the end of the block.
    EXPECT_EQ(columns.recordCount(), 2);
    TForm_MTAdHoc form(nullptr);
    QString caption;
    {
        orv::controls::ScopedModalRunner runner(nameDialog(QString(), "Mine", &caption));
        form.SB_Recall->click();
    }
    EXPECT_EQ(caption, "Management Report Recall");
    EXPECT_EQ(form.CBSort1->currentText(), "Insured Name");
    EXPECT_EQ(form.CBSort2->currentText(), "Date of Loss");
    EXPECT_EQ(form.EReportName->text(), "Open files");
    EXPECT_EQ(columnTitles(form), QStringList({"File Number", "Insured"}));
    EXPECT_EQ(form.ColumnCount(), 2);
    EXPECT_EQ(form.LStatus->text(), "Query Active !");
    EXPECT_EQ(form.ClaimQuery()->recordCount(), 1);
    // Recalling sets the sort, name, columns and filter, yet the form counts as unchanged
    // afterwards.
    EXPECT_FALSE(form.Modified());
    form.SB_ClearFilter->click();
    EXPECT_EQ(form.LStatus->text(), "No Query Active");
    EXPECT_EQ(form.ClaimQuery()->recordCount(), 4);
    // Delete asks, then takes the header, the columns and the filter.
    rec->pushAnswer(orv::mrYes);
    {
        orv::controls::ScopedModalRunner runner(nameDialog(QString(), "Mine", &caption));
        form.SB_Delete->click();
    }
    EXPECT_EQ(caption, "Management Report Delete");
    EXPECT_TRUE(rec->texts().contains("Delete [Mine]"));
    Table headers(root, QStringLiteral("MTADHOCS.DB"));
    headers.open();
    headers.setRange({kFirstStoredGroup}, {kLastStoredGroup});
    EXPECT_EQ(headers.recordCount(), 0);
    // The rows were deleted through another table object, so this one is read again. Stored and
    // working copies made four rows; the two stored ones are gone.
    columns.refresh();
    EXPECT_EQ(columns.recordCount(), 2); // the open form's own two
}

TEST_F(ManagementReportTest, AnEmptyNameIsRefusedAndADeletedDrawerIsReported)
{
    appendRow(root, QStringLiteral("Boxes.db"), {{"BoxID", 5}, {"BoxName", QStringLiteral("Gone")}});
    TForm_MTAdHoc form(nullptr);
    addFields(form, 0, {0});
    {
        orv::controls::ScopedModalRunner runner(nameDialog(""));
        form.SB_Store->click();
    }
    EXPECT_EQ(rec->texts(), QStringList({"Management Reports Must Be Named."}));
    Table headers(root, QStringLiteral("MTADHOCS.DB"));
    headers.open();
    EXPECT_EQ(headers.recordCount(), 0);
    // Stored on the drawer "Gone", which is then deleted.
    form.LUDrawer->setCurrentIndex(form.LUDrawer->findText("Gone"));
    // setCurrentIndex does not emit activated, which Qt keeps for a choice made by the user, so
    // the signal is raised by hand to make the form switch drawers.
    Q_EMIT form.LUDrawer->activated(form.LUDrawer->currentIndex());
    EXPECT_EQ(form.ClaimList()->recordCount(), 0);
    {
        orv::controls::ScopedModalRunner runner(nameDialog("On Gone"));
        form.SB_Store->click();
    }
    ASSERT_TRUE(form.Columns() && headers.active());
    Table boxes(root, QStringLiteral("Boxes.db"));
    boxes.open();
    // The drawer goes after the report was stored on it, so the header still refers to it when the
    // other form recalls the report.
    ASSERT_TRUE(boxes.locate("BoxID", {5}));
    boxes.deleteRecord();
    rec->clear();
    TForm_MTAdHoc other(nullptr);
    {
        orv::controls::ScopedModalRunner runner(nameDialog(QString(), "On Gone"));
        other.SB_Recall->click();
    }
    EXPECT_EQ(rec->texts(), QStringList({"Saved drawer no longer exists."}));
    EXPECT_TRUE(other.RBDrawer->isChecked());
    // The recall falls back to the first drawer in the list and the selection text follows it.
    EXPECT_EQ(other.LUDrawer->currentIndex(), 0);
    EXPECT_EQ(other.SelectionText(), other.LUDrawer->itemText(0));
}

TEST_F(ManagementReportTest, TheCloseQuestionOnlyWhenNeeded)
{
    {
        TForm_MTAdHoc form(nullptr);
        form.done(orv::mrOk);
        EXPECT_TRUE(rec->texts().isEmpty());
    }
    {
        // Modified but nothing to keep: no question either.
        TForm_MTAdHoc form(nullptr);
        // Choosing another selection marks the form as modified, but without columns there is no
        // report to lose.
        form.RBAll->click();
        form.done(orv::mrOk);
        EXPECT_TRUE(rec->texts().isEmpty());
    }
    TForm_MTAdHoc form(nullptr);
    addFields(form, 0, {0});
    rec->pushAnswer(orv::mrNo);
    form.done(orv::mrOk);
    // Stops the test if no question was asked, since first() must not be called on an empty list.
    ASSERT_EQ(rec->texts().size(), 1);
    EXPECT_TRUE(rec->texts().first().startsWith("If you have not previously SAVED"));
}

TEST_F(ManagementReportTest, TwoFormsOpenAtOnceKeepTheirOwnColumns)
{
    TForm_MTAdHoc first(nullptr);
    TForm_MTAdHoc second(nullptr);
    // Both forms write to the same column table, so different group numbers are what keeps their
    // columns apart.
    EXPECT_NE(first.WorkingGroup(), second.WorkingGroup());
    addFields(first, 0, {0, 1});
    addFields(second, 0, {2});
    // Each form has its own table object; the refresh makes it read rows as they stand after the
    // other form's changes.
    second.Columns()->refresh();
    first.Columns()->refresh();
    EXPECT_EQ(columnTitles(first), QStringList({"File Number", "Insured"}));
    EXPECT_EQ(columnTitles(second), QStringList({"Loss"}));
    // Clearing must take the rows of this form's group only, so the first form still has its two
    // columns.
    second.SB_Clear->click();
    first.Columns()->refresh();
    EXPECT_EQ(first.ColumnCount(), 2);
    EXPECT_EQ(columnTitles(first).size(), 2);
    const QString text = printed(first);
    EXPECT_TRUE(text.contains("File Number")) << text.toStdString();
    EXPECT_FALSE(text.contains("Loss"));
}

// A form that ended without closing (a crash, a kill) leaves its working group; the next
// form to open takes it away, but not the group of a form that is still open.
TEST_F(ManagementReportTest, AnOpeningFormSweepsTheWorkingGroupsNoOpenFormHolds)
{
    // Opens the table anew for each count, so changes made by the forms in between are seen.
    const auto groupRows = [this](int group) {
        Table t(root, QStringLiteral("MTADHOCD.DB"));
        t.open();
        int n = 0;
        for (t.first(); !t.eof(); t.next())
            n += t.fieldByName(QStringLiteral("GroupNum"))->asInteger() == group ? 1 : 0;
        return n;
    };
    TForm_MTAdHoc held(nullptr);
    addFields(held, 0, {0, 1});
    // Far enough from the held group that neither form in this test uses it, yet still above the
    // stored range.
    const int left = held.WorkingGroup() + 500;
    for (const char *title : {"Left 1", "Left 2"})
        appendRow(root, QStringLiteral("MTADHOCD.DB"), {{"GroupNum", left}, {"ColTitle", QLatin1String(title)}});
    // A stored report's group is not a working group.
    appendRow(root, QStringLiteral("MTADHOCD.DB"), {{"GroupNum", 7}, {"ColTitle", QStringLiteral("Stored")}});
    ASSERT_EQ(groupRows(left), 2);
    // The sweep happens while the form is being made, so the leftover rows have to exist before
    // this line. Of the three groups in the table only the leftover one goes: the held group
    // belongs to an open form and group 7 lies in the stored range.
    TForm_MTAdHoc opening(nullptr);
    EXPECT_TRUE(rec->texts().isEmpty()) << rec->texts().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(groupRows(left), 0);
    EXPECT_EQ(groupRows(held.WorkingGroup()), 2);
    EXPECT_EQ(groupRows(7), 1);
    held.Columns()->refresh();
    EXPECT_EQ(columnTitles(held), QStringList({"File Number", "Insured"}));
}

TEST_F(ManagementReportTest, PrintoutInOneBandWithTheHeaderAndFooter)
{
    // The organisation name and the maker's line are settings of the installation.
    orv::test::TempDir settingsDir;
    SetWorkstationSettingsFile(settingsDir.file("Workstation.ini"));
    // The settings file is global to the process, so it is reset even when the test ends early.
    // The guard is declared after the temporary directory and therefore runs before that directory
    // is removed.
    const auto restore = qScopeGuard([] { SetWorkstationSettingsFile(QString()); });
    {
        orv::IniFile ini = WorkstationSettings();
        ini.writeString("Installation", "OrganisationName", "Acme Adjusters");
        ini.writeString("Installation", "MakerNameLine", "Made by the test maker");
    }
    TForm_MTAdHoc form(nullptr);
    addFields(form, 0, {0, 1});
    form.EReportName->setText("Files");
    int pages = 0;
    const QString text = printed(form, &pages);
    EXPECT_EQ(form.ReportSystem1->DefaultName, "Mgr Report");
    EXPECT_EQ(pages, 1);
    for (const char *s : {"Date:", "Drawer:", "Mine", "Source:", "Acme Adjusters", "Made by the test maker", "# Claims:",
                          "Files", "Form MGMT-1/", "Page: 1",
                          "File Number", "Insured", "F-1", "F-4", "O'Brien"})
        EXPECT_TRUE(text.contains(QLatin1String(s))) << s << "\n" << text.toStdString();
    // Two columns fit in one band, so there is no continuation title. The trash claim lies outside
    // the drawer, and no column asks for a total or average, so the summary is left out as well.
    EXPECT_FALSE(text.contains("(Cont.)"));
    EXPECT_FALSE(text.contains("F-T"));
    EXPECT_FALSE(text.contains("Summary of Totals and Averages"));
    // In "Order Created" order.
    EXPECT_LT(text.indexOf("F-1"), text.indexOf("F-2"));
    EXPECT_LT(text.indexOf("F-3"), text.indexOf("F-4"));
}

TEST_F(ManagementReportTest, ColumnsWiderThanThePagePrintInBands)
{
    TForm_MTAdHoc form(nullptr);
    addFields(form, 0, {0, 1, 2});
    Table *c = form.Columns();
    // Three columns of 3.0 make 9.0, more than the page holds. The first two, 6.0 together, share
    // the first band and Loss goes to the second.
    for (c->first(); !c->eof(); c->next()) {
        c->edit();
        c->fieldByName("DisplayWidth")->setAsFloat(3.0);
        c->post();
    }
    form.EReportName->setText("Wide");
    int pages = 0;
    const QString text = printed(form, &pages);
    EXPECT_EQ(pages, 2);
    EXPECT_EQ(text.count("Wide (Cont.)"), 1) << text.toStdString();
    // The claims are listed again in the second band, under the third column.
    const int cont = text.indexOf("Wide (Cont.)");
    EXPECT_LT(text.indexOf("F-2"), cont);
    EXPECT_GT(text.indexOf("Loss"), cont);
    // The dates of F-2 and F-4 stand only in the Loss column, so finding them after the
    // continuation title shows that the second band lists the claims again.
    EXPECT_GT(text.indexOf(orv::controls::DateToText(QDate(2026, 2, 1))), cont);
    EXPECT_GT(text.indexOf(orv::controls::DateToText(QDate(2026, 4, 1))), cont);
    // A column wider than the page prints alone in its band, cut to the page, and the
    // others follow: no endless pages.
    c->first();
    c->edit();
    c->fieldByName("DisplayWidth")->setAsFloat(12.0);
    c->post();
    const QString wide = printed(form, &pages);
    // The 12.0 column fills the first band alone, and the other two, 6.0 together, fit in the
    // second. That makes two pages again.
    EXPECT_EQ(pages, 2);
    const int wideCont = wide.indexOf("Wide (Cont.)");
    EXPECT_LT(wide.indexOf("F-2"), wideCont);
    EXPECT_LT(wide.indexOf("File Number"), wideCont);
    EXPECT_GT(wide.indexOf("Insured"), wideCont);
    EXPECT_GT(wide.indexOf("smith"), wideCont);
    EXPECT_GT(wide.indexOf("Loss"), wideCont);
}

TEST_F(ManagementReportTest, AFilterThatExcludesEveryClaimPrintsNoRows)
{
    TForm_MTAdHoc form(nullptr);
    addFields(form, 0, {0});
    {
        orv::controls::ScopedModalRunner runner([](QDialog &d) {
            auto *f = qobject_cast<orv::dataui::FilterDialog *>(&d);
            if (!f)
                return int(QDialog::Rejected);
            f->FieldList->setCurrentItem(f->FieldList->findItems("File Number", Qt::MatchExactly).value(0));
            f->FilterValue->setText("nothing%");
            f->accept();
            return f->result();
        });
        form.SB_SetFilter->click();
    }
    const QString text = printed(form);
    EXPECT_TRUE(text.contains("# Claims:")) << text.toStdString();
    EXPECT_TRUE(text.contains("File Number"));
    EXPECT_FALSE(text.contains("F-1"));
    // The gap between label and number depends on the page layout, so it is matched as any run of
    // white space.
    QRegularExpression count("# Claims:\\s+0");
    EXPECT_TRUE(count.match(text).hasMatch()) << text.toStdString();
}

TEST_F(ManagementReportTest, TheSummaryOfTotalsAndAverages)
{
    TForm_MTAdHoc form(nullptr);
    form.Groups()->next();
    addFields(form, 1, {0});
    // The check boxes write to the current column, which is the money column just added.
    form.CBRunTotal->click();
    form.CBRunAvg->click();
    Table *c = form.Columns();
    EXPECT_TRUE(c->fieldByName("RunTotal")->asBoolean());
    const QString text = printed(form);
    EXPECT_TRUE(text.contains("Summary of Totals and Averages")) << text.toStdString();
    // The four drawer claims give 10 + 20 + 30 + 40 = 100 and 100 / 4 = 25. The 99.00 in the trash
    // would change both.
    for (const char *s : {"Field Name", "Total", "Average", "$100.00", "$25.00"})
        EXPECT_TRUE(text.contains(QLatin1String(s))) << s;
    // Average only: the total stays empty.
    form.CBRunTotal->click();
    const QString average = printed(form);
    EXPECT_TRUE(average.contains("$25.00"));
    // No single claim is billed 100.00, so this amount could only come from the total.
    EXPECT_FALSE(average.contains("$100.00"));
}
