/*
 * Edits the material, labor and equipment percentages of an open estimate or, without one, of the
 * current drawer record. Each total is a location factor plus a mark-up; the record keeps just the
 * totals and a basis text, while the split between the two parts lives in a settings group.
 * Construction reads the location table and the starting totals, and the first show restores the
 * split, so a caller can redirect the settings group in between. Edits refresh the totals, and
 * these decide which update choices are open. Done asks for confirmation, saves the split and then
 * writes the totals. The same form also serves factors kept only in the data root's settings.
 */
#include "pricing/Locfacc.h"

#include "appcore/Edition.h"
#include "controls/ModalRunner.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/DataRoot.h"
#include "foundation/SettingsFiles.h"
#include "foundation/DataSetRoutines.h"
#include "foundation/Formatting.h"
#include "foundation/CommonData.h"
#include "foundation/HelpTopics.h"
#include "foundation/MessageRoutines.h"
#include "foundation/IniData.h"
#include "foundation/Kvwdata.h"
#include "foundation/SafeOps.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/core/IniFile.h"
#include "platform/core/MessageService.h"
#include "platform/db/Table.h"
#include "pricing/PricingCommon.h"

#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// This text and the next are stored as a record's basis and later compared with it, so rewording
// either would stop existing records from being recognised.
constexpr const char *kSystemDefault = "SYSTEM DEFAULT";
constexpr const char *kUserOverride = "User Override";
// The basis is cut to this length both when it is loaded and when it is written, so the two sides
// of a comparison are shortened alike.
constexpr int kBasisLength = 24;

const char *const kRB2Text =
    "This option updates ALL LINE ITEM COSTS to the current Factors screen settings. ALL USER OVERRIDES WILL BE "
    "LOST and updated to current settings. Custom Items will not  be affected.";
const char *const kRB1Text =
    "This option will return all the factors to the values that were in place prior to entering the this Screen.";

// Tells the rows that stand for a whole state from those of a city. In city mode these rows supply
// the entries of the state list.
bool isStateRow(const TLocationRow &row)
{
    return row.City == QLatin1String("State Average") || row.City == QLatin1String("State Location Factors");
}

// A percent edit's number; nothing when the text is not a number.
std::optional<double> number(const QLineEdit *edit)
{
    bool ok = false;
    const double v = edit->text().trimmed().toDouble(&ok);
    return ok ? std::optional<double>(v) : std::nullopt;
}

QString percentText(double value)
{
    // Gives the same text as the "%.2f" used elsewhere, since two decimals already exceed the
    // minimum width of 2. That matters because loadSavedSplit() compares totals as text.
    return QString::asprintf("%2.2f", value);
}

QString fieldText(orv::db::DataSet *t, const char *name)
{
    // A null table and a missing field both give an empty string, so callers can pass a claim or
    // drawer that is not open.
    orv::db::Field *f = t ? t->findField(QLatin1String(name)) : nullptr;
    return f ? f->asString() : QString();
}

double fieldFloat(orv::db::DataSet *t, const char *name)
{
    // As in fieldText(), a null table or a missing field is no error; the value is then 0.
    orv::db::Field *f = t ? t->findField(QLatin1String(name)) : nullptr;
    return f ? f->asFloat() : 0.0;
}

// The order material, labor, equipment holds for each array of three in this form: index 0, 1 and
// 2 mean the same factor in the edits, the totals and m_start.
const char *const kFactorNames[3] = {"Material LF %", "Labor LF %", "Equipment LF %"};

} // namespace

QString ZipEntryText(const TLocationRow &row)
{
    // Gives, for example, "352 (Birmingham, AL)". applyEntry() takes this text apart again to find
    // the row, and FormShow() reads the state from it, so the format must change in all three
    // places together.
    return row.Zip + QStringLiteral(" (") + row.City + QStringLiteral(", ") + row.StateAbb + QLatin1Char(')');
}

std::vector<TLocationRow> ReadLocationTable(const QString &gmtFolder)
{
    orv::db::Table table(gmtFolder, QStringLiteral("locfacs5.db"));
    // The older table name is the fallback when the GMT folder has no locfacs5.db.
    if (!table.exists())
        table.setTableName(QStringLiteral("locfacs.db"));
    AbortIfFailed(SafeOpen(&table, 999));
    SafeCloseScope closer(&table);
    const orv::db::TableDef &def = table.definition();
    const int zip = def.fieldIndex(QStringLiteral("Zip")), city = def.fieldIndex(QStringLiteral("City")),
              state = def.fieldIndex(QStringLiteral("State")), abb = def.fieldIndex(QStringLiteral("StateAbb")),
              material = def.fieldIndex(QStringLiteral("Material")), labor = def.fieldIndex(QStringLiteral("Labor")),
              equipment = def.fieldIndex(QStringLiteral("Equipment"));
    // A column the table lacks has index -1 and reads as empty text or 0. A table without a Zip
    // column thus yields rows with an empty Zip, which is what puts the form into city mode.
    auto text = [](const orv::db::Record &r, int i) { return i < 0 ? QString() : r[size_t(i)].toString(); };
    auto value = [](const orv::db::Record &r, int i) { return i < 0 ? 0.0 : r[size_t(i)].toDouble(); };
    std::vector<TLocationRow> rows;
    const std::vector<orv::db::Record> records = table.recordsAt(0, table.recordCount());
    rows.reserve(records.size());
    for (const orv::db::Record &r : records)
        rows.push_back(TLocationRow{text(r, zip), text(r, city), text(r, state), text(r, abb), value(r, material),
                                    value(r, labor), value(r, equipment)});
    // The zip list reads the table through its zip index, when it has one.
    if (!rows.empty() && !rows.front().Zip.isEmpty() && def.index(QStringLiteral("ByZip")))
        std::stable_sort(rows.begin(), rows.end(), [](const TLocationRow &a, const TLocationRow &b) {
            // Compares as text, so "35004" sorts after "350" and before "351". The stable sort
            // leaves rows with equal zips in the order the table gave them.
            return a.Zip.compare(b.Zip, Qt::CaseInsensitive) < 0;
        });
    return rows;
}

