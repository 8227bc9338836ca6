#pragma once
// A dataset: rows in an order, one of them current, read and changed through fields.
// The storage (a table file, a memory table, a query result) is supplied by a subclass
// through the protected storage operations; navigation, states, editing, events, filters,
// key search, ranges, locate, master-detail links and calculated and lookup fields are
// the same for every kind of dataset.

#include "platform/db/Field.h"
#include "platform/db/FieldTypes.h"

#include <QObject>
#include <QVariantList>

#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace orv::db {

class FilterExpr;
struct FilterOptions;

enum class DataSetState { Inactive, Browse, Edit, Insert, CalcFields };

using RowId = qint64;

// A position that survives navigation and refreshes: the row it names.
struct Bookmark {
    RowId row = -1;
    bool isValid() const { return row >= 0; }
    bool operator==(const Bookmark &) const = default;
};

struct LocateOptions {
    bool caseInsensitive = false;
    bool partialKey = false; // a text value matches texts that begin with it
};

// One row's values: the data fields, in the order of the dataset's definition.
using Record = std::vector<QVariant>;

// A row read from the storage whose fields are not converted yet: a search reads whole
// rows, most of whose fields nobody looks at before the next search.
class PendingRecord {
public:
    virtual ~PendingRecord() = default;
    virtual QVariant value(int field) const = 0;
};

// The order and selection in which a dataset reads its rows.
struct KeyPart {
    int field;              // index of the data field
    bool caseInsensitive = false;
    bool descending = false;
};

struct RowSelection {
    std::vector<KeyPart> order;   // empty: the storage's natural order (insertion order)
    // Range on the leading key parts; each side compares as a tuple on as many parts as
    // it has values. Empty sides do not limit.
    QVariantList rangeStart, rangeEnd;
    std::shared_ptr<const FilterExpr> filter; // the filter text, when filtered
    const FilterOptions *filterOptions = nullptr;
    bool none = false; // selects no row (a detail whose master has no row)

    // A range whose two ends are one key (a master's key): the rows whose leading key
    // parts equal it, a blank part matching a blank field.
    bool isKeyRange() const { return !rangeStart.isEmpty() && rangeStart == rangeEnd; }
    // The key parts that `values` (an end of the range) stands for, each with its value
    // converted to its field's type.
    std::vector<std::pair<KeyPart, QVariant>> keyValues(const QVariantList &values, const TableDef &def) const
    {
        std::vector<std::pair<KeyPart, QVariant>> out;
        for (int i = 0; i < values.size() && size_t(i) < order.size(); ++i) {
            const FieldDef &d = def.fields[order[size_t(i)].field];
            out.emplace_back(order[size_t(i)], convertValue(values[i], d.type, d.size, d.name));
        }
        return out;
    }
    // The key parts of a search on `fields` (find nearest): a part that is the order's own
    // field keeps its direction.
    std::vector<KeyPart> searchParts(const std::vector<int> &fields, bool caseInsensitive) const
    {
        std::vector<KeyPart> parts;
        for (size_t i = 0; i < fields.size(); ++i)
            parts.push_back(KeyPart{fields[i], caseInsensitive,
                                    i < order.size() && order[i].field == fields[i] && order[i].descending});
        return parts;
    }
};

class DataSet : public QObject {
    Q_OBJECT
public:
    explicit DataSet(QObject *parent = nullptr);
    ~DataSet() override;

    // ---- life cycle and state ----
    void open();
    void close();
    bool active() const { return m_state != DataSetState::Inactive; }
    void setActive(bool a) { a ? open() : close(); }
    DataSetState state() const { return m_state; }
    bool readOnly() const { return m_readOnly; }
    void setReadOnly(bool r);
    // True when changes can be made (open, not read-only).
    virtual bool canModify() const;
    // A name for messages: the table name, or what the subclass calls itself.
    virtual QString displayName() const;

    // ---- fields ----
    const TableDef &definition() const { return m_def; }
    int fieldCount() const { return int(m_fields.size()); }
    Field *field(int i) const;        // in field-list order
    Field *findField(const QString &name) const; // case-insensitive; nullptr when absent
    Field *findField(QLatin1String name) const;
    Field *fieldByName(const QString &name) const; // throws when absent
    QList<Field *> fieldList() const;
    // Calculated and lookup fields are added before the dataset opens and are kept
    // across close and open.
    void addCalculatedField(const QString &name, FieldType type, int size = 0);
    // A cached lookup reads the lookup dataset once into a table of its keys and answers
    // from that until the lookup dataset changes, closes or opens, or this one refreshes:
    // for lookups into a result that every row of a large table asks.
    void addLookupField(const QString &name, FieldType type, int size, const QString &keyFields,
                          DataSet *lookupDataSet, const QString &lookupKeyFields,
                          const QString &lookupResultField, bool cached = false);
    void moveField(Field *f, int newIndex);

