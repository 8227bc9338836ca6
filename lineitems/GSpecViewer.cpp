/*
 * Shows one catalogue item for one scope in a dialog: text, picture, unit costs and the amounts
 * for the current area. The constructor builds the widgets and opens three tables; SetRepToShow
 * and SetScope then change the two inputs, m_item and m_scope, and both end in Refresh, which
 * rereads everything from the tables and the item. The first show runs FormShow, which picks the
 * starting scope from the claim's line items and clears m_busy; until then clicks on the scope
 * buttons are ignored. currentAreaRow does the line item lookup and leaves the table on the row
 * found, so Refresh reads the quantity straight after it.
 */
#include "lineitems/GSpecViewer.h"

#include "controls/ModalRunner.h"
#include "estimate/AreaTable.h"
#include "estimate/CostDbTree.h"
#include "foundation/DataRoot.h"
#include "foundation/EnvironmentChecks.h"
#include "foundation/Formatting.h"
#include "foundation/HelpTopics.h"
#include "foundation/Kvwdata.h"
#include "foundation/CommonData.h"
#include "foundation/SafeOps.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/media/MediaView.h"

#include <QButtonGroup>
#include <QDir>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace {

const char *const kNoWriteUp = "No Specification Available";
constexpr int kAreaPanelHeight = 110;

// Opens a table of the viewer; a failure shows its message under `head` and ends the
// caller silently.
void openTable(orv::db::Table &table, const char *head)
{
    // The rebuild flag is set before the abort because the abort leaves this function. When the
    // constructor is the caller, the abort ends it as well, so the destructor body does not run;
    // the table members and child widgets are still released as members and children of the base
    // class.
    try {
        table.open();
    } catch (const orv::Exception &e) {
        orv::ShowErrorMessage(QLatin1String(head) + QLatin1Char('\n') + e.message());
        SetNeedRebuild(true);
        orv::SilentAbort();
    }
}

// Prefers the folder the already loaded table was opened from, so the viewer reads the same
// database as the rest of the program; the fallback counts only when there is no table or its
// folder name is empty.
QString folderOf(const orv::db::Table *table, const QString &fallback)
{
    return table && !table->databaseName().isEmpty() ? table->databaseName() : fallback;
}

// Creates a right-aligned value label and adds it to the form under its caption. The form must
// belong to the owner's layout or be added to it later, as happens with the unit cost form.
QLabel *valueLabel(QWidget *owner, const char *name, QFormLayout *form, const QString &caption)
{
    auto *l = new QLabel(owner);
    l->setObjectName(QLatin1String(name));
    l->setFont(QFont(QStringLiteral("Monospace")));
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->addRow(caption, l);
    return l;
}

// Gives the id of the area the shared area table stands on, or 0 when that table is missing,
// closed or empty. The result follows the table's cursor, so it is read afresh at each lookup
// instead of being stored.
int currentAreaId()
{
    TAreaTable *areas = CurrentAreaTable();
    if (!areas || !areas->active() || areas->isEmpty())
        return 0;
    return areas->fieldByName(QStringLiteral("UniqueTransaction"))->asInteger();
}

} // namespace

