#pragma once
// What the PulseAudio server plays, stream by stream: the sink inputs (each
// program's playback streams, with the process that owns them) and monitor
// streams that record one sink input as 48 kHz stereo float. The capture of
// single applications is built on it. One server connection with a
// mainloop thread of its own; the calls below block until the server
// answers (at most a few seconds).
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kvn::pulse {

struct SinkInput {
    std::uint32_t index = 0;
    std::uint32_t sink = 0;
    std::uint32_t pid = 0;  // application.process.id, 0 when not given
};

// Mainloop thread: interleaved stereo frames of one sink input.
using SoundFn = std::function<void(std::uint32_t sinkInput, const float* stereo, std::size_t frames)>;

class MonitorClient {
public:
    // Null with a reason when no server answers.
    static std::unique_ptr<MonitorClient> connect(const std::string& clientName, std::string* error);
    ~MonitorClient();

    // Nothing when the connection broke.
    std::optional<std::vector<SinkInput>> sinkInputs();
    // Records `input`; `sound` runs on the mainloop thread until unmonitor,
    // the end of the stream or the destructor.
    bool monitor(const SinkInput& input, SoundFn sound);
    void unmonitor(std::uint32_t sinkInput);
    // The monitored sink inputs whose streams ended (the input went away).
    std::vector<std::uint32_t> ended();
    bool connected();

    struct Impl;

private:
    explicit MonitorClient(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

// A server answers a connection now.
bool serverAnswers();

}  // namespace kvn::pulse
