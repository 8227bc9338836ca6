#pragma once
// The main window under test: a data root of its own whose first user is ADJUSTER, the
// program pointed at it through DBAlias.ini, modal dialogs run by scripts (the splash is
// passed; a dialog without a script is cancelled), an empty test form for every document
// the claim view of either edition docks (a test registers the real screens it needs), and
// everything the window set reset afterwards.

#include "app/main/MainForm.h"
#include "app/main/ProgramEntry.h"
#include "appcore/DocumentForms.h"
#include "appcore/tests/TestEdition.h"
#include "controls/ModalRunner.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/CommonData.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/UserPrefs.h"
#include "foundation/tests/DataRootFixture.h"
#include "appcore/Edition.h"
#include "platform/core/MessageService.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"

#include <QDialog>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>

// A document form that shows nothing, standing for the screen that the programs register.
class TestDocumentForm : public TOrvaneReportForm {
public:
    using TOrvaneReportForm::TOrvaneReportForm;
    void PrintDocument() override {}
};

class MainWindowFixture : public ::testing::Test {
public: // the tests' helper lambdas reach the window and the data root too
    inline static const QString kUser = QStringLiteral("ADJUSTER");
    inline static const QString kPassword = QStringLiteral("right-pass1");

    orv::test::TempDir dir;
    QString root;
    orv::ScopedMessageRecorder rec;
    // What the next dialog of each kind does, by object name, and the dialogs that ran.
    std::map<QString, std::function<void(QDialog &)>> scripts;
    QStringList dialogsRun;
    std::unique_ptr<TMainForm> form;
    // The data root gets the demonstration cost databases.
    bool demoCostDatabase = false;

    void SetUp() override
    {
        root = dir.file(QStringLiteral("root"));
        orv::test::copyNewDataRoot(root, kUser, kPassword, demoCostDatabase);
        SetProgramDir(dir.path());
        WriteDBAliasIni(dir.path(), QLatin1String(kAdjusterAliasKey), root);
        SetupAliases(QLatin1String(kAdjusterAliasKey));
        RegisterEstimatingServices();
        RegisterProgramHooks();
        scripts[QStringLiteral("Form_Splash")] = [](QDialog &d) { d.accept(); };
        m_previousRunner = orv::controls::SetModalRunner([this](QDialog &d) {
            dialogsRun << d.objectName();
            const auto it = scripts.find(d.objectName());
            if (it == scripts.end())
                d.reject();
            else
                it->second(d);
            return d.result();
        });
        resetProgramState();
        registerTestDocumentForms();
    }
    void TearDown() override
    {
        closeForm();
        orv::controls::SetModalRunner(m_previousRunner);
        orv::db::Session::instance().setNetDir(QString());
        SetProgramDir(QString());
        resetProgramState();
        for (const QString &formClass : m_testForms)
            RegisterDocumentForm(formClass, {});
    }

    // The login types `user` and `password` and presses OK, at most `tries` times while
    // the dialog stays open.
    void loginAs(const QString &user, const QString &password, int tries = 1)
    {
        scripts[QStringLiteral("LoginDialog")] = [user, password, tries](QDialog &d) {
            for (int i = 0; i < tries && d.result() != QDialog::Accepted; ++i) {
                d.findChild<QLineEdit *>(QStringLiteral("UserNameEdit"))->setText(user);
                d.findChild<QLineEdit *>(QStringLiteral("PasswordEdit"))->setText(password);
                d.findChild<QPushButton *>(QStringLiteral("OKButton"))->click();
            }
        };
    }

    // The main window shown over the drawer "Sample Claims" of the data root's sample claim,
    // that claim opened with its tree expanded.
    void startOnTheSampleClaim()
    {
        form = std::make_unique<TMainForm>();
        ASSERT_TRUE(StartupOK);
        MainWindowShown = true;
        form->resize(1600, 1000);
        form->show();
        chooseDrawer(QStringLiteral("Sample Claims"));
        form->ClaimGridDblClick();
        ASSERT_NE(form->ODetails->topLevelItem(0), nullptr);
        form->ODetails->expandAll();
    }

