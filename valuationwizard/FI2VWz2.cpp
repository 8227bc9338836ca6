/*
 * Lets the user pick a building category, type and class from the year's cost tables and stores
 * the choice in the valuation record. Showing the page reads the stored choice into both m_initial
 * and m_current; tab and outline events then change m_current, and hiding the page commits it by
 * comparing the two. A tab change rebuilds the outline, and the outline selection settles the type
 * and class. m_busy keeps selections made by the code from being handled as clicks. Without cost
 * data the year tables stay unopened, the page shows plain descriptions, and the commit does
 * nothing.
 */
#include "valuationwizard/FI2VWz2.h"

#include "controls/VZTabSet.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/DataSetRoutines.h"
#include "foundation/SafeOps.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataSource.h"
#include "platform/dataui/FieldLink.h"
#include "platform/db/Table.h"
#include "valuation/VCost1.h"

#include <QEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>
#include <QStackedWidget>
#include <QTreeWidget>

#include <algorithm>
#include <QVBoxLayout>

using orv::db::Table;

namespace {

constexpr int kMsgId = 999;
// The node record of an outline item.
constexpr int kCategoryRole = Qt::UserRole;
constexpr int kTypeRole = Qt::UserRole + 1;
constexpr int kClassRole = Qt::UserRole + 2;
// Level 2 marks a type node and level 3 a class node; the search in BuildOutline accepts level 3
// nodes alone.
constexpr int kLevelRole = Qt::UserRole + 3;

orv::db::Field *valueField(const char *name) { return ValueTable->fieldByName(QLatin1String(name)); }

int intOf(Table &t, const char *name) { return t.fieldByName(QLatin1String(name))->asInteger(); }

} // namespace

// The controls must exist before create() links them to data, so build() comes first.
TFI2VWizForm2::TFI2VWizForm2(QWidget *owner)
    : TValuationWizPage(owner, 2, QStringLiteral("Building Type"), QStringLiteral("Select Type of Building and Press Next")),
      m_categorySource(new orv::dataui::DataSource(this))
{
    setObjectName(QStringLiteral("TFI2VWizForm2"));
    WizardsSpeedButton->setText(QStringLiteral("Building Type"));
    build();
    create();
}

TFI2VWizForm2::~TFI2VWizForm2()
{
    // The outline's node records go with its items; the tables close with their cursors.
    m_categorySource->setDataSet(nullptr);
}

