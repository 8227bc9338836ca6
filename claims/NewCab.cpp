/*
 * Edits one drawer row in a modal dialog: its name, automatic file numbering and default cost
 * databases. The boxes are tied to fields of the row through one data source, and choices made
 * with the buttons go straight into those fields. The dialog neither posts nor cancels the row; it
 * reports accepted or not, and the caller decides. ShowDrawerProperties is such a caller: it puts
 * the shared drawer table in edit, runs the dialog, then posts or drops the edit. Numbering and
 * cost preferences each have a check box that switches their controls and refreshes what depends
 * on them.
 */
#include "claims/NewCab.h"

#include "claims/ClaimScreenSupport.h"
#include "claims/DrawerCostDatabase.h"
#include "claims/DrawerNumbering.h"
#include "controls/ModalRunner.h"
#include "foundation/CommonData.h"
#include "foundation/DataRoot.h"
#include "foundation/Formatting.h"
#include "foundation/HelpTopics.h"
#include "foundation/HigherServices.h"
#include "foundation/Kvwdata.h"
#include "foundation/ProductHooks.h"
#include "foundation/SafeOps.h"
#include "foundation/StringTable.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataSource.h"
#include "platform/dataui/FieldLink.h"
#include "platform/db/Table.h"

#include <QApplication>
#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

using orv::dataui::FieldLink;

