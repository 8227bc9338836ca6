/*
 * Writes and reads zip archives through libzip. The writer only queues files until Commit, which
 * builds a temporary archive, opens it with the reader to verify it, syncs it to disk and renames
 * it over the target. The reader vets the whole directory in its constructor, so an object that
 * exists has passed the checks on names, types, sizes and ratio. Testing and extraction then share
 * one streaming routine that holds each entry to its declared size and CRC. Failures surface as
 * EZipError, with a subclass for data that is complete but has the wrong CRC.
 */
#include "platform/zip/ZipArchive.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QSet>
#include <QStorageInfo>
#include <QUuid>

#include <zip.h>

#include <cerrno>
#include <exception>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace orv::zip {

namespace {

QByteArray native(const QString &path)
{
    return QFile::encodeName(path);
}

// For codes that come without an archive handle to ask, as from zip_open and zip_fclose. The text
// belongs to the error object, so it is copied before zip_error_fini releases it.
QString libzipError(int code)
{
    zip_error_t error;
    zip_error_init_with_code(&error, code);
    const QString text = QString::fromLocal8Bit(zip_error_strerror(&error));
    zip_error_fini(&error);
    return text;
}

QString fileNameOf(const QString &name)
{
    // A missing separator gives -1, so a plain name is returned whole. "a/b\c.txt" is cut at the
    // later separator and gives "c.txt"; "a/" gives an empty name.
    const qsizetype cut = std::max(name.lastIndexOf(QLatin1Char('/')), name.lastIndexOf(QLatin1Char('\\')));
    return name.mid(cut + 1);
}

bool isFolderName(const QString &name)
{
    return name.endsWith(QLatin1Char('/')) || name.endsWith(QLatin1Char('\\'));
}

// Far above anything the program writes (a claim archive of many claims with their
// photos), far below what fills a disk.
constexpr zip_int64_t kMaxEntries = 100000;
// Deflate never packs more than 1032 bytes into one; a little slack for tiny entries.
constexpr qint64 kMaxDeflateRatio = 1032;
constexpr qint64 kRatioSlack = 1024;

} // namespace

// The result is the reason as text for an error message, and an empty string means accepted.
// Commit applies it to names going in, the reader to names coming out.
QString UnsafeEntryNameReason(const QString &name)
{
    if (name.isEmpty())
        return QStringLiteral("an entry has no name");
    if (name.startsWith(QLatin1Char('/')) || name.startsWith(QLatin1Char('\\')))
        return QStringLiteral("the entry \"%1\" has an absolute path").arg(name);
    if (name.size() >= 2 && name.at(1) == QLatin1Char(':'))
        return QStringLiteral("the entry \"%1\" names a drive").arg(name);
    static const QRegularExpression separators(QStringLiteral("[/\\\\]"));
    // Whole parts are compared, so "a/../b" and "a\..\b" are refused while "notes..txt" passes.
    const QStringList parts = name.split(separators);
    if (parts.contains(QStringLiteral("..")))
        return QStringLiteral("the entry \"%1\" leads out of its folder").arg(name);
    // Names and paths go to C functions as null-terminated strings, where such a name would be cut
    // short at the null.
    if (name.contains(QChar(0)))
        return QStringLiteral("the entry \"%1\" has an invalid name").arg(name);
    // A folder entry ends in a separator and has no file part, so it is exempt. "." or "dir/."
    // would name the folder itself as the file to create.
    if (!isFolderName(name)) {
        const QString file = fileNameOf(name);
        if (file == QLatin1String("."))
            return QStringLiteral("the entry \"%1\" has no file name").arg(name);
    }
    return {};
}

// ---- writing ----

ZipWriter::ZipWriter(const QString &archivePath, EntryNames names) : m_path(archivePath), m_names(names) {}

ZipWriter::~ZipWriter() = default;

// Only queues the pair. A missing source or a name that cannot be stored comes to light in Commit.
void ZipWriter::AddFile(const QString &sourceFile, const QString &entryName)
{
    m_files.append({sourceFile, entryName});
}

namespace {

// Lives on Commit's stack and is handed to libzip as a raw pointer. Starting at -1 lets 0 percent
// be reported once.
struct ProgressState {
    const Progress *progress;
    const QList<std::pair<QString, QString>> *files;
    int last = -1;
};

void writeProgress(zip_t *, double fraction, void *data)
{
    auto *state = static_cast<ProgressState *>(data);
    const int percent = std::clamp(static_cast<int>(fraction * 100.0), 0, 100);
    if (percent == state->last || state->files->isEmpty())
        return;
    state->last = percent;
    // The file is estimated from the share of the work done, not taken from libzip: at 0.5 of 4
    // files it is index 2. At 1.0 the product is 4, so it is capped to the last index, 3.
    const int at = std::min<int>(static_cast<int>(fraction * state->files->size()), state->files->size() - 1);
    (*state->progress)(percent, state->files->at(at).second);
}

} // namespace

