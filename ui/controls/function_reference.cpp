/*
 * Finds a help text for a function name by trying sources from the most exact to the most general.
 * functionReferenceText() asks the function catalog first, then functionDescription(), the
 * hand-written table, the transition names and the name patterns, and at last splits the name
 * itself into words. A name that is not empty therefore gets some text. The tables are built on
 * first use and only read afterwards, and the pattern list depends on its order, because specific
 * patterns stand before the broad ones that would also match.
 */
#include "ui/controls/function_reference.h"

#include "app/function_catalog.h"

#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <map>
#include <utility>

namespace kvn {
namespace {

// Hand-written texts of functions whose registrations carry no help.
// "BusXAudio" and its siblings hold a literal X: the bus letter is the Value.
const std::map<std::string, QString, std::less<>>& functionReferenceTable()
{
    // Filled once by the lambda that is called on the spot. The std::less<> comparator lets
    // functionReferenceText() search with a string_view without building a std::string first.
    static const std::map<std::string, QString, std::less<>> table = [] {
        // Names are matched whole and with their case. A row here comes before the patterns in
        // families(), so "AudioOn" gets its own sentence instead of the general "Turn audio on."
        const std::pair<const char*, const char*> rows[] = {
            {"CutDirect", "Cut the specified Input directly to the Output without changing the Preview."},
            {"QuickPlay", "Quick Play the specified Input: transition it to the Output using the Quick Play transition."},
            {"SetFader", "Set the position of the T-Bar. Value = 0 to 255 (255 completes the transition)."},
            {"KeyPress", "Trigger the shortcuts assigned to the key specified in Value (e.g. A, F1, NumPad1)."},
            {"SendKeys", "Send keystrokes to the active application. Value = keys (e.g. ^c for Ctrl+C)."},
            {"Undo", "Restore the last closed Input."},
            {"ActivatorRefresh", "Resend the current state of all Activators to the connected controllers."},
            {"CallManagerShowHide", "Show or hide the Call Manager window."},
            {"Audio", "Toggle the audio of the Input on or off."},
            {"AudioOn", "Turn the audio of the Input on."},
            {"AudioOff", "Turn the audio of the Input off."},
            {"AudioAuto", "Toggle Audio Auto of the Input (audio follows the Output)."},
            {"AudioBus", "Toggle sending the Input audio to a Bus. Value = M, A, B, C, D, E, F or G."},
            {"AudioBusOn", "Send the Input audio to a Bus. Value = M, A, B, C, D, E, F or G."},
            {"AudioBusOff", "Stop sending the Input audio to a Bus. Value = M, A, B, C, D, E, F or G."},
            {"AudioMixerShowHide", "Show or hide the Audio Mixer window."},
            {"AudioChannelMatrixApplyPreset", "Apply a channel matrix preset to the Input. Value = preset name."},
            {"BusXAudio", "Toggle the audio of a Bus on or off. Value = A to G."},
            {"BusXAudioOn", "Turn the audio of a Bus on. Value = A to G."},
            {"BusXAudioOff", "Turn the audio of a Bus off. Value = A to G."},
            {"BusXSendToMaster", "Toggle sending a Bus to the Master. Value = A to G."},
            {"BusXSolo", "Toggle Solo of a Bus. Value = A to G."},
            {"MasterAudio", "Toggle the Master audio on or off."},
            {"Solo", "Toggle Solo of the Input."},
            {"SetBalance", "Set the audio balance of the Input. Value = -1 (left) to 1 (right)."},
            {"SetGain", "Set the audio gain of the Input in dB. Value = 0 to 24."},
            {"SetVolumeFade", "Fade the Input volume. Value = volume,milliseconds (e.g. 50,2000)."},
            {"SetMasterVolume", "Set the Master volume. Value = 0 to 100."},
            {"SetMasterVolumeFade", "Fade the Master volume. Value = volume,milliseconds (e.g. 50,2000)."},
            {"SetHeadphonesVolume", "Set the Headphones volume. Value = 0 to 100."},
            {"Fullscreen", "Toggle the full screen Output on or off."},
            {"Snapshot", "Save a snapshot of the Output. Value = file name (blank for the default folder)."},
            {"SnapshotInput", "Save a snapshot of the Input. Value = file name (blank for the default folder)."},
            {"AddInput", "Add a new Input. Value = Type|Path (e.g. Video|C:\\Videos\\clip.mp4)."},
            {"RemoveInput", "Remove the Input from the production."},
            {"MoveInput", "Move the Input to a new position in the list. Value = new Input number."},
            {"SetInputName", "Rename the Input. Value = new name."},
            {"PreviewInputNext", "Preview the next Input in the list."},
            {"PreviewInputPrevious", "Preview the previous Input in the list."},
            {"Play", "Play the Input."},
            {"Pause", "Pause the Input."},
            {"PlayPause", "Toggle between playing and pausing the Input."},
            {"Restart", "Restart the Input from the beginning."},
            {"Loop", "Toggle Loop of the Input on or off."},
            {"NextItem", "Go to the next item of a List, Photos or PowerPoint Input."},
            {"PreviousItem", "Go to the previous item of a List, Photos or PowerPoint Input."},
            {"SetPosition", "Set the playback position of the Input. Value = milliseconds."},
            {"SetRate", "Set the playback speed of the Input. Value = 0.05 to 2 (1 = normal)."},
            {"SelectIndex", "Select an item of a List / Photos / Title preset by index (Value, 1 based)."},
            {"SetImage", "Set an image of a Title Input. Value = file path (SelectedName or SelectedIndex picks the field)."},
            {"SetColor", "Set the colour of a Colour Input or a Title field. Value = colour (e.g. #FF0000)."},
            {"SetTextColour", "Set the text colour of a Title field. Value = colour (e.g. #FFFFFF)."},
            {"SetCountdown", "Set the countdown time of a Title field. Value = hh:mm:ss."},
            {"TitleBeginAnimation",
             "Begin a Title animation. Value = TransitionIn, TransitionOut, Page1-Page10, Continuous, DataChange\u2026"},
            {"OpenPreset", "Open a preset. Value = file path."},
            {"SavePreset", "Save the production as a preset. Value = file path."},
            {"LastPreset", "Open the last saved preset."},
            {"SelectPlayList", "Select a PlayList. Value = PlayList name."},
            {"ScriptStart", "Start a script. Value = script name."},
            {"ScriptStartDynamic", "Start the script code given in Value."},
            {"ScriptStop", "Stop a script. Value = script name."},
            {"ScriptStopAll", "Stop every running script."},
            {"ScriptStopDynamic", "Stop the scripts started with ScriptStartDynamic."},
            {"BrowserNavigate", "Navigate a Web Browser Input to a page. Value = URL."},
            {"WaitForCompletion", "Wait until the Input has finished playing (scripts only)."},
            {"StreamingSetURL", "Set the URL of a stream. Value = URL (stream number in Input)."},
            {"StreamingSetKey", "Set the stream key of a stream. Value = key (stream number in Input)."},
            {"OverlayInputAllOff", "Turn every Overlay off."},
            {"GO", "Perform the GO action of the Input."},
        };
        std::map<std::string, QString, std::less<>> out;
        // emplace() keeps the first entry, so a second row with the same name would be ignored
        // without notice. The texts are read as UTF-8 because one of them holds an ellipsis
        // character.
        for (const auto& [name, text] : rows)
            out.emplace(name, QString::fromUtf8(text));
        return out;
    }();
    return table;
}

const std::map<QString, QString>& startStopTargets()
{
    // The keys must cover each target word in the Start/Stop pattern in families(), since the
    // lookup there uses at(), which throws for a missing key. The values are sentence parts
    // without a closing full stop; the caller adds it, after the bracketed hint if there is one.
    static const std::map<QString, QString> targets{
        {"Recording", "Recording"},
        {"Streaming", "Streaming (Value = stream number, blank for all streams)"},
        {"External", "External Output"},
        {"MultiCorder", "the MultiCorder"},
        {"SRTOutput", "SRT Output (Value = output number, blank for all)"},
        {"PlayList", "the selected PlayList"},
        {"VirtualCamera", "the Kavren Video virtual camera (Value = output number)"},
        {"NDIOutput", QString::fromUtf8("every NDI output set in Settings \u25B8 Outputs / NDI / OMT / SRT (Kavren)")},
        {"OMTOutput", QString::fromUtf8("every OMT output set in Settings \u25B8 Outputs / NDI / OMT / SRT (Kavren)")},
    };
    return targets;
}

QString words(const QString& capture) { return prettifyFunctionName(capture); }
// Splits before lowering, because the word breaks are found by capital letters: "ZoomStop" becomes
// "zoom stop", while lowering first would leave "zoomstop".
QString lowerWords(const QString& capture) { return prettifyFunctionName(capture).toLower(); }

using Match = QRegularExpressionMatch;

// Pairs a name pattern with the function that writes its sentence. The function is called only
// with a successful match, so it may read the groups its pattern always fills without testing
// them.
struct Family {
    QRegularExpression pattern;
    std::function<QString(const Match&)> text;
};

// One family: `text` filled with the captures `numbers` in order.
Family captures(const char* pattern, const char* text, std::vector<int> numbers)
{
    return {QRegularExpression(QString::fromLatin1(pattern)), [text = QString::fromUtf8(text), numbers](const Match& m) {
                QString out = text;
                // Each arg() fills the lowest marker still left, so the order of `numbers` decides
                // which capture lands in %1. With {1}, "Stinger2" puts "2" into the text.
                for (int n : numbers)
                    out = out.arg(m.captured(n));
                return out;
            }};
}

// "<Prefix>(\w+)" families whose text takes the rest as lower-case words.
Family rest(const char* pattern, const char* text)
{
    // The pattern must have the wanted words in group 1: "PTZZoomStop" gives "PTZ camera: zoom
    // stop."
    return {QRegularExpression(QString::fromLatin1(pattern)),
            [text = QString::fromUtf8(text)](const Match& m) { return text.arg(lowerWords(m.captured(1))); }};
}

// The name families, tried in this order; the first whole match wins.
const std::vector<Family>& families()
{
    // A new pattern belongs above any broader one that also matches its names, or it is never
    // reached. The broadest ones, for the endings On and Off and the prefix Set, therefore stand
    // at the end.
    static const std::vector<Family> table = [] {
        std::vector<Family> f;
        f.push_back(captures(R"(^Stinger(\d)$)",
                             "Transition the Preview Input (or the specified Input) to the Output using Stinger %1.", {1}));
        f.push_back(captures(R"(^Transition(\d)$)",
                             "Perform Transition %1 (as configured in the main window) with the Preview Input.", {1}));
        // \d takes exactly one digit and the anchors demand the whole name, so
        // "SetTransitionDuration12" fails here and ends at the last Set pattern as "Set transition
        // duration12 (Value)."
        f.push_back(captures(R"(^SetTransitionDuration(\d)$)",
                             "Set the duration of Transition %1 in milliseconds (Value).", {1}));
        f.push_back(captures(R"(^SetTransitionEffect(\d)$)",
                             "Set the effect of Transition %1. Value = effect name (e.g. Fade, Zoom, Wipe).", {1}));
        // Has to precede the general Off pattern, which would turn "OverlayInput1Off" into "Turn
        // overlay input1 off." and lose the remark about the missing transition.
        f.push_back(captures(R"(^OverlayInput(\d)Off$)", "Turn Overlay %1 off immediately (no transition).", {1}));
        f.push_back(captures(R"(^OverlayInput(\d)Last$)", "Toggle the last used Input on Overlay %1.", {1}));
        f.push_back(captures(R"(^OverlayInput(\d)Zoom$)", "Zoom Overlay %1 (Picture in Picture) to full screen and back.",
                             {1}));
        f.push_back(captures(R"(^PreviewOverlayInput(\d)$)", "Toggle the Input on Overlay %1 in the Preview window.", {1}));
        // "Start" comes before "StartStop" in the alternation, but this does no harm: for
        // "StartStopRecording" the first choice leaves "StopRecording", which is no target, so the
        // matcher goes back and takes "StartStop".
        f.push_back({QRegularExpression(
                         R"(^(Start|Stop|StartStop)(Recording|Streaming|External|MultiCorder|SRTOutput|NDIOutput|OMTOutput|PlayList|VirtualCamera)$)"),
                     [](const Match& m) {
                         // Only the double verb needs rewording; "Start" and "Stop" already read
                         // as the first word of the sentence. "StopExternal" becomes "Stop
                         // External Output."
                         const QString verb = m.captured(1) == "StartStop" ? QStringLiteral("Start or stop") : m.captured(1);
                         return QStringLiteral("%1 %2.").arg(verb, startStopTargets().at(m.captured(2)));
                     }});
        // The ending is optional, and hasCaptured(2) tells whether it was there. "Effect2" gives
        // the toggle text and "Effect2Off" gives "Turn Effect 2 of the Input off."
        f.push_back({QRegularExpression(R"(^Effect(\d)(On|Off)?$)"), [](const Match& m) {
                         if (!m.hasCaptured(2))
                             return QStringLiteral("Toggle Effect %1 of the Input on or off.").arg(m.captured(1));
                         return QStringLiteral("Turn Effect %1 of the Input %2.").arg(m.captured(1), m.captured(2).toLower());
                     }});
        f.push_back(captures(R"(^SetEffect(\d)Strength$)", "Set the strength of Effect %1 of the Input. Value = 0 to 1.", {1}));
        f.push_back(captures(R"(^SetDynamicInput(\d)$)", "Set Dynamic Input %1. Value = Input number, name or key.", {1}));
        f.push_back(captures(R"(^SetDynamicValue(\d)$)", "Set Dynamic Value %1 (Value).", {1}));
        // The optional "Fade" changes what Value holds: a single level for "SetBusAVolume", but a
        // volume and a time for "SetBusAVolumeFade".
        f.push_back({QRegularExpression(R"(^SetBus([A-G])Volume(Fade)?$)"), [](const Match& m) {
                         if (!m.hasCaptured(2))
                             return QStringLiteral("Set the volume of Bus %1 0-100 (Value).").arg(m.captured(1));
                         return QStringLiteral("Fade the volume of Bus %1. Value = volume,milliseconds.").arg(m.captured(1));
                     }});
        f.push_back({QRegularExpression(R"(^SetVolumeBusMixer([A-GM])?$)"), [](const Match& m) {
                         // captured() returns an empty string for a group that took no part, so
                         // isEmpty() covers the name without a letter. M stands apart from A to G
                         // because it means the Master, not a bus.
                         const QString letter = m.captured(1);
                         const QString target = letter.isEmpty() ? QStringLiteral("a Bus")
                                                : letter == "M"  ? QStringLiteral("the Master")
                                                                 : QStringLiteral("Bus ") + letter;
                         return QStringLiteral("Set the Input send level to %1 0-100 (Value).").arg(target);
                     }});
        // \d+ accepts channels of more than one digit: "SetVolumeChannelMixer12" speaks of
        // "channel 12", and the name without a number of "a channel".
        f.push_back({QRegularExpression(R"(^SetVolumeChannelMixer(\d+)?$)"), [](const Match& m) {
                         const QString target = m.hasCaptured(1) ? QStringLiteral("channel ") + m.captured(1)
                                                                 : QStringLiteral("a channel");
                         return QStringLiteral("Set the volume of %1 of the Input channel mixer 0-100 (Value).").arg(target);
                     }});
        // Cannot take a mixer name, since it demands the end of the name right after the 1 or 2.
        f.push_back(captures(R"(^SetVolumeChannel([12])$)",
                             "Set the volume of audio channel %1 of the Input 0-100 (Value).", {1}));
        f.push_back(captures(R"(^SetGainChannel([12])$)",
                             "Set the gain of audio channel %1 of the Input in dB 0-24 (Value).", {1}));
        // The digits are the layer and the remainder is the property, and the text names them in
        // the opposite order, which is why capture 2 is passed first. "SetLayer10PanX" gives "Set
        // Pan X of Layer 10 of the Input (Value)."
        f.push_back({QRegularExpression(R"(^SetLayer(\d+)(\w+)$)"), [](const Match& m) {
                         return QStringLiteral("Set %1 of Layer %2 of the Input (Value).").arg(words(m.captured(2)), m.captured(1));
                     }});
        // Uses words() and not lowerWords(), so capitals survive: "SetCCGainR" gives "Colour
        // Correction: set Gain R of the Input (Value)."
        f.push_back({QRegularExpression(R"(^SetCC(\w+)$)"), [](const Match& m) {
                         return QStringLiteral("Colour Correction: set %1 of the Input (Value).").arg(words(m.captured(1)));
                     }});
        // Must stand before the general Replay pattern, which would make "ReplayACamera2" read
        // "Instant Replay: a camera2." Here it becomes "switch channel A to Camera 2", and without
        // a letter the text speaks of the selected channel.
        f.push_back({QRegularExpression(R"(^Replay([A-D]?)Camera(\d)$)"), [](const Match& m) {
                         const QString channel = m.captured(1).isEmpty() ? QStringLiteral("the selected channel")
                                                                         : QStringLiteral("channel ") + m.captured(1);
                         return QStringLiteral("Instant Replay: switch %1 to Camera %2.").arg(channel, m.captured(2));
                     }});
        // From here on the prefix decides the text. These patterns come before the On and Off
        // endings, so a Replay or List name that ends in "Off" is still described under its own
        // heading.
        f.push_back(rest(R"(^Replay(\w+)$)", "Instant Replay: %1."));
        f.push_back(rest(R"(^PTZ(\w+)$)", "PTZ camera: %1."));
        f.push_back(rest(R"(^DataSource(\w+)$)", "Data Source: %1. Value = Data Source name,Table name."));
        f.push_back(rest(R"(^Browser(\w+)$)", "Web Browser Input: %1."));
        // Both prefixes share one pattern, and the prefix is printed as captured to keep its
        // capitals; only the words after it are lowered.
        f.push_back({QRegularExpression(R"(^(NDI|OMT)(\w+)$)"), [](const Match& m) {
                         return QStringLiteral("%1 Input: %2.").arg(m.captured(1), lowerWords(m.captured(2)));
                     }});
        f.push_back(rest(R"(^VideoCall(\w+)$)", "Video Call Input: %1."));
        f.push_back(rest(R"(^List(\w+)$)", "List Input: %1."));
        // Comes before the two single endings because the Off pattern also matches such names:
        // "LoopOnOff" would otherwise read "Turn loop on off."
        f.push_back(rest(R"(^(\w+?)OnOff$)", "Toggle %1 on or off."));
        // Matching respects case, so a name that ends in "Transition" is not mistaken for one that
        // ends in "On".
        f.push_back(rest(R"(^(\w+?)On$)", "Turn %1 on."));
        f.push_back(rest(R"(^(\w+?)Off$)", "Turn %1 off."));
        // Catches the Set names that none of the patterns above took: "SetZoom" gives "Set zoom
        // (Value)."
        f.push_back(rest(R"(^Set(\w+)$)", "Set %1 (Value)."));
        return f;
    }();
    return table;
}

}  // namespace

// functionReferenceText() compares whole names with this list, so an effect missing here gets no
// transition sentence from it. The spelling also decides the text shown, as "CrossZoom" is printed
// as "Cross Zoom". The list is static, so callers may keep the reference.
const std::vector<std::string>& transitionNames()
{
    static const std::vector<std::string> names{
        "Fade",         "Zoom",          "Wipe",         "Slide",         "Fly",
        "CrossZoom",    "FlyRotate",     "Cube",         "CubeZoom",      "VerticalWipe",
        "VerticalSlide", "Merge",        "WipeReverse",  "SlideReverse",  "VerticalWipeReverse",
        "VerticalSlideReverse", "BarnDoor", "RollerDoor", "AlphaFade"};
    return names;
}

QString prettifyFunctionName(const QString& text)
{
    // Breaks where a small letter or a digit meets a capital. There is no break before a digit, so
    // "Input1Off" becomes "Input1 Off".
    static const QRegularExpression lowerThenUpper(QStringLiteral("([a-z0-9])([A-Z])"));
    // Breaks a run of capitals before its last letter when a small letter follows, as that capital
    // starts the next word.
    static const QRegularExpression capitalRun(QStringLiteral("([A-Z]+)([A-Z][a-z])"));
    QString out = text;
    // The two passes complete each other: "PTZMoveUp" becomes "PTZMove Up" in the first and "PTZ
    // Move Up" in the second. Capitals at the end stay together, so "StreamingSetURL" gives
    // "Streaming Set URL".
    out.replace(lowerThenUpper, QStringLiteral("\\1 \\2"));
    out.replace(capitalRun, QStringLiteral("\\1 \\2"));
    return out;
}

QString functionReferenceText(std::string_view name)
{
    // Without this an empty name would reach the last line and come out as a lone full stop.
    if (name.empty())
        return {};
    // An entry without a description does not end the search; the name then goes on to the later
    // sources. A description found here wins over the texts written in the tables above.
    for (const FunctionInfo& info : functionCatalog())
        if (info.name == name && !info.description.empty())
            return QString::fromStdString(info.description);
    if (const std::string builtIn = functionDescription(name); !builtIn.empty())
        return QString::fromStdString(builtIn);
    // The table is asked before the patterns, so a function that needs special wording gets a row
    // there, even when a pattern would match its name.
    const auto& table = functionReferenceTable();
    if (const auto row = table.find(name); row != table.end())
        return row->second;
    // The length is passed along because a string_view need not end in a null character.
    const QString text = QString::fromUtf8(name.data(), qsizetype(name.size()));
    const auto& effects = transitionNames();
    if (std::find(effects.begin(), effects.end(), name) != effects.end())
        return prettifyFunctionName(text) +
               QStringLiteral(" transition from the Preview Input (or the specified Input) to the Output. Duration in "
                              "milliseconds.");
    for (const Family& family : families())
        if (const Match m = family.pattern.match(text); m.hasMatch())
            return family.text(m);
    // The last resort repeats the name as words: "FadeToBlack", if no source above knew it, gives
    // "Fade To Black."
    return prettifyFunctionName(text) + QLatin1Char('.');
}

}  // namespace kvn
