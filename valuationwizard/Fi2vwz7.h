#pragma once
// The valuation wizard's built-ins page: the built-in building systems and equipment, on
// the same design as the additions page.

#include "valuationwizard/Fi2vwz6.h"

class TFI2vWizForm7 : public TAddonBuiltinWizPage {
    Q_OBJECT
public:
    explicit TFI2vWizForm7(QWidget *owner);
};
