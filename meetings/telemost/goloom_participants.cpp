// The meeting's other participants, the video slots the server assigns,
// the slot sizes the client asks for, and the routing of every received
// video line to a participant's camera or screen share.
#include "meetings/media/video_receiver.h"
#include "meetings/telemost/goloom.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace kvn::telemost {

namespace {

// Both limits are multiples of four, like the rounded count they bound, so clamping keeps to the
// same steps.
constexpr int kMinSlots = 4;
constexpr int kMaxSlots = 48;

// The key under which wanted_ holds a size. The suffix keeps a participant's camera and screen
// share apart.
std::string streamKey(const std::string& participantId, bool screenShare)
{
    return screenShare ? participantId + "#share" : participantId;
}

}  // namespace

// Two spare slots are added and the sum is rounded up to a multiple of four. With 3 participants
// and 1 sharer, n is 6 and (6 + 3) / 4 * 4 gives 8; an empty meeting gives 4, and 60 participants
// are held to 48. The 64-bit sum cannot overflow.
int slotCount(int participants, int sharers)
{
    const int64_t n = int64_t(participants) + 2 + sharers;
    const int64_t rounded = (n + 3) / 4 * 4;
    return int(std::clamp<int64_t>(rounded, kMinSlots, kMaxSlots));
}

// The payload is the full list: whoever is not in it disappears. Compare onUpsertDescription,
// which merges.
void Goloom::onUpdateDescription(const Json& payload)
{
    std::vector<Participant> list = readDescriptions(payload, peerId_);
    for (Participant& p : list) {
        // Ratings also come by onQualityReport, so a description without one must not wipe out
        // what is already known.
        if (!p.networkScore.empty())
            continue;
        for (const Participant& old : participants_)
            if (old.id == p.id)
                p.networkScore = old.networkScore;  // the last one wins
    }
    participants_ = std::move(list);
    // A changed number of people or sharers may change the slot count; sendSlots stays quiet if it
    // does not.
    sendSlots(false);
    if (callbacks_.onChanged)
        callbacks_.onChanged();
}

// Adds unknown participants at the end and updates known ones where they stand, so the order of
// the list is stable.
void Goloom::onUpsertDescription(const Json& payload)
{
    for (Participant& p : readDescriptions(payload, peerId_)) {
        const auto old = std::find_if(participants_.begin(), participants_.end(),
                                      [&](const Participant& o) { return o.id == p.id; });
        if (old == participants_.end()) {
            participants_.push_back(std::move(p));
            continue;
        }
        old->name = p.name;
        old->sendAudio = p.sendAudio;
        old->sendVideo = p.sendVideo;
        old->sendSharing = p.sendSharing;
        // An empty rating means the description had none; the known one stays.
        if (!p.networkScore.empty())
            old->networkScore = p.networkScore;
    }
    sendSlots(false);
    if (callbacks_.onChanged)
        callbacks_.onChanged();
}

void Goloom::onRemoveDescription(const Json& payload)
{
    // An id that is not in the list is simply passed over.
    for (const std::string& id : readRemovedIds(payload))
        std::erase_if(participants_, [&](const Participant& p) { return p.id == id; });
    sendSlots(false);
    if (callbacks_.onChanged)
        callbacks_.onChanged();
}

void Goloom::onQualityReport(const Json& payload)
{
    // A report on someone not yet described is dropped, since there is no entry to hold it.
    for (const auto& [id, score] : readQualityReports(payload))
        for (Participant& p : participants_)
            if (p.id == id)
                p.networkScore = score;
    if (callbacks_.onChanged)
        callbacks_.onChanged();
}

void Goloom::onSlotsConfig(const Json& payload)
{
    std::optional<std::vector<Slot>> list = readSlotsConfig(payload, slotKey_);
    if (!list)
        return;  // the answer to an older request
    // The order matters: the new slots first, then the routes made from them, then the sizes,
    // which go by slot position and may differ after a reassignment. The exchange with the server
    // settles when the computed sizes equal those last sent.
    slots_ = std::move(*list);
    applySlots();
    sendSlots(false);
    if (callbacks_.onChanged)
        callbacks_.onChanged();
}

