/*
 * Runs the risk dialog: a building description, three valuation lines and the co-insurance result,
 * all edited directly on the current row of EstimateTable. The constructor puts that row into edit
 * and opens value.db for the valuation lists; FormClose posts the row and closes value.db, so the
 * row stays in edit while the dialog is up. Figures changed on a valuation line go to its numbered
 * fields and then through ShowValuation, which recalculates the row, redraws the co-insurance
 * status and refills the amounts. ComputeCoinsuranceStatus and ValuationSquareFeet work on plain
 * values, without touching the screen or a table.
 */
#include "estimatesettings/Risk.h"

#include "estimate/ClaimFigures.h"
#include "estimate/DepreciationRules.h"
#include "estimate/EstimatingEnvironment.h"
#include "estimatesettings/ScreenSupport.h"
#include "foundation/ClaimRecords.h"
#include "foundation/Formatting.h"
#include "foundation/HelpTopics.h"
#include "foundation/SafeOps.h"
#include "foundation/UserPrefs.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataSource.h"
#include "platform/dataui/FieldLink.h"
#include "platform/db/Table.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

#include <cmath>

using orv::dataui::FieldLink;
using orv::db::Table;

namespace {
constexpr int kMsgId = 999;

// Switches one entry box between typing and display. A locked box also leaves the tab order, so
// the keyboard skips it.
void setEntry(QWidget *w, bool writable)
{
    if (auto *e = qobject_cast<QLineEdit *>(w))
        e->setReadOnly(!writable);
    // The cost boxes are created without a field link, so finding none here is normal and only the
    // box itself is switched.
    if (auto *link = w->findChild<FieldLink *>())
        link->setReadOnly(!writable);
    PaintEntryBox(w, writable);
    w->setFocusPolicy(writable ? Qt::StrongFocus : Qt::NoFocus);
}

QString money(double value)
{
    return FormatMoneyText(value);
}
} // namespace

// A text's position plus one is the number shown beside it in the drop-down, so inserting an entry
// in the middle renumbers those after it.
const QStringList TPFRisk::kTypesOfRisk = {"Residential", "Commercial", "Industrial", "Agricultural", "Mobile Home"};
const QStringList TPFRisk::kFoundations = {"Concrete Slab", "Masonry Wall", "Pier and Beam", "Pilings"};
const QStringList TPFRisk::kRoofs = {"Shingle", "Wood Shingle/Shake", "Built-up", "Metal",
                                     "Tile",    "Concrete",           "Elastomeric", "Foam"};
const QStringList TPFRisk::kExteriorWalls = {"Pre-cast Concrete",   "Poured Concrete",    "Concrete Block",
                                             "Steel and/or Glass", "Brick and/or Stone", "Wood Frame"};
const QStringList TPFRisk::kInteriorWalls = {"Wood Studs", "Metal Studs", "Concrete Block", "Pre-cast Concrete",
                                             "Poured Concrete"};
const QStringList TPFRisk::kBasements = {"None", "Finished", "Unfinished"};
const QStringList TPFRisk::kElevations = {"Non-Elevated", "Elevated"};

