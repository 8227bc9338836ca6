/*
 * Adds, updates or deletes one catalogue line item in many areas of the estimate at once. A
 * temporary table, greps.db, holds a single template row that stays in edit state while the dialog
 * is open; writeControls and readControls move values between it and the controls, and
 * TotalLineItem computes it. An operation goes through forSelectedAreas, which posts the template,
 * puts the shared area table on each selected area and runs a callback on the claim's line items.
 * If a row changed, the estimate is rebuilt and retotalled, after which the recap and the area
 * list are redrawn. m_loading marks changes made by code, so that only the user's edits count as
 * changed components.
 */
#include "lineitems/GlobalEdit.h"

#include "lineitems/GlobalEditDialogs.h"

#include "appcore/Edition.h"
#include "calculators/Mtlandm.h"
#include "controls/ModalRunner.h"
#include "controls/VZStGrid.h"
#include "estimate/AreaTable.h"
#include "estimate/CostDbTree.h"
#include "estimate/DepreciationRules.h"
#include "estimate/EstimateRetotal.h"
#include "estimate/EstimateTotals.h"
#include "estimate/EstimatingEnvironment.h"
#include "estimate/LineItemValues.h"
#include "foundation/ClaimFiles.h"
#include "foundation/CommonData.h"
#include "foundation/Counters.h"
#include "foundation/DataRoot.h"
#include "foundation/DataSetRoutines.h"
#include "foundation/Formatting.h"
#include "foundation/HelpTopics.h"
#include "foundation/HigherServices.h"
#include "foundation/ProductHooks.h"
#include "foundation/RuntimeDialogs.h"
#include "foundation/SafeOps.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"
#include "printing/Mtprtq.h"

#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStyle>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

using orv::controls::TMagicStringGrid;
using orv::db::DataSet;
using orv::db::Field;
using orv::db::Table;

namespace {

constexpr int kMsgId = 999;
// Compared with the row's UOMCode, whereas kMinimumCharge below is a scope number compared with
// m_scope.
constexpr int kEachUOM = 7;
constexpr int kMinimumCharge = 8;
// Areas written per transaction by the operations over many areas.
constexpr int kBatchAreas = 25;

// Skips a field the table does not have, so one list of names can serve tables with different
// structures. The table itself must not be null and must be in edit or insert state.
void set(DataSet *t, const char *name, const QVariant &value)
{
    if (Field *f = t->findField(QLatin1String(name)))
        f->setValue(value);
}
// This reader and the two after it accept a null table or a missing field and give 0, false or an
// empty string, so callers need not test the shared tables first.
double num(DataSet *t, const char *name)
{
    const Field *f = t ? t->findField(QLatin1String(name)) : nullptr;
    return f ? f->asFloat() : 0;
}
bool flag(DataSet *t, const char *name)
{
    const Field *f = t ? t->findField(QLatin1String(name)) : nullptr;
    return f && f->asBoolean();
}
QString text(DataSet *t, const char *name)
{
    const Field *f = t ? t->findField(QLatin1String(name)) : nullptr;
    return f ? f->asString() : QString();
}

QString companyCall(const char *what)
{
    return QLatin1String(what) + QStringLiteral(", Please Call ") + ProductCompanyName() + QLatin1Char('.');
}

// Strips dollar signs and commas before parsing, so "$1,234.50" gives 1234.5. Text that is not a
// number yields def, which lets a caller keep the old value.
double numberOr(const QString &s, double def)
{
    double v = 0;
    return TryTextToFloat(QString(s).remove(QLatin1Char('$')).remove(QLatin1Char(',')), v) ? v : def;
}

QString money(double v)
{
    return FloatToText(1, 2, v);
}

template <class W> W *named(W *w, const char *name)
{
    w->setObjectName(QLatin1String(name));
    return w;
}

// Draws an area row: indented by its level, bold between stars when the area holds the
// item, groups never highlighted, blue tree lines at the level steps.
class AreaRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        // Works on a copy of the option, since the selected state and the rectangle are changed
        // for this row only. The level and kind come from the item roles that fillAreaList fills.
        QStyleOptionViewItem o = option;
        const int level = index.data(Qt::UserRole + 1).toInt();
        const bool group = index.data(Qt::UserRole + 2).toInt() == 1;
        if (group)
            o.state &= ~QStyle::State_Selected;
        painter->save();
        painter->setPen(Qt::blue);
        // One line is drawn per level above the row's own. At level 3 they stand 8 and 24 pixels
        // from the left edge and the text starts at 34.
        for (int l = 1; l < level; ++l) {
            const int x = o.rect.left() + (l - 1) * 16 + 8;
            painter->drawLine(x, o.rect.top(), x, o.rect.bottom());
        }
        painter->restore();
        // Level 0 or less is treated as level 1, so the text never starts left of the row.
        o.rect.setLeft(o.rect.left() + (std::max(level, 1) - 1) * 16 + 2);
        QStyledItemDelegate::paint(painter, o, index);
    }
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QSize s = QStyledItemDelegate::sizeHint(option, index);
        s.setHeight(18);
        return s;
    }
};

} // namespace

// ---------------------------------------------------------------- creation

TGlobalEdit *TGlobalEdit::CreateForItem(QWidget *owner, TDBRepair *item, int scope, int treeIndex)
{
    // The constructor only builds the controls; opening the files can fail, so it is a separate
    // step. On failure the unique_ptr deletes the dialog, and its destructor cleans up the
    // temporary files. On success the caller owns the returned dialog.
    std::unique_ptr<TGlobalEdit> edit(new TGlobalEdit(owner, item, scope, treeIndex));
    if (!edit->openWork())
        return nullptr;
    return edit.release();
}

TGlobalEdit::TGlobalEdit(QWidget *owner, TDBRepair *item, int scope, int treeIndex) :
    QDialog(owner), m_item(item), m_scope(scope), m_treeIndex(treeIndex), m_claimDir(GetClaimDir())
{
    setObjectName(QStringLiteral("GlobalEdit"));
    // Must be set before build(), which chooses the trade captions by it.
    m_contents = EstimateTable && EstimateTable->active() && !IsNotContentsEstimate();
    build();
}

