#pragma once
// pxlib's header, which declares its C functions without C linkage of their own.
extern "C" {
#include <paradox.h>
}
