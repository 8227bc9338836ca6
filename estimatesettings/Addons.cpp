/*
 * Runs the dialog in which the add-on items of one estimate are entered, and keeps reusable
 * templates of them in Mtaddons.db. The current Addons.db row is held in edit while the dialog is
 * open, and the field handlers write straight into it. A change of amounts goes through
 * postRetotal, which posts the row, runs the caller's retotal hook, redraws the grid and reopens
 * the edit. One flag chosen at creation switches between ordinary add-ons and non-deductible
 * items. Done checks flood limits and the description before closing.
 */
#include "estimatesettings/Addons.h"

#include "appcore/Edition.h"
#include "areas/Listsave.h"
#include "estimate/DepreciationRules.h"
#include "estimate/EstimatingEnvironment.h"
#include "estimatesettings/ScreenSupport.h"
#include "foundation/ClaimRecords.h"
#include "foundation/Counters.h"
#include "foundation/DataRoot.h"
#include "foundation/Formatting.h"
#include "foundation/HelpTopics.h"
#include "foundation/MessageRoutines.h"
#include "foundation/SafeOps.h"
#include "foundation/UserPrefs.h"
#include "foundation/VCommon.h"
#include "controls/ModalRunner.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/Field.h"
#include "platform/db/Table.h"
#include "pricing/Dbpick.h"

#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QTableWidget>
#include <QScopeGuard>
#include <QVBoxLayout>

using orv::db::Table;

namespace {
constexpr int kMsgId = 999;
// appendRow gives this text to new rows, and descriptionOk refuses it once the row has an amount,
// so both must use the same constant.
const QString kUntitled = QStringLiteral("Untitled Additional Item");
// ApplyTo of each apply-to box, by the box's tag.
constexpr int kApplyOfTag[4] = {1, 3, 2, 4};

// The fields a template keeps (IsInMold is not one of them).
const char *const kTemplateFields[] = {"Description", "Notes", "RCV", "Depreciation", "IsVariableCost",
                                       "Percentage", "ApplyTo", "Trade", "Subtrade", "IsRecoverable",
                                       "IsTaxable", "IncludeNotes", "RemProt", "Mitigation", "ComputeAmt",
                                       "HrsLabor", "MatAmt"};

// Works between the current rows of both tables and serves storing as well as recalling. The
// target must already be in edit or insert. A field missing on either side is skipped, and fields
// outside the list, such as Sequence, EstimateID and IsInMold, keep the target's values.
void copyTemplateFields(const Table &from, Table &to)
{
    for (const char *name : kTemplateFields) {
        orv::db::Field *source = from.findField(QLatin1String(name));
        orv::db::Field *target = to.findField(QLatin1String(name));
        if (source && target)
            target->setValue(source->value());
    }
}

// Adds up RCV over the rows of the claim's Addons.db that pass the filter. It opens a Table of its
// own, so the dialog's table keeps its position and filter. No matching rows give 0.
double sumRcv(const QString &claimFolder, const QString &filter)
{
    Table rows(claimFolder, QStringLiteral("Addons.db"));
    rows.setFilter(filter);
    rows.setFiltered(true);
    AbortIfFailed(SafeOpen(&rows, kMsgId));
    // Declared after the table, so it is destroyed first and closes the table while that still
    // exists.
    SafeCloseScope closing(&rows);
    double total = 0;
    for (rows.first(); !rows.eof(); rows.next())
        total += rows.fieldByName(QStringLiteral("RCV"))->asFloat();
    return total;
}

// Limits are found under PolicyID -1, with the kind of limit in Unique. When there is no such row
// the limit is 1000.00.
double floodLimit(Table &covs, int unique)
{
    return covs.locate(QStringLiteral("PolicyID;Unique"), {-1, unique})
               ? covs.fieldByName(QStringLiteral("Limitamount"))->asFloat()
               : 1000.00;
}

// Enabling and painting go together, so that a box never looks open for entry when it is not.
void setEntry(QWidget *w, bool on)
{
    w->setEnabled(on);
    PaintEntryBox(w, on);
}

QString plain(double v)
{
    return FloatToText(1, 2, v);
}
} // namespace

// Returns the question to ask before leaving, or an empty string when both totals are within their
// limits. The sums cover every estimate in the claim folder, since the filters do not name one.
// With the default limits, 1200 of protective measures and 800 of removal ask about the protective
// limit only.
QString FloodLimitQuestion(const QString &claimFolder, const QString &dataRoot)
{
    const double removal = sumRcv(claimFolder, QStringLiteral("(RemProt = true) and (mitigation = 0)"));
    const double protective = sumRcv(claimFolder, QStringLiteral("(RemProt = true) and (mitigation = 1)"));
    Table covs(dataRoot, QStringLiteral("covs.db"));
    AbortIfFailed(SafeOpen(&covs, kMsgId));
    SafeCloseScope closing(&covs);
    const double protLimit = floodLimit(covs, -1);
    const double remLimit = floodLimit(covs, -2);
    // A total exactly at its limit still passes.
    const bool protOver = protective > protLimit;
    const bool remOver = removal > remLimit;
    if (protOver && remOver)
        return QStringLiteral("Protective Measures and Property Removal Limits Exceeeded.\nTotal: $") + plain(protective)
               + QStringLiteral("  Limit: $") + plain(protLimit) + QStringLiteral(" (Protective)\nTotal: $")
               + plain(removal) + QStringLiteral("  Limit: $") + plain(remLimit)
               + QStringLiteral(" (Removal)\nExit Anyway ?");
    if (protOver)
        return QStringLiteral("Protective Measures Limit Exceeeded.\nTotal: $") + plain(protective)
               + QStringLiteral("  Limit: $") + plain(protLimit) + QStringLiteral(", Exit Anyway ?");
    if (remOver)
        return QStringLiteral("Property Removal Limit Exceeeded.\nTotal: $") + plain(removal)
               + QStringLiteral("  Limit: $") + plain(remLimit) + QStringLiteral(", Exit Anyway ?");
    return {};
}

// Returns null when no estimate database can be selected, so the caller has to test the result.
// The selection comes before construction because the constructor and setUpMode read the
// estimate's type and fields.
std::unique_ptr<TPFAddon> TPFAddon::CreateForEstimate(QWidget *owner, const QString &claimFolder, int estimateId,
                                                      bool removalProtection, RetotalHook retotal)
{
    if (!SelectEstimateDatabase(false))
        return nullptr;
    return std::unique_ptr<TPFAddon>(
        new TPFAddon(owner, claimFolder, estimateId, removalProtection, std::move(retotal)));
}

