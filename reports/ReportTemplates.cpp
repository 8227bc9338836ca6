/*
 * Maintains report templates and the groups they belong to, held in two tables under the data
 * root. Free functions look up names and delete groups; the dialogs let the user name a new
 * template, pick an existing one, or add, rename and delete groups. Each function and dialog opens
 * its own Table, so a change made through one is seen in another only after a refresh. Text and
 * row changes run a check method that enables or disables the confirming button. Deleting a group
 * first moves its templates to the user group, under new names where they clash.
 */
#include "reports/ReportTemplates.h"

#include "claims/ClaimScreenSupport.h"
#include "controls/ModalRunner.h"
#include "foundation/DataRoot.h"
#include "foundation/HelpTopics.h"
#include "foundation/SafeOps.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataGrid.h"
#include "platform/dataui/DataSource.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"

#include <QApplication>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSet>
#include <QVBoxLayout>

using orv::db::Table;

namespace {

constexpr int kMsgId = 999;

// Every call makes a new closed Table, so read-only state, filter, range and current row are
// private to whoever asked for it.
std::unique_ptr<Table> rootTable(const char *name)
{
    return std::make_unique<Table>(QLatin1String(kDataRootAlias), QLatin1String(name));
}
// Groups are keyed by name, so findKey takes a name and a search by Group Index has to use locate.
std::unique_ptr<Table> groupTable() { return rootTable("RPTTMPGR.DB"); }
// Templates are keyed by group index and then name: the same name may occur in two groups, and a
// range on the first key field selects one group.
std::unique_ptr<Table> templateTable() { return rootTable("RPTTMPL2.DB"); }

orv::dataui::DataGrid *makeGrid(QWidget *parent, const char *name, orv::dataui::DataSource *source, const QString &field,
                                bool readOnly)
{
    auto *grid = new orv::dataui::DataGrid(parent);
    grid->setObjectName(QLatin1String(name));
    grid->setDataSource(source);
    orv::dataui::GridColumn column;
    column.fieldName = field;
    column.title = field;
    grid->setColumns({column});
    grid->setReadOnly(readOnly);
    // A read-only grid is a pick list, so the whole row is selected; an editable one keeps cell
    // selection so that a name can be typed into.
    grid->setRowSelect(readOnly);
    grid->setTitleClickSorts(false);
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

QPushButton *makeButton(QWidget *parent, const char *name, const QString &caption, const QString &hint)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(QLatin1String(name));
    button->setToolTip(hint);
    // Push buttons in a QDialog are auto-default otherwise, and Enter in an edit field would click
    // one of them.
    button->setAutoDefault(false);
    return button;
}

// Ctrl+Tab and Ctrl+Shift+Tab in a grid move to the next and previous control.
bool moveFocusOnCtrlTab(QWidget *dialog, QObject *watched, QEvent *event)
{
    // Other events, and widgets that are not grids, are left to normal handling.
    if (event->type() != QEvent::KeyPress || !qobject_cast<orv::dataui::DataGrid *>(watched))
        return false;
    auto *key = static_cast<QKeyEvent *>(event);
    // Qt usually reports Shift+Tab as Key_Backtab, so both that key and Tab with the Shift
    // modifier count as backwards.
    if (!(key->modifiers() & Qt::ControlModifier) || (key->key() != Qt::Key_Tab && key->key() != Qt::Key_Backtab))
        return false;
    QWidget *from = static_cast<QWidget *>(watched);
    QWidget *to = (key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier)) ? from->previousInFocusChain()
                                                                                             : from->nextInFocusChain();
    // Passes over controls that take no tab focus, are hidden or are disabled, such as an OpenBtn
    // with no template to open. The focus chain is a ring, so the walk ends at the starting grid
    // when nothing else qualifies.
    while (to && to != from && (!(to->focusPolicy() & Qt::TabFocus) || !to->isVisibleTo(dialog) || !to->isEnabled()))
        to = (key->key() == Qt::Key_Backtab || (key->modifiers() & Qt::ShiftModifier)) ? to->previousInFocusChain() : to->nextInFocusChain();
    if (to)
        to->setFocus(Qt::TabFocusReason);
    // True makes the calling event filter swallow the key, so the grid does not also act on it.
    return true;
}

