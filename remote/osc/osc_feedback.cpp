// State feedback (change-only per address, evaluated only when the store or
// the tally moved) and meters (rounded, sent when they change).
#include "remote/osc/osc_server.h"

#include "engine/audio_mix.h"
#include "engine/engine.h"
#include "engine/tally.h"
#include "model/settings_ext.h"
#include "model/store.h"
#include "remote/state_json.h"

#include <QDateTime>
#include <cmath>

namespace kvn {
namespace {

// Builds a full snapshot of the show as OSC messages and compares each one's encoded bytes with
// the last packet stored for its address, so changes are found after rounding. flushState sends
// the differences to the current destinations, while sendState gives its own set the whole
// snapshot. Both go through lastState_, a single memory shared by the destinations, so the order
// in which it is read and overwritten matters. Meters keep a memory of their own in lastMeter_ and
// skip the serial and tally check.
OscArg intArg(std::int64_t v) { return OscArg{'i', v, 0, {}}; }
// Rounded to 3 decimals, halves away from zero, sent as a float.
OscArg level(double x) { return OscArg{'f', 0, std::round(x * 1000) / 1000, {}}; }

}  // namespace

// The set merges duplicates: an endpoint that is both a configured target and a subscriber gets
// each packet once.
std::set<OscEndpoint> OscServer::feedbackDestinations() const
{
    std::set<OscEndpoint> to(targets_.begin(), targets_.end());
    to.insert(subscribers_.begin(), subscribers_.end());
    if (settings_.replyToSender && lastSender_)
        to.insert(*lastSender_);
    return to;
}

std::vector<OscMessage> OscServer::stateMessages() const
{
    const ProductionState& show = Store::instance().state;
    const Tally& tally = Engine::instance().tally();
    std::vector<OscMessage> out;
    out.reserve(5 * show.inputs.size() + 16);
    out.push_back({"/kvn/active", {intArg(net::inputNumberOf(show, show.active))}});
    out.push_back({"/kvn/preview", {intArg(net::inputNumberOf(show, show.preview))}});
    out.push_back({"/kvn/inputs", {intArg(std::int64_t(show.inputs.size()))}});
    for (const InputState& input : show.inputs) {
        const std::string base = "/kvn/input/" + std::to_string(input.number);
        // Programme wins over preview: an input in both sets reports 1, one in preview alone 2,
        // one in neither 0.
        const int t = tally.programmeSet().count(input.key) ? 1 : tally.previewSet().count(input.key) ? 2 : 0;
        out.push_back({"/kvn/tally/" + std::to_string(input.number), {intArg(t)}});
        out.push_back({base + "/volume", {level(input.audio.volume / 100)}});
        out.push_back({base + "/name", {OscArg{'s', 0, 0, input.title}}});
        out.push_back({base + "/mute", {intArg(input.audio.muted ? 1 : 0)}});
    }
    out.push_back({"/kvn/master/volume", {level(show.audio.master.volume / 100)}});
    out.push_back({"/kvn/master/mute", {intArg(show.audio.master.muted ? 1 : 0)}});
    // Eight slots are reported however many overlays exist, so a slot that empties sends 0 instead
    // of falling silent. Slot k = 0 goes out as /kvn/overlay/1.
    for (std::size_t k = 0; k < 8; ++k) {
        int number = 0;
        if (k < show.overlays.size() && show.overlays[k].input && show.overlays[k].phase != "off")
            number = net::inputNumberOf(show, show.overlays[k].input);
        out.push_back({"/kvn/overlay/" + std::to_string(k + 1), {intArg(number)}});
    }
    const OutputsStatus& o = show.outputsStatus;
    out.push_back({"/kvn/ftb", {intArg(show.fadeToBlack ? 1 : 0)}});
    out.push_back({"/kvn/tbar", {level(show.tbar)}});
    out.push_back({"/kvn/recording", {intArg(o.recording ? 1 : 0)}});
    out.push_back({"/kvn/streaming",
                   {intArg(std::find(o.streaming.begin(), o.streaming.end(), true) != o.streaming.end() ? 1 : 0)}});
    out.push_back({"/kvn/external", {intArg(o.external ? 1 : 0)}});
    out.push_back({"/kvn/multicorder", {intArg(o.multiCorder ? 1 : 0)}});
    const Json deck = settingsExt(Store::instance(), "deck");
    int page = 0;
    if (deck.is_object())
        if (const auto it = deck.find("page"); it != deck.end() && it->is_number_integer())
            page = it->get<int>();
    // The stored page counts from 0 and the sent one from 1. A missing or non-integer page counts
    // as 0 and is sent as 1.
    out.push_back({"/kvn/deck/page", {intArg(page + 1)}});
    return out;
}

void OscServer::flushState()
{
    const std::set<OscEndpoint> to = feedbackDestinations();
    // With nobody listening, the serial and tally are not marked as handled, so the change is
    // still pending when a destination appears.
    if (!to.empty())
        sendChanges(to);
}

void OscServer::sendChanges(const std::set<OscEndpoint>& to)
{
    const qint64 serial = qint64(Store::instance().serial());
    const std::string tally = Engine::instance().tally().tallyString();
    if (serial == lastSerial_ && tally == lastTally_)
        return;
    lastSerial_ = serial;
    lastTally_ = tally;
    std::set<std::string> seen;
    for (const OscMessage& m : stateMessages()) {
        seen.insert(m.address);
        std::string packet = osc::encodeMessage(m);
        // A new address gets an empty entry here. An encoded message is never empty, so its first
        // value is always sent.
        std::string& last = lastState_[m.address];
        if (last == packet)
            continue;
        last = std::move(packet);
        for (const OscEndpoint& e : to)
            sendPacket(e, m, last, false);
    }
    // What remains in the memory but not in the snapshot belongs to something gone, such as a
    // removed input. Its tally gets a closing 0 so that a lamp does not stay lit; the other
    // addresses are dropped silently. Erasing the entry makes the address count as new if it
    // returns.
    for (auto it = lastState_.begin(); it != lastState_.end();) {
        if (seen.count(it->first)) {
            ++it;
            continue;
        }
        if (it->first.starts_with("/kvn/tally/")) {
            const OscMessage off{it->first, {intArg(0)}};
            const std::string packet = osc::encodeMessage(off);
            for (const OscEndpoint& e : to)
                sendPacket(e, off, packet, false);
        }
        it = lastState_.erase(it);
    }
}

// The memory of what was sent is shared by every destination: the others
// are brought up to date first, so that storing the dump keeps no change
// from them. With no others, what the memory held is nobody's any more.
void OscServer::sendState(const std::set<OscEndpoint>& to)
{
    if (to.empty())
        return;
    std::set<OscEndpoint> others = feedbackDestinations();
    for (const OscEndpoint& e : to)
        others.erase(e);
    // sendChanges may overwrite entries only because the others receive those same changes; the
    // loop below then overwrites them again for the dump.
    if (others.empty())
        lastState_.clear();
    else
        sendChanges(others);
    for (const OscMessage& m : stateMessages()) {
        std::string packet = osc::encodeMessage(m);
        for (const OscEndpoint& e : to)
            sendPacket(e, m, packet, false);
        lastState_[m.address] = std::move(packet);
    }
}

// Not a pure query: a true answer also records the time and starts a new interval. A refusal
// leaves the old time, so repeated requests do not prolong the wait.
bool OscServer::dumpAllowed(const OscEndpoint& to)
{
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    qint64& last = lastDump_[to];
    if (last != 0 && now - last < kDumpIntervalMs)
        return false;
    last = now;
    // Only entries whose interval has run out are dropped, and those would be allowed anyway. The
    // entry just written has age 0 and stays.
    if (lastDump_.size() > 4 * kMaxSubscribers)  // forget old senders, keep the map small
        std::erase_if(lastDump_, [now](const auto& e) { return now - e.second >= kDumpIntervalMs; });
    return true;
}

void OscServer::sendMeters()
{
    if (!settings_.meters || feedbackDestinations().empty())
        return;
    AudioMix& mix = Engine::instance().audioMix();
    const StereoLevel master = mix.masterLevels();
    sendMeter("/kvn/master/meter", master.left, master.right);
    if (!settings_.inputMeters)
        return;
    for (const InputState& input : Store::instance().state.inputs) {
        const StereoLevel l = mix.inputLevel(input.key);
        sendMeter("/kvn/input/" + std::to_string(input.number) + "/meter", l.left, l.right);
    }
}

// Comparing encoded packets hides changes below the rounding step: 0.50012 and 0.50041 both become
// 0.5, so the second is not sent. A change in either channel sends both.
void OscServer::sendMeter(const std::string& address, double left, double right)
{
    const OscMessage m{address, {level(left), level(right)}};
    std::string packet = osc::encodeMessage(m);
    std::string& last = lastMeter_[address];
    if (last == packet)
        return;
    last = packet;
    for (const OscEndpoint& e : feedbackDestinations())
        sendPacket(e, m, packet, true);
}

}  // namespace kvn
