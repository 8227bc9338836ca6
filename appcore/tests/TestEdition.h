#pragma once
// The test program's edition: CurrentEdition() returns this value, which tests switch.

#include "appcore/Edition.h"

extern Edition TestEdition;

// Sets the test edition for a scope and puts the adjuster edition back afterwards.
class ScopedTestEdition {
public:
    explicit ScopedTestEdition(Edition e) { TestEdition = e; }
    ~ScopedTestEdition() { TestEdition = Edition::Adjuster; }
};