// Builds the controls first, then opens the table, and only then fills grid and fields. Signal
// handlers that can run during the first phase therefore have to cope with m_addons still being
// null.
TPFAddon::TPFAddon(QWidget *owner, const QString &claimFolder, int estimateId, bool removalProtection,
                   RetotalHook retotal)
    : TTotalPageDialog(owner), m_claimFolder(claimFolder), m_estimateId(estimateId), m_remProt(removalProtection),
      m_retotal(std::move(retotal))
{
    setObjectName(QStringLiteral("TPFAddon"));
    // These modes are read once and stay fixed for the life of the dialog. Contents, flood and
    // contractor each change what is shown or allowed.
    m_flood = IsFloodPolicy();
    m_contents = !IsNotContentsEstimate();
    m_contractor = CurrentEdition() == Edition::Contractor;
    m_minWage = ReadUserPrefFloat(QStringLiteral("MinWage"), 5.15);
    buildScreen();

    // The filter leaves only the rows of this estimate and this mode. Emptiness, grid row numbers
    // and cursor moves all count within that set.
    m_addons = std::make_unique<Table>(claimFolder, QStringLiteral("Addons.db"));
    // A blank RemProt is an ordinary add-on, as the retotal counts it.
    m_addons->setFilter(QStringLiteral("(EstimateID = ") + QString::number(estimateId)
                        + (m_remProt ? QStringLiteral(") and (remprot = true)") : QStringLiteral(") and (remprot <> true)")));
    m_addons->setFiltered(true);
    AbortIfFailed(SafeOpen(m_addons.get(), kMsgId));
    m_addons->first();
    // The screen always needs a current row to show and edit, so an empty set gets a fresh one.
    // BitBtn2Click keeps the same rule after a deletion.
    if (m_addons->isEmpty()) {
        appendRow();
        AbortIfFailed(SafePost(m_addons.get(), kMsgId));
    }
    fillGrid();
    // fillGrid leaves the table out of edit. The edit has to be open before setUpMode, which may
    // write Mitigation into the current row.
    AbortIfFailed(SafeEdit(m_addons.get(), kMsgId));
    setUpMode();
    showRow();
    m_helpContext = GetHelpTopic(m_contractor ? QStringLiteral("AddOns Contractor") : QStringLiteral("AddOns KVW"));
    DisableSystemClose(this);
    // From here on descriptionOk really checks the description.
    m_noCheck = false;
}

namespace {

// The templates of `templates` listed by name and description in the tabbed list of
// `dialog`: their texts in list order, their ids in `ids`.
QStringList ListTemplates(TListSaveForm &dialog, Table &templates, QList<int> &ids)
{
    QStringList texts;
    for (templates.first(); !templates.eof(); templates.next()) {
        texts << templates.fieldByName(QStringLiteral("ItemName"))->asString() + QLatin1Char('\t')
                     + templates.fieldByName(QStringLiteral("Description"))->asString();
        dialog.RkTabbedListBox1->AddEntry(texts.last());
        ids << templates.fieldByName(QStringLiteral("Unq"))->asInteger();
    }
    return texts;
}

// The list row chosen in `dialog`, with `templates` standing on it; -1 when nothing was
// chosen or the template is gone since it was listed.
int LocateChosenTemplate(TListSaveForm &dialog, Table &templates, const QList<int> &ids)
{
    QTreeWidgetItem *item = dialog.RkTabbedListBox1->currentItem();
    const int index = item ? dialog.RkTabbedListBox1->indexOfTopLevelItem(item) : -1;
    // The template is looked up by its id, not by its position, because listing has moved the
    // cursor past the last row. The range test also covers the -1 of an empty selection.
    if (index < 0 || index >= ids.size() || !templates.locate(QStringLiteral("Unq"), {ids[index]}))
        return -1;
    return index;
}

} // namespace

// The description is selected in full, so that typing replaces the placeholder of a new row at
// once.
void TPFAddon::FormShow()
{
    EDescription->setFocus();
    EDescription->selectAll();
}

// Only watches the grid's focus. The event still goes on to the base class, so normal focus
// handling is unaffected.
bool TPFAddon::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == wwDBGrid1 && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut)) {
        const bool entered = event->type() == QEvent::FocusIn;
        orv::Quietly([&] { gridFocusChanged(entered); });
    }
    return TTotalPageDialog::eventFilter(watched, event);
}

// Shows the selected row black on yellow while the grid has the focus and white on black
// otherwise, then saves what was entered so far.
void TPFAddon::gridFocusChanged(bool entered)
{
    QPalette colours = wwDBGrid1->palette();
    colours.setColor(QPalette::Highlight, entered ? QColor(Qt::yellow) : QColor(Qt::black));
    colours.setColor(QPalette::HighlightedText, entered ? QColor(Qt::black) : QColor(Qt::white));
    wwDBGrid1->setPalette(colours);
    // Saving applies only to a row in edit. The null test is for focus events that come before the
    // table is created.
    if (m_silent || !m_addons || m_addons->state() != orv::db::DataSetState::Edit)
        return;
    // Posting stores the row, and the edit is opened again at once because the field handlers
    // expect it.
    AbortIfFailed(SafePost(m_addons.get(), kMsgId));
    AbortIfFailed(SafeEdit(m_addons.get(), kMsgId));
}

TPFAddon::~TPFAddon()
{
    // FormClose can abort or fail, and an exception must not leave a destructor.
    orv::IgnoringFailures([this] { FormClose(); });
}

