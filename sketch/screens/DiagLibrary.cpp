/*
 * Lets the user organise, save to and load from the diagram library, held in the DiagLibCat and
 * DiagLib tables. One dialog serves three modes. Each change opens a writable query, is applied at
 * once and is followed by Refill, which reads everything again and frees the old entry objects, so
 * no entry pointer may be used across it. The category list and the diagram grid are two views of
 * the same entries, and selecting in one moves the other. Saving and loading only hand back an id
 * and a name through the callback registered at the end, and the caller does the storing or
 * reading of the picture.
 */
#include "sketch/screens/DiagLibrary.h"

#include "controls/ModalRunner.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/SafeOps.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "sketch/KRDraw.h"
#include "sketch/screens/Diag32.h"

#include <QDrag>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMimeData>
#include <QMouseEvent>
#include <QPushButton>
#include <QTableWidget>
#include <QVBoxLayout>

using orv::db::Query;

namespace {

constexpr int kMsgId = 999;
const QColor kCategoryColor(255, 255, 157);
// Marks a drag that began in the diagram grid. The id sent with it is not read on the drop, which
// works on the grid's selected diagram instead.
const char *const kDragFormat = "application/x-orvane-diagram";

// Leaves the running handler by exception, so nothing after the call is reached. The button and
// click handlers run inside orv::Quietly, which is where such an exception arrives.
[[noreturn]] void itemError(const char *what)
{
    throw orv::Exception(QString::fromLatin1(what));
}

// Returns the query already open. For writing it keeps changes in a cache and sends them with the
// statements given here, where OLD_Unique is the key the row had before the edit. The insert names
// neither Unique nor SystemCategory, so this code never chooses a key or marks a category as a
// system one.
std::unique_ptr<Query> categoryQuery(bool forWriting)
{
    // The administrator (level 10) keeps everybody's categories; others only their own.
    const bool all = CurrentAccessLevel == 10;
    auto q = std::make_unique<Query>(
        QLatin1String(kDataRootAlias),
        all ? QStringLiteral("select * from DiagLibCat order by Name")
            : QStringLiteral("select * from DiagLibCat where UserID = :UserID order by Name"));
    // Only the restricted select has this parameter, and it must be set before the query is
    // opened.
    if (!all)
        q->setParam(QStringLiteral("UserID"), CurrentUserID);
    if (forWriting) {
        q->setCachedUpdates(true);
        q->setUpdateSql(
            QStringLiteral("insert into DiagLibCat (Name, UserID, OrderNo) values (:Name, :UserID, :OrderNo)"),
            QStringLiteral("update DiagLibCat set Name = :Name, UserID = :UserID, OrderNo = :OrderNo "
                           "where \"Unique\" = :OLD_Unique"),
            QStringLiteral("delete from DiagLibCat where \"Unique\" = :OLD_Unique"));
    }
    q->open();
    return q;
}

// Posts what is pending and writes it to the library at once.
void applyNow(Query &q)
{
    // An appended or edited row must be posted before it counts among the cached updates. After
    // deleteRecord the query is in neither state, so the post is skipped. The query is closed at
    // the end and cannot be used further by the caller.
    if (q.state() == orv::db::DataSetState::Edit || q.state() == orv::db::DataSetState::Insert)
        q.post();
    q.applyUpdates();
    q.close();
}

QPushButton *button(QWidget *parent, const char *name, const QString &text, QLayout *layout)
{
    auto *b = new QPushButton(text, parent);
    b->setObjectName(QLatin1String(name));
    layout->addWidget(b);
    return b;
}

} // namespace

