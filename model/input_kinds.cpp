/*
 * Holds the table of input kinds and answers what a type name stands for. The rows of builtInKinds
 * fill a registry on first use, and a hashed index over that registry serves findInputKind,
 * inputKind and picturedBy. The index holds pointers and string views into the registry's entries,
 * so addInputKind, removeInputKind and setSourceMaker each change the registry first and then
 * rebuild the index before they return. Nothing here locks: changes have to be over before other
 * threads start to look kinds up, and a reference or pointer handed out earlier must not be kept
 * across a change.
 */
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
    // Pointers to members of InputSource: a title rule stores which text to read, and defaultTitle
    // applies it to the source at hand with source.*from.
    constexpr auto path = &InputSource::path;
    constexpr auto device = &InputSource::deviceLabel;
    constexpr auto url = &InputSource::url;
    // Shared by the kinds named after their file. With path "/clips/intro.mov" defaultTitle cuts
    // at the last slash and gives "intro.mov"; with no path the name is empty, otherwise is empty
    // too, and the title falls back to the type name, such as "Video".
    constexpr DefaultTitle fileName{.from = path, .fileName = true};
    // The order of the rows is the order inputKinds() lists them in. Within a row the designated
    // initialisers have to follow the order in which InputKind declares its fields, or the row
    // does not compile; a field added in the middle of the struct has to be named at the same
    // place here. No row sets a maker, so a built-in kind has none until setSourceMaker is called
    // for it.
    return {
        // Pictures drawn from settings or files.
        {.name = "Blank", .stillPicture = true, .role = InputRole::Placeholder, .sourcePanel = SourcePanel::Blank,
         .selectKind = "Colour"},
        {.name = "Colour", .stillPicture = true, .sourcePanel = SourcePanel::Colour, .addInputText = AddInputText::Colour,
         .title = {.derive = colourTitle}, .selectKind = "Colour"},
        {.name = "ColourBars", .xmlType = "Colour", .stillPicture = true, .sourcePanel = SourcePanel::Colour,
         .title = {.otherwise = "Colour Bars"}, .selectKind = "Colour"},
        {.name = "Image", .role = InputRole::Still, .sourcePanel = SourcePanel::Picture, .title = fileName,
         .selectKind = "Image"},
        {.name = "Photos", .playback = true, .slideTransitions = true, .slides = Slides::Pictures,
         .transportItems = true, .xmlSelectedIndex = true, .cardMenu = CardMenu::Slides,
         .sourcePanel = SourcePanel::Picture, .title = fileName, .prepare = preparePhotos, .selectKind = "Photos"},
        {.name = "ImageSequence", .playback = true, .sourcePanel = SourcePanel::Media, .title = fileName,
         .prepare = prepareImageSequence, .selectKind = "Image Sequence / Stinger"},
        {.name = "PowerPoint", .playback = true, .soundReport = SoundReport::Followed, .slideTransitions = true,
         .slides = Slides::Pages, .transportItems = true, .xmlSelectedIndex = true, .cardMenu = CardMenu::Slides,
         .sourcePanel = SourcePanel::Picture, .title = fileName, .prepare = preparePowerPoint,
         .selectKind = "PowerPoint"},
        {.name = "PDF", .slides = Slides::Pages, .cardMenu = CardMenu::Slides},
        {.name = "Title", .xmlType = "GT", .playback = true, .startsRunning = true, .cardMenu = CardMenu::Title,
         .sourcePanel = SourcePanel::Title, .title = {.derive = titleInputTitle}, .prepare = prepareTitle,
         .selectKind = "Title"},
        {.name = "VirtualSet", .title = {.from = &InputSource::virtualSet, .otherwise = "Virtual Set"},
         .selectKind = "Virtual Set"},

        // Media files and play lists.
        {.name = "Video", .hasAudio = true, .playback = true, .soundReport = SoundReport::Followed,
         .cardMenu = CardMenu::Media, .sourcePanel = SourcePanel::Media, .title = fileName, .selectKind = "Video"},
        {.name = "DVD", .hasAudio = true, .playback = true, .cardMenu = CardMenu::Media,
         .sourcePanel = SourcePanel::Media, .title = fileName, .selectKind = "DVD"},
        {.name = "AudioFile", .hasAudio = true, .hasVideo = false, .playback = true,
         .autoMix = AutoMixDefault::Off, .cardMenu = CardMenu::Media, .sourcePanel = SourcePanel::Media,
         .title = fileName, .selectKind = "Audio"},
        {.name = "List", .xmlType = "VideoList", .hasAudio = true, .playback = true,
         .soundReport = SoundReport::Always, .transportItems = true, .xmlSelectedIndex = true,
         .role = InputRole::PlayList, .cardMenu = CardMenu::List, .sourcePanel = SourcePanel::Media,
         .prepare = prepareList, .selectKind = "List"},

        // Capture devices, network video and streams.
        {.name = "Camera", .xmlType = "Capture", .hasAudio = true, .liveCapture = true, .live = true,
         .startsRunning = true, .deinterlace = Deint::Camera, .autoMix = AutoMixDefault::Off,
         .multiCorder = true, .sourcePanel = SourcePanel::Capture, .title = {.from = device}, .selectKind = "Camera"},
        {.name = "DeckLink", .hasAudio = true, .liveCapture = true, .live = true, .startsRunning = true,
         .deinterlace = Deint::Camera, .autoMix = AutoMixDefault::Off, .soundReport = SoundReport::Followed,
         .multiCorder = true, .sourcePanel = SourcePanel::Capture, .selectKind = "Camera"},
        {.name = "AudioInput", .xmlType = "Audio", .hasAudio = true, .hasVideo = false, .live = true,
         .startsRunning = true, .autoMix = AutoMixDefault::Off, .sourcePanel = SourcePanel::Capture,
         .title = {.from = &InputSource::audioDeviceLabel, .otherwise = "Audio Input"}, .selectKind = "Audio Input"},
        {.name = "Desktop", .xmlType = "Capture", .live = true, .startsRunning = true, .deinterlace = Deint::Camera,
         .multiCorder = true, .sourcePicker = SourcePicker::Desktop, .sourcePanel = SourcePanel::Capture,
         .title = {.from = device, .otherwise = "Desktop Capture"}, .selectKind = "NDI / OMT / Desktop Capture"},
        {.name = "NDI", .hasAudio = true, .liveCapture = true, .live = true, .startsRunning = true,
         .deinterlace = Deint::Camera, .soundReport = SoundReport::Followed, .multiCorder = true,
         .sourcePicker = SourcePicker::Ndi,
         .sourcePanel = SourcePanel::Capture, .addInputText = AddInputText::DeviceLabel, .title = {.from = device},
         .selectKind = "NDI / OMT / Desktop Capture"},
        {.name = "OMT", .hasAudio = true, .liveCapture = true, .live = true, .startsRunning = true,
         .deinterlace = Deint::Camera, .soundReport = SoundReport::Followed, .multiCorder = true,
         .sourcePicker = SourcePicker::Omt,
         .sourcePanel = SourcePanel::Capture, .addInputText = AddInputText::DeviceLabel, .title = {.from = device},
         .selectKind = "NDI / OMT / Desktop Capture"},
        {.name = "Syphon", .liveCapture = true, .live = true, .startsRunning = true, .deinterlace = Deint::Camera,
         .multiCorder = true, .sourcePanel = SourcePanel::Capture, .title = {.from = device}, .selectKind = "Syphon"},
        {.name = "Stream", .hasAudio = true, .live = true, .startsRunning = true, .deinterlace = Deint::Camera,
         .soundReport = SoundReport::Followed, .multiCorder = true, .sourcePanel = SourcePanel::Stream,
         .addInputText = AddInputText::Url, .title = {.from = url}, .prepare = prepareStream,
         .selectKind = "Stream / SRT"},
        {.name = "Browser", .hasAudio = true, .live = true, .startsRunning = true, .multiCorder = true,
         .role = InputRole::WebPage,
         .cardMenu = CardMenu::Browser, .sourcePanel = SourcePanel::WebPage,
         .title = {.from = path, .otherwise = "Web Browser"}, .selectKind = "Web Browser"},

        // Calls and meetings.
        {.name = "VideoCall", .hasAudio = true, .live = true, .startsRunning = true, .deinterlace = Deint::Camera,
         .multiCorder = true, .role = InputRole::Call, .sourcePanel = SourcePanel::Call,
         .title = {.otherwise = "Kavren Call"}, .label = "Video Call", .prepare = prepareVideoCall,
         .selectKind = "Video Call"},
        {.name = "Zoom", .hasAudio = true, .live = true, .startsRunning = true, .deinterlace = Deint::Camera,
         .multiCorder = true, .role = InputRole::Meeting, .selectKind = "Zoom"},
        {.name = "Telemost", .hasAudio = true, .live = true, .startsRunning = true, .deinterlace = Deint::Camera,
         .multiCorder = true, .role = InputRole::Meeting, .selectKind = "Telemost"},
        {.name = "Jitsi", .hasAudio = true, .live = true, .startsRunning = true, .deinterlace = Deint::Camera,
         .multiCorder = true, .role = InputRole::Meeting, .selectKind = "Jitsi / Kontur Talk"},
        {.name = "Teams", .hasAudio = true, .live = true, .startsRunning = true, .deinterlace = Deint::Camera,
         .multiCorder = true, .role = InputRole::Meeting, .selectKind = "Teams"},
        {.name = "MtsLink", .hasAudio = true, .live = true, .startsRunning = true, .deinterlace = Deint::Camera,
         .multiCorder = true, .role = InputRole::Meeting, .label = "MTS Link", .selectKind = "MTS Link"},

        // Replay, presentation tools and generated sources.
        {.name = "Replay", .hasAudio = true, .playback = true, .startsRunning = true, .deinterlace = Deint::Camera,
         .multiCorder = true, .role = InputRole::Replay, .sourcePanel = SourcePanel::Replay, .title = {.otherwise = "Instant Replay"},
         .prepare = prepareReplay, .selectKind = "Instant Replay"},
        {.name = "Telestrator", .startsRunning = true, .role = InputRole::Telestrator, .selectKind = "Telestrator"},
        {.name = "PresenterView", .startsRunning = true},
        {.name = "Scoreboard", .role = InputRole::Scoreboard, .selectKind = "Scoreboard"},
        {.name = "Teleprompter", .role = InputRole::Prompter, .selectKind = "Teleprompter"},
        {.name = "TestSignal", .generator = true, .title = {.otherwise = "Test Signal"}, .selectKind = "Test Signals"},
        {.name = "QRCode", .generator = true, .title = {.otherwise = "QR Code"}, .selectKind = "QR Code"},
        {.name = "Clock", .generator = true, .selectKind = "Clock"},
        {.name = "AudioVisualizer", .generator = true, .title = {.otherwise = "Audio Visualizer"},
         .selectKind = "Audio Visualizer"},
        {.name = "AudioMonitor", .generator = true, .title = {.otherwise = "Audio Monitor"}},

        // Drawn by the compositor from other inputs.
        {.name = "Mix", .multiCorder = true, .cardMenu = CardMenu::Mix, .picture = PictureOrigin::Mix, .title = {.derive = mixTitle},
         .prepare = prepareMix},
        {.name = "VideoDelay", .sourcePanel = SourcePanel::VideoDelay, .picture = PictureOrigin::VideoDelay,
         .title = {.otherwise = "Video Delay"}, .selectKind = "Video Delay"},
        {.name = "Output", .picture = PictureOrigin::Programme},
        {.name = "Preview", .picture = PictureOrigin::Preview},
    };
}

