// The GUI thread's share of removing a custom input whose child ignores the
// quit line (asleep in its frame, as a hung script is), under Debian's
// Python and the real host: the old teardown joined the worker on the
// caller (quit line, 600 ms of grace, the kill), the new one hands it to
// the reaper. The set-up of each child and the reaper's join are not timed.
#include "core_bench_main.h"

#include <nlohmann/json.hpp>  // before the headers that hold JSON values

#include "sources/custom/custom_shared.h"
#include "sources/custom/custom_worker.h"
#include "sources/custom/worker_reaper.h"

#include <QFile>
#include <QTemporaryDir>
#include <QThread>

namespace {

using namespace kvn::custom;

// A worker whose child has entered its endless frame.
std::unique_ptr<Worker> stubbornWorker(const QTemporaryDir& folder)
{
    const QString marker = folder.filePath("asleep");
    QFile::remove(marker);
    const QString script = folder.filePath("stubborn.py");
    QFile f(script);
    f.open(QIODevice::WriteOnly);
    f.write(QStringLiteral("import time\n\n\ndef process(frame):\n    open(%1, 'w').close()\n    time.sleep(3600)\n")
                .arg(QStringLiteral("'") + marker + QStringLiteral("'"))
                .toUtf8());
    f.close();
    auto shared = std::make_shared<Shared>();
    shared->width = 64;
    shared->height = 36;
    shared->python = QStringLiteral("/usr/bin/python3");
    shared->scriptPath = script;
    auto worker = std::make_unique<Worker>("bench-stop", shared, WorkerHooks{});
    worker->start();
    while (!QFile::exists(marker)) {
        {
            std::lock_guard lock(shared->mutex);
            shared->frameDue = true;
            shared->loadsAcknowledged = shared->loadsDone;
        }
        shared->wake.notify_all();
        QThread::msleep(10);
    }
    return worker;
}

// Times `teardown` of a stubborn worker; the reaper's join is not timed.
template <class Teardown>
void timeTeardown(benchmark::State& state, Teardown teardown)
{
    QTemporaryDir folder;
    for (auto _ : state) {
        state.PauseTiming();
        std::unique_ptr<Worker> worker = stubbornWorker(folder);
        state.ResumeTiming();
        teardown(std::move(worker));
        state.PauseTiming();
        joinRetiredWorkers();
        state.ResumeTiming();
    }
}

// Before: the destructor joined the worker on the GUI thread.
void BM_StopJoinedOnCaller(benchmark::State& state)
{
    timeTeardown(state, [](std::unique_ptr<Worker> worker) { worker.reset(); });
}
BENCHMARK(BM_StopJoinedOnCaller)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

// After: the destructor retires the worker and returns.
void BM_StopRetired(benchmark::State& state)
{
    timeTeardown(state, [](std::unique_ptr<Worker> worker) { retireWorker(std::move(worker)); });
}
BENCHMARK(BM_StopRetired)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(4);

}  // namespace

int main(int argc, char** argv) { return kvn::bench::runCoreBenchmarks(argc, argv); }
