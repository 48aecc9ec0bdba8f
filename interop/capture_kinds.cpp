/*
 * Translates between the attributes of a vendor Input element and the source fields of an input,
 * for capture devices. Reading picks its branch by the input's type and fills the source fields,
 * adding a report note for cameras, DeckLink cards and audio devices. Writing picks its branch by
 * the element's own Type code and mostly compares what an attribute already means with what the
 * input holds, so a text that still fits survives the round trip. The number-to-name tables and
 * the resolution parser serve both directions and have to stay in step.
 */
#include "interop/capture_kinds.h"

#include "interop/conversions.h"
#include "interop/element_kinds.h"
#include "interop/element_setters.h"
#include "interop/element_values.h"
#include "interop/import_report.h"
#include "interop/input_kinds.h"
#include "interop/input_templates.h"

#include "model/app_settings.h"
#include "model/input_state.h"
#include "model/store.h"
#include "model/video_formats.h"

#include <QRegularExpression>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>

namespace kvn::vmixio {

namespace {

struct Named {
    int code;
    const char* name;
};
// Code 0 is "Default" here and in the next table, which matches the fallbacks: tableName gives
// "Default" for an unlisted code and tableCode gives 0 for an unlisted name.
constexpr Named kConnections[] = {{0, "Default"}, {2, "Composite"}, {3, "S-Video"}, {5, "Component"},
                                  {6, "HDMI"},    {7, "SDI"},       {20, "DVI"},    {30, "VGA"}};
constexpr Named kAudioInputs[] = {{0, "Default"},       {10, "HDMI"},        {20, "RCA"},
                                  {30, "Embedded 1/2"}, {31, "Embedded 3/4"}, {32, "Embedded 5/6"},
                                  {33, "Embedded 7/8"}, {36, "All Channels"}, {40, "XLR 1/2"},
                                  {41, "XLR 3/4"},      {42, "XLR All Channels"}, {50, "AES/EBU 1/2"},
                                  {51, "AES/EBU 3/4"}};
// The position is the vendor's code, so the order matters. A further method also needs the clamps
// to 0..3 and the loop bound in writeDesktop raised, or it is neither read nor written.
constexpr const char* kCaptureMethods[] = {"Default", "GDI", "WindowsGraphicsCapture", "DWM"};
// readDesktop appends the screen number to this, and writeDesktop gets it back from the digits
// after DISPLAY at the end of the id.
constexpr const char* kScreenPrefix = "screen:\\\\.\\DISPLAY";
constexpr const char* kDefaultCodec =
    "@device:dmo:{191FABD5-C275-45B8-9C75-57132CDEAB73}{33D9A760-90C8-11D0-BD43-00A0C911CE86}31584d56-0000-0010-8000-00aa00389b71";

template <std::size_t N>
std::string tableName(const Named (&table)[N], int code) {
    for (const Named& row : table)
        if (row.code == code) return row.name;
    return "Default";
}

template <std::size_t N>
int tableCode(const Named (&table)[N], const std::string& name) {
    for (const Named& row : table)
        if (name == row.name) return row.code;
    return 0;
}

// An unset value becomes a null QString, which compares equal to an empty text, so callers can
// match or compare without testing the optional first.
QString optionalQText(const std::optional<std::string>& value) { return value ? QString::fromStdString(*value) : QString(); }

// Compiled once: every input of every preset uses them.
const QRegularExpression& trailingNumber() {
    // Whitespace must stand before the digits, so "Card (2)", which ends in a bracket, is left
    // whole.
    static const QRegularExpression re(QStringLiteral("\\s+\\d+$"));
    return re;
}

// A DeckLink name "Card (2) 2" is the card "Card (2)"; without "(" the
// number belongs to the name.
QString withoutDeviceNumber(QString path) {
    if (path.contains(u'(')) path.remove(trailingNumber());
    return path;
}

// Needs fps above 0, which frameGeometry checks first. 25 gives 400000. The two NTSC rates have
// fixed texts because rounding the short decimal can miss: 1e7 / 59.94 is just over 166833.5 and
// would round to 166834 instead of 166833.
QString intervalOf(double fps) {
    if (std::abs(fps - 29.97) < 0.01) return QStringLiteral("333667");
    if (std::abs(fps - 59.94) < 0.01) return QStringLiteral("166833");
    return QString::number(std::lround(1e7 / fps));
}

// Six significant digits, shortest form: 29.97, 25.
QString rateText(double fps) { return QString::number(fps, 'g', 6); }

double settingsRate() { return videoFormatRate(Store::instance().settings.display.frameRate); }

void noteDevice(KindCtx& ctx, const InputState& input, const char* what, const QString& name) {
    // The report is optional; without one a read leaves no notes.
    if (!ctx.report) return;
    // The three texts go in through one arg call, which fills its places in a single pass. Chained
    // calls would replace a "%3" that happens to stand in the title.
    ctx.report->notes << QStringLiteral("Input %1 \"%2\": vMix %3 \"%4\" \u2014 pick a device of this computer in Input Settings if it is not found")
                             .arg(ctx.inputNumber)
                             .arg(QString::fromStdString(input.title), QLatin1String(what), name);
}

void readCamera(const XNode& e, InputState& in, KindCtx& ctx) {
    const QString path = attributeText(e, "CapturePath");
    const int width = wholeNumber(attributeText(e, "Width", "1920"));
    const int height = wholeNumber(attributeText(e, "Height", "1080"));
    // Either attribute is enough to mark the input interlaced. This has to be settled before the
    // label is made, because frameRateFromVmix takes the flag.
    bool interlaced = parseBool(attributeText(e, "CaptureInterlaced"), false);
    if (!interlaced) interlaced = parseBool(attributeText(e, "FrameRateInterlaced"), false);
    const std::string label = frameRateFromVmix(attributeText(e, "FrameRate", "333667"), interlaced);
    if (elementPart(in.type) == ElementPart::DeckLink) {
        in.source.deviceLabel = withoutDeviceNumber(path).toStdString();
        // Size and rate label share one text here, the "WxH label" form that parseResolutionLabel
        // tries first when the input is written back.
        in.source.resolution = QStringLiteral("%1x%2 %3").arg(width).arg(height).arg(QString::fromStdString(label)).toStdString();
        in.source.videoFormat = "Default";
        in.source.params = JsonValue(Json{{"connection", connectionName(wholeNumber(attributeText(e, "Input")))},
                                          {"audio", parseBool(attributeText(e, "CaptureAudioEnabled"), true)},
                                          {"audioInput", audioInputName(wholeNumber(attributeText(e, "CaptureAudioInput")))}});
        // The note quotes the full path with its device number, while the label above has lost it.
        noteDevice(ctx, in, "DeckLink device", path);
    } else {
        in.source.deviceLabel = path.toStdString();
        in.source.deviceId = path.toStdString();
        // A camera keeps size and rate apart, so its resolution has no rate and frameGeometry has
        // to join the two again.
        in.source.resolution = QStringLiteral("%1x%2").arg(width).arg(height).toStdString();
        in.source.frameRate = rateText(videoFormatRate(label)).toStdString();
        in.source.videoFormat = "Default";
        // The number in frameRate cannot say whether the picture is interlaced. The label is kept
        // beside it because frameGeometry takes the flag from its last letter.
        in.source.params = JsonValue(Json{{"frameRateLabel", label}});
        noteDevice(ctx, in, "camera", path);
    }
    in.interlaced = interlaced;
}

// The name decides first: "Display2" becomes a screen id ending in DISPLAY2 whatever the unique ID
// says. Otherwise a window "Notes" with ID 1234 becomes "window:win:1234||Notes", and with an ID
// that is 0 or no number just "window:Notes". writeDesktop takes these three forms apart again.
void readDesktop(const XNode& e, InputState& in) {
    const QString name = attributeText(e, "DesktopCaptureName");
    const qint64 id = attributeText(e, "DesktopCaptureUniqueID").trimmed().toLongLong();
    static const QRegularExpression display(QStringLiteral("^Display(\\d+)$"), QRegularExpression::CaseInsensitiveOption);
    const auto screen = display.match(name);
    if (screen.hasMatch())
        in.source.desktopSourceId = kScreenPrefix + screen.captured(1).toStdString();
    else if (id != 0)
        in.source.desktopSourceId = "window:win:" + std::to_string(id) + "||" + name.toStdString();
    else
        in.source.desktopSourceId = "window:" + name.toStdString();
    in.source.deviceLabel = name.toStdString();
    // The clamp keeps a code outside the table from indexing past its end; 7 reads as the last
    // method, DWM.
    in.source.captureMethod = kCaptureMethods[std::clamp(wholeNumber(attributeText(e, "DesktopCaptureWindowType")), 0, 3)];
    // An element without Cursor leaves the params as they are, so reading alone gives writeDesktop
    // no reason to add the attribute.
    if (e.hasAttribute(QStringLiteral("Cursor")))
        in.source.params = JsonValue(Json{{"cursor", parseBool(attributeText(e, "Cursor"), true)}});
}

// "WASAPI:Name" is the device Name; a colon at 0 or past 11 is part of it.
QString audioDeviceName(const QString& path) {
    const qsizetype colon = path.indexOf(u':');
    return colon >= 1 && colon <= 11 ? path.mid(colon + 1) : path;
}

void readAudioDevice(const XNode& e, InputState& in, KindCtx& ctx) {
    const QString name = audioDeviceName(attributeText(e, "AudioPath"));
    // With no name the label is not set here, and writeAudioDevice leaves the element alone when
    // an input has no label.
    if (!name.isEmpty()) {
        // The system default keeps its meaning; any other device goes by name.
        QString id = name;
        audioDeviceFromVmix(name, id);
        in.source.audioDeviceLabel = name.toStdString();
        in.source.audioDeviceId = id.toStdString();
    }
    const int start = wholeNumber(attributeText(e, "AudioStartChannel", "0"));
    const int count = wholeNumber(attributeText(e, "AudioChannelCount", "2"));
    // The vendor counts channels from 0, our text from 1: start 2 with count 2 gives "3 + 4", with
    // count 1 just "3". A count above 2 also reads as a pair. A negative start sets neither field.
    if (start >= 0) {
        in.source.audioChannelOffset = start;
        in.source.audioChannels = count < 2 ? std::to_string(start + 1) : std::to_string(start + 1) + " + " + std::to_string(start + 2);
    }
    noteDevice(ctx, in, "audio device", name);
}

void readVideoDelay(const XNode& e, InputState& in, const KindCtx& ctx) {
    const QString key = attributeText(e, "VideoDelaySourceKey");
    if (!key.isEmpty() && key != u"00000000-0000-0000-0000-000000000000") in.source.delaySource = key.toStdString();
    const double buffers = parseNumber(attributeText(e, "VideoDelayBuffers"), 0);
    in.source.delayFrames = buffers;
    // Buffers are frames, so their length in time depends on the output's rate: 50 buffers are 2
    // seconds at 25 and 1 second at 50. Without a usable rate the seconds stay unset and the frame
    // count alone carries the delay.
    const double rate = ctx.outputFrameRate > 0 ? ctx.outputFrameRate : settingsRate();
    if (rate > 0) in.source.delaySeconds = buffers / rate;
    in.source.resolution = QStringLiteral("%1x%2").arg(attributeText(e, "Width", "1920"), attributeText(e, "Height", "1080")).toStdString();
    const QString codec = attributeText(e, "VideoDelayCodecDevicePath");
    in.source.saveCodec = codec == QLatin1String(kDefaultCodec) ? std::string("Kavren Video Codec") : "vMix: " + codec.toStdString();
}

// The frame size, interval and interlacing the input asks for.
bool frameGeometry(const InputState& in, int& width, int& height, QString& interval, bool& interlaced) {
    // Three sources are tried in order: a label with size and rate, a camera's separate size and
    // rate, then the input's own width, height and fps. A camera's plain "1920x1080" fails here
    // for want of a rate. A failed parse may already have set some of the outputs, so they count
    // only when the result is true.
    if (in.source.resolution && parseResolutionLabel(optionalQText(in.source.resolution), width, height, interval, interlaced)) return true;
    static const QRegularExpression size(QStringLiteral("^(\\d+)x(\\d+)$"));
    if (elementPart(in.type) == ElementPart::Camera && in.source.resolution && in.source.frameRate) {
        const auto m = size.match(optionalQText(in.source.resolution));
        bool ok = false;
        double fps = optionalQText(in.source.frameRate).toDouble(&ok);
        if (!ok) fps = 0;
        if (m.hasMatch() && fps > 0) {
            width = m.captured(1).toInt();
            height = m.captured(2).toInt();
            interval = intervalOf(fps);
            const Json* params = in.source.params ? &in.source.params->get() : nullptr;
            const std::string label = params && params->is_object() && params->contains("frameRateLabel")
                                          ? params->at("frameRateLabel").get<std::string>()
                                          : std::string();
            // A final "i" marks interlaced. The empty test has to come first, since back() needs
            // at least one character; without a label the rate counts as progressive.
            interlaced = !label.empty() && label.back() == 'i';
            return true;
        }
    }
    if (in.width >= 1 && in.fps > 0) {
        width = in.width;
        height = in.height;
        interlaced = in.interlaced;
        // For an interlaced input fps counts fields, two to a frame: 50 becomes 25 frames and an
        // interval of 400000.
        interval = QString::number(std::lround(1e7 / (interlaced ? in.fps / 2 : in.fps)));
        return true;
    }
    return false;
}

void writeCamera(XNode& e, const InputState& in) {
    const QString fresh = capturePathOf(in);
    const QString old = attributeText(e, "CapturePath");
    // The old path also stays when it names the same card under another device number: with the
    // label "Card (2)", an existing "Card (2) 3" is kept although the fresh path is "Card (2) 2".
    // Likewise "Card 1" stays as it is; comparing with the fresh path alone would turn it into
    // "Card 1 1".
    if (old.isEmpty() || (old != fresh && withoutDeviceNumber(old) != optionalQText(in.source.deviceLabel)))
        e.setAttribute(QStringLiteral("CapturePath"), fresh);
    int width = 0, height = 0;
    QString interval;
    bool interlaced = false;
    if (frameGeometry(in, width, height, interval, interlaced)) {
        setAttributeIfChanged(e, QStringLiteral("Width"), QString::number(width));
        setAttributeIfChanged(e, QStringLiteral("Height"), QString::number(height));
        // Intervals up to 60 units apart count as the same rate, so a differently rounded value in
        // the file stays. Real changes are larger: 30 fps is 333333, which is 334 away from the
        // 333667 of 29.97.
        if (std::abs(parseNumber(attributeText(e, "FrameRate"), 0) - parseNumber(interval, 0)) > 60) e.setAttribute(QStringLiteral("FrameRate"), interval);
        setBoolAttributeIfChanged(e, QStringLiteral("CaptureInterlaced"), interlaced);
    }
    // Elements of Type 5 stand for cameras and DeckLink cards alike, so the input's type decides
    // whether the connection and audio attributes apply.
    if (elementPart(in.type) != ElementPart::DeckLink || !in.source.params || !in.source.params->get().is_object()) return;
    // The values are expected in the types readCamera stores: texts for connection and audioInput,
    // a bool for audio. A key that is absent leaves its attribute alone.
    const Json& params = in.source.params->get();
    if (const auto it = params.find("connection"); it != params.end()) {
        const std::string name = it->get<std::string>();
        // Names are compared, not codes. A code missing from the table reads as "Default", so it
        // stays in the file for as long as the input still says "Default".
        if (connectionName(wholeNumber(attributeText(e, "Input"))) != name) e.setAttribute(QStringLiteral("Input"), QString::number(tableCode(kConnections, name)));
    }
    if (const auto it = params.find("audio"); it != params.end()) setBoolAttributeIfChanged(e, QStringLiteral("CaptureAudioEnabled"), it->get<bool>());
    if (const auto it = params.find("audioInput"); it != params.end()) {
        const std::string name = it->get<std::string>();
        if (audioInputName(wholeNumber(attributeText(e, "CaptureAudioInput"))) != name)
            e.setAttribute(QStringLiteral("CaptureAudioInput"), QString::number(audioInputCode(name)));
    }
}

void writeDesktop(XNode& e, const InputState& in) {
    const QString id = optionalQText(in.source.desktopSourceId);
    QString name;
    QString unique;
    if (id.startsWith(QLatin1String("screen:"))) {
        static const QRegularExpression display(QStringLiteral("DISPLAY(\\d+)$"), QRegularExpression::CaseInsensitiveOption);
        const auto m = display.match(id);
        // A screen id without a display number falls back to the first display.
        name = QStringLiteral("Display") + (m.hasMatch() ? m.captured(1) : QStringLiteral("1"));
    } else if (id.startsWith(QLatin1String("window:win:")) || id.startsWith(QLatin1String("window:mac:"))) {
        // Both prefixes are 11 characters long. "1234||Notes" splits into the number, an empty
        // field and the title; joining from the third field on restores a title that itself
        // contains "|".
        const QStringList fields = id.mid(11).split(u'|');
        name = fields.mid(2).join(u'|');
        if (id.startsWith(QLatin1String("window:win:"))) {
            bool ok = false;
            const qulonglong n = fields.value(0).toULongLong(&ok);
            unique = QString::number(ok ? n : 0);
        } else {
            unique = QStringLiteral("0");
        }
    } else if (id.startsWith(QLatin1String("window:"))) {
        name = id.mid(7);
    } else {
        name = in.source.deviceLabel ? optionalQText(in.source.deviceLabel) : QStringLiteral("Display1");
    }
    // Taken before the name is written, because afterwards the two would compare equal and the
    // stale ID below would not be reset.
    const bool renamed = attributeText(e, "DesktopCaptureName") != name;
    if (renamed) e.setAttribute(QStringLiteral("DesktopCaptureName"), name);
    // An id that carries a window number sets it. Without one, an ID left in the element belongs
    // to the former window, so a new name resets it to 0 while an unchanged name keeps it. For
    // screens the attribute is left alone.
    if (!unique.isEmpty())
        setAttributeIfChanged(e, QStringLiteral("DesktopCaptureUniqueID"), unique);
    else if (renamed && !id.startsWith(QLatin1String("screen:")))
        e.setAttribute(QStringLiteral("DesktopCaptureUniqueID"), QStringLiteral("0"));
    const std::string method = in.source.captureMethod.value_or("Default");
    int code = 0;
    for (int i = 1; i < 4; ++i)
        if (method == kCaptureMethods[i]) code = i;
    // Clamped as in readDesktop, so an out-of-range code that was read as DWM is not rewritten
    // while the input still says DWM.
    if (std::clamp(wholeNumber(attributeText(e, "DesktopCaptureWindowType")), 0, 3) != code)
        e.setAttribute(QStringLiteral("DesktopCaptureWindowType"), QString::number(code));
    if (in.source.params && in.source.params->get().is_object() && in.source.params->get().contains("cursor"))
        setBoolAttributeIfChanged(e, QStringLiteral("Cursor"), in.source.params->get().at("cursor").get<bool>());
}

void writeAudioDevice(XNode& e, const InputState& in) {
    if (!in.source.audioDeviceLabel) return;
    // Compared without the prefix, so a path that names the same device under another prefix is
    // kept; a changed device gets the WASAPI form.
    if (audioDeviceName(attributeText(e, "AudioPath")) != optionalQText(in.source.audioDeviceLabel))
        e.setAttribute(QStringLiteral("AudioPath"), QStringLiteral("WASAPI:") + optionalQText(in.source.audioDeviceLabel));
    // The channel text wins over the stored offset: "3 + 4" starts with 3 and gives start 2. A
    // text without a leading number falls back to the offset, and with neither the channel
    // attributes stay untouched.
    int start = in.source.audioChannelOffset.value_or(-1);
    if (in.source.audioChannels) {
        const int first = wholeNumber(optionalQText(in.source.audioChannels).section(u' ', 0, 0));
        if (first > 0) start = first - 1;
    }
    if (start < 0) return;
    setAttributeIfChanged(e, QStringLiteral("AudioStartChannel"), QString::number(start));
    if (in.source.audioChannels)
        setAttributeIfChanged(e, QStringLiteral("AudioChannelCount"),
                              in.source.audioChannels->find('+') != std::string::npos ? QStringLiteral("2") : QStringLiteral("1"));
}

void writeVideoDelay(XNode& e, const InputState& in, double rate) {
    if (in.source.delaySource) setAttributeIfChanged(e, QStringLiteral("VideoDelaySourceKey"), optionalQText(in.source.delaySource));
    double buffers = in.source.delayFrames.value_or(0);
    // The stored frame count holds unless it misses the wanted seconds by more than half a frame
    // at this rate. A delay of 50 frames and 2 seconds, written at 50 fps, would last 1 second, so
    // it becomes 100 frames; a fractional count that fits is not rounded.
    if (in.source.delaySeconds && rate > 0 && std::abs(buffers / rate - *in.source.delaySeconds) > 0.5 / rate)
        buffers = std::round(rate * *in.source.delaySeconds);
    if (buffers > 0) setNumberAttributeIfChanged(e, QStringLiteral("VideoDelayBuffers"), buffers);
    static const QRegularExpression size(QStringLiteral("^(\\d+)x(\\d+)$"));
    // A resolution that is more than a bare size, such as one with a rate behind it, does not
    // match and leaves Width and Height alone.
    if (const auto m = size.match(optionalQText(in.source.resolution)); in.source.resolution && m.hasMatch()) {
        setAttributeIfChanged(e, QStringLiteral("Width"), m.captured(1));
        setAttributeIfChanged(e, QStringLiteral("Height"), m.captured(2));
    }
}

}  // namespace

std::string connectionName(int code) { return tableName(kConnections, code); }
std::string audioInputName(int code) { return tableName(kAudioInputs, code); }
int audioInputCode(const std::string& name) { return tableCode(kAudioInputs, name); }

QString capturePathOf(const InputState& in) {
    QString name = in.source.deviceLabel ? optionalQText(in.source.deviceLabel) : QString::fromStdString(in.title);
    if (elementPart(in.type) != ElementPart::DeckLink) return name;
    static const QRegularExpression number(QStringLiteral("\\((\\d+)\\)\\s*$"));
    const auto m = number.match(name);
    return name + u' ' + (m.hasMatch() ? m.captured(1) : QStringLiteral("1"));
}

bool parseResolutionLabel(const QString& label, int& width, int& height, QString& interval, bool& interlaced) {
    static const QRegularExpression sized(QStringLiteral("^(\\d+)x(\\d+)\\s+(.+)$"));
    // The form with an explicit size goes first, as it needs no guess at the width; what follows
    // the size goes whole to frameRateToVmix, which also sets the interlaced flag.
    if (const auto m = sized.match(label.trimmed()); m.hasMatch()) {
        width = m.captured(1).toInt();
        height = m.captured(2).toInt();
        interval = frameRateToVmix(m.captured(3).toStdString(), &interlaced);
        return true;
    }
    static const QRegularExpression named(QStringLiteral("(\\d{3,4})([ip]|psf)\\s*([\\d.]+)"), QRegularExpression::CaseInsensitiveOption);
    const auto m = named.match(label);
    if (!m.hasMatch()) return false;
    height = m.captured(1).toInt();
    // This form names no width, so it follows from the height: 576 gives 720, 720 gives 1280, 1080
    // gives 1920 and 2160 gives 3840.
    width = height < 720 ? 720 : height < 1080 ? 1280 : height < 2160 ? 1920 : 3840;
    interlaced = m.captured(2).compare(QLatin1String("i"), Qt::CaseInsensitive) == 0;
    double rate = m.captured(3).toDouble();
    // Interlaced labels state fields per second: "1080i 59.94" is 29.97 frames and ends as 333667.
    if (interlaced) rate /= 2;
    if (!(rate > 0)) return false;  // "1080p 0": no interval to give
    interval = QString::number(std::lround(1e7 / rate));
    // Fixed texts replace the rounded value for the NTSC family, where the short decimals round to
    // a neighbour: 23.976 would give 417084 and 23.98 would give 417014, not 417083.
    if (std::abs(rate - 29.97) < 0.01) interval = QStringLiteral("333667");
    if (std::abs(rate - 59.94) < 0.01) interval = QStringLiteral("166833");
    if (std::abs(rate - 23.976) < 0.01 || std::abs(rate - 23.98) < 0.01) interval = QStringLiteral("417083");
    return true;
}

void readCaptureKind(const XNode& e, InputState& in, KindCtx& ctx) {
    // The type must be set before this call, since the element's own Type code is not looked at
    // here.
    switch (elementPart(in.type)) {
    case ElementPart::Camera:
    case ElementPart::DeckLink: readCamera(e, in, ctx); break;
    case ElementPart::Desktop: readDesktop(e, in); break;
    case ElementPart::AudioDevice: readAudioDevice(e, in, ctx); break;
    case ElementPart::VideoDelay: readVideoDelay(e, in, ctx); break;
    default: break;
    }
}

void writeCaptureKind(XNode& e, const InputState& in, double frameRate) {
    switch (typeCode(e)) {
    case 5: writeCamera(e, in); break;
    case 6: writeDesktop(e, in); break;
    case 7: writeAudioDevice(e, in); break;
    // The store is asked for its rate just here, and just when the caller passes none; the other
    // kinds do not use the rate.
    case 10: writeVideoDelay(e, in, frameRate > 0 ? frameRate : settingsRate()); break;
    default: break;
    }
}

}  // namespace kvn::vmixio
