/*
 * Turns merge field names into claim text and lets the user pick a field to insert. The resolver
 * reads the catalogue into two maps when it is built, so a lookup goes from name to index to row
 * without touching that table again. The picker works on two open tables: the current group sets
 * the filter of the field table, and the chosen field is whatever row that table stands on when
 * the dialog is accepted. The editor's insertion builds on the picker and passes on the field's
 * code and its bracketed name.
 */
#include "reports/MergeFields.h"

#include "appcore/Edition.h"
#include "controls/ModalRunner.h"
#include "foundation/DataRoot.h"
#include "foundation/HelpTopics.h"
#include "foundation/SafeOps.h"
#include "foundation/WindowRoutines.h"
#include "platform/dataui/DataGrid.h"
#include "platform/dataui/DataSource.h"
#include "platform/dataui/IndicatorFocus.h"
#include "platform/db/Table.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

#include <algorithm>

using orv::db::Table;

namespace {

constexpr int kMsgGeneral = 999;
constexpr int kNeverOffered = 4; // a kind the picker never lists

QString catalogueTable()
{
    return QStringLiteral("RPTFIELD.DB");
}

QString groupTable()
{
    return QStringLiteral("RFGROUPS.DB");
}

// The flag column of the program's edition.
QString editionFlag()
{
    // Every edition other than Contractor falls to the InKVW column.
    return CurrentEdition() == Edition::Contractor ? QStringLiteral("InContractor") : QStringLiteral("InKVW");
}

} // namespace

// ---------------------------------------------------------------- resolution

QString InvalidMergeCodeText(const QString &displayedText)
{
    // A displayed text of [[Date]] comes out as <invalid code: "[[Date]]">.
    return QStringLiteral("<invalid code: \"") + displayedText + QStringLiteral("\">");
}

TMergeFieldResolver::TMergeFieldResolver(orv::db::DataSet *claims) : m_source(claims)
{
    Table catalogue(QLatin1String(kDataRootAlias), catalogueTable());
    catalogue.setReadOnly(true);
    // A failed open leaves the constructor by exception here, before the scope that closes the
    // table exists.
    AbortIfFailed(SafeOpen(&catalogue, kMsgGeneral));
    SafeCloseScope closer(&catalogue);
    for (catalogue.first(); !catalogue.eof(); catalogue.next()) {
        TReportField f = ReadReportField(&catalogue);
        // Codes are stored case-folded and findField folds its argument the same way, so case does
        // not matter. When two rows share a code the later one wins here, while for a repeated
        // UniqueIndex the map below keeps the first row. The code has to be read before the row is
        // moved away.
        m_byCode.insert(f.FieldCode.toCaseFolded(), f.UniqueIndex);
        m_byIndex.emplace(f.UniqueIndex, std::move(f));
    }
}

TMergeFieldResolver::~TMergeFieldResolver() = default;

// The pointer returned leads into m_byIndex, which is filled only in the constructor, so it stays
// valid as long as the resolver lives. "TAG12" gives the row with index 12. The prefix test is
// case-sensitive: "tag12" is looked up as a code, and "TAGX" yields null without trying the codes.
const TReportField *TMergeFieldResolver::findField(const QString &fieldName) const
{
    int index = 0;
    if (fieldName.startsWith(QLatin1String("TAG"))) {
        // "TAG" and a decimal number name a row by its UniqueIndex.
        static const QRegularExpression number(QStringLiteral("^[+-]?[0-9]+$"));
        const QString rest = fieldName.mid(3);
        bool ok = false;
        // The pattern is needed because toInt alone would accept surrounding spaces. A number too
        // large for an int passes the pattern but leaves ok false, so it counts as no match.
        if (number.match(rest).hasMatch())
            index = rest.toInt(&ok);
        if (!ok)
            return nullptr;
    } else {
        const auto code = m_byCode.constFind(fieldName.toCaseFolded());
        if (code == m_byCode.constEnd())
            return nullptr;
        index = code.value();
    }
    const auto found = m_byIndex.find(index);
    return found == m_byIndex.end() ? nullptr : &found->second;
}

QString TMergeFieldResolver::resolve(const QString &fieldName, const QString &displayedText)
{
    // This test comes before the lookup, so in this mode even a name without a catalogue row keeps
    // its text instead of turning into the invalid code text.
    if (m_keepDisplayedText)
        return displayedText;
    const TReportField *field = findField(fieldName);
    return field ? GetReportFieldValue(*field, m_source) : InvalidMergeCodeText(displayedText);
}