void TFI2VWizForm2::build()
{
    // Returns the pointer with its own type, so a control can be created, named and assigned in
    // one expression.
    auto named = [](auto *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    TitleBar = MakeTitleBar(QStringLiteral("Building Type"));

    Notebook1 = named(new QStackedWidget(this), "Notebook1");
    InteractivePage = named(new QWidget(Notebook1), "Interactive");
    StaticPage = named(new QWidget(Notebook1), "Static");
    Notebook1->addWidget(InteractivePage);
    Notebook1->addWidget(StaticPage);

    GroupBox1 = named(new QGroupBox(QStringLiteral(" 1. SELECT Type of Building "), InteractivePage), "GroupBox1");
    Outline1 = named(new QTreeWidget(GroupBox1), "Outline1");
    Outline1->setHeaderHidden(true);
    // The arrow keys pressed in the outline also move between the category tabs; eventFilter does
    // that.
    Outline1->installEventFilter(this);
    TabSet1 = named(new orv::controls::TMagicDBTabSet(GroupBox1), "TabSet1");
    RestoreBtn = named(new QPushButton(QStringLiteral("Restore Original"), GroupBox1), "RestoreBtn");
    RestoreBtn->setToolTip(QStringLiteral("Restores initial building category, type and class."));
    RestoreBtn->setAutoDefault(false);
    auto *group = new QVBoxLayout(GroupBox1);
    group->addWidget(Outline1, 1);
    group->addWidget(TabSet1);
    group->addWidget(RestoreBtn, 0, Qt::AlignRight);
    auto *interactive = new QVBoxLayout(InteractivePage);
    interactive->addWidget(GroupBox1);

    auto *description = new QGroupBox(QStringLiteral("Description"), StaticPage);
    description->setObjectName(QStringLiteral("DescriptionGroup"));
    CategoryText = named(new QLabel(description), "CategoryText");
    TypeText = named(new QLabel(description), "TypeText");
    ClassText = named(new QLabel(description), "ClassText");
    auto *form = new QFormLayout(description);
    form->addRow(QStringLiteral("Category:"), CategoryText);
    form->addRow(QStringLiteral("Type:"), TypeText);
    form->addRow(QStringLiteral("Class:"), ClassText);
    auto *statics = new QVBoxLayout(StaticPage);
    statics->addWidget(description);
    statics->addStretch();

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(TitleBar);
    layout->addWidget(Notebook1, 1);

    connect(TabSet1, &QTabBar::currentChanged, this, [this](int index) { ValuationGuarded([this, index] { TabSet1Change(index); }); });
    connect(Outline1, &QTreeWidget::currentItemChanged, this, [this] { ValuationGuarded([this] { Outline1Click(); }); });
    connect(RestoreBtn, &QPushButton::clicked, this, [this] { ValuationGuarded([this] { RestoreBtnClick(); }); });
}

// Opens the tables, links the controls and selects the stored category's tab. The year tables are
// opened together or not at all, so the other methods test one of them to learn whether cost data
// is there.
void TFI2VWizForm2::create()
{
    m_claimFolder = ValueTable->databaseName();
    m_key = valueField("UniqueTransaction")->asInteger();
    const bool costData = VCostForm1 && VCostForm1->CostDataPresent();
    const QString year = costData ? VCostForm1->DataPath() : QString();
    auto open = [&](std::unique_ptr<Table> &t, const QString &folder, const char *name, bool readOnly) {
        t = std::make_unique<Table>(folder, QLatin1String(name));
        t->setReadOnly(readOnly);
        AbortIfFailed(SafeOpen(t.get(), kMsgId));
    };
    if (costData) {
        open(m_categories, year, "STRUCCAT.DB", true);
        open(m_types, year, "STRUTYPE.DB", true);
        open(m_classes, year, "STRUCLAS.DB", true);
        open(m_headings, year, "STCOMPHD.DB", true);
    }
    // The component rows belong to the valuation, not to the cost year, so they come from the
    // folder of the valuation table.
    open(m_components, m_claimFolder, "StruValu.DB", false);

    Notebook1->setCurrentWidget(costData ? InteractivePage : StaticPage);
    auto *valueSource = new orv::dataui::DataSource(ValueTable, this);
    orv::dataui::linkLabel(CategoryText, valueSource, QStringLiteral("CategoryDescription"));
    orv::dataui::linkLabel(TypeText, valueSource, QStringLiteral("TypeDescription"));
    orv::dataui::linkLabel(ClassText, valueSource, QStringLiteral("ClassDescription"));
    m_current = fromValuation();
    if (costData) {
        // Keeps the CategoryIndex of each row in table order. The tabs are fed from the same
        // table, and the page takes tab n to be entry n of this vector, so both must list the same
        // rows in the same order.
        for (m_categories->first(); !m_categories->eof(); m_categories->next())
            m_categoryOrder.push_back(intOf(*m_categories, "CategoryIndex"));
        // Filling the tab set and choosing a tab can raise currentChanged and build the outline;
        // with the flag up, that build does not go on to handle a click.
        m_busy = true;
        m_categorySource->setDataSet(m_categories.get());
        TabSet1->SetDataField(QStringLiteral("Description"));
        TabSet1->SetDataSource(m_categorySource);
        TabSet1->setCurrentIndex(tabOfCategory(m_current.category));
        m_busy = false;
    }
    m_initial = m_current;
    SetHelpKey(QStringLiteral("NI2V Wizard Page 2"));
}

TFI2VWizForm2::Selection TFI2VWizForm2::fromValuation() const
{
    return {valueField("Category")->asInteger(), valueField("Type")->asInteger(), valueField("Class")->asInteger()};
}

// Finds the tab by linear search. With the order 10, 20, 30, category 20 gives 1, while an unknown
// category gives 3, the size of the list, which showEvent takes as "not found".
int TFI2VWizForm2::tabOfCategory(int category) const
{
    int tab = 0;
    while (tab < int(m_categoryOrder.size()) && m_categoryOrder[size_t(tab)] != category)
        ++tab;
    return tab;
}

void TFI2VWizForm2::showEvent(QShowEvent *event)
{
    TValuationWizPage::showEvent(event);
    // A spontaneous show comes from the window system, for example when a minimized window is
    // restored; reading the record again then would drop a choice not yet committed.
    if (event->spontaneous())
        return;
    m_busy = false;
    // Both start from the stored values. The fallback below changes m_current alone, so a category
    // filled in there counts as a change when the page commits.
    m_initial = m_current = fromValuation();
    // A new valuation has no category yet: it starts on the category of the tab shown, so
    // that the tree has that category's types at once.
    if (!m_categoryOrder.empty() && tabOfCategory(m_current.category) >= int(m_categoryOrder.size()))
        m_current.category =
            m_categoryOrder[size_t(std::clamp(TabSet1->currentIndex(), 0, int(m_categoryOrder.size()) - 1))];
    ValuationGuarded([this] { BuildOutline(); });
}

void TFI2VWizForm2::hideEvent(QHideEvent *event)
{
    // Minimizing the window also hides the page, but spontaneously, and must not bring up the
    // commit's question.
    if (!event->spontaneous())
        ValuationGuarded([this] { Commit(); });
    TValuationWizPage::hideEvent(event);
}

bool TFI2VWizForm2::eventFilter(QObject *watched, QEvent *event)
{
    // Acts on release and stops at the first and last tab. Setting the index raises
    // currentChanged, which rebuilds the outline; the event itself still goes on to the base
    // class.
    if (watched == Outline1 && event->type() == QEvent::KeyRelease) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Right && TabSet1->currentIndex() < TabSet1->count() - 1)
            TabSet1->setCurrentIndex(TabSet1->currentIndex() + 1);
        else if (key == Qt::Key_Left && TabSet1->currentIndex() > 0)
            TabSet1->setCurrentIndex(TabSet1->currentIndex() - 1);
    }
    return TValuationWizPage::eventFilter(watched, event);
}

