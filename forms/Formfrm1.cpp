/*
 * Shows one fill-in form of a claim: a list of its answers coloured by state on the left, the
 * engine's preview on the right, with zoom, filters, a lock and a wizard button. CreateForForm
 * opens the tables and the engine; the first show refills an unlocked form from the claim, builds
 * the list and draws the preview. Later edits, refreshes and wizard runs change the tables and
 * start Timer1, which rebuilds the list and redraws once the triggering event is over. Timer2
 * re-zooms after a resize and Timer3 blinks the wizard panel. The end of the code registers the
 * view, its printing and its field editor with the application.
 */
#include "forms/Formfrm1.h"

#include "appcore/ClaimCommandServices.h"
#include "appcore/DocumentForms.h"
#include "estimate/ClaimFigures.h"
#include "estimate/EstimatingUtilities.h"
#include "forms/ClaimFormFields.h"
#include "forms/Form02.h"
#include "forms/Formedt1.h"
#include "forms/FormTemplates.h"
#include "forms/Formfil1.h"
#include "forms/FormsPrint.h"
#include "forms/Interp2.h"
#include "forms/SelectFormDlg.h"
#include "foundation/HelpTopics.h"
#include "foundation/IniData.h"
#include "foundation/SafeOps.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/MessageService.h"
#include "platform/db/Table.h"
#include "printing/FormAnswers.h"

#include <QCheckBox>
#include <QDateTime>
#include <QEvent>
#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainter>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

namespace {

constexpr int kMsgId = 999;
// Row sizes are design units; ScaleX, ScaleY and ScaledRect turn them into pixels.
constexpr int kRowHeight = 15;
constexpr int kRowWidth = 161;
constexpr double kZoomStep = 1.2;
constexpr double kMaxZoom = 200;
// Put in front of the claim tree node's text when the form is locked and cut off again when it is
// unlocked.
const QChar kLockMark(1);
const QString kRowHint = QStringLiteral("Click here to edit form field.");

// A function-local static is built at its first use, so the runner can be set at any point of
// start-up. Until then it is an empty function, which FormWizardBtnClick tests for.
TFormWizardRunner &wizardRunner()
{
    static TFormWizardRunner runner;
    return runner;
}

// A plain widget does not fill its background from the palette by itself, hence the auto-fill
// flag.
void paint(QWidget *widget, const QColor &colour)
{
    widget->setAutoFillBackground(true);
    QPalette pal = widget->palette();
    pal.setColor(QPalette::Window, colour);
    pal.setColor(QPalette::Button, colour);
    widget->setPalette(pal);
}

// The coloured circle of a field row or a filter.
class Circle : public QWidget {
public:
    Circle(const QColor &colour, QWidget *parent) : QWidget(parent), m_colour(colour) {}
    QColor colour() const { return m_colour; }

protected:
    void paintEvent(QPaintEvent *) override
    {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setBrush(m_colour);
        p.setPen(Qt::black);
        // One less than the smaller side, so that the outline stays inside the widget. At 10 by 14
        // the circle is 9 wide and starts at 0, 2.
        const int d = qMin(width(), height()) - 1;
        p.drawEllipse(QRect((width() - d) / 2, (height() - d) / 2, d, d));
    }

private:
    QColor m_colour;
};

} // namespace

// These colours are also the rows' state: RebuildFieldList stores one in StateColour and
// FilterFieldList compares it to pick the filter. They must stay different from each other.
const QColor TFormForm01::kEmptyColour = Qt::red;
const QColor TFormForm01::kOverriddenColour = Qt::yellow;
const QColor TFormForm01::kCompletedColour = QColor(0, 255, 0);

void SetFormWizardRunner(TFormWizardRunner runner) { wizardRunner() = std::move(runner); }