TForm_LocFacC *TForm_LocFacC::CreateForEstimate(QWidget *owner, orv::db::Table *estimate, bool contents,
                                                const QString &claimFolder)
{
    // A null or closed estimate makes the form work on the drawer's factors instead. The caller
    // has to see to the deletion, or leave it to the owner widget; EditRootFactors() holds the
    // form in a unique_ptr.
    return new TForm_LocFacC(owner, estimate, contents, claimFolder);
}

TForm_LocFacC::TForm_LocFacC(QWidget *owner, orv::db::Table *estimate, bool contents, const QString &claimFolder) :
    QDialog(owner), m_estimate(estimate), m_contents(contents), m_claimFolder(claimFolder)
{
    build();
    m_helpContext = GetHelpTopic(QStringLiteral("Location and Profit Contractor"));
    // Sets SettingsGroup itself, so a caller that wants another group assigns it after
    // construction. That is early enough, because the saved split is not read before the first
    // show.
    FormCreate();
}

TForm_LocFacC::~TForm_LocFacC() = default;

void TForm_LocFacC::build()
{
    setObjectName(QStringLiteral("Form_LocFacC"));
    setWindowTitle(QStringLiteral("Location and Mark-Up Factor Entry"));
    auto *layout = new QVBoxLayout(this);

    auto *top = new QHBoxLayout;
    auto *listSide = new QVBoxLayout;
    LUst = new QComboBox(this);
    LUst->setObjectName(QStringLiteral("LUst"));
    LabelList = new QLabel(QStringLiteral("Available Cities"), this);
    LabelList->setObjectName(QStringLiteral("LabelList"));
    LBlf = new QListWidget(this);
    LBlf->setObjectName(QStringLiteral("LBlf"));
    LBlf->setMinimumWidth(260);
    BB_Change = new QPushButton(QStringLiteral("Apply"), this);
    BB_Change->setObjectName(QStringLiteral("BB_Change"));
    listSide->addWidget(LUst);
    listSide->addWidget(LabelList);
    listSide->addWidget(LBlf);
    listSide->addWidget(BB_Change);
    top->addLayout(listSide);

    // Builds one panel of three labelled edits. The edits come in as addresses of the member
    // pointers because the widgets do not exist yet; each is named from the prefix and its row,
    // for example "EL" and row 0 give "EL1".
    auto column = [this](const QString &name, const QString &caption, std::array<QLabel *, 3> &labels,
                         std::array<QLineEdit **, 3> edits, const char *editPrefix, bool withNames) {
        auto *panel = new QGroupBox(caption, this);
        panel->setObjectName(name);
        auto *grid = new QGridLayout(panel);
        for (int i = 0; i < 3; ++i) {
            labels[size_t(i)] = new QLabel(withNames ? QString::fromLatin1(kFactorNames[i]) : QString(), panel);
            auto *edit = new QLineEdit(panel);
            edit->setObjectName(QStringLiteral("%1%2").arg(QLatin1String(editPrefix)).arg(i + 1));
            edit->setAlignment(Qt::AlignRight);
            *edits[size_t(i)] = edit;
            grid->addWidget(labels[size_t(i)], i, 0);
            grid->addWidget(edit, i, 1);
        }
        return panel;
    };
    PanelLocation = column(QStringLiteral("PanelLocation"), QStringLiteral("Location"), LocationLabels,
                           {&EL1, &EL2, &EL3}, "EL", true);
    PanelMarkup = column(QStringLiteral("PanelMarkup"), QStringLiteral("Mark-Up"), MarkupLabels, {&EM1, &EM2, &EM3},
                         "EM", true);
    PanelTotal = column(QStringLiteral("PanelTotal"), QStringLiteral("Total"), TotalLabels, {&E1, &E2, &E3}, "E", true);
    for (QLineEdit *e : {E1, E2, E3})
        e->setReadOnly(true);
    auto *basisLabel = new QLabel(QStringLiteral("Based On ..."), PanelTotal);
    EBasis = new QLineEdit(PanelTotal);
    EBasis->setObjectName(QStringLiteral("EBasis"));
    EBasis->setReadOnly(true);
    // The cast holds because column() gave the panel a grid. Rows 0 to 2 carry the factors, so row
    // 3 is the first free one.
    auto *totalGrid = static_cast<QGridLayout *>(PanelTotal->layout());
    totalGrid->addWidget(basisLabel, 3, 0);
    totalGrid->addWidget(EBasis, 3, 1);
    top->addWidget(PanelLocation);
    top->addWidget(PanelMarkup);
    top->addWidget(PanelTotal);
    layout->addLayout(top);

    // Has no caption yet; updateChoices() sets it according to whether the estimate has line
    // items.
    RB2 = new QRadioButton(this);
    RB3 = new QRadioButton(QStringLiteral("Update Only Line Items Not Overridden"), this);
    RB4 = new QRadioButton(QStringLiteral("Update All Items, Prompt For Overridden Items"), this);
    RB1 = new QRadioButton(QStringLiteral("Abort All Changes"), this);
    int n = 1;
    for (QRadioButton *rb : {RB1, RB2, RB3, RB4})
        rb->setObjectName(QStringLiteral("RB%1").arg(n++));
    RB1->setChecked(true);
    LayOutChoices(this, layout, {RB2, RB3, RB4, RB1}, Label11, BB_Done, BB_Help,
                  [](QWidget *form) { static_cast<TForm_LocFacC *>(form)->RB1Click(); });

    // activated fires for the user's picks only, so FormCreate() and FormShow() can set the index
    // without refilling the city list each time.
    connect(LUst, &QComboBox::activated, this, &TForm_LocFacC::LUstChange);
    connect(LBlf, &QListWidget::itemDoubleClicked, this, &TForm_LocFacC::LBlfDblClick);
    connect(BB_Change, &QPushButton::clicked, this, &TForm_LocFacC::LBlfDblClick);
    // Set before the textChanged connects below, so these first zeros do not start a recalculation
    // while the form is still being built.
    for (QLineEdit *e : {EM1, EM2, EM3})
        e->setText(QStringLiteral("0"));
    // textChanged also fires for text set by code. EL1Change() uses m_loading to tell such a load
    // from the user's typing.
    for (QLineEdit *e : {EL1, EL2, EL3})
        connect(e, &QLineEdit::textChanged, this, &TForm_LocFacC::EL1Change);
    for (QLineEdit *e : {EM1, EM2, EM3})
        connect(e, &QLineEdit::textChanged, this, &TForm_LocFacC::EM1Change);
    connect(BB_Done, &QPushButton::clicked, this, &TForm_LocFacC::BB_DoneClick);
    connect(BB_Help, &QPushButton::clicked, this, &TForm_LocFacC::BB_HelpClick);
}

