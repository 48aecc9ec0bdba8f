#pragma once
// What the DeckLink outputs tell the rest of the program: the status text
// of a running output, its card figures (read by the SDI status route), who
// uses a device and the DeckLink devices the External outputs can play on.
// GUI thread.
#include "app/external_renderers.h"
#include "model/json.h"

#include <QString>
#include <string>
#include <vector>

namespace kvn {

struct InputState;

namespace decklink {

class Runner;

// "<device> <mode> — <n> frames, <n> repeated, <n> dropped, <n> late, ≈<ms>
// ms render→card"; empty when output n does not run.
std::string outputStatusText(int n);
// Amber while more than 1 % of the output's slots of the last ten seconds
// repeated a frame or showed one late, red above 10 %.
RendererHealth playoutHealth(const Runner& runner);
// Output n's, Good when it does not run.
RendererHealth outputHealth(int n);
// "good", "amber", "red".
const char* healthName(RendererHealth health);
// ", ≈<ms> ms render→card" as the runner measured it last; empty before
// its first frame went to the card.
QString renderToCardText(const Runner& runner);
// {"frames", "repeated", "dropped", "late", "packets", "troubleShare",
// "health"} of a running output; null otherwise.
Json outputCardJson(int n);
// What may use a device: the show's DeckLink inputs (in order) and the
// running outputs. Taken on the GUI thread; a copy is read from any thread.
struct DeviceUsers {
    struct Input {
        int number = 0;
        std::string device;     // its deviceId
        std::string keyDevice;  // params "keyDevice"
    };
    std::vector<Input> inputs;
    std::vector<std::pair<int, std::string>> outputs;  // External index, device key
};
DeviceUsers deviceUsers(const std::vector<InputState>& inputs);
// "input 2, input 3 key, External, External 3" …: the inputs that capture
// from the device or take their key from it, and the outputs that play on
// it; empty when nobody uses it.
QString deviceUsageText(const QString& key, const DeviceUsers& users);
// Every device that can play, as an External output's renderer device.
std::vector<ExternalRendererDevice> rendererDevices();

}  // namespace decklink
}  // namespace kvn
