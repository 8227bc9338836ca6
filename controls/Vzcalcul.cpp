#include "controls/Vzcalcul.h"

#include "controls/ModalRunner.h"
#include "foundation/Formatting.h"
#include "foundation/HelpTopics.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"

#include <QApplication>
#include <QClipboard>
#include <QFrame>
#include <QLabel>
#include <QMenuBar>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <climits>
#include <cmath>

namespace orv::controls {

namespace {

QString withoutTrailingZeros(QString text)
{
    if (!text.contains(QLatin1Char('.')))
        return text;
    while (text.endsWith(QLatin1Char('0')))
        text.chop(1);
    if (text.endsWith(QLatin1Char('.')))
        text.chop(1);
    return text;
}

} // namespace

QString FormatGeneral(double value, int precision)
{
    if (value == 0 || !std::isfinite(value))
        return value == 0 ? QStringLiteral("0") : QString::number(value);
    const QString sci = QString::number(value, 'e', precision - 1);
    const qsizetype e = sci.indexOf(QLatin1Char('e'));
    const int exponent = sci.mid(e + 1).toInt();
    const QString mantissa = withoutTrailingZeros(sci.left(e));
    if (exponent >= precision || std::fabs(mantissa.toDouble() * std::pow(10.0, exponent)) < 1e-5) {
        return mantissa + QStringLiteral("E") + (exponent < 0 ? QLatin1Char('-') : QLatin1Char('+'))
            + QString::number(std::abs(exponent)).rightJustified(2, QLatin1Char('0'));
    }
    return withoutTrailingZeros(QString::number(value, 'f', std::max(0, precision - 1 - exponent)));
}

CalculatorEngine::CalculatorEngine()
{
    clearAll();
    memoryClear();
}

QString CalculatorEngine::formatValue(double value) const
{
    return FormatGeneral(value, 7);
}

double CalculatorEngine::parseValue(const QString &text) const
{
    return TextToFloat(text);
}

bool CalculatorEngine::isValidValue(const QString &text) const
{
    try {
        parseValue(text);
        return true;
    } catch (const Exception &) {
        return false;
    }
}

void CalculatorEngine::setDisplayText(const QString &text)
{
    m_display = text.left(MaxDisplay);
}

void CalculatorEngine::setDisplay(const QString &text)
{
    setDisplayText(IsBlank(text) ? QStringLiteral("0") : text);
    refresh();
}

void CalculatorEngine::refresh()
{
    m_pointKey = !m_display.contains(QLatin1Char('.'));
    if (m_display.startsWith(QLatin1Char('0')) && m_display.size() > 1 && !keepsLeadingZeroBefore(m_display[1]))
        m_display.remove(0, 1);
    m_cursorOffset = std::min<int>(m_cursorOffset, int(m_display.size()));
}

bool CalculatorEngine::keepsLeadingZeroBefore(QChar c) const
{
    return c == QLatin1Char('.');
}

void CalculatorEngine::insert(const QString &caption)
{
    const qsizetype at = m_display.size() - m_cursorOffset;
    setDisplayText(m_display.left(at) + caption + m_display.mid(at));
    refresh();
}

void CalculatorEngine::back()
{
    const qsizetype at = m_display.size() - m_cursorOffset;
    if (at <= 0)
        return;
    m_display.remove(at - 1, 1);
    if (m_display.isEmpty())
        clearEntry();
    else
        refresh();
}

void CalculatorEngine::cursorLeft()
{
    if (m_cursorOffset < m_display.size())
        ++m_cursorOffset;
    refresh();
}

void CalculatorEngine::cursorRight()
{
    if (m_cursorOffset > 0)
        --m_cursorOffset;
    refresh();
}

void CalculatorEngine::cursorToEnd()
{
    m_cursorOffset = 0;
    refresh();
}

void CalculatorEngine::changeSign()
{
    if (m_display == QLatin1String("0"))
        return;
    if (m_display.startsWith(QLatin1Char('-')))
        m_display.remove(0, 1);
    else if (m_display.startsWith(QLatin1Char('+')))
        m_display[0] = QLatin1Char('-');
    else
        setDisplayText(QLatin1Char('-') + m_display);
    refresh();
}

void CalculatorEngine::clearEntry()
{
    m_display = QStringLiteral("0");
    m_cursorOffset = 0;
    refresh();
}

void CalculatorEngine::clearAll()
{
    clearEntry();
    m_pendingOperator = QLatin1Char(' ');
    enableKeys(true);
    refresh();
}

void CalculatorEngine::enableKeys(bool enabled)
{
    m_digitKeys = enabled;
    m_editKeys = enabled;
}

void CalculatorEngine::setOperator(QChar op)
{
    evaluate();
    m_pendingOperator = op;
    m_firstOperand = m_display;
    clearEntry();
}

void CalculatorEngine::evaluate()
{
    static const QString error = QStringLiteral("Error");
    if (m_pendingOperator != QLatin1Char(' ')) {
        const double a = parseValue(m_firstOperand);
        const double b = parseValue(m_display);
        double r = 0;
        switch (m_pendingOperator.unicode()) {
        case '+': r = a + b; break;
        case '-': r = a - b; break;
        case 'x': r = a * b; break;
        case '/':
            if (b == 0)
                m_display = error;
            else
                r = a / b;
            break;
        }
        if (m_display != error) {
            setDisplayText(formatValue(r));
            resultShown();
        } else {
            enableKeys(false);
        }
    }
    m_pendingOperator = QLatin1Char(' ');
    refresh();
    if (m_display == error)
        errorShown();
}

void CalculatorEngine::errorShown()
{
}

void CalculatorEngine::memoryStore()
{
    m_memory = parseValue(m_display);
}

void CalculatorEngine::memoryAdd()
{
    m_memory += parseValue(m_display);
}

void CalculatorEngine::memoryRecall()
{
    setDisplayText(formatValue(m_memory));
    refresh();
}

void CalculatorEngine::paste(const QString &text)
{
    if (!isValidValue(text))
        return;
    setDisplayText(text);
    refresh();
}

} // namespace orv::controls

