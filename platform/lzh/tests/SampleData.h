#pragma once
// Inputs for the codec's tests: table text as the warehouse files hold it, and bytes
// without any pattern.

#include <QByteArray>
#include <QRandomGenerator>

namespace orv::lzh::test {

// About `bytes` bytes of table text: a header and record lines of quoted values, CR LF.
inline QByteArray sampleTableText(qint64 bytes)
{
    QByteArray text = "\"ClaimID\",\"Name\",\"Trade\",\"Quantity\",\"RCV\",\"Day\",\"Done\",\"Note\",\r\n";
    QRandomGenerator random(42);
    static const char *const names[] = {"Drywall - hung, taped, floated", "R&R Carpet pad", "Paint the walls - 2 coats",
                                        "Baseboard - 3 1/4\"\"", "Detach & reset toilet", "Seal the floor (shellac)"};
    static const char *const trades[] = {"DRY", "FCC", "PNT", "FNC", "PLM", "CLN"};
    for (int row = 1; text.size() < bytes; ++row) {
        const quint32 pick = random.bounded(6u);
        text += "\"" + QByteArray::number(100000 + row) + "\",\"" + names[pick] + "\",\"" + trades[pick] + "\",\""
                + QByteArray::number(random.bounded(5000) / 10.0, 'f', 2) + "\",\""
                + QByteArray::number(random.bounded(2000000) / 100.0, 'f', 2) + "\",\""
                + QByteArray::number(1 + random.bounded(28)) + "/0" + QByteArray::number(1 + random.bounded(9))
                + "/2024\",\"" + (pick % 2 ? "True" : "False") + "\","
                + (row % 3 ? QByteArray("\"per the adjuster%c%nsee photo " + QByteArray::number(row % 97) + "\"")
                           : QByteArray())
                + ",\r\n";
    }
    return text;
}

inline QByteArray randomBytes(qint64 bytes, quint32 seed)
{
    QRandomGenerator random(seed);
    QByteArray out(bytes, Qt::Uninitialized);
    for (char &c : out)
        c = char(random.bounded(256));
    return out;
}

} // namespace orv::lzh::test
