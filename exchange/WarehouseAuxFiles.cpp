// The toolbox's "Auxilliary Files" page: the server's date list, and the Get and Put of
// each kind of shared practice files.
#include "exchange/WarehouseAuxFiles.h"

#include "controls/DateText.h"
#include "exchange/ClaimTransfer.h"
#include "exchange/zuk2.h"
#include "platform/core/DateNumbers.h"
#include "platform/core/Errors.h"
#include "platform/core/MessageService.h"
#include "platform/net/KRTFtp.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QtEndian>

#include <cmath>
#include <cstring>

namespace {

// The trailing backslash belongs to the folder name. GetAuxFileList and BtnGetPHBClick change into
// this folder before they fetch, and go back with ReturnToHomeFolder afterwards.
const QString kAuxFolder = QStringLiteral("C:\\VIRTUAL\\AUX\\");
const QString kAuxListName = QStringLiteral("AUXFILES.DAT");
const QString kNever = QStringLiteral("Updated: NEVER");
// Position ties a caption to its kind: buildAuxFilesPage pairs entry i with AuxFileNames().at(i)
// and gives the buttons tag i + 1. A reordering here without the same change there would label the
// wrong files.
const char *const kRowCaptions[8] = {"Phone Book",   "Activities",  "Templates",    "Adhoc Reports",
                                     "Appointments", "Diary Items", "Fee Schedule", "Custom DB Items"};
// 31 December 9999, the last day a date can name.
constexpr double kLastDayNumber = 2958465.0;

// The hourglass while it lives, unless given back early.
class WaitCursor {
public:
    WaitCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~WaitCursor() { restore(); }
    // Qt stacks override cursors, so one push must meet exactly one pop. m_on makes a second call
    // do nothing; without it the destructor, running after an early restore, would pop a cursor
    // that some outer code had set.
    void restore()
    {
        if (m_on)
            QApplication::restoreOverrideCursor();
        m_on = false;
    }

private:
    bool m_on = true;
};

} // namespace

// Steps through the bytes 29 at a time. With 60 bytes, whole is 58, so two records are read and
// the last 2 bytes are left alone. The first record with an unusable day discards the whole
// result, so a caller gets either a complete list or nullopt with the reason. No bytes at all give
// an empty list, which is not an error.
std::optional<QList<TAuxFileDate>> ParseAuxFileList(const QByteArray &bytes, QString *error)
{
    const auto fail = [error](const QString &why) -> std::optional<QList<TAuxFileDate>> {
        if (error)
            *error = why;
        return std::nullopt;
    };
    // The list holds size / record-size records; bytes after the last whole one are none.
    const qsizetype whole = bytes.size() - bytes.size() % kAuxFileRecordSize;
    QList<TAuxFileDate> list;
    for (qsizetype at = 0; at < whole; at += kAuxFileRecordSize) {
        const char *record = bytes.constData() + at;
        // The code field covers bytes 8 to 16. qstrnlen stops at the first zero byte or after nine
        // characters, so a code that fills the field needs no terminator.
        const QByteArray code(record + 8, qsizetype(qstrnlen(record + 8, 9)));
        double day = 0;
        // The day is a little-endian double in bytes 21 to 28. It goes through an integer and
        // memcpy because the address need not be aligned for a double and the host's byte order
        // may differ.
        const quint64 bits = qFromLittleEndian<quint64>(record + 21);
        std::memcpy(&day, &bits, sizeof day);
        // isfinite has to be part of the test: comparisons with NaN are false, so the two range
        // checks alone would let NaN through to the date conversion. The record number in the
        // message counts from 1, so offset 29 is reported as record 2.
        if (!std::isfinite(day) || day < -693593.0 || day > kLastDayNumber + 1)
            return fail(QStringLiteral("The shared files list is damaged: record %1 holds no date.").arg(at / kAuxFileRecordSize + 1));
        list.append({QString::fromLatin1(code).trimmed().toUpper(), orv::NumberToDateTime(day).date()});
    }
    return list;
}

// The mirror of ParseAuxFileList: code at byte 8, day at byte 21, the rest zero. The code is cut
// to nine characters, because a longer one would run past its field towards the day.
QByteArray AuxFileRecordBytes(const QString &code, double dayNumber)
{
    QByteArray record(kAuxFileRecordSize, '\0');
    const QByteArray text = code.toLatin1().left(9);
    std::memcpy(record.data() + 8, text.constData(), size_t(text.size()));
    quint64 bits = 0;
    std::memcpy(&bits, &dayNumber, sizeof bits);
    qToLittleEndian<quint64>(bits, record.data() + 21);
    return record;
}

// Compares with the trimmed, upper-cased code, the form in which the parser stores its entries, so
// " phb" finds "PHB". With duplicates the first entry wins. The pointer leads into `list` and is
// no longer valid once that list is replaced or changed.
const TAuxFileDate *FindAuxFileDate(const QList<TAuxFileDate> &list, const QString &code)
{
    for (const TAuxFileDate &entry : list)
        if (entry.code == code.trimmed().toUpper())
            return &entry;
    return nullptr;
}

