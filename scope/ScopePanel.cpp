// The scope sheet's line-item panel grid: the building and the contents record panel that
// edit the current line item, the grid that shows one panel per line item in Manual mode,
// and the rules that follow the current row (paid and Dataware items, the contents split,
// the Quenley brand's unit and condition edits, the override marks).
#include "scope/Fpvss.h"

#include "appcore/Edition.h"
#include "controls/DBShadow.h"
#include "controls/taDBMRO.h"
#include "estimate/DepreciationRules.h"
#include "foundation/Kvwdata.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataSource.h"
#include "platform/dataui/FieldLink.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QVBoxLayout>

using orv::controls::TDBShadowEdit;
using orv::controls::TDBShadowMemo;
using orv::controls::TtaDBMRO;
using orv::dataui::FieldLink;
using orv::Quietly;

namespace {

// Heights of the record panels: the designed one shows the item, its notes and the
// condition; with mold tracking the row of the break-out quantity shows as well.
constexpr int kPanelHeight = 74;
// The break-out controls stand at y 78 and are 21 high, so they end at 99: inside this height but
// wholly below the 74 of the ordinary panel. The bottom area is a few pixels higher than its panel
// in both cases, 78 for 74 and 110 for 105, so the two pairs must change together.
constexpr int kMoldPanelHeight = 105;
constexpr int kBottomHeight = 78;
constexpr int kMoldBottomHeight = 110;
constexpr int kTitleHeight = 18;

// A table without the named field reads as false, so callers can ask for a flag without knowing
// whether the table carries it.
bool rowFlag(orv::db::DataSet *t, const char *name)
{
    bool on = false;
    orv::IgnoringFailures([&] {
        if (const orv::db::Field *f = t->findField(QLatin1String(name)))
            on = f->asBoolean();
    });
    return on;
}

FieldLink *linkOf(QWidget *control)
{
    // Looks among the direct children only, so a link is found when it is parented to the control
    // itself. A control that has not been linked yet gives null.
    return control->findChild<FieldLink *>(QString(), Qt::FindDirectChildrenOnly);
}

// Editable with window colour, or read-only with button-face colour.
void setEditable(QWidget *control, bool editable)
{
    // The link decides whether the field can be edited and the palette only shows it. On a control
    // without a link just the colour changes, so linking has to come before this call.
    if (FieldLink *link = linkOf(control))
        link->setReadOnly(!editable);
    QPalette pal = control->palette();
    pal.setColor(QPalette::Base, QApplication::palette().color(editable ? QPalette::Base : QPalette::Button));
    control->setPalette(pal);
}

// The estimate's mold tracking switch and break-out name.
bool trackMold()
{
    // Without an open estimate, or without the field, mold tracking counts as off; breakOutName
    // gives an empty name in the same cases.
    bool on = false;
    orv::IgnoringFailures([&] {
        if (EstimateTable && EstimateTable->active())
            if (const orv::db::Field *f = EstimateTable->findField(QStringLiteral("TrackMold")))
                on = f->asBoolean();
    });
    return on;
}
QString breakOutName()
{
    QString name;
    orv::IgnoringFailures([&] {
        if (EstimateTable && EstimateTable->active())
            if (const orv::db::Field *f = EstimateTable->findField(QStringLiteral("ClmBrkOut")))
                name = f->asString();
    });
    return name;
}

// Hands the record keys typed in a panel's controls to the panel grid (Insert stays the
// form's: it moves the focus to "Done" and Manual mode appends on its release), and
// gives the contents panel's mold edit its double click.
class TRecordPanelKeys : public QObject {
public:
    explicit TRecordPanelKeys(TScopeSheet *sheet) : QObject(sheet), m_sheet(sheet) {}

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress) {
            auto *press = static_cast<QKeyEvent *>(event);
            // The key goes to the panel grid in a local variable, which reads 0 afterwards if the
            // grid has used it. The event is then stopped; any other value lets the control handle
            // the key as usual.
            int key = press->key();
            if (key == Qt::Key_Insert || !watched->isWidgetType())
                return false;
            orv::Quietly([&] { m_sheet->MRO->HandleFormKey(static_cast<QWidget *>(watched), key, press->modifiers()); });
            return key == 0;
        }
        if (watched == m_sheet->cmoldquant && event->type() == QEvent::MouseButtonDblClick) {
            orv::Quietly([&] { m_sheet->cmoldquantDblClick(); });
            return true;
        }
        return false;
    }

