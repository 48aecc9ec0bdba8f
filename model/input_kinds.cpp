#include "model/input_kinds.h"

#include "model/input_preparation.h"
#include "model/input_source.h"
#include "model/registry.h"

#include <array>
#include <unordered_map>

namespace kvn {

namespace {

using Deint = DeinterlaceSetting;

// The built-in kinds, one row each; a field a row leaves out has the
// default of a type name no kind has (see InputKind). Makers come from
// sources/.
std::vector<InputKind> builtInKinds()
{
    constexpr auto path = &InputSource::path;
    constexpr auto device = &InputSource::deviceLabel;
    constexpr auto url = &InputSource::url;
    constexpr DefaultTitle fileName{.from = path, .fileName = true};
    return {
        // Pictures drawn from settings or files.
        {.name = "Blank", .role = InputRole::Placeholder},
        {.name = "Colour", .addInputText = AddInputText::Colour, .title = {.derive = colourTitle}},
        {.name = "ColourBars", .xmlType = "Colour", .title = {.otherwise = "Colour Bars"}},
        {.name = "Image", .role = InputRole::Still, .title = fileName},
        {.name = "Photos", .playback = true, .slideTransitions = true, .slides = Slides::Pictures,
         .transportItems = true, .xmlSelectedIndex = true, .cardMenu = CardMenu::Slides, .title = fileName,
         .prepare = preparePhotos},
        {.name = "ImageSequence", .playback = true, .title = fileName, .prepare = prepareImageSequence},
        {.name = "PowerPoint", .playback = true, .soundReport = SoundReport::Followed, .slideTransitions = true,
         .slides = Slides::Pages, .transportItems = true, .xmlSelectedIndex = true, .cardMenu = CardMenu::Slides,
         .title = fileName, .prepare = preparePowerPoint},
        {.name = "PDF", .slides = Slides::Pages, .cardMenu = CardMenu::Slides},
        {.name = "Title", .xmlType = "GT", .playback = true, .startsRunning = true, .cardMenu = CardMenu::Title,
         .title = {.derive = titleInputTitle}, .prepare = prepareTitle},
        {.name = "VirtualSet", .title = {.from = &InputSource::virtualSet, .otherwise = "Virtual Set"}},

        // Media files and play lists.
        {.name = "Video", .hasAudio = true, .playback = true, .soundReport = SoundReport::Followed,
         .cardMenu = CardMenu::Media, .title = fileName},
        {.name = "DVD", .hasAudio = true, .playback = true, .cardMenu = CardMenu::Media, .title = fileName},
        {.name = "AudioFile", .hasAudio = true, .hasVideo = false, .playback = true,
         .autoMix = AutoMixDefault::Off, .cardMenu = CardMenu::Media, .title = fileName},
        {.name = "List", .xmlType = "VideoList", .hasAudio = true, .playback = true,
         .soundReport = SoundReport::Always, .transportItems = true, .xmlSelectedIndex = true,
         .role = InputRole::PlayList, .cardMenu = CardMenu::List, .prepare = prepareList},

        // Capture devices, network video and streams.
        {.name = "Camera", .xmlType = "Capture", .hasAudio = true, .liveCapture = true, .live = true,
         .startsRunning = true, .deinterlace = Deint::Camera, .autoMix = AutoMixDefault::Off,
         .title = {.from = device}},
        {.name = "DeckLink", .hasAudio = true, .liveCapture = true, .startsRunning = true,
         .deinterlace = Deint::Camera, .autoMix = AutoMixDefault::Off, .soundReport = SoundReport::Followed},
        {.name = "AudioInput", .xmlType = "Audio", .hasAudio = true, .hasVideo = false, .live = true,
         .startsRunning = true, .autoMix = AutoMixDefault::Off,
         .title = {.from = &InputSource::audioDeviceLabel, .otherwise = "Audio Input"}},
        {.name = "Desktop", .xmlType = "Capture", .live = true, .startsRunning = true, .deinterlace = Deint::Camera,
         .sourcePicker = SourcePicker::Desktop, .title = {.from = device, .otherwise = "Desktop Capture"}},
        {.name = "NDI", .hasAudio = true, .liveCapture = true, .live = true, .startsRunning = true,
         .deinterlace = Deint::Camera, .soundReport = SoundReport::Followed, .sourcePicker = SourcePicker::Ndi,
         .addInputText = AddInputText::DeviceLabel, .title = {.from = device}},
        {.name = "OMT", .hasAudio = true, .liveCapture = true, .live = true, .startsRunning = true,
         .deinterlace = Deint::Camera, .soundReport = SoundReport::Followed, .sourcePicker = SourcePicker::Omt,
         .addInputText = AddInputText::DeviceLabel, .title = {.from = device}},
        {.name = "Syphon", .liveCapture = true, .live = true, .startsRunning = true, .deinterlace = Deint::Camera,
         .title = {.from = device}},
        {.name = "Stream", .hasAudio = true, .live = true, .startsRunning = true, .deinterlace = Deint::Camera,
         .soundReport = SoundReport::Followed, .addInputText = AddInputText::Url, .title = {.from = url},
         .prepare = prepareStream},
        {.name = "Browser", .hasAudio = true, .live = true, .startsRunning = true, .role = InputRole::WebPage,
         .cardMenu = CardMenu::Browser, .title = {.from = path, .otherwise = "Web Browser"}},

        // Calls and meetings.
        {.name = "VideoCall", .hasAudio = true, .live = true, .startsRunning = true, .deinterlace = Deint::Camera,
         .role = InputRole::Call, .title = {.otherwise = "Kavren Call"}, .prepare = prepareVideoCall},
        {.name = "Zoom", .hasAudio = true, .startsRunning = true, .deinterlace = Deint::Camera},
        {.name = "Telemost", .hasAudio = true, .startsRunning = true, .deinterlace = Deint::Camera},
        {.name = "Jitsi", .hasAudio = true, .startsRunning = true, .deinterlace = Deint::Camera},
        {.name = "Teams", .hasAudio = true, .startsRunning = true, .deinterlace = Deint::Camera},
        {.name = "MtsLink", .hasAudio = true, .startsRunning = true, .deinterlace = Deint::Camera},

        // Replay, presentation tools and generated sources.
        {.name = "Replay", .hasAudio = true, .playback = true, .startsRunning = true, .deinterlace = Deint::Camera,
         .role = InputRole::Replay, .title = {.otherwise = "Instant Replay"}, .prepare = prepareReplay},
        {.name = "Telestrator", .startsRunning = true, .role = InputRole::Telestrator},
        {.name = "PresenterView", .startsRunning = true},
        {.name = "Scoreboard", .role = InputRole::Scoreboard},
        {.name = "Teleprompter", .role = InputRole::Prompter},
        {.name = "TestSignal", .generator = true, .title = {.otherwise = "Test Signal"}},
        {.name = "QRCode", .generator = true, .title = {.otherwise = "QR Code"}},
        {.name = "Clock", .generator = true},
        {.name = "AudioVisualizer", .generator = true, .title = {.otherwise = "Audio Visualizer"}},
        {.name = "AudioMonitor", .generator = true, .title = {.otherwise = "Audio Monitor"}},

        // Drawn by the compositor from other inputs.
        {.name = "Mix", .cardMenu = CardMenu::Mix, .picture = PictureOrigin::Mix, .title = {.derive = mixTitle},
         .prepare = prepareMix},
        {.name = "VideoDelay", .picture = PictureOrigin::VideoDelay, .title = {.otherwise = "Video Delay"}},
        {.name = "Output", .picture = PictureOrigin::Programme},
        {.name = "Preview", .picture = PictureOrigin::Preview},
    };
}

Registry<InputKind>& kinds()
{
    static Registry<InputKind> registry = [] {
        Registry<InputKind> made;
        for (InputKind& kind : builtInKinds())
            made.add(std::move(kind));
        return made;
    }();
    return registry;
}

// Every tally and render plan looks a kind up for each input: a hashed index
// over the table's names answers with one comparison where the registry's
// ordered index makes several, and the names of each derived origin's kinds
// answer "is this a Mix" with one name comparison. It points into the
// table, so every change of the table makes it again (static initialisers
// and tests only, before any thread reads it).
struct KindIndex {
    std::unordered_map<std::string_view, const InputKind*> byName;
    std::array<std::vector<std::string_view>, 5> derived;  // by PictureOrigin, Source left empty
};

KindIndex indexOf(const Registry<InputKind>& registry)
{
    KindIndex index;
    for (const InputKind& kind : registry.entries()) {
        // emplace keeps the first of a name, as the registry's look-up does
        if (index.byName.emplace(kind.name, &kind).second && !kind.ownsSource())
            index.derived[std::size_t(kind.picture)].push_back(kind.name);
    }
    return index;
}

KindIndex& kindIndex()
{
    static KindIndex index = indexOf(kinds());
    return index;
}

void reindexKinds() { kindIndex() = indexOf(kinds()); }

}  // namespace

const InputKind& inputKind(std::string_view type)
{
    static const InputKind unknown;
    const InputKind* kind = findInputKind(type);
    return kind ? *kind : unknown;
}

const InputKind* findInputKind(std::string_view type)
{
    const auto& byName = kindIndex().byName;
    const auto it = byName.find(type);
    return it == byName.end() ? nullptr : it->second;
}

bool picturedBy(std::string_view type, PictureOrigin origin)
{
    if (origin == PictureOrigin::Source)
        return inputKind(type).ownsSource();
    for (const std::string_view name : kindIndex().derived[std::size_t(origin)])
        if (name == type)
            return true;
    return false;
}

const std::vector<InputKind>& inputKinds() { return kinds().entries(); }

void addInputKind(InputKind kind)
{
    kinds().add(std::move(kind));
    reindexKinds();
}

bool removeInputKind(std::string_view type)
{
    const bool removed = kinds().remove(type);
    reindexKinds();
    return removed;
}

bool setSourceMaker(std::string_view type, SourceMaker maker)
{
    auto& registry = kinds();
    const InputKind* kind = registry.find(type);
    if (!kind)
        return false;
    InputKind changed = *kind;
    changed.maker = std::move(maker);
    registry.add(std::move(changed));
    reindexKinds();
    return true;
}

}  // namespace kvn
