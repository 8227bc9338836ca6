/*
 * Reads an Excel 97-2003 workbook out of its OLE compound file, answers questions about its cells
 * and names, and saves it with some cells replaced by text. Reading keeps the original bytes and
 * the whole storage tree beside the parsed tables, and setText() only notes the new text and
 * updates the parsed cell. Saving then builds a new workbook stream: the globals and untouched
 * sheets are copied, sheets with noted texts are rebuilt, and the stored stream positions are
 * corrected because sheets may have moved. The other streams go back as they were read. A workbook
 * has to be read before it can be written to or saved, and errors leave as EXlsError.
 */
#include "platform/xls/XlsWorkbook.h"

#include <QFileInfo>
#include <QSaveFile>

#include <gsf/gsf-infile-msole.h>
#include <gsf/gsf-infile.h>
#include <gsf/gsf-input-memory.h>
#include <gsf/gsf-input-stdio.h>
#include <gsf/gsf-outfile-msole.h>
#include <gsf/gsf-outfile.h>
#include <gsf/gsf-output-memory.h>
#include <gsf/gsf-utils.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>

namespace orv::xls {

namespace {

// Record ids of the BIFF8 records this layer reads or rewrites.
enum : quint16 {
    rtBOF = 0x0809,
    rtEOF = 0x000A,
    rtFilePass = 0x002F,
    rtBoundSheet = 0x0085,
    rtSST = 0x00FC,
    rtContinue = 0x003C,
    rtExternSheet = 0x0017,
    rtName = 0x0018,
    rtIndex = 0x020B,
    rtDimensions = 0x0200,
    rtDefColWidth = 0x0055,
    rtRow = 0x0208,
    rtDBCell = 0x00D7,
    rtBlank = 0x0201,
    rtMulBlank = 0x00BE,
    rtNumber = 0x0203,
    rtRK = 0x027E,
    rtMulRK = 0x00BD,
    rtLabel = 0x0204,
    rtLabelSST = 0x00FD,
    rtRString = 0x00D6,
    rtBoolErr = 0x0205,
    rtFormula = 0x0006,
    rtString = 0x0207,
    rtArray = 0x0221,
    rtShrFmla = 0x04BC,
    rtTable = 0x0236,
};

// The BIFF8 limit for the body of one record; longer data goes on in CONTINUE records.
constexpr int kMaxRecordLen = 8224;
// Bounds the sum of all streams in the file, not each one, so that a damaged size cannot ask for
// unlimited memory.
constexpr qint64 kMaxStreamSize = 256LL * 1024 * 1024;
// setText() cuts longer texts to this many characters before they reach a LABEL record.
constexpr int kMaxLabelChars = 255;
// The cell format used where a written cell had no record before from which a format could be
// taken.
constexpr quint16 kDefaultCellXf = 15;

bool isCellRecord(quint16 id)
{
    switch (id) {
    case rtBlank: case rtMulBlank: case rtNumber: case rtRK: case rtMulRK: case rtLabel:
    case rtLabelSST: case rtRString: case rtBoolErr: case rtFormula:
        return true;
    default:
        return false;
    }
}

// Records that belong to the formula cell before them.
bool isFormulaTail(quint16 id)
{
    // CONTINUE is not special to formulas: it carries on whatever record stands before it. It
    // counts here because a long formula result may need one.
    return id == rtString || id == rtArray || id == rtShrFmla || id == rtTable || id == rtContinue;
}

// Used to find where the run of cell records in a sheet ends; rebuildSheet() replaces that whole
// run.
bool isCellTableRecord(quint16 id) { return id == rtRow || id == rtDBCell || isCellRecord(id) || isFormulaTail(id); }

// Reads little-endian, whatever the host. The casts to quint8 keep a byte such as 0xFF from being
// sign-extended over the other half. The caller must have checked that both bytes exist.
quint16 get16(const QByteArray &b, qsizetype off)
{
    return quint16(quint8(b[off]) | (quint8(b[off + 1]) << 8));
}
quint32 get32(const QByteArray &b, qsizetype off) { return quint32(get16(b, off)) | (quint32(get16(b, off + 2)) << 16); }
void put16(QByteArray &b, qsizetype off, quint16 v)
{
    b[off] = char(v & 0xFF);
    b[off + 1] = char(v >> 8);
}
void put32(QByteArray &b, qsizetype off, quint32 v)
{
    put16(b, off, quint16(v & 0xFFFF));
    put16(b, off + 2, quint16(v >> 16));
}
void append16(QByteArray &b, quint16 v)
{
    b.append(char(v & 0xFF));
    b.append(char(v >> 8));
}
void append32(QByteArray &b, quint32 v)
{
    append16(b, quint16(v & 0xFFFF));
    append16(b, quint16(v >> 16));
}

// An RK number packs a value into 32 bits. Bit 1 says that the upper 30 bits are a signed integer,
// bit 0 that the value is to be divided by 100. 0x0000C0E7 has both set: shifted right by 2 it is
// 12345, which gives 123.45.
double decodeRK(quint32 rk)
{
    double v;
    if (rk & 0x02) {
        v = double(qint32(rk) >> 2);
    } else {
        // Here the 30 bits are the top of a double whose other 34 bits are zero: 0x3FF00000
        // becomes 0x3FF0000000000000, which is 1.0.
        const quint64 bits = quint64(rk & 0xFFFFFFFCu) << 32;
        std::memcpy(&v, &bits, sizeof v);
    }
    return (rk & 0x01) ? v / 100.0 : v;
}

// Fifteen significant digits hide the rounding noise of binary fractions: 0.1 + 0.2 is shown as
// 0.3. From 1e15 on the text takes the exponent form.
QString numberText(double v) { return QString::number(v, 'g', 15); }

// Only positions are kept, no bytes, so a record means something only together with the stream it
// was read from. With pos 100 and len 8 the body starts at 104 and the next record at 112.
struct Record {
    quint16 id = 0;
    qsizetype pos = 0; // of the header in the stream
    int len = 0;
    qsizetype body() const { return pos + 4; }
    qsizetype end() const { return pos + 4 + len; }
};

// One entry of the compound file. A storage uses `children` and a stream uses `data`; `classId`
// counts only when `hasClassId` is set. The tree is kept so that save() can write back the entries
// this layer does not interpret.
struct StorageNode {
    QByteArray name;
    bool storage = false;
    bool hasClassId = false;
    guint8 classId[16] = {};
    QByteArray data;
    std::vector<StorageNode> children;
};

// Ordered by row first, then column. lastRow() takes the row from the last key, and rebuildSheet()
// walks a row's cells from Key{row, 0}; both depend on this order.
struct Key {
    int row, col;
    bool operator<(const Key &o) const { return row != o.row ? row < o.row : col < o.col; }
};

// The sheet occupies the stream from `bofPos` up to, but not including, `end`. `cells` stays empty
// for a sheet that is no worksheet.
struct SheetInfo {
    QString name;
    quint32 bofPos = 0;
    qsizetype boundSheetPos = 0; // record position of its BOUNDSHEET in the globals
    int type = 0;                // 0 worksheet
    qsizetype end = 0;           // after its EOF record
    std::map<Key, Cell> cells;
};

// One entry of the table through which formulas name sheets: they hold an index into this table,
// and `first` and `last` are the sheet indexes it stands for.
struct ExternSheet {
    int supBook = 0, first = -1, last = -1;
};

void gsfInit()
{
    // Initialises the library and installs the log handler one time, even when several threads
    // read workbooks at once.
    static std::once_flag once;
    std::call_once(once, [] {
        gsf_init();
        // A damaged compound file makes libgsf complain on the console before it fails the
        // read; the failure itself reaches the user as our error.
        g_log_set_handler("libgsf:msole", GLogLevelFlags(G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING),
                          [](const gchar *, GLogLevelFlags, const gchar *, gpointer) {}, nullptr);
    });
}

} // namespace

// `stream` stays as it was read, and so do the positions in `sheets` and `globalsEnd` that point
// into it. Changes are collected in `writes`, by sheet index and cell, and are merged when saving,
// so a workbook can be saved more than once.
struct Workbook::Data {
    QByteArray stream; // the workbook stream
    QByteArray streamName;
    StorageNode root;
    qsizetype globalsEnd = 0;
    std::vector<SheetInfo> sheets;
    QStringList sst;
    std::vector<ExternSheet> externSheets;
    std::vector<DefinedName> names;
    std::map<int, std::map<Key, QString>> writes;
};

// ------------------------------------------------------------------------ references

bool ParseCellRef(const QString &ref, int &col, int &row)
{
    // Gives zero-based numbers: "Sheet1!$AB$12" loses the sheet part and the dollar signs, and
    // "AB" becomes 26 * 1 + 1 = 27, row 12 becomes 11. When false is returned, `col` and `row` are
    // left as they were.
    QString text = ref;
    const qsizetype bang = text.indexOf(QLatin1Char('!'));
    if (bang >= 0)
        text = text.mid(bang + 1);
    text.remove(QLatin1Char('$'));
    QString letters;
    QString digits;
    // A letter after the first digits ends the scan, so a range such as "A1:B2" yields its first
    // cell, A1.
    for (const QChar c : std::as_const(text)) {
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z')) {
            if (!digits.isEmpty())
                break;
            letters.append(c);
        } else if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digits.append(c);
        }
    }
    if (letters.isEmpty() || digits.isEmpty())
        return false;
    bool ok = false;
    const qlonglong number = digits.toLongLong(&ok);
    // A row beyond any sheet is no address at all.
    if (!ok || number > kMaxRows * 16LL)
        return false;
    if (letters.size() == 1)
        col = letters[0].unicode() - 'A';
    else
        col = 26 * (letters[0].unicode() - 'A' + 1) + (letters[1].unicode() - 'A');
    row = int(number) - 1;
    return true;
}

