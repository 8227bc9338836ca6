/*
 * Builds sample data: a claim folder with estimates, areas, line items and their side tables, and
 * the data root rows that give the claim to one user. MakeDemoEstimateClaim fills the folder, with
 * a small hand-written claim or with a chosen number of rooms and items. MakeDemoClaimInDataRoot
 * finds the user, prepares the folder, calls it, and then adds living expenses, a picture and the
 * drawer and claims rows. Rows refer to each other by fixed numbers written at both ends, so a
 * change in one table must be followed in the others.
 */
#include "foundation/DemoClaim.h"

#include "foundation/Counters.h"
#include "foundation/Formatting.h"
#include "foundation/XmlPackageFiles.h"
#include "foundation/MakeDataRoot.h"
#include "foundation/Schemas.h"
#include "foundation/TemplateTables.h"
#include "platform/core/Errors.h"
#include "platform/db/Table.h"
#include "platform/db/Session.h"
#include "platform/db/TableOps.h"

#include <QBuffer>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QTime>

#include <initializer_list>
#include <utility>

namespace {

using Values = std::initializer_list<std::pair<const char *, QVariant>>;

// Creates what the folder lacks, first the claim tables and then the template tables, and leaves a
// table that exists as it is. That lets the same call serve a new folder and one already filled
// with copied tables.
void makeMissingTables(const QString &folder)
{
    QDir().mkpath(folder);
    for (const TableSchema *schema : schemasOf(SchemaGroup::Claim))
        if (!orv::db::tableExists(folder, QLatin1String(schema->fileName)))
            orv::db::createTable(folder, QLatin1String(schema->fileName), currentLayout(SchemaGroup::Claim, *schema));
    for (const TemplateTable *t : templateTablesOf(TemplatePlace::Empty))
        if (!orv::db::tableExists(folder, QLatin1String(t->schema.fileName)))
            orv::db::createTable(folder, QLatin1String(t->schema.fileName), templateLayout(*t));
}

// One line item as the estimate calculation leaves it: the component totals from the unit
// costs and the quantity, depreciation by percent, all recoverable unless said otherwise.
struct Item {
    // The items below are written with designated initializers, which C++ accepts only in the
    // order of declaration. Moving a member here breaks those lists, and a member left out of a
    // list takes the default given here.
    int unique = 0;
    int area = 0;
    // Zero stands for the building estimate when the item goes through the item helper of
    // MakeDemoEstimateClaim; addItem itself stores the number as it is.
    int estimate = 0;
    int scope = 2;
    QString name{};
    double quantity = 1;
    QString uom = QStringLiteral("SF");
    int uomCode = 0;
    double labor = 0, material = 0, equipment = 0;
    double depPercent = 0;
    int trade = 1, subtrade = 1;
    // Priced with the same unit costs as the quantity, but into the separate amounts whose names
    // start with M. Zero leaves all of those amounts at zero.
    double moldQuantity = 0;
    QString notes{};
    bool linked = true;
    // Makes addItem store a database price of 80 percent of the material price, so that the two
    // differ; otherwise both are equal.
    bool overridden = false;  // the material price was typed over
    int origUnique = 0;       // split items
    double walls = 100, height = 8;
    double order = 0;
    bool recoverable = true;
    // The same 6 percent that the estimates carry as their sales tax rate; an item can set its
    // own, as the television does with 0.
    double stPercent = 6;
    // contents
    double age = 0;
    QString make{}, model{}, serial{}, source{}, features{}, origModel{};
    int year = 0, origYear = 0;
    bool dti = false;
    double salvage = 0;
};

// The sample claim's activity log, all of it billable.
struct DemoActivity {
    QDate date;
    const char *description, *comments;
    double hours = 0, miles = 0, photos = 0, phone = 0;
};
// These rows feed both the activity table and the totals. The two add up to 3.5 hours, 42 miles,
// 24 photos and 2.5 for the phone, and the invoice's cost is a written number that rests on these
// sums.
const DemoActivity kDemoActivities[] = {
    {QDate(2026, 3, 14), "Received the assignment; called the insured.", "", 0.5, 0, 0, 2.5},
    {QDate(2026, 3, 16), "Inspected the dwelling and the garage; took photographs.",
     "Insured present; roof access by ladder.", 3.0, 42.0, 24.0, 0},
};

// What the activity log sums when it closes: the invoice's and the claim row's totals.
DemoActivity demoActivityTotals()
{
    // The sum borrows the activity type for its four numbers; its date is null and its texts are
    // empty, and the callers read neither.
    DemoActivity sum{QDate(), "", ""};
    for (const DemoActivity &a : kDemoActivities) {
        sum.hours += a.hours;
        sum.miles += a.miles;
        sum.photos += a.photos;
        sum.phone += a.phone;
    }
    return sum;
}

// Derives every stored amount of a line item from its unit costs and quantity. For 320 SF of
// drywall at 0.95 labor and 0.62 material with 10 percent depreciation, the replacement cost is
// 502.40, made of 198.40 material and 304.00 labor. Depreciation is 19.84 plus 30.40, together
// 50.24, which leaves an actual cash value of 452.16.
void addItem(TableRows &rows, const Item &i)
{
    const double total = i.labor + i.material + i.equipment;
    // Used once for the normal quantity and once for the mold quantity, so both sets of amounts
    // follow the same rounding. The results come back through the reference parameters, whose
    // order must match the calls below.
    auto amounts = [&](double q, double &rcv, double &mat, double &lab, double &eq, double &matDep, double &labDep,
                       double &eqDep) {
        rcv = RoundPlaces(q * total, 2);
        mat = RoundPlaces(q * i.material, 2);
        eq = RoundPlaces(q * i.equipment, 2);
        // Labor is what remains of the rounded total after material and equipment. Rounding it on
        // its own could leave three parts that miss the total by a cent.
        lab = RoundPlaces(rcv - mat - eq, 2);
        matDep = RoundPlaces(mat * i.depPercent / 100, 2);
        labDep = RoundPlaces(lab * i.depPercent / 100, 2);
        eqDep = RoundPlaces(eq * i.depPercent / 100, 2);
    };
    double rcv, mat, lab, eq, matDep, labDep, eqDep;
    amounts(i.quantity, rcv, mat, lab, eq, matDep, labDep, eqDep);
    double mrcv, mmat, mlab, meq, mmatDep, mlabDep, meqDep;
    amounts(i.moldQuantity, mrcv, mmat, mlab, meq, mmatDep, mlabDep, meqDep);
    // The depreciation is the sum of the rounded parts and not a percentage of the total, so that
    // the three component columns add up to it.
    const double dep = RoundPlaces(matDep + labDep + eqDep, 2);
    const double mdep = RoundPlaces(mmatDep + mlabDep + meqDep, 2);
    // The quantity equals the raw units because the waste is zero, and the database columns repeat
    // the item's own values. An item therefore looks unchanged against its database, except for
    // the material price of an overridden one. The tree index is the item number without its
    // hundred thousands: 1001 stays 1001, while 100001 and 200001 both give 1.
    rows.add({{"Unique", i.unique},
              {"Area", i.area},
              {"Scope", i.scope},
              {"UserID", 1},
              {"Estimate", i.estimate},
              {"LinkedToDatabase", i.linked},
              {"RawUnits", i.quantity},
              {"Waste", 0.0},
              {"Walls", i.walls},
              {"Height", i.height},
              {"Quantity", i.quantity},
              {"MQuantity", i.moldQuantity},
              {"UOM", i.uom},
              {"UOMCode", i.uomCode},
              {"Name", i.name},
              {"UCLabor", i.labor},
              {"UCMaterial", i.material},
              {"UCEquipment", i.equipment},
              {"UCTotal", total},
              {"RCV", rcv},
              {"Depreciation", dep},
              {"DepreciationPercent", i.depPercent},
              {"ACV", RoundPlaces(rcv - dep, 2)},
              {"Mat_RCV", mat},
              {"Mat_DEP", matDep},
              {"Mat_ACV", RoundPlaces(mat - matDep, 2)},
              {"Lab_RCV", lab},
              {"Lab_DEP", labDep},
              {"Lab_ACV", RoundPlaces(lab - labDep, 2)},
              {"Equip_RCV", eq},
              {"Equip_DEP", eqDep},
              {"Equip_ACV", RoundPlaces(eq - eqDep, 2)},
              {"MRCV", mrcv},
              {"MDepreciation", mdep},
              {"MACV", RoundPlaces(mrcv - mdep, 2)},
              {"MMat_RCV", mmat},
              {"MMat_DEP", mmatDep},
              {"MMat_ACV", RoundPlaces(mmat - mmatDep, 2)},
              {"MLab_RCV", mlab},
              {"MLab_DEP", mlabDep},
              {"MLab_ACV", RoundPlaces(mlab - mlabDep, 2)},
              {"MEquip_RCV", meq},
              {"MEquip_DEP", meqDep},
              {"MEquip_ACV", RoundPlaces(meq - meqDep, 2)},
              {"Notes", i.notes},
              {"PrintNotes", !i.notes.isEmpty()},
              {"Age", i.age},
              {"Trade", i.trade},
              {"SubTrade", i.subtrade},
              {"DBTrade", i.trade},
              {"DBSubtrade", i.subtrade},
              {"ApplyTax", true},
              {"Recoverable", i.recoverable},
              {"LastTreeIndex", i.unique % 100000},
              {"DBUCLabor", i.labor},
              {"DBUCMaterial", i.overridden ? RoundPlaces(i.material * 0.8, 2) : i.material},
              {"DBUCEquipment", i.equipment},
              {"DBRawUnits", i.quantity},
              {"DBQuantity", i.quantity},
              {"DBWaste", 0.0},
              {"DBDepreciationPercent", i.depPercent},
              {"OrderPicked", i.order},
              {"OrigUnique", i.origUnique},
              {"STPercent", i.stPercent},
              {"Make", i.make},
              {"Model", i.model},
              {"Serial", i.serial},
              {"Source", i.source},
              {"isDTI", i.dti},
              {"Year", i.year},
              {"Features", i.features},
              {"PrintFeatures", !i.features.isEmpty()},
              {"OrigModel", i.origModel},
              {"OrigYear", i.origYear},
              {"Salvage", i.salvage}});
}

} // namespace

