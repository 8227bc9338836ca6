#pragma once
// The "Rotate Angle" dialog: a preview of the word "Text" turned by the angle, a track bar
// and a spin edit that follow each other, OK and Cancel.

#include <QDialog>

class QSlider;
class QSpinBox;
class QWidget;

class TForm_KRRotate : public QDialog {
    Q_OBJECT
public:
    explicit TForm_KRRotate(QWidget *owner = nullptr);

    int Angle() const;
    void SetAngle(int degrees);

    QWidget *Preview;
    QSlider *TrackBar1;
    QSpinBox *SpinEdit1;

public slots:
    void TrackBar1Change();
    void SpinEdit1Change();
};

// The preview's picture: a white 100 by 100 square and "Text" written from (50, 50),
// turned counter-clockwise by `degrees` as seen on screen.
void PaintRotatePreview(class QPainter &painter, const QFont &font, int degrees);
