// The test hook "telemost.session" (harness only: the test harness alone
// calls test hooks): one Goloom of its own, driven without the module.
// Its text is a JSON object:
//   {"join": link or number, "name", "publish", "endpoints"} normalises the
//       link, asks for the conference connection and joins with what it
//       gives ("endpoints" {"origin","hosts","api","stunProbe"} replaces the
//       service's table for this and later joins)
//   {"want": {streamKey: [width, height]}}   the streams wanted
//   {"colour": "#RRGGBB"}   the picture pushed while publishing
//   {"sending": {"video": b, "audio": b}}    what is sent
//   {"status": 1}  {"state","detail","error","waiting","participants",
//       "media" (the session's statistics),"pictures" {streamKey: {"count",
//       "colour"}},"sound" {"blocks","hz"}}
//   {"leave": 1}
// While publishing it pushes a solid picture of the colour at 30 a second
// and a 1 kHz tone in 10 ms blocks.
#include "app/test_hooks.h"
#include "meetings/common/probe_request.h"
#include "meetings/media/video_encoder.h"
#include "meetings/telemost/conference.h"
#include "meetings/telemost/endpoints.h"
#include "meetings/telemost/goloom.h"
#include "meetings/telemost/meeting_link.h"
#include "model/json.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <nlohmann/json.hpp>

extern "C" {
#include <libavutil/frame.h>
#include <libavutil/pixfmt.h>
}

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