// ---------------------------------------------------------------- the picker

TForm_MergeField::TForm_MergeField(Table *groups, Table *fields, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint),
      m_groups(groups), m_fields(fields)
{
    setObjectName(QStringLiteral("Form_MergeField"));
    setWindowTitle(QStringLiteral("Select Merge Field"));
    setSizeGripEnabled(false);

    m_groupSource = new orv::dataui::DataSource(groups, this);
    m_fieldSource = new orv::dataui::DataSource(fields, this);

    const auto makeGrid = [this](const char *name, orv::dataui::DataSource *source, Table *table,
                                 const QString &nameField, const QString &nameTitle) {
        auto *grid = new orv::dataui::DataGrid(this);
        grid->setObjectName(QLatin1String(name));
        grid->setDataSource(source);
        orv::dataui::GridColumn nameColumn;
        nameColumn.fieldName = nameField;
        nameColumn.title = nameTitle;
        QList<orv::dataui::GridColumn> columns{nameColumn};
        // A flag column appears only when the table has that field, so the same lambda serves both
        // grids whatever columns each table carries.
        for (const char *flag : {"InIA", "InContents"})
            if (table->findField(QLatin1String(flag))) {
                orv::dataui::GridColumn column;
                column.fieldName = QLatin1String(flag);
                // The width is two less than the length of the name, but at least 4: "InIA" gets 4
                // and "InContents" gets 8.
                column.width = std::max(4, int(qstrlen(flag)) - 2);
                column.readOnly = true;
                column.checkBox = true;
                columns.append(column);
            }
        grid->setColumns(columns);
        grid->setReadOnly(true);
        grid->setRowSelect(true);
        grid->setTitleClickSorts(false);
        grid->setShowIndicator(true);
        orv::dataui::IndicatorFollowsFocus(grid);
        grid->horizontalHeader()->setSortIndicatorShown(false);
        grid->horizontalHeader()->setStretchLastSection(false);
        grid->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
        return grid;
    };
    GroupGrid = makeGrid("GroupGrid", m_groupSource, groups, QStringLiteral("GroupName"), QStringLiteral("GroupName"));
    FieldGrid = makeGrid("FieldGrid", m_fieldSource, fields, QStringLiteral("FieldName"), QStringLiteral("Field Name"));

    auto *groupLabel = new QLabel(QStringLiteral("Available Field Groups"), this);
    groupLabel->setObjectName(QStringLiteral("Label1"));
    auto *fieldLabel = new QLabel(QStringLiteral("Available Fields"), this);
    fieldLabel->setObjectName(QStringLiteral("Label2"));

    AcceptBtn = new QPushButton(QStringLiteral("Accept"), this);
    AcceptBtn->setObjectName(QStringLiteral("AcceptBtn"));
    AcceptBtn->setToolTip(QStringLiteral("Accept Current Data And Exit"));
    AcceptBtn->setDefault(true);
    HelpBtn = new QPushButton(QStringLiteral("Help"), this);
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    HelpBtn->setToolTip(QStringLiteral("Help"));
    // Without this, moving the focus to Help, or to Cancel below, would take the default role away
    // from Accept.
    HelpBtn->setAutoDefault(false);
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), this);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setToolTip(QStringLiteral("Cancel All Changes To Data And Exit"));
    CancelBtn->setAutoDefault(false);

    auto *lists = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(groupLabel);
    left->addWidget(GroupGrid);
    auto *right = new QVBoxLayout;
    right->addWidget(fieldLabel);
    right->addWidget(FieldGrid);
    lists->addLayout(left);
    lists->addLayout(right);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(AcceptBtn);
    buttons->addWidget(HelpBtn);
    buttons->addWidget(CancelBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(lists);
    layout->addLayout(buttons);
    ResizeScaled(this, 620, 400);

    connect(AcceptBtn, &QPushButton::clicked, this, &TForm_MergeField::AcceptBtnClick);
    connect(HelpBtn, &QPushButton::clicked, this, &TForm_MergeField::HelpBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(FieldGrid, &QAbstractItemView::doubleClicked, this, &TForm_MergeField::AcceptBtnClick);
    connect(m_groupSource, &orv::dataui::DataSource::dataSetScrolled, this, &TForm_MergeField::GroupChanged);
    // The current group can also change without a scroll, for instance when the filter is set, so
    // both signals refresh the field list.
    connect(m_groupSource, &orv::dataui::DataSource::dataSetChanged, this, &TForm_MergeField::GroupChanged);

    groups->setFilter(QStringLiteral("%1 = true").arg(editionFlag()));
    groups->setFiltered(true);
    groups->first();
    // Called directly so that the first field list does not depend on a signal having arrived. A
    // repeated run sets the same filter again.
    GroupChanged();
}

QString TForm_MergeField::HelpKey()
{
    return CurrentEdition() == Edition::Contractor ? QStringLiteral("Report Merge Field Contractor")
                                                   : QStringLiteral("Report Merge Field KVW");
}

void TForm_MergeField::GroupChanged()
{
    if (!m_groups->active() || !m_fields->active())
        return;
    // With no group on offer there is no row to read, so -1 stands in as the group number in the
    // filter.
    const qint64 group = m_groups->isEmpty() ? -1 : m_groups->fieldByName(QStringLiteral("QWTGroup"))->asLargeInt();
    // For group 7 in the contractor edition the filter reads "(QWTGroup = 7) and (InContractor =
    // true) and (FieldKind <> 4)".
    m_fields->setFilter(QStringLiteral("(QWTGroup = %1) and (%2 = true) and (FieldKind <> %3)")
                            .arg(group)
                            .arg(editionFlag())
                            .arg(kNeverOffered));
    m_fields->setFiltered(true);
    // Puts the cursor on a row of the new group, since accepting takes the current row.
    m_fields->first();
}

void TForm_MergeField::AcceptBtnClick()
{
    accept();
}

void TForm_MergeField::HelpBtnClick()
{
    ShowHelpTopic(GetHelpTopic(HelpKey()));
}

void TForm_MergeField::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    DisableSystemClose(this);
}