// Creates the controls of every mode and connects them; setUpMode later hides what a mode does not
// use. It runs before the table is opened, so nothing here may read a row.
void TPFAddon::buildScreen()
{
    auto *page = new QVBoxLayout(this);
    wwDBGrid1 = new QTableWidget(this);
    wwDBGrid1->setObjectName(QStringLiteral("wwDBGrid1"));
    wwDBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    wwDBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    wwDBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    wwDBGrid1->verticalHeader()->hide();
    connect(wwDBGrid1, &QTableWidget::cellClicked, this, [this](int row, int) { orv::Quietly([&] { SelectRow(row); }); });
    page->addWidget(wwDBGrid1);

    // The dialog is only the first parent. Adding a box to the layout of a panel moves it into
    // that panel, so hiding the panel hides its boxes too.
    auto edit = [this](const char *name) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(name));
        return e;
    };
    auto box = [this](const char *name, const QString &caption) {
        auto *b = new QCheckBox(caption, this);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    auto *top = new QGridLayout;
    EDescription = edit("EDescription");
    EDescription->setMaxLength(40);
    ENotes = new QPlainTextEdit(this);
    ENotes->setObjectName(QStringLiteral("ENotes"));
    top->addWidget(new QLabel(QStringLiteral("Description:"), this), 0, 0);
    top->addWidget(EDescription, 0, 1);
    top->addWidget(new QLabel(QStringLiteral("Notes:"), this), 1, 0);
    top->addWidget(ENotes, 1, 1);
    CBTaxable = box("CBTaxable", QStringLiteral("This Item is Taxable"));
    CBNotable = box("CBNotable", QStringLiteral("Include Notes In Reports"));
    top->addWidget(CBTaxable, 2, 0);
    top->addWidget(CBNotable, 2, 1);
    page->addLayout(top);
    connect(EDescription, &QLineEdit::editingFinished, this, [this] { orv::Quietly([this] { DescriptionExit(); }); });

    CostPanel = new QGroupBox(this);
    CostPanel->setObjectName(QStringLiteral("CostPanel"));
    auto *cost = new QGridLayout(CostPanel);
    LRCV = new QLabel(QStringLiteral("RCV:"), CostPanel);
    ERCV = edit("ERCV");
    EDEP = edit("EDEP");
    EACV = edit("EACV");
    EACV->setReadOnly(true);
    cost->addWidget(LRCV, 0, 0);
    cost->addWidget(ERCV, 0, 1);
    LDEP = new QLabel(QStringLiteral("DEP:"), CostPanel);
    LACV = new QLabel(QStringLiteral("ACV:"), CostPanel);
    cost->addWidget(LDEP, 1, 0);
    cost->addWidget(EDEP, 1, 1);
    cost->addWidget(LACV, 2, 0);
    cost->addWidget(EACV, 2, 1);
    CheckBox1 = box("CheckBox1", QStringLiteral("Fixed Cost"));
    CheckBox2 = box("CheckBox2", QStringLiteral("Variable Cost"));
    cost->addWidget(CheckBox1, 0, 2);
    cost->addWidget(CheckBox2, 1, 2);
    EPercent = edit("EPercent");
    cost->addWidget(EPercent, 2, 2);
    LPercentOf = new QLabel(QStringLiteral("% of"), CostPanel);
    LPercentOf->setObjectName(QStringLiteral("LPercentOf"));
    cost->addWidget(LPercentOf, 2, 3);
    static const char *const applyNames[4] = {"RBRCVBefore", "RBRCVAfter", "RBACVBefore", "RBACVAfter"};
    static const char *const applyCaptions[4] = {"RCV Before O&&P", "RCV After O&&P", "ACV Before O&&P",
                                                 "ACV After O&&P"};
    for (int tag = 0; tag < 4; ++tag) {
        ApplyBoxes[tag] = box(applyNames[tag], QString(QLatin1String(applyCaptions[tag])).replace(QLatin1String("&&"), QLatin1String("&")));
        // Places the four boxes two by two below the cost fields: tag 3 goes to row 3 + 1 and
        // column 2 + 1.
        cost->addWidget(ApplyBoxes[tag], 3 + tag / 2, 2 + tag % 2);
        connect(ApplyBoxes[tag], &QCheckBox::clicked, this, [this, tag] { orv::Quietly([&] { rgApplyClick(tag); }); });
    }
    CBRecoverable = box("CBRecoverable", QStringLiteral("Depreciation Recoverable"));
    cbmold = box("cbmold", QStringLiteral("Include in Mold Totals"));
    cost->addWidget(CBRecoverable, 5, 0, 1, 2);
    cost->addWidget(cbmold, 5, 2, 1, 2);
    page->addWidget(CostPanel);

    PaymentPanel = new QGroupBox(this);
    PaymentPanel->setObjectName(QStringLiteral("PaymentPanel"));
    auto *pay = new QGridLayout(PaymentPanel);
    ECRCV = edit("ECRCV");
    EMinHrs = edit("EMinHrs");
    EProtMaterial = edit("EProtMaterial");
    LRate = new QLabel(PaymentPanel);
    LRate->setObjectName(QStringLiteral("LRate"));
    DBCheckBox1 = box("DBCheckBox1", QStringLiteral("Compute Payment"));
    pay->addWidget(new QLabel(QStringLiteral("Total Cost"), PaymentPanel), 0, 0);
    pay->addWidget(ECRCV, 0, 1);
    pay->addWidget(new QLabel(QStringLiteral("Labor"), PaymentPanel), 1, 0);
    pay->addWidget(EMinHrs, 1, 1);
    pay->addWidget(new QLabel(QStringLiteral("hrs"), PaymentPanel), 1, 2);
    pay->addWidget(LRate, 1, 3);
    pay->addWidget(new QLabel(QStringLiteral("Fed. Min Wage"), PaymentPanel), 1, 4);
    pay->addWidget(new QLabel(QStringLiteral("Material"), PaymentPanel), 2, 0);
    pay->addWidget(EProtMaterial, 2, 1);
    pay->addWidget(DBCheckBox1, 3, 0, 1, 2);
    RadioGroup1 = new QGroupBox(QStringLiteral("Type of Loss Mitigation"), PaymentPanel);
    RadioGroup1->setObjectName(QStringLiteral("RadioGroup1"));
    auto *mit = new QVBoxLayout(RadioGroup1);
    RBRemoval = new QRadioButton(QStringLiteral("Property Removal"), RadioGroup1);
    RBRemoval->setObjectName(QStringLiteral("RBRemoval"));
    RBProtective = new QRadioButton(QStringLiteral("Protective Measures"), RadioGroup1);
    RBProtective->setObjectName(QStringLiteral("RBProtective"));
    mit->addWidget(RBRemoval);
    mit->addWidget(RBProtective);
    pay->addWidget(RadioGroup1, 0, 5, 4, 1);
    page->addWidget(PaymentPanel);

    ExitBtn = NamedButton(QStringLiteral("Done"), QStringLiteral("ExitBtn"));
    BB_Help = NamedButton(QStringLiteral("Help"), QStringLiteral("BB_Help"));
    BitBtn1 = NamedButton(QStringLiteral("New"), QStringLiteral("BitBtn1"));
    BitBtn2 = NamedButton(QStringLiteral("Delete"), QStringLiteral("BitBtn2"));
    BitBtn4 = NamedButton(QStringLiteral("Store"), QStringLiteral("BitBtn4"));
    BitBtn5 = NamedButton(QStringLiteral("Recall"), QStringLiteral("BitBtn5"));
    BitBtn6 = NamedButton(QStringLiteral("Delete"), QStringLiteral("BitBtn6"));
    auto *buttons = new QHBoxLayout;
    for (QPushButton *b : {BitBtn1, BitBtn2, BitBtn4, BitBtn5, BitBtn6})
        buttons->addWidget(b);
    buttons->addStretch(1);
    buttons->addWidget(ExitBtn);
    buttons->addWidget(BB_Help);
    page->addLayout(buttons);

    // Turns a member function into a slot that runs through orv::Quietly. The slot takes no
    // arguments, so the checked flag of a click is dropped and the handlers read the box
    // themselves.
    auto quiet = [this](auto handler) { return [this, handler] { orv::Quietly([&] { (this->*handler)(); }); }; };
    connect(BitBtn1, &QPushButton::clicked, this, quiet(&TPFAddon::BitBtn1Click));
    connect(BitBtn2, &QPushButton::clicked, this, quiet(&TPFAddon::BitBtn2Click));
    connect(BitBtn4, &QPushButton::clicked, this, quiet(&TPFAddon::BitBtn4Click));
    connect(BitBtn5, &QPushButton::clicked, this, quiet(&TPFAddon::BitBtn5Click));
    connect(BitBtn6, &QPushButton::clicked, this, quiet(&TPFAddon::BitBtn6Click));
    // The list's pop-up menu carries Delete and Store too.
    auto *popupDelete = new QAction(QStringLiteral("Delete"), wwDBGrid1);
    popupDelete->setObjectName(QStringLiteral("PopupDelete"));
    connect(popupDelete, &QAction::triggered, this, quiet(&TPFAddon::BitBtn2Click));
    auto *popupStore = new QAction(QStringLiteral("Store"), wwDBGrid1);
    popupStore->setObjectName(QStringLiteral("PopupStore"));
    connect(popupStore, &QAction::triggered, this, quiet(&TPFAddon::BitBtn4Click));
    wwDBGrid1->addActions({popupDelete, popupStore});
    wwDBGrid1->setContextMenuPolicy(Qt::ActionsContextMenu);
    wwDBGrid1->installEventFilter(this);
    connect(ExitBtn, &QPushButton::clicked, this, [this] { orv::Quietly([this] { ExitBtnClick(); }); });
    connect(BB_Help, &QPushButton::clicked, this, [this] { ShowHelpTopic(m_helpContext); });
    // One handler serves all three boxes and picks the ones that count by the mode.
    for (QLineEdit *e : {ERCV, EDEP, ECRCV})
        connect(e, &QLineEdit::editingFinished, this, quiet(&TPFAddon::ERCVExit));
    connect(EPercent, &QLineEdit::editingFinished, this, quiet(&TPFAddon::EPercentExit));
    for (QLineEdit *e : {EMinHrs, EProtMaterial})
        connect(e, &QLineEdit::editingFinished, this, quiet(&TPFAddon::EMinHrsExit));
    // The two boxes act as one choice. Fixed Cost passes the opposite of its new state, so
    // unticking it chooses variable, and Variable Cost passes its state as it is.
    connect(CheckBox1, &QCheckBox::clicked, this, [this](bool on) { orv::Quietly([&] { CheckBox1Click(!on); }); });
    connect(CheckBox2, &QCheckBox::clicked, this, [this](bool on) { orv::Quietly([&] { CheckBox1Click(on); }); });
    connect(CBRecoverable, &QCheckBox::clicked, this, quiet(&TPFAddon::CBRecoverableClick));
    connect(CBTaxable, &QCheckBox::clicked, this, quiet(&TPFAddon::CBTaxableClick));
    connect(cbmold, &QCheckBox::clicked, this, quiet(&TPFAddon::cbmoldClick));
    connect(CBNotable, &QCheckBox::clicked, this, quiet(&TPFAddon::CBNotableClick));
    connect(RBRemoval, &QRadioButton::clicked, this, quiet(&TPFAddon::RadioGroup1Click));
    connect(RBProtective, &QRadioButton::clicked, this, quiet(&TPFAddon::RadioGroup1Click));
    connect(DBCheckBox1, &QCheckBox::clicked, this, quiet(&TPFAddon::DBCheckBox1Click));
    // textChanged also fires when showRow fills the box, and m_silent keeps that from writing the
    // text back. Typed notes go straight into the row and are stored with its next post.
    connect(ENotes, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_silent && m_addons && m_addons->active())
            m_addons->fieldByName(QStringLiteral("Notes"))->setAsString(ENotes->toPlainText());
    });
}

