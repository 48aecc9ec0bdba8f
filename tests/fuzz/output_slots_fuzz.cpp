// An output slot's source and resolution as the settings (from any
// settings file or API caller) give them: the first line the source, the
// second the resolution, on a show with inputs and two Mix inputs. The view
// names an input of the show, a Mix input, or one of the fixed views; the
// size is even and at least 16 on both sides, and only the named forms and
// "<w>x<h>" count as named.
#include "devices/netvideo/output_slots.h"
#include "fuzz_check.h"
#include "model/app_settings.h"
#include "model/production_state.h"

#include <algorithm>
#include <cstdint>
#include <sstream>

namespace {

const kvn::ProductionState& show()
{
    static const kvn::ProductionState state = [] {
        kvn::ProductionState s;
        const char* types[] = {"Colour", "Mix", "Video", "Mix", "Colour"};
        for (int n = 1; n <= 5; ++n) {
            kvn::InputState input;
            input.key = "key-" + std::to_string(n);
            input.number = n;
            input.type = types[n - 1];
            s.inputs.push_back(input);
        }
        return s;
    }();
    return state;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using kvn::fuzz::check;
    std::istringstream lines(std::string(reinterpret_cast<const char*>(data), size));
    kvn::AppSettings settings;
    std::getline(lines, settings.outputs.slots[0].source);
    std::getline(lines, settings.outputs.slots[0].resolution);
    const kvn::netout::SlotContext context{show(), settings, 1280, 720, 25};
    const kvn::ViewKind view = kvn::netout::outputSlotView(context, 0);
    if (view.kind == kvn::ViewKind::Input || view.kind == kvn::ViewKind::MixOutput) {
        const auto& inputs = show().inputs;
        check(std::any_of(inputs.begin(), inputs.end(), [&](const kvn::InputState& i) { return i.key == view.name; }));
    }
    int width = 0, height = 0;
    const bool named = kvn::netout::outputSlotSize(context, 0, width, height);
    check(width >= 16 && height >= 16 && width % 2 == 0 && height % 2 == 0);
    const std::string& resolution = settings.outputs.slots[0].resolution;
    if (named && resolution != "HD1080" && resolution != "HD720" && resolution != "SD")
        check(resolution.find('x') != std::string::npos);
    if (!named)
        check(width == 1280 && height == 720);
    return 0;
}
