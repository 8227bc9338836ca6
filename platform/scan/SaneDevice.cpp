/*
 * Wraps SANE's C interface in sessions that set options by name and build a QImage from the raw
 * frames of a scan. SaneLibrary has to outlive its sessions, because its destructor shuts SANE
 * down. In a session, apply() finds and sets options through choices(), value() and setValue();
 * acquire() then collects one to three frames and passes them to grayPicture or colourPicture. An
 * acquire() that started but brought no picture leaves m_unfinished set for endScan(). m_cancelled
 * is not reset, so a cancelled session acquires nothing more.
 */
#include "platform/scan/SaneDevice.h"

#include <sane/sane.h>
#include <sane/saneopts.h>

#include <QByteArray>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace orv::scan {

namespace {

QString statusText(SANE_Status status)
{
    return QString::fromUtf8(sane_strstatus(status));
}

SANE_Handle handleOf(void *h)
{
    return static_cast<SANE_Handle>(h);
}

// Accepts null, so callers can pass on the result of a failed lookup. An option may exist and
// still be inactive, depending on how other options are set.
bool usable(const SANE_Option_Descriptor *d)
{
    return d && SANE_OPTION_IS_ACTIVE(d->cap) && SANE_OPTION_IS_SETTABLE(d->cap);
}

// Exactly one word: an option that holds an array, such as a gamma table, is refused, because
// callers read and write a single SANE_Word.
bool numeric(const SANE_Option_Descriptor *d)
{
    return (d->type == SANE_TYPE_INT || d->type == SANE_TYPE_FIXED) && d->size == SANE_Int(sizeof(SANE_Word));
}

// Fixed-point words carry 16 fractional bits, so the word 98304 is 1.5.
double fromWord(const SANE_Option_Descriptor *d, SANE_Word w)
{
    return d->type == SANE_TYPE_FIXED ? SANE_UNFIX(w) : double(w);
}

// Integer options are rounded to the nearest whole number, 299.6 to 300; SANE_FIX cuts off what is
// finer than 1/65536.
SANE_Word toWord(const SANE_Option_Descriptor *d, double v)
{
    return d->type == SANE_TYPE_FIXED ? SANE_FIX(v) : SANE_Word(std::lround(v));
}

// One frame as the device sent it.
struct Frame {
    SANE_Parameters p{};
    QByteArray data;
};

// A sample of `depth` bits at `index` of a line, as 0..255 (for one bit, a set bit is 255).
int sample(const uchar *line, int index, int depth)
{
    // The leftmost pixel sits in the highest bit: index 10 is in byte 1, shifted down by 5.
    if (depth == 1)
        return (line[index / 8] >> (7 - index % 8)) & 1 ? 255 : 0;
    // Only the high byte is kept, so 0x12FF becomes 0x12. The copy avoids reading a 16-bit value
    // from an odd address.
    if (depth == 16) {
        quint16 v;
        std::memcpy(&v, line + 2 * index, 2); // the host's byte order
        return v >> 8;
    }
    return line[index];
}

// Counts only lines that arrived whole, so the picture builders do not read past the data: 1050
// bytes at 100 a line are 10 lines, or 8 if the device announced 8. SANE gives -1 lines when the
// height is not known beforehand, and then the data alone decides.
int completeLines(const Frame &f)
{
    if (f.p.bytes_per_line <= 0)
        return 0;
    const int arrived = int(f.data.size() / f.p.bytes_per_line);
    return f.p.lines > 0 ? std::min(f.p.lines, arrived) : arrived;
}

QImage grayPicture(const Frame &f)
{
    const int w = f.p.pixels_per_line, h = completeLines(f);
    if (w <= 0 || h <= 0)
        return {};
    const auto *data = reinterpret_cast<const uchar *>(f.data.constData());
    if (f.p.depth == 1) {
        // A set bit of a gray frame is black.
        QImage image(w, h, QImage::Format_Mono);
        image.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
        // Only the bytes that hold pixels are copied, 2 for a width of 10, because the device's
        // lines and QImage's lines may be padded differently.
        const int bytes = (w + 7) / 8;
        for (int y = 0; y < h; ++y)
            std::memcpy(image.scanLine(y), data + qsizetype(y) * f.p.bytes_per_line, size_t(bytes));
        return image;
    }
    QImage image(w, h, QImage::Format_Grayscale8);
    for (int y = 0; y < h; ++y) {
        // The offset is computed in qsizetype, since line number times line length can exceed an
        // int on a large page.
        const uchar *line = data + qsizetype(y) * f.p.bytes_per_line;
        uchar *out = image.scanLine(y);
        for (int x = 0; x < w; ++x)
            out[x] = uchar(sample(line, x, f.p.depth));
    }
    return image;
}

// Colour from one RGB frame or from three single-colour frames.
QImage colourPicture(const std::vector<Frame> &frames)
{
    // Needs at least one frame; the first one sets the width for all.
    const Frame &first = frames.front();
    const int w = first.p.pixels_per_line;
    int h = completeLines(first);
    // The shortest frame sets the height, so a colour that stopped early is not read past its end.
    for (const Frame &f : frames)
        h = std::min(h, completeLines(f));
    if (w <= 0 || h <= 0)
        return {};
    QImage image(w, h, QImage::Format_RGB888);
    // A new QImage is uninitialised; the fill leaves a colour whose frame did not come at 0.
    image.fill(Qt::black);
    for (const Frame &f : frames) {
        const auto *data = reinterpret_cast<const uchar *>(f.data.constData());
        for (int y = 0; y < h; ++y) {
            const uchar *line = data + qsizetype(y) * f.p.bytes_per_line;
            uchar *out = image.scanLine(y);
            for (int x = 0; x < w; ++x) {
                if (f.p.format == SANE_FRAME_RGB) {
                    for (int c = 0; c < 3; ++c)
                        out[3 * x + c] = uchar(sample(line, 3 * x + c, f.p.depth));
                } else {
                    // The frame's format picks the channel, so the three colours may arrive in any
                    // order.
                    const int c = f.p.format == SANE_FRAME_RED ? 0 : f.p.format == SANE_FRAME_GREEN ? 1 : 2;
                    out[3 * x + c] = uchar(sample(line, x, f.p.depth));
                }
            }
        }
    }
    return image;
}

} // namespace

