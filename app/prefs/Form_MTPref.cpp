/*
 * Shows preferences as a category list beside a panel that holds at most one page. Selecting a row
 * saves and frees the current page, then builds and shows the next one, so edits are stored on
 * every switch and there is no cancel path. Done closes the last page before accepting the dialog,
 * and other attempts to close it are ignored until then.
 */
#include "app/prefs/Form_MTPref.h"

#include "appcore/AppException.h"
#include "appcore/Edition.h"
#include "appcore/PreferenceServices.h"
#include "app/prefs/PrefPages.h"
#include "foundation/HelpTopics.h"
#include "foundation/WindowRoutines.h"

#include <QCloseEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

TForm_MTPref::TForm_MTPref(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Form_MTPref"));
    setWindowTitle(QStringLiteral("Preferences"));
    EmailSetupFromPrefs = true;

    auto *layout = new QVBoxLayout(this);
    auto *titleBar = new QHBoxLayout;
    titleBar->addStretch();
    auto *done = new QPushButton(QStringLiteral("Done"), this);
    done->setObjectName(QStringLiteral("BitBtn_Done"));
    done->setToolTip(QStringLiteral("Accept Changes and Close"));
    auto *help = new QPushButton(QStringLiteral("Help"), this);
    help->setObjectName(QStringLiteral("BitBtn_Help"));
    titleBar->addWidget(done);
    titleBar->addWidget(help);
    layout->addLayout(titleBar);

    auto *body = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    auto *groupLabel = new QLabel(QStringLiteral("System Information Group"), this);
    groupLabel->setObjectName(QStringLiteral("Label_Group"));
    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("CategoryList"));
    m_list->addItems(Categories());
    // The column hint depends on the item texts, so this must follow addItems(). The frame is
    // added for both sides, and the scaled 160 is the lower limit.
    m_list->setFixedWidth(std::max(ScaleX(160), m_list->sizeHintForColumn(0) + 2 * m_list->frameWidth()));
    left->addWidget(groupLabel);
    left->addWidget(m_list);
    body->addLayout(left);
    m_panel = new QWidget(this);
    m_panel->setObjectName(QStringLiteral("PagePanel"));
    m_panel->setMinimumSize(ScaledSize(520, 480));
    m_panelLayout = new QVBoxLayout(m_panel);
    m_panelLayout->setContentsMargins(0, 0, 0, 0);
    body->addWidget(m_panel, 1);
    layout->addLayout(body, 1);

    connect(done, &QPushButton::clicked, this, &TForm_MTPref::DoneClick);
    connect(help, &QPushButton::clicked, this, &TForm_MTPref::HelpClick);
    connect(m_list, &QListWidget::currentRowChanged, this, &TForm_MTPref::CategoryListClick);
    // Moving from no row to row 0 emits currentRowChanged, which opens the first page. The
    // connection, panel and panel layout must therefore already exist.
    m_list->setCurrentRow(0);
    DisableSystemClose(this);
}

TForm_MTPref::~TForm_MTPref()
{
    // Runs here because the panel and its layout are still alive; the base destructor deletes
    // child widgets later.
    ClosePage();
}

QStringList TForm_MTPref::Categories()
{
    // These texts are also the keys CategoryListClick() uses to choose a page, so changing one
    // affects more than the label.
    if (CurrentEdition() == Edition::Contractor)
        return {"Print Options", "Date Format", "G.C. O&P", "Loss Info", "Notes",
                "Reporter",      "Sales Tax",   "Contents Sales Tax", "Sign-Off"};
    return {"Print Options", "Billing",   "Date Format",        "Diagram",  "Email",
            "G.C. O&P",      "Header",    "Loss Info",          "Notes",    "Reporter",
            "Sales Tax",     "Contents Sales Tax", "Sign-Off",  "Tools Menu", "Warning Notices",
            "Federal Min Wage", "Warehouse"};
}

void TForm_MTPref::ClosePage()
{
    if (!m_page)
        return;
    QWidget *page = m_page;
    // Cleared before saving and deleting, so a nested call returns at once instead of freeing the
    // page twice.
    m_page = nullptr;
    m_panelLayout->removeWidget(page);
    if (auto *prefPage = qobject_cast<TPrefPage *>(page))
        prefPage->SavePage();
    delete page; // a registered page saves itself when freed
}

void TForm_MTPref::CategoryListClick(int row)
{
    ClosePage();
    // A row of -1 means no current item; the old page is already saved and the panel stays empty.
    if (row < 0 || row >= m_list->count())
        return;
    const QString category = m_list->item(row)->text();
    QWidget *page = nullptr;
    if (category == QLatin1String("Email")) {
        EmailSetupFromPrefs = true;
        page = Registered(PreferenceServicesRegistry().emailSettingsPage, "emailSettingsPage")(this, 1);
        m_helpContext = GetHelpTopic(QStringLiteral("Preference Email"));
    } else {
        TPrefPage *prefPage = CreateEstimatePrefPage(category, this);
        if (!prefPage)
            prefPage = CreateSystemPrefPage(category, this);
        // When neither factory knows the category, the panel stays empty and Help keeps the
        // previous page's topic.
        if (!prefPage)
            return;
        prefPage->LoadPage();
        m_helpContext = prefPage->HelpContext();
        page = prefPage;
    }
    page->setParent(m_panel);
    // Plain widget flags embed the page in the panel instead of giving it its own window.
    // Reparenting hides a widget, hence the later show().
    page->setWindowFlags(Qt::Widget);
    m_panelLayout->addWidget(page);
    page->show();
    // The panel's own minimum would cap what the page needs: it takes the larger.
    m_panel->setMinimumSize(ScaledSize(520, 480).expandedTo(m_panelLayout->totalMinimumSize()));
    m_page = page;
}

void TForm_MTPref::DoneClick()
{
    ClosePage();
    // Set before accept() so that closeEvent() no longer blocks closing.
    m_done = true;
    accept();
}

void TForm_MTPref::HelpClick()
{
    ShowHelpTopic(m_helpContext);
}

void TForm_MTPref::reject()
{
    // Escape does not close the dialog either; only "Done" does.
}

void TForm_MTPref::closeEvent(QCloseEvent *event)
{
    if (!m_done)
        event->ignore();
    else
        QDialog::closeEvent(event);
}
