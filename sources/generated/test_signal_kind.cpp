// How the Test Signal kind plugs in: its factory, Add Input page, settings
// tab, menu items and named functions, and the store reaction that keeps
// each input's sound flag in step with its tone.
#include "app/engine_host.h"
#include "app/input_pages.h"
#include "app/input_settings_tabs.h"
#include "app/module_context.h"
#include "model/api_error.h"
#include "model/function_call.h"
#include "model/input_state.h"
#include "model/store.h"
#include "sources/generated/gen_pages.h"
#include "sources/generated/kind_registration.h"
#include "sources/generated/test_signal.h"
#include "sources/input_menu_registry.h"
#include "sources/source_registry.h"

#include <nlohmann/json.hpp>

#include <QDebug>
#include <QObject>

namespace kvn::gen {
namespace {

// Turns named commands and menu choices into parameter patches for one kind of input. A row of
// kFunctions supplies a step; runTestSignalFunction finds the input, hands the step its parsed
// parameters and the Value, and writes the returned patch to the store. Steps change nothing
// themselves, so a Value that matches no choice throws before the store is touched. Store changes
// lead to syncAudioFlags, which patches the sound flags that no longer agree with the parameters.
// registerTestSignals ties this together and allows for a context without a host.
const std::string kTestSignalType = "TestSignal";
const QString kTabTitle = QStringLiteral("Test Signal");

// Lower-casing comes first, so one letter range is enough. Spaces, brackets, signs and accented
// letters are dropped: "HD Bars (RP 219)" becomes "hdbarsrp219" and "-18" becomes "18".
QString normalisedChoice(const QString& text)
{
    QString kept;
    for (const QChar c : text.toLower()) {
        if ((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            kept.append(c);
    }
    return kept;
}

// Keys must already have the form normalisedChoice returns, because the lookup uses that form; a
// key with a capital or a space would never match. Values must be exact entries of testPatterns(),
// since resolveChoice returns them without checking the list.
const ChoiceAliases& patternAliases()
{
    static const ChoiceAliases aliases{
        {"bars", "SMPTE Bars"},     {"smpte", "SMPTE Bars"},       {"hd", "HD Bars (RP 219)"},
        {"rp219", "HD Bars (RP 219)"}, {"ebu", "EBU Bars 100%"},   {"ebu100", "EBU Bars 100%"},
        {"ebu75", "EBU Bars 75%"},  {"ramp", "Grey Ramp"},         {"greysteps", "Grey Ramp"},
        {"zone", "Zone Plate"},     {"grid", "Crosshatch"},        {"checker", "Checkerboard"},
        {"box", "Moving Box"},      {"scroll", "Scrolling Bars"},  {"sync", "AV Sync"},
        {"avsync", "AV Sync"},      {"solid", "Solid Colour"},     {"colour", "Solid Colour"},
        {"color", "Solid Colour"},  {"solidcolor", "Solid Colour"}, {"colorramps", "Colour Ramps"}};
    return aliases;
}

const ChoiceAliases& toneAliases()
{
    // The minus sign is lost in normalising, so "-20" arrives as "20" and finds its tone here. A
    // prefix search would miss it, because both level entries begin with "1khz".
    static const ChoiceAliases aliases{
        {"off", "None"},           {"0", "None"},
        {"1khz", "1 kHz -18 dBFS"}, {"tone", "1 kHz -18 dBFS"}, {"18", "1 kHz -18 dBFS"}, {"1khz18", "1 kHz -18 dBFS"},
        {"20", "1 kHz -20 dBFS"},  {"1khz20", "1 kHz -20 dBFS"},
        {"lr", "L/R Ident"},       {"ident", "L/R Ident"},
        {"pink", "Pink Noise"},    {"noise", "Pink Noise"},
        {"sweep", "Sweep"}};
    return aliases;
}

// One function's effect on the input's parameters; throws kvn::ApiError.
using TestSignalStep = Json (*)(const Params& params, const std::string& value);

Json setPattern(const Params&, const std::string& value)
{
    const QString pattern = resolveChoice(value, testPatterns(), patternAliases());
    // A Value without letters or digits also ends here, so a blank one is refused and the pattern
    // stays as it was.
    if (pattern.isEmpty())
        throw ApiError("Unknown pattern: " + value + " (" + testPatterns().join(QStringLiteral(", ")).toStdString() +
                       ")");
    return Json{{"pattern", pattern.toStdString()}};
}

Json setTone(const Params&, const std::string& value)
{
    const QString tone = resolveChoice(value, testTones(), toneAliases());
    if (tone.isEmpty())
        throw ApiError("Unknown tone: " + value + " (" + testTones().join(QStringLiteral(", ")).toStdString() + ")");
    return Json{{"tone", tone.toStdString()}};
}

Json stepPattern(const Params& params, int direction)
{
    const int n = int(testPatterns().size());
    // indexOf gives -1 for a pattern that is not in the list; max turns that into 0, so stepping
    // starts from the first entry.
    const int current = std::max(int(testPatterns().indexOf(QString::fromStdString(paramText(params, "pattern", "")))), 0);
    // The remainder of a negative number is negative in C++, hence the added n and the second
    // remainder. With 14 patterns, one back from 0 gives (14 - 1) % 14 = 13, and one on from 13
    // gives (14 + 0) % 14 = 0.
    const int next = (n + (current + direction) % n) % n;
    return Json{{"pattern", testPatterns()[next].toStdString()}};
}

Json nextPattern(const Params& params, const std::string&) { return stepPattern(params, 1); }
Json previousPattern(const Params& params, const std::string&) { return stepPattern(params, -1); }
// The text is stored as given, with no lookup; an empty Value clears the ident.
Json setIdent(const Params&, const std::string& value) { return Json{{"ident", value}}; }

struct TestSignalFunction {
    const char* name;
    const char* help;
    TestSignalStep step;
    // Rows that leave this out take an input and a Value. Rows are filled by position, so the
    // order of these fields matters.
    FunctionParams params = {FunctionParam::Input, FunctionParam::Value};
};

constexpr FunctionParams kOnTheInput{FunctionParam::Input};

const TestSignalFunction kFunctions[] = {
    {"TestSignalPattern",
     "Test Signal pattern: Value = SMPTE Bars, HD Bars (RP 219), EBU Bars 100%, EBU Bars 75%, PLUGE, Grey Ramp, "
     "Colour Ramps, Zone Plate, Crosshatch, Checkerboard, Moving Box, Scrolling Bars, AV Sync or Solid Colour.",
     setPattern},
    {"TestSignalTone", "Test Signal tone: Value = None, 1 kHz -18 dBFS, 1 kHz -20 dBFS, L/R Ident, Pink Noise or Sweep.",
     setTone},
    {"TestSignalNextPattern", "Next Test Signal pattern.", nextPattern, kOnTheInput},
    {"TestSignalPreviousPattern", "Previous Test Signal pattern.", previousPattern, kOnTheInput},
    {"TestSignalIdent", "Test Signal ident text: Value = text.", setIdent},
};

// The context menu's function entries: title, function, Value.
struct MenuFunction {
    const char* title;
    // Has to equal a name in kFunctions.
    const char* function;
    const char* value;
};
const MenuFunction kMenuFunctions[] = {
    {"Test Signal: Next Pattern", "TestSignalNextPattern", ""},
    {"Test Signal: Previous Pattern", "TestSignalPreviousPattern", ""},
    {"Test Signal: Tone 1 kHz -18 dBFS", "TestSignalTone", "1 kHz -18 dBFS"},
    {"Test Signal: Tone Off", "TestSignalTone", "None"},
};

bool isTestSignal(const InputState& input) { return input.type == kTestSignalType; }

}  // namespace

QString resolveChoice(const std::string& value, const QStringList& list, const ChoiceAliases& aliases)
{
    const QString wanted = normalisedChoice(QString::fromStdString(value));
    for (const QString& entry : list) {
        if (normalisedChoice(entry) == wanted)
            return entry;
    }
    // Aliases go before prefixes, so "colour" gives Solid Colour although Colour Ramps begins with
    // it. A plain "c" has no alias and falls through to Colour Ramps, the first listed entry that
    // fits.
    if (const auto alias = aliases.find(wanted); alias != aliases.end())
        return alias.value();
    // Every string starts with the empty string, so without this test a blank value would select
    // the first entry.
    if (!wanted.isEmpty()) {
        for (const QString& entry : list) {
            if (normalisedChoice(entry).startsWith(wanted))
                return entry;
        }
    }
    return {};
}

namespace {
void runTestSignalFunction(EngineHost& host, const TestSignalFunction& function, const FunctionCall& call)
{
    const InputState& input = functionTarget(host, call, kTestSignalType, "Input is not a Test Signal");
    // Copied before the patch, so that the write does not depend on a reference to an input while
    // the store is being changed.
    const std::string key = input.key;
    const Json patch = function.step(parseParams(tsSchema(), paramsOf(input)), call.param("Value"));
    patchParams(host.store(), key, patch, true);
}
}  // namespace

std::vector<FunctionRegistration> testSignalFunctions(EngineHost& host)
{
    return kindFunctions(host, kFunctions, &runTestSignalFunction);
}

// Works in two passes: a read-only one that collects the inputs whose flag is wrong, then a single
// patch for all of them.
void syncAudioFlags(EngineHost& host)
{
    Store& store = host.store();
    std::vector<std::string> keys;
    for (const InputState& input : store.state.inputs) {
        if (isTestSignal(input) && input.hasAudio != hasSound(parseParams(tsSchema(), paramsOf(input))))
            keys.push_back(input.key);
    }
    // This runs on Store::changed, so the early return is what lets it settle: if the patch below
    // signals a change again, the next pass finds the flags equal and stops here.
    if (keys.empty())
        return;
    store.patch(
        [&keys](ProductionState& state) {
            for (InputState& input : state.inputs) {
                if (std::find(keys.begin(), keys.end(), input.key) != keys.end())
                    input.hasAudio = hasSound(parseParams(tsSchema(), paramsOf(input)));
            }
        },
        false);
    // Comes after the patch so that the mix is configured with the new flags in the store.
    host.applyMixConfig();
}

void registerTestSignals(const ModuleContext& context)
{
    EngineHost* host = context.engineHost;
    if (context.sources) {
        // The host pointer is captured as it is and may be null; TestSignalSource::selectIndex
        // checks for that.
        context.sources->add(kTestSignalType, [host](const InputState& input) -> std::unique_ptr<Source> {
            return std::make_unique<TestSignalSource>(input, host);
        });
    }
    context.inputPages.add(
        {.title = QStringLiteral("Test Signals"),
         .icon = QStringLiteral("bars"),
         .page = [](InputPageMaker& result) {
             return inputPage(QStringLiteral("Line-up patterns and tones. AV Sync flashes white and beeps 1 kHz on "
                                             "frame 00 of every second (the tone selection is ignored while it runs)."),
                              tsSchema(), previewTestSignal, true, kTestSignalType, testSignalTitle, result, {});
         },
         .inAddMenu = true,
         .after = {}});
    if (context.inputSettingsTabs && host) {
        Store& store = host->store();
        // The build callback keeps a reference to the host's store, so the store must outlive the
        // registered tab.
        context.inputSettingsTabs->add(
            {.title = kTabTitle, .appliesTo = isTestSignal, .build = [&store](const std::string& key) {
                 return settingsTab(store, key, tsSchema(), {});
             }});
    }
    for (const MenuFunction& entry : kMenuFunctions)
        addFunctionMenuItem(context, QString::fromLatin1(entry.title), isTestSignal, entry.function, entry.value);
    addSettingsMenuItem(context, kTabTitle, isTestSignal);
    addGeneratorFunctions(context, &testSignalFunctions);
    if (!host)
        return;
    // The context object bounds the connection: Qt drops it when that object is destroyed, so the
    // captured host pointer is not used after that.
    QObject::connect(&host->store(), &Store::changed, host->context(), [host] { syncAudioFlags(*host); });
}

}  // namespace kvn::gen
