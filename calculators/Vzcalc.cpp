/*
 * Builds the calculator's key pad and display in code and turns clicks into calls on the engine,
 * which holds the entry, the pending operator and the memory. A key's handler passes its engine
 * call to run, which shows a failure as a message and then lets UpdateDisplay copy the engine's
 * texts and key states to the widgets. arrange measures the placed keys and fits display, frame
 * and bottom buttons round them, so it needs the widgets to exist and an UpdateDisplay after it.
 * In accepting mode OK and Cancel reach the host as signals; the widget does not close itself.
 */
#include "calculators/Vzcalc.h"

#include "estimate/EstimatingEnvironment.h"
#include "foundation/DataRoot.h"
#include "foundation/HelpTopics.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

#include <algorithm>
#include <climits>

TMCB::TMCB(QWidget *owner, Mode mode) : QWidget(owner), m_mode(mode)
{
    setObjectName(QStringLiteral("MCB"));
    setWindowTitle(QStringLiteral("Calculator"));

    // The key pad: column by column, rows 44 (edit keys) and 80 to 176 (the pad).
    auto *left = key(QStringLiteral("SpeedButtonLeft"), QString(), 16, 44, 25);
    left->setArrowType(Qt::LeftArrow);
    auto *right = key(QStringLiteral("SpeedButtonRight"), QString(), 48, 44, 25);
    right->setArrowType(Qt::RightArrow);
    auto *back = key(QStringLiteral("SpeedButtonBack"), QStringLiteral("Back"), 112, 44, 37);
    auto *ce = key(QStringLiteral("SpeedButtonClearEntry"), QStringLiteral("CE"), 156, 44, 25);
    auto *c = key(QStringLiteral("SpeedButtonClear"), QStringLiteral("C"), 188, 44, 25);
    connect(left, &QToolButton::clicked, this, &TMCB::SpeedButtonLeftClick);
    connect(right, &QToolButton::clicked, this, &TMCB::SpeedButtonRightClick);
    connect(back, &QToolButton::clicked, this, &TMCB::SpeedButtonBackClick);
    connect(ce, &QToolButton::clicked, this, &TMCB::SpeedButtonClearEntryClick);
    // The lambda makes a virtual call at click time, so a subclass's override of the clear handler
    // is the one that runs.
    connect(c, &QToolButton::clicked, this, [this] { SpeedButtonClearClick(); });

    const struct {
        const char *name, *caption;
        void (TMCB::*handler)();
    } memory[] = {{"SpeedButtonMemoryClear", "MC", &TMCB::SpeedButtonMemoryClearClick},
                  {"SpeedButtonMemoryRecall", "MR", &TMCB::SpeedButtonMemoryRecallClick},
                  {"SpeedButtonMemoryStory", "M", &TMCB::SpeedButtonMemoryStoryClick},
                  {"SpeedButtonMemoryAdd", "M+", &TMCB::SpeedButtonMemoryAddClick}};
    // The tops come out at 80, 112, 144 and 176, level with the pad's rows. These keys join
    // neither key list, so UpdateDisplay leaves them enabled, as it does C and the equals key.
    for (int i = 0; i < 4; ++i)
        connect(key(QLatin1String(memory[i].name), QLatin1String(memory[i].caption), 16, 80 + 32 * i),
                &QToolButton::clicked, this, memory[i].handler);

    // Digits 7 8 9 / 4 5 6 / 1 2 3 / 0 +/- . in three columns.
    const char *pad[4][3] = {{"7", "8", "9"}, {"4", "5", "6"}, {"1", "2", "3"}, {"0", "+/-", "."}};
    for (int row = 0; row < 4; ++row)
        for (int col = 0; col < 3; ++col) {
            const QString caption = QLatin1String(pad[row][col]);
            // A digit's object name is made from its caption, so 7 becomes SpeedButton7; the sign
            // and point keys need names in words.
            const QString name = caption == QLatin1String("+/-") ? QStringLiteral("SpeedButtonChangeSign")
                                 : caption == QLatin1String(".") ? QStringLiteral("SpeedButtonPoint")
                                                                 : QStringLiteral("SpeedButton") + caption;
            QToolButton *b = key(name, caption, 64 + 36 * col, 80 + 32 * row);
            // The sign key acts on the entry instead of inserting its caption, so it is enabled
            // with the edit keys and must skip the insert connection below.
            if (caption == QLatin1String("+/-")) {
                connect(b, &QToolButton::clicked, this, &TMCB::SpeedButtonChangeSignClick);
                m_editKeys << b;
                continue;
            }
            // The caption is captured by value because the click comes after the loop variable is
            // gone.
            connect(b, &QToolButton::clicked, this, [this, caption] { NumPadButtonClick(caption); });
            if (caption == QLatin1String("."))
                m_pointKey = b;
            else
                m_digitKeys << b;
        }
    const char *operators = "/x-+";
    const char *operatorNames[] = {"SpeedButtonDivide", "SpeedButtonMult", "SpeedButtonSubtract", "SpeedButtonAdd"};
    for (int i = 0; i < 4; ++i) {
        // One character serves as caption and as the operator given to the engine, so
        // multiplication is passed as x, not as an asterisk.
        const QChar op = QLatin1Char(operators[i]);
        QToolButton *b = key(QLatin1String(operatorNames[i]), QString(op), 184, 80 + 32 * i);
        connect(b, &QToolButton::clicked, this, [this, op] { MathOpButtonClick(op); });
        m_editKeys << b;
    }
    connect(key(QStringLiteral("SpeedButtonEquals"), QStringLiteral("="), 136, 208, 77), &QToolButton::clicked, this,
            &TMCB::SpeedButtonEqualsClick);
    m_editKeys << left << right << back << ce;

    DisplayLeft = new QLabel(this);
    DisplayLeft->setObjectName(QStringLiteral("DisplayLeft"));
    DisplayRight = new QLabel(this);
    DisplayRight->setObjectName(QStringLiteral("DisplayRight"));
    for (QLabel *l : {DisplayLeft, DisplayRight})
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_bevel = new QFrame(this);
    m_bevel->setObjectName(QStringLiteral("Bevel1"));
    m_bevel->setFrameShape(QFrame::Box);
    m_bevel->setFrameShadow(QFrame::Sunken);
    // The frame is created after the keys and would otherwise lie over them and take their clicks.
    m_bevel->lower();

    const struct {
        const char *name, *caption, *hint, *glyph;
        void (TMCB::*handler)();
    } bottom[] = {{"BB_1", "OK", "Accept Calculator Value", "okbtn.BMP", &TMCB::BB_1Click},
                  {"BB_2", "Cancel", "Cancel Calculator Dialog", "canbtn.BMP", &TMCB::BB_2Click},
                  {"BB_3", "Help", "Help On Calculator", "helpbtn.BMP", &TMCB::BB_3Click}};
    // Addresses of the public members, in the order of the table above, so the loop can fill them;
    // arrange and UpdateDisplay use them without a null check.
    QPushButton **targets[] = {&BB_1, &BB_2, &BB_3};
    for (int i = 0; i < 3; ++i) {
        auto *b = new QPushButton(QLatin1String(bottom[i].caption), this);
        b->setObjectName(QLatin1String(bottom[i].name));
        b->setToolTip(QLatin1String(bottom[i].hint));
        if (!GraphicsDir.isEmpty())
            b->setIcon(QIcon(QPixmap(ResolvePath(GraphicsDir, QLatin1String(bottom[i].glyph)))));
        // A plain calculator hides these buttons, yet arrange still measures them and keeps their
        // room below the frame.
        b->setVisible(m_mode == Accepting);
        connect(b, &QPushButton::clicked, this, bottom[i].handler);
        *targets[i] = b;
    }
    // From here on every widget must exist: arrange reads the size hints of the bottom buttons,
    // and UpdateDisplay uses the labels, BB_1 and the point key.
    arrange();
    ResetEntry();
    m_engine.clearAll();
    m_engine.memoryClear();
    UpdateDisplay();
}

