#pragma once
// "Area Line Item Summary": the line items that one merged line of the repair summary
// stands for, one row per area, with their quantities and unit costs editable. Only shown
// while the repair summary is open: its area tree names the areas, through the `areaName`
// that the summary hands over.

#include "settlement/RepairRows.h"

#include <QDialog>

#include <functional>
#include <memory>

class QFrame;
class QLabel;
class QPushButton;
namespace orv::db {
class Table;
}
namespace orv::dataui {
class DataGrid;
class DataSource;
} // namespace orv::dataui

class TForm_SumRepItems : public QDialog {
    Q_OBJECT
public:
    using AreaNameLookup = std::function<QString(int areaId)>;
    static std::unique_ptr<TForm_SumRepItems> CreateForRepair(QWidget *owner, const TKVWRepair &repair,
                                                              AreaNameLookup areaName);
    ~TForm_SumRepItems() override;

    std::unique_ptr<orv::db::Table> RepItems;
    orv::dataui::DataSource *DSourceRepairs;
    orv::dataui::DataGrid *DBGrid1;
    QFrame *Panel2;
    QLabel *Label1, *Label2;
    QPushButton *BitBtn1;

    void FormShow();
    void FormClose();
    void DBGrid1ColExit();
    void done(int result) override;

protected:
    void showEvent(QShowEvent *event) override;

private:
    TForm_SumRepItems(QWidget *owner, const TKVWRepair &repair, AreaNameLookup areaName);
    static QString prefName(const QString &field);

    TKVWRepair m_repair;
    QString m_areaIds;
    bool m_shown = false;
    bool m_closed = false;
};
