/*
 * Extends the component screen with a placement for each component, captions that carry the sizes,
 * a plan of the area and two photo links. Selecting a row loads its placement into the radio
 * groups; a click there writes the row and goes through the base class's exit handler. Recaps
 * request a repaint, and painting stores the row being edited before the plan is drawn. Two flags
 * keep loading apart from editing: ComponentsLoading stops the option and "Draw Area" handlers,
 * m_busy the name handlers. Overrides run the base version first, because they build on the row
 * and component it leaves.
 */
#include "areas/Dims2.h"

#include "appcore/Edition.h"
#include "areas/AreaDiagram.h"
#include "areas/AreaPhotoLinks.h"
#include "areas/Roofing.h"
#include "controls/XXDBLinM.h"
#include "controls/XxDBNum.h"
#include "estimate/DepreciationRules.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/DataSetRoutines.h"
#include "foundation/HigherServices.h"
#include "foundation/SafeOps.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStackedWidget>
#include <QTreeWidget>
#include <QVBoxLayout>

using orv::controls::TXXAbstractControl;

namespace {

// Passed when a photo table is opened and when it is closed.
constexpr int kImageMsgId = 2432;
// Passed when painting posts the row and reopens it for editing.
constexpr int kPaintMsgId = 2423;
// Passed when a click on a radio group has to put the row into edit.
constexpr int kEditMsgId = 2440;
constexpr int kGarageAdvisory = 9;

// The paint box: hands its painting to the screen.
class TPaintBox : public QWidget {
public:
    // The callback is moved in and called for each paint event, so what it captures has to live as
    // long as the box can paint.
    TPaintBox(QWidget *parent, std::function<void(QPainter &)> paint) : QWidget(parent), m_paint(std::move(paint)) {}

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter painter(this);
        // The brush is set before the callback runs, which therefore starts with the window
        // colour. The painter lives on the stack, so the callback must not keep a reference to it.
        painter.setBrush(palette().color(QPalette::Window));
        m_paint(painter);
    }

private:
    std::function<void(QPainter &)> m_paint;
};

// Joins the values in the order given, so three of them read as (AxBxC), each part formatted by
// FeetInchesText.
QString measures(const TDimData &r, std::initializer_list<double> values)
{
    QStringList parts;
    for (const double v : values)
        parts << FeetInchesText(v);
    return QLatin1Char('(') + parts.join(QLatin1Char('x')) + QLatin1Char(')');
}

} // namespace

// The sizes come from the component in memory, not from the table row, so a changed component has
// to be recomputed before it is captioned. The description must be the plain one: an old caption
// passed in would get its sizes a second time.
QString ComponentCaption(const QString &description, const TDimData &r)
{
    QString text = description + QLatin1Char(' ');
    switch (r.SectionType) {
    case stMainArea:
    case stOffset: return text + measures(r, {r.M1, r.M2, r.M3});
    case stCloset: return text + measures(r, {r.M1, r.M2, r.M3}) + QStringLiteral(" Opening ") + measures(r, {r.M4, r.M5});
    // M1 of a window or a door is its quantity, so the sizes start at M2.
    case stWindow: return text + measures(r, {r.M2, r.M3, r.M4});
    case stDoor: return text + measures(r, {r.M2, r.M3});
    case stOpening: return text + measures(r, {r.M1, r.M2});
    case stWing: return text + measures(r, {r.M1, r.M2, r.M3, r.M4});
    case stCustom: return text + measures(r, {r.M1, r.M2, r.M3, r.M4, r.M5});
    // An unlisted type keeps its description, followed by the space added above.
    default: return text;
    }
}

// Returns a reference, so that a program can assign its own notice. Until then the function is
// empty, and calling an empty std::function throws; callers test it first.
std::function<void(QWidget *, int)> &AreaAdvisoryNotice()
{
    static std::function<void(QWidget *, int)> notice;
    return notice;
}