private:
    TScopeSheet *m_sheet;
};

} // namespace

void TScopeSheet::buildRecordPanels()
{
    // Set before any control is made, because the condition controls are shown or hidden by it at
    // the end of this function.
    QuenleyBrand = InstallationBrand == BrandQuenley;
    auto *bottom = new QVBoxLayout(pnMainBottom);
    bottom->setContentsMargins(0, 0, 0, 0);
    MRO = new TtaDBMRO(pnMainBottom);
    MRO->setObjectName(QStringLiteral("MRO"));
    // The bottom area's layout sizes the grid; the grid does not size itself.
    MRO->SetAutoHeight(false);
    MRO->SetAutoWidth(false);
    MRO->SetAutoTitleHeight(false);
    MRO->SetReadOnly(false);
    MRO->SetOptions(orv::controls::dgEditing | orv::controls::dgConfirmDelete | orv::controls::dgCancelOnExit);
    bottom->addWidget(MRO);
    // The panel grid's popup menu, given while the area has line items.
    PopupMenu1 = new QMenu(this);
    PopupMenu1->setObjectName(QStringLiteral("PopupMenu1"));
    Override2 = PopupMenu1->addAction(QStringLiteral("Override"));
    Override2->setObjectName(QStringLiteral("Override2"));
    Delete1 = PopupMenu1->addAction(QStringLiteral("Delete"));
    Delete1->setObjectName(QStringLiteral("Delete1"));
    SaveinMiniDB1 = PopupMenu1->addAction(QStringLiteral("Save in Mini DB"));
    SaveinMiniDB1->setObjectName(QStringLiteral("SaveinMiniDB1"));
    connect(Override2, &QAction::triggered, this, [this] { orv::Quietly([&] { SpeedButton6Click(); }); });
    connect(Delete1, &QAction::triggered, this, [this] { orv::Quietly([&] { Delete1Click(); }); });
    connect(SaveinMiniDB1, &QAction::triggered, this, [this] { orv::Quietly([&] { SaveinMiniDB1Click(); }); });
    // The request signal is sent only under the custom menu policy, so this keeps the menu away
    // until BindRecordPanel finds line items and switches the policy.
    MRO->setContextMenuPolicy(Qt::NoContextMenu);
    connect(MRO, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &pos) { PopupMenu1->popup(MRO->viewport()->mapToGlobal(pos)); });

    // Both record panels and both titles are made here at the same designed size; the titles are
    // cut down to their own height afterwards. Positions in this function are designed units,
    // turned into screen units by the scaling helpers.
    auto panel = [this](const char *name) {
        auto *p = new QFrame(pnMainBottom);
        p->setObjectName(QLatin1String(name));
        p->setAutoFillBackground(true);
        p->resize(ScaledSize(820, kPanelHeight));
        return p;
    };
    auto place = [](QWidget *w, int x, int y, int width, int height = 21) {
        PlaceScaled(w, x, y, width, height);
        return w;
    };
    auto edit = [&](QFrame *p, const char *name, int x, int y, int width) {
        auto *e = new QLineEdit(p);
        e->setObjectName(QLatin1String(name));
        place(e, x, y, width);
        return e;
    };
    // The shadow text is the prompt given to the control, such as "Enter Make"; the memo helper
    // takes a null pointer where no prompt is wanted, as for ENotes.
    auto shadowEdit = [&](QFrame *p, const char *name, const char *shadow, int x, int y, int width) {
        auto *e = new TDBShadowEdit(p);
        e->setObjectName(QLatin1String(name));
        e->SetShadowText(QLatin1String(shadow));
        place(e, x, y, width);
        return e;
    };
    auto memo = [&](QFrame *p, const char *name, const char *shadow, int x, int y, int width, int height) {
        auto *m = new TDBShadowMemo(p);
        m->setObjectName(QLatin1String(name));
        if (shadow)
            m->SetShadowText(QLatin1String(shadow));
        place(m, x, y, width, height);
        return m;
    };
    auto label = [&](QFrame *p, const char *caption, int x, int y, int width) {
        auto *l = new QLabel(QLatin1String(caption), p);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        place(l, x, y, width);
        return l;
    };
    auto button = [&](QFrame *p, const char *name, const char *caption, int x, int y) {
        auto *b = new QPushButton(QLatin1String(caption), p);
        b->setObjectName(QLatin1String(name));
        place(b, x, y, 64, 22);
        return b;
    };
    // The list offers the conditions 1 to 10 as text, the same for both panels.
    auto condition = [&](QFrame *p, const char *name, int x, int y) {
        auto *c = new QComboBox(p);
        c->setObjectName(QLatin1String(name));
        for (int i = 1; i <= 10; ++i)
            c->addItem(QString::number(i));
        place(c, x, y, 56);
        return c;
    };

    // Building panel: quantity, unit, description with its notes below, unit cost and
    // the three values, the walls, height and depreciation percent, condition, mold.
    BuildingMRO = panel("BuildingMRO");
    EQuant = edit(BuildingMRO, "EQuant", 2, 2, 62);
    euom = edit(BuildingMRO, "euom", 66, 2, 32);
    Erep = memo(BuildingMRO, "Erep", "Enter Repair Item", 100, 2, 330, 40);
    EUC = edit(BuildingMRO, "EUC", 434, 2, 70);
    ERCV = edit(BuildingMRO, "ERCV", 506, 2, 76);
    EDep = edit(BuildingMRO, "EDep", 584, 2, 70);
    EACV = edit(BuildingMRO, "EACV", 656, 2, 76);
    SpeedButton6 = button(BuildingMRO, "SpeedButton6", "Override", 736, 1);
    label(BuildingMRO, "Area %:", 0, 26, 48);
    EWalls = new QComboBox(BuildingMRO);
    EWalls->setObjectName(QStringLiteral("EWalls"));
    EWalls->setEditable(true);
    EWalls->addItems({QStringLiteral("100.0"), QStringLiteral("75.0"), QStringLiteral("50.0"), QStringLiteral("25.0")});
    place(EWalls, 50, 26, 48);
    label(BuildingMRO, "Height:", 434, 26, 44);
    // The height list is filled afresh each time it drops down: the area's height may have
    // changed since the sheet was shown.
    auto *height = new TDropDownComboBox(BuildingMRO);
    height->OnDropDown = [this] { orv::Quietly([&] { EHeightDropDown(); }); };
    EHeight = height;
    EHeight->setObjectName(QStringLiteral("EHeight"));
    EHeight->setEditable(true);
    place(EHeight, 480, 26, 60);
    label(BuildingMRO, "DEP%:", 544, 26, 40);
    EDeprPercent = edit(BuildingMRO, "EDeprPercent", 586, 26, 50);
    ENotes = memo(BuildingMRO, "ENotes", nullptr, 100, 44, 330, 28);
    LCondition = label(BuildingMRO, "Condition:", 434, 50, 60);
    dbcbCondition = condition(BuildingMRO, "dbcbCondition", 496, 50);
    // This row starts at y 78, below the ordinary panel height of 74. It comes into view only when
    // ShowRecordPanels enlarges the panel for mold tracking.
    LBreakOut = label(BuildingMRO, "BreakOut:", 2, 78, 96);
    MoldQuant = edit(BuildingMRO, "MoldQuant", 100, 78, 62);
    DBEdit1 = edit(BuildingMRO, "DBEdit1", 164, 78, 32);

    // Contents panel: quantity, unit, description with its notes below, age, unit cost
    // and the three values; make, model and serial; sales tax and depreciation percent.
    ContentsMRO = panel("ContentsMRO");
    ecquant = edit(ContentsMRO, "ecquant", 2, 2, 52);
    ecuom = edit(ContentsMRO, "ecuom", 56, 2, 32);
    ECrep = memo(ContentsMRO, "ECrep", "Enter Contents Item", 90, 2, 300, 40);
    ecage = shadowEdit(ContentsMRO, "ecage", "Age", 394, 2, 40);
    ecuc = edit(ContentsMRO, "ecuc", 436, 2, 70);
    ecrcv = edit(ContentsMRO, "ecrcv", 508, 2, 76);
    ecdep = edit(ContentsMRO, "ecdep", 586, 2, 70);
    ecacv = edit(ContentsMRO, "ecacv", 658, 2, 76);
    Btn_CntOver = button(ContentsMRO, "Btn_CntOver", "Override", 738, 1);
    LConditionC = label(ContentsMRO, "Condition:", 2, 26, 86);
    ecmake = shadowEdit(ContentsMRO, "ecmake", "Enter Make", 394, 26, 112);
    ecmodel = shadowEdit(ContentsMRO, "ecmodel", "Enter Model", 508, 26, 108);
    DBShadowEdit1 = shadowEdit(ContentsMRO, "DBShadowEdit1", "Enter Serial #", 618, 26, 116);
    Btn_CntSplit = button(ContentsMRO, "Btn_CntSplit", "Split", 738, 25);
    ecnotes = memo(ContentsMRO, "ecnotes", "Enter Comments/Notes", 90, 44, 300, 28);
    dbcbConditionC = condition(ContentsMRO, "dbcbConditionC", 2, 50);
    label(ContentsMRO, "Sales Tax %:", 394, 50, 66);
    EST = edit(ContentsMRO, "EST", 462, 50, 40);
    label(ContentsMRO, "DEP%:", 504, 50, 36);
    ecdepp = edit(ContentsMRO, "ecdepp", 542, 50, 44);
    LBreakOutC = label(ContentsMRO, "BreakOut:", 2, 78, 86);
    cmoldquant = edit(ContentsMRO, "cmoldquant", 90, 78, 52);
    DBEdit3 = edit(ContentsMRO, "DBEdit3", 144, 78, 32);

    // Title panels of Manual mode.
    auto title = [&](const char *name, std::initializer_list<std::pair<const char *, QRect>> captions) {
        QFrame *t = panel(name);
        t->resize(ScaledSize(820, kTitleHeight));
        t->setFrameShape(QFrame::Panel);
        // Only the x and width of each rectangle are used; the top edge and height come from the
        // title height, so the zeros in the tables below have no effect.
        for (const auto &[caption, at] : captions) {
            auto *l = new QLabel(QLatin1String(caption), t);
            PlaceScaled(l, at.x(), 1, at.width(), kTitleHeight - 2);
        }
        t->hide();
        return t;
    };
    // Each caption repeats the x of the field it heads, so "RCV" at 506 with width 76 stands over
    // ERCV at the same place. A field moved in the panel needs its caption moved as well.
    BuildingTitle = title("BuildingTitle", {{"Quantity", {2, 0, 62, 0}}, {"Unit", {66, 0, 32, 0}},
                                            {"Estimate Item Description", {100, 0, 330, 0}}, {"Unit Cost", {434, 0, 70, 0}},
                                            {"RCV", {506, 0, 76, 0}}, {"Depreciation", {584, 0, 72, 0}}, {"ACV", {656, 0, 76, 0}}});
    ContentsTitle = title("ContentsTitle", {{"Qty", {2, 0, 52, 0}}, {"Unit", {56, 0, 32, 0}},
                                            {"Inventory Item Description", {90, 0, 300, 0}}, {"Age", {394, 0, 40, 0}},
                                            {"Unit Cost", {436, 0, 70, 0}}, {"RCV", {508, 0, 76, 0}},
                                            {"Depreciation", {586, 0, 72, 0}}, {"ACV", {658, 0, 76, 0}}});
    for (QLabel *l : {LCondition, LConditionC})
        l->setVisible(QuenleyBrand);
    for (QComboBox *c : {dbcbCondition, dbcbConditionC})
        c->setVisible(QuenleyBrand);
    ContentsMRO->hide();
    // A first choice so that the grid has a panel from the start; ShowRecordPanels sets it again
    // for the estimate.
    MRO->SetRecordPanel(IsNotContentsEstimate() ? BuildingMRO : ContentsMRO);
}

