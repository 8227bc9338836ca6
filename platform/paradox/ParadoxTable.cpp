#include "platform/paradox/ParadoxTable.h"

#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/paradox/CodePage.h"

#include "platform/paradox/PxLib.h"

#include <QDir>
#include <QFile>
#include <QCoreApplication>
#include <QDateTime>
#include <QFileInfo>
#include <QSet>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>

namespace orv::paradox {

using orv::db::FieldType;

namespace {

// Paradox field type codes.
enum : quint8 {
    kAlpha = 0x01,
    kDate = 0x02,
    kShort = 0x03,
    kLong = 0x04,
    kMoney = 0x05,
    kNumber = 0x06,
    kLogical = 0x09,
    kMemo = 0x0C,
    kBinary = 0x0D,
    kFmtMemo = 0x0E,
    kOle = 0x0F,
    kGraphic = 0x10,
    kTime = 0x14,
    kTimestamp = 0x15,
    kAutoinc = 0x16,
    kBcd = 0x17,
    kBytes = 0x18,
};

constexpr int kBlobTail = 10;          // pointer (4), length (4), modification number (2)
constexpr int kMaxBlobLeader = 240;    // bytes of a memo or binary value kept in the record
constexpr int kBlobChunk = 4096;       // the ".MB" file's unit
constexpr qint64 kMaxFileSize = qint64(std::numeric_limits<int>::max());
constexpr qint64 kMaxBlob = 256 * 1024 * 1024;
constexpr int kDateBase = 1721425;     // the Julian day before 1 January of the year 1
constexpr qint64 kMsPerDay = 86400000;
constexpr int kMaxDays = 3652059;      // 31 December 9999

quint16 le16(const uchar *p) { return quint16(p[0] | (p[1] << 8)); }
quint32 le32(const uchar *p) { return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24); }
void putLe16(uchar *p, quint16 v) { p[0] = uchar(v); p[1] = uchar(v >> 8); }
void putLe32(uchar *p, quint32 v) { for (int i = 0; i < 4; ++i) p[i] = uchar(v >> (8 * i)); }

QString native(const QString &path) { return QDir::toNativeSeparators(path); }

const char *paradoxTypeName(int code)
{
    switch (code) {
    case kFmtMemo: return "formatted memo";
    case kOle: return "OLE";
    case kGraphic: return "graphic";
    case kBcd: return "BCD";
    case kBytes: return "bytes";
    default: return "unknown";
    }
}

// The engine type of a Paradox type code, and the field size the code demands (0: any
// size within the type's limits).
bool engineType(int code, FieldType &type, int &fixedSize)
{
    switch (code) {
    case kAlpha: type = FieldType::Alpha; fixedSize = 0; return true;
    case kDate: type = FieldType::Date; fixedSize = 4; return true;
    case kShort: type = FieldType::Short; fixedSize = 2; return true;
    case kLong: type = FieldType::Long; fixedSize = 4; return true;
    case kMoney: type = FieldType::Money; fixedSize = 8; return true;
    case kNumber: type = FieldType::Number; fixedSize = 8; return true;
    case kLogical: type = FieldType::Logical; fixedSize = 1; return true;
    case kMemo: type = FieldType::Memo; fixedSize = 0; return true;
    case kBinary: type = FieldType::Binary; fixedSize = 0; return true;
    case kTime: type = FieldType::Time; fixedSize = 4; return true;
    case kTimestamp: type = FieldType::Timestamp; fixedSize = 8; return true;
    case kAutoinc: type = FieldType::Autoinc; fixedSize = 4; return true;
    default: return false;
    }
}

int paradoxCode(FieldType t)
{
    switch (t) {
    case FieldType::Alpha: return kAlpha;
    case FieldType::Date: return kDate;
    case FieldType::Short: return kShort;
    case FieldType::Long: return kLong;
    case FieldType::Money: return kMoney;
    case FieldType::Number: return kNumber;
    case FieldType::Logical: return kLogical;
    case FieldType::Memo: return kMemo;
    case FieldType::Binary: return kBinary;
    case FieldType::Time: return kTime;
    case FieldType::Timestamp: return kTimestamp;
    case FieldType::Autoinc: return kAutoinc;
    default: return 0;
    }
}

// Numbers are kept big-endian with the sign bit flipped, so that their bytes sort as the
// numbers do; all bytes zero is a blank.
quint64 be(const uchar *p, int n)
{
    quint64 v = 0;
    for (int i = 0; i < n; ++i)
        v = (v << 8) | p[i];
    return v;
}
void putBe(uchar *p, int n, quint64 v)
{
    for (int i = n - 1; i >= 0; --i) {
        p[i] = uchar(v);
        v >>= 8;
    }
}
double decodeDouble(const uchar *p)
{
    quint64 bits = be(p, 8);
    bits = (bits & 0x8000000000000000ULL) ? (bits & ~0x8000000000000000ULL) : ~bits;
    double d;
    std::memcpy(&d, &bits, 8);
    return d;
}
void encodeDouble(uchar *p, double d)
{
    quint64 bits;
    std::memcpy(&bits, &d, 8);
    bits = (bits & 0x8000000000000000ULL) ? ~bits : (bits | 0x8000000000000000ULL);
    putBe(p, 8, bits);
}

// A whole file in memory; a file larger than the reader takes is refused.
QByteArray readWhole(const QString &path, const QString &what)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw EParadoxError(QStringLiteral("The %1 %2 cannot be read").arg(what, native(path)));
    if (file.size() > kMaxFileSize)
        throw EParadoxError(QStringLiteral("The %1 %2 is too large").arg(what, native(path)));
    QByteArray bytes = file.readAll();
    if (bytes.size() != file.size())
        throw EParadoxError(QStringLiteral("The %1 %2 cannot be read").arg(what, native(path)));
    return bytes;
}

