/*
 * Searches the contact table mtadds for contacts of a claim party slot's kind and copies the
 * chosen one into the party row. PickParty takes the slot, sets captions, grid, sort field and
 * confirmation, and runs the dialog modally. Edit1Change is the one place where the query is
 * built, so typing, the two radio buttons, Clear and title clicks end there. Both grids show that
 * one query through one source, with different columns. BB_AcceptClick reads the full contact
 * again by MTIndex and writes it to the row handed to PickParty, which has to stay alive until the
 * dialog closes.
 */
#include "practice/MTPick1.h"

#include "claims/ClaimScreenSupport.h"
#include "controls/ModalRunner.h"
#include "foundation/ClaimRecords.h"
#include "foundation/DataRoot.h"
#include "foundation/DataSetRoutines.h"
#include "foundation/MessageRoutines.h"
#include "foundation/SafeOps.h"
#include "foundation/WindowRoutines.h"
#include "platform/dataui/DataGrid.h"
#include "platform/dataui/DataSource.h"
#include "platform/db/Query.h"
#include "platform/db/Table.h"
#include "practice/ClaimParties.h"
#include "practice/PracticeGrid.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

using orv::dataui::DataGrid;
using orv::dataui::DataSource;
using orv::dataui::makeColumn;

namespace {

constexpr int kMsgId = 999;

// The result's columns: the two grids' and the contact number by which the whole row is
// read on Accept.
const QString kSelect = QStringLiteral(
    "SELECT mtadds.\"Last Name\", mtadds.\"First Name\", mtadds.Company, mtadds.Branch, mtadds.MTIndex FROM mtadds");

// Field names such as Last Name contain a space, so they need the double quotes: the result is
// mtadds."Last Name". Nothing is escaped here, so pass fixed column names, not typed text.
QString quoted(const QString &field)
{
    return QStringLiteral("mtadds.\"") + field + QLatin1Char('"');
}

} // namespace

TForm_MTPick1 *TForm_MTPick1::CreatePicker(QWidget *owner)
{
    // The constructor is private, so pickers are made here. The owner is the Qt parent and deletes
    // the picker along with itself.
    return new TForm_MTPick1(owner);
}

