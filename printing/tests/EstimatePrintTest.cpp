/*
 * Tests the estimate options form and the report it prints, on the fixture's demonstration claim.
 * Some tests make a form with item() and look at its boxes, its stored option text or single steps
 * such as FitRow; others print through a print manager and search the text of the pages. Expected
 * values rest on demonstration rows found by key, such as line items 1001, 4001 and 5007. The
 * brand, the claim fields and the user preferences are read as a form is prepared or printed, so a
 * test sets them first.
 */
#include "printing/tests/EstimatePrintFixture.h"

#include <QRegularExpression>

#include <map>
#include <set>

namespace {

// A form works out its boxes from the estimate, the mode and BrandKind while item() creates it. A
// change of brand therefore needs a new form, and the brand is set before each call.
TEST_F(EstimatePrintTest, PrepareOptionsByEstimateKindBrandAndMode)
{
    auto building = item(7, kDemoBuildingEstimateId);
    EXPECT_EQ(building->windowTitle(), QStringLiteral("Estimate Printing Options"));
    EXPECT_EQ(building->PrintType, 7);
    EXPECT_TRUE(building->CBEst->isChecked());
    EXPECT_FALSE(building->CBrec->isEnabled()); // rule A: replacement cost does not apply
    EXPECT_TRUE(building->CBAddons->isEnabled() && building->CBAddons->isChecked());
    EXPECT_TRUE(building->CBRemprot->isEnabled()); // the sample's non-deductible item
    EXPECT_TRUE(building->CBAST->isEnabled());
    EXPECT_FALSE(building->CBTrades->isEnabled()); // rule B: no cost database selected
    EXPECT_FALSE(building->CBLessTrades->isEnabled()); // rule C likewise
    // Both mold passes are on by default, which is why print tests that want only the main pass
    // uncheck these two boxes.
    EXPECT_TRUE(building->CBMold->isChecked() && building->CBNonmold->isChecked());
    EXPECT_EQ(building->CBMold->text(), QStringLiteral("Mold Estimate"));
    EXPECT_EQ(building->CBNonmold->text(), QStringLiteral("Non-Mold Estimate"));
    EXPECT_EQ(lineItemCaptions(*building),
              (QStringList{"User Notes", "Unit Cost Overrides", "Custom Items", "Wall/Height Information",
                           "Depreciation %", "Number Items"}));
    // CBUNotes is a plain flag that the first entry of the check list mirrors, so both are
    // checked.
    EXPECT_TRUE(building->CBUNotes);
    EXPECT_EQ(building->clbShowLineItem->item(0)->checkState(), Qt::Checked);
    EXPECT_EQ(building->LUCB->count(), 2); // the empty choice and "Floor Plan"
    EXPECT_FALSE(building->LUCB->isEnabled());
    EXPECT_EQ(building->EDB->text(), QLatin1String("Demonstration Building Costs (sample data)"));

    auto contents = item(8, kDemoContentsEstimateId);
    EXPECT_TRUE(contents->ContentsEstimate);
    EXPECT_FALSE(contents->CBAddons->isEnabled());
    EXPECT_FALSE(contents->CBUOMs->isEnabled() || contents->CBUOMs->isChecked());
    // For contents the box is on and disabled, so the user cannot turn it off.
    EXPECT_TRUE(contents->CBOrder->isChecked());
    EXPECT_FALSE(contents->CBOrder->isEnabled());
    EXPECT_TRUE(contents->CBInfo->isHidden());
    EXPECT_EQ(contents->CBTPage->text(), QStringLiteral("Inventory Summary"));
    EXPECT_EQ(contents->CBTrades->text(), QStringLiteral("Category Breakdown"));
    EXPECT_EQ(contents->CBLessTrades->text(), QStringLiteral("Salvage Item Report"));
    // isVisibleTo asks whether the box would show if the form did; isVisible would be false for
    // every child while the form itself is not shown.
    EXPECT_FALSE(contents->CBMold->isVisibleTo(contents.get()));

    BrandKind = kBrandQuenley;
    contents = item(8, kDemoContentsEstimateId);
    // Positions in this list depend on the estimate kind and the brand: "Unit Cost Overrides" is
    // entry 1 on the plain building form above and entry 2 here. Code that picks entries by number
    // has to allow for that.
    EXPECT_EQ(lineItemCaptions(*contents),
              (QStringList{"User Notes", "Condition Rating", "Unit Cost Overrides", "Custom Items",
                           "Mark Non-taxable Items", "Depreciation %", "Tracking #s", "DTI Features"}));
    BrandKind = 0;

    auto single = item(7, kDemoBuildingEstimateId, true, kDemoKitchenArea);
    EXPECT_EQ(single->windowTitle(), QStringLiteral("Group/Area Printing Options"));
    // Page breaks are on in this mode, and they need the Formal format, index 1, so the two
    // defaults go together.
    EXPECT_EQ(single->FormatIndex(), 1);
    EXPECT_TRUE(single->CBBreak->isChecked());
    EXPECT_FALSE(single->CBEst->isEnabled());
    EXPECT_TRUE(single->PanelRight->isHidden());
    EXPECT_TRUE(single->GBGMT->isHidden());
    EXPECT_FALSE(single->CBMold->isChecked());
    EXPECT_TRUE(messages->texts().isEmpty()); // no Formal question in single-area mode
}

TEST_F(EstimatePrintTest, FloodPolicyDefaults)
{
    // The policy type has to be in the claim before the form is made, because the flood defaults
    // are chosen during preparation.
    setClaim({{"TypeOfPolicy", "Flood - NFIP"}});
    // Also read during preparation: with this preference true the shading index comes out as 0
    // below.
    WriteUserPrefBool(QStringLiteral("FloodShade0"), true);
    auto building = item(7, kDemoBuildingEstimateId);
    EXPECT_TRUE(building->FloodPolicy);
    EXPECT_EQ(building->FormatIndex(), 1);
    EXPECT_EQ(building->ShadingIndex(), 0);
    EXPECT_TRUE(building->CBWall);
    for (QCheckBox *box : {building->CBCover, building->CBRecap, building->CBEnote, building->CBInfo, building->CBVal,
                           building->CBTPage})
        EXPECT_TRUE(box->isChecked()) << box->objectName().toStdString();
    EXPECT_EQ(building->CBRemprot->text(), QStringLiteral("Flood Protection Report"));
    EXPECT_TRUE(building->LUCB->isEnabled()); // "Bldg Information" enables the diagram list

    // On the same flood claim this brand keeps format 0 and leaves the cover off, so the flood
    // defaults above depend on the brand.
    BrandKind = kBrandQuenley;
    auto quenley = item(7, kDemoBuildingEstimateId);
    EXPECT_EQ(quenley->FormatIndex(), 0);
    EXPECT_FALSE(quenley->CBCover->isChecked());
}

// Breaking pages between areas needs format 1, so checking the box in format 0 asks first. No puts
// the box back and leaves the format at 0; Yes keeps the box and moves the format to 1. Each
// answer is queued before setChecked, because the question runs inside that call.
TEST_F(EstimatePrintTest, TheFormalQuestion)
{
    auto form = item(7, kDemoBuildingEstimateId);
    messages->pushAnswer(orv::mrNo);
    form->CBBreak->setChecked(true);
    ASSERT_EQ(messages->texts().size(), 1);
    EXPECT_EQ(messages->texts().first(), QStringLiteral("Page Break Areas is only available for Formal Estimate format."
                                                         "\r\n\r\nAre you sure you want Formal estimate format?"));
    EXPECT_FALSE(form->CBBreak->isChecked());
    EXPECT_EQ(form->FormatIndex(), 0);

    messages->pushAnswer(orv::mrYes);
    form->CBBreak->setChecked(true);
    EXPECT_TRUE(form->CBBreak->isChecked());
    EXPECT_EQ(form->FormatIndex(), 1);
    EXPECT_EQ(messages->texts().size(), 2);
    // Condensed unchecks the box; checking it again asks again.
    form->SetFormatIndex(0);
    EXPECT_FALSE(form->CBBreak->isChecked());
    messages->pushAnswer(orv::mrYes);
    form->CBBreak->setChecked(true);
    EXPECT_EQ(messages->texts().size(), 3);
}

TEST_F(EstimatePrintTest, EstPrintRoundTripOfEveryKey)
{
    auto form = item(7, kDemoBuildingEstimateId);
    // This box enables the diagram list, so it is checked before entry 1 is picked there.
    form->CBInfo->setChecked(true);
    form->LUCB->setCurrentIndex(1);
    form->SetShadingIndex(4);
    form->SetCostsIndex(2);
    form->CBOr = form->CBDep = form->CBTrackNum = true;
    // User notes are on by default, so turning them off shows that a stored 0 is honoured on
    // loading and not just replaced by the default.
    form->CBUNotes = false;
    form->CBTrades->setChecked(true);
    form->RBSummary->setChecked(true);
    const QByteArray text = form->OptionsIniText();
    QStringList keys;
    // Takes the text before the first equals sign; lines without one, such as a section heading,
    // drop out.
    for (const QByteArray &line : text.split('\n'))
        if (line.contains('='))
            keys << QString::fromLatin1(line.left(line.indexOf('=')));
    // Fixes the names and the order of the stored keys. The names are the storage format: a
    // renamed key would no longer match sets already saved. Some differ in case from the members,
    // such as CBENote for CBEnote and CBNonMold for CBNonmold, and RBSummary has no key of its
    // own.
    EXPECT_EQ(keys, (QStringList{"RGFormat", "CBSOff", "CB_FMV", "CBrec", "RGShading", "CBEst", "CBBreak", "CBUOMs",
                                 "CBMain", "CBAreaPics", "CBNotes", "CBGNotes", "CBOrder", "CBDisclaimer", "CBUNotes",
                                 "CBOr", "CBCustItem", "CBWall", "CBDep", "CBTrackNum", "CBDTIFeatures", "RGCosts",
                                 "CBCover", "CBRecap", "CBENote", "CBVital", "CBInfo", "CBVal", "LUDiag", "CBTPage",
                                 "CBAddons", "CBAST", "CBMold", "CBNonMold", "CBLessTrades", "CBTrades", "RBDetailed",
                                 "CBRemProt", "CBGMT", "EGMT"}));
    EXPECT_TRUE(text.contains("LUDiag=1"));
    EXPECT_TRUE(text.contains("RGShading=4"));
    EXPECT_TRUE(text.contains("CBUNotes=0"));

    // A fresh form must give back the same bytes, which covers every key at once. The checks after
    // that look at state that has to follow the loaded values: the diagram number, and the list
    // entries that mirror CBOr and CBUNotes.
    auto other = item(7, kDemoBuildingEstimateId);
    other->LoadOptionsIniText(text);
    EXPECT_EQ(other->OptionsIniText(), text);
    EXPECT_EQ(other->DiagramID, 1);
    EXPECT_EQ(other->clbShowLineItem->item(1)->checkState(), Qt::Checked); // "Unit Cost Overrides"
    EXPECT_EQ(other->clbShowLineItem->item(0)->checkState(), Qt::Unchecked);

    // A building set loaded into a contents estimate leaves the disabled boxes off.
    auto contents = item(8, kDemoContentsEstimateId);
    contents->LoadOptionsIniText(text);
    EXPECT_FALSE(contents->CBUOMs->isChecked() || contents->CBMain->isChecked() || contents->CBAreaPics->isChecked());
    // Nothing stored: the load defaults.
    contents->LoadOptionsIniText(QByteArray("[Other]\nx=1\n"));
    // Loading a text without any known key must reset the form and not keep the values of the
    // previous load: CBUNotes was just loaded as 0 from the building set and is true again here.
    EXPECT_TRUE(contents->CBEst->isChecked());
    EXPECT_EQ(contents->ShadingIndex(), 2);
    EXPECT_TRUE(contents->CBUNotes);
    EXPECT_TRUE(contents->RBSummary->isChecked());
    EXPECT_FALSE(contents->CBDisclaimer->isChecked());

    // Through a BLOB field, as print group templates store it.
    orv::db::MemTable blob;
    // The field has to receive exactly the bytes of OptionsIniText, with nothing put around them.
    // The append gives SaveOptions a record in edit state to write into.
    blob.addField(QStringLiteral("StoredOptions"), orv::db::FieldType::Binary);
    blob.open();
    blob.append();
    form->SaveOptions(*blob.fieldByName(QStringLiteral("StoredOptions")));
    EXPECT_EQ(blob.fieldByName(QStringLiteral("StoredOptions"))->asBytes(), text);
}

TEST_F(EstimatePrintTest, ExportDataModeForcesTheLineItemFlags)
{
    auto form = item(7, kDemoBuildingEstimateId);
    // These two are turned on first, so that finding them off afterwards shows that BeginPrint
    // cleared them. In export mode the data columns are fixed and the user's choice of line item
    // flags does not count.
    form->CBDep = form->CBTrackNum = true;
    form->ExportDataMode = true;
    form->BeginPrint();
    EXPECT_TRUE(form->CBOr && form->CBCustItem && form->CBDTIFeatures);
    EXPECT_FALSE(form->CBDep || form->CBTrackNum);
    EXPECT_TRUE(form->ConditionO());
    // Closes what BeginPrint opened, although nothing was printed in between.
    form->EndPrint();
}

// The description column gets what the other columns leave of the width W. With no options that is
// 7.5 - 4.2 = 3.3 inches; depreciation takes another 0.6, the marker column 0.15 and the number
// column 0.35, so with all three on 2.2 inches remain.
TEST_F(EstimatePrintTest, TabWidthsByDepreciationMarkerAndNumberColumns)
{
    auto form = item(7, kDemoBuildingEstimateId);
    const struct {
        bool dep, overrides, number;
        double description; // on a letter page with half-inch margins: W = 7.5
    } cases[] = {{false, false, false, 7.5 - 4.2}, {true, false, false, 7.5 - 4.8}, {false, true, false, 7.5 - 4.35},
                 {true, true, false, 7.5 - 4.95}, {true, true, true, 7.5 - 4.95 - 0.35}};
    for (const auto &c : cases) {
        form->CBDep = c.dep;
        form->CBOr = c.overrides;
        form->CBTrackNum = c.number;
        ReportCanvas report;
        // Half an inch on each side of a letter page, 8.5 inches wide, leaves W = 7.5 and puts the
        // right edge at 8.0.
        report.setMargins(0.5, 0.5, 0.5, 0.5);
        form->BuildTabSets(report);
        report.restoreTabs(2);
        // The number column stands before the description and pushes it from stop 1 to stop 2.
        const int descStop = c.number ? 2 : 1;
        EXPECT_NEAR(report.tabStop(descStop).width, c.description, 1e-9) << c.dep << c.overrides << c.number;
        // Whatever columns are on, the last stop has to end at the right margin, 0.5 + 7.5 = 8.0.
        // A column width changed without changing the description to match would show here, and
        // tab set 3 is held to the same edge.
        const orv::report::TabStop &last = report.tabStop(report.tabCount() - 1);
        EXPECT_NEAR(last.right(), 8.0, 1e-9);
        report.restoreTabs(3);
        EXPECT_NEAR(report.tabStop(report.tabCount() - 1).right(), 8.0, 1e-9);
    }
}

TEST_F(EstimatePrintTest, AnnotationsAndMarkerCells)
{
    auto form = item(7, kDemoBuildingEstimateId);
    orv::db::Table repairs(claimDir, QStringLiteral("Repairs.db"));
    repairs.open();
    // Moves the table to the row and returns the table itself, not a copy. A later call therefore
    // moves what an earlier result refers to, and each result is used before the next call.
    auto row = [&](int unique) {
        EXPECT_TRUE(repairs.locate(QStringLiteral("Unique"), {unique}));
        return std::ref(repairs);
    };
    form->CBWall = true;
    EXPECT_EQ(form->DescriptionText(row(1001)), QStringLiteral("R/R Drywall 1/2\" (50.0% / 4.0')"));
    EXPECT_EQ(form->DescriptionText(row(5009)), QStringLiteral("Vinyl siding (75.0% / 8.0')"));
    EXPECT_EQ(form->DescriptionText(row(4001)), QStringLiteral("Composition shingles")); // no annotation for SQ
    // The lookup of 4001 left the table on that row, so it goes back to 1001 before the edit.
    row(1001);
    repairs.edit();
    repairs.fieldByName(QStringLiteral("Quantity"))->setValue(321.0); // typed over: no annotation
    repairs.post();
    row(1001);
    // The annotation belongs to the calculated quantity. At 321 typed against 320 calculated the
    // two no longer agree, so the description stands alone.
    EXPECT_EQ(repairs.fieldByName(QStringLiteral("Quantity"))->asFloat(), 321.0);
    EXPECT_EQ(repairs.fieldByName(QStringLiteral("DBQuantity"))->asFloat(), 320.0);
    EXPECT_EQ(form->DescriptionText(repairs), QStringLiteral("R/R Drywall 1/2\""));

    // With both flags on, 5007 is marked as a cost override and 100001 as a custom item; 4001 is
    // neither and gets an empty cell.
    form->CBOr = form->CBCustItem = true;
    EXPECT_EQ(form->MarkerText(row(5007)), QStringLiteral("*"));
    EXPECT_EQ(form->MarkerText(row(100001)), QStringLiteral("C"));
    EXPECT_EQ(form->MarkerText(row(4001)), QString());
    form->CBGMT->setChecked(true); // an item not in the loaded tree: no mark
    // CBGMT takes the marker cell over from the two flags: 5007 had a star above and has nothing
    // now, although CBOr is still on.
    EXPECT_EQ(form->MarkerText(row(5007)), QString());

    form->CBConditionRating = true;
    // An item without a rating still gets the line, and the text brings its own leading line
    // break.
    EXPECT_EQ(form->UserNotesText(row(4001)), QStringLiteral("\r\nCondition Rating: \"Not Specified\""));
}

// FitRow is given the lines a row needs and, in q, how many of them are notes that may be cut. It
// returns true if the row has to wait for the next page and false if it prints here, with q
// lowered as far as needed.
TEST_F(EstimatePrintTest, FitRuleDefersOrCutsTheNotes)
{
    auto form = item(7, kDemoBuildingEstimateId);
    ReportCanvas report;
    report.begin();
    report.clearTabs();
    report.setTab(0.5, orv::report::Justify::Left, 7.5);
    // Uses up the page until 5 lines are left, too few for the row of 8 asked for next.
    while (report.linesLeft() > 5)
        report.newLine();
    // An item already stands on this page, so the row can wait. FitRow marks it deferred, uses up
    // the rest of the page and leaves q whole for the next attempt.
    form->PageHasItem = true;
    int q = 4;
    EXPECT_TRUE(form->FitRow(report, 8, q));
    EXPECT_TRUE(form->RowDeferred);
    EXPECT_EQ(report.linesLeft(), 0);
    EXPECT_EQ(q, 4);
    report.newPage();
    while (report.linesLeft() > 5)
        report.newLine();
    form->RowDeferred = false;
    // A row that is the first on its page cannot be put off, or it might be put off again on every
    // page. It is 3 lines too long for the 5 left, so q goes from 4 to 1.
    form->PageHasItem = false;
    EXPECT_FALSE(form->FitRow(report, 8, q));
    EXPECT_EQ(q, 1);
    // The single message belongs to the cut; putting the row off said nothing.
    EXPECT_EQ(messages->texts(), QStringList{"Notes on a single item too long, truncated."});
    report.end();
}

// Prints the building estimate in the Formal format with the mold and non-mold passes, in the
// condensed format without them, and with lines in place of costs. The kitchen's sub-total adds up
// as 502.40 + 1,686.00 + 105.60 = 2,294.00.
TEST_F(EstimatePrintTest, BuildingEstimateInBothFormatsWithThePasses)
{
    const QString formal = printKind(2, [](TForm_EstimatePrint &e) { e.SetFormatIndex(1); });
    // Setting ORV_DUMP_ESTIMATE to a path writes the Formal text there, to be read when an
    // expectation fails.
    if (qEnvironmentVariableIsSet("ORV_DUMP_ESTIMATE"))
        orv::test::writeFile(qEnvironmentVariable("ORV_DUMP_ESTIMATE"), formal.toUtf8());
    // The form names and page numbers tell the passes apart: EST-1 with plain numbers for the main
    // pages, BRKOUTEST-1 with BrkOut.1 for mold, NEST-1 with N.1 for non-mold.
    for (const char *expected :
         {"Main Grouping:", "Main Floor", "Estimate Section:", "Kitchen", "Sub-group #1:", "Bedrooms",
          "Master Bedroom", "Quantity", "Description", "Unit Cost", "RCV", "DEP", "ACV", "320.0 SF",
          "Totals For Kitchen", "Totals For Master Bedroom", "Totals For Main Roof", "Form EST-1/2.6", "Page: 1",
          "Estimate - Mold Related Items", "Mold Related Totals For Kitchen", "Page: BrkOut.1",
          "Form BRKOUTEST-1/2.6", "Estimate - Non-Mold Related Items", "Non-Mold Related Totals For Kitchen",
          "Page: N.1", "Form NEST-1/2.6", "Match the existing oak finish"})
        EXPECT_TRUE(formal.contains(QLatin1String(expected))) << expected;
    // Each sub-total matches the estimate's totals: no consistency error.
    EXPECT_FALSE(messages->texts().join(QLatin1Char('\n')).contains(QLatin1String("An error has been encountered")))
        << messages->texts().join(QLatin1Char('\n')).toStdString();
    // The kitchen's sub-total: drywall 320 x 1.57, cabinets 12 x 140.50, treatment 64 x 1.65.
    EXPECT_TRUE(formal.contains(QLatin1String("$2,294.00"))) << formal.toStdString();

    // The format is left at its default, 0, whose footer reads CEST. With both boxes off, no mold
    // heading may remain anywhere.
    const QString condensed = printKind(2, [](TForm_EstimatePrint &e) {
        e.CBMold->setChecked(false);
        e.CBNonmold->setChecked(false);
    });
    EXPECT_TRUE(condensed.contains(QLatin1String("Form CEST-1/2.6")));
    EXPECT_FALSE(condensed.contains(QLatin1String("Mold Related")));

    // "Blank" and "Line" costs.
    const QString lines = printKind(2, [](TForm_EstimatePrint &e) {
        // Index 2 prints underscores where the costs would stand, and the room totals are left out
        // with them.
        e.SetCostsIndex(2);
        e.CBMold->setChecked(false);
        e.CBNonmold->setChecked(false);
    });
    EXPECT_TRUE(lines.contains(QLatin1String("________"))); // cut to the cell
    EXPECT_FALSE(lines.contains(QLatin1String("Totals For Kitchen")));
}

TEST_F(EstimatePrintTest, EveryAppendixOfTheSampleClaimPrintsSomething)
{
    const QString building = printKind(2, [](TForm_EstimatePrint &e) {
        // None of these is needed for the body, so the headings searched for below come from the
        // appendices that the boxes turn on.
        for (QCheckBox *b : {e.CBTPage, e.CBAddons, e.CBRemprot, e.CBAST})
            b->setChecked(true);
    });
    // The group summary: each group carries the totals of the rooms below it.
    int groupRows = 0;
    for (const QString &line : building.split(QLatin1Char('\n'))) {
        // The group names also stand as captions in the body, so a line counts as a summary row
        // only if it has an amount and is not a room's total.
        if (!line.contains(QLatin1Char('$')) || line.contains(QLatin1String("Totals For")))
            continue;
        if (line.contains(QLatin1String("Main Floor")) || line.contains(QLatin1String("Bedrooms"))) {
            ++groupRows;
            // Fails on any cell of the row that reads $0.00, so every amount column has to be
            // carried up from the rooms.
            EXPECT_FALSE(line.contains(QLatin1String("$0.00"))) << line.toStdString();
        }
    }
    // At least one row for each of the two groups; without this count a missing summary would
    // pass, since the loop would have checked nothing.
    EXPECT_GE(groupRows, 2) << building.toStdString();
    for (const char *expected : {"AREA/GROUP DESCRIPTION", "ESTIMATE ADDITIONAL ITEMS", "Debris removal",
                                 "NON-DEDUCTIBLE ITEMS", "Emergency board-up of the back door"})
        EXPECT_TRUE(building.contains(QLatin1String(expected))) << expected;

    // Kind 9 is the contents estimate, on whose form CBLessTrades is labelled "Salvage Item
    // Report"; that is why this box brings the salvage pages.
    const QString contents = printKind(9, [](TForm_EstimatePrint &e) { e.CBLessTrades->setChecked(true); });
    for (const char *expected : {"SALVAGE REPORT", "Sofa, three seat", "$85.00", "SALVAGE TOTAL"})
        EXPECT_TRUE(contents.contains(QLatin1String(expected))) << expected;
}

// Prints with the default options, so the detail lines have to appear without any box being set.
// The item has its own make, model and year and also those of what it replaces; "VT-50" cannot be
// found inside "VT-55Q", so both models are really checked.
TEST_F(EstimatePrintTest, ContentsDetailLines)
{
    const QString text = printKind(9);
    for (const char *expected : {"#", "Age", "Television, 55 inch", "MAKE:", "Vistara", "MODEL #:", "VT-55Q",
                                 "SERIAL #:", "SN448812", "YEAR:", "2025", "SOURCE:", "Electronics Depot", "REPLACES:",
                                 "VT-50", "2021", "NOTES:", "Water stains", "Totals For Living Room Contents"})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected;
}

TEST_F(EstimatePrintTest, SingleAreaPrintsAGroupOrAnArea)
{
    auto print = [this](qint32 area) {
        std::unique_ptr<TForm_GPrint> manager(TForm_GPrint::CreateForArea(nullptr, 2, true, area));
        // The current estimate is built from the row on which EstimateTable stands, so the locate
        // has to come first, and both come before the print that uses the result.
        EstimateTable->locate(QStringLiteral("UniqueTransaction"), {kDemoBuildingEstimateId});
        ReplaceCurrentEstimate(EstimateTable);
        return printText(*manager);
    };
    // The key of a group prints the rooms below it, and the captions above it show where it
    // belongs. Rooms outside the group must not appear.
    const QString group = print(kDemoBedroomsGroup);
    EXPECT_TRUE(group.contains(QLatin1String("Master Bedroom")));
    EXPECT_TRUE(group.contains(QLatin1String("Main Floor"))); // the ancestors' captions
    EXPECT_FALSE(group.contains(QLatin1String("Totals For Kitchen")));
    EXPECT_FALSE(group.contains(QLatin1String("Main Roof")));
    // The key of a single room prints that room alone, so the bedroom seen in the first print has
    // to be gone.
    const QString area = print(kDemoKitchenArea);
    EXPECT_TRUE(area.contains(QLatin1String("Totals For Kitchen")));
    EXPECT_FALSE(area.contains(QLatin1String("Master Bedroom")));
}

// Follows the PDF path with an outside tool and not with the program's own print file reader. The
// expected texts are short phrases from single cells, because pdftotext sets its own order and
// spacing between cells.
TEST_F(EstimatePrintTest, PdfReadBack)
{
    std::unique_ptr<TForm_GPrint> manager(TForm_GPrint::CreateForKind(nullptr, 2));
    const QString text = printPdfText(*manager);
    for (const char *expected : {"Estimate Section:", "Kitchen", "Totals For Kitchen", "Quantity", "Description"})
        EXPECT_TRUE(text.contains(QLatin1String(expected))) << expected;
}

TEST_F(EstimatePrintTest, AnEstimateWithoutAreasPrintsNoBody)
{
    orv::db::Table areas(claimDir, QStringLiteral("Areas.db"));
    areas.open();
    // Going back to the first record each time means the loop does not depend on where a delete
    // leaves the table. The line items are not deleted, so they stay behind without an area to
    // print under.
    while (!areas.isEmpty()) {
        areas.first();
        areas.deleteRecord();
    }
    const QString text = printKind(2);
    EXPECT_FALSE(text.contains(QLatin1String("Estimate Section:")));
    EXPECT_FALSE(text.contains(QLatin1String("Totals For")));
}

} // namespace

