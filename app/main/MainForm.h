#pragma once
// The main window: the program's home screen. Its creation builds the shared state, the
// estimating environment, the login and the user-dependent settings; its first show
// finishes the start-up in a deferred step; its close tears everything down in order.
#include <QMainWindow>

class QLabel;
class QTimer;
class SingleInstanceGuard;
namespace orv {
class SecurityGuard;
namespace db {
class Table;
}
} // namespace orv

// The drawer tab object: the drawer number of a user drawer tab.
struct TTabObject {
    int BoxID = 0;
};

class TMainForm;
// The main window; null until it is created.
extern TMainForm *MainForm;

// Set by the first show with a logged-in user, and by the first close that tears the
// shared state down.
extern bool MainWindowShown;
extern bool ShutdownStarted;

class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    // `guard` (may be null) delivers the restore requests of a second start.
    explicit TMainForm(SingleInstanceGuard *guard = nullptr, QWidget *parent = nullptr);
    ~TMainForm() override;

    // ---- start-up and close (MainForm.cpp) ----
    orv::db::Table *Table1;       // the users table (CONTROL.DB)
    orv::SecurityGuard *Security1; // the login and the users' dialogs
    QTimer *TipsTimer;
    QTimer *DBTimer;
    bool FirstShowPending = true;

    // Asks whether to leave the program, unless the user chose not to be asked.
    bool ConfirmExit();

    // ---- layout, drawers, claim grid, status bar (MainLayout.cpp, MainDrawers.cpp) ----
    QWidget *PFolders;
    QWidget *PStatus;
    QLabel *PLeftStatus;
    QLabel *PRightStatus;
    // (the drawers' declarations go here)

    // ---- main-window routines (MainRoutines.cpp) ----
    // (the routines' declarations go here)

    // ---- commands: menus, tool bar, pop-up menu, keys (MainCommands.cpp) ----
    // (the commands' declarations go here)

public slots:
    // The deferred start-up step that the first show posts.
    void DeferredStartup();
    // Restores the program and brings it to the front (a second start asked for it).
    void RestoreFromSecondStart();
    // "Maintain User List..." and "Change Password".
    void AddUser1Click();
    void UserProperties1Click();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    // Make the window's components (MainLayout.cpp) and its commands (MainCommands.cpp).
    void BuildLayout();
    void BuildCommands();
    void FormCreate();
    void FormShow();
    bool FormCloseQuery();
    bool FormClose();
    void ShowSplashAndLogin();
    void tearDown();
};