// Takes zero-based numbers. Column 26 gives 64 + 1 and 65 + 0, "AA"; column 255 gives 64 + 9 and
// 65 + 21, "IV". Two letters reach as far as column 701, "ZZ".
QString MakeCellRef(int col, int row, bool absolute)
{
    QString letters;
    if (col < 26)
        letters = QChar(char16_t(u'A' + col));
    else
        letters = QString(QChar(char16_t(64 + col / 26))) + QChar(char16_t(65 + col % 26));
    const QString dollar = absolute ? QStringLiteral("$") : QString();
    return dollar + letters + dollar + QString::number(row + 1);
}

// ------------------------------------------------------------------------ reading

namespace {

// Bounds-checked access to the workbook stream; anything that does not fit ends in an EXlsError
// naming the file. It holds a reference to the stream, which must outlive it and must not change
// meanwhile.
class Reader {
public:
    Reader(const QString &fileName, const QByteArray &stream) : m_file(fileName), m_s(stream) {}

    [[noreturn]] void damaged(const QString &what) const
    {
        throw EXlsError(QStringLiteral("The workbook \"%1\" is damaged: %2.").arg(m_file, what));
    }

    // A record that is returned lies wholly inside the stream. Callers therefore need to compare
    // their offsets only with its length, and a walk from record to record ends at the latest with
    // an error at the stream's end.
    Record record(qsizetype pos) const
    {
        if (pos < 0 || pos + 4 > m_s.size())
            damaged(QStringLiteral("a record lies beyond the end of the workbook stream"));
        Record r;
        r.pos = pos;
        r.id = get16(m_s, pos);
        r.len = get16(m_s, pos + 2);
        if (r.len > kMaxRecordLen || r.end() > m_s.size())
            damaged(QStringLiteral("a record is longer than the stream allows"));
        return r;
    }

    // To be called before the fixed fields of a record are read, since get16() and get32() do not
    // check.
    void need(const Record &r, int len) const
    {
        if (r.len < len)
            damaged(QStringLiteral("record 0x%1 is too short").arg(r.id, 4, 16, QLatin1Char('0')));
    }

    // An unformatted string of `cch` characters at `off` (flag byte first), within `limit`.
    QString unicode(qsizetype off, int cch, qsizetype limit, qsizetype *after = nullptr) const
    {
        // Bit 0 of the flag byte chooses between two bytes a character and one, the latter being
        // the low half of the code unit. Five characters thus take 6 or 11 bytes with the flag.
        // `limit` is the first position that no longer belongs to the text.
        if (off + 1 > limit)
            damaged(QStringLiteral("a text lies beyond its record"));
        const quint8 flags = quint8(m_s[off]);
        ++off;
        const bool high = flags & 0x01;
        const qsizetype bytes = qsizetype(cch) * (high ? 2 : 1);
        if (off + bytes > limit)
            damaged(QStringLiteral("a text lies beyond its record"));
        QString text;
        text.reserve(cch);
        for (int i = 0; i < cch; ++i)
            text.append(QChar(char16_t(high ? get16(m_s, off + 2 * i) : quint8(m_s[off + i]))));
        if (after)
            *after = off + bytes;
        return text;
    }

