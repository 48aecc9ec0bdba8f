// The dialect translator. Descriptions are read by the WebRTC layer (the
// service's dialect is SDP in its syntax: its own attributes stay as the
// layer's generic ones); the standard form is a description the layer
// writes, the dialect a text written from one.
#include "meetings/teams/sdp_dialect.h"

#include "meetings/media/codec_choice.h"
#include "meetings/media/send_feedback.h"
#include "platform/rtc/h264_parameters.h"

#include <QUuid>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <utility>

namespace kvn::teams {

namespace {

using Media = rtc::Description::Media;
using Direction = rtc::Description::Direction;

// The service names its own header extensions under this domain.
constexpr char kVendorDomain[] = "microsoft.com";
// The service's section for the data channel, on the wire and as read.
constexpr char kDataMedia[] = "x-data";

// Serves the sections whose media is "audio"; choosePayloadTypes hands any other section with RTP
// to kVideoChoice. The two lists differ in firstOnly and in the extras, which only audio has.
const telemost::CodecChoice kAudioChoice{
    .codecs = {"opus", "h264"}, .firstOnly = true, .extras = {"cn", "g722", "pcmu", "pcma", "telephone-event"},
    .h264 = telemost::CodecChoice::H264::ModeOneOrBare};
const telemost::CodecChoice kVideoChoice{.codecs = {"opus", "h264"}, .h264 = telemost::CodecChoice::H264::ModeOneOrBare};

// Fixed session lines without any m= line. fromTeams has them read into a description with no
// sections and then adds the translated ones.
constexpr char kStandardHead[] = "v=0\r\no=- 1 2 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\na=msid-semantic: WMS *\r\n";
// The "*" stands for every payload type of the section. toTeams writes this block for video as it
// is and does not look at SdpSection::feedback.
constexpr char kVideoFeedback[] =
    "a=rtcp-fb:* goog-remb\r\na=rtcp-fb:* transport-cc\r\na=rtcp-fb:* ccm fir\r\na=rtcp-fb:* nack\r\n"
    "a=rtcp-fb:* nack pli\r\n";
// What the service's clients announce they take beside H.264's own parameters.
constexpr char kH264Limits[] = "max-fs=8160;max-mbps=244800;max-fps=3000";
// Written for Opus in place of whatever parameters the local description holds.
constexpr char kOpusParams[] = "minptime=10;useinbandfec=1";
// Has the same address and port as the c= and m= lines toTeams writes for an accepted section. The
// local description's real candidates are not written there at all.
constexpr char kDummyCandidate[] = "a=candidate:1755259772 1 UDP 2122197247 10.10.10.10 1234 typ host\r\n";
// Names the service's SSRCs in the translated description; our own SSRCs get the random name from
// cname().
constexpr char kServiceCname[] = "teams";
constexpr char kProxyAddress[] = "127.0.0.1";

bool startsWith(const std::string& s, const char* prefix)
{
    const size_t n = std::char_traits<char>::length(prefix);
    return s.size() >= n && s.compare(0, n, prefix) == 0;
}

// The value of the entry's first attribute "<name>:<value>"; empty without one.
std::string attributeOf(const rtc::Description::Entry& entry, const char* name)
{
    // The colon belongs to the prefix, so asking for "label" does not match a longer attribute
    // name that merely begins with it.
    const std::string prefix = std::string(name) + ":";
    for (const std::string& attribute : entry.attributes())
        if (startsWith(attribute, prefix.c_str()))
            return attribute.substr(prefix.size());
    return {};
}

// Splits at spaces and drops empty pieces: "FID  11 12", with two spaces, gives "FID", "11" and
// "12".
std::vector<std::string> fields(const std::string& text)
{
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
        // The min turns "no further space" into the text's end. With npos kept, the step to end +
        // 1 would wrap to 0 and the loop would start over.
        const size_t end = std::min(text.find(' ', at), text.size());
        if (end > at)
            out.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    return out;
}

// Leading decimal digits; 0 when there are none.
std::uint64_t leadingNumber(const std::string& text, size_t from = 0)
{
    // The cap is applied after each digit, so the next value * 10 + 9 stays far below 64 bits
    // however long the digit run is. A start at or past the text's end gives 0.
    std::uint64_t value = 0;
    for (size_t i = from; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<std::uint64_t>(value * 10 + std::uint64_t(text[i] - '0'), 0xFFFFFFFFull * 10);
    return value;
}

// ActPass leaves the switch and shares the last return with any value that is not listed, so the
// result is never null.
const char* roleName(rtc::Description::Role role)
{
    switch (role) {
    case rtc::Description::Role::Active:
        return "active";
    case rtc::Description::Role::Passive:
        return "passive";
    case rtc::Description::Role::ActPass:
        break;
    }
    return "actpass";
}

// "<algorithm> <value>", the form that follows "a=fingerprint:"; toTeams puts it there unchanged.
std::string fingerprintText(const rtc::CertificateFingerprint& print)
{
    return std::string(rtc::CertificateFingerprint::algorithmName(print.algorithm)) + " " + print.value;
}

// Format "opus", clock rate 48000 and encoding parameter "2" give "opus/48000/2"; without the
// parameter the text ends after the rate. codecName relies on the name standing before the first
// slash.
std::string rtpmapText(const Media::RtpMap& map)
{
    std::string text = map.format + "/" + std::to_string(map.clockRate);
    if (!map.encParams.empty())
        text += "/" + map.encParams;
    return text;
}

// Several fmtp entries of one type become one: "minptime=10" and "useinbandfec=1" give
// "minptime=10;useinbandfec=1". Empty when the type has none, and toTeams then writes no fmtp
// line.
std::string fmtpText(const Media::RtpMap& map)
{
    std::string text;
    for (const std::string& fmtp : map.fmtps)
        text += (text.empty() ? "" : ";") + fmtp;
    return text;
}

// The direction is written only when it is known: id 3 with URI U and attributes A gives "3 U A".
std::string extensionText(int id, const rtc::Description::Entry::ExtMap& map)
{
    std::string text = std::to_string(id);
    if (map.direction != Direction::Unknown)
        text += std::string("/") + rtc::Description::directionName(map.direction);
    text += " " + map.uri;
    if (!map.attributes.empty())
        text += " " + map.attributes;
    return text;
}

// What the entries share, read into a section.
void readEntry(const rtc::Description::Entry& entry, SdpSection& s)
{
    s.media = entry.type();
    s.rejected = entry.isRemoved();
    s.mid = entry.mid();
    s.label = attributeOf(entry, "label");
    s.direction = rtc::Description::directionName(entry.direction());
    // Without a setup attribute the field stays empty, which toTeams later writes as "actpass".
    if (entry.setup())
        s.setup = roleName(*entry.setup());
    s.iceUfrag = entry.iceUfrag().value_or("");
    s.icePwd = entry.icePwd().value_or("");
    // Only the first fingerprint is kept; the section has room for one.
    if (!entry.fingerprints().empty())
        s.fingerprint = fingerprintText(entry.fingerprints().front());
    s.sourceStreamId = std::int32_t(leadingNumber(attributeOf(entry, "x-source-streamid")));
    // "1000-1099" gives ssrc 1000 and ssrcRangeEnd 1099. Without a dash only ssrc is set and the
    // end stays 0.
    if (const std::string range = attributeOf(entry, "x-ssrc-range"); !range.empty()) {
        s.ssrc = std::uint32_t(leadingNumber(range));
        if (const size_t dash = range.find('-'); dash != std::string::npos)
            s.ssrcRangeEnd = std::uint32_t(leadingNumber(range, dash + 1));
    }
    // A FID group replaces an SSRC taken from a range.
    if (const std::vector<std::string> group = fields(attributeOf(entry, "ssrc-group")); group.size() >= 3 &&
                                                                                       group[0] == "FID") {
        // Must come after the range so that the group wins: range 1000-1099 with "FID 2000 3000"
        // ends as ssrc 2000 and rtxSsrc 3000, while ssrcRangeEnd is still 1099. Only the entry's
        // first ssrc-group is looked at, so a FID group behind another kind is not seen.
        s.ssrc = std::uint32_t(leadingNumber(group[1]));
        s.rtxSsrc = std::uint32_t(leadingNumber(group[2]));
    }
    // The ids come from the entry itself, which is why extMap(id) is dereferenced without a check.
    for (const int id : entry.extIds())
        s.extensions.push_back(extensionText(id, *entry.extMap(id)));
    for (const rtc::Candidate& candidate : entry.candidates())
        s.candidates.push_back(candidate.candidate());
}

SdpSection readMedia(const Media& media)
{
    SdpSection s;
    readEntry(media, s);
    s.rejected = media.isRemoved();
    // A negative bitrate means the section has no bandwidth line; 0 is a value and is kept.
    if (media.bitrate() >= 0)
        s.bandwidth = "b=AS:" + std::to_string(media.bitrate());
    s.payloadTypes = media.payloadTypes();
    // A type without an rtpmap stays in payloadTypes but gets no entry in the maps, so codecName
    // gives an empty name for it.
    for (const int type : s.payloadTypes) {
        const Media::RtpMap* map = media.rtpMap(type);
        if (!map)
            continue;
        s.rtpmap[type] = rtpmapText(*map);
        if (!map->fmtps.empty())
            s.fmtp[type] = fmtpText(*map);
        for (const std::string& feedback : map->rtcpFbs)
            s.feedback.push_back(std::to_string(type) + " " + feedback);
    }
    // The section keeps its own copy, so aptOf, choosePayloadTypes and toTeams can use it after
    // the description it was read from is gone.
    s.rtp = media;
    return s;
}

// Read once, on the first call; a later change of the variable has no effect. Unset or not a
// number gives 0, which keptCandidates takes as "no relay".
int proxyPort()
{
    static const int port = [] {
        const char* value = std::getenv("KVN_TEAMS_PROXY");
        return value ? std::atoi(value) : 0;
    }();
    return port;
}

// 32 hex digits without dashes, made on first use. Every section and every description written by
// this process carries the same name.
const std::string& cname()
{
    static const std::string name = QUuid::createUuid().toString(QUuid::Id128).toLower().toStdString();
    return name;
}

// Leaves the real destination as "<address> <port>". The file is cut on each call, so after a
// fromTeams run it holds the target of the last section that had a usable candidate.
void writeTarget(const rtc::Candidate& candidate)
{
    const char* dump = std::getenv("KVN_TEAMS_DUMP");
    if (!dump || !*dump)
        return;  // without a dump folder there is nowhere to say it
    std::ofstream out(std::string(dump) + "/target", std::ios::trunc | std::ios::binary);
    if (out)
        out << candidate.address() << ' ' << candidate.port();
}

// The section's usable candidates; with the proxy switch, its first one
// pointed at the local relay.
std::vector<rtc::Candidate> keptCandidates(const rtc::Description::Entry& entry)
{
    std::vector<rtc::Candidate> kept;
    for (const rtc::Candidate& candidate : entry.candidates())
        if (std::optional<rtc::Candidate> usable = usableCandidate(candidate))
            kept.push_back(std::move(*usable));
    // Without the switch all usable candidates go through. An empty list is returned as it is,
    // since there is no candidate to point at the relay.
    if (proxyPort() <= 0 || kept.empty())
        return kept;
    // The real address is written out before the copy below loses it.
    writeTarget(kept.front());
    // Starts from a copy, so the relay keeps the first candidate's other fields. It becomes a host
    // candidate, and a host candidate has no related address, so that is cleared too. The
    // remaining candidates are dropped, which leaves the relay as the only path.
    rtc::Candidate relay = kept.front();
    relay.changeAddress(kProxyAddress, std::uint16_t(proxyPort()));
    relay.setType(rtc::Candidate::Type::Host);
    relay.clearRelated();
    return {relay};
}

// fromTeams passes the same credentials and fingerprint for every section, because the sections
// are bundled on one transport; role and candidates are the section's own. Without a fingerprint
// none is set.
void setTransport(rtc::Description::Entry& entry, const std::string& ufrag, const std::string& pwd,
                  const std::optional<rtc::CertificateFingerprint>& fingerprint, rtc::Description::Role role,
                  const std::vector<rtc::Candidate>& candidates)
{
    entry.setIceCredentials(ufrag, pwd);
    if (fingerprint)
        entry.setFingerprint(*fingerprint);
    entry.setSetup(role);
    for (const rtc::Candidate& candidate : candidates)
        entry.addCandidate(candidate);
}

// An extension the standard form carries: slashes for the service's
// backslashes; none that is the service's own.
std::optional<rtc::Description::Entry::ExtMap> standardExtension(rtc::Description::Entry::ExtMap map)
{
    // The slashes are turned first so that the tests below see the final text. URI and attributes
    // are searched together, so a marker in either one drops the extension.
    std::replace(map.uri.begin(), map.uri.end(), '\\', '/');
    std::replace(map.attributes.begin(), map.attributes.end(), '\\', '/');
    const std::string text = map.uri + " " + map.attributes;
    if (text.find("non-advertised") != std::string::npos || text.find(kVendorDomain) != std::string::npos)
        return std::nullopt;
    return map;
}

// Builds the section anew instead of editing the service's, so only what is copied here gets
// across: direction, bitrate, extensions, the chosen payload types and the SSRCs. Ports,
// credentials and candidates are not taken over; setTransport adds the transport afterwards.
Media standardMedia(const Media& service, const std::vector<int>& chosen)
{
    // Port 9 is the usual placeholder when ICE finds the real one. A missing direction becomes
    // sendrecv, which is SDP's default.
    Media out(service.type() + " 9 UDP/TLS/RTP/SAVPF", service.mid(),
              service.direction() == Direction::Unknown ? Direction::SendRecv : service.direction());
    if (service.bitrate() >= 0)
        out.setBitrate(service.bitrate());
    for (const int id : service.extIds())
        if (std::optional<rtc::Description::Entry::ExtMap> map = standardExtension(*service.extMap(id)))
            out.addExtMap(std::move(*map));
    for (const int type : chosen) {
        // Each chosen type must have an rtpmap in this same section, since the pointer is
        // dereferenced unchecked. The map is a copy, so the service's description is not changed.
        Media::RtpMap map = *service.rtpMap(type);
        const bool rtx = telemost::codecNameOf(service, type) == "rtx";
        // An RTX type loses all its feedback; other types lose only the service's own x-message
        // entries and keep, for example, "nack pli".
        std::erase_if(map.rtcpFbs, [rtx](const std::string& feedback) {
            return rtx || feedback.find("x-message") != std::string::npos;
        });
        out.addRtpMap(std::move(map));
    }
    out.setRtcpMux(true);
    if (out.type() == "video")
        out.addAttribute("rtcp-rsize");
    // Read through readMedia so that the SSRCs follow its rule of FID group before range.
    const SdpSection read = readMedia(service);
    // The group needs both SSRCs. With only a range there is no rtxSsrc, and the section gets a
    // single source and no group.
    if (read.ssrc != 0 && read.rtxSsrc != 0)
        out.addAttribute("ssrc-group:FID " + std::to_string(read.ssrc) + " " + std::to_string(read.rtxSsrc));
    if (read.ssrc != 0)
        out.addSSRC(read.ssrc, kServiceCname);
    if (read.ssrc != 0 && read.rtxSsrc != 0)
        out.addSSRC(read.rtxSsrc, kServiceCname);
    return out;
}

// Our H.264 parameters in the dialect: the local description's own (an
// answer's are what the service offered that payload type) and the limits.
std::string dialectH264(const Media::RtpMap& map)
{
    // Parameters the reader understands are written back in its own form; otherwise the raw fmtp
    // text is used. "packetization-mode=1" becomes "packetization-mode=1;" followed by the limits,
    // and with no parameters the limits stand alone, without a leading semicolon.
    const std::optional<rtc::H264Parameters> parameters = rtc::readH264Parameters(map);
    const std::string own = parameters ? rtc::writeH264Parameters(*parameters) : fmtpText(map);
    return own.empty() ? std::string(kH264Limits) : own + ";" + kH264Limits;
}

}  // namespace

// A data section holds no rtp, so it has no association and gives -1.
int SdpSection::aptOf(int payloadType) const { return rtp ? telemost::rtxAssociation(*rtp, payloadType) : -1; }

// The sections keep the order of the m= lines. RTP sections go through readMedia; a data section
// gets only the shared fields, and its rtp stays empty.
std::vector<SdpSection> sectionsOf(const rtc::Description& description)
{
    std::vector<SdpSection> sections;
    for (int i = 0; i < description.mediaCount(); ++i) {
        const auto entry = description.media(i);
        if (const auto* media = std::get_if<const Media*>(&entry)) {
            sections.push_back(readMedia(**media));
        } else {
            SdpSection s;
            readEntry(*std::get<const rtc::Description::Application*>(entry), s);
            sections.push_back(std::move(s));
        }
    }
    return sections;
}

std::vector<SdpSection> parseSdp(const std::string& text) { return sectionsOf(rtc::Description(text)); }

std::string codecName(const SdpSection& section, int payloadType)
{
    const auto it = section.rtpmap.find(payloadType);
    if (it == section.rtpmap.end())
        return {};
    std::string name = it->second.substr(0, it->second.find('/'));
    // The character goes in as unsigned char because tolower is undefined for negative values.
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return name;
}

std::vector<int> choosePayloadTypes(const SdpSection& section)
{
    // No rtp means a data section, which has no codecs to choose from.
    if (!section.rtp)
        return {};
    return telemost::chooseCodecs(*section.rtp, section.media == "audio" ? kAudioChoice : kVideoChoice);
}

// Splits the chosen types in two. With 107 as H.264 and 99 as its RTX, codecs[107] is "h264" and
// rtx[99] is 107.
telemost::PayloadMap payloadMapOf(const SdpSection& section)
{
    telemost::PayloadMap map;
    for (const int type : choosePayloadTypes(section)) {
        const std::string name = codecName(section, type);
        if (name == "rtx")
            map.rtx[type] = section.aptOf(type);
        else
            map.codecs[type] = name;
    }
    return map;
}

std::optional<rtc::Candidate> usableCandidate(const rtc::Candidate& candidate)
{
    // Component 1 is enough because RTCP shares the RTP port (standardMedia sets rtcp-mux). A
    // colon in the address marks IPv6.
    if (candidate.component() != 1 || candidate.transportType() != rtc::Candidate::TransportType::Udp ||
        candidate.address().find(':') != std::string::npos)
        return std::nullopt;
    rtc::Candidate kept = candidate;
    kept.clearExtensions();
    return kept;
}

std::string filterCandidate(const std::string& candidate)
{
    // Text the candidate reader rejects ends like an unusable candidate, as an empty string, so
    // the caller sees no exception and cannot tell the two apart.
    try {
        const std::optional<rtc::Candidate> kept = usableCandidate(rtc::Candidate(candidate));
        return kept ? kept->candidate() : std::string();
    } catch (const std::invalid_argument&) {
        return {};
    }
}

rtc::Description fromTeams(const rtc::Description& service)
{
    // Translates in two passes. The first collects the mids and the transport data, which may
    // stand in any section; the second builds the sections and gives each one that same data. One
    // pass would leave sections before the first credentials without them.
    std::string ufrag, pwd;
    std::optional<rtc::CertificateFingerprint> fingerprint;
    std::vector<std::string> mids;
    for (int i = 0; i < service.mediaCount(); ++i) {
        const rtc::Description::Entry& entry =
            *std::visit([](auto* e) -> const rtc::Description::Entry* { return e; }, service.media(i));
        mids.push_back(entry.mid());
        // User fragment and password are taken from the same section, as they are only valid as a
        // pair. The fingerprint is looked for separately and may come from another section.
        if (ufrag.empty() && entry.iceUfrag() && !entry.iceUfrag()->empty()) {
            ufrag = *entry.iceUfrag();
            pwd = entry.icePwd().value_or("");
        }
        if (!fingerprint && !entry.fingerprints().empty())
            fingerprint = entry.fingerprints().front();
    }
    // Offer or answer stays what it was; only the contents are replaced.
    rtc::Description out(kStandardHead, service.type());
    out.setBundleMids(mids);
    for (int i = 0; i < service.mediaCount(); ++i) {
        const auto entry = service.media(i);
        const rtc::Description::Entry& e = *std::visit([](auto* x) -> const rtc::Description::Entry* { return x; }, entry);
        const std::vector<rtc::Candidate> candidates = keptCandidates(e);
        const rtc::Description::Role role = e.setup().value_or(rtc::Description::Role::ActPass);
        const auto* media = std::get_if<const Media*>(&entry);
        // The data section counts as such whether the reader returned it as an application entry
        // or as media of the service's type. Both become a standard data section under the same
        // mid.
        if (!media || e.type() == kDataMedia) {
            rtc::Description::Application data(e.mid());
            setTransport(data, ufrag, pwd, fingerprint, role, candidates);
            // The same SCTP port and message size (256 KiB) that toTeams announces for our side.
            data.setSctpPort(5000);
            data.setMaxMessageSize(262144);
            out.addMedia(std::move(data));
            continue;
        }
        const SdpSection read = readMedia(**media);
        Media standard = standardMedia(**media, choosePayloadTypes(read));
        setTransport(standard, ufrag, pwd, fingerprint, role, candidates);
        out.addMedia(std::move(standard));
    }
    return out;
}

std::string fromTeamsSdp(const std::string& blob) { return fromTeams(rtc::Description(blob)).generateSdp(); }

// Writes the text line by line from the sections: session head, one transport block used by all
// accepted sections, then each section in m= order. SSRCs and session id are random, so two calls
// with the same description give different texts, except where sendSsrcByMid fixes the SSRC.
std::string toTeams(const rtc::Description& local, const std::map<std::string, std::string>& labelByMid,
                    const std::set<std::string>& sendingMids, const std::map<std::string, std::uint32_t>& sendSsrcByMid)
{
    const std::vector<SdpSection> sections = sectionsOf(local);
    // Two random numbers strung together, at most 10 and 5 digits, so the id stays within 15
    // digits and fits a signed 64-bit number.
    const std::string sessionId =
        std::to_string(telemost::randomSsrc()) + std::to_string(telemost::randomSsrc() % 100000);

    std::string out = "v=0\r\no=- " + sessionId +
                      " 2 IN IP4 127.0.0.1\r\ns=-\r\nb=CT:4000\r\nt=0 0\r\na=extmap-allow-mixed\r\n"
                      "a=msid-semantic: WMS *\r\na=group:BUNDLE";
    // Rejected sections are left out of the group, as they have no transport to share.
    for (const SdpSection& s : sections)
        if (!s.rejected)
            out += " " + s.mid;
    out += "\r\n";

    // The first section with a user fragment supplies all three values, so they belong together.
    // Only when it has no fingerprint is the description's own used.
    std::string ufrag, pwd, fingerprint;
    for (const SdpSection& s : sections)
        if (!s.iceUfrag.empty()) {
            ufrag = s.iceUfrag;
            pwd = s.icePwd;
            fingerprint = s.fingerprint;
            break;
        }
    if (fingerprint.empty())
        if (const std::optional<rtc::CertificateFingerprint> print = local.fingerprint())
            fingerprint = fingerprintText(*print);
    const std::string iceBlock = "a=ice-ufrag:" + ufrag + "\r\na=ice-pwd:" + pwd + "\r\na=fingerprint:" + fingerprint + "\r\n";

    // The dummy candidate goes on the first section the description accepts.
    bool candidateWritten = false;
    for (const SdpSection& s : sections) {
        const auto labelled = labelByMid.find(s.mid);
        const std::string label = labelled != labelByMid.end() ? labelled->second
                                  : s.media == "audio"         ? "main-audio"
                                  : s.media == "video"         ? "main-video"
                                                               : "data";
        // The set bit keeps the number at 65536 or above, so it can never be 0 or the 1 that a
        // video section without sending uses below.
        const std::uint32_t base = telemost::randomSsrc() | 0x10000u;
        const std::string setupBlock =
            "a=setup:" + (s.setup.empty() ? std::string("actpass") : s.setup) + "\r\na=mid:" + s.mid + "\r\n";

        // Handled before the candidate flag is touched, so a rejected first section does not use
        // up the dummy candidate.
        if (s.rejected) {  // port 0: the mid and the label, nothing to connect
            if (s.media == "application") {
                out += std::string("m=") + kDataMedia + " 0 RTP/SAVP 127 126";
            } else {
                out += "m=" + s.media + " 0 RTP/SAVP";
                for (const int type : s.payloadTypes)
                    out += " " + std::to_string(type);
            }
            out += "\r\nc=IN IP4 10.10.10.10\r\na=mid:" + s.mid + "\r\na=label:" +
                   (s.media == "application" ? std::string("data") : label) + "\r\n";
            continue;
        }
        // exchange returns the old value: false on the first accepted section, true on all later
        // ones.
        const bool firstAccepted = !std::exchange(candidateWritten, true);
        // The data channel is written as an RTP section with two fixed types, 127 and its RTX 126,
        // whatever the local section says. Its SSRC range holds the single number base.
        if (s.media == "application") {
            const std::string b = std::to_string(base);
            out += std::string("m=") + kDataMedia +
                   " 1234 RTP/SAVP 127 126\r\nc=IN IP4 10.10.10.10\r\na=x-data-protocol:sctp\r\n";
            out += "a=x-ssrc-range:" + b + "-" + b + "\r\n";
            out += "a=rtpmap:127 x-data/90000\r\na=rtpmap:126 rtx/90000\r\na=fmtp:126 apt=127\r\n";
            out += setupBlock + "a=sendrecv\r\n" + iceBlock;
            if (firstAccepted)
                out += kDummyCandidate;
            out += "a=ice-options:trickle\r\na=rtcp-mux\r\na=label:data\r\na=sctp-port:5000\r\na=max-message-size:262144\r\n";
            continue;
        }
        out += "m=" + s.media + " 1234 RTP/SAVP";
        for (const int type : s.payloadTypes)
            out += " " + std::to_string(type);
        out += "\r\nc=IN IP4 10.10.10.10\r\n";

        const bool sending = sendingMids.count(s.mid) > 0;
        const auto sendSsrc = sendSsrcByMid.find(s.mid);
        // A given SSRC comes first, so that the text names the one the caller sends with.
        // Otherwise video that does not send gets 1, and everything else the section's random
        // number.
        const std::uint32_t ssrc = sendSsrc != sendSsrcByMid.end() ? sendSsrc->second
                                   : (s.media == "video" && !sending) ? 1u
                                                                      : base;
        const std::string first = std::to_string(ssrc);
        if (s.media == "audio") {
            out += "a=x-signaling-fb:* x-message app recv:dsh\r\na=x-ssrc-range:" + first + "-" + first + "\r\n";
        } else {
            // A sending main video announces a block of 100: SSRC 200000 gives the range
            // 200000-200099. Any other video announces one number. Here "sending" means the mid is
            // in sendingMids; an entry in sendSsrcByMid alone does not widen the range.
            const std::uint32_t last = (label == "main-video" && sending) ? ssrc + 99 : ssrc;
            out += "a=x-signaling-fb:* x-message app send:src recv:src,vc\r\na=x-ssrc-range:" + first + "-" +
                   std::to_string(last) + "\r\n";
        }
        for (const int type : s.payloadTypes) {
            const std::string pt = std::to_string(type);
            const Media::RtpMap* map = s.rtp ? s.rtp->rtpMap(type) : nullptr;
            out += "a=rtpmap:" + pt + " " + (map ? rtpmapText(*map) : std::string()) + "\r\n";
            const std::string name = codecName(s, type);
            // H.264 gets its own parameters with the limits, Opus the fixed ones, and the rest,
            // such as RTX with its apt, keep the local text.
            const std::string params = name == "h264" && map ? dialectH264(*map)
                                       : name == "opus"      ? std::string(kOpusParams)
                                       : map                 ? fmtpText(*map)
                                                             : std::string();
            if (!params.empty())
                out += "a=fmtp:" + pt + " " + params + "\r\n";
        }
        if (s.media == "video") {
            out += kVideoFeedback;
        } else {
            // Outside video, feedback is written for each Opus type by number instead of by
            // wildcard, so the other types get none.
            for (const int type : s.payloadTypes)
                if (codecName(s, type) == "opus")
                    out += "a=rtcp-fb:" + std::to_string(type) + " transport-cc\r\n";
        }
        // Taken by value because it is rewritten: URIs with "http:" get the service's backslashes,
        // the reverse of standardExtension, while a urn: goes out as it is.
        for (std::string ext : s.extensions) {
            if (ext.find("http:") != std::string::npos)
                std::replace(ext.begin(), ext.end(), '/', '\\');
            out += "a=extmap:" + ext + "\r\n";
        }
        out += setupBlock;
        // Neither branch ends its last line; the line break added next does that for both.
        out += (sending || sendSsrc != sendSsrcByMid.end()) ? "a=msid:- " + s.mid + "\r\na=sendrecv" : std::string("a=recvonly");
        out += "\r\n" + iceBlock;
        if (firstAccepted)
            out += kDummyCandidate;
        out += "a=ice-options:trickle\r\na=ssrc:" + first + " cname:" + cname() + "\r\na=rtcp-mux\r\n";
        if (s.media == "video")
            out += "a=rtcp-rsize\r\n";
        out += "a=label:" + label + "\r\n";
    }
    return out;
}

std::string toTeamsSdp(const std::string& local, const std::map<std::string, std::string>& labelByMid,
                       const std::set<std::string>& sendingMids,
                       const std::map<std::string, std::uint32_t>& sendSsrcByMid)
{
    return toTeams(rtc::Description(local), labelByMid, sendingMids, sendSsrcByMid);
}

// The group refers to sections by mid, so both places must change together. An old mid found in
// neither leaves the description as it was.
void renameMid(rtc::Description& description, const std::string& oldMid, const std::string& newMid)
{
    if (rtc::Description::Entry* entry = description.entryByMid(oldMid))
        entry->setMid(newMid);
    std::vector<std::string> mids = description.bundleMids();
    std::replace(mids.begin(), mids.end(), oldMid, newMid);
    description.setBundleMids(std::move(mids));
}

}  // namespace kvn::teams
