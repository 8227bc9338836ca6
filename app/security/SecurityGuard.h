#pragma once
// The program's own users: the login, the user-list editor and the password change, all
// working on the users table (CONTROL.DB: `UserName`, `Password`, `AccessLevel`,
// `UserID`, keyed by `UserName`). The table never holds a password: its `Password` field
// holds the salted hash of foundation/UserPasswords.h, and a typed password is only ever
// checked against that hash. A row without a hash cannot log in.
//
// The program restricts what the dialogs may do through four events; an event that is
// not set allows everything.

#include <QColor>
#include <QObject>
#include <QPixmap>
#include <QString>

#include <functional>

class QDialog;

namespace orv {
namespace db {
class Table;
}

class PasswordChangeDialog;
class UserEditDialog;

// A dialog caption as the program sets it: the text before "|" is the caption, the
// number after it the help context (0 when there is none, -1 for "no help").
struct DialogCaption {
    QString text;
    int helpContext = 0;
};
DialogCaption splitDialogCaption(const QString &captionAndHelp);

class SecurityGuard : public QObject {
    Q_OBJECT
public:
    explicit SecurityGuard(QObject *parent = nullptr);
    ~SecurityGuard() override;

    // The users table, opened and owned by the caller.
    void setUsersTable(db::Table *table) { m_users = table; }
    db::Table *usersTable() const { return m_users; }

    // Captions of the dialogs as "caption|help context"; "%s" stands for the user's name.
    void setLoginCaption(const QString &caption) { m_loginCaption = caption; }
    const QString &loginCaption() const { return m_loginCaption; }
    void setUserListCaption(const QString &caption) { m_userListCaption = caption; }
    const QString &userListCaption() const { return m_userListCaption; }
    void setUserEditCaption(const QString &caption) { m_userEditCaption = caption; }
    const QString &userEditCaption() const { return m_userEditCaption; }
    void setPasswordChangeCaption(const QString &caption) { m_passwordCaption = caption; }
    const QString &passwordChangeCaption() const { return m_passwordCaption; }

    // The name the login offers.
    void setDefaultUserName(const QString &name) { m_defaultUserName = name; }
    const QString &defaultUserName() const { return m_defaultUserName; }
    // The login's background picture (none when null) and the colour of its texts.
    void setLoginPicture(const QPixmap &picture) { m_loginPicture = picture; }
    const QPixmap &loginPicture() const { return m_loginPicture; }
    void setLoginFontColor(const QColor &color) { m_loginFontColor = color; }
    const QColor &loginFontColor() const { return m_loginFontColor; }
    // Wrong passwords the login takes before it gives up (at least 1).
    void setMaxLoginTries(int tries) { m_maxLoginTries = tries < 1 ? 1 : tries; }
    int maxLoginTries() const { return m_maxLoginTries; }

    // The modal login. On success the user's name (as the table holds it) and access
    // level are held and true is returned. A wrong name or password is said and may be
    // typed again; after maxLoginTries wrong tries failedLogIn fires and false is
    // returned. Cancelling returns false without the event. A user held before is
    // logged out first.
    bool login();
    void logout();
    // A user is logged in when a name is held and the level is not -1.
    bool isLoggedIn() const { return !m_userName.isEmpty() && m_accessLevel != -1; }
    const QString &userName() const { return m_userName; }
    int accessLevel() const { return m_accessLevel; }

    // The modal user-list editor; nothing happens when nobody is logged in. A user may
    // neither change nor delete a user above his own access level, nor give anyone a level
    // above it.
    void editUserList();
    // The modal password change of the logged-in user; true when the password was
    // changed.
    bool changePassword();

    // Events (allow starts true; a handler clears it to refuse).
    std::function<void()> failedLogIn;
    std::function<void(const QString &userName, bool &allow)> allowList;
    std::function<void(const QString &userName, bool &allow)> allowAdd;
    std::function<void(const QString &userName, bool &allow)> allowDelete;

    // How the modal dialogs are run: as the controls' dialogs are (controls/ModalRunner.h)
    // unless replaced; tests fill and press the dialog's controls instead and return its
    // result.
    using DialogRunner = std::function<int(QDialog &)>;
    void setDialogRunner(DialogRunner runner) { m_runDialog = std::move(runner); }

private:
    int runDialog(QDialog &dialog);
    QWidget *dialogParent() const;
    bool allowed(const std::function<void(const QString &, bool &)> &event, const QString &name) const;

    // Checks a typed name (without regard to case) and password against the table and
    // holds the user on success.
    bool checkLogin(const QString &typedName, const QString &password);
    // The users the allowList event lets the list show, in key order.
    QStringList listedUsers();
    // Moves the table to the row of `name` (exactly as stored); false when there is none.
    bool findUser(const QString &name);
    // True when another row than the one of `except` is `name` without regard to case.
    bool nameTaken(const QString &name, const QString &except);
    int userNameLength() const;

    void addUser();
    void editUser(const QString &name);
    void deleteUser(const QString &name);
    // The level of the user `name`; -1 when there is no such row.
    int levelOf(const QString &name);
    bool mayChange(const QString &name);
    // Checks the edit dialog's entries and writes them (a new row when `oldName` is
    // empty); false keeps the dialog open.
    bool saveUser(UserEditDialog &dialog, const QString &oldName);
    bool savePassword(PasswordChangeDialog &dialog);

    db::Table *m_users = nullptr;
    QString m_loginCaption = QStringLiteral("Login");
    QString m_userListCaption = QStringLiteral("Edit List of Users ...");
    QString m_userEditCaption = QStringLiteral("Edit %s's User Information ...|-1");
    QString m_passwordCaption = QStringLiteral("Change %s's Password ...");
    QString m_defaultUserName = QStringLiteral("Manager");
    QPixmap m_loginPicture;
    QColor m_loginFontColor = Qt::black;
    int m_maxLoginTries = 3;
    QString m_userName;
    int m_accessLevel = -1;
    DialogRunner m_runDialog;
};

} // namespace orv
