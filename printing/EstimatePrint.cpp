/*
 * Builds the estimate print options form in code, fits its choices to the estimate at hand, stores
 * and restores them as ini text, and drives the printing itself. The order of calls is the
 * constructor, PrepareOptions, an optional LoadOptions, then BeginPrint, Print and EndPrint. Print
 * hands the area, repair and roof tables to the page code through AreaTableDS, RepairsDS and
 * RoofTable, and runs the body once for the whole estimate and again for each chosen mold or
 * non-mold pass. PrintHeader and PrintFooter work page by page from EstimatePageKind and the page
 * counters, while afterBody adds the total page and appendices through the registered sections.
 */
#include "printing/EstimatePrint.h"

#include "printing/EstimateSections.h"
#include "printing/GPrint.h"

#include "estimate/CostDbTree.h"
#include "estimate/DepreciationRules.h"
#include "estimate/EstimateRetotal.h"
#include "estimate/EstimateTotals.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/ClaimFiles.h"
#include "foundation/ClaimRecords.h"
#include "foundation/CommonData.h"
#include "foundation/CurrentUser.h"
#include "foundation/DataRoot.h"
#include "foundation/Formatting.h"
#include "foundation/HelpTopics.h"
#include "foundation/HigherServices.h"
#include "foundation/ProductHooks.h"
#include "foundation/Kvwdata.h"
#include "foundation/ReportHeader.h"
#include "foundation/SafeOps.h"
#include "foundation/UserPrefs.h"
#include "platform/core/Errors.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageService.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"
#include "platform/report/ReportCanvas.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <cmath>

using orv::report::ReportCanvas;

// Tells PrintFooter which label and page counter a page uses, and PrintHeader whether the page is
// the cover (1). BeginPrint starts it at 1 or 0 according to CBCover.
quint8 EstimatePageKind = 0;
// Header shading as a percentage, set in afterBody from the shading choice.
int ShadePercent = 0;

