#pragma once
// The warehouse's password policy: the counts of a password's character classes, the
// check against the policy with one message per broken rule, an example password that
// meets it, and the dialog in which a new password is chosen.

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;

struct TPasswordPolicy {
    int minLength = 0;
    int minUpper = 0;
    int minLower = 0;
    int minDigits = 0;
    int minSpecial = 0;
};

struct TPasswordCharCounts {
    int length = 0;
    int upper = 0;
    int lower = 0;
    int digits = 0;
    int special = 0;
    int invalid = 0;
};

void CountPasswordChars(const QString &password, TPasswordCharCounts &counts);
// True when `password` meets `policy`; otherwise `messages` holds one line (each ending
// CR LF) per broken rule.
bool CheckPasswordPolicy(const QString &password, const TPasswordPolicy &policy, QString &messages);
// A password of exactly the minimum length that meets every minimum; empty when the
// minimums add up to more than the length.
void MakeExamplePassword(const TPasswordPolicy &policy, QString &example);

class TfrmChangePassword : public QDialog {
    Q_OBJECT
public:
    explicit TfrmChangePassword(QWidget *parent = nullptr);

    TPasswordPolicy Policy;

    QWidget *pnlPasswordSecurity;
    QLabel *lblPasswordSecurity;
    QLineEdit *edtNewPassword;
    QLineEdit *edtConfirmNewPassword;
    QPushButton *btnOK;
    QPushButton *btnCancel;

    // Fills the rules panel from the policy (done when the dialog is shown).
    void FormShow();
    void btnOKClick();

protected:
    void showEvent(QShowEvent *event) override;
};
