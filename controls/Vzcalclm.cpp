#include "controls/Vzcalclm.h"

#include "foundation/Formatting.h"
#include "platform/core/Errors.h"

#include <QAction>
#include <QMenuBar>
#include <QToolButton>

#include <cmath>

namespace orv::controls {

namespace {

const double MetresPerFoot = 0.3048;

} // namespace

QString CalcLMEngine::formatValue(double value) const
{
    if (!m_english)
        return FormatGeneral(value, 15) + QLatin1Char('m');
    const qint64 feet = WholeFeet(value);
    const double inches = (value - double(feet)) * 12;
    return QString::asprintf("%lld'%.2f\"", static_cast<long long>(feet), inches);
}

double CalcLMEngine::parseValue(const QString &text) const
{
    double plain = 0;
    if (TryTextToFloat(text, plain))
        return plain;
    if (text.contains(QLatin1Char('\'')) || text.contains(QLatin1Char('"'))) {
        QString feetPart;
        QString inchPart;
        bool feetMark = false;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text[i];
            if (c == QLatin1Char('\'')) {
                if (feetMark)
                    throw Exception(QStringLiteral("Invalid Linear Measure Value"));
                feetMark = true;
            } else if (c == QLatin1Char('"')) {
                if (i != text.size() - 1)
                    throw Exception(QStringLiteral("Invalid Linear Measure Value"));
            } else if (feetMark) {
                inchPart += c;
            } else {
                feetPart += c;
            }
        }
        if (feetMark) {
            const double feet = IsBlank(feetPart) ? 0 : TextToFloat(feetPart);
            return feet + (IsBlank(inchPart) ? 0 : TextToFloat(inchPart) / 12);
        }
        return IsBlank(feetPart) ? 0 : TextToFloat(feetPart) / 12;
    }
    if (text.contains(QLatin1Char('m')) || text.contains(QLatin1Char('M')))
        return TextToFloat(text.left(text.size() - 1));
    return TextToFloat(text);
}

void CalcLMEngine::setDisplay(const QString &text)
{
    if (isValidValue(text))
        CalculatorEngine::setDisplay(text);
}

void CalcLMEngine::memoryRecall()
{
    enableKeys(true);
    m_cursorOffset = 1;
    CalculatorEngine::memoryRecall();
}

void CalcLMEngine::setEnglish(bool english)
{
    if (english == m_english)
        return;
    const double x = parseValue(m_display);
    m_english = english;
    if (english) {
        m_memory /= MetresPerFoot;
        setDisplayText(formatValue(x / MetresPerFoot));
    } else {
        m_memory *= MetresPerFoot;
        setDisplayText(formatValue(x * MetresPerFoot));
    }
    refresh();
}

void CalcLMEngine::refresh()
{
    CalculatorEngine::refresh();
    if (m_english) {
        m_feetKey = !m_display.contains(QLatin1Char('\''));
        m_inchKey = !m_display.contains(QLatin1Char('"'));
    }
    const bool closed = m_display.contains(QLatin1Char('"')) || m_display.contains(QLatin1Char('m'))
        || m_display.contains(QLatin1Char('M'));
    m_digitKeys = !(m_cursorOffset == 0 && closed);
}

void CalcLMEngine::errorShown()
{
    m_digitKeys = false;
}

bool CalcLMEngine::keepsLeadingZeroBefore(QChar c) const
{
    return c == QLatin1Char('.') || c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('m')
        || c == QLatin1Char('M');
}

} // namespace orv::controls

namespace orv::controls {

TMagicCalcLM::TMagicCalcLM(QWidget *parent)
    : TMagicCalculatorBase(std::make_unique<CalcLMEngine>(), true, parent)
{
    QMenu *units = findChild<QMenuBar *>()->addMenu(QStringLiteral("Units"));
    m_english = units->addAction(QStringLiteral("English"), this, [this] { UnitsEnglish(); });
    m_metric = units->addAction(QStringLiteral("Metric"), this, [this] { UnitsMetric(); });
    m_english->setCheckable(true);
    m_metric->setCheckable(true);
    m_english->setChecked(true);
    RefreshDisplay();
}

void TMagicCalcLM::UnitsEnglish()
{
    setUnits(true);
}

void TMagicCalcLM::UnitsMetric()
{
    setUnits(false);
}

void TMagicCalcLM::setUnits(bool english)
{
    run([this, english] {
        lmEngine().setEnglish(english);
        m_english->setChecked(english);
        m_metric->setChecked(!english);
        m_inchKey->setVisible(english);
        m_feetKey->setText(english ? QStringLiteral("'") : QStringLiteral("m"));
    });
    m_english->setChecked(lmEngine().english());
    m_metric->setChecked(!lmEngine().english());
}

void TMagicCalcLM::updateKeys()
{
    TMagicCalculatorBase::updateKeys();
    if (!m_feetKey)
        return;
    CalcLMEngine &e = lmEngine();
    m_feetKey->setEnabled(e.feetKeyEnabled());
    m_inchKey->setEnabled(e.inchKeyEnabled());
}

TMagicCalculatorBase *TMagicCalcLM::createForm() const
{
    return new TMagicCalcLM();
}

void TMagicCalcLM::takeResult(TMagicCalculatorBase &form)
{
    auto &shown = static_cast<TMagicCalcLM &>(form);
    double feet = shown.lmEngine().parseValue(shown.GetDisplay());
    if (!shown.lmEngine().english())
        feet /= MetresPerFoot;
    SetDisplay(lmEngine().formatValue(feet));
}

} // namespace orv::controls