    // ---- navigation ----
    void first();
    void last();
    void next();
    void prior();
    int moveBy(int distance); // returns how far it moved
    bool eof() const { return m_eof; }
    bool bof() const { return m_bof; }
    bool isEmpty();
    int recordCount();
    int recNo();      // 1-based; 0 when there is no current record
    void setRecNo(int recNo);
    Bookmark bookmark() const;
    void gotoBookmark(const Bookmark &b);
    bool bookmarkValid(const Bookmark &b);
    // Re-reads the rows, keeping the current row when it still exists.
    void refresh();

    // ---- editing ----
    void edit();
    void append();
    void insert();
    void post();
    void cancel();
    void deleteRecord();
    // Posts a pending change that the user made, cancels an untouched one.
    void checkBrowseMode();
    bool modified() const { return m_modified; }

    // ---- attached controls ----
    void disableControls();
    void enableControls();
    bool controlsDisabled() const { return m_disableCount > 0; }

    // ---- reading rows without moving (for grids) ----
    // The bookmark of the row at 0-based position `pos` of the dataset's order; an invalid
    // bookmark when there is no row there. Does not move and reads no record.
    Bookmark bookmarkAt(int pos);
    // The rows at positions [from, from + count) of the dataset's order, read from the
    // storage in one go, without moving the current row, without events and without the
    // read cache. Each record holds the data fields in definition order, then the
    // calculated and lookup fields (at definition().fields.size() + Field::slot()),
    // computed as for the current row. Positions past the end are left out; a row deleted
    // under the dataset comes back blank.
    std::vector<Record> recordsAt(int from, int count);

    // ---- index, key search and ranges ----
    // The active index by name; empty selects the primary index. Names ignore case.
    const QString &indexName() const { return m_indexName; }
    void setIndexName(const QString &name);
    // The active index given as field names ("Name;Zip") instead of an index name.
    void setIndexFieldNames(const QString &names);
    QStringList indexFieldNames() const; // the fields of the active order
    // Finds the row whose leading key fields equal `key` (as many as given); moves to it.
    bool findKey(const QVariantList &key);
    // Moves to the first row whose key is at or after `key`; texts may be partial.
    void findNearest(const QVariantList &key);
    void setRange(const QVariantList &start, const QVariantList &end);
    void cancelRange();
    bool hasRange() const { return !m_rangeStart.isEmpty() || !m_rangeEnd.isEmpty(); }

    // ---- filters ----
    void setFilter(const QString &text);
    const QString &filter() const { return m_filterText; }
    void setFiltered(bool f);
    bool filtered() const { return m_filtered; }
    void setFilterCaseInsensitive(bool ci);
    void setFilterNoPartialCompare(bool np);
    // A record filter in code, applied while filtered together with the filter text.
    void setFilterRecord(std::function<bool(DataSet &)> accept);

    // ---- locate and lookup ----
    // Key fields are separated by ';' ("Area;Unique;Scope"); one value per field.
    bool locate(const QString &keyFields, const QVariantList &values, LocateOptions options = {});
    // The values of `resultFields` (';'-separated) of the first matching row, without
    // moving; a null QVariant when no row matches. Several result fields give a list.
    QVariant lookup(const QString &keyFields, const QVariantList &values, const QString &resultFields);

    // ---- master-detail ----
    // Shows only the rows whose leading active-index fields equal `masterFields` of the
    // master's current row, following the master as it moves. New rows take those values.
    void setMasterSource(DataSet *master, const QString &masterFields);
    DataSet *masterSource() const { return m_master; }

    // ---- events (one handler each, as the forms set them) ----
    std::function<void(DataSet &)> beforeOpen, afterOpen, beforeClose, afterClose;
    std::function<void(DataSet &)> beforePost, afterPost, beforeEdit, afterEdit;
    std::function<void(DataSet &)> beforeInsert, afterInsert, onNewRecord;
    std::function<void(DataSet &)> beforeDelete, afterDelete, beforeCancel, afterCancel;
    std::function<void(DataSet &)> beforeScroll, afterScroll;
    std::function<void(DataSet &)> onCalcFields;