namespace kvn::telemost {
namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 360;

using meeting::requestFlag;
using meeting::requestText;

// Clamps before rounding, so that the cast to a byte cannot wrap: -3 gives 0 and 300 gives 255.
uint8_t level(double v) { return uint8_t(std::lround(std::clamp(v, 0.0, 255.0))); }

// One colour in NV12, BT.601 limited range.
Nv12Picture solid(uint32_t rgb, int64_t timestampUs)
{
    const double r = rgb >> 16 & 0xFF, g = rgb >> 8 & 0xFF, b = rgb & 0xFF;
    // The three luma weights add up to 219 and each chroma row adds up to 0, so greys keep neutral
    // chroma: 0x808080 gives y = 16 + 219 * 128 / 255, rounded to 126, with cb and cr at 128.
    const uint8_t y = level(16 + (65.481 * r + 128.553 * g + 24.966 * b) / 255);
    const uint8_t cb = level(128 + (-37.797 * r - 74.203 * g + 112.0 * b) / 255);
    const uint8_t cr = level(128 + (112.0 * r - 93.786 * g - 18.214 * b) / 255);
    return flatNv12(kWidth, kHeight, y, cb, cr, timestampUs);
}

// The centre pixel of a decoded picture as "#RRGGBB" (BT.601 limited range).
std::string centreColour(const AVFrame* frame)
{
    const int x = frame->width / 2, y = frame->height / 2;
    double luma = 0, cb = 128, cr = 128;
    if (frame->format == AV_PIX_FMT_YUV420P || frame->format == AV_PIX_FMT_YUVJ420P) {
        luma = frame->data[0][y * frame->linesize[0] + x];
        // Chroma has half the size both ways, so row and column are halved; linesize is used
        // because rows may be padded beyond the width.
        cb = frame->data[1][y / 2 * frame->linesize[1] + x / 2];
        cr = frame->data[2][y / 2 * frame->linesize[2] + x / 2];
    } else if (frame->format == AV_PIX_FMT_NV12) {
        luma = frame->data[0][y * frame->linesize[0] + x];
        // Cb and Cr alternate in one plane, so the column is rounded down to the start of its
        // pair: x = 321 reads Cb at 320 and Cr at 321.
        cb = frame->data[1][y / 2 * frame->linesize[1] + x / 2 * 2];
        cr = frame->data[1][y / 2 * frame->linesize[1] + x / 2 * 2 + 1];
    } else {
        // A picture in another format still counts in onVideo, but with "?" for its colour.
        return "?";
    }
    // Stretches the 219 luma steps back to 255: luma 126 with neutral chroma gives about 128.1 in
    // each channel, hence "#808080".
    const double c = 255.0 / 219 * (luma - 16), d = cb - 128, e = cr - 128;
    const double r = c + 255.0 / 224 * 1.402 * e;
    const double g = c - 255.0 / 224 * (1.772 * 0.114 / 0.587) * d - 255.0 / 224 * (1.402 * 0.299 / 0.587) * e;
    const double b = c + 255.0 / 224 * 1.772 * d;
    // Room for "#", six digits and the end mark; level returns a byte, so each channel prints as
    // exactly two digits.
    char out[8];
    std::snprintf(out, sizeof out, "#%02X%02X%02X", level(r), level(g), level(b));
    return out;
}

// Keeps one session across requests. The session's callbacks and a feeder thread fill in figures
// that status reads later; mutex_ covers the picture and sound figures, feedMutex_ the feeder's
// stop flag.
class SessionProbe {
public:
    // Endpoints and colour are applied first and may come with another request. Of join, want,
    // sending, status and leave only the first present, in that order, is carried out. The answer
    // is "" on success, JSON for status, otherwise an error text.
    std::string handle(const std::string& argument)
    {
        Json request;
        if (std::string error = meeting::readProbeRequest("telemost.session", argument, request); !error.empty())
            return error;
        ensure();
        if (request.contains("endpoints"))
            setEndpoints(request["endpoints"]);
        if (request.contains("colour")) {
            bool ok = false;
            const QString hex = QString::fromStdString(requestText(request, "colour"));
            const uint32_t rgb = hex.mid(1).toUInt(&ok, 16);
            // The length check refuses short forms such as "#FFF", which would parse as a number.
            // On an error the previous colour stays.
            if (hex.size() != 7 || !hex.startsWith(QLatin1Char('#')) || !ok)
                return "colour takes \"#RRGGBB\"";
            colour_ = rgb;
        }
        if (request.contains("join"))
            return join(request);
        if (request.contains("want"))
            return want(request["want"]);
        if (request.contains("sending")) {
            const Json& s = request["sending"];
            session_->setSending(requestFlag(s, "video", true), requestFlag(s, "audio", true));
            return "";
        }
        if (request.contains("status"))
            return dumpJson(status());
        if (request.contains("leave")) {
            // Raising the number makes the reply to a join still under way count as outdated, so
            // it cannot join after the leave.
            ++attempt_;
            stopFeeding();
            session_->leave();
            return "";
        }
        return request.contains("colour") || request.contains("endpoints") ? "" : "telemost.session: nothing to do";
    }

private:
    // Creates the network manager and the session on the first request and does nothing later.
    void ensure()
    {
        if (session_)
            return;
        network_ = std::make_unique<QNetworkAccessManager>();
        context_ = std::make_unique<QObject>();
        Goloom::Callbacks callbacks;
        callbacks.onState = [this](const std::string& state, const std::string& detail) {
            // When the session closes, the reason is kept for status and the feeder is stopped;
            // other states are not recorded here.
            if (state == "closed") {
                detail_ = detail;
                stopFeeding();
            }
        };
        callbacks.onVideo = [this](const std::string& id, bool share, AVFrame* frame) {
            // The colour is worked out before locking, and only the text is kept, not the frame.
            const std::string colour = centreColour(frame);
            std::lock_guard lock(mutex_);
            // A participant's screen share is counted apart from the camera, under the id with
            // "#share" added.
            Picture& picture = pictures_[share ? id + "#share" : id];
            ++picture.count;
            picture.colour = colour;
        };
        callbacks.onAudio = [this](const float* samples, size_t frames) {
            std::lock_guard lock(mutex_);
            ++blocks_;
            // Counts the steps from non-positive to positive in the first channel of interleaved
            // stereo, one for each period of a tone. lastPositive_ carries over between blocks, so
            // a crossing on a block's edge is counted once.
            for (size_t i = 0; i < frames; ++i) {
                const bool positive = samples[2 * i] > 0;
                if (positive && !lastPositive_)
                    ++crossings_;
                lastPositive_ = positive;
            }
            soundFrames_ += int64_t(frames);
        };
        session_ = std::make_unique<Goloom>(std::move(callbacks), nullptr);
        session_->setEndpoints(endpoints_);
        // Takes everything down while the application object still exists, as the probe itself is
        // static and lives longer. The feeder goes first because it pushes into session_.
        QObject::connect(QCoreApplication::instance(), &QCoreApplication::aboutToQuit, QCoreApplication::instance(), [this] {
            stopFeeding();
            session_.reset();
            context_.reset();
            network_.reset();
        });
    }

