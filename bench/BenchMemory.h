#pragma once
// The peak memory of the benchmark's process, for the counters of the benchmarks that
// watch it.

#include <QByteArray>
#include <QFile>

// The peak resident memory so far in MB; -1 when the system does not tell.
inline double peakMemoryMB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray &line : status.readAll().split('\n'))
        if (line.startsWith("VmHWM:"))
            return line.mid(6).trimmed().split(' ').value(0).toDouble() / 1024.0;
    return -1;
}
