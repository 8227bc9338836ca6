/*
 * Checks how form answers are filled from a claim, loaded for a wizard and saved again, using
 * FORM.DB and FORMITEM.DB tables in a temporary folder. A test adds items whose Prompt expression
 * names the answers, runs the fill, the load or the save with its own callback, and then compares
 * the records or what the callback saw. One item can hold several answers: their texts follow one
 * another in Text, while a bit for the answer's number tells in Integer1 that the claim supplied
 * it and in Integer3 that it is overridden. The last tests cover the form instance behind these
 * calls.
 */
#include "forms/Formfil1.h"
#include "foundation/Schemas.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/Table.h"
#include "platform/testsupport/TestSupport.h"

#include <QMap>

#include <gtest/gtest.h>

#include <vector>

namespace {

using orv::forms::TFormFont;

// Goes into UniqueTransaction of FORM.DB and Index of FORMITEM.DB; the match ties an item to its
// form.
constexpr int kForm = 5;
// Ends an answer in Text, the last one included: x and old are stored as x, separator, old,
// separator. A line break without the backslash belongs to the answer, so one answer can run over
// several lines.
const QString kSep = QStringLiteral("\\\r\n");

// A claim folder with form 5 ("TEST FORM") and its items.
class FormFillTest : public ::testing::Test {
public:
    orv::test::TempDir dir;
    orv::ScopedMessageRecorder rec;

    void SetUp() override
    {
        orv::db::Table forms(dir.path(), QStringLiteral("FORM.DB"));
        MakeClaimTable(forms, true);
        forms.open();
        forms.append();
        forms.fieldByName(QStringLiteral("UniqueTransaction"))->setValue(kForm);
        forms.fieldByName(QStringLiteral("Description"))->setValue(QStringLiteral("TEST FORM"));
        forms.post();
        orv::db::Table items(dir.path(), QStringLiteral("FORMITEM.DB"));
        MakeClaimTable(items, true);
    }

    // Tests fill this by position, so moving a member changes what their braces mean. The defaults
    // give type 5, the type whose answers are filled, with no answer from the claim and none
    // overridden.
    struct Item {
        int index;
        QString prompt;
        QString text;
        qint32 integer1 = 0, integer3 = 0;
        int type = 5;
        bool logical2 = false;
        QString font = QStringLiteral("Arial");
    };

    // Opens its own table for one row, so a test can add items between calls. Index takes the form
    // and ItemIndex the item; get() finds the row by that pair.
    void add(const Item &item, int form = kForm)
    {
        orv::db::Table t(dir.path(), QStringLiteral("FORMITEM.DB"));
        t.open();
        t.append();
        t.fieldByName(QStringLiteral("Index"))->setValue(form);
        t.fieldByName(QStringLiteral("ItemIndex"))->setValue(item.index);
        t.fieldByName(QStringLiteral("ItemType"))->setValue(item.type);
        t.fieldByName(QStringLiteral("Prompt"))->setValue(item.prompt);
        t.fieldByName(QStringLiteral("Text"))->setValue(item.text);
        t.fieldByName(QStringLiteral("Integer1"))->setValue(item.integer1);
        t.fieldByName(QStringLiteral("Integer2"))->setValue(0);
        t.fieldByName(QStringLiteral("Integer3"))->setValue(item.integer3);
        t.fieldByName(QStringLiteral("Logical2"))->setValue(item.logical2);
        t.fieldByName(QStringLiteral("Font"))->setValue(item.font);
        t.fieldByName(QStringLiteral("FontSize"))->setValue(10);
        t.post();
    }

    // Opens the table again for each read, so a check sees what was stored. EXPECT records a
    // missing item but goes on, and the value returned after that means nothing.
    QVariant get(int index, const char *field)
    {
        orv::db::Table t(dir.path(), QStringLiteral("FORMITEM.DB"));
        t.open();
        EXPECT_TRUE(t.findKey({kForm, index}));
        return t.fieldByName(QLatin1String(field))->value();
    }
    QString text(int index) { return get(index, "Text").toString(); }
    qint32 bits(int index, const char *field) { return get(index, field).toInt(); }
};

// A stand-in resolver that supplies the names it holds, and counts its calls.
struct StandIn {
    QMap<QString, QString> values;
    QMap<QString, QString> multiLine;
    std::vector<QString> asked;
    std::vector<qint32> integer3Seen;
    QString fontSet;