// Builds the panels of all three modes and then shows just the one that fits, so the other methods
// can touch any control without asking for the mode. Signals are connected after the controls
// exist, and the lists are filled last because Refill uses nearly all of them.
TDiagLibraryForm::TDiagLibraryForm(QWidget *owner, TDiagLibMode mode, const QString &proposedName)
    : QDialog(owner), m_mode(mode)
{
    setObjectName(QStringLiteral("DiagLibraryForm"));
    setWindowTitle(QStringLiteral("Import / Export Diagram Library"));
    auto *outer = new QVBoxLayout(this);

    PanelLists = new QWidget(this);
    PanelLists->setObjectName(QStringLiteral("PanelLists"));
    auto *lists = new QHBoxLayout(PanelLists);
    lists->setContentsMargins(0, 0, 0, 0);

    auto *catBox = new QVBoxLayout;
    LabelCategories = new QLabel(QStringLiteral("CATEGORIES"), PanelLists);
    LabelCategories->setObjectName(QStringLiteral("LabelCategories"));
    catBox->addWidget(LabelCategories);
    LBCategories = new QListWidget(PanelLists);
    LBCategories->setObjectName(QStringLiteral("LBCategories"));
    LBCategories->setAcceptDrops(true);
    // Item views receive mouse and drag events on their viewport, not on the widget itself, so the
    // filter has to sit there. From this line on eventFilter can be called although later controls
    // are still null.
    LBCategories->viewport()->installEventFilter(this);
    LBCategories->setStyleSheet(QStringLiteral(
        "QListWidget::item { border-bottom: 1px solid black; }"
        "QListWidget::item:selected:active { background: palette(highlight); color: palette(highlighted-text); }"
        "QListWidget::item:selected:!active { background: olive; color: black; }"));
    catBox->addWidget(LBCategories);
    auto *catButtons = new QHBoxLayout;
    BtnAddCategory = button(PanelLists, "BtnAddCategory", QStringLiteral("Add"), catButtons);
    BtnRenameCategory = button(PanelLists, "BtnRenameCategory", QStringLiteral("Rename"), catButtons);
    BtnDeleteCategory = button(PanelLists, "BtnDeleteCategory", QStringLiteral("Delete"), catButtons);
    catBox->addLayout(catButtons);
    lists->addLayout(catBox);

    auto *gridBox = new QVBoxLayout;
    LabelDiagrams = new QLabel(QStringLiteral("DRAWINGS / DIAGRAMS"), PanelLists);
    LabelDiagrams->setObjectName(QStringLiteral("LabelDiagrams"));
    gridBox->addWidget(LabelDiagrams);
    // A single column in which category rows and their diagrams follow one another. Row n always
    // belongs to m_gridEntries[n], so rows may be added only through Refill.
    GridDiagrams = new QTableWidget(0, 1, PanelLists);
    GridDiagrams->setObjectName(QStringLiteral("GridDiagrams"));
    GridDiagrams->horizontalHeader()->hide();
    GridDiagrams->verticalHeader()->hide();
    GridDiagrams->horizontalHeader()->setStretchLastSection(true);
    GridDiagrams->setEditTriggers(QAbstractItemView::NoEditTriggers);
    GridDiagrams->setSelectionMode(QAbstractItemView::SingleSelection);
    GridDiagrams->setSelectionBehavior(QAbstractItemView::SelectRows);
    GridDiagrams->setWordWrap(true);
    GridDiagrams->setShowGrid(true);
    GridDiagrams->viewport()->installEventFilter(this);
    GridDiagrams->setStyleSheet(QStringLiteral(
        "QTableWidget { gridline-color: black; }"
        "QTableWidget::item:selected:active { background: palette(highlight); color: palette(highlighted-text); }"
        "QTableWidget::item:selected:!active { background: olive; color: black; }"));
    gridBox->addWidget(GridDiagrams, 1);

    PanelMaintain = new QWidget(PanelLists);
    PanelMaintain->setObjectName(QStringLiteral("PanelMaintain"));
    auto *pm = new QHBoxLayout(PanelMaintain);
    BtnRename = button(PanelMaintain, "BtnRename", QStringLiteral("Rename"), pm);
    BtnDelete = button(PanelMaintain, "BtnDelete", QStringLiteral("Delete"), pm);
    gridBox->addWidget(PanelMaintain);

    PanelSave = new QWidget(PanelLists);
    PanelSave->setObjectName(QStringLiteral("PanelSave"));
    auto *ps = new QHBoxLayout(PanelSave);
    LabelName = new QLabel(QStringLiteral("Name:"), PanelSave);
    LabelName->setObjectName(QStringLiteral("LabelName"));
    ps->addWidget(LabelName);
    EName = new QLineEdit(PanelSave);
    EName->setObjectName(QStringLiteral("EName"));
    ps->addWidget(EName, 1);
    BtnSave = button(PanelSave, "BtnSave", QStringLiteral("Save"), ps);
    gridBox->addWidget(PanelSave);

    PanelLoad = new QWidget(PanelLists);
    PanelLoad->setObjectName(QStringLiteral("PanelLoad"));
    auto *pl = new QHBoxLayout(PanelLoad);
    BtnLoadRename = button(PanelLoad, "BtnLoadRename", QStringLiteral("Rename"), pl);
    BtnLoadDelete = button(PanelLoad, "BtnLoadDelete", QStringLiteral("Delete"), pl);
    BtnLoad = button(PanelLoad, "BtnLoad", QStringLiteral("Load"), pl);
    BtnView = button(PanelLoad, "BtnView", QStringLiteral("View"), pl);
    gridBox->addWidget(PanelLoad);
    lists->addLayout(gridBox, 1);
    outer->addWidget(PanelLists, 1);

    PanelView = new QWidget(this);
    PanelView->setObjectName(QStringLiteral("PanelView"));
    auto *pv = new QVBoxLayout(PanelView);
    KRDrawView = new orv::sketch::TKRDraw(PanelView);
    KRDrawView->setObjectName(QStringLiteral("KRDrawView"));
    KRDrawView->SetViewOnly(true);
    pv->addWidget(KRDrawView, 1);
    BtnClose = button(PanelView, "BtnClose", QStringLiteral("Close"), pv);
    // PanelView and PanelLists take turns in the same space: ViewClick swaps them and
    // CloseViewClick swaps them back.
    PanelView->hide();
    outer->addWidget(PanelView, 1);
    m_viewSource = new orv::dataui::DataSource(this);

    LabelCreate = new QLabel(QStringLiteral("Create Categories to Organize Your Drawings and Diagrams..."), this);
    LabelCreate->setObjectName(QStringLiteral("LabelCreate"));
    outer->addWidget(LabelCreate);
    LabelPick = new QLabel(QStringLiteral("Pick a category to save your drawing / diagram to..."), this);
    LabelPick->setObjectName(QStringLiteral("LabelPick"));
    outer->addWidget(LabelPick);

    auto *bar = new QHBoxLayout;
    bar->addStretch(1);
    BtnDone = button(this, "BtnDone", QStringLiteral("Done"), bar);
    BtnDone->setToolTip(QStringLiteral("Exit Diagram Library Screen"));
    BtnCancel = button(this, "BtnCancel", QStringLiteral("Cancel"), bar);
    BtnCancel->setToolTip(QStringLiteral("Cancel Adding This Diagram Item"));
    BtnHelp = button(this, "BtnHelp", QStringLiteral("Help"), bar);
    BtnHelp->setToolTip(QStringLiteral("Help On Diagram Library Screen"));
    outer->addLayout(bar);
    ResizeScaled(this, 640, 480);

    // Arranged by mode.
    PanelMaintain->setVisible(m_mode == TDiagLibMode::Maintain);
    PanelSave->setVisible(m_mode == TDiagLibMode::Save);
    PanelLoad->setVisible(m_mode == TDiagLibMode::Load);
    switch (m_mode) {
    case TDiagLibMode::Load: setWindowTitle(QStringLiteral("Load Diagram from Library")); break;
    case TDiagLibMode::Save: setWindowTitle(QStringLiteral("Save Diagram to Library")); break;
    case TDiagLibMode::Maintain: setWindowTitle(QStringLiteral("Maintain Diagram Library")); break;
    }
    // The load dialog is also given the caller's name, but only saving has a use for it.
    if (m_mode == TDiagLibMode::Save)
        EName->setText(proposedName);

    // Turns a member function into a slot that runs inside orv::Quietly, so each handler can raise
    // an error without the exception travelling through Qt's event loop.
    auto guarded = [this](void (TDiagLibraryForm::*slot)()) {
        return [this, slot] { orv::Quietly([this, slot] { (this->*slot)(); }); };
    };
    connect(BtnAddCategory, &QPushButton::clicked, this, guarded(&TDiagLibraryForm::AddCategoryClick));
    connect(BtnRenameCategory, &QPushButton::clicked, this, guarded(&TDiagLibraryForm::RenameCategoryClick));
    connect(BtnDeleteCategory, &QPushButton::clicked, this, guarded(&TDiagLibraryForm::DeleteCategoryClick));
    for (QPushButton *b : {BtnRename, BtnLoadRename})
        connect(b, &QPushButton::clicked, this, guarded(&TDiagLibraryForm::RenameDiagramClick));
    for (QPushButton *b : {BtnDelete, BtnLoadDelete})
        connect(b, &QPushButton::clicked, this, guarded(&TDiagLibraryForm::DeleteDiagramClick));
    connect(BtnSave, &QPushButton::clicked, this, guarded(&TDiagLibraryForm::SaveClick));
    connect(BtnLoad, &QPushButton::clicked, this, guarded(&TDiagLibraryForm::LoadClick));
    connect(BtnView, &QPushButton::clicked, this, guarded(&TDiagLibraryForm::ViewClick));
    connect(BtnClose, &QPushButton::clicked, this, guarded(&TDiagLibraryForm::CloseViewClick));
    // Done and Cancel both end with something other than mrYes, so for a caller waiting on a save
    // or load they mean the same: nothing was chosen.
    connect(BtnDone, &QPushButton::clicked, this, [this] { done(orv::mrOk); });
    connect(BtnCancel, &QPushButton::clicked, this, [this] { done(orv::mrCancel); });
    connect(LBCategories, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { orv::Quietly([this, item] { SelectCategory(LBCategories->row(item)); }); });
    connect(LBCategories, &QListWidget::itemDoubleClicked, this, guarded(&TDiagLibraryForm::RenameCategoryClick));
    connect(GridDiagrams, &QTableWidget::cellClicked, this,
            [this](int row, int) { orv::Quietly([this, row] { SelectGridRow(row); }); });

    // Filling comes first, as it clears any selection. With an empty library SelectCategory(0)
    // finds no entry and merely disables the category buttons.
    Refill();
    SelectCategory(0);
}

