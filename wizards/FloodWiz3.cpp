/*
 * Runs two wizard pages over the claim's estimates, with each estimate kind opened into a table
 * view of its own. The first page ties a row of controls to each of three views and fills the
 * database lists; destroying it posts the claim and then the views. The second enables an estimate
 * destination where its view has rows, and hands the chosen one over in NewClaimWizardResult when
 * destroyed. Both constructors put FolderTable into edit state, and the first show event does the
 * work that must happen once.
 */
#include "wizards/FloodWiz3.h"

#include "appcore/DocumentForms.h"
#include "claims/ClaimScreenSupport.h"
#include "foundation/CommonData.h"
#include "foundation/DataRoot.h"
#include "foundation/SettingsFiles.h"
#include "foundation/WindowRoutines.h"
#include "foundation/Kvwdata.h"
#include "foundation/SafeOps.h"
#include "platform/core/MessageService.h"
#include "platform/db/Table.h"
#include "printing/GPrint.h"

#include <QDir>
#include <QFile>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

constexpr int kMsgId = 999;
// The position counts as well as the value: index i also picks the captions, the name stem, the
// view and the row of controls, so these lists must keep one order.
constexpr int kPage3Kinds[] = {2, 8, 9};
// Index i belongs to exit option i + 3, so kind 9 at index 2 governs option 5.
constexpr int kPage4Kinds[] = {2, 8, 9, 10};

} // namespace

// ---------------------------------------------------------------- estimate information

TFlood_Wiz3::TFlood_Wiz3(QWidget *owner, int mode, bool live)
    : TSetupWizardPage(owner, QStringLiteral("TFlood_Wiz3"), QStringLiteral("Estimate Information"), 3, live), Mode(mode)
{
    Initialising = true;
    Applying = false;
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(TitleBar);
    layout->addWidget(WizardsSpeedButton);
    auto *grid = new QGridLayout;
    layout->addLayout(grid);
    layout->addStretch(1);
    const QString first = mode == 1 ? QStringLiteral("Dwelling") : QStringLiteral("Building");
    const TEstimateRowCaptions captions[] = {
        {first + QStringLiteral(" Estimate Database"), first + QStringLiteral(" Global Mod Table"),
         QStringLiteral("Location Factors")},
        {QStringLiteral("A.P.S. Estimate Database"), QStringLiteral("A.P.S. Global Mod Table"),
         QStringLiteral("Location Factors")},
        {QStringLiteral("Contents Estimate Database"), QStringLiteral("Contents Global Mod Table"),
         QStringLiteral("Location Factors")},
    };
    const char *const stems[] = {"Dwelling", "APS", "Contents"};
    for (int i = 0; i < 3; ++i) {
        TEstimateRowCaptions c = captions[i];
        c.noGmt = QStringLiteral("A GMT For Selected Database Must Be Chosen");
        c.noDatabase = QStringLiteral("A Database and GMT Must Be Chosen");
        c.contents = i == 2;
        m_rows[size_t(i)] = new TEstimateRowControls(this, grid, i * 3, QLatin1String(stems[i]), c, &Initialising, &Applying);
        m_views[size_t(i)] = std::make_unique<orv::db::Table>();
    }
    RunGuarded([this] {
        AbortIfFailed(SafeEdit(FolderTable, kMsgId));
        for (int i = 0; i < 3; ++i) {
            OpenEstimateView(*m_views[size_t(i)], ClaimDir, kPage3Kinds[i]);
            m_rows[size_t(i)]->SetView(m_views[size_t(i)].get());
        }
        // The two flags are shared registry state, not arguments, so they are set before the rows
        // they apply to are filled: building for rows 0 and 1, contents for row 2. They stay on
        // contents afterwards.
        if (DBRegistry) {
            DBRegistry->ShowBuilding = true;
            DBRegistry->ShowContents = false;
            m_rows[0]->FillDatabases();
            m_rows[1]->FillDatabases();
            DBRegistry->ShowBuilding = false;
            DBRegistry->ShowContents = true;
            m_rows[2]->FillDatabases();
        }
        UpdateEstimateControls();
    });
    Initialising = false;
    SetHelpName(QStringLiteral("Flood Wizard 3"));
}

TFlood_Wiz3::~TFlood_Wiz3()
{
    RunGuarded([this] {
        if (m_closed)
            return;
        m_closed = true;
        AbortIfFailed(SafePost(FolderTable, kMsgId));
        // Each view is posted before it is closed, so that a pending row edit is stored first.
        for (auto &view : m_views) {
            AbortIfFailed(SafePost(view.get(), kMsgId));
            AbortIfFailed(SafeClose(view.get(), kMsgId));
        }
    });
}

void TFlood_Wiz3::UpdateEstimateControls()
{
    for (TEstimateRowControls *row : m_rows)
        row->UpdateEnabled();
}

void TFlood_Wiz3::showEvent(QShowEvent *event)
{
    TSetupWizardPage::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    RunGuarded([this] { FormShow(); });
}

