/*
 * Lends a stream routine two in-memory buffers, one over the input and one collecting its output.
 */
#include "platform/core/ByteStreams.h"

#include <QBuffer>

namespace orv {

QByteArray RunOnBytes(const std::function<void(QIODevice &source, QIODevice &destination)> &routine,
                      QByteArray input)
{
    // QBuffer works on the array it is given, not a copy, so `input` must outlive it.
    QBuffer source(&input);
    source.open(QIODevice::ReadOnly);
    QByteArray output;
    QBuffer destination(&output);
    destination.open(QIODevice::WriteOnly);
    routine(source, destination);
    destination.close();
    return output;
}

} // namespace orv
