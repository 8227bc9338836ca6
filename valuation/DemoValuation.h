#pragma once
// The valuation's demonstration data of a new data root: a small cost-data year of our own
// figures and a priced valuation of the demonstration claim, so that a new user can print
// the building valuation at once.

#include <QString>

// The demonstration cost-data folder's name.
inline constexpr const char *kDemoValuationYear = "2026V2A";

// Writes the year "2026V2A" into the data root (two categories, a few types and classes
// of which one is priced per unit, one uses the wall-height table by quality and one has a
// trade breakdown; five quality headings; components with ratios and assembly texts;
// depreciation; location factors; a catalogue of additions and built-ins covering every
// pricing strategy) and the disclaimer "disclmyy.txt". Throws orv::Exception on failure.
void WriteDemoValuationYear(const QString &dataRoot);

// Adds a valuation to the claim folder's Value.db, priced on the demonstration year, and
// carries it in slot 1 of the building estimate `estimateId`. Returns its key. Throws
// orv::Exception on failure.
int AddDemoValuation(const QString &dataRoot, const QString &claimFolder, int estimateId);
