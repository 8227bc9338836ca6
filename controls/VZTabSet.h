#pragma once
// A row of tabs with one tab per record of a dataset, captioned with one field of the
// record. Every repaint puts the dataset on the selected tab's record and raises
// OnTabChangeDone, so selecting a tab moves the dataset.

#include <QPointer>
#include <QTabBar>

namespace orv::dataui {
class DataSource;
}

namespace orv::controls {

class TMagicDBTabSet : public QTabBar {
    Q_OBJECT
public:
    explicit TMagicDBTabSet(QWidget *parent = nullptr);

    // Not owned; cleared when the source goes.
    dataui::DataSource *DataSource() const { return m_dataSource; }
    void SetDataSource(dataui::DataSource *source);
    QString DataField() const { return m_dataField; }
    void SetDataField(const QString &field);

    // The tabs again from the dataset's records (they do not follow later changes of the
    // dataset by themselves). A closed dataset is opened for it and closed again; an error
    // while opening leaves no tabs. Errors reading the records are thrown.
    virtual void RebuildTabs();

signals:
    // After every repaint, when the dataset has been put on the selected tab's record.
    void OnTabChangeDone(QObject *sender);

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    void SyncDataSetToTab();

    QPointer<dataui::DataSource> m_dataSource;
    QString m_dataField;
};

} // namespace orv::controls
