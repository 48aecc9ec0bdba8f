#pragma once
// One receiver of the stand-in runtimes: two threads of its own find the
// named source in the meeting folder (by URL address first when one is
// given), connect (one for the pictures, one for everything else), say what
// they want, and queue what arrives; they connect again whenever the source
// goes away or comes back. Tally, OMT flags and quality are remembered and
// told to every connection. Any thread may call.
#include "platform/netvideo_sim/netsim_dir.h"
#include "platform/netvideo_sim/wire.h"

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace kvn::netsim {

class Receiver {
public:
    struct Options {
        std::string sourceName;
        std::string url;  // empty: by name
        Hello hello;
    };

    enum class Kind { None, Video, Audio, Metadata, Quality, Error };
    // One thing received; the kinds' records are filled as `kind` says.
    struct Item {
        Kind kind = Kind::None;
        std::unique_ptr<Picture> picture;
        std::unique_ptr<Sound> sound;
        std::unique_ptr<Metadata> metadata;
        std::int32_t value = 0;  // the sender's quality
    };

    Receiver(Proto proto, Options options);
    ~Receiver();
    Receiver(const Receiver&) = delete;
    Receiver& operator=(const Receiver&) = delete;

    // The oldest waiting item of the kinds asked for, waiting up to
    // `timeoutMs`; items of other kinds are dropped on the way. An Error
    // item tells once that a connection was lost.
    Item take(bool video, bool audio, bool metadata, int timeoutMs);

    bool connected() const { return connected_.load(); }
    // Sends to the source; false when not connected.
    bool send(const PacketPtr& packet);
    void setTally(bool program, bool preview);
    void setFlags(std::int32_t flags);
    void setQuality(std::int32_t quality);

    struct Stats {
        std::int64_t bytesReceived = 0;
        std::int64_t frames = 0;
        std::int64_t dropped = 0;
    };
    Stats stats() const;

private:
    void run(Lane lane);
    bool locate(SourceEntry& entry) const;
    void readFrom(int fd);
    bool greet(int fd, Lane lane);
    void push(Item item);
    bool sendLocked(const PacketPtr& packet);

    const Proto proto_;
    const Options options_;
    std::atomic<bool> stop_{false};
    std::atomic<bool> connected_{false};
    std::thread thread_;          // everything but the pictures
    std::thread picturesThread_;  // none for a receiver of sound or metadata only
    std::mutex sendMutex_;  // the sockets and what is told to each connection
    int fd_ = -1;           // the connection for the rest
    int picturesFd_ = -1;
    int tally_ = -1;  // bit 0 program, bit 1 preview; -1 never set
    std::int32_t flags_ = -1;
    std::int32_t quality_ = -1;
    mutable std::mutex queueMutex_;
    std::condition_variable arrived_;
    std::deque<Item> queue_;
    Stats stats_;
};

}  // namespace kvn::netsim
