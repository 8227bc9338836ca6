#pragma once
// The chosen row of the Dataware search becomes a contents line item. For electronics and
// appliances the dialog "D.T.I. Replacement Item Information" first compares the chosen
// model with the model the vendor names as its replacement, shows the vendor's status
// texts and other vendors' prices, and lets the adjuster choose the price: the DTI
// replacement cost ("Add DTI"), the manufacturer's suggested retail price ("Add MSRP") or
// a vendor's price ("Add Vendor").

#include "contents/ContentsLineItem.h"

#include <QDialog>

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QWidget;
class TForm_DataWare;

namespace orv::db {
class DataSet;
class Query;
} // namespace orv::db
namespace orv::dataui {
class DataGrid;
class DataSource;
} // namespace orv::dataui

// The classification name of a one-letter Cat code; empty for any other code.
QString DatawareClassName(const QString &code);
// The status texts of a priced model and of a model that names a replacement, and
// whether the priced model's status offers the MSRP instead of the DTI cost.
QString PricedStatusText(const QString &ndr, bool *offersMsrp = nullptr);
QString ReplacedStatusText(const QString &ndr);

class TForm_AddWhat : public QDialog {
    Q_OBJECT
public:
    // `row`: the electronics results positioned on the chosen model.
    static TForm_AddWhat *CreateForRow(TForm_DataWare *owner, orv::db::DataSet *row);
    ~TForm_AddWhat() override;

    // One panel's values: "Classification:", "Manufacturer:", "Model #:", "Type:",
    // "Year:", "MSRP Cost:", "D.T.I. Cost:", the features and the status.
    struct Side {
        QWidget *panel = nullptr;
        QLabel *cls = nullptr, *mfg = nullptr, *model = nullptr, *type = nullptr, *year = nullptr, *msrp = nullptr,
               *cost = nullptr;
        QPlainTextEdit *features = nullptr, *status = nullptr;
    };
    Side Left, Right;
    QWidget *PanelVendors;
    orv::dataui::DataGrid *GridVendors; // "Vendor Name", "Vendor Cost"
    QPushButton *BBVendor, *BBDTI, *BBHelp, *BBCancel, *BBMSRP;

    bool HasReplacement() const { return m_hasReplacement; }
    orv::db::Query *ReplacementQuery() const { return m_replacement; }
    orv::db::Query *VendorPrices() const { return m_prices; }

private:
    TForm_AddWhat(TForm_DataWare *owner, orv::db::DataSet *row);
    void fillSide(Side &side, orv::db::DataSet *row, bool isReplacement);
    void loadVendorPrices(orv::db::DataSet *model);
    void offerMsrp(Side &side);

    TForm_DataWare *m_search;
    orv::db::Query *m_replacement, *m_prices, *m_vendors;
    orv::dataui::DataSource *m_pricesSource;
    bool m_hasReplacement = false;
};

// The search screen's "Add Item": the selected category's current row becomes a line
// item of the current area (RepairsTable's current row). False when nothing was added
// (the dialog cancelled).
bool AddDatawareItem(TForm_DataWare *search);

// The line item a result row of `category` gives (not electronics, which take the
// dialog's choice).
TContentsItem DatawareItemOfRow(int category, orv::db::DataSet *row, const QString &maker);
