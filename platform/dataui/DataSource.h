#pragma once
// A data source links one dataset to the controls of a form: field links, grids and
// lookup combos listen to it instead of to the dataset, so that a form can switch a whole
// group of controls to another dataset, or switch them off, in one place. The form hooks
// its own handlers to dataChange, stateChange and updateData.

#include "platform/db/DataSet.h"

#include <QObject>
#include <QPointer>

#include <functional>

namespace orv::dataui {

class DataSource : public QObject {
    Q_OBJECT
public:
    explicit DataSource(QObject *parent = nullptr);
    explicit DataSource(db::DataSet *dataSet, QObject *parent = nullptr);

    db::DataSet *dataSet() const { return m_dataSet; }
    void setDataSet(db::DataSet *dataSet);

    // A disabled source shows its controls blank and read-only.
    bool enabled() const { return m_enabled; }
    void setEnabled(bool enabled);

    // When set (the default), a control that the user changes puts the dataset into edit.
    bool autoEdit() const { return m_autoEdit; }
    void setAutoEdit(bool autoEdit) { m_autoEdit = autoEdit; }

    // The dataset's state as the controls see it: Inactive without a dataset, while the
    // source is disabled or while the dataset is closed.
    db::DataSetState state() const;
    bool active() const { return state() != db::DataSetState::Inactive; }
    bool editing() const;
    // Whether the controls may change the dataset (open, modifiable, source enabled).
    bool canModify() const;

    // Puts the dataset into edit for a control that the user changed: only when autoEdit
    // is set and the dataset can be modified. Returns whether the dataset is now in edit
    // or insert. Database errors (a row locked elsewhere) are thrown.
    bool edit();

signals:
    // For the attached controls, in this order where several apply.
    void stateChanged();
    void dataSetChanged();           // the rows or the whole current record changed
    void dataSetScrolled();          // another row became current
    void recordChanged(orv::db::Field *field); // one field of the current record changed
    void updateRecordRequested();    // write what the user typed (before a post)
    void checkBrowseModeRequested(); // grids finish an open cell editor

    // For the form (sent after the controls have been told).
    void stateChange();
    // The current record changed: `field` is null when the whole record changed (another
    // row, a refresh, a new state), otherwise the one field that changed.
    void dataChange(orv::db::Field *field);
    // Sent before a post, after the controls have written their fields.
    void updateData();

private:
    void attach();
    void onStateChanged();
    void onDataSetChanged();
    void onScrolled();
    void onRecordChanged(db::Field *field);
    void onUpdateRecord();
    void emitState();
    void announce();
    bool listening() const;

    QPointer<db::DataSet> m_dataSet;
    QList<QMetaObject::Connection> m_connections;
    bool m_enabled = true;
    bool m_autoEdit = true;
    db::DataSetState m_lastState = db::DataSetState::Inactive;
};

// What a control does when its data source tells it something.
struct DataSourceHandlers {
    std::function<void()> changed; // the state, the rows or the record changed; the source went
    std::function<void()> scrolled;
    std::function<void(db::Field *)> recordChanged;
    std::function<void()> updateRecord; // may be left unset
};

// The connections of one control to its data source, replaced as a whole when the control
// is given another source, and cut when the control goes.
class DataSourceConnection {
public:
    DataSourceConnection() = default;
    DataSourceConnection(const DataSourceConnection &) = delete;
    DataSourceConnection &operator=(const DataSourceConnection &) = delete;
    ~DataSourceConnection() { disconnect(); }

    // `context` is the control: the handlers run only while it lives.
    void connect(DataSource *source, QObject *context, const DataSourceHandlers &handlers);
    void disconnect();

private:
    QList<QMetaObject::Connection> m_connections;
};

} // namespace orv::dataui
