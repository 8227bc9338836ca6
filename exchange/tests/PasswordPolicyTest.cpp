// The password policy: counts, messages with their plurals, examples, and the dialog.

#include "exchange/PasswordPolicy.h"

#include "controls/ModalRunner.h"
#include "platform/core/MessageService.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

namespace {

// Pins which class a character falls into. In "Ab1?" the four characters land one each in upper,
// lower, digits and special. Length counts every character, including those that belong to no
// class, so the class counts need not add up to it.
TEST(PasswordPolicyTest, CountsCharacterClasses)
{
    struct Case {
        QString password;
        // Expected values in the order length, upper, lower, digits, special, invalid. A space
        // inside the text is invalid, but the four around "ab" count toward the length alone.
        // Quotes, backtick and tab are invalid too, which gives the fourth case 4 lowercase and 4
        // invalid. The accented letter is invalid, not lowercase, and a carriage return joins no
        // class.
        TPasswordCharCounts counts;
    } cases[] = {
        {QStringLiteral("Ab1?"), {4, 1, 1, 1, 1, 0}},
        {QStringLiteral("abc defg"), {8, 0, 7, 0, 0, 1}},
        {QStringLiteral("  ab  "), {6, 0, 2, 0, 0, 0}},
        {QStringLiteral("a\"b'c`\td"), {8, 0, 4, 0, 0, 4}},
        {QStringLiteral("\u00e9x~"), {3, 0, 1, 0, 1, 1}},
        {QString::fromLatin1("a\rb", 3), {3, 0, 2, 0, 0, 0}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.password.toStdString());
        TPasswordCharCounts n;
        CountPasswordChars(c.password, n);
        EXPECT_EQ(n.length, c.counts.length);
        EXPECT_EQ(n.upper, c.counts.upper);
        EXPECT_EQ(n.lower, c.counts.lower);
        EXPECT_EQ(n.digits, c.counts.digits);
        EXPECT_EQ(n.special, c.counts.special);
        EXPECT_EQ(n.invalid, c.counts.invalid);
    }
}

// The result is true exactly when the message text is empty. Each failed rule adds one line, in
// the order length, uppercase, lowercase, digits, special, invalid, and the noun follows the
// number required or found.
TEST(PasswordPolicyTest, ChecksEveryRuleWithItsPlural)
{
    struct Case {
        QString password;
        // Minimums in the order length, upper, lower, digits, special. Zero minimums do not allow
        // invalid characters: "a b c" still fails for its 2 spaces. In the second case the double
        // quote fills the length of 4 but is not special, so one character causes two messages.
        TPasswordPolicy policy;
        QString messages;
    } cases[] = {
        {QStringLiteral("Ab1?"), {4, 1, 1, 1, 1}, {}},
        {QStringLiteral("Ab1\""), {4, 1, 1, 1, 1},
         QStringLiteral("Password needs to have at least 1 special character.\r\nPassword has 1 invalid character.\r\n")},
        {QString(), {2, 2, 2, 2, 2},
         QStringLiteral("Password needs to be at least 2 characters in Length.\r\n"
                        "Password needs to have at least 2 uppercase characters.\r\n"
                        "Password needs to have at least 2 lowercase characters.\r\n"
                        "Password needs to have at least 2 Numbers.\r\n"
                        "Password needs to have at least 2 special characters.\r\n")},
        {QString(), {1, 1, 1, 1, 1},
         QStringLiteral("Password needs to be at least 1 character in Length.\r\n"
                        "Password needs to have at least 1 uppercase character.\r\n"
                        "Password needs to have at least 1 lowercase character.\r\n"
                        "Password needs to have at least 1 Number.\r\n"
                        "Password needs to have at least 1 special character.\r\n")},
        {QStringLiteral("a b c"), {0, 0, 0, 0, 0}, QStringLiteral("Password has 2 invalid characters.\r\n")},
        {QStringLiteral("anything"), {0, 0, 0, 0, 0}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.password.toStdString());
        // Starts with leftover text to prove that the call replaces it, on success as well.
        QString messages = QStringLiteral("old");
        EXPECT_EQ(CheckPasswordPolicy(c.password, c.policy, messages), c.messages.isEmpty());
        EXPECT_EQ(messages, c.messages);
    }
}

TEST(PasswordPolicyTest, ExamplesMeetEveryMinimumOrAreEmptyWhenImpossible)
{
    // The spare room differs: {4, 1, 1, 1, 1} needs 4 characters and has none, {12, 1, 2, 3, 4}
    // needs 10 and leaves 2 to fill, {8, 0, 0, 0, 0} leaves all 8 open.
    const TPasswordPolicy policies[] = {{6, 2, 0, 1, 0}, {4, 1, 1, 1, 1}, {12, 1, 2, 3, 4}, {30, 0, 0, 0, 12}, {8, 0, 0, 0, 0}};
    for (const TPasswordPolicy &p : policies) {
        for (int round = 0; round < 20; ++round) {
            QString example, messages;
            MakeExamplePassword(p, example);
            EXPECT_EQ(example.size(), p.minLength);
            EXPECT_TRUE(CheckPasswordPolicy(example, p, messages)) << messages.toStdString();
        }
    }
    // Letters follow the alphabet from A, digits count up from 0.
    QString example;
    MakeExamplePassword({6, 2, 0, 1, 0}, example);
    QString upper, digits;
    for (QChar c : example) {
        if (c.isUpper())
            upper += c;
        if (c.isDigit())
            digits += c;
    }
    // Checks the order, not the number: "AB" and "ABC" both pass. Six letters are enough because
    // the example is six long.
    EXPECT_TRUE(QStringLiteral("ABCDEF").startsWith(upper)) << upper.toStdString();
    EXPECT_TRUE(QStringLiteral("012345").startsWith(digits)) << digits.toStdString();
    // Four required characters cannot fit in a length of 3, so the example from the call before is
    // replaced by an empty one.
    MakeExamplePassword({3, 1, 1, 1, 1}, example);
    EXPECT_TRUE(example.isEmpty());
}

class ChangePasswordTest : public ::testing::Test {
protected:
    orv::ScopedMessageRecorder rec;
};

TEST_F(ChangePasswordTest, ShowsTheRulesWithAnExampleOrHidesThePanel)
{
    TfrmChangePassword dlg;
    // The policy is set while the dialog is hidden and has taken effect after show(). This one is
    // impossible to meet, so the text stops after "Example: ".
    dlg.Policy = {3, 1, 1, 1, 1};
    dlg.show();
    auto *panel = dlg.findChild<QWidget *>(QStringLiteral("pnlPasswordSecurity"));
    auto *label = dlg.findChild<QLabel *>(QStringLiteral("lblPasswordSecurity"));
    ASSERT_TRUE(panel && label);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(label->text().endsWith(QStringLiteral("\r\n\r\nExample: "))) << label->text().toStdString();
    dlg.hide();
    dlg.Policy = {};
    dlg.show();
    EXPECT_FALSE(panel->isVisible());
    EXPECT_EQ(dlg.windowTitle(), QStringLiteral("Change Password..."));
    auto *edit = dlg.findChild<QLineEdit *>(QStringLiteral("edtNewPassword"));
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->maxLength(), 20);
    EXPECT_EQ(edit->echoMode(), QLineEdit::Password);
}

