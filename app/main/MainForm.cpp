/*
 * Runs the main window from construction through login to shutdown. The constructor builds the
 * widgets and then opens the data and runs the login modally, so the outcome is known before the
 * window is first shown. StartupOK carries that outcome: once it is false the later steps are
 * skipped, and the work queued by the first show closes the window and quits. Closing first asks
 * the user, then saves state, releases the claim and logs out, and finally shuts the data down,
 * since the earlier steps still need open tables.
 */
#include "app/main/MainForm.h"

#include "appcore/AppException.h"
#include "appcore/Edition.h"
#include "appcore/Form_Splash.h"
#include "appcore/PreferenceServices.h"
#include "appcore/ProgInfo.h"
#include "app/main/SingleInstance.h"
#include "app/security/SecurityEvents.h"
#include "app/security/SecurityGuard.h"
#include "exchange/ExchangeWindows.h"
#include "claims/ClaimHistory.h"
#include "controls/DateText.h"
#include "controls/ModalRunner.h"
#include "estimate/EstimatingEnvironment.h"
#include "estimate/EstimatingUtilities.h"
#include "foundation/ClaimFiles.h"
#include "foundation/ClaimRecords.h"
#include "foundation/CommonData.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/EnvironmentChecks.h"
#include "foundation/HelpTopics.h"
#include "foundation/MessageRoutines.h"
#include "foundation/RuntimeDialogs.h"
#include "foundation/SafeOps.h"
#include "foundation/UserPrefs.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageService.h"
#include "platform/db/NetLocks.h"
#include "platform/sound/SoundPlayer.h"
#include "platform/db/Table.h"
#include "pricing/GmtRoutines.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QDate>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QShowEvent>
#include <QTimer>

#include <exception>
#include <memory>

// Set at the start of construction and cleared by the destructor, so callbacks that outlive the
// window can test it for null.
TMainForm *MainForm = nullptr;
bool MainWindowShown = false;
// Makes the unlock, logout and teardown of a normal close run once, even if a second close event
// arrives.
bool ShutdownStarted = false;

