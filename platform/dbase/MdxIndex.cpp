/*
 * Turns the records of a table into a tree-shaped index held in memory, puts it in place as a
 * file, and reads such a file back while checking its structure. IndexBuilder is made with the
 * tags, takes records through add() in rising order, and gives the finished bytes from build().
 * MadeFile writes those bytes beside the target and moves them there on place(), so a failure
 * before that leaves the old index alone. pack() drives the same builder while it copies a table,
 * so the keys carry the new record numbers. IndexReader goes the other way: it checks the header,
 * then each tag's header block, then walks the tag's tree from its root.
 */
#include "platform/dbase/MdxIndex.h"

#include "platform/dbase/Files.h"
#include "platform/dbase/KeyExpression.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <optional>
#include <unordered_set>

namespace orv::dbase {

namespace {

constexpr int kPage = 512;           // the unit of page numbers
constexpr int kBlock = 1024;         // a header or tree block
constexpr int kPagesPerBlock = kBlock / kPage;
// Four pages are 2048 bytes, which is the 512 bytes before the slots plus 48 slots of 32. The
// first block a tag can own is therefore at page 4.
constexpr int kHeaderPages = 4;      // file header and tag table
constexpr int kSlots = 48;           // tag slots; the first is not used
constexpr int kSlotSize = 32;
constexpr int kSlotTable = 512;      // where the slots start
constexpr int kMaxTags = kSlots - 1;
constexpr int kNumericKey = 12;
constexpr int kExpressionAt = 24;
// The expression lies in bytes 24 to 243 of a tag's header block, so it fits even the smallest
// block the reader accepts, 512 bytes.
constexpr int kExpressionRoom = 220;
constexpr quint8 kTypeNormal = 0x10;
constexpr int kMaxDepth = 32;

using detail::native;

// Low byte first, and bits above the sixteenth are dropped: 1024 is stored as 00 04.
void put16(char *p, int v)
{
    p[0] = char(v & 0xFF);
    p[1] = char((v >> 8) & 0xFF);
}

void put32(char *p, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = char((v >> (8 * i)) & 0xFF);
}

// The bytes are read as unsigned, since a plain char above 0x7F could spread its sign into the
// higher bits. There is no bounds check here; callers make sure beforehand that the offset lies in
// the file.
quint32 get16(const QByteArray &b, qsizetype at)
{
    const auto *p = reinterpret_cast<const uchar *>(b.constData() + at);
    return quint32(p[0] | (p[1] << 8));
}

quint32 get32(const QByteArray &b, qsizetype at)
{
    const auto *p = reinterpret_cast<const uchar *>(b.constData() + at);
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

// The year is one byte counted from 1900, so 2024 is stored as 124.
void putDate(char *p, const QDate &date)
{
    p[0] = char(date.year() - 1900);
    p[1] = char(date.month());
    p[2] = char(date.day());
}

// Adds the 4-byte number to the key and rounds up to a multiple of 4. A 12-byte numeric key takes
// 16 bytes, and a 10-byte text key also takes 16.
int groupLengthOf(int keyLength)
{
    return (keyLength + 4 + 3) / 4 * 4;
}

// For entries of 16 bytes this is 1012 / 16 = 63. The entries start at byte 8 and end at 1016, and
// the number after them ends at 1020, inside the 1024 of the block.
int keysPerBlock(int groupLength)
{
    // Room for the count, a word and the number after the last entry.
    return (kBlock - 12) / groupLength;
}

// The whole name is checked before it is cut to 10 characters, so two long names that differ only
// later become the same tag, which the builder's constructor refuses. Since only ASCII passes, the
// later conversion to Latin-1 loses nothing.
QString tagNameOf(const QString &dbfPath, const QString &name)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    if (!pattern.match(name).hasMatch())
        throw EDbaseError(QStringLiteral("The index of %1 cannot have a tag named \"%2\"").arg(native(dbfPath), name));
    return name.left(10).toUpper();
}

// ---------------------------------------------------------------- building

struct TagKeys {
    QString name;
    QByteArray expressionBytes;
    KeyExpression expression;
    int keyLength;
    // The keys follow each other without separators; entry i starts at i * keyLength. This holds
    // because a text key has exactly the expression's text length. A tag fills either this or
    // `numbers`, and `recnos` runs parallel to the one in use.
    QByteArray text;               // text keys, keyLength bytes each
    std::vector<double> numbers;   // numeric keys
    std::vector<quint32> recnos;

