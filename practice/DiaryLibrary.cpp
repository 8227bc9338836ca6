#include "practice/DiaryLibrary.h"

#include "areas/MTCom1.h"
#include "claims/ClaimScreenSupport.h"
#include "controls/ModalRunner.h"
#include "foundation/DataRoot.h"
#include "foundation/SafeOps.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataGrid.h"
#include "platform/dataui/DataSource.h"
#include "platform/dataui/FieldLink.h"
#include "platform/db/Table.h"
#include "practice/ActivityRows.h"
#include "practice/ClaimDiary.h"
#include "practice/PracticeGrid.h"

#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScopeGuard>
#include <QVBoxLayout>

#include <cmath>

using orv::dataui::DataGrid;
using orv::dataui::DataSource;
using orv::dataui::makeColumn;
using orv::db::DataSet;
using orv::db::Table;

namespace {

constexpr int kMsgId = 999;

QString firstLineOf(DataSet *rows)
{
    return rows && !rows->isEmpty() ? FirstTextLine(rows->fieldByName(QStringLiteral("Description"))->asString())
                                    : QString();
}

std::unique_ptr<Table> openItems(const QString &table, int subIndex)
{
    auto items = std::make_unique<Table>(QLatin1String(kDataRootAlias), table);
    AbortIfFailed(SafeOpen(items.get(), kMsgId));
    FilterDiaryList(items.get(), subIndex);
    items->first();
    return items;
}

// Asks the copy question for the current item or the picked ones and copies them.
void askAndCopy(DataGrid *grid, DataSet *source, DataSet *target, int subIndex, const QString &one,
                const QString &several)
{
    if (!source || source->isEmpty())
        return;
    const QList<orv::db::Bookmark> picked = grid->gridModel()->selectedBookmarks();
    const QString question = picked.size() > 1 ? several
                                               : QStringLiteral("Add \"") + firstLineOf(source) + QStringLiteral("\" to ") +
                                                     one + QLatin1Char('?');
    if (!AnsweredYes(question))
        return;
    CopyDiaryItems(source, picked.size() > 1 ? picked : QList<orv::db::Bookmark>{}, target, subIndex);
}

DataGrid *listGrid(QWidget *owner, DataSource *source, QList<orv::dataui::GridColumn> columns)
{
    auto *grid = new DataGrid(owner);
    grid->setObjectName(QStringLiteral("DBGrid1"));
    grid->setDataSource(source);
    grid->setColumns(columns);
    grid->setShowIndicator(true);
    return grid;
}

} // namespace

void FilterDiaryList(DataSet *items, int subIndex)
{
    items->setFilterRecord([subIndex](DataSet &row) {
        return std::lround(row.fieldByName(QStringLiteral("Sub Index"))->asFloat()) == subIndex;
    });
    items->setFiltered(true);
}

void CopyDiaryItems(DataSet *source, const QList<orv::db::Bookmark> &picked, DataSet *target, int subIndex)
{
    QList<orv::db::Bookmark> rows = picked;
    if (rows.isEmpty())
        rows << source->bookmark();
    for (const orv::db::Bookmark &b : rows) {
        if (!source->bookmarkValid(b))
            continue;
        source->gotoBookmark(b);
        AbortIfFailed(SafeAppend(target, kMsgId));
        target->fieldByName(QStringLiteral("Sub Index"))->setAsInteger(subIndex);
        target->fieldByName(QStringLiteral("Start Day"))->setAsString(source->fieldByName(QStringLiteral("Start Day"))->asString());
        target->fieldByName(QStringLiteral("Number of Days"))
            ->setAsFloat(double(DiaryDays(source->fieldByName(QStringLiteral("Number of Days"))->asFloat())));
        for (const char *field : {"Description", "Comments"})
            target->fieldByName(QLatin1String(field))->setAsString(source->fieldByName(QLatin1String(field))->asString());
        AbortIfFailed(SafePost(target, kMsgId));
        AbortIfFailed(SafeEdit(target, kMsgId));
    }
    SafePost(target, kMsgId);
}

// ---------------------------------------------------------------- Diary Item Detail (stored)

TForm_DiaryD *TForm_DiaryD::CreateForGroup(QWidget *owner, int subIndex)
{
    return new TForm_DiaryD(owner, subIndex);
}

TForm_DiaryD::~TForm_DiaryD()
{
    // The controls' links let go of the source while the controls still stand.
    delete DS_Item;
}

