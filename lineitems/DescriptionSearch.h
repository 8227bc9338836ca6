#pragma once
// The search of catalogue items by words of their description over the search index
// (dbsearch.db) of the selected cost database: two texts, each matched anywhere in the
// description without regard to case, run a pause after the last change of either text.
// The result is a query that a data grid reads in blocks.

#include <QObject>

#include <functional>

class QTimer;

namespace orv::db {
class Query;
}
namespace orv::dataui {
class DataSource;
}

// The pattern of one search text: the text as typed inside "%" wildcards, or "%" alone.
QString LineItemSearchPattern(const QString &text);

class TDescriptionSearch : public QObject {
    Q_OBJECT
public:
    // `pauseMs`: how long after the last change the search runs.
    TDescriptionSearch(int pauseMs, QObject *parent);
    ~TDescriptionSearch() override;

    orv::db::Query *Query;
    orv::dataui::DataSource *Source;
    QTimer *Timer;
    bool Busy = false;

    // Opens the search in the selected database's folder with the two texts.
    void Open(const QString &primary, const QString &secondary);
    // Puts the search off until the pause has run out after this change.
    void Restart();
    // The timer's tick: runs the search with the texts that Texts gives unless one is running.
    void Run();
    // Whether the search is open and lists a row.
    bool HasRows();

    // Gives the two texts when the search runs.
    std::function<void(QString &primary, QString &secondary)> Texts;

private:
    void reopen(const QString &primary, const QString &secondary);
};
