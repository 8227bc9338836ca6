/*
 * Runs the template editor on four tables: the templates and their item rows, which it writes, and
 * the form groups and forms, which it only reads to build the tree. FormShow opens them, fills the
 * tree once and then hooks the template table's scroll, so that moving to another row refilters
 * the items and redoes the ticks. Ticks live in the tree alone until Save or Save As turns them
 * into item rows. m_followTemplates holds the hook off while templates are added, deleted or
 * closed, and the writes run under krt::Guarded.
 */
#include "dialogs/Form_Template_Create.h"

#include "foundation/WindowRoutines.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataGrid.h"
#include "platform/dataui/DataSource.h"
#include "platform/db/Table.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using krt::Txt;

namespace {

// The tag of a tree node: a group's GroupIndex, a form's Index.
constexpr int kTagRole = Qt::UserRole;

int tagOf(const QTreeWidgetItem *node)
{
    return node->data(0, kTagRole).toInt();
}

// Ticks are kept as plain integers: a Qt::CheckState in a QVariant would register that
// type with Qt from this library, which could then never be unloaded.
bool isTicked(const QTreeWidgetItem *form)
{
    return form->data(0, Qt::CheckStateRole).toInt() == Qt::Checked;
}

void setTicked(QTreeWidgetItem *form, bool ticked)
{
    form->setData(0, Qt::CheckStateRole, int(ticked ? Qt::Checked : Qt::Unchecked));
}

} // namespace

TFrm_Tmpl_Create::TFrm_Tmpl_Create(int userId, int accessLevel)
    : QDialog(nullptr), m_userId(userId), m_accessLevel(accessLevel)
{
    setObjectName(Txt("Frm_Tmpl_Create"));
    setWindowTitle(Txt("Orvane Forms Templates"));
    ResizeScaled(this, 640, 460);

    Tbl_FrmGrp = new orv::db::Table(this);
    Tbl_FrmGrp->setObjectName(Txt("Tbl_FrmGrp"));
    Tbl_FrmItm = new orv::db::Table(this);
    Tbl_FrmItm->setObjectName(Txt("Tbl_FrmItm"));
    Tbl_ZFormGrp = new orv::db::Table(this);
    Tbl_ZFormGrp->setObjectName(Txt("Tbl_ZFormGrp"));
    Tbl_ZForms = new orv::db::Table(this);
    Tbl_ZForms->setObjectName(Txt("Tbl_ZForms"));
    DataSource1 = new orv::dataui::DataSource(Tbl_FrmGrp, this);

    Label1 = krt::MakeBoldLabel(Txt("Label1"), Txt("Template Names :"), this);
    Label2 = krt::MakeBoldLabel(Txt("Label2"), Txt("Template Items :"), this);
    DBGrid1 = krt::MakeTemplateGrid(DataSource1, this);

    ElTree1 = new QTreeWidget(this);
    ElTree1->setObjectName(Txt("ElTree1"));
    ElTree1->setColumnCount(1);
    ElTree1->setHeaderLabels({Txt("Form Groups")});

    Btn_Delete = krt::MakeButton("Btn_Delete", "Delete", "Delete Template Group", this);
    Btn_Rename = krt::MakeButton("Btn_Rename", "Rename", "Rename Tempalte Group", this);
    Btn_Save = krt::MakeButton("Btn_Save", "Save", "Save Current Template Selections", this);
    Btn_SaveAs = krt::MakeButton("Btn_SaveAs", "Save As", "Save Currently Selected Forms as a new Template", this);
    Btn_Done = krt::MakeButton("Btn_Done", "Done", "Exit Dialog", this);
    connect(Btn_Delete, &QPushButton::clicked, this, [this] { Btn_DeleteClick(); });
    connect(Btn_Rename, &QPushButton::clicked, this, [this] { Btn_RenameClick(); });
    connect(Btn_Save, &QPushButton::clicked, this, [this] { Btn_SaveClick(); });
    connect(Btn_SaveAs, &QPushButton::clicked, this, [this] { Btn_SaveAsClick(); });
    connect(Btn_Done, &QPushButton::clicked, this, [this] { Btn_DoneClick(); });

    auto *buttons = new QHBoxLayout;
    for (QPushButton *button : {Btn_Delete, Btn_Rename, Btn_Save, Btn_SaveAs})
        buttons->addWidget(button);
    buttons->addStretch();
    buttons->addWidget(Btn_Done);
    auto *lists = new QGridLayout;
    lists->addWidget(Label1, 0, 0);
    lists->addWidget(Label2, 0, 1);
    lists->addWidget(DBGrid1, 1, 0);
    lists->addWidget(ElTree1, 1, 1);
    lists->setColumnStretch(0, 2);
    lists->setColumnStretch(1, 3);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addLayout(buttons);
}