TMCB::~TMCB() = default;

// Creates a key as a child of the calculator, which therefore owns it and lets arrange find it.
// Position and width are unscaled design units; the height is 25 for every key.
QToolButton *TMCB::key(const QString &name, const QString &caption, int left, int top, int width)
{
    auto *b = new QToolButton(this);
    b->setObjectName(name);
    b->setText(caption);
    PlaceScaled(b, left, top, width, 25);
    // Without focus a clicked key does not take the keyboard focus from the widget that has it.
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

// Derives the layout from the outer edges of the keys. Unscaled, these are left 16, right 213 and
// bottom 233, so the display is 197 wide and the frame starts at 8, 8 and measures 213 by 233. The
// bottom buttons are then 213 / 3 - 3 = 68 wide, and the fixed width is 16 + 213 = 229, which
// leaves 8 on either side of the frame.
void TMCB::arrange()
{
    int smallestLeft = INT_MAX, largestRight = 0, largestBottom = 0;
    // The bottom buttons are QPushButtons and so stay out of this measurement; a tool button added
    // to the widget later would widen it.
    for (QToolButton *b : findChildren<QToolButton *>()) {
        smallestLeft = std::min(smallestLeft, b->x());
        largestRight = std::max(largestRight, b->x() + b->width());
        largestBottom = std::max(largestBottom, b->y() + b->height());
    }
    const int displayTop = ScaleY(20);
    // As high as a line of figures, whatever the display shows now (an empty right part
    // would make it too low for the left one); the next display update puts the text back.
    DisplayRight->setText(QStringLiteral("0"));
    const int displayHeight = DisplayRight->sizeHint().height();
    DisplayLeft->setGeometry(smallestLeft, displayTop, largestRight - smallestLeft, displayHeight);
    DisplayRight->setGeometry(largestRight, displayTop, 0, displayHeight);
    // Kept for UpdateDisplay, which divides this rectangle between the two labels on each refresh.
    m_display = QRect(smallestLeft, displayTop, largestRight - smallestLeft, displayHeight);
    m_bevel->setGeometry(smallestLeft / 2, ScaleY(8), largestRight, largestBottom);
    const int buttonHeight = BB_1->sizeHint().height();
    const int bevelBottom = m_bevel->y() + m_bevel->height();
    const int buttonWidth = m_bevel->width() / 3 - 3;
    const int top = bevelBottom + buttonHeight / 4;
    BB_3->setGeometry(m_bevel->x(), top, buttonWidth, buttonHeight);
    BB_2->setGeometry(m_bevel->x() + (m_bevel->width() - buttonWidth) / 2, top, buttonWidth, buttonHeight);
    BB_1->setGeometry(m_bevel->x() + m_bevel->width() - buttonWidth, top, buttonWidth, buttonHeight);
    setFixedSize(smallestLeft + largestRight, bevelBottom + 1 + buttonHeight * 3 / 2);
}

void TMCB::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // Measured again because the style and font at show time can change the size hints.
    // UpdateDisplay must follow, since arrange leaves a 0 in the right label and gives it no
    // width.
    arrange();
    UpdateDisplay();
}

