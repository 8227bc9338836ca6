/*
 * Edits a valuation's room sizes and floor areas in two modal dialogs that work directly on claim
 * tables; a small third one asks for a new room's name. Grid edits arrive through the data
 * source's dataChange signal, which starts a new total, and m_busy mutes that signal while the
 * dialogs themselves change rows. A key range limits a table to one valuation and has to be lifted
 * or set again around steps that work on the whole table. The room and floor dialogs hand their
 * totals back through reference parameters only on OK.
 */
#include "valuationwizard/Vrooms.h"

#include "controls/ModalRunner.h"
#include "foundation/DataSetRoutines.h"
#include "foundation/HelpTopics.h"
#include "foundation/SafeOps.h"
#include "foundation/WindowRoutines.h"
#include "valuationwizard/I2vwizc.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataGrid.h"
#include "platform/dataui/DataSource.h"
#include "platform/db/Table.h"

#include <QDialogButtonBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

using orv::db::Table;

namespace {

constexpr int kMsgId = 999;

// The table comes back open or not at all: a failed open raises the silent error and frees the
// object.
std::unique_ptr<Table> openClaimTable(const QString &claimFolder, const char *name)
{
    auto table = std::make_unique<Table>(claimFolder, QLatin1String(name));
    AbortIfFailed(SafeOpen(table.get(), kMsgId));
    return table;
}

// Help buttons open the dialog's topic.
void connectHelp(QDialog *dialog, QPushButton *help, const char *screenKey)
{
    const QString key = QLatin1String(screenKey);
    QObject::connect(help, &QPushButton::clicked, dialog, [key] {
        // The topic is looked up at click time, so an unknown key does not disturb the building of
        // the dialog.
        ValuationGuarded([&key] { ShowHelpTopic(GetHelpTopic(key)); });
    });
}

// Deletes the valuation's floor rows and inserts one even share per floor.
void splitEvenly(Table &floors, int key, int count, double units, bool perUnit, double area)
{
    floors.setRange({key}, {key});
    // Deleting brings the next row to the front, so the loop goes back to the first row each time
    // instead of stepping on, and ends when the range is empty.
    for (floors.first(); !floors.eof(); floors.first())
        AbortIfFailed(SafeDelete(&floors, kMsgId));
    // The range is lifted before the inserts; a caller that shows the rows has to set it again, as
    // SplitEvenly does.
    floors.cancelRange();
    if (count < 1)
        return;
    // The rows carry areas of the whole building. An area of 900 per unit with 10 units on 3
    // floors gives 10 * 900 / 3 = 3000 per floor, and a building area of 9000 gives the same 3000.
    // floorSum takes the reverse step.
    const double share = perUnit ? units * area / count : area / count;
    for (int floor = 1; floor <= count; ++floor) {
        AbortIfFailed(SafeInsert(&floors, kMsgId));
        floors.fieldByName(QStringLiteral("FloorArea"))->setAsFloat(share);
        floors.fieldByName(QStringLiteral("UniqueIdentifier"))->setAsInteger(key);
        floors.fieldByName(QStringLiteral("FloorNumber"))->setAsInteger(floor);
        AbortIfFailed(SafePost(&floors, kMsgId));
    }
}

QString plainNumber(double value)
{
    // Fifteen significant digits hide binary rounding and leave no trailing zeros: 0.1 + 0.2 shows
    // as 0.3 and 120.0 as 120.
    return QString::number(value, 'g', 15);
}

} // namespace

// ---------------------------------------------------------------- new room

TVNewRoomDlg::TVNewRoomDlg(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("TVNewRoomDlg"));
    setWindowTitle(QStringLiteral("New Room"));
    NewRoomName = new QLineEdit(this);
    NewRoomName->setObjectName(QStringLiteral("NewRoomName"));
    NewRoomName->setMaxLength(16);
    OKBtn = new QPushButton(QStringLiteral("OK"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    HelpBtn = new QPushButton(QStringLiteral("Help"), this);
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("New Room Name"), this));
    layout->addWidget(NewRoomName);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(HelpBtn);
    layout->addLayout(buttons);
    connect(NewRoomName, &QLineEdit::textChanged, this, [this](const QString &text) { OKBtn->setEnabled(!text.isEmpty()); });
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connectHelp(this, HelpBtn, "Room New Room");
    DisableSystemClose(this);
}