// Compares the coverage limit with the required share of the risk value. A risk value of 200,000
// at 80 percent requires 160,000; a limit of 120,000 then falls short and gives a penalty of 1 -
// 120,000 / 160,000, or 25 percent.
CoinsuranceStatus ComputeCoinsuranceStatus(bool hasCoverage, double coverageLimit, double riskValue,
                                           double coinsurancePercent, bool rcClause, bool forced)
{
    CoinsuranceStatus s;
    // Without coverage there is nothing to compare, so fixed texts are returned and neither amount
    // is worked out.
    if (!hasCoverage) {
        s.carriedText = QStringLiteral("No Coverage");
        s.requiredText = QStringLiteral("Not Applicable");
        s.status = QStringLiteral("Not Applicable");
        s.penalty = QStringLiteral("No Penalty");
        return s;
    }
    s.carried = coverageLimit;
    // Rounded to cents before the comparison, so a limit equal to the displayed requirement counts
    // as enough.
    s.required = RoundPlaces(riskValue * coinsurancePercent / 100, 2);
    s.carriedText = money(s.carried);
    s.requiredText = money(s.required);
    // The order of the tests decides the wording. Without the clause only the force flag matters,
    // marked with two asterisks. With it, a requirement that is really met wins over the flag, so
    // the single asterisk appears only when the flag made the difference. A requirement of zero,
    // as with a risk value not yet entered, cannot qualify by itself and reads "Undetermined".
    if (!rcClause)
        s.status = forced ? QStringLiteral("Risk Qualifies**") : QStringLiteral("Not Applicable");
    else if (s.required <= s.carried && s.required > 0)
        s.status = QStringLiteral("Risk Qualifies");
    else if (forced)
        s.status = QStringLiteral("Risk Qualifies*");
    else
        s.status = s.required > 0 ? QStringLiteral("Risk Does Not Qualify") : QStringLiteral("Undetermined");
    // A zero requirement is given -1 instead of being divided by, which ends as "No Penalty". A
    // limit above the requirement also makes this negative and ends the same way.
    const double p = s.required != 0 ? 1 - s.carried / s.required : -1;
    s.penalty = p > 0 ? FloatToText(1, 2, p * 100) + QStringLiteral(" %") : QStringLiteral("No Penalty");
    return s;
}

// Decides whether a stored area covers the whole building or one unit, by checking it against
// total cost divided by cost per square foot. With a cost of 150,000 at 100 per foot the derived
// area is 1,500: a stored 1,500 is returned as it is, while a stored 750 with 2 units is returned
// as 1,500.
double ValuationSquareFeet(double totalCost, double costPerSquareFoot, double area, double units)
{
    const double derived = costPerSquareFoot > 0 ? totalCost / costPerSquareFoot : 0;
    // The difference must be under 3 square feet, which absorbs rounding in the stored costs. The
    // plain area is tried first, so it wins when both readings fit.
    if (std::fabs(area - derived) < 3)
        return area;
    if (std::fabs(area * units - derived) < 3)
        return area * units;
    // Neither reading matches the costs, so the stored area is kept rather than replaced by the
    // derived one.
    return area;
}

// The number in the middle is ignored; the dialog works on whichever estimate row is current.
TPFRisk *TPFRisk::CreateForCover(QWidget *owner, int, const QString &claimFolder)
{
    return new TPFRisk(owner, claimFolder);
}

// Gives the combo a two-column drop-down, a number counted from 1 and the text. `lastIndex` is the
// last position filled, counted from 0, so callers wanting the full list pass its size less one.
void TPFRisk::FillChoiceCombo(QComboBox *combo, const QStringList &texts, int lastIndex)
{
    combo->clear();
    auto *model = new QStandardItemModel(int(texts.size()), 2, combo);
    for (int i = 0; i < texts.size() && i <= lastIndex; ++i) {
        model->setItem(i, 0, new QStandardItem(QString::number(i + 1)));
        model->setItem(i, 1, new QStandardItem(texts[i]));
    }
    combo->setModel(model);
    // The text column is the one the closed combo shows and matches against; the number is visible
    // only in the open list.
    combo->setModelColumn(1);
    auto *view = new QTreeView(combo);
    view->setHeaderHidden(true);
    view->setRootIsDecorated(false);
    view->setItemsExpandable(false);
    combo->setView(view);
    view->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
}

