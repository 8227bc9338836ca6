/*
 * Turns messages into length-prefixed bytes and back, and packs pictures and settings into the
 * value lists that messages carry. takeMessages cuts whole messages off a buffer that the caller
 * owns; the caller appends new bytes and passes the same buffer again, since nothing is kept here
 * between calls. Broken framing throws, while picture values that do not add up give a null image
 * and leave the reaction to the caller.
 */
#include "platform/scan/ScanProtocol.h"

#include <QDataStream>
#include <QtEndian>

#include <cstring>

namespace orv::scan::protocol {

namespace {

constexpr QDataStream::Version kStreamVersion = QDataStream::Qt_6_0;
// Wider or taller than any scanner's page at its highest resolution.
constexpr int kMaxSide = 200000;

[[noreturn]] void damaged()
{
    throw EScanError(kDamagedAnswer);
}

} // namespace

QByteArray encode(const Message &message)
{
    // Four zero bytes hold the place of the length, which is known only after the stream is
    // written. Without Append, opening the stream would clear them.
    QByteArray bytes(4, '\0');
    {
        QDataStream out(&bytes, QIODevice::WriteOnly | QIODevice::Append);
        out.setVersion(kStreamVersion);
        out << quint8(message.kind) << message.values;
    }
    qToBigEndian(quint32(bytes.size() - 4), bytes.data());
    return bytes;
}

std::vector<Message> takeMessages(QByteArray &buffer)
{
    std::vector<Message> messages;
    qsizetype at = 0;
    while (buffer.size() - at >= 4) {
        const quint32 length = qFromBigEndian<quint32>(buffer.constData() + at);
        if (length == 0 || length > kMaxMessage)
            damaged();
        // With a length of 10 and only 9 bytes after it, `at` stays on the length and the next
        // call reads it again.
        if (buffer.size() - at - 4 < qsizetype(length))
            break;
        const QByteArray body = buffer.mid(at + 4, length);
        QDataStream in(body);
        in.setVersion(kStreamVersion);
        quint8 kind = 0;
        Message message;
        in >> kind >> message.values;
        if (in.status() != QDataStream::Ok || !in.atEnd())
            damaged();
        message.kind = kind;
        messages.push_back(std::move(message));
        at += 4 + qsizetype(length);
    }
    buffer.remove(0, at);
    return messages;
}

QVariantList pictureValues(const QImage &picture)
{
    QByteArray bits;
    if (!picture.isNull())
        bits = QByteArray(reinterpret_cast<const char *>(picture.constBits()), picture.sizeInBytes());
    return {int(picture.format()), picture.width(), picture.height(), int(picture.bytesPerLine()), bits};
}

QImage pictureFrom(const QVariantList &values)
{
    if (values.size() != 5)
        return {};
    const auto format = QImage::Format(values[0].toInt());
    const int width = values[1].toInt(), height = values[2].toInt();
    if (format != QImage::Format_Mono && format != QImage::Format_Grayscale8 && format != QImage::Format_RGB888)
        return {};
    if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide)
        return {};
    QImage picture(width, height, format);
    const QByteArray bits = values[4].toByteArray();
    // The sizes must match before the copy, which writes bits.size() bytes into the picture. A
    // gray line of 37 pixels takes 40 bytes, because QImage pads lines to four.
    if (picture.isNull() || values[3].toInt() != picture.bytesPerLine() || bits.size() != picture.sizeInBytes())
        return {};
    std::memcpy(picture.bits(), bits.constData(), size_t(bits.size()));
    if (format == QImage::Format_Mono)
        picture.setColorTable({qRgb(255, 255, 255), qRgb(0, 0, 0)});
    return picture;
}

QVariantList settingsValues(const ScanSettings &settings)
{
    return {settings.dotsPerInch, settings.blackAndWhite, settings.areaInches};
}

ScanSettings settingsFrom(const QVariantList &values)
{
    ScanSettings settings;
    // A missing value reads as 0, false or an empty size.
    settings.dotsPerInch = values.value(0).toDouble();
    settings.blackAndWhite = values.value(1).toBool();
    settings.areaInches = values.value(2).toSizeF();
    return settings;
}

} // namespace orv::scan::protocol
