// Timing for the benchmark drivers: a millisecond clock and the median of a few rounds.
#ifndef INSTALLHELPER_BENCH_CLOCK_H
#define INSTALLHELPER_BENCH_CLOCK_H

#include <windows.h>

#include <algorithm>
#include <vector>

inline double NowMs()
{
    static const double ticksPerMs = [] {
        LARGE_INTEGER frequency;
        ::QueryPerformanceFrequency(&frequency);
        return static_cast<double>(frequency.QuadPart) / 1000.0;
    }();
    LARGE_INTEGER now;
    ::QueryPerformanceCounter(&now);
    return static_cast<double>(now.QuadPart) / ticksPerMs;
}

inline double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    return values.empty() ? 0 : values[(values.size() - 1) / 2];
}

#endif
