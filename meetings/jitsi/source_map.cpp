// Which SSRC is whose: the focus's Jingle sources (compact JSON and
// elements), the receivers they make, the streams handed to the receivers
// as the service wants them, the decoded pictures and sound routed to the
// service, and the return feed's way to the senders.
#include "meetings/jitsi/demux.h"
#include "meetings/jitsi/jitsi_session.h"
#include "meetings/media/audio_receiver.h"
#include "meetings/media/audio_sender.h"
#include "meetings/media/playout_mixer.h"
#include "meetings/media/video_receiver.h"
#include "meetings/media/video_sender.h"
#include "model/json.h"

#include <QLoggingCategory>
#include <nlohmann/json.hpp>
#include <set>
#include <tuple>

namespace kvn::jitsi {

namespace {

struct JingleSource {
    std::uint32_t ssrc = 0;
    std::string owner;
    std::string name;
    bool video = false;
    bool desktop = false;
};

// Groups of one Jingle element: FID pairs and the SSRCs never mapped alone.
struct Groups {
    std::map<std::uint32_t, std::uint32_t> rtxOf;
    std::set<std::uint32_t> secondary;

    void add(const std::string& semantics, const std::vector<std::uint32_t>& ssrcs)
    {
        if (ssrcs.size() < 2 || semantics.empty())
            return;
        const char first = char(std::tolower(static_cast<unsigned char>(semantics[0])));
        if (first == 'f') {
            rtxOf[ssrcs[0]] = ssrcs[1];
            secondary.insert(ssrcs[1]);
        } else if (first == 's') {
            secondary.insert(ssrcs.begin() + 1, ssrcs.end());
        }
    }
};

std::uint32_t ssrcNumber(const Json& value)
{
    if (value.is_number_unsigned() || value.is_number_integer()) {
        const auto n = value.get<std::int64_t>();
        return n > 0 && n <= 0xFFFFFFFFLL ? std::uint32_t(n) : 0;
    }
    return 0;
}

std::uint32_t ssrcText(const QString& text)
{
    bool ok = false;
    const qulonglong n = text.toULongLong(&ok, 10);
    return ok && n <= 0xFFFFFFFFULL ? std::uint32_t(n) : 0;
}

std::string textMember(const Json& object, const char* key)
{
    const auto it = object.find(key);
    return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// The compact sources of a "json-message": {"sources": {owner: [video, groups, audio]}}.
void readCompact(const Xml& jingle, std::vector<JingleSource>& out, Groups& groups)
{
    const Xml* message = jingle.child(QStringLiteral("json-message"));
    if (!message)
        return;
    Json root;
    try {
        root = parseJson(message->text.toStdString());
    } catch (const std::exception&) {
        return;
    }
    if (!root.is_object())
        return;
    const auto sources = root.find("sources");
    if (sources == root.end() || !sources->is_object())
        return;
    for (const auto& [owner, lists] : sources->items()) {
        if (!lists.is_array())
            continue;
        for (const std::size_t index : {std::size_t(0), std::size_t(2)}) {
            if (lists.size() <= index || !lists[index].is_array())
                continue;
            for (const Json& entry : lists[index]) {
                if (!entry.is_object())
                    continue;
                JingleSource source;
                if (const auto s = entry.find("s"); s != entry.end())
                    source.ssrc = ssrcNumber(*s);
                source.owner = owner;
                source.name = textMember(entry, "n");
                source.video = index == 0;
                source.desktop = textMember(entry, "v") == "d" || textMember(entry, "videoType") == "desktop";
                out.push_back(std::move(source));
            }
        }
        if (lists.size() > 1 && lists[1].is_array()) {
            for (const Json& group : lists[1]) {
                if (!group.is_array() || group.size() < 3 || !group[0].is_string())
                    continue;
                std::vector<std::uint32_t> ssrcs;
                for (std::size_t i = 1; i < group.size(); ++i)
                    if (group[i].is_number())
                        ssrcs.push_back(ssrcNumber(group[i]));
                groups.add(group[0].get<std::string>(), ssrcs);
            }
        }
    }
}

void readElements(const Xml& jingle, std::vector<JingleSource>& out, Groups& groups)
{
    for (const Xml* content : jingle.childrenNamed(QStringLiteral("content"))) {
        const Xml* description = content->child(QStringLiteral("description"));
        if (!description)
            continue;
        const QString name = content->attr(QStringLiteral("name"));
        const bool video = name == QLatin1String("video") ||
                           (name != QLatin1String("video") &&
                            description->attr(QStringLiteral("media")) == QLatin1String("video"));
        for (const Xml* element : description->childrenNamed(QStringLiteral("source"))) {
            JingleSource source;
            source.ssrc = ssrcText(element->attr(QStringLiteral("ssrc")));
            source.name = element->attr(QStringLiteral("name")).toStdString();
            source.video = video;
            source.desktop = element->attr(QStringLiteral("videoType")).compare(QLatin1String("desktop"),
                                                                                Qt::CaseInsensitive) == 0;
            if (const Xml* info = element->child(QStringLiteral("ssrc-info"))) {
                const QString owner = info->attr(QStringLiteral("owner"));
                source.owner = owner.mid(owner.lastIndexOf(QLatin1Char('/')) + 1).toStdString();
            }
            if (source.owner.empty()) {
                const auto dash = source.name.rfind('-');
                if (dash != std::string::npos)
                    source.owner = source.name.substr(0, dash);
            }
            out.push_back(std::move(source));
        }
        for (const Xml* group : description->childrenNamed(QStringLiteral("ssrc-group"))) {
            std::vector<std::uint32_t> ssrcs;
            for (const Xml* member : group->childrenNamed(QStringLiteral("source")))
                ssrcs.push_back(ssrcText(member->attr(QStringLiteral("ssrc"))));
            groups.add(group->attr(QStringLiteral("semantics")).toStdString(), ssrcs);
        }
    }
}

bool looksLikeShare(const std::string& name)
{
    const bool camera = name.size() >= 3 && name.compare(name.size() - 3, 3, "-v0") == 0;
    return name.size() > 3 && !camera && name.find("-v") != std::string::npos;
}

}  // namespace

void Jitsi::applySources(const Xml& jingle, bool add)
{
    std::vector<JingleSource> records;
    Groups groups;
    readCompact(jingle, records, groups);
    readElements(jingle, records, groups);
    const std::string self = nick_.toStdString();
    bool mapped = false;
    for (const JingleSource& record : records) {
        if (record.ssrc == 0 || record.owner.empty() || record.owner == "jvb" || record.owner == self ||
            groups.secondary.count(record.ssrc))
            continue;
        const bool fallback = record.desktop || (record.video && looksLikeShare(record.name));
        const bool desktop = isDesktopSource(record.name, fallback);
        const std::string owner = add ? record.owner : std::string();
        if (record.video) {
            const auto rtx = groups.rtxOf.find(record.ssrc);
            mapVideo(record.ssrc, add && rtx != groups.rtxOf.end() ? rtx->second : 0, owner, desktop, record.name);
        } else {
            mapAudio(record.ssrc, owner);
        }
        mapped = true;
    }
    if (mapped) {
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
    std::lock_guard lock(senderMutex_);
    if (videoSender_)
        videoSender_->push(picture);
}

void Jitsi::pushReturnAudio(const float* samples, size_t frames)
{
    std::lock_guard lock(senderMutex_);
    if (audioSender_)
        audioSender_->push(samples, frames);
}

void Jitsi::setVideoRate(int kbps, int fps)
{
    videoKbps_ = kbps;
    videoFps_ = fps;
    std::lock_guard lock(senderMutex_);
    if (videoSender_) {
        videoSender_->targetKbps.store(kbps);
        videoSender_->fps.store(fps);
    }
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
