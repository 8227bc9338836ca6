// The demonstration building cost database that the set-up program puts into a new data
// root (MakeDataRoot.h), so that estimates can be priced on a new installation: folder
// "DB.DEMO" with its catalogue (REPS.DB), trades, subtrades, units and scopes, and one
// GMT, "GMT.0", with crews, hourly labour rates, location factors and the prices of every
// item and scope (ITEMS.DB). The prices are plausible sample values, not a price survey;
// the database's name says so.
//
// Beside it, "DB.CDEMO": a small contents database in three levels (category, group,
// line item) with a replacement master, where the mapping of retail products onto line
// items can be tried.
//
// Labour is priced as in the estimate: unit man-hours (`UMH`) times the crew's rate (`CostPerManhour` of CREWS.DB).

#include "foundation/MakeDataRoot.h"

#include "foundation/ReplacementTables.h"
#include "foundation/Schemas.h"
#include "foundation/TemplateTables.h"
#include "platform/core/Errors.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"

#include <QBuffer>
#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <span>
#include <utility>
#include <vector>

namespace {

// Units of measure (codes of the fixed table UOMNames).
enum Uom : int {
    // These numbers are stored as they stand, as `Code` in UOM.DB and as `UOM` in REPS.DB, so
    // renumbering an entry changes what the written rows mean. The sequence has a gap at 5, which
    // is why the values are spelled out and not left to count up.
    LF = 0,      // linear feet
    SY = 1,      // square yards
    SFFloor = 2, // square feet of floor
    SFWall = 3,  // square feet of wall
    SFCeil = 4,  // square feet of ceiling
    SQ = 6,      // roofing squares
    EA = 7,      // each
};

// Scopes of work: the defaults of the scope words.
enum Scope : int { Remove = 1, Replace = 2, RR = 3, Repair = 4, Reinstall = 5, Clean = 6, Paint = 7, MinCharge = 8 };

// The position gives the stored index: the word at i is written as ScopeIndex i + 1, so it has to
// line up with the Scope values. Replace = 2, for example, is the word at position 1. The ninth
// word has no Scope enumerator and no catalogue price uses it.
constexpr const char *kScopeWords[] = {"Remove",       "Replace",     "R/R",        "Repair",    "Re-install",
                                       "Clean",        "Paint/Finish", "Min. Charge", "If Selected"};

// The number is the key: subtrades and items refer to a trade by it, and the name is only written
// to TRADES.DB.
struct Trade {
    int trade;
    const char *name;
};
// Each trade number used in kSubtrades and kCatalogue has its row here. An item with a new trade
// needs a row here first, or its price rows would carry a number that TRADES.DB does not have.
constexpr Trade kTrades[] = {
    {1, "Drywall"}, {2, "Painting"}, {3, "Flooring"}, {4, "Roofing"},
    {5, "Framing & Carpentry"}, {6, "Electrical"}, {7, "Plumbing"},
};

// Subtrade numbers start again at 1 within each trade, so only the pair (trade, subtrade)
// identifies a row. Drywall Finishing is (1, 2) and Exterior Painting is (2, 2).
struct Subtrade {
    int trade;
    int subtrade;
    const char *name;
};
// An item's trade and subtrade must together match one of these pairs, since both numbers are
// copied into its rows in ITEMS.DB.
constexpr Subtrade kSubtrades[] = {
    {1, 1, "Drywall Installation"}, {1, 2, "Drywall Finishing"},   {2, 1, "Interior Painting"},
    {2, 2, "Exterior Painting"},    {3, 1, "Carpet"},              {3, 2, "Resilient Flooring"},
    {3, 3, "Wood & Tile Flooring"}, {4, 1, "Shingle Roofing"},     {4, 2, "Roof Accessories"},
    {5, 1, "Rough Framing"},        {5, 2, "Finish Carpentry"},    {6, 1, "Devices"},
    {6, 2, "Fixtures & Wiring"},    {7, 1, "Plumbing Fixtures"},   {7, 2, "Supply & Drain"},
};

// The label is not unique: wall, ceiling and floor areas all show "SF". The code is what tells
// them apart.
struct UomRow {
    int code;
    const char *name;
    const char *label;
};
// Each value of Uom has a row here. A unit added to the enum needs one too, or catalogue rows
// would hold a code that UOM.DB does not list.
constexpr UomRow kUoms[] = {
    {LF, "Linear Feet", "LF"},       {SY, "Square Yards", "SY"},         {SFWall, "Square Feet Wall", "SF"},
    {SFCeil, "Square Feet Ceiling", "SF"}, {SFFloor, "Square Feet Floor", "SF"}, {SQ, "Squares", "SQ"},
    {EA, "Each", "EA"},
};

// A craft with its hourly rate; its crew of one has the same code.
struct Craft {
    // The code that `Item::crew` names. It is written as Craftcode in CREWS.DB and as CREWCODE in
    // SUBCREWS.DB, so a crew named in the catalogue must appear in the craft table of the same
    // database.
    const char *crew;
    const char *craft;
    // The three amounts are per hour and add up in steps: base, plus fringe, plus insurance and
    // taxes. For DRY1 that is 32.00 + 6.40 = 38.40, then + 9.20 = 47.60, the rate that CREWS.DB
    // gets as the cost of a man-hour.
    double base;
    double fringe;
    double insuranceAndTaxes;
};
// LAB1 must stay in this table, because addItemPrices gives every Remove price to that crew
// whatever crew the item names. The order of the rows also matters: it fixes the craft numbers
// that writeDatabaseTables puts into SUBCREWS.DB.
constexpr Craft kCrafts[] = {
    {"DRY1", "Drywall Installer", 32.00, 6.40, 9.20}, {"PNT1", "Painter", 28.50, 5.70, 8.20},
    {"FLR1", "Flooring Installer", 30.00, 6.00, 8.70}, {"ROF1", "Roofer", 31.00, 6.20, 14.80},
    {"CRP1", "Carpenter", 34.00, 6.80, 10.30},         {"ELE1", "Electrician", 42.00, 8.40, 11.60},
    {"PLM1", "Plumber", 44.00, 8.80, 12.20},           {"LAB1", "General Laborer", 22.00, 4.40, 6.60},
};

struct Price {
    // An item with fewer than four prices leaves the rest of its array to these defaults, and
    // addItemPrices skips an entry whose scope is 0. No Scope value may therefore be 0.
    int scope = 0; // 0: unused entry
    // Per unit of the item's measure and before waste, which is stored in a field of its own.
    double material = 0;
    double equipment = 0;
    // Man-hours for one unit of measure. Replacing 1/2" drywall takes 0.032 hours per square foot,
    // so with DRY1 at 47.60 an hour the labour comes to about 1.52 per square foot.
    double umh = 0;
};

// The catalogues fill this by position, so a member that is added, removed or moved changes the
// meaning of the rows in both the building and the contents catalogue.
struct Item {
    const char *name; // at most 30 characters
    // Takes a Uom value, and it must be one of the units written for the same database.
    int uom;
    int trade;
    int subtrade;
    const char *crew;  // the crew of every scope but Remove, which the labourer does
    // Stored for the priced scopes except Remove, for which addItemPrices writes 0: tearing out
    // uses up no material.
    double waste;      // a fraction: 0.10 is 10 %
    const char *spec;  // the item's description text
    // Room for four priced scopes. Each used entry becomes one row of ITEMS.DB and one bit in the
    // item's `Scopes` in REPS.DB, so a scope should stand here once: a second entry would add a
    // row but no further bit.
    Price prices[4];
};

// An initializer_list does not own its elements. It works here because the catalogue is a constant
// at namespace scope whose braces create the arrays, which then live as long as the catalogue. A
// Category filled from a temporary list inside a function would be left pointing at dead memory.
struct Category {
    const char *name;
    std::initializer_list<Item> items;
};

// Position decides identity. The nth category gets Unique n * 1000 and its mth item that number
// plus m, so "Carpet - average grade", first in the third category, is 3001. Inserting or moving
// an entry renumbers those after it; append at the end of a category to keep the existing numbers.
// Where an item has an R/R price, its hours and equipment are the sums of Remove and Replace: the
// 3-tab shingles have 1.10 + 1.65 = 2.75 hours and 8.00 + 4.00 = 12.00 equipment.
const Category kCatalogue[] = {
    {"DRYWALL",
     {
         {"1/2\" drywall - hung & finished", SFWall, 1, 1, "DRY1", 0.10,
          "1/2\" gypsum board hung, taped, floated and ready for paint.",
          {{Remove, 0, 0, 0.010}, {Replace, 0.62, 0.02, 0.032}, {RR, 0.62, 0.02, 0.042}}},
         {"5/8\" drywall - hung & finished", SFWall, 1, 1, "DRY1", 0.10,
          "5/8\" type X gypsum board hung, taped, floated and ready for paint.",
          {{Remove, 0, 0, 0.011}, {Replace, 0.74, 0.02, 0.035}}},
         {"Drywall ceiling - hung & fin.", SFCeil, 1, 1, "DRY1", 0.10,
          "1/2\" ceiling board hung, taped, floated and ready for paint.",
          {{Remove, 0, 0, 0.012}, {Replace, 0.66, 0.03, 0.040}}},
         {"Drywall patch - small hole", EA, 1, 2, "DRY1", 0,
          "Patch a hole up to 6\" across, tape, float and sand.",
          {{Repair, 4.50, 0, 0.75}}},
         {"Tape joint for repair", LF, 1, 2, "DRY1", 0, "Re-tape and float a cracked joint.",
          {{Repair, 0.35, 0, 0.060}}},
         {"Knockdown texture", SFWall, 1, 2, "DRY1", 0, "Spray and knock down texture on walls.",
          {{Replace, 0.08, 0.01, 0.009}}},
         {"Metal corner bead", LF, 1, 2, "DRY1", 0.05, "Galvanised corner bead, set and finished.",
          {{Remove, 0, 0, 0.010}, {Replace, 0.55, 0, 0.040}}},
         {"Clean & treat for mold", SFWall, 1, 2, "DRY1", 0, "Clean the wall and treat it with an antimicrobial.",
          {{Clean, 0.35, 0.20, 0.030}}},
     }},
    {"PAINTING",
     {
         {"Seal / prime walls - 1 coat", SFWall, 2, 1, "PNT1", 0, "One coat of stain-blocking primer.",
          {{Paint, 0.12, 0, 0.006}}},
         {"Paint walls - 2 coats", SFWall, 2, 1, "PNT1", 0, "Two coats of latex eggshell paint.",
          {{Paint, 0.22, 0, 0.012}}},
         {"Paint ceiling - 2 coats", SFCeil, 2, 1, "PNT1", 0, "Two coats of flat latex ceiling paint.",
          {{Paint, 0.22, 0, 0.014}}},
         {"Paint baseboard", LF, 2, 1, "PNT1", 0, "Two coats of semi-gloss enamel on baseboard.",
          {{Paint, 0.10, 0, 0.016}}},
         {"Paint door slab - 2 coats", EA, 2, 1, "PNT1", 0, "Both sides of a door slab, two coats of enamel.",
          {{Paint, 6.50, 0, 0.85}}},
         {"Mask and prep for paint", LF, 2, 1, "PNT1", 0, "Mask trim, floors and openings before painting.",
          {{Paint, 0.15, 0, 0.010}}},
         {"Paint exterior siding", SFWall, 2, 2, "PNT1", 0, "Two coats of exterior acrylic, sprayed and back-rolled.",
          {{Paint, 0.28, 0.03, 0.016}}},
     }},
    {"FLOORING",
     {
         {"Carpet - average grade", SY, 3, 1, "FLR1", 0.10, "Cut pile carpet, average grade, installed.",
          {{Remove, 0, 0, 0.060}, {Replace, 26.00, 0, 0.160}, {Clean, 0.50, 0.40, 0.050}}},
         {"Carpet pad - 7/16\" rebond", SY, 3, 1, "FLR1", 0.10, "7/16\" rebond pad, 6 lb density.",
          {{Remove, 0, 0, 0.020}, {Replace, 4.75, 0, 0.030}}},
         {"Vinyl plank flooring", SFFloor, 3, 2, "FLR1", 0.10, "Click-lock luxury vinyl plank, floating.",
          {{Remove, 0, 0, 0.020}, {Replace, 3.40, 0, 0.035}}},
         {"Sheet vinyl flooring", SFFloor, 3, 2, "FLR1", 0.15, "Sheet vinyl, average grade, glued down.",
          {{Remove, 0, 0, 0.018}, {Replace, 2.10, 0, 0.030}}},
         {"Oak flooring - 3/4\" strip", SFFloor, 3, 3, "FLR1", 0.10, "Solid red oak strip flooring, nailed down.",
          {{Remove, 0, 0, 0.030}, {Replace, 7.80, 0, 0.065}, {Paint, 0.55, 0.35, 0.035}}},
         {"Ceramic tile flooring", SFFloor, 3, 3, "FLR1", 0.10, "Ceramic floor tile on thin-set, grouted.",
          {{Remove, 0, 0.05, 0.045}, {Replace, 5.10, 0, 0.110}, {Clean, 0.05, 0, 0.015}}},
     }},
    {"ROOFING",
     {
         {"Comp. shingles - 3 tab", SQ, 4, 1, "ROF1", 0.10, "25-year 3-tab composition shingles.",
          {{Remove, 0, 8.00, 1.10}, {Replace, 125.00, 4.00, 1.65}, {RR, 125.00, 12.00, 2.75}}},
         {"Comp. shingles - laminated", SQ, 4, 1, "ROF1", 0.10, "30-year laminated composition shingles.",
          {{Remove, 0, 8.00, 1.15}, {Replace, 165.00, 4.00, 1.85}}},
         {"Roofing felt - 15 lb", SQ, 4, 1, "ROF1", 0.10, "15 lb asphalt-saturated felt underlayment.",
          {{Replace, 8.50, 0, 0.18}}},
         {"Ice & water shield", SQ, 4, 2, "ROF1", 0.10, "Self-adhering ice and water barrier.",
          {{Replace, 135.00, 0, 0.60}}},
         {"Drip edge", LF, 4, 2, "ROF1", 0.05, "Painted aluminium drip edge.",
          {{Remove, 0, 0, 0.010}, {Replace, 1.20, 0, 0.025}}},
         {"Ridge cap - composition", LF, 4, 2, "ROF1", 0.05, "Composition ridge cap shingles.",
          {{Remove, 0, 0, 0.015}, {Replace, 3.10, 0, 0.040}}},
         {"Roof vent - turtle type", EA, 4, 2, "ROF1", 0, "Low-profile static roof vent.",
          {{Remove, 0, 0, 0.25}, {Replace, 32.00, 0, 0.65}}},
     }},
    {"FRAMING & CARPENTRY",
     {
         {"2x4 stud wall - 8' high", LF, 5, 1, "CRP1", 0.05, "2x4 studs 16\" on centre with plates.",
          {{Remove, 0, 0, 0.12}, {Replace, 12.50, 0, 0.30}}},
         {"Sheathing - OSB 1/2\"", SFWall, 5, 1, "CRP1", 0.10, "1/2\" oriented strand board sheathing.",
          {{Remove, 0, 0, 0.010}, {Replace, 1.15, 0, 0.018}}},
         {"Floor joist - 2x10", LF, 5, 1, "CRP1", 0.05, "2x10 floor joist, installed with hangers.",
          {{Remove, 0, 0, 0.030}, {Replace, 2.90, 0, 0.060}}},
         {"Header - double 2x10", LF, 5, 1, "CRP1", 0.05, "Built-up double 2x10 header.",
          {{Replace, 6.80, 0, 0.12}}},
         {"Interior door - hollow core", EA, 5, 2, "CRP1", 0, "Pre-hung hollow core door with casing.",
          {{Remove, 0, 0, 0.35}, {Replace, 145.00, 0, 1.25}, {Reinstall, 0, 0, 0.75}}},
         {"Baseboard - 3 1/4\" MDF", LF, 5, 2, "CRP1", 0.10, "3 1/4\" primed MDF baseboard.",
          {{Remove, 0, 0, 0.020}, {Replace, 1.45, 0, 0.035}, {Reinstall, 0, 0, 0.030}}},
         {"Base cabinets - standard grade", LF, 5, 2, "CRP1", 0, "Standard grade base cabinets, set and levelled.",
          {{Remove, 0, 0, 0.25}, {Replace, 118.00, 0, 0.60}}},
         {"Haul debris - per load", EA, 5, 1, "LAB1", 0, "Load and haul construction debris to the dump.",
          {{Replace, 0, 35.00, 2.00}}},
         {"Vinyl siding", SFWall, 5, 1, "CRP1", 0.10, "Vinyl lap siding with trim and accessories.",
          {{Remove, 0, 0, 0.012}, {Replace, 2.20, 0, 0.040}}},
         {"Garage door panel", EA, 5, 2, "CRP1", 0, "One section of a sectional garage door.",
          {{Remove, 0, 0, 0.50}, {Replace, 165.00, 0, 1.50}, {Repair, 85.00, 0, 2.00}}},
     }},
    {"ELECTRICAL",
     {
         {"Outlet - 110 volt", EA, 6, 1, "ELE1", 0, "Duplex receptacle with cover plate.",
          {{Remove, 0, 0, 0.10}, {Replace, 6.50, 0, 0.35}, {Reinstall, 0, 0, 0.25}}},
         {"Light switch", EA, 6, 1, "ELE1", 0, "Single-pole switch with cover plate.",
          {{Remove, 0, 0, 0.10}, {Replace, 5.75, 0, 0.33}, {Reinstall, 0, 0, 0.25}}},
         {"Smoke detector", EA, 6, 1, "ELE1", 0, "Hard-wired smoke detector with battery back-up.",
          {{Remove, 0, 0, 0.15}, {Replace, 32.00, 0, 0.45}}},
         {"Light fixture - standard", EA, 6, 2, "ELE1", 0, "Standard grade ceiling light fixture.",
          {{Remove, 0, 0, 0.30}, {Replace, 68.00, 0, 0.85}, {Reinstall, 0, 0, 0.60}}},
         {"Ceiling fan & light", EA, 6, 2, "ELE1", 0, "52\" ceiling fan with light kit.",
          {{Remove, 0, 0, 0.45}, {Replace, 185.00, 0, 1.75}, {Reinstall, 0, 0, 1.25}}},
         {"Wire - 12/2 NM cable", LF, 6, 2, "ELE1", 0.10, "12/2 non-metallic cable, run and stapled.",
          {{Replace, 0.95, 0, 0.030}}},
     }},
    {"PLUMBING",
     {
         {"Toilet - standard", EA, 7, 1, "PLM1", 0, "Two-piece toilet with seat and wax ring.",
          {{Remove, 0, 0, 0.60}, {Replace, 245.00, 0, 2.25}, {Reinstall, 2.50, 0, 1.50}}},
         {"Bathroom sink faucet", EA, 7, 1, "PLM1", 0, "Single-handle lavatory faucet.",
          {{Remove, 0, 0, 0.35}, {Replace, 95.00, 0, 1.00}}},
         {"Kitchen sink - SS double bowl", EA, 7, 1, "PLM1", 0, "Stainless steel double bowl sink.",
          {{Remove, 0, 0, 0.60}, {Replace, 210.00, 0, 1.75}, {Reinstall, 0, 0, 1.25}}},
         {"Water heater - 40 gal. gas", EA, 7, 1, "PLM1", 0, "40 gallon gas water heater with connections.",
          {{Remove, 0, 15.00, 1.00}, {Replace, 780.00, 25.00, 3.50}}},
         {"Supply line - PEX 1/2\"", LF, 7, 2, "PLM1", 0.10, "1/2\" PEX supply line with fittings.",
          {{Replace, 0.85, 0, 0.050}}},
         {"Drain pipe - PVC 2\"", LF, 7, 2, "PLM1", 0.10, "2\" schedule 40 PVC drain line with fittings.",
          {{Replace, 3.20, 0, 0.120}}},
         {"Angle stop valve", EA, 7, 2, "PLM1", 0, "1/2\" x 3/8\" quarter-turn angle stop.",
          {{Remove, 0, 0, 0.15}, {Replace, 14.00, 0, 0.45}}},
     }},
};

// The factors are percentages with the national average at 100, so a labour factor of 118.0 means
// 18 % above it.
struct LocationFactor {
    const char *state;
    const char *city;
    const char *stateAbb;
    double material;
    double labor;
    double equipment;
    // Text, not a number, so that leading zeros survive, as in "00000".
    const char *zip;
};
// Used for both demonstration databases. The mean of the three factors is not kept here;
// writeDatabaseTables works it out when it writes the rows.
constexpr LocationFactor kLocationFactors[] = {
    {"National Average", "All", "US", 100.0, 100.0, 100.0, "00000"},
    {"Illinois", "Chicago", "IL", 103.0, 118.0, 100.0, "60601"},
    {"Texas", "Dallas", "TX", 97.5, 88.0, 100.0, "75201"},
    {"Florida", "Orlando", "FL", 99.0, 86.0, 100.0, "32801"},
};


// Creates the tables of one folder without rows. This has to come before a TableRows is made for
// the folder, since its constructor opens a table and does not create it.
void makeTables(const QString &folder, SchemaGroup group, TemplatePlace place)
{
    // The tables come from two lists: the schemas of the group at their current layouts, and below
    // them the template tables that belong in this kind of folder. Both are needed for a complete
    // folder.
    for (const TableSchema *schema : schemasOf(group))
        orv::db::createTable(folder, QLatin1String(schema->fileName), currentLayout(group, *schema));
    for (const TemplateTable *t : templateTablesOf(place))
        orv::db::createTable(folder, QLatin1String(t->schema.fileName), templateLayout(*t));
}

// Rounds to cents, halves away from zero. The Dallas factors average 285.5 / 3 = 95.1666..., which
// becomes 9517 after scaling and so 95.17.
double round2(double v)
{
    return std::round(v * 100.0) / 100.0;
}

// A drawn picture (PNG) that the demonstration's catalogue items show as their picture.
QByteArray demonstrationPicture()
{
    QImage image(320, 200, QImage::Format_RGB32);
    // A new QImage of a given size has undefined pixels, so the background must be filled before
    // anything is drawn.
    image.fill(QColor(235, 245, 255));
    {
        // The painter lives in a block of its own so that it is destroyed, and with it the drawing
        // ended, before the image is saved.
        QPainter painter(&image);
        painter.setPen(QPen(QColor(30, 60, 120), 3));
        // The frame runs from (20, 20) to (300, 180). The two lines start at its lower corners and
        // meet at (160, 60), inside the frame.
        painter.drawRect(20, 20, 280, 160);
        painter.drawLine(20, 180, 160, 60);
        painter.drawLine(160, 60, 300, 180);
    }
    QByteArray bytes;
    // The buffer writes straight into `bytes`, so the PNG is encoded in memory and no temporary
    // file is needed. It must be open for writing before the image is saved to it.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

} // namespace

// Opens the table for the lifetime of the object: rows go in through add, and the destructor ends
// the bulk write and closes the table. The scope of a TableRows therefore decides how long its
// table stays open.
TableRows::TableRows(const QString &folder, const char *tableName)
    : m_table(folder, QLatin1String(tableName))
{
    // Exclusive use is requested before the table is opened, so that it applies to this open.
    m_table.setExclusive(true);
    m_table.open();
    // Created once the table is open. It sits behind a pointer so that the destructor can end it
    // at a chosen moment, before the table is closed.
    m_bulk = std::make_unique<orv::db::BulkWrite>(m_table);
}

TableRows::~TableRows()
{
    // The order matters: the bulk write works on the table, so it has to end while the table is
    // still open.
    m_bulk.reset();
    m_table.close();
}

// Appends one row. Fields are looked up by name, so the pairs may stand in any order, and a field
// that is not listed is not set here, such as the autoincrement number of HOURLY.DB.
void TableRows::add(std::initializer_list<std::pair<const char *, QVariant>> values)
{
    m_table.append();
    for (const auto &[name, value] : values)
        m_table.fieldByName(QLatin1String(name))->setValue(value);
    m_table.post();
    // Tells the bulk write that a row is complete, so it comes after the post and once per row.
    m_bulk->rowDone();
}

namespace {

// Makes a demonstration database's folder, with its one GMT folder "GMT.0", and the
// empty tables of both; returns the GMT's folder.
QString makeDatabaseFolders(const QString &dbFolder)
{
    // The GMT folder lies inside the database folder, so creating this one path creates both.
    const QString gmtFolder = QDir(dbFolder).filePath(QStringLiteral("GMT.0"));
    std::error_code ec;
    // The overload with an error code does not throw on a file system error, which lets the
    // failure be reported below as an orv::Exception naming the folder. A folder that already
    // exists is not an error here.
    std::filesystem::create_directories(std::filesystem::path(gmtFolder.toStdString()), ec);
    if (ec)
        throw orv::Exception(QStringLiteral("The folder \"%1\" cannot be made: %2.")
                                 .arg(QDir::toNativeSeparators(gmtFolder), QString::fromStdString(ec.message())));
    // The two folders get different sets of tables: catalogue, trades, units and scopes belong to
    // the database, prices, crews and location factors to the GMT. Both have an ID.DB, which is
    // why the writers always name the folder with the table.
    makeTables(dbFolder, SchemaGroup::CostDb, TemplatePlace::CostDb);
    makeTables(gmtFolder, SchemaGroup::Gmt, TemplatePlace::Gmt);
    return gmtFolder;
}

// The identities of the database and of its GMT (both read-only: the user's own prices
// go into a GMT of their own), its trades, units, scope words, crews, labour rates,
// location factors and the one catalogue picture.
void writeDatabaseTables(const QString &dbFolder, const QString &gmtFolder, const char *type, const char *dbName,
                         const char *gmtName, std::span<const Trade> trades, std::span<const Subtrade> subtrades,
                         std::span<const UomRow> uoms, std::span<const Craft> crafts)
{
    // Read once, so that the labour rates carry the same date even if the run passes midnight.
    const QDate today = QDate::currentDate();
    // The TableRows is a temporary: it opens the table, adds its one row and closes the table
    // again by the end of this statement.
    TableRows(dbFolder, "ID.DB").add({{"Name", QString::fromUtf8(dbName)},
                                      {"Type", QString::fromUtf8(type)},
                                      {"Owner", QStringLiteral("ORVANE")},
                                      {"Version", 1.0},
                                      {"ReadOnly", true}});
    {
        // The blocks in this function limit how long a table is open. Each one's destructor closes
        // its table before the next block starts.
        TableRows rows(dbFolder, "TRADES.DB");
        for (const Trade &t : trades)
            rows.add({{"Trade", t.trade}, {"Name", QString::fromUtf8(t.name)}});
    }
    {
        TableRows rows(dbFolder, "SUBTRADE.DB");
        for (const Subtrade &s : subtrades)
            rows.add({{"Trade", s.trade}, {"Subtrade", s.subtrade}, {"Name", QString::fromUtf8(s.name)}});
    }
    {
        TableRows rows(dbFolder, "UOM.DB");
        for (const UomRow &u : uoms)
            rows.add({{"Code", u.code}, {"Name", QString::fromUtf8(u.name)}, {"Label", QString::fromUtf8(u.label)},
                      {"ShowUser", true}});
    }
    {
        TableRows scopes(dbFolder, "SCOPES.DB");
        // The 9 is the length of kScopeWords; change both together. The scope words are the same
        // for the building and the contents database, so they are not a parameter.
        for (int i = 0; i < 9; ++i)
            scopes.add({{"ScopeIndex", i + 1},
                        {"Description", QString::fromUtf8(kScopeWords[i])},
                        {"Screen", QString::fromUtf8(kScopeWords[i])}});
    }

    TableRows(gmtFolder, "ID.DB").add({{"Name", QString::fromUtf8(gmtName)},
                                       {"Type", QString::fromUtf8(type)},
                                       {"Owner", QStringLiteral("ORVANE")},
                                       {"Version", 1.0},
                                       {"Parent", QString()},
                                       {"ReadOnly", true}});
    {
        // The three tables are filled side by side because each craft gives one row to each of
        // them, and the rows refer to one another.
        TableRows hourly(gmtFolder, "HOURLY.DB");
        TableRows crews(gmtFolder, "CREWS.DB");
        TableRows subcrews(gmtFolder, "SUBCREWS.DB");
        // Counts along with the autoincrement field of HOURLY.DB, because SUBCREWS.DB refers to
        // the craft by that number. This holds as long as the table starts empty and gets its rows
        // from this loop alone; a row added before or between them would shift the references.
        // LAB1, eighth in kCrafts, gets 8, but as the fourth of the contents crafts it gets 4.
        int laborCode = 0;
        for (const Craft &c : crafts) {
            ++laborCode; // the autoincrement number that HOURLY.DB gives the row
            // Rounded at each step, so that the stored rates are whole cents and the second builds
            // on the first exactly as it is stored: 34.00 + 6.80 = 40.80 for CRP1, then + 10.30 =
            // 51.10.
            const double withFringe = round2(c.base + c.fringe);
            const double withBurden = round2(withFringe + c.insuranceAndTaxes);
            // TotalHourly and HourlyWithBurden both take the fully loaded rate, so they must
            // change together if the calculation does.
            hourly.add({{"Residential", true},
                        {"Craft", QString::fromUtf8(c.craft)},
                        {"Base", c.base},
                        {"TFringe", c.fringe},
                        {"InsuranceAndTaxes", c.insuranceAndTaxes},
                        {"TotalHourly", withBurden},
                        {"HourlyWithFringe", withFringe},
                        {"HourlyWithBurden", withBurden},
                        {"Book", QStringLiteral("Demonstration")},
                        {"DateOfEntry", today}});
            // CostPerManhour is the loaded rate as well, not the base wage. It is the figure that
            // an item's man-hours are multiplied by.
            crews.add({{"Craftcode", QString::fromUtf8(c.crew)},
                       {"CostPerManhour", withBurden},
                       {"BaseCost", c.base},
                       {"BaseWithFringe", withFringe},
                       {"BaseWithBurden", withBurden}});
            // The crew is named by its code, but the craft by its number in HOURLY.DB. With a
            // quantity of 1 the crew costs exactly what its one craft costs, which is why CREWS.DB
            // can take the craft's rate unchanged.
            subcrews.add({{"CREWCODE", QString::fromUtf8(c.crew)}, {"QUANTITY", 1.0}, {"CRAFTCODE", laborCode}});
        }
    }
    {
        // The average is a plain mean of the three factors: for Chicago (103 + 118 + 100) / 3 =
        // 107.00.
        TableRows locfacs(gmtFolder, "LOCFACS.DB");
        for (const LocationFactor &f : kLocationFactors)
            locfacs.add({{"State", QString::fromUtf8(f.state)},
                         {"City", QString::fromUtf8(f.city)},
                         {"StateAbb", QString::fromUtf8(f.stateAbb)},
                         {"Material", f.material},
                         {"Labor", f.labor},
                         {"Equipment", f.equipment},
                         {"Average", round2((f.material + f.labor + f.equipment) / 3.0)},
                         {"Zip", QString::fromUtf8(f.zip)}});
    }

    // One picture that every item shows as its catalogue picture.
    TableRows(dbFolder, "GSPECS.DB").add({{"Description", QStringLiteral("Demonstration")},
                                          {"ImageData", demonstrationPicture()},
                                          {"TakenBy", QStringLiteral("ORVANE")},
                                          {"ScalePicture", true}});
}

// A heading of the catalogue (no scopes) or a priced line item below `parent`.
void addCatalogueRow(TableRows &reps, double order, int unique, int level, int parent, const char *name, int uom,
                     int scopes)
{
    // Whether `scopes` is zero decides between heading and line item: only a row with scopes gets
    // the residential option and the link to catalogue picture 1, the single row of GSPECS.DB. An
    // item without a priced scope would therefore be written like a heading. `parent` is the
    // Unique of the row one level up, or 0 at level 1.
    reps.add({{"Order", order},
              {"Unique", unique},
              {"Level", level},
              {"Parent", parent},
              {"Name", QString::fromUtf8(name)},
              {"UOM", uom},
              {"Scopes", scopes},
              {"FloodID", 0},
              {"Options", scopes ? 8 : 0}, // line items: residential
              {"ORVANEUpdate", QDate::currentDate()},
              {"GSpecID", scopes ? 1 : 0},
              {"Title", QString()}});
}

// The GMT's price rows of one line item, one per priced scope; returns its scope bits.
int addItemPrices(TableRows &items, int unique, const Item &item)
{
    // Scope n sets bit n, so bit 0 stays clear. The 1/2" drywall, priced for Remove (1), Replace
    // (2) and R/R (3), gives 2 + 4 + 8 = 14.
    int scopes = 0;
    for (const Price &p : item.prices) {
        // Skips the unused places of the array. It continues and does not stop, so a gap between
        // two prices would do no harm.
        if (p.scope == 0)
            continue;
        scopes |= 1 << p.scope;
        // The rows are tied to the catalogue by `Unique`, which must be the number the item gets
        // in REPS.DB. Remove is the special case, with no waste and the labourer's crew. R/R
        // counts as the item's own work and keeps the item's waste and crew.
        items.add({{"Unique", unique},
                   {"Scope", p.scope},
                   {"Trade", item.trade},
                   {"Subtrade", item.subtrade},
                   {"Material", p.material},
                   {"Equipment", p.equipment},
                   {"UMH", p.umh},
                   {"Waste", p.scope == Remove ? 0.0 : item.waste},
                   {"Crew", QString::fromUtf8(p.scope == Remove ? "LAB1" : item.crew)},
                   {"Tspec", QString::fromUtf8(item.spec)},
                   {"Item", QStringLiteral("DEMO-%1").arg(unique)},
                   {"Book", QStringLiteral("Demonstration")},
                   {"Page", QString()},
                   {"Make", QString()},
                   {"Model", QString()},
                   {"FloodID", 0},
                   {"Options", 4}, // depreciation recoverable
                   {"FixMaterial", false},
                   {"FixLabor", false},
                   {"FixEquipment", false}});
    }
    // The caller stores these bits in REPS.DB, which keeps the scopes offered by the catalogue
    // equal to the scopes that have price rows.
    return scopes;
}

} // namespace

// Builds the database in a fixed order: folders and empty tables, then the supporting tables, then
// the catalogue together with its prices. Returns the database folder.
QString MakeDemoCostDatabase(const QString &dataRoot)
{
    const QString dbFolder = QDir(dataRoot).filePath(QStringLiteral("DB.DEMO"));
    const QString gmtFolder = makeDatabaseFolders(dbFolder);
    writeDatabaseTables(dbFolder, gmtFolder, "BUILDING", kDemoCostDbName, kDemoGmtName, kTrades, kSubtrades, kUoms,
                        kCrafts);

    // The catalogue and its prices: a heading per category (level 1, no scopes) and its
    // items (level 2) below it.
    TableRows reps(dbFolder, "REPS.DB");
    // Both tables stay open over the whole loop, since each item writes to both. They lie in
    // different folders, the catalogue in the database and the prices in its GMT.
    TableRows items(gmtFolder, "ITEMS.DB");
    // One running number over headings and items together, which puts the items right below their
    // heading. DRYWALL is 1, its eight items are 2 to 9, and PAINTING is 10.
    double order = 0;
    int categoryNo = 0;
    for (const Category &category : kCatalogue) {
        // The increment binds first, so the first category is 1000. The spacing leaves room for
        // 999 items before a number would run into the next category.
        const int categoryUnique = ++categoryNo * 1000;
        // A heading has no measure of its own; EA merely fills the field. The 0 for scopes is what
        // marks the row as a heading.
        addCatalogueRow(reps, ++order, categoryUnique, 1, 0, category.name, int(EA), 0);
        int itemNo = 0;
        for (const Item &item : category.items) {
            const int unique = categoryUnique + ++itemNo;
            // addItemPrices runs as an argument, so the item's price rows are written first and
            // its scope bits are known when the catalogue row is added.
            addCatalogueRow(reps, ++order, unique, 2, categoryUnique, item.name, item.uom, addItemPrices(items, unique, item));
        }
    }
    // The two tables are closed by their destructors as the function returns, so the database is
    // complete only once the caller has the path.
    return dbFolder;
}

// ---- the demonstration contents database

namespace {

// These numbers are independent of the building trades: 1 is Furniture here and Drywall there.
// They cannot clash, because each database has a TRADES.DB of its own.
constexpr Trade kContentsTrades[] = {{1, "Furniture"}, {2, "Appliances"}, {3, "Electronics"}};
// As in the building database, the pair identifies a subtrade, and the contents items must use
// pairs from this list.
constexpr Subtrade kContentsSubtrades[] = {
    {1, 1, "Living Room Furniture"}, {1, 2, "Bedroom Furniture"}, {2, 1, "Kitchen Appliances"},
    {2, 2, "Laundry Appliances"},    {3, 1, "Television & Audio"}, {3, 2, "Computers"},
};
// The one unit of the contents database, so every item of its catalogue has to be measured in EA.
constexpr UomRow kContentsUoms[] = {{EA, "Each", "EA"}};
// No contents item has a Remove price at present, so none uses LAB1. It stays in the list because
// addItemPrices would name that crew as soon as such a price is added.
constexpr Craft kContentsCrafts[] = {
    {"MOV1", "Furniture Mover", 24.00, 4.80, 7.40},
    {"APP1", "Appliance Technician", 36.00, 7.20, 10.10},
    {"ELT1", "Electronics Technician", 38.00, 7.60, 10.60},
    {"LAB1", "General Laborer", 22.00, 4.40, 6.60},
};

// Contents are priced by replacement: the material price is the article's price.
struct ContentsGroup {
    // Written as a level 2 heading between the category and its items. The building catalogue has
    // no such level.
    const char *name;
    std::initializer_list<Item> items;
};
// Holds its groups, and they their items, in initializer lists, so the lifetime rule given at
// Category applies on both levels.
struct ContentsCategory {
    const char *name;
    std::initializer_list<ContentsGroup> groups;
};

// Position decides identity here too, now with three parts: category * 1000 + group * 100 + item.
// The washer, first in the second group of the second category, is 2201. kDemoProducts refers to
// items by these numbers, so moving or inserting an entry means correcting its `primary` values as
// well.
const ContentsCategory kContentsCatalogue[] = {
    {"FURNITURE",
     {
         {"Living Room",
          {
              {"Sofa - 3 seat, fabric", EA, 1, 1, "MOV1", 0, "Three-seat upholstered sofa, average grade.",
               {{Replace, 899.00, 0, 0.75}, {Clean, 12.00, 18.00, 1.50}}},
              {"Recliner chair", EA, 1, 1, "MOV1", 0, "Upholstered rocker recliner, average grade.",
               {{Replace, 549.00, 0, 0.50}, {Clean, 6.00, 9.00, 0.75}}},
              {"Coffee table - wood", EA, 1, 1, "MOV1", 0, "Solid wood coffee table.",
               {{Replace, 259.00, 0, 0.25}, {Repair, 15.00, 0, 1.25}}},
          }},
         {"Bedroom",
          {
              {"Bed frame - queen", EA, 1, 2, "MOV1", 0, "Wood queen bed frame with headboard.",
               {{Replace, 479.00, 0, 1.25}}},
              {"Mattress - queen", EA, 1, 2, "MOV1", 0, "Queen innerspring mattress, medium firm.",
               {{Replace, 699.00, 0, 0.50}, {Clean, 8.00, 12.00, 1.00}}},
              {"Dresser - 6 drawer", EA, 1, 2, "MOV1", 0, "Six-drawer wood dresser.",
               {{Replace, 619.00, 0, 0.75}, {Repair, 20.00, 0, 1.50}}},
          }},
     }},
    {"APPLIANCES",
     {
         {"Kitchen",
          {
              {"Refrigerator - top freezer", EA, 2, 1, "APP1", 0, "18 cu. ft. top-freezer refrigerator.",
               {{Replace, 829.00, 0, 1.00}, {Clean, 5.00, 0, 1.00}}},
              {"Range - electric, 30\"", EA, 2, 1, "APP1", 0, "30\" freestanding electric range.",
               {{Replace, 699.00, 0, 1.00}, {Clean, 5.00, 0, 1.25}}},
              {"Microwave - countertop", EA, 2, 1, "APP1", 0, "1.1 cu. ft. countertop microwave oven.",
               {{Replace, 129.00, 0, 0.10}}},
          }},
         {"Laundry",
          {
              {"Washer - top load", EA, 2, 2, "APP1", 0, "Top-load clothes washer, average capacity.",
               {{Replace, 629.00, 0, 1.00}, {Repair, 45.00, 0, 1.50}}},
              {"Dryer - electric", EA, 2, 2, "APP1", 0, "Electric clothes dryer, average capacity.",
               {{Replace, 589.00, 0, 1.00}, {Repair, 40.00, 0, 1.25}}},
          }},
     }},
    {"ELECTRONICS",
     {
         {"Television & Audio",
          {
              {"Television - 55\" LED", EA, 3, 1, "ELT1", 0, "55\" LED flat-panel television.",
               {{Replace, 499.00, 0, 0.50}, {Clean, 2.00, 0, 0.25}}},
              {"Soundbar", EA, 3, 1, "ELT1", 0, "Two-channel soundbar with subwoofer.",
               {{Replace, 159.00, 0, 0.25}}},
          }},
         {"Computers",
          {
              {"Laptop computer", EA, 3, 2, "ELT1", 0, "15\" laptop computer, mid-range.",
               {{Replace, 749.00, 0, 0.50}, {Repair, 60.00, 0, 1.00}}},
              {"Printer - inkjet", EA, 3, 2, "ELT1", 0, "Colour inkjet printer.",
               {{Replace, 99.00, 0, 0.25}}},
          }},
     }},
};

// The replacement master: sources, makers and products, a few of them mapped onto line
// items (`primary`, the Unique of a level-3 item above), one ignored. All invented.
const std::vector<std::pair<int, QString>> &contentsSources()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The numbers are what `DemoProduct::source` refers to.
    static const std::vector<std::pair<int, QString>> sources = {
        {1, QStringLiteral("Sample Outlet North")},
        {2, QStringLiteral("Sample Outlet South")},
        {3, QStringLiteral("Sample Web Store")},
    };
    return sources;
}

const std::vector<std::pair<int, QString>> &contentsMakers()
{
    // `DemoProduct::manlink` refers to these numbers. Like the sources, they must be in the master
    // for the products to point at.
    static const std::vector<std::pair<int, QString>> makers = {
        {1, QStringLiteral("Tallowmere Furniture")},
        {2, QStringLiteral("Quillon Appliances")},
        {3, QStringLiteral("Vestrix Electronics")},
        {4, QStringLiteral("Pellby Home")},
    };
    return makers;
}

// One product as a source lists it. `source` and `manlink` must be numbers from the two lists
// above, and the rest of the product's row is derived in writeReplacementMaster.
struct DemoProduct {
    int source;
    // Differs for every product in the table; the derived "DM-" text and the product's sample web
    // address are built from it.
    const char *iunique;
    const char *category;
    const char *itemname;
    int manlink;
    double price;
    // Must be the number of a line item, not of a group or category, because a mapped product is
    // always written with level 3.
    int primary; // 0: not mapped
    bool active;
};
// Shows the different cases of mapping: six products are mapped, two of them, from different
// sources, onto the same sofa (1101), and the others have 0. N-3001 is the one that is not active.
constexpr DemoProduct kDemoProducts[] = {
    {1, "N-1001", "Sofas", "Three-seat fabric sofa, grey", 1, 849.00, 1101, true},
    {2, "S-2001", "Living Room", "84\" sofa, charcoal", 4, 929.00, 1101, true},
    {1, "N-1002", "Tables", "Oak coffee table", 1, 239.00, 1103, true},
    {3, "W-3001", "Mattresses", "Queen mattress, medium", 4, 649.00, 0, true},
    {1, "N-2001", "Refrigeration", "18 cu. ft. top-freezer refrigerator", 2, 799.00, 2101, true},
    {2, "S-3001", "Kitchen", "30\" electric range, white", 2, 679.00, 0, true},
    {1, "N-3001", "Microwaves", "1.1 cu. ft. microwave", 2, 119.00, 0, false},
    {3, "W-4001", "Laundry", "Top-load washer", 2, 599.00, 2201, true},
    {3, "W-5001", "Televisions", "55\" LED television", 3, 479.00, 3101, true},
    {2, "S-4001", "Audio", "2.1 channel soundbar", 3, 149.00, 0, true},
    {3, "W-5002", "Computers", "15\" laptop computer", 3, 699.00, 0, true},
};

void writeReplacementMaster(const QString &dbFolder)
{
    // The master with its sources and makers is made first, because the product rows refer to them
    // by number and are added to the master that this call returns.
    const QString master = MakeReplacementTables(dbFolder, contentsSources(), contentsMakers());
    // Taken once, so that all products carry the same time.
    const QDateTime stamp = QDateTime::currentDateTime();
    std::vector<ReplacementProductRow> rows;
    for (const DemoProduct &p : kDemoProducts) {
        const QString name = QString::fromUtf8(p.itemname);
        // The row is filled by position and must follow the member order of ReplacementProductRow.
        // The second price is 90 % of the first, rounded to cents: 849.00 gives 764.10. The mapped
        // flag, the mapped item and its level all derive from `primary`, so they cannot disagree:
        // 1101 gives true, 1101 and 3, while 0 gives false, 0 and 0.
        rows.push_back({p.source, QString::fromUtf8(p.iunique), QString::fromUtf8(p.category), name, p.manlink,
                        QStringLiteral("DM-") + QString::fromUtf8(p.iunique), name,
                        name + QStringLiteral(" (sample product)"),
                        QStringLiteral("https://example.com/demo/") + QString::fromUtf8(p.iunique), p.price,
                        round2(p.price * 0.9), p.primary != 0, false, p.active, p.primary, p.primary ? 3 : 0, stamp});
    }
    // The rows are collected first and handed over in a single call.
    AddReplacementProducts(master, rows);
}

} // namespace

