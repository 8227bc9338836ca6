/*
 * Collects size, age, quality, adjustments and location of the building, mostly through controls
 * linked to the shared valuation record. create() links the controls and connects events; each
 * real show then refills the lists and notes the values that the commit compares against. Edits
 * set m_recalculate and m_spreadFloors, so the costly engine run waits until the page is hidden.
 * Closing the page runs checks first, and a failed check makes the following hide skip the commit.
 * m_busy keeps list filling from being stored as a choice, and the record has to be in edit mode
 * before a field is set.
 */
#include "valuationwizard/FI2VWz3.h"

#include "controls/XXDBLinM.h"
#include "controls/XxDBNum.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/DataSetRoutines.h"
#include "foundation/Formatting.h"
#include "foundation/HelpTopics.h"
#include "foundation/SafeOps.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataSource.h"
#include "platform/dataui/FieldLink.h"
#include "platform/db/Table.h"
#include "valuation/VCost1.h"
#include "valuationwizard/Vrooms.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDate>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

using orv::db::Table;

namespace {

constexpr int kMsgId = 999;

orv::db::Field *valueField(const char *name) { return ValueTable->fieldByName(QLatin1String(name)); }
double valueNumber(const char *name) { return valueField(name)->asFloat(); }

void editValuation()
{
    // Leaves a record that is already being edited alone, so callers can use this before each
    // write without caring about the state.
    if (!IsInEditMode(ValueTable))
        AbortIfFailed(SafeEdit(ValueTable, kMsgId));
}

// A city text that begins with a hyphen counts as no real city, just like a blank one; formShow
// then puts in the first city of the list.
bool blankOrAverage(const QString &city)
{
    return IsBlank(city) || city.startsWith(QLatin1Char('-'));
}

} // namespace

TFI2VWizForm3::TFI2VWizForm3(QWidget *owner)
    : TValuationWizPage(owner, 3, QStringLiteral("Building Information"), QStringLiteral("Fill in Building Info and Press Next")),
      m_valueSource(new orv::dataui::DataSource(this))
{
    setObjectName(QStringLiteral("TFI2VWizForm3"));
    build();
    create();
}

TFI2VWizForm3::~TFI2VWizForm3()
{
    // The table is shared and not owned by the page. Detaching first keeps its change notices from
    // reaching a page that is being taken down.
    m_valueSource->setDataSet(nullptr);
}

