/*
 * Shows the priced valuation as a scrolling list of components, additions and built-ins with their
 * totals, above two tabs with the structure total and the insurance values. The constructor makes
 * the fixed labels; each show runs Rebuild, which replaces the row labels, has the shared engine
 * VCostForm1 update itself, copies its texts and ends in Arrange. Arrange places the labels by
 * hand, in units of one header line, and also runs alone on a resize, where it needs no engine.
 * The row lists Components, Additions and Builtins are the state the two share.
 */
#include "valuationwizard/Ni2vwz8.h"

#include "foundation/WindowRoutines.h"
#include "valuation/VCost1.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStackedWidget>
#include <QStyle>
#include <QTabBar>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Pixel widths of the right-aligned value columns. They are fixed, so Arrange can place the
// columns without measuring the figures.
constexpr int kComponentCostWidth = 100;
constexpr int kTotalValueWidth = 99;
constexpr int kInsuranceColumnWidth = 115;

QLabel *boldLabel(const QString &text, QWidget *parent, const char *name)
{
    auto *l = new QLabel(text, parent);
    l->setObjectName(QLatin1String(name));
    QFont bold = l->font();
    bold.setBold(true);
    l->setFont(bold);
    QPalette pal = l->palette();
    pal.setColor(QPalette::WindowText, Qt::black);
    l->setPalette(pal);
    // These labels are in no layout, so they need a size at once; Arrange takes its line height
    // from such a label.
    l->adjustSize();
    return l;
}

QLabel *valueLabel(QWidget *parent, const char *name, int width)
{
    QLabel *l = boldLabel(QString(), parent, name);
    l->setAlignment(Qt::AlignRight | Qt::AlignTop);
    l->resize(width, l->sizeHint().height());
    return l;
}

// Keeps the column width and refreshes the height alone, so the right-aligned text stays on its
// edge.
void setValue(QLabel *label, const QString &text)
{
    label->setText(text);
    label->resize(label->width(), label->sizeHint().height());
}

} // namespace

