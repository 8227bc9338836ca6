/*
 * Hosts the valuation pages from a show to the next hide. FormShow calls CreatePages, which points
 * the shared engine VCostForm1 at the current row of ValueTable and makes the pages through the
 * registered factories, so these must be registered before the first show. Moves by Next, Back,
 * the page bar and the Page keys go through GoToPage, where CheckPageExit can refuse them.
 * UpdateButtons derives the state of Next and Back from CurrentPage and Pages. FormHide closes the
 * shown page, frees the pages, then posts the rows and lets the engine go.
 */
#include "valuationwizard/I2vwizc.h"

#include "appcore/AppException.h"
#include "estimate/EstimatingEnvironment.h"
#include "foundation/DataRoot.h"
#include "foundation/DataSetRoutines.h"
#include "foundation/Formatting.h"
#include "foundation/HelpTopics.h"
#include "foundation/SafeOps.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/db/Table.h"
#include "valuation/VCost1.h"
#include "valuationwizard/Vreport.h"
#include "wizards/ReportWizardPage.h"

#include <QApplication>
#include <QDesktopServices>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <map>

namespace {

constexpr int kMsgId = 999;

void inform(const QString &text)
{
    orv::Messages().messageDlg(text, orv::MsgDlgType::Information, orv::mbOK);
}

QString valueText(const char *name)
{
    return ValueTable->fieldByName(QLatin1String(name))->asString();
}

double valueNumber(const char *name)
{
    return ValueTable->fieldByName(QLatin1String(name))->asFloat();
}

// The map is built at its first use, so a registration made during another file's static
// initialisation finds it ready whatever the order of the files.
std::map<ValuationPage, ValuationPageFactory> &pageFactories()
{
    static std::map<ValuationPage, ValuationPageFactory> factories;
    return factories;
}

TAbsWizAppForm *makePage(ValuationPage kind, TWizardControllerForm *host)
{
    const auto found = pageFactories().find(kind);
    // The return below dereferences found, so it relies on ProgrammingError not coming back.
    if (found == pageFactories().end() || !found->second)
        ProgrammingError(QStringLiteral("no valuation wizard page is registered for kind %1").arg(int(kind)));
    return found->second(host);
}

} // namespace

void RegisterValuationPage(ValuationPage kind, ValuationPageFactory factory)
{
    // A later registration of a kind replaces the earlier one. Empty factories are not stored,
    // which lets IsValuationPageRegistered test the key alone.
    if (factory)
        pageFactories()[kind] = std::move(factory);
    else
        pageFactories().erase(kind);
}

bool IsValuationPageRegistered(ValuationPage kind)
{
    return pageFactories().contains(kind);
}

std::vector<ValuationPage> ValuationPageSequence(bool costDataPresent)
{
    using enum ValuationPage;
    // Positions matter here: CheckPageExit works with indexes, where 0 is Property and, in the
    // full list, 2 is BuildingInfo. Inserting or reordering pages means changing its numbers too.
    if (costDataPresent)
        return {Property, BuildingType, BuildingInfo, Components, Additions, BuiltIns, Totals};
    return {Property, Components, Totals};
}

// ---------------------------------------------------------------- pages

TValuationWizPage::TValuationWizPage(QWidget *owner, int pageNumber, const QString &buttonHint,
                                     const QString &instruction)
    : TAbsWizAppForm(owner)
{
    // This button stays hidden and serves as a carrier: AddPage copies its icon, icon size and
    // hint to a new button on the host's page bar.
    WizardsSpeedButton = new QToolButton(this);
    WizardsSpeedButton->setObjectName(QStringLiteral("WizardsSpeedButton"));
    WizardsSpeedButton->setFixedSize(ScaledSize(25, 25));
    WizardsSpeedButton->setIcon(WizardPageGlyph(pageNumber));
    WizardsSpeedButton->setToolTip(buttonHint);
    WizardsSpeedButton->setCheckable(true);
    WizardsSpeedButton->hide();
    // ShowInPanel copies this tip into the host's instruction label, so the text shows there as
    // well as on hover.
    setToolTip(instruction);
    setToolTipDuration(0);
}

TWizardControllerForm *TValuationWizPage::Host() const
{
    // Null when the page has no wizard yet or sits in another kind of wizard, so callers must test
    // it.
    return qobject_cast<TWizardControllerForm *>(Wizard);
}