namespace {

TEST_F(EstimatePrintTest, FooterTextPerPageKind)
{
    auto form = item(7, kDemoBuildingEstimateId);
    // The order of the rows matters. Kinds 2, 10, 12 and 13 draw on one running count and so show
    // 1, 2, BrkOut.3 and N.4 here; the other numbered kinds each show 1. Moving or adding one of
    // those four changes the numbers after it.
    const struct {
        int kind;
        const char *right, *left;
    } cases[] = {{0, "", "Form EST-1/2.6"},           {1, "Cover Page", "Form EST-1/2.6"},
                 {2, "Page: 1", "Form EST-1/2.6"},    {3, "Total Page", "Form EST-1/2.6"},
                 {4, "Page: A.1", "Form EST-1/2.6"},  {5, "Page: B.1", "Form EST-1/2.6"},
                 {6, "Page: D.1", "Form EST-1/2.6"},  {8, "Page: B.1", "Form EST-1/2.6"},
                 {9, "Page: E.1", "Form EST-1/2.6"},  {10, "Page: 2", "Form CEST-1/2.6"},
                 {11, "Page: 1", "EST. Summary/2.6"}, {12, "Page: BrkOut.3", "Form BRKOUTEST-1/2.6"},
                 {13, "Page: N.4", "Form NEST-1/2.6"}};
    ReportCanvas report;
    report.onPrintFooter = [&form](ReportCanvas &r) { form->PrintFooter(r); };
    // The footer of page n is that of case n: the kind is set before the page ends.
    report.onPrint = [&](ReportCanvas &r) {
        for (size_t i = 0; i < std::size(cases); ++i) {
            EstimatePageKind = quint8(cases[i].kind);
            r.print(QStringLiteral("page"));
            // No new page follows the last case: its footer prints as the report ends, and one
            // more page would upset the page count checked below.
            if (i + 1 < std::size(cases))
                r.newPage();
        }
    };
    report.execute();
    const orv::report::PageStore pages = report.takePageStore();
    ASSERT_EQ(pages.pageCount(), int(std::size(cases)));
    for (size_t i = 0; i < std::size(cases); ++i) {
        // Page ranges count from 1 and the cases from 0, hence i + 1.
        const QString text = orv::report::pagesAsText(pages, orv::report::PageRange(QString::number(i + 1)));
        EXPECT_TRUE(text.contains(QLatin1String(cases[i].left))) << cases[i].kind;
        // Kind 0 has no text on the right, and searching for an empty string would succeed on any
        // page, so only the left side is checked.
        if (*cases[i].right) {
            EXPECT_TRUE(text.contains(QLatin1String(cases[i].right))) << cases[i].kind << text.toStdString();
        }
    }
    // A cover page's footer turns the kind back to 0.
    EXPECT_EQ(EstimatePageKind, 13);
    // In the loop above the next case overwrote the kind after the cover page, which hid the
    // reset. This report has no print handler, so only the footer can have changed the value.
    EstimatePageKind = 1;
    ReportCanvas cover;
    cover.onPrintFooter = [&form](ReportCanvas &r) { form->PrintFooter(r); };
    cover.execute();
    EXPECT_EQ(EstimatePageKind, 0);
}

TEST_F(EstimatePrintTest, DisclaimerBoxUnderTheFooter)
{
    // The preference holds the text and the box decides whether it prints. The preference stays
    // the same for both prints, so the difference between them comes from the box alone.
    WriteUserPrefString(QStringLiteral("Est-Disclaimer"), QStringLiteral("Subject to the policy's terms."));
    const QString text = printKind(2, [](TForm_EstimatePrint &e) {
        e.CBDisclaimer->setChecked(true);
        e.CBMold->setChecked(false);
        e.CBNonmold->setChecked(false);
    });
    EXPECT_TRUE(text.contains(QLatin1String("Subject to the policy's terms.")));
    const QString without = printKind(2, [](TForm_EstimatePrint &e) {
        e.CBDisclaimer->setChecked(false);
        e.CBMold->setChecked(false);
        e.CBNonmold->setChecked(false);
    });
    EXPECT_FALSE(without.contains(QLatin1String("Subject to the policy's terms.")));
}

// Group levels come from the table: a level outside 1..15 keeps no caption and never
// reaches outside the captions.
TEST_F(EstimatePrintTest, GroupLevelsOutsideTheCaptionSlots)
{
    orv::db::Table areas(claimDir, QStringLiteral("Areas.db"));
    areas.open();
    // 0 lies just below the caption slots and 40 far above them, so both ends of the range are
    // tried: the group gets the one and the room inside it the other.
    for (auto [id, level] : {std::pair{kDemoBedroomsGroup, 0}, std::pair{kDemoMasterBedroomArea, 40}}) {
        ASSERT_TRUE(areas.locate(QStringLiteral("UniqueTransaction"), {id}));
        areas.edit();
        areas.fieldByName(QStringLiteral("Level"))->setValue(level);
        areas.post();
    }
    const QString text = printKind(2, [](TForm_EstimatePrint &e) {
        e.CBMold->setChecked(false);
        e.CBNonmold->setChecked(false);
    });
    // Losing its caption slot must not cost a room its rows or its total, and the rooms with
    // proper levels have to print as before.
    EXPECT_TRUE(text.contains(QLatin1String("Totals For Master Bedroom")));
    EXPECT_TRUE(text.contains(QLatin1String("Totals For Kitchen")));
}

// An area that the open estimate's totals do not know (added after they were built) is
// compared with zeros: the error shows once, and the area prints.
TEST_F(EstimatePrintTest, AnAreaMissingFromTheTotalsIsComparedWithZeros)
{
    // The totals are built here, before the rows are added. The other way round they would include
    // the porch and there would be no difference to report.
    EstimateTable->locate(QStringLiteral("UniqueTransaction"), {kDemoBuildingEstimateId});
    ReplaceCurrentEstimate(EstimateTable);
    {
        orv::db::Table areas(claimDir, QStringLiteral("Areas.db"));
        areas.open();
        orv::test::addRow(areas, {{"UniqueTransaction", 150}, {"EstimateID", kDemoBuildingEstimateId},
                                  {"OrderID", 50}, {"Level", 1}, {"Description", "Porch"}});
        orv::db::Table repairs(claimDir, QStringLiteral("Repairs.db"));
        repairs.open();
        // 10 at 5.00 gives an RCV and an ACV of 50.00, which the print compares with the zeros
        // held for area 150.
        orv::test::addRow(repairs, {{"Unique", 1090}, {"Area", 150}, {"Scope", 2}, {"Estimate", kDemoBuildingEstimateId},
                                    {"Name", "Porch boards"}, {"Quantity", 10.0}, {"UCTotal", 5.0}, {"RCV", 50.0},
                                    {"ACV", 50.0}});
    }
    // Prints only the new area, so no other room can add a message of its own.
    std::unique_ptr<TForm_GPrint> manager(TForm_GPrint::CreateForArea(nullptr, 2, true, 150));
    const QString text = printText(*manager);
    EXPECT_TRUE(text.contains(QLatin1String("Totals For Porch")));
    // RCV and ACV both differ from zero, yet the message may come only once.
    EXPECT_EQ(messages->texts().filter(QStringLiteral("An error has been encountered with this Estimate.")).size(), 1);
    EXPECT_TRUE(messages->texts().contains(
        QStringLiteral("An error has been encountered with this Estimate.\nPlease Exit ORVANE Adjuster, and reprint "
                       "estimate.")));
}

// A description longer than a page goes on onto the next page; the row neither loops at
// the page break nor prints below the bottom margin.
TEST_F(EstimatePrintTest, ADescriptionLongerThanAPage)
{
    {
        orv::db::Table repairs(claimDir, QStringLiteral("Repairs.db"));
        repairs.open();
        ASSERT_TRUE(repairs.locate(QStringLiteral("Unique"), {4001}));
        QString name;
        // The 400 numbered words make a name of 3,092 characters before the last word is added,
        // and finding the first and the last word shows that both ends were printed.
        for (int i = 1; i <= 400; ++i)
            name += QStringLiteral("word%1 ").arg(i);
        repairs.edit();
        repairs.fieldByName(QStringLiteral("Name"))->setValue(name + QStringLiteral("lastword"));
        repairs.post();
    }
    const QString text = printKind(2, [](TForm_EstimatePrint &e) {
        e.CBMold->setChecked(false);
        e.CBNonmold->setChecked(false);
    });
    // The space after the 1 keeps word10 or word199 from counting as a match.
    EXPECT_TRUE(text.contains(QLatin1String("word1 ")));
    EXPECT_TRUE(text.contains(QLatin1String("lastword")));
    EXPECT_TRUE(text.contains(QLatin1String("Totals For Main Roof")));
    // Two pages or more show that the text went over a break; fewer than ten show that the row did
    // not start page after page without getting on.
    EXPECT_GE(lastPageCount, 2);
    EXPECT_LT(lastPageCount, 10);
}

// The totals built as the options are prepared serve the print that follows only while the
// line items stay as they were: a line item changed after preparing, or between two prints,
// is totalled as it is printed; two prints of the same items give the same pages.
TEST_F(EstimatePrintTest, EveryPrintTotalsTheLineItemsAsTheyStandThen)
{
    // Changes the four amounts together, so that the material part and the line's total still
    // agree. It goes through a table of its own, so a print that needs new totals has to find the
    // change by itself.
    const auto raiseRoofShingles = [&](double by) {
        orv::db::Table repairs(claimDir, QStringLiteral("Repairs.db"));
        repairs.open();
        ASSERT_TRUE(repairs.locate(QStringLiteral("Unique"), {4001}));
        repairs.edit();
        for (const char *name : {"Mat_RCV", "Mat_ACV", "RCV", "ACV"})
            repairs.fieldByName(QLatin1String(name))->setValue(repairs.fieldByName(QLatin1String(name))->asFloat() + by);
        repairs.post();
    };
    // Creating the manager prepares the options and with them the first totals; nothing is printed
    // yet, so a caller can change line items between the two steps.
    const auto prepared = [] {
        std::unique_ptr<TForm_GPrint> manager(TForm_GPrint::CreateForKind(nullptr, 2));
        auto *estimate = static_cast<TForm_EstimatePrint *>(manager->PrintList().front());
        estimate->CBMold->setChecked(false);
        estimate->CBNonmold->setChecked(false);
        return manager;
    };
    // Clears the messages after looking at them, so that each print is judged by its own.
    const auto noMismatch = [&] {
        EXPECT_TRUE(messages->texts().filter(QStringLiteral("An error has been encountered")).isEmpty())
            << messages->texts().join(QLatin1Char('\n')).toStdString();
        messages->clear();
    };

    std::unique_ptr<TForm_GPrint> manager = prepared();
    const QString before = printText(*manager);
    ASSERT_TRUE(before.contains(QLatin1String("Totals For Main Roof")));
    // The same manager prints twice with nothing changed, so the second print must neither add to
    // the first one's totals nor number its pages onward.
    EXPECT_EQ(printText(*manager), before);
    noMismatch();

    // The manager is the one prepared before the change. Its totals are out of date now, and using
    // them would bring up the mismatch message.
    raiseRoofShingles(1000);
    const QString raised = printText(*manager);
    EXPECT_NE(raised, before);
    noMismatch();

    // This manager is prepared while the extra 1,000 is still in the table, and the amount is
    // taken off before it prints. The pages have to match the very first print, not the state at
    // preparation.
    std::unique_ptr<TForm_GPrint> again = prepared();
    raiseRoofShingles(-1000);
    EXPECT_EQ(printText(*again), before);
    noMismatch();
    // Here the change comes before preparing, so the totals are fresh. The pages must equal those
    // of the first manager, which had to total again while printing.
    raiseRoofShingles(1000);
    std::unique_ptr<TForm_GPrint> third = prepared();
    EXPECT_EQ(printText(*third), raised);
    noMismatch();
}

TEST_F(EstimatePrintTest, ANamedOptionSetIsFoundByValue)
{
    // The name holds a single quote and double quotes, which would end a quoted string early if
    // the lookup put the name into an expression. Comparing it as a value needs no quoting.
    orv::db::Table options(root.path(), QStringLiteral("epopts.db"));
    MakeRootTable(options, true);
    options.open();
    orv::test::addRow(options, {{"OptionName", "Bob's \"wide\" set"}, {"UserID", CurrentUserID}});
    // Closed before the form is made, so that the form finds the row in the file and not a table
    // still held open here.
    options.close();
    // The preference names the set to load, and the form looks it up while item() prepares it.
    WriteUserPrefString(QStringLiteral("PrintOpt-OptionName"), QStringLiteral("Bob's \"wide\" set"));
    auto form = item(7, kDemoBuildingEstimateId);
    EXPECT_TRUE(form != nullptr);
    EXPECT_TRUE(messages->texts().isEmpty()) << messages->texts().join(QLatin1Char('\n')).toStdString();
}

} // namespace

