#pragma once
// Where the capture layer meets the capture of single applications ("App
// Audio: " labels): that module installs its provider at init; until then
// no App Audio label is listed and opening one fails.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kvn {
class AudioRing;
}

namespace kvn::appaudio {

inline constexpr std::string_view kLabelPrefix = "App Audio: ";

bool isAppAudioLabel(std::string_view label);

// One running application capture; it writes stereo frames into its ring on
// a thread of its own until destroyed.
class AppAudioCapture {
public:
    virtual ~AppAudioCapture() = default;
    bool ok = false;
    std::string error;
};

struct Provider {
    std::vector<std::string> (*listLabels)() = nullptr;
    std::unique_ptr<AppAudioCapture> (*open)(const std::string& label, std::shared_ptr<AudioRing> ring) = nullptr;
};

// Module init (GUI thread), before any device list or capture.
void setProvider(const Provider& provider);

// The App Audio labels to offer, in the provider's order; none without one.
std::vector<std::string> listLabels();

// Never null; without a provider a failed capture that says so.
std::unique_ptr<AppAudioCapture> openCapture(const std::string& label, std::shared_ptr<AudioRing> ring);

}  // namespace kvn::appaudio