QLabel *TValuationWizPage::MakeTitleBar(const QString &caption)
{
    auto *bar = new QLabel(caption, this);
    bar->setObjectName(QStringLiteral("TitleBar"));
    bar->setFrameShape(QFrame::Panel);
    bar->setFrameShadow(QFrame::Sunken);
    // A label does not fill its background by itself; without this the highlight colour set below
    // would not show.
    bar->setAutoFillBackground(true);
    QPalette pal = bar->palette();
    // The active colours are set for every colour group, so the bar keeps its look when the window
    // is inactive or disabled.
    pal.setColor(QPalette::Window, pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::WindowText, pal.color(QPalette::Active, QPalette::HighlightedText));
    bar->setPalette(pal);
    QFont bold = bar->font();
    bold.setBold(true);
    bar->setFont(bold);
    return bar;
}

void TValuationWizPage::SetHelpKey(const QString &screenKey)
{
    try {
        SetHelpContext(GetHelpTopic(screenKey));
    } catch (const orv::Exception &) {
        SetHelpContext(kDefaultHelpTopic);
    }
}

// ---------------------------------------------------------------- the host

TWizardControllerForm *TWizardControllerForm::CreateForValuation(QWidget *owner, int valuationId,
                                                                 const QString &claimFolder)
{
    Q_UNUSED(valuationId);
    Q_UNUSED(claimFolder);
    // Construction lays out the frame only. The engine and the pages wait for the first show, so
    // the valuation row must be current by then.
    return new TWizardControllerForm(owner);
}

TWizardControllerForm::TWizardControllerForm(QWidget *owner) : TAbsWizardForm(owner)
{
    setObjectName(QStringLiteral("TWizardControllerForm"));
    setWindowTitle(QStringLiteral("Wizard Controller"));

    ButtonPanel = new QWidget(this);
    ButtonPanel->setObjectName(QStringLiteral("ButtonPanel"));
    // A placeholder height until FormShow knows whether there are page buttons and how tall they
    // are.
    ButtonPanel->setFixedHeight(1);

    FP1 = new QScrollArea(this);
    FP1->setObjectName(QStringLiteral("FP1"));
    FP1->setWidgetResizable(true);
    FP1->setFrameShape(QFrame::NoFrame);

    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Label1 = new QLabel(Panel2);
    Label1->setObjectName(QStringLiteral("Label1"));
    Label1->setWordWrap(true);
    Label1->setAutoFillBackground(true);
    QPalette lime = Label1->palette();
    lime.setColor(QPalette::Window, QColor(0, 255, 0));
    lime.setColor(QPalette::WindowText, Qt::black);
    Label1->setPalette(lime);
    NextBtn = new QPushButton(QStringLiteral("Next"), Panel2);
    NextBtn->setObjectName(QStringLiteral("NextBtn"));
    NextBtn->setDefault(true);
    // Right to left puts the icon after the text, so the arrow stands on the right of "Next".
    NextBtn->setLayoutDirection(Qt::RightToLeft);
    NextBtn->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    BackBtn = new QPushButton(QStringLiteral("Back"), Panel2);
    BackBtn->setObjectName(QStringLiteral("BackBtn"));
    BackBtn->setIcon(style()->standardIcon(QStyle::SP_ArrowLeft));
    CancelBtn = new QPushButton(QStringLiteral("Cancel"), Panel2);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    CancelBtn->setIcon(style()->standardIcon(QStyle::SP_DialogCancelButton));
    BitBtn1 = new QPushButton(QStringLiteral("Help"), Panel2);
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setIcon(style()->standardIcon(QStyle::SP_DialogHelpButton));
    // In a dialog an auto-default button takes over the Enter key once it has the focus; turning
    // that off leaves Enter with Next.
    for (QPushButton *b : {BackBtn, CancelBtn, BitBtn1})
        b->setAutoDefault(false);
    auto *bottom = new QHBoxLayout(Panel2);
    bottom->setContentsMargins(4, 2, 4, 2);
    bottom->addWidget(Label1, 1);
    bottom->addWidget(BackBtn);
    bottom->addWidget(NextBtn);
    bottom->addWidget(CancelBtn);
    bottom->addWidget(BitBtn1);
    Panel2->setMinimumHeight(ScaleY(33));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ButtonPanel);
    layout->addWidget(FP1, 1);
    layout->addWidget(Panel2);

    // The handlers run inside ValuationGuarded because an orv::Exception must not escape into Qt's
    // event loop.
    connect(NextBtn, &QPushButton::clicked, this, [this] { ValuationGuarded([this] { NextBtnClick(); }); });
    connect(BackBtn, &QPushButton::clicked, this, [this] { ValuationGuarded([this] { BackBtnClick(); }); });
    connect(CancelBtn, &QPushButton::clicked, this, [this] { ValuationGuarded([this] { CancelBtnClick(); }); });
    connect(BitBtn1, &QPushButton::clicked, this, &TWizardControllerForm::BitBtn1Click);
}

