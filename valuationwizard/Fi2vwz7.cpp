/*
 * Supplies the built-in equipment variant of the shared add-on page: texts with kind 2 and page
 * number 6, passed to the base constructor, which does the work.
 */
#include "valuationwizard/Fi2vwz7.h"

namespace {
constexpr AddonBuiltinPageTexts kBuiltIns = {
    2,
    6,
    "TFI2vWizForm7",
    "Building Systems and Equipment",
    "Building Systems and Equipment",
    "Select Building Systems and Equipment and Press Next",
    " 2. SELECT Built-in Description",
    "Built-in Categories",
    "Select Built-in Category",
    "",
    "Custom Built-ins",
    "NI2V Wizard Page 7",
};
} // namespace

TFI2vWizForm7::TFI2vWizForm7(QWidget *owner) : TAddonBuiltinWizPage(owner, kBuiltIns) {}
