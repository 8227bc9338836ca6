#pragma once
// Small helpers the estimate settings screens share.
#include <QColor>
#include <QPalette>
#include <QWidget>

// An entry box that can be typed in is white; one that cannot has the button-face colour.
inline void PaintEntryBox(QWidget *box, bool editable)
{
    QPalette p = box->palette();
    p.setColor(QPalette::Base, editable ? QColor(Qt::white) : p.color(QPalette::Button));
    box->setPalette(p);
}
