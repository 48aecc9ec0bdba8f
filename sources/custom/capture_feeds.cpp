/*
 * Keeps the picture and sound feeds of custom inputs in step with their ports and assignments, and
 * fills the picture feeds from the compositor. rebuildFeeds and releaseAllFeeds take and give back
 * views, captures and taps through a FeedServices, which engineFeedServices binds to the running
 * engine. Inputs in the registry are visited by captureFeeds on the compositor's frame hook, which
 * firstSourceInit installs. The feed lists are shared between these paths, and captureFeeds holds
 * each input's mutex while it walks them.
 */
#include "sources/custom/capture_feeds.h"

#include "audio/audio_engine.h"
#include "audio/audio_tap.h"
#include "engine/engine.h"
#include "engine/engine_devices.h"
#include "engine/view_demand.h"
#include "engine/view_names.h"
#include "model/store.h"
#include "platform/runtime_folder.h"
#include "render/compositor.h"
#include "sources/custom/custom_shared.h"
#include "sources/custom/shm_file.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>

namespace kvn::custom {

namespace {

std::mutex registryMutex;
// Hold registryMutex for as long as the returned list is used.
std::vector<std::shared_ptr<Shared>>& registry()
{
    static std::vector<std::shared_ptr<Shared>> list;
    return list;
}

// Looks up a key such as "video:cam1"; a missing entry, a value that is not text and an `assign`
// that is not an object all read as unassigned.
std::string assignedText(const Json& assign, const std::string& kind, const std::string& name)
{
    if (!assign.is_object())
        return {};
    const auto it = assign.find(kind + ":" + name);
    return it != assign.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// Views of inputs and multiviews are rendered only while someone counts as their user.
bool countedView(const ViewKind& view) { return view.kind == ViewKind::Input || view.kind == ViewKind::Multiview; }

}  // namespace

FeedServices engineFeedServices()
{
    FeedServices s;
    // "in:" texts name an input by its key and stop there: an unknown key gives no view and is not
    // tried as a name. Other texts go through the engine's view names.
    s.resolveView = [](const std::string& text) -> std::optional<ViewKind> {
        Engine& engine = Engine::instance();
        const Store& store = engine.store();
        if (text.empty())
            return std::nullopt;
        if (text.rfind("in:", 0) == 0) {
            const std::string key = text.substr(3);
            if (!store.inputByKey(key))
                return std::nullopt;
            return ViewKind::ofInput(key);
        }
        const ViewNameContext names{
            store.settings, store.state.inputs,
            [&store](const std::string& t) -> const InputState* { return store.findInput(t); },
            [&engine](const std::string& t) { return engine.resolveMix(t); }};
        return viewKindFor(names, text, 0);
    };
    s.inputExists = [](const std::string& key) { return Store::instance().inputByKey(key) != nullptr; };
    s.useView = [](const ViewKind& view) { Engine::instance().views().useView(view); };
    s.releaseView = [](const ViewKind& view) { Engine::instance().views().releaseView(view); };
    s.dropCapture = [](const std::string& name) {
        if (Compositor* c = Engine::instance().devices().compositor())
            c->dropCapture(name);
    };
    // The audio engine and the compositor are looked up on each call and may be absent, so neither
    // pointer is kept in the services.
    s.addTap = [](const std::string& name) -> std::shared_ptr<AudioTap> {
        AudioEngine* audio = Engine::instance().devices().audioEngine();
        return audio ? audio->addTap(name, 2) : nullptr;
    };
    s.removeTap = [](const std::shared_ptr<AudioTap>& tap) {
        if (AudioEngine* audio = Engine::instance().devices().audioEngine())
            audio->removeTap(tap);
    };
    return s;
}

// For input key "k", "Master" gives "mm:k:M" and "BusC" gives "mm:k:C", while "ch:" texts pass
// unchanged if that input exists. Anything else gives an empty name, which means no tap.
std::string tapNameFor(const std::string& source, const std::string& inputKey, const FeedServices& services)
{
    if (source == "Master")
        return "mm:" + inputKey + ":M";
    if (source.size() == 4 && source.rfind("Bus", 0) == 0 && source[3] >= 'A' && source[3] <= 'G')
        return "mm:" + inputKey + ":" + source[3];
    if (source.rfind("ch:", 0) == 0 && source.size() > 3 && services.inputExists && services.inputExists(source.substr(3)))
        return source;
    return {};
}

// Gives back only what the flags say the feed holds, then clears them, so a second call does
// nothing and the view's use count stays balanced. The feed keeps its name and pixel buffers.
void releaseVideoFeed(VideoFeed& feed, const FeedServices& services)
{
    if (feed.viewInUse && services.releaseView)
        services.releaseView(feed.view);
    if (feed.active && services.dropCapture)
        services.dropCapture(feed.captureName);
    feed.hasPicture = feed.active = feed.viewInUse = false;
}

// Builds the new lists in port order, moving a feed over when its port name is known so that its
// buffers and tap survive. Takes no lock itself, although captureFeeds walks the same lists under
// shared.mutex. Taps no longer needed are handed back in the result, as nothing here calls
// removeTap. A changed assignment alone does not set layoutChanged; a new or vanished port or a
// new size does.
FeedRebuild rebuildFeeds(Shared& shared, const std::vector<PortDef>& ports, const Json& assign, int width,
                         int height, const std::string& inputKey, const FeedServices& services)
{
    FeedRebuild result;
    if (width != shared.width || height != shared.height) {
        // Releasing every feed makes it inactive, so the loop below takes each view again and
        // waits for a picture of the new size.
        for (VideoFeed& feed : shared.videoFeeds)
            releaseVideoFeed(feed, services);
        shared.width = width;
        shared.height = height;
        result.layoutChanged = result.sizeChanged = true;
    }
    // These maps point into the shared lists, which must stay in place until the end. Ports found
    // again are erased from the maps, so what remains belongs to vanished ports.
    std::map<std::string, VideoFeed*> oldVideo;
    for (VideoFeed& feed : shared.videoFeeds)
        oldVideo[feed.name] = &feed;
    std::map<std::string, AudioFeed*> oldAudio;
    for (AudioFeed& feed : shared.audioFeeds)
        oldAudio[feed.name] = &feed;

    std::vector<VideoFeed> video;
    std::vector<AudioFeed> audio;
    for (const PortDef& port : ports) {
        if (port.kind == "video") {
            if (std::any_of(video.begin(), video.end(), [&](const VideoFeed& f) { return f.name == port.name; }))
                continue;  // one slot a name
            VideoFeed feed;
            if (const auto it = oldVideo.find(port.name); it != oldVideo.end()) {
                feed = std::move(*it->second);
                oldVideo.erase(it);
            } else {
                feed.name = port.name;
                feed.captureName = "custom:" + inputKey + ":" + port.name;
                result.layoutChanged = true;
            }
            feed.assigned = assignedText(assign, "video", port.name);
            const std::optional<ViewKind> view = services.resolveView ? services.resolveView(feed.assigned)
                                                                      : std::nullopt;
            // Compares the resolved view, not the text, so another spelling of the same view keeps
            // its capture and picture. Going from input A to input B releases A first, then takes
            // B; an assignment without a view leaves the feed inactive.
            if (!(feed.active && view && feed.view == *view)) {
                if (feed.active)
                    releaseVideoFeed(feed, services);
                if (view) {
                    feed.view = *view;
                    feed.active = true;
                    feed.hasPicture = false;
                    if (countedView(*view) && services.useView) {
                        services.useView(*view);
                        feed.viewInUse = true;
                    }
                }
            }
            video.push_back(std::move(feed));
        } else if (port.kind == "audio") {
            if (std::any_of(audio.begin(), audio.end(), [&](const AudioFeed& f) { return f.name == port.name; }))
                continue;
            AudioFeed feed;
            if (const auto it = oldAudio.find(port.name); it != oldAudio.end()) {
                feed = std::move(*it->second);
                oldAudio.erase(it);
            } else {
                feed.name = port.name;
                result.layoutChanged = true;
            }
            feed.assigned = assignedText(assign, "audio", port.name);
            const std::string tap = tapNameFor(feed.assigned, inputKey, services);
            // An unchanged name keeps the tap and its buffered sound. Otherwise the feed must
            // prime again, since the new ring starts without the cushion that fillAudioSlot relies
            // on.
            if (tap != feed.tapName) {
                if (feed.tap)
                    result.tapsToRemove.push_back(std::move(feed.tap));
                feed.tap = !tap.empty() && services.addTap ? services.addTap(tap) : nullptr;
                feed.tapName = tap;
                feed.primed = false;
            }
            audio.push_back(std::move(feed));
        }
    }
    for (auto& [name, feed] : oldVideo) {
        releaseVideoFeed(*feed, services);
        result.layoutChanged = true;
    }
    for (auto& [name, feed] : oldAudio) {
        if (feed->tap)
            result.tapsToRemove.push_back(std::move(feed->tap));
        result.layoutChanged = true;
    }
    shared.videoFeeds = std::move(video);
    shared.audioFeeds = std::move(audio);
    return result;
}

// Width and height stay as they are, so a later rebuild at the same size reports new ports but no
// size change. The caller must remove the returned taps.
std::vector<std::shared_ptr<AudioTap>> releaseAllFeeds(Shared& shared, const FeedServices& services)
{
    std::vector<std::shared_ptr<AudioTap>> taps;
    for (VideoFeed& feed : shared.videoFeeds)
        releaseVideoFeed(feed, services);
    for (AudioFeed& feed : shared.audioFeeds)
        if (feed.tap)
            taps.push_back(std::move(feed.tap));
    shared.videoFeeds.clear();
    shared.audioFeeds.clear();
    return taps;
}

void addToRegistry(const std::shared_ptr<Shared>& shared)
{
    std::lock_guard lock(registryMutex);
    registry().push_back(shared);
}

void removeFromRegistry(const std::shared_ptr<Shared>& shared)
{
    std::lock_guard lock(registryMutex);
    auto& list = registry();
    list.erase(std::remove(list.begin(), list.end(), shared), list.end());
}

void captureFeeds(const CapturePoll& poll)
{
    // Polling from a copy keeps registryMutex free meanwhile, and the copied pointers keep each
    // input alive even if it is removed during the pass.
    std::vector<std::shared_ptr<Shared>> list;
    {
        std::lock_guard lock(registryMutex);
        list = registry();
    }
    for (const std::shared_ptr<Shared>& shared : list) {
        std::lock_guard lock(shared->mutex);
        const std::size_t bytes = std::size_t(shared->width) * std::size_t(shared->height) * 4;
        for (VideoFeed& feed : shared->videoFeeds) {
            if (!feed.active)
                continue;
            // The poll writes only to the back buffer, and a swap follows only when a full picture
            // arrived, 3686400 bytes at 1280 by 720. Otherwise the front buffer keeps the last
            // complete one.
            if (poll(feed.captureName, feed.view, shared->width, shared->height, feed.back) && feed.back.size() >= bytes) {
                std::swap(feed.front, feed.back);
                feed.hasPicture = true;
            }
        }
    }
}

// May be called repeatedly: stale files are purged once per process, and the hook is added once
// per compositor. A call made before a compositor exists adds none, so a later call has to. The
// two statics have no lock of their own.
void firstSourceInit()
{
    static Compositor* hooked = nullptr;
    static bool purged = false;
    if (!purged) {
        purged = true;
        deleteStaleShmFiles(privateRuntimeFolder(), 600);
    }
    Compositor* compositor = Engine::instance().devices().compositor();
    if (!compositor || compositor == hooked)
        return;
    hooked = compositor;
    compositor->addFrameHook([compositor](std::int64_t, double) {
        captureFeeds([compositor](const std::string& name, const ViewKind& view, int w, int h,
                                  std::vector<std::uint8_t>& pixels) {
            return compositor->pollCapture(name, view, w, h, CaptureFormat::Rgba, pixels);
        });
    });
}

}  // namespace kvn::custom