// The table is a local static rather than a global because setSourceMaker runs from static
// initialisers of other source files, whose order C++ does not fix. The first caller builds the
// whole table, whichever file it is in, so a maker cannot arrive before the row it belongs to.
Registry<InputKind>& kinds()
{
    static Registry<InputKind> registry = [] {
        Registry<InputKind> made;
        // The vector that builtInKinds returns lives until the loop ends, so its rows can be moved
        // into the registry instead of copied.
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
    // Key and value both point into one registry entry: the key is a view of its name, not a copy.
    // A short name may be stored inside the string object itself, so moving an entry can
    // invalidate the key as well as the pointer.
    std::unordered_map<std::string_view, const InputKind*> byName;
    // One slot per PictureOrigin value, 0 to 4; a new origin needs a larger array. With the
    // built-in rows, slot 1 holds "Mix", 2 "VideoDelay", 3 "Output" and 4 "Preview".
    std::array<std::vector<std::string_view>, 5> derived;  // by PictureOrigin, Source left empty
};

// Builds a fresh index in one pass over the entries. The registry must outlive the result and stay
// unchanged while it is in use.
KindIndex indexOf(const Registry<InputKind>& registry)
{
    KindIndex index;
    // The loop variable has to be a reference: the index stores its address and a view of its
    // name, and those of a copy would dangle after each turn.
    for (const InputKind& kind : registry.entries()) {
        // emplace keeps the first of a name, as the registry's look-up does
        if (index.byName.emplace(kind.name, &kind).second && !kind.ownsSource())
            index.derived[std::size_t(kind.picture)].push_back(kind.name);
    }
    return index;
}

// Made on the first look-up or change, which in turn builds the table through kinds() if nothing
// has yet.
KindIndex& kindIndex()
{
    static KindIndex index = indexOf(kinds());
    return index;
}

// Replaces the whole index instead of patching one name, since adding or removing one entry can
// move others in memory. The old pointers and views are dropped unread.
void reindexKinds() { kindIndex() = indexOf(kinds()); }

}  // namespace

