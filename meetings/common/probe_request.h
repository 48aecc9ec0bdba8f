#pragma once
// The request of a meeting module's test hook ("jitsi.session",
// "telemost.session"): a JSON object, read once for every hook, and its
// members with their fallbacks. GUI thread.
#include "app/test_hooks.h"
#include "model/json.h"

#include <QObject>
#include <functional>
#include <memory>
#include <string>

class QNetworkAccessManager;

namespace kvn::meeting {

// Empty, with `request` filled, when `argument` is a JSON object and the
// application runs; else the hook's error text ("<hook> takes a JSON
// object", "<hook> needs the application").
std::string readProbeRequest(const std::string& hook, const std::string& argument, Json& request);
// A member of another type, or a missing one, gives the fallback.
std::string requestText(const Json& request, const char* key);
bool requestFlag(const Json& request, const char* key, bool fallback);

// What a probe's session object lives with: the network access its
// requests go through and the context their answers come on. open makes
// both (once); before the application object goes, `release` runs (the
// probe drops its session, which leaves its meeting on the way), then both
// are gone.
struct ProbeHome {
    std::unique_ptr<QNetworkAccessManager> network;
    std::unique_ptr<QObject> context;

    ProbeHome();
    ~ProbeHome();
    void open(std::function<void()> release);
};

// Registers `hook` with one Probe of its own (a class with
// `std::string handle(const std::string&)`), made on the hook's first call
// and kept for the rest of the process.
template <class Probe>
bool registerProbe(const std::string& hook)
{
    return registerTestHook(hook, [](const std::string& argument) {
        static Probe probe;
        return probe.handle(argument);
    });
}

}  // namespace kvn::meeting
