/*
 * Runs two modal pickers that share one pattern: a read-only grid over a filtered table on top,
 * and lists of chosen entries below. Adding goes through forRowsTaken, which visits the marked
 * rows, or the current row if none is marked, and lets the picker copy what it needs from the
 * dataset's current record. The claim picker keeps a data list beside its visible list, and the
 * two must change together, row for row. The address picker keeps its result in the two list
 * widgets alone. Deleting works from a context menu and, through each dialog's event filter, from
 * the Delete key.
 */
#include "exchange/MailPickers.h"

#include "exchange/MailScreenParts.h"
#include "foundation/DataRoot.h"
#include "foundation/HelpTopics.h"
#include "foundation/SafeOps.h"
#include "foundation/WindowRoutines.h"
#include "platform/dataui/DataGrid.h"
#include "platform/dataui/DataSource.h"
#include "platform/db/Table.h"

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

using orv::dataui::DataGrid;
using orv::dataui::makeColumn;

namespace {

constexpr int kMsgId = 999;

QString text(orv::db::DataSet &t, const char *field) { return t.fieldByName(QLatin1String(field))->asString(); }


// A grid over `source`: read-only, whole rows, several rows markable; the highlighted row
// is white on red while nothing is marked.
DataGrid *pickerGrid(QWidget *owner, const char *name, orv::dataui::DataSource *source)
{
    auto *grid = new DataGrid(owner);
    grid->setObjectName(QLatin1String(name));
    grid->setDataSource(source);
    grid->setReadOnly(true);
    grid->setRowSelect(true);
    grid->setMultiSelect(true);
    // The red row shows what an add would take while nothing is marked, so this condition has to
    // match the fallback in forRowsTaken.
    grid->setCellColorHook([grid](const orv::dataui::GridCell &cell, QColor &textColor, QColor &background, QFont &) {
        if (grid->gridModel()->selectedCount() == 0 && cell.row == grid->currentIndex().row()) {
            textColor = Qt::white;
            background = Qt::red;
        }
    });
    return grid;
}

// Takes the marked rows in table order, or the current row when none is marked; `take`
// is run with the dataset on each. The dataset's position is kept.
void forRowsTaken(DataGrid *grid, orv::db::DataSet &data, const std::function<void(bool marked)> &take)
{
    // The marks are held in a local list because the loop below moves the dataset the grid is
    // showing.
    const QList<orv::db::Bookmark> marks = grid->gridModel()->selectedBookmarks();
    if (marks.isEmpty()) {
        // An empty table has no current record to read, so `take` is not run at all.
        if (!data.isEmpty())
            take(false);
        return;
    }
    const orv::db::Bookmark here = data.bookmark();
    for (const orv::db::Bookmark &b : marks) {
        data.gotoBookmark(b);
        take(true);
    }
    // The old position is restored only if its bookmark still holds; otherwise the dataset stays
    // on the last marked row.
    if (here.isValid() && data.bookmarkValid(here))
        data.gotoBookmark(here);
}

// "Delete" in the list's context menu and the Delete key remove its selected entry.
void addDeleteMenu(QListWidget *list, QObject *filterOwner, const std::function<void()> &remove)
{
    // This policy makes Qt build the context menu from the widget's own actions, so adding the
    // action below is enough.
    list->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *del = new QAction(QStringLiteral("Delete"), list);
    del->setObjectName(list->objectName() + QStringLiteral("_Delete"));
    QObject::connect(del, &QAction::triggered, list, remove);
    list->addAction(del);
    // `remove` serves the menu only. The Delete key reaches filterOwner's eventFilter, which has
    // to carry out the same removal itself.
    list->installEventFilter(filterOwner);
}

bool isDeleteKey(QEvent *event)
{
    // The type is tested first because the cast is valid only for a key event.
    return event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Delete;
}

} // namespace

// ---------------------------------------------------------------- claim picker