TForm_DiaryD::TForm_DiaryD(QWidget *owner, int subIndex) : QDialog(owner), m_subIndex(subIndex)
{
    setObjectName(QStringLiteral("Form_DiaryD"));
    setWindowTitle(QStringLiteral("Diary Item Detail"));
    DS_Item = new DataSource(this);
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    CB_StartDay = new QComboBox(this);
    CB_StartDay->setObjectName(QStringLiteral("CB_StartDay"));
    for (const char *day : kDiaryStartDays)
        CB_StartDay->addItem(QLatin1String(day));
    orv::dataui::linkComboBox(CB_StartDay, DS_Item, QStringLiteral("Start Day"));
    EDays = new QLineEdit(this);
    EDays->setObjectName(QStringLiteral("EDays"));
    orv::dataui::linkLineEdit(EDays, DS_Item, QStringLiteral("Number of Days"));
    grid->addWidget(new QLabel(QStringLiteral("Start Day"), this), 0, 0);
    grid->addWidget(CB_StartDay, 0, 1);
    grid->addWidget(new QLabel(QStringLiteral("Diary Days"), this), 0, 2);
    grid->addWidget(EDays, 0, 3);
    DBMemoDescription = AddSpelledMemo(this, grid, 1, "Activity Description", "DBMemoDescription", "SB_Spell1", DS_Item,
                                       "Description", SB_Spell1);
    DBMemoComments = AddSpelledMemo(this, grid, 2, "Activity Comments", "DBMemoComments", "SB_Spell2", DS_Item,
                                    "Comments", SB_Spell2);
    layout->addLayout(grid);
    auto *buttons = new QHBoxLayout;
    BB_Done = AddScreenButton(this, buttons, "BB_Done", QStringLiteral("Done"), QStringLiteral("Accept Changes and Close"));
    BB_Cancel = AddScreenButton(this, buttons, "BB_Cancel", QStringLiteral("Cancel"), QStringLiteral("Abort Changes"));
    BB_Another = AddScreenButton(this, buttons, "BB_Another", QStringLiteral("Another"), QStringLiteral("Add Another Diary Item"));
    BB_Help = AddScreenButton(this, buttons, "BB_Help", QStringLiteral("Help"), QStringLiteral("Help"));
    layout->addLayout(buttons);
    OnClickGuarded(BB_Done, this, [this] { BB_DoneClick(); });
    OnClickGuarded(BB_Another, this, [this] { BB_AnotherClick(); });
    connect(BB_Cancel, &QPushButton::clicked, this, [this] { reject(); });
    SetScreenHelp(this, BB_Help, QStringLiteral("Claim Sgl Diary Item Detail"));
    ResizeScaled(this, 520, 340);
}

void TForm_DiaryD::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    DisableSystemClose(this);
}

void TForm_DiaryD::save()
{
    DataSet *items = DS_Item->dataSet();
    CommitFieldLinks(this);
    items->fieldByName(QStringLiteral("Sub Index"))->setAsInteger(m_subIndex);
}

void TForm_DiaryD::BB_DoneClick()
{
    m_finished = true;
    const auto close = qScopeGuard([this] { accept(); });
    save();
    SafePost(DS_Item->dataSet(), kMsgId);
}

void TForm_DiaryD::BB_AnotherClick()
{
    save();
    AbortIfFailed(SafePost(DS_Item->dataSet(), kMsgId));
    AbortIfFailed(SafeAppend(DS_Item->dataSet(), kMsgId));
}

void TForm_DiaryD::done(int result)
{
    if (!m_finished && DS_Item->dataSet())
        SafeCancel(DS_Item->dataSet(), kMsgId);
    QDialog::done(result);
}

// ---------------------------------------------------------------- Single Item List

TForm_MTDiaryS *TForm_MTDiaryS::CreateForGroup(QWidget *owner, int group)
{
    return new TForm_MTDiaryS(owner, group);
}

