/*
 * Stands between a dataset and the controls that show it, and passes the dataset's signals on.
 * attach() subscribes to the dataset; each handler then asks whether the source is enabled and,
 * for most signals, whether the dataset's controls are, before it emits. State goes out through
 * emitState() and content through announce(), state first where both are sent, so that listeners
 * know the state when they read. DataSourceConnection is the listeners' side: it ties one set of
 * handlers to a source and lets go of them together.
 */
#include "platform/dataui/DataSource.h"

namespace orv::dataui {

using db::DataSetState;

DataSource::DataSource(QObject *parent) : QObject(parent) {}

DataSource::DataSource(db::DataSet *dataSet, QObject *parent) : QObject(parent)
{
    setDataSet(dataSet);
}

void DataSource::setDataSet(db::DataSet *dataSet)
{
    if (dataSet == m_dataSet)
        return;
    // The old dataset must fall silent before the new one is attached, or its signals would still
    // be passed on as if they came from the new one.
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_dataSet = dataSet;
    attach();
    emitState();
    announce();
}

void DataSource::attach()
{
    db::DataSet *ds = m_dataSet;
    if (!ds)
        return;
    m_connections << connect(ds, &db::DataSet::stateChanged, this, &DataSource::onStateChanged)
                  << connect(ds, &db::DataSet::dataSetChanged, this, &DataSource::onDataSetChanged)
                  << connect(ds, &db::DataSet::dataSetScrolled, this, &DataSource::onScrolled)
                  << connect(ds, &db::DataSet::recordChanged, this, &DataSource::onRecordChanged)
                  << connect(ds, &db::DataSet::updateRecordRequested, this, &DataSource::onUpdateRecord)
                  << connect(ds, &db::DataSet::checkBrowseModeRequested, this, [this] {
                         if (listening())
                             emit checkBrowseModeRequested();
                     })
                  << connect(ds, &QObject::destroyed, this, [this] {
                         // Qt has dropped the connections of the dying dataset itself, so the
                         // handles are just forgotten; listeners are then told to read again.
                         m_connections.clear();
                         emitState();
                         announce();
                     });
}

// Switching off makes state() report Inactive whatever the dataset does, so both signals are sent
// for listeners to take up the new picture.
void DataSource::setEnabled(bool enabled)
{
    if (enabled == m_enabled)
        return;
    m_enabled = enabled;
    emitState();
    announce();
}

DataSetState DataSource::state() const
{
    return m_dataSet && m_enabled ? m_dataSet->state() : DataSetState::Inactive;
}

bool DataSource::editing() const
{
    const DataSetState s = state();
    return s == DataSetState::Edit || s == DataSetState::Insert;
}

bool DataSource::canModify() const
{
    return active() && m_dataSet->canModify();
}

// Gives true at once if the dataset is already in Edit or Insert, even with automatic editing off.
// Otherwise it starts from Browse alone, and the state is asked again afterwards because the call
// may not have led to Edit.
bool DataSource::edit()
{
    if (editing())
        return true;
    if (!m_autoEdit || !canModify() || state() != DataSetState::Browse)
        return false;
    m_dataSet->edit();
    return editing();
}

bool DataSource::listening() const
{
    // While the dataset's controls are disabled they hear nothing; enabling them sends
    // one dataSetChanged, which brings the state along.
    return m_enabled && m_dataSet && !m_dataSet->controlsDisabled();
}

void DataSource::emitState()
{
    // Remembered before the signals, so that onDataSetChanged() can tell whether listeners already
    // know the present state.
    m_lastState = state();
    emit stateChanged();
    emit stateChange();
}

void DataSource::onStateChanged()
{
    // A dataset that closes is announced at once even to disabled controls, so that none
    // of them goes on reading it.
    if (listening() || (m_enabled && m_dataSet && !m_dataSet->active()))
        emitState();
}

void DataSource::announce()
{
    emit dataSetChanged();
    emit dataChange(nullptr);
}

void DataSource::onDataSetChanged()
{
    if (!listening())
        return;
    // Catches up on a state change missed while controls were disabled: if it went from Browse to
    // Edit meanwhile, m_lastState is still Browse and the state is sent before the data.
    if (state() != m_lastState)
        emitState();
    announce();
}

void DataSource::onScrolled()
{
    if (!listening())
        return;
    emit dataSetScrolled();
    emit dataChange(nullptr);
}

void DataSource::onRecordChanged(db::Field *field)
{
    if (!listening())
        return;
    emit recordChanged(field);
    emit dataChange(field);
}

void DataSource::onUpdateRecord()
{
    // What the user typed is written even while the controls are disabled, so that a
    // post in a loop of disabled controls never drops it.
    if (!m_enabled)
        return;
    emit updateRecordRequested();
    emit updateData();
}

// ---------------------------------------------------------------- DataSourceConnection

void DataSourceConnection::connect(DataSource *source, QObject *context, const DataSourceHandlers &handlers)
{
    disconnect();
    if (!source)
        return;
    m_connections << QObject::connect(source, &DataSource::stateChanged, context, handlers.changed)
                  << QObject::connect(source, &DataSource::dataSetChanged, context, handlers.changed)
                  << QObject::connect(source, &DataSource::dataSetScrolled, context, handlers.scrolled)
                  << QObject::connect(source, &DataSource::recordChanged, context, handlers.recordChanged)
                  << QObject::connect(source, &QObject::destroyed, context, handlers.changed);
    // A listener with nothing to write back leaves this handler empty, and it is not connected.
    if (handlers.updateRecord)
        m_connections << QObject::connect(source, &DataSource::updateRecordRequested, context, handlers.updateRecord);
}

void DataSourceConnection::disconnect()
{
    for (const QMetaObject::Connection &c : std::as_const(m_connections))
        QObject::disconnect(c);
    m_connections.clear();
}

} // namespace orv::dataui