void TFI2VWizForm2::TabSet1Change(int index)
{
    if (!m_types || !m_types->active() || index < 0 || index >= int(m_categoryOrder.size()))
        return;
    const int category = m_categoryOrder[size_t(index)];
    // Type and class numbers count within one category, so those of the former category are
    // dropped. BuildOutline puts the initial pair back if the user has returned to the initial
    // category.
    if (category != m_current.category) {
        m_current.type = 0;
        m_current.cls = 0;
    }
    m_current.category = category;
    BuildOutline();
}

// Rebuilds the tree for m_current.category, with a node for each type and its classes beneath,
// then selects the node of the current type and class or falls back to the second item. It may run
// inside a caller that has m_busy set, so it restores the former value instead of clearing the
// flag.
void TFI2VWizForm2::BuildOutline()
{
    if (!m_types || !m_types->active())
        return;
    // Coming back to the initial category brings back the initial type and class, in place of
    // whatever was picked since.
    if (m_current.category == m_initial.category) {
        m_current.type = m_initial.type;
        m_current.cls = m_initial.cls;
    }
    const bool wasBusy = m_busy;
    m_busy = true;
    Outline1->clear();
    // Equal lower and upper keys limit the cursor to the rows of one category; the class range
    // below narrows by type as well.
    m_types->setRange({m_current.category}, {m_current.category});
    for (m_types->first(); !m_types->eof(); m_types->next()) {
        const int type = intOf(*m_types, "TypeIndex");
        auto *typeNode = new QTreeWidgetItem(Outline1, {m_types->fieldByName(QStringLiteral("Description"))->asString()});
        typeNode->setData(0, kCategoryRole, m_current.category);
        typeNode->setData(0, kTypeRole, type);
        // A type node has no class of its own; -1 marks that.
        typeNode->setData(0, kClassRole, -1);
        typeNode->setData(0, kLevelRole, 2);
        m_classes->setRange({m_current.category, type}, {m_current.category, type});
        for (m_classes->first(); !m_classes->eof(); m_classes->next()) {
            auto *classNode = new QTreeWidgetItem(typeNode, {m_classes->fieldByName(QStringLiteral("Description"))->asString()});
            classNode->setData(0, kCategoryRole, m_current.category);
            classNode->setData(0, kTypeRole, type);
            classNode->setData(0, kClassRole, intOf(*m_classes, "ClassIndex"));
            classNode->setData(0, kLevelRole, 3);
        }
    }
    // Outline1Click, Commit and writeDefaultQuality work on whole tables, so the ranges must not
    // stay behind.
    m_types->cancelRange();
    m_classes->cancelRange();
    QTreeWidgetItem *match = nullptr;
    for (QTreeWidgetItemIterator it(Outline1); *it && !match; ++it)
        if ((*it)->data(0, kLevelRole).toInt() == 3 && (*it)->data(0, kTypeRole).toInt() == m_current.type
            && (*it)->data(0, kClassRole).toInt() == m_current.cls)
            match = *it;
    if (match) {
        match->parent()->setExpanded(true);
        // m_busy is still up here: the item already agrees with m_current, so the selection needs
        // no handling.
        Outline1->setCurrentItem(match);
        m_busy = wasBusy;
        return;
    }
    // No match: the second item (the first class of the first type), handled as a click.
    QTreeWidgetItemIterator it(Outline1);
    // The iterator goes down into children first. If the first type has no classes, the second
    // item is the next type, and Outline1Click then moves on to that type's first class. A tree
    // with fewer than two items gets no selection.
    if (*it)
        ++it;
    m_busy = wasBusy;
    if (*it) {
        const bool quiet = m_busy;
        // Selecting the item raises currentItemChanged; the flag mutes that, so the handler runs
        // once, by the direct call below. If the caller had m_busy set, that call returns at once
        // and m_current stays as it was.
        m_busy = true;
        Outline1->setCurrentItem(*it);
        m_busy = quiet;
        Outline1Click();
    }
}