void TScopeSheet::linkRecordPanels()
{
    using namespace orv::dataui;
    // Ties a handler of the sheet to the moment a linked field is left. The link is the sender and
    // the sheet the receiver, so the connection ends when either is destroyed.
    auto exit = [this](FieldLink *link, void (TScopeSheet::*handler)()) {
        connect(link, &FieldLink::exited, this, [this, handler] { Quietly([&] { (this->*handler)(); }); });
    };
    // Binds the building and the contents control of one field in one call, so both panels edit
    // the same column and share one exit handler. A null handler suits the fields that are only
    // displayed.
    auto edits = [&](std::initializer_list<QLineEdit *> controls, const char *field, void (TScopeSheet::*handler)()) {
        for (QLineEdit *e : controls) {
            FieldLink *link = linkLineEdit(e, DSVSSItem, QLatin1String(field));
            if (handler)
                exit(link, handler);
        }
    };
    // Works through the common binding interface, so the shadow edits and the memos can share it,
    // and returns the link for a caller that wants an exit handler.
    auto shadow = [&](orv::controls::ShadowBinding *control, const char *field) {
        control->SetDataSource(DSVSSItem);
        control->SetDataField(QLatin1String(field));
        return control->fieldLink();
    };
    edits({EQuant, ecquant}, "Quantity", &TScopeSheet::EQuantExit);
    // DBEdit1 and DBEdit3 repeat the item's unit beside the break-out quantity. They share this
    // binding but are made read-only below.
    edits({euom, ecuom, DBEdit1, DBEdit3}, "UOM", &TScopeSheet::euomExit);
    edits({EUC, ecuc}, "UCTotal", &TScopeSheet::EUCExit);
    edits({EDeprPercent, ecdepp}, "DepreciationPercent", &TScopeSheet::EDeprPercentExit);
    // The sales tax percent uses the exit handler of the depreciation percent, so a change to that
    // handler affects both fields.
    edits({EST}, "STPercent", &TScopeSheet::EDeprPercentExit);
    edits({MoldQuant, cmoldquant}, "MQuantity", &TScopeSheet::MoldQuantExit);
    edits({ERCV, ecrcv}, "RCV", nullptr);
    edits({EDep, ecdep}, "Depreciation", nullptr);
    edits({EACV, ecacv}, "ACV", nullptr);
    // Must follow the bindings above: setEditable reaches a control through its link, and before
    // linking it would change the colour and leave the field editable.
    for (QLineEdit *e : {ERCV, EDep, EACV, ecrcv, ecdep, ecacv, DBEdit1, DBEdit3})
        setEditable(e, false);
    // textEdited is sent for the user's typing and not for text set by the program, so showing
    // another record does not count as a change of the unit cost.
    for (QLineEdit *e : {EUC, ecuc})
        connect(e, &QLineEdit::textEdited, this, [this] { EUCChange(); });
    // The cast is valid because buildRecordPanels made ecage as a TDBShadowEdit.
    exit(shadow(static_cast<TDBShadowEdit *>(ecage), "Age"), &TScopeSheet::ecageExit);
    shadow(Erep, "Name");
    shadow(ECrep, "Name");
    shadow(ENotes, "Notes");
    shadow(ecnotes, "Notes");
    shadow(ecmake, "Make");
    shadow(ecmodel, "Model");
    shadow(DBShadowEdit1, "Serial");
    linkComboBox(dbcbCondition, DSVSSItem, QStringLiteral("Condition"));
    linkComboBox(dbcbConditionC, DSVSSItem, QStringLiteral("Condition"));
    FieldLink *walls = linkComboBox(EWalls, DSVSSItem, QStringLiteral("Walls"));
    exit(walls, &TScopeSheet::EWallsExit);
    // The text also changes when the link puts a record's value into the box. The showing test
    // passes over those changes, so EWallsChange is left with the ones made by typing or choosing;
    // the height box below works the same way.
    connect(EWalls, &QComboBox::currentTextChanged, this, [this, walls](const QString &text) {
        if (!walls->showing())
            Quietly([&] { EWallsChange(text); });
    });
    FieldLink *height = linkComboBox(EHeight, DSVSSItem, QStringLiteral("Height"));
    exit(height, &TScopeSheet::EHeightExit);
    connect(EHeight, &QComboBox::currentTextChanged, this, [this, height](const QString &text) {
        if (!height->showing())
            Quietly([&] { EHeightChange(text); });
    });
    // Qt runs the filter installed last first. The key filter added below therefore sees the keys
    // of MoldQuant before the sheet does, and a key it stops does not reach the sheet's own
    // filter.
    MoldQuant->installEventFilter(this);
    auto *keys = new TRecordPanelKeys(this);
    // The search goes through every depth, which brings in the inner line edits of the combo boxes
    // that receive the typing. Controls added to a panel after this point would not get the
    // filter.
    for (QFrame *p : {BuildingMRO, ContentsMRO})
        for (QWidget *w : p->findChildren<QWidget *>())
            w->installEventFilter(keys);
    connect(SpeedButton6, &QPushButton::clicked, this, [this] { SpeedButton6Click(); });
    connect(Btn_CntOver, &QPushButton::clicked, this, [this] { SpeedButton6Click(); });
    connect(Btn_CntSplit, &QPushButton::clicked, this, [this] { orv::Quietly([&] { Btn_CntSplitClick(); }); });
}

