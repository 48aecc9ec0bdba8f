#pragma once
// The fourteen SDI functions of the group "Output": the output timecode's
// mode, start and user bits, captions and subtitles, SCTE-104 splices and
// time signals, AFD, raw packets, and Blackmagic camera control, tally and
// camera numbers (camera_functions.h). They change the SDI settings or
// queue data on every running DeckLink output, which the next frames carry
// (output_embedding.h). Failures throw ApiError with the texts of
// sdi_errors.h; a failing function changes nothing, except that a caption
// stays in the history and the splice counters advance. GUI thread.
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

namespace kvn {

class Store;
struct FunctionRegistration;

namespace sdi {

class SdiFunctions {
public:
    explicit SdiFunctions(Store& store) : store_(store) {}

    // Runs the function `name` with the call's Value and the key of the
    // input its Input names (empty for none); false for a name that is none
    // of the fourteen.
    bool run(const std::string& name, const std::string& value, const std::string& inputKey);

    // A caption line to every running output (captions and/or teletext as
    // the settings say); the last two lines make the subtitle.
    void sendCaption(const std::string& line);
    void clearCaptions();
    std::deque<std::string> captionLines() const;

private:
    void timecodeMode(const std::string& value, const std::string& inputKey);
    void timecodeSet(const std::string& value);
    void userBits(const std::string& value);
    void splice(const std::string& name, const std::string& value);
    void timeSignal(const std::string& value);
    void afd(const std::string& value);
    void ancSend(const std::string& value);

    Store& store_;
    std::uint32_t spliceEventCounter_ = 1;
    std::uint8_t spliceMessages_ = 0;
    std::uint8_t timeSignalMessages_ = 0;
    mutable std::mutex captionMutex_;
    std::deque<std::string> captionLines_;  // oldest first, at most two
};

// The registrations of the fourteen, in catalogue order, each running on
// `functions` (which outlives them).
std::vector<FunctionRegistration> sdiFunctionRegistrations(SdiFunctions& functions);

}  // namespace sdi
}  // namespace kvn
