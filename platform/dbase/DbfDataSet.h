#pragma once
// A dataset over a dBase table: the engine's dataset interface (navigation, filters such
// as "ESTID=12", locate, key search on field lists, edit, append, post, delete) on the live
// records of a ".dbf", in file order. Every post and every delete is written to the file
// when it returns. As a memory dataset it can be named to the engine's SQL
// (Query::addDataSet), so that queries such as "SELECT MAX(Claim.CLAIMID) ... FROM
// CB_Claims Claim" run over it.
//
// The table's production index is not kept up to date: the handheld program's indexes are
// written anew by a pack (MdxIndex.h) before the table goes back.

#include "platform/db/MemoryDataSet.h"

#include <memory>

namespace orv::dbase {

class DbfTable;

class DbfDataSet : public orv::db::MemoryDataSet {
    Q_OBJECT
public:
    explicit DbfDataSet(QObject *parent = nullptr);
    explicit DbfDataSet(const QString &path, QObject *parent = nullptr);
    ~DbfDataSet() override;

    // The ".dbf" file; it changes only while the dataset is closed.
    const QString &fileName() const { return m_path; }
    void setFileName(const QString &path);

    QString displayName() const override;

protected:
    orv::db::TableDef doOpen() override;
    void doClose() override;
    orv::db::RowId doInsert(orv::db::Record &values) override;
    void doUpdate(orv::db::RowId row, const orv::db::Record &before, orv::db::Record &values) override;
    void doDelete(orv::db::RowId row) override;

private:
    QString m_path;
    std::unique_ptr<DbfTable> m_table;
};

} // namespace orv::dbase
