/*
 * Parses the contents of a Jingle offer with parseContent, picks the audio and video ones by name
 * and derives from them the payload tables and single values the session works with. Nothing is
 * derived unless both contents are present and the audio one carries an ICE fragment. payloadTable
 * rebuilds a content as an SDP media section so that the media layer's codec choice can be applied
 * to it. Apart from two constant codec lists, no state outlives a call.
 */
#include "meetings/jitsi/focus_offer.h"

#include "meetings/media/codec_choice.h"
#include "platform/rtc/description.h"

#include <QStringList>

namespace kvn::jitsi {

namespace {

constexpr char kTwccUri[] = "http://www.ietf.org/id/draft-holmer-rmcat-transport-wide-cc-extensions-01";

// The result points into the vector, so it is valid only while the vector is not changed;
// readFocusOffer asks after its last push_back.
const Content* lastNamed(const std::vector<Content>& contents, const char* name)
{
    const Content* found = nullptr;
    for (const Content& content : contents)
        if (content.name == QLatin1String(name))
            found = &content;
    return found;
}

int firstPayload(const Content& content, const char* codec)
{
    for (const PayloadType& payload : content.payloads)
        if (payload.name.compare(QLatin1String(codec), Qt::CaseInsensitive) == 0)
            return payload.id;
    return -1;
}

// The bridge's IPv4 address: the first candidate whose fifth field holds no ":".
QString bridgeAddress(const Content& video)
{
    for (const QString& candidate : video.candidates) {
        // Follows the order candidateLine writes: foundation, component, "udp", priority, then the
        // address as fields[4].
        const QStringList fields = candidate.split(QLatin1Char(' '), Qt::SkipEmptyParts);
        if (fields.size() > 4 && !fields[4].contains(QLatin1Char(':')))
            return fields[4];
    }
    return {};
}

}  // namespace

telemost::PayloadMap payloadTable(const Content& content)
{
    // The content's payload types as a section, for the media layer's one
    // choice: the audio content's Opus, the other contents' video codecs
    // (a codec named in the wrong content is no stream a receiver decodes).
    static const telemost::CodecChoice kAudio{.codecs = {"opus"}};
    static const telemost::CodecChoice kVideo{.codecs = {"vp8", "vp9", "h264"},
                                              .h264 = telemost::CodecChoice::H264::Any};
    const telemost::CodecChoice& taken = content.name == QLatin1String("audio") ? kAudio : kVideo;
    rtc::Description::Media section(content.name.toStdString(), content.name.toStdString());
    // A channel count of 0 means the offer gave none and is passed as empty text, not as "0".
    for (const PayloadType& payload : content.payloads)
        section.addRtpMap({payload.id, payload.name.toStdString(), payload.clockrate,
                           payload.channels > 0 ? std::to_string(payload.channels) : std::string(), {},
                           {payload.params.toStdString()}});
    telemost::PayloadMap table;
    // Retransmission types are kept apart from codecs. VP8 as 96 with an rtx 97 whose apt is 96
    // gives codecs[96] = "vp8" and rtx[97] = 96.
    for (const int type : telemost::chooseCodecs(section, taken)) {
        if (const std::string name = telemost::codecNameOf(section, type); name == "rtx")
            table.rtx[type] = telemost::rtxAssociation(section, type);
        else
            table.codecs[type] = name;
    }
    return table;
}

std::optional<FocusOffer> readFocusOffer(const Xml& jingle)
{
    FocusOffer offer;
    for (const Xml* element : jingle.childrenNamed(QStringLiteral("content")))
        offer.contents.push_back(parseContent(*element));
    const Content* audio = lastNamed(offer.contents, "audio");
    const Content* video = lastNamed(offer.contents, "video");
    if (!audio || !video || audio->ufrag.isEmpty())
        return std::nullopt;
    offer.audioPayloads = payloadTable(*audio);
    offer.videoPayloads = payloadTable(*video);
    // There is no break, so the last matching extension counts.
    for (const HeaderExtension& extension : video->extensions)
        if (extension.uri == QLatin1String(kTwccUri))
            offer.twcc = extension.id;
    offer.opus = firstPayload(*audio, "opus");
    offer.vp8 = firstPayload(*video, "VP8");
    offer.bridgeAddress = bridgeAddress(*video);
    offer.data = lastNamed(offer.contents, "data") != nullptr;
    return offer;
}

}  // namespace kvn::jitsi
