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
#include "harness/meetings/probe_commands.h"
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

class MediaProbe {
public:
    std::string handle(const std::string& argument)
    {
        ProbeCommand command;
        if (std::string error = readProbeCommand(argument, command); !error.empty())
            return error;
        std::lock_guard lock(mutex_);
        if (command.op == "listen")
            return listen(command);
        if (command.op == "answer")
            return answer(command);
        if (command.op == "sending")
            return sending(command);
        if (command.op == "png")
            return png(command);
        if (command.op == "wav")
            return wav(command);
        if (command.op == "stats")
            return stats();
        listener_.reset();
        session_.reset();
        return "";  // close
    }

private:
    std::string listen(ProbeCommand& command)
    {
        listener_.reset();
        auto listener = std::make_unique<ProbeListener>(pictures_);
        std::string error;
        if (!listener->start(command.port, std::move(command.payloads), error))
            return error;
        listener_ = std::move(listener);
        return "";
    }

    std::string answer(const ProbeCommand& command)
    {
        session_.reset();
        auto session = std::make_unique<ProbeSession>(pictures_, command.rgb);
        std::string reply;
        if (!session->answer(command.offer, reply))
            return "the offer was refused: " + reply;
        session_ = std::move(session);
        return reply;
    }

    std::string sending(const ProbeCommand& command)
    {
        if (!session_)
            return "no answered offer";
        session_->setSending(command.video, command.audio);
        return "";
    }

    std::string png(const ProbeCommand& command)
    {
        if (!listener_ && !session_)
            return "nothing is listening";
        AVFrame* picture = pictures_.newest(command.ssrc);
        if (!picture)
            return "no picture shown yet";
        std::string error;
        savePng(*picture, command.path, error);
        av_frame_free(&picture);
        return error;
    }

    std::string wav(const ProbeCommand& command)
    {
        if (!session_)
            return "no answered offer";
        std::string error;
        saveWav(session_->mixedSound(), command.path, error);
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
