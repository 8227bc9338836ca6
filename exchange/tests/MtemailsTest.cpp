// The e-mail account form: what it shows from each stored form and what it stores.
#include "exchange/Mtemails.h"
#include "exchange/MailWindows.h"

#include "appcore/PreferenceServices.h"
#include "controls/ModalRunner.h"
#include "foundation/CurrentUser.h"
#include "foundation/PasswordScrambler.h"
#include "foundation/UserPrefs.h"
#include "foundation/tests/DataRootFixture.h"
#include "platform/testsupport/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

// Fixture that gives each test its own copy of a new data root and the user Pat with ID 3. A test
// that runs the form modally fills script first: the runner installed in SetUp calls it in place
// of a user, and calling an empty std::function throws.
class MtemailsTest : public ::testing::Test {
protected:
    orv::test::TempDir root;
    std::function<void(TForm_MTEmailS &)> script;
    // The runner in force before the test. TearDown puts it back, since the one installed here
    // captures this and must not outlive the fixture.
    orv::controls::ModalRunner previous;

    void SetUp() override
    {
        orv::test::copyNewDataRoot(root.path());
        orv::test::pointDataRootAt(root.path());
        CurrentUserName = QStringLiteral("Pat");
        CurrentUserID = 3;
        // The dialog is really shown, so a script can ask isVisible. The script must close it by a
        // button; the result that click sets is what the caller of the modal run gets, and a
        // dialog left open gives 0, which is Rejected. The cast is unchecked, so only a
        // TForm_MTEmailS may be run modally in these tests.
        previous = orv::controls::SetModalRunner([this](QDialog &d) {
            d.show();
            script(static_cast<TForm_MTEmailS &>(d));
            return d.result();
        });
    }
    // The runner, the page factory, the flag, the data root and the user are globals that outlast
    // the fixture, so each is reset here. The data root is let go before the member root is
    // destroyed.
    void TearDown() override
    {
        orv::controls::SetModalRunner(previous);
        PreferenceServicesRegistry().emailSettingsPage = {};
        EmailSetupFromPrefs = false;
        orv::test::pointDataRootAt(QString());
        CurrentUserName = QStringLiteral("FIXCLAIMS");
        CurrentUserID = -1;
    }
    // Delivers the focus-out event straight to the box. sendEvent returns after the handlers have
    // run, so the effect can be checked on the next line, and no window needs the real focus.
    static void leave(QWidget *box)
    {
        QFocusEvent out(QEvent::FocusOut);
        QApplication::sendEvent(box, &out);
    }
};

} // namespace

TEST_F(MtemailsTest, ANewAccountShowsTheDefaults)
{
    TForm_MTEmailS form(nullptr, 1);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Email Setup"));
    EXPECT_EQ(form.Label_Heading->text(), QStringLiteral("Email information"));
    EXPECT_TRUE(form.Edit_Server->text().isEmpty());
    EXPECT_EQ(form.Edit_OutPort->text(), QStringLiteral("25"));
    EXPECT_EQ(form.Edit_InPort->text(), QStringLiteral("110"));
    EXPECT_TRUE(form.CB_Delete->isChecked()) << "ticked while the key is missing";
    EXPECT_FALSE(form.CB_SMTPAuth->isChecked());
    EXPECT_FALSE(form.CB_POP3TLS->isChecked());
    EXPECT_EQ(form.Edit_Password->echoMode(), QLineEdit::Password);
    // isHidden is asked rather than isVisible: the form is never shown here, so isVisible would be
    // false for any child, whatever the form did with it.
    EXPECT_TRUE(form.BitBtn1->isHidden());
    EXPECT_TRUE(form.BitBtn2->isHidden());
    EXPECT_TRUE(form.Label_Note->font().bold() || form.Label_Note->styleSheet().contains(QStringLiteral("bold")));
}

