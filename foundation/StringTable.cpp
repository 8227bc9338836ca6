/*
 * Keeps numbered message texts in one constant array and looks them up by binary search. LoadStr()
 * and HasStr() both go through find(), so they agree on which ids exist. The search relies on
 * ascending ids, which a compile-time check enforces, so a new text has to go in at its id's place
 * and not simply at the end of a block. The StrId values in the header must match ids used here.
 * The array is built at compile time and does not change, so lookups need no set-up call.
 */
#include "foundation/StringTable.h"

#include <algorithm>
#include <iterator>

namespace {

// Being a plain aggregate of a number and a pointer, an entry can live in a constexpr array. The
// pointer refers to a string literal, which lasts as long as the program, so nothing is owned or
// freed.
struct Entry {
    int id;
    const char *text; // UTF-8
};

// Kept sorted by id; each block is introduced by the routines that use it.
constexpr Entry kStrings[] = {
    {901, "DUZURIRIVAD"},
    {912, "Autoincs.db"},
    {999, "General Database Exception"},

    // Message ids of the coverage worksheet's safe operations.
    {2004, "Coverage:FormClose:Post CoverageTable"},
    {2005, "Coverage:FormClose:Close CoverageTable"},

    // Message ids of the crews and labor rates editor's safe operations.
    {2011, "CrewTool:FormCreate:Open TblHourly"},
    {2012, "CrewTool:FormCreate:Open TblCrews"},
    {2013, "CrewTool:FormCreate:Open TblSubcrews"},
    {2021, "CrewTool:SelectLaborer:Post TblHourly"},
    {2022, "CrewTool:SaveLaborer:Edit TblHourly"},
    {2023, "CrewTool:SaveLaborer:Post TblHourly"},
    {2024, "CrewTool:AddLaborerClick:Append TblHourly"},
    {2025, "CrewTool:AddLaborerClick:Post TblHourly"},
    {2026, "CrewTool:DeleteLaborerClick:Delete TblHourly"},
    {2031, "CrewTool:ShowCrew:Post TblCrews"},
    {2032, "CrewTool:RecomputeCrew:Edit TblCrews"},
    {2033, "CrewTool:RecomputeCrew:Post TblCrews"},
    {2034, "CrewTool:AddCrewClick:Append TblCrews"},
    {2035, "CrewTool:AddCrewClick:Post TblCrews"},
    {2036, "CrewTool:DeleteCrewClick:Delete TblCrews"},
    {2041, "CrewTool:ShowCrew:Post TblSubcrews"},
    {2042, "CrewTool:QuantityChanged:Edit TblSubcrews"},
    {2043, "CrewTool:QuantityChanged:Post TblSubcrews"},
    {2044, "CrewTool:AddOneClick:Edit TblSubcrews"},
    {2045, "CrewTool:AddOneClick:Append TblSubcrews"},
    {2046, "CrewTool:AddOneClick:Post TblSubcrews"},
    {2047, "CrewTool:RemoveOneClick:Edit TblSubcrews"},
    {2048, "CrewTool:RemoveOneClick:Post TblSubcrews"},
    {2049, "CrewTool:RemoveOneClick:Delete TblSubcrews"},
    {2050, "CrewTool:DeleteCrewClick:Delete TblSubcrews"},
    {2081, "CrewTool:FormClose:Close Tables"},

    // Message ids of the depreciation table library editor's safe operations.
    {2103, "Depglob:Create:Open TblDeps"},
    {2118, "Depglob:FormClose:Close TblDeps"},
    {2122, "Depglob:LBTablesClick:Edit TblDeps"},
    {2127, "Depglob:SpeedButton4Click:Append TblDeps"},
    {2128, "Depglob:SpeedButton4Click:Post TblDeps"},
    {2132, "Depglob:SpeedButton5Click:Delete TblDetails"},
    {2133, "Depglob:SaveCurrentDepTable:Delete TblDeps"},
    {2138, "Depglob:SpeedButton5Click:Append TblDeps"},
    {2139, "Depglob:SpeedButton5Click:Post TblDeps"},
    {2140, "Depglob:SpeedButton5Click:Open Addr"},
    {2141, "Depglob:SpeedButton5Click:Append Addr"},
    {2142, "Depglob:SpeedButton5Click:Post Addr"},
    {2143, "Depglob:SpeedButton5Click:Close Addr"},

    // Message ids of the estimate's depreciation rules editor.
    {2202, "Deplocal:Create:Open TblLineItem"},
    {2203, "Deplocal:Create:Close TblLineItem"},
    {2209, "Deplocal:SetFactors:Edit EstimateTable"},
    {2210, "Deplocal:SetFactors:Post EstimateTable"},

    // Message ids of the diagram document.
    {2303, "Diagram:Create:Post TblDiagram"},
    {2304, "Diagram:Create:Edit TblDiagram"},
    {2306, "Diagram:FormClose:Close Ttbldiagram"},
    {2319, "Arial"},
    {2322, "Error in Diagram:Create\nCannot access FindKey for TblImgLib"},

    // Message ids of the area component entry's safe operations.
    {2420, "Dims:SBExitClick:Post RoofTable"},
    {2422, "Dims:UpdateOutline:Append  RoofTable"},
    {2423, "Dims:UpdateOutline:Post RoofTable"},
    {2432, "Dims:FormCreate:Open RoofTable"},
    {2433, "Dims:FormDestroy:Close RoofTable"},
    {2434, "Dims:SBSquareClick:Append RoofTable"},
    {2435, "Dims:SBSquareClick:Post RoofTable"},
    {2439, "Dims:SpeedButton1Click:Delete RoofTable"},
    {2440, "Dims:RefreshDimsDatabase:Edit RoofTable"},
    {2441, "Dims:RefreshDimsDatabase:Post RoofTable"},
    {2442, "Dims:SBPgramClick:Append RoofTable"},
    {2443, "Dims:SBPgramClick:Post RoofTable"},
    {2445, "Dims:RListClick:Post RoofTable"},
    {2446, "Dims:RListClick:Edit RoofTable"},

    // Message ids of the fill-in form item tree's writes.
    {2601, "Drawing2:TDrawRoot.WriteMain:Edit Table"},
    {2602, "Drawing2:TDrawRoot.WriteMain:Insert Table"},
    {2603, "Drawing2:TDrawRoot.WriteMain:Post Table"},
    {2604, "Drawing2:TDrawLine.Write:Edit Table"},
    {2605, "Drawing2:TDrawLine.Write:Post Table"},
    {2606, "Drawing2:TDrawText.Write:Edit Table"},
    {2607, "Drawing2:TDrawText.Write:Post Table"},

    // Message ids of the estimate cover page.
    {2801, "ECover:TECoverForm.Create:Edit EstimateTable"},
    {2802, "ECover:TECoverForm.Create:Open CoverageTable"},
    {2805, "ECover:ECoverForm.FormClose:Post EstimateTable"},
    {2806, "ECover:ECoverForm.FormClose:Close CoverageTable"},
    {2811, "ECover:SpeedButton2Click:Edit EstimateTable"},

    // Operation texts of the safe dataset operations; each begins with a line feed.
    {4042, "\nOpen Table Name : "},
    {4050, "\nEdit Table Name : "},
    {4051, "\nAppend Table Name : "},
    {4052, "\nInsert Table Name : "},
    {4053, "\nPost Table Name : "},
    {4054, "\nClose Table Name : "},

    // Message ids of the estimate calculation's safe operations.
    {4056, "Common:V2ASetValidity"},
    {4057, "Common:GetDepreciation"},
    {4060, "Common:RetotalOP"},
    {4061, "Common:RetotalAddons"},
    {4073, "Common:TotalLineItem"},

    // Shared routines.
    {15011, "Feature Not Implemented Yet.\n"},
    {15014, "\\empty\\"},
    {15015, "\\newsetup\\"},
    {15026, "Untitled Drawer"},
    {15028, "Local"},
    {15029, "QWAPYgzjdxk"},
    {15031, "Copying "},
    {15033, "Cabinet Database Error"},
    {15034, "Folder Database Error"},
    {15035, "Batch Mover Error"},
    {15036, "Date of Loss"},
    {15037, "Date Recieved"},
    {15038, "Date Assigned"},
    {15039, "Date Contacted"},
    {15040, "Date Inspected"},
    {15041, "Date Closed"},
    {15042, "Arial"},
    {15044, ": "},
    {15054, "Common:GetNextHighest:Edit Areatable"},
    {15055, "Common:GetNextHighest:Post Areatable"},
    {15056, "Common:GetNextCustom:Edit Areatable"},
    {15057, "Common:GetNextCustom:Post Areatable"},
    {15060, "Common:AddDrawer:Append Cabinet"},
    {15061, "Common:GetGAutoInc:Post Ttable"},
    {15062, "Policy #"},
    {15063, "Date Received"},
    {15064, "Date Assigned"},
    {15065, "Date Closed"},
    {15066, "Date Inspected"},
    {15067, "Catastrophe #"},
    {15068, "Loss City"},
    {15069, "Loss State"},
    {15070, "Loss Zip"},
    {15071, "Type Of Claim"},
    {15072, "Type Of Loss"},
    {15073, "In MoveClaimComponent\nCould not copy file\n%s to %s"},
    {15074, "Directory %s does not exist"},
};

// The comparison is strict, so an entry placed after a higher id, such as 2012 before 2011, stops
// the build. Two neighbours with the same id still pass, and find() would then return the first of
// them, so ids have to be kept unique by hand.
static_assert(std::is_sorted(std::begin(kStrings), std::end(kStrings),
                             [](const Entry &a, const Entry &b) { return a.id < b.id; }),
              "the string table must stay sorted by id");

// Gives the entry with exactly this id, or null. The pointer leads into the constant array and
// stays valid for the whole run.
const Entry *find(int id)
{
    // Finds the first entry whose id is not below the one wanted. The comparison takes an entry
    // and a plain number, in the order that std::lower_bound passes them, so no dummy Entry has to
    // be made for the search.
    const auto it = std::lower_bound(std::begin(kStrings), std::end(kStrings), id,
                                     [](const Entry &e, int v) { return e.id < v; });
    // The search also stops at a neighbour when the id is absent: 2006 falls in a gap and lands on
    // 2011, so the id must be compared again. An id above the last one, such as 15075, gives the
    // end of the array, which must be ruled out before the entry is read.
    return it != std::end(kStrings) && it->id == id ? it : nullptr;
}

} // namespace

// Returns the text just as it is stored. The operation texts keep their leading line feed, and the
// "%s" marks in 15073 and 15074 are left for the caller to fill in.
QString LoadStr(int id)
{
    const Entry *e = find(id);
    // The UTF-8 bytes are decoded into a new QString, so the caller may change the result without
    // touching the table. A missing id gives a null QString, for which isEmpty() is true, and
    // raises no error.
    return e ? QString::fromUtf8(e->text) : QString();
}

// Tells a missing entry apart from one whose text is empty, which the result of LoadStr() does not
// show by isEmpty() alone. It builds no string, so it costs only the search.
bool HasStr(int id)
{
    return find(id) != nullptr;
}
