#pragma once
// The claim breakout names that the estimate cover page offers (ClmBrkOut.kbm in the data
// root, a memory table in its text form with the fields Index and ClmBrkOut), and a sample
// policy of the policy catalogue whose standard coverages the coverage worksheet copies.
#include <QString>

// Writes the file with the one standard name "Mold" when the data root has none, so that
// an office's own list is never replaced. Failures reach the caller as orv exceptions.
void WriteStandardBreakouts(const QString &dataRoot);

// Adds the catalogue policy "Homeowners (sample)" with its standard coverages (dwelling,
// other structures as a tenth of the dwelling, contents) when the catalogue has no policy,
// and the flood policies 2, 4 and 5 (names beginning "Flood", the first the dwelling
// form) with their coverage templates, each when the catalogue lacks it.
void WriteSamplePolicy(const QString &dataRoot);
