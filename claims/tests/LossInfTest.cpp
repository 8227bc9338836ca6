/*
 * Drives the loss information page of a claim through its widgets and checks what reaches the
 * claim record and the local phone book. The base fixture supplies the claim folder and the
 * message recorder; open() builds the page on them, and closing or destroying the page stores what
 * was typed. While the page is open, the claim and all nine party slots are in edit state, so many
 * checks read fields that aren't posted yet. Brand and button services are global settings that
 * the tests change and TearDown resets.
 */
#include "claims/LossInf.h"

#include "appcore/DocumentForms.h"
#include "appcore/Edition.h"
#include "claims/tests/ClaimFolderFixture.h"
#include "controls/ModalRunner.h"
#include "platform/dataui/FieldLink.h"

#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabBar>

namespace {

class LossInfTest : public ClaimFolderFixture {
public:
    QLabel captionBar;
    // Declared after captionBar, whose address the page is given, so that the page is also
    // destroyed first if TearDown doesn't do it.
    std::unique_ptr<TForm_LossInf> page;

    void SetUp() override
    {
        ClaimFolderFixture::SetUp();
        // The phone book table has to be in the folder before a page opens, since the party slots
        // are rows of it.
        for (const char *mask : {"localpb.*", "diary.*"})
            CopyEmptyClaimComponent(claimDir, QLatin1String(mask));
        InstallationBrand = 0;
    }
    void TearDown() override
    {
        // Destroying the page can still store data, so it goes before the services are cleared and
        // before the base class ends its work on the folder.
        page.reset();
        SetLossInformationServices({});
        InstallationBrand = 0;
        ClaimFolderFixture::TearDown();
    }
    void open()
    {
        // The new page is created before reset destroys the old one. A test that opens a second
        // page therefore calls page.reset() first, so that the first has stored its data before
        // the next one reads it.
        page.reset(TForm_LossInf::CreateInPanel(nullptr, &captionBar, QStringLiteral("F-1"), claimDir));
    }
    template <typename T>
    T *box(const char *name)
    {
        // The lookup needs both the object name and the widget type to match. A failed lookup is
        // reported with its name, but the null pointer is still returned to the caller.
        auto *w = page->findChild<T *>(QLatin1String(name));
        EXPECT_NE(w, nullptr) << name;
        return w;
    }
    orv::db::Field *claimField(const char *name) { return FolderTable->fieldByName(QLatin1String(name)); }
    int phoneBookRows()
    {
        // A separate handle counts the rows, so the page's own views and their positions are left
        // alone.
        orv::db::Table t(claimDir, QStringLiteral("LocalPB.db"));
        t.open();
        return t.recordCount();
    }
};

TEST_F(LossInfTest, OpensEveryPartySlotInEditAndEmptySlotsGetTheirMarkedRow)
{
    setPhoneBookRole("Carrier", {{"Company", QStringLiteral("Acme")}});
    // Two slots whose rows are gone.
    {
        orv::db::Table book(claimDir, QStringLiteral("LocalPB.db"));
        book.open();
        // The loop goes on until neither search finds a row, so it also removes duplicates. The
        // second search runs only when the first finds nothing.
        while (book.locate(QStringLiteral("MTIndex"), {-8}) || book.locate(QStringLiteral("Other"), {true}))
            book.deleteRecord();
    }
    // Counted after the deletion and before the page opens, so that the rows added by the page can
    // be told from those already there.
    const int rows = phoneBookRows();
    open();
    EXPECT_EQ(FolderTable->state(), orv::db::DataSetState::Edit);
    EXPECT_EQ(box<QLineEdit>("CarrierEdit")->text(), "Acme");
    // Slots are numbered downwards from -1 to -9. Each must have its own view with exactly one
    // row, including the two whose rows were just deleted.
    for (int slot = -1; slot >= -9; --slot) {
        ASSERT_NE(page->SlotView(slot), nullptr);
        EXPECT_EQ(page->SlotView(slot)->state(), orv::db::DataSetState::Edit) << slot;
        EXPECT_EQ(page->SlotView(slot)->recordCount(), 1) << slot;
    }
    // What is typed into an empty slot is found again at the next opening.
    typeAndLeave(box<QLineEdit>("Mortgagee2Edit"), QStringLiteral("Second Bank"));
    typeAndLeave(box<QLineEdit>("OtherEdit"), QStringLiteral("Neighbour"));
    // Destroying the page is enough to store the typed names; FormClose isn't called here.
    page.reset();
    // Two slots had no row, so two rows are added. The same total after the second opening shows
    // that the rows are found again rather than added once more.
    EXPECT_EQ(phoneBookRows(), rows + 2);
    EXPECT_EQ(claimField("Mortgagee2")->asString(), "Second Bank");
    open();
    EXPECT_EQ(box<QLineEdit>("Mortgagee2Edit")->text(), "Second Bank");
    EXPECT_EQ(box<QLineEdit>("OtherEdit")->text(), "Neighbour");
    page.reset();
    EXPECT_EQ(phoneBookRows(), rows + 2);
}

TEST_F(LossInfTest, ClosingCopiesTheSlotsAndPostsTheClaim)
{
    setPhoneBookRole("Adjuster", {{"Last Name", QStringLiteral("Smith")}, {"First Name", QStringLiteral("Al")},
                                  {"MI", QStringLiteral("B")}});
    setPhoneBookRole("Agent", {{"Company", QStringLiteral("Agency One")}, {"Branch", QStringLiteral("North")},
                               {"Phone 1", QStringLiteral("(555) 111-2222")}});
    open();
    typeAndLeave(box<QLineEdit>("PolicyNumberEdit"), QStringLiteral("P-77"));
    // Called directly so that the page object still exists afterwards and its slot views can be
    // checked for being closed.
    page->FormClose();
    EXPECT_EQ(FolderTable->state(), orv::db::DataSetState::Browse);
    for (int slot = -1; slot >= -9; --slot)
        EXPECT_FALSE(page->SlotView(slot)->active()) << slot;
    // The claim is read through a new table handle, which shows what was posted and not what
    // merely stands in the page's edit buffer.
    orv::db::Table check(root, QStringLiteral("Claims.db"));
    check.open();
    EXPECT_EQ(check.fieldByName(QStringLiteral("PolicyNumber"))->asString(), "P-77");
    EXPECT_EQ(check.fieldByName(QStringLiteral("AdjLastName"))->asString(), "Smith");
    EXPECT_EQ(check.fieldByName(QStringLiteral("AdjFirstName"))->asString(), "Al");
    EXPECT_EQ(check.fieldByName(QStringLiteral("AdjInitial"))->asString(), "B");
    EXPECT_EQ(check.fieldByName(QStringLiteral("Agency"))->asString(), "Agency One");
    EXPECT_EQ(check.fieldByName(QStringLiteral("AgencyBranch"))->asString(), "North");
    EXPECT_EQ(check.fieldByName(QStringLiteral("AgencyPhone"))->asString(), "(555) 111-2222");
}

TEST_F(LossInfTest, FileNumberFollowsIntoTheCaptions)
{
    open();
    EXPECT_EQ(page->windowTitle(), "F-1");
    auto *file = box<QLineEdit>("ClaimNumberEdit");
    file->setText(QStringLiteral("F-2"));
    // In Qt, setText doesn't emit textEdited, only typing by the user does, so the signal has to
    // be sent by hand for the captions to follow.
    Q_EMIT file->textEdited(QStringLiteral("F-2"));
    EXPECT_EQ(page->windowTitle(), "F-2");
    EXPECT_EQ(captionBar.text(), "F-2");
}

TEST_F(LossInfTest, InsuredTabsShareTheBoxesWithTheirColours)
{
    setRow(claims.get(), {{"Primary Ins Last Name", QStringLiteral("Doe")}, {"Secondary Ins Last Name", QStringLiteral("Roe")},
                          {"Claimant_Last_Name", QStringLiteral("Poe")}, {"Claimant_Work_Phone", QStringLiteral("(555) 9")}});
    open();
    auto *last = box<QLineEdit>("InsLastName");
    auto *caption = box<QLabel>("InsLastNameLabel");
    // The grey that marks the boxes of the first tab; the other tabs must not show it.
    const QColor grey(0xD1, 0xD1, 0xD1);
    EXPECT_EQ(last->text(), "Doe");
    EXPECT_TRUE(caption->font().bold());
    EXPECT_EQ(last->palette().color(QPalette::Base), grey);
    EXPECT_EQ(box<QLineEdit>("PhoneEdit")->palette().color(QPalette::Base), grey);
    EXPECT_TRUE(box<QComboBox>("PhoneTypeCombo")->font().bold());
    EXPECT_EQ(page->PhoneField(), "Primary Ins Home Phone");

    // The other insured was given no name, so tab 2 expects an empty box. Tab 0 comes last to show
    // that returning to it brings back the grey, the bold captions and the first name.
    const struct {
        int tab;
        const char *name;
        const char *home;
    } cases[] = {{1, "Roe", "Secondary Ins Home Phone"}, {2, "", "Other Ins Home Phone"}, {3, "Poe", "Claimant_Home_Phone"},
                 {0, "Doe", "Primary Ins Home Phone"}};
    for (const auto &c : cases) {
        box<QTabBar>("TabSet1")->setCurrentIndex(c.tab);
        EXPECT_EQ(last->text(), QLatin1String(c.name)) << c.tab;
        EXPECT_EQ(caption->font().bold(), c.tab == 0) << c.tab;
        EXPECT_EQ(last->palette().color(QPalette::Base) == grey, c.tab == 0) << c.tab;
        EXPECT_EQ(page->PhoneField(), QLatin1String(c.home)) << c.tab;
        // Changing tabs must leave the claim in edit state, or typing on the next tab would have
        // no open record to go to.
        EXPECT_EQ(FolderTable->state(), orv::db::DataSetState::Edit);
    }
    // Work phones alone show "Ext:"; the empty phone text stands for an empty phone.
    box<QTabBar>("TabSet1")->setCurrentIndex(3);
    box<QComboBox>("PhoneTypeCombo")->setCurrentIndex(1);
    EXPECT_EQ(page->PhoneField(), "Claimant_Work_Phone");
    // isHidden tells whether the label itself was hidden, whereas isVisible would also depend on
    // the page being shown.
    EXPECT_FALSE(box<QLabel>("ExtLabel")->isHidden());
    EXPECT_EQ(box<QLineEdit>("PhoneEdit")->text(), "(555) 9");
    box<QComboBox>("PhoneTypeCombo")->setCurrentIndex(2);
    EXPECT_TRUE(box<QLabel>("ExtLabel")->isHidden());
    EXPECT_EQ(box<QLineEdit>("PhoneEdit")->text(), TForm_LossInf::kEmptyPhone);
    page->PhoneEnter();
    // The cursor is placed after the first character of the placeholder, where typing is to begin.
    EXPECT_EQ(box<QLineEdit>("PhoneEdit")->cursorPosition(), 1);
}

TEST_F(LossInfTest, LeavingThePrimaryHomePhoneFillsAnEmptySecondary)
{
    open();
    box<QLineEdit>("PhoneEdit")->setText(QStringLiteral("(555) 123-4567"));
    // Setting the text in code moves no focus, so the leaving of the box is called by hand.
    page->PhoneExit();
    EXPECT_EQ(claimField("Primary Ins Home Phone")->asString(), "(555) 123-4567");
    EXPECT_EQ(claimField("Secondary Ins Home Phone")->asString(), "(555) 123-4567");
    box<QLineEdit>("PhoneEdit")->setText(QStringLiteral("(555) 000-0000"));
    page->PhoneExit();
    // The second number reaches the primary insured only. The secondary field was filled by the
    // first call, and a filled field isn't overwritten.
    EXPECT_EQ(claimField("Secondary Ins Home Phone")->asString(), "(555) 123-4567");
}

TEST_F(LossInfTest, TypingTheLossAddressFirstFillsTheInsuredsMailingAddress)
{
    open();
    typeAndLeave(box<QPlainTextEdit>("LossStreetMemo"), QStringLiteral("12 Elm St"));
    typeAndLeave(box<QLineEdit>("LossCityEdit"), QStringLiteral("Springfield"));
    typeAndLeave(box<QLineEdit>("LossZipEdit"), QStringLiteral("62701"));
    for (const char *f : {"Primary Ins Street", "Secondary Ins Street"})
        EXPECT_EQ(claimField(f)->asString(), "12 Elm St") << f;
    for (const char *f : {"Primary Ins City", "Secondary Ins City"})
        EXPECT_EQ(claimField(f)->asString(), "Springfield") << f;
    EXPECT_EQ(claimField("Secondary Ins Zip")->asString(), "62701");
    // The first tab is showing, so its street box must display the value that was just filled into
    // the primary insured's field.
    EXPECT_EQ(box<QPlainTextEdit>("InsStreet")->toPlainText(), "12 Elm St");
    // A filled insured address is kept.
    typeAndLeave(box<QLineEdit>("LossCityEdit"), QStringLiteral("Shelbyville"));
    EXPECT_EQ(claimField("Primary Ins City")->asString(), "Springfield");
    // The 1st insured's boxes fill the 2nd insured's empty ones.
    claimField("Secondary Ins City")->clear();
    claimField("Secondary Ins Street")->clear();
    typeAndLeave(box<QLineEdit>("InsCity"), QStringLiteral("Ogdenville"));
    EXPECT_EQ(claimField("Secondary Ins City")->asString(), "Ogdenville");
    typeAndLeave(box<QPlainTextEdit>("InsStreet"), QStringLiteral("PO Box 1"));
    EXPECT_EQ(claimField("Secondary Ins Street")->asString(), "PO Box 1");
}

TEST_F(LossInfTest, LossDateAfterTodayIsRefused)
{
    open();
    // The date is put straight into the field, so LossDateExit alone decides whether it is
    // accepted.
    claimField("DateOfLoss")->setAsDate(QDate::currentDate().addDays(1));
    page->LossDateExit();
    EXPECT_EQ(rec->texts(), QStringList{QStringLiteral("Cannot enter future date into Date of Loss. Please Try again.")});
    EXPECT_TRUE(claimField("DateOfLoss")->isNull());
    rec->clear();
    // Today is the last date allowed. The recorder was cleared above, so an empty list now means
    // that this call showed no message.
    claimField("DateOfLoss")->setAsDate(QDate::currentDate());
    page->LossDateExit();
    EXPECT_TRUE(rec->texts().isEmpty());
    EXPECT_EQ(claimField("DateOfLoss")->asDate(), QDate::currentDate());
}

TEST_F(LossInfTest, ClaimTypesAndLossTypesByBrand)
{
    const struct {
        int brand;
        QStringList types;
    } cases[] = {
        {0, {"N/A", "JYK", "Telephone", "Field", "Large Loss", "Training", "Inspection", "Re-inspection", "Appraisal", "Demo/Testing"}},
        {BrandTarvell, {"N/A", "Training", "Demo/Testing", "Lending", "Property", "VOSK"}},
    };
    for (const auto &c : cases) {
        // The brand is set before the page is opened, and each page is destroyed before the next
        // brand is tried.
        InstallationBrand = c.brand;
        open();
        auto *types = box<QComboBox>("ClaimTypeCombo");
        QStringList shown;
        for (int i = 0; i < types->count(); ++i)
            shown << types->itemText(i);
        EXPECT_EQ(shown, c.types) << c.brand;
        page.reset();
    }
    // Brand 4 takes its loss types from the data root's file.
    QFile file(QDir(root).filePath(QStringLiteral("QYLossTypes.txt")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("Mould\nSinkhole\n");
    // The file is closed so that its text is on disk when the page reads it. It ends with a line
    // break, yet the list must have two entries and no empty third one.
    file.close();
    for (int brand : {0, int(BrandQuenley)}) {
        InstallationBrand = brand;
        open();
        auto *loss = box<QComboBox>("TypeOfLossCombo");
        if (brand == BrandQuenley) {
            ASSERT_EQ(loss->count(), 2);
            EXPECT_EQ(loss->itemText(1), "Sinkhole");
        } else {
            EXPECT_EQ(loss->count(), 17);
            EXPECT_EQ(loss->itemText(16), "Sewer Back-up");
        }
        // The limit applies to both lists, so the 17 built-in entries have to be scrolled while
        // the two from the file fit.
        EXPECT_EQ(loss->maxVisibleItems(), 14);
        page.reset();
    }
}

TEST_F(LossInfTest, ButtonsRunTheirRegisteredServices)
{
    open();
    // The party boxes are editable.
    EXPECT_FALSE(box<QLineEdit>("CarrierEdit")->isReadOnly());

    QStringList calls;
    // The handlers are registered after the page was opened, so the buttons must look them up when
    // clicked and not when the page is built.
    LossInformationServices s;
    s.newCoverage = [&](QWidget *) { calls << "coverage"; };
    s.editClaimParty = [&](QWidget *, int slot, orv::db::Table *view) {
        // Comparing the pointers shows that the handler gets the page's own view of the slot, not
        // a second table on the same row.
        calls << QStringLiteral("edit %1 %2").arg(slot).arg(view == page->SlotView(slot) ? "same" : "other");
    };
    s.pickParty = [&](QWidget *, orv::db::Table *, int slot, const QString &search) {
        // The quotes make an empty search text visible in the recorded call, as in "pick -2 ''".
        calls << QStringLiteral("pick %1 '%2'").arg(slot).arg(search);
    };
    s.clearClaimParty = [&](int slot, orv::db::Table *) { calls << QStringLiteral("clear %1").arg(slot); };
    SetLossInformationServices(s);
    box<QPushButton>("CoverBtn")->click();
    box<QPushButton>("Mortgagee1Btn")->click();
    box<QPushButton>("AgencyPickBtn")->click();
    page->ClearPartyClick(-3);
    EXPECT_EQ(calls, QStringList({"coverage", "edit -7 same", "pick -2 ''", "clear -3"}));
    EXPECT_TRUE(rec->texts().isEmpty());
}

TEST_F(LossInfTest, DatesButtonShowsTheClaimDatesOverTheClaimsList)
{
    open();
    QString shown;
    // The replacement runner takes the title and returns at once. Without it the click would wait
    // for a user to close the dialog.
    const auto previous = orv::controls::SetModalRunner([&](QDialog &d) {
        shown = d.windowTitle();
        return int(QDialog::Accepted);
    });
    box<QPushButton>("DatesBtn")->click();
    // The runner is global, so the previous one is put back before anything else can open a
    // dialog.
    orv::controls::SetModalRunner(previous);
    EXPECT_EQ(shown, "Important Claim Dates");
}

TEST_F(LossInfTest, RegisteredAsTheClaimsFirstPage)
{
    RegisterLossInformationPage();
    EXPECT_TRUE(IsDocumentFormRegistered(QStringLiteral("TForm_LossInf")));
    // The registry outlasts this test, so the entry is overwritten with an empty one.
    RegisterDocumentForm(QStringLiteral("TForm_LossInf"), {});
}

} // namespace
