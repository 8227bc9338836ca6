/*
 * Edits a length that is stored as a number in one unit and typed or shown in another, with either
 * a calculator button or a drop-down list of default measures. Showing runs from the field through
 * FormatMeasure to the text box; writing runs back through ParseMeasure to the field. The display
 * unit is shared state: text that names another unit can switch it while being parsed, which also
 * reloads the list. LoadDefaultMeasures picks the combo style, and ArrangeControls follows that
 * style when it shows or hides the button.
 */
#include "controls/XXDBLinM.h"

#include "controls/Vzcalclm.h"
#include "foundation/DataRoot.h"
#include "foundation/Formatting.h"
#include "foundation/VCommon.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/FieldLink.h"
#include "platform/db/Field.h"

#include <QApplication>
#include <QComboBox>
#include <QFile>
#include <QKeyEvent>
#include <QLineEdit>
#include <QProxyStyle>
#include <QSignalBlocker>
#include <QStyleOptionComboBox>
#include <QTextStream>
#include <QToolButton>

#include <algorithm>
#include <cmath>
#include <limits>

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
        const qint64 feet = WholeFeet(x);
        // The fraction of a foot becomes inches: 5.5 gives 5 whole feet and 0.5 * 12 = 6, shown as
        // 5' 6.00".
        const double inches = (x - double(feet)) * 12;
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

namespace {

std::optional<TMagicMeasurementUnits> parseMeasure(double &value, const QString &text, TMagicMeasurementUnits display,
                                                   TMagicMeasurementUnits stored);

} // namespace

std::optional<TMagicMeasurementUnits> ParseMeasure(double &value, const QString &text,
                                                   TMagicMeasurementUnits display,
                                                   TMagicMeasurementUnits stored)
{
    // A length too long to be shown again is refused; the value stays as it was.
    double parsed = value;
    // parsed starts as value, so text that yields no measure comes back unchanged, and an
    // exception from here or from WholeFeet leaves the caller's value alone.
    const auto named = parseMeasure(parsed, text, display, stored);
    // WholeFeet is called for its range check alone; its result is dropped. The NaN test is needed
    // because NaN differs from itself, so an unassigned value would otherwise pass as a new
    // length.
    if (parsed != value && !std::isnan(parsed))
        WholeFeet(parsed * MeasureFactor(TMagicMeasurementUnits::muEnglish, stored));
    value = parsed;
    return named;
}

namespace {

std::optional<TMagicMeasurementUnits> parseMeasure(double &value, const QString &text, TMagicMeasurementUnits display,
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
    // A bare number is in the display unit and names none, so the display does not switch. Empty
    // text also lands here, with n still 0, and reads as 0.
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
            // The closing inch mark may be left out: 5'6 and 5'6" both read as 5 + 6 / 12 = 5.5
            // feet, which is 5.5 / 3.2808 = 1.6764 when metres are stored.
            if (i < s.size() && s[i] != QLatin1Char('"'))
                throw EConvertError(QStringLiteral("%1 is not a valid inch specifier.").arg(s[i]));
            const double inches = TextToFloat(s.mid(start, i - start));
            value = (n + inches / 12) / MeasureFactor(U::muEnglish, stored);
        }
        // Decimal feet already use the foot mark, so no unit is named; returning muEnglish would
        // let AutoSwitchDisplayUnits move the display to feet and inches.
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
        // The test for the last position comes first, so that s[i + 1] is not read past the end
        // when the text ends in C.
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
    // Any other character after the number leaves value untouched; TextBoxDropDown relies on this
    // to tell unread text from a measure by its NaN.
    return std::nullopt;
}

} // namespace

MeasureLineKind ClassifyMeasureLine(const QString &line)
{
    // The first matching test wins: a foot or inch mark decides before the letters, and M or C
    // before F. A line with a number alone is no measure and so is not listed.
    const QString s = line.toUpper();
    if (s.startsWith(QLatin1Char('#')))
        return MeasureLineKind::NotMeasure;
    if (s.contains(QLatin1Char('\'')) || s.contains(QLatin1Char('"')))
        return MeasureLineKind::English;
    if (s.contains(QLatin1Char('M')) || s.contains(QLatin1Char('C')))
        return MeasureLineKind::Metric;
    if (s.contains(QLatin1Char('F')))
        return MeasureLineKind::English;
    return MeasureLineKind::NotMeasure;
}

