#pragma once
// Excel 97 workbooks (BIFF8 in a compound file): a reader of the cells and defined names
// that the program needs, and a patcher that stores text cells into one sheet of a
// workbook read before and saves the whole file again. Every other record of the
// workbook stream, and every other stream and storage of the file (macros, summary
// information), is copied byte for byte, so a template's formulas, validation lists,
// formats and macros survive. Files come from outside: every count, length and offset is
// checked, and a damaged, encrypted or older-format file is refused with an error that
// names it.

#include "platform/core/Errors.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>

#include <map>
#include <memory>

namespace orv::xls {

// The rows and columns of a sheet.
inline constexpr int kMaxRows = 65536;
inline constexpr int kMaxCols = 256;

// A workbook that cannot be read or saved.
class EXlsError : public orv::EFileError {
public:
    using EFileError::EFileError;
};

// One cell as read.
struct Cell {
    enum Kind { Empty, Text, Number, Boolean, Error, Formula };
    Kind kind = Empty;
    QString text;         // what a spreadsheet shows as the cell's value (a formula's cached result)
    double number = 0;    // number cells and numeric formula results
    bool numeric = false; // `number` holds the value
    QString formulaRef;   // a formula made of one cell reference: that reference ("Lists!$C$10")
};

// A workbook-level defined name that holds one cell of a sheet.
struct DefinedName {
    QString name;
    int sheet = -1; // 0-based sheet index; -1 when the name holds no single cell
    int col = 0, row = 0;
    bool colRelative = false, rowRelative = false;
};

// The text form of a cell address, as in Lists!$B$12 or $B$12: an optional sheet name up
// to the first "!", "$" signs, then upper-case column letters and row digits; other
// characters are skipped. False (col and row unchanged) without a letter or a digit.
// Two letters at most count.
bool ParseCellRef(const QString &ref, int &col, int &row);
// Column letters and the row counted from 1; absolute: "$" before both ($B$12).
QString MakeCellRef(int col, int row, bool absolute = true);

class Workbook {
public:
    Workbook();
    ~Workbook();
    Workbook(const Workbook &) = delete;
    Workbook &operator=(const Workbook &) = delete;

    // Reads `path`; throws EXlsError naming the file when it is not a sound BIFF8 workbook.
    void read(const QString &path);
    const QString &fileName() const { return m_fileName; }

    int sheetCount() const;
    QString sheetName(int sheet) const;

    // The cell at (col, row) of a sheet, counted from 0; an empty cell when none.
    Cell cell(int sheet, int col, int row) const;
    QString cellText(int sheet, int col, int row) const { return cell(sheet, col, row).text; }
    // The last row (from 0) that holds a cell of the sheet as read; -1 when none does.
    int lastRow(int sheet) const;

    // The name's entry, found without regard to case; nullptr when absent.
    const DefinedName *findName(const QString &name) const;
    // The cell the name holds as reference text without a sheet part ("$C$10"); empty
    // when the name is absent or holds no single cell.
    QString nameReference(const QString &name) const;

    // Stores a text cell in a sheet of the workbook read; saved by save().
    void setText(int sheet, int col, int row, const QString &text);
    // Writes the workbook with the stored cells to `path`, beside it first, replacing the
    // file only once it was written completely. Throws EXlsError.
    void save(const QString &path) const;

    struct Data;

private:
    std::unique_ptr<Data> d;
    QString m_fileName;
};

} // namespace orv::xls
