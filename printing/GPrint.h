#pragma once
// The print manager "Global Print Screen": the claim's print items in an available list,
// an ordered print list of live print items whose option forms dock in place, and one
// report run over the list through the report system.
//
// The print manager does not know the claim view: it reads the open claim's document
// sections through ClaimPrintSource, which the claim view fills.

#include "printing/Mtprtq.h"
#include "printing/ORVPrint.h"

#include <QDateTime>
#include <QDialog>
#include <QTreeWidget>

#include <functional>
#include <map>
#include <memory>
#include <vector>

class QLabel;
class QMenu;
class QPushButton;
class QTableWidget;
class TPrintListRun;
namespace orv::db {
class Table;
}

// One document section of the open claim's enclosure tree: its document kind (1 photos,
// 2 building estimate, 3 reports, 4 forms, 6 valuations, 7 diagrams, 8 A.P.S. estimate,
// 9 contents estimate, 10 A.L.E., 11 notebooks, 16 scanned documents, 17 attachments) and
// the ids of the documents under it, in tree order.
struct TClaimPrintSection {
    int Kind = 0;
    std::vector<qint32> DocumentIds;
};

struct TClaimPrintSource {
    QString ClaimFolder;
    std::vector<TClaimPrintSection> Sections;
};

// The open claim as the print manager sees it; the claim view sets the provider. Without
// one the claim folder is GetClaimDir() and no section is present.
void SetClaimPrintSourceProvider(std::function<TClaimPrintSource()> provider);
TClaimPrintSource CurrentClaimPrintSource();

// The installation's brand setting (4 the Quenley brand, 5 no custom estimate header on
// the cover page); the program sets it at start-up.
extern int BrandKind;
inline constexpr int kBrandQuenley = 4;
inline constexpr int kBrandNoCoverHeader = 5;

// A text made fit for a file name: blanks and the punctuation that file systems or
// shells treat specially become "_", "&" becomes "_AND_", runs of "_" shrink and one
// leading "_" goes.
QString CleanFileNamePart(const QString &text);
// The output name offered to file output: with the preference "AutoCreateFN" the cleaned
// claim number, the cleaned primary insured (last name first) and the stamp
// "YYYYMMDD_HHNNSS" of `now`; otherwise empty.
QString PrintOutputFileName(const QDateTime &now);

class TPrintTree;

// "Export Data": the name the claim's estimates are exported under, from the primary
// insured's last name and the claim key (not yet cleaned for a file name).
QString ExportDataName(const QString &lastName, const QString &claimKey);
// The export folder of QYPath.ini ([ProgDirInfo] PrtPath, SettingsFilePath), made
// when missing and ending with "/"; empty after an error was shown.
QString ExportDataFolder();
// A line of plain text as RTF text: "\", "{" and "}" escaped, characters beyond ASCII as
// code page 1252 or Unicode escapes.
QString RtfEscapedLine(const QString &line);
// Wraps the text file in an RTF file of Courier New 8 points, one paragraph per line and
// a page break for each form feed.
void ConvertTextToRtf(const QString &textFile, const QString &rtfFile);

class TForm_GPrint : public QDialog {
    Q_OBJECT
public:
    static TForm_GPrint *CreateForClaim(QWidget *owner);
    static TForm_GPrint *CreateForKind(QWidget *owner, int kind);
    static TForm_GPrint *CreateForDocument(QWidget *owner, int kind, qint32 recordId);
    static TForm_GPrint *CreateForArea(QWidget *owner, int kind, bool singleArea, qint32 areaId);
    ~TForm_GPrint() override;

    int Kind = -1;
    qint32 DocumentID = -1;
    bool SingleArea = false;
    qint32 AreaID = 0;
    // The first estimate of each estimate section (-1: none).
    qint32 BuildingEstimateID = -1, ContentsEstimateID = -1, APSEstimateID = -1, ALEEstimateID = -1;
    bool HasReports = false, HasForms = false, HasValuations = false, HasDiagrams = false, HasNoteBooks = false,
         HasScanDocs = false;
    bool ExportRun = false;
    bool SuppressChange = false;
    bool FloodAllowed = false;

    TPrintTree *TV_Source;
    TPrintTree *TV_Dest;
    // What scrolls above the buttons: the lists, the print options and the templates.
    QWidget *Body;
    QWidget *OptionFP;
    QLabel *Label_Options;
    QWidget *Panel_Hide;
    QLabel *Label_Gen;
    QPushButton *BitBtn_Print, *Btn_Flood, *Btn_PrinttoFile, *BB_Help, *BB_Done;
    QPushButton *IncludeBtn, *ExcludeBtn, *MoveUp, *MoveDown;
    QPushButton *BitBtn_New, *BitBtn_Store, *BitBtn_Recall, *BitBtn_Delete;
    QTableWidget *DBGrid_Templates;
    QMenu *PopupMenu_Add, *PopupMenu_Remove;
    QLabel *Label_Available, *Label_Selected, *Label_Templates;
    TDBReportSystem *ReportSystem1;