// Creates and lays out the controls without data. The object names are set here, while fields,
// tables and events follow in create().
void TFI2VWizForm3::build()
{
    auto named = [](auto *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    TitleBar = MakeTitleBar(QStringLiteral("Building Information"));

    GroupBox1 = named(new QGroupBox(QStringLiteral(" 1. ENTER Building Size and Make-up "), this), "GroupBox1");
    AreaLabel = named(new QLabel(QStringLiteral("Total Area"), GroupBox1), "AreaLabel");
    AreaEdit = named(new orv::controls::TXXNumericDBEdit(GroupBox1), "AreaEdit");
    AreaEdit->SetCalculatorCaption(QStringLiteral("Total Area (S.F.)"));
    AreaEdit->setToolTip(QStringLiteral("Enter total building area."));
    StoriesEdit = named(new QLineEdit(GroupBox1), "StoriesEdit");
    StoryHeightLabel = named(new QLabel(QStringLiteral("Story Height (Ft.)"), GroupBox1), "StoryHeightLabel");
    StoryHeightEdit = named(new orv::controls::TXXMeasureDBEdit(GroupBox1), "StoryHeightEdit");
    // Display and stored units agree and the automatic choice is off, so the figure stands for
    // feet both on screen and in the record.
    StoryHeightEdit->SetDisplayUnits(orv::controls::TMagicMeasurementUnits::muEnglish);
    StoryHeightEdit->SetStoredUnits(orv::controls::TMagicMeasurementUnits::muEnglish);
    StoryHeightEdit->SetAutoDisplayUnits(false);
    StoryHeightEdit->SetCalculatorCaption(QStringLiteral("Story Height (Ft.)"));
    UnitsEdit = named(new QLineEdit(GroupBox1), "UnitsEdit");
    RoomsBtn = named(new QPushButton(QStringLiteral("Rooms"), GroupBox1), "RoomsBtn");
    FloorsBtn = named(new QPushButton(QStringLiteral("Floor Areas"), GroupBox1), "FloorsBtn");
    auto *g1 = new QGridLayout(GroupBox1);
    g1->addWidget(AreaLabel, 0, 0);
    g1->addWidget(AreaEdit, 0, 1);
    g1->addWidget(new QLabel(QStringLiteral("Stories"), GroupBox1), 0, 2);
    g1->addWidget(StoriesEdit, 0, 3);
    g1->addWidget(StoryHeightLabel, 1, 0);
    g1->addWidget(StoryHeightEdit, 1, 1);
    g1->addWidget(new QLabel(QStringLiteral("Number of Units (if Multi-unit)"), GroupBox1), 1, 2);
    g1->addWidget(UnitsEdit, 1, 3);
    g1->addWidget(RoomsBtn, 2, 2);
    g1->addWidget(FloorsBtn, 2, 3);

    GroupBox2 = named(new QGroupBox(QStringLiteral(" 2. CONFIRM Overall Condition of Building "), this), "GroupBox2");
    QualityList = named(new QComboBox(GroupBox2), "QualityList");
    QualityList->setMaxVisibleItems(8);
    YearBuiltEdit = named(new QLineEdit(GroupBox2), "YearBuiltEdit");
    EconomicAgeEdit = named(new QLineEdit(GroupBox2), "EconomicAgeEdit");
    // Takes a four-digit year, not a number of years; computeAge turns it into an age. Unlike the
    // edits around it, it is not linked to a field.
    EconomicAgeEdit->setMaxLength(4);
    DepEdit = named(new QLineEdit(GroupBox2), "DepEdit");
    CalcDeprBtn = named(new QPushButton(QStringLiteral("Calc. Depr."), GroupBox2), "CalcDeprBtn");
    auto *g2 = new QGridLayout(GroupBox2);
    g2->addWidget(new QLabel(QStringLiteral("Quality of Construction"), GroupBox2), 0, 0);
    g2->addWidget(QualityList, 0, 1, 1, 3);
    g2->addWidget(new QLabel(QStringLiteral("Year Built"), GroupBox2), 1, 0);
    g2->addWidget(YearBuiltEdit, 1, 1);
    g2->addWidget(new QLabel(QStringLiteral("Economic Age"), GroupBox2), 1, 2);
    g2->addWidget(EconomicAgeEdit, 1, 3);
    g2->addWidget(new QLabel(QStringLiteral("Dep. %"), GroupBox2), 2, 0);
    g2->addWidget(DepEdit, 2, 1);
    g2->addWidget(new QLabel(QStringLiteral("Auto Calculator"), GroupBox2), 2, 2);
    g2->addWidget(CalcDeprBtn, 2, 3);

    GroupBox3 = named(new QGroupBox(QStringLiteral(" 3. SELECT All Necessary Adjustments "), this), "GroupBox3");
    FoundationCheck = named(new QCheckBox(QStringLiteral("Subtract Foundation Cost From Valuation"), GroupBox3), "FoundationCheck");
    FoundationCheck->setToolTip(QStringLiteral("Subtracts approx. 3.7% from total component value."));
    MetroCheck = named(new QCheckBox(QStringLiteral("Located 50+ Miles From Metro Area"), GroupBox3), "MetroCheck");
    SlabEdit = named(new QLineEdit(GroupBox3), "SlabEdit");
    auto *g3 = new QGridLayout(GroupBox3);
    g3->addWidget(FoundationCheck, 0, 0, 1, 2);
    g3->addWidget(MetroCheck, 1, 0, 1, 2);
    g3->addWidget(new QLabel(QStringLiteral("SqFt. of Building on Slab"), GroupBox3), 2, 0);
    g3->addWidget(SlabEdit, 2, 1);

    GroupBox4 = named(new QGroupBox(QStringLiteral(" 4. CONFIRM Building Location (if zip incorrect, return to screen #1) "), this),
                      "GroupBox4");
    // Two layouts for the location: one with the zip code, used when the cost data has zip
    // factors, and one by state and city. create() picks the page and formShow fills its list.
    LocationNotebook = named(new QStackedWidget(GroupBox4), "LocationNotebook");
    Page1999 = named(new QWidget(LocationNotebook), "1999");
    Page1998 = named(new QWidget(LocationNotebook), "1998");
    LocationNotebook->addWidget(Page1999);
    LocationNotebook->addWidget(Page1998);
    State1998 = named(new QLabel(Page1998), "State1998");
    CityList1998 = named(new QComboBox(Page1998), "CityList1998");
    auto *p98 = new QGridLayout(Page1998);
    p98->addWidget(new QLabel(QStringLiteral("State:"), Page1998), 0, 0);
    p98->addWidget(State1998, 0, 1);
    p98->addWidget(new QLabel(QStringLiteral("Select Nearest City:"), Page1998), 1, 0);
    p98->addWidget(CityList1998, 1, 1);
    State1999 = named(new QLabel(Page1999), "State1999");
    ZipText = named(new QLabel(Page1999), "ZipText");
    CityList1999 = named(new QComboBox(Page1999), "CityList1999");
    CityText = named(new QLabel(Page1999), "CityText");
    auto *p99 = new QGridLayout(Page1999);
    p99->addWidget(new QLabel(QStringLiteral("State:"), Page1999), 0, 0);
    p99->addWidget(State1999, 0, 1);
    p99->addWidget(new QLabel(QStringLiteral("Zip:"), Page1999), 0, 2);
    p99->addWidget(ZipText, 0, 3);
    p99->addWidget(new QLabel(QStringLiteral("Nearest City:"), Page1999), 1, 0);
    p99->addWidget(CityList1999, 1, 1, 1, 3);
    p99->addWidget(CityText, 2, 1, 1, 3);
    auto *g4 = new QVBoxLayout(GroupBox4);
    g4->addWidget(LocationNotebook);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(TitleBar);
    layout->addWidget(GroupBox1);
    layout->addWidget(GroupBox2);
    layout->addWidget(GroupBox3);
    layout->addWidget(GroupBox4);
    layout->addStretch();
}

// Links the controls to the valuation, opens the cost tables that are there and connects the
// events last, so that loading the fields does not set off the page's handlers.
void TFI2VWizForm3::create()
{
    using namespace orv::dataui;
    m_claimFolder = ValueTable->databaseName();
    m_key = valueField("UniqueTransaction")->asInteger();
    editValuation();
    valueField("Building is Repetitive")->setAsBoolean(false);

    m_components = std::make_unique<Table>(m_claimFolder, QStringLiteral("StruValu.DB"));
    AbortIfFailed(SafeOpen(m_components.get(), kMsgId));
    m_busy = true;
    m_valueSource->setDataSet(ValueTable);
    AreaEdit->SetDataSource(m_valueSource);
    AreaEdit->SetDataField(QStringLiteral("Building Area"));
    StoryHeightEdit->SetDataSource(m_valueSource);
    StoryHeightEdit->SetDataField(QStringLiteral("Building Story Height"));
    const std::pair<QLineEdit *, const char *> edits[] = {{StoriesEdit, "Building Stories"},
                                                          {UnitsEdit, "Building Units"},
                                                          {YearBuiltEdit, "Building Year Built"},
                                                          {DepEdit, "Building Depreciation"},
                                                          {SlabEdit, "Building Slab Size"}};
    for (const auto &[edit, field] : edits)
        linkLineEdit(edit, m_valueSource, QLatin1String(field));
    linkCheckBox(FoundationCheck, m_valueSource, QStringLiteral("Subtract Basement Cost"));
    linkCheckBox(MetroCheck, m_valueSource, QStringLiteral("Building Outside Metro"));
    linkLabel(State1998, m_valueSource, QStringLiteral("Property State"));
    linkLabel(State1999, m_valueSource, QStringLiteral("Property State"));
    linkLabel(ZipText, m_valueSource, QStringLiteral("Property Zip"));
    // Both city lists are linked to one field, but formShow fills just the one that belongs to the
    // cost data in use.
    linkComboBox(CityList1998, m_valueSource, QStringLiteral("BuildingNearestCity"));
    linkComboBox(CityList1999, m_valueSource, QStringLiteral("BuildingNearestCity"));
    m_busy = false;

    const bool costData = VCostForm1 && VCostForm1->CostDataPresent();
    if (costData) {
        const QString year = VCostForm1->DataPath();
        // These tables are opened once for the life of the page. Without cost data the pointers
        // stay null, the groups below are disabled, and formShow and Commit return early.
        for (auto [table, name] : {std::pair{&m_cities, "SCITYMOD.DB"}, std::pair{&m_headings, "STCOMPHD.DB"},
                                   std::pair{&m_assemblies, "STRUQUAL.DB"}}) {
            *table = std::make_unique<Table>(year, QLatin1String(name));
            (*table)->setReadOnly(true);
            AbortIfFailed(SafeOpen(table->get(), kMsgId));
        }
    }
    for (QGroupBox *group : {GroupBox1, GroupBox2, GroupBox3, GroupBox4})
        group->setEnabled(costData);
    LocationNotebook->setCurrentWidget(costData && VCostForm1->HasZipModFactors() ? Page1999 : Page1998);
    SetHelpKey(QStringLiteral("NI2V Wizard Page 3"));
    // A missing help topic must not keep the page from being created, so the default topic steps
    // in.
    try {
        AreaEdit->SetHelpContext(GetHelpTopic(QStringLiteral("VZCalc Help")));
    } catch (const orv::Exception &) {
        AreaEdit->SetHelpContext(kDefaultHelpTopic);
    }

    // The page's events.
    auto onExit = [this](QWidget *edit, void (TFI2VWizForm3::*handler)()) {
        // The exit handlers are tied to the field link and not to the event filter, because
        // UnitsExit compares the field's value and the filter runs before the link has written it.
        FieldLink *link = edit->findChild<FieldLink *>();
        connect(link, &FieldLink::exited, this, [this, handler] { ValuationGuarded([this, handler] { (this->*handler)(); }); });
    };
    onExit(YearBuiltEdit, &TFI2VWizForm3::YearBuiltExit);
    onExit(UnitsEdit, &TFI2VWizForm3::UnitsExit);
    // These controls are watched for focus changes; eventFilter notes values on entry and acts on
    // them on exit.
    for (QWidget *w : {static_cast<QWidget *>(YearBuiltEdit), static_cast<QWidget *>(EconomicAgeEdit),
                       static_cast<QWidget *>(UnitsEdit), static_cast<QWidget *>(SlabEdit),
                       static_cast<QWidget *>(QualityList), static_cast<QWidget *>(FoundationCheck),
                       static_cast<QWidget *>(MetroCheck)})
        w->installEventFilter(this);
    connect(AreaEdit, &orv::controls::TXXAbstractControl::OnEnter, this, [this] { m_enteredArea = valueNumber("Building Area"); });
    connect(AreaEdit, &orv::controls::TXXAbstractControl::OnExit, this, [this] { ValuationGuarded([this] { AreaExit(); }); });
    // textEdited comes from typing and not from setText, so loading a record does not ask for a
    // recalculation. A new number of stories also makes the stored floor areas out of date; they
    // are spread again at commit.
    connect(StoriesEdit, &QLineEdit::textEdited, this, [this] { m_recalculate = m_spreadFloors = true; });
    connect(UnitsEdit, &QLineEdit::textEdited, this, [this] { m_recalculate = true; });
    connect(StoryHeightEdit->GetEditBox(), &QLineEdit::textEdited, this, [this] { m_recalculate = true; });
    // currentIndexChanged also fires when code fills the list, hence the checks in
    // QualityListChange; activated comes from the user's own choice.
    connect(QualityList, &QComboBox::currentIndexChanged, this, [this] { ValuationGuarded([this] { QualityListChange(); }); });
    connect(QualityList, &QComboBox::activated, this, [this] { ValuationGuarded([this] { QualityListCloseUp(); }); });
    connect(CalcDeprBtn, &QPushButton::clicked, this, [this] { ValuationGuarded([this] { CalcDeprBtnClick(); }); });
    connect(RoomsBtn, &QPushButton::clicked, this, [this] { ValuationGuarded([this] { RoomsBtnClick(); }); });
    connect(FloorsBtn, &QPushButton::clicked, this, [this] { ValuationGuarded([this] { FloorsBtnClick(); }); });
    // A notice that names a single field leaves the label alone; one without a field may mean
    // another record, whose area may be per unit.
    connect(m_valueSource, &DataSource::dataChange, this, [this](orv::db::Field *field) {
        if (!field)
            setAreaLabel();
    });
}

int TFI2VWizForm3::roundedQuality() const
{
    // The field is read as a floating number; rounding keeps 2.9999 from becoming 2, and a
    // negative "not chosen" value such as -1 stays negative.
    return int(std::lround(valueNumber("QualityIndex")));
}

void TFI2VWizForm3::setAreaLabel()
{
    const bool perUnit = VCostForm1 && VCostForm1->CostDataPresent() && VCostForm1->GetAreaIsPerUnit();
    AreaLabel->setText(perUnit ? QStringLiteral("Avg. Unit Area") : QStringLiteral("Total Area"));
}

void TFI2VWizForm3::showEvent(QShowEvent *event)
{
    TValuationWizPage::showEvent(event);
    // Restoring a minimized window must not reset the comparison values, so a spontaneous show is
    // left out.
    if (!event->spontaneous())
        ValuationGuarded([this] { formShow(); });
}

// Prepares the page for the record as it is now. The order matters: the nearest city is settled
// before its list is selected, and category and type are read before the quality headings are
// looked up by them. The m_shown values noted on the way are what Commit measures changes against.
void TFI2VWizForm3::formShow()
{
    TVCostForm1 *engine = VCostForm1;
    if (!engine || !engine->CostDataPresent())
        return;
    const bool zipTable = engine->HasZipModFactors();
    // 1.
    if (zipTable && !m_zips) {
        // Opened on the first show that needs it and kept for later ones.
        m_zips = std::make_unique<Table>(engine->DataPath(), QStringLiteral("szipmod.db"));
        m_zips->setReadOnly(true);
        // Chosen before opening; the range below gives the state alone, which works because the
        // state leads this index.
        m_zips->setIndexName(QStringLiteral("StateCity"));
        AbortIfFailed(SafeOpen(m_zips.get(), kMsgId));
    }
    // 2.
    m_shownArea = valueNumber("Building Area");
    // An area below 1 counts as not entered, so 0 is shown as an empty edit. m_shownArea keeps the
    // value read before the clearing.
    if (m_shownArea < 1) {
        editValuation();
        valueField("Building Area")->clear();
    }
    m_shownQuality = valueNumber("QualityIndex");
    // 3. and 4. The nearest city of the state (and zip prefix).
    const QString state = valueField("Property State")->asString();
    QStringList cities;
    if (zipTable) {
        // The table's zip entries are compared with the first three characters, so a zip of 12345
        // looks for 123.
        const QString prefix = valueField("Property Zip")->asString().left(3);
        m_zips->setRange({state}, {state});
        for (m_zips->first(); !m_zips->eof(); m_zips->next())
            if (m_zips->fieldByName(QStringLiteral("Zip"))->asString() == prefix)
                cities << m_zips->fieldByName(QStringLiteral("City"))->asString();
        m_zips->cancelRange();
    } else {
        m_cities->setRange({state}, {state});
        for (m_cities->first(); !m_cities->eof(); m_cities->next())
            cities << m_cities->fieldByName(QStringLiteral("City"))->asString();
        m_cities->cancelRange();
    }
    // A real city that the user chose earlier is kept, even if it is not among those found.
    if (blankOrAverage(valueField("BuildingNearestCity")->asString()) && !cities.isEmpty()) {
        editValuation();
        valueField("BuildingNearestCity")->setAsString(cities.first());
    }
    m_busy = true;
    QComboBox *list = zipTable ? CityList1999 : CityList1998;
    list->clear();
    list->addItems(cities);
    // indexOf gives -1 for a city outside the list, which leaves the combo box without a
    // selection.
    list->setCurrentIndex(int(cities.indexOf(valueField("BuildingNearestCity")->asString())));
    m_busy = false;
    // With fewer than two cities there is nothing to choose, so a plain label shows the single
    // name, or stays empty, in place of the list.
    CityList1999->setVisible(zipTable && cities.size() >= 2);
    CityText->setVisible(zipTable && cities.size() < 2);
    CityText->setText(cities.isEmpty() ? QString() : cities.first());
    ZipText->setVisible(zipTable);
    // 5.
    m_shownCategory = valueField("Category")->asInteger();
    m_shownType = valueField("Type")->asInteger();
    m_shownClass = valueField("Class")->asInteger();
    // spreadFloors works with this copy of the units, and UnitsExit brings it up to date.
    m_units = valueNumber("Building Units");
    const bool storyHeight = engine->GetBaseWallHeight() >= 1;
    StoryHeightEdit->setVisible(storyHeight);
    StoryHeightLabel->setVisible(storyHeight);
    // Set after the preparation above, so that both flags stand for what the user does from here
    // on.
    m_recalculate = m_spreadFloors = false;
    // 6. The quality headings of the category and type.
    m_busy = true;
    // Adding the first item to an empty combo box selects it. Without m_busy, QualityListChange
    // would store that first heading as the building's quality.
    QualityList->clear();
    m_headings->setRange({m_shownCategory, m_shownType}, {m_shownCategory, m_shownType});
    for (m_headings->first(); !m_headings->eof(); m_headings->next())
        QualityList->addItem(m_headings->fieldByName(QStringLiteral("Description"))->asString(),
                             m_headings->fieldByName(QStringLiteral("QualityIndex"))->asInteger());
    m_headings->cancelRange();
    const int quality = roundedQuality();
    // The item data holds the QualityIndex, so the search goes by number and not by position. A
    // negative quality means none chosen, and one that is not offered also ends at -1.
    QualityList->setCurrentIndex(quality < 0 ? -1 : QualityList->findData(quality));
    m_busy = false;
    // 7.
    setAreaLabel();
    AreaEdit->FocusEditBox();
    FoundationCheck->setVisible(valueField("Subtract Basement Cost")->asBoolean());
}

void TFI2VWizForm3::hideEvent(QHideEvent *event)
{
    if (!event->spontaneous()) {
        // The flag holds for a single hide: closeEvent sets it after a failed check, and it is
        // cleared here so that the next hide commits again.
        if (!m_skipCommit)
            ValuationGuarded([this] { Commit(); });
        m_skipCommit = false;
    }
    TValuationWizPage::hideEvent(event);
}

void TFI2VWizForm3::closeEvent(QCloseEvent *event)
{
    // Qt sends the close event before it hides the widget, so the result noted here is ready when
    // hideEvent reads it. A failed check does not keep the page open; it just leaves out the
    // commit.
    bool ok = true;
    ValuationGuarded([this, &ok] { ok = CloseChecks(); });
    m_skipCommit = !ok;
    TValuationWizPage::closeEvent(event);
}

bool TFI2VWizForm3::eventFilter(QObject *watched, QEvent *event)
{
    // Notes the values on entry so that the exit handlers can tell a real change from a mere pass
    // through the edit. The years are cut to four characters, as in the comparisons later.
    if (event->type() == QEvent::FocusIn) {
        if (watched == YearBuiltEdit)
            m_enteredYear = YearBuiltEdit->text().left(4);
        else if (watched == EconomicAgeEdit)
            m_enteredAge = EconomicAgeEdit->text().left(4);
        else if (watched == UnitsEdit)
            m_enteredUnits = valueNumber("Building Units");
    } else if (event->type() == QEvent::FocusOut) {
        if (watched == EconomicAgeEdit) {
            ValuationGuarded([this] { EconomicAgeExit(); });
        } else if (watched == SlabEdit) {
            // The field is written when the edit's link sees the focus go, after this.
            bool ok = true;
            ValuationGuarded([this, &ok] {
                // Writes the pending text now, because SlabCheck reads the field and would
                // otherwise test the former value.
                if (auto *link = SlabEdit->findChild<orv::dataui::FieldLink *>(); link && link->modified())
                    link->updateRecord();
                ok = SlabCheck();
                if (ok)
                    VCostForm1->UpdateComponents();
            });
            // A refused size takes the user back to the edit, and the components are not updated
            // with it.
            if (!ok)
                SlabEdit->setFocus();
        } else if (watched == QualityList) {
            ValuationGuarded([] {
                // Posts what is pending and leaves the record in edit mode for the next control.
                if (IsInEditMode(ValueTable))
                    PostAndEdit(ValueTable);
            });
        } else if (watched == MetroCheck || watched == FoundationCheck) {
            // The two check boxes act on the component costs when they lose the focus, not at the
            // click.
            ValuationGuarded([] { VCostForm1->UpdateComponents(); });
        }
    }
    return TValuationWizPage::eventFilter(watched, event);
}

void TFI2VWizForm3::QualityListChange()
{
    // Lets through just a selection made on a visible page outside of list filling, and one that
    // has a text.
    if (m_busy || !isVisible() || QualityList->currentText().isEmpty())
        return;
    editValuation();
    // Index and description belong together and are posted in one go, so that a reader of the
    // record does not find the new number beside the old name.
    valueField("QualityIndex")->setAsInteger(QualityList->currentData().toInt());
    valueField("QualityDescription")->setAsString(QualityList->currentText());
    PostAndEdit(ValueTable);
}

void TFI2VWizForm3::QualityListCloseUp()
{
    // Fills in a missing depreciation once a quality is there; a percentage already entered is not
    // overwritten.
    if (IsBlank(DepEdit->text()) && !IsBlank(YearBuiltEdit->text()))
        Depreciation();
}

// Works out the building's age in years from the economic age edit, or from the year built if that
// is empty, and stores it in the record. It returns false, after a message, when the text is not a
// whole number; the record is then unchanged and callers must not go on to depreciation.
bool TFI2VWizForm3::computeAge(bool fillEconomicAge)
{
    const bool fromEconomicAge = !EconomicAgeEdit->text().trimmed().isEmpty();
    const QString text = (fromEconomicAge ? EconomicAgeEdit : YearBuiltEdit)->text().trimmed();
    bool whole = false;
    const int from = text.toInt(&whole);
    // Read as 0, such a text would count the age from year 0: the oldest depreciation.
    if (!whole) {
        orv::Messages().messageDlg(QStringLiteral("\"%1\" must be a whole year.")
                                       .arg(fromEconomicAge ? QStringLiteral("Economic Age") : QStringLiteral("Year Built")),
                                   orv::MsgDlgType::Error, orv::mbOK);
        return false;
    }
    // Once filled in, the economic age is what later calls read, ahead of the year built.
    if (!fromEconomicAge && fillEconomicAge)
        EconomicAgeEdit->setText(text);
    editValuation();
    // 1980 read in 2020 gives an age of 40; a year still to come, such as 2025, gives -5 and is
    // raised to 0.
    valueField("Building Economic Age")->setAsInteger(std::max(QDate::currentDate().year() - from, 0));
    return true;
}

void TFI2VWizForm3::YearBuiltExit()
{
    const QString text = YearBuiltEdit->text();
    // Emptying the edit is let through without a message, and the stored age stays as it was.
    if (text.left(4) == m_enteredYear || IsBlank(text))
        return;
    // Noted before the calculation, so that leaving the edit again with the same text does not
    // repeat it.
    m_enteredYear = text.left(4);
    ageChanged(true);
}

void TFI2VWizForm3::EconomicAgeExit()
{
    const QString text = EconomicAgeEdit->text();
    // An emptied economic age is still handled if there is a year built, because computeAge then
    // falls back to that year.
    if (text.left(4) == m_enteredAge || (IsBlank(text) && IsBlank(YearBuiltEdit->text())))
        return;
    m_enteredAge = text.left(4);
    ageChanged(false);
}

// Common end of both year edits: stores the age, then asks for a quality if none is chosen, since
// the depreciation depends on it. The age is kept even when the calculation has to wait for the
// quality.
void TFI2VWizForm3::ageChanged(bool fromYearBuilt)
{
    if (!computeAge(fromYearBuilt)) {
        // Left again unchanged, the text is checked again.
        (fromYearBuilt ? m_enteredYear : m_enteredAge).clear();
        return;
    }
    if (QualityList->currentText().isEmpty()) {
        orv::Messages().messageDlg(
            QStringLiteral("You must select initial building quality to \nallow automatic depreciation calculation."),
            orv::MsgDlgType::Confirmation, orv::mbOK);
        return;
    }
    // Computes the age a second time from the same texts, which gives the same result and asks
    // nothing new.
    Depreciation();
    m_recalculate = true;
}

void TFI2VWizForm3::CalcDeprBtnClick()
{
    if (QualityList->currentText().isEmpty()) {
        orv::Messages().messageDlg(QStringLiteral("Please select initial quality before calculating depreciation."),
                                   orv::MsgDlgType::Confirmation, orv::mbOK);
        return;
    }
    // Needs a year built, even though an economic age takes precedence in the calculation itself.
    if (!IsBlank(YearBuiltEdit->text()))
        Depreciation();
}

void TFI2VWizForm3::Depreciation()
{
    if (!computeAge(false))
        return;
    // The engine is called after computeAge has stored the age, and its percentage is fetched
    // after the update; in another order the edit would show the former result.
    VCostForm1->UpdateDepreciation();
    // Up to 15 significant digits without trailing zeros, so 12.5 is shown as 12.5.
    DepEdit->setText(QString::number(VCostForm1->GetDepreciationPercent(), 'g', 15));
    m_recalculate = true;
}

// Has the floor areas set anew from the stories, units and total area now in the record. Callers
// store a changed area or unit count first, then clear m_spreadFloors so that Commit does not
// repeat the work.
void TFI2VWizForm3::spreadFloors()
{
    ResetFloorAreas(m_claimFolder, m_key, valueField("Building Stories")->asInteger(), m_units,
                    VCostForm1->GetAreaIsPerUnit(), valueNumber("Building Area"));
}

void TFI2VWizForm3::AreaExit()
{
    // Does not set m_recalculate: Commit notices a new area by itself, by comparing it with
    // m_shownArea.
    if (valueNumber("Building Area") == m_enteredArea)
        return;
    spreadFloors();
    m_spreadFloors = false;
    // A story height that was not entered is filled with the engine's base wall height; one of 1
    // or more is left alone.
    if (valueNumber("Building Story Height") < 1) {
        editValuation();
        valueField("Building Story Height")->setAsFloat(VCostForm1->GetBaseWallHeight());
    }
}

void TFI2VWizForm3::UnitsExit()
{
    const double units = valueNumber("Building Units");
    if (units == m_enteredUnits)
        return;
    // Must come before spreadFloors, which reads m_units and not the field.
    m_units = units;
    spreadFloors();
    m_spreadFloors = false;
}

void TFI2VWizForm3::RoomsBtnClick()
{
    double area = valueNumber("Building Area");
    // The dialog hands its result back through the area argument; an unchanged value is taken as
    // nothing to do, whichever way the dialog was closed.
    RunRoomDialog(this, m_claimFolder, m_key, area);
    if (area == valueNumber("Building Area"))
        return;
    editValuation();
    valueField("Building Area")->setAsFloat(area);
    spreadFloors();
    m_spreadFloors = false;
}

void TFI2VWizForm3::FloorsBtnClick()
{
    int floors = valueField("Building Stories")->asInteger();
    double area = valueNumber("Building Area");
    // Floors and area are passed by reference and stored only if the dialog returns true.
    if (!RunFloorAreaDialog(this, m_claimFolder, m_key, floors, m_units, VCostForm1->GetAreaIsPerUnit(), area))
        return;
    editValuation();
    valueField("Building Area")->setAsFloat(area);
    valueField("Building Stories")->setAsInteger(floors);
    // The user has just dealt with the floors in the dialog; spreading them again at commit would
    // undo that. The recalculation is asked for separately, since the number of stories can change
    // while the total area stays the same.
    m_spreadFloors = false;
    m_recalculate = true;
}

// Tests the slab size against its own unit: a percentage may reach 100, a size may reach the whole
// building area, and neither may be negative. The first failed test shows its message and returns
// false.
bool TFI2VWizForm3::SlabCheck()
{
    auto refuse = [](const char *text) {
        orv::Messages().messageDlg(QLatin1String(text), orv::MsgDlgType::Error, orv::mbOK);
        return false;
    };
    const double slab = valueNumber("Building Slab Size");
    if (slab < 0)
        return refuse("Building Slab Size is less than zero.");
    if (valueField("Building Slab Size is Pct")->asBoolean()) {
        if (slab > 100)
            return refuse("Building Slab Size is greater than 100%.");
    } else {
        double area = VCostForm1->GetArea();
        // The engine's area may be that of one unit: 900 sq. ft. in 12 units allow a slab of up to
        // 10800.
        if (VCostForm1->GetAreaIsPerUnit())
            area *= VCostForm1->GetUnits();
        if (slab > area)
            return refuse("Building Slab Size is greater than building area.");
    }
    return true;
}

// Stops at the first missing value, so the user sees one warning at a time. The story height is
// asked for only if the engine has a base wall height, since otherwise it plays no part.
bool TFI2VWizForm3::CloseChecks()
{
    auto warn = [](const char *text) {
        orv::Messages().messageDlg(QLatin1String(text), orv::MsgDlgType::Warning, orv::mbOK);
        return false;
    };
    if (valueNumber("QualityIndex") < 0)
        return warn("No quality selected.  Valuation will not be calculated.");
    if (valueNumber("Building Area") < 1)
        return warn("No area specified.  Valuation will not be calculated.");
    if (valueNumber("Building Story Height") < 1 && VCostForm1->GetBaseWallHeight() > 0)
        return warn("No Story Height specified.  Valuation will not be calculated.");
    return true;
}

// Stores the page's changes in the components and has the engine recalculate. The steps build on
// each other: a new building type gets its components first, then a changed quality is applied to
// them, and the full update comes last. Without a change of quality, area or any edit that sets
// m_recalculate it ends before the update.
void TFI2VWizForm3::Commit()
{
    if (!VCostForm1 || !VCostForm1->CostDataPresent() || !ValueTable || !ValueTable->active())
        return;
    // 1.
    if (valueField("NewCategoryTypeClass")->asBoolean()) {
        // The flag is cleared after the creation, so an exception on the way leaves it set and the
        // next commit tries again.
        VCostForm1->CreateNewValuation(roundedQuality(), false);
        editValuation();
        valueField("NewCategoryTypeClass")->setAsBoolean(false);
        PostAndEdit(ValueTable);
    }
    // 2.
    if (valueNumber("QualityIndex") != m_shownQuality) {
        // Set before the question, so the update runs whether the new quality is accepted or taken
        // back.
        m_recalculate = true;
        // Different qualities among the components mean that some were set one by one. With 3, 3,
        // 3 the change is applied without asking; with 3, 4, 3 the user must agree to lose them.
        // No components at all count as the same.
        bool same = true;
        QVariant first;
        m_components->setRange({m_key}, {m_key});
        for (m_components->first(); !m_components->eof(); m_components->next()) {
            const QVariant quality = m_components->fieldByName(QStringLiteral("ComponentQuality"))->value();
            if (!first.isValid())
                first = quality;
            else if (quality != first)
                same = false;
        }
        m_components->cancelRange();
        if (same
            || orv::Messages().messageDlg(
                   QStringLiteral("Accept building quality change?\r\nAcceptance will remove existing overrides."),
                   orv::MsgDlgType::Confirmation, orv::mbOK | orv::mbNo)
                   == orv::mrOk)
            ApplyQualityToComponents();
        else
            RestoreQuality();
    }
    // 3.
    if (!m_recalculate && valueNumber("Building Area") == m_shownArea)
        return;
    // 4. and 5.
    if (m_spreadFloors) {
        // Floor areas have to be settled before UpdateAll calculates with them.
        spreadFloors();
        m_spreadFloors = false;
    }
    // Emptied first so that warnings of an earlier calculation are not mixed with those of the one
    // that follows.
    VCostForm1->ClearLimitWarnings();
    VCostForm1->UpdateAll();
}

void TFI2VWizForm3::ApplyQualityToComponents()
{
    // Makes the accepted quality the new baseline, so that a later commit does not see the same
    // change again.
    m_shownQuality = valueNumber("QualityIndex");
    const int quality = roundedQuality();
    // The components take two numbers: the level derived from description and index goes into
    // ComponentQuality, the plain index into ComponentQualityIndex.
    const int level = TVCostForm1::GetQualityLevel(valueField("QualityDescription")->asString(), quality);
    const int category = valueField("Category")->asInteger();
    const int type = valueField("Type")->asInteger();
    Table &rows = *m_components;
    // The column may be absent from a component table; findField answers with null then, and the
    // index is skipped.
    const bool hasQualityIndex = rows.findField(QStringLiteral("ComponentQualityIndex")) != nullptr;
    rows.setRange({m_key}, {m_key});
    for (rows.first(); !rows.eof(); rows.next()) {
        AbortIfFailed(SafeEdit(&rows, kMsgId));
        rows.fieldByName(QStringLiteral("ComponentQuality"))->setAsFloat(level);
        if (hasQualityIndex)
            rows.fieldByName(QStringLiteral("ComponentQualityIndex"))->setAsInteger(quality);
        const int component = rows.fieldByName(QStringLiteral("ComponentIndex"))->asInteger();
        // A component the user added has no assembly text to take: its description is
        // the user's and stays.
        if (component < kFirstUserComponent) {
            // Without the assembly table, or without a row for this component and quality, the
            // text falls back to the default wording instead of keeping that of the former
            // quality.
            const QString text = m_assemblies && m_assemblies->findKey({category, type, component, quality})
                                     ? m_assemblies->fieldByName(QStringLiteral("Description"))->asString()
                                     : QStringLiteral("Use Valuator Default Assemblies");
            // Cut to 255 characters before it is stored.
            rows.fieldByName(QStringLiteral("ComponentText"))->setAsString(text.left(255));
        }
        AbortIfFailed(SafePost(&rows, kMsgId));
    }
    rows.cancelRange();
    // Called after the last row is posted and the range lifted, so that the engine works from
    // finished rows.
    VCostForm1->UpdateComponents();
}

// Takes back a refused quality change: the record gets the former index and its description, then
// the list follows. A quality that the list does not offer gives an empty description and no
// selection.
void TFI2VWizForm3::RestoreQuality()
{
    const int quality = int(m_shownQuality);
    editValuation();
    valueField("QualityIndex")->setAsInteger(quality);
    const int item = QualityList->findData(quality);
    valueField("QualityDescription")->setAsString(item >= 0 ? QualityList->itemText(item) : QString());
    PostAndEdit(ValueTable);
    // The record is already right; without the flag the list's signal would store the quality once
    // more.
    m_busy = true;
    QualityList->setCurrentIndex(item);
    m_busy = false;
}
