// The session-accept stanza from the filtered offer and our answer.
#include "meetings/jitsi/jingle_accept.h"

#include "meetings/jitsi/jitsi_session.h"
#include "meetings/jitsi/xmpp.h"
#include "meetings/media/audio_sender.h"
#include "meetings/media/video_sender.h"
#include "platform/rtc/description.h"

#include <stdexcept>

namespace kvn::jitsi {

namespace {

// XML compares namespaces as exact strings, version suffix included, so a changed character makes
// an element a different one to the receiver.
const QString kJingle = QStringLiteral("urn:xmpp:jingle:1");
const QString kGrouping = QStringLiteral("urn:xmpp:jingle:apps:grouping:0");
const QString kRtp = QStringLiteral("urn:xmpp:jingle:apps:rtp:1");
const QString kRtcpFb = QStringLiteral("urn:xmpp:jingle:apps:rtp:rtcp-fb:0");
const QString kSsma = QStringLiteral("urn:xmpp:jingle:apps:rtp:ssma:0");
const QString kHdrExt = QStringLiteral("urn:xmpp:jingle:apps:rtp:rtp-hdrext:0");
const QString kIceUdp = QStringLiteral("urn:xmpp:jingle:transports:ice-udp:1");
const QString kDtlsSctp = QStringLiteral("urn:xmpp:jingle:transports:dtls-sctp:1");
const QString kDtls = QStringLiteral("urn:xmpp:jingle:apps:dtls:0");

// Reverses readPayload: the joined params and feedback texts become child elements again. A
// channel count that was not offered is stored as 0 and written as 1.
Xml payloadElement(const PayloadType& payload)
{
    Xml element(QStringLiteral("payload-type"));
    element.set(QStringLiteral("id"), QString::number(payload.id))
        .set(QStringLiteral("name"), payload.name)
        .set(QStringLiteral("clockrate"), QString::number(payload.clockrate))
        .set(QStringLiteral("channels"), QString::number(payload.channels > 1 ? payload.channels : 1));
    // "minptime=10;useinbandfec=1" becomes two parameter elements, named minptime and
    // useinbandfec.
    for (const QString& piece : payload.params.split(QLatin1Char(';'), Qt::SkipEmptyParts)) {
        const qsizetype equals = piece.indexOf(QLatin1Char('='));
        // Skips a piece with no "=" (index -1) or with nothing before it (index 0), since a
        // parameter element needs a name.
        if (equals < 1)
            continue;
        Xml parameter(QStringLiteral("parameter"));
        parameter.set(QStringLiteral("name"), piece.left(equals).trimmed())
            .set(QStringLiteral("value"), piece.mid(equals + 1).trimmed());
        element.add(std::move(parameter));
    }
    for (const QString& entry : payload.feedback) {
        Xml feedback(QStringLiteral("rtcp-fb"), kRtcpFb);
        // Splits at the first blank: "nack pli" gives type "nack" and subtype "pli", while
        // "transport-cc" has no blank and gives a type alone.
        const qsizetype blank = entry.indexOf(QLatin1Char(' '));
        feedback.set(QStringLiteral("type"), blank < 0 ? entry : entry.left(blank));
        if (blank > 0)
            feedback.set(QStringLiteral("subtype"), entry.mid(blank + 1));
        element.add(std::move(feedback));
    }
    return element;
}

// Describes our one sending stream for a content. The name has the same stem and suffix as in the
// SourceInfo of the presence, which ties the SSRC to the muted state announced there.
Xml ownSource(bool audio, const AcceptValues& values)
{
    Xml source(QStringLiteral("source"), kSsma);
    const QString track = values.nick + (audio ? QStringLiteral("-a0") : QStringLiteral("-v0"));
    source.set(QStringLiteral("name"), track)
        .set(QStringLiteral("ssrc"), QString::number(audio ? values.audioSsrc : values.videoSsrc));
    if (!audio)
        source.set(QStringLiteral("videoType"), QStringLiteral("camera"));
    // The value is a stream id and a track id parted by the blank that ends the literal: nick
    // "4f09ab12" gives "4f09ab12-audio-0-1 4f09ab12-a0" for sound.
    Xml msid(QStringLiteral("parameter"));
    msid.set(QStringLiteral("name"), QStringLiteral("msid"))
        .set(QStringLiteral("value"),
             values.nick + (audio ? QStringLiteral("-audio-0-1 ") : QStringLiteral("-video-0-1 ")) + track);
    source.add(std::move(msid));
    return source;
}

}  // namespace

AnswerTransport readAnswerTransport(const std::string& sdp)
{
    AnswerTransport out;
    try {
        // Text that cannot be parsed throws here, before any field is assigned, so the caller gets
        // an entirely empty result and no half-filled one.
        const rtc::Description answer(sdp, rtc::Description::Type::Answer);
        out.ufrag = QString::fromStdString(answer.iceUfrag().value_or(std::string()));
        out.pwd = QString::fromStdString(answer.icePwd().value_or(std::string()));
        if (const auto fingerprint = answer.fingerprint())
            out.fingerprint = QString::fromStdString(fingerprint->value);
    } catch (const std::invalid_argument&) {
    }
    return out;
}

void addTransport(Xml& content, const QString& ufrag, const QString& pwd, const QString& fingerprint, bool sctp)
{
    Xml transport(QStringLiteral("transport"), kIceUdp);
    transport.set(QStringLiteral("ufrag"), ufrag).set(QStringLiteral("pwd"), pwd);
    // Port 5000 is the one buildSdp states for the data section as a=sctp-port; the two must
    // agree.
    if (sctp) {
        Xml map(QStringLiteral("sctpmap"), kDtlsSctp);
        map.set(QStringLiteral("number"), QStringLiteral("5000"))
            .set(QStringLiteral("protocol"), QStringLiteral("webrtc-datachannel"))
            .set(QStringLiteral("streams"), QStringLiteral("1024"));
        transport.add(std::move(map));
    }
    Xml print(QStringLiteral("fingerprint"), kDtls);
    // buildSdp offers "actpass", which leaves the DTLS role to the answering side; "active" tells
    // the bridge that we start the handshake.
    print.set(QStringLiteral("hash"), QStringLiteral("sha-256")).set(QStringLiteral("setup"), QStringLiteral("active"));
    print.text = fingerprint;
    transport.add(std::move(print));
    content.add(std::move(transport));
}

// Builds the group first and then one content element for each offered content, both from the same
// list, so the names in the BUNDLE group match the contents that follow.
Xml acceptStanza(const std::vector<Content>& contents, const AcceptValues& values)
{
    Xml iq(QStringLiteral("iq"));
    iq.set(QStringLiteral("to"), values.initiator).set(QStringLiteral("type"), QStringLiteral("set"));
    Xml jingle(QStringLiteral("jingle"), kJingle);
    jingle.set(QStringLiteral("action"), QStringLiteral("session-accept"))
        .set(QStringLiteral("initiator"), values.initiator)
        .set(QStringLiteral("responder"), values.responder)
        .set(QStringLiteral("sid"), values.sid);
    Xml group(QStringLiteral("group"), kGrouping);
    group.set(QStringLiteral("semantics"), QStringLiteral("BUNDLE"));
    for (const Content& content : contents) {
        Xml member(QStringLiteral("content"));
        member.set(QStringLiteral("name"), content.name);
        group.add(std::move(member));
    }
    jingle.add(std::move(group));

    const AnswerTransport& answer = values.transport;
    for (const Content& content : contents) {
        Xml element(QStringLiteral("content"));
        element.set(QStringLiteral("creator"), QStringLiteral("responder")).set(QStringLiteral("name"), content.name);
        // The data section carries no RTP: it gets neither senders nor a description with payloads
        // and source, just the transport with the SCTP map.
        if (content.name == QLatin1String("data")) {
            addTransport(element, answer.ufrag, answer.pwd, answer.fingerprint, true);
            jingle.add(std::move(element));
            continue;
        }
        element.set(QStringLiteral("senders"), QStringLiteral("both"));
        Xml description(QStringLiteral("description"), kRtp);
        description.set(QStringLiteral("media"), content.name);
        for (const PayloadType& payload : content.payloads)
            description.add(payloadElement(payload));
        // Any content not named "audio" gets the video source here; "data" has already been
        // handled above.
        description.add(ownSource(content.name == QLatin1String("audio"), values));
        description.add(Xml(QStringLiteral("rtcp-mux")));
        for (const HeaderExtension& extension : content.extensions) {
            Xml hdrext(QStringLiteral("rtp-hdrext"), kHdrExt);
            hdrext.set(QStringLiteral("id"), QString::number(extension.id)).set(QStringLiteral("uri"), extension.uri);
            description.add(std::move(hdrext));
        }
        element.add(std::move(description));
        // Each content repeats the same credentials and fingerprint, because the bundled contents
        // share one transport.
        addTransport(element, answer.ufrag, answer.pwd, answer.fingerprint, false);
        jingle.add(std::move(element));
    }
    iq.add(std::move(jingle));
    return iq;
}

// Only hands the text on; the session's fields are read later, in sendAccept. The closure owns the
// text, so it does not depend on the caller's string.
void Jitsi::postLocalDescription(std::string sdp)
{
    postGuarded([this, sdp = std::move(sdp)] { sendAccept(sdp); });
}

void Jitsi::sendAccept(const std::string& sdp)
{
    // The task runs after the description was made, and the attempt may have ended in between.
    // Without a client, a connection or a session id there is nothing to answer.
    if (!xmpp_ || !pc_ || sid_.empty())
        return;
    AcceptValues values;
    values.initiator = initiator_;
    values.responder = xmpp_->jid();
    values.sid = QString::fromStdString(sid_);
    values.nick = nick_;
    values.transport = readAnswerTransport(sdp);
    {
        // The senders are read under their lock, and the scope ends before the stanza is built and
        // sent, so the lock is not held during the send.
        std::lock_guard lock(senders_.mutex);
        // An SSRC of 0 stands for a sender that does not exist.
        values.videoSsrc = senders_.video ? senders_.video->ssrc : 0;
        values.audioSsrc = senders_.audio ? senders_.audio->ssrc : 0;
    }
    // A left attempt's client is closed with its pending handlers, so the
    // reply never reaches a later attempt.
    xmpp_->sendIq(acceptStanza(offerContents_, values), [this](const Xml& reply) { onAcceptReply(reply); });
}

// Only a refusal needs action; any other reply leaves the session as it is.
void Jitsi::onAcceptReply(const Xml& reply)
{
    if (reply.attr(QStringLiteral("type")) == QLatin1String("error"))
        fail(kAnswerRefused);
}

}  // namespace kvn::jitsi
