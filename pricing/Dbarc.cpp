/*
 * Runs the dialog that packs one GMT folder of a registered database into an archive file, or
 * unpacks such a file into a database. The mode is fixed at construction and decides which widgets
 * show and which worker the action button starts. When archiving, the two combo boxes name the GMT
 * and DBRegistry turns that choice into a folder. When unarchiving, each change of the file name
 * inspects the archive and stores its identity and validity, which the later run relies on.
 * Succeeded and Declined tell the caller how the last run ended.
 */
#include "pricing/Dbarc.h"

#include "claims/Arcdlg.h"
#include "foundation/CommonData.h"
#include "foundation/HelpTopics.h"
#include "foundation/Kvwdata.h"
#include "foundation/MessageRoutines.h"
#include "foundation/WindowRoutines.h"
#include "foundation/waitloaddb.h"
#include "platform/core/MessageService.h"
#include "platform/db/Session.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

const QString kNeedName = QStringLiteral("You First Need To Set The Archive File Name");

} // namespace

QString ForceGMTExtension(const QString &name)
{
    return WithArchiveExtension(name, QStringLiteral("GMT"));
}

// Tries GMT.0, GMT.1 and so on and makes the first folder whose number is free, so a gap is
// filled: with GMT.0 and GMT.2 present the result is GMT.1. Returns the bare name, not a path. The
// folder exists on return, so the caller must remove it if its own work then fails. Throws
// EFileError when no folder can be made.
QString ClaimNewGMTFolder(const QString &databaseDir)
{
    const QDir dir(databaseDir);
    for (int n = 0; n < 100000; ++n) {
        const QString name = QStringLiteral("GMT.%1").arg(n);
        // Compares without regard to case, since on a case-sensitive file system mkdir would
        // accept GMT.3 beside an existing gmt.3.
        if (!orv::db::findEntryNoCase(databaseDir, name).isEmpty())
            continue;
        // A failed mkdir can mean that another process took the name after the check above, so the
        // loop goes on to the next number.
        if (dir.mkdir(name))
            return name;
        // Without the parent folder no number can succeed, so this stops the search early.
        if (!dir.exists())
            break;
    }
    throw orv::EFileError(QStringLiteral("Could not make a new GMT folder in ") + databaseDir);
}

TDBArcDialog *TDBArcDialog::CreateForMode(QWidget *owner, TWaitForm *gauge, bool archive)
{
    return new TDBArcDialog(owner, gauge, archive);
}

// The widgets must exist before either branch adjusts them, so build() comes first. It makes the
// widgets of both modes, and each branch hides those of the other.
TDBArcDialog::TDBArcDialog(QWidget *owner, TWaitForm *gauge, bool archive) :
    QDialog(owner), m_archive(archive), m_gauge(gauge)
{
    build();
    if (m_archive) {
        setWindowTitle(QStringLiteral("Archive"));
        if (DBRegistry) {
            DBRegistry->ShowBuilding = true;
            DBRegistry->ShowContents = true;
            QStringList names;
            DBRegistry->GetDatabaseNames(names);
            CBDB->addItems(names);
        }
        CBDB->setCurrentIndex(CBDB->count() > 0 ? 0 : -1);
        // Called by hand because the combo box signal connected in build() fires only on a user's
        // choice, not on setCurrentIndex.
        CBDBChange();
        ArchiveBtn->setText(QStringLiteral("Archive"));
        ArchiveBtn->setToolTip(QStringLiteral("Archive GMT"));
        EDB->setVisible(false);
        EGMT->setVisible(false);
        m_helpContext = GetHelpTopic(QStringLiteral("Archiving GMT"));
    } else {
        setWindowTitle(QStringLiteral("Unarchive"));
        CBDB->setVisible(false);
        CBDB->setEnabled(false);
        CBGMT->setVisible(false);
        CBGMT->setEnabled(false);
        ArchiveBtn->setText(QStringLiteral("Unarchive"));
        ArchiveBtn->setToolTip(QStringLiteral("Unarchive GMT"));
        ArchiveBtn->setIcon(style()->standardIcon(QStyle::SP_ArrowUp));
        // Stays disabled until EArcNameChange has inspected an archive successfully.
        ArchiveBtn->setEnabled(false);
        m_helpContext = GetHelpTopic(QStringLiteral("UnArchiving GMT"));
    }
}

