#pragma once
// The sums of the claim's invoice (MTINV.DB) and of its billing lines (MTBILL.DB): what
// the invoice generator computes from its boxes and hands to the billing screen.

#include <QDate>

namespace orv::db {
class DataSet;
}

// The values the figures are computed from, as the invoice's boxes and rates hold them.
struct InvoiceInputs {
    bool timeAndExpense = true;
    double hours = 0, miles = 0, photos = 0;
    double phone = 0, tolls = 0, parking = 0, reports = 0, other = 0;
    double misc = 0;         // the total of the miscellaneous expenses
    double scheduledFee = 0; // "Scheduled Fees"
    double hourly = 0, mileage = 0, photo = 0;
    double commission = 0, retainage = 0, expense = 0; // percentages
};

// What billing rests on: services S, expenses E, net services due N, retainage R and
// expenses due X.
struct InvoiceBillingFigures {
    double services = 0;
    double expenses = 0;
    double netServicesDue = 0;
    double retainage = 0;
    double expensesDue = 0;
    bool operator==(const InvoiceBillingFigures &) const = default;
};

// The invoice amount on the time-and-expense basis: hours, miles and photos priced at
// their rates (each rounded to cents) plus the expense amounts and the miscellaneous total.
double TimeAndExpenseCost(const InvoiceInputs &in);
// The invoice amount on the fee-schedule basis: the scheduled fee plus the miscellaneous
// total.
double ScheduleCost(const InvoiceInputs &in);
// The billing figures of the basis chosen in `in`.
InvoiceBillingFigures ComputeInvoiceBillingFigures(const InvoiceInputs &in);

// The due date of a billing line: the invoice date plus the days of the user's preference
// ("R-Serv-Due", "R-Exp-Due", "R-Ret-Due"; 0 when not set). No date without an invoice date.
QDate BillingDueDate(const QDate &invoiced, const char *preference);
// The same for a number of days already read from the preference.
QDate BillingDueDate(const QDate &invoiced, int days);

// The billing lines are the first three rows of MTBILL.DB (services, expenses, retainage).
// An older claim's table may hold fewer: the missing lines are added, never filled
// (`Invoiced` -999), with their `Index`. Leaves the table on its first row.
void EnsureBillingLines(orv::db::DataSet *bill);
inline constexpr double kNeverBilled = -999;
