/*
 * Packs claims into a KVZ archive and restores claims from one into the Inbox, with a single
 * dialog whose mode is fixed at construction. When archiving, the rows selected in the caller's
 * grid go through writeArchive, which gets each row, its unlocking and its counting from
 * callbacks, so the mail variant can feed it claims from a mail form. When restoring, a change of
 * the archive name loads the catalogue into a temporary folder and shows it in a grid, and the OK
 * button then restores the chosen rows one by one. The worker methods set m_keepOpen when the user
 * should get another try.
 */
#include "claims/Arcdlg.h"

#include "appcore/ClaimCommandServices.h"
#include "appcore/MailFormLink.h"
#include "claims/ClaimArchive.h"
#include "controls/ModalRunner.h"
#include "foundation/ClaimFiles.h"
#include "foundation/ClaimRecords.h"
#include "foundation/Counters.h"
#include "foundation/DataRoot.h"
#include "foundation/DataSetRoutines.h"
#include "foundation/EnvironmentChecks.h"
#include "foundation/HelpTopics.h"
#include "foundation/MessageRoutines.h"
#include "foundation/SystemUpdate.h"
#include "foundation/WindowRoutines.h"
#include "platform/core/MessageService.h"
#include "platform/dataui/DataGrid.h"
#include "platform/dataui/DataSource.h"
#include "platform/db/Session.h"
#include "platform/db/Table.h"
#include "platform/db/TableOps.h"

#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QProgressBar>
#include <QPushButton>
#include <QTemporaryDir>
#include <QUrl>
#include <QVBoxLayout>

#include <cstdio>

namespace {

// Held by m_catalogueName while no catalogue is loaded. loadArchive stores real names in lower
// case, so none of them can equal this upper-case value.
const QString kNoCatalogue = QStringLiteral("NEWVERSION");

// The name with the extension ".KVZ" in place of any other (none for an empty name).
QString forceArchiveExtension(const QString &name)
{
    return WithArchiveExtension(name, QStringLiteral("KVZ"));
}

// The static inside the function is built at the first call, so a viewer can be set at any point
// of start-up. The reference lets the setter and PrtListBtnClick share one object.
std::function<void(const QString &)> &listingViewer()
{
    static std::function<void(const QString &)> viewer;
    return viewer;
}

// Gives an empty string for a column the table lacks, so rows from tables with differing columns
// can be read without a check at each call.
QString text(orv::db::DataSet *row, const char *field)
{
    orv::db::Field *f = row->findField(QLatin1String(field));
    return f ? f->asString() : QString();
}

} // namespace

// The extension is passed without its dot. With "KVZ", "C:/a/claims.zip" has its last dot at 6 of
// the 10 characters in the file name, so 4 are cut and "C:/a/claims.KVZ" results. A name that
// already has the extension, in upper or lower case, comes back unchanged, so applying this twice
// is harmless.
QString WithArchiveExtension(const QString &name, const QString &extension)
{
    if (name.isEmpty())
        return name;
    const QFileInfo info(name);
    if (info.suffix().toUpper() == extension.toUpper())
        return name;
    const QString file = info.fileName();
    const qsizetype dot = file.lastIndexOf(QLatin1Char('.'));
    // Just the last extension is replaced: "a.tar.gz" gives "a.tar.KVZ". The test is dot > 0 and
    // not >= 0 so that a name such as ".old" keeps its text and becomes ".old.KVZ" instead of
    // shrinking to ".KVZ".
    return (dot > 0 ? name.left(name.size() - (file.size() - dot)) : name) + QLatin1Char('.') + extension;
}

// Hands the two new widgets back through the reference parameters. Their parent, owner, deletes
// them, so the caller must not.
void AddArchiveGauge(QWidget *owner, QBoxLayout *layout, QProgressBar *&gauge, QLabel *&status)
{
    gauge = new QProgressBar(owner);
    gauge->setObjectName(QStringLiteral("Gauge1"));
    gauge->setRange(0, 100);
    gauge->setValue(0);
    status = new QLabel(owner);
    status->setObjectName(QStringLiteral("LGauge"));
    layout->addWidget(gauge);
    layout->addWidget(status);
}

// Disables the controls for the length of a scope, so that early returns and exceptions enable
// them again too. The widgets must outlive this object.
TArchiveControlsOff::TArchiveControlsOff(std::initializer_list<QWidget *> controls) : m_controls(controls)
{
    for (QWidget *w : m_controls)
        w->setEnabled(false);
}

TArchiveControlsOff::~TArchiveControlsOff()
{
    // Each control is enabled whatever its state was before, so a scope should list just those
    // that may be enabled when it ends.
    for (QWidget *w : m_controls)
        w->setEnabled(true);
}

