#pragma once
// The messages between a Scanner and its scanner program. Each is a 32-bit big-endian
// length and that many bytes of QDataStream holding a kind and a list of values. The
// screen asks one thing at a time and the program answers it with one message, after any
// number of Progress messages; Cancel is never answered.

#include "platform/scan/Scanner.h"

#include <QByteArray>
#include <QImage>
#include <QVariantList>

#include <vector>

namespace orv::scan::protocol {

enum Kind : quint8 {
    // asked of the program
    Devices = 1, // -> Done {flat list: name, vendor, model, type of each device}
    Open,        // {name} -> Done
    Apply,       // {dots per inch, black and white, area} -> Done
    Choices,     // {option} -> Done {choices}
    Value,       // {option} -> Done {text}
    SetValue,    // {option, text} -> Done {set}
    FeedsDocuments, // -> Done {feeds}
    Acquire,     // -> Picture, Cancelled or NoDocuments
    Cancel,      // stops the scan in progress; no answer
    // its answers
    Done = 64,
    Failed,      // {message}
    Progress,    // {percent}
    Picture,     // see pictureValues
    Cancelled,
    NoDocuments,
};

struct Message {
    int kind = 0;
    QVariantList values;
};

inline const QString kDamagedAnswer = QStringLiteral("The scanner program sent a damaged answer.");

// The largest message: a letter page in colour at 1200 dpi, with room to spare.
constexpr quint32 kMaxMessage = 1u << 30;

QByteArray encode(const Message &message);
// Takes every whole message from the front of `buffer`, leaving an incomplete one there.
// Throws EScanError on a damaged one.
std::vector<Message> takeMessages(QByteArray &buffer);

// A picture as message values and back; pictureFrom gives a null image when the values
// do not make one of the three formats that a scan gives.
QVariantList pictureValues(const QImage &picture);
QImage pictureFrom(const QVariantList &values);

QVariantList settingsValues(const ScanSettings &settings);
ScanSettings settingsFrom(const QVariantList &values);

} // namespace orv::scan::protocol