    // The function holds a pointer to this object, not a copy, so the StandIn has to stay alive
    // and in place while the function is in use.
    orv::forms::TFormFieldResolver resolver()
    {
        return [this](const QString &name, const QString &description, int answer, QString &value,
                      std::optional<QString> &separate, bool &handled, qint32 &i1, qint32 &, qint32 &i3, bool &,
                      bool &, bool &, double &, double &, double &, TFormFont &font) {
            EXPECT_EQ(description, QStringLiteral("TEST FORM"));
            asked.push_back(name);
            integer3Seen.push_back(i3);
            // With i3 0x1, answer 0 stops here with value and handled untouched, while answer 1
            // goes on. The name is already in asked by then, so overridden answers are listed too.
            if ((i3 >> answer) & 1)
                return; // overridden: left alone, as the claim's resolver does
            // An unknown name leaves handled false and value null, which the fill must take as no
            // answer and not as an empty text to store.
            handled = values.contains(name) || multiLine.contains(name);
            value = values.value(name);
            if (multiLine.contains(name))
                separate = multiLine.value(name);
            // Changes this answer's bit alone: i1 0x0 with answer 1 supplied becomes 0x2, and i1
            // 0x1 with answer 0 unknown becomes 0x0. The shift needs answer numbers below 32.
            i1 = handled ? i1 | (1 << answer) : i1 & ~(1 << answer);
            // Set even for an unhandled answer, so a test can tell whether the fill discards the
            // changes of an item it does not write.
            if (!fontSet.isEmpty())
                font.Name = fontSet;
        };
    }
};

TEST_F(FormFillTest, KeepingOverridesKeepsTheOverriddenAnswerAndWritesTheSuppliedOne)
{
    // Integer3 0x1 marks answer 0 as overridden, so x has to outlast the claimA on offer, while
    // old at answer 1 gives way to y.
    add({1, QStringLiteral("GET('A') + GET('B')"), QStringLiteral("x") + kSep + QStringLiteral("old") + kSep, 0x0, 0x1});
    StandIn standIn;
    standIn.values = {{QStringLiteral("A"), QStringLiteral("claimA")}, {QStringLiteral("B"), QStringLiteral("y")}};
    orv::forms::FillFormWithClaimData(dir.path(), kForm, true, standIn.resolver());
    EXPECT_EQ(text(1), QStringLiteral("x") + kSep + QStringLiteral("y") + kSep);
    EXPECT_EQ(bits(1, "Integer3"), 0x1);
    EXPECT_EQ(bits(1, "Integer1"), 0x2); // bit 1 set, bit 0 as it was
}

TEST_F(FormFillTest, DroppingOverridesRecomputesEveryAnswer)
{
    // The same item as in the test above; passing false for keeping overrides is what lets claimA
    // replace x.
    add({1, QStringLiteral("GET('A') + GET('B')"), QStringLiteral("x") + kSep + QStringLiteral("old") + kSep, 0x0, 0x1});
    StandIn standIn;
    standIn.values = {{QStringLiteral("A"), QStringLiteral("claimA")}, {QStringLiteral("B"), QStringLiteral("y")}};
    orv::forms::FillFormWithClaimData(dir.path(), kForm, false, standIn.resolver());
    // ASSERT ends the test here on a wrong count, before front() could read an empty vector.
    ASSERT_EQ(standIn.integer3Seen.size(), 2u);
    EXPECT_EQ(standIn.integer3Seen.front(), 0); // zeroed before the first answer
    EXPECT_EQ(text(1), QStringLiteral("claimA") + kSep + QStringLiteral("y") + kSep);
    EXPECT_EQ(bits(1, "Integer3"), 0);
    EXPECT_EQ(bits(1, "Integer1"), 0x3);
}

TEST_F(FormFillTest, AnAnswerSuppliedBeforeAnUnsuppliedLastOneIsStillWritten)
{
    // Item 1 for a fill that keeps overrides, item 2 (all overridden) for a refresh.
    int index = 0;
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep);
        ++index;
        // UNKNOWN comes last, so a fill that judged the item by its last answer alone would lose
        // fresh. The stored mine stays in both passes because nothing replaces it, even where 0x3
        // had marked both answers as overridden.
        add({index, QStringLiteral("GET('A') + GET('UNKNOWN')"),
             QStringLiteral("stale") + kSep + QStringLiteral("mine") + kSep, 0x0, keep ? 0x0 : 0x3});
        StandIn standIn;
        standIn.values = {{QStringLiteral("A"), QStringLiteral("fresh")}};
        orv::forms::FillFormWithClaimData(dir.path(), kForm, keep, standIn.resolver());
        EXPECT_EQ(text(index), QStringLiteral("fresh") + kSep + QStringLiteral("mine") + kSep);
        EXPECT_EQ(bits(index, "Integer1"), 0x1);
        EXPECT_EQ(bits(index, "Integer3"), 0);
    }
}

