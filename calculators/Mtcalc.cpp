#include "calculators/Mtcalc.h"

#include "calculators/ConstructionCalculators.h"
#include "calculators/Vzcalc.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/DataRoot.h"
#include "foundation/Formatting.h"
#include "foundation/HelpTopics.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

struct CodeRow {
    int code;
    const char *caption;
    const char *help;
};
const CodeRow kCodes[] = {
    {0, "Linear Feet", "Calc LinearFT"},
    {1, "Floor Square Yardage", "Calc FloorSqYD"},
    {2, "Floor Square Footage", "Calc FloorSqft"},
    {3, "Wall Square Footage", "Calc WallsqFt"},
    {4, "Ceiling Square Footage", "Calc CeilingSqFt"},
    {5, "Cubic Yardage", "Calc CubicYards"},
    {7, "Each", "Calc Each"},
    {10, "Wall Square Yardage", "Calc WallsqYD"},
    {11, "Ceiling Square Yardage", "Calc CeilingSqYD"},
    {12, "Plain Board Feet", "Calc PlainBF"},
    {13, "Floor Board Feet", "Calc FloorBF"},
    {14, "Ceiling Board Feet", "Calc CeilingBF"},
    {15, "Stud Wall Board Feet", "Calc StudWallBF"},
    {16, "Rafter Board Feet", "Calc RafterBF"},
    {17, "Floor Linear Feet", "Calc FloorLF"},
    {18, "Ceiling Linear Feet", "Calc CeilingLF"},
    {19, "Stud Wall Linear Feet", "Calc StudWallLF"},
    {20, "Truss Linear Feet", "Calc TrussLF"},
    {21, "Upper Linear Feet", "Calc UpperLF"},
    {22, "Rafter Linear Feet", "Calc RafterLF"},
    {24, "Rolls", "Calc Rolls"},
};

const CodeRow *rowOf(int code)
{
    for (const CodeRow &row : kCodes)
        if (row.code == code)
            return &row;
    return nullptr;
}

QPushButton *button(QWidget *parent, const char *name, const char *caption, const char *hint)
{
    auto *b = new QPushButton(QLatin1String(caption), parent);
    b->setObjectName(QLatin1String(name));
    b->setToolTip(QLatin1String(hint));
    return b;
}

QPixmap graphic(const char *name)
{
    return GraphicsDir.isEmpty() ? QPixmap() : QPixmap(ResolvePath(GraphicsDir, QLatin1String(name)));
}

} // namespace

QString TForm_MTCalc::CaptionOf(int code)
{
    const CodeRow *row = rowOf(code);
    return row ? QLatin1String(row->caption) : QStringLiteral("Defaulted to Each");
}

QString TForm_MTCalc::HelpTopicOf(int code)
{
    const CodeRow *row = rowOf(code);
    return QLatin1String(row ? row->help : "Calc Each");
}

TForm_MTCalc::Mode TForm_MTCalc::ModeOf(int code)
{
    switch (code) {
    case 0: case 1: case 2: case 3: case 4: case 10: case 11: case 21: case 24:
        return AreaMode;
    case 5: case 12: case 13: case 14: case 15: case 16: case 17: case 18: case 19: case 20: case 22:
        return ConstructionMode;
    default:
        return PocketMode;
    }
}

TForm_MTCalc::TForm_MTCalc(QWidget *owner, int code)
    : QDialog(owner), m_code(rowOf(code) ? code : 7), m_mode(ModeOf(code))
{
    setObjectName(QStringLiteral("Form_MTCalc"));
    setWindowTitle(CaptionOf(code));
    m_helpTopic = HelpTopicOf(code);

    auto *layout = new QVBoxLayout(this);
    DataPanel = new QWidget(this);
    DataPanel->setObjectName(QStringLiteral("DataPanel"));
    new QVBoxLayout(DataPanel);
    CalcPanel = new QWidget(this);
    CalcPanel->setObjectName(QStringLiteral("CalcPanel"));
    layout->addWidget(DataPanel, 1);
    layout->addWidget(CalcPanel, 1);

    // The right-hand panel: the notes strip with the total and the buttons.
    auto *rightPanel = new QWidget(this);
    rightPanel->setObjectName(QStringLiteral("RightPanel"));
    auto *right = new QVBoxLayout(rightPanel);
    auto *notes = new QHBoxLayout;
    right->addLayout(notes);
    notes->addWidget(new QLabel(QStringLiteral("Total Units :"), rightPanel));
    L_TotalValue = new QLabel(QStringLiteral("0.0"), rightPanel);
    L_TotalValue->setObjectName(QStringLiteral("L_TotalValue"));
    notes->addWidget(L_TotalValue, 1);
    auto *buttons = new QHBoxLayout;
    right->addLayout(buttons);
    BB_All = button(rightPanel, "BB_All", "All", "Select All Items from Area Listing");
    BB_Clear = button(rightPanel, "BB_Clear", "Clear", "Exclude All Items from Area Listing");
    BB_2 = button(rightPanel, "BB_2", "Accept", "Accept Area Calculation Value");
    BB_1 = button(rightPanel, "BB_1", "Cancel", "Cancel Area Calculation");
    HelpBtn = button(rightPanel, "HelpBtn", "Help", "Help On Area Calculation");
    for (QPushButton *b : {BB_All, BB_Clear, BB_2, BB_1, HelpBtn})
        buttons->addWidget(b);
    layout->addWidget(rightPanel);
    connect(BB_2, &QPushButton::clicked, this, &TForm_MTCalc::BB_2Click);
    connect(BB_1, &QPushButton::clicked, this, &TForm_MTCalc::BB_1Click);
    connect(HelpBtn, &QPushButton::clicked, this, &TForm_MTCalc::HelpBtnClick);

    switch (m_mode) {
    case ConstructionMode:
        Construction = CreateConstructionCalculator(m_code, DataPanel, L_TotalValue);
        DataPanel->layout()->addWidget(Construction);
        BB_All->setEnabled(false);
        BB_Clear->setEnabled(false);
        CalcPanel->hide();
        rightPanel->setFixedHeight(86);
        break;
    case PocketMode:
        PocketCalc = new TMCB(CalcPanel, TMCB::Accepting);
        PocketCalc->move(2, 2);
        connect(PocketCalc, &TMCB::Accepted, this, [this](double value) {
            ResultValue = value;
            done(orv::mrOk);
        });
        connect(PocketCalc, &TMCB::Cancelled, this, [this] { done(orv::mrCancel); });
        DataPanel->hide();
        rightPanel->hide();
        setFixedSize(248, 330);
        break;
    case AreaMode:
        CalcPanel->hide();
        BB_1->setIcon(graphic("CanBtn.BMP"));
        BB_2->setIcon(graphic("okbtn.BMP"));
        break;
    }
}

TForm_MTCalc::~TForm_MTCalc() = default;

void TForm_MTCalc::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TForm_MTCalc::FormShow()
{
    if (Construction)
        Construction->FirstInput()->setFocus();
}

void TForm_MTCalc::BB_2Click()
{
    try {
        ResultValue = TextToFloat(L_TotalValue->text());
    } catch (const orv::Exception &e) {
        // The calculator stays open.
        orv::Messages().showException(e.message());
        return;
    }
    done(orv::mrOk);
}

void TForm_MTCalc::BB_1Click()
{
    done(orv::mrCancel);
}

void TForm_MTCalc::reject()
{
    BB_1Click();
}

void TForm_MTCalc::HelpBtnClick()
{
    ShowHelpTopic(GetHelpTopic(m_helpTopic));
}
