/*
 * Makes a new form of a claim by copying a form of the form library. A few fields of the library
 * row go into the claim's new form row, and then the library's items are appended under the new
 * form's id. The choice comes from the dialog's two grids, from a name given to a dialog that is
 * not shown, or from a name and two folders without a dialog; each route ends in
 * CopyLibraryFormItems. The routes share the library's forms table and switch its index, so each
 * sets the index it needs before it reads.
 */
#include "forms/SelectFormDlg.h"

#include "appcore/DocumentForms.h"
#include "controls/ModalRunner.h"
#include "foundation/Counters.h"
#include "foundation/DataRoot.h"
#include "foundation/HelpTopics.h"
#include "foundation/IniData.h"
#include "foundation/SafeOps.h"
#include "foundation/UserPrefs.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/Table.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QScrollBar>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

using orv::db::DataSet;
using orv::db::Table;

namespace {

constexpr int kMsgId = 999;
const char *const kPrefOrder = "FormDlg_DisplayOrder";
const char *const kPrefGroup = "FormDlg_GroupName";

QTableWidget *makeGrid(QWidget *parent, const char *name, const QStringList &columns)
{
    auto *grid = new QTableWidget(0, int(columns.size()), parent);
    grid->setObjectName(QLatin1String(name));
    grid->setHorizontalHeaderLabels(columns);
    grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    grid->setSelectionMode(QAbstractItemView::SingleSelection);
    grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    grid->verticalHeader()->hide();
    grid->horizontalHeader()->setStretchLastSection(true);
    // A name shows on one line: the columns are as wide as their names.
    grid->setWordWrap(false);
    return grid;
}

// Widens the grid's columns to what they hold and keeps the grid wide enough for them.
void fitColumns(QTableWidget *grid)
{
    grid->resizeColumnsToContents();
    // Leaves room for the frame on both sides and for a vertical scroll bar, even when none shows.
    // With a frame of 1, a bar of 15 and columns of 200, 40 and 50 the width is 2 + 15 + 290 =
    // 307.
    int width = 2 * grid->frameWidth() + grid->verticalScrollBar()->sizeHint().width();
    for (int c = 0; c < grid->columnCount(); ++c)
        width += grid->columnWidth(c);
    // The minimum only grows, so a group with shorter names does not narrow the grid again.
    grid->setMinimumWidth(std::max(grid->minimumWidth(), width));
}

void setCell(QTableWidget *grid, int row, int column, const QString &text)
{
    grid->setItem(row, column, new QTableWidgetItem(text));
}

// Shows the wait window with the form caption for the scope.
struct AssemblingWait {
    BusyCursor cursor;
    AssemblingWait()
    {
        orv::Messages().beginWait(QString());
        orv::Messages().setWaitCaption(QStringLiteral("Assembling claim data to generate the selected form..."));
        orv::Messages().setWaitProgress(0, 100);
    }
    // Ending the wait in the destructor also covers early returns and exceptions during the copy.
    ~AssemblingWait() { orv::Messages().endWait(); }
};

// The database name of the row's own table serves as the claim folder. A data set that is not a
// Table, or a null pointer, gives an empty string.
QString claimFolderOf(DataSet *row)
{
    auto *table = dynamic_cast<Table *>(row);
    return table ? table->databaseName() : QString();
}

} // namespace

