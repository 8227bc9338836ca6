/*
 * Runs the form for one diagram row, keeping the row in edit state while the drawing component and
 * the name and orientation fields work on it. The constructor builds and connects the controls,
 * then Create opens the table, finds the row, upgrades it if it lacks the marker values and binds
 * the fields. A row that cannot be found, converted or read leaves the form view-only, and
 * m_editable records this for the handlers. Handlers that pass the row to other dialogs post it
 * and go back into edit state at once. CloseDocument stores the drawing into its field, and the
 * destructor posts and closes the table. A record id of -1 prints the blank sheet and builds none
 * of this.
 */
#include "sketch/screens/Diag32.h"

#include "appcore/Edition.h"
#include "areas/MTCom1.h"
#include "calculators/Mtarea.h"
#include "claims/ClaimScreenSupport.h"
#include "controls/ModalRunner.h"
#include "foundation/DataRoot.h"
#include "foundation/Formatting.h"
#include "foundation/HelpTopics.h"
#include "foundation/IniData.h"
#include "foundation/SafeOps.h"
#include "foundation/StringTable.h"
#include "foundation/UserPrefs.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataSource.h"
#include "platform/dataui/FieldLink.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "sketch/KRDraw.h"
#include "sketch/screens/DiagramSheet.h"
#include "sketch/screens/KRDrawMode.h"
#include "sketch/screens/KRDrawOptions.h"
#include "sketch/screens/KRResize.h"
#include "sketch/screens/MTOrient.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <cmath>

using namespace orv::sketch;

namespace {

constexpr int kGeneralMsg = 999;
constexpr int kPostMsg = 2303;
constexpr int kEditMsg = 2304;
constexpr int kCloseMsg = 2306;
constexpr int kNotFoundMsg = 2322;

// A local static is created on first use, so a dialog can be registered from another unit's
// start-up code. The Save and Load handlers call it without a test, so one must be registered
// before they run.
DiagramLibraryDialog &libraryDialog()
{
    static DiagramLibraryDialog dialog;
    return dialog;
}

QPushButton *barButton(QWidget *parent, const char *name, const char *caption, const char *hint)
{
    auto *button = new QPushButton(QLatin1String(caption), parent);
    button->setObjectName(QLatin1String(name));
    if (hint)
        button->setToolTip(QLatin1String(hint));
    // In a Qt dialog push buttons are auto-default, and Enter in the name field could press one of
    // them.
    button->setAutoDefault(false);
    return button;
}

} // namespace

void SetDiagramLibraryDialog(DiagramLibraryDialog dialog) { libraryDialog() = std::move(dialog); }
const DiagramLibraryDialog &GetDiagramLibraryDialog() { return libraryDialog(); }

bool ConvertMetafileDiagram(const QString &source, const QString &target, int scale)
{
    // No converter of the old metafile diagrams is part of this version.
    Q_UNUSED(source);
    Q_UNUSED(target);
    Q_UNUSED(scale);
    return false;
}

TForm_Diag32 *TForm_Diag32::CreateForDiagram(QWidget *owner, QTreeWidget *claimOutline, int recordId,
                                             const QString &tableName, const QString &databaseName)
{
    return new TForm_Diag32(owner, claimOutline, recordId, tableName, databaseName);
}

