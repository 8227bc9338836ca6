/*
 * Edits the hourly laborers and labor crews of one GMT folder in a dialog and prints the crew
 * listing. An edit is posted to its table at once; ShowCrew then rereads the composition, refills
 * the grid and stores the crew's averaged rates through RecomputeCrew. List rows map to table rows
 * through m_laborCodes and m_memberUniques, so these vectors must change together with their list
 * boxes, and m_loading mutes the handlers meanwhile. Crews that are not shown get changed laborer
 * rates at the latest in CloseTables. CrewListing prints from its own copy of the posted tables.
 */
#include "pricing/CrewScreen.h"

#include "controls/ModalRunner.h"
#include "controls/VZStGrid.h"
#include "estimate/CostDbTree.h"
#include "foundation/CommonData.h"
#include "foundation/CurrentUser.h"
#include "foundation/Formatting.h"
#include "foundation/HelpTopics.h"
#include "foundation/Kvwdata.h"
#include "foundation/SafeOps.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/Table.h"
#include "platform/report/ReportCanvas.h"
#include "pricing/DbListing.h"
#include "pricing/Dbpick.h"
#include "pricing/PricingCommon.h"
#include "printing/Mtprtq.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

#include <map>
#include <unordered_map>

using orv::db::Table;
using orv::report::ReportCanvas;

namespace {

// Bases of the numbers handed to the Safe calls; a call site adds a small offset to tell its step
// apart. The largest offset is 9, on kMsgSubcrew (2050), so the groups do not run into each other.
// A new offset must stay below the next base.
constexpr int kMsgOpen = 2011, kMsgLaborer = 2021, kMsgCrew = 2031, kMsgSubcrew = 2041, kMsgPrint = 2061,
              kMsgClose = 2081;

double num(const QLineEdit *edit)
{
    return edit->text().remove(QLatin1Char('$')).remove(QLatin1Char(',')).toDouble();
}

QString field(Table *t, const char *name)
{
    return t->fieldByName(QLatin1String(name))->asString();
}

double money(Table *t, const char *name)
{
    return t->fieldByName(QLatin1String(name))->asFloat();
}

void setMoney(Table *t, const char *name, double value)
{
    t->fieldByName(QLatin1String(name))->setAsFloat(value);
}

} // namespace

// Fringe and burden are each added to the base on their own, and both together for the total; the
// sums are rounded once, from the unrounded inputs. Base 20.00, fringe 3.50 and burden 4.25 give
// 20.00, 23.50, 24.25 and 27.75.
LaborRates LaborerRates(double base, double fringe, double burden)
{
    return {RoundPlaces(base, 2), RoundPlaces(fringe + base, 2), RoundPlaces(burden + base, 2),
            RoundPlaces(fringe + base + burden, 2)};
}

// Averages weighted by quantity: two laborers at a base of 20.00 and one at 26.00 give 66.00 / 3 =
// 22.00. Rounding comes last, so the error of single members does not add up.
LaborRates CrewAverageRates(const std::vector<std::pair<double, LaborRates>> &members, double *quantity)
{
    LaborRates sum;
    double q = 0;
    for (const auto &[qty, r] : members) {
        q += qty;
        sum.base += qty * r.base;
        sum.withFringe += qty * r.withFringe;
        sum.withBurden += qty * r.withBurden;
        sum.total += qty * r.total;
    }
    // Set before the early return, so that a caller can tell a crew without quantity from one
    // whose rates are really zero.
    if (quantity)
        *quantity = q;
    // Guards the division below; without quantity all four rates are returned as zero.
    if (q <= 0)
        return {};
    return {RoundPlaces(sum.base / q, 2), RoundPlaces(sum.withFringe / q, 2), RoundPlaces(sum.withBurden / q, 2),
            RoundPlaces(sum.total / q, 2)};
}

namespace {

QListWidget *listBox(QWidget *parent, const char *name)
{
    auto *list = new QListWidget(parent);
    list->setObjectName(QLatin1String(name));
    return list;
}

} // namespace

TCrewScreen::TCrewScreen(QWidget *parent, const QString &gmtFolder)
    : QDialog(parent),
      m_hourly(std::make_unique<Table>(gmtFolder, QStringLiteral("Hourly.db"))),
      m_crews(std::make_unique<Table>(gmtFolder, QStringLiteral("Crews.db"))),
      m_subcrews(std::make_unique<Table>(gmtFolder, QStringLiteral("Subcrews.db"))),
      m_gmtFolder(gmtFolder)
{
    if (DBRegistry && DBRegistry->Selected) {
        DatabaseName = DBRegistry->GetDatabaseName();
        GMTName = DBRegistry->GetGMTName();
    }
    // The widgets must exist before the tables are read, since the lists are filled and the first
    // rows selected further down.
    build();
    // The Safe calls return true when they fail, so the first table that cannot be opened ends the
    // setup. With m_closed set, CloseTables later returns at once and neither posts nor recomputes
    // anything.
    if (SafeOpen(m_hourly.get(), kMsgOpen) || SafeOpen(m_crews.get(), kMsgOpen + 1) ||
        SafeOpen(m_subcrews.get(), kMsgOpen + 2)) {
        m_closed = true;
        return;
    }
    // Keeps the row handlers quiet while the lists are half filled; the first laborer and crew are
    // selected explicitly afterwards.
    m_loading = true;
    for (m_hourly->first(); !m_hourly->eof(); m_hourly->next()) {
        LBLaborers->addItem(field(m_hourly.get(), "Craft"));
        // m_laborCodes runs parallel to the rows of LBLaborers. Laborers are found by this code
        // and not by their craft text, which need not be unique.
        m_laborCodes.push_back(m_hourly->fieldByName(QStringLiteral("LaborCode"))->asInteger());
    }
    for (m_crews->first(); !m_crews->eof(); m_crews->next())
        LBCrews->addItem(field(m_crews.get(), "Craftcode"));
    m_loading = false;
    // The laborer comes first, so that the laborer boxes are filled before SelectCrew works out
    // the crew grid. An empty table leaves its part of the dialog blank.
    if (LBLaborers->count() > 0)
        SelectLaborer(0);
    if (LBCrews->count() > 0)
        SelectCrew(0);
}