QString groupName(Table &groups) { return groups.fieldByName(QStringLiteral("Group Name"))->asString(); }

} // namespace

// ---------------------------------------------------------------- tables

void ShowDuplicateTemplateMessage()
{
    orv::Messages().messageDlg(QStringLiteral("You are trying to save or create a template report\r  using a currently defined "
                                              "template report name.\r\r   To edit template reports you must go to the\r     "
                                              "Maintain Template Report main menu item."),
                               orv::MsgDlgType::Error, orv::mbOK, 0);
}

QString TemplateGroupName(int groupIndex)
{
    auto groups = groupTable();
    groups->setReadOnly(true);
    AbortIfFailed(SafeOpen(groups.get(), kMsgId));
    SafeCloseScope closer(groups.get());
    // The name is read into the return value before the closer shuts the table. An unknown index
    // gives an empty string.
    return groups->locate(QStringLiteral("Group Index"), {groupIndex}) ? groupName(*groups) : QString();
}

bool TemplateExists(int groupIndex, const QString &name)
{
    // Uses a table of its own, so the search does not move the current row of a dialog's grid. A
    // failed open aborts, so callers need a guard such as RunGuarded.
    auto templates = templateTable();
    templates->setReadOnly(true);
    AbortIfFailed(SafeOpen(templates.get(), kMsgId));
    const bool found = templates->findKey({groupIndex, name});
    SafeClose(templates.get(), kMsgId);
    return found;
}

QList<TemplateMove> PlanTemplateGroupMove(int groupIndex)
{
    // Only reads: it works out the new names, and DeleteTemplateGroup carries them out.
    auto templates = templateTable();
    templates->setReadOnly(true);
    AbortIfFailed(SafeOpen(templates.get(), kMsgId));
    SafeCloseScope closer(templates.get());
    // Names in use in the user group, case-folded, so that "Letter" and "LETTER" count as a clash.
    QSet<QString> taken;
    QStringList moving;
    for (templates->first(); !templates->eof(); templates->next()) {
        const int group = templates->fieldByName(QStringLiteral("TemplateGroupIndex"))->asInteger();
        const QString name = templates->fieldByName(QStringLiteral("TemplateName"))->asString();
        if (group == kUserTemplatesGroup)
            taken.insert(name.toCaseFolded());
        else if (group == groupIndex)
            moving.push_back(name);
    }
    // Sorting makes the renames depend on the names alone and not on the order in which the table
    // returns them.
    std::sort(moving.begin(), moving.end());
    QList<TemplateMove> plan;
    for (const QString &name : moving) {
        // A name that is free in the user group moves unchanged.
        QString chosen = name;
        // A name is looked for before anything moves, so that the move cannot stop
        // half-way on a name that is already there.
        for (int n = 1; taken.contains(chosen.toCaseFolded()); ++n) {
            // For group 7 and a taken name "Letter" the tries are "7:Letter", then "7:2:Letter",
            // then "7:3:Letter", until one is free.
            const QString prefix = n == 1 ? QStringLiteral("%1:").arg(groupIndex) : QStringLiteral("%1:%2:").arg(groupIndex).arg(n);
            // The cut to the field length falls on the end of the name, so the number in front
            // survives and each try still differs from the last. Two long names that become equal
            // through the cut are told apart by the next number.
            chosen = (prefix + name).left(kTemplateNameLength);
        }
        // Recorded at once, so that a later template in the same plan cannot be given this name as
        // well.
        taken.insert(chosen.toCaseFolded());
        plan.push_back({name, chosen});
    }
    return plan;
}

