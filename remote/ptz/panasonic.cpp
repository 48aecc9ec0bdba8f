// Panasonic AW commands over HTTP GET "/cgi-bin/aw_ptz". One request is in
// flight per camera, so a stop never overtakes its move and a camera that
// does not answer holds one request, not a pile: waiting moves collapse to
// the latest, tally and memory commands keep their place, and a request
// that gets no whole answer in 2 s, or a longer one than a camera gives,
// ends with a warning.
#include "remote/ptz/ptz.h"

#include "app/bounded_reply.h"
#include "app/log.h"
#include "model/api_error.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>

namespace kvn {
namespace {

constexpr int kRequestTimeoutMs = 2000;
// A camera answers "p1" or an error code: a few bytes.
constexpr qint64 kMaxAnswerBytes = 64 * 1024;
// Commands past this many waiting for one camera are dropped.
constexpr std::size_t kMaxWaiting = 16;

struct PanasonicMove {
    std::string_view name;
    int pan;  // -1, 0, 1: 50 - s, 50, 50 + s
    int tilt;
};
constexpr PanasonicMove kPanasonicMoves[] = {
    {"PTZMoveLeft", -1, 0},    {"PTZMoveRight", 1, 0},     {"PTZMoveUp", 0, 1},
    {"PTZMoveDown", 0, -1},    {"PTZMoveUpLeft", -1, 1},   {"PTZMoveUpRight", 1, 1},
    {"PTZMoveDownLeft", -1, -1}, {"PTZMoveDownRight", 1, -1}, {"PTZMoveStop", 0, 0},
};

struct PanasonicDrive {
    std::string_view name;
    std::string_view prefix;
    int direction;
};
constexpr PanasonicDrive kPanasonicDrives[] = {
    {"PTZZoomIn", "#Z", 1},  {"PTZZoomOut", "#Z", -1},  {"PTZZoomStop", "#Z", 0},
    {"PTZFocusFar", "#F", 1}, {"PTZFocusNear", "#F", -1}, {"PTZFocusStop", "#F", 0},
};

struct PanasonicFixed {
    std::string_view name;
    std::string_view command;
};
constexpr PanasonicFixed kPanasonicFixed[] = {
    {"PTZHome", "#APC80008000"}, {"PTZFocusAuto", "#D11"}, {"PTZFocusManual", "#D10"},
    {"PTZTallyOn", "#DA1"},      {"PTZTallyOff", "#DA0"},
};

std::string twoDigits(int n)
{
    const std::string text = std::to_string(n);
    return text.size() < 2 ? "0" + text : text;
}

int panasonicSpeed(double speed)
{
    const double s = std::isfinite(speed) ? std::clamp(std::round(49 * speed), 1.0, 49.0) : 25;
    return int(s);
}

// What a waiting command collapses with: the latest pan/tilt, zoom, focus
// or focus-mode command of a camera is the one that counts. Tally and
// memory commands (empty) are each kept.
std::string collapseGroup(std::string_view command)
{
    if (command.starts_with("#DA") || command.starts_with("#R") || command.starts_with("#M"))
        return {};
    for (const std::string_view group : {"#PTS", "#APC", "#Z", "#F", "#D1"})
        if (command.starts_with(group))
            return std::string(group);
    return {};
}

struct Waiting {
    QUrl url;
    std::string group;
};

class PanasonicSender {
public:
    void send(const QString& camera, QUrl url, const std::string& group)
    {
        Camera& c = cameras_[camera];
        if (!c.busy) {
            start(camera, c, url);
            return;
        }
        if (!group.empty())
            for (Waiting& waiting : c.waiting)
                if (waiting.group == group) {
                    waiting.url = std::move(url);  // a newer move replaces the one not sent yet
                    return;
                }
        if (c.waiting.size() >= kMaxWaiting) {
            logWarning(QStringLiteral("PTZ (Panasonic): %1 does not answer; command dropped").arg(camera));
            return;
        }
        c.waiting.push_back({std::move(url), group});
    }

private:
    struct Camera {
        bool busy = false;
        std::deque<Waiting> waiting;
    };

    QNetworkAccessManager& manager()
    {
        if (!manager_)
            manager_ = new QNetworkAccessManager(QCoreApplication::instance());
        return *manager_;
    }

    void start(const QString& camera, Camera& c, const QUrl& url)
    {
        c.busy = true;
        QNetworkRequest request(url);
        request.setTransferTimeout(kRequestTimeoutMs);
        // The body is never used: read and dropped, and cut off past a few
        // KB or 2 s, so that an endless answer costs nothing.
        boundReply(manager().get(request), {.maxBytes = kMaxAnswerBytes, .deadlineMs = kRequestTimeoutMs, .keepBody = false},
                   [this, camera](const BoundedAnswer& answer) {
                       if (!answer.error.isEmpty())
                           logWarning(QStringLiteral("PTZ (Panasonic): %1: %2").arg(camera, answer.error));
                       finished(camera);
                   });
    }

    void finished(const QString& camera)
    {
        Camera& c = cameras_[camera];
        c.busy = false;
        if (c.waiting.empty())
            return;
        const QUrl next = c.waiting.front().url;
        c.waiting.pop_front();
        start(camera, c, next);
    }

    QNetworkAccessManager* manager_ = nullptr;
    std::map<QString, Camera> cameras_;
};

PanasonicSender& panasonicSender()
{
    static PanasonicSender instance;
    return instance;
}

}  // namespace

std::optional<std::string> panasonicCommandText(std::string_view name, double speed, int preset)
{
    const int s = panasonicSpeed(speed);
    for (const PanasonicMove& move : kPanasonicMoves)
        if (move.name == name)
            return "#PTS" + twoDigits(50 + move.pan * s) + twoDigits(50 + move.tilt * s);
    for (const PanasonicDrive& drive : kPanasonicDrives)
        if (drive.name == name)
            return std::string(drive.prefix) + twoDigits(50 + drive.direction * s);
    for (const PanasonicFixed& fixed : kPanasonicFixed)
        if (fixed.name == name)
            return std::string(fixed.command);
    if ((name == "PTZMemoryRecall" || name == "PTZMemorySet") && preset >= 0)
        return (name == "PTZMemoryRecall" ? "#R" : "#M") + twoDigits(preset % 100);
    return std::nullopt;
}

bool panasonicCommand(const PtzTarget& target, const std::string& name, double speed, int preset)
{
    const std::optional<std::string> command = panasonicCommandText(name, speed, preset);
    if (!command)
        return false;
    QUrl url;
    url.setScheme(QStringLiteral("http"));
    url.setHost(QString::fromStdString(target.host), QUrl::StrictMode);
    if (url.host().isEmpty() || !url.isValid() || target.port < 1 || target.port > 65535)
        throw ApiError("PTZ: unknown camera address " + target.host);
    url.setPort(target.port);
    url.setPath(QStringLiteral("/cgi-bin/aw_ptz"));
    // "#" travels as %23.
    const QByteArray encoded = QUrl::toPercentEncoding(QString::fromStdString(*command));
    url.setQuery(QStringLiteral("cmd=%1&res=1").arg(QString::fromLatin1(encoded)), QUrl::StrictMode);
    panasonicSender().send(url.authority(), url, collapseGroup(*command));
    return true;
}

}  // namespace kvn