// The view table is a member and is destroyed right after this body, while the data source is a
// child object that Qt deletes later. Without the detach, closing the dialog during a view would
// leave the source pointing at a freed table.
TDiagLibraryForm::~TDiagLibraryForm()
{
    if (m_viewSource)
        m_viewSource->setDataSet(nullptr);
}

void TDiagLibraryForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Only the first showing sets the focus, so a later one does not select the text again while
    // the user is typing. In an empty library the name field is hidden and gets no focus.
    if (m_shown)
        return;
    m_shown = true;
    if (m_mode == TDiagLibMode::Save && !m_listEntries.empty()) {
        EName->setFocus();
        EName->selectAll();
    }
}

QWidget *TDiagLibraryForm::modePanel() const
{
    switch (m_mode) {
    case TDiagLibMode::Load: return PanelLoad;
    case TDiagLibMode::Save: return PanelSave;
    case TDiagLibMode::Maintain: break;
    }
    return PanelMaintain;
}

void TDiagLibraryForm::Refill()
{
    // While this is set SelectCategory returns at once, so it cannot look up entries in
    // half-filled lists.
    m_selecting = true;
    LBCategories->clear();
    GridDiagrams->setRowCount(0);
    m_gridEntries.clear();
    m_listEntries.clear();
    m_entries.clear();

    std::unique_ptr<Query> cats = categoryQuery(false);
    // Without categories there is nowhere to put a diagram, so only the prompt to create one
    // stays, along with the category buttons. Both button updates then find no selection and
    // switch off whatever needs one.
    if (cats->isEmpty()) {
        LabelCreate->show();
        LabelPick->hide();
        GridDiagrams->hide();
        LabelDiagrams->hide();
        modePanel()->hide();
        cats->close();
        m_selecting = false;
        updateCategoryButtons();
        updateItemButtons();
        return;
    }
    LabelCreate->hide();
    LabelPick->show();
    // When saving, the grid is hidden but still filled, because the delete button for categories
    // and the selection both read the rows that follow a category.
    GridDiagrams->setVisible(m_mode != TDiagLibMode::Save);
    LabelDiagrams->setVisible(m_mode != TDiagLibMode::Save);
    modePanel()->show();

    // Adds the grid row and its entry together, which keeps the two in step, and returns the row
    // number so that a category can remember where its block starts.
    auto addRow = [this](TIDObject *entry) {
        const int row = GridDiagrams->rowCount();
        GridDiagrams->insertRow(row);
        auto *item = new QTableWidgetItem(entry->Name);
        if (entry->IsCategory) {
            item->setBackground(kCategoryColor);
            item->setTextAlignment(Qt::AlignCenter);
        } else {
            item->setBackground(GridDiagrams->palette().base());
            item->setTextAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        }
        GridDiagrams->setItem(row, 0, item);
        m_gridEntries.push_back(entry);
        return row;
    };
    for (cats->first(); !cats->eof(); cats->next()) {
        auto category = std::make_unique<TIDObject>();
        category->Id = cats->fieldByName(QStringLiteral("Unique"))->asInteger();
        category->IsCategory = true;
        // Upper case is for display and for the delete prompt. The name in the table stays as it
        // was entered.
        category->Name = cats->fieldByName(QStringLiteral("Name"))->asString().toUpper();
        category->System = cats->fieldByName(QStringLiteral("SystemCategory"))->asInteger() == 1;
        // The plain pointer is taken before the move, which leaves `category` empty. It stays
        // valid as m_entries grows, since the vector moves the owning pointers and not the
        // objects.
        TIDObject *cat = category.get();
        m_entries.push_back(std::move(category));
        auto *listItem = new QListWidgetItem(cat->Name, LBCategories);
        listItem->setBackground(kCategoryColor);
        m_listEntries.push_back(cat);
        cat->Row = addRow(cat);
        // The diagrams are read inside the category loop so that they land directly below their
        // category's row. SelectCategory and updateCategoryButtons depend on that order.
        std::unique_ptr<Query> diagrams = diagramsOf(cat->Id, false);
        for (diagrams->first(); !diagrams->eof(); diagrams->next()) {
            auto diagram = std::make_unique<TIDObject>();
            diagram->Id = diagrams->fieldByName(QStringLiteral("Unique"))->asInteger();
            diagram->Category = cat;
            diagram->Name = diagrams->fieldByName(QStringLiteral("Name"))->asString();
            diagram->System = diagrams->fieldByName(QStringLiteral("SystemDiagram"))->asInteger() == 1;
            addRow(diagram.get());
            m_entries.push_back(std::move(diagram));
        }
        diagrams->close();
    }
    cats->close();
    m_selecting = false;
    updateItemButtons();
}