void TMCB::ResetEntry()
{
    m_engine.clearEntry();
    UpdateDisplay();
}

void TMCB::UpdateDisplay()
{
    for (QToolButton *b : std::as_const(m_digitKeys))
        b->setEnabled(m_engine.digitKeysEnabled());
    for (QToolButton *b : std::as_const(m_editKeys))
        b->setEnabled(m_engine.editKeysEnabled());
    BB_1->setEnabled(m_engine.editKeysEnabled());
    m_pointKey->setEnabled(m_engine.pointKeyEnabled());
    // The right part sits flush with the display's right edge, the left part fills the
    // rest less a 2-pixel gap.
    const QString rightText = m_engine.displayRight();
    // Measured in the label's own font, so the split moves with the insertion point's text.
    const int rightWidth = rightText.isEmpty() ? 0 : DisplayRight->fontMetrics().horizontalAdvance(rightText);
    DisplayRight->setText(rightText);
    // QRect::right() is the last pixel inside, hence the + 1. With the display at 16 and 197 wide,
    // a right part of 40 starts at 173 and the left label ends at 171; a right part wider than the
    // display leaves the left label at width 0.
    DisplayRight->setGeometry(m_display.right() + 1 - rightWidth, m_display.y(), rightWidth, m_display.height());
    DisplayLeft->setText(m_engine.displayLeft());
    DisplayLeft->setGeometry(m_display.x(), m_display.y(), std::max(0, m_display.width() - rightWidth - 2),
                             m_display.height());
}

// The action runs before this returns, so the handlers may capture their arguments by reference.
// The refresh stands after the catch and so follows a failed action too.
void TMCB::run(const std::function<void()> &action)
{
    try {
        action();
    } catch (const orv::Exception &e) {
        orv::Messages().showException(e.message());
    }
    UpdateDisplay();
}

void TMCB::NumPadButtonClick(const QString &caption)
{
    run([&] { m_engine.insert(caption); });
}

void TMCB::MathOpButtonClick(QChar op)
{
    run([&] { m_engine.setOperator(op); });
}

void TMCB::SpeedButtonEqualsClick()
{
    run([&] { m_engine.evaluate(); });
}

void TMCB::SpeedButtonChangeSignClick()
{
    run([&] { m_engine.changeSign(); });
}

void TMCB::SpeedButtonClearClick()
{
    run([&] { m_engine.clearAll(); });
}

void TMCB::SpeedButtonClearEntryClick()
{
    run([&] { m_engine.clearEntry(); });
}

void TMCB::SpeedButtonBackClick()
{
    run([&] { m_engine.back(); });
}

void TMCB::SpeedButtonLeftClick()
{
    run([&] { m_engine.cursorLeft(); });
}

void TMCB::SpeedButtonRightClick()
{
    run([&] { m_engine.cursorRight(); });
}

void TMCB::SpeedButtonMemoryClearClick()
{
    run([&] { m_engine.memoryClear(); });
}

void TMCB::SpeedButtonMemoryRecallClick()
{
    run([&] { m_engine.memoryRecall(); });
}

void TMCB::SpeedButtonMemoryStoryClick()
{
    run([&] { m_engine.memoryStore(); });
}

void TMCB::SpeedButtonMemoryAddClick()
{
    run([&] { m_engine.memoryAdd(); });
}

double TMCB::Value() const
{
    // Only the OK handler wraps this in run; a host calling it directly gets the conversion error
    // itself.
    return m_engine.parseValue(m_engine.display());
}

void TMCB::BB_1Click()
{
    // The whole entry counts, also the digits right of a moved insertion point.
    run([&] { emit Accepted(Value()); });
}

void TMCB::BB_2Click()
{
    emit Cancelled();
}

void TMCB::BB_3Click()
{
    ShowHelpTopic(GetHelpTopic(QStringLiteral("VZCalc Help")));
}