TEST_F(ChangePasswordTest, RefusesBlankMismatchedAndBrokenPasswords)
{
    struct Case {
        const char *name;
        QString first, second;
        QString message;
        // Whether the refusal clears both edits. A blank first entry leaves the confirmation as
        // typed; a mismatch or a broken rule clears the two.
        bool emptied;
    } cases[] = {
        {"blank", QString(), QStringLiteral("x"), QStringLiteral("New Password is not allowed to be blank"), false},
        {"mismatch", QStringLiteral("Abc1!x"), QStringLiteral("Abc1!y"),
         QStringLiteral("New Password does not match your confirmed New Password"), true},
        {"rule", QStringLiteral("abc"), QStringLiteral("abc"),
         QStringLiteral("Password needs to be at least 4 characters in Length.\r\n"), true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        rec->clear();
        TfrmChangePassword dlg;
        // With a minimum of 4 the blank case fails three ways but reports one: the empty entry
        // comes before the mismatch with "x" and before the length.
        dlg.Policy = {4, 0, 0, 0, 0};
        dlg.show();
        dlg.activateWindow();
        dlg.edtNewPassword->setText(c.first);
        dlg.edtConfirmNewPassword->setText(c.second);
        // Moves the focus away from the edit, so the last check proves that the refusal brings it
        // back.
        dlg.btnOK->setFocus();
        dlg.findChild<QPushButton *>(QStringLiteral("btnOK"))->click();
        EXPECT_EQ(dlg.result(), QDialog::Rejected);
        EXPECT_EQ(rec->texts(), QStringList{c.message});
        EXPECT_EQ(dlg.edtNewPassword->text().isEmpty(), c.emptied || c.first.isEmpty());
        EXPECT_EQ(dlg.edtConfirmNewPassword->text().isEmpty(), c.emptied);
        EXPECT_EQ(dlg.focusWidget(), dlg.edtNewPassword);
    }
    TfrmChangePassword dlg;
    dlg.Policy = {4, 0, 0, 0, 0};
    dlg.show();
    dlg.edtNewPassword->setText(QStringLiteral("good1"));
    dlg.edtConfirmNewPassword->setText(QStringLiteral("good1"));
    dlg.btnOK->click();
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

} // namespace
