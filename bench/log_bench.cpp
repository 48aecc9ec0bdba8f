// Eight threads logging at once: throughput of the log file written by the
// threads that log, beside the program's log written by its own thread (the
// time until every line is in the file), and a check that every line arrived
// whole.
#include "app/log_file.h"
#include "app/log_writer.h"

#include <QFile>
#include <QTemporaryDir>
#include <benchmark/benchmark.h>
#include <memory>
#include <thread>
#include <vector>

namespace {
constexpr int kThreads = 8;
constexpr int kLinesPerThread = 10000;

// Counts the message lines that are exactly what one thread wrote.
int wholeLines(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return -1;
    int whole = 0;
    for (const QByteArray& line : file.readAll().split('\n')) {
        const int at = line.indexOf(" info thread ");
        if (at > 0 && line.endsWith(" end") && line.count(" info ") == 1)
            ++whole;
    }
    return whole;
}

template <class Log>
void logFromEightThreads(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        const QString path = folder.path() + QStringLiteral("/kavren.log");
        auto log = std::make_unique<Log>();
        if (!log->open(path)) {
            state.SkipWithError("cannot open the log");
            return;
        }
        state.ResumeTiming();
        std::vector<std::thread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&log, t] {
                for (int i = 0; i < kLinesPerThread; ++i)
                    log->write(QtInfoMsg, QStringLiteral("thread %1 line %2 end").arg(t).arg(i));
            });
        for (auto& thread : threads)
            thread.join();
        log.reset();  // the writer's queue is in the file
        state.PauseTiming();
        const int whole = wholeLines(path);
        if (whole != kThreads * kLinesPerThread)
            state.SkipWithError("a line was torn or lost");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kThreads * kLinesPerThread);
    state.counters["lines"] = kThreads * kLinesPerThread;
}

void BM_LogFromEightThreads(benchmark::State& state) { logFromEightThreads<kvn::LogFile>(state); }
void BM_LogWriterFromEightThreads(benchmark::State& state) { logFromEightThreads<kvn::LogWriter>(state); }
BENCHMARK(BM_LogFromEightThreads)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_LogWriterFromEightThreads)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
}  // namespace

BENCHMARK_MAIN();
