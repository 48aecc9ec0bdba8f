// A kind is one descriptor: one added at run time reaches every reader in the
// model, and taking it out leaves the answers of a name no kind has.
#include "model/input_defaults.h"
#include "model/input_kinds.h"
#include "model/input_types.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

namespace kvn {
namespace {

// Makes an input with an empty source, no title and untouched settings, so whatever sets it apart
// comes from the descriptor of its kind.
InputState made(const std::string& type) { return makeInput(type, {}, "", NewInputDefaults{}, {}); }

// The registered kinds whose `field` is not what a name no kind has gets.
template <class Value>
std::map<std::string, Value> apart(Value InputKind::*field)
{
    // Keyed by name, so the comparisons below do not depend on the order in which the kinds were
    // registered.
    std::map<std::string, Value> out;
    // A default-built InputKind stands for the answers of an unknown name. Comparing with it, and
    // not with a literal, keeps the helper right for any field type and for defaults that are not
    // zero or false.
    for (const InputKind& kind : inputKinds())
        if (kind.*field != InputKind{}.*field)
            out[kind.name] = kind.*field;
    return out;
}

std::set<std::string> having(bool InputKind::*field)
{
    std::set<std::string> out;
    // Only the names matter for a flag: a bool that differs from its default can have just one
    // other value.
    for (const auto& [name, on] : apart(field))
        out.insert(name);
    return out;
}

// The facts the windows, the state documents and "AddInput" read, with
// every built-in kind that has one; all others keep the default.
TEST(InputKinds, WhatTheWindowsStatesAndFunctionsReadOfEachKind)
{
    using Names = std::set<std::string>;
    // The sets are compared for equality, so a kind that gains or loses the flag fails here until
    // the list is brought in line. A kind that another test added and did not remove would show up
    // as well.
    EXPECT_EQ(having(&InputKind::playback), (Names{"Video", "List", "AudioFile", "DVD", "ImageSequence", "Photos",
                                                   "Title", "PowerPoint", "Replay"}))
        << "the transport, Pause Inputs and the loop button";
    EXPECT_EQ(having(&InputKind::transportItems), (Names{"List", "Photos", "PowerPoint"}));
    EXPECT_EQ(having(&InputKind::slideTransitions), (Names{"Photos", "PowerPoint"}));
    EXPECT_EQ(having(&InputKind::generator),
              (Names{"Clock", "TestSignal", "QRCode", "AudioVisualizer", "AudioMonitor"}));
    // The value matters here besides the name: Photos differ from PowerPoint and PDF in what a
    // slide is.
    EXPECT_EQ(apart(&InputKind::slides), (std::map<std::string, Slides>{{"Photos", Slides::Pictures},
                                                                        {"PowerPoint", Slides::Pages},
                                                                        {"PDF", Slides::Pages}}));
    EXPECT_EQ(apart(&InputKind::role), (std::map<std::string, InputRole>{
                                           {"Blank", InputRole::Placeholder},
                                           {"Image", InputRole::Still},
                                           {"List", InputRole::PlayList},
                                           {"Browser", InputRole::WebPage},
                                           {"VideoCall", InputRole::Call},
                                           {"Zoom", InputRole::Meeting},
                                           {"Telemost", InputRole::Meeting},
                                           {"Jitsi", InputRole::Meeting},
                                           {"Teams", InputRole::Meeting},
                                           {"MtsLink", InputRole::Meeting},
                                           {"Replay", InputRole::Replay},
                                           {"Telestrator", InputRole::Telestrator},
                                           {"Scoreboard", InputRole::Scoreboard},
                                           {"Teleprompter", InputRole::Prompter},
                                       }));
    EXPECT_EQ(having(&InputKind::multiCorder),
              (Names{"Camera", "DeckLink", "Desktop", "NDI", "OMT", "Syphon", "Stream", "VideoCall", "Zoom", "Teams",
                     "Telemost", "Jitsi", "MtsLink", "Replay", "Browser", "Mix"}))
        << "what the MultiCorder lists without \"Show unsupported inputs\"";
    // Kinds that leave their label at the default are absent from the map, so these two are the
    // only ones with a label of their own.
    EXPECT_EQ(apart(&InputKind::label),
              (std::map<std::string, std::string_view>{{"VideoCall", "Video Call"}, {"MtsLink", "MTS Link"}}));
    EXPECT_EQ(apart(&InputKind::cardMenu), (std::map<std::string, CardMenu>{
                                               {"Title", CardMenu::Title},
                                               {"Browser", CardMenu::Browser},
                                               {"Mix", CardMenu::Mix},
                                               {"List", CardMenu::List},
                                               {"Video", CardMenu::Media},
                                               {"AudioFile", CardMenu::Media},
                                               {"DVD", CardMenu::Media},
                                               {"Photos", CardMenu::Slides},
                                               {"PowerPoint", CardMenu::Slides},
                                               {"PDF", CardMenu::Slides},
                                           }));
    EXPECT_EQ(apart(&InputKind::sourcePicker), (std::map<std::string, SourcePicker>{
                                                   {"Desktop", SourcePicker::Desktop},
                                                   {"NDI", SourcePicker::Ndi},
                                                   {"OMT", SourcePicker::Omt},
                                               }));
    EXPECT_EQ(apart(&InputKind::addInputText), (std::map<std::string, AddInputText>{
                                                   {"Colour", AddInputText::Colour},
                                                   {"Stream", AddInputText::Url},
                                                   {"NDI", AddInputText::DeviceLabel},
                                                   {"OMT", AddInputText::DeviceLabel},
                                               }));
}

TEST(InputKinds, AMixIsAnInputOfAKindWithAMixOfItsOwnThatCopiesNoOther)
{
    // The registry is shared by the whole process, so every test here that adds a kind also
    // removes it before it ends.
    addInputKind({.name = "Submix", .picture = PictureOrigin::Mix});
    InputState submix = made("Submix");
    EXPECT_TRUE(submix.isMix());
    // No input with this key exists. A filled virtualOf is enough to make the input a copy, which
    // is not a mix in its own right even though its kind still says so.
    submix.virtualOf = "original";
    EXPECT_FALSE(submix.isMix());
    // Asserted, since the next check has a meaning only once the kind is really gone.
    ASSERT_TRUE(removeInputKind("Submix"));
    // The same type name now falls back to the default descriptor, whose picture does not come
    // from a mix.
    EXPECT_FALSE(made("Submix").isMix());
}

TEST(InputKinds, ThePictureOriginAskedByNameAgreesWithEveryDescriptor)
{
    // Every kind is asked about all five origins, so a look-up that wrongly answers yes is caught
    // as well as one that wrongly answers no.
    const PictureOrigin origins[] = {PictureOrigin::Source, PictureOrigin::Mix, PictureOrigin::VideoDelay,
                                     PictureOrigin::Programme, PictureOrigin::Preview};
    for (const InputKind& kind : inputKinds())
        for (const PictureOrigin origin : origins)
            EXPECT_EQ(picturedBy(kind.name, origin), kind.picture == origin) << kind.name << " " << int(origin);
    // Source is the default origin, so a name without a kind answers yes to it and no to the
    // others.
    EXPECT_TRUE(picturedBy("NoSuchKind", PictureOrigin::Source));
    EXPECT_FALSE(picturedBy("NoSuchKind", PictureOrigin::Mix));

    // A kind whose name is too long for a short string, replaced in its place
    // (added again, or given a maker): look-ups find the new descriptor.
    const std::string name = "AKindWithAVeryLongNameIndeed";
    addInputKind({.name = name, .picture = PictureOrigin::Preview});
    EXPECT_TRUE(picturedBy(name, PictureOrigin::Preview));
    // Adding a name that is already registered replaces the descriptor whole, so the old origin
    // must stop matching at once.
    addInputKind({.name = name, .picture = PictureOrigin::Programme});
    EXPECT_FALSE(picturedBy(name, PictureOrigin::Preview));
    EXPECT_TRUE(picturedBy(name, PictureOrigin::Programme));
    // The maker is empty, yet the call succeeds: its result tells whether the kind was found. The
    // picture set just before must survive the change.
    ASSERT_TRUE(setSourceMaker(name, SourceMaker{}));
    ASSERT_NE(findInputKind(name), nullptr);
    EXPECT_EQ(inputKind(name).name, name);
    EXPECT_EQ(inputKind(name).picture, PictureOrigin::Programme);
    ASSERT_TRUE(removeInputKind(name));
    EXPECT_EQ(findInputKind(name), nullptr);
    EXPECT_FALSE(picturedBy(name, PictureOrigin::Programme));
}

TEST(InputKinds, AnAddedKindReachesTheModelAndLeavesNoTrace)
{
    // A leftover kind of this name would spoil the comparison of before and after, so the test
    // stops if there is one.
    ASSERT_EQ(findInputKind("Hologram"), nullptr);
    // The fields are chosen to differ from the answers of an unknown name, so each check made
    // after the removal can tell the two states apart. Fields not named here keep their defaults.
    addInputKind({.name = "Hologram",
                  .hasAudio = true,
                  .playback = true,
                  .live = true,
                  .startsRunning = true,
                  .autoMix = AutoMixDefault::Off,
                  .title = {.from = &InputSource::deviceLabel, .otherwise = "Holo Deck"},
                  .prepare = [](InputState& input, const NewInputDefaults&) { input.loop = true; }});
    InputSource stage;
    stage.deviceLabel = "Stage";

    EXPECT_TRUE(typeHasAudio("Hologram"));
    EXPECT_TRUE(isPlaybackType("Hologram"));
    EXPECT_TRUE(isLiveType("Hologram"));
    // Setting live is not enough to make a kind a live capture type; the two questions have
    // separate answers.
    EXPECT_FALSE(isLiveCaptureType("Hologram"));
    // The title is read through the member pointer in title.from, here deviceLabel. The input made
    // below has an empty label and so gets the otherwise text, "Holo Deck".
    EXPECT_EQ(defaultTitle("Hologram", stage, {}), "Stage");
    const InputState hologram = made("Hologram");
    EXPECT_EQ(hologram.title, "Holo Deck");
    EXPECT_TRUE(hologram.hasAudio);
    EXPECT_EQ(hologram.state, "Running");
    EXPECT_FALSE(hologram.audio.autoMix);
    EXPECT_TRUE(hologram.loop);  // its own set-up ran

    ASSERT_TRUE(removeInputKind("Hologram"));
    EXPECT_FALSE(typeHasAudio("Hologram"));
    EXPECT_FALSE(isLiveType("Hologram"));
    // Without a descriptor nothing says which field holds the title, so the label "Stage" is
    // ignored and the type name itself is used.
    EXPECT_EQ(defaultTitle("Hologram", stage, {}), "Hologram");
    const InputState unknown = made("Hologram");
    EXPECT_EQ(unknown.state, "Paused");
    EXPECT_TRUE(unknown.audio.autoMix);
    EXPECT_FALSE(unknown.loop);
    // Removing a kind that is already gone does no harm and reports false.
    EXPECT_FALSE(removeInputKind("Hologram"));
}

TEST(InputKinds, UnknownNamesGetTheDefaultsAndNoMaker)
{
    // Names are matched exactly: neither the case nor a trailing space is forgiven.
    for (const char* name : {"", "camera", "Camera "}) {
        // An unknown name still yields a usable reference, to a descriptor with an empty name.
        // Code that must know whether a kind exists has to ask findInputKind, which returns null
        // for such a name.
        const InputKind& kind = inputKind(name);
        EXPECT_EQ(kind.name, "") << name;
        EXPECT_TRUE(kind.xmlType.empty()) << name;
        EXPECT_TRUE(kind.ownsSource()) << name;
        EXPECT_FALSE(kind.maker) << name;
    }
    EXPECT_FALSE(setSourceMaker("NoSuchKind", {}));  // a maker adds no kind
    EXPECT_EQ(findInputKind("NoSuchKind"), nullptr);
    // The exact spelling finds the real kind, which shows that the misses above come from the
    // spelling.
    EXPECT_EQ(inputKind("Camera").name, "Camera");
}

}  // namespace
}  // namespace kvn
