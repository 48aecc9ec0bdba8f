// The roster: who is in the meeting, what each one sends and which media
// sources are theirs. Every application, even one that changes nothing,
// reports the participants.
#include "meetings/teams/json_read.h"
#include "meetings/teams/teams_client.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace kvn::teams {

namespace {

// The value -1 stands for no source: a missing id, or one given as text such as "12", yields it,
// and applyRoster records only ids from 0 up.
std::int32_t sourceOf(const Json& stream)
{
    const Json& id = memberOf(stream, "sourceId");
    return id.is_number_integer() ? std::int32_t(id.get<std::int64_t>()) : -1;
}

// Matches "sendrecv" and "sendonly" but not "recvonly". A stream muted by the server counts as not
// sending, whatever its direction says.
bool sending(const Json& stream)
{
    const std::string direction = textOf(stream, "direction");
    return direction.size() >= 4 && direction.find("send") != std::string::npos &&
           memberOf(stream, "serverMuted") != Json(true);
}

// The entry of one participant; false when the participant is not present.
bool readEntry(const std::string& id, const Json& p, Teams::RosterEntry& entry)
{
    entry.id = id;
    entry.displayName = textOf(memberOf(p, "details"), "displayName");
    if (entry.displayName.empty())
        entry.displayName = id;
    const Json& endpoints = memberOf(p, "endpoints");
    if (textOf(p, "state") != "active" || !endpoints.is_object())
        return false;
    // An active participant is present only if at least one endpoint has a "call". What several
    // endpoints send is merged into one entry.
    bool present = false;
    for (const auto& [key, endpoint] : endpoints.items()) {
        if (!endpoint.is_object() || !endpoint.contains("call"))
            continue;
        present = true;
        const Json& streams = memberOf(memberOf(endpoint, "call"), "mediaStreams");
        if (streams.is_array())
            for (const Json& stream : streams) {
                const std::string type = textOf(stream, "type");
                // A stream without a label is taken as the main video; one with another label is
                // no main video.
                const std::string label = memberOf(stream, "label").is_null() ? "main-video" : textOf(stream, "label");
                if (type == "audio") {
                    entry.audioSourceId = sourceOf(stream);
                } else if (type == "video" && label == "main-video") {
                    // The source is kept even while the camera is off, and the last such stream
                    // wins; videoSending stays true once any of them sends. A screen share, by
                    // contrast, is recorded only while it is sending.
                    entry.videoSourceId = sourceOf(stream);
                    entry.videoSending = entry.videoSending || sending(stream);
                } else if (type == "applicationsharing-video" && sending(stream)) {
                    entry.screenSourceId = sourceOf(stream);
                    entry.screenSharing = true;
                }
            }
        // One unmuted endpoint is enough, and later ones cannot undo it. Only an explicit false
        // counts, so a participant without mute state reads as muted.
        if (!entry.unmuted) {
            const Json& muted = memberOf(memberOf(memberOf(endpoint, "endpointState"), "state"), "isMuted");
            entry.unmuted = muted == Json(false);
        }
    }
    return present;
}

}  // namespace

// Merges into the known roster: participants not mentioned stay as they are, and one is removed
// only when listed and no longer present.
void Teams::applyRoster(const Json& roster)
{
    // Absent participants read as an empty object; any other type as no roster.
    const Json& given = memberOf(roster, "participants");
    // Static because `people` is a reference and needs an object that outlives the expression.
    static const Json empty = Json::object();
    const Json& people = given.is_null() ? empty : given;
    if (!people.is_object())
        return;
    for (const auto& [id, p] : people.items()) {
        if (id == mri_)
            continue;
        RosterEntry entry;
        if (!readEntry(id, p, entry)) {
            // The map and the order list have to change together; a stale id in the list would
            // appear twice after a return.
            if (roster_.erase(id))
                rosterOrder_.erase(std::remove(rosterOrder_.begin(), rosterOrder_.end(), id), rosterOrder_.end());
            continue;
        }
        // The dominant flag comes from setDominant and not from the roster, so it is carried over
        // before the entry is replaced.
        if (const auto old = roster_.find(id); old != roster_.end())
            entry.dominant = old->second.dominant;
        else
            rosterOrder_.push_back(id);
        if (entry.audioSourceId >= 0)
            audioSources_[entry.audioSourceId] = id;
        roster_[id] = std::move(entry);
    }
    // Who sends what changed: the slots follow before anyone is told.
    requestVideos();
    if (callbacks_.onParticipants)
        callbacks_.onParticipants();
}

// Gives copies in the order in which participants were first seen; whoever leaves and returns
// moves to the end.
std::vector<Teams::RosterEntry> Teams::participants() const
{
    std::vector<RosterEntry> out;
    out.reserve(rosterOrder_.size());
    for (const std::string& id : rosterOrder_)
        if (const auto it = roster_.find(id); it != roster_.end())
            out.push_back(it->second);
    return out;
}

// An unknown id is ignored, and the change is not reported from here.
void Teams::setDominant(const std::string& participantId, bool dominant)
{
    if (const auto it = roster_.find(participantId); it != roster_.end())
        it->second.dominant = dominant;
}

}  // namespace kvn::teams