    const QByteArray &stream() const { return m_s; }
    const QString &file() const { return m_file; }

private:
    QString m_file;
    const QByteArray &m_s;
};

// The shared strings: the SST record and its CONTINUE records read as one, where a string's
// characters may go on in the next record after a new flag byte.
QStringList readSST(const Reader &rd, const Record &sstRecord, qsizetype &next)
{
    // The bodies are joined without their headers, and `boundaries` remembers the offsets in the
    // joined data where one record's body ends. `next` comes back as the position after the last
    // CONTINUE, where the caller has to go on reading.
    const QByteArray &s = rd.stream();
    QByteArray data = s.mid(sstRecord.body(), sstRecord.len);
    QList<qsizetype> boundaries;
    next = sstRecord.end();
    while (next + 4 <= s.size()) {
        const Record c = rd.record(next);
        if (c.id != rtContinue)
            break;
        boundaries.append(data.size());
        data.append(s.mid(c.body(), c.len));
        next = c.end();
    }
    boundaries.append(data.size());
    // The first 8 bytes are two counts; the one at offset 4 tells how many strings are stored.
    if (data.size() < 8)
        rd.damaged(QStringLiteral("the shared strings are too short"));
    const quint32 unique = get32(data, 4);
    // A string takes at least 3 bytes, so a count above the number of bytes is impossible.
    // Checking it here also bounds the reserve() below.
    if (unique > quint32(data.size()))
        rd.damaged(QStringLiteral("the shared strings count more strings than they hold"));
    QStringList strings;
    strings.reserve(int(unique));
    qsizetype pos = 8;
    // The comparison is strict: at a position that lies exactly on a boundary the text belongs to
    // the record that starts there, so the end of that record is wanted.
    auto segmentEnd = [&](qsizetype p) {
        for (const qsizetype b : std::as_const(boundaries))
            if (b > p)
                return b;
        return data.size();
    };
    auto isBoundary = [&](qsizetype p) { return boundaries.contains(p); };
    for (quint32 i = 0; i < unique; ++i) {
        if (pos + 3 > data.size())
            rd.damaged(QStringLiteral("the shared strings end early"));
        int remaining = get16(data, pos);
        quint8 flags = quint8(data[pos + 2]);
        pos += 3;
        quint16 runs = 0;
        quint32 ext = 0;
        // Formatting runs (0x08) and an extra block (0x04) follow the characters. Their sizes
        // stand before the text and are read only to step over them afterwards.
        if (flags & 0x08) {
            if (pos + 2 > data.size())
                rd.damaged(QStringLiteral("the shared strings end early"));
            runs = get16(data, pos);
            pos += 2;
        }
        if (flags & 0x04) {
            if (pos + 4 > data.size())
                rd.damaged(QStringLiteral("the shared strings end early"));
            ext = get32(data, pos);
            pos += 4;
        }
        bool high = flags & 0x01;
        QString text;
        text.reserve(remaining);
        // Takes as many characters as the current record still holds. With 10 two-byte characters
        // to read and 12 bytes left, 6 are taken; then a new flag byte is read, and the other 4
        // may come as one byte each.
        while (remaining > 0) {
            const qsizetype end = segmentEnd(pos);
            const int width = high ? 2 : 1;
            const int n = int(std::min<qsizetype>(remaining, (end - pos) / width));
            for (int k = 0; k < n; ++k)
                text.append(QChar(char16_t(high ? get16(data, pos + 2 * k) : quint8(data[pos + k]))));
            pos += qsizetype(n) * width;
            remaining -= n;
            if (remaining > 0) {
                // A string may break only between two characters and exactly at the end of a
                // record. A leftover half character makes `pos` differ from `end`, and a missing
                // further record puts it at the end of the data.
                if (pos != end || !isBoundary(pos) || pos >= data.size())
                    rd.damaged(QStringLiteral("a shared string breaks off"));
                high = quint8(data[pos]) & 0x01;
                ++pos;
            }
        }
        // A new flag byte comes only where characters are split, so runs and extra block can be
        // skipped in the joined data by plain addition, even across records.
        pos += qsizetype(runs) * 4 + ext;
        if (pos > data.size())
            rd.damaged(QStringLiteral("the shared strings end early"));
        strings.append(text);
    }
    return strings;
}

} // namespace

Workbook::Workbook() : d(std::make_unique<Data>()) {}
Workbook::~Workbook() = default;

namespace {

// Copies one level of the compound file into `node` and calls itself for storages inside it.
// `total` is passed through all levels, so the size limit holds for the file as a whole.
void readStorage(GsfInfile *dir, StorageNode &node, qint64 &total, const QString &file)
{
    const int n = gsf_infile_num_children(dir);
    for (int i = 0; i < n; ++i) {
        GsfInput *child = gsf_infile_child_by_index(dir, i);
        if (!child)
            throw EXlsError(QStringLiteral("The workbook \"%1\" is damaged: a stream cannot be opened.").arg(file));
        StorageNode c;
        c.name = gsf_infile_name_by_index(dir, i);
        // libgsf answers -1 for an entry that cannot have children, which tells a stream from a
        // storage, even an empty one.
        if (GSF_IS_INFILE(child) && gsf_infile_num_children(GSF_INFILE(child)) >= 0) {
            c.storage = true;
            if (GSF_IS_INFILE_MSOLE(child))
                c.hasClassId = gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(child), c.classId);
            readStorage(GSF_INFILE(child), c, total, file);
        } else {
            const gsf_off_t size = gsf_input_size(child);
            total += size;
            if (size < 0 || total > kMaxStreamSize) {
                g_object_unref(child);
                throw EXlsError(QStringLiteral("The workbook \"%1\" is damaged: its streams are too large.").arg(file));
            }
            c.data.resize(qsizetype(size));
            // An empty stream is not read at all, because the null pointer it could give would
            // look like a failed read.
            if (size > 0 && !gsf_input_read(child, size_t(size), reinterpret_cast<guint8 *>(c.data.data()))) {
                g_object_unref(child);
                throw EXlsError(QStringLiteral("The workbook \"%1\" is damaged: a stream cannot be read.").arg(file));
            }
        }
        g_object_unref(child);
        node.children.push_back(std::move(c));
    }
}

} // namespace

