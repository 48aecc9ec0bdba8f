// Reading SDP text into a Description: one pass over the lines, each "a="
// attribute dispatched through the table below.
#include "platform/rtc/description.h"

#include <algorithm>
#include <charconv>
#include <random>
#include <stdexcept>

namespace kvn::rtc {

namespace {

// Further candidates of a section are dropped by candidate() without being counted as skipped
// lines.
constexpr size_t kMaxCandidatesPerSection = 64;

// The whole text must be the number: "12x", " 12" and "+12" are refused, and so is "-1" for an
// unsigned type. "12x" still stores 12 in `out` before false is returned, while a value out of
// range leaves `out` as it was.
template <typename Number>
bool readNumber(std::string_view text, Number& out)
{
    const char* end = text.data() + text.size();
    auto [at, error] = std::from_chars(text.data(), end, out);
    return error == std::errc() && at == end && !text.empty();
}

// Runs of blanks count as one separator, so no word is empty. The words are views into `text` and
// must not outlive it.
std::vector<std::string_view> words(std::string_view text)
{
    std::vector<std::string_view> out;
    size_t at = 0;
    while (at < text.size()) {
        while (at < text.size() && (text[at] == ' ' || text[at] == '\t'))
            ++at;
        size_t end = at;
        while (end < text.size() && text[end] != ' ' && text[end] != '\t')
            ++end;
        if (end > at)
            out.push_back(text.substr(at, end - at));
        at = end;
    }
    return out;
}

std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r'))
        text.remove_suffix(1);
    return text;
}

// Payload types RFC 3551 defines without an rtpmap.
struct StaticPayloadType {
    int payloadType;
    const char* format;
    int clockRate;
};
constexpr StaticPayloadType kStaticPayloadTypes[] = {
    {0, "PCMU", 8000}, {8, "PCMA", 8000}, {9, "G722", 8000}, {13, "CN", 8000},
};

}  // namespace

// The state of one pass over the text. Lines before the first m-line go to the Description itself,
// later ones to the section opened last. What depends on lines still to come is held back:
// finishSection settles it per section and keepBundleOnly for the whole description.
struct SdpReader {
    using Entry = Description::Entry;
    using Media = Description::Media;

    Description& d;
    // This and the next two pointers refer to the last element of `d.entries_`. mediaLine takes
    // them anew after each append, so none is carried over a change of the container.
    Entry* entry = nullptr;  // nullptr while reading the session part
    Media* media = nullptr;  // entry, when it is an audio/video section
    Description::Application* application = nullptr;  // entry, when it is a data section
    // The direction given before the first m-line, which finishSection hands to audio/video
    // sections that name none.
    Description::Direction sessionDirection = Description::Direction::Unknown;
    // A flag of its own, since a first BUNDLE group that lists no mids still counts as the group.
    bool bundleSeen = false;
    bool sessionNameSeen = false;
    // Format parameters and feedback of payload types whose rtpmap is not read yet.
    std::map<int, std::vector<std::string>> pendingFmtps;
    // Keyed by payload type and emptied at the end of every section, because the same number can
    // mean another codec in the next one.
    std::map<int, std::vector<std::string>> pendingFeedback;

    using Handler = void (*)(SdpReader&, std::string_view value);
    struct AttributeRow {
        const char* name;
        Handler handler;
    };
    static const AttributeRow kAttributes[];

    void read(const std::string& sdp);
    void line(std::string_view text);
    void mediaLine(std::string_view value);
    void attribute(std::string_view text);
    void finishSection();
    void keepBundleOnly();
    void generic(std::string_view text)
    {
        if (entry)
            entry->attributes_.emplace_back(text);
        else
            d.attributes_.emplace_back(text);
    }

