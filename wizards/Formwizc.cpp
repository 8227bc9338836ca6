/*
 * Keeps a table of page factories by wizard name and runs one row of it as a dialog. The first
 * show makes each page briefly to build its button and count it, then docks page 0. Next, Back and
 * the page buttons change page through GoToPage, which frees the page on view, and so saves it,
 * before making another. Finishing or closing hides the window, and the hide handler frees the
 * last page. A row must be registered before the dialog is constructed, because the constructor
 * does the lookup.
 */
#include "wizards/Formwizc.h"

#include "foundation/WindowRoutines.h"
#include "platform/core/MessageService.h"

#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

std::vector<TFormWizardRow> &wizardTable()
{
    static std::vector<TFormWizardRow> rows;
    return rows;
}

} // namespace

// A row is dropped whole if it shares any name: registering A alone over a row named A and B
// leaves B without a wizard.
void RegisterFormWizard(const TFormWizardRow &row)
{
    for (const QString &name : row.names)
        UnregisterFormWizard(name);
    wizardTable().push_back(row);
}

void UnregisterFormWizard(const QString &name)
{
    auto &rows = wizardTable();
    std::erase_if(rows, [&name](const TFormWizardRow &r) { return r.names.contains(name); });
}

// The match is case-sensitive, so the constructor upper-cases the name first. The returned pointer
// can go stale as soon as a row is added or removed.
const TFormWizardRow *FindFormWizard(const QString &name)
{
    for (const TFormWizardRow &row : wizardTable())
        if (row.names.contains(name))
            return &row;
    return nullptr;
}

TFormWizard::TFormWizard(QWidget *owner, const QString &name) : TAbsWizardForm(owner)
{
    setObjectName(QStringLiteral("TFormWizard"));
    setWindowTitle(QStringLiteral("Forms Wizard"));
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);

    ButtonPanel = new QWidget(this);
    ButtonPanel->setObjectName(QStringLiteral("ButtonPanel"));
    ButtonPanel->setFixedHeight(ScaleY(29));
    SpeedButton1 = new QToolButton(ButtonPanel);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->hide();

    // The page area: the page fills it without its frame and scrolls when larger.
    FP1 = new QScrollArea(this);
    FP1->setObjectName(QStringLiteral("FP1"));
    FP1->setWidgetResizable(true);
    FP1->setFrameShape(QFrame::NoFrame);

    Panel2 = new QWidget(this);
    Panel2->setObjectName(QStringLiteral("Panel2"));
    Label1 = new QLabel(Panel2);
    Label1->setObjectName(QStringLiteral("Label1"));
    CancelBtn = new QPushButton(QStringLiteral("Close"), Panel2);
    CancelBtn->setObjectName(QStringLiteral("CancelBtn"));
    BackBtn = new QPushButton(QStringLiteral("Back"), Panel2);
    BackBtn->setObjectName(QStringLiteral("BackBtn"));
    NextBtn = new QPushButton(QStringLiteral("Next"), Panel2);
    NextBtn->setObjectName(QStringLiteral("NextBtn"));
    NextBtn->setDefault(true);
    NextBtn->setLayoutDirection(Qt::RightToLeft);
    NextBtn->setIcon(style()->standardIcon(QStyle::SP_ArrowRight));
    auto *bottom = new QHBoxLayout(Panel2);
    bottom->setContentsMargins(4, 2, 4, 2);
    bottom->addWidget(Label1, 1);
    bottom->addWidget(CancelBtn);
    bottom->addWidget(BackBtn);
    bottom->addWidget(NextBtn);
    Panel2->setMinimumHeight(ScaleY(33));

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(ButtonPanel);
    layout->addWidget(FP1, 1);
    layout->addWidget(Panel2);
    ResizeScaled(this, 592, 410);

    connect(NextBtn, &QPushButton::clicked, this, &TFormWizard::NextBtnClick);
    connect(BackBtn, &QPushButton::clicked, this, &TFormWizard::BackBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &TFormWizard::CancelBtnClick);

    WizardName = name.toUpper();
    if (const TFormWizardRow *row = FindFormWizard(WizardName)) {
        // The row is copied, so later changes to the table cannot upset a running wizard.
        m_row = *row;
        m_found = true;
    }
}

