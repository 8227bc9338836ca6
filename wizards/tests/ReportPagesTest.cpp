#include "foundation/Formatting.h"
#include "wizards/MobileWiz.h"
#include "wizards/PILRWiz.h"
#include "wizards/tests/WizardFormFixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace {

using PageMaker = std::function<TReportWizardPage *(bool live)>;

struct PageCase {
    const char *form;
    PageMaker make;
};

const PageCase kPages[] = {
    {"P.I.L.R.", [](bool live) -> TReportWizardPage * { return new TPILR_Wiz1(nullptr, live); }},
    {"P.I.L.R.", [](bool live) -> TReportWizardPage * { return new TPILR_Wiz2(nullptr, live); }},
    {"P.I.L.R.", [](bool live) -> TReportWizardPage * { return new TPILR_Wiz3(nullptr, live); }},
    {"MOBILE HOME WORK SHEET", [](bool live) -> TReportWizardPage * { return new TMobile_Wiz1(nullptr, live); }},
    {"MOBILE HOME WORK SHEET", [](bool live) -> TReportWizardPage * { return new TMobile_Wiz2(nullptr, live); }},
};

// The check-box answers come in these forms, in turn; only the first two tick.
const QString kCheckAnswers[] = {QStringLiteral("X"), QStringLiteral("x"), QString(), QStringLiteral("Y"),
                                 QStringLiteral("XX"), QStringLiteral(" X")};

class ReportPagesTest : public WizardFormFixture, public ::testing::WithParamInterface<int> {
public:
    const PageCase &pageCase() const { return kPages[GetParam()]; }
    TReportPageTable pageTable() const
    {
        std::unique_ptr<TReportWizardPage> page(pageCase().make(false));
        return page->PageTable();
    }

    // Every answer name of the page, each with its own stored answer, and two near-miss
    // names of the first text answer.
    QHash<QString, QString> makePageForm(const TReportPageTable &s)
    {
        QList<std::pair<QString, QString>> answers;
        QHash<QString, QString> stored;
        int k = 0;
        for (const TAnswerControl &c : s.controls)
            for (const QString &name : c.names) {
                const QString value = c.kind == TAnswerKind::Check ? kCheckAnswers[k++ % 6]
                                                                   : QStringLiteral("%1 answer").arg(name);
                answers << std::pair{name, value};
                stored.insert(name, value);
            }
        answers << std::pair{nearMissBlank(s), QStringLiteral("near 1")}
                << std::pair{nearMissSpelling(s), QStringLiteral("near 2")};
        makeForm(QLatin1String(pageCase().form), answers);
        return stored;
    }
    static QString firstTextName(const TReportPageTable &s)
    {
        for (const TAnswerControl &c : s.controls)
            if (c.kind == TAnswerKind::Edit)
                return c.names.first();
        return QString();
    }
    static QString nearMissBlank(const TReportPageTable &s) { return firstTextName(s) + QLatin1Char(' '); }
    static QString nearMissSpelling(const TReportPageTable &s) { return firstTextName(s).replace(0, 1, QLatin1Char('Q')); }

    static QString shown(QWidget *w)
    {
        if (auto *b = qobject_cast<QCheckBox *>(w))
            return b->isChecked() ? QStringLiteral("ticked") : QStringLiteral("clear");
        if (auto *m = qobject_cast<QPlainTextEdit *>(w))
            return m->toPlainText();
        return qobject_cast<QLineEdit *>(w)->text();
    }
};

