/*
 * Supplies the common parts of the wizard pages that edit the open claim. A page base makes
 * controls linked to fields of FolderTable; an estimate row edits a filtered view of the claim's
 * Estimate table through its lists, factor edits and dialogs; a radio list picks an exit
 * destination and remembers it as a user preference. ShowRow puts a row into edit mode before its
 * handlers write to it, and SaveClaimAndEstimateViews posts the result. Two flags shared with the
 * page through pointers keep programmatic changes from being taken for the user's own.
 */
#include "wizards/SetupPage.h"

#include "claims/ClaimPickLists.h"
#include "claims/ClaimScreenSupport.h"
#include "controls/ModalRunner.h"
#include "controls/XxDBDate.h"
#include "estimatesettings/Deplocal.h"
#include "foundation/ClaimFiles.h"
#include "foundation/CommonData.h"
#include "foundation/DataRoot.h"
#include "foundation/WindowRoutines.h"
#include "foundation/DataSetRoutines.h"
#include "foundation/Kvwdata.h"
#include "foundation/SafeOps.h"
#include "foundation/UserPrefs.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataSource.h"
#include "platform/dataui/FieldLink.h"
#include "platform/db/Table.h"
#include "pricing/Locfacc.h"
#include "wizards/ReportWizardPage.h"

#include <QApplication>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>

#include <memory>

namespace {

constexpr int kMsgId = 999;

} // namespace

// ---------------------------------------------------------------- page base

TSetupWizardPage::TSetupWizardPage(QWidget *owner, const QString &className, const QString &title, int pageNumber,
                                   bool live)
    : TAbsWizAppForm(owner), Live(live), ClaimDir(GetClaimDir()), ClaimSource(new orv::dataui::DataSource(FolderTable, this))
{
    setObjectName(className);
    setWindowTitle(QStringLiteral("Wizard Application"));
    WizardsSpeedButton = new QToolButton(this);
    WizardsSpeedButton->setObjectName(QStringLiteral("WizardsSpeedButton"));
    WizardsSpeedButton->setFixedSize(ScaledSize(25, 25));
    WizardsSpeedButton->setIcon(WizardPageGlyph(pageNumber));
    WizardsSpeedButton->setToolTip(title);
    WizardsSpeedButton->hide();
    TitleBar = new QLabel(title, this);
    TitleBar->setObjectName(QStringLiteral("TitleBar"));
    QFont font = TitleBar->font();
    font.setBold(true);
    // Scaled from the font in use, so a 10 point default gives a 12 point title.
    font.setPointSizeF(font.pointSizeF() * 1.2);
    TitleBar->setFont(font);
}

orv::db::Field *TSetupWizardPage::ClaimField(const QString &name)
{
    return FolderTable->fieldByName(name);
}

void TSetupWizardPage::SetHelpName(const QString &name)
{
    SetHelpContext(ScreenHelpTopic(name));
}

// Sets weight and colour outright for both states, so the same label can be switched back and
// forth.
void SetCaptionStyle(QLabel *label, bool printed)
{
    QFont font = label->font();
    font.setBold(printed);
    label->setFont(font);
    QPalette pal = label->palette();
    pal.setColor(QPalette::WindowText, printed ? QColor(QRgb(kPrintedCaptionColour)) : QColor(Qt::black));
    label->setPalette(pal);
}

// Changes the background only; enabling and read-only are up to the caller. The normal colour
// comes from the application palette, not from what the box had before.
void PaintGrey(QWidget *box, bool grey)
{
    QPalette pal = box->palette();
    pal.setColor(QPalette::Base, grey ? QColor(Qt::lightGray) : QApplication::palette().color(QPalette::Base));
    box->setPalette(pal);
}

QLabel *TSetupWizardPage::Caption(const QString &text, bool printed)
{
    auto *label = new QLabel(text, this);
    SetCaptionStyle(label, printed);
    return label;
}

