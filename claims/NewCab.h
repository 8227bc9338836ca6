#pragma once
// The drawer properties dialog: the current row of the drawer table (normally
// CabinetTable) with its name, the automatic numbering of new claims in the drawer, and
// the cost-database defaults that new estimates in the drawer start from. It edits the
// row's record buffer only and answers OK ("Done") or Cancel; its caller posts or
// cancels the row.

#include <QDialog>

class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QVBoxLayout;

namespace orv::db {
class DataSet;
}
namespace orv::dataui {
class DataSource;
class FieldLink;
} // namespace orv::dataui

enum class DrawerCostKind;

class TNewCab : public QDialog {
    Q_OBJECT
public:
    // Binds the dialog to the current row of `cabinet`. Reads the dialog's help topic, so
    // the data root must be set; a help table that cannot be read ends with the silent
    // abort after its message.
    explicit TNewCab(orv::db::DataSet *cabinet, QWidget *parent = nullptr);
    ~TNewCab() override;

    int HelpContext() const { return m_helpContext; }

    QLineEdit *DBEdit_BoxName;
    QCheckBox *DBCheckBox_AutoGen;
    QLineEdit *DBEdit_Prefix;
    QLineEdit *DBEdit_AutoNumber;
    QLineEdit *DBEdit_Suffix;
    QLineEdit *DBEdit_FolderCount;
    QLabel *Label_NextFile;
    QLabel *Label_Sample;
    QCheckBox *DBCheckBox_UseTemplate;
    QCheckBox *DBCheckBox_Locked;

    QGroupBox *GroupBox_Building;
    QLineEdit *DBEdit_B_DB;
    QLineEdit *DBEdit_B_GMT;
    QLineEdit *DBEdit_B_MLF;
    QLineEdit *DBEdit_B_LLF;
    QLineEdit *DBEdit_B_ELF;
    QLineEdit *DBEdit_B_BASIS;
    QCheckBox *DBCheckBox_B_UseFirst;
    QPushButton *Btn_BuildDB;
    QPushButton *Btn_BuildLF;

    QGroupBox *GroupBox_Contents;
    QLineEdit *DBEdit_C_DB;
    QLineEdit *DBEdit_C_GMT;
    QLineEdit *DBEdit_C_MLF;
    QLineEdit *DBEdit_C_LLF;
    QLineEdit *DBEdit_C_ELF;
    QLineEdit *DBEdit_C_BASIS;
    QCheckBox *DBCheckBox_C_UseFirst;
    QPushButton *Btn_UppDB;
    QPushButton *Btn_UppLF;

    QPushButton *Btn_Done;
    QPushButton *Btn_Cancel;
    QPushButton *Btn_Help;

public slots:
    void Btn_DoneClick();
    void Btn_CancelClick();
    void Btn_HelpClick();
    void Btn_BuildDBClick();
    void Btn_BuildLFClick();
    void Btn_UppDBClick();
    void Btn_UppLFClick();
    void DBCheckBox_AutoGenClick();
    void DBCheckBox_UseTemplateClick();
    // Prefix, start number or suffix changed.
    void DBEdit_SampleChange();
    void DBEdit_FolderCountChange();

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    struct CostGroup {
        QGroupBox *group;
        QLineEdit *database, *gmt;
        QPushButton *databaseButton, *factorsButton;
        QString fieldPrefix; // "B_" or "C_"
    };

    struct CostGroupTexts {
        const char *title, *groupName, *fieldPrefix; // fieldPrefix: "B_" or "C_"
        const char *databaseButton, *databaseCaption, *databaseHint;
        const char *factorsButton, *factorsCaption, *factorsHint;
    };

    QGroupBox *makeCostGroup(const CostGroupTexts &texts, QLineEdit *&database, QLineEdit *&gmt,
                             QLineEdit *&materials, QLineEdit *&labor, QLineEdit *&equipment, QLineEdit *&basis,
                             QCheckBox *&useFirst, QPushButton *&databaseButton, QPushButton *&factorsButton);
    QLineEdit *linkedEdit(const QString &name, const QString &field, const QString &hint = QString());
    QCheckBox *linkedCheckBox(const QString &name, const QString &field, const QString &caption,
                              const QString &hint = QString());
    void applyEdition(QVBoxLayout *layout);
    void applyNumberingState();
    void applyCostPreferences();
    void updateDatabaseHint(QLineEdit *box);
    void updateSample(bool widthChanged);
    // Writes what the user typed into the record buffer; throws when a field refuses it.
    void writeBoxes();
    const CostGroup &costGroup(DrawerCostKind kind) const;
    void chooseDatabase(DrawerCostKind kind);
    void setLocationFactors(DrawerCostKind kind);
    void setField(const QString &name, const QString &value);

    orv::dataui::DataSource *m_source;
    QList<orv::dataui::FieldLink *> m_links;
    CostGroup m_building{}, m_contents{};
    int m_helpContext = 0;
    // Set while the dialog is made and destroyed: the hints do not follow the boxes then.
    bool m_busy = true;
};

// Shows the drawer properties dialog modally over the current row of `cabinet`; true
// when the user left it with "Done".
bool ExecuteNewCab(orv::db::DataSet *cabinet);

// Makes the shared routines' new-drawer command (AddDrawer) show this dialog.
void RegisterDrawerPropertiesDialog();

// The main window's "Drawer Properties..." command: puts the current CabinetTable row
// into edit, shows the dialog, posts the row after "Done" and cancels the edit after
// "Cancel". True when the row was posted. A failed edit or post has shown its message
// and ends with the silent abort, the row back out of edit.
bool ShowDrawerProperties();
