#pragma once
// Crafted archives and the real zip and unzip programs, for the tests of archives.
#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>
#include <zip.h>

#include <cstdlib>
#include <cstring>

namespace orv::test {

// Runs a program in `dir` and gives its exit code (and its output).
inline int runProgram(const QString &program, const QStringList &args, const QString &dir, QString *output = nullptr)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(program, args);
    p.waitForFinished(60000);
    if (output)
        *output = QString::fromLocal8Bit(p.readAllStandardOutput());
    return p.exitCode();
}

// An archive made with libzip holding the given names (stored as they are) and contents,
// uncompressed, so that a test can find and change the stored bytes.
inline void craftArchive(const QString &archive, const QList<std::pair<QByteArray, QByteArray>> &entries)
{
    int code = 0;
    zip_t *za = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    ASSERT_NE(za, nullptr);
    for (const auto &[name, data] : entries) {
        auto *copy = static_cast<char *>(std::malloc(static_cast<size_t>(std::max<qsizetype>(1, data.size()))));
        std::memcpy(copy, data.constData(), static_cast<size_t>(data.size()));
        zip_source_t *src = zip_source_buffer(za, copy, static_cast<zip_uint64_t>(data.size()), 1);
        const zip_int64_t index = zip_file_add(za, name.constData(), src, ZIP_FL_ENC_RAW);
        ASSERT_GE(index, 0);
        zip_set_file_compression(za, static_cast<zip_uint64_t>(index), ZIP_CM_STORE, 0);
    }
    ASSERT_EQ(zip_close(za), 0);
}

// An archive of the given entries (stored as they are) and one entry `zerosName` of
// `size` zero bytes deflated as tightly as deflate goes (1 GB into some 1 MB; zlib's
// default level packs zeros no worse than its slowest).
inline void zerosArchive(const QString &archive, const QList<std::pair<QByteArray, QByteArray>> &entries,
                         const char *zerosName, qint64 size)
{
    craftArchive(archive, entries); // without entries, libzip leaves no archive at all
    int code = 0;
    zip_t *za = zip_open(QFile::encodeName(archive).constData(), ZIP_CREATE, &code);
    ASSERT_NE(za, nullptr);
    // calloc's pages stay unbacked until written, so even a gigabyte costs no memory.
    auto *zeros = static_cast<char *>(std::calloc(size_t(size), 1));
    const zip_int64_t index = zip_file_add(za, zerosName, zip_source_buffer(za, zeros, zip_uint64_t(size), 1), 0);
    ASSERT_GE(index, 0);
    zip_set_file_compression(za, zip_uint64_t(index), ZIP_CM_DEFLATE, 6);
    ASSERT_EQ(zip_close(za), 0);
}

} // namespace orv::test
