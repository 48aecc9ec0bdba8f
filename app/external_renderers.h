#pragma once
// The process-wide list of external renderer providers: video-card outputs
// (and the like) that the External output hands its pictures to. Providers
// register at module init; the External output finds one by device id.
// GUI thread.
#include <functional>
#include <string>
#include <vector>

namespace kvn {

struct ExternalOutput;

// One device a provider offers to the External outputs.
struct ExternalRendererDevice {
    std::string id;  // the value an External stores in "device"
    std::string label;
    std::vector<std::string> ports;  // "Default" first, then the device's connections
    bool keying = false;             // it takes a key (an alpha channel) beside the fill
};

// How a running output plays: well, in trouble now and then, or badly.
enum class RendererHealth { Good, Amber, Red };
// Its colour on a dark ground ("#39C46A", "#E0A030", "#FF5252") or a light
// one ("#0A7A0A", "#B06E00", "#C62828").
const char* rendererHealthColour(RendererHealth health, bool lightGround);

struct ExternalRendererProvider {
    std::string name;
    std::function<std::vector<ExternalRendererDevice>()> list;  // the devices present now; may be empty
    std::function<bool(const std::string& device)> claims;
    // Starts External `output`+1 on the entry's device; false with `error` set on failure.
    std::function<bool(int output, const ExternalOutput& settings, std::string& error)> start;
    std::function<void(int output)> stop;
    std::function<std::string(int output)> status;
    std::function<RendererHealth(int output)> health;  // empty: Good
    std::function<std::string()> statusJson;
};

class ExternalRendererRegistry {
public:
    using Device = ExternalRendererDevice;
    static std::vector<ExternalRendererProvider>& providers();
    static void add(ExternalRendererProvider provider);
    // The first provider that claims the device id; null when none does.
    static const ExternalRendererProvider* find(const std::string& device);
    // Every provider's devices, in provider order.
    static std::vector<Device> devices();
};

}  // namespace kvn