QLineEdit *TSetupWizardPage::ClaimEdit(const QString &objectName, const QString &field)
{
    auto *edit = new QLineEdit(this);
    edit->setObjectName(objectName);
    orv::dataui::linkLineEdit(edit, ClaimSource, field);
    return edit;
}

orv::controls::TXXDateDBEdit *TSetupWizardPage::ClaimDate(const QString &objectName, const QString &field)
{
    auto *date = new orv::controls::TXXDateDBEdit(this);
    date->setObjectName(objectName);
    date->SetDataSource(ClaimSource);
    date->SetDataField(field);
    date->SetHelpContext(ScreenHelpTopic(QStringLiteral("Calendar")));
    return date;
}

QComboBox *TSetupWizardPage::ClaimStateList(const QString &objectName, const QString &field)
{
    auto *combo = new QComboBox(this);
    combo->setObjectName(objectName);
    combo->addItems(kStates);
    orv::dataui::linkComboBox(combo, ClaimSource, field);
    return combo;
}

// The handler is copied into the connection, and the page is its context object, so the connection
// ends with the page.
void TSetupWizardPage::OnExit(orv::dataui::FieldLink *link, std::function<void()> handler)
{
    connect(link, &orv::dataui::FieldLink::exited, this, [handler] { RunGuarded(handler); });
}

// ---------------------------------------------------------------- estimate views

void OpenEstimateView(orv::db::Table &view, const QString &claimDir, int kind)
{
    view.setDatabaseName(claimDir);
    view.setTableName(QStringLiteral("Estimate.DB"));
    // Every view opens the same Estimate.DB; the filter separates them. Kind 2 gives "EstimateType
    // = 2".
    view.setFilter(QStringLiteral("EstimateType = %1").arg(kind));
    view.setFiltered(true);
    AbortIfFailed(SafeOpen(&view, kMsgId));
    view.first();
}

// Posts the claim first, then posts and closes each view, skipping null entries. Posting comes
// before closing so that pending edits are dealt with while the view is open. Afterwards HasRow is
// false for rows on these views until they are opened again.
void SaveClaimAndEstimateViews(std::span<const std::unique_ptr<orv::db::Table>> views)
{
    AbortIfFailed(SafePost(FolderTable, kMsgId));
    for (const auto &view : views)
        if (view) {
            AbortIfFailed(SafePost(view.get(), kMsgId));
            AbortIfFailed(SafeClose(view.get(), kMsgId));
        }
}

// Counts the rows of all estimate types, since this table carries no filter. Using a table of its
// own leaves the position and filter of the pages' views alone.
int ClaimEstimateCount(const QString &claimDir)
{
    orv::db::Table estimates(claimDir, QStringLiteral("Estimate.DB"));
    AbortIfFailed(SafeOpen(&estimates, kMsgId));
    const int count = estimates.recordCount();
    // The count is already taken, so the result of closing is not checked.
    SafeClose(&estimates, kMsgId);
    return count;
}

// ---------------------------------------------------------------- estimate rows