    // Members are set up in the order they are declared, so `expression` already holds the moved
    // value when keyLength asks it. Declaring keyLength before it would break this.
    TagKeys(QString n, QByteArray bytes, KeyExpression e) :
        name(std::move(n)), expressionBytes(std::move(bytes)), expression(std::move(e)),
        keyLength(expression.isNumeric() ? kNumericKey : expression.textLength())
    {
    }

    // The entries' positions in key order (equal keys in record order).
    std::vector<quint32> order() const
    {
        // Positions are sorted instead of the keys, so the parallel arrays stay as they were
        // filled. The sort is stable and records are added in rising order, which is what keeps
        // equal keys in record order.
        std::vector<quint32> o(recnos.size());
        for (quint32 i = 0; i < o.size(); ++i)
            o[i] = i;
        // Numbers are compared by value because their key bytes do not sort that way: 5 starts
        // with 35 05 and -5 with 35 85, so a byte comparison would put -5 last. add() has already
        // turned away values that are not finite, which this comparison could not order.
        if (expression.isNumeric())
            std::stable_sort(o.begin(), o.end(), [&](quint32 a, quint32 b) { return numbers[a] < numbers[b]; });
        else
            std::stable_sort(o.begin(), o.end(), [&](quint32 a, quint32 b) {
                // memcmp compares unsigned bytes, so letters of the code page above 0x7F come
                // after ASCII.
                return std::memcmp(text.constData() + qsizetype(a) * keyLength, text.constData() + qsizetype(b) * keyLength,
                                   size_t(keyLength)) < 0;
            });
        return o;
    }

    QByteArray keyAt(quint32 i) const
    {
        return expression.isNumeric() ? numericKeyBytes(numbers[i]) : text.mid(qsizetype(i) * keyLength, keyLength);
    }
};

// Collects the keys of all tags in one pass over the records, then lays out the file. The order of
// calls is constructor, add() for each record with rising numbers, then build().
class IndexBuilder {
public:
    IndexBuilder(const QString &dbfPath, const QList<DbfField> &fields, const CodePage &codePage,
                 const QList<MdxTag> &tags) :
        m_path(dbfPath)
    {
        if (tags.isEmpty() || tags.size() > kMaxTags)
            throw EDbaseError(QStringLiteral("An index of %1 cannot have %2 tags").arg(native(dbfPath)).arg(tags.size()));
        for (const MdxTag &tag : tags) {
            const QString name = tagNameOf(dbfPath, tag.name);
            for (const TagKeys &other : m_tags)
                if (other.name == name)
                    throw EDbaseError(QStringLiteral("The index of %1 would have two tags named %2").arg(native(dbfPath), name));
            KeyExpression expression(tag.expression, fields, codePage);
            QByteArray bytes = codePage.encode(tag.expression);
            // The limit itself is refused, so 219 bytes is the longest expression. That leaves at
            // least one zero byte after it in the zero-filled room to mark its end.
            if (bytes.size() >= kExpressionRoom)
                throw EDbaseError(QStringLiteral("The key expression of the tag %1 is too long for an index").arg(name));
            m_tags.emplace_back(name, std::move(bytes), std::move(expression));
        }
    }

    // When a key fails, tags earlier in the list already hold this record and later ones do not. A
    // builder that has thrown must be dropped, as happens when the callers let the exception pass.
    void add(const char *record, int recno)
    {
        for (TagKeys &t : m_tags) {
            try {
                if (t.expression.isNumeric()) {
                    const double v = t.expression.numericKey(record);
                    numericKeyBytes(v); // a number beyond the key's range fails here
                    t.numbers.push_back(v);
                } else {
                    t.text.append(t.expression.textKey(record));
                }
            } catch (const EDbaseError &e) {
                throw EDbaseError(QStringLiteral("The tag %1 of %2 has no key for record %3: %4")
                                      .arg(t.name, native(m_path))
                                      .arg(recno)
                                      .arg(e.message()));
            }
            // The number is added only after the key was made, which keeps `recnos` the same
            // length as the key array.
            t.recnos.push_back(quint32(recno));
        }
    }