void Workbook::read(const QString &path)
{
    gsfInit();
    // Everything is read into a fresh object that takes the place of the old one at the very end.
    // A read that fails halfway leaves the workbook as it was.
    auto fresh = std::make_unique<Data>();
    const QString file = QFileInfo(path).fileName();
    GError *err = nullptr;
    GsfInput *input = gsf_input_stdio_new(QFile::encodeName(path).constData(), &err);
    if (!input) {
        if (err)
            g_error_free(err);
        throw EXlsError(QStringLiteral("The workbook \"%1\" cannot be opened.").arg(file));
    }
    GsfInfile *ole = gsf_infile_msole_new(input, &err);
    // The compound file object holds its own reference to the input, so ours is given up here in
    // both the good and the bad case.
    g_object_unref(input);
    if (!ole) {
        if (err)
            g_error_free(err);
        throw EXlsError(QStringLiteral("The file \"%1\" is not an Excel 97-2003 workbook.").arg(file));
    }
    qint64 total = 0;
    // The handle is a plain C object that no destructor releases, hence the catch that frees it
    // and passes the error on.
    try {
        fresh->root.storage = true;
        fresh->root.hasClassId = gsf_infile_msole_get_class_id(GSF_INFILE_MSOLE(ole), fresh->root.classId);
        readStorage(GSF_INFILE(ole), fresh->root, total, file);
    } catch (...) {
        g_object_unref(ole);
        throw;
    }
    g_object_unref(ole);

    const StorageNode *book = nullptr;
    // Only streams directly below the root count. An embedded workbook lies in a storage of its
    // own and is not taken for the main one.
    for (const StorageNode &c : fresh->root.children)
        if (!c.storage && QString::fromLatin1(c.name).compare(QLatin1String("Workbook"), Qt::CaseInsensitive) == 0)
            book = &c;
    if (!book)
        throw EXlsError(QStringLiteral("The file \"%1\" is not an Excel 97-2003 workbook.").arg(file));
    // Kept in the spelling of the file, because save() finds the stream to replace by an exact
    // comparison.
    fresh->streamName = book->name;
    fresh->stream = book->data;

    Reader rd(file, fresh->stream);
    const QByteArray &s = fresh->stream;
    // Globals.
    Record r = rd.record(0);
    // The first record must announce BIFF8 (0x0600) and the workbook globals (0x0005). Earlier
    // Excel formats fail here.
    if (r.id != rtBOF || r.len < 4 || get16(s, r.body()) != 0x0600 || get16(s, r.body() + 2) != 0x0005)
        throw EXlsError(QStringLiteral("The file \"%1\" is not an Excel 97-2003 workbook.").arg(file));
    qsizetype pos = r.end();
    bool ended = false;
    while (!ended) {
        r = rd.record(pos);
        pos = r.end();
        switch (r.id) {
        case rtEOF:
            ended = true;
            break;
        case rtFilePass:
            // The contents of the records after FILEPASS are encrypted, so nothing behind it could
            // be understood.
            throw EXlsError(QStringLiteral("The workbook \"%1\" is protected by a password and cannot be read.").arg(file));
        case rtBoundSheet: {
            // The body holds the sheet's position in 4 bytes, one byte each for visibility, type
            // and name length, and then the name with its flag byte: 8 bytes even for an empty
            // name.
            rd.need(r, 8);
            SheetInfo sh;
            sh.bofPos = get32(s, r.body());
            sh.type = quint8(s[r.body() + 5]);
            sh.boundSheetPos = r.pos;
            sh.name = rd.unicode(r.body() + 7, quint8(s[r.body() + 6]), r.end());
            fresh->sheets.push_back(std::move(sh));
            break;
        }
        case rtSST:
            // `pos` is passed as `next`, so the loop goes on after the CONTINUE records that were
            // read with the strings.
            fresh->sst = readSST(rd, r, pos);
            break;
        case rtExternSheet: {
            rd.need(r, 2);
            const int n = get16(s, r.body());
            // A count of 2 needs 2 + 12 = 14 bytes.
            if (2 + 6 * n > r.len)
                rd.damaged(QStringLiteral("the sheet references are too short"));
            for (int i = 0; i < n; ++i) {
                const qsizetype o = r.body() + 2 + 6 * i;
                fresh->externSheets.push_back({get16(s, o), get16(s, o + 2), get16(s, o + 4)});
            }
            break;
        }
        case rtName: {
            // 14 fixed bytes come first, then the name with its flag byte, then `cce` bytes of
            // formula. `after` marks where the formula begins, since the name's length in bytes
            // depends on its flag.
            rd.need(r, 15);
            const quint16 flags = get16(s, r.body());
            const int cch = quint8(s[r.body() + 3]);
            const int cce = get16(s, r.body() + 4);
            const int itab = get16(s, r.body() + 8);
            qsizetype after = 0;
            const QString name = rd.unicode(r.body() + 14, cch, r.end(), &after);
            if (after + cce > r.end())
                rd.damaged(QStringLiteral("a defined name is too short"));
            if ((flags & 0x0020) || itab != 0)
                break; // built-in and sheet-level names are not the workbook's own names
            DefinedName dn;
            dn.name = name;
            // The first formula byte tells what the name points at. 0x3A, 0x5A and 0x7A are the
            // three classes of a cell on a given sheet, 0x3B, 0x5B and 0x7B those of an area. An
            // area is accepted when both its corners are the same cell.
            const quint8 token = cce > 0 ? quint8(s[after]) : 0;
            int ixti = -1, row = 0, col = 0, row2 = -1, col2 = -1;
            if ((token == 0x3A || token == 0x5A || token == 0x7A) && cce >= 7) {
                ixti = get16(s, after + 1);
                row = get16(s, after + 3);
                col = get16(s, after + 5);
                row2 = row;
                col2 = col;
            } else if ((token == 0x3B || token == 0x5B || token == 0x7B) && cce >= 11) {
                ixti = get16(s, after + 1);
                row = get16(s, after + 3);
                row2 = get16(s, after + 5);
                col = get16(s, after + 7);
                col2 = get16(s, after + 9);
            }
            // The low 14 bits are the column; 0x4000 marks it as relative and 0x8000 marks the
            // row. 0xC003 is therefore column 3 with both relative. The sheet table must have been
            // read by now, which holds because EXTERNSHEET stands before the NAME records.
            if (ixti >= 0 && ixti < int(fresh->externSheets.size()) && row == row2 &&
                (col & 0x3FFF) == (col2 & 0x3FFF)) {
                const ExternSheet &x = fresh->externSheets[size_t(ixti)];
                // A reference that spans several sheets is not one cell and is left unresolved.
                if (x.first == x.last && x.first >= 0) {
                    dn.sheet = x.first;
                    dn.row = row;
                    dn.col = col & 0x3FFF;
                    dn.colRelative = col & 0x4000;
                    dn.rowRelative = col & 0x8000;
                }
            }
            // A name that leads to no single cell is kept too, so findName() still finds it.
            fresh->names.push_back(dn);
            break;
        }
        default:
            break;
        }
    }
    fresh->globalsEnd = pos;
    // A position inside the globals would have their records read again as a sheet.
    for (SheetInfo &sh : fresh->sheets)
        if (sh.bofPos < quint32(fresh->globalsEnd) || sh.bofPos >= quint32(s.size()))
            rd.damaged(QStringLiteral("a sheet lies outside the workbook stream"));
    // Done after the loop, when the number of sheets is known. The field is 16 bits wide, so the
    // mark of a deleted sheet, 0xFFFF, arrives as 65535 and becomes -1 here.
    for (DefinedName &dn : fresh->names)
        if (dn.sheet >= int(fresh->sheets.size()))
            dn.sheet = -1;

    // Sheets.
    for (SheetInfo &sh : fresh->sheets) {
        Record bof = rd.record(sh.bofPos);
        rd.need(bof, 4);
        if (bof.id != rtBOF || get16(s, bof.body()) != 0x0600)
            rd.damaged(QStringLiteral("sheet \"%1\" does not begin where the workbook says").arg(sh.name));
        pos = bof.end();
        // Points into the cell map. Elements of a std::map stay in place when others are added, so
        // the pointer remains valid until the text arrives.
        Cell *lastFormula = nullptr;
        int depth = 0; // embedded substreams (charts) inside a sheet
        for (;;) {
            r = rd.record(pos);
            pos = r.end();
            // A chart inside the sheet brings a BOF and an EOF of its own. Counting them keeps the
            // chart's EOF from being taken for the end of the sheet.
            if (r.id == rtBOF) {
                ++depth;
                continue;
            }
            if (r.id == rtEOF) {
                if (depth == 0)
                    break;
                --depth;
                continue;
            }
            // Chart sheets and embedded charts are still walked to their end, because save() needs
            // `end`, but their records are not read as cells.
            if (sh.type != 0 || depth > 0)
                continue;
            const qsizetype b = r.body();
            // A second record for the same cell replaces the first. The returned pointer lets a
            // formula cell receive its text later.
            auto put = [&](int row, int col, Cell c) -> Cell * {
                if (col >= kMaxCols)
                    rd.damaged(QStringLiteral("a cell of sheet \"%1\" lies beyond its columns").arg(sh.name));
                Cell &slot = sh.cells[Key{row, col}];
                slot = std::move(c);
                return &slot;
            };
            if (r.id != rtString)
                lastFormula = nullptr;
            switch (r.id) {
            case rtLabelSST: {
                // Cell records begin with row, column and format, 2 bytes each, so the value
                // starts at offset 6 of the body.
                rd.need(r, 10);
                const quint32 i = get32(s, b + 6);
                if (i >= quint32(fresh->sst.size()))
                    rd.damaged(QStringLiteral("a cell names a shared string that does not exist"));
                put(get16(s, b), get16(s, b + 2), Cell{Cell::Text, fresh->sst[int(i)], 0, false, {}});
                break;
            }
            case rtLabel:
            // An RSTRING has the layout of a LABEL with formatting runs behind the text; these are
            // not read.
            case rtRString: {
                rd.need(r, 9);
                put(get16(s, b), get16(s, b + 2), Cell{Cell::Text, rd.unicode(b + 8, get16(s, b + 6), r.end()), 0, false, {}});
                break;
            }
            case rtNumber: {
                rd.need(r, 14);
                double v;
                // Copied bytewise because the number may start at an odd address.
                std::memcpy(&v, s.constData() + b + 6, sizeof v);
                put(get16(s, b), get16(s, b + 2), Cell{Cell::Number, numberText(v), v, true, {}});
                break;
            }
            case rtRK: {
                rd.need(r, 10);
                const double v = decodeRK(get32(s, b + 6));
                put(get16(s, b), get16(s, b + 2), Cell{Cell::Number, numberText(v), v, true, {}});
                break;
            }
            case rtMulRK: {
                // Row and first column come first, then 6 bytes a cell (format and RK number), and
                // the last column in the final 2 bytes. Columns 2 to 4 make 4 + 18 + 2 = 24 bytes.
                // The length is checked against the columns before the loop relies on them.
                rd.need(r, 6);
                const int row = get16(s, b);
                const int first = get16(s, b + 2);
                const int last = get16(s, r.end() - 2);
                if (last < first || 4 + 6 * (last - first + 1) + 2 != r.len)
                    rd.damaged(QStringLiteral("a row of numbers has the wrong length"));
                for (int c = first; c <= last; ++c) {
                    const double v = decodeRK(get32(s, b + 4 + 6 * (c - first) + 2));
                    put(row, c, Cell{Cell::Number, numberText(v), v, true, {}});
                }
                break;
            }
            case rtBoolErr: {
                rd.need(r, 8);
                const quint8 v = quint8(s[b + 6]);
                // The byte after the value tells an error code from a truth value.
                if (s[b + 7])
                    put(get16(s, b), get16(s, b + 2), Cell{Cell::Error, QString(), 0, false, {}});
                else
                    put(get16(s, b), get16(s, b + 2),
                        Cell{Cell::Boolean, v ? QStringLiteral("TRUE") : QStringLiteral("FALSE"), double(v ? 1 : 0), false, {}});
                break;
            }
            case rtFormula: {
                rd.need(r, 22);
                Cell c;
                c.kind = Cell::Formula;
                // 0xFFFF in the top two of the 8 result bytes says that the result is no number.
                // The first byte then gives its kind: 0 a text, 1 a truth value. For other kinds
                // the text stays empty.
                const bool special = get16(s, b + 12) == 0xFFFF;
                if (!special) {
                    std::memcpy(&c.number, s.constData() + b + 6, sizeof c.number);
                    c.numeric = true;
                    c.text = numberText(c.number);
                } else if (quint8(s[b + 6]) == 1) {
                    c.text = s[b + 8] ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
                }
                const int cce = get16(s, b + 20);
                if (22 + cce > r.len)
                    rd.damaged(QStringLiteral("a formula of sheet \"%1\" is too short").arg(sh.name));
                const qsizetype f = b + 22;
                const quint8 token = cce > 0 ? quint8(s[f]) : 0;
                // MakeCellRef() for row 0 gives the column letters followed by "1", which is
                // chopped off. Set bits mean relative, so they leave the dollar sign out: row 4
                // with column field 0x4002 gives "C$5".
                auto refText = [](int row, int colField) {
                    QString letters = MakeCellRef(colField & 0x3FFF, 0, false);
                    letters.chop(1);
                    const QString colMark = (colField & 0x4000) ? QString() : QStringLiteral("$");
                    const QString rowMark = (colField & 0x8000) ? QString() : QStringLiteral("$");
                    return colMark + letters + rowMark + QString::number(row + 1);
                };
                // `formulaRef` is filled only when the formula is a single reference and nothing
                // more, which the exact length proves: token, row and column make 5 bytes, and a
                // sheet index makes 7. A longer formula goes on after the reference.
                if ((token == 0x24 || token == 0x44 || token == 0x64) && cce == 5) {
                    c.formulaRef = refText(get16(s, f + 1), get16(s, f + 3));
                } else if ((token == 0x3A || token == 0x5A || token == 0x7A) && cce == 7) {
                    const int ixti = get16(s, f + 1);
                    QString sheet;
                    if (ixti < int(fresh->externSheets.size())) {
                        const int t = fresh->externSheets[size_t(ixti)].first;
                        if (t >= 0 && t < int(fresh->sheets.size()))
                            sheet = fresh->sheets[size_t(t)].name;
                    }
                    c.formulaRef = (sheet.isEmpty() ? QString() : sheet + QLatin1Char('!')) + refText(get16(s, f + 3), get16(s, f + 5));
                }
                Cell *slot = put(get16(s, b), get16(s, b + 2), c);
                if (special && quint8(s[b + 6]) == 0)
                    lastFormula = slot; // its text follows in a STRING record
                break;
            }
            case rtString:
                if (lastFormula) {
                    rd.need(r, 3);
                    lastFormula->text = rd.unicode(b + 2, get16(s, b), r.end());
                    lastFormula = nullptr;
                }
                break;
            default:
                break;
            }
        }
        sh.end = pos;
    }
    // Texts noted with setText() for the workbook read before go away together with the old data.
    d = std::move(fresh);
    m_fileName = path;
}