// Follows the same steps as MakeDemoCostDatabase, with its own trades, units and crafts, one more
// catalogue level and the replacement master at the end.
QString MakeDemoContentsDatabase(const QString &dataRoot)
{
    const QString dbFolder = QDir(dataRoot).filePath(QStringLiteral("DB.CDEMO"));
    const QString gmtFolder = makeDatabaseFolders(dbFolder);
    writeDatabaseTables(dbFolder, gmtFolder, "CONTENTS", kDemoContentsDbName, kDemoContentsGmtName, kContentsTrades,
                        kContentsSubtrades, kContentsUoms, kContentsCrafts);

    // The catalogue in three levels: category, group, line item.
    TableRows reps(dbFolder, "REPS.DB");
    TableRows items(gmtFolder, "ITEMS.DB");
    // Runs through all three levels: FURNITURE is 1, Living Room 2, its three items 3 to 5, and
    // Bedroom 6.
    double order = 0;
    int categoryNo = 0;
    for (const ContentsCategory &category : kContentsCatalogue) {
        const int categoryUnique = ++categoryNo * 1000;
        addCatalogueRow(reps, ++order, categoryUnique, 1, 0, category.name, int(EA), 0);
        int groupNo = 0;
        for (const ContentsGroup &group : category.groups) {
            // Groups are numbered in hundreds within their category, 1100 and 1200 under 1000.
            // That leaves room for nine groups, since a tenth would get the number of the next
            // category, and for 99 items in a group.
            const int groupUnique = categoryUnique + ++groupNo * 100;
            addCatalogueRow(reps, ++order, groupUnique, 2, categoryUnique, group.name, int(EA), 0);
            int itemNo = 0;
            for (const Item &item : group.items) {
                const int unique = groupUnique + ++itemNo;
                // Level 3, with the group and not the category as parent. As in the building
                // database, the price rows are written before the catalogue row that takes their
                // scope bits.
                addCatalogueRow(reps, ++order, unique, 3, groupUnique, item.name, item.uom,
                                addItemPrices(items, unique, item));
            }
        }
    }
    // Comes after the loops, when the line items that the mapped products point at have been added
    // to the catalogue.
    writeReplacementMaster(dbFolder);
    return dbFolder;
}
