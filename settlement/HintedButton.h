#pragma once
// A push button of the payment dialogs: named, captioned, with its hint, never the default
// button, added to a row of buttons.
#include <QBoxLayout>
#include <QPushButton>

inline QPushButton *AddHintedButton(QWidget *owner, QBoxLayout *row, const char *name, const char *caption,
                                    const char *hint)
{
    auto *b = new QPushButton(QLatin1String(caption), owner);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(QLatin1String(hint));
    b->setAutoDefault(false);
    row->addWidget(b);
    return b;
}