// The measure edit's text box: a plain one-line edit in the simple style (no arrow, no
// list), a combo box whose list is brought up to date as it opens in the drop-down style.
class TMeasureTextBox : public QComboBox {
public:
    TMeasureTextBox(QWidget *parent, std::function<void()> dropDown);

    TComboBoxStyle comboStyle() const { return m_style; }
    void setComboStyle(TComboBoxStyle style)
    {
        // Set before the event below, since the edit field's new place comes from
        // SimpleComboStyle, which reads this style. The event is sent by hand because the widget's
        // size does not change and Qt would send none.
        m_style = style;
        updateGeometry();
        // The edit field takes or gives back the arrow's room.
        QResizeEvent resized(size(), size());
        QApplication::sendEvent(this, &resized);
        update();
    }
    void showPopup() override
    {
        if (m_style == csSimple)
            return;
        m_dropDown();
        QComboBox::showPopup();
    }

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // The keys that step through or open a list do nothing without one.
        static const int listKeys[] = {Qt::Key_Up, Qt::Key_Down, Qt::Key_PageUp, Qt::Key_PageDown, Qt::Key_F4};
        const bool listKey = std::find(std::begin(listKeys), std::end(listKeys), event->key()) != std::end(listKeys);
        if (m_style == csSimple && listKey) {
            event->ignore();
            return;
        }
        QComboBox::keyPressEvent(event);
    }
    void wheelEvent(QWheelEvent *event) override
    {
        if (m_style == csSimple) {
            // An ignored wheel event can scroll a surrounding scroll area instead of stepping
            // through items the user cannot see.
            event->ignore();
            return;
        }
        QComboBox::wheelEvent(event);
    }

private:
    TComboBoxStyle m_style = csSimple;
    std::function<void()> m_dropDown;
};

namespace {

// Draws a simple-style text box without its arrow and gives the edit field the arrow's
// room.
class SimpleComboStyle : public QProxyStyle {
public:
    explicit SimpleComboStyle(const TMeasureTextBox *box) : m_box(box) {}

    QRect subControlRect(ComplexControl control, const QStyleOptionComplex *option, SubControl sub,
                         const QWidget *widget) const override
    {
        const QRect rect = QProxyStyle::subControlRect(control, option, sub, widget);
        if (control != CC_ComboBox || !simple(widget))
            return rect;
        if (sub == SC_ComboBoxArrow)
            return QRect();
        if (sub == SC_ComboBoxEditField) {
            QRect field = rect;
            // Mirrors the left margin on the right: with the box from 0 to 99 and the field
            // starting at 3, the field ends at 96.
            field.setRight(option->rect.right() - (rect.left() - option->rect.left()));
            return field;
        }
        return rect;
    }
    void drawComplexControl(ComplexControl control, const QStyleOptionComplex *option, QPainter *painter,
                            const QWidget *widget) const override
    {
        if (control == CC_ComboBox && simple(widget)) {
            if (const auto *combo = qstyleoption_cast<const QStyleOptionComboBox *>(option)) {
                QStyleOptionComboBox plain = *combo;
                plain.subControls &= ~SC_ComboBoxArrow;
                QProxyStyle::drawComplexControl(control, &plain, painter, widget);
                return;
            }
        }
        QProxyStyle::drawComplexControl(control, option, painter, widget);
    }
    SubControl hitTestComplexControl(ComplexControl control, const QStyleOptionComplex *option, const QPoint &pos,
                                     const QWidget *widget) const override
    {
        const SubControl hit = QProxyStyle::hitTestComplexControl(control, option, pos, widget);
        // A press where the arrow would be counts as a press in the text, so it does not open the
        // list.
        if (control == CC_ComboBox && simple(widget) && hit == SC_ComboBoxArrow)
            return SC_ComboBoxEditField;
        return hit;
    }

private:
    bool simple(const QWidget *widget) const { return widget == m_box && m_box->comboStyle() == csSimple; }

    const TMeasureTextBox *m_box;
};

} // namespace

TMeasureTextBox::TMeasureTextBox(QWidget *parent, std::function<void()> dropDown)
    : QComboBox(parent), m_dropDown(std::move(dropDown))
{
    auto *style = new SimpleComboStyle(this);
    // setStyle takes no ownership, so the box is made the style's parent and deletes it.
    style->setParent(this);
    setStyle(style);
}

} // namespace orv::controls