TNI2VWizForm8::TNI2VWizForm8(QWidget *owner)
    : TValuationWizPage(owner, 8, QStringLiteral("Valuation Summary"), QStringLiteral("Valuation Summary. "))
{
    setObjectName(QStringLiteral("TNI2VWizForm8"));
    setWindowTitle(QStringLiteral("Valuation Totals"));
    TitleBar = MakeTitleBar(QStringLiteral("Valuation Summary"));

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Arrange sizes ScrollPanel itself; a resizable widget would be stretched to the view instead.
    ScrollBox1->setWidgetResizable(false);
    // Made without a parent because setWidget below hands it to the scroll area, which then owns
    // it.
    ScrollPanel = new QWidget;
    ScrollPanel->setObjectName(QStringLiteral("ScrollPanel"));
    ScrollBox1->setWidget(ScrollPanel);
    CompHeader = boldLabel(QStringLiteral("Building Components"), ScrollPanel, "CompHeader");
    AddHeader = boldLabel(QStringLiteral("Building Additions"), ScrollPanel, "AddHeader");
    BuiltinHeader = boldLabel(QStringLiteral("Building Built-ins"), ScrollPanel, "BuiltinHeader");
    CompTotalCaption = boldLabel(QStringLiteral("Total Components Value:"), ScrollPanel, "CompTotalCaption");
    AddTotalCaption = boldLabel(QStringLiteral("Total Additions Value:"), ScrollPanel, "AddTotalCaption");
    BuiltinTotalCaption = boldLabel(QStringLiteral("Total Built-ins Value:"), ScrollPanel, "BuiltinTotalCaption");
    CompTotalValue = valueLabel(ScrollPanel, "CompTotalValue", kTotalValueWidth);
    AddTotalValue = valueLabel(ScrollPanel, "AddTotalValue", kTotalValueWidth);
    BuiltinTotalValue = valueLabel(ScrollPanel, "BuiltinTotalValue", kTotalValueWidth);

    BottomPanel = new QWidget(this);
    BottomPanel->setObjectName(QStringLiteral("BottomPanel"));
    TabSet1 = new QTabBar(BottomPanel);
    TabSet1->setObjectName(QStringLiteral("TabSet1"));
    TabSet1->addTab(QStringLiteral("Total Valuation"));
    TabSet1->addTab(QStringLiteral("Insurance Values"));
    TabSet1->setShape(QTabBar::RoundedSouth);
    Notebook1 = new QStackedWidget(BottomPanel);
    Notebook1->setObjectName(QStringLiteral("Notebook1"));
    TotalPage = new QWidget(Notebook1);
    TotalPage->setObjectName(QStringLiteral("Total Valuation"));
    InsurancePage = new QWidget(Notebook1);
    InsurancePage->setObjectName(QStringLiteral("Depreciated Valuation"));
    // The pages must be added in the order of the tabs, since TabSet1Change uses the tab's index
    // as the page's index.
    Notebook1->addWidget(TotalPage);
    Notebook1->addWidget(InsurancePage);
    StructureCaption = boldLabel(QStringLiteral("Total Structure Valuation:"), TotalPage, "StructureCaption");
    StructureValue = valueLabel(TotalPage, "StructureValue", kTotalValueWidth);
    PerSqFtCaption = boldLabel(QString(), TotalPage, "PerSqFtCaption");
    PerSqFtValue = valueLabel(TotalPage, "PerSqFtValue", kTotalValueWidth);
    ReplacementCaption = valueLabel(InsurancePage, "ReplacementCaption", kInsuranceColumnWidth);
    ReplacementCaption->setText(QStringLiteral("Replacement Value"));
    ReplacementValue = valueLabel(InsurancePage, "ReplacementValue", kInsuranceColumnWidth);
    ReplacementPerSqFt = valueLabel(InsurancePage, "ReplacementPerSqFt", kInsuranceColumnWidth);
    DepreciationCaption = valueLabel(InsurancePage, "DepreciationCaption", kInsuranceColumnWidth);
    DepreciationCaption->setText(QStringLiteral("Depreciation"));
    DepreciationValue = valueLabel(InsurancePage, "DepreciationValue", kInsuranceColumnWidth);
    DepreciationPercent = valueLabel(InsurancePage, "DepreciationPercent", kInsuranceColumnWidth);
    ACVCaption = valueLabel(InsurancePage, "ACVCaption", kInsuranceColumnWidth);
    ACVCaption->setText(QStringLiteral("Actual Cash Value"));
    ACVValue = valueLabel(InsurancePage, "ACVValue", kInsuranceColumnWidth);
    ACVPerSqFt = valueLabel(InsurancePage, "ACVPerSqFt", kInsuranceColumnWidth);
    const int line = StructureCaption->height();
    Notebook1->setFixedHeight(line * 4);

    // The host's report operation, offered where the valuation's figures are final.
    PrintReportBtn = new QPushButton(QStringLiteral("Print Valuation Report"), BottomPanel);
    PrintReportBtn->setObjectName(QStringLiteral("PrintReportBtn"));
    PrintReportBtn->setAutoDefault(false);
    auto *tabs = new QHBoxLayout;
    tabs->setContentsMargins(0, 0, 0, 0);
    tabs->addWidget(TabSet1);
    tabs->addStretch();
    tabs->addWidget(PrintReportBtn);
    auto *bottom = new QVBoxLayout(BottomPanel);
    bottom->setContentsMargins(0, 0, 0, 0);
    bottom->setSpacing(0);
    bottom->addWidget(Notebook1);
    bottom->addLayout(tabs);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(TitleBar);
    layout->addWidget(ScrollBox1, 1);
    layout->addWidget(BottomPanel);

    connect(TabSet1, &QTabBar::currentChanged, this, [this](int index) { TabSet1Change(index); });
    connect(PrintReportBtn, &QPushButton::clicked, this, [this] { ValuationGuarded([this] { PrintReportBtnClick(); }); });
    // The bar already stands at its first tab, so this raises no change signal; the stack is
    // therefore set on its own line.
    TabSet1->setCurrentIndex(0);
    Notebook1->setCurrentIndex(0);
    SetHelpKey(QStringLiteral("NI2V Wizard Page 8"));
}

TNI2VWizForm8::~TNI2VWizForm8()
{
    // The labels are also children of ScrollPanel, but a deleted child leaves its parent's list,
    // so nothing is deleted twice.
    freeRows();
}

void TNI2VWizForm8::showEvent(QShowEvent *event)
{
    TValuationWizPage::showEvent(event);
    // The host shows the page anew on each visit, so figures changed on other pages are picked up
    // here.
    ValuationGuarded([this] { Rebuild(); });
}

void TNI2VWizForm8::resizeEvent(QResizeEvent *event)
{
    TValuationWizPage::resizeEvent(event);
    // Widths change the wrapping and so the heights, but no figures: placing the existing labels
    // again is enough.
    Arrange();
}

void TNI2VWizForm8::TabSet1Change(int index)
{
    Notebook1->setCurrentIndex(index);
}

void TNI2VWizForm8::PrintReportBtnClick()
{
    if (TWizardControllerForm *host = Host())
        host->ShowReport();
}

void TNI2VWizForm8::freeRows()
{
    for (RowLabels *rows : {&Components, &Additions, &Builtins}) {
        for (auto *list : {&rows->left, &rows->right}) {
            for (QLabel *l : *list)
                delete l;
            // Cleared with the deletes, so that a later Arrange does not touch freed labels.
            list->clear();
        }
    }
}