int Workbook::sheetCount() const { return int(d->sheets.size()); }

QString Workbook::sheetName(int sheet) const
{
    return sheet >= 0 && sheet < sheetCount() ? d->sheets[size_t(sheet)].name : QString();
}

// The arguments come column first, the key row first. A cell without a record gives a default
// Cell, as does a sheet that does not exist.
Cell Workbook::cell(int sheet, int col, int row) const
{
    if (sheet < 0 || sheet >= sheetCount())
        return {};
    const auto &cells = d->sheets[size_t(sheet)].cells;
    const auto it = cells.find(Key{row, col});
    return it == cells.end() ? Cell{} : it->second;
}

int Workbook::lastRow(int sheet) const
{
    if (sheet < 0 || sheet >= sheetCount())
        return -1;
    const auto &cells = d->sheets[size_t(sheet)].cells;
    // The last key has the highest row because rows are compared first. Blank cells are not
    // stored, so formatted but empty rows at the end do not count.
    return cells.empty() ? -1 : cells.rbegin()->first.row;
}

const DefinedName *Workbook::findName(const QString &name) const
{
    for (const DefinedName &dn : d->names)
        if (dn.name.compare(name, Qt::CaseInsensitive) == 0)
            return &dn;
    return nullptr;
}

QString Workbook::nameReference(const QString &name) const
{
    const DefinedName *dn = findName(name);
    // Both an unknown name and one without a single target cell give an empty text.
    if (!dn || dn->sheet < 0)
        return {};
    return MakeCellRef(dn->col, dn->row, true);
}

