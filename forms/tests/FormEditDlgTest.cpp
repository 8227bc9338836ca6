/*
 * Runs the field edit dialog against a claim's stored items and checks what ends up in the item
 * record. Each test adds items with a prompt and stored answers, opens the dialog through
 * EditFormField, changes its controls and ends it with OK or Cancel. The prompt decides whether
 * the single, the multiple or the money page appears, or no dialog at all. Afterwards the tests
 * compare the result, the stored text and the bits in Integer3 that mark which answers were
 * changed by hand.
 */
#include "forms/Formedt1.h"
#include "forms/tests/FormViewFixture.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QTableWidget>

namespace {

constexpr int kForm = 40;

class FormEditDlgTest : public FormViewFixture {
public:
    void SetUp() override
    {
        FormViewFixture::SetUp();
        addForm(kForm, QStringLiteral("EDIT TEST"));
    }
    void TearDown() override
    {
        // The handler is a global, and a test may have set one that refers to its own local
        // variables, so it must not outlive the test.
        OnFormFieldEdited = nullptr;
        FormViewFixture::TearDown();
    }

    // Edits item `itemIndex`; `act` fills the dialog, which then ends with OK or Cancel.
    // `shown` tells whether the dialog opened.
    bool edit(int itemIndex, const std::function<void(TFormFieldEditDlg *)> &act, bool ok, bool *shown = nullptr)
    {
        bool result = false;
        // EditFormField blocks while its dialog is open, so the work on the dialog is handed over
        // as a callback that ends by clicking a button. If no dialog opens, the callback does not
        // run and withModal returns false.
        const bool opened = withModal(
            QStringLiteral("TFormFieldEditDlg"),
            [&](QWidget *w) {
                auto *dlg = static_cast<TFormFieldEditDlg *>(w);
                act(dlg);
                (ok ? dlg->OKBtn : dlg->CancelBtn)->click();
            },
            [&] { result = EditFormField(claimDir, kForm, itemIndex); });
        if (shown)
            *shown = opened;
        return result;
    }
    QString text(int itemIndex) const { return item(kForm, itemIndex, "Text").toString(); }
    // A bit mask: bit 0 stands for the first answer, bit 1 for the second and so on.
    int overrides(int itemIndex) const { return item(kForm, itemIndex, "Integer3").toInt(); }
};

TEST_F(FormEditDlgTest, SingleTextAnswers)
{
    // The result says whether the answer changed, not whether the record was written. OK on an
    // unchanged "Smith\" with a line end returns false and still stores the text without that line
    // end, while Cancel leaves it as it was. A closing backslash is put back only if the stored
    // answer had one.
    struct Case {
        const char *what;
        QString stored;
        QString typed; // null: left as shown
        bool ok;
        bool changed;
        QString after;
    } cases[] = {
        {"changed", QStringLiteral("Smith\\\r\n"), QStringLiteral("Jones"), true, true, QStringLiteral("Jones\\")},
        {"confirmed as it was", QStringLiteral("Smith\\\r\n"), QString(), true, false, QStringLiteral("Smith\\")},
        {"typed back to the same", QStringLiteral("Smith\\\r\n"), QStringLiteral("Smith"), true, false,
         QStringLiteral("Smith\\")},
        {"without a backslash, changed", QStringLiteral("Smith"), QStringLiteral("Jones"), true, true,
         QStringLiteral("Jones")},
        {"cancelled", QStringLiteral("Smith\\\r\n"), QStringLiteral("Jones"), false, false,
         QStringLiteral("Smith\\\r\n")},
    };
    int index = 10;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        addAnswer(kForm, index, QStringLiteral("GET('INSURED NAME')"), c.stored);
        QString label;
        const bool result = edit(
            index,
            [&](TFormFieldEditDlg *dlg) {
                EXPECT_EQ(dlg->windowTitle(), QStringLiteral("Edit Field Data"));
                EXPECT_EQ(dlg->Notebook1->currentIndex(), int(TFormFieldEditDlg::SinglePage));
                EXPECT_EQ(dlg->DBMemo1->toPlainText(), QStringLiteral("Smith"));
                label = dlg->Label1->text();
                // A null string means the memo is not touched, which differs from typing an empty
                // answer.
                if (!c.typed.isNull())
                    dlg->DBMemo1->setPlainText(c.typed);
            },
            c.ok);
        EXPECT_EQ(label, QStringLiteral("INSURED NAME"));
        EXPECT_EQ(result, c.changed);
        EXPECT_EQ(text(index), c.after);
        EXPECT_EQ(overrides(index), c.changed ? 1 : 0);
        ++index;
    }
}