// The Contractor edition gets the base screen, without plan, placement or photo links; other
// editions get the extended one. Callers work through the base type, so what differs has to be
// reached through virtual methods.
std::unique_ptr<TAreaDimsScreen> NewAreaDimsScreen(QWidget *owner)
{
    if (CurrentEdition() == Edition::Contractor)
        return std::make_unique<TAreaDimsScreen>(owner);
    return std::make_unique<TAreaDimsScreen2>(owner);
}

// ------------------------------------------------------------------ radio group

TDimsRadioGroup::TDimsRadioGroup(const QString &name, const QString &title, const QStringList &items, QWidget *parent)
    : QGroupBox(title, parent), m_buttons(new QButtonGroup(this))
{
    setObjectName(name);
    auto *row = new QHBoxLayout(this);
    for (int i = 0; i < items.size(); ++i) {
        auto *b = new QRadioButton(items[i], this);
        b->setObjectName(objectName() + QString::number(i));
        // The button's id is its position in the list, and that number is what optionClick stores.
        // Reordering the items would change the meaning of rows already saved.
        m_buttons->addButton(b, i);
        row->addWidget(b);
    }
    // idClicked reports clicks, not setChecked, so SetItemIndex can show a stored value without
    // emitting Click and writing it back.
    connect(m_buttons, &QButtonGroup::idClicked, this, [this] { emit Click(); });
}

// Gives -1 when no button is checked, the same value that SetItemIndex takes to clear the group.
int TDimsRadioGroup::ItemIndex() const
{
    return m_buttons->checkedId();
}

// An index without a button, such as -1 or 3 in a group of three, clears the choice.
void TDimsRadioGroup::SetItemIndex(int index)
{
    if (QAbstractButton *b = m_buttons->button(index)) {
        b->setChecked(true);
        return;
    }
    // No choice: a button group only lets go of its checked button when not exclusive.
    m_buttons->setExclusive(false);
    for (QAbstractButton *b : m_buttons->buttons())
        b->setChecked(false);
    m_buttons->setExclusive(true);
}

// ------------------------------------------------------------------ the screen