TEST_F(MtemailsTest, EachStoredPasswordFormReadsBack)
{
    // The older form is raw scrambled bytes in the settings file, which keeps no line break,
    // control byte or blank at an end: constants whose scrambled text is plain letters and
    // signs, as an older installation's had to be.
    ScramblerConstants c;
    QByteArray olderBytes;
    // Draws new constants until each scrambled byte lies between '!' and '~' and is none of the
    // five signs listed. A byte of 0x80 or more is refused too: it is negative where char is
    // signed and above '~' where it is not.
    do {
        c = RandomScramblerConstants();
        olderBytes = ScrambleString("Old-Pass", c.key, c.multiplier, c.addend);
    } while (std::any_of(olderBytes.begin(), olderBytes.end(), [](char ch) {
        return ch < '!' || ch > '~' || QByteArrayView(";#=\"\\").contains(ch);
    }));
    // Installed before the table below is built, so that the older text is read back with the
    // constants that made it. The assertion that follows stops the test if others are in force.
    SetScramblerConstants(root.path(), c);
    ASSERT_EQ(GetScramblerConstants().key, c.key);
    const QString older = QString::fromLatin1(olderBytes);
    // A nullptr flag means the key is absent. With neither flag the stored text is the password
    // itself. With both set, Crypt32a1 decides, so the current form is read. A damaged text gives
    // an empty password rather than the raw stored one.
    const struct {
        const char *what;
        QString stored;
        const char *crypt32a;
        const char *crypt32;
        QString shown;
    } cases[] = {
        {"plain", QStringLiteral("plain-pw"), nullptr, nullptr, QStringLiteral("plain-pw")},
        {"current", ScramblePassword(QStringLiteral("New-Pass")), "TRUE", nullptr, QStringLiteral("New-Pass")},
        {"older", older, "FALSE", "TRUE", QStringLiteral("Old-Pass")},
        {"both flags", ScramblePassword(QStringLiteral("New-Pass")), "TRUE", "TRUE", QStringLiteral("New-Pass")},
        {"damaged", QStringLiteral("12;x;"), "TRUE", nullptr, QString()},
    };
    for (const auto &k : cases) {
        WriteUserPrefString(QStringLiteral("PassWord1"), k.stored);
        // All cases share one settings file, so both flags go first. Otherwise "damaged" would
        // still carry the Crypt321 written for "both flags".
        DeleteUserPref(QStringLiteral("Crypt32a1"));
        DeleteUserPref(QStringLiteral("Crypt321"));
        if (k.crypt32a)
            WriteUserPrefString(QStringLiteral("Crypt32a1"), QLatin1String(k.crypt32a));
        if (k.crypt32)
            WriteUserPrefString(QStringLiteral("Crypt321"), QLatin1String(k.crypt32));
        // Built only after the keys are written, because the constructor fills the boxes. The form
        // and ReadMailAccount must agree on the same stored text.
        TForm_MTEmailS form(nullptr, 1);
        EXPECT_EQ(form.Edit_Password->text(), k.shown) << k.what;
        EXPECT_EQ(ReadMailAccount(1).password, k.shown) << k.what;
    }
}

