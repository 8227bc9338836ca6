/*
 * Builds the modal dialogs for logging in, editing a user, changing a password and listing users;
 * the work on the accounts is left to callbacks passed to the constructors. SecurityDialog gives
 * them the caption, F1 help and buttons, and SecurityFormDialog adds labelled rows with OK and
 * Cancel. A form's constructor adds its rows, showEvent() derives the tab order from them, and OK
 * closes the form only when entriesAccepted() returns true. The user list instead stays open and
 * reads the names again after an action.
 */
#include "app/security/SecurityDialogs.h"

#include "app/security/SecurityGuard.h"
#include "foundation/HelpTopics.h"
#include "platform/core/MessageService.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace orv {

// ---------------------------------------------------------------- SecurityDialog

SecurityDialog::SecurityDialog(QWidget *parent, const QString &name)
    : QDialog(parent)
{
    setObjectName(name);
    setModal(true);
}

// Splits the caption into title and help topic, then puts the user name in place of %s: "Password
// of %s" with ANN becomes "Password of ANN". A title without %s stays as it is.
void SecurityDialog::setCaption(const QString &captionAndHelp, const QString &userName)
{
    const DialogCaption caption = splitDialogCaption(captionAndHelp);
    QString text = caption.text;
    setWindowTitle(text.replace(QLatin1String("%s"), userName));
    m_helpContext = caption.helpContext;
}

void SecurityDialog::keyPressEvent(QKeyEvent *event)
{
    // F1 is taken only when the caption gave a topic above 0. Other keys must reach QDialog, which
    // handles Escape and Enter.
    if (event->key() == Qt::Key_F1 && m_helpContext > 0) {
        ShowHelpTopic(m_helpContext);
        return;
    }
    QDialog::keyPressEvent(event);
}

QPushButton *SecurityDialog::addButton(const QString &text, const QString &name)
{
    auto *button = new QPushButton(text, this);
    button->setObjectName(name);
    // Qt makes buttons in a dialog auto-default, so a focused one would take Enter. With this off,
    // Enter goes to the button set as default, which is OK in the forms.
    button->setAutoDefault(false);
    return button;
}

// ---------------------------------------------------------------- SecurityFormDialog

SecurityFormDialog::SecurityFormDialog(QWidget *parent, const QString &name)
    : SecurityDialog(parent, name)
{
    OKButton = addButton(QStringLiteral("OK"), QStringLiteral("OKButton"));
    OKButton->setDefault(true);
    CancelButton = addButton(QStringLiteral("Cancel"), QStringLiteral("CancelButton"));
    m_form = new QFormLayout;
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKButton);
    buttons->addWidget(CancelButton);
    // This layout is installed on the dialog and takes over the two layouts added to it, which
    // were created without a parent. It is kept in a member so that a subclass can add to it.
    m_layout = new QVBoxLayout(this);
    m_layout->addLayout(m_form);
    m_layout->addLayout(buttons);
    connect(OKButton, &QPushButton::clicked, this, &SecurityFormDialog::OKButtonClick);
    connect(CancelButton, &QPushButton::clicked, this, &QDialog::reject);
}

// The order is set here and not in the constructor, because subclasses add their rows after the
// base constructor has run.
void SecurityFormDialog::showEvent(QShowEvent *event)
{
    SecurityDialog::showEvent(event);
    // The entries come first, top to bottom, then the buttons; the first entry has the
    // focus (the login puts it where typing is left to do).
    QList<QWidget *> chain;
    for (int row = 0; row < m_form->rowCount(); ++row)
        if (QLayoutItem *item = m_form->itemAt(row, QFormLayout::FieldRole); item && item->widget())
            chain << item->widget();
    if (chain.isEmpty())
        return;
    chain << OKButton << CancelButton;
    // Links neighbours from front to back, since setTabOrder places the second widget after the
    // first. For the login this gives user name, password, OK, Cancel.
    for (qsizetype i = 1; i < chain.size(); ++i)
        setTabOrder(chain[i - 1], chain[i]);
    chain.first()->setFocus(Qt::OtherFocusReason);
}

QLabel *SecurityFormDialog::addRow(const QString &text, const QString &labelName, QWidget *field)
{
    auto *label = new QLabel(text, this);
    label->setObjectName(labelName);
    label->setBuddy(field);
    m_form->addRow(label, field);
    return label;
}

// The password flag does more than mask the text: OKButtonClick() finds the entries to clear by
// their echo mode.
QLineEdit *SecurityFormDialog::addLineEdit(const QString &text, const QString &labelName, const QString &name,
                                           bool password)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(name);
    if (password)
        edit->setEchoMode(QLineEdit::Password);
    addRow(text, labelName, edit);
    return edit;
}

