/*
 * Turns a selected name into a recording source, then picks the audio source, the extra bus files
 * and the codec label from the settings and inputs handed in. The classified source feeds the
 * audio choice, while the bus and codec functions stand alone. Nothing is kept between calls
 * except a constant pattern.
 */
#include "outputs/multicorder_rules.h"
#include "model/input_state.h"
#include "model/option_tables.h"
#include "model/output_settings.h"

#include <regex>

namespace kvn {

std::optional<MultiCorderSource>
classifyMultiCorderName(const std::string& name, const std::function<const InputState*(const std::string&)>& find)
{
    static const std::regex outputName(R"(^Output(?:\s*([1-8]))?$)");
    std::smatch match;
    // The whole name must match, so "Output 9" or "output 1" goes on to the input lookup.
    if (std::regex_match(name, match, outputName)) {
        MultiCorderSource out;
        out.isOutput = true;
        if (match[1].matched) {
            out.viewSource = out.display = out.source = "Output " + match[1].str();
            // The key keeps the text as selected: "Output3" gives display "Output 3" but key
            // "Output3".
            out.key = name;
        } else {
            out.viewSource = "Output 1";
            out.display = out.source = out.key = "Output";
        }
        // Bare "Output" has view source "Output 1" too, so it also counts as programme.
        out.programme = out.viewSource == "Output 1";
        return out;
    }
    const InputState* input = find ? find(name) : nullptr;
    if (!input)
        return std::nullopt;
    MultiCorderSource in;
    in.display = input->title;
    in.source = std::to_string(input->number) + " " + input->title;
    in.key = input->key;
    return in;
}

std::string multiCorderAudioSource(const std::string& audio, const MultiCorderSource& source)
{
    if (audio == "None")
        return {};
    // An input with key "k1" gives "ch:k1".
    if (audio == "Input")
        return source.isOutput ? "Master" : "ch:" + source.key;
    return audio;
}

bool anyInputOnBus(const std::vector<InputState>& inputs, AudioBusId bus)
{
    if (bus.isMaster())
        return false;
    for (const InputState& input : inputs) {
        if (input.audio.buses.to(bus))
            return true;
    }
    return false;
}

std::vector<MultiCorderBus> multiCorderBuses(const std::vector<InputState>& inputs)
{
    std::vector<MultiCorderBus> buses{{"Master", "Master"}};
    for (const AudioBusId bus : kAudioBuses)
        if (anyInputOnBus(inputs, bus))
            buses.push_back({bus.tapName(), bus.displayName()});
    return buses;
}

std::string multiCorderCodecLabel(const MultiCorderSettings& settings)
{
    if (settings.format == "MP4")
        return settings.profile;
    if (settings.format == "FFMPEG")
        return settings.ffmpegCodec;
    if (settings.format == "vMix AVI")
        return ownFormatName(settings.format);
    // Formats not named above are labelled by their codec setting.
    return ownFormatName(settings.codec);
}

}  // namespace kvn
