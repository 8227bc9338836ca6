/*
 * Shows the building components that VCostForm1 holds as rows of labels, lets a click on a row
 * edit it, and puts the total and per-square-foot values in a panel below. Rows exist only while
 * the page is shown: a rebuild frees them, reads them anew and then places them, in that order.
 * Row numbers are 1-based and the three label lists 0-based, with two hidden total rows after the
 * components. A click reaches its row through the event filter, and the rebuild after it waits for
 * Timer1, so that no label is deleted while its own event is still being handled.
 */
#include "valuationwizard/Fi2vwz4.h"

#include "foundation/WindowRoutines.h"
#include "platform/core/MessageService.h"
#include "valuation/VCost1.h"
#include "valuationwizard/Ni2vwz8.h"
#include "valuationwizard/Vcusstru.h"
#include "valuationwizard/Vextras.h"

#include <QEvent>
#include <QFontInfo>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPushButton>
#include <QRegularExpression>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>
#include <cstdlib>

namespace {

// addRow stores the 1-based row number under this key on each label of a row, and eventFilter
// reads it back. An object without it gives an invalid QVariant, which is how other watched
// objects are told apart.
const char *const kRowProperty = "Tag";

const QString kBaseAdjustmentQuestion = QStringLiteral(
    "Are you sure you want to set \r\nthe Base Component Adjuster Factor\r\nfor all components?\r\n\r\n"
    "You can individually adjust each components\r\nfactor by clicking on the component description.\r\n\r\n"
    "To Reset them all, enter a value of '0'");

} // namespace