    static void group(SdpReader& r, std::string_view v);
    static void iceLite(SdpReader& r, std::string_view) { r.d.iceLite_ = true; }
    static void iceUfrag(SdpReader& r, std::string_view v);
    static void icePwd(SdpReader& r, std::string_view v);
    static void iceOptions(SdpReader& r, std::string_view v);
    static void fingerprint(SdpReader& r, std::string_view v);
    static void setup(SdpReader& r, std::string_view v);
    static void candidate(SdpReader& r, std::string_view v);
    static void endOfCandidates(SdpReader& r, std::string_view);
    static void mid(SdpReader& r, std::string_view v);
    static void sendRecv(SdpReader& r, std::string_view) { r.direction(Description::Direction::SendRecv); }
    static void sendOnly(SdpReader& r, std::string_view) { r.direction(Description::Direction::SendOnly); }
    static void recvOnly(SdpReader& r, std::string_view) { r.direction(Description::Direction::RecvOnly); }
    static void inactive(SdpReader& r, std::string_view) { r.direction(Description::Direction::Inactive); }
    static void extmap(SdpReader& r, std::string_view v);
    static void rtpmap(SdpReader& r, std::string_view v);
    static void fmtp(SdpReader& r, std::string_view v);
    static void rtcpFb(SdpReader& r, std::string_view v);
    static void ssrc(SdpReader& r, std::string_view v);
    static void rtcpMux(SdpReader& r, std::string_view);
    static void bundleOnly(SdpReader& r, std::string_view);
    static void rtcp(SdpReader&, std::string_view) {}  // our transport is rtcp-mux: the peer's port says nothing
    static void sctpPort(SdpReader& r, std::string_view v);
    static void sctpMap(SdpReader& r, std::string_view v);
    static void maxMessageSize(SdpReader& r, std::string_view v);

    // May be called more than once for a section; the last direction line wins.
    void direction(Description::Direction direction)
    {
        if (entry)
            entry->direction_ = direction;
        else
            sessionDirection = direction;
    }
};

// Attributes the description reads itself; every other one is kept as text.
const SdpReader::AttributeRow SdpReader::kAttributes[] = {
    {"group", &SdpReader::group},
    {"ice-lite", &SdpReader::iceLite},
    {"ice-ufrag", &SdpReader::iceUfrag},
    {"ice-pwd", &SdpReader::icePwd},
    {"ice-options", &SdpReader::iceOptions},
    {"fingerprint", &SdpReader::fingerprint},
    {"setup", &SdpReader::setup},
    {"candidate", &SdpReader::candidate},
    {"end-of-candidates", &SdpReader::endOfCandidates},
    {"mid", &SdpReader::mid},
    {"sendrecv", &SdpReader::sendRecv},
    {"sendonly", &SdpReader::sendOnly},
    {"recvonly", &SdpReader::recvOnly},
    {"inactive", &SdpReader::inactive},
    {"extmap", &SdpReader::extmap},
    {"rtpmap", &SdpReader::rtpmap},
    {"fmtp", &SdpReader::fmtp},
    {"rtcp-fb", &SdpReader::rtcpFb},
    {"ssrc", &SdpReader::ssrc},
    {"rtcp-mux", &SdpReader::rtcpMux},
    {"bundle-only", &SdpReader::bundleOnly},
    {"rtcp", &SdpReader::rtcp},
    {"sctp-port", &SdpReader::sctpPort},
    {"sctpmap", &SdpReader::sctpMap},
    {"max-message-size", &SdpReader::maxMessageSize},
};

// Throws std::invalid_argument for text that is too large, has no version line first, or has a
// broken m-line. Other malformed lines are skipped, so one odd attribute does not cost the whole
// description.
void SdpReader::read(const std::string& sdp)
{
    if (sdp.size() > Description::kMaxSdpSize)
        throw std::invalid_argument("Session description too large");
    bool versionSeen = false;
    size_t at = 0;
    while (at < sdp.size()) {
        // A bare CR ends a line too: no SDP value holds one, and one kept
        // would be written back as a line break of its own.
        size_t end = sdp.find_first_of("\r\n", at);
        if (end == std::string::npos)
            end = sdp.size();
        std::string_view text(sdp.data() + at, end - at);
        // Steps over one line-break character only. After "\r\n" the next round finds an empty
        // text at the "\n" and skips it, as it does blank lines.
        at = end + 1;
        if (text.empty())
            continue;
        // A line needs a lower-case letter and "=". This comes before the version check, so a
        // malformed line ahead of "v=0" is counted and passed over, while a well-formed one there
        // is refused below.
        if (text.size() < 2 || text[1] != '=' || text[0] < 'a' || text[0] > 'z') {
            ++d.skippedLines_;
            continue;
        }
        if (!versionSeen) {
            if (text != "v=0")
                throw std::invalid_argument("Not a session description (no \"v=0\" first)");
            versionSeen = true;
            continue;
        }
        line(text);
    }
    if (!versionSeen)
        throw std::invalid_argument("Not a session description (no \"v=0\")");
    // Sections are otherwise finished by the next m-line, which the last one does not have.
    finishSection();
    // Has to wait for the end of the text: a section's a=mid and a=bundle-only come after its
    // m-line, and both must be known to compare it with the group.
    keepBundleOnly();
}