bool SelectMergeField(TPickedMergeField &picked, QWidget *parent)
{
    Table groups(QLatin1String(kDataRootAlias), groupTable());
    Table fields(QLatin1String(kDataRootAlias), catalogueTable());
    groups.setReadOnly(true);
    fields.setReadOnly(true);
    // The dialog's own field filter until a group is current.
    fields.setFilter(QStringLiteral("FieldKind < 10000"));
    fields.setFiltered(true);
    // The safe operations return true on failure. The fields are opened first, so if the groups
    // then fail, the fields are the only table to close.
    if (SafeOpen(&fields, kMsgGeneral) || SafeOpen(&groups, kMsgGeneral)) {
        SafeClose(&fields, kMsgGeneral);
        return false;
    }
    bool accepted = false;
    {
        // The inner scope destroys the dialog, with its grids and data sources, before the tables
        // they work on are closed.
        TForm_MergeField dialog(&groups, &fields, parent);
        // Accepting while the field list is empty counts as no choice, because there is no row to
        // read the values from.
        accepted = orv::controls::ShowModal(dialog) == QDialog::Accepted && !fields.isEmpty();
        if (accepted) {
            picked.UniqueIndex = qint16(fields.fieldByName(QStringLiteral("UniqueIndex"))->asInteger());
            picked.FieldCode = fields.fieldByName(QStringLiteral("FieldCode"))->asString();
            picked.FieldName = fields.fieldByName(QStringLiteral("FieldName"))->asString();
        }
    }
    // Both are closed, whichever fails.
    const bool fieldsFailed = SafeClose(&fields, kMsgGeneral);
    // The groups are closed on the left of the "or", so an earlier failure with the fields cannot
    // skip that close.
    const bool closeFailed = SafeClose(&groups, kMsgGeneral) || fieldsFailed;
    // A failed close turns an accepted choice into false although picked is already filled, so
    // callers must go by the result.
    return accepted && !closeFailed;
}

bool SelectMergeField(qint16 &uniqueIndex, QString &fieldCode, QString &fieldName, QWidget *parent)
{
    // The local value shields the caller's three variables, even when a choice was read but
    // closing the tables then failed.
    TPickedMergeField picked;
    if (!SelectMergeField(picked, parent))
        return false;
    uniqueIndex = picked.UniqueIndex;
    fieldCode = picked.FieldCode;
    fieldName = picked.FieldName;
    return true;
}

// ---------------------------------------------------------------- editors

bool TMergeFieldEditor::InsertMergeField(QWidget *parent)
{
    TPickedMergeField picked;
    if (!SelectMergeField(picked, parent))
        return false;
    // The field is named by its code, which findField looks up at merge time, while the user sees
    // the readable name: a FieldName of Loss Date shows as [[Loss Date]].
    InsertMergeFieldAtCaret(picked.FieldCode, QStringLiteral("[[") + picked.FieldName + QStringLiteral("]]"));
    return true;
}