void DeleteTemplateGroup(int groupIndex)
{
    // The plan is complete, and its table closed, before this function opens one for writing.
    const QList<TemplateMove> plan = PlanTemplateGroupMove(groupIndex);
    auto templates = templateTable();
    AbortIfFailed(SafeOpen(templates.get(), kMsgId));
    {
        SafeCloseScope closer(templates.get());
        for (const TemplateMove &move : plan) {
            // Each row is looked up by its old key instead of stepping through the table, because
            // the edit below changes the key and with it the row's place. A row that has gone
            // since the plan was made is passed over.
            if (!templates->findKey({groupIndex, move.oldName}))
                continue;
            AbortIfFailed(SafeEdit(templates.get(), kMsgId));
            // Name and group change in one edit, so the row goes straight from its old key to the
            // planned one. Posting the group alone could clash with a user template of the old
            // name.
            templates->fieldByName(QStringLiteral("TemplateName"))->setAsString(move.newName);
            templates->fieldByName(QStringLiteral("TemplateGroupIndex"))->setAsInteger(kUserTemplatesGroup);
            SafePostOrAbort(templates.get(), kMsgId);
        }
    }
    // The group row goes last. If a move aborts, the group is still there and the deletion can be
    // run again; the new plan then covers just the templates not yet moved.
    auto groups = groupTable();
    AbortIfFailed(SafeOpen(groups.get(), kMsgId));
    SafeCloseScope closer(groups.get());
    if (groups->locate(QStringLiteral("Group Index"), {groupIndex}))
        groups->deleteRecord();
}

// ---------------------------------------------------------------- New Template

