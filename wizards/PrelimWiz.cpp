/*
 * Describes the preliminary report pages as constant tables and adds what a table cannot express
 * for the insurance page. One builder makes page 1 and its variant a, another makes page 2 and its
 * variant b, and pages 3 and 4 have one form each. Public functions build each table once and
 * return a reference to it. TPrelimInsurancePage lets its base class work from the table, then
 * inserts a second title bar and a note, and on first show adapts to forms without an edition. The
 * registration function at the end decides which mix of pages serves which form title.
 */
#include "wizards/PrelimWiz.h"

#include "foundation/WindowRoutines.h"
#include "wizards/Formwizc.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

namespace {

using K = TAnswerKind;

// Boxes are named by object name, and each name must belong to a row of the same table. The list
// is moved into a shared constant rule, so copying a table does not copy the rule.
std::shared_ptr<const TPageRule> group(QStringList boxes)
{
    return std::make_shared<TExclusiveGroupRule>(std::move(boxes));
}

// A box of the paper form that prints its mark when ticked and its code number when not,
// answering to a short name (prefix and code) and a long one (prefix, code and " X").
TAnswerControl coded(const char *objectName, const char *shortPrefix, const char *longPrefix, int code,
                     const char *caption, const char *panel, const char *mark)
{
    // With prefixes "FS" and "FOUNDATION STRUCTURE" and code 11, the box answers to "FS11" and
    // "FOUNDATION STRUCTURE 11 X". The space before the number exists only in the long name. The
    // same number text is used again below for the unticked box.
    const QString number = QString::number(code);
    TAnswerControl control =
        AnswerControl(objectName, K::Check,
                      {QLatin1String(shortPrefix) + number, QLatin1String(longPrefix) + QLatin1Char(' ') + number +
                                                                QStringLiteral(" X")},
                      caption, panel);
    // Callers pass a mark as many characters long as the code: "XX" for the two-digit foundation
    // codes and "X" for the one-digit ones. Mark and number thus take the same number of
    // characters on the form.
    control.mark = QLatin1String(mark);
    control.unmarked = number;
    return control;
}

// An edit beside the box before it, as the box's count or description.
TAnswerControl beside(TAnswerControl control, const char *suffix = "")
{
    // Works on its own copy of the row, so a temporary from AnswerControl can be passed straight
    // in. The result refers to whatever row precedes it in the table, so it must directly follow
    // its box; a row put between the two would take the box's place.
    control.suffix = QLatin1String(suffix);
    control.besidePrevious = true;
    return control;
}

// Page 1 and variant a: a knows only the "BLGD" spellings of the building worksheets, and
// adds the A.L.E. row with its designed term dates.
TReportPageTable insurancePage(bool variantA)
{
    // The first argument is the page's class name and the only one that differs between the
    // variants. Title, caption, first control and page number are the same for both.
    TReportPageTable pageTable = MakePageTable(variantA ? "TPrelim_Wiza" : "TPrelim_Wiz1",
                                               "Preliminary Report - Enclosures", "NFIP Prelim Wizard Page 1",
                                               "CheckBox1", 1);
    pageTable.columns = 3;
    const char *enclosures = "Enclosures";
    const char *verified = "Coverage Verified From:";
    const char *program = "Program:";
    const char *term = "Term";
    const char *edition = "Edition:";
    const char *form = "Form:";
    const char *reserves = "Reserves:";
    const char *advance = variantA ? "ADV PAYMENT REQUESTED?" : "ADVANCE PAYMENT REQUESTED?";
    // Two lines of four enclosures, each box with its count or description; the edition
    // boxes on one line.
    pageTable.panelColumns.insert(QLatin1String(enclosures), 4);
    // The keys are the panel titles themselves, so the same pointer is used here and in the rows.
    // Changing a title in one place only would leave the panel without its column setting. The
    // edition panel has four boxes, which this puts on one line.
    pageTable.panelColumns.insert(QLatin1String(edition), 4);
    // Variant a stops at the one spelling set here; page 1 adds the second below. Both lists must
    // grow together, or the box and its page count would answer to different sets of spellings.
    QStringList worksheets{"BLGD. WORKSHEETS X"};
    QStringList worksheetCount{"BLGD WORKSHEETS COUNT"};
    if (!variantA) {
        worksheets << "BLDG. WORKSHEETS X";
        worksheetCount << "BLDG WORKSHEETS COUNT";
    }
    // This is a reference to the table's own vector, not a copy, so every later push_back through
    // c extends the table. It stays usable when the vector grows, unlike a reference to a single
    // row.
    auto &c = pageTable.controls;
    // The enclosure rows stand in reading order, not number order: boxes 1, 3, 5 and 7 make the
    // first line and boxes 2, 4, 6 and 8 the second. Edits wrapped in beside() belong to the box
    // before them and keep to that place. CheckBox17 has an empty label because Edit17 beside it
    // holds the edition year. Odd answer spellings such as "OTHRE ENCL. 1 X" are keys and must
    // stay.
    c = {
        AnswerControl("CheckBox1", K::Check, worksheets, "Building Worksheets  (", enclosures),
        beside(AnswerControl("Edit1", K::Edit, worksheetCount, "", enclosures), "pp)"),
        AnswerControl("CheckBox3", K::Check, {"PHOTOS X"}, "Photographs  (", enclosures),
        beside(AnswerControl("Edit3", K::Edit, {"PHOTO COUNT"}, "", enclosures), "ea)"),
        AnswerControl("CheckBox5", K::Check, {"PROOF OF LOSS X"}, "Proof of Loss", enclosures),
        AnswerControl("CheckBox7", K::Check, {"OTHER ENCL. 1 X", "OTHRE ENCL. 1 X"}, "Other", enclosures),
        beside(AnswerControl("Edit5", K::Edit, {"OTHER ENCL. 1 DESC."}, "", enclosures)),
        AnswerControl("CheckBox2", K::Check, {"CONT. WORKSHEETS X"}, "Contents Worksheets (", enclosures),
        beside(AnswerControl("Edit2", K::Edit, {"CONT. WORKSHEET COUNT"}, "", enclosures), "pp)"),
        AnswerControl("CheckBox4", K::Check, {"NARRATIVE X"}, "Narratives      (", enclosures),
        beside(AnswerControl("Edit4", K::Edit, {"NARRATIVE PG. COUNT"}, "", enclosures), "pp)"),
        AnswerControl("CheckBox6", K::Check, {"R/C PROOF X"}, "R/C Proof", enclosures),
        AnswerControl("CheckBox8", K::Check, {"OTHER ENCL. 2 X"}, "Other", enclosures),
        beside(AnswerControl("Edit6", K::Edit, {"OTHER ENCL. 2 DESC."}, "", enclosures)),
        AnswerControl("CheckBox9", K::Check, {"COVERAGE VERIFIED FROM NFIP X"}, "NFIP", verified),
        AnswerControl("CheckBox10", K::Check, {"COVERAGE VERIFIED FROM AGENT'S DAILY X"}, "Agent's Daily", verified),
        AnswerControl("CheckBox11", K::Check, {"COVERAGE VERIFIED FROM INSURED'S POLICY X"}, "Insured's Policy",
                      verified),
        AnswerControl("CheckBox12", K::Check, {"EMERG. PRGM. X"}, "Emergency", program),
        AnswerControl("CheckBox13", K::Check, {"REG. PRGM. X"}, "Regular", program),
        AnswerControl("Edit7", K::Edit, {"COV. TERM FROM"}, "Term", term, true),
        AnswerControl("Edit8", K::Edit, {"COV. TERM TO"}, "to", term, true),
        AnswerControl("CheckBox14", K::Check, {"95 EDITION X"}, "95", edition),
        AnswerControl("CheckBox15", K::Check, {"96 EDITION X"}, "96", edition),
        AnswerControl("CheckBox16", K::Check, {"97 EDITION X"}, "97", edition),
        AnswerControl("CheckBox17", K::Check, {"XX EDITION X"}, "", edition),
        beside(AnswerControl("Edit17", K::Edit, {"EDITION YEAR"}, "", edition)),
        AnswerControl("CheckBox18", K::Check, {"DWELLING FORM X"}, "Dwelling", form),
        AnswerControl("CheckBox19", K::Check, {"GEN PROP FORM X"}, "Gen Prop", form),
        AnswerControl("CheckBox20", K::Check, {"RCBAP FORM X"}, "RCBAP", form),
        AnswerControl("Edit9", K::Money, {"BLDG. COVERAGE AMT."}, "Building: Coverage", reserves, true),
        AnswerControl("Edit11", K::Money, {"BLDG. DEDUCTIBLE AMT."}, "Deductible", reserves, true),
        AnswerControl("Edit13", K::Money, {"BLDG. RESERVE AMT."}, "Reserve", reserves),
        AnswerControl("Edit10", K::Money, {"CONT. COVERAGE AMT."}, "Contents: Coverage", reserves, true),
        AnswerControl("Edit12", K::Money, {"CONT. DEDUCTIBLE AMT"}, "Deductible", reserves, true),
        AnswerControl("Edit14", K::Money, {"CONT. RESERVE AMT."}, "Reserve", reserves),
    };
    // The A.L.E. rows are added here, before the advance payment rows, so that they follow the
    // building and contents rows of the reserves panel. Their numbers, Edit18, Edit20 and Edit21,
    // leave out Edit19, which the advance payment row further down uses.
    if (variantA) {
        c.push_back(AnswerControl("Edit18", K::Money, {"ALE COVERAGE AMT."}, "ALE: Coverage", reserves, true));
        c.push_back(AnswerControl("Edit20", K::Money, {"ALE DEDUCTIBLE AMT"}, "Deductible", reserves, true));
        c.push_back(AnswerControl("Edit21", K::Money, {"ALE RESERVE AMT."}, "Reserve", reserves));
        // The two term edits were already created in the shared list, so they are looked up by
        // object name and given their designed text afterwards. The loop variable must be a
        // reference; with a copy the table would stay unchanged.
        for (TAnswerControl &control : c)
            if (control.objectName == QLatin1String("Edit7") || control.objectName == QLatin1String("Edit8"))
                control.designedText = QStringLiteral("12/31/2001");
    }
    // These rows are appended for both variants after the optional block, so the advance payment
    // panel comes after the reserves in either case. Only its title and the captions are shorter
    // or longer; the answer names are the same.
    c.push_back(AnswerControl("CheckBox21", K::Check, {"ADV. PAYMT. REQ. NO X"}, "No", advance));
    c.push_back(AnswerControl("CheckBox22", K::Check, {"ADV. PAYMT. REQ. YES X"}, "Yes:", advance));
    c.push_back(AnswerControl("Edit15", K::Money, {"ADV. PAYMT. BLDG. $"}, variantA ? "Bldg:" : "Building:", advance));
    c.push_back(AnswerControl("Edit16", K::Money, {"ADV. PAYMT. CONT. $"}, variantA ? "Cnts:" : "Contents:", advance));
    // The guard covers just this one row, so an amount for A.L.E. exists in the advance panel only
    // where the reserves panel has its A.L.E. rows too.
    if (variantA)
        c.push_back(AnswerControl("Edit19", K::Money, {"ADV. PAYMT. ALE $"}, "ALE:", advance));
    // Five groups cover verification source, program, edition, form and advance payment.
    // CheckBox17, the box with the free year, is in the edition group and so is an alternative to
    // 95, 96 and 97. The enclosure boxes are in no group, since a report can have several
    // enclosures. Both variants have all the boxes named here, so the list needs no condition.
    pageTable.rules = {group({"CheckBox9", "CheckBox10", "CheckBox11"}), group({"CheckBox12", "CheckBox13"}),
                       group({"CheckBox14", "CheckBox15", "CheckBox16", "CheckBox17"}),
                       group({"CheckBox18", "CheckBox19", "CheckBox20"}), group({"CheckBox21", "CheckBox22"})};
    return pageTable;
}

// Page 2 and variant b: b adds the duration not habitable, moves the title's "Yes" box to
// CheckBox39 and knows no basement height.
TReportPageTable riskPage(bool variantB)
{
    // As on page 1, only the class name depends on the variant; the titles and the page number are
    // shared.
    TReportPageTable pageTable = MakePageTable(variantB ? "TPrelim_Wizb" : "TPrelim_Wiz2",
                                               "Preliminary Report - Risk", "NFIP Prelim Wizard Page 2", "CheckBox1", 2);
    pageTable.columns = 3;
    const char *type = "Type of Building:";
    const char *occupancy = "Occupancy:";
    const char *residency = "Residency:";
    const char *duration = "Duration Not Habitable:";
    const char *title = "Title Verified?";
    const char *floors = "Number of floors in building incl. basement:";
    const char *split = "Is building a split level?";
    const char *elevated = "Is building elevated?";
    const char *occupied = "In case of multiple occupancy, floor(s) occupied:";
    const char *basement = "Type of basement:";
    const char *floodproofed = "Is basement floodproofed?";
    const char *enclosure = "Foundation Area Enclosure:";
    // Variant b uses CheckBox34 for its first duration box, so the title's "Yes" needs another
    // name there. The choice is made once and used for both the row and its rule; writing either
    // name directly in one of them would break the other variant.
    const char *titleYes = variantB ? "CheckBox39" : "CheckBox34";
    // The occupancy and enclosure panels have four boxes each, so four columns put each set on one
    // line.
    for (const char *panel : {occupancy, enclosure})
        pageTable.panelColumns.insert(QLatin1String(panel), 4);
    // Five columns for the five duration boxes. Page 2 has no rows for this panel, but the entry
    // is made for it as well.
    pageTable.panelColumns.insert(QLatin1String(duration), 5);
    auto &c = pageTable.controls;
    // The table is put together in pieces, this list first, because the variants differ in the
    // middle and the order of rows has to be kept. The double spaces in names such as "CONDO ASSN.
    // X" are part of the answer key.
    c = {
        AnswerControl("CheckBox1", K::Check, {"SINGLE FAMILY BLDG. X"}, "Single Family", type),
        AnswerControl("CheckBox2", K::Check, {"2-4 FAMILY BLDG. X"}, "2-4 Family", type),
        AnswerControl("CheckBox3", K::Check, {"CONDO ASSN.  X"}, "Condo Assn", type),
        AnswerControl("CheckBox4", K::Check, {"CONDO UNIT  X"}, "Condo Unit", type),
        AnswerControl("CheckBox5", K::Check, {"OTHER RES. BLDG. X"}, "Other Residential", type),
        AnswerControl("CheckBox6", K::Check, {"NON-RES. BLDG.  X"}, "Non-residential", type),
        AnswerControl("CheckBox7", K::Check, {"MOBILE HOME X"}, "Mobile Home", type),
        AnswerControl("Edit1", K::Edit, {"MOBILE HOME MAKE"}, "Make", type),
        AnswerControl("Edit2", K::Edit, {"MOBILE HOME MODEL"}, "Model", type),
        AnswerControl("Edit3", K::Edit, {"MOBILE HOME S/N"}, "Serial No.", type),
        AnswerControl("CheckBox8", K::Check, {"OWNER OCCUPIED X"}, "Owner", occupancy),
        AnswerControl("CheckBox9", K::Check, {"TENANT OCCUPIED X"}, "Tenant", occupancy),
        AnswerControl("CheckBox10", K::Check, {"STATE GOV. OWNED X"}, "State Gov. Owned", occupancy),
        AnswerControl("CheckBox11", K::Check, {"UNOCCUPIED X"}, "Unoccupied", occupancy),
        AnswerControl("CheckBox12", K::Check, {"PRINCIPAL RESIDENCE X"}, "Principal", residency),
        AnswerControl("CheckBox13", K::Check, {"SEASONAL RESIDENCE X"}, "Seasonal", residency),
    };
    // The duration rows go in here, between residency and title, and not at the end. CheckBox34
    // must not be used by the title row at the same time, which titleYes takes care of.
    if (variantB) {
        c.push_back(AnswerControl("CheckBox34", K::Check, {"DURATION 1 X"}, "0-2 Days", duration));
        c.push_back(AnswerControl("CheckBox35", K::Check, {"DURATION 2 X"}, "3-7 Days", duration));
        c.push_back(AnswerControl("CheckBox36", K::Check, {"DURATION 3 X"}, "2-4 Weeks", duration));
        c.push_back(AnswerControl("CheckBox37", K::Check, {"DURATION 4 X"}, "1-2 Months", duration));
        c.push_back(AnswerControl("CheckBox38", K::Check, {"DURATION 5 X"}, "More Than 2 Months", duration));
    }
    // Rows common to both variants from the title down to the basement type. The box numbers jump,
    // for example split level uses CheckBox18 and CheckBox31, so a new box needs a number checked
    // against the whole page. The elevated and basement type boxes carry the claimFilled flag that
    // the other rows here lack.
    const std::vector<TAnswerControl> rest = {
        AnswerControl(titleYes, K::Check, {"TITLE VERIFIED YES X"}, "Yes", title),
        AnswerControl("CheckBox14", K::Check, {"TITLE VERIFIED NO X"}, "No", title),
        AnswerControl("Edit4", K::Edit, {"SOURCE OF TITLE VERIFICATION"}, "Source of Verification:", title),
        AnswerControl("CheckBox15", K::Check, {"1 FL. BLDG. X"}, "1", floors),
        AnswerControl("CheckBox16", K::Check, {"2 FL. BLDG. X"}, "2", floors),
        AnswerControl("CheckBox17", K::Check, {"3 OR MORE FL BLDG. X"}, "3 or more.", floors),
        AnswerControl("CheckBox18", K::Check, {"SPLIT LEVEL YES X"}, "Yes", split),
        AnswerControl("CheckBox31", K::Check, {"SPLIT LEVEL NO X"}, "No", split),
        AnswerControl("CheckBox26", K::Check, {"BLDG. ELEVATED YES X"}, "Yes", elevated, true),
        AnswerControl("CheckBox32", K::Check, {"BLDG. ELEVATED NO X"}, "No", elevated, true),
        AnswerControl("CheckBox19", K::Check, {"INSURED OCCUPIES BASEMT. X"}, "Basement", occupied),
        AnswerControl("CheckBox20", K::Check, {"INSURED OCCUPIES 1ST FL. X"}, "First", occupied),
        AnswerControl("CheckBox21", K::Check, {"INSURED OCCUPIES 2ND FL. AND/OR ABOVE X"}, "Second and/or above.",
                      occupied),
        AnswerControl("CheckBox22", K::Check, {"NO BASEMENT X"}, "None", basement, true),
        AnswerControl("CheckBox23", K::Check, {"UNFIN. BASEMENT X"}, "Unfinished", basement, true),
        AnswerControl("CheckBox24", K::Check, {"FINISHED BASEMENT X"}, "Finished", basement, true),
    };
    // Copies the rows to the end of the table; the local list is constant and is dropped when the
    // function returns.
    c.insert(c.end(), rest.begin(), rest.end());
    // The height edits belong to the basement panel, so they are added straight after its three
    // boxes and before the floodproofing rows. That is why the remaining rows wait in a separate
    // list.
    if (!variantB) {
        c.push_back(AnswerControl("Edit5", K::Edit, {"FT_BASEMENT X"}, "Height: Feet", basement));
        c.push_back(AnswerControl("Edit6", K::Edit, {"INCHES_BASEMENT X"}, "Inches", basement));
    }
    const std::vector<TAnswerControl> last = {
        AnswerControl("CheckBox25", K::Check, {"BASEMENT FLOODPROOFED YES X"}, "Yes", floodproofed),
        AnswerControl("CheckBox33", K::Check, {"BASEMENT FLOODPROOFED NO X"}, "No", floodproofed),
        AnswerControl("CheckBox27", K::Check, {"NO FOUNDATION AREA ENCL. X"}, "None", enclosure),
        AnswerControl("CheckBox28", K::Check, {"FOUNDATION AREA ENCL. BREAKAWAY WALLS X"}, "Breakaway walls",
                      enclosure),
        AnswerControl("CheckBox29", K::Check, {"FOUNDATION AREA ENCL. UNFINISHED X"}, "Unfinished", enclosure),
        AnswerControl("CheckBox30", K::Check, {"FOUNDATION AREA ENCL. FINISHED X"}, "Finished", enclosure),
    };
    c.insert(c.end(), last.begin(), last.end());
    // The elevated boxes appear in two rules, first a marker rule and then a group, while the
    // three basement boxes have a marker rule only. The boxes for the floors occupied, CheckBox19
    // to CheckBox21, are in no rule, as an insured can occupy more than one floor. The title group
    // takes its first name from titleYes, so it follows the row in both variants.
    pageTable.rules = {
        group({"CheckBox1", "CheckBox2", "CheckBox3", "CheckBox4", "CheckBox5", "CheckBox6", "CheckBox7"}),
        group({"CheckBox8", "CheckBox9", "CheckBox10", "CheckBox11"}),
        group({"CheckBox12", "CheckBox13"}),
        group({QLatin1String(titleYes), "CheckBox14"}),
        group({"CheckBox15", "CheckBox16", "CheckBox17"}),
        group({"CheckBox18", "CheckBox31"}),
        // Each click on an elevated box marks that box, also the one its rule clears.
        std::make_shared<TToggleMarkerRule>(QStringList{"CheckBox26", "CheckBox32"}),
        group({"CheckBox26", "CheckBox32"}),
        // The basement boxes are independent; each marks only itself.
        std::make_shared<TToggleMarkerRule>(QStringList{"CheckBox22", "CheckBox23", "CheckBox24"}),
        group({"CheckBox25", "CheckBox33"}),
        group({"CheckBox27", "CheckBox28", "CheckBox29", "CheckBox30"}),
    };
    // Added for variant b only. On page 2 CheckBox34 is the title's "Yes" box, so this group would
    // tie that box to four names the page does not have.
    if (variantB)
        pageTable.rules.push_back(group({"CheckBox34", "CheckBox35", "CheckBox36", "CheckBox37", "CheckBox38"}));
    return pageTable;
}

TReportPageTable page3()
{
    // There is one form of this page, and each registration at the end of the file uses it.
    TReportPageTable pageTable = MakePageTable("TPrelim_Wiz3", "Preliminary Report - Risk",
                                               "NFIP Prelim Wizard Page 3", "CheckBox1", 3);
    pageTable.columns = 3;
    // Of the tables built in this file, only this one sets the flag.
    pageTable.doubleMarkTicks = true;
    const char *construction = "Is risk under construction ?";
    const char *building = "Prior condition of Building:";
    const char *contents = "Prior condition of Contents:";
    const char *piles = "Foundation Structure - Piles:";
    const char *piers = "Foundation Structure - Piers:";
    const char *walls = "Foundation Structure - Walls:";
    const char *structure = "Exterior Wall Structure";
    const char *treatment = "Exterior Wall Surface Treatment";
    const char *are = "Contents are";
    const char *located = "Contents located in";
    const char *water = "Nearest body of water";
    // The three strings es, et and fs are the long name prefixes given to coded(), not panel
    // titles. The panels have their own titles above, so a title can be reworded without touching
    // the answer names.
    const char *es = "EXTERIOR WALL STRUCTURE";
    // Both condition panels offer four grades from poor to very good, so four columns keep each on
    // one line in place of the page's three.
    for (const char *panel : {building, contents})
        pageTable.panelColumns.insert(QLatin1String(panel), 4);
    const char *et = "EXTERIOR WALL SURFACE TREATMENT";
    const char *fs = "FOUNDATION STRUCTURE";
    // Foundation codes have gaps, 25 being followed by 30 and then 41, so each code is written out
    // beside its box and cannot be worked out from the box number. Structure and treatment both
    // count from 1, and only the prefix keeps them apart: CheckBox12 answers to "ES1" and
    // CheckBox18 to "ET1". The number in the caption is separate text and must be changed together
    // with the code. The leading space in the two water answers belongs to the key.
    pageTable.controls = {
        AnswerControl("CheckBox1", K::Check, {"RISK UNDER CONST. NO X"}, "No", construction),
        AnswerControl("CheckBox2", K::Check, {"RISK IS NEW BLDG. X"}, "New Building", construction),
        AnswerControl("CheckBox3", K::Check, {"RISK IMPROVEMENT IN PROGRESS X"}, "Improvement in progress",
                      construction),
        AnswerControl("CheckBox4", K::Check, {"PRIOR COND. BLDG. POOR X"}, "Poor", building),
        AnswerControl("CheckBox5", K::Check, {"PRIOR COND. BLDG FAIR X"}, "Fair", building),
        AnswerControl("CheckBox6", K::Check, {"PRIOR COND. BLDG GOOD X"}, "Good", building),
        AnswerControl("CheckBox7", K::Check, {"PRIOR COND. BLDG VERY GOOD X"}, "Very good", building),
        AnswerControl("CheckBox8", K::Check, {"PRIOR COND. CONTS. POOR X"}, "Poor", contents),
        AnswerControl("CheckBox9", K::Check, {"PRIOR COND. CONTS. FAIR X"}, "Fair", contents),
        AnswerControl("CheckBox10", K::Check, {"PRIOR COND. CONTS. GOOD X"}, "Good", contents),
        AnswerControl("CheckBox11", K::Check, {"PRIOR COND. CONTS VERY GOOD X"}, "Very good", contents),
        coded("CheckBox29", "FS", fs, 11, "[11] Concrete", piles, "XX"),
        coded("CheckBox30", "FS", fs, 12, "[12] Wood", piles, "XX"),
        coded("CheckBox31", "FS", fs, 13, "[13] Steel", piles, "XX"),
        coded("CheckBox32", "FS", fs, 21, "[21] Reinf concrete", piers, "XX"),
        coded("CheckBox33", "FS", fs, 22, "[22] Reinf block", piers, "XX"),
        coded("CheckBox34", "FS", fs, 23, "[23] Unreinf block", piers, "XX"),
        coded("CheckBox35", "FS", fs, 24, "[24] Brick", piers, "XX"),
        coded("CheckBox36", "FS", fs, 25, "[25] Other", piers, "XX"),
        coded("CheckBox37", "FS", fs, 30, "[30] Wood posts", piers, "XX"),
        coded("CheckBox38", "FS", fs, 41, "[41] Reinf concrete", walls, "XX"),
        coded("CheckBox39", "FS", fs, 42, "[42] Block", walls, "XX"),
        coded("CheckBox40", "FS", fs, 43, "[43] Reinf concrete shear", walls, "XX"),
        coded("CheckBox41", "FS", fs, 44, "[44] Treated plywood", walls, "XX"),
        coded("CheckBox42", "FS", fs, 45, "[45] Brick", walls, "XX"),
        coded("CheckBox43", "FS", fs, 46, "[46] Other", walls, "XX"),
        coded("CheckBox44", "FS", fs, 50, "[50] Concrete slab", walls, "XX"),
        coded("CheckBox45", "FS", fs, 60, "[60] Other", walls, "XX"),
        coded("CheckBox12", "ES", es, 1, "[1] Reinf concrete", structure, "X"),
        coded("CheckBox13", "ES", es, 2, "[2] Concrete block", structure, "X"),
        coded("CheckBox14", "ES", es, 3, "[3] Wood stud", structure, "X"),
        coded("CheckBox15", "ES", es, 4, "[4] Steel and glass", structure, "X"),
        coded("CheckBox16", "ES", es, 5, "[5] Brick or stone", structure, "X"),
        coded("CheckBox17", "ES", es, 6, "[6] Other", structure, "X"),
        coded("CheckBox18", "ET", et, 1, "[1] Unfinished", treatment, "X"),
        coded("CheckBox19", "ET", et, 2, "[2] Stone/brick veneer", treatment, "X"),
        coded("CheckBox20", "ET", et, 3, "[3] Stucco", treatment, "X"),
        coded("CheckBox21", "ET", et, 4, "[4] Wood siding", treatment, "X"),
        coded("CheckBox22", "ET", et, 5, "[5] Metal siding", treatment, "X"),
        coded("CheckBox23", "ET", et, 6, "[6] Vinyl siding", treatment, "X"),
        coded("CheckBox24", "ET", et, 7, "[7] Other", treatment, "X"),
        AnswerControl("CheckBox25", K::Check, {"CONTS. ARE HOUSEHOLD X"}, "Household", are),
        AnswerControl("CheckBox26", K::Check, {"CONTS. OTHER THAN HOUSEHOLD X"}, "Other than household", are),
        AnswerControl("CheckBox27", K::Check, {"CONTS. IN BASEMENT X"}, "basement", located),
        AnswerControl("CheckBox28", K::Check, {"CONTS. IN BASEMENT & 1ST FLOOR X"}, "basement && 1st floor", located),
        AnswerControl("CheckBox46", K::Check, {"CONTS. IN 1ST FLOOR X"}, "first floor", located),
        AnswerControl("CheckBox47", K::Check, {"CONTS IN 1ST FLOOR AND ABOVE X"}, "1st floor && above", located),
        AnswerControl("CheckBox48", K::Check, {"CONTS. IN 2ND FLOOR & ABOVE X"}, "2nd floor && above", located),
        AnswerControl("Edit1", K::Edit, {" NEAREST BODY OF WATER"}, "Nearest body of water:", water),
        AnswerControl("Edit2", K::Edit, {" DIST OF NEAREST BODY OF WATER FROM RISK"}, "Distance from risk:", water),
    };
    // Only the construction question and the two condition panels are exclusive groups. No rule
    // covers the foundation, wall, treatment or contents boxes, so ticking one leaves the others
    // as they are, which suits a building with mixed construction.
    pageTable.rules = {group({"CheckBox1", "CheckBox2", "CheckBox3"}),
                       group({"CheckBox4", "CheckBox5", "CheckBox6", "CheckBox7"}),
                       group({"CheckBox8", "CheckBox9", "CheckBox10", "CheckBox11"})};
    return pageTable;
}

TReportPageTable page4()
{
    // Like page 3, this page has a single form that all registrations share.
    TReportPageTable pageTable = MakePageTable("TPrelim_Wiz4", "Preliminary Report - Origin",
                                               "NFIP Prelim Wizard Page 4", "CheckBox1", 4);
    pageTable.columns = 2;
    const char *general = "Was there a general and temporary condition of flooding?";
    const char *cause = "Cause of loss:";
    const char *characteristics = "Flood characteristics:";
    // The two adjacent literals are joined by the compiler into one panel title. The space at the
    // end of the first part is needed, or "flood" and "control" would run together.
    const char *failure = "Was flood associated with failure of a dam, storm drain system, pump(s), other flood "
                          "control measures, etc.?";
    const char *natural = "Did other than natural cause contribute to flooding?";
    const char *times = "Water in the building";
    const char *heights = "Water Hgt/Wave Action";
    const char *col = "CAUSE OF LOSS";
    // The cause boxes are coded rows, so CheckBox4 answers to "C1" and "CAUSE OF LOSS 1 X" and
    // shows 1 when not ticked. Box numbers do not follow the panels: CheckBox3 belongs to the
    // flood characteristics, after the causes with CheckBox4 to CheckBox7. Water heights and times
    // are plain edits, not numbers, so text such as a date with a time fits. Leading spaces in two
    // of the time answers are part of the key.
    pageTable.controls = {
        AnswerControl("CheckBox1", K::Check, {"GEN. FLOOD NO X"}, "No: Explain fully in Narrative", general),
        AnswerControl("CheckBox2", K::Check, {"GEN. FLOOD YES X"}, "Yes: Indicate cause of loss", general),
        coded("CheckBox4", "C", col, 1, "[1] Tidal water overflow", cause, "X"),
        coded("CheckBox5", "C", col, 2, "[2] Stream, river or lake overflow", cause, "X"),
        coded("CheckBox6", "C", col, 3, "[3] Alluvial fan overflow", cause, "X"),
        coded("CheckBox7", "C", col, 4, "[4] Accumulation of rainfall or snowmelt", cause, "X"),
        AnswerControl("CheckBox3", K::Check, {"VELOCITY FLOW X"}, "Velocity flow", characteristics),
        AnswerControl("CheckBox8", K::Check, {"LOW VELOCITY FLOW X"}, "Low velocity flow or ponding", characteristics),
        AnswerControl("CheckBox9", K::Check, {"WAVE ACTION X"}, "Wave action", characteristics),
        AnswerControl("CheckBox10", K::Check, {"MUD FLOW X"}, "Mud flow", characteristics),
        AnswerControl("CheckBox11", K::Check, {"EROSION X"}, "Erosion", characteristics),
        AnswerControl("CheckBox12", K::Check, {"FLOOD CONTROL FAILURE YES X"}, "Yes", failure),
        AnswerControl("CheckBox13", K::Check, {"FLOOD CONTROL FAILURE NO X"}, "No", failure),
        AnswerControl("CheckBox14", K::Check, {"OTHER THAN NATURAL CAUSES YES X"}, "Yes", natural),
        AnswerControl("CheckBox15", K::Check, {"OTHER THAN NATURAL CAUSES NO X"}, "No", natural),
        AnswerControl("Edit1", K::Edit, {" DATE/TIME WATER ENTERED BLDG."}, "Date/time water entered bldg:", times,
                      true),
        AnswerControl("Edit2", K::Edit, {" DATE/TIME WATER RECEDED FROM BLDG."}, "Date/time water receded:", times),
        AnswerControl("Edit3", K::Edit, {"LEN. OF TIME WATER IN BLDG."}, "Length of time water remained:", times),
        AnswerControl("Edit4", K::Edit, {"EXT. WATER HGT - MAIN BLDG."}, "Main Bldg/Condo Assn: Exterior", heights),
        AnswerControl("Edit5", K::Edit, {"INT. WATER HGT - MAIN BLDG."}, "Interior", heights),
        AnswerControl("Edit6", K::Edit, {"EXT. WATER HGT - APARTMENT/UNIT"}, "Apartment/Condo Unit: Exterior",
                      heights),
        AnswerControl("Edit7", K::Edit, {"INT. WATER HGT - APARTMENT/UNIT"}, "Interior", heights),
    };
    // The three yes/no questions are exclusive groups. Causes and characteristics have no rule, so
    // more than one of each can be ticked for the same flood.
    pageTable.rules = {group({"CheckBox1", "CheckBox2"}), group({"CheckBox12", "CheckBox13"}),
                       group({"CheckBox14", "CheckBox15"})};
    return pageTable;
}

} // namespace