// The companion of `dbPath` with `suffix`, found without regard to case; empty when none.
QString companion(const QString &dbPath, const QString &suffix)
{
    const QFileInfo info(dbPath);
    const QString wanted = info.completeBaseName() + suffix;
    const QDir dir = info.absoluteDir();
    for (const QString &name : dir.entryList(QDir::Files | QDir::Hidden))
        if (name.compare(wanted, Qt::CaseInsensitive) == 0)
            return dir.filePath(name);
    return {};
}

} // namespace

// ---------------------------------------------------------------- recognising

namespace {

TableFileKind kindOf(const QByteArray &head)
{
    if (head.startsWith(QByteArrayLiteral("SQLite format 3\0")))
        return TableFileKind::Engine;
    if (head.size() < 0x58)
        return TableFileKind::Other;
    const auto *h = reinterpret_cast<const uchar *>(head.constData());
    // A table's header: record size, header size, file type 0 (keyed) or 2 (not keyed), a
    // block size of 1 to 32 kB and a known file version.
    const int fileType = h[0x04], blockKb = h[0x05], version = h[0x39];
    if ((fileType == 0 || fileType == 2) && blockKb >= 1 && blockKb <= 32 && version >= 3 && version <= 12
        && le16(h) > 0 && le16(h + 2) >= 0x58)
        return TableFileKind::Paradox;
    return TableFileKind::Other;
}

} // namespace

TableFileKind tableFileKind(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return TableFileKind::Missing;
    return kindOf(file.read(0x78));
}

// ---------------------------------------------------------------- reading

struct ParadoxReader::Data {
    QString path;
    QString mbPath;
    QByteArray db;
    QByteArray mb;
    orv::db::TableDef def;
    std::vector<int> codes;
    std::vector<int> sizes;
    std::vector<int> offsets;
    int recordSize = 0;
    int headerSize = 0;
    int blockSize = 0;
    int rowCount = 0;
    int fileBlocks = 0;
    int firstBlock = 0;
    int codePage = 437;
    qint64 autoinc = 0;

    [[noreturn]] void damaged(const QString &what) const
    {
        throw EParadoxError(QStringLiteral("The Paradox table %1 is damaged: %2").arg(native(path), what));
    }
    [[noreturn]] void blobDamaged(const QString &what) const
    {
        throw EParadoxError(QStringLiteral("The memo file %1 is damaged: %2").arg(native(mbPath), what));
    }
    bool inMemory = false;

    void readHeader();
    QByteArray blob(const uchar *tail, const uchar *leader, int leaderSize, int row, int field) const;
    QVariant value(const uchar *rec, int field, int row) const;
};