// Builds the widgets, timers and tables but opens nothing: the tables have no database name and no
// engine is created until CreateForForm does it.
TFormForm01::TFormForm01(QWidget *owner, QTreeWidget *claimTree, int formId, const QString &claimDatabase)
    : TOrvaneReportForm(owner), m_claimTree(claimTree), m_formId(formId), m_claimDatabase(claimDatabase)
{
    setObjectName(QStringLiteral("TFormForm01"));

    auto *topBar = new QWidget(this);
    topBar->setObjectName(QStringLiteral("TopPanel"));
    const auto button = [](QWidget *parent, const char *name, const char *caption) {
        auto *b = new QPushButton(QString::fromUtf8(caption), parent);
        b->setObjectName(QLatin1String(name));
        return b;
    };
    ZoomInBtn = button(topBar, "ZoomInBtn", "Zoom In");
    ZoomOutBtn = button(topBar, "ZoomOutBtn", "Zoom Out");
    HelpBtn = button(topBar, "HelpBtn", "Help");
    HelpBtn->setToolTip(QStringLiteral("Help on Quillform"));
    auto *topLayout = new QHBoxLayout(topBar);
    topLayout->setContentsMargins(2, 2, 2, 2);
    topLayout->addWidget(ZoomInBtn);
    topLayout->addWidget(ZoomOutBtn);
    topLayout->addWidget(HelpBtn);
    topLayout->addStretch();

    auto *fieldPanel = new QWidget(this);
    fieldPanel->setObjectName(QStringLiteral("FieldPanel"));
    fieldPanel->setFixedWidth(ScaleX(kRowWidth + 30));
    Panel2 = new QFrame(fieldPanel);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    FormWizardBtn = button(Panel2, "FormWizardBtn", "Form Wizard");
    FormWizardBtn->setToolTip(QStringLiteral("Display First Form Wizard Screen"));
    auto *wizardLayout = new QVBoxLayout(Panel2);
    wizardLayout->setContentsMargins(6, 6, 6, 6);
    wizardLayout->addWidget(FormWizardBtn);

    FieldScrollBox = new QScrollArea(fieldPanel);
    FieldScrollBox->setObjectName(QStringLiteral("FieldScrollBox"));
    FieldScrollBox->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Made without a parent because setWidget hands it to the scroll area. The area does not
    // resize it by default, so FilterFieldList sets its size.
    m_fieldList = new QWidget;
    m_fieldList->setObjectName(QStringLiteral("FieldList"));
    FieldScrollBox->setWidget(m_fieldList);

    auto *filters = new QWidget(fieldPanel);
    filters->setObjectName(QStringLiteral("FilterPanel"));
    auto *filterLayout = new QVBoxLayout(filters);
    filterLayout->setContentsMargins(2, 2, 2, 2);
    // `box` is a reference to the member pointer, so the call also fills in EmptyFieldsCheck and
    // its two companions.
    const auto filter = [&](QCheckBox *&box, const char *name, const char *caption, const QColor &colour) {
        auto *line = new QHBoxLayout;
        auto *circle = new Circle(colour, filters);
        circle->setFixedSize(ScaleX(10), ScaleY(14));
        box = new QCheckBox(QString::fromUtf8(caption), filters);
        box->setObjectName(QLatin1String(name));
        box->setChecked(true);
        // Bound to clicked rather than toggled: setting a tick from code does not rebuild the
        // list.
        connect(box, &QCheckBox::clicked, this, &TFormForm01::FilterClick);
        line->addWidget(circle);
        line->addWidget(box);
        line->addStretch();
        filterLayout->addLayout(line);
    };
    filter(EmptyFieldsCheck, "EmptyFieldsCheck", "Empty Fields", kEmptyColour);
    filter(OverriddenFieldsCheck, "OverriddenFieldsCheck", "Overridden Fields", kOverriddenColour);
    filter(CompletedFieldsCheck, "CompletedFieldsCheck", "Completed Fields", kCompletedColour);
    LockCheck = new QCheckBox(QStringLiteral("Lock"), filters);
    LockCheck->setObjectName(QStringLiteral("LockCheck"));
    LockCheck->setToolTip(QStringLiteral("Disallow changes to form data."));
    filterLayout->addWidget(LockCheck);
    RefreshBtn = button(filters, "RefreshBtn", "Refresh with Claim Data");
    RefreshBtn->setToolTip(QStringLiteral("Remove any overrides.  Use current claim data."));
    filterLayout->addWidget(RefreshBtn);

    auto *fieldLayout = new QVBoxLayout(fieldPanel);
    fieldLayout->setContentsMargins(0, 0, 0, 0);
    fieldLayout->addWidget(Panel2);
    fieldLayout->addWidget(FieldScrollBox, 1);
    fieldLayout->addWidget(filters);

    ScrollBox1 = new QScrollArea(this);
    ScrollBox1->setObjectName(QStringLiteral("ScrollBox1"));
    ScrollBox1->setToolTip(QStringLiteral("Click in blue box to edit form field."));
    // The box's own resize events start Timer2 in eventFilter.
    ScrollBox1->installEventFilter(this);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->addWidget(fieldPanel);
    body->addWidget(ScrollBox1, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(topBar);
    layout->addLayout(body, 1);

    // The timers are left repeating and unstarted; their slots stop them first, so each start
    // gives one tick unless the slot starts the timer again.
    const auto timer = [this](QTimer *&t, const char *name, int interval, void (TFormForm01::*slot)()) {
        t = new QTimer(this);
        t->setObjectName(QLatin1String(name));
        t->setInterval(interval);
        connect(t, &QTimer::timeout, this, slot);
    };
    // Used to put work off until the current event has been handled, not to measure time.
    timer(Timer1, "Timer1", 1, &TFormForm01::Timer1Timer);
    timer(Timer2, "Timer2", 100, &TFormForm01::Timer2Timer);
    timer(Timer3, "Timer3", 1000, &TFormForm01::Timer3Timer);

    connect(ZoomInBtn, &QPushButton::clicked, this, &TFormForm01::ZoomInClick);
    connect(ZoomOutBtn, &QPushButton::clicked, this, &TFormForm01::ZoomOutClick);
    connect(HelpBtn, &QPushButton::clicked, this, &TFormForm01::HelpBtnClick);
    connect(RefreshBtn, &QPushButton::clicked, this, &TFormForm01::RefreshBtnClick);
    // With clicked, the setChecked calls in CreateForForm and LockClick do not come back as a
    // user's lock or unlock.
    connect(LockCheck, &QCheckBox::clicked, this, &TFormForm01::LockClick);
    connect(FormWizardBtn, &QPushButton::clicked, this, &TFormForm01::FormWizardBtnClick);

    FormTable = std::make_unique<orv::db::Table>(QString(), QStringLiteral("FORM.DB"));
    FieldItemTable = std::make_unique<orv::db::Table>(QString(), QStringLiteral("FORMITEM.DB"));
}

TFormForm01 *TFormForm01::CreateForForm(QWidget *owner, QTreeWidget *claimTree, const QString &tableName, int formId,
                                        const QString &claimDatabase)
{
    Q_UNUSED(tableName);
    // Held by a unique_ptr so that a failure in any step below frees the half-built view.
    auto view = std::unique_ptr<TFormForm01>(new TFormForm01(owner, claimTree, formId, claimDatabase));
    view->Creating = true;
    orv::forms::OpenFormRows(view->FieldItemTable.get(), claimDatabase, formId);
    orv::forms::OpenFormRows(view->FormTable.get(), claimDatabase, formId);
    // The range is set but the cursor has to be put on the form's row; FormLocked and the other
    // FormTable reads rely on it staying there.
    view->FormTable->first();
    ApplyClaimCoverages();
    view->m_engine = orv::forms::TFormProcessForm::CreateWithPreview(view.get(), view->ScrollBox1);
    view->m_engine->OpenFormTables(claimDatabase);
    // The engine needs its tables open before a form can be selected in them.
    view->m_engine->SelectForm(formId);
    view->ColourWizardPanel();
    view->m_helpContext = GetHelpTopic(QStringLiteral("Quillform Overview FormFrm"));
    view->LockCheck->setChecked(view->FormLocked());
    view->Creating = false;
    // Ownership leaves the guard here; printFillInForm, for one, puts the result straight into a
    // unique_ptr of its own.
    return view.release();
}

TFormForm01::~TFormForm01()
{
    // The installed handler captures this view and would otherwise be called on a destroyed
    // object.
    OnFormFieldEdited = nullptr;
    // An edit still open on the form's row is posted rather than lost.
    if (FormTable->active() && (FormTable->state() == orv::db::DataSetState::Edit
                                || FormTable->state() == orv::db::DataSetState::Insert))
        SafePost(FormTable.get(), kMsgId);
    delete m_engine;
}

void TFormForm01::PrintDocument() { PrintActiveFillInForm(); }

// Without a row for the form the table is at its end, and the form counts as unlocked.
bool TFormForm01::FormLocked() const
{
    return !FormTable->eof() && FormTable->fieldByName(QStringLiteral("LockForm"))->asBoolean();
}

// For form 7 this reads the entry Trap-7; a missing entry gives 0. State 1 makes the panel blink,
// and a successful wizard run writes 2.
int TFormForm01::WizardState() const
{
    return IniDataReadInteger(m_claimDatabase, QStringLiteral("FormS"), QStringLiteral("Trap-%1").arg(m_formId), 0);
}

void TFormForm01::ColourWizardPanel()
{
    if (WizardState() == 1) {
        paint(Panel2, kEmptyColour);
        // The panel starts red, so the first tick of Timer3 turns it yellow.
        m_blinkRed = true;
        Timer3->start();
    } else {
        // Any state other than 1 ends up here, a missing entry included.
        paint(Panel2, kCompletedColour);
        Timer3->stop();
    }
}

void TFormForm01::FillFromClaim(bool keepOverrides)
{
    orv::forms::FillFormWithClaimData(m_claimDatabase, m_formId, keepOverrides, &orv::forms::GetClaimFormFieldValue);
}

void TFormForm01::showEvent(QShowEvent *event)
{
    TOrvaneReportForm::showEvent(event);
    // A widget gets a show event each time it reappears; refilling and rebuilding belong to the
    // first one.
    if (!m_shown) {
        m_shown = true;
        FormShow();
    }
}

void TFormForm01::FormShow()
{
    const bool locked = FormLocked();
    // Runs before the list and the preview are built, so both show the refilled answers. A locked
    // form keeps what it has stored.
    if (!locked)
        FillFromClaim(true);
    Panel2->setVisible(!FormTable->eof() && FormTable->fieldByName(QStringLiteral("HasWizard"))->asBoolean());
    RefreshBtn->setEnabled(!locked);
    RebuildFieldList();
    FilterFieldList();
    // Installed for answers saved through the field editor from outside the list; EditFromRow
    // takes it out while its own dialog runs.
    OnFormFieldEdited = [this](QObject *) {
        RebuildFieldList();
        FilterFieldList();
    };
    m_engine->RefreshForm();
    ZoomOutBtn->setEnabled(false);
    // The opening zoom becomes the lower limit of ZoomOutClick, which is why zooming out starts
    // disabled.
    m_fitZoom = m_engine->GetZoom();
}

void TFormForm01::RebuildFieldList()
{
    // Hidden during the rebuild so that the list is not laid out and painted row by row.
    m_fieldList->hide();
    // Deletes the row widgets outright, so this must not run while one of them is still handling
    // an event.
    qDeleteAll(m_rows);
    m_rows.clear();
    // One font and one measure for all the rows of a kind: a list of hundreds of rows is
    // rebuilt at every filter click.
    QFont fonts[2] = {QFont(QStringLiteral("Arial")), QFont(QStringLiteral("Arial"))};
    fonts[0].setPointSize(7);
    fonts[1].setPointSize(7);
    // Index 1 is the font for required answers: the bool `required` picks the entry in `fonts` and
    // `metrics`.
    fonts[1].setBold(true);
    const QFontMetrics metrics[2] = {QFontMetrics(fonts[0]), QFontMetrics(fonts[1])};
    const QRect rowPlace = ScaledRect(0, 0, kRowWidth, kRowHeight);
    const QRect circlePlace = ScaledRect(4, 0, 10, 14);
    const QRect labelPlace = ScaledRect(17, 0, 133, kRowHeight);
    orv::forms::LoadFormFieldsToWizard(
        m_claimDatabase, m_formId,
        [&, this](const QString &name, const QString &, const QString &, int itemIndex, int answer, bool required,
               bool fromClaim, bool empty, bool overridden, bool &logical2) {
            // Items with Logical2 set get no row. The flag itself is left alone, so this load
            // writes nothing back.
            if (logical2)
                return;
            // Empty wins over the rest. An overridden answer is yellow only if its Integer1 bit is
            // set as well; a user's answer that replaced nothing from the claim counts as
            // completed.
            const QColor colour = empty ? kEmptyColour
                                  : (overridden && fromClaim) ? kOverriddenColour
                                                               : kCompletedColour;
            auto *row = new QFrame(m_fieldList);
            row->setObjectName(QStringLiteral("FieldRow%1").arg(m_rows.size()));
            // Holds the ItemIndex, shared by the rows of one item, since the editor opens a whole
            // item; the answer's number goes on the label.
            row->setProperty("Tag", itemIndex);
            row->setProperty("StateColour", colour);
            row->setToolTip(kRowHint);
            row->setGeometry(rowPlace);
            auto *circle = new Circle(colour, row);
            circle->setObjectName(QStringLiteral("Circle"));
            circle->setToolTip(kRowHint);
            circle->setGeometry(circlePlace);
            auto *label = new QLabel(name, row);
            label->setObjectName(QStringLiteral("Label"));
            label->setProperty("Tag", answer);
            label->setToolTip(kRowHint);
            label->setFont(fonts[required]);
            // Long names widen the row. Unscaled, with no margin, a name 150 pixels wide needs
            // 154: the label runs from 17 to 170 and the row grows from 161 to 172.
            const int textWidth = metrics[required].horizontalAdvance(name) + 2 * label->margin() + 4;
            label->setGeometry(labelPlace.x(), 0, qMax(labelPlace.width(), textWidth), row->height());
            row->resize(qMax(row->width(), label->geometry().right() + 2), row->height());
            // A press is delivered to the child under the mouse, so the circle and the label need
            // the filter as much as the row does.
            for (QWidget *w : {static_cast<QWidget *>(row), static_cast<QWidget *>(circle), static_cast<QWidget *>(label)})
                w->installEventFilter(this);
            m_rows << row;
        });
    m_fieldList->show();
}

void TFormForm01::FilterFieldList()
{
    FieldScrollBox->verticalScrollBar()->setValue(0);
    int visible = 0;
    int widest = FieldScrollBox->viewport()->width();
    // Hidden rows count too, so the list keeps its width when a filter is switched.
    for (QFrame *row : m_rows)
        widest = qMax(widest, row->findChild<QLabel *>()->geometry().right() + 2);
    const int height = ScaleY(kRowHeight);
    for (QFrame *row : m_rows) {
        const QColor colour = row->property("StateColour").value<QColor>();
        const bool show = colour == kEmptyColour       ? EmptyFieldsCheck->isChecked()
                          : colour == kOverriddenColour ? OverriddenFieldsCheck->isChecked()
                                                        : CompletedFieldsCheck->isChecked();
        row->setVisible(show);
        // `visible` advances for shown rows only, which closes the gaps. At a height of 15, with
        // the second of three rows hidden, the others stand at 0 and 15.
        if (show)
            row->setGeometry(0, visible++ * height, widest, height);
    }
    // Keeps a height of at least 1 when no row passes the filters.
    m_fieldList->resize(widest, qMax(visible * height, 1));
}

void TFormForm01::FilterClick()
{
    RebuildFieldList();
    FilterFieldList();
}

bool TFormForm01::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ScrollBox1 && event->type() == QEvent::Resize) {
        // Each resize restarts the wait, so dragging the window edge causes one re-zoom after the
        // movement pauses. The event itself is passed on.
        Timer2->start(100);
        return false;
    }
    if (event->type() == QEvent::MouseButtonPress && static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton) {
        auto *w = qobject_cast<QWidget *>(watched);
        // Climbs from the clicked label or circle to the row that holds it; a widget outside the
        // list ends at null and the press is handled normally.
        QWidget *row = w;
        while (row && !m_rows.contains(qobject_cast<QFrame *>(row)))
            row = row->parentWidget();
        if (row) {
            EditFromRow(row->property("Tag").toInt());
            return true;
        }
    }
    return TOrvaneReportForm::eventFilter(watched, event);
}

