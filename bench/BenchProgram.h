#pragma once
// Runs an outside program (zip, unzip) for a benchmark that measures itself against it.

#include <QProcess>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

#include <sys/resource.h>

// Runs `program` with `args` in `dir`; a failure or a non-zero exit stops the benchmark.
inline void runBenchProgram(benchmark::State &state, const QString &program, const QStringList &args, const QString &dir)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(program, args);
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        state.SkipWithError("the program failed");
}

// The CPU time (user and system, ms) of the finished programs this process has waited
// for: Google Benchmark's CPU column leaves it out, so a benchmark that is measured against
// an outside program reports it beside that column.
inline double childProgramsCpuMs()
{
    rusage usage{};
    if (::getrusage(RUSAGE_CHILDREN, &usage) != 0)
        return 0;
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3 + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
}
