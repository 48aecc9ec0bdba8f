// The dialect translator. Lines are cut at line feeds with one trailing
// carriage return removed; every prefix test is exact and case-sensitive.
#include "meetings/teams/sdp_dialect.h"

#include "meetings/media/send_feedback.h"
#include "platform/rtc/h264_parameters.h"

#include <QUuid>
#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <mutex>
#include <utility>

namespace kvn::teams {

namespace {

// The service names its own header extensions under this domain.
constexpr char kVendorDomain[] = "microsoft.com";

const std::vector<std::string> kDirections = {"a=sendrecv", "a=sendonly", "a=recvonly", "a=inactive"};
const std::set<std::string> kAudioExtras = {"cn", "g722", "pcmu", "pcma", "telephone-event"};

constexpr char kVideoFeedback[] =
    "a=rtcp-fb:* goog-remb\r\na=rtcp-fb:* transport-cc\r\na=rtcp-fb:* ccm fir\r\na=rtcp-fb:* nack\r\n"
    "a=rtcp-fb:* nack pli\r\n";
// What the service's clients announce they take beside H.264's own parameters.
constexpr char kH264Limits[] = "max-fs=8160;max-mbps=244800;max-fps=3000";
constexpr char kOpusParams[] = "minptime=10;useinbandfec=1";
constexpr char kDummyCandidate[] = "a=candidate:1755259772 1 UDP 2122197247 10.10.10.10 1234 typ host\r\n";

bool startsWith(const std::string& s, const char* prefix)
{
    const size_t n = std::char_traits<char>::length(prefix);
    return s.size() >= n && s.compare(0, n, prefix) == 0;
}

std::vector<std::string> lines(const std::string& text)
{
    std::vector<std::string> out;
    size_t at = 0;
    while (at <= text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(at, end - at);
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (!line.empty())
            out.push_back(std::move(line));
        at = end + 1;
    }
    return out;
}

std::vector<std::string> fields(const std::string& text)
{
    std::vector<std::string> out;
    size_t at = 0;
    while (at < text.size()) {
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
    std::uint64_t value = 0;
    for (size_t i = from; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i)
        value = std::min<std::uint64_t>(value * 10 + std::uint64_t(text[i] - '0'), 0xFFFFFFFFull * 10);
    return value;
}

// A whole field that reads as a decimal integer (an optional sign, digits).
bool readInt(const std::string& text, int& out)
{
    if (text.empty() || text.size() > 10)
        return false;
    size_t i = (text[0] == '-' || text[0] == '+') ? 1 : 0;
    if (i == text.size())
        return false;
    for (size_t k = i; k < text.size(); ++k)
        if (text[k] < '0' || text[k] > '9')
            return false;
    out = std::atoi(text.c_str());
    return true;
}

// The payload type at the start of an rtpmap or fmtp rest, and its value.
void mapLine(const std::string& rest, std::map<int, std::string>& into)
{
    const int type = std::atoi(rest.c_str());
    const size_t space = rest.find(' ');
    into[type] = space == std::string::npos ? rest : rest.substr(space + 1);
}

std::string joined(const std::vector<std::string>& parts, size_t count)
{
    std::string out;
    for (size_t i = 0; i < count && i < parts.size(); ++i)
        out += (i ? " " : "") + parts[i];
    return out;
}

int proxyPort()
{
    static const int port = [] {
        const char* value = std::getenv("KVN_TEAMS_PROXY");
        return value ? std::atoi(value) : 0;
    }();
    return port;
}

const std::string& cname()
{
    static const std::string name =
        QUuid::createUuid().toString(QUuid::Id128).toLower().toStdString();
    return name;
}

void writeTarget(const std::string& candidate)
{
    const char* dump = std::getenv("KVN_TEAMS_DUMP");
    if (!dump || !*dump)
        return;  // without a dump folder there is nowhere to say it
    const std::vector<std::string> f = fields(candidate);
    std::ofstream out(std::string(dump) + "/target", std::ios::trunc | std::ios::binary);
    if (out)
        out << f[4] << ' ' << f[5];
}

std::string credentialBlock(const std::string& ufrag, const std::string& pwd, const std::string& fingerprint,
                            const std::string& role)
{
    return "a=ice-ufrag:" + ufrag + "\r\na=ice-pwd:" + pwd + "\r\na=fingerprint:" + fingerprint + "\r\na=setup:" +
           role + "\r\n";
}

void replaceAll(std::string& text, const std::string& from, const std::string& to)
{
    if (from.empty())
        return;
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

// H.264 without parameters, or in packetization mode 1.
bool modeOneH264(const SdpSection& section, int payloadType)
{
    const auto fmtp = section.fmtp.find(payloadType);
    if (fmtp == section.fmtp.end())
        return true;
    const std::optional<rtc::H264Parameters> parameters = rtc::readH264Parameters(fmtp->second);
    return parameters && parameters->packetizationMode == 1;
}

// Our H.264 parameters in the dialect: the local description's own (an
// answer's are what the service offered that payload type) and the limits.
std::string dialectH264(const std::string& local)
{
    const std::optional<rtc::H264Parameters> parameters = rtc::readH264Parameters(local);
    const std::string own = parameters ? rtc::writeH264Parameters(*parameters) : local;
    return own.empty() ? std::string(kH264Limits) : own + ";" + kH264Limits;
}

}  // namespace

int SdpSection::aptOf(int payloadType) const
{
    const auto it = fmtp.find(payloadType);
    if (it == fmtp.end())
        return -1;
    const size_t at = it->second.find("apt=");
    if (at == std::string::npos)
        return -1;
    return int(leadingNumber(it->second, at + 4));
}

std::vector<SdpSection> parseSdp(const std::string& text, std::vector<std::string>* sessionLines)
{
    std::vector<SdpSection> sections;
    for (const std::string& line : lines(text)) {
        if (line.size() >= 2 && startsWith(line, "m=")) {
            SdpSection section;
            const std::vector<std::string> f = fields(line.substr(2));
            if (!f.empty())
                section.media = f[0];
            section.rejected = f.size() > 1 && f[1] == "0";
            for (size_t i = 3; i < f.size(); ++i) {
                int type = 0;
                if (readInt(f[i], type))
                    section.payloadTypes.push_back(type);
            }
            sections.push_back(std::move(section));
            continue;
        }
        if (sections.empty()) {
            if (sessionLines)
                sessionLines->push_back(line);
            continue;
        }
        SdpSection& s = sections.back();
        const auto rest = [&line](const char* prefix) { return line.substr(std::char_traits<char>::length(prefix)); };
        if (startsWith(line, "a=mid:"))
            s.mid = rest("a=mid:");
        else if (startsWith(line, "a=label:"))
            s.label = rest("a=label:");
        else if (std::find(kDirections.begin(), kDirections.end(), line) != kDirections.end())
            s.direction = line.substr(2);
        else if (startsWith(line, "a=setup:"))
            s.setup = rest("a=setup:");
        else if (startsWith(line, "a=ice-ufrag:"))
            s.iceUfrag = rest("a=ice-ufrag:");
        else if (startsWith(line, "a=ice-pwd:"))
            s.icePwd = rest("a=ice-pwd:");
        else if (startsWith(line, "a=fingerprint:"))
            s.fingerprint = rest("a=fingerprint:");
        else if (startsWith(line, "b=AS:"))
            s.bandwidth = line;
        else if (startsWith(line, "a=x-source-streamid:"))
            s.sourceStreamId = std::int32_t(leadingNumber(rest("a=x-source-streamid:")));
        else if (startsWith(line, "a=x-ssrc-range:")) {
            const std::string r = rest("a=x-ssrc-range:");
            if (s.ssrc == 0)
                s.ssrc = std::uint32_t(leadingNumber(r));
            const size_t dash = r.find('-');
            if (dash != std::string::npos)
                s.ssrcRangeEnd = std::uint32_t(leadingNumber(r, dash + 1));
        } else if (startsWith(line, "a=ssrc-group:FID ")) {
            const std::vector<std::string> f = fields(rest("a=ssrc-group:FID "));
            if (f.size() >= 2) {
                s.ssrc = std::uint32_t(leadingNumber(f[0]));
                s.rtxSsrc = std::uint32_t(leadingNumber(f[1]));
            }
        } else if (startsWith(line, "a=rtpmap:"))
            mapLine(rest("a=rtpmap:"), s.rtpmap);
        else if (startsWith(line, "a=fmtp:"))
            mapLine(rest("a=fmtp:"), s.fmtp);
        else if (startsWith(line, "a=rtcp-fb:"))
            s.feedback.push_back(rest("a=rtcp-fb:"));
        else if (startsWith(line, "a=extmap:"))
            s.extensions.push_back(rest("a=extmap:"));
        else if (startsWith(line, "a=candidate:"))
            s.candidates.push_back(line.substr(2));
    }
    return sections;
}

std::string codecName(const SdpSection& section, int payloadType)
{
    const auto it = section.rtpmap.find(payloadType);
    if (it == section.rtpmap.end())
        return {};
    std::string name = it->second.substr(0, it->second.find('/'));
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return name;
}

std::vector<int> choosePayloadTypes(const SdpSection& section)
{
    std::vector<int> kept;
    for (const int type : section.payloadTypes) {
        const std::string name = codecName(section, type);
        if (name == "opus" || (name == "h264" && modeOneH264(section, type)))
            kept.push_back(type);
    }
    if (section.media == "audio") {
        if (kept.size() >= 2)
            kept.resize(1);
        for (const int type : section.payloadTypes)
            if (kAudioExtras.count(codecName(section, type)))
                kept.push_back(type);
    }
    const std::vector<int> primaries = kept;
    for (const int type : section.payloadTypes)
        if (codecName(section, type) == "rtx" &&
            std::find(primaries.begin(), primaries.end(), section.aptOf(type)) != primaries.end())
            kept.push_back(type);
    return kept;
}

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

std::string filterCandidate(const std::string& candidate)
{
    const std::vector<std::string> f = fields(candidate);
    if (f.size() < 8 || f[1] != "1" || f[4].find(':') != std::string::npos)
        return {};
    std::string transport = f[2];
    std::transform(transport.begin(), transport.end(), transport.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    if (transport != "udp")
        return {};
    std::string out = joined(f, 8);
    if (f.size() >= 10)
        for (size_t i = 8; i + 1 < f.size(); i += 2)
            if (f[i] == "raddr" || f[i] == "rport")
                out += " " + f[i] + " " + f[i + 1];
    return out;
}

std::string fromTeamsSdp(const std::string& blob)
{
    const std::vector<SdpSection> sections = parseSdp(blob);
    std::string ufrag, pwd, fingerprint;
    for (const SdpSection& s : sections)
        if (!s.iceUfrag.empty()) {
            ufrag = s.iceUfrag;
            pwd = s.icePwd;
            break;
        }
    for (const SdpSection& s : sections)
        if (!s.fingerprint.empty()) {
            fingerprint = s.fingerprint;
            break;
        }

    std::string out = "v=0\r\no=- 1 2 IN IP4 127.0.0.1\r\ns=-\r\nt=0 0\r\na=msid-semantic: WMS *\r\na=group:BUNDLE";
    for (const SdpSection& s : sections)
        out += " " + s.mid;
    out += "\r\n";

    for (const SdpSection& s : sections) {
        std::vector<std::string> candidates;
        for (const std::string& c : s.candidates)
            if (std::string kept = filterCandidate(c); !kept.empty())
                candidates.push_back(std::move(kept));
        if (proxyPort() > 0 && !candidates.empty()) {
            writeTarget(candidates.front());
            std::vector<std::string> f = fields(candidates.front());
            f[4] = "127.0.0.1";
            f[5] = std::to_string(proxyPort());
            f[7] = "host";
            candidates = {joined(f, 8)};
        }
        const std::string role = s.setup.empty() ? std::string("actpass") : s.setup;
        const std::string credentials = credentialBlock(ufrag, pwd, fingerprint, role);
        std::string candidateLines;
        for (const std::string& c : candidates)
            candidateLines += "a=" + c + "\r\n";

        if (s.media == "x-data" || s.media == "application") {
            out += "m=application 9 UDP/DTLS/SCTP webrtc-datachannel\r\nc=IN IP4 0.0.0.0\r\na=mid:" + s.mid + "\r\n";
            out += credentials + candidateLines + "a=sctp-port:5000\r\na=max-message-size:262144\r\n";
            continue;
        }
        const std::vector<int> chosen = choosePayloadTypes(s);
        out += "m=" + s.media + " 9 UDP/TLS/RTP/SAVPF";
        for (const int type : chosen)
            out += " " + std::to_string(type);
        out += "\r\nc=IN IP4 0.0.0.0\r\n";
        if (!s.bandwidth.empty())
            out += s.bandwidth + "\r\n";
        out += "a=mid:" + s.mid + "\r\na=" + (s.direction.empty() ? std::string("sendrecv") : s.direction) + "\r\n";
        out += credentials + candidateLines + "a=rtcp-mux\r\n";
        if (s.media == "video")
            out += "a=rtcp-rsize\r\n";
        for (std::string ext : s.extensions) {
            std::replace(ext.begin(), ext.end(), '\\', '/');
            if (ext.find("non-advertised") != std::string::npos || ext.find(kVendorDomain) != std::string::npos)
                continue;
            out += "a=extmap:" + ext + "\r\n";
        }
        for (const int type : chosen) {
            const std::string pt = std::to_string(type);
            const auto map = s.rtpmap.find(type);
            out += "a=rtpmap:" + pt + " " + (map == s.rtpmap.end() ? std::string() : map->second) + "\r\n";
            if (const auto f = s.fmtp.find(type); f != s.fmtp.end())
                out += "a=fmtp:" + pt + " " + f->second + "\r\n";
            if (codecName(s, type) == "rtx")
                continue;
            for (const std::string& fb : s.feedback) {
                const size_t space = fb.find(' ');
                if (fb.find("x-message") != std::string::npos || space == std::string::npos)
                    continue;
                const std::string who = fb.substr(0, space);
                if (who == "*" || who == pt)
                    out += "a=rtcp-fb:" + pt + " " + fb.substr(space + 1) + "\r\n";
            }
        }
        if (s.ssrc != 0) {
            const std::string ssrc = std::to_string(s.ssrc);
            if (s.rtxSsrc != 0) {
                const std::string rtx = std::to_string(s.rtxSsrc);
                out += "a=ssrc-group:FID " + ssrc + " " + rtx + "\r\na=ssrc:" + ssrc + " cname:teams\r\na=ssrc:" + rtx +
                       " cname:teams\r\n";
            } else {
                out += "a=ssrc:" + ssrc + " cname:teams\r\n";
            }
        }
    }
    return out;
}

std::string toTeamsSdp(const std::string& local, const std::map<std::string, std::string>& labelByMid,
                       const std::set<std::string>& sendingMids,
                       const std::map<std::string, std::uint32_t>& sendSsrcByMid)
{
    std::vector<std::string> session;
    const std::vector<SdpSection> sections = parseSdp(local, &session);
    const std::string sessionId =
        std::to_string(telemost::randomSsrc()) + std::to_string(telemost::randomSsrc() % 100000);

    std::string out = "v=0\r\no=- " + sessionId +
                      " 2 IN IP4 127.0.0.1\r\ns=-\r\nb=CT:4000\r\nt=0 0\r\na=extmap-allow-mixed\r\n"
                      "a=msid-semantic: WMS *\r\na=group:BUNDLE";
    for (const SdpSection& s : sections)
        if (!s.rejected)
            out += " " + s.mid;
    out += "\r\n";

    std::string ufrag, pwd, fingerprint;
    for (const SdpSection& s : sections)
        if (!s.iceUfrag.empty()) {
            ufrag = s.iceUfrag;
            pwd = s.icePwd;
            fingerprint = s.fingerprint;
            break;
        }
    if (fingerprint.empty())
        for (const std::string& line : session)
            if (startsWith(line, "a=fingerprint:"))
                fingerprint = line.substr(14);
    const std::string iceBlock = "a=ice-ufrag:" + ufrag + "\r\na=ice-pwd:" + pwd + "\r\na=fingerprint:" + fingerprint + "\r\n";

    // The dummy candidate goes on the first section the description accepts.
    bool candidateWritten = false;
    for (const SdpSection& s : sections) {
        const auto labelled = labelByMid.find(s.mid);
        const std::string label = labelled != labelByMid.end() ? labelled->second
                                  : s.media == "audio"         ? "main-audio"
                                  : s.media == "video"         ? "main-video"
                                                               : "data";
        const std::uint32_t base = telemost::randomSsrc() | 0x10000u;
        const std::string setupBlock =
            "a=setup:" + (s.setup.empty() ? std::string("actpass") : s.setup) + "\r\na=mid:" + s.mid + "\r\n";

        if (s.rejected) {  // port 0: the mid and the label, nothing to connect
            if (s.media == "application") {
                out += "m=x-data 0 RTP/SAVP 127 126";
            } else {
                out += "m=" + s.media + " 0 RTP/SAVP";
                for (const int type : s.payloadTypes)
                    out += " " + std::to_string(type);
            }
            out += "\r\nc=IN IP4 10.10.10.10\r\na=mid:" + s.mid + "\r\na=label:" +
                   (s.media == "application" ? std::string("data") : label) + "\r\n";
            continue;
        }
        const bool firstAccepted = !std::exchange(candidateWritten, true);
        if (s.media == "application") {
            const std::string b = std::to_string(base);
            out += "m=x-data 1234 RTP/SAVP 127 126\r\nc=IN IP4 10.10.10.10\r\na=x-data-protocol:sctp\r\n";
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
        const std::uint32_t ssrc = sendSsrc != sendSsrcByMid.end() ? sendSsrc->second
                                   : (s.media == "video" && !sending) ? 1u
                                                                      : base;
        const std::string first = std::to_string(ssrc);
        if (s.media == "audio") {
            out += "a=x-signaling-fb:* x-message app recv:dsh\r\na=x-ssrc-range:" + first + "-" + first + "\r\n";
        } else {
            const std::uint32_t last = (label == "main-video" && sending) ? ssrc + 99 : ssrc;
            out += "a=x-signaling-fb:* x-message app send:src recv:src,vc\r\na=x-ssrc-range:" + first + "-" +
                   std::to_string(last) + "\r\n";
        }
        for (const int type : s.payloadTypes) {
            const std::string pt = std::to_string(type);
            const auto map = s.rtpmap.find(type);
            out += "a=rtpmap:" + pt + " " + (map == s.rtpmap.end() ? std::string() : map->second) + "\r\n";
            const std::string name = codecName(s, type);
            const auto f = s.fmtp.find(type);
            const std::string params = name == "h264"            ? dialectH264(f != s.fmtp.end() ? f->second : "")
                                       : name == "opus"          ? std::string(kOpusParams)
                                       : f != s.fmtp.end()       ? f->second
                                                                 : std::string();
            if (!params.empty())
                out += "a=fmtp:" + pt + " " + params + "\r\n";
        }
        if (s.media == "video") {
            out += kVideoFeedback;
        } else {
            for (const int type : s.payloadTypes)
                if (codecName(s, type) == "opus")
                    out += "a=rtcp-fb:" + std::to_string(type) + " transport-cc\r\n";
        }
        for (std::string ext : s.extensions) {
            if (ext.find("http:") != std::string::npos)
                std::replace(ext.begin(), ext.end(), '/', '\\');
            out += "a=extmap:" + ext + "\r\n";
        }
        out += setupBlock;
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

std::string renameMid(const std::string& text, const std::string& oldMid, const std::string& newMid)
{
    std::string out = text;
    replaceAll(out, "a=mid:" + oldMid + "\r\n", "a=mid:" + newMid + "\r\n");
    for (const std::string& line : lines(out)) {
        if (!startsWith(line, "a=group:BUNDLE"))
            continue;
        std::string renamed;
        size_t at = 0;
        while (true) {
            const size_t end = line.find(' ', at);
            const std::string field = line.substr(at, end == std::string::npos ? std::string::npos : end - at);
            renamed += field == oldMid ? newMid : field;
            if (end == std::string::npos)
                break;
            renamed += ' ';
            at = end + 1;
        }
        replaceAll(out, line + "\r\n", renamed + "\r\n");
        break;
    }
    return out;
}

}  // namespace kvn::teams