// Fills the claim folder in one of two shapes. A positive scaledAreas makes that many rooms, with
// itemsPerArea items each, in the building estimate; zero makes the hand-written sample. The
// estimates, coverage, phone book, activity log, invoice and add-ons are written in both cases.
// Rows are added without a look for earlier ones, so the tables should not hold a sample yet.
void MakeDemoEstimateClaim(const QString &claimFolder, int scaledAreas, int itemsPerArea)
{
    // Comes first because the rows below go into tables that must exist by then.
    makeMissingTables(claimFolder);
    const QString db = QString::fromLatin1(kDemoCostDbName);
    const QString gmt = QString::fromLatin1(kDemoGmtName);
    const QString contentsDb = QString::fromLatin1(kDemoContentsDbName);
    const QString contentsGmt = QString::fromLatin1(kDemoContentsGmtName);
    {
        TableRows estimates(claimFolder, "Estimate.db");
        // Type 9, the contents estimate, takes the names of the contents databases and the others
        // those of the cost database. Type 2 alone applies coverage.
        auto estimate = [&](int id, int type, const char *description, bool mold) {
            estimates.add({{"UniqueTransaction", id},
                           {"EstimateType", type},
                           {"OrigEstType", type},
                           {"Description", QLatin1String(description)},
                           {"DateOfEstimate", QDate(2026, 3, 14)},
                           // Contents are priced from the contents database.
                           {"DatabaseName", type == 9 ? contentsDb : db},
                           {"GMTName", type == 9 ? contentsGmt : gmt},
                           {"LFMaterial", 100.0},
                           {"LFLabor", 100.0},
                           {"LFEquipment", 100.0},
                           {"NewSTMethod", 1},
                           {"SalesTaxRate", 6.0},
                           {"ApplyCoverage", type == 2},
                           {"UseOnForms", true},
                           {"Coverage", 1},
                           {"TrackMold", mold},
                           // The non-deductible add-on below, as the retotal sums it.
                           {"RemovalProtection", id == kDemoBuildingEstimateId ? 240.0 : 0.0},
                           {"ClmBrkOut", mold ? QStringLiteral("Mold") : QString()}});
        };
        // Mold is tracked only in the hand-written claim; the items of a scaled claim have no mold
        // quantity.
        estimate(kDemoBuildingEstimateId, 2, "Sample Dwelling Repairs", scaledAreas == 0);
        estimate(kDemoContentsEstimateId, 9, "Sample Contents", false);
        estimate(kDemoAPSEstimateId, 8, "Sample Other Structures", false);
    }
    {
        // From here to the end of the block come the side tables that need no area or line item,
        // which is why they can be written before the two shapes part.
        TableRows coverage(claimFolder, "Coverage.db");
        // A main coverage with its whole limit entered, as the coverage screen makes one: the
        // limits computed on it pay the building estimate up to that limit.
        coverage.add({{"Title", QStringLiteral("Coverage A - Dwelling")}, {"Parent", 0}, {"LimitType", 1},
                      {"LimitAmount", 250000.0}, {"LimitParent", 0}, {"DeductibleType", 1},
                      {"DeductibleAmount", 0.0}, {"DeductibleParent", 0}, {"ActualLimit", 250000.0}, {"InUse", true}});
        TableRows phoneBook(claimFolder, "LocalPB.db");
        phoneBook.add({{"Carrier", true}, {"MTIndex", -1}, {"Company", QStringLiteral("Sample Mutual Insurance (sample data)")}});
        phoneBook.add({{"AdjCompany", true}, {"MTIndex", -3}, {"Company", QStringLiteral("Sample Adjusting Services")}});
        phoneBook.add({{"Adjuster", true}, {"MTIndex", -4}, {"First Name", QStringLiteral("Pat")},
                       {"Last Name", QStringLiteral("Example")}});
        // The activity log and the invoice that the practice screens keep, for their printouts.
        TableRows activities(claimFolder, "MTTS.DB");
        // Counts up before each use, so the activities are numbered 1 and 2 in the order of the
        // array.
        double index = 0;
        for (const DemoActivity &a : kDemoActivities)
            activities.add({{"Date", a.date}, {"SecIndex", ++index}, {"Description", QLatin1String(a.description)},
                            {"Comments", QLatin1String(a.comments)}, {"Hours", a.hours}, {"Miles", a.miles},
                            {"Photos", a.photos}, {"Phone", a.phone}});
        const DemoActivity totals = demoActivityTotals();
        TableRows invoice(claimFolder, "MTINV.DB");
        // The cost of 307.10 is worked out by hand: 3.5 hours at 65.00 are 227.50, 42 miles at
        // 0.55 are 23.10, 24 photos at 1.50 are 36.00, the phone is 2.50 and the ladder 18.00. The
        // totals beside it are computed, so a change to the activities or the rates needs a new
        // cost here.
        invoice.add({{"Hourly", 65.0}, {"Mileage", 0.55}, {"Photo", 1.5}, {"Total Hours", totals.hours},
                     {"Total Miles", totals.miles}, {"Total Photos", totals.photos}, {"Total Phone Bill", totals.phone},
                     {"Time and Expense Cost", 307.1},
                     {"TandE Boolean", true}, {"Include in Notes", false}, {"From", QStringLiteral("Adjusting Company")},
                     {"To", QStringLiteral("Carrier / Client")}, {"Commision", 65.0}, {"Expense", 100.0},
                     {"Retainage", 10.0}, {"Misc1", 18.0}, {"Misc Desc1", QStringLiteral("Ladder rental")},
                     {"Total Misc", 18.0}});
        TableRows diags(claimFolder, "Diags.db");
        diags.add({{"UniqueTransaction", 1}, {"Description", QStringLiteral("Floor Plan")}});
        TableRows trades(claimFolder, "Trades.db");
        // Trade 1 with subtrade 1 is the pair of the kitchen drywall in the hand-written claim. In
        // a scaled claim every item has it, because those items keep the default trade and
        // subtrade.
        trades.add({{"EstimateID", kDemoBuildingEstimateId}, {"Trade", 1}, {"Subtrade", 1}, {"IsExcluded", true}});
        TableRows addons(claimFolder, "Addons.db");
        // This add-on and the next differ in RemProt. Only the 240.00 of the next one, where it is
        // true, is repeated as RemovalProtection in the building estimate's row, so those two
        // numbers have to be changed together.
        addons.add({{"Sequence", 1}, {"EstimateID", kDemoBuildingEstimateId},
                    {"Description", QStringLiteral("Debris removal")}, {"RCV", 150.0}, {"RemProt", false}});
        // A non-deductible item, for its appendix.
        addons.add({{"Sequence", 50}, {"EstimateID", kDemoBuildingEstimateId},
                    {"Description", QStringLiteral("Emergency board-up of the back door")}, {"RCV", 240.0},
                    {"RemProt", true}});
    }

    TableRows areas(claimFolder, "Areas.db");
    TableRows roofs(claimFolder, "Roofs.db");
    TableRows repairs(claimFolder, "Repairs.db");
    const int b = kDemoBuildingEstimateId;
    if (scaledAreas > 0) {
        // A room's ParentID is its wing's position in the estimate's area tree.
        int order = 0, areaId = 1000, unique = 1, wing = 0;
        // Every tenth room opens a new wing, which takes an area number and a tree position of its
        // own. Wing 1 is area 1000 at position 1 and its rooms are areas 1001 to 1010 at positions
        // 2 to 11; wing 2 is then area 1011 at position 12, and rooms 11 to 20 name 12 as their
        // parent.
        for (int a = 0; a < scaledAreas; ++a) {
            if (a % 10 == 0)
                areas.add({{"UniqueTransaction", areaId++}, {"EstimateID", b}, {"OrderID", wing = ++order}, {"Level", 1},
                           {"IsGroup", true}, {"Description", QStringLiteral("Wing %1").arg(a / 10 + 1)},
                           {"HighestCustom", kCustomItemBase}, {"HighestSplit", kSplitItemBase},
                           {"Notes", QStringLiteral("Rooms of wing %1, inspected on site.").arg(a / 10 + 1)}});
            // Taken after the wing has had its number, and kept in a variable because the room's
            // items refer to it.
            const int area = areaId++;
            areas.add({{"UniqueTransaction", area}, {"ParentID", wing}, {"EstimateID", b}, {"OrderID", ++order}, {"Level", 2},
                       {"Description", QStringLiteral("Room %1").arg(a + 1)}, {"PagePrefix", 1},
                       {"HighestCustom", kCustomItemBase}, {"HighestSplit", kSplitItemBase},
                       {"Notes", QStringLiteral("Water damage along the outside wall of room %1.").arg(a + 1)}});
            // The values vary with the item's index so that the rows are not all alike: quantities
            // run from 10 to 16, material prices from 2.10 to 2.50, every third item is
            // depreciated by 10 percent and every second one has a note. They start again in each
            // room, and a count of zero leaves the rooms without items.
            for (int n = 0; n < itemsPerArea; ++n) {
                Item i;
                // Runs on through all rooms, so an item number occurs once in the whole estimate
                // and not just once in its room.
                i.unique = unique++;
                i.area = area;
                i.estimate = b;
                i.name = QStringLiteral("Item %1 of room %2: remove and replace the damaged finish, "
                                        "prime and paint to match the existing surfaces")
                             .arg(n + 1)
                             .arg(a + 1);
                i.quantity = 10 + n % 7;
                i.uomCode = 3;
                i.labor = 1.25;
                i.material = 2.10 + (n % 5) * 0.1;
                i.depPercent = n % 3 == 0 ? 10 : 0;
                i.notes = n % 2 == 0 ? QStringLiteral("Match the existing texture.") : QString();
                i.order = n;
                addItem(repairs, i);
            }
        }
        // A scaled claim ends here: it gets no roof sections, and its contents and
        // other-structures estimates stay without areas.
        return;
    }

    // Each area under its group (`parent`, the group's position in the estimate's area tree,
    // which is its OrderID), with the numbering bases of its line items raised past the
    // custom and split items it holds.
    auto area = [&](int id, int estimate, int order, int level, int parent, const char *description, bool isGroup,
                    bool isRoof, bool isElevated, const char *notes, int highestCustom = kCustomItemBase,
                    int highestSplit = kSplitItemBase) {
        // The parent is an OrderID and not an area number. The master bedroom names 3, the
        // position of the Bedrooms group, which in turn names 1, the Main Floor; a parent of 0
        // puts an area at the top.
        areas.add({{"UniqueTransaction", id},
                   {"ParentID", parent},
                   {"HighestCustom", highestCustom},
                   {"HighestSplit", highestSplit},
                   {"EstimateID", estimate},
                   {"OrderID", order},
                   {"Level", level},
                   {"IsGroup", isGroup},
                   {"IsRoof", isRoof},
                   {"IsElevated", isElevated},
                   {"Description", QLatin1String(description)},
                   {"PagePrefix", 1},
                   {"Height", 8.0},
                   {"Notes", QLatin1String(notes)}});
    };
    area(kDemoMainFloorGroup, b, 1, 1, 0, "Main Floor", true, false, false, "First floor, water from the upstairs bath.");
    area(kDemoKitchenArea, b, 2, 2, 1, "Kitchen", false, false, false, "Cabinets and floor soaked; mold behind the sink.");
    area(kDemoBedroomsGroup, b, 3, 2, 1, "Bedrooms", true, false, false, "");
    // Both bases are raised by one because this area holds one custom item, 100001, and one split
    // item, 200001. A base left unraised would let the next new item take a number already in use.
    area(kDemoMasterBedroomArea, b, 4, 3, 3, "Master Bedroom", false, false, false, "",
         kCustomItemBase + 1, kSplitItemBase + 1);
    area(kDemoRoofArea, b, 5, 1, 0, "Main Roof", false, true, false, "Hail damage on the south slope.");
    area(kDemoElevationArea, b, 6, 1, 0, "Front Elevation", false, true, true, "");
    // The positions run on from the building estimate's six areas, so the contents and the garage
    // have 7 and 8 even though they belong to other estimates. The area numbers 201 and 301 are
    // repeated in the line items at the end.
    area(201, kDemoContentsEstimateId, 7, 1, 0, "Living Room Contents", false, false, false, "");
    area(301, kDemoAPSEstimateId, 8, 1, 0, "Detached Garage", false, false, false, "");

    // The sequence numbers run through the whole table, across the areas, so another section has
    // to start at 7.
    roofs.add({{"Sequence", 1}, {"Area", kDemoRoofArea}, {"SectionType", 1}, {"Description", QStringLiteral("Gable")}});
    roofs.add({{"Sequence", 2}, {"Area", kDemoKitchenArea}, {"SectionType", 100},
               {"Description", QStringLiteral("Room")}});
    // The master bedroom's components, placed on its walls for the floor plan.
    roofs.add({{"Sequence", 3}, {"Area", kDemoMasterBedroomArea}, {"SectionType", 100}, {"OrderID", 1}, {"ParentID", 0},
               {"Level", 1}, {"Description", QStringLiteral("Master Bedroom")}, {"M1", 14.0}, {"M2", 12.0},
               {"M3", 8.0}, {"M4", 8.0}});
    roofs.add({{"Sequence", 4}, {"Area", kDemoMasterBedroomArea}, {"SectionType", 102}, {"OrderID", 2}, {"ParentID", 1},
               {"Level", 2}, {"Description", QStringLiteral("Closet")}, {"Quadrant", 1}, {"Offset", 3.0},
               {"M1", 2.0}, {"M2", 6.0}, {"M3", 8.0}, {"M4", 5.0}, {"M5", 6.6666}, {"DoorType", 2}});
    roofs.add({{"Sequence", 5}, {"Area", kDemoMasterBedroomArea}, {"SectionType", 104}, {"OrderID", 3}, {"ParentID", 1},
               {"Level", 2}, {"Description", QStringLiteral("Door")}, {"Quadrant", 3}, {"Offset", 2.0}, {"M1", 1.0},
               {"M2", 3.0}, {"M3", 6.6666}, {"Hinged", 0}, {"Swings", 0}});
    roofs.add({{"Sequence", 6}, {"Area", kDemoMasterBedroomArea}, {"SectionType", 103}, {"OrderID", 4}, {"ParentID", 1},
               {"Level", 2}, {"Description", QStringLiteral("Window")}, {"Quadrant", 0}, {"Offset", 4.0}, {"M1", 1.0},
               {"M2", 4.0}, {"M3", 4.0}, {"M4", 3.0}});

    // Takes the item by value, so that the estimate can be filled in without touching the
    // caller's. The building items leave the estimate out; the contents and garage items must name
    // theirs.
    auto item = [&](Item i) {
        if (i.estimate == 0)
            i.estimate = b;
        addItem(repairs, i);
    };
    // The line items of the database carry its item numbers, scopes, trades and subtrades,
    // so that the items are found again wherever the estimate goes (the handheld, the
    // contractor's job cost by trade).
    // The kitchen: database items, a mold item, notes and an overridden price.
    item({.unique = 1001, .area = kDemoKitchenArea, .scope = 3, .name = QStringLiteral("R/R Drywall 1/2\""),
          .quantity = 320, .uomCode = 3, .labor = 0.95, .material = 0.62, .depPercent = 10, .trade = 1,
          .subtrade = 1, .moldQuantity = 64, .walls = 50, .height = 4, .order = 1});
    // The typed-over price: 118.00 stands as the material cost and 94.40, which is 80 percent of
    // it, as the database price. Twelve feet at 140.50 come to 1686.00, and 15 percent
    // depreciation takes off 252.90.
    item({.unique = 5007, .area = kDemoKitchenArea, .scope = 2, .name = QStringLiteral("Base cabinets - standard grade"),
          .quantity = 12, .uom = QStringLiteral("LF"), .uomCode = 1, .labor = 22.5, .material = 118.0,
          .depPercent = 15, .trade = 5, .subtrade = 2,
          .notes = QStringLiteral("Match the existing oak finish; the owner keeps the hardware."),
          .overridden = true, .order = 2});
    // The mold quantity equals the whole quantity, so both sets of amounts are the same, 105.60
    // each. The drywall above has only 64 of its 320 feet in the mold amounts.
    item({.unique = 1008, .area = kDemoKitchenArea, .scope = 6, .name = QStringLiteral("Clean and treat for mold"),
          .quantity = 64, .uomCode = 3, .labor = 1.1, .material = 0.35, .equipment = 0.2, .trade = 1,
          .subtrade = 2, .moldQuantity = 64, .order = 3});
    // The master bedroom: a custom item and a split item with a long description.
    item({.unique = 100001, .area = kDemoMasterBedroomArea, .scope = 10, .name = QStringLiteral("Custom closet shelving"),
          .quantity = 1, .uom = QStringLiteral("EA"), .uomCode = 20, .labor = 85, .material = 140, .depPercent = 5,
          .trade = 5, .subtrade = 1, .linked = false, .order = 1});
    // A split item keeps the number 3001 as its original beside its own 200001. It is the one item
    // marked as not recoverable: of its 864.00, the depreciation is 172.80.
    item({.unique = 200001, .area = kDemoMasterBedroomArea, .scope = 2,
          .name = QStringLiteral("Carpet - medium grade, including pad, tack strip, and the labor to install it "
                                 "wall to wall with seams placed away from the traffic paths as the owner asked"),
          .quantity = 240, .uomCode = 2, .labor = 0.85, .material = 2.75, .depPercent = 20, .trade = 3,
          .subtrade = 1, .origUnique = 3001, .order = 2, .recoverable = false});
    // Items for the electronic audit: a quantity left at zero, a fee without a unit cost
    // and a depreciable item without depreciation.
    item({.unique = 6005, .area = kDemoMasterBedroomArea, .scope = 2, .name = QStringLiteral("Detach and reset ceiling fan"),
          .quantity = 0, .uom = QStringLiteral("EA"), .uomCode = 20, .labor = 65, .depPercent = 10, .trade = 6,
          .subtrade = 2, .order = 3});
    item({.unique = 5008, .area = kDemoMasterBedroomArea, .scope = 2, .name = QStringLiteral("Haul debris - owner's trailer"),
          .quantity = 1, .uom = QStringLiteral("EA"), .uomCode = 20, .trade = 5, .subtrade = 1, .order = 4});
    // Forty feet at 2.70 give 108.00, and without a depreciation percentage the actual cash value
    // is the same 108.00.
    item({.unique = 5006, .area = kDemoMasterBedroomArea, .scope = 2, .name = QStringLiteral("Baseboard - paint grade"),
          .quantity = 40, .uom = QStringLiteral("LF"), .uomCode = 0, .labor = 1.5, .material = 1.2, .trade = 5,
          .subtrade = 2, .order = 5});
    // The roof and the elevation.
    item({.unique = 4001, .area = kDemoRoofArea, .scope = 3, .name = QStringLiteral("Composition shingles"),
          .quantity = 24, .uom = QStringLiteral("SQ"), .uomCode = 30, .labor = 95, .material = 110,
          .depPercent = 25, .trade = 4, .subtrade = 1, .order = 1});
    item({.unique = 5009, .area = kDemoElevationArea, .scope = 2, .name = QStringLiteral("Vinyl siding"),
          .quantity = 180, .uomCode = 3, .labor = 1.4, .material = 2.2, .depPercent = 10, .trade = 5, .subtrade = 1,
          .walls = 75, .order = 1});
    // The contents, on line items of the contents database.
    const int c = kDemoContentsEstimateId;
    // The price is all material, so the labor that remains is zero. Thirty percent of 649.99 is
    // 194.997, rounded to 195.00, which leaves 454.99.
    item({.unique = 3101, .area = 201, .estimate = c, .name = QStringLiteral("Television, 55 inch"), .quantity = 1,
          .uom = QStringLiteral("EA"), .uomCode = 20, .material = 649.99, .depPercent = 30, .trade = 3, .stPercent = 0,
          .age = 3, .make = QStringLiteral("Vistara"), .model = QStringLiteral("VT-55Q"),
          .serial = QStringLiteral("SN448812"), .source = QStringLiteral("Electronics Depot"),
          .features = QStringLiteral("4K panel, three HDMI inputs"), .origModel = QStringLiteral("VT-50"),
          .year = 2025, .origYear = 2021, .dti = true});
    // Its salvage of 85 is stored beside the amounts and changes none of them: 1200.00 less 40
    // percent is 720.00.
    item({.unique = 1101, .area = 201, .estimate = c, .name = QStringLiteral("Sofa, three seat"), .quantity = 1,
          .uom = QStringLiteral("EA"), .uomCode = 20, .material = 1200, .depPercent = 40,
          .notes = QStringLiteral("Water stains on the cushions."), .age = 6, .make = QStringLiteral("Hollis"),
          .salvage = 85});
    // The A.P.S. estimate.
    item({.unique = 5010, .area = 301, .estimate = kDemoAPSEstimateId, .scope = 4,
          .name = QStringLiteral("Repair garage door panel"), .quantity = 1, .uom = QStringLiteral("EA"),
          .uomCode = 20, .labor = 120, .material = 85, .trade = 5, .subtrade = 2});
}

