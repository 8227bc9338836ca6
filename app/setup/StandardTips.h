#pragma once
// The tips of the day that a new installation starts with (MTTIPS.DB of the data root).
#include <QString>

// Writes the standard tips into the data root's MTTIPS.DB when it holds none, so that a
// maker's own tips are never doubled. Engine failures reach the caller.
void WriteStandardTips(const QString &dataRoot);
