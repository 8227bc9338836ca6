#include "controls/XXDBLinM.h"

#include "foundation/Formatting.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "controls/Vzcalclm.h"
#include "controls/XxDBNum.h"
#include "platform/dataui/FieldLink.h"
#include "platform/db/Field.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>

#include <cmath>

namespace orv::controls {

const double LinearMeasureFactor[4][4] = {
    {1.0, 3.2808, 0.032808, 1.0},
    {0.3048, 1.0, 0.01, 0.3048},
    {30.48, 100.0, 1.0, 30.48},
    {1.0, 3.2808, 0.032808, 1.0},
};

double MeasureFactor(TMagicMeasurementUnits display, TMagicMeasurementUnits stored)
{
    return LinearMeasureFactor[int(display)][int(stored)];
}

QString ConvertErrorText(const QString &message)
{
    return QStringLiteral("EConvertError\n\r") + message;
}

QString FormatMeasure(double value, TMagicMeasurementUnits display, TMagicMeasurementUnits stored)
{
    const double x = value * MeasureFactor(display, stored);
    switch (display) {
    case TMagicMeasurementUnits::muEnglish: {
        const double feet = std::trunc(x);
        const double inches = (x - feet) * 12;
        return QString::asprintf("%lld' %.2f\"", static_cast<long long>(feet), inches);
    }
    case TMagicMeasurementUnits::muMeters:
        return QString::asprintf("%.2f M", x);
    case TMagicMeasurementUnits::muCentimeters:
        return QString::asprintf("%.2f cm", x);
    case TMagicMeasurementUnits::muEnglishDecimal:
        return QString::asprintf("%.2f'", x);
    }
    return QString();
}

namespace {

bool isNumberChar(QChar c)
{
    return (c.isDigit() && c.unicode() < 128) || c == QLatin1Char('.');
}

} // namespace

std::optional<TMagicMeasurementUnits> ParseMeasure(double &value, const QString &text,
                                                   TMagicMeasurementUnits display,
                                                   TMagicMeasurementUnits stored)
{
    using U = TMagicMeasurementUnits;
    const QString s = TrimSpaces(text.toUpper());
    qsizetype i = 0;
    while (i < s.size() && isNumberChar(s[i]))
        ++i;
    double n = 0;
    if (i > 0) {
        try {
            n = TextToFloat(s.left(i));
        } catch (const EConvertError &e) {
            Messages().showMessage(ConvertErrorText(e.message()));
            n = 0;
        }
    }
    if (i == s.size()) {
        value = n / MeasureFactor(display, stored);
        return std::nullopt;
    }
    const QChar c = s[i];
    const qsizetype last = s.size() - 1;
    if (c == QLatin1Char('\'') || c == QLatin1Char(' ')) {
        if (i == last) {
            value = n / MeasureFactor(U::muEnglish, stored);
        } else {
            ++i;
            while (i < last && s[i] == QLatin1Char(' '))
                ++i;
            if (!isNumberChar(s[i]))
                throw EConvertError(QStringLiteral("Invalid inch value"));
            const qsizetype start = i;
            while (i < s.size() && isNumberChar(s[i]))
                ++i;
            if (i < s.size() && s[i] != QLatin1Char('"'))
                throw EConvertError(QStringLiteral("%1 is not a valid inch specifier.").arg(s[i]));
            const double inches = TextToFloat(s.mid(start, i - start));
            value = (n + inches / 12) / MeasureFactor(U::muEnglish, stored);
        }
        if (display == U::muEnglishDecimal)
            return std::nullopt;
        return U::muEnglish;
    }
    if (c == QLatin1Char('"')) {
        if (i != last)
            throw EConvertError(QStringLiteral("C%1 is not a value unit spec.").arg(s.mid(i)));
        value = n / MeasureFactor(U::muEnglish, stored) / 12;
        return U::muEnglish;
    }
    if (c == QLatin1Char('C')) {
        if (i == last || s[i + 1] != QLatin1Char('M'))
            throw EConvertError(QStringLiteral("C%1 is not a valid unit spec.").arg(s.mid(i + 1, 1)));
        value = n / MeasureFactor(U::muCentimeters, stored);
        return U::muCentimeters;
    }
    if (c == QLatin1Char('M')) {
        if (i != last)
            throw EConvertError(QStringLiteral("C%1 is not a value unit spec.").arg(s.mid(i)));
        value = n / MeasureFactor(U::muMeters, stored);
        return U::muMeters;
    }
    return std::nullopt;
}

} // namespace orv::controls

