#pragma once
// The forms-template picker "Select Desired Form Template": the user's templates (every
// template at access level 10); OK gives the chosen template's UID.

#include "dialogs/DialogsCommon.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace orv::db {
class Table;
}
namespace orv::dataui {
class DataGrid;
class DataSource;
}

// The library's forms are plain QDialogs without meta-objects of their own: the library
// is unloaded after every call, and nothing of it may stay registered with Qt.
class TFrm_Tmpl_Select : public QDialog {
public:
    TFrm_Tmpl_Select(int userId, int accessLevel);
    ~TFrm_Tmpl_Select() override;

    // Opens the user's templates on the first one.
    void FormShow();
    // Closes the template table.
    void FormDestroy();
    // The UID of the current template; 0 when none is listed.
    int SelectedUID() const;

    QLabel *Label1;
    orv::dataui::DataGrid *DBGrid1;
    QLabel *Label2;
    QPushButton *BitBtn1;
    QPushButton *BitBtn2;
    orv::db::Table *Tbl_FrmGrp;
    orv::dataui::DataSource *DataSource1;

private:
    int m_userId;
    int m_accessLevel;
    krt::AliasPathCache m_alias;
};
