/*
 * Reads a test hook's JSON argument and keeps the Qt objects a probe's session needs.
 * readProbeRequest comes first and reports a bad argument as text instead of throwing; the member
 * readers then never fail, since a wrong type gives the fallback.
 */
#include "meetings/common/probe_request.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <nlohmann/json.hpp>

namespace kvn::meeting {

ProbeHome::ProbeHome() = default;
ProbeHome::~ProbeHome() = default;

void ProbeHome::open(std::function<void()> release)
{
    network = std::make_unique<QNetworkAccessManager>();
    context = std::make_unique<QObject>();
    // The receiver is the application rather than `context`, which the handler itself destroys.
    QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, QCoreApplication::instance(),
                     [this, release = std::move(release)] {
                         // The session is released while its context and network access still
                         // exist; both go afterwards, before the application object does.
                         release();
                         context.reset();
                         network.reset();
                     });
}

std::string readProbeRequest(const std::string& hook, const std::string& argument, Json& request)
{
    try {
        request = parseJson(argument);
    } catch (const std::exception&) {
        return hook + " takes a JSON object";
    }
    if (!request.is_object())
        return hook + " takes a JSON object";
    if (!QCoreApplication::instance())
        return hook + " needs the application";
    return {};
}

std::string requestText(const Json& request, const char* key)
{
    const auto value = request.find(key);
    return value != request.end() && value->is_string() ? value->get<std::string>() : std::string();
}

bool requestFlag(const Json& request, const char* key, bool fallback)
{
    const auto value = request.find(key);
    // Only a JSON boolean counts: 1 or "true" gives the fallback.
    return value != request.end() && value->is_boolean() ? value->get<bool>() : fallback;
}

}  // namespace kvn::meeting