QFrame *TScopeSheet::ShownRecordPanel() const
{
    return IsBuildingEstimate ? BuildingMRO : ContentsMRO;
}

// The field that gets the focus when line items first appear and when an override starts. A
// building item starts at its quantity; a contents item starts at its description, or at its
// quantity under the Quenley brand.
QWidget *TScopeSheet::QuantityFocusEdit() const
{
    if (IsBuildingEstimate)
        return EQuant;
    return QuenleyBrand ? static_cast<QWidget *>(ecquant) : static_cast<QWidget *>(ECrep);
}

void TScopeSheet::ShowRecordPanels()
{
    const bool mold = trackMold();
    // Enlarges the bottom area and both panels together, keeping the panels' widths. Nothing here
    // shrinks them again when tracking is off. The label takes at most eight characters of the
    // name, so "Containment" would read "Containm:".
    if (!m_globalMode && mold) {
        pnMainBottom->setFixedHeight(ScaleY(kMoldBottomHeight));
        for (QFrame *p : {BuildingMRO, ContentsMRO})
            p->resize(p->width(), ScaleY(kMoldPanelHeight));
        (IsBuildingEstimate ? LBreakOut : LBreakOutC)->setText(breakOutName().left(8) + QLatin1Char(':'));
    }
    for (QWidget *w : {static_cast<QWidget *>(LBreakOut), static_cast<QWidget *>(LBreakOutC),
                       static_cast<QWidget *>(MoldQuant), static_cast<QWidget *>(cmoldquant),
                       static_cast<QWidget *>(DBEdit1), static_cast<QWidget *>(DBEdit3)})
        w->setEnabled(mold);
    // The break-out row lies below the panel's height without mold tracking.
    for (QWidget *w : {static_cast<QWidget *>(LBreakOut), static_cast<QWidget *>(LBreakOutC),
                       static_cast<QWidget *>(MoldQuant), static_cast<QWidget *>(DBEdit1)})
        w->setVisible(mold);
    cmoldquant->setVisible(mold);
    DBEdit3->setVisible(mold);
    BuildingMRO->setVisible(IsBuildingEstimate);
    ContentsMRO->setVisible(!IsBuildingEstimate);
    // The grid gets its panel after the heights and visibility are settled, and the layout is
    // brought up to date last so that it works from the final sizes.
    MRO->SetRecordPanel(ShownRecordPanel());
    MRO->UpdateLayout();
}

