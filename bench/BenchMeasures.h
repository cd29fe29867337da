#pragma once

#include <algorithm>
#include <ctime>

#include <QByteArray>
#include <QFile>
#include <QList>

// The measures every benchmark reports: medians of alternating runs, processor time
// and the kilobyte figures of /proc/self/status.
namespace bench {

inline double median(QList<double> values)
{
    std::sort(values.begin(), values.end());
    const qsizetype n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Processor time of this process: the machine is shared, so wall time is noisy.
inline double cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// A kilobyte figure of /proc/self/status ("VmRSS", "VmHWM"); 0 when it cannot be read.
inline long statusKb(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith(key))
            return line.mid(line.indexOf(':') + 1).trimmed().split(' ').value(0).toLong();
    return 0;
}

} // namespace bench
