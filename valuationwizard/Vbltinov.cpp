/*
 * Edits one addition or built-in row through field links on the caller's table, so the controls
 * and the record share their values. Execute saves the row's fields, picks the page for its
 * pricing strategy, puts the row into edit and runs the dialog. Typing a dimension goes through
 * Recalculate, which posts, reprices and edits again, while quantity and cost changes only go
 * through TotalUpdate. Because those posts happen while the dialog is open, cancelling the edit is
 * not enough, and any result but Accepted writes the saved fields back. The caller must set
 * ItemTable and ItemSource before calling Execute.
 */
#include "valuationwizard/Vbltinov.h"

#include "controls/ModalRunner.h"
#include "foundation/DataSetRoutines.h"
#include "foundation/Formatting.h"
#include "foundation/MessageRoutines.h"
#include "foundation/SafeOps.h"
#include "foundation/WindowRoutines.h"
#include "platform/dataui/DataSource.h"
#include "platform/dataui/FieldLink.h"
#include "platform/db/Table.h"
#include "valuation/VCost1.h"
#include "valuationwizard/AddonSupport.h"
#include "valuationwizard/I2vwizc.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QStackedWidget>
#include <QVBoxLayout>

using orv::db::Table;

namespace {

constexpr int kMsgId = 999;

// What Cancel puts back. The description is among them: a recalculation posts the row
// while the dialog is open, and Cancel must not keep a description typed before it.
constexpr const char *kRestoredFields[] = {"Quantity",     "Dim1",     "Dim2",      "CalcCost", "OverrideCost",
                                           "UnitCost",     "TotalCost", "Override", "Description"};

QLabel *dollar(QWidget *parent)
{
    return new QLabel(QStringLiteral("$"), parent);
}

// The grey base and bold font mark a figure that is computed and cannot be typed into.
void makeSilver(QLineEdit *edit)
{
    QPalette pal = edit->palette();
    pal.setColor(QPalette::Base, QColor(192, 192, 192));
    edit->setPalette(pal);
    QFont bold = edit->font();
    bold.setBold(true);
    edit->setFont(bold);
}

} // namespace