    // ---- used by fields ----
    QVariant fieldValue(const Field *f) const;
    void setFieldValue(Field *f, const QVariant &v);

signals:
    // For attached controls; not sent while controls are disabled (enableControls sends
    // dataSetChanged).
    void stateChanged();
    void dataSetChanged();            // the rows or the whole current record changed
    void dataSetScrolled();           // another row became current
    void recordChanged(orv::db::Field *field); // one field of the current record changed
    void updateRecordRequested();     // controls must write what the user typed (before post)
    void checkBrowseModeRequested();

protected:
    // ---- storage operations, supplied by the subclass ----
    // Opens the storage and gives the data fields' definition (fields and indexes).
    virtual TableDef doOpen() = 0;
    virtual void doClose() = 0;
    // The row ids in the order and selection given.
    virtual std::vector<RowId> doSelect(const RowSelection &sel) = 0;
    // Reads rows; a row that no longer exists is left out of `out`.
    virtual void doFetch(const std::vector<RowId> &rows, std::unordered_map<RowId, Record> &out) = 0;
    // True when a selection without range, filter or master holds every stored row.
    virtual bool selectsEveryStoredRow() const { return false; }
    // Writes; each returns when the change is durable.
    virtual RowId doInsert(Record &values) = 0; // fills values given by the storage
    virtual void doUpdate(RowId row, const Record &before, Record &values) = 0;
    virtual void doDelete(RowId row) = 0;
    // Called before a row enters edit (to lock it) and after it leaves edit.
    virtual void doBeginEdit(RowId row) { Q_UNUSED(row); }
    virtual void doEndEdit(RowId row) { Q_UNUSED(row); }
    // The first row of the selection `sel` (with its range and filter) that also matches
    // `where` on the given fields; the base implementation scans.
    virtual std::optional<RowId> doFindFirst(const RowSelection &sel, const std::vector<int> &fields,
                                             const QVariantList &values, LocateOptions options,
                                             bool nearest);

    // A storage that can tell whether rows are still stored as it gave them gives the rows
    // of each doFetch an epoch: while the epoch stays the same, nothing but this dataset's
    // own posts (rows it then holds as posted, not as read) has changed the storage. None
    // when it cannot tell.
    virtual std::optional<quint64> doFetchedEpoch() const { return std::nullopt; }
    // Reads `row` again as an edit starts. `heldEpoch` is given when the dataset holds the
    // row as the storage gave it at that epoch: a storage that finds the epoch unchanged
    // may answer Held without converting the fields again. Otherwise the stored record
    // goes to `out` (Read), or the row is no longer there (Gone).
    enum class Reread { Gone, Held, Read };
    virtual Reread doReread(RowId row, std::optional<quint64> heldEpoch, Record &out);

    // A storage that reads a whole row while searching for it hands the row over here, so
    // that moving to it reads nothing more; its fields are converted when first read.
    void keepFetched(RowId row, std::unique_ptr<const PendingRecord> rec);
    // The required, minimum and maximum checks of the definition; throws on the first failing field.
    void validate(const Record &rec) const;
    // Subclasses call this when their storage changed under the dataset (reopened).
    void resetCursor();
    // The definition of the active index (empty order for natural order).
    std::vector<KeyPart> activeOrder() const;
    RowSelection currentSelection() const;
    void checkActive() const;
    // Whether a record matches `values` on `fields` with `options` (for generic scans).
    static bool matches(const Record &rec, const std::vector<int> &fields, const QVariantList &values,
                        const TableDef &def, LocateOptions options);
    std::vector<int> resolveFieldList(const QString &names) const;

private:
    void ensureOrder();
    void loadCurrent();
    const Record *currentRecord() const;
    // Converts the current row's fields that a search left unconverted (before anything
    // but a field read uses the current record).
    void settleCurrent() const;
    void computeCalcFields();
    void setPosition(int pos);
    void notifyScroll();
    void notify(void (DataSet::*signal)());
    void buildFields();
    void applyDefaults(Record &rec) const;
    bool predicateAccepts(const Record &rec);
    void applyMasterRange();
    std::vector<RowId> selectRows();
    std::optional<RowId> scanFor(const std::vector<RowId> &ids, const std::vector<int> &fields,
                                 const QVariantList &values, LocateOptions options, bool nearest);
    void selectionChanged();
    std::optional<RowId> findFirst(const std::vector<int> &fields, const QVariantList &values,
                                   LocateOptions options, bool nearest);
    int positionOf(RowId row);
    // Makes `row` current (scroll events included); false when it is not in the order.
    bool moveToRow(RowId row);
    QVariantList convertKeyValues(const std::vector<int> &fields, const QVariantList &values) const;
    void fetchAround(int pos);
    // The read cache emptied or one row of it dropped or written over with values that were
    // not read from the storage (see m_heldAsRead).
    void clearCache();
    void cacheRecord(RowId row, const Record &record);
    void forgetHeld(RowId row);
    // Rows just read into the cache: held as read at the storage's epoch, when it gives one.
    void noteFetched(const std::vector<RowId> &rows);