TAreaDimsScreen2::TAreaDimsScreen2(QWidget *owner) : TAreaDimsScreen(owner)
{
    // Held for the whole constructor, so that handlers testing the flag ignore changes made while
    // the controls are built.
    const BusyScope loading(ComponentsLoading);
    setObjectName(QStringLiteral("AreaDimsScreen2"));
    BBWing->setText(QStringLiteral(" Wing/Column"));
    SectionCaption->hide();

    // The placement of the selected component, under its measures.
    auto *entry = static_cast<QVBoxLayout *>(EntryPanel->layout());
    auto group = [this](const char *name, const char *title, QStringList items) {
        return new TDimsRadioGroup(QLatin1String(name), QLatin1String(title), items, EntryPanel);
    };
    // Stored by position: Top 0, Left 1, Right 2, Bottom 3.
    RGQuadrant = group("RGQuadrant", " Wall ", {QStringLiteral("Top"), QStringLiteral("Left"), QStringLiteral("Right"),
                                                QStringLiteral("Bottom")});
    // Std has to stay first, because index 0 is what enables the hinge and swing groups for a
    // closet.
    RGDoor = group("RGDoor", " Closet Door Type ",
                   {QStringLiteral("Std"), QStringLiteral("Sliding"), QStringLiteral("Bi-fold")});
    RGHinge = group("RGHinge", "Hinged", {QStringLiteral("L/T"), QStringLiteral("R/B")});
    RGSwing = group("RGSwing", "Swings", {QStringLiteral("In"), QStringLiteral("Out")});
    connect(RGQuadrant, &TDimsRadioGroup::Click, this, &TAreaDimsScreen2::RGQuadrantClick);
    connect(RGDoor, &TDimsRadioGroup::Click, this, &TAreaDimsScreen2::RGDoorClick);
    connect(RGHinge, &TDimsRadioGroup::Click, this, &TAreaDimsScreen2::RGHingeClick);
    connect(RGSwing, &TDimsRadioGroup::Click, this, &TAreaDimsScreen2::RGSwingClick);
    auto *placement = new QFormLayout;
    EOffset = new TXXMeasureDBEdit(EntryPanel);
    EOffset->setObjectName(QStringLiteral("EOffset"));
    EOffset->SetDisplayUnits(orv::controls::TMagicMeasurementUnits::muEnglish);
    EOffset->SetStoredUnits(orv::controls::TMagicMeasurementUnits::muEnglish);
    // Display and stored units are both English and automatic display units are off, so the
    // distance is shown in the units it is stored in.
    EOffset->SetAutoDisplayUnits(false);
    EOffset->SetDataSource(RoofSource);
    EOffset->SetDataField(QStringLiteral("Offset"));
    // A typed distance takes the same route as a click on a radio group, which ends in this
    // handler too.
    connect(EOffset, &TXXAbstractControl::OnExit, this, &TAreaDimsScreen::MagicMeasureDBEdit1Exit);
    placement->addRow(QStringLiteral("Distance from Top/Left"), EOffset);
    entry->addWidget(RGQuadrant);
    entry->addLayout(placement);
    auto *doorRow = new QHBoxLayout;
    doorRow->addWidget(RGDoor);
    doorRow->addWidget(RGHinge);
    doorRow->addWidget(RGSwing);
    entry->addLayout(doorRow);

    // The plan, "Draw Area" and the photo links in a column of their own.
    auto *plan = new QVBoxLayout;
    static_cast<QBoxLayout *>(layout())->addLayout(plan, 3);
    AreaCanvas = new TPaintBox(this, [this](QPainter &p) { AreaCanvasPaint(p); });
    AreaCanvas->setObjectName(QStringLiteral("AreaCanvas"));
    AreaCanvas->setMinimumSize(360, 300);
    plan->addWidget(AreaCanvas, 1);
    DBCBDraw = new QCheckBox(QStringLiteral("Draw Area"), this);
    DBCBDraw->setObjectName(QStringLiteral("DBCBDraw"));
    connect(DBCBDraw, &QCheckBox::clicked, this, &TAreaDimsScreen2::DBCBDrawClick);
    plan->addWidget(DBCBDraw);
    auto *photos = new QGridLayout;
    plan->addLayout(photos);
    // The picker and button are references to the member pointers, so each call fills in the
    // members named in its arguments.
    auto photoRow = [&](int row, const char *caption, const char *name, const char *clearName, QComboBox *&picker,
                        QPushButton *&clear) {
        photos->addWidget(new QLabel(QLatin1String(caption), this), row, 0);
        picker = new QComboBox(this);
        picker->setObjectName(QLatin1String(name));
        photos->addWidget(picker, row, 1);
        clear = new QPushButton(QStringLiteral("Clear"), this);
        clear->setObjectName(QLatin1String(clearName));
        photos->addWidget(clear, row, 2);
    };
    photoRow(0, "Link Photo 1", "DBLCBPic1", "SPClear1", DBLCBPic1, SPClear1);
    photoRow(1, "Link Photo 2", "DBLCBPic2", "SBClear2", DBLCBPic2, SBClear2);
    photos->addWidget(new QLabel(QStringLiteral("and print with\nMain Dims."), this), 0, 3, 2, 1);
    connect(SPClear1, &QPushButton::clicked, this, &TAreaDimsScreen2::SPClear1Click);
    connect(SBClear2, &QPushButton::clicked, this, &TAreaDimsScreen2::SBClear2Click);
    // activated is emitted for a user's choice only, so filling the pickers below does not count
    // as picking a photo.
    connect(DBLCBPic1, &QComboBox::activated, this, [this] { PickPhoto(DBLCBPic1, "pic1"); });
    connect(DBLCBPic2, &QComboBox::activated, this, [this] { PickPhoto(DBLCBPic2, "pic2"); });

    const QString folder = AreaTable ? AreaTable->databaseName() : QString();
    // Each picker has a table of its own; the destructor closes both.
    ImageTable1 = OpenAreaPhotos(folder, kImageMsgId);
    ImageTable2 = OpenAreaPhotos(folder, kImageMsgId);
    FillPhotoPicker(DBLCBPic1, ImageTable1.get(), "pic1");
    FillPhotoPicker(DBLCBPic2, ImageTable2.get(), "pic2");
    // The number edits have no help topic of their own here: the form's topic serves.
    for (TXXNumericDBEdit *number : findChildren<TXXNumericDBEdit *>())
        number->SetHelpContext(0);
    // No component is selected yet; RListClick puts in the Sequence of the selected row, which the
    // plan is given when it is drawn.
    SelectedComponentSequence = 0;
}