namespace {

constexpr int kMsgId = 999;
const QString kSection = QStringLiteral("EstPrint");

// The parent owns the box. The object name is set apart from the caption because PrepareOptions
// changes some captions later.
QCheckBox *check(QWidget *parent, QLayout *layout, const char *name, const QString &caption)
{
    auto *box = new QCheckBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    layout->addWidget(box);
    return box;
}

// Unlike check, this adds the box to no layout; buildForm places each group itself.
QGroupBox *group(QWidget *parent, const char *name, const QString &caption)
{
    auto *box = new QGroupBox(caption, parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

// LoadOptionsIniText counts only "1" as on, so this form and that test must stay in step.
QString flag(bool on)
{
    return on ? QStringLiteral("1") : QStringLiteral("0");
}

} // namespace

// Returned by reference so that other code can install a printer. It is created on first use,
// which makes it usable during static initialisation, and it starts empty, so callers must test it
// before calling.
std::function<double(ReportCanvas &)> &CustomPageHeaderPrinter()
{
    static std::function<double(ReportCanvas &)> printer;
    return printer;
}

// The custom printer's result replaces the top margin, while the fallback adds 1.01 to the present
// one. The bottom margin grows by 0.3 either way, so the margins must be set afresh before each
// call, as PrintHeader does, or they would creep inwards from page to page.
void PrintEstimatePageHeader(ReportCanvas &report)
{
    if (ReadUserPrefInt(QStringLiteral("Header-Choice"), 0) == 1 && CustomPageHeaderPrinter())
        report.setTopMargin(CustomPageHeaderPrinter()(report));
    else
        report.setTopMargin(report.topMargin() + 1.01);
    report.setBottomMargin(report.bottomMargin() + 0.3);
    report.home();
}

TEstimateReportSections &EstimateReportSections()
{
    static TEstimateReportSections sections;
    return sections;
}

// One form class serves all three estimate types. The cast in the second callback relies on the
// item having come from the factory registered beside it. The factory passes no owner widget, so
// the unique_ptr is the only owner.
void RegisterEstimatePrintItem()
{
    RegisterEstimateReportSections();
    for (int type : {ptBuildingEstimate, ptContentsEstimate, ptAPSEstimate})
        RegisterPrintItemClass(type, {QStringLiteral("TForm_EstimatePrint"),
                                      [](const TSourceIdent &ident) {
                                          return std::make_unique<TForm_EstimatePrint>(nullptr, ident.AreaID,
                                                                                       ident.SingleArea);
                                      },
                                      [](TForm_ORVPrint &item) {
                                          static_cast<TForm_EstimatePrint &>(item).PrepareOptions();
                                      }});
}

// ---------------------------------------------------------------- the form

TForm_EstimatePrint::TForm_EstimatePrint(QWidget *owner, qint32 areaId, bool singleArea)
    : TForm_ORVPrint(owner), SingleArea(singleArea), AreaID(areaId)
{
    setObjectName(QStringLiteral("Form_EstimatePrint"));
    setWindowTitle(QStringLiteral("Estimate Printing Options"));
    // The controls must exist before FormCreate sets their defaults. By then the handlers are
    // connected, so those defaults already pass through them. Nothing here reads the estimate;
    // that waits for PrepareOptions.
    buildForm();
    FormCreate();
    wireShells();
}

TForm_EstimatePrint::~TForm_EstimatePrint()
{
    // FormDestroy: the shading is the user's default for the next estimate report.
    orv::IgnoringFailures([this] {
        // Wrapped because an exception leaving a destructor would end the program; a failed write
        // merely loses the new default.
        WriteUserPrefString(QStringLiteral("Est_Print_Shading"), QString::number(ShadingIndex()));
    });
    // Clearing the list changes its current index, which would otherwise call LUCBChange while the
    // form is being taken down.
    LUCB->blockSignals(true);
    LUCB->clear();
    m_diagTable.reset();
    for (orv::report::MemoBuffer &notes : GroupNotes)
        notes.clear();
}

template <size_t N>
void TForm_EstimatePrint::radioItems(QGroupBox *box, QBoxLayout *layout, const std::array<const char *, N> &captions,
                                     std::array<QRadioButton *, N> &items, void (TForm_EstimatePrint::*click)())
{
    // Object names are the box name plus the index, such as RGFormat0 and RGFormat1. The buttons
    // share one parent, so Qt keeps at most one of them checked. Checking a button that is already
    // checked emits nothing, so the handler runs only on a real change.
    for (size_t i = 0; i < N; ++i) {
        items[i] = new QRadioButton(QLatin1String(captions[i]), box);
        items[i]->setObjectName(box->objectName() + QString::number(i));
        layout->addWidget(items[i]);
        // A choice made in code counts as a click, as the option set-up relies on.
        connect(items[i], &QRadioButton::toggled, this, [this, click](bool on) {
            // Moving the choice toggles two buttons, the old one off and the new one on. Reacting
            // only to the latter gives one call per change.
            if (on)
                (this->*click)();
        });
    }
}

void TForm_EstimatePrint::buildForm()
{
    // Radio buttons are connected while later controls do not exist yet, and RGShadingClick uses
    // CBEst. No connected radio button may therefore be checked inside this method; FormCreate
    // makes the first choices.
    auto *main = new QVBoxLayout(this);

    GBGeneral = group(this, "GBGeneral", QStringLiteral("General Options"));
    auto *general = new QHBoxLayout(GBGeneral);
    RGShading = group(GBGeneral, "RGShading", QStringLiteral("Header Shading"));
    // The order of the captions carries meaning: afterBody multiplies the index by 5 to get the
    // percentage, so "15%" has to stay at index 3.
    radioItems(RGShading, new QHBoxLayout(RGShading), std::to_array<const char *>({"None", "5%", "10%", "15%", "20%", "25%"}), RGShadingItems,
               &TForm_EstimatePrint::RGShadingClick);
    RGFormat = group(GBGeneral, "RGFormat", QStringLiteral("Estimate Formats"));
    radioItems(RGFormat, new QVBoxLayout(RGFormat), std::to_array<const char *>({"Condensed", "Formal"}), RGFormatItems,
               &TForm_EstimatePrint::RGFormatClick);
    GBEstimateWide = group(GBGeneral, "GBEstimateWide", QStringLiteral("Estimate Wide Options"));
    auto *wide = new QVBoxLayout(GBEstimateWide);
    CBrec = check(GBEstimateWide, wide, "CBrec", QStringLiteral("Show Non-recoverable Depreciation"));
    CBSOff = check(GBEstimateWide, wide, "CBSOff", QStringLiteral("Include Sign-Off"));
    CB_FMV = check(GBEstimateWide, wide, "CB_FMV", QStringLiteral("Sub FMV for ACV"));
    CB_FMV->setToolTip(QStringLiteral("Use Fair Market Value (FMV) instead of Actual Cash Value (ACV) and\n"
                                      "Adjustment (ADJ) instead of Depreciation (DEP) in estimate printouts."));
    general->addWidget(RGShading);
    general->addWidget(RGFormat);
    general->addWidget(GBEstimateWide);
    main->addWidget(GBGeneral);

    auto *middle = new QHBoxLayout;
    GBEstimate = group(this, "GBEstimate", QString());
    auto *estimate = new QGridLayout(GBEstimate);
    CBEst = new QCheckBox(QStringLiteral("Estimate"), GBEstimate);
    CBEst->setObjectName(QStringLiteral("CBEst"));
    estimate->addWidget(CBEst, 0, 0);
    auto *body = new QVBoxLayout;
    CBUOMs = check(GBEstimate, body, "CBUOMs", QStringLiteral("Show UOMs"));
    CBMain = check(GBEstimate, body, "CBMain", QStringLiteral("Show Main Dims"));
    CBBreak = check(GBEstimate, body, "CBBreak", QStringLiteral("Page Break Areas"));
    CBNotes = check(GBEstimate, body, "CBNotes", QStringLiteral("Show Area Notes"));
    CBOrder = check(GBEstimate, body, "CBOrder", QStringLiteral("User Order"));
    CBGnotes = check(GBEstimate, body, "CBGnotes", QStringLiteral("Show Group Notes"));
    CBDisclaimer = check(GBEstimate, body, "CBDisclaimer", QStringLiteral("Include Disclaimer"));
    CBAreaPics = check(GBEstimate, body, "CBAreaPics", QStringLiteral("Show Area Pictures"));
    estimate->addLayout(body, 1, 0);
    GBShowLineItem = group(GBEstimate, "GBShowLineItem", QStringLiteral("Show with each Line Item"));
    auto *lineItems = new QVBoxLayout(GBShowLineItem);
    clbShowLineItem = new QListWidget(GBShowLineItem);
    clbShowLineItem->setObjectName(QStringLiteral("clbShowLineItem"));
    lineItems->addWidget(clbShowLineItem);
    estimate->addWidget(GBShowLineItem, 1, 1);
    RGCosts = group(GBEstimate, "RGCosts", QStringLiteral("Unit Cost Options"));
    // Shares the shading handler on purpose: choosing a unit cost option also ticks the Estimate
    // box.
    radioItems(RGCosts, new QHBoxLayout(RGCosts), std::to_array<const char *>({"Cost", "Blank", "Line"}), RGCostsItems,
               &TForm_EstimatePrint::RGShadingClick);
    estimate->addWidget(RGCosts, 2, 0, 1, 2);
    middle->addWidget(GBEstimate, 1);

    PanelRight = group(this, "PanelRight", QString());
    auto *right = new QVBoxLayout(PanelRight);
    GBCover = group(PanelRight, "GBCover", QString());
    auto *cover = new QVBoxLayout(GBCover);
    CBCover = check(GBCover, cover, "CBCover", QStringLiteral("Cover Page"));
    CBInfo = check(GBCover, cover, "CBInfo", QStringLiteral("Bldg Information"));
    CBVal = check(GBCover, cover, "CBVal", QStringLiteral("Bldg Valuation"));
    CBRecap = check(GBCover, cover, "CBRecap", QStringLiteral("Estimate Recap"));
    CBEnote = check(GBCover, cover, "CBEnote", QStringLiteral("Estimate Comments"));
    CBVital = check(GBCover, cover, "CBVital", QStringLiteral("Estimate Vitals"));
    auto *diagramLabel = new QLabel(QStringLiteral("Diagram (Must check Building Info)"), GBCover);
    diagramLabel->setObjectName(QStringLiteral("Label_Diagram"));
    cover->addWidget(diagramLabel);
    LUCB = new QComboBox(GBCover);
    LUCB->setObjectName(QStringLiteral("LUCB"));
    cover->addWidget(LUCB);
    right->addWidget(GBCover);
    GBTotal = group(PanelRight, "GBTotal", QStringLiteral("Total Page"));
    auto *total = new QVBoxLayout(GBTotal);
    CBTPage = check(GBTotal, total, "CBTPage", QStringLiteral("Total Page"));
    right->addWidget(GBTotal);
    GBAppendices = group(PanelRight, "GBAppendices", QStringLiteral("Appendices"));
    auto *appendices = new QVBoxLayout(GBAppendices);
    CBTrades = check(GBAppendices, appendices, "CBTrades", QStringLiteral("Trade Breakdown"));
    // Both buttons have GBAppendices as parent and so exclude each other. Neither has a handler;
    // afterBody and OptionsIniText read RBDetailed directly.
    RBDetailed = new QRadioButton(QStringLiteral("Detailed"), GBAppendices);
    RBDetailed->setObjectName(QStringLiteral("RBDetailed"));
    RBSummary = new QRadioButton(QStringLiteral("Summary"), GBAppendices);
    RBSummary->setObjectName(QStringLiteral("RBSummary"));
    appendices->addWidget(RBDetailed);
    appendices->addWidget(RBSummary);
    RBDetailed->setChecked(true);
    CBAddons = check(GBAppendices, appendices, "CBAddons", QStringLiteral("Additional Items Report"));
    CBLessTrades = check(GBAppendices, appendices, "CBLessTrades", QStringLiteral("Less Trades Report"));
    CBRemprot = check(GBAppendices, appendices, "CBRemprot", QStringLiteral("Non-Deductible Item Report"));
    CBAST = check(GBAppendices, appendices, "CBAST", QStringLiteral("Group/Area Summary Report"));
    CBMold = check(GBAppendices, appendices, "CBMold", QStringLiteral("Mold Estimate"));
    CBNonmold = check(GBAppendices, appendices, "CBNonmold", QStringLiteral("Non-Mold Estimate"));
    SpeedButton1 = new QPushButton(QStringLiteral("Clear"), GBAppendices);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    appendices->addWidget(SpeedButton1);
    right->addWidget(GBAppendices);
    middle->addWidget(PanelRight);
    main->addLayout(middle, 1);

    GBGMT = group(this, "GBGMT", QStringLiteral("GMT Audit"));
    auto *gmt = new QHBoxLayout(GBGMT);
    CBGMT = check(GBGMT, gmt, "CBGMT", QStringLiteral("Show GMT"));
    gmt->addWidget(new QLabel(QStringLiteral("Repair Database:"), GBGMT));
    EDB = new QLineEdit(GBGMT);
    EDB->setObjectName(QStringLiteral("EDB"));
    EDB->setReadOnly(true);
    gmt->addWidget(EDB);
    gmt->addWidget(new QLabel(QStringLiteral("GMT To Compare:"), GBGMT));
    EGMT = new QComboBox(GBGMT);
    EGMT->setObjectName(QStringLiteral("EGMT"));
    gmt->addWidget(EGMT);
    main->addWidget(GBGMT);

    // The Tab key does nothing on this form.
    auto *tabs = new QAction(QStringLiteral("Tabs"), this);
    tabs->setObjectName(QStringLiteral("Tabs"));
    tabs->setShortcut(Qt::Key_Tab);
    tabs->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    connect(tabs, &QAction::triggered, this, &TForm_EstimatePrint::TabsExecute);
    addAction(tabs);

    // Connected after all the controls are built, because CBBreakClick touches several of them. It
    // also fires for ticks made in code, since toggled does not tell a click from setChecked.
    for (QCheckBox *box : {CBUOMs, CBMain, CBBreak, CBNotes, CBOrder, CBGnotes, CBDisclaimer, CBAreaPics})
        connect(box, &QCheckBox::toggled, this, &TForm_EstimatePrint::CBBreakClick);
    for (QCheckBox *box : {CBInfo, CBVal, CBRecap, CBEnote, CBVital})
        connect(box, &QCheckBox::toggled, this, &TForm_EstimatePrint::CBInfoClick);
    // This signal also fires on changes made in code, which is why buildDiagramList blocks it
    // while filling the list.
    connect(LUCB, &QComboBox::currentIndexChanged, this, &TForm_EstimatePrint::LUCBChange);
    connect(clbShowLineItem, &QListWidget::itemChanged, this,
            [this](QListWidgetItem *item) { clbShowLineItemClick(clbShowLineItem->row(item)); });
    connect(SpeedButton1, &QPushButton::clicked, this, &TForm_EstimatePrint::SpeedButton1Click);
}

void TForm_EstimatePrint::FormCreate()
{
    // Without a stored preference index 2 is used, which is 10%. A stored value outside 0 to 5,
    // such as the -1 that the destructor writes when nothing is chosen, is ignored by
    // SetShadingIndex.
    SetShadingIndex(ReadUserPrefInt(QStringLiteral("Est_Print_Shading"), 2));
    SetFormatIndex(0);
    SetCostsIndex(0);
    CBEst->setChecked(true);
    CBUOMs->setChecked(true);
    CBMain->setChecked(true);
    CBNotes->setChecked(true);
    CBGnotes->setChecked(true);
    // A named option set of the user is looked up by its key (name and user), never by a
    // filter text that the name could change; nothing of the row is applied.
    const QString optionName = ReadUserPrefString(QStringLiteral("PrintOpt-OptionName"), QStringLiteral("DogX"));
    // "DogX" is the default that stands for no named option set, so the table is opened only when
    // the user has a name stored. Single-area printing skips the lookup altogether.
    if (!SingleArea && optionName != QLatin1String("DogX") &&
        orv::db::tableExists(DataRoot(), QStringLiteral("epopts.db"))) {
        orv::db::Table options(DataRoot(), QStringLiteral("epopts.db"));
        AbortIfFailed(SafeOpen(&options, kMsgId));
        options.locate(QStringLiteral("OptionName;UserID"), {optionName, CurrentUserID});
        AbortIfFailed(SafeClose(&options, kMsgId));
    }
    FormalConfirmed = false;
    // The diagram list stays closed until CBInfo is ticked; CBInfoClick switches it on and off.
    LUCB->setEnabled(false);
    CBDisclaimer->setChecked(ReadUserPrefBool(QStringLiteral("Est-DisclaimerDefault"), true));
    FormalConfirmed = false;
}

// Gives -1 when no button is checked, a case afterBody turns into 0 percent.
int TForm_EstimatePrint::ShadingIndex() const
{
    for (int i = 0; i < 6; ++i)
        if (RGShadingItems[size_t(i)]->isChecked())
            return i;
    return -1;
}

void TForm_EstimatePrint::SetShadingIndex(int index)
{
    if (index >= 0 && index < 6)
        RGShadingItems[size_t(index)]->setChecked(true);
}

int TForm_EstimatePrint::FormatIndex() const
{
    return RGFormatItems[1]->isChecked() ? 1 : 0;
}

// Every value except 1 selects Condensed, so an odd number in stored options cannot leave the
// format unset. A change to Condensed also clears CBBreak through RGFormatClick.
void TForm_EstimatePrint::SetFormatIndex(int index)
{
    RGFormatItems[index == 1 ? 1 : 0]->setChecked(true);
}

// Falls back to 0, the "Cost" choice, unlike ShadingIndex with its -1.
int TForm_EstimatePrint::CostsIndex() const
{
    for (int i = 0; i < 3; ++i)
        if (RGCostsItems[size_t(i)]->isChecked())
            return i;
    return 0;
}

void TForm_EstimatePrint::SetCostsIndex(int index)
{
    if (index >= 0 && index < 3)
        RGCostsItems[size_t(index)]->setChecked(true);
}

// Returns a reference so that one mapping serves both reading and writing. A value that matches no
// case lands on CBDTIFeatures, so a new line flag needs its own case here.
bool &TForm_EstimatePrint::Flag(int lineFlag)
{
    switch (lineFlag) {
    case lfUNotes: return CBUNotes;
    case lfConditionRating: return CBConditionRating;
    case lfOr: return CBOr;
    case lfCustItem: return CBCustItem;
    case lfWall: return CBWall;
    case lfDep: return CBDep;
    case lfTrackNum: return CBTrackNum;
    default: return CBDTIFeatures;
    }
}

void TForm_EstimatePrint::SyncLineItemChecks()
{
    // The bool members hold the real state and the list only shows it. Without the blocker each
    // setCheckState would raise itemChanged and write back through clbShowLineItemClick. Call this
    // after changing any of these flags in code.
    const QSignalBlocker block(clbShowLineItem);
    for (int row = 0; row < clbShowLineItem->count(); ++row) {
        QListWidgetItem *item = clbShowLineItem->item(row);
        item->setCheckState(Flag(item->data(Qt::UserRole).toInt()) ? Qt::Checked : Qt::Unchecked);
    }
}

void TForm_EstimatePrint::buildLineItemList()
{
    const QSignalBlocker block(clbShowLineItem);
    clbShowLineItem->clear();
    const bool quenley = BrandKind == kBrandQuenley;
    std::vector<std::pair<const char *, int>> items = {{"User Notes", lfUNotes}};
    if (quenley)
        items.push_back({"Condition Rating", lfConditionRating});
    items.push_back({"Unit Cost Overrides", lfOr});
    items.push_back({"Custom Items", lfCustItem});
    // The same flag can stand behind a different caption: lfWall is "Mark Non-taxable Items" for
    // contents and "Wall/Height Information" otherwise. ContentsEstimate must therefore be set
    // before the list is built.
    if (ContentsEstimate) {
        items.push_back({"Mark Non-taxable Items", lfWall});
        items.push_back({"Depreciation %", lfDep});
        items.push_back({"Tracking #s", lfTrackNum});
        items.push_back({"DTI Features", lfDTIFeatures});
    } else {
        items.push_back({"Wall/Height Information", lfWall});
        items.push_back({"Depreciation %", lfDep});
        items.push_back({"Number Items", lfTrackNum});
    }
    // The flag travels with the item as user data, so code that handles a row never depends on its
    // position, which shifts with the brand and the estimate type.
    for (const auto &[caption, lineFlag] : items) {
        auto *item = new QListWidgetItem(QLatin1String(caption), clbShowLineItem);
        item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
        item->setData(Qt::UserRole, lineFlag);
        // An item shows a check box only once it has a check state. The real states follow when
        // SyncLineItemChecks runs.
        item->setCheckState(Qt::Unchecked);
    }
}

// ---------------------------------------------------------------- handlers

void TForm_EstimatePrint::RGFormatClick()
{
    // Page breaks between areas belong to the Formal format only. Clearing the box runs
    // CBBreakClick in turn, which also resets FormalConfirmed.
    if (FormatIndex() == 0)
        CBBreak->setChecked(false);
}

void TForm_EstimatePrint::RGShadingClick()
{
    // Shading and unit costs matter only when the estimate body prints, so choosing either one
    // ticks it.
    CBEst->setChecked(true);
}

void TForm_EstimatePrint::CBBreakClick()
{
    // All eight body options arrive here, so sender() tells which one moved. Turning one on
    // implies printing the body; turning one off leaves CBEst as it was.
    if (auto *box = qobject_cast<QCheckBox *>(sender()); box && box->isChecked())
        CBEst->setChecked(true);
    // A single-area print has its format and page breaks fixed by PrepareOptions, so there is
    // nothing to ask.
    if (SingleArea)
        return;
    // FormalConfirmed keeps the question from coming back each time another body option changes
    // while page breaks are on. It is set before the format is switched.
    if (CBBreak->isChecked() && !FormalConfirmed) {
        if (orv::Messages().messageDlg(QStringLiteral("Page Break Areas is only available for Formal Estimate format."
                                                      "\r\n\r\nAre you sure you want Formal estimate format?"),
                                       orv::MsgDlgType::Warning, orv::mbYes | orv::mbNo) == orv::mrYes) {
            FormalConfirmed = true;
            SetFormatIndex(1);
        } else {
            FormalConfirmed = false;
            // Unticking enters this handler again. That inner call finds CBBreak off, skips the
            // question and sets FormalConfirmed to false, so refusing cannot loop.
            CBBreak->setChecked(false);
        }
        return;
    }
    // Reached when page breaks are off or already agreed to. Turning them off withdraws the
    // agreement, so the next tick asks again.
    FormalConfirmed = CBBreak->isChecked();
}

void TForm_EstimatePrint::CBInfoClick()
{
    // These pages go with the cover, so any of them brings it in. It works one way only: clearing
    // the last of them leaves CBCover ticked.
    if (CBInfo->isChecked() || CBVal->isChecked() || CBRecap->isChecked() || CBEnote->isChecked() ||
        CBVital->isChecked())
        CBCover->setChecked(true);
    LUCB->setEnabled(CBInfo->isChecked());
}

void TForm_EstimatePrint::LUCBChange()
{
    const int object = LUCB->currentData().toInt();
    // 99999 marks the blank first entry. The index has to be tested as well, because with no
    // current entry the data converts to 0 and would pass for a diagram number.
    DiagramID = LUCB->currentIndex() < 0 || object == 99999 ? -1 : object;
}

void TForm_EstimatePrint::clbShowLineItemClick(int row)
{
    QListWidgetItem *item = clbShowLineItem->item(row);
    // Carries the user's tick into the matching member, the reverse direction of
    // SyncLineItemChecks.
    if (item)
        Flag(item->data(Qt::UserRole).toInt()) = item->checkState() == Qt::Checked;
}

void TForm_EstimatePrint::SpeedButton1Click()
{
    for (QCheckBox *box : {CBAddons, CBAST, CBLessTrades, CBTrades, CBRemprot, CBMold, CBNonmold})
        box->setChecked(false);
}

// ---------------------------------------------------------------- the set-up

void TForm_EstimatePrint::applyRuleA()
{
    // Starts from off and disabled, so that every path that finds no grounds for the option, the
    // early return included, leaves it that way.
    CBrec->setChecked(false);
    CBrec->setEnabled(false);
    bool applies = false, limit = false;
    if (EstimateTable->fieldByName(QStringLiteral("ApplyCoverage"))->asBoolean()) {
        const QString folder = EstimateTable->databaseName();
        if (orv::db::tableExists(folder, QStringLiteral("Coverage.db"))) {
            orv::db::Table coverage(folder, QStringLiteral("Coverage.db"));
            AbortIfFailed(SafeOpen(&coverage, kMsgId));
            const int key = EstimateTable->fieldByName(QStringLiteral("Coverage"))->asInteger();
            if (coverage.locate(QStringLiteral("UniqueTransaction"), {key})) {
                applies = EstimateTable->fieldByName(QStringLiteral("RCCApplies"))->asBoolean();
                // The amount the limit has to reach. With VRCV 200000 and Coinsurance 80, t is
                // 160000.00, so an ActualLimit of 160000 is enough and 159999 is not.
                const double t = RoundPlaces(EstimateTable->fieldByName(QStringLiteral("VRCV"))->asFloat() *
                                                 EstimateTable->fieldByName(QStringLiteral("Coinsurance"))->asFloat() /
                                                 100.0,
                                             2);
                // The t > 0 test stops a missing value or percentage from making any limit look
                // sufficient. ForceRCC replaces the comparison, but it is read only when the
                // coverage row was found, and RCCApplies is still required.
                limit = (t > 0 && coverage.fieldByName(QStringLiteral("ActualLimit"))->asFloat() >= t) ||
                        EstimateTable->fieldByName(QStringLiteral("ForceRCC"))->asBoolean();
            }
            AbortIfFailed(SafeClose(&coverage, kMsgId));
        }
    }
    // Flood policies on this estimate type keep the option off whatever the coverage says.
    // FloodPolicy must therefore be set before this method runs.
    if (IsAPSEstimate() && FloodPolicy)
        return;
    CBrec->setEnabled(applies && limit);
    CBrec->setChecked(applies && limit);
}

bool TForm_EstimatePrint::ruleB()
{
    // Amounts below 0.001 either way count as zero, which absorbs floating-point residue. Without
    // an estimate, a registry or a database folder there is nothing to break down by trade.
    if (std::fabs(EstimateTable->fieldByName(QStringLiteral("RCV"))->asFloat()) < 0.001 || !DBRegistry ||
        DBRegistry->GetDatabaseDir().isEmpty() || !CurrentEstimate)
        return false;
    const QString dbDir = DBRegistry->GetDatabaseDir();
    if (orv::db::tableExists(dbDir, QStringLiteral("subtrade.db"))) {
        orv::db::Table subtrades(dbDir, QStringLiteral("subtrade.db"));
        AbortIfFailed(SafeOpen(&subtrades, kMsgId));
        bool found = false;
        // Stops at the first subtrade that carries an amount, since the caller needs only a yes or
        // no.
        for (subtrades.first(); !subtrades.eof() && !found; subtrades.next())
            found = std::fabs(CurrentEstimate->GetCellRCV(ckAll, subtrades.fieldByName(QStringLiteral("Trade"))->asInteger(),
                                                          subtrades.fieldByName(QStringLiteral("SubTrade"))->asInteger())) >=
                    0.001;
        AbortIfFailed(SafeClose(&subtrades, kMsgId));
        if (found)
            return true;
    }
    // Last resort when no listed subtrade has an amount or subtrade.db does not exist: trade 0 as
    // a whole may still hold one.
    return std::fabs(CurrentEstimate->GetTradeRCV(ckAll, 0)) >= 0.001;
}

void TForm_EstimatePrint::applyRuleC()
{
    if (!DBRegistry || DBRegistry->GetDatabaseDir().isEmpty()) {
        CBLessTrades->setEnabled(false);
        return;
    }
    bool found = false;
    const QString folder = EstimateTable->databaseName();
    if (CurrentEstimate && orv::db::tableExists(folder, QStringLiteral("Trades.db"))) {
        orv::db::Table trades(folder, QStringLiteral("Trades.db"));
        // Only trades marked as excluded in this estimate count, and one of them must carry an
        // amount before the report is offered.
        trades.setFilter(QStringLiteral("(EstimateID = %1) and (IsExcluded = True)").arg(RecordID));
        trades.setFiltered(true);
        AbortIfFailed(SafeOpen(&trades, kMsgId));
        for (trades.first(); !trades.eof() && !found; trades.next())
            found = CurrentEstimate->GetCellRCV(ckAll, trades.fieldByName(QStringLiteral("Trade"))->asInteger(),
                                                trades.fieldByName(QStringLiteral("Subtrade"))->asInteger()) != 0;
        AbortIfFailed(SafeClose(&trades, kMsgId));
    }
    CBLessTrades->setEnabled(found);
    // An available report is ticked by itself only when O_RCV or P_RCV is above zero. Otherwise it
    // is merely enabled and left to the user.
    if (found && (EstimateTable->fieldByName(QStringLiteral("O_RCV"))->asFloat() > 0 ||
                  EstimateTable->fieldByName(QStringLiteral("P_RCV"))->asFloat() > 0))
        CBLessTrades->setChecked(true);
}

void TForm_EstimatePrint::buildDiagramList()
{
    // Filling the list would otherwise run LUCBChange and alter DiagramID, which PrepareOptions
    // has just set to -1.
    const QSignalBlocker block(LUCB);
    LUCB->clear();
    // The blank entry comes first and means no diagram. LUCBChange recognises it by this number.
    LUCB->addItem(QString(), 99999);
    const QString folder = EstimateTable->databaseName();
    if (orv::db::tableExists(folder, QStringLiteral("diags.db"))) {
        // Kept as a member and left open, because LoadOptionsIniText later looks up the stored
        // diagram in it.
        m_diagTable = std::make_unique<orv::db::Table>(folder, QStringLiteral("diags.db"));
        m_diagTable->setFilter(QStringLiteral("UniqueTransaction > 0"));
        m_diagTable->setFiltered(true);
        AbortIfFailed(SafeOpen(m_diagTable.get(), kMsgId));
        for (m_diagTable->first(); !m_diagTable->eof(); m_diagTable->next())
            LUCB->addItem(m_diagTable->fieldByName(QStringLiteral("Description"))->asString(),
                          m_diagTable->fieldByName(QStringLiteral("UniqueTransaction"))->asInteger());
    }
    LUCB->setCurrentIndex(0);
}

void TForm_EstimatePrint::PrepareOptions()
{
    if (!EstimateTable || !EstimateTable->active())
        throw orv::Exception(QStringLiteral("No estimate is open to print."));
    // For a single area the current row and CurrentEstimate are used as they stand; otherwise both
    // are set up here for RecordID.
    if (!SingleArea) {
        if (!EstimateTable->locate(QStringLiteral("UniqueTransaction"), {RecordID}))
            throw orv::Exception(QStringLiteral("The estimate to print was not found."));
        // Created before the totals are built and kept with the build number. BeginPrint passes
        // both to RenewCurrentEstimate to decide whether these totals can be used again.
        m_preparedSources = std::make_unique<TKVWEstimateSources>(EstimateTable->databaseName());
        ReplaceCurrentEstimate(EstimateTable);
        m_preparedBuild = CurrentEstimate->BuildNumber();
        if (DBRegistry)
            DBRegistry->Select(EstimateTable->fieldByName(QStringLiteral("DatabaseName"))->asString(),
                               EstimateTable->fieldByName(QStringLiteral("GMTName"))->asString());
    }
    // Both kinds are settled first because much of what follows depends on them: applyRuleA reads
    // FloodPolicy, and the captions and the line item list read ContentsEstimate.
    ContentsEstimate = !IsNotContentsEstimate();
    FloodPolicy = FolderTable && FolderTable->active() && IsFloodPolicy();
    // Rule A needs the flood test.
    applyRuleA();
    DiagramID = -1;
    if (FloodPolicy)
        CBRemprot->setText(QStringLiteral("Flood Protection Report"));
    buildDiagramList();
    // Comes before ruleB and applyRuleC, which read the estimate's RCV, O_RCV and P_RCV fields.
    RetotalEstimate();
    AbortIfFailed(SafeEdit(EstimateTable, kMsgId));

    const QString folder = EstimateTable->databaseName();
    HasAddItems = HasNonDeductible = false;
    if (orv::db::tableExists(folder, QStringLiteral("addons.db"))) {
        // Two passes over the same table: rows with remprot false decide HasAddItems, rows with
        // remprot true decide HasNonDeductible.
        for (bool remprot : {false, true}) {
            orv::db::Table addons(folder, QStringLiteral("addons.db"));
            addons.setFilter(QStringLiteral("(EstimateID = %1) and (remprot = %2)")
                                 .arg(RecordID)
                                 .arg(remprot ? QStringLiteral("true") : QStringLiteral("false")));
            addons.setFiltered(true);
            AbortIfFailed(SafeOpen(&addons, kMsgId));
            (remprot ? HasNonDeductible : HasAddItems) = addons.recordCount() > 0;
            AbortIfFailed(SafeClose(&addons, kMsgId));
        }
    }
    const bool tradesAvailable = ruleB();

    // Without area rows the Group/Area Summary has nothing to list, so this decides whether CBAST
    // is enabled.
    HasAreas = false;
    if (orv::db::tableExists(folder, QStringLiteral("Areas.db"))) {
        orv::db::Table areas(folder, QStringLiteral("Areas.db"));
        areas.setFilter(QStringLiteral("EstimateID = %1").arg(RecordID));
        areas.setFiltered(true);
        AbortIfFailed(SafeOpen(&areas, kMsgId));
        HasAreas = areas.recordCount() > 0;
        AbortIfFailed(SafeClose(&areas, kMsgId));
    }
    TrackMold = EstimateTable->fieldByName(QStringLiteral("TrackMold"))->asBoolean();
    for (QString &name : GroupNames)
        name.clear();

    if (!ContentsEstimate) {
        CBAddons->setEnabled(HasAddItems);
        CBAddons->setChecked(HasAddItems);
        CBRemprot->setEnabled(HasNonDeductible);
        CBRemprot->setChecked(HasNonDeductible);
        applyRuleC();
    } else {
        // Contents estimates use the same boxes for other reports, so captions change here and
        // options that do not apply are switched off.
        CBAddons->setEnabled(false);
        CBAddons->setChecked(false);
        CBRemprot->setEnabled(HasNonDeductible);
        CBRemprot->setChecked(HasNonDeductible);
        CBTrades->setText(QStringLiteral("Category Breakdown"));
        CBLessTrades->setText(QStringLiteral("Salvage Item Report"));
        bool salvage = false;
        if (orv::db::tableExists(folder, QStringLiteral("Repairs.db"))) {
            orv::db::Table repairs(folder, QStringLiteral("Repairs.db"));
            repairs.setFilter(QStringLiteral("(Estimate = %1) and (Salvage > 0.0)").arg(RecordID));
            repairs.setFiltered(true);
            AbortIfFailed(SafeOpen(&repairs, kMsgId));
            salvage = !repairs.isEmpty();
            AbortIfFailed(SafeClose(&repairs, kMsgId));
        }
        CBLessTrades->setEnabled(salvage);
        // Disabling matters as much as unticking: LoadOptionsIniText checks isEnabled for these
        // three, so stored options cannot turn them back on.
        for (QCheckBox *box : {CBUOMs, CBMain, CBAreaPics}) {
            box->setChecked(false);
            box->setEnabled(false);
        }
        CBOrder->setChecked(true);
        CBOrder->setEnabled(false);
        // The building pages and the diagram list are hidden. They are unticked first because a
        // hidden box would still be read when printing.
        for (QCheckBox *box : {CBInfo, CBVal}) {
            box->setChecked(false);
            box->hide();
        }
        LUCB->hide();
        if (auto *label = findChild<QLabel *>(QStringLiteral("Label_Diagram")))
            label->hide();
        DiagramID = -1;
        CBWall = false;
        CBTPage->setText(QStringLiteral("Inventory Summary"));
    }
    CBTrades->setEnabled(tradesAvailable);
    RBDetailed->setEnabled(tradesAvailable);
    RBSummary->setEnabled(tradesAvailable);
    CBAST->setEnabled(HasAreas);

    ClmBrkOut = EstimateTable->fieldByName(QStringLiteral("ClmBrkOut"))->asString();
    // At most eight characters are used. A ClmBrkOut of "Asbestos removal" gives the captions
    // "Asbestos Estimate" and "Non-Asbestos Estimate".
    const QString prefix = ClmBrkOut.left(8);
    CBMold->setText(prefix + QStringLiteral(" Estimate"));
    CBNonmold->setText(QStringLiteral("Non-") + prefix + QStringLiteral(" Estimate"));
    // Both passes are on by default when the estimate tracks them. When it does not, the boxes are
    // hidden, cleared and disabled, and LoadOptionsIniText leaves disabled ones alone.
    for (QCheckBox *box : {CBMold, CBNonmold}) {
        box->setVisible(TrackMold);
        box->setEnabled(TrackMold);
        box->setChecked(TrackMold);
    }

    buildLineItemList();

    // The fixed choices are set before their boxes are locked. Ticking CBBreak raises no question
    // here, since CBBreakClick returns early for a single area.
    if (SingleArea) {
        setWindowTitle(QStringLiteral("Group/Area Printing Options"));
        CBSOff->setChecked(false);
        CBSOff->setEnabled(false);
        SetFormatIndex(1);
        RGFormat->setEnabled(false);
        RGFormat->hide();
        CBCover->setChecked(false);
        CBTPage->setChecked(false);
        CBEst->setChecked(true);
        CBBreak->setChecked(true);
        CBEst->setEnabled(false);
        CBBreak->setEnabled(false);
        // PanelRight is about to be hidden, so the user could no longer clear these.
        for (QCheckBox *box : {CBTrades, CBAddons, CBLessTrades, CBRemprot, CBAST, CBMold, CBNonmold})
            box->setChecked(false);
        PanelRight->hide();
        CBGMT->setChecked(false);
        GBGMT->hide();
    }

    // Runs after the general defaults so that the flood settings win over them. The line flags set
    // here reach the list only through SyncLineItemChecks below.
    if (FloodPolicy && BrandKind != kBrandQuenley) {
        SetFormatIndex(1);
        if (ReadUserPrefBool(QStringLiteral("FloodShade0"), false))
            SetShadingIndex(0);
        if (!ContentsEstimate)
            CBWall = true;
        else
            CBTrackNum = true;
        CBCover->setChecked(true);
        CBRecap->setChecked(true);
        CBEnote->setChecked(true);
        if (!ContentsEstimate) {
            CBInfo->setChecked(true);
            CBVal->setChecked(true);
        }
        CBTPage->setChecked(true);
    }
    CBUNotes = true;
    SyncLineItemChecks();

    EDB->setText(EstimateTable->fieldByName(QStringLiteral("DatabaseName"))->asString());
    QStringList gmts;
    if (DBRegistry)
        DBRegistry->GetGMTNames(gmts, EDB->text());
    EGMT->clear();
    EGMT->addItems(gmts);
    // A name that is not in the list gives -1, leaving nothing selected; OptionsIniText then
    // stores an empty name.
    EGMT->setCurrentIndex(EGMT->findText(EstimateTable->fieldByName(QStringLiteral("GMTName"))->asString()));
    setProperty("helpTopicScreen", QStringLiteral("Print Estimate Options KVW"));
}

// ---------------------------------------------------------------- options

QByteArray TForm_EstimatePrint::OptionsIniText()
{
    return WriteOptionsIniText([this](orv::IniFile &ini) {
        // The keys are a stored format shared with LoadOptionsIniText. Some differ in case from
        // the member, such as CBGNotes, CBENote, CBNonMold and CBRemProt, so do not derive them
        // from the names.
        auto write = [&ini](const char *key, const QString &value) {
            ini.writeString(kSection, QLatin1String(key), value);
        };
        write("RGFormat", QString::number(FormatIndex()));
        write("CBSOff", flag(CBSOff->isChecked()));
        write("CB_FMV", flag(CB_FMV->isChecked()));
        write("CBrec", flag(CBrec->isChecked()));
        write("RGShading", QString::number(ShadingIndex()));
        write("CBEst", flag(CBEst->isChecked()));
        write("CBBreak", flag(CBBreak->isChecked()));
        write("CBUOMs", flag(CBUOMs->isChecked()));
        write("CBMain", flag(CBMain->isChecked()));
        write("CBAreaPics", flag(CBAreaPics->isChecked()));
        write("CBNotes", flag(CBNotes->isChecked()));
        write("CBGNotes", flag(CBGnotes->isChecked()));
        write("CBOrder", flag(CBOrder->isChecked()));
        write("CBDisclaimer", flag(CBDisclaimer->isChecked()));
        write("CBUNotes", flag(CBUNotes));
        // Written only for the brand whose list offers this item; loading has the same condition.
        if (BrandKind == kBrandQuenley)
            write("CBConditionRating", flag(CBConditionRating));
        write("CBOr", flag(CBOr));
        write("CBCustItem", flag(CBCustItem));
        write("CBWall", flag(CBWall));
        write("CBDep", flag(CBDep));
        write("CBTrackNum", flag(CBTrackNum));
        write("CBDTIFeatures", flag(CBDTIFeatures));
        write("RGCosts", QString::number(CostsIndex()));
        write("CBCover", flag(CBCover->isChecked()));
        write("CBRecap", flag(CBRecap->isChecked()));
        write("CBENote", flag(CBEnote->isChecked()));
        write("CBVital", flag(CBVital->isChecked()));
        write("CBInfo", flag(CBInfo->isChecked()));
        write("CBVal", flag(CBVal->isChecked()));
        // The key is left out while the list is disabled, and a missing key loads as -1, the same
        // as no diagram.
        if (LUCB->isEnabled())
            write("LUDiag", LUCB->currentText().isEmpty() ? QStringLiteral("-1") : QString::number(DiagramID));
        write("CBTPage", flag(CBTPage->isChecked()));
        write("CBAddons", flag(CBAddons->isChecked()));
        write("CBAST", flag(CBAST->isChecked()));
        write("CBMold", flag(CBMold->isChecked()));
        write("CBNonMold", flag(CBNonmold->isChecked()));
        write("CBLessTrades", flag(CBLessTrades->isChecked()));
        write("CBTrades", flag(CBTrades->isChecked()));
        // RBSummary is not stored, because loading selects it whenever this value is not "1".
        write("RBDetailed", flag(RBDetailed->isChecked()));
        write("CBRemProt", flag(CBRemprot->isChecked()));
        write("CBGMT", flag(CBGMT->isChecked()));
        // Stored by name, since the position in the list can differ from one database to another.
        write("EGMT", EGMT->currentIndex() < 0 ? QString() : EGMT->currentText());
    });
}

void TForm_EstimatePrint::LoadOptionsIniText(const QByteArray &text)
{
    ReadOptionsIniText(text, [this](const orv::IniFile &ini) {
        // A missing key takes the given default; any stored text other than "1" counts as off.
        auto on = [&ini](const char *key, const char *def) {
            return ini.readString(kSection, QLatin1String(key), QLatin1String(def)) == QLatin1String("1");
        };
        auto index = [&ini](const char *key, int def) { return ini.readInteger(kSection, QLatin1String(key), def); };
        // Must come before CBBreak is restored, since changing to Condensed clears that box.
        SetFormatIndex(index("RGFormat", 0));
        CBSOff->setChecked(on("CBSOff", "0"));
        CB_FMV->setChecked(on("CB_FMV", "0"));
        CBrec->setChecked(on("CBrec", "0"));
        SetShadingIndex(index("RGShading", 2));
        CBEst->setChecked(on("CBEst", "1"));
        CBBreak->setChecked(on("CBBreak", "0"));
        // The isEnabled test keeps these off for contents estimates, where PrepareOptions has
        // disabled them, even if the stored value is "1".
        for (auto [box, key] : {std::pair{CBUOMs, "CBUOMs"}, std::pair{CBAreaPics, "CBAreaPics"},
                                std::pair{CBMain, "CBMain"}})
            box->setChecked(box->isEnabled() && on(key, box == CBAreaPics ? "1" : "1"));
        CBNotes->setChecked(on("CBNotes", "1"));
        CBGnotes->setChecked(on("CBGNotes", "1"));
        CBOrder->setChecked(on("CBOrder", "0"));
        CBDisclaimer->setChecked(on("CBDisclaimer", "0"));
        CBUNotes = on("CBUNotes", "1");
        if (BrandKind == kBrandQuenley)
            CBConditionRating = on("CBConditionRating", "1");
        CBOr = on("CBOr", "0");
        CBCustItem = on("CBCustItem", "0");
        CBWall = on("CBWall", "0");
        CBDep = on("CBDep", "0");
        CBTrackNum = on("CBTrackNum", "0");
        CBDTIFeatures = on("CBDTIFeatures", "0");
        // The flags were assigned directly, so the visible list has to be brought into line.
        SyncLineItemChecks();
        SetCostsIndex(index("RGCosts", 0));
        // Restored before the pages that depend on it. If CBRecap is off and the stored text has
        // CBCover=0 and CBRecap=1, turning CBRecap on ticks the cover again through CBInfoClick.
        CBCover->setChecked(on("CBCover", "0"));
        CBRecap->setChecked(on("CBRecap", "0"));
        CBEnote->setChecked(on("CBENote", "0"));
        CBVital->setChecked(on("CBVital", "0"));
        CBInfo->setChecked(on("CBInfo", "0"));
        CBVal->setChecked(on("CBVal", "0"));
        LUCB->setCurrentIndex(0);
        const int diagram = index("LUDiag", -1);
        // A stored diagram is taken up only if the building information is on and its row still
        // exists; otherwise the blank entry chosen above stays.
        if (CBInfo->isChecked() && diagram >= 0 && m_diagTable && m_diagTable->active() &&
            m_diagTable->locate(QStringLiteral("UniqueTransaction"), {diagram})) {
            const int at = LUCB->findText(m_diagTable->fieldByName(QStringLiteral("Description"))->asString());
            if (at >= 0) {
                // The entry is found by description, which may not be unique, so DiagramID is
                // assigned after the selection. If diagrams 3 and 7 are both called "Main floor"
                // and 7 was stored, the list may select entry 3 and LUCBChange set 3; the next
                // line puts 7 back.
                LUCB->setCurrentIndex(at);
                DiagramID = diagram;
            }
        }
        CBTPage->setChecked(on("CBTPage", "0"));
        CBAddons->setChecked(on("CBAddons", "0"));
        CBAST->setChecked(on("CBAST", "0"));
        if (CBMold->isEnabled())
            CBMold->setChecked(on("CBMold", "0"));
        if (CBNonmold->isEnabled())
            CBNonmold->setChecked(on("CBNonMold", "0"));
        CBLessTrades->setChecked(on("CBLessTrades", "0"));
        CBTrades->setChecked(on("CBTrades", "0"));
        (on("RBDetailed", "0") ? RBDetailed : RBSummary)->setChecked(true);
        CBRemprot->setChecked(on("CBRemProt", "0"));
        CBGMT->setChecked(on("CBGMT", "0"));
        const int gmt = EGMT->findText(ini.readString(kSection, QStringLiteral("EGMT"), QString()));
        // An unknown name falls back to the first entry, or to no selection when the list is
        // empty.
        EGMT->setCurrentIndex(gmt >= 0 ? gmt : (EGMT->count() > 0 ? 0 : -1));
    });
}

void TForm_EstimatePrint::SaveOptions(orv::db::Field &field)
{
    field.setAsBytes(OptionsIniText());
}

void TForm_EstimatePrint::LoadOptions(orv::db::Field &field)
{
    LoadOptionsIniText(field.asBytes());
}

// ---------------------------------------------------------------- the operations

void TForm_EstimatePrint::BeginPrint()
{
    if (!SingleArea && EstimateTable && EstimateTable->active()) {
        // The table may have moved to another row since the options were prepared.
        EstimateTable->locate(QStringLiteral("UniqueTransaction"), {RecordID});
        // Printing right after the options were prepared, the totals built then are taken
        // when nothing they were built from changed since; any later print builds anew.
        const std::unique_ptr<TKVWEstimateSources> sources = std::move(m_preparedSources);
        // Moving the sources out leaves the member empty, so the prepared totals serve a single
        // print and a second BeginPrint takes the other branch.
        if (sources)
            RenewCurrentEstimate(EstimateTable, std::exchange(m_preparedBuild, 0), *sources);
        else
            ReplaceCurrentEstimate(EstimateTable);
        if (DBRegistry)
            DBRegistry->Select(EstimateTable->fieldByName(QStringLiteral("DatabaseName"))->asString(),
                               EstimateTable->fieldByName(QStringLiteral("GMTName"))->asString());
    }
    // Page numbers and item counters belong to one print run, so each run begins again at 1.
    LastPagePrefix = -1;
    BodyPage = PageA = PageB = PageSalvage = PageD = PageE = PageSummary = 1;
    ItemCounter = ContentsItemCounter = 1;
    EstimatePageKind = CBCover->isChecked() ? 1 : 0;
    ConsistencyErrors = 0;
    // Drops the cached text so that a changed disclaimer shows in the next print; PrintFooter
    // reads it again when first needed.
    m_disclaimer.reset();
    // Data export overrides the user's line item choices, and the list is synchronised to show it.
    if (ExportDataMode) {
        CBOr = CBCustItem = CBDTIFeatures = true;
        CBDep = CBTrackNum = false;
        SyncLineItemChecks();
    }
}

void TForm_EstimatePrint::EndPrint()
{
    // Only the estimate that this form put in place is deleted. In single-area printing it came
    // from elsewhere and is still in use there. Clearing the pointer keeps later code from
    // reaching freed memory.
    if (!SingleArea) {
        delete CurrentEstimate;
        CurrentEstimate = nullptr;
    }
}

void TForm_EstimatePrint::Print(ReportCanvas &report)
{
    AreaPictures.reset();
    if (LUCB->currentText().isEmpty())
        DiagramID = -1;
    // A failed selection reports the problem and printing goes on without reloading the database.
    if (CBGMT->isChecked()) {
        if (!DBRegistry || !DBRegistry->Select(EDB->text(), EGMT->currentText())) {
            orv::Messages().messageDlg(QStringLiteral("DB/GMT Not Found, Audit Cancelled"), orv::MsgDlgType::Error,
                                       orv::mbOK);
        } else {
            const TDBHeader *header = CostDbOutline ? CostDbOutline->Header() : nullptr;
            // Reloads only when the outline in memory belongs to a different database or GMT than
            // the one just selected.
            if (!header || header->DatabaseName != DBRegistry->GetDatabaseName() ||
                header->GMTName != DBRegistry->GetGMTName())
                LoadDatabase(true);
        }
    }

    const QString folder = EstimateTable->databaseName();
    // The area table: the shared one (its place kept) or one of the item's own.
    orv::db::DataSet *areas = AreaTable;
    QString savedAreaIndex;
    orv::db::Bookmark areaMark;
    // An open shared table is borrowed, so its index and position are saved for restore to put
    // back. Otherwise the form opens a table of its own.
    if (areas && areas->active()) {
        savedAreaIndex = areas->indexName();
        areaMark = areas->bookmark();
        AbortIfFailed(SafeSetIndex(areas, QStringLiteral("UserOrder"), kMsgId));
    } else {
        m_ownAreaTable = std::make_unique<orv::db::Table>(folder, QStringLiteral("Areas.db"));
        m_ownAreaTable->setIndexName(QStringLiteral("UserOrder"));
        AbortIfFailed(SafeOpen(m_ownAreaTable.get(), kMsgId));
        areas = m_ownAreaTable.get();
    }
    areas->setFilter(QStringLiteral("EstimateID = %1").arg(RecordID));
    areas->setFiltered(true);
    // With no areas there is no body to print, whatever the user ticked.
    if (areas->isEmpty())
        CBEst->setChecked(false);

    orv::db::Table *repairs = RepairsTable;
    const bool repairsWasOpen = repairs && repairs->active();
    QString savedRepairsIndex;
    orv::db::Bookmark repairsMark;
    std::unique_ptr<orv::db::Table> ownRepairs;
    const QString repairsIndex = CBOrder->isChecked() ? QStringLiteral("UserOrder") : QStringLiteral("ScreenOrder");
    // There are three cases: an open shared table is borrowed and put back afterwards, a shared
    // table that is closed is opened here and closed again, and without one a local table is used.
    // repairsWasOpen separates the first case from the others when restoring.
    if (repairsWasOpen) {
        savedRepairsIndex = repairs->indexName();
        repairsMark = repairs->bookmark();
        AbortIfFailed(SafeSetIndex(repairs, repairsIndex, kMsgId));
    } else {
        if (!repairs) {
            ownRepairs = std::make_unique<orv::db::Table>();
            repairs = ownRepairs.get();
        }
        repairs->setDatabaseName(folder);
        repairs->setTableName(QStringLiteral("Repairs.db"));
        repairs->setIndexName(repairsIndex);
        AbortIfFailed(SafeOpen(repairs, kMsgId));
    }
    // The object is created even when Roofs.db does not exist, so RoofTable is then set but points
    // to a table that is not open.
    m_ownRoofTable = std::make_unique<orv::db::Table>(folder, QStringLiteral("Roofs.db"));
    if (orv::db::tableExists(folder, QStringLiteral("Roofs.db"))) {
        m_ownRoofTable->setIndexName(QStringLiteral("ByOrder"));
        AbortIfFailed(SafeOpen(m_ownRoofTable.get(), kMsgId));
    }
    AreaTableDS = areas;
    RepairsDS = repairs;
    RoofTable = m_ownRoofTable.get();

    // Undoes everything Print changed, on success and on failure alike. Each step is guarded on
    // its own so that an error in one cannot skip the rest or hide the exception being rethrown.
    // It also clears the shared pointers before ownRepairs is destroyed at the end of Print.
    auto restore = [&] {
        orv::IgnoringFailures([&] { SafeClose(m_ownRoofTable.get(), kMsgId); });
        m_ownRoofTable.reset();
        RoofTable = nullptr;
        orv::IgnoringFailures([&] {
            repairs->cancelRange();
            if (!repairsWasOpen) {
                repairs->setIndexName(QString());
                SafeClose(repairs, kMsgId);
            } else {
                repairs->setIndexName(savedRepairsIndex);
                if (repairs->bookmarkValid(repairsMark))
                    repairs->gotoBookmark(repairsMark);
            }
        });
        orv::IgnoringFailures([&] {
            // The filter goes before the bookmark is used, because the saved row may belong to
            // another estimate and would be hidden by it.
            areas->setFiltered(false);
            areas->setFilter(QString());
            if (m_ownAreaTable) {
                SafeClose(m_ownAreaTable.get(), kMsgId);
                m_ownAreaTable.reset();
            } else {
                areas->setIndexName(savedAreaIndex);
                if (areas->bookmarkValid(areaMark))
                    areas->gotoBookmark(areaMark);
            }
        });
        AreaTableDS = nullptr;
        RepairsDS = nullptr;
        MoldPass = NonMoldPass = false;
        PassEstimate.reset();
        NonMoldTotals.reset();
    };

    try {
        MoldPass = NonMoldPass = false;
        runBody(report);
        const bool hasRows = !areas->isEmpty();
        if (hasRows && CBMold->isChecked()) {
            // The extra pass prints its body even if the user had left the estimate itself out.
            CBEst->setChecked(true);
            areas->first();
            repairs->first();
            MoldPass = true;
            PassEstimate = std::make_unique<TKVWEstimate>(EstimateTable, mmMold);
            RetotalSubEstimate(1, PassEstimate.get());
            // Starts a new page only if something was printed on the current one, which avoids an
            // empty page between passes.
            if (!PageBlank)
                report.newPage();
            // Each pass is numbered as a document of its own, so its pages and items start at 1
            // again.
            LastPagePrefix = -1;
            BodyPage = ItemCounter = ContentsItemCounter = 1;
            runBody(report);
            PassEstimate.reset();
        }
        if (hasRows && CBNonmold->isChecked()) {
            CBEst->setChecked(true);
            areas->first();
            repairs->first();
            MoldPass = false;
            NonMoldPass = true;
            // The non-mold pass also needs the mold estimate, because TKVWNonMoldTotals is built
            // from the whole estimate together with that part.
            PassEstimate = std::make_unique<TKVWEstimate>(EstimateTable, mmMold);
            NonMoldTotals = std::make_unique<TKVWNonMoldTotals>(CurrentEstimate, PassEstimate.get());
            RetotalSubEstimate(1, PassEstimate.get());
            RetotalSubEstimate(2, nullptr);
            if (!PageBlank)
                report.newPage();
            LastPagePrefix = -1;
            BodyPage = ItemCounter = ContentsItemCounter = 1;
            runBody(report);
            NonMoldTotals.reset();
            PassEstimate.reset();
        }
    } catch (...) {
        // The shared tables must be back in their former state before the caller sees the
        // exception.
        restore();
        throw;
    }
    restore();
}

void TForm_EstimatePrint::runBody(ReportCanvas &report)
{
    AreaTableDS->first();
    MasterShell1.execute(report);
}

void TForm_EstimatePrint::afterBody(ReportCanvas &report)
{
    // The total page and the appendices belong to the main pass only; the extra passes would
    // repeat them.
    if (MoldPass || NonMoldPass)
        return;
    // Each index step is 5 percent, so index 3 gives 15. No selection gives 0.
    ShadePercent = ShadingIndex() < 0 ? 0 : ShadingIndex() * 5;
    TEstimateReportSections &sections = EstimateReportSections();
    // Each section starts its own page, and none when it has nothing to print.
    auto run = [&](const TEstimateReportSections::Section &section) {
        // A section that was never registered is an empty function, and calling one would throw.
        if (section)
            section(*this, report);
    };
    if (CBTPage->isChecked())
        run(sections.PrintTotalPage);
    if (CBAddons->isChecked()) {
        // ADD_RCV decides first. If it is zero, the section still prints when the first matching
        // row in addons.db has an RCV other than zero.
        bool has = EstimateTable->fieldByName(QStringLiteral("ADD_RCV"))->asFloat() != 0;
        const QString folder = EstimateTable->databaseName();
        if (!has && orv::db::tableExists(folder, QStringLiteral("addons.db"))) {
            orv::db::Table addons(folder, QStringLiteral("addons.db"));
            addons.setFilter(QStringLiteral("(EstimateID = %1) and (remprot = false)").arg(RecordID));
            addons.setFiltered(true);
            AbortIfFailed(SafeOpen(&addons, kMsgId));
            addons.first();
            has = !addons.isEmpty() && addons.fieldByName(QStringLiteral("RCV"))->asFloat() != 0;
            AbortIfFailed(SafeClose(&addons, kMsgId));
        }
        if (has)
            run(sections.PrintAdditionalItems);
    }
    if (CBRemprot->isChecked() && EstimateTable->fieldByName(QStringLiteral("RemovalProtection"))->asFloat() > 0)
        run(sections.PrintNonDeductibleItems);
    // One box serves two reports. PrepareOptions gives it the salvage caption for contents, and
    // the choice here has to match.
    if (CBLessTrades->isChecked())
        run(ContentsEstimate ? sections.PrintSalvageItems : sections.PrintExcludedTrades);
    // Takes an extra argument for detailed or summary, so it cannot go through run and tests for
    // an empty function itself.
    if (CBTrades->isChecked() && sections.PrintTradeBreakdown)
        sections.PrintTradeBreakdown(*this, report, RBDetailed->isChecked());
    if (CBAST->isChecked())
        run(sections.PrintGroupAreaSummary);
}

void TForm_EstimatePrint::PrintHeader(ReportCanvas &report)
{
    // Sets the margins from scratch on each page, because the code below enlarges them.
    if (ExportDataMode)
        SetReportMargins(report, 0.5, 0.5, 0, 1.0);
    else
        SetReportMargins(report, 0.5, 0.65, 0.5, 0.5);
    report.home();
    // Applies to the cover page only, and only if a header choice is stored and the brand allows
    // it. PrintEstimatePageHeader then calls the custom printer for choice 1 and just reserves
    // space for any other.
    if (EstimatePageKind == 1 && ReadUserPrefInt(QStringLiteral("Header-Choice"), 0) != 0 &&
        BrandKind != kBrandNoCoverHeader) {
        PrintEstimatePageHeader(report);
    } else {
        QString date;
        // Today's date stands in when no estimate is open or its date is empty.
        if (EstimateTable && EstimateTable->active() &&
            !EstimateTable->fieldByName(QStringLiteral("DateOfEstimate"))->isNull())
            date = EstimateTable->fieldByName(QStringLiteral("DateOfEstimate"))->asDate().toString(QStringLiteral("MM/dd/yyyy"));
        else
            date = QDate::currentDate().toString(QStringLiteral("MM/dd/yyyy"));
        PrintReportHeader(report, date);
    }
    // Moves the top margin to 0.25 below the header, so that home() and the body start under it.
    report.setTopMargin(report.lineTop() + 0.25);
    report.home();
    // These flags describe the page just started. Print reads PageBlank to decide whether a pass
    // needs a new page.
    PageBlank = true;
    PageHasBody = false;
    PageHasItem = false;
    TitlesDue = true;
}

void TForm_EstimatePrint::PrintFooter(ReportCanvas &report)
{
    const QString version = ProductVersionText();
    QString right, prefix = QStringLiteral("Form EST-1/");
    // With page breaks by area the number carries the area prefix: prefix 3 and BodyPage 2 give
    // "Page: 3.2", and without them "Page: 2". It does not advance BodyPage, so each case that
    // uses it does so afterwards.
    auto body = [this](const QString &start) {
        return CBBreak->isChecked() ? start + QString::number(CurrentPagePrefix) + QLatin1Char('.') +
                                          QString::number(BodyPage)
                                    : start + QString::number(BodyPage);
    };
    switch (EstimatePageKind) {
    case 1:
        right = QStringLiteral("Cover Page");
        // The cover is a single page. Without this reset the following page would be labelled as a
        // cover too, unless other code had set a new kind.
        EstimatePageKind = 0;
        break;
    case 2: right = body(QStringLiteral("Page: ")); ++BodyPage; break;
    case 3: right = ContentsEstimate ? QStringLiteral("Summary") : QStringLiteral("Total Page"); break;
    // The counter advances as the footer prints, so each page counts once: the first shows A.1 and
    // leaves 2 for the next.
    case 4: right = QStringLiteral("Page: A.%1").arg(PageA++); break;
    case 5: right = QStringLiteral("Page: B.%1").arg(PageB++); break;
    case 6: right = QStringLiteral("Page: D.%1").arg(PageD++); break;
    // Shares the letter B with kind 5 but counts separately, so the numbering of one does not
    // disturb the other.
    case 8: right = QStringLiteral("Page: B.%1").arg(PageSalvage++); break;
    case 9: right = QStringLiteral("Page: E.%1").arg(PageE++); break;
    case 10:
        right = body(QStringLiteral("Page: "));
        ++BodyPage;
        prefix = QStringLiteral("Form CEST-1/");
        break;
    case 11:
        right = QStringLiteral("Page: %1").arg(PageSummary++);
        prefix = QStringLiteral("EST. Summary/");
        break;
    case 12:
        right = body(QStringLiteral("Page: BrkOut."));
        ++BodyPage;
        prefix = QStringLiteral("Form BRKOUTEST-1/");
        break;
    case 13:
        right = body(QStringLiteral("Page: N."));
        ++BodyPage;
        prefix = QStringLiteral("Form NEST-1/");
        break;
    // Any other kind, 0 included, prints no page label and keeps the standard form prefix.
    default: break;
    }
    PrintReportFooter(report, right, prefix + version);

    if (!CBDisclaimer->isChecked())
        return;
    // Read once per print and kept for the later pages. An empty text is remembered too, so it
    // does not cause another lookup on each page.
    if (!m_disclaimer)
        m_disclaimer = ReadUserPrefString(QStringLiteral("Est-Disclaimer"), QString());
    const QString &disclaimer = *m_disclaimer;
    if (disclaimer.trimmed().isEmpty())
        return;
    // Tabs, font and position are saved because the body continues with them after the footer.
    // They are restored in reverse order below.
    report.pushTabs();
    report.pushFont();
    report.pushPos();
    report.setLineTop(report.bottomLimit() + 0.1);
    report.clearTabs();
    // One centred column from margin to margin: a page width of 8.5 with side margins of 0.5 gives
    // 7.5.
    report.setTab(report.leftMargin(), orv::report::Justify::Center,
                  report.pageWidth() - report.leftMargin() - report.rightMargin(), 2, orv::report::BoxAll, 0);
    report.setFontSize(9);
    report.setBold(true);
    report.setItalic(true);
    report.adjustLine();
    const bool autoBreak = report.autoPageBreak();
    // The disclaimer lies below the bottom limit, where automatic breaking would start a new page
    // from inside the footer. The former setting is put back straight after printing.
    report.setAutoPageBreak(false);
    report.printTab(disclaimer);
    report.setAutoPageBreak(autoBreak);
    report.popPos();
    report.popFont();
    report.popTabs();
}
