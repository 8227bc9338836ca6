#pragma once
// "Flood Advisory": the line item just chosen may not be covered by the flood policy;
// Yes ("Ignore Advisory") keeps it, No ("Delete Item") drops it. It cannot be closed from
// its title bar.
#include <QDialog>

class QLabel;
class QPushButton;

class TForm_FloodInfo : public QDialog {
    Q_OBJECT
public:
    explicit TForm_FloodInfo(QWidget *owner = nullptr);

    // 1 to 4 choose the coverage line; set before the dialog is shown.
    int FloodCode = 0;

    QLabel *Label2;
    QPushButton *Btn_Yes;
    QPushButton *Btn_No;

    // The coverage line of a flood code.
    static QString CoverageLine(int floodCode);

protected:
    void showEvent(QShowEvent *event) override;
};