TFormWizard *TFormWizard::CreateForFormName(QWidget *owner, const QString &name)
{
    auto *wizard = new TFormWizard(owner, name);
    wizard->Finished = false;
    wizard->FirstButtonPending = true;
    return wizard;
}

// Acts on the button at once, whatever page is shown; RefreshButtons later combines the stored
// flag with the page position.
void TFormWizard::SetNextEnabled(bool enabled)
{
    CanGoNext = enabled;
    NextBtn->setEnabled(enabled);
}

void TFormWizard::SetBackEnabled(bool enabled)
{
    CanGoBack = enabled;
    BackBtn->setEnabled(enabled);
}

void TFormWizard::SetCancelVisible(bool visible)
{
    CancelAllowed = visible;
    CancelBtn->setVisible(visible);
    RefreshButtons();
}

TAbsWizAppForm *TFormWizard::ShownPage() const { return qobject_cast<TAbsWizAppForm *>(FP1->widget()); }

void TFormWizard::showEvent(QShowEvent *event)
{
    TAbsWizardForm::showEvent(event);
    // The window can be shown more than once, but the pages and buttons are built only the first
    // time.
    if (m_built)
        return;
    m_built = true;
    DisableSystemClose(this);
    BusyCursor cursor;
    // An unknown name still opens the window, but with no pages, so Back and Next end up disabled.
    if (!m_found) {
        orv::Messages().messageDlg(QStringLiteral("Invalid Form Name For Wizard [") + WizardName + QLatin1Char(']'),
                                   orv::MsgDlgType::Error, orv::mbOK);
    } else {
        if (m_row.setupKeyword) {
            setWindowTitle(m_row.caption);
            CancelBtn->hide();
        }
        // These pages are made with the live flag off and serve only to supply a button and a
        // count; AddPage deletes them.
        for (const TWizardPageFactory &make : m_row.pages)
            AddPage(make(this, false));
    }
    CurrentPage = 0;
    if (!Pages.isEmpty()) {
        TAbsWizAppForm *page = CreatePageToShow(0);
        Dock(page);
    }
    RefreshButtons();
    // With buttons 25 high the strip is 29 high; with no buttons it shrinks to one pixel.
    ButtonPanel->setFixedHeight(PageButtons.isEmpty() || !PageButtons.first() ? 1 : PageButtons.first()->height() + 4);
}

void TFormWizard::AddPage(TAbsWizAppForm *page)
{
    page->SetWizard(this);
    page->setToolTipDuration(0);
    Pages.append(QPointer<TAbsWizAppForm>());
    QToolButton *source = page->GetWizardButton();
    auto *button = new QToolButton(ButtonPanel);
    button->setObjectName(QStringLiteral("PageButton%1").arg(Pages.size()));
    // The list has already grown, so a tag is the page index plus one: page 0 has tag 1. Tag 0 is
    // left to mean that no button was clicked.
    button->setProperty("Tag", int(Pages.size()));
    button->setCheckable(true);
    button->setAutoExclusive(true);
    const QSize size = source ? source->size() : ScaledSize(25, 25);
    // Buttons sit side by side: with a width of 25 the third one starts at 50.
    button->setGeometry(size.width() * int(PageButtons.size()), ScaleY(2), size.width(), size.height());
    if (source) {
        button->setIcon(source->icon());
        button->setIconSize(source->iconSize());
        button->setToolTip(source->toolTip());
        source->hide();
    }
    connect(button, &QToolButton::clicked, this, &TFormWizard::SpeedButton1Click);
    if (FirstButtonPending) {
        button->setChecked(true);
        FirstButtonPending = false;
    }
    button->show();
    PageButtons.append(button);
    // The forms wizard keeps no page object between pages: the entry only counts it.
    delete page;
}

