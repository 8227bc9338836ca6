#pragma once
// The claim breakout names that the estimate cover page offers (ClmBrkOut.kbm in the data
// root, a memory table in its text form with the fields Index and ClmBrkOut).
#include <QString>

// Writes the file with the one standard name "Mold" when the data root has none, so that
// an office's own list is never replaced. Failures reach the caller as orv exceptions.
void WriteStandardBreakouts(const QString &dataRoot);