// RFC 8843 section 7.3: port 0 with a=bundle-only asks for the section
// inside the BUNDLE group; port 0 without it, or outside the group,
// disables the section (section 7.5.3). The attribute means nothing beside
// a port of its own (section 6).
void SdpReader::keepBundleOnly()
{
    for (auto& entry : d.entries_)
        std::visit(
            [&](Entry& section) {
                // `removed_` still means "port 0" here. With a group of 0 and 1, a bundle-only
                // section of mid 1 on port 0 becomes active again, while one of mid 2 stays
                // removed.
                if (!section.removed_)
                    section.bundleOnly_ = false;
                else if (section.bundleOnly_ &&
                         std::find(d.bundleMids_.begin(), d.bundleMids_.end(), section.mid_) != d.bundleMids_.end())
                    section.removed_ = false;
            },
            entry);
}

void SdpReader::line(std::string_view text)
{
    const char kind = text[0];
    const std::string_view value = text.substr(2);
    switch (kind) {
    case 'm':
        mediaLine(value);
        break;
    case 'a':
        attribute(value);
        break;
    case 'o': {
        const auto parts = words(value);
        // "o=- 4611 2" is enough: the id is 4611 and the version 2. With fewer words the id stays
        // empty and the constructor makes one.
        if (parts.size() >= 3 && !entry) {
            d.sessionId_ = std::string(parts[1]);
            readNumber(parts[2], d.sessionVersion_);
        }
        break;
    }
    case 's':
        // The flag, not an empty name, tells whether a name was read, so a first "s=" with nothing
        // after it is kept against a later one.
        if (!entry && !sessionNameSeen) {
            d.sessionName_ = std::string(value);
            sessionNameSeen = true;
        }
        break;
    case 'b':
        // Only AS limits of audio/video sections are read. At session level and in data sections
        // `media` is null and the line is ignored.
        if (media && value.rfind("AS:", 0) == 0)
            readNumber(value.substr(3), media->bitrate_);
        break;
    default:  // s=, t=, c=, i=, ...: nothing a WebRTC transport reads
        break;
    }
}

// Opens a section and redirects the lines that follow to it. An m-line that cannot be read throws
// instead of being skipped, since the attributes after it would otherwise land in the section
// before.
void SdpReader::mediaLine(std::string_view value)
{
    // Must come first: it still needs `media` and the pending maps of the section being closed.
    finishSection();
    if (d.mediaCount() >= Description::kMaxMediaSections)
        throw std::invalid_argument("Too many media sections (more than " +
                                    std::to_string(Description::kMaxMediaSections) + ")");
    const auto parts = words(value);
    if (parts.size() < 3)
        throw std::invalid_argument("Malformed m-line: m=" + std::string(value.substr(0, 80)));
    std::string_view portText = parts[1];
    // Drops a port count, so "5004/2" gives 5004. Without a slash, find returns npos and the text
    // stays whole.
    portText = portText.substr(0, portText.find('/'));
    uint32_t port = 0;
    if (!readNumber(portText, port) || port > 65535)
        throw std::invalid_argument("Malformed m-line port: m=" + std::string(value.substr(0, 80)));
    // The section's position serves as its mid, "0" for the first, so candidates read before a=mid
    // have one to carry.
    const std::string mid = std::to_string(d.mediaCount());  // until a=mid says otherwise
    const std::string_view protocol = parts[2];
    if (protocol.find("RTP") != std::string_view::npos) {
        // The section is built with port 9 whatever the line said; of the real port, only whether
        // it was 0 is kept, in `removed_`.
        Media section(std::string(parts[0]) + " 9 " + std::string(protocol), mid, Description::Direction::Unknown);
        for (size_t i = 3; i < parts.size(); ++i) {
            int payloadType = 0;
            // Words that are not numbers, fall outside 0 to 127 or repeat an earlier type are
            // passed over. The rest keep the order of the m-line.
            if (readNumber(parts[i], payloadType) && payloadType >= 0 && payloadType <= 127 &&
                !section.hasPayloadType(payloadType))
                section.payloadTypes_.push_back(payloadType);
        }
        // Provisional, as keepBundleOnly may take it back once the BUNDLE group and the mid are
        // known.
        section.removed_ = port == 0;
        d.entries_.emplace_back(std::move(section));
        // Taken from the stored element, because `section` has just been moved from.
        media = &std::get<Media>(d.entries_.back());
        application = nullptr;
        entry = media;
    } else {
        // The section takes its words from the line as they were read here
        // (tabs between them too), one space apart.
        std::string line;
        for (const std::string_view part : parts)
            line += (line.empty() ? "" : " ") + std::string(part);
        Description::Application section{line, mid};
        section.removed_ = port == 0;
        d.entries_.emplace_back(std::move(section));
        media = nullptr;
        application = &std::get<Description::Application>(d.entries_.back());
        entry = application;
    }
}

