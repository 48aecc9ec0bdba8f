// A kind is one descriptor: one added at run time reaches every reader in the
// model, and taking it out leaves the answers of a name no kind has.
#include "model/input_defaults.h"
#include "model/input_kinds.h"
#include "model/input_types.h"

#include <gtest/gtest.h>

namespace kvn {
namespace {

InputState made(const std::string& type) { return makeInput(type, {}, "", NewInputDefaults{}, {}); }

TEST(InputKinds, AnAddedKindReachesTheModelAndLeavesNoTrace)
{
    ASSERT_EQ(findInputKind("Hologram"), nullptr);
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
    EXPECT_FALSE(isLiveCaptureType("Hologram"));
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
    EXPECT_EQ(defaultTitle("Hologram", stage, {}), "Hologram");
    const InputState unknown = made("Hologram");
    EXPECT_EQ(unknown.state, "Paused");
    EXPECT_TRUE(unknown.audio.autoMix);
    EXPECT_FALSE(unknown.loop);
    EXPECT_FALSE(removeInputKind("Hologram"));
}

TEST(InputKinds, UnknownNamesGetTheDefaultsAndNoMaker)
{
    for (const char* name : {"", "camera", "Camera "}) {
        const InputKind& kind = inputKind(name);
        EXPECT_EQ(kind.name, "") << name;
        EXPECT_TRUE(kind.xmlType.empty()) << name;
        EXPECT_TRUE(kind.ownsSource()) << name;
        EXPECT_FALSE(kind.maker) << name;
    }
    EXPECT_FALSE(setSourceMaker("NoSuchKind", {}));  // a maker adds no kind
    EXPECT_EQ(findInputKind("NoSuchKind"), nullptr);
    EXPECT_EQ(inputKind("Camera").name, "Camera");
}

}  // namespace
}  // namespace kvn