namespace {

// The number typed in a numbering box; an empty box counts as 0.
int boxNumber(const QLineEdit *box)
{
    // Spaces around the number are allowed: " 7 " gives 7, and a box with nothing but spaces
    // counts as empty.
    const QString text = box->text().trimmed();
    if (text.isEmpty())
        return 0;
    bool ok = false;
    const int value = text.toInt(&ok);
    // Reached for text such as "12a" and for numbers too large for an int. Callers run inside
    // RunGuarded, so this exception does not escape into Qt.
    if (!ok)
        throw orv::EConvertError(QStringLiteral("'%1' is not a valid integer value").arg(text));
    return value;
}

// Editable boxes are drawn in the window colour, switched-off ones in the button colour.
void setBoxColour(QLineEdit *box, QPalette::ColorRole role)
{
    // Works on a copy of the box's own palette, so its other colours stay as they are.
    QPalette palette = box->palette();
    palette.setColor(QPalette::Base, QApplication::palette().color(role));
    box->setPalette(palette);
}

void setCaptionColour(QGroupBox *group, const QColor &colour)
{
    QPalette palette = group->palette();
    palette.setColor(QPalette::WindowText, colour);
    group->setPalette(palette);
}

// A caption and its box side by side in a row of the grid.
void addCaptioned(QGridLayout *grid, const QString &caption, QWidget *box, int row, int column, int boxColumns = 1)
{
    // The label and the box have no parent yet; they get one when the grid belongs to a widget.
    auto *l = new QLabel(caption);
    l->setBuddy(box);
    grid->addWidget(l, row, column);
    grid->addWidget(box, row, column + 1, 1, boxColumns);
}

QPushButton *button(const QString &name, const QString &text, const QString &hint)
{
    auto *b = new QPushButton(text);
    b->setObjectName(name);
    b->setToolTip(hint);
    // Push buttons in a QDialog are auto-default unless told otherwise, and one with the focus
    // would then take Enter away from Done.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// Builds in a fixed order: linked boxes first, then the layout, then the signal connections, then
// the first numbering state. The slots read several boxes at once, so none may be connected before
// all the boxes exist.
TNewCab::TNewCab(orv::db::DataSet *cabinet, QWidget *parent)
    : QDialog(parent), m_source(new orv::dataui::DataSource(cabinet, this))
{
    // First, so that a help table that cannot be read stops the dialog before anything is
    // linked to the drawer table.
    m_helpContext = GetHelpTopic(QStringLiteral("Add Cabinet KVW"));
    setObjectName(QStringLiteral("NewCab"));
    setWindowTitle(QStringLiteral("Drawer Properties"));

    DBEdit_BoxName = linkedEdit(QStringLiteral("DBEdit_BoxName"), QStringLiteral("BoxName"));
    DBCheckBox_AutoGen =
        linkedCheckBox(QStringLiteral("DBCheckBox_AutoGen"), QStringLiteral("AutoGen"), QStringLiteral("Claim Auto-Numbering"));
    DBEdit_Prefix = linkedEdit(QStringLiteral("DBEdit_Prefix"), QStringLiteral("Prefix"), QStringLiteral("Auto-Number Prefix"));
    DBEdit_AutoNumber = linkedEdit(QStringLiteral("DBEdit_AutoNumber"), QStringLiteral("AutoNumber"),
                                   QStringLiteral("Auto-Number Start Number"));
    DBEdit_Suffix = linkedEdit(QStringLiteral("DBEdit_Suffix"), QStringLiteral("Suffix"), QStringLiteral("Auto-Number Suffix"));
    DBEdit_FolderCount = linkedEdit(QStringLiteral("DBEdit_FolderCount"), QStringLiteral("FolderCount"),
                                    QStringLiteral("Auto-Number \"0\" fill width"));
    Label_NextFile = new QLabel(QStringLiteral("Next Available File #:"));
    Label_NextFile->setObjectName(QStringLiteral("Label_NextFile"));
    Label_Sample = new QLabel;
    Label_Sample->setObjectName(QStringLiteral("Label_Sample"));
    DBCheckBox_UseTemplate =
        linkedCheckBox(QStringLiteral("DBCheckBox_UseTemplate"), QStringLiteral("UseTemplate"),
                       QStringLiteral("Use Information Below as Drawer Cost Database Preferences"));
    DBCheckBox_Locked = linkedCheckBox(QStringLiteral("DBCheckBox_Locked"), QStringLiteral("Locked"),
                                       QStringLiteral("Enable R/R Scope in VSS"),
                                       QStringLiteral("Uncheck this option to emulate scope 3 choosing scopes 1 and 2"));

    GroupBox_Building = makeCostGroup({"Building/A.P.S Options", "GroupBox_Building", "B_", "Btn_BuildDB", "Build DB",
                                       "Choose Building/A.P.S. Database", "Btn_BuildLF", "Build LF",
                                       "Set Building/A.P.S. Location Factors"},
                                      DBEdit_B_DB, DBEdit_B_GMT, DBEdit_B_MLF, DBEdit_B_LLF, DBEdit_B_ELF,
                                      DBEdit_B_BASIS, DBCheckBox_B_UseFirst, Btn_BuildDB, Btn_BuildLF);
    GroupBox_Contents = makeCostGroup({"Contents Options", "GroupBox_Contents", "C_", "Btn_UppDB", "UPP DB",
                                       "Choose Contents Database", "Btn_UppLF", "UPP LF", "Set Contents Location Factors"},
                                      DBEdit_C_DB, DBEdit_C_GMT, DBEdit_C_MLF, DBEdit_C_LLF, DBEdit_C_ELF,
                                      DBEdit_C_BASIS, DBCheckBox_C_UseFirst, Btn_UppDB, Btn_UppLF);
    // These structs copy the pointers, so they must be filled after makeCostGroup has set the
    // members through its reference parameters.
    m_building = {GroupBox_Building, DBEdit_B_DB, DBEdit_B_GMT, Btn_BuildDB, Btn_BuildLF, QStringLiteral("B_")};
    m_contents = {GroupBox_Contents, DBEdit_C_DB, DBEdit_C_GMT, Btn_UppDB, Btn_UppLF, QStringLiteral("C_")};

    Btn_Done = button(QStringLiteral("Btn_Done"), QStringLiteral("Done"), QStringLiteral("Accept Changes and Close"));
    Btn_Cancel = button(QStringLiteral("Btn_Cancel"), QStringLiteral("Cancel"), QStringLiteral("Abort Changes and Exit"));
    Btn_Help = button(QStringLiteral("Btn_Help"), QStringLiteral("Help"), QStringLiteral("Cabinet Help"));
    // Enter in any box presses Done.
    Btn_Done->setDefault(true);

    // ---- layout
    auto *numbering = new QGridLayout;
    addCaptioned(numbering, QStringLiteral("Name Of Drawer"), DBEdit_BoxName, 0, 0, 3);
    numbering->addWidget(DBCheckBox_AutoGen, 1, 0, 1, 4);
    addCaptioned(numbering, QStringLiteral("Prefix"), DBEdit_Prefix, 2, 0);
    addCaptioned(numbering, QStringLiteral("Auto # Start"), DBEdit_AutoNumber, 2, 2);
    addCaptioned(numbering, QStringLiteral("Suffix"), DBEdit_Suffix, 3, 0);
    addCaptioned(numbering, QStringLiteral("Auto # Width"), DBEdit_FolderCount, 3, 2);
    numbering->addWidget(Label_NextFile, 4, 0, 1, 2);
    numbering->addWidget(Label_Sample, 4, 2, 1, 2);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    for (QPushButton *b : {Btn_Done, Btn_Cancel, Btn_Help})
        buttons->addWidget(b);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(numbering);
    layout->addWidget(DBCheckBox_UseTemplate);
    layout->addWidget(DBCheckBox_Locked);
    layout->addWidget(GroupBox_Building);
    layout->addWidget(GroupBox_Contents);
    layout->addLayout(buttons);
    // Needs the finished layout, because it moves one group relative to the other.
    applyEdition(layout);

    // ---- handlers
    connect(Btn_Done, &QPushButton::clicked, this, &TNewCab::Btn_DoneClick);
    connect(Btn_Cancel, &QPushButton::clicked, this, &TNewCab::Btn_CancelClick);
    connect(Btn_Help, &QPushButton::clicked, this, &TNewCab::Btn_HelpClick);
    connect(Btn_BuildDB, &QPushButton::clicked, this, &TNewCab::Btn_BuildDBClick);
    connect(Btn_BuildLF, &QPushButton::clicked, this, &TNewCab::Btn_BuildLFClick);
    connect(Btn_UppDB, &QPushButton::clicked, this, &TNewCab::Btn_UppDBClick);
    connect(Btn_UppLF, &QPushButton::clicked, this, &TNewCab::Btn_UppLFClick);
    // stateChanged and textChanged also fire when a value is set by code, so a value arriving from
    // the row refreshes the dialog just as typing does.
    connect(DBCheckBox_AutoGen, &QCheckBox::stateChanged, this, &TNewCab::DBCheckBox_AutoGenClick);
    connect(DBCheckBox_UseTemplate, &QCheckBox::stateChanged, this, &TNewCab::DBCheckBox_UseTemplateClick);
    for (QLineEdit *box : {DBEdit_Prefix, DBEdit_AutoNumber, DBEdit_Suffix})
        connect(box, &QLineEdit::textChanged, this, &TNewCab::DBEdit_SampleChange);
    // The width box has its own slot because a change there is the one that may raise the range
    // warning.
    connect(DBEdit_FolderCount, &QLineEdit::textChanged, this, &TNewCab::DBEdit_FolderCountChange);
    for (QLineEdit *box : {DBEdit_B_DB, DBEdit_B_GMT, DBEdit_C_DB, DBEdit_C_GMT})
        connect(box, &QLineEdit::textChanged, this, [this, box] { updateDatabaseHint(box); });

    // Called by hand because a check box that keeps its starting state sends no signal, and the
    // number boxes would then not match it.
    applyNumberingState();
    // Cleared last: updateDatabaseHint does nothing while this is set.
    m_busy = false;
}

TNewCab::~TNewCab()
{
    // Keeps updateDatabaseHint quiet during the teardown below.
    m_busy = true;
    // The boxes go blank when their table link goes; that happens here, while the boxes
    // still exist, and none of the dialog's handlers follows it.
    for (QWidget *box : findChildren<QWidget *>())
        box->disconnect(this);
    // Left to Qt, the source would be deleted with the other children, after this class's part of
    // the object is gone. A deleted child leaves its parent's list, so it is not deleted twice.
    delete m_source;
}

// Makes a box for one field and appends its link to m_links. writeBoxes goes through that list, so
// a linked box made without this step would not be written on Done.
QLineEdit *TNewCab::linkedEdit(const QString &name, const QString &field, const QString &hint)
{
    auto *edit = new QLineEdit;
    edit->setObjectName(name);
    edit->setToolTip(hint);
    m_links << orv::dataui::linkLineEdit(edit, m_source, field);
    return edit;
}

QCheckBox *TNewCab::linkedCheckBox(const QString &name, const QString &field, const QString &caption,
                                   const QString &hint)
{
    auto *box = new QCheckBox(caption);
    box->setObjectName(name);
    box->setToolTip(hint);
    m_links << orv::dataui::linkCheckBox(box, m_source, field);
    return box;
}

// Builds one cost group; both groups share this code and differ in texts and field prefix. The
// widgets are handed back through the reference parameters, so the dialog's members are set when
// it returns.
QGroupBox *TNewCab::makeCostGroup(const CostGroupTexts &texts, QLineEdit *&database, QLineEdit *&gmt,
                                  QLineEdit *&materials, QLineEdit *&labor, QLineEdit *&equipment, QLineEdit *&basis,
                                  QCheckBox *&useFirst, QPushButton *&databaseButton, QPushButton *&factorsButton)
{
    const QString fieldPrefix = QLatin1String(texts.fieldPrefix);
    // The database, GMT and factor boxes are set by the buttons only.
    auto readOnlyEdit = [&](const char *field) {
        // The prefix forms both names: "B_" with "DB" gives the box DBEdit_B_DB and the field
        // B_DB.
        QLineEdit *edit = linkedEdit(QStringLiteral("DBEdit_") + fieldPrefix + QLatin1String(field),
                                     fieldPrefix + QLatin1String(field));
        // linkedEdit has just appended this box's link, so last() is the right one; nothing may be
        // linked between the two calls.
        m_links.last()->setReadOnly(true);
        return edit;
    };
    database = readOnlyEdit("DB");
    gmt = readOnlyEdit("GMT");
    materials = readOnlyEdit("MLF");
    labor = readOnlyEdit("LLF");
    equipment = readOnlyEdit("ELF");
    basis = readOnlyEdit("BASIS");
    useFirst = linkedCheckBox(QStringLiteral("DBCheckBox_") + fieldPrefix + QStringLiteral("UseFirst"),
                              fieldPrefix + QStringLiteral("UseFirst"), QStringLiteral("Use First Estimate"));
    databaseButton = button(QLatin1String(texts.databaseButton), QLatin1String(texts.databaseCaption),
                            QLatin1String(texts.databaseHint));
    factorsButton = button(QLatin1String(texts.factorsButton), QLatin1String(texts.factorsCaption),
                           QLatin1String(texts.factorsHint));

    auto *group = new QGroupBox(QLatin1String(texts.title));
    group->setObjectName(QLatin1String(texts.groupName));
    auto *grid = new QGridLayout(group);
    addCaptioned(grid, QStringLiteral("Default Database"), database, 0, 0, 5);
    addCaptioned(grid, QStringLiteral("Default Global Mod Table"), gmt, 1, 0, 5);
    addCaptioned(grid, QStringLiteral("Materials:"), materials, 2, 0);
    addCaptioned(grid, QStringLiteral("Labor:"), labor, 2, 2);
    addCaptioned(grid, QStringLiteral("Equipment:"), equipment, 2, 4);
    addCaptioned(grid, QStringLiteral("Location Basis"), basis, 3, 0, 5);
    grid->addWidget(useFirst, 4, 0, 1, 2);
    grid->addWidget(databaseButton, 4, 4);
    grid->addWidget(factorsButton, 4, 5);
    return group;
}

// Rearranges the dialog for the contractor edition. The building group is hidden, not removed, so
// its boxes still exist and stay linked, and code that uses both groups needs no special case.
void TNewCab::applyEdition(QVBoxLayout *layout)
{
    if (!IsContractorEdition())
        return;
    // The contractor edition keeps contents defaults only, at the top of the options.
    GroupBox_Building->hide();
    Btn_BuildDB->hide();
    Btn_BuildLF->hide();
    layout->removeWidget(GroupBox_Contents);
    // The position is looked up after the removal. The building group is at index 3, behind the
    // numbering grid and two check boxes, so the contents group goes in at 3 and the hidden one
    // moves to 4.
    layout->insertWidget(layout->indexOf(GroupBox_Building), GroupBox_Contents);
    Btn_UppDB->setText(QStringLiteral("Contents DB"));
    Btn_UppLF->setText(QStringLiteral("Contents LF"));
}

void TNewCab::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    DisableSystemClose(this);
    // The constructor leaves the cost groups as built, so this gives them a state that matches the
    // check box even if it never sends a signal.
    applyCostPreferences();
    // The name is what a new drawer needs first: it is selected, ready to be typed over,
    // once the linked boxes have their texts.
    QTimer::singleShot(0, this, [this] {
        // Runs from the event loop, after the show event has finished. The timer is bound to the
        // dialog, so it does not fire if the dialog is destroyed first.
        DBEdit_BoxName->setFocus(Qt::OtherFocusReason);
        DBEdit_BoxName->selectAll();
    });
}

void TNewCab::keyPressEvent(QKeyEvent *event)
{
    // Escape is the Cancel button, with its question.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // QDialog itself would reject at once on Escape, and the question in Btn_CancelClick would
        // be passed over.
        Btn_CancelClick();
        return;
    }
    QDialog::keyPressEvent(event);
}

