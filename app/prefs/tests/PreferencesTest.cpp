// The preference dialog and its pages, headless, by component name.

#include "appcore/PreferenceServices.h"
#include "appcore/tests/TestEdition.h"
#include "app/prefs/Form_MTPref.h"
#include "app/prefs/tests/PrefsFixture.h"
#include "controls/DateText.h"
#include "foundation/CurrentUser.h"
#include "foundation/PasswordScrambler.h"
#include "foundation/UserPrefs.h"
#include "foundation/tests/DataRootFixture.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageService.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "controls/VZMGDate.h"

#include <QAbstractButton>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QDoubleSpinBox>
#include <QFile>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sys/resource.h>
#include <unistd.h>
#include <utility>
#include <vector>

namespace {

// Drives the preference dialog without a screen: it chooses a category, looks up controls by
// object name, changes them, leaves the page and compares what was stored with the expected text.
// Most pages go through one table of cases run by EveryPage, which also opens the page again;
// rules that need messages, files or contacts have tests of their own. The order matters
// throughout: stored values and the edition are set before the dialog is built, answers to message
// boxes are queued before the action that asks, and results are read after the page was left,
// since that is when it saves.
class PreferencesTest : public PrefsFixture {
protected:
    static QListWidget *categories(TForm_MTPref &d) { return d.findChild<QListWidget *>("CategoryList"); }
    static QStringList categoryTexts(TForm_MTPref &d)
    {
        QStringList out;
        for (int i = 0; i < categories(d)->count(); ++i)
            out << categories(d)->item(i)->text();
        return out;
    }
    // Chooses `category` and gives its docked page.
    static QWidget *choose(TForm_MTPref &d, const QString &category)
    {
        // Exactly one match is expected, so a category that is missing or listed twice fails here.
        // The check isn't fatal, and with no match the caller gets nullptr.
        const QList<QListWidgetItem *> items = categories(d)->findItems(category, Qt::MatchExactly);
        EXPECT_EQ(items.size(), 1) << category.toStdString();
        if (items.isEmpty())
            return nullptr;
        // Selecting the item swaps the pages before the call returns, so Page() on the next line
        // is already the new one. The swap also saves and frees the previous page; pointers into
        // it are dead afterwards.
        categories(d)->setCurrentItem(items.first());
        return d.Page();
    }
    template <class T> static T *find(QWidget *page, const char *name)
    {
        // Accepts a null page, so that a failed choose() is reported as a missing control and not
        // as a crash in the lookup.
        T *w = page ? page->findChild<T *>(QLatin1String(name)) : nullptr;
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    // click() does nothing on a disabled button, so a button that is wrongly disabled shows up in
    // the expectations that follow.
    static void press(QWidget *w, const char *name) { find<QAbstractButton>(w, name)->click(); }
};

// ---- the dialog ----

TEST_F(PreferencesTest, TheCategoriesOfEachEditionInTheirOrder)
{
    {
        // The inner block destroys this dialog before the edition changes; the second list then
        // comes from a dialog built wholly under the Contractor edition.
        TForm_MTPref d;
        EXPECT_EQ(d.windowTitle(), "Preferences");
        EXPECT_EQ(d.findChild<QLabel *>("Label_Group")->text(), "System Information Group");
        EXPECT_EQ(d.findChild<QPushButton *>("BitBtn_Done")->toolTip(), "Accept Changes and Close");
        EXPECT_EQ(categoryTexts(d),
                  QStringList({"Print Options", "Billing", "Date Format", "Diagram", "Email", "G.C. O&P", "Header", "Loss Info",
                               "Notes", "Reporter", "Sales Tax", "Contents Sales Tax", "Sign-Off", "Tools Menu",
                               "Warning Notices", "Federal Min Wage", "Warehouse"}));
        // A new dialog already has a page docked, that of the first category, without a selection
        // by the user.
        ASSERT_NE(d.Page(), nullptr);
        EXPECT_EQ(d.Page()->objectName(), "TForm_BarCodePref");
        EXPECT_TRUE(EmailSetupFromPrefs);
    }
    ScopedTestEdition contractor(Edition::Contractor);
    TForm_MTPref d;
    EXPECT_EQ(categoryTexts(d), QStringList({"Print Options", "Date Format", "G.C. O&P", "Loss Info", "Notes", "Reporter",
                                             "Sales Tax", "Contents Sales Tax", "Sign-Off"}));
}

TEST_F(PreferencesTest, ChoosingACategorySavesThePageThatWasShownAndFreesIt)
{
    TForm_MTPref d;
    QWidget *page = choose(d, "Federal Min Wage");
    // The QPointer turns null when the page is destroyed. It is checked right after the switch,
    // with no event loop run by the test, so the page must be deleted at once and not by a pending
    // deleteLater().
    QPointer<QWidget> guard(page);
    find<QLineEdit>(page, "MinWage")->setText("7.25");
    EXPECT_EQ(stored("MinWage"), "<missing>"); // not on each keystroke
    choose(d, "Sign-Off");
    EXPECT_TRUE(guard.isNull());
    EXPECT_EQ(stored("MinWage"), "7.25");
    EXPECT_EQ(d.Page()->objectName(), "TForm_MTSOffP");
    find<QLineEdit>(d.Page(), "SOff-Line1")->setText("Signed");
    // Done saves the page that is showing, as a change of category does, and leaves nothing
    // docked.
    press(&d, "BitBtn_Done");
    EXPECT_EQ(d.Page(), nullptr);
    EXPECT_EQ(stored("SOff-Line1"), "Signed");
}

TEST_F(PreferencesTest, TheDialogClosesOnlyThroughDone)
{
    TForm_MTPref d;
    d.show();
    // Escape and close() would normally dismiss a QDialog; here both must leave it visible.
    QTest::keyClick(&d, Qt::Key_Escape);
    EXPECT_TRUE(d.isVisible());
    d.close();
    EXPECT_TRUE(d.isVisible());
    press(&d, "BitBtn_Done");
    EXPECT_FALSE(d.isVisible());
    EXPECT_EQ(d.result(), QDialog::Accepted);
}

TEST_F(PreferencesTest, TheEmailCategoryDocksTheRegisteredSettingsPageTheHeaderOpensTheEditor)
{
    TForm_MTPref d;
    // The starting values differ from the expected 1 and 0, so a service that isn't called can't
    // pass by accident.
    int account = 0, mode = -1;
    PreferenceServicesRegistry().emailSettingsPage = [&](QWidget *owner, int a) {
        account = a;
        auto *w = new QWidget(owner);
        w->setObjectName("TForm_MTEmailS");
        return w;
    };
    PreferenceServicesRegistry().customHeaderEditor = [&](QWidget *, int m) { mode = m; };
    // Reset after the dialog was built, so the TRUE expected below can come only from choosing the
    // Email category.
    EmailSetupFromPrefs = false;
    EXPECT_EQ(choose(d, "Email")->objectName(), "TForm_MTEmailS");
    EXPECT_EQ(account, 1);
    EXPECT_TRUE(EmailSetupFromPrefs);
    press(choose(d, "Header"), "DesignHeader");
    EXPECT_EQ(mode, 0);
}

TEST_F(PreferencesTest, ABasisThatIsNotAWholeNumberOpensThePageWithTheDefault)
{
    // "1.5x" must not be read as 1: the page falls back to choice 2, and leaving it replaces the
    // damaged text with "2".
    store("OP-RGBasis", "1.5x");
    TForm_MTPref d;
    QWidget *page = choose(d, "G.C. O&P");
    EXPECT_TRUE(find<QAbstractButton>(page, "OP-RGBasis_2")->isChecked());
    press(&d, "BitBtn_Done");
    EXPECT_EQ(stored("OP-RGBasis"), "2");
}

// ---- every page: set, leave, read UserP.ini, open again ----

struct PageCase {
    // One row of the table below; the name becomes part of the test's name. `set` may also check
    // how the page opened before it changes something. In `after`, the text "<missing>" states
    // that the key must not have been written. `check` may be null when reopening the page would
    // prove nothing more.
    const char *name;
    Edition edition;
    const char *category;
    std::vector<std::pair<const char *, const char *>> before; // stored before the page opens
    std::function<void(QWidget *page)> set;
    std::vector<std::pair<const char *, const char *>> after; // key and stored text
    std::function<void(QWidget *page)> check;                 // the page opened again
};
// GoogleTest finds this by argument type and prints a failing case by its name; without it the
// struct would be printed as raw bytes.
void PrintTo(const PageCase &c, std::ostream *os) { *os << c.name; }

// The counterpart of PreferencesTest::find for the lambdas of the table, which stand outside the
// fixture and can't reach its protected members. It needs a page that isn't null.
template <class T> T *w(QWidget *page, const char *name)
{
    T *found = page->findChild<T *>(QLatin1String(name));
    EXPECT_NE(found, nullptr) << name;
    return found;
}
bool checked(QWidget *page, const char *name) { return w<QAbstractButton>(page, name)->isChecked(); }

const PageCase kPageCases[] = {
    {"PrintOptions", Edition::Adjuster, "Print Options", {},
     [](QWidget *p) {
         w<QCheckBox>(p, "Barcode-Use")->setChecked(true);
         w<QComboBox>(p, "Barcode-FieldName")->setCurrentIndex(1);
         w<QCheckBox>(p, "FloodShade0")->setChecked(true);
         w<QPlainTextEdit>(p, "Est-Disclaimer")->setPlainText("Our own text");
     },
     {{"Barcode-Use", "TRUE"}, {"Barcode-FieldName", "1"}, {"FloodShade0", "TRUE"}, {"AutoCreateFN", "FALSE"},
      {"Est-DisclaimerDefault", "TRUE"}, {"Est-Disclaimer", "Our own text"}},
     [](QWidget *p) {
         // The list is enabled because Barcode-Use was stored as TRUE; the next case opens the
         // page without that key and finds it disabled.
         EXPECT_TRUE(w<QComboBox>(p, "Barcode-FieldName")->isEnabled());
         EXPECT_EQ(w<QComboBox>(p, "Barcode-FieldName")->currentIndex(), 1);
         EXPECT_EQ(w<QPlainTextEdit>(p, "Est-Disclaimer")->toPlainText(), "Our own text");
     }},
    {"PrintOptionsDefaultDisclaimer", Edition::Contractor, "Print Options", {{"Est-Disclaimer", "   "}},
     [](QWidget *p) {
         EXPECT_FALSE(w<QComboBox>(p, "Barcode-FieldName")->isEnabled());
         EXPECT_TRUE(w<QGroupBox>(p, "FloodGroup")->isHidden());
         // Three stored blanks count as no disclaimer, so the default text of 129 characters is
         // shown, and leaving the page stores it in place of the blanks. The flood group is hidden
         // in this edition and its key stays unwritten.
         EXPECT_EQ(w<QPlainTextEdit>(p, "Est-Disclaimer")->toPlainText().size(), 129);
     },
     {{"FloodShade0", "<missing>"},
      {"Est-Disclaimer", "***       This is an estimate of recorded damages and is subject to review and final approval by the "
                         "insurance carrier.       ***"}},
     nullptr},
    {"DateFormat", Edition::Adjuster, "Date Format", {},
     [](QWidget *p) {
         // The first year is the pivot less 99, which makes a span of 100 years. A pivot of 2040
         // gives 1941, and the 1931 shown at first belongs to 2030.
         EXPECT_EQ(w<QLineEdit>(p, "FirstYear")->text(), "1931");
         EXPECT_TRUE(w<QLineEdit>(p, "FirstYear")->isReadOnly());
         w<QComboBox>(p, "DateFormat-Style")->setCurrentText("M/D/YYYY");
         w<QSpinBox>(p, "DateFormat-Pivot")->setValue(2040);
         EXPECT_EQ(w<QLineEdit>(p, "FirstYear")->text(), "1941");
     },
     {{"DateFormat-Style", "M/D/YYYY"}, {"DateFormat-Pivot", "2040"}},
     [](QWidget *p) {
         EXPECT_EQ(w<QComboBox>(p, "DateFormat-Style")->currentText(), "M/D/YYYY");
         EXPECT_EQ(orv::controls::ShortDateFormat(), "M/D/YYYY");
         // Two-digit years fall into the span 1941 to 2040, so 41 is its first year and 40 its
         // last. The format and pivot chosen on the page thus reach the date controls' shared
         // functions.
         EXPECT_EQ(orv::controls::TextToDate("1/1/41"), QDate(1941, 1, 1));
         EXPECT_EQ(orv::controls::TextToDate("1/1/40"), QDate(2040, 1, 1));
     }},
    {"Diagram", Edition::Adjuster, "Diagram", {{"Freehand", "TRUE"}},
     [](QWidget *p) {
         // Freehand stored as TRUE disables the panel and greys the fields. Choosing the second
         // radio, which stands for FALSE, must bring both back without leaving the page.
         EXPECT_FALSE(w<QWidget>(p, "CADPanel")->isEnabled());
         EXPECT_EQ(w<QSpinBox>(p, "CanSize")->palette().color(QPalette::Base), QColor(Qt::lightGray));
         w<QAbstractButton>(p, "Freehand_1")->setChecked(true);
         EXPECT_TRUE(w<QWidget>(p, "CADPanel")->isEnabled());
         EXPECT_EQ(w<QSpinBox>(p, "CanSize")->palette().color(QPalette::Base), QColor(Qt::white));
         // The page shows feet and stores inches: 200 is stored as 200 * 12 = 2400, and 1 foot 3
         // inches per dot as 12 + 3 = 15. The check turns 15 back into 1 and 3.
         w<QSpinBox>(p, "CanSize")->setValue(200);
         w<QSpinBox>(p, "UnitsPerDotFeet")->setValue(1);
         w<QSpinBox>(p, "UnitsPerDotInches")->setValue(3);
         w<QComboBox>(p, "Size")->setCurrentText("14");
         w<QComboBox>(p, "Color")->setCurrentIndex(12);
         w<QCheckBox>(p, "ShowGrid")->setChecked(true);
     },
     {{"Freehand", "FALSE"}, {"CanSize", "2400"}, {"UnitsPerDot", "15"}, {"Size", "14"}, {"Color", "12"}, {"ShowGrid", "TRUE"},
      {"ZoomAmount", "30"}},
     [](QWidget *p) {
         EXPECT_EQ(w<QSpinBox>(p, "CanSize")->value(), 200);
         EXPECT_EQ(w<QSpinBox>(p, "UnitsPerDotFeet")->value(), 1);
         EXPECT_EQ(w<QSpinBox>(p, "UnitsPerDotInches")->value(), 3);
         EXPECT_EQ(w<QComboBox>(p, "Color")->currentIndex(), 12);
     }},
    {"DiagramOneInchPerDot", Edition::Adjuster, "Diagram", {{"Font", "No Such Font"}},
     [](QWidget *p) {
         // A font that isn't installed selects no row, yet its name must survive the save; writing
         // the empty selection back would lose the user's setting.
         EXPECT_EQ(w<QComboBox>(p, "Font")->currentIndex(), -1);
         w<QSpinBox>(p, "UnitsPerDotFeet")->setValue(0);
         w<QSpinBox>(p, "UnitsPerDotInches")->setValue(1);
     },
     {{"UnitsPerDot", "1"}, {"Font", "No Such Font"}}, nullptr},
    {"GCOP", Edition::Adjuster, "G.C. O&P", {{"OP-CBCum", "true"}},
     [](QWidget *p) {
         EXPECT_FALSE(checked(p, "OP-CBCum")); // only "TRUE" exactly
         w<QLineEdit>(p, "OP-EOP")->setText("10");
         w<QLineEdit>(p, "OP-EPP")->setText("5.5");
         w<QAbstractButton>(p, "OP-RGBasis_1")->setChecked(true);
         w<QCheckBox>(p, "S-CBOPNR")->setChecked(true);
     },
     {{"OP-EOP", "10"}, {"OP-EPP", "5.5"}, {"OP-CBCum", "FALSE"}, {"OP-RGBasis", "1"}, {"S-CBOPNR", "TRUE"}},
     [](QWidget *p) {
         EXPECT_TRUE(checked(p, "OP-RGBasis_1"));
         EXPECT_TRUE(checked(p, "VariableOP"));
     }},
    {"Header", Edition::Adjuster, "Header", {},
     [](QWidget *p) {
         w<QAbstractButton>(p, "Header-Choice_2")->setChecked(true);
         w<QComboBox>(p, "Header-Choice-Address")->setCurrentIndex(1);
         w<QAbstractButton>(p, "Header-Choice-PEorA_1")->setChecked(true);
     },
     {{"Header-Choice", "2"}, {"Header-Choice-Address", "1"}, {"Header-Choice-PEorA", "1"}},
     [](QWidget *p) { EXPECT_TRUE(checked(p, "Header-Choice_2")); }},
    {"Reporter", Edition::Adjuster, "Reporter", {},
     [](QWidget *p) {
         // Sizes are stored in twips, 1440 to the inch and 20 to the point, whatever unit is
         // shown. The default width of 12240 appears as 8.5 inches or 612 points.
         EXPECT_DOUBLE_EQ(w<QDoubleSpinBox>(p, "Default Paper Width")->value(), 8.5);
         w<QComboBox>(p, "Default Top Margin Unit")->setCurrentIndex(2); // points: all six follow
         EXPECT_EQ(w<QComboBox>(p, "Default Paper Width Unit")->currentIndex(), 2);
         EXPECT_DOUBLE_EQ(w<QDoubleSpinBox>(p, "Default Paper Width")->value(), 612);
         // Changing a different list back to inches shows that the six unit lists follow one
         // another in either direction. A left margin of 1 is then stored as 1440.
         w<QComboBox>(p, "Default Paper Width Unit")->setCurrentIndex(0);
         w<QDoubleSpinBox>(p, "Default Left Margin")->setValue(1);
         // Flip swaps width and height, so 8.5 by 11 inches is stored as 15840 by 12240, and the
         // page opens again with a width of 11.
         w<QAbstractButton>(p, "Flip")->click();
     },
     {{"GVU", "0"}, {"Default Paper Width", "15840"}, {"Default Paper Height", "12240"}, {"Default Left Margin", "1440"},
      {"Default Top Margin", "2520"}, {"Default Bottom Margin", "1440"}, {"Default Right Margin", "720"}},
     [](QWidget *p) { EXPECT_DOUBLE_EQ(w<QDoubleSpinBox>(p, "Default Paper Width")->value(), 11); }},
    {"ReporterTwips", Edition::Adjuster, "Reporter", {{"GVU", "7"}},
     [](QWidget *p) {
         // Unit 7 isn't in the list: no row is selected, the sizes appear as plain twips, and the
         // 7 is stored again unchanged.
         EXPECT_EQ(w<QComboBox>(p, "Default Paper Width Unit")->currentIndex(), -1);
         EXPECT_DOUBLE_EQ(w<QDoubleSpinBox>(p, "Default Paper Width")->value(), 12240);
     },
     {{"GVU", "7"}, {"Default Paper Width", "12240"}}, nullptr},
    {"SalesTax", Edition::Adjuster, "Sales Tax", {{"S-CBl", "FALSE"}},
     [](QWidget *p) {
         EXPECT_TRUE(checked(p, "S-CBm")); // a missing key counts as TRUE
         EXPECT_FALSE(checked(p, "S-CBl"));
         // This box differs from S-CBm above: with its key missing it opens unchecked.
         EXPECT_FALSE(checked(p, "S-CBSTNR"));
         w<QCheckBox>(p, "S-CBe")->setChecked(false);
         w<QLineEdit>(p, "S-Rate")->setText("6.25");
     },
     {{"S-CBm", "TRUE"}, {"S-CBe", "FALSE"}, {"S-CBl", "FALSE"}, {"S-CBSTNR", "FALSE"}, {"S-Rate", "6.25"}}, nullptr},
    {"ContentsSalesTax", Edition::Contractor, "Contents Sales Tax", {},
     [](QWidget *p) {
         EXPECT_TRUE(checked(p, "S-Copt_2"));
         w<QAbstractButton>(p, "S-Copt_4")->setChecked(true);
         w<QLineEdit>(p, "S-CRate")->setText("8");
     },
     {{"S-Copt", "4"}, {"S-CRate", "8"}}, nullptr},
    {"Billing", Edition::Adjuster, "Billing", {},
     [](QWidget *p) {
         EXPECT_EQ(w<QComboBox>(p, "R-To")->currentIndex(), 2);
         EXPECT_TRUE(checked(p, "R-Basis_TRUE"));
         w<QSpinBox>(p, "R-Serv-Due")->setValue(30);
         w<QComboBox>(p, "R-From")->setCurrentIndex(1);
         w<QAbstractButton>(p, "R-Basis_FALSE")->setChecked(true);
         w<QAbstractButton>(p, "R-ToAddrRight_FALSE")->setChecked(true);
         w<QCheckBox>(p, "R-Billable")->setChecked(false);
         // The memo takes no line breaks, so the two lines are joined without a space, as the
         // check expects "Pay within30 days". The note goes to a file and thus isn't among the
         // stored keys below.
         w<QPlainTextEdit>(p, "InvoiceNotes")->setPlainText("Pay within\n30 days");
     },
     {{"R-Serv-Due", "30"}, {"R-Exp-Due", "0"}, {"R-From", "1"}, {"R-To", "2"}, {"R-Basis", "FALSE"},
      {"R-ToAddrRight", "FALSE"}, {"R-Billable", "FALSE"}},
     [](QWidget *p) { EXPECT_EQ(w<QPlainTextEdit>(p, "InvoiceNotes")->toPlainText(), "Pay within30 days"); }},
    {"SignOff", Edition::Contractor, "Sign-Off", {},
     [](QWidget *p) {
         EXPECT_TRUE(checked(p, "SOff-Addr_2"));
         EXPECT_TRUE(w<QWidget>(p, "SOff-Addr_3")->isHidden());
         w<QAbstractButton>(p, "SOff-Addr_0")->setChecked(true);
         // 40 characters go in and the limit of 35 cuts them. SOff-Line2, which wasn't touched, is
         // stored as an empty text and isn't missing, because leaving the page writes its
         // unchanged bindings too.
         w<QLineEdit>(p, "SOff-Memo4")->setText(QString(40, 'x'));
     },
     {{"SOff-Addr", "0"}, {"SOff-Memo4", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx"}, {"SOff-Line2", ""}}, nullptr},
    {"WarningNotices", Edition::Adjuster, "Warning Notices", {},
     [](QWidget *p) {
         EXPECT_TRUE(checked(p, "UseExitWarning")); // missing: FALSE, shown inverted
         w<QCheckBox>(p, "UseDrawerWarning")->setChecked(false);
         w<QCheckBox>(p, "UseExitWarning")->setChecked(false);
     },
     {{"UseDrawerWarning", "FALSE"}, {"UseExitWarning", "TRUE"}, {"ShowImpClaimWiz", "TRUE"}, {"FloodSalesTax", "TRUE"}},
     [](QWidget *p) { EXPECT_FALSE(checked(p, "UseExitWarning")); }},
    {"MinWageWhole", Edition::Adjuster, "Federal Min Wage", {},
     [](QWidget *p) {
         // With no stored wage the page shows its default of 5.15. A whole number comes back with
         // two decimals, "6" as "6.00".
         EXPECT_EQ(w<QLineEdit>(p, "MinWage")->text(), "5.15");
         w<QLineEdit>(p, "MinWage")->setText("6");
     },
     {{"MinWage", "6.00"}}, [](QWidget *p) { EXPECT_EQ(w<QLineEdit>(p, "MinWage")->text(), "6.00"); }},
    {"Warehouse", Edition::Adjuster, "Warehouse", {},
     [](QWidget *p) {
         // The password is left out here because its stored form isn't the text typed; it has a
         // test of its own below.
         w<QLineEdit>(p, "WServer")->setText("dw.example.com");
         w<QLineEdit>(p, "WPort")->setText("21");
         w<QLineEdit>(p, "WName")->setText("adj");
         w<QLineEdit>(p, "WCompany")->setText("Acme");
     },
     {{"WServer", "dw.example.com"}, {"WPort", "21"}, {"WName", "adj"}, {"WCompany", "Acme"}}, nullptr},
};

class EveryPage : public PreferencesTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(EveryPage, StoresWhatWasSetAndShowsItAgain)
{
    const PageCase &c = GetParam();
    // Set before the first dialog is built and kept to the end of the test, so that the page is
    // opened again under the same edition.
    ScopedTestEdition edition(c.edition);
    for (const auto &[key, value] : c.before)
        store(key, value);
    {
        // The dialog lives in a block of its own, so the stored keys are read after Done has saved
        // the page and the dialog is gone.
        TForm_MTPref d;
        QWidget *page = choose(d, c.category);
        ASSERT_NE(page, nullptr);
        c.set(page);
        press(&d, "BitBtn_Done");
    }
    for (const auto &[key, value] : c.after)
        EXPECT_EQ(stored(key), value) << key;
    if (c.check) {
        // A new dialog has nothing but the stored values to show, which proves that the page reads
        // back what it wrote.
        TForm_MTPref d;
        c.check(choose(d, c.category));
    }
}
// GoogleTest accepts letters, digits and underscores in these names and requires them to be
// unique, so the names in the table must keep to that.
INSTANTIATE_TEST_SUITE_P(Pages, EveryPage, ::testing::ValuesIn(kPageCases),
                         [](const auto &info) { return std::string(info.param.name); });

// ---- page rules ----

TEST_F(PreferencesTest, EmptyingTheDisclaimerAsksWhetherToRestoreIt)
{
    TForm_MTPref d;
    QWidget *p = choose(d, "Print Options");
    EXPECT_TRUE(rec->shown().empty()); // no question while loading
    auto *memo = find<QPlainTextEdit>(p, "Est-Disclaimer");
    auto *include = find<QCheckBox>(p, "Est-DisclaimerDefault");
    ASSERT_TRUE(include->isChecked());

    // The answer is queued first because the question is asked while clear() is still running. Yes
    // brings back the default text of 129 characters and leaves the box checked.
    rec->pushAnswer(orv::mrYes);
    memo->clear();
    EXPECT_EQ(memo->toPlainText().size(), 129);
    EXPECT_TRUE(include->isChecked());

    // With No the text stays empty, and the box to include it is unchecked along with it.
    rec->pushAnswer(orv::mrNo);
    memo->clear();
    EXPECT_TRUE(memo->toPlainText().isEmpty());
    EXPECT_FALSE(include->isChecked());

    // Checking the box while the text is blank asks again; No says why and unchecks it.
    rec->clear();
    // Two messages are expected for one queued answer: the question, then the statement that the
    // text is blank. The recorder was cleared just before, so the count of 2 covers this step
    // alone.
    rec->pushAnswer(orv::mrNo);
    include->setChecked(true);
    ASSERT_EQ(rec->shown().size(), 2u);
    EXPECT_TRUE(rec->shown()[1].text.startsWith("The Disclaimer text is blank"));
    EXPECT_FALSE(include->isChecked());
    press(&d, "BitBtn_Done");
    EXPECT_EQ(stored("Est-Disclaimer"), "");
    EXPECT_EQ(stored("Est-DisclaimerDefault"), "FALSE");
}

TEST_F(PreferencesTest, TheDisclaimerTakesNoLineBreaks)
{
    TForm_MTPref d;
    auto *memo = find<QPlainTextEdit>(choose(d, "Print Options"), "Est-Disclaimer");
    memo->setPlainText("ab");
    memo->moveCursor(QTextCursor::End);
    // Return and Ctrl+Enter are separate key events, and both must be swallowed.
    QTest::keyClick(memo, Qt::Key_Return);
    QTest::keyClick(memo, Qt::Key_Enter, Qt::ControlModifier);
    EXPECT_EQ(memo->toPlainText(), "ab");
    // Text set by the program is limited as well: 200 characters are cut to 132.
    memo->setPlainText(QString(200, 'y'));
    EXPECT_EQ(memo->toPlainText().size(), 132);
}

TEST_F(PreferencesTest, NotesAreSavedToTheirFilesWithoutTrailingEmptyLines)
{
    {
        TForm_MTPref d;
        QWidget *p = choose(d, "Notes");
        // The line break inside the text stays; the three at its end are removed before the file
        // is written.
        find<QPlainTextEdit>(p, "UserNECP.dat")->setPlainText("Cover\nnotes\n\n\n");
        find<QPlainTextEdit>(p, "UserNITP.dat")->setPlainText("Contents total");
        press(&d, "BitBtn_Done");
    }
    EXPECT_EQ(orv::test::readFile(root + "/UserNECP.dat"), "Cover\nnotes");
    EXPECT_EQ(orv::test::readFile(root + "/UserNITP.dat"), "Contents total");
    EXPECT_TRUE(QFile::exists(root + "/UserNATP.dat")); // saved also when empty

    // The first dialog has closed by now, so this one reads the files back. The Contractor edition
    // has no field for UserNECP.dat but shares UserNITP.dat.
    ScopedTestEdition contractor(Edition::Contractor);
    TForm_MTPref d;
    QWidget *p = choose(d, "Notes");
    EXPECT_EQ(p->findChild<QPlainTextEdit *>("UserNECP.dat"), nullptr);
    EXPECT_EQ(find<QPlainTextEdit>(p, "UserNITP.dat")->toPlainText(), "Contents total");
}

// Files may grow only to `bytes` while it lives, for whoever runs the test (root too):
// a write past that fails as on a full disk.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_before);
        // By default SIGXFSZ ends the process. Ignored, it lets the oversized write return an
        // error that the program can report, so it has to be set before the limit is lowered.
        m_signal = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limit = m_before;
        // Only the soft limit is lowered. The hard limit stays as it was, so the destructor can
        // raise the soft one again without special rights.
        limit.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_before);
        // The old handler returns after the limit has been lifted; the other way round, a write in
        // between could end the process.
        std::signal(SIGXFSZ, m_signal);
    }

private:
    rlimit m_before{};
    void (*m_signal)(int) = nullptr;
};

TEST_F(PreferencesTest, ANotesFileThatCannotBeWrittenKeepsItsOldTextAndSaysWhy)
{
    // The old file has to exist before the attempt, since the test is about what remains of it.
    orv::test::writeFile(root + "/UserNECP.dat", "Old notes");
    TForm_MTPref d;
    QWidget *p = choose(d, "Notes");
    // Notes larger than the files may grow: the new text cannot be written whole.
    find<QPlainTextEdit>(p, "UserNECP.dat")->setPlainText(QString(256 * 1024, QLatin1Char('n')));
    {
        // The text takes 256 KiB and files may grow to 64 KiB. The limit covers Done alone,
        // because it holds for the whole process and would hit unrelated writes as well.
        FileSizeLimit full(64 * 1024);
        press(&d, "BitBtn_Done");
    }
    EXPECT_EQ(orv::test::readFile(root + "/UserNECP.dat"), "Old notes");
    // The pattern also matches names that begin with the file's name, so a partly written
    // neighbour left behind would appear in the list.
    EXPECT_EQ(QDir(root).entryList({"UserNECP.dat*"}, QDir::Files), QStringList{"UserNECP.dat"}); // no half-written file
    ASSERT_EQ(rec->shown().size(), 1u);
    EXPECT_EQ(rec->shown()[0].type, orv::MsgDlgType::Error);
    EXPECT_TRUE(rec->shown()[0].text.contains("UserNECP.dat"));
}

TEST_F(PreferencesTest, ANotesFileThatCannotBeWrittenEndsTheSavingWithTheSystemsMessage)
{
    // A directory of that name makes the write fail without special rights or a full disk.
    ASSERT_TRUE(QDir(root).mkdir("UserNECP.dat")); // something that is no file stands in the way
    TForm_MTPref d;
    QWidget *p = choose(d, "Notes");
    find<QPlainTextEdit>(p, "UserNETP.dat")->setPlainText("Total notes");
    press(&d, "BitBtn_Done");
    ASSERT_EQ(rec->shown().size(), 1u);
    EXPECT_EQ(rec->shown()[0].type, orv::MsgDlgType::Error);
    EXPECT_TRUE(rec->shown()[0].text.contains("UserNECP.dat"));
    // The failed file ends the saving: the notes for UserNETP.dat are not written, and a single
    // message names the file that failed.
    EXPECT_FALSE(QFile::exists(root + "/UserNETP.dat"));
}

TEST_F(PreferencesTest, TheInvoiceNotesGoToTheUsersFile)
{
    {
        TForm_MTPref d;
        find<QPlainTextEdit>(choose(d, "Billing"), "InvoiceNotes")->setPlainText("Net 30");
        press(&d, "BitBtn_Done");
    }
    // The 7 in the file name is the current user's id under this fixture.
    EXPECT_EQ(orv::test::readFile(root + "/UserInvoiceNP_7.dat"), "Net 30");
}

TEST_F(PreferencesTest, AHalfToolsEntryIsRefusedWithAMessageButStoredAndTheMenuRebuilt)
{
    int rebuilt = 0;
    PreferenceServicesRegistry().toolsMenuChanged = [&] { ++rebuilt; };
    TForm_MTPref d;
    QWidget *p = choose(d, "Tools Menu");
    find<QLineEdit>(p, "ToolM2Name")->setText("Calculator");
    // Queued before the button is pressed, as the file dialog is answered from the recorder while
    // the click is handled.
    rec->pushFileName("/usr/bin/gnome-calculator");
    press(p, "Browse3");
    EXPECT_EQ(find<QLineEdit>(p, "ToolM3Edit")->text(), "/usr/bin/gnome-calculator");
    choose(d, "Warning Notices");
    // Entry 2 has a name without a path and entry 3 a path without a name, yet one message
    // appears, because the check stops at the first incomplete entry.
    EXPECT_EQ(rec->texts(), QStringList({"You must have a Program name and \r\na Program path specified for each entry,\r\nor "
                                         "you may leave both entries blank."}));
    EXPECT_EQ(stored("ToolM2Name"), "Calculator");
    EXPECT_EQ(stored("ToolM2Edit"), "");
    EXPECT_EQ(stored("ToolM3Edit"), "/usr/bin/gnome-calculator");
    // The menu is rebuilt once per save, not once per entry, and the incomplete entries don't
    // prevent it.
    EXPECT_EQ(rebuilt, 1);
}

TEST_F(PreferencesTest, TheWarehousePasswordIsStoredScrambledAndShownMasked)
{
    {
        TForm_MTPref d;
        QWidget *p = choose(d, "Warehouse");
        auto *password = find<QLineEdit>(p, "WPassWord");
        EXPECT_EQ(password->echoMode(), QLineEdit::Password);
        password->setText("s3cret");
        press(&d, "BitBtn_Done");
    }
    const QString kept = stored("WPassWord");
    // Checks that the typed text can't be read in the stored value; the lines after it check that
    // unscrambling gives it back, both directly and through a newly opened page.
    EXPECT_FALSE(kept.contains("s3cret"));
    EXPECT_TRUE(kept.endsWith(';'));
    EXPECT_EQ(UnscramblePassword(kept), "s3cret");
    TForm_MTPref d;
    auto *password = find<QLineEdit>(choose(d, "Warehouse"), "WPassWord");
    EXPECT_EQ(password->text(), "s3cret");
    EXPECT_EQ(password->echoMode(), QLineEdit::Password);
}

TEST_F(PreferencesTest, TheWarehouseUserNameAndCompanyTakeNoTextThatWouldShiftTheLoginLine)
{
    TForm_MTPref d;
    QWidget *p = choose(d, "Warehouse");
    for (const char *key : {"WName", "WCompany"}) {
        auto *edit = find<QLineEdit>(p, key);
        // Typed key by key, since that is how the validator refuses input. After "-" the blank is
        // dropped, "a" is taken, "~" is dropped, and the rest goes in, the later blank and dash
        // included, which leaves "-ab c-d".
        QTest::keyClicks(edit, "- a~b c-d");
        EXPECT_EQ(edit->text(), "-ab c-d") << key;
        // With the text selected, the first key replaces it, so refused input must not leave the
        // field stuck.
        edit->selectAll();
        QTest::keyClicks(edit, "pat");
        EXPECT_EQ(edit->text(), "pat") << key;
    }
    press(&d, "BitBtn_Done");
    EXPECT_EQ(stored("WName"), "pat");
    EXPECT_EQ(stored("WCompany"), "pat");
}

// ---- Loss Info ----

class LossInfoTest : public PreferencesTest {
protected:
    // Appends a contact with the flags given and returns its MTIndex.
    int addContact(const QString &last, const QString &company, std::initializer_list<const char *> flags)
    {
        orv::db::Table t(QLatin1String(kDataRootAlias), "MTADDS.DB");
        // The same table that the page reads its contacts from is filled directly, so contacts
        // must be added before the page is opened.
        t.open();
        t.append();
        t.fieldByName("Last Name")->setAsString(last);
        t.fieldByName("Company")->setAsString(company);
        for (const char *f : flags)
            t.fieldByName(QLatin1String(f))->setAsBoolean(true);
        t.post();
        // Read after post(): the helper sets no MTIndex itself, so the number has to come from the
        // table.
        return t.fieldByName("MTIndex")->asInteger();
    }
    void deleteContact(int index)
    {
        orv::db::Table t(QLatin1String(kDataRootAlias), "MTADDS.DB");
        t.open();
        // A failed ASSERT leaves this helper but not the test that called it; the failure is still
        // recorded.
        ASSERT_TRUE(t.locate("MTIndex", {index}));
        t.deleteRecord();
    }
    static QComboBox *list(QWidget *p, const char *key) { return w<QComboBox>(p, key); }
};

TEST_F(LossInfoTest, ContactsAreFoundByTheirIndexAndStoredAsIt)
{
    const int carrier = addContact("", "Acme Insurance", {"Carrier"});
    // This contact is deleted again below, which leaves LN-Carrier pointing at an index that no
    // longer exists.
    const int gone = addContact("", "Old Carrier", {"Carrier"});
    const int adjuster = addContact("Smith", "", {"Adjuster"});
    addContact("Jones", "", {"Adjuster"});
    const int agent = addContact("", "Agency One", {"Agent"});
    store("LN-Carrier", QString::number(gone));
    store("LN-Adjuster", QString::number(adjuster));
    store("LN-Agent", "7x"); // damaged: no contact
    deleteContact(gone);
    {
        TForm_MTPref d;
        QWidget *p = choose(d, "Loss Info");
        EXPECT_EQ(list(p, "LN-Carrier")->currentText(), "");
        EXPECT_EQ(list(p, "LN-Adjuster")->currentText(), "Smith");
        EXPECT_EQ(list(p, "LN-Agent")->currentText(), "");
        // Smith and Jones are the two contacts flagged as adjusters; the carrier and the agent
        // must not appear, nor is there an extra blank row.
        EXPECT_EQ(list(p, "LN-Adjuster")->count(), 2); // the adjusters only
        EXPECT_TRUE(list(p, "LN-Estimator")->isHidden());
        press(p, "LN-AdjusterClear");
        // Looked up by text, so the test doesn't depend on how the list is sorted. findText gives
        // -1 when nothing matches, which must not be passed on as a selection.
        const int row = list(p, "LN-Agent")->findText("Agency One");
        ASSERT_GE(row, 0);
        list(p, "LN-Agent")->setCurrentIndex(row);
        w<orv::controls::TMagicDateEdit>(p, "LN-LDate")->SetText("03/04/2025");
        w<QLineEdit>(p, "LN-Cat")->setText("CAT-12");
        w<QComboBox>(p, "LN-LType")->setCurrentText("Hail");
        // Typed in lower case; the state is expected to be stored as "TX".
        QTest::keyClicks(w<QLineEdit>(p, "LN-LState"), "tx");
        press(&d, "BitBtn_Done");
    }
    // -1 stands for no contact. It replaces an index whose contact is gone, one removed with the
    // Clear button, and that of the hidden estimator list, which had no stored value.
    EXPECT_EQ(stored("LN-Carrier"), "-1");
    EXPECT_EQ(stored("LN-Adjuster"), "-1");
    // The MTIndex is stored and not the row in the list, so the choice still holds when contacts
    // are added or removed.
    EXPECT_EQ(stored("LN-Agent"), QString::number(agent));
    EXPECT_EQ(stored("LN-Estimator"), "-1");
    EXPECT_EQ(stored("LN-LDate"), "03/04/2025");
    EXPECT_EQ(stored("LN-Cat"), "CAT-12");
    EXPECT_EQ(stored("LN-LType"), "Hail");
    EXPECT_EQ(stored("LN-LState"), "TX");

    store("LN-Carrier", QString::number(carrier));
    TForm_MTPref d;
    QWidget *p = choose(d, "Loss Info");
    EXPECT_EQ(list(p, "LN-Carrier")->currentText(), "Acme Insurance");
    EXPECT_EQ(list(p, "LN-Agent")->currentText(), "Agency One");
    EXPECT_EQ(w<orv::controls::TMagicDateEdit>(p, "LN-LDate")->Text(), "03/04/2025");
}

TEST_F(LossInfoTest, TheContractorLayoutHidesThreeRowsAndKeepsTheirKeys)
{
    ScopedTestEdition contractor(Edition::Contractor);
    const int agent = addContact("", "Agency One", {"Agent"});
    const int builder = addContact("", "Builders", {"Contractor"});
    // The three hidden rows get values beforehand, because saving a page with hidden controls
    // could otherwise blank their keys unnoticed.
    store("LN-Agent", QString::number(agent));
    store("LN-Contractor", QString::number(builder));
    store("LN-Cat", "CAT-9");
    {
        TForm_MTPref d;
        QWidget *p = choose(d, "Loss Info");
        EXPECT_TRUE(w<QLineEdit>(p, "LN-Cat")->isHidden());
        EXPECT_TRUE(list(p, "LN-Agent")->isHidden());
        EXPECT_TRUE(list(p, "LN-Contractor")->isHidden());
        EXPECT_FALSE(list(p, "LN-AdjCo")->isHidden());
        EXPECT_FALSE(list(p, "LN-Carrier")->isHidden());
        press(&d, "BitBtn_Done");
    }
    // The page was saved without a change, and the values behind the hidden rows come back exactly
    // as stored, so a user's settings survive a visit under this edition.
    EXPECT_EQ(stored("LN-Agent"), QString::number(agent));
    EXPECT_EQ(stored("LN-Contractor"), QString::number(builder));
    EXPECT_EQ(stored("LN-Cat"), "CAT-9");
}

} // namespace