TPFRisk::TPFRisk(QWidget *owner, const QString &claimFolder) : TFormDialog(owner), m_claimFolder(claimFolder)
{
    setObjectName(QStringLiteral("TPFRisk"));
    setWindowTitle(QStringLiteral("Risk Information"));
    m_source = new orv::dataui::DataSource(this);
    m_source->setObjectName(QStringLiteral("EstimateSource"));
    // The linked controls do not open the row for editing by themselves, which is why the
    // constructor does so explicitly further down.
    m_source->setAutoEdit(false);
    auto *page = new QVBoxLayout(this);

    auto named = [](QWidget *w, const QString &name) {
        w->setObjectName(name);
        return w;
    };
    // Boxes made here are linked to an estimate field, and leaving one runs the whole valuation
    // again, even for boxes such as Rooms or Age.
    auto edit = [&](const QString &name, const char *field) {
        auto *e = new QLineEdit(this);
        named(e, name);
        FieldLink *link = orv::dataui::linkLineEdit(e, m_source, QLatin1String(field));
        connect(link, &FieldLink::exited, this, &TPFRisk::EMainSQFTExit);
        return e;
    };
    // With `typed` false the combo has no line edit, so code reaching for lineEdit() must expect
    // null.
    auto choice = [&](const QString &name, const char *field, bool typed) {
        auto *c = new QComboBox(this);
        named(c, name);
        c->setEditable(typed);
        orv::dataui::linkComboBox(c, m_source, QLatin1String(field));
        return c;
    };

    // The upper part.
    auto *upper = new QGridLayout;
    CBTypeOfRisk = choice(QStringLiteral("CBTypeOfRisk"), "TypeOfRisk", true);
    CBFoundation = choice(QStringLiteral("CBFoundation"), "Foundation", true);
    CBRoof = choice(QStringLiteral("CBRoof"), "Roof", true);
    CBExteriorWall = choice(QStringLiteral("CBExteriorWall"), "ExteriorWall", true);
    CBInteriorWall = choice(QStringLiteral("CBInteriorWall"), "InteriorWall", true);
    CBBasement = choice(QStringLiteral("CBBasement"), "Basement", true);
    CBElevated = choice(QStringLiteral("CBElevated"), "Elevated", false);
    LBasement = new QLabel(QStringLiteral("Basement"), this);
    LElevated = new QLabel(QStringLiteral("Elevated"), this);
    int row = 0;
    for (auto [caption, combo] :
         {std::pair<const char *, QComboBox *>{"Type of Risk", CBTypeOfRisk}, {"Type of Foundation", CBFoundation},
          {"Type of Roof", CBRoof}, {"Exterior Wall Construction", CBExteriorWall},
          {"Interior Wall Construction", CBInteriorWall}}) {
        upper->addWidget(new QLabel(QLatin1String(caption), this), row, 0);
        upper->addWidget(combo, row++, 1);
    }
    upper->addWidget(LBasement, row, 0);
    upper->addWidget(CBBasement, row++, 1);
    upper->addWidget(LElevated, row, 0);
    upper->addWidget(CBElevated, row++, 1);
    EStories = edit(QStringLiteral("EStories"), "Stories");
    ERooms = edit(QStringLiteral("ERooms"), "Rooms");
    EBaths = edit(QStringLiteral("EBaths"), "Baths");
    EAge = edit(QStringLiteral("EAge"), "Age");
    EEconAge = edit(QStringLiteral("EEconAge"), "EconomicAge");
    ERoofAge = edit(QStringLiteral("ERoofAge"), "RoofAge");
    // The second pair of columns starts again at the top row, beside the combos.
    row = 0;
    for (auto [caption, e] : {std::pair<const char *, QLineEdit *>{"Levels", EStories}, {"Rooms", ERooms},
                              {"Baths", EBaths}, {"Age", EAge}, {"Econ. Age", EEconAge}, {"Roof Age", ERoofAge}}) {
        upper->addWidget(new QLabel(QLatin1String(caption), this), row, 2);
        upper->addWidget(e, row++, 3);
    }
    page->addLayout(upper);

    // The valuation lines.
    auto *lines = new QGridLayout;
    const char *titles[] = {"Description", "SQFT", "Cost Per SF", "RCV", "DEP", "ACV", ""};
    for (int c = 0; c < 7; ++c)
        lines->addWidget(new QLabel(QLatin1String(titles[c]), this), 0, c);
    const char *listNames[] = {"LUMain", "LUAPS1", "LUAPS2"};
    for (int n = 0; n < 3; ++n) {
        const QString k = QString::number(n + 1);
        LUValue[n] = new QComboBox(this);
        named(LUValue[n], QLatin1String(listNames[n]));
        LUValue[n]->setEditable(true);
        // Typed text must not become a list entry, because entries carry the key of a value.db row
        // and typed text has none.
        LUValue[n]->setInsertPolicy(QComboBox::NoInsert);
        ESQFT[n] = edit(QStringLiteral("ESQFT") + k, n == 0 ? "VSQFT1" : n == 1 ? "VSQFT2" : "VSQFT3");
        ESQFT[n]->setMaxLength(12);
        // Not linked to VCost, because the box shows the cost with a dollar sign and six decimals.
        // Code that changes the field must therefore refresh the box itself, and CostExit carries
        // typed text back.
        evcost[n] = new QLineEdit(this);
        named(evcost[n], QStringLiteral("evcost") + k);
        EDep[n] = edit(QStringLiteral("EDep") + k, n == 0 ? "VDep1" : n == 1 ? "VDep2" : "VDep3");
        LRCV[n] = new QLabel(this);
        named(LRCV[n], QStringLiteral("LRCV") + k);
        LACV[n] = new QLabel(this);
        named(LACV[n], QStringLiteral("LACV") + k);
        SBClear[n] = new QPushButton(QStringLiteral("Clear"), this);
        named(SBClear[n], QStringLiteral("SpeedButton") + k);
        int c = 0;
        // This order has to match the column titles above, as the widgets are placed by counting.
        for (QWidget *w : std::initializer_list<QWidget *>{LUValue[n], ESQFT[n], evcost[n], LRCV[n], EDep[n], LACV[n],
                                                           SBClear[n]})
            lines->addWidget(w, n + 1, c++);
        // `activated` fires only when the user picks an entry, so setting the text or index from
        // code does not overwrite the line.
        connect(LUValue[n], &QComboBox::activated, this, [this, n](int index) { ValuationCloseUp(n, index); });
        // Typed text that matches no entry turns the line into a user line. The match is exact,
        // including case; an empty box is left alone, since emptying a line is the job of its
        // Clear button.
        connect(LUValue[n]->lineEdit(), &QLineEdit::editingFinished, this, [this, n] {
            const QString text = LUValue[n]->currentText();
            if (!text.isEmpty() && LUValue[n]->findText(text) < 0)
                ValuationNotInList(n, text);
        });
        connect(evcost[n], &QLineEdit::editingFinished, this, [this, n] { CostExit(n); });
        connect(SBClear[n], &QPushButton::clicked, this, [this, n] { ClearLine(n); });
    }
    LVRCV = new QLabel(this);
    named(LVRCV, QStringLiteral("LVRCV"));
    LValTotal = new QLabel(this);
    named(LValTotal, QStringLiteral("LValTotal"));
    orv::dataui::linkLabel(LVRCV, m_source, QStringLiteral("VRCV"));
    lines->addWidget(new QLabel(QStringLiteral("Risk RC Value:"), this), 4, 2);
    lines->addWidget(LVRCV, 4, 3);
    lines->addWidget(new QLabel(QStringLiteral("Building Valuation Total:"), this), 5, 2);
    lines->addWidget(LValTotal, 5, 3);
    page->addLayout(lines);

    // The co-insurance part.
    GBCoinsurance = new QGroupBox(QStringLiteral("Replacement Cost / Co-Insurance Calculation"), this);
    named(GBCoinsurance, QStringLiteral("GBCoinsurance"));
    auto *co = new QGridLayout(GBCoinsurance);
    ECI = new QLineEdit(this);
    named(ECI, QStringLiteral("ECI"));
    connect(orv::dataui::linkLineEdit(ECI, m_source, QStringLiteral("Coinsurance")), &FieldLink::exited, this,
            &TPFRisk::ECIExit);
    EForce = new QCheckBox(QStringLiteral("Force Qualify RCC"), this);
    named(EForce, QStringLiteral("EForce"));
    orv::dataui::linkCheckBox(EForce, m_source, QStringLiteral("ForceRCC"));
    CBExclST = new QCheckBox(QStringLiteral("Exclude Sales Tax on Non-recoverable "), this);
    named(CBExclST, QStringLiteral("CBExclST"));
    orv::dataui::linkCheckBox(CBExclST, m_source, QStringLiteral("ExclSTNRDep"));
    CBExclOP = new QCheckBox(QStringLiteral("Exclude O && P on Non-recoverable "), this);
    named(CBExclOP, QStringLiteral("CBExclOP"));
    orv::dataui::linkCheckBox(CBExclOP, m_source, QStringLiteral("ExclOPNRDep"));
    // `clicked` reacts to the user only, so loading the field values into the boxes does not
    // trigger it.
    for (QCheckBox *b : {EForce, CBExclST, CBExclOP})
        connect(b, &QCheckBox::clicked, this, &TPFRisk::EForceClick);
    CBConTotLoss = new QCheckBox(QStringLiteral("Constructive Total Loss"), this);
    named(CBConTotLoss, QStringLiteral("CBConTotLoss"));
    LCarried = new QLabel(this);
    named(LCarried, QStringLiteral("LCarried"));
    LRequired = new QLabel(this);
    named(LRequired, QStringLiteral("LRequired"));
    LStatus = new QLabel(this);
    named(LStatus, QStringLiteral("LStatus"));
    LPenalty = new QLabel(this);
    named(LPenalty, QStringLiteral("LPenalty"));
    co->addWidget(new QLabel(QStringLiteral("RC/Co-Ins %:"), this), 0, 0);
    co->addWidget(ECI, 0, 1);
    co->addWidget(EForce, 1, 0, 1, 2);
    co->addWidget(new QLabel(QStringLiteral("Coverage Carried:"), this), 0, 2);
    co->addWidget(LCarried, 0, 3);
    co->addWidget(new QLabel(QStringLiteral("Coverage Required:"), this), 1, 2);
    co->addWidget(LRequired, 1, 3);
    co->addWidget(new QLabel(QStringLiteral("V-2-A Status:"), this), 2, 2);
    co->addWidget(LStatus, 2, 3);
    co->addWidget(new QLabel(QStringLiteral("Co-Ins. Penalty:"), this), 3, 2);
    co->addWidget(LPenalty, 3, 3);
    co->addWidget(CBExclST, 2, 0);
    co->addWidget(new QLabel(QStringLiteral("Depreciation from RCV Total"), this), 2, 1);
    co->addWidget(CBExclOP, 3, 0);
    co->addWidget(new QLabel(QStringLiteral("Depreciation from RCV Total"), this), 3, 1);
    co->addWidget(CBConTotLoss, 4, 0, 1, 2);
    page->addWidget(GBCoinsurance);

    auto *buttons = new QHBoxLayout;
    BBDone = new QPushButton(QStringLiteral("Done"), this);
    named(BBDone, QStringLiteral("BBDone"));
    BBDone->setToolTip(QStringLiteral("Accept Infomation and Close Dialog"));
    c1 = new QPushButton(QStringLiteral("Help"), this);
    named(c1, QStringLiteral("c1"));
    c1->setToolTip(QStringLiteral("Help On Risk Information"));
    buttons->addStretch(1);
    buttons->addWidget(BBDone);
    buttons->addWidget(c1);
    page->addLayout(buttons);
    connect(BBDone, &QPushButton::clicked, this, [this] { done(orv::mrOk); });

    // FormCreate, then the creation steps.
    FillChoiceCombo(CBTypeOfRisk, kTypesOfRisk, int(kTypesOfRisk.size()) - 1);
    FillChoiceCombo(CBFoundation, kFoundations, int(kFoundations.size()) - 1);
    FillChoiceCombo(CBRoof, kRoofs, int(kRoofs.size()) - 1);
    FillChoiceCombo(CBExteriorWall, kExteriorWalls, int(kExteriorWalls.size()) - 1);
    FillChoiceCombo(CBInteriorWall, kInteriorWalls, int(kInteriorWalls.size()) - 1);
    FillChoiceCombo(CBBasement, kBasements, int(kBasements.size()) - 1);
    FillChoiceCombo(CBElevated, kElevations, int(kElevations.size()) - 1);
    double deductible = 0;
    // Must come before ShowValuation, which passes the coverage and limit on to the status. The
    // deductible is required by the call but not used here.
    GetCurrentCoverageTerms(HasCoverage, CoverageLimit, deductible);
    m_source->setDataSet(EstimateTable);
    // From here on the row is in edit, which the field writes below and in the handlers depend on.
    AbortIfFailed(SafeEdit(EstimateTable, kMsgId));
    m_values = std::make_unique<Table>(claimFolder, QStringLiteral("value.db"));
    // Chosen before opening, so the lists come out in description order.
    AbortIfFailed(SafeSetIndex(m_values.get(), QStringLiteral("ByDescription"), kMsgId));
    AbortIfFailed(SafeOpen(m_values.get(), kMsgId));
    m_values->setFilter(QStringLiteral("UniqueTransaction > 0"));
    m_values->setFiltered(true);
    // The lists are filled before the stored descriptions are put in, because filling resets what
    // the combos show.
    fillValuationLists();
    for (int n = 0; n < 3; ++n)
        LUValue[n]->setEditText(line("VDescription", n)->asString());
    ShowValuation();
    ApplyValuationEntryModes();
    // A null is stored as false, so both exclusions hold a definite answer when the row is posted.
    for (const char *f : {"ExclSTNRDep", "ExclOPNRDep"})
        if (EstimateTable->fieldByName(QLatin1String(f))->isNull())
            EstimateTable->fieldByName(QLatin1String(f))->setAsBoolean(false);
    m_flood = IsFloodPolicy();
    m_aps = IsAPSEstimate();
    // Basement and elevation are asked only for a building estimate under a flood policy.
    const bool floodRows = IsNotContentsEstimate() && m_flood;
    for (QWidget *w : std::initializer_list<QWidget *>{CBBasement, CBElevated, LBasement, LElevated})
        w->setVisible(floodRows);
    if (apsOnFlood()) {
        ECI->setEnabled(false);
        PaintEntryBox(ECI, false);
        EForce->setEnabled(false);
        GBCoinsurance->setTitle(QStringLiteral("Replacement Cost / Co-Insurance Calculation Does Not Apply For APS"));
        // ShowValuation ran before the flood and A.P.S. flags were set, so the status is drawn
        // again now that they are known.
        ShowCoinsuranceStatus();
    }
    LValTotal->hide();
    setProperty("helpContext", GetHelpTopic(QStringLiteral("Risk Information KVW")));
}