TEST_P(ReportPagesTest, EachControlShowsItsAnswerAndAnUntouchedPageKeepsThem)
{
    const TReportPageTable s = pageTable();
    const QHash<QString, QString> stored = makePageForm(s);
    {
        std::unique_ptr<TReportWizardPage> page(pageCase().make(true));
        EXPECT_EQ(page->windowTitle(), QStringLiteral("Wizard Application"));
        EXPECT_EQ(page->TitleBar->text(), s.title);
        EXPECT_EQ(page->GetWizardButton(), page->WizardsSpeedButton);
        for (const TAnswerControl &c : s.controls) {
            SCOPED_TRACE(c.objectName.toStdString());
            QWidget *w = page->findChild<QWidget *>(c.objectName);
            ASSERT_TRUE(w);
            // The answer read last wins where a control answers to several names.
            const QString answer = stored.value(c.names.last());
            if (c.kind == TAnswerKind::Check)
                EXPECT_EQ(shown(w), answer == QLatin1String("X") || answer == QLatin1String("x") ? "ticked" : "clear");
            else
                EXPECT_EQ(shown(w), answer);
        }
    }
    for (const TAnswerControl &c : s.controls)
        for (const QString &name : c.names) {
            SCOPED_TRACE(name.toStdString());
            const QString before = stored.value(name);
            QString expected = before;
            if (c.kind == TAnswerKind::Check)
                expected = before == QLatin1String("X") || before == QLatin1String("x") ? QStringLiteral("X")
                                                                                          : QStringLiteral("  ");
            else if (c.names.size() > 1)
                expected = stored.value(c.names.last());
            EXPECT_EQ(answer(name), expected);
            EXPECT_FALSE(overridden(name));
        }
    EXPECT_EQ(answer(nearMissBlank(s)), QStringLiteral("near 1"));
    EXPECT_EQ(answer(nearMissSpelling(s)), QStringLiteral("near 2"));
}

TEST_P(ReportPagesTest, SettingEachControlStoresItsTextAndOverrideBit)
{
    const TReportPageTable s = pageTable();
    const QHash<QString, QString> stored = makePageForm(s);
    QHash<QString, QString> expected;
    {
        std::unique_ptr<TReportWizardPage> page(pageCase().make(true));
        int k = 0;
        for (const TAnswerControl &c : s.controls) {
            QWidget *w = page->findChild<QWidget *>(c.objectName);
            QString text;
            if (auto *b = qobject_cast<QCheckBox *>(w)) {
                b->setChecked(!b->isChecked());
                text = b->isChecked() ? QStringLiteral("X") : QStringLiteral("  ");
            } else if (auto *m = qobject_cast<QPlainTextEdit *>(w)) {
                text = QStringLiteral("line one\nline %1").arg(++k);
                m->setPlainText(text);
            } else {
                text = QStringLiteral("typed %1").arg(++k);
                qobject_cast<QLineEdit *>(w)->setText(text);
            }
            for (const QString &name : c.names)
                expected.insert(name, text);
        }
        // Check boxes are settled by their pair rules only on clicks: re-read what shows.
        for (const TAnswerControl &c : s.controls)
            if (auto *b = page->findChild<QCheckBox *>(c.objectName))
                for (const QString &name : c.names)
                    expected.insert(name, b->isChecked() ? QStringLiteral("X") : QStringLiteral("  "));
    }
    for (const TAnswerControl &c : s.controls)
        for (const QString &name : c.names) {
            SCOPED_TRACE(name.toStdString());
            EXPECT_EQ(answer(name), expected.value(name));
            EXPECT_EQ(overridden(name), c.claimFilled);
        }
}

TEST_P(ReportPagesTest, APageMadeForItsButtonReadsAndWritesNothing)
{
    const TReportPageTable s = pageTable();
    const QHash<QString, QString> stored = makePageForm(s);
    {
        std::unique_ptr<TReportWizardPage> page(pageCase().make(false));
        for (QLineEdit *e : page->findChildren<QLineEdit *>())
            EXPECT_TRUE(e->text().isEmpty());
        for (QCheckBox *b : page->findChildren<QCheckBox *>())
            EXPECT_FALSE(b->isChecked());
    }
    for (const TAnswerControl &c : s.controls)
        for (const QString &name : c.names)
            EXPECT_EQ(answer(name), stored.value(name)) << name.toStdString();
}