void ParadoxReader::Data::readHeader()
{
    const auto *h = reinterpret_cast<const uchar *>(db.constData());
    const qint64 size = db.size();
    if (kindOf(db) != TableFileKind::Paradox)
        throw EParadoxError(QStringLiteral("%1 is not a Paradox table").arg(native(path)));
    if (size < 0x58)
        damaged(QStringLiteral("its header is cut short"));
    recordSize = le16(h);
    headerSize = le16(h + 0x02);
    blockSize = h[0x05] * 1024;
    const qint64 numRecords = le32(h + 0x06);
    fileBlocks = le16(h + 0x0C);
    firstBlock = le16(h + 0x0E);
    const int numFields = le16(h + 0x21);
    const int keyFields = le16(h + 0x23);
    const int version = h[0x39];
    const bool extended = version >= 4;
    const int fieldInfo = extended ? 0x78 : 0x58;

    if (headerSize > size)
        damaged(QStringLiteral("the file is shorter than its header (%1 bytes)").arg(headerSize));
    // An unprotected table has 0xFF00FF00 (or nothing) in the first word, nothing in the second.
    const quint32 encryption = le32(h + 0x25);
    if ((encryption != 0 && encryption != 0xFF00FF00u) || (extended && size >= 0x60 && le32(h + 0x5C) != 0))
        throw EParadoxError(QStringLiteral("The Paradox table %1 is protected by a password").arg(native(path)));
    if (numFields < 1 || numFields > 255 || fieldInfo + numFields * 2 > headerSize)
        damaged(QStringLiteral("its field count %1 does not fit its header").arg(numFields));
    if (keyFields > numFields)
        damaged(QStringLiteral("it names %1 key fields of %2").arg(keyFields).arg(numFields));
    if (recordSize < 1 || recordSize > blockSize - 6)
        damaged(QStringLiteral("its record size %1 does not fit its blocks").arg(recordSize));
    if (numRecords > qint64(fileBlocks) * (blockSize - 6) / recordSize)
        damaged(QStringLiteral("its %1 rows do not fit its %2 blocks").arg(numRecords).arg(fileBlocks));
    if (qint64(headerSize) + qint64(fileBlocks) * blockSize > size)
        damaged(QStringLiteral("the file is cut short (%1 blocks of %2 bytes are missing)")
                    .arg((qint64(headerSize) + qint64(fileBlocks) * blockSize - size + blockSize - 1) / blockSize)
                    .arg(blockSize));
    if (firstBlock > fileBlocks || (numRecords > 0 && firstBlock == 0))
        damaged(QStringLiteral("its first block %1 is not one of its %2 blocks").arg(firstBlock).arg(fileBlocks));
    rowCount = int(numRecords);
    autoinc = le32(h + 0x49);

    if (extended) {
        const int cp = le16(h + 0x6A);
        if (cp != 0) {
            if (!isKnownCodePage(cp))
                throw EParadoxError(QStringLiteral("The Paradox table %1 is written in code page %2, which cannot be read")
                                        .arg(native(path))
                                        .arg(cp));
            codePage = cp;
        }
    }

    // The field descriptors: type and size.
    int offset = 0;
    bool hasBlobs = false;
    for (int i = 0; i < numFields; ++i) {
        const int code = h[fieldInfo + 2 * i];
        const int fsize = h[fieldInfo + 2 * i + 1];
        FieldType type;
        int fixed;
        if (!engineType(code, type, fixed)) {
            if (code == kFmtMemo || code == kOle || code == kGraphic || code == kBcd || code == kBytes)
                throw EParadoxError(QStringLiteral("The Paradox table %1 has field %2 of the type %3, which has no counterpart "
                                                   "in this system's tables")
                                        .arg(native(path))
                                        .arg(i + 1)
                                        .arg(QLatin1String(paradoxTypeName(code))));
            damaged(QStringLiteral("field %1 has the unknown type %2").arg(i + 1).arg(code));
        }
        const bool blob = type == FieldType::Memo || type == FieldType::Binary;
        if ((fixed != 0 && fsize != fixed) || (type == FieldType::Alpha && fsize < 1)
            || (blob && (fsize < kBlobTail || fsize > kBlobTail + kMaxBlobLeader)))
            damaged(QStringLiteral("field %1 has the size %2, which its type does not allow").arg(i + 1).arg(fsize));
        hasBlobs = hasBlobs || blob;
        codes.push_back(code);
        sizes.push_back(fsize);
        offsets.push_back(offset);
        offset += fsize;
        orv::db::FieldDef f;
        f.type = type;
        f.size = blob ? fsize - kBlobTail : (type == FieldType::Alpha ? fsize : 0);
        def.fields.append(f);
    }
    if (offset != recordSize)
        damaged(QStringLiteral("its fields take %1 bytes of its %2-byte records").arg(offset).arg(recordSize));

    // After the descriptors: the table name's pointer and one pointer per field, the
    // table name in a fixed space, then the field names, each ended by a zero byte.
    qint64 pos = fieldInfo + numFields * 2 + 4 + numFields * 4 + (version >= 12 ? 261 : 79);
    QSet<QString> seen;
    for (int i = 0; i < numFields; ++i) {
        const qint64 start = pos;
        while (pos < headerSize && h[pos] != 0)
            ++pos;
        if (pos >= headerSize)
            damaged(QStringLiteral("the name of field %1 runs past its header").arg(i + 1));
        const int length = int(pos - start);
        if (length < 1 || length > 25)
            damaged(QStringLiteral("the name of field %1 is %2 characters long").arg(i + 1).arg(length));
        const QString name = decodeText(reinterpret_cast<const char *>(h + start), length, codePage);
        if (seen.contains(name.toUpper()))
            damaged(QStringLiteral("two fields are named %1").arg(name));
        seen.insert(name.toUpper());
        def.fields[i].name = name;
        ++pos;
    }
    if (keyFields > 0) {
        orv::db::IndexDef primary;
        primary.primary = true;
        primary.unique = true;
        for (int i = 0; i < keyFields; ++i)
            primary.fields << def.fields[i].name;
        def.indexes.append(primary);
    }
    def.blockSize = blockSize;

    if (hasBlobs && inMemory) {
        mbPath = QDir(QFileInfo(path).absolutePath()).filePath(QFileInfo(path).completeBaseName() + QStringLiteral(".MB"));
        if (mb.isEmpty())
            throw EParadoxError(QStringLiteral("The memo file of the Paradox table %1 is missing (%2)")
                                    .arg(native(path), QFileInfo(mbPath).fileName()));
    }
    if (hasBlobs && !inMemory) {
        mbPath = companion(path, QStringLiteral(".MB"));
        if (mbPath.isEmpty())
            throw EParadoxError(QStringLiteral("The memo file of the Paradox table %1 is missing (%2)")
                                    .arg(native(path), QFileInfo(path).completeBaseName() + QStringLiteral(".MB")));
        mb = readWhole(mbPath, QStringLiteral("memo file"));
    }
    if (hasBlobs && (mb.isEmpty() || mb.at(0) != 0))
        throw EParadoxError(QStringLiteral("%1 is not a Paradox memo file").arg(native(mbPath)));
}

