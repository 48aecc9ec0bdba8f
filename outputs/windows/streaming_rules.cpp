/*
 * Works out what each stream slot of a profile will send and how its state reads in the window.
 * Profiles pass through normaliseProfiles first, which gives each one a full set of slots. The
 * questions about a slot then build on each other: followsStream1 decides whose quality applies,
 * streamFigures turns that into size and rates, and rowStatus and streamsSummary put the result
 * into rich text. Slots count from 0, so slot 0 is Stream 1. Nothing here changes after it is
 * built except the profiles handed to normaliseProfiles.
 */
#include "outputs/windows/streaming_rules.h"

#include "model/streaming_presets.h"
#include "outputs/output_sessions.h"
#include "outputs/take_losses.h"
#include "outputs/windows/window_text.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

namespace kvn {

namespace {

// Destination names with rules of their own: the first switches a slot off, the other two need no
// server address. They are compared with the stored text exactly, including case.
constexpr std::string_view kNoDestination = "None";
constexpr std::string_view kLiveLan = "LiveLAN";
constexpr std::string_view kMultiBitrate = "Stream 1 Multi-Bitrate";

// A slot out of range gives a shared blank destination, static so that the returned reference
// stays valid. A reference into the profile lasts only until its destinations are resized or
// replaced.
const StreamingDestination& slotOf(const StreamingProfile& profile, int slot)
{
    static const StreamingDestination none;
    return slot >= 0 && slot < int(profile.destinations.size()) ? profile.destinations[size_t(slot)] : none;
}

}  // namespace

// Repairs the list in place and returns an index that is valid for it. The selected profile's
// destinations are overwritten with those of the show.
int normaliseProfiles(std::vector<StreamingProfile>& profiles, int selected,
                      const std::vector<StreamingDestination>& showDestinations)
{
    // Has to come before the clamp, whose upper bound would be -1 for an empty list.
    if (profiles.empty()) {
        profiles.emplace_back();
        profiles.back().name = "Default";
    }
    // With three profiles, a selection of 7 becomes 2 and -1 becomes 0.
    const int current = std::clamp(selected, 0, int(profiles.size()) - 1);
    // Done before the loop so that the show's list is also brought to full length and has its gaps
    // filled.
    profiles[size_t(current)].destinations = showDestinations;
    for (StreamingProfile& profile : profiles) {
        // Cuts surplus slots as well as adding missing ones. An entry with an empty destination is
        // then replaced whole, with the first slot getting its own kind of default; "None" is not
        // empty and stays.
        profile.destinations.resize(kStreamSlots);
        for (size_t i = 0; i < profile.destinations.size(); ++i)
            if (profile.destinations[i].destination.empty())
                profile.destinations[i] = defaultDestination(i == 0);
    }
    return current;
}

std::string presetUrl(const StreamingDestination& destination) { return defaultServerUrl(destination.destination); }

// An address entered by the user wins over the platform's preset. The result is empty when neither
// exists, which callers take as not set up.
std::string serverOf(const StreamingDestination& destination)
{
    return destination.url.empty() ? presetUrl(destination) : destination.url;
}

// Checks that there is somewhere to send to, not that a stream key has been entered.
bool isStreamReady(const StreamingDestination& destination)
{
    if (destination.destination == kNoDestination)
        return false;
    if (destination.destination == kLiveLan || destination.destination == kMultiBitrate)
        return true;
    return !serverOf(destination).empty();
}

// Slot 0 never follows, so following is a single step and cannot loop. A multi-bitrate slot keeps
// its own quality even when the flag is set.
bool followsStream1(const StreamingProfile& profile, int slot)
{
    const StreamingDestination& d = slotOf(profile, slot);
    return slot >= 1 && d.useStream1Quality && d.destination != kMultiBitrate;
}

// Falls back to the profile's general quality when the chosen slot has no entry of its own.
StreamingQualitySettings effectiveQuality(const StreamingProfile& profile, int slot)
{
    const int j = followsStream1(profile, slot) ? 0 : slot;
    return j >= 0 && j < int(profile.qualities.size()) ? profile.qualities[size_t(j)] : profile.quality;
}

// Makes the same choice of slot as effectiveQuality, so the name shown belongs to the quality in
// use.
std::string shownQualityName(const StreamingProfile& profile, int slot)
{
    return slotOf(profile, followsStream1(profile, slot) ? 0 : slot).quality;
}

// Starts from the stored quality and lets a preset with the shown name replace size and rates.
// Source and aspect still come from the stored quality.
StreamFigures streamFigures(const StreamingProfile& profile, int slot)
{
    const StreamingQualitySettings q = effectiveQuality(profile, slot);
    StreamFigures f{q.width, q.height, q.videoKbps, q.audioKbps, false, q.source.empty() ? "Output 1" : q.source};
    if (const StreamingQualityPreset* preset = findQualityPreset(streamingProfiles, shownQualityName(profile, slot))) {
        f.width = preset->width;
        f.height = preset->height;
        f.videoKbps = preset->videoKbps;
        f.audioKbps = preset->audioKbps;
    }
    if (q.aspect.starts_with("Vertical")) {
        f.vertical = true;
        // A landscape picture cropped to its centre.
        if (f.height < f.width) {
            // Both sides are kept even, height first because the width is computed from it.
            // 1920×1080 gives 607.5, rounded to 608; 1280×720 gives 405, lowered to 404. A size
            // that is already upright or square skips this step.
            f.height -= f.height % 2;
            const int width = int(std::lround(f.height * 9.0 / 16.0));
            f.width = width - width % 2;
        }
    } else {
        // Without a vertical crop the shape decides, and a square picture counts as horizontal.
        f.vertical = f.width < f.height;
    }
    return f;
}

// Whole megabits get no decimal: 6000 reads "6", 2500 reads "2.5" and 1999 reads "2.0".
QString mbpsText(int kbps)
{
    return kbps % 1000 == 0 ? QString::number(kbps / 1000) : QString::number(kbps / 1000.0, 'f', 1);
}

// Built on the first call and shared afterwards, so the reference stays valid. The list runs from
// "0.5 seconds" and "1 seconds" to "10 seconds"; the quality dialog looks up its stored keyframe
// among these texts, so rewording them affects saved settings.
const std::vector<std::string>& keyframeChoices()
{
    static const std::vector<std::string> choices = [] {
        std::vector<std::string> out = {"0.5 seconds"};
        for (int s = 1; s <= 10; ++s)
            out.push_back(std::to_string(s) + " seconds");
        return out;
    }();
    return choices;
}

// The link state is tested before the destination, so a running stream keeps its live status even
// if the slot's settings say otherwise. The second part of the result is plain text and is filled
// only while on air.
RowStatus rowStatus(const StreamingProfile& profile, int slot, StreamLink link, const QString& reason,
                    const std::vector<OutputSessionInfo>& sessions, double nowMs)
{
    const StreamingDestination& d = slotOf(profile, slot);
    if (link == StreamLink::Connecting)
        return {QStringLiteral("<span style='color:#FFC107'>\u25CF Connecting\u2026</span>"), {}};
    // The reason is escaped because it is placed inside markup, where a "<" in it would be read as
    // a tag.
    if (link == StreamLink::CannotConnect)
        return {QStringLiteral("<span style='color:#FF8A50'>\u25CF Cannot connect") +
                    (reason.isEmpty() ? QString() : QStringLiteral(": ") + reason.toHtmlEscaped()) +
                    QStringLiteral(", trying again</span>"),
                {}};
    if (link == StreamLink::OnAir) {
        double start = 0, kbps = 0;
        long long dropped = 0;
        // A LiveLAN session belongs to one slot through its index, while a stream session can feed
        // several destinations, so there the slot is matched against each sink's tag.
        for (const OutputSessionInfo& s : sessions) {
            if (s.kind == OutputKind::LiveLan && s.index == slot) {
                kbps = s.stats.kbps;
                start = s.startMs;
            }
            if (s.kind != OutputKind::Stream)
                continue;
            for (const enc::SinkStats& sink : s.stats.sinks)
                if (sink.tag == slot) {
                    // The destination's own connection time is preferred to the start of the
                    // session, which may have begun earlier.
                    start = sink.connectedMs > 0 ? sink.connectedMs : s.startMs;
                    kbps = sink.kbps;
                    dropped = destinationTally(s.stats, slot).dropped;  // its own, of the frames it was sent
                }
        }
        // If no session matched, start is still 0 and the clock shows zero instead of the whole of
        // nowMs.
        const QString text = QStringLiteral("<span style='color:#FF5252;font-weight:700'>\u25CF On air ")
                             + qtext(formatHms(start > 0 ? nowMs - start : 0))
                             + QStringLiteral("</span> <span style='color:#8A939C'>")
                             + QString::number(kbps / 1000.0, 'f', 1) + QStringLiteral(" Mbit/s")
                             + (dropped != 0 ? QStringLiteral(", dropped ") + QString::number(dropped) : QString())
                             + QStringLiteral("</span>");
        // Enough for this text, which is built from fixed markup and numbers. The tags are removed
        // from a copy, as remove() changes the string it is called on.
        static const QRegularExpression tags(QStringLiteral("<[^>]*>"));
        return {text, QString(text).remove(tags)};
    }
    if (d.destination == kNoDestination)
        return {QStringLiteral("<span style='color:#5F6870'>\u2014</span>"), {}};
    if (!isStreamReady(d))
        return {QStringLiteral("<span style='color:#FFC107'>Server not set</span>"), {}};
    // An idle slot shows what it would send: 1920×1080 with a vertical crop at 6000 kbit/s reads
    // "9:16 608×1080, 6 Mbit/s".
    const StreamFigures f = streamFigures(profile, slot);
    return {QStringLiteral("<span style='color:#8A939C'>Off \u00B7 ") + (f.vertical ? "9:16" : "16:9")
                + QStringLiteral(" ") + QString::number(f.width) + QStringLiteral("\u00D7") + QString::number(f.height)
                + QStringLiteral(", ") + mbpsText(f.videoKbps) + QStringLiteral(" Mbit/s</span>"),
            {}};
}

// Adds up the upload of the slots that are set up, whether or not they are running, since the
// advice is meant for before going live.
QString streamsSummary(const StreamingProfile& profile, const std::vector<StreamLink>& links)
{
    int count = 0, onAir = 0, connecting = 0, refused = 0;
    long long kbps = 0;
    for (int i = 0; i < kStreamSlots; ++i) {
        const StreamingDestination& d = slotOf(profile, i);
        if (d.destination == kNoDestination || d.destination == kLiveLan)
            continue;  // LiveLAN is served here: no upload
        if (d.destination != kMultiBitrate && serverOf(d).empty())
            continue;
        ++count;
        const StreamFigures f = streamFigures(profile, i);
        kbps += f.videoKbps + f.audioKbps;
        // The list of links may be shorter than the number of slots; a slot without an entry
        // counts as off.
        const StreamLink link = i < int(links.size()) ? links[size_t(i)] : StreamLink::Off;
        onAir += link == StreamLink::OnAir;
        connecting += link == StreamLink::Connecting;
        refused += link == StreamLink::CannotConnect;
    }
    if (count == 0)
        return QStringLiteral("<span style='color:#8A939C'>No stream is set up yet: pick a platform, paste the "
                              "stream key, then Start.</span>");
    // The sum is kept in a long long and capped before it is narrowed, so the conversion to int
    // cannot overflow.
    const int mbps = requiredUploadMbps(int(std::min<long long>(kbps, 1 << 30)), 0);
    return QStringLiteral("<span style='color:#8A939C'>") + QString::number(count) + QStringLiteral(" stream")
           + (count == 1 ? QString() : QStringLiteral("s")) + QStringLiteral(" set up")
           + (onAir >= 1 ? QStringLiteral(", ") + QString::number(onAir) + QStringLiteral(" on air") : QString())
           + (connecting >= 1 ? QStringLiteral(", ") + QString::number(connecting) + QStringLiteral(" connecting")
                              : QString())
           + (refused >= 1 ? QStringLiteral(", ") + QString::number(refused) + QStringLiteral(" cannot connect")
                           : QString())
           + QStringLiteral(": together they need an upload of about <b>") + QString::number(mbps)
           + QStringLiteral(" Mbit/s</b>. Run a speed test on this computer before going live; if the upload is "
                            "lower, choose a lower quality.</span>");
}

}  // namespace kvn
