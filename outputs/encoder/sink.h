#pragma once
// One destination of an encoder session: a file or a network stream. It
// queues the session's packets and muxes them on a writer thread of its own,
// starting its timeline at a video keyframe, holding packets for an optional
// delay, dropping a queue that lags too far, and (for network outputs)
// reconnecting and watching that sends make progress.
//
// Threads: push on the session's encode thread; stop, abort, stats and join
// on the owner's; the callbacks run on the writer thread (the keyframe
// request also on the encode thread, under the sink's lock).
#include "outputs/encoder/encoder_params.h"

#include <functional>
#include <memory>
#include <vector>

struct AVPacket;

namespace kvn::enc {

struct StreamList;

// Whether a session for `sinks` gives its codecs' parameter sets in the
// stream's header (the first sink's format asks for it): a file whose
// header is written before the first picture's packet still names them.
bool wantsGlobalHeader(const std::vector<SinkSpec>& sinks);

// `sink` writes the file at `path` ("file:" and a path too),
// its folder held as the path leads now: for files nobody named (the
// harness, tests). False when the folder cannot be opened.
bool holdFileOf(SinkSpec& sink, const std::string& path);

class Sink {
public:
    using StatusCallback = std::function<void(const std::string& message, bool fatal)>;
    using KeyframeRequest = std::function<void()>;

    Sink(int index, SinkSpec config, std::shared_ptr<const StreamList> streams, int fpsNum, int fpsDen,
         StatusCallback status, KeyframeRequest keyframeRequest);
    ~Sink();  // aborts, joins the writer, frees every packet
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;

    void start();
    // Encode thread: takes its own reference to the packet.
    void push(const AVPacket* packet, int stream, int timeBaseNum, int timeBaseDen);
    // Encode thread, before the stop: the pictures end at `pts` (in that
    // time base), to which a growing file's last picture stands; it is held
    // for the file's end from now on.
    void endPicturesAt(std::int64_t pts, int timeBaseNum, int timeBaseDen);
    // Finish after writing the queue (a live sink gets 3 s for it).
    void stop();
    // End now, leaving the queue unwritten: a live output's blocking I/O
    // gives up and its trailer is not completed; a file gets its trailer,
    // so what was written stays readable.
    void abort();
    void join();
    bool hasFinished() const;

    int index() const;
    int tag() const;
    SinkStats stats() const;

    struct Impl;

private:
    std::unique_ptr<Impl> impl_;
};

// Whether this FFmpeg build has an input (`output` false) or output protocol
// of that name, as the probe answers when one is set (tests hide protocols).
bool hasProtocol(const std::string& name, bool output);
// What FFmpeg itself lists.
bool ffmpegHasProtocol(const std::string& name, bool output);
using ProtocolProbe = std::function<bool(const std::string& name, bool output)>;
// GUI thread, while no output starts; an empty probe restores FFmpeg's answer.
void setProtocolProbe(ProtocolProbe probe);

}  // namespace kvn::enc