// Splits at the first colon only, so a value may contain colons itself. "sendrecv" has no colon:
// the name is the whole text and the value is empty.
void SdpReader::attribute(std::string_view text)
{
    const size_t colon = text.find(':');
    const std::string_view name = text.substr(0, colon);
    const std::string_view value = colon == std::string_view::npos ? std::string_view() : trimmed(text.substr(colon + 1));
    for (const AttributeRow& row : kAttributes) {
        if (name == row.name) {
            row.handler(*this, value);
            return;
        }
    }
    // Passes on the full text, not the trimmed value, so an attribute the table does not list is
    // kept as the peer wrote it.
    generic(text);
}

// Settles what could not be decided while the section's lines were being read. It also runs at the
// first m-line and at the end of a text without sections, where `entry` and `media` are null and
// only the maps are cleared.
void SdpReader::finishSection()
{
    if (media) {
        // An a=fmtp or a=rtcp-fb may stand before its a=rtpmap, so both are attached only now.
        // Those whose payload type has no map are dropped by the clears below.
        for (auto& [payloadType, fmtps] : pendingFmtps)
            if (Media::RtpMap* map = media->rtpMap(payloadType))
                for (std::string& fmtp : fmtps)
                    map->fmtps.push_back(std::move(fmtp));
        for (auto& [payloadType, feedback] : pendingFeedback)
            if (Media::RtpMap* map = media->rtpMap(payloadType))
                for (std::string& entryText : feedback)
                    map->addFeedback(std::move(entryText));
        // Types the m-line names without an rtpmap: the static ones of RFC
        // 3551 get theirs, the others keep none.
        for (int payloadType : media->payloadTypes_) {
            // An explicit a=rtpmap wins over the static table. For an m-line listing 0 and 96
            // without any rtpmap, 0 becomes PCMU at 8000 and 96 stays without a map.
            if (media->rtpMap(payloadType))
                continue;
            for (const StaticPayloadType& row : kStaticPayloadTypes)
                if (row.payloadType == payloadType)
                    media->rtpMaps_[payloadType] = {payloadType, row.format, row.clockRate, {}, {}, {}};
        }
    }
    // A section's own direction comes first, then the session's, then sendrecv. The session's is
    // final by now, as its lines all precede the first m-line. Data sections keep Unknown.
    if (entry && entry->direction_ == Description::Direction::Unknown && media)
        entry->direction_ = sessionDirection == Description::Direction::Unknown ? Description::Direction::SendRecv
                                                                                : sessionDirection;
    pendingFmtps.clear();
    pendingFeedback.clear();
}