// ---------------------------------------------------------------- the library

SaneLibrary::SaneLibrary()
{
    SANE_Int version = 0;
    // No authorisation callback is given. If this fails and the constructor throws, the destructor
    // does not run, so sane_exit is not called.
    const SANE_Status status = sane_init(&version, nullptr);
    if (status != SANE_STATUS_GOOD)
        throw EScanError(QStringLiteral("The scanner library cannot be started: %1.").arg(statusText(status)));
}

SaneLibrary::~SaneLibrary()
{
    sane_exit();
}

std::vector<ScanDevice> SaneLibrary::devices()
{
    const SANE_Device **list = nullptr;
    // SANE_FALSE asks for network scanners as well as local ones.
    const SANE_Status status = sane_get_devices(&list, SANE_FALSE);
    if (status != SANE_STATUS_GOOD)
        throw EScanError(QStringLiteral("The scanners cannot be listed: %1.").arg(statusText(status)));
    std::vector<ScanDevice> found;
    // The list ends with a null pointer and belongs to SANE, which may replace it at the next
    // listing, so its strings are copied.
    for (int i = 0; list && list[i]; ++i)
        found.push_back({QString::fromUtf8(list[i]->name), QString::fromUtf8(list[i]->vendor),
                         QString::fromUtf8(list[i]->model), QString::fromUtf8(list[i]->type)});
    return found;
}

std::unique_ptr<ScanSession> SaneLibrary::open(const QString &name)
{
    SANE_Handle handle = nullptr;
    const SANE_Status status = sane_open(name.toUtf8().constData(), &handle);
    if (status != SANE_STATUS_GOOD || !handle)
        throw EScanError(QStringLiteral("The scanner \"%1\" cannot be opened: %2.").arg(name, statusText(status)));
    // The constructor is private and open to this class as a friend; std::make_unique could not
    // call it.
    return std::unique_ptr<ScanSession>(new ScanSession(handle));
}

// ---------------------------------------------------------------- a session

ScanSession::ScanSession(void *handle) : m_handle(handle) {}

ScanSession::~ScanSession()
{
    {
        // The lock is released before sane_close. It only keeps two sane_cancel calls apart: a
        // cancel() on another thread must have returned before the session is destroyed.
        const std::lock_guard<std::mutex> lock(m_stopping);
        sane_cancel(handleOf(m_handle));
    }
    sane_close(handleOf(m_handle));
}

