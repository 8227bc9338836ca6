/*
 * Edits one component row of a valuation and keeps it in edit mode for as long as the dialog is
 * shown. Open finds the row, loads its qualities and starts the edit; showEvent then chooses the
 * page by whether there are qualities. The handlers change fields of that row or remember the
 * chosen quality, and Finish stores or drops the result once the dialog has closed.
 * RunComponentDialog keeps these calls in order, also when one of them throws.
 */
#include "valuationwizard/Vcusstru.h"

#include "controls/ModalRunner.h"
#include "foundation/DataSetRoutines.h"
#include "foundation/Formatting.h"
#include "foundation/HelpTopics.h"
#include "foundation/SafeOps.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataGrid.h"
#include "platform/dataui/DataSource.h"
#include "platform/dataui/FieldLink.h"
#include "platform/db/Table.h"
#include "valuation/VCost1.h"
#include "valuationwizard/I2vwizc.h"

#include <QCheckBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QResizeEvent>
#include <QSpinBox>
#include <QStackedWidget>
#include <QVBoxLayout>

#include <cmath>

using orv::db::Table;

namespace {

constexpr int kMsgId = 999;

} // namespace

// Builds both pages at once and links them to the same component source, so ComponentText and
// ComponentCost each have a control on either page. The tables don't exist yet; Open attaches them
// to the sources.
TVCompQualForm::TVCompQualForm(QWidget *owner)
    : QDialog(owner), m_componentSource(new orv::dataui::DataSource(this)),
      m_qualitySource(new orv::dataui::DataSource(this))
{
    setObjectName(QStringLiteral("TVCompQualForm"));
    setWindowTitle(QStringLiteral("Building Component"));
    auto named = [](auto *w, const char *name) {
        w->setObjectName(QLatin1String(name));
        return w;
    };
    Notebook1 = named(new QStackedWidget(this), "Notebook1");
    SystemDefined = named(new QWidget(Notebook1), "SystemDefined");
    UserDefined = named(new QWidget(Notebook1), "UserDefined");
    Notebook1->addWidget(SystemDefined);
    Notebook1->addWidget(UserDefined);

    // "Standard Component"
    auto *standardTitle = new QLabel(QStringLiteral("Standard Component"), SystemDefined);
    QualityGrid = named(new orv::dataui::DataGrid(SystemDefined), "QualityGrid");
    QualityGrid->setToolTip(QStringLiteral("Double Click to Select Description."));
    QualityGrid->setReadOnly(true);
    QualityGrid->setRowSelect(true);
    QualityGrid->setTitleClickSorts(false);
    QFont bold = QualityGrid->horizontalHeader()->font();
    bold.setBold(true);
    QualityGrid->horizontalHeader()->setFont(bold);
    // Two lines of text per row, matching the start value 2 of LinesEdit below. The spin box isn't
    // connected yet when that value is set, so the height has to be given here too.
    QualityGrid->setRowHeightPercent(200);
    QualityGrid->setWordWrap(true);
    // An item view receives its mouse events on the viewport, so a filter on the grid itself would
    // miss the double click.
    QualityGrid->viewport()->installEventFilter(this);
    LinesEdit = named(new QSpinBox(SystemDefined), "LinesEdit");
    LinesEdit->setRange(1, 10);
    LinesEdit->setValue(2);
    DescriptionMemo = named(new QPlainTextEdit(SystemDefined), "DescriptionMemo");
    OverrideCostEdit = named(new QLineEdit(SystemDefined), "OverrideCostEdit");
    UseOverrideCheck = named(new QCheckBox(QStringLiteral("Use Override Cost"), SystemDefined), "UseOverrideCheck");
    CalculatedCostEdit = named(new QLineEdit(SystemDefined), "CalculatedCostEdit");
    CalculatedCostEdit->setReadOnly(true);
    QPalette grey = CalculatedCostEdit->palette();
    grey.setColor(QPalette::Base, grey.color(QPalette::Window));
    CalculatedCostEdit->setPalette(grey);
    AdjustmentEdit = named(new QLineEdit(SystemDefined), "AdjustmentEdit");
    AdjustmentEdit->setToolTip(QStringLiteral("Adjustement Factor Percent Increase"));
    // One to three digits.
    AdjustmentEdit->setValidator(new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,3}")), AdjustmentEdit));
    auto *lines = new QHBoxLayout;
    lines->addStretch();
    lines->addWidget(new QLabel(QStringLiteral("Number of Lines:"), SystemDefined));
    lines->addWidget(LinesEdit);
    auto *costs = new QFormLayout;
    costs->addRow(QStringLiteral("Override Cost"), OverrideCostEdit);
    costs->addRow(QString(), UseOverrideCheck);
    costs->addRow(QStringLiteral("Calculated Cost"), CalculatedCostEdit);
    costs->addRow(QStringLiteral("Adjustment %"), AdjustmentEdit);
    auto *standard = new QVBoxLayout(SystemDefined);
    standard->addWidget(standardTitle);
    standard->addWidget(QualityGrid, 1);
    standard->addLayout(lines);
    standard->addWidget(new QLabel(QStringLiteral("Selected Valuation Component Description"), SystemDefined));
    standard->addWidget(DescriptionMemo);
    standard->addLayout(costs);

    // "Additional Component"
    NameEdit = named(new QLineEdit(UserDefined), "NameEdit");
    UserDescriptionMemo = named(new QPlainTextEdit(UserDefined), "UserDescriptionMemo");
    UserCostEdit = named(new QLineEdit(UserDefined), "UserCostEdit");
    auto *cost = new QHBoxLayout;
    cost->addWidget(new QLabel(QStringLiteral("$"), UserDefined));
    cost->addWidget(UserCostEdit);
    cost->addStretch();
    auto *user = new QVBoxLayout(UserDefined);
    user->addWidget(new QLabel(QStringLiteral("Additional Component"), UserDefined));
    user->addWidget(new QLabel(QStringLiteral("Component Name"), UserDefined));
    user->addWidget(NameEdit);
    user->addWidget(new QLabel(QStringLiteral("Component Description"), UserDefined));
    user->addWidget(UserDescriptionMemo, 1);
    user->addWidget(new QLabel(QStringLiteral("Component Cost"), UserDefined));
    user->addLayout(cost);

    OKBtn = named(new QPushButton(QStringLiteral("OK"), this), "OKBtn");
    OKBtn->setDefault(true);
    CancelBtn = named(new QPushButton(QStringLiteral("Cancel"), this), "CancelBtn");
    HelpBtn = named(new QPushButton(QStringLiteral("Help"), this), "HelpBtn");
    DeleteBtn = named(new QPushButton(QStringLiteral("Delete"), this), "DeleteBtn");
    // A focused button with auto default would take Enter for itself; switched off, Enter goes to
    // OK.
    for (QPushButton *b : {CancelBtn, HelpBtn, DeleteBtn})
        b->setAutoDefault(false);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(DeleteBtn);
    buttons->addStretch();
    buttons->addWidget(OKBtn);
    buttons->addWidget(CancelBtn);
    buttons->addWidget(HelpBtn);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(Notebook1, 1);
    layout->addLayout(buttons);

    using namespace orv::dataui;
    QualityGrid->setDataSource(m_qualitySource);
    QualityGrid->setColumns({makeColumn(QStringLiteral("QualText"), QStringLiteral("Construction Quality"), 20),
                             makeColumn(QStringLiteral("Description"), QStringLiteral("Component Description"), 39)});
    linkMemo(DescriptionMemo, m_componentSource, QStringLiteral("ComponentText"));
    linkLineEdit(OverrideCostEdit, m_componentSource, QStringLiteral("OverrideCost"));
    linkCheckBox(UseOverrideCheck, m_componentSource, QStringLiteral("UseOverride"));
    linkLineEdit(CalculatedCostEdit, m_componentSource, QStringLiteral("ComponentCost"))->setReadOnly(true);
    FieldLink *adjustment = linkLineEdit(AdjustmentEdit, m_componentSource, QStringLiteral("BaseAdjustment"));
    linkLineEdit(NameEdit, m_componentSource, QStringLiteral("ComponentName"));
    linkMemo(UserDescriptionMemo, m_componentSource, QStringLiteral("ComponentText"));
    linkLineEdit(UserCostEdit, m_componentSource, QStringLiteral("ComponentCost"));

    // Runs on leaving the edit and not on each key, so typing 15 doesn't first apply 1 percent.
    connect(adjustment, &FieldLink::exited, this, [this] { ValuationGuarded([this] { AdjustmentExit(); }); });
    connect(m_componentSource, &DataSource::dataChange, this, [this](orv::db::Field *field) {
        if (field && field->fieldName().compare(QLatin1String("OverrideCost"), Qt::CaseInsensitive) == 0)
            ValuationGuarded([this] { OverrideCostChange(); });
    });
    connect(LinesEdit, &QSpinBox::valueChanged, this, [this](int value) { LinesChange(value); });
    for (QWidget *w : {static_cast<QWidget *>(NameEdit), static_cast<QWidget *>(DescriptionMemo),
                       static_cast<QWidget *>(UserDescriptionMemo)})
        w->installEventFilter(this);
    // Ends the dialog without posting. The row stays in edit mode until Finish gets this result.
    connect(OKBtn, &QPushButton::clicked, this, [this] { done(orv::mrOk); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { done(orv::mrCancel); });
    connect(HelpBtn, &QPushButton::clicked, this, [] {
        ValuationGuarded([] { ShowHelpTopic(GetHelpTopic(QStringLiteral("Custom Components"))); });
    });
    connect(DeleteBtn, &QPushButton::clicked, this, [this] { ValuationGuarded([this] { DeleteBtnClick(); }); });

    resize(ScaledSize(520, 480));
    // Taken after the resize, as this is the shape that resizeEvent keeps. Until this line the
    // ratio is 0, which makes resizeEvent leave the size alone.
    m_aspect = double(height()) / double(width());
}

// The tables are members and are destroyed before the sources, which are child objects deleted by
// the base class. Detaching first keeps a source from pointing to a table that is gone.
TVCompQualForm::~TVCompQualForm()
{
    m_componentSource->setDataSet(nullptr);
    m_qualitySource->setDataSet(nullptr);
}

void TVCompQualForm::setCaption(const QString &name)
{
    setWindowTitle(QStringLiteral("Building Component - (") + name + QLatin1Char(')'));
}

// Has to run before the dialog is shown, because showEvent relies on the row and on
// m_hasQualities. It throws when a table can't be opened or the row can't be edited; the caller
// then still has to call Finish.
void TVCompQualForm::Open(int category, int type, const QString &claimFolder, int valuationKey,
                          const QString &componentName, int row)
{
    m_components = std::make_unique<Table>(claimFolder, QStringLiteral("STRUVALU.DB"));
    AbortIfFailed(SafeOpen(m_components.get(), kMsgId));
    // Limits the table to the rows of this valuation, so counting starts at its first component.
    // Row 3 moves on twice from there, and row has to lie within that range.
    m_components->setRange({valuationKey}, {valuationKey});
    m_components->first();
    for (int i = 1; i < row; ++i)
        m_components->next();
    m_category = category;
    m_type = type;
    m_componentIndex = m_components->fieldByName(QStringLiteral("ComponentIndex"))->asInteger();
    m_row = row;

    const QString year = VCostForm1 ? VCostForm1->DataPath() : QString();
    m_headings = std::make_unique<Table>(year, QStringLiteral("STCOMPHD.DB"));
    m_headings->setReadOnly(true);
    m_qualities = std::make_unique<Table>(year, QStringLiteral("STRUQUAL.DB"));
    m_qualities->setReadOnly(true);
    // The calculated field has to be declared before the table opens. Its 32 characters are the
    // reason the heading is cut to the same length below.
    m_qualities->addCalculatedField(QStringLiteral("QualText"), orv::db::FieldType::Alpha, 32);
    // Gives each quality row its name from the headings table, found by category, type and quality
    // index. A quality without a heading gets an empty text.
    m_qualities->onCalcFields = [this](orv::db::DataSet &q) {
        QString text;
        if (m_headings->active()
            && m_headings->findKey({m_category, m_type, q.fieldByName(QStringLiteral("QualityIndex"))->asInteger()}))
            text = m_headings->fieldByName(QStringLiteral("Description"))->asString().left(32);
        q.fieldByName(QStringLiteral("QualText"))->setAsString(text);
    };
    // The headings open first, since showing a quality row already looks up its name there.
    AbortIfFailed(SafeOpen(m_headings.get(), kMsgId));
    AbortIfFailed(SafeOpen(m_qualities.get(), kMsgId));
    m_qualities->setRange({category, type, m_componentIndex}, {category, type, m_componentIndex});
    // Decides the page, the Delete button and whether a double click does anything. An empty range
    // means the component has no qualities to choose from.
    m_hasQualities = !m_qualities->isEmpty();

    // Where the row keeps a quality index beside the quality value, the two differ by a
    // fixed offset that a new choice keeps.
    const orv::db::Field *qualityIndex = m_components->findField(QStringLiteral("ComponentQualityIndex"));
    m_hasQualityIndex = qualityIndex != nullptr;
    // The quality is kept as a number with fraction but used as a whole one. With quality 13 and
    // index 3 the offset is 10, so choosing index 4 later stores 13 + 1 = 14. Without the index
    // field the offset is 0 and both numbers are the same.
    const int quality = int(m_components->fieldByName(QStringLiteral("ComponentQuality"))->asFloat());
    if (m_hasQualityIndex) {
        m_selectedQuality = qualityIndex->asInteger();
        m_offset = quality - m_selectedQuality;
    } else {
        m_selectedQuality = quality;
        m_offset = 0;
    }
    // Only the grid's cursor falls back to the first row when the stored quality isn't listed;
    // m_selectedQuality keeps the stored number until the user double clicks a row.
    if (m_hasQualities && !m_qualities->locate(QStringLiteral("QualityIndex"), {m_selectedQuality}))
        m_qualities->first();

    // The edit starts before the sources are attached, so the linked controls meet a row that can
    // already be changed.
    AbortIfFailed(SafeEdit(m_components.get(), kMsgId));
    // A table of an older claim without the percentage offers none.
    AdjustmentEdit->setEnabled(m_components->findField(QStringLiteral("BaseAdjustment")) != nullptr);
    m_componentSource->setDataSet(m_components.get());
    m_qualitySource->setDataSet(m_qualities.get());
    setCaption(componentName);
    // A failed topic lookup must not keep the dialog from opening, so the default topic takes its
    // place.
    try {
        const int topic = GetHelpTopic(QStringLiteral("Custom Components"));
        setProperty("helpContext", topic);
    } catch (const orv::Exception &) {
        setProperty("helpContext", kDefaultHelpTopic);
    }
}

// Sets up the page for the row that Open loaded. Spontaneous events come from the window system,
// as when a minimized window is restored; they are skipped so that the focus and the remembered
// override cost aren't reset in the middle of an edit.
void TVCompQualForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    if (event->spontaneous() || !m_components)
        return;
    if (!m_hasQualities) {
        DeleteBtn->show();
        Notebook1->setCurrentWidget(UserDefined);
        NameEdit->setFocus();
    } else {
        DeleteBtn->hide();
        Notebook1->setCurrentWidget(SystemDefined);
        DescriptionMemo->setFocus();
    }
    // The stored cost is the starting point for OverrideCostChange, so a report that repeats it
    // isn't taken for an entry by the user.
    m_lastOverride = m_components->fieldByName(QStringLiteral("OverrideCost"))->asFloat();
    UpdateOKButton();
}