void Workbook::setText(int sheet, int col, int row, const QString &text)
{
    if (sheet < 0 || sheet >= sheetCount() || d->sheets[size_t(sheet)].type != 0)
        throw EXlsError(QStringLiteral("The workbook has no sheet %1 to write to.").arg(sheet + 1));
    // The column is raised to 0 for the message only, since a negative one has no letters.
    if (col < 0 || col >= kMaxCols || row < 0 || row >= kMaxRows)
        throw EXlsError(QStringLiteral("The cell %1 lies outside the sheet.").arg(MakeCellRef(std::max(col, 0), row)));
    // The text goes to two places: `writes` is what save() puts into the file, and the cell map
    // lets cell() and lastRow() see the change at once. Both get the same shortened text, and a
    // second write to a cell replaces the first.
    d->writes[sheet][Key{row, col}] = text.left(kMaxLabelChars);
    d->sheets[size_t(sheet)].cells[Key{row, col}] = Cell{Cell::Text, text.left(kMaxLabelChars), 0, false, {}};
}

// ------------------------------------------------------------------------ writing

namespace {

// The length field has 16 bits, and bodies must stay within the record limit. The longest one made
// here is the INDEX: 65536 rows are 2048 blocks of 32, which need 16 + 4 * 2048 = 8208 bytes.
QByteArray makeRecord(quint16 id, const QByteArray &body)
{
    QByteArray r;
    append16(r, id);
    append16(r, quint16(body.size()));
    r.append(body);
    return r;
}

// Stores the text in the cell record itself and not in the shared strings. The globals thus keep
// their length, and positions inside them stay valid. "Hi" gives a body of 8 + 1 + 2 = 11 bytes.
QByteArray labelRecord(int row, int col, quint16 xf, const QString &text)
{
    QByteArray b;
    append16(b, quint16(row));
    append16(b, quint16(col));
    append16(b, xf);
    append16(b, quint16(text.size()));
    // The flag holds for the whole text, so one character above 0xFF makes all of them two bytes
    // wide.
    const bool high = std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0xFF; });
    b.append(char(high ? 1 : 0));
    for (const QChar c : text) {
        if (high)
            append16(b, c.unicode());
        else
            b.append(char(c.unicode()));
    }
    return makeRecord(rtLabel, b);
}

// A ROW record of the default height and format for a row that had none.
QByteArray rowRecord(int row, int firstCol, int lastCol)
{
    // Eight fields of 2 bytes and the header make 20 bytes, the size that the DBCELL offsets in
    // rebuildSheet() count on. The last column is stored as one past the end.
    QByteArray b;
    append16(b, quint16(row));
    append16(b, quint16(firstCol));
    append16(b, quint16(lastCol + 1));
    append16(b, 0x00FF);
    append16(b, 0);
    append16(b, 0);
    append16(b, 0x0100);
    append16(b, kDefaultCellXf);
    return makeRecord(rtRow, b);
}

// One cell record with the records that belong to it, in the sheet's cell table.
struct CellUnit {
    // `col` and `lastCol` are both included and differ only for MULRK and MULBLANK. `bytes` starts
    // with the record header, so a body field at offset n is found at 4 + n.
    int row = 0, col = 0, lastCol = 0;
    QByteArray bytes;
};

