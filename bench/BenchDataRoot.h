#pragma once
// What the main-window benchmarks share: a new data root of their own with its first user
// and DBAlias.ini pointing at it, and a dialog runner that answers the splash and the
// login.

#include "controls/ModalRunner.h"
#include "foundation/DataRoot.h"
#include "foundation/MakeDataRoot.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QPushButton>

#include <functional>

// Makes the data root `root` with the first user, writes DBAlias.ini into `programDir`
// and returns the user's UserID.
inline int makeBenchDataRoot(const QString &programDir, const QString &root, const QString &user, const QString &password)
{
    NewDataRoot r;
    r.folder = root;
    r.userName = user;
    r.password = password;
    r.demoCostDatabase = false;
    MakeNewDataRoot(r);
    // The settings of whoever runs the benchmark are looked up before the program's folder:
    // the benchmark's own configuration folders hold none.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(QDir(programDir).filePath(QStringLiteral("config"))));
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(QDir(programDir).filePath(QStringLiteral("system-config"))));
    WriteDBAliasIni(programDir, QLatin1String(kAdjusterAliasKey), root);
    orv::db::Table users(root, QStringLiteral("control.db"));
    users.open();
    users.findKey({user});
    return users.fieldByName(QStringLiteral("UserID"))->asInteger();
}

// Answers the splash and the login; `other` (when given) takes every other dialog and
// returns true when it did, else the dialog is cancelled.
inline void answerSplashAndLogin(const QString &user, const QString &password,
                                 std::function<bool(QDialog &)> other = {})
{
    orv::controls::SetModalRunner([user, password, other](QDialog &d) {
        if (d.objectName() == QLatin1String("LoginDialog")) {
            d.findChild<QLineEdit *>(QStringLiteral("UserNameEdit"))->setText(user);
            d.findChild<QLineEdit *>(QStringLiteral("PasswordEdit"))->setText(password);
            d.findChild<QPushButton *>(QStringLiteral("OKButton"))->click();
        } else if (d.objectName() == QLatin1String("Form_Splash")) {
            d.accept();
        } else if (!other || !other(d)) {
            d.reject();
        }
        return d.result();
    });
}
