#pragma once
// Merge fields in word-processor documents: resolving a field's name to its catalogue
// row and text for a claim, the "Select Merge Field" picker, and the insertion of a
// picked field that every document editor offers.
//
// A merge field carries a field name and a displayed text. Inserted fields are named by
// the catalogue row's FieldCode and show "[[" + FieldName + "]]"; a name "TAG" + number
// stands for the row whose UniqueIndex is that number.

#include "reports/ReportFields.h"

#include <QDialog>
#include <QHash>
#include <QString>

#include <unordered_map>

class QLabel;
class QPushButton;

namespace orv::db {
class DataSet;
class Table;
}
namespace orv::dataui {
class DataGrid;
class DataSource;
}

// The text of each merge field of a document for one claim: the catalogue (RPTFIELD.DB of
// the data root) is read once, the claim's tables are opened once (TReportFieldSource).
// Make one for each document merge; the document screens pass FolderTable.
class TMergeFieldResolver {
public:
    // Reads the catalogue through the safe operations; a failure has shown its message
    // and raises the silent abort.
    explicit TMergeFieldResolver(orv::db::DataSet *claims);
    ~TMergeFieldResolver();

    // The report print item's "Print Merge Fields": every field keeps its displayed text.
    void setKeepDisplayedText(bool keep) { m_keepDisplayedText = keep; }
    bool keepDisplayedText() const { return m_keepDisplayedText; }

    // The text that replaces a field: its catalogue row's value for the claim, or
    // "<invalid code: "<displayed text>">" when no row matches the name.
    QString resolve(const QString &fieldName, const QString &displayedText);
    // The catalogue row a field name stands for; null when none.
    const TReportField *findField(const QString &fieldName) const;

private:
    std::unordered_map<int, TReportField> m_byIndex;
    QHash<QString, int> m_byCode; // case-folded FieldCode -> UniqueIndex
    TReportFieldSource m_source;
    bool m_keepDisplayedText = false;
};

// The text that stands for a field whose name matches no catalogue row.
QString InvalidMergeCodeText(const QString &displayedText);

// What the picker returns.
struct TPickedMergeField {
    qint16 UniqueIndex = 0;
    QString FieldCode;
    QString FieldName;
};

// The "Select Merge Field" dialog over RPTFIELD.DB and RFGROUPS.DB: the groups and fields
// that the program's edition offers (adjuster edition InKVW, contractor edition
// InContractor), never a field of kind 4.
class TForm_MergeField : public QDialog {
    Q_OBJECT
public:
    TForm_MergeField(orv::db::Table *groups, orv::db::Table *fields, QWidget *parent = nullptr);

    orv::dataui::DataGrid *GroupGrid = nullptr;
    orv::dataui::DataGrid *FieldGrid = nullptr;
    QPushButton *AcceptBtn = nullptr;
    QPushButton *HelpBtn = nullptr;
    QPushButton *CancelBtn = nullptr;

    // The help key of the edition's picker.
    static QString HelpKey();

public slots:
    void GroupChanged();
    void AcceptBtnClick();
    void HelpBtnClick();

protected:
    void showEvent(QShowEvent *event) override;

private:
    orv::db::Table *m_groups;
    orv::db::Table *m_fields;
    orv::dataui::DataSource *m_groupSource;
    orv::dataui::DataSource *m_fieldSource;
};

// Shows "Select Merge Field" modally; true with the chosen field when the user accepts,
// false when cancelled or when a table could not be opened (its message has shown).
bool SelectMergeField(TPickedMergeField &picked, QWidget *parent = nullptr);
// The same with the three values apart; they are left as they were when nothing is chosen.
bool SelectMergeField(qint16 &uniqueIndex, QString &fieldCode, QString &fieldName, QWidget *parent = nullptr);

// A document editor that takes merge fields (the custom page header, the report and the
// template editors).
class TMergeFieldEditor {
public:
    virtual ~TMergeFieldEditor() = default;

    // Asks for a field with SelectMergeField and, on acceptance, puts it at the caret;
    // returns whether a field was inserted.
    bool InsertMergeField(QWidget *parent = nullptr);

protected:
    // Puts a merge field named `fieldName` and showing `displayedText` at the caret and
    // repaints the editor.
    virtual void InsertMergeFieldAtCaret(const QString &fieldName, const QString &displayedText) = 0;
};
