#include "model/input_defaults.h"

#include "model/input_types.h"
#include "model/uuid.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <nlohmann/json.hpp>
#include <random>
#include <set>
#include <string_view>

namespace kvn {

namespace {

constexpr const char* kDefaultTemplate = "classic-Blue";

bool startsRunning(const std::string& type)
{
    static const std::set<std::string, std::less<>> types{
        "Camera", "DeckLink", "Desktop", "NDI",       "OMT",    "Syphon",  "Stream",
        "Browser", "VideoCall", "Zoom", "Telemost",   "Jitsi",  "Teams",   "MtsLink",
        "Replay",  "Telestrator", "Title", "AudioInput", "PresenterView"};
    return types.count(type) > 0;
}

// A call identity of ten digits.
std::string randomConnectId()
{
    thread_local std::mt19937 generator{std::random_device{}()};
    std::uniform_int_distribution<int> below(0, 899999999);
    return std::to_string(1000000000LL + below(generator));
}

// The last component of a path (a folder's own name for a path ending in a
// separator), extension kept.
std::string lastPathComponent(const std::optional<std::string>& path)
{
    if (!path)
        return {};
    std::string_view p = *path;
    while (!p.empty() && (p.back() == '/' || p.back() == '\\'))
        p.remove_suffix(1);
    const size_t slash = p.find_last_of("/\\");
    return std::string(slash == std::string_view::npos ? p : p.substr(slash + 1));
}

std::string textOrFallback(const std::optional<std::string>& text, std::string_view otherwise)
{
    return text && !text->empty() ? *text : std::string(otherwise);
}

// Titles taken from one source field (or fixed when `field` is null), with a
// fallback; `fromPath` takes the path's file name.
struct TitleRule {
    std::string_view type;
    std::optional<std::string> InputSource::*field;
    std::string_view otherwise;
    bool fromPath = false;
};

constexpr TitleRule kTitleRules[] = {
    {"Video", &InputSource::path, "Video", true},
    {"AudioFile", &InputSource::path, "AudioFile", true},
    {"Image", &InputSource::path, "Image", true},
    {"DVD", &InputSource::path, "DVD", true},
    {"ImageSequence", &InputSource::path, "ImageSequence", true},
    {"PowerPoint", &InputSource::path, "PowerPoint", true},
    {"Photos", &InputSource::path, "Photos", true},
    {"ColourBars", nullptr, "Colour Bars"},
    {"Camera", &InputSource::deviceLabel, "Camera"},
    {"AudioInput", &InputSource::audioDeviceLabel, "Audio Input"},
    {"Desktop", &InputSource::deviceLabel, "Desktop Capture"},
    {"NDI", &InputSource::deviceLabel, "NDI"},
    {"OMT", &InputSource::deviceLabel, "OMT"},
    {"Syphon", &InputSource::deviceLabel, "Syphon"},
    {"Stream", &InputSource::url, "Stream"},
    {"Browser", &InputSource::url, "Web Browser"},
    {"VirtualSet", &InputSource::virtualSet, "Virtual Set"},
    {"VideoDelay", nullptr, "Video Delay"},
    {"Replay", nullptr, "Instant Replay"},
    {"VideoCall", nullptr, "Kavren Call"},
    {"List", nullptr, "List"},
    {"TestSignal", nullptr, "Test Signal"},
    {"QRCode", nullptr, "QR Code"},
    {"AudioVisualizer", nullptr, "Audio Visualizer"},
};

std::string colourTitle(const InputSource& source)
{
    const std::string mode = source.colourMode.value_or("Colour");
    if (mode == "Transparent")
        return "Transparent";
    if (mode == "ColourBars")
        return "Colour Bars";
    return "Colour " + source.colour.value_or("");
}

// The first Mix input is mix 2: the main mix is mix 1.
std::string mixTitle(const std::vector<InputState>& inputs)
{
    const auto mixes = std::count_if(inputs.begin(), inputs.end(), [](const InputState& i) {
        return i.type == "Mix" && i.virtualOf.empty();
    });
    return "Mix " + std::to_string(mixes + 2);
}

// Routes a new input to the default bus instead of the master; a text that
// names no bus keeps the master.
void routeToDefaultBus(BusRouting& buses, const std::string& defaultBus)
{
    if (defaultBus.empty() || defaultBus == "Master")
        return;
    bool BusRouting::*const flags[] = {&BusRouting::A, &BusRouting::B, &BusRouting::C, &BusRouting::D,
                                       &BusRouting::E, &BusRouting::F, &BusRouting::G};
    const char letter = defaultBus[0];
    if (letter < 'A' || letter > 'G')
        return;
    buses.M = false;
    buses.*flags[letter - 'A'] = true;
}

// Photos and presentations start with the machine's picture transition,
// unless their parameters already name one.
void applySlideDefaults(InputSource& source, const std::string& effect, double effectMs)
{
    if (effect.empty())
        return;
    if (source.params && source.params->object().contains("slideEffect"))
        return;
    if (!source.params)
        source.params = JsonValue();
    Json& params = source.params->editObject();
    params["slideEffect"] = effect;
    params["slideEffectMs"] = effectMs;
}

}  // namespace

std::function<std::string(const std::string&)>& titleNameHook()
{
    static std::function<std::string(const std::string&)> hook;
    return hook;
}

std::function<TitleState(const std::string&)>& titleStateHook()
{
    static std::function<TitleState(const std::string&)> hook;
    return hook;
}

std::function<void(const std::string&)>& titleReloadHook()
{
    static std::function<void(const std::string&)> hook;
    return hook;
}

CallSource callDefaults() { return {}; }

ReplaySource replayDefaults() { return {}; }

InputState makeInputState(const std::string& type, int number, const std::string& title)
{
    InputState input;
    input.key = makeUuid();
    input.number = number;
    input.type = type;
    input.title = title;
    input.hasAudio = typeHasAudio(type);
    input.hasVideo = typeHasVideo(type);
    input.layers.assign(kInputLayers, LayerState{});
    return input;
}

TitleState titleStateFor(const std::string& templateId)
{
    const std::string id = templateId.empty() ? kDefaultTemplate : templateId;
    if (const auto& hook = titleStateHook())
        return hook(id);
    TitleState state;
    state.templateId = id;
    state.countdown.duration = 300000;
    state.tickerSpeed = 5;
    return state;
}

std::string defaultTitle(const std::string& type, const InputSource& source, const std::vector<InputState>& inputs)
{
    if (type == "Colour")
        return colourTitle(source);
    if (type == "Mix")
        return mixTitle(inputs);
    if (type == "Title") {
        const std::string name = titleNameHook() ? titleNameHook()(source.path.value_or(kDefaultTemplate)) : "";
        return name.empty() ? "Title" : name;
    }
    for (const TitleRule& rule : kTitleRules) {
        if (rule.type != type)
            continue;
        if (!rule.field)
            return std::string(rule.otherwise);
        const std::optional<std::string>& text = source.*rule.field;
        return textOrFallback(rule.fromPath ? std::optional(lastPathComponent(text)) : text, rule.otherwise);
    }
    return type;
}

InputState makeInput(const std::string& type, const InputSource& source, const std::string& title,
                     const NewInputDefaults& defaults, const std::vector<InputState>& inputs,
                     const std::function<void(InputState&)>& init, int number)
{
    InputState input = makeInputState(type, number, title.empty() ? defaultTitle(type, source, inputs) : title);
    input.source = source;
    input.deinterlace = source.interlaced.value_or(false);

    const bool srtStream = type == "Stream" && source.srt;
    const int decoderDelay = srtStream ? source.srt->decoderDelay : 0;
    if (decoderDelay > 0)
        input.frameDelay = std::min(std::round(decoderDelay * defaults.frameRate / 1000.0), 60.0);
    input.audio.delayMs = defaults.audioDelayMs + decoderDelay;
    input.audio.autoMix = defaults.autoMix;
    input.autoPlay = defaults.autoPlay;
    input.autoRestart = defaults.autoRestart;
    input.autoPause = defaults.autoPause;
    routeToDefaultBus(input.audio.buses, defaults.defaultBus);

    if (type == "Title")
        input.gt = titleStateFor(source.path.value_or(""));
    if (type == "Mix")
        input.mix = MixState{};
    if (type == "List" && !input.list) {
        input.list = ListState{};
        for (const std::string& file : source.files.value_or(std::vector<std::string>{}))
            input.list->items.push_back(ListItem{file, true, std::nullopt});
    }
    if (startsRunning(type))
        input.state = "Running";
    if (type == "Camera" || type == "DeckLink" || type == "AudioInput" || type == "AudioFile")
        input.audio.autoMix = false;
    if (type == "VideoCall" && !input.source.call) {
        input.source.call = callDefaults();
        input.source.call->connectId = randomConnectId();
    }
    if (type == "Replay" && !input.source.replay) {
        input.source.replay = replayDefaults();
        input.source.replay->cameras.resize(8);
    }
    if (type == "ImageSequence")
        input.autoPlay = input.autoRestart = true;
    if (type == "PowerPoint")
        input.autoPlay = input.autoPause = false;
    if (type == "Photos")
        applySlideDefaults(input.source, defaults.photosSlideEffect, defaults.photosSlideMs);
    if (type == "PowerPoint")
        applySlideDefaults(input.source, defaults.presentationSlideEffect, defaults.presentationSlideMs);
    if (init)
        init(input);
    return input;
}

}  // namespace kvn
