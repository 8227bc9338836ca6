#pragma once
// The estimate report's print item (types 7, 8 and 9): its form "Estimate Printing
// Options" holds every option of the report; its operations print the body of areas and
// line items with their sub-totals, and call the other sections of the report (cover
// page, area measurements and pictures, totals block, total page, appendices) through
// TEstimateReportSections, which those sections fill.

#include "printing/ORVPrint.h"

#include "platform/report/MemoBuffer.h"
#include "platform/report/ReportShell.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>

class QBoxLayout;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QWidget;
class TKVWEstimate;
class TKVWEstimateSources;
class TKVWNonMoldTotals;
class TForm_EstimatePrint;
struct TAreaPictureCache;
namespace orv::db {
class DataSet;
class Table;
} // namespace orv::db

// What the footer prints for the page that is ending (see PrintFooter).
extern quint8 EstimatePageKind;
// The header shading chosen for the report, in percent.
extern int ShadePercent;

// The estimate page header: with the user's "Header-Choice" 1 the user's custom header,
// printed below the top margin, which then moves below it; otherwise 1.01 in reserved
// below the top margin. In both cases the bottom margin grows by 0.3 in and the position
// goes to the first line of the page.
void PrintEstimatePageHeader(orv::report::ReportCanvas &report);
// Prints the signed-on user's custom page header on the current page and returns the new
// top margin in inches; the report templates register it. Without it the custom choice
// reserves the space like the others.
std::function<double(orv::report::ReportCanvas &)> &CustomPageHeaderPrinter();

// The sections of the estimate report that are printed elsewhere. An empty one prints
// nothing, and a line count that nothing answers is 0.
struct TEstimateReportSections {
    using Section = std::function<void(TForm_EstimatePrint &, orv::report::ReportCanvas &)>;
    using Count = std::function<int(TForm_EstimatePrint &, orv::report::ReportCanvas &)>;
    Section PrintCoverPage;
    // The lines one Roofs.db section row of a room area takes among the main dimensions.
    std::function<int(TForm_EstimatePrint &, orv::report::ReportCanvas &, orv::db::DataSet &section)> SectionLineCount;
    // Whether the area picture with that Image.db id prints.
    std::function<bool(TForm_EstimatePrint &, int pictureId)> IsPrintableAreaPicture;
    // The lower half of a full area header: main dimensions with the diagram filling
    // `dimensionLines` lines, quantity lines and pictures, as the options ask.
    std::function<void(TForm_EstimatePrint &, orv::report::ReportCanvas &, int dimensionLines)> PrintAreaMeasurements;
    Count CountEstimateTotalsLines, CountMoldTotalsLines, CountNonMoldTotalsLines;
    Section PrintEstimateTotals, PrintMoldTotals, PrintNonMoldTotals;
    Section PrintTotalPage;
    Section PrintAdditionalItems, PrintNonDeductibleItems, PrintExcludedTrades, PrintSalvageItems;
    std::function<void(TForm_EstimatePrint &, orv::report::ReportCanvas &, bool detailed)> PrintTradeBreakdown;
    Section PrintGroupAreaSummary;
};
TEstimateReportSections &EstimateReportSections();

// Makes the estimate report the item of types 7, 8 and 9.
void RegisterEstimatePrintItem();

class TForm_EstimatePrint : public TForm_ORVPrint {
    Q_OBJECT
public:
    TForm_EstimatePrint(QWidget *owner, qint32 areaId, bool singleArea);
    ~TForm_EstimatePrint() override;

    // The one-time set-up of the options for the estimate RecordID.
    void PrepareOptions();

    void SaveOptions(orv::db::Field &field) override;
    void LoadOptions(orv::db::Field &field) override;
    void BeginPrint() override;
    void EndPrint() override;
    void Print(orv::report::ReportCanvas &report) override;
    void PrintFooter(orv::report::ReportCanvas &report) override;
    void PrintHeader(orv::report::ReportCanvas &report) override;

    // The options as INI text of section "EstPrint" and back.
    QByteArray OptionsIniText();
    void LoadOptionsIniText(const QByteArray &text);

