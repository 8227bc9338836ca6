/*
 * Replaces the box's entries with even heights written to one decimal; a top of 7 ends the list at
 * 6.0 and a top below 2 leaves it empty.
 */
#include "controls/DropDownCombo.h"

void FillEvenHeights(QComboBox *box, int top)
{
    box->clear();
    for (int h = 2; h <= top; h += 2)
        box->addItem(QString::number(double(h), 'f', 1));
}
