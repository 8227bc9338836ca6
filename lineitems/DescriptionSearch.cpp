/*
 * Runs a parameterised description query, either at once through Open or a pause after the last
 * Restart. A timer tick leads to Run, which fetches the current texts through Texts; both ways end
 * in reopen, which binds the two patterns and opens the query again. Query must have its database
 * name from Open before a search can use the selected database.
 */
#include "lineitems/DescriptionSearch.h"

#include "foundation/CommonData.h"
#include "foundation/Kvwdata.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataSource.h"
#include "platform/db/Query.h"

#include <QTimer>

namespace {

const char *const kSearchSql = "SELECT * FROM dbsearch\n"
                               "  WHERE UPPER(description) LIKE UPPER(:srch)\n"
                               "  AND UPPER(description) LIKE UPPER(:srch2)";

} // namespace

QString LineItemSearchPattern(const QString &text)
{
    // Parameters carry the text as typed: quotes and "%" need no escaping.
    return text.isEmpty() ? QStringLiteral("%") : QLatin1Char('%') + text + QLatin1Char('%');
}

TDescriptionSearch::TDescriptionSearch(int pauseMs, QObject *parent) : QObject(parent)
{
    Query = new orv::db::Query(this);
    Query->setSql(QLatin1String(kSearchSql));
    Source = new orv::dataui::DataSource(Query, this);
    Timer = new QTimer(this);
    Timer->setObjectName(QStringLiteral("Timer1"));
    Timer->setInterval(pauseMs);
    connect(Timer, &QTimer::timeout, this, &TDescriptionSearch::Run);
}

TDescriptionSearch::~TDescriptionSearch()
{
    Timer->stop();
    Query->close();
}

void TDescriptionSearch::Open(const QString &primary, const QString &secondary)
{
    Query->close();
    Query->setDatabaseName(DBRegistry ? DBRegistry->GetDatabaseDir() : QString());
    reopen(primary, secondary);
}

// Each call begins the full pause again: with 1000 ms, changes at 0 and 600 lead to one run at
// 1600.
void TDescriptionSearch::Restart()
{
    Timer->stop();
    Timer->start();
}

// The timer repeats, so a run stops it to search once per pause. A tick that finds Busy set
// returns before that stop and is tried again after another interval.
void TDescriptionSearch::Run()
{
    if (Busy)
        return;
    Busy = true;
    Timer->stop();
    QString primary, secondary;
    if (Texts)
        Texts(primary, secondary);
    reopen(primary, secondary);
    Busy = false;
}

bool TDescriptionSearch::HasRows()
{
    return Query->active() && !Query->isEmpty();
}

void TDescriptionSearch::reopen(const QString &primary, const QString &secondary)
{
    // The grid is told once, when the new result is open, not at every step of closing
    // and opening.
    Query->disableControls();
    // The destructor turns the controls on again however the function is left, including by an
    // exception not caught below.
    struct Enable {
        orv::db::Query *query;
        ~Enable() { query->enableControls(); }
    } enable{Query};
    Query->close();
    Query->setParam(QStringLiteral("srch"), LineItemSearchPattern(primary));
    Query->setParam(QStringLiteral("srch2"), LineItemSearchPattern(secondary));
    try {
        Query->open();
    } catch (const orv::Exception &e) {
        if (!e.isSilent())
            orv::ShowErrorMessage(e.message());
    }
}
