#pragma once
// The table over the open claim's Areas.db that turns the current area's dimensions into
// the quantity of a line item for any unit-of-measure code, and marks in the loaded cost
// database which items the line items of an area (or an estimate) use. One instance is the
// shared AreaTable while a claim is open.
#include "platform/db/Table.h"

#include <array>

// Unit-of-measure codes are one byte, 0..64; their two-letter abbreviations.
inline constexpr int kUOMCount = 65;
extern const std::array<QString, kUOMCount> UOMNames;
// The codes whose quantity the walls percent scales, and those the item height scales
// (sets over 0..71; a code outside is in neither).
bool InWallsUOMs(int code);
bool InHeightUOMs(int code);

class TAreaTable : public orv::db::Table {
public:
    // Makes the table and its companion over the same folder's Roofs.db.
    explicit TAreaTable(QObject *owner = nullptr);
    ~TAreaTable() override;

    // The current area's quantity for a unit code: `walls` is the line item's percent of the
    // area (100 the whole), `itemHeight` its height. Codes without a rule give 0.
    double GetQuantity(int uom, double walls, double itemHeight);

    // The area's measures rounded to one decimal place.
    double GetLowerPerimeter();
    double GetFloorSqFt();
    double GetFloorSqYd();
    double GetWallSqFt();
    double GetUpperPerimeter();
    double GetCeilingSqFt();
    double GetCeilingSqYd();
    double GetRoofingSquares();
    double GetRoofSqFt();
    // The area's roofing waste percent for roofing squares replaced or R/R'd (or "If
    // Selected"); otherwise 0.
    double GetRoofingWaste(int uom, int scope);

    // Marks the items of the current area's line items in the loaded tree, stores the area
    // id in the repairs table's "Tag" property and opens the companion on the area's
    // components. Table failures abort silently after their message.
    void MarkAreaItems(orv::db::Table *repairs);
    void UnmarkAreaItems(orv::db::Table *repairs);
    // Marks the items of every line item of an estimate.
    void MarkEstimateItems(orv::db::DataSet *repairs, int estimateId);
    void ClearMarkedItems();

    // The area's components (Roofs.db), open and filtered to the area while it is marked.
    orv::db::Table *RoofsTable() const { return m_roofs; }

private:
    double areaFloat(const char *field);
    double wallArea(double itemHeight);

    orv::db::Table *m_roofs;
};

// The shared AreaTable as a TAreaTable; null while no claim's areas are open.
TAreaTable *CurrentAreaTable();
