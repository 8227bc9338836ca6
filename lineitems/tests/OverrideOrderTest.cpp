// The order form of a Dataware contents item, read back from its page as text.
#include "lineitems/tests/OverrideFixture.h"

#include "platform/report/PageStore.h"
#include "platform/report/ReportCanvas.h"

#include <QRegularExpression>

namespace override_test {
namespace {

// Prints the order form of a contents line onto a canvas and checks the texts that come out. SetUp
// turns the estimate into a contents one and writes the phone book and the vendor table the form
// draws on; printed() then makes a line, opens the form on it, runs its print handler and returns
// the page's texts in drawing order. Tests compare presence, count and order of these texts, not
// their coordinates.
class OverrideOrderTest : public OverrideTest {
protected:
    void SetUp() override
    {
        OverrideTest::SetUp();
        makeContents();
        const QString folder = root.file("DataWare/Version.1");
        QDir().mkpath(folder);
        orv::db::TableDef def;
        // The vendor table is defined by hand with just the four columns these tests fill.
        for (const char *name : {"VCode", "VName", "p1", "EXT"}) {
            orv::db::FieldDef field;
            field.name = QLatin1String(name);
            field.size = 40;
            def.fields.append(field);
        }
        orv::db::Table phoneBook(claimDir, "LocalPB.db");
        MakeClaimTable(phoneBook, true);
        int index = 0;
        // Three rows numbered 1 to 3, each with one role flag set, so every role finds a company
        // in the phone book.
        for (const char *role : {"Carrier", "AdjCompany", "Adjuster"})
            TableRows(claimDir, "LocalPB.db").add({{"MTIndex", ++index}, {role, true}, {"Company", "Acme"}});
        orv::db::createTable(folder, QStringLiteral("Vendors.db"), def);
        // The phone has six digits on purpose: area code and exchange without the last four.
        TableRows(folder, "Vendors.db").add({{"VCode", "A12"}, {"VName", "Lamp World"}, {"p1", "614555"}, {"EXT", "7"}});
    }
    // The texts printed on the page, in drawing order.
    QStringList printed(RowValues line)
    {
        // A new number for each call lets one test print several times without finding an earlier
        // line; the first is 100001.
        const int unique = ++m_lines;
        addLine(unique, 10, {{"LinkedToDatabase", false}, {"isDTI", true}});
        position(unique, 10);
        repairs->edit();
        // Set over the line's stored values and left unposted, so the form opens on a record still
        // being edited.
        for (const auto &[field, v] : line)
            repairs->fieldByName(field)->setValue(v);
        form.reset(TOverrideForm::CreateMode(nullptr, EditLineItem));
        orv::report::ReportCanvas canvas;
        // The handler has to be in place before execute, which calls it to draw the page.
        canvas.onPrint = [this](orv::report::ReportCanvas &r) { form->ReportSystem1Print(r); };
        canvas.execute();
        const QString dump = orv::report::textDump(canvas.pageStore());
        QStringList out;
        // The match is greedy and runs from the first quote to the last, so quotes inside a text
        // survive. Blank texts are dropped below, which makes neighbours in the list the
        // neighbours among non-blank texts.
        static const QRegularExpression quoted(QStringLiteral("\"(.*)\""));
        for (const QString &l : dump.split(QLatin1Char('\n')))
            if (const auto m = quoted.match(l); m.hasMatch() && !m.captured(1).trimmed().isEmpty())
                out << m.captured(1);
        return out;
    }
    int m_lines = 100000;
    // Gives -1 for a text that was not printed, so a check for 0 or more means "is on the page".
    static int indexOf(const QStringList &texts, const QString &text) { return int(texts.indexOf(text)); }
};

// With no original model the page has a single column, and with no vendor code the Dataware name
// appears twice.
TEST_F(OverrideOrderTest, WithoutVendorOrOriginalDatawareIsSourceAndOneColumnPrints)
{
    const QStringList texts = printed({{"VCode", ""}, {"OrigModel", ""}, {"Make", "Lumo"}, {"Model", "L-1"},
                                       {"Features", "Brass\nDimmer"}, {"Name", "Desk\r\nlamp"}});
    EXPECT_EQ(texts.count(QStringLiteral("DATAWARE Technologies, L.L.C.")), 2);
    EXPECT_GE(indexOf(texts, "Replacement"), 0);
    EXPECT_EQ(indexOf(texts, "Original"), -1);
    // The line break in the name is removed without a space in its place: "Desk\r\nlamp" prints as
    // "Desklamp".
    EXPECT_GE(indexOf(texts, "Desklamp"), 0);
    EXPECT_LT(indexOf(texts, "Make:"), indexOf(texts, "Features"));
    EXPECT_GE(indexOf(texts, "Dimmer"), 0);
    EXPECT_GE(indexOf(texts, "Prices subject to change without notice."), 0);
    EXPECT_GE(indexOf(texts, "ITEM REPLACEMENT INFORMATION"), 0);
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(), [](const QString &t) { return t.startsWith("DTI Order Form/"); }));
}

