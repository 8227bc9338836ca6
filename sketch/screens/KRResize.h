#pragma once
// The nudge panel ("Resize Object"): two crosses of arrow buttons that move the first
// selected object's start or end point by one grid step, snapped to the grid, and show
// the new measurement in the document's measurement label.

#include <QWidget>

class QLabel;
class QToolButton;
namespace orv::sketch {
class TKRDraw;
}

class TForm_KRResize : public QWidget {
    Q_OBJECT
public:
    TForm_KRResize(orv::sketch::TKRDraw *draw, QLabel *measureLabel, QWidget *parent = nullptr);

    // The start point's cross and the end point's cross: up, left, down, right.
    QToolButton *SB_StartUp, *SB_StartLeft, *SB_StartDown, *SB_StartRight;
    QToolButton *SB_EndUp, *SB_EndLeft, *SB_EndDown, *SB_EndRight;

    // Moves point 0 (start) or 1 (end) of the first selected object by dx, dy grid steps.
    void Nudge(int point, int dx, int dy);

private:
    orv::sketch::TKRDraw *m_draw;
    QLabel *m_measure;
};