TForm_Diag32::TForm_Diag32(QWidget *owner, QTreeWidget *claimOutline, int recordId, const QString &tableName,
                           const QString &databaseName)
    : TOrvaneReportForm(owner), m_outline(claimOutline), m_recordId(recordId), m_claimDir(databaseName),
      m_table(std::make_unique<orv::db::Table>(databaseName, tableName)), m_source(new orv::dataui::DataSource(this))
{
    setObjectName(QStringLiteral("Form_Diag32"));
    setWindowTitle(QStringLiteral("Diagram"));
    setProperty("HelpContext", ScreenHelpTopic(QLatin1String(
                                   CurrentEdition() == Edition::Contractor ? "Diagram_Contractor" : "Diagram KVW")));
    // Returns before any control is made. The destructor, showEvent and ApplyReadOnly therefore
    // test for -1 before they touch the row or the controls.
    if (recordId == -1) {
        PrintDocument();
        return;
    }

    auto *nameCaption = new QLabel(QStringLiteral("Diagram Name:"), this);
    EDescription = new QLineEdit(this);
    EDescription->setObjectName(QStringLiteral("EDescription"));
    EDescription->setMaxLength(24);
    BB_Tools = barButton(this, "BB_Tools", "Tools", "Restore Toolbar to Original Position");
    BitBtn2 = barButton(this, "BitBtn2", "Settings", "Set Diagram Default Settings");
    BB_Comments = barButton(this, "BB_Comments", "Notes", "Enter Comments/Notes");
    BB_Save = barButton(this, "BB_Save", "Save", "Save Library Item");
    BB_Compass = barButton(this, "BB_Compass", "Orient.", "Enter Diagram Orientation");
    BitBtn3 = barButton(this, "BitBtn3", "Calc", "Open Area Calculator");
    BB_Help = barButton(this, "BB_Help", "Help", nullptr);
    BB_Load = barButton(this, "BB_Load", "Load", "Load Library Item");
    GS_Scale = barButton(this, "GS_Scale", "CAD-to-Scale", nullptr);
    GS_Free = barButton(this, "GS_Free", "Freehand", nullptr);
    csSculptButton1 = barButton(this, "csSculptButton1", "Change Mode", nullptr);
    GS_QuickDraw = barButton(this, "GS_QuickDraw", "QuickSketch", nullptr);
    Label2 = new QLabel(QStringLiteral(" Orientation:"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    DBText1 = new QLabel(this);
    DBText1->setObjectName(QStringLiteral("DBText1"));
    DBText1->setMinimumWidth(ScaleX(60));
    Image1 = new QLabel(QStringLiteral("N\n\u25B2"), this);
    Image1->setObjectName(QStringLiteral("Image1"));
    Image1->setAlignment(Qt::AlignCenter);
    for (QLabel *label : {Label2, DBText1, Image1}) {
        label->setToolTip(QStringLiteral("Click Here to change Orientation"));
        label->setCursor(Qt::PointingHandCursor);
        // A QLabel has no clicked signal; eventFilter turns a press on these three into
        // OrientationClick.
        label->installEventFilter(this);
    }
    CheckBox1 = new QCheckBox(QStringLiteral("Join"), this);
    CheckBox1->setObjectName(QStringLiteral("CheckBox1"));
    Label1 = new QLabel(this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label3 = new QLabel(this);
    Label3->setObjectName(QStringLiteral("Label3"));
    Label3->hide();

    KRDraw1 = new TKRDraw(this);
    KRDraw1->setObjectName(QStringLiteral("KRDraw1"));
    // At zoom 100 the canvas is 480 pixels square; zoom 40 shows a to-scale diagram's
    // one-foot grid 12 pixels apart.
    KRDraw1->SetDrawSurfaceStartSize(480);
    // The source has no data set at this point. Create attaches the table once the row is found
    // and upgraded, so the drawing does not load a row that is not ready.
    KRDraw1->SetDataSource(m_source);
    DrawMode = new TForm_KRDrawMode(KRDraw1, Label3, this);
    Resize = new TForm_KRResize(KRDraw1, Label1, this);

    auto *layout = new QVBoxLayout(this);
    auto *bar = new QHBoxLayout;
    bar->addWidget(nameCaption);
    bar->addWidget(EDescription, 1);
    for (QPushButton *button : {BB_Tools, BitBtn2, BB_Comments, BB_Save, BB_Load, BB_Compass, BitBtn3, BB_Help})
        bar->addWidget(button);
    layout->addLayout(bar);
    auto *modeBar = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{GS_Scale, GS_Free, csSculptButton1, GS_QuickDraw, CheckBox1})
        modeBar->addWidget(w);
    modeBar->addStretch();
    modeBar->addWidget(Label2);
    modeBar->addWidget(DBText1);
    modeBar->addWidget(Image1);
    layout->addLayout(modeBar);
    auto *body = new QHBoxLayout;
    auto *tools = new QVBoxLayout;
    tools->addWidget(DrawMode);
    tools->addWidget(Resize);
    tools->addStretch();
    body->addLayout(tools);
    body->addWidget(KRDraw1, 1);
    layout->addLayout(body, 1);
    auto *status = new QHBoxLayout;
    status->addWidget(Label1, 1);
    status->addWidget(Label3, 1);
    layout->addLayout(status);

    connect(EDescription, &QLineEdit::textChanged, this, &TForm_Diag32::EDescriptionChange);
    connect(BB_Tools, &QPushButton::clicked, this, &TForm_Diag32::BB_ToolsClick);
    connect(BitBtn2, &QPushButton::clicked, this, &TForm_Diag32::BitBtn2Click);
    connect(BB_Comments, &QPushButton::clicked, this, &TForm_Diag32::BB_CommentsClick);
    connect(BB_Save, &QPushButton::clicked, this, &TForm_Diag32::BB_SaveClick);
    connect(BB_Compass, &QPushButton::clicked, this, &TForm_Diag32::BB_CompassClick);
    connect(BitBtn3, &QPushButton::clicked, this, &TForm_Diag32::BitBtn3Click);
    connect(BB_Help, &QPushButton::clicked, this, &TForm_Diag32::BB_HelpClick);
    connect(BB_Load, &QPushButton::clicked, this, &TForm_Diag32::BB_LoadClick);
    for (QPushButton *button : {GS_Scale, GS_Free, csSculptButton1, GS_QuickDraw})
        connect(button, &QPushButton::clicked, this, &TForm_Diag32::ModeSwitchClick);
    connect(CheckBox1, &QCheckBox::clicked, this, &TForm_Diag32::CheckBox1Click);
    connect(KRDraw1, &TKRDraw::MouseDown, this, [this] { DrawMouseDown(); });
    connect(KRDraw1, &TKRDraw::MouseMove, this, [this](Qt::KeyboardModifiers shift) { DrawMouseMove(shift); });
    connect(KRDraw1, &TKRDraw::MouseUp, this, [this] { DrawMouseUp(); });
    connect(KRDraw1, &TKRDraw::Click, this, [this] { KRDraw1->setFocus(); });
    // Shows the text that QuickSketchKey builds from the typed lengths and drawn lines. The label
    // has to be shown each time because a mouse press in the drawing hides it.
    KRDraw1->OnKeyStroke = [this](TKRDraw *, int, Qt::KeyboardModifiers, bool &) {
        if (KRDraw1->DrawSurfaceMode() == dmQuickSketch) {
            Label3->show();
            Label3->setText(KRDraw1->GetQuickSketchStatus());
        }
    };

    // Create sets m_editable to true only after the row has been found, upgraded and read. If it
    // does not get that far, the controls are locked here.
    orv::Quietly([this] { Create(); });
    if (!m_editable)
        ApplyReadOnly(bReadOnly());
}

TForm_Diag32::~TForm_Diag32()
{
    if (m_recordId == -1)
        return;
    // The form keeps its row in edit state, so there is normally something to post. The drawing is
    // not stored here; CloseDocument calls StoreToField for that.
    if (m_table->active() && (m_table->state() == orv::db::DataSetState::Edit ||
                              m_table->state() == orv::db::DataSetState::Insert))
        SafePost(m_table.get(), kCloseMsg);
    // The drawing lets go of the row before the table closes.
    m_source->setDataSet(nullptr);
    SafeClose(m_table.get(), kCloseMsg);
}

// A row counts as upgraded only when all four fields hold their marker values. They are rounded
// first, so a Zoom of 1.4 still counts as 1, but 1.6 does not.
bool DiagramRowUpgraded(const orv::db::DataSet &row)
{
    for (const auto &[field, value] :
         {std::pair{"Scale", kDiagramMarker}, std::pair{"PicX", 1.0}, std::pair{"PicY", 1.0}, std::pair{"Zoom", 1.0}})
        if (std::round(row.fieldByName(QLatin1String(field))->asFloat()) != value)
            return false;
    return true;
}

bool TForm_Diag32::Upgraded() const
{
    return DiagramRowUpgraded(*m_table);
}

// The order matters: the row is found and put into edit state before the upgrade writes to it, and
// the source is attached before the drawing is asked what it holds. Each early return leaves the
// form view-only.
void TForm_Diag32::Create()
{
    KRDraw1->SetDataField(QStringLiteral("DiagramBlob"));
    AbortIfFailed(SafeOpen(m_table.get(), kGeneralMsg));
    m_found = m_table->findKey({m_recordId});
    if (!m_found) {
        // Nothing is bound: the document shows an empty drawing and stores into no row.
        orv::Messages().messageDlg(LoadStr(kNotFoundMsg), orv::MsgDlgType::Error, orv::mbOK, 0);
        KRDraw1->SetViewOnly(true);
        return;
    }
    AbortIfFailed(SafeEdit(m_table.get(), kEditMsg));
    if (!Upgraded() && !UpgradeRow())
        return;
    // UpgradeDiagramRow has already attached the table to the source when it succeeded; this is
    // for a row that needed no upgrade.
    if (!m_source->dataSet())
        m_source->setDataSet(m_table.get());
    if (KRDraw1->ForeignContent()) {
        OpenViewOnly(QStringLiteral("This diagram does not hold a drawing that this version can read. It is "
                                    "opened for viewing only and is not changed."));
        return;
    }
    m_editable = true;
    // The links are made only for a row that may change. OpenViewOnly copies the two texts
    // instead.
    orv::dataui::linkLineEdit(EDescription, m_source, QStringLiteral("Description"));
    orv::dataui::linkLabel(DBText1, m_source, QStringLiteral("Orientation"));
    if (!KRDraw1->ScaleMode())
        KRDraw1->SetDrawSurfaceZoom(40);
    ShowMode();
    // "No Clue" is also the first value in the cycle of OrientationClick. Writing it relies on the
    // edit state set above.
    orv::db::Field *orientation = m_table->fieldByName(QStringLiteral("Orientation"));
    if (orientation->asString().isEmpty())
        orientation->setAsString(QStringLiteral("No Clue"));
}

// Expects the table on the wanted row and in edit state. On success the row is posted, in edit
// state again and attached to the source. On failure the edit is cancelled, the source is left
// alone and the result is false. Failed table calls go through AbortIfFailed instead of the
// result.
bool UpgradeDiagramRow(orv::db::Table &table, orv::sketch::TKRDraw &draw, orv::dataui::DataSource &source,
                       int editMsg, int postMsg, bool withShowGrid)
{
    orv::db::Field *blob = table.fieldByName(QStringLiteral("DiagramBlob"));
    // A row without a drawing has nothing to convert. It goes straight on to the markers and the
    // user's preferences, which is how an empty diagram gets its settings.
    if (!blob->isNull() && !blob->asBytes().isEmpty()) {
        const QString oldPicture = NewTempDrawFileName();
        const QString target = NewTempDrawFileName();
        bool converted = false;
        {
            QFile file(oldPicture);
            // Comparing the number of bytes catches a short write, for example on a full disk. The
            // file is closed before the conversion so that buffered bytes have reached it.
            if (file.open(QIODevice::WriteOnly) && file.write(blob->asBytes()) == blob->asBytes().size()) {
                file.close();
                converted = ConvertMetafileDiagram(oldPicture, target, int(table.fieldByName(QStringLiteral("Scale"))->asFloat()));
            }
        }
        if (converted) {
            QFile file(target);
            // From here the flag also covers reading the result: a target that cannot be opened
            // counts as not converted, and the row stays unchanged.
            converted = file.open(QIODevice::ReadOnly);
            if (converted)
                blob->setAsBytes(file.readAll());
        }
        // Both names are removed whatever happened; QFile::remove only returns false for a file
        // that was not created.
        QFile::remove(oldPicture);
        QFile::remove(target);
        if (!converted) {
            // The old picture stays as it is, unmarked, for a version that can convert it.
            SafeCancel(&table, editMsg);
            return false;
        }
    }
    // Must come after the conversion, which reads the old scale from this same field.
    table.fieldByName(QStringLiteral("Scale"))->setAsFloat(kDiagramMarker);
    for (const char *field : {"PicX", "PicY", "Zoom"})
        table.fieldByName(QLatin1String(field))->setAsFloat(1);
    table.fieldByName(QStringLiteral("FontSize"))->setAsString(QStringLiteral("3"));
    table.fieldByName(QStringLiteral("FontColor"))->setAsString(QStringLiteral("2"));
    // This first post completes the picture and markers before the source is attached and the
    // drawing loads the row. The preferences then go in through the drawing and need the second
    // post below.
    AbortIfFailed(SafePost(&table, postMsg));
    AbortIfFailed(SafeEdit(&table, editMsg));
    source.setDataSet(&table);
    ApplyDrawingPreferences(draw, withShowGrid);
    AbortIfFailed(SafePost(&table, postMsg));
    AbortIfFailed(SafeEdit(&table, editMsg));
    return true;
}

bool TForm_Diag32::UpgradeRow()
{
    if (UpgradeDiagramRow(*m_table, *KRDraw1, *m_source, kEditMsg, kPostMsg, true))
        return true;
    OpenViewOnly(QStringLiteral("This diagram was made in a format that this version cannot show. It is "
                                "opened for viewing only and is not changed."));
    return false;
}

// Sets up a drawing from the user's preferences. The second argument of each read is the value
// used when the preference is missing: to scale, a canvas of 1200 with a grid dot every 12 units
// (100 dots across), Arial 14 and zoom 40. The grid's visibility is left alone unless withShowGrid
// is set.
void ApplyDrawingPreferences(orv::sketch::TKRDraw &draw, bool withShowGrid)
{
    draw.SetScaleMode(!ReadUserPrefBool(QStringLiteral("Freehand"), false));
    draw.SetDrawSurfaceVirtualSize(ReadUserPrefInt(QStringLiteral("CanSize"), 1200));
    draw.SetDrawSurfaceUnitsPerDot(ReadUserPrefInt(QStringLiteral("UnitsPerDot"), 12));
    // The current font is copied and only three parts are replaced, so its other attributes
    // survive.
    TKRFont font = draw.DrawSurfaceFont();
    font.Name = ReadUserPrefString(QStringLiteral("Font"), QStringLiteral("Arial"));
    font.Size = ReadUserPrefInt(QStringLiteral("Size"), 14);
    font.Color = QColorToColor(ColorIndexToColor(ReadUserPrefInt(QStringLiteral("Color"), 0)));
    draw.SetDrawSurfaceFont(font);
    draw.SetDrawSurfaceZoom(ReadUserPrefInt(QStringLiteral("ZoomAmount"), 40));
    if (withShowGrid)
        draw.SetDrawSurfaceShowGrid(ReadUserPrefBool(QStringLiteral("ShowGrid"), false));
}

// This member hides the free function of the same name, so the call needs the leading "::" to
// reach it.
void TForm_Diag32::ApplyDrawingPreferences()
{
    ::ApplyDrawingPreferences(*KRDraw1, true);
}

void TForm_Diag32::OpenViewOnly(const QString &why)
{
    m_editable = false;
    KRDraw1->SetViewOnly(true);
    orv::Messages().messageDlg(why, orv::MsgDlgType::Information, orv::mbOK, 0);
    // The fields are not linked in this case, so their texts are copied once. Setting the name
    // also fires textChanged, which renames the outline node through EDescriptionChange.
    EDescription->setText(m_table->fieldByName(QStringLiteral("Description"))->asString());
    DBText1->setText(m_table->fieldByName(QStringLiteral("Orientation"))->asString());
}

// m_editable outranks the argument: ApplyReadOnly(false) does not unlock a row that was opened
// view-only. Help stays enabled because it changes nothing, and the orientation labels, which are
// not in the list, are guarded in OrientationClick.
void TForm_Diag32::ApplyReadOnly(bool readOnly)
{
    if (m_recordId == -1)
        return TOrvaneReportForm::ApplyReadOnly(readOnly);
    // The drawing still scrolls; only what changes the row is off.
    const bool locked = readOnly || !m_editable;
    KRDraw1->SetViewOnly(locked);
    for (QWidget *w : std::initializer_list<QWidget *>{EDescription, BB_Tools, BitBtn2, BB_Comments, BB_Save, BB_Compass,
                                                      BitBtn3, BB_Load, GS_Scale, GS_Free, csSculptButton1,
                                                      GS_QuickDraw, CheckBox1, DrawMode, Resize})
        w->setEnabled(!locked);
}

void TForm_Diag32::showEvent(QShowEvent *event)
{
    TOrvaneReportForm::showEvent(event);
    // Qt sends a show event each time the form reappears. The zoom, focus and selection are set
    // only the first time, so that the user's later choices stay.
    if (m_shown || m_recordId == -1)
        return;
    m_shown = true;
    KRDraw1->show();
    CheckBox1->setChecked(KRDraw1->DrawSurfaceJoinObjects());
    DrawMode->RefreshEditTools();
    // Done here and not in the constructor, because the layout has given the drawing its size by
    // the time it is shown.
    if (m_editable) {
        KRDraw1->hide();
        KRDraw1->AutoZoomForGrid();
        KRDraw1->show();
    }
    EDescription->setFocus();
    // A default name is selected whole, so that typing replaces it.
    if (EDescription->text().startsWith(QStringLiteral("Untitled Diagram")))
        EDescription->selectAll();
}

// ---------------------------------------------------------------- mode

void TForm_Diag32::ShowMode()
{
    // Brings the buttons and the canvas into line with the drawing's mode, so SetScaleMode must
    // come first. Going freehand saves the canvas settings and sets fixed ones; going back
    // restores them. Example: 1200 units with a dot every 12 become 960 and 24, and later 1200 and
    // 12 again.
    const bool toScale = KRDraw1->ScaleMode();
    GS_Free->setVisible(!toScale);
    GS_Scale->setVisible(toScale);
    Label1->setVisible(toScale);
    if (toScale) {
        // Nothing is saved yet when the form opens on a to-scale diagram; its canvas then stays as
        // the row gave it.
        if (DrawMode && m_canvasSaved) {
            KRDraw1->SetDrawSurfaceVirtualSize(m_savedVirtualSize);
            KRDraw1->SetDrawSurfaceUnitsPerDot(m_savedUnitsPerDot);
            KRDraw1->SetDrawSurfaceShowGrid(m_savedShowGrid);
        }
        if (DrawMode)
            DrawMode->SetDimLineToolVisible(true);
        return;
    }
    // Read before the calls below overwrite them.
    m_savedVirtualSize = KRDraw1->DrawSurfaceVirtualSize();
    m_savedUnitsPerDot = KRDraw1->DrawSurfaceUnitsPerDot();
    m_savedShowGrid = KRDraw1->DrawSurfaceShowGrid();
    m_canvasSaved = true;
    KRDraw1->SetDrawSurfaceVirtualSize(960);
    KRDraw1->SetDrawSurfaceUnitsPerDot(24);
    KRDraw1->SetDrawSurfaceShowGrid(true);
    if (DrawMode) {
        // Dimension lines are not offered freehand. If that tool is active, both the button and
        // the surface go to selection, or the surface would stay in a mode whose button is hidden.
        if (DrawMode->SB_DimLine->isChecked()) {
            DrawMode->PressTool(dmSelect);
            KRDraw1->SetDrawSurfaceMode(dmSelect);
        }
        DrawMode->SetDimLineToolVisible(false);
    }
    KRDraw1->StoreToField();
}

void TForm_Diag32::ModeSwitchClick()
{
    if (!m_editable)
        return;
    // The drawing is hidden while mode, zoom and canvas change, so the steps in between are not
    // seen.
    KRDraw1->hide();
    KRDraw1->SetScaleMode(!KRDraw1->ScaleMode());
    if (!KRDraw1->ScaleMode())
        KRDraw1->SetDrawSurfaceZoom(40);
    ShowMode();
    KRDraw1->show();
}

// ---------------------------------------------------------------- name, orientation, join

void TForm_Diag32::EDescriptionChange()
{
    // textChanged also fires when the data link fills the field, so the outline node follows the
    // stored name as well as the typed one.
    RenameSelectedNode(m_outline, EDescription->text());
}

bool TForm_Diag32::eventFilter(QObject *watched, QEvent *event)
{
    // The press is not consumed; it still goes on to the base class.
    if (event->type() == QEvent::MouseButtonPress && (watched == Label2 || watched == DBText1 || watched == Image1))
        OrientationClick();
    return TOrvaneReportForm::eventFilter(watched, event);
}

// The labels stay enabled on a locked form, so the check has to be made here.
void TForm_Diag32::OrientationClick()
{
    if (!m_editable || bReadOnly())
        return;
    static const QStringList kCycle{QStringLiteral("No Clue"), QStringLiteral("North"), QStringLiteral("South"),
                                    QStringLiteral("East"), QStringLiteral("West")};
    orv::Quietly([this] {
        // A field can be written only in edit state, and the row may have been left in browse
        // state.
        if (m_table->state() == orv::db::DataSetState::Browse)
            AbortIfFailed(SafeEdit(m_table.get(), kEditMsg));
        orv::db::Field *field = m_table->fieldByName(QStringLiteral("Orientation"));
        const qsizetype at = kCycle.indexOf(field->asString());
        // West, the last value, and a text that is not in the list (index -1) both lead to "No
        // Clue"; otherwise the next one is taken, such as South after North.
        field->setAsString(at < 0 || at == kCycle.size() - 1 ? kCycle.first() : kCycle.at(at + 1));
    });
}

void TForm_Diag32::CheckBox1Click() { KRDraw1->SetDrawSurfaceJoinObjects(CheckBox1->isChecked()); }

// ---------------------------------------------------------------- buttons

void TForm_Diag32::BB_ToolsClick() { KRDraw1->setFocus(); }

void TForm_Diag32::BitBtn2Click()
{
    TForm_KRDrawOptions options(KRDraw1, this);
    // Freehand diagrams have the fixed canvas that ShowMode sets, so the canvas settings are open
    // only for to-scale ones.
    options.TB_Canvas->setEnabled(KRDraw1->ScaleMode());
    orv::controls::ShowModal(options);
}

void TForm_Diag32::BB_CommentsClick()
{
    orv::Quietly([this] {
        // The drawing is stored and the row posted first, so that the notes dialog works on the
        // same table without pending changes.
        KRDraw1->StoreToField();
        AbortIfFailed(SafePost(m_table.get(), kGeneralMsg));
        AbortIfFailed(SafeEdit(m_table.get(), kGeneralMsg));
        KRDraw1->hide();
        // Locals are destroyed in reverse order: the notes form goes first, then this guard clears
        // the global pointer to it and shows the drawing again. That also happens when something
        // below throws.
        struct ShowAgain {
            TKRDraw *draw;
            ~ShowAgain()
            {
                MTCom1 = nullptr;
                draw->show();
                draw->setFocus();
            }
        } showAgain{KRDraw1};
        TMTCom1 notes(this);
        MTCom1 = &notes;
        notes.SetEditField(QStringLiteral("Comment"));
        notes.SetDataSet(m_table.get());
        orv::controls::ShowModal(notes);
    });
}

void TForm_Diag32::BB_CompassClick()
{
    orv::Quietly([this] {
        TForm_MTOrient compass(this);
        compass.SetDataSource(m_source);
        orv::controls::ShowModal(compass);
        // Posted after the dialog closes, to save what it wrote through the shared source; the row
        // then returns to edit state for the form.
        AbortIfFailed(SafePost(m_table.get(), kGeneralMsg));
        AbortIfFailed(SafeEdit(m_table.get(), kGeneralMsg));
    });
}

void TForm_Diag32::BitBtn3Click()
{
    orv::Quietly([this] {
        TForm_MTArea area(this);
        // The roof type is kept in the claim's INI data, not in the row, under one entry per
        // diagram: record 17 uses "DiagID-17". It is read before the dialog, with 0 when missing,
        // and written back after it.
        const QString item = QStringLiteral("DiagID-") + QString::number(m_recordId);
        area.CB_RoofType->setCurrentIndex(IniDataReadInteger(m_claimDir, QStringLiteral("RoofType2"), item, 0));
        area.DataSource2 = m_source;
        AbortIfFailed(SafePost(m_table.get(), kPostMsg));
        AbortIfFailed(SafeEdit(m_table.get(), kEditMsg));
        orv::db::Field *calc = m_table->fieldByName(QStringLiteral("Calc"));
        // The calculator's lines are held in one field, joined by CR LF. The empty case is needed
        // because splitting an empty string gives a list with one empty line.
        area.ExchangeText = calc->asString().isEmpty() ? QStringList() : calc->asString().split(QStringLiteral("\r\n"));
        orv::controls::ShowModal(area);
        IniDataWriteInteger(m_claimDir, QStringLiteral("RoofType2"), item, area.CB_RoofType->currentIndex());
        calc->setAsString(area.ExchangeText.join(QStringLiteral("\r\n")));
        AbortIfFailed(SafePost(m_table.get(), kPostMsg));
        AbortIfFailed(SafeEdit(m_table.get(), kEditMsg));
        KRDraw1->setFocus();
    });
}

void TForm_Diag32::BB_HelpClick()
{
    ShowHelpTopic(property("HelpContext").toInt());
    KRDraw1->setFocus();
}

// Copies the diagram into the library as a new record. The drawing is stored and posted first,
// because the copy is taken from the row's field and not from the screen. The dialog starts with
// the diagram's name and gives back the name and category to use.
void TForm_Diag32::BB_SaveClick()
{
    orv::Quietly([this] {
        KRDraw1->StoreToField();
        AbortIfFailed(SafePost(m_table.get(), kGeneralMsg));
        AbortIfFailed(SafeEdit(m_table.get(), kGeneralMsg));
        DiagramLibraryRequest request;
        request.save = true;
        request.name = m_table->fieldByName(QStringLiteral("Description"))->asString();
        if (libraryDialog()(this, request)) {
            orv::db::Table library(GetAliasDir(QLatin1String(kDataRootAlias)), QStringLiteral("DiagLib.db"));
            AbortIfFailed(SafeOpen(&library, kGeneralMsg));
            // Declared after the table, so it is destroyed before it and closes it on each way
            // out, including a failed append.
            SafeCloseScope close(&library);
            AbortIfFailed(SafeAppend(&library, kGeneralMsg));
            library.fieldByName(QStringLiteral("Name"))->setAsString(request.name);
            library.fieldByName(QStringLiteral("Category"))->setAsInteger(request.category);
            library.fieldByName(QStringLiteral("DiagramBlob"))
                ->setAsBytes(m_table->fieldByName(QStringLiteral("DiagramBlob"))->asBytes());
            library.fieldByName(QStringLiteral("Calc"))->setAsString(m_table->fieldByName(QStringLiteral("Calc"))->asString());
            SafePostOrAbort(&library, kGeneralMsg);
        }
        KRDraw1->setFocus();
    });
}

// Replaces only the drawing of the current row with the one from the library; name, notes,
// orientation and calculation stay.
void TForm_Diag32::BB_LoadClick()
{
    orv::Quietly([this] {
        DiagramLibraryRequest request;
        if (libraryDialog()(this, request)) {
            orv::db::Table library(GetAliasDir(QLatin1String(kDataRootAlias)), QStringLiteral("DiagLib.db"));
            AbortIfFailed(SafeOpen(&library, kGeneralMsg));
            SafeCloseScope close(&library);
            // Checked before the current row is touched, so a missing template leaves the diagram
            // as it was.
            if (!library.findKey({request.unique}))
                throw orv::Exception(QStringLiteral("An error occurred while Locating Template"));
            AbortIfFailed(SafeEdit(m_table.get(), kEditMsg));
            m_table->fieldByName(QStringLiteral("DiagramBlob"))
                ->setAsBytes(library.fieldByName(QStringLiteral("DiagramBlob"))->asBytes());
            AbortIfFailed(SafePost(m_table.get(), kPostMsg));
            AbortIfFailed(SafeEdit(m_table.get(), kEditMsg));
        }
        KRDraw1->setFocus();
    });
}

// ---------------------------------------------------------------- status labels

void TForm_Diag32::DrawMouseDown()
{
    // In the keyboard sketch the label is hidden but keeps its text; in other modes the text is
    // cleared too.
    Label3->hide();
    Label1->setText(KRDraw1->GetMeasureText());
    if (KRDraw1->DrawSurfaceMode() != dmQuickSketch)
        Label3->clear();
}

void TForm_Diag32::DrawMouseMove(Qt::KeyboardModifiers)
{
    // The drawing passes moves on only while the button is held.
    DrawMouseDown();
}

void TForm_Diag32::DrawMouseUp()
{
    // The measurement stays after the button is released only when selecting; after drawing with a
    // tool it is cleared.
    Label1->setText(KRDraw1->DrawSurfaceMode() != dmSelect ? QString() : KRDraw1->GetMeasureText());
    if (KRDraw1->DrawSurfaceMode() != dmQuickSketch)
        Label3->clear();
    // The selection may have changed with the click, so the edit tools are brought up to date.
    DrawMode->RefreshEditTools();
}

// ---------------------------------------------------------------- document operations

void TForm_Diag32::PrintDocument() { PrintBlankDiagramSheet(); }

void TForm_Diag32::DeleteKeyPressed()
{
    if (m_editable && !bReadOnly())
        KRDraw1->DeleteSelected();
}

bool TForm_Diag32::CloseDocument()
{
    // Only puts the drawing into the row's field; the post comes in the destructor. A view-only or
    // read-only diagram is not written.
    if (m_editable && !bReadOnly())
        KRDraw1->StoreToField();
    // The focus stays where the user put it.
    return false;
}