void TVCompQualForm::resizeEvent(QResizeEvent *event)
{
    QDialog::resizeEvent(event);
    // The dialog keeps the shape it was made with.
    if (m_resizing || m_aspect <= 0)
        return;
    // The height follows the width. At a size of 520 by 480 the ratio is about 0.923, so a width
    // of 700 gives 646, cut to a whole pixel.
    const int wanted = int(width() * m_aspect);
    if (wanted != height()) {
        // resize calls this handler again for a visible window; the flag ends that inner call at
        // once.
        m_resizing = true;
        resize(width(), wanted);
        m_resizing = false;
    }
}

// Catches the double click on the grid and the typing in three text controls. The double click is
// consumed, while key releases are still passed on to the control.
bool TVCompQualForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == QualityGrid->viewport() && event->type() == QEvent::MouseButtonDblClick) {
        ValuationGuarded([this] { QualityGridDblClick(); });
        return true;
    }
    // On release the character is already in the control, so the checks see the new text. On the
    // key press they would still see the old one.
    if (event->type() == QEvent::KeyRelease) {
        if (watched == NameEdit)
            NameKeyUp();
        else if (watched == DescriptionMemo || watched == UserDescriptionMemo)
            UpdateOKButton();
    }
    return QDialog::eventFilter(watched, event);
}