    // Closes the window as the user does, without the question.
    void closeForm()
    {
        if (!form)
            return;
        WriteUserPrefBool(QStringLiteral("UseExitWarning"), true);
        EXPECT_TRUE(form->close());
        form.reset();
        ShutdownStarted = false;
        MainWindowShown = false;
    }

    // Existing folders are found without regard to case, as the program finds them.
    QString path(const QString &relative) const { return ResolvePath(root, relative); }

    using FieldValues = std::initializer_list<std::pair<const char *, QVariant>>;
    // Appends a row with these field values to the table `table` of `folder`.
    static void appendRow(const QString &folder, const QString &table, FieldValues values)
    {
        orv::db::Table t(folder, table);
        t.open();
        t.append();
        for (const auto &[field, value] : values)
            t.fieldByName(QLatin1String(field))->setValue(value);
        t.post();
    }

    static QString drawerPath(int boxId) { return QStringLiteral("D%1.KVD").arg(boxId); }
    // A drawer row (its folder is not made).
    void addDrawer(const QString &name, int boxId, int userId)
    {
        appendRow(root, QStringLiteral("Boxes.db"),
                  {{"BoxName", name}, {"BoxID", boxId}, {"UserID", userId}, {"DataPath", drawerPath(boxId)}});
    }
    // The UserID of a user of the users table; -1 when there is none.
    int userIdOf(const QString &user) const
    {
        orv::db::Table users(root, QStringLiteral("control.db"));
        users.open();
        return users.findKey({user}) ? users.fieldByName("UserID")->asInteger() : -1;
    }

    // Chooses the user drawer tab `caption` as a click does.
    void chooseDrawer(const QString &caption)
    {
        for (int t = 0; t < form->TabSet1->count(); ++t)
            if (form->TabSet1->tabText(t) == caption) {
                form->TabSet1MouseDown(QPoint(1, 1));
                ASSERT_TRUE(form->SetTabIndex(form->TabSet1, t));
            }
        ASSERT_TRUE(form->IsUserDrawerTab());
    }
    // Chooses the system tab `tab` (0 "ALL", 1 "TRASH", 2 "INBOX") as a click does.
    void chooseSystemView(int tab)
    {
        form->TabSet2MouseDown(QPoint(1, 1));
        ASSERT_TRUE(form->SetTabIndex(form->TabSet2, tab));
    }
    // The open claim's section node `caption`; null when there is none.
    QTreeWidgetItem *section(const char *caption) const
    {
        QTreeWidgetItem *claim = form->ODetails->topLevelItem(0);
        for (int i = 0; claim && i < claim->childCount(); ++i)
            if (claim->child(i)->text(0) == QLatin1String(caption))
                return claim->child(i);
        return nullptr;
    }
    static QStringList children(const QTreeWidgetItem *item)
    {
        QStringList texts;
        for (int i = 0; item && i < item->childCount(); ++i)
            texts << item->child(i)->text(0);
        return texts;
    }

private:
    // The forms of both editions that nothing registered yet, each a TestDocumentForm.
    void registerTestDocumentForms()
    {
        const Edition edition = TestEdition;
        QStringList forms;
        for (const Edition e : {Edition::Adjuster, Edition::Contractor}) {
            TestEdition = e;
            forms << TMainForm::DocumentFormClasses();
        }
        TestEdition = edition;
        forms.removeDuplicates();
        for (const QString &formClass : forms)
            if (!IsDocumentFormRegistered(formClass)) {
                RegisterDocumentForm(formClass, [](const DocumentFormRequest &r) -> TOrvaneReportForm * {
                    return new TestDocumentForm(r.owner);
                });
                m_testForms << formClass;
            }
    }
    QStringList m_testForms;

    static void resetProgramState()
    {
        CurrentUserName = QStringLiteral("FIXCLAIMS");
        CurrentUserID = -1;
        CurrentAccessLevel = 0;
        StartupOK = false;
        MainWindowShown = false;
        ShutdownStarted = false;
        InstallationBrand = 0;
    }
    orv::controls::ModalRunner m_previousRunner;
};
