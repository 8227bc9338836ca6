/*
 * Hands shapelib a set of hooks that send its file calls to stdio or to a byte array in memory. An
 * IoTarget sets what this thread opens, openFile turns that into a heap-allocated File, the other
 * file hooks work on it, and closeFile frees it. Target and messages are thread-local, so work on
 * one thread doesn't disturb another. Errors pile up in one string until takeMessages or a new
 * IoTarget empties it.
 */
#include "platform/dbase/ShapelibIo.h"

#include <QFile>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>

namespace orv::dbase::detail {

namespace {

struct Target {
    QByteArray path;
    // Borrowed, not copied: when set, reads come from these bytes and the path isn't opened.
    const QByteArray *memory = nullptr;
    bool set = false;
};

thread_local Target t_target;
thread_local std::string t_messages;

// One open file: a stdio stream, or a table held in memory (read only).
struct File {
    FILE *fp = nullptr;
    const QByteArray *memory = nullptr;
    SAOffset pos = 0;
};

File *fileOf(SAFile f)
{
    return reinterpret_cast<File *>(f);
}

bool endsWithNoCase(const char *name, const char *suffix)
{
    const size_t n = std::strlen(name), s = std::strlen(suffix);
    return n >= s && strncasecmp(name + n - s, suffix, s) == 0;
}

SAFile openFile(const char *name, const char *access)
{
    if (endsWithNoCase(name, ".cpg") || !t_target.set)
        return nullptr;
    auto *file = new File;
    if (t_target.memory) {
        // A table in memory can't be changed, so modes such as "rb+" or "wb" fail here just as a
        // file that won't open does.
        if (std::strchr(access, 'w') || std::strchr(access, '+') || std::strchr(access, 'a')) {
            delete file;
            return nullptr;
        }
        file->memory = t_target.memory;
    } else {
        file->fp = std::fopen(t_target.path.constData(), access);
        if (!file->fp) {
            delete file;
            return nullptr;
        }
    }
    return reinterpret_cast<SAFile>(file);
}

SAOffset readFile(void *p, SAOffset size, SAOffset count, SAFile f)
{
    File *file = fileOf(f);
    if (file->fp)
        return std::fread(p, size, count, file->fp);
    // Keeps the division below from dividing by zero.
    if (size == 0)
        return 0;
    const SAOffset available = file->pos < SAOffset(file->memory->size()) ? SAOffset(file->memory->size()) - file->pos : 0;
    // Whole items only: with 50 bytes left and 37-byte items, one is copied and the position moves
    // by 37.
    const SAOffset n = std::min(count, available / size);
    std::memcpy(p, file->memory->constData() + file->pos, n * size);
    file->pos += n * size;
    return n;
}

SAOffset writeFile(void *p, SAOffset size, SAOffset count, SAFile f)
{
    File *file = fileOf(f);
    return file->fp ? std::fwrite(p, size, count, file->fp) : 0;
}

SAOffset seekFile(SAFile f, SAOffset offset, int whence)
{
    File *file = fileOf(f);
    if (file->fp)
        return SAOffset(fseeko(file->fp, off_t(offset), whence));
    // A position past the end is accepted; readFile then finds nothing available and returns 0.
    switch (whence) {
    case SEEK_SET: file->pos = offset; break;
    case SEEK_CUR: file->pos += offset; break;
    case SEEK_END: file->pos = SAOffset(file->memory->size()) + offset; break;
    default: return SAOffset(-1);
    }
    return 0;
}

SAOffset tellFile(SAFile f)
{
    File *file = fileOf(f);
    return file->fp ? SAOffset(ftello(file->fp)) : file->pos;
}

int flushFile(SAFile f)
{
    File *file = fileOf(f);
    return file->fp ? std::fflush(file->fp) : 0;
}

int closeFile(SAFile f)
{
    File *file = fileOf(f);
    const int result = file->fp ? std::fclose(file->fp) : 0;
    delete file;
    return result;
}

// shapelib removes the ".cpg" beside a table it creates; there is none of ours to remove,
// and a file of somebody else's is left alone.
int removeFile(const char *)
{
    return 0;
}

void error(const char *message)
{
    if (!t_messages.empty())
        t_messages += "; ";
    t_messages += message;
}

double toDouble(const char *text)
{
    // QByteArray converts in the C locale, so the decimal point is a dot whatever the user's
    // locale; text that is no number gives 0.
    return QByteArray(text).trimmed().toDouble();
}

SAHooks makeHooks()
{
    SAHooks h{};
    h.FOpen = openFile;
    h.FRead = readFile;
    h.FWrite = writeFile;
    h.FSeek = seekFile;
    h.FTell = tellFile;
    h.FFlush = flushFile;
    h.FClose = closeFile;
    h.Remove = removeFile;
    h.Error = error;
    h.Atof = toDouble;
    return h;
}

} // namespace

IoTarget::IoTarget(const QString &path, const QByteArray *memory)
{
    t_target.path = QFile::encodeName(path);
    t_target.memory = memory;
    t_target.set = true;
    // Messages left from earlier work would otherwise turn up in the errors of this target.
    t_messages.clear();
}

IoTarget::~IoTarget()
{
    // Clears the target instead of restoring an earlier one, so two IoTargets on one thread must
    // not overlap.
    t_target = Target{};
}

SAHooks *hooks()
{
    // shapelib copies the hooks into each table it opens.
    thread_local SAHooks h = makeHooks();
    return &h;
}

QString takeMessages()
{
    QString m = QString::fromLocal8Bit(t_messages.c_str());
    t_messages.clear();
    return m;
}

} // namespace orv::dbase::detail