TSelectFormDlg::TSelectFormDlg(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("SelectFormDlg"));
    setWindowTitle(QStringLiteral("Form Library Selection"));
    WarningLabel = new QLabel(
        QStringLiteral("It is the adjuster's responsibility to check and verify all loss calculations on all "
                       "system-generated forms."),
        this);
    WarningLabel->setObjectName(QStringLiteral("WarningLabel"));
    WarningLabel->setWordWrap(true);
    GroupGrid = makeGrid(this, "GroupGrid", {QStringLiteral("Select Group")});
    FormGrid = makeGrid(this, "FormGrid", {QStringLiteral("Select Form"), QStringLiteral("Order"), QStringLiteral("Version")});
    OKBtn = new QPushButton(QStringLiteral("Done"), this);
    OKBtn->setObjectName(QStringLiteral("OKBtn"));
    OKBtn->setToolTip(QStringLiteral("Process Selected Form"));
    OKBtn->setDefault(true);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setToolTip(QStringLiteral("Cancel Form Selection"));
    HelpBtn = new QPushButton(QStringLiteral("Help"), this);
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    HelpBtn->setToolTip(QStringLiteral("Help on Form Selection"));

    auto *grids = new QHBoxLayout;
    grids->addWidget(GroupGrid, 2);
    grids->addWidget(FormGrid, 3);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(HelpBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(WarningLabel);
    layout->addLayout(grids);
    layout->addLayout(buttons);
    resize(620, 380);

    connect(OKBtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpBtn, &QPushButton::clicked, this, &TSelectFormDlg::HelpBtnClick);
    connect(GroupGrid, &QTableWidget::currentCellChanged, this, &TSelectFormDlg::GroupChanged);
    connect(FormGrid, &QTableWidget::cellDoubleClicked, this, [this] {
        // A double-click on a form does what Done does; accept() ends in done(), which also stores
        // the group.
        if (FormGrid->currentRow() >= 0)
            accept();
    });

    // Opened here and not in showEvent, since CreateFormByName reads m_forms without showing the
    // dialog.
    m_groups = std::make_unique<Table>(QLatin1String(kDataRootAlias), QStringLiteral("ZFORMGRP.DB"));
    m_forms = std::make_unique<Table>(QLatin1String(kDataRootAlias), QStringLiteral("ZFORMS.DB"));
    AbortIfFailed(SafeOpen(m_groups.get(), kMsgId));
    AbortIfFailed(SafeOpen(m_forms.get(), kMsgId));
    m_helpContext = GetHelpTopic(QStringLiteral("Quillform Overview KVW"));
}

TSelectFormDlg::~TSelectFormDlg()
{
    SafeClose(m_forms.get(), kMsgId);
    SafeClose(m_groups.get(), kMsgId);
}

void TSelectFormDlg::HelpBtnClick() { ShowHelpTopic(m_helpContext); }

// Fills three lists that run parallel to the rows of GroupGrid: row i of the grid is entry i of
// each list. LoadForms, showEvent and StorePreferences look rows up in them, so a group must be
// added to or left out of all three together.
void TSelectFormDlg::LoadGroups()
{
    m_groupIndexes.clear();
    m_groupOrders.clear();
    m_groupNames.clear();
    for (m_groups->first(); !m_groups->eof(); m_groups->next()) {
        // A group with a negative key is not offered. With keys 4, -1 and 7 the grid gets two
        // rows, and row 1 is the group with key 7.
        if (m_groups->fieldByName(QStringLiteral("GroupKey"))->asInteger() < 0)
            continue;
        m_groupIndexes << m_groups->fieldByName(QStringLiteral("GroupIndex"))->asInteger();
        m_groupOrders << m_groups->fieldByName(QStringLiteral("DisplayOrder"))->asInteger();
        m_groupNames << m_groups->fieldByName(QStringLiteral("GroupName"))->asString();
    }
    // A new row count can move the current cell, which would load the forms through GroupChanged
    // before the group is chosen.
    const QSignalBlocker block(GroupGrid);
    GroupGrid->setRowCount(int(m_groupNames.size()));
    for (int i = 0; i < m_groupNames.size(); ++i)
        setCell(GroupGrid, i, 0, m_groupNames[i]);
    fitColumns(GroupGrid);
}

void TSelectFormDlg::LoadForms()
{
    const int row = GroupGrid->currentRow();
    const int group = row >= 0 && row < m_groupIndexes.size() ? m_groupIndexes[row] : -1;
    // Set on each load, because the copy routines clear the index name.
    m_forms->setIndexName(QStringLiteral("UCOrder"));
    m_formIndexes.clear();
    QList<QStringList> rows;
    for (m_forms->first(); !m_forms->eof(); m_forms->next()) {
        const int formGroup = m_forms->fieldByName(QStringLiteral("Group"))->asInteger();
        // Forms of group 0 go with whatever group is chosen. With group 3 the forms of groups 0
        // and 3 are listed and one of group 5 is skipped; with no current row, group is -1 and
        // those of group 0 still show.
        if (formGroup != 0 && formGroup != group)
            continue;
        m_formIndexes << m_forms->fieldByName(QStringLiteral("Index"))->asInteger();
        rows << QStringList{m_forms->fieldByName(QStringLiteral("Name"))->asString(),
                            m_forms->fieldByName(QStringLiteral("Order"))->asString(),
                            m_forms->fieldByName(QStringLiteral("Version"))->asString()};
    }
    FormGrid->setRowCount(int(rows.size()));
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < 3; ++c)
            setCell(FormGrid, r, c, rows[r][c]);
    fitColumns(FormGrid);
    // The first form is preselected, so Done works at once. Without forms there is no current row,
    // and ExecuteNewForm answers Rejected.
    if (!rows.isEmpty())
        FormGrid->setCurrentCell(0, 0);
}

void TSelectFormDlg::GroupChanged() { LoadForms(); }

