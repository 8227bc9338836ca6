/*
 * Counts the kinds of characters in a password, compares the counts with configured minimums and
 * lets the user choose a new password under them. CheckPasswordPolicy builds on CountPasswordChars
 * and turns each shortfall into a message line. The dialog runs that check twice: on an empty
 * password to list the rules, and on the typed one when OK is pressed. Policy has to be set before
 * the dialog is shown, because the rules panel is filled at that moment. The dialog only accepts
 * or refuses; the chosen password stays in edtNewPassword.
 */
#include "exchange/PasswordPolicy.h"

#include "platform/core/MessageService.h"

#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRandomGenerator>
#include <QVBoxLayout>

#include <cstring>

namespace {

// The double quote, the apostrophe and the backquote are absent, so they count as invalid, as does
// a blank inside the password.
const char kSpecial[] = "!#$%&()*+,-./:;<=>?@[\\]^_{|}~";
// All ten characters are also in kSpecial, so they satisfy the check. The modulus 10 in
// MakeExamplePassword is the length of this list and has to change with it.
const char kExampleSpecial[] = "!@#$%^&*()";

// Inside a password these add to the length but neither satisfy a class nor count as invalid.
bool ignored(QChar c) { return c == QChar(0) || c == QLatin1Char('\n') || c == QLatin1Char('\r'); }

// The line of a rule: the number and "s" unless it is 1.
QString ruleLine(const char *pattern, int n)
{
    return QString::fromLatin1(pattern).arg(n).arg(n == 1 ? QString() : QStringLiteral("s")) + QLatin1String("\r\n");
}

} // namespace

void CountPasswordChars(const QString &password, TPasswordCharCounts &counts)
{
    counts = TPasswordCharCounts();
    counts.length = int(password.size());
    // Leading and trailing blanks and control characters count in the length only.
    qsizetype from = 0, to = password.size();
    while (from < to && password.at(from).unicode() <= 0x20)
        ++from;
    while (to > from && password.at(to - 1).unicode() <= 0x20)
        --to;
    // For " Ab1 " the loop sees only "Ab1": length 5, one each of upper, lower and digits, nothing
    // invalid.
    for (qsizetype i = from; i < to; ++i) {
        const QChar c = password.at(i);
        // Only ASCII has classes, so an accented letter ends up as invalid. The u > 0 test below
        // matters because strchr would find the zero that ends kSpecial.
        const ushort u = c.unicode();
        if (u >= 'A' && u <= 'Z')
            ++counts.upper;
        else if (u >= 'a' && u <= 'z')
            ++counts.lower;
        else if (u >= '0' && u <= '9')
            ++counts.digits;
        else if (u < 127 && u > 0 && std::strchr(kSpecial, char(u)))
            ++counts.special;
        else if (!ignored(c))
            ++counts.invalid;
    }
}

bool CheckPasswordPolicy(const QString &password, const TPasswordPolicy &policy, QString &messages)
{
    TPasswordCharCounts n;
    CountPasswordChars(password, n);
    // The emptiness of messages is the return value, so text left in it by the caller would make a
    // good password fail.
    messages.clear();
    if (n.length < policy.minLength)
        messages += ruleLine("Password needs to be at least %1 character%2 in Length.", policy.minLength);
    if (n.upper < policy.minUpper)
        messages += ruleLine("Password needs to have at least %1 uppercase character%2.", policy.minUpper);
    if (n.lower < policy.minLower)
        messages += ruleLine("Password needs to have at least %1 lowercase character%2.", policy.minLower);
    if (n.digits < policy.minDigits)
        messages += ruleLine("Password needs to have at least %1 Number%2.", policy.minDigits);
    if (n.special < policy.minSpecial)
        messages += ruleLine("Password needs to have at least %1 special character%2.", policy.minSpecial);
    // This rule applies under every policy, even one whose minimums are all 0.
    if (n.invalid > 0)
        messages += ruleLine("Password has %1 invalid character%2.", n.invalid);
    return messages.isEmpty();
}