// ---------------------------------------------------------------- numbering

void TNewCab::applyNumberingState()
{
    // Brings the four number boxes and the sample in line with the check box. It is called from
    // the constructor as well as on each change, so it must give the same result when repeated.
    const bool on = DBCheckBox_AutoGen->isChecked();
    for (QLineEdit *box : {DBEdit_Prefix, DBEdit_AutoNumber, DBEdit_Suffix, DBEdit_FolderCount}) {
        box->setEnabled(on);
        setBoxColour(box, on ? QPalette::Base : QPalette::Button);
    }
    Label_Sample->setVisible(on);
    // A box may hold text that is not a number, which makes updateSample throw; the guard matters
    // here because the constructor calls this too.
    RunGuarded([this] { updateSample(false); });
}

void TNewCab::DBCheckBox_AutoGenClick()
{
    applyNumberingState();
}

void TNewCab::DBEdit_SampleChange()
{
    RunGuarded([this] { updateSample(false); });
}

void TNewCab::DBEdit_FolderCountChange()
{
    // The true marks the width as the edited value, which allows the warning; the other refreshes
    // pass false.
    RunGuarded([this] { updateSample(true); });
}

// Rebuilds the sample file number from what the boxes show now, not from the row, so it follows
// the typing before anything is stored.
void TNewCab::updateSample(bool widthChanged)
{
    if (!DBCheckBox_AutoGen->isChecked()) {
        Label_Sample->setText(QStringLiteral("Auto-Naming Disabled"));
        return;
    }
    const int number = boxNumber(DBEdit_AutoNumber);
    const int width = boxNumber(DBEdit_FolderCount);
    // Without the widthChanged test, a bad width would bring up the message again at each
    // keystroke in the prefix, start number or suffix.
    if (widthChanged && !IsValidDrawerNumberWidth(width))
        orv::Messages().messageDlg(QStringLiteral("Padding must be between 0 and 9"), orv::MsgDlgType::Warning,
                                   orv::mbOK, 0);
    Label_Sample->setText(GenerateDrawerFileNumber(DBEdit_Prefix->text(), number, width, DBEdit_Suffix->text()));
}

