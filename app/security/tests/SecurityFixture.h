#pragma once
// A users table in a temporary folder, a security guard on it whose dialogs are driven by
// scripts instead of being run, and a recorder for the messages. After each test it
// checks that no typed password ended up in the table or in a message.

#include "app/security/SecurityGuard.h"
#include "foundation/MakeDataRoot.h"
#include "foundation/Schemas.h"
#include "platform/core/MessageService.h"
#include "platform/db/Table.h"
#include "platform/testsupport/TestSupport.h"

#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>

class SecurityFixture : public ::testing::Test {
protected:
    using Script = std::function<void(QDialog &)>;

    orv::test::TempDir dir;
    std::unique_ptr<orv::db::Table> users;
    orv::ScopedMessageRecorder rec;
    orv::SecurityGuard guard;
    // What each dialog that the guard runs does, in the order they come.
    std::deque<Script> scripts;
    // The object names of the dialogs the guard ran.
    QStringList dialogsRun;
    QStringList typedPasswords;

    void SetUp() override
    {
        orv::db::Table make(dir.path(), QStringLiteral("CONTROL.DB"));
        MakeRootTable(make, true);
        users = std::make_unique<orv::db::Table>(dir.path(), QStringLiteral("CONTROL.DB"));
        users->open();
        guard.setUsersTable(users.get());
        guard.setDialogRunner([this](QDialog &dialog) {
            dialogsRun << dialog.objectName();
            if (scripts.empty()) {
                ADD_FAILURE() << "no script for " << dialog.objectName().toStdString();
                dialog.reject();
            } else {
                Script script = std::move(scripts.front());
                scripts.pop_front();
                script(dialog);
            }
            return dialog.result();
        });
    }

    void TearDown() override
    {
        EXPECT_TRUE(scripts.empty()) << scripts.size() << " dialog scripts were not used";
        // Test passwords hold a '-', which the hash's text never does.
        users->refresh();
        for (users->first(); !users->eof(); users->next()) {
            const QString stored = users->fieldByName(QStringLiteral("Password"))->asString();
            for (const QString &typed : typedPasswords)
                EXPECT_FALSE(stored.contains(typed)) << "a password is stored in the clear";
        }
        for (const QString &text : rec->texts())
            for (const QString &typed : typedPasswords)
                EXPECT_FALSE(text.contains(typed)) << "a password was shown";
        users->close();
    }

    void addUser(const QString &name, const QString &password, int level)
    {
        typedPasswords << password;
        AddDataRootUser(dir.path(), name, password, level);
    }

    // The users table's row of `name`: its stored password text and level.
    QString storedPassword(const QString &name)
    {
        users->refresh();
        return users->locate(QStringLiteral("UserName"), {name})
            ? users->fieldByName(QStringLiteral("Password"))->asString()
            : QStringLiteral("<no row>");
    }
    int storedLevel(const QString &name)
    {
        users->refresh();
        return users->locate(QStringLiteral("UserName"), {name})
            ? users->fieldByName(QStringLiteral("AccessLevel"))->asInteger()
            : -100;
    }
    QStringList storedNames()
    {
        QStringList names;
        users->refresh();
        for (users->first(); !users->eof(); users->next())
            names << users->fieldByName(QStringLiteral("UserName"))->asString();
        return names;
    }

    template <class T>
    static T *child(QDialog &dialog, const char *name)
    {
        T *widget = dialog.findChild<T *>(QString::fromLatin1(name));
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    void typePassword(QDialog &dialog, const char *edit, const QString &password)
    {
        if (!password.isEmpty())
            typedPasswords << password;
        child<QLineEdit>(dialog, edit)->setText(password);
    }
    static void press(QDialog &dialog, const char *button) { child<QPushButton>(dialog, button)->click(); }

    // The login dialog: types the name and password and presses OK.
    void typeLogin(QDialog &dialog, const QString &name, const QString &password)
    {
        child<QLineEdit>(dialog, "UserNameEdit")->setText(name);
        typePassword(dialog, "PasswordEdit", password);
        press(dialog, "OKButton");
    }
    void queueLogin(const QString &name, const QString &password)
    {
        scripts.push_back([=, this](QDialog &d) { typeLogin(d, name, password); });
    }
    bool logInAs(const QString &name, const QString &password)
    {
        queueLogin(name, password);
        return guard.login();
    }

    // The user-list editor: selects `user` (when given) and presses `button`.
    static void selectUser(QDialog &dialog, const QString &user)
    {
        auto *list = child<QListWidget>(dialog, "UserList");
        const auto found = list->findItems(user, Qt::MatchExactly);
        ASSERT_FALSE(found.isEmpty()) << user.toStdString() << " is not listed";
        list->setCurrentItem(found.first());
    }
    static QStringList listed(QDialog &dialog)
    {
        QStringList names;
        auto *list = child<QListWidget>(dialog, "UserList");
        for (int i = 0; i < list->count(); ++i)
            names << list->item(i)->text();
        return names;
    }
    // The user edit dialog: the password typed twice, the level, OK.
    void fillUser(QDialog &dialog, const QString &password, const QString &confirm, int level)
    {
        typePassword(dialog, "PasswordEdit", password);
        typePassword(dialog, "ConfirmPasswordEdit", confirm);
        child<QSpinBox>(dialog, "AccessLevelEdit")->setValue(level);
        press(dialog, "OKButton");
    }
};