// Builds the plain variant on first use. Pages can hold the reference, because the static object
// lives until the program ends.
const TReportPageTable &PrelimPage1Table()
{
    static const TReportPageTable pageTable = insurancePage(false);
    return pageTable;
}

// Has its own static object, so variant a and page 1 can be in use side by side without sharing
// rows, although one builder makes both.
const TReportPageTable &PrelimPageATable()
{
    static const TReportPageTable pageTable = insurancePage(true);
    return pageTable;
}

// Passes false and so gets the table with the basement height edits and without the duration
// panel.
const TReportPageTable &PrelimPage2Table()
{
    static const TReportPageTable pageTable = riskPage(false);
    return pageTable;
}

// Passes true and so gets the duration panel, the moved title box and no basement height.
const TReportPageTable &PrelimPageBTable()
{
    static const TReportPageTable pageTable = riskPage(true);
    return pageTable;
}

// Built once and shared by every page made from it, whichever form title opened the wizard.
const TReportPageTable &PrelimPage3Table()
{
    static const TReportPageTable pageTable = page3();
    return pageTable;
}

// Follows the same build-once pattern, so a change to the builder shows only after the program is
// started again.
const TReportPageTable &PrelimPage4Table()
{
    static const TReportPageTable pageTable = page4();
    return pageTable;
}