void TFormForm01::EditFromRow(int itemIndex)
{
    // A rebuild is already due, so the row that was clicked may no longer match the stored
    // answers.
    if (Timer1->isActive())
        return;
    // The handler would delete the rows while the press on one of them is still being delivered.
    // It is set aside during the dialog, and Timer1 does the rebuild afterwards.
    TFormFieldEditedEvent installed = std::move(OnFormFieldEdited);
    // A moved-from function has no guaranteed state, so it is emptied explicitly.
    OnFormFieldEdited = nullptr;
    // Puts the handler back on every way out, an exception from the editor included.
    struct Restore {
        TFormFieldEditedEvent &installed;
        ~Restore() { OnFormFieldEdited = std::move(installed); }
    } restore{installed};
    EditFormField(m_claimDatabase, m_formId, itemIndex);
    // Started whether or not answers were saved; the result of EditFormField is not looked at.
    Timer1->start();
}

void TFormForm01::Timer1Timer()
{
    // Stopped before the work, so that it does not tick again and so that EditFromRow accepts
    // clicks once more.
    Timer1->stop();
    RebuildFieldList();
    FilterFieldList();
    if (m_engine->Pages()) {
        m_engine->RefreshForm();
        m_engine->SetZoom(m_engine->GetZoom());
    }
}