    QByteArray build(const QString &dataName) const
    {
        // `h` is valid only until the array grows, as an append may move the bytes. Its uses all
        // come before the first block is appended; later writes ask file.data() again.
        QByteArray file(kHeaderPages * kPage, '\0');
        char *h = file.data();
        const QDate today = QDate::currentDate();
        h[0] = 2;
        putDate(h + 1, today);
        // The name has bytes 4 to 19. One of 16 characters fills them with no zero after it, so
        // the reader stops at 16 as well.
        const QByteArray name = dataName.toUpper().toLatin1().left(16);
        std::memcpy(h + 4, name.constData(), size_t(name.size()));
        put16(h + 20, kPagesPerBlock);
        put16(h + 22, kBlock);
        h[24] = 1;
        h[25] = char(kSlots);
        h[26] = char(kSlotSize);
        put16(h + 28, int(m_tags.size()));
        putDate(h + 44, today);

        // The tags threaded as a binary tree by name, in the order they were given.
        std::vector<int> left(m_tags.size(), 0), right(m_tags.size(), 0), parent(m_tags.size(), 0);
        // The first tag is the root, and each later one goes down from it, left for a smaller name
        // and right otherwise, until a side is free. Links are the index plus one, which is also
        // the slot number, so 0 can mean none. For B, A, C: left[0] = 2, right[0] = 3, and the
        // parent of both A and C is 1.
        for (size_t i = 1; i < m_tags.size(); ++i) {
            size_t at = 0;
            for (;;) {
                std::vector<int> &side = m_tags[i].name < m_tags[at].name ? left : right;
                if (side[at] == 0) {
                    side[at] = int(i) + 1;
                    parent[i] = int(at) + 1;
                    break;
                }
                at = size_t(side[at] - 1);
            }
        }

        std::vector<quint32> headerPages;
        for (size_t i = 0; i < m_tags.size(); ++i) {
            // The header block is reserved ahead of the tree, but filled after it, because the
            // root's page is known only once the tree is written.
            const quint32 headerPage = pageOf(file);
            headerPages.push_back(headerPage);
            file.append(kBlock, '\0');
            const quint32 root = writeTree(file, m_tags[i]);
            // Taken after writeTree(), whose appends can move the array; a pointer from before
            // would be stale.
            char *th = file.data() + qsizetype(headerPage) * kPage;
            const TagKeys &t = m_tags[i];
            const int group = groupLengthOf(t.keyLength);
            put32(th, root);
            th[8] = char(kTypeNormal);
            th[9] = t.expression.isNumeric() ? 'N' : 'C';
            put16(th + 12, t.keyLength);
            put16(th + 14, keysPerBlock(group));
            put16(th + 18, group);
            std::memcpy(th + kExpressionAt, t.expressionBytes.constData(), size_t(t.expressionBytes.size()));
        }
        // The page count of the whole file is known only now, which is why the tag headers and
        // slots are completed in a second loop.
        const quint32 pages = pageOf(file);
        put32(file.data() + 32, pages);
        for (size_t i = 0; i < m_tags.size(); ++i) {
            put32(file.data() + qsizetype(headerPages[i]) * kPage + 4, pages);
            char *slot = file.data() + kSlotTable + kSlotSize * qsizetype(i + 1);
            put32(slot, headerPages[i]);
            const QByteArray tagName = m_tags[i].name.toLatin1();
            // At most 10 bytes, so the name ends at byte 13 of the slot, before the flags at 15,
            // and a zero follows it.
            std::memcpy(slot + 4, tagName.constData(), size_t(tagName.size()));
            slot[15] = char(kTypeNormal);
            slot[16] = char(left[i]);
            slot[17] = char(right[i]);
            slot[18] = char(parent[i]);
            slot[19] = 2;
            slot[20] = m_tags[i].expression.isNumeric() ? 'N' : 'C';
        }
        return file;
    }

private:
    // The page at which the next appended block will start. It is exact because the file grows
    // from 2048 bytes in whole blocks of 1024.
    static quint32 pageOf(const QByteArray &file)
    {
        return quint32(file.size() / kPage);
    }