void SecurityFormDialog::OKButtonClick()
{
    // The result is taken first because entriesAccepted() still needs the typed passwords. They
    // are then cleared whether it succeeded or not, and before accept(), so after a refusal they
    // must be typed again.
    const bool accepted = entriesAccepted();
    // The search also finds the line edit inside a spin box, which the echo mode test leaves
    // alone.
    for (QLineEdit *edit : findChildren<QLineEdit *>())
        if (edit->echoMode() == QLineEdit::Password)
            edit->clear();
    if (accepted)
        accept();
}

// ---------------------------------------------------------------- LoginDialog

LoginDialog::LoginDialog(QWidget *parent, Check check, int maxTries)
    : SecurityFormDialog(parent, QStringLiteral("LoginDialog"))
    , m_check(std::move(check))
    , m_maxTries(maxTries)
{
    UserNameEdit = addLineEdit(QStringLiteral("User Name"), QStringLiteral("UserNameLabel"),
                               QStringLiteral("UserNameEdit"), false);
    PasswordEdit = addLineEdit(QStringLiteral("Password"), QStringLiteral("PasswordLabel"),
                               QStringLiteral("PasswordEdit"), true);
    // addLineEdit() does not return the label, so both are looked up by name for setFontColor().
    UserNameLabel = findChild<QLabel *>(QStringLiteral("UserNameLabel"));
    PasswordLabel = findChild<QLabel *>(QStringLiteral("PasswordLabel"));
    m_layout->insertStretch(0); // the picture shows above the entries
}

void LoginDialog::setPicture(const QPixmap &picture)
{
    m_picture = picture;
    // The dialog may not shrink below the picture. A null picture removes the drawing but leaves
    // the minimum size as it was.
    if (!picture.isNull())
        setMinimumSize(picture.size());
    update();
}

void LoginDialog::setFontColor(const QColor &color)
{
    for (QLabel *l : {UserNameLabel, PasswordLabel}) {
        // palette() gives a copy to change, so the colour takes effect only once it is set back on
        // the label.
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, color);
        l->setPalette(p);
    }
}

// Spaces around the name are dropped, but the password is passed on exactly as typed, as a space
// may belong to it.
bool LoginDialog::entriesAccepted()
{
    if (m_check(UserNameEdit->text().trimmed(), PasswordEdit->text()))
        return true;
    Messages().messageDlg(QStringLiteral("The user name or the password is not correct."), MsgDlgType::Error, mbOK);
    // The count goes up before the comparison, so with m_maxTries at 3 the third failure ends the
    // dialog, and with 1 the first does. m_gaveUp is set before reject() to tell this end from a
    // Cancel, which has the same dialog result.
    if (++m_failures >= m_maxTries) {
        m_gaveUp = true;
        reject();
    } else {
        PasswordEdit->setFocus();
    }
    return false;
}

void LoginDialog::paintEvent(QPaintEvent *event)
{
    if (!m_picture.isNull()) {
        QPainter painter(this);
        // Stretches the picture over the whole dialog whatever its proportions. The entries are
        // child widgets and paint themselves on top.
        painter.drawPixmap(rect(), m_picture);
    }
    SecurityFormDialog::paintEvent(event);
}

void LoginDialog::showEvent(QShowEvent *event)
{
    // The base puts the focus on the first row, so it must run before the focus is set below.
    SecurityFormDialog::showEvent(event);
    // With the name offered, the password is what is left to type.
    (UserNameEdit->text().isEmpty() ? UserNameEdit : PasswordEdit)->setFocus();
}

// ---------------------------------------------------------------- UserEditDialog

UserEditDialog::UserEditDialog(QWidget *parent, Save save)
    : SecurityFormDialog(parent, QStringLiteral("UserEditDialog"))
    , m_save(std::move(save))
{
    UserNameEdit = addLineEdit(QStringLiteral("User Name"), QStringLiteral("UserNameLabel"),
                               QStringLiteral("UserNameEdit"), false);
    PasswordEdit = addLineEdit(QStringLiteral("Password"), QStringLiteral("PasswordLabel"),
                               QStringLiteral("PasswordEdit"), true);
    ConfirmPasswordEdit = addLineEdit(QStringLiteral("Confirm Password"), QStringLiteral("ConfirmPasswordLabel"),
                                      QStringLiteral("ConfirmPasswordEdit"), true);
    // No range is set here, so Qt's default of 0 to 99 applies unless the owner of the dialog
    // changes it. Being the field of a row, the box joins the tab order like the line edits.
    AccessLevelEdit = new QSpinBox(this);
    AccessLevelEdit->setObjectName(QStringLiteral("AccessLevelEdit"));
    addRow(QStringLiteral("Access Level"), QStringLiteral("AccessLevelLabel"), AccessLevelEdit);
}

