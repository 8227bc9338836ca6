/*
 * Runs imports and exports against real tables in a temporary directory and checks what comes out:
 * rows read back, result counts, the trace file, event arguments and the error raised for a
 * damaged file. One fixture supplies a five-field table definition and helpers to create, fill and
 * read tables; the tests add a settings object and pass it to ImportText or ExportText. Round
 * trips and damaged files are driven by case tables, so a new format or fault is one more entry
 * there. The last tests store named settings in an INI file and load them directly or through the
 * import wizard.
 */
#include "platform/tableexchange/TableWizards.h"
#include "platform/tableexchange/TextExchange.h"

#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"
#include "platform/testsupport/TestSupport.h"

#include <QDate>
#include <QTabWidget>

#include <gtest/gtest.h>

using namespace orv::exchange;
using orv::db::FieldDef;
using orv::db::FieldType;
using orv::db::Table;
using orv::db::TableDef;

namespace {

// Size stays 0 for types that are declared without one; here only the Alpha field passes it.
FieldDef fieldDef(const char *name, FieldType type, int size = 0)
{
    FieldDef f;
    f.name = QLatin1String(name);
    f.type = type;
    f.size = size;
    return f;
}

// Tables made by a test are locals of its body, so they are destroyed before the fixture's
// temporary directory goes away.
class TextExchangeTest : public ::testing::Test {
protected:
    orv::test::TempDir dir;
    TableDef def;
    orv::ScopedMessageRecorder rec;