// The body looks up controls by object name and uses them at once, so the base class constructor
// must have created them from the table first. A table passed here must contain CheckBox9,
// CheckBox21, Edit7 and Edit8, and also CheckBox14 for showEvent(). Both variants of the insurance
// page meet this.
TPrelimInsurancePage::TPrelimInsurancePage(QWidget *owner, const TReportPageTable &pageTable, bool live)
    : TReportWizardPage(owner, pageTable, live)
{
    // Read once at construction and kept, because the answer is needed later, when the page is
    // first shown. An answer that changes in between does not alter the layout.
    EditionFlag = AnswerRead(QStringLiteral("EDITION YEAR"));

    // The second title bar, above the insurance panels.
    InsuranceBar = new QLabel(QStringLiteral("Insurance"), this);
    InsuranceBar->setObjectName(QStringLiteral("InsuranceBar"));
    // Frame, palette, font and height are taken from the existing title bar, so the two bars keep
    // matching if the first one is restyled before this point. A plain label does not fill its
    // background by itself, hence the auto-fill setting.
    InsuranceBar->setFrameShape(TitleBar->frameShape());
    InsuranceBar->setFrameShadow(TitleBar->frameShadow());
    InsuranceBar->setAutoFillBackground(true);
    InsuranceBar->setPalette(TitleBar->palette());
    InsuranceBar->setFont(TitleBar->font());
    InsuranceBar->setMinimumHeight(TitleBar->minimumHeight());
    // The cast gives null if the page's top layout is of another type, so this code depends on the
    // base class using a vertical box layout.
    auto *pageLayout = qobject_cast<QVBoxLayout *>(layout());
    // The panel is reached through one of its boxes, since the box's parent is the panel widget.
    // Inserting at the panel's own index pushes it down and puts the bar directly above it. This
    // needs the panel to be a direct item of the page layout.
    QWidget *verified = Control(QStringLiteral("CheckBox9"))->parentWidget();
    pageLayout->insertWidget(pageLayout->indexOf(verified), InsuranceBar);

    // The term edits keep their width, so that the "to" label moves with the first one.
    auto *grid = qobject_cast<QGridLayout *>(Control(QStringLiteral("Edit7"))->parentWidget()->layout());
    // Clears the stretch of the existing columns so that none of them claims spare width. The
    // expanding spacer added next takes all of it and keeps the term edits together on the left.
    for (int column = 0; column < grid->columnCount(); ++column)
        grid->setColumnStretch(column, 0);
    // Columns count from 0, so columnCount() is the first free one: with four columns in use, the
    // spacer goes into column 4. The grid takes ownership of the spacer.
    grid->addItem(new QSpacerItem(0, 0, QSizePolicy::Expanding, QSizePolicy::Minimum), 0, grid->columnCount());
    // A fixed width sets minimum and maximum to the same value. showEvent() relies on that when it
    // reads minimumWidth() to widen the edits.
    for (const char *name : {"Edit7", "Edit8"})
        Control(QLatin1String(name))->setFixedWidth(ScaleX(kPrelimTermWidth));

    auto *note = new QLabel(QStringLiteral("If Yes, Proof of Loss for amount of payment and supporting "
                                           "documentation must be submitted with this report."),
                            this);
    note->setObjectName(QStringLiteral("AdvancePaymentNote"));
    note->setWordWrap(true);
    // Finds the advance payment panel in the same way, through its "No" box. The + 1 places the
    // note right after the panel and not before it. The index is looked up afresh, because
    // inserting the bar above has already moved the later items down by one.
    QWidget *advance = Control(QStringLiteral("CheckBox21"))->parentWidget();
    pageLayout->insertWidget(pageLayout->indexOf(advance) + 1, note);
}