// Adds labels in pairs, so left and right keep the same length and share an index. A count of 0
// adds nothing.
void TNI2VWizForm8::makeRows(RowLabels &rows, int count, bool wrap)
{
    for (int i = 0; i < count; ++i) {
        auto *left = new QLabel(ScrollPanel);
        left->setWordWrap(wrap);
        left->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        auto *right = new QLabel(ScrollPanel);
        right->setAlignment(Qt::AlignRight | Qt::AlignTop);
        rows.left.push_back(left);
        rows.right.push_back(right);
        // A child made while its parent is already visible stays hidden until it is shown.
        left->show();
        right->show();
    }
}

void TNI2VWizForm8::Rebuild()
{
    // Done before the engine test, so without an engine no old rows stay on the page.
    freeRows();
    if (!VCostForm1)
        return;
    TVCostForm1 &e = *VCostForm1;
    // Every row the engine reports is shown, however many there are.
    makeRows(Components, e.GetComponentRowCount(), false);
    makeRows(Additions, e.GetAddonCount(), true);
    makeRows(Builtins, e.GetBuiltinCount(), true);
    // Must come before the first text is read, so that the figures below are the updated ones.
    e.UpdateAll();
    // Named so that it lives to the end of the method and covers the row loops too; an unnamed
    // object would end on this line.
    const TVCostForm1::RowReadScope reads(e);

    setValue(CompTotalValue, e.GetTotalComponentCostText());
    setValue(AddTotalValue, e.GetTotalAddonCostText());
    setValue(BuiltinTotalValue, e.GetTotalBuiltinCostText());
    setValue(StructureValue, e.GetReplacementCostText());
    setValue(PerSqFtValue, e.GetReplacementCostPerSqFtText());
    setValue(DepreciationValue, e.GetDepreciationAmountText());
    // The shortest form that reads back as the same number is used: 12.5 gives "12.5 %" and 10
    // gives "10 %".
    setValue(DepreciationPercent,
             QString::number(e.GetDepreciationPercent(), 'g', QLocale::FloatingPointShortest) + QStringLiteral(" %"));
    setValue(ACVValue, e.GetDepreciatedValueText());
    setValue(ACVPerSqFt, e.GetDepreciatedValuePerSqFtText() + QStringLiteral(" PSF"));
    setValue(ReplacementValue, e.GetReplacementCostText());
    setValue(ReplacementPerSqFt, e.GetReplacementCostPerSqFtText() + QStringLiteral(" PSF"));
    QString perSqFt;
    // Without cost data the caption stays empty.
    if (e.CostDataPresent())
        perSqFt = e.GetAreaIsPerUnit() ? QStringLiteral("Per Avg. Unit Sq. Ft.:") : QStringLiteral("Per Sq. Ft.:");
    PerSqFtCaption->setText(perSqFt);
    // Arrange places the caption by its right edge, so its width must fit the new text.
    PerSqFtCaption->adjustSize();

    // The engine counts components from 1 and the lists from 0, so position 1 fills element 0.
    // Additions and built-ins count from 0 on both sides.
    for (int n = 1; n <= int(Components.left.size()); ++n) {
        Components.left[n - 1]->setText(e.GetComponentNameByPos(n));
        Components.right[n - 1]->setText(e.GetComponentCostTextByPos(n));
    }
    for (int i = 0; i < int(Additions.left.size()); ++i) {
        Additions.left[i]->setText(e.GetAddonExpandedText(i));
        Additions.right[i]->setText(e.GetAddonCostText(i));
    }
    for (int i = 0; i < int(Builtins.left.size()); ++i) {
        Builtins.left[i]->setText(e.GetBuiltinExpandedText(i));
        Builtins.right[i]->setText(e.GetBuiltinCostText(i));
    }
    // Last, because the height of a wrapped row depends on its text.
    Arrange();
}

// Places one section from top downwards and returns the top of the next. Each row starts half a
// line below the end of the one before, however many lines that wrapped to. With h = 16, a header
// 16 high, top = 100 and no rows, the header ends at 116, the total stands at 124 and 148 is
// returned.
int TNI2VWizForm8::arrangeSection(QLabel *header, QLabel *caption, QLabel *value, RowLabels &rows, int top,
                                  int width, int h)
{
    const int gap = h * 2 / 4;
    header->move(h, top);
    int bottom = header->y() + header->height();
    for (size_t i = 0; i < rows.left.size(); ++i) {
        QLabel *description = rows.left[i];
        QLabel *cost = rows.right[i];
        const int rowTop = bottom + gap;
        cost->adjustSize();
        cost->move(width - h - cost->width(), rowTop);
        description->move(2 * h, rowTop);
        // The description gets the space between its indent and one line height before the cost.
        // With width 400, h 16 and a cost 60 wide, the cost starts at 324 and the description has
        // 324 - 16 - 32 = 276. The minimum of 1 covers a very narrow page.
        FitLabelWordWrap(description, std::max(1, cost->x() - h - description->x()));
        bottom = description->y() + description->height();
    }
    const int totalTop = bottom + gap;
    // Only the height is settled here; Arrange sets the horizontal place of captions and values
    // afterwards.
    caption->move(caption->x(), totalTop);
    value->move(value->x(), totalTop);
    return totalTop + h * 3 / 2;
}