void TScopeSheet::LayRecordPanels(int mode)
{
    using namespace orv::controls;
    QFrame *title = IsNotContentsEstimate() ? BuildingTitle : ContentsTitle;
    QFrame *shown = ShownRecordPanel();
    if (mode == vmManual) {
        // A fixed height sets both the minimum and the maximum, so both have to be released before
        // the area can grow to hold several panels.
        pnMainBottom->setMinimumHeight(0);
        pnMainBottom->setMaximumHeight(QWIDGETSIZE_MAX);
        MRO->SetTitlePanel(title);
        // The title and insert bits are added to the options already set and taken out again in
        // the other branch, so the rest of the options given in buildRecordPanels survive a change
        // of mode.
        MRO->SetOptions(MRO->Options() | dgTitles);
        MRO->SetKeyOptions(MRO->KeyOptions() | dgAllowInsert);
        shown->setFrameShape(QFrame::Box);
        title->show();
    } else {
        MRO->SetOptions(MRO->Options() & ~dgTitles);
        MRO->SetTitlePanel(nullptr);
        MRO->SetKeyOptions(MRO->KeyOptions() & ~dgAllowInsert);
        shown->setFrameShape(QFrame::NoFrame);
        // Both titles are hidden whichever was in use, so none is left showing if the kind of
        // estimate has changed since Manual mode.
        BuildingTitle->hide();
        ContentsTitle->hide();
        // Fixed heights belong to the grid mode outside global mode. Mold tracking takes 110 units
        // for any brand; without it the area takes 78, except under the Quenley brand, where its
        // height is left as it is.
        if (mode == vmVSS && !m_globalMode) {
            if (trackMold())
                pnMainBottom->setFixedHeight(ScaleY(kMoldBottomHeight));
            else if (!QuenleyBrand)
                pnMainBottom->setFixedHeight(ScaleY(kBottomHeight));
            for (QLabel *l : {LCondition, LConditionC})
                l->setVisible(QuenleyBrand);
            for (QComboBox *c : {dbcbCondition, dbcbConditionC})
                c->setVisible(QuenleyBrand);
        }
    }
    MRO->UpdateLayout();
}

