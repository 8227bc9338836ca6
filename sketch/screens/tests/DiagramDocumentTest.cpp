/*
 * Drives the diagram document form against real rows in a claim's table and checks what the form
 * shows and what it stores. A test usually writes a row, opens the form on its id, acts through
 * buttons or handlers, closes the form and reads the row back through a separate table. Dialogs
 * never wait for a user: a modal runner stands in for them, rejecting by default and replaced
 * where a test needs an answer. Preferences and rows must be written before the form is opened,
 * because it takes them up at that point.
 */
#include "sketch/screens/Diag32.h"

#include "appcore/ClaimCommandServices.h"
#include "appcore/DocumentForms.h"
#include "areas/MTCom1.h"
#include "calculators/Mtarea.h"
#include "controls/ModalRunner.h"
#include "foundation/IniData.h"
#include "foundation/TemplateTables.h"
#include "foundation/UserPrefs.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"
#include "sketch/KRDraw.h"
#include "sketch/KRDrawHooks.h"
#include "sketch/KRDrawStore.h"
#include "sketch/screens/KRDrawMode.h"
#include "sketch/screens/MTOrient.h"
#include "sketch/screens/SketchScreens.h"
#include "sketch/screens/tests/DiagramFixture.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>
#include <QTest>
#include <QTreeWidget>

#include <gtest/gtest.h>

using namespace orv::sketch;

namespace {

// Owns the table used to prepare rows and the form under test. The modal runner and the library
// hook are shared by the whole program, so SetUp puts both in a known state and TearDown resets
// them.
class DiagramDocumentTest : public DiagramFixture {
public:
    std::unique_ptr<orv::db::Table> diags;
    std::unique_ptr<TForm_Diag32> form;
    orv::controls::ModalRunner previous;

    void SetUp() override
    {
        DiagramFixture::SetUp();
        diags = std::make_unique<orv::db::Table>(claimDir, QStringLiteral("DIAGS.DB"));
        diags->open();
        // Rejecting every dialog keeps a test that forgets to install its own runner from blocking
        // in a modal loop.
        previous = orv::controls::SetModalRunner([](QDialog &) { return int(QDialog::Rejected); });
        // Each test starts without the diagram library, whatever registration an earlier
        // test of this program made.
        SetDiagramLibraryDialog({});
    }
    void TearDown() override
    {
        // The form goes first, because closing it can still write its row; the table and the claim
        // data must be there at that moment.
        form.reset();
        orv::controls::SetModalRunner(previous);
        SetDiagramLibraryDialog({});
        diags.reset();
        DiagramFixture::TearDown();
    }