// FormClose may already have run through done(); its active() test makes the second call do
// nothing. A failure is swallowed because an exception must not leave a destructor.
TFrm_Tmpl_Create::~TFrm_Tmpl_Create()
{
    orv::IgnoringFailures([&] { FormClose(); });
}

// Call this before the dialog is shown. The templates are opened before the hook is set, so the
// first template's items and ticks are set up by hand at the end. A failure on the way skips the
// remaining steps, so m_followTemplates then stays false.
void TFrm_Tmpl_Create::FormShow()
{
    krt::Guarded([&] {
        const QString folder = m_alias.GetAliasPath(krt::DataRootAlias());
        Tbl_FrmItm->setDatabaseName(folder);
        Tbl_FrmItm->setTableName(Txt("Form_TmplItm.db"));
        krt::OpenTemplates(*Tbl_FrmGrp, folder, m_userId, m_accessLevel);
        Tbl_FrmItm->open();

        Tbl_ZFormGrp->setDatabaseName(folder);
        Tbl_ZFormGrp->setTableName(Txt("ZFORMGRP.DB"));
        Tbl_ZForms->setDatabaseName(folder);
        Tbl_ZForms->setTableName(Txt("ZFORMS.DB"));
        Tbl_ZFormGrp->open();
        Tbl_ZForms->open();
        FillFormTree();

        Tbl_FrmGrp->afterScroll = [this](orv::db::DataSet &) {
            // The flag is tested at each scroll, so the handlers can silence the hook for a while
            // without removing it.
            if (m_followTemplates)
                Tbl_FrmGrpAfterScroll();
        };
        m_followTemplates = true;
        showItemsOf(currentTemplate());
        CheckTemplateForms();
    });
    // Outside the guarded block, so it also runs after a failure, on whatever part of the tree was
    // built.
    ElTree1->expandAll();
}

void TFrm_Tmpl_Create::FormClose()
{
    // Cleared before the tables close, so that no scroll during closing starts a refill from
    // tables that are already shut.
    m_followTemplates = false;
    for (orv::db::Table *table : {Tbl_FrmGrp, Tbl_FrmItm, Tbl_ZFormGrp, Tbl_ZForms})
        if (table->active())
            table->close();
}

// QDialog ends accept() and reject() here, so the tables are closed whichever way the dialog is
// left.
void TFrm_Tmpl_Create::done(int result)
{
    krt::Guarded([&] { FormClose(); });
    QDialog::done(result);
}

// Walks the groups in table order and, for each, narrows the forms table to that group. Both
// tables must be open. The nodes are built once, and later steps change only their ticks.
void TFrm_Tmpl_Create::FillFormTree()
{
    ElTree1->clear();
    Tbl_ZFormGrp->first();
    while (!Tbl_ZFormGrp->eof()) {
        if (Tbl_ZFormGrp->fieldByName(Txt("GroupKey"))->asInteger() >= 0) {
            auto *group = new QTreeWidgetItem(ElTree1, {Tbl_ZFormGrp->fieldByName(Txt("GroupName"))->asString()});
            const int groupIndex = Tbl_ZFormGrp->fieldByName(Txt("GroupIndex"))->asInteger();
            group->setData(0, kTagRole, groupIndex);
            // A group with GroupIndex 3 gives the filter "Group = 3". The link is GroupIndex;
            // GroupKey only decides whether the group is shown.
            Tbl_ZForms->setFilter(Txt("Group = ") + QString::number(groupIndex));
            Tbl_ZForms->setFiltered(true);
            Tbl_ZForms->first();
            while (!Tbl_ZForms->eof()) {
                auto *form = new QTreeWidgetItem(group, {Tbl_ZForms->fieldByName(Txt("Name"))->asString()});
                form->setData(0, kTagRole, Tbl_ZForms->fieldByName(Txt("Index"))->asInteger());
                form->setFlags(form->flags() | Qt::ItemIsUserCheckable);
                // A box is drawn only for a node that has a check state. Group nodes are never
                // given one, so they cannot be ticked.
                setTicked(form, false);
                Tbl_ZForms->next();
            }
        }
        Tbl_ZFormGrp->next();
    }
    Tbl_ZForms->setFiltered(false);
    Tbl_ZForms->setFilter(QString());
}

