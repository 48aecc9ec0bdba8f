// How the Audio Visualizer plugs in: its schema and lists, the source
// choices, the new input's title, its two functions and its registration.
#include "app/engine_host.h"
#include "app/input_pages.h"
#include "app/input_settings_tabs.h"
#include "app/module_context.h"
#include "model/api_error.h"
#include "model/audio_bus_id.h"
#include "model/function_call.h"
#include "model/input_state.h"
#include "model/store.h"
#include "sources/generated/gen_pages.h"
#include "sources/generated/kind_registration.h"
#include "sources/generated/visualizer.h"
#include "sources/generated/visualizer_source.h"
#include "sources/input_menu_registry.h"
#include "sources/source_registry.h"

#include <nlohmann/json.hpp>

namespace kvn::gen {
namespace {

const std::string kVizType = "AudioVisualizer";
// The settings tab's title, which the menu action also passes to openInputSettings to pick that
// tab.
const QString kVizTab = QStringLiteral("Visualizer");

bool isVisualizer(const InputState& input) { return input.type == kVizType; }

// A `visibleIf` over the style: shown when the style is (or is not) one of `names`.
std::function<bool(const Params&)> styleIs(QStringList names, bool among)
{
    // A missing style counts as "Spectrum Bars", the schema's default. With `among` false the test
    // turns round: for {"Oscilloscope"}, "VU Meters" is not in the list, so the field is shown.
    return [names = std::move(names), among](const Params& params) {
        return names.contains(QString::fromStdString(paramText(params, "style", "Spectrum Bars"))) == among;
    };
}

// The master's tap for an empty text or "master"; bus X's tap for "x",
// "bus x", "BUSX" (spaces anywhere); else empty.
std::string mixNamed(const std::string& value)
{
    const QString trimmed = QString::fromStdString(value).trimmed();
    if (trimmed.isEmpty() || trimmed.compare(QStringLiteral("Master"), Qt::CaseInsensitive) == 0)
        return AudioBusId::Master.tapName();
    // With spaces gone, one character is read as a bus letter and a longer text as a tap name: "b"
    // takes the first way, "bus b" becomes "busb" and takes the second.
    const std::string squeezed = QString(trimmed).remove(QLatin1Char(' ')).toStdString();
    const std::optional<AudioBusId> bus = squeezed.size() == 1 ? AudioBusId::fromLetterAnyCase(squeezed[0])
                                                               : AudioBusId::fromTapNameAnyCase(squeezed);
    // The master is accepted by the test above alone. If the bus lookup gives it, the result is
    // empty and sourceFor goes on to look for an input.
    return bus && !bus->isMaster() ? bus->tapName() : std::string();
}

// Turns what the user typed into the text stored as "source". Mixes come before inputs, so a value
// that names a bus does not reach the input lookup. A value that fits neither throws, as does the
// visualizer's own key.
std::string sourceFor(EngineHost& host, const std::string& selfKey, const std::string& value)
{
    if (std::string mix = mixNamed(value); !mix.empty())
        return mix;
    const InputState* input = host.resolveInput(value, false);
    if (!input)
        throw ApiError("Unknown audio source: " + value + " (Master, A-G or an input)");
    if (input->key == selfKey)
        throw ApiError("An Audio Visualizer cannot show itself");
    // Stores the input's key, not the number or name that was typed. vizTitle relies on the "ch:"
    // prefix and cuts those three characters off to find the input again.
    return "ch:" + input->key;
}

// Returns the spelling from vizStyles, not the typed one, because the analyser and the form
// conditions compare style names exactly. The first pass ignores case and outer spaces; the second
// also ignores inner spaces, so "vumeters" gives "VU Meters".
std::string styleFor(const std::string& value)
{
    const QString wanted = QString::fromStdString(value).trimmed();
    for (const QString& style : vizStyles()) {
        if (style.compare(wanted, Qt::CaseInsensitive) == 0)
            return style.toStdString();
    }
    // Takes the text by value because remove() changes the string in place; the list entry and
    // `wanted` stay whole for the comparison.
    const auto squeezed = [](QString text) { return text.remove(QLatin1Char(' ')); };
    for (const QString& style : vizStyles()) {
        if (squeezed(style).compare(squeezed(wanted), Qt::CaseInsensitive) == 0)
            return style.toStdString();
    }
    throw ApiError("Unknown style: " + value + " (" + vizStyles().join(QStringLiteral(", ")).toStdString() + ")");
}

// One function of this input kind: how it is named and explained, the parameter it writes, and how
// its Value becomes the text to store.
struct VizFunction {
    const char* name;
    const char* help;
    const char* key;
    // Returns the value to store under `key` or throws ApiError. It is a plain function pointer,
    // so a lambda used here cannot capture anything.
    std::string (*resolve)(EngineHost& host, const std::string& selfKey, const std::string& value);
    FunctionParams params = {FunctionParam::Input, FunctionParam::Value};
};

const VizFunction kVizFunctions[] = {
    {"AudioVisualizerSource", "Audio Visualizer source: Value = Master, A-G (Bus) or an input number / name.", "source",
     sourceFor},
    {"AudioVisualizerStyle",
     "Audio Visualizer style: Value = Spectrum Bars, Mirrored Bars, Line Spectrum, Oscilloscope, Circular Spectrum, "
     "VU Meters or Spectrogram.",
     "style", [](EngineHost&, const std::string&, const std::string& value) { return styleFor(value); }},
};

}  // namespace

// These texts are stored in the parameters and compared as literals in the form conditions, the
// analyser and the idle rule. Renaming one means changing those places too, and already stored
// values would no longer match.
const QStringList& vizStyles()
{
    static const QStringList styles{QStringLiteral("Spectrum Bars"),     QStringLiteral("Mirrored Bars"),
                                    QStringLiteral("Line Spectrum"),     QStringLiteral("Oscilloscope"),
                                    QStringLiteral("Circular Spectrum"), QStringLiteral("VU Meters"),
                                    QStringLiteral("Spectrogram")};
    return styles;
}

// For the spectrum, the analyser picks out "Left" and "Right" alone; "Mix" and "Stereo" both use
// the average of the two sides.
const QStringList& vizChannels()
{
    static const QStringList channels{QStringLiteral("Mix"), QStringLiteral("Left"), QStringLiteral("Right"),
                                      QStringLiteral("Stereo")};
    return channels;
}

// Built once on first use and then shared by reference. A `visibleIf` is set through made.back(),
// so it must follow its own field directly; a field inserted between the two would take over the
// condition.
const Schema& vizSchema()
{
    static const Schema schema = [] {
        const QString viz = QStringLiteral("Visualizer");
        const QString response = QStringLiteral("Response");
        const QString look = QStringLiteral("Look");
        const QString area = QStringLiteral("Area");
        // Holds for the styles that draw frequency bands, which is every style but the
        // oscilloscope and the VU meters.
        const auto bandStyles = styleIs({QStringLiteral("Oscilloscope"), QStringLiteral("VU Meters")}, false);
        Schema made;
        // The choices are empty because they depend on the show; vizForm fills them in from the
        // store.
        made.push_back(field("source", QStringLiteral("Audio source"), QStringList(), QStringLiteral("Master"), viz));
        made.push_back(field("style", QStringLiteral("Style"), vizStyles(), QStringLiteral("Spectrum Bars"), viz));
        made.push_back(field("channel", QStringLiteral("Channel"), vizChannels(), QStringLiteral("Mix"), viz));
        // The limits 4 and 256 are the ones settingsOf clamps to, so a change here needs the same
        // change there.
        made.push_back(field("bars", QStringLiteral("Bars"), 64, 4, 256, 1, 0, QString(), viz));
        made.back().visibleIf = bandStyles;
        made.push_back(field("log", QStringLiteral("Logarithmic frequency scale"), true, viz));
        made.back().visibleIf = bandStyles;
        made.push_back(field("minFreq", QStringLiteral("Lowest frequency"), 30, 10, 2000, 10, 0, QStringLiteral(" Hz"), viz));
        made.back().visibleIf = bandStyles;
        // The two frequency ranges overlap. If the highest is set below twice the lowest, the
        // analyser raises it: 2000 Hz and 1000 Hz are analysed as 2000 to 4000 Hz.
        made.push_back(
            field("maxFreq", QStringLiteral("Highest frequency"), 16000, 1000, 24000, 500, 0, QStringLiteral(" Hz"), viz));
        made.back().visibleIf = bandStyles;
        // The maximum stays below 1 because the analyser uses this as a decay factor; at 1 a bar
        // would never fall.
        made.push_back(field("smoothing", QStringLiteral("Smoothing"), 0.6, 0, 0.95, 0.05, 2, response));
        made.push_back(field("gain", QStringLiteral("Sensitivity"), 0, -20, 40, 1, 0, response));
        made.push_back(field("range", QStringLiteral("Range (dB)"), 60, 30, 100, 5, 0, response));
        made.back().visibleIf = styleIs({QStringLiteral("Oscilloscope")}, false);
        made.push_back(field("peaks", QStringLiteral("Peak hold"), true, response));
        made.back().visibleIf = styleIs({QStringLiteral("Oscilloscope"), QStringLiteral("Spectrogram")}, false);
        made.push_back(field("colour1", QStringLiteral("Colour"), QStringLiteral("#00E5FF"), look));
        made.push_back(field("colour2", QStringLiteral("Gradient to"), QStringLiteral("#7C4DFF"), look));
        made.push_back(field("gradient", QStringLiteral("Gradient"), true, look));
        made.push_back(field("peakColour", QStringLiteral("Peak colour"), QStringLiteral("#FFFFFF"), look));
        // Depends on the "peaks" switch and not on the style; a missing value counts as on, like
        // that field's default.
        made.back().visibleIf = [](const Params& params) { return paramBool(params, "peaks", true); };
        // Transparent by default. In the spectrogram, quiet cells then fade out through their
        // alpha instead of being mixed with a background colour.
        made.push_back(field("background", QStringLiteral("Background"), QStringLiteral("#00000000"), look));
        made.push_back(field("gap", QStringLiteral("Bar gap"), 0.25, 0, 0.8, 0.05, 2, look));
        made.back().visibleIf = styleIs(
            {QStringLiteral("Spectrum Bars"), QStringLiteral("Mirrored Bars"), QStringLiteral("Circular Spectrum")}, true);
        made.push_back(field("rounded", QStringLiteral("Rounded bars"), true, look));
        made.back().visibleIf = styleIs({QStringLiteral("Spectrum Bars"), QStringLiteral("Mirrored Bars"),
                                         QStringLiteral("Circular Spectrum"), QStringLiteral("VU Meters")},
                                        true);
        made.push_back(field("lineWidth", QStringLiteral("Line width"), 4, 1, 20, 1, 0, QStringLiteral(" px"), look));
        made.back().visibleIf = styleIs({QStringLiteral("Line Spectrum"), QStringLiteral("Oscilloscope")}, true);
        made.emplace_back(FieldKind::Image, "image", QStringLiteral("Centre image"), JsonValue(Json("")), look);
        made.back().placeholder = QStringLiteral("logo inside the circle");
        made.back().visibleIf = styleIs({QStringLiteral("Circular Spectrum")}, true);
        // The default area is centred in the 1920 x 1080 design space: 160 + 1600 + 160 across and
        // 290 + 500 + 290 down. Negative positions let it run off the left and top edges.
        made.push_back(field("x", QStringLiteral("Left"), 160, -1920, 1920, 10, 0, QStringLiteral(" px"), area));
        made.push_back(field("y", QStringLiteral("Top"), 290, -1080, 1080, 10, 0, QStringLiteral(" px"), area));
        made.push_back(field("w", QStringLiteral("Width"), 1600, 16, 3840, 10, 0, QStringLiteral(" px"), area));
        made.push_back(field("h", QStringLiteral("Height"), 500, 16, 2160, 10, 0, QStringLiteral(" px"), area));
        return made;
    }();
    return schema;
}

// Each choice pairs the text shown with the value stored: a bus appears by its display name but is
// saved by its tap name.
std::vector<std::pair<QString, std::string>> vizSources(const Store& store)
{
    std::vector<std::pair<QString, std::string>> choices{{QStringLiteral("Master"), "Master"}};
    for (const AudioBusId bus : kAudioBuses)
        choices.emplace_back(QString::fromStdString(bus.displayName()), bus.tapName());
    appendSoundInputs(store, choices);
    return choices;
}

std::string vizTitle(const Store& store, const Json& rawValues)
{
    const Params values = parseParams(vizSchema(), rawValues);
    const std::string source = paramText(values, "source", "Master");
    std::string shown = source;
    // An input source is looked up by its key so that its present title is shown. If the input is
    // no longer in the store, the plain word "Input" stands in. A source that is neither an input
    // nor a known tap name is shown as stored.
    if (source.starts_with("ch:")) {
        const InputState* input = store.inputByKey(source.substr(3));
        shown = input ? input->title : "Input";
    } else if (const std::optional<AudioBusId> bus = AudioBusId::fromTapName(source)) {
        shown = bus->displayName();
    }
    return paramText(values, "style", "Spectrum Bars") + " - " + shown;
}

namespace {
// Runs one row of kVizFunctions. The target is checked and the value resolved before anything is
// written, so an exception from either leaves the parameters as they were.
void runVisualizerFunction(EngineHost& host, const VizFunction& function, const FunctionCall& call)
{
    // The key is copied into a string of its own, so it does not hang on the input's data while
    // the parameters are being patched.
    const std::string key = functionTarget(host, call, kVizType, "Input is not an Audio Visualizer").key;
    const std::string value = function.resolve(host, key, call.param("Value"));
    // The patch holds a single key, taken from the table row.
    patchParams(host.store(), key, Json{{function.key, value}}, true);
}
}  // namespace

std::vector<FunctionRegistration> visualizerFunctions(EngineHost& host)
{
    return kindFunctions(host, kVizFunctions, &runVisualizerFunction);
}

Schema vizForm(const Store& store)
{
    // The choices come from a callback that holds `store` by reference, so the store must outlive
    // the returned schema.
    return withChoices(vizSchema(), "source", [&store] { return vizSources(store); });
}

// Each part is added if its registry is there. The source kind and the menu entry do not need an
// engine host; the Add Input page and the settings tab do, because they read the store.
void registerVisualizer(const ModuleContext& context)
{
    EngineHost* host = context.engineHost;
    if (context.sources) {
        // The lambda keeps the plain `host` pointer, which may be null; VisualizerSource then runs
        // without taps. A non-null host must outlive the sources made here.
        context.sources->add(kVizType, [host](const InputState& input) -> std::unique_ptr<Source> {
            return std::make_unique<VisualizerSource>(input, host);
        });
    }
    if (host) {
        // The page and title callbacks keep this reference and run later, so the store must live
        // as long as the registered page.
        Store& store = host->store();
        context.inputPages.add(
            {.title = QStringLiteral("Audio Visualizer"),
             .icon = QStringLiteral("stats"),
             .page = [&store](InputPageMaker& result) {
                 return inputPage(QStringLiteral("Spectrum, waveform and meters of Master, a Bus or any input. The "
                                                 "preview plays a demo signal; the input follows the selected source."),
                                  vizForm(store), vizPreview, true, kVizType,
                                  [&store](const Json& values) { return vizTitle(store, values); }, result, {});
             },
             .inAddMenu = false,
             .after = {}});
    }
    if (context.inputSettingsTabs && host) {
        Store& store = host->store();
        context.inputSettingsTabs->add(
            {.title = kVizTab, .appliesTo = isVisualizer, .build = [&store](const std::string& key) {
                 return settingsTab(store, key, vizForm(store), {});
             }});
    }
    if (context.inputMenus) {
        context.inputMenus->add({.title = QStringLiteral("Audio Visualizer Settings..."),
                                 .appliesTo = isVisualizer,
                                 .action = [](const std::string& key) { openInputSettings(key, kVizTab); },
                                 .buildMenu = {}});
    }
    addGeneratorFunctions(context, &visualizerFunctions);
}

}  // namespace kvn::gen