TNewTemplateDlg::TNewTemplateDlg(QWidget *parent) : QDialog(parent), m_groups(groupTable())
{
    setObjectName(QStringLiteral("NewTemplateDlg"));
    setWindowTitle(QStringLiteral("New Template"));
    m_groups->setReadOnly(true);
    // Groups supplied with the program take no templates of the user's.
    m_groups->setFilterRecord([](orv::db::DataSet &d) { return !d.fieldByName(QStringLiteral("Orvane Only"))->asBoolean(); });
    m_groups->setFiltered(true);
    // The result is not checked: after a failed open the dialog still appears, and CheckName keeps
    // OK disabled because the table is not active.
    SafeOpen(m_groups.get(), kMsgId);
    m_source = new orv::dataui::DataSource(m_groups.get(), this);

    auto *nameLabel = new QLabel(QStringLiteral("New Template Report Name"), this);
    nameLabel->setObjectName(QStringLiteral("Label1"));
    TemplateNameEdit = new QLineEdit(this);
    TemplateNameEdit->setObjectName(QStringLiteral("TemplateNameEdit"));
    TemplateNameEdit->setMaxLength(kTemplateNameLength);
    auto *groupLabel = new QLabel(QStringLiteral("New Template Report Group"), this);
    groupLabel->setObjectName(QStringLiteral("Label2"));
    GroupGrid = makeGrid(this, "GroupGrid", m_source, QStringLiteral("Group Name"), true);
    StatusLabel = new QLabel(this);
    StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    OKBtn = makeButton(this, "OKBtn", QStringLiteral("OK"), QStringLiteral("Accept Template Name and Close Dialog"));
    CancelBtn = makeButton(this, "CancelBtn", QStringLiteral("Cancel"), QStringLiteral("Cancel New Template Name"));
    HelpBtn = makeButton(this, "HelpBtn", QStringLiteral("Help"), QStringLiteral("Help on Template Name"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(nameLabel);
    layout->addWidget(TemplateNameEdit);
    layout->addWidget(groupLabel);
    layout->addWidget(GroupGrid, 1);
    layout->addWidget(StatusLabel);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(HelpBtn);
    layout->addLayout(buttons);

    connect(TemplateNameEdit, &QLineEdit::textChanged, this, &TNewTemplateDlg::CheckName);
    // Selecting another group changes both the target index and the set of names in use, so the
    // name is checked again.
    connect(m_source, &orv::dataui::DataSource::dataChange, this, [this](orv::db::Field *) { CheckName(); });
    connect(OKBtn, &QPushButton::clicked, this, [this] {
        // Set before done(), as GetTemplateName relies on this flag and not on the dialog result.
        m_accepted = true;
        done(QDialog::Accepted);
    });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(HelpBtn, &QPushButton::clicked, this, [] { ShowHelpTopic(GetHelpTopic(QStringLiteral("Report Template Save"))); });
    // Sets the opening state: with no name entered, OK starts disabled.
    CheckName();
}

TNewTemplateDlg::~TNewTemplateDlg() { SafeClose(m_groups.get(), kMsgId); }

int TNewTemplateDlg::Execute()
{
    // Reset on each run, so that cancelling a reused dialog does not return the name accepted last
    // time.
    m_accepted = false;
    return orv::controls::ShowModal(*this);
}

// Empty unless OK was clicked. Trimmed as in CheckName, so the name returned is the one that was
// tested.
QString TNewTemplateDlg::GetTemplateName() const { return m_accepted ? TemplateNameEdit->text().trimmed() : QString(); }

void TNewTemplateDlg::SetTemplateName(const QString &name)
{
    TemplateNameEdit->setText(name.left(kTemplateNameLength));
    // Called directly because textChanged is not emitted when the new text equals the old.
    CheckName();
}

void TNewTemplateDlg::CheckName()
{
    // Group index 0 stands for no group to save into: the table failed to open, or the filter left
    // no rows.
    m_groupIndex = m_groups->active() && !m_groups->isEmpty() ? m_groups->fieldByName(QStringLiteral("Group Index"))->asInteger() : 0;
    const QString name = TemplateNameEdit->text().trimmed();
    if (name.isEmpty() || m_groupIndex == 0) {
        OKBtn->setEnabled(false);
        return;
    }
    bool duplicate = false;
    RunGuarded([&] { duplicate = TemplateExists(m_groupIndex, name); });
    // A name is a duplicate only within the selected group; moving to another group can free it
    // again.
    if (duplicate) {
        ShowDuplicateTemplateMessage();
        StatusLabel->setText(QStringLiteral("DUPLICATE!"));
        OKBtn->setEnabled(false);
        return;
    }
    StatusLabel->clear();
    OKBtn->setEnabled(true);
}

void TNewTemplateDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Removes one override cursor, such as a wait cursor set before the dialog was opened; Qt does
    // nothing if none is set.
    QApplication::restoreOverrideCursor();
    GroupGrid->setFocus();
}

// ---------------------------------------------------------------- Open Template

TOpenTemplateDlg::TOpenTemplateDlg(QWidget *parent) : QDialog(parent), m_groups(groupTable()), m_templates(templateTable())
{
    setObjectName(QStringLiteral("OpenTemplateDlg"));
    setWindowTitle(QStringLiteral("Open Template"));
    m_groups->setReadOnly(true);
    m_templates->setReadOnly(true);
    // Neither open is checked here; GroupChanged does nothing until both tables are active.
    SafeOpen(m_groups.get(), kMsgId);
    SafeOpen(m_templates.get(), kMsgId);
    m_groupSource = new orv::dataui::DataSource(m_groups.get(), this);
    m_templateSource = new orv::dataui::DataSource(m_templates.get(), this);

    auto *groupLabel = new QLabel(QStringLiteral("Select Template Group"), this);
    auto *templateLabel = new QLabel(QStringLiteral("Select Template Report"), this);
    GroupGrid = makeGrid(this, "GroupGrid", m_groupSource, QStringLiteral("Group Name"), true);
    TemplateGrid = makeGrid(this, "TemplateGrid", m_templateSource, QStringLiteral("TemplateName"), true);
    // Both grids send their key events through eventFilter, which gives Ctrl+Tab its meaning.
    GroupGrid->installEventFilter(this);
    TemplateGrid->installEventFilter(this);
    OpenBtn = makeButton(this, "OpenBtn", QStringLiteral("Open"), QStringLiteral("Accept Selection and Close Dialog"));
    CancelBtn = makeButton(this, "CancelBtn", QStringLiteral("Cancel"), QStringLiteral("Cancel Open Template Dialog Box"));
    HelpBtn = makeButton(this, "HelpBtn", QStringLiteral("Help"), QStringLiteral("Help on Template Selection"));
    NewBtn = makeButton(this, "NewBtn", QStringLiteral("New"), QStringLiteral("Create a New Template"));
    NewBlankBtn = makeButton(this, "NewBlankBtn", QStringLiteral("New Blank Form"), QStringLiteral("Create a New Blank Form/Letter"));
    NewBtn->hide();
    NewBlankBtn->hide();

    auto *layout = new QGridLayout(this);
    layout->addWidget(groupLabel, 0, 0);
    layout->addWidget(templateLabel, 0, 1);
    layout->addWidget(GroupGrid, 1, 0);
    layout->addWidget(TemplateGrid, 1, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {OpenBtn, NewBtn, NewBlankBtn, CancelBtn, HelpBtn})
        buttons->addWidget(b);
    layout->addLayout(buttons, 2, 0, 1, 2);

    connect(m_groupSource, &orv::dataui::DataSource::dataChange, this, [this](orv::db::Field *) { GroupChanged(); });
    connect(OpenBtn, &QPushButton::clicked, this, &TOpenTemplateDlg::OpenBtnClick);
    connect(TemplateGrid, &QAbstractItemView::doubleClicked, this, [this] {
        // A double-click does the same as Open, and is ignored whenever that button is disabled.
        if (OpenBtn->isEnabled())
            OpenBtnClick();
    });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(ResultCancel); });
    connect(NewBtn, &QPushButton::clicked, this, [this] { done(ResultNew); });
    connect(NewBlankBtn, &QPushButton::clicked, this, [this] { done(ResultCancel); });
    connect(HelpBtn, &QPushButton::clicked, this, [] { ShowHelpTopic(GetHelpTopic(QStringLiteral("Report Open Template"))); });
    GroupGrid->setFocus();
    // The tables were opened before the signal was connected, so the range for the first group is
    // set by hand.
    GroupChanged();
}

