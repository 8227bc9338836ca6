#pragma once
// What the three dialogs of the library share: the texts they make, the folder of the
// data root's alias, the user filter of the template table, and the showing of errors.
//
// The programs unload the library after every call, while they may keep a text they were
// given (a message that was shown, a name given to the table engine). Every text made here
// therefore lives on the heap, never in the library's own read-only data as a
// QStringLiteral would; Txt() makes such a text.

#include "platform/core/Errors.h"

#include <QString>

class QLabel;
class QPushButton;
class QWidget;

namespace orv::db {
class Table;
}
namespace orv::dataui {
class DataGrid;
class DataSource;
}

namespace krt {

inline QString Txt(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

// The alias of the data root, where every table and file of the library lives.
inline QString DataRootAlias()
{
    return Txt("DUZURIRIVAD");
}

// The folder of an alias as the program's table engine knows it, as it is (file names keep
// their case); empty when the alias is unknown, so that the tables are then looked for in
// the current folder. The last name asked and its folder are kept.
class AliasPathCache {
public:
    QString GetAliasPath(const QString &aliasName);

private:
    QString m_name;
    QString m_path;
};

// The templates a user sees: at access level 10 every template, below it only his own.
void ApplyUserFilter(orv::db::Table &templates, int userId, int accessLevel);
// Points the template table at "Form_TmplGrp.db" in `folder`, applies the user filter,
// opens it and goes to the first template.
void OpenTemplates(orv::db::Table &templates, const QString &folder, int userId, int accessLevel);
// The grid of template names of both template dialogs (`DBGrid1`: the `Name` column,
// whole rows selected, nothing edited in place).
orv::dataui::DataGrid *MakeTemplateGrid(orv::dataui::DataSource *source, QWidget *parent);
// A button with its caption and hint.
QPushButton *MakeButton(const char *objectName, const char *caption, const char *hint, QWidget *parent);
// A label in bold.
QLabel *MakeBoldLabel(const QString &objectName, const QString &text, QWidget *parent);

// Shows a failure's message as an error (nothing for the silent abort).
void ShowFailure(const orv::Exception &failure);

// Runs one step of a dialog; a failure of the table engine or of a file is shown and the
// dialog stays open. Returns false when the step failed.
template <typename Step> bool Guarded(Step &&step)
{
    try {
        step();
        return true;
    } catch (const orv::Exception &failure) {
        ShowFailure(failure);
        return false;
    }
}

} // namespace krt