void TFormForm01::ZoomInClick()
{
    const double zoom = m_engine->GetZoom() * kZoomStep;
    // From 100 the steps are 120, 144 and 172.8; the next would be 207.36, so the zoom stops at
    // 200 and the button goes off.
    if (zoom >= kMaxZoom) {
        m_engine->SetZoom(kMaxZoom);
        ZoomInBtn->setEnabled(false);
    } else {
        m_engine->SetZoom(zoom);
        ZoomOutBtn->setEnabled(true);
    }
}

void TFormForm01::ZoomOutClick()
{
    const double zoom = m_engine->GetZoom() / kZoomStep;
    // From 200 with a fit zoom of 100 the steps are about 166.7, 138.9 and 115.7; the next, 96.5,
    // is below the limit, so the zoom becomes 100 and the button goes off.
    if (zoom > m_fitZoom) {
        m_engine->SetZoom(zoom);
        ZoomInBtn->setEnabled(true);
    } else {
        m_engine->SetZoom(m_fitZoom);
        ZoomOutBtn->setEnabled(false);
    }
}

void TFormForm01::resizeEvent(QResizeEvent *event)
{
    TOrvaneReportForm::resizeEvent(event);
    // The rows are stretched to the list's viewport, whose size may have changed with the window.
    FilterFieldList();
    // Tells Timer2Timer that the window itself changed size and the page should be fitted to the
    // new width; without it the current zoom is just applied again.
    Resized = true;
}

