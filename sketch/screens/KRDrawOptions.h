#pragma once
// "Default Settings": a bar of buttons that set the drawing's defaults for new objects
// (text, font, fill and line colour and style) and its canvas (size, zoom, grid), and a
// "Done" button that closes it.

#include <QDialog>

class QPushButton;
class QToolBar;
class QToolButton;
namespace orv::sketch {
class TKRDraw;
}

class TForm_KRDrawOptions : public QDialog {
    Q_OBJECT
public:
    explicit TForm_KRDrawOptions(orv::sketch::TKRDraw *draw, QWidget *owner = nullptr);

    QToolBar *ToolBar1;
    QToolButton *TB_Canvas, *TB_Text, *TB_Font, *TB_FillColor, *TB_FillStyle, *TB_LineColor, *TB_LineStyle;
    QPushButton *BB_Done;

public slots:
    void CanvasClick();
    void TextClick();
    void FontClick();
    void FillColorClick();
    void FillStyleClick();
    void LineColorClick();
    void LineStyleClick();

private:
    orv::sketch::TKRDraw *m_draw;
};