namespace {

// The shared line-item and area tables get back their index and position after printing,
// also when printing fails part way.
TEST_F(EstimatePrintTest, SharedTablesAreRestoredAlsoAfterAFailure)
{
    // Both tables are left on a known row without an index, range or filter, which is the state
    // that check() expects to find again.
    orv::db::Table repairs(claimDir, QStringLiteral("Repairs.db"));
    repairs.open();
    ASSERT_TRUE(repairs.locate(QStringLiteral("Unique"), {4001}));
    orv::db::Table areas(claimDir, QStringLiteral("Areas.db"));
    areas.open();
    ASSERT_TRUE(areas.locate(QStringLiteral("UniqueTransaction"), {kDemoRoofArea}));
    // From here the print works on the test's own tables, so whatever it leaves behind can be
    // seen.
    RepairsTable = &repairs;
    AreaTable = &areas;
    // Captures by reference, so each call reads the tables as they stand at that moment, first
    // after a good print and then after the failed one.
    auto check = [&] {
        EXPECT_EQ(repairs.indexName(), QString());
        EXPECT_EQ(repairs.fieldByName(QStringLiteral("Unique"))->asInteger(), 4001);
        EXPECT_FALSE(repairs.hasRange());
        EXPECT_EQ(areas.indexName(), QString());
        EXPECT_EQ(areas.fieldByName(QStringLiteral("UniqueTransaction"))->asInteger(), kDemoRoofArea);
        EXPECT_EQ(areas.recordCount(), 8); // no filter left
    };
    printKind(2);
    check();

    // The section hook is global, and throwing from it stops the print while the shared tables are
    // in use.
    EstimateReportSections().PrintCoverPage = [](TForm_EstimatePrint &, ReportCanvas &) {
        throw orv::Exception(QStringLiteral("The cover page failed."));
    };
    // The cover box has to be checked, or the section that throws would not be called. The
    // exception has to come out to the caller, with the tables put back on its way.
    EXPECT_THROW(printKind(2, [](TForm_EstimatePrint &e) { e.CBCover->setChecked(true); }), orv::Exception);
    EstimateReportSections().PrintCoverPage = nullptr;
    check();
    // Both globals point at tables local to this test and TearDown does not clear them, so they
    // are cleared before the tables go.
    RepairsTable = nullptr;
    AreaTable = nullptr;
}

} // namespace