// Prepares the files, the template row and the controls in a fixed order, and returns false when a
// table step fails. The Safe calls return true on failure, which is why a true result leads to the
// exit.
bool TGlobalEdit::openWork()
{
    // Stays true until everything is filled, so the signals of the controls mark no component as
    // changed.
    m_loading = true;
    // Removes leftovers of an earlier run first, so the new copy starts without old files under
    // the same name. The copy takes the structure of the line item table, which later lets
    // CopyRecordFields carry the template into a line item.
    DeleteFilesByMask(m_claimDir, QStringLiteral("greps.*"));
    if (!MakeTempEmptyCopy(m_claimDir, QStringLiteral("repairs"), QStringLiteral("greps"))
        || !orv::db::tableExists(m_claimDir, QStringLiteral("greps.db"))) {
        orv::Messages().messageDlg(companyCall("Can't Make Temporary File"), orv::MsgDlgType::Error, orv::mbOK);
        return false;
    }
    fillAreaList();
    m_work = std::make_unique<Table>(m_claimDir, QStringLiteral("greps.db"));
    // The append leaves the table in insert state, which the set calls in fillTemplate and
    // applyLocalModifications need.
    if (SafeOpen(m_work.get(), kMsgId) || SafeAppend(m_work.get(), kMsgId))
        return false;
    fillTemplate();
    // Runs after the database values so that the claim's own values replace them, and before the
    // totalling so that the totals include them.
    applyLocalModifications();
    TotalLineItem(m_work.get(), true);
    // The row is posted once and put back into edit state at once. writeControls relies on that
    // state for as long as the dialog is open.
    if (SafePost(m_work.get(), kMsgId) || SafeEdit(m_work.get(), kMsgId))
        return false;

    // The estimate's line items of every area, whatever range or filter the sheet's
    // shared table has; the sheet's table is re-read after each operation.
    m_ownRepairs = std::make_unique<Table>(m_claimDir, QStringLiteral("REPAIRS.DB"));
    if (SafeOpen(m_ownRepairs.get(), kMsgId))
        return false;
    m_repairs = m_ownRepairs.get();

    // The comparison base for unitCostEdited, taken after the local modifications: costs from
    // LMT.DB count as loaded and not as edited.
    m_loadedCosts = {num(m_work.get(), "UCLabor"), num(m_work.get(), "UCMaterial"), num(m_work.get(), "UCEquipment")};
    fillTradeLists();
    readControls();
    setQuantityControls();
    SelectAllClick();

    // The totals before any operation. updateRecap compares with them and then moves them on.
    m_base = currentTotals();
    SGRecap->SetColWidths(0, 76);
    const char *rows[] = {"Original Total", "Updated Total", "Difference"};
    // SetCell takes the column first and the row second; row 0 and column 0 hold the captions.
    for (int r = 0; r < 3; ++r)
        SGRecap->SetCell(0, r + 1, QLatin1String(rows[r]));
    if ((CurrentEdition() == Edition::Contractor)) {
        SGRecap->SetCell(0, 1, QStringLiteral("Estimate Totals"));
        const char *cols[] = {"Original Total", "Updated Total", "Difference"};
        for (int c = 0; c < 3; ++c)
            SGRecap->SetCell(c + 1, 0, QLatin1String(cols[c]));
    } else {
        const char *cols[] = {"RCV", "Recoverable", "Nonrecoverable", "ACV"};
        for (int c = 0; c < 4; ++c)
            SGRecap->SetCell(c + 1, 0, QLatin1String(cols[c]));
    }
    // Clears whatever the filling may have marked, and only then is m_loading released; from here
    // on, edits count.
    m_changed = {};
    m_chosen = {};
    // The quantity question and its answer belong to the whole dialog: they are reset only here,
    // so one answer serves every later Add.
    m_eachQuantity = 1.0;
    m_eachAsked = false;
    m_loading = false;
    m_helpContext =
        GetHelpTopic((CurrentEdition() == Edition::Contractor) ? QStringLiteral("Global Scope Contractor") : QStringLiteral("Global Scope KVW"));
    return true;
}

