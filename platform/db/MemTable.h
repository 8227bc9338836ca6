#pragma once
// A table held in memory: declared fields and indexes, the rows gone when it closes. It is
// a dataset like a table file (states, navigation, indexes, key search, ranges, filters,
// locate, master-detail); queries read it together with table files (Query::addDataSet),
// and it is saved to and loaded from its text form (TableText.h).

#include "platform/db/MemoryDataSet.h"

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

protected:
    TableDef doOpen() override;
    void doClose() override;
    RowId doInsert(Record &values) override;
    void doUpdate(RowId row, const Record &before, Record &values) override;

private:
    // Adds a row as it comes from outside (a copy, a loaded text): the autoincrement
    // value is kept and the counter follows it.
    void appendLoaded(Record rec);
    void takeAutoinc(Record &values);
    void checkUnique(const Record &values, RowId self) const;

    TableDef m_declared;
    std::vector<int> m_autoincFields;
    qint64 m_autoinc = 0;

    friend void saveTableText(MemTable &table, QIODevice &out, int flags);
    friend void loadTableText(MemTable &table, QIODevice &in);
};

} // namespace orv::db