TForm_MTDiaryS::TForm_MTDiaryS(QWidget *owner, int group) : QDialog(owner), m_group(group)
{
    setObjectName(QStringLiteral("Form_MTDiaryS"));
    setWindowTitle(QStringLiteral("Single Item List"));
    DS_List = new DataSource(this);
    DS_Group = new DataSource(this);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    SB_Done = AddScreenButton(this, top, "SB_Done", QStringLiteral("Done"), QStringLiteral("Accept Changes and Close"));
    SB_Send = AddScreenButton(this, top, "SB_Send", QStringLiteral("Send"), QStringLiteral("Send Selected Diary Items"));
    SB_Delete = AddScreenButton(this, top, "SB_Delete", QStringLiteral("Delete"), QStringLiteral("Delete Diary Item from List"));
    SB_Edit = AddScreenButton(this, top, "SB_Edit", QStringLiteral("Edit"), QStringLiteral("Edit Diary Item on List"));
    SB_New = AddScreenButton(this, top, "SB_New", QStringLiteral("New"), QStringLiteral("New Diary Item for List"));
    top->addStretch();
    SB_Help = AddScreenButton(this, top, "SB_Help", QStringLiteral("Help"), QStringLiteral("Help"));
    layout->addLayout(top);
    DBGrid1 = listGrid(this, DS_List, {makeColumn(QStringLiteral("Description"), QStringLiteral("Description"), 66)});
    SetUpPracticeGrid(DBGrid1, this, [this] { SB_EditClick(); }, [this] { SB_DeleteClick(); }, m_rowPercent);
    layout->addWidget(DBGrid1, 1);
    connect(SB_Done, &QPushButton::clicked, this, [this] { accept(); });
    OnClickGuarded(SB_Send, this, [this] { SB_SendClick(); });
    OnClickGuarded(SB_Delete, this, [this] { SB_DeleteClick(); });
    OnClickGuarded(SB_Edit, this, [this] { SB_EditClick(); });
    OnClickGuarded(SB_New, this, [this] { SB_NewClick(); });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] {
        if (SB_Send->isVisible())
            RunGuarded([this] { SB_SendClick(); });
    });
    SetScreenHelp(this, SB_Help, QStringLiteral("Diary Single Item List"));
    ResizeScaled(this, 520, 360);
}

void TForm_MTDiaryS::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    DisableSystemClose(this);
}

void TForm_MTDiaryS::SB_SendClick()
{
    askAndCopy(DBGrid1, DS_List->dataSet(), DS_Group->dataSet(), m_group, QStringLiteral("Group"),
               QStringLiteral("Add Selected Activities to Group?"));
}

void TForm_MTDiaryS::SB_NewClick()
{
    AbortIfFailed(SafeAppend(DS_List->dataSet(), kMsgId));
    std::unique_ptr<TForm_DiaryD> detail(TForm_DiaryD::CreateForGroup(this, 0));
    detail->DS_Item->setDataSet(DS_List->dataSet());
    orv::controls::ShowModal(*detail);
}

void TForm_MTDiaryS::SB_EditClick()
{
    DataSet *list = DS_List->dataSet();
    if (!list || list->isEmpty())
        return;
    AbortIfFailed(SafeEdit(list, kMsgId));
    std::unique_ptr<TForm_DiaryD> detail(TForm_DiaryD::CreateForGroup(this, 0));
    detail->DS_Item->setDataSet(list);
    orv::controls::ShowModal(*detail);
}

void TForm_MTDiaryS::SB_DeleteClick()
{
    DeletePracticeRows(DBGrid1, firstLineOf(DS_List->dataSet()), QStringLiteral("Single Item List"));
}

// ---------------------------------------------------------------- Diary Group

TForm_DiaryG *TForm_DiaryG::CreateForGroup(QWidget *owner, int group)
{
    return new TForm_DiaryG(owner, group);
}