TCrewScreen::~TCrewScreen()
{
    CloseTables();
}

void TCrewScreen::build()
{
    setObjectName(QStringLiteral("CrewScreen"));
    setWindowTitle(QStringLiteral("Labor Rates / Labor Crews"));
    auto *layout = new QVBoxLayout(this);
    auto *bar = new QToolBar(this);
    DoneBtn = AddToolButton(bar, "DoneBtn", QStringLiteral("Done"));
    PrintBtn = AddToolButton(bar, "PrintBtn", QStringLiteral("Print Crew Listing"));
    AddLaborerBtn = AddToolButton(bar, "AddLaborerBtn", QStringLiteral("Add New Hourly Laborer"));
    AddCrewBtn = AddToolButton(bar, "AddCrewBtn", QStringLiteral("Add New Labor Crew"));
    DeleteCrewBtn = AddToolButton(bar, "DeleteCrewBtn", QStringLiteral("Delete Selected Crew"));
    DeleteLaborerBtn = AddToolButton(bar, "DeleteLaborerBtn", QStringLiteral("Delete Selected Laborer"));
    HelpBtn = AddToolButton(bar, "HelpBtn", QStringLiteral("Help"));
    layout->addWidget(bar);

    auto *top = new QHBoxLayout;
    auto *form = new QFormLayout;
    EDescription = NamedLineEdit(this, "EDescription");
    EBook = NamedLineEdit(this, "EBook");
    EBase = NamedLineEdit(this, "EBase");
    EDate = new QDateEdit(this);
    EDate->setObjectName(QStringLiteral("EDate"));
    EDate->setCalendarPopup(true);
    EFringe = NamedLineEdit(this, "EFringe");
    EBurden = NamedLineEdit(this, "EBurden");
    ETotal = NamedLineEdit(this, "ETotal");
    ETotal->setReadOnly(true);
    CBResidential = new QCheckBox(QStringLiteral("Residential"), this);
    CBResidential->setObjectName(QStringLiteral("CBResidential"));
    form->addRow(QStringLiteral("Description"), EDescription);
    form->addRow(QStringLiteral("Book"), EBook);
    form->addRow(QStringLiteral("Base Wage"), EBase);
    form->addRow(QStringLiteral("Date of Entry"), EDate);
    form->addRow(QStringLiteral("Fringe Benifits"), EFringe);
    form->addRow(QStringLiteral("Burden"), EBurden);
    form->addRow(QStringLiteral("Total Rate"), ETotal);
    form->addRow(QString(), CBResidential);
    top->addLayout(form);

    auto *lists = new QGridLayout;
    LBLaborers = listBox(this, "LBLaborers");
    LBCrews = listBox(this, "LBCrews");
    LBComposition = listBox(this, "LBComposition");
    lists->addWidget(new QLabel(QStringLiteral("Hourly Laborers"), this), 0, 0);
    lists->addWidget(new QLabel(QStringLiteral("Labor Crews"), this), 0, 1);
    lists->addWidget(new QLabel(QStringLiteral("Crew Composition"), this), 0, 2);
    lists->addWidget(LBLaborers, 1, 0);
    lists->addWidget(LBCrews, 1, 1);
    lists->addWidget(LBComposition, 1, 2);
    auto *quantityRow = new QHBoxLayout;
    EQuantity = NamedLineEdit(this, "EQuantity");
    AddOneBtn = new QPushButton(QStringLiteral("Add 1 Laborer"), this);
    AddOneBtn->setObjectName(QStringLiteral("AddOneBtn"));
    RemoveOneBtn = new QPushButton(QStringLiteral("Remove 1 Laborer"), this);
    RemoveOneBtn->setObjectName(QStringLiteral("RemoveOneBtn"));
    quantityRow->addWidget(new QLabel(QStringLiteral("Quantity:"), this));
    quantityRow->addWidget(EQuantity);
    quantityRow->addWidget(AddOneBtn);
    quantityRow->addWidget(RemoveOneBtn);
    lists->addLayout(quantityRow, 2, 0, 1, 3);
    top->addLayout(lists, 1);
    layout->addLayout(top);

    // Cells are addressed by column, then row. Row 0 holds the headings, row 1 the sums, row 2 the
    // averages and row 3 a caption; the members start at row 4, which ShowCrew relies on.
    CrewGrid = new orv::controls::TMagicStringGrid(this);
    CrewGrid->setObjectName(QStringLiteral("CrewGrid"));
    CrewGrid->SetColCount(6);
    CrewGrid->SetRowCount(5);
    CrewGrid->SetFixedRows(1);
    CrewGrid->SetFixedCols(0);
    const char *headings[] = {"Crew Info", "Quantity", "Base Rate", "With Only Fringe", "With Only Burden", "Total Wage"};
    for (int c = 0; c < 6; ++c)
        CrewGrid->SetCell(c, 0, QLatin1String(headings[c]));
    CrewGrid->SetCell(0, 1, QStringLiteral("Total Of Rates"));
    CrewGrid->SetCell(0, 2, QStringLiteral("Average (Crew) Rates"));
    CrewGrid->SetCell(0, 3, QStringLiteral("Crew Breakdown"));
    CrewGrid->SetColWidths(1, 70);
    for (int c = 2; c <= 5; ++c)
        CrewGrid->SetColWidths(c, 90);
    layout->addWidget(CrewGrid, 1);
    ResizeScaled(this, 900, 600);
    // The other five columns take 70 + 4 * 90 = 430 pixels. The first gets what is left of the
    // viewport after 455, but at least 100: a viewport of 860 gives 405.
    CrewGrid->SetColWidths(0, std::max(100, CrewGrid->viewport()->width() - 5 - 450));

    connect(DoneBtn, &QToolButton::clicked, this, &QDialog::accept);
    connect(HelpBtn, &QToolButton::clicked, this, [] { ShowHelpTopic(GetHelpTopic(QStringLiteral("Crew Labor Rates"))); });
    ReportSystem1 = new TDBReportSystem(this);
    ReportSystem1->BLOBDataField = QStringLiteral("MTFile");
    ReportSystem1->JobDataField = QStringLiteral("MTName");
    connect(PrintBtn, &QToolButton::clicked, this, &TCrewScreen::PrintBtnClick);
    connect(AddLaborerBtn, &QToolButton::clicked, this, &TCrewScreen::AddLaborerClick);
    connect(AddCrewBtn, &QToolButton::clicked, this, &TCrewScreen::AddCrewClick);
    connect(DeleteCrewBtn, &QToolButton::clicked, this, &TCrewScreen::DeleteCrewClick);
    connect(DeleteLaborerBtn, &QToolButton::clicked, this, &TCrewScreen::DeleteLaborerClick);
    connect(AddOneBtn, &QPushButton::clicked, this, &TCrewScreen::AddOneClick);
    connect(RemoveOneBtn, &QPushButton::clicked, this, &TCrewScreen::RemoveOneClick);
    // setCurrentRow raises this signal too, so m_loading separates a choice of the user from a row
    // set by the code.
    connect(LBLaborers, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_loading)
            SelectLaborer(row);
    });
    connect(LBCrews, &QListWidget::currentRowChanged, this, [this](int row) {
        if (!m_loading)
            SelectCrew(row);
    });
    // The three rates go through RateChanged because the totals and the crews depend on them. The
    // other laborer boxes only need SaveLaborer.
    for (QLineEdit *edit : {EBase, EFringe, EBurden})
        connect(edit, &QLineEdit::editingFinished, this, &TCrewScreen::RateChanged);
    // The caption in the list follows the box only after the laborer was really posted, so a
    // failed save does not show a name the table lacks.
    connect(EDescription, &QLineEdit::editingFinished, this, [this] {
        if (SaveLaborer() && LBLaborers->currentItem())
            LBLaborers->currentItem()->setText(EDescription->text());
    });
    connect(EBook, &QLineEdit::editingFinished, this, [this] { SaveLaborer(); });
    connect(EDate, &QDateEdit::editingFinished, this, [this] { SaveLaborer(); });
    // toggled is also raised by setChecked in LoadLaborer; saving then would write boxes that are
    // still being filled.
    connect(CBResidential, &QCheckBox::toggled, this, [this] {
        if (!m_loading)
            SaveLaborer();
    });
    // Selecting a member puts m_subcrews on its row and shows its quantity. Pending changes are
    // posted first, because locate moves the table off the row being edited.
    connect(LBComposition, &QListWidget::currentRowChanged, this, [this](int row) {
        if (m_loading || row < 0 || row >= int(m_memberUniques.size()) || SafePost(m_subcrews.get(), kMsgSubcrew))
            return;
        if (m_subcrews->locate(QStringLiteral("UNIQUE"), {m_memberUniques[size_t(row)]}))
            EQuantity->setText(QString::number(m_subcrews->fieldByName(QStringLiteral("QUANTITY"))->asFloat(), 'f', 2));
    });
    connect(EQuantity, &QLineEdit::editingFinished, this, &TCrewScreen::QuantityChanged);
}