TEST_F(FormFillTest, AnItemWithNoSuppliedAnswerIsNotWritten)
{
    // Integer1 starts at 0x1 and the resolver clears that bit for an unknown name, so reading 0x1
    // back shows that the item was not written.
    add({1, QStringLiteral("GET('UNKNOWN')"), QStringLiteral("kept") + kSep, 0x1, 0x0});
    // An expression without answers asks nothing.
    add({2, QStringLiteral("'Fixed text'"), QStringLiteral("anything"), 0x0, 0x4});
    StandIn standIn;
    standIn.fontSet = QStringLiteral("Courier");
    orv::forms::FillFormWithClaimData(dir.path(), kForm, true, standIn.resolver());
    EXPECT_EQ(standIn.asked, std::vector<QString>{QStringLiteral("UNKNOWN")});
    EXPECT_EQ(text(1), QStringLiteral("kept") + kSep);
    EXPECT_EQ(bits(1, "Integer1"), 0x1); // the resolver's numbers of an unwritten item are not kept
    EXPECT_EQ(get(1, "Font").toString(), QStringLiteral("Arial"));
    EXPECT_EQ(bits(2, "Integer3"), 0x4);

    // Dropping overrides writes only the zeroed override bits of such items; the font goes
    // in because the item was changed.
    orv::forms::FillFormWithClaimData(dir.path(), kForm, false, standIn.resolver());
    EXPECT_EQ(text(1), QStringLiteral("kept") + kSep);
    // Item 1 had no override bits to zero, yet it takes the font: dropping overrides writes the
    // record even when no answer was supplied.
    EXPECT_EQ(get(1, "Font").toString(), QStringLiteral("Courier"));
    EXPECT_EQ(bits(2, "Integer3"), 0);
    EXPECT_EQ(text(2), QStringLiteral("anything"));
}

TEST_F(FormFillTest, TheRebuiltTextKeepsOnlyTheNamedAnswersAndTakesTheSeparateValue)
{
    // Three stored answers meet two names: A becomes a, B is not supplied and keeps 2, and the
    // surplus 3 goes when the text is put together again.
    add({1, QStringLiteral("GET('A') + GET('B')"),
         QStringLiteral("1") + kSep + QStringLiteral("2") + kSep + QStringLiteral("3") + kSep});
    // The stored c has no separator, but the rebuilt text ends with one. C is in both maps, so
    // value and separate arrive together and separate has to win, line break included.
    add({2, QStringLiteral("GET('C')"), QStringLiteral("c")});
    add({3, QStringLiteral("GET('A')"), QString(), 0, 0, 4}); // not a dynamic text
    StandIn standIn;
    standIn.values = {{QStringLiteral("A"), QStringLiteral("a")}, {QStringLiteral("C"), QStringLiteral("one line")}};
    standIn.multiLine = {{QStringLiteral("C"), QStringLiteral("l1\r\nl2")}};
    orv::forms::FillFormWithClaimData(dir.path(), kForm, true, standIn.resolver());
    EXPECT_EQ(text(1), QStringLiteral("a") + kSep + QStringLiteral("2") + kSep);
    EXPECT_EQ(text(2), QStringLiteral("l1\r\nl2") + kSep);
    EXPECT_EQ(text(3), QString());
}