// The bytes of a memo or binary value whose length exceeds what the record keeps.
QByteArray ParadoxReader::Data::blob(const uchar *tail, const uchar *leader, int leaderSize, int row, int field) const
{
    const quint32 pointer = le32(tail);
    const quint32 length = le32(tail + 4);
    if (length == 0)
        return {};
    if (length <= quint32(leaderSize))
        return QByteArray(reinterpret_cast<const char *>(leader), int(length));
    const QString where = QStringLiteral("row %1, field %2").arg(row + 1).arg(def.fields[field].name);
    if (length > kMaxBlob)
        damaged(QStringLiteral("%1 claims %2 bytes").arg(where).arg(length));
    const qint64 block = pointer & 0xFFFFFF00u;
    const int index = int(pointer & 0xFFu);
    const auto *m = reinterpret_cast<const uchar *>(mb.constData());
    const qint64 size = mb.size();
    if (block < kBlobChunk || block % kBlobChunk != 0 || block + 12 > size)
        blobDamaged(QStringLiteral("%1 points to %2, which is not one of its blocks").arg(where).arg(block));
    const int type = m[block];
    if (index == 0xFF) {
        // A block of one value: type 2, its number of 4 kB chunks, the value's length,
        // its modification number, then the value.
        const qint64 chunks = le16(m + block + 1);
        if (type != 2 || le32(m + block + 3) != length || 9 + qint64(length) > chunks * kBlobChunk
            || block + 9 + qint64(length) > size)
            blobDamaged(QStringLiteral("the block at %1 (%2) does not hold a value of %3 bytes").arg(block).arg(where).arg(length));
        return QByteArray(reinterpret_cast<const char *>(m + block + 9), int(length));
    }
    // A block shared by small values: type 3, then 64 entries of five bytes (offset in
    // 16-byte units, length in 16-byte units, modification number, length's remainder).
    if (type != 3 || index >= 64 || block + 12 + 64 * 5 > size)
        blobDamaged(QStringLiteral("the block at %1 (%2) holds no value %3").arg(block).arg(where).arg(index));
    const uchar *entry = m + block + 12 + index * 5;
    const qint64 start = block + qint64(entry[0]) * 16;
    const qint64 stored = entry[1] == 0 ? -1 : qint64(entry[1] - 1) * 16 + entry[4];
    if (entry[0] == 0 || stored != qint64(length) || start + length > block + kBlobChunk || start + length > size)
        blobDamaged(QStringLiteral("the entry %1 of the block at %2 (%3) does not hold a value of %4 bytes")
                        .arg(index)
                        .arg(block)
                        .arg(where)
                        .arg(length));
    return QByteArray(reinterpret_cast<const char *>(m + start), int(length));
}