void MakeExamplePassword(const TPasswordPolicy &policy, QString &example)
{
    example.clear();
    int remaining = policy.minLength;
    int need[4] = {policy.minUpper, policy.minLower, policy.minDigits, policy.minSpecial};
    // Past this point remaining never drops below the sum of the open needs, which is what lets
    // the loop below finish with every minimum met.
    if (remaining < need[0] + need[1] + need[2] + need[3])
        return;
    int index[4] = {0, 0, 0, 0};
    QRandomGenerator &random = *QRandomGenerator::global();
    while (remaining > 0) {
        const int sum = need[0] + need[1] + need[2] + need[3];
        int kind;
        // Draws until a kind is usable: one still needed, or any kind while spare places remain.
        // With minLength 8 and one of each needed, the sum is 4 and every kind fits at first; once
        // remaining equals the sum, only needed kinds pass.
        do {
            kind = int(random.bounded(4));
        } while (!(need[kind] > 0 || remaining > sum));
        // Only the order of the kinds is random. Within a kind the characters run in sequence and
        // wrap round, so the kinds 0, 1, 0, 2 give "AaB0".
        switch (kind) {
        case 0:
            example += QChar('A' + index[0]++ % 26);
            break;
        case 1:
            example += QChar('a' + index[1]++ % 26);
            break;
        case 2:
            example += QChar('0' + index[2]++ % 10);
            break;
        default:
            example += QLatin1Char(kExampleSpecial[index[3]++ % 10]);
            break;
        }
        --remaining;
        // A spare character must not push its need below 0, as that would lower the sum and hide
        // needs still open.
        if (need[kind] > 0)
            --need[kind];
    }
}

TfrmChangePassword::TfrmChangePassword(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("frmChangePassword"));
    setWindowTitle(QStringLiteral("Change Password..."));
    auto *layout = new QVBoxLayout(this);
    pnlPasswordSecurity = new QWidget(this);
    pnlPasswordSecurity->setObjectName(QStringLiteral("pnlPasswordSecurity"));
    auto *panel = new QVBoxLayout(pnlPasswordSecurity);
    panel->addWidget(new QLabel(QStringLiteral("The following rules apply:"), pnlPasswordSecurity));
    lblPasswordSecurity = new QLabel(pnlPasswordSecurity);
    lblPasswordSecurity->setObjectName(QStringLiteral("lblPasswordSecurity"));
    panel->addWidget(lblPasswordSecurity);
    layout->addWidget(pnlPasswordSecurity);
    auto entry = [&](const char *caption, const char *name) {
        layout->addWidget(new QLabel(QString::fromLatin1(caption), this));
        auto *edit = new QLineEdit(this);
        edit->setObjectName(QString::fromLatin1(name));
        // A minLength above 20 cannot be reached through these entries.
        edit->setMaxLength(20);
        edit->setEchoMode(QLineEdit::Password);
        layout->addWidget(edit);
        return edit;
    };
    edtNewPassword = entry("New Password", "edtNewPassword");
    edtConfirmNewPassword = entry("Confirm New Password", "edtConfirmNewPassword");
    auto *buttons = new QDialogButtonBox(this);
    btnOK = buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnCancel = buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));
    layout->addWidget(buttons);
    // OK goes through btnOKClick rather than straight to accept, so the dialog cannot be accepted
    // by this button without the checks.
    connect(btnOK, &QPushButton::clicked, this, &TfrmChangePassword::btnOKClick);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

void TfrmChangePassword::showEvent(QShowEvent *event)
{
    FormShow();
    QDialog::showEvent(event);
}

void TfrmChangePassword::FormShow()
{
    // The rules are the check of an empty password: one line per minimum above 0.
    QString rules;
    CheckPasswordPolicy(QString(), Policy, rules);
    if (!rules.isEmpty()) {
        QString example;
        MakeExamplePassword(Policy, example);
        rules += QLatin1String("\r\n\r\nExample: ") + example;
    }
    lblPasswordSecurity->setText(rules);
    pnlPasswordSecurity->setVisible(!rules.isEmpty());
}

void TfrmChangePassword::btnOKClick()
{
    // Clearing both entries makes the user retype the pair; focus moves only after the message box
    // has closed.
    auto refuse = [this](const QString &text, bool empty) {
        orv::Messages().messageBox(text, QString(), orv::MB_OK);
        if (empty) {
            edtNewPassword->clear();
            edtConfirmNewPassword->clear();
        }
        edtNewPassword->setFocus();
    };
    if (edtNewPassword->text().isEmpty()) {
        refuse(QStringLiteral("New Password is not allowed to be blank"), false);
        return;
    }
    if (edtNewPassword->text() != edtConfirmNewPassword->text()) {
        refuse(QStringLiteral("New Password does not match your confirmed New Password"), true);
        return;
    }
    QString messages;
    if (!CheckPasswordPolicy(edtNewPassword->text(), Policy, messages)) {
        refuse(messages, true);
        return;
    }
    accept();
}