const InputKind& inputKind(std::string_view type)
{
    // One shared descriptor of pure defaults, so callers need no null check. An unknown type, or
    // "video" in the wrong case, therefore reads as a kind with pictures, no sound, an empty name
    // and a source of its own.
    static const InputKind unknown;
    const InputKind* kind = findInputKind(type);
    return kind ? *kind : unknown;
}

// Finds by exact name without building a string for the key. The pointer leads into the registry
// and holds until the next change of the table.
const InputKind* findInputKind(std::string_view type)
{
    const auto& byName = kindIndex().byName;
    const auto it = byName.find(type);
    return it == byName.end() ? nullptr : it->second;
}

bool picturedBy(std::string_view type, PictureOrigin origin)
{
    // Source is answered from the descriptor because its slot in the index is left empty, so the
    // loop below would say no to all names. An unknown type counts as Source here, as its default
    // descriptor does.
    if (origin == PictureOrigin::Source)
        return inputKind(type).ownsSource();
    for (const std::string_view name : kindIndex().derived[std::size_t(origin)])
        if (name == type)
            return true;
    // Reached by names of another origin and by unknown names alike: "Video" asked for Mix is
    // compared with "Mix" once and ends here.
    return false;
}

// This is the live table, not a copy, so a loop over it must not add or remove kinds or set
// makers.
const std::vector<InputKind>& inputKinds() { return kinds().entries(); }

void addInputKind(InputKind kind)
{
    kinds().add(std::move(kind));
    // Adding may move the stored entries, so the index is made again before the next look-up can
    // follow an old pointer.
    reindexKinds();
}

bool removeInputKind(std::string_view type)
{
    const bool removed = kinds().remove(type);
    // Runs for an unknown name too, where it merely builds the same index again.
    reindexKinds();
    return removed;
}

// The registry's entries are handed out as const, so the maker is changed on a copy of the
// descriptor, which then takes the old one's place under the same name. A second call for a type
// replaces the maker set by the first.
bool setSourceMaker(std::string_view type, SourceMaker maker)
{
    auto& registry = kinds();
    const InputKind* kind = registry.find(type);
    // An unknown name is refused rather than added, so a misspelt type does not create a kind made
    // of defaults.
    if (!kind)
        return false;
    // A full copy keeps the row's other facts, because add replaces the whole descriptor and not
    // just the maker. It is taken before add, after which the pointer found above should no longer
    // be used.
    InputKind changed = *kind;
    changed.maker = std::move(maker);
    registry.add(std::move(changed));
    // The replaced entry may keep its name in other storage, so the index's views have to be taken
    // again even though the name reads the same.
    reindexKinds();
    return true;
}

}  // namespace kvn