// Takes over the description of the grid's current row. The text goes into the component row at
// once, but the quality number is held in m_selectedQuality until Finish writes it.
void TVCompQualForm::QualityGridDblClick()
{
    if (!m_hasQualities || m_qualities->isEmpty())
        return;
    m_components->fieldByName(QStringLiteral("ComponentText"))
        ->setAsString(m_qualities->fieldByName(QStringLiteral("Description"))->asString());
    m_selectedQuality = m_qualities->fieldByName(QStringLiteral("QualityIndex"))->asInteger();
    // A preview only: the engine prices the chosen quality after OK.
    if (VCostForm1)
        CalculatedCostEdit->setText(VCostForm1->GetComponentQualCostText(m_row, m_selectedQuality + m_offset));
    // The description was set through the field, not typed, so no key release brings the button up
    // to date.
    UpdateOKButton();
}

// Turns the percentage into an override cost. It starts from ComponentCost and not from the
// present override, so leaving the edit twice doesn't raise the cost twice: 200.00 with 15 percent
// gives 230.00 each time.
void TVCompQualForm::AdjustmentExit()
{
    orv::db::Table &t = *m_components;
    const orv::db::Field *field = t.findField(QStringLiteral("BaseAdjustment"));
    const double adjustment = field ? field->asFloat() : 0;
    // An empty or zero percentage leaves the override as it is, and so does a table without the
    // field.
    if (!(adjustment > 0))
        return;
    // Writing OverrideCost reports a change that leads to OverrideCostChange, which would set the
    // percentage back to 0. The flag holds it off during the writes, and m_lastOverride does so
    // for a later report of the same cost.
    m_busy = true;
    const double cost = RoundPlaces(t.fieldByName(QStringLiteral("ComponentCost"))->asFloat() * (1 + adjustment / 100), 2);
    t.fieldByName(QStringLiteral("UseOverride"))->setAsBoolean(true);
    t.fieldByName(QStringLiteral("OverrideCost"))->setAsFloat(cost);
    m_lastOverride = cost;
    m_busy = false;
}