// Makes the fixed parts of the page once. No rows are made here, since their placing needs the
// page's real size; showEvent builds them.
TFI2VWizForm4::TFI2VWizForm4(QWidget *owner)
    : TValuationWizPage(owner, 4, QStringLiteral("Building Components"),
                        QStringLiteral("Select Building Components and Press Next"))
{
    setObjectName(QStringLiteral("TFI2VWizForm4"));
    auto named = [](auto *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    TitleBar = MakeTitleBar(QStringLiteral("Building Components"));

    GroupBox1 = named(new QGroupBox(QStringLiteral(" 1. SELECT Closest Description for Each Building Component"), this),
                      "GroupBox1");
    HeaderPanel = named(new QWidget(GroupBox1), "HeaderPanel");
    ComponentHeader = named(new QLabel(QStringLiteral("Component"), HeaderPanel), "ComponentHeader");
    DescriptionHeader = named(new QLabel(QStringLiteral("Assembly Description"), HeaderPanel), "DescriptionHeader");
    ValueHeader = named(new QLabel(QStringLiteral("Estimated Value"), HeaderPanel), "ValueHeader");
    // These headers sit in no layout, so each must be sized by hand after the bold font is set.
    // Their heights and widths later serve as measures for the columns and row gaps.
    for (QLabel *l : {ComponentHeader, DescriptionHeader, ValueHeader}) {
        QFont bold = l->font();
        bold.setBold(true);
        l->setFont(bold);
        l->adjustSize();
    }
    ComponentHeader->move(8, 2);
    HeaderPanel->setFixedHeight(ComponentHeader->height() + 4);

    ScrollBox1 = named(new QScrollArea(GroupBox1), "ScrollBox1");
    ScrollBox1->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // RowPanel keeps the size LayoutRows gives it; a resizable widget would be stretched by the
    // scroll area instead.
    ScrollBox1->setWidgetResizable(false);
    // Made without a parent because setWidget hands the panel to the scroll area, which then owns
    // it.
    RowPanel = named(new QWidget, "RowPanel");
    ScrollBox1->setWidget(RowPanel);

    BottomPanel = named(new QWidget(GroupBox1), "BottomPanel");
    TotalCaption = named(new QLabel(QStringLiteral("Total Component Value:"), BottomPanel), "TotalCaption");
    TotalValue = named(new QLabel(BottomPanel), "TotalValue");
    PerSqFtCaption = named(new QLabel(QStringLiteral("Component Value per Sq. Ft.:"), BottomPanel), "PerSqFtCaption");
    PerSqFtValue = named(new QLabel(BottomPanel), "PerSqFtValue");
    for (QLabel *l : {TotalCaption, TotalValue, PerSqFtCaption, PerSqFtValue}) {
        QFont bold = l->font();
        bold.setBold(true);
        l->setFont(bold);
        l->adjustSize();
    }
    TotalValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    PerSqFtValue->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    BaseAdjustmentBtn = named(new QPushButton(QStringLiteral("Base Adjustment Factor"), BottomPanel), "BaseAdjustmentBtn");
    BaseAdjustmentBtn->setToolTip(QStringLiteral("Set the Base Component Adjustment Factors"));
    BaseAdjustmentBtn->setAutoDefault(false);
    BaseAdjustmentBtn->adjustSize();
    BaseAdjustmentBtn->move(8, 4);
    // Only the heights of the two lines are settled here; LayoutRows sets the x positions once the
    // value column is known.
    const int line = TotalCaption->height();
    TotalCaption->move(0, 4);
    TotalValue->move(0, 4);
    PerSqFtCaption->move(0, 4 + line + 4);
    PerSqFtValue->move(0, 4 + line + 4);
    // Room for the taller of the button and the two text lines, plus margins: a button of 24 and
    // lines of 16 give max(24, 36) + 8 = 44.
    BottomPanel->setFixedHeight(std::max(BaseAdjustmentBtn->height(), 2 * line + 4) + 8);

    auto *g1 = new QVBoxLayout(GroupBox1);
    g1->setSpacing(0);
    g1->addWidget(HeaderPanel);
    g1->addWidget(ScrollBox1, 1);
    g1->addWidget(BottomPanel);

    GroupBox2 = named(new QGroupBox(QStringLiteral(" 2. ADD Any Additional or Custom Building Components "), this),
                      "GroupBox2");
    AdditionalText =
        named(new QLabel(QStringLiteral("(Click Button to Display Additional Components Screen)"), GroupBox2), "AdditionalText");
    AdditionalBtn = named(new QPushButton(QStringLiteral("Additional Component"), GroupBox2), "AdditionalBtn");
    AdditionalBtn->setToolTip(QStringLiteral("Press to add Component"));
    AdditionalBtn->setAutoDefault(false);
    auto *g2 = new QHBoxLayout(GroupBox2);
    g2->addWidget(AdditionalText, 1);
    g2->addWidget(AdditionalBtn);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(TitleBar);
    layout->addWidget(GroupBox1, 1);
    layout->addWidget(GroupBox2);

    // Starting a single-shot timer that is already running only restarts it, so several requests
    // in quick succession end in one rebuild.
    Timer1 = named(new QTimer(this), "Timer1");
    Timer1->setSingleShot(true);
    Timer1->setInterval(5);

    connect(Timer1, &QTimer::timeout, this, [this] { ValuationGuarded([this] { Timer1Timer(); }); });
    connect(BaseAdjustmentBtn, &QPushButton::clicked, this, [this] { ValuationGuarded([this] { BaseAdjustmentBtnClick(); }); });
    connect(AdditionalBtn, &QPushButton::clicked, this, [this] { ValuationGuarded([this] { AdditionalBtnClick(); }); });

    // Taken once, before any row exists. addRow and RowClick go by this stored flag, so it decides
    // both how the rows look and whether they react to a click.
    m_costData = VCostForm1 && VCostForm1->CostDataPresent();
    AdditionalBtn->setVisible(m_costData);
    SetHelpKey(QStringLiteral("NI2V Wizard Page 4"));
}

TFI2VWizForm4::~TFI2VWizForm4()
{
    FreeRows();
}

void TFI2VWizForm4::showEvent(QShowEvent *event)
{
    TValuationWizPage::showEvent(event);
    ValuationGuarded([this] { rebuild(); });
}

void TFI2VWizForm4::hideEvent(QHideEvent *event)
{
    // A rebuild still pending would otherwise fill the hidden page with rows again.
    Timer1->stop();
    FreeRows();
    TValuationWizPage::hideEvent(event);
}

void TFI2VWizForm4::resizeEvent(QResizeEvent *event)
{
    TValuationWizPage::resizeEvent(event);
    // A hidden page has no rows to fit; showEvent builds them for the size the page has by then.
    if (isVisible())
        ValuationGuarded([this] { rebuild(); });
}

void TFI2VWizForm4::rebuild()
{
    // While a row's click is handled (its dialog's own event loop may run a resize or the
    // timer), the rows stay: the rebuild follows from the timer once the handler is done.
    if (m_inRowClick) {
        // This can repeat: if the timer fires inside the dialog's event loop, rebuild lands here
        // again and re-arms it, every 5 ms or so, until RowClick clears the flag.
        Timer1->start();
        return;
    }
    // addRow only appends, so the old rows must be gone first, and LayoutRows needs the lists
    // filled.
    FreeRows();
    BuildRows();
    LayoutRows();
}

void TFI2VWizForm4::FreeRows()
{
    // Every control of a row goes, the hidden total rows included.
    auto freeAll = [](auto &list) {
        // Deleting a child widget also takes it out of RowPanel, so the panel won't delete it a
        // second time. The list is cleared right after, as its pointers are then dead.
        for (QWidget *w : list)
            delete w;
        list.clear();
    };
    freeAll(NameLabels);
    freeAll(DescMemos);
    freeAll(CostLabels);
    // Reset together with the lists to keep the rule LayoutRows relies on: the lists are either
    // empty or hold m_rows + 2 entries.
    m_rows = 0;
}

int TFI2VWizForm4::fontHeight() const
{
    // QFontInfo gives the pixel size even when the font was set in points, where QFont::pixelSize
    // would return -1.
    return std::abs(QFontInfo(font()).pixelSize());
}

// Appends one label to each of the three lists, so rows must be added in ascending order for row n
// to sit at index n - 1. Positions are left to the callers.
void TFI2VWizForm4::addRow(int row, const QString &name, const QString &text, const QString &cost, bool totalRow)
{
    auto *nameLabel = new QLabel(name, RowPanel);
    nameLabel->setObjectName(QStringLiteral("NameLabel%1").arg(row));
    QFont bold = nameLabel->font();
    bold.setBold(true);
    nameLabel->setFont(bold);
    nameLabel->adjustSize();

    // A read-only, borderless, word-wrapped memo: a label reads the same and is quicker to
    // make, which counts on a page that is made afresh after every change.
    auto *memo = new QLabel(text, RowPanel);
    memo->setObjectName(QStringLiteral("DescMemo%1").arg(row));
    memo->setWordWrap(true);
    // Keeps a description that happens to look like markup from being rendered as rich text.
    memo->setTextFormat(Qt::PlainText);
    memo->setAlignment((totalRow ? Qt::AlignRight : Qt::AlignLeft) | Qt::AlignTop);
    if (totalRow)
        memo->setFont(bold);
    // With cost data the memos read as entry fields; without, as the page's text.
    if (m_costData) {
        memo->setAutoFillBackground(true);
        memo->setBackgroundRole(QPalette::Base);
    }

    auto *costLabel = new QLabel(cost, RowPanel);
    costLabel->setObjectName(QStringLiteral("CostLabel%1").arg(row));
    costLabel->setAlignment(Qt::AlignRight | Qt::AlignTop);
    if (totalRow)
        costLabel->setFont(bold);
    costLabel->adjustSize();

    // All three labels carry the row number and the filter, so a click on any of them finds the
    // row.
    for (QLabel *w : {nameLabel, memo, costLabel}) {
        w->setProperty(kRowProperty, row);
        w->installEventFilter(this);
    }
    if (m_costData && !totalRow) {
        for (QWidget *w : {nameLabel, memo})
            w->setCursor(Qt::CrossCursor);
        nameLabel->setToolTip(QStringLiteral("Click to edit."));
        memo->setToolTip(QStringLiteral("Click to edit."));
    }
    NameLabels.push_back(nameLabel);
    DescMemos.push_back(memo);
    CostLabels.push_back(costLabel);
}

// Without VCostForm1 the lists stay empty, a case LayoutRows checks for.
void TFI2VWizForm4::BuildRows()
{
    if (!VCostForm1)
        return;
    const BusyCursor busy;
    // Hidden until LayoutRows shows it again on each of its paths. Besides sparing the user
    // half-placed rows, this matters to Qt: children added to a visible parent stay hidden until
    // shown one by one, while those added under a hidden one appear with it.
    ScrollBox1->hide();
    TVCostForm1 &e = *VCostForm1;
    const TVCostForm1::RowReadScope reads(e);
    const int h = ComponentHeader->height();
    ValueHeader->move(HeaderPanel->width() - ValueHeader->width() - ComponentHeader->x() - 20, ComponentHeader->y());
    // Every row the engine reports is shown: the rows are not limited in number.
    m_rows = e.GetComponentRowCount();
    for (int row = 1; row <= m_rows; ++row)
        addRow(row, e.GetComponentNameByPos(row), e.GetComponentTextByPos(row), e.GetComponentCostTextByPos(row), false);
    int widest = 0;
    for (QLabel *l : NameLabels)
        widest = std::max(widest, l->width());
    // A provisional single-line placing that LayoutRows replaces. With h = 16 and the header at y
    // = 2, the rows start at 26, 50, 74.
    for (int i = 0; i < m_rows; ++i) {
        NameLabels[i]->move(ComponentHeader->x(), ComponentHeader->y() + (i + 1) * (3 * h / 2));
        const int left = widest + ComponentHeader->x() + 3 * h / 2;
        DescMemos[i]->setGeometry(left, NameLabels[i]->y(), std::max(1, ValueHeader->x() - 3 * h / 2 - left), h);
    }
    // The totals take the two numbers after the components, so LayoutRows finds them at indexes
    // m_rows and m_rows + 1.
    addRow(m_rows + 1, QString(), QStringLiteral("TOTAL COMPONENT VALUE:"), e.GetTotalComponentCostText(), true);
    addRow(m_rows + 2, QString(), QStringLiteral("COMPONENT VALUE PER SQ. FT.:"), e.GetTotalComponentCostPerSqFtText(), true);
}

// Counts the lines the text takes when wrapped at the given width, rounding up: a height of 40
// with a line spacing of 16 gives (40 + 15) / 16 = 3. Empty text counts as one line, so its row
// keeps a height.
int TFI2VWizForm4::memoLines(QLabel *memo, int width) const
{
    const QString text = memo->text();
    if (text.isEmpty() || width <= 0)
        return 1;
    const QFontMetrics fm(memo->font());
    const QRect used = fm.boundingRect(QRect(0, 0, width, 1 << 20), Qt::TextWordWrap, text);
    return std::max(1, (used.height() + fm.lineSpacing() - 1) / fm.lineSpacing());
}

// Settles the columns from the outside in: values at the right, names at the left, descriptions in
// what remains. It then stacks the rows downwards, each as tall as its wrapped text needs.
void TFI2VWizForm4::LayoutRows()
{
    if (NameLabels.size() < 2) {
        ScrollBox1->show();
        return;
    }
    const int h = ComponentHeader->height();
    const int cx = ComponentHeader->x();
    // The client width with the vertical scroll bar showing, whether it shows or not.
    const int frame = ScrollBox1->frameWidth();
    const int clientWidth = ScrollBox1->width() - 2 * frame - ScrollBox1->style()->pixelMetric(QStyle::PM_ScrollBarExtent);

    QLabel *totalCost = CostLabels[m_rows];
    const int valueWidth = std::max(totalCost->sizeHint().width(), ValueHeader->width());
    const int valueLeft = clientWidth - valueWidth - cx - 20;
    // Right-aligns the header with the values. The rows lie inside the scroll area's frame and the
    // header does not, hence the added frame: left 480, width 90, header 70 and frame 1 give x =
    // 501, ending at 571.
    ValueHeader->move(valueLeft + valueWidth - ValueHeader->width() + frame, ValueHeader->y());

    // Names get at most a third of the width. With clientWidth 608 and cx 8 that is 200; from
    // three rows on, a widest name of 140 narrows the column to 140, while one of 260 is held at
    // 200 and wraps.
    const int third = (clientWidth - cx) / 3;
    int nameWidth = third;
    if (m_rows >= 3) {
        int widest = 0;
        for (int i = 0; i < m_rows; ++i)
            widest = std::max(widest, NameLabels[i]->sizeHint().width());
        nameWidth = std::min(widest, third);
    }
    const int descLeft = nameWidth + cx + 3 * h / 2;
    DescriptionHeader->move(descLeft + frame, ComponentHeader->y());
    const int lineHeight = fontHeight() * 12 / 10;

    int top = h / 2;
    int engineBottom = top;
    const int count = int(NameLabels.size());
    for (int i = 0; i < count; ++i) {
        const bool totalRow = i >= m_rows;
        QLabel *name = NameLabels[i];
        QLabel *memo = DescMemos[i];
        QLabel *cost = CostLabels[i];
        // Fitted before the row's height is worked out, because a wrapped name can be taller than
        // its description.
        FitLabelWordWrap(name, std::max(1, nameWidth - 3 * h / 2));
        // A total row has no name, so its caption may start near the left edge and run across the
        // name column.
        const int left = totalRow ? 5 : descLeft;
        const int width = std::max(1, valueLeft - 3 * h / 2 - left);
        const int height = memoLines(memo, width) * lineHeight;
        memo->setGeometry(left, top, width, height);
        name->move(cx, top);
        cost->setGeometry(valueLeft, top, valueWidth, cost->sizeHint().height());
        top += std::max(height, name->height()) + h / 2;
        // Notes where the last component ends, before the totals push top further down. With no
        // components it keeps its starting value of h / 2.
        if (i + 1 == m_rows)
            engineBottom = top;
    }
    // The panel holds the engine's rows; the total rows below them stay hidden.
    RowPanel->resize(clientWidth, engineBottom);

    const int panelLeft = frame;
    // The panel's figures are copied from the hidden total rows, which is why those are built at
    // all.
    TotalValue->setText(CostLabels[m_rows]->text());
    PerSqFtValue->setText(CostLabels[m_rows + 1]->text());
    for (QLabel *value : {TotalValue, PerSqFtValue})
        value->setGeometry(panelLeft + valueLeft, value->y(), valueWidth, value->height());
    for (QLabel *caption : {TotalCaption, PerSqFtCaption})
        caption->move(panelLeft + valueLeft - 3 * h / 2 - caption->width(), caption->y());

    // An explicit hide has to come before the scroll box is shown, as Qt then leaves these labels
    // out when it shows the children.
    for (int i = m_rows; i < count; ++i) {
        NameLabels[i]->hide();
        DescMemos[i]->hide();
        CostLabels[i]->hide();
    }
    ScrollBox1->show();
}

bool TFI2VWizForm4::eventFilter(QObject *watched, QEvent *event)
{
    // Acts on the release of the left button and consumes it; other events go on to the base
    // class.
    if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        const QVariant row = watched->property(kRowProperty);
        if (row.isValid()) {
            ValuationGuarded([this, row] { RowClick(row.toInt()); });
            return true;
        }
    }
    return TValuationWizPage::eventFilter(watched, event);
}

