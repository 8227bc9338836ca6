#include "practice/InvoiceFigures.h"

#include "foundation/Formatting.h"
#include "foundation/SafeOps.h"
#include "foundation/UserPrefs.h"
#include "platform/db/DataSet.h"

namespace {

constexpr int kMsgId = 999;

double r2(double value)
{
    return RoundPlaces(value, 2);
}

} // namespace

double TimeAndExpenseCost(const InvoiceInputs &in)
{
    return r2(in.hours * in.hourly) + r2(in.miles * in.mileage) + r2(in.photos * in.photo) + in.phone + in.tolls +
           in.parking + in.reports + in.other + in.misc;
}

double ScheduleCost(const InvoiceInputs &in)
{
    return in.scheduledFee + in.misc;
}

InvoiceBillingFigures ComputeInvoiceBillingFigures(const InvoiceInputs &in)
{
    InvoiceBillingFigures f;
    if (in.timeAndExpense) {
        f.services = r2(in.hours * in.hourly);
        f.expenses = r2(in.miles * in.mileage) + r2(in.photos * in.photo) + in.phone + in.tolls + in.parking +
                     in.reports + in.other + in.misc;
    } else {
        f.services = in.scheduledFee;
        f.expenses = in.misc;
    }
    const double commission = r2(in.commission * f.services / 100);
    f.retainage = r2(in.retainage * commission / 100);
    f.netServicesDue = r2(commission - f.retainage);
    f.expensesDue = r2(in.expense * f.expenses / 100);
    return f;
}

QDate BillingDueDate(const QDate &invoiced, const char *preference)
{
    if (!invoiced.isValid())
        return {};
    return BillingDueDate(invoiced, ReadUserPrefInt(QLatin1String(preference), 0));
}

QDate BillingDueDate(const QDate &invoiced, int days)
{
    return invoiced.isValid() ? invoiced.addDays(days) : QDate();
}

void EnsureBillingLines(orv::db::DataSet *bill)
{
    const int lines = bill->recordCount();
    for (int index = lines; index < 3; ++index) {
        AbortIfFailed(SafeAppend(bill, kMsgId));
        bill->fieldByName(QStringLiteral("Index"))->setAsFloat(index);
        bill->fieldByName(QStringLiteral("Invoiced"))->setAsFloat(kNeverBilled);
        SafePostOrAbort(bill, kMsgId);
    }
    bill->first();
}
