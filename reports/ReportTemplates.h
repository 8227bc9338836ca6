#pragma once
// Report templates (RPTTMPL2.DB) and their groups (RPTTMPGR.DB), both in the data root:
// the "New Template" and "Open Template" dialogs, "Add Template Group" and the group
// maintenance dialog that the Maintain menu opens.

#include <QDialog>
#include <QString>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace orv::db {
class Table;
}
namespace orv::dataui {
class DataGrid;
class DataSource;
}

inline constexpr int kUserTemplatesGroup = 2;
inline constexpr int kTemplateNameLength = 24;

// The group named so holds the templates supplied with the program; none is deleted from
// the template editor.
inline const QString kStandardTemplatesGroup = QStringLiteral("Standard Templates");

// "You are trying to save or create a template report using a currently defined template
// report name. ..." (error).
void ShowDuplicateTemplateMessage();
// The name of the group of that "Group Index"; empty when there is none.
QString TemplateGroupName(int groupIndex);

// True when the template table holds a template of that group and name.
bool TemplateExists(int groupIndex, const QString &name);

// The new names of the templates of `groupIndex` when they move to "User Templates", in
// name order: a name that is free there stays; a taken one becomes the group's index, ":"
// and the name, and, when that is taken too or must be cut to fit, a numbered form
// ("7:2:Letter"); never longer than a template name may be, never equal to another.
struct TemplateMove {
    QString oldName;
    QString newName;
};
QList<TemplateMove> PlanTemplateGroupMove(int groupIndex);
// Moves every template of the group to "User Templates" by the plan above and deletes the
// group row. Table failures have shown their message and raise the silent abort.
void DeleteTemplateGroup(int groupIndex);

// "New Template": a name (24 characters) and a group that is not "Orvane Only".
class TNewTemplateDlg : public QDialog {
    Q_OBJECT
public:
    explicit TNewTemplateDlg(QWidget *parent = nullptr);
    ~TNewTemplateDlg() override;

    // Shows the dialog modally; the modal result.
    int Execute();
    // The trimmed name when the dialog ended with OK, otherwise empty.
    QString GetTemplateName() const;
    // The chosen group's "Group Index".
    int GroupIndex() const { return m_groupIndex; }
    // A proposed name, checked at once.
    void SetTemplateName(const QString &name);

    QLineEdit *TemplateNameEdit = nullptr;
    orv::dataui::DataGrid *GroupGrid = nullptr;
    QLabel *StatusLabel = nullptr;
    QPushButton *OKBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
    QPushButton *HelpBtn = nullptr;

public slots:
    void CheckName();

protected:
    void showEvent(QShowEvent *event) override;

private:
    std::unique_ptr<orv::db::Table> m_groups;
    orv::dataui::DataSource *m_source = nullptr;
    int m_groupIndex = 0;
    bool m_accepted = false;
};

// "Open Template": results 1 Open, 2 Cancel or "New Blank Form", 6 "New".
class TOpenTemplateDlg : public QDialog {
    Q_OBJECT
public:
    enum { ResultOpen = 1, ResultCancel = 2, ResultNew = 6 };
    explicit TOpenTemplateDlg(QWidget *parent = nullptr);
    ~TOpenTemplateDlg() override;

    // Shows the dialog over `target` (a template table); on Open the target is posted when
    // it is being edited, put on the chosen template and into edit. Returns the result.
    int Execute(orv::db::Table *target);
    // Hides the groups whose "Orvane Only" is true (the template editor's File Open).
    void HideOrvaneOnlyGroups();

    orv::dataui::DataGrid *GroupGrid = nullptr;
    orv::dataui::DataGrid *TemplateGrid = nullptr;
    QPushButton *OpenBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
    QPushButton *HelpBtn = nullptr;
    QPushButton *NewBtn = nullptr;
    QPushButton *NewBlankBtn = nullptr;

    // The chosen template's group and name after Open.
    int ChosenGroup() const { return m_group; }
    QString ChosenName() const { return m_name; }

public slots:
    void GroupChanged();
    void OpenBtnClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<orv::db::Table> m_groups, m_templates;
    orv::dataui::DataSource *m_groupSource = nullptr;
    orv::dataui::DataSource *m_templateSource = nullptr;
    int m_group = 0;
    QString m_name;
};

// "Add Template Group".
class TAddTemplateGroupDlg : public QDialog {
    Q_OBJECT
public:
    explicit TAddTemplateGroupDlg(QWidget *parent = nullptr);
    ~TAddTemplateGroupDlg() override;

    QLineEdit *GroupNameEdit = nullptr;
    QLabel *StatusLabel = nullptr;
    QPushButton *DoneBtn = nullptr;
    QPushButton *CancelBtn = nullptr;
    QPushButton *HelpBtn = nullptr;

public slots:
    void CheckName();
    void DoneBtnClick();

private:
    std::unique_ptr<orv::db::Table> m_groups;
};

// "Report Template Group Maintenance".
class TTemplateGroupsDlg : public QDialog {
    Q_OBJECT
public:
    explicit TTemplateGroupsDlg(QWidget *parent = nullptr);
    ~TTemplateGroupsDlg() override;

    orv::dataui::DataGrid *GroupGrid = nullptr;
    QPushButton *DoneBtn = nullptr;
    QPushButton *HelpBtn = nullptr;
    QPushButton *AddBtn = nullptr;
    QPushButton *DeleteBtn = nullptr;

public slots:
    void GroupChanged();
    void AddBtnClick();
    void DeleteBtnClick();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::unique_ptr<orv::db::Table> m_groups;
    orv::dataui::DataSource *m_source = nullptr;
};

// Adds the sample letter template of a new data root to "User Templates" (unless a
// template of that name is there): a letter with the claim's file, policy and loss date.
void AddSampleReportTemplate(const QString &dataRoot);

// Shows "Report Template Group Maintenance" (Maintain > "Template Reports Groups...").
void ShowTemplateGroups(QWidget *parent = nullptr);
// Shows "Add Template Group".
void ShowAddTemplateGroup(QWidget *parent = nullptr);
