#pragma once
// Runs an outside program (zip, unzip) for a benchmark that measures itself against it.

#include <QProcess>
#include <QString>
#include <QStringList>

#include <benchmark/benchmark.h>

// Runs `program` with `args` in `dir`; a failure or a non-zero exit stops the benchmark.
inline void runBenchProgram(benchmark::State &state, const QString &program, const QStringList &args, const QString &dir)
{
    QProcess p;
    p.setWorkingDirectory(dir);
    p.start(program, args);
    if (!p.waitForFinished(600000) || p.exitCode() != 0)
        state.SkipWithError("the program failed");
}