TGSpecViewer::TGSpecViewer(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("GSpecViewer"));
    setWindowTitle(QStringLiteral("Item Specification"));
    auto *layout = new QVBoxLayout(this);

    Panel9 = new QLabel(this);
    Panel9->setObjectName(QStringLiteral("Panel9"));
    Panel9->setAutoFillBackground(true);
    Panel9->setAlignment(Qt::AlignCenter);
    QPalette aqua = Panel9->palette();
    aqua.setColor(QPalette::Window, QColor(0, 255, 255));
    Panel9->setPalette(aqua);
    layout->addWidget(Panel9);

    auto *body = new QHBoxLayout;
    Panel4 = new QWidget(this);
    Panel4->setObjectName(QStringLiteral("Panel4"));
    auto *graphic = new QVBoxLayout(Panel4);
    Image = new orv::MediaView(Panel4);
    Image->setObjectName(QStringLiteral("Image"));
    Image->setMinimumSize(200, 150);
    graphic->addWidget(Image);
    body->addWidget(Panel4, 1);

    Panel1 = new QWidget(this);
    Panel1->setObjectName(QStringLiteral("Panel1"));
    auto *text = new QVBoxLayout(Panel1);
    TSpecDisplay = new QPlainTextEdit(Panel1);
    TSpecDisplay->setObjectName(QStringLiteral("TSpecDisplay"));
    TSpecDisplay->setReadOnly(true);
    text->addWidget(TSpecDisplay, 1);

    auto *make = new QGroupBox(QStringLiteral("Make / Model Information"), Panel1);
    Panel3 = make;
    Panel3->setObjectName(QStringLiteral("Panel3"));
    auto *makeForm = new QFormLayout(make);
    lsource = valueLabel(make, "lsource", makeForm, QStringLiteral("Source:"));
    lmake = valueLabel(make, "lmake", makeForm, QStringLiteral("Make:"));
    lmodel = valueLabel(make, "lmodel", makeForm, QStringLiteral("Model:"));
    // Undoes the right alignment valueLabel sets, since these three hold words and not amounts.
    for (QLabel *l : {lsource, lmake, lmodel})
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    text->addWidget(Panel3);

    auto *breakdown = new QGroupBox(QStringLiteral("Labor / Material / Equipment Breakdown"), Panel1);
    Panel7 = breakdown;
    Panel7->setObjectName(QStringLiteral("Panel7"));
    auto *costs = new QVBoxLayout(breakdown);
    auto *unit = new QFormLayout;
    Lmuc = valueLabel(breakdown, "Lmuc", unit, QStringLiteral("Material Unit Cost:"));
    Leuc = valueLabel(breakdown, "Leuc", unit, QStringLiteral("Equipment Unit Cost:"));
    Lluc = valueLabel(breakdown, "Lluc", unit, QStringLiteral("Labor Unit Cost:"));
    Ltuc = valueLabel(breakdown, "Ltuc", unit, QStringLiteral("Total Unit Cost:"));
    LCrewRate = valueLabel(breakdown, "LCrewRate", unit, QStringLiteral("Labor/Crew Rate:"));
    LUMH = valueLabel(breakdown, "LUMH", unit, QStringLiteral("Man-Hours Per Unit :"));
    LLuc2 = valueLabel(breakdown, "LLuc2", unit, QStringLiteral("Labor Unit Cost:"));
    LMHPU = valueLabel(breakdown, "LMHPU", unit, QStringLiteral("Units Per Man-Hour:"));
    costs->addLayout(unit);
    auto *area = new QGroupBox(QStringLiteral("Current Area Calculated Values"), breakdown);
    Panel10 = area;
    Panel10->setObjectName(QStringLiteral("Panel10"));
    auto *areaForm = new QFormLayout(area);
    LUQTA = valueLabel(area, "LUQTA", areaForm, QStringLiteral("Unit Quantity This Area:"));
    LTLH = valueLabel(area, "LTLH", areaForm, QStringLiteral("Total Labor Hours:"));
    LTLC = valueLabel(area, "LTLC", areaForm, QStringLiteral("Total Labor Cost:"));
    LTMC = valueLabel(area, "LTMC", areaForm, QStringLiteral("Total Material Cost:"));
    LTEC = valueLabel(area, "LTEC", areaForm, QStringLiteral("Total Equipment Cost:"));
    LTIC = valueLabel(area, "LTIC", areaForm, QStringLiteral("Total Item Cost:"));
    costs->addWidget(Panel10);
    text->addWidget(Panel7);
    body->addWidget(Panel1, 1);
    layout->addLayout(body, 1);

    Panel8 = new QWidget(this);
    Panel8->setObjectName(QStringLiteral("Panel8"));
    auto *bottom = new QHBoxLayout(Panel8);
    ScopesCaption = new QLabel(QStringLiteral("Scopes"), Panel8);
    ScopesCaption->setObjectName(QStringLiteral("ScopesCaption"));
    ScopesCaption->setToolTip(QStringLiteral("Select Scope to View Specs"));
    bottom->addWidget(ScopesCaption);
    auto *group = new QButtonGroup(this);
    for (int s = 1; s <= 9; ++s) {
        auto *rb = new QRadioButton(QString::number(s), Panel8);
        rb->setObjectName(QStringLiteral("RadioButton%1").arg(s));
        // The button group id, the Tag property and the scope number are all s, while the array
        // index is s - 1; scope 3 is ScopeButtons[2].
        rb->setProperty("Tag", s);
        group->addButton(rb, s);
        ScopeButtons[size_t(s - 1)] = rb;
        bottom->addWidget(rb);
        // Connected to clicked, which Qt emits for the user's clicks but not for setChecked. That
        // lets SetScope and FormShow tick a button without coming back here.
        connect(rb, &QRadioButton::clicked, this, [this, s] {
            if (!m_busy && ScopeButtons[size_t(s - 1)]->isChecked())
                SetScope(s);
        });
    }
    bottom->addStretch(1);
    CloseBtn = new QPushButton(QStringLiteral("&Close"), Panel8);
    CloseBtn->setObjectName(QStringLiteral("CloseBtn"));
    CloseBtn->setToolTip(QStringLiteral("Close Spec Information View"));
    bottom->addWidget(CloseBtn);
    layout->addWidget(Panel8);
    connect(CloseBtn, &QPushButton::clicked, this, &QDialog::accept);

    // Clips are played from the engine's private folder; the process's folder stays.
    Image->setTempFolder(PrivateOrTempDir());

    // Both database tables are opened from the folder of the loaded cost tables; the registry's
    // folder is a fallback, and a missing registry leaves it empty.
    m_gspecs = std::make_unique<orv::db::Table>(folderOf(CostRepsTable, DBRegistry ? DBRegistry->GetDatabaseDir() : QString()),
                                                QStringLiteral("GSpecs.db"));
    openTable(*m_gspecs, "GView:FormCreate:Open GSpecTable");
    m_specs = std::make_unique<orv::db::Table>(folderOf(CostItemsTable, DBRegistry ? DBRegistry->GetGMTDir() : QString()),
                                               QStringLiteral("items.db"));
    openTable(*m_specs, "GView:FormCreate:Open SpecTable");
    // The line items come from the claim's folder through a table object of the viewer's own, so
    // the lookups here do not move the cursor of another table object.
    m_repairs = std::make_unique<orv::db::Table>(GetClaimDir(), QStringLiteral("REPAIRS.DB"));
    AbortIfFailed(SafeOpen(m_repairs.get(), 999));

    // Index 2 is scope 3, which matches the initial value of m_scope; the two must be changed
    // together.
    ScopeButtons[2]->setChecked(true);
    m_helpContext = GetHelpTopic(QStringLiteral("VSS Spec Text View"));
}

