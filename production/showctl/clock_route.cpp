// The web route "clock": the browser copy of the studio clock and the state
// document it polls (outputs, the scheduler's next event, the options).
#include "model/production_state.h"
#include "model/settings_ext.h"
#include "model/store.h"
#include "production/showctl/scheduler.h"
#include "production/showctl/showctl.h"

#include <QDateTime>
#include <QFile>
#include <QLocale>

#include <nlohmann/json.hpp>

#include <algorithm>

namespace kvn::showctl {

namespace {

// The page, compiled in from resources/web/clock.html.
const std::string& clockPage()
{
    // The lambda runs once, on the first call, and its result is kept until exit. If the resource
    // can't be opened, the page is the empty text from then on.
    static const std::string page = [] {
        QFile file(QStringLiteral(":/web/clock.html"));
        return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
    }();
    return page;
}

Json nextEventJson(const Store& store, const Scheduler& scheduler, const QDateTime& now)
{
    const SchedNext next = scheduler.nextEvent();
    // The index is tested before it is used on the event list; without a coming event the browser
    // gets null.
    if (next.index < 0 || !next.when.isValid())
        return nullptr;
    const SchedEvent& event = scheduler.data().events[std::size_t(next.index)];
    // An event later today shows its time only, such as "18:30:00". One on another date gets the
    // weekday in front, "Tue 18:30:00", in English whatever the system language.
    const QString at = next.when.date() == now.date()
                           ? next.when.toString(QStringLiteral("HH:mm:ss"))
                           : QLocale(QLocale::English).toString(next.when, QStringLiteral("ddd HH:mm:ss"));
    return Json{{"label", eventLabel(store, event)},
                {"at", next.when.toMSecsSinceEpoch()},
                {"in", now.msecsTo(next.when)},
                {"atText", at.toStdString()},
                {"function", event.function}};
}

}  // namespace

// `scheduler` may be null: "next" is then null and "schedulerEnabled" false, while the other keys
// are filled as usual.
Json clockStateJson(const Store& store, const Scheduler* scheduler)
{
    // Read once, so that "now", "tz" and the countdown "in" of the next event all belong to the
    // same instant.
    const QDateTime now = QDateTime::currentDateTime();
    const OutputsStatus& status = store.state.outputsStatus;
    // One running stream is enough to count as streaming.
    const bool streaming = std::find(status.streaming.begin(), status.streaming.end(), true) != status.streaming.end();
    // A setting that is missing or of another kind becomes an empty object, so "style" is an
    // object in each reply.
    Json style = settingsExt(store, "studioClock");
    if (!style.is_object())
        style = Json::object();
    // Times are milliseconds since the epoch, but "tz" is in seconds east of UTC: 7200 for UTC+2.
    return Json{{"now", now.toMSecsSinceEpoch()},
                {"tz", now.offsetFromUtc()},
                {"recording", status.recording},
                {"recordingStart", status.recordingStart},
                {"streaming", streaming},
                {"streamingStart", status.streamingStart},
                {"onAir", status.recording || streaming},
                {"next", scheduler ? nextEventJson(store, *scheduler, now) : Json(nullptr)},
                {"schedulerEnabled", scheduler && scheduler->data().enabled},
                {"style", std::move(style)}};
}

// An empty sub-path and "index.html" give the page, "state" the document it polls, and other paths
// a 404.
HttpReply clockRoute(const Store& store, const Scheduler* scheduler, const HttpRequest& request)
{
    const std::string sub = routeSubPath(request.path, "/clock");
    if (sub.empty() || sub == "index.html")
        return {.status = 200, .contentType = "text/html; charset=utf-8", .body = clockPage()};
    if (sub == "state")
        return jsonReplyUtf8(clockStateJson(store, scheduler));
    return {.status = 404, .contentType = "text/plain", .body = "Not found"};
}

}  // namespace kvn::showctl
