/*
 * Supplies what a new vendor Input element needs: the Type code for an input, a default element
 * for that code and the title it is given. The defaults are one base attribute list with per-code
 * changes, turned into XML texts once and kept in a table for the whole run. templateElement
 * parses a text from that table on each call, so callers get a tree of their own to edit.
 * typeCodeOf comes first, as the other steps go by its code, and defaultOriginalTitle comes after
 * the element's text and CapturePath are filled, because it reads them.
 */
#include "interop/input_templates.h"

#include "interop/compound_settings.h"
#include "interop/conversions.h"
#include "interop/element_kinds.h"
#include "interop/matrix_position.h"
#include "model/input_state.h"

#include <QUrl>

#include <algorithm>
#include <initializer_list>

namespace kvn::vmixio {

namespace {

using Attributes = std::vector<std::pair<const char*, QString>>;

QString fromStd(const std::optional<std::string>& text) { return text ? QString::fromStdString(*text) : QString(); }

// The attributes every default element starts from, in the vendor's order.
Attributes baseAttributes() {
    // The Type left empty here is set by templateText. Positions, PositionsExtended,
    // VirtualPTZPosition and Triggers also start empty and are filled by templateElement, which
    // skips any that already hold something.
    Attributes a = {
        {"Type", ""}, {"Position", "0"}, {"RangeStart", "0"}, {"RangeStop", "0"}, {"State", "1"}, {"OriginalTitle", ""},
        {"ShortcutMappings", ""}, {"Key", ""}, {"Loop", "False"}, {"VolumeF", "1"}, {"Muted", "True"}, {"BalanceF", "0"},
        {"AspectRatio", "100"}, {"Category", "0"}, {"MouseClickAction", "0"}, {"GOClickAction", "20"}, {"Collapsed", "False"},
        {"SoloPFLMode", "False"}, {"MetersPF", "False"}, {"Solo", "False"}, {"BusMVolumeF", "1"}, {"HeadphonesVolumeF", "1"},
        {"BusAVolumeF", "1"}, {"BusBVolumeF", "1"}, {"BusCVolumeF", "1"}, {"BusDVolumeF", "1"}, {"BusEVolumeF", "1"},
        {"BusFVolumeF", "1"}, {"BusGVolumeF", "1"}, {"MixerCollapsed", "False"}, {"MixerVisible", "True"},
        {"AudioBusExtended", "False"}, {"AudioDelay", "0"}, {"AudioChannel", "0"}, {"AudioGain", "1"}, {"AudioPad", "False"},
        {"AudioCompressorEnabled", "False"}, {"AudioCompressorRatio", "1"}, {"AudioCompressorThreshold", "0.1258925"},
        {"AudioNoiseGateEnabled", "False"}, {"AudioNoiseGateThreshold", "0"}, {"AudioEQEnabled", "False"},
    };
    static const char* const eq[] = {"AudioEQGainDB0", "AudioEQGainDB1", "AudioEQGainDB2", "AudioEQGainDB3", "AudioEQGainDB4",
                                     "AudioEQGainDB5", "AudioEQGainDB6", "AudioEQGainDB7", "AudioEQGainDB8", "AudioEQGainDB9"};
    for (const char* name : eq) a.push_back({name, "0"});
    // PTZAlwaysShowThumbnail has to stay in this list: templateText adds a row's extra attributes
    // when it passes that name, and without it they would be lost for every code.
    const Attributes rest = {
        {"AudioAGCEnabled", "False"}, {"AudioRackXML", "<plugins />"}, {"BusMaster", "True"}, {"FrameDelay", "0"},
        {"Positions", ""}, {"PositionsExtended", ""}, {"VirtualPTZPosition", ""}, {"Triggers", ""}, {"TallyCOMPort", "None"},
        {"TallyNumber", "0"}, {"AutoAudioMixing", "True"}, {"AutoPause", "True"}, {"AutoRestart", "False"}, {"AutoPlay", "True"},
        {"Mirror", "False"}, {"SelectedIndex", "0"}, {"Rate", "1"}, {"FlattenLayers", "False"}, {"XML", ""},
        {"ShaderSource", "00000000-0000-0000-0000-000000000000"}, {"PTZProvider", ""}, {"PTZConnection", ""},
        {"PTZAutoConnect", "False"}, {"PTZDefaultPanTiltSpeed", "0.5"}, {"PTZDefaultZoomSpeed", "0.5"},
        {"PTZDefaultPositionSpeed", "1"}, {"PTZDefaultFocusSpeed", "0.5"}, {"PTZDefaultFocusEnabled", "False"},
        {"PTZDefaultTallyEnabled", "False"}, {"PTZAlwaysShowThumbnail", "False"}, {"VideoInterlaced", "False"},
        {"VideoShader_ColorCorrectionSourceEnabled", "0"}, {"VideoShader_White", "1"}, {"VideoShader_Black", "0"},
        {"VideoShader_Red", "0"}, {"VideoShader_Green", "0"}, {"VideoShader_Blue", "0"}, {"VideoShader_Alpha", "1"},
        {"VideoShader_Saturation", "1"}, {"VideoShader_CCLiftR", "0"}, {"VideoShader_CCLiftG", "0"}, {"VideoShader_CCLiftB", "0"},
        {"VideoShader_CCGammaR", "1"}, {"VideoShader_CCGammaG", "1"}, {"VideoShader_CCGammaB", "1"}, {"VideoShader_CCGainR", "1"},
        {"VideoShader_CCGainG", "1"}, {"VideoShader_CCGainB", "1"}, {"VideoShader_Saturation2", "0"}, {"VideoShader_Hue", "0"},
        {"VideoShader_Rec601Fix", "False"}, {"VideoShader_ColorKey", "0"}, {"VideoShader_Deinterlace", "False"},
        {"VideoShader_Sharpen", "False"}, {"VideoShader_ToleranceRed", "0"}, {"VideoShader_ToleranceGreen", "0"},
        {"VideoShader_ToleranceBlue", "0"}, {"VideoShader_ToleranceGreenGap", "0"}, {"VideoShader_GreenFilter", "False"},
        {"VideoShader_GreenFilterTransparencyThreshold", "1"}, {"VideoShader_LumaKeyThreshold", "0"},
        {"VideoShader_AntiAliasing", "False"}, {"VideoShader_AntiAliasingFilter", "0"}, {"VideoShader_ClippingX1", "0"},
        {"VideoShader_ClippingX2", "1"}, {"VideoShader_ClippingY1", "0"}, {"VideoShader_ClippingY2", "1"},
        {"VideoShader_PremultipliedAlpha", "False"},
    };
    a.insert(a.end(), rest.begin(), rest.end());
    return a;
}

// The audio strip's attributes, which inputs without sound leave out.
bool inAudioStrip(const QString& name) {
    // VolumeF, Muted, BalanceF and the bus volumes don't count as strip here, so inputs without
    // sound still carry them.
    static const QStringList extra = {"SoloPFLMode", "MetersPF", "MixerCollapsed", "MixerVisible", "AudioBusExtended"};
    return extra.contains(name) || (name.startsWith(u"Audio") && name != u"AutoAudioMixing");
}

// The root for documents that are stored as text inside an attribute. Each is parsed on its own
// and so has to declare its namespaces itself.
XNode namespaced(const char* name) {
    XNode e;
    e.name = QString::fromLatin1(name);
    e.attributes = {{QStringLiteral("xmlns:xsd"), QString::fromLatin1(kXsdNamespace)},
                    {QStringLiteral("xmlns:xsi"), QString::fromLatin1(kXsiNamespace)}};
    return e;
}

QString titlePresetDocument() { return toXml(namespaced("ArrayOfTitlePreset")); }

// Builds the CountdownXML value of title elements: two equal entries, each with a zero start and
// duration.
QString countdownDocument() {
    XNode e = namespaced("ArrayOfCountdownSettings");
    for (int i = 0; i < 2; ++i) {
        XNode c = textElement(QStringLiteral("CountdownSettings"), {});
        for (auto [name, text] : {std::pair{"StartString", "00:00:00"}, {"DurationString", "00:00:00"}, {"Format", "HH:mm:ss"},
                                  {"Reverse", "false"}, {"ReverseDisplay", "false"}})
            c.children.push_back(textElement(QString::fromLatin1(name), QString::fromLatin1(text)));
        e.children.push_back(c);
    }
    e.selfClosing = false;
    return toXml(e);
}

// Four positions, each given as ZoomX, ZoomY, PanX, PanY. The first two are enlarged and shifted,
// and the last two are neutral with zoom 1 and pan 0.
QString virtualSetDocument() {
    XNode e = namespaced("ArrayOfMatrixPosition");
    const std::initializer_list<std::array<const char*, 4>> entries = {
        {"3.997", "3.997", "0.744", "0.224"}, {"1.943", "1.943", "-0.09", "-0.063"}, {"1", "1", "0", "0"}, {"1", "1", "0", "0"}};
    for (const auto& values : entries) {
        XNode m = matrixPosition(false);
        m.setChildText(QStringLiteral("ZoomX"), QString::fromLatin1(values[0]));
        m.setChildText(QStringLiteral("ZoomY"), QString::fromLatin1(values[1]));
        m.setChildText(QStringLiteral("PanX"), QString::fromLatin1(values[2]));
        m.setChildText(QStringLiteral("PanY"), QString::fromLatin1(values[3]));
        e.children.push_back(m);
    }
    e.selfClosing = false;
    return toXml(e);
}

// Plain markup here, used as the value of the XML attribute of code 11000, so it is escaped when
// the template is written out.
const char* const kMixDocument =
    "<xml><transition>Fade</transition><duration>500</duration><stinger>0</stinger><preview>0</preview><output>0</output></xml>";

// What a code changes of the base attributes.
struct TemplateRow {
    // Codes that share a row get the same attributes and differ only in Type. Code 0 has no row:
    // it is the base list unchanged.
    std::vector<int> codes;
    bool withoutAudioStrip;  // every code also leaves out VideoInterlaced, but 0
    // Only replaces values of names the base list has. A name that isn't there changes nothing and
    // belongs in `extra`.
    Attributes changed;
    Attributes extra;  // inserted after PTZAlwaysShowThumbnail
};

// Builds the differences from the base list, one row per group of codes. For code 7, for example,
// the audio strip stays, State becomes 2, Muted becomes False, and the three audio source
// attributes are added.
std::vector<TemplateRow> templateRows() {
    const QString zero = QStringLiteral("00000000-0000-0000-0000-000000000000");
    const Attributes title = {{"PresetsXML", titlePresetDocument()}, {"CountdownXML", countdownDocument()}, {"DataSourcesXML", ""}};
    // Codes 9 and 9000 share the three title documents, but only 9 also carries a width and
    // height.
    Attributes titleWithSize = title;
    titleWithSize.push_back({"Width", "1920"});
    titleWithSize.push_back({"Height", "1080"});
    // Each code typeCodeOf can return has a row here, apart from 0 and -1. A code added there
    // without a row would get the attributes of code 0, VideoInterlaced and audio strip included.
    return {
        {{1, 100, 2000, 5001}, true, {}, {}},
        {{2, 3}, true, {{"Loop", "True"}, {"AutoPlay", "False"}, {"SelectedIndex", "1"}, {"XML", "<indexMappings />"}},
         {{"PictureTransition", "2"}, {"PictureDuration", "500"}, {"PictureEffect", "0"}, {"PictureBlackBorders", "True"}}},
        {{4, 13, 3000, 3001}, false, {}, {}},
        {{5}, false, {{"State", "2"}},
         {{"CapturePath", ""}, {"CaptureVMR", "False"}, {"Width", "1920"}, {"Height", "1080"}, {"Input", "0"},
          {"CaptureAudioInput", "0"}, {"FrameRate", "333333"}, {"FrameRateInterlaced", "False"}, {"CaptureAudioEnabled", "True"},
          {"CaptureInterlaced", "True"}, {"VideoFormat", "59565955-0000-0010-8000-00aa00389b71"}}},
        {{6}, true, {{"State", "2"}},
         {{"DesktopCaptureName", ""}, {"DesktopCaptureUniqueID", "0"}, {"DesktopCaptureWindowType", "0"}, {"Cursor", "True"}}},
        {{7}, false, {{"State", "2"}, {"Muted", "False"}, {"HeadphonesVolumeF", "0"}, {"AutoAudioMixing", "False"}},
         {{"AudioPath", ""}, {"AudioStartChannel", "0"}, {"AudioChannelCount", "2"}}},
        {{9}, true, {{"VideoShader_PremultipliedAlpha", "True"}}, titleWithSize},
        {{9000}, true, {{"VideoShader_PremultipliedAlpha", "True"}}, title},
        {{10}, true, {{"VideoShader_ColorCorrectionSourceEnabled", "-1"}},
         {{"Width", "1920"}, {"Height", "1080"}, {"VideoDelayBuffers", "300"},
          {"VideoDelayCodecDevicePath",
           "@device:dmo:{191FABD5-C275-45B8-9C75-57132CDEAB73}{33D9A760-90C8-11D0-BD43-00A0C911CE86}31584d56-0000-0010-8000-00aa00389b71"},
          {"VideoDelaySourceKey", zero}, {"SaveCategory", "0"}}},
        {{12}, true, {}, {{"Colour", "-16777216"}, {"ColourBars", "False"}}},
        {{14}, false, {{"SelectedIndex", "1"}},
         {{"Videos", ""}, {"VideoDelay", "False"}, {"AutoPlayNextItem", "True"}, {"AutoSelectFirstItem", "False"}}},
        {{15}, true, {{"AspectRatio", "1"}, {"XML", virtualSetDocument()}},
         {{"ZoomDuration", "4000"}, {"LayerVisible0", "True"}, {"LayerVisible1", "True"}, {"LayerVisible2", "True"},
          {"LayerVisible3", "True"}, {"LayerVisible4", "True"}}},
        {{20}, false, {{"State", "2"}}, {{"LowLatency", "False"}, {"Buffer", "300"}, {"StreamType", "10"}}},
        {{21}, true, {}, {{"AdditionalFiles", ""}}},
        {{22}, true, {}, {{"VirtualInputKey", zero}, {"UseSourceRenderEffects", "True"}}},
        {{4000}, false, {{"State", "2"}},
         {{"NDISettingsXML", ""}, {"NDISourceName", ""}, {"NDISourceIP", ""}, {"NDILowBandwidth", "False"}, {"NDIAudioOnly", "False"},
          {"NDIPSF", "False"}, {"NDIIncreaseBuffer", "False"}, {"NDISeparateProcess", "False"}}},
        {{4100}, false, {{"State", "2"}},
         {{"OMTAddress", ""}, {"OMTPreview", "False"}, {"OMTAudioOnly", "False"}, {"OMTPSF", "False"}, {"OMTIncreaseBuffer", "False"}}},
        {{5000}, false, {{"State", "2"}, {"VideoShader_PremultipliedAlpha", "True"}},
         {{"BrowserWidth", "1920"}, {"BrowserHeight", "1080"}, {"BrowserMouseEnabled", "True"}, {"BrowserVersion", "V115"},
          {"BrowserGPUDisabled", "False"}, {"BrowserCSS", ""}}},
        {{6000}, false, {{"State", "2"}},
         {{"VideoCallReturnVideoName", "Output 1"}, {"VideoCallReturnAudioIndex", "0"}, {"VideoCallKey", ""},
          {"VideoCallBandwidthProfile", "Default 720p 1200 Kbps"}, {"VideoCallServerMode", "True"}, {"VideoCallName", "Host"},
          {"VideoCallLL", "False"}, {"VideoCallSTUN", "False"}, {"VideoCallGuestBandwidth", "0"}, {"VideoCallShowBlankFrame", "False"}}},
        {{10000}, false, {{"State", "2"}},
         {{"SRTPort", "5000"}, {"SRTLatencyMS", "200"}, {"SRTKeyLength", "32"}, {"SRTPassPhrase", ""}, {"SRTStreamID", ""},
          {"SRTHardwareDecoder", "False"}, {"SRTDecoderDelay", "0"}, {"SRTAudioTrack", "-1"}, {"SRTIPv6", "False"}, {"StreamType", "200"}}},
        {{11000}, true, {{"VideoShader_PremultipliedAlpha", "True"}, {"XML", kMixDocument}}, {{"MixOutputOnly", "False"}}},
        {{11200, 11220}, true, {{"AspectRatio", "1"}}, {}},
        {{12000}, false, {{"State", "2"}}, {}},
    };
}

// Runs through the base list once and keeps its order. For code 12 that drops VideoInterlaced and
// the audio strip, leaves the other values as they are, and puts Colour and ColourBars right
// behind PTZAlwaysShowThumbnail.
QString templateText(int code, const TemplateRow* row) {
    XNode e;
    e.name = QStringLiteral("Input");
    for (const auto& [rawName, value] : baseAttributes()) {
        const QString name = QString::fromLatin1(rawName);
        // A null row means code 0, the one template that keeps this attribute. writeKind sets it
        // only where it exists, so this also decides which new elements can carry the setting.
        if (row && name == u"VideoInterlaced") continue;
        if (row && row->withoutAudioStrip && inAudioStrip(name)) continue;
        QString v = value;
        if (name == u"Type") v = QString::number(code);
        // Changes are applied after the Type is set and are looked up by exact name; if a row
        // named an attribute twice, the later value would win.
        if (row)
            for (const auto& [changed, text] : row->changed)
                if (name == QLatin1String(changed)) v = text;
        e.attributes.append({name, v});
        if (row && name == u"PTZAlwaysShowThumbnail")
            for (const auto& [extra, text] : row->extra) e.attributes.append({QString::fromLatin1(extra), text});
    }
    return toXml(e, {.declaration = false});
}

std::map<int, QString> buildTemplates() {
    // Code 0 goes in first and by itself, since templateElement falls back to it and expects it to
    // be there.
    std::map<int, QString> out{{0, templateText(0, nullptr)}};
    const std::vector<TemplateRow> rows = templateRows();
    // Each code gets a finished text of its own. Were a code listed in two rows, the later row
    // would replace the earlier.
    for (const TemplateRow& row : rows)
        for (int code : row.codes) out[code] = templateText(code, &row);
    return out;
}

// Vendor paths use backslashes, so these are turned into slashes before the last part is taken:
// D:\Media\a.png gives a.png.
QString fileNamePart(const QString& text) { return fileNameOf(QString(text).replace(u'\\', u'/')); }

}  // namespace

// A missing, empty or non-numeric Type gives 0, which is also a real code, so callers can't tell
// the two apart.
int typeCode(const XNode& element) {
    bool ok = false;
    const int code = element.attribute(QStringLiteral("Type")).toInt(&ok);
    return ok ? code : 0;
}

// `seen` is an output set on every path. It is false for the table's entries marked so, such as
// PDF, DVD and Zoom, and also for a type not known at all, so only the result -1 tells an unknown
// type.
int typeCodeOf(const InputState& input, bool afterAnotherReplay, bool& seen) {
    seen = true;
    const std::string& t = input.type;
    struct Plain { const char* type; int code; bool seen; };
    // Several types share a code here: Camera and DeckLink are both 5, PowerPoint and PDF both 3.
    // Reading such an element back depends on its other content, since kindOfElement looks at
    // CapturePath or the file extension to part them again.
    static const Plain plain[] = {
        {"Video", 0, true}, {"AudioFile", 13, true}, {"Image", 1, true}, {"Photos", 2, true}, {"PowerPoint", 3, false},
        {"PDF", 3, false}, {"DVD", 4, false}, {"Camera", 5, true}, {"DeckLink", 5, true}, {"Desktop", 6, true},
        {"AudioInput", 7, true}, {"VideoDelay", 10, true}, {"Colour", 12, true}, {"ColourBars", 12, true},
        {"TestSignal", 12, true}, {"List", 14, true}, {"VirtualSet", 15, true}, {"ImageSequence", 21, true},
        {"Blank", 100, true}, {"Placeholder", 2000, false}, {"NDI", 4000, true}, {"OMT", 4100, true},
        {"Browser", 5000, true}, {"Telestrator", 5001, false}, {"VideoCall", 6000, true}, {"Mix", 11000, true},
        {"Output", 11200, true}, {"Preview", 11220, true}, {"Zoom", 12000, false},
    };
    for (const Plain& p : plain)
        if (t == p.type) {
            seen = p.seen;
            return p.code;
        }
    if (t == "Title") {
        // The same precedence as in writeTitle, path before template id, so code and text speak of
        // the same title. "Lower.XAML" gives 9; other names, and a title without a name, give
        // 9000.
        const QString file = input.source.path ? QString::fromStdString(*input.source.path)
                             : input.gt         ? QString::fromStdString(input.gt->templateId)
                                                : QString();
        return file.endsWith(QStringLiteral(".xaml"), Qt::CaseInsensitive) ? 9 : 9000;
    }
    // The conditional applies to the whole "or", so either the srt settings or a stream type
    // starting with SRT is enough for 10000.
    if (t == "Stream") return input.source.srt || fromStd(input.source.streamType).startsWith(u"SRT") ? 10000 : 20;
    // The caller says whether a replay came before this one. Only the 3000 element carries the
    // folder, in readReplay as in writeKind.
    if (t == "Replay") return afterAnotherReplay ? 3001 : 3000;
    seen = false;
    return -1;
}

// Tells whether two codes are variants of one kind: 9 and 9000 are, 0 and 1 are not. A code in no
// family matches only itself, and none is in two families, so the answer does not depend on the
// order of the arguments.
bool sameTypeFamily(int a, int b) {
    if (a == b) return true;
    static const std::vector<std::vector<int>> families = {{0, 13, 16}, {9, 11, 9000}, {20, 7000, 10000}, {3000, 3001}};
    for (const auto& f : families)
        if (std::count(f.begin(), f.end(), a) && std::count(f.begin(), f.end(), b)) return true;
    return false;
}

const std::map<int, QString>& inputTemplates() {
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. The language makes this first build safe against calls from several threads.
    static const std::map<int, QString> table = buildTemplates();
    return table;
}

// Does nothing when the attribute is missing, so a template that leaves a name out does not get it
// back, and a value that is already there is not overwritten.
void fillEmptyAttribute(XNode& element, const QString& name, const QString& value) {
    if (element.hasAttribute(name) && element.attribute(name).isEmpty()) element.setAttribute(name, value);
}

XNode templateElement(int code) {
    XNode e;
    const auto it = inputTemplates().find(code);
    // A code without a template, such as 16 or 7000, takes the text of code 0. That text says Type
    // 0, which is why the next line sets the code again.
    parseXml(it == inputTemplates().end() ? inputTemplates().at(0) : it->second, e);
    e.setAttribute(QStringLiteral("Type"), QString::number(code));
    fillEmptyAttribute(e, QStringLiteral("Positions"), toXml(matrixPositionArray(7)));
    fillEmptyAttribute(e, QStringLiteral("PositionsExtended"), toXml(matrixPositionArray(11)));
    XNode ptz = matrixPosition(false);
    // Only the attributes of this throwaway element are used. VirtualPTZPosition holds a single
    // position as a document of its own, so the position itself must carry the namespace
    // declarations that an array root would otherwise bring.
    ptz.attributes = namespaced("x").attributes;
    fillEmptyAttribute(e, QStringLiteral("VirtualPTZPosition"), toXml(ptz));
    fillEmptyAttribute(e, QStringLiteral("Triggers"), toXml(namespaced("ArrayOfInputTrigger")));
    // The element is written as an open and close pair even if no text is put into it.
    e.selfClosing = false;
    return e;
}

// Works by Type code, reading the element first for file kinds and cameras and the input's source
// for most others. The list of inputs is needed for codes 10 and 11000, whose titles depend on
// other inputs.
QString defaultOriginalTitle(const InputState& input, int code, const std::vector<InputState>& inputs, const XNode& element) {
    const InputSource& src = input.source;
    const QString title = QString::fromStdString(input.title);
    switch (code) {
    case 0: case 1: case 2: case 3: case 4: case 9: case 13: case 15: case 21: case 9000: {
        // Tries the file name in the element's text, then that of the source path, and settles for
        // the input's own title when both are empty.
        QString name = fileNamePart(element.text);
        if (name.isEmpty()) name = fileNamePart(fromStd(src.path));
        return name.isEmpty() ? title : name;
    }
    case 5: return element.attribute(QStringLiteral("CapturePath"));
    case 6: return QStringLiteral("Desktop Capture");
    case 7: {
        const QString label = fromStd(src.audioDeviceLabel);
        // Drops what follows the first " (": "Microphone (USB)" gives "Audio Microphone". A label
        // without it is used whole, and a missing label leaves just the prefix.
        const qsizetype cut = label.indexOf(QStringLiteral(" ("));
        return QStringLiteral("Audio ") + (cut < 0 ? label : label.left(cut));
    }
    case 10:
        // The delayed input is found by key. If none is set or it is no longer in the list, the
        // plain title below is used.
        if (src.delaySource)
            for (const InputState& other : inputs)
                if (other.key == *src.delaySource) return QStringLiteral("Delay - ") + QString::fromStdString(other.title);
        return QStringLiteral("Video Delay");
    // ColourBars and TestSignal share this code with Colour and are told apart by the input's
    // type, not by the element.
    case 12: {
        const ElementPart part = elementPart(input.type);
        return part == ElementPart::ColourBars || part == ElementPart::TestSignal ? QStringLiteral("Colour Bars") : QStringLiteral("Colour");
    }
    case 14: return QStringLiteral("List");
    case 20: {
        const QString url = fromStd(src.url);
        // Keeps what follows the last colon, the port: an address ending in ":5000" gives "TSUDP
        // 5000". Without a colon the search returns -1, and adding 1 takes the whole address.
        if (fromStd(src.streamType) == u"Transport Stream over UDP") return QStringLiteral("TSUDP ") + url.mid(url.lastIndexOf(u':') + 1);
        return url;
    }
    case 100: return QStringLiteral("Blank");
    case 3000: return src.replay ? fileNamePart(QString::fromStdString(src.replay->folder)) : QStringLiteral("Replay");
    case 3001: return QStringLiteral("Replay");
    case 4000: return QStringLiteral("NDI ") + fromStd(src.deviceLabel);
    case 4100: return QStringLiteral("OMT ") + fromStd(src.deviceLabel);
    // Just the host part of the address; if there is none, the title is the prefix alone.
    case 5000: return QStringLiteral("Browser ") + QUrl(fromStd(src.url)).host();
    case 6000: return QStringLiteral("Call");
    case 10000:
        return src.srt ? QStringLiteral("SRT %1 %2").arg(QString::fromStdString(src.srt->hostname)).arg(src.srt->port) : QStringLiteral("SRT");
    case 11000: {
        // Counts the mixes that are not virtual copies up to and including this input, in list
        // order. The check for this input's key comes after the count, so it counts itself: the
        // first mix has a count of 1 and is titled Mix2, the second Mix3.
        int mixes = 0;
        for (const InputState& other : inputs) {
            if (elementPart(other.type) == ElementPart::Mix && other.virtualOf.empty()) ++mixes;
            if (other.key == input.key) break;
        }
        return QStringLiteral("Mix%1").arg(1 + mixes);
    }
    case 11200: return QStringLiteral("Output");
    case 11220: return QStringLiteral("Preview");
    // -1 is what typeCodeOf returns for a type it does not know; such an input gets the title of a
    // plain colour.
    case -1: return QStringLiteral("Colour");
    // Codes without a case, among them 2000, 5001 and 12000, take the input's own title.
    default: return title;
    }
}

}  // namespace kvn::vmixio
