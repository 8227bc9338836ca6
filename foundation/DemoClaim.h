#pragma once
// A sample claim with a full set of estimates, made from the program's own table layouts:
// the demonstration claim of a new data root, and the claim that the estimate report's
// tests and benchmark print.
//
// The claim folder gets a building estimate (rooms in groups with notes, a roof and an
// elevation, database, custom, overridden, split and mold items, notes, an excluded trade,
// add-ons of which one is non-deductible, and a coverage), a contents estimate (items with
// make, model, serial, DTI replacements, notes and a salvage) and an A.P.S. estimate, all
// priced on the demonstration cost database. Each area's numbering bases stand above the
// custom and split items it holds. Every line item's totals agree with its prices, so that the estimate's totals
// built from the line items match what the report prints.

#include <QString>

inline constexpr int kDemoBuildingEstimateId = 1;
inline constexpr int kDemoContentsEstimateId = 2;
inline constexpr int kDemoAPSEstimateId = 3;
// The A.L.E. estimate of the data root's sample claim (not in the test and bench claims).
inline constexpr int kDemoAleEstimateId = 4;
// Areas of the small building estimate.
inline constexpr int kDemoMainFloorGroup = 101;
inline constexpr int kDemoKitchenArea = 102;
inline constexpr int kDemoBedroomsGroup = 103;
inline constexpr int kDemoMasterBedroomArea = 104;
inline constexpr int kDemoRoofArea = 105;
inline constexpr int kDemoElevationArea = 106;

// Makes the claim tables that `claimFolder` lacks (at the current layouts) and fills them.
// With `scaledAreas` > 0 the building estimate instead holds that many room areas (one group
// per ten), each with `itemsPerArea` line items with notes: the benchmark's claim.
void MakeDemoEstimateClaim(const QString &claimFolder, int scaledAreas = 0, int itemsPerArea = 0);

// The demonstration claim of a new data root: a drawer "Sample Claims" of the user
// `userName` (who must exist) holding the claim "SAMPLE-0001" of the insured "Sample
// (demonstration data)", its folder copied from the "Empty" template and filled as above.
// Returns the claim folder. Throws orv::Exception when the user is unknown or a table
// cannot be written.
QString MakeDemoClaimInDataRoot(const QString &dataRoot, const QString &userName);
