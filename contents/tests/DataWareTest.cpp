// The Dataware search by its components: each category's chain of questions, the type-
// ahead timers, the feature list and the messages.
#include "contents/tests/ContentsFixture.h"

#include "contents/DataWare.h"
#include "foundation/UserPrefs.h"
#include "platform/dataui/DataGrid.h"
#include "platform/db/Query.h"

#include <QCheckBox>
#include <QComboBox>
#include <QListWidget>
#include <QMouseEvent>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTimer>

namespace contents_test {
namespace {

// Drives the search form through its handlers and controls, then reads back which panels are open,
// what the lists offer and which rows the results query holds. Apart from the two tests on
// opening, each test picks a category with CBCategoryChange and then answers the questions in the
// order the form reveals them, because a later list depends on the earlier answers. The form, its
// data folder and the recorded messages come from the shared contents fixture. Typed searches are
// run by calling the timer's handler directly, so no test waits for the two seconds to pass.
class DataWareTest : public SearchTest {
protected:
    // The category constant is the index into Pages. The result is a reference, so callers bind it
    // with auto & and work on the form's own page.
    TForm_DataWare::Page &page(int c) { return search->Pages[size_t(c)]; }
    static QStringList items(QComboBox *box)
    {
        QStringList out;
        // Texts are taken in list order, so a comparison pins the order and any duplicates as well
        // as the content.
        for (int i = 0; i < box->count(); ++i)
            out << box->itemText(i);
        return out;
    }
    // The values of `field` in the results of category `c`, in order.
    QStringList results(int c, const char *field)
    {
        QStringList out;
        orv::db::Query *q = search->ResultsQuery(c);
        // A query that was never opened gives an empty list, the same as a search without matches.
        // Tests that must tell the two apart also look at the grid or the messages.
        if (!q->active())
            return out;
        for (q->first(); !q->eof(); q->next())
            out << q->fieldByName(QLatin1String(field))->asString();
        // The query belongs to the form, so its cursor goes back to the first row after the loop
        // has run it to the end.
        q->first();
        return out;
    }
    // Types into an edit: its timer starts over, for 2 seconds.
    static void type(QLineEdit *edit, QTimer *timer, const QString &text)
    {
        // setText emits textChanged but not textEdited, and nothing at all when the text stays the
        // same, so each call needs a text that differs from what the edit holds.
        edit->setText(text);
        EXPECT_TRUE(timer->isActive());
        EXPECT_EQ(timer->interval(), 2000);
    }
    // isHidden reads the widget's own flag, so a panel counts as shown even while its window is
    // not on the screen. isVisible would also require every ancestor to be visible.
    bool shown(QWidget *w) const { return !w->isHidden(); }
};

TEST_F(DataWareTest, OpensOnTheBlankPageWithTheVendorDataDate)
{
    EXPECT_EQ(search->windowTitle(), QStringLiteral("Dataware Database Search"));
    EXPECT_EQ(search->PageControl1->currentWidget(), search->TSBlank);
    EXPECT_FALSE(search->SBAdd->isEnabled());
    // Index -1 means that no category is chosen yet, although the list is already filled.
    EXPECT_EQ(search->CBCategory->currentIndex(), -1);
    EXPECT_EQ(items(search->CBCategory), QStringList({"China", "Cookware", "Crystal", "Cutlery", "Electronics and Appliances",
                                                      "Figurines", "Silver", "Tools"}));
    {
        // QFile can set a time only while the file is open. The block closes it again before
        // DateMessage reads the date.
        QFile query(root.file("DataWare/Version.1/Query.db"));
        ASSERT_TRUE(query.open(QIODevice::ReadWrite));
        ASSERT_TRUE(query.setFileTime(QDateTime(QDate(2004, 3, 15), QTime(12, 0)), QFileDevice::FileModificationTime));
    }
    search->DateMessage();
    EXPECT_EQ(search->LDTIDate->text(), QStringLiteral("DTI Date: March 15, 2004"));
    EXPECT_FALSE(search->CBMaximize->isChecked());
}

TEST_F(DataWareTest, TheMaximizePreferenceIsReadOnOpeningAndWrittenByTheBox)
{
    WriteUserPrefString(QStringLiteral("DTI_Max_Screen"), QStringLiteral("1"));
    // DateMessage applies the stored maximize preference as well as the date, so calling it again
    // stands for a new opening.
    search->DateMessage();
    EXPECT_TRUE(search->CBMaximize->isChecked());
    EXPECT_TRUE(search->windowState() & Qt::WindowMaximized);
    search->CBMaximize->click();
    // The default of -1 tells a stored 0 apart from a preference that was never written.
    EXPECT_EQ(ReadUserPrefInt(QStringLiteral("DTI_Max_Screen"), -1), 0);
    EXPECT_FALSE(search->windowState() & Qt::WindowMaximized);
}

TEST_F(DataWareTest, PatternCategoriesAskMakerPatternAndSettingAndAllListsEveryRow)
{
    // The five categories share one chain of questions and hold the same makers, patterns and
    // settings here, so a single set of expectations serves them all.
    for (int c : {dcChina, dcCookware, dcCrystal, dcCutlery, dcSilver}) {
        search->CBCategoryChange(c);
        auto &p = page(c);
        EXPECT_EQ(search->PageControl1->currentWidget(), p.page);
        EXPECT_TRUE(shown(p.panelMfg));
        EXPECT_FALSE(shown(p.panelPattern));
        EXPECT_EQ(items(p.cbMfg), QStringList({"ALL", "Lenmore", "O'Hara"}));
        // The maker list is filled but nothing is chosen in it, which is why the pattern panel is
        // still hidden.
        EXPECT_TRUE(p.cbMfg->currentText().isEmpty());
        choose(p.cbMfg, "ALL");
        // With ALL as the maker, the patterns of both makers are merged: two from Lenmore and
        // Shamrock from O'Hara.
        EXPECT_EQ(items(p.cbPattern), QStringList({"ALL", "Blue Rose", "Gold Rim", "Shamrock"}));
        choose(p.cbPattern, "ALL");
        EXPECT_EQ(items(p.cbSetting), QStringList({"ALL", "5 Piece", "Single"}));
        choose(p.cbSetting, "ALL");
        EXPECT_EQ(results(c, "PATTERN"), QStringList({"Blue Rose", "Gold Rim", "Shamrock"}));
        EXPECT_TRUE(shown(p.grid));
        EXPECT_TRUE(search->SBAdd->isEnabled());
        EXPECT_EQ(search->LCounter->text(), QStringLiteral("DTI Database Search Results: 3 <Matches Found>"));
        // Choosing the maker again hides everything below it.
        choose(p.cbMfg, "Lenmore");
        EXPECT_FALSE(shown(p.grid));
        EXPECT_FALSE(shown(p.panelSetting));
        // Shamrock drops out because it is O'Hara's. ALL heads the list whichever maker is chosen.
        EXPECT_EQ(items(p.cbPattern), QStringList({"ALL", "Blue Rose", "Gold Rim"}));
    }
    EXPECT_TRUE(messages->texts().isEmpty());
}

TEST_F(DataWareTest, AQuoteInAMakerIsSearchedLiterally)
{
    search->CBCategoryChange(dcChina);
    auto &p = page(dcChina);
    // The apostrophe would end an SQL string literal early, so the pattern and the row are found
    // only if the name reaches the query whole.
    choose(p.cbMfg, "O'Hara");
    EXPECT_EQ(items(p.cbPattern), QStringList({"ALL", "Shamrock"}));
    choose(p.cbPattern, "Shamrock");
    choose(p.cbSetting, "ALL");
    EXPECT_EQ(results(dcChina, "MFG"), QStringList({"O'Hara"}));
}

TEST_F(DataWareTest, AModelNumberIsSearchedTwoSecondsAfterTheLastKeystroke)
{
    search->CBCategoryChange(dcElectronics);
    auto &p = page(dcElectronics);
    EXPECT_TRUE(shown(p.panelKnowModel));
    // Neither answer is preset, so the user has to choose between the model search and the
    // classification.
    EXPECT_FALSE(p.rbModelYes->isChecked() || p.rbModelNo->isChecked());
    p.rbModelYes->click();
    EXPECT_TRUE(shown(p.panelModel));
    EXPECT_FALSE(shown(search->PanelClass));
    // The text matches the start of the model number whatever its case: "zt-1" finds ZT-100 to
    // ZT-170 but not ZT-200 or ZT-250.
    type(p.eModel, search->Timer1, QStringLiteral("zt-1"));
    EXPECT_TRUE(results(dcElectronics, "Model").isEmpty()); // nothing before the tick
    // The handler stops its own timer, so one burst of typing leads to one search and not to a
    // repeat every two seconds.
    search->Timer1Timer();
    EXPECT_FALSE(search->Timer1->isActive());
    EXPECT_EQ(results(dcElectronics, "Model"), QStringList({"ZT-100", "ZT-150", "ZT-160", "ZT-170"}));
    EXPECT_EQ(pauses, 1); // behind the wait window
    // A quote is part of the model number.
    type(p.eModel, search->Timer1, QStringLiteral("ka'"));
    search->Timer1Timer();
    EXPECT_EQ(results(dcElectronics, "Model"), QStringList({"KA'20"}));
    // No match: the grid goes, "Add Item" with it, and the message comes once.
    type(p.eModel, search->Timer1, QStringLiteral("QQ"));
    search->Timer1Timer();
    EXPECT_FALSE(shown(p.grid));
    EXPECT_FALSE(search->SBAdd->isEnabled());
    // The recorder collects every message since the start, so this exact comparison also shows
    // that the two successful searches before it said nothing.
    EXPECT_EQ(messages->texts(), QStringList({"DTI database word-search can not locate a match based on the text you have "
                                              "entered. Please Try again."}));
    // An emptied edit only hides the results.
    type(p.eModel, search->Timer1, QStringLiteral("zt"));
    search->Timer1Timer();
    EXPECT_TRUE(shown(p.grid));
    // Clearing the recorder drops the "no match" message, so the check below speaks only for the
    // emptied edit.
    messages->clear();
    type(p.eModel, search->Timer1, QString());
    search->Timer1Timer();
    EXPECT_FALSE(shown(p.grid));
    EXPECT_TRUE(messages->texts().isEmpty());
}

TEST_F(DataWareTest, ClassificationTypeAndFeaturesNarrowTheElectronics)
{
    search->CBCategoryChange(dcElectronics);
    auto &p = page(dcElectronics);
    p.rbModelNo->click();
    EXPECT_TRUE(shown(search->PanelClass));
    EXPECT_EQ(search->CBClass->currentIndex(), -1);
    choose(search->CBClass, "TELEVISION");
    EXPECT_EQ(items(search->CBType), QStringList({"Color Television", "Projection Television"}));
    // The earlier questions stay open while the next one appears, so an answer can still be
    // changed.
    EXPECT_TRUE(shown(p.panelKnowModel) && shown(search->PanelType));
    choose(search->CBType, "Color Television");
    EXPECT_TRUE(shown(search->PanelKnowMfg));
    // Without a known maker the features of the whole type are listed, and the search runs at
    // once.
    search->RBMfgNo->click();
    EXPECT_TRUE(shown(search->PanelFeatures));
    EXPECT_EQ(search->CLBFeatures->count(), 3);
    EXPECT_EQ(search->CLBFeatures->item(0)->text(), QStringLiteral("27 Inch Screen"));
    EXPECT_EQ(results(dcElectronics, "Model").size(), 10); // every television at once
    // Each checked feature must be among the row's twenty pairs.
    search->CLBFeatures->item(1)->setCheckState(Qt::Checked); // 32 Inch Screen
    // Changing a check state searches again immediately, with no timer in between.
    EXPECT_EQ(results(dcElectronics, "Model"), QStringList({"ZT-150", "ZT-200", "ZT-250"}));
    search->CLBFeatures->item(2)->setCheckState(Qt::Checked); // Remote Control
    // The features are combined with AND: 32 Inch Screen leaves 150, 200 and 250, Remote Control
    // is on 100, 200 and 250, so 200 and 250 remain.
    EXPECT_EQ(results(dcElectronics, "Model"), QStringList({"ZT-200", "ZT-250"}));
    EXPECT_TRUE(messages->texts().isEmpty());
    search->CLBFeatures->item(0)->setCheckState(Qt::Checked); // 27 Inch Screen as well: none left
    // The message names the features in list order, not in the order they were checked, which was
    // second, third, first.
    EXPECT_EQ(messages->texts(), QStringList({"You have eliminated all Items. Please review the selected features:\n"
                                              "27 Inch Screen\n32 Inch Screen\nRemote Control"}));
    // "Clear List" asks first; Yes unchecks every feature and searches again.
    messages->pushAnswer(orv::mrNo);
    // The answer has to be queued before the click, because the question is asked and answered
    // while the click is handled. After No the checks stay.
    search->BClearList->click();
    EXPECT_EQ(search->CLBFeatures->item(0)->checkState(), Qt::Checked);
    messages->pushAnswer(orv::mrYes);
    search->BClearList->click();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(search->CLBFeatures->item(i)->checkState(), Qt::Unchecked);
    EXPECT_EQ(results(dcElectronics, "Model").size(), 10);
    // A search for the text, not an exact comparison, because the message about eliminated items
    // is still in the recorder.
    EXPECT_TRUE(messages->texts().contains(QStringLiteral("Clear Feature list?")));
}

TEST_F(DataWareTest, APressOnAFeaturesTextTogglesItButNotNearTheLeftEdge)
{
    search->CBCategoryChange(dcElectronics);
    page(dcElectronics).rbModelNo->click();
    choose(search->CBClass, "TELEVISION");
    choose(search->CBType, "Color Television");
    search->RBMfgNo->click();
    search->resize(900, 700);
    // The list has to be laid out before visualItemRect gives the row's real position, hence the
    // size and the show.
    search->show();
    QListWidget *list = search->CLBFeatures;
    const QRect rect = list->visualItemRect(list->item(2));
    // Only a press is sent. Qt's own check box toggles on the release, so the change checked below
    // comes from the form's handling of a press on the text.
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(40, rect.center().y()), list->viewport()->mapToGlobal(QPointF(40, rect.center().y())),
                      Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    // In an item view the mouse events go to the viewport, and the row rectangle is in viewport
    // coordinates too.
    QApplication::sendEvent(list->viewport(), &press);
    EXPECT_EQ(list->item(2)->checkState(), Qt::Checked);
    EXPECT_EQ(results(dcElectronics, "Model"), QStringList({"ZT-100", "ZT-200", "ZT-250"}));
    QMouseEvent near(QEvent::MouseButtonPress, QPointF(5, rect.center().y()), list->viewport()->mapToGlobal(QPointF(5, rect.center().y())),
                     Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(list->viewport(), &near);
    // Near the left edge, where the check box sits, the press must change nothing: a toggle here
    // plus Qt's own on release would cancel each other out.
    EXPECT_EQ(list->item(2)->checkState(), Qt::Checked);
}

TEST_F(DataWareTest, AKnownMakerListsItsOwnFeatures)
{
    search->CBCategoryChange(dcElectronics);
    page(dcElectronics).rbModelNo->click();
    choose(search->CBClass, "TELEVISION");
    choose(search->CBType, "Color Television");
    search->RBMfgYes->click();
    EXPECT_EQ(items(search->CBEMfg), QStringList({"Baldrin", "Zenora"}));
    // Answering Yes holds the features back until a maker is chosen.
    EXPECT_FALSE(shown(search->PanelFeatures));
    choose(search->CBEMfg, "Zenora");
    EXPECT_EQ(search->CLBFeatures->count(), 2);
    // Eight of the ten color televisions remain, and the feature list shrinks from three to two
    // because it is built for this maker alone.
    EXPECT_EQ(results(dcElectronics, "Model").size(), 8);
    EXPECT_EQ(results(dcElectronics, "Mfg").filter(QStringLiteral("BAL")).size(), 0);
}

TEST_F(DataWareTest, ATypeWithoutFeaturesSearchesAtOnceAndSaysWhenNothingIsThere)
{
    search->CBCategoryChange(dcElectronics);
    page(dcElectronics).rbModelNo->click();
    choose(search->CBClass, "TELEVISION");
    choose(search->CBType, "Projection Television");
    // With no features to offer, the click itself runs the search, so the message is there without
    // a timer tick.
    search->RBMfgNo->click();
    EXPECT_FALSE(shown(search->PanelFeatures));
    EXPECT_EQ(messages->texts(), QStringList({"There are no items to select based on your search criteria. Please "
                                              "review/modify the selection criteria."}));
}

TEST_F(DataWareTest, FigurinesShowTheTrademarkOnlyForHummel)
{
    search->CBCategoryChange(dcFigurines);
    auto &p = page(dcFigurines);
    EXPECT_EQ(items(p.cbMfg), QStringList({"HUMMEL", "LLADRO", "SWAROVSK"}));
    // HUMMEL comes twice so that the trademark column has to reappear after another maker has
    // hidden it.
    for (const char *maker : {"HUMMEL", "LLADRO", "HUMMEL"}) {
        choose(p.cbMfg, QLatin1String(maker));
        EXPECT_TRUE(shown(p.panelKnowModel));
        p.rbModelNo->click();
        EXPECT_TRUE(shown(p.panelDesc));
        EXPECT_FALSE(shown(p.panelModel));
        type(p.eDesc, search->Timer_Fig_Desc, QStringLiteral("shep"));
        search->Timer_Fig_DescTimer();
        // The description is matched anywhere in the text and whatever the case: "shep" is found
        // inside "Little Shepherd".
        EXPECT_EQ(results(dcFigurines, "HUM_NAM"), QStringList({"Little Shepherd"}));
        EXPECT_EQ(p.grid->isColumnHidden(3), QLatin1String(maker) != QLatin1String("HUMMEL")) << maker;
    }
    // Switching to the model number keeps the maker chosen last, HUMMEL, so the numbers found are
    // its own.
    p.rbModelYes->click();
    type(p.eModel, search->Timer_Fig_Model, QStringLiteral("10"));
    search->Timer_Fig_ModelTimer();
    EXPECT_EQ(results(dcFigurines, "HUM_NUM"), QStringList({"101", "102"}));
}

TEST_F(DataWareTest, ToolsAreSearchedByModelOrDescriptionOfEitherMaker)
{
    search->CBCategoryChange(dcTools);
    auto &p = page(dcTools);
    EXPECT_EQ(items(p.cbMfg), QStringList({"SNAPON", "TOOLWORX"}));
    EXPECT_EQ(p.header->text(), QStringLiteral("D.T.I. Database Search Results  (Double Click to View Replacement Status)"));
    choose(p.cbMfg, "SNAPON");
    p.rbModelYes->click();
    type(p.eModel, search->Timer_T_Model, QStringLiteral("r"));
    search->Timer_T_ModelTimer();
    EXPECT_EQ(results(dcTools, "MODEL"), QStringList({"R-10"}));
    choose(p.cbMfg, "TOOLWORX");
    // A new maker hides the previous maker's results, so the grid cannot show one maker's tools
    // under another's name.
    EXPECT_FALSE(shown(p.grid));
    p.rbModelNo->click();
    type(p.eDesc, search->Timer_T_Desc, QStringLiteral("ratch"));
    search->Timer_T_DescTimer();
    EXPECT_EQ(results(dcTools, "DESC"), QStringList({"Ratchet 3/8 in"}));
}

TEST_F(DataWareTest, ResetEmptiesTheScreen)
{
    search->CBCategoryChange(dcChina);
    choose(page(dcChina).cbMfg, "ALL");
    choose(page(dcChina).cbPattern, "ALL");
    choose(page(dcChina).cbSetting, "ALL");
    search->SBReset->click();
    EXPECT_EQ(search->PageControl1->currentWidget(), search->TSBlank);
    EXPECT_FALSE(search->SBAdd->isEnabled());
    EXPECT_TRUE(search->LCounter->text().isEmpty());
    // Reset closes the results query and does not merely hide the grid, so no rows are left behind
    // for a later choice.
    EXPECT_FALSE(search->ResultsQuery(dcChina)->active());
    // This is the panel's own flag. It is hidden itself, not just covered by the blank page.
    EXPECT_FALSE(shown(page(dcChina).panelMfg));
}

} // namespace
} // namespace contents_test