namespace orv::controls {

TXXMeasureDBEdit::TXXMeasureDBEdit(QWidget *parent) : TXXAbstractControl(false, parent)
{
    m_editBox->hide();
    m_editBox->setFocusPolicy(Qt::NoFocus);
    m_textBox = new QComboBox(this);
    m_textBox->setObjectName(QStringLiteral("TextBox"));
    m_textBox->setEditable(true);
    m_textBox->setInsertPolicy(QComboBox::NoInsert);
    m_textBox->lineEdit()->installEventFilter(this);
    m_calculatorButton = MakeEditButton(this, QStringLiteral("CalculatorButton"), [this] { CalculatorButtonClick(); });

    dataui::FieldLink::Control ops;
    ops.show = [this](dataui::FieldLink &, db::Field *field) {
        QString text;
        if (field) {
            m_valueCache = field->asFloat();
            text = FormatMeasure(m_valueCache);
        }
        m_textBox->setEditText(text);
    };
    ops.write = [this](dataui::FieldLink &, db::Field *field) {
        // A measure that does not convert is reported here; the field keeps its value
        // and shows it again.
        double v = field->asFloat();
        try {
            ParseMeasure(v, m_textBox->currentText());
        } catch (const EConvertError &e) {
            Messages().showMessage(ConvertErrorText(e.message()));
            return;
        }
        field->setAsFloat(v);
    };
    ops.setReadOnly = [this](dataui::FieldLink &, bool readOnly) {
        m_textBox->lineEdit()->setReadOnly(readOnly);
        m_calculatorButton->setEnabled(!readOnly);
    };
    // Leaving shows the text in the control's own format.
    ops.focusChanged = [](dataui::FieldLink &link, bool focusIn) {
        if (!focusIn)
            link.show();
    };
    auto *link = new dataui::FieldLink(m_textBox, nullptr, QString(), std::move(ops));
    connect(m_textBox, &QComboBox::editTextChanged, link, [link] {
        if (!link->showing())
            link->userChanged();
    });
    setFieldLink(link);
    ArrangeControls();
}

QString TXXMeasureDBEdit::GetText() const
{
    return m_textBox->currentText();
}

double TXXMeasureDBEdit::Value()
{
    if (db::Field *f = m_link->field())
        m_valueCache = f->asFloat();
    return m_valueCache;
}

QString TXXMeasureDBEdit::FormatMeasure(double value) const
{
    return controls::FormatMeasure(value, m_displayUnits, m_storedUnits);
}

void TXXMeasureDBEdit::ParseMeasure(double &value, const QString &text)
{
    const auto named = controls::ParseMeasure(value, text, m_displayUnits, m_storedUnits);
    if (named)
        AutoSwitchDisplayUnits(*named);
}

void TXXMeasureDBEdit::AutoSwitchDisplayUnits(TMagicMeasurementUnits units)
{
    if (!m_autoDisplayUnits || units == m_displayUnits)
        return;
    m_displayUnits = units;
    emit DisplayUnitsChange(this, units);
}

void TXXMeasureDBEdit::ArrangeControls()
{
    TXXAbstractControl::ArrangeControls();
    if (!m_textBox)
        return;
    m_textBox->setFont(m_editBox->font());
    m_textBox->setPalette(m_editBox->palette());
    m_textBox->setGeometry(m_editBox->geometry());
    const int button = m_textBox->height();
    m_calculatorButton->setGeometry(0, m_textBox->y(), button, button);
    ensureMinimumWidth(button * 2 + 2);
    const int width = storedWidth();
    m_textBox->resize(width - button - 2, m_textBox->height());
    m_editBox->resize(width - button - 2, m_editBox->height());
    m_calculatorButton->move(width - button, m_textBox->y());
}

void TXXMeasureDBEdit::FocusEditBox()
{
    m_textBox->setFocus();
}

void TXXMeasureDBEdit::CalculatorButtonClick()
{
    TMagicCalcLM holder(this);
    holder.setWindowTitle(IsBlank(m_calculatorCaption) ? windowTitle() : m_calculatorCaption);
    holder.SetHelpContext(m_helpContext);
    const QString text = m_textBox->currentText();
    holder.SetDisplay(text);
    double v = 0;
    ParseMeasure(v, text);
    if (v == 0)
        holder.SetDisplay(QStringLiteral("0"));
    if (!holder.Execute())
        return;
    m_textBox->setFocus();
    m_textBox->setEditText(holder.GetDisplay());
    m_textBox->lineEdit()->selectAll();
    // What the Tab after the result does: the field is written, the text reformatted
    // and the focus moves on.
    m_link->updateRecord();
    m_link->show();
    focusNextChild();
}

bool TXXMeasureDBEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_textBox->lineEdit() && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape) {
            m_link->reset();
            return false;
        }
        const QString typed = key->text();
        if (typed.size() == 1 && typed[0] > QLatin1Char(' ')) {
            static const QString allowed = QStringLiteral("0123456789.'\"cCmM");
            if (!allowed.contains(typed[0])) {
                QApplication::beep();
                return true;
            }
        }
    }
    return TXXAbstractControl::eventFilter(watched, event);
}

} // namespace orv::controls
