// Jingle content elements to records, records to the SDP offer.
#include "meetings/jitsi/jingle_sdp.h"

#include <algorithm>
#include <set>

namespace kvn::jitsi {

namespace {

// A missing attribute and one that is not a whole number both give 0, so callers cannot tell them
// from a real 0. For channels, 0 therefore reads as not given.
int number(const Xml& element, const char* attribute)
{
    bool ok = false;
    const int value = element.attr(QLatin1String(attribute)).toInt(&ok);
    return ok ? value : 0;
}

// Only the offered name is lowered, so the entries of kDroppedCodecs must be in lower case to
// match.
bool isDropped(const QString& name)
{
    const QString lower = name.toLower();
    return std::any_of(kDroppedCodecs.begin(), kDroppedCodecs.end(),
                       [&](const char* codec) { return lower == QLatin1String(codec); });
}

// One payload type; `target` gets the repaired type of an rtx ("apt"), -1 when none.
PayloadType readPayload(const Xml& element, int& target)
{
    PayloadType payload;
    payload.id = number(element, "id");
    payload.name = element.attr(QStringLiteral("name"));
    payload.clockrate = number(element, "clockrate");
    payload.channels = number(element, "channels");
    target = -1;
    QStringList items;
    for (const Xml* parameter : element.childrenNamed(QStringLiteral("parameter"))) {
        const QString name = parameter->attr(QStringLiteral("name"));
        QString value = parameter->attr(QStringLiteral("value"));
        // The repaired type goes out through target and also stays in params, because the fmtp
        // line of the rtx type has to name it.
        if (name == QLatin1String("apt")) {
            bool ok = false;
            const int apt = value.toInt(&ok);
            if (ok)
                target = apt;
        }
        // Trailing semicolons are cut so that join() puts exactly one between items: "10;"
        // followed by useinbandfec 1 gives "minptime=10;useinbandfec=1".
        while (value.endsWith(QLatin1Char(';')))
            value.chop(1);
        items << name + QLatin1Char('=') + value;
    }
    payload.params = items.join(QLatin1Char(';'));
    for (const Xml* feedback : element.childrenNamed(QStringLiteral("rtcp-fb"))) {
        const QString subtype = feedback->attr(QStringLiteral("subtype"));
        // Type and subtype are joined by one blank, as an a=rtcp-fb line wants them;
        // payloadElement splits them there again.
        payload.feedback << feedback->attr(QStringLiteral("type")) +
                                (subtype.isEmpty() ? QString() : QLatin1Char(' ') + subtype);
    }
    return payload;
}

// The transport is written as a fixed "udp", which holds because parseContent passes on no other
// protocol. The text has no "a=" yet; buildSdp adds it.
QString candidateLine(const Xml& candidate)
{
    const QString type = candidate.attr(QStringLiteral("type"));
    // All values go into one arg() call, which replaces the markers in a single pass. With chained
    // calls, a "%2" inside an offered value would be taken for a marker.
    QString line = QStringLiteral("candidate:%1 %2 udp %3 %4 %5 typ %6")
                       .arg(candidate.attr(QStringLiteral("foundation")), candidate.attr(QStringLiteral("component")),
                            candidate.attr(QStringLiteral("priority")), candidate.attr(QStringLiteral("ip")),
                            candidate.attr(QStringLiteral("port")), type);
    const QString relAddr = candidate.attr(QStringLiteral("rel-addr"));
    // A related address belongs to candidates derived from another one, such as srflx or relay; a
    // host candidate has none.
    if (type != QLatin1String("host") && !relAddr.isEmpty())
        line += QStringLiteral(" raddr %1 rport %2").arg(relAddr, candidate.attr(QStringLiteral("rel-port")));
    return line;
}

// One SDP line. The offer's texts may hold line breaks (an element's text,
// a character reference in an attribute): control characters become spaces,
// so no text of the offer can add a line of its own.
void line(std::string& out, const QString& text)
{
    std::string bytes = text.toStdString();
    // The cast matters where char is signed: bytes of a multi-byte UTF-8 character would be
    // negative, count as below 0x20 and turn into spaces.
    for (char& c : bytes)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            c = ' ';
    out += bytes;
    out += "\r\n";
}

}  // namespace

// What is filtered here is missing from both the SDP offer and the session-accept, since both are
// built from these records. Absent child elements leave their fields empty, and readFocusOffer
// refuses an audio content without a ufrag.
Content parseContent(const Xml& element)
{
    Content content;
    content.name = element.attr(QStringLiteral("name"));
    if (const Xml* description = element.child(QStringLiteral("description"))) {
        std::set<int> dropped;  // ids met so far in this description
        for (const Xml* child : description->childrenNamed(QStringLiteral("payload-type"))) {
            int target = -1;
            PayloadType payload = readPayload(*child, target);
            if (isDropped(payload.name)) {
                dropped.insert(payload.id);
                continue;
            }
            // Retransmission for a dropped codec is useless and goes too: if 100 was dropped, an
            // rtx 101 with apt 100 is skipped. The set fills in document order, so an rtx is
            // checked against the codecs listed before it. An rtx without apt has target -1 and is
            // kept.
            if (payload.name.toLower() == QLatin1String("rtx") && dropped.count(target))
                continue;
            content.payloads.push_back(std::move(payload));
        }
        // Matched on a part of the URI, so the prefix in front of that name does not matter.
        for (const Xml* child : description->childrenNamed(QStringLiteral("rtp-hdrext"))) {
            const QString uri = child->attr(QStringLiteral("uri"));
            if (!uri.contains(QLatin1String("dependency-descriptor")))
                content.extensions.push_back({number(*child, "id"), uri});
        }
    }
    if (const Xml* transport = element.child(QStringLiteral("transport"))) {
        content.ufrag = transport->attr(QStringLiteral("ufrag"));
        content.pwd = transport->attr(QStringLiteral("pwd"));
        if (const Xml* fingerprint = transport->child(QStringLiteral("fingerprint"))) {
            content.fingerprintHash = fingerprint->attr(QStringLiteral("hash"));
            // XML formatting may put line breaks or blanks around the text, which would end up in
            // the a=fingerprint line.
            content.fingerprint = fingerprint->text.trimmed();
        }
        // Loopback addresses lead back to our own machine and are skipped, as is a candidate with
        // no protocol given.
        for (const Xml* candidate : transport->childrenNamed(QStringLiteral("candidate"))) {
            if (candidate->attr(QStringLiteral("ip")).startsWith(QLatin1String("127.")) ||
                candidate->attr(QStringLiteral("protocol")).toLower() != QLatin1String("udp"))
                continue;
            content.candidates << candidateLine(*candidate);
        }
    }
    return content;
}

// Writes the session lines first and then one media section per content. Order carries meaning in
// SDP: an attribute belongs to the last m= line before it, so moving a line can attach it to
// another section.
std::string buildSdp(const std::vector<Content>& contents)
{
    std::string out;
    for (const char* fixed : {"v=0", "o=- 1 2 IN IP4 0.0.0.0", "s=-", "t=0 0", "a=msid-semantic: WMS *"})
        line(out, QLatin1String(fixed));
    // The names listed here must equal the a=mid values below, which is why both come from
    // content.name.
    QString bundle = QStringLiteral("a=group:BUNDLE");
    for (const Content& content : contents)
        bundle += QLatin1Char(' ') + content.name;
    line(out, bundle);

    for (const Content& content : contents) {
        const bool data = content.name == QLatin1String("data");
        if (data) {
            // Port 9 is the customary placeholder when ICE is used; the real addresses are in the
            // candidate lines.
            line(out, QStringLiteral("m=application 9 UDP/DTLS/SCTP webrtc-datachannel"));
        } else {
            QString mline = QStringLiteral("m=%1 9 UDP/TLS/RTP/SAVPF").arg(content.name);
            // The ids go on the m= line in the offer's order, and each gets its rtpmap further
            // down: types 111 and 126 of audio give "m=audio 9 UDP/TLS/RTP/SAVPF 111 126".
            for (const PayloadType& payload : content.payloads)
                mline += QLatin1Char(' ') + QString::number(payload.id);
            line(out, mline);
        }
        line(out, QStringLiteral("c=IN IP4 0.0.0.0"));
        line(out, QStringLiteral("a=mid:") + content.name);
        line(out, QStringLiteral("a=ice-ufrag:") + content.ufrag);
        line(out, QStringLiteral("a=ice-pwd:") + content.pwd);
        line(out, QStringLiteral("a=fingerprint:") + content.fingerprintHash + QLatin1Char(' ') + content.fingerprint);
        line(out, QStringLiteral("a=setup:actpass"));
        for (const QString& candidate : content.candidates)
            line(out, QStringLiteral("a=") + candidate);
        // The data section ends here, since the RTP attributes below do not apply to it.
        if (data) {
            line(out, QStringLiteral("a=sctp-port:5000"));
            line(out, QStringLiteral("a=max-message-size:262144"));
            continue;
        }
        line(out, QStringLiteral("a=rtcp-mux"));
        line(out, QStringLiteral("a=sendrecv"));
        for (const HeaderExtension& extension : content.extensions)
            line(out, QStringLiteral("a=extmap:%1 %2").arg(QString::number(extension.id), extension.uri));
        for (const PayloadType& payload : content.payloads) {
            QString rtpmap = QStringLiteral("a=rtpmap:%1 %2/%3")
                                 .arg(QString::number(payload.id), payload.name, QString::number(payload.clockrate));
            // The count is written only above 1: stereo Opus gives "opus/48000/2", while VP8 with
            // no channels stays "VP8/90000".
            if (payload.channels > 1)
                rtpmap += QLatin1Char('/') + QString::number(payload.channels);
            line(out, rtpmap);
            // A type without parameters gets no fmtp line, as one with an empty value would be
            // malformed.
            if (!payload.params.isEmpty())
                line(out, QStringLiteral("a=fmtp:%1 %2").arg(QString::number(payload.id), payload.params));
            for (const QString& feedback : payload.feedback)
                line(out, QStringLiteral("a=rtcp-fb:%1 %2").arg(QString::number(payload.id), feedback));
        }
    }
    return out;
}

}  // namespace kvn::jitsi