int ScanSession::optionIndex(const QString &name) const
{
    // Option 0 holds the number of options, itself included, so the search runs from 1 to count -
    // 1. Callers turn the -1 for "not found" into a null descriptor.
    SANE_Int count = 0;
    if (sane_control_option(handleOf(m_handle), 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD)
        return -1;
    const QByteArray wanted = name.toUtf8();
    for (SANE_Int i = 1; i < count; ++i) {
        const SANE_Option_Descriptor *d = sane_get_option_descriptor(handleOf(m_handle), i);
        if (d && d->name && wanted == d->name)
            return i;
    }
    return -1;
}

// Also lists the values of a numeric option with a word list, as text: a depth of 1 becomes "1",
// which apply() looks for. A range gives an empty list.
QStringList ScanSession::choices(const QString &option) const
{
    const int i = optionIndex(option);
    const SANE_Option_Descriptor *d = i < 0 ? nullptr : sane_get_option_descriptor(handleOf(m_handle), i);
    QStringList list;
    if (!usable(d))
        return list;
    if (d->constraint_type == SANE_CONSTRAINT_STRING_LIST) {
        for (int k = 0; d->constraint.string_list[k]; ++k)
            list.append(QString::fromUtf8(d->constraint.string_list[k]));
    } else if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST && numeric(d)) {
        // Element 0 of a word list is its length; the values start at 1.
        for (int k = 1; k <= d->constraint.word_list[0]; ++k)
            list.append(QString::number(fromWord(d, d->constraint.word_list[k])));
    }
    return list;
}

QString ScanSession::value(const QString &option) const
{
    const int i = optionIndex(option);
    const SANE_Option_Descriptor *d = i < 0 ? nullptr : sane_get_option_descriptor(handleOf(m_handle), i);
    // Active is enough here: an option that can be read but not set still has a value.
    if (!d || !SANE_OPTION_IS_ACTIVE(d->cap) || d->size <= 0)
        return {};
    // The extra zero byte ends a string even if the driver fills the whole size.
    QByteArray buffer(d->size + 1, '\0');
    if (sane_control_option(handleOf(m_handle), i, SANE_ACTION_GET_VALUE, buffer.data(), nullptr) != SANE_STATUS_GOOD)
        return {};
    if (d->type == SANE_TYPE_STRING)
        return QString::fromUtf8(buffer.constData());
    SANE_Word w;
    std::memcpy(&w, buffer.constData(), sizeof w);
    if (d->type == SANE_TYPE_BOOL)
        return w ? QStringLiteral("true") : QStringLiteral("false");
    return numeric(d) ? QString::number(fromWord(d, w)) : QString();
}

bool ScanSession::setValue(const QString &option, const QString &text)
{
    const int i = optionIndex(option);
    const SANE_Option_Descriptor *d = i < 0 ? nullptr : sane_get_option_descriptor(handleOf(m_handle), i);
    if (!usable(d) || d->type != SANE_TYPE_STRING)
        return false;
    QByteArray chosen = text.toUtf8();
    if (d->constraint_type == SANE_CONSTRAINT_STRING_LIST) {
        const QStringList offered = choices(option);
        const auto it = std::find_if(offered.begin(), offered.end(),
                                     [&](const QString &c) { return c.compare(text, Qt::CaseInsensitive) == 0; });
        // The match ignores case, but the device is sent its own spelling. A text it does not
        // offer is refused, not replaced by a near one.
        if (it == offered.end())
            return false;
        chosen = it->toUtf8();
    }
    // The option's size includes the closing zero, so a size of 8 takes at most 7 bytes.
    if (chosen.size() >= d->size)
        return false;
    // The buffer has the option's full size, because a driver may write the value it settled on
    // back into it.
    QByteArray buffer(d->size, '\0');
    std::memcpy(buffer.data(), chosen.constData(), size_t(chosen.size()));
    return sane_control_option(handleOf(m_handle), i, SANE_ACTION_SET_VALUE, buffer.data(), nullptr) ==
           SANE_STATUS_GOOD;
}

