#pragma once
// A combo box whose list is filled afresh each time it drops down, and the list of even
// heights that the height-of-damage boxes drop down.
#include <QComboBox>

#include <functional>

class TDropDownComboBox : public QComboBox {
public:
    using QComboBox::QComboBox;
    std::function<void()> OnDropDown;
    void showPopup() override
    {
        if (OnDropDown)
            OnDropDown();
        QComboBox::showPopup();
    }
};
// Fills a height list with 2.0, 4.0, ... up to `top` feet.
void FillEvenHeights(QComboBox *box, int top);
