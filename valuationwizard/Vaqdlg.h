#pragma once
// "Building Addition": the values of a catalogue addition priced by area (or, in length
// mode, by length) and quality, asked when the item is added to the valuation.

#include "valuationwizard/AddonSupport.h"

class QLabel;
class QLineEdit;
class QSlider;

class TAreaQualityDialog : public TAddonItemDialog {
    Q_OBJECT
public:
    explicit TAreaQualityDialog(QWidget *owner);
    // On OK the description, area (or length), quality and quantity are handed back and
    // true returned; otherwise nothing changes. An area text that is no number throws the
    // conversion error and hands nothing back.
    bool Execute(QString &description, double &area, double &quality, double &quantity, bool lengthMode);

    QLabel *AreaLabel;  // "Area" or "Length"
    QLineEdit *AreaEdit;
    QLabel *UnitLabel;  // "Sq. Ft." or "Ft."
    QSlider *QualitySlider;

protected:
    void showEvent(QShowEvent *event) override;
};