// Only a session-level BUNDLE group is interpreted: "BUNDLE 0 1" stores the mids 0 and 1. Other
// groups, and any inside a section, are kept as text, while a second BUNDLE is dropped entirely.
void SdpReader::group(SdpReader& r, std::string_view v)
{
    const auto parts = words(v);
    if (!r.entry && !parts.empty() && parts[0] == "BUNDLE") {
        // One transport: the first group is it; a second one says nothing
        // a single bundle could follow.
        if (!r.bundleSeen)
            for (size_t i = 1; i < parts.size(); ++i)
                r.d.bundleMids_.emplace_back(parts[i]);
        r.bundleSeen = true;
        return;
    }
    r.generic("group:" + std::string(v));
}

// Stored at the level where it stands, without copying a session value into the sections; a later
// line at the same level replaces it. icePwd works the same way.
void SdpReader::iceUfrag(SdpReader& r, std::string_view v)
{
    (r.entry ? r.entry->iceUfrag_ : r.d.iceUfrag_) = std::string(v);
}

void SdpReader::icePwd(SdpReader& r, std::string_view v)
{
    (r.entry ? r.entry->icePwd_ : r.d.icePwd_) = std::string(v);
}

void SdpReader::iceOptions(SdpReader& r, std::string_view v)
{
    std::vector<std::string>& options = r.entry ? r.entry->iceOptions_ : r.d.iceOptions_;
    // A second line replaces the options of the first instead of adding to them.
    options.clear();
    for (std::string_view option : words(v))
        options.emplace_back(option);
}

void SdpReader::fingerprint(SdpReader& r, std::string_view v)
{
    const auto parts = words(v);
    // Exactly an algorithm and a digest; anything else is ignored. Valid fingerprints add up, so a
    // peer may list several.
    if (parts.size() != 2)
        return;
    const auto algorithm = CertificateFingerprint::algorithmFromName(parts[0]);
    if (!algorithm)
        return;  // an algorithm we cannot check is as good as none
    CertificateFingerprint print;
    print.algorithm = *algorithm;
    print.value = std::string(parts[1]);
    // Upper-casing the hex digits gives one spelling per digest: "ab:0c" is stored as "AB:0C".
    for (char& c : print.value)
        if (c >= 'a' && c <= 'f')
            c = static_cast<char>(c - 'a' + 'A');
    (r.entry ? r.entry->fingerprints_ : r.d.fingerprints_).push_back(std::move(print));
}

void SdpReader::setup(SdpReader& r, std::string_view v)
{
    std::optional<Description::Role> role;
    if (v == "actpass")
        role = Description::Role::ActPass;
    else if (v == "active")
        role = Description::Role::Active;
    else if (v == "passive")
        role = Description::Role::Passive;
    // An unknown word leaves the earlier value in place. A known one at session level overrides
    // the role the constructor was given.
    if (!role)
        return;
    if (r.entry)
        r.entry->setup_ = role;
    else
        r.d.role_ = *role;
}

void SdpReader::candidate(SdpReader& r, std::string_view v)
{
    // Without a section there is no mid to attach the candidate to, so the line is only kept as
    // text.
    if (!r.entry) {
        r.generic("candidate:" + std::string(v));
        return;
    }
    if (r.entry->candidates_.size() >= kMaxCandidatesPerSection)
        return;
    try {
        // attribute() has cut off the name, so the prefix is put back for the Candidate parser.
        // When that refuses the text, the line is counted as skipped and reading goes on.
        r.entry->candidates_.emplace_back("candidate:" + std::string(v), r.entry->mid_);
    } catch (const std::invalid_argument&) {
        ++r.d.skippedLines_;
    }
}

void SdpReader::endOfCandidates(SdpReader& r, std::string_view)
{
    if (r.entry)
        r.entry->endOfCandidates_ = true;
}

void SdpReader::mid(SdpReader& r, std::string_view v)
{
    if (!r.entry || v.empty()) {
        r.generic("mid:" + std::string(v));
        return;
    }
    r.entry->mid_ = std::string(v);
    // Candidates read before this line carry the mid the section had until now, so each is rebuilt
    // with the new one.
    for (Candidate& candidate : r.entry->candidates_)
        candidate = Candidate(candidate.candidate(), r.entry->mid_);
}