bool ScanSession::setValue(const QString &option, double number)
{
    const int i = optionIndex(option);
    const SANE_Option_Descriptor *d = i < 0 ? nullptr : sane_get_option_descriptor(handleOf(m_handle), i);
    if (!usable(d) || !numeric(d))
        return false;
    double v = number;
    if (d->constraint_type == SANE_CONSTRAINT_RANGE) {
        const SANE_Range *r = d->constraint.range;
        const double lo = fromWord(d, r->min), hi = fromWord(d, r->max), quant = fromWord(d, r->quant);
        // Rounds to the nearest step counted from the lower end: with a minimum of 50 and steps of
        // 25, 110 becomes 100. A step of 0 means that any value in the range will do.
        if (quant > 0)
            v = lo + std::floor((v - lo) / quant + 0.5) * quant;
        // Clamping comes after rounding, which can overshoot: for 0 to 110 in steps of 30, a
        // request for 110 rounds to 120 and is brought back to 110.
        v = std::clamp(v, lo, hi);
    } else if (d->constraint_type == SANE_CONSTRAINT_WORD_LIST) {
        const SANE_Word *list = d->constraint.word_list;
        if (list[0] < 1)
            return false;
        double best = fromWord(d, list[1]);
        // Distances are measured from the number asked for, and of two equally near values the
        // earlier in the list stays: 150 between 100 and 200 gives whichever is listed first.
        for (int k = 2; k <= list[0]; ++k)
            if (std::abs(fromWord(d, list[k]) - number) < std::abs(best - number))
                best = fromWord(d, list[k]);
        v = best;
    }
    SANE_Word w = toWord(d, v);
    return sane_control_option(handleOf(m_handle), i, SANE_ACTION_SET_VALUE, &w, nullptr) == SANE_STATUS_GOOD;
}

// Looks for a word inside the source's name, so both "Automatic Document Feeder" and "ADF Duplex"
// count. A device without a source option gives an empty value and so false.
bool ScanSession::feedsDocuments() const
{
    const QString source = value(QStringLiteral(SANE_NAME_SCAN_SOURCE));
    return source.contains(QLatin1String("feeder"), Qt::CaseInsensitive) ||
           source.contains(QLatin1String("ADF"), Qt::CaseInsensitive);
}

// The order matters: the resolution is set before the area, whose length in pixels depends on it.
// Results of setValue() are ignored, so what the device refuses stays as it was.
void ScanSession::apply(const ScanSettings &settings)
{
    if (settings.blackAndWhite) {
        const QStringList modes = choices(QStringLiteral(SANE_NAME_SCAN_MODE));
        if (modes.contains(QStringLiteral(SANE_VALUE_SCAN_MODE_LINEART), Qt::CaseInsensitive)) {
            setValue(QStringLiteral(SANE_NAME_SCAN_MODE), QStringLiteral(SANE_VALUE_SCAN_MODE_LINEART));
        } else if (choices(QStringLiteral(SANE_NAME_BIT_DEPTH)).contains(QStringLiteral("1"))) {
            // Devices without a lineart mode give black and white as gray at one bit.
            setValue(QStringLiteral(SANE_NAME_SCAN_MODE), QStringLiteral(SANE_VALUE_SCAN_MODE_GRAY));
            setValue(QStringLiteral(SANE_NAME_BIT_DEPTH), 1.0);
        }
    }
    if (settings.dotsPerInch > 0)
        setValue(QStringLiteral(SANE_NAME_SCAN_RESOLUTION), settings.dotsPerInch);
    if (!settings.areaInches.isEmpty()) {
        // Lengths in millimetres or in pixels at the resolution now set.
        auto setLength = [&](const char *name, double inches) {
            const int i = optionIndex(QLatin1String(name));
            const SANE_Option_Descriptor *d = i < 0 ? nullptr : sane_get_option_descriptor(handleOf(m_handle), i);
            if (!usable(d))
                return;
            if (d->unit == SANE_UNIT_MM) {
                setValue(QLatin1String(name), inches * 25.4);
            } else if (d->unit == SANE_UNIT_PIXEL) {
                // The resolution is read back because the device may not have taken the one asked
                // for: if 300 became 200, 8.5 inches are 1700 pixels, not 2550.
                const double dpi = value(QStringLiteral(SANE_NAME_SCAN_RESOLUTION)).toDouble();
                if (dpi > 0)
                    setValue(QLatin1String(name), inches * dpi);
            }
        };
        // With the top left corner at 0, the bottom right corner equals the width and height.
        setLength(SANE_NAME_SCAN_TL_X, 0);
        setLength(SANE_NAME_SCAN_TL_Y, 0);
        setLength(SANE_NAME_SCAN_BR_X, settings.areaInches.width());
        setLength(SANE_NAME_SCAN_BR_Y, settings.areaInches.height());
    }
}