bool TForm_LocFacC::estimateOpen() const
{
    // Decides between the two sources throughout the form: the estimate's LF fields when true, the
    // drawer's "C_" or "B_" fields when false.
    return m_estimate && m_estimate->active();
}

QLineEdit *TForm_LocFacC::location(int i) const
{
    // The index must be 0, 1 or 2; it is not checked. The same goes for markup() and total().
    return std::array<QLineEdit *, 3>{EL1, EL2, EL3}[size_t(i)];
}

QLineEdit *TForm_LocFacC::markup(int i) const
{
    return std::array<QLineEdit *, 3>{EM1, EM2, EM3}[size_t(i)];
}

QLineEdit *TForm_LocFacC::total(int i) const
{
    return std::array<QLineEdit *, 3>{E1, E2, E3}[size_t(i)];
}

void TForm_LocFacC::FormCreate()
{
    // Stays set until the end of this method, so that no value loaded here is taken for a user
    // override.
    m_loading = true;
    if (estimateOpen())
        SettingsGroup = QStringLiteral("LocFac") + fieldText(m_estimate, "UniqueTransaction");
    else
        SettingsGroup = m_contents ? QStringLiteral("LocFacCxxx") : QStringLiteral("LocFacBxxx");

    m_rows = ReadLocationTable(DBRegistry ? DBRegistry->GetGMTDir() : QString());
    // The first row decides for the whole form: with a zip the state list comes from STATES.DB and
    // entries show zips, without one the table's own state rows fill the list.
    m_zipMode = !m_rows.empty() && !m_rows.front().Zip.isEmpty();

    orv::db::Table *claim = FolderTable && FolderTable->active() ? FolderTable : nullptr;
    const QString lossState = fieldText(claim, "LState").toUpper();
    m_lossZip = fieldText(claim, "LZip");
    m_lossCity = fieldText(claim, "LCity");

    if (m_zipMode) {
        orv::db::Table states(DataRoot(), QStringLiteral("STATES.DB"));
        AbortIfFailed(SafeOpen(&states, 999));
        SafeCloseScope closer(&states);
        AbortIfFailed(SafeSetIndex(&states, QStringLiteral("NameIndex"), 999));
        for (states.first(); !states.eof(); states.next())
            m_states.emplace_back(fieldText(&states, "STATE"), fieldText(&states, "Name"));
        // Combo entries and m_states are filled in the same order, so a combo index can be used
        // directly as m_stateRow.
        for (const auto &s : m_states)
            LUst->addItem(s.second, s.first);
        // The first state is the starting point. It also stays in force when the claim names no
        // state, in which case the combo shows nothing but the list still offers that first
        // state's zips.
        m_stateRow = m_states.empty() ? -1 : 0;
        if (!lossState.isEmpty()) {
            for (size_t i = 0; i < m_states.size(); ++i)
                if (m_states[i].first == lossState) {
                    m_stateRow = int(i);
                    break;
                }
            LUst->setCurrentIndex(m_stateRow);
        } else {
            LUst->setCurrentIndex(-1);
        }
    } else {
        // The loss state's rows, however many cities it has, name the state to show.
        QString stateName = QStringLiteral("Alabama");
        if (!lossState.isEmpty()) {
            for (const TLocationRow &r : m_rows)
                if (r.StateAbb.compare(lossState, Qt::CaseInsensitive) == 0) {
                    stateName = r.State;
                    break;
                }
        }
        for (const TLocationRow &r : m_rows)
            if (isStateRow(r))
                LUst->addItem(r.State);
        LUst->setCurrentIndex(LUst->findText(stateName, Qt::MatchFixedString | Qt::MatchCaseSensitive));
    }

    QString basis;
    if (estimateOpen()) {
        // m_start holds the totals as loaded, and factorsChanged() and the change flags are
        // measured against it.
        for (int i = 0; i < 3; ++i)
            m_start[size_t(i)] = fieldFloat(m_estimate, std::array{"LFMaterial", "LFLabor", "LFEquipment"}[size_t(i)]);
        basis = fieldText(m_estimate, "LFBasis");
    } else {
        const char *prefix = m_contents ? "C_" : "B_";
        // With no open drawer table the field helpers return 0 and an empty basis, so the form
        // starts from those.
        orv::db::Table *drawer = CabinetTable && CabinetTable->active() ? CabinetTable : nullptr;
        int i = 0;
        for (const char *f : {"MLF", "LLF", "ELF"})
            m_start[size_t(i++)] = fieldFloat(drawer, (QByteArray(prefix) + f).constData());
        basis = fieldText(drawer, (QByteArray(prefix) + "Basis").constData());
    }
    m_startBasis = basis.left(kBasisLength);
    // The text is exactly 14 characters long, so a stored basis that begins with it and carries
    // something more is treated the same way. The state selection is cleared, since the factors
    // belong to no state.
    if (m_startBasis.left(14) == QLatin1String(kSystemDefault)) {
        LUst->setCurrentIndex(-1);
        if (m_zipMode)
            m_stateRow = m_states.empty() ? -1 : 0;
    }
    // Writing the totals starts no recalculation, because only the location and mark-up edits are
    // connected to one.
    for (int i = 0; i < 3; ++i)
        total(i)->setText(QString::asprintf("%.2f", m_start[size_t(i)]));
    EBasis->setText(m_startBasis);

    if (estimateOpen()) {
        try {
            // Line items exist when the claim's repairs table has a row for this estimate's
            // transaction number. Without the table, or when reading it throws, the flag ends as
            // false and only "Accept New Factors" can be offered.
            orv::db::Table repairs(m_claimFolder, QStringLiteral("repairs.db"));
            if (repairs.exists()) {
                repairs.open();
                m_hasLineItems = repairs.locate(QStringLiteral("Estimate"), {fieldText(m_estimate, "UniqueTransaction").toInt()});
            }
        } catch (const std::exception &) {
            m_hasLineItems = false;
        }
    }

    // Needs the totals, the basis and m_hasLineItems, so it runs after all three are set.
    updateChoices();
    if (m_zipMode)
        LabelList->setText(QStringLiteral("Available Zip 3 or 5 Digit Locations"));
    if (DBRegistry && DBRegistry->SelectedDatabase && DBRegistry->SelectedDatabase->Kind == 1)
        for (auto *labels : {&LocationLabels, &MarkupLabels, &TotalLabels})
            (*labels)[1]->setText(QStringLiteral("Mobile Home Labor"));
    fillLocationList();
    m_loading = false;
}

