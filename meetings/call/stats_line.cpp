// A session's statistics line, logged when its call ends.
#include "meetings/call/guest_source.h"
#include "meetings/call/nack_requester.h"
#include "meetings/call/send_feedback.h"
#include "meetings/call/session.h"

#include <cmath>
#include <cstdio>

namespace kvn::call {

// Copies what the two mutexes guard, one after the other and never both held, then formats with
// neither locked. The counters are loaded one by one, so a line written while media still runs can
// mix slightly different moments.
std::string Session::statsLine() const
{
    // Local owners keep both objects alive through the formatting even if the session lets go of
    // its own.
    std::shared_ptr<NackRequester> nack;
    std::shared_ptr<SendFeedback> feedback;
    {
        std::lock_guard lock(connectionMutex_);
        nack = nackRequester_;
        feedback = sendFeedback_;
    }
    std::string encoder;
    {
        std::lock_guard lock(settingsMutex_);
        encoder = encoderName_.empty() ? "-" : encoderName_;
    }
    std::int64_t pictures = 0, audioFrames = 0;
    guestCounters(inputKey_, &pictures, &audioFrames);
    const float peak = audioPeak_.load();
    const MediaCounters& c = counters_;
    using ull = unsigned long long;
    // snprintf cuts a longer line at 899 characters and still terminates it.
    char line[900];
    // The arguments must follow the order of the format. The casts are needed because variadic
    // arguments aren't converted to what %llu expects. A peak of 0.5 prints as -6.0 dBFS; zero
    // prints as -999.0, since its logarithm is minus infinity. 96000 audio frames print as 2.0 s.
    std::snprintf(line, sizeof line,
                  "video in %llu pkts / %llu frames decoded / %llu shown (%llu late, %llu dropped, playout %d ms) / "
                  "%llu damaged / %llu PLI sent; NACK %llu asked, %llu recovered, %llu gaps given up (wait %d ms), "
                  "%llu too late; video out %llu/%llu frames %.0f KB (%s %dx%d %d kbps, loss %d %%, REMB %llu kbps, "
                  "%llu PLI received); audio in %llu pkts (peak %.1f dBFS, %.1f s delivered), out %llu pkts",
                  ull(c.videoPackets), ull(c.framesDecoded), ull(c.framesShown), ull(c.framesLate),
                  ull(c.framesDropped), c.playoutMs.load(), ull(c.damagedFrames), ull(c.pliSent),
                  ull(nack ? nack->requested() : 0), ull(c.recoveredPackets), ull(c.gapsGivenUp), c.lossWaitMs.load(),
                  ull(c.tooLatePackets), ull(c.videoFramesSent), ull(c.picturesOffered),
                  static_cast<double>(c.videoBytesSent.load()) / 1024.0, encoder.c_str(), c.encoderWidth.load(),
                  c.encoderHeight.load(), c.encoderKbps.load(), c.lossPercent.load(),
                  ull(feedback ? feedback->rembBps.load() / 1000 : 0), ull(c.pliReceived), ull(c.audioPackets),
                  peak > 0 ? 20.0 * std::log10(peak) : -999.0, static_cast<double>(audioFrames) / 48000.0,
                  ull(c.audioPacketsSent));
    return line;
}

}  // namespace kvn::call
