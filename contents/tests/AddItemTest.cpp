// The chosen vendor row as a contents line item: the values by category, the replacement
// information dialog with its status texts, buttons and vendor prices, and a failed post.
#include "contents/tests/ContentsFixture.h"

#include "contents/AddWhat.h"
#include "contents/ContentsLineItem.h"
#include "contents/DataWare.h"
#include "platform/core/Errors.h"
#include "platform/dataui/DataGrid.h"
#include "platform/db/Query.h"

#include <QComboBox>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTimer>

namespace contents_test {
namespace {

// The helpers work the search form as an adjuster would, and the tests then judge the outcome from
// the form's result, the replacement dialog's widgets and the fields of the line item. The field
// readers look at whatever row is current in repairs, so they have to run right after an add,
// before anything moves that dataset.
class AddItemTest : public SearchTest {
protected:
    // The pattern table's row of `pattern`, all else "ALL".
    void findPattern(int c, const QString &pattern)
    {
        // The category is changed before its page is filled in, and the same number c then indexes
        // Pages, so the choices land on the page just selected.
        search->CBCategoryChange(c);
        auto &p = search->Pages[size_t(c)];
        choose(p.cbMfg, "ALL");
        choose(p.cbPattern, pattern);
        choose(p.cbSetting, "ALL");
    }
    void findByModel(int c, const QString &maker, const QString &model)
    {
        search->CBCategoryChange(c);
        auto &p = search->Pages[size_t(c)];
        // Electronics is searched by model alone, so the maker argument is ignored for it and
        // callers pass an empty one.
        if (c != dcElectronics)
            choose(p.cbMfg, maker);
        p.rbModelYes->click();
        p.eModel->setText(model);
        // The timer handlers are called directly, so the search runs at once and no test has to
        // wait for an event loop. Electronics and figurines each have their own handler; any other
        // category takes the last one.
        if (c == dcElectronics)
            search->Timer1Timer();
        else if (c == dcFigurines)
            search->Timer_Fig_ModelTimer();
        else
            search->Timer_T_ModelTimer();
        // A failed ASSERT leaves only this helper, and the calling test carries on, so the model
        // in the message tells which search found nothing to add.
        ASSERT_TRUE(search->SBAdd->isEnabled()) << model.toStdString();
    }
    // The line item just added (RepairsTable's current row).
    QVariant field(const char *name) { return repairs->fieldByName(QLatin1String(name))->value(); }
    QString text(const char *name) { return repairs->fieldByName(QLatin1String(name))->asString(); }
    double number(const char *name) { return repairs->fieldByName(QLatin1String(name))->asFloat(); }
};

// Each case gets a new search form but adds to the same area, so the rows pile up and the expected
// Unique number grows with every round.
TEST_F(AddItemTest, TableTopFigurineAndToolRowsBecomeLineItemsOfTheArea)
{
    struct Case {
        int category;
        // key is a pattern for china, silver and cutlery, where maker is not used, and a typed
        // model for figurines and tools. It may be only the start of the model: "R-1" has to yield
        // "R-10" and "W-" has to yield "W-22".
        const char *maker, *key, *make, *model, *name;
        double price, msrp;
        bool isDTI;
        const char *vcode;
    };
    // Both figurine rows share model 101, price and code, so only the maker tells them apart, and
    // just the HUMMEL name carries the TDM part. Where there is no DTI cost, price and MSRP are
    // the same 40 and isDTI is false.
    const Case cases[] = {
        {dcChina, "", "Blue Rose", "Lenmore", "Blue Rose", "Place Setting", 95, 120, true, ""},
        {dcSilver, "", "Gold Rim", "Lenmore", "Gold Rim", "Silver", 40, 40, false, ""}, // no DTI cost, no description
        {dcCutlery, "", "Gold Rim", "Lenmore", "Gold Rim", "Cutlery", 40, 40, false, ""},
        {dcFigurines, "HUMMEL", "101", "HUMMEL", "101", "Goose Girl, 4 in, TDM=TMK-5", 180, 210, true, "999"},
        {dcFigurines, "LLADRO", "101", "LLADRO", "101", "Goose Girl, 4 in", 180, 210, true, "999"},
        {dcTools, "SNAPON", "R-1", "SNAPON", "R-10", "Ratchet 3/8 in", 58, 65, true, ""},
        {dcTools, "TOOLWORX", "W-", "TOOLWORX", "W-22", "Tool", 27, 30, true, ""},
    };
    int added = 0;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The previous form already ended with mrOk. A new one keeps that old result from passing
        // the check below.
        search = std::make_unique<TForm_DataWare>();
        if (c.category == dcFigurines || c.category == dcTools)
            findByModel(c.category, QLatin1String(c.maker), QLatin1String(c.key));
        else
            findPattern(c.category, QLatin1String(c.key));
        // click() does nothing on a disabled button, so a pattern search that left SBAdd disabled
        // shows up in the next check as a result that never became mrOk.
        search->SBAdd->click();
        EXPECT_EQ(search->result(), int(orv::mrOk));
        ++added;
        // Browse means that the new row has been posted and no insert or edit is still open.
        EXPECT_EQ(repairs->state(), orv::db::DataSetState::Browse);
        EXPECT_EQ(text("Source"), QStringLiteral("DTI"));
        EXPECT_EQ(text("Make"), QLatin1String(c.make));
        EXPECT_EQ(text("Model"), QLatin1String(c.model));
        EXPECT_EQ(text("Name"), QLatin1String(c.name));
        EXPECT_DOUBLE_EQ(number("UCMaterial"), c.price);
        EXPECT_DOUBLE_EQ(number("DBUCMaterial"), c.price);
        EXPECT_DOUBLE_EQ(number("MSRP"), c.msrp);
        EXPECT_EQ(field("isDTI").toBool(), c.isDTI);
        EXPECT_EQ(text("VCode"), QLatin1String(c.vcode));
        // The fixed values of every contents line item.
        EXPECT_EQ(field("Area").toInt(), kKitchen);
        EXPECT_EQ(field("Scope").toInt(), 0);
        // The counter was raised just before, so the first case expects 100001 and the seventh
        // 100007. This holds only while the area starts without such numbers of its own.
        EXPECT_EQ(field("Unique").toInt(), 100000 + added);
        EXPECT_EQ(field("LastTreeIndex").toInt(), field("Unique").toInt());
        EXPECT_FALSE(field("LinkedToDatabase").toBool());
        EXPECT_EQ(field("UOMCode").toInt(), 7);
        EXPECT_EQ(text("UOM"), QStringLiteral("EA"));
        EXPECT_DOUBLE_EQ(number("Quantity"), 1);
        EXPECT_DOUBLE_EQ(number("Walls"), 100);
        EXPECT_DOUBLE_EQ(number("Height"), 8);
        EXPECT_TRUE(field("ApplyTax").toBool() && field("Recoverable").toBool());
        EXPECT_TRUE(repairs->fieldByName("ExperationDate")->isNull());
        EXPECT_TRUE(repairs->fieldByName("Year")->isNull());
        EXPECT_DOUBLE_EQ(number("Mat_RCV"), c.price); // recomputed before the post
    }
}

// The dialog is built straight from the current result row and never executed, so its texts and
// buttons can be read without a modal loop, and no line item is added.
TEST_F(AddItemTest, TheReplacementDialogShowsEachStatusAndOffersItsButtons)
{
    // Whole texts are compared, so the phone number and the two spaces between sentences must
    // match exactly.
    const QString p = QStringLiteral("(800) 555-0142");
    struct Case {
        const char *model;
        bool replaced;
        // right is compared only for a row with a replacement; in the other cases it is just left
        // empty.
        QString left, right;
        bool dti, msrp, vendor;
    };
    // Where the expected text comes from PricedStatusText or ReplacedStatusText, the case checks
    // which status the dialog picked, not the wording. In each case exactly one of the DTI and
    // MSRP buttons is offered, and the vendor button appears only together with DTI.
    const Case cases[] = {
        {"ZT-100", true,
         "The DTI cost database has located a match for the above item.  However, due to a slight difference in features, "
         "the replacement item is not considered an exact match to the original item.  For more information on the status "
         "of this item, please contact DTI at " + p + ".",
         "The DTI cost database has located a replacement cost for the above item.", true, false, true},
        {"ZT-150", true,
         "The DTI cost database has located a match for the above item.  However, due to a slight difference in features or "
         "technology, the replacement item is not considered an exact match to the original item and considered a "
         "betterment to the policyholder.  For more information on the status of this item, please contact DTI at " + p + ".",
         "The DTI cost database currently does not contain an exact or direct replacement match for this item.  You have "
         "the option of selecting the MSRP/Retail Cost displayed above or canceling this operation and contacting DTI at " +
             p + " for more information about this item.",
         false, true, false},
        {"ZT-160", true,
         "The DTI cost database has located a match for the above item.  However, due to a slight difference in system "
         "features the replacement item is not considered an exact match to the original item.  For more information on "
         "the status of this item, please contact DTI at " + p + ".",
         "The DTI cost database has determined that this item has either been or about to be discontinued by the "
         "manufacturer.  For more information on the status of this item, please contact DTI at " + p + ".",
         true, false, false},
        {"ZT-170", true, ReplacedStatusText("+"),
         "DTI recommends that you contact them directly at " + p + " regarding the replacement of this item.", false, true,
         false},
        {"BT-09", false,
         "The DTI cost database currently does not contain a price for this item.  You have the option of selecting the "
         "MSRP/Retail Cost displayed above or canceling this operation and contacting DTI at " + p +
             " for more information about this item.",
         "", false, true, false},
        {"BT-08", false, PricedStatusText("?"), "", false, true, false},
        {"ZT-260", false, PricedStatusText("L"), "", true, false, false},
        // Vendor prices take the MSRP away even where the status would offer it.
        {"ZT-200", false, "The DTI cost database has located a replacement cost for the above item.", "", true, false, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.model);
        findByModel(dcElectronics, {}, QLatin1String(c.model));
        // The dialog is deleted at the end of each round, while the search form and the query it
        // was built from still exist.
        std::unique_ptr<TForm_AddWhat> dialog(TForm_AddWhat::CreateForRow(search.get(), search->ResultsQuery(dcElectronics)));
        EXPECT_EQ(dialog->windowTitle(), QStringLiteral("D.T.I. Replacement Item Information"));
        EXPECT_EQ(dialog->HasReplacement(), c.replaced);
        // isHidden() is used because the dialog is never shown: isVisible() would be false for
        // every child, hidden on purpose or not.
        EXPECT_EQ(dialog->Right.panel->isHidden(), !c.replaced);
        EXPECT_EQ(dialog->Left.status->toPlainText(), c.left);
        if (c.replaced) {
            EXPECT_EQ(dialog->Right.status->toPlainText(), c.right);
        }
        EXPECT_EQ(dialog->BBDTI->isEnabled(), c.dti);
        EXPECT_EQ(dialog->BBMSRP->isEnabled(), c.msrp);
        EXPECT_EQ(dialog->BBVendor->isEnabled(), c.vendor);
        EXPECT_EQ(dialog->PanelVendors->isHidden(), !c.vendor);
        EXPECT_EQ(dialog->Left.cls->text(), QStringLiteral("Television"));
        if (c.msrp) {
            // The cost is read on the side whose item would be bought: the right one for ZT-150
            // and ZT-170, the left one for BT-09 and BT-08.
            EXPECT_EQ((c.replaced ? dialog->Right : dialog->Left).cost->text(), QStringLiteral("$0.00"));
        }
    }
    // A status code without a text gives an empty string, not an error.
    EXPECT_TRUE(PricedStatusText("Q").isEmpty());
    EXPECT_TRUE(ReplacedStatusText("Q").isEmpty());
    EXPECT_EQ(DatawareClassName("A"), QStringLiteral("Audio equipment"));
    // The class code is matched whole: "A" has a name, but "AA" does not fall back to it.
    EXPECT_TRUE(DatawareClassName("AA").isEmpty());
}

TEST_F(AddItemTest, TheDialogsChoiceDecidesPriceAndSourceOfTheReplacementModel)
{
    struct Case {
        int result;
        const char *source;
        double price;
        bool isDTI;
        QDate expiration;
        const char *vcode;
    };
    // One model gives three prices: mrOk takes the DTI cost of 549, mrIgnore the MSRP of 599 with
    // isDTI off, and mrRetry the vendor's 529 along with its name, expiration date and code. The
    // empty date stands for no expiration.
    const Case cases[] = {{orv::mrOk, "DTI", 549, true, {}, ""},
                          {orv::mrIgnore, "DTI", 599, false, {}, ""},
                          {orv::mrRetry, "Lamp World", 529, true, QDate(2002, 5, 1), "A12"}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.result);
        search = std::make_unique<TForm_DataWare>();
        findByModel(dcElectronics, {}, QStringLiteral("ZT-100"));
        // The hook answers in place of the user and must be set before the click, since the add is
        // already finished when click() returns.
        onDialog = [&](QDialog &d) {
            EXPECT_EQ(d.objectName(), QStringLiteral("Form_AddWhat"));
            return c.result;
        };
        search->SBAdd->click();
        EXPECT_EQ(search->result(), int(orv::mrOk));
        EXPECT_EQ(text("Source"), QLatin1String(c.source));
        EXPECT_DOUBLE_EQ(number("UCMaterial"), c.price);
        EXPECT_EQ(field("isDTI").toBool(), c.isDTI);
        EXPECT_EQ(repairs->fieldByName("ExperationDate")->asDate(), c.expiration);
        EXPECT_EQ(text("VCode"), QLatin1String(c.vcode));
        EXPECT_EQ(text("Name"), QStringLiteral("Television - Color Television"));
        EXPECT_EQ(text("Make"), QStringLiteral("Zenora"));
        // The line item describes the replacement, ZT-200 of 2001, although ZT-100 was searched;
        // the model found, its year and its features go to the Orig fields. None of this depends
        // on the button chosen.
        EXPECT_EQ(text("Model"), QStringLiteral("ZT-200"));
        EXPECT_DOUBLE_EQ(number("MSRP"), 599);
        EXPECT_EQ(text("Year"), QStringLiteral("2001"));
        EXPECT_EQ(text("Features"), QStringLiteral("32 Inch Screen\r\nRemote Control"));
        EXPECT_EQ(text("OrigModel"), QStringLiteral("ZT-100"));
        EXPECT_EQ(text("OrigYear"), QStringLiteral("1996"));
        EXPECT_EQ(text("OrigFeatures"), QStringLiteral("27 Inch Screen\r\nRemote Control"));
    }
}

