// The real program's start, timed from outside: from its start to the
// first answer of the HTTP API's /api, ten starts a case, each in a data
// folder and home of its own. With an empty shader cache (a new user's
// first start, or a fresh XDG_CACHE_HOME) beside the floor of a cache the
// program filled before (its shaders already compiled). Needs a display.
// KVN_BENCH_PROGRAM names another build to start (the parent commit's,
// timed in the same sitting).
#include "core_bench_main.h"
#include "smoke_run.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace {

constexpr int kStarts = 10;
constexpr int kGiveUpMs = 20000;

// A port free now (the program takes it a moment later).
int freePort()
{
    QTcpServer server;
    server.listen(QHostAddress::LocalHost, 0);
    return server.serverPort();
}

// One answer of /api with status 200.
bool answers(int port)
{
    QTcpSocket socket;
    socket.connectToHost(QStringLiteral("127.0.0.1"), quint16(port));
    if (!socket.waitForConnected(200))
        return false;
    socket.write("GET /api HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n");
    QByteArray reply;
    while (socket.waitForReadyRead(2000) && !reply.contains("\r\n"))
        reply += socket.readAll();
    return reply.startsWith("HTTP/1.1 200") || reply.startsWith("HTTP/1.0 200");
}

class Start {
public:
    // `cache`: the XDG_CACHE_HOME the program starts with.
    explicit Start(const QString& cache)
    {
        const QString root = folder_.path();
        QDir().mkpath(root + "/data");
        QDir().mkpath(root + "/home/run");
        QFile::setPermissions(root + "/home/run", QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        port_ = freePort();
        QFile settings(root + "/data/settings.json");
        if (settings.open(QIODevice::WriteOnly))
            settings.write(QByteArray(R"({"options": {"multipleInstances": true},
                "ext": {"updater": {"endpoint": "http://127.0.0.1:9"}},
                "web": {"enabled": true, "tcpEnabled": false, "port": )") + QByteArray::number(port_) + "}}");
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert("HOME", root + "/home");
        env.insert("XDG_RUNTIME_DIR", root + "/home/run");
        env.insert("XDG_CONFIG_HOME", root + "/home/.config");
        env.insert("XDG_DATA_HOME", root + "/home/.local/share");
        env.insert("XDG_CACHE_HOME", cache);
        env.insert("KVN_AUDIO_BACKEND", "null");
        program_.setProcessEnvironment(env);
        program_.setStandardOutputFile(QProcess::nullDevice());
        program_.setStandardErrorFile(QProcess::nullDevice());
        const QString other = qEnvironmentVariable("KVN_BENCH_PROGRAM");
        program_.setProgram(other.isEmpty() ? QStringLiteral(KVN_BENCH_KAVREN) : other);
        program_.setArguments({"--user-data", root + "/data"});
    }
    ~Start()
    {
        program_.terminate();
        if (!program_.waitForFinished(15000)) {
            program_.kill();
            program_.waitForFinished(5000);
        }
    }

    // Milliseconds from the start to the first answer; negative when none came.
    double firstAnswerMs()
    {
        const auto started = std::chrono::steady_clock::now();
        program_.start();
        for (;;) {
            const double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
            if (answers(port_))
                return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - started).count();
            if (ms > kGiveUpMs || program_.state() == QProcess::NotRunning)
                return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
    }

private:
    QTemporaryDir folder_;
    QProcess program_;
    int port_ = 0;
};

void reportStarts(benchmark::State& state, std::vector<double> ms)
{
    std::sort(ms.begin(), ms.end());
    state.counters["median_ms"] = ms[ms.size() / 2];
    state.counters["max_ms"] = ms.back();
    state.counters["over_400ms"] = double(std::count_if(ms.begin(), ms.end(), [](double m) { return m > 400; }));
}

// keep: every start finds the cache an earlier start of the program filled.
void firstApiAnswer(benchmark::State& state, bool keep)
{
    if (qEnvironmentVariableIsEmpty("DISPLAY")) {
        state.SkipWithError("needs a display (xvfb-run)");
        return;
    }
    QTemporaryDir kept;
    if (keep) {
        Start priming(kept.path());
        if (priming.firstAnswerMs() < 0) {
            state.SkipWithError("the program did not answer");
            return;
        }
    }
    std::vector<double> ms;
    for (auto _ : state) {
        QTemporaryDir fresh;
        Start start(keep ? kept.path() : fresh.path());
        const double answered = start.firstAnswerMs();
        if (answered < 0) {
            state.SkipWithError("the program did not answer");
            return;
        }
        ms.push_back(answered);
        state.SetIterationTime(answered / 1000.0);
    }
    reportStarts(state, ms);
}

void BM_FirstApiAnswer_EmptyShaderCache(benchmark::State& state) { firstApiAnswer(state, false); }
void BM_FirstApiAnswer_FilledShaderCache(benchmark::State& state) { firstApiAnswer(state, true); }

}  // namespace

BENCHMARK(BM_FirstApiAnswer_EmptyShaderCache)->Iterations(kvn::bench::smokeOr(kStarts, 1))->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstApiAnswer_FilledShaderCache)->Iterations(kvn::bench::smokeOr(kStarts, 1))->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) { return kvn::bench::runCoreBenchmarks(argc, argv); }