TForm_DiaryG::TForm_DiaryG(QWidget *owner, int group) : QDialog(owner), m_group(group)
{
    setObjectName(QStringLiteral("Form_DiaryG"));
    setWindowTitle(QStringLiteral("Diary Group"));
    DS_Group = new DataSource(this);
    DS_Items = new DataSource(this);
    Items = openItems(QStringLiteral("MTDIARYS.DB"), group);
    DS_Items->setDataSet(Items.get());
    auto *layout = new QVBoxLayout(this);
    auto *name = new QHBoxLayout;
    EName = new QLineEdit(this);
    EName->setObjectName(QStringLiteral("EName"));
    orv::dataui::linkLineEdit(EName, DS_Group, QStringLiteral("Description"));
    name->addWidget(new QLabel(QStringLiteral("Name of Group"), this));
    name->addWidget(EName, 1);
    layout->addLayout(name);
    auto *top = new QHBoxLayout;
    SB_New = AddScreenButton(this, top, "SB_New", QStringLiteral("New"), QStringLiteral("New Diary Item"));
    SB_Edit = AddScreenButton(this, top, "SB_Edit", QStringLiteral("Edit"), QStringLiteral("Edit Diary Item"));
    SB_Delete = AddScreenButton(this, top, "SB_Delete", QStringLiteral("Delete"), QStringLiteral("Delete Diary Item"));
    SB_SglAdd = AddScreenButton(this, top, "SB_SglAdd", QStringLiteral("Sgl-Add"),
                                QStringLiteral("Add Diary Item form Single Item List"));
    SB_SglSave = AddScreenButton(this, top, "SB_SglSave", QStringLiteral("Sgl-Save"),
                                 QStringLiteral("Save Diary Item to Single Item List"));
    SB_Done = AddScreenButton(this, top, "SB_Done", QStringLiteral("Done"), QStringLiteral("Accept Changes and Close"));
    top->addStretch();
    SB_Help = AddScreenButton(this, top, "SB_Help", QStringLiteral("Help"), QStringLiteral("Help"));
    layout->addLayout(top);
    auto days = makeColumn(QStringLiteral("Number of Days"), QStringLiteral("Diary Days"), 15);
    days.alignment = Qt::AlignLeft | Qt::AlignVCenter;
    DBGrid1 = listGrid(this, DS_Items,
                       {makeColumn(QStringLiteral("Description"), QStringLiteral("Description"), 35),
                        makeColumn(QStringLiteral("Start Day"), QStringLiteral("Start Day"), 15), days});
    SetUpPracticeGrid(DBGrid1, this, [this] { SB_EditClick(); }, [this] { SB_DeleteClick(); }, m_rowPercent);
    layout->addWidget(DBGrid1, 1);
    OnClickGuarded(SB_New, this, [this] { SB_NewClick(); });
    OnClickGuarded(SB_Edit, this, [this] { SB_EditClick(); });
    OnClickGuarded(SB_Delete, this, [this] { SB_DeleteClick(); });
    OnClickGuarded(SB_SglAdd, this, [this] { SB_SglAddClick(); });
    OnClickGuarded(SB_SglSave, this, [this] { SB_SglSaveClick(); });
    connect(SB_Done, &QPushButton::clicked, this, [this] { SB_DoneClick(); });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { RunGuarded([this] { SB_EditClick(); }); });
    SetScreenHelp(this, SB_Help, QStringLiteral("Diary Group"));
    ResizeScaled(this, 560, 380);
}

TForm_DiaryG::~TForm_DiaryG()
{
    SafePost(Items.get(), kMsgId);
    SafeClose(Items.get(), kMsgId);
}

void TForm_DiaryG::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    DisableSystemClose(this);
    EName->setFocus();
}

void TForm_DiaryG::openDetail()
{
    std::unique_ptr<TForm_DiaryD> detail(TForm_DiaryD::CreateForGroup(this, m_group));
    detail->DS_Item->setDataSet(Items.get());
    orv::controls::ShowModal(*detail);
}

void TForm_DiaryG::SB_NewClick()
{
    AbortIfFailed(SafeAppend(Items.get(), kMsgId));
    openDetail();
}

void TForm_DiaryG::SB_EditClick()
{
    if (Items->isEmpty())
        return;
    AbortIfFailed(SafeEdit(Items.get(), kMsgId));
    openDetail();
}

void TForm_DiaryG::SB_DeleteClick()
{
    DeletePracticeRows(DBGrid1, firstLineOf(Items.get()), QStringLiteral("Group"));
}

void TForm_DiaryG::SB_SglAddClick()
{
    std::unique_ptr<TForm_MTDiaryS> list(TForm_MTDiaryS::CreateForGroup(this, m_group));
    std::unique_ptr<Table> single = openItems(QStringLiteral("MTDIARYS.DB"), 0);
    list->DS_List->setDataSet(single.get());
    list->DS_Group->setDataSet(Items.get());
    orv::controls::ShowModal(*list);
    list.reset();
    SafeClose(single.get(), kMsgId);
}

void TForm_DiaryG::SB_SglSaveClick()
{
    std::unique_ptr<Table> single = openItems(QStringLiteral("MTDIARYS.DB"), 0);
    SafeCloseScope closing(single.get());
    askAndCopy(DBGrid1, Items.get(), single.get(), 0, QStringLiteral("AutoDiary"),
               QStringLiteral("Add Selected Activities to AutoDairy?"));
}

void TForm_DiaryG::SB_DoneClick()
{
    if (DS_Group->dataSet()) {
        CommitFieldLinks(this);
        SafePost(DS_Group->dataSet(), kMsgId);
    }
    accept();
}

// ---------------------------------------------------------------- Maintain Diary Groups

TForm_MTDiaryM *TForm_MTDiaryM::CreateWithTables(QWidget *owner, const QString &groupTable, const QString &itemTable)
{
    return new TForm_MTDiaryM(owner, groupTable, itemTable);
}