namespace {

// "Header-Choice" 1 prints the custom header, whose printer gives the new top margin;
// 0, 2 and a choice without a custom header printer reserve 1.01 in. The bottom margin
// grows by 0.3 in every case.
struct PageHeaderCase {
    int choice;
    // Whether a custom header printer is installed for the case.
    bool printer;
    double top;
    // Calls expected of that printer: one for choice 1 if it is installed, otherwise none.
    int printed;
};
class EstimatePageHeader : public EstimatePrintTest, public ::testing::WithParamInterface<PageHeaderCase> {};

TEST_P(EstimatePageHeader, SetsTheMarginsByTheHeaderChoice)
{
    const PageHeaderCase c = GetParam();
    WriteUserPrefString(QStringLiteral("Header-Choice"), QString::number(c.choice));
    int printed = 0;
    // CustomPageHeaderPrinter() gives access to a shared setting, so the value found is kept and
    // put back once the header has printed.
    const auto saved = CustomPageHeaderPrinter();
    CustomPageHeaderPrinter() = nullptr;
    if (c.printer)
        CustomPageHeaderPrinter() = [&printed](ReportCanvas &report) {
            ++printed;
            return report.topMargin() + 1.0201 + 0.05;
        };
    ReportCanvas report;
    // With 0.5 at the top the reserved space gives 0.5 + 1.01 = 1.51, and 0.65 at the bottom grows
    // to 0.95.
    report.setMargins(0.5, 0.5, 0.5, 0.65);
    PrintEstimatePageHeader(report);
    CustomPageHeaderPrinter() = saved;
    EXPECT_NEAR(report.topMargin(), c.top, 1e-9);
    EXPECT_NEAR(report.bottomMargin(), 0.95, 1e-9);
    EXPECT_EQ(printed, c.printed);
}

// Choices 0 and 2 have a printer installed and still expect no call, so the choice decides and not
// the printer's presence. The custom printer returns 1.5701, far enough from 1.51 for the two ways
// to be told apart.
INSTANTIATE_TEST_SUITE_P(Choices, EstimatePageHeader,
                         ::testing::Values(PageHeaderCase{0, true, 1.51, 0}, PageHeaderCase{2, true, 1.51, 0},
                                           PageHeaderCase{1, true, 0.5 + 1.0201 + 0.05, 1}, PageHeaderCase{1, false, 1.51, 0}));

} // namespace