    // ---- item state ----
    bool SingleArea = false;
    qint32 AreaID = 0;
    bool FloodPolicy = false;
    bool ExportDataMode = false;
    qint32 DiagramID = -1;
    bool FormalConfirmed = false;
    // The line-item flags, named by their keys.
    bool CBUNotes = false, CBConditionRating = false, CBOr = false, CBCustItem = false, CBWall = false, CBDep = false,
         CBTrackNum = false, CBDTIFeatures = false;
    bool MoldPass = false, NonMoldPass = false;
    std::unique_ptr<TKVWEstimate> PassEstimate;
    std::unique_ptr<TKVWNonMoldTotals> NonMoldTotals;
    bool PageBlank = false;
    // Page counters: the body, the appendix texts "A.", "B.", salvage "B.", "D.", "E." and
    // the group/area summary.
    int BodyPage = 1, PageA = 1, PageB = 1, PageSalvage = 1, PageD = 1, PageE = 1, PageSummary = 1;
    int LastPagePrefix = -1;
    int CurrentPagePrefix = 0;
    std::array<QString, 16> GroupNames;                   // [1..15]
    std::array<orv::report::MemoBuffer, 16> GroupNotes;   // [1..15]
    bool HasAddItems = false, HasNonDeductible = false, HasAreas = false, TrackMold = false;
    bool ContentsEstimate = false;
    QString ClmBrkOut;

    // ---- the body's state ----
    double AreaRCV = 0, AreaDEP = 0, AreaACV = 0;
    bool PageHasBody = false, PageHasItem = false;
    int ItemCounter = 1, ContentsItemCounter = 1;
    bool SingleIsArea = false;
    int SingleGroupLevel = 0;
    bool RowDeferred = false;
    bool DetailFirstRow = false; // the next row is the first of the area's detail
    bool TitlesDue = false;      // the column titles print before the next row
    int ConsistencyErrors = 0;

    // The tables the body walks (the shared or the item's own) while Print runs.
    orv::db::DataSet *AreaTableDS = nullptr;
    orv::db::DataSet *RepairsDS = nullptr;
    orv::db::Table *RoofTable = nullptr;
    // The area pictures decoded in this run (see EstimateMeasurements.cpp).
    std::shared_ptr<TAreaPictureCache> AreaPictures;

    orv::report::ReportShell MasterShell1;
    orv::report::ReportShell DetailShell2;

    // Derived layout conditions.
    bool ConditionD() const;
    bool ConditionO() const;
    bool NumberColumn() const;
    double NumberWidth() const;

    // Builds and saves the tab sets and fonts of the body (public for the layout tests).
    void BuildTabSets(orv::report::ReportCanvas &report);

    // ---- the option controls ----
    QGroupBox *GBGeneral, *GBEstimate, *GBShowLineItem, *GBUnitCost, *GBGMT, *PanelRight, *GBCover, *GBTotal,
        *GBAppendices, *GBEstimateWide;
    QGroupBox *RGShading, *RGFormat, *RGCosts;
    std::array<QRadioButton *, 6> RGShadingItems;
    std::array<QRadioButton *, 2> RGFormatItems;
    std::array<QRadioButton *, 3> RGCostsItems;
    QCheckBox *CBrec, *CBSOff, *CB_FMV, *CBEst, *CBUOMs, *CBMain, *CBBreak, *CBNotes, *CBOrder, *CBGnotes,
        *CBDisclaimer, *CBAreaPics, *CBGMT, *CBCover, *CBInfo, *CBVal, *CBRecap, *CBEnote, *CBVital, *CBTPage,
        *CBTrades, *CBAddons, *CBLessTrades, *CBRemprot, *CBAST, *CBMold, *CBNonmold;
    QRadioButton *RBDetailed, *RBSummary;
    QListWidget *clbShowLineItem;
    QLineEdit *EDB;
    QComboBox *EGMT;
    QComboBox *LUCB;
    QPushButton *SpeedButton1;

    int ShadingIndex() const;
    void SetShadingIndex(int index);
    int FormatIndex() const;
    void SetFormatIndex(int index);
    int CostsIndex() const;
    void SetCostsIndex(int index);