// Creates the controls and connects them; it must not touch the template row, which does not exist
// yet. The values are filled in later by readControls.
void TGlobalEdit::build()
{
    ResizeScaled(this, 598, 403);
    auto *layout = new QVBoxLayout(this);
    auto *buttons = new QHBoxLayout;
    auto button = [&](const char *name, const char *caption, const char *hint) {
        auto *b = named(new QPushButton(QLatin1String(caption), this), name);
        b->setToolTip(QLatin1String(hint));
        buttons->addWidget(b);
        return b;
    };
    BBlm = button("BBlm", "UC Calc", "Labor/Materials Calculator");
    AddBtn = button("AddBtn", "Add", "Add Item To Selected Areas");
    DeleteBtn = button("DeleteBtn", "Delete", "Delete Item From Selected Areas");
    BBGlobal = button("BBGlobal", "Update", "Apply To Existing Items In Selected Areas");
    DepBtn = button("DepBtn", "Depr.", "Set Line Item Recoverable Depreciation Status");
    BBspec = button("BBspec", "+ Spec", "Place Text Spec in Notes");
    HelpBtn = button("HelpBtn", "Help", "Help on Override Screen");
    buttons->addStretch(1);
    BBClaim = button("BBClaim", "Done", "Exit Override Screen");
    layout->addLayout(buttons);

    auto *body = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    AreaList = named(new QListWidget(this), "AreaList");
    AreaList->setSelectionMode(QAbstractItemView::MultiSelection);
    AreaList->setItemDelegate(new AreaRowDelegate(AreaList));
    left->addWidget(AreaList, 1);
    auto *select = new QHBoxLayout;
    SelectAll = named(new QPushButton(QStringLiteral("Select All"), this), "SelectAll");
    ClearAll = named(new QPushButton(QStringLiteral("Clear"), this), "ClearAll");
    select->addWidget(SelectAll);
    select->addWidget(ClearAll);
    left->addLayout(select);
    body->addLayout(left, 1);

    auto *grid = new QGridLayout;
    EDescription = named(new QPlainTextEdit(this), "EDescription");
    EDescription->setMaximumHeight(48);
    grid->addWidget(EDescription, 0, 0, 1, 4);
    const char *costCaptions[] = {"Labor Cost", "Mat'l Cost", "Equip. Cost", "DB UNIT COST"};
    const char *costNames[] = {"ELabor", "EMaterials", "EEquipment", "EUCTotal"};
    // Pointers to the members, so that one loop can create each edit and store it in its own
    // field.
    QLineEdit **costs[] = {&ELabor, &EMaterials, &EEquipment, &EUCTotal};
    for (int i = 0; i < 4; ++i) {
        grid->addWidget(new QLabel(QLatin1String(costCaptions[i]), this), 1, i);
        *costs[i] = named(new QLineEdit(this), costNames[i]);
        (*costs[i])->setAlignment(Qt::AlignRight);
        grid->addWidget(*costs[i], 2, i);
    }
    grid->addWidget(new QLabel(QStringLiteral("Depreciation"), this), 3, 0);
    EDeprPercent = named(new QLineEdit(this), "EDeprPercent");
    grid->addWidget(EDeprPercent, 3, 1);
    grid->addWidget(new QLabel(QStringLiteral("%"), this), 3, 2);
    LTrade = named(new QLabel(this), "LTrade");
    LSubtrade = named(new QLabel(this), "LSubtrade");
    Etrade = named(new QComboBox(this), "Etrade");
    ESubtrade = named(new QComboBox(this), "ESubtrade");
    grid->addWidget(LTrade, 4, 0);
    grid->addWidget(Etrade, 4, 1, 1, 3);
    grid->addWidget(LSubtrade, 5, 0);
    grid->addWidget(ESubtrade, 5, 1, 1, 3);
    Label5 = named(new QLabel(QStringLiteral("% of Quantity"), this), "Label5");
    Ewalls = named(new QComboBox(this), "Ewalls");
    Ewalls->setEditable(true);
    Ewalls->addItems({QStringLiteral("100.0"), QStringLiteral("75.0"), QStringLiteral("50.0"), QStringLiteral("25.0")});
    Label6 = named(new QLabel(QStringLiteral("Height of Damage"), this), "Label6");
    EHeight = named(new QComboBox(this), "EHeight");
    EHeight->setEditable(true);
    for (int h = 2; h <= 24; h += 2)
        EHeight->addItem(QString::number(h) + QStringLiteral(".0"));
    // The two height notes share a grid cell, so at most one of them may be visible; the
    // contractor edition swaps them further down.
    LHeightNote = named(new QLabel(QStringLiteral("0 = Height of Area"), this), "LHeightNote");
    LMaxHeightNote = named(new QLabel(QStringLiteral("0 = Maximum Area Height"), this), "LMaxHeightNote");
    LMaxHeightNote->hide();
    grid->addWidget(Label5, 6, 0);
    grid->addWidget(Ewalls, 6, 1);
    grid->addWidget(Label6, 7, 0);
    grid->addWidget(EHeight, 7, 1);
    grid->addWidget(LHeightNote, 7, 2, 1, 2);
    grid->addWidget(LMaxHeightNote, 7, 2, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("User Notes"), this), 8, 0);
    Enotes = named(new QPlainTextEdit(this), "Enotes");
    grid->addWidget(Enotes, 9, 0, 1, 4);
    body->addLayout(grid, 1);
    layout->addLayout(body, 1);

    SGRecap = named(new TMagicStringGrid(this), "SGRecap");
    // One caption column and four totals, one caption row and three lines. The contractor edition
    // cuts this to two rows and gives the last column no width, because it shows a single total
    // across.
    SGRecap->SetColCount(5);
    SGRecap->SetRowCount(4);
    SGRecap->SetFixedRows(1);
    SGRecap->SetFixedCols(1);
    SGRecap->setEditTriggers(QAbstractItemView::NoEditTriggers);
    SGRecap->setFixedHeight(4 * 22 + 6);
    layout->addWidget(SGRecap);

    const bool building = !m_contents;
    LTrade->setText(building ? QStringLiteral("Major Trade") : QStringLiteral("Major Classification"));
    LSubtrade->setText(building ? QStringLiteral("Subtrade") : QStringLiteral("Sub-classification"));

    if ((CurrentEdition() == Edition::Contractor)) {
        for (QWidget *w : std::initializer_list<QWidget *>{EDeprPercent, DepBtn})
            w->hide();
        Label6->setText(QStringLiteral("Height of Area"));
        Label5->setText(QStringLiteral("UOM Quantity %"));
        LHeightNote->hide();
        LMaxHeightNote->show();
        SelectAll->setToolTip(QStringLiteral("Select All Areas in Estimate for Global Editing"));
        ClearAll->setToolTip(QStringLiteral("Clear All Currently Selected Areas"));
        Enotes->setMinimumHeight(Enotes->minimumHeight() + 38);
        SGRecap->SetRowCount(2);
        SGRecap->setFixedHeight(38);
        for (int c = 1; c <= 3; ++c)
            SGRecap->SetColWidths(c, 107);
        SGRecap->SetColWidths(4, 0);
    }

    connect(AddBtn, &QPushButton::clicked, this, &TGlobalEdit::AddBtnClick);
    connect(DeleteBtn, &QPushButton::clicked, this, &TGlobalEdit::DeleteBtnClick);
    connect(BBGlobal, &QPushButton::clicked, this, &TGlobalEdit::BBGlobalClick);
    connect(DepBtn, &QPushButton::clicked, this, &TGlobalEdit::DepBtnClick);
    connect(BBlm, &QPushButton::clicked, this, &TGlobalEdit::BBlmClick);
    connect(BBspec, &QPushButton::clicked, this, &TGlobalEdit::BBspecClick);
    connect(HelpBtn, &QPushButton::clicked, this, &TGlobalEdit::HelpBtnClick);
    connect(BBClaim, &QPushButton::clicked, this, &QDialog::accept);
    connect(SelectAll, &QPushButton::clicked, this, &TGlobalEdit::SelectAllClick);
    connect(ClearAll, &QPushButton::clicked, this, &TGlobalEdit::ClearAllClick);
    connect(AreaList, &QListWidget::itemSelectionChanged, this, &TGlobalEdit::updateButtons);

    // The connections follow the filling of the combos above, so addItems marks nothing.
    // textChanged and currentTextChanged also fire when code sets the text, and there the
    // m_loading test in markChanged is what tells the user's edits apart; textEdited fires for
    // typing only.
    connect(EDescription, &QPlainTextEdit::textChanged, this, [this] { markChanged(cDescription); });
    connect(EDeprPercent, &QLineEdit::textEdited, this, [this] { markChanged(cDepreciation); });
    // A new trade needs its own subtrade list, so that is rebuilt before the change is marked. The
    // test keeps readControls, which selects the trade itself, from filling the list twice.
    connect(Etrade, &QComboBox::currentIndexChanged, this, [this] {
        if (!m_loading) {
            fillSubtrades();
            markChanged(cTrade);
        }
    });
    connect(ESubtrade, &QComboBox::currentIndexChanged, this, [this] { markChanged(cTrade); });
    connect(Ewalls, &QComboBox::currentTextChanged, this, [this] { markChanged(cWalls); });
    connect(EHeight, &QComboBox::currentTextChanged, this, [this] { markChanged(cHeight); });
    connect(Enotes, &QPlainTextEdit::textChanged, this, [this] { markChanged(cNotes); });
    for (QLineEdit *e : {ELabor, EMaterials, EEquipment, EUCTotal})
        connect(e, &QLineEdit::textEdited, this, &TGlobalEdit::unitCostEdited);
    // Leaving one of these fields recomputes the template. EUCTotal is left out because its
    // handler must first spread the typed total over the three costs.
    for (QLineEdit *e : {ELabor, EMaterials, EEquipment, EDeprPercent})
        connect(e, &QLineEdit::editingFinished, this, &TGlobalEdit::CostExit);
    connect(Ewalls->lineEdit(), &QLineEdit::editingFinished, this, &TGlobalEdit::CostExit);
    connect(EHeight->lineEdit(), &QLineEdit::editingFinished, this, &TGlobalEdit::CostExit);
    connect(EUCTotal, &QLineEdit::editingFinished, this, &TGlobalEdit::EUCTotalExit);
}

// Cancels an open edit, closes the template table and then deletes its files. It also runs for a
// dialog whose openWork failed half way, hence the null tests.
TGlobalEdit::~TGlobalEdit()
{
    m_areaEntries.clear();
    bool closed = true;
    // Keeps failures while closing from escaping the destructor.
    orv::IgnoringFailures([&] {
        if (m_work) {
            if (m_work->state() != orv::db::DataSetState::Browse && m_work->active())
                m_work->cancel();
            closed = !SafeClose(m_work.get(), kMsgId);
        }
        if (m_ownRepairs)
            m_ownRepairs->close();
    });
    // The table object must be gone before its files are deleted. If the close failed, the files
    // are left in place; the next openWork deletes them by the same mask.
    m_work.reset();
    if (!closed)
        return;
    if (!DeleteFilesByMask(m_claimDir, QStringLiteral("greps.*")))
        orv::Messages().messageDlg(companyCall("Can't Destroy Temporary File"), orv::MsgDlgType::Error, orv::mbOK);
}

void TGlobalEdit::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    DisableSystemClose(this);
    // Runs at each show: typing starts in the total unit cost.
    EUCTotal->setFocus();
}

