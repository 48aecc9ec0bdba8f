// The test hook "meetings.media" (harness only: the test harness alone
// calls test hooks). Its text is a JSON object with "op":
//   {"op":"listen","port":P,"payloads":{"96":"vp8",...},"rtx":{"97":96}}
//       binds 127.0.0.1:P; each new SSRC gets a configured video receiver
//       whose RTCP goes back to the stream's sender (at most 16 streams)
//   {"op":"answer","offer":SDP,"send":"#RRGGBB"}
//       a peer connection of the WebRTC layer answers the offer (the
//       answer is the reply): received sections get receivers (the sound
//       into a playout mixer), the sections it sends a video sender (VP8,
//       else H.264) fed 640x360 of that colour at 30/s and an audio sender
//       fed a 1 kHz sine at 0.25
//   {"op":"sending","video":b,"audio":b}
//   {"op":"png","path":F[,"ssrc":S]}  the newest picture shown (of S)
//   {"op":"wav","path":F}  the mixed sound heard so far
//   {"op":"stats"}  {"video":[{"ssrc", the receiver's statistics, "nacked"}],
//                    "audio":[{"ssrc","packets"}], "send":{the video
//                    sender's statistics, "audioPackets"}}
//   {"op":"close"}
// Each answers "" or an error text, "answer" the SDP, "stats" its document.
#include "app/test_hooks.h"
#include "harness/meetings/probe_files.h"
#include "harness/meetings/probe_listener.h"
#include "harness/meetings/probe_pictures.h"
#include "harness/meetings/probe_session.h"
#include "harness/meetings/probe_stats.h"
#include "meetings/media/video_receiver.h"
#include "model/json.h"

extern "C" {
#include <libavutil/frame.h>
}

#include <memory>
#include <mutex>

namespace kvn::telemost {
namespace {

bool colourOf(const Json& value, uint32_t& rgb)
{
    if (!value.is_string())
        return false;
    const std::string text = value.get<std::string>();
    if (text.size() != 7 || text[0] != '#' || text.find_first_not_of("0123456789abcdefABCDEF", 1) != std::string::npos)
        return false;
    rgb = uint32_t(std::stoul(text.substr(1), nullptr, 16));
    return true;
}

class MediaProbe {
public:
    std::string handle(const std::string& argument)
    {
        Json request;
        try {
            request = parseJson(argument);
        } catch (const std::exception&) {
            return "meetings.media takes a JSON object";
        }
        if (!request.is_object() || !request.contains("op") || !request["op"].is_string())
            return "meetings.media takes a JSON object with \"op\"";
        const std::string op = request["op"].get<std::string>();
        std::lock_guard lock(mutex_);
        if (op == "listen")
            return listen(request);
        if (op == "answer")
            return answer(request);
        if (op == "sending")
            return sending(request);
        if (op == "png")
            return png(request);
        if (op == "wav")
            return wav(request);
        if (op == "stats")
            return stats();
        if (op == "close") {
            listener_.reset();
            session_.reset();
            return "";
        }
        return "meetings.media knows listen, answer, sending, png, wav, stats and close";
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
        if (request.contains("payloads") && request["payloads"].is_object())
            for (const auto& [type, codec] : request["payloads"].items())
                if (codec.is_string())
                    payloads.codecs[std::atoi(type.c_str())] = codec.get<std::string>();
        if (request.contains("rtx") && request["rtx"].is_object())
            for (const auto& [type, associated] : request["rtx"].items())
                if (associated.is_number_integer())
                    payloads.rtx[std::atoi(type.c_str())] = associated.get<int>();
        if (payloads.codecs.empty())
            return "listen needs payloads";
        listener_.reset();
        auto listener = std::make_unique<ProbeListener>(pictures_);
        std::string error;
        if (!listener->start(port, std::move(payloads), error))
            return error;
        listener_ = std::move(listener);
        return "";
    }

    std::string answer(const Json& request)
    {
        uint32_t rgb = 0;
        if (!request.contains("offer") || !request["offer"].is_string())
            return "answer needs an offer";
        if (!request.contains("send") || !colourOf(request["send"], rgb))
            return "answer needs a colour to send (#RRGGBB)";
        session_.reset();
        auto session = std::make_unique<ProbeSession>(pictures_, rgb);
        std::string reply;
        if (!session->answer(request["offer"].get<std::string>(), reply))
            return "the offer was refused: " + reply;
        session_ = std::move(session);
        return reply;
    }

    std::string sending(const Json& request)
    {
        if (!session_)
            return "no answered offer";
        const bool video = !request.contains("video") || request["video"] == true;
        const bool audio = !request.contains("audio") || request["audio"] == true;
        session_->setSending(video, audio);
        return "";
    }

    std::string png(const Json& request)
    {
        if (!request.contains("path") || !request["path"].is_string())
            return "png needs a path";
        if (!listener_ && !session_)
            return "nothing is listening";
        const uint32_t ssrc = request.contains("ssrc") && request["ssrc"].is_number_unsigned()
                                  ? request["ssrc"].get<uint32_t>()
                                  : 0;
        AVFrame* picture = pictures_.newest(ssrc);
        if (!picture)
            return "no picture shown yet";
        std::string error;
        savePng(*picture, request["path"].get<std::string>(), error);
        av_frame_free(&picture);
        return error;
    }

    std::string wav(const Json& request)
    {
        if (!request.contains("path") || !request["path"].is_string())
            return "wav needs a path";
        if (!session_)
            return "no answered offer";
        std::string error;
        saveWav(session_->mixedSound(), request["path"].get<std::string>(), error);
        return error;
    }

    std::string stats() const
    {
        Json document = session_ ? session_->stats() : Json{{"video", Json::array()}};
        if (listener_) {
            for (const ProbeListener::Stream& stream : listener_->streams())
                document["video"].push_back(videoReceiverJson(stream.ssrc, *stream.receiver));
        }
        return dumpJson(document);
    }

    std::mutex mutex_;
    ProbePictures pictures_;  // outlives the listener and the session
    std::unique_ptr<ProbeListener> listener_;
    std::unique_ptr<ProbeSession> session_;
};

[[maybe_unused]] const bool registered = registerTestHook("meetings.media", [](const std::string& argument) {
    static MediaProbe probe;
    return probe.handle(argument);
});

}  // namespace
}  // namespace kvn::telemost
