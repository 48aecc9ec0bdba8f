// The test hook "meetings.media" (harness only: the test harness alone
// calls test hooks). Its text is a JSON object with "op":
//   {"op":"listen","port":P,"payloads":{"96":"vp8",...},"rtx":{"97":96}}
//       binds 127.0.0.1:P; each new SSRC gets a configured video receiver
//       whose RTCP goes back to the stream's sender (at most 16 streams)
//   {"op":"png","path":F[,"ssrc":S]}  the newest picture shown (of S)
//   {"op":"stats"}  {"video":[{"ssrc", the receiver's statistics, "nacked"}]}
//   {"op":"close"}
// Each answers "" or an error text, "stats" its document.
#include "app/test_hooks.h"
#include "meetings/media/probe_files.h"
#include "meetings/media/probe_listener.h"
#include "meetings/media/recv_feedback.h"
#include "meetings/media/video_receiver.h"
#include "model/json.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <memory>
#include <mutex>

namespace kvn::telemost {
namespace {

// Runs one JSON command a call and keeps at most one listener between calls. Errors travel back as
// the returned text, and an empty text means success.
class MediaProbe {
public:
    std::string handle(const std::string& argument)
    {
        Json request;
        try {
            // Malformed text makes the parser throw; the catch turns that into an ordinary error
            // answer.
            request = parseJson(argument);
        } catch (const std::exception&) {
            return "meetings.media takes a JSON object";
        }
        if (!request.is_object() || !request.contains("op") || !request["op"].is_string())
            return "meetings.media takes a JSON object with \"op\"";
        const std::string op = request["op"].get<std::string>();
        // Held for the whole command, so a "close" on another thread cannot destroy the listener
        // while "png" or "stats" is using it.
        std::lock_guard lock(mutex_);
        if (op == "listen")
            return listen(request);
        if (op == "png")
            return png(request);
        if (op == "stats")
            return stats();
        if (op == "close") {
            listener_.reset();
            return "";
        }
        return "meetings.media knows listen, png, stats and close";
    }

private:
    std::string listen(const Json& request)
    {
        if (!request.contains("port") || !request["port"].is_number_integer())
            return "listen needs a port";
        const int port = request["port"].get<int>();
        if (port < 1 || port > 65535)
            return "listen needs a port from 1 to 65535";
        PayloadMap payloads;
        // JSON keys are strings, so the payload type is converted: "96":"vp8" becomes codecs[96] =
        // "vp8". Entries whose value is not a string are skipped.
        if (request.contains("payloads") && request["payloads"].is_object())
            for (const auto& [type, codec] : request["payloads"].items())
                if (codec.is_string())
                    payloads.codecs[std::atoi(type.c_str())] = codec.get<std::string>();
        // "97":96 becomes rtx[97] = 96, which says that retransmissions of type 96 arrive as type
        // 97.
        if (request.contains("rtx") && request["rtx"].is_object())
            for (const auto& [type, associated] : request["rtx"].items())
                if (associated.is_number_integer())
                    payloads.rtx[std::atoi(type.c_str())] = associated.get<int>();
        if (payloads.codecs.empty())
            return "listen needs payloads";
        // Dropped only after the request has passed its checks, so a malformed one leaves the
        // running listener alone. It goes before the new one starts because both may want the same
        // port; if the start then fails, nothing is listening.
        listener_.reset();
        auto listener = std::make_unique<ProbeListener>();
        std::string error;
        if (!listener->start(port, std::move(payloads), error))
            return error;
        listener_ = std::move(listener);
        return "";
    }

    std::string png(const Json& request)
    {
        if (!request.contains("path") || !request["path"].is_string())
            return "png needs a path";
        if (!listener_)
            return "nothing is listening";
        // A missing ssrc, or one that is not an unsigned integer, is passed on as 0, meaning no
        // particular stream.
        const uint32_t ssrc = request.contains("ssrc") && request["ssrc"].is_number_unsigned()
                                  ? request["ssrc"].get<uint32_t>()
                                  : 0;
        // The frame belongs to this method from here on and is freed below whether or not the file
        // could be written.
        AVFrame* picture = listener_->newestPicture(ssrc);
        if (!picture)
            return "no picture shown yet";
        // Starts empty and is returned as it is, so the answer is "" unless savePng puts a text in
        // it.
        std::string error;
        savePng(*picture, request["path"].get<std::string>(), error);
        av_frame_free(&picture);
        return error;
    }

    std::string stats() const
    {
        Json video = Json::array();
        // With no listener the answer is still a valid document, with an empty "video" array.
        if (listener_) {
            for (const ProbeListener::Stream& stream : listener_->streams()) {
                const VideoReceiver::Stats s = stream.receiver->stats();
                // May be null, in which case "nacked" is 0. That figure comes from the feedback
                // object, while "nacks" comes from the receiver's own statistics.
                const std::shared_ptr<RecvFeedback> feedback = stream.receiver->feedback();
                video.push_back({{"ssrc", stream.ssrc},     {"packets", s.packets},   {"frames", s.frames},
                                 {"shown", s.shown},        {"damaged", s.damaged},   {"plis", s.plis},
                                 {"nacks", s.nacks},        {"recovered", s.recovered}, {"rtx", s.rtx},
                                 {"bytes", s.bytes},        {"width", s.width},       {"height", s.height},
                                 {"codec", s.codec},        {"nacked", feedback ? feedback->nacked() : 0}});
            }
        }
        return dumpJson(Json{{"video", video}});
    }

    std::mutex mutex_;
    std::unique_ptr<ProbeListener> listener_;
};

// The initializer registers the hook during static initialization; the variable itself is not
// read.
[[maybe_unused]] const bool registered = registerTestHook("meetings.media", [](const std::string& argument) {
    // Made at the first call and kept until the program ends, which lets a later "png" or "stats"
    // find the listener an earlier "listen" started.
    static MediaProbe probe;
    return probe.handle(argument);
});

}  // namespace
}  // namespace kvn::telemost