// Turns the selected node into the current type and class. A type that has classes is opened and
// replaced by its first class, so a bare type remains selected only when it has none; its class is
// then -1.
void TFI2VWizForm2::Outline1Click()
{
    if (m_busy)
        return;
    // Selecting the child below raises the same signal again, and the flag ends that nested call.
    m_busy = true;
    QTreeWidgetItem *item = Outline1->currentItem();
    if (item && item->childCount() > 0) {
        item->setExpanded(true);
        item = item->child(0);
        Outline1->setCurrentItem(item);
    }
    if (item) {
        m_current.type = item->data(0, kTypeRole).toInt();
        m_current.cls = item->data(0, kLevelRole).toInt() == 3 ? item->data(0, kClassRole).toInt() : -1;
        // Leaves the three cursors on the rows of the choice; they are keyed by one, two and three
        // fields in turn.
        m_categories->findKey({m_current.category});
        m_types->findKey({m_current.category, m_current.type});
        m_classes->findKey({m_current.category, m_current.type, m_current.cls});
    }
    m_busy = false;
}

void TFI2VWizForm2::RestoreBtnClick()
{
    // Must come before the rebuild, which reads m_current. If the tab then changes, TabSet1Change
    // finds the same category and keeps the type and class.
    m_current = m_initial;
    BuildOutline();
    m_busy = true;
    TabSet1->setCurrentIndex(tabOfCategory(m_initial.category));
    m_busy = false;
}

int TFI2VWizForm2::componentRowCount()
{
    // The range limits the count to this valuation's components and is lifted again before
    // returning.
    m_components->setRange({m_key}, {m_key});
    const int count = m_components->recordCount();
    m_components->cancelRange();
    return count;
}