TEST_F(FormFillTest, AResolverErrorEndsTheFillAfterTheItemsBefore)
{
    // Items 1 and 3 ask for the same supplied name and differ in lying before or after the item
    // that throws. Item 1 keeps its new text, so an error does not roll back earlier writes.
    add({1, QStringLiteral("GET('A')"), QString()});
    add({2, QStringLiteral("GET('BOOM')"), QStringLiteral("old") + kSep});
    add({3, QStringLiteral("GET('A')"), QString()});
    StandIn standIn;
    standIn.values = {{QStringLiteral("A"), QStringLiteral("a")}};
    auto inner = standIn.resolver();
    auto failing = [&](const QString &name, const QString &d, int i, QString &v, std::optional<QString> &s, bool &h,
                       qint32 &i1, qint32 &i2, qint32 &i3, bool &l1, bool &l2, bool &l3, double &r1, double &r2,
                       double &r3, TFormFont &f) {
        if (name == QLatin1String("BOOM"))
            throw orv::Exception(QStringLiteral("boom"));
        inner(name, d, i, v, s, h, i1, i2, i3, l1, l2, l3, r1, r2, r3, f);
    };
    EXPECT_THROW(orv::forms::FillFormWithClaimData(dir.path(), kForm, true, failing), orv::Exception);
    EXPECT_EQ(text(1), QStringLiteral("a") + kSep);
    EXPECT_EQ(text(2), QStringLiteral("old") + kSep);
    EXPECT_EQ(text(3), QString());
    // An exception must not leave a shared instance behind for later calls to find.
    EXPECT_EQ(orv::forms::FillInFormForm(), nullptr);
}

TEST_F(FormFillTest, AFormThatDoesNotExistCallsNothing)
{
    // Stored under form 9, so the item table has a row while form 77 has neither a record nor
    // items.
    add({1, QStringLiteral("GET('A')"), QString()}, 9);
    StandIn standIn;
    orv::forms::FillFormWithClaimData(dir.path(), 77, false, standIn.resolver());
    EXPECT_TRUE(standIn.asked.empty());
}

// ---------------------------------------------------------------- load and save

struct Loaded {
    QString name, stored, description;
    int itemIndex, answer;
    bool required, fromClaim, empty, overridden;
};

// Collects the answers in the order the load hands them over. The change function gets the live
// logical2 reference, and what it assigns there ends up in the item's Logical2 field.
std::vector<Loaded> load(const QString &folder, std::function<void(const Loaded &, bool &)> change = {})
{
    std::vector<Loaded> out;
    orv::forms::LoadFormFieldsToWizard(folder, kForm,
                                       [&](const QString &name, const QString &stored, const QString &description,
                                           int itemIndex, int answer, bool required, bool fromClaim, bool empty,
                                           bool overridden, bool &logical2) {
                                           out.push_back({name, stored, description, itemIndex, answer, required,
                                                          fromClaim, empty, overridden});
                                           if (change)
                                               change(out.back(), logical2);
                                       });
    return out;
}

TEST_F(FormFillTest, LoadHandsOverEveryAnswerWithItsBits)
{
    // Two names but one stored text. Integer1 0x1 marks answer 0 as coming from the claim and
    // Integer3 0x2 marks answer 1 as overridden. GETMONEY counts as an answer just as GET does.
    add({1, QStringLiteral("GET('A') + GETMONEY('B')"), QStringLiteral("x") + kSep, 0x1, 0x2});
    const auto answers = load(dir.path());
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].name, QStringLiteral("A"));
    EXPECT_EQ(answers[0].stored, QStringLiteral("x"));
    EXPECT_EQ(answers[0].description, QStringLiteral("TEST FORM"));
    EXPECT_EQ(answers[0].itemIndex, 1);
    EXPECT_TRUE(answers[0].fromClaim);
    EXPECT_FALSE(answers[0].overridden);
    EXPECT_FALSE(answers[0].empty);
    // A missing answer still comes as a text, marked empty.
    EXPECT_EQ(answers[1].stored, QString());
    // A null and an empty QString compare equal, so this check is needed to rule out a null text.
    EXPECT_FALSE(answers[1].stored.isNull());
    EXPECT_TRUE(answers[1].empty);
    EXPECT_TRUE(answers[1].overridden);
    EXPECT_FALSE(answers[1].fromClaim);

    // The item has one Logical2 but gets a call for each answer: answer 0 assigns false, answer 1
    // then true, and the record has to end with true.
    load(dir.path(), [](const Loaded &l, bool &logical2) { logical2 = l.answer == 1; });
    EXPECT_TRUE(get(1, "Logical2").toBool());
}