// ---------------------------------------------------------------- cost preferences

void TNewCab::applyCostPreferences()
{
    // Switches the parts of both cost groups that depend on the check box. The groups themselves
    // stay enabled and just their captions turn grey, so the stored database names and factors
    // remain readable.
    const bool used = DBCheckBox_UseTemplate->isChecked();
    const QColor caption = used ? QColor(Qt::black) : QApplication::palette().color(QPalette::Disabled, QPalette::WindowText);
    for (const CostGroup *g : {&m_building, &m_contents}) {
        setCaptionColour(g->group, caption);
        g->databaseButton->setEnabled(used);
        g->factorsButton->setEnabled(used);
        // The hints depend on the check box too, so they are set again here and not just when the
        // text changes.
        updateDatabaseHint(g->database);
        updateDatabaseHint(g->gmt);
    }
    DBCheckBox_B_UseFirst->setEnabled(used);
    DBCheckBox_C_UseFirst->setEnabled(used);
}

void TNewCab::DBCheckBox_UseTemplateClick()
{
    applyCostPreferences();
}

void TNewCab::updateDatabaseHint(QLineEdit *box)
{
    // Set while the dialog is being taken down, when a text change must not lead to further work
    // on the boxes.
    if (m_busy)
        return;
    // The hint repeats the box text, so a name too long for the box can be read in full. With the
    // preferences off the hint is empty.
    box->setToolTip(DBCheckBox_UseTemplate->isChecked() ? box->text() : QString());
}