TForm_MTClmLst::TForm_MTClmLst(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("Form_MTClmLst"));
    setWindowTitle(QStringLiteral("Attach Claim"));
    m_helpContext = GetHelpTopic(QStringLiteral("Email Attach Claim"));

    const QString root = QLatin1String(kDataRootAlias);
    // Both pickers' tables are separate Table objects. These two open the same database and table
    // as CabinetTable and FolderTable when those are set, and the default names in the data root
    // otherwise. Filtering and moving in this dialog is therefore done on its own objects.
    m_drawers = std::make_unique<orv::db::Table>(
        CabinetTable ? CabinetTable->databaseName() : root, CabinetTable ? CabinetTable->tableName() : QStringLiteral("Boxes.db"));
    m_claimsTable = std::make_unique<orv::db::Table>(
        FolderTable ? FolderTable->databaseName() : root, FolderTable ? FolderTable->tableName() : QStringLiteral("Claims.db"));
    m_source = new orv::dataui::DataSource(this);

    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Drawer"), this));
    DBLupC_Drawer = new QComboBox(this);
    DBLupC_Drawer->setObjectName(QStringLiteral("DBLupC_Drawer"));
    DBLupC_Drawer->setEditable(false);
    top->addWidget(DBLupC_Drawer, 1);
    layout->addLayout(top);

    Label_Available = new QLabel(QStringLiteral("Available Claims for Attachment"), this);
    Label_Available->setObjectName(QStringLiteral("Label_Available"));
    layout->addWidget(Label_Available);
    ClaimGrid = pickerGrid(this, "ClaimGrid", m_source);
    layout->addWidget(ClaimGrid, 2);

    auto *buttons = new QHBoxLayout;
    SB_AAPost = MakeMailToolButton(this, "SB_AAPost", QStringLiteral("Add Claim"), QStringLiteral("Add Highlighted Claim to Selected Claims to Send List."));
    DelClaim = MakeMailToolButton(this, "DelClaim", QStringLiteral("Delete Claim"), QStringLiteral("Delete highlighted claim from Selected Jobs to Send List."));
    SB_Help = MakeMailToolButton(this, "SB_Help", QStringLiteral("Help"), QStringLiteral("Help on Add Claim"));
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setToolTip(QStringLiteral("Cancel Add Claim Dialog"));
    BitBtn3 = new QPushButton(QStringLiteral("Done"), this);
    BitBtn3->setObjectName(QStringLiteral("BitBtn3"));
    BitBtn3->setToolTip(QStringLiteral("Close Add Claim Dialog"));
    // The element type is spelled out because the list mixes QToolButton and QPushButton pointers,
    // from which no common type can be deduced.
    for (QWidget *w : std::initializer_list<QWidget *>{SB_AAPost, DelClaim, SB_Help, CancelBtn, BitBtn3})
        buttons->addWidget(w);
    layout->addLayout(buttons);

    Label_Selected = new QLabel(QStringLiteral("Selected Claims to Send"), this);
    Label_Selected->setObjectName(QStringLiteral("Label_Selected"));
    layout->addWidget(Label_Selected);
    auto *legend = new QHBoxLayout;
    Label_Claims = new QLabel(QStringLiteral("Claims:"), this);
    Label_Claims->setObjectName(QStringLiteral("Label_Claims"));
    Label_Legend = new QLabel(QStringLiteral("(Drawer - File # - 1st Insured Last Name - Policy # - Claim #)"), this);
    Label_Legend->setObjectName(QStringLiteral("Label_Legend"));
    legend->addWidget(Label_Claims);
    legend->addWidget(Label_Legend, 1);
    layout->addLayout(legend);
    LB_Claim = new QListWidget(this);
    LB_Claim->setObjectName(QStringLiteral("LB_Claim"));
    layout->addWidget(LB_Claim, 1);
    addDeleteMenu(LB_Claim, this, [this] { DelClaimClick(); });

    connect(SB_AAPost, &QToolButton::clicked, this, &TForm_MTClmLst::SB_AAPostClick);
    connect(ClaimGrid, &QAbstractItemView::doubleClicked, this, &TForm_MTClmLst::SB_AAPostClick);
    connect(DelClaim, &QToolButton::clicked, this, &TForm_MTClmLst::DelClaimClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TForm_MTClmLst::CancelBtnClick);
    connect(BitBtn3, &QPushButton::clicked, this, &QDialog::accept);
    connect(SB_Help, &QToolButton::clicked, this, &TForm_MTClmLst::SB_HelpClick);
    // The signal's index argument is dropped; the slot reads the current index itself, which also
    // lets the constructor call it directly.
    connect(DBLupC_Drawer, &QComboBox::currentIndexChanged, this, &TForm_MTClmLst::DBLupC_DrawerChange);

    AbortIfFailed(SafeOpen(m_drawers.get(), kMsgId));
    AbortIfFailed(SafeOpen(m_claimsTable.get(), kMsgId));
    m_source->setDataSet(m_claimsTable.get());
    ClaimGrid->setColumns({makeColumn(QStringLiteral("ClaimNumber"), QStringLiteral("Our File Number"), 15),
                           makeColumn(QStringLiteral("Primary Ins Last Name"), QStringLiteral("1st Insured Last Name"), 20),
                           makeColumn(QStringLiteral("PolicyNumber"), QStringLiteral("Policy #"), 15),
                           makeColumn(QStringLiteral("UsersClaimName"), QStringLiteral("Claim #"), 15)});
    // The drawer list: every drawer by name; the first one chosen, which filters the claims.
    {
        // Adding the first item to an empty combo box moves its index from -1 to 0 and would emit
        // currentIndexChanged before that drawer's id is in m_drawerIds.
        const QSignalBlocker quiet(DBLupC_Drawer);
        for (m_drawers->first(); !m_drawers->eof(); m_drawers->next()) {
            DBLupC_Drawer->addItem(text(*m_drawers, "BoxName"));
            // Ids are appended in step with the combo rows, so a row index finds its drawer id.
            // Sorting the combo box or skipping a drawer in only one of the two would break the
            // pairing.
            m_drawerIds << m_drawers->fieldByName(QStringLiteral("BoxId"))->asInteger();
        }
    }
    if (DBLupC_Drawer->count() > 0)
        DBLupC_Drawer->setCurrentIndex(0);
    // Called directly because the index is normally 0 already, so setCurrentIndex(0) emits
    // nothing. It also sets the filter when there are no drawers.
    DBLupC_DrawerChange();
}

