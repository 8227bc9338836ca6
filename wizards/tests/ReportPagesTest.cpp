/*
 * Checks the wizard report pages in two ways: the answer names in their tables against the names
 * listed for each wizard, and built pages against a form of stored answers. The parameterised
 * tests run once per row of kPages. They store an answer for each name in the page's table, make
 * the page, let it go, and compare what is stored with what ExpectedShown and Written work out
 * from the table alone. A form has to be stored before its live page is made. The last fixture
 * drives named controls of chosen pages for click, money, override and naming rules.
 */
#include "foundation/Formatting.h"
#include "wizards/CignaWiz.h"
#include "wizards/Finalw1.h"
#include "wizards/Finalw2.h"
#include "wizards/Finalw3.h"
#include "wizards/Finalw4.h"
#include "wizards/MobileWiz.h"
#include "wizards/PILRWiz.h"
#include "wizards/PrelimWiz.h"
#include "wizards/ShortWiz.h"
#include "wizards/TrvMbpia48Wiz.h"
#include "wizards/TrvMbpiaCprWiz.h"
#include "wizards/TrvMbpiaRfpWiz.h"
#include "wizards/TrvRfpWiz.h"
#include "wizards/TrvTenDayWiz.h"
#include "wizards/TrvAdjustmentRfpWiz.h"
#include "wizards/TrvMbpiaCatWiz.h"
#include "wizards/TrvReportWiz.h"
#include "wizards/TrvShortFormWiz.h"
#include "wizards/tests/ListedAnswerNames.h"
#include "wizards/tests/WizardFormFixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QSet>

#include <map>