    struct NodeRef {
        quint32 page;
        quint32 last; // position (in the tag's entries) of the last key below it
    };

    // Splits `count` items into `parts` runs whose lengths differ by at most one.
    static std::vector<size_t> runs(size_t count, size_t parts)
    {
        // 130 entries in 3 parts give 44, 43 and 43, where filling blocks in turn would give 63,
        // 63 and 4. `parts` must not be 0; both callers ask for at least 1.
        std::vector<size_t> lengths(parts, count / parts);
        for (size_t i = 0; i < count % parts; ++i)
            ++lengths[i];
        return lengths;
    }

    // Appends the tag's tree, leaves first, and gives its root's page.
    static quint32 writeTree(QByteArray &file, const TagKeys &t)
    {
        const int group = groupLengthOf(t.keyLength);
        const size_t perBlock = size_t(keysPerBlock(group));
        const std::vector<quint32> order = t.order();

        std::vector<NodeRef> level;
        // Rounds up: 130 entries at 63 to a block need 192 / 63 = 3 leaves. With no entries there
        // is still one leaf with a count of 0, so a tag has a root even for an empty table.
        const size_t leaves = std::max<size_t>(1, (order.size() + perBlock - 1) / perBlock);
        size_t next = 0;
        for (size_t length : runs(order.size(), leaves)) {
            const quint32 page = pageOf(file);
            file.append(kBlock, '\0');
            char *b = file.data() + qsizetype(page) * kPage;
            put32(b, quint32(length));
            for (size_t k = 0; k < length; ++k) {
                const quint32 e = order[next + k];
                char *entry = b + 8 + qsizetype(k) * group;
                put32(entry, t.recnos[e]);
                const QByteArray key = t.keyAt(e);
                // The key is followed by zeros up to the entry's full length. The four bytes after
                // the last entry are left at zero too, and that zero is how the reader knows a
                // leaf.
                std::memcpy(entry + 4, key.constData(), size_t(key.size()));
            }
            // The 0 for an empty leaf is never used to fetch a key: such a leaf is the only block,
            // so no branch is built above it.
            level.push_back(NodeRef{page, length ? order[next + length - 1] : 0});
            next += length;
        }
        // Each round builds the branches above the current level until a single block is left. A
        // branch with n keys has n + 1 children, so it can take perBlock + 1 of them. With 63 keys
        // to a block, 65 leaves need (65 + 63) / 64 = 2 branches, with 33 and 32 children.
        while (level.size() > 1) {
            std::vector<NodeRef> up;
            size_t child = 0;
            for (size_t length : runs(level.size(), (level.size() + perBlock) / (perBlock + 1))) {
                const quint32 page = pageOf(file);
                file.append(kBlock, '\0');
                char *b = file.data() + qsizetype(page) * kPage;
                put32(b, quint32(length - 1));
                for (size_t k = 0; k + 1 < length; ++k) {
                    char *entry = b + 8 + qsizetype(k) * group;
                    put32(entry, level[child + k].page);
                    const QByteArray key = t.keyAt(level[child + k].last);
                    std::memcpy(entry + 4, key.constData(), size_t(key.size()));
                }
                // The rightmost child has no key of its own; its page goes where a leaf has its
                // zero. It cannot be taken for one, since tree blocks start after page 4. Its last
                // key is passed up as the last key of the whole branch.
                put32(b + 8 + qsizetype(length - 1) * group, level[child + length - 1].page);
                up.push_back(NodeRef{page, level[child + length - 1].last});
                child += length;
            }
            level = std::move(up);
        }
        return level.front().page;
    }

