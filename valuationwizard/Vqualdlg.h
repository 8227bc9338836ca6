#pragma once
// "Building Addition" for the items priced each: the description and the quantity (the
// quality rides along on the hidden slider).

#include "valuationwizard/AddonSupport.h"

class QSlider;

class TQualityDialog : public TAddonItemDialog {
    Q_OBJECT
public:
    explicit TQualityDialog(QWidget *owner);
    // On OK the description, quality and quantity are handed back and true returned.
    bool Execute(QString &description, double &quality, double &quantity);

    QSlider *QualitySlider;

protected:
    // Enter in the description presses OK instead of starting a new line.
    bool eventFilter(QObject *watched, QEvent *event) override;
};