// Adapts the finished screen to the mode. It needs an open table with its row in edit, and the
// open estimate for the mold settings.
void TPFAddon::setUpMode()
{
    const QStringList hints =
        !m_remProt ? QStringList{"Close Additional Items Workscreen", "Help on Additional Items Workscreen",
                                 "Create New Additional Item", "Delete Currently Highlighted Additional Item",
                                 "Store Highlighted Add'l Item in Mini-Database",
                                 "Import Stored Add'l Item from Mini-Database",
                                 "Delete Stored Add'l Item from Mini-Database"}
        : m_flood ? QStringList{"Close Protection / Removal Items Workscreen",
                                "Help on Protection / Removal Items Workscreen", "Create New Protection / Removal Item",
                                "Delete Highlighted Protection / Removal Item",
                                "Store Highlighted Protection / Removal Item in Mini-Database",
                                "Import Stored Protection / Removal Item From Mini-Database",
                                "Delete Stored Protection / Removal Item From Mini-Database"}
                  : QStringList{"Close Non-Deductible Items Workscreen", "Help on Non-Deductible Items Workscreen",
                                "Create New Non-Deductible Item", "Delete Highlighted Non-Deductible Item",
                                "Store Highlighted Non-Deductible Item in Mini-Database",
                                "Import Stored Non-Deductible Item From Mini-Database",
                                "Delete Stored Non-Deductible Item From Mini-Database"};
    // The hints are matched to the buttons by position. A new or moved button needs its text at
    // the same place in all three hint lists.
    const QList<QPushButton *> buttons = {ExitBtn, BB_Help, BitBtn1, BitBtn2, BitBtn4, BitBtn5, BitBtn6};
    for (int i = 0; i < buttons.size(); ++i)
        buttons[i]->setToolTip(hints[i]);
    if (m_remProt) {
        setWindowTitle(m_flood ? QStringLiteral("Protection / Removal Items (No Deductible Applied)")
                               : QStringLiteral("Non-Deductible Item Entry"));
        RadioGroup1->setVisible(m_flood);
        // A flood contents estimate knows only property removal, so the choice is fixed at 0 and
        // locked. templateFilter holds contents estimates to the same value when templates are
        // recalled.
        if (m_flood && m_contents) {
            m_addons->fieldByName(QStringLiteral("Mitigation"))->setAsInteger(0);
            RadioGroup1->setEnabled(false);
        }
        CostPanel->hide();
        CBTaxable->hide();
        PaymentPanel->show();
        LRate->setText(QStringLiteral("* ") + FormatMoneyText(m_minWage) + QStringLiteral(" + "));
        setEntry(ECRCV, true);
        setEntry(EMinHrs, false);
        setEntry(EProtMaterial, false);
    } else {
        setWindowTitle(QStringLiteral("Additional Items Store"));
        CBTaxable->show();
        PaymentPanel->hide();
        const bool mold = EstimateTable->fieldByName(QStringLiteral("TrackMold"))->asBoolean();
        cbmold->setVisible(mold);
        if (mold) {
            const QString name = EstimateTable->fieldByName(QStringLiteral("ClmBrkOut"))->asString();
            // The caption has room for only eight characters of the name; the tool tip shows all
            // of it.
            cbmold->setText(QStringLiteral("Include in ") + name.left(8) + QStringLiteral(" Totals"));
            cbmold->setToolTip(QStringLiteral("Include in ") + name + QStringLiteral(" Totals"));
        }
    }
    // This block comes last, so that it overrides the window title and the visibility of cbmold
    // set above.
    if (m_contractor) {
        // The contractor's estimate has no depreciation: one amount over the estimate before
        // or after overhead and profit.
        setWindowTitle(QStringLiteral("Additional Items Store"));
        LRCV->setText(QStringLiteral("Amount:"));
        for (QWidget *w : std::initializer_list<QWidget *>{LDEP, EDEP, LACV, EACV, CBRecoverable, cbmold,
                                                           ApplyBoxes[2], ApplyBoxes[3]})
            w->hide();
        ApplyBoxes[0]->setText(QStringLiteral("Before O&P"));
        ApplyBoxes[1]->setText(QStringLiteral("After  O&P"));
        LPercentOf->setText(QStringLiteral("% of Estimate"));
    }
}

