// Precompiled header of the tests: the common one plus GoogleTest.
#pragma once
#include "orv_pch.h"
#ifdef __cplusplus
#include <gtest/gtest.h>
#endif