// Opens the component dialog for a 1-based row and takes its result into VCostForm1. Without cost
// data, or with a row beyond the component count, nothing happens.
void TFI2VWizForm4::RowClick(int row)
{
    if (!m_costData || !VCostForm1)
        return;
    TVCostForm1 &e = *VCostForm1;
    if (row < 1 || row > e.GetComponentCount())
        return;
    // The rows are rebuilt from the timer in every case: the clicked control is still in
    // use until this handler returns.
    Timer1->stop();
    // The destructor clears the flag and starts the timer on every way out, exceptions included.
    // Were the flag left set, rebuild would keep re-arming the timer and never renew the rows.
    struct ClickScope {
        TFI2VWizForm4 *page;
        explicit ClickScope(TFI2VWizForm4 *p) : page(p) { page->m_inRowClick = true; }
        ~ClickScope()
        {
            page->m_inRowClick = false;
            page->Timer1->start();
        }
        ClickScope(const ClickScope &) = delete;
        ClickScope &operator=(const ClickScope &) = delete;
    } scope(this);
    const QString name = row <= int(NameLabels.size()) ? NameLabels[row - 1]->text() : QString();
    const int result = RunComponentDialog(this, e.GetCategoryIndex(), e.GetTypeIndex(), e.DatabaseName(),
                                          e.DatabaseKey(), name, row);
    if (result == orv::mrOk) {
        e.UpdateComponents();
        // The check above goes by GetComponentCount, the lists by GetComponentRowCount; this one
        // keeps the index off the total rows.
        if (row <= m_rows) {
            DescMemos[row - 1]->setText(e.GetComponentTextByPos(row));
            CostLabels[row - 1]->setText(e.GetComponentCostTextByPos(row));
        }
    } else if (result == orv::mrRetry) {
        // Here the components are only updated; the row texts follow with the timer's rebuild. Any
        // result other than these two leaves the components as they are.
        e.UpdateComponents();
    }
}

