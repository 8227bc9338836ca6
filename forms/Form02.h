#pragma once
// The render engine of a fill-in form: it builds the form's item tree, prints it into a
// report kept in memory, shows that report in the caller's scroll area (FilePreview1)
// with the blue boxes of the editable fields over it, opens the field editor for a click
// in a box, zooms, and prints or exports the form through the report system. It is never
// shown itself.

#include "forms/DrawClas.h"
#include "forms/Interp2.h"
#include "platform/report/ReportCanvas.h"

#include <QObject>
#include <QPointer>
#include <QHash>
#include <QSet>

#include <functional>
#include <memory>

class QAction;
class QLabel;
class QMenu;
class QScrollArea;
class TDBReportSystem;
namespace orv::db {
class Table;
}
namespace orv::report {
class ReportPreview;
}

namespace orv::forms {

// The field editor, which a later part of the forms builds: edits the answers of item
// `itemIndex` of form `formId` in the claim folder; true when it saved a change. Nothing
// registered: a click in a field box does nothing.
using FormFieldEditor = std::function<bool(const QString &folder, int formId, int itemIndex)>;
void SetFormFieldEditor(FormFieldEditor editor);

// Name lookups nested deeper than this count as not found.
inline constexpr int kMaxLookupDepth = 32;

class TFormProcessForm : public QObject {
    Q_OBJECT
public:
    // The engine with its preview in `scrollBox`; it becomes the current engine.
    static TFormProcessForm *CreateWithPreview(QObject *owner, QScrollArea *scrollBox);
    ~TFormProcessForm() override;

    // Points both tables at the claim folder and opens them.
    void OpenFormTables(const QString &claimFolder);
    // -1 as the current form when FORM.DB has no such form.
    void SelectForm(int formId);
    int CurrentFormId() const { return m_formId; }
    void RefreshForm();

    QScrollArea *GetScrollBox() const;
    double GetFullPageZoom() const;
    double GetPageWidthZoom() const;
    double GetZoom() const;
    void SetZoom(double percent);
    // The report system for the signed-on user: print, preview, export or queue.
    void PrintForm();
    void LookupDynamicText(QString &value, bool &found, const QString &name);
    void SetStatus(const QString &text);

    TDrawPage *Root() const { return m_root.get(); }
    const orv::report::PageStore *Pages() const { return m_pages.get(); }
    TInterpreter2 &Interpreter() { return m_interpreter; }

    // The components.
    QLabel *Label1 = nullptr;
    orv::report::ReportPreview *FilePreview1 = nullptr;
    orv::report::ReportCanvas ReportFiler1;
    std::unique_ptr<orv::db::Table> FormsTable;
    std::unique_ptr<orv::db::Table> ItemsTable;
    QMenu *FormViewPopupMenu = nullptr;
    QAction *FullPage1 = nullptr, *FitWidth1 = nullptr, *N2001 = nullptr, *N1502 = nullptr, *N1501 = nullptr,
            *N751 = nullptr, *N501 = nullptr;
    std::unique_ptr<TDBReportSystem> DBReportSystem1;

    // Set while a refresh runs.
    bool Busy() const { return m_busy; }

public slots:
    void FullPage1Click();
    void FitWidth1Click();
    void N2001Click() { SetZoom(200); }
    void N1502Click() { SetZoom(150); }
    void N1501Click() { SetZoom(100); }
    void N751Click() { SetZoom(75); }
    void N501Click() { SetZoom(50); }
    void PreviewMouseDown(const QPointF &inches, Qt::MouseButton button, const QPoint &widgetPos);

private:
    explicit TFormProcessForm(QObject *owner, QScrollArea *scrollBox);
    void ReportFiler1Print(orv::report::ReportCanvas &report);
    void ReportSystem1Print(orv::report::ReportCanvas &report);
    void SetPageSize(orv::report::ReportCanvas &report) const;

    int m_formId = -1;
    std::unique_ptr<TDrawPage> m_root;
    bool m_busy = false;
    bool m_firstRefreshPending = true;
    orv::report::ReportCanvas *m_currentReport = nullptr;
    std::shared_ptr<const orv::report::PageStore> m_pages;
    TInterpreter2 m_interpreter;
    QSet<QString> m_lookupsUnderWay;
    // The first item of each name in the tree's depth-first order, made at the first
    // lookup after a rebuild (a search of the whole tree for every field of every sum
    // would make large forms slow).
    QHash<QString, TDrawRoot *> m_byName;
    bool m_byNameReady = false;
    // The preview lives in the caller's scroll area, which may go first.
    QPointer<orv::report::ReportPreview> m_preview;
};

// The engine most recently created and not yet freed (the one a blank-form print uses).
TFormProcessForm *CurrentFormProcessForm();

} // namespace orv::forms
