// Reads of the state beside a held window thread: this (the GUI) thread
// serves nothing while it asks, as when a long step of the program holds
// it, so every answer comes from the servers' own threads. The TCP API's
// XML on a connection a control surface keeps against /api's document on a
// kept HTTP connection, both of the one state published for a show of 40
// inputs; and TALLY against /tallyupdate, /api/kavren (its reply kept).
#include "busy_show.h"
#include "core_bench_main.h"
#include "model/store.h"
#include "platform/tcp_peer_user.h"
#include "remote/api_backend.h"
#include "remote/http_server.h"
#include "remote/route_replies.h"
#include "remote/tcp_api.h"
#include "tests/support/line_client.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <atomic>
#include <benchmark/benchmark.h>
#include <httplib.h>
#include <string>
#include <thread>

namespace {

using namespace kvn;

// The reply's bytes: one line, or for "XML" its line and the document; 0
// when none came whole.
std::size_t ask(test::LineClient& surface, std::string_view command)
{
    if (!surface.send(std::string(command) + "\r\n"))
        return 0;
    const std::string head = surface.line();
    if (command != "XML" || head.rfind("XML ", 0) != 0)
        return head == "(none)" ? 0 : head.size();
    const std::size_t size = std::stoul(head.substr(4));
    return surface.bytes(size).size() == size ? head.size() + size : 0;
}

// The program double and both servers, the state published before the hold.
struct Rig {
    Rig()
    {
        store.state = bench::busyShow(40);
        net::ApiBackend backend;
        backend.show = [this]() -> const ProductionState& { return store.state; };
        backend.settings = [this]() -> const AppSettings& { return store.settings; };
        backend.tally = [this] { return std::string(store.state.inputs.size(), '0'); };
        net::setApiBackend(backend);
        WebSettings web;
        web.port = 0;
        started = http.start(web, {}, {}) && tcp.listen(0, true);
    }
    ~Rig()
    {
        http.stop();
        tcp.stop();
        net::setApiBackend({});
    }

    // Serves this thread's events for `ms`, as the GUI thread does between
    // holds: the greeting's pause, the first making of a kept reply.
    static void serveFor(int ms)
    {
        QElapsedTimer served;
        served.start();
        while (served.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }

    Store store;
    net::HttpServer http;
    net::TcpApi tcp;
    bool started = false;
};

void BM_TcpRead(benchmark::State& state, const char* command)
{
    Rig rig;
    test::LineClient surface(rig.tcp.port());
    if (!rig.started || !surface.connected() || surface.line().rfind("VERSION OK", 0) != 0) {
        state.SkipWithError("the TCP API did not greet");
        return;
    }
    Rig::serveFor(150);  // the greeting read alone
    std::size_t bytes = 0;
    for (auto _ : state) {
        const std::size_t got = ask(surface, command);
        if (got == 0) {
            state.SkipWithError("no reply");
            return;
        }
        bytes += got;
    }
    state.SetBytesProcessed(std::int64_t(bytes));
}
BENCHMARK_CAPTURE(BM_TcpRead, xml, "XML")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_TcpRead, tally, "TALLY")->Unit(benchmark::kMicrosecond);

void BM_HttpRead(benchmark::State& state, const char* path)
{
    Rig rig;
    if (!rig.started) {
        state.SkipWithError("the web server did not start");
        return;
    }
    httplib::Client client("127.0.0.1", rig.http.port());
    client.set_keep_alive(true);
    client.set_read_timeout(5, 0);
    // The first read of a kept reply is made on the GUI thread: asked while it serves.
    std::atomic<bool> asked{false};
    std::thread asking([&] {
        client.Get(path);
        asked = true;
    });
    while (!asked)
        Rig::serveFor(5);
    asking.join();
    std::size_t bytes = 0;
    for (auto _ : state) {
        const auto result = client.Get(path);
        if (!result || result->status != 200) {
            state.SkipWithError("no answer");
            return;
        }
        bytes += result->body.size();
    }
    state.SetBytesProcessed(std::int64_t(bytes));
}
BENCHMARK_CAPTURE(BM_HttpRead, api, "/api")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_HttpRead, tallyupdate, "/tallyupdate")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_HttpRead, kavren, "/api/kavren")->Unit(benchmark::kMicrosecond);

// What the kept replies cost the GUI thread when a client reads all 64 of
// them (one key each, a show of 40 inputs as JSON) and calls between the
// passes: one pass after each call, against the making of one reply. A
// pass makes replies for RouteReplies::kPassBudget at most, however many
// are due.
HttpReply showReply(const std::shared_ptr<const ProductionState>& show)
{
    Json json;
    to_json(json, *show);
    return HttpReply{.status = 200, .contentType = "application/json", .body = json.dump()};
}

void BM_ReplyMade(benchmark::State& state)
{
    const auto show = std::make_shared<const ProductionState>(bench::busyShow(40));
    for (auto _ : state)
        benchmark::DoNotOptimize(showReply(show));
}
BENCHMARK(BM_ReplyMade)->Unit(benchmark::kMicrosecond);

void BM_CallWithKeptRepliesRead(benchmark::State& state)
{
    const auto show = std::make_shared<const ProductionState>(bench::busyShow(40));
    net::RouteReplies replies;
    std::vector<std::string> keys;
    for (std::size_t n = 0; n < net::RouteReplies::kMostKept; ++n) {
        keys.push_back("/rendergraph?n=" + std::to_string(n));
        replies.keep(keys.back(), [show] { return showReply(show); }, showReply(show), net::RouteReplies::Clock::now());
    }
    for (auto _ : state) {
        const auto now = net::RouteReplies::Clock::now();
        for (const std::string& key : keys)
            benchmark::DoNotOptimize(replies.answer(key, now));
        replies.called();
        replies.remake(now);
    }
}
BENCHMARK(BM_CallWithKeptRepliesRead)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv)
{
    QTemporaryDir home;
    setenv("XDG_CONFIG_HOME", home.path().toLocal8Bit().constData(), 1);
    setenv("APPDATA", home.path().toLocal8Bit().constData(), 1);
    kvn::letOwnSocketsPassForTests(true);  // the benchmark is its servers' client
    return kvn::bench::runCoreBenchmarks(argc, argv);
}