namespace {

// Rules A to C with the estimate's coverage terms and the demonstration cost database.
TEST_F(EstimatePrintTest, RulesAToCWithCoverageAndACostDatabase)
{
    MakeDemoCostDatabase(root.path());
    auto registry = std::make_unique<TKVWDBRegistry>(root.path(), QString(), QString(), QString(), QString());
    // A raw global pointing at the local registry, which is why the test sets it back to null
    // before it ends.
    DBRegistry = registry.get();
    ASSERT_TRUE(estimates->locate(QStringLiteral("UniqueTransaction"), {kDemoBuildingEstimateId}));
    estimates->edit();
    estimates->fieldByName(QStringLiteral("RCCApplies"))->setValue(true);
    estimates->fieldByName(QStringLiteral("VRCV"))->setValue(100000.0);
    estimates->fieldByName(QStringLiteral("Coinsurance"))->setValue(80.0);
    // The rules are worked out from the stored row as the form is prepared, so each edit is posted
    // before the next item() call.
    estimates->post();

    auto form = item(7, kDemoBuildingEstimateId);
    // A: the limit 250,000 covers 80 % of 100,000.
    EXPECT_TRUE(form->CBrec->isEnabled() && form->CBrec->isChecked());
    // B: the estimate has trade amounts.
    EXPECT_TRUE(form->CBTrades->isEnabled());
    EXPECT_TRUE(form->RBDetailed->isEnabled());
    // C: the excluded trade has an amount; without overhead and profit it stays unchecked.
    EXPECT_TRUE(form->CBLessTrades->isEnabled());
    EXPECT_FALSE(form->CBLessTrades->isChecked());

    // A limit below the coinsurance amount, unless forced.
    estimates->locate(QStringLiteral("UniqueTransaction"), {kDemoBuildingEstimateId});
    // Making a form may move the shared estimate table, so the row is found again before each
    // edit.
    estimates->edit();
    // 80 % of 400,000 is 320,000, more than the limit of 250,000, so replacement cost is no longer
    // offered.
    estimates->fieldByName(QStringLiteral("VRCV"))->setValue(400000.0);
    estimates->post();
    form = item(7, kDemoBuildingEstimateId);
    EXPECT_FALSE(form->CBrec->isEnabled());
    estimates->locate(QStringLiteral("UniqueTransaction"), {kDemoBuildingEstimateId});
    estimates->edit();
    // The amounts stay as they are and would still fail the comparison; this flag alone brings the
    // box back.
    estimates->fieldByName(QStringLiteral("ForceRCC"))->setValue(true);
    estimates->post();
    form = item(7, kDemoBuildingEstimateId);
    EXPECT_TRUE(form->CBrec->isChecked());

    // B: an estimate without RCV offers no trade breakdown.
    auto aps = item(9, kDemoAPSEstimateId);
    EXPECT_TRUE(aps->CBTrades->isEnabled());
    estimates->locate(QStringLiteral("UniqueTransaction"), {kDemoAPSEstimateId});
    {
        orv::db::Table repairs(claimDir, QStringLiteral("Repairs.db"));
        repairs.open();
        // Without this line item the APS estimate has no RCV left, which is the case that rule B
        // turns away.
        ASSERT_TRUE(repairs.locate(QStringLiteral("Unique"), {5010}));
        repairs.deleteRecord();
    }
    // The boxes of the form made earlier do not follow the table, so a new one has to be prepared.
    aps = item(9, kDemoAPSEstimateId);
    EXPECT_FALSE(aps->CBTrades->isEnabled());
    DBRegistry = nullptr;
}

} // namespace

