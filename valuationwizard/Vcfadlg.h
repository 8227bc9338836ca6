#pragma once
// "Cost Factor and Area": the values of a catalogue addition priced by a factor and an
// area. The factor is typed under its caption, or, for a concrete deck, chosen as a height
// above grade from a fixed list.

#include "valuationwizard/AddonSupport.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QStackedWidget;

class TCostFactorAreaDialog : public TAddonItemDialog {
    Q_OBJECT
public:
    explicit TCostFactorAreaDialog(QWidget *owner);
    // On OK the description, area, factor and quantity are handed back and true returned.
    // A factor or area text that is no number throws the conversion error and hands
    // nothing back.
    bool Execute(QString &description, const QString &factorCaption, double &area, double &factor,
                 double &quantity);

    QStackedWidget *Notebook1;  // pages "Default" and "Concrete Decks"
    QWidget *DefaultPage;
    QWidget *ConcreteDecksPage;
    QLabel *FactorCaption;      // the item's factor text
    QLineEdit *FactorEdit;      // "Factor"
    QComboBox *HeightCombo;     // "Height above grade"
    QLineEdit *AreaEdit;        // "Area", "S.F."
};
