/*
 * Finds alias folders, opens the template table for one user, builds the dialogs' common widgets
 * and reports failures. OpenTemplates sets the folder, table name and filter before it opens the
 * table, so the first record it goes to is already one the user may see. The widgets belong to the
 * parent passed in.
 */
#include "dialogs/DialogsCommon.h"

#include "platform/core/MessageService.h"
#include "platform/dataui/DataGrid.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>

namespace krt {

// The name is compared in upper case, so spellings that differ only in case share the kept folder.
// The null test stops an unused cache from matching an empty name, because QString treats null and
// empty as equal.
QString AliasPathCache::GetAliasPath(const QString &aliasName)
{
    const QString upper = aliasName.toUpper();
    if (!m_name.isNull() && m_name == upper)
        return m_path;
    m_name = upper;
    m_path = orv::db::Session::instance().aliasPath(aliasName);
    return m_path;
}

void ApplyUserFilter(orv::db::Table &templates, int userId, int accessLevel)
{
    templates.setFiltered(false);
    templates.setFilter(QString());
    // Every level other than 10 is filtered, higher ones included; user 7 gets "(UserID =7)".
    if (accessLevel != 10) {
        templates.setFilter(Txt("(UserID =") + QString::number(userId) + Txt(")"));
        templates.setFiltered(true);
    }
}

void OpenTemplates(orv::db::Table &templates, const QString &folder, int userId, int accessLevel)
{
    templates.setDatabaseName(folder);
    templates.setTableName(Txt("Form_TmplGrp.db"));
    ApplyUserFilter(templates, userId, accessLevel);
    templates.open();
    templates.first();
}

orv::dataui::DataGrid *MakeTemplateGrid(orv::dataui::DataSource *source, QWidget *parent)
{
    auto *grid = new orv::dataui::DataGrid(parent);
    grid->setObjectName(Txt("DBGrid1"));
    grid->setReadOnly(true);
    grid->setRowSelect(true);
    grid->setTitleClickSorts(false);
    grid->setDataSource(source);
    orv::dataui::GridColumn name;
    name.fieldName = Txt("Name");
    name.title = Txt("Name");
    grid->setColumns({name});
    grid->horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    // The only column is also the last, so it fills the grid's width.
    grid->horizontalHeader()->setStretchLastSection(true);
    return grid;
}

QPushButton *MakeButton(const char *objectName, const char *caption, const char *hint, QWidget *parent)
{
    auto *button = new QPushButton(Txt(caption), parent);
    button->setObjectName(Txt(objectName));
    button->setToolTip(Txt(hint));
    return button;
}

QLabel *MakeBoldLabel(const QString &objectName, const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(objectName);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    return label;
}

void ShowFailure(const orv::Exception &failure)
{
    if (!failure.isSilent())
        orv::Messages().messageDlg(failure.message(), orv::MsgDlgType::Error, orv::mbOK);
}

} // namespace krt