void TCrewScreen::SelectLaborer(int index)
{
    // An index outside m_laborCodes, such as the -1 of a list without a selection, is ignored.
    // Posting comes before locate for the same reason as with the subcrews: the move must not meet
    // an open edit.
    if (index < 0 || index >= int(m_laborCodes.size()) || SafePost(m_hourly.get(), kMsgLaborer))
        return;
    if (!m_hourly->locate(QStringLiteral("LaborCode"), {m_laborCodes[size_t(index)]}))
        return;
    // When the call comes from the list's own signal the row already matches. Otherwise
    // setCurrentRow would raise that signal and enter this method a second time, which m_loading
    // prevents.
    if (LBLaborers->currentRow() != index) {
        m_loading = true;
        LBLaborers->setCurrentRow(index);
        m_loading = false;
    }
    LoadLaborer();
}

void TCrewScreen::LoadLaborer()
{
    // While this is set, SaveLaborer returns false at once, so no handler raised by filling the
    // boxes can write a mix of the old and the new laborer.
    m_loading = true;
    Table *h = m_hourly.get();
    EDescription->setText(field(h, "Craft"));
    EBook->setText(field(h, "Book"));
    EBase->setText(FormatMoneyText(money(h, "Base")));
    EFringe->setText(FormatMoneyText(money(h, "TFringe")));
    EBurden->setText(FormatMoneyText(money(h, "InsuranceAndTaxes")));
    ETotal->setText(FormatMoneyText(money(h, "TotalHourly")));
    EDate->setDate(h->fieldByName(QStringLiteral("DateOfEntry"))->asDate());
    CBResidential->setChecked(h->fieldByName(QStringLiteral("Residential"))->asBoolean());
    m_loading = false;
}