namespace {

using PageMaker = std::function<TReportWizardPage *(bool live)>;

// One row per page under test. The row gives the test its name, the form to store and the way to
// build the page; the answer names are not repeated here, because the tests take them from the
// page's own table.
struct PageCase {
    // Becomes the last part of the test's name through pageName, so it has to be unique in kPages
    // and made of letters and digits, as GoogleTest asks of parameter names.
    const char *id;
    // The form name handed to makeForm, so the answers are stored under the form this page works
    // on. Several pages of one wizard share it.
    const char *form;
    // Builds the page. With live true it reads its answers and writes them back; with false it
    // leaves the stored form alone, which is how pageTable gets at a table without a form.
    PageMaker make;
    // Names that nearly match one of the page's (a blank fewer or more, no prefix).
    QStringList nearMisses = {};
};

// Wraps the constructor of one page class in a std::function, so that pages of different classes
// fit in one array. The page is made without a parent, so the caller owns it and has to delete it;
// the tests put it straight into a unique_ptr.
template<typename Page>
PageMaker maker()
{
    return [](bool live) -> TReportWizardPage * { return new Page(nullptr, live); };
}

// Blanks and stops in the near misses are deliberate, such as the two blanks in "SUBROGATION YES
// X" or the trailing one in "BLDG RESERVE ", so don't tidy them. A near miss must not be a name
// the page does answer to: the untouched-page test would then expect two different values for one
// answer. A row added here is picked up by the parameterised tests without further change.
const PageCase kPages[] = {
    {"PILR1", "P.I.L.R.", maker<TPILR_Wiz1>()},
    {"PILR2", "P.I.L.R.", maker<TPILR_Wiz2>()},
    {"PILR3", "P.I.L.R.", maker<TPILR_Wiz3>()},
    {"Mobile1", "MOBILE HOME WORK SHEET", maker<TMobile_Wiz1>()},
    {"Mobile2", "MOBILE HOME WORK SHEET", maker<TMobile_Wiz2>()},
    {"Cigna1", "CIGNA < 10 REPORT", maker<TCigna1_Wiz1>(), {"EIS OTHER X", "OWNER OCCUPIED YES X", "COMMERCIAL X"}},
    {"Cigna2", "CIGNA < 10 REPORT", maker<TCigna1_Wiz2>()},
    {"Cigna3", "CIGNA < 10 REPORT", maker<TCigna1_wiz3>(), {"DEDUCTIBLE ALL AMT.", "BLDG. RC TOTAL", "SF. TOTAL"}},
    {"Short1", "SHORT FORM REPORT", maker<TShort_Wiz1>(), {"ADJUSTMENT/REMARKS", "REPORT NUMBER"}},
    {"Short2", "SHORT FORM REPORT", maker<TShort_Wiz2>(), {"SUBROGATION YES  X", "DIAGRAM X"}},
    {"TrvShort1", "TRV SHORT FORM REPORT", maker<TnShort_Wiz1>(), {"ADJUSTMENT", "REMARKS"}},
    {"TrvShort2", "TRV SHORT FORM REPORT", maker<TnShort_Wiz2>(),
     {"CO-INSURANCE YES X", "CO-INSURANCE NO X", "PENALTY PERCENT", "CLAIMANT NAME"}},
    {"TenDay", "TRV 10-DAY RESERVE REPORT", maker<TTRV_TenDay_Wiz1>(),
     {"BLDG RESERVE ", "CONTENTS  RESERVE", "ALE RESERVE"}},
    {"MbpiaRfp1", "TRV MBPIA REQUEST FOR PAYMENT", maker<TTRV_MBPIA_RFPW1>(), {"SUBROGATION YES  X"}},
    {"MbpiaRfp2", "TRV MBPIA REQUEST FOR PAYMENT", maker<TTRV_MBPIA_RFPW2>(),
     {"BUILDING CLAIM PAYABLE 1", "DEMO BUILDING PAYABLE 1", "CLAIM APS 2"}},
    {"MbpiaRfp3", "TRV MBPIA REQUEST FOR PAYMENT", maker<TTRV_MBPIA_RFPW3>(),
     {"BUILDING CLAIM PAYABLE 2 ", "DEMO BUILDING PAYABLE 2"}},
    {"MbpiaRfp4", "TRV MBPIA REQUEST FOR PAYMENT", maker<TTRV_MBPIA_RFPW4>(),
     {"BUILDING CLAIM PAYABLE 3 ", "DEMO BUILDING PAYABLE 3"}},
    {"TrvRfp1", "TRV PAYMENT REQUEST FORM", maker<TTRV_RFPW1>(), {"SUBROGATION YES X", "STATUS OPEN  X"}},
    {"TrvRfp2", "TRV PAYMENT REQUEST FORM", maker<TTRV_RFPW2>(), {"RCV ACV 1 X", "RCV ACV  X", "FINAL 1 YES X"}},
    {"TrvRfp3", "TRV PAYMENT REQUEST FORM", maker<TTRV_RFPW3>(), {"RCV ACV 2 X", "FINAL 2 NO X"}},
    {"MbpiaCpr1", "TRV/MBPIA CLAIM PROPERTY REPORT", maker<TTRV_MBPIA_CPRW1>(),
     {"VACANT YES X", "SUBROGATION NO X", "PA495 YES  X"}},
    {"MbpiaCpr2", "TRV/MBPIA CLAIM PROPERTY REPORT", maker<TTRV_MBPIA_CPRW2>(), {"AAS X", "OTHER 1 X"}},
    {"Mbpia48h1", "TRV/MBPIA 48-HOUR REPORT", maker<TTRV_MBPIA_48W1>(),
     {"CONTRACTOR", "OCCUPANCY", "HO X", "48 HOUR RPT X"}},
    {"Mbpia48h2", "TRV/MBPIA 48-HOUR REPORT", maker<TTRV_MBPIA_48W2>(), {"ALE ADVANCE", "FORWARD ADVANCE TO "}},
    {"Mbpia48h3", "TRV/MBPIA 48-HOUR REPORT", maker<TTRV_MBPIA_48W3>(), {"MBPIA RESPONSE YES X"}},
    // Page 1 knows neither the A.L.E. row nor names with a stop where the form has none.
    {"Prelim1", "NFIP PRELIMINARY REPORT", maker<TPrelim_Wiz1>(),
     {"ALE DEDUCTIBLE AMT", "ALE COVERAGE AMT.", "CONT. DEDUCTIBLE AMT.", "OTHER ENCL.1 X", "BLDG.WORKSHEETS X"}},
    {"PrelimA", "(NFIP) PRELIMINARY REPORT", maker<TPrelim_Wiza>(),
     {"BLDG. WORKSHEETS X", "BLDG WORKSHEETS COUNT", "ALE DEDUCTIBLE AMT.", "CONT. DEDUCTIBLE AMT."}},
    {"Prelim2", "NFIP PRELIMINARY REPORT", maker<TPrelim_Wiz2>(),
     {"CONDO ASSN. X", "CONDO UNIT X", "NON-RES. BLDG. X", "DURATION 1 X"}},
    {"PrelimB", "(NFIP) PRELIMINARY REPORT", maker<TPrelim_Wizb>(),
     {"CONDO ASSN. X", "FT_BASEMENT X", "INCHES_BASEMENT X"}},
    {"Prelim3", "NFIP PRELIMINARY REPORT", maker<TPrelim_Wiz3>(),
     {"NEAREST BODY OF WATER", "DIST OF NEAREST BODY OF WATER FROM RISK", "ES7", "FS 23", "FOUNDATION STRUCTURE 23X"}},
    {"Prelim4", "WNC PRELIMINARY REPORT", maker<TPrelim_Wiz4>(),
     {"DATE/TIME WATER ENTERED BLDG.", "C5", "CAUSE OF LOSS 5 X"}},
    {"TrvSf1", "TRV SHORT FORM", maker<TTRV_SFW1>(),
     {"VERIFIED YES X", "VERIFIED NO  X", "INSURED NAME X", "MTG NAME  X", "OTHER NAME X"}},
    {"TrvSf2", "TRV SHORT FORM", maker<TTRV_SFW2>(),
     {"SALVAGE NO  X", "SUBROGATION YES X", "NO DAMAGE X", "NONE  X", "INSURED AMT"}},
    {"TrvRep1", "TRV REPORT", maker<TTRV_REPW1>(), {"SUBROGATION NO X", "SALVAGE YES X", "OTHER INSURANCE NO X"}},
    {"TrvRep2", "TRV REPORT", maker<TTRV_REPW2>(), {"MORTGAGEE/OTHER INTERESTS", "CC REPORT 4"}},
    {"TrvRep3", "TRV REPORT", maker<TTRV_REPW3>(), {"BRANCH TELEPHONE", "DIARY FILE TO"}},
    {"TrvAdj1", "TRV FULL ADJUSTMENT RFP", maker<TFTRVRFPW1>(), {"SUBROGATION YES  X", "SUBROGATION EXPLANATION"}},
    {"TrvAdj2", "TRV CAT ADJUSTMENT RFP", maker<TFtrvrfpw2>(), {"A-BUILDING 2 X", "FINAL 1 YES X", "PAYABLE TO 1 A"}},
    {"TrvAdj3", "TRV FULL ADJUSTMENT RFP", maker<TFtrvrfpw3>(), {"GROSS AMT 1", "OTHER COVERAGE 1"}},
    {"TrvJacket1", "TRV FILE JACKET", maker<Ttrv_fcw1>(), {"SALVAGE NO X"}},
    {"TrvJacket2", "TRV FILE JACKET", maker<Ttrv_fcw2>(), {"CC REPORT 1", "SCOPE OF ASSIGNMENT"}},
    {"TrvCat1", "MBPIA/TRV CAT PAYMENT REQUEST", maker<TTRV_MBPIA_RFCPW1>(), {"SUBROGATION YES  X", "CP X"}},
    {"TrvCat2", "MBPIA/TRV CAT PAYMENT REQUEST", maker<TTRV_MBPIA_RFCPW2>(),
     {"BUILDING CLAIM PAYABLE 1", "DEMO BUILDING PAYABLE 1", "DED 1", "DATE ENTERED 1", "RC X1", "ACV X 2"}},
    {"TrvCat3", "MBPIA/TRV CAT PAYMENT REQUEST", maker<TTRV_MBPIA_RFCPW3>(),
     {"BUILDING CLAIM PAYABLE 2 ", "DEMO BUILDING PAYABLE 2", "DED1"}},
    {"TrvCat4", "MBPIA/TRV CAT PAYMENT REQUEST", maker<TTRV_MBPIA_RFCPW4>(),
     {"BUILDING CLAIM PAYABLE 3 ", "DEMO BUILDING PAYABLE 3"}},
};

// Only the exact texts count: " X" with a leading blank is no tick, and neither is "Y". "XX" and
// "xx" tick only when doubleMarkTicks is set, and the mixed "xX" does not tick even then.
bool IsTick(const QString &stored, bool doubleMarkTicks = false)
{
    return stored == QLatin1String("X") || stored == QLatin1String("x") ||
           (doubleMarkTicks && (stored == QLatin1String("XX") || stored == QLatin1String("xx")));
}

// The items of a Yes/No group.
QStringList Items(const TAnswerControl &c)
{
    // A group without items of its own is labelled Yes and No. The order matters, since item 0
    // belongs to the control's first name and item 1 to its second.
    return c.items.isEmpty() ? QStringList{QStringLiteral("Yes"), QStringLiteral("No")} : c.items;
}

// Tells the kinds that store a tick from those that store text. makePageForm uses it to pick the
// sort of answer, and the setting test to decide which controls to read again at the end.
bool IsChoice(TAnswerKind kind)
{
    return kind == TAnswerKind::Check || kind == TAnswerKind::Radio || kind == TAnswerKind::YesNo;
}

// What each control shows after the page has read `stored` in the order of its table:
// "ticked" or "clear" for boxes and buttons, "Yes", "No" or "none" for Yes/No groups,
// else the text.
QHash<QString, QString> ExpectedShown(const TReportPageTable &s, const QHash<QString, QString> &stored)
{
    QHash<QString, QString> shown;
    for (const TAnswerControl &c : s.controls) {
        // A reference into the hash, used until the end of the case. The radio loop below writes
        // another button's entry only when it is already there, so nothing is inserted meanwhile
        // that could rehash the table and leave this reference dangling.
        QString &state = shown[c.objectName];
        switch (c.kind) {
        case TAnswerKind::Check:
            // Names are read in turn and each one sets the box, so the last decides: with "X"
            // under the first name and "Y" under the last, the box ends up clear.
            state = IsTick(stored.value(c.names.last()), s.doubleMarkTicks) ? "ticked" : "clear";
            break;
        case TAnswerKind::Radio:
            // Radio buttons go by their first name and don't take the double mark, even on a page
            // that accepts it for check boxes.
            state = IsTick(stored.value(c.names.first())) ? "ticked" : "clear";
            // Ticking one button of a pair clears the other one read before it.
            if (state == QLatin1String("ticked"))
                for (const TAnswerControl &other : s.controls)
                    if (other.kind == TAnswerKind::Radio && other.group == c.group &&
                        other.objectName != c.objectName && shown.contains(other.objectName))
                        shown[other.objectName] = QStringLiteral("clear");
            break;
        case TAnswerKind::YesNo:
            // Stays "none" unless one of the two names holds a tick. Both names are tried in
            // order, so if both are ticked the second item stands.
            state = QStringLiteral("none");
            for (int i = 0; i < 2; ++i)
                if (IsTick(stored.value(c.names[i])))
                    state = Items(c)[i];
            break;
        default:
            // Edits and memos show the text under their last name, for the same reason as check
            // boxes: each later name overwrites what the earlier one put there.
            state = stored.value(c.names.last());
        }
    }
    // Holds one entry per object name, which the tests use both to check the widget and, through
    // Written, to work out the answers left behind.
    return shown;
}

// The answer a control showing `state` writes under `name`.
QString Written(const TAnswerControl &c, const QString &name, const QString &state)
{
    // A cleared answer is two blanks, not an empty string, so the comparisons have to keep both.
    // Check boxes take their own mark and unmarked texts from the table instead.
    const QString tick = QStringLiteral("X"), clear = QStringLiteral("  ");
    switch (c.kind) {
    case TAnswerKind::Check:
        // The comparison with != turns the state round for a negated name. A ticked box gives true
        // != false, hence the mark, under a plain name, but true != true, hence the unmarked text,
        // under a negated one; a clear box gives the reverse.
        return (state == QLatin1String("ticked")) != c.negatedNames.contains(name) ? c.mark : c.unmarked;
    case TAnswerKind::Radio:
        return (state == QLatin1String("ticked")) != c.negatedNames.contains(name) ? tick : clear;
    case TAnswerKind::YesNo:
        // The first name is ticked when item 0 shows, and any other name when item 1 shows. With
        // "Yes" showing, a default group writes "X" and two blanks; with "none" it writes two
        // blanks under both names.
        return state == Items(c)[c.names.indexOf(name) == 0 ? 0 : 1] ? tick : clear;
    default:
        return state;
    }
}

// The check-box answers come in these forms, in turn; only the first two tick (and "XX"
// on a page that reads the double mark).
const QString kCheckAnswers[] = {QStringLiteral("X"), QStringLiteral("x"), QString(), QStringLiteral("Y"),
                                 QStringLiteral("XX"), QStringLiteral(" X")};

// The page tables of each wizard, by the name of its listed answers.
using PageTableOf = const TReportPageTable &(*)();
// Holds functions rather than tables, so that a table is fetched when the test runs and not while
// this map is being initialised. The keys have to match those of ListedAnswerNames.
const std::map<QString, std::vector<PageTableOf>> kWizardTables = {
    {"PILR", {&PILRPage1Table, &PILRPage2Table, &PILRPage3Table}},
    {"Mobile", {&MobilePage1Table, &MobilePage2Table}},
    {"Prelim",
     {&PrelimPage1Table, &PrelimPageATable, &PrelimPage2Table, &PrelimPageBTable, &PrelimPage3Table, &PrelimPage4Table}},
    {"Final", {&FinalPage1Table, &FinalPage2Table, &FinalPage3Table, &FinalPage4Table}},
    {"Cigna", {&CignaPage1Table, &CignaPage2Table, &CignaPage3Table}},
    {"Short", {&ShortPage1Table, &ShortPage2Table, &TrvShortPage1Table, &TrvShortPage2Table}},
    {"TenDay", {&TrvTenDayPageTable}},
    {"MbpiaRfp", {&TrvMbpiaRfpPage1Table, &TrvMbpiaRfpPage2Table, &TrvMbpiaRfpPage3Table, &TrvMbpiaRfpPage4Table}},
    {"TrvRfp", {&TrvRfpPage1Table, &TrvRfpPage2Table, &TrvRfpPage3Table}},
    {"MbpiaCpr", {&TrvMbpiaCprPage1Table, &TrvMbpiaCprPage2Table}},
    {"Mbpia48", {&TrvMbpia48Page1Table, &TrvMbpia48Page2Table, &TrvMbpia48Page3Table}},
    {"TrvSf", {&TrvShortFormPage1Table, &TrvShortFormPage2Table}},
    // The file jacket opens on the report's first page.
    {"TrvRep",
     {&TrvReportPage1Table, &TrvReportPage2Table, &TrvReportPage3Table, &TrvFileJacketPage1Table,
      &TrvFileJacketPage2Table}},
    {"TrvAdj", {&TrvAdjustmentRfpPage1Table, &TrvAdjustmentRfpPage2Table, &TrvAdjustmentRfpPage3Table}},
    {"TrvCat", {&TrvMbpiaCatPage1Table, &TrvMbpiaCatPage2Table, &TrvMbpiaCatPage3Table, &TrvMbpiaCatPage4Table}},
};

// The tests below take a page's answer names from its own table; here each table is held
// against the names listed for its wizard: a page answers to none but those, and every
// listed name is answered by a page of the wizard.
TEST(ReportPageNames, EachPageAnswersToTheNamesListedForItsWizard)
{
    for (const auto &[wizard, listed] : ListedAnswerNames()) {
        SCOPED_TRACE(wizard);
        // The loop is led by the listing, so a wizard listed there without an entry in
        // kWizardTables stops the test here. The ASSERT also keeps the code below from
        // dereferencing the end iterator.
        const auto tables = kWizardTables.find(QLatin1String(wizard));
        ASSERT_NE(tables, kWizardTables.end());
        // Written by the final report's mortgagee rule from the phone book, by no control.
        QSet<QString> answered = {QStringLiteral("MORTAGAGEE(S)")};
        // Negated names are held to the listing like plain ones, since a page writes under both.
        for (PageTableOf table : tables->second)
            for (const TAnswerControl &c : table().controls)
                for (const QString &name : c.names + c.negatedNames) {
                    // First direction: a misspelt name in a table fails here, and the message
                    // gives the page class and the control that hold it.
                    EXPECT_TRUE(listed.contains(name))
                        << table().className.toStdString() << " " << c.objectName.toStdString() << ": \""
                        << name.toStdString() << "\"";
                    answered.insert(name);
                }
        // Second direction: a listed name that was collected from none of the wizard's tables
        // fails here. Only the wizard as a whole has to cover the list, so a name may belong to
        // any of its pages.
        for (const QString &name : listed)
            EXPECT_TRUE(answered.contains(name)) << "no page answers to \"" << name.toStdString() << "\"";
    }
}

// Runs each test for each page. The parameter is the row's index in kPages rather than the row
// itself, and pageCase turns it back into the row.
class ReportPagesTest : public WizardFormFixture, public ::testing::WithParamInterface<int> {
public:
    const PageCase &pageCase() const { return kPages[GetParam()]; }
    TReportPageTable pageTable() const
    {
        // Not live, so it can be called before makePageForm has stored anything. The table is
        // returned by value, because the page it comes from is destroyed on the way out.
        std::unique_ptr<TReportWizardPage> page(pageCase().make(false));
        return page->PageTable();
    }