void TSelectFormDlg::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    LoadGroups();
    const int order = ReadUserPrefInt(QLatin1String(kPrefOrder), 1);
    const QString name = ReadUserPrefString(QLatin1String(kPrefGroup), QStringLiteral("Standard Insurance Forms"));
    int row = -1;
    // Both the order and the name must match; if two groups do, the later one wins.
    for (int i = 0; i < m_groupNames.size(); ++i)
        if (m_groupOrders[i] == order && m_groupNames[i] == name)
            row = i;
    // No group fits the saved values or the defaults, so the first one is taken and saved at once.
    if (row < 0 && !m_groupNames.isEmpty()) {
        row = 0;
        WriteUserPrefString(QLatin1String(kPrefOrder), QString::number(m_groupOrders[0]));
        WriteUserPrefString(QLatin1String(kPrefGroup), m_groupNames[0]);
    }
    {
        // Selecting a new row would load the forms through GroupChanged, and selecting the row
        // already current would not. With the signal blocked, the call below loads them exactly
        // once.
        const QSignalBlocker block(GroupGrid);
        if (row >= 0)
            GroupGrid->setCurrentCell(row, 0);
    }
    LoadForms();
}

void TSelectFormDlg::StorePreferences()
{
    const int row = GroupGrid->currentRow();
    if (row < 0 || row >= m_groupNames.size())
        return;
    WriteUserPrefString(QLatin1String(kPrefOrder), QString::number(m_groupOrders[row]));
    WriteUserPrefString(QLatin1String(kPrefGroup), m_groupNames[row]);
}

// QDialog's accept() and reject() both end here, so the group is remembered after Cancel too.
void TSelectFormDlg::done(int result)
{
    StorePreferences();
    QDialog::done(result);
}

// The items are appended in one batch, so that an error leaves no half-copied form. ZFORMITM.DB is
// opened through the data root alias, which has to be set before the call.
void CopyLibraryFormItems(const QString &claimFolder, int newFormId, int libraryId, bool emptyText)
{
    Table items(claimFolder, QStringLiteral("FORMITEM.DB"));
    Table library(QLatin1String(kDataRootAlias), QStringLiteral("ZFORMITM.DB"));
    library.setReadOnly(true);
    AbortIfFailed(SafeOpen(&items, kMsgId));
    const SafeCloseScope closeItems(&items);
    AbortIfFailed(SafeOpen(&library, kMsgId));
    const SafeCloseScope closeLibrary(&library);
    library.setRange({libraryId}, {libraryId});
    items.beginBatch();
    try {
        for (library.first(); !library.eof(); library.next()) {
            AbortIfFailed(SafeAppend(&items, kMsgId));
            // By name: a library whose fields an update appended in another order still
            // gives the same items.
            for (orv::db::Field *f : library.fieldList()) {
                const QString name = f->fieldName();
                if (name.compare(QLatin1String("DefaultValue"), Qt::CaseInsensitive) == 0)
                    items.fieldByName(QStringLiteral("Default"))->setValue(f->value());
                else if (orv::db::Field *t = items.findField(name))
                    t->setValue(f->value());
            }
            // Comes after the field loop, which may have copied the library's own Index: for
            // library form 12 and new form 40 the item must end with 40.
            items.fieldByName(QStringLiteral("Index"))->setValue(newFormId);
            // Also has to follow the loop, as it replaces a Text copied there. The literal in the
            // last branch is a single backslash.
            if (library.fieldByName(QStringLiteral("ItemType"))->asInteger() == 5) {
                orv::db::Field *text = items.fieldByName(QStringLiteral("Text"));
                if (library.fieldByName(QStringLiteral("UseDefault"))->asBoolean())
                    text->setValue(library.fieldByName(QStringLiteral("DefaultValue"))->value());
                else if (emptyText)
                    text->clear();
                else
                    text->setValue(QStringLiteral("\\"));
            }
            AbortIfFailed(SafePost(&items, kMsgId));
        }
        items.commitBatch();
    } catch (...) {
        // Rolls back while both tables are still open; the scope objects close them as the
        // rethrown error leaves the function.
        items.rollbackBatch();
        throw;
    }
    library.cancelRange();
}