TEST_F(FormEditDlgTest, ChangingOneOfSeveralAnswersSetsOnlyItsBit)
{
    // Integer3 starts as 0b100, the third answer already marked. Changing the second must add bit
    // 1 and keep bit 2, which gives 0b110.
    addAnswer(kForm, 10, QStringLiteral("GET('A') + ' ' + GET('B') + ' ' + GET('C')"),
              QStringLiteral("one\\\r\ntwo\\\r\nthree\\\r\n"), {{"Integer3", 0b100}});
    bool result = edit(
        10,
        [](TFormFieldEditDlg *dlg) {
            EXPECT_EQ(dlg->Notebook1->currentIndex(), int(TFormFieldEditDlg::MultiplePage));
            ASSERT_EQ(dlg->wwDBGrid1->rowCount(), 3);
            EXPECT_EQ(dlg->wwDBGrid1->item(1, 0)->text(), QStringLiteral("B"));
            // The first column holds the names taken from the prompt and cannot be edited; the
            // answers are in column 1.
            EXPECT_FALSE(dlg->wwDBGrid1->item(1, 0)->flags() & Qt::ItemIsEditable);
            dlg->wwDBGrid1->item(1, 1)->setText(QStringLiteral("TWO"));
        },
        true);
    EXPECT_TRUE(result);
    EXPECT_EQ(text(10), QStringLiteral("one\\\r\nTWO\\\r\nthree\\"));
    EXPECT_EQ(overrides(10), 0b110);

    // The answers beyond 32 share the bits: answer 33 marks bit 1.
    QStringList names, answers;
    // The 34 answers fill rows 0 to 33. Row 33 is the one edited below, and 33 - 32 = 1 gives the
    // mask 0b10.
    for (int i = 0; i < 34; ++i) {
        names << QStringLiteral("GET('N%1')").arg(i);
        answers << QStringLiteral("v%1\\").arg(i);
    }
    addAnswer(kForm, 11, names.join(QStringLiteral(" + ")), answers.join(QStringLiteral("\r\n")));
    result = edit(11, [](TFormFieldEditDlg *dlg) { dlg->wwDBGrid1->item(33, 1)->setText(QStringLiteral("x")); }, true);
    EXPECT_TRUE(result);
    EXPECT_EQ(overrides(11), 0b10);
}

TEST_F(FormEditDlgTest, AnUntouchedLongAnswerKeepsItsWholeText)
{
    const QString longAnswer(300, QLatin1Char('L'));
    addAnswer(kForm, 10, QStringLiteral("GET('LONG') + GET('SHORT')"), longAnswer + QStringLiteral("\\\r\nold\\"));
    const bool result = edit(
        10,
        [](TFormFieldEditDlg *dlg) {
            // The grid shows no more than 255 of the 300 characters. Saving must therefore take an
            // untouched row from the stored answer and not from its cell, or 45 characters would
            // be lost when the other row changes.
            EXPECT_EQ(dlg->wwDBGrid1->item(0, 1)->text().size(), 255);
            dlg->wwDBGrid1->item(1, 1)->setText(QStringLiteral("new"));
        },
        true);
    EXPECT_TRUE(result);
    EXPECT_EQ(text(10), longAnswer + QStringLiteral("\\\r\nnew\\"));
    EXPECT_EQ(overrides(10), 0b10);
}