QString TForm_LocFacC::zipStateAbb() const
{
    // An index outside the list gives an empty text, which fillLocationList() takes as "no state"
    // and answers with every row.
    return m_stateRow >= 0 && size_t(m_stateRow) < m_states.size() ? m_states[size_t(m_stateRow)].first : QString();
}

void TForm_LocFacC::fillLocationList()
{
    // Rebuilds the visible list together with m_listed, whose pointers lead into m_rows. They
    // would dangle if m_rows were changed afterwards, and they must be collected again whenever
    // the state changes.
    LBlf->clear();
    m_listed.clear();
    int selected = 0;
    // The default entry is always list row 0, so the row behind m_listed[0] is shown at list row
    // 1. That is also why the selected index is the size of entries less one.
    QStringList entries{QLatin1String(kSystemDefault)};
    if (m_zipMode) {
        const QString abb = zipStateAbb().toUpper();
        if (!abb.isEmpty())
            for (const TLocationRow &r : m_rows)
                if (r.StateAbb.toUpper() == abb)
                    m_listed.push_back(&r);
        // With no state chosen, or a state that has no rows, the whole table is listed rather than
        // nothing.
        if (m_listed.empty())
            for (const TLocationRow &r : m_rows)
                m_listed.push_back(&r);
        // Preselection goes by the first three digits of the loss zip: 35203 looks for a row whose
        // Zip is "352", not for a five-digit row. If several rows match, the last one is selected.
        // For a basis of SYSTEM DEFAULT the selection stays on row 0, unless a Zip holds that very
        // text.
        const QString reference =
            m_startBasis == QLatin1String(kSystemDefault) ? QString::fromLatin1(kSystemDefault) : m_lossZip.left(3);
        for (const TLocationRow *r : m_listed) {
            entries << ZipEntryText(*r);
            if (r->Zip == reference)
                selected = int(entries.size()) - 1;
        }
    } else {
        const QString state = LUst->currentText();
        const QString city = m_lossCity.toUpper();
        for (const TLocationRow &r : m_rows)
            if (r.State == state) {
                m_listed.push_back(&r);
                entries << r.City;
                if (r.City.toUpper() == city)
                    selected = int(entries.size()) - 1;
            }
    }
    LBlf->addItems(entries);
    LBlf->setCurrentRow(selected);
}