void TDBArcDialog::build()
{
    setObjectName(QStringLiteral("DBArcDialog"));
    auto *layout = new QVBoxLayout(this);
    auto *grid = new QGridLayout;
    LArcName = new QLabel(QStringLiteral("Archive Name (Full Path)"), this);
    EArcName = new QLineEdit(this);
    EArcName->setObjectName(QStringLiteral("EArcName"));
    EArcName->setMinimumWidth(360);
    SpeedButton1 = new QPushButton(QStringLiteral("Browse"), this);
    SpeedButton1->setObjectName(QStringLiteral("SpeedButton1"));
    SpeedButton1->setToolTip(QStringLiteral("Browse your computer for an Archive Name"));
    LDB = new QLabel(QStringLiteral("Database Name"), this);
    CBDB = new QComboBox(this);
    CBDB->setObjectName(QStringLiteral("CBDB"));
    EDB = new QLineEdit(this);
    EDB->setObjectName(QStringLiteral("EDB"));
    EDB->setReadOnly(true);
    LGMT = new QLabel(QStringLiteral("Global Modification Table Name"), this);
    LGMT->setObjectName(QStringLiteral("LGMT"));
    CBGMT = new QComboBox(this);
    CBGMT->setObjectName(QStringLiteral("CBGMT"));
    EGMT = new QLineEdit(this);
    EGMT->setObjectName(QStringLiteral("EGMT"));
    EGMT->setReadOnly(true);
    CBNoEdit = new QCheckBox(QStringLiteral("Do Not Allow This Archive To Be Edited When Unarchived"), this);
    CBNoEdit->setObjectName(QStringLiteral("CBNoEdit"));
    CBNoEdit->setVisible(false);
    grid->addWidget(LArcName, 0, 0, 1, 2);
    grid->addWidget(EArcName, 1, 0);
    grid->addWidget(SpeedButton1, 1, 1);
    grid->addWidget(LDB, 2, 0, 1, 2);
    grid->addWidget(CBDB, 3, 0);
    grid->addWidget(EDB, 4, 0);
    grid->addWidget(LGMT, 5, 0, 1, 2);
    grid->addWidget(CBGMT, 6, 0);
    grid->addWidget(EGMT, 7, 0);
    grid->addWidget(CBNoEdit, 8, 0, 1, 2);
    layout->addLayout(grid);

    AddArchiveGauge(this, layout, Gauge1, LGauge);

    auto *buttons = new QHBoxLayout;
    ArchiveBtn = new QPushButton(this);
    ArchiveBtn->setObjectName(QStringLiteral("ArchiveBtn"));
    HelpBtn = new QPushButton(QStringLiteral("Help"), this);
    HelpBtn->setObjectName(QStringLiteral("HelpBtn"));
    HelpBtn->setToolTip(QStringLiteral("Help On GMT Archival"));
    DoneBtn = new QPushButton(QStringLiteral("Done"), this);
    DoneBtn->setObjectName(QStringLiteral("DoneBtn"));
    DoneBtn->setToolTip(QStringLiteral("Close Archival Dialog"));
    buttons->addWidget(ArchiveBtn);
    buttons->addWidget(HelpBtn);
    buttons->addWidget(DoneBtn);
    layout->addLayout(buttons);
    // Keeps the dialog at its layout's size hint, so it shrinks around the widgets hidden for the
    // mode and the user cannot resize it.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    connect(SpeedButton1, &QPushButton::clicked, this, &TDBArcDialog::SpeedButton11Click);
    // textChanged also fires for setText, so a name picked with Browse or given its extension by
    // EArcNameExit is inspected like a typed one.
    connect(EArcName, &QLineEdit::textChanged, this, &TDBArcDialog::EArcNameChange);
    connect(EArcName, &QLineEdit::editingFinished, this, &TDBArcDialog::EArcNameExit);
    connect(CBDB, &QComboBox::activated, this, &TDBArcDialog::CBDBChange);
    connect(ArchiveBtn, &QPushButton::clicked, this, &TDBArcDialog::ArchiveBtnClick);
    connect(HelpBtn, &QPushButton::clicked, this, &TDBArcDialog::HelpBtnClick);
    connect(DoneBtn, &QPushButton::clicked, this, &TDBArcDialog::DoneBtnClick);
}

void TDBArcDialog::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    FormShow();
}

void TDBArcDialog::FormShow()
{
    DisableSystemClose(this);
    LGMT->setText(QStringLiteral("Global Modification Table Name"));
}

// A gauge passed in by the caller takes all progress; the dialog's own bar moves only when there
// is none.
void TDBArcDialog::setProgress(int percent)
{
    if (m_gauge)
        m_gauge->SetProgress(percent, 100);
    else
        Gauge1->setValue(percent);
}