    QString m_path;
    std::vector<TagKeys> m_tags;
};

void writeFileBytes(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // The flush brings out errors of buffered writing, such as a full disk, while they can still
    // be reported. A file only partly written is removed before the exception leaves.
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(bytes) != bytes.size() || !f.flush()) {
        f.remove();
        throw EDbaseError(QStringLiteral("The index %1 could not be written").arg(native(path)));
    }
}

// Writes an index made in memory beside `target`; gives the file's name, which the caller
// places (or removes).
class MadeFile {
public:
    // If writing fails here the destructor does not run, as the object was never completed;
    // writeFileBytes() has removed the file itself by then.
    MadeFile(const QString &target, const QByteArray &bytes) : m_made(detail::pathBeside(target)), m_target(target)
    {
        writeFileBytes(m_made, bytes);
    }
    ~MadeFile()
    {
        if (!m_placed)
            QFile::remove(m_made);
    }
    void place()
    {
        detail::placeFile(m_made, m_target);
        // Set only after placeFile() has returned, so if that throws, the destructor still removes
        // the made file.
        m_placed = true;
    }

private:
    QString m_made, m_target;
    bool m_placed = false;
};

// Compares names only, without folder, extension or case: Uom.dbf and UOM.mdx belong together.
bool isOwnIndex(const QString &dbfPath, const QString &indexPath)
{
    return QFileInfo(dbfPath).completeBaseName().compare(QFileInfo(indexPath).completeBaseName(), Qt::CaseInsensitive) == 0;
}

// A null `tags` means that no index is written. Otherwise the keys are collected in the same pass
// that copies the records.
int pack(const QString &dbfPath, const QList<MdxTag> *tags)
{
    DbfTable source(dbfPath);
    DbfWriter out(dbfPath, source.fields(), source.languageDriver());
    out.setProductionIndex(source.productionIndex() || tags);
    std::optional<IndexBuilder> builder;
    if (tags)
        builder.emplace(dbfPath, source.fields(), source.codePage(), *tags);
    for (int recno = 1; recno <= source.recordCount(); ++recno) {
        const char *record = source.rawRecord(recno);
        if (record[0] == '*')
            continue;
        out.appendRaw(record);
        // The index needs the record's number in the new table, which is the count just after it
        // was appended. If record 2 is deleted, record 5 is indexed as 4.
        if (builder)
            builder->add(record, out.count());
    }
    std::optional<MadeFile> index;
    // The index is built and written out in full before out.finish(), so a failure in either step
    // throws while the old table is still there. Only the placing is left for after the table.
    if (builder)
        index.emplace(indexPathOf(dbfPath), builder->build(QFileInfo(dbfPath).completeBaseName()));
    out.finish();
    if (index)
        index->place();
    return out.count();
}

// ---------------------------------------------------------------- reading

class IndexReader {
public:
    IndexReader(const QString &path, const QByteArray &bytes) : m_path(path), m_bytes(bytes) {}

    MdxFile read()
    {
        // With these 2048 bytes present, the fixed header fields and all 48 slots can be read
        // without further checks.
        if (m_bytes.size() < kHeaderPages * kPage)
            throw EDbaseError(QStringLiteral("The index %1 is cut short in its header").arg(native(m_path)));
        if (m_bytes[0] != 2)
            throw EDbaseError(QStringLiteral("%1 is not a dBase IV index").arg(native(m_path)));
        const int pagesPerBlock = int(get16(m_bytes, 20));
        m_block = int(get16(m_bytes, 22));
        // From here on m_block is the file's own block size, between 512 and 16384 bytes, and the
        // later bounds checks use it instead of the writer's 1024.
        if (pagesPerBlock < 1 || pagesPerBlock > 32 || m_block != pagesPerBlock * kPage)
            fail(QStringLiteral("its blocks are %1 pages of %2 bytes").arg(pagesPerBlock).arg(m_block));
        if (quint8(m_bytes[25]) != kSlots || quint8(m_bytes[26]) != kSlotSize)
            fail(QStringLiteral("its tag table has %1 slots of %2 bytes").arg(quint8(m_bytes[25])).arg(quint8(m_bytes[26])));
        // Slot i + 1 belongs to tag i, so with at most 47 tags the last slot ends exactly at byte
        // 2048.
        const int tags = int(get16(m_bytes, 28));
        if (tags > kMaxTags)
            fail(QStringLiteral("it claims %1 tags").arg(tags));

        MdxFile out;
        int nameLength = 0;
        while (nameLength < 16 && m_bytes[4 + nameLength] != '\0')
            ++nameLength;
        out.dataName = QString::fromLatin1(m_bytes.constData() + 4, nameLength);
        out.production = m_bytes[24] == 1;
        for (int i = 0; i < tags; ++i)
            out.tags.push_back(readTag(kSlotTable + kSlotSize * (i + 1)));
        return out;
    }

private:
    [[noreturn]] void fail(const QString &what, bool cut = false) const
    {
        throw EDbaseError((cut ? QStringLiteral("The index %1 is cut short: %2") : QStringLiteral("The index %1 is damaged: %2"))
                              .arg(native(m_path), what));
    }