void ZipWriter::Commit(const Progress &progress)
{
    const QFileInfo target(m_path);
    // In the target's own folder, so that the rename at the end stays within one file system and
    // swaps the files in one step. The random part keeps parallel writers apart.
    const QString temp = target.absoluteDir().filePath(QStringLiteral(".%1.%2.zipnew")
                                                           .arg(target.fileName(),
                                                                QUuid::createUuid().toString(QUuid::Id128)));
    // Does not return. While the libzip handle is open, the caller has to discard it first, since
    // this only removes the temporary file.
    auto failWith = [&](const QString &reason) {
        QFile::remove(temp);
        throw EZipError(QStringLiteral("Could not write the archive %1: %2").arg(m_path, reason));
    };

    int code = 0;
    zip_t *za = zip_open(native(temp).constData(), ZIP_CREATE | ZIP_EXCL, &code);
    if (!za)
        failWith(libzipError(code));
    // Full names compared without regard to case and separator: "a\b.txt" and "A/B.TXT" both
    // become "A/B.TXT". Equal file names in different folders pass here; under UniqueFileNames the
    // read-back refuses them.
    QSet<QString> names;
    for (const auto &[source, name] : m_files) {
        if (!UnsafeEntryNameReason(name).isEmpty() || isFolderName(name) || names.contains(QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')).toUpper())) {
            zip_discard(za);
            failWith(QStringLiteral("the name \"%1\" cannot be stored").arg(name));
        }
        names.insert(QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')).toUpper());
        // The file must be readable now; libzip reads it only when the archive is written.
        if (::access(native(source).constData(), R_OK) != 0) {
            zip_discard(za);
            failWith(QStringLiteral("%1: %2").arg(source, QString::fromLocal8Bit(std::strerror(errno))));
        }
        zip_source_t *src = zip_source_file(za, native(source).constData(), 0, -1);
        zip_int64_t index = src ? zip_file_add(za, name.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            // The text belongs to the archive handle, so it is copied before zip_discard frees it.
            const QString reason = QString::fromLocal8Bit(zip_strerror(za));
            // Ownership of the source passes to the archive only when zip_file_add succeeds; after
            // a failure it is still ours to free.
            if (src)
                zip_source_free(src);
            zip_discard(za);
            failWith(QStringLiteral("%1: %2").arg(source, reason));
        }
        // zip's own level: libzip's default (the best compression) costs several times
        // the time for a few percent of size.
        zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_DEFLATE, 6);
        // The Unix mode sits in the upper 16 bits of the attributes. The reader takes the file
        // type from the same place and accepts regular files.
        zip_file_set_external_attributes(za, static_cast<zip_uint64_t>(index), 0, ZIP_OPSYS_UNIX,
                                         static_cast<zip_uint32_t>(S_IFREG | 0644) << 16);
    }
    if (!m_comment.isEmpty()) {
        const QByteArray comment = m_comment.toUtf8();
        if (zip_set_archive_comment(za, comment.constData(), static_cast<zip_uint16_t>(comment.size())) != 0) {
            zip_discard(za);
            failWith(QStringLiteral("the comment cannot be stored"));
        }
    }
    // Must stay alive until zip_close returns, as the callback runs inside that call.
    ProgressState state{&progress, &m_files};
    if (progress)
        zip_register_progress_callback_with_state(za, 0.01, writeProgress, nullptr, &state);
    // The real work happens here: libzip reads the sources, compresses them and creates the
    // temporary file. On failure the handle stays ours to discard; on success it is gone, so the
    // failures below must not touch it.
    if (zip_close(za) != 0) {
        const QString reason = QString::fromLocal8Bit(zip_strerror(za));
        zip_discard(za);
        failWith(reason);
    }
    if (m_files.isEmpty()) // libzip writes no file for an empty archive
        failWith(QStringLiteral("nothing to archive"));

    // Read back: every file there, under its name, with its data intact.
    try {
        // Opens with the writer's name rule and the default bounds, so an archive beyond the claim
        // limits fails here, before it can replace anything. No folder entries were written, so
        // entry i must be queued file i.
        ZipReader check(temp, m_names);
        if (check.Entries().size() != m_files.size())
            failWith(QStringLiteral("the archive is incomplete"));
        for (int i = 0; i < m_files.size(); ++i)
            if (check.Entries().at(i).name != m_files.at(i).second)
                failWith(QStringLiteral("the archive is incomplete"));
        check.Test();
    } catch (const EZipError &e) {
        failWith(e.message());
    }
    // On the disk before it takes the old archive's place and before the caller goes on:
    // deleting a GMT relies on its archive surviving a power cut.
    const int fd = ::open(native(temp).constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    // A read-only descriptor is enough, because fsync flushes the file's data no matter which
    // descriptor wrote it.
    const bool synced = fd >= 0 && ::fsync(fd) == 0;
    if (fd >= 0)
        ::close(fd);
    if (!synced)
        failWith(QString::fromLocal8Bit(std::strerror(errno)));
    // Up to this call the old archive is untouched, and readers find either the old file or the
    // new one under the name.
    if (::rename(native(temp).constData(), native(m_path).constData()) != 0)
        failWith(QString::fromLocal8Bit(std::strerror(errno)));
    // Syncing the folder makes the rename itself durable. The new archive is already in place by
    // now, so a failure of this step is not reported.
    const int folder = ::open(native(target.absolutePath()).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
}

// ---- reading ----

struct ZipReader::Handle {
    // Held through a unique_ptr member that is complete before the constructor's body runs, so the
    // archive is closed even when a check there throws. zip_discard closes without writing.
    zip_t *za = nullptr;
    ~Handle()
    {
        if (za)
            zip_discard(za);
    }
};

void ZipReader::fail(const QString &reason) const
{
    throw EZipError(QStringLiteral("The archive %1 cannot be used: %2").arg(m_path, reason));
}

ZipReader::ZipReader(const QString &archivePath, Names names, const ArchiveBounds &bounds) :
    m_path(archivePath), m_handle(std::make_unique<Handle>())
{
    int code = 0;
    m_handle->za = zip_open(native(archivePath).constData(), ZIP_RDONLY | ZIP_CHECKCONS, &code);
    if (!m_handle->za)
        fail(code == ZIP_ER_NOENT ? QStringLiteral("it does not exist") : libzipError(code));
    const zip_int64_t count = zip_get_num_entries(m_handle->za, 0);
    if (count > kMaxEntries)
        fail(QStringLiteral("it holds %1 entries, more than %2").arg(count).arg(kMaxEntries));
    qint64 totalSize = 0;
    // Together with totalSize this bounds the archive as a whole. At a ratio of 200, 1 MiB of
    // stored data may unpack to 200 MiB plus the free 16 MiB, 216 MiB in all.
    qint64 totalPacked = 0;
    QSet<QString> fileNames;
    for (zip_int64_t i = 0; i < count; ++i) {
        // With this flag libzip detects the stored encoding and returns UTF-8, which is why
        // fromUtf8 fits older names too.
        const char *raw = zip_get_name(m_handle->za, static_cast<zip_uint64_t>(i), ZIP_FL_ENC_GUESS);
        if (!raw)
            fail(QString::fromLocal8Bit(zip_strerror(m_handle->za)));
        const QString name = QString::fromUtf8(raw);
        const QString reason = UnsafeEntryNameReason(name);
        if (!reason.isEmpty())
            fail(reason);

        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        if (zip_file_get_external_attributes(m_handle->za, static_cast<zip_uint64_t>(i), 0, &opsys, &attributes) != 0)
            fail(QString::fromLocal8Bit(zip_strerror(m_handle->za)));
        // The upper half is a Unix mode only if the entry says it was made on Unix. Otherwise the
        // type stays 0 and the entry counts as a regular file unless its name marks a folder.
        const mode_t type = opsys == ZIP_OPSYS_UNIX ? (attributes >> 16) & S_IFMT : 0;
        if (type != 0 && type != S_IFREG && type != S_IFDIR)
            fail(QStringLiteral("the entry \"%1\" is a link or another special file").arg(name));
        if (isFolderName(name) || type == S_IFDIR)
            continue;

        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(m_handle->za, static_cast<zip_uint64_t>(i), 0, &st) != 0)
            fail(QString::fromLocal8Bit(zip_strerror(m_handle->za)));
        Entry entry;
        entry.index = static_cast<int>(i);
        entry.name = name;
        entry.fileName = fileNameOf(name);
        // Compared as unsigned before the cast, so a huge size cannot turn negative. With each
        // size at most maxTotalSize and the running total checked each round, the sum below cannot
        // overflow.
        if (!(st.valid & ZIP_STAT_SIZE) || !(st.valid & ZIP_STAT_COMP_SIZE) || st.size > zip_uint64_t(bounds.maxTotalSize))
            fail(QStringLiteral("the entry \"%1\" has no sane size").arg(name));
        entry.size = static_cast<qint64>(st.size);
        // A size that the stored data cannot unpack to is a damaged or crafted entry.
        const qint64 packed = static_cast<qint64>(st.comp_size);
        const bool stored = (st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method == ZIP_CM_STORE;
        const bool deflated = (st.valid & ZIP_STAT_COMP_METHOD) && st.comp_method == ZIP_CM_DEFLATE;
        // Stored data cannot grow at all. Ten deflated bytes may declare up to 10 * 1032 + 1024 =
        // 11344. Other methods are held only to the totals.
        if ((stored && entry.size > packed) || (deflated && entry.size > packed * kMaxDeflateRatio + kRatioSlack))
            fail(QStringLiteral("the entry \"%1\" declares more data than it holds").arg(name));
        totalSize += entry.size;
        totalPacked += packed;
        if (totalSize > bounds.maxTotalSize)
            fail(QStringLiteral("its files would take more than %1 GB").arg(bounds.maxTotalSize >> 30));
        // Under UniqueFileNames "a/x.txt" and "b/X.TXT" share the key "X.TXT" and are refused. Per
        // folder the keys are "A/X.TXT" and "B/X.TXT", and both may stay.
        const QString key = names == Names::UniqueFileNames
                                ? entry.fileName.toUpper()
                                : QString(name).replace(QLatin1Char('\\'), QLatin1Char('/')).toUpper();
        if (fileNames.contains(key))
            fail(QStringLiteral("two entries land on the file name \"%1\"").arg(entry.fileName));
        fileNames.insert(key);
        m_entries.append(entry);
    }
    // Deflate alone allows a thousandfold: a small archive could still fill the disk.
    if (totalSize - kRatioFreeSize > totalPacked * bounds.maxRatio)
        fail(QStringLiteral("its files would unpack to more than %1 times their stored size").arg(bounds.maxRatio));
}

// Defined here because destroying the unique_ptr needs the complete Handle, which the header only
// declares.
ZipReader::~ZipReader() = default;

// Passes the unpacked data to the sink in pieces of up to 64 KiB. The CRC is known only at the
// end, so the sink has already received the data when a mismatch is thrown.
void ZipReader::read(const Entry &entry, const std::function<void(const char *, qint64)> &sink) const
{
    zip_file_t *file = zip_fopen_index(m_handle->za, static_cast<zip_uint64_t>(entry.index), 0);
    if (!file)
        fail(QStringLiteral("\"%1\": %2").arg(entry.name, QString::fromLocal8Bit(zip_strerror(m_handle->za))));
    char buffer[1 << 16];
    qint64 total = 0;
    for (;;) {
        const zip_int64_t got = zip_fread(file, buffer, sizeof buffer);
        if (got < 0) {
            // A CRC error counts as EZipCrcError only once all declared bytes have arrived.
            // ExtractFile relies on this when it keeps a file that is complete but does not match.
            const bool badCrc = zip_error_code_zip(zip_file_get_error(file)) == ZIP_ER_CRC;
            const QString reason = QString::fromLocal8Bit(zip_file_strerror(file));
            zip_fclose(file);
            if (badCrc && total == entry.size)
                throw EZipCrcError(QStringLiteral("The archive %1 cannot be used: \"%2\": %3").arg(m_path, entry.name, reason));
            fail(QStringLiteral("\"%1\": %2").arg(entry.name, reason));
        }
        if (got == 0)
            break;
        // An entry never writes more than it declared, whatever its data unpacks to.
        if (got > entry.size - total) {
            zip_fclose(file);
            fail(QStringLiteral("\"%1\" holds more data than it declares").arg(entry.name));
        }
        total += got;
        // The sink may throw, as ExtractFile's does when the disk is full; the entry has to be
        // closed before the exception goes on.
        try {
            sink(buffer, got);
        } catch (...) {
            zip_fclose(file);
            throw;
        }
    }
    const int closed = zip_fclose(file);
    if (closed == ZIP_ER_CRC && total == entry.size)
        throw EZipCrcError(QStringLiteral("The archive %1 cannot be used: \"%2\": %3").arg(m_path, entry.name, libzipError(closed)));
    if (closed != 0)
        fail(QStringLiteral("\"%1\": %2").arg(entry.name, libzipError(closed)));
    // Data that ends early without an error from libzip is still refused.
    if (total != entry.size)
        fail(QStringLiteral("\"%1\" is incomplete").arg(entry.name));
}

void ZipReader::Test() const
{
    for (const Entry &entry : m_entries)
        read(entry, [](const char *, qint64) {});
}

void ZipReader::ExtractFile(const Entry &entry, const QString &target, bool keepOnBadCrc) const
{
    const int fd = ::open(native(target).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0660);
    if (fd < 0)
        fail(QStringLiteral("%1: %2").arg(target, QString::fromLocal8Bit(std::strerror(errno))));
    // The installation's mode whatever the umask: unpacked files are claim and price data
    // that may be moved into the data root, and nobody outside the group reads them.
    ::fchmod(fd, 0660);
    QString writeFailure;
    bool badCrc = false;
    // Held back until the descriptor is closed and the file dealt with, then rethrown with its own
    // type, so callers can still catch EZipCrcError.
    std::exception_ptr failure;
    try {
        read(entry, [&](const char *data, qint64 size) {
            // write may take only part of the data, so the rest is offered again; an interrupted
            // call is simply repeated.
            while (size > 0) {
                const ssize_t put = ::write(fd, data, static_cast<size_t>(size));
                if (put < 0) {
                    if (errno == EINTR)
                        continue;
                    fail(QStringLiteral("%1: %2").arg(target, QString::fromLocal8Bit(std::strerror(errno))));
                }
                data += put;
                size -= put;
            }
        });
    } catch (const EZipCrcError &) {
        badCrc = true;
        failure = std::current_exception();
    } catch (...) {
        failure = std::current_exception();
    }
    // close comes first in the condition so that it runs in each case. Its error, which can report
    // a delayed write failure, counts only when nothing failed before.
    if (::close(fd) != 0 && !failure) {
        writeFailure = QString::fromLocal8Bit(std::strerror(errno));
        badCrc = false;
    }
    if ((failure || !writeFailure.isEmpty()) && !(badCrc && keepOnBadCrc))
        ::unlink(native(target).constData());
    if (failure)
        std::rethrow_exception(failure);
    if (!writeFailure.isEmpty())
        fail(QStringLiteral("%1: %2").arg(target, writeFailure));
}

void ZipReader::ExtractTo(const QString &folder, const std::function<bool(const Entry &)> &which,
                          const Progress &progress) const
{
    QList<Entry> chosen;
    qint64 needed = 0;
    for (const Entry &entry : m_entries)
        if (!which || which(entry)) {
            chosen.append(entry);
            needed += entry.size;
        }
    const QStorageInfo storage(folder);
    // The check is skipped when the free space is unknown. The message rounds the need up and the
    // free space down, so the first figure is the larger one even when both lie within one
    // megabyte.
    if (storage.isValid() && storage.bytesAvailable() >= 0 && needed > storage.bytesAvailable())
        fail(QStringLiteral("its files need %1 MB, and %2 has only %3 MB free")
                 .arg((needed + (1 << 20) - 1) >> 20)
                 .arg(folder)
                 .arg(storage.bytesAvailable() >> 20));
    // Files of an archive that failed half-way are of no use: none stays behind.
    QStringList written;
    try {
        for (int i = 0; i < chosen.size(); ++i) {
            const Entry &entry = chosen.at(i);
            // Reported before each file: three files give 0, 33 and 66, and 100 follows after the
            // loop.
            if (progress)
                progress(i * 100 / chosen.size(), entry.fileName);
            // Sub-folders are dropped, so two chosen entries with one file name meet here, and the
            // second fails because ExtractFile refuses an existing file.
            const QString target = QDir(folder).filePath(entry.fileName);
            ExtractFile(entry, target);
            // Recorded only after success. ExtractFile cleans up after itself, and a file that was
            // there before and caused the failure must not be deleted by the cleanup below.
            written.append(target);
        }
    } catch (...) {
        for (const QString &file : std::as_const(written))
            ::unlink(native(file).constData());
        throw;
    }
    if (progress && !chosen.isEmpty())
        progress(100, chosen.last().fileName);
}

// Returns the later entry's spelling: for "A.txt" followed by "a.TXT" the result is "a.TXT".
QString DuplicateFileName(const QList<Entry> &entries)
{
    QSet<QString> seen;
    for (const Entry &entry : entries) {
        const QString key = entry.fileName.toUpper();
        if (seen.contains(key))
            return entry.fileName;
        seen.insert(key);
    }
    return {};
}

} // namespace orv::zip
