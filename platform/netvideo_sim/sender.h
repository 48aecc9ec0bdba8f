#pragma once
// One published source of the stand-in runtimes: a listening Unix socket in
// the meeting folder with its description file, every connected receiver
// served by a writer of its own (a slow receiver loses its oldest pictures,
// never holds up the others), and what receivers send back (tally,
// metadata, PTZ calls, OMT flags and quality) handed to a callback as it
// comes. Any thread may send; the callback runs on a receiver's reader
// thread.
#include "platform/netvideo_sim/netsim_dir.h"
#include "platform/netvideo_sim/wire.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace kvn::netsim {

struct SenderEvent {
    enum class Kind { Connect, Disconnect, Tally, Metadata, Ptz, Flags, Quality };
    Kind kind = Kind::Connect;
    std::string text;  // the receiver's name, the metadata, the PTZ call
    bool program = false;
    bool preview = false;
    std::vector<float> values;
    std::int32_t value = 0;
};

class Sender {
public:
    struct Options {
        bool clockVideo = false;  // pictures are paced at their frame rate
        bool clockAudio = false;  // sound at its sample rate
        bool stampTimes = false;  // every frame gets the send time (NDI); else the caller's stays
        std::int32_t quality = -1;  // told to each receiver when it connects (OMT); -1: not told
        // Set: what a receiver sends after its greeting is left unread until
        // this file exists, as a peer that stopped reading (its socket
        // fills and the receiver's writes wait).
        std::string stallUntil;
    };
    using EventFn = std::function<void(const SenderEvent&)>;

    // Publishes `name`. Not open when the name is empty or has a line break,
    // another running process publishes it, or the folder cannot be used.
    Sender(Proto proto, std::string name, Options options, EventFn onEvent = {});
    ~Sender();
    Sender(const Sender&) = delete;
    Sender& operator=(const Sender&) = delete;

    bool isOpen() const { return listening_ >= 0; }
    const std::string& name() const { return name_; }
    const std::string& url() const { return url_; }

    // `bytes` of pixels or planar sound; copied before the call returns.
    void sendPicture(Picture fields, const std::uint8_t* data, std::size_t bytes);
    void sendSound(Sound fields, const std::uint8_t* data, std::size_t bytes);
    void sendMetadata(const Metadata& metadata);

    int connections() const;
    // Any receiver's tally; true when it changed since the last call.
    bool tally(bool& program, bool& preview);

    struct Stats {
        std::int64_t bytesSent = 0;
        std::int64_t frames = 0;
        std::int64_t dropped = 0;
    };
    Stats stats() const;

private:
    struct Connection;
    void acceptLoop();
    void readLoop(Connection& connection);
    void writeLoop(Connection& connection);
    void fanOut(const PacketPtr& packet);
    void pace(std::int64_t& due, std::int64_t periodNs);
    void reapClosed();
    std::int64_t stamp();

    const Proto proto_;
    const std::string name_;
    const Options options_;
    const EventFn onEvent_;
    std::string url_;
    int listening_ = -1;
    int portHolder_ = -1;
    std::atomic<bool> stop_{false};
    std::thread acceptThread_;
    mutable std::mutex mutex_;  // connections_, tally and the figures
    std::list<std::unique_ptr<Connection>> connections_;
    bool lastProgram_ = false;
    bool lastPreview_ = false;
    Stats stats_;
    std::mutex paceMutex_;
    std::int64_t videoDue_ = 0;
    std::int64_t audioDue_ = 0;
    std::int64_t lastStamp_ = 0;
};

}  // namespace kvn::netsim