TPFRisk::~TPFRisk() = default;

bool TPFRisk::apsOnFlood() const
{
    return m_flood && m_aps && IsNotContentsEstimate();
}

// `n` counts from 0 while the field names count from 1: line("VCost", 0) is VCost1.
orv::db::Field *TPFRisk::line(const char *name, int n) const
{
    return EstimateTable->fieldByName(QLatin1String(name) + QString::number(n + 1));
}

// Each entry carries its UniqueTransaction as item data, which ValuationCloseUp uses to find the
// row again, so equal descriptions stay distinct.
void TPFRisk::fillValuationLists()
{
    for (QComboBox *list : LUValue) {
        const QSignalBlocker block(list);
        list->clear();
        for (m_values->first(); !m_values->eof(); m_values->next())
            list->addItem(m_values->fieldByName(QStringLiteral("Description"))->asString(),
                          m_values->fieldByName(QStringLiteral("UniqueTransaction"))->asInteger());
        // Qt selects the first item added to an empty combo; this undoes it so that an unused line
        // does not look chosen.
        list->setCurrentIndex(-1);
    }
}

void TPFRisk::FormShow()
{
    DisableSystemClose(this);
    CBTypeOfRisk->setFocus();
    if (CBTypeOfRisk->lineEdit())
        CBTypeOfRisk->lineEdit()->setCursorPosition(0);
    // This flag is kept with the claim's extra flags instead of an estimate field, so it is read
    // here and written in FormClose by hand.
    CBConTotLoss->setChecked(ReadExtraClaimFlag(QStringLiteral("Risk"), QStringLiteral("Con_Tot_Loss"), false));
    for (int n = 0; n < 3; ++n) {
        const double cost = line("VCost", n)->asFloat();
        // A cost of 85.5 appears as $85.500000; zero leaves the box empty.
        evcost[n]->setText(cost > 0 ? QString::asprintf("$%.6f", cost) : QString());
    }
}