void TForm_LocFacC::LUstChange()
{
    // Only zip mode keeps an index; city mode takes the state from the combo's text when the list
    // is refilled.
    if (m_zipMode)
        m_stateRow = LUst->currentIndex();
    fillLocationList();
}

void TForm_LocFacC::setLocation(double material, double labor, double equipment)
{
    // For contents only labor follows the location; material and equipment are held at 100 percent
    // whatever the row says.
    if (m_contents) {
        material = 100;
        equipment = 100;
    }
    EL1->setText(QString::asprintf("%.2f", material));
    EL2->setText(QString::asprintf("%.2f", labor));
    EL3->setText(QString::asprintf("%.2f", equipment));
}

void TForm_LocFacC::applyEntry(const QString &entry)
{
    // Keeps EL1Change() from replacing the basis with "User Override" while the factors are filled
    // in. The totals are still recalculated after each edit.
    m_loading = true;
    if (entry == QLatin1String(kSystemDefault)) {
        for (int i = 0; i < 3; ++i)
            location(i)->setText(QStringLiteral("100.00"));
        EBasis->setText(QLatin1String(kSystemDefault));
    } else if (m_zipMode) {
        // Reverses ZipEntryText(): "352 (Birmingham, AL)" gives zip "352" and city "Birmingham".
        // The search for the last ", " keeps a city name that itself contains a comma in one
        // piece.
        const QString zip = entry.section(QLatin1Char(' '), 0, 0);
        const qsizetype open = entry.indexOf(QLatin1Char('('));
        const qsizetype comma = entry.lastIndexOf(QStringLiteral(", "));
        const QString city = open >= 0 && comma > open ? entry.mid(open + 1, comma - open - 1) : QString();
        // An entry ending this way has no state abbreviation, and its row is then looked up by zip
        // alone.
        const bool byZipOnly = entry.endsWith(QStringLiteral(", )"));
        const TLocationRow *found = nullptr;
        int matches = 0;
        // Keeps the first matching row but goes on counting, so two rows with the same zip and
        // city end with a count of 2. The factors and the basis are changed only for a single
        // match.
        for (const TLocationRow *r : m_listed)
            if (r->Zip == zip && (byZipOnly || r->City == city) && ++matches == 1)
                found = r;
        if (matches == 1) {
            // Zip tables hold the factors as multipliers, so 0.93 becomes 93 percent; the rounding
            // goes to whole percents, which makes 0.934 come out as 93 as well.
            setLocation(std::round(found->Material * 100), std::round(found->Labor * 100),
                        std::round(found->Equipment * 100));
            EBasis->setText(entry.left(kBasisLength));
        }
    } else {
        const QString state = LUst->currentText();
        const TLocationRow *found = nullptr;
        int matches = 0;
        for (const TLocationRow *r : m_listed)
            if (r->State == state && r->City == entry && ++matches == 1)
                found = r;
        if (matches == 1) {
            // City tables hold the difference from 100 instead, so a stored -7 becomes 93 percent.
            setLocation(found->Material + 100, found->Labor + 100, found->Equipment + 100);
            EBasis->setText((entry + QLatin1Char(',') + state).left(kBasisLength));
        }
    }
    m_loading = false;
    // The basis is set after the last factor and triggers nothing by itself. Without this call, a
    // pick that changes only the basis would leave the choices out of date.
    updateChoices();
}

void TForm_LocFacC::LBlfDblClick()
{
    // Serves the double click, the Apply button and FormShow() alike; with no current entry it
    // does nothing.
    if (QListWidgetItem *item = LBlf->currentItem())
        applyEntry(item->text());
}

void TForm_LocFacC::updateTotals()
{
    // A location of 93.00 and a mark-up of 10 give 103.00. Text that is not a number, such as an
    // edit emptied while typing, counts as 0.
    for (int i = 0; i < 3; ++i)
        total(i)->setText(percentText(number(location(i)).value_or(0) + number(markup(i)).value_or(0)));
    updateChoices();
}

void TForm_LocFacC::EL1Change()
{
    // A factor typed by hand no longer comes from a listed place, so the basis says so. Mark-ups
    // do not affect the basis, which is why EM1Change() only recalculates.
    if (!m_loading)
        EBasis->setText(QLatin1String(kUserOverride));
    updateTotals();
}

void TForm_LocFacC::EM1Change()
{
    updateTotals();
}