// Handles an override cost entered by the user: it switches the override on and clears the
// percentage, which no longer explains the cost. Returns early when the change comes from
// AdjustmentExit, when the row isn't being edited or when the cost is the one already known.
void TVCompQualForm::OverrideCostChange()
{
    if (m_busy || !m_components || !IsInEditMode(m_components.get()))
        return;
    orv::db::Table &t = *m_components;
    const double cost = t.fieldByName(QStringLiteral("OverrideCost"))->asFloat();
    if (cost == m_lastOverride)
        return;
    m_busy = true;
    t.fieldByName(QStringLiteral("UseOverride"))->setAsBoolean(true);
    if (orv::db::Field *adjustment = t.findField(QStringLiteral("BaseAdjustment")))
        adjustment->setAsFloat(0);
    m_lastOverride = cost;
    m_busy = false;
}

// OK needs a description that isn't blank, and on the user page a name as well. The page shown
// decides which memo is read.
void TVCompQualForm::UpdateOKButton()
{
    if (!m_components || !m_components->active())
        return;
    // What is typed counts, also before the memo has written it into the row.
    const bool user = Notebook1->currentWidget() == UserDefined;
    const bool description = !IsAllSpaces((user ? UserDescriptionMemo : DescriptionMemo)->toPlainText());
    if (user)
        OKBtn->setEnabled(description && !IsAllSpaces(NameEdit->text()));
    else
        OKBtn->setEnabled(description);
}

