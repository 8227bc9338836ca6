#include "controls/VZTabSet.h"

#include "foundation/Formatting.h"
#include "platform/dataui/DataSource.h"
#include "platform/db/Field.h"

#include <QScopeGuard>
#include <QSignalBlocker>

namespace orv::controls {

TMagicDBTabSet::TMagicDBTabSet(QWidget *parent) : QTabBar(parent)
{
    setShape(QTabBar::RoundedSouth);
    setDrawBase(false);
}

void TMagicDBTabSet::SetDataSource(dataui::DataSource *source)
{
    m_dataSource = source;
    RebuildTabs();
    update();
}

void TMagicDBTabSet::SetDataField(const QString &field)
{
    m_dataField = field;
    RebuildTabs();
    update();
}

void TMagicDBTabSet::RebuildTabs()
{
    // Rebuilding is not the user's choice of a tab.
    const QSignalBlocker quiet(this);
    while (count() > 0)
        removeTab(count() - 1);
    if (IsBlank(m_dataField) || !m_dataSource || !m_dataSource->dataSet())
        return;
    db::DataSet *data = m_dataSource->dataSet();
    const bool wasOpen = data->active();
    if (!wasOpen) {
        try {
            data->open();
        } catch (const std::exception &) {
            return; // an unopenable dataset leaves the tab set empty
        }
    }
    if (!data->active())
        return;
    auto closeAgain = qScopeGuard([&] {
        if (!wasOpen)
            data->close();
    });
    data->first();
    while (!data->eof()) {
        addTab(data->fieldByName(m_dataField)->asString());
        data->next();
    }
    if (count() > 0)
        setCurrentIndex(0);
}

void TMagicDBTabSet::paintEvent(QPaintEvent *event)
{
    QTabBar::paintEvent(event);
    SyncDataSetToTab();
}

void TMagicDBTabSet::SyncDataSetToTab()
{
    db::DataSet *data = m_dataSource ? m_dataSource->dataSet() : nullptr;
    if (data && data->active()) {
        data->disableControls();
        auto enable = qScopeGuard([data] { data->enableControls(); });
        data->first();
        if (currentIndex() > 0)
            data->moveBy(currentIndex());
    }
    emit OnTabChangeDone(this);
}

} // namespace orv::controls