TOpenTemplateDlg::~TOpenTemplateDlg()
{
    SafeClose(m_templates.get(), kMsgId);
    SafeClose(m_groups.get(), kMsgId);
}

void TOpenTemplateDlg::HideOrvaneOnlyGroups()
{
    // Changes the filter on a table that is already open, so it can be called between construction
    // and Execute.
    m_groups->setFilterRecord([](orv::db::DataSet &d) { return !d.fieldByName(QStringLiteral("Orvane Only"))->asBoolean(); });
    m_groups->setFiltered(true);
    // The current group may just have been filtered out; going to the first visible one and
    // calling GroupChanged keeps both grids in step.
    m_groups->first();
    GroupChanged();
}

void TOpenTemplateDlg::GroupChanged()
{
    if (!m_groups->active() || !m_templates->active())
        return;
    // With no group to show, -1 is used as the range, so that the template grid does not keep the
    // rows of the previous group.
    const int group = m_groups->isEmpty() ? -1 : m_groups->fieldByName(QStringLiteral("Group Index"))->asInteger();
    // Only the leading key field is given, with the same value for start and end: group 3 shows
    // every template from (3, first name) to (3, last name).
    m_templates->setRange({group}, {group});
    OpenBtn->setEnabled(!m_templates->isEmpty());
}

void TOpenTemplateDlg::OpenBtnClick()
{
    if (m_templates->isEmpty())
        return;
    // Taken from the template row itself and kept in members, because Execute needs the key after
    // the dialog has closed.
    m_group = m_templates->fieldByName(QStringLiteral("TemplateGroupIndex"))->asInteger();
    m_name = m_templates->fieldByName(QStringLiteral("TemplateName"))->asString();
    done(ResultOpen);
}

