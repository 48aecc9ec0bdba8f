// The web route "asrun": an export document by the path's last segment, or
// the newest 1000 events as a JSON list; and the marker banner the Output
// monitor paints.
#include "model/json.h"
#include "production/insight/asrun_exports.h"
#include "production/insight/asrun_log.h"
#include "production/insight/insight.h"

#include <QDateTime>
#include <QFontMetrics>
#include <QPainter>
#include <QPainterPath>

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace kvn::insight {

namespace {

constexpr std::size_t kListedEvents = 1000;

// A negative duration means there is none and becomes JSON null; others are rounded to whole
// milliseconds, so 1499.6 is sent as 1500.
Json eventObject(const asrun::Timecoder& tc, const asrun::Event& e, double duration)
{
    return Json{
        {"id", e.id},
        {"time", QDateTime::fromMSecsSinceEpoch(qint64(e.time))
                     .toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"))
                     .toStdString()},
        {"timecode", tc.event(e)},
        {"kind", asrun::kindName(int(e.kind))},
        {"event", e.event},
        {"input", e.inputNumber},
        {"title", e.inputTitle},
        {"details", e.details},
        {"effect", e.effect},
        {"transitionMs", e.transitionMs},
        {"durationMs", duration < 0 ? Json(nullptr) : Json(std::round(duration))},
        {"recording", e.recording},
    };
}

}  // namespace

// Answers with an export document when the path names one and with the JSON list otherwise, so an
// unknown name gets the list and not an error. A missing or unrecognised range means the last
// recording.
HttpReply asRunRoute(const asrun::Log& log, const HttpRequest& request)
{
    HttpReply reply;
    const auto range = request.query.find("range");
    const asrun::RangeKind kind = asrun::parseRange(range == request.query.end() ? std::string() : range->second,
                                                    asrun::RangeKind::LastRecording);
    std::string path = request.path;
    // Without this, a trailing slash would leave an empty last segment and hide the export's name.
    while (!path.empty() && path.back() == '/')
        path.pop_back();
    // "/asrun" is six characters long, so a path up to that length names no export, while
    // "/asrun/csv" gives "csv".
    const std::string name = path.size() <= 6 ? std::string() : path.substr(path.rfind('/') + 1);
    if (const ExportKind* row = findExportKind(name, false)) {
        reply.contentType = std::string(row->contentType);
        reply.body = produce(log, *row, kind);
        return reply;
    }
    // Parallel to the events, so the loop below uses one index for both.
    const std::vector<double> durations = log.durations();
    const auto& events = log.events();
    const asrun::Timecoder tc = log.timecoder();
    Json list = Json::array();
    // With 2500 events the list starts at index 1500. The size is compared first because the
    // subtraction is unsigned and would wrap around for a shorter log.
    for (std::size_t i = events.size() > kListedEvents ? events.size() - kListedEvents : 0; i < events.size(); ++i)
        list.push_back(eventObject(tc, events[i], durations[i]));
    // Titles and details come from outside: bad UTF-8 becomes U+FFFD, never an error.
    reply.body = dumpJson(list);
    return reply;
}

// Draws the current marker's text in a rounded box near the top of the picture, on the output
// monitor only; an empty marker draws nothing.
void paintMarkerOverlay(const asrun::Log& log, QPainter& painter, const QRectF& rect, bool isOutput)
{
    if (!isOutput)
        return;
    const std::string marker = log.currentMarker();
    if (marker.empty())
        return;
    QFont font = painter.font();
    // Text size follows the monitor's height within 12 to 28 pixels: a height of 280 gives 20,
    // 1080 gives 77 and is cut to 28.
    const int pixels = std::clamp(int(rect.height()) / 14, 12, 28);
    font.setPixelSize(pixels);
    font.setWeight(QFont::Weight(700));
    const QString text = QStringLiteral("◆ ") + QString::fromStdString(marker);
    // The extra two text heights leave one of padding at either end.
    const int width = QFontMetrics(font).horizontalAdvance(text) + 2 * pixels;
    const int height = 2 * pixels;
    const QRectF box(int(rect.center().x()) - width / 2, rect.top() + int(rect.height()) / 12, width, height);
    painter.setRenderHint(QPainter::Antialiasing, true);
    QPainterPath path;
    // The corner radius is half the box's height, which makes the ends half circles.
    path.addRoundedRect(box, pixels, pixels);
    painter.fillPath(path, QColor(10, 15, 20, 220));
    painter.setPen(QPen(QColor(QStringLiteral("#F2C230")), 2, Qt::SolidLine));
    painter.drawPath(path);
    painter.setFont(font);
    painter.drawText(box, Qt::AlignCenter, text);
}

}  // namespace kvn::insight