void TScopeSheet::BindRecordPanel(bool rows)
{
    QFrame *shown = ShownRecordPanel();
    // Without line items the grid is cut off from the data source before it is hidden, and the
    // menu policy goes back to none, so no menu can open for a row that does not exist.
    if (!rows) {
        MRO->setContextMenuPolicy(Qt::NoContextMenu);
        MRO->SetDataSource(nullptr);
        MRO->hide();
        shown->hide();
        return;
    }
    // The source is set only when it differs, so repeated calls for the same table do not bind the
    // grid again.
    if (MRO->DataSource() != DSVSSItem)
        MRO->SetDataSource(DSVSSItem);
    MRO->setContextMenuPolicy(Qt::CustomContextMenu);
    MRO->show();
    MRO->setEnabled(true);
    shown->show();
    MRO->UpdateLayout();
    // The focus is moved once for each time FirstRow is set, so later calls leave the user in the
    // field being edited.
    if (FirstRow) {
        FirstRow = false;
        QuantityFocusEdit()->setFocus();
    }
}

void TScopeSheet::MarkOverriddenFields()
{
    // The order here must match the marks below: quantity, depreciation percent, unit cost. The
    // two lists are joined by position alone.
    const std::array<std::pair<QWidget *, QWidget *>, 3> pairs{
        {{EQuant, ecquant}, {EDeprPercent, ecdepp}, {EUC, ecuc}}};
    // The old marks go first, before the early returns, so an empty table or a custom item does
    // not keep the red of the row shown before it.
    for (const auto &[building, contents] : pairs)
        for (QWidget *e : {building, contents})
            e->setStyleSheet(QString());
    orv::db::Table *t = vssItemTable;
    if (!t->active() || t->isEmpty())
        return;
    orv::IgnoringFailures([&] {
        if (IsCustomLineItem(t))
            return;
        const QString red = QStringLiteral("color: red");
        const bool marks[] = {IsQuantityOverridden(t), IsDepreciationOverridden(t), IsUnitCostOverridden(t)};
        // Both controls of a pair are marked, the hidden panel's too, so the marks do not depend
        // on which panel is showing.
        for (size_t i = 0; i < pairs.size(); ++i)
            if (marks[i]) {
                pairs[i].first->setStyleSheet(red);
                pairs[i].second->setStyleSheet(red);
            }
    });
}

