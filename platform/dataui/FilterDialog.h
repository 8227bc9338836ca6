#pragma once
// A record filter that the user builds field by field, and its dialog ("Management Query
// Engine"). Each condition names a field of a dataset and how its value must match: at
// the start, anywhere, exactly or at the end of the text (with "%" standing for any run
// of characters), between a minimum and a maximum, or not at all; with or without regard
// to case. Numbers and dates compare as numbers and dates (dates typed month/day/year).
// The filter is a predicate on the values of each row: what the user typed never becomes
// part of a statement or a filter text.
//
// The dialog knows nothing of what the rows are: the caller hands it the fields to offer
// as plain descriptions (field name and the label to show).

#include <QDialog>
#include <QString>

#include <vector>

class QCheckBox;
class QComboBox;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace orv::db {
class DataSet;
class Field;
} // namespace orv::db

namespace orv::dataui {

// The match types, as stored with a condition.
enum FilterMatchType : int { fmStart = 0, fmAnywhere = 1, fmExact = 2, fmEnd = 3, fmRange = 4, fmNone = 5 };

struct FilterFieldDescription {
    QString fieldName;
    QString displayLabel;
};

struct FilterCondition {
    QString fieldName;
    QString displayLabel;
    int matchType = fmStart;
    QString value;
    QString minValue;
    QString maxValue;
    bool caseSensitive = false;

    // True when the condition limits anything: a match type other than none with a value
    // (for a range, a minimum or a maximum).
    bool active() const;
};

// A date typed month/day/year ("3/4/2026", "03/04/26"); an invalid date when the text is
// no such date.
QDate ParseFilterDate(const QString &text);

// Whether `field`'s value passes the condition.
bool FilterConditionAccepts(const FilterCondition &condition, const orv::db::Field &field);

class RecordFilter {
public:
    std::vector<FilterCondition> conditions;

    bool active() const;
    void clear() { conditions.clear(); }
    // True when the current row of `rows` passes every active condition (a condition on a
    // field that the rows lack lets every row pass).
    bool accepts(const orv::db::DataSet &rows) const;
    // Filters `rows` by the conditions (none active: the rows are not filtered).
    void applyTo(orv::db::DataSet &rows) const;
    // The condition of `fieldName`; null when there is none.
    const FilterCondition *find(const QString &fieldName) const;
};

class FilterDialog : public QDialog {
    Q_OBJECT
public:
    // Offers `fields` of `rows` (whose types decide how the values compare); starts from
    // the conditions of `filter`.
    FilterDialog(QWidget *parent, const orv::db::DataSet *rows, std::vector<FilterFieldDescription> fields,
                 const RecordFilter &filter);

    // The conditions as the user left them (after OK).
    const RecordFilter &filter() const { return m_filter; }

    QListWidget *FieldList;
    QComboBox *MatchType;
    QLineEdit *FilterValue, *MinValue, *MaxValue;
    QCheckBox *CaseSensitive;
    QPushButton *OKBtn, *CancelBtn, *ClearBtn;

    void accept() override;

private:
    void showField(int row);
    void storeField();
    FilterCondition &conditionOf(int row);
    // A message for the first value that the field's type cannot read; empty when all can.
    QString invalidValue() const;

    const orv::db::DataSet *m_rows;
    std::vector<FilterFieldDescription> m_fields;
    RecordFilter m_filter;
    int m_shown = -1;
};

} // namespace orv::dataui
