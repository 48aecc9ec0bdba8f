/*
 * Pairs each vendor setting's text with a field of AppSettings, one function for each direction.
 * Most entries come from four macros for text, flags, whole numbers and decimals; the rest are
 * written out where a value needs a lookup, a second setting or a test. The import side also gets
 * the file's whole map, so one value can be read in the light of another. Rules keep no state of
 * their own: they work on the AppSettings handed in, and many leave the field as it was when the
 * text is of no use. The table is built once and then shared through rules().
 */
#include "interop/settings_rules.h"

#include "interop/compound_settings.h"
#include "interop/conversions.h"
#include "interop/xml_tree.h"
#include "model/app_settings.h"
#include "model/option_tables.h"

#include <cmath>
#include <cstdlib>

namespace kvn::vmixio {

// The header declares these vectors extern, and that declaration gives them external linkage: a
// const at namespace scope would otherwise be private to this unit. The code comes first and our
// name second. Both are compared as exact text, so "032" would not match "32".
const std::vector<CodePair> languageCodes = {{"en", "English"}, {"ru", "Русский"}};
const std::vector<CodePair> priorityCodes = {{"32", "Normal"},        {"128", "High"},         {"256", "Realtime"},
                                             {"16384", "BelowNormal"}, {"32768", "AboveNormal"}, {"64", "Idle"}};

namespace {

// Settings hold their text as UTF-8 in std::string while the vendor side works in QString; q and s
// are the two crossings.
QString q(const std::string& s) { return QString::fromStdString(s); }
std::string s(const QString& t) { return t.toStdString(); }
// Reads the leading number only: "16 Bit PCM" gives 16, and text that starts with no number gives
// 0.
int atoiOf(const std::string& text) { return std::atoi(text.c_str()); }
// Writes `out` only on success, so a caller can pass the settings field itself and have it keep
// its value on empty text, on "12.5" or on a number too large for int.
bool readWhole(const QString& text, int& out) {
    bool ok = false;
    const int v = text.toInt(&ok, 10);
    if (ok) out = v;
    return ok;
}
// For callers that need some number: text that is not a whole number counts as 0 and cannot be
// told apart from a real "0".
int wholeOr0(const QString& text) {
    int v = 0;
    readWhole(text, v);
    return v;
}
// Takes the path by value because the replacement is done in place; the caller's string stays as
// it was.
QString slashes(std::string path, char from, char to) {
    std::replace(path.begin(), path.end(), from, to);
    return q(path);
}

// The four plain conversions; F names the field from `x`.
#define KVN_TEXT(NAME, F) \
    {NAME, [](const AppSettings& x) { return q(x.F); }, [](AppSettings& x, const QString& v, const SettingMap&) { x.F = s(v); }, {}, {}}
// The field's present value goes in as parseBool's second argument, to stand when the text gives
// no answer. The two empty braces at the end of these macros leave mergeValue and readable unset;
// code that uses them must test them first, since calling an empty std::function throws.
#define KVN_FLAG(NAME, F) \
    {NAME, [](const AppSettings& x) { return boolText(x.F); }, \
     [](AppSettings& x, const QString& v, const SettingMap&) { x.F = parseBool(v, x.F); }, {}, {}}
#define KVN_WHOLE(NAME, F) \
    {NAME, [](const AppSettings& x) { return QString::number(x.F); }, \
     [](AppSettings& x, const QString& v, const SettingMap&) { readWhole(v, x.F); }, {}, {}}
// Non-finite numbers never reach the settings: the field stays.
#define KVN_NUMBER(NAME, F) \
    {NAME, [](const AppSettings& x) { return floatText(x.F); }, \
     [](AppSettings& x, const QString& v, const SettingMap&) { \
         const double d = parseNumber(v, x.F); \
         if (std::isfinite(d)) x.F = d; \
     }, {}, {}}

// From our name to the vendor's code: "Русский" gives "ru". A name that is not in the pairs gives
// the fallback, so an export still writes a code the table knows.
QString codeOf(const std::vector<CodePair>& pairs, const std::string& name, const char* fallback) {
    for (const auto& [code, n] : pairs)
        if (n == name) return q(std::string(code));
    return QString::fromLatin1(fallback);
}

// The pointer to member lets one function serve both colours. The export side upper-cases, so two
// spellings of a colour that differ only in case compare equal when the export decides whether to
// rewrite the file's text. An empty value keeps the present colour.
Rule colourRule(const char* name, std::string DisplaySettings::*field) {
    return {name, [field](const AppSettings& x) { return q(x.display.*field).toUpper(); },
            [field](AppSettings& x, const QString& v, const SettingMap&) {
                if (!v.isEmpty()) x.display.*field = s(colourFromVmix(v));
            },
            {}, {}};
}

// The import starts from the id now held and stores the result only if audioDeviceFromVmix accepts
// the text. A refused device therefore leaves ours in place; importCounted makes the same call to
// add a note about it.
Rule deviceRule(const char* name, AudioOut AudioOutputs::*output) {
    return {name, [output](const AppSettings& x) { return audioDeviceToVmix(q((x.audioOutputs.*output).device)); },
            [output](AppSettings& x, const QString& v, const SettingMap&) {
                QString id = q((x.audioOutputs.*output).device);
                if (audioDeviceFromVmix(v, id)) (x.audioOutputs.*output).device = s(id);
            },
            {}, {}};
}

// The vendor counts channel pairs from 0, while our text starts with the pair's first channel. (n
// - 1) / 2 turns 1 into 0, 3 into 1 and 5 into 2. Text without a leading number reads as 0, and (0
// - 1) / 2 truncates to 0, the first pair; max keeps a negative number from giving a negative
// index.
Rule channelRule(const char* name, AudioOut AudioOutputs::*output) {
    return {name, [output](const AppSettings& x) { return QString::number(std::max(0, (atoiOf((x.audioOutputs.*output).channels) - 1) / 2)); },
            [output](AppSettings& x, const QString& v, const SettingMap&) { (x.audioOutputs.*output).channels = s(channelPairText(v)); },
            {}, {}};
}

// A rule's name is looked up in the file's map exactly as written here, and a name that is not
// found is skipped without a message, so a misspelt one simply never takes effect.
std::vector<Rule> buildRules() {
    return {
        KVN_TEXT("OutputSize", display.outputSize),
        {"FrameRate", [](const AppSettings& x) { return frameRateToVmix(x.display.frameRate); },
         [](AppSettings& x, const QString& v, const SettingMap& map) {
             // The vendor splits into two settings what we hold in one field. Each of the two
             // imports reads both values from the map and so computes the same rate, whichever of
             // them runs last.
             x.display.frameRate = frameRateFromVmix(v, parseBool(settingValue(map, "FrameRateInterlaced"), false));
         }, {}, {}},
        {"FrameRateInterlaced",
         [](const AppSettings& x) {
             // Only the flag that comes back through the pointer is wanted here; the returned rate
             // text belongs to the FrameRate rule.
             bool interlaced = false;
             frameRateToVmix(x.display.frameRate, &interlaced);
             return boolText(interlaced);
         },
         [](AppSettings& x, const QString& v, const SettingMap& map) {
             // The flag alone does not say which rate is meant, so without a FrameRate in the file
             // the field stays.
             if (map.count(QStringLiteral("FrameRate")))
                 x.display.frameRate = frameRateFromVmix(settingValue(map, "FrameRate"), parseBool(v, false));
         }, {}, {}},
        {"StoragePath", [](const AppSettings& x) { return slashes(x.recording.folder, '/', '\\'); },
         [](AppSettings& x, const QString& v, const SettingMap&) {
             // An empty path or one on a missing drive keeps our folder. Other paths only have
             // their slashes turned: /srv/rec is exported as \srv\rec and comes back as /srv/rec.
             if (v.isEmpty() || isMissingDrivePath(v)) return;
             x.recording.folder = s(slashes(s(v), '\\', '/'));
         }, {}, {}},
        KVN_TEXT("Theme", display.theme),
        {"Language", [](const AppSettings& x) { return codeOf(languageCodes, x.options.language, "en"); },
         [](AppSettings& x, const QString& v, const SettingMap&) {
             // Unlike ProcessPriority, an unknown code does not keep the present choice: "de"
             // gives English. On export, a file's "de" therefore stays while we hold English,
             // since it reads into the same language, and becomes "ru" once we hold Русский.
             x.options.language = "English";
             for (const auto& [code, name] : languageCodes)
                 if (v == q(std::string(code))) x.options.language = std::string(name);
         }, {}, {}},
        KVN_TEXT("InputSize", display.inputSize),
        colourRule("PreviewColour", &DisplaySettings::previewColour),
        colourRule("ActiveColour", &DisplaySettings::outputColour),
        {"AspectRatio",
         [](const AppSettings& x) {
             // A name that is not among aspectModes is exported as row 1.
             const int i = rowIndex(aspectModes, x.display.aspect);
             return QString::number(i < 0 ? 1 : i);
         },
         [](AppSettings& x, const QString& v, const SettingMap&) {
             // Text that is no number counts as row 0; a number outside the table keeps the
             // present aspect, which also guards the index below.
             const int i = wholeOr0(v);
             if (i >= 0 && i < int(aspectModes.size())) x.display.aspect = std::string(aspectModes[size_t(i)]);
         }, {}, {}},
        KVN_WHOLE("WebServerPort", web.port),
        KVN_FLAG("WebServerEnabled", web.enabled),
        KVN_TEXT("WebServerUsername", web.username),
        KVN_TEXT("WebServerPassword", web.password),
        KVN_FLAG("WebServerLANOnly", web.lanOnly),
        KVN_FLAG("WebServerLocalhostAccess", web.allowLocal),
        KVN_FLAG("APISecurityEnabled", web.enhancedSecurity),
        KVN_FLAG("TCPAPI", web.tcpEnabled),
        KVN_FLAG("TCPLANOnly", web.tcpLanOnly),
        KVN_FLAG("AutoAudioMixing", audio.autoMix),
        KVN_FLAG("MasterAudioMeter", audio.showMasterMeter),
        KVN_FLAG("InputAudioMeter", audio.showMeterNextToInputs),
        KVN_FLAG("FTBAudio", audio.ftbIncludesAudio),
        KVN_NUMBER("DefaultAudioDelay", audio.defaultDelay),
        KVN_WHOLE("SampleRate", audio.sampleRate),
        {"BitRate", [](const AppSettings& x) { return QString::number(atoiOf(x.audio.bitRate)); },
         [](AppSettings& x, const QString& v, const SettingMap&) {
             // "24" becomes "24 Bit PCM", and the export gets "24" back from the leading number.
             // Zero, negative numbers and other text keep the field.
             int bits = 0;
             if (readWhole(v, bits) && bits > 0) x.audio.bitRate = s(v) + " Bit PCM";
         }, {}, {}},
        KVN_TEXT("AudioSourceFormat", audio.format),
        KVN_FLAG("SoloPFLMode", audio.soloPfl),
        KVN_FLAG("MetersPreFader", audio.metersPreFader),
        KVN_FLAG("NotificationSounds", audio.notificationSounds),
        KVN_FLAG("AudioMixerFollowsCategories", audio.hideMixersByCategory),
        KVN_FLAG("ShortcutsVoiceEnabled", audio.voice.enabled),
        KVN_NUMBER("ShortcutsVoiceConfidence", audio.voice.confidence),
        deviceRule("AudioRendererMaster", &AudioOutputs::master),
        deviceRule("AudioRendererHeadphones", &AudioOutputs::headphones),
        channelRule("AudioChannelMaster", &AudioOutputs::master),
        channelRule("AudioChannelHeadphones", &AudioOutputs::headphones),
        audioBusSettingsRule(),
        KVN_TEXT("DefaultAudioBus", audioOutputs.defaultBus),
        {"QuickPlayTransition", [](const AppSettings& x) { return QString::number(effectNumber(x.options.quickPlayTransition)); },
         [](AppSettings& x, const QString& v, const SettingMap&) {
             // An empty name means the number stands for no effect we have, and the present
             // transition is kept.
             const std::string name = effectName(wholeOr0(v));
             if (!name.empty()) x.options.quickPlayTransition = name;
         }, {}, {}},
        KVN_NUMBER("QuickPlayDuration", options.quickPlayDuration),
        KVN_NUMBER("FTBDuration", options.ftbDuration),
        KVN_FLAG("ShowQuickPlay", options.transitionDisplay.quickPlay),
        KVN_FLAG("ShowTransitions24", options.transitionDisplay.transitions24),
        KVN_FLAG("ShowFTB", options.transitionDisplay.ftb),
        KVN_FLAG("ShowTBar", options.transitionDisplay.tbar),
        KVN_FLAG("ShowProductionClocks", options.transitionDisplay.productionClocks),
        KVN_FLAG("ShowOverlayButtons", options.transitionDisplay.overlay),
        KVN_FLAG("Advanced", options.startAdvanced),
        KVN_FLAG("Maximise", options.startMaximised),
        KVN_FLAG("RememberWindowPosition", options.rememberWindow),
        KVN_FLAG("InputCloseConfirm", options.confirmInputClose),
        KVN_FLAG("RecordingConfirm", options.confirmOutputs),
        KVN_FLAG("MultiInstance", options.multipleInstances),
        KVN_FLAG("TBarTriggersEnabled", options.triggersOnTbar),
        KVN_FLAG("ControlSurfaceEnabledUser", options.controlSurface),
        KVN_FLAG("DataSourcesGlobal", options.dataSourcesGlobal),
        KVN_FLAG("PlayActive", options.autoPlayWithTransition),
        KVN_FLAG("RestartActive", options.autoRestartWithTransition),
        KVN_FLAG("PausePreview", options.autoPauseAfterTransition),
        KVN_FLAG("PreviewClick", options.quickPlayOnPreviewClick),
        KVN_FLAG("Fullscreen", options.startFullscreen),
        KVN_FLAG("External", options.startExternal),
        KVN_FLAG("SRTOutputStartup", options.startSrt),
        KVN_FLAG("SonyPTZNDIEnabled", options.viscaOverNdi),
        KVN_FLAG("CaptureLowLatency", performance.lowLatencyCapture),
        KVN_FLAG("NDIThumbnails", performance.ndiThumbnails),
        KVN_FLAG("DisableWindowsUpdate", performance.disableUpdates),
        KVN_FLAG("PerformanceAlertsUI", performance.gpuAlerts),
        KVN_FLAG("MemoryLock", performance.memoryLock),
        KVN_FLAG("OptimusCompatibility", performance.optimus),
        KVN_FLAG("HighPerformanceMode", performance.highInputPerformance),
        KVN_FLAG("HighPerformanceOutput", performance.highOutputPerformance),
        KVN_WHOLE("PreviewSkip", performance.previewSkip),
        KVN_FLAG("YUVExpand", performance.convertYuvRange),
        KVN_FLAG("DisableInputEffects", performance.disableEffectsOnPreviews),
        KVN_FLAG("GTSurfaceLock", performance.lockGt),
        {"ProcessPriority", [](const AppSettings& x) { return codeOf(priorityCodes, x.performance.priority, "32"); },
         [](AppSettings& x, const QString& v, const SettingMap&) {
             // A code that is not in the table matches nothing and leaves the priority as it is.
             for (const auto& [code, name] : priorityCodes)
                 if (v == q(std::string(code))) x.performance.priority = std::string(name);
         }, {}, {}},
        KVN_TEXT("MpegVideoDecoder", decoders.mpeg2),
        KVN_TEXT("MpegAudioDecoder", decoders.mpegAudio),
        KVN_TEXT("H264VideoDecoder", decoders.x264),
        KVN_FLAG("MPEGDeinterlace", decoders.vmixDeint),
        {"FFMpegExtensions",
         [](const AppSettings& x) { return q(x.decoders.ffmpegTypes).split(u',', Qt::SkipEmptyParts).join(u'\n'); },
         [](AppSettings& x, const QString& v, const SettingMap&) {
             // We separate the types by commas, the vendor by line breaks: "mp4,mkv" against "mp4"
             // and "mkv" on lines of their own. Empty parts are dropped, and a value with nothing
             // else in it keeps our list.
             const QStringList parts = v.split(u'\n', Qt::SkipEmptyParts);
             if (!parts.isEmpty()) x.decoders.ffmpegTypes = s(parts.join(u','));
         }, {}, {}},
        {"BlockedFilters",
         [](const AppSettings& x) {
             QStringList items;
             for (const auto& b : x.decoders.blocked) items << q(b);
             return items.join(u'\n');
         },
         [](AppSettings& x, const QString& v, const SettingMap&) {
             // Here an empty value is a real answer: it means no blocked filters, so the list is
             // cleared before the parts are added.
             x.decoders.blocked.clear();
             for (const QString& part : v.split(u'\n', Qt::SkipEmptyParts)) x.decoders.blocked.push_back(s(part));
         }, {}, {}},
        KVN_TEXT("RecordingFilenameFormat", recording.filenameFormat),
        KVN_WHOLE("RecordingMemoryBuffer", recording.memoryBuffer),
        {"MultiViewLayout",
         [](const AppSettings& x) { return QString::number(x.outputs.multiView.empty() ? 0 : x.outputs.multiView.front().preset); },
         [](AppSettings& x, const QString& v, const SettingMap&) {
             // Only the first multiview takes part. With none configured, the import has nowhere
             // to put the number and the export writes 0.
             if (!x.outputs.multiView.empty()) x.outputs.multiView.front().preset = wholeOr0(v);
         }, {}, {}},
        alertsRule(),
        shortcutsRule(),
    };
}

#undef KVN_TEXT
#undef KVN_FLAG
#undef KVN_WHOLE
#undef KVN_NUMBER

}  // namespace

// Built on the first call, which C++ runs once even when several threads arrive together. Callers
// share the one const table and must not expect a copy of their own.
const std::vector<Rule>& rules() {
    static const std::vector<Rule> table = buildRules();
    return table;
}

}  // namespace kvn::vmixio