const TNewCab::CostGroup &TNewCab::costGroup(DrawerCostKind kind) const
{
    return kind == DrawerCostKind::Building ? m_building : m_contents;
}

// Stores a value in the row itself, since the boxes for these fields are read-only. Without a data
// set, or when the row cannot be put in edit, nothing is written and no message appears.
void TNewCab::setField(const QString &name, const QString &value)
{
    orv::db::DataSet *cabinet = m_source->dataSet();
    if (!cabinet || !m_source->edit())
        return;
    cabinet->fieldByName(name)->setAsString(value);
}

// Lets the user pick a database for one group, stores its two names in the row and goes straight
// on to the location factors.
void TNewCab::chooseDatabase(DrawerCostKind kind)
{
    const CostGroup &g = costGroup(kind);
    const auto &pick = GetDrawerCostDatabaseHooks().pickEstimateDatabaseOfKind;
    // The flags are contents first, then building: a building pick passes false, true. A false
    // result leaves both fields as they were.
    if (!pick(kind == DrawerCostKind::Contents, kind == DrawerCostKind::Building))
        return;
    const bool selected = DBRegistry && DBRegistry->DatabaseSelected;
    // If the pick succeeds but no database ends up selected, both fields are emptied together, so
    // a name never stays beside a GMT of another database.
    setField(g.fieldPrefix + QStringLiteral("DB"), selected ? DBRegistry->GetDatabaseName() : QString());
    setField(g.fieldPrefix + QStringLiteral("GMT"), selected ? DBRegistry->GetGMTName() : QString());
    // Comes after the fields are stored, because setLocationFactors reads the two names back from
    // the row.
    if (selected)
        setLocationFactors(kind);
}