// Clears the picture first, then closes the tables. Each close is wrapped separately so that a
// failure neither escapes the destructor nor keeps the remaining tables from being closed.
TGSpecViewer::~TGSpecViewer()
{
    Image->clear();
    for (auto *t : {m_gspecs.get(), m_specs.get(), m_repairs.get()})
        if (t)
            orv::IgnoringFailures([t] { t->close(); });
}

// Keeps the pointer without taking ownership, so the item must outlive its use here. Setting the
// same item again does no work, which means a change inside the item is not picked up this way. A
// null item is stored, but Refresh then returns early and the previous contents stay on screen.
void TGSpecViewer::SetRepToShow(TDBRepair *item)
{
    if (item == m_item)
        return;
    m_item = item;
    Refresh();
}

// Ignores the scope already shown and numbers outside 1 to 9, which would index past ScopeButtons.
// m_busy is saved and put back instead of being cleared, so a call before the first show leaves it
// true and FormShow still runs.
void TGSpecViewer::SetScope(int scope)
{
    if (scope == m_scope || scope < 1 || scope > 9)
        return;
    m_scope = scope;
    const bool busy = m_busy;
    m_busy = true;
    ScopeButtons[size_t(scope - 1)]->setChecked(true);
    m_busy = busy;
    Refresh();
}