void TFormForm01::Timer2Timer()
{
    Timer2->stop();
    try {
        if (m_engine->Pages()) {
            if (Resized) {
                Resized = false;
                m_engine->SetZoom(m_engine->GetPageWidthZoom());
            } else {
                m_engine->SetZoom(m_engine->GetZoom());
            }
        }
    } catch (...) {
        // A failed re-zoom after a resize leaves the old zoom; nothing to tell.
    }
}

void TFormForm01::Timer3Timer()
{
    Timer3->stop();
    // The state is read again at each tick, so the blinking ends by itself once the entry is no
    // longer 1.
    if (WizardState() != 1)
        return;
    m_blinkRed = !m_blinkRed;
    paint(Panel2, m_blinkRed ? kEmptyColour : kOverriddenColour);
    Timer3->start();
}

void TFormForm01::HelpBtnClick() { ShowHelpTopic(m_helpContext); }

void TFormForm01::RefreshBtnClick()
{
    if (orv::Messages().messageDlg(
            QStringLiteral("Refreshing this form will remove any overrides you have made to the form and return all "
                           "form fields to internal loss and claim information.  Are you sure?"),
            orv::MsgDlgType::Confirmation, orv::mbYes | orv::mbNo) != orv::mrYes)
        return;
    // Passing false drops the override bits of the whole form, as the question announced.
    FillFromClaim(false);
    Timer1->start();
}