TWizardControllerForm::~TWizardControllerForm()
{
    qApp->removeEventFilter(this);
    // Once this destructor has run, the base classes can no longer reach this class's hideEvent,
    // so a host destroyed while open does its hide steps here.
    if (m_open)
        ValuationGuarded([this] { FormHide(); });
    // Normally null, as FormHide has already emptied the panel; deleting null does nothing.
    delete FP1->takeWidget();
}

void TWizardControllerForm::SetNextEnabled(bool enabled)
{
    // This is a permission, not the button's state: UpdateButtons combines it with the page
    // position.
    CanGoNext = enabled;
    UpdateButtons();
}

void TWizardControllerForm::SetBackEnabled(bool enabled)
{
    CanGoBack = enabled;
    UpdateButtons();
}

void TWizardControllerForm::SetCancelVisible(bool visible)
{
    // Besides hiding the button, this flag selects which of the two rules for Next applies in
    // UpdateButtons.
    CancelAllowed = visible;
    CancelBtn->setVisible(visible);
    UpdateButtons();
}

void TWizardControllerForm::ShowReport()
{
    TValuationReportForm report(this);
    report.Run();
}

void TWizardControllerForm::setBReadOnly(bool readOnly)
{
    if (readOnly == m_readOnly)
        return;
    m_readOnly = readOnly;
    // Disabling the host disables its children too, so the navigation buttons go grey along with
    // the page.
    setEnabled(!readOnly);
}

TAbsWizAppForm *TWizardControllerForm::ShownPage() const
{
    return qobject_cast<TAbsWizAppForm *>(FP1->widget());
}

void TWizardControllerForm::showEvent(QShowEvent *event)
{
    TAbsWizardForm::showEvent(event);
    // Spontaneous events come from the window system, such as a restore after minimising, and must
    // not build a second set of pages. m_open blocks a repeated show in the same way.
    if (!event->spontaneous() && !m_open)
        ValuationGuarded([this] { FormShow(); });
}

void TWizardControllerForm::hideEvent(QHideEvent *event)
{
    // Minimising does not save or free anything; a real hide does, once per show.
    if (!event->spontaneous() && m_open)
        ValuationGuarded([this] { FormHide(); });
    TAbsWizardForm::hideEvent(event);
}

void TWizardControllerForm::FormShow()
{
    // Set before anything can fail: if CreatePages throws, the next hide still runs FormHide and
    // cleans up what was made.
    m_open = true;
    DisableSystemClose(this);
    // The filter goes on the application because key presses are delivered to the focused child,
    // not to the host.
    qApp->installEventFilter(this);
    CreatePages();
    CurrentPage = 0;
    if (!Pages.isEmpty() && Pages.first())
        ShowInPanel(Pages.first());
    UpdateButtons();
    if (!PageButtons.isEmpty() && PageButtons.first()) {
        // The buttons sit about 2 pixels down, and the 4 extra leave a margin above and below: a
        // button 25 high gives a bar of 29.
        ButtonPanel->setFixedHeight(PageButtons.first()->height() + 4);
        PressButton(CurrentPage, true);
    } else {
        ButtonPanel->setFixedHeight(1);
    }
    if (TAbsWizAppForm *page = ShownPage())
        SetHelpContext(page->HelpContext());
}