// Returns the open query on one category's diagrams, ordered by key. The update statement includes
// Category, which is what allows a drop to move a diagram. SystemDiagram is not written, so
// neither a rename nor a move can change that mark.
std::unique_ptr<Query> TDiagLibraryForm::diagramsOf(int categoryId, bool forWriting) const
{
    auto q = std::make_unique<Query>(QLatin1String(kDataRootAlias),
                                     QStringLiteral("select * from DiagLib where Category = :Category order by \"Unique\""));
    q->setParam(QStringLiteral("Category"), categoryId);
    if (forWriting) {
        q->setCachedUpdates(true);
        q->setUpdateSql(QStringLiteral("insert into DiagLib (Category, Name, DiagramBlob, Calc) "
                                       "values (:Category, :Name, :DiagramBlob, :Calc)"),
                        QStringLiteral("update DiagLib set Name = :Name, Category = :Category, "
                                       "DiagramBlob = :DiagramBlob, Calc = :Calc where \"Unique\" = :OLD_Unique"),
                        QStringLiteral("delete from DiagLib where \"Unique\" = :OLD_Unique"));
    }
    q->open();
    return q;
}

// Gives null for a row out of range, including the -1 that Qt reports when nothing is current, so
// callers need to test only the pointer.
TIDObject *TDiagLibraryForm::CategoryEntry(int listRow) const
{
    return listRow >= 0 && size_t(listRow) < m_listEntries.size() ? m_listEntries[size_t(listRow)] : nullptr;
}

