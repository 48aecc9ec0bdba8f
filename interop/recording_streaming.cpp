/*
 * Carries streaming destinations, encoder settings and recorder settings between a vendor preset's
 * element tree and the show and app settings, in both directions. readPresetOutputs and
 * writePresetOutputs find the sections under the root and hand each to its reader or writer; a
 * section that is absent is skipped, not created. The row tables serve both directions, so a
 * setting added there is read and written alike. A destination is markup kept as the text of one
 * child, so it is parsed, edited and put back as text. leaveStreamingSecretsOut belongs after the
 * writing, which would otherwise put the show's keys back.
 */
#include "interop/recording_streaming.h"

#include "interop/conversions.h"
#include "interop/element_setters.h"
#include "interop/element_values.h"

#include "model/app_settings.h"
#include "model/default_settings.h"
#include "model/secret_fields.h"
#include "model/show_secrets.h"
#include "model/production_state.h"
#include "model/streaming_settings.h"

namespace kvn::vmixio {

namespace {

// Destination3 and Destination4, which the template also has, are neither read nor written through
// this limit, but leaveStreamingSecretsOut covers them because it goes by name.
constexpr int kDestinations = 3;  // the vendor has Destination0 to Destination2 for ours

QString settingText(const std::string& s) { return QString::fromStdString(s); }
QString recordingFlagText(bool value) { return value ? QStringLiteral("1") : QStringLiteral("0"); }

// The row's child, null when the element has none.
const XNode* settingChild(const XNode& e, const char* name) { return e.findChild(QLatin1String(name)); }

// Null without profiles: then no encoder settings are read or written.
template <class Settings>
auto selectedProfile(Settings& settings) -> decltype(&settings.streaming.profiles.front()) {
    // A negative index means no profile. The return type follows the constness of the settings, so
    // the reader gets a profile it can change and the writer a const one.
    const int at = selectedProfileIndex(settings.streaming);
    return at < 0 ? nullptr : &settings.streaming.profiles[std::size_t(at)];
}

// One encoder setting: a child of StreamingSetting against a quality field.
struct IntRow {
    const char* child;
    int StreamingQualitySettings::*field;
    // Handed to childText as the default on reading, so an absent child sets the field to this
    // text's value and does not keep the old one; writing ignores it.
    const char* fallback;
};
constexpr IntRow kIntRows[] = {
    {"EncodeWidth", &StreamingQualitySettings::width, "1280"},
    {"EncodeHeight", &StreamingQualitySettings::height, "720"},
    {"VideoDataRate", &StreamingQualitySettings::videoKbps, "2500"},
    {"AudioDataRate0", &StreamingQualitySettings::audioKbps, "128"},
    {"Threads", &StreamingQualitySettings::threads, "4"},
    {"NetworkBuffer", &StreamingQualitySettings::networkBuffer, "20"},
};
struct TextRow {
    const char* child;
    std::string StreamingQualitySettings::*field;
    const char* fallback;
};
constexpr TextRow kTextRows[] = {
    {"VideoFormat0", &StreamingQualitySettings::format, "H264"},
    {"Profile", &StreamingQualitySettings::profile, "Baseline"},
    {"Level", &StreamingQualitySettings::level, "3.1"},
    {"Preset", &StreamingQualitySettings::preset, "veryfast"},
    {"KeyframeFrequency", &StreamingQualitySettings::keyframe, "2 seconds"},
};
// Needs no fallback column: an absent flag reads as false.
struct FlagRow {
    const char* child;
    bool StreamingQualitySettings::*field;
};
constexpr FlagRow kFlagRows[] = {
    {"StrictCBR", &StreamingQualitySettings::strictCbr},
    {"NALCBR", &StreamingQualitySettings::nalCbr},
    {"KeyframeAligned", &StreamingQualitySettings::keyframeAligned},
};

// The fragment's four texts, in the vendor's order.
struct DestinationText {
    const char* element;
    std::string StreamingDestination::*field;
};
constexpr DestinationText kDestinationTexts[] = {
    {"URL", &StreamingDestination::url},
    {"Stream", &StreamingDestination::key},
    {"Username", &StreamingDestination::username},
    {"Password", &StreamingDestination::password},
};

QString destinationChild(int i) { return QStringLiteral("Destination%1").arg(i); }

void readDestination(const XNode& fragment, StreamingDestination& d) {
    // The vendor's names have underscores where the show has spaces: Custom_RTMP_Server becomes
    // Custom RTMP Server. providerName goes the other way.
    d.destination = fragment.childText(QStringLiteral("Provider"), QStringLiteral("None")).replace(u'_', u' ').toStdString();
    for (const DestinationText& row : kDestinationTexts) d.*row.field = fragment.childText(QLatin1String(row.element)).toStdString();
    // Unlike the four texts above, which are overwritten in any case, the user agent keeps its
    // value when the fragment has none.
    if (const XNode* agent = fragment.findChild(QStringLiteral("UserAgent"))) d.userAgent = agent->text.toStdString();
}

// Looks at direct children only; elements nested deeper keep their form.
void openEmptyElements(XNode& fragment) {
    for (XNode& c : fragment.children)
        if (c.children.empty() && c.selfClosing) c.selfClosing = false;
}

void writeDestination(XNode& setting, int i, const StreamingDestination& d) {
    XNode parsed;
    // A failed parse may leave something behind in the tree, so the edit starts again from an
    // empty node.
    if (!setInnerXml(setting.childText(destinationChild(i)), parsed)) parsed = XNode{};
    XNode fragment = parsed;
    const QString provider = providerName(d.destination);
    const QString stored = fragment.childText(QStringLiteral("Provider"), QStringLiteral("None"));
    // Both tests must fail to match before the provider is replaced. For Rutube the first already
    // matches a stored Custom_RTMP_Server; a stored name spelled with spaces fails the first but
    // matches the second, and so keeps its spelling.
    if (provider != stored && QString(stored).replace(u'_', u' ') != settingText(d.destination))
        fragment.setChildText(QStringLiteral("Provider"), provider);
    for (const DestinationText& row : kDestinationTexts) setChildTextIfChanged(fragment, QLatin1String(row.element), settingText(d.*row.field));
    if (fragment.findChild(QStringLiteral("UserAgent"))) setChildTextIfChanged(fragment, QStringLiteral("UserAgent"), settingText(d.userAgent));
    openEmptyElements(fragment);
    const QString text = innerXml(fragment);
    // Compares with the parsed tree written out again, not with the stored text, so differences
    // that come only from parsing and writing do not count as a change.
    if (text != innerXml(parsed)) setting.setChildText(destinationChild(i), text);
}

}  // namespace

// The mapping is one-way: VK Video and Rutube are both written as the custom server, so reading
// the vendor element back gives Custom RTMP Server.
QString providerName(const std::string& destination) {
    if (destination == "VK Video" || destination == "Rutube") return QStringLiteral("Custom_RTMP_Server");
    return settingText(destination).replace(u' ', u'_');
}

// Each field changes only if its child is present, so a sparse element leaves the recorder's other
// values alone.
void readRecordingSettings(const XNode& e, RecorderSettings& r) {
    const auto text = [&e](const char* name) { return e.childText(QLatin1String(name)); };
    if (settingChild(e, "Size")) r.size = text("Size").toStdString();
    // The rate is spread over two children; without FrameRateInterlaced it is taken as not
    // interlaced.
    if (settingChild(e, "FrameRate")) r.frameRate = frameRateFromVmix(text("FrameRate"), parseBool(text("FrameRateInterlaced"), false));
    if (settingChild(e, "Filename")) {
        const QString name = fileNameOf(text("Filename"));
        // An empty name would leave the recorder without a file to write to, so the current one
        // stays.
        if (!name.isEmpty()) r.filename = name.toStdString();
    }
    // The second argument decides what unreadable text gives: the bit rate keeps its current
    // value, while AudioDelay below falls to 0 and the two flags to true.
    if (settingChild(e, "MPEGBitRate")) r.bitRateMbps = parseNumber(text("MPEGBitRate"), r.bitRateMbps);
    if (settingChild(e, "HardwareAcceleration")) r.hwEncoder = parseBool(text("HardwareAcceleration"), true);
    if (settingChild(e, "Audio")) r.audio = parseBool(text("Audio"), true);
    if (settingChild(e, "AudioDelay")) r.audioDelay = parseNumber(text("AudioDelay"), 0);
    if (settingChild(e, "AudioBitRate")) r.audioBitrate = wholeNumber(text("AudioBitRate"));
    if (settingChild(e, "WMVBitRate")) r.wmvBitrate = wholeNumber(text("WMVBitRate"));
    if (settingChild(e, "WMVQuality")) r.wmvQuality = wholeNumber(text("WMVQuality"));
    if (settingChild(e, "WMVFPS")) r.wmvFps = parseNumber(text("WMVFPS"), r.wmvFps);
    if (settingChild(e, "WMVAudioCodec")) r.wmvAudioCodec = text("WMVAudioCodec").toStdString();
    if (settingChild(e, "WMVPort")) r.httpPort = wholeNumber(text("WMVPort"));
}

// Changes only children the element already has, so a preset gets no recorder elements it did not
// come with.
void writeRecordingSettings(XNode& e, const RecorderSettings& r) {
    const auto has = [&e](const char* name) { return settingChild(e, name) != nullptr; };
    const auto setText = [&e, &has](const char* name, const QString& value) {
        if (has(name)) setChildTextIfChanged(e, QLatin1String(name), value);
    };
    const auto setNumber = [&e, &has](const char* name, double value) {
        if (has(name)) setChildNumberIfChanged(e, QLatin1String(name), value);
    };
    setText("Size", settingText(r.size));
    setText("WMVAudioCodec", settingText(r.wmvAudioCodec));
    setText("AudioBitRate", QString::number(r.audioBitrate));
    setText("WMVBitRate", QString::number(r.wmvBitrate));
    setText("WMVQuality", QString::number(r.wmvQuality));
    setText("WMVPort", QString::number(r.httpPort));
    setText("HardwareAcceleration", recordingFlagText(r.hwEncoder));
    setText("Audio", recordingFlagText(r.audio));
    setNumber("MPEGBitRate", r.bitRateMbps);
    setNumber("AudioDelay", r.audioDelay);
    setNumber("WMVFPS", r.wmvFps);
    // Compares in the show's form, so a stored pair that already means this rate keeps its own
    // spelling. Otherwise both children are set together, since neither gives the rate alone.
    if (has("FrameRate") &&
        frameRateFromVmix(e.childText(QStringLiteral("FrameRate")), parseBool(e.childText(QStringLiteral("FrameRateInterlaced")), false)) != r.frameRate) {
        bool interlaced = false;
        // Must run before the next line, as it also fills in the interlaced flag written there.
        e.setChildText(QStringLiteral("FrameRate"), frameRateToVmix(r.frameRate, &interlaced));
        e.setChildText(QStringLiteral("FrameRateInterlaced"), recordingFlagText(interlaced));
    }
    if (has("Filename")) {
        const QString current = e.childText(QStringLiteral("Filename"));
        // Reading keeps only the name, so a stored path whose name part still matches is left
        // whole. An empty Filename leaves the recorder's name as it was on reading, so capture.mp4
        // against an empty one counts as unchanged. A real change replaces the whole path with the
        // bare name.
        const bool same = fileNameOf(current) == settingText(r.filename) || (current.isEmpty() && r.filename == "capture.mp4");
        if (!same) e.setChildText(QStringLiteral("Filename"), settingText(r.filename));
    }
}

void readStreamingSettings(const XNode& element, ProductionState& show, AppSettings& settings) {
    const XNode* setting = element.findChild(QStringLiteral("StreamingSetting"));
    if (!setting) return;
    for (int i = 0; i < kDestinations && i < int(show.streamingDestinations.size()); ++i) {
        XNode fragment;
        // A fragment that cannot be parsed leaves the show's destination as it was.
        if (setInnerXml(setting->childText(destinationChild(i)), fragment)) readDestination(fragment, show.streamingDestinations[std::size_t(i)]);
    }
    StreamingProfile* profile = selectedProfile(settings);
    // The destinations belong to the show and are already read by now; only the encoder settings
    // need a profile.
    if (!profile) return;
    StreamingQualitySettings& q = profile->quality;
    const auto text = [setting](const char* name, const char* fallback) {
        return setting->childText(QLatin1String(name), QLatin1String(fallback));
    };
    for (const IntRow& row : kIntRows) q.*row.field = wholeNumber(text(row.child, row.fallback));
    for (const TextRow& row : kTextRows) q.*row.field = text(row.child, row.fallback).toStdString();
    for (const FlagRow& row : kFlagRows) q.*row.field = parseBool(text(row.child, ""), false);
    q.delay = parseNumber(text("StreamDelay", ""), 0);
    // q refers to the profile's own quality and must be filled completely before this copy, and
    // before the first destination takes its name from it below.
    if (!profile->qualities.empty()) profile->qualities.front() = q;
    if (!show.streamingDestinations.empty()) show.streamingDestinations.front().quality = qualityName(q);
}

void writeStreamingSettings(XNode& element, const ProductionState& show, const AppSettings& settings) {
    XNode* setting = element.findChild(QStringLiteral("StreamingSetting"));
    if (!setting) return;
    for (int i = 0; i < kDestinations && i < int(show.streamingDestinations.size()); ++i)
        writeDestination(*setting, i, show.streamingDestinations[std::size_t(i)]);
    const StreamingProfile* profile = selectedProfile(settings);
    if (!profile) return;
    // Taken from the profile's current quality, not from its list of qualities.
    const StreamingQualitySettings& q = profile->quality;
    for (const IntRow& row : kIntRows) setChildTextIfChanged(*setting, QLatin1String(row.child), QString::number(q.*row.field));
    for (const TextRow& row : kTextRows) setChildTextIfChanged(*setting, QLatin1String(row.child), settingText(q.*row.field));
    for (const FlagRow& row : kFlagRows) setChildTextIfChanged(*setting, QLatin1String(row.child), recordingFlagText(q.*row.field));
    setChildNumberIfChanged(*setting, QStringLiteral("StreamDelay"), q.delay);
}

namespace {

// The position is the recorder's index: the first element goes with recorder 0, the second with
// recorder 1. Further recorders have no vendor element.
const QString kRecorders[] = {QStringLiteral("RecordingSettings"), QStringLiteral("RecordingSettings2")};

}  // namespace

void readPresetOutputs(const XNode& root, ProductionState& show, AppSettings& settings) {
    if (const XNode* streaming = root.findChild(QStringLiteral("StreamingSettings"))) readStreamingSettings(*streaming, show, settings);
    // Has to be a reference, or the values read would end up in a copy.
    auto& recorders = settings.recording.recorders;
    for (std::size_t i = 0; i < std::size(kRecorders) && i < recorders.size(); ++i)
        if (const XNode* e = root.findChild(kRecorders[i])) readRecordingSettings(*e, recorders[i]);
}

void writePresetOutputs(XNode& root, const ProductionState& show, const AppSettings& settings) {
    if (XNode* streaming = root.findChild(QStringLiteral("StreamingSettings"))) writeStreamingSettings(*streaming, show, settings);
    const auto& recorders = settings.recording.recorders;
    for (std::size_t i = 0; i < std::size(kRecorders) && i < recorders.size(); ++i)
        if (XNode* e = root.findChild(kRecorders[i])) writeRecordingSettings(*e, recorders[i]);
}

// Returns true when a backup address or password was taken out. StreamingDestination has no field
// for these in the tables above, so the caller learns that they are in neither place.
bool leaveStreamingSecretsOut(XNode& root) {
    XNode* streaming = root.findChild(QStringLiteral("StreamingSettings"));
    XNode* setting = streaming ? streaming->findChild(QStringLiteral("StreamingSetting")) : nullptr;
    if (!setting) return false;
    struct Text {
        const char* element;
        // Decides whether a text counts as secret: keys and passwords are in any case, an address
        // only when it carries a key.
        HoldsSecret holds;
        bool backup;  // only the vendor keeps it
    };
    static constexpr Text kSecrets[] = {{"Stream", alwaysSecret, false},        {"Password", alwaysSecret, false},
                                        {"URL", destinationAddressHoldsKey, false}, {"BackupPassword", alwaysSecret, true},
                                        {"BackupURL", destinationAddressHoldsKey, true}};
    bool backupLost = false;
    for (XNode& child : setting->children) {
        if (!child.name.startsWith(u"Destination")) continue;
        XNode fragment;
        if (!setInnerXml(child.text, fragment)) continue;
        bool changed = false;
        for (const Text& secret : kSecrets) {
            const XNode* text = fragment.findChild(QLatin1String(secret.element));
            if (!text) continue;
            const std::string left = secretLeftOut(text->text.toStdString(), secret.holds);
            // Unchanged text means there was nothing to take out, so it does not mark the fragment
            // as changed.
            if (left == text->text.toStdString()) continue;
            fragment.setChildText(QLatin1String(secret.element), QString::fromStdString(left));
            changed = true;
            backupLost = backupLost || secret.backup;
        }
        // Destinations without a change keep their stored text exactly.
        if (!changed) continue;
        openEmptyElements(fragment);
        child.setText(innerXml(fragment));
    }
    return backupLost;
}

}  // namespace kvn::vmixio