// Redraws the calculated amounts, and has to follow each change to a line's figures. The
// recalculation comes first because the status and labels below read the row's fields. A line with
// a VTotal of 150,000 and a VDep of 30,000 shows an ACV of 120,000.
void TPFRisk::ShowValuation()
{
    RecalcValueLines(EstimateTable);
    ShowCoinsuranceStatus();
    double total = 0;
    for (int n = 0; n < 3; ++n) {
        const double rcv = line("VTotal", n)->asFloat();
        LRCV[n]->setText(money(rcv));
        LACV[n]->setText(money(rcv - line("VDep", n)->asFloat()));
        total += rcv;
    }
    LValTotal->setText(money(total));
}

void TPFRisk::ShowCoinsuranceStatus()
{
    const auto est = [](const char *f) { return EstimateTable->fieldByName(QLatin1String(f)); };
    // The force flag is taken from the check box, so a click counts at once, while the other
    // inputs come from the row.
    const CoinsuranceStatus s =
        ComputeCoinsuranceStatus(HasCoverage, CoverageLimit, est("VRCV")->asFloat(), est("Coinsurance")->asFloat(),
                                 est("RccApplies")->asBoolean(), EForce->isChecked());
    // The co-insurance clause does not apply to an A.P.S. estimate of a flood claim: its
    // two controls stay disabled and no status or penalty is stated for it.
    const bool applies = HasCoverage && !apsOnFlood();
    ECI->setEnabled(applies);
    PaintEntryBox(ECI, applies);
    ECI->setFocusPolicy(applies ? Qt::StrongFocus : Qt::NoFocus);
    EForce->setEnabled(applies);
    LCarried->setText(s.carriedText);
    LRequired->setText(s.requiredText);
    LStatus->setText(apsOnFlood() ? QString() : s.status);
    LPenalty->setText(apsOnFlood() ? QString() : s.penalty);
}