namespace {

TEST_F(EstimatePrintTest, ConditionRatingOnlyUnderTheQuenleyBrandAndTheFormalQuestionOnLoad)
{
    BrandKind = kBrandQuenley;
    auto quenley = item(7, kDemoBuildingEstimateId);
    quenley->CBConditionRating = true;
    // The key is written only under this brand, which is why the list in
    // EstPrintRoundTripOfEveryKey does not have it.
    const QByteArray stored = quenley->OptionsIniText();
    EXPECT_TRUE(stored.contains("CBConditionRating=1"));
    auto again = item(7, kDemoBuildingEstimateId);
    again->LoadOptionsIniText(stored);
    EXPECT_TRUE(again->CBConditionRating);

    BrandKind = 0;
    auto plain = item(7, kDemoBuildingEstimateId);
    // The same bytes under another brand: the key is passed over on loading and not written again,
    // so a set saved from here no longer has the rating.
    plain->LoadOptionsIniText(stored);
    EXPECT_FALSE(plain->CBConditionRating);
    EXPECT_FALSE(plain->OptionsIniText().contains("CBConditionRating"));

    // A stored set with "Page Break Areas" asks the Formal question as it loads.
    QByteArray withBreak = stored;
    // The box was off when the set was stored, so the text holds a 0 to replace. If it did not, no
    // question would come and the count below would fail.
    withBreak.replace("CBBreak=0", "CBBreak=1");
    messages->clear();
    // Queued before loading, because the question runs inside LoadOptionsIniText.
    messages->pushAnswer(orv::mrYes);
    plain->LoadOptionsIniText(withBreak);
    ASSERT_EQ(messages->texts().size(), 1);
    EXPECT_TRUE(plain->CBBreak->isChecked());
    EXPECT_EQ(plain->FormatIndex(), 1);
}

// The building estimate at twelve rooms (two wings) of 25 line items with notes: a report
// of many pages.
class ManyPageEstimatePrintTest : public EstimatePrintTest {
protected:
    // Set in the constructor, which runs before SetUp; SetUp hands the two numbers on to
    // MakeDemoEstimateClaim.
    ManyPageEstimatePrintTest()
    {
        scaledAreas = 12;
        itemsPerArea = 25;
    }
};

// Page after page the rows break between whole rows, a room that goes on over a break says
// so at the top of the next page, every row is printed once, every room is totalled with
// what its printed rows add up to, and each page has its number and the disclaimer.
TEST_F(ManyPageEstimatePrintTest, RowsBreakWholeAndEveryRoomIsTotalledOnce)
{
    WriteUserPrefString(QStringLiteral("Est-Disclaimer"), QStringLiteral("Subject to the policy's terms."));
    const QString file = root.file(QStringLiteral("estimate.KVP"));
    std::unique_ptr<TForm_GPrint> manager(TForm_GPrint::CreateForKind(nullptr, 2));
    auto *estimate = static_cast<TForm_EstimatePrint *>(manager->PrintList().front());
    estimate->CBDisclaimer->setChecked(true);
    estimate->CBMold->setChecked(false);
    estimate->CBNonmold->setChecked(false);
    // Repeats the steps of printText, because the test needs the PageStore to read page by page
    // and not one joined text.
    manager->ReportSystem1->setupDialog = [file](TDBReportSystem &s) {
        s.OutputDest = TReportDest::File;
        s.OutputFileName = file;
        return true;
    };
    manager->BitBtn_PrintClick();
    const orv::report::PageStore pages = orv::report::loadPrintFile(file);
    ASSERT_GE(pages.pageCount(), 10);
    // The report checks each room's printed rows against the estimate's totals itself.
    for (const QString &message : messages->texts()) {
        EXPECT_FALSE(message.contains(QLatin1String("An error has been encountered"))) << message.toStdString();
    }

    static const QRegularExpression firstLine(QStringLiteral("Item (\\d+) of room (\\d+):"));
    static const QRegularExpression amount(QStringLiteral("\\$([0-9,]+\\.[0-9]{2})"));
    static const QRegularExpression totals(QStringLiteral("Totals For Room (\\d+)"));
    // Takes only digits at the end of the page's text, so "Page: A.1" and the like do not match.
    static const QRegularExpression pageNumber(QStringLiteral("Page: (\\d+)\\s*$"));
    // Gives the dollar amounts of a line from left to right, without thousands commas: "$2,294.00"
    // becomes 2294.
    const auto amounts = [](const QString &line) {
        std::vector<double> out;
        for (auto it = amount.globalMatch(line); it.hasNext();)
            out.push_back(it.next().captured(1).remove(QLatin1Char(',')).toDouble());
        return out;
    };
    // Sums by room number what the printed rows show, to be compared with the room's total line.
    // The set holds room and item pairs, so a row printed twice raises printedRows but not the
    // size of the set.
    std::map<int, double> rcv, acv;
    std::set<std::pair<int, int>> rows;
    // room and the counters live outside the page loop because a room can go on over a page break.
    // totalled is also the number of the room totalled last, so the rooms have to be totalled in
    // the order 1 to 12.
    int printedRows = 0, room = 0, totalled = 0, bodyPages = 0;
    for (int p = 1; p <= pages.pageCount(); ++p) {
        const QString text = orv::report::pagesAsText(pages, orv::report::PageRange(QString::number(p)));
        // The body's pages are numbered on from 1; the appendices after it by their letters.
        const QRegularExpressionMatch number = pageNumber.match(text);
        if (number.hasMatch()) {
            // Counts on only for pages with a plain number, so a gap or a repeat in the body's
            // numbering fails at the page where it happens.
            EXPECT_EQ(number.captured(1).toInt(), ++bodyPages) << "page " << p;
        }
        EXPECT_TRUE(text.contains(QLatin1String("Subject to the policy's terms."))) << "page " << p;
        // rowOpen is true from a row's first line until the line with its amounts. It starts anew
        // on each page, so a row still open when the page ends has been split.
        bool firstRowOfPage = true, rowOpen = false;
        for (const QString &line : text.split(QLatin1Char('\n'))) {
            const QRegularExpressionMatch item = firstLine.match(line);
            if (item.hasMatch()) {
                // A new row while one is still open would mean that the amounts of the earlier row
                // were never printed.
                EXPECT_FALSE(rowOpen) << "page " << p << ": " << line.toStdString();
                room = item.captured(2).toInt();
                rows.insert({room, item.captured(1).toInt()});
                ++printedRows;
                rowOpen = true;
                // A room that goes on from the page before says so above its rows.
                if (firstRowOfPage && item.captured(1).toInt() > 1) {
                    EXPECT_TRUE(text.contains(QStringLiteral("Room %1 - Continued...").arg(room))) << "page " << p;
                }
                firstRowOfPage = false;
            }
            // The money cells stand on the row's last description line, on the page of its
            // first.
            const std::vector<double> money = amounts(line);
            // A row's amounts begin with the unit cost, so RCV is the second and ACV the last.
            // Taking the last works with or without a depreciation amount between them.
            if (rowOpen && money.size() >= 3) {
                rcv[room] += money[1];
                acv[room] += money.back();
                rowOpen = false;
            }
            const QRegularExpressionMatch total = totals.match(line);
            if (total.hasMatch()) {
                const int totalledRoom = total.captured(1).toInt();
                EXPECT_EQ(totalledRoom, ++totalled);
                // The total line has no unit cost, so its RCV comes first and its ACV third. The
                // row before it is closed by then, so these amounts are not added to the room's
                // sums.
                ASSERT_EQ(money.size(), 3u) << line.toStdString();
                // Half a cent of tolerance lets through floating point noise from adding 25 rows,
                // but not a difference of one cent.
                EXPECT_NEAR(money[0], rcv[totalledRoom], 0.005) << line.toStdString();
                EXPECT_NEAR(money[2], acv[totalledRoom], 0.005) << line.toStdString();
            }
        }
        EXPECT_FALSE(rowOpen) << "a row broke over the end of page " << p;
    }
    // 12 rooms of 25 items make 300 rows. The count and the number of different pairs have to
    // agree, which rules out both lost and repeated rows.
    EXPECT_EQ(printedRows, 12 * 25);
    EXPECT_EQ(rows.size(), size_t(12 * 25));
    EXPECT_EQ(totalled, 12);
    EXPECT_GE(bodyPages, 10);
}

} // namespace