    // Replaces only the members given, and they stay for later joins. A "hosts" array replaces the
    // whole list, and entries that are not text are skipped.
    void setEndpoints(const Json& table)
    {
        if (!table.is_object())
            return;
        if (table.contains("origin"))
            endpoints_.origin = QString::fromStdString(requestText(table, "origin"));
        if (table.contains("api"))
            endpoints_.api = QString::fromStdString(requestText(table, "api"));
        if (table.contains("stunProbe"))
            endpoints_.stunProbe = QString::fromStdString(requestText(table, "stunProbe"));
        if (table.contains("hosts") && table["hosts"].is_array()) {
            endpoints_.hosts.clear();
            for (const Json& host : table["hosts"])
                if (host.is_string())
                    endpoints_.hosts << QString::fromStdString(host.get<std::string>());
        }
        session_->setEndpoints(endpoints_);
    }

    std::string join(const Json& request)
    {
        // Each join takes a new number, which the callback below compares with the current one, so
        // the reply to an earlier join or one followed by a leave is ignored.
        const uint64_t attempt = ++attempt_;
        error_.clear();
        detail_.clear();
        waiting_ = false;
        const std::string name = requestText(request, "name");
        const bool publish = requestFlag(request, "publish", false);
        const Json& given = request["join"];
        // A meeting given as a JSON number is written out as its digits, so 1234567890 works like
        // "1234567890".
        const QString typed = given.is_string() ? QString::fromStdString(given.get<std::string>())
                                                : QString::fromStdString(given.dump());
        const QString link = normalizeLink(typed, endpoints_);
        if (link.isEmpty())
            return "not a Telemost link: " + typed.toStdString();
        // The answer "" means only that the request was made. An error handed to the callback is
        // kept in error_ and shows up in status.
        requestConnection(
            *network_, link, QString::fromStdString(name), context_.get(),
            [this, attempt, name, publish](const JoinInfo& info, const QString& error, bool waiting) {
                if (attempt != attempt_)
                    return;
                waiting_ = waiting;
                if (!error.isEmpty()) {
                    error_ = error.toStdString();
                    return;
                }
                session_->join(info, name, publish, true, true);
                if (publish)
                    startFeeding();
            },
            endpoints_);
        return "";
    }

    // The table is checked in full before the session sees it, so one bad entry leaves the earlier
    // wishes unchanged.
    std::string want(const Json& table)
    {
        if (!table.is_object())
            return "want takes {streamKey: [width, height]}";
        Goloom::Wanted wanted;
        for (auto it = table.begin(); it != table.end(); ++it) {
            if (!it->is_array() || it->size() != 2 || !(*it)[0].is_number_integer() || !(*it)[1].is_number_integer())
                return "want takes {streamKey: [width, height]}";
            wanted[it.key()] = {meeting::intValue((*it)[0], 0), meeting::intValue((*it)[1], 0)};
        }
        session_->setWanted(wanted);
        return "";
    }

    // The lock is held only while the probe's own figures are copied; the session is asked outside
    // it.
    Json status() const
    {
        Json participants = Json::array();
        for (const Goloom::Participant& p : session_->participants())
            participants.push_back({{"id", p.id},
                                    {"name", p.name},
                                    {"sendAudio", p.sendAudio},
                                    {"sendVideo", p.sendVideo},
                                    {"sendSharing", p.sendSharing},
                                    {"networkScore", p.networkScore}});
        Json pictures = Json::object();
        Json sound;
        {
            std::lock_guard lock(mutex_);
            for (const auto& [key, picture] : pictures_)
                pictures[key] = {{"count", picture.count}, {"colour", picture.colour}};
            // Sound is counted at 48000 frames a second: 144000 frames with 3000 crossings are 3
            // seconds at 1000 Hz. Without any sound the result is 0, which avoids dividing by
            // zero.
            const double seconds = double(soundFrames_) / 48000;
            sound = {{"blocks", blocks_}, {"hz", seconds > 0 ? std::lround(double(crossings_) / seconds) : 0}};
        }
        return {{"state", session_->state()}, {"detail", detail_},       {"error", error_},
                {"waiting", waiting_},        {"participants", participants}, {"media", session_->statistics()},
                {"pictures", pictures},       {"sound", sound},           {"bind", session_->bindAddress()}};
    }

