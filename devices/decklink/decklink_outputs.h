#pragma once
// DeckLink outputs: one view of the production, with its sound, played out
// of one DeckLink device in one display mode, numbered by the index of the
// External output that drives it (External 1 is 0; one output an index).
// The configuration of one start (OutCfg) from an External output's
// settings or from the old DeckLink output list, the start that opens the
// device and runs a playout runner (playout_runner.h), the stop, the
// running outputs, and the frame hook that hands them their pictures.
//
// GUI thread, except the frame hook (the render thread, or the GUI thread
// when the compositor renders there). The running outputs are changed only
// on the GUI thread; the hook reads their list and the genlock mirror
// under the runner-list mutex.
#include "model/json.h"
#include "render/view_kind.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace kvn {

struct AppSettings;
struct ExternalOutput;

namespace decklink {

class PlayoutHost;
class Runner;

// Only the first four External slots play DeckLink outputs; their device is
// "decklink:" and the device key.
inline constexpr std::size_t kDeckLinkExternals = 4;
inline constexpr const char* kDeckLinkPrefix = "decklink:";

struct OutCfg {
    std::string device;                      // device key, as findDevice takes it
    std::string source = "Output";           // the source name whose view is played
    std::string mode = "Auto";               // "Auto", a driver mode name, or "<w>x<h> <rate name>"
    std::string keying = "None";             // "None", "Premultiplied", "Straight", "Internal Key" ("Internal")
    std::string latency = "Lowest";          // "Lowest", "Low", "Normal"
    std::string audio = "Master";            // the audio source; "None" plays no sound
    std::string startWith = "External Output";  // carried along
    std::string connection = "Auto";         // a video output connection's name; others leave the card's
    std::int32_t audioChannels = 2;          // fewest channels asked of the card
    bool enabled = true;                     // carried along (the migration reads it)
    std::int32_t width = 0;                  // the format's size, used when both are positive
    std::int32_t height = 0;

    bool operator==(const OutCfg&) const = default;
};
// The JSON form ("device" … "enabled"; width and height have no key). The
// reader starts from the defaults and takes the keys present; a member of
// the wrong type fails the reading (nlohmann's type error).
void to_json(Json& json, const OutCfg& cfg);
void from_json(const Json& json, OutCfg& cfg);

// External output `n`'s configuration from its settings record; `settings`
// is the rest of the program's settings (the audio source may come from Output n+1).
OutCfg outCfgFromExternal(int n, const ExternalOutput& ext, const AppSettings& settings);
// The latency every DeckLink output starts with: ext.decklink.latency, else "Lowest".
std::string outputLatency(const Json& decklinkSettings);
// The old output list ext.decklink.outputs, without the entries that do not read.
std::vector<OutCfg> oldOutputs(const Json& decklinkSettings);

// The host starts and stops use: the output module sets the program's, a test its own (not owned).
void setOutputHost(PlayoutHost* host);
PlayoutHost& outputHost();

// Starts output n (stopping a running one first); false with the user's text in `error`.
bool startOutput(int n, const OutCfg& cfg, QString* error);
// Stops output n; nothing when it does not run.
void stopOutput(int n);
// The running outputs' indices, ascending, and one of them (null when it does not run).
std::vector<int> runningOutputs();
Runner* runningOutput(int n);
// After a settings change: running outputs whose source now names another view play that view.
void followOutputSources();
// Stops every running output (the program quits).
void stopAllOutputs();
// Called after an output started or stopped.
void setOutputsChanged(std::function<void()> notice);

// The compositor's frame hook: hands every running output its picture or
// its read-back request, stamped with the genlock input's last arrival.
void onOutputFrame(std::int64_t frame, double frameRate);
// After every frame step while an output runs: the genlock mirror follows the engine.
void mirrorGenlockInput();

}  // namespace decklink
}  // namespace kvn
