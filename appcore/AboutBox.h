#pragma once
// The about box of the Help menu: the product name and version, the product's picture
// and where to call for technical support.

#include <QDialog>

class QLabel;
class QPushButton;

class TAboutBox : public QDialog {
    Q_OBJECT
public:
    explicit TAboutBox(QWidget *parent = nullptr);

    QLabel *ProductName;      // the blue strip along the top
    QLabel *Image1;           // the picture, stretched to its panel
    QLabel *TechSupportLabel; // "For Technical Support Call"
    QLabel *PhoneLabel;
    QLabel *DaysLabel;        // "Monday - Friday"
    QLabel *HoursLabel;
    QPushButton *OKButton;    // "Done"
};