// Writes the laborer fields into the current laborer and posts; false when there is no
// laborer or a safe operation failed.
bool TCrewScreen::SaveLaborer()
{
    // The values go to the row m_hourly stands on, not to one looked up here, so SelectLaborer
    // must have placed the table on the selected laborer before.
    if (m_loading || !m_hourly->active() || m_hourly->isEmpty() || LBLaborers->currentRow() < 0)
        return false;
    Table *h = m_hourly.get();
    if (SafeEdit(h, kMsgLaborer + 1))
        return false;
    // Texts longer than 30 and 24 characters are cut before they are stored.
    h->fieldByName(QStringLiteral("Craft"))->setAsString(EDescription->text().left(30));
    h->fieldByName(QStringLiteral("Book"))->setAsString(EBook->text().left(24));
    h->fieldByName(QStringLiteral("DateOfEntry"))->setAsDate(EDate->date());
    h->fieldByName(QStringLiteral("Residential"))->setAsBoolean(CBResidential->isChecked());
    // The three derived rates are stored beside their parts, so FindLaborer and the listing read
    // them without adding anything up again. Base, fringe and burden are stored as typed, the
    // derived ones rounded to cents.
    const LaborRates r = LaborerRates(num(EBase), num(EFringe), num(EBurden));
    setMoney(h, "Base", num(EBase));
    setMoney(h, "TFringe", num(EFringe));
    setMoney(h, "InsuranceAndTaxes", num(EBurden));
    setMoney(h, "TotalHourly", r.total);
    setMoney(h, "HourlyWithFringe", r.withFringe);
    setMoney(h, "HourlyWithBurden", r.withBurden);
    return !SafePost(h, kMsgLaborer + 2);
}

void TCrewScreen::RateChanged()
{
    // The laborer has to be posted first: LoadLaborer then shows the stored amounts with the new
    // total, and ShowCrew averages the shown crew with the new rates.
    if (!SaveLaborer())
        return;
    // The shown crew is updated right here. The flag tells CloseTables to recompute the others as
    // well.
    m_ratesChanged = true;
    LoadLaborer();
    ShowCrew();
}

bool TCrewScreen::FindLaborer(int code, LaborRates &rates, QString &craft) const
{
    // Asks for all five values in one lookup. A laborer that does not exist yields no list of
    // five, in which case false is returned and rates and craft stay as the caller set them.
    const QVariant found = m_hourly->lookup(QStringLiteral("LaborCode"), {code},
                                            QStringLiteral("Craft;Base;HourlyWithFringe;HourlyWithBurden;TotalHourly"));
    const QVariantList values = found.toList();
    if (values.size() != 5)
        return false;
    craft = values[0].toString();
    // The order must match both the field list of the lookup and the members of LaborRates: base,
    // with fringe, with burden, total.
    rates = {values[1].toDouble(), values[2].toDouble(), values[3].toDouble(), values[4].toDouble()};
    return true;
}

// Returns copies of the crew's composition rows in table order, including those whose laborer no
// longer exists. The scan leaves m_subcrews at its end, so a caller that wants to change a member
// must locate it by its unique number afterwards.
std::vector<TCrewScreen::Member> TCrewScreen::Members(const QString &crew)
{
    std::vector<Member> members;
    Table *s = m_subcrews.get();
    SafePost(s, kMsgSubcrew);
    // The code is compared as a value, whatever characters it holds.
    for (s->first(); !s->eof(); s->next())
        if (field(s, "CREWCODE") == crew)
            members.push_back({s->fieldByName(QStringLiteral("UNIQUE"))->asInteger(),
                               s->fieldByName(QStringLiteral("CRAFTCODE"))->asInteger(),
                               s->fieldByName(QStringLiteral("QUANTITY"))->asFloat()});
    return members;
}

// The crew's averaged rates over its known laborers, stored in the current crew row when
// there is any quantity (a crew left without laborers keeps its previous rates).
LaborRates TCrewScreen::RecomputeCrew(const QString &crew, double *quantity)
{
    // Members without a laborer are left out altogether, so their quantity does not pull the
    // average down. With 2 known laborers and 1 deleted one, the sums are divided by 2.
    std::vector<std::pair<double, LaborRates>> known;
    for (const Member &m : Members(crew)) {
        LaborRates rates;
        QString craft;
        if (FindLaborer(m.craftCode, rates, craft))
            known.emplace_back(m.quantity, rates);
    }
    double q = 0;
    const LaborRates average = CrewAverageRates(known, &q);
    if (quantity)
        *quantity = q;
    // Writes to the row m_crews stands on, which must be the row of this crew: ShowCrew locates it
    // beforehand and CloseTables walks from row to row. The average is returned even if the row
    // cannot be edited.
    if (q > 0 && !SafeEdit(m_crews.get(), kMsgCrew + 1)) {
        setMoney(m_crews.get(), "BaseCost", average.base);
        setMoney(m_crews.get(), "BaseWithFringe", average.withFringe);
        setMoney(m_crews.get(), "BaseWithBurden", average.withBurden);
        setMoney(m_crews.get(), "CostPerManhour", average.total);
        SafePost(m_crews.get(), kMsgCrew + 2);
    }
    return average;
}

void TCrewScreen::SelectCrew(int index)
{
    if (index < 0 || index >= LBCrews->count())
        return;
    // Same guard as in SelectLaborer. ShowCrew runs even if the row was already selected, so
    // selecting a crew again refreshes it.
    if (LBCrews->currentRow() != index) {
        m_loading = true;
        LBCrews->setCurrentRow(index);
        m_loading = false;
    }
    ShowCrew();
}