bool TForm_LocFacC::factorsChanged() const
{
    // Compares as numbers with a small tolerance, so that float noise does not count as a change.
    // A total that is not a number is passed over.
    for (int i = 0; i < 3; ++i)
        if (const auto v = number(total(i)); v && std::fabs(*v - m_start[size_t(i)]) >= 0.00001)
            return true;
    // Another basis is a change in its own right, for example when a different city happens to
    // have the same percentages.
    return EBasis->text() != m_startBasis;
}

void TForm_LocFacC::updateChoices()
{
    RB2->setText(m_hasLineItems ? QStringLiteral("Update All Line Items In This Estimate")
                                : QStringLiteral("Accept New Factors"));
    if (!factorsChanged()) {
        for (QRadioButton *rb : {RB2, RB3, RB4})
            rb->setEnabled(false);
        // With nothing to apply, leaving without changes is the only choice open.
        RB1->setChecked(true);
    } else {
        // The buttons are enabled before the default is picked, because that pick asks
        // isEnabled(). With line items it is RB3, which spares overridden items, otherwise RB2. It
        // is picked anew on each edit, so a choice the user made earlier does not survive further
        // typing.
        RB2->setEnabled(true);
        RB3->setEnabled(m_hasLineItems);
        RB4->setEnabled(m_hasLineItems);
        (RB3->isEnabled() ? RB3 : RB4->isEnabled() ? RB4 : RB2)->setChecked(true);
    }
    // The choice was set by code, so the explanation is refreshed directly instead of waiting for
    // a click.
    RB1Click();
}

void TForm_LocFacC::RB1Click()
{
    const QRadioButton *chosen = RB4->isChecked() ? RB4 : RB3->isChecked() ? RB3 : RB2->isChecked() ? RB2 : RB1;
    const char *text = chosen == RB4 ? kPromptOverriddenText : chosen == RB3 ? kNotOverriddenText : chosen == RB2 ? kRB2Text : kRB1Text;
    ShowChoiceExplanation(Label11, chosen, QString::fromLatin1(text));
}

QString TForm_LocFacC::settingsFolder() const
{
    // Loading and saving both ask here, so a split is looked for where it was written: the data
    // root on request, otherwise the claim's folder for an estimate and the drawer's folder
    // without one.
    if (SettingsInRoot)
        return DataRoot();
    return estimateOpen() ? m_claimFolder : GetDrawerDir();
}

void TForm_LocFacC::loadSavedSplit()
{
    // Restores how the totals were divided into location and mark-up, which the record itself does
    // not hold. m_loading keeps the basis from turning into "User Override" meanwhile.
    m_loading = true;
    TIniData ini(settingsFolder());
    ini.Open();
    const QString saved = QStringLiteral("Saved at least once");
    // Starts the split afresh by giving the whole total to the location and 0 to the mark-up, so
    // the sum stays what the record says.
    auto resetGroup = [&] {
        for (int i = 0; i < 3; ++i) {
            const QString n = QString::number(i + 1);
            ini.WriteString(SettingsGroup, QStringLiteral("E") + n, total(i)->text());
            ini.WriteString(SettingsGroup, QStringLiteral("EL") + n, total(i)->text());
            ini.WriteString(SettingsGroup, QStringLiteral("EM") + n, QStringLiteral("0"));
        }
        ini.WriteString(SettingsGroup, QStringLiteral("Basis"), EBasis->text());
    };
    if (ini.ReadBool(SettingsGroup, saved, false)) {
        for (int i = 0; i < 3; ++i)
            if (ini.ReadString(SettingsGroup, QStringLiteral("E%1").arg(i + 1), QString()) != total(i)->text()) {
                resetGroup();
                break;
            }
    } else {
        ini.WriteBool(SettingsGroup, saved, true);
        resetGroup();
    }
    // Each setText() recalculates all three totals, so those further down pass through wrong
    // values until their own pair is set. The comparison and the reset above read the totals and
    // therefore have to be finished before this loop.
    for (int i = 0; i < 3; ++i) {
        location(i)->setText(ini.ReadString(SettingsGroup, QStringLiteral("EL%1").arg(i + 1), QStringLiteral("0")));
        markup(i)->setText(ini.ReadString(SettingsGroup, QStringLiteral("EM%1").arg(i + 1), QStringLiteral("0")));
    }
    ini.Close();
    m_loading = false;
}