TIDObject *TDiagLibraryForm::GridEntry(int gridRow) const
{
    return gridRow >= 0 && size_t(gridRow) < m_gridEntries.size() ? m_gridEntries[size_t(gridRow)] : nullptr;
}

TIDObject *TDiagLibraryForm::selectedCategory() const
{
    return CategoryEntry(LBCategories->currentRow());
}

// Null also when the current grid row is a category, so a non-null result always has its Category
// set.
TIDObject *TDiagLibraryForm::selectedDiagram() const
{
    TIDObject *entry = GridEntry(GridDiagrams->currentRow());
    return entry && !entry->IsCategory ? entry : nullptr;
}

// Makes a category current and brings the grid along. A row without an entry changes no selection
// and only refreshes the category buttons.
void TDiagLibraryForm::SelectCategory(int listRow)
{
    if (m_selecting)
        return;
    TIDObject *cat = CategoryEntry(listRow);
    if (!cat) {
        updateCategoryButtons();
        return;
    }
    m_selecting = true;
    LBCategories->setCurrentRow(listRow);
    // The category's row at the top of the grid, its first diagram selected when it has one.
    GridDiagrams->scrollToItem(GridDiagrams->item(cat->Row, 0), QAbstractItemView::PositionAtTop);
    // The row after the category is its first diagram, the next category or nothing. With rows A,
    // a1, a2, B, choosing A selects row 1, while choosing B finds nothing at row 4 and selects B's
    // own row 3.
    const TIDObject *next = GridEntry(cat->Row + 1);
    const int row = next && !next->IsCategory ? cat->Row + 1 : cat->Row;
    GridDiagrams->setCurrentCell(row, 0);
    m_selecting = false;
    updateCategoryButtons();
    updateItemButtons();
}

// The counterpart of SelectCategory for clicks in the grid: it marks the category that the clicked
// row belongs to. An existing row without an entry means the grid and m_gridEntries are out of
// step and raises an error, while a row outside the grid is ignored.
void TDiagLibraryForm::SelectGridRow(int gridRow)
{
    TIDObject *entry = GridEntry(gridRow);
    if (gridRow >= 0 && gridRow < GridDiagrams->rowCount() && !entry)
        itemError("An error occurred while Loading the Item Object");
    if (!entry)
        return;
    m_selecting = true;
    GridDiagrams->setCurrentCell(gridRow, 0);
    TIDObject *cat = entry->IsCategory ? entry : entry->Category;
    for (size_t i = 0; i < m_listEntries.size(); ++i)
        if (m_listEntries[i] == cat)
            LBCategories->setCurrentRow(int(i));
    m_selecting = false;
    updateCategoryButtons();
    updateItemButtons();
}