QVariant ParadoxReader::Data::value(const uchar *rec, int field, int row) const
{
    const uchar *p = rec + offsets[size_t(field)];
    const int n = sizes[size_t(field)];
    const auto bad = [&](const QString &what) {
        damaged(QStringLiteral("row %1, field %2 %3").arg(row + 1).arg(def.fields[field].name, what));
    };
    switch (codes[size_t(field)]) {
    case kAlpha: {
        if (p[0] == 0)
            return {};
        return decodeText(reinterpret_cast<const char *>(p), n, codePage);
    }
    case kShort: {
        const quint64 v = be(p, 2);
        if (v == 0)
            return {};
        return int(qint16(quint16(v ^ 0x8000u)));
    }
    case kLong:
    case kAutoinc: {
        const quint64 v = be(p, 4);
        if (v == 0)
            return {};
        return int(qint32(quint32(v ^ 0x80000000u)));
    }
    case kDate: {
        const quint64 v = be(p, 4);
        if (v == 0)
            return {};
        const qint32 days = qint32(quint32(v ^ 0x80000000u));
        if (days < 1 || days > kMaxDays)
            bad(QStringLiteral("holds no date"));
        return QDate::fromJulianDay(days + kDateBase);
    }
    case kTime: {
        const quint64 v = be(p, 4);
        if (v == 0)
            return {};
        const qint32 ms = qint32(quint32(v ^ 0x80000000u));
        if (ms < 0 || ms >= kMsPerDay)
            bad(QStringLiteral("holds no time of day"));
        return QTime::fromMSecsSinceStartOfDay(ms);
    }
    case kNumber:
    case kMoney:
    case kTimestamp: {
        if (be(p, 8) == 0)
            return {};
        const double d = decodeDouble(p);
        if (codes[size_t(field)] != kTimestamp)
            return d;
        if (!std::isfinite(d) || d < double(kMsPerDay) || d >= double(kMaxDays + 1) * kMsPerDay)
            bad(QStringLiteral("holds no date and time"));
        const qint64 ms = qint64(std::llround(d));
        // A Paradox timestamp is a date and a time of day of no time zone. Held in UTC they
        // stay exactly that, with no look-up of the local zone for every value, and a time
        // that the local clock skips (the hour a summer time begins) is kept, not lost.
        return QDateTime(QDate::fromJulianDay(ms / kMsPerDay + kDateBase),
                         QTime::fromMSecsSinceStartOfDay(int(ms % kMsPerDay)), Qt::UTC);
    }
    case kLogical:
        if (p[0] == 0)
            return {};
        if (p[0] != 0x80 && p[0] != 0x81)
            bad(QStringLiteral("holds no logical value"));
        return p[0] == 0x81;
    case kMemo:
    case kBinary: {
        const int leader = n - kBlobTail;
        if (le32(p + leader + 4) == 0)
            return {};
        const QByteArray bytes = blob(p + leader, p, leader, row, field);
        if (codes[size_t(field)] == kBinary)
            return bytes;
        return decodeText(bytes.constData(), int(bytes.size()), codePage);
    }
    default: return {};
    }
}

ParadoxReader::ParadoxReader(const QString &dbPath) :
    d(std::make_unique<Data>())
{
    d->path = dbPath;
    d->db = readWhole(dbPath, QStringLiteral("Paradox table"));
    d->readHeader();
}

ParadoxReader::ParadoxReader(const QString &dbPath, const QByteArray &db, const QByteArray &mb) :
    d(std::make_unique<Data>())
{
    d->path = dbPath;
    d->db = db;
    d->mb = mb;
    d->inMemory = true;
    d->readHeader();
}

ParadoxReader::~ParadoxReader() = default;

const orv::db::TableDef &ParadoxReader::definition() const { return d->def; }
int ParadoxReader::rowCount() const { return d->rowCount; }
int ParadoxReader::codePage() const { return d->codePage; }
qint64 ParadoxReader::autoincCounter() const { return d->autoinc; }

void ParadoxReader::readRows(const std::function<void(const std::vector<QVariant> &)> &row)
{
    const auto *h = reinterpret_cast<const uchar *>(d->db.constData());
    const int fields = int(d->def.fields.size());
    std::vector<QVariant> values(static_cast<size_t>(fields));
    std::vector<bool> visited(size_t(d->fileBlocks) + 1, false);
    int read = 0;
    // The blocks form a chain from the first; each is visited once.
    for (int block = d->firstBlock; block != 0;) {
        if (block > d->fileBlocks || visited[size_t(block)])
            d->damaged(QStringLiteral("its chain of blocks is broken at block %1").arg(block));
        visited[size_t(block)] = true;
        const qint64 start = qint64(d->headerSize) + qint64(block - 1) * d->blockSize;
        const uchar *b = h + start;
        const int next = le16(b);
        const int added = qint16(le16(b + 4));
        int records = 0;
        if (added >= 0) {
            if (added % d->recordSize != 0 || added + d->recordSize > d->blockSize - 6)
                d->damaged(QStringLiteral("block %1 claims %2 bytes of records").arg(block).arg(added + d->recordSize));
            records = added / d->recordSize + 1;
        }
        if (read + records > d->rowCount)
            d->damaged(QStringLiteral("its blocks hold more rows than its header's %1").arg(d->rowCount));
        for (int r = 0; r < records; ++r) {
            const uchar *rec = b + 6 + r * d->recordSize;
            for (int f = 0; f < fields; ++f)
                values[size_t(f)] = d->value(rec, f, read);
            row(values);
            ++read;
        }
        block = next;
    }
    if (read != d->rowCount)
        d->damaged(QStringLiteral("its blocks hold %1 rows, its header says %2").arg(read).arg(d->rowCount));
}

// ---------------------------------------------------------------- writing

namespace {

// pxlib reports its errors through a handler; the last message is kept for ours.
void keepPxError(pxdoc_t *, int, const char *msg, void *data)
{
    if (data && msg)
        *static_cast<QString *>(data) = QString::fromLocal8Bit(msg).trimmed();
}

} // namespace

namespace {

// pxlib seeks before every block it reads or writes, which on a file costs a system call or
// two for every record; the table file is built in memory through a stream of its own and
// written out whole when it is finished.
struct MemoryFile {
    QByteArray bytes;
    qint64 at = 0;