    // The offset of the block at `page`, which must lie whole in the file after the header.
    qsizetype blockAt(quint32 page, const QString &what) const
    {
        // Multiplied in 64 bits, because a damaged page number can be near 2^32 and the product
        // would overflow a smaller type.
        const qint64 at = qint64(page) * kPage;
        if (page < kHeaderPages)
            fail(QStringLiteral("%1 points into the header (page %2)").arg(what).arg(page));
        // A block that starts inside the file or exactly at its end is taken as a sign of a
        // shortened file; one that starts farther out as damage. In a file of 6144 bytes, page 12
        // is reported as cut short and page 13 as damaged.
        if (at + m_block > m_bytes.size())
            fail(QStringLiteral("%1 points past the end (page %2)").arg(what).arg(page), at < m_bytes.size() || at == m_bytes.size());
        return qsizetype(at);
    }

    MdxTagInfo readTag(int slot)
    {
        MdxTagInfo tag;
        int nameLength = 0;
        while (nameLength < 11 && m_bytes[slot + 4 + nameLength] != '\0')
            ++nameLength;
        for (int k = 0; k < nameLength; ++k) {
            const uchar c = uchar(m_bytes[slot + 4 + k]);
            if (c <= 0x20 || c >= 0x7F)
                fail(QStringLiteral("a tag has no proper name"));
        }
        tag.name = QString::fromLatin1(m_bytes.constData() + slot + 4, nameLength);
        if (tag.name.isEmpty())
            fail(QStringLiteral("a tag has no name"));
        // The whole header block is known to be in the file after this, which covers the fields
        // read below and the expression's 220 bytes.
        const qsizetype th = blockAt(get32(m_bytes, slot), QStringLiteral("the tag %1").arg(tag.name));
        tag.keyType = m_bytes[th + 9];
        if (tag.keyType != 'C' && tag.keyType != 'N' && tag.keyType != 'D')
            fail(QStringLiteral("the tag %1 has keys of kind %2").arg(tag.name).arg(int(quint8(tag.keyType))));
        const quint8 format = quint8(m_bytes[th + 8]);
        tag.descending = format & 0x08;
        tag.unique = format & 0x40;
        tag.keyLength = int(get16(m_bytes, th + 12));
        const int perBlock = int(get16(m_bytes, th + 14));
        const int group = int(get16(m_bytes, th + 18));
        const bool lengthOk = tag.keyType == 'C' ? tag.keyLength >= 1 && tag.keyLength <= 240
                                                 : tag.keyLength == (tag.keyType == 'N' ? kNumericKey : 8);
        // The last condition is what lets walk() check only the count: with count <= perBlock, the
        // entries and the number after them stay inside the block. It is computed in 64 bits since
        // both factors can reach 65535.
        if (!lengthOk || group < tag.keyLength + 4 || perBlock < 1 || 12 + qint64(perBlock) * group > m_block)
            fail(QStringLiteral("the tag %1 has keys of %2 bytes in entries of %3, %4 to a block")
                     .arg(tag.name)
                     .arg(tag.keyLength)
                     .arg(group)
                     .arg(perBlock));
        int exprLength = 0;
        while (exprLength < kExpressionRoom && m_bytes[th + kExpressionAt + exprLength] != '\0')
            ++exprLength;
        tag.expression = QString::fromLatin1(m_bytes.constData() + th + kExpressionAt, exprLength);

        // Both belong to one tree and are cleared for each tag; a leaf depth kept from the tag
        // before would make a tree of another height look damaged.
        m_visited.clear();
        m_leafDepth = -1;
        walk(tag, get32(m_bytes, th), 0, perBlock, group);
        return tag;
    }