TEST_F(MtemailsTest, OkStoresEveryKeyWithThePasswordScrambled)
{
    // Starts from an unscrambled password without a flag and with deletion on, so the scrambled
    // text, the TRUE flag and the FALSE checked below can only come from OK.
    WriteUserPrefString(QStringLiteral("PassWord1"), QStringLiteral("typed-long-ago"));
    WriteUserPrefBool(QStringLiteral("DeleteFromServer1"), true);
    script = [](TForm_MTEmailS &f) {
        EXPECT_TRUE(f.BitBtn1->isVisible());
        EXPECT_TRUE(f.BitBtn2->isVisible());
        EXPECT_EQ(f.Edit_Password->text(), QStringLiteral("typed-long-ago"));
        f.Edit_Server->setText(QStringLiteral("pop.example.com"));
        // setText alone moves no focus. Leaving the box is what copies the incoming server into
        // the outgoing one, which is still empty here.
        leave(f.Edit_Server);
        EXPECT_EQ(f.Edit_OutServer->text(), QStringLiteral("pop.example.com"));
        f.Edit_Address->setText(QStringLiteral("pat@example.com"));
        f.Edit_Name->setText(QStringLiteral("pat"));
        f.Edit_Password->setText(QStringLiteral("N3w secret"));
        f.Edit_OutPort->setText(QStringLiteral("587"));
        f.CB_Delete->setChecked(false);
        f.CB_SMTPAuth->setChecked(true);
        f.CB_POP3TLS->setChecked(true);
        f.BitBtn1->click();
    };
    EXPECT_TRUE(ShowEmailSetup(nullptr));

    EXPECT_EQ(ReadUserPrefString(QStringLiteral("Server1"), {}), QStringLiteral("pop.example.com"));
    EXPECT_EQ(ReadUserPrefString(QStringLiteral("OutServer1"), {}), QStringLiteral("pop.example.com"));
    EXPECT_EQ(ReadUserPrefString(QStringLiteral("EMail Address1"), {}), QStringLiteral("pat@example.com"));
    EXPECT_EQ(ReadUserPrefString(QStringLiteral("Name1"), {}), QStringLiteral("pat"));
    // Comparing with a second call works because the same text scrambles to the same result while
    // the constants stay the same.
    EXPECT_EQ(ReadUserPrefString(QStringLiteral("PassWord1"), {}), ScramblePassword(QStringLiteral("N3w secret")));
    EXPECT_EQ(ReadUserPrefString(QStringLiteral("Crypt32a1"), {}), QStringLiteral("TRUE"));
    EXPECT_EQ(ReadUserPrefString(QStringLiteral("DeleteFromServer1"), {}), QStringLiteral("FALSE"));
    EXPECT_EQ(ReadUserPrefString(QStringLiteral("OutPort1"), {}), QStringLiteral("587"));
    EXPECT_EQ(ReadUserPrefString(QStringLiteral("SMTPAuth1"), {}), QStringLiteral("TRUE"));
    EXPECT_EQ(ReadUserPrefString(QStringLiteral("POP3TLS1"), {}), QStringLiteral("TRUE"));
    EXPECT_FALSE(orv::test::readFile(UserPrefsFileName()).contains("N3w secret"));

    const TMailAccount a = ReadMailAccount(1);
    EXPECT_EQ(a.password, QStringLiteral("N3w secret"));
    EXPECT_EQ(a.Smtp().port, 587);
    EXPECT_TRUE(a.Smtp().signIn);
    // No incoming port was typed: ticking TLS moved the box from 110 to 995, and OK stored that.
    EXPECT_EQ(a.Pop3().port, 995);
    EXPECT_TRUE(a.Pop3().tls);
}

TEST_F(MtemailsTest, LeavingTheIncomingServerKeepsAGivenOutgoingServer)
{
    WriteUserPrefString(QStringLiteral("OutServer1"), QStringLiteral("smtp.example.com"));
    // The outgoing server is filled from the settings when the form is built, so leaving the
    // incoming box finds it occupied and keeps it.
    TForm_MTEmailS form(nullptr, 1);
    form.Edit_Server->setText(QStringLiteral("pop.example.com"));
    leave(form.Edit_Server);
    EXPECT_EQ(form.Edit_OutServer->text(), QStringLiteral("smtp.example.com"));
    // Without an outgoing server the session goes to the incoming one.
    WriteUserPrefString(QStringLiteral("OutServer1"), QString());
    WriteUserPrefString(QStringLiteral("Server1"), QStringLiteral("mail.example.com"));
    // Reads the settings, not the open form, whose boxes still hold other names. With no port
    // stored, the usual 25 and 110 apply.
    EXPECT_EQ(ReadMailAccount(1).Smtp().host, QStringLiteral("mail.example.com"));
    EXPECT_EQ(ReadMailAccount(1).Smtp().port, 25);
    EXPECT_EQ(ReadMailAccount(1).Pop3().port, 110);
}

TEST_F(MtemailsTest, CancelStoresNothing)
{
    script = [](TForm_MTEmailS &f) {
        f.Edit_Server->setText(QStringLiteral("pop.example.com"));
        f.Edit_Password->setText(QStringLiteral("never"));
        f.BitBtn2->click();
    };
    EXPECT_FALSE(ShowEmailSetup(nullptr));
    // The default "<missing>" tells an absent key from one stored empty: Cancel must not even
    // create the keys.
    EXPECT_EQ(ReadUserPrefString(QStringLiteral("Server1"), QStringLiteral("<missing>")), QStringLiteral("<missing>"));
    EXPECT_EQ(ReadUserPrefString(QStringLiteral("Crypt32a1"), QStringLiteral("<missing>")), QStringLiteral("<missing>"));
}

