// Which SSRC is whose: the focus's Jingle sources (compact JSON and
// elements), the receivers they make, the streams handed to the receivers
// as the service wants them, the decoded pictures and sound routed to the
// service, and the return feed's way to the senders.
#include "meetings/jitsi/demux.h"
#include "meetings/jitsi/jingle_sources.h"
#include "meetings/jitsi/jitsi_session.h"
#include "meetings/media/audio_receiver.h"
#include "meetings/media/audio_sender.h"
#include "meetings/media/playout_mixer.h"
#include "meetings/media/video_receiver.h"
#include "meetings/media/video_sender.h"

#include <QLoggingCategory>
#include <tuple>

namespace kvn::jitsi {

void Jitsi::applySources(const Xml& jingle, bool add)
{
    const std::vector<JingleSource> sources = readJingleSources(jingle, nick_.toStdString());
    for (const JingleSource& source : sources) {
        const bool desktop = isDesktopSource(source.name, source.desktop);
        const std::string owner = add ? source.owner : std::string();
        if (source.video)
            mapVideo(source.ssrc, add ? source.rtx : 0, owner, desktop, source.name);
        else
            mapAudio(source.ssrc, owner);
    }
    if (!sources.empty()) {
        updateStreams();
        rosterChanged();
    }
}

bool Jitsi::receiverRoom(bool video)
{
    const std::size_t count = video ? videoEntries_.size() : audioOwners_.size();
    if (count < kMaxReceivers)
        return true;
    if (!capWarned_) {
        capWarned_ = true;
        qWarning() << "Jitsi: the meeting names more streams than Kavren receives; the rest are ignored";
    }
    return false;
}

void Jitsi::mapAudio(std::uint32_t ssrc, const std::string& owner)
{
    if (ssrc == 0 || !demux_)
        return;
    std::lock_guard lock(routes_->mediaMutex);
    auto entry = audioOwners_.find(ssrc);
    if (entry == audioOwners_.end()) {
        if (!receiverRoom(false))
            return;
        entry = audioOwners_.emplace(ssrc, std::string()).first;
    }
    auto& receiver = routes_->audioReceivers[ssrc];
    if (!receiver) {
        receiver = std::make_shared<telemost::AudioReceiver>(
            std::to_string(ssrc),
            [this, ssrc](const std::string&, const float* samples, size_t frames) { onAudioDecoded(ssrc, samples, frames); });
        receiver->configure(audioPayloads_);
    }
    entry->second = owner;
}

void Jitsi::mapVideo(std::uint32_t ssrc, std::uint32_t rtx, const std::string& owner, bool desktop,
                     const std::string& sourceName)
{
    if (ssrc == 0 || !demux_)
        return;
    std::lock_guard lock(routes_->mediaMutex);
    auto found = videoEntries_.find(ssrc);
    if (found == videoEntries_.end()) {
        if (!receiverRoom(true))
            return;
        found = videoEntries_.emplace(ssrc, VideoEntry{}).first;
    }
    VideoEntry& entry = found->second;
    auto& receiver = routes_->videoReceivers[ssrc];
    if (!receiver) {
        receiver = std::make_shared<telemost::VideoReceiver>(
            "Jitsi", std::to_string(ssrc), [this, ssrc](const std::string&, std::uint64_t generation, AVFrame* frame) {
                onVideoDecoded(ssrc, generation, frame);
            });
        receiver->configure(videoPayloads_, Demux::rtcpSender(demux_));
    }
    if (rtx != 0 && rtx != entry.rtx) {
        if (entry.rtx != 0)
            routes_->rtxToPrimary.erase(entry.rtx);
        entry.rtx = rtx;
        routes_->rtxToPrimary[rtx] = ssrc;
    }
    entry.sourceName = sourceName;
    if (entry.owner != owner || entry.desktop != desktop || entry.generation == 0) {
        entry.owner = owner;
        entry.desktop = desktop;
        entry.generation = 0;
    }
}

void Jitsi::updateStreams()
{
    std::vector<std::tuple<bool, std::uint64_t, std::shared_ptr<telemost::VideoReceiver>>> handed;
    {
        std::lock_guard lock(routes_->mediaMutex);
        for (auto& [ssrc, entry] : videoEntries_) {
            const std::string key = entry.desktop ? entry.owner + "#share" : entry.owner;
            const auto want = wantedViews_.find(key);
            const bool wanted = !entry.owner.empty() && want != wantedViews_.end() && want->second > 0;
            if (entry.generation != 0 && entry.active == wanted)
                continue;
            entry.active = wanted;
            entry.generation = ++streamCounter_;
            handed.emplace_back(wanted, entry.generation, routes_->videoReceivers[ssrc]);
        }
    }
    for (const auto& [wanted, generation, receiver] : handed)
        if (receiver)
            receiver->reset(generation, wanted);
}

// A presence's SourceInfo may call a stream a share (or not) after the
// focus named it: the entry follows and gets a new generation.
void Jitsi::applySourceTypes()
{
    bool changed = false;
    {
        std::lock_guard lock(routes_->mediaMutex);
        for (auto& [ssrc, entry] : videoEntries_) {
            const auto type = sourceTypes_.find(entry.sourceName);
            if (type != sourceTypes_.end() && type->second != entry.desktop) {
                entry.desktop = type->second;
                entry.generation = 0;
                changed = true;
            }
        }
    }
    if (changed)
        updateStreams();
}

bool Jitsi::isDesktopSource(const std::string& name, bool fallback) const
{
    const auto type = sourceTypes_.find(name);
    return type != sourceTypes_.end() ? type->second : fallback;
}

void Jitsi::onVideoDecoded(std::uint32_t ssrc, std::uint64_t generation, AVFrame* frame)
{
    std::string owner;
    bool desktop = false;
    {
        std::lock_guard lock(routes_->mediaMutex);
        const auto entry = videoEntries_.find(ssrc);
        if (entry == videoEntries_.end() || entry->second.generation != generation || !entry->second.active)
            return;
        owner = entry->second.owner;
        desktop = entry->second.desktop;
    }
    if (callbacks_.onVideo)
        callbacks_.onVideo(owner, desktop, frame);
}

void Jitsi::onAudioDecoded(std::uint32_t ssrc, const float* samples, size_t frames)
{
    std::string owner;
    {
        std::lock_guard lock(routes_->mediaMutex);
        const auto entry = audioOwners_.find(ssrc);
        if (entry != audioOwners_.end())
            owner = entry->second;
    }
    if (owner.empty())
        return;
    if (callbacks_.onAudio)
        callbacks_.onAudio(owner, samples, frames);
    if (mixer_)
        mixer_->push(std::to_string(ssrc), samples, frames);
}

void Jitsi::setWantedViews(const std::map<std::string, int>& wanted)
{
    if (wanted == wantedViews_)
        return;
    wantedViews_ = wanted;
    updateStreams();
    sendConstraints();
}

void Jitsi::pushReturnVideo(telemost::Nv12Picture& picture)
{
    senders_.pushVideo(picture);
}

void Jitsi::pushReturnAudio(const float* samples, size_t frames)
{
    senders_.pushAudio(samples, frames);
}

void Jitsi::setVideoRate(int kbps, int fps)
{
    videoFormat_ = {kbps, fps};
    senders_.setFormat(videoFormat_);
}

std::pair<std::size_t, std::size_t> Jitsi::receiverCount() const
{
    std::lock_guard lock(routes_->mediaMutex);
    return {routes_->videoReceivers.size(), routes_->audioReceivers.size()};
}

Jitsi::VideoRoute Jitsi::videoRoute(std::uint32_t ssrc) const
{
    std::lock_guard lock(routes_->mediaMutex);
    const auto entry = videoEntries_.find(ssrc);
    if (entry == videoEntries_.end())
        return {};
    return {entry->second.owner, entry->second.desktop, entry->second.active, entry->second.generation};
}

std::string Jitsi::audioOwner(std::uint32_t ssrc) const
{
    std::lock_guard lock(routes_->mediaMutex);
    const auto entry = audioOwners_.find(ssrc);
    return entry != audioOwners_.end() ? entry->second : std::string();
}

}  // namespace kvn::jitsi