// The control sheet written again: its cells with the stored ones in place, the ROW
// records, the row blocks with their DBCELL offsets, the INDEX and the DIMENSIONS.
QByteArray rebuildSheet(const Reader &rd, const SheetInfo &sh, const std::map<Key, QString> &writes, qsizetype newStart)
{
    // `newStart` is where the sheet will begin in the new stream. It is needed because the INDEX
    // stores positions counted from the start of the stream, while `out` counts from the start of
    // the sheet.
    const QByteArray &s = rd.stream();
    std::vector<Record> records;
    for (qsizetype pos = sh.bofPos; pos < sh.end;) {
        const Record r = rd.record(pos);
        records.push_back(r);
        pos = r.end();
    }
    // The first INDEX and DIMENSIONS count, since an embedded chart further on can bring a size
    // record of its own.
    int firstCell = -1, lastCell = -1, indexAt = -1, dimensionsAt = -1;
    for (int i = 0; i < int(records.size()); ++i) {
        const quint16 id = records[size_t(i)].id;
        if (id == rtIndex && indexAt < 0)
            indexAt = i;
        if (id == rtDimensions && dimensionsAt < 0)
            dimensionsAt = i;
        if ((id == rtRow || id == rtDBCell || isCellRecord(id)) && firstCell < 0)
            firstCell = i;
        // The table is one unbroken run. If it ends at record 40, a CONTINUE at record 60 belongs
        // to something else and is copied with the rest of the sheet.
        if (isCellTableRecord(id) && firstCell >= 0 && (lastCell == i - 1 || lastCell < 0))
            lastCell = i;
    }
    if (dimensionsAt < 0)
        rd.damaged(QStringLiteral("sheet \"%1\" has no size record").arg(sh.name));
    // A sheet without cells gets an empty range right after the size record: the collecting loop
    // does not run, and new rows are inserted there.
    if (firstCell < 0) {
        firstCell = dimensionsAt + 1;
        lastCell = dimensionsAt;
    }

    std::map<int, QByteArray> rows;     // ROW records by row
    std::map<Key, CellUnit> units;      // by (row, first column)
    // The cell that following STRING, ARRAY or similar records are appended to, so that they move
    // or disappear together with it. ROW and DBCELL records end it.
    CellUnit *current = nullptr;
    for (int i = firstCell; i <= lastCell; ++i) {
        const Record &r = records[size_t(i)];
        const QByteArray bytes = s.mid(r.pos, 4 + r.len);
        if (r.id == rtRow) {
            rd.need(r, 16);
            rows[get16(s, r.body())] = bytes;
            current = nullptr;
        } else if (r.id == rtDBCell) {
            current = nullptr;
        } else if (isCellRecord(r.id)) {
            rd.need(r, 6);
            CellUnit u;
            u.row = get16(s, r.body());
            u.col = get16(s, r.body() + 2);
            // The records for several cells keep their last column in the final 2 bytes.
            u.lastCol = (r.id == rtMulRK || r.id == rtMulBlank) ? get16(s, r.end() - 2) : u.col;
            if (u.lastCol < u.col || u.lastCol >= kMaxCols)
                rd.damaged(QStringLiteral("a row of cells of sheet \"%1\" has the wrong length").arg(sh.name));
            u.bytes = bytes;
            current = &(units[Key{u.row, u.col}] = u);
        } else if (current) {
            current->bytes.append(bytes);
        }
    }

    for (const auto &[key, text] : writes) {
        quint16 xf = kDefaultCellXf;
        // The unit that covers the cell: a single cell or a row of numbers or blanks.
        auto it = units.upper_bound(Key{key.row, key.col});
        // The step back from upper_bound() gives the last unit that starts at or before the cell.
        // For numbers in columns 2 to 6 and a write to column 4 this is the unit at column 2, and
        // 4 lies within its range.
        if (it != units.begin()) {
            --it;
            CellUnit &u = it->second;
            if (u.row == key.row && u.col <= key.col && key.col <= u.lastCol) {
                const quint16 id = get16(u.bytes, 0);
                // Bytes beyond the unit's first record mean that another record follows the
                // formula. A definition of a shared, array or table formula there is used by other
                // cells too, which would lose it if this cell were replaced. A STRING result
                // simply goes away with the cell.
                if (id == rtFormula && u.bytes.size() > 4 + get16(u.bytes, 2)) {
                    const quint16 tail = get16(u.bytes, 4 + get16(u.bytes, 2));
                    if (tail == rtShrFmla || tail == rtArray || tail == rtTable)
                        throw EXlsError(QStringLiteral("The cell %1 of sheet \"%2\" holds a shared formula and cannot be replaced.")
                                            .arg(MakeCellRef(key.col, key.row), sh.name));
                }
                if (id == rtMulRK || id == rtMulBlank) {
                    // A copy, because erase() destroys the element that `u` refers to while its
                    // bytes are still needed.
                    const CellUnit whole = u;
                    units.erase(it);
                    const int width = id == rtMulRK ? 6 : 2;
                    for (int c = whole.col; c <= whole.lastCol; ++c) {
                        // 4 bytes of header and 4 of row and first column stand before the cells.
                        // For numbers starting at column 2, the cell in column 4 begins at 8 + 2 *
                        // 6 = 20.
                        const qsizetype o = 4 + 4 + qsizetype(c - whole.col) * width;
                        QByteArray b;
                        append16(b, quint16(whole.row));
                        append16(b, quint16(c));
                        // The copied piece starts with the format, so behind row and column it
                        // completes the body of a single RK or BLANK record. The neighbours keep
                        // value and format this way.
                        b.append(whole.bytes.mid(o, width));
                        if (c == key.col)
                            xf = get16(whole.bytes, o);
                        else
                            units[Key{whole.row, c}] = CellUnit{whole.row, c, c, makeRecord(id == rtMulRK ? rtRK : rtBlank, b)};
                    }
                } else {
                    // The format follows header, row and column at 4 + 4. Taking it over keeps the
                    // look of the cell when its value becomes text.
                    xf = get16(u.bytes, 8);
                    units.erase(it);
                }
            }
        }
        units[key] = CellUnit{key.row, key.col, key.col, labelRecord(key.row, key.col, xf, text)};
        auto rowIt = rows.find(key.row);
        if (rowIt == rows.end()) {
            rows[key.row] = rowRecord(key.row, key.col, key.col);
        } else {
            QByteArray &row = rowIt->second;
            // Only the column range of the existing ROW record is widened; height and format stay.
            // A row with columns 2 to 5 holds 2 and 6, and a write to column 8 makes it 2 and 9.
            put16(row, 6, std::min<quint16>(get16(row, 6), quint16(key.col)));
            put16(row, 8, std::max<quint16>(get16(row, 8), quint16(key.col + 1)));
        }
    }

    // Every row that holds cells has its ROW record.
    std::set<int> blocks;
    // Rows are stored in blocks of 32: row 70 belongs to block 2, rows 64 to 95. The set keeps the
    // blocks in rising order and names each of them once, which fixes the size of the INDEX.
    for (const auto &[key, u] : units) {
        blocks.insert(key.row / 32);
        if (!rows.count(key.row)) {
            rows[key.row] = rowRecord(key.row, u.col, u.lastCol);
        }
    }
    // A row that has a ROW record but no cells also needs its block, or its height and format
    // would be lost.
    for (const auto &[row, bytes] : rows)
        blocks.insert(row / 32);

    QByteArray out;
    QList<qsizetype> dbcellPositions;
    qsizetype indexPos = -1;
    qsizetype defColWidthPos = 0;
    // Copies a record unchanged and notes the new position of DEFCOLWIDTH, which the INDEX refers
    // to.
    auto appendRecord = [&](const Record &r) {
        if (r.id == rtDefColWidth)
            defColWidthPos = newStart + out.size();
        out.append(s.mid(r.pos, 4 + r.len));
    };
    for (int i = 0; i < firstCell; ++i) {
        const Record &r = records[size_t(i)];
        if (i == indexAt) {
            indexPos = out.size();
            // Holds the place of the INDEX until the DBCELL positions are known. It has the final
            // size already, 4 + 16 + 12 = 32 bytes for three blocks, so filling it in later shifts
            // nothing.
            out.append(QByteArray(4 + 16 + 4 * int(blocks.size()), '\0'));
        } else if (i == dimensionsAt) {
            // Last row and column are stored as one past the end: cells in rows 0 to 9 and columns
            // 1 to 3 give 0, 10, 1 and 4. The columns need a full pass because the map is sorted
            // by row. Without cells all fields stay zero.
            QByteArray b(14, '\0');
            if (!units.empty()) {
                int minCol = kMaxCols, maxCol = 0;
                for (const auto &[key, u] : units) {
                    minCol = std::min(minCol, u.col);
                    maxCol = std::max(maxCol, u.lastCol);
                }
                put32(b, 0, quint32(units.begin()->first.row));
                put32(b, 4, quint32(units.rbegin()->first.row + 1));
                put16(b, 8, quint16(minCol));
                put16(b, 10, quint16(maxCol + 1));
            }
            out.append(makeRecord(rtDimensions, b));
        } else {
            appendRecord(r);
        }
    }
    // A block consists of its ROW records, then the cells of these rows, then one DBCELL that
    // leads back to them.
    for (const int block : blocks) {
        const qsizetype firstRowPos = out.size();
        for (auto it = rows.lower_bound(block * 32); it != rows.end() && it->first < (block + 1) * 32; ++it)
            out.append(it->second);
        QList<quint16> offsets;
        // The first offset is counted from the end of the block's first ROW record, each later one
        // from the first cell of the previous row that has cells. With two ROW records at 1000 and
        // 1020 and cells from 1040 and 1070, the offsets are 20 and 30.
        qsizetype previous = firstRowPos + 20;
        for (auto it = rows.lower_bound(block * 32); it != rows.end() && it->first < (block + 1) * 32; ++it) {
            const qsizetype firstCellPos = out.size();
            for (auto u = units.lower_bound(Key{it->first, 0}); u != units.end() && u->first.row == it->first; ++u)
                out.append(u->second.bytes);
            const bool any = out.size() > firstCellPos;
            offsets.append(any ? quint16(firstCellPos - previous) : 0);
            if (any)
                previous = firstCellPos;
        }
        QByteArray b;
        // The distance from the DBCELL, which starts at the present end, back to the block's first
        // ROW record.
        append32(b, quint32(out.size() - firstRowPos));
        for (const quint16 o : std::as_const(offsets))
            append16(b, o);
        // Has to be taken before the record is appended, as the INDEX needs the position where it
        // begins.
        dbcellPositions.append(newStart + out.size());
        out.append(makeRecord(rtDBCell, b));
    }
    for (int i = lastCell + 1; i < int(records.size()); ++i)
        appendRecord(records[size_t(i)]);

    // A sheet that came without an INDEX is written without one.
    if (indexPos >= 0) {
        QByteArray b(16, '\0');
        if (!units.empty()) {
            put32(b, 4, quint32(units.begin()->first.row));
            put32(b, 8, quint32(units.rbegin()->first.row + 1));
        }
        put32(b, 12, quint32(defColWidthPos));
        for (const qsizetype p : std::as_const(dbcellPositions))
            append32(b, quint32(p));
        out.replace(indexPos, b.size() + 4, makeRecord(rtIndex, b));
    }
    return out;
}