    // Visits the tree from left to right and appends the leaf entries as it meets them, so they
    // come out in the tree's order. The keys in branches are skipped, as they only repeat the last
    // keys of the blocks below.
    void walk(MdxTagInfo &tag, quint32 page, int depth, int perBlock, int group)
    {
        if (depth > kMaxDepth)
            fail(QStringLiteral("the tree of the tag %1 is too deep").arg(tag.name));
        // Stops a tree whose pages lead back to one already seen, which would otherwise be read
        // again and again; the depth limit above bounds the recursion.
        if (!m_visited.insert(page).second)
            fail(QStringLiteral("the tree of the tag %1 comes back to page %2").arg(tag.name).arg(page));
        const qsizetype b = blockAt(page, QStringLiteral("the tree of the tag %1").arg(tag.name));
        const quint32 count = get32(m_bytes, b);
        if (count > quint32(perBlock))
            fail(QStringLiteral("a block of the tag %1 claims %2 keys").arg(tag.name).arg(count));
        // This number decides the kind of block. With 3 entries of 16 bytes it is at byte 8 + 48 =
        // 56: zero makes a leaf, anything else is the page of the rightmost child.
        const quint32 after = get32(m_bytes, b + 8 + qsizetype(count) * group);
        if (after == 0) {
            if (m_leafDepth >= 0 && m_leafDepth != depth)
                fail(QStringLiteral("the leaves of the tag %1 are not all at one depth").arg(tag.name));
            m_leafDepth = depth;
            for (quint32 k = 0; k < count; ++k) {
                const qsizetype e = b + 8 + qsizetype(k) * group;
                const quint32 recno = get32(m_bytes, e);
                if (recno == 0)
                    fail(QStringLiteral("the tag %1 names record 0").arg(tag.name));
                tag.entries.push_back(MdxEntry{m_bytes.mid(e + 4, tag.keyLength), recno});
            }
            return;
        }
        for (quint32 k = 0; k < count; ++k)
            walk(tag, get32(m_bytes, b + 8 + qsizetype(k) * group), depth + 1, perBlock, group);
        // The rightmost child is walked last because its keys follow those of the children before
        // it.
        walk(tag, after, depth + 1, perBlock, group);
    }

    QString m_path;
    // A reference, so the caller's bytes must outlive the reader. readIndex() ensures this by
    // using the reader within a single expression.
    const QByteArray &m_bytes;
    int m_block = kBlock;
    std::unordered_set<quint32> m_visited;
    int m_leafDepth = -1;
};

} // namespace

// Only the last extension is removed, so stock.old.dbf gives stock.old.mdx. A given `indexName` is
// used as it is and must come without the extension.
QString indexPathOf(const QString &dbfPath, const QString &indexName)
{
    const QFileInfo fi(dbfPath);
    const QString base = indexName.isEmpty() ? fi.completeBaseName() : indexName;
    return detail::existingOrNew(fi.dir().filePath(base + QStringLiteral(".mdx")));
}

namespace {

// Deleted records are not skipped and the numbers are the table's own, unlike in pack(). `dbfPath`
// serves the error messages here, while `tableName` is what the index header records.
void placeIndex(DbfTable &table, const QString &dbfPath, const QList<MdxTag> &tags, const QString &indexPath,
                const QString &tableName)
{
    IndexBuilder builder(dbfPath, table.fields(), table.codePage(), tags);
    for (int recno = 1; recno <= table.recordCount(); ++recno)
        builder.add(table.rawRecord(recno), recno);
    MadeFile made(indexPath, builder.build(tableName));
    made.place();
}

} // namespace

void writeIndex(const QString &dbfPath, const QList<MdxTag> &tags, const QString &indexName)
{
    DbfTable table(dbfPath);
    const QString path = indexPathOf(dbfPath, indexName);
    placeIndex(table, dbfPath, tags, path, QFileInfo(dbfPath).completeBaseName());
    // The table's header is changed only after the index is in place, so a failure before that
    // does not leave it announcing an index that was not written.
    if (isOwnIndex(dbfPath, path) && !table.productionIndex())
        setProductionIndexFlag(dbfPath, true);
}