void TDBArcDialog::SpeedButton11Click()
{
    const QString caption = QStringLiteral("KVW Archive");
    const QString filter = QStringLiteral("KVW GMT Archives (*.GMT)");
    const QString start = QFileInfo(EArcName->text()).absolutePath();
    const QString chosen = m_archive ? orv::Messages().getSaveFileName(caption, start, filter)
                                     : orv::Messages().getOpenFileName(caption, start, filter);
    // A cancelled file dialog returns an empty string, which leaves the current name alone.
    if (!chosen.isEmpty())
        EArcName->setText(ForceGMTExtension(chosen));
}

void TDBArcDialog::EArcNameExit()
{
    const QString forced = ForceGMTExtension(EArcName->text());
    // Skips setText when nothing changes, because it would still move the cursor and clear the
    // undo history.
    if (forced != EArcName->text())
        EArcName->setText(forced);
}

// Resets the identity, its two display fields, the validity flag and the button together, so the
// button is not left enabled for an archive that is no longer the one named.
void TDBArcDialog::clearInspection()
{
    EDB->clear();
    EGMT->clear();
    ArchiveBtn->setEnabled(false);
    m_valid = false;
    m_id = {};
}

// Runs on every edit of the name, but only for unarchiving: a new archive's file need not exist
// yet.
void TDBArcDialog::EArcNameChange()
{
    if (m_archive)
        return;
    const QString name = EArcName->text();
    // Cleared before the file test, so that unarchive() reports a missing file as missing and not
    // with the error of an earlier name.
    m_inspectFailure.clear();
    if (!QFileInfo(name).isFile()) {
        clearInspection();
        LGauge->clear();
        return;
    }
    try {
        m_id = InspectGMTArchive(name);
        setProgress(0);
        EDB->setText(m_id.Parent);
        EGMT->setText(m_id.Name);
        ArchiveBtn->setEnabled(true);
        m_valid = true;
        LGauge->clear();
    } catch (const orv::Exception &e) {
        clearInspection();
        // Kept apart from the label because ArchiveBtnClick clears the label after each run, while
        // unarchive() may still need the reason.
        m_inspectFailure = e.message();
        LGauge->setText(e.message());
    }
}

void TDBArcDialog::CBDBChange()
{
    CBGMT->clear();
    QStringList gmts;
    if (DBRegistry && !CBDB->currentText().isEmpty())
        DBRegistry->GetGMTNames(gmts, CBDB->currentText());
    CBGMT->addItems(gmts);
    CBGMT->setCurrentIndex(gmts.isEmpty() ? -1 : 0);
}

// Runs the worker of the current mode and turns its exceptions into messages. Both flags are reset
// first, so a run that fails or returns early leaves Succeeded false.
void TDBArcDialog::ArchiveBtnClick()
{
    Succeeded = false;
    Declined = false;
    // The name may not have had its extension added yet, as editingFinished does not fire when the
    // click comes from code.
    if (m_archive)
        EArcNameExit();
    {
        TArchiveControlsOff guard{SpeedButton1, HelpBtn, DoneBtn, ArchiveBtn};
        try {
            if (m_archive)
                archive();
            else
                unarchive();
        } catch (const EGMTInUse &e) {
            orv::InformUser(e.message());
        } catch (const orv::Exception &e) {
            // A silent exception ends the run without a message; Succeeded still shows that it
            // failed.
            if (!e.isSilent())
                orv::ShowErrorMessage(e.message());
        }
        setProgress(0);
        LGauge->clear();
    }
    // Placed after the guard's scope so that the button's final state follows the inspection,
    // whatever the guard leaves behind.
    if (!m_archive)
        ArchiveBtn->setEnabled(m_valid);
}

