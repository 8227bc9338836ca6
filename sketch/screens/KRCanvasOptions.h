#pragma once
// The "Canvas Options" dialog: canvas size in feet, the grid spacing in feet and inches,
// the zoom and the grid switch. Every attempt to close it, Cancel included, is checked
// first; a value out of bounds is put right, said, and the dialog stays open.

#include <QDialog>

class QCheckBox;
class QPushButton;
class QSpinBox;

class TForm_KRCanvasOptions : public QDialog {
    Q_OBJECT
public:
    explicit TForm_KRCanvasOptions(QWidget *owner = nullptr);

    // The held values: the canvas side and the grid spacing in inches.
    int CanvasSize = 1200;
    int Zoom = 100;
    int Spacing = 12;
    bool ShowGrid = false;

    QSpinBox *SE_CanvasFeet, *SE_DotFeet, *SE_DotInches, *SE_Zoom;
    QCheckBox *CB_ShowGrid;
    QPushButton *OKBtn, *CancelBtn;

    // Puts the held values into the controls (done when the dialog is shown).
    void FormShow();
    void done(int result) override;

public slots:
    void OKBtnClick();

protected:
    void showEvent(QShowEvent *event) override;
};
