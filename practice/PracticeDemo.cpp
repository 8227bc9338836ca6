/*
 * Fills a data root and a sample claim with rows to demonstrate the activity, diary and management
 * report screens. Rows go in through add, which leaves the table on the new row; that is how a
 * group's number is read back and given to its dependent rows. Nothing looks for rows of an
 * earlier call, so each call appends its own set. The claim's diary files have to be copied in
 * before its diary can be opened.
 */
#include "practice/PracticeDemo.h"

#include "foundation/ClaimFiles.h"
#include "platform/db/Table.h"

#include <QDate>

#include <initializer_list>
#include <utility>

using orv::db::Table;

namespace {

using Values = std::initializer_list<std::pair<const char *, QVariant>>;

// Appends and posts one row. Fields that are not listed keep what append gave them, so a caller
// names only the values it cares about. The table must be open.
void add(Table &t, Values values)
{
    t.append();
    for (const auto &[field, value] : values)
        t.fieldByName(QLatin1String(field))->setValue(value);
    t.post();
}

} // namespace

// Writes the shared lists in the data root first, then the claim's own diary. Each block ends the
// life of its table objects before the next step starts.
void AddDemoActivityData(const QString &dataRoot, const QString &claimFolder)
{
    {
        Table actions(dataRoot, QStringLiteral("MTACTION.DB"));
        actions.open();
        add(actions, {{"Description", QStringLiteral("Telephone contact with the insured")}, {"Hours", 0.25}});
        add(actions, {{"Description", QStringLiteral("Inspection of the loss site")}, {"Hours", 2.0}, {"Miles", 36.0},
                      {"Photos", 24.0}});
        add(actions, {{"Description", QStringLiteral("Report to the carrier")}, {"Hours", 1.0},
                      {"Official Reports", 15.0}});
    }
    {
        Table groups(dataRoot, QStringLiteral("MTDIARYL.DB"));
        groups.open();
        add(groups, {{"Description", QStringLiteral("New property claim")}});
        // Sub Index is not set above, so the table supplies it; it must be read while the new
        // group is still the current row. The items below carry it to belong to this group, while
        // those with 0 stand alone.
        const int group = groups.fieldByName(QStringLiteral("Sub Index"))->asInteger();
        Table items(dataRoot, QStringLiteral("MTDIARYS.DB"));
        items.open();
        add(items, {{"Sub Index", 0}, {"Start Day", QStringLiteral("Manual")}, {"Number of Days", 7.0},
                    {"Description", QStringLiteral("Follow up on the contractor's bid")}});
        add(items, {{"Sub Index", 0}, {"Start Day", QStringLiteral("Date Inspected")}, {"Number of Days", 14.0},
                    {"Description", QStringLiteral("Send the estimate to the carrier")}});
        add(items, {{"Sub Index", group}, {"Start Day", QStringLiteral("Date Recieved")}, {"Number of Days", 1.0},
                    {"Description", QStringLiteral("Contact the insured")}});
        add(items, {{"Sub Index", group}, {"Start Day", QStringLiteral("Date Recieved")}, {"Number of Days", 3.0},
                    {"Description", QStringLiteral("Inspect the loss")}});
        add(items, {{"Sub Index", group}, {"Start Day", QStringLiteral("Date Contacted")}, {"Number of Days", 30.0},
                    {"Description", QStringLiteral("Status report to the carrier")}});
    }
    // The diary table opened below comes from this copy, so the copy has to come first.
    CopyEmptyClaimComponent(claimFolder, QStringLiteral("mtdiary.*"));
    // Taken once, so all the dates agree even if midnight passes meanwhile, and the sample looks
    // current on whatever day it is made.
    const QDate today = QDate::currentDate();
    {
        Table diary(claimFolder, QStringLiteral("MTDIARY.DB"));
        diary.open();
        // Due Date is stored and not worked out by the table, so it must match Start Date plus
        // Number of Days: today - 3 + 3 is today, and the entry was completed a day early. The
        // open entry below is due at today + 7.
        add(diary, {{"Start Day", QStringLiteral("Manual")}, {"Start Date", today.addDays(-3)}, {"Number of Days", 3.0},
                    {"Due Date", today}, {"SecIndex", 5.0}, {"Description", QStringLiteral("Inspect the loss")},
                    {"Completed", true}, {"Completed Date", today.addDays(-1)}});
        add(diary, {{"Start Day", QStringLiteral("Manual")}, {"Start Date", today}, {"Number of Days", 7.0},
                    {"Due Date", today.addDays(7)}, {"SecIndex", 10.0},
                    {"Description", QStringLiteral("Follow up on the contractor's bid")}});
    }
}

