/*
 * Checks record filters, and the dialog that edits them, on a memory table of four rows. One test
 * applies a filter for each case and compares the names still reached by walking the table. The
 * other works the dialog's widgets directly without running it modally, then applies the filter it
 * hands back. Input the dialog cannot read keeps it from being accepted, and a field left empty
 * gives no condition.
 */
#include "platform/dataui/FilterDialog.h"

#include "platform/core/MessageService.h"
#include "platform/db/MemTable.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <gtest/gtest.h>

using namespace orv::db;
using namespace orv::dataui;

namespace {

// Rows with a text, a number and a date field.
class FilterDialogTest : public ::testing::Test {
protected:
    MemTable rows;

    void SetUp() override
    {
        rows.addField(QStringLiteral("Name"), FieldType::Alpha, 30);
        rows.addField(QStringLiteral("Amount"), FieldType::Money);
        rows.addField(QStringLiteral("Loss"), FieldType::Date);
        rows.open();
        // Smith and smithers differ in the case of their first letter, which separates the
        // case-sensitive cases from the others, and O'Brien brings a quote into the values.
        const struct {
            const char *name;
            double amount;
            QDate loss;
        } data[] = {{"O'Brien", 10, {2026, 1, 5}},
                    {"Smith", 20.5, {2026, 2, 1}},
                    {"smithers", 30, {2026, 3, 1}},
                    {"Jones", 40, {}}};
        for (const auto &d : data) {
            rows.append();
            rows.fieldByName(QStringLiteral("Name"))->setAsString(QLatin1String(d.name));
            rows.fieldByName(QStringLiteral("Amount"))->setAsFloat(d.amount);
            // Jones has an invalid QDate, so Loss stays blank there, and no date case below
            // expects that row.
            if (d.loss.isValid())
                rows.fieldByName(QStringLiteral("Loss"))->setAsDate(d.loss);
            rows.post();
        }
    }
    // Walks the rows the current filter lets through, in the order they were added, and leaves the
    // table at its end.
    QStringList names()
    {
        QStringList out;
        for (rows.first(); !rows.eof(); rows.next())
            out << rows.fieldByName(QStringLiteral("Name"))->asString();
        return out;
    }
};

} // namespace

