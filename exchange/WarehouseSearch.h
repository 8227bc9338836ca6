#pragma once
// The warehouse's claim search: the conditions made from the toolbox's search fields and
// the two query texts the server runs ("REPORT.MGR" counts, "CLMLST.MGR" lists). What the
// user typed reaches a query only inside a string literal, its quotes doubled.

#include <QDate>
#include <QString>
#include <QStringList>

// `text` with every single quote doubled.
void QuoteSqlString(const QString &text, QString &result);

// The date columns of the warehouse's claim store, in the order of the date basis list,
// and the entries of that list.
inline constexpr int kDateBasisCount = 7;
extern const char *const kDateBasisEntries[kDateBasisCount];
extern const char *const kDateBasisColumns[kDateBasisCount];

struct TSearchCriteria {
    QString insuredLast, policyNumber, claimNumber, vendorNumber, adjusterLast;
    int dateBasis = 0;
    QDate from, to; // the range applies when `from` is set
    bool allCompany = false;
    int employeeUID = 0, companyUID = 0, dataAccessLevel = 0;
};

// The conditions in their order; none for a company-wide search at access level 99999 or
// more with nothing entered.
QStringList BuildSearchConditions(const TSearchCriteria &criteria);
// The queries' texts, one line each part.
QString CountQueryText(const QStringList &conditions);
QString SearchQueryText(const QStringList &conditions);