    // Every answer name of the page, each with its own stored answer, and two near-miss
    // names of the first text answer.
    QHash<QString, QString> makePageForm(const TReportPageTable &s)
    {
        // Takes everything that goes into the form, near misses included, whereas stored takes
        // only the page's own names. ExpectedShown looks up stored and so never sees a near miss.
        QList<std::pair<QString, QString>> answers;
        QHash<QString, QString> stored;
        int k = 0;
        for (const TAnswerControl &c : s.controls)
            for (const QString &name : c.names + c.negatedNames) {
                // The counter moves on only for choice names, as the other branch doesn't touch
                // it. On a page whose choices have one name each, the first three get "X", "x" and
                // an empty answer, and the seventh starts again at "X". Text answers carry their
                // own name, so an answer that lands under the wrong name is noticed.
                const QString value =
                    IsChoice(c.kind) ? kCheckAnswers[k++ % 6] : QStringLiteral("%1 answer").arg(name);
                answers << std::pair{name, value};
                stored.insert(name, value);
            }
        // Two made-up variants of a real name, with values of their own. A page that trimmed names
        // or matched them loosely would show or overwrite these.
        answers << std::pair{nearMissBlank(s), QStringLiteral("near 1")}
                << std::pair{nearMissSpelling(s), QStringLiteral("near 2")};
        for (const QString &name : pageCase().nearMisses)
            answers << std::pair{name, QStringLiteral("near %1").arg(name)};
        makeForm(QLatin1String(pageCase().form), answers);
        return stored;
    }
    // Gives the base for the made-up near misses. A page needs an edit or a memo for this; without
    // one the name is empty and the near misses are no longer variants of a real name.
    static QString firstTextName(const TReportPageTable &s)
    {
        for (const TAnswerControl &c : s.controls)
            if (c.kind == TAnswerKind::Edit || c.kind == TAnswerKind::Memo)
                return c.names.first();
        return QString();
    }
    static QString nearMissBlank(const TReportPageTable &s) { return firstTextName(s) + QLatin1Char(' '); }
    // Swaps the first letter for Q, or for Z where the name already starts with Q, so the result
    // always differs from the name: "INSURED NAME" becomes "QNSURED NAME", and "QUOTE" would
    // become "ZUOTE".
    static QString nearMissSpelling(const TReportPageTable &s)
    {
        const QString name = firstTextName(s);
        return QString(name).replace(0, 1, name.startsWith(QLatin1Char('Q')) ? QLatin1Char('Z') : QLatin1Char('Q'));
    }