// Rebuilds everything shown about the selected crew from the tables. Methods that change a
// quantity, a laborer or the composition end here instead of patching single cells.
void TCrewScreen::ShowCrew()
{
    QListWidgetItem *item = LBCrews->currentItem();
    if (!item || SafePost(m_crews.get(), kMsgCrew))
        return;
    const QString crew = item->text();
    if (!m_crews->locate(QStringLiteral("Craftcode"), {crew}))
        return;
    // Remembered before the list is cleared, so that a refresh leaves the user on the same member
    // row.
    const int keep = LBComposition->currentRow();
    const std::vector<Member> members = Members(crew);
    m_loading = true;
    LBComposition->clear();
    m_memberUniques.clear();
    // Four rows precede the members, so 3 members make 7 rows, 4 to 6 being theirs. An empty crew
    // keeps one blank member row.
    CrewGrid->SetRowCount(members.empty() ? 5 : int(members.size()) + 4);
    // A row that existed before may still hold the text of the previous crew, and a deleted
    // laborer fills only the first cell, so all member cells are blanked first.
    for (int r = 4; r < CrewGrid->RowCount(); ++r)
        for (int c = 0; c < 6; ++c)
            CrewGrid->SetCell(c, r, QString());
    LaborRates sum;
    double q = 0;
    int row = 4;
    for (const Member &m : members) {
        LaborRates rates;
        QString craft;
        // Stored for deleted laborers too. The vector must have one entry per list row, or a
        // selected row would lead to the wrong member; it also lets the user remove such a
        // leftover.
        m_memberUniques.push_back(m.unique);
        if (FindLaborer(m.craftCode, rates, craft)) {
            LBComposition->addItem(craft);
            CrewGrid->SetCell(0, row, craft);
            CrewGrid->SetCell(1, row, QString::number(m.quantity, 'f', 2));
            CrewGrid->SetCell(2, row, FormatMoneyText(m.quantity * rates.base));
            CrewGrid->SetCell(3, row, FormatMoneyText(m.quantity * rates.withFringe));
            CrewGrid->SetCell(4, row, FormatMoneyText(m.quantity * rates.withBurden));
            CrewGrid->SetCell(5, row, FormatMoneyText(m.quantity * rates.total));
            q += m.quantity;
            sum.base += m.quantity * rates.base;
            sum.withFringe += m.quantity * rates.withFringe;
            sum.withBurden += m.quantity * rates.withBurden;
            sum.total += m.quantity * rates.total;
        } else {
            LBComposition->addItem(QStringLiteral("--LABORER DELETED --"));
            CrewGrid->SetCell(0, row, QStringLiteral("--LABORER DELETED --"));
        }
        ++row;
    }
    CrewGrid->SetCell(1, 1, QString::number(q, 'f', 2));
    const double sums[] = {sum.base, sum.withFringe, sum.withBurden, sum.total};
    // Row 1 shows the cost of the whole crew for one hour, row 2 the same divided by the quantity.
    // Two laborers at 20.00 and one at 26.00 give 66.00 and 22.00; without quantity the average
    // shows as zero instead of dividing by zero.
    for (int c = 0; c < 4; ++c) {
        CrewGrid->SetCell(c + 2, 1, FormatMoneyText(sums[c]));
        CrewGrid->SetCell(c + 2, 2, FormatMoneyText(q > 0 ? sums[c] / q : 0.0));
    }
    // m_crews still stands on the row located above, which RecomputeCrew needs. Done here, merely
    // showing a crew also brings its stored rates up to date.
    RecomputeCrew(crew, nullptr);
    // Released before the selection is restored, so that the composition handler runs and puts
    // m_subcrews on the selected member after the scans moved it.
    m_loading = false;
    // If the remembered row is gone the first one is selected: with row 2 remembered and 2 members
    // left, row 0 is taken.
    if (!m_memberUniques.empty())
        LBComposition->setCurrentRow(keep >= 0 && keep < LBComposition->count() ? keep : 0);
    // Also covers an empty crew, for which no row is selected and the box must be blanked.
    EQuantity->setText(LBComposition->currentRow() >= 0
                           ? QString::number(members[size_t(LBComposition->currentRow())].quantity, 'f', 2)
                           : QString());
}

void TCrewScreen::QuantityChanged()
{
    const int row = LBComposition->currentRow();
    if (m_loading || row < 0 || row >= int(m_memberUniques.size()))
        return;
    Table *s = m_subcrews.get();
    // The member is located anew by its unique number, since the scans in Members move the table.
    if (SafePost(s, kMsgSubcrew) || !s->locate(QStringLiteral("UNIQUE"), {m_memberUniques[size_t(row)]}) ||
        SafeEdit(s, kMsgSubcrew + 1))
        return;
    // A quantity of 0 is stored as it is and keeps the member in the crew; taking it out is left
    // to RemoveOneClick.
    s->fieldByName(QStringLiteral("QUANTITY"))->setAsFloat(num(EQuantity));
    if (!SafePost(s, kMsgSubcrew + 2))
        ShowCrew();
}

void TCrewScreen::AddLaborerClick()
{
    Table *h = m_hourly.get();
    if (SafePost(h, kMsgLaborer) || SafeAppend(h, kMsgLaborer + 3))
        return;
    h->fieldByName(QStringLiteral("Craft"))->setAsString(QStringLiteral("Untitled Laborer"));
    h->fieldByName(QStringLiteral("Residential"))->setAsBoolean(false);
    if (SafePost(h, kMsgLaborer + 4))
        return;
    // The code is not set here, so it is read from the row after posting. It is added together
    // with the list item, because SelectLaborer checks the new index against m_laborCodes.
    m_laborCodes.push_back(h->fieldByName(QStringLiteral("LaborCode"))->asInteger());
    LBLaborers->addItem(QStringLiteral("Untitled Laborer"));
    SelectLaborer(LBLaborers->count() - 1);
}

void TCrewScreen::AddCrewClick()
{
    QString code;
    QString prompt = QStringLiteral("Enter Crew Name (8 Chars - Must Be Unique):");
    for (;;) {
        // The locate calls of earlier rounds may have left m_crews on another crew. On cancel
        // ShowCrew puts it back on the selected one.
        if (!orv::Messages().inputQuery(QStringLiteral("Create New Crew"), prompt, code)) {
            ShowCrew();
            return;
        }
        // Cut before the check, so that what is tested is what gets stored: "FRAMING-A" and
        // "FRAMING-B" both become "FRAMING-", and the second is refused.
        code = code.left(8);
        // Line items refer to a crew by its code: an empty code is asked again.
        if (code.trimmed().isEmpty())
            prompt = QStringLiteral("Enter Crew Name (8 Chars - Must Be Unique):");
        else if (m_crews->locate(QStringLiteral("Craftcode"), {code}))
            prompt = QStringLiteral("Crew Already Exists, Enter Another Name:");
        else
            break;
    }
    Table *c = m_crews.get();
    if (SafePost(c, kMsgCrew) || SafeAppend(c, kMsgCrew + 3))
        return;
    c->fieldByName(QStringLiteral("Craftcode"))->setAsString(code);
    // A new crew starts at zero. RecomputeCrew leaves rates alone while there is no quantity, so
    // these values stay until the first laborer is added.
    for (const char *rate : {"CostPerManhour", "BaseCost", "BaseWithFringe", "BaseWithBurden"})
        setMoney(c, rate, 0);
    if (SafePost(c, kMsgCrew + 4))
        return;
    LBCrews->addItem(code);
    SelectCrew(LBCrews->count() - 1);
}