int TOpenTemplateDlg::Execute(Table *target)
{
    const int result = orv::controls::ShowModal(*this);
    // A null target means that the caller wants only the user's choice.
    if (result != ResultOpen || !target)
        return result;
    // Pending changes are posted first, because findKey below moves the target to another row.
    if (target->state() == orv::db::DataSetState::Edit || target->state() == orv::db::DataSetState::Insert)
        AbortIfFailed(SafePost(target, kMsgId));
    if (!target->active())
        AbortIfFailed(SafeOpen(target, kMsgId));
    // On success the caller gets the target on the chosen template and in edit state. If the row
    // is not found, no edit is started, though the result is still ResultOpen; the target's state
    // tells the two apart.
    if (target->findKey({m_group, m_name}))
        AbortIfFailed(SafeEdit(target, kMsgId));
    return result;
}

bool TOpenTemplateDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (moveFocusOnCtrlTab(this, watched, event))
        return true;
    return QDialog::eventFilter(watched, event);
}

// ---------------------------------------------------------------- Add Template Group

TAddTemplateGroupDlg::TAddTemplateGroupDlg(QWidget *parent) : QDialog(parent), m_groups(groupTable())
{
    setObjectName(QStringLiteral("AddTemplateGroupDlg"));
    setWindowTitle(QStringLiteral("Add Template Group"));
    // Opened for writing, since DoneBtnClick appends through this same table. If the open fails,
    // CheckName keeps Done disabled.
    SafeOpen(m_groups.get(), kMsgId);
    auto *label = new QLabel(QStringLiteral("New Template Group Name"), this);
    GroupNameEdit = new QLineEdit(this);
    GroupNameEdit->setObjectName(QStringLiteral("GroupNameEdit"));
    GroupNameEdit->setMaxLength(32);
    StatusLabel = new QLabel(this);
    StatusLabel->setObjectName(QStringLiteral("StatusLabel"));
    DoneBtn = makeButton(this, "DoneBtn", QStringLiteral("Done"), QStringLiteral("Accept Current Template Name And Exit"));
    HelpBtn = makeButton(this, "HelpBtn", QStringLiteral("Help"), QStringLiteral("Help"));
    CancelBtn = makeButton(this, "CancelBtn", QStringLiteral("Cancel"), QStringLiteral("Cancel Current Selection And Exit"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(GroupNameEdit);
    layout->addWidget(StatusLabel);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {DoneBtn, HelpBtn, CancelBtn})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(GroupNameEdit, &QLineEdit::textChanged, this, &TAddTemplateGroupDlg::CheckName);
    connect(DoneBtn, &QPushButton::clicked, this, &TAddTemplateGroupDlg::DoneBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpBtn, &QPushButton::clicked, this, [] { ShowHelpTopic(GetHelpTopic(QStringLiteral("Creating_a_New_Template_Group"))); });
    CheckName();
}

TAddTemplateGroupDlg::~TAddTemplateGroupDlg() { SafeClose(m_groups.get(), kMsgId); }

void TAddTemplateGroupDlg::CheckName()
{
    const QString name = GroupNameEdit->text().trimmed();
    if (name.isEmpty() || !m_groups->active()) {
        DoneBtn->setEnabled(false);
        return;
    }
    // The lookup moves this table's current row, which does not matter here: no grid shows the
    // table, and DoneBtnClick appends a new row.
    if (m_groups->findKey({name})) {
        StatusLabel->setText(QStringLiteral("DUPLICATE!"));
        DoneBtn->setEnabled(false);
        return;
    }
    StatusLabel->clear();
    DoneBtn->setEnabled(true);
}

void TAddTemplateGroupDlg::DoneBtnClick()
{
    RunGuarded([&] {
        m_groups->append();
        // Trimmed as in CheckName, so the stored name is the one tested for duplicates.
        m_groups->fieldByName(QStringLiteral("Group Name"))->setAsString(GroupNameEdit->text().trimmed());
        SafePostOrAbort(m_groups.get(), kMsgId);
        // Reached only after the post succeeded; an abort is caught by RunGuarded and leaves the
        // dialog open with the typed name.
        accept();
    });
}

// ---------------------------------------------------------------- group maintenance

TTemplateGroupsDlg::TTemplateGroupsDlg(QWidget *parent) : QDialog(parent), m_groups(groupTable())
{
    setObjectName(QStringLiteral("TemplateGroupsDlg"));
    setWindowTitle(QStringLiteral("Report Template Group Maintenance"));
    SafeOpen(m_groups.get(), kMsgId);
    m_source = new orv::dataui::DataSource(m_groups.get(), this);
    // Typing in the grid puts the row into edit state by itself. For that reason the handlers
    // below look for an open edit before they do anything else.
    m_source->setAutoEdit(true);
    auto *note = new QLabel(QStringLiteral("Templates of a deleted group are copied to \"User Templates.\""), this);
    note->setObjectName(QStringLiteral("Label1"));
    note->setWordWrap(true);
    GroupGrid = makeGrid(this, "GroupGrid", m_source, QStringLiteral("Group Name"), false);
    GroupGrid->installEventFilter(this);
    DoneBtn = makeButton(this, "DoneBtn", QStringLiteral("Done"), QStringLiteral("Done"));
    HelpBtn = makeButton(this, "HelpBtn", QStringLiteral("Help"), QStringLiteral("Help"));
    AddBtn = makeButton(this, "AddBtn", QStringLiteral("Add"), QStringLiteral("Create a New Group"));
    DeleteBtn = makeButton(this, "DeleteBtn", QStringLiteral("Delete"), QStringLiteral("Delete the Selected Group"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(note);
    layout->addWidget(GroupGrid, 1);
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {AddBtn, DeleteBtn})
        buttons->addWidget(b);
    buttons->addStretch();
    for (QPushButton *b : {DoneBtn, HelpBtn})
        buttons->addWidget(b);
    layout->addLayout(buttons);
    connect(m_source, &orv::dataui::DataSource::dataChange, this, [this](orv::db::Field *) { GroupChanged(); });
    connect(AddBtn, &QPushButton::clicked, this, &TTemplateGroupsDlg::AddBtnClick);
    connect(DeleteBtn, &QPushButton::clicked, this, &TTemplateGroupsDlg::DeleteBtnClick);
    connect(DoneBtn, &QPushButton::clicked, this, [this] {
        RunGuarded([&] {
            // A rename still being edited is posted before closing. If the post fails, accept() is
            // skipped and the user can correct the name.
            if (m_groups->state() == orv::db::DataSetState::Edit)
                SafePostOrAbort(m_groups.get(), kMsgId);
            accept();
        });
    });
    connect(HelpBtn, &QPushButton::clicked, this, [] { ShowHelpTopic(GetHelpTopic(QStringLiteral("Creating_a_New_Template_Group"))); });
    GroupChanged();
}

TTemplateGroupsDlg::~TTemplateGroupsDlg()
{
    // Covers closing by Escape or the window button, which do not pass through Done, so a pending
    // rename is still posted. The destructor uses SafePost without aborting on its result, as an
    // exception must not leave a destructor.
    if (m_groups->state() == orv::db::DataSetState::Edit)
        SafePost(m_groups.get(), kMsgId);
    SafeClose(m_groups.get(), kMsgId);
}

void TTemplateGroupsDlg::GroupChanged()
{
    // Tested in this order because the field can be read only from an open table with a current
    // row. Groups without Allow Delete cannot be removed here.
    DeleteBtn->setEnabled(m_groups->active() && !m_groups->isEmpty() &&
                          m_groups->fieldByName(QStringLiteral("Allow Delete"))->asBoolean());
}

void TTemplateGroupsDlg::AddBtnClick()
{
    RunGuarded([&] {
        // An unfinished rename is posted before a second dialog opens the same table through its
        // own Table.
        if (m_groups->state() == orv::db::DataSetState::Edit)
            SafePostOrAbort(m_groups.get(), kMsgId);
        ShowAddTemplateGroup(this);
        // The new group was written through the other dialog's table, so this one has to reread;
        // the current row may change with it, hence the call to GroupChanged.
        m_groups->refresh();
        GroupChanged();
    });
}

void TTemplateGroupsDlg::DeleteBtnClick()
{
    // Keeps the Allow Delete rule even when the method is called other than by a click.
    if (!DeleteBtn->isEnabled())
        return;
    RunGuarded([&] {
        if (m_groups->state() == orv::db::DataSetState::Edit)
            SafePostOrAbort(m_groups.get(), kMsgId);
        // Read after the post, so the question shows the name as it is now stored.
        const QString name = groupName(*m_groups);
        if (orv::Messages().messageDlg(QStringLiteral("Delete Group \"%1\"?").arg(name), orv::MsgDlgType::Confirmation,
                                       orv::mbYes | orv::mbNo, 0) != orv::mrYes)
            return;
        // Read before the deletion, while the row still exists. DeleteTemplateGroup works through
        // its own tables, which is why the grid is refreshed afterwards.
        const int index = m_groups->fieldByName(QStringLiteral("Group Index"))->asInteger();
        DeleteTemplateGroup(index);
        m_groups->refresh();
        GroupChanged();
    });
}

bool TTemplateGroupsDlg::eventFilter(QObject *watched, QEvent *event)
{
    if (moveFocusOnCtrlTab(this, watched, event))
        return true;
    return QDialog::eventFilter(watched, event);
}

void ShowTemplateGroups(QWidget *parent)
{
    TTemplateGroupsDlg dialog(parent);
    orv::controls::ShowModal(dialog);
}

void ShowAddTemplateGroup(QWidget *parent)
{
    TAddTemplateGroupDlg dialog(parent);
    orv::controls::ShowModal(dialog);
}

void AddSampleReportTemplate(const QString &dataRoot)
{
    // Takes the folder as a parameter, where the functions above go through the data root alias.
    // The plain table calls have no Safe wrapper or guard, so an exception reaches the caller.
    Table templates(dataRoot, QStringLiteral("RPTTMPL2.DB"));
    templates.open();
    const QString name = QStringLiteral("Sample Letter");
    // Makes repeated runs harmless: an existing sample, including one the user has edited, is left
    // as it is.
    if (templates.findKey({kUserTemplatesGroup, name}))
        return;
    // Written as RTF text: the set-up program has no fonts to lay a document out with.
    const auto field = [](const char *code, const char *shown) {
        return QByteArray("{\\field{\\*\\fldinst{ MERGEFIELD ") + code + " \\\\* MERGEFORMAT }}{\\fldrslt{{\\f0\\fs22 [[" + shown +
               "]]}}}}";
    };
    // RTF measures in twips, 1440 to the inch, so the page is 8.5 by 11 inches with a top margin
    // of 1.75 inches; fs counts half points, so fs22 is 11 point. The last brace of the text
    // closes the group opened at the start, and any text added must stay inside it.
    const QByteArray rtf = "{\\rtf1\\ansi\\ansicpg1252\\deff0\\uc1\n{\\fonttbl{\\f0\\fnil Arial;}}\n"
                           "\\paperw12240\\paperh15840\\margl1080\\margr1080\\margt2520\\margb1440\n\\sectd\n"
                           "\\pard {\\f0\\fs22 Re: our file }" +
                           field("FileNumber", "Our File Number") + "{\\f0\\fs22 , policy }" + field("PolicyNumber", "Policy Number") +
                           "\\par\n\\pard \\par\n\\pard {\\f0\\fs22 We have inspected the loss of }" +
                           field("LossDate", "Date of Loss") + "{\\f0\\fs22  and enclose our estimate.}}\n";
    templates.append();
    // Group and name together form the key tested above, so both must be set before the post.
    templates.fieldByName(QStringLiteral("TemplateGroupIndex"))->setAsInteger(kUserTemplatesGroup);
    templates.fieldByName(QStringLiteral("TemplateName"))->setAsString(name);
    templates.fieldByName(QStringLiteral("Contents"))->setAsBytes(rtf);
    templates.fieldByName(QStringLiteral("ORVANE Standard Header"))->setAsBoolean(true);
    templates.post();
}