// Opens the location factors for the database named in the row. It is reached from its own button
// and from chooseDatabase, so it takes nothing for granted about an earlier pick.
void TNewCab::setLocationFactors(DrawerCostKind kind)
{
    const CostGroup &g = costGroup(kind);
    const auto &edit = GetDrawerCostDatabaseHooks().editDrawerLocationFactors;
    orv::db::DataSet *cabinet = m_source->dataSet();
    if (!cabinet || !cabinet->active())
        return;
    const QString database = cabinet->fieldByName(g.fieldPrefix + QStringLiteral("DB"))->asString();
    const QString gmt = cabinet->fieldByName(g.fieldPrefix + QStringLiteral("GMT"))->asString();
    // The registry is shared, and its selection may be from the other group: after a contents
    // pick, Build LF must first select the building database again.
    if (DBRegistry)
        DBRegistry->Select(database, gmt);
    // Tested after Select, so this covers a missing registry as well as names that led to no
    // selection.
    if (!DBRegistry || !DBRegistry->DatabaseSelected) {
        orv::InformUser(QStringLiteral("A database must be chosen first."));
        return;
    }
    edit(this, kind, database);
}

void TNewCab::Btn_BuildDBClick()
{
    RunGuarded([this] { chooseDatabase(DrawerCostKind::Building); });
}

void TNewCab::Btn_BuildLFClick()
{
    RunGuarded([this] { setLocationFactors(DrawerCostKind::Building); });
}

void TNewCab::Btn_UppDBClick()
{
    RunGuarded([this] { chooseDatabase(DrawerCostKind::Contents); });
}