TEST_F(FormEditDlgTest, MoneyAnswers)
{
    // Money is compared by amount: "1200" equals the stored "$1,200.00", so nothing counts as
    // changed, yet the text is stored as typed. "1,250" is a new amount and sets the bit. "abc" is
    // no number: it brings up the message and the record keeps its old text.
    struct Case {
        const char *typed;
        bool changed;
        const char *after;
        bool error;
    } cases[] = {
        {"1200", false, "1200", false},
        {"1,250", true, "1,250", false},
        {"abc", false, "$1,200.00\\\r\n", true},
    };
    int index = 10;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.typed);
        rec->clear();
        addAnswer(kForm, index, QStringLiteral("GETMONEY('LOSS')"), QStringLiteral("$1,200.00\\\r\n"),
                  {{"Subfield00_07", 0x31}});
        const bool result = edit(
            index,
            [&](TFormFieldEditDlg *dlg) {
                EXPECT_EQ(dlg->Notebook1->currentIndex(), int(TFormFieldEditDlg::MoneyPage));
                EXPECT_EQ(dlg->Label2->text(), QStringLiteral("LOSS"));
                EXPECT_EQ(dlg->MoneyDBEdit->text(), QStringLiteral("$1,200.00"));
                dlg->MoneyDBEdit->setText(QLatin1String(c.typed));
            },
            true);
        EXPECT_EQ(result, c.changed);
        EXPECT_EQ(text(index), QLatin1String(c.after));
        EXPECT_EQ(overrides(index), c.changed ? 1 : 0);
        EXPECT_EQ(rec->texts().contains(QStringLiteral("This Entry MUST be a Numeric Value")), c.error);
        ++index;
    }
}

TEST_F(FormEditDlgTest, ItemsWithNothingToEditOpenNoDialog)
{
    addAnswer(kForm, 10, QStringLiteral("'fixed text'"), QString());
    addAnswer(kForm, 11, QStringLiteral("GET(' ')"), QStringLiteral("x\\"));
    addAnswer(kForm, 12, QStringLiteral("GET('NAME')"), QStringLiteral("x\\"), {{"Logical2", true}});
    // The four ways to have nothing to edit: a prompt without a lookup, a lookup with a blank
    // name, an item with Logical2 set, and an item number that does not exist.
    for (int index : {10, 11, 12, 99}) {
        SCOPED_TRACE(index);
        // Starts as true so that the check below passes only if edit() has set it to false.
        bool shown = true;
        EXPECT_FALSE(edit(index, [](TFormFieldEditDlg *) {}, true, &shown));
        EXPECT_FALSE(shown);
    }
}

TEST_F(FormEditDlgTest, ALockedOrMissingFormIsNotEdited)
{
    addForm(41, QStringLiteral("LOCKED"), false, true);
    addAnswer(41, 10, QStringLiteral("GET('NAME')"), QStringLiteral("x\\"));
    bool shown = true;
    bool result = false;
    // Should a dialog open against expectation, it is closed at once, so the test fails on its
    // checks and does not hang.
    withModal(QStringLiteral("TFormFieldEditDlg"), [&](QWidget *w) { w->close(); },
              [&] { result = EditFormField(claimDir, 41, 10); });
    EXPECT_FALSE(result);
    EXPECT_EQ(rec->texts(), QStringList{QStringLiteral("Form contents are locked!")});

    // A form that is not there: nothing to edit, whatever row the table stands on.
    rec->clear();
    // Unlike the locked form, a missing one is passed over without a message.
    shown = withModal(QStringLiteral("TFormFieldEditDlg"), [&](QWidget *w) { w->close(); },
                      [&] { result = EditFormField(claimDir, 42, 10); });
    EXPECT_FALSE(result);
    EXPECT_FALSE(shown);
    EXPECT_TRUE(rec->texts().isEmpty());
}

TEST_F(FormEditDlgTest, TheEditedEventFollowsASaveOnly)
{
    addAnswer(kForm, 10, QStringLiteral("GET('NAME')"), QStringLiteral("x\\"));
    int calls = 0;
    OnFormFieldEdited = [&calls](QObject *sender) {
        EXPECT_EQ(sender->objectName(), QStringLiteral("TFormFieldEditDlg"));
        ++calls;
    };
    // The same change is made twice, first cancelled and then confirmed, so the one difference
    // between the runs is the button.
    edit(10, [](TFormFieldEditDlg *dlg) { dlg->DBMemo1->setPlainText(QStringLiteral("y")); }, false);
    EXPECT_EQ(calls, 0);
    edit(10, [](TFormFieldEditDlg *dlg) { dlg->DBMemo1->setPlainText(QStringLiteral("y")); }, true);
    EXPECT_EQ(calls, 1);
    // The work table keeps no row of an edit of one answer.
    orv::db::Table work(claimDir, QStringLiteral("FORMEDIT.DB"));
    work.open();
    EXPECT_EQ(work.recordCount(), 0);
}

} // namespace
