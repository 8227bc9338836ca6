#pragma once
// A table held in memory: declared fields and indexes, the rows gone when it closes. It is
// a dataset like a table file (states, navigation, indexes, key search, ranges, filters,
// locate, master-detail); queries read it together with table files (Query::addDataSet),
// and it is saved to and loaded from its text form (TableText.h).

#include "platform/db/MemoryDataSet.h"

#include <functional>
#include <memory>

class QIODevice;

namespace orv::db {

class MemTable : public MemoryDataSet {
    Q_OBJECT
public:
    explicit MemTable(QObject *parent = nullptr);
    ~MemTable() override;

    // The declared fields and indexes; they change only while the table is closed.
    const TableDef &fieldDefs() const { return m_declared; }
    void setFieldDefs(const TableDef &def);
    void addField(const QString &name, FieldType type, int size = 0, bool required = false);
    void addIndex(const IndexDef &index);

    // Deletes every row.
    void emptyTable();
    // Appends the rows that `source` shows, field by field of the same name (a pending
    // edit of the source is not among them). With
    // `copyStructure` the table first takes the source's fields (name, type, size,
    // required; no indexes) and reopens empty.
    void loadFromDataSet(DataSet &source, bool copyStructure);
    // Puts the rows in the order of the fields named ("Name;Zip"); later appends go last.
    void sortOn(const QString &fieldNames, bool caseInsensitive = false);

    // The compression hooks. Each turns the whole of `source` into `destination`, both
    // rewound first (the routines of platform/lzh/LhcStream.h fit as they are).
    // - onCompressSave: a save writes the text form into memory and this writes it to the
    //   real destination;
    // - onDecompressLoad: a load hands the whole source to this and reads the text that
    //   it gives, so that a load of anything else fails with the hook's error;
    // - onCompressBlobStream: a blob or memo value is handed to this when it is stored
    //   into its record (added, changed, loaded), and sits in memory in the form it gives;
    // - onDecompressBlobStream: and to this when it is read from its record, so that the
    //   fields, queries and the saved text see the plain value.
    // The blob hooks work as a pair: a table with only one of them keeps its blob values
    // plain, since a value packed by the one could not be read back without the other
    // (and the saved text always holds the plain bytes). Attach them while the table has
    // no rows. A text that goes through a save or load hook is in Windows-1252
    // (TableText.h).
    using StreamHook = std::function<void(QIODevice &source, QIODevice &destination)>;
    StreamHook onCompressSave;
    StreamHook onDecompressLoad;
    StreamHook onCompressBlobStream;
    StreamHook onDecompressBlobStream;

protected:
    TableDef doOpen() override;
    void doClose() override;
    RowId doInsert(Record &values) override;
    void doUpdate(RowId row, const Record &before, Record &values) override;
    void doFetch(const std::vector<RowId> &rows, std::unordered_map<RowId, Record> &out) override;

private:
    bool packsBlobs() const { return onCompressBlobStream && onDecompressBlobStream; }
    // The blob and memo values of a record in the form they sit in memory, and back.
    QVariant packedValue(int field, const QVariant &value) const;
    Record packed(Record rec) const;
    Record unpacked(Record rec) const;
    // The record of a row as the fields see it.
    Record plainRecord(RowId row) const { return unpacked(m_rows.at(row)); }

    // The key parts of each primary or unique index.
    std::vector<std::vector<KeyPart>> uniqueIndexKeys() const;
    // The keys of those indexes over the rows held, for adding many rows.
    using LoadKeys = std::vector<std::unique_ptr<UniqueKeys>>;
    LoadKeys loadKeys() const;
    // Adds a row as it comes from outside (a copy, a loaded text): the autoincrement
    // value is kept and the counter follows it; `keys` (from loadKeys) check it and take
    // it in.
    void appendLoaded(Record rec, const LoadKeys &keys);
    void takeAutoinc(Record &values);
    void checkUnique(const Record &values, RowId self) const;

    TableDef m_declared;
    std::vector<int> m_autoincFields;
    qint64 m_autoinc = 0;

    friend void saveTableText(MemTable &table, QIODevice &out, int flags);
    friend void loadTableText(MemTable &table, QIODevice &in);
};

} // namespace orv::db
