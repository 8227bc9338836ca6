/*
 * Holds the preference services the whole process shares, built on first use.
 */
#include "app/core/PreferenceServices.h"

bool EmailSetupFromPrefs = false;

PreferenceServices &PreferenceServicesRegistry()
{
    static PreferenceServices services;
    return services;
}
