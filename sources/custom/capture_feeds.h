#pragma once
// The wiring of a custom input's ports: which view a video port shows and
// which audio tap a sound port reads, rebuilt from the ports and the
// "assign" object on every apply; and the one process-wide render-thread
// hook that hands each wired view's newest read-back to its port.
#include "model/json.h"
#include "render/view_kind.h"
#include "sources/custom/custom_controls.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace kvn {
struct AudioTap;
}

namespace kvn::custom {

struct Shared;
struct VideoFeed;

// What the wiring asks of the engine, the compositor and the audio engine;
// engineFeedServices() gives the process engine's. GUI thread.
struct FeedServices {
    // The view a source text names ("Output 2", "in:<key>", …); none when
    // it names nothing.
    std::function<std::optional<ViewKind>(const std::string& text)> resolveView;
    // Whether an input of that key exists ("ch:<key>" sources).
    std::function<bool(const std::string& key)> inputExists;
    std::function<void(const ViewKind&)> useView;
    std::function<void(const ViewKind&)> releaseView;
    std::function<void(const std::string& captureName)> dropCapture;
    std::function<std::shared_ptr<AudioTap>(const std::string& name)> addTap;
    std::function<void(const std::shared_ptr<AudioTap>&)> removeTap;
};
FeedServices engineFeedServices();

// The tap an audio port's source text reads: "mm:<key>:M" for "Master",
// "mm:<key>:<letter>" for "BusA" … "BusG", "ch:<other>" for an existing
// input; empty for anything else.
std::string tapNameFor(const std::string& source, const std::string& inputKey, const FeedServices& services);

struct FeedRebuild {
    bool layoutChanged = false;  // a port came or went, or the size changed
    bool sizeChanged = false;
    std::vector<std::shared_ptr<AudioTap>> tapsToRemove;  // after the lock is released
};

// Under shared.mutex: one feed per video and audio port, in port order,
// kept when its wiring is unchanged. A change of wiring alone moves no slot.
FeedRebuild rebuildFeeds(Shared& shared, const std::vector<PortDef>& ports, const Json& assign, int width,
                         int height, const std::string& inputKey, const FeedServices& services);
void releaseVideoFeed(VideoFeed& feed, const FeedServices& services);
// Under shared.mutex: every feed released and its tap listed, both lists emptied.
std::vector<std::shared_ptr<AudioTap>> releaseAllFeeds(Shared& shared, const FeedServices& services);

// The inputs' records that the render-thread hook visits.
void addToRegistry(const std::shared_ptr<Shared>& shared);
void removeFromRegistry(const std::shared_ptr<Shared>& shared);
// Render thread, after every frame: the newest read-back of every active
// video feed, through `poll` (the compositor's pollCapture at RGBA).
using CapturePoll = std::function<bool(const std::string& name, const ViewKind& view, int width, int height,
                                       std::vector<std::uint8_t>& pixels)>;
void captureFeeds(const CapturePoll& poll);
// The first custom source of the process (and of each new compositor):
// installs the hook and deletes shared files older than 10 minutes.
void firstSourceInit();

}  // namespace kvn::custom