// Runs the base class handling first and then adjusts the layout once, on the first show. Without
// the m_laidOut check each return to the page would widen the term edits again, for example from
// 60 to 80 and then to 100.
void TPrelimInsurancePage::showEvent(QShowEvent *event)
{
    TReportWizardPage::showEvent(event);
    if (m_laidOut)
        return;
    m_laidOut = true;
    // With an edition on the form the designed layout stays. The page is already marked as laid
    // out by now, so later shows skip this question as well.
    if (EditionFlag)
        return;
    // No edition on the form: the edition row goes, and the term edits take its room.
    Control(QStringLiteral("CheckBox14"))->parentWidget()->hide();
    // Adds 20 to the width fixed in the constructor. The new width is fixed too, so the edits
    // still do not stretch with the window.
    for (const char *name : {"Edit7", "Edit8"}) {
        QWidget *edit = Control(QLatin1String(name));
        edit->setFixedWidth(edit->minimumWidth() + 20);
    }
}

// Links form titles to page sets. The template arguments are the page classes in the order of
// their page numbers, and a title must be spelled exactly as the form has it, brackets included.
void RegisterPrelimReportWizards()
{
    // Two titles share the plain set, so a change to page 1 or page 2 affects both reports.
    RegisterFormWizardPages<TPrelim_Wiz1, TPrelim_Wiz2, TPrelim_Wiz3, TPrelim_Wiz4>(
        {QStringLiteral("NFIP PRELIMINARY REPORT"), QStringLiteral("NFIP MTG PRELIMINARY REPORT")});
    // This set uses both variants: a for the insurance page and b for the risk page. Pages 3 and 4
    // are the same classes as in the plain set.
    RegisterFormWizardPages<TPrelim_Wiza, TPrelim_Wizb, TPrelim_Wiz3, TPrelim_Wiz4>(
        {QStringLiteral("(NFIP) PRELIMINARY REPORT")});
    // Combines variant a with the plain page 2, so this report has the A.L.E. rows and the
    // basement height but no duration panel. The two variant flags are therefore independent, and
    // code for variant a must not assume that variant b follows it.
    RegisterFormWizardPages<TPrelim_Wiza, TPrelim_Wiz2, TPrelim_Wiz3, TPrelim_Wiz4>(
        {QStringLiteral("WNC PRELIMINARY REPORT")});
}