// A system category can be neither renamed nor deleted. A current list row that has no entry is
// raised as an error, and having no current row just disables both buttons.
void TDiagLibraryForm::updateCategoryButtons()
{
    const TIDObject *cat = selectedCategory();
    if (m_listEntries.empty() || !cat) {
        if (!m_listEntries.empty() && LBCategories->currentRow() >= 0)
            itemError("An error occurred while Loading the Category Object");
        BtnRenameCategory->setEnabled(false);
        BtnDeleteCategory->setEnabled(false);
        return;
    }
    if (cat->System) {
        BtnRenameCategory->setEnabled(false);
        BtnDeleteCategory->setEnabled(false);
        return;
    }
    BtnRenameCategory->setEnabled(true);
    // A category is empty when the next grid row is another category or the end of the grid. Only
    // then may it be deleted, since deleting removes the category row alone and would leave its
    // diagrams without one.
    const TIDObject *next = GridEntry(cat->Row + 1);
    BtnDeleteCategory->setEnabled(!next || next->IsCategory);
}

void TDiagLibraryForm::updateItemButtons()
{
    const TIDObject *entry = GridEntry(GridDiagrams->currentRow());
    const bool diagram = entry && !entry->IsCategory;
    // System diagrams may be loaded and viewed like others but not renamed or deleted. On a
    // category row all six buttons are off.
    const bool changeable = diagram && !entry->System;
    for (QPushButton *b : {BtnRename, BtnDelete, BtnLoadRename, BtnLoadDelete})
        b->setEnabled(changeable);
    BtnLoad->setEnabled(diagram);
    BtnView->setEnabled(diagram);
}

// Finds the category again after Refill. The key is needed because the list is sorted by name, so
// a rename can move the category to another row. If the key is no longer there, the first category
// is selected.
void TDiagLibraryForm::selectCategoryById(int id)
{
    for (size_t i = 0; i < m_listEntries.size(); ++i)
        if (m_listEntries[i]->Id == id)
            return SelectCategory(int(i));
    SelectCategory(0);
}

// ---------------------------------------------------------------- categories

void TDiagLibraryForm::AddCategoryClick()
{
    QString name;
    if (!orv::Messages().inputQuery(QStringLiteral("Add New Category"), QStringLiteral("Enter a Name for a New Category"),
                                    name))
        return;
    std::unique_ptr<Query> q = categoryQuery(true);
    q->append();
    q->fieldByName(QStringLiteral("Name"))->setAsString(name);
    // Without the user id the new category would not show up again for its owner, whose select is
    // restricted to it.
    q->fieldByName(QStringLiteral("UserID"))->setAsInteger(CurrentUserID);
    applyNow(*q);
    Refill();
    SelectCategory(0);
}

void TDiagLibraryForm::RenameCategoryClick()
{
    TIDObject *cat = selectedCategory();
    // Double-clicking the list also leads here, even when the Rename button is disabled, so system
    // categories have to be turned away in the handler too.
    if (!cat || cat->System)
        return;
    QString name;
    if (!orv::Messages().inputQuery(QStringLiteral("Rename Category"), QStringLiteral("Enter a New Name for the Category"),
                                    name))
        return;
    // Copied now because Refill frees `cat` before the category is selected again.
    const int id = cat->Id;
    std::unique_ptr<Query> q = categoryQuery(true);
    // The query was just opened, so the row can have gone since the list was filled, for instance
    // when another user deleted it. The error then leaves before anything is written.
    if (!q->locate(QStringLiteral("Unique"), {id}))
        itemError("An error occurred while Loading the Item");
    q->edit();
    q->fieldByName(QStringLiteral("Name"))->setAsString(name);
    applyNow(*q);
    Refill();
    selectCategoryById(id);
}

void TDiagLibraryForm::DeleteCategoryClick()
{
    TIDObject *cat = selectedCategory();
    if (!cat)
        return;
    if (cat->System) {
        orv::Messages().messageDlg(QStringLiteral("You cannot delete a SYSTEM category."), orv::MsgDlgType::Error,
                                   orv::mbOK, 0);
        return;
    }
    if (orv::Messages().messageDlg(QStringLiteral("Delete Category:") + cat->Name + QStringLiteral("?"),
                                   orv::MsgDlgType::Confirmation, orv::mbYes | orv::mbNo, 0) != orv::mrYes)
        return;
    std::unique_ptr<Query> q = categoryQuery(true);
    if (!q->locate(QStringLiteral("Unique"), {cat->Id}))
        itemError("An error occurred while Loading the Item");
    q->deleteRecord();
    applyNow(*q);
    Refill();
    SelectCategory(0);
}

// ---------------------------------------------------------------- diagrams

