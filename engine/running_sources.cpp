// The running source of every input: made from the input's settings, kept
// in step with the show after every change (a new source when a setting of
// its source key changed, an apply otherwise), destroyed with its input.
#include "engine/running_sources.h"

#include "audio/audio_engine.h"
#include "engine/engine_devices.h"
#include "model/input_kinds.h"
#include "model/json.h"
#include "model/json_fields.h"
#include "model/program_trust.h"
#include "model/store.h"
#include "render/compositor.h"
#include "sources/message_source.h"
#include "sources/picture_memory.h"
#include "sources/source.h"
#include "sources/release_thread.h"
#include "sources/source_factory.h"
#include "sources/video_frame.h"

#include <QImage>
#include <QtGlobal>
#include <chrono>
#include <nlohmann/json.hpp>
#include <set>

namespace kvn {

namespace {
Json textOrEmpty(const std::optional<std::string>& text) { return text.value_or(std::string()); }
}  // namespace

RunningSources::RunningSources(Store& store, EngineDevices& devices, Triggers& triggers,
                               std::function<void()> audioChanged)
    : store_(store), devices_(devices), triggers_(triggers), audioChanged_(std::move(audioChanged))
{
}

RunningSources::~RunningSources()
{
    stopAll();
}

namespace {
// What a held input shows until the user allows its program: one card for
// every held input (a preset may hold a hundred of them).
class HeldProgramCard final : public Source {
public:
    explicit HeldProgramCard(const InputState& input) : Source(input) { deliver(card()); }

private:
    static const FramePtr& card()
    {
        static const FramePtr shared = imageToFrame(messageCard(
            QStringLiteral("Not started"), QStringLiteral("%1\nIt starts once you allow it (%2).")
                                               .arg(QString::fromStdString(heldBecauseSentence()),
                                                    QLatin1String(kHowToAllow))));
        return shared;
    }
};
}  // namespace

std::string RunningSources::sourceKey(const InputState& input)
{
    const InputSource& source = input.source;
    Json key = Json::array({input.type});
    // A web page follows its address, size and style through apply, without
    // being made again (which would load the page again).
    const bool followsApply = inputKind(input.type).role == InputRole::WebPage;
    key.push_back(followsApply ? Json() : textOrEmpty(source.path));
    for (const std::optional<std::string>* text :
         {&source.url, &source.deviceId, &source.deviceLabel, &source.audioDeviceId,
          &source.audioDeviceLabel, &source.resolution, &source.frameRate, &source.desktopSourceId,
          &source.streamType})
        key.push_back(textOrEmpty(*text));
    for (const std::optional<bool>* flag : {&source.lowLatency, &source.ndiLowBandwidth, &source.ndiAudioOnly})
        key.push_back(flag->value_or(false));
    if (input.programHeld)
        key.push_back("held");
    if (source.files)
        key.push_back(*source.files);
    if (source.srt)
        key.push_back(Json(*source.srt));
    if (source.browser && !followsApply) {
        key.push_back(source.browser->width);
        key.push_back(source.browser->height);
        key.push_back(source.browser->css);
    }
    if (source.replay) {
        Json cameras = Json::array();
        for (const std::optional<std::string>& camera : source.replay->cameras)
            cameras.push_back(camera ? Json(*camera) : Json());
        key.push_back(std::move(cameras));
        key.push_back(source.replay->folder);
    }
    // A List's items are not part of it: its source follows their edits
    // itself (ListMediaSource::apply), and a key of every item would walk a
    // list of 165,000 on each change of the show.
    if (input.gt)
        key.push_back(input.gt->templateId);
    key.push_back(source.audioChannelOffset.value_or(0));
    // A key only has to compare equal to itself: broken UTF-8 in a path is replaced, not refused.
    return dumpJson(key);
}

Source* RunningSources::ownSource(const std::string& key) const
{
    const auto it = sources_.find(key);
    return it == sources_.end() ? nullptr : it->second.get();
}

Source* RunningSources::sourceFor(const std::string& key) const
{
    if (const auto it = sources_.find(key); it != sources_.end())
        return it->second.get();
    const InputState* input = store_.inputByKey(key);
    if (!input || input->virtualOf.empty())
        return nullptr;
    const auto it = sources_.find(input->virtualOf);
    return it == sources_.end() ? nullptr : it->second.get();
}

std::string RunningSources::sourceInputId(const std::string& key) const
{
    const InputState* input = store_.inputByKey(key);
    if (input && !input->virtualOf.empty() && store_.inputByKey(input->virtualOf))
        return input->virtualOf;
    return key;
}

void RunningSources::reloadSource(const std::string& key)
{
    sourceKeys_.erase(key);
    syncSources();
}

// GUI thread, after every change of the store.
void RunningSources::syncSources()
{
    if (!devices_.compositor() || syncing_)
        return;
    syncing_ = true;
    // Starting a source may change the show: walk a copy of the keys.
    std::vector<std::string> keys;
    keys.reserve(store_.state.inputs.size());
    for (const InputState& input : store_.state.inputs)
        keys.push_back(input.key);
    // The sources of removed inputs end (and their GPU resources go) before
    // any source is made: an input that replaces another on the same device
    // in one turn finds the device free.
    const std::set<std::string> present(keys.begin(), keys.end());
    std::vector<std::string> gone;
    for (const auto& [key, text] : sourceKeys_)
        if (!present.count(key))
            gone.push_back(key);
    for (const std::string& key : gone) {
        destroySource(key);
        sourceKeys_.erase(key);
        troubles_.erase(key);
    }
    releaseInputs(gone);
    for (const std::string& key : keys) {
        const InputState* input = store_.inputByKey(key);
        if (!input)
            continue;
        const bool isVirtual = !input->virtualOf.empty();
        std::string newKey = isVirtual ? "virtual:" + input->virtualOf : sourceKey(*input);
        if (const auto known = sourceKeys_.find(key); known != sourceKeys_.end() && known->second == newKey) {
            if (!isVirtual) {
                if (const auto running = sources_.find(key); running != sources_.end())
                    running->second->apply(*input);
            }
            continue;
        }
        sourceKeys_[key] = std::move(newKey);
        // The old source goes before its replacement is made.
        destroySource(key);
        if (!isVirtual) {
            const InputState copy = *input;
            createSource(copy);
        }
    }
    syncing_ = false;
}

void RunningSources::releaseAll()
{
    std::vector<std::string> keys;
    for (const auto& [key, source] : sources_)
        keys.push_back(key);
    for (const auto& [key, sourceKey] : sourceKeys_)
        keys.push_back(key);
    for (const std::string& key : keys)
        destroySource(key);
    sourceKeys_.clear();
    troubles_.clear();
    releaseInputs(keys);
}

void RunningSources::stopAll()
{
    while (!sources_.empty()) {
        auto it = sources_.begin();
        const std::string key = it->first;
        std::unique_ptr<Source> source = std::move(it->second);
        sources_.erase(it);
        endSource(key, std::move(source));
    }
    // The engine stops: its sources get a moment to end, a stuck one is left.
    if (!releasedWithin(std::chrono::milliseconds(3000)))
        qWarning("A source did not end within 3 s; it is left behind");
}

void RunningSources::endSource(const std::string& key, std::unique_ptr<Source> source)
{
    closeReports(key);
    if (!source)
        return;
    if (!source->endsOffGuiThread()) {
        source.reset();
        return;
    }
    endAside([ending = std::shared_ptr<Source>(std::move(source))]() mutable { ending.reset(); });
}

void RunningSources::setGenlockSource(const std::string& key)
{
    genlockSource_ = key;
    for (auto& [sourceKey, source] : sources_)
        source->genlock.store(!genlockSource_.empty() && genlockSource_ == sourceKey);
}

void RunningSources::destroySource(const std::string& key)
{
    if (const auto it = sources_.find(key); it != sources_.end()) {
        std::unique_ptr<Source> source = std::move(it->second);
        sources_.erase(it);
        endSource(key, std::move(source));
    }
}

void RunningSources::releaseInputs(const std::vector<std::string>& keys)
{
    if (keys.empty())
        return;
    if (AudioEngine* audio = devices_.audioEngine())
        for (const std::string& key : keys)
            audio->dropMeters(key);
    // Memory goes back once the render thread has let go of their pictures
    // and textures and their sources' ends have finished, however long that takes.
    if (Compositor* compositor = devices_.compositor()) {
        devices_.makeGpuCurrent();
        compositor->disposeInputs(keys, &returnPictureMemory);
    } else {
        returnPictureMemory();
    }
}

void RunningSources::createSource(const InputState& input)
{
    std::unique_ptr<Source> source;
    try {
        source = input.programHeld ? std::make_unique<HeldProgramCard>(input) : makeSource(input);
    } catch (const std::exception& e) {
        qWarning("source %s", e.what());
        return;
    }
    if (!source)
        return;
    installReports(*source, input.key);
    source->genlock.store(!genlockSource_.empty() && genlockSource_ == input.key);
    // A paused live input shows a frozen picture.
    source->paused.store(source->isLive() && playState(input) == PlayState::Paused && input.hasVideo);
    Source& started = *source;
    sources_[input.key] = std::move(source);
    started.setLoop(input.loop);
    started.setRate(input.rate);
    started.start();
    if (playState(input) == PlayState::Running)
        started.play();
    audioChanged_();
}

}  // namespace kvn