void TWizardControllerForm::CreatePages()
{
    PostAndEdit(ValueTable);
    PostAndEdit(FolderTable);
    const QString claimFolder = ValueTable->databaseName();
    const int key = ValueTable->fieldByName(QStringLiteral("UniqueTransaction"))->asInteger();
    // An engine that already exists is reused and pointed at this valuation. m_engineCreated
    // records the other case, since ReleaseValuation deletes the engine only if this host made it.
    if (!VCostForm1) {
        VCostForm1 = new TVCostForm1(this);
        m_engineCreated = true;
    }
    VCostForm1->Reset();
    VCostForm1->SetDatabaseName(claimFolder);
    VCostForm1->SetDatabasekey(key);
    // CostDataPresent is asked after the engine has its folder and key. The answer decides between
    // seven pages and three.
    for (ValuationPage kind : ValuationPageSequence(VCostForm1->CostDataPresent()))
        AddPage(makePage(kind, this));
}

void TWizardControllerForm::AddPage(TAbsWizAppForm *page)
{
    page->SetWizard(this);
    page->hide();
    // The page gets its place before the icon test below, so a page without an icon is still
    // reached by Next and Back but has no button.
    Pages.append(page);
    QToolButton *source = page->GetWizardButton();
    if (!source || source->icon().isNull())
        return;
    auto *button = new QToolButton(ButtonPanel);
    const int side = ScaleY(25);
    button->setObjectName(QStringLiteral("PageButton%1").arg(Pages.size()));
    button->setFixedSize(side, side);
    button->move(source->width() * int(PageButtons.size()), ScaleY(2));
    // The tag is the page's position counted from 1, not the button's. If the second of three
    // pages had no icon, the third page's button would be second on the bar and still carry tag 3.
    button->setProperty("Tag", int(Pages.size()));
    button->setCheckable(true);
    button->setAutoExclusive(true);
    button->setToolButtonStyle(Qt::ToolButtonIconOnly);
    button->setIcon(source->icon());
    button->setIconSize(source->iconSize());
    button->setToolTip(source->toolTip());
    // Holds for the first button of a show; FormHide sets the flag again for the next one.
    if (m_firstButton) {
        button->setChecked(true);
        m_firstButton = false;
    }
    connect(button, &QToolButton::clicked, this, [this] { ValuationGuarded([this] { PageButtonClick(); }); });
    source->hide();
    button->show();
    PageButtons.append(button);
}

void TWizardControllerForm::UpdateButtons()
{
    const int count = int(Pages.size());
    const bool last = CurrentPage == count - 1;
    BackBtn->setEnabled(CurrentPage > 0 && CanGoBack);
    // Undoes a hide from an earlier call before the rules below decide afresh.
    NextBtn->setVisible(true);
    // With Cancel allowed, the last page keeps Next enabled as "Finish", which closes the wizard:
    // of seven pages, index 5 reads "Next" and index 6 "Finish". Without Cancel, index 6 fails 6 <
    // 6, so the button is disabled and reads "Done".
    if (CancelAllowed) {
        NextBtn->setEnabled(CurrentPage < count && CanGoNext);
        NextBtn->setText(last ? QStringLiteral("Finish") : QStringLiteral("Next"));
        if (last && !NextBtn->isEnabled() && m_hideDoneIfDisabled)
            NextBtn->setVisible(false);
    } else {
        NextBtn->setEnabled(CurrentPage < count - 1 && CanGoNext);
        NextBtn->setText(NextBtn->isEnabled() ? QStringLiteral("Next") : QStringLiteral("Done"));
        if (!NextBtn->isEnabled() && m_hideDoneIfDisabled)
            NextBtn->setVisible(false);
    }
}

void TWizardControllerForm::PressButton(int page, bool pressed)
{
    // Tags count from 1 and pages from 0, hence the + 1. For a page without a button nothing
    // matches and the call has no effect.
    for (const QPointer<QAbstractButton> &button : PageButtons)
        if (button && button->property("Tag").toInt() == page + 1) {
            button->setEnabled(true);
            if (pressed) {
                button->setChecked(true);
            } else {
                // A released button of an exclusive group: drop the exclusivity for the moment.
                button->setAutoExclusive(false);
                button->setChecked(false);
                button->setAutoExclusive(true);
            }
        }
}

void TWizardControllerForm::ShowInPanel(TAbsWizAppForm *page)
{
    // The page shown before is hidden first: its hide handler commits its edits.
    if (QWidget *old = FP1->widget()) {
        old->hide();
        // The page must be taken out before setWidget, which deletes the widget it replaces, while
        // Pages still refers to it.
        FP1->takeWidget();
        old->setParent(this);
    }
    // Clears any window flags, so the page is embedded in the panel instead of opening as a window
    // of its own.
    page->setWindowFlags(Qt::Widget);
    FP1->setWidget(page);
    page->show();
    Label1->setText(page->toolTip());
}