// Builds one grid row per kind: caption, date label, Get and Put. Put is enabled from the start,
// since a kind may be stored before the server has any copy of it; Get waits for
// RefreshAuxFileDates to find the kind in the list.
void TForm_ZUK2::buildAuxFilesPage()
{
    auto *grid = new QGridLayout(PAuxFiles);
    for (int i = 0; i < 8; ++i) {
        const QString code = AuxFileNames().at(i).code;
        auto *caption = new QLabel(QLatin1String(kRowCaptions[i]), PAuxFiles);
        caption->setObjectName(QStringLiteral("lblAux") + code);
        lblAuxDate[i] = new QLabel(kNever, PAuxFiles);
        lblAuxDate[i]->setObjectName(QStringLiteral("lblUpdated") + code);
        BtnGetAux[i] = new QPushButton(QStringLiteral("Get"), PAuxFiles);
        BtnGetAux[i]->setObjectName(QStringLiteral("BtnGet") + code);
        // No list has been retrieved yet: there is nothing to get.
        BtnGetAux[i]->setEnabled(false);
        BtnPutAux[i] = new QPushButton(QStringLiteral("Put"), PAuxFiles);
        BtnPutAux[i]->setObjectName(QStringLiteral("BtnPut") + code);
        // The tag: the kind the button works on.
        BtnGetAux[i]->setProperty("tag", i + 1);
        BtnPutAux[i]->setProperty("tag", i + 1);
        grid->addWidget(caption, i, 0);
        grid->addWidget(lblAuxDate[i], i, 1);
        grid->addWidget(BtnGetAux[i], i, 2);
        grid->addWidget(BtnPutAux[i], i, 3);
        // Wraps a handler so that an orv::Exception ends here, because exceptions must not travel
        // through Qt's event loop. Silent exceptions show no message, but the status still returns
        // to Idle. The kind number is read from the button's tag at the click.
        const auto guarded = [this](void (TForm_ZUK2::*handler)(int), QPushButton *button) {
            return [this, handler, button] {
                try {
                    (this->*handler)(button->property("tag").toInt());
                } catch (const orv::Exception &e) {
                    if (!e.isSilent())
                        orv::Messages().showException(e.message());
                    lblStatus->setText(QStringLiteral("Idle"));
                }
            };
        };
        connect(BtnGetAux[i], &QPushButton::clicked, this, guarded(&TForm_ZUK2::BtnGetPHBClick, BtnGetAux[i]));
        connect(BtnPutAux[i], &QPushButton::clicked, this, guarded(&TForm_ZUK2::BtnPutPHBClick, BtnPutAux[i]));
    }
    grid->setColumnStretch(1, 1);
    grid->setRowStretch(8, 1);
}

// Fetches the date list into the user's work folder, parses it and replaces AuxFileList only on
// success. If the connection cannot be made it returns at once, with the list as it was.
void TForm_ZUK2::GetAuxFileList()
{
    if (!ReconnectToWarehouse(true))
        return;
    const QString local = WorkFolder + kAuxListName;
    FtpClient1->timeoutSeconds = ZUK_DEF_TIMEOUT;
    bool ok = FtpClient1->changeDirectory(kAuxFolder);
    if (ok) {
        FtpClient1->HostFileName = kAuxListName;
        FtpClient1->LocalFileName = local;
        ok = FtpClient1->GetFile();
    }
    QString damage;
    if (ok) {
        // The file object ends with this block, which closes the handle before the removal below;
        // Windows does not delete a file that is still open this way. A failed open leaves
        // `damage` empty, and that is how the code below knows to take the file's own error text.
        QFile file(local);
        const std::optional<QList<TAuxFileDate>> list =
            file.open(QIODevice::ReadOnly) ? ParseAuxFileList(file.readAll(), &damage) : std::nullopt;
        if (list)
            AuxFileList = *list;
        else if (damage.isEmpty())
            damage = file.errorString();
    }
    if (!ok || !damage.isEmpty()) {
        // The old list stays in force.
        QString text = QStringLiteral("Error in Get Auxilliary File data transfer.");
        if (!damage.isEmpty())
            text += QLatin1Char('\n') + damage;
        orv::InformUser(text);
    }
    QFile::remove(local);
    ReturnToHomeFolder();
}

// Renews the list and then brings the eight rows into line with it. A kind that is not listed
// cannot be fetched, and its label keeps the text it already had, which is "Updated: NEVER" until
// a list names the kind.
void TForm_ZUK2::RefreshAuxFileDates()
{
    GetAuxFileList();
    for (int i = 0; i < 8; ++i) {
        const TAuxFileDate *entry = FindAuxFileDate(AuxFileList, AuxFileNames().at(i).code);
        BtnGetAux[i]->setEnabled(entry != nullptr);
        if (entry)
            lblAuxDate[i]->setText(QStringLiteral("Updated: ") + orv::controls::DateToText(entry->date));
    }
    PB->setValue(0);
}