TForm_MTDiaryM::TForm_MTDiaryM(QWidget *owner, const QString &groupTable, const QString &itemTable)
    : QDialog(owner), m_itemTable(itemTable)
{
    setObjectName(QStringLiteral("Form_MTDiaryM"));
    setWindowTitle(QStringLiteral("Maintain Diary Groups"));
    Groups = std::make_unique<Table>(QLatin1String(kDataRootAlias), groupTable);
    AbortIfFailed(SafeOpen(Groups.get(), kMsgId));
    DS_Groups = new DataSource(Groups.get(), this);
    auto *layout = new QVBoxLayout(this);
    auto *top = new QHBoxLayout;
    SB_New = AddScreenButton(this, top, "SB_New", QStringLiteral("New"), QStringLiteral("New Diary Group"));
    SB_Edit = AddScreenButton(this, top, "SB_Edit", QStringLiteral("Edit"), QStringLiteral("Edit Diary Group"));
    SB_Delete = AddScreenButton(this, top, "SB_Delete", QStringLiteral("Delete"), QStringLiteral("Delete Diary Group"));
    SB_Done = AddScreenButton(this, top, "SB_Done", QStringLiteral("Done"), QStringLiteral("Accept Changes and Close"));
    top->addStretch();
    SB_Help = AddScreenButton(this, top, "SB_Help", QStringLiteral("Help"), QStringLiteral("Help"));
    layout->addLayout(top);
    DBGrid1 = listGrid(this, DS_Groups, {makeColumn(QStringLiteral("Description"), QStringLiteral("Description"), 67)});
    SetUpPracticeGrid(DBGrid1, this, [this] { SB_EditClick(); }, [this] { SB_DeleteClick(); }, m_rowPercent);
    // The group name can be edited in place.
    DBGrid1->setReadOnly(false);
    DBGrid1->setCellColorHook({});
    layout->addWidget(DBGrid1, 1);
    OnClickGuarded(SB_New, this, [this] { SB_NewClick(); });
    OnClickGuarded(SB_Edit, this, [this] { SB_EditClick(); });
    OnClickGuarded(SB_Delete, this, [this] { SB_DeleteClick(); });
    connect(SB_Done, &QPushButton::clicked, this, [this] { accept(); });
    connect(DBGrid1, &QAbstractItemView::doubleClicked, this, [this] { RunGuarded([this] { SB_EditClick(); }); });
    SetScreenHelp(this, SB_Help, QStringLiteral("Diary Groups Maintain"));
    ResizeScaled(this, 520, 360);
}

TForm_MTDiaryM::~TForm_MTDiaryM()
{
    SafePost(Groups.get(), kMsgId);
    SafeClose(Groups.get(), kMsgId);
}

void TForm_MTDiaryM::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    DisableSystemClose(this);
}

void TForm_MTDiaryM::openGroup()
{
    const int group = Groups->fieldByName(QStringLiteral("Sub Index"))->asInteger();
    std::unique_ptr<TForm_DiaryG> form(TForm_DiaryG::CreateForGroup(this, group));
    form->DS_Group->setDataSet(Groups.get());
    orv::controls::ShowModal(*form);
}

void TForm_MTDiaryM::SB_NewClick()
{
    AbortIfFailed(SafeAppend(Groups.get(), kMsgId));
    AbortIfFailed(SafePost(Groups.get(), kMsgId));
    AbortIfFailed(SafeEdit(Groups.get(), kMsgId));
    openGroup();
}

void TForm_MTDiaryM::SB_EditClick()
{
    if (Groups->isEmpty())
        return;
    AbortIfFailed(SafeEdit(Groups.get(), kMsgId));
    openGroup();
}

void TForm_MTDiaryM::SB_DeleteClick()
{
    DeletePracticeRows(DBGrid1, firstLineOf(Groups.get()), QStringLiteral("Group List"),
                       QStringLiteral("Delete selected Groups from list?"),
                       [this] { Deletesub(Groups->fieldByName(QStringLiteral("Sub Index"))->asInteger()); });
}

void TForm_MTDiaryM::Deletesub(int group)
{
    std::unique_ptr<Table> items = openItems(m_itemTable, group);
    SafeCloseScope closing(items.get());
    while (!items->isEmpty()) {
        items->first();
        AbortIfFailed(SafeDelete(items.get(), kMsgId));
    }
}

void ShowDiaryGroups(QWidget *owner)
{
    std::unique_ptr<TForm_MTDiaryM> form(
        TForm_MTDiaryM::CreateWithTables(owner, QStringLiteral("mtdiaryl.db"), QStringLiteral("mtdiarys.db")));
    orv::controls::ShowModal(*form);
}