std::string pageName(const ::testing::TestParamInfo<int> &info)
{
    const char *names[] = {"PILR1", "PILR2", "PILR3", "Mobile1", "Mobile2"};
    return names[info.param];
}

INSTANTIATE_TEST_SUITE_P(Pages, ReportPagesTest, ::testing::Range(0, int(std::size(kPages))), pageName);

class PageRulesTest : public WizardFormFixture {
public:
    template<typename Page>
    std::unique_ptr<Page> page(const QString &form, const QList<std::pair<QString, QString>> &answers)
    {
        makeForm(form, answers);
        return std::make_unique<Page>(nullptr, true);
    }
    static QCheckBox *box(QWidget *page, const char *name) { return page->findChild<QCheckBox *>(QLatin1String(name)); }
    static QLineEdit *edit(QWidget *page, const char *name) { return page->findChild<QLineEdit *>(QLatin1String(name)); }
    static void leave(QLineEdit *e, const QString &text)
    {
        e->setText(text);
        Q_EMIT e->editingFinished();
    }
};

TEST_F(PageRulesTest, PairedBoxesTakeOppositeStatesOnClicks)
{
    auto p = page<TMobile_Wiz1>(QStringLiteral("MOBILE HOME WORK SHEET"),
                                {{QStringLiteral("NEW YES X"), QStringLiteral("X")},
                                 {QStringLiteral("FURNITURE YES X"), QStringLiteral("X")},
                                 {QStringLiteral("FURNITURE NO X"), QStringLiteral("x")}});
    // Read as they come: both of a pair may be ticked.
    EXPECT_TRUE(box(p.get(), "CheckBox3")->isChecked());
    EXPECT_TRUE(box(p.get(), "CheckBox4")->isChecked());
    box(p.get(), "CheckBox4")->click();
    EXPECT_FALSE(box(p.get(), "CheckBox4")->isChecked());
    EXPECT_TRUE(box(p.get(), "CheckBox3")->isChecked());

    QCheckBox *isNew = box(p.get(), "CheckBox1");
    QCheckBox *used = box(p.get(), "CheckBox2");
    isNew->click(); // clearing New ticks Used
    EXPECT_FALSE(isNew->isChecked());
    EXPECT_TRUE(used->isChecked());
    used->click(); // clearing Used ticks New
    EXPECT_TRUE(isNew->isChecked());
    EXPECT_FALSE(used->isChecked());
    used->click(); // ticking Used clears New
    EXPECT_FALSE(isNew->isChecked());

    // The exclusive pair: ticking Yes after No clears No; clearing Yes leaves both clear.
    QCheckBox *yes = box(p.get(), "CheckBox9");
    QCheckBox *no = box(p.get(), "CheckBox10");
    no->click();
    yes->click();
    EXPECT_TRUE(yes->isChecked());
    EXPECT_FALSE(no->isChecked());
    yes->click();
    EXPECT_FALSE(yes->isChecked());
    EXPECT_FALSE(no->isChecked());
}

TEST_F(PageRulesTest, MoneyFieldsOnLeaving)
{
    auto p = page<TMobile_Wiz1>(QStringLiteral("MOBILE HOME WORK SHEET"), {});
    struct Case {
        const char *control;
        const char *typed;
        QString shown;
        bool error;
    } cases[] = {
        {"Edit10", "12.5", FormatMoneyText(12.5), false},
        {"Edit10", "abc", QStringLiteral("abc"), false},
        {"Edit10", "", QString(), false},
        {"Edit17", "", FormatMoneyText(0), false},
        {"Edit17", "1,250", FormatMoneyText(1250), false},
        {"Edit18", "abc", FormatMoneyText(0), true},
        {"Edit18", "(5)", FormatMoneyText(-5), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.control) + " " + c.typed);
        rec->clear();
        leave(edit(p.get(), c.control), QLatin1String(c.typed));
        EXPECT_EQ(edit(p.get(), c.control)->text(), c.shown);
        EXPECT_EQ(rec->texts().contains(QStringLiteral("Entry Must Be a Dollar Value")), c.error);
    }
}