// Starts a new row and leaves it unposted, so the caller must post it. EstimateID and RemProt put
// the row inside the table's filter; with other values it would drop out of the list. Sequence
// gives it the key by which fillGrid finds it again. The remaining fields make it a fixed cost of
// 0 that is not taxable.
void TPFAddon::appendRow()
{
    AbortIfFailed(SafeAppend(m_addons.get(), kMsgId));
    auto set = [this](const char *name, const QVariant &v) { m_addons->fieldByName(QLatin1String(name))->setValue(v); };
    set("Sequence", GetClaimAutoInc(4));
    set("EstimateID", m_estimateId);
    set("Description", kUntitled);
    for (const char *zero : {"RCV", "Depreciation", "Percentage", "HrsLabor", "MatAmt"})
        set(zero, 0.0);
    for (const char *zero : {"Mitigation", "Trade", "Subtrade"})
        set(zero, 0);
    set("ApplyTo", 1);
    for (const char *off : {"IsVariableCost", "IsRecoverable", "IsTaxable", "IsInMold", "ComputeAmt"})
        set(off, false);
    set("IncludeNotes", true);
    set("RemProt", m_remProt);
}

// Common end of every change that affects amounts. The row is posted first so that the hook finds
// it stored, and grid and fields are read again afterwards so that amounts changed by the hook are
// shown. On return the row is in edit again. The hook is optional.
void TPFAddon::postRetotal()
{
    AbortIfFailed(SafePost(m_addons.get(), kMsgId));
    if (m_retotal)
        m_retotal();
    fillGrid();
    AbortIfFailed(SafeEdit(m_addons.get(), kMsgId));
    showRow();
}

// Rebuilds the whole grid from the table, in table order, and selects the current row again. It
// leaves the table out of edit, so each caller has to open the edit afterwards. The depreciation
// and ACV columns appear only for ordinary add-ons outside the contractor edition.
void TPFAddon::fillGrid()
{
    // Read before the walk below, which ends past the last row and loses the position.
    const int sequence = m_addons->fieldByName(QStringLiteral("Sequence"))->asInteger();
    QStringList titles = {QStringLiteral("Description"),
                          m_contractor ? QStringLiteral("Estimate Total") : QStringLiteral("RCV")};
    const bool withAcv = !m_remProt && !m_contractor;
    if (withAcv)
        titles << QStringLiteral("Depreciation") << QStringLiteral("ACV");
    wwDBGrid1->clear();
    wwDBGrid1->setColumnCount(int(titles.size()));
    wwDBGrid1->setHorizontalHeaderLabels(titles);
    wwDBGrid1->setRowCount(0);
    int current = -1;
    // Moving through the rows must not happen with changes still pending in the current one.
    AbortIfFailed(SafePost(m_addons.get(), kMsgId));
    for (m_addons->first(); !m_addons->eof(); m_addons->next()) {
        const int r = wwDBGrid1->rowCount();
        wwDBGrid1->insertRow(r);
        const double rcv = m_addons->fieldByName(QStringLiteral("RCV"))->asFloat();
        const double dep = m_addons->fieldByName(QStringLiteral("Depreciation"))->asFloat();
        QStringList cells = {m_addons->fieldByName(QStringLiteral("Description"))->asString(), plain(rcv)};
        if (withAcv)
            cells << plain(dep) << plain(rcv - dep); // the calculated ACV is not rounded before it shows
        for (int c = 0; c < cells.size(); ++c)
            wwDBGrid1->setItem(r, c, new QTableWidgetItem(cells[c]));
        if (m_addons->fieldByName(QStringLiteral("Sequence"))->asInteger() == sequence)
            current = r;
    }
    // Puts the cursor back on the row that was current, so the caller's edit opens on the right
    // one.
    m_addons->locate(QStringLiteral("Sequence"), {sequence});
    wwDBGrid1->setColumnWidth(0, wwDBGrid1->fontMetrics().averageCharWidth() * (m_contractor ? 58 : m_remProt ? 59 : 35));
    if (current >= 0)
        wwDBGrid1->selectRow(current);
}

