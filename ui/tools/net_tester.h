#pragma once
// The network test engine: latency, download and upload against a
// speed-test service or a server that answers "/__down" and "/__up". One
// process-wide engine on the GUI thread; its transfers are asynchronous
// and running streams are not touched.
#include "ui/tools/net_probes.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

class QJsonDocument;
class QNetworkAccessManager;
class QNetworkReply;

namespace kvn {

struct BoundedAnswer;

class Store;

// A finished run. -1: not measured; an empty error: the run succeeded;
// `at` 0: no run has finished yet.
struct NetResult {
    double pingMs = -1;
    double downMbps = -1;
    double upMbps = -1;
    QString error;
    std::int64_t at = 0;
};

// The provider word, also the default of `netTestServer`.
inline constexpr char kYandexServer[] = "Yandex";

// The built-in service addresses; while the test harness runs, the JSON
// file named by KVN_NETTEST_ENDPOINTS ({"probes": url, "cloudflare": url})
// replaces them (no file: no addresses, so a test never reaches out).
QString cloudflareServer();
QString probeListUrl();

// The setting's text as a server: "Yandex", the Cloudflare address, or an
// address with a scheme ("https://" when none) and no trailing "/".
QString normalizeServer(const QString& setting);
// The other built-in provider; empty for a custom server.
QString fallbackServer(const QString& server);
// "Yandex (Internetometer)", else the address's host.
QString serverLabel(const QString& server);
// "latency 12 ms · download 94.1 Mbps · upload 20.3 Mbps" or the error.
QString resultSummary(const NetResult& result);
// The largest videoKbps + audioKbps of all streaming profiles, 0 for none.
int streamKbps(const Store& store);
// Mbps for `bytes` over `elapsedSeconds` (at least 0.2 s counted).
double transferMbps(std::int64_t bytes, double elapsedSeconds);

class Tester : public QObject {
    Q_OBJECT
public:
    static Tester& instance();
    // The store whose `netTestServer` a run reads; set by the module.
    void setStore(const Store* store) { store_ = store; }

    // A full run (latency, download, upload) or an upload-only one; ignored
    // while a run is going.
    void start(bool full);

    bool running() const { return running_; }
    const QString& progressText() const { return progressText_; }
    const NetResult& last() const { return last_; }
    const QString& testedWith() const { return testedWith_; }

    // Transfer lengths of a run in ms; tests shorten them.
    struct Durations {
        int full = 8000;
        int monitor = 4000;
    };
    void setDurations(Durations durations) { durations_ = durations; }

Q_SIGNALS:
    void progress();
    void finished();

private:
    Tester();
    struct Transfer;

    void run();
    void readProbes(const BoundedAnswer& answer);
    void ping();
    void download();
    void upload();
    void transfer(bool upload, int connections, int durationMs, std::function<void(double)> done);
    void startRequest(const std::shared_ptr<Transfer>& transfer);
    void fail(const QString& text);
    void finish();
    void setProgress(const QString& text);

    const Store* store_ = nullptr;
    QNetworkAccessManager* network_ = nullptr;
    Durations durations_;

    QString server_;
    QString testedWith_;
    QString fallbackNote_;
    QString firstFailure_;  // "<label> did not answer (<text>)", for the error after a fallback
    QString latencyUrl_, downloadUrl_, uploadUrl_;
    bool fellBack_ = false;
    bool running_ = false;
    double latencyMs_ = -1;
    double downloadMbps_ = -1;
    double uploadMbps_ = -1;
    QString error_;
    std::int64_t startedAt_ = 0;
    bool full_ = true;
    NetResult last_;
    QString progressText_;
    std::vector<double> latencySamples_;
};

}  // namespace kvn