    static ssize_t read(void *cookie, char *buffer, size_t size)
    {
        auto *f = static_cast<MemoryFile *>(cookie);
        const qint64 n = std::clamp<qint64>(f->bytes.size() - f->at, 0, qint64(size));
        std::memcpy(buffer, f->bytes.constData() + f->at, size_t(n));
        f->at += n;
        return ssize_t(n);
    }
    static ssize_t write(void *cookie, const char *buffer, size_t size)
    {
        auto *f = static_cast<MemoryFile *>(cookie);
        if (f->at > f->bytes.size())
            f->bytes.append(QByteArray(f->at - f->bytes.size(), '\0')); // a seek past the end
        const qint64 over = std::min<qint64>(f->bytes.size() - f->at, qint64(size));
        std::memcpy(f->bytes.data() + f->at, buffer, size_t(over));
        f->bytes.append(buffer + over, qsizetype(size) - over);
        f->at += qint64(size);
        return ssize_t(size);
    }
    static int seek(void *cookie, off64_t *offset, int whence)
    {
        auto *f = static_cast<MemoryFile *>(cookie);
        const qint64 base = whence == SEEK_SET ? 0 : whence == SEEK_CUR ? f->at : f->bytes.size();
        if (base + *offset < 0)
            return -1;
        f->at = base + *offset;
        *offset = f->at;
        return 0;
    }
    static int close(void *) { return 0; }
};

} // namespace

struct ParadoxWriter::Data {
    QString path, mbPath, pxPath;     // the final names
    QString dbTemp, mbTemp, pxTemp;   // written first under these
    orv::db::TableDef def;
    int codePage = kWriteCodePage;
    std::vector<int> codes, sizes, offsets;
    int recordSize = 0;
    bool hasBlobs = false;
    bool finished = false;
    qint64 autoinc = 0;
    QString pxError;
    pxdoc_t *px = nullptr;
    FILE *dbFile = nullptr; // over dbBytes
    MemoryFile dbBytes;
    QByteArray mb;
    QByteArray record;
    int rows = 0;

    [[noreturn]] void fail(const QString &what) const
    {
        throw EParadoxError(QStringLiteral("The Paradox table %1 cannot be written: %2").arg(native(path), what));
    }
    void encode(int field, const QVariant &v, uchar *p);
    void appendBlob(const QByteArray &bytes, int leader, uchar *p);
    void release();
};

void ParadoxWriter::Data::release()
{
    if (px) {
        PX_delete(px);
        px = nullptr;
    }
    if (dbFile) {
        std::fclose(dbFile);
        dbFile = nullptr;
    }
}

void ParadoxWriter::Data::appendBlob(const QByteArray &bytes, int leader, uchar *p)
{
    std::memcpy(p, bytes.constData(), size_t(std::min<qsizetype>(leader, bytes.size())));
    uchar *tail = p + leader;
    putLe32(tail + 4, quint32(bytes.size()));
    putLe16(tail + 8, 1);
    if (bytes.size() <= leader)
        return; // kept whole in the record
    if (bytes.size() > kMaxBlob || mb.size() + bytes.size() + kBlobChunk > kMaxFileSize)
        fail(QStringLiteral("a memo or binary value is too large"));
    // A block of its own: type 2, the number of 4 kB chunks, the length, the
    // modification number, then the value, padded to whole chunks.
    const qint64 start = mb.size();
    const qint64 chunks = (9 + bytes.size() + kBlobChunk - 1) / kBlobChunk;
    if (chunks > 0xFFFF)
        fail(QStringLiteral("a memo or binary value is too large"));
    mb.resize(start + chunks * kBlobChunk, '\0');
    auto *b = reinterpret_cast<uchar *>(mb.data()) + start;
    b[0] = 2;
    putLe16(b + 1, quint16(chunks));
    putLe32(b + 3, quint32(bytes.size()));
    putLe16(b + 7, 1);
    std::memcpy(b + 9, bytes.constData(), size_t(bytes.size()));
    putLe32(tail, quint32(start) | 0xFFu);
}

