#pragma once
// Streams and LiveLAN: the show's streaming destinations become stream
// sessions (one encoder per distinct encoder key, one sink per destination;
// a destination that fails alone is dropped alone), LiveLAN's local HLS,
// their stops, and the notices of stream links that drop and come back.
// GUI thread; a start that fails throws kvn::ApiError.
#include "outputs/connection_watch.h"
#include "outputs/output_family.h"
#include "outputs/output_sessions.h"
#include "outputs/take_losses.h"
#include "app/write_judge.h"

#include <functional>
#include <optional>

namespace kvn {

struct FileUse;
struct StreamingDestination;

class Streams final : public OutputFamily {
public:
    explicit Streams(const SessionFamilyParts& parts);

    // Every destination of the show, or the one of that 0-based index.
    void start(std::optional<int> index = std::nullopt);
    // Every stream and LiveLAN session, or the one destination of that index.
    void stop(std::optional<int> index = std::nullopt);
    // The programme as local HLS for the HTTP server's /livelan/hls/.
    void startLiveLan(int index, const StreamingDestination& destination);
    // A stream or LiveLAN session serves destination `index`.
    bool isStreaming(int index) const;
    // The file destination `index` would stream to with `field` (its
    // address or key) set to `text`, for the gate of the calls that set
    // them (app/call_gate.h); none for a stream to the network.
    std::vector<FileUse> filesWritten(int index, std::string StreamingDestination::*field, const std::string& text) const;
    // Container, URL and options of a sink for a stream target; refuses
    // anything but rtmp(s/t/e), srt, udp and files.
    static void sinkSpecFromUrl(const std::string& target, enc::SinkSpec& sink);

    std::string name() const override { return "streams"; }
    std::vector<OutputKind> kinds() const override { return {OutputKind::Stream, OutputKind::LiveLan}; }
    // `streaming` (on air) and `streamingDown` (running without a
    // connection) with its reasons, `streamingStart` when the first goes on
    // air, and the frames and dropped frames of the streams since they began.
    void writeStatus(OutputsStatus& status) const override;
    bool checkConnections() override;
    // A sink's report speaks for its destination ("Stream 2"), whichever
    // stream's session it shares.
    std::string reporter(const OutputEntry& entry, int tag) const override;
    // One destination of several failing is dropped alone; the others go
    // on. Either way its failure is the streaming error until streaming
    // starts again.
    bool sessionFailed(const std::shared_ptr<OutputEntry>& entry, const std::string& message, int tag) override;
    // A stream session none of whose destinations connected sent nothing.
    bool wentOut(const OutputEntry& entry, const enc::SessionStats& stats) const override;
    // Streams that lost frames say how many once the last one ends, and
    // those that never connected say so and why.
    void sessionFinished(const OutputEntry& entry, const enc::SessionStats& stats) override;

private:
    // The folder of the file destination `index` streams to, held and
    // judged as the callers who set its address (app/write_judge.h).
    HeldFile holdStreamFile(const std::vector<StreamingDestination>& destinations, int index,
                               const std::string& file) const;

    SessionFamilyParts parts_;
    StreamLinkWatch links_;
    // Each destination its own figures, whichever encoder it shares.
    TakeLosses take_{{OutputKind::Stream, OutputKind::LiveLan},
                     [this](const OutputEntry& entry, int tag) { return reporter(entry, tag); }};
    std::vector<std::string> unconnected_;  // "Stream 2 never connected (Connection refused)", this take's
    bool connectedAny_ = false;             // a destination of this take connected
};

}  // namespace kvn