void TNI2VWizForm8::Arrange()
{
    // The list returns to its top whenever it is arranged, on a resize as well as on a show.
    ScrollBox1->verticalScrollBar()->setValue(0);
    const int h = CompHeader->height();
    // The width with the vertical scroll bar showing, whether it shows or not.
    const int width = ScrollBox1->width() - 2 * ScrollBox1->frameWidth()
                      - ScrollBox1->style()->pixelMetric(QStyle::PM_ScrollBarExtent) - 4;

    // Components: one line each at a fixed pitch.
    const int headerTop = h / 2;
    CompHeader->move(h, headerTop);
    const int pitch = h * 5 / 4;
    const int n = int(Components.left.size());
    for (int i = 1; i <= n; ++i) {
        QLabel *name = Components.left[i - 1];
        QLabel *cost = Components.right[i - 1];
        name->adjustSize();
        name->move(2 * h, headerTop + i * pitch);
        cost->setGeometry(width - h - kComponentCostWidth, headerTop + i * pitch, kComponentCostWidth,
                          cost->sizeHint().height());
    }
    // The total takes the slot after the last row. With h = 16 the header is at 8 and the pitch is
    // 20, so three rows stand at 28, 48 and 68, the total at 88 and the next section at 112.
    const int compTotalTop = headerTop + (n + 1) * pitch;
    CompTotalCaption->move(CompTotalCaption->x(), compTotalTop);
    CompTotalValue->move(CompTotalValue->x(), compTotalTop);
    int next = compTotalTop + h * 3 / 2;

    next = arrangeSection(AddHeader, AddTotalCaption, AddTotalValue, Additions, next, width, h);
    next = arrangeSection(BuiltinHeader, BuiltinTotalCaption, BuiltinTotalValue, Builtins, next, width, h);
    // The 4 taken off the width above is added back here. The height ends one and a half lines
    // below the top of the last total, which sets the scroll range.
    ScrollPanel->resize(std::max(1, width + 4), next);

    // The totals tab.
    const int gap = h * 2 / 4;
    StructureCaption->move(StructureCaption->x(), gap);
    StructureValue->move(StructureValue->x(), gap);
    PerSqFtCaption->move(PerSqFtCaption->x(), gap + h * 3 / 2);
    PerSqFtValue->move(PerSqFtValue->x(), gap + h * 3 / 2);
    // Right edges line up with the cost column, on the totals tab too. With width 400 and h 16, a
    // value 99 wide starts at 285.
    for (QLabel *value : {CompTotalValue, AddTotalValue, BuiltinTotalValue, StructureValue, PerSqFtValue})
        value->move(width - h - value->width(), value->y());
    // Must follow the loop above, as it measures from the new place of CompTotalValue. The five
    // values are equally wide, so that one serves them all: at 285 the captions end at 269.
    for (QLabel *caption : {CompTotalCaption, AddTotalCaption, BuiltinTotalCaption, StructureCaption, PerSqFtCaption})
        caption->move(CompTotalValue->x() - h - caption->width(), caption->y());

    // The insurance tab: the actual cash value column mirrors the replacement value column.
    const int client = Notebook1->width();
    const int replacementLeft = h;
    const int lineTop = gap;
    const int lineStep = ReplacementCaption->height() + 2;
    auto column = [&](QLabel *caption, QLabel *first, QLabel *second, int left) {
        caption->move(left, lineTop);
        first->move(left, lineTop + lineStep);
        second->move(left, lineTop + 2 * lineStep);
    };
    column(ReplacementCaption, ReplacementValue, ReplacementPerSqFt, replacementLeft);
    // Leaves the same margin on the right as the first column has on the left: in 500 pixels with
    // h 16 the columns start at 16 and 369, and the last ends at 484. The depreciation column is
    // centred between them, at 192.
    column(ACVCaption, ACVValue, ACVPerSqFt, client - replacementLeft - kInsuranceColumnWidth);
    column(DepreciationCaption, DepreciationValue, DepreciationPercent, (client - DepreciationCaption->width()) / 2);
}
