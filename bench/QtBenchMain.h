#pragma once
// The main() of a benchmark that needs a Qt application object: on the offscreen platform
// unless the caller chose another.

#include <QByteArray>
#include <QtGlobal>
#include <benchmark/benchmark.h>

// `beforeExit` (when given) runs after the benchmarks, while the application still exists:
// windows that the benchmarks kept are freed there. `reporter` (when given) replaces the
// console output.
template <class Application>
int runQtBenchmarks(int argc, char **argv, void (*beforeExit)() = nullptr,
                    benchmark::BenchmarkReporter *reporter = nullptr)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", QByteArray("offscreen"));
    Application app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::RunSpecifiedBenchmarks(reporter);
    benchmark::Shutdown();
    if (beforeExit)
        beforeExit();
    return 0;
}
