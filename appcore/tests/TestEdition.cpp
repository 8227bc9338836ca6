/*
 * Starts the switchable edition at Adjuster and returns it from CurrentEdition().
 */
#include "appcore/tests/TestEdition.h"

Edition TestEdition = Edition::Adjuster;

Edition CurrentEdition()
{
    return TestEdition;
}