// ---------------------------------------------------------------- the template row

void TGlobalEdit::fillTemplate()
{
    // Writes the item's database values for the scope into the new row. DB fields keep the
    // database value, while their namesakes without DB hold the value that can be changed, so both
    // start equal for a priced scope. Area and OrderPicked stay 0 here; fillNew replaces them in
    // each copy.
    DataSet *t = m_work.get();
    const int s = m_scope;
    // Outside scopes 1 to 9 the item's prices are not asked for: costs are 0, the trade and
    // subtrade are 1, and the item counts as recoverable.
    const bool priced = s >= 1 && s <= 9;
    set(t, "Unique", m_item->Unique);
    set(t, "Area", 0);
    set(t, "Scope", s);
    set(t, "Estimate", int(num(EstimateTable, "UniqueTransaction")));
    set(t, "LinkedToDatabase", true);
    set(t, "OrderPicked", 0);
    set(t, "UserID", 0);
    set(t, "Serial", QString());
    set(t, "Source", m_item->GetBook(s));
    set(t, "Make", m_item->GetMake(s));
    set(t, "Model", m_item->GetModel(s));
    // The item holds waste as a fraction and the row as a percentage with one decimal: 0.105
    // becomes 10.5.
    const double waste = priced ? RoundPlaces(m_item->GetWaste(s) * 100, 1) : 0;
    set(t, "DBWaste", waste);
    set(t, "Waste", waste);
    set(t, "DBTrade", priced ? m_item->GetTrade(s) : 0);
    set(t, "Trade", priced ? m_item->GetTrade(s) : 1);
    set(t, "DBSubTrade", priced ? m_item->GetSubtrade(s) : 0);
    set(t, "SubTrade", priced ? m_item->GetSubtrade(s) : 1);
    const double equipment = priced ? m_item->GetEquipmentCost(s) : 0;
    const double material = priced ? m_item->GetMaterialCost(s) : 0;
    const double labor = priced ? m_item->GetLaborCost(s) : 0;
    set(t, "DBUCEquipment", equipment);
    set(t, "UCEquipment", equipment);
    set(t, "DBUCMaterial", material);
    set(t, "UCMaterial", material);
    set(t, "DBUCUMH", priced ? m_item->GetUMH(s) : 0);
    if (priced) {
        set(t, "DBCrew", m_item->GetCrew(s));
        set(t, "DBCrewRate", GetFactoredCrewRate(m_item->GetCrew(s)));
        set(t, "DBUCLabor", labor);
        const double age = num(EstimateTable, "EconomicAge");
        set(t, "Age", age);
        // The depreciation depends on the trade and on the estimate's economic age, and is stored
        // as both the database value and the editable one. A local modification may replace only
        // the latter.
        const double dep = GetDepreciation(s, m_item->GetTrade(s), m_item->GetSubtrade(s), age);
        set(t, "DepreciationPercent", dep);
        set(t, "DBDepreciationPercent", dep);
    } else {
        set(t, "DBCrewRate", 0.0);
        set(t, "DBCrewBurden", 0.0);
        set(t, "DBCrewOP", 0.0);
        set(t, "DepreciationPercent", 0.0);
    }
    set(t, "UCLabor", labor);
    set(t, "Depreciation", 0.0);
    set(t, "Recoverable", priced ? m_item->IsRecoverable(s) : true);
    set(t, "DBFloodID", priced ? m_item->GetFloodID(s) : 0);
    set(t, "ApplyTax", true);
    set(t, "PrintNotes", true);
    set(t, "PrintLM", false);
    set(t, "PrintTextSpec", false);
    set(t, "PrintGraphSpec", false);
    QString caption;
    // The caption is the scope's wording for the item at this place in the tree, so it needs the
    // tree index as well as the item.
    GetScopeItemCaption(m_item, s, m_treeIndex, caption);
    set(t, "Name", caption);
    set(t, "UOMCode", int(m_item->UOM));
    set(t, "LastTreeIndex", m_treeIndex);
    set(t, "Walls", 100.0);
    set(t, "Height", 0.0);
    // A unit code beyond the table of names gives an empty abbreviation instead of reading past
    // its end.
    const QString abbreviation = m_item->UOM < UOMNames.size() ? UOMNames[m_item->UOM] : QString();
    const bool contentsDb = CostDbOutline && CostDbOutline->Header()
                            && CostDbOutline->Header()->DatabaseKind.compare(QLatin1String("CONTENTS"), Qt::CaseInsensitive) == 0;
    // The minimum charge is a flat amount: its quantities are 1 instead of 0, and its unit reads
    // MC unless a contents database is loaded.
    const bool minimum = s == kMinimumCharge;
    set(t, "UOM", minimum && !contentsDb ? QStringLiteral("MC") : abbreviation);
    for (const char *name : {"RawUnits", "DBRawUnits", "DBQuantity", "Quantity"})
        set(t, name, minimum ? 1.0 : 0.0);
    set(t, "MQuantity", 0.0);
}

// Lays the claim's own changes to this item over the template. They are optional: without the file
// or a matching row the database values stand. The row is looked up under area 0, the same number
// the template carries.
void TGlobalEdit::applyLocalModifications()
{
    if (!orv::db::tableExists(m_claimDir, QStringLiteral("LMT.DB")))
        return;
    Table lmt(m_claimDir, QStringLiteral("LMT.DB"));
    AbortIfFailed(SafeOpen(&lmt, kMsgId));
    // Closes the table on every way out, including the early return when no row matches.
    SafeCloseScope closing(&lmt);
    if (!lmt.locate(QStringLiteral("Unique;Area;Scope"), {m_item->Unique, 0, m_scope}))
        return;
    // Only these fields are taken over. The DB fields are not among them, so the original database
    // values remain beside the changed ones. A name missing in either table is skipped.
    for (const char *name : {"Name", "Notes", "UCLabor", "UCMaterial", "UCEquipment", "DepreciationPercent", "Age",
                             "Trade", "SubTrade", "Recoverable", "PrintNotes", "Source", "Make", "Model"})
        if (const Field *f = lmt.findField(QLatin1String(name)))
            set(m_work.get(), name, f->value());
}

// ---------------------------------------------------------------- controls

void TGlobalEdit::fillTradeLists()
{
    // The lookup tables lie beside the loaded cost database. Without a folder both lists stay
    // empty and the row keeps its trade numbers, since writeControls skips a combo with no
    // selection.
    const QString folder = CostRepsTable && !CostRepsTable->databaseName().isEmpty() ? CostRepsTable->databaseName()
                                                                                       : QString();
    m_trades.clear();
    m_subtrades.clear();
    if (folder.isEmpty())
        return;
    try {
        Table trades(folder, QStringLiteral("trades.db"));
        trades.open();
        for (trades.first(); !trades.eof(); trades.next())
            m_trades.emplace_back(int(num(&trades, "Trade")), text(&trades, "Name"));
        Table subtrades(folder, QStringLiteral("subtrade.db"));
        subtrades.open();
        // Trade and subtrade are packed into one key: trade 12 with subtrade 34 gives 1200034.
        // fillSubtrades splits it by division and remainder, which holds as long as subtrade
        // numbers stay below 100000.
        for (subtrades.first(); !subtrades.eof(); subtrades.next())
            m_subtrades.emplace_back(int(num(&subtrades, "Trade")) * 100000 + int(num(&subtrades, "Subtrade")),
                                     text(&subtrades, "Name"));
    } catch (const orv::Exception &) {
        // Without the lookup tables the combos list nothing; the numbers stay in the row.
    }
}