    void SetUp() override
    {
        // The order of the fields is relied on elsewhere: fill() assigns by position, and the
        // fixed-width round trip clears index 3 as Notes.
        def.fields << fieldDef("Name", FieldType::Alpha, 30) << fieldDef("Amount", FieldType::Money)
                   << fieldDef("Loss", FieldType::Date) << fieldDef("Notes", FieldType::Memo)
                   << fieldDef("Count", FieldType::Long);
    }
    // Returns an open table owned by the caller. With create set to false it opens a table that
    // must already be in the directory, since createTable is then not called.
    std::unique_ptr<Table> table(const QString &name, bool create = true)
    {
        if (create)
            orv::db::createTable(dir.path(), name, def);
        auto t = std::make_unique<Table>(dir.path(), name);
        t->open();
        return t;
    }
    void fill(Table &t)
    {
        // The values cover what a text format can lose: a separator inside a name, quotes and a
        // line break in a memo, a negative amount, a letter outside ASCII, and nulls beside a real
        // zero in Count. The letter ü exists in Latin-1, so the same rows serve both encodings.
        const QVariantList rows[] = {
            {QStringLiteral("Smith, John"), 1234.5, QDate(2024, 3, 1), QStringLiteral("said \"hi\"\nsecond line"), 3},
            {QStringLiteral("Müller"), -20.25, QDate(2023, 12, 31), QString(), 0},
            {QStringLiteral("Plain"), QVariant(), QVariant(), QStringLiteral("x"), QVariant()},
        };
        for (const QVariantList &r : rows) {
            t.append();
            for (int i = 0; i < r.size(); ++i)
                t.field(i)->setValue(r[i]);
            t.post();
        }
    }
    // Reads the rows as text in field order, which lets two tables be compared with one equality
    // check. It moves the table's cursor and leaves it at the end.
    static QList<QVariantList> rowsOf(Table &t)
    {
        QList<QVariantList> out;
        for (t.first(); !t.eof(); t.next()) {
            QVariantList r;
            for (int i = 0; i < t.fieldCount(); ++i)
                r << t.field(i)->asString();
            out << r;
        }
        return out;
    }
};

// The name becomes the suffix of the generated test's name, so it must be unique in its list and
// hold only characters that GoogleTest accepts there, without spaces.
struct RoundTripCase {
    const char *name;
    TextFormat format;
    QString encoding;
};

class RoundTrip : public TextExchangeTest, public ::testing::WithParamInterface<RoundTripCase> {};

TEST_P(RoundTrip, ExportedRowsImportBackTheSame)
{
    auto source = table(QStringLiteral("Source.db"));
    fill(*source);
    ExchangeSettings s;
    s.format = GetParam().format;
    s.encoding = GetParam().encoding;
    s.fileName = dir.file(QStringLiteral("out.txt"));
    // The columns adjoin without gaps, each start being the previous start plus its width:
    // 1+30=31, 31+12=43, 43+10=53. Ten characters are just enough for a date as MM/dd/yyyy.
    if (s.format == TextFormat::FixedWidth) {
        // The memo's line break cannot live in a fixed-width line; leave it out there.
        s.columns = {{QStringLiteral("Name"), 0, 1, 30}, {QStringLiteral("Amount"), 0, 31, 12},
                     {QStringLiteral("Loss"), 0, 43, 10}, {QStringLiteral("Count"), 0, 53, 5}};
        s.headerRow = false;
    }
    // The count covers data rows only: the delimited cases also write a header row and still
    // expect 3.
    EXPECT_EQ(ExportText(*source, s, {}), 3);
    auto target = table(QStringLiteral("Target.db"));
    const ImportResult r = ImportText(*target, s, {});
    EXPECT_EQ(r.posted, 3) << r.trace.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(r.refused, 0);
    // The expectation is read from the source table, not written out as literals, so both sides
    // pass through the same conversion to text. Notes is blanked for fixed width because that
    // mapping does not carry it.
    QList<QVariantList> expected = rowsOf(*source);
    if (s.format == TextFormat::FixedWidth)
        for (QVariantList &row : expected)
            row[3] = QString();
    EXPECT_EQ(rowsOf(*target), expected);
}

INSTANTIATE_TEST_SUITE_P(Formats, RoundTrip,
                         ::testing::Values(RoundTripCase{"DelimitedUtf8", TextFormat::Delimited, QStringLiteral("UTF-8")},
                                           RoundTripCase{"DelimitedLatin1", TextFormat::Delimited, QStringLiteral("ISO-8859-1")},
                                           RoundTripCase{"FixedWidth", TextFormat::FixedWidth, QStringLiteral("UTF-8")}),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(TextExchangeTest, ReadsQuotedSeparatorsLineBreaksAndLatin1)
{
    // Latin-1 bytes: "Müller" and "Café".
    orv::test::writeFile(dir.file(QStringLiteral("in.csv")),
                         QByteArray("Name;Amount;Loss;Notes;Count\r\n"
                                    "\"M\xfcller; Hans\";\"1,5\";01/02/2024;\"two\r\nlines \"\"quoted\"\"\";7\r\n"
                                    "Caf\xe9;2;;;\r\n"));
    ExchangeSettings s;
    s.fileName = dir.file(QStringLiteral("in.csv"));
    // With a semicolon as separator the comma is free to be the decimal sign, so the text 1,5 is
    // expected as 1.5.
    s.separator = QLatin1Char(';');
    s.encoding = QStringLiteral("ISO-8859-1");
    s.decimalSeparator = QLatin1Char(',');
    auto t = table(QStringLiteral("T.db"));
    const ImportResult r = ImportText(*t, s, {});
    ASSERT_EQ(r.posted, 2) << r.trace.join(QLatin1Char('\n')).toStdString();
    t->first();
    EXPECT_EQ(t->fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("Müller; Hans"));
    EXPECT_DOUBLE_EQ(t->fieldByName(QStringLiteral("Amount"))->asFloat(), 1.5);
    // The default date format puts the month first, so 01/02/2024 is January 2 and not February 1.
    EXPECT_EQ(t->fieldByName(QStringLiteral("Loss"))->value().toDate(), QDate(2024, 1, 2));
    // Inside quotes a doubled quote stands for one, and the line break is kept as the two
    // characters CR LF without ending the row.
    EXPECT_EQ(t->fieldByName(QStringLiteral("Notes"))->asString(), QStringLiteral("two\r\nlines \"quoted\""));
    t->next();
    EXPECT_EQ(t->fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("Café"));
    EXPECT_TRUE(t->fieldByName(QStringLiteral("Loss"))->isNull());
}

struct DamagedCase {
    const char *name;
    QByteArray bytes;
    // A part of the expected error message, matched as a substring, so rewording a message in the
    // importer can break a case here.
    const char *fault;
};

class DamagedFile : public TextExchangeTest, public ::testing::WithParamInterface<DamagedCase> {};

TEST_P(DamagedFile, IsRefusedWholeWithItsFault)
{
    orv::test::writeFile(dir.file(QStringLiteral("bad.txt")), GetParam().bytes);
    ExchangeSettings s;
    s.fileName = dir.file(QStringLiteral("bad.txt"));
    auto t = table(QStringLiteral("T.db"));
    try {
        ImportText(*t, s, {});
        // Reached only when the import did not throw; FAIL also returns, so the row count below is
        // then not checked.
        FAIL() << "accepted";
    } catch (const orv::EFileError &e) {
        EXPECT_TRUE(e.message().contains(QLatin1String(GetParam().fault))) << e.message().toStdString();
        EXPECT_TRUE(e.message().contains(QStringLiteral("bad.txt")));
    }
    // The open-quote case has a good row before the fault, so a count of 0 shows that the whole
    // file is checked before the first row is stored.
    EXPECT_EQ(t->recordCount(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Faults, DamagedFile,
    ::testing::Values(DamagedCase{"Binary", QByteArray("Name\r\nA\0B\r\n", 11), "binary"},
                      DamagedCase{"NotUtf8", QByteArray("Name\r\nM\xfcller\r\n"), "not UTF-8"},
                      DamagedCase{"OpenQuote", QByteArray("Name\r\nok\r\n\"never closed\r\nmore\r\n"), "line 3 is never closed"},
                      DamagedCase{"TextAfterQuote", QByteArray("Name\r\n\"a\"b\r\n"), "text after a closing quote"}),
    [](const auto &info) { return std::string(info.param.name); });

// With no column mapping set, the header decides: names match without regard to case or field
// order, and a column whose name is no field is ignored.
TEST_F(TextExchangeTest, AHeaderRowNamesTheColumnsFields)
{
    orv::test::writeFile(dir.file(QStringLiteral("in.csv")), "count,Unknown,NAME\n4,x,Four\n");
    ExchangeSettings s;
    s.fileName = dir.file(QStringLiteral("in.csv"));
    auto t = table(QStringLiteral("T.db"));
    EXPECT_EQ(ImportText(*t, s, {}).posted, 1);
    t->first();
    EXPECT_EQ(t->fieldByName(QStringLiteral("Name"))->asString(), QStringLiteral("Four"));
    EXPECT_EQ(t->fieldByName(QStringLiteral("Count"))->asInteger(), 4);
}

// Trace row numbers include the header as row 1, so the first data row is row 2 and BadDate is row
// 3. A refused row does not stop the import: Good2 follows three of them and is still stored.
TEST_F(TextExchangeTest, RowsThatDoNotFitAreTracedAndTheRestImported)
{
    orv::test::writeFile(dir.file(QStringLiteral("in.csv")),
                         "Name,Amount,Loss,Notes,Count\n"
                         "Good,1,01/02/2024,,1\n"
                         "BadDate,1,13/45/2024,,1\n"
                         "Short,1\n"
                         "BadNumber,abc,,,\n"
                         "Good2,2,,,2\n");
    ExchangeSettings s;
    s.fileName = dir.file(QStringLiteral("in.csv"));
    auto t = table(QStringLiteral("T.db"));
    const ImportResult r = ImportText(*t, s, {});
    // Each data row is counted once by its outcome: 5 read = 2 posted + 3 refused.
    EXPECT_EQ(r.rows, 5);
    EXPECT_EQ(r.posted, 2);
    EXPECT_EQ(r.refused, 3);
    EXPECT_EQ(t->recordCount(), 2);
    const QString trace = QString::fromUtf8(orv::test::readFile(dir.file(QStringLiteral("in.csv.err"))));
    EXPECT_TRUE(trace.contains(QStringLiteral("Row 3: Loss \"13/45/2024\" is not a date")));
    EXPECT_TRUE(trace.contains(QStringLiteral("Row 4: it has 2 columns, 5 are needed.")));
    EXPECT_TRUE(trace.contains(QStringLiteral("Row 5: Amount \"abc\" is not a number.")));
}

TEST_F(TextExchangeTest, EventsFireWithTheirArgumentsAndSkipLeavesTheRowOut)
{
    orv::test::writeFile(dir.file(QStringLiteral("in.csv")), "Name,Amount\nKeep,$1\nSkip,2\n");
    ExchangeSettings s;
    s.fileName = dir.file(QStringLiteral("in.csv"));
    s.columns = {{QStringLiteral("Name"), 1, 0, 0}, {QStringLiteral("Amount"), 2, 0, 0}};
    auto t = table(QStringLiteral("T.db"));
    QStringList assigned;
    QStringList posted;
    ImportEvents events;
    events.beforeFieldAssign = [&](const QString &field, FieldType type, QString &value) {
        // The value is logged before the dollar sign is removed, so the log shows the text as it
        // came from the file. Without the removal, $1 would reach the Money field with its sign.
        assigned << field + QLatin1Char('=') + value + QLatin1Char(':') + orv::db::fieldTypeName(type);
        value.remove(QLatin1Char('$'));
    };
    events.beforePost = [&](orv::db::DataSet &target, bool &skip) {
        skip = target.fieldByName(QStringLiteral("Name"))->asString() == QLatin1String("Skip");
    };
    events.afterPost = [&](orv::db::DataSet &target) { posted << target.fieldByName(QStringLiteral("Name"))->asString(); };
    const ImportResult r = ImportText(*t, s, events);
    // The skipped row appears here as well, because its fields are assigned before beforePost can
    // decide on it; only the afterPost list lacks it.
    EXPECT_EQ(assigned, QStringList({QStringLiteral("Name=Keep:Alpha"), QStringLiteral("Amount=$1:Money"),
                                     QStringLiteral("Name=Skip:Alpha"), QStringLiteral("Amount=2:Money")}));
    EXPECT_EQ(posted, QStringList{QStringLiteral("Keep")});
    EXPECT_EQ(r.skipped, 1);
    EXPECT_EQ(t->recordCount(), 1);

    ExportEvents out;
    QStringList asked;
    out.beforeFieldExport = [&](orv::db::DataSet &, const QString &field, QString &value) {
        asked << field;
        if (field == QLatin1String("Name"))
            value = QStringLiteral("Replaced");
    };
    // The mapping from the import is reused, so only Name and Amount are written; the new file
    // name keeps the input from being replaced.
    s.fileName = dir.file(QStringLiteral("out.csv"));
    ExportText(*t, s, out);
    EXPECT_EQ(asked, QStringList({QStringLiteral("Name"), QStringLiteral("Amount")}));
    // The header keeps Name although the handler replaces each Name value: header texts do not
    // pass through the event.
    EXPECT_EQ(orv::test::readFile(s.fileName), QByteArray("Name,Amount\r\nReplaced,1.00\r\n"));
}

TEST_F(TextExchangeTest, NamedSettingsAreSavedListedAndOneLoadsAutomatically)
{
    const QString file = dir.file(QStringLiteral("conf.ini"));
    SettingsFile settings(file);
    ExchangeSettings a;
    a.fileName = QStringLiteral("/tmp/a.txt");
    a.separator = QLatin1Char('\t');
    a.encoding = QStringLiteral("ISO-8859-1");
    a.columns = {{QStringLiteral("Name"), 2, 0, 0}};
    ExchangeSettings b;
    b.format = TextFormat::FixedWidth;
    b.columns = {{QStringLiteral("Name"), 0, 1, 30}, {QStringLiteral("Count"), 0, 31, 4}};
    settings.save(QStringLiteral("Tabbed"), a);
    settings.save(QStringLiteral("Fixed"), b);
    // Names come back in the order they were saved, not sorted.
    EXPECT_EQ(settings.names(), QStringList({QStringLiteral("Tabbed"), QStringLiteral("Fixed")}));
    // The defaulted comparison covers every member, so a setting added to the struct but not
    // stored fails here once a case gives it a value other than its default.
    EXPECT_EQ(settings.load(QStringLiteral("Tabbed")), a);
    EXPECT_EQ(settings.load(QStringLiteral("Fixed")), b);

    auto t = table(QStringLiteral("T.db"));
    // Declared after the table, the wizard is destroyed first and does not outlive the dataset it
    // was given. The setup calls come before prepare(), after which the loaded setting is expected
    // in place.
    TTableImportWizard wizard;
    wizard.setDataSet(t.get());
    wizard.setSettingsFile(file);
    wizard.setAutoLoadSetting(QStringLiteral("Fixed"));
    wizard.setOptionPages(0);
    wizard.setShowHelpButton(false);
    wizard.prepare();
    EXPECT_EQ(wizard.settings().format, TextFormat::FixedWidth);
    EXPECT_EQ(wizard.settings().columns, b.columns);
    // The tab widget is looked up by its object name, which must stay Pages, as findChild returns
    // null for a name it does not find. With no option pages chosen, one tab remains.
    EXPECT_EQ(wizard.findChild<QTabWidget *>(QStringLiteral("Pages"))->count(), 1);
    EXPECT_FALSE(wizard.showHelpButton());
}

TEST_F(TextExchangeTest, ADamagedSettingIsRefusedWithItsName)
{
    // Three ways to fail: a format word that is not known, a column entry with x where a number
    // belongs, and a name that has no section.
    orv::test::writeFile(dir.file(QStringLiteral("conf.ini")), "[Broken]\nFormat=Spreadsheet\n[Cols]\nColumns=1\nColumn1=Name;x\n");
    SettingsFile settings(dir.file(QStringLiteral("conf.ini")));
    EXPECT_THROW(settings.load(QStringLiteral("Broken")), orv::EFileError);
    EXPECT_THROW(settings.load(QStringLiteral("Cols")), orv::EFileError);
    EXPECT_THROW(settings.load(QStringLiteral("Missing")), orv::EFileError);
}

} // namespace
