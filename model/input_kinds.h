#pragma once
// Everything the program knows about each kind of input, one descriptor a
// kind, registered once by its exact type name ("Video", "Camera", ...) and
// read by the model (new inputs, type classes), the compositor
// (deinterlacing), the XML and JSON states, the engine, the windows and the
// source factory alike; nothing else compares type names. A new kind is one
// descriptor plus its source file.
//
// The facts of the built-in kinds are one table in input_kinds.cpp. Their
// makers live with the source classes in sources/ (which the model may not
// include): each source file sets its kind's maker with one setSourceMaker
// line from a static initialiser; a kind whose class is still to come keeps
// the stand-in that sources/stand_in_makers.cpp sets.
//
// Threads: static initialisers and tests add kinds and set makers before any
// engine starts; nothing changes the registry while an engine runs, so every
// thread (the render thread included) reads it without locks. Modules that
// come up after the engine add their factories to kvn::SourceRegistry
// (sources/source_registry.h, GUI thread only) instead.
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kvn {

class Source;
struct InputSource;
struct InputState;
struct NewInputDefaults;

// Which decoder setting deinterlaces the kind's pictures.
enum class DeinterlaceSetting {
    Video,   // deintVideo: files and everything else
    Camera,  // deintCamera: live signals (capture, network video, streams, calls, replay)
};

// What a new input's automatic mixing starts as.
enum class AutoMixDefault {
    FromSettings,  // the audio setting autoMix
    Off,           // off whatever the settings say (devices and sound files)
};

// What a report of sound from the running source does to the input's hasAudio.
enum class SoundReport {
    Ignored,   // hasAudio stays as the kind set it
    Followed,  // hasAudio becomes what the source reports
    Always,    // any report sets hasAudio (a list may reach a clip with sound)
};

// Where an input's picture comes from. Every kind but the four the
// compositor derives from other inputs has a running source of its own.
enum class PictureOrigin {
    Source,      // the input's running source
    Mix,         // a mix of its own: preview, programme and transitions of other inputs
    VideoDelay,  // another input's picture, some frames later
    Programme,   // a copy of the main programme ("Output")
    Preview,     // a copy of the main preview
};

// What an input of the kind is to the features that look for such inputs
// by more than their picture and sound.
enum class InputRole {
    None,
    Placeholder,  // a new one is the user's own; "AddInput" fills one the show started with
    Still,        // a picture file; the programme's freeze frame is one (params "freezeFrame")
    PlayList,     // the List panel chooses and plays it
    WebPage,      // the monitors forward the mouse to it; its page settings follow through apply
    Call,         // the program's own call: Call Manager, the call sources in the XML state
    Meeting,      // a participant of an outside meeting service (a meeting module's kind)
    Replay,       // the instant replay: its panel, the "Replay" view, the replay parts of the states
    Telestrator,  // the "telestrator" web route draws on it
    Scoreboard,   // the JSON state's "scoreboards" and the card menu's score rows
    Prompter,     // the JSON state's "prompters"
};

// What a slide input steps through.
enum class Slides {
    None,      // no slides
    Pictures,  // picture files of its own (a slide show): listed by name, fading to start with
    Pages,     // the pages of a deck, which its running source counts
};

// The group of entries the kind adds to its input card's menu.
enum class CardMenu {
    None,
    Title,    // editor, reload and title fields (any input with a title state too)
    Browser,  // keyboard, mouse, interaction and properties of the page
    Mix,      // "Show Mix Controls", with a mix record
    List,     // the list's items, previous, next, shuffle and edit
    Media,    // playback speeds and restart
    Slides,   // first slide, previous, next and the slide show settings
};

// The picker at the top of the card menu that changes the input's source.
enum class SourcePicker {
    None,
    Desktop,  // the screens and windows to capture
    Ndi,      // the NDI sources on the network
    Omt,      // the OMT sources on the network
};

// The section of the Input Settings window's Source panel that edits the
// kind's source.
enum class SourcePanel {
    None,        // no panel
    Media,       // transport, marks and speed; the items of a list
    Colour,      // the colour
    Picture,     // the picture file and its slides
    Title,       // the title's template
    WebPage,     // navigation and page size
    Stream,      // the network stream
    Capture,     // the capture device
    VideoDelay,  // the delay's recorder
    Call,        // the video call
    Replay,      // a note on the instant replay
    Blank,       // a note on the blank input
};

// The source setting that the text of "AddInput" ("word|text") fills.
enum class AddInputText {
    Path,         // the file or folder, when the text is not empty
    Colour,       // the colour; black for an empty text
    Url,          // the address
    DeviceLabel,  // the name of the device or network source
};

// The title a new input without one gets.
struct DefaultTitle {
    std::optional<std::string> InputSource::*from = nullptr;  // the source text that names it, when set
    bool fileName = false;                                    // ... the last component of that path
    std::string_view otherwise{};                             // else this; empty: the type name
    // Computed instead, from the source, the show's current inputs and what new inputs inherit.
    std::string (*derive)(const InputSource&, const std::vector<InputState>&, const NewInputDefaults&) = nullptr;
};

// Makes the running source of an input (GUI thread). May throw.
using SourceMaker = std::function<std::unique_ptr<Source>(const InputState&)>;

// One kind of input. Every field's default is what a type name no kind has
// gets, so a descriptor names only what sets its kind apart.
struct InputKind {
    std::string name{};     // the type name, exact and case-sensitive
    std::string xmlType{};  // its type in the XML state; empty: the type name

    // Classes of the kind. liveCapture, live, startsRunning and a Camera
    // deinterlace setting each hold a different set of "live" kinds: they
    // are different facts, kept apart on purpose.
    bool hasAudio = false;       // a new input carries sound
    bool hasVideo = true;        // a new input carries pictures
    bool playback = false;       // position and duration follow the source; a media transport
    bool liveCapture = false;    // a capture device: may queue a picture per output frame
    bool live = false;           // a live signal: play and pause never pause it
    bool startsRunning = false;  // a new input starts in state "Running" (devices, calls, titles)
    DeinterlaceSetting deinterlace = DeinterlaceSetting::Video;
    AutoMixDefault autoMix = AutoMixDefault::FromSettings;
    SoundReport soundReport = SoundReport::Ignored;

    // Steps through pictures with a slide transition kept in the source's
    // params ("slideEffect", "slideEffectMs").
    bool slideTransitions = false;
    // A slide input: its card counts the slides and restarting goes back to the first.
    Slides slides = Slides::None;
    bool transportItems = false;    // made of items the transport row steps through (Previous, Next)
    bool xmlSelectedIndex = false;  // the XML state shows which item is selected
    bool generator = false;         // drawn by the program from its params (the JSON state's "generators")
    // Its picture is one its settings draw and nothing moves in it (a blank,
    // a colour, bars): a frame delay keeps no pictures of it.
    bool stillPicture = false;
    // Its source starts a program that runs code the input's settings name
    // (a Custom input's Python script): an input read from a preset that was
    // not made on this computer by this user waits, held, until the user
    // allows it (model/program_trust.h).
    bool startsProgram = false;
    // The MultiCorder lists it without "Show unsupported inputs": a picture
    // that arrives live, which it records as it comes.
    bool multiCorder = false;
    InputRole role = InputRole::None;
    CardMenu cardMenu = CardMenu::None;
    SourcePicker sourcePicker = SourcePicker::None;
    SourcePanel sourcePanel = SourcePanel::None;
    AddInputText addInputText = AddInputText::Path;

    // Anything but Source: the compositor draws the kind from other inputs and
    // it has no running source.
    PictureOrigin picture = PictureOrigin::Source;
    bool ownsSource() const { return picture == PictureOrigin::Source; }
    // A call's or a meeting's participant.
    bool conference() const { return role == InputRole::Call || role == InputRole::Meeting; }
    std::string_view shownName() const { return label.empty() ? std::string_view(name) : label; }

    DefaultTitle title{};
    // What windows that list kinds by name call it (the Audio Bus Manager's
    // filter); empty: the type name.
    std::string_view label{};
    // The kind's own part of making a new input (records it starts with,
    // switching flags it overrides), after the common defaults.
    void (*prepare)(InputState&, const NewInputDefaults&) = nullptr;
    // The Add Input page that creates the kind, and on which Change opens
    // for it; empty: none.
    std::string_view selectKind{};
    // Makes the kind's running source; empty: the "This input type is
    // starting…" card. A factory in kvn::SourceRegistry comes first.
    SourceMaker maker{};
};

// The descriptor of a type name (exact); a name no kind has gets the
// defaults above, with an empty name. Any thread.
const InputKind& inputKind(std::string_view type);
// The registered descriptor, or null. Any thread.
const InputKind* findInputKind(std::string_view type);
// inputKind(type).picture == origin in a name comparison or two: the
// derived origins belong to one kind each, and tallies and plans ask this
// of every input. Any thread.
bool picturedBy(std::string_view type, PictureOrigin origin);
// Every kind in registration order, the built-in ones first.
const std::vector<InputKind>& inputKinds();

// Adds a kind, or replaces the one of the same name in its place. Before any
// engine starts (see the thread rule above).
void addInputKind(InputKind kind);
// Takes a kind out again (tests that added their own); false when unknown.
bool removeInputKind(std::string_view type);
// Sets the maker of a kind; false when no kind has that name. Source files
// call it from a static initialiser: `const bool set = setSourceMaker("Image", makeImage);`
bool setSourceMaker(std::string_view type, SourceMaker maker);

}  // namespace kvn
