/*
 * Filters the records of a dataset by conditions on its fields and lets the user edit them in a
 * dialog. A record passes when every active condition accepts its field, compared as number, date
 * or text by the field's type; applyTo hands this test to the dataset as a callback. The dialog
 * works on its own copy of the filter and shows one field at a time: m_shown names the row whose
 * condition is in the editors, and storeField must bring them back into the filter before another
 * row is shown or the dialog is accepted.
 */
#include "platform/dataui/FilterDialog.h"

#include "platform/core/MessageService.h"
#include "platform/db/DataSet.h"
#include "platform/db/Field.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <cmath>
#include <optional>

namespace orv::dataui {

namespace {

enum class Kind { Text, Number, Date };

// Chooses how the typed text is compared. A timestamp counts as a date, so its time of day plays
// no part; types that are neither numeric nor a date, such as Time, are compared as text.
Kind kindOf(db::FieldType t)
{
    if (db::isNumericType(t))
        return Kind::Number;
    if (t == db::FieldType::Date || t == db::FieldType::Timestamp)
        return Kind::Date;
    return Kind::Text;
}

std::optional<double> parseNumber(QString text)
{
    text = text.trimmed();
    text.remove(QLatin1Char('$'));
    text.remove(QLatin1Char(','));
    bool ok = false;
    const double v = text.toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

// The typed pattern as an expression: "%" stands for any run of characters, everything
// else for itself.
bool textMatches(const QString &text, const QString &pattern, int match, bool caseSensitive)
{
    // An exact match on "A%1.5" becomes ^A.*1\.5$: the parts between the percent signs are
    // escaped, so the point stands for itself, and the match type decides which ends are anchored.
    // Without an anchor the pattern may lie anywhere in the text.
    QString re;
    const QStringList parts = pattern.split(QLatin1Char('%'));
    for (int i = 0; i < parts.size(); ++i) {
        if (i > 0)
            re += QStringLiteral(".*");
        re += QRegularExpression::escape(parts[i]);
    }
    if (match == fmStart || match == fmExact)
        re.prepend(QLatin1Char('^'));
    if (match == fmEnd || match == fmExact)
        re.append(QLatin1Char('$'));
    // The dot has to match line breaks too, so that "%" can span several lines of a memo.
    QRegularExpression expr(re, QRegularExpression::DotMatchesEverythingOption |
                                    (caseSensitive ? QRegularExpression::NoPatternOption
                                                   : QRegularExpression::CaseInsensitiveOption));
    return expr.match(text).hasMatch();
}

// Both ends are inclusive and a missing end is open: 5 lies in 5 to 10 because neither 5 < 5 nor
// 10 < 5 holds. A missing value is in no range. The type needs just operator<.
template <typename T>
bool inRange(const std::optional<T> &v, const std::optional<T> &lo, const std::optional<T> &hi)
{
    return v && (!lo || !(*v < *lo)) && (!hi || !(*hi < *v));
}

QString fieldText(const db::Field &field)
{
    // Dates are written with leading zeros, so a pattern has to have them as well: March 5, 2024
    // is "03/05/2024", which "03/%" finds and "3/%" as a start does not.
    if (kindOf(field.dataType()) == Kind::Date && !field.isNull())
        return field.asDate().toString(QStringLiteral("MM/dd/yyyy"));
    return field.asString();
}

// The position in this list is the match type itself: the dialog stores the combo's index as
// matchType and compares it with the fm constants, so the order must agree with them.
const char *const kMatchNames[] = {"Match Start", "Match Anywhere", "Exact Match", "Match End", "Range", "None"};

} // namespace

bool FilterCondition::active() const
{
    if (matchType == fmNone)
        return false;
    // One filled end is enough for a range. The single value is ignored here, as the two ends are
    // for the other match types, so text left in a disabled editor does not make a condition
    // active.
    if (matchType == fmRange)
        return !minValue.isEmpty() || !maxValue.isEmpty();
    return !value.isEmpty();
}

QDate ParseFilterDate(const QString &text)
{
    static const QRegularExpression re(QStringLiteral("^\\s*(\\d{1,2})/(\\d{1,2})/(\\d{1,4})\\s*$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return QDate();
    int year = m.captured(3).toInt();
    // One or two digits are placed in the years 1950 to 2049: 49 gives 2049 and 50 gives 1950.
    // Longer years are taken as typed.
    if (m.captured(3).size() <= 2)
        year += year < 50 ? 2000 : 1900;
    // The pattern checks just the digits; a day that does not exist, such as 2/30/2024, comes out
    // here as an invalid QDate.
    return QDate(year, m.captured(1).toInt(), m.captured(2).toInt());
}

bool FilterConditionAccepts(const FilterCondition &c, const db::Field &field)
{
    if (!c.active())
        return true;
    const Kind kind = kindOf(field.dataType());
    if (c.matchType == fmRange) {
        // True for an end left empty, which is then passed to inRange as an open end.
        const auto bound = [](const QString &t) { return t.isEmpty(); };
        switch (kind) {
        case Kind::Number: {
            if (field.isNull())
                return false;
            const auto lo = bound(c.minValue) ? std::nullopt : parseNumber(c.minValue);
            const auto hi = bound(c.maxValue) ? std::nullopt : parseNumber(c.maxValue);
            return inRange<double>(field.asFloat(), lo, hi);
        }
        case Kind::Date: {
            if (field.isNull())
                return false;
            const auto date = [](const QString &t) {
                const QDate d = ParseFilterDate(t);
                return d.isValid() ? std::optional<QDate>(d) : std::nullopt;
            };
            return inRange<QDate>(field.asDate(), bound(c.minValue) ? std::nullopt : date(c.minValue),
                                  bound(c.maxValue) ? std::nullopt : date(c.maxValue));
        }
        case Kind::Text: {
            // Both sides are folded alike and compared as strings, so a maximum of "m" lets "M"
            // through but not "Mary", since "MARY" sorts after "M".
            const auto fold = [&c](const QString &t) { return c.caseSensitive ? t : t.toUpper(); };
            const QString v = fold(field.asString());
            return (c.minValue.isEmpty() || v >= fold(c.minValue)) && (c.maxValue.isEmpty() || v <= fold(c.maxValue));
        }
        }
    }
    // A "%" turns even an exact match on a number or date into a text pattern, handled at the end.
    // Without one, values are compared, so "1/5/24" finds January 5, 2024 although its text form
    // differs.
    if (c.matchType == fmExact && !c.value.contains(QLatin1Char('%'))) {
        if (kind == Kind::Number) {
            const auto v = parseNumber(c.value);
            // The small tolerance absorbs binary rounding: 0.1 + 0.2 differs from 0.3 by less than
            // 1e-16 and still counts as equal.
            return !field.isNull() && v && std::abs(field.asFloat() - *v) < 1e-9;
        }
        if (kind == Kind::Date)
            return !field.isNull() && field.asDate() == ParseFilterDate(c.value);
    }
    return textMatches(fieldText(field), c.value, c.matchType, c.caseSensitive);
}

bool RecordFilter::active() const
{
    for (const FilterCondition &c : conditions)
        if (c.active())
            return true;
    return false;
}

bool RecordFilter::accepts(const db::DataSet &rows) const
{
    for (const FilterCondition &c : conditions) {
        if (!c.active())
            continue;
        const db::Field *f = rows.findField(c.fieldName);
        // A condition on a field that this dataset does not have is passed over instead of
        // rejecting all records.
        if (f && !FilterConditionAccepts(c, *f))
            return false;
    }
    return true;
}

void RecordFilter::applyTo(db::DataSet &rows) const
{
    // Filtering is off while the test is exchanged and goes on again once the new one is in place.
    // An inactive filter leaves it off and removes the old test.
    rows.setFiltered(false);
    if (!active()) {
        rows.setFilterRecord({});
        return;
    }
    // The callback owns this copy, so it does not depend on the life of the filter object; later
    // changes to the filter take effect when applyTo is called again.
    RecordFilter copy = *this;
    rows.setFilterRecord([copy](db::DataSet &d) { return copy.accepts(d); });
    rows.setFiltered(true);
}

const FilterCondition *RecordFilter::find(const QString &fieldName) const
{
    for (const FilterCondition &c : conditions)
        if (c.fieldName.compare(fieldName, Qt::CaseInsensitive) == 0)
            return &c;
    // Null means that the field has no condition yet. A result points into the conditions and must
    // not be kept across a change to that list.
    return nullptr;
}

FilterDialog::FilterDialog(QWidget *parent, const db::DataSet *rows, std::vector<FilterFieldDescription> fields,
                           const RecordFilter &filter)
    : QDialog(parent), m_rows(rows), m_fields(std::move(fields)), m_filter(filter)
{
    setObjectName(QStringLiteral("FilterDialog"));
    setWindowTitle(QStringLiteral("Management Query Engine"));
    auto *layout = new QHBoxLayout(this);
    FieldList = new QListWidget(this);
    FieldList->setObjectName(QStringLiteral("FieldList"));
    for (const FilterFieldDescription &f : m_fields)
        FieldList->addItem(f.displayLabel);
    layout->addWidget(FieldList, 1);

    auto *right = new QVBoxLayout;
    auto *form = new QFormLayout;
    MatchType = new QComboBox(this);
    MatchType->setObjectName(QStringLiteral("MatchType"));
    for (const char *name : kMatchNames)
        MatchType->addItem(QLatin1String(name));
    form->addRow(QStringLiteral("Match:"), MatchType);
    const auto edit = [this, form](const char *name, const char *caption) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        form->addRow(QLatin1String(caption), e);
        return e;
    };
    FilterValue = edit("FilterValue", "Value:");
    MinValue = edit("MinValue", "Minimum:");
    MaxValue = edit("MaxValue", "Maximum:");
    CaseSensitive = new QCheckBox(QStringLiteral("Case Sensitive"), this);
    CaseSensitive->setObjectName(QStringLiteral("CaseSensitive"));
    form->addRow(QString(), CaseSensitive);
    right->addLayout(form);
    right->addWidget(new QLabel(QStringLiteral("\"%\" matches any characters; dates as month/day/year."), this));
    right->addStretch();
    auto *buttons = new QHBoxLayout;
    const auto button = [this, buttons](const char *name, const char *text) {
        auto *b = new QPushButton(QLatin1String(text), this);
        b->setObjectName(QLatin1String(name));
        // Push buttons in a dialog are auto-default in Qt, so Enter in one of the edits would
        // press one of them.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    OKBtn = button("OKBtn", "OK");
    CancelBtn = button("CancelBtn", "Cancel");
    ClearBtn = button("ClearBtn", "Clear");
    right->addLayout(buttons);
    layout->addLayout(right, 1);

    // Leaves open just the editors that the match type uses: the value, the two ends of a range,
    // or none of them for "None".
    const auto rangeShown = [this] {
        const bool range = MatchType->currentIndex() == fmRange;
        FilterValue->setEnabled(!range && MatchType->currentIndex() != fmNone);
        MinValue->setEnabled(range);
        MaxValue->setEnabled(range);
    };
    connect(MatchType, &QComboBox::currentIndexChanged, this, rangeShown);
    connect(FieldList, &QListWidget::currentRowChanged, this, [this](int row) {
        // The order matters: storeField saves the editors under the old m_shown, which showField
        // then replaces with the new row.
        storeField();
        showField(row);
    });
    connect(OKBtn, &QPushButton::clicked, this, &FilterDialog::accept);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(ClearBtn, &QPushButton::clicked, this, [this] {
        // The editors are reloaded without storeField, which would put their old text back into
        // the emptied filter.
        m_filter.clear();
        showField(m_shown);
    });
    // Selecting the row runs the handler connected above, which fills the editors, so this has to
    // follow the connections.
    if (!m_fields.empty())
        FieldList->setCurrentRow(0);
    // Needed although the signal is connected: if the first field's match type equals the index
    // the combo already has, no change is signalled.
    rangeShown();
}

FilterCondition &FilterDialog::conditionOf(int row)
{
    // The row is not checked here; storeField does so before the call. A field without a condition
    // gets a new one at the end, and the returned reference holds until the next one is added.
    const FilterFieldDescription &f = m_fields[size_t(row)];
    for (FilterCondition &c : m_filter.conditions)
        if (c.fieldName.compare(f.fieldName, Qt::CaseInsensitive) == 0)
            return c;
    FilterCondition c;
    c.fieldName = f.fieldName;
    c.displayLabel = f.displayLabel;
    m_filter.conditions.push_back(c);
    return m_filter.conditions.back();
}

void FilterDialog::showField(int row)
{
    // Set even for a row outside the list, such as -1 for no selection, so that storeField then
    // saves nothing.
    m_shown = row;
    if (row < 0 || size_t(row) >= m_fields.size())
        return;
    const FilterCondition *c = m_filter.find(m_fields[size_t(row)].fieldName);
    // A field without a condition is shown from a default one, so merely looking at it adds
    // nothing to the filter.
    const FilterCondition blank;
    const FilterCondition &shown = c ? *c : blank;
    MatchType->setCurrentIndex(shown.matchType);
    FilterValue->setText(shown.value);
    MinValue->setText(shown.minValue);
    MaxValue->setText(shown.maxValue);
    CaseSensitive->setChecked(shown.caseSensitive);
}

void FilterDialog::storeField()
{
    if (m_shown < 0 || size_t(m_shown) >= m_fields.size())
        return;
    FilterCondition edited;
    edited.matchType = MatchType->currentIndex();
    edited.value = FilterValue->text();
    edited.minValue = MinValue->text();
    edited.maxValue = MaxValue->text();
    edited.caseSensitive = CaseSensitive->isChecked();
    const bool existing = m_filter.find(m_fields[size_t(m_shown)].fieldName) != nullptr;
    // An existing condition is overwritten even when the editors are now empty; otherwise a value
    // that the user deleted would stay in force.
    if (!existing && !edited.active())
        return; // nothing typed for this field
    FilterCondition &c = conditionOf(m_shown);
    c.matchType = edited.matchType;
    c.value = edited.value;
    c.minValue = edited.minValue;
    c.maxValue = edited.maxValue;
    c.caseSensitive = edited.caseSensitive;
}

QString FilterDialog::invalidValue() const
{
    for (const FilterCondition &c : m_filter.conditions) {
        // Returns the message for the first bad value, or an empty string. Without a dataset or
        // the field in it the type is unknown, so the condition is not checked.
        if (!c.active() || !m_rows)
            continue;
        const db::Field *f = m_rows->findField(c.fieldName);
        if (!f)
            continue;
        const Kind kind = kindOf(f->dataType());
        QStringList values;
        // Just the texts that are later read as numbers or dates are collected; patterns and
        // partial matches compare text, where anything may be typed. An empty end of a range is
        // open and is skipped below.
        if (c.matchType == fmRange)
            values << c.minValue << c.maxValue;
        else if (c.matchType == fmExact && !c.value.contains(QLatin1Char('%')))
            values << c.value;
        for (const QString &v : values) {
            if (v.isEmpty())
                continue;
            if (kind == Kind::Number && !parseNumber(v))
                return QStringLiteral("\"%1\" is not a number for %2.").arg(v, c.displayLabel);
            if (kind == Kind::Date && !ParseFilterDate(v).isValid())
                return QStringLiteral("\"%1\" is not a date (month/day/year) for %2.").arg(v, c.displayLabel);
        }
    }
    return QString();
}

void FilterDialog::accept()
{
    // The field on show has not been saved yet, because pressing OK does not change the row. The
    // check that follows therefore covers it too, and a bad value keeps the dialog open for
    // correction.
    storeField();
    const QString bad = invalidValue();
    if (!bad.isEmpty()) {
        orv::Messages().messageDlg(bad, orv::MsgDlgType::Error, orv::mbOK, 0);
        return;
    }
    QDialog::accept();
}

} // namespace orv::dataui