// Also decides which form of caption title() builds. It does not refresh, so call it before
// SetRepToShow; otherwise the title bar keeps the old form until the next Refresh.
void TGSpecViewer::ShowScopeButtons(bool show)
{
    m_scopeButtonsShown = show;
    ScopesCaption->setVisible(show);
    for (QRadioButton *rb : ScopeButtons)
        rb->setVisible(show);
}

// Hides one of the two panels and shows the other. The source panel sits inside Panel1, so it
// disappears with the text in the graphic view.
void TGSpecViewer::SetGraphicView(bool graphic)
{
    Panel1->setVisible(!graphic);
    Panel4->setVisible(graphic);
}

void TGSpecViewer::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // m_busy is true only until the first FormShow has finished, so showing the dialog again keeps
    // the scope the user chose.
    if (m_busy)
        FormShow();
}

void TGSpecViewer::FormShow()
{
    DisableSystemClose(this);
    Image->replay();
    // Scope 2 is used when no scope has a line item in the current area. Otherwise the lowest one
    // wins: with rows for scopes 4 and 7, the loop stops at 4.
    int scope = 2;
    if (m_item)
        for (int s = 1; s <= 9; ++s)
            if (currentAreaRow(s)) {
                scope = s;
                break;
            }
    // Set directly and not through SetScope, which returns without a refresh when the scope is
    // unchanged. The refresh is needed here in either case.
    m_scope = scope;
    ScopeButtons[size_t(scope - 1)]->setChecked(true);
    Refresh();
    if (m_scopeButtonsShown)
        ScopeButtons[size_t(scope - 1)]->setFocus();
    // Cleared last, so that clicks on the scope buttons take effect only once the first contents
    // are in place.
    m_busy = false;
}

// Looks for the item in the current area under the given scope and, on success, leaves m_repairs
// on that row. The caller must read its fields before another lookup moves the cursor.
bool TGSpecViewer::currentAreaRow(int scope)
{
    if (!m_item || !m_repairs || !m_repairs->active())
        return false;
    return m_repairs->locate(QStringLiteral("Unique;Area;Scope"), {m_item->Unique, currentAreaId(), scope});
}

// Needs a non-null m_item, which Refresh checks before calling. With scope buttons the caption
// depends on the scope; without them it is made from the item's name and the names of its
// ancestors in the outline.
QString TGSpecViewer::title() const
{
    if (m_scopeButtonsShown) {
        QString caption;
        GetScopeItemCaption(m_item, m_scope, m_item->TreeIndex, caption);
        return caption;
    }
    QString name = m_item->Name;
    // A missing outline or node gives an empty name instead of a null access.
    auto nameAt = [](int index) {
        const TDBRepair *node = CostDbOutline ? CostDbOutline->Repair(index) : nullptr;
        return node ? node->Name : QString();
    };
    const int parent = CostDbOutline ? CostDbOutline->ParentIndex(m_item->TreeIndex) : 0;
    // The option bits say which ancestor names to append. At level 2, bit 0x01 adds the parent. At
    // level 3, bit 0x80 adds the parent and bit 0x01 the grandparent, so Options 0x81 gives "name
    // parent grandparent".
    if (m_item->Level == 2 && (m_item->Options & 0x01)) {
        name += QLatin1Char(' ') + nameAt(parent);
    } else if (m_item->Level == 3) {
        if (m_item->Options & 0x80)
            name += QLatin1Char(' ') + nameAt(parent);
        if (m_item->Options & 0x01)
            name += QLatin1Char(' ') + nameAt(CostDbOutline ? CostDbOutline->ParentIndex(parent) : 0);
    }
    return name;
}