    // The print list's items in order, and the item of a print-list node.
    std::vector<TForm_ORVPrint *> PrintList() const;
    TForm_ORVPrint *ItemOf(QTreeWidgetItem *node) const;
    // The descriptor of an available node; null for a group.
    const TSourceIdent *IdentOf(QTreeWidgetItem *node) const;
    // The form docked in the options panel; null when none.
    TForm_ORVPrint *DockedItem() const { return m_docked; }

    // The run in progress (the report system's events); null outside a run.
    TPrintListRun *CurrentRun() const { return m_run; }

public slots:
    void IncludeBtnClick();
    void ExcludeBtnClick();
    void RemovePrintItemClick();
    void MoveUpClick();
    void MoveDownClick();
    void BitBtn_PrintClick();
    void BB_HelpClick();
    void BitBtn_NewClick();
    void BitBtn_StoreClick();
    void BitBtn_RecallClick();
    void BitBtn_DeleteClick();
    void ExportDataClick();
    void FloodChecksClick();
    void TV_DestChange();

public:
    // Drops: a node of `from` dropped on `target` (null: empty space) of the print list or
    // the available list.
    void TV_DestDragDrop(QTreeWidget *from, QTreeWidgetItem *dragged, QTreeWidgetItem *target);
    void TV_SourceDragDrop(QTreeWidget *from, QTreeWidgetItem *dragged);
    // Releasing the mouse over a list: hides the cover and selects the node there.
    void TreeMouseUp(QTreeWidget *tree, QTreeWidgetItem *node);

    // Print group templates (PGT.db, open while the form is, in Description order; the
    // grid's current row is the template the commands act on).
    std::unique_ptr<orv::db::Table> PGTTable;
    // The PGTID of the grid's current row; -1 when the grid is empty.
    qint32 CurrentTemplateID() const;
    // Replaces the template's items by the print list, all or nothing.
    void StorePrintList(qint32 pgtId);
    // Replaces the print list by the template's items that the open claim has.
    void RecallTemplate(qint32 pgtId);

    // The flood audit's results, cleared when it starts.
    double StructureRCV = 0, EstimateRCV = 0, StructureACV = 0, EstimateACV = 0;
    bool FiftyPercentRule = false, RCVOverValue = false, ACVOverValue = false, RCApplies = false,
         RCQualifies = false, GeneralProperty = false, Seasonal = false, CoverageDiscrepancy = false,
         RCAdvisory = false;
    int FloodPageNumber = 1;
    // Runs the audit's checks of the open claim (the results above).
    void RunFloodChecks();
    // The texts of the audit items that apply, in their order.
    QStringList FloodAuditItems() const;
    // The audit report's page header, footer and body.
    void FloodPrintHeader(orv::report::ReportCanvas &report);
    void FloodPrintFooter(orv::report::ReportCanvas &report);
    void FloodPrint(orv::report::ReportCanvas &report);

private:
    TForm_GPrint(QWidget *owner, int kind, qint32 documentId, bool singleArea, qint32 areaId);
    void buildForm();
    void showForm();
    void scanSections(const TClaimPrintSource &source);
    void buildAvailableList(const TClaimPrintSource &source);
    QTreeWidgetItem *addAvailable(QTreeWidgetItem *group, const QString &label, int type, qint32 recordId,
                                  int kind, bool isDocument);
    void addDocumentGroup(const QString &claimFolder, const QString &caption, const char *table, int type, int kind);
    void applySingleAreaLayout();
    void fitToScreen();
    // Adds the available node (a group: its children) before `before` (null: at the end);
    // the last node added.
    QTreeWidgetItem *addToPrintList(QTreeWidgetItem *availableNode, QTreeWidgetItem *before);
    QTreeWidgetItem *addOneToPrintList(QTreeWidgetItem *availableNode, QTreeWidgetItem *before);
    void removeFromPrintList(QTreeWidgetItem *node);
    void selectDest(QTreeWidgetItem *node);
    void selectFirstDest();
    void undock();
    void dock(TForm_ORVPrint *item);
    void updateExclude();
    void freeAll();
    // Frees every item of the print list and clears it.
    void clearPrintList();
    void openTemplates();
    void fillTemplateGrid(qint32 currentId);
    void deleteTemplateItems(qint32 pgtId);
    QTreeWidgetItem *appendPrintItem(const TSourceIdent &ident, const QString &label, QTreeWidgetItem *before);
    qint32 resolveDocument(int type, const QString &description) const;

    std::map<QTreeWidgetItem *, TSourceIdent> m_idents;
    std::map<QTreeWidgetItem *, std::unique_ptr<TForm_ORVPrint>> m_items;
    TForm_ORVPrint *m_docked = nullptr;
    TPrintListRun *m_run = nullptr;
};

// A tree of the print manager that hands its drops and mouse releases to the form.
class TPrintTree : public QTreeWidget {
    Q_OBJECT
public:
    TPrintTree(TForm_GPrint *form, bool isDest, QWidget *parent);

protected:
    void dragEnterEvent(QDragEnterEvent *event) override;
    void dragMoveEvent(QDragMoveEvent *event) override;
    void dropEvent(QDropEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    bool accepts(QObject *source) const;
    TForm_GPrint *m_form;
    bool m_isDest;
};
