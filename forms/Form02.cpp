/*
 * Keeps a form as a tree of drawing items and turns it into pages. The expected order is
 * OpenFormTables, SelectForm, RefreshForm: a refresh rebuilds the tree from ItemsTable, prints it
 * into ReportFiler1 and gives the finished pages to the preview. PrintForm sends the same tree
 * through DBReportSystem1. The report and the preview being drawn on are shared settings outside
 * the class, so the printing and refreshing code sets them around its work. The interpreter calls
 * back into LookupDynamicText for the value of a named field, and a click on such a field can
 * start another refresh.
 */
#include "forms/Form02.h"

#include "foundation/CurrentUser.h"
#include "foundation/DataSetRoutines.h"
#include "foundation/SafeOps.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/db/Table.h"
#include "platform/report/ReportPreview.h"
#include "printing/Mtprtq.h"

#include <QCursor>
#include <QLabel>
#include <QMenu>
#include <QScrollArea>
#include <QScrollBar>

namespace orv::forms {

namespace {

constexpr int kMsgId = 999;

// A function-local static is made at first use, so an editor can be registered even during the
// start-up of another source file. Until one is registered the std::function is empty and tests
// false.
FormFieldEditor &fieldEditor()
{
    static FormFieldEditor editor;
    return editor;
}

// The QPointer turns null when its engine is destroyed, so CurrentFormProcessForm gives null then
// instead of a dangling pointer.
QPointer<TFormProcessForm> &currentEngine()
{
    static QPointer<TFormProcessForm> engine;
    return engine;
}

} // namespace

void SetFormFieldEditor(FormFieldEditor editor) { fieldEditor() = std::move(editor); }

TFormProcessForm *CurrentFormProcessForm() { return currentEngine().data(); }

TFormProcessForm *TFormProcessForm::CreateWithPreview(QObject *owner, QScrollArea *scrollBox)
{
    auto *engine = new TFormProcessForm(owner, scrollBox);
    currentEngine() = engine;
    return engine;
}

TFormProcessForm::TFormProcessForm(QObject *owner, QScrollArea *scrollBox) : QObject(owner)
{
    setObjectName(QStringLiteral("FormProcessForm"));
    Label1 = new QLabel;
    Label1->setObjectName(QStringLiteral("Label1"));
    FilePreview1 = new orv::report::ReportPreview;
    FilePreview1->setObjectName(QStringLiteral("FilePreview1"));
    m_preview = FilePreview1;
    if (scrollBox)
        FilePreview1->setScrollArea(scrollBox);
    // The outlines are read from the live tree at every paint. RefreshForm clears the draw preview
    // before it rebuilds the tree, so the second test keeps a paint in that interval from walking
    // a tree that is being replaced.
    FilePreview1->overlay = [this](QPainter &painter) {
        if (!m_root || DrawPreview() != FilePreview1)
            return;
        OutlineSet outlines;
        m_root->DrawOutlines(outlines);
        PaintOutlines(painter, outlines);
    };
    connect(FilePreview1, &orv::report::ReportPreview::pagePressed, this,
            [this](const QPointF &inches, Qt::MouseButton button, Qt::KeyboardModifiers, const QPoint &widgetPos) {
                PreviewMouseDown(inches, button, widgetPos);
            });

    FormsTable = std::make_unique<orv::db::Table>(QStringLiteral("KVWEMPTY"), QStringLiteral("FORM.DB"));
    ItemsTable = std::make_unique<orv::db::Table>(QStringLiteral("KVWNEWSETUP"), QStringLiteral("FORMITEM.DB"));

    FormViewPopupMenu = new QMenu;
    FormViewPopupMenu->setObjectName(QStringLiteral("FormViewPopupMenu"));
    // The action pointer comes in by reference, so the call fills the member itself as well as
    // naming and connecting the new menu entry.
    const auto item = [this](QAction *&action, const char *name, const char *caption, void (TFormProcessForm::*slot)()) {
        action = FormViewPopupMenu->addAction(QString::fromUtf8(caption));
        action->setObjectName(QLatin1String(name));
        connect(action, &QAction::triggered, this, slot);
    };
    item(FullPage1, "FullPage1", "Full Page", &TFormProcessForm::FullPage1Click);
    item(FitWidth1, "FitWidth1", "Page Width", &TFormProcessForm::FitWidth1Click);
    item(N2001, "N2001", "200 %", &TFormProcessForm::N2001Click);
    item(N1502, "N1502", "150 %", &TFormProcessForm::N1502Click);
    item(N1501, "N1501", "100 %", &TFormProcessForm::N1501Click);
    item(N751, "N751", "75 %", &TFormProcessForm::N751Click);
    item(N501, "N501", "50 %", &TFormProcessForm::N501Click);

    DBReportSystem1 = std::make_unique<TDBReportSystem>();
    DBReportSystem1->TitleSetup = QStringLiteral("Report Setup");
    DBReportSystem1->TitleStatus = QStringLiteral("Report Status");
    DBReportSystem1->TitlePreview = QStringLiteral("Report Preview");
    DBReportSystem1->StatusFormat = QStringLiteral("Generating page %p");
    DBReportSystem1->PrinterStatusFormat = QStringLiteral("Printing page %p");
    DBReportSystem1->BLOBDataField = QStringLiteral("MTFile");
    DBReportSystem1->JobDataField = QStringLiteral("MTName");
    // Both reports print the same tree. They need separate handlers because a run of the report
    // system must hand drawing back to ReportFiler1 when it is done.
    DBReportSystem1->Report.onPrint = [this](orv::report::ReportCanvas &r) { ReportSystem1Print(r); };
    ReportFiler1.onPrint = [this](orv::report::ReportCanvas &r) { ReportFiler1Print(r); };

    m_root = std::make_unique<TDrawPage>();
    m_root->Interpreter = &m_interpreter;
    m_currentReport = &ReportFiler1;
    SetDrawReport(&ReportFiler1);
}

// The shared draw report and draw preview are cleared only if they still point at this engine's
// own objects, so another engine's settings survive. This comes before the deletions, while the
// pointers can still be compared.
TFormProcessForm::~TFormProcessForm()
{
    if (DrawReport() == &ReportFiler1 || DrawReport() == &DBReportSystem1->Report)
        SetDrawReport(nullptr);
    if (m_preview && DrawPreview() == m_preview)
        SetDrawPreview(nullptr);
    m_root.reset();
    // If the scroll area has already deleted the preview, m_preview is null and the delete does
    // nothing. FilePreview1 would still hold the old address.
    delete m_preview.data();
    // An exception that left a destructor would end the program, so a failed flush is swallowed.
    for (orv::db::Table *t : {FormsTable.get(), ItemsTable.get()})
        if (t->active())
            orv::IgnoringFailures([t] { FlushAndRefresh(t); });
    // The menu and the label were created without a parent, so Qt does not delete them.
    delete FormViewPopupMenu;
    delete Label1;
}

void TFormProcessForm::OpenFormTables(const QString &claimFolder)
{
    // Each table is closed before its folder changes and opened again after it, so the order of
    // these three steps matters.
    for (orv::db::Table *t : {FormsTable.get(), ItemsTable.get()}) {
        AbortIfFailed(SafeClose(t, kMsgId));
        t->setDatabaseName(claimFolder);
        AbortIfFailed(SafeOpen(t, kMsgId));
    }
}

void TFormProcessForm::SelectForm(int formId)
{
    // The index in use is remembered because the key search runs under a different one.
    const QString index = FormsTable->indexName();
    AbortIfFailed(SafeSetIndex(FormsTable.get(), QString(), kMsgId));
    m_formId = formId;
    if (!FormsTable->findKey({formId})) {
        m_formId = -1;
        return;
    }
    AbortIfFailed(SafeSetIndex(FormsTable.get(), index, kMsgId));
}

void TFormProcessForm::SetStatus(const QString &text)
{
    // The engine is never shown, so its status line stays as it is.
    Q_UNUSED(text);
}

void TFormProcessForm::SetPageSize(orv::report::ReportCanvas &report) const
{
    // The root item's far corner gives the page size in inches. A form of 8.5 by 14 keeps that
    // size. With no tree, or with a side below 1 or above 100, the page becomes Letter.
    const double w = m_root ? m_root->GetX2() : 0, h = m_root ? m_root->GetY2() : 0;
    if (w >= 1 && h >= 1 && w <= 100 && h <= 100)
        report.setPageSize(QSizeF(w, h));
    else
        report.setPageSize(QPageSize(QPageSize::Letter));
}

// Runs inside ReportFiler1.execute() during a refresh. Automatic page breaks are off, so the tree
// decides where its pages end.
void TFormProcessForm::ReportFiler1Print(orv::report::ReportCanvas &report)
{
    m_currentReport = &report;
    SetDrawReport(&report);
    report.setAutoPageBreak(false);
    m_root->Print();
}

void TFormProcessForm::ReportSystem1Print(orv::report::ReportCanvas &report)
{
    // Puts the interpreter in its quiet state for this print; the object's scope ends that state
    // when the method returns.
    const TQuietInterpreter quiet(m_interpreter);
    m_currentReport = &report;
    SetDrawReport(&report);
    report.setAutoPageBreak(false);
    m_root->Print();
    // Later drawing and the busy test in PreviewMouseDown go by the current report, so it must not
    // stay on the report system's canvas.
    m_currentReport = &ReportFiler1;
    SetDrawReport(&ReportFiler1);
}

void TFormProcessForm::RefreshForm()
{
    if (m_busy)
        return;
    // The destructor clears m_busy on every way out, an exception included. A flag left set would
    // make all later refreshes and clicks do nothing.
    struct Guard {
        bool &busy;
        BusyCursor cursor;
        explicit Guard(bool &b) : busy(b) { busy = true; }
        ~Guard() { busy = false; }
    } guard(m_busy);

    SetStatus(QStringLiteral("Refresh 1"));
    SetDrawPreview(nullptr);
    SetStatus(QStringLiteral("Refresh 1a"));
    // The name index holds plain pointers into the old tree, so it must be dropped before the
    // rebuild.
    m_byNameReady = false;
    BuildDrawTree(m_root, ItemsTable.get(), m_formId);
    // The rebuild works on m_root itself, so the root gets its interpreter again here, before
    // anything is printed.
    m_root->Interpreter = &m_interpreter;
    m_interpreter.SetFieldValueCallback(
        [this](QString &value, bool &found, const QString &name) { LookupDynamicText(value, found, name); });
    SetStatus(QStringLiteral("Refresh 1f"));
    SetStatus(QStringLiteral("Refresh 2"));
    if (ReportFiler1.isActive())
        ReportFiler1.end();
    SetStatus(QStringLiteral("Refresh 3"));
    SetPageSize(ReportFiler1);
    ReportFiler1.execute();
    m_pages = std::make_shared<const orv::report::PageStore>(ReportFiler1.takePageStore());
    SetStatus(QStringLiteral("Refresh 4"));
    QScrollArea *area = FilePreview1->scrollArea();
    // Scroll positions are read before the new pages go in and set again afterwards, so the user
    // stays at the same place after editing a field.
    const int h = area ? area->horizontalScrollBar()->value() : 0;
    const int v = area ? area->verticalScrollBar()->value() : 0;
    SetStatus(QStringLiteral("Refresh 4a"));
    FilePreview1->setPages(m_pages);
    SetStatus(QStringLiteral("Refresh 4b"));
    SetDrawPreview(FilePreview1);
    SetStatus(QStringLiteral("Refresh 4c"));
    SetStatus(QStringLiteral("Refresh 4d"));
    SetDrawReport(m_currentReport);
    SetStatus(QStringLiteral("Refresh 5"));
    if (area) {
        area->horizontalScrollBar()->setValue(h);
        area->verticalScrollBar()->setValue(v);
    }
    SetStatus(QStringLiteral("Refresh 7"));
    // Only the first refresh fits the page to the width. Later ones keep the zoom the user chose.
    if (m_firstRefreshPending) {
        SetZoom(GetPageWidthZoom());
        m_firstRefreshPending = false;
    }
    SetStatus(QStringLiteral("Refresh end"));
}

QScrollArea *TFormProcessForm::GetScrollBox() const { return FilePreview1->scrollArea(); }
double TFormProcessForm::GetFullPageZoom() const { return FilePreview1->wholePageZoom(); }
double TFormProcessForm::GetPageWidthZoom() const { return FilePreview1->pageWidthZoom(); }
double TFormProcessForm::GetZoom() const { return FilePreview1->zoom(); }

void TFormProcessForm::SetZoom(double percent)
{
    FilePreview1->setZoom(percent);
    // The outlines are painted with the page.
    FilePreview1->update();
}

void TFormProcessForm::FullPage1Click() { SetZoom(GetFullPageZoom()); }
void TFormProcessForm::FitWidth1Click() { SetZoom(GetPageWidthZoom()); }

void TFormProcessForm::PrintForm()
{
    // The size comes from the tree as last built, and must be set before the report system starts.
    SetPageSize(DBReportSystem1->Report);
    DBReportSystem1->ExecuteForUser(CurrentUserName, CurrentUserID);
}

// Evaluating one field can call this method again for the fields it names. If A uses B and B uses
// A, looking up A marks A, then B, and the inner request for A is refused. On a refusal or an
// unknown name, value is left untouched.
void TFormProcessForm::LookupDynamicText(QString &value, bool &found, const QString &name)
{
    found = false;
    // A field whose value leads back to itself, or down a chain too long to follow,
    // counts as not found.
    if (!m_root || m_lookupsUnderWay.contains(name) || m_lookupsUnderWay.size() >= kMaxLookupDepth)
        return;
    if (!m_byNameReady) {
        m_byName.clear();
        std::function<void(TDrawRect *)> index = [this, &index](TDrawRect *n) {
            // The first item of a name wins, even if it is not a dynamic text; the cast further
            // down then makes the name count as not found.
            if (auto *r = dynamic_cast<TDrawRoot *>(n); r && !m_byName.contains(r->ItemName))
                m_byName.insert(r->ItemName, r);
            for (const auto &c : n->Children())
                index(c.get());
        };
        index(m_root.get());
        m_byNameReady = true;
    }
    auto *item = dynamic_cast<TDynamicText *>(m_byName.value(name));
    if (!item)
        return;
    m_lookupsUnderWay.insert(name);
    // Removes the mark even when Evaluate throws; otherwise the name would stay refused from then
    // on.
    struct Done {
        QSet<QString> &set;
        QString name;
        ~Done() { set.remove(name); }
    } done{m_lookupsUnderWay, name};
    value = m_interpreter.Evaluate(item->Prompt, item->Text);
    found = true;
}

void TFormProcessForm::PreviewMouseDown(const QPointF &inches, Qt::MouseButton button, const QPoint &widgetPos)
{
    // A click during a refresh or a running print would act on a tree that is in use, so it is
    // dropped.
    if (m_busy || (m_currentReport && m_currentReport->isActive()))
        return;
    if (button == Qt::LeftButton) {
        TDrawRoot *item = FindItemAt(m_root.get(), inches.x(), inches.y());
        if (!item || item->ItemKind != ikDynamicText)
            return;
        // The editor is told folder, form and item number rather than given the item, since the
        // refresh that follows a saved change replaces the tree.
        if (fieldEditor() && fieldEditor()(ItemsTable->databaseName(), m_formId, item->ItemIndex))
            RefreshForm();
        SetZoom(GetZoom());
    } else if (button == Qt::RightButton) {
        FormViewPopupMenu->popup(FilePreview1->mapToGlobal(widgetPos));
    }
}

} // namespace orv::forms