void ParadoxWriter::Data::encode(int field, const QVariant &v, uchar *p)
{
    const int n = sizes[size_t(field)];
    std::memset(p, 0, size_t(n));
    if (v.isNull() || !v.isValid())
        return;
    const QString &name = def.fields[field].name;
    const auto bad = [&](const QString &what) { fail(QStringLiteral("row %1, field %2 %3").arg(rows + 1).arg(name, what)); };
    const auto text = [&](const QString &s) {
        const std::optional<QByteArray> bytes = encodeText(s, codePage);
        if (!bytes)
            bad(QStringLiteral("has a character that code page %1 lacks").arg(codePage));
        return *bytes;
    };
    switch (codes[size_t(field)]) {
    case kAlpha: {
        const QByteArray bytes = text(v.toString());
        if (bytes.size() > n)
            bad(QStringLiteral("is longer than %1 characters").arg(n));
        std::memcpy(p, bytes.constData(), size_t(bytes.size()));
        return;
    }
    case kShort: {
        const qint64 i = v.toLongLong();
        if (i <= -32768 || i > 32767)
            bad(QStringLiteral("is out of the range of a Short"));
        putBe(p, 2, quint16(qint16(i)) ^ 0x8000u);
        return;
    }
    case kLong:
    case kAutoinc: {
        const qint64 i = v.toLongLong();
        if (i <= std::numeric_limits<qint32>::min() || i > std::numeric_limits<qint32>::max())
            bad(QStringLiteral("is out of the range of a Long"));
        putBe(p, 4, quint32(qint32(i)) ^ 0x80000000u);
        if (codes[size_t(field)] == kAutoinc)
            autoinc = std::max(autoinc, i);
        return;
    }
    case kDate: {
        const QDate date = v.typeId() == QMetaType::QDateTime ? v.toDateTime().date() : v.toDate();
        const qint64 days = date.isValid() ? date.toJulianDay() - kDateBase : 0;
        if (days < 1 || days > kMaxDays)
            bad(QStringLiteral("holds a date Paradox cannot keep"));
        putBe(p, 4, quint32(qint32(days)) ^ 0x80000000u);
        return;
    }
    case kTime: {
        const QTime time = v.typeId() == QMetaType::QDateTime ? v.toDateTime().time() : v.toTime();
        if (!time.isValid())
            bad(QStringLiteral("holds no time of day"));
        putBe(p, 4, quint32(qint32(time.msecsSinceStartOfDay())) ^ 0x80000000u);
        return;
    }
    case kTimestamp: {
        const QDateTime when = v.toDateTime();
        const qint64 days = when.isValid() ? when.date().toJulianDay() - kDateBase : 0;
        if (days < 1 || days > kMaxDays)
            bad(QStringLiteral("holds a date Paradox cannot keep"));
        encodeDouble(p, double(days * kMsPerDay + when.time().msecsSinceStartOfDay()));
        return;
    }
    case kNumber:
    case kMoney: encodeDouble(p, v.toDouble()); return;
    case kLogical: p[0] = v.toBool() ? 0x81 : 0x80; return;
    case kMemo: appendBlob(text(v.toString()), n - kBlobTail, p); return;
    case kBinary: appendBlob(v.toByteArray(), n - kBlobTail, p); return;
    default: return;
    }
}

ParadoxWriter::ParadoxWriter(const QString &dbPath, const orv::db::TableDef &def, int codePage) :
    d(std::make_unique<Data>())
{
    d->path = dbPath;
    d->def = def;
    d->codePage = codePage;
    if (!isKnownCodePage(codePage))
        d->fail(QStringLiteral("code page %1 is not known").arg(codePage));
    const QFileInfo info(dbPath);
    const QString dir = info.absolutePath(), base = info.completeBaseName();
    d->mbPath = QDir(dir).filePath(base + QStringLiteral(".MB"));
    d->pxPath = QDir(dir).filePath(base + QStringLiteral(".PX"));
    const QString tag = QStringLiteral(".%1.writing").arg(QCoreApplication::applicationPid());
    d->dbTemp = dbPath + tag;
    d->mbTemp = d->mbPath + tag;
    d->pxTemp = d->pxPath + tag;

    if (def.fields.isEmpty() || def.fields.size() > 255)
        d->fail(QStringLiteral("a table has 1 to 255 fields"));
    QList<QByteArray> names;
    for (const orv::db::FieldDef &f : def.fields) {
        const int code = paradoxCode(f.type);
        if (code == 0)
            d->fail(QStringLiteral("field %1 has no Paradox type").arg(f.name));
        int size = 0;
        switch (f.type) {
        case FieldType::Alpha:
            if (f.size < 1 || f.size > 255)
                d->fail(QStringLiteral("the Alpha field %1 has the size %2 (1 to 255)").arg(f.name).arg(f.size));
            size = f.size;
            break;
        case FieldType::Memo:
        case FieldType::Binary:
            if (f.size < 0 || f.size > kMaxBlobLeader)
                d->fail(QStringLiteral("the field %1 keeps %2 bytes in the record (0 to 240)").arg(f.name).arg(f.size));
            size = f.size + kBlobTail;
            d->hasBlobs = true;
            break;
        default: {
            FieldType t;
            engineType(code, t, size);
        }
        }
        const std::optional<QByteArray> name = encodeText(f.name, codePage);
        if (!name || name->isEmpty() || name->size() > 25)
            d->fail(QStringLiteral("the field name %1 cannot be written (1 to 25 characters of code page %2)")
                        .arg(f.name)
                        .arg(codePage));
        names << *name;
        d->codes.push_back(code);
        d->sizes.push_back(size);
        d->offsets.push_back(d->recordSize);
        d->recordSize += size;
    }
    // pxlib chooses the block size (2 to 32 kB) that the record needs.
    if (d->recordSize > 32 * 1024 - 6)
        d->fail(QStringLiteral("its records of %1 bytes do not fit a block").arg(d->recordSize));
    d->record.resize(d->recordSize);
    if (d->hasBlobs) {
        // The header block: type 0 and its one chunk.
        d->mb = QByteArray(kBlobChunk, '\0');
        putLe16(reinterpret_cast<uchar *>(d->mb.data()) + 1, 1);
    }

    // pxlib writes the header, the field list and the data blocks from our record bytes.
    if (!QFile(d->dbTemp).open(QIODevice::WriteOnly | QIODevice::Truncate))
        d->fail(QStringLiteral("%1 cannot be made").arg(native(d->dbTemp)));
    d->dbFile = fopencookie(&d->dbBytes, "w+b",
                            cookie_io_functions_t{MemoryFile::read, MemoryFile::write, MemoryFile::seek, MemoryFile::close});
    if (!d->dbFile)
        d->fail(QStringLiteral("out of memory"));
    d->px = PX_new3(keepPxError, nullptr, nullptr, nullptr, &d->pxError);
    if (!d->px)
        d->fail(QStringLiteral("out of memory"));
    auto *fields = static_cast<pxfield_t *>(std::calloc(size_t(def.fields.size()), sizeof(pxfield_t)));
    if (!fields)
        d->fail(QStringLiteral("out of memory"));
    for (int i = 0; i < def.fields.size(); ++i) {
        fields[i].px_fname = strdup(names[i].constData());
        fields[i].px_ftype = char(d->codes[size_t(i)]);
        fields[i].px_flen = d->sizes[size_t(i)];
    }
    if (PX_create_fp(d->px, fields, int(def.fields.size()), d->dbFile, pxfFileTypNonIndexDB) < 0) {
        QFile::remove(d->dbTemp);
        d->fail(d->pxError);
    }
    PX_set_tablename(d->px, QFile::encodeName(base).constData());
    PX_set_value(d->px, "codepage", float(codePage));
}