// ---- the dialog ----

namespace orv::controls {

TMagicCalculatorBase::TMagicCalculatorBase(QWidget *parent)
    : TMagicCalculatorBase(std::make_unique<CalculatorEngine>(), false, parent)
{
    setWindowTitle(QStringLiteral("Calculator"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
}

TMagicCalculatorBase::~TMagicCalculatorBase() = default;

TMagicCalculatorBase::TMagicCalculatorBase(std::unique_ptr<CalculatorEngine> engine, bool linearMeasure,
                                           QWidget *parent)
    : QDialog(parent), m_engine(std::move(engine)), m_linearMeasure(linearMeasure)
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto *menuBar = new QMenuBar(this);
    layout->setMenuBar(menuBar);
    m_keypad = new QWidget(this);
    layout->addWidget(m_keypad);

    QMenu *file = menuBar->addMenu(QStringLiteral("File"));
    file->addAction(QStringLiteral("Return"), this, [this] { done(QDialog::Accepted); });
    file->addAction(QStringLiteral("Cancel"), this, [this] { done(QDialog::Rejected); });
    QMenu *edit = menuBar->addMenu(QStringLiteral("Edit"));
    edit->addAction(QStringLiteral("Copy"), this, [this] { QApplication::clipboard()->setText(m_engine->display()); });
    edit->addAction(QStringLiteral("Paste"), this, [this] {
        m_engine->paste(QApplication::clipboard()->text());
        RefreshDisplay();
    });

    auto simple = [this](const std::function<void()> &f) { return [this, f] { run(f); }; };
    CalculatorEngine &e = *m_engine;

    auto *left = key("SpeedButtonLeft", QString(), 16, 44, 25);
    left->setArrowType(Qt::LeftArrow);
    auto *right = key("SpeedButtonRight", QString(), 48, 44, 25);
    right->setArrowType(Qt::RightArrow);
    auto *backKey = key("SpeedButtonBack", QStringLiteral("Back"), 112, 44, 37);
    auto *ce = key("SpeedButtonClearEntry", QStringLiteral("CE"), 156, 44, 25);
    auto *clear = key("SpeedButtonClear", QStringLiteral("C"), 188, 44, 25);
    for (QToolButton *b : {backKey, ce, clear}) {
        b->setStyleSheet(QStringLiteral("color: red; font-weight: bold"));
    }
    connect(left, &QToolButton::clicked, this, simple([&e] { e.cursorLeft(); }));
    connect(right, &QToolButton::clicked, this, simple([&e] { e.cursorRight(); }));
    connect(backKey, &QToolButton::clicked, this, simple([&e] { e.back(); }));
    connect(ce, &QToolButton::clicked, this, simple([&e] { e.clearEntry(); }));
    connect(clear, &QToolButton::clicked, this, simple([&e] { e.clearAll(); }));

    connect(key("SpeedButtonMemoryClear", QStringLiteral("MC"), 16, 80), &QToolButton::clicked, this,
            simple([&e] { e.memoryClear(); }));
    connect(key("SpeedButtonMemoryRecall", QStringLiteral("MR"), 16, 112), &QToolButton::clicked, this,
            simple([&e] { e.memoryRecall(); }));
    connect(key("SpeedButtonMemoryStory", QStringLiteral("M"), 16, 144), &QToolButton::clicked, this,
            simple([&e] { e.memoryStore(); }));
    connect(key("SpeedButtonMemoryAdd", QStringLiteral("M+"), 16, 176), &QToolButton::clicked, this,
            simple([&e] { e.memoryAdd(); }));

    const int columns[] = {64, 100, 136};
    const int rows[] = {80, 112, 144, 176};
    for (int digit = 0; digit <= 9; ++digit) {
        const int column = digit == 0 ? 0 : (digit - 1) % 3;
        const int row = digit == 0 ? 3 : 2 - (digit - 1) / 3;
        const QString caption = QString::number(digit);
        auto *b = key(QStringLiteral("SpeedButton%1").arg(digit).toLatin1().constData(), caption, columns[column],
                      rows[row]);
        connect(b, &QToolButton::clicked, this, simple([&e, caption] { e.insert(caption); }));
        m_digitKeys << b;
    }
    auto *sign = key("SpeedButtonChangeSign", QStringLiteral("+/-"), 100, 176);
    connect(sign, &QToolButton::clicked, this, simple([&e] { e.changeSign(); }));
    m_pointKey = key("SpeedButtonPoint", QStringLiteral("."), 136, 176);
    connect(m_pointKey, &QToolButton::clicked, this, simple([&e] { e.insert(QStringLiteral(".")); }));

    const struct {
        const char *name;
        const char *caption;
        int top;
    } operators[] = {{"SpeedButtonDivide", "/", 80},
                     {"SpeedButtonMult", "x", 112},
                     {"SpeedButtonSubtract", "-", 144},
                     {"SpeedButtonAdd", "+", 176}};
    for (const auto &op : operators) {
        const QChar c = QLatin1Char(op.caption[0]);
        auto *b = key(op.name, QString(c), 184, op.top);
        connect(b, &QToolButton::clicked, this, simple([&e, c] { e.setOperator(c); }));
        m_editKeys << b;
    }
    auto *equals = key("SpeedButtonEquals", QStringLiteral("="), 136, 208, 77);
    connect(equals, &QToolButton::clicked, this, simple([&e] { e.evaluate(); }));
    if (m_linearMeasure) {
        m_feetKey = key("SpeedButtonFt", QStringLiteral("'"), 64, 208);
        m_inchKey = key("SpeedButtonInch", QStringLiteral("\""), 100, 208);
        connect(m_feetKey, &QToolButton::clicked, this, simple([this] { m_engine->insert(m_feetKey->text()); }));
        connect(m_inchKey, &QToolButton::clicked, this, simple([&e] { e.insert(QStringLiteral("\"")); }));
    }
    m_editKeys << left << right << backKey << ce << sign;

    m_displayLeft = new QLabel(m_keypad);
    m_displayLeft->setObjectName(QStringLiteral("DisplayLeft"));
    m_displayRight = new QLabel(m_keypad);
    m_displayRight->setObjectName(QStringLiteral("DisplayRight"));
    for (QLabel *l : {m_displayLeft, m_displayRight}) {
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        l->setStyleSheet(QStringLiteral("color: black; font-size: 8pt"));
    }
    m_bevel1 = new QFrame(m_keypad);
    m_bevel1->setObjectName(QStringLiteral("Bevel1"));
    m_bevel2 = new QFrame(m_keypad);
    m_bevel2->setObjectName(QStringLiteral("Bevel2"));
    for (QFrame *f : {m_bevel1, m_bevel2}) {
        f->setFrameShape(QFrame::Box);
        f->setFrameShadow(QFrame::Sunken);
        f->lower();
    }
    m_okBtn = new QPushButton(QStringLiteral("OK"), m_keypad);
    m_okBtn->setObjectName(QStringLiteral("OKBtn"));
    m_cancelBtn = new QPushButton(QStringLiteral("Cancel"), m_keypad);
    m_cancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    m_helpBtn = new QPushButton(QStringLiteral("Help"), m_keypad);
    m_helpBtn->setObjectName(QStringLiteral("HelpBtn"));
    connect(m_okBtn, &QPushButton::clicked, this, [this] { done(QDialog::Accepted); });
    connect(m_cancelBtn, &QPushButton::clicked, this, [this] { done(QDialog::Rejected); });
    connect(m_helpBtn, &QPushButton::clicked, this, [this] { ShowHelpTopic(m_helpContext); });
    FormCreate();
}

QToolButton *TMagicCalculatorBase::key(const char *name, const QString &caption, int left, int top, int width)
{
    auto *b = new QToolButton(m_keypad);
    b->setObjectName(QLatin1String(name));
    b->setText(caption);
    PlaceScaled(b, left, top, width, 25);
    b->setFocusPolicy(Qt::NoFocus);
    return b;
}

void TMagicCalculatorBase::FormCreate()
{
    ArrangeKeypad();
    m_engine->clearAll();
    m_engine->memoryClear();
    RefreshDisplay();
}

void TMagicCalculatorBase::ArrangeKeypad()
{
    m_engine->cursorToEnd();
    int smallestLeft = INT_MAX;
    int largestRight = 0;
    int largestBottom = 0;
    for (QToolButton *b : m_keypad->findChildren<QToolButton *>()) {
        smallestLeft = std::min(smallestLeft, b->x());
        largestRight = std::max(largestRight, b->x() + b->width());
        largestBottom = std::max(largestBottom, b->y() + b->height());
    }
    const int displayTop = ScaleY(20);
    m_displayRight->setText(QStringLiteral("0"));
    const int displayHeight = m_displayRight->sizeHint().height();
    const int bevelTop = ScaleY(8);
    const int bevelLeft = smallestLeft / 2;
    m_bevel1->setGeometry(bevelLeft, bevelTop, largestRight + (smallestLeft + 1) / 2 - bevelLeft,
                          largestBottom + displayTop - 2 * bevelTop);
    const int displayWidth = largestRight - smallestLeft;
    m_displayLeft->setGeometry(smallestLeft, displayTop, displayWidth, displayHeight);
    m_displayRight->setGeometry(smallestLeft + displayWidth, displayTop, 0, displayHeight);
    m_bevel2->setGeometry(smallestLeft - 1, displayTop - 1, displayWidth + 2, displayHeight + 2);

    const int okHeight = m_okBtn->sizeHint().height();
    const int buttonWidth = std::max({ScaleX(60), m_okBtn->sizeHint().width(), m_cancelBtn->sizeHint().width(),
                                      m_helpBtn->sizeHint().width()});
    const int clientHeight = m_bevel1->y() + m_bevel1->height() + okHeight * 3 / 2;
    const int top = clientHeight - okHeight - okHeight / 3;
    const int bevelRight = m_bevel1->x() + m_bevel1->width();
    QPushButton *first = m_linearMeasure ? m_helpBtn : m_okBtn;
    QPushButton *last = m_linearMeasure ? m_okBtn : m_helpBtn;
    first->setGeometry(m_bevel1->x(), top, buttonWidth, okHeight);
    m_cancelBtn->setGeometry(m_bevel1->x() + (m_bevel1->width() - buttonWidth) / 2, top, buttonWidth, okHeight);
    last->setGeometry(bevelRight - buttonWidth, top, buttonWidth, okHeight);
    m_keypad->setFixedSize(smallestLeft + largestRight, clientHeight);
    RefreshDisplay();
}

void TMagicCalculatorBase::updateKeys()
{
    for (QToolButton *b : std::as_const(m_digitKeys))
        b->setEnabled(m_engine->digitKeysEnabled());
    for (QToolButton *b : std::as_const(m_editKeys))
        b->setEnabled(m_engine->editKeysEnabled());
    m_okBtn->setEnabled(m_engine->editKeysEnabled());
    m_pointKey->setEnabled(m_engine->pointKeyEnabled());
}

void TMagicCalculatorBase::RefreshDisplay()
{
    updateKeys();
    const int right = m_displayLeft->x() + m_displayLeft->width() + m_displayRight->width();
    const QString rightText = m_engine->displayRight();
    m_displayRight->setText(rightText);
    const int rightWidth = rightText.isEmpty() ? 0 : m_displayRight->fontMetrics().horizontalAdvance(rightText);
    const int total = right - m_displayLeft->x();
    m_displayRight->setGeometry(right - rightWidth, m_displayRight->y(), rightWidth, m_displayRight->height());
    m_displayLeft->setText(m_engine->displayLeft());
    m_displayLeft->resize(std::max(0, total - rightWidth - 2), m_displayLeft->height());
}

void TMagicCalculatorBase::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    ArrangeKeypad();
}

void TMagicCalculatorBase::run(const std::function<void()> &keyAction)
{
    try {
        keyAction();
    } catch (const Exception &e) {
        Messages().showException(e.message());
    }
    RefreshDisplay();
}

void TMagicCalculatorBase::SetDisplay(const QString &text)
{
    m_engine->setDisplay(text);
    RefreshDisplay();
}

QString TMagicCalculatorBase::GetDisplay() const
{
    return m_engine->display();
}

TMagicCalculatorBase *TMagicCalculatorBase::createForm() const
{
    return new TMagicCalculatorBase();
}

void TMagicCalculatorBase::takeResult(TMagicCalculatorBase &form)
{
    SetDisplay(form.GetDisplay());
}

bool TMagicCalculatorBase::Execute()
{
    std::unique_ptr<TMagicCalculatorBase> form(createForm());
    form->setWindowTitle(windowTitle());
    form->SetHelpContext(m_helpContext);
    form->SetDisplay(GetDisplay());
    m_modalResult = ShowModal(*form);
    const bool ok = m_modalResult == QDialog::Accepted;
    if (ok)
        takeResult(*form);
    return ok;
}

} // namespace orv::controls
