#pragma once
// Every output session of the program, whichever family started it: the
// running ones in creation order, and those told to stop that have not yet
// finished. A session is an encoder session fed with pictures by the picture
// path (outputs/capture_path.h) and with sound by an audio tap, kept in an
// entry whose texts the family that started it fills. Sessions report from
// their own threads through calls queued to the GUI thread. GUI thread.
#include "outputs/encoder/encoder_params.h"
#include "outputs/output_kind.h"
#include "render/view_kind.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

class QObject;

namespace kvn {

namespace enc {
class Session;
class SharedTake;
}

class AudioTapHost;
class CapturePath;
class HeldFolder;
class CaptureTicket;
struct AudioTap;

// One output session.
struct OutputEntry {
    std::string id;  // kind name, "-", index, "-", the session counter
    OutputKind kind{};
    std::string name;
    std::string source;
    std::string audio;
    std::string resolution;  // "-" without a picture
    std::string codec;
    std::string target;
    std::string file;
    std::shared_ptr<const HeldFolder> folder;  // the one its file was opened in; null without one
    std::string inputKey;
    std::string encoderKey;  // streams: sessions of one key share the encoder
    int index = 0;
    double startMs = 0;
    double stopMs = 0;  // when it was asked to stop; 0 while it runs, or when it ended by itself
    std::shared_ptr<enc::Session> session;
    std::shared_ptr<AudioTap> tap;
    std::shared_ptr<CaptureTicket> picture;  // null: no picture
    std::string viewSource;  // the source its view follows after settings changes
    std::map<int, int> streamSinks;  // destination (sink tag) to sink index, for kinds with sinksByDestination
    std::string failure;  // a file's first fatal report: the take lost what came after it
};

// What windows and the statistics document read of a running session.
struct OutputSessionInfo {
    std::string id;
    OutputKind kind{};
    std::string name, source, audio, resolution, codec, target, file, inputKey;
    int index = 0;
    double startMs = 0;
    std::vector<int> streams;  // the destinations, ascending
    enc::SessionStats stats;
    std::int64_t fileBytes = 0;
};

class OutputSessions {
public:
    // What sessions report, on the GUI thread.
    struct Reports {
        // A status line; `error` for a fatal one, `tag` the sink's (-1: the session's own).
        std::function<void(const std::string& id, const std::string& message, bool error, int tag)> status;
        // The session's threads are done.
        std::function<void(const std::string& id)> finished;
        // A session was added or moved to finishing, or gained or lost a
        // destination (whoever takes a finished one off announces that).
        std::function<void()> changed;
    };

    // `taps` gives sessions their sound (null: none); reports are queued to
    // the GUI thread through `gui`.
    OutputSessions(CapturePath& pictures, AudioTapHost* taps, QObject& gui, Reports reports);
    OutputSessions(const OutputSessions&) = delete;
    OutputSessions& operator=(const OutputSessions&) = delete;

    // Makes, starts and lists a session (one of `take`'s, else its own from
    // now); the caller fills the texts after. A
    // step that throws reaches the caller, and a tap already added goes again.
    std::shared_ptr<OutputEntry> create(OutputKind kind, int index, const std::string& name,
                                        const enc::VideoSpec& video, const enc::AudioSpec& audio,
                                        const std::string& audioSource, const ViewKind& view,
                                        const std::vector<enc::SinkSpec>& sinks,
                                        std::shared_ptr<enc::SharedTake> take = nullptr);
    // Moves a running session to finishing, lets its tap go and asks it to stop.
    void stop(const std::shared_ptr<OutputEntry>& entry);
    // The session of that id ended: joins it, lets the tap of one that ended
    // by itself go and takes it off the lists; null for an id not held.
    std::shared_ptr<OutputEntry> finish(const std::string& id);
    // A running session gained or lost a destination.
    void touch();

    // Running first, then finishing; null when neither holds it.
    std::shared_ptr<OutputEntry> find(const std::string& id) const;
    bool isRunning(const OutputEntry& entry) const;
    // A running session of that kind and index; a negative index matches any.
    bool has(OutputKind kind, int index) const;
    // The running sessions of that kind, in list order.
    std::vector<std::shared_ptr<OutputEntry>> ofKind(OutputKind kind) const;
    const std::vector<std::shared_ptr<OutputEntry>>& running() const { return running_; }
    const std::vector<std::shared_ptr<OutputEntry>>& finishing() const { return finishing_; }
    // The earliest start of the running sessions of that kind; 0 when none.
    double earliestStart(OutputKind kind) const;
    // "pending", the feed that serves the session, or empty without a picture.
    std::string captureOf(const OutputEntry& entry) const;
    // The file `name` of the held `folder` (named `shownFolder` in the
    // sessions' files), or its first free " 2" … " 999" variant that no file
    // there and no session (a stopped one may not have opened its file yet)
    // takes; throws kvn::ApiError when every one is taken.
    std::string freeName(const HeldFolder& folder, const std::string& shownFolder, const std::string& name) const;
    // The running sessions, in list order.
    std::vector<OutputSessionInfo> infos() const;

private:
    void announce() const;

    CapturePath& pictures_;
    AudioTapHost* taps_;
    QObject& gui_;
    Reports reports_;
    std::vector<std::shared_ptr<OutputEntry>> running_;
    std::vector<std::shared_ptr<OutputEntry>> finishing_;
    int counter_ = 0;
};

// The outputs log's line of a finished session: "<name> finished: <file or
// target> (<hh:mm:ss>, <n> frames, <n> dropped[: <n> repeated and <n> left
// out][, <size> MB][, <encoder>])": the pictures it wrote, and the frames of
// its take without a picture of their own, written again or left out
// (sessionTally);
// for a file that failed, "<name> error: <failure> (<hh:mm:ss> recorded,
// <size> MB kept)", as its frame count is not what the file holds.
std::string finishedReport(const OutputEntry& entry, const enc::SessionStats& stats);

// "%02lld:%02lld:%02lld" hours, minutes and seconds of `ms`.
std::string formatHms(double ms);

}  // namespace kvn