// Applies to all dialogs of the process. An empty function brings back the default, which opens
// the listing with the desktop's own program.
void TArcDialog::SetListingViewer(std::function<void(const QString &)> viewer)
{
    listingViewer() = std::move(viewer);
}

TArcDialog *TArcDialog::CreateForGrid(QWidget *owner, orv::dataui::DataGrid *grid, bool archive)
{
    return new TArcDialog(owner, grid, archive);
}

// Shows the attachment's name in a read-only field while the hidden EArcName holds the path of the
// saved file, which is the one that gets read. Browsing is hidden because the archive is already
// given.
TArcDialog *TArcDialog::CreateForMailReader(QWidget *owner, const QString &attachmentName, const QString &savedPath)
{
    auto *dialog = new TArcDialog(owner, nullptr, false);
    dialog->SpeedButton1->setVisible(false);
    dialog->LArcName->setText(QStringLiteral("Archive Name"));
    dialog->EArcNameShow->setText(attachmentName);
    dialog->EArcNameShow->setVisible(true);
    dialog->EArcName->setVisible(false);
    // This raises textChanged, which is connected by now, so the catalogue is loaded before the
    // dialog is returned. An editingFinished signal does not follow setText, so the path keeps the
    // extension it came with.
    dialog->EArcName->setText(savedPath);
    return dialog;
}

TArcDialog::TArcDialog(QWidget *owner, orv::dataui::DataGrid *grid, bool archive) :
    QDialog(owner), m_archive(archive), m_grid(grid), m_catalogueName(kNoCatalogue)
{
    // Must come first: the rest of the constructor changes widgets that build() creates.
    build();
    if (m_archive) {
        setWindowTitle(QStringLiteral("Archive"));
        OKBtn->setText(QStringLiteral("Archive"));
        LFiles->setText(QStringLiteral("Files To Archive"));
        // The list is for display. archiveClaims reads the grid's selection again and does not
        // look at these items.
        FileList->setEnabled(false);
        ArcGrid->setVisible(false);
        PrtListBtn->setVisible(false);
        SelectAllBtn->setVisible(false);
        m_helpContext = GetHelpTopic(QStringLiteral("Archiving Overview"));
        // The claims list is moved to each selected row to read its number.
        if (m_grid && FolderTable && FolderTable->active()) {
            // Remembered because the loop moves the table that the claims list shows. The position
            // is put back afterwards if the bookmark still holds.
            const orv::db::Bookmark here = FolderTable->bookmark();
            for (const orv::db::Bookmark &b : m_grid->gridModel()->selectedBookmarks()) {
                FolderTable->gotoBookmark(b);
                FileList->addItem(text(FolderTable, "ClaimNumber"));
            }
            if (here.isValid() && FolderTable->bookmarkValid(here))
                FolderTable->gotoBookmark(here);
        }
    } else {
        setWindowTitle(QStringLiteral("Unarchive"));
        OKBtn->setText(QStringLiteral("Unarchive"));
        // Stays disabled until loadArchive has opened a catalogue.
        OKBtn->setEnabled(false);
        LFiles->setText(QStringLiteral("Files Available To Unarchive"));
        FileList->setVisible(false);
        ArcGrid->setVisible(false);
        LFiles->setVisible(false);
        PrtListBtn->setEnabled(false);
        SelectAllBtn->setEnabled(false);
        m_helpContext = GetHelpTopic(QStringLiteral("Unarchive_Claim_Screen"));
    }
}

TArcDialog::~TArcDialog()
{
    // Closing the catalogue may throw, and an exception must not leave a destructor. The work is
    // done here because the grid and the data source, children of this dialog, still exist until
    // the base destructor deletes them.
    orv::IgnoringFailures([this] { dropArchive(); });
}