TEstimateRowControls::TEstimateRowControls(QWidget *page, QGridLayout *grid, int row, const QString &stem,
                                           const TEstimateRowCaptions &captions, bool *initialising, bool *applying)
    : QObject(page), m_page(page), m_captions(captions), m_initialising(initialising), m_applying(applying)
{
    // A stem "Main" gives "MainGmtList", "MainBasis" and so on, so rows on one page need different
    // stems to be told apart by object name.
    auto name = [&stem](const char *part) { return stem + QLatin1String(part); };
    DatabaseLabel = new QLabel(captions.database, page);
    DatabaseLabel->setObjectName(name("DatabaseLabel"));
    DatabaseList = new QComboBox(page);
    DatabaseList->setObjectName(name("DatabaseList"));
    GmtLabel = new QLabel(captions.gmt, page);
    GmtLabel->setObjectName(name("GmtLabel"));
    GmtList = new QComboBox(page);
    GmtList->setObjectName(name("GmtList"));
    FactorsButton = new QPushButton(captions.factors, page);
    FactorsButton->setObjectName(name("FactorsButton"));
    auto factorEdit = [&](const char *part) {
        auto *e = new QLineEdit(page);
        e->setObjectName(name(part));
        return e;
    };
    Basis = factorEdit("Basis");
    Basis->setReadOnly(true);
    Material = factorEdit("Material");
    Labor = factorEdit("Labor");
    Equipment = factorEdit("Equipment");
    grid->addWidget(DatabaseLabel, row, 0);
    grid->addWidget(DatabaseList, row, 1);
    grid->addWidget(GmtLabel, row, 2);
    grid->addWidget(GmtList, row, 3);
    grid->addWidget(FactorsButton, row + 1, 0);
    grid->addWidget(Basis, row + 1, 1);
    auto *factors = new QHBoxLayout;
    for (auto [caption, edit] : {std::pair{captions.material, Material}, std::pair{captions.labor, Labor},
                                 std::pair{captions.equipment, Equipment}}) {
        factors->addWidget(new QLabel(caption, page));
        factors->addWidget(edit);
    }
    grid->addLayout(factors, row + 1, 2, 1, 2);
    // The depreciation button and name are made only on request, so code shared by all rows must
    // test DepName before using it, as showFactors does.
    if (captions.depreciation) {
        DepButton = new QPushButton(QStringLiteral("Dep. Table"), page);
        DepButton->setObjectName(name("DepButton"));
        DepName = factorEdit("DepName");
        DepName->setReadOnly(true);
        PaintGrey(DepName, true);
        grid->addWidget(DepButton, row + 2, 0);
        grid->addWidget(DepName, row + 2, 1);
        connect(DepButton, &QPushButton::clicked, this, [this] { RunGuarded([this] { DepTableClick(); }); });
    }
    PaintGrey(Basis, true);
    // The activated signal comes only from a choice by the user, so filling a list or setting its
    // index in code does not run these handlers.
    connect(DatabaseList, &QComboBox::activated, this, [this] { RunGuarded([this] { DatabaseChange(); }); });
    connect(GmtList, &QComboBox::activated, this, [this] { RunGuarded([this] { GmtChange(); }); });
    connect(FactorsButton, &QPushButton::clicked, this, [this] { RunGuarded([this] { LocationFactorsClick(); }); });
    // The textEdited signal is not sent by setText, so showFactors can fill these edits without
    // writing to the row or marking it as overridden.
    for (QLineEdit *e : {Material, Labor, Equipment})
        connect(e, &QLineEdit::textEdited, this, [this, e] {
            RunGuarded([this, e] {
                if (!HasRow() || !IsInEditMode(m_view))
                    return;
                const char *field = e == Material ? "LFMaterial" : e == Labor ? "LFLabor" : "LFEquipment";
                m_view->fieldByName(QLatin1String(field))->setAsString(e->text());
                FactorChange();
            });
        });
}

// Guards the field accesses below: the view must be set, open and hold at least one row.
bool TEstimateRowControls::HasRow() const
{
    return m_view && m_view->active() && !m_view->isEmpty();
}

// Appends the registry's names without clearing, so a second call would list them twice. Without a
// registry the list stays empty.
void TEstimateRowControls::FillDatabases()
{
    QStringList names;
    if (DBRegistry)
        DBRegistry->GetDatabaseNames(names);
    // The earlier value is kept and put back, because the page may already hold this shared flag.
    const bool was = *m_initialising;
    *m_initialising = true;
    DatabaseList->addItems(names);
    // Qt selects the first item added to an empty combo box; this undoes it, so no database looks
    // chosen before ShowRow.
    DatabaseList->setCurrentIndex(-1);
    *m_initialising = was;
}

// Without a row the factor edits are disabled, greyed and, through showFactors, emptied. Basis is
// left out because it is permanently read-only and grey.
void TEstimateRowControls::UpdateEnabled()
{
    const bool on = HasRow();
    for (QWidget *w : std::initializer_list<QWidget *>{DatabaseLabel, GmtLabel, DatabaseList, GmtList, FactorsButton})
        w->setEnabled(on);
    for (QLineEdit *e : {Material, Labor, Equipment}) {
        e->setEnabled(on);
        PaintGrey(e, !on);
    }
    showFactors();
}