void TGSpecViewer::Refresh()
{
    if (!m_item)
        return;
    const int s = m_scope;
    Panel9->setText(title());

    QByteArray graphic;
    // Falls back to graphic record 1 when the item's own record is not found. If that is absent
    // too, the byte array stays empty and is still passed on, so the view is given new data for
    // every item.
    if (m_gspecs->locate(QStringLiteral("UniqueTransaction"), {m_item->GSpecID})
        || m_gspecs->locate(QStringLiteral("UniqueTransaction"), {1}))
        graphic = m_gspecs->fieldByName(QStringLiteral("ImageData"))->asBytes();
    Image->setData(graphic);

    if (m_specs->locate(QStringLiteral("Unique;Scope"), {m_item->Unique, s}))
        TSpecDisplay->setPlainText(m_specs->fieldByName(QStringLiteral("Tspec"))->asString());
    else
        TSpecDisplay->setPlainText(QLatin1String(kNoWriteUp));

    const double material = m_item->GetMaterialCost(s), equipment = m_item->GetEquipmentCost(s);
    const double labor = m_item->GetLaborCost(s), umh = m_item->GetUMH(s);
    auto text = [](int decimals, double v) { return FloatToText(8, decimals, v); };
    Lmuc->setText(text(2, material));
    Leuc->setText(text(2, equipment));
    Lluc->setText(text(2, labor));
    Ltuc->setText(text(2, material + equipment + labor));
    LCrewRate->setText(text(2, RoundPlaces(GetFactoredCrewRate(m_item->GetCrew(s)), 2)));
    LUMH->setText(text(4, umh));
    LLuc2->setText(text(2, labor));
    // Units per man-hour is the inverse of man-hours per unit: 0.25 gives 4.0000. Zero man-hours
    // shows 0 and avoids the division.
    LMHPU->setText(text(4, umh == 0 ? 0 : 1 / umh));
    lsource->setText(GetCatalogVendor(m_item->GetBook(s)));
    lmake->setText(m_item->GetMake(s));
    lmodel->setText(m_item->GetModel(s));

    // The quantity is read from the row currentAreaRow has just found; no other lookup on
    // m_repairs may come between.
    if (currentAreaRow(s)) {
        const double q = m_repairs->fieldByName(QStringLiteral("Quantity"))->asFloat();
        // Each amount is rounded before the sum, so the total equals the lines shown above it.
        // With quantity 12, labor 1.333 and material 0.504 the lines are 16.00 and 6.05 and the
        // total 22.05, where the unrounded sum would show 22.04.
        const double l = RoundPlaces(labor * q, 2), m = RoundPlaces(material * q, 2), e = RoundPlaces(equipment * q, 2);
        LUQTA->setText(text(2, RoundPlaces(q, 2)));
        LTLH->setText(text(2, RoundPlaces(umh * q, 2)));
        LTLC->setText(text(2, l));
        LTMC->setText(text(2, m));
        LTEC->setText(text(2, e));
        LTIC->setText(text(2, l + m + e));
        Panel10->setFixedHeight(kAreaPanelHeight);
        Panel10->show();
    } else {
        Panel10->setFixedHeight(0);
        Panel10->hide();
        if (m_repairs->active())
            m_repairs->first();
    }
}

// Returns at once for a null item. The viewer lives on the stack, so its tables are closed when
// the modal run ends, and a failure to open them leaves through the constructor before anything is
// shown.
void ShowSpecViewer(QWidget *owner, TDBRepair *item, int scope, bool showScopeButtons, bool showSourcePanel)
{
    if (!item)
        return;
    TGSpecViewer viewer(owner);
    if (showScopeButtons) {
        viewer.setWindowTitle(QStringLiteral("Item Specification"));
        viewer.SetGraphicView(false);
        viewer.Panel3->setVisible(showSourcePanel);
    } else {
        viewer.setWindowFlag(Qt::WindowMaximizeButtonHint, true);
        viewer.setSizeGripEnabled(true);
        viewer.SetGraphicView(true);
    }
    // Must come before SetRepToShow, whose refresh builds the title according to this setting.
    viewer.ShowScopeButtons(showScopeButtons);
    viewer.SetRepToShow(item);
    if (scope >= 1 && scope <= 9)
        viewer.SetScope(scope);
    orv::controls::ShowModal(viewer);
}