void TArcDialog::build()
{
    setObjectName(QStringLiteral("ArcDialog"));
    auto *layout = new QVBoxLayout(this);
    LArcName = new QLabel(QStringLiteral("Archive Name (Full Path)"), this);
    LArcName->setObjectName(QStringLiteral("LArcName"));
    auto *nameRow = new QHBoxLayout;
    EArcName = new QLineEdit(this);
    EArcName->setObjectName(QStringLiteral("EArcName"));
    EArcName->setMinimumWidth(360);
    EArcNameShow = new QLineEdit(this);
    EArcNameShow->setObjectName(QStringLiteral("EArcNameShow"));
    EArcNameShow->setReadOnly(true);
    EArcNameShow->setVisible(false);
    SpeedButton1 = new QPushButton(QStringLiteral("Browse"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setToolTip(QStringLiteral("Browse your computer for an Archive Name"));
    nameRow->addWidget(EArcName);
    nameRow->addWidget(EArcNameShow);
    nameRow->addWidget(SpeedButton1);
    layout->addWidget(LArcName);
    layout->addLayout(nameRow);

    LFiles = new QLabel(this);
    LFiles->setObjectName(QStringLiteral("LFiles"));
    FileList = new QListWidget(this);
    FileList->setObjectName(QStringLiteral("FileList"));
    m_catalogueSource = new orv::dataui::DataSource(this);
    ArcGrid = new orv::dataui::DataGrid(this);
    ArcGrid->setObjectName(QStringLiteral("ArcGrid"));
    ArcGrid->setReadOnly(true);
    ArcGrid->setRowSelect(true);
    ArcGrid->setMultiSelect(true);
    ArcGrid->setToolTip(QStringLiteral("Select file or files for unarching.\rUse Ctrl-Left Click to select multiple files"));
    ArcGrid->setColumns({orv::dataui::makeColumn(QStringLiteral("ClaimNumber"), QStringLiteral("Our File #"), 14),
                         orv::dataui::makeColumn(QStringLiteral("PolicyNumber"), QStringLiteral("Policy #"), 15),
                         orv::dataui::makeColumn(QStringLiteral("DateOfLoss"), QStringLiteral("Loss Date"), 13),
                         orv::dataui::makeColumn(QStringLiteral("Primary Ins Last Name"), QStringLiteral("Insured"), 14)});
    // With no row selected, restoreClaims takes the current row, so that row is painted white on
    // red to show what OK would restore. Once a selection exists the grid's own colours return.
    ArcGrid->setCellColorHook([this](const orv::dataui::GridCell &cell, QColor &fore, QColor &back, QFont &) {
        if (ArcGrid->gridModel()->selectedCount() == 0 && cell.row == ArcGrid->gridModel()->currentRow()) {
            fore = Qt::white;
            back = Qt::red;
        }
    });
    layout->addWidget(LFiles);
    layout->addWidget(FileList);
    layout->addWidget(ArcGrid);

    AddArchiveGauge(this, layout, Gauge1, LGauge);

    auto *buttons = new QHBoxLayout;
    const auto button = [this](const char *name, const QString &caption, const QString &hint) {
        auto *b = new QPushButton(caption, this);
        b->setObjectName(QLatin1String(name));
        b->setToolTip(hint);
        return b;
    };
    // Created without a caption, since the constructor sets one to suit the mode.
    OKBtn = button("OKBtn", QString(), QStringLiteral("Archive Claims and Exit Screen"));
    CancelBtn = button("CancelBtn", QStringLiteral("Cancel"), QStringLiteral("Cancel and Exit Archive Screen"));
    HelpBtn = button("HelpBtn", QStringLiteral("Help"), QStringLiteral("Help"));
    PrtListBtn = button("PrtListBtn", QStringLiteral("Prt List"), QStringLiteral("Print Archive Listing"));
    SelectAllBtn = button("SelectAllBtn", QStringLiteral("Select All"), QStringLiteral("Select all claims in archive"));
    for (QPushButton *b : {OKBtn, CancelBtn, HelpBtn, PrtListBtn, SelectAllBtn})
        buttons->addWidget(b);
    layout->addLayout(buttons);

    connect(SpeedButton1, &QPushButton::clicked, this, &TArcDialog::SpeedButton1Click);
    // Follows every change of the text, including setText from code, while editingFinished below
    // follows the user leaving the field or pressing Enter.
    connect(EArcName, &QLineEdit::textChanged, this, &TArcDialog::EArcNameChange);
    connect(EArcName, &QLineEdit::editingFinished, this, &TArcDialog::EArcNameExit);
    connect(OKBtn, &QPushButton::clicked, this, &TArcDialog::OKBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
    connect(HelpBtn, &QPushButton::clicked, this, &TArcDialog::HelpBtnClick);
    connect(PrtListBtn, &QPushButton::clicked, this, &TArcDialog::PrtListBtnClick);
    connect(SelectAllBtn, &QPushButton::clicked, this, &TArcDialog::SelectAllBtnClick);
}

void TArcDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    DisableSystemClose(this);
}

void TArcDialog::setGauge(int percent)
{
    Gauge1->setValue(percent);
}

void TArcDialog::setStatus(const QString &text)
{
    LGauge->setText(text);
}

void TArcDialog::SpeedButton1Click()
{
    const QString caption = QStringLiteral("KVW Archive");
    const QString filter = QStringLiteral("KVW Archives (*.KVZ)");
    // Starts in the folder of the name already entered, or leaves the choice to the dialog when
    // there is none.
    const QString start = EArcName->text().isEmpty() ? QString() : QFileInfo(EArcName->text()).absolutePath();
    const QString chosen = m_archive ? orv::Messages().getSaveFileName(caption, start, filter)
                                     : orv::Messages().getOpenFileName(caption, start, filter);
    // A cancelled dialog returns an empty name and the field keeps its text. Otherwise setText
    // leads to EArcNameChange, so in unarchive mode the chosen archive is loaded at once.
    if (!chosen.isEmpty())
        EArcName->setText(forceArchiveExtension(chosen));
}

void TArcDialog::EArcNameExit()
{
    const QString forced = forceArchiveExtension(EArcName->text());
    if (forced != EArcName->text())
        EArcName->setText(forced);
}

void TArcDialog::HelpBtnClick()
{
    ShowHelpTopic(m_helpContext);
}

// The flag is cleared first, as an earlier attempt may have set it. Both workers leave it false
// when they finish, and also for failures that another name would not cure, such as a corrupted
// claim, so the dialog then closes.
void TArcDialog::OKBtnClick()
{
    m_keepOpen = false;
    if (m_archive)
        archiveClaims();
    else
        restoreClaims();
    if (!m_keepOpen)
        accept();
}

// ---------------------------------------------------------------- archiving

bool TArcDialog::writeArchive(const QString &name, int count, const std::function<orv::db::Table *(int)> &claimAt,
                              const std::function<void()> &release, const std::function<void(int)> &archived)
{
    // The callbacks work as a set. claimAt(i) returns a locked row, or null to skip that claim;
    // archived(i) follows a successful AddClaim; release() follows each row that was returned,
    // whether adding it worked or not. It is not called after a null, so claimAt must undo its own
    // lock in that case.
    BusyCursor busy;
    setStatus(QStringLiteral("Archiving --- Gathering Selected Files"));
    std::unique_ptr<TClaimArchiveWriter> writer;
    try {
        writer = std::make_unique<TClaimArchiveWriter>(name);
    } catch (const orv::Exception &e) {
        setStatus(QString());
        // A silent exception ends the attempt without a message box.
        if (!e.isSilent())
            orv::ShowErrorMessage(e.message());
        return false;
    }
    bool failed = false;
    // The first failure ends the loop, because an archive lacking a claim that was meant to be in
    // it is not to be committed. A skipped claim is no failure.
    for (int i = 0; i < count && !failed; ++i) {
        orv::db::Table *row = claimAt(i);
        if (!row)
            continue;
        try {
            setStatus(QStringLiteral("Archiving File --- ") + text(row, "ClaimNumber"));
            writer->AddClaim(row);
            archived(i);
        } catch (const orv::Exception &e) {
            failed = true;
            setStatus(e.message());
        }
        release();
        // Maps the first claim to 0 and the last to 100: with 5 claims, i = 2 gives 2 / 4 * 100 =
        // 50. A single claim would divide zero by zero, hence the test.
        if (count > 1)
            setGauge(int(double(i) / double(count - 1) * 100.0));
    }
    QString reason;
    // Commit is reached only with at least one claim and no failure. It reports its own
    // percentages, so the gauge runs a second time.
    if (!failed && writer->ClaimCount() > 0) {
        try {
            writer->Commit([this](int percent, const QString &file) {
                setGauge(percent);
                setStatus(QStringLiteral("Archiving File --- ") + file);
            });
        } catch (const orv::Exception &e) {
            failed = true;
            reason = e.message();
        }
    }
    // Read before the reset on the next line destroys the writer, as the outcome below depends on
    // it.
    const int claims = writer->ClaimCount();
    writer.reset();
    setStatus(QString());
    if (failed) {
        orv::WarnUser(QStringLiteral("Please recreate archive. Current archive contains an error!")
             + (reason.isEmpty() ? QString() : QStringLiteral("\n") + reason));
        return false;
    }
    if (claims == 0) {
        // Nothing is written: an old archive of the name stays as it was.
        orv::WarnUser(QStringLiteral("All selected claims are in use. Please recreate archive."));
        return false;
    }
    return true;
}

void TArcDialog::archiveClaims()
{
    // OK can act on a name that has not had its extension forced yet, so that is done here before
    // the name is read. The checks below and the writer then see the same name.
    EArcNameExit();
    const TArchiveControlsOff off{SpeedButton1, CancelBtn, HelpBtn, EArcName, OKBtn};
    const QString name = EArcName->text();
    if (name.isEmpty()) {
        m_keepOpen = true;
        return orv::InformUser(QStringLiteral("You First Need To Set The Archive File Name"));
    }
    const QFileInfo info(name);
    // exists() follows a link and is false when its target is gone, so a dangling link needs the
    // second test. Such a link, like a folder of that name, is then refused by the isFile() check.
    if (info.exists() || info.isSymLink()) {
        if (!orv::AskYesNo(QStringLiteral("Overwrite Existing Archive (Contents WILL BE LOST!!)"))) {
            m_keepOpen = true;
            return;
        }
        // The new archive is written beside the old one and renamed over it only when
        // complete, so the folder must let the old one be replaced.
        if (!info.isFile() || !QFileInfo(info.absolutePath()).isWritable()) {
            m_keepOpen = true;
            return orv::ShowErrorMessage(QStringLiteral("Could Not Delete Archive, Select Another Name"));
        }
    }
    const QString folder = info.absolutePath().left(80);
    // A drive root such as "C:/", three characters with a colon, skips the folder test and has
    // just the writable test below to pass.
    if (!(folder.size() <= 3 && folder.contains(QLatin1Char(':'))) && !QFileInfo(folder).isDir()) {
        m_keepOpen = true;
        return orv::ShowErrorMessage(QStringLiteral("Path Not Found [") + QDir::toNativeSeparators(folder)
                     + QStringLiteral("], Select Another Name"));
    }
    if (!QFileInfo(folder).isWritable()) {
        m_keepOpen = true;
        return orv::WarnUser(QStringLiteral("Can not create file ") + name + QStringLiteral("."));
    }
    if (!m_grid || !FolderTable || !FolderTable->active())
        return;
    const QList<orv::db::Bookmark> selected = m_grid->gridModel()->selectedBookmarks();
    // Counts the claims really added, which can be fewer than the selected ones because a claim
    // that cannot be locked is skipped.
    int archived = 0;
    const bool written = writeArchive(
        name, int(selected.size()),
        [&](int i) -> orv::db::Table * {
            FolderTable->gotoBookmark(selected.at(i));
            // A null here makes writeArchive pass over the claim. The lock is taken after the move
            // because it applies to the current row.
            return LockCurrentClaimSlot2() ? FolderTable : nullptr;
        },
        [] { orv::IgnoringFailures([] { UnlockClaimSlot2(); }); }, [&archived](int) { ++archived; });
    if (written)
        ShowStatusNotice((archived == 1 ? QStringLiteral("1 claim") : QStringLiteral("%1 claims").arg(archived))
                         + QStringLiteral(" archived to ") + QDir::toNativeSeparators(info.absoluteFilePath()));
}

// ---------------------------------------------------------------- loading an archive

void TArcDialog::dropArchive()
{
    // The order matters. The grid and the source let go of the table before it is destroyed, and
    // the table is closed before m_work goes, because destroying the temporary folder deletes the
    // files the table was opened from. Calling this with nothing loaded does no harm.
    m_catalogueSource->setDataSet(nullptr);
    ArcGrid->setDataSource(nullptr);
    if (m_catalogue)
        m_catalogue->close();
    m_catalogue.reset();
    m_work.reset();
    m_catalogueName = kNoCatalogue;
}

// Runs at each keystroke in the field, so loadArchive is often given a half-typed name.
void TArcDialog::EArcNameChange()
{
    if (!m_archive)
        loadArchive();
}

// Drops the old catalogue first, so a failed load never leaves the rows of another archive on
// screen. Then the archive's catalogue is extracted to a new temporary folder and opened read-only
// as the grid's table. The controls for restoring, listing and selecting are enabled only at the
// very end.
void TArcDialog::loadArchive()
{
    BusyCursor busy;
    SelectAllBtn->setEnabled(false);
    dropArchive();
    auto noArchive = [this] {
        OKBtn->setEnabled(false);
        PrtListBtn->setEnabled(false);
        ArcGrid->setVisible(false);
        LFiles->setVisible(false);
    };
    const QString name = EArcName->text();
    // A name with no file behind it is normal while typing, so it hides the grid without any
    // message.
    if (!QFileInfo(name).isFile())
        return noArchive();
    QString refused;
    try {
        TClaimArchiveReader reader(name);
        const QString base = PrivateOrTempDir();
        m_work = std::make_unique<QTemporaryDir>(QDir(base).filePath(QStringLiteral("arcs.XXXXXX")));
        // If the temporary folder could not be made, found stays empty and the load ends in the
        // warning below, just as for an archive without a catalogue.
        const QString found = m_work->isValid() ? reader.ExtractCatalogue(m_work->path()) : QString();
        if (!found.isEmpty()) {
            m_catalogue = std::make_unique<orv::db::Table>(m_work->path(), found);
            m_catalogue->setReadOnly(true);
            m_catalogue->open();
            m_catalogueName = found.toLower();
            // Kept for the message in restoreClaims, where restoreOne adds the tables converted
            // for each claim.
            m_converted = reader.CatalogueConverted();
        }
    } catch (const orv::zip::EZipError &e) {
        // Not a zip at all says nothing; a zip that is refused says why.
        dropArchive();
        // The decision rests on the wording of the exception, so this text must stay in step with
        // the one the zip code throws.
        if (!e.message().contains(QLatin1String("Not a zip archive")))
            refused = e.message();
        else
            return noArchive();
    } catch (const orv::Exception &e) {
        dropArchive();
        refused = e.message();
    }
    setGauge(0);
    if (!m_catalogue) {
        noArchive();
        return orv::WarnUser(refused.isEmpty() ? QStringLiteral("Archive was not valid.")
                                      : QStringLiteral("Archive was not valid.\n") + refused);
    }
    // The reader was local to the try block, so restoreClaims opens the archive again by its name.
    // The rows shown here come from the extracted copy.
    m_catalogueSource->setDataSet(m_catalogue.get());
    ArcGrid->setDataSource(m_catalogueSource);
    SelectAllBtn->setEnabled(true);
    OKBtn->setEnabled(true);
    PrtListBtn->setEnabled(true);
    ArcGrid->setVisible(true);
    LFiles->setVisible(true);
}

void TArcDialog::SelectAllBtnClick()
{
    if (!m_catalogue)
        return;
    const int rows = ArcGrid->gridModel()->rowCount();
    // With no rows the range would run from 0 to -1. With 5 rows it is 0 to 4.
    if (rows > 0)
        ArcGrid->gridModel()->selectRange(0, rows - 1);
}

void TArcDialog::PrtListBtnClick()
{
    if (!m_catalogue)
        return;
    // Writing the listing may move the table, and the current row matters: it is what gets
    // restored when nothing is selected. The position is put back after the catch, so a failed
    // listing restores it as well.
    const orv::db::Bookmark here = m_catalogue->bookmark();
    try {
        const QString path = WriteArchiveListing(GetTempDir(), EArcName->text(), m_catalogue.get());
        if (listingViewer())
            listingViewer()(path);
        else
            QDesktopServices::openUrl(QUrl::fromLocalFile(path));
    } catch (const orv::Exception &e) {
        orv::ShowErrorMessage(e.message());
    }
    if (here.isValid() && m_catalogue->bookmarkValid(here))
        m_catalogue->gotoBookmark(here);
}

// ---------------------------------------------------------------- restoring

namespace {

// The folder a claim is restored in before it takes its place in the Inbox.
const QString kRestoringPrefix = QStringLiteral(".restoring.");

} // namespace

void TArcDialog::restoreClaims()
{
    if (!m_catalogue)
        return;
    orv::dataui::DataGridModel *model = ArcGrid->gridModel();
    // Turns the highlighted current row into a real selection, so the loop below has one source of
    // rows to go through.
    if (model->selectedCount() == 0 && model->currentRow() >= 0)
        model->selectRow(model->currentRow());
    const QList<orv::db::Bookmark> selected = model->selectedBookmarks();
    const QString inbox = ResolvePath(DataRoot(), QStringLiteral("Inbox"));
    const TArchiveControlsOff off{SpeedButton1, CancelBtn, HelpBtn, OKBtn};
    m_restored.clear();
    try {
        // One reader and one open claims table serve all the selected rows. An exception from
        // restoreOne ends the whole run, but claims restored before it stay in the Inbox.
        TClaimArchiveReader reader(EArcName->text());
        orv::db::Table claims(DataRoot(), QStringLiteral("Claims.db"));
        claims.open();
        for (const orv::db::Bookmark &b : selected) {
            m_catalogue->gotoBookmark(b);
            restoreOne(inbox, reader, claims);
            // Set when no folder could be made in the Inbox. A corrupted or missing claim does not
            // set it, so the run goes on with the next row.
            if (m_keepOpen)
                break;
        }
        // Tables of an older installation were converted on the way: named once.
        if (!m_converted.isEmpty())
            orv::InformUser(QStringLiteral("Paradox tables converted:\n") + m_converted.join(QLatin1Char('\n')));
        m_converted.clear();
    } catch (const orv::Exception &e) {
        if (!e.isSilent())
            orv::ShowErrorMessage(e.message());
    }
    if (FolderTable && FolderTable->active())
        orv::IgnoringFailures([] { FolderTable->refresh(); });
    setStatus(QString());
    setGauge(0);
    model->clearSelection();
    // Claims in the Inbox cannot be edited there, which a new user does not expect.
    if (m_restored.size() == 1)
        ShowStatusNotice(m_restored.first()
                         + QStringLiteral(" unarchived into the Inbox: drag it to a drawer to edit it."));
    else if (m_restored.size() > 1)
        ShowStatusNotice(QStringLiteral("%1 claims unarchived into the Inbox: drag them to a drawer to edit them.")
                             .arg(m_restored.size()));
}

// Brings back the claim at the catalogue's current row. Damage found in the archive is reported
// and the method returns normally, while a failure in the final steps is cleaned up and thrown on
// to restoreClaims.
void TArcDialog::restoreOne(const QString &inbox, TClaimArchiveReader &reader, orv::db::Table &claims)
{
    const QString number = text(m_catalogue.get(), "ClaimNumber");
    const QString subDir = CreateUniqueFolder(inbox, QStringLiteral(".kvw"));
    if (subDir.isEmpty()) {
        m_keepOpen = true;
        return orv::ShowErrorMessage(QStringLiteral("Cannot Generate Temporary Name"));
    }
    // The claim is restored into a folder of its own beside its place and moved there only
    // when complete (its tables updated and numbered); its claims row comes last. A kill on
    // the way leaves at most an empty folder that no row names, never a claim that looks
    // restored and is not.
    const QString place = QDir(inbox).filePath(subDir);
    // For a subDir of "x1.kvw" this is ".restoring.x1.kvw" in the same Inbox. Being siblings, the
    // two folders can be swapped by a rename, without copying files.
    const QString folder = QDir(inbox).filePath(kRestoringPrefix + subDir);
    auto dropFolder = [&] {
        QDir(folder).removeRecursively();
        // rmdir removes an empty folder only, so this frees the reserved name but cannot delete a
        // claim that has already been moved there.
        QDir().rmdir(place);
    };
    if (!QDir().mkdir(folder)) {
        dropFolder();
        m_keepOpen = true;
        return orv::ShowErrorMessage(QStringLiteral("Cannot Generate Temporary Name"));
    }

    setStatus(QStringLiteral("Unarchiving --- ") + number);
    const TClaimArchiveReader::Result result =
        reader.ExtractClaim(text(m_catalogue.get(), "ClaimDir"), text(m_catalogue.get(), "ClaimSubDir"), folder,
                            ResolvePath(DataRoot(), QStringLiteral("Empty")), [this](int percent, const QString &file) {
                                setGauge(percent);
                                setStatus(QStringLiteral("Unarchiving File --- ") + file);
                            });
    if (!result.ok) {
        dropFolder();
        return orv::ShowErrorMessage(number + QStringLiteral(" is corrupted in archive."));
    }
    for (const QString &line : result.converted)
        m_converted << number + QStringLiteral(": ") + line;
    // The claim counts as missing when its folder lacks this table. The name is compared without
    // regard to case, since archives may spell it either way.
    if (orv::db::findEntryNoCase(folder, QStringLiteral("autoincs.db")).isEmpty()) {
        dropFolder();
        return orv::ShowErrorMessage(number + QStringLiteral(" is missing from archive."));
    }
    // Damaged tables are reported but do not stop the restore. Those also listed in replaced now
    // hold no rows, which the message adds.
    for (const QString &table : result.damaged) {
        QString message = QStringLiteral("CRC error : ") + table.toUpper() + QStringLiteral("\nFor Claim number \" ")
                          + number + QStringLiteral("\nVerify your Images and Scan Documents for this claim.");
        if (result.replaced.contains(table))
            message += QStringLiteral("\nThe table could not be read and was replaced by an empty one.");
        orv::ShowErrorMessage(message);
    }

    // The claim becomes known only now, as a new claim in the Inbox.
    int newId = 0;
    try {
        // From here on each step may throw, and the catch below must undo all of them. The post
        // comes last in the block, so a failure before it leaves no claims row behind.
        newId = GetGAutoInc(1);
        finishRestoredFolder(folder, subDir, newId);
        // Over the empty folder that reserved the name, in one rename.
        if (std::rename(QFile::encodeName(folder).constData(), QFile::encodeName(place).constData()) != 0)
            throw orv::EFileError(QStringLiteral("Could not move the restored claim into ") + place);
        MakeClaimFoldersDurable({place});
        claims.append();
        // The copy brings over the archived ID and location as well, so the four assignments must
        // follow it. They have to agree with what finishRestoredFolder passes for the claim's own
        // folder.
        CopyRecordFields(m_catalogue.get(), &claims);
        claims.fieldByName(QStringLiteral("ClaimID"))->setAsInteger(newId);
        claims.fieldByName(QStringLiteral("BoxID"))->setAsInteger(-200);
        claims.fieldByName(QStringLiteral("ClaimDir"))->setAsString(QStringLiteral("inbox"));
        claims.fieldByName(QStringLiteral("ClaimSubDir"))->setAsString(subDir);
        claims.post();
    } catch (...) {
        // Abandons a row that was appended but not posted. In Browse state there is nothing to
        // cancel.
        orv::IgnoringFailures([&claims] {
            if (claims.state() != orv::db::DataSetState::Browse)
                claims.cancel();
        });
        dropFolder();
        // Needed when the failure came after the rename: place then holds the claim's files, which
        // the rmdir in dropFolder does not remove.
        QDir(place).removeRecursively();
        throw;
    }
    // Outside the try on purpose: the row is posted by now, and a failure here must not delete the
    // folder it names.
    SetClaimServerVersionIn(DataRoot(), newId, 0, 1, true);
    m_restored << number;
}

// Works on the folder under its temporary name but passes the final location, "inbox" and subDir,
// so nothing needs changing after the rename. An exception goes to restoreOne, which removes the
// folder.
void TArcDialog::finishRestoredFolder(const QString &folder, const QString &subDir, int newId)
{
    RenumberClaimFolderRow(folder, newId, -200, QStringLiteral("inbox"), subDir);
    RunSystemUpdate(folder, true);
    SetClaimServerVersionIn(folder, newId, 0, 1, true);
}

// ---------------------------------------------------------------- mail archive

TArcDialog1::TArcDialog1(TMailFormLink *form, bool archive) : TArcDialog(nullptr, nullptr, archive), m_form(form)
{
    // The base got no grid, so it left the list empty. The form must not be null and must outlive
    // the dialog, since progress, caption and claims all go through it.
    for (const TMailClaimEntry &entry : m_form->ClaimsToSend())
        FileList->addItem(entry.ClaimNumber);
}

// The dialog has no parent widget, so the caller must delete it.
TArcDialog1 *TArcDialog1::CreateForMail(TMailFormLink *form, bool archive)
{
    return new TArcDialog1(form, archive);
}

// Progress appears on the mail form instead of this dialog's own bar.
void TArcDialog1::setGauge(int percent)
{
    m_form->SetGauge(percent);
}

void TArcDialog1::setStatus(const QString &text)
{
    m_form->SetStatus(text);
}

// Hides the base slot instead of overriding it, as the return types differ. The button's
// connection in build() still leads to the base slot, and this one runs by a direct call. The
// caller supplies the full archive name, extension included, because only an empty one is turned
// down here.
bool TArcDialog1::OKBtnClick()
{
    // Cleared first, so each early return leaves a failure for the caller to read.
    Succeeded = false;
    const TArchiveControlsOff off{SpeedButton1};
    const QString name = EArcName->text();
    if (name.isEmpty()) {
        orv::InformUser(QStringLiteral("You First Need To Set The Archive File Name"));
        return false;
    }
    const QList<TMailClaimEntry> entries = m_form->ClaimsToSend();
    // The callback at the end appends to the caption, so it has to start empty.
    m_form->SetCaption(QString());
    std::unique_ptr<orv::db::Table> claims;
    try {
        claims = std::make_unique<orv::db::Table>(DataRoot(), QStringLiteral("Claims.db"));
        claims->open();
    } catch (const orv::Exception &e) {
        orv::ShowErrorMessage(e.message());
        return false;
    }
    Succeeded = writeArchive(
        name, int(entries.size()),
        [&](int i) -> orv::db::Table * {
            const TMailClaimEntry &entry = entries.at(i);
            if (!LockClaimSlot2(ResolvePath(DataRoot(), entry.ClaimDir + QLatin1Char('/') + entry.ClaimSubDir),
                                entry.ClaimNumber))
                return nullptr;
            if (!claims->locate(QStringLiteral("ClaimID"), {entry.ClaimID})) {
                // A claim no longer in the claims list is not sent.
                orv::IgnoringFailures([] { UnlockClaimSlot2(); });
                orv::WarnUser(QStringLiteral("Our File Number [") + entry.ClaimNumber
                     + QStringLiteral("] was not found in the claims list and is not archived."));
                return nullptr;
            }
            return claims.get();
        },
        [] { orv::IgnoringFailures([] { UnlockClaimSlot2(); }); },
        [&](int i) {
            // Adds the position and ID of each claim that went in. If the first and third entries,
            // with IDs 41 and 57, are archived and the second is skipped, the caption becomes
            // "(1-41)(3-57)".
            m_form->SetCaption(m_form->Caption() + QStringLiteral("(%1-%2)").arg(i + 1).arg(entries.at(i).ClaimID));
        });
    return Succeeded;
}

void RegisterClaimArchive()
{
    // Works on a copy of the current services and stores it back with one entry changed, so
    // commands registered elsewhere are kept.
    ClaimCommandServices services = GetClaimCommandServices();
    services.archiveClaims = [](QWidget *owner, orv::dataui::DataGrid *grid, int mode) {
        // Mode 1 archives and any other value opens the dialog for restoring. The pointer deletes
        // the dialog once ShowModal returns, which also removes the temporary catalogue.
        std::unique_ptr<TArcDialog> dialog(TArcDialog::CreateForGrid(owner, grid, mode == 1));
        orv::controls::ShowModal(*dialog);
    };
    SetClaimCommandServices(services);
}