// Copies the current row into the controls. It only reads, so it can follow any repositioning.
void TPFAddon::showRow()
{
    // Handlers test m_silent and ignore changes made while it is set. The former value is put back
    // instead of false, so that a call from within another silent section does not end that
    // section early.
    const bool wasSilent = std::exchange(m_silent, true);
    auto f = [this](const char *name) { return m_addons->fieldByName(QLatin1String(name)); };
    m_shownSequence = f("Sequence")->asInteger();
    EDescription->setText(f("Description")->asString());
    ENotes->setPlainText(f("Notes")->asString());
    const double rcv = f("RCV")->asFloat(), dep = f("Depreciation")->asFloat();
    ERCV->setText(plain(rcv));
    ECRCV->setText(plain(rcv));
    EDEP->setText(plain(dep));
    EACV->setText(plain(RoundPlaces(rcv - dep, 2)));
    EPercent->setText(QString::number(f("Percentage")->asFloat()));
    EMinHrs->setText(QString::number(f("HrsLabor")->asFloat()));
    EProtMaterial->setText(plain(f("MatAmt")->asFloat()));
    const int applyTo = f("ApplyTo")->asInteger();
    // At most one box is ticked. In the contractor edition the ACV boxes are hidden and never
    // ticked, so a row with ApplyTo 2 or 4 shows none.
    for (int tag = 0; tag < 4; ++tag)
        ApplyBoxes[tag]->setChecked((!m_contractor || tag < 2) && kApplyOfTag[tag] == applyTo);
    setCostKind(f("IsVariableCost")->asBoolean());
    CBRecoverable->setChecked(f("IsRecoverable")->asBoolean());
    cbmold->setChecked(f("IsInMold")->asBoolean());
    CBTaxable->setChecked(f("IsTaxable")->asBoolean());
    CBNotable->setChecked(f("IncludeNotes")->asBoolean());
    DBCheckBox1->setChecked(f("ComputeAmt")->asBoolean());
    (f("Mitigation")->asInteger() == 1 ? RBProtective : RBRemoval)->setChecked(true);
    m_silent = wasSilent;
}

// A fixed cost takes typed amounts and locks the percentage and apply-to boxes; a variable cost
// does the opposite. It changes only the controls, so storing IsVariableCost is left to the
// caller.
void TPFAddon::setCostKind(bool variable)
{
    CheckBox1->setChecked(!variable);
    CheckBox2->setChecked(variable);
    setEntry(EPercent, variable);
    for (QCheckBox *b : ApplyBoxes)
        b->setEnabled(variable);
    setEntry(ERCV, !variable);
    setEntry(EDEP, !variable);
    CBRecoverable->setEnabled(!variable);
    cbmold->setEnabled(!variable);
}

// Tells whether the current row may be left. It reads the field and not the entry box, so callers
// run DescriptionExit first to bring the typed text into the row.
bool TPFAddon::descriptionOk()
{
    if (m_noCheck)
        return true;
    const double rcv = m_addons->fieldByName(QStringLiteral("RCV"))->asFloat();
    const QString text = m_addons->fieldByName(QStringLiteral("Description"))->asString();
    // A row without a positive amount may stay untitled. With an RCV of 50, an empty text or the
    // placeholder in whatever letter case is refused.
    if (rcv <= 0 || (!text.isEmpty() && text.compare(kUntitled, Qt::CaseInsensitive) != 0))
        return true;
    orv::Messages().messageDlg(QStringLiteral("Please enter the appropriate \"Description\"\r\nfor this item."),
                               orv::MsgDlgType::Information, orv::mbOK, 0);
    EDescription->setFocus();
    EDescription->selectAll();
    return false;
}

// Moves the edit to the clicked grid row and returns false when the present row may not be left
// yet.
bool TPFAddon::SelectRow(int row)
{
    DescriptionExit();
    if (!descriptionOk()) {
        // The click has already moved the highlight. Redrawing puts it back on the row that is
        // still current.
        fillGrid();
        AbortIfFailed(SafeEdit(m_addons.get(), kMsgId));
        return false;
    }
    AbortIfFailed(SafePost(m_addons.get(), kMsgId));
    m_addons->first();
    // The grid lists the rows in table order, so the row number is the distance from the first
    // record: row 2 is the third one.
    m_addons->moveBy(row);
    fillGrid();
    AbortIfFailed(SafeEdit(m_addons.get(), kMsgId));
    showRow();
    return true;
}

// Takes over the typed description. It posts and redraws only when the text differs, so a repeated
// call does nothing, and it skips the retotal because a text changes no amount. Many handlers call
// it first, since the box may hold text that has not reached the row.
void TPFAddon::DescriptionExit()
{
    if (m_silent)
        return;
    auto *field = m_addons->fieldByName(QStringLiteral("Description"));
    if (field->asString() != EDescription->text()) {
        field->setAsString(EDescription->text());
        AbortIfFailed(SafePost(m_addons.get(), kMsgId));
        fillGrid();
        AbortIfFailed(SafeEdit(m_addons.get(), kMsgId));
    }
}

// Adds a new item, but only once the present one has an acceptable description.
void TPFAddon::BitBtn1Click()
{
    DescriptionExit();
    if (!descriptionOk())
        return;
    // The present row must be stored before the append moves away from it. The new row is posted
    // by postRetotal.
    AbortIfFailed(SafePost(m_addons.get(), kMsgId));
    appendRow();
    postRetotal();
}

// Deletes the current item after a confirmation. There is no description check, so an item without
// a name can be removed.
void TPFAddon::BitBtn2Click()
{
    if (ConfirmYesNo(QStringLiteral("Delete Additional Item Entry:"),
                     m_addons->fieldByName(QStringLiteral("Description"))->asString())
        != orv::mrYes)
        return;
    AbortIfFailed(SafeDelete(m_addons.get(), kMsgId));
    // Deleting the last item would leave nothing to edit, so an empty one takes its place.
    if (m_addons->isEmpty())
        appendRow();
    postRetotal();
}

// Stores the typed amounts. Non-deductible items have their single amount in ECRCV and no
// depreciation, so in that mode EDEP is neither read nor stored.
void TPFAddon::ERCVExit()
{
    if (m_silent)
        return;
    const bool previous = std::exchange(m_noCheck, true);
    // The description check is off while the amounts are stored and retotalled. The guard brings
    // back the former setting on every way out, including an exception.
    const auto restore = qScopeGuard([&] { m_noCheck = previous; });
    QLineEdit *source = m_remProt ? ECRCV : ERCV;
    double rcv = 0, dep = 0;
    TryParseMoneyText(source->text(), rcv);
    if (!m_remProt)
        TryParseMoneyText(EDEP->text(), dep);
    m_addons->fieldByName(QStringLiteral("RCV"))->setAsFloat(rcv);
    if (!m_remProt)
        m_addons->fieldByName(QStringLiteral("Depreciation"))->setAsFloat(dep);
    postRetotal();
}