void ScanSession::cancel()
{
    // Set before sane_cancel, so that when a read in acquire() returns because of the stop, the
    // flag already tells it why.
    m_cancelled = true;
    const std::lock_guard<std::mutex> lock(m_stopping);
    sane_cancel(handleOf(m_handle));
}

void ScanSession::endScan()
{
    // After cancel() the scan has been stopped there already.
    if (!m_unfinished || m_cancelled)
        return;
    // Cleared first, so that a second call does nothing.
    m_unfinished = false;
    const std::lock_guard<std::mutex> lock(m_stopping);
    sane_cancel(handleOf(m_handle));
}

ScanSession::Result ScanSession::acquire(QImage &picture, const std::function<void(int)> &progress)
{
    // Emptied at once, so any outcome but Acquired leaves a null picture.
    picture = QImage();
    if (m_cancelled)
        return Result::Cancelled;
    SANE_Handle h = handleOf(m_handle);
    // Every way out but a whole picture leaves the scan to endScan().
    m_unfinished = true;
    // Once cancel() was called, any status counts as Cancelled, since a driver may report the stop
    // as some other error.
    auto failed = [&](SANE_Status status) -> Result {
        if (status == SANE_STATUS_CANCELLED || m_cancelled)
            return Result::Cancelled;
        throw EScanError(QStringLiteral("The scanner reported an error: %1.").arg(statusText(status)));
    };
    std::vector<Frame> frames;
    std::vector<SANE_Byte> chunk(64 * 1024);
    for (;;) {
        SANE_Status status = sane_start(h);
        // An empty feeder is a normal outcome only before the first frame; between the colours of
        // one picture it is an error.
        if (status == SANE_STATUS_NO_DOCS && frames.empty())
            return Result::NoDocuments;
        if (status != SANE_STATUS_GOOD)
            return failed(status);
        Frame frame;
        status = sane_get_parameters(h, &frame.p);
        if (status != SANE_STATUS_GOOD)
            return failed(status);
        const bool separate = frame.p.format == SANE_FRAME_RED || frame.p.format == SANE_FRAME_GREEN ||
                              frame.p.format == SANE_FRAME_BLUE;
        const qint64 frameBytes = frame.p.lines > 0 ? qint64(frame.p.bytes_per_line) * frame.p.lines : 0;
        // Progress covers all three frames of a picture sent colour by colour: with frames of
        // 1000000 bytes, half of the second gives 1500000 of 3000000, or 50. With an unknown
        // height the total is 0, and only the final 100 is reported.
        const qint64 total = frameBytes * (separate ? 3 : 1), before = frameBytes * qint64(frames.size());
        for (;;) {
            SANE_Int length = 0;
            status = sane_read(h, chunk.data(), SANE_Int(chunk.size()), &length);
            // An end of data after cancel() is not trusted as the end of the frame, or a page cut
            // short could pass for a whole one.
            if (status == SANE_STATUS_EOF && !m_cancelled)
                break;
            if (status != SANE_STATUS_GOOD || m_cancelled)
                return failed(m_cancelled ? SANE_STATUS_CANCELLED : status);
            frame.data.append(reinterpret_cast<const char *>(chunk.data()), length);
            if (progress && total > 0)
                progress(int(std::min<qint64>(100, (before + frame.data.size()) * 100 / total)));
        }
        const bool last = frame.p.last_frame;
        frames.push_back(std::move(frame));
        // The limit of three ends the loop even if a driver does not mark its last frame.
        if (last || frames.size() >= 3)
            break;
    }
    const SANE_Frame format = frames.front().p.format;
    picture = format == SANE_FRAME_GRAY ? grayPicture(frames.front()) : colourPicture(frames);
    if (picture.isNull())
        throw EScanError(QStringLiteral("The scanner sent no picture."));
    // With the flag cleared, endScan() sends no sane_cancel after a whole picture, which would end
    // a feeder's batch; the next acquire() can go straight on to the next sheet.
    m_unfinished = false;
    if (progress)
        progress(100);
    return Result::Acquired;
}

} // namespace orv::scan