namespace orv::controls {

TXXMeasureDBEdit::TXXMeasureDBEdit(QWidget *parent) : TXXAbstractControl(false, parent)
{
    // The inherited edit box stays hidden and holds the font, palette and geometry that
    // ArrangeControls copies to the text box.
    m_editBox->hide();
    m_editBox->setFocusPolicy(Qt::NoFocus);
    m_textBox = new TMeasureTextBox(this, [this] { TextBoxDropDown(); });
    m_textBox->setObjectName(QStringLiteral("TextBox"));
    m_textBox->setEditable(true);
    // Enter would otherwise add the typed text to the list, where it could break the ascending
    // order TextBoxDropDown counts on.
    m_textBox->setInsertPolicy(QComboBox::NoInsert);
    // Keys reach the inner line edit before the combo box, so the filter has to sit there.
    m_textBox->lineEdit()->installEventFilter(this);
    m_calculatorButton = MakeEditButton(this, QStringLiteral("CalculatorButton"), EditButtonPicture::Calculator,
                                        [this] { CalculatorButtonClick(); });

    dataui::FieldLink::Control ops;
    // Without a field the text is empty, and so it is when the value cannot be formatted. The
    // cached value lets Value answer when there is no field.
    ops.show = [this](dataui::FieldLink &, db::Field *field) {
        QString text;
        if (field) {
            m_valueCache = field->asFloat();
            try {
                text = FormatMeasure(m_valueCache);
            } catch (const EConvertError &e) {
                Messages().showMessage(ConvertErrorText(e.message()));
            }
        }
        m_textBox->setEditText(text);
    };
    ops.write = [this](dataui::FieldLink &, db::Field *field) {
        // A measure that does not convert is reported here; the field keeps its value
        // and shows it again.
        double v = field->asFloat();
        try {
            // v starts as the field's value, so text that names nothing readable writes the same
            // value back. The call may also switch the display unit.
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
    // setEditText in the show callback also raises this signal; the showing test keeps that from
    // being taken as an edit by the user.
    connect(m_textBox, &QComboBox::editTextChanged, link, [link] {
        if (!link->showing())
            link->userChanged();
    });
    setFieldLink(link);
    LoadDefaultMeasures();
    ArrangeControls();
}

QComboBox *TXXMeasureDBEdit::TextBox() const
{
    return m_textBox;
}

TComboBoxStyle TXXMeasureDBEdit::TextBoxStyle() const
{
    return m_textBox->comboStyle();
}

void TXXMeasureDBEdit::SetGlyph(const QPixmap &glyph)
{
    m_calculatorButton->SetGlyph(glyph);
    ArrangeControls();
}

void TXXMeasureDBEdit::SetDisplayUnits(TMagicMeasurementUnits units)
{
    // The list is filtered by unit, so it is read again. The text keeps its old format until the
    // link next shows the field, and unlike AutoSwitchDisplayUnits this emits no
    // DisplayUnitsChange.
    m_displayUnits = units;
    LoadDefaultMeasures();
}

void TXXMeasureDBEdit::SetDefaultMeasuresFileName(const QString &fileName)
{
    // The file is read once both the name and the alias are set, so the two setters can be called
    // in either order. Each rearranges, since the resulting style decides whether the calculator
    // button shows.
    m_defaultMeasuresFileName = fileName;
    LoadDefaultMeasures();
    ArrangeControls();
}

void TXXMeasureDBEdit::SetDefaultMeasuresAlias(const QString &alias)
{
    m_defaultMeasuresAlias = alias;
    LoadDefaultMeasures();
    ArrangeControls();
}

void TXXMeasureDBEdit::LoadDefaultMeasures()
{
    if (IsBlank(m_defaultMeasuresFileName) || IsBlank(m_defaultMeasuresAlias)) {
        m_textBox->setComboStyle(csSimple);
        return;
    }
    m_textBox->setComboStyle(csDropDown);
    QString path = m_defaultMeasuresFileName;
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // A name with a folder in it is opened as it stands; the alias supplies the folder for a bare
    // name only, though it has to be set in both cases.
    if (!path.contains(QLatin1Char('/'))) {
        // An alias that is not set up has no file to read, as a missing file.
        try {
            path = ResolvePath(ReadAliasPath(m_defaultMeasuresAlias), path);
        } catch (const Exception &) {
            return;
        }
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    using U = TMagicMeasurementUnits;
    const MeasureLineKind wanted = m_displayUnits == U::muEnglish || m_displayUnits == U::muEnglishDecimal
        ? MeasureLineKind::English
        : MeasureLineKind::Metric;
    // Refilling the list is no edit of the text.
    const QSignalBlocker blocker(m_textBox);
    // clear and setCurrentIndex(-1) both wipe the edit text, so it is saved here and put back
    // last.
    const QString text = m_textBox->currentText();
    m_textBox->clear();
    QTextStream in(&file);
    QString line;
    while (in.readLineInto(&line)) {
        if (ClassifyMeasureLine(line) == wanted)
            m_textBox->addItem(line);
    }
    m_textBox->setCurrentIndex(-1);
    m_textBox->setEditText(text);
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
    // The value is converted to stored units before the display can switch, so a switch does not
    // alter it.
    const auto named = controls::ParseMeasure(value, text, m_displayUnits, m_storedUnits);
    if (named)
        AutoSwitchDisplayUnits(*named);
}

void TXXMeasureDBEdit::AutoSwitchDisplayUnits(TMagicMeasurementUnits units)
{
    if (!m_autoDisplayUnits || units == m_displayUnits)
        return;
    // The unit goes in first because LoadDefaultMeasures filters by it; the signal comes last,
    // after the reload.
    m_displayUnits = units;
    LoadDefaultMeasures();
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
    // The drop-down list takes the place of the calculator.
    const bool simple = m_textBox->comboStyle() == csSimple;
    m_calculatorButton->setVisible(simple);
    if (!simple)
        return;
    // A text box 21 high keeps the control at least 21 * 2 + 2 = 44 wide; during a resize
    // StoredBounds then widens a narrower panel.
    ensureMinimumWidth(m_textBox->height() * 2 + 2);
    PlaceEditButton(m_textBox, m_calculatorButton, storedWidth());
    m_editBox->resize(m_textBox->width(), m_editBox->height());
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
    // Empty text, or text that leaves v at its starting 0, opens the calculator on a plain 0
    // instead of its own wording.
    if (v == 0)
        holder.SetDisplay(QStringLiteral("0"));
    if (!holder.Execute())
        return;
    // focusNextChild below starts from the widget with the focus, so the text box has to have it.
    m_textBox->setFocus();
    m_textBox->setEditText(holder.GetDisplay());
    m_textBox->lineEdit()->selectAll();
    // What the Tab after the result does: the field is written, the text reformatted
    // and the focus moves on.
    m_link->updateRecord();
    m_link->show();
    focusNextChild();
}

void TXXMeasureDBEdit::TextBoxDropDown()
{
    // A text or an item that names no unit this control reads stays unassigned (NaN) and
    // so matches nothing.
    constexpr double unassigned = std::numeric_limits<double>::quiet_NaN();
    const QString text = m_textBox->currentText();
    double v = unassigned;
    try {
        ParseMeasure(v, text);
    } catch (const EConvertError &e) {
        Messages().showMessage(ConvertErrorText(e.message()));
        return;
    }
    int remembered = -1;
    double difference = 0;
    for (int i = 0; i < m_textBox->count(); ++i) {
        double w = unassigned;
        try {
            // The member function could switch the display unit here, and its reload would clear
            // the list under this loop.
            controls::ParseMeasure(w, m_textBox->itemText(i), m_displayUnits, m_storedUnits);
        } catch (const EConvertError &) {
            continue; // a line of the file that is no measure matches nothing
        }
        // Keeps the last item that is not above v: with 1', 2', 3' and a text of 2.5' the
        // differences are -1.5, -0.5 and 0.5 when feet are stored, so 2' is remembered and the
        // text goes in after it. Comparisons with NaN are false, so an unread text or item is
        // never remembered.
        if (w - v < 9e-8) {
            remembered = i;
            difference = w - v;
        }
    }
    if (remembered >= 0 && std::abs(difference) < 9e-9) {
        m_textBox->setCurrentIndex(remembered);
        return;
    }
    if (IsBlank(text))
        return;
    // The list is in ascending order: the text goes after the last measure below it, or
    // first when there is none.
    m_textBox->insertItem(remembered + 1, text);
    m_textBox->setCurrentIndex(remembered + 1);
}

bool TXXMeasureDBEdit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_textBox->lineEdit() && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Escape) {
            m_link->reset();
            // The key is not swallowed, so the line edit still gets it after the reset.
            return false;
        }
        const QString typed = key->text();
        // Control characters, as from Backspace or a shortcut, are not above a space and pass; so
        // does the space itself, which may stand between feet and inches. Pasted text is not
        // checked here, so the parser can meet other characters.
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