bool TVNewRoomDlg::Execute(QString &name)
{
    NewRoomName->clear();
    // Clearing an edit that is already empty sends no textChanged, so OK is disabled explicitly
    // for the first run.
    OKBtn->setEnabled(false);
    if (orv::controls::ShowModal(*this) != QDialog::Accepted)
        return false;
    name = NewRoomName->text();
    return true;
}

// ---------------------------------------------------------------- rooms

TVRoomDlg::TVRoomDlg(QWidget *owner) : QDialog(owner), m_source(new orv::dataui::DataSource(this))
{
    setObjectName(QStringLiteral("TVRoomDlg"));
    setWindowTitle(QStringLiteral("Room Dimensions"));
    auto named = [](auto *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    OKBtn = named(new QPushButton(QStringLiteral("OK"), this), "OKBtn");
    CancelBtn = named(new QPushButton(QStringLiteral("Cancel"), this), "CancelBtn");
    HelpBtn = named(new QPushButton(QStringLiteral("Help"), this), "HelpBtn");
    AddRoomBtn = named(new QPushButton(QStringLiteral("Add Room"), this), "AddRoomBtn");
    for (QPushButton *b : {CancelBtn, HelpBtn, AddRoomBtn})
        b->setAutoDefault(false);
    RoomGrid = named(new orv::dataui::DataGrid(this), "RoomGrid");
    RoomGrid->setColumns({[] {
                              orv::dataui::GridColumn room = orv::dataui::makeColumn(QStringLiteral("RoomName"), QStringLiteral("Room"), 16);
                              // The name is part of the key that findKey searches, so the grid
                              // does not let it be changed.
                              room.readOnly = true;
                              return room;
                          }(),
                          orv::dataui::makeColumn(QStringLiteral("Width"), QStringLiteral("Width"), 9),
                          orv::dataui::makeColumn(QStringLiteral("Length"), QStringLiteral("Length"), 9)});
    RoomGrid->setTitleClickSorts(false);
    RoomGrid->installEventFilter(this);
    CalculatedArea = named(new QLineEdit(this), "CalculatedArea");
    RemainderLabel = named(new QLabel(QStringLiteral("Unassigned Area"), this), "RemainderLabel");
    RemainderArea = named(new QLineEdit(this), "RemainderArea");
    for (QLineEdit *e : {CalculatedArea, RemainderArea})
        e->setReadOnly(true);

    auto *top = new QHBoxLayout;
    top->addWidget(OKBtn);
    top->addWidget(CancelBtn);
    top->addWidget(HelpBtn);
    top->addStretch();
    top->addWidget(AddRoomBtn);
    auto *totals = new QGridLayout;
    totals->addWidget(new QLabel(QStringLiteral("Calculated Area"), this), 0, 0);
    totals->addWidget(CalculatedArea, 0, 1);
    totals->addWidget(new QLabel(QStringLiteral("S.F."), this), 0, 2);
    totals->addWidget(RemainderLabel, 1, 0);
    totals->addWidget(RemainderArea, 1, 1);
    totals->addWidget(new QLabel(QStringLiteral("S.F."), this), 1, 2);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(RoomGrid, 1);
    layout->addLayout(totals);

    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(AddRoomBtn, &QPushButton::clicked, this, [this] { ValuationGuarded([this] { AddRoomBtnClick(); }); });
    connectHelp(this, HelpBtn, "Room Dimensions");
    connect(m_source, &orv::dataui::DataSource::dataChange, this, [this](orv::db::Field *field) {
        // Signals without a field are ignored, and only width and length affect the area. m_busy
        // drops the signals that ComputeTotals and AddRoomBtnClick cause themselves; otherwise a
        // total could start again from within its own run.
        if (m_busy || !field)
            return;
        if (field->fieldName().compare(QLatin1String("Width"), Qt::CaseInsensitive) == 0
            || field->fieldName().compare(QLatin1String("Length"), Qt::CaseInsensitive) == 0)
            ValuationGuarded([this] { ComputeTotals(); });
    });
    DisableSystemClose(this);
}

TVRoomDlg::~TVRoomDlg()
{
    // The source is a child object and is deleted after m_rooms, so it has to let go of the table
    // first.
    m_source->setDataSet(nullptr);
    if (m_rooms)
        SafeClose(m_rooms.get(), kMsgId);
}

void TVRoomDlg::openRooms(const QString &claimFolder, int valuationKey)
{
    // RunRoomDialog may use a dialog again, so the table of an earlier run is detached and closed
    // before the new one replaces it.
    m_source->setDataSet(nullptr);
    if (m_rooms)
        SafeClose(m_rooms.get(), kMsgId);
    m_rooms = openClaimTable(claimFolder, "SROOMS.DB");
    m_key = valuationKey;
    Table &rooms = *m_rooms;
    // This range serves only to test for rows of this valuation; it is lifted again because the
    // template's rows lie under key 0.
    rooms.setRange({m_key}, {m_key});
    const bool hasRooms = !rooms.isEmpty();
    rooms.cancelRange();
    if (hasRooms)
        return;
    // A new valuation starts from the template's default rooms, with no sizes.
    QStringList defaults;
    // Rows come in key order with UniqueId first, so the template's rows with 0 stand at the front
    // and the loop stops at the first other key. The names are gathered before the first insert,
    // because inserting moves the cursor that this loop walks on.
    for (rooms.first(); !rooms.eof() && rooms.fieldByName(QStringLiteral("UniqueId"))->asInteger() == 0; rooms.next())
        defaults << rooms.fieldByName(QStringLiteral("RoomName"))->asString();
    for (const QString &name : defaults) {
        AbortIfFailed(SafeInsert(&rooms, kMsgId));
        rooms.fieldByName(QStringLiteral("RoomName"))->setAsString(name);
        rooms.fieldByName(QStringLiteral("UniqueId"))->setAsInteger(m_key);
        rooms.fieldByName(QStringLiteral("Length"))->setAsFloat(0);
        rooms.fieldByName(QStringLiteral("Width"))->setAsFloat(0);
        AbortIfFailed(SafePost(&rooms, kMsgId));
    }
}

void TVRoomDlg::restrict()
{
    if (!m_rooms->hasRange())
        m_rooms->setRange({m_key}, {m_key});
}

int TVRoomDlg::Run(const QString &claimFolder, int valuationKey, double &area)
{
    {
        // Confined to this block so that the busy cursor ends before the dialog opens.
        const BusyCursor busy;
        openRooms(claimFolder, valuationKey);
        m_area = area;
        restrict();
        m_rooms->first();
        m_source->setDataSet(m_rooms.get());
        RoomGrid->setDataSource(m_source);
        ComputeTotals();
    }
    const int result = orv::controls::ShowModal(*this);
    if (m_rooms->active() && IsInEditMode(m_rooms.get()))
        AbortIfFailed(SafePost(m_rooms.get(), kMsgId));
    if (result == QDialog::Accepted) {
        ComputeTotals();
        area = m_total;
    }
    // ComputeTotals puts the current row back into edit mode, so after OK the row has to be posted
    // a second time.
    if (m_rooms->active() && IsInEditMode(m_rooms.get()))
        AbortIfFailed(SafePost(m_rooms.get(), kMsgId));
    return result == QDialog::Accepted ? orv::mrOk : orv::mrCancel;
}

// Adds up length times width over the valuation's rooms: 12 x 10 and 8 x 5 give 160. Against an
// area of 150 that shows 10 as excess; against 200 it shows 40 as unassigned.
void TVRoomDlg::ComputeTotals()
{
    if (!m_rooms || !m_rooms->active())
        return;
    m_busy = true;
    const auto done = qScopeGuard([this] { m_busy = false; });
    Table &rooms = *m_rooms;
    restrict();
    // A cell just typed into is still in the edit buffer; posting it first brings it into the sum
    // over the rows.
    if (IsInEditMode(&rooms))
        AbortIfFailed(SafePost(&rooms, kMsgId));
    // The name of the current room is the way back after the loop, which leaves the cursor at the
    // end. When eof and bof are both true there are no rows to read a name from.
    const QString current = rooms.eof() && rooms.bof() ? QString() : rooms.fieldByName(QStringLiteral("RoomName"))->asString();
    rooms.disableControls();
    double total = 0;
    for (rooms.first(); !rooms.eof(); rooms.next())
        total += rooms.fieldByName(QStringLiteral("Length"))->asFloat() * rooms.fieldByName(QStringLiteral("Width"))->asFloat();
    if (!current.isEmpty())
        rooms.findKey({m_key, current});
    rooms.enableControls();
    // The post above ended the edit mode, so the row goes back into it for further typing; an
    // empty range has no row to edit.
    if (!rooms.isEmpty())
        AbortIfFailed(SafeEdit(&rooms, kMsgId));
    m_total = total;
    CalculatedArea->setText(plainNumber(total));
    const double remainder = m_area - total;
    RemainderLabel->setText(remainder < 0 ? QStringLiteral("Excess Area") : QStringLiteral("Unassigned Area"));
    RemainderArea->setText(plainNumber(std::abs(remainder)));
}

void TVRoomDlg::AddRoomBtnClick()
{
    auto dialog = std::make_unique<TVNewRoomDlg>(this);
    QString name;
    if (!dialog->Execute(name))
        return;
    Table &rooms = *m_rooms;
    // The pending row is posted first, because findKey moves the cursor away from it.
    if (IsInEditMode(&rooms))
        AbortIfFailed(SafePost(&rooms, kMsgId));
    // Room names are unique within a valuation. A hit adds nothing but makes the existing room the
    // current row.
    if (rooms.findKey({m_key, name})) {
        orv::Messages().messageDlg(QStringLiteral("%1 is already in building.").arg(name), orv::MsgDlgType::Error,
                                   orv::mbOK);
        return;
    }
    // Setting the size fields could otherwise start ComputeTotals on the half-filled new row,
    // which it would post. The totals need no refresh, since a room of 0 by 0 adds nothing.
    m_busy = true;
    const auto done = qScopeGuard([this] { m_busy = false; });
    AbortIfFailed(SafeInsert(&rooms, kMsgId));
    rooms.fieldByName(QStringLiteral("UniqueId"))->setAsInteger(m_key);
    rooms.fieldByName(QStringLiteral("RoomName"))->setAsString(name);
    rooms.fieldByName(QStringLiteral("Length"))->setAsFloat(0);
    rooms.fieldByName(QStringLiteral("Width"))->setAsFloat(0);
    AbortIfFailed(SafePost(&rooms, kMsgId));
    rooms.findKey({m_key, name});
    dialog.reset();
    RoomGrid->setFocus();
}

bool TVRoomDlg::eventFilter(QObject *watched, QEvent *event)
{
    // Tab moves between the grid's cells; Ctrl+Tab leaves the grid.
    if (watched == RoomGrid && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if ((key->key() == Qt::Key_Tab || key->key() == Qt::Key_Backtab) && (key->modifiers() & Qt::ControlModifier)) {
            // Qt reports Shift+Tab as Key_Backtab; either that or a held Shift moves the focus
            // backwards.
            const bool back = key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier);
            focusNextPrevChild(!back);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

int RunRoomDialog(QWidget *owner, const QString &claimFolder, int valuationKey, double &area)
{
    // A dialog already living under the owner is used again; otherwise a temporary one is made,
    // which its unique_ptr deletes on return.
    TVRoomDlg *dialog = owner ? owner->findChild<TVRoomDlg *>() : nullptr;
    std::unique_ptr<TVRoomDlg> made;
    if (!dialog) {
        made = std::make_unique<TVRoomDlg>(owner);
        dialog = made.get();
    }
    return dialog->Run(claimFolder, valuationKey, area);
}

// ---------------------------------------------------------------- floors

TFloorAreaDlg::TFloorAreaDlg(QWidget *owner) : QDialog(owner), m_source(new orv::dataui::DataSource(this))
{
    setObjectName(QStringLiteral("TFloorAreaDlg"));
    setWindowTitle(QStringLiteral("Floor Areas"));
    auto named = [](auto *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    FloorsEdit = named(new QSpinBox(this), "FloorsEdit");
    FloorsEdit->setRange(1, 1000);
    FloorsEdit->setSingleStep(1);
    AreaEdit = named(new QDoubleSpinBox(this), "AreaEdit");
    AreaEdit->setRange(0, 1e9);
    AreaEdit->setDecimals(2);
    AreaEdit->setSingleStep(1);
    AreaDivision = named(new QLabel(QStringLiteral("Area Division"), this), "AreaDivision");
    FloorGrid = named(new orv::dataui::DataGrid(this), "FloorGrid");
    orv::dataui::GridColumn floor = orv::dataui::makeColumn(QStringLiteral("FloorNumber"), QStringLiteral("Floor"), 5);
    floor.readOnly = true;
    FloorGrid->setColumns({floor, orv::dataui::makeColumn(QStringLiteral("FloorArea"), QStringLiteral("Area"), 10)});
    FloorGrid->setTitleClickSorts(false);
    OKBtn = named(new QPushButton(QStringLiteral("OK"), this), "OKBtn");
    CancelBtn = named(new QPushButton(QStringLiteral("Cancel"), this), "CancelBtn");
    HelpBtn = named(new QPushButton(QStringLiteral("Help"), this), "HelpBtn");
    auto *form = new QGridLayout;
    form->addWidget(new QLabel(QStringLiteral("Floors"), this), 0, 0);
    form->addWidget(FloorsEdit, 0, 1);
    form->addWidget(new QLabel(QStringLiteral("Area"), this), 1, 0);
    form->addWidget(AreaEdit, 1, 1);
    form->addWidget(new QLabel(QStringLiteral("S.F."), this), 1, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(HelpBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(AreaDivision);
    layout->addWidget(FloorGrid, 1);
    layout->addLayout(buttons);

    connect(FloorsEdit, &QSpinBox::valueChanged, this, [this] { ValuationGuarded([this] { FloorsChange(); }); });
    connect(AreaEdit, &QDoubleSpinBox::valueChanged, this, [this] { ValuationGuarded([this] { AreaChange(); }); });
    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connectHelp(this, HelpBtn, "Custom Floor Areas");
    connect(m_source, &orv::dataui::DataSource::dataChange, this, [this](orv::db::Field *field) {
        if (!m_busy && field && field->fieldName().compare(QLatin1String("FloorArea"), Qt::CaseInsensitive) == 0)
            ValuationGuarded([this] { FloorAreaChange(); });
    });
    DisableSystemClose(this);
}

TFloorAreaDlg::~TFloorAreaDlg()
{
    m_source->setDataSet(nullptr);
    if (m_table)
        SafeClose(m_table.get(), kMsgId);
}

// Replaces areas typed for single floors by equal shares. The helper ends without a range, so it
// is set again here for the grid.
void TFloorAreaDlg::SplitEvenly()
{
    m_busy = true;
    const auto done = qScopeGuard([this] { m_busy = false; });
    m_table->cancelRange();
    splitEvenly(*m_table, m_key, m_floors, m_units, m_perUnit, m_area);
    m_table->setRange({m_key}, {m_key});
    m_table->first();
}

double TFloorAreaDlg::floorSum()
{
    Table &rows = *m_table;
    if (IsInEditMode(&rows))
        AbortIfFailed(SafePost(&rows, kMsgId));
    const orv::db::Bookmark here = rows.bookmark();
    double sum = 0;
    rows.disableControls();
    for (rows.first(); !rows.eof(); rows.next())
        sum += rows.fieldByName(QStringLiteral("FloorArea"))->asFloat();
    if (rows.bookmarkValid(here))
        rows.gotoBookmark(here);
    rows.enableControls();
    // The rows hold the floors of the whole building; a per-unit area is one unit's.
    if (m_perUnit && m_units > 0)
        sum /= m_units;
    return sum;
}

bool TFloorAreaDlg::Run(const QString &claimFolder, int valuationKey, int &floors, double units, bool areaIsPerUnit,
                        double &area)
{
    // The arguments become working state that the change handlers maintain; the caller's floors
    // and area are written from it only on OK.
    m_key = valuationKey;
    m_floors = floors;
    m_units = units;
    m_perUnit = areaIsPerUnit;
    m_area = area;
    m_source->setDataSet(nullptr);
    if (m_table)
        SafeClose(m_table.get(), kMsgId);
    m_table = openClaimTable(claimFolder, "SFLOOR.DB");
    m_table->setRange({m_key}, {m_key});
    if (m_table->isEmpty()) {
        SplitEvenly();
    } else {
        const int rows = m_table->recordCount();
        const double sum = floorSum();
        // Stored floor areas are kept only if their count fits and their sum differs from the area
        // by less than 1. Three floors of 800 sum to 2400 and stay for an area of 2400.5; an area
        // of 2401 needs 2400 < 2400, which is false, so they are split anew.
        if (!(rows == m_floors && m_area - 1 < sum && sum < m_area + 1))
            SplitEvenly();
    }
    m_table->first();
    m_source->setDataSet(m_table.get());
    FloorGrid->setDataSource(m_source);
    // Without m_busy, setting the two boxes would call FloorsChange and AreaChange, which split
    // evenly and so wipe out the floor areas stored earlier.
    m_busy = true;
    FloorsEdit->setValue(m_floors);
    AreaEdit->setValue(m_area);
    m_busy = false;
    const bool ok = orv::controls::ShowModal(*this) == QDialog::Accepted;
    if (IsInEditMode(m_table.get()))
        AbortIfFailed(SafePost(m_table.get(), kMsgId));
    if (ok) {
        area = m_area;
        floors = m_floors;
    }
    m_table->cancelRange();
    return ok;
}

void TFloorAreaDlg::FloorsChange()
{
    if (m_busy)
        return;
    m_floors = FloorsEdit->value();
    SplitEvenly();
}

void TFloorAreaDlg::AreaChange()
{
    if (m_busy)
        return;
    // The fraction is cut off, not rounded: 1250.75 is split as 1250.
    m_area = std::trunc(AreaEdit->value());
    SplitEvenly();
}

void TFloorAreaDlg::FloorAreaChange()
{
    m_busy = true;
    const auto done = qScopeGuard([this] { m_busy = false; });
    // The reverse of AreaChange: a floor typed in the grid changes the total. With m_busy set,
    // updating AreaEdit does not come back through AreaChange, which would spread the area evenly
    // and lose the typed value.
    m_area = floorSum();
    AreaEdit->setValue(m_area);
}

bool RunFloorAreaDialog(QWidget *owner, const QString &claimFolder, int valuationKey, int &floors, double units,
                        bool areaIsPerUnit, double &area)
{
    TFloorAreaDlg *dialog = owner ? owner->findChild<TFloorAreaDlg *>() : nullptr;
    std::unique_ptr<TFloorAreaDlg> made;
    if (!dialog) {
        made = std::make_unique<TFloorAreaDlg>(owner);
        dialog = made.get();
    }
    return dialog->Run(claimFolder, valuationKey, floors, units, areaIsPerUnit, area);
}

// Needs no dialog. Areas typed for single floors are lost, and a floor count below 1 leaves the
// valuation without floor rows.
void ResetFloorAreas(const QString &claimFolder, int valuationKey, int floors, double units, bool areaIsPerUnit,
                     double area)
{
    std::unique_ptr<Table> table = openClaimTable(claimFolder, "SFLOOR.DB");
    splitEvenly(*table, valuationKey, floors, units, areaIsPerUnit, area);
    AbortIfFailed(SafeClose(table.get(), kMsgId));
}