void SdpReader::extmap(SdpReader& r, std::string_view v)
{
    // "<id>[/<direction>] <uri> [<attributes>]"
    const size_t space = v.find(' ');
    if (!r.entry || space == std::string_view::npos) {
        r.generic("extmap:" + std::string(v));
        return;
    }
    std::string_view idText = v.substr(0, space);
    Entry::ExtMap map;
    const size_t slash = idText.find('/');
    if (slash != std::string_view::npos) {
        const std::string_view direction = idText.substr(slash + 1);
        // A direction word that matches none of the four leaves the map's default direction, and
        // the extension is still accepted.
        for (auto candidate : {Description::Direction::SendOnly, Description::Direction::RecvOnly,
                               Description::Direction::SendRecv, Description::Direction::Inactive})
            if (direction == Description::directionName(candidate))
                map.direction = candidate;
        idText = idText.substr(0, slash);
    }
    // 255 is the largest id that the two-byte form's single id byte can hold.
    if (!readNumber(idText, map.id) || map.id < 1 || map.id > 255)
        return;
    const std::string_view rest = trimmed(v.substr(space + 1));
    const size_t uriEnd = rest.find(' ');
    // After the id, the first word is the URI and the rest its attributes: "3/sendonly urn:x a b"
    // gives id 3, URI "urn:x" and attributes "a b".
    map.uri = std::string(rest.substr(0, uriEnd));
    if (uriEnd != std::string_view::npos)
        map.attributes = std::string(trimmed(rest.substr(uriEnd + 1)));
    // A later line with the same id replaces the earlier one.
    r.entry->extMaps_[map.id] = std::move(map);
}

// "111 opus/48000/2" gives type 111, format "opus", clock rate 48000 and encParams "2". The map is
// stored only after every part has been read, so a malformed line leaves an earlier map for the
// type as it was.
void SdpReader::rtpmap(SdpReader& r, std::string_view v)
{
    // "<pt> <encoding>/<clock rate>[/<parameters>]"
    const auto parts = words(v);
    int payloadType = 0;
    if (!r.media || parts.size() < 2 || !readNumber(parts[0], payloadType) || payloadType < 0 || payloadType > 127)
        return;
    Media::RtpMap map;
    map.payloadType = payloadType;
    // "<encoding>/<clock rate>[/<channels>]", numbers where numbers belong;
    // anything else is no rtpmap at all.
    const std::string_view codec = parts[1];
    const size_t slash = codec.find('/');
    if (slash == 0 || slash == std::string_view::npos)
        return;
    map.format = std::string(codec.substr(0, slash));
    const std::string_view rest = codec.substr(slash + 1);
    const size_t second = rest.find('/');
    if (!readNumber(rest.substr(0, second), map.clockRate) || map.clockRate <= 0)
        return;
    if (second != std::string_view::npos) {
        int channels = 0;
        if (!readNumber(rest.substr(second + 1), channels) || channels <= 0)
            return;
        // Written back from the parsed number, so "02" and "2" end up the same.
        map.encParams = std::to_string(channels);
    }
    if (!r.media->hasPayloadType(payloadType))
        return;  // an rtpmap for a type the m-line does not list means nothing
    // Replaces an earlier map for the type. Its fmtps and feedback are not lost with it, as they
    // wait in the pending maps until finishSection.
    r.media->rtpMaps_[payloadType] = std::move(map);
}

void SdpReader::fmtp(SdpReader& r, std::string_view v)
{
    const size_t space = v.find(' ');
    int payloadType = 0;
    if (!r.media || space == std::string_view::npos || !readNumber(v.substr(0, space), payloadType))
        return;
    // Several lines for one type are all kept, in order. Whether the type has a map is not asked
    // here but in finishSection.
    r.pendingFmtps[payloadType].emplace_back(trimmed(v.substr(space + 1)));
}

void SdpReader::rtcpFb(SdpReader& r, std::string_view v)
{
    const size_t space = v.find(' ');
    if (!r.media || space == std::string_view::npos)
        return;
    const std::string_view target = v.substr(0, space);
    const std::string feedback(trimmed(v.substr(space + 1)));
    // The wildcard is spread over the listed types, which are all known since the m-line comes
    // first. With 96 and 97 listed, "* nack" adds "nack" to both, in line order with feedback
    // aimed at one type.
    if (target == "*") {
        for (int payloadType : r.media->payloadTypes_)
            r.pendingFeedback[payloadType].push_back(feedback);
        return;
    }
    int payloadType = 0;
    if (readNumber(target, payloadType))
        r.pendingFeedback[payloadType].push_back(feedback);
}

