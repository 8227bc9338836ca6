#pragma once
// Routines written for a source and a destination stream (codecs, compression hooks),
// run on bytes in memory.

#include <QByteArray>

#include <functional>

class QIODevice;

namespace orv {

// Runs `routine` with `input` as its source (open for reading, at its start) and an empty
// destination open for writing, and gives what it wrote. What the routine throws passes on.
QByteArray RunOnBytes(const std::function<void(QIODevice &source, QIODevice &destination)> &routine,
                      QByteArray input);

} // namespace orv