void TCrewScreen::AddOneClick()
{
    QListWidgetItem *crewItem = LBCrews->currentItem();
    const int laborer = LBLaborers->currentRow();
    if (!crewItem || laborer < 0)
        return;
    const QString crew = crewItem->text();
    const int code = m_laborCodes[size_t(laborer)];
    Table *s = m_subcrews.get();
    if (SafePost(s, kMsgSubcrew))
        return;
    // Looks for a member with the selected laborer. If several rows have it, the last one is
    // counted up; if none has, keep stays -1 and a row is appended.
    int keep = -1;
    const std::vector<Member> members = Members(crew);
    for (size_t i = 0; i < members.size(); ++i)
        if (members[i].craftCode == code)
            keep = int(i);
    if (keep >= 0) {
        if (!s->locate(QStringLiteral("UNIQUE"), {members[size_t(keep)].unique}) || SafeEdit(s, kMsgSubcrew + 3))
            return;
        s->fieldByName(QStringLiteral("QUANTITY"))->setAsFloat(members[size_t(keep)].quantity + 1);
    } else {
        if (SafeAppend(s, kMsgSubcrew + 4))
            return;
        s->fieldByName(QStringLiteral("CREWCODE"))->setAsString(crew);
        s->fieldByName(QStringLiteral("CRAFTCODE"))->setAsInteger(code);
        s->fieldByName(QStringLiteral("QUANTITY"))->setAsFloat(1);
        // The index just past the old members, where the appended row is selected below.
        keep = int(members.size());
    }
    if (SafePost(s, kMsgSubcrew + 5))
        return;
    m_loading = true;
    // The old selection is dropped so that ShowCrew does not carry it over. The first ShowCrew
    // puts the new member into the list, which setCurrentRow needs; the second refreshes with that
    // row selected.
    LBComposition->setCurrentRow(-1);
    m_loading = false;
    ShowCrew();
    LBComposition->setCurrentRow(keep);
    ShowCrew();
}

void TCrewScreen::RemoveOneClick()
{
    // Works on the row selected in the composition, not on the laborer list. The member is found
    // by its unique number, so one whose laborer was deleted can be removed as well.
    const int row = LBComposition->currentRow();
    if (row < 0 || row >= int(m_memberUniques.size()))
        return;
    Table *s = m_subcrews.get();
    if (SafePost(s, kMsgSubcrew) || !s->locate(QStringLiteral("UNIQUE"), {m_memberUniques[size_t(row)]}))
        return;
    const double quantity = s->fieldByName(QStringLiteral("QUANTITY"))->asFloat();
    // At 1 or less the whole row goes, so no member ends at zero or below this way: 2.5 becomes
    // 1.5, then 0.5, and the next click deletes it.
    if (quantity > 1) {
        if (SafeEdit(s, kMsgSubcrew + 6))
            return;
        s->fieldByName(QStringLiteral("QUANTITY"))->setAsFloat(quantity - 1);
        if (SafePost(s, kMsgSubcrew + 7))
            return;
    } else {
        if (SafeDelete(s, kMsgSubcrew + 8))
            return;
        m_loading = true;
        // The selected member no longer exists; without a remembered row ShowCrew falls back to
        // the first one.
        LBComposition->setCurrentRow(-1);
        m_loading = false;
    }
    ShowCrew();
}

void TCrewScreen::DeleteCrewClick()
{
    QListWidgetItem *item = LBCrews->currentItem();
    if (!item)
        return;
    const QString crew = item->text();
    if (orv::Messages().messageDlg(QStringLiteral("Delete [") + crew + QStringLiteral("] ?\n") +
                                       QStringLiteral("Any Line Item Using It Will Have a 0.00 Labor Unit Cost."),
                                   orv::MsgDlgType::Confirmation, orv::mbYes | orv::mbNo) != orv::mrYes)
        return;
    if (SafePost(m_crews.get(), kMsgCrew) || !m_crews->locate(QStringLiteral("Craftcode"), {crew}) ||
        SafeDelete(m_crews.get(), kMsgCrew + 5))
        return;
    // Members has collected its copies before the first delete, so the loop does not walk a table
    // while rows vanish from it. Each member is located again for its own delete.
    for (const Member &m : Members(crew))
        if (!m_subcrews->locate(QStringLiteral("UNIQUE"), {m.unique}) || SafeDelete(m_subcrews.get(), kMsgSubcrew + 9))
            return;
    m_loading = true;
    // takeItem hands the item over to the caller, so it has to be deleted here. crew is a copy of
    // its text and stays valid.
    delete LBCrews->takeItem(LBCrews->row(item));
    LBComposition->clear();
    m_memberUniques.clear();
    m_loading = false;
    // SelectCrew loads whichever crew the list moved to, or the first if the list has no current
    // row.
    if (LBCrews->count() > 0)
        SelectCrew(std::max(0, LBCrews->currentRow()));
}