void TScopeSheet::MRORowChanged()
{
    orv::db::Table *t = vssItemTable;
    if (!t->active() || t->isEmpty())
        return;
    // These defaults stand when the row cannot supply the values: the item counts as not custom,
    // and a unit code of 0 keeps the Split button off.
    bool custom = false;
    int uomCode = 0;
    orv::IgnoringFailures([&] {
        custom = IsCustomLineItem(t);
        if (const orv::db::Field *f = t->findField(QStringLiteral("UOMCode")))
            uomCode = f->asInteger();
    });
    const bool contents = !IsBuildingEstimate;
    // A contents item can be split when it is not custom and its unit code is 7 or 33. A paid item
    // loses the button again further down, so this line has to run before that check.
    Btn_CntSplit->setEnabled(contents && !custom && (uomCode == 7 || uomCode == 33));
    if (QuenleyBrand)
        setEditable(IsBuildingEstimate ? euom : ecuom, custom);
    if (!contents)
        return;
    // The fields whose editing depends on the row. The RCV, depreciation and ACV values are left
    // out because linkRecordPanels has already made them read-only.
    const std::initializer_list<QWidget *> edits = {ECrep, ecquant, ecuom, ecage, ecuc, ecnotes,
                                                    EST, ecdepp, ecmake, ecmodel, DBShadowEdit1};
    // A paid contents item stays as it was paid.
    if (rowFlag(t, "ItemPaid")) {
        for (QWidget *e : edits)
            setEditable(e, false);
        Btn_CntSplit->setEnabled(false);
        return;
    }
    // Everything is opened again before the Dataware fields are closed, since the row shown before
    // may have been paid or a Dataware item and its locks would otherwise stay.
    for (QWidget *e : edits)
        setEditable(e, true);
    // A Dataware item keeps its priced description, unit, unit cost, make and model.
    if (rowFlag(t, "isDTI"))
        for (QWidget *e : {static_cast<QWidget *>(ECrep), static_cast<QWidget *>(ecuom), static_cast<QWidget *>(ecuc),
                           static_cast<QWidget *>(ecmake), static_cast<QWidget *>(ecmodel)})
            setEditable(e, false);
}

// Both Override buttons and the popup menu's Override entry arrive here. The focus goes to the
// item's first field before the override starts, so it does not stay on the button.
void TScopeSheet::SpeedButton6Click()
{
    QuantityFocusEdit()->setFocus();
    Override1Click();
}