namespace {

// Longest user name kept after login, in characters; a name of 85 is cut to its first 80, and the
// cut name is then used for the key lookup and as the preference section.
constexpr int kUserNameLength = 80;
const char *const kDisclaimer = "***       This is an estimate of recorded damages and is subject to review and final "
                                "approval by the insurance carrier.       ***";

void information(const QString &text)
{
    orv::Messages().messageDlg(text, orv::MsgDlgType::Information, orv::mbOK);
}

QString messageOf(const std::exception &e)
{
    return QString::fromUtf8(e.what());
}


// Builds a path of the form ":/<resource name>/Login_BMP.png". A missing picture gives a null
// pixmap, which the caller has to test.
QPixmap resourcePicture(const QString &name)
{
    return QPixmap(QStringLiteral(":/") + GetResourceDllName() + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Writes a preference of the current user only when the user has none yet, so that a
// value the user changed stays.
void seedPreference(const QString &key, const QString &value)
{
    orv::IniFile prefs(UserPrefsFileName());
    if (!prefs.valueExists(CurrentUserName, key))
        prefs.writeString(CurrentUserName, key, value);
}


} // namespace

// The order matters: the layout, the security guard and the commands must exist before FormCreate,
// because the login it runs writes to the status panels and updates menus. A null guard is
// accepted and just leaves the restore signal unconnected.
TMainForm::TMainForm(SingleInstanceGuard *guard, QWidget *parent) : QMainWindow(parent)
{
    setObjectName(QStringLiteral("MainForm"));
    MainForm = this;
    resize(ScaledSize(780, 550));
    setMinimumSize(ScaledSize(780, 550));

    BuildLayout();

    Table1 = nullptr;
    Security1 = new orv::SecurityGuard(this);
    Security1->setObjectName(QStringLiteral("Security1"));
    // Hooked before FormCreate so the handlers are in place when the login runs.
    HookSecurityEvents(*Security1);
    TipsTimer = new QTimer(this);
    TipsTimer->setObjectName(QStringLiteral("TipsTimer"));
    TipsTimer->setSingleShot(true);
    TipsTimer->setInterval(25);
    connect(TipsTimer, &QTimer::timeout, this, &TMainForm::TipsTimerTimer);
    DBTimer = new QTimer(this);
    DBTimer->setObjectName(QStringLiteral("DBTimer"));
    DBTimer->setInterval(30000);

    BuildCommands();
    SetupClaimView();
    LinkHandheld(true);
    SetHistoryProgramVersion(GetMajorVersion(), GetMinorVersion(), GetServicePack());

    // The lambda holds this window's pointer, so the destructor has to reset the entry or a later
    // preference change would call into a destroyed form.
    PreferenceServicesRegistry().toolsMenuChanged = [this] { UpdateToolMenu(); };
    NoticeTimer = new QTimer(this);
    NoticeTimer->setObjectName(QStringLiteral("NoticeTimer"));
    NoticeTimer->setSingleShot(true);
    NoticeTimer->setInterval(30000);
    connect(NoticeTimer, &QTimer::timeout, this, [this] {
        PNoticeStatus->clear();
        PNoticeStatus->hide();
    });
    // Captures nothing and goes through the global instead, so a notice that comes after the
    // window is gone is dropped.
    SetStatusNoticeShower([](const QString &text) {
        if (MainForm)
            MainForm->ShowNotice(text);
    });

    if (guard)
        connect(guard, &SingleInstanceGuard::restoreRequested, this, &TMainForm::RestoreFromSecondStart);
    FormCreate();
}

// The global and the notice hook are cleared only if they still belong to this instance; a newer
// form would otherwise lose its own.
TMainForm::~TMainForm()
{
    if (MainForm == this) {
        MainForm = nullptr;
        SetStatusNoticeShower(nullptr);
    }
    LinkHandheld(false);
    PreferenceServicesRegistry().toolsMenuChanged = nullptr;
}

// Each stage runs only while StartupOK is still true, and a failure clears the flag instead of
// leaving the constructor by an exception. The modal login happens in here, so this call does not
// return until the user has finished with it.
void TMainForm::FormCreate()
{
    // A default for everything shown before login; FormShow replaces it with the user's own format
    // once the preferences can be read.
    orv::controls::SetShortDateFormat(QStringLiteral("MM/DD/YYYY"));
    FirstShowPending = true;
    setWindowTitle(GetProductName(true));
    // Not Qt's application display name: the platform would append it to every title.
    orv::setApplicationTitle(GetProductName(false));
    StartupOK = true;

    try {
        InitCommonData(this);
        // Tested again because common data setup gets the form and may report failure through the
        // flag rather than by throwing.
        if (StartupOK) {
            ConnectDataSources();
            KVWSetupPropertyEnvironment(this);
        }
    } catch (const std::exception &e) {
        information(messageOf(e) + QStringLiteral("\n") + QStringLiteral("An error has occurred during startup, exit and call ") +
                    GetCompanyName() + QStringLiteral("."));
        StartupOK = false;
    }

    if (StartupOK) {
        Table1 = new orv::db::Table(QLatin1String(kDataRootAlias), QStringLiteral("control.db"), this);
        Table1->setObjectName(QStringLiteral("Table1"));
        // A true result from SafeOpen is the failure case, here and in the other uses below. The
        // guard gets the user table only when it is open, which has to be before login.
        if (SafeOpen(Table1, 999))
            StartupOK = false;
        else
            Security1->setUsersTable(Table1);
    }

    if (StartupOK) {
        FolderTable->first();
        int userTopic = 0, passwordTopic = 0;
        try {
            setProperty("helpContext", GetHelpTopic(QStringLiteral("AAA Main KVW")));
            userTopic = GetHelpTopic(QStringLiteral("Security Password User"));
            passwordTopic = GetHelpTopic(QStringLiteral("Security Password"));
        } catch (...) {
            orv::Messages().messageDlg(QStringLiteral("The Application Help Files are invalid or corrupt.\rPlease call Tech Support"),
                                       orv::MsgDlgType::Error, orv::mbOK);
            StartupOK = false;
            // Queued because quit does nothing while no event loop is running; the request is
            // delivered once one is.
            QMetaObject::invokeMethod(qApp, &QCoreApplication::quit, Qt::QueuedConnection);
            return;
        }
        // Text and help topic travel in one string split by a bar: topic 42 gives "Edit List of
        // Users ...|42".
        Security1->setPasswordChangeCaption(QStringLiteral("Change %s's Password ...|") + QString::number(passwordTopic));
        Security1->setUserListCaption(QStringLiteral("Edit List of Users ...|") + QString::number(userTopic));
        if (orv::db::Field *f = FolderTable->findField(QStringLiteral("DateOfLoss")))
            f->setVisible(true);
        if (orv::db::Field *f = FolderTable->findField(QStringLiteral("ADJLastname")))
            f->setDisplayLabel(QStringLiteral("Adjuster (Last)"));
        // FormClose refuses to close while this is true, so it must start out false.
        DbOperationBusy = false;
        // The greeting plays while the splash and the login show; a sound that cannot be
        // played is said and the login goes on without it.
        const QString greeting = ResolvePath(DataRoot(), QStringLiteral("Graphics/vortex.wav"));
        if (QFile::exists(greeting)) {
            orv::SoundPlayer sound;
            QString error;
            if (!sound.play(greeting, error))
                AppException(this, error);
            ShowSplashAndLogin();
            sound.stop();
        } else {
            ShowSplashAndLogin();
        }
    }

    if (StartupOK) {
        FitWindowToEdition();
        UpdateToolMenu();
        ApplyInstallationCommands();
        UpdateCommands();
    }

    if (!StartupOK)
        move(10000, 10000); // nothing of the window may show before it closes
}

// Shows the splash, then the login, and on success loads what depends on the user. A cancelled
// login or a name absent from the user table clears StartupOK, which makes FormCreate skip the
// menu setup and DeferredStartup close the window.
void TMainForm::ShowSplashAndLogin()
{
    try {
        {
            // The inner scope destroys the splash before the login window is prepared.
            TForm_Splash splash(this);
            orv::controls::ShowModal(splash);
        }
        Security1->setLoginCaption(CurrentEdition() == Edition::Contractor ? QStringLiteral("ORVANE® Asset Verification Login")
                                                                            : QStringLiteral("ORVANE® For Adjusters Login"));
        const QPixmap login = resourcePicture(QStringLiteral("Login_BMP"));
        if (!login.isNull()) {
            Security1->setLoginFontColor(Qt::black);
            Security1->setLoginPicture(login);
        }
        PRightStatus->setText(Security1->userName());

        if (!Security1->isLoggedIn()) {
            Security1->setLoginCaption(GetProductName(true) + QLatin1Char('|') +
                                       QString::number(GetHelpTopic(QStringLiteral("Security Password Login"))));
            Security1->login();
            QApplication::processEvents();
            if (Security1->isLoggedIn()) {
                // Set before the calls below, because the lock user name and the preference
                // section are both taken from it.
                CurrentUserName = Security1->userName().left(kUserNameLength);
                orv::db::NetLocks::instance().setUserName(CurrentUserName);
                LogUserLogin();
                SeedUserPrefs();

                orv::db::Table users(QLatin1String(kDataRootAlias), QStringLiteral("control.db"));
                if (SafeOpen(&users, 999))
                    orv::SilentAbort();
                if (users.findKey({CurrentUserName})) {
                    CurrentAccessLevel = users.fieldByName(QStringLiteral("AccessLevel"))->asInteger();
                    CurrentUserID = users.fieldByName(QStringLiteral("UserID"))->asInteger();
                    CurrentUserRecNo = users.recordCount();
                } else {
                    orv::Messages().messageDlg(QStringLiteral("User Not Found: ") + CurrentUserName, orv::MsgDlgType::Error,
                                               orv::mbOK);
                    StartupOK = false;
                }
                users.close();
                UpdateRecentClaimsMenu();
                LoadDrawerTabs(false);
                ApplyUserLayoutPrefs();
                ApplyLoginCommandStates();
            } else {
                StartupOK = false;
            }
        }
        // Seeded after login since the preferences are stored in a section named after the current
        // user.
        seedPreference(QStringLiteral("Est-DisclaimerDefault"), QStringLiteral("TRUE"));
        seedPreference(QStringLiteral("Est-Disclaimer"), QLatin1String(kDisclaimer));
    } catch (...) {
        // The next start offers the database check.
        SetNeedRebuild(true);
    }
}

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Spontaneous show events come from the window system, such as a restore from the taskbar, and
    // must not repeat the show work.
    if (!event->spontaneous())
        FormShow();
}

void TMainForm::FormShow()
{
    if (StartupOK) {
        setWindowTitle(GetProductName(true));
        PRightStatus->setText(CurrentUserName);
        PLeftStatus->clear();
        ImportUpdateGMTs();
        LoadGridColumns();
        MainWindowShown = true;
        orv::controls::SetDatePivot(ReadUserPrefInt(QStringLiteral("DateFormat-Pivot"), 2030));
        orv::controls::SetShortDateFormat(ReadUserPrefString(QStringLiteral("DateFormat-Style"), QStringLiteral("MM/DD/YYYY")));
    }
    // Queued so it runs after the show event has been handled. It is posted after a failed startup
    // too, because that is where the window gets closed.
    QMetaObject::invokeMethod(this, &TMainForm::DeferredStartup, Qt::QueuedConnection);
}

// The failure branch relies on FormCloseQuery and FormClose letting a failed startup close without
// a question. FirstShowPending keeps maximizing, the tips timer and the claims warning to the
// first show; the rest repeats if the window is hidden and shown again.
void TMainForm::DeferredStartup()
{
    if (!StartupOK) {
        close();
        QCoreApplication::quit();
        return;
    }
    if (FirstShowPending) {
        // A user with no stored value gets a maximized window.
        if (ReadUserPrefBool(QStringLiteral("MaximizeProgramonStartup1"), true))
            showMaximized();
        TipsTimer->start();
        if (CurrentEdition() == Edition::Adjuster)
            WarnExcessiveClaims();
        FirstShowPending = false;
    }
    UpdateStatusBar();
    if (!QFile::exists(ResolvePath(DataRoot(), QStringLiteral("kvwuser/control.db"))))
        CopyUserFilesToUserFolder();
    ScrollDrawerTabsToSelected();
}

void TMainForm::RestoreFromSecondStart()
{
    // Clears only the minimized bit so a maximized window comes back maximized: minimized (1) plus
    // maximized (2) is 3, and removing 1 leaves 2.
    if (isMinimized())
        setWindowState(windowState() & ~Qt::WindowMinimized);
    show();
    raise();
    activateWindow();
}

bool TMainForm::ConfirmExit()
{
    // Despite its name, a true value means the user ticked the box to stop being asked, so the
    // exit goes ahead without a dialog.
    if (ReadUserPrefBool(QStringLiteral("UseExitWarning"), false))
        return true;
    // The pointer deletes the dialog on return; Qt then takes it off its parent's child list, so
    // it is not deleted twice.
    std::unique_ptr<TAuditMessageDialog> dialog(CreateAuditMessageDialog(this));
    dialog->setObjectName(QStringLiteral("ConfirmExitDialog"));
    dialog->setWindowTitle(QStringLiteral("Confirm"));
    FixSizeScaled(dialog.get(), 266, 161);
    QLabel *label = dialog->MessageLabel;
    QFont font = label->font();
    font.setPointSize(10);
    font.setBold(true);
    label->setFont(font);
    label->setAlignment(Qt::AlignCenter);
    label->setGeometry(ScaleX(1), ScaleY(12), dialog->width() - ScaleX(1), ScaleY(48));
    label->setText(QStringLiteral("Exit ") + GetProductName(false) + QStringLiteral(",") + QStringLiteral("\n\r\n\r") +
                   QStringLiteral("Are You Sure?"));
    QCheckBox *check = dialog->AlwaysShowCheck;
    check->setText(QStringLiteral("Don’t show this dialog again."));
    PlaceScaled(check, 32, 86, 220, 17);
    check->setChecked(false);
    // The audit dialog's own buttons are reused: Ignore becomes Yes and Cancel serves as No. In
    // the 266 wide dialog they span 32 to 107 and 158 to 233, leaving nearly equal margins of 32
    // and 33.
    if (auto *yes = dialog->findChild<QPushButton *>(QStringLiteral("IgnoreButton"))) {
        yes->setText(QStringLiteral("Yes"));
        PlaceScaled(yes, 32, 114, 75, 25);
    }
    if (auto *no = dialog->findChild<QPushButton *>(QStringLiteral("CancelButton")))
        PlaceScaled(no, 158, 114, 75, 25);
    const int result = orv::controls::ShowModal(*dialog);
    // Stored whichever button was pressed, so a tick counts even when the user decides to stay.
    WriteUserPrefBool(QStringLiteral("UseExitWarning"), check->isChecked());
    return result == QDialog::Accepted;
}

// A failed startup closes without asking. Otherwise the claim row is copied only once the exit is
// agreed, and before FormClose shuts the tables.
bool TMainForm::FormCloseQuery()
{
    const bool allowed = !StartupOK || ConfirmExit();
    if (StartupOK && allowed)
        CopyClaimRowToClaimDir();
    return allowed;
}

// Returns false to keep the window open, which happens only while a database operation is busy.
// After a failed startup there is no session to end, so just the data is torn down.
bool TMainForm::FormClose()
{
    if (!StartupOK) {
        tearDown();
        return true;
    }
    if (DbOperationBusy)
        return false;
    LogUserLogout();
    // Remembers the current claim while the folder table is still open; an empty table has no row
    // to read, so the stored key is left alone.
    if (FolderTable && FolderTable->active() && !FolderTable->isEmpty())
        WriteUserPrefString(QStringLiteral("Main-Key"), FolderTable->fieldByName(QStringLiteral("ClaimID"))->asString());
    if (!ShutdownStarted) {
        ShutdownStarted = true;
        if (Security1->isLoggedIn()) {
            // The shown document is finished and the claim left before the lock goes.
            orv::IgnoringFailures([this] { CloseShownDocument(); });
            FreeClaimHistory();
            UnlockClaim();
            Security1->logout();
        }
        tearDown();
    }
    return true;
}

// The first two steps are guarded separately so a failure in one does not stop the next. Table1 is
// null when startup failed before creating it, hence the test.
void TMainForm::tearDown()
{
    orv::IgnoringFailures([] { KVWShutDownPropertyEnvironment(); });
    orv::IgnoringFailures([] { DoneCommonData(); });
    if (Table1 && Table1->active())
        SafeClose(Table1, 999);
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    // The question comes first and short-circuits: if the user stays, FormClose is not called and
    // nothing has been released.
    if (!FormCloseQuery() || !FormClose()) {
        event->ignore();
        return;
    }
    // A connected handheld gives its panel back (and is offered its unlock) first.
    if (const TExchangeWindowOpener undock = FindExchangeWindow(QStringLiteral("TCEIO.UndockFromMainForm")))
        undock(this);
    event->accept();
}

void TMainForm::AddUser1Click()
{
    orv::IgnoringFailures([this] { Security1->editUserList(); });
    orv::db::Table users(QLatin1String(kDataRootAlias), QStringLiteral("control.db"));
    if (SafeOpen(&users, 999))
        orv::SilentAbort();
    // The field object follows the table's current row, so after findKey the same pointer reads
    // and writes the row just found.
    orv::db::Field *name = users.fieldByName(QStringLiteral("UserName"));
    // Every name upper case, as the login and the preference sections expect. The names
    // are the key, so they are gathered first: an edited row moves in the key order.
    QStringList names;
    for (users.first(); !users.eof(); users.next())
        names << name->asString();
    for (const QString &n : names) {
        // "SMITH" is skipped as already correct, while "Smith" is looked up and rewritten; a name
        // no longer found is passed over.
        if (n == n.toUpper() || !users.findKey({n}))
            continue;
        if (SafeEdit(&users, 999))
            orv::SilentAbort();
        name->setAsString(n.toUpper());
        if (SafePost(&users, 999))
            orv::SilentAbort();
    }
    // Closed before the copy so the user files are not copied while this table still holds them
    // open.
    users.close();
    CopyUserFilesToUserFolder();
}

void TMainForm::UserProperties1Click()
{
    Security1->changePassword();
    // Brings the copy in the user folder up to date with the password change.
    CopyUserFilesToUserFolder();
}