// Showing the dialog runs showEvent, which fills the grids and m_formIndexes; the chosen row is
// then turned into a library form through that list. The new row is filled in but not posted.
int TSelectFormDlg::ExecuteNewForm(DataSet *newForm, int newFormId)
{
    const int result = orv::controls::ShowModal(*this);
    if (result != QDialog::Accepted)
        return result;
    const int row = FormGrid->currentRow();
    if (row < 0 || row >= m_formIndexes.size())
        return QDialog::Rejected;
    const int libraryId = m_formIndexes[row];
    IniDataWriteInteger(claimFolderOf(newForm), QStringLiteral("FormS"), QStringLiteral("Trap-%1").arg(newFormId), 1);
    const AssemblingWait wait;
    // findKey searches by the form's number, so the UCOrder index set by LoadForms has to go
    // first.
    m_forms->setIndexName(QString());
    if (!m_forms->findKey({libraryId}))
        return QDialog::Rejected;
    newForm->fieldByName(QStringLiteral("Description"))->setValue(m_forms->fieldByName(QStringLiteral("Name"))->value());
    newForm->fieldByName(QStringLiteral("TemplateId"))->setValue(libraryId);
    newForm->fieldByName(QStringLiteral("HasWizard"))->setValue(m_forms->fieldByName(QStringLiteral("HasWizard"))->value());
    if (orv::db::Field *v = newForm->findField(QStringLiteral("Version")))
        v->setValue(m_forms->fieldByName(QStringLiteral("Version"))->value());
    CopyLibraryFormItems(claimFolderOf(newForm), newFormId, libraryId, false);
    return result;
}

int TSelectFormDlg::CreateFormByName(DataSet *newForm, int newFormId, const QString &formName)
{
    IniDataWriteInteger(claimFolderOf(newForm), QStringLiteral("FormS"), QStringLiteral("Trap-%1").arg(newFormId), 1);
    const AssemblingWait wait;
    return CopyLibraryFormByName(newForm, newFormId, formName, m_forms.get());
}

// Compares upper-cased names from the first row on, so the first of two equal names is taken. When
// it returns 2, the new row has not been touched.
int CopyLibraryFormByName(DataSet *newForm, int newFormId, const QString &formName, DataSet *libraryForms)
{
    libraryForms->setIndexName(QString());
    const QString wanted = formName.toUpper();
    bool found = false;
    for (libraryForms->first(); !libraryForms->eof(); libraryForms->next())
        if (libraryForms->fieldByName(QStringLiteral("Name"))->asString().toUpper() == wanted) {
            found = true;
            break;
        }
    if (!found)
        return 2;
    const int libraryId = libraryForms->fieldByName(QStringLiteral("Index"))->asInteger();
    newForm->fieldByName(QStringLiteral("Description"))->setValue(libraryForms->fieldByName(QStringLiteral("Name"))->value());
    newForm->fieldByName(QStringLiteral("TemplateId"))->setValue(libraryId);
    newForm->fieldByName(QStringLiteral("HasWizard"))->setValue(libraryForms->fieldByName(QStringLiteral("HasWizard"))->value());
    CopyLibraryFormItems(claimFolderOf(newForm), newFormId, libraryId, true);
    return 1;
}

int AddLibraryFormToClaim(const QString &dataRoot, const QString &claimFolder, const QString &formName)
{
    // Has to outlive the copy, because CopyLibraryFormItems finds the item table through the alias
    // and not through `dataRoot`. Declared first, it is destroyed last.
    const ScopedDataRootAlias alias(dataRoot);
    Table library(dataRoot, QStringLiteral("ZFORMS.DB"));
    library.setReadOnly(true);
    library.open();
    Table forms(claimFolder, QStringLiteral("FORM.DB"));
    forms.open();
    const int id = GetClaimFolderAutoInc(claimFolder, 9);
    forms.append();
    forms.fieldByName(QStringLiteral("UniqueTransaction"))->setValue(id);
    if (CopyLibraryFormByName(&forms, id, formName, &library) != 1) {
        // Drops the appended row, so an unknown name leaves no empty form in the claim.
        forms.cancel();
        throw orv::Exception(QStringLiteral("The form library has no form %1.").arg(formName));
    }
    forms.post();
    IniDataWriteInteger(claimFolder, QStringLiteral("FormS"), QStringLiteral("Trap-%1").arg(id), 1);
    return id;
}

void RegisterFormLibraryServices()
{
    // Starts from the present services and replaces two, so the others stay as they are. Each call
    // builds its own dialog, which holds the library tables open only while that call runs.
    ClaimViewServices services = GetClaimViewServices();
    services.selectLibraryForm = [](DataSet *row, int formId) {
        TSelectFormDlg dialog;
        return dialog.ExecuteNewForm(row, formId);
    };
    services.createFormByName = [](DataSet *row, int formId, const QString &name) {
        TSelectFormDlg dialog;
        return dialog.CreateFormByName(row, formId, name);
    };
    SetClaimViewServices(services);
}