// Shows the page at an index if the current one may be left. It does not refresh Next and Back;
// the click handlers call UpdateButtons afterwards.
void TWizardControllerForm::GoToPage(int target)
{
    if (target < 0 || target >= Pages.size() || !Pages.at(target))
        return;
    if (!CheckPageExit(CurrentPage, target)) {
        // A click on the page bar has already checked the target's button, so a refused move must
        // press the current page's button again.
        PressButton(CurrentPage, true);
        return;
    }
    TAbsWizAppForm *page = Pages.at(target);
    ShowInPanel(page);
    const int old = CurrentPage;
    // Changed after ShowInPanel, so the old page's hide handler still runs under its own index.
    CurrentPage = target;
    if (old != target)
        PressButton(old, false);
    PressButton(target, true);
    SetHelpContext(page->HelpContext());
}

bool TWizardControllerForm::CheckPageExit(int from, int to)
{
    // Without the year's cost data page 1 cannot take a zip or a state (its edits are
    // disabled), and nothing is priced by them: neither is asked for.
    if (from == 0 && VCostForm1->CostDataPresent()) {
        // The years are compared as text, which orders four-digit years correctly: "1999" and
        // "2003" come after "1998" and need a zip, while "1998" itself needs a state.
        if (VCostForm1->GetDataYear() > QLatin1String("1998")) {
            const QString zip = valueText("Property Zip");
            // Length is the one test of form: "12" is refused and "123" passes.
            if (IsBlank(zip) || zip.size() <= 2) {
                inform(QStringLiteral("Please enter a valid Property Zip before exiting."));
                return false;
            }
        } else if (IsBlank(valueText("Property State"))) {
            inform(QStringLiteral("Please enter Property State before exiting."));
            return false;
        }
    }
    if (from == 2) {
        // The negated comparison also refuses a value that is not a number. An area of exactly 1
        // is refused.
        if (!(valueNumber("Building Area") > 1)) {
            inform(QStringLiteral("Please enter Building Area before exiting."));
            return false;
        }
        // A negative index means no quality is chosen; 0 is a valid choice.
        if (valueNumber("QualityIndex") < 0) {
            inform(QStringLiteral("Please select Quality of Construction before exiting."));
            return false;
        }
        // Story height is demanded only when the engine reports a base wall height above 0.
        if (valueNumber("Building Story Height") < 1 && VCostForm1->GetBaseWallHeight() > 0) {
            inform(QStringLiteral("Please enter Story Height before exiting."));
            return false;
        }
    }
    // The page bar can jump past the building page, say from 0 to 4, so its needs are tested again
    // by target. Moving back from 5 to 3 is tested too. In the three-page sequence the highest
    // index is 2, so this block does not apply.
    if (to > 2) {
        if (IsBlank(valueText("Property State"))) {
            inform(QStringLiteral("Please enter Property State on the Valuation Information form before exiting."));
            return false;
        }
        if (!(valueNumber("Building Area") > 0)) {
            inform(QStringLiteral("Please enter Building Area on the Building Information form before exiting."));
            return false;
        }
        if (valueNumber("QualityIndex") < 0) {
            inform(QStringLiteral(
                "Please select Quality of Construction on the Building Information form before exiting."));
            return false;
        }
    }
    // Reached after the checks have passed and before the target page is shown, so a refused move
    // rebuilds nothing and the new page reads the rebuilt components.
    if (ValueTable->fieldByName(QStringLiteral("NewCategoryTypeClass"))->asBoolean())
        RebuildComponents();
    return true;
}

void TWizardControllerForm::RebuildComponents()
{
    VCostForm1->CreateNewValuation(ValueTable->fieldByName(QStringLiteral("QualityIndex"))->asInteger(), false);
    // The row may have left edit mode during the rebuild, and the flag below can be written only
    // in edit.
    if (!IsInEditMode(ValueTable))
        AbortIfFailed(SafeEdit(ValueTable, kMsgId));
    // Cleared after the rebuild: if that throws, the flag stays set and the next move tries again.
    ValueTable->fieldByName(QStringLiteral("NewCategoryTypeClass"))->setAsBoolean(false);
    PostAndEdit(ValueTable);
}