void TForm_LocFacC::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A window can receive further show events, for example after being minimised. Only the first
    // may load the split, or the user's edits would be overwritten.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TForm_LocFacC::FormShow()
{
    DisableSystemClose(this);
    // An estimate still on the default gets the preselected list entry applied at once. In city
    // mode that may be the loss city, whose factors then already appear as a change to accept.
    if (estimateOpen() && fieldText(m_estimate, "LFBasis") == QLatin1String(kSystemDefault))
        LBlfDblClick();
    else
        loadSavedSplit();
    // Comes after the split is restored and wins over whatever basis the form has by then.
    if (!PresetBasis.isEmpty())
        EBasis->setText(PresetBasis);

    const QString basis = EBasis->text();
    // A basis with a comma names a place, so the list is moved to it. The two fixed texts have no
    // entry to look for beyond the default.
    if (basis != QLatin1String(kUserOverride) && basis != QLatin1String(kSystemDefault)
        && basis.contains(QLatin1Char(','))) {
        if (m_zipMode) {
            const qsizetype at = basis.indexOf(QStringLiteral(", "));
            if (at >= 0) {
                // In "352 (Birmingham, AL)" the two characters after ", " are the state. Its zips
                // have to be listed first, or the search below would run over another state's
                // entries.
                const QString abb = basis.mid(at + 2, 2);
                for (size_t i = 0; i < m_states.size(); ++i)
                    if (m_states[i].first == abb) {
                        m_stateRow = int(i);
                        LUst->setCurrentIndex(int(i));
                        fillLocationList();
                        break;
                    }
            }
        }
        // Needs the full entry text. A basis that was cut at 24 characters finds nothing, and the
        // selection stays where the list was last filled.
        const auto found = LBlf->findItems(basis, Qt::MatchExactly | Qt::MatchCaseSensitive);
        if (!found.isEmpty())
            LBlf->setCurrentItem(found.front());
    }

    // The mark-up panel is hidden only when all three values are the number 0; text that is not a
    // number keeps it visible. Hidden mark-ups still enter the totals and are still saved.
    bool allZero = true;
    for (int i = 0; i < 3; ++i) {
        const auto v = number(markup(i));
        allZero = allZero && v && *v == 0;
    }
    PanelMarkup->setVisible(!allZero);
    lockForQuenley();
}

void TForm_LocFacC::lockForQuenley()
{
    // Applies to a single brand, whose location factors may be typed only if its settings file
    // permits it.
    if (InstallationBrand != BrandQuenley)
        return;
    const QString path = SettingsFilePath(QStringLiteral("QYPath.ini"));
    QFile file(path);
    if (file.exists() && !file.open(QIODevice::ReadOnly)) {
        orv::Messages().messageDlg(QStringLiteral("Unable to read QYPath.ini file. \r\nPlease contact Technical Support."),
                                   orv::MsgDlgType::Error, orv::mbOK);
        return;
    }
    // A missing file or key reads as 0, so the factors are locked unless the setting says
    // otherwise.
    if (orv::IniFile(path).readInteger(QStringLiteral("Allow"), QStringLiteral("ModLoc"), 0) != 0)
        return;
    // Only typing is blocked. The list and Apply still work, because setText() also changes a
    // read-only or disabled edit.
    for (QLineEdit *e : {EL1, EL2, EL3}) {
        QFont bold = e->font();
        bold.setBold(true);
        e->setFont(bold);
        e->setReadOnly(true);
        e->setEnabled(false);
        QPalette p = e->palette();
        p.setColor(QPalette::Base, palette().color(QPalette::Button));
        e->setPalette(p);
    }
}

bool TForm_LocFacC::FormCloseQuery()
{
    const QRadioButton *chosen = RB2->isChecked() ? RB2 : RB3->isChecked() ? RB3 : RB4->isChecked() ? RB4 : RB1;
    if (ConfirmYesNo(chosen->text(), QStringLiteral("And Exit")) != orv::mrYes)
        return false;
    // Aborting leaves before anything is saved, so neither the settings nor the record are
    // touched.
    if (chosen == RB1) {
        m_result = orv::mrCancel;
        return true;
    }
    const bool changed = factorsChanged();
    saveSplit();
    writeNewFactors();
    // Tells the caller how the line items should follow: mrOk updates all, mrYes spares the
    // overridden ones and mrNo asks about each overridden one. Unchanged factors give mrCancel, so
    // no repricing is requested.
    m_result = !changed ? orv::mrCancel : chosen == RB2 ? orv::mrOk : chosen == RB3 ? orv::mrYes : orv::mrNo;
    return true;
}

void TForm_LocFacC::saveSplit()
{
    TIniData ini(settingsFolder());
    ini.Open();
    // Sets the flag that loadSavedSplit() looks for; without it, the next show would discard the
    // split written here.
    ini.WriteBool(SettingsGroup, QStringLiteral("Saved at least once"), true);
    for (int i = 0; i < 3; ++i) {
        const QString n = QString::number(i + 1);
        ini.WriteString(SettingsGroup, QStringLiteral("EL") + n, location(i)->text());
        ini.WriteString(SettingsGroup, QStringLiteral("EM") + n, markup(i)->text());
        // The totals are saved beside their parts so that loadSavedSplit() can tell whether the
        // split still belongs to the record.
        ini.WriteString(SettingsGroup, QStringLiteral("E") + n, total(i)->text());
    }
    ini.WriteString(SettingsGroup, QStringLiteral("Basis"), EBasis->text());
    ini.Close();
}