void TPFAddon::EPercentExit()
{
    if (m_silent)
        return;
    // Text that is not a number converts to 0.
    m_addons->fieldByName(QStringLiteral("Percentage"))->setAsFloat(EPercent->text().toDouble());
    postRetotal();
}

// Payment is hours times minimum wage plus material. At the default wage of 5.15, 10 hours and
// 20.00 of material give 71.50. It uses the values in the row, not those in the boxes, and the row
// must be in edit.
void TPFAddon::computePayment()
{
    m_addons->fieldByName(QStringLiteral("RCV"))
        ->setAsFloat(m_addons->fieldByName(QStringLiteral("HrsLabor"))->asFloat() * m_minWage
                     + m_addons->fieldByName(QStringLiteral("MatAmt"))->asFloat());
}

void TPFAddon::EMinHrsExit()
{
    if (m_silent)
        return;
    const bool previous = std::exchange(m_noCheck, true);
    const auto restore = qScopeGuard([&] { m_noCheck = previous; });
    double material = 0;
    TryParseMoneyText(EProtMaterial->text(), material);
    // Both inputs have to be in the row before computePayment reads them.
    m_addons->fieldByName(QStringLiteral("HrsLabor"))->setAsFloat(EMinHrs->text().toDouble());
    m_addons->fieldByName(QStringLiteral("MatAmt"))->setAsFloat(material);
    computePayment();
    postRetotal();
}

// Switches between fixed and variable cost. The controls change first, then the row, and the
// retotal follows.
void TPFAddon::CheckBox1Click(bool variable)
{
    if (m_silent)
        return;
    {
        const bool wasSilent = std::exchange(m_silent, true);
        setCostKind(variable);
        m_silent = wasSilent;
    }
    m_addons->fieldByName(QStringLiteral("IsVariableCost"))->setAsBoolean(variable);
    // A variable cost starts from the first basis, whatever the row held before.
    if (variable)
        m_addons->fieldByName(QStringLiteral("ApplyTo"))->setAsInteger(1);
    postRetotal();
}

// Makes the four check boxes work as a single choice. Tag and stored value differ: tag 1, "RCV
// After O&P", is stored as 3 and tag 2 as 2. Setting the boxes from code does not emit clicked, so
// the handler does not call itself.
void TPFAddon::rgApplyClick(int tag)
{
    if (m_silent)
        return;
    bool any = false;
    for (QCheckBox *b : ApplyBoxes)
        any = any || b->isChecked();
    if (!any || !ApplyBoxes[tag]->isChecked())
        tag = 0; // a click that leaves none checked falls back to "RCV Before O&P"
    for (int t = 0; t < 4; ++t)
        ApplyBoxes[t]->setChecked(t == tag);
    m_addons->fieldByName(QStringLiteral("ApplyTo"))->setAsInteger(kApplyOfTag[tag]);
    postRetotal();
}

// Shared by the flags that bear on the totals, which is why each click ends in a retotal.
void TPFAddon::storeBoxAndRetotal(const QString &field, const QCheckBox *box)
{
    if (m_silent)
        return;
    m_addons->fieldByName(field)->setAsBoolean(box->isChecked());
    postRetotal();
}

void TPFAddon::CBRecoverableClick()
{
    storeBoxAndRetotal(QStringLiteral("IsRecoverable"), CBRecoverable);
}

void TPFAddon::CBTaxableClick()
{
    storeBoxAndRetotal(QStringLiteral("IsTaxable"), CBTaxable);
}

void TPFAddon::cbmoldClick()
{
    storeBoxAndRetotal(QStringLiteral("IsInMold"), cbmold);
}

// This flag changes no amount, so it only goes into the row and is stored with the next post.
void TPFAddon::CBNotableClick()
{
    if (!m_silent)
        m_addons->fieldByName(QStringLiteral("IncludeNotes"))->setAsBoolean(CBNotable->isChecked());
}

// The choice is checked against the limits only on Done, so nothing is retotalled here.
void TPFAddon::RadioGroup1Click()
{
    if (!m_silent)
        m_addons->fieldByName(QStringLiteral("Mitigation"))->setAsInteger(RBProtective->isChecked() ? 1 : 0);
}

// Chooses between a typed total and a computed one. The total itself is worked out when hours or
// material are left, or on Done.
void TPFAddon::DBCheckBox1Click()
{
    const bool compute = DBCheckBox1->isChecked();
    if (!m_silent)
        m_addons->fieldByName(QStringLiteral("ComputeAmt"))->setAsBoolean(compute);
    // The total and its two inputs are never open together, so a typed total cannot compete with
    // the computed one.
    setEntry(ECRCV, !compute);
    setEntry(EMinHrs, compute);
    setEntry(EProtMaterial, compute);
}

// Limits the templates offered for recall to those that fit this mode. Since RemProt is copied
// with a template, this also keeps a recalled item inside the dialog's own filter. A
// non-deductible contents estimate gets "(RemProt = true) and (mitigation = 0)".
QString TPFAddon::templateFilter() const
{
    const QString kind = m_remProt ? QStringLiteral("RemProt = true") : QStringLiteral("RemProt = false");
    return m_contents ? QStringLiteral("(") + kind + QStringLiteral(") and (mitigation = 0)") : kind;
}