ParadoxWriter::~ParadoxWriter()
{
    d->release();
    if (!d->finished)
        for (const QString &temp : {d->dbTemp, d->mbTemp, d->pxTemp})
            QFile::remove(temp);
}

void ParadoxWriter::addRow(const std::vector<QVariant> &values)
{
    if (values.size() != size_t(d->def.fields.size()))
        d->fail(QStringLiteral("a row has %1 values for %2 fields").arg(values.size()).arg(d->def.fields.size()));
    auto *rec = reinterpret_cast<uchar *>(d->record.data());
    for (size_t f = 0; f < values.size(); ++f)
        d->encode(int(f), values[f], rec + d->offsets[f]);
    if (PX_put_record(d->px, d->record.data()) < 0)
        d->fail(d->pxError);
    ++d->rows;
}

void ParadoxWriter::finish()
{
    const auto writeFile = [&](const QString &path, const QByteArray &bytes) {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size() || !file.flush())
            d->fail(QStringLiteral("%1 cannot be written").arg(native(path)));
    };
    PX_close(d->px);
    d->release();
    // The header's autoincrement counter, which pxlib keeps as a float.
    if (d->dbBytes.bytes.size() < 0x49 + 4)
        d->fail(QStringLiteral("the table's header was not written"));
    putLe32(reinterpret_cast<uchar *>(d->dbBytes.bytes.data()) + 0x49, quint32(d->autoinc));
    writeFile(d->dbTemp, d->dbBytes.bytes);
    if (d->hasBlobs)
        writeFile(d->mbTemp, d->mb);
    // Into place: old companions of the name go, so that none is mistaken for ours.
    for (const QString &suffix : {QStringLiteral(".DB"), QStringLiteral(".MB"), QStringLiteral(".PX")}) {
        const QString old = companion(d->path, suffix);
        if (!old.isEmpty() && !QFile::remove(old))
            d->fail(QStringLiteral("%1 cannot be replaced").arg(native(old)));
    }
    const auto place = [&](const QString &temp, const QString &final) {
        if (std::rename(QFile::encodeName(temp).constData(), QFile::encodeName(final).constData()) != 0)
            d->fail(QStringLiteral("%1 cannot be written").arg(native(final)));
    };
    if (d->hasBlobs)
        place(d->mbTemp, d->mbPath);
    place(d->dbTemp, d->path);
    d->finished = true;
}

void exportParadoxTable(const QString &databaseName, const QString &tableName, const QString &dbPath)
{
    orv::db::Table table(databaseName, tableName);
    table.setReadOnly(true);
    table.open();
    const orv::db::TableDef def = table.definition();
    ParadoxWriter writer(dbPath, def);
    std::vector<QVariant> values(static_cast<size_t>(def.fields.size()));
    for (table.first(); !table.eof(); table.next()) {
        for (int f = 0; f < def.fields.size(); ++f)
            values[size_t(f)] = table.fieldByName(def.fields[f].name)->value();
        writer.addRow(values);
    }
    table.close();
    writer.finish();
}

} // namespace orv::paradox
