/*
 * Keeps one shared registry, built empty on the first call.
 */
#include "appcore/PreferenceServices.h"

bool EmailSetupFromPrefs = false;

PreferenceServices &PreferenceServicesRegistry()
{
    static PreferenceServices services;
    return services;
}