void TGlobalEdit::fillSubtrades()
{
    // Uses the trade chosen in the combo, or the one in the row when nothing is selected.
    const int trade = Etrade->currentData().isValid() ? Etrade->currentData().toInt() : int(num(m_work.get(), "Trade"));
    // The flag is saved and put back, not simply cleared, because readControls calls this while it
    // is loading itself.
    const bool loading = m_loading;
    m_loading = true;
    ESubtrade->clear();
    for (const auto &[key, name] : m_subtrades)
        if (key / 100000 == trade)
            ESubtrade->addItem(name, key % 100000);
    // Selects the row's subtrade if the new list has that number; otherwise findData gives -1 and
    // nothing is selected, and writeControls then leaves the row's subtrade as it is.
    ESubtrade->setCurrentIndex(ESubtrade->findData(int(num(m_work.get(), "SubTrade"))));
    m_loading = loading;
}

// Shows the template row in the controls without marking anything as changed. It overwrites what
// the user typed, so writeControls has to run first, as recompute does.
void TGlobalEdit::readControls()
{
    const bool loading = m_loading;
    m_loading = true;
    DataSet *t = m_work.get();
    // The text is replaced only when it differs, because setPlainText would reset the cursor and
    // the undo history. The notes are treated the same way.
    if (EDescription->toPlainText() != text(t, "Name"))
        EDescription->setPlainText(text(t, "Name"));
    ELabor->setText(money(num(t, "UCLabor")));
    EMaterials->setText(money(num(t, "UCMaterial")));
    EEquipment->setText(money(num(t, "UCEquipment")));
    EUCTotal->setText(money(num(t, "UCTotal")));
    EDeprPercent->setText(FloatToText(1, 2, num(t, "DepreciationPercent")));
    // The trades are loaded once, so the combo is filled on the first call and later calls only
    // move the selection.
    if (Etrade->count() != int(m_trades.size())) {
        Etrade->clear();
        for (const auto &[number, name] : m_trades)
            Etrade->addItem(name, number);
    }
    Etrade->setCurrentIndex(Etrade->findData(int(num(t, "Trade"))));
    fillSubtrades();
    Ewalls->setEditText(FloatToText(1, 1, num(t, "Walls")));
    EHeight->setEditText(FloatToText(1, 1, num(t, "Height")));
    if (Enotes->toPlainText() != text(t, "Notes"))
        Enotes->setPlainText(text(t, "Notes"));
    m_loading = loading;
}

// Stores the controls in the template row, which must be in edit state. A number that cannot be
// read falls back to the value already in the row, so a typing mistake is undone when readControls
// shows the row again.
void TGlobalEdit::writeControls()
{
    DataSet *t = m_work.get();
    set(t, "Name", EDescription->toPlainText());
    set(t, "UCLabor", numberOr(ELabor->text(), num(t, "UCLabor")));
    set(t, "UCMaterial", numberOr(EMaterials->text(), num(t, "UCMaterial")));
    set(t, "UCEquipment", numberOr(EEquipment->text(), num(t, "UCEquipment")));
    set(t, "UCTotal", numberOr(EUCTotal->text(), num(t, "UCTotal")));
    set(t, "DepreciationPercent", numberOr(EDeprPercent->text(), num(t, "DepreciationPercent")));
    // An empty selection means the row's trade is not in the list; its number is kept.
    if (Etrade->currentIndex() >= 0)
        set(t, "Trade", Etrade->currentData().toInt());
    if (ESubtrade->currentIndex() >= 0)
        set(t, "SubTrade", ESubtrade->currentData().toInt());
    set(t, "Walls", numberOr(Ewalls->currentText(), num(t, "Walls")));
    set(t, "Height", numberOr(EHeight->currentText(), num(t, "Height")));
    set(t, "Notes", Enotes->toPlainText());
}

// The full round trip: typed values go into the row, TotalLineItem works out the dependent ones
// and the controls show the result, reformatted.
void TGlobalEdit::recompute()
{
    writeControls();
    TotalLineItem(m_work.get(), true);
    readControls();
}

// Decides which quantity controls apply. A contents estimate hides them; otherwise the unit of
// measure determines whether the wall percentage and the height can be entered.
void TGlobalEdit::setQuantityControls()
{
    const int uom = int(num(m_work.get(), "UOMCode"));
    if (m_contents) {
        for (QWidget *w : std::initializer_list<QWidget *>{Ewalls, EHeight, Label5, Label6, LHeightNote})
            w->hide();
        return;
    }
    // The background is set along with the enabled state, so a box that is not used looks like
    // part of the dialog.
    auto paint = [this](QComboBox *box, bool on) {
        box->setEnabled(on);
        QPalette p = box->palette();
        p.setColor(QPalette::Base, on ? QColor(Qt::white) : palette().color(QPalette::Button));
        box->setPalette(p);
    };
    paint(Ewalls, InWallsUOMs(uom));
    paint(EHeight, InHeightUOMs(uom));
}

// Records that the user touched a component; GlobalAction ticks the matching boxes for an update
// from these flags.
void TGlobalEdit::markChanged(Component c)
{
    if (!m_loading)
        m_changed[size_t(c)] = true;
}

void TGlobalEdit::unitCostEdited()
{
    if (m_loading)
        return;
    // The three costs form one component. They are compared with the loaded values instead of just
    // being marked, so typing 12.00 over 10.00 sets the flag and typing 10.00 again clears it.
    const std::array<double, 3> now = {numberOr(ELabor->text(), 0), numberOr(EMaterials->text(), 0),
                                       numberOr(EEquipment->text(), 0)};
    bool same = true;
    for (size_t i = 0; i < 3; ++i)
        same = same && FloatsEqual(now[i], m_loadedCosts[i], 0.00001);
    m_changed[cUnitCosts] = !same;
}

void TGlobalEdit::CostExit()
{
    recompute();
}

void TGlobalEdit::EUCTotalExit()
{
    const double labor = numberOr(ELabor->text(), 0), material = numberOr(EMaterials->text(), 0);
    const double equipment = numberOr(EEquipment->text(), 0), total = numberOr(EUCTotal->text(), 0);
    // The typed total is spread in proportion to the present costs. Labor 60, material 30 and
    // equipment 10 with a total of 150 become 90, 45 and 15.
    const double sum = labor + material + equipment;
    if (total != sum) {
        double e = 0, m = 0;
        // With no costs to take proportions from, equipment and material become 0 and the whole
        // total goes to labor.
        if (sum > 0) {
            e = RoundPlaces(equipment / sum * total, 2);
            m = RoundPlaces(material / sum * total, 2);
        }
        const bool loading = m_loading;
        m_loading = true;
        EEquipment->setText(money(e));
        EMaterials->setText(money(m));
        // Labor takes the remainder, so the parts add up to the typed total despite the rounding:
        // three costs of 1.00 and a total of 10 give 3.33, 3.33 and 3.34. The ten decimals keep a
        // remainder finer than a cent for the row.
        ELabor->setText(QString::number(total - (m + e), 'f', 10));
        m_loading = loading;
        // Called by hand because setText does not emit textEdited, so the flag for the unit costs
        // would otherwise stay unset.
        unitCostEdited();
    }
    recompute();
}