TEST_F(FormFillTest, SaveWritesKnownAnswersAndOverrideBitsAndALoadGivesThemBack)
{
    add({1, QStringLiteral("GET('A') + GET('B') + GET('C')"),
         QStringLiteral("a0") + kSep + kSep + QStringLiteral("c0") + kSep + QStringLiteral("extra") + kSep, 0, 0x4});
    add({2, QStringLiteral("GET('D')"), QStringLiteral("d0") + kSep});
    const QMap<QString, QString> page = {{QStringLiteral("A"), QStringLiteral("a1")}};
    orv::forms::SaveWizardFieldsToForm(dir.path(), kForm,
                                       [&](const QString &name, std::optional<QString> &result, bool &overridden,
                                           bool current) {
                                           // A result left unset means that the stored text stays,
                                           // which is not the same as supplying an empty text.
                                           if (page.contains(name))
                                               result = page.value(name);
                                           if (name == QLatin1String("A"))
                                               overridden = true;
                                           // The current argument tells whether the record has the
                                           // answer overridden. It is true for C, so bit 2 goes,
                                           // while A sets bit 0: Integer3 turns from 0x4 into 0x1.
                                           if (name == QLatin1String("C"))
                                               overridden = !current;
                                           if (name == QLatin1String("D"))
                                               overridden = true; // text unchanged, bit still set
                                       });
    // The unknown B stays empty, C keeps its text, the extra answer is dropped.
    EXPECT_EQ(text(1), QStringLiteral("a1") + kSep + kSep + QStringLiteral("c0") + kSep);
    EXPECT_EQ(bits(1, "Integer3"), 0x1);
    EXPECT_EQ(text(2), QStringLiteral("d0") + kSep);
    EXPECT_EQ(bits(2, "Integer3"), 0x1);

    // Saving what a load gave changes nothing.
    const auto before = load(dir.path());
    // The names A to D are unique across both items, so a map by name loses no answer.
    QMap<QString, QString> all;
    for (const Loaded &l : before)
        all.insert(l.name, l.stored);
    // The override flag is left alone and so must arrive with its stored state; arriving as false,
    // it would clear the bits of A and D.
    orv::forms::SaveWizardFieldsToForm(dir.path(), kForm,
                                       [&](const QString &name, std::optional<QString> &result, bool &, bool) {
                                           result = all.value(name);
                                       });
    const auto after = load(dir.path());
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < after.size(); ++i) {
        EXPECT_EQ(after[i].stored, before[i].stored);
        EXPECT_EQ(after[i].overridden, before[i].overridden);
    }
}