void TEstimateRowControls::showFactors()
{
    const bool on = HasRow();
    auto text = [this, on](const char *field) { return on ? m_view->fieldByName(QLatin1String(field))->asString() : QString(); };
    Basis->setText(text("LFBasis"));
    Material->setText(text("LFMaterial"));
    Labor->setText(text("LFLabor"));
    Equipment->setText(text("LFEquipment"));
    if (DepName)
        DepName->setText(text("DepTableName"));
}

// Works from the database selected in DatabaseList, so that must be set first, and the callers
// clear GmtList beforehand.
void TEstimateRowControls::fillGmts()
{
    QStringList names;
    if (DBRegistry)
        DBRegistry->GetGMTNames(names, DatabaseList->currentText());
    GmtList->addItems(names);
    // A sole GMT leaves nothing to choose, so it is written to the row at once, replacing any
    // stored name. The row must be in edit mode by then.
    if (names.size() == 1 && HasRow())
        m_view->fieldByName(QStringLiteral("GMTName"))->setAsString(names.first());
}

// The order matters: edit mode before any field is written, then the database, because the GMT
// names depend on it, then the GMT.
void TEstimateRowControls::ShowRow()
{
    if (!HasRow())
        return;
    AbortIfFailed(SafeEdit(m_view, kMsgId));
    if (DatabaseList->count() == 1)
        m_view->fieldByName(QStringLiteral("DatabaseName"))->setAsString(DatabaseList->itemText(0));
    // A stored name that is not in the list gives index -1, which shows the list with nothing
    // selected.
    DatabaseList->setCurrentIndex(DatabaseList->findText(m_view->fieldByName(QStringLiteral("DatabaseName"))->asString()));
    GmtList->clear();
    fillGmts();
    GmtList->setCurrentIndex(GmtList->findText(m_view->fieldByName(QStringLiteral("GMTName"))->asString()));
    DatabaseList->setToolTip(DatabaseList->currentText());
    GmtList->setToolTip(GmtList->currentText());
    showFactors();
}

// Rebuilds the GMT list for the chosen database. While the page is initialising the database name
// is not written back, but the list is still refilled. Relies on ShowRow having put the row into
// edit mode.
void TEstimateRowControls::DatabaseChange()
{
    if (!HasRow())
        return;
    const bool was = *m_initialising;
    {
        // Emptying and filling the GMT list writes no GMT of its own.
        *m_initialising = true;
        GmtList->clear();
        *m_initialising = was;
    }
    if (!was) {
        m_view->fieldByName(QStringLiteral("DatabaseName"))->setAsString(DatabaseList->currentText());
        DatabaseList->setToolTip(DatabaseList->currentText());
    }
    *m_initialising = true;
    fillGmts();
    orv::db::Field *gmt = m_view->fieldByName(QStringLiteral("GMTName"));
    // A GMT name in the row, including a sole one just written by fillGmts, takes precedence over
    // the default, which is used only when the captions ask for it.
    if (!gmt->asString().isEmpty() || !m_captions.defaultGmt) {
        GmtList->setCurrentIndex(GmtList->findText(gmt->asString()));
    } else {
        GmtList->setCurrentIndex(GmtList->findText(GetDefaultGMTName(DatabaseList->currentText())));
        // Stores what the list shows, not the default's name, so a default missing from the list
        // leaves the field empty.
        gmt->setAsString(GmtList->currentText());
    }
    GmtList->setToolTip(GmtList->currentText());
    *m_initialising = was;
}

void TEstimateRowControls::GmtChange()
{
    if (*m_initialising || !HasRow())
        return;
    m_view->fieldByName(QStringLiteral("GMTName"))->setAsString(GmtList->currentText());
    GmtList->setToolTip(GmtList->currentText());
}

