/*
 * Turns the outputs service's JSON into plain records. The service is found by its object name and
 * called through Qt's meta-object system, so this code does not link to its class. The parser
 * reads each field by key and puts a default where one is missing or has the wrong type, and
 * targets pass through the redaction before they are stored.
 */
#include "ui/tools/output_stats.h"

#include "model/json.h"
#include "sources/url_redaction.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <nlohmann/json.hpp>

namespace kvn {

namespace {

QString text(const Json& object, const char* key)
{
    // A key that is missing or holds another type gives an empty string; get() on the wrong type
    // would throw.
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? QString::fromStdString(it->get<std::string>()) : QString();
}

double number(const Json& object, const char* key, double fallback)
{
    // The type check lets the caller choose what "unknown" looks like: 0 for counters, -1 for the
    // sink's values.
    const auto it = object.find(key);
    return it != object.end() && it->is_number() ? it->get<double>() : fallback;
}

// A target as it may be shown: its secrets masked where they stand.
QString masked(const QString& target)
{
    return QString::fromStdString(redactUrl(target.toStdString()));
}

}  // namespace

std::vector<OutputStat> parseOutputStats(const QString& json)
{
    std::vector<OutputStat> stats;
    Json doc;
    try {
        doc = parseJson(json.toStdString());
    } catch (const std::exception&) {
        // Text that is not JSON ends here as an empty list, so callers need no exception handling.
        return stats;
    }
    if (!doc.is_array())
        return stats;
    for (const Json& element : doc) {
        // Other elements are passed over without losing the rest: [1, {...}] gives one record.
        if (!element.is_object())
            continue;
        OutputStat stat;
        stat.kind = text(element, "kind");
        stat.name = text(element, "name");
        stat.target = masked(text(element, "target"));
        stat.source = text(element, "source");
        stat.audio = text(element, "audio");
        stat.resolution = text(element, "resolution");
        stat.codec = text(element, "codec");
        stat.encoder = text(element, "encoder");
        stat.durationMs = number(element, "durationMs", 0);
        stat.kbps = number(element, "kbps", 0);
        stat.bytes = number(element, "bytes", 0);
        stat.fps = number(element, "fps", 0);
        stat.dropped = std::int64_t(number(element, "dropped", 0));
        const auto sinks = element.find("sinks");
        // front() needs a non-empty array, so the checks must stay in this order.
        if (sinks != element.end() && sinks->is_array() && !sinks->empty() && sinks->front().is_object()) {
            const Json& sink = sinks->front();
            stat.hasSink = true;
            stat.sinkTarget = masked(text(sink, "target"));
            stat.lossPct = number(sink, "lossPct", -1);
            stat.rttMs = number(sink, "rttMs", -1);
        }
        stats.push_back(std::move(stat));
    }
    return stats;
}

std::vector<OutputStat> fetchOutputStats()
{
    QCoreApplication* app = QCoreApplication::instance();
    // Looked up on each call, so a service created later or already gone is handled.
    QObject* outputs = app ? app->findChild<QObject*>(QStringLiteral("kvn.outputs")) : nullptr;
    QString json;
    // A direct call fills `json` before it returns, which requires the service to live in this
    // thread. A missing method returns false and gives an empty list.
    if (!outputs || !QMetaObject::invokeMethod(outputs, "statsJson", Qt::DirectConnection, Q_RETURN_ARG(QString, json)))
        return {};
    return parseOutputStats(json);
}

}  // namespace kvn
