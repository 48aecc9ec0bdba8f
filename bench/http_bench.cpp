// The web server under 64 keep-alive clients: the inputs document that web
// controllers poll (/statejson) and function calls (/api?Function=...), both
// handed to the GUI thread. Requests per second, p50 and p99 latency, and
// every answer that is not 200 counted.
#include "busy_show.h"
#include "core_bench_main.h"
#include "model/function_call.h"
#include "model/store.h"
#include "remote/api_backend.h"
#include "remote/http_server.h"
#include "smoke_run.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <algorithm>
#include <atomic>
#include <benchmark/benchmark.h>
#include <chrono>
#include <httplib.h>
#include <mutex>
#include <thread>
#include <vector>

namespace {

using namespace kvn;
using Clock = std::chrono::steady_clock;

constexpr int kClients = 64;
// At 200 requests each, the 64 clients send 12,800 requests per call of hammer.
const int kRequestsPerClient = kvn::bench::smokeOr(200, 10);

struct Run {
    double seconds = 0;
    std::vector<double> latenciesMs;
    int notOk = 0;   // answers other than 200 (5xx included)
    int failed = 0;  // no answer at all
};

// Every client sends its requests one after another on one keep-alive
// connection; this (the GUI) thread serves the hand-overs meanwhile.
Run hammer(int port, const std::string& path)
{
    // The client threads write into these locals by reference, so every thread has to be joined
    // before the function returns.
    Run run;
    std::mutex mutex;
    std::atomic<int> running{kClients};
    const auto start = Clock::now();
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c) {
        clients.emplace_back([&] {
            httplib::Client client("127.0.0.1", port);
            client.set_keep_alive(true);
            std::vector<double> latencies;
            int notOk = 0;
            int failed = 0;
            for (int i = 0; i < kRequestsPerClient; ++i) {
                const auto sent = Clock::now();
                const auto result = client.Get(path);
                // The time is recorded whether or not an answer came, so the list holds one entry
                // per request sent.
                latencies.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
                if (!result)
                    ++failed;
                else if (result->status != 200)
                    ++notOk;
            }
            // Each client merges its own tallies once, after its last request, so the lock is not
            // contended while requests are being timed.
            std::lock_guard lock(mutex);
            run.latenciesMs.insert(run.latenciesMs.end(), latencies.begin(), latencies.end());
            run.notOk += notOk;
            run.failed += failed;
            // Counted down after the merge, because zero ends the event loop below.
            --running;
        });
    }
    // Joining straight away would hang: the clients wait for answers that this thread has to
    // produce by processing events.
    while (running > 0)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
    for (std::thread& t : clients)
        t.join();
    run.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    return run;
}

// Takes the values by copy because nth_element reorders them; it places the wanted rank without a
// full sort.
double percentile(std::vector<double> values, double p)
{
    // With no values, size() - 1 would wrap around to a huge index.
    if (values.empty())
        return 0;
    // The rank is rounded down: for 200 values and p = 0.99, 0.99 * 199 = 197.01 picks index 197.
    const auto at = values.begin() + std::ptrdiff_t(p * double(values.size() - 1));
    std::nth_element(values.begin(), at, values.end());
    return *at;
}

// A show of 40 inputs; "Swap" exchanges preview and programme like a cut.
Store& benchStore()
{
    // Built on the first call and shared by both benchmarks, so swaps made by one run carry over
    // to the next.
    static Store* store = [] {
        auto* s = new Store;
        s->state = bench::busyShow(40);
        return s;
    }();
    return *store;
}

void BM_Http(benchmark::State& state, const char* path)
{
    Store& store = benchStore();
    net::ApiBackend backend;
    // The spelled-out reference return type matters: a deduced one would copy the whole show on
    // each call.
    backend.show = [&store]() -> const ProductionState& { return store.state; };
    backend.settings = [&store]() -> const AppSettings& { return store.settings; };
    backend.execute = [&store](const FunctionCall& call, const Caller&) {
        if (call.function() != "Swap")
            throw std::runtime_error("Function not found: " + call.function());
        store.patch([](ProductionState& show) { std::swap(show.preview, show.active); }, false);
        return std::string();
    };
    // Installed before the server starts, so the first request already finds it.
    net::setApiBackend(backend);
    net::HttpServer server;
    WebSettings web;
    // Port 0 lets the system pick a free port; server.port() then gives the clients the real one.
    web.port = 0;
    if (!server.start(web, {}, {})) {
        state.SkipWithError("the server did not start");
        return;
    }
    Run total;
    for (auto _ : state) {
        Run run = hammer(server.port(), path);
        // Reports the time hammer measured, which leaves out the merging of results below.
        state.SetIterationTime(run.seconds);
        total.seconds += run.seconds;
        total.latenciesMs.insert(total.latenciesMs.end(), run.latenciesMs.begin(), run.latenciesMs.end());
        total.notOk += run.notOk;
        total.failed += run.failed;
    }
    server.stop();
    // Cleared only after the server has stopped, so no request meets the empty backend.
    net::setApiBackend({});
    // Three rounds of 12,800 requests taking 4 s in total would give 9,600 per second.
    state.counters["req_per_s"] = double(total.latenciesMs.size()) / total.seconds;
    state.counters["p50_ms"] = percentile(total.latenciesMs, 0.50);
    state.counters["p99_ms"] = percentile(total.latenciesMs, 0.99);
    state.counters["not_200"] = total.notOk;
    state.counters["no_answer"] = total.failed;
}
BENCHMARK_CAPTURE(BM_Http, statejson, "/statejson")->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Http, function, "/api?Function=Swap")
    ->UseManualTime()
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    // Must outlive the benchmarks, as its destructor deletes the folder both variables point to.
    QTemporaryDir home;
    setenv("XDG_CONFIG_HOME", home.path().toLocal8Bit().constData(), 1);
    setenv("APPDATA", home.path().toLocal8Bit().constData(), 1);
    return kvn::bench::runCoreBenchmarks(argc, argv);
}