// An item of 34 answers: the field editor marks answer 33 with bit 1 (33 mod 32). The
// fill keeps it as typed, the load tells it is overridden, and a page that overrides it
// sets the same bit.
TEST_F(FormFillTest, AnAnswerPastThe32ndIsKeptByTheBitItSharesModulo32)
{
    QStringList prompt, stored;
    for (int i = 0; i < 34; ++i) {
        prompt << QStringLiteral("GET('N%1')").arg(i);
        stored << QStringLiteral("v%1").arg(i);
    }
    stored[33] = QStringLiteral("typed");
    add({1, prompt.join(QStringLiteral(" + ")), stored.join(kSep) + kSep, 0, 0b10});
    // A resolver that supplies every answer, overridden or not: the fill decides.
    const auto everything = [](const QString &, const QString &, int, QString &value, std::optional<QString> &,
                               bool &handled, qint32 &, qint32 &, qint32 &, bool &, bool &, bool &, double &,
                               double &, double &, TFormFont &) {
        value = QStringLiteral("claim");
        handled = true;
    };
    orv::forms::FillFormWithClaimData(dir.path(), kForm, true, everything);
    QStringList expected(34, QStringLiteral("claim"));
    // Bit 1 stands for answer 1 as well as 33, so v1 is kept too, and the other 32 answers take
    // the claim's text.
    expected[1] = QStringLiteral("v1");
    expected[33] = QStringLiteral("typed");
    EXPECT_EQ(text(1), expected.join(kSep) + kSep);

    const auto answers = load(dir.path());
    ASSERT_EQ(answers.size(), 34u);
    EXPECT_TRUE(answers[33].overridden);
    EXPECT_TRUE(answers[1].overridden);
    EXPECT_FALSE(answers[32].overridden);

    // A page overriding answer 34, the 35th, sets bit 2; an item without it keeps its bits.
    orv::forms::SaveWizardFieldsToForm(dir.path(), kForm,
                                       [](const QString &name, std::optional<QString> &, bool &overridden, bool) {
                                           if (name == QLatin1String("N34"))
                                               overridden = true;
                                       });
    EXPECT_EQ(bits(1, "Integer3"), 0b10);
    // Answer 2 shares bit 2 with answer 34 and asks for no override; its untouched flag must not
    // undo what N34 sets.
    add({2, prompt.join(QStringLiteral(" + ")) + QStringLiteral(" + GET('N34')"), QString()});
    orv::forms::SaveWizardFieldsToForm(dir.path(), kForm,
                                       [](const QString &name, std::optional<QString> &, bool &overridden, bool) {
                                           if (name == QLatin1String("N34"))
                                               overridden = true;
                                       });
    EXPECT_EQ(bits(2, "Integer3"), 0b100);
}

// ---------------------------------------------------------------- the shared instance

TEST_F(FormFillTest, CallsShareACallersInstanceAndTheLoadLeavesItsItemsOpen)
{
    add({1, QStringLiteral("GET('A')"), QString()});
    EXPECT_EQ(orv::forms::FillInFormForm(), nullptr);
    {
        // Creating this object makes it the shared instance, and leaving the block removes it. In
        // between, the calls use it, so its table can be examined after they return.
        orv::forms::TFillInFormForm mine;
        EXPECT_EQ(orv::forms::FillInFormForm(), &mine);
        load(dir.path());
        EXPECT_TRUE(mine.FormItemTable->active());
        EXPECT_FALSE(mine.FormItemTable->hasRange());
        StandIn standIn;
        // The fill has to cope with the item table that the load left open, and it closes the
        // table when done.
        orv::forms::FillFormWithClaimData(dir.path(), kForm, true, standIn.resolver());
        EXPECT_EQ(orv::forms::FillInFormForm(), &mine);
        EXPECT_FALSE(mine.FormItemTable->active());
        EXPECT_EQ(mine.FormItemTable->databaseName(), dir.path());
    }
    EXPECT_EQ(orv::forms::FillInFormForm(), nullptr);
    load(dir.path());
    EXPECT_EQ(orv::forms::FillInFormForm(), nullptr);
}

TEST_F(FormFillTest, ACallFromInsideACallbackIsRefused)
{
    add({1, QStringLiteral("GET('A')"), QString()});
    bool refused = false;
    // The inner load starts while the outer one is still handing out its answer, and both would
    // work on the same instance. The callback catches the exception itself, so the outer load can
    // run to its end.
    orv::forms::LoadFormFieldsToWizard(dir.path(), kForm,
                                       [&](const QString &, const QString &, const QString &, int, int, bool, bool,
                                           bool, bool, bool &) {
                                           try {
                                               load(dir.path());
                                           } catch (const orv::Exception &) {
                                               refused = true;
                                           }
                                       });
    EXPECT_TRUE(refused);
}

} // namespace