void SdpReader::ssrc(SdpReader& r, std::string_view v)
{
    // "<ssrc> <attribute>[:<value>]"
    const size_t space = v.find(' ');
    uint32_t number = 0;
    // A source usually spans several lines, one attribute each; the number ties them to a single
    // entry. With no space in the value, the whole of it is read as the number.
    if (!r.media || !readNumber(v.substr(0, space), number))
        return;
    auto& entries = r.media->ssrcs_;
    auto found = std::find_if(entries.begin(), entries.end(),
                              [number](const Media::SsrcEntry& e) { return e.ssrc == number; });
    if (found == entries.end()) {
        entries.push_back({number, {}, {}, {}, {}});
        // The iterator is taken again because push_back may have invalidated the old one.
        found = entries.end() - 1;
    }
    // A bare number is enough to record the source.
    if (space == std::string_view::npos)
        return;
    const std::string_view attribute = trimmed(v.substr(space + 1));
    const size_t colon = attribute.find(':');
    const std::string_view name = attribute.substr(0, colon);
    const std::string_view value = colon == std::string_view::npos ? std::string_view() : attribute.substr(colon + 1);
    if (name == "cname") {
        found->cname = std::string(value);
    } else if (name == "msid") {
        // "msid:s t" sets msid to "s" and trackId to "t". A word that is missing leaves what an
        // earlier line stored.
        const auto parts = words(value);
        if (!parts.empty())
            found->msid = std::string(parts[0]);
        if (parts.size() > 1)
            found->trackId = std::string(parts[1]);
    } else {
        found->others.emplace_back(attribute);
    }
}

void SdpReader::rtcpMux(SdpReader& r, std::string_view)
{
    // Counts only inside a section; at session level the line is dropped.
    if (r.entry)
        r.entry->rtcpMux_ = true;
}

void SdpReader::bundleOnly(SdpReader& r, std::string_view)
{
    if (r.entry)
        r.entry->bundleOnly_ = true;
    else
        r.generic("bundle-only");
}

void SdpReader::sctpPort(SdpReader& r, std::string_view v)
{
    auto* application = r.application;
    uint16_t port = 0;
    // The 16-bit type bounds the port: 70000 fails to parse and the earlier value stays.
    if (application && readNumber(v, port))
        application->sctpPort_ = port;
}

void SdpReader::sctpMap(SdpReader& r, std::string_view v)
{
    // Older peers: "a=sctpmap:5000 webrtc-datachannel 1024".
    const auto parts = words(v);
    // Only the first word, the port, is used. It goes to the same field as a=sctp-port, so
    // whichever line comes last decides.
    auto* application = r.application;
    uint16_t port = 0;
    if (application && !parts.empty() && readNumber(parts[0], port))
        application->sctpPort_ = port;
}

void SdpReader::maxMessageSize(SdpReader& r, std::string_view v)
{
    auto* application = r.application;
    size_t size = 0;
    // Stored as announced, 0 included; whoever uses the field has to interpret that value.
    if (application && readNumber(v, size))
        application->maxMessageSize_ = size;
}

Description::Description(const std::string& sdp, Type type, Role role) : type_(type), role_(role)
{
    // The values follow the order of SdpReader's fields, so a field added in the middle must be
    // added here in the same place. An exception from read() leaves the constructor, and no
    // half-read Description exists.
    SdpReader reader{*this, nullptr, nullptr, nullptr, Direction::Unknown, false, false, {}, {}};
    reader.read(sdp);
    if (sessionId_.empty()) {
        std::random_device random;
        // Two random draws are combined and masked to 62 bits, so the id also fits a signed 64-bit
        // number.
        sessionId_ = std::to_string((uint64_t(random()) << 31 ^ random()) & 0x3fffffffffffffffULL);
    }
}

}  // namespace kvn::rtc