std::unique_ptr<Query> TDiagLibraryForm::locateDiagram(const TIDObject &diagram) const
{
    // Looks in the selected category, or in the diagram's own when none is selected. SelectGridRow
    // and SelectCategory keep the two the same. The query comes back open and standing on the
    // diagram, ready for edit or deleteRecord, and a diagram that is not found raises an error.
    const TIDObject *cat = selectedCategory();
    std::unique_ptr<Query> q = diagramsOf(cat ? cat->Id : diagram.Category->Id, true);
    if (!q->locate(QStringLiteral("Unique"), {diagram.Id}))
        itemError("An error occurred while Loading the Item");
    return q;
}

void TDiagLibraryForm::RenameDiagramClick()
{
    TIDObject *diagram = selectedDiagram();
    if (!diagram || diagram->System)
        return;
    QString name;
    if (!orv::Messages().inputQuery(QStringLiteral("Rename Diagram"), QStringLiteral("Enter a new name for the Diagram"),
                                    name))
        return;
    std::unique_ptr<Query> q = locateDiagram(*diagram);
    q->edit();
    q->fieldByName(QStringLiteral("Name"))->setAsString(name);
    applyNow(*q);
    // Must be read before Refill, which frees both the diagram and its category entry.
    const int category = diagram->Category->Id;
    Refill();
    selectCategoryById(category);
}

void TDiagLibraryForm::DeleteDiagramClick()
{
    TIDObject *diagram = selectedDiagram();
    if (!diagram || diagram->System)
        return;
    if (orv::Messages().messageDlg(QStringLiteral("Delete Diagram:") + diagram->Name + QStringLiteral("?"),
                                   orv::MsgDlgType::Confirmation, orv::mbYes | orv::mbNo, 0) != orv::mrYes)
        return;
    std::unique_ptr<Query> q = locateDiagram(*diagram);
    q->deleteRecord();
    applyNow(*q);
    Refill();
    // The deleted diagram was the selected one, so the buttons stay off until the user picks
    // another row.
    for (QPushButton *b : {BtnRename, BtnDelete, BtnLoadRename, BtnLoadDelete, BtnLoad, BtnView})
        b->setEnabled(false);
}

bool TDiagLibraryForm::CanStartDrag() const
{
    // The grid is hidden when saving, so there is nothing to drag. Otherwise the conditions match
    // those for renaming and deleting.
    if (m_mode == TDiagLibMode::Save)
        return false;
    const TIDObject *entry = GridEntry(GridDiagrams->currentRow());
    return entry && !entry->IsCategory && !entry->System;
}

// Judges the drop by the grid's current diagram. A position below the last category gives row -1
// and is refused, and so is the category already selected, where the move would change nothing.
bool TDiagLibraryForm::AcceptsDrop(int listRow) const
{
    const TIDObject *target = CategoryEntry(listRow);
    return CanStartDrag() && target && target != selectedCategory();
}

void TDiagLibraryForm::DropOnCategory(int listRow)
{
    if (!AcceptsDrop(listRow))
        return;
    TIDObject *diagram = selectedDiagram();
    // Both the diagram and the target id are taken while the old entries still exist. The selected
    // category must not change before locateDiagram, which searches it for the diagram. After the
    // move Refill lists the diagram under its new category.
    const int target = CategoryEntry(listRow)->Id;
    std::unique_ptr<Query> q = locateDiagram(*diagram);
    q->edit();
    q->fieldByName(QStringLiteral("Category"))->setAsInteger(target);
    applyNow(*q);
    Refill();
}

