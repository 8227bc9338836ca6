/*
 * Turns a filled-in TSearchCriteria into SQL text. BuildSearchConditions yields a list of
 * bracketed conditions, and CountQueryText and SearchQueryText each join that same list with AND
 * under their own SELECT, so the count and the listing cover the same claims. Conditions name
 * their columns with the Claim_Warehouse prefix, which the listing needs because it joins a second
 * table. Text and dates pass through literal(); the numeric ids go in bare.
 */
#include "exchange/WarehouseSearch.h"

const char *const kDateBasisEntries[kDateBasisCount] = {"Date of Loss",   "Date Received",     "Date Assigned",
                                                        "Date Inspected", "Date Closed",       "Date 1st Uploaded",
                                                        "Date Last Uploaded"};
const char *const kDateBasisColumns[kDateBasisCount] = {"DATEOFLOSS", "DReceived",      "DAssigned",    "DInspected",
                                                        "DClosed",    "First_Uploaded", "Last_Uploaded"};

namespace {

// Quotes are doubled before the outer pair is added, so O'BRIEN becomes 'O''BRIEN' and stays one
// literal.
QString literal(const QString &text)
{
    QString quoted;
    QuoteSqlString(text, quoted);
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

QString dateLiteral(const QDate &date) { return literal(date.toString(QStringLiteral("MM/dd/yyyy"))); }

QString whereClause(const QStringList &conditions)
{
    return conditions.isEmpty() ? QString() : QStringLiteral("WHERE ") + conditions.join(QStringLiteral(" AND "));
}

} // namespace

// The copy is made first and changed in place, so `text` and `result` may be the same string.
void QuoteSqlString(const QString &text, QString &result)
{
    result = text;
    result.replace(QLatin1Char('\''), QStringLiteral("''"));
}

QStringList BuildSearchConditions(const TSearchCriteria &c)
{
    QStringList conditions;
    if (!c.allCompany)
        conditions << QStringLiteral("(Claim_Warehouse.employeeuid = %1)").arg(c.employeeUID);
    else if (c.dataAccessLevel < 99999)
        conditions << QStringLiteral("(Claim_Warehouse.companyuid = %1)").arg(c.companyUID);
    const std::pair<const QString *, const char *> texts[] = {{&c.insuredLast, "Prim_ins_lastname"},
                                                              {&c.adjusterLast, "Adj_lastname"},
                                                              {&c.policyNumber, "PolicyNumber"},
                                                              {&c.claimNumber, "ClaimNumber"},
                                                              {&c.vendorNumber, "UsersClaimName"}};
    // Column and literal go in through a single arg() call; with two chained calls a "%2" typed by
    // the user would be taken for a place marker. Empty fields add no condition.
    for (const auto &[text, column] : texts)
        if (!text->isEmpty())
            conditions << QStringLiteral("(UPPER(Claim_Warehouse.%1) LIKE %2)")
                              .arg(QLatin1String(column), literal(QLatin1Char('%') + text->toUpper() + QLatin1Char('%')));
    if (c.from.isValid()) {
        // A basis outside the list falls back to entry 0, DATEOFLOSS, so the index stays inside
        // kDateBasisColumns. March 1 to March 31, 2024 gives BETWEEN '03/01/2024' AND
        // '04/01/2024'.
        const int basis = c.dateBasis >= 0 && c.dateBasis < kDateBasisCount ? c.dateBasis : 0;
        // The day after the second date, so that the whole of that day is in.
        conditions << QStringLiteral("(Claim_Warehouse.%1 BETWEEN %2 AND %3)")
                          .arg(QLatin1String(kDateBasisColumns[basis]), dateLiteral(c.from), dateLiteral(c.to.addDays(1)));
    }
    return conditions;
}

QString CountQueryText(const QStringList &conditions)
{
    QStringList lines{QStringLiteral("SELECT COUNT(*) AS CNT"), QStringLiteral("FROM Claim_Warehouse")};
    // An empty list adds no line at all, so the text ends after FROM.
    if (!conditions.isEmpty())
        lines << whereClause(conditions);
    return lines.join(QStringLiteral("\r\n"));
}

// Selects 19 columns in a fixed order: six ids, the employee's Lastname from the joined table,
// then twelve more. The outer join keeps claims that have no matching Employees row; their
// Lastname is null.
QString SearchQueryText(const QStringList &conditions)
{
    static const char *const columns[] = {"CompanyUID", "RegionUID", "OfficeUID", "DepartmentUID", "ClaimUID", "EmployeeUID"};
    static const char *const later[] = {"Prim_ins_lastname", "Adj_FirstName",  "Adj_Initial",    "Adj_LastName",
                                        "PolicyNumber",      "ClaimNumber",    "Claim_Version",  "Claim_Ver_Date",
                                        "UsersClaimName",    "DateofLoss",     "Employee_firstname", "Employee_lastname"};
    QStringList selected;
    for (const char *c : columns)
        selected << QStringLiteral("Claim_Warehouse.") + QLatin1String(c);
    selected << QStringLiteral("Employees.Lastname");
    for (const char *c : later)
        selected << QStringLiteral("Claim_Warehouse.") + QLatin1String(c);
    QStringList lines{QStringLiteral("SELECT ") + selected.join(QStringLiteral(", ")),
                      QStringLiteral("FROM Claim_Warehouse LEFT OUTER JOIN Employees ON (Claim_Warehouse.EmployeeUID = "
                                     "Employees.EMPLOYEEUID)")};
    if (!conditions.isEmpty())
        lines << whereClause(conditions);
    return lines.join(QStringLiteral("\r\n"));
}