void TFI2VWizForm4::BaseAdjustmentBtnClick()
{
    if (!VCostForm1)
        return;
    if (orv::Messages().messageDlg(kBaseAdjustmentQuestion, orv::MsgDlgType::Confirmation, orv::mbYes | orv::mbNo)
        != orv::mrYes)
        return;
    QString entered;
    if (!orv::Messages().inputQuery(QStringLiteral("Base Cost Adjustment Factor"),
                                    QStringLiteral("Please enter the Base Cost Adjustment Factor:"), entered))
        return;
    // The pattern refuses blanks, decimals and commas, where toInt alone would accept surrounding
    // blanks. toInt then catches overflow: 99999999999 matches the pattern but clears ok, so it
    // gets the same warning as an empty entry.
    static const QRegularExpression wholeNumber(QStringLiteral("^[+-]?[0-9]+$"));
    bool ok = wholeNumber.match(entered).hasMatch();
    const int factor = ok ? entered.toInt(&ok) : 0;
    if (!ok) {
        orv::Messages().messageDlg(
            QStringLiteral("Please enter a valid integer amount.\r\nNo decimal or commas.\r\n\r\nYou entered ") + entered,
            orv::MsgDlgType::Warning, orv::mbOK);
        return;
    }
    TVCostForm1 &e = *VCostForm1;
    const int count = e.GetComponentCount();
    // Positions run from 1 to count. A factor of 0 is passed on like any other number, with no
    // separate reset step.
    for (int pos = 1; pos <= count; ++pos)
        e.SetComponentAdjFactByPos(pos, factor);
    Timer1->start();
}

void TFI2VWizForm4::AdditionalBtnClick()
{
    // Whatever the dialog did, the components are updated and the rows made afresh. This can
    // happen at once, without the timer, since the click came from a button and not from a row
    // label about to be deleted.
    RunAdditionalComponentDialog(this);
    FreeRows();
    if (VCostForm1)
        VCostForm1->UpdateComponents();
    BuildRows();
    LayoutRows();
}

void TFI2VWizForm4::Timer1Timer()
{
    Timer1->stop();
    rebuild();
}

void RegisterValuationSummaryPages()
{
    // Only factories are registered here; a page is made when one is called, with the host as its
    // owner.
    RegisterValuationPage(ValuationPage::Components, [](TWizardControllerForm *host) { return new TFI2VWizForm4(host); });
    RegisterValuationPage(ValuationPage::Totals, [](TWizardControllerForm *host) { return new TNI2VWizForm8(host); });
}