// Returns the kind when the transfer may go ahead, and null when the number names no kind or the
// user does not answer Yes. A kind missing from the date list has no stored date to ask about, so
// it is approved without a question.
const TAuxFileKind *TForm_ZUK2::confirmAuxTransfer(int kindNumber, const QString &action)
{
    const TAuxFileKind *kind = FindAuxFileKind(kindNumber);
    if (!kind)
        return nullptr;
    WaitCursor cursor;
    GetAuxFileList();
    const TAuxFileDate *entry = FindAuxFileDate(AuxFileList, kind->code);
    if (!entry)
        return kind;
    // The normal pointer has to be back before the question appears, or the user would answer it
    // under an hourglass.
    cursor.restore();
    const QString question = QStringLiteral("The ") + kind->displayName + QStringLiteral(" Files were last updated on")
                             + QLatin1Char('\n') + orv::controls::DateToText(entry->date) + QLatin1Char('\n')
                             + QStringLiteral("Do you want to %1 these files now?").arg(action);
    if (orv::Messages().messageDlg(question, orv::MsgDlgType::Confirmation, orv::mbYes | orv::mbNo) != orv::mrYes)
        return nullptr;
    return kind;
}

const TAuxFileKind *TForm_ZUK2::beginAuxTransfer(int kindNumber, const QString &action, const QString &status)
{
    // 1.
    const TAuxFileKind *kind = confirmAuxTransfer(kindNumber, action);
    // 2.
    if (kind) {
        lblStatus->setText(status + kind->displayName);
        // Lets the new status text be painted now; the transfer that follows keeps the event loop
        // from doing it.
        QCoreApplication::processEvents();
    }
    return kind;
}

// The date list is fetched twice: once inside beginAuxTransfer for the question, and once at the
// end so that labels and buttons show the state after the transfer.
void TForm_ZUK2::BtnGetPHBClick(int kindNumber)
{
    const TransferScope transfer(*this);
    const TAuxFileKind *kind = beginAuxTransfer(kindNumber, QStringLiteral("retrieve"), QStringLiteral("Retrieving Auxilliary File: "));
    if (!kind)
        return;
    WaitCursor cursor;
    if (!ReconnectToWarehouse(true)) {
        lblStatus->setText(QStringLiteral("Idle"));
        return;
    }
    // 3. The archive lands in the user's own folder, which no other user can read.
    const QString local = WorkFolder + kind->downloadName;
    FtpClient1->timeoutSeconds = ZUK_DEF_TIMEOUT;
    bool ok = FtpClient1->changeDirectory(kAuxFolder);
    if (ok) {
        FtpClient1->HostFileName = kind->downloadName;
        FtpClient1->LocalFileName = local;
        ok = FtpClient1->GetFile();
    }
    if (ok)
        ExtractAuxArchive(kindNumber, local);
    else
        orv::InformUser(QStringLiteral("Error in Get AUX File data transfer."));
    // 4.
    ReturnToHomeFolder();
    QFile::remove(local);
    RefreshAuxFileDates();
    SharedFilesRetrieved = true;
    lblStatus->setText(QStringLiteral("Idle"));
}

// Builds the archive first and connects for the upload only when there is something to send. The
// date list is read again at the end whether or not the upload worked.
void TForm_ZUK2::BtnPutPHBClick(int kindNumber)
{
    const TransferScope transfer(*this);
    const TAuxFileKind *kind = beginAuxTransfer(kindNumber, QStringLiteral("update"), QStringLiteral("Storing Auxiliary File: "));
    if (!kind)
        return;
    WaitCursor cursor;
    // 3. The archive is built in the user's own folder, which no other user can read.
    ReturnToHomeFolder();
    const QString local = WorkFolder + kind->uploadName;
    // 4.
    const int built = BuildAuxArchive(kindNumber, local);
    if (built == 0) {
        // QFileInfo reports size 0 for a file that does not exist, so this one test covers both a
        // missing and an empty archive.
        const qint64 size = QFileInfo(local).size();
        if (size < 1) {
            orv::InformUser(QStringLiteral("Error creating ") + kind->displayName + QStringLiteral(" File for transfer."));
        } else if (ReconnectToWarehouse(true)) {
            FtpClient1->HostFileName = kind->uploadName;
            FtpClient1->LocalFileName = local;
            FtpClient1->timeoutSeconds = TransferTimeout(QStringLiteral("PUT"), size);
            ExpectedSize = size;
            // ProgressOnBar is raised only around PutFile, with ExpectedSize set beforehand to the
            // archive's size.
            ProgressOnBar = true;
            const bool stored = FtpClient1->PutFile();
            ProgressOnBar = false;
            if (stored)
                PB->setValue(0);
            else
                orv::InformUser(QStringLiteral("Error in Put Aux File data transfer."));
        }
    } else if (built == 1) {
        orv::InformUser(QStringLiteral("Unable to build ") + kind->displayName + QStringLiteral(" File for Transfer"));
    }
    // 5.
    QFile::remove(local);
    // Gives the hourglass back before the refresh, because GetAuxFileList may have an error to
    // show.
    cursor.restore();
    lblStatus->setText(QStringLiteral("Idle"));
    RefreshAuxFileDates();
}