void TVCompQualForm::NameKeyUp()
{
    UpdateOKButton();
    setCaption(NameEdit->text());
}

// The grid takes the height in percent of one line, so 3 lines become 300.
void TVCompQualForm::LinesChange(int lines)
{
    QualityGrid->setRowHeightPercent(lines * 100);
}

// The pending edit is dropped before VCostForm1 deletes the component, so this dialog no longer
// holds the row in edit mode. The index is read from the restored row, before the deletion.
void TVCompQualForm::DeleteBtnClick()
{
    AbortIfFailed(SafeCancel(m_components.get(), kMsgId));
    const int index = m_components->fieldByName(QStringLiteral("ComponentIndex"))->asInteger();
    if (VCostForm1)
        VCostForm1->DeleteComponentByIndex(index);
    // This result tells Finish that there is nothing left to post or cancel, and tells the caller
    // that the component was deleted.
    done(orv::mrRetry);
}

// Must run once after each Open, whatever the outcome, as it ends the edit and closes the tables.
// Does nothing when no component table was created. A result other than OK or Retry counts as a
// cancel, so closing the window drops the changes.
void TVCompQualForm::Finish(int result)
{
    if (!m_components)
        return;
    if (result == orv::mrOk) {
        orv::db::Table &t = *m_components;
        // The fields below can be written only in edit mode, so the edit is started again if it
        // has ended meanwhile.
        if (!IsInEditMode(&t))
            AbortIfFailed(SafeEdit(&t, kMsgId));
        // Index and value are written together to keep their distance: index 4 with offset 10
        // stores 4 and 14. If the user chose nothing, m_selectedQuality still holds what Open
        // read.
        if (m_hasQualityIndex) {
            t.fieldByName(QStringLiteral("ComponentQualityIndex"))->setAsInteger(m_selectedQuality);
            t.fieldByName(QStringLiteral("ComponentQuality"))->setAsFloat(m_selectedQuality + m_offset);
        } else {
            t.fieldByName(QStringLiteral("ComponentQuality"))->setAsFloat(m_selectedQuality);
        }
        AbortIfFailed(SafePost(&t, kMsgId));
    } else if (result != orv::mrRetry) {
        AbortIfFailed(SafeCancel(m_components.get(), kMsgId));
    }
    // The sources are detached once the row is posted or dropped, so the linked controls don't
    // follow the tables while they close.
    m_componentSource->setDataSet(nullptr);
    m_qualitySource->setDataSet(nullptr);
    AbortIfFailed(SafeClose(m_components.get(), kMsgId));
    AbortIfFailed(SafeClose(m_qualities.get(), kMsgId));
    SafeClose(m_headings.get(), kMsgId);
}

int RunComponentDialog(QWidget *owner, int category, int type, const QString &claimFolder, int valuationKey,
                       const QString &componentName, int row)
{
    TVCompQualForm dialog(owner);
    int result = orv::mrCancel;
    try {
        dialog.Open(category, type, claimFolder, valuationKey, componentName, row);
        result = orv::controls::ShowModal(dialog);
    } catch (...) {
        // Open may have failed halfway or the dialog may have thrown, so the edit is cancelled
        // here. Failures of this cleanup are ignored to let the first exception reach the caller.
        orv::IgnoringFailures([&] { dialog.Finish(orv::mrCancel); });
        throw;
    }
    // Stands outside the try block, so a failed post is reported to the caller and doesn't start a
    // second Finish.
    dialog.Finish(result);
    return result;
}