// Saves the current item as a template. Picking a listed name overwrites that template, and other
// text creates a new one. All templates are listed here, whatever the mode.
void TPFAddon::BitBtn4Click()
{
    DescriptionExit();
    Table templates(QLatin1String(kDataRootAlias), QStringLiteral("Mtaddons.db"));
    AbortIfFailed(SafeOpen(&templates, kMsgId));
    SafeCloseScope closing(&templates);
    TListSaveForm dialog(this);
    dialog.setWindowTitle(QStringLiteral("Additional Item Store"));
    dialog.cb->setEditable(true);
    for (templates.first(); !templates.eof(); templates.next())
        dialog.cb->addItem(templates.fieldByName(QStringLiteral("ItemName"))->asString(),
                           templates.fieldByName(QStringLiteral("Unq"))->asInteger());
    // Nothing is preselected, so accepting the suggested name does not overwrite the first
    // template in the list.
    dialog.cb->setCurrentIndex(-1);
    dialog.cb->setEditText(m_addons->fieldByName(QStringLiteral("Description"))->asString().left(14));
    dialog.Message1->setText(QStringLiteral("Enter a Name for the currently selected"));
    dialog.Message2->setText(dialog.cb->count() == 0 ? QStringLiteral("Additional Item:")
                                                     : QStringLiteral("Additonal Item, or choose one from list:"));
    if (orv::controls::ShowModal(dialog) != orv::mrOk)
        return;
    const QString typed = dialog.cb->currentText();
    const int chosen = dialog.cb->currentIndex();
    // An editable box can keep its index while its text is changed. Comparing the two makes an
    // altered name count as new: picking "Cleanup" and typing "Cleanup 2" adds a template.
    if (chosen < 0 || dialog.cb->itemText(chosen) != typed) {
        if (typed.isEmpty()) {
            orv::Messages().messageDlg(QStringLiteral("Addon Items Must Be Named."), orv::MsgDlgType::Information,
                                       orv::mbOK, 0);
            return;
        }
        AbortIfFailed(SafeAppend(&templates, kMsgId));
        templates.fieldByName(QStringLiteral("Unq"))->setAsInteger(GetGAutoInc(3));
        templates.fieldByName(QStringLiteral("ItemName"))->setAsString(typed.left(15));
    } else {
        // The template may have gone while the dialog was open, in which case nothing is stored.
        if (!templates.locate(QStringLiteral("Unq"), {dialog.cb->itemData(chosen).toInt()}))
            return;
        AbortIfFailed(SafeEdit(&templates, kMsgId));
    }
    copyTemplateFields(*m_addons, templates);
    AbortIfFailed(SafePost(&templates, kMsgId));
}

// Adds a new item filled from a stored template. Like New, it first requires an acceptable
// description on the present row. It ends quietly when no template fits the mode.
void TPFAddon::BitBtn5Click()
{
    DescriptionExit();
    if (!descriptionOk())
        return;
    Table templates(QLatin1String(kDataRootAlias), QStringLiteral("Mtaddons.db"));
    templates.setFilter(templateFilter());
    templates.setFiltered(true);
    AbortIfFailed(SafeOpen(&templates, kMsgId));
    SafeCloseScope closing(&templates);
    if (templates.isEmpty())
        return;
    TListSaveForm dialog(this);
    dialog.UseTabbedList();
    dialog.EnableDblClickAccept();
    QList<int> ids;
    ListTemplates(dialog, templates, ids);
    dialog.setWindowTitle(QStringLiteral("Recall Stored Additional Item"));
    dialog.Message1->setText(QString());
    dialog.Message2->setText(QStringLiteral("Select an Additional Item from List"));
    // A successful lookup also leaves the template table on the chosen record, which the copy
    // below depends on.
    if (orv::controls::ShowModal(dialog) != orv::mrOk || LocateChosenTemplate(dialog, templates, ids) < 0)
        return;
    AbortIfFailed(SafePost(m_addons.get(), kMsgId));
    // The defaults come first and the template's fields replace them. The new row thus keeps its
    // own Sequence and EstimateID, and its mold flag stays off.
    appendRow();
    copyTemplateFields(templates, *m_addons);
    postRetotal();
}

// Deletes a stored template. The list is not filtered by mode, and the estimate's own items are
// not touched.
void TPFAddon::BitBtn6Click()
{
    Table templates(QLatin1String(kDataRootAlias), QStringLiteral("Mtaddons.db"));
    AbortIfFailed(SafeOpen(&templates, kMsgId));
    SafeCloseScope closing(&templates);
    if (templates.isEmpty())
        return;
    TListSaveForm dialog(this);
    dialog.UseTabbedList();
    dialog.EnableDblClickAccept();
    dialog.Label1->setText(QStringLiteral("Name"));
    dialog.Label2->setText(QStringLiteral("Description"));
    dialog.RkTabbedListBox1->ClearTabs();
    dialog.RkTabbedListBox1->SetTabStop(15);
    QList<int> ids;
    const QStringList texts = ListTemplates(dialog, templates, ids);
    // The first template is preselected, so there is a choice even if the user accepts at once.
    dialog.RkTabbedListBox1->setCurrentItem(dialog.RkTabbedListBox1->topLevelItem(0));
    dialog.setWindowTitle(QStringLiteral("Delete Stored Additional Item"));
    dialog.Message1->setText(QString());
    dialog.Message2->setText(QStringLiteral("Choose an Additional Item to Delete"));
    if (orv::controls::ShowModal(dialog) != orv::mrOk)
        return;
    // Besides giving the index into texts, this puts the table on the record that deleteRecord
    // removes.
    const int index = LocateChosenTemplate(dialog, templates, ids);
    if (index < 0)
        return;
    if (ConfirmYesNo(QStringLiteral("Delete:"), texts[index]) == orv::mrYes)
        templates.deleteRecord();
}

// Returns true when the dialog closes. On a refusal it returns false with the row back in edit,
// because the handlers of the screen, still in use, write straight into it.
bool TPFAddon::ExitBtnClick()
{
    DescriptionExit();
    // Brings RCV in line with the hours and material in the row, in case the payment was not
    // computed since the box was ticked.
    if (DBCheckBox1->isChecked())
        computePayment();
    // FloodLimitQuestion reads Addons.db through a table of its own, so the row has to be posted
    // before the totals are taken.
    AbortIfFailed(SafePost(m_addons.get(), kMsgId));
    m_addons->refresh();
    // The limits apply only to the non-deductible items of a flood policy. Answering anything but
    // Yes keeps the dialog open.
    if (m_remProt && m_flood) {
        const QString question = FloodLimitQuestion(m_claimFolder, QLatin1String(kDataRootAlias));
        if (!question.isEmpty()
            && orv::Messages().messageDlg(question, orv::MsgDlgType::Confirmation, orv::mbYes | orv::mbNo, 0)
                   != orv::mrYes) {
            AbortIfFailed(SafeEdit(m_addons.get(), kMsgId));
            return false;
        }
    }
    if (!descriptionOk()) {
        AbortIfFailed(SafeEdit(m_addons.get(), kMsgId));
        return false;
    }
    // Tells FormClose that the checks are done, so that it does not repeat them.
    m_closing = true;
    done(orv::mrOk);
    return true;
}

// Stores the last row and closes the table. Once the table is closed a further call does nothing,
// so the destructor can run it after an earlier close.
void TPFAddon::FormClose()
{
    if (!m_addons || !m_addons->active())
        return;
    if (!m_closing) {
        // Closed without Done (the modal runner, Escape): the description check still holds.
        DescriptionExit();
        // The abort stops before the final post and close below.
        if (!descriptionOk())
            orv::SilentAbort();
    }
    AbortIfFailed(SafePost(m_addons.get(), kMsgId));
    SafeClose(m_addons.get(), kMsgId);
}