TAreaDimsScreen2::~TAreaDimsScreen2()
{
    // An exception leaving a destructor would end the program, so a failure to close a photo table
    // is swallowed.
    orv::IgnoringFailures([this] {
        for (auto *t : {ImageTable1.get(), ImageTable2.get()})
            if (t)
                SafeClose(t, kImageMsgId);
    });
}

// Goes by the check box, not by the DrawMe field, which is written only while AreaTable is in
// edit.
bool TAreaDimsScreen2::drawn() const
{
    return DBCBDraw->isChecked();
}

void TAreaDimsScreen2::setEditEnabled(QWidget *edit, bool enabled)
{
    edit->setEnabled(enabled);
    // The project's own edits also get a colour to match: the base colour when open, the button
    // colour when closed. Other widgets are just enabled or disabled.
    if (auto *control = qobject_cast<TXXAbstractControl *>(edit))
        control->SetEditBoxColor(palette().color(enabled ? QPalette::Base : QPalette::Button));
}

// Rebuilds the selected item's text from a plain description and its component's current sizes;
// without a selection nothing happens.
void TAreaDimsScreen2::captionSelected(const QString &description)
{
    if (TDimItem *selected = SelectedItem())
        selected->setText(0, ComponentCaption(description, *selected->Data()));
}

// ---- showing

void TAreaDimsScreen2::FormShow()
{
    TAreaDimsScreen::FormShow();
    {
        // Keeps the name handlers that test m_busy from reacting while the items are given new
        // texts.
        const BusyScope busy(m_busy);
        for (int n = 1; n <= ItemCount(); ++n) {
            TDimItem *item = ItemAt(n);
            // Here the item's text serves as the description, so the loop relies on items that
            // still carry the plain one. A second pass over the same items would append the sizes
            // again.
            item->setText(0, ComponentCaption(item->text(0), *item->Data()));
        }
    }
    bool drawMe = false;
    if (AreaTable && AreaTable->findField(QStringLiteral("DrawMe"))) {
        orv::db::Field *field = AreaTable->fieldByName(QStringLiteral("DrawMe"));
        // An unset choice is stored as "not drawn", but only when the caller has the row in edit;
        // merely viewing writes nothing.
        if (field->isNull() && IsInEditMode(AreaTable))
            field->setAsBoolean(false);
        drawMe = field->asBoolean();
    }
    {
        const BusyScope loading(ComponentsLoading);
        DBCBDraw->setChecked(drawMe);
    }
    if (ReadOnlyView) {
        for (QWidget *w : std::initializer_list<QWidget *>{DBCBDraw, DBLCBPic1, DBLCBPic2, SPClear1, SBClear2})
            w->setEnabled(false);
    }
    // Remembers how the area was named on opening, so that typing on in a name that is already a
    // garage's brings no advisory.
    m_garageNamed = LUName->currentText().left(6).toUpper() == QLatin1String("GARAGE");
    AreaCanvas->update();
    // Comes after the box has its state, because the quantity edits of windows and doors are
    // enabled according to it.
    RListClick();
}