QList<QTreeWidgetItem *> TFrm_Tmpl_Create::formNodes() const
{
    // Only the nodes under a group are forms: a group without forms is no form, even
    // though it has no children, so that its GroupIndex is never taken for a form's Index.
    QList<QTreeWidgetItem *> forms;
    for (int g = 0; g < ElTree1->topLevelItemCount(); ++g) {
        QTreeWidgetItem *group = ElTree1->topLevelItem(g);
        for (int f = 0; f < group->childCount(); ++f)
            forms << group->child(f);
    }
    return forms;
}

// Works on the item rows that showItemsOf lets through, so the filter must be set first. All ticks
// are cleared before the rows are read, which also drops ticks that were not saved.
void TFrm_Tmpl_Create::CheckTemplateForms()
{
    const QList<QTreeWidgetItem *> forms = formNodes();
    for (QTreeWidgetItem *form : forms)
        setTicked(form, false);
    if (!Tbl_FrmItm->active())
        return;
    Tbl_FrmItm->first();
    while (!Tbl_FrmItm->eof()) {
        const int formId = Tbl_FrmItm->fieldByName(Txt("Form_ID"))->asInteger();
        // Only Form_ID is compared; the row's Form_Group plays no part. An item whose form has no
        // node, such as one in a group with a negative GroupKey, matches nothing and is passed
        // over.
        const auto first = std::find_if(forms.begin(), forms.end(),
                                        [formId](const QTreeWidgetItem *form) { return tagOf(form) == formId; });
        if (first != forms.end())
            setTicked(*first, true);
        Tbl_FrmItm->next();
    }
}

void TFrm_Tmpl_Create::Tbl_FrmGrpAfterScroll()
{
    krt::Guarded([&] {
        const int uid = currentTemplate();
        // With no current template the item filter stays as it was. After the last listed template
        // is deleted it still names that template, whose items are gone, so the tree ends up
        // unticked.
        if (uid >= 0)
            showItemsOf(uid);
        CheckTemplateForms();
    });
}

// Gives -1 also when the table is closed or the UID is null, so callers need only test for a
// negative number.
int TFrm_Tmpl_Create::currentTemplate()
{
    if (!Tbl_FrmGrp->active() || Tbl_FrmGrp->isEmpty())
        return -1;
    const orv::db::Field *uid = Tbl_FrmGrp->fieldByName(Txt("UID"));
    return uid->isNull() ? -1 : uid->asInteger();
}

// The row predicate and the filter text are two separate limits, so each branch clears the other
// one; a reject-all predicate left in place would hide the items of the next template. For uid 4
// the text is "(Form_Template_GID = 4)".
void TFrm_Tmpl_Create::showItemsOf(int uid)
{
    if (uid < 0) {
        Tbl_FrmItm->setFilterRecord([](orv::db::DataSet &) { return false; });
        Tbl_FrmItm->setFilter(QString());
    } else {
        Tbl_FrmItm->setFilterRecord({});
        Tbl_FrmItm->setFilter(Txt("(Form_Template_GID = ") + QString::number(uid) + Txt(")"));
    }
    Tbl_FrmItm->setFiltered(true);
    Tbl_FrmItm->first();
}

bool TFrm_Tmpl_Create::anyFormTicked() const
{
    const QList<QTreeWidgetItem *> forms = formNodes();
    if (std::any_of(forms.begin(), forms.end(), isTicked))
        return true;
    orv::Messages().messageDlg(Txt("You must select one or more Forms.\r\n\r\nPlease check one or more Forms for this "
                                   "Template."),
                               orv::MsgDlgType::Confirmation, orv::mbOK);
    return false;
}

// The loop ends when no row passes the filter, so the filter must be set first: without it the
// items of every template would go. It stays on uid afterwards.
void TFrm_Tmpl_Create::deleteItemsOf(int uid)
{
    showItemsOf(uid);
    while (!Tbl_FrmItm->isEmpty())
        Tbl_FrmItm->deleteRecord();
}