    // Puts a widget's state in the same words as ExpectedShown, so the two can be compared as
    // strings. Check boxes and radio buttons both go through QAbstractButton. What is none of the
    // first three kinds is taken to be a QLineEdit, so a new kind of control needs a branch of its
    // own before the last line.
    static QString shown(QWidget *w)
    {
        if (auto *b = qobject_cast<QAbstractButton *>(w))
            return b->isChecked() ? QStringLiteral("ticked") : QStringLiteral("clear");
        if (auto *g = qobject_cast<TRadioGroup *>(w))
            return g->ItemIndex() < 0 ? QStringLiteral("none") : g->Buttons[g->ItemIndex()]->text();
        if (auto *m = qobject_cast<QPlainTextEdit *>(w))
            return m->toPlainText();
        return qobject_cast<QLineEdit *>(w)->text();
    }
};

TEST_P(ReportPagesTest, EachControlShowsItsAnswerAndAnUntouchedPageKeepsThem)
{
    const TReportPageTable s = pageTable();
    const QHash<QString, QString> stored = makePageForm(s);
    // The answer read last wins where a control answers to several names.
    const QHash<QString, QString> expectedShown = ExpectedShown(s, stored);
    {
        // The braces end the page's life before the answers are checked, so that whatever it
        // writes up to and including its destruction is in the form by then.
        std::unique_ptr<TReportWizardPage> page(pageCase().make(true));
        EXPECT_EQ(page->windowTitle(), QStringLiteral("Wizard Application"));
        EXPECT_EQ(page->TitleBar->text(), s.title);
        EXPECT_EQ(page->GetWizardButton(), page->WizardsSpeedButton);
        if (s.helpName.isEmpty()) {
            EXPECT_EQ(page->HelpContext(), 0);
        }
        for (const TAnswerControl &c : s.controls) {
            SCOPED_TRACE(c.objectName.toStdString());
            QWidget *w = page->findChild<QWidget *>(c.objectName);
            // Stops at a table entry without a widget, since shown would otherwise be handed a
            // null pointer.
            ASSERT_TRUE(w);
            EXPECT_EQ(shown(w), expectedShown.value(c.objectName));
        }
    }
    for (const TAnswerControl &c : s.controls)
        for (const QString &name : c.names + c.negatedNames) {
            SCOPED_TRACE(name.toStdString());
            // The expected answer follows from what was shown, not from the stored text. A radio
            // button stored as "x" comes back as "X" and one stored as "Y" as two blanks, while a
            // control with several names leaves the same text under each of them.
            EXPECT_EQ(answer(name), Written(c, name, expectedShown.value(c.objectName)));
            // Opening and closing a page without an edit must not mark an answer as overridden,
            // even where its text was put in standard form.
            EXPECT_FALSE(overridden(name));
        }
    EXPECT_EQ(answer(nearMissBlank(s)), QStringLiteral("near 1"));
    EXPECT_EQ(answer(nearMissSpelling(s)), QStringLiteral("near 2"));
    for (const QString &name : pageCase().nearMisses)
        EXPECT_EQ(answer(name), QStringLiteral("near %1").arg(name)) << name.toStdString();
}

// Changes each control once, closes the page, then checks the text under each name and the
// override bit. The bit is expected exactly for the controls whose table entry says claimFilled.
TEST_P(ReportPagesTest, SettingEachControlStoresItsTextAndOverrideBit)
{
    const TReportPageTable s = pageTable();
    const QHash<QString, QString> stored = makePageForm(s);
    // Filled in two steps: the first loop enters the text typed into edits and memos, and the
    // second replaces the entries of choice controls with what they show once all changes are
    // made. Negated names of choices enter only in the second step.
    QHash<QString, QString> expected;
    {
        std::unique_ptr<TReportWizardPage> page(pageCase().make(true));
        int k = 0;
        for (const TAnswerControl &c : s.controls) {
            QWidget *w = page->findChild<QWidget *>(c.objectName);
            QString text;
            if (auto *b = qobject_cast<QCheckBox *>(w)) {
                // setChecked changes the box without a clicked signal, so the pair rules don't run
                // and each box simply ends up opposite to how it was read.
                b->setChecked(!b->isChecked());
                text = b->isChecked() ? QStringLiteral("X") : QStringLiteral("  ");
            } else if (auto *r = qobject_cast<QRadioButton *>(w)) {
                r->click(); // the later button of a pair stays ticked
            } else if (auto *g = qobject_cast<TRadioGroup *>(w)) {
                // Picks a button that isn't the current one, so there is always a real change:
                // from Yes (0) it clicks No, and from No (1) or nothing (-1) it clicks Yes.
                g->Buttons[g->ItemIndex() == 0 ? 1 : 0]->click();
            } else if (auto *m = qobject_cast<QPlainTextEdit *>(w)) {
                // The line break checks that a memo's text is stored whole. The counter is shared
                // with the edits, so no two text controls get the same text and a mix-up between
                // them shows.
                text = QStringLiteral("line one\nline %1").arg(++k);
                m->setPlainText(text);
            } else {
                text = QStringLiteral("typed %1").arg(++k);
                qobject_cast<QLineEdit *>(w)->setText(text);
            }
            for (const QString &name : c.names)
                expected.insert(name, text);
        }
        // Boxes are settled by their pair rules only on clicks: re-read what shows.
        for (const TAnswerControl &c : s.controls)
            if (IsChoice(c.kind))
                for (const QString &name : c.names + c.negatedNames)
                    expected.insert(name, Written(c, name, shown(page->findChild<QWidget *>(c.objectName))));
    }
    for (const TAnswerControl &c : s.controls)
        for (const QString &name : c.names + c.negatedNames) {
            SCOPED_TRACE(name.toStdString());
            EXPECT_EQ(answer(name), expected.value(name));
            EXPECT_EQ(overridden(name), c.claimFilled);
        }
}

// The other side of the live flag: the form is filled, yet the page must show none of it and leave
// it untouched.
TEST_P(ReportPagesTest, APageMadeForItsButtonReadsAndWritesNothing)
{
    const TReportPageTable s = pageTable();
    const QHash<QString, QString> stored = makePageForm(s);
    {
        std::unique_ptr<TReportWizardPage> page(pageCase().make(false));
        // Edits show what they were designed with, most of them nothing.
        for (const TAnswerControl &c : s.controls) {
            // The cast gives null for controls that aren't edits, which are skipped here; buttons
            // and memos are looked at in the two loops that follow.
            if (auto *e = qobject_cast<QLineEdit *>(page->Control(c.objectName))) {
                EXPECT_EQ(e->text(), c.designedText) << c.objectName.toStdString();
            }
        }
        // Searches the page's whole tree of children, so buttons nested inside other widgets are
        // covered too.
        for (QAbstractButton *b : page->findChildren<QAbstractButton *>())
            EXPECT_FALSE(b->isChecked());
        for (QPlainTextEdit *m : page->findChildren<QPlainTextEdit *>())
            EXPECT_TRUE(m->toPlainText().isEmpty());
    }
    // Compared with the raw stored text, unlike for a live page: "Y" and " X" must still be there
    // as they were, not turned into a mark or blanks.
    for (const TAnswerControl &c : s.controls)
        for (const QString &name : c.names + c.negatedNames)
            EXPECT_EQ(answer(name), stored.value(name)) << name.toStdString();
}

std::string pageName(const ::testing::TestParamInfo<int> &info)
{
    return kPages[info.param].id;
}

// Range leaves out its upper end, so the indexes run from 0 to the last row of kPages.
INSTANTIATE_TEST_SUITE_P(Pages, ReportPagesTest, ::testing::Range(0, int(std::size(kPages))), pageName);

// Base for the tests that name their controls, for rules that depend on the order of clicks or on
// leaving a field and so can't be drawn from a page's table.
class PageRulesTest : public WizardFormFixture {
public:
    // Stores the form first and then makes a live page, which reads its answers while it is being
    // built; the other way round it would not show them. The caller owns the page and can end its
    // life early to check what was written.
    template<typename Page>
    std::unique_ptr<Page> page(const QString &form, const QList<std::pair<QString, QString>> &answers)
    {
        makeForm(form, answers);
        return std::make_unique<Page>(nullptr, true);
    }
    static QCheckBox *box(QWidget *page, const char *name) { return page->findChild<QCheckBox *>(QLatin1String(name)); }
    static QLineEdit *edit(QWidget *page, const char *name) { return page->findChild<QLineEdit *>(QLatin1String(name)); }
    // Setting the text in code doesn't emit editingFinished, which normally comes when the user
    // presses Enter or leaves the field. It is emitted by hand here so that the rules for leaving
    // a field run.
    static void leave(QLineEdit *e, const QString &text)
    {
        e->setText(text);
        Q_EMIT e->editingFinished();
    }
};

// Covers two kinds of pair. In the first, a click on either box gives the other the opposite
// state, so after a click exactly one is ticked; in the second, both may be clear. The test uses
// click() because setChecked would not set off these rules.
TEST_F(PageRulesTest, PairedBoxesTakeOppositeStatesOnClicks)
{
    auto p = page<TMobile_Wiz1>(QStringLiteral("MOBILE HOME WORK SHEET"),
                                {{QStringLiteral("NEW YES X"), QStringLiteral("X")},
                                 {QStringLiteral("FURNITURE YES X"), QStringLiteral("X")},
                                 {QStringLiteral("FURNITURE NO X"), QStringLiteral("x")}});
    // Read as they come: both of a pair may be ticked.
    EXPECT_TRUE(box(p.get(), "CheckBox3")->isChecked());
    EXPECT_TRUE(box(p.get(), "CheckBox4")->isChecked());
    // Clearing one of two ticked boxes leaves the other ticked: it is set to the opposite state,
    // not toggled.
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
    // Ticks No first, so that the following click on Yes has something to clear. The third click
    // then shows the difference from the pair above: clearing Yes does not tick No.
    no->click();
    yes->click();
    EXPECT_TRUE(yes->isChecked());
    EXPECT_FALSE(no->isChecked());
    yes->click();
    EXPECT_FALSE(yes->isChecked());
    EXPECT_FALSE(no->isChecked());
}

// The fields differ in how they treat odd input. Edit10 formats a number but leaves "abc" and
// empty text as typed, without a message. Edit17 turns empty text into a formatted zero, and
// Edit18 turns "abc" into zero with a message. A comma groups digits, so "1,250" is 1250, and
// brackets make a value negative, so "(5)" is -5.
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
        // Drops the messages of the case before. All cases share one page and one recorder, so an
        // earlier error would otherwise count against a later case.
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
        // One edit answers to both spellings of the name. The one read last wins, and closing the
        // page puts "Second" under both, replacing "First".
        EXPECT_EQ(edit(p.get(), "Edit16")->text(), QStringLiteral("Second"));
        leave(edit(p.get(), "Edit25"), QStringLiteral("100"));
        leave(edit(p.get(), "Edit23"), QStringLiteral("200"));
        EXPECT_EQ(edit(p.get(), "Edit25")->text(), FormatMoneyText(100));
        // Typed back to the same text: still a change.
        edit(p.get(), "Edit11")->setText(QStringLiteral("Smit"));
        // The text ends as it was stored, yet the override is expected below. A page that only
        // compared the first text with the last would miss it.
        edit(p.get(), "Edit11")->setText(QStringLiteral("Smith"));
    }
    EXPECT_EQ(answer(QStringLiteral("SPOUCE NAME LFM")), QStringLiteral("Second"));
    EXPECT_EQ(answer(QStringLiteral("SPOUSE NAME LFM")), QStringLiteral("Second"));
    // The page writes this answer back on its own account, which is no edit, so no override is
    // set.
    EXPECT_FALSE(overridden(QStringLiteral("SPOUSE NAME LFM")));
    // Editing alone doesn't set the bit: one of the two amounts typed above ends without an
    // override and the other with one, depending on whether the answer is claim-filled.
    EXPECT_FALSE(overridden(QStringLiteral("STOCK AMT")));
    EXPECT_TRUE(overridden(QStringLiteral("BUILDING POLICY AMT")));
    EXPECT_TRUE(overridden(QStringLiteral("INSURED NAME LFM")));
    EXPECT_EQ(answer(QStringLiteral("BUILDING POLICY AMT")), FormatMoneyText(200));
}

// Plants the override bit straight in the table, then opens and closes a page without touching it.
// Writing the answers back must not clear a bit set earlier.
TEST_F(PageRulesTest, AnOverrideOnceMadeStays)
{
    makeForm(QStringLiteral("P.I.L.R."), {{QStringLiteral("INSURED NAME LFM"), QStringLiteral("Smith")}});
    {
        orv::db::Table t(claimDir, QStringLiteral("FORMITEM.DB"));
        t.open();
        ASSERT_TRUE(t.findKey({kForm, 10}));
        t.edit();
        // Integer3 is the field behind overridden. The record has to be there already, so makeForm
        // comes first, and the change is posted before the page opens.
        t.fieldByName(QStringLiteral("Integer3"))->setValue(1);
        t.post();
    }
    { TPILR_Wiz1 untouched(nullptr, true); }
    EXPECT_TRUE(overridden(QStringLiteral("INSURED NAME LFM")));
}

// Row 1 has its Yes ticked and row 2 its No, so CheckBox3 and CheckBox6 must be ticked and the two
// between them clear. If both rows read the same names, they would show the same pair of states.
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