// Checks everything before the first write: a name, a selected GMT, a user GMT, consent to
// overwrite and an existing folder. Each failed check shows its message and returns with Succeeded
// still false.
void TDBArcDialog::archive()
{
    const QString name = EArcName->text();
    if (name.isEmpty())
        return orv::InformUser(kNeedName);
    if (!DBRegistry || !DBRegistry->Select(CBDB->currentText(), CBGMT->currentText()))
        return orv::InformUser(QStringLiteral("You First Need To Choose A Mod Table"));
    if (!DBRegistry->IsUserGMT())
        return orv::InformUser(QStringLiteral("Cannot Archive Standard Global Mod Tables."));
    const QFileInfo info(name);
    // exists() follows links and is false for a dangling one, so links are tested separately.
    if (info.exists() || info.isSymLink()) {
        if (!orv::AskYesNo(QStringLiteral("Overwrite Existing Archive (Contents WILL BE LOST!!)")))
            return;
        // The new archive is written beside the old one and renamed over it: the folder
        // must let the old one be replaced.
        if (!info.isFile() || !QFileInfo(info.absolutePath()).isWritable())
            return orv::ShowErrorMessage(QStringLiteral("Could Not Delete Archive, Select Another Name"));
    }
    const QString folder = info.absolutePath();
    // A drive root such as "C:/" has three characters and a colon and skips the folder test;
    // "C:/Data" is longer and must exist.
    if (!(folder.size() <= 3 && folder.contains(QLatin1Char(':'))) && !QFileInfo(folder).isDir())
        return orv::ShowErrorMessage(QStringLiteral("Path Not Found [") + folder + QStringLiteral("], Select Another Name"));

    BusyCursor busy;
    LGauge->setText(QStringLiteral("Archiving --- Gathering Selected Files"));
    const QString gmtDir = DBRegistry->GetGMTDir();
    ArchiveGMTFolder(gmtDir, name, [this](int percent, const QString &file) {
        LGauge->setText(QStringLiteral("Archiving File --- ") + file);
        setProgress(percent);
    });
    DBRegistry->ClearSelection();
    Succeeded = true;
    ShowStatusNotice(QStringLiteral("GMT ") + CBGMT->currentText() + QStringLiteral(" of ") + CBDB->currentText()
                     + QStringLiteral(" archived to ") + QDir::toNativeSeparators(info.absoluteFilePath()));
}

// The target comes from the identity stored inside the archive, not from the file's name. Declined
// is set when the parent database is absent or the user refuses to overwrite, which lets the
// caller tell these from other failures.
void TDBArcDialog::unarchive()
{
    const QString name = EArcName->text();
    if (name.isEmpty())
        return orv::InformUser(kNeedName);
    if (!m_valid) {
        // Only a driven dialog gets here: the button stays disabled without a valid archive.
        return orv::ShowErrorMessage(m_inspectFailure.isEmpty()
                         ? QStringLiteral("The archive %1 cannot be used: it does not exist").arg(name)
                         : m_inspectFailure);
    }
    // An empty GMT name asks about the database alone.
    if (!DBRegistry || !DBRegistry->Exists(m_id.Parent, QString())) {
        Declined = true;
        return orv::ShowErrorMessage(QStringLiteral("Database Not Found On This System, Cannot Associate GMT"));
    }
    if (DBRegistry->Exists(m_id.Parent, m_id.Name)
        && !orv::AskYesNo(QStringLiteral("Overwrite Existing GMT (Contents WILL BE LOST!!)"))) {
        Declined = true;
        return;
    }

    BusyCursor busy;
    QString target;
    QString madeFolder;
    // An existing GMT is unpacked into its own folder. Otherwise the database alone is selected to
    // find its folder, and a new one is claimed there: if only GMT.0 exists, the target is GMT.1
    // beside it.
    if (DBRegistry->Select(m_id.Parent, m_id.Name)) {
        target = DBRegistry->GetGMTDir();
    } else {
        DBRegistry->Select(m_id.Parent, QString());
        const QString dbDir = DBRegistry->GetDatabaseDir();
        madeFolder = QDir(dbDir).filePath(ClaimNewGMTFolder(dbDir));
        target = madeFolder;
    }
    LGauge->setText(QStringLiteral("Unarchiving --- ") + m_id.Name);
    QStringList converted;
    try {
        converted = UnarchiveGMTInto(name, target, [this](int percent, const QString &) { setProgress(percent); });
    } catch (...) {
        // madeFolder is empty when an existing GMT was the target, so that folder is never removed
        // here. rmdir deletes only an empty folder, so a new one that already holds files stays.
        if (!madeFolder.isEmpty())
            QDir().rmdir(madeFolder);
        DBRegistry->ClearSelection();
        // Passes the error on to ArchiveBtnClick, which shows it.
        throw;
    }
    // Comes after unpacking so that the registry reads the folder with its new contents.
    DBRegistry->Rescan();
    DBRegistry->ClearSelection();
    Succeeded = true;
    ShowStatusNotice(QStringLiteral("GMT ") + m_id.Name + QStringLiteral(" of ") + m_id.Parent
                     + QStringLiteral(" unarchived from ") + QDir::toNativeSeparators(QFileInfo(name).absoluteFilePath()));
    if (!converted.isEmpty())
        orv::InformUser(QStringLiteral("Paradox tables converted:\n") + converted.join(QLatin1Char('\n')));
}

void TDBArcDialog::DoneBtnClick()
{
    // Closes with the accepted result whether or not a run took place, so callers must look at
    // Succeeded for the outcome.
    accept();
}

void TDBArcDialog::HelpBtnClick()
{
    ShowHelpTopic(m_helpContext);
}