// Only user lines can be typed into; figures taken from value.db are locked. The description combo
// stays open in both cases, so a line can always be switched.
void TPFRisk::ApplyValuationEntryModes()
{
    for (int n = 0; n < 3; ++n) {
        const bool user = line("VUser", n)->asBoolean();
        for (QWidget *w : std::initializer_list<QWidget *>{ESQFT[n], evcost[n], EDep[n]})
            setEntry(w, user);
    }
}

// Copies the chosen value.db row into the line and makes it a locked one. If the index is out of
// range or the row is not found, the line's fields stay as they were.
void TPFRisk::ValuationCloseUp(int n, int listRow)
{
    if (listRow >= 0 && listRow < LUValue[n]->count() &&
        m_values->locate(QStringLiteral("UniqueTransaction"), {LUValue[n]->itemData(listRow)})) {
        const auto val = [this](const char *f) { return m_values->fieldByName(QLatin1String(f))->asFloat(); };
        line("VUser", n)->setAsBoolean(false);
        line("VID", n)->setAsInteger(m_values->fieldByName(QStringLiteral("UniqueTransaction"))->asInteger());
        line("VDescription", n)->setAsString(m_values->fieldByName(QStringLiteral("Description"))->asString().left(24));
        line("VSQFT", n)->setAsFloat(
            ValuationSquareFeet(val("Building TC"), val("Building CPSF"), val("Building Area"), val("Building Units")));
        const double cost = val("Building CPSF");
        line("VCost", n)->setAsFloat(cost);
        evcost[n]->setText(cost > 0 ? QString::asprintf("$%.6f", cost) : QString());
        line("VDep", n)->setAsFloat(val("Building Dep"));
        line("VTotal", n)->setAsFloat(val("Building TC"));
        ShowValuation();
    }
    ApplyValuationEntryModes();
}

