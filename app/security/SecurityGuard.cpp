/*
 * Logs users in and edits their rows through modal dialogs that gather the entries and call back
 * into the guard, which decides whether they may close. login() holds the name and access level of
 * the user it found; the user list and the password change need a held user, and his level limits
 * what he may change. The work goes through the single cursor of m_users, so a helper that
 * searches or walks the table also changes which row the next field access sees. Changes to an
 * existing row therefore find it first, then edit, set the fields and post.
 */
#include "app/security/SecurityGuard.h"

#include "controls/ModalRunner.h"

#include "app/security/SecurityDialogs.h"
#include "foundation/SafeOps.h"
#include "foundation/UserPasswords.h"
#include "platform/core/MessageService.h"
#include "platform/db/Table.h"

#include <QApplication>
#include <QLineEdit>
#include <QSpinBox>

namespace orv {

namespace {

// The message id of the users table in the safe operations' messages.
constexpr int kUsersMsgId = 999;

const QString kUserName = QStringLiteral("UserName");
const QString kPassword = QStringLiteral("Password");
const QString kAccessLevel = QStringLiteral("AccessLevel");

// The highest access level there is (the manager's).
constexpr int kHighestAccessLevel = 10;

void showError(const QString &text)
{
    Messages().messageDlg(text, MsgDlgType::Error, mbOK);
}

} // namespace

DialogCaption splitDialogCaption(const QString &captionAndHelp)
{
    DialogCaption caption;
    // The first bar splits the text: "Edit %s's User Information ...|-1" gives the part before the
    // bar and topic -1, while "Login" has no bar and keeps topic 0. A tail that is not a number
    // also gives 0.
    const int bar = captionAndHelp.indexOf(QLatin1Char('|'));
    caption.text = bar < 0 ? captionAndHelp : captionAndHelp.left(bar);
    if (bar >= 0) {
        bool ok = false;
        const int topic = captionAndHelp.mid(bar + 1).trimmed().toInt(&ok);
        caption.helpContext = ok ? topic : 0;
    }
    return caption;
}

SecurityGuard::SecurityGuard(QObject *parent)
    : QObject(parent)
{
}

SecurityGuard::~SecurityGuard() = default;

// A replacement runner must return a dialog result, because login() and changePassword() compare
// it with QDialog::Accepted.
int SecurityGuard::runDialog(QDialog &dialog)
{
    return m_runDialog ? m_runDialog(dialog) : orv::controls::ShowModal(dialog);
}

// Without a parent widget the active window is used; that is null when no window of the program is
// active, and the dialog then has no parent.
QWidget *SecurityGuard::dialogParent() const
{
    if (auto *widget = qobject_cast<QWidget *>(parent()))
        return widget;
    return QApplication::activeWindow();
}

bool SecurityGuard::allowed(const std::function<void(const QString &, bool &)> &event, const QString &name) const
{
    bool allow = true;
    // Calling an empty std::function throws, so an event that is not set must be skipped.
    if (event)
        event(name, allow);
    return allow;
}

// ---------------------------------------------------------------- login

bool SecurityGuard::login()
{
    logout();
    LoginDialog dialog(dialogParent(), [this](const QString &name, const QString &password) {
        return checkLogin(name, password);
    }, m_maxLoginTries);
    dialog.setCaption(m_loginCaption);
    dialog.setPicture(m_loginPicture);
    dialog.setFontColor(m_loginFontColor);
    dialog.UserNameEdit->setText(m_defaultUserName);
    // Accepted alone is not enough: a row whose stored level is -1 can pass the password check but
    // does not count as logged in.
    if (runDialog(dialog) == QDialog::Accepted && isLoggedIn())
        return true;
    // checkLogin() may already have held a user although the login did not succeed, so he is
    // dropped before the event fires.
    logout();
    if (dialog.gaveUp() && failedLogIn)
        failedLogIn();
    return false;
}

void SecurityGuard::logout()
{
    m_userName.clear();
    m_accessLevel = -1;
}

bool SecurityGuard::checkLogin(const QString &typedName, const QString &password)
{
    if (!m_users || typedName.isEmpty() || password.isEmpty())
        return false;
    db::Table &users = *m_users;
    users.refresh();
    // Names that differ only in case may stand side by side until the user list is
    // tidied; the password decides which of them logs in.
    for (users.first(); !users.eof(); users.next()) {
        const QString name = users.fieldByName(kUserName)->asString();
        if (name.compare(typedName, Qt::CaseInsensitive) != 0)
            continue;
        if (VerifyUserPassword(users.fieldByName(kPassword)->asString(), password)) {
            // Holds the stored spelling, not the typed one: for a row "BOB" and the entry "bob" it
            // keeps "BOB". findUser() and the comparison in saveUser() need the exact name.
            m_userName = name;
            m_accessLevel = users.fieldByName(kAccessLevel)->asInteger();
            return true;
        }
    }
    return false;
}

// ---------------------------------------------------------------- users table

QStringList SecurityGuard::listedUsers()
{
    QStringList names;
    if (!m_users)
        return names;
    m_users->refresh();
    for (m_users->first(); !m_users->eof(); m_users->next()) {
        const QString name = m_users->fieldByName(kUserName)->asString();
        if (allowed(allowList, name))
            names << name;
    }
    return names;
}

// Uses m_users without a null test, as the helpers below do; editUserList() and changePassword()
// test it before any of them can run. On success the cursor stays on the row, ready for field
// access, edit or delete.
bool SecurityGuard::findUser(const QString &name)
{
    return m_users->locate(kUserName, {name});
}

// Walks the rows because case must not count, while `except` is compared exactly. With "Bob" and
// "BOB" both stored, renaming "Bob" to "bob" skips "Bob" itself but meets "BOB" and is refused.
// The cursor ends on the match or past the last row, so a caller must find its own row again.
bool SecurityGuard::nameTaken(const QString &name, const QString &except)
{
    m_users->refresh();
    for (m_users->first(); !m_users->eof(); m_users->next()) {
        const QString stored = m_users->fieldByName(kUserName)->asString();
        if (stored != except && stored.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

int SecurityGuard::userNameLength() const
{
    return m_users->fieldByName(kUserName)->size();
}

int SecurityGuard::levelOf(const QString &name)
{
    return findUser(name) ? m_users->fieldByName(kAccessLevel)->asInteger() : -1;
}

// Equal levels pass: a user at level 5 may change another at 5 but not one at 6. A missing row
// counts as -1 and normally passes too, so callers still need findUser() before they touch the
// row.
bool SecurityGuard::mayChange(const QString &name)
{
    if (levelOf(name) <= m_accessLevel)
        return true;
    showError(QStringLiteral("You cannot change a user whose access level is above your own."));
    return false;
}

// ---------------------------------------------------------------- user list

void SecurityGuard::editUserList()
{
    // The private methods behind the buttons rely on this test: they use the table and the held
    // level without checking either.
    if (!m_users || !isLoggedIn())
        return;
    UserListDialog::Actions actions;
    actions.list = [this] { return listedUsers(); };
    actions.add = [this] { addUser(); };
    actions.edit = [this](const QString &name) { editUser(name); };
    actions.remove = [this](const QString &name) { deleteUser(name); };
    UserListDialog dialog(dialogParent(), std::move(actions));
    dialog.setCaption(m_userListCaption);
    runDialog(dialog);
}

void SecurityGuard::addUser()
{
    QString name;
    if (!Messages().inputQuery(QStringLiteral("Add User"), QStringLiteral("User Name"), name))
        return;
    name = name.trimmed();
    // A refusal ends quietly here, since the handler gives its own message if it wants one.
    if (name.isEmpty() || !allowed(allowAdd, name))
        return;
    if (name.size() > userNameLength()) {
        showError(QStringLiteral("A user name has at most %1 characters.").arg(userNameLength()));
        return;
    }
    if (nameTaken(name, QString())) {
        showError(QStringLiteral("The user \"%1\" already exists.").arg(name));
        return;
    }
    // The empty old name tells saveUser() to append a row instead of editing one.
    UserEditDialog dialog(dialogParent(), [this](UserEditDialog &d) { return saveUser(d, QString()); });
    dialog.setCaption(m_userEditCaption, name);
    dialog.UserNameEdit->setText(name);
    dialog.UserNameEdit->setReadOnly(true); // the name the add event allowed
    // Every level can be typed; one above the editor's own is refused when saved.
    dialog.AccessLevelEdit->setRange(0, kHighestAccessLevel);
    dialog.AccessLevelEdit->setValue(0);
    runDialog(dialog);
}

void SecurityGuard::editUser(const QString &name)
{
    // findUser() comes last so that the cursor stands on this user's row when his level is read
    // for the dialog below.
    if (!mayChange(name) || !findUser(name))
        return;
    UserEditDialog dialog(dialogParent(), [this, name](UserEditDialog &d) { return saveUser(d, name); });
    dialog.setCaption(m_userEditCaption, name);
    dialog.UserNameEdit->setText(name);
    dialog.UserNameEdit->setMaxLength(userNameLength());
    dialog.AccessLevelEdit->setRange(0, kHighestAccessLevel);
    dialog.AccessLevelEdit->setValue(m_users->fieldByName(kAccessLevel)->asInteger());
    runDialog(dialog);
}

// Every check on the entries comes before the append or edit, so a refused entry leaves the table
// unwritten and the dialog open for correction.
bool SecurityGuard::saveUser(UserEditDialog &dialog, const QString &oldName)
{
    const bool isNew = oldName.isEmpty();
    const QString name = dialog.UserNameEdit->text().trimmed();
    const QString password = dialog.PasswordEdit->text();
    if (name.isEmpty()) {
        showError(QStringLiteral("The user needs a name."));
        return false;
    }
    if (!isNew && name != oldName) {
        // A new name takes the old one away and brings a new one in: both must be allowed.
        if (name.compare(oldName, Qt::CaseInsensitive) != 0
            && (!allowed(allowDelete, oldName) || !allowed(allowAdd, name)))
            return false;
        // A change of case only, such as "Bob" to "BOB", skips the events above but is still
        // tested here, because another row may differ from it only in case.
        if (nameTaken(name, oldName)) {
            showError(QStringLiteral("The user \"%1\" already exists.").arg(name));
            return false;
        }
    }
    // Two empty entries match. For an existing user that means the password stays as it is; for a
    // new one the next check refuses it.
    if (password != dialog.ConfirmPasswordEdit->text()) {
        showError(QStringLiteral("The two passwords are not the same."));
        return false;
    }
    if (isNew && password.isEmpty()) {
        showError(QStringLiteral("The user needs a password."));
        return false;
    }
    if (dialog.AccessLevelEdit->value() > m_accessLevel) {
        showError(QStringLiteral("You cannot give a user an access level above your own (%1).").arg(m_accessLevel));
        // Puts the entry back to a known level: 0 for a new user, otherwise the stored one. If an
        // editor at level 5 types 8 for a user stored at 3, the field returns to 3.
        int previous = 0;
        if (!isNew && findUser(oldName))
            previous = m_users->fieldByName(kAccessLevel)->asInteger();
        dialog.AccessLevelEdit->setValue(previous);
        return false;
    }

    // Hashed before the row is touched, so that a failure leaves no row half changed.
    const QString hash = password.isEmpty() ? QString() : HashUserPassword(password);
    if (isNew) {
        // True from the safe operations counts as failure here, the reverse of this method's own
        // result.
        if (SafeAppend(m_users, kUsersMsgId))
            return false;
    } else {
        // The row must be found again: nameTaken() may have moved the cursor, and the user may
        // have gone while the dialog was open.
        if (!findUser(oldName)) {
            showError(QStringLiteral("The user \"%1\" is no longer in the list of users.").arg(oldName));
            return false;
        }
        if (SafeEdit(m_users, kUsersMsgId))
            return false;
    }
    m_users->fieldByName(kUserName)->setAsString(name);
    if (!hash.isEmpty())
        m_users->fieldByName(kPassword)->setAsString(hash);
    m_users->fieldByName(kAccessLevel)->setAsInteger(dialog.AccessLevelEdit->value());
    // After a failed post the pending row is cancelled, so the next press of OK can start a new
    // append or edit.
    if (SafePost(m_users, kUsersMsgId)) {
        SafeCancel(m_users, kUsersMsgId);
        return false;
    }
    // A user who edits his own row goes on under the new name and level; otherwise later lookups
    // would use a name that is gone and level checks the old value.
    if (!isNew && oldName == m_userName) {
        m_userName = name;
        m_accessLevel = dialog.AccessLevelEdit->value();
    }
    return true;
}

void SecurityGuard::deleteUser(const QString &name)
{
    // Both refusals come before the question, so nobody is asked to confirm a deletion that is not
    // allowed.
    if (!allowed(allowDelete, name) || !mayChange(name))
        return;
    if (Messages().messageDlg(QStringLiteral("Delete the user \"%1\"?").arg(name), MsgDlgType::Confirmation,
                              mbYes | mbNo)
        != mrYes)
        return;
    // Looked up again after the question, because the delete acts on the cursor's row and the user
    // may have gone meanwhile.
    if (findUser(name))
        SafeDelete(m_users, kUsersMsgId);
}

// ---------------------------------------------------------------- password change

bool SecurityGuard::changePassword()
{
    if (!m_users || !isLoggedIn())
        return false;
    PasswordChangeDialog dialog(dialogParent(), [this](PasswordChangeDialog &d) { return savePassword(d); });
    dialog.setCaption(m_passwordCaption, m_userName);
    return runDialog(dialog) == QDialog::Accepted;
}

bool SecurityGuard::savePassword(PasswordChangeDialog &dialog)
{
    const QString password = dialog.NewPasswordEdit->text();
    // Puts the cursor on the user's row. The check of the old password and the edit below both use
    // that row, so nothing between them may move the cursor.
    if (!findUser(m_userName)) {
        showError(QStringLiteral("The user \"%1\" is no longer in the list of users.").arg(m_userName));
        return false;
    }
    if (!VerifyUserPassword(m_users->fieldByName(kPassword)->asString(), dialog.OldPasswordEdit->text())) {
        showError(QStringLiteral("The old password is not correct."));
        return false;
    }
    if (password.isEmpty()) {
        showError(QStringLiteral("The new password may not be empty."));
        return false;
    }
    if (password != dialog.ConfirmPasswordEdit->text()) {
        showError(QStringLiteral("The two new passwords are not the same."));
        return false;
    }
    const QString hash = HashUserPassword(password);
    if (SafeEdit(m_users, kUsersMsgId))
        return false;
    m_users->fieldByName(kPassword)->setAsString(hash);
    if (SafePost(m_users, kUsersMsgId)) {
        SafeCancel(m_users, kUsersMsgId);
        return false;
    }
    return true;
}

} // namespace orv