// Stores the choice when the page is left. A valuation without components is written even if
// nothing changed, so that a new one gets its category; one with components is written after a
// change that the user confirms. A refusal returns page and selection to the initial choice and
// leaves the record untouched.
void TFI2VWizForm2::Commit()
{
    if (!m_categories || !m_categories->active())
        return;
    const bool hasComponents = componentRowCount() > 0;
    const bool changed = !(m_current == m_initial);
    if (hasComponents && !changed)
        return;
    if (hasComponents
        && orv::Messages().messageDlg(
               QStringLiteral("Accept building type change?\r\nAcceptance will remove existing overrides (if any)"),
               orv::MsgDlgType::Confirmation, orv::mbOK | orv::mbNo)
               != orv::mrOk) {
        m_current = m_initial;
        m_busy = true;
        TabSet1->setCurrentIndex(tabOfCategory(m_initial.category));
        m_busy = false;
        return;
    }
    AbortIfFailed(SafeEdit(ValueTable, kMsgId));
    valueField("Category")->setAsInteger(m_current.category);
    valueField("Type")->setAsInteger(m_current.type);
    valueField("Class")->setAsInteger(m_current.cls);
    // A key that is not found gives an empty description instead of the text of some other row.
    auto description = [](Table &t, const QVariantList &key) {
        return t.findKey(key) ? t.fieldByName(QStringLiteral("Description"))->asString() : QString();
    };
    valueField("CategoryDescription")->setAsString(description(*m_categories, {m_current.category}));
    valueField("TypeDescription")->setAsString(description(*m_types, {m_current.category, m_current.type}));
    valueField("ClassDescription")
        ->setAsString(description(*m_classes, {m_current.category, m_current.type, m_current.cls}));
    // Runs before the post so that the quality is stored together with the new type.
    writeDefaultQuality();
    // The building information page looks at this flag when it commits, has the engine create the
    // valuation anew, and then clears it.
    valueField("NewCategoryTypeClass")->setAsBoolean(true);
    // Size values of the former type are not carried over. The next page treats an area or story
    // height below 1 as not entered.
    valueField("Building Area")->clear();
    valueField("Building Story Height")->setAsFloat(0);
    PostAndEdit(ValueTable);
    // The stored choice is the new baseline; without this the next commit would ask about the same
    // change again.
    m_initial = m_current;
    VCostForm1->UpdateAll();
}

// Keeps the valuation's quality if the new type offers it and refreshes its description. Otherwise
// it takes the heading in the middle of the type's list; a type without headings leaves both
// quality fields as they are.
void TFI2VWizForm2::writeDefaultQuality()
{
    // The filter texts are made of integers only.
    const QString typeFilter = QStringLiteral("(Category = %1) and (Type = %2)").arg(m_current.category).arg(m_current.type);
    const int quality = valueField("QualityIndex")->asInteger();
    m_headings->setFilter(typeFilter + QStringLiteral(" and (QualityIndex = %1)").arg(quality));
    m_headings->setFiltered(true);
    m_headings->first();
    if (!m_headings->eof()) {
        valueField("QualityDescription")->setAsString(m_headings->fieldByName(QStringLiteral("Description"))->asString());
        m_headings->setFiltered(false);
        return;
    }
    // Filtering is still on, so the new text takes the place of the narrower one and shows the
    // type's headings of every quality.
    m_headings->setFilter(typeFilter);
    m_headings->first();
    const int count = m_headings->recordCount();
    if (count > 0) {
        m_headings->first();
        // With 5 headings this moves 2 rows on, to the third; with 4 it also reaches the third,
        // and with 1 it stays on the first.
        m_headings->moveBy(count / 2);
        valueField("QualityIndex")->setAsInteger(intOf(*m_headings, "QualityIndex"));
        valueField("QualityDescription")->setAsString(m_headings->fieldByName(QStringLiteral("Description"))->asString());
    }
    m_headings->setFiltered(false);
}