// Makes the line a user line under the typed name, cut to 24 characters. Its figures are kept as a
// starting point for typing.
void TPFRisk::ValuationNotInList(int n, const QString &text)
{
    line("VUser", n)->setAsBoolean(true);
    line("VID", n)->setAsInteger(0);
    line("VDescription", n)->setAsString(text.left(24));
    // Unlocks the boxes before the focus moves to the first of them.
    ApplyValuationEntryModes();
    ESQFT[n]->setFocus();
}

// An emptied line becomes a user line, so its boxes are open for typing straight away.
void TPFRisk::ClearLine(int n)
{
    evcost[n]->clear();
    line("VUser", n)->setAsBoolean(true);
    line("VID", n)->setAsInteger(0);
    for (const char *f : {"VSQFT", "VCost", "VDep", "VTotal"})
        line(f, n)->setAsFloat(0);
    line("VDescription", n)->setAsString(QString());
    LUValue[n]->setEditText(QString());
    ShowValuation();
    ApplyValuationEntryModes();
    LUValue[n]->setFocus();
}

// Reads the cost with or without the dollar sign, so "$85.50" gives 85.5. An empty box counts as
// zero.
void TPFRisk::CostExit(int n)
{
    const QString text = evcost[n]->text().replace(QLatin1Char('$'), QLatin1Char(' ')).trimmed();
    double value = 0;
    if (!text.isEmpty() && !TryTextToFloat(text, value)) {
        orv::Messages().messageDlg(QStringLiteral("Value must be a valid number"), orv::MsgDlgType::Information,
                                   orv::mbOK);
        // Emptying the box as well as the field lets the user leave it afterwards without meeting
        // the message again.
        evcost[n]->clear();
        line("VCost", n)->setAsFloat(0);
        ShowValuation();
        evcost[n]->setFocus();
        return;
    }
    line("VCost", n)->setAsFloat(value);
    ShowValuation();
}

void TPFRisk::EMainSQFTExit()
{
    ShowValuation();
}

void TPFRisk::ECIExit()
{
    // The percentage affects only the requirement, so the valuation lines need no recalculation.
    ShowCoinsuranceStatus();
}

void TPFRisk::EForceClick()
{
    ShowCoinsuranceStatus();
}

// Ends the edit begun in the constructor. The total loss flag is written first and separately, so
// it does not depend on the post succeeding.
void TPFRisk::FormClose()
{
    WriteExtraClaimFlag(QStringLiteral("Risk"), QStringLiteral("Con_Tot_Loss"), CBConTotLoss->isChecked());
    AbortIfFailed(SafePost(EstimateTable, kMsgId));
    AbortIfFailed(SafeClose(m_values.get(), kMsgId));
}