void TNewCab::Btn_UppLFClick()
{
    RunGuarded([this] { setLocationFactors(DrawerCostKind::Contents); });
}

// ---------------------------------------------------------------- closing

void TNewCab::writeBoxes()
{
    // Covers each linked box, including those the contractor edition hides. as_const keeps the
    // loop from detaching the Qt list.
    for (FieldLink *link : std::as_const(m_links))
        link->updateRecord();
}

void TNewCab::Btn_DoneClick()
{
    RunGuarded([this] {
        // The caller posts after the dialog is gone: what was typed must be in the row now.
        writeBoxes();
        // A drawer without a name would get no tab: the claims filed in it could not be found.
        if (IsBlank(DBEdit_BoxName->text())) {
            orv::InformUser(QStringLiteral("Please Enter a Name for the Drawer."));
            // The dialog stays open with the written values still in the edited row; a later
            // Cancel leaves it to the caller to drop them.
            DBEdit_BoxName->setFocus(Qt::OtherFocusReason);
            return;
        }
        // The prefix is required just while automatic numbering is on; otherwise the box is
        // disabled and may be empty.
        if (DBCheckBox_AutoGen->isChecked() && IsBlank(DBEdit_Prefix->text())) {
            orv::InformUser(QStringLiteral("If Auto-Naming Is Used, a Prefix Must Be Entered."));
            return;
        }
        accept();
    });
}

void TNewCab::Btn_CancelClick()
{
    // Rejecting undoes nothing by itself. It makes ExecuteNewCab return false, and the caller then
    // cancels the edit.
    if (orv::Messages().messageDlg(QStringLiteral("Abort and Lose All Changes ?"), orv::MsgDlgType::Confirmation,
                                   orv::mbYes | orv::mbNo, 0)
        == orv::mrYes)
        reject();
}

void TNewCab::Btn_HelpClick()
{
    ShowHelpTopic(m_helpContext);
}

// ---------------------------------------------------------------- callers

bool ExecuteNewCab(orv::db::DataSet *cabinet)
{
    // The dialog lives on the stack, so its links to the row are gone before the caller sees the
    // result. Posting or cancelling the row is up to the caller.
    TNewCab dialog(cabinet);
    return orv::controls::ShowModal(dialog) == QDialog::Accepted;
}

void RegisterDrawerPropertiesDialog()
{
    // Changes one entry in the current set and stores it back, so the other dialogs keep their
    // registrations.
    DialogServices services = GetDialogServices();
    services.drawerProperties = [](orv::db::Table *cabinet) { return ExecuteNewCab(cabinet); };
    SetDialogServices(services);
}

// Runs the whole command on the shared drawer table: edit, dialog, then post or cancel. It returns
// true after a successful post and false when the user cancels; failures leave as exceptions.
bool ShowDrawerProperties()
{
    if (!CabinetTable || !CabinetTable->active())
        throw orv::EDatabaseError(QStringLiteral("The drawer table is not open."));
    // The Safe calls return true on failure, so each of these tests is the error path. The code
    // relies on SilentAbort not returning: after a failed post, the next statement would report
    // success.
    if (SafeEdit(CabinetTable, SGeneralDatabaseException))
        orv::SilentAbort();
    // Whatever ends the command early, the shared drawer table is not left in edit.
    auto dropEdit = [] {
        if (SafeCancel(CabinetTable, SGeneralDatabaseException))
            orv::SilentAbort();
    };
    bool accepted = false;
    try {
        accepted = ExecuteNewCab(CabinetTable);
    } catch (const orv::Exception &) {
        // A failing cancel must not replace the exception already under way, so its own failure is
        // ignored and the first one is passed on.
        orv::IgnoringFailures(dropEdit);
        throw;
    }
    if (!accepted) {
        // No other error is pending here, so a failed cancel is allowed to abort the command.
        dropEdit();
        return false;
    }
    if (SafePost(CabinetTable, SGeneralDatabaseException)) {
        // The row is still in edit after a failed post. It is dropped before the abort, so the
        // next user of the table does not find it half changed.
        orv::IgnoringFailures(dropEdit);
        orv::SilentAbort();
    }
    return true;
}