// Since update() only schedules painting, several recaps in a row can end in a single repaint.
void TAreaDimsScreen2::ShowQuantitiesRecap()
{
    TAreaDimsScreen::ShowQuantitiesRecap();
    AreaCanvas->update();
}

// Posts the row and puts it straight back into edit, so that the user can go on typing. A row not
// in edit has nothing pending and is left alone.
void TAreaDimsScreen2::storeComponentRow()
{
    // The plan reads Roofs.db: what is being typed is stored first.
    if (RoofTable->active() && IsInEditMode(RoofTable)) {
        AbortIfFailed(SafePost(RoofTable, kPaintMsgId));
        RoofTable->refresh();
        AbortIfFailed(SafeEdit(RoofTable, kPaintMsgId));
    }
}

void TAreaDimsScreen2::AreaCanvasPaint(QPainter &canvas)
{
    // Has to come before the drawing, or the plan would show the component as it was last posted.
    storeComponentRow();
    if (drawn() && AreaTable)
        DrawAreaDiagram(AreaTable->databaseName(), areaId(), SelectedComponentSequence, canvas, 30, 30,
                        AreaCanvas->width() - 31, AreaCanvas->height() - 31, 96, 96, 1, true, true);
    else
        FillCanvasRect(canvas, 0, 0, AreaCanvas->width(), AreaCanvas->height());
}

// ---- selecting

void TAreaDimsScreen2::RListClick()
{
    // The groups are about to be set from the row; the flag keeps optionClick from taking that for
    // a choice by the user.
    const BusyScope loading(ComponentsLoading);
    TAreaDimsScreen::RListClick();
    const TDimItem *selected = SelectedItem();
    // Without a selected item or a row to read, the placement controls and
    // SelectedComponentSequence stay as they were.
    if (!selected || !RoofTable->active() || RoofTable->isEmpty())
        return;
    auto field = [this](const char *name) { return RoofTable->fieldByName(QLatin1String(name))->asInteger(); };
    SelectedComponentSequence = field("Sequence");
    // Starts from a neutral state, with door options cleared and closed and the placement open.
    // The switch below then changes only what the type needs, so nothing of the previous
    // component's door stays behind.
    for (TDimsRadioGroup *g : {RGDoor, RGHinge, RGSwing}) {
        g->SetItemIndex(-1);
        g->setEnabled(false);
    }
    RGQuadrant->setEnabled(true);
    RGQuadrant->SetItemIndex(field("Quadrant"));
    setEditEnabled(EOffset, true);
    // Shows the stored hinge and swing even when they are closed to editing.
    auto showDoor = [&](bool enabled) {
        RGHinge->SetItemIndex(field("Hinged"));
        RGSwing->SetItemIndex(field("Swings"));
        RGHinge->setEnabled(enabled);
        RGSwing->setEnabled(enabled);
    };
    switch (selected->Data()->SectionType) {
    case stMainArea:
    case stCustom:
        // The main area and custom adjustments have no place on a wall, so the wall is cleared and
        // the distance closed.
        RGQuadrant->SetItemIndex(-1);
        RGQuadrant->setEnabled(false);
        setEditEnabled(EOffset, false);
        break;
    case stCloset:
        RGDoor->setEnabled(true);
        RGDoor->SetItemIndex(field("DoorType"));
        // Only a standard closet door has a hinge and swing to choose. A closet with DoorType 2
        // shows both groups disabled.
        showDoor(field("DoorType") == 0);
        break;
    case stWindow:
    case stDoor: {
        // A drawn area keeps windows and doors at a quantity of one.
        const QString page = selected->Data()->SectionType == stWindow ? QStringLiteral("Window_M1")
                                                                       : QStringLiteral("Door_M1");
        if (auto *quantity = findChild<QWidget *>(page))
            setEditEnabled(quantity, !drawn());
        if (selected->Data()->SectionType == stDoor) {
            // The type is shown but its group stays disabled, since it offers closet door types;
            // hinge and swing are open for a door of whatever type.
            RGDoor->SetItemIndex(field("DoorType"));
            showDoor(true);
        }
        break;
    }
    default: break;
    }
    // Has to come last, because the code above enables controls by component type without regard
    // to viewing.
    if (ReadOnlyView) {
        for (QWidget *w : std::initializer_list<QWidget *>{RGQuadrant, RGDoor, RGHinge, RGSwing, EOffset})
            w->setEnabled(false);
    }
}