void TCrewScreen::DeleteLaborerClick()
{
    const int row = LBLaborers->currentRow();
    if (row < 0)
        return;
    if (orv::Messages().messageDlg(QStringLiteral("Delete [") + LBLaborers->item(row)->text() + QStringLiteral("] ?\n") +
                                       QStringLiteral("Any Crew Using It Will Change."),
                                   orv::MsgDlgType::Confirmation, orv::mbYes | orv::mbNo) != orv::mrYes)
        return;
    Table *h = m_hourly.get();
    if (SafePost(h, kMsgLaborer) || !h->locate(QStringLiteral("LaborCode"), {m_laborCodes[size_t(row)]}) ||
        SafeDelete(h, kMsgLaborer + 5))
        return;
    // Crews with this laborer keep their composition rows but must be averaged without it;
    // CloseTables does that for the crews not shown.
    m_ratesChanged = true;
    m_loading = true;
    delete LBLaborers->takeItem(row);
    // Must drop the same row as the list, or every later laborer would be found under its
    // neighbour's code.
    m_laborCodes.erase(m_laborCodes.begin() + row);
    m_loading = false;
    // Stays at the same position, or moves up when the last row was deleted: removing row 4 of
    // rows 0 to 4 selects row 3.
    if (LBLaborers->count() > 0)
        SelectLaborer(std::max(0, std::min(row, LBLaborers->count() - 1)));
    ShowCrew();
}

// Reached from closeEvent, from EditCrews and from the destructor, whichever comes first; m_closed
// makes the later calls do nothing.
void TCrewScreen::CloseTables()
{
    if (m_closed)
        return;
    m_closed = true;
    // Open edits are posted before the recomputation, which reads laborers and members from these
    // tables.
    for (Table *t : {m_hourly.get(), m_crews.get(), m_subcrews.get()})
        if (t->active())
            SafePost(t, kMsgClose);
    // A changed laborer changes every crew it works in, shown or not.
    if (m_ratesChanged && m_crews->active()) {
        // RecomputeCrew writes to the current row, so the walk itself places the table for it. It
        // changes rates only, never the Craftcode, and moves m_subcrews rather than m_crews. All
        // three tables must still be open here.
        for (m_crews->first(); !m_crews->eof(); m_crews->next())
            RecomputeCrew(field(m_crews.get(), "Craftcode"), nullptr);
    }
    for (Table *t : {m_subcrews.get(), m_crews.get(), m_hourly.get()})
        SafeClose(t, kMsgClose);
}

// ---- the crew listing ----

namespace {

struct ListedLaborer {
    QString craft;
    LaborRates rates;
};

// The crew code is not kept here, since the members are grouped under it in m_members.
struct ListedMember {
    int craftCode;
    double quantity;
};

// Reads the three tables of the GMT and prints every crew in key order: its heading, a
// row per composition row and its stored rates.
class CrewListing : public ReportCanvas::PageListener {
public:
    CrewListing(const QString &gmtFolder, const QString &databaseLine) : m_folder(gmtFolder), m_databaseLine(databaseLine) {}

    void header(ReportCanvas &r) { PrintListingPageHeader(r, QStringLiteral(" Labor Crew Listing"), m_databaseLine); }
    // Below the header two lines are left free.
    void pageStarted(ReportCanvas &r) override
    {
        r.newLine();
        r.newLine();
    }

    void print(ReportCanvas &r)
    {
        // load must come first, as it fills the crews and members printed below, and defineTabs
        // must run before font restores one of its tab sets.
        load();
        defineTabs(r);
        for (const Crew &crew : m_crews) {
            const std::vector<ListedMember> &members = m_members[crew.code];
            font(r, 1, 10);
            // Keeps a crew together: it needs its heading, one line per member and the rates line,
            // so 5 members need 7 lines. The heading font is set beforehand so that the lines are
            // counted with it.
            if (r.linesLeft() < int(members.size()) + 2)
                r.newPage();
            heading(r, crew.code);
            for (const ListedMember &m : members) {
                font(r, 2, 8);
                // Reached by a crew too long for the space left even so. The continued heading
                // switches to its own tabs and size, so those of the member rows must be restored
                // after it.
                if (r.linesLeft() < 1) {
                    r.newPage();
                    heading(r, crew.code + QStringLiteral(" - continued..."));
                    font(r, 2, 8);
                }
                const auto laborer = m_laborers.find(m.craftCode);
                // Fills all six cells of the row, the empty ones too, so that its boxes are drawn
                // like those of the other rows.
                if (laborer == m_laborers.end()) {
                    r.printTab(QString());
                    r.printTab(QStringLiteral("Laborer Not Found"));
                    for (int i = 0; i < 4; ++i)
                        r.printTab(QString());
                } else {
                    const LaborRates &rates = laborer->second.rates;
                    r.printTab(QString::number(m.quantity, 'f', 2));
                    r.printTab(laborer->second.craft);
                    for (double rate : {rates.base, rates.withFringe, rates.withBurden, rates.total})
                        r.printTab(FormatMoneyText(RoundPlaces(m.quantity * rate, 2)));
                }
                r.newLine();
            }
            font(r, 3, 8);
            r.printTab(crew.code + QStringLiteral(" Crew Rates"));
            for (double rate : {crew.rates.base, crew.rates.withFringe, crew.rates.withBurden, crew.rates.total})
                r.printTab(FormatMoneyText(rate));
            // The first ends the rates row, the other two leave space before the next crew.
            for (int i = 0; i < 3; ++i)
                r.newLine();
        }
    }

private:
    struct Crew {
        QString code;
        LaborRates rates;
    };