// Both dialogs open only when this returns true, which also guarantees them a row.
bool TEstimateRowControls::selectInRegistry()
{
    const QString database = HasRow() ? m_view->fieldByName(QStringLiteral("DatabaseName"))->asString() : QString();
    const QString gmt = HasRow() ? m_view->fieldByName(QStringLiteral("GMTName"))->asString() : QString();
    if (DBRegistry && HasRow() && DBRegistry->Select(database, gmt))
        return true;
    // After a failed Select, DatabaseSelected tells which half was missing: the GMT if the
    // database was found, otherwise the database. Having no row or no registry counts as no
    // database.
    const bool databaseFound = DBRegistry && HasRow() && DBRegistry->DatabaseSelected;
    orv::Messages().messageDlg(databaseFound ? m_captions.noGmt : m_captions.noDatabase, orv::MsgDlgType::Information,
                               orv::mbOK, 0);
    return false;
}

void TEstimateRowControls::LocationFactorsClick()
{
    *m_applying = true;
    // Clears the flag on every way out, exceptions included. Until then FactorChange does nothing,
    // so factors applied here are not relabelled as a user override.
    const struct Clear {
        bool *flag;
        ~Clear() { *flag = false; }
    } clear{m_applying};
    if (selectInRegistry()) {
        std::unique_ptr<TForm_LocFacC> dialog(TForm_LocFacC::CreateForEstimate(m_page, m_view, m_captions.contents,
                                                                                 m_view->databaseName()));
        const bool was = *m_initialising;
        *m_initialising = true;
        orv::controls::ShowModal(*dialog);
        // Destroyed while the initialising flag is still set, so anything done on its destruction
        // is covered too.
        dialog.reset();
        *m_initialising = was;
    }
    if (HasRow()) {
        // The row is put back into edit mode even when no dialog was opened, because typed factors
        // are ignored outside it.
        AbortIfFailed(SafeEdit(m_view, kMsgId));
        showFactors();
    }
}

// Follows the same course as LocationFactorsClick, but leaves the initialising flag alone.
void TEstimateRowControls::DepTableClick()
{
    *m_applying = true;
    const struct Clear {
        bool *flag;
        ~Clear() { *flag = false; }
    } clear{m_applying};
    if (selectInRegistry()) {
        std::unique_ptr<TFLocalDepEdit> dialog(TFLocalDepEdit::CreateForEstimate(m_page, m_view, m_view->databaseName()));
        orv::controls::ShowModal(*dialog);
    }
    if (HasRow()) {
        AbortIfFailed(SafeEdit(m_view, kMsgId));
        showFactors();
    }
}

// Marks the factors as typed by hand. It runs on each keystroke, after the new value has gone into
// its field.
void TEstimateRowControls::FactorChange()
{
    if (*m_applying || !HasRow() || !IsInEditMode(m_view))
        return;
    m_view->fieldByName(QStringLiteral("LFBasis"))->setAsString(QStringLiteral("User Override"));
    Basis->setText(QStringLiteral("User Override"));
}

// ---------------------------------------------------------------- destination options