TEST_F(PageRulesTest, ClaimFilledAnswersAndNameVariants)
{
    {
        auto p = page<TPILR_Wiz1>(QStringLiteral("P.I.L.R."),
                                  {{QStringLiteral("SPOUCE NAME LFM"), QStringLiteral("First")},
                                   {QStringLiteral("SPOUSE NAME LFM"), QStringLiteral("Second")},
                                   {QStringLiteral("STOCK AMT"), QString()},
                                   {QStringLiteral("BUILDING POLICY AMT"), QString()},
                                   {QStringLiteral("INSURED NAME LFM"), QStringLiteral("Smith")},
                                   {QStringLiteral("COMMERCIAL X"), QString()},
                                   {QStringLiteral("COMMERCIAL2 X"), QString()}});
        EXPECT_EQ(edit(p.get(), "Edit16")->text(), QStringLiteral("Second"));
        leave(edit(p.get(), "Edit25"), QStringLiteral("100"));
        leave(edit(p.get(), "Edit23"), QStringLiteral("200"));
        EXPECT_EQ(edit(p.get(), "Edit25")->text(), FormatMoneyText(100));
        // Typed back to the same text: still a change.
        edit(p.get(), "Edit11")->setText(QStringLiteral("Smit"));
        edit(p.get(), "Edit11")->setText(QStringLiteral("Smith"));
    }
    EXPECT_EQ(answer(QStringLiteral("SPOUCE NAME LFM")), QStringLiteral("Second"));
    EXPECT_EQ(answer(QStringLiteral("SPOUSE NAME LFM")), QStringLiteral("Second"));
    EXPECT_FALSE(overridden(QStringLiteral("SPOUSE NAME LFM")));
    EXPECT_FALSE(overridden(QStringLiteral("STOCK AMT")));
    EXPECT_TRUE(overridden(QStringLiteral("BUILDING POLICY AMT")));
    EXPECT_TRUE(overridden(QStringLiteral("INSURED NAME LFM")));
    EXPECT_EQ(answer(QStringLiteral("BUILDING POLICY AMT")), FormatMoneyText(200));
}

TEST_F(PageRulesTest, AnOverrideOnceMadeStays)
{
    makeForm(QStringLiteral("P.I.L.R."), {{QStringLiteral("INSURED NAME LFM"), QStringLiteral("Smith")}});
    {
        orv::db::Table t(claimDir, QStringLiteral("FORMITEM.DB"));
        t.open();
        ASSERT_TRUE(t.findKey({kForm, 10}));
        t.edit();
        t.fieldByName(QStringLiteral("Integer3"))->setValue(1);
        t.post();
    }
    { TPILR_Wiz1 untouched(nullptr, true); }
    EXPECT_TRUE(overridden(QStringLiteral("INSURED NAME LFM")));
}

TEST_F(PageRulesTest, DealerRowsTakeTheirOwnReplacementNames)
{
    auto p = page<TMobile_Wiz2>(QStringLiteral("MOBILE HOME WORK SHEET"),
                                {{QStringLiteral("REPLACEMENT AVAIL. 1 YES X"), QStringLiteral("X")},
                                 {QStringLiteral("REPLACEMENT AVAIL. 2 NO X"), QStringLiteral("X")}});
    EXPECT_TRUE(box(p.get(), "CheckBox3")->isChecked());
    EXPECT_FALSE(box(p.get(), "CheckBox4")->isChecked());
    EXPECT_FALSE(box(p.get(), "CheckBox5")->isChecked());
    EXPECT_TRUE(box(p.get(), "CheckBox6")->isChecked());
}

} // namespace