// Digits are grouped 3-3-4 and missing ones leave their group empty, while brackets and dash stay.
// "614555" with extension 7 becomes "(614) 555- Ext: 7", and no digits at all give "() -".
TEST_F(OverrideOrderTest, VendorPhoneKeepsItsShapeWithFewDigits)
{
    EXPECT_EQ(OrderFormPhone(QStringLiteral("6145551234"), QString()), QStringLiteral("(614) 555-1234"));
    EXPECT_EQ(OrderFormPhone(QStringLiteral("614555"), QStringLiteral("7")), QStringLiteral("(614) 555- Ext: 7"));
    EXPECT_EQ(OrderFormPhone(QString(), QString()), QStringLiteral("() -"));
    const QStringList texts = printed({{"VCode", "A12"}, {"OrigModel", ""}});
    EXPECT_GE(indexOf(texts, "Lamp World"), 0);
    EXPECT_GE(indexOf(texts, "(614) 555- Ext: 7"), 0);
    // A vendor found by its code takes one of the two places of the Dataware name, so one is left.
    EXPECT_EQ(texts.count(QStringLiteral("DATAWARE Technologies, L.L.C.")), 1);
    // An unknown code prints the Dataware rows; "999" the default source.
    EXPECT_EQ(printed({{"VCode", "ZZZ"}}).count(QStringLiteral("DATAWARE Technologies, L.L.C.")), 2);
    EXPECT_GE(indexOf(printed({{"VCode", "999"}}), OrderFormTexts().defaultSourceName), 0);
}

// An original model brings in the second column. The original has three feature lines against one,
// so the replacement side must be padded for the rows to stay level.
TEST_F(OverrideOrderTest, LongerOriginalFeaturesKeepTheColumnsEven)
{
    const QStringList texts = printed({{"OrigModel", "OLD-9"}, {"OrigYear", 1999}, {"Model", "NEW-1"},
                                       {"OrigFeatures", "one\ntwo\nthree"}, {"Features", "uno"},
                                       {"ExperationDate", QDate(2027, 3, 1)}});
    EXPECT_GE(indexOf(texts, "Original"), 0);
    EXPECT_GE(indexOf(texts, "OLD-9"), 0);
    EXPECT_GE(indexOf(texts, "NEW-1"), 0);
    EXPECT_GE(indexOf(texts, "1999"), 0);
    EXPECT_EQ(texts.count(QStringLiteral("Features")), 2);
    // Side by side: each original line is followed by its replacement line or nothing.
    EXPECT_EQ(indexOf(texts, "uno"), indexOf(texts, "one") + 1);
    // The replacement cell beside "two" is blank and printed() drops it, so "three" comes directly
    // after.
    EXPECT_EQ(indexOf(texts, "two") + 1, indexOf(texts, "three"));
    EXPECT_TRUE(std::any_of(texts.begin(), texts.end(),
                            [](const QString &t) { return t.startsWith("All prices quoted are good until "); }));
}

} // namespace
} // namespace override_test