TExitChoices::TExitChoices(QWidget *page, QGridLayout *grid, const std::vector<TExitOption> &options,
                           const QString &preference)
    : QObject(page), m_preference(preference)
{
    const QIcon image = page->style()->standardIcon(QStyle::SP_DialogOpenButton);
    const QIcon hand = page->style()->standardIcon(QStyle::SP_ArrowRight);
    int line = 0;
    for (const TExitOption &o : options) {
        // Radio buttons with the same parent exclude one another in Qt, so checking one clears the
        // rest. Another radio button placed directly on the page would join them.
        Row r{o.number, new QRadioButton(page), new QLabel(page), new QLabel(o.caption, page), new QLabel(page)};
        r.button->setObjectName(QStringLiteral("RB_%1").arg(o.number));
        r.image->setObjectName(QStringLiteral("Image_%1").arg(o.number));
        r.label->setObjectName(QStringLiteral("Label_%1").arg(o.number));
        r.hand->setObjectName(QStringLiteral("Hand_%1").arg(o.number));
        r.image->setPixmap(image.pixmap(24, 24));
        r.hand->setPixmap(hand.pixmap(16, 16));
        // The pointer shows beside the focused option; its column keeps its width while it
        // is hidden, or the radio buttons would move under the mouse between the press that
        // focuses one and the release, and the click would be lost.
        QSizePolicy keep = r.hand->sizePolicy();
        keep.setRetainSizeWhenHidden(true);
        r.hand->setSizePolicy(keep);
        r.hand->hide();
        // Labels have no click signal, so eventFilter turns a mouse release on them into Select.
        for (QWidget *w : std::initializer_list<QWidget *>{r.image, r.label})
            w->installEventFilter(this);
        r.button->installEventFilter(this);
        const int number = o.number;
        // The clicked signal is not sent by setChecked, so Restore can check a button without
        // storing a preference.
        connect(r.button, &QRadioButton::clicked, this, [this, number] { Select(number); });
        // Hidden options leave no gap: the visible ones are stacked in their order.
        if (o.visible) {
            grid->addWidget(r.hand, line, 0);
            grid->addWidget(r.button, line, 1);
            grid->addWidget(r.image, line, 2);
            grid->addWidget(r.label, line, 3);
            ++line;
        } else {
            for (QWidget *w : std::initializer_list<QWidget *>{r.button, r.image, r.label})
                w->hide();
        }
        m_rows.push_back(r);
    }
    if (!m_rows.empty())
        m_rows.front().button->setChecked(true);
}

QRadioButton *TExitChoices::Button(int option) const
{
    for (const Row &r : m_rows)
        if (r.number == option)
            return r.button;
    return nullptr;
}

void TExitChoices::SetEnabled(int option, bool enabled)
{
    for (const Row &r : m_rows)
        if (r.number == option)
            for (QWidget *w : std::initializer_list<QWidget *>{r.button, r.image, r.label})
                w->setEnabled(enabled);
}

bool TExitChoices::IsAvailable(int option) const
{
    const QRadioButton *b = Button(option);
    // isHidden reports only the button's own state, so this works before the page is shown, when
    // isVisible would be false for every option.
    return b && b->isEnabled() && !b->isHidden();
}

// Call it after the options have been enabled or disabled, since it judges the stored choice by
// their present state.
void TExitChoices::Restore()
{
    const int stored = ReadUserPrefInt(m_preference, 1);
    // A stored number that is not in this list falls back to option 1 but stays stored; one that
    // is listed but unavailable is also overwritten with 1 below.
    if (stored == 1 || !Button(stored)) {
        if (Button(1))
            Button(1)->setChecked(true);
        return;
    }
    if (IsAvailable(stored)) {
        Button(stored)->setChecked(true);
    } else {
        Button(1)->setChecked(true);
        WriteUserPrefString(m_preference, QStringLiteral("1"));
    }
}

// Serves the radio buttons as well as their images and captions. The choice is stored at once, and
// an unavailable option is ignored.
void TExitChoices::Select(int option)
{
    if (!IsAvailable(option))
        return;
    Button(option)->setChecked(true);
    Button(option)->setFocus();
    WriteUserPrefString(m_preference, QString::number(option));
}

// Returns 0 when no button is checked, so 0 cannot serve as an option number.
int TExitChoices::Chosen() const
{
    for (const Row &r : m_rows)
        if (r.button->isChecked())
            return r.number;
    return 0;
}

bool TExitChoices::eventFilter(QObject *watched, QEvent *event)
{
    for (const Row &r : m_rows) {
        if ((watched == r.image || watched == r.label) && event->type() == QEvent::MouseButtonRelease) {
            Select(r.number);
            return true;
        }
        // Focus changes are only watched: the event goes on to the button, while a release on an
        // image or caption is consumed above.
        if (watched == r.button) {
            if (event->type() == QEvent::FocusIn)
                r.hand->show();
            else if (event->type() == QEvent::FocusOut)
                r.hand->hide();
        }
    }
    return QObject::eventFilter(watched, event);
}