// Builds the controls without touching data: ItemTable and ItemSource are still null here, so the
// field links have to wait for bind.
TVBuiltinOverrideForm::TVBuiltinOverrideForm(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("TVBuiltinOverrideForm"));
    setWindowTitle(QStringLiteral("Item Cost and Quantity"));
    auto named = [](auto *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    DescriptionMemo = named(new QPlainTextEdit(this), "DescriptionMemo");
    DescriptionMemo->setFixedHeight(ScaleY(73));

    Notebook1 = named(new QStackedWidget(this), "Notebook1");
    DefaultPage = named(new QWidget(Notebook1), "Default");
    AreaPage = named(new QWidget(Notebook1), "AreaPage");
    FactorPage = named(new QWidget(Notebook1), "FactorPage");
    LinearPage = named(new QWidget(Notebook1), "LinearPage");
    EachPage = named(new QWidget(Notebook1), "EachPage");
    for (QWidget *page : {DefaultPage, AreaPage, FactorPage, LinearPage, EachPage})
        Notebook1->addWidget(page);

    AreaEdit = named(new QLineEdit(AreaPage), "AreaEdit");
    auto *area = new QHBoxLayout(AreaPage);
    area->addWidget(new QLabel(QStringLiteral("Area"), AreaPage));
    area->addWidget(AreaEdit);
    area->addWidget(new QLabel(QStringLiteral("S.F."), AreaPage));
    area->addStretch();

    FactorAreaEdit = named(new QLineEdit(FactorPage), "FactorAreaEdit");
    FactorLabel = named(new QLabel(FactorPage), "FactorLabel");
    FactorEdit = named(new QLineEdit(FactorPage), "FactorEdit");
    HeightPanel = named(new QWidget(FactorPage), "HeightPanel");
    HeightCombo = named(new QComboBox(HeightPanel), "HeightCombo");
    // Filled before currentIndexChanged is connected, so adding the entries does not start a
    // repricing without a table.
    FillConcreteDeckHeights(HeightCombo);
    auto *height = new QHBoxLayout(HeightPanel);
    height->setContentsMargins(0, 0, 0, 0);
    height->addWidget(new QLabel(QStringLiteral("Height above grade"), HeightPanel));
    height->addWidget(HeightCombo);
    height->addWidget(new QLabel(QStringLiteral("Ft."), HeightPanel));
    auto *factor = new QGridLayout(FactorPage);
    factor->addWidget(new QLabel(QStringLiteral("Area"), FactorPage), 1, 0);
    factor->addWidget(FactorAreaEdit, 1, 1);
    factor->addWidget(new QLabel(QStringLiteral("S.F."), FactorPage), 1, 2);
    factor->addWidget(FactorLabel, 0, 3);
    factor->addWidget(FactorEdit, 1, 3);
    factor->addWidget(HeightPanel, 1, 4);
    factor->setColumnStretch(5, 1);

    LengthEdit = named(new QLineEdit(LinearPage), "LengthEdit");
    auto *length = new QHBoxLayout(LinearPage);
    length->addWidget(new QLabel(QStringLiteral("Length"), LinearPage));
    length->addWidget(LengthEdit);
    length->addWidget(new QLabel(QStringLiteral("Ft."), LinearPage));
    length->addStretch();

    QuantityEdit = named(new QDoubleSpinBox(this), "QuantityEdit");
    // Negative quantities are accepted and make the total negative as well.
    QuantityEdit->setRange(-kQuantityLimit, kQuantityLimit);
    QuantityEdit->setDecimals(2);
    CalcCostLabel = named(new QLabel(QStringLiteral("Calculated Cost"), this), "CalcCostLabel");
    CalcCostEdit = named(new QLineEdit(this), "CalcCostEdit");
    TotalCostEdit = named(new QLineEdit(this), "TotalCostEdit");
    TotalCostEdit->setReadOnly(true);
    makeSilver(TotalCostEdit);
    OverrideLabel = named(new QLabel(QStringLiteral("Override Cost"), this), "OverrideLabel");
    OverrideDollar = dollar(this);
    OverrideDollar->setObjectName(QStringLiteral("OverrideDollar"));
    OverrideCostEdit = named(new QLineEdit(this), "OverrideCostEdit");
    UseOverrideCheck = named(new QCheckBox(QStringLiteral("Use Override"), this), "UseOverrideCheck");
    const DialogButtons buttons = MakeDialogButtons(this, QStringLiteral("Done"));
    DoneBtn = buttons.ok;
    CancelBtn = buttons.cancel;
    HelpBtn = buttons.help;

    auto *costs = new QGridLayout;
    costs->addWidget(new QLabel(QStringLiteral("Quantity"), this), 0, 0);
    costs->addWidget(QuantityEdit, 0, 1);
    costs->addWidget(CalcCostLabel, 0, 2);
    costs->addWidget(dollar(this), 0, 3);
    costs->addWidget(CalcCostEdit, 0, 4);
    costs->addWidget(new QLabel(QStringLiteral("Total Cost"), this), 0, 5);
    costs->addWidget(dollar(this), 0, 6);
    costs->addWidget(TotalCostEdit, 0, 7);
    costs->addWidget(OverrideLabel, 1, 2);
    costs->addWidget(OverrideDollar, 1, 3);
    costs->addWidget(OverrideCostEdit, 1, 4);
    costs->addWidget(UseOverrideCheck, 1, 5, 1, 3);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(DescriptionMemo);
    layout->addWidget(Notebook1);
    layout->addLayout(costs);
    layout->addLayout(ButtonRow({DoneBtn, CancelBtn, HelpBtn}));

    // The four dimension edits are watched for key releases, the quantity for mouse presses. The
    // list type is spelled out because the pointers are of different classes.
    for (QWidget *w : std::initializer_list<QWidget *>{AreaEdit, FactorAreaEdit, FactorEdit, LengthEdit, QuantityEdit})
        w->installEventFilter(this);
    connect(HeightCombo, &QComboBox::currentIndexChanged, this,
            [this] { ValuationGuarded([this] { HeightComboChange(); }); });
    // The clicked signal comes from the user's action only, so a check mark set from the record
    // does not recompute the total.
    connect(UseOverrideCheck, &QCheckBox::clicked, this, [this] { ValuationGuarded([this] { TotalUpdate(); }); });
    connect(DoneBtn, &QPushButton::clicked, this, [this] { ValuationGuarded([this] { DoneBtnClick(); }); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { ValuationGuarded([this] { CancelBtnClick(); }); });
    ConnectHelpButton(this, HelpBtn, QStringLiteral("Item Cost and Quality"));
    DisableSystemClose(this);
}

// Only the catalogue opened by Execute is closed here; the item table belongs to the caller.
TVBuiltinOverrideForm::~TVBuiltinOverrideForm()
{
    if (m_catalogue)
        SafeClose(m_catalogue.get(), kMsgId);
}

// Links the controls that serve every row. The dimension edits are linked later by
// showStrategyPage, since the strategy decides which of them stands for Dim1 or Dim2.
void TVBuiltinOverrideForm::bind()
{
    // A second Execute keeps the existing links; binding again would connect their signals twice.
    if (!m_links.empty())
        return;
    using namespace orv::dataui;
    // The order matters, as the links are picked by position below: 1 is the override cost, 2 the
    // quantity and 3 the total.
    m_links = {linkMemo(DescriptionMemo, ItemSource, QStringLiteral("Description")),
               linkLineEdit(OverrideCostEdit, ItemSource, QStringLiteral("OverrideCost")),
               linkSpinBox(QuantityEdit, ItemSource, QStringLiteral("Quantity")),
               linkLineEdit(TotalCostEdit, ItemSource, QStringLiteral("TotalCost")),
               linkCheckBox(UseOverrideCheck, ItemSource, QStringLiteral("Override"))};
    // The total is shown from the record but never typed; TotalUpdate writes it to the field.
    m_links[3]->setReadOnly(true);
    m_calcLink = linkLineEdit(CalcCostEdit, ItemSource, QStringLiteral("CalcCost"));
    m_links.push_back(m_calcLink);
    for (FieldLink *link : {m_links[1], m_links[2], m_calcLink})
        connect(link, &FieldLink::exited, this, [this] { ValuationGuarded([this] { TotalUpdate(); }); });
    // After the quantity's own link has put the row into edit.
    connect(QuantityEdit, &QDoubleSpinBox::valueChanged, this, [this, quantity = m_links[2]] {
        // While the link is filling the box from the record, the change is not the user's and the
        // stored total must stand.
        if (!quantity->showing())
            ValuationGuarded([this] { TotalUpdate(); });
    });
}

// Returns the modal result. By then the row has been posted by Done, or restored and posted by
// restoreSaved.
int TVBuiltinOverrideForm::Execute()
{
    // Stays false until all controls are set up, so that choosing a height for the row is not
    // taken for a change by the user.
    m_showing = false;
    bind();
    if (m_catalogue)
        SafeClose(m_catalogue.get(), kMsgId);
    const QString dataPath = VCostForm1 ? VCostForm1->DataPath() : QString();
    if (!dataPath.isEmpty()) {
        m_catalogue = std::make_unique<Table>(dataPath, QStringLiteral("STABITM.DB"));
        m_catalogue->setReadOnly(true);
        AbortIfFailed(SafeOpen(m_catalogue.get(), kMsgId));
    }
    // Read before the row goes into edit, so these are the values it had on opening. Their order
    // follows kRestoredFields, which restoreSaved relies on when it pairs them by index.
    m_saved.clear();
    for (const char *name : kRestoredFields)
        m_saved.push_back(ItemTable->fieldByName(QLatin1String(name))->value());

    const int group = ItemTable->fieldByName(QStringLiteral("GroupIndex"))->asInteger();
    // A negative group marks a custom row, which has no catalogue item: with GroupIndex -1 the
    // unit cost is typed by hand, while 0 and above are looked up in the catalogue.
    m_custom = group < 0;
    for (QWidget *w : std::initializer_list<QWidget *>{OverrideCostEdit, UseOverrideCheck, OverrideLabel, OverrideDollar})
        w->setVisible(!m_custom);
    QPalette pal = CalcCostEdit->palette();
    // One edit serves both kinds of row: for a custom row it is white and writes UnitCost,
    // otherwise it is grey and only shows CalcCost.
    if (m_custom) {
        m_calcLink->setFieldName(QStringLiteral("UnitCost"));
        m_calcLink->setReadOnly(false);
        pal.setColor(QPalette::Base, Qt::white);
        CalcCostLabel->setText(QStringLiteral("Unit Cost"));
        Notebook1->setCurrentWidget(DefaultPage);
    } else {
        m_calcLink->setFieldName(QStringLiteral("CalcCost"));
        m_calcLink->setReadOnly(true);
        pal.setColor(QPalette::Base, QColor(192, 192, 192));
        CalcCostLabel->setText(QStringLiteral("Calculated Cost"));
        const int item = ItemTable->fieldByName(QStringLiteral("ItemIndex"))->asInteger();
        // The catalogue is keyed by group, then item. If the item is not found, the notebook stays
        // on its current page and no dimension is linked.
        if (m_catalogue && m_catalogue->findKey({group, item}))
            showStrategyPage(m_catalogue->fieldByName(QStringLiteral("Strategy"))->asString(),
                             m_catalogue->fieldByName(QStringLiteral("FactorText"))->asString());
    }
    CalcCostEdit->setPalette(pal);
    QFont bold = CalcCostEdit->font();
    bold.setBold(true);
    CalcCostEdit->setFont(bold);

    // The row has to be in edit before the dialog appears, because TotalUpdate returns at once
    // when it is not.
    AbortIfFailed(SafeEdit(ItemTable, kMsgId));
    m_showing = true;
    const int result = orv::controls::ShowModal(*this);
    m_showing = false;
    // Covers Cancel and Escape alike, as both end with a result other than Accepted.
    if (result != QDialog::Accepted)
        restoreSaved();
    return result;
}

// Chooses the page by the exact strategy text and links its edits to the dimensions. Area, factor
// and length pages all store their main measure in Dim1; the factor page also uses Dim2.
void TVBuiltinOverrideForm::showStrategyPage(const QString &strategy, const QString &factorText)
{
    using namespace orv::dataui;
    static const QStringList areaPage = {QStringLiteral("% of Main"),    QStringLiteral("Unit Area"),
                                         QStringLiteral("Quality Area"), QStringLiteral("Sq. Ft. Area"),
                                         QStringLiteral("Area Cost"),    QStringLiteral("Quality Cost")};
    static const QStringList eachPage = {QStringLiteral("Each"), QStringLiteral("MF Bathroom"),
                                         QStringLiteral("Elevator")};
    if (areaPage.contains(strategy)) {
        Notebook1->setCurrentWidget(AreaPage);
        m_links.push_back(linkLineEdit(AreaEdit, ItemSource, QStringLiteral("Dim1")));
    } else if (strategy == QLatin1String("Factor")) {
        Notebook1->setCurrentWidget(FactorPage);
        m_links.push_back(linkLineEdit(FactorAreaEdit, ItemSource, QStringLiteral("Dim1")));
        // For these items Dim2 holds a height picked from the list, so the free factor edit and
        // its label give way to the height panel.
        const bool heights = IsConcreteDeckFactor(factorText);
        HeightPanel->setVisible(heights);
        FactorEdit->setVisible(!heights);
        FactorLabel->setVisible(!heights);
        if (heights) {
            // Sets off HeightComboChange, which returns because m_showing is still false;
            // otherwise merely opening the dialog would reprice.
            HeightCombo->setCurrentIndex(ConcreteDeckEntry(ItemTable->fieldByName(QStringLiteral("Dim2"))->asFloat()));
        } else {
            FactorLabel->setText(factorText);
            m_links.push_back(linkLineEdit(FactorEdit, ItemSource, QStringLiteral("Dim2")));
        }
    } else if (strategy == QLatin1String("Unit Linear Ft.")) {
        Notebook1->setCurrentWidget(LinearPage);
        m_links.push_back(linkLineEdit(LengthEdit, ItemSource, QStringLiteral("Dim1")));
    } else if (eachPage.contains(strategy)) {
        // Items priced by the piece have no dimension to link, as the quantity is enough.
        Notebook1->setCurrentWidget(EachPage);
    } else {
        // An unknown strategy is only traced: the page stays as it was, and quantity and costs can
        // still be edited.
        DebugTrace(strategy);
    }
}

void TVBuiltinOverrideForm::restoreSaved()
{
    // What is still typed in a control (the dialog left by Escape) must not be written
    // over the saved values when they are posted.
    for (orv::dataui::FieldLink *link : m_links)
        link->reset();
    // After Cancel the row has left edit mode, whereas after Escape it is usually still in it.
    if (!IsInEditMode(ItemTable))
        AbortIfFailed(SafeEdit(ItemTable, kMsgId));
    for (size_t i = 0; i < m_saved.size(); ++i)
        ItemTable->fieldByName(QLatin1String(kRestoredFields[i]))->setValue(m_saved[i]);
    AbortIfFailed(SafePost(ItemTable, kMsgId));
}

// Posts the row, reprices and returns to edit, keeping the text and cursor of the edit being typed
// in.
void TVBuiltinOverrideForm::Recalculate(QLineEdit *typedIn)
{
    // A number being typed ("-", "1e") is priced once it is one.
    double number = 0;
    // Blank text is let through, so clearing a dimension reprices too.
    if (typedIn && !typedIn->text().trimmed().isEmpty() && !TryTextToFloat(typedIn->text(), number))
        return;
    const QString typed = typedIn ? typedIn->text() : QString();
    const int cursor = typedIn ? typedIn->cursorPosition() : 0;
    const bool editing = IsInEditMode(ItemTable);
    // The pending edit is posted first so that the pricing works on the row as typed. A row that
    // was not in edit is neither posted nor put into edit afterwards.
    if (editing)
        AbortIfFailed(SafePost(ItemTable, kMsgId));
    RepriceAddonRows(1);
    RepriceAddonRows(2);
    if (editing)
        AbortIfFailed(SafeEdit(ItemTable, kMsgId));
    // Showing the stored number again must not take a typed "12." back to "12".
    if (typedIn && typedIn->text() != typed) {
        typedIn->setText(typed);
        typedIn->setCursorPosition(cursor);
    }
}

// Does nothing unless the row is in edit, which makes it harmless when signals arrive before or
// after editing. The quantity comes from the spin box, the unit cost from the record, so a typed
// cost counts only once its link has written it.
void TVBuiltinOverrideForm::TotalUpdate()
{
    if (!ItemTable || !ItemTable->active() || !IsInEditMode(ItemTable))
        return;
    auto field = [this](const char *name) { return ItemTable->fieldByName(QLatin1String(name)); };
    double unit;
    // A checked override wins over the calculated cost. Otherwise a custom row uses its own unit
    // cost and copies it to CalcCost, keeping the two fields equal.
    if (UseOverrideCheck->isChecked()) {
        unit = field("OverrideCost")->asFloat();
    } else if (m_custom) {
        unit = field("UnitCost")->asFloat();
        field("CalcCost")->setAsFloat(unit);
    } else {
        unit = field("CalcCost")->asFloat();
    }
    // Rounded to cents after multiplying: a quantity of 3 at 4.333 gives 12.999, stored as 13.00.
    field("TotalCost")->setAsFloat(RoundPlaces(QuantityEdit->value() * unit, 2));
}

void TVBuiltinOverrideForm::HeightComboChange()
{
    if (!m_showing || HeightCombo->currentIndex() < 0)
        return;
    // Lowered during the repricing so that a nested index change returns at the check above. The
    // scope guard raises it again even when a database step throws.
    m_showing = false;
    const auto done = qScopeGuard([this] { m_showing = true; });
    if (!IsInEditMode(ItemTable))
        AbortIfFailed(SafeEdit(ItemTable, kMsgId));
    // The list position is turned back into a height, the reverse of the lookup in
    // showStrategyPage.
    ItemTable->fieldByName(QStringLiteral("Dim2"))->setAsFloat(ConcreteDeckHeight(HeightCombo->currentIndex()));
    Recalculate();
}

void TVBuiltinOverrideForm::DoneBtnClick()
{
    if (ItemTable && ItemTable->active()) {
        // Writes out every control first, since the one with the focus may hold text that has not
        // reached the record. Only then can TotalUpdate compute from current costs.
        for (orv::dataui::FieldLink *link : m_links)
            link->updateRecord();
        TotalUpdate();
        AbortIfFailed(SafePost(ItemTable, kMsgId));
    }
    // Comes last, so Execute sees Accepted only once the posting step is through.
    accept();
}

void TVBuiltinOverrideForm::CancelBtnClick()
{
    // Drops only what changed since the last post. Values already posted by Recalculate are put
    // back by restoreSaved when Execute sees the rejection.
    if (ItemTable && ItemTable->active())
        AbortIfFailed(SafeCancel(ItemTable, kMsgId));
    reject();
}

void TVBuiltinOverrideForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The quantity is outside the notebook, so it is there to take the focus whatever page is
    // shown.
    QuantityEdit->setFocus();
}

bool TVBuiltinOverrideForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::KeyRelease) {
        // Key release is used because the edit already holds the new text by then. Any key counts,
        // cursor keys included.
        for (QLineEdit *edit : {AreaEdit, FactorAreaEdit, FactorEdit, LengthEdit})
            if (watched == edit)
                ValuationGuarded([this, edit] { Recalculate(edit); });
    } else if (event->type() == QEvent::MouseButtonPress && watched == QuantityEdit) {
        // The filter runs before the spin box handles the press, so this total uses the old
        // quantity; a step that follows updates it again through valueChanged.
        ValuationGuarded([this] { TotalUpdate(); });
    }
    // The events are passed on, so the watched controls still react to them as usual.
    return QDialog::eventFilter(watched, event);
}