// A sheet copied unchanged to a new place: its INDEX holds stream positions.
QByteArray moveSheet(const Reader &rd, const SheetInfo &sh, qsizetype delta)
{
    // Records are read from the old stream and corrected in the copy at the same distance from the
    // sheet's start. A sheet that moves from 5000 to 5120 has a `delta` of 120, and a DBCELL
    // position of 6000 becomes 6120. DBCELL records hold distances and need no change.
    QByteArray out = rd.stream().mid(sh.bofPos, sh.end - sh.bofPos);
    if (delta == 0)
        return out;
    for (qsizetype pos = sh.bofPos; pos < sh.end;) {
        const Record r = rd.record(pos);
        if (r.id == rtIndex && r.len >= 16) {
            const qsizetype o = r.body() - sh.bofPos;
            // Zero means that there is no such record and must stay zero.
            if (get32(out, o + 12) != 0)
                put32(out, o + 12, quint32(qsizetype(get32(out, o + 12)) + delta));
            for (qsizetype p = o + 16; p + 4 <= o + r.len; p += 4)
                put32(out, p, quint32(qsizetype(get32(out, p)) + delta));
        }
        pos = r.end();
    }
    return out;
}

// Writes the tree that readStorage() built, with `book` in place of the stream called `bookName`.
// The levels below get an empty name, so a stream of the same name in an embedded document is
// written as it was.
void writeStorage(GsfOutfile *dir, const StorageNode &node, const QByteArray &bookName, const QByteArray &book)
{
    for (const StorageNode &c : node.children) {
        GsfOutput *child = gsf_outfile_new_child(dir, c.name.constData(), c.storage);
        if (!child)
            throw EXlsError(QStringLiteral("The workbook cannot be written."));
        if (c.storage) {
            if (c.hasClassId && GSF_IS_OUTFILE_MSOLE(child))
                gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(child), c.classId);
            writeStorage(GSF_OUTFILE(child), c, QByteArray(), QByteArray());
        } else {
            const QByteArray &data = (!bookName.isEmpty() && c.name == bookName) ? book : c.data;
            // An empty stream still gets its entry in the file; there is just nothing to write
            // into it.
            if (!data.isEmpty() && !gsf_output_write(child, size_t(data.size()), reinterpret_cast<const guint8 *>(data.constData()))) {
                gsf_output_close(child);
                g_object_unref(child);
                throw EXlsError(QStringLiteral("The workbook cannot be written."));
            }
        }
        gsf_output_close(child);
        g_object_unref(child);
    }
}

} // namespace

void Workbook::save(const QString &path) const
{
    gsfInit();
    const QString file = QFileInfo(path).fileName();
    if (d->stream.isEmpty())
        throw EXlsError(QStringLiteral("No workbook was read to save as \"%1\".").arg(file));
    // Damage found while saving lies in the workbook that was read, so messages name that file and
    // not the target.
    Reader rd(QFileInfo(m_fileName).fileName(), d->stream);
    // The globals keep their length and stand at the front of the new stream, so the BOUNDSHEET
    // positions found while reading are valid in `book` too.
    QByteArray book = d->stream.left(d->globalsEnd);
    std::vector<size_t> order(d->sheets.size());
    for (size_t i = 0; i < order.size(); ++i)
        order[i] = i;
    // Sorted by place in the stream, which need not be the order of the tabs. The copying below
    // moves forward only and would miss or repeat parts otherwise.
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return d->sheets[a].bofPos < d->sheets[b].bofPos; });
    qsizetype copied = d->globalsEnd;
    for (const size_t i : order) {
        const SheetInfo &sh = d->sheets[i];
        if (qsizetype(sh.bofPos) < copied)
            rd.damaged(QStringLiteral("two sheets overlap"));
        // Bytes between two sheets belong to neither and are carried over unchanged.
        book.append(d->stream.mid(copied, sh.bofPos - copied));
        const qsizetype newStart = book.size();
        // The sheet's position is the first field after the 4-byte header. If an earlier sheet has
        // grown by 120 bytes, this value and the positions inside the sheet both rise by 120.
        put32(book, sh.boundSheetPos + 4, quint32(newStart));
        const auto w = d->writes.find(int(i));
        if (w != d->writes.end() && !w->second.empty())
            book.append(rebuildSheet(rd, sh, w->second, newStart));
        else
            book.append(moveSheet(rd, sh, newStart - qsizetype(sh.bofPos)));
        copied = sh.end;
    }
    book.append(d->stream.mid(copied));

    // The compound file is built in memory first, so a failure up to here does not touch the
    // target.
    GsfOutput *memory = gsf_output_memory_new();
    GsfOutfile *ole = gsf_outfile_msole_new(memory);
    try {
        if (d->root.hasClassId)
            gsf_outfile_msole_set_class_id(GSF_OUTFILE_MSOLE(ole), d->root.classId);
        writeStorage(GSF_OUTFILE(ole), d->root, d->streamName, book);
    } catch (...) {
        gsf_output_close(GSF_OUTPUT(ole));
        g_object_unref(ole);
        g_object_unref(memory);
        throw EXlsError(QStringLiteral("The workbook \"%1\" cannot be written.").arg(file));
    }
    // Closing writes the remaining parts of the compound file, so size and bytes can be taken only
    // after it.
    gsf_output_close(GSF_OUTPUT(ole));
    g_object_unref(ole);
    const gsf_off_t size = gsf_output_size(memory);
    // A deep copy, because the buffer goes away when the memory output is released.
    const QByteArray bytes(reinterpret_cast<const char *>(gsf_output_memory_get_bytes(GSF_OUTPUT_MEMORY(memory))), qsizetype(size));
    g_object_unref(memory); // closed with the compound file

    // QSaveFile writes to a temporary file and puts it in the target's place on commit(). If a
    // step fails, a file already there stays as it was.
    QSaveFile target(path);
    if (!target.open(QIODevice::WriteOnly) || target.write(bytes) != bytes.size() || !target.commit())
        throw EXlsError(QStringLiteral("The workbook \"%1\" cannot be written: %2").arg(file, target.errorString()));
}

} // namespace orv::xls
