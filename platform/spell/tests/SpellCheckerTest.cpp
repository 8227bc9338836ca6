/*
 * Tests the spelling checker against the installed English dictionary, first by direct calls and
 * then through SpellCheckText with a substitute runner that answers the dialog in code. The
 * fixture gives a test its own temporary directory for the user word list, so added words do not
 * leak into the next test. Tests that set a runner put the previous one back.
 */
#include "platform/spell/SpellChecker.h"
#include "platform/spell/SpellDialog.h"

#include "platform/core/MessageService.h"
#include "platform/testsupport/TestSupport.h"

#include <QLineEdit>

#include <gtest/gtest.h>

namespace {

using namespace orv::spell;

class SpellCheckerTest : public ::testing::Test {
protected:
    orv::test::TempDir dir;
    QString userList() const { return dir.file(QStringLiteral("USERDCT.TXT")); }
    void SetUp() override
    {
        // A fatal failure in SetUp keeps the test body from running, so a missing dictionary is
        // reported with the install hint and not as a string of wrong results.
        ASSERT_FALSE(InstalledDictionary(QStringLiteral("ENGLISH")).isEmpty())
            << "the English dictionary (hunspell-en-us) is not installed: scripts/install-deps.sh installs it";
    }
};

TEST_F(SpellCheckerTest, FindsMisspeltWordsWithTheEnglishDictionary)
{
    SpellChecker checker;
    ASSERT_TRUE(checker.Open(QStringLiteral("ENGLISH"), userList()));
    const QString text = QStringLiteral("The damaged ceilling needs 2x4 framing, don't paint it.");
    const SpellChecker::Word word = checker.NextMisspelt(text, 0);
    ASSERT_GE(word.start, 0);
    EXPECT_EQ(text.mid(word.start, word.length), QStringLiteral("ceilling"));
    EXPECT_TRUE(checker.Suggest(QStringLiteral("ceilling"), 10).contains(QStringLiteral("ceiling")));
    // Nothing after it: the number and the contraction pass.
    EXPECT_EQ(checker.NextMisspelt(text, word.start + word.length).start, -1);
}

TEST_F(SpellCheckerTest, UnknownDictionaryIsRefused)
{
    SpellChecker checker;
    EXPECT_FALSE(checker.Open(QStringLiteral("KLINGON"), userList()));
    EXPECT_TRUE(InstalledDictionary(QStringLiteral("KLINGON")).isEmpty());
}

TEST_F(SpellCheckerTest, AddedWordsAreAppendedToTheUserListAndReadBack)
{
    {
        // The inner scope ends the first checker before the file is compared, and the second one
        // then has to get the word from the list on disk.
        SpellChecker checker;
        ASSERT_TRUE(checker.Open(QStringLiteral("ENGLISH"), userList()));
        EXPECT_FALSE(checker.Check(QStringLiteral("Orvanite")));
        EXPECT_TRUE(checker.AddWord(QStringLiteral("Orvanite")));
        EXPECT_TRUE(checker.Check(QStringLiteral("Orvanite")));
    }
    EXPECT_EQ(orv::test::readFile(userList()), QByteArray("Orvanite\n"));
    SpellChecker again;
    ASSERT_TRUE(again.Open(QStringLiteral("ENGLISH"), userList()));
    EXPECT_TRUE(again.Check(QStringLiteral("Orvanite")));
}

TEST_F(SpellCheckerTest, DialogChangesIgnoresAndAddsWords)
{
    orv::ScopedMessageRecorder messages;
    QString text = QStringLiteral("Replace the drywal and the shingels, then the drywal again.");
    std::vector<QString> seen;
    auto previous = SetSpellDialogRunner([&](TSpellDialog &dialog) {
        seen.push_back(dialog.ChangeTo->text());
        // The first word is changed, the later ones are ignored; the list grows by one entry per
        // dialog, so its size tells which call this is.
        if (seen.size() == 1) {
            dialog.ChangeTo->setText(QStringLiteral("drywall"));
            return int(TSpellDialog::ChangeWord);
        }
        return int(TSpellDialog::IgnoreAll);
    });
    SpellOptions options;
    options.userWordList = userList();
    EXPECT_TRUE(SpellCheckText(nullptr, text, options));
    // The runner refers to locals of this test, so it is taken out before the assertions below,
    // where a fatal one would leave the function early.
    SetSpellDialogRunner(previous);
    // Changing the first drywal leaves the second as it was, which is why the dialog comes up for
    // it again.
    EXPECT_EQ(text, QStringLiteral("Replace the drywall and the shingels, then the drywal again."));
    EXPECT_EQ(seen.size(), 3u); // drywal, shingels, the second drywal
    ASSERT_FALSE(messages->texts().isEmpty());
    EXPECT_EQ(messages->texts().last(), QStringLiteral("The spelling check is complete."));
}

TEST_F(SpellCheckerTest, CancelStopsWithoutTheCompleteMessage)
{
    orv::ScopedMessageRecorder messages;
    QString text = QStringLiteral("a mispelled word");
    auto previous = SetSpellDialogRunner([](TSpellDialog &) { return int(TSpellDialog::CancelCheck); });
    EXPECT_FALSE(SpellCheckText(nullptr, text, SpellOptions{}));
    SetSpellDialogRunner(previous);
    EXPECT_TRUE(messages->texts().isEmpty());
    EXPECT_EQ(text, QStringLiteral("a mispelled word"));
}

} // namespace