    void startFeeding()
    {
        // An earlier feeder has to be joined first, since assigning to a std::thread that is still
        // joinable ends the program. With no feeder running, the flag can then be set without the
        // lock.
        stopFeeding();
        feeding_ = true;
        feeder_ = std::thread([this] { feed(); });
    }

    void stopFeeding()
    {
        {
            // Changing the flag under the lock keeps the feeder from missing the wake-up between
            // its check and its sleep.
            std::lock_guard lock(feedMutex_);
            feeding_ = false;
        }
        feedWake_.notify_all();
        // After the join the feeder no longer touches the session. Repeated calls find nothing to
        // join.
        if (feeder_.joinable())
            feeder_.join();
    }

    // 30 pictures and 100 blocks of 10 ms a second, on their own clock.
    void feed()
    {
        const auto start = std::chrono::steady_clock::now();
        // 480 frames of two channels, which is 10 ms at 48 kHz.
        std::vector<float> block(960);
        int64_t sample = 0, pictures = 0;
        for (int64_t tick = 1;; ++tick) {
            {
                std::unique_lock lock(feedMutex_);
                // Waits for a time counted from the start, not from the last round, so the time
                // spent on the work does not add up to drift. True means a stop was asked for; a
                // timeout gives false and the block is made.
                if (feedWake_.wait_until(lock, start + std::chrono::milliseconds(10 * tick), [this] { return !feeding_; }))
                    return;
            }
            // The sample number runs on across blocks, so the sine has no jump at their edges; one
            // period is 48 samples, ten to a block.
            for (size_t i = 0; i < 480; ++i, ++sample)
                block[2 * i] = block[2 * i + 1] = float(0.25 * std::sin(2 * M_PI * 1000.0 * double(sample) / 48000.0));
            session_->pushAudio(block.data(), 480);
            // The whole-number division spreads 30 pictures over 100 ticks: tick 3 gives 0, tick 4
            // gives 1, tick 7 gives 2 and tick 10 gives 3, so pictures fall at 40, 70 and 100 ms.
            if (tick * 30 / 100 >= pictures + 1) {
                ++pictures;
                const int64_t nowUs = std::chrono::duration_cast<std::chrono::microseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count();
                Nv12Picture picture = solid(colour_.load(), nowUs);
                session_->pushVideo(picture);
            }
        }
    }

    struct Picture {
        int64_t count = 0;
        std::string colour;
    };

    Endpoints endpoints_ = defaultEndpoints();
    std::unique_ptr<QNetworkAccessManager> network_;
    std::unique_ptr<QObject> context_;
    std::unique_ptr<Goloom> session_;
    std::string error_;
    std::string detail_;
    bool waiting_ = false;
    // The number of the latest join or leave.
    uint64_t attempt_ = 0;
    mutable std::mutex mutex_;  // pictures_ and the sound figures
    // The pictures and the sound figures add up over the life of the probe; a new join does not
    // reset them.
    std::map<std::string, Picture> pictures_;
    int64_t blocks_ = 0, crossings_ = 0, soundFrames_ = 0;
    bool lastPositive_ = false;
    // Atomic because a request may change the colour while the feeder reads it; mid grey until one
    // is given.
    std::atomic<uint32_t> colour_{0x808080};
    std::mutex feedMutex_;
    std::condition_variable feedWake_;
    bool feeding_ = false;
    std::thread feeder_;
};

// Built on the first request rather than at registration, which runs during static initialisation.
SessionProbe& probe()
{
    static SessionProbe theProbe;
    return theProbe;
}

// The initialiser is there for its side effect of registering the hook at program start; the value
// itself is not read.
[[maybe_unused]] const bool registered =
    registerTestHook("telemost.session", [](const std::string& argument) { return probe().handle(argument); });

}  // namespace
}  // namespace kvn::telemost