// Selects group rows as well; forSelectedAreas passes over them, so they need no exception here.
void TGlobalEdit::SelectAllClick()
{
    AreaList->selectAll();
    updateButtons();
}

void TGlobalEdit::ClearAllClick()
{
    AreaList->clearSelection();
    updateButtons();
}

void TGlobalEdit::updateButtons()
{
    // These three operations need at least one selected row. The selection signal calls this too,
    // which covers clicks in the list.
    const bool any = !AreaList->selectedItems().isEmpty();
    for (QPushButton *b : {AddBtn, DeleteBtn, BBGlobal})
        b->setEnabled(any);
}

void TGlobalEdit::HelpBtnClick()
{
    ShowHelpTopic(m_helpContext);
}

// ---------------------------------------------------------------- the area list

void TGlobalEdit::fillAreaList()
{
    m_areaEntries.clear();
    AreaList->clear();
    Table areas(m_claimDir, QStringLiteral("Areas.db"));
    areas.setIndexName(QStringLiteral("UserOrder"));
    AbortIfFailed(SafeOpen(&areas, kMsgId));
    SafeCloseScope closing(&areas);
    const int estimate = int(num(EstimateTable, "UniqueTransaction"));
    for (areas.first(); !areas.eof(); areas.next()) {
        if (int(num(&areas, "EstimateID")) != estimate)
            continue;
        AreaEntry e;
        e.id = int(num(&areas, "UniqueTransaction"));
        e.level = int(num(&areas, "Level"));
        e.description = text(&areas, "Description");
        // The kinds are 0 for an area, 1 for a group, 2 for a roof and 3 for an elevation. The
        // roof flag is tested first, so a roof that is also a group counts as a roof and can take
        // line items; the elevation flag matters only together with the roof flag.
        if (flag(&areas, "IsRoof"))
            e.kind = flag(&areas, "IsElevation") ? 3 : 2;
        else if (flag(&areas, "IsGroup"))
            e.kind = 1;
        m_areaEntries.push_back(e);
        // The kind's icon: area, group, roof, elevation.
        static const QStyle::StandardPixmap icons[] = {QStyle::SP_FileIcon, QStyle::SP_DirClosedIcon,
                                                       QStyle::SP_ArrowUp, QStyle::SP_ArrowRight};
        // The kind is the index into the icon array, so a new kind needs a new icon as well.
        auto *row = new QListWidgetItem(style()->standardIcon(icons[e.kind]), e.description, AreaList);
        row->setData(Qt::UserRole, e.id);
        row->setData(Qt::UserRole + 1, e.level);
        row->setData(Qt::UserRole + 2, e.kind);
    }
}

// Gives 0 for a row outside the list instead of reading past the entries.
int TGlobalEdit::AreaIdOfRow(int row) const
{
    return row >= 0 && row < int(m_areaEntries.size()) ? m_areaEntries[size_t(row)].id : 0;
}

// The lookup moves the cursor of m_repairs, so it must not be called between finding a row and
// editing it.
bool TGlobalEdit::RowHoldsItem(int row)
{
    return findLineItem(AreaIdOfRow(row));
}

void TGlobalEdit::redrawAreaList()
{
    // Refreshes the marks after an operation. Group rows are not looked up. The text is made from
    // the stored description each time, so stars do not pile up when the list is drawn again.
    for (int r = 0; r < AreaList->count(); ++r) {
        QListWidgetItem *row = AreaList->item(r);
        const AreaEntry &e = m_areaEntries[size_t(r)];
        const bool holds = e.kind != 1 && findLineItem(e.id);
        QFont f = row->font();
        f.setBold(holds);
        row->setFont(f);
        row->setText(holds ? QStringLiteral("* ") + e.description + QStringLiteral(" *") : e.description);
    }
}

// ---------------------------------------------------------------- the operations

bool TGlobalEdit::findArea(int id)
{
    // Puts the shared area table on the area, and clampHeight and setQuantities read the
    // dimensions from that position. An area that cannot be found is reported and skipped by the
    // caller.
    TAreaTable *areas = CurrentAreaTable();
    if (areas && areas->active() && areas->locate(QStringLiteral("UniqueTransaction"), {id}))
        return true;
    orv::Messages().messageDlg(companyCall("Area Table Discrepency"), orv::MsgDlgType::Error, orv::mbOK);
    return false;
}

// Leaves m_repairs on the matching row; update, the deletion and TotalLineItem then work on that
// current row.
bool TGlobalEdit::findLineItem(int areaId)
{
    return m_repairs && m_repairs->active()
           && m_repairs->locate(QStringLiteral("Unique;Area;Scope"), {m_item->Unique, areaId, m_scope});
}

// Fits the height in the current line item to the current area, using the vault height for a
// vaulted area. In an area 8 high, 0 becomes 8, 12 becomes 8 and 4 stays.
void TGlobalEdit::clampHeight()
{
    DataSet *r = m_repairs;
    TAreaTable *area = CurrentAreaTable();
    const bool vaulted = flag(area, "IsVaulted");
    const double limit = num(area, vaulted ? "VaultHeight" : "Height");
    const double height = num(r, "Height");
    if (height == 0 || height > limit)
        set(r, "Height", limit);
}

// Works out the quantities of the current line item from the current area. It needs findArea to
// have set the area and clampHeight to have settled the height, because the height goes into the
// calculation.
void TGlobalEdit::setQuantities(bool askEach)
{
    DataSet *r = m_repairs;
    // A minimum charge counts once per area, whatever the area's size and the waste.
    if (m_scope == kMinimumCharge) {
        for (const char *name : {"RawUnits", "DBRawUnits", "DBQuantity", "Quantity"})
            set(r, name, 1.0);
        return;
    }
    const int uom = int(num(r, "UOMCode"));
    double raw = 0;
    // An item counted by the piece has a quantity only the user knows. The question appears for
    // the first new row and the answer holds for the others; cancelling keeps 1.0. Updates pass
    // false and take the area's quantity without asking.
    if (uom == kEachUOM && askEach) {
        if (!m_eachAsked) {
            QString answer = QStringLiteral("1.0");
            if (InputTextDialog(QStringLiteral("Enter Quantity"), QStringLiteral("Quantity"), answer))
                m_eachQuantity = numberOr(answer, 1.0);
            m_eachAsked = true;
        }
        raw = m_eachQuantity;
    } else {
        TAreaTable *area = CurrentAreaTable();
        raw = RoundPlaces(area ? area->GetQuantity(uom, num(r, "Walls"), num(r, "Height")) : 0, 3);
    }
    set(r, "RawUnits", raw);
    set(r, "DBRawUnits", raw);
    // Waste is a percentage on top of the raw units, and the result has one decimal: 33.3 units
    // with 10 percent waste give 36.63, stored as 36.6.
    const double quantity = RoundPlaces(raw * (1 + num(r, "Waste") / 100), 1);
    set(r, "DBQuantity", quantity);
    set(r, "Quantity", quantity);
}