void TWizardControllerForm::BackBtnClick()
{
    if (CurrentPage > 0)
        GoToPage(CurrentPage - 1);
    UpdateButtons();
}

void TWizardControllerForm::NextBtnClick()
{
    // On the last page Next means finish. The hide that follows close() does the saving, and
    // CheckPageExit is not asked. With no pages at all, 0 >= -1 also closes.
    if (CurrentPage >= Pages.size() - 1) {
        close();
        return;
    }
    GoToPage(CurrentPage + 1);
    UpdateButtons();
}

// Takes the same way out as Finish: close() hides the host, and the hide steps post both rows.
void TWizardControllerForm::CancelBtnClick() { close(); }

void TWizardControllerForm::PageButtonClick()
{
    // The focus leaves the page first, so that the control being edited writes its field.
    BitBtn1->setFocus();
    // Gives 0 when called without a sending button, and then the page stays.
    const int tag = sender() ? sender()->property("Tag").toInt() : 0;
    if (tag > 0)
        GoToPage(tag - 1);
    UpdateButtons();
}

void TWizardControllerForm::BitBtn1Click() { ShowHelpTopic(HelpContext()); }

bool TWizardControllerForm::eventFilter(QObject *watched, QEvent *event)
{
    // The wizard sees Page Up and Page Down before the focused control, once per key (a
    // key passed on to the parents is not seen again), and leaves them to it as well.
    static const QEvent *lastKey = nullptr;
    static QPointer<QWidget> lastReceiver;
    if (event->type() == QEvent::KeyPress && m_open && watched->isWidgetType()) {
        auto *widget = static_cast<QWidget *>(watched);
        auto *key = static_cast<QKeyEvent *>(event);
        // Qt offers an unaccepted key to the parents with the same event object. The address alone
        // proves nothing, as a later event may reuse it, so the new receiver must also be an
        // ancestor of the last one: edit field, then page, then host counts as one key.
        const bool passedOn = event == lastKey && lastReceiver && widget->isAncestorOf(lastReceiver);
        lastKey = event;
        lastReceiver = widget;
        // Keys for widgets outside the host are ignored. The keypad modifier is not in the mask,
        // so the keypad's Page keys work too.
        if (!passedOn && (widget == this || isAncestorOf(widget))
            && (key->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier)) == 0) {
            if (key->key() == Qt::Key_PageUp)
                ValuationGuarded([this] { BackBtnClick(); });
            else if (key->key() == Qt::Key_PageDown && CurrentPage < Pages.size() - 1)
                ValuationGuarded([this] { NextBtnClick(); });
            else if (key->key() == Qt::Key_PageDown)
                // Closing frees the pages, the key's receiver among them: after the key.
                QMetaObject::invokeMethod(this, [this] { ValuationGuarded([this] { NextBtnClick(); }); }, Qt::QueuedConnection);
        }
    }
    return TAbsWizardForm::eventFilter(watched, event);
}

void TWizardControllerForm::FormHide()
{
    // Cleared first, so neither a nested hide nor the destructor runs these steps a second time.
    m_open = false;
    qApp->removeEventFilter(this);
    // Closed while the rows are still in edit, so the edits its hide handler commits are included
    // in the post below.
    if (TAbsWizAppForm *page = ShownPage())
        page->close();
    // Taken out of the scroll area, which would otherwise own the page that FreePages is about to
    // deal with.
    if (QWidget *old = FP1->takeWidget())
        old->setParent(this);
    // The pages go before the engine, which they read through VCostForm1.
    FreePages();
    m_firstButton = true;
    ReleaseValuation();
}

void TWizardControllerForm::ReleaseValuation()
{
    if (ValueTable && ValueTable->active())
        AbortIfFailed(SafePost(ValueTable, kMsgId));
    if (FolderTable && FolderTable->active())
        AbortIfFailed(SafePost(FolderTable, kMsgId));
    // The flag and the global pointer are cleared before the delete, so code that runs during the
    // engine's destruction finds no engine to use. An engine made elsewhere is left alone.
    if (m_engineCreated) {
        m_engineCreated = false;
        TVCostForm1 *engine = VCostForm1;
        VCostForm1 = nullptr;
        delete engine;
    }
}