void TFrm_Tmpl_Create::appendTickedItems(int uid)
{
    for (int g = 0; g < ElTree1->topLevelItemCount(); ++g) {
        QTreeWidgetItem *group = ElTree1->topLevelItem(g);
        for (int f = 0; f < group->childCount(); ++f) {
            QTreeWidgetItem *form = group->child(f);
            if (!isTicked(form))
                continue;
            Tbl_FrmItm->append();
            Tbl_FrmItm->fieldByName(Txt("Form_Template_GID"))->setAsInteger(uid);
            Tbl_FrmItm->fieldByName(Txt("Form_Group"))->setAsInteger(tagOf(group));
            Tbl_FrmItm->fieldByName(Txt("Form_ID"))->setAsInteger(tagOf(form));
            Tbl_FrmItm->post();
        }
    }
}

// An accepted but empty name still returns true, and the callers store it as it is.
bool TFrm_Tmpl_Create::askTemplateName(QString &name)
{
    name.clear();
    return orv::Messages().inputQuery(Txt("Template Name"), Txt("Please enter the new template Name:"), name);
}

void TFrm_Tmpl_Create::Btn_SaveClick()
{
    if (!anyFormTicked())
        return;
    krt::Guarded([&] {
        const int uid = currentTemplate();
        if (uid < 0)
            return;
        // The old rows go first and every ticked form is then appended anew, so no comparison of
        // old and new ticks is needed and no form is stored twice.
        deleteItemsOf(uid);
        appendTickedItems(uid);
    });
}

void TFrm_Tmpl_Create::Btn_SaveAsClick()
{
    if (!anyFormTicked())
        return;
    QString name;
    if (!askTemplateName(name))
        return;
    // The new row becomes current, and following it would run CheckTemplateForms, which clears the
    // very ticks that are about to be saved.
    m_followTemplates = false;
    krt::Guarded([&] {
        try {
            Tbl_FrmGrp->append();
            Tbl_FrmGrp->fieldByName(Txt("Name"))->setAsString(name);
            Tbl_FrmGrp->fieldByName(Txt("UserID"))->setAsInteger(m_userId);
            Tbl_FrmGrp->fieldByName(Txt("KRT_Template"))->setAsBoolean(false);
            Tbl_FrmGrp->post();
        } catch (...) {
            // Drops the half-made row so the table does not stay in insert mode. A failure of
            // cancel itself is ignored, so that the first error is the one passed on.
            orv::IgnoringFailures([&] { Tbl_FrmGrp->cancel(); });
            throw;
        }
        // The UID is not set here; it is read after the post, when the row has its own.
        const int uid = Tbl_FrmGrp->fieldByName(Txt("UID"))->asInteger();
        // The hook is off, so the item filter must be moved to the new template by hand.
        showItemsOf(uid);
        appendTickedItems(uid);
    });
    m_followTemplates = true;
}

void TFrm_Tmpl_Create::Btn_RenameClick()
{
    if (currentTemplate() < 0)
        return;
    QString name;
    if (!askTemplateName(name))
        return;
    krt::Guarded([&] {
        try {
            Tbl_FrmGrp->edit();
            Tbl_FrmGrp->fieldByName(Txt("Name"))->setAsString(name);
            Tbl_FrmGrp->post();
        } catch (...) {
            orv::IgnoringFailures([&] { Tbl_FrmGrp->cancel(); });
            throw;
        }
    });
}

void TFrm_Tmpl_Create::Btn_DeleteClick()
{
    const int uid = currentTemplate();
    if (uid < 0)
        return;
    const QString question = Txt("Are you sure you want to delete the \r\n\"")
        + Tbl_FrmGrp->fieldByName(Txt("Name"))->asString() + Txt("\" template?");
    // Any answer but Yes leaves the template alone.
    if (orv::Messages().messageDlg(question, orv::MsgDlgType::Confirmation, orv::mbYes | orv::mbNo) != orv::mrYes)
        return;
    m_followTemplates = false;
    krt::Guarded([&] {
        // Items go before their template: if this step fails, the template row is still there and
        // no items are left without one.
        deleteItemsOf(uid);
        Tbl_FrmGrp->deleteRecord();
    });
    m_followTemplates = true;
    // Brings the items and ticks in line with the row that is current now, since the hook was off
    // during the deletion.
    Tbl_FrmGrpAfterScroll();
}

void TFrm_Tmpl_Create::Btn_DoneClick()
{
    accept();
}