void TFlood_Wiz3::FormShow()
{
    Initialising = true;
    // Lowers the flag on every way out of FormShow, also when a row throws while it is being
    // shown.
    const struct Clear {
        bool *flag;
        ~Clear() { *flag = false; }
    } clear{&Initialising};
    for (TEstimateRowControls *row : m_rows)
        row->ShowRow();
    if (BrandKind == kBrandQuenley)
        lockFactorsForBrand();
}

void TFlood_Wiz3::lockFactorsForBrand()
{
    // Location factors of this brand are set only through the factor dialog unless the
    // installation allows them to be typed.
    const QString path = SettingsFilePath(QStringLiteral("QYPath.ini"));
    // QSettings reports no missing file and would just return defaults, so the file is opened once
    // as a test. If that fails, the factors keep the state ShowRow gave them.
    QFile probe(path);
    if (!probe.open(QIODevice::ReadOnly)) {
        orv::Messages().messageDlg(QStringLiteral("Unable to read QYPath.ini file. \r\nPlease contact Technical Support."),
                                   orv::MsgDlgType::Error, orv::mbOK, 0);
        return;
    }
    probe.close();
    QSettings ini(path, QSettings::IniFormat);
    // A value of 1 leaves the factors open to typing. A missing entry, 0 or text that is no number
    // reads as 0 and goes on to the lock.
    if (ini.value(QStringLiteral("Allow/ModLoc"), 0).toInt() != 0)
        return;
    for (TEstimateRowControls *row : m_rows)
        for (QLineEdit *e : {row->Material, row->Labor, row->Equipment}) {
            QFont font = e->font();
            font.setBold(true);
            e->setFont(font);
            e->setReadOnly(true);
            e->setEnabled(false);
            PaintGrey(e, true);
        }
}

// ---------------------------------------------------------------- destination

TFlood_Wiz4::TFlood_Wiz4(QWidget *owner, int mode, bool live)
    : TSetupWizardPage(owner, QStringLiteral("TFlood_Wiz4"), QStringLiteral("Miscellaneous Options"), 4, live), Mode(mode)
{
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(TitleBar);
    layout->addWidget(WizardsSpeedButton);
    auto *text = new QLabel(QStringLiteral("Please Select a Destination and Click the Finish Button"), this);
    text->setObjectName(QStringLiteral("LabelDestination"));
    layout->addWidget(text);
    auto *grid = new QGridLayout;
    layout->addLayout(grid);
    layout->addStretch(1);
    const QString building = mode == 1 ? QStringLiteral("Go To Dwelling Estimate") : QStringLiteral("Go To Building Estimate");
    // The option numbers stay the same in all modes, because UpdateExitChoices addresses them by
    // number. The third value follows the mode: in mode 3 it is false for options 2, 4 and 6.
    Choices = new TExitChoices(this, grid,
                               {{1, QStringLiteral("Return To Claim Grid")},
                                {2, QStringLiteral("Go To NFIP Preliminary Report"), mode == 1},
                                {3, building},
                                {4, QStringLiteral("Go To APS Estimate"), mode != 3},
                                {5, QStringLiteral("Go To Contents Estimate")},
                                {6, QStringLiteral("Go To ALE Estimate"), mode == 2}},
                               QStringLiteral("FloodWizExitChoice"));
    RunGuarded([this] {
        AbortIfFailed(SafeEdit(FolderTable, kMsgId));
        for (int i = 0; i < 4; ++i) {
            m_views[size_t(i)] = std::make_unique<orv::db::Table>();
            OpenEstimateView(*m_views[size_t(i)], ClaimDir, kPage4Kinds[i]);
        }
        UpdateExitChoices();
    });
    SetHelpName(QStringLiteral("Flood Wizard 4"));
}

TFlood_Wiz4::~TFlood_Wiz4()
{
    RunGuarded([this] {
        if (m_closed)
            return;
        m_closed = true;
        SaveClaimAndEstimateViews(m_views);
    });
    // Stands outside the guarded block, so the early return there cannot skip it.
    NewClaimWizardResult = Choices->Chosen();
}

void TFlood_Wiz4::UpdateExitChoices()
{
    Choices->SetEnabled(1, true);
    Choices->SetEnabled(2, true);
    // A view can still be null here if the constructor's loop stopped early, hence the first test.
    // With only a contents estimate, index 2 has rows, so option 5 is enabled and 3, 4 and 6 are
    // not.
    for (int i = 0; i < 4; ++i)
        Choices->SetEnabled(i + 3, m_views[size_t(i)] && m_views[size_t(i)]->active() && !m_views[size_t(i)]->isEmpty());
}

void TFlood_Wiz4::showEvent(QShowEvent *event)
{
    TSetupWizardPage::showEvent(event);
    if (m_shown)
        return;
    m_shown = true;
    // Done on the first show only, so that showing the page again keeps what the user has picked
    // since.
    Choices->Restore();
}