TEST_F(AddItemTest, CancellingTheDialogAddsNothingAndKeepsTheResults)
{
    findByModel(dcElectronics, {}, QStringLiteral("KA-10"));
    const int before = lineCount();
    onDialog = [](QDialog &) { return int(orv::mrCancel); };
    search->SBAdd->click();
    // A result of 0 means the search form was not accepted, so the adjuster can still pick another
    // row from the grid.
    EXPECT_EQ(search->result(), 0);
    EXPECT_EQ(lineCount(), before);
    EXPECT_FALSE(search->Pages[dcElectronics].grid->isHidden());
}

TEST_F(AddItemTest, WithoutListedVendorsNoVendorPanelIsShown)
{
    // ZT-200 does offer vendors in the status test above, so the missing panel here can only come
    // from the emptied table.
    orv::db::emptyTable(vendor, QStringLiteral("VENDORS.db"));
    findByModel(dcElectronics, {}, QStringLiteral("ZT-200"));
    std::unique_ptr<TForm_AddWhat> dialog(TForm_AddWhat::CreateForRow(search.get(), search->ResultsQuery(dcElectronics)));
    EXPECT_TRUE(dialog->PanelVendors->isHidden());
    EXPECT_FALSE(dialog->BBVendor->isEnabled());
}

TEST_F(AddItemTest, AFailedPostLeavesNoHalfMadeRowPending)
{
    // The area's next custom number is taken already: the post fails on the key.
    addLine(100001, 0, {{"Name", QStringLiteral("Already here")}});
    openKitchen();
    findPattern(dcChina, QStringLiteral("Blue Rose"));
    // The handler is called directly, not through click(), because an exception must not travel
    // through Qt's signal delivery.
    EXPECT_THROW(search->SBAddClick(), orv::Exception);
    EXPECT_EQ(search->result(), 0);
    EXPECT_EQ(repairs->state(), orv::db::DataSetState::Browse);
    // The next post elsewhere stores nothing of it.
    repairs->first();
    // Editing and posting another row would also write out an insert that had been left pending.
    repairs->edit();
    repairs->post();
    // The table is opened anew to see what was really stored. "Place Setting" is the name a Blue
    // Rose row receives, so finding it would mean that the failed line got through.
    auto lines = openClaimTable("Repairs.db");
    for (lines->first(); !lines->eof(); lines->next())
        EXPECT_NE(lines->fieldByName("Name")->asString(), QStringLiteral("Place Setting"));
}

} // namespace
} // namespace contents_test
