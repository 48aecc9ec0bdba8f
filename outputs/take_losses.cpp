/*
 * Counts the frames that the outputs of one take lost and puts the result into words. A take opens
 * with begin, and sessions of its kinds that started since then belong to it. Figures of ended
 * sessions gather in done_; now adds the live ones to a copy for the running count, while finished
 * hands out the list and closes the take once no other session of it is left. The text functions
 * then merge losses, or failure messages, into one line.
 */
#include "outputs/take_losses.h"

#include "model/outputs_status.h"
#include "outputs/encoder/session.h"
#include "outputs/output_sessions.h"

#include <algorithm>
#include <string_view>

namespace kvn {

namespace {

// The session's own frames without a picture of their own (its count less
// its sinks') and `unsent` of its sinks', within the take's frames.
FrameTally tallyWith(const enc::SessionStats& stats, std::int64_t unsent)
{
    std::int64_t sinksDropped = 0;
    for (const enc::SinkStats& sink : stats.sinks)
        sinksDropped += sink.dropped;
    FrameTally tally;
    tally.frames = std::max(stats.takeFrames, stats.frames);
    // The session's count includes its sinks' drops, so those are taken out before the wanted
    // share goes back in. With 50 dropped and sinks at 10 and 30, the session's own are 10, and
    // the second sink's tally is 10 + 30 = 40. Frames must be set first and `dropped` before the
    // two below, as each bounds the next.
    tally.dropped = std::clamp<std::int64_t>(stats.dropped - sinksDropped + unsent, 0, tally.frames);
    tally.repeated = std::clamp<std::int64_t>(stats.repeated, 0, tally.dropped);
    tally.edges = std::min(stats.edgeDropped, tally.dropped);
    return tally;
}

}  // namespace

// Takes the worst connected sink and not the sum, since one frame missed by two sinks is still one
// frame of the take.
FrameTally sessionTally(const enc::SessionStats& stats)
{
    // One that never connected lost the take, which its stop tells.
    std::int64_t worstSink = 0;
    for (const enc::SinkStats& sink : stats.sinks)
        if (sink.connectedMs > 0)
            worstSink = std::max(worstSink, sink.dropped);
    return tallyWith(stats, worstSink);
}

FrameTally destinationTally(const enc::SessionStats& stats, int tag)
{
    // Stays 0 if no sink has this tag; the tally then holds just the session's own drops.
    std::int64_t own = 0;
    for (const enc::SinkStats& sink : stats.sinks)
        if (sink.tag == tag)
            own = sink.dropped;
    return tallyWith(stats, own);
}

void FrameTally::add(const FrameTally& other)
{
    frames += other.frames;
    dropped += other.dropped;
    repeated += other.repeated;
    edges += other.edges;
}

TakeLosses::TakeLosses(std::vector<OutputKind> kinds, DestinationName destination)
    : kinds_(std::move(kinds)), destination_(std::move(destination))
{
}

void TakeLosses::add(OutputTallies& tallies, const OutputEntry& entry, const enc::SessionStats& stats) const
{
    // Without a naming function, or for kinds not split by destination, a session counts as one
    // output. Otherwise its connected sinks are counted one by one, and drops of a shared encoder
    // appear in the figures of each.
    if (!destination_ || !sinksByDestination(entry.kind)) {
        tallies.add(entry.kind, entry.index, entry.name, sessionTally(stats));
        return;
    }
    // A destination that never connected lost the take, which its stop tells.
    for (const enc::SinkStats& sink : stats.sinks)
        if (sink.connectedMs > 0)
            tallies.add(entry.kind, sink.tag, destination_(entry, sink.tag), destinationTally(stats, sink.tag));
}

void TakeLosses::begin(double nowMs)
{
    startMs_ = nowMs;
    done_ = {};
}

bool TakeLosses::ofTake(const OutputEntry& entry) const
{
    // A start time of 0 means that no take is open. A session started in the same millisecond as
    // the take still belongs to it.
    return startMs_ > 0 && entry.startMs >= startMs_
           && std::find(kinds_.begin(), kinds_.end(), entry.kind) != kinds_.end();
}

void OutputTallies::add(OutputKind kind, int index, const std::string& name, const FrameTally& tally)
{
    // Kind and index identify an output, so a stream stopped and restarted within a take adds to
    // its earlier figures and keeps its first name.
    auto it = std::find_if(outputs_.begin(), outputs_.end(),
                           [&](const Output& o) { return o.kind == kind && o.index == index; });
    if (it == outputs_.end())
        it = outputs_.insert(outputs_.end(), Output{kind, index, {name, {}}});
    it->figures.tally.add(tally);
}

namespace {
double lostShare(const FrameTally& tally)
{
    // -1 ranks an output without losses below any that lost frames.
    return tally.lost() && tally.frames > 0 ? double(tally.dropped) / double(tally.frames) : -1.0;
}
}  // namespace

FrameTally OutputTallies::worst() const
{
    // The share decides, not the count: 30 of 1000 frames (0.03) is worse than 50 of 5000 (0.01).
    // On equal shares the output with more frames wins, so with no losses at all the longest one
    // supplies the frame count.
    const auto worst = std::max_element(outputs_.begin(), outputs_.end(), [](const Output& a, const Output& b) {
        return std::make_pair(lostShare(a.figures.tally), a.figures.tally.frames)
               < std::make_pair(lostShare(b.figures.tally), b.figures.tally.frames);
    });
    return worst == outputs_.end() ? FrameTally{} : worst->figures.tally;
}

std::vector<OutputTally> OutputTallies::list() const
{
    std::vector<Output> outputs = outputs_;
    // Sorts a copy by index, then kind, so the text does not depend on the order in which the
    // sessions ended.
    std::sort(outputs.begin(), outputs.end(), [](const Output& a, const Output& b) {
        return std::make_pair(a.index, int(a.kind)) < std::make_pair(b.index, int(b.kind));
    });
    std::vector<OutputTally> list;
    for (const Output& output : outputs)
        list.push_back(output.figures);
    return list;
}

FrameTally TakeLosses::now(const OutputSessions& sessions) const
{
    // Works on a copy: live figures are running totals, and storing them in done_ would count them
    // again at the next call.
    OutputTallies tallies = done_;
    for (const auto* list : {&sessions.running(), &sessions.finishing()})
        for (const std::shared_ptr<OutputEntry>& entry : *list)
            if (entry->session && ofTake(*entry))
                add(tallies, *entry, entry->session->stats());
    return tallies.worst();
}

bool TakeLosses::finished(const OutputEntry& entry, const enc::SessionStats& stats, const OutputSessions& sessions,
                          std::vector<OutputTally>& final)
{
    if (!ofTake(entry))
        return false;
    // Added before the search for others, so the figures are kept even when the take goes on and
    // the caller gets false.
    add(done_, entry, stats);
    for (const auto* list : {&sessions.running(), &sessions.finishing()})
        for (const std::shared_ptr<OutputEntry>& other : *list)
            if (other.get() != &entry && ofTake(*other))
                return false;
    // Reached only when no other running or finishing session belongs to the take. The ending
    // entry itself is left out of that search, as it may still be listed.
    final = done_.list();
    startMs_ = 0;  // over: later sessions start a take of their own
    done_ = {};
    return true;
}

std::string takeLossText(const std::vector<OutputTally>& outputs)
{
    // Each output with its own count, even where two recordings of one
    // programme lost the same frames: the operator reads which file lost
    // what, never one figure for both.
    std::string text;
    for (const OutputTally& output : outputs) {
        if (!output.tally.lost())
            continue;
        const std::string count = droppedFramesText(output.tally.dropped, output.tally.frames);
        // The name is put in front as soon as the take had several outputs, even if just one of
        // them lost frames.
        text += (text.empty() ? "" : "; ") + (outputs.size() > 1 ? output.name + ": " : std::string()) + count;
    }
    return text;
}

namespace {

constexpr std::string_view kKeeps = "the file keeps ";

// A failure's message in its parts: "<file>: <reason>", what the file
// keeps ("its first 12.3 s") and the rest (what to do).
struct FailureParts {
    std::string file, reason, keeps;
    std::vector<std::string> rest;
};

// "a.mp4: disk full; the file keeps its first 12.3 s; free some room" gives file "a.mp4", reason
// "disk full", keeps "its first 12.3 s" and one rest part. In the head the last ": " separates, so
// a file name may contain one itself.
FailureParts partsOf(const std::string& message)
{
    FailureParts parts;
    std::size_t at = 0;
    for (bool head = true; at <= message.size(); head = false) {
        const std::size_t end = std::min(message.find("; ", at), message.size());
        const std::string part = message.substr(at, end - at);
        if (head) {
            const std::size_t colon = part.rfind(": ");
            parts.file = colon == std::string::npos ? std::string() : part.substr(0, colon);
            parts.reason = colon == std::string::npos ? part : part.substr(colon + 2);
        } else if (part.starts_with(kKeeps)) {
            parts.keeps = part.substr(kKeeps.size());
        } else if (!part.empty()) {
            parts.rest.push_back(part);
        }
        // After the last part this steps past the end of the message, which ends the loop.
        at = end + 2;
    }
    return parts;
}

}  // namespace

std::string takeFailureText(const std::vector<OutputFailure>& failures)
{
    // A single failure is passed on word for word.
    if (failures.size() <= 1)
        return failures.empty() ? std::string() : failures.front().message;
    std::vector<FailureParts> parts;
    for (const OutputFailure& failure : failures)
        parts.push_back(partsOf(failure.message));
    const bool oneReason = std::all_of(parts.begin(), parts.end(),
                                       [&](const FailureParts& p) { return p.reason == parts.front().reason; });
    std::string text;
    // Different reasons cannot share one head, so each message is given whole under its output's
    // name.
    if (!oneReason) {
        for (const OutputFailure& failure : failures)
            text += (text.empty() ? "" : "; ") + failure.name + ": " + failure.message;
        return text;
    }
    std::string files, keeps;
    std::vector<std::string> rest;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        if (!parts[i].file.empty())
            files += (files.empty() ? "" : ", ") + parts[i].file;
        // Only the first output gets the verb: "A keeps its first 12.3 s, B its first 12.1 s".
        if (!parts[i].keeps.empty())
            keeps += (keeps.empty() ? failures[i].name + " keeps " : ", " + failures[i].name + " ") + parts[i].keeps;
        // Advice that several messages repeat is given once, in the order it first appeared.
        for (const std::string& part : parts[i].rest)
            if (std::find(rest.begin(), rest.end(), part) == rest.end())
                rest.push_back(part);
    }
    text = (files.empty() ? std::string() : files + ": ") + parts.front().reason;
    if (!keeps.empty())
        text += "; " + keeps;
    for (const std::string& part : rest)
        text += "; " + part;
    return text;
}

}  // namespace kvn