// Edits the row FormTable stands on, the one chosen in CreateForForm. A failing edit or post ends
// the caller too, through AbortIfFailed.
void TFormForm01::SetLockForm(bool locked)
{
    AbortIfFailed(SafeEdit(FormTable.get(), kMsgId));
    FormTable->fieldByName(QStringLiteral("LockForm"))->setValue(locked);
    AbortIfFailed(SafePost(FormTable.get(), kMsgId));
}

void TFormForm01::LockClick()
{
    // Updating blocks a second run while the questions below are open, since a message box keeps
    // processing events.
    if (Creating || Updating)
        return;
    Updating = true;
    // Clears the flag on each return and also when SetLockForm aborts with an exception; a flag
    // left set would make the lock box dead.
    struct Done {
        bool &flag;
        ~Done() { flag = false; }
    } done{Updating};
    // The box has already flipped when clicked arrives, so this is the state the user asks for.
    const bool ticked = LockCheck->isChecked();
    RefreshBtn->setEnabled(!ticked);
    // May be null: the view can be made without a tree, and a tree can be without a current item.
    QTreeWidgetItem *node = m_claimTree ? m_claimTree->currentItem() : nullptr;
    if (ticked) {
        AddSupplementLock(m_formId, 3, true, QDateTime(QDate::currentDate(), QTime()), 0);
        SetLockForm(true);
        if (node)
            node->setText(0, kLockMark + node->text(0));
        return;
    }
    if (orv::Messages().messageDlg(QStringLiteral("Unlocking this form will cause some\nfields to be updated to the "
                                                  "current\nclaim values.  Unlock Anyway ?"),
                                   orv::MsgDlgType::Warning, orv::mbYes | orv::mbNo) == orv::mrYes) {
        AddSupplementLock(m_formId, 3, false, QDateTime(QDate::currentDate(), QTime()), 0);
        SetLockForm(false);
        const bool dropOverrides =
            orv::Messages().messageDlg(
                QStringLiteral("This form will now be refreshed to set values to internal loss and claim "
                               "information. Do you want to remove any overrides also?"),
                orv::MsgDlgType::Confirmation, orv::mbYes | orv::mbNo) == orv::mrYes;
        // The answer is inverted: Yes to removing the overrides means keepOverrides is false.
        FillFromClaim(!dropOverrides);
        // The mark is checked before cutting, so a node without it does not lose the first
        // character of its name.
        if (node && node->text(0).startsWith(kLockMark))
            node->setText(0, node->text(0).mid(1));
        Timer1->start();
    } else {
        // Refused: the click has already cleared the tick and enabled the refresh button, so the
        // lock, the tick and the button are all put back.
        SetLockForm(true);
        LockCheck->setChecked(true);
        RefreshBtn->setEnabled(false);
    }
}

