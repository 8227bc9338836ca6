/*
 * Brings the advisory table in line with the texts compiled in here. WriteStandardAdvisories walks
 * kAdvisories, looks each number up by key, and rewrites the row it finds or adds a new one. A
 * repeated run therefore gives the same rows again, and rows under other numbers aren't touched.
 */
#include "app/setup/StandardAdvisories.h"

#include "platform/db/Field.h"
#include "platform/db/Table.h"

namespace {

struct Advisory {
    // The key of the row in Advisory.db. The numbers have gaps, so a text is found by this number
    // and not by its place in the array.
    int id;
    const char *text;
};

// Plain text: each says what the program offers to do about it.
constexpr Advisory kAdvisories[] = {
    {1, "Flood claim: trades the flood policy does not pay\n\n"
        "Under the Standard Flood Insurance Policy, overhead-like trades are not paid as separate items: "
        "general cleaning, contract cleaning, heating and air-conditioning, service calls of the mechanical "
        "and electrical trades, carpet and pad, and kitchen and laundry equipment.\n\n"
        "\"Remove Trades\" marks these trades as excluded in this estimate, so that they are left out of its "
        "totals. Trades the estimate already lists keep their settings."},
    {7, "Flood claim: overlapping floor coverings\n\n"
        "The flood policy pays for one floor covering on a floor. The line item just chosen lays a second "
        "covering over a floor that already has one in this area.\n\n"
        "Keep the item only when both coverings were really installed; otherwise delete it."},
    {8, "Review the estimate audit\n\n"
        "The estimate audit found items that should be checked before the estimate is completed: missing "
        "quantities, unusual prices or overrides, and totals that differ from the claim's coverage.\n\n"
        "\"View Audit Report\" shows the audit report for this estimate."},
    {9, "Garage areas\n\n"
        "An area named as a garage is usually priced with garage finishes and without the interior finishes "
        "of living areas. Check the area's line items, and its coverage if the garage is detached."},
    {10, "Flood claim: no sales tax on contents\n\n"
         "The flood programme does not pay sales tax on contents estimates.\n\n"
         "\"Remove Sales Tax\" overrides this contents estimate's sales tax to zero and records the reason "
         "in the estimate."},
};

} // namespace

void WriteStandardAdvisories(const QString &dataRoot)
{
    orv::db::Table advisories(dataRoot, QStringLiteral("Advisory.db"));
    advisories.open();
    for (const Advisory &a : kAdvisories) {
        // Either branch leaves a row open for writing, which the shared lines below fill and post.
        // Changes made to a standard text in the table are overwritten on the next run.
        if (advisories.findKey({a.id}))
            advisories.edit();
        else
            advisories.append();
        advisories.fieldByName(QStringLiteral("UID"))->setAsInteger(a.id);
        // The text goes in whole, with its line breaks: the first line is a heading, followed by a
        // blank line.
        advisories.fieldByName(QStringLiteral("Advisory"))->setAsString(QString::fromUtf8(a.text));
        advisories.post();
    }
    advisories.close();
}