    // Writes a row without the four markers unless `values` brings them, so by default the form
    // treats it as old or new and not as upgraded.
    void addDiagram(int id, orv::test::RowValues values)
    {
        diags->append();
        diags->fieldByName("UniqueTransaction")->setValue(id);
        // Row 1001 becomes "Untitled Diagram #1". The given values are set afterwards, so a
        // Description among them replaces this one.
        diags->fieldByName("Description")->setValue(QStringLiteral("Untitled Diagram #%1").arg(id - 1000));
        for (const auto &[name, value] : values)
            diags->fieldByName(name)->setValue(value);
        diags->post();
    }
    // Adds the row and then marks it as holding a current drawing. The markers and the blob are
    // written last, so `values` cannot override them.
    void addUpgraded(int id, const QByteArray &drawing, orv::test::RowValues values = {})
    {
        addDiagram(id, values);
        ASSERT_TRUE(diags->findKey({id}));
        diags->edit();
        for (const char *f : {"PicX", "PicY", "Zoom"})
            diags->fieldByName(f)->setValue(1.0);
        diags->fieldByName("Scale")->setValue(kDiagramMarker);
        diags->fieldByName("DiagramBlob")->setValue(drawing);
        diags->post();
    }
    void open(int id)
    {
        // reset() gets its argument first, so the new form would be built while an old one is
        // still open and has not stored its row. Tests call close() before opening again.
        form.reset(TForm_Diag32::CreateForDiagram(nullptr, nullptr, id, QStringLiteral("diags.db"), claimDir));
        form->show();
    }
    void close() { form.reset(); }
    // The stored row of `id` as another reader sees it.
    QVariant stored(int id, const char *field)
    {
        // A table object of its own sees only what was posted, not edits that the form still
        // holds. The lookup uses EXPECT because ASSERT cannot be used in a function that returns a
        // value.
        orv::db::Table t(claimDir, QStringLiteral("DIAGS.DB"));
        t.open();
        EXPECT_TRUE(t.findKey({id}));
        return t.fieldByName(field)->value();
    }
    TKRDraw *draw() const { return form->Drawing(); }
};

// The row has neither markers nor drawing, so the canvas comes from the user's preferences.
// Closing writes the drawing and the markers, and from then on the row counts as upgraded.
TEST_F(DiagramDocumentTest, NewRowIsMarkedAndGetsTheDrawingPreferences)
{
    WriteUserPrefString(QStringLiteral("CanSize"), QStringLiteral("2400"));
    WriteUserPrefString(QStringLiteral("UnitsPerDot"), QStringLiteral("6"));
    WriteUserPrefString(QStringLiteral("Font"), QStringLiteral("Courier New"));
    WriteUserPrefBool(QStringLiteral("ShowGrid"), true);
    addDiagram(1001, {});
    open(1001);
    EXPECT_TRUE(form->Editable());
    EXPECT_TRUE(rec->texts().isEmpty()) << rec->texts().join('|').toStdString();
    // A 6-inch grid at zoom 40 would be 3 pixels apart: the zoom comes down to 30.
    EXPECT_EQ(draw()->DrawSurfaceZoom(), 30);
    EXPECT_TRUE(draw()->ScaleMode());
    EXPECT_EQ(draw()->DrawSurfaceVirtualSize(), 2400);
    EXPECT_EQ(draw()->DrawSurfaceUnitsPerDot(), 6);
    EXPECT_EQ(draw()->DrawSurfaceFont().Name, "Courier New");
    EXPECT_EQ(draw()->DrawSurfaceFont().Size, 14);
    EXPECT_TRUE(draw()->DrawSurfaceShowGrid());
    EXPECT_EQ(form->DBText1->text(), "No Clue");
    // The placeholder name is preselected, so that typing replaces it.
    EXPECT_EQ(form->EDescription->selectedText(), "Untitled Diagram #1");
    close();
    EXPECT_EQ(stored(1001, "Scale").toDouble(), kDiagramMarker);
    for (const char *f : {"PicX", "PicY", "Zoom"})
        EXPECT_EQ(stored(1001, f).toDouble(), 1.0) << f;
    EXPECT_EQ(stored(1001, "FontSize").toString(), "3");
    EXPECT_EQ(stored(1001, "FontColor").toString(), "2");
    EXPECT_EQ(stored(1001, "Orientation").toString(), "No Clue");
    const QByteArray blob = stored(1001, "DiagramBlob").toByteArray();
    EXPECT_TRUE(blob.contains("[Canvas]"));
    EXPECT_TRUE(blob.contains("Courier New"));
}

TEST_F(DiagramDocumentTest, ARowIsOldUntilAllFourMarkersHold)
{
    // Three markers are right and PicX is 2 instead of 1. That is enough for the row to count as
    // old, so it takes the preferred size 3600, and closing sets PicX to 1.
    addDiagram(1002, {{"Scale", kDiagramMarker}, {"PicX", 2.0}, {"PicY", 1.0}, {"Zoom", 1.0}});
    WriteUserPrefString(QStringLiteral("CanSize"), QStringLiteral("3600"));
    open(1002);
    EXPECT_EQ(draw()->DrawSurfaceVirtualSize(), 3600);
    close();
    EXPECT_EQ(stored(1002, "PicX").toDouble(), 1.0);
}

// The preference says 3600 but the drawing says 1800, and the drawing wins: preferences apply only
// to rows that are not upgraded yet. A row with a real name also gets no preselected text.
TEST_F(DiagramDocumentTest, UpgradedRowKeepsItsOwnCanvas)
{
    WriteUserPrefString(QStringLiteral("CanSize"), QStringLiteral("3600"));
    addUpgraded(1003, drawingText(2, 1800), {{"Orientation", QStringLiteral("East")}, {"Description", QStringLiteral("Kitchen")}});
    open(1003);
    EXPECT_EQ(draw()->DrawSurfaceVirtualSize(), 1800);
    EXPECT_EQ(draw()->DrawSurfaceObjCount(), 2);
    EXPECT_EQ(form->DBText1->text(), "East");
    EXPECT_TRUE(form->EDescription->selectedText().isEmpty());
}

TEST_F(DiagramDocumentTest, FreehandOpensAtZoom40AndSwitchingBackRestoresTheCanvas)
{
    addUpgraded(1004, drawingText(1, 1800, false));
    open(1004);
    EXPECT_EQ(draw()->DrawSurfaceZoom(), 40);
    // The freehand canvas replaces the stored size of 1800 while it is in use. The form has to
    // remember the stored settings, since the next switch brings back 1800 with 12 units per dot
    // and no grid.
    EXPECT_EQ(draw()->DrawSurfaceVirtualSize(), 960);
    EXPECT_FALSE(form->GS_Free->isHidden());
    EXPECT_TRUE(form->DrawMode->SB_DimLine->isHidden());
    form->csSculptButton1->click(); // to scale: the canvas before freehand comes back
    EXPECT_TRUE(draw()->ScaleMode());
    EXPECT_EQ(draw()->DrawSurfaceVirtualSize(), 1800);
    EXPECT_EQ(draw()->DrawSurfaceUnitsPerDot(), 12);
    EXPECT_FALSE(draw()->DrawSurfaceShowGrid());
    EXPECT_FALSE(form->DrawMode->SB_DimLine->isHidden());
    EXPECT_FALSE(form->GS_Scale->isHidden());

    // A switch to freehand with the dimension tool down goes back to the pointer.
    form->DrawMode->SB_DimLine->click();
    // The dimension tool's button is hidden in freehand. If its mode stayed on, the user would
    // have an active tool with no button showing it.
    form->GS_Scale->click();
    EXPECT_EQ(draw()->DrawSurfaceMode(), dmSelect);
    EXPECT_TRUE(form->DrawMode->SB_Pointer->isChecked());
    EXPECT_EQ(draw()->DrawSurfaceZoom(), 40);
}

TEST_F(DiagramDocumentTest, ToScaleWithoutAnEarlierSwitchChangesNothing)
{
    // The drawing is to scale from the start, so no freehand switch has set any canvas settings
    // aside. Opening must leave the size at 1800 instead of restoring something that was never
    // saved.
    addUpgraded(1005, drawingText(1, 1800, true));
    open(1005);
    EXPECT_EQ(draw()->DrawSurfaceVirtualSize(), 1800);
    EXPECT_TRUE(form->GS_Free->isHidden());
}

TEST_F(DiagramDocumentTest, OrientationCycles)
{
    // Five values form the ring. "Up" is not one of them and shows that an unknown stored value
    // falls back to "No Clue".
    const std::pair<const char *, const char *> cycle[] = {
        {"No Clue", "North"}, {"North", "South"}, {"South", "East"}, {"East", "West"}, {"West", "No Clue"},
        {"Up", "No Clue"}};
    int id = 1010;
    for (auto [before, after] : cycle) {
        // The id is raised before use, so the six cases get rows 1011 to 1016 and none sees the
        // result of another.
        addUpgraded(++id, drawingText(0), {{"Orientation", QLatin1String(before)}});
        open(id);
        form->OrientationClick();
        EXPECT_EQ(form->DBText1->text(), QLatin1String(after)) << before;
        close();
        EXPECT_EQ(stored(id, "Orientation").toString(), QLatin1String(after)) << before;
    }
}

TEST_F(DiagramDocumentTest, DeleteKeyStoresAtOnceAndCloseKeepsTheFocus)
{
    addUpgraded(1020, drawingText(3));
    open(1020);
    // Selects the middle one of three rectangles directly, without mouse input.
    draw()->Objects()[1]->Selected = true;
    form->DeleteKeyPressed();
    // The row as the form holds it.
    const QByteArray held = form->DiagramTable()->fieldByName("DiagramBlob")->asBytes();
    EXPECT_TRUE(held.contains("[1]"));
    // Sections are numbered from 0, so three objects reach [2]. After the deletion the remaining
    // two are [0] and [1], and no object may be left under [2].
    EXPECT_FALSE(held.contains("[2]\r\nObjType=2"));
    EXPECT_FALSE(form->CloseDocument());
    close();
    TKRCanvasSettings settings;
    TKRObjectList objects;
    // Parsing the stored text shows that it is still a readable drawing with two objects, which a
    // search for section names would not prove.
    ReadDrawingIni(KRIniText(stored(1020, "DiagramBlob").toByteArray()), settings, objects);
    EXPECT_EQ(objects.size(), 2u);
}

// No row has id 4711. Row 1030 is there as a witness: a failed lookup could leave the table on
// some other row, and an edit or a close must not write into it.
TEST_F(DiagramDocumentTest, MissingRecordOpensEmptyAndStoresNowhere)
{
    addUpgraded(1030, drawingText(2));
    const QByteArray before = stored(1030, "DiagramBlob").toByteArray();
    open(4711);
    EXPECT_EQ(rec->texts(), QStringList{"Error in Diagram:Create\nCannot access FindKey for TblImgLib"});
    EXPECT_FALSE(form->Editable());
    EXPECT_TRUE(draw()->ViewOnly());
    EXPECT_EQ(draw()->DrawSurfaceObjCount(), 0);
    EXPECT_FALSE(form->BB_Comments->isEnabled());
    // Adds an object straight to the surface, past the view-only state, so that there is something
    // to store if the form wrongly tried to.
    draw()->Surface()->AddRect(0, 0, 12, 12);
    form->DeleteKeyPressed();
    form->CloseDocument();
    close();
    EXPECT_EQ(stored(1030, "DiagramBlob").toByteArray(), before);
}

TEST_F(DiagramDocumentTest, OldMetafileRowIsShownViewOnlyAndLeftUnchanged)
{
    // The length is given because the data contains zero bytes; without it the array would end
    // after the first byte. The 13 bytes are eight binary ones, the four characters " EMF" and the
    // literal's closing zero.
    const QByteArray metafile("\x01\x00\x00\x00\x6c\x00\x00\x00 EMF", 13);
    addDiagram(1040, {{"Scale", 48.0}, {"DiagramBlob", metafile}, {"Orientation", QStringLiteral("North")}});
    open(1040);
    ASSERT_EQ(rec->texts().size(), 1);
    EXPECT_TRUE(rec->texts().first().contains("format that this version cannot show"));
    EXPECT_FALSE(form->Editable());
    EXPECT_TRUE(draw()->ViewOnly());
    // The handlers are called directly, so each has to refuse by itself to change a row that is
    // not editable.
    form->OrientationClick();
    form->ModeSwitchClick();
    form->CloseDocument();
    close();
    EXPECT_EQ(stored(1040, "DiagramBlob").toByteArray(), metafile);
    EXPECT_EQ(stored(1040, "Scale").toDouble(), 48.0);
    // PicX must stay empty. Had the markers been written, the next opening would take the metafile
    // for a drawing in the current format.
    EXPECT_TRUE(stored(1040, "PicX").isNull());
    EXPECT_EQ(stored(1040, "Orientation").toString(), "North");
}

TEST_F(DiagramDocumentTest, UnreadableDrawingIsReportedAndNeverOverwritten)
{
    const QByteArray foreign("not a drawing at all\r\njust some words");
    // The markers claim a current drawing but the text is none. The form has to report this and
    // keep the bytes, because storing its empty canvas would destroy them.
    addUpgraded(1050, foreign);
    open(1050);
    ASSERT_EQ(rec->texts().size(), 1);
    EXPECT_TRUE(rec->texts().first().contains("does not hold a drawing"));
    EXPECT_FALSE(form->Editable());
    form->CheckBox1->click();
    form->CloseDocument();
    close();
    EXPECT_EQ(stored(1050, "DiagramBlob").toByteArray(), foreign);
}

// Calc holds groups of three lines: a shape, its measurements and the area. The dialog gets them
// as a list and appends a second group, so three lines become six.
TEST_F(DiagramDocumentTest, CalcRunsTheAreaCalculatorOnTheRow)
{
    addUpgraded(1060, drawingText(0), {{"Calc", QStringLiteral("Rectangle\r\n10 x 12\r\n120.00")}});
    // The roof type is not a field of the diagram row. It is kept in the claim's ini data under a
    // key made from the diagram id, so it is prepared and checked there.
    IniDataWriteInteger(claimDir, QStringLiteral("RoofType2"), QStringLiteral("DiagID-1060"), 2);
    open(1060);
    orv::controls::SetModalRunner([](QDialog &dialog) {
        auto *area = qobject_cast<TForm_MTArea *>(&dialog);
        EXPECT_NE(area, nullptr);
        EXPECT_EQ(area->CB_RoofType->currentIndex(), 2);
        EXPECT_EQ(area->ExchangeText, (QStringList{"Rectangle", "10 x 12", "120.00"}));
        area->CB_RoofType->setCurrentIndex(1);
        area->ExchangeText << "Triangle" << "4 x 5 / 2" << "10.00";
        area->Result = 1;
        return int(QDialog::Accepted);
    });
    form->BitBtn3->click();
    EXPECT_EQ(IniDataReadInteger(claimDir, QStringLiteral("RoofType2"), QStringLiteral("DiagID-1060"), 0), 1);
    EXPECT_EQ(stored(1060, "Calc").toString(), "Rectangle\r\n10 x 12\r\n120.00\r\nTriangle\r\n4 x 5 / 2\r\n10.00");
    // The result is already stored while the form is still open, and the row is back in edit state
    // so that later changes can be written to it.
    EXPECT_EQ(form->DiagramTable()->state(), orv::db::DataSetState::Edit);
}

TEST_F(DiagramDocumentTest, NotesAndCompassWriteTheRow)
{
    addUpgraded(1065, drawingText(1));
    open(1065);
    orv::controls::SetModalRunner([](QDialog &dialog) {
        auto *notes = qobject_cast<TMTCom1 *>(&dialog);
        EXPECT_NE(notes, nullptr);
        EXPECT_EQ(notes->windowTitle(), "Comments for Diagram");
        // The text is typed as key events into the memo, so it takes the same way into the field
        // as a user's input.
        QTest::keyClicks(notes->DBMemo1, QStringLiteral("Water line at 14 inches"));
        notes->BitBtn1->click();
        return dialog.result();
    });
    form->BB_Comments->click();
    EXPECT_EQ(stored(1065, "Comment").toString(), "Water line at 14 inches");
    EXPECT_FALSE(draw()->isHidden());

    orv::controls::SetModalRunner([](QDialog &dialog) {
        auto *compass = qobject_cast<TForm_MTOrient *>(&dialog);
        EXPECT_NE(compass, nullptr);
        // List rows count from 0, so row 4 is the fifth entry, "West".
        compass->DBListBox1->setCurrentRow(4);
        return int(QDialog::Accepted);
    });
    form->BB_Compass->click();
    EXPECT_EQ(stored(1065, "Orientation").toString(), "West");
    EXPECT_EQ(form->DBText1->text(), "West");
    EXPECT_EQ(form->DiagramTable()->state(), orv::db::DataSetState::Edit);
}

TEST_F(DiagramDocumentTest, LibrarySaveAndLoadTakeOnlyTheDrawing)
{
    // The library table lies in the data root, not in the claim folder, and the fixture does not
    // create it.
    orv::db::createTable(root.path(), QStringLiteral("DiagLib.db"),
                         templateLayout(*findTemplateTable(TemplatePlace::Root, QStringLiteral("DiagLib.db"))));
    addUpgraded(1080, drawingText(3), {{"Description", QStringLiteral("Garage")}, {"Calc", QStringLiteral("a\r\nb\r\nc")}});
    addUpgraded(1081, drawingText(1), {{"Description", QStringLiteral("Den")}, {"Calc", QStringLiteral("x\r\ny\r\nz")}});
    SetDiagramLibraryDialog([](QWidget *, DiagramLibraryRequest &request) {
        if (request.save) {
            EXPECT_EQ(request.name, "Garage");
            request.name = QStringLiteral("Two-car garage");
            request.category = 4;
            return true;
        }
        request.unique = 1;
        return true;
    });
    open(1080);
    form->BB_Save->click();
    close();
    orv::db::Table library(root.path(), QStringLiteral("DiagLib.db"));
    library.open();
    ASSERT_EQ(library.recordCount(), 1);
    EXPECT_EQ(library.fieldByName("Name")->asString(), "Two-car garage");
    EXPECT_EQ(library.fieldByName("Category")->asInteger(), 4);
    // Saving copies Calc into the library entry too. Loading does not bring it back: row 1081
    // keeps its own Calc and Description and takes only the drawing.
    EXPECT_EQ(library.fieldByName("Calc")->asString(), "a\r\nb\r\nc");
    const int unique = library.fieldByName("Unique")->asInteger();
    library.close();

    SetDiagramLibraryDialog([unique](QWidget *, DiagramLibraryRequest &request) {
        EXPECT_FALSE(request.save);
        request.unique = unique;
        return true;
    });
    open(1081);
    form->BB_Load->click();
    EXPECT_EQ(draw()->DrawSurfaceObjCount(), 3);
    close();
    EXPECT_EQ(stored(1081, "Calc").toString(), "x\r\ny\r\nz");
    EXPECT_EQ(stored(1081, "Description").toString(), "Den");
    // The blobs match byte for byte, so reading a drawing and writing it again does not change its
    // text.
    EXPECT_EQ(stored(1081, "DiagramBlob").toByteArray(), stored(1080, "DiagramBlob").toByteArray());

    SetDiagramLibraryDialog([](QWidget *, DiagramLibraryRequest &request) {
        // The library holds a single entry, whose key is not 999, so the lookup fails after the
        // dialog was confirmed.
        request.unique = 999;
        return true;
    });
    open(1081);
    try {
        // Called directly because Qt does not support exceptions that leave a slot through a
        // signal, as they would with click().
        form->BB_LoadClick();
        ADD_FAILURE() << "a missing entry was loaded";
    } catch (const orv::Exception &e) {
        EXPECT_EQ(e.message(), "An error occurred while Locating Template");
    }
}

TEST_F(DiagramDocumentTest, RenamingRenamesTheClaimTreeNode)
{
    addUpgraded(1090, drawingText(0));
    QTreeWidget outline;
    auto *node = new QTreeWidgetItem(&outline, {QStringLiteral("Untitled Diagram #90")});
    outline.setCurrentItem(node);
    // open() passes no tree, so the form is created here with one. It renames the item that is
    // current in the tree, which is why the node is made current first.
    form.reset(TForm_Diag32::CreateForDiagram(nullptr, &outline, 1090, QStringLiteral("diags.db"), claimDir));
    form->show();
    form->EDescription->selectAll();
    QTest::keyClick(form->EDescription, Qt::Key_Backspace);
    EXPECT_EQ(node->text(0), "Untitled Diagram #90"); // an empty name renames nothing
    QTest::keyClicks(form->EDescription, QStringLiteral("Basement"));
    EXPECT_EQ(node->text(0), "Basement");
    close();
    EXPECT_EQ(stored(1090, "Description").toString(), "Basement");
}

TEST_F(DiagramDocumentTest, RegisteredForTheClaimViewAndTheTextTools)
{
    RegisterSketchScreens();
    EXPECT_TRUE(IsDocumentFormRegistered(QStringLiteral("TForm_Diag32")));
    // Replaces the factory with an empty one, so the registration does not reach into later tests.
    RegisterDocumentForm(QStringLiteral("TForm_Diag32"), {});

    // The text and label tools ask through the text dialog.
    orv::controls::SetModalRunner([](QDialog &dialog) {
        EXPECT_EQ(dialog.windowTitle(), "Text Attributes");
        EXPECT_TRUE(dialog.findChild<QPushButton *>("BB_Rotate")->isHidden());
        dialog.findChild<QLineEdit *>("Edit1")->setText("Hall");
        return int(QDialog::Accepted);
    });
    TKRTextDialogRequest request;
    request.ShowRotate = false;
    // The request goes through the registered hook to the text dialog, where the runner types
    // "Hall", and the text comes back in the same request.
    EXPECT_TRUE(RunTextDialog(nullptr, request));
    EXPECT_EQ(request.Text, "Hall");
    EXPECT_TRUE(rec->texts().isEmpty());
    SetTextDialogHook({});
    SetClaimCommandServices({});
}

} // namespace
