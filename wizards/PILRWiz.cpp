/*
 * Builds the three constant tables for the loss register pages. Short helpers fix the answer kind
 * for text, money and check rows, and the builders append rows either from a braced list or by
 * looping over small local arrays whose positions must agree with each other. The public functions
 * build each table on first use and return that same object later. The builders set no rules, so
 * nothing here links one check box to another. Their names, such as page1(), are local to this
 * file and do not clash with builders of the same name elsewhere.
 */
#include "wizards/PILRWiz.h"

namespace {

using K = TAnswerKind;

// The claimFilled flag is handed through unchanged and is false unless a row sets it, as the two
// insured name rows do.
TAnswerControl text(const char *name, QStringList names, const char *label, const char *group,
                    bool claimFilled = false)
{
    return AnswerControl(name, K::Edit, std::move(names), label, group, claimFilled);
}

// The label is a QString here, unlike in the other helpers, because the caller joins it from a row
// and a column title. The group is fixed, so every money row of this table lands in "Amounts".
TAnswerControl money(const char *name, const char *answer, const QString &label, bool claimFilled)
{
    return AnswerControl(QLatin1String(name), K::Money, {QLatin1String(answer)}, label, QStringLiteral("Amounts"),
                         claimFilled);
}

// Takes one answer name and no claimFilled flag, so a box that needs two spellings or the flag has
// to call AnswerControl directly.
TAnswerControl check(const char *name, const char *answer, const char *label, const char *group)
{
    return AnswerControl(name, K::Check, {QLatin1String(answer)}, label, group);
}

TReportPageTable page1()
{
    TReportPageTable pageTable =
        MakePageTable("TPILR_Wiz1", "Property Insurance Loss Register - 1 of 3", "PILR Wizard Page 1", "Edit11", 1);
    const char *ins = "Insureds";
    // The second insured's rows list two spellings of the same answer, such as "SPOUCE AGE" and
    // "SPOUSE AGE". They are keys and not display text, so dropping or correcting one would cut
    // off forms that use it.
    pageTable.controls = {
        text("Edit11", {"INSURED NAME LFM"}, "1st Ins. (last, first, middle initial)", ins, true),
        text("Edit12", {"MAIDEN NAME"}, "maiden / also know as", ins),
        text("Edit13", {"INSURED AGE"}, "age", ins),
        text("Edit14", {"INSURED SEX"}, "sex", ins),
        text("Edit15", {"1ST INSURED SS#"}, "s.s. #", ins),
        text("Edit16", {"SPOUCE NAME LFM", "SPOUSE NAME LFM"}, "2nd Ins. (last, first, middle initial)", ins, true),
        text("Edit17", {"SPOUCE MAIDEN NAME", "SPOUSE MAIDEN NAME"}, "maiden / also know as", ins),
        text("Edit18", {"SPOUCE AGE", "SPOUSE AGE"}, "age", ins),
        text("Edit19", {"SPOUCES SEX", "SPOUSES SEX"}, "sex", ins),
        text("Edit20", {"2ND INSURED SS#"}, "s.s. #", ins),
    };
    const char *addr = "Addresses";
    // Within a row, position k ties a control to its answer name, and the same k picks the title
    // in columns below. The edit numbers are not in sequence (the loss street is Edit3, its city
    // Edit8), so they are written out and not calculated.
    const struct {
        const char *row;
        const char *controls[4];
        const char *names[4];
        bool claimFilled;
    } addresses[] = {
        {"Current Address", {"Edit1", "Edit2", "Edit4", "Edit5"}, {"MAIL STREET", "MAIL CITY", "MAIL STATE", "MAIL ZIP"}, true},
        {"Previous", {"Edit6", "Edit7", "Edit9", "Edit10"}, {"PREV STREET", "PREV CITY", "PREV STATE", "PREV ZIP"}, false},
        {"Loss", {"Edit3", "Edit8", "Edit21", "Edit22"}, {"LOSS STREET", "LOSS CITY", "LOSS STATE", "LOSS ZIP"}, true},
    };
    const char *columns[] = {"street (apt. #)", "city", "state", "zip"};
    // Appends twelve rows, one address after the other. For the "Loss" row and k = 1 this gives
    // control Edit8, answer "LOSS CITY", label "Loss city" and the claimFilled flag set.
    for (const auto &a : addresses)
        for (int k = 0; k < 4; ++k)
            pageTable.controls.push_back(AnswerControl(
                QLatin1String(a.controls[k]), K::Edit, {QLatin1String(a.names[k])},
                QStringLiteral("%1 %2").arg(QLatin1String(a.row), QLatin1String(columns[k])), QLatin1String(addr),
                a.claimFilled));
    const char *rows[] = {"amount of policy", "total insurance", "repl. cost value", "actual cash value",
                          "estimated loss"};
    const char *amountColumns[] = {"building", "contents", "stock", "use&occupancy", "other/scheduled"};
    // Rows follow the order of rows and columns the order of amountColumns. The strings are answer
    // keys, so their uneven spelling is data and must match the forms.
    const char *amounts[5][5] = {
        {"BUILDING POLICY AMT", "CONTENTS POLICY AMT", "STOCK AMT", "USE&OCCUP", "OTHER&SCHEDULED"},
        {"TOTAL BLDG INSURANCE", "TOT CONTENTS", "TOTAL STOCK", "TOTAL USE&OCCUP", "TOTAL OTHER&SCHED"},
        {"RCV BLDG AMT", "RCV CONT AMT", "RCV STOCK", "RVC USE OCCUP", "RCV OTHR SCHED"},
        {"ACV BLDG AMT", "ACV CONT AMT", "ACV STOCK AMT", "ACV USE OCCUP", "ACV OTHER SCHED"},
        {"CLAIM PAYABLE BLDG", "CLAIM PAYABLE CONT", "CLAIM PAYABLE STOCK", "CLAIM PAYABLE USE OCCUP",
         "CLAIM PAYABLE OTHER SCHED"},
    };
    // The 25 object names stand row by row in one flat list, five to a row. The array is static,
    // so the pointers taken from constData() below stay valid.
    static const QByteArray names[25] = {"Edit23", "Edit24", "Edit25", "Edit26", "Edit27", "Edit28", "Edit29",
                                         "Edit30", "Edit31", "Edit32", "Edit33", "Edit34", "Edit35", "Edit36",
                                         "Edit37", "Edit38", "Edit39", "Edit40", "Edit41", "Edit42", "Edit43",
                                         "Edit44", "Edit45", "Edit46", "Edit47"};
    // Index r * 5 + c turns a grid position into a place in names. With r = 2 and c = 1 it is 11,
    // so Edit34 gets "RCV CONT AMT" and the label "repl. cost value contents". The test c < 2 sets
    // claimFilled for the building and contents columns only, ten of the 25 amounts.
    for (int r = 0; r < 5; ++r)
        for (int c = 0; c < 5; ++c)
            pageTable.controls.push_back(money(names[r * 5 + c].constData(), amounts[r][c],
                                          QStringLiteral("%1 %2").arg(QLatin1String(rows[r]),
                                                                      QLatin1String(amountColumns[c])),
                                          c < 2));
    return pageTable;
}

TReportPageTable page2()
{
    TReportPageTable pageTable =
        MakePageTable("TPILR_Wiz2", "Property Insurance Loss Register - 2 of 3", "PILR Wizard Page 2", "Edit1", 2);
    pageTable.columns = 3;
    const char *fire = "Fire Only";
    // The fire boxes use CheckBox1 to CheckBox6; the theft and peril lists below carry the
    // numbering on, which keeps object names unique on the page.
    pageTable.controls = {
        text("Edit1", {"TYPE OF FIRE LOSS"}, "Known cause of loss:", fire),
        text("Edit2", {"FIRE DEPT REVIEW"}, "Was fire dept. report reviewed", fire),
        text("Edit3", {"OTHER PROPERTY"}, "other:", fire),
        check("CheckBox1", "DWELLING X", "dwelling", fire),
        check("CheckBox2", "MULTIDWELLING X", "multi-dwelling", fire),
        check("CheckBox3", "COMMERCIAL X", "commercial", fire),
        check("CheckBox4", "INDUSTRIAL X", "industrial", fire),
        check("CheckBox5", "VACANT X", "check box if vacant", fire),
        check("CheckBox6", "UNDER CONST X", "check box if under construction", fire),
        text("Edit4", {"FIRE LOSSES"}, "insureds fire losses last five years #:", fire),
        text("Edit5", {"BUSINESS CODES"}, "type of business:", fire),
    };
    // Each entry holds object name, answer name and label, in that order. "COMMERCIAL2 X" differs
    // from the fire panel's "COMMERCIAL X", so the two commercial boxes keep separate answers.
    const char *theft[][3] = {
        {"CheckBox7", "ART X", "art/antiques"},         {"CheckBox8", "CASH X", "cash"},
        {"CheckBox9", "CLOTHING X", "clothing"},        {"CheckBox10", "FURS X", "furs"},
        {"CheckBox11", "GUNS X", "guns"},               {"CheckBox12", "JEWELRY X", "jewelry"},
        {"CheckBox13", "COMPUTER X", "computer equipment"}, {"CheckBox14", "OFFICE EQUIP X", "office equipment"},
        {"CheckBox15", "SILVERWARE X", "silverware"},   {"CheckBox16", "SPORTS EQUIP X", "sports equipment"},
        {"CheckBox17", "TOOLS X", "tools"},             {"CheckBox18", "AUDIO X", "audio/visual"},
        {"CheckBox19", "OTHER THEFT X", "other"},       {"CheckBox20", "RESID X", "Residential"},
        {"CheckBox21", "COMMERCIAL2 X", "Commercial"},  {"CheckBox22", "OFF PREM X", "Off premises"},
    };
    for (const auto &t : theft)
        pageTable.controls.push_back(check(t[0], t[1], t[2], "Theft Only"));
    const char *perils = "All Other Perils";
    pageTable.controls.push_back(text("Edit6", {"DESCRIPTION OF LOSS"}, "Description of Loss", perils));
    // Same three-part layout as the theft list. These rows share their panel with Edit6, which is
    // appended first and so comes before the boxes.
    const char *other[][3] = {
        {"CheckBox23", "WIND X", "Wind"},       {"CheckBox24", "HAIL X", "Hail"},
        {"CheckBox25", "WATER X", "Water"},     {"CheckBox26", "SMOKE X", "Smoke"},
        {"CheckBox27", "VEHICLE X", "Vehicle"}, {"CheckBox28", "VMM X", "V&MM"},
        {"CheckBox29", "LIGHTNING X", "Lightning"}, {"CheckBox30", "EXPLOSION X", "Explosion"},
    };
    for (const auto &o : other)
        pageTable.controls.push_back(check(o[0], o[1], o[2], perils));
    return pageTable;
}

TReportPageTable page3()
{
    TReportPageTable pageTable =
        MakePageTable("TPILR_Wiz3", "Property Insurance Loss Register - 3 of 3", "PILR Wizard Page 3", "Edit1", 3);
    // The note is the only place on this page that lists the codes for the two "Code" edits. Those
    // edits are plain text rows, so nothing in this table limits them to 1 to 11.
    pageTable.note = QStringLiteral("Enter Appl. code 1 - Partner  2 - Agent  3 - Attorney  4 - Corporate Officer  "
                               "5 - Second Mortgagee  6 - Public Adjuster  7 - Contractor  8 - Tenant  9 - Occupant  "
                               "10 - First Mortgagee  11 - Other");
    const char *group = "OTHER PARTIES TO THE LOSS (Fire and other perils only)";
    // The loop below uses one index for this list and both party lists, so all three must keep
    // seven entries in the same order.
    const char *fields[] = {"Code", "Name (Last, First, Middle Initial)", "Also Known as", "Street (Apt. #)", "City",
                            "State", "Zip"};
    const char *first[][2] = {{"Edit1", "CODE"},           {"Edit2", "PARTNER NAME"},  {"Edit3", "PARTNER ALIAS"},
                              {"Edit4", "PARTNER STREET"}, {"Edit8", "PARTNER CITY"},  {"Edit21", "PARTNER STATE"},
                              {"Edit22", "PARTNER ZIP"}};
    const char *second[][2] = {{"Edit5", "CODE2"},           {"Edit7", "ATTORNEY NAME"},  {"Edit9", "ATTORNEY KNOWN"},
                               {"Edit6", "ATTORNEY STREET"}, {"Edit10", "ATTORNEY CITY"}, {"Edit11", "ATTORNEY STATE"},
                               {"Edit12", "ATTORNEY ZIP"}};
    // The two parties side by side, field by field.
    for (int k = 0; k < 7; ++k) {
        // For k = 4 the two calls append Edit8 with "PARTNER CITY" and then Edit10 with "ATTORNEY
        // CITY", both labelled "City". The alternating order is what pairs the parties, so filling
        // one party completely before the other would break the arrangement.
        pageTable.controls.push_back(text(first[k][0], {QLatin1String(first[k][1])}, fields[k], group));
        pageTable.controls.push_back(text(second[k][0], {QLatin1String(second[k][1])}, fields[k], group));
    }
    pageTable.controls.push_back(check("CheckBox1", "SUPPLEMENT X", "Check Here if this is a Supplement", "Supplement"));
    return pageTable;
}

} // namespace

// A local static is initialised once, even if several threads make the first call together, and
// the reference stays valid until the program ends.
const TReportPageTable &PILRPage1Table()
{
    static const TReportPageTable pageTable = page1();
    return pageTable;
}

const TReportPageTable &PILRPage2Table()
{
    static const TReportPageTable pageTable = page2();
    return pageTable;
}

const TReportPageTable &PILRPage3Table()
{
    static const TReportPageTable pageTable = page3();
    return pageTable;
}