void TFormForm01::FormWizardBtnClick()
{
    // The wizard writes the answers it shows: a locked form, like its field editor, refuses it.
    if (FormLocked()) {
        orv::Messages().messageDlg(QStringLiteral("Form contents are locked!"), orv::MsgDlgType::Warning, orv::mbOK);
        return;
    }
    // Set before the runner is called, so the wizard can find the form's transaction number there.
    FormWizardTransaction = FormTable->fieldByName(QStringLiteral("UniqueTransaction"))->asInteger();
    const QString description = FormTable->fieldByName(QStringLiteral("Description"))->asString();
    // Without a runner, or when it returns false, the wizard state stays as it was, and the panel
    // is coloured by that old state below.
    if (wizardRunner() && wizardRunner()(this, description))
        IniDataWriteInteger(m_claimDatabase, QStringLiteral("FormS"), QStringLiteral("Trap-%1").arg(m_formId), 2);
    ColourWizardPanel();
    Timer1->start();
}

// Prints whatever form the current engine holds and does nothing when there is no engine. The
// refresh comes first, so that the pages reflect the stored answers.
void PrintActiveFillInForm()
{
    if (orv::forms::TFormProcessForm *engine = orv::forms::CurrentFormProcessForm()) {
        // The refresh belongs to the print run: an invalid money answer stops neither.
        const orv::forms::TQuietInterpreter quiet(engine->Interpreter());
        engine->RefreshForm();
        engine->PrintForm();
    }
}

// Meant for start-up: it hands the rest of the application functions to call, so that other code
// needs no knowledge of this view.
void RegisterFillInFormServices()
{
    RegisterFormLibraryServices();
    RegisterFormsPrintItem();
    orv::forms::SetFormFieldEditor(&EditFormField);
    RegisterDocumentForm(QStringLiteral("TFormForm01"), [](const DocumentFormRequest &r) -> TOrvaneReportForm * {
        return TFormForm01::CreateForForm(r.owner, r.claimTree, r.tableName, r.documentId, r.claimDir);
    });
    // The set is fetched, two entries are replaced and the whole is stored again, so services
    // registered by others are kept.
    ClaimCommandServices services = GetClaimCommandServices();
    services.formFromTemplate = [](orv::db::Table *forms) { return InitializeNewForm(forms); };
    // The view is built for its engine and not shown here, so FormShow does not run and the
    // answers print as stored, without a refill from the claim. It is freed when the print call
    // returns.
    services.printFillInForm = [](QWidget *owner, const QString &folder, const QString &tableName, int formId) {
        std::unique_ptr<TFormForm01> view(TFormForm01::CreateForForm(owner, nullptr, tableName, formId, folder));
        PrintActiveFillInForm();
    };
    SetClaimCommandServices(services);
    // The flood audit lists a form's answers as the forms read them, each time with an
    // interpreter of its own.
    TInterpreter2::SetPromptAnswerLister(
        [](const QString &prompt, const QString &answers, QStringList &names, QStringList &values) {
            orv::forms::TInterpreter2().ListPromptAnswers(prompt, answers, names, values);
        });
}
