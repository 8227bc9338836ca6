// Reading and writing preference values, as the program does at start-up.

#include "platform/core/IniFile.h"

#include <QTemporaryDir>
#include <benchmark/benchmark.h>

// Times reading one integer from a section of 100 keys and writing one integer to a single key,
// each on an ini file in its own temporary folder.
static void BM_IniRead(benchmark::State &state)
{
    QTemporaryDir dir;
    orv::IniFile ini(dir.filePath("UserP.ini"));
    for (int i = 0; i < 100; ++i)
        ini.writeInteger("User", QStringLiteral("Key%1").arg(i), i);
    for (auto _ : state)
        benchmark::DoNotOptimize(ini.readInteger("User", "Key50", 0));
}
BENCHMARK(BM_IniRead);

static void BM_IniWrite(benchmark::State &state)
{
    QTemporaryDir dir;
    orv::IniFile ini(dir.filePath("UserP.ini"));
    int i = 0;
    // The value rises with each pass, so no write repeats the stored one.
    for (auto _ : state)
        ini.writeInteger("User", "Key", ++i);
}
BENCHMARK(BM_IniWrite);

BENCHMARK_MAIN();
