/*
 * Translates the source settings of network, browser, call and colour inputs between the vendor's
 * Input element and InputState. Reading is dispatched on the input's type, which must be set
 * beforehand, and writing on the element's own Type code. Readers give fallbacks for many absent
 * attributes; writers work on an existing element and, where several texts mean the same, compare
 * the meaning first so the old text can stay. The last functions detect and empty secrets in an
 * element, and share one attribute list and one test of its text.
 */
#include "interop/network_kinds.h"

#include "interop/conversions.h"
#include "interop/element_kinds.h"
#include "interop/element_setters.h"
#include "interop/element_values.h"
#include "interop/input_kinds.h"
#include "interop/input_templates.h"

#include "model/input_defaults.h"
#include "model/input_state.h"
#include "model/secret_fields.h"
#include "model/show_secrets.h"

#include <QRegularExpression>

#include <cmath>

namespace kvn::vmixio {

namespace {

// One row per protocol, searched by code when reading and by name when writing. Our inputs store
// the name itself, so changing one here makes stored names miss the exact match in streamTypeCode.
struct StreamKind {
    int code;
    const char* name;
};
constexpr StreamKind kStreamTypes[] = {
    {0, "RTSP over UDP"},
    {5, "RTSP over TCP"},
    {10, "Transport Stream over UDP"},
    {20, "Transport Stream over TCP"},
    {30, "Transport Stream over TCP Pull"},
    {100, "VLC (RTMP,UDP,RTP,RTSP,TS)"},
    {200, "SRT (Caller)"},
    {201, "SRT (Listener)"},
    {202, "SRT (Rendezvous)"},
};
// The position is the vendor's number: 3 is "Bus C" and 8 is "Headphones". readCall's upper bound
// of 8 and writeCall's loop of 9 must follow the length of this list.
constexpr const char* kReturnAudio[] = {"Master", "Bus A", "Bus B", "Bus C", "Bus D", "Bus E", "Bus F", "Bus G", "Headphones"};
// A Type code of the element, not a stream type: the SRT stream types are 200 to 202.
constexpr int kSrtCode = 10000;

QString sourceText(const std::string& s) { return QString::fromStdString(s); }

// The protocol code the element stands for: a Type 7000 element is the
// VLC kind whatever its StreamType says.
int elementStreamCode(const XNode& e) {
    const int type = typeCode(e);
    if (type == 7000) return 100;
    // Without a StreamType an SRT element counts as a caller (200) and other elements as RTSP over
    // TCP (5).
    return wholeNumber(attributeText(e, "StreamType", type == kSrtCode ? "200" : "5"));
}

// A code outside the table reads as RTSP over TCP. writeStream compares through this name, so an
// element with such a code keeps it as long as the input's stream type is unchanged.
std::string streamTypeName(int code) {
    for (const StreamKind& k : kStreamTypes)
        if (k.code == code) return k.name;
    return "RTSP over TCP";
}

void readStream(const XNode& e, InputState& in) {
    const int type = typeCode(e);
    const int code = elementStreamCode(e);
    in.source.streamType = streamTypeName(code);
    // Taken only when present, so the optional stays as it was for an element that doesn't carry
    // the attribute. LowLatency works the same way.
    if (e.hasAttribute(QStringLiteral("Buffer"))) in.source.buffer = parseNumber(attributeText(e, "Buffer"), 300);
    if (e.hasAttribute(QStringLiteral("LowLatency"))) in.source.lowLatency = parseBool(attributeText(e, "LowLatency"), false);
    const QString text = e.text.trimmed();
    // The text of an SRT element is just the host name, and the port and the rest are attributes.
    // This branch returns before a url is set, so SRT inputs are described by source.srt alone.
    if (type == kSrtCode) {
        SrtSourceSettings srt;
        srt.hostname = text.toStdString();
        srt.port = wholeNumber(attributeText(e, "SRTPort", "5000"));
        srt.latency = wholeNumber(attributeText(e, "SRTLatencyMS", "200"));
        srt.decoderDelay = wholeNumber(attributeText(e, "SRTDecoderDelay", "0"));
        srt.streamId = attributeText(e, "SRTStreamID").toStdString();
        srt.passphrase = attributeText(e, "SRTPassPhrase").toStdString();
        srt.keyLength = wholeNumber(attributeText(e, "SRTKeyLength", "32"));
        // The vendor counts tracks from 0 and uses a negative number for all of them: -1 becomes
        // "All" and 0 becomes "Track 1".
        const int track = wholeNumber(attributeText(e, "SRTAudioTrack", "-1"));
        srt.audioTrack = track < 0 ? std::string("All") : "Track " + std::to_string(track + 1);
        srt.hwDecoder = parseBool(attributeText(e, "SRTHardwareDecoder"), true);
        in.source.srt = std::move(srt);
        return;
    }
    if (code == 10) in.source.url = "udp://@:" + text.toStdString();
    else if (code == 20) in.source.url = "tcp://0.0.0.0:" + text.toStdString();
    else if (code == 30 && !text.contains(QLatin1String("://"))) in.source.url = "tcp://" + text.toStdString();
    else in.source.url = text.toStdString();
}

void writeStream(XNode& e, const InputState& in) {
    const int type = typeCode(e);
    // An input without a stream type gets the name that elementStreamCode would assume for an
    // element without the attribute.
    const std::string name = in.source.streamType.value_or(type == kSrtCode ? "SRT (Caller)" : "RTSP over TCP");
    const int code = streamTypeCode(name);
    // A code that still reads as the name stays (a Type 7000 element's among them).
    if (e.hasAttribute(QStringLiteral("StreamType")) && streamTypeName(elementStreamCode(e)) != name)
        setAttributeIfChanged(e, QStringLiteral("StreamType"), QString::number(code));
    // Buffer and LowLatency are updated but not added to an element that lacks them.
    if (in.source.buffer && e.hasAttribute(QStringLiteral("Buffer"))) setNumberAttributeIfChanged(e, QStringLiteral("Buffer"), *in.source.buffer);
    if (in.source.lowLatency && e.hasAttribute(QStringLiteral("LowLatency"))) setBoolAttributeIfChanged(e, QStringLiteral("LowLatency"), *in.source.lowLatency);
    if (type == kSrtCode && in.source.srt) {
        const SrtSourceSettings& srt = *in.source.srt;
        setTextIfChanged(e, sourceText(srt.hostname));
        setAttributeIfChanged(e, QStringLiteral("SRTPort"), QString::number(srt.port));
        setAttributeIfChanged(e, QStringLiteral("SRTLatencyMS"), QString::number(srt.latency));
        setAttributeIfChanged(e, QStringLiteral("SRTDecoderDelay"), QString::number(srt.decoderDelay));
        setAttributeIfChanged(e, QStringLiteral("SRTKeyLength"), QString::number(srt.keyLength));
        setAttributeIfChanged(e, QStringLiteral("SRTStreamID"), sourceText(srt.streamId));
        setAttributeIfChanged(e, QStringLiteral("SRTPassPhrase"), sourceText(srt.passphrase));
        // Back to counting from 0: "Track 3" gives 2. "All", and a "Track " not followed by
        // digits, give -1.
        int track = -1;
        if (srt.audioTrack.size() >= 6 && srt.audioTrack.starts_with("Track ")) {
            static const QRegularExpression digits(QStringLiteral("^\\d+"));
            const auto m = digits.match(sourceText(srt.audioTrack.substr(6)));
            track = (m.hasMatch() ? m.captured(0).toInt() : 0) - 1;
        }
        setAttributeIfChanged(e, QStringLiteral("SRTAudioTrack"), QString::number(track));
        setBoolAttributeIfChanged(e, QStringLiteral("SRTHardwareDecoder"), srt.hwDecoder);
        return;
    }
    if (!in.source.url) return;
    QString text = sourceText(*in.source.url);
    static const QRegularExpression port(QStringLiteral(":(\\d+)/?$"));
    if (code == 10 || code == 20) {
        if (const auto m = port.match(text); m.hasMatch()) text = m.captured(1);
    } else if (code == 30 && text.startsWith(QLatin1String("tcp://"))) {
        text = text.mid(6);
    }
    setTextIfChanged(e, text);
}

// NDI and OMT name the same three settings differently.
struct NetworkNames {
    const char* source;
    const char* lowBandwidth;
    const char* audioOnly;
};
constexpr NetworkNames kNdi{"NDISourceName", "NDILowBandwidth", "NDIAudioOnly"};
constexpr NetworkNames kOmt{"OMTAddress", "OMTPreview", "OMTAudioOnly"};

void readNetwork(const XNode& e, InputState& in, const NetworkNames& names) {
    QString name = attributeText(e, names.source);
    // The element's own text stands in for a missing or empty source attribute. When both are
    // empty the label is left unset.
    if (name.isEmpty()) name = e.text;
    if (!name.isEmpty()) in.source.deviceLabel = name.toStdString();
    if (e.hasAttribute(QLatin1String(names.lowBandwidth))) in.source.ndiLowBandwidth = parseBool(attributeText(e, names.lowBandwidth), false);
    if (e.hasAttribute(QLatin1String(names.audioOnly))) in.source.ndiAudioOnly = parseBool(attributeText(e, names.audioOnly), false);
}

// The name goes into the attribute even if it was read from the element's text. A later read
// prefers the attribute, so the text may stay as it is.
void writeNetwork(XNode& e, const InputState& in, const NetworkNames& names) {
    if (in.source.deviceLabel) setAttributeIfChanged(e, QLatin1String(names.source), sourceText(*in.source.deviceLabel));
    if (in.source.ndiLowBandwidth) setBoolAttributeIfChanged(e, QLatin1String(names.lowBandwidth), *in.source.ndiLowBandwidth);
    if (in.source.ndiAudioOnly) setBoolAttributeIfChanged(e, QLatin1String(names.audioOnly), *in.source.ndiAudioOnly);
}

void readBrowser(const XNode& e, InputState& in) {
    in.source.url = e.text.toStdString();
    BrowserSettings page;
    page.width = wholeNumber(attributeText(e, "BrowserWidth", "1920"));
    page.height = wholeNumber(attributeText(e, "BrowserHeight", "1080"));
    page.css = attributeText(e, "BrowserCSS").toStdString();
    page.version = attributeText(e, "BrowserVersion", "V115").toStdString();
    page.disableGpu = parseBool(attributeText(e, "BrowserGPUDisabled"), false);
    // Set on each read, even when no browser attribute was there, so writing such an input back
    // goes on to the page attributes with the fallbacks above.
    in.source.browser = std::move(page);
}

void writeBrowser(XNode& e, const InputState& in) {
    // Our shows keep a page's address as its path; url is what the reader set.
    if (const auto& address = in.source.url ? in.source.url : in.source.path) setTextIfChanged(e, sourceText(*address));
    // Without page settings only the address is written, and the element's browser attributes
    // stay.
    if (!in.source.browser) return;
    const BrowserSettings& page = *in.source.browser;
    setAttributeIfChanged(e, QStringLiteral("BrowserWidth"), QString::number(page.width));
    setAttributeIfChanged(e, QStringLiteral("BrowserHeight"), QString::number(page.height));
    setAttributeIfChanged(e, QStringLiteral("BrowserCSS"), sourceText(page.css));
    setAttributeIfChanged(e, QStringLiteral("BrowserVersion"), sourceText(page.version));
    setBoolAttributeIfChanged(e, QStringLiteral("BrowserGPUDisabled"), page.disableGpu);
}

void readCall(const XNode& e, InputState& in) {
    // Starting from the defaults gives values to call fields that have no attribute below.
    CallSource call = callDefaults();
    call.password = attributeText(e, "VideoCallKey").toStdString();
    call.videoSource = attributeText(e, "VideoCallReturnVideoName", "Output 1").toStdString();
    const int audio = wholeNumber(attributeText(e, "VideoCallReturnAudioIndex"));
    // The range check keeps an index from the file inside the table; anything outside 0 to 8
    // becomes "Master".
    call.audioSource = audio >= 0 && audio <= 8 ? kReturnAudio[audio] : "Master";
    call.bandwidth = attributeText(e, "VideoCallBandwidthProfile", "Default 720p 1200 Kbps").toStdString();
    call.tab = parseBool(attributeText(e, "VideoCallServerMode"), true) ? "Host a Call" : "Connect to Call";
    call.name = attributeText(e, "VideoCallName").toStdString();
    call.lowLatency = parseBool(attributeText(e, "VideoCallLL"), false);
    in.source.call = std::move(call);
}

void writeCall(XNode& e, const InputState& in) {
    if (!in.source.call) return;
    const CallSource& call = *in.source.call;
    // A name missing from the table is written as 0, "Master", which mirrors the fallback in
    // readCall.
    int audio = 0;
    for (int i = 0; i < 9; ++i)
        if (call.audioSource == kReturnAudio[i]) audio = i;
    setAttributeIfChanged(e, QStringLiteral("VideoCallKey"), sourceText(call.password));
    setAttributeIfChanged(e, QStringLiteral("VideoCallReturnVideoName"), sourceText(call.videoSource));
    setAttributeIfChanged(e, QStringLiteral("VideoCallReturnAudioIndex"), QString::number(audio));
    setAttributeIfChanged(e, QStringLiteral("VideoCallBandwidthProfile"), sourceText(call.bandwidth));
    // Only "Connect to Call" turns server mode off; other tab texts count as hosting, as a missing
    // attribute does on reading.
    setBoolAttributeIfChanged(e, QStringLiteral("VideoCallServerMode"), call.tab != "Connect to Call");
    // An empty name leaves an element without the attribute alone, while an existing attribute
    // gets "Host".
    if (!call.name.empty()) setAttributeIfChanged(e, QStringLiteral("VideoCallName"), sourceText(call.name));
    else if (e.hasAttribute(QStringLiteral("VideoCallName"))) setAttributeIfChanged(e, QStringLiteral("VideoCallName"), QStringLiteral("Host"));
    setBoolAttributeIfChanged(e, QStringLiteral("VideoCallLL"), call.lowLatency);
}

// Bars and test signals are the vendor's bars; a colour is a signed ARGB
// word, 0 for transparent.
void writeColour(XNode& e, const InputState& in) {
    const ElementPart part = elementPart(in.type);
    // A missing ColourBars reads as false and a missing Colour as none, so
    // an element without them that still means the input keeps its form.
    const bool bars = part == ElementPart::ColourBars || part == ElementPart::TestSignal;
    if (bars || e.hasAttribute(QStringLiteral("ColourBars"))) setBoolAttributeIfChanged(e, QStringLiteral("ColourBars"), bars);
    if (part != ElementPart::Colour) {
        if (e.hasAttribute(QStringLiteral("Colour")) && attributeText(e, "Colour") != u"0") e.setAttribute(QStringLiteral("Colour"), QStringLiteral("0"));
        return;
    }
    // A missing or unreadable Colour counts as 0, whose alpha of 0 means transparent.
    int oldAlpha = 0;
    const QString old = argbToColour(std::int64_t(std::trunc(parseNumber(attributeText(e, "Colour"), 0))), &oldAlpha);
    const bool transparent = in.source.colourMode.value_or("Colour") == "Transparent";
    const QString colour = sourceText(in.source.colour.value_or("#000000")).toUpper();
    const QString opaque = QString::number(colourToArgb(colour, 255));
    // A switch between transparent and opaque is settled first, and only then a change of colour.
    // While both sides are transparent, or the colour is the same, the old word stays, including a
    // partial alpha; a newly written colour is opaque. Opaque black, for example, is -16777216.
    if ((oldAlpha == 0) != transparent)
        e.setAttribute(QStringLiteral("Colour"), transparent ? QStringLiteral("0") : opaque);
    else if (!transparent && old != colour)
        e.setAttribute(QStringLiteral("Colour"), opaque);
}

}  // namespace

// The exact names are tried first. Otherwise "SRT" is found in either case but "Listener" and
// "Rendezvous" only as spelled here: "my srt Listener" gives 201, and an SRT name with neither
// word gives 200.
int streamTypeCode(const std::string& name) {
    for (const StreamKind& k : kStreamTypes)
        if (name == k.name) return k.code;
    if (sourceText(name).contains(QLatin1String("SRT"), Qt::CaseInsensitive)) {
        if (name.find("Listener") != std::string::npos) return 201;
        if (name.find("Rendezvous") != std::string::npos) return 202;
        return 200;
    }
    return name.find("VLC") != std::string::npos ? 100 : 5;
}

void readNetworkKind(const XNode& e, InputState& in) {
    switch (elementPart(in.type)) {
    case ElementPart::Stream: readStream(e, in); break;
    case ElementPart::Ndi: readNetwork(e, in, kNdi); break;
    case ElementPart::Omt: readNetwork(e, in, kOmt); break;
    case ElementPart::Browser: readBrowser(e, in); break;
    case ElementPart::VideoCall: readCall(e, in); break;
    default: break;
    }
}

// The element must already have the Type of the kind to be written, since it alone picks the
// branch. Elements with other codes pass through untouched.
void writeNetworkKind(XNode& e, const InputState& in) {
    switch (typeCode(e)) {
    case 12: writeColour(e, in); break;
    case 20:
    case 7000:
    case kSrtCode: writeStream(e, in); break;
    case 4000: writeNetwork(e, in, kNdi); break;
    case 4100: writeNetwork(e, in, kOmt); break;
    case 5000: writeBrowser(e, in); break;
    case 6000: writeCall(e, in); break;
    default: break;
    }
}

namespace {

// Both functions below go through this list, so a secret attribute added here is detected and
// emptied alike.
constexpr const char* kSecretAttributes[] = {"VideoCallKey", "SRTPassPhrase"};

// Text is taken for an address only in an element without children.
bool textHoldsCredentials(const XNode& element) {
    return element.children.empty() && addressHasCredentials(element.text.toStdString());
}

}  // namespace

bool inputHoldsSecrets(const XNode& element) {
    for (const char* name : kSecretAttributes)
        if (!element.attribute(QLatin1String(name)).isEmpty()) return true;
    return textHoldsCredentials(element);
}

// The attributes are emptied rather than removed, and an element without them gains none. In the
// text only the credentials go, so the rest of the address still tells which source it was.
void leaveInputSecretsOut(XNode& element) {
    for (const char* name : kSecretAttributes)
        if (!element.attribute(QLatin1String(name)).isEmpty()) element.setAttribute(QLatin1String(name), QString());
    if (textHoldsCredentials(element))
        element.text = QString::fromStdString(secretLeftOut(element.text.toStdString(), addressHasCredentials));
}

}  // namespace kvn::vmixio
