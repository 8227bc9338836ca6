#pragma once
// The report template editor ("Reporter Templates", Maintain > "Template Reports..."): the
// installation's templates of RPTTMPL2.DB created, opened, renamed, deleted, imported,
// exported and edited with the word-processor surface of the claim's reports, and printed
// with the current claim's data.

#include "foundation/OrvaneReportForm.h"
#include "platform/richtext/RichDocument.h"
#include "reports/MergeFields.h"

#include <memory>

class QAction;
class QCheckBox;
class QComboBox;
class QLabel;
class QMenuBar;
class QPushButton;
class TFormulaPanel;

namespace orv::db {
class Table;
}
namespace orv::richtext {
class RichTextEditor;
}

class TTemplateForm01 : public TOrvaneReportForm, public TMergeFieldEditor {
    Q_OBJECT
public:
    explicit TTemplateForm01(QWidget *owner);
    ~TTemplateForm01() override;
    // The editor as its own window, freed when it closes.
    static TTemplateForm01 *CreateEditor(QWidget *owner);

    // Prints the template with the current claim: placeholders for the fields, the
    // template variant of the standard header when the template asks for it, the form
    // footer; the stored template stays as it is.
    void PrintDocument() override;

    // Inserts a template of that name and group with the user's default page and edits it;
    // nothing for an empty name.
    void CreateTemplate(const QString &name, int groupIndex);

    bool hasTemplate() const { return m_hasTemplate; }
    orv::db::Table *templateTable() const { return m_templates.get(); }
    orv::richtext::RichDocument &document() { return m_document; }

    // Controls.
    orv::richtext::RichTextEditor *DBWP1 = nullptr;
    QCheckBox *InsHeaderBox = nullptr;
    QLabel *TemplateTitle = nullptr;
    QPushButton *DeleteBtn = nullptr;
    QComboBox *ZoomBox = nullptr;
    TFormulaPanel *FormulaPanel = nullptr;
    QMenuBar *MainMenu = nullptr;
    QAction *Delete1 = nullptr;
    QAction *UndoEnabled1 = nullptr;

public slots:
    void NewClick();
    void OpenClick();
    void RenameClick();
    void DeleteClick();
    void ImportClick();
    void ExportClick();
    void SaveCurrentEditsClick();
    void InsertGraphicClick();
    void PageLayoutClick();
    void InsertMergeFieldClick();
    void InsHeaderClick(bool checked);
    void HelpClick();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void InsertMergeFieldAtCaret(const QString &fieldName, const QString &displayedText) override;

private:
    void buildScreen();
    void buildMenus();
    // The opening dialogs of the first show; false when the user cancelled.
    bool chooseAtOpening();
    // After a template became current: its document, name, header box and Delete.
    void templateOpened();
    // Writes the document into `Contents` when changed, posts and edits again.
    void storeDocument();
    // Shrinks the editor out of sight and closes it from a queued call.
    void closeUnseen();
    // Posts and closes the table on closing; false when the post or close failed.
    bool closeTable();
    QString templateName() const;
    int templateGroup() const;

    std::unique_ptr<orv::db::Table> m_templates;
    orv::richtext::RichDocument m_document;
    bool m_hasTemplate = false;
    bool m_opened = false;
    bool m_tableClosed = false;
};

// Opens the template editor (Maintain > "Template Reports...").
void ShowTemplateEditor(QWidget *owner);
