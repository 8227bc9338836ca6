// The valuation wizard's pages 1 to 3 on the test year.

#include "WizardFixture.h"