// Adds the template as a new line item in the given area. forSelectedAreas has posted the template
// before, so the copy takes its stored values.
void TGlobalEdit::fillNew(int areaId)
{
    DataSet *r = m_repairs;
    AbortIfFailed(SafeAppend(r, kMsgId));
    // The copy overwrites the fields, so the order number and the area must be set after it. Both
    // are 0 in the template.
    CopyRecordFields(m_work.get(), r);
    set(r, "OrderPicked", GetNextHighest());
    set(r, "Area", areaId);
    // Before the quantities, because a height of 0 must first become the area's height.
    clampHeight();
    setQuantities(true);
    set(r, "MQuantity", 0.0);
    SafePostOrAbort(r, kMsgId);
}

// Changes the line item found last. With allComponents everything is taken over, including the
// append option, so an Add that meets an existing item extends its notes and does not replace
// them.
void TGlobalEdit::update(bool allComponents)
{
    DataSet *r = m_repairs;
    DataSet *t = m_work.get();
    auto chosen = [&](Component c) { return allComponents || m_chosen[size_t(c)]; };
    AbortIfFailed(SafeEdit(r, kMsgId));
    if (chosen(cDescription))
        set(r, "Name", text(t, "Name"));
    if (chosen(cUnitCosts))
        for (const char *name : {"UCMaterial", "UCLabor", "UCEquipment"})
            set(r, name, num(t, name));
    if (chosen(cDepreciation))
        set(r, "DepreciationPercent", num(t, "DepreciationPercent"));
    if (chosen(cTrade)) {
        set(r, "Trade", num(t, "Trade"));
        set(r, "SubTrade", num(t, "SubTrade"));
    }
    // Walls and height determine the quantity, so a change to either recalculates it; without one,
    // a quantity in the line item stays untouched. Both values are rounded to whole numbers here,
    // 62.5 to 63.
    if (chosen(cWalls) || chosen(cHeight)) {
        if (chosen(cWalls))
            set(r, "Walls", std::round(num(t, "Walls")));
        if (chosen(cHeight))
            set(r, "Height", std::round(num(t, "Height")));
        clampHeight();
        setQuantities(false);
        if (m_scope == kMinimumCharge)
            set(r, "MQuantity", 0.0);
        // Keeps MQuantity from exceeding a quantity that has just become smaller: with 40 in the
        // row and a new quantity of 30 it becomes 30.
        if (num(r, "MQuantity") > num(r, "Quantity"))
            set(r, "MQuantity", num(r, "Quantity"));
    }
    if (chosen(cNotes)) {
        const QString notes = text(r, "Notes"), added = text(t, "Notes");
        // Appending puts the new notes on a line of their own, without a blank first line when
        // there were none. Without the option the old notes are replaced.
        if (chosen(cAppend))
            set(r, "Notes", notes.isEmpty() ? added : notes + QLatin1Char('\n') + added);
        else
            set(r, "Notes", added);
    }
    SafePostOrAbort(r, kMsgId);
}

void TGlobalEdit::rebuildEstimate()
{
    // Rebuilds the loaded estimate from the claim's files before the totals are calculated.
    // updateRecap reads those totals, so it has to come after this.
    if (CurrentEstimate)
        CurrentEstimate->Build(m_claimDir);
    RetotalEstimate();
}

// The order must match the recap's columns: RCV, recoverable, nonrecoverable, ACV.
std::array<double, 4> TGlobalEdit::currentTotals() const
{
    return {num(EstimateTable, "RCV"), num(EstimateTable, "Recoverable"), num(EstimateTable, "NonRecoverable"),
            num(EstimateTable, "ACV")};
}

// Compares the totals before and after the last operation, then makes the new ones the base. From
// 1000 to 1250 it shows a difference of 250, and the next operation is measured from 1250. The
// contractor edition shows only the first total, across one row.
void TGlobalEdit::updateRecap()
{
    const std::array<double, 4> now = currentTotals();
    const int columns = (CurrentEdition() == Edition::Contractor) ? 1 : 4;
    if ((CurrentEdition() == Edition::Contractor)) {
        SGRecap->SetCell(1, 1, money(m_base[0]));
        SGRecap->SetCell(2, 1, money(now[0]));
        SGRecap->SetCell(3, 1, money(RoundPlaces(now[0] - m_base[0], 2)));
        m_base[0] = now[0];
        return;
    }
    for (int c = 0; c < columns; ++c) {
        SGRecap->SetCell(c + 1, 1, money(m_base[size_t(c)]));
        SGRecap->SetCell(c + 1, 2, money(now[size_t(c)]));
        SGRecap->SetCell(c + 1, 3, money(RoundPlaces(now[size_t(c)] - m_base[size_t(c)], 2)));
    }
    m_base = now;
}

// Runs apply for each selected row that is not a group and whose area is found. apply can rely on
// the shared area table standing on that area, and returns true when it changed a line item; one
// true is enough for a rebuild.
void TGlobalEdit::forSelectedAreas(const std::function<bool(const AreaEntry &)> &apply)
{
    AbortIfFailed(SafePost(m_work.get(), kMsgId));
    // Puts the template back into edit state on leaving, also when an operation aborts with an
    // exception. The controls could not be written to the row otherwise.
    struct BackToEdit {
        TGlobalEdit *edit;
        ~BackToEdit() { SafeEdit(edit->m_work.get(), kMsgId); }
    } back{this};
    bool changed = false;
    {
        // Many areas are written in short transactions rather than one sync per post.
        std::optional<orv::db::BulkWrite> lineItems, areaRows;
        if (m_repairs)
            lineItems.emplace(*m_repairs, kBatchAreas);
        if (TAreaTable *a = CurrentAreaTable(); a && a->active())
            areaRows.emplace(*a, kBatchAreas);
        // Rows are taken in list order. rowDone is called for each area handled, changed or not,
        // and drives the batches of kBatchAreas.
        for (int row = 0; row < AreaList->count(); ++row) {
            const AreaEntry &e = m_areaEntries[size_t(row)];
            if (!AreaList->item(row)->isSelected() || e.kind == 1 || !findArea(e.id))
                continue;
            if (apply(e))
                changed = true;
            if (lineItems)
                lineItems->rowDone();
            if (areaRows)
                areaRows->rowDone();
        }
    }
    // Comes after the block above, so both bulk writes have ended before the estimate is read
    // again. It is done once for the whole run, and not at all when nothing changed.
    if (changed) {
        rebuildEstimate();
        // The sheet's table is a different object on the same data and has to be refreshed to show
        // the new rows.
        if (RepairsTable && RepairsTable != m_repairs)
            FlushAndRefresh(RepairsTable);
    }
}