// ---- options and measures

void TAreaDimsScreen2::optionClick(TDimsRadioGroup *group, const char *field)
{
    if (ComponentsLoading || !RoofTable->active() || RoofTable->isEmpty())
        return;
    if (!IsInEditMode(RoofTable))
        AbortIfFailed(SafeEdit(RoofTable, kEditMsgId));
    RoofTable->fieldByName(QLatin1String(field))->setAsInteger(group->ItemIndex());
    // Follows the rule RListClick applies to closets, so that the hinge and swing open or close at
    // once, without selecting the row again.
    if (group == RGDoor) {
        const bool standard = group->ItemIndex() == 0;
        RGHinge->setEnabled(standard);
        RGSwing->setEnabled(standard);
    }
    MagicMeasureDBEdit1Exit();
}

void TAreaDimsScreen2::RGQuadrantClick()
{
    optionClick(RGQuadrant, "Quadrant");
}

void TAreaDimsScreen2::RGDoorClick()
{
    optionClick(RGDoor, "DoorType");
}

void TAreaDimsScreen2::RGHingeClick()
{
    optionClick(RGHinge, "Hinged");
}

void TAreaDimsScreen2::RGSwingClick()
{
    optionClick(RGSwing, "Swings");
}

// The base version goes first because the caption takes its sizes from the component it has just
// recomputed.
void TAreaDimsScreen2::recompute()
{
    TAreaDimsScreen::recompute();
    const TDimItem *selected = SelectedItem();
    if (!selected)
        return;
    // The main area's description is the room name, which its row keeps.
    captionSelected(selected->Data()->SectionType == stMainArea
                        ? RoofTable->fieldByName(QStringLiteral("Description"))->asString()
                        : SNSquare->text());
    // Again, so that the recap names the component by its new text.
    ShowQuantitiesRecap();
}

// ---- names

void TAreaDimsScreen2::SNSquareExit()
{
    // A hidden description box does not speak for the selected item, so its text must not become
    // that item's caption.
    if (m_busy || !SNSquare->isVisibleTo(this))
        return;
    captionSelected(SNSquare->text());
}

void TAreaDimsScreen2::LUNameChange()
{
    if (m_busy)
        return;
    TDimItem *selected = SelectedItem();
    if (!selected)
        return;
    TAreaDimsScreen::LUNameChange();
    const QString text = LUName->currentText();
    captionSelected(text);
    // The flags and the advisory belong to the room as a whole, so they are left alone unless the
    // main area's page is showing.
    if (Notebook1->currentWidget() != Notebook1->findChild<QWidget *>(QStringLiteral("MainArea")))
        return;
    // setChecked emits no click, so the field is written here directly. Boxes are only ticked:
    // changing to another name does not untick them.
    auto tick = [](QCheckBox *box, const char *field) {
        box->setChecked(true);
        if (AreaTable && IsInEditMode(AreaTable))
            AreaTable->fieldByName(QLatin1String(field))->setAsBoolean(true);
    };
    // These two names must match exactly, whereas a garage is known by its first six letters in
    // either case, so "Garage 2" counts as well.
    if (text == QLatin1String("Basement"))
        tick(CBBasement, "IsBasement");
    else if (text == QLatin1String("Floor Level Below B.F.E."))
        tick(CBElevated, "IsElevated");
    // The advisory comes once as the name becomes a garage's, not again for every key
    // typed after it.
    const bool garage = text.left(6).toUpper() == QLatin1String("GARAGE");
    // Typing "Garage" gives the notice at the sixth letter; going on to "Garage 2" gives none.
    // Deleting back to "Garag" clears the memory, so completing the word again counts as new.
    const bool newlyGarage = garage && !m_garageNamed;
    m_garageNamed = garage;
    if (newlyGarage && selected->Data()->SectionType == stMainArea && IsNotContentsEstimate() && AreaAdvisoryNotice())
        AreaAdvisoryNotice()(this, kGarageAdvisory);
}