TEST_F(FilterDialogTest, EachMatchTypeOnTextNumberAndDateFields)
{
    // value serves the start, anywhere, exact and end matches, min and max the range. fmNone
    // ignores a value that is filled in, so its case expects all four names.
    struct Case {
        const char *field;
        int match;
        const char *value, *min, *max;
        bool caseSensitive;
        QStringList expected;
    };
    // Ranges include their bounds, and an empty bound leaves that side open: a maximum of 30 keeps
    // 10, 20.5 and 30. From J to Smith, smithers sorts after the upper bound and drops out. A %
    // stands for any run of characters, so "s%s" finds smithers but not Smith, which has no second
    // s. Numbers may be typed as money, dates are read month first with a two- or four-digit year,
    // and a start match on a date compares its text, where March begins with 03.
    const Case cases[] = {
        {"Name", fmStart, "smith", "", "", false, {"Smith", "smithers"}},
        {"Name", fmStart, "smith", "", "", true, {"smithers"}},
        {"Name", fmAnywhere, "ITH", "", "", false, {"Smith", "smithers"}},
        {"Name", fmExact, "smith", "", "", false, {"Smith"}},
        {"Name", fmEnd, "s", "", "", false, {"smithers", "Jones"}},
        {"Name", fmStart, "s%s", "", "", false, {"smithers"}},
        {"Name", fmExact, "O'Brien", "", "", true, {"O'Brien"}},     // a quote as typed
        {"Name", fmAnywhere, "'", "", "", false, {"O'Brien"}},
        {"Name", fmAnywhere, "(", "", "", false, {}},                 // no pattern syntax
        {"Name", fmRange, "", "J", "Smith", false, {"O'Brien", "Smith", "Jones"}},
        {"Name", fmNone, "smith", "", "", false, {"O'Brien", "Smith", "smithers", "Jones"}},
        {"Amount", fmExact, "$20.50", "", "", false, {"Smith"}},
        {"Amount", fmRange, "", "20", "", false, {"Smith", "smithers", "Jones"}},
        {"Amount", fmRange, "", "", "30", false, {"O'Brien", "Smith", "smithers"}},
        {"Amount", fmRange, "", "15", "35", false, {"Smith", "smithers"}},
        {"Loss", fmExact, "2/1/2026", "", "", false, {"Smith"}},
        {"Loss", fmExact, "02/01/26", "", "", false, {"Smith"}},
        {"Loss", fmRange, "", "1/15/2026", "12/31/2026", false, {"Smith", "smithers"}},
        {"Loss", fmStart, "03", "", "", false, {"smithers"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.field << " " << c.match << " " << c.value << c.min << ".." << c.max);
        RecordFilter filter;
        filter.conditions.push_back({QLatin1String(c.field), QLatin1String(c.field), c.match, QLatin1String(c.value),
                                     QLatin1String(c.min), QLatin1String(c.max), c.caseSensitive});
        // Replaces the filter of the case before, so conditions do not pile up from one pass to
        // the next.
        filter.applyTo(rows);
        EXPECT_EQ(names(), c.expected);
        EXPECT_EQ(rows.filtered(), filter.active());
    }
    // A filter without conditions lifts the last one, and all four rows are back.
    RecordFilter().applyTo(rows);
    EXPECT_EQ(names().size(), 4);
}

TEST_F(FilterDialogTest, TheDialogKeepsOneConditionPerFieldAndRefusesValuesItCannotRead)
{
    // Has to exist before the refused OK click, whose message is read back from it below.
    orv::ScopedMessageRecorder rec;
    RecordFilter start;
    start.conditions.push_back({"Name", "Insured", fmAnywhere, "mit", "", "", false});
    FilterDialog dialog(nullptr, &rows, {{"Name", "Insured"}, {"Amount", "Amount Paid"}, {"Loss", "Date of Loss"}},
                        start);
    EXPECT_EQ(dialog.windowTitle(), "Management Query Engine");
    ASSERT_EQ(dialog.FieldList->count(), 3);
    EXPECT_EQ(dialog.FieldList->item(1)->text(), "Amount Paid");
    EXPECT_EQ(dialog.FilterValue->text(), "mit");
    EXPECT_EQ(dialog.MatchType->currentIndex(), fmAnywhere);
    // A field without a condition starts at "match start"; a range on it.
    dialog.FieldList->setCurrentRow(1);
    EXPECT_EQ(dialog.MatchType->currentIndex(), fmStart);
    dialog.MatchType->setCurrentIndex(fmRange);
    // Amount is a number field, so "abc" is refused: OK gives one message and result() stays 0,
    // leaving the dialog open for a correction.
    dialog.MinValue->setText("abc");
    dialog.OKBtn->click();
    EXPECT_EQ(dialog.result(), 0);
    ASSERT_EQ(rec->texts().size(), 1);
    EXPECT_TRUE(rec->texts().first().contains("not a number")) << rec->texts().first().toStdString();
    dialog.MinValue->setText("25");
    // Changing the row keeps what was entered for the field being left: the minimum of 25 outlasts
    // the moves to Loss and back to Name.
    dialog.FieldList->setCurrentRow(2); // nothing typed: no condition for the date
    dialog.FieldList->setCurrentRow(0);
    dialog.OKBtn->click();
    EXPECT_EQ(dialog.result(), int(QDialog::Accepted));
    const RecordFilter &f = dialog.filter();
    ASSERT_EQ(f.conditions.size(), 2u);
    EXPECT_EQ(f.conditions[1].fieldName, "Amount");
    EXPECT_EQ(f.conditions[1].displayLabel, "Amount Paid");
    EXPECT_EQ(f.conditions[1].minValue, "25");
    f.applyTo(rows);
    // A row must meet both conditions: "mit" leaves Smith and smithers, and the minimum of 25 then
    // drops Smith with 20.5.
    EXPECT_EQ(names(), QStringList({"smithers"}));
    // Clear drops every condition.
    FilterDialog again(nullptr, &rows, {{"Name", "Insured"}}, f);
    again.ClearBtn->click();
    again.OKBtn->click();
    EXPECT_FALSE(again.filter().active());
}