void TGlobalEdit::GlobalAction(int action)
{
    // Moving the focus makes a line edit that was being typed in emit editingFinished, so its
    // recalculation happens before the values are stored.
    EDescription->setFocus();
    writeControls();
    if (action == actDelete) {
        if (orv::Messages().messageDlg(QStringLiteral("Delete Item From Selected Areas"), orv::MsgDlgType::Confirmation,
                                       orv::mbYes | orv::mbNo) != orv::mrYes)
            return;
    } else {
        TFormGOpts options(this);
        // The order has to match the component numbers, because the same index is used for the
        // box, m_changed and m_chosen. The append box comes last, at index 7.
        QCheckBox *boxes[] = {options.cbdesc, options.cbuc, options.cbdep, options.cbtrade,
                              options.cbwalls, options.cbheight, options.cbnotes, options.CBappend};
        // An Add always takes the whole template, so the boxes only inform and cannot be changed.
        if (action == actAdd) {
            options.Label1->setText(
                QStringLiteral("Global Add Option Automatically Includes All Line Item Components Listed Below."));
            for (QCheckBox *b : boxes) {
                b->setChecked(true);
                b->setEnabled(false);
            }
        } else {
            options.Label1->setText(QStringLiteral("Please Select Which Items to Update in Existing Line Items."));
            // For an update, the components the user has edited are proposed. The append box is
            // handled separately, since it is an option for the notes and follows their flag.
            for (size_t i = 0; i < 7; ++i)
                boxes[i]->setChecked(m_changed[i]);
            options.CBappend->setChecked(m_changed[cNotes]);
        }
        const int result = orv::controls::ShowModal(options);
        for (size_t i = 0; i < 8; ++i)
            m_chosen[i] = boxes[i]->isChecked();
        if (result != orv::mrOk && result != QDialog::Accepted)
            return;
    }
    forSelectedAreas([&](const AreaEntry &e) {
        const bool found = findLineItem(e.id);
        if (action == actAdd) {
            // An area that already holds the item does not get a second one: the user may update
            // it instead, and a refusal leaves the area as it is.
            if (found) {
                if (orv::Messages().messageDlg(QStringLiteral("Item Found In ") + e.description +
                                                   QStringLiteral(", Update This Item"),
                                               orv::MsgDlgType::Confirmation, orv::mbYes | orv::mbNo) != orv::mrYes)
                    return false;
                update(true);
            } else {
                fillNew(e.id);
            }
        } else if (found && action == actDelete) {
            // Returns directly, because after the deletion there is no row left to total.
            AbortIfFailed(SafeDelete(m_repairs, kMsgId));
            return true;
        } else if (found && action == actUpdate) {
            update(false);
        } else {
            return false;
        }
        // Totals the row just posted, so that its amounts are right before the estimate is rebuilt
        // from the table.
        TotalLineItem(m_repairs, true);
        return true;
    });
    // An applied component no longer counts as changed, so the next update does not propose it
    // until it is edited again. The append option at index 7 has no such flag.
    for (size_t i = 0; i < 7; ++i)
        if (m_chosen[i])
            m_changed[i] = false;
    updateRecap();
    redrawAreaList();
}

// Sets only the recoverable flag on line items that exist in the selected areas; other areas are
// passed over. Yes and No are the two answers, and closing the form in another way changes
// nothing.
void TGlobalEdit::DepBtnClick()
{
    EDescription->setFocus();
    TRCDepForm form(this);
    const int result = orv::controls::ShowModal(form);
    if (result != orv::mrYes && result != orv::mrNo)
        return;
    const bool recoverable = result == orv::mrYes;
    writeControls();
    forSelectedAreas([&](const AreaEntry &e) {
        if (!findLineItem(e.id))
            return false;
        AbortIfFailed(SafeEdit(m_repairs, kMsgId));
        set(m_repairs, "Recoverable", recoverable);
        SafePostOrAbort(m_repairs, kMsgId);
        // The totals are recalculated after the flag is posted, and returning true lets the recap
        // pick up the new split between recoverable and nonrecoverable.
        TotalLineItem(m_repairs, true);
        return true;
    });
    updateRecap();
    redrawAreaList();
}

void TGlobalEdit::BBlmClick()
{
    writeControls();
    TForm_MTLandM calculator(this);
    Form_MTLandM = &calculator;
    // Resets the global pointer on every way out. It is declared after the calculator, so it is
    // destroyed first and the pointer does not outlive the form.
    struct Release {
        ~Release() { Form_MTLandM = nullptr; }
    } release;
    calculator.Memo1->setPlainText(EDescription->toPlainText());
    calculator.Q = 1.0;
    DataSet *t = m_work.get();
    const double umh = m_item->GetUMH(m_scope);
    const double rate = RoundPlaces(GetFactoredCrewRate(m_item->GetCrew(m_scope)), 2);
    calculator.Label28->setText(FloatToText(1, 4, calculator.Q));
    calculator.Label29->setText(FloatToText(1, 2, num(t, "UCTotal")));
    calculator.Label39->setText(text(t, "UOM"));
    calculator.tnedit3->setText(FloatToText(1, 2, rate));
    // The calculator wants units per man-hour, the inverse of the item's value: 0.25 gives 4.0000.
    // The test uses the rounded value, so 0.00004 counts as zero and shows 0.0 instead of a huge
    // number.
    calculator.tnedit4->setText(RoundPlaces(umh, 4) == 0 ? QStringLiteral("0.0")
                                                         : FloatToText(1, 4, RoundPlaces(1 / umh, 4)));
    calculator.tnedit8->setText(FloatToText(1, 2, num(t, "UCMaterial")));
    calculator.tnedit14->setText(FloatToText(1, 2, num(t, "UCEquipment")));
    // Called after the inputs are set, so the results are there when the form appears.
    calculator.Recalculate();
    const int result = orv::controls::ShowModal(calculator);
    if (result == QDialog::Accepted || result == orv::mrOk) {
        const bool loading = m_loading;
        m_loading = true;
        // Takes the results as the calculator displays them. The flag for the unit costs is then
        // worked out by hand, since setting text does not count as typing.
        EEquipment->setText(calculator.Label31->text());
        EMaterials->setText(calculator.Label30->text());
        ELabor->setText(calculator.Label15->text());
        EUCTotal->setText(calculator.Label5->text());
        m_loading = loading;
        unitCostEdited();
    }
    // Also runs after a cancel, where it only reformats the values already in the fields.
    recompute();
}

void TGlobalEdit::BBspecClick()
{
    Table *items = CostItemsTable;
    // Moves the shared items table to the text for this item and scope; without a match the notes
    // and the clipboard stay as they are.
    if (!items || !items->active() || !items->locate(QStringLiteral("Unique;Scope"), {m_item->Unique, m_scope}))
        return;
    const QString spec = text(items, "Tspec");
    QClipboard *clipboard = QApplication::clipboard();
    clipboard->clear();
    clipboard->setText(spec);
    // Inserted at the cursor, so existing notes are kept, and the change marks the notes for the
    // next update. The cursor then goes to the start, which brings the beginning of the notes into
    // view.
    Enotes->insertPlainText(spec);
    QTextCursor start = Enotes->textCursor();
    start.movePosition(QTextCursor::Start);
    Enotes->setTextCursor(start);
}

void ShowGlobalEdit(QWidget *owner, int treeIndex, int scope, TDBRepair *item, const QString &caption)
{
    // Holds the dialog for the length of the modal run; its destructor then closes the template
    // table and deletes the temporary files. A null result means the preparation failed, and
    // nothing is shown.
    std::unique_ptr<TGlobalEdit> edit(TGlobalEdit::CreateForItem(owner, item, scope, treeIndex));
    if (!edit)
        return;
    edit->setWindowTitle(caption);
    orv::controls::ShowModal(*edit);
}
