#pragma once
// The "Fill Style" and "Line Style" dialogs. Styles are the drawing format's numbers:
// brush 0 solid, 1 clear, 2 horizontal, 3 vertical, 4 forward diagonal, 5 backward
// diagonal, 6 cross, 7 diagonal cross; pen 0 solid, 1 dash, 2 dot, 3 dash-dot,
// 4 dash-dot-dot, 5 clear, 6 inside frame.

#include <QDialog>

#include <vector>

class QCheckBox;
class QPushButton;
class QRadioButton;

class TForm_KRFillStyle : public QDialog {
    Q_OBJECT
public:
    explicit TForm_KRFillStyle(QWidget *owner = nullptr);

    int BrushStyle() const { return m_style; }
    void SetBrushStyle(int style);

    // "Solid", "Clear", "BDiagonal", "FDiagonal", "Cross", "DiagCross", "Horizontal",
    // "Vertical", in this order.
    std::vector<QRadioButton *> Buttons;
    QWidget *Sample;
    QPushButton *OKBtn, *CancelBtn;

public slots:
    void OKBtnClick();

private:
    int m_style = 0;
};

class TForm_KRPenStyle : public QDialog {
    Q_OBJECT
public:
    explicit TForm_KRPenStyle(QWidget *owner = nullptr);

    int PenStyle() const { return m_style; }
    void SetPenStyle(int style);
    bool Thick() const;
    void SetThick(bool thick);

    // "Solid", "Dash", "Dot", "Dash Dot", "Dash Dot Dot", "Clear": styles 0 to 5.
    std::vector<QRadioButton *> Buttons;
    QCheckBox *CB_Thick;
    QWidget *Sample;
    QPushButton *OKBtn, *CancelBtn;

public slots:
    void RadioClick();
    void OKBtnClick();

private:
    int m_style = 0;
};