// Works out the size wanted for each slot and sends the request if it differs from the last one.
// `force` sends it regardless, as the greeting needs.
void Goloom::sendSlots(bool force)
{
    if (state_ != "connected")
        return;
    const int sharers = int(std::count_if(participants_.begin(), participants_.end(),
                                          [](const Participant& p) { return p.sendSharing; }));
    const int n = slotCount(int(participants_.size()), sharers);
    // Slots that are free, unwanted or not yet assigned keep the default size. The server's list
    // may be longer or shorter than n, so the loop stops at whichever ends first.
    std::vector<Size> sizes(static_cast<size_t>(n));
    for (size_t i = 0; i < sizes.size() && i < slots_.size(); ++i) {
        if (slots_[i].participantId.empty())
            continue;
        const auto want = wanted_.find(streamKey(slots_[i].participantId, slots_[i].screenShare));
        if (want != wanted_.end())
            sizes[i] = want->second;
    }
    if (!force && sizes == lastSlotSizes_)
        return;
    lastSlotSizes_ = sizes;
    // Raised before sending, so readSlotsConfig can tell late answers apart: once request 5 is
    // out, an answer with key 4 is refused.
    ++slotKey_;
    Json list = Json::array();
    for (const Size& size : sizes)
        list.push_back({{"width", size.width}, {"height", size.height}});
    send("setSlots", Json{{"slots", std::move(list)},
                          {"audioSlotsCount", 0},
                          {"key", slotKey_},
                          {"shutdownAllVideo", false},
                          {"withSelfView", false},
                          {"selfViewVisibility", "ON_LOADING_THEN_HIDE"},
                          {"gridConfig", Json::object()}});
}

// Matches the slots to the received video lines and resets the receivers whose participant, kind
// or wanted state changed. It can be called at any time; with nothing changed it does nothing.
void Goloom::applySlots()
{
    struct Target {
        std::string participantId;
        bool screenShare = false;
        bool wanted = false;
    };
    std::map<std::string, Target> targets;
    for (const Slot& slot : slots_) {
        // Without a media line or a participant there is nothing to route.
        if (slot.mid.empty() || slot.participantId.empty())
            continue;
        const auto want = wanted_.find(streamKey(slot.participantId, slot.screenShare));
        targets[slot.mid] = {slot.participantId, slot.screenShare, want != wanted_.end() && want->second.width > 0};
    }
    struct Reset {
        std::shared_ptr<VideoReceiver> receiver;
        uint64_t generation;
        bool wanted;
    };
    std::vector<Reset> resets;
    {
        std::lock_guard lock(routeMutex_);
        for (const auto& [mid, receiver] : videoReceivers_) {
            const auto found = targets.find(mid);
            // A line no slot mentions gets an empty target, which turns it off and detaches its
            // former participant.
            const Target target = found == targets.end() ? Target{} : found->second;
            Route& route = routes_[mid];
            // A generation of 0 marks an entry that operator[] has just created. It must be set up
            // even if its target is empty too.
            if (route.generation != 0 && route.participantId == target.participantId &&
                route.screenShare == target.screenShare && route.wanted == target.wanted)
                continue;
            // The new number makes deliverPicture refuse pictures still under way for the previous
            // participant.
            route = {target.participantId, target.screenShare, ++routeGeneration_, target.wanted};
            resets.push_back({receiver, route.generation, route.wanted});
        }
    }
    // Done after the lock is released, so no receiver is called while holding the mutex that
    // deliverPicture takes. The shared pointers keep the receivers alive meanwhile.
    for (const Reset& reset : resets)
        reset.receiver->reset(reset.generation, reset.wanted);
}

void Goloom::setWanted(const Wanted& wanted)
{
    // Saves the route and size work when the view asks for the same again.
    if (wanted == wanted_)
        return;
    wanted_ = wanted;
    applySlots();
    sendSlots(false);
}

// Passes a picture on if its line still has the route it was decoded for; otherwise the picture is
// dropped. The frame is handed to the callback as it is, neither copied nor freed here.
void Goloom::deliverPicture(const std::string& mid, uint64_t generation, AVFrame* frame)
{
    std::string participantId;
    bool screenShare = false;
    {
        std::lock_guard lock(routeMutex_);
        const auto route = routes_.find(mid);
        if (route == routes_.end() || route->second.generation != generation || !route->second.wanted)
            return;
        // Copied under the lock so that the callback can run without it.
        participantId = route->second.participantId;
        screenShare = route->second.screenShare;
    }
    if (callbacks_.onVideo)
        callbacks_.onVideo(participantId, screenShare, frame);
}

}  // namespace kvn::telemost
