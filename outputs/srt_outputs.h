#pragma once
// The SRT outputs: each numbered output sent as MPEG-TS over SRT (caller or
// listener), through FFmpeg's "srt" protocol or the program's own libsrt
// socket, restarted when its settings change, with the notices of peers
// that connect and disconnect. GUI thread; a start that fails throws
// kvn::ApiError.
#include "outputs/connection_watch.h"
#include "outputs/output_family.h"
#include "outputs/output_sessions.h"

#include <array>
#include <functional>
#include <optional>

namespace kvn {


class SrtOutputs final : public OutputFamily {
public:
    explicit SrtOutputs(const SessionFamilyParts& parts);

    // Every SRT output that is set up, or Output index+1's.
    void start(std::optional<int> index = std::nullopt);
    void stop(std::optional<int> index = std::nullopt);
    // Restarts the SRT outputs whose settings changed; the first pass only
    // remembers them.
    void sync();
    // "ffmpeg" when FFmpeg sends srt://, else "libsrt" when the library loads, else empty.
    static std::string engineName();

    std::string name() const override { return "srtOutputs"; }
    std::vector<OutputKind> kinds() const override { return {OutputKind::Srt}; }
    // `srt` and `srtConnected`.
    void writeStatus(OutputsStatus& status) const override;
    bool checkConnections() override;
    void settingsChanged() override { sync(); }

private:
    SessionFamilyParts parts_;
    SrtLinkWatch links_;
    std::array<std::string, 8> signatures_;
    bool firstPassDone_ = false;
};

}  // namespace kvn
