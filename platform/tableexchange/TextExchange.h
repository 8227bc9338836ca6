#pragma once
// The table import and export of the program: a table's rows written to a text file and a
// text file's rows read into a table, in delimited text (separator, quote character, an
// optional header row, UTF-8 or Latin-1) or in fixed-width text, with the mapping of file
// columns to table fields, the date and number formats and a trace of the rows that were
// refused. The settings are kept under names in an INI file, so that one can be loaded by
// name. The caller takes part through four events: the text of a field before it is
// written, the text of a value before it is assigned, the row before it is posted (which
// may skip it) and the row after it is posted.
//
// A file that is not text of the chosen layout (binary bytes, text that is not valid in
// its encoding, a quote that is never closed) is refused as a whole before any row is
// stored, with an orv::EFileError that names the file and the fault.

#include "platform/db/FieldTypes.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

namespace orv {
class IniFile;
}
namespace orv::db {
class DataSet;
}

namespace orv::exchange {

enum class TextFormat { Delimited, FixedWidth };

// One column of the file and the table field it goes to or comes from.
struct ColumnMap {
    QString field;   // the table field
    int column = 0;  // delimited: the 1-based column of the file row
    int start = 0;   // fixed width: the 1-based first character of the column
    int width = 0;   // fixed width: its characters
    bool operator==(const ColumnMap &) const = default;
};

struct ExchangeSettings {
    TextFormat format = TextFormat::Delimited;
    QString fileName;
    QChar separator = QLatin1Char(',');
    QChar quote = QLatin1Char('"'); // a null character: values are never quoted
    bool headerRow = true;
    QString encoding = QStringLiteral("UTF-8"); // or "ISO-8859-1"
    QString dateFormat = QStringLiteral("MM/dd/yyyy");
    QChar decimalSeparator = QLatin1Char('.');
    bool errorTrace = true; // an import writes the refused rows to the file name + ".err"
    // Empty: the fields that a delimited file's header row names, else every data field
    // of the table in field order.
    QList<ColumnMap> columns;
    bool operator==(const ExchangeSettings &) const = default;
};

// The named settings of one settings file: one INI section per name. One of the names
// may be remembered as the last one used.
class SettingsFile {
public:
    explicit SettingsFile(QString fileName);
    QStringList names() const;
    bool contains(const QString &name) const;
    // Throws orv::EFileError when the setting is missing or a value is not valid.
    ExchangeSettings load(const QString &name) const;
    void save(const QString &name, const ExchangeSettings &settings);
    QString lastUsed() const;
    void setLastUsed(const QString &name);

private:
    QString m_fileName;
};

// The columns that a setting gives for a dataset: its own mapping, or every data field
// (delimited: column n is field n; fixed width: each field as wide as its size, at least
// 10 characters for fields without a size). Throws orv::EFileError for a mapped field that
// the dataset does not have.
QList<ColumnMap> EffectiveColumns(const ExchangeSettings &settings, orv::db::DataSet &dataSet);

// The rows of a delimited text (fields unquoted); the header row is included.
QList<QStringList> ParseDelimited(const QString &text, QChar separator, QChar quote, const QString &source);
// The text of a file in the setting's encoding, refused when it is not text.
QString ReadTextFile(const QString &fileName, const QString &encoding);

struct ImportResult {
    int rows = 0;     // data rows read from the file
    int posted = 0;   // rows stored in the target
    int skipped = 0;  // rows that BeforePost left out
    int refused = 0;  // rows that could not be assigned or posted
    QStringList trace; // one line per refused row
};

struct ImportEvents {
    // Field name, field type and the value text, which the handler may change.
    std::function<void(const QString &field, orv::db::FieldType type, QString &value)> beforeFieldAssign;
    // The target row in insert state; set skip to leave the row out.
    std::function<void(orv::db::DataSet &target, bool &skip)> beforePost;
    std::function<void(orv::db::DataSet &target)> afterPost;
    // After the last row, before the result is reported: the handler finishes what it
    // keeps pending (a batch) and corrects the counts by what it really stored.
    std::function<void(ImportResult &result)> afterImport;
};

struct ExportEvents {
    // The source row, the field name and the text to be written, which the handler may change.
    std::function<void(orv::db::DataSet &source, const QString &field, QString &value)> beforeFieldExport;
};

// Progress: rows done and rows in all.
using Progress = std::function<void(int done, int total)>;

// Reads the setting's file into the open target, one appended row per data row.
ImportResult ImportText(orv::db::DataSet &target, const ExchangeSettings &settings, const ImportEvents &events,
                        const Progress &progress = {});

// Writes the rows of the open source from its first row to the setting's file (replaced
// as a whole). Returns the number of rows written.
int ExportText(orv::db::DataSet &source, const ExchangeSettings &settings, const ExportEvents &events,
               const Progress &progress = {});

} // namespace orv::exchange