void writeIndexFile(const QString &dbfPath, const QList<MdxTag> &tags, const QString &indexPath, const QString &tableName)
{
    DbfTable table(dbfPath);
    placeIndex(table, dbfPath, tags, indexPath, tableName);
}

int packTable(const QString &dbfPath)
{
    return pack(dbfPath, nullptr);
}

// An empty list differs from no list: it reaches IndexBuilder, which refuses an index with no
// tags.
int packTable(const QString &dbfPath, const QList<MdxTag> &tags)
{
    return pack(dbfPath, &tags);
}

// For 123.45 the text is 1.2345e+02, so the digits are 12345 and the power is 3. The key begins 37
// 15 12 34 50: 0x34 + 3, then 5 << 2 with bit 0 set, then the digits in pairs. For -123.45 the
// second byte is 95.
QByteArray numericKeyBytes(double value)
{
    if (!std::isfinite(value))
        throw EDbaseError(QStringLiteral("%1 cannot be an index key").arg(value));
    QByteArray key(kNumericKey, '\0');
    key[0] = 0x34;
    key[1] = 0x01;
    // Zero has no digits at all, so it is returned before the general path, which would count its
    // single 0 as one. Negative zero takes this way too and gets the same key.
    if (value == 0)
        return key;
    // The shortest digits that give the value back, and the power of ten of the first.
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, std::fabs(value), std::chars_format::scientific);
    const std::string_view text(buf, size_t(r.ptr - buf));
    const size_t e = text.find('e');
    std::string digits;
    for (size_t i = 0; i < e; ++i)
        if (text[i] != '.')
            digits += text[i];
    while (digits.size() > 1 && digits.back() == '0')
        digits.pop_back();
    int exponent = 0;
    // from_chars does not accept a leading plus sign, so it is stepped over; a minus is read as
    // part of the number.
    std::from_chars(text.data() + e + 1 + (text[e + 1] == '+' ? 1 : 0), text.data() + text.size(), exponent);
    const int power = exponent + 1; // value = 0.ddd x 10^power
    // The first byte limits the power to -52 through 203, which admits sizes from 1e-53 up to just
    // below 1e203.
    if (0x34 + power < 0 || 0x34 + power > 0xFF || digits.size() > 20)
        throw EDbaseError(QStringLiteral("%1 cannot be an index key").arg(value));
    key[0] = char(0x34 + power);
    key[1] = char((int(digits.size()) << 2) | 0x01 | (value < 0 ? 0x80 : 0));
    for (size_t i = 0; i < digits.size(); ++i) {
        const int d = digits[i] - '0';
        key[qsizetype(2 + i / 2)] = char(key[qsizetype(2 + i / 2)] | (i % 2 == 0 ? d << 4 : d));
    }
    return key;
}

// Rebuilds the decimal text and parses it, so 37 15 12 34 50 becomes 0.12345e3, or 123.45. A key
// shorter than 12 bytes gives 0 instead of an error.
double numericKeyValue(const QByteArray &key)
{
    if (key.size() < kNumericKey)
        return 0;
    const int power = int(quint8(key[0])) - 0x34;
    // Five bits could claim 31 digits; the limit of 20 keeps the last byte read at 2 + 19 / 2 =
    // 11, the end of the key.
    const int count = std::min((quint8(key[1]) >> 2) & 0x1F, 20);
    std::string text = "0.";
    for (int i = 0; i < count; ++i) {
        const quint8 b = quint8(key[2 + i / 2]);
        text += char('0' + (i % 2 == 0 ? b >> 4 : b & 0x0F));
    }
    text += 'e' + std::to_string(power);
    double v = 0;
    std::from_chars(text.data(), text.data() + text.size(), v);
    return (quint8(key[1]) & 0x80) ? -v : v;
}

MdxFile readIndex(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw EDbaseError(QStringLiteral("The index %1 cannot be read").arg(native(path)));
    return readIndex(path, f.readAll());
}

MdxFile readIndex(const QString &path, const QByteArray &bytes)
{
    return IndexReader(path, bytes).read();
}

} // namespace orv::dbase