    // Copies the posted rows into memory through tables of its own, so the cursors of the dialog's
    // tables stay where they are and these tables are closed again before the first line is
    // printed.
    void load()
    {
        Table hourly(m_folder, QStringLiteral("Hourly.db")), crews(m_folder, QStringLiteral("Crews.db")),
            subcrews(m_folder, QStringLiteral("Subcrews.db"));
        for (Table *t : {&hourly, &crews, &subcrews})
            if (SafeOpen(t, kMsgPrint + 1))
                orv::SilentAbort();
        SafeCloseScope closeHourly(&hourly), closeCrews(&crews), closeSubcrews(&subcrews);
        // Keyed by LaborCode, so that print can find the laborer of a member directly.
        for (hourly.first(); !hourly.eof(); hourly.next())
            m_laborers[hourly.fieldByName(QStringLiteral("LaborCode"))->asInteger()] = {
                field(&hourly, "Craft"),
                {money(&hourly, "Base"), money(&hourly, "HourlyWithFringe"), money(&hourly, "HourlyWithBurden"),
                 money(&hourly, "TotalHourly")}};
        for (crews.first(); !crews.eof(); crews.next())
            m_crews.push_back({field(&crews, "Craftcode"),
                               {money(&crews, "BaseCost"), money(&crews, "BaseWithFringe"),
                                money(&crews, "BaseWithBurden"), money(&crews, "CostPerManhour")}});
        // Members keep their table order within a crew. Rows whose code belongs to no crew are
        // collected too but never printed, as print goes by m_crews.
        for (subcrews.first(); !subcrews.eof(); subcrews.next())
            m_members[field(&subcrews, "CREWCODE")].push_back(
                {subcrews.fieldByName(QStringLiteral("CRAFTCODE"))->asInteger(), money(&subcrews, "QUANTITY")});
    }

    // Saves three tab sets: 1 for headings, 2 for members, 3 for the crew rates. Each fills the
    // printable width w, so the four rate columns line up: w - 4.4 plus 4 * 1.1 in sets 1 and 3,
    // and 0.6 + (w - 5) plus 4 * 1.1 in set 2.
    static void defineTabs(ReportCanvas &r)
    {
        using namespace orv::report;
        const double left = r.leftMargin(), w = r.pageWidth() - r.leftMargin() - r.rightMargin();
        constexpr double kAfter = ReportCanvas::kAfterPrevious;
        r.clearTabs();
        r.setTab(left, Justify::Left, w - 4.4, 2, BoxBottom);
        for (int i = 0; i < 4; ++i)
            r.setTab(kAfter, Justify::Center, 1.1, 2, BoxAll, 20);
        r.saveTabs(1);
        r.clearTabs();
        r.setTab(left, Justify::Right, 0.6, 2, BoxLeft);
        r.setTab(kAfter, Justify::Left, w - 5, 2, BoxRight);
        for (int i = 0; i < 4; ++i)
            r.setTab(kAfter, Justify::Right, 1.1, 2, BoxLeft | BoxRight);
        r.saveTabs(2);
        r.clearTabs();
        r.setTab(left, Justify::Right, w - 4.4, 2, BoxTop);
        for (int i = 0; i < 4; ++i)
            r.setTab(kAfter, Justify::Right, 1.1, 2, BoxAll);
        r.saveTabs(3);
    }

    // Switches tab set and text size together, as each kind of row has its own pair. adjustLine
    // comes last because it has to see the new size.
    static void font(ReportCanvas &r, int tabs, double size)
    {
        r.restoreTabs(tabs);
        r.setFontName(QStringLiteral("Arial"));
        r.setFontSize(size);
        r.adjustLine();
    }

    // Prints five texts for the five cells of tab set 1. It leaves that set active, so the caller
    // must choose its own before printing a row.
    static void heading(ReportCanvas &r, const QString &caption)
    {
        font(r, 1, 10);
        for (const QString &text : {caption, QStringLiteral("Base"), QStringLiteral("Base+Fringe"),
                                    QStringLiteral("Base+Burden"), QStringLiteral("Total Hourly")})
            r.printTab(text);
        r.newLine();
    }

    QString m_folder, m_databaseLine;
    std::unordered_map<int, ListedLaborer> m_laborers;
    std::vector<Crew> m_crews;
    std::map<QString, std::vector<ListedMember>> m_members;
};

} // namespace

void TCrewScreen::PrintBtnClick()
{
    // The listing reads the tables through separate objects, so edits still open here have to be
    // posted first or they would be absent from the print.
    for (Table *t : {m_crews.get(), m_subcrews.get(), m_hourly.get()})
        if (t->active() && SafePost(t, kMsgPrint))
            return;
    // Shared by both callbacks and this method, while the page listener is registered as a bare
    // pointer and does not keep the object alive.
    auto listing = std::make_shared<CrewListing>(
        m_gmtFolder, QStringLiteral("Database: ") + DatabaseName + QStringLiteral("  GMT: ") + GMTName);
    ReportCanvas &report = ReportSystem1->Report;
    report.onPrintHeader = [listing](ReportCanvas &r) { listing->header(r); };
    report.onPrint = [listing](ReportCanvas &r) { listing->print(r); };
    report.addPageListener(listing.get());
    // ReportSystem1 lives as long as the dialog, so the callbacks and the pointer must be taken
    // out again even if printing ends with an exception. Being declared after listing, detach is
    // destroyed before it and removes a pointer that is still valid.
    struct Detach {
        ReportCanvas &report;
        ReportCanvas::PageListener *listener;
        ~Detach()
        {
            report.removePageListener(listener);
            report.onPrint = nullptr;
            report.onPrintHeader = nullptr;
        }
    } detach{report, listing.get()};
    orv::Quietly([this] { ReportSystem1->ExecuteForUser(CurrentUserName, CurrentUserID); });
}

void TCrewScreen::closeEvent(QCloseEvent *event)
{
    // The tables are posted and closed while the dialog and its widgets still exist, before the
    // base class handles the event.
    CloseTables();
    QDialog::closeEvent(event);
}

void EditCrews(QWidget *owner)
{
    // Nothing is opened unless a database was picked and the registry has one selected; GetGMTDir
    // below depends on that selection.
    if (!PickEstimateDatabase() || !DBRegistry || !DBRegistry->Selected)
        return;
    ClearLoadedDb();
    TCrewScreen screen(owner, DBRegistry->GetGMTDir());
    orv::controls::ShowModal(screen);
    // Ends the table work as soon as the dialog is left, however it was closed; if closeEvent has
    // done it already, this call has no effect.
    screen.CloseTables();
}