TEST_F(MtemailsTest, TheDockedPageStoresWhenFreedAndAModalFormDoesNot)
{
    RegisterMailWindows();
    // Calling an empty factory would throw, so the test stops here if registering did not fill it.
    ASSERT_TRUE(PreferenceServicesRegistry().emailSettingsPage);
    QWidget *page = PreferenceServicesRegistry().emailSettingsPage(nullptr, 1);
    auto *form = qobject_cast<TForm_MTEmailS *>(page);
    ASSERT_NE(form, nullptr);
    EXPECT_TRUE(form->BitBtn1->isHidden());
    form->Edit_Server->setText(QStringLiteral("docked.example.com"));
    form->Edit_Password->setText(QStringLiteral("docked-pw"));
    // The docked page has no OK button; its destructor stores the boxes.
    delete page;
    EXPECT_EQ(ReadUserPrefString(QStringLiteral("Server1"), {}), QStringLiteral("docked.example.com"));
    EXPECT_EQ(ReadMailAccount(1).password, QStringLiteral("docked-pw"));

    // A form made for a modal run clears the flag: freeing it stores nothing.
    EmailSetupFromPrefs = true;
    {
        // The inner scope runs the destructor before the check. The name from the docked page must
        // still be stored, so an overwrite would show.
        TForm_MTEmailS modal(nullptr, 1);
        modal.Edit_Server->setText(QStringLiteral("not-stored.example.com"));
    }
    EXPECT_EQ(ReadUserPrefString(QStringLiteral("Server1"), {}), QStringLiteral("docked.example.com"));
}


// Each case sets the stored port and TLS choice, opens the form, brings the TLS box to the wanted
// state and presses OK. Ticked on the usual port, 110 turns into 995; a stored 1110 is not the
// usual port and stays. A typed 0 is no usable port, so with TLS on the session takes 995.
TEST_F(MtemailsTest, TheIncomingPortIsSetBesideTheOutgoingOneAndFollowsTheTlsChoiceWhileUsual)
{
    const struct {
        const char *what;
        const char *storedPort; // nullptr: no key, as an account set up before the port
        bool storedTls;
        bool tickTls;           // the box clicked to this state (or left)
        const char *typed;      // nullptr: the port box left as shown
        const char *shownAfter; // the box after the click
        int sessionPort;        // the POP3 session's port after OK
    } cases[] = {
        {"older account, no TLS", nullptr, false, false, nullptr, "110", 110},
        {"older account with TLS", nullptr, true, true, nullptr, "995", 995},
        {"TLS ticked on the usual port", nullptr, false, true, nullptr, "995", 995},
        {"TLS cleared on the usual port", "995", true, false, nullptr, "110", 110},
        {"a port of its own stays through the click", "1110", false, true, nullptr, "1110", 1110},
        {"typed", nullptr, false, false, "2110", "110", 2110},
        {"typed nonsense takes the usual port", nullptr, false, true, "0", "995", 995},
    };
    for (const auto &c : cases) {
        // The OK of the case before may have stored a port, and a nullptr must mean that there is
        // no such key.
        DeleteUserPref(QStringLiteral("InPort1"));
        if (c.storedPort)
            WriteUserPrefString(QStringLiteral("InPort1"), QLatin1String(c.storedPort));
        WriteUserPrefBool(QStringLiteral("POP3TLS1"), c.storedTls);
        script = [&c](TForm_MTEmailS &f) {
            // A click toggles, so it is sent only when the state differs. "older account with TLS"
            // gets no click and must show 995 from the start.
            if (f.CB_POP3TLS->isChecked() != c.tickTls)
                f.CB_POP3TLS->click();
            EXPECT_EQ(f.Edit_InPort->text(), QLatin1String(c.shownAfter)) << c.what;
            // Typed only after the check above, so shownAfter describes the box as the click left
            // it, while sessionPort reflects the typed text.
            if (c.typed)
                f.Edit_InPort->setText(QLatin1String(c.typed));
            f.BitBtn1->click();
        };
        EXPECT_TRUE(ShowEmailSetup(nullptr)) << c.what;
        EXPECT_EQ(ReadMailAccount(1).Pop3().port, c.sessionPort) << c.what;
        EXPECT_EQ(ReadMailAccount(1).Pop3().tls, c.tickTls) << c.what;
    }
}