// Starts drags from the grid and handles drops on the category list. Returning true withholds the
// event from the view, so the list's own drop handling never runs.
bool TDiagLibraryForm::eventFilter(QObject *watched, QEvent *event)
{
    // Events arrive while the dialog is still being built.
    if (!GridDiagrams || !LBCategories || !BtnView)
        return QDialog::eventFilter(watched, event);
    if (watched == GridDiagrams->viewport() && event->type() == QEvent::MouseMove) {
        auto *me = static_cast<QMouseEvent *>(event);
        // A drag starts on the current row only, and only for a diagram that may move.
        if ((me->buttons() & Qt::LeftButton) &&
            GridDiagrams->rowAt(int(me->position().y())) == GridDiagrams->currentRow() && CanStartDrag()) {
            auto *drag = new QDrag(GridDiagrams);
            auto *mime = new QMimeData;
            mime->setData(QLatin1String(kDragFormat), QByteArray::number(selectedDiagram()->Id));
            drag->setMimeData(mime);
            // exec returns only when the drag has ended. By then a drop may already have run
            // Refill and freed the entries, so the id goes into the mime data beforehand and no
            // entry is used afterwards.
            drag->exec(Qt::MoveAction);
            return true;
        }
    }
    if (watched == LBCategories->viewport()) {
        auto rowAt = [this](const QPointF &pos) { return LBCategories->indexAt(pos.toPoint()).row(); };
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            // Enter and move events derive from QDropEvent in Qt, so this one cast fits both.
            auto *de = static_cast<QDropEvent *>(event);
            const bool fromGrid = de->source() == GridDiagrams && de->mimeData()->hasFormat(QLatin1String(kDragFormat));
            // The enter event is accepted over any row, because Qt sends no move events to a
            // widget that refused it. Each move then decides by the row under the pointer.
            if (fromGrid && (event->type() == QEvent::DragEnter || AcceptsDrop(rowAt(de->position()))))
                de->acceptProposedAction();
            else
                de->ignore();
            return true;
        }
        case QEvent::Drop: {
            auto *de = static_cast<QDropEvent *>(event);
            // DropOnCategory checks the row once more, so a release over an unsuitable row changes
            // nothing in the library.
            if (de->source() == GridDiagrams) {
                const int row = rowAt(de->position());
                orv::Quietly([this, row] { DropOnCategory(row); });
                de->acceptProposedAction();
            }
            return true;
        }
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- results and viewing

void TDiagLibraryForm::SaveClick()
{
    const TIDObject *cat = selectedCategory();
    if (!cat)
        return;
    // Nothing is written here. In save mode ResultId is the category's key, in load mode the
    // diagram's, and mrYes is what tells the caller that it counts.
    ResultId = cat->Id;
    ResultName = EName->text();
    done(orv::mrYes);
}

void TDiagLibraryForm::LoadClick()
{
    const TIDObject *entry = GridEntry(GridDiagrams->currentRow());
    if (!entry)
        return;
    if (entry->IsCategory) {
        orv::Messages().messageDlg(QStringLiteral("Cannot load a category into current diagram.  Please select a \n"
                                                  "diagram template to load into current diagram."),
                                   orv::MsgDlgType::Error, orv::mbOK, 0);
        return;
    }
    ResultId = entry->Id;
    done(orv::mrYes);
}

void TDiagLibraryForm::ViewClick()
{
    const TIDObject *diagram = selectedDiagram();
    if (!diagram)
        return;
    m_viewTable = std::make_unique<orv::db::Table>(GetAliasDir(QLatin1String(kDataRootAlias)), QStringLiteral("DiagLib.db"));
    AbortIfFailed(SafeOpen(m_viewTable.get(), kMsgId));
    // The panels are not swapped until the diagram has been found. If it is gone, the table is
    // closed and released before the error is raised, and the lists remain on screen.
    if (!m_viewTable->findKey({diagram->Id})) {
        SafeClose(m_viewTable.get(), kMsgId);
        m_viewTable.reset();
        itemError("An error occurred while Locating Template");
    }
    PanelLists->hide();
    KRDrawView->SetViewOnly(true);
    KRDrawView->SetDataSource(m_viewSource);
    KRDrawView->SetDataField(QStringLiteral("DiagramBlob"));
    // The table is attached last, once the drawing knows its source and field and the table stands
    // on the wanted row.
    m_viewSource->setDataSet(m_viewTable.get());
    PanelView->show();
    KRDrawView->RepaintSurface();
}

void TDiagLibraryForm::CloseViewClick()
{
    PanelView->hide();
    PanelLists->show();
    // Detached before the table is closed and freed, so that the drawing does not keep reading
    // from it.
    m_viewSource->setDataSet(nullptr);
    if (m_viewTable)
        SafeClose(m_viewTable.get(), kMsgId);
    m_viewTable.reset();
}

// ---------------------------------------------------------------- entry points

void ShowDiagramLibrary(QWidget *owner)
{
    // The result is ignored because every change made in this mode has already been written.
    TDiagLibraryForm form(owner, TDiagLibMode::Maintain);
    orv::controls::ShowModal(form);
}

void RegisterDiagramLibrary()
{
    // The diagram editor reaches the library only through this callback, so it must be registered
    // before the editor's save or load is used.
    SetDiagramLibraryDialog([](QWidget *owner, DiagramLibraryRequest &request) {
        TDiagLibraryForm form(owner, request.save ? TDiagLibMode::Save : TDiagLibMode::Load, request.name);
        // Any ending but mrYes leaves the request as it was. On success, saving fills in category
        // and name, and loading fills in only the diagram's key.
        if (orv::controls::ShowModal(form) != orv::mrYes)
            return false;
        if (request.save) {
            request.category = form.ResultId;
            request.name = form.ResultName;
        } else {
            request.unique = form.ResultId;
        }
        return true;
    });
}