TForm_MTClmLst::~TForm_MTClmLst()
{
    // The source is a child object that Qt deletes after the table members are gone, so it must
    // let go of the claims table first.
    m_source->setDataSet(nullptr);
    SafeClose(m_claimsTable.get(), kMsgId);
    SafeClose(m_drawers.get(), kMsgId);
}

void TForm_MTClmLst::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    DBLupC_Drawer->setFocus();
}

void TForm_MTClmLst::DBLupC_DrawerChange()
{
    const int i = DBLupC_Drawer->currentIndex();
    m_claimsTable->setFiltered(false);
    // Picking the combo row whose id is 7 gives "boxid = 7"; with no drawer chosen the filter asks
    // for id 0.
    m_claimsTable->setFilter(QStringLiteral("boxid = ") + QString::number(i >= 0 ? m_drawerIds.value(i) : 0));
    m_claimsTable->setFiltered(true);
    m_claimsTable->first();
    // Marks belong to rows of the previous drawer. Left in place, they would be what the next add
    // takes instead of the highlighted row.
    ClaimGrid->gridModel()->clearSelection();
}

// Copies the table's current record into m_claims and adds its display line to LB_Claim. `marked`
// changes only how empty fields appear: for drawer Main, file 1001, insured Smith, no policy
// number and claim C55, an unmarked row reads "Main - 1001 - Smith - No Policy # - C55" and a
// marked one "Main - 1001 - Smith - C55".
void TForm_MTClmLst::addCurrentRow(bool marked)
{
    orv::db::Table &t = *m_claimsTable;
    TClaimData c;
    c.ClaimDir = text(t, "Claimdir");
    c.ClaimSubDir = text(t, "ClaimSubdir");
    c.ClaimNumber = text(t, "ClaimNumber");
    c.ClaimID = t.fieldByName(QStringLiteral("ClaimID"))->asInteger();
    // A claim already picked is recognised by ClaimID, whichever drawer is showing now. Returning
    // here, before either list is touched, keeps them equal in length.
    for (const TClaimData &have : m_claims)
        if (have.ClaimID == c.ClaimID)
            return;
    QString display = DBLupC_Drawer->currentText() + QStringLiteral(" - ") + c.ClaimNumber;
    const struct {
        const char *field;
        const char *missing;
    } parts[] = {{"Primary Ins Last Name", " - No Ins Last Name"}, {"PolicyNumber", " - No Policy #"}, {"UsersClaimName", " - No Claim #"}};
    for (const auto &p : parts) {
        const QString value = text(t, p.field);
        if (!value.isEmpty())
            display += QStringLiteral(" - ") + value;
        else if (!marked)
            display += QLatin1String(p.missing);
    }
    // Both lists are appended to together, and LB_Claim must stay unsorted, since DelClaimClick
    // uses one row number for both.
    m_claims << c;
    LB_Claim->addItem(display);
}