// Adds the sample to an existing data root for an existing user and returns the claim folder's
// path. The drawer and the claim both have the fixed number 1, so the data root must not yet use
// these numbers.
QString MakeDemoClaimInDataRoot(const QString &dataRoot, const QString &userName)
{
    orv::db::Table users(dataRoot, QStringLiteral("CONTROL.DB"));
    users.open();
    // The name is trimmed and upper-cased before the search, so " pat" looks for "PAT". An unknown
    // user raises the exception before anything has been written.
    if (!users.locate(QStringLiteral("UserName"), {userName.trimmed().toUpper()}))
        throw orv::Exception(QStringLiteral("The user \"%1\" of the demonstration claim does not exist.").arg(userName));
    const int userId = users.fieldByName(QStringLiteral("UserID"))->asInteger();
    users.close();
    {
        // The office's contact book and the user's coming appointments.
        TableRows contacts(dataRoot, "MTADDS.DB");
        contacts.add({{"Company", QStringLiteral("Sample Mutual Insurance (sample data)")}, {"Branch", QStringLiteral("Claims")},
                      {"Phone 1", QStringLiteral("(555)010-2000")}, {"Carrier", true}});
        contacts.add({{"Company", QStringLiteral("Sample Adjusting Services")}, {"Branch", QStringLiteral("Main")},
                      {"AdjCompany", true}});
        contacts.add({{"Last Name", QStringLiteral("Example")}, {"First Name", QStringLiteral("Pat")},
                      {"Company", QStringLiteral("Sample Adjusting Services")}, {"Hourly", 65.0}, {"Adjuster", true}});
        contacts.add({{"Last Name", QStringLiteral("Builder")}, {"First Name", QStringLiteral("Bea")},
                      {"Company", QStringLiteral("Sample Restoration Co.")}, {"Phone 1", QStringLiteral("(555)010-3000")},
                      {"Contractor", true}});
        contacts.add({{"Company", QStringLiteral("First Sample Bank")}, {"Branch", QStringLiteral("Mortgage Dept.")},
                      {"Mortgagee", true}});
        // Two fee schedules for the invoice's fee-schedule basis.
        struct FeeRow {
            const char *range;
            int flag;
            double fee, percent;
            const char *display;
        };
        // The schedule's header row is posted first because the table supplies its INDEX: the code
        // sets only the name and reads the number back. The data rows then carry that number,
        // which ties them to their schedule.
        auto schedule = [&dataRoot](const char *name, std::initializer_list<FeeRow> rows) {
            orv::db::Table list(dataRoot, QStringLiteral("MTSchIdx.db"));
            list.open();
            list.append();
            list.fieldByName(QStringLiteral("Schedule Name"))->setAsString(QLatin1String(name));
            list.post();
            const int index = list.fieldByName(QStringLiteral("INDEX"))->asInteger();
            TableRows data(dataRoot, "MTSchDat.db");
            for (const FeeRow &r : rows)
                data.add({{"Index", index}, {"Range", QLatin1String(r.range)}, {"Flag", r.flag}, {"Fee", r.fee},
                          {"Percent", r.percent}, {"Display", QLatin1String(r.display)}});
        };
        // In these rows flag 1 goes with a fee alone, 2 with a percentage alone and 3 with both.
        // The display text is written by hand and must say the same as the numbers, as "8% or
        // $500.00" does for 8 and 500.
        schedule("Standard Property (sample data)", {{"$0 - $5,000", 1, 350.0, 0, "$350.00"},
                                                     {"$5,001 - $25,000", 3, 500.0, 8, "8% or $500.00"},
                                                     {"$25,001 and up", 2, 0, 6.5, "6.5%"}});
        schedule("Catastrophe (sample data)", {{"Any amount", 3, 750.0, 10, "10% or $750.00"}});
        TableRows appointments(dataRoot, "MTAPPT.DB");
        // The appointments are counted from the day of the run, so they lie ahead when the sample
        // is made. Each allocated time matches its clock times: 9:00 to 10:30 is 1.5 hours.
        const QDate today = QDate::currentDate();
        appointments.add({{"UserID", userId}, {"ADate", today.addDays(1)}, {"ATime", QTime(9, 0)},
                          {"AAllocated Time", 1.5}, {"ATime End", QTime(10, 30)}, {"ALast Name", QStringLiteral("Builder")},
                          {"AFirst Name", QStringLiteral("Bea")}, {"AWhere", QStringLiteral("Sample claim, 12 Elm St.")},
                          {"AWhat", QStringLiteral("Walk through the repairs")}, {"APhone 1", QStringLiteral("(555)010-3000")}});
        appointments.add({{"UserID", userId}, {"ADate", today.addDays(3)}, {"ATime", QTime(14, 0)},
                          {"AAllocated Time", 1.0}, {"ATime End", QTime(15, 0)}, {"ALast Name", QStringLiteral("Example")},
                          {"AFirst Name", QStringLiteral("Pat")}, {"AWhat", QStringLiteral("Review the estimate")}});
    }

    const QString drawerPath = QStringLiteral("SAMPLE.KVD");
    const QString claimSubdir = QStringLiteral("SAMPLE.KVW");
    // A user folder that exists in another spelling is used as it stands; KVWUSER is the name for
    // a new one.
    const QString userFolder = orv::db::findEntryNoCase(dataRoot, QStringLiteral("KVWUSER"));
    const QString claimFolder = QDir(userFolder.isEmpty() ? QDir(dataRoot).filePath(QStringLiteral("KVWUSER")) : userFolder)
                                    .filePath(drawerPath + QLatin1Char('/') + claimSubdir);
    QDir().mkpath(claimFolder);
    const QString empty = orv::db::findEntryNoCase(dataRoot, QStringLiteral("Empty"));
    for (const QFileInfo &file : QDir(empty).entryInfoList(QDir::Files))
        if (!QFile::copy(file.absoluteFilePath(), QDir(claimFolder).filePath(file.fileName())))
            throw orv::Exception(QStringLiteral("\"%1\" could not be copied into the demonstration claim.")
                                     .arg(file.fileName()));
    // Has to follow the copying. It creates only the tables still missing, whereas tables created
    // first would stand in the way of the copies of the same name.
    MakeDemoEstimateClaim(claimFolder);
    {
        // An additional living expense estimate with two categories, for its worksheet.
        TableRows estimates(claimFolder, "Estimate.db");
        // The three amounts are worked out from the two items below. The actual costs of 2900 and
        // 1520 make 4420, the normal costs of 0 and 1030 make 1030, and the difference is 3390.
        estimates.add({{"UniqueTransaction", kDemoAleEstimateId}, {"EstimateType", 10}, {"OrigEstType", 10},
                       {"Description", QStringLiteral("Sample Living Expenses")}, {"DateOfEstimate", QDate(2026, 3, 14)},
                       {"Residents", 3}, {"MonthlyFRV", 1450.0}, {"FRVBasis", QStringLiteral("Furnished")},
                       {"FRVSource", QStringLiteral("Real Estate Agent")}, {"TimeToRepair", QStringLiteral("2 months")},
                       {"TimeAgreedWith", QStringLiteral("Contractor")}, {"RCV", 4420.0}, {"NonRecoverable", 1030.0},
                       {"ACV", 3390.0}});
        TableRows categories(claimFolder, "ALECATS.DB");
        categories.add({{"Catid", 1}, {"Category", QStringLiteral("Housing")}});
        categories.add({{"Catid", 2}, {"Category", QStringLiteral("Food")}});
        TableRows items(claimFolder, "ALEITEMS.DB");
        items.add({{"CatID", 1}, {"EstID", kDemoAleEstimateId}, {"Title", QStringLiteral("Furnished rental, 2 months")},
                   {"Normal", 0.0}, {"Actual", 2900.0}});
        items.add({{"CatID", 2}, {"EstID", kDemoAleEstimateId}, {"Title", QStringLiteral("Groceries and meals out")},
                   {"Normal", 1030.0}, {"Actual", 1520.0}});
    }
    {
        // The next category typed into the worksheet is numbered after the sample ones.
        orv::db::Table counters(claimFolder, QStringLiteral("Autoincs.db"));
        counters.open();
        // The counters share one row. A copied table may already hold it, and then it is edited,
        // since appending would add a second row.
        if (counters.isEmpty())
            counters.append();
        else
            counters.edit();
        // Equals the highest Catid written above, so it must rise with another sample category.
        counters.fieldByName(QStringLiteral("Auto14"))->setAsInteger(2);
        counters.post();
    }
    {
        // The master bedroom measured, drawn and photographed, for the estimate report's
        // area measurements, floor plan and pictures.
        orv::db::Table areas(claimFolder, QStringLiteral("Areas.db"));
        areas.open();
        // When the area is not found, the measurements are left out without an error and the
        // picture is still stored.
        if (areas.locate(QStringLiteral("UniqueTransaction"), {kDemoMasterBedroomArea})) {
            areas.edit();
            // The numbers belong to a room of 14 by 12 with 8 high walls: 168 is the floor and the
            // ceiling, 52 the way around, and 52 times 8 gives 416 for the walls. The first
            // element spells out std::pair because the list's type is deduced from it.
            for (auto [name, value] : {std::pair{"FloorSQFT", 168.0}, {"WallSQFT", 416.0}, {"LowerPerimeter", 52.0},
                                       {"UpperPerimeter", 52.0}, {"CeilingSQFT", 168.0}})
                areas.fieldByName(QLatin1String(name))->setValue(value);
            areas.fieldByName(QStringLiteral("drawme"))->setValue(true);
            // Refers to the picture stored below under UniqueTransaction 1.
            areas.fieldByName(QStringLiteral("pic1"))->setValue(1);
            areas.post();
        }
        areas.close();
        // Drawn without text: the set-up program runs without fonts.
        QImage photo(640, 480, QImage::Format_RGB32);
        photo.fill(QColor(236, 228, 210));
        QPainter painter(&photo);
        painter.fillRect(0, 330, 640, 150, QColor(150, 110, 80));
        painter.fillRect(60, 120, 180, 210, QColor(170, 140, 90));
        painter.fillRect(240, 250, 200, 60, QColor(120, 100, 70));
        // The painter has to let go of the image before it is saved.
        painter.end();
        QByteArray png;
        QBuffer buffer(&png);
        // The buffer writes straight into the byte array, so the picture reaches the table without
        // a temporary file.
        buffer.open(QIODevice::WriteOnly);
        photo.save(&buffer, "PNG");
        TableRows photos(claimFolder, "Image.db");
        photos.add({{"UniqueTransaction", 1},
                    {"Description", QStringLiteral("Bedroom closet wall")},
                    {"ImageData", png},
                    {"Comment", QStringLiteral("Water stain below the closet opening (sample data).")}});
    }
    {
        // The drawer and claims rows come after the claim folder is filled, so a failure while
        // filling it leaves no claim row pointing at an incomplete folder.
        TableRows drawers(dataRoot, "BOXES.DB");
        drawers.add({{"BoxName", QStringLiteral("Sample Claims")}, {"BoxID", 1}, {"UserID", userId},
                     {"DataPath", drawerPath}, {"DateCreated", QDate::currentDate()}});
        // Summed again from the same array as the invoice, so the claims row and the invoice hold
        // equal totals.
        const DemoActivity activity = demoActivityTotals();
        TableRows claims(dataRoot, "CLAIMS.DB");
        // Claimdir and ClaimSubdir joined, KVWUSER/SAMPLE.KVD and SAMPLE.KVW, must lead from the
        // data root to the folder made above. The drawer's row holds only SAMPLE.KVD, without the
        // user folder.
        claims.add({{"ClaimId", 1},
                    {"BoxID", 1},
                    {"UserID", userId},
                    {"ClaimNumber", QStringLiteral("SAMPLE-0001")},
                    {"UsersClaimName", QStringLiteral("SAMPLE-0001")},
                    // Stored on the demonstration warehouse before (scripts/test-warehouse.sh).
                    {"SRVClaimID", 5001},
                    {"CLVersion", 1},
                    {"Claimdir", QStringLiteral("KVWUSER/") + drawerPath},
                    {"ClaimSubdir", claimSubdir},
                    {"Primary Ins Last Name", QStringLiteral("Sample (demonstration data)")},
                    {"Primary Ins First Name", QStringLiteral("Pat")},
                    // What the sample proofs of loss of the form library print.
                    {"PolicyNumber", QStringLiteral("SP-100200 (sample)")},
                    {"DateOfLoss", QDate(2026, 3, 10)},
                    {"TypeOfLoss", QStringLiteral("Water")},
                    {"LStreet", QStringLiteral("100 Sample Lane")},
                    {"LCity", QStringLiteral("Springfield")},
                    {"LState", QStringLiteral("IL")},
                    {"LZip", QStringLiteral("62701")},
                    {"DReceived", QDate(2026, 3, 14)},
                    // With the fields above, what the warehouse upload asks of every claim,
                    // so that the sample is stored without the verification window.
                    {"DAssigned", QDate(2026, 3, 14)},
                    {"TypeOfPolicy", QStringLiteral("Homeowners")},
                    // As the activity log leaves them when it closes; the invoice prints them.
                    {"Total Hours", activity.hours},
                    {"Total Miles", activity.miles},
                    {"Total Photos", activity.photos},
                    {"Total Phone Bill", activity.phone},
                    // "Field": the warehouse takes no "Demo/Testing" claim, and the sample
                    // is there to be tried on it too.
                    {"ClaimType", 3}});
    }
    {
        // The user's own line items ("My DB"): one category of their own and the default one.
        {
            // The inner block ends the writer's life before the same table is opened again to read
            // the number of the new row.
            TableRows categories(dataRoot, "CustomCat.db");
            categories.add({{"Name", QStringLiteral("Kitchen")}, {"UserID", userId}, {"OrderNo", 0}});
        }
        orv::db::Table kitchen(dataRoot, QStringLiteral("CustomCat.db"));
        kitchen.open();
        // The category was added without a Unique value, so the number is read back from the
        // table. This counts on the row just added being the last one.
        kitchen.last();
        const int kitchenCategory = kitchen.fieldByName(QStringLiteral("Unique"))->asInteger();
        kitchen.close();
        TableRows own(dataRoot, "Custom.db");
        struct OwnItem {
            const char *name;
            int category, type, uomCode;
            const char *uom;
            double labor, material;
        };
        // The first two items belong to the new category and are of type 2, like the building
        // estimate; the clock is in the default category 0 and of type 9, like the contents.
        const OwnItem items[] = {{"Custom pantry shelving", kitchenCategory, 2, 7, "EA", 45, 120},
                                 {"Hand-painted backsplash tile", kitchenCategory, 2, 1, "SF", 9.5, 14},
                                 {"Antique mantel clock", 0, 9, 7, "EA", 0, 380}};
        // The stored unit total is labor plus material, 165 for the shelving and 380 for the
        // clock, as these items have no equipment cost.
        for (const OwnItem &i : items)
            own.add({{"Name", QString::fromLatin1(i.name)}, {"UserID", userId}, {"CustomCat", i.category},
                     {"EstimateType", i.type}, {"Scope", 10}, {"LinkedToDatabase", false}, {"UOMCode", i.uomCode},
                     {"UOM", QString::fromLatin1(i.uom)}, {"UCLabor", i.labor}, {"UCMaterial", i.material},
                     {"UCTotal", i.labor + i.material}, {"Recoverable", true}, {"PrintNotes", true}});
    }
    WriteDemoAssignment(dataRoot);
    return claimFolder;
}
