// Port wiring over recorded engine services: which changes move slots,
// which views are counted and released, which taps are made and dropped,
// and how the render-thread hook hands read-backs over.
#include "audio/audio_tap.h"
#include "sources/custom/capture_feeds.h"
#include "sources/custom/custom_shared.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <set>

namespace kvn::custom {
namespace {

// Stands in for the engine: each service that acts writes a line to events, so a test can check
// both what was called and in which order. The lambdas hold this, so a Recorded must stay where it
// was built; a copy's services would still write to the first one.
struct Recorded {
    std::set<std::string> inputs{"red", "blue"};
    std::vector<std::string> events;
    FeedServices services;

    Recorded()
    {
        // Taking a key out of inputs is how a test deletes an input: the same "in:" text then
        // resolves to nothing.
        services.resolveView = [this](const std::string& text) -> std::optional<ViewKind> {
            if (text.rfind("in:", 0) == 0)
                return inputs.count(text.substr(3)) ? std::optional(ViewKind::ofInput(text.substr(3))) : std::nullopt;
            if (text == "Output")
                return ViewKind{ViewKind::Output};
            return std::nullopt;
        };
        services.inputExists = [this](const std::string& key) { return inputs.count(key) > 0; };
        services.useView = [this](const ViewKind& v) { events.push_back("use " + v.name); };
        services.releaseView = [this](const ViewKind& v) { events.push_back("release " + v.name); };
        services.dropCapture = [this](const std::string& name) { events.push_back("drop " + name); };
        services.addTap = [this](const std::string& name) {
            events.push_back("tap " + name);
            return std::make_shared<AudioTap>(name, 2);
        };
    }
};

// Each port's label is its name, and each counts as declared.
std::vector<PortDef> ports(std::initializer_list<std::pair<const char*, const char*>> list)
{
    std::vector<PortDef> out;
    for (const auto& [name, kind] : list)
        out.push_back(PortDef{name, kind, name, true});
    return out;
}

TEST(Feeds, WiringChangesKeepSlotsAndPortChangesMoveThem)
{
    Recorded r;
    Shared s;
    const auto two = ports({{"cam", "video"}, {"key", "video"}, {"mic", "audio"}, {"ctl", "midi"}});
    // Wiring is keyed by kind and port name. "key" has no entry and "ctl" is neither video nor
    // audio, so this covers a wired port, an unwired one and one that gets no feed.
    auto result = rebuildFeeds(s, two, Json{{"video:cam", "in:red"}, {"audio:mic", "Master"}}, 960, 540, "me", r.services);
    EXPECT_TRUE(result.layoutChanged);
    ASSERT_EQ(s.videoFeeds.size(), 2u);  // no feed for a kind of its own
    ASSERT_EQ(s.audioFeeds.size(), 1u);
    EXPECT_EQ(s.videoFeeds[0].captureName, "custom:me:cam");
    EXPECT_TRUE(s.videoFeeds[0].active);
    // An unwired port still takes its slot, which is why wiring it later need not move the others.
    EXPECT_FALSE(s.videoFeeds[1].active);
    EXPECT_EQ(s.audioFeeds[0].tapName, "mm:me:M");
    EXPECT_EQ(r.events, (std::vector<std::string>{"use red", "tap mm:me:M"}));

    // Rewiring alone: no layout change; the old view is released, the tap replaced.
    r.events.clear();
    // Set by hand, as if a read-back had arrived, to show that rewiring clears it: the picture
    // belongs to the old source.
    s.videoFeeds[0].hasPicture = true;
    result = rebuildFeeds(s, two, Json{{"video:cam", "in:blue"}, {"audio:mic", "BusC"}}, 960, 540, "me", r.services);
    EXPECT_FALSE(result.layoutChanged);
    EXPECT_FALSE(s.videoFeeds[0].hasPicture);
    // No service removes a tap. The replaced one is handed back in the result for the caller to
    // remove.
    EXPECT_EQ(result.tapsToRemove.size(), 1u);
    EXPECT_EQ(r.events,
              (std::vector<std::string>{"release red", "drop custom:me:cam", "use blue", "tap mm:me:C"}));

    // The same wiring again changes nothing at all.
    r.events.clear();
    result = rebuildFeeds(s, two, Json{{"video:cam", "in:blue"}, {"audio:mic", "BusC"}}, 960, 540, "me", r.services);
    EXPECT_FALSE(result.layoutChanged);
    EXPECT_TRUE(r.events.empty());

    // The wired input deleted: the port goes dark at the next apply.
    r.inputs.erase("blue");
    // The wiring still names the deleted input. Neither "in:blue" nor "ch:blue" resolves any more,
    // so the video feed goes inactive and the audio feed loses both the name and the tap.
    result = rebuildFeeds(s, two, Json{{"video:cam", "in:blue"}, {"audio:mic", "ch:blue"}}, 960, 540, "me", r.services);
    EXPECT_FALSE(s.videoFeeds[0].active);
    EXPECT_EQ(s.audioFeeds[0].tapName, "");
    EXPECT_FALSE(s.audioFeeds[0].tap);

    // A port removed, and a new size: both move slots.
    result = rebuildFeeds(s, ports({{"cam", "video"}}), Json::object(), 960, 540, "me", r.services);
    EXPECT_TRUE(result.layoutChanged);
    EXPECT_EQ(s.audioFeeds.size(), 0u);
    result = rebuildFeeds(s, ports({{"cam", "video"}}), Json::object(), 480, 270, "me", r.services);
    EXPECT_TRUE(result.sizeChanged);
    EXPECT_EQ(s.width, 480);
}

// Buses run from A to G, so BusH gives no tap, and neither does "Bus" without a letter. A channel
// source needs an input that exists: "ch:red" is its own tap name, "ch:gone" gives an empty one.
TEST(Feeds, AudioSourcesNameTheirTaps)
{
    Recorded r;
    const std::pair<const char*, const char*> cases[] = {
        {"Master", "mm:me:M"}, {"BusA", "mm:me:A"}, {"BusG", "mm:me:G"}, {"BusH", ""}, {"Bus", ""},
        {"ch:red", "ch:red"},  {"ch:gone", ""},     {"", ""},           {"MAB", ""},
    };
    for (const auto& [source, tap] : cases)
        EXPECT_EQ(tapNameFor(source, "me", r.services), tap) << source;
}

TEST(Feeds, TheHookSwapsInFullReadBacksOnly)
{
    Recorded r;
    auto s = std::make_shared<Shared>();
    s->width = 4;
    s->height = 2;
    {
        // The feeds are built under the mutex, and the scope ends the lock before the hook runs.
        std::lock_guard lock(s->mutex);
        rebuildFeeds(*s, ports({{"cam", "video"}}), Json{{"video:cam", "Output"}}, 4, 2, "me", r.services);
    }
    addToRegistry(s);
    std::size_t bytes = 16;  // too small for 4 x 2
    // bytes is held by reference, so one poll first delivers a short read-back and later a full
    // one. It returns true both times, so only the size of the buffer can make the hook refuse the
    // picture.
    const CapturePoll poll = [&](const std::string& name, const ViewKind&, int w, int h, std::vector<std::uint8_t>& px) {
        EXPECT_EQ(name, "custom:me:cam");
        EXPECT_EQ(w * h, 8);
        px.assign(bytes, 7);
        return true;
    };
    captureFeeds(poll);
    EXPECT_FALSE(s->videoFeeds[0].hasPicture);
    // 4 x 2 pixels at four bytes each.
    bytes = 32;
    captureFeeds(poll);
    EXPECT_TRUE(s->videoFeeds[0].hasPicture);
    EXPECT_EQ(s->videoFeeds[0].front, std::vector<std::uint8_t>(32, 7));
    // The registry is not part of this test's objects, so the entry is taken out again before a
    // later captureFeeds can meet it.
    removeFromRegistry(s);
}

}  // namespace
}  // namespace kvn::custom