// The recap follows the caption, so that it can take up the new name.
void TAreaDimsScreen2::LUNameExit()
{
    captionSelected(LUName->currentText());
    ShowQuantitiesRecap();
}

// ---- adding and deleting

void TAreaDimsScreen2::NewComponentDefaults(int sectionType)
{
    if (sectionType == stCustom)
        return;
    auto set = [this](const char *name, int v) { RoofTable->fieldByName(QLatin1String(name))->setAsInteger(v); };
    set("Quadrant", 0);
    RoofTable->fieldByName(QStringLiteral("Offset"))->setAsFloat(0);
    set("Hinged", 0);
    set("Swings", 0);
    if (sectionType != stOffset)
        set("DoorType", sectionType == stCloset ? 2 : 0);
}

// Shared ending of adding and deleting, run once the base class has changed the rows: the database
// is refreshed, the tree opened so that nested components show, and the plan repainted.
void TAreaDimsScreen2::afterAddOrDelete()
{
    {
        // Walking the rows must not rename the selected item.
        const BusyScope busy(m_busy);
        RefreshDimsDatabase();
    }
    m_busy = false;
    RList->expandAll();
    AreaCanvas->update();
}

void TAreaDimsScreen2::BBSquareClick(int sectionType)
{
    TAreaDimsScreen::BBSquareClick(sectionType);
    afterAddOrDelete();
}

void TAreaDimsScreen2::BBPgramClick(int sectionType)
{
    TAreaDimsScreen::BBPgramClick(sectionType);
    afterAddOrDelete();
}

void TAreaDimsScreen2::BitBtn1Click()
{
    TAreaDimsScreen::BitBtn1Click();
    afterAddOrDelete();
}

// ---- "Draw Area" and the photos

void TAreaDimsScreen2::DBCBDrawClick()
{
    if (ComponentsLoading)
        return;
    if (drawn())
        storeComponentRow();
    if (drawn() && AreaTable && !CanDrawAreaDiagram(AreaTable->databaseName(), areaId())) {
        orv::Messages().messageDlg(
            QStringLiteral("We do not draw areas with either windows or doors\nthat use a quantity greater than one.\n"
                           "If you would like to use this feature, please change\nall doors and windows to a quantity "
                           "of one (just add new\ndoors/windows as needed, all with a quantity of one),\nor Call ORVANE "
                           "Tech Support."),
            orv::MsgDlgType::Information, orv::mbOK);
        // Unticking the box after a refusal is not a choice by the user, so handlers are told to
        // ignore it.
        const BusyScope loading(ComponentsLoading);
        DBCBDraw->setChecked(false);
    }
    // Comes after the check, so that a refused drawing is stored as false.
    if (AreaTable && IsInEditMode(AreaTable) && AreaTable->findField(QStringLiteral("DrawMe")))
        AreaTable->fieldByName(QStringLiteral("DrawMe"))->setAsBoolean(drawn());
    AreaCanvas->update();
    // Selects the row again to open or close the quantity edit to suit the new state.
    RListClick();
}

// Each picker goes with one field name, here "pic1", and filling, picking and clearing must all
// use the same pair.
void TAreaDimsScreen2::SPClear1Click()
{
    ClearPhoto(DBLCBPic1, "pic1");
}

void TAreaDimsScreen2::SBClear2Click()
{
    ClearPhoto(DBLCBPic2, "pic2");
}