    // The line-item check list: each item's flag.
    enum LineFlag { lfUNotes, lfConditionRating, lfOr, lfCustItem, lfWall, lfDep, lfTrackNum, lfDTIFeatures };
    bool &Flag(int lineFlag);
    void SyncLineItemChecks();

public slots:
    void RGFormatClick();
    void RGShadingClick();
    void CBBreakClick();
    void CBInfoClick();
    void LUCBChange();
    void clbShowLineItemClick(int row);
    void SpeedButton1Click();
    void TabsExecute() {}

private:
    void FormCreate();
    void buildForm();
    template <size_t N>
    void radioItems(QGroupBox *box, QBoxLayout *layout, const std::array<const char *, N> &captions,
                    std::array<QRadioButton *, N> &items, void (TForm_EstimatePrint::*click)());
    void applyRuleA();
    bool ruleB();
    void applyRuleC();
    void buildDiagramList();
    void buildLineItemList();
    void wireShells();
    void runBody(orv::report::ReportCanvas &report);
    void afterBody(orv::report::ReportCanvas &report);

    // The body (EstimateBody.cpp).
    void ReportShell1ReportBefore(orv::report::ReportCanvas &report);
    void MasterShell1RowPrint(orv::report::ReportCanvas &report, orv::report::RowPrint &row);
    void DetailShell1BodyFooter(orv::report::ReportCanvas &report);
    bool ReportShell1GroupAfter(orv::report::ReportCanvas &report);
    void MasterShell1GroupAfterLast(orv::report::ReportCanvas &report);
    void ReportShell1ReportAfter(orv::report::ReportCanvas &report);
    void DetailShell2BodyBefore(orv::report::ReportCanvas &report);
    bool DetailShell2RowBefore(orv::report::ReportCanvas &report);
    void DetailShell1RowPrint(orv::report::ReportCanvas &report, orv::report::RowPrint &row);
    bool DetailShell1RowAfter(orv::report::ReportCanvas &report);

public:
    // Pieces of the body, public for the tests.
    QString SectionPath() const;
    QString PassSuffix() const;
    int HeaderLineCount(orv::report::ReportCanvas &report);
    QString ItemNumberText();
    // The marker cell of the current line item ("*", "C", "+", "-" or empty).
    QString MarkerText(orv::db::DataSet &row) const;
    // The description memo text of the current line item.
    QString DescriptionText(orv::db::DataSet &row) const;
    QString UserNotesText(orv::db::DataSet &row) const;
    void RowValues(orv::db::DataSet &row, double &quantity, double &rcv, double &dep, double &acv) const;
    bool IsPrintableRow(orv::db::DataSet &row) const;
    // An empty line of `cells` tab cells (all of the tab set when -1) in a `points` font:
    // a gap that keeps the boxes' side lines running.
    static void PrintGapLine(orv::report::ReportCanvas &report, double points = 4, int cells = 4);
    static void PrintThinGapLine(orv::report::ReportCanvas &report) { PrintGapLine(report, 2); }
    void PrintColumnTitles(orv::report::ReportCanvas &report);
    void PrintMoneyCells(orv::report::ReportCanvas &report, orv::db::DataSet &row);
    void PrintBuildingRow(orv::report::ReportCanvas &report, orv::db::DataSet &row);
    void PrintContentsRow(orv::report::ReportCanvas &report, orv::db::DataSet &row);
    // The fit rule: defers the row (true) or cuts `q` to what fits.
    bool FitRow(orv::report::ReportCanvas &report, int needed, int &q);

private:
    std::unique_ptr<orv::db::Table> m_diagTable;
    std::unique_ptr<orv::db::Table> m_ownAreaTable;
    std::unique_ptr<orv::db::Table> m_ownRoofTable;
    bool m_areaIsElevation = false;
    int m_dimensionLines = 0; // the lines the main dimensions of the area header fill
    // The user's disclaimer, read on the first footer of a print for every page after it.
    std::optional<QString> m_disclaimer;
    // The estimate's totals that preparing the options built (their build number and the
    // files as found before it): the first print that follows takes them while they hold,
    // instead of building them again.
    quint64 m_preparedBuild = 0;
    std::unique_ptr<TKVWEstimateSources> m_preparedSources;
};