TForm_MTPick1::TForm_MTPick1(QWidget *owner)
    : QDialog(owner), m_query(new orv::db::Query(this)), m_source(new DataSource(m_query, this))
{
    setObjectName(QStringLiteral("Form_MTPick1"));
    m_query->setDatabaseName(QLatin1String(kDataRootAlias));
    auto *layout = new QVBoxLayout(this);

    auto *search = new QGridLayout;
    Label1 = new QLabel(QStringLiteral("Last Name"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label2 = new QLabel(QStringLiteral("First Name"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Edit1 = new QLineEdit(this);
    Edit1->setObjectName(QStringLiteral("Edit1"));
    Edit2 = new QLineEdit(this);
    Edit2->setObjectName(QStringLiteral("Edit2"));
    RBStarts = new QRadioButton(QStringLiteral("Starts with..."), this);
    RBStarts->setObjectName(QStringLiteral("RBStarts"));
    RBContains = new QRadioButton(QStringLiteral("Contains..."), this);
    RBContains->setObjectName(QStringLiteral("RBContains"));
    RBContains->setChecked(true);
    search->addWidget(Label1, 0, 0);
    search->addWidget(Label2, 0, 1);
    search->addWidget(Edit1, 1, 0);
    search->addWidget(Edit2, 1, 1);
    search->addWidget(RBStarts, 0, 2);
    search->addWidget(RBContains, 1, 2);

    auto *buttons = new QVBoxLayout;
    auto button = [&](QPushButton *&b, const char *name, const QString &text, const QString &hint) {
        b = AddScreenButton(this, buttons, name, text, hint);
    };
    button(BB_Accept, "BB_Accept", QStringLiteral("Accept"), QStringLiteral("Accept Changes and Close"));
    button(BB_Help, "BB_Help", QStringLiteral("Help"), QString());
    button(BB_Cancel, "BB_Cancel", QStringLiteral("Cancel"),
           QStringLiteral("Leave screen without changing any Contact Information"));
    button(BB_Clear, "BB_Clear", QStringLiteral("Clear"), QStringLiteral("Clear Search fields"));
    // Kept hidden: the box only carries the decision made in PickParty, whether to ask first, over
    // to BB_AcceptClick.
    CB_Confirm = new QCheckBox(QStringLiteral("Ask for confirmation"), this);
    CB_Confirm->setObjectName(QStringLiteral("CB_Confirm"));
    CB_Confirm->hide();

    auto *top = new QHBoxLayout;
    top->addLayout(search, 1);
    top->addLayout(buttons);
    layout->addLayout(top);

    // The grid does not sort by itself; a title click goes to TitleClick, which changes the ORDER
    // BY. The event filter sees Enter and Escape before the grid does.
    auto grid = [&](const char *name, const char *first, const char *second) {
        auto *g = new DataGrid(this);
        g->setObjectName(QLatin1String(name));
        g->setReadOnly(true);
        g->setRowSelect(true);
        g->setTitleClickSorts(false);
        g->setDataSource(m_source);
        g->setColumns({makeColumn(QLatin1String(first), QLatin1String(first), 35),
                       makeColumn(QLatin1String(second), QLatin1String(second), 29)});
        g->installEventFilter(this);
        connect(g, &DataGrid::titleClicked, this,
                [this](int, const QString &field) { RunGuarded([&] { TitleClick(field); }); });
        connect(g, &QAbstractItemView::doubleClicked, this, [this] { RunGuarded([this] { BB_AcceptClick(); }); });
        layout->addWidget(g, 1);
        return g;
    };
    NameGrid = grid("NameGrid", "Last Name", "First Name");
    CompanyGrid = grid("CompanyGrid", "Company", "Branch");
    CompanyGrid->hide();

    const auto search_ = [this] { RunGuarded([this] { Edit1Change(); }); };
    connect(Edit1, &QLineEdit::textChanged, this, search_);
    connect(Edit2, &QLineEdit::textChanged, this, search_);
    // The clicked signal comes from the pressed button alone; toggled would come from both buttons
    // of the pair and search twice.
    connect(RBStarts, &QRadioButton::clicked, this, search_);
    connect(RBContains, &QRadioButton::clicked, this, search_);
    connect(BB_Clear, &QPushButton::clicked, this, [this] { RunGuarded([this] { BB_ClearClick(); }); });
    connect(BB_Accept, &QPushButton::clicked, this, [this] { RunGuarded([this] { BB_AcceptClick(); }); });
    connect(BB_Cancel, &QPushButton::clicked, this, [this] { done(orv::mrCancel); });
    connect(BB_Help, &QPushButton::clicked, this, [this] { ShowHelpTopic(m_helpTopic); });

    m_helpTopic = ScreenHelpTopic(QStringLiteral("LossInfo Pick Info"));
    setProperty("HelpContext", m_helpTopic);
    resize(560, 420);
}

TForm_MTPick1::~TForm_MTPick1() = default;

void TForm_MTPick1::showEvent(QShowEvent *event)
{
    DisableSystemClose(this);
    QDialog::showEvent(event);
}

// Decided by the slot and not by the widgets' visibility, so the answer also holds while the
// dialog is hidden.
DataGrid *TForm_MTPick1::VisibleGrid() const
{
    return IsCompanySlot(m_slot) ? CompanyGrid : NameGrid;
}

void TForm_MTPick1::PickParty(orv::db::DataSet *party, int slot, const QString &search)
{
    // Filling the boxes emits textChanged, and each signal would start a search with the setup
    // half done. The flag holds those back until the single Edit1Change below.
    m_settingUp = true;
    m_party = party;
    m_slot = slot;
    // An empty slot is filled without a question; an occupied one asks first.
    CB_Confirm->setChecked(!IsBlankContact(party));
    const bool company = IsCompanySlot(slot);
    // The sort field has to suit the grid on show, so a new call starts from its first column
    // whatever was sorted before.
    m_sortField = company ? QStringLiteral("Company") : QStringLiteral("Last Name");
    setWindowTitle(PartyPickerCaption(slot));
    NameGrid->setVisible(!company);
    CompanyGrid->setVisible(company);
    Label1->setText(company ? QStringLiteral("Company") : QStringLiteral("Last Name"));
    Label2->setText(company ? QStringLiteral("Branch") : QStringLiteral("First Name"));
    Edit1->setText(search);
    Edit2->clear();
    m_settingUp = false;
    Edit1Change();
    // The dialog is reused, so the result left by the previous call is cleared before it is shown
    // again.
    setResult(0);
    orv::controls::ShowModal(*this);
}

// Rebuilds and reopens the query. Without a known slot there is no kind to filter by and nothing
// is searched. With "smi" in Edit1 for a name slot, the condition on the slot's kind flag is
// followed by AND UPPER(mtadds."Last Name") LIKE UPPER(:P1); P1 is "%smi%" for Contains and "smi%"
// for Starts with. With both boxes empty, the slot's whole kind is listed.
void TForm_MTPick1::Edit1Change()
{
    const ClaimPartySlot *slot = FindClaimPartySlot(m_slot);
    if (m_settingUp || !slot)
        return;
    const bool company = slot->byCompany;
    const QString prefix = RBContains->isChecked() ? QStringLiteral("%") : QString();
    QString sql = kSelect + QStringLiteral(" WHERE ") + quoted(QLatin1String(slot->kindFlag)) + QStringLiteral(" = 'T'");
    m_query->close();
    // A box that is now empty sets no parameter, so the values of the last search must go or they
    // would stay without a placeholder in the new text.
    m_query->clearParams();
    const QString fields[2] = {company ? QStringLiteral("Company") : QStringLiteral("Last Name"),
                               company ? QStringLiteral("Branch") : QStringLiteral("First Name")};
    const QLineEdit *boxes[2] = {Edit1, Edit2};
    for (int i = 0; i < 2; ++i) {
        if (boxes[i]->text().isEmpty())
            continue;
        // The user's text is a parameter; its "%" and "_" keep their meaning.
        const QString param = QStringLiteral("P%1").arg(i + 1);
        sql += QStringLiteral(" AND UPPER(") + quoted(fields[i]) + QStringLiteral(") LIKE UPPER(:") + param + QLatin1Char(')');
        m_query->setParam(param, prefix + boxes[i]->text() + QLatin1Char('%'));
    }
    sql += QStringLiteral(" ORDER BY ") + quoted(m_sortField) + (m_ascending ? QStringLiteral(" ASC") : QStringLiteral(" DESC"));
    m_query->setSql(sql);
    m_query->open();
    m_query->first();
    // Queued, so the mark is set after control returns to the event loop and not in the middle of
    // reopening the query.
    QMetaObject::invokeMethod(this, &TForm_MTPick1::showSortMark, Qt::QueuedConnection);
}

void TForm_MTPick1::showSortMark()
{
    for (DataGrid *g : {NameGrid, CompanyGrid}) {
        // The sort field belongs to one grid's columns only; the other grid gets a negative column
        // and hides its mark.
        const int column = g->gridModel()->columnOfField(m_sortField);
        g->horizontalHeader()->setSortIndicatorShown(column >= 0);
        g->horizontalHeader()->setSortIndicator(column, m_ascending ? Qt::AscendingOrder : Qt::DescendingOrder);
    }
}

// A click on the sorted column reverses the direction; a click on another column sorts by that
// one, ascending. Sorted by Last Name ascending, a click on First Name gives First Name ascending
// and a second click gives it descending.
void TForm_MTPick1::TitleClick(const QString &fieldName)
{
    static const QStringList kColumns = {QStringLiteral("Last Name"), QStringLiteral("First Name"),
                                         QStringLiteral("Company"), QStringLiteral("Branch")};
    // The name goes into the ORDER BY as text, so only these four columns are let through.
    const int known = kColumns.indexOf(fieldName, 0);
    if (known < 0)
        return;
    if (kColumns[known].compare(m_sortField, Qt::CaseInsensitive) == 0) {
        m_ascending = !m_ascending;
    } else {
        m_sortField = kColumns[known];
        m_ascending = true;
    }
    Edit1Change();
}

void TForm_MTPick1::BB_ClearClick()
{
    // Both boxes are emptied under the flag, so Clear costs one search and not one for each box.
    m_settingUp = true;
    Edit1->clear();
    Edit2->clear();
    m_settingUp = false;
    Edit1Change();
}

// Answering No leaves the dialog open with its list as it was. In the other cases it closes with
// mrOk, also when the list is empty or the contact can no longer be located, and then the party
// row is left untouched.
void TForm_MTPick1::BB_AcceptClick()
{
    if (CB_Confirm->isChecked()
        && ConfirmYesNo(QStringLiteral("Import Selected Contact Information"), QStringLiteral("into the Current Claim?"))
               != orv::mrYes)
        return;
    // With nothing listed there is nothing to import: emptying a slot is Clear's work.
    if (m_query->active() && !m_query->isEmpty()) {
        orv::db::Table contact(QLatin1String(kDataRootAlias), QStringLiteral("mtadds.db"));
        AbortIfFailed(SafeOpen(&contact, kMsgId));
        if (contact.locate(QStringLiteral("MTIndex"), {m_query->fieldByName(QStringLiteral("MTIndex"))->value()})) {
            // The order matters: the party row is posted before the contact is copied in and again
            // after it, and the invoice rates for slot -4 follow only once the row is complete.
            PostAndEdit(m_party);
            ApplyPickedContact(&contact, m_party, m_slot);
            PostAndEdit(m_party);
            if (m_slot == -4)
                CopyAdjusterRatesToInvoice();
        }
        AbortIfFailed(SafeClose(&contact, kMsgId));
    }
    done(orv::mrOk);
}

void TForm_MTPick1::AcceptAndClose()
{
    BB_AcceptClick();
    // After a No, BB_AcceptClick returns without closing, and this call closes the dialog. An
    // exception from the import skips it.
    done(orv::mrOk);
}

bool TForm_MTPick1::eventFilter(QObject *watched, QEvent *event)
{
    // Only keys pressed in the two grids are taken; returning true keeps them from the grid and
    // the dialog. Escape gives the same result as the Cancel button.
    if (event->type() == QEvent::KeyPress && (watched == NameGrid || watched == CompanyGrid)) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            RunGuarded([this] { AcceptAndClose(); });
            return true;
        }
        if (key == Qt::Key_Escape) {
            done(orv::mrCancel);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
