#pragma once
// The upgrade of a data root's tables when a newer program first runs on it, and the
// window in which it, the auxiliary-file validation and the database check run and log
// their problems.
#include <QDateTime>
#include <QDialog>
#include <QList>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <utility>

class QLabel;
struct TableUpdate;
enum class SchemaGroup;

namespace orv::db {
class Table;
}

// True when the data root's "Empty" template lacks the newest column (the query
// "SELECT DTIDiff FROM Estimate" cannot be opened there), or when Updates/force.txt asks
// for the upgrade.
bool IsSystemUpdateNeeded(const QString &dataRoot);

// The update walk: over a whole data root (its templates, every claim folder of the Inbox,
// the Trash and the drawers, then the root's own tables and the report-template fix-ups),
// or with `singleFolder` over one claim folder. Problems are logged in the folder's
// errorlog.txt; a folder with a problem is left and the walk goes on. An error that
// escapes the data root's own steps or the template-group fix-ups passes to the caller
// (force.txt then stays). Returns 0.
int RunSystemUpdate(const QString &folder, bool singleFolder);
// The report-template groups, orphaned templates and blank contact names of a data root.
int RunAuxFileValidation(const QString &dataRoot);
// The database check of the tables directly in a data root. Returns true when every
// table was sound or was rebuilt (nothing is left for a later check); an error that
// escapes the check is shown in a message box and gives false.
bool RunDatabaseCheck(const QString &dataRoot);

// The message of a failure, as the log records it.
QString FailureMessage(const std::exception &e);

// Replaces how a log with entries is shown at the end of a run (tests); an empty
// function restores the desktop's text viewer.
void SetUpdateLogViewer(std::function<void(const QString &logPath)> viewer);

// The steps of the update walk and the state they share while one folder is updated:
// whether it has had a problem yet, the estimate rows for the line-item recalculation,
// and where problems go. The window below takes them on the program's own thread; a
// claim folder of a data-root walk may be updated on a thread of its own (with its own
// steps), which keeps its log entries until the window writes them in the walk's order.
class UpdateSteps {
public:
    UpdateSteps();
    virtual ~UpdateSteps();
    UpdateSteps(const UpdateSteps &) = delete;
    UpdateSteps &operator=(const UpdateSteps &) = delete;

    // One entry of the log as it was made: its texts with the stage's paths named as the
    // folder's, its time and how many table files were open then.
    struct LogEntry {
        bool error = false;
        QString title, message, fileName;
        QDateTime when;
        int openTables = 0;
    };
    // Appends one entry to the log and clears FolderOK (the window shows itself and lets
    // pending events run).
    void LogError(const QString &title, const QString &message, const QString &fileName);
    // Appends an entry that reports what was done (a Paradox table converted): the folder
    // stays OK and the window is not brought up for it.
    void LogNote(const QString &title, const QString &message, const QString &fileName);
    // The status line at the bottom of the window.
    virtual void SetStatus(const QString &text) = 0;
    // Converts the Paradox tables of the folder (tables of an older installation), each
    // logged with its row count. When one cannot be converted, that is logged as an error
    // and false returned: the folder's tables are all left as they are.
    bool TakeInParadoxTables(const QString &folder, SchemaGroup group);

    bool FolderOK = true;
    // The estimate rows for the line-item recalculation; exists while an update runs.
    std::unique_ptr<orv::db::Table> EstimateTable;

    // The steps of the update walk, one folder each.
    void UpdateClaimFolder(const QString &label, const QString &folder, const QString &templateBase,
                           bool masterCopy);
    void UpdateRootTables(const QString &folder);
    // Adds the fields of `update`'s list that the folder's table lacks.
    void AddFields(const QString &folder, const TableUpdate &update);

protected:
    // Where the entries go: the log, or the window later.
    virtual void record(const LogEntry &entry) = 0;

private:
    LogEntry entry(bool error, const QString &title, const QString &message, const QString &fileName) const;
    void claimsTableStep(const QString &folder, bool claimFolder);
    void widenField(const QString &folder, const TableUpdate &update);
    void copyTemplateFiles(const QString &tableName, const QString &folder, const QString &templateBase);
    void printGroupIndexes(const QString &folder);
    // The steps of UpdateClaimFolder on the tables of `folder` (the claim folder's staged
    // copies); `hadMaster` and `hadSubEst` say what the claim folder itself has.
    void updateClaimTables(const QString &folder, const QString &templateBase, bool masterCopy, bool hadMaster,
                           bool hadSubEst);

    // While a folder's tables are changed in staged copies, the log names the folder
    // itself: each text's `first` becomes its `second`.
    QList<std::pair<QString, QString>> m_loggedAs;
};

// The window "Updating System Files" and the state of one run: the log, the folder being
// updated and whether it has had a problem yet.
class TForm_Update : public QDialog, public UpdateSteps {
    Q_OBJECT
public:
    explicit TForm_Update(QWidget *parent = nullptr);
    ~TForm_Update() override;

    // Starts the run's log `folder`/errorlog.txt afresh (an empty file).
    void StartLog(const QString &folder);
    void SetStatus(const QString &text) override;
    QString Status() const;
    // Shows the log with the text viewer when anything was logged and it is not empty.
    void ShowLogIfAny() const;
    // Appends the entry to the log, numbered with FolderNumber and counted; for an error
    // the window shows itself first and lets pending events run after. Also the entries
    // of a folder updated on another thread, when it is done.
    void record(const LogEntry &entry) override;

    QString LogPath;
    bool NothingLogged = true;
    bool MayClose = true;
    qint32 FolderNumber = 1;
    qint32 EntryNumber = 0;

protected:
    void closeEvent(QCloseEvent *event) override;
    void reject() override;

private:
    QLabel *m_status = nullptr;
};
