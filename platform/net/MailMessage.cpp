/*
 * Turns message fields into MIME bytes, reads such bytes back into fields, and stores received
 * attachments as files. Both directions work on a GMime object tree that lives only for the call;
 * text and data are copied into Qt types before it is released. On reading, the headers are taken
 * first, then a callback visits the parts and sorts them into body and attachments. An
 * attachment's name stays as the sender gave it until it is saved, and only then is it reduced to
 * a plain file name.
 */
#include "platform/net/MailMessage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QRegularExpression>

#include <gmime/gmime.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>

namespace orv::net {

namespace {

void initGMime()
{
    // Both entry points call this before any other GMime call; call_once makes a second thread
    // wait until the first has finished the set-up.
    static std::once_flag once;
    std::call_once(once, [] { g_mime_init(); });
}

// Owns one GObject reference.
template <typename T>
struct Ref {
    // Takes over the reference that a GMime "new" function returns. A pointer that a "get"
    // function lends must not be put in here, or it would be released twice.
    T *p = nullptr;
    explicit Ref(T *ptr) : p(ptr) {}
    ~Ref()
    {
        if (p)
            g_object_unref(p);
    }
    Ref(const Ref &) = delete;
    Ref &operator=(const Ref &) = delete;
    T *get() const { return p; }
};

// Null gives a null string, so a missing header or file name simply reads as empty.
QString fromUtf8(const char *text) { return text ? QString::fromUtf8(text) : QString(); }

// The bytes of one encoded word's text ("B" or "Q" encoding).
QByteArray encodedWordBytes(char encoding, const QByteArray &text)
{
    if (encoding == 'B' || encoding == 'b')
        return QByteArray::fromBase64(text);
    // "Q" text is percent encoding with "=" as its mark and "_" for a blank. The underscores are
    // replaced first, so that an encoded one survives: "a_b=5F" becomes "a b_".
    QByteArray q = text;
    q.replace('_', ' ');
    return QByteArray::fromPercentEncoding(q, '=');
}

// A header's text with its encoded words decoded. GMime joins the data of adjacent base64
// words of one charset before decoding them, and a word padded with "=" then ends the
// text: a long subject folded into several words lost all but its first words. Here each
// word is decoded alone, the bytes of adjacent words of one charset are joined (a
// character may be split between two), and GMime converts each run from its charset.
QString decodeHeaderText(const char *raw)
{
    if (!raw)
        return {};
    QByteArray text(raw);
    // Unfolds the header: only the line breaks go, and the white space that began each continued
    // line stays as part of the gap between words.
    text.replace("\r\n", "");
    text.replace('\n', "");
    static const QRegularExpression word(QStringLiteral("=\\?([^?\\s]+)\\?([BbQq])\\?([^?\\s]*)\\?="));
    // Latin-1 gives one character per byte, so match positions in this string are also byte
    // offsets in `text`.
    const QString latin = QString::fromLatin1(text);
    QByteArray rebuilt;
    QByteArray runCharset, runBytes;
    auto endRun = [&] {
        // The whole run goes back as a single base64 word, which leaves GMime nothing to join.
        if (!runCharset.isEmpty())
            rebuilt += "=?" + runCharset + "?B?" + runBytes.toBase64() + "?=";
        runCharset.clear();
        runBytes.clear();
    };
    qsizetype at = 0;
    for (auto it = word.globalMatch(latin); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QByteArray gap = text.mid(at, m.capturedStart() - at);
        const QByteArray charset = m.captured(1).toLatin1();
        // Text before the first word is kept. Between two words, a gap with visible text ends the
        // run and is kept, while a blank gap only separates encoded words and is dropped.
        if (runCharset.isEmpty()) {
            rebuilt += gap;
        } else if (!gap.trimmed().isEmpty()) {
            endRun();
            rebuilt += gap;
        } else if (charset.compare(runCharset, Qt::CaseInsensitive) != 0) {
            endRun();
            // Two encoded words must be separated by white space to be recognised; the decoder
            // drops this blank again.
            rebuilt += ' ';
        }
        runCharset = charset;
        // For example "=?utf-8?B?ww==?= =?utf-8?B?qQ==?=" gives the bytes C3 and A9, which are
        // joined and written back as "w6k=", one whole character.
        runBytes += encodedWordBytes(m.captured(2).at(0).toLatin1(), m.captured(3).toLatin1());
        at = m.capturedEnd();
    }
    endRun();
    rebuilt += text.mid(at);
    char *decoded = g_mime_utils_header_decode_text(nullptr, rebuilt.constData());
    const QString result = fromUtf8(decoded);
    g_free(decoded);
    return result;
}

QByteArray streamBytes(GMimeStream *stream)
{
    // The byte array still belongs to the stream, so its content is copied before the caller lets
    // the stream go.
    GByteArray *bytes = g_mime_stream_mem_get_byte_array(GMIME_STREAM_MEM(stream));
    return bytes ? QByteArray(reinterpret_cast<const char *>(bytes->data), int(bytes->len)) : QByteArray();
}

void addAddresses(GMimeMessage *msg, GMimeAddressType type, const QStringList &addresses)
{
    for (const QString &a : addresses)
        g_mime_message_add_mailbox(msg, type, nullptr, a.trimmed().toUtf8().constData());
}

// Mailboxes of a list, members of groups included.
void collectAddresses(InternetAddressList *list, QStringList &out)
{
    // Null is an empty list. Results are appended to `out`, so members of nested groups keep their
    // place in the order.
    if (!list)
        return;
    const int n = internet_address_list_length(list);
    for (int i = 0; i < n; ++i) {
        InternetAddress *a = internet_address_list_get_address(list, i);
        if (INTERNET_ADDRESS_IS_MAILBOX(a))
            out << fromUtf8(internet_address_mailbox_get_addr(INTERNET_ADDRESS_MAILBOX(a)));
        else if (INTERNET_ADDRESS_IS_GROUP(a))
            collectAddresses(internet_address_group_get_members(INTERNET_ADDRESS_GROUP(a)), out);
    }
}

QByteArray partContent(GMimePart *part)
{
    GMimeDataWrapper *content = g_mime_part_get_content(part);
    if (!content)
        return {};
    Ref<GMimeStream> out(g_mime_stream_mem_new());
    // Writing through the wrapper undoes the transfer encoding, so the caller gets the decoded
    // content.
    g_mime_data_wrapper_write_to_stream(content, out.get());
    return streamBytes(out.get());
}

// Called by GMime for each part of the tree, with the message being filled as `data`. The first
// unnamed inline plain text that is not empty becomes the body; parts that are named or marked as
// attachments are collected.
void readPart(GMimeObject *, GMimeObject *part, gpointer data)
{
    auto *m = static_cast<MailMessage *>(data);
    // A multipart only holds other parts, which are visited on their own.
    if (!GMIME_IS_PART(part) || GMIME_IS_MULTIPART(part))
        return;
    GMimePart *p = GMIME_PART(part);
    const char *file = g_mime_part_get_filename(p);
    GMimeContentType *type = g_mime_object_get_content_type(part);
    const bool plainText = type && g_mime_content_type_is_type(type, "text", "plain");
    if (!file && !g_mime_part_is_attachment(p) && plainText && m->Body.isEmpty() && GMIME_IS_TEXT_PART(part)) {
        char *text = g_mime_text_part_get_text(GMIME_TEXT_PART(part));
        m->Body = fromUtf8(text);
        g_free(text);
        return;
    }
    if (!file && !g_mime_part_is_attachment(p))
        return; // an alternative rendering of the body
    MailAttachment a;
    // Empty when a part is marked as an attachment but has no name; saving it then uses the
    // neutral name.
    a.name = fromUtf8(file);
    if (type) {
        char *mime = g_mime_content_type_get_mime_type(type);
        a.contentType = fromUtf8(mime);
        g_free(mime);
    }
    a.data = partContent(p);
    m->Attachments << a;
}

} // namespace

QString ContentTypeForFileName(const QString &fileName)
{
    // Matching goes by the extension alone, so the file is not opened and need not exist.
    static const QMimeDatabase db;
    const QMimeType type = db.mimeTypeForFile(fileName, QMimeDatabase::MatchExtension);
    return type.isValid() ? type.name() : QStringLiteral("application/octet-stream");
}

void MailMessage::AddAttachmentFile(const QString &path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw orv::EFileError(QStringLiteral("%1 : %2").arg(f.errorString(), path));
    MailAttachment a;
    a.name = QFileInfo(path).fileName();
    a.contentType = ContentTypeForFileName(a.name);
    a.data = f.readAll();
    // readAll returns what it got even when reading broke off, so the error state is checked
    // before the attachment is added. A failure leaves the list unchanged.
    if (f.error() != QFileDevice::NoError)
        throw orv::EFileError(QStringLiteral("%1 : %2").arg(f.errorString(), path));
    Attachments << std::move(a);
}

QByteArray MailMessage::ToBytes() const
{
    initGMime();
    Ref<GMimeMessage> msg(g_mime_message_new(TRUE));
    // A null name leaves the bare address. The temporary UTF-8 arrays live until the call ends,
    // and GMime keeps its own copy.
    g_mime_message_add_mailbox(msg.get(), GMIME_ADDRESS_TYPE_FROM,
                               FromName.isEmpty() ? nullptr : FromName.toUtf8().constData(),
                               FromAddress.toUtf8().constData());
    addAddresses(msg.get(), GMIME_ADDRESS_TYPE_TO, To);
    addAddresses(msg.get(), GMIME_ADDRESS_TYPE_CC, CC);
    g_mime_message_set_subject(msg.get(), Subject.toUtf8().constData(), "utf-8");
    GDateTime *now = g_date_time_new_now_local();
    g_mime_message_set_date(msg.get(), now);
    g_date_time_unref(now);
    char *id = g_mime_utils_generate_message_id("orvane.invalid");
    g_mime_message_set_message_id(msg.get(), id);
    g_free(id);

    Ref<GMimeTextPart> text(g_mime_text_part_new_with_subtype("plain"));
    QString body = Body;
    // Line ends are a bare LF inside the tree; the output format below turns them into CR LF.
    body.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    g_mime_text_part_set_text(text.get(), body.toUtf8().constData());

    if (Attachments.isEmpty()) {
        g_mime_message_set_mime_part(msg.get(), GMIME_OBJECT(text.get()));
    } else {
        Ref<GMimeMultipart> mixed(g_mime_multipart_new_with_subtype("mixed"));
        // The text goes in first, where a reader expects the body. The container takes its own
        // reference to each part, so the local ones may be released.
        g_mime_multipart_add(mixed.get(), GMIME_OBJECT(text.get()));
        for (const MailAttachment &a : Attachments) {
            const QByteArray type = a.contentType.isEmpty() ? QByteArray("application/octet-stream") : a.contentType.toUtf8();
            // "image/png" has its slash at 5, which gives "image" and "png".
            const int slash = type.indexOf('/');
            Ref<GMimePart> part(g_mime_part_new_with_type(type.left(slash).constData(), type.mid(slash + 1).constData()));
            g_mime_part_set_filename(part.get(), a.name.toUtf8().constData());
            Ref<GMimeStream> data(g_mime_stream_mem_new_with_buffer(a.data.constData(), size_t(a.data.size())));
            // DEFAULT says that the data handed over is not encoded yet; the base64 set below is
            // only how it is written out.
            Ref<GMimeDataWrapper> wrapper(g_mime_data_wrapper_new_with_stream(data.get(), GMIME_CONTENT_ENCODING_DEFAULT));
            g_mime_part_set_content(part.get(), wrapper.get());
            g_mime_part_set_content_encoding(part.get(), GMIME_CONTENT_ENCODING_BASE64);
            g_mime_multipart_add(mixed.get(), GMIME_OBJECT(part.get()));
        }
        g_mime_message_set_mime_part(msg.get(), GMIME_OBJECT(mixed.get()));
    }
    // Must come before writing: it chooses a transfer encoding for the parts whose content does
    // not fit 7 bits.
    g_mime_object_encode(GMIME_OBJECT(msg.get()), GMIME_ENCODING_CONSTRAINT_7BIT);

    // A private copy of the default options, so that the newline setting does not reach other
    // users of GMime.
    GMimeFormatOptions *options = g_mime_format_options_clone(nullptr);
    g_mime_format_options_set_newline_format(options, GMIME_NEWLINE_FORMAT_DOS);
    Ref<GMimeStream> out(g_mime_stream_mem_new());
    g_mime_object_write_to_stream(GMIME_OBJECT(msg.get()), options, out.get());
    g_mime_format_options_free(options);
    return streamBytes(out.get());
}

MailMessage MailMessage::FromBytes(const QByteArray &raw)
{
    initGMime();
    // A message starts with a header line; anything else (an empty download, a stray
    // server reply) is not one.
    const int colon = raw.indexOf(':');
    const int eol = raw.indexOf('\n');
    // The first colon must stand on the first line and not at its start. "Subject: x" passes with
    // the colon at 7 and the line end at 10; "+OK" has no colon and is refused.
    if (raw.isEmpty() || colon <= 0 || (eol >= 0 && colon > eol))
        throw EMailError(QStringLiteral("The message is damaged: it has no headers."));
    Ref<GMimeStream> in(g_mime_stream_mem_new_with_buffer(raw.constData(), size_t(raw.size())));
    Ref<GMimeParser> parser(g_mime_parser_new_with_stream(in.get()));
    Ref<GMimeMessage> msg(g_mime_parser_construct_message(parser.get(), nullptr));
    if (!msg.get())
        throw EMailError(QStringLiteral("The message is damaged and cannot be read."));

    MailMessage m;
    QStringList from;
    collectAddresses(g_mime_message_get_from(msg.get()), from);
    if (!from.isEmpty())
        m.FromAddress = from.first();
    // This list and those below are lent by the message, so they are not released here.
    InternetAddressList *fromList = g_mime_message_get_from(msg.get());
    if (fromList && internet_address_list_length(fromList) > 0)
        m.FromName = fromUtf8(internet_address_get_name(internet_address_list_get_address(fromList, 0)));
    collectAddresses(g_mime_message_get_to(msg.get()), m.To);
    collectAddresses(g_mime_message_get_cc(msg.get()), m.CC);
    GMimeHeader *subject = g_mime_header_list_get_header(g_mime_object_get_header_list(GMIME_OBJECT(msg.get())), "Subject");
    // The raw value is needed because GMime's own decoding of the header would join the base64
    // words before decodeHeaderText sees them.
    m.Subject = subject ? decodeHeaderText(g_mime_header_get_raw_value(subject)).trimmed() : QString();
    m.Date = fromUtf8(g_mime_object_get_header(GMIME_OBJECT(msg.get()), "Date")).trimmed();
    g_mime_message_foreach(msg.get(), readPart, &m);
    // The body has LF line ends in memory, the same form that ToBytes brings it to before
    // building.
    m.Body.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return m;
}

QString SafeAttachmentFileName(const QString &name)
{
    static const QString neutral = QStringLiteral("attachment.dat");
    QString n = name;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Backslashes have become slashes by now, so one search finds the last separator of either
    // kind: "..\docs/plan.txt" gives "plan.txt". A name that ends in a separator leaves nothing
    // and gets the neutral name.
    n = n.mid(n.lastIndexOf(QLatin1Char('/')) + 1).trimmed();
    if (n.isEmpty() || n == QLatin1String(".") || n == QLatin1String(".."))
        return neutral;
    for (const QChar c : n)
        if (c.category() == QChar::Other_Control || c == QChar(0x7f))
            return neutral;
    // Qt reads a name that starts with ":" as a resource path, never as a file in the folder.
    if (n.startsWith(QLatin1Char(':')))
        n[0] = QLatin1Char('_');
    return n;
}

namespace {

// The name of the `n`th try: "Roof.KVP", "Roof (2).KVP", "Roof (3).KVP", ...
QString numberedName(const QString &name, int n)
{
    if (n == 1)
        return name;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // A dot at the very start is not an extension: ".profile" becomes ".profile (2)", while
    // "a.tar.gz" becomes "a.tar (2).gz".
    const qsizetype cut = dot > 0 ? dot : name.size();
    return name.left(cut) + QStringLiteral(" (%1)").arg(n) + name.mid(cut);
}

} // namespace

QString SaveAttachmentInto(const MailAttachment &attachment, const QString &folder)
{
    const QString name = SafeAttachmentFileName(attachment.name);
    // Absolute and cleaned, so that the folder comparison below can be a plain string comparison.
    // A trailing slash goes too; with it, lstat would follow a link to a folder.
    const QString dir = QDir::cleanPath(QFileInfo(folder).absoluteFilePath());
    auto failure = [](const QString &reason, const QString &path) {
        return orv::EFileError(QStringLiteral("%1 : %2").arg(reason, path));
    };
    struct stat st {};
    // lstat looks at the entry itself, so a link is refused even when it points to a folder.
    if (::lstat(QFile::encodeName(dir).constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        throw failure(QStringLiteral("No such folder"), folder);
    // The file is made anew and never through a link: a name that is taken (by an older
    // copy, another user's file or a planted link) gets a fresh name instead.
    constexpr int kTries = 1000;
    for (int n = 1; n <= kTries; ++n) {
        const QString path = dir + QLatin1Char('/') + numberedName(name, n);
        if (QFileInfo(path).absolutePath() != dir)
            throw failure(QStringLiteral("The name leads out of the folder"), path);
        const QByteArray native = QFile::encodeName(path);
        // O_EXCL makes the test for a free name and the creation one step, and it fails on a link
        // even if its target is missing. A separate check beforehand would leave a gap between the
        // two.
        const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && (errno == EEXIST || errno == ELOOP))
            continue;
        // Other failures, such as a missing permission, would not go away with another number, so
        // they end the search at once.
        if (fd < 0)
            throw failure(QString::fromLocal8Bit(std::strerror(errno)), path);
        const char *data = attachment.data.constData();
        qint64 left = attachment.data.size();
        int error = 0;
        // write may take fewer bytes than asked: of 10000 bytes it may store 4096, and the next
        // round goes on with the remaining 5904. A call interrupted by a signal is repeated.
        while (left > 0 && error == 0) {
            const ssize_t put = ::write(fd, data, size_t(left));
            if (put < 0 && errno != EINTR)
                error = errno;
            else if (put > 0) {
                data += put;
                left -= put;
            }
        }
        // Some write errors show only on closing. An earlier error is kept, as it is the real
        // cause.
        if (::close(fd) != 0 && error == 0)
            error = errno;
        // The half-written file is removed, so a failure leaves no damaged attachment behind. The
        // reason was saved in `error` because these calls may change errno.
        if (error != 0) {
            ::unlink(native.constData());
            throw failure(QString::fromLocal8Bit(std::strerror(error)), path);
        }
        return path;
    }
    throw failure(QStringLiteral("Every name for the attachment is taken"), QDir(dir).filePath(name));
}

} // namespace orv::net