void TForm_LocFacC::writeNewFactors()
{
    std::array<double, 3> totals{};
    // A total that is not a number keeps the value the form started with.
    for (int i = 0; i < 3; ++i)
        totals[size_t(i)] = number(total(i)).value_or(m_start[size_t(i)]);
    const QString basis = EBasis->text().left(kBasisLength);
    if (estimateOpen()) {
        // The estimate must be in edit mode before its fields are set, and it may already be there
        // with changes of its own.
        if (IsInEditMode(m_estimate))
            PostAndEdit(m_estimate);
        else
            AbortIfFailed(SafeEdit(m_estimate, 999));
        m_estimate->fieldByName(QStringLiteral("LFMaterial"))->setAsFloat(totals[0]);
        m_estimate->fieldByName(QStringLiteral("LFLabor"))->setAsFloat(totals[1]);
        m_estimate->fieldByName(QStringLiteral("LFEquipment"))->setAsFloat(totals[2]);
        m_estimate->fieldByName(QStringLiteral("LFBasis"))->setAsString(basis);
        SafePostOrAbort(m_estimate, 999);
    } else if (CabinetTable && IsInEditMode(CabinetTable)) {
        // Reached only when the drawer is already being edited. The values go into that pending
        // edit and are not posted here.
        const QString prefix = m_contents ? QStringLiteral("C_") : QStringLiteral("B_");
        CabinetTable->fieldByName(prefix + QStringLiteral("MLF"))->setAsFloat(totals[0]);
        CabinetTable->fieldByName(prefix + QStringLiteral("LLF"))->setAsFloat(totals[1]);
        CabinetTable->fieldByName(prefix + QStringLiteral("ELF"))->setAsFloat(totals[2]);
        CabinetTable->fieldByName(prefix + QStringLiteral("Basis"))->setAsString(basis);
    }
    // The flags look at the numbers alone, so another basis that gives the same totals as at the
    // start sets none of them.
    MaterialChanged = totals[0] != m_start[0];
    LaborChanged = totals[1] != m_start[1];
    EquipmentChanged = totals[2] != m_start[2];
}

void TForm_LocFacC::BB_DoneClick()
{
    // If the question is answered with No, the form stays open with its edits intact.
    if (FormCloseQuery()) {
        FormClose();
        done(m_result);
    }
}

void TForm_LocFacC::closeEvent(QCloseEvent *event)
{
    // Only "Done" closes the screen; the window's own close is taken away when shown.
    event->ignore();
}

void TForm_LocFacC::FormClose()
{
    // Empties only the list and its row pointers. The edits keep their text, which
    // EditRootFactors() still reads after the dialog has ended.
    LBlf->clear();
    m_listed.clear();
}

void TForm_LocFacC::BB_HelpClick()
{
    ShowHelpTopic(m_helpContext);
}

// ---------------------------------------------------------------- factors of the data root

TRootFactors TRootFactors::Read(const QString &group)
{
    TRootFactors f;
    TIniData ini(DataRoot());
    ini.Open();
    for (int i = 0; i < 3; ++i) {
        const QString n = QString::number(i + 1);
        // A group that was never saved reads as location 100 and mark-up 0, which adds up to an
        // unchanged price.
        f.location[size_t(i)] = ini.ReadFloat(group, QStringLiteral("EL") + n, 100);
        f.markup[size_t(i)] = ini.ReadFloat(group, QStringLiteral("EM") + n, 0);
    }
    f.basis = ini.ReadString(group, QStringLiteral("Basis"), QLatin1String(kUserOverride));
    ini.Close();
    return f;
}

bool EditRootFactors(QWidget *owner, const QString &group, bool contents, TRootFactors &factors,
                     const std::function<void(TForm_LocFacC &)> &prepare)
{
    // Without an estimate the claim folder is never consulted, so the path given here has no
    // effect on the result.
    std::unique_ptr<TForm_LocFacC> f(
        TForm_LocFacC::CreateForEstimate(owner, nullptr, contents, QDir(DataRoot()).filePath(QStringLiteral("temp"))));
    // The group and the folder switch must be set before the dialog is shown, since the first show
    // reads the split through them.
    f->SettingsGroup = group;
    f->SettingsInRoot = true;
    f->PresetBasis = factors.basis;
    QLineEdit *locations[] = {f->EL1, f->EL2, f->EL3};
    QLineEdit *markups[] = {f->EM1, f->EM2, f->EM3};
    // Each location set here counts as typing and turns the basis into "User Override", which is
    // why the basis is written only after the loop. The totals follow along and are what the saved
    // split is checked against on show.
    for (int i = 0; i < 3; ++i) {
        locations[i]->setText(QString::asprintf("%.2f", factors.location[size_t(i)]));
        markups[i]->setText(QString::asprintf("%.2f", factors.markup[size_t(i)]));
    }
    f->EBasis->setText(factors.basis);
    // The caller's hook runs with the factors filled in but the dialog not yet shown, so it can
    // still adjust the form.
    if (prepare)
        prepare(*f);
    orv::controls::ShowModal(*f);
    // Without an estimate there are no line items, so RB3 and RB4 stay disabled and RB2 is the
    // only way to accept. If it is disabled nothing differs, and the caller's factors are left as
    // they were.
    if (!f->RB2->isChecked() || !f->RB2->isEnabled())
        return false;
    for (int i = 0; i < 3; ++i) {
        double v = 0;
        // Text that cannot be read as a number leaves the caller's previous value in place.
        if (TryTextToFloat(locations[i]->text(), v))
            factors.location[size_t(i)] = v;
        if (TryTextToFloat(markups[i]->text(), v))
            factors.markup[size_t(i)] = v;
    }
    factors.basis = f->EBasis->text();
    return true;
}
