#pragma once
// The forms of the users' dialogs. They only gather what is typed; the security guard
// (SecurityGuard.h) checks it against the users table and decides, through the callback
// each form is given, whether the form may close.

#include <QDialog>
#include <QPixmap>

#include <functional>

class QFormLayout;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QSpinBox;
class QVBoxLayout;

namespace orv {

// A dialog whose caption carries its help context ("caption|topic"); F1 opens the help
// at that topic when there is one.
class SecurityDialog : public QDialog {
    Q_OBJECT
public:
    // "%s" in the caption becomes `userName`.
    void setCaption(const QString &captionAndHelp, const QString &userName = QString());
    int helpContext() const { return m_helpContext; }

protected:
    SecurityDialog(QWidget *parent, const QString &name);
    void keyPressEvent(QKeyEvent *event) override;
    QPushButton *addButton(const QString &text, const QString &name);

private:
    int m_helpContext = 0;
};

// Labelled entries over "OK" and "Cancel". OK closes the dialog only when the entries
// are accepted; the typed passwords are cleared either way.
class SecurityFormDialog : public SecurityDialog {
    Q_OBJECT
public:
    QPushButton *OKButton;
    QPushButton *CancelButton;

public slots:
    void OKButtonClick();

protected:
    SecurityFormDialog(QWidget *parent, const QString &name);
    // A row of the form; returns its label.
    QLabel *addRow(const QString &text, const QString &labelName, QWidget *field);
    QLineEdit *addLineEdit(const QString &text, const QString &labelName, const QString &name, bool password);
    virtual bool entriesAccepted() = 0;
    void showEvent(QShowEvent *event) override;

    QVBoxLayout *m_layout;

private:
    QFormLayout *m_form;
};

// The login: "User Name" and "Password" over the background picture.
class LoginDialog : public SecurityFormDialog {
    Q_OBJECT
public:
    // `check` tells whether the typed name and password log in.
    using Check = std::function<bool(const QString &userName, const QString &password)>;
    LoginDialog(QWidget *parent, Check check, int maxTries);

    void setPicture(const QPixmap &picture);
    void setFontColor(const QColor &color);
    // True when the dialog closed because the wrong tries were used up.
    bool gaveUp() const { return m_gaveUp; }

    QLineEdit *UserNameEdit;
    QLineEdit *PasswordEdit;
    QLabel *UserNameLabel;
    QLabel *PasswordLabel;

protected:
    bool entriesAccepted() override;
    void paintEvent(QPaintEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    Check m_check;
    int m_maxTries;
    int m_failures = 0;
    bool m_gaveUp = false;
    QPixmap m_picture;
};

// One user's name, new password (typed twice) and access level.
class UserEditDialog : public SecurityFormDialog {
    Q_OBJECT
public:
    // `save` checks and writes the entries; the dialog closes only when it returns true.
    using Save = std::function<bool(UserEditDialog &)>;
    UserEditDialog(QWidget *parent, Save save);

    QLineEdit *UserNameEdit;
    QLineEdit *PasswordEdit;
    QLineEdit *ConfirmPasswordEdit;
    QSpinBox *AccessLevelEdit;

protected:
    bool entriesAccepted() override { return m_save(*this); }

private:
    Save m_save;
};

// The logged-in user's old password and the new one typed twice.
class PasswordChangeDialog : public SecurityFormDialog {
    Q_OBJECT
public:
    using Save = std::function<bool(PasswordChangeDialog &)>;
    PasswordChangeDialog(QWidget *parent, Save save);

    QLineEdit *OldPasswordEdit;
    QLineEdit *NewPasswordEdit;
    QLineEdit *ConfirmPasswordEdit;

protected:
    bool entriesAccepted() override { return m_save(*this); }

private:
    Save m_save;
};

// The list of users with the buttons that add, change and delete them.
class UserListDialog : public SecurityDialog {
    Q_OBJECT
public:
    struct Actions {
        std::function<QStringList()> list;
        std::function<void()> add;
        std::function<void(const QString &)> edit;
        std::function<void(const QString &)> remove;
    };
    UserListDialog(QWidget *parent, Actions actions);

    // Reads the list again, keeping the selected user when he is still listed.
    void refill();
    // The selected user; empty when none is.
    QString selectedUser() const;

    QListWidget *UserList;
    QPushButton *AddButton;
    QPushButton *EditButton;
    QPushButton *DeleteButton;
    QPushButton *CloseButton;

public slots:
    void AddButtonClick();
    void EditButtonClick();
    void DeleteButtonClick();

private:
    Actions m_actions;
};

} // namespace orv