// Stores one header row and its column rows, joined by GroupNum. The column definitions are copied
// from the field catalogue RPTFIELD.DB, so that table must be filled beforehand.
void AddDemoManagementReport(const QString &dataRoot)
{
    Table headers(dataRoot, QStringLiteral("MTADHOCS.DB"));
    headers.open();
    if (headers.isEmpty())
        add(headers, {{"ReportName", QStringLiteral("AdHoc Report")}}); // number 1: below the stored range
    // SortBy packs two sort keys into one number, the first times 256 plus the second: 256 * 6 + 8
    // = 1544.
    add(headers, {{"SaveName", QStringLiteral("Sample - Claims")},
                  {"ReportName", QStringLiteral("Claims by Insured")},
                  {"SortBy", 256 * 6 + 8}, // insured name, then date of loss
                  {"BoxType", 0},
                  {"BoxName", QStringLiteral("All Drawers")}});
    // Read from the header just posted, before anything moves the table; the number ties the
    // columns to this report.
    const int group = headers.fieldByName(QStringLiteral("GroupNum"))->asInteger();
    Table catalogue(dataRoot, QStringLiteral("RPTFIELD.DB"));
    catalogue.open();
    Table columns(dataRoot, QStringLiteral("MTADHOCD.DB"));
    columns.open();
    const struct {
        const char *field, *title;
        double width;
        bool totals;
    } shown[] = {{"ClaimNumber", "File Number", 1.2, false},
                 {"Primary Ins Last Name", "Insured", 1.8, false},
                 {"DateOfLoss", "Date of Loss", 1.0, false},
                 {"TypeOfLoss", "Type of Loss", 1.3, false},
                 {"Billed", "Amount Billed", 1.3, true}};
    double order = 10;
    for (const auto &c : shown) {
        // A field the catalogue does not have is left out, and the report is stored with the
        // remaining columns.
        if (!catalogue.locate(QStringLiteral("DatabaseField;FieldKind"), {QLatin1String(c.field), 1},
                              {.caseInsensitive = true}))
            continue;
        columns.append();
        // These describe the field itself and are taken over unchanged from the located catalogue
        // row; what follows is this report's own layout.
        for (const char *name : {"UniqueIndex", "FieldCode", "FieldName", "Database", "Table", "DatabaseField",
                                 "FieldKind", "DatabaseFieldType", "DatabaseFieldSize", "MemoFieldLine", "Justify",
                                 "Record"})
            columns.fieldByName(QLatin1String(name))->setValue(catalogue.fieldByName(QLatin1String(name))->value());
        columns.fieldByName(QStringLiteral("Order"))->setAsFloat(order);
        columns.fieldByName(QStringLiteral("GroupNum"))->setAsInteger(group);
        columns.fieldByName(QStringLiteral("ColTitle"))->setAsString(QLatin1String(c.title));
        columns.fieldByName(QStringLiteral("DisplayWidth"))->setAsFloat(c.width);
        // One flag switches on both the total and the average; of the five columns only Amount
        // Billed has it.
        columns.fieldByName(QStringLiteral("RunTotal"))->setAsBoolean(c.totals);
        columns.fieldByName(QStringLiteral("RunAvg"))->setAsBoolean(c.totals);
        columns.post();
        // Raised only after a column is stored, so a skipped field leaves no gap: if the third
        // were missing, the fourth would get 30. The steps of 10 leave room to put a column
        // between two others.
        order += 10;
    }
}
