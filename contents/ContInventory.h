#pragma once
// "Contents Inventory ": the estimated replacement cost and actual cash value of a flood
// claim's contents inventory, which the flood program's forms and reports need. The main
// window shows it modally before it opens such an estimate while either value is 0. The
// two edits work on the open estimate row (EstimateTable); OK leaves what was typed in the
// row's pending edit, which the estimate screen posts.

#include <QDialog>

class QLabel;
class QPushButton;

namespace orv::controls {
class TXXNumericDBEdit;
}
namespace orv::dataui {
class DataSource;
}

class TFrm_ContInventory : public QDialog {
    Q_OBJECT
public:
    explicit TFrm_ContInventory(QWidget *owner = nullptr);

    QLabel *Label1;                             // the explanation
    orv::controls::TXXNumericDBEdit *EditRCV; // "Estimated RCV" (EstUppRCV)
    orv::controls::TXXNumericDBEdit *EditACV; // "Estimated ACV" (EstUppACV)
    QPushButton *BitBtn1;                       // "OK"

    void BitBtn1Click();

private:
    orv::dataui::DataSource *m_source;
};

// The main window's call: the dialog shown modally on the open estimate row.
void ShowContentsInventory();