void TForm_MTClmLst::SB_AAPostClick()
{
    forRowsTaken(ClaimGrid, *m_claimsTable, [this](bool marked) { addCurrentRow(marked); });
}

void TForm_MTClmLst::DelClaimClick()
{
    const int row = LB_Claim->currentRow();
    // A list can have a current row that is not selected; nothing is removed then.
    if (row < 0 || !LB_Claim->currentItem() || !LB_Claim->currentItem()->isSelected())
        return;
    // takeItem hands the item over to the caller, so it has to be deleted here.
    delete LB_Claim->takeItem(row);
    m_claims.removeAt(row);
}

void TForm_MTClmLst::CancelBtnClick()
{
    // Both lists are emptied before the dialog closes, so an opener that reads Claims() after this
    // button finds no entries.
    LB_Claim->clear();
    m_claims.clear();
    reject();
}

void TForm_MTClmLst::SB_HelpClick() { ShowHelpTopic(m_helpContext); }

bool TForm_MTClmLst::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == LB_Claim && isDeleteKey(event)) {
        DelClaimClick();
        // The key counts as handled even when no entry was selected, so the list widget itself
        // does not see it.
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- address picker

TForm_MTEmaila::TForm_MTEmaila(QWidget *owner) : QDialog(owner)
{
    setObjectName(QStringLiteral("Form_MTEmaila"));
    setWindowTitle(QStringLiteral("Email Addresses"));
    m_helpContext = GetHelpTopic(QStringLiteral("Email Address"));
    m_table = std::make_unique<orv::db::Table>(QLatin1String(kDataRootAlias), QStringLiteral("MTADDS.DB"));
    m_source = new orv::dataui::DataSource(this);

    auto *layout = new QGridLayout(this);
    AddrGrid = pickerGrid(this, "AddrGrid", m_source);
    layout->addWidget(AddrGrid, 0, 0, 1, 4);
    SB_To = MakeMailToolButton(this, "SB_To", QStringLiteral("To:"), QStringLiteral("Add to To: List"));
    SB_CC = MakeMailToolButton(this, "SB_CC", QStringLiteral("CC:"), QStringLiteral("Add to CC: List"));
    SB_Done = MakeMailToolButton(this, "SB_Done", QStringLiteral("Done"), QStringLiteral("Done"));
    SB_Help = MakeMailToolButton(this, "SB_Help", QStringLiteral("Help"), QStringLiteral("Help"));
    layout->addWidget(SB_To, 1, 0);
    layout->addWidget(SB_CC, 1, 1);
    layout->addWidget(SB_Done, 1, 2);
    layout->addWidget(SB_Help, 1, 3);
    layout->addWidget(new QLabel(QStringLiteral("To:"), this), 2, 0, 1, 2);
    layout->addWidget(new QLabel(QStringLiteral("CC:"), this), 2, 2, 1, 2);
    LB_To = new QListWidget(this);
    LB_To->setObjectName(QStringLiteral("LB_To"));
    LB_CC = new QListWidget(this);
    LB_CC->setObjectName(QStringLiteral("LB_CC"));
    layout->addWidget(LB_To, 3, 0, 1, 2);
    layout->addWidget(LB_CC, 3, 2, 1, 2);
    // One removal routine serves both lists; each menu action captures its own list, so it needs
    // no test of which one was clicked.
    for (QListWidget *list : {LB_To, LB_CC})
        addDeleteMenu(list, this, [list] {
            if (list->currentItem() && list->currentItem()->isSelected())
                delete list->takeItem(list->currentRow());
        });

    // The grid's context menu offers the same two adds as the buttons, through the same slots.
    AddrGrid->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *menuTo = new QAction(QStringLiteral("To:"), AddrGrid);
    menuTo->setObjectName(QStringLiteral("MenuTo"));
    auto *menuCC = new QAction(QStringLiteral("CC:"), AddrGrid);
    menuCC->setObjectName(QStringLiteral("MenuCC"));
    AddrGrid->addAction(menuTo);
    AddrGrid->addAction(menuCC);

    connect(SB_To, &QToolButton::clicked, this, &TForm_MTEmaila::SB_ToClick);
    connect(SB_CC, &QToolButton::clicked, this, &TForm_MTEmaila::SB_CCClick);
    connect(menuTo, &QAction::triggered, this, &TForm_MTEmaila::SB_ToClick);
    connect(menuCC, &QAction::triggered, this, &TForm_MTEmaila::SB_CCClick);
    connect(SB_Done, &QToolButton::clicked, this, &QDialog::accept);
    connect(SB_Help, &QToolButton::clicked, this, &TForm_MTEmaila::SB_HelpClick);

    AbortIfFailed(SafeOpen(m_table.get(), kMsgId));
    // Only contacts with an e-mail address are offered.
    m_table->setFilterRecord([](orv::db::DataSet &d) { return !d.fieldByName(QStringLiteral("Email"))->asString().trimmed().isEmpty(); });
    // An address of blanks alone counts as missing, because the test trims it. The filter is
    // switched on and the table moved to its first match before the grid is attached, so the grid
    // starts with the filtered rows.
    m_table->setFiltered(true);
    m_table->first();
    m_source->setDataSet(m_table.get());
    AddrGrid->setColumns({makeColumn(QStringLiteral("Email"), QStringLiteral("Email"), 30),
                          makeColumn(QStringLiteral("Last Name"), QStringLiteral("Last Name"), 15),
                          makeColumn(QStringLiteral("First Name"), QStringLiteral("First Name"), 15),
                          makeColumn(QStringLiteral("Company"), QStringLiteral("Company"), 20)});
}

TForm_MTEmaila::~TForm_MTEmaila()
{
    // As in the claim picker, the source is detached before its table is closed and destroyed.
    m_source->setDataSet(nullptr);
    SafeClose(m_table.get(), kMsgId);
}

void TForm_MTEmaila::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // If a different pointer, such as a wait cursor, is still in effect when the dialog appears,
    // it is set back to the arrow so the user sees that input is expected.
    if (ScreenCursor() != Qt::ArrowCursor)
        RestoreCursor(Qt::ArrowCursor);
}

void TForm_MTEmaila::addTo(QListWidget *list)
{
    // Only the address text is copied, without the contact's name. Unlike addCurrentRow there is
    // no check for duplicates: adding the same contact twice gives two entries.
    forRowsTaken(AddrGrid, *m_table, [&](bool) { list->addItem(text(*m_table, "Email")); });
}

void TForm_MTEmaila::SB_ToClick() { addTo(LB_To); }
void TForm_MTEmaila::SB_CCClick() { addTo(LB_CC); }
void TForm_MTEmaila::SB_HelpClick() { ShowHelpTopic(m_helpContext); }

bool TForm_MTEmaila::eventFilter(QObject *watched, QEvent *event)
{
    // The filter sits on both lists, so `watched` tells which one had the key press; the
    // comparison also makes the cast below valid.
    if ((watched == LB_To || watched == LB_CC) && isDeleteKey(event)) {
        auto *list = static_cast<QListWidget *>(watched);
        if (list->currentItem() && list->currentItem()->isSelected())
            delete list->takeItem(list->currentRow());
        return true;
    }
    return QDialog::eventFilter(watched, event);
}
