/*
 * Builds the two constant tables that describe the mobile home worksheet pages; the page classes
 * only pass them to their base class. Each row ties a control's object name to an answer kind, one
 * or more answer names, a label and a group, and the rules then refer to rows by object name. The
 * local builders start from MakePageTable and fill in controls and rules, and the public functions
 * run a builder once and hand out the same object afterwards. Object names repeat between pages,
 * "Edit1" being on both, so a name means something only within its own table.
 */
#include "wizards/MobileWiz.h"

namespace {

using K = TAnswerKind;

// Short form of AnswerControl for the rows below. The name list is taken by value and moved on, so
// the braced list at a call is not copied again here.
TAnswerControl control(const char *name, K kind, QStringList names, const char *label, const char *group)
{
    return AnswerControl(name, kind, std::move(names), label, group);
}

// The rule is shared and constant, so copies of a table can point to the same rule object. Leaving
// out the third argument gives a pair that is not exclusive.
std::shared_ptr<const TPageRule> pair(const char *first, const char *second, bool exclusive = false)
{
    return std::make_shared<TCheckPairRule>(QLatin1String(first), QLatin1String(second), exclusive);
}

TReportPageTable page1()
{
    TReportPageTable pageTable =
        MakePageTable("TMobile_Wiz1", "Mobile Home Work Sheet - 1 of 2", "Mobile Home Wizard 1", "Edit1", 1);
    const char *unit = "Unit";
    const char *repair = "Repair or Salvage";
    const char *other = "Other Insurance";
    // Edit17 and Edit18 use StrictMoney where the other amounts on this page use Money; that kind
    // is what sets the two other-insurance amounts apart.
    pageTable.controls = {
        control("Edit1", K::Edit, {"MANUFACTURER"}, "Manufacturer", unit),
        control("Edit2", K::Edit, {"MODEL #"}, "Model", unit),
        control("Edit3", K::Edit, {"YEAR BUILT"}, "Year", unit),
        control("Edit4", K::Edit, {"SIZE"}, "Size", unit),
        control("Edit5", K::Edit, {"SERIAL #"}, "Serial Number", unit),
        control("Edit6", K::Edit, {"COLOR"}, "Color", unit),
        control("Edit7", K::Edit, {"# OF BEDROOMS"}, "# Bedrooms", unit),
        control("Edit8", K::Edit, {"TYPE OF TIE DOWNS"}, "Type of Tie Down", unit),
        control("Edit9", K::Edit, {"DATE OF PURCHASE"}, "Purchase Date", unit),
        control("Edit10", K::Money, {"COST"}, "Purchase Cost", unit),
        control("CheckBox1", K::Check, {"NEW YES X"}, "New", unit),
        control("CheckBox2", K::Check, {"USED X"}, "Used", unit),
        control("CheckBox3", K::Check, {"FURNITURE YES X"}, "Yes (Was furniture included ?)", unit),
        control("CheckBox4", K::Check, {"FURNITURE NO X"}, "No", unit),
        control("CheckBox5", K::Check, {"REPAIRABLE YES X"}, "Yes (Repairable?)", repair),
        control("CheckBox6", K::Check, {"REPAIRABLE NO X"}, "No", repair),
        control("Edit11", K::Money, {"REPAIR AMOUNT"}, "Amount of Repairs", repair),
        control("Edit12", K::Money, {"SALVAGE VALUE"}, "Salvage Value", repair),
        control("Edit13", K::Edit, {"SALVOR NAME"}, "Salvor", repair),
        control("Edit14", K::Edit, {"NUMBER OF AXLES"}, "# Axles", repair),
        control("CheckBox7", K::Check, {"WHEELS YES X"}, "Yes (Are wheels on unit?)", repair),
        control("CheckBox8", K::Check, {"WHEELS NO X"}, "No", repair),
        control("Edit15", K::Edit, {"OTHER INSURANCE CO"}, "Other Insurance Company", other),
        control("Edit16", K::Edit, {"OTHER POLICY #"}, "Policy #", other),
        control("Edit17", K::StrictMoney, {"OTHER BUILDING COVERAGE"}, "Amt of Insurance B -", other),
        control("Edit18", K::StrictMoney, {"OTHER CONTENTS COVERAGE"}, "Amt of Insurance C -", other),
        control("CheckBox9", K::Check, {"COVERS FLOOD YES X"}, "Yes (Covers Flood?)", other),
        control("CheckBox10", K::Check, {"COVERS FLOOD NO X"}, "No", other),
        control("Edit19", K::Edit, {"TYPE OF POLICY"}, "Type of Policy", other),
    };
    // These strings must match object names in the rows above. The compiler does not check that,
    // so renumbering a box means changing its rule as well. Only the flood pair, CheckBox9 and
    // CheckBox10, passes true for exclusive.
    pageTable.rules = {pair("CheckBox1", "CheckBox2"), pair("CheckBox3", "CheckBox4"), pair("CheckBox5", "CheckBox6"),
                  pair("CheckBox7", "CheckBox8"), pair("CheckBox9", "CheckBox10", true)};
    return pageTable;
}

TReportPageTable page2()
{
    TReportPageTable pageTable =
        MakePageTable("TMobile_Wiz2", "Mobile Home Worksheet - 2 of 2", "Mobile Home Wizard 2", "Edit1", 2);
    const char *book = "Book Value";
    const char *first = "Dealer Appraisal - first dealer";
    const char *second = "Dealer Appraisal - second dealer";
    // Edit numbers do not follow the groups: Edit7 belongs to the first dealer and Edit6 to the
    // second. The replacement boxes list two answer names each, so both wordings must stay. A
    // label doubles the ampersand because Qt reads a single one as a shortcut marker, while an
    // answer name such as "DEALER & LOC 1" is a key and keeps one.
    pageTable.controls = {
        control("Edit1", K::Money, {"BOOK VALUE"}, "Book Value", book),
        control("Edit2", K::Edit, {"BOOK USED"}, "Book Used", book),
        control("Edit3", K::Money, {"ADDITIONS AMOUNT"}, "Additions Option", book),
        control("Edit4", K::Money, {"DEALER APPRAISAL"}, "Avg Appraisal", book),
        control("CheckBox1", K::Check, {"VIEW YES X"}, "Yes (Did dealer view unit ?)", book),
        control("CheckBox2", K::Check, {"VIEW NO X"}, "No", book),
        control("Memo1", K::Memo, {"DEALER & LOC 1"}, "Dealer && Location", first),
        control("Edit5", K::Money, {"DEALER 1 VALUE"}, "Value", first),
        control("CheckBox3", K::Check, {"REPLACEMENT YES X", "REPLACEMENT AVAIL. 1 YES X"},
                "Yes (Replacement Available)", first),
        control("CheckBox4", K::Check, {"REPLACEMENT NO X", "REPLACEMENT AVAIL. 1 NO X"}, "No", first),
        control("Edit7", K::Edit, {"REPLACEMENT 1"}, "Make of Replacement if Different", first),
        control("Memo2", K::Memo, {"DEALER & LOC 2"}, "Dealer && Location", second),
        control("Edit6", K::Money, {"DEALER 2 VALUE"}, "Value", second),
        control("CheckBox5", K::Check, {"AVAILABLE YES X", "REPLACEMENT AVAIL. 2 YES X"},
                "Yes (Replacement Available)", second),
        control("CheckBox6", K::Check, {"AVAILABLE NO X", "REPLACEMENT AVAIL. 2 NO X"}, "No", second),
        control("Edit8", K::Edit, {"REPLACEMENT 2"}, "Make of Replacement if Different", second),
        control("Edit9", K::Edit, {"EXAMINER NAME"}, "Examiner:", "Examiner"),
    };
    pageTable.rules = {pair("CheckBox1", "CheckBox2"), pair("CheckBox3", "CheckBox4"), pair("CheckBox5", "CheckBox6")};
    return pageTable;
}

} // namespace

// The table is built on the first call and lives until the program ends, so a page may keep the
// returned reference.
const TReportPageTable &MobilePage1Table()
{
    static const TReportPageTable pageTable = page1();
    return pageTable;
}

const TReportPageTable &MobilePage2Table()
{
    static const TReportPageTable pageTable = page2();
    return pageTable;
}