    TableDef m_def;
    std::vector<std::unique_ptr<Field>> m_ownedFields;
    std::vector<Field *> m_fields;                   // field-list order
    std::vector<FieldDef> m_calcDefs;                // calculated and lookup fields kept across opens
    struct CalcSpec { FieldKind kind; DataSet *lookup; QString keyFields, lookupKeys, result; int index; bool cached = false; };
    std::vector<CalcSpec> m_calcSpecs;
    // The key-to-result tables of the cached lookups, by spec index; empty until used. A
    // lookup on one integer field (a claim id, the usual case) is keyed by the number:
    // building text keys for a whole table of claims cost more than the rest of a start.
    struct LookupCache {
        bool integral = false;
        std::unordered_map<qint64, QVariant> byNumber;
        std::unordered_map<QString, QVariant> byText;
    };
    std::unordered_map<size_t, LookupCache> m_lookupCaches;
    QVariant cachedLookup(size_t spec, const QVariantList &keys);
    std::vector<std::pair<QString, int>> m_fieldOrderHints;

    DataSetState m_state = DataSetState::Inactive;
    bool m_readOnly = false;
    bool m_eof = true, m_bof = true;
    bool m_modified = false;
    int m_disableCount = 0;
    bool m_pendingChange = false;

    std::vector<RowId> m_order;
    bool m_orderDirty = false;
    // The current row belongs to the order still to be read: it is still stored and the
    // selection holds every stored row.
    bool currentRowInDirtyOrder();
    // Row -> position for a large order, built when first needed and dropped with the
    // order. Row ids lie close together as a table gives them: then the position of row
    // `m_positionBase + i` is at [i] of a plain table (-1: not in the order); ids spread
    // wider get (row, position) pairs sorted by row instead. Either takes a fraction of a
    // hash map's memory over a million rows.
    std::vector<qint32> m_densePositions;
    std::vector<std::pair<RowId, qint32>> m_sparsePositions;
    RowId m_positionBase = 0;
    void forgetPositions();
    int m_lastFetch = -1;
    int m_pos = -1;          // index into m_order; -1 when there is no current row
    RowId m_currentRow = -1; // survives order reloads
    std::unordered_map<RowId, Record> m_cache;
    // The cached rows that hold the stored record as the storage gave it at m_heldEpoch:
    // an edit of one of them need not convert its fields again while the epoch holds.
    std::unordered_set<RowId> m_heldAsRead;
    std::optional<quint64> m_heldEpoch;
    mutable Record m_current; // the current row's values (browse) or the edit buffer
    RowId m_foundRow = -1;    // the row a search read whole (see keepFetched), until the next load
    std::unique_ptr<const PendingRecord> m_found;
    // The found row that became current: the fields of m_current still marked in
    // m_unconverted are made from it when read (see settleCurrent).
    mutable std::unique_ptr<const PendingRecord> m_pending;
    mutable std::vector<bool> m_unconverted;
    std::vector<QVariant> m_calcValues;
    bool m_inCalc = false;

    QString m_indexName;
    QStringList m_indexFieldNames;
    QVariantList m_rangeStart, m_rangeEnd;
    QString m_filterText;
    bool m_filtered = false;
    std::unique_ptr<FilterOptions> m_filterOptions;
    std::shared_ptr<const FilterExpr> m_filterExpr;
    std::function<bool(DataSet &)> m_filterRecord;
    DataSet *m_master = nullptr;
    QString m_masterFields;
    bool m_masterNoRow = false;
    QMetaObject::Connection m_masterScroll, m_masterChange, m_masterClose;
};

// Splits "A;B;C" into names.
QStringList splitFieldNames(const QString &names);

} // namespace orv::db