TAbsWizAppForm *TFormWizard::CreatePageToShow(int index)
{
    if (m_row.page0CaptionEmphasis) {
        QFont font = Label1->font();
        font.setBold(index == 0);
        Label1->setFont(font);
        QPalette pal = Label1->palette();
        pal.setColor(QPalette::WindowText, index == 0 ? QColor(128, 0, 0) : QColor(Qt::black));
        Label1->setPalette(pal);
    }
    // Page 0 of a set-up wizard goes back to this height on each visit, before Dock fits the
    // window to the page.
    if (m_row.setupKeyword && index == 0)
        resize(width(), ScaleY(485));
    // An index outside the row makes at() throw, so callers must keep to 0 up to the page count
    // less one.
    TAbsWizAppForm *page = m_row.pages.at(size_t(index))(this, true);
    try {
        SetHelpContext(page->HelpContext());
    } catch (...) {
        // A help topic that cannot be had leaves the host's as it was.
    }
    return page;
}

void TFormWizard::Dock(TAbsWizAppForm *page)
{
    page->SetWizard(this);
    page->setWindowFlags(Qt::Widget);
    // The scroll area takes ownership of the page and would delete one still docked; GoToPage has
    // already freed the old page by then.
    FP1->setWidget(page);
    page->show();
    Label1->setText(page->toolTip());
    // The window grows to show the whole page where the desktop has room for it; only a
    // page larger than the desktop scrolls.
    const QSize pageSize = page->sizeHint().expandedTo(page->minimumSizeHint());
    // The difference is the room the panels take up. With a 592 by 410 window and a page area of
    // 592 by 348, a 700 by 500 page asks for 700 by 562. A page that needs less leaves the size as
    // it was, within the desktop limit.
    QSize wanted = (pageSize + (size() - FP1->size())).expandedTo(size());
    if (const QScreen *desktop = screen())
        wanted = wanted.boundedTo(desktop->availableGeometry().size() - (frameGeometry().size() - size()));
    if (wanted != size())
        resize(wanted);
}

void TFormWizard::FreeShownPage()
{
    // Freeing a live page saves its answers.
    delete FP1->takeWidget();
}

// The old page is freed before the new one is made, so the new one can read what the old one
// saved. Checking a button from code emits no clicked signal, so SpeedButton1Click is not entered
// again.
void TFormWizard::GoToPage(int page)
{
    FreeShownPage();
    Dock(CreatePageToShow(page));
    for (const QPointer<QAbstractButton> &button : PageButtons)
        if (button && button->property("Tag").toInt() == page + 1)
            button->setChecked(true);
    CurrentPage = page;
}

// With three pages, Next on page 2 reads Finish and can be enabled when cancelling is allowed;
// otherwise it keeps its text and is disabled there.
void TFormWizard::RefreshButtons()
{
    const int count = int(Pages.size());
    BackBtn->setEnabled(CurrentPage > 0 && CanGoBack);
    if (CancelAllowed) {
        NextBtn->setEnabled(CurrentPage < count && CanGoNext);
        NextBtn->setText(CurrentPage == count - 1 ? QStringLiteral("Finish") : QStringLiteral("Next"));
    } else {
        NextBtn->setText(QStringLiteral("Next"));
        NextBtn->setEnabled(CurrentPage < count - 1 && CanGoNext);
    }
}

void TFormWizard::NextBtnClick()
{
    const int count = int(Pages.size());
    if (count > 0 && CurrentPage == count - 1) {
        Finished = true;
        // Accepting hides the window, and hideEvent then frees the last page, which saves it.
        accept();
        return;
    }
    if (CurrentPage < count - 1)
        GoToPage(CurrentPage + 1);
    RefreshButtons();
}

void TFormWizard::BackBtnClick()
{
    if (CurrentPage > 0) {
        GoToPage(CurrentPage - 1);
        RefreshButtons();
    }
}

// Close also ends in hideEvent, so the page on view is freed just as with Finish; the difference
// is that Finished stays false.
void TFormWizard::CancelBtnClick() { reject(); }

void TFormWizard::SpeedButton1Click()
{
    const int tag = sender() ? sender()->property("Tag").toInt() : 0;
    if (tag > 0) {
        GoToPage(tag - 1);
        RefreshButtons();
    }
}

void TFormWizard::hideEvent(QHideEvent *event)
{
    // A minimized window is still running.
    if (event->spontaneous()) {
        TAbsWizardForm::hideEvent(event);
        return;
    }
    FreeShownPage();
    Pages.clear();
    TAbsWizardForm::hideEvent(event);
}