// ---------------------------------------------------------------- PasswordChangeDialog

PasswordChangeDialog::PasswordChangeDialog(QWidget *parent, Save save)
    : SecurityFormDialog(parent, QStringLiteral("PasswordChangeDialog"))
    , m_save(std::move(save))
{
    // All three rows are password entries, so each press of OK empties the whole form, even when
    // the change is refused.
    OldPasswordEdit = addLineEdit(QStringLiteral("Old Password"), QStringLiteral("OldPasswordLabel"),
                                  QStringLiteral("OldPasswordEdit"), true);
    NewPasswordEdit = addLineEdit(QStringLiteral("New Password"), QStringLiteral("NewPasswordLabel"),
                                  QStringLiteral("NewPasswordEdit"), true);
    ConfirmPasswordEdit = addLineEdit(QStringLiteral("Confirm New Password"), QStringLiteral("ConfirmPasswordLabel"),
                                      QStringLiteral("ConfirmPasswordEdit"), true);
}

// ---------------------------------------------------------------- UserListDialog

UserListDialog::UserListDialog(QWidget *parent, Actions actions)
    : SecurityDialog(parent, QStringLiteral("UserListDialog"))
    , m_actions(std::move(actions))
{
    UserList = new QListWidget(this);
    UserList->setObjectName(QStringLiteral("UserList"));
    AddButton = addButton(QStringLiteral("&Add..."), QStringLiteral("AddButton"));
    EditButton = addButton(QStringLiteral("&Edit..."), QStringLiteral("EditButton"));
    DeleteButton = addButton(QStringLiteral("&Delete"), QStringLiteral("DeleteButton"));
    CloseButton = addButton(QStringLiteral("Close"), QStringLiteral("CloseButton"));

    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {AddButton, EditButton, DeleteButton})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(CloseButton);
    auto *layout = new QHBoxLayout(this);
    layout->addWidget(UserList, 1);
    layout->addLayout(buttons);

    connect(AddButton, &QPushButton::clicked, this, &UserListDialog::AddButtonClick);
    connect(EditButton, &QPushButton::clicked, this, &UserListDialog::EditButtonClick);
    connect(DeleteButton, &QPushButton::clicked, this, &UserListDialog::DeleteButtonClick);
    connect(CloseButton, &QPushButton::clicked, this, &QDialog::accept);
    // The signal passes the clicked item, which the slot does not take. The double click has
    // already made that item current, so selectedUser() finds it.
    connect(UserList, &QListWidget::itemDoubleClicked, this, &UserListDialog::EditButtonClick);
    // Comes last because it needs the list, the Edit and Delete buttons and m_actions.
    refill();
}

void UserListDialog::refill()
{
    // Must be read before clear(), which drops the current item.
    const QString selected = selectedUser();
    UserList->clear();
    UserList->addItems(m_actions.list());
    const QList<QListWidgetItem *> found = UserList->findItems(selected, Qt::MatchExactly);
    // Keeps the same user selected if the name is still there. After BOB is deleted from ANN and
    // BOB, the selection goes to ANN in row 0; a renamed user also falls back to row 0, and an
    // empty list gets -1, no row.
    UserList->setCurrentRow(found.isEmpty() ? (UserList->count() ? 0 : -1) : UserList->row(found.first()));
    EditButton->setEnabled(UserList->count() > 0);
    DeleteButton->setEnabled(UserList->count() > 0);
}

// Gives an empty string when no row is current, which the edit and delete handlers take as nothing
// to do.
QString UserListDialog::selectedUser() const
{
    const QListWidgetItem *item = UserList->currentItem();
    return item ? item->text() : QString();
}

void UserListDialog::AddButtonClick()
{
    // The callback reports nothing back, so the list is read again even if no user was added.
    m_actions.add();
    refill();
}

void UserListDialog::EditButtonClick()
{
    // The name is held as a copy, so it stays valid whatever the callback does to the list.
    const QString user = selectedUser();
    if (user.isEmpty())
        return;
    m_actions.edit(user);
    refill();
}

void UserListDialog::DeleteButtonClick()
{
    const QString user = selectedUser();
    if (user.isEmpty())
        return;
    // This dialog asks no question first; the name goes straight to the callback.
    m_actions.remove(user);
    refill();
}

} // namespace orv
