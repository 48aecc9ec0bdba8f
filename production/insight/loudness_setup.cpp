// The loudness half of the insight module's start-up: the "Loudness"
// functions and the two diagnostic ones, the web route, the dialogs, the
// window entry and the status tile, and the process service's start and stop.
#include "app/module_context.h"
#include "app/module_registry.h"
#include "app/status_widgets.h"
#include "app/window_list.h"
#include "audio/loudness_self_test.h"
#include "engine/function_context.h"
#include "model/api_error.h"
#include "model/function_call.h"
#include "model/function_registry.h"
#include "model/store.h"
#include "production/insight/loudness.h"
#include "production/insight/loudness_config.h"
#include "production/insight/loudness_service.h"
#include "production/insight/loudness_status.h"

#include <QCoreApplication>

#include <clocale>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <optional>
#include <sstream>
#include <system_error>

namespace kvn::insight {

namespace {

using enum FunctionParam;

const char* const kLoudnessGroup = "Loudness";

// Removes spaces only; tabs and other white space stay.
std::string withoutBlanks(std::string text)
{
    std::erase(text, ' ');
    return text;
}

// The sizes are compared first because this form of std::equal reads as many characters from `b`
// as `a` has. The casts are needed since std::tolower is undefined for negative char values.
bool equalNoCase(const std::string& a, const std::string& b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
           });
}

// Compares without regard to case or spaces, so "ebur128" finds "EBU R128" and "podcast/apple"
// finds "Podcast / Apple". Null means no preset matched. The result points into the preset list
// and is not the caller's to free.
const LoudnessPreset* matchPreset(const std::string& value)
{
    for (const LoudnessPreset& preset : loudnessPresets()) {
        // "Custom" cannot be asked for by name: it would bring no target of its own. The word
        // falls through to parseTarget, which refuses it, and setTarget sets this preset itself
        // when it is given a number.
        if (preset.id == "Custom")
            continue;
        if (equalNoCase(preset.id, value) || equalNoCase(withoutBlanks(preset.id), withoutBlanks(value)))
            return &preset;
    }
    return nullptr;
}

// A C-locale number with optional blanks around it and nothing else.
std::optional<double> parseTarget(const std::string& value)
{
    std::size_t begin = value.find_first_not_of(' ');
    std::size_t end = value.find_last_not_of(' ');
    // An empty text or one of spaces only ends here, before `begin` is used as a position.
    if (begin == std::string::npos)
        return std::nullopt;
    // For " -23 " the first and last non-blank positions are 1 and 3, so three characters are
    // kept: "-23".
    const std::string text = value.substr(begin, end - begin + 1);
    std::istringstream in(text);
    // The classic locale keeps the point as decimal sign whatever the program's global locale is.
    in.imbue(std::locale::classic());
    double number = 0;
    in >> number;
    // The number must use up the whole text: "-23 LUFS" reads -23 but stops before the end, so it
    // is refused.
    if (in.fail() || !in.eof() || !std::isfinite(number))
        return std::nullopt;
    return number;
}

// The name is checked here as well as in the service, because the service ignores an unknown name
// silently while the caller of a function needs an error. Nothing has changed yet when the error
// is thrown.
void setSource(LoudnessService& service, Store& store, const std::string& value)
{
    const std::string source = normaliseLoudnessSource(value);
    if (source.empty())
        throw ApiError("Unknown loudness source '" + value + "' (Master, BusA .. BusG)");
    service.setSource(source);
    // The service does not store its source, so it is saved here for the next start(). The whole
    // configuration is loaded first so that the other settings survive the save.
    LoudnessConfig config = loadLoudnessConfig(store);
    config.source = source;
    saveLoudnessConfig(store, config);
}

// Tries the presets first, then a number. Only settings are written; the running measurement goes
// on, since the target matters to the display and the status document but not to the meter.
void setTarget(Store& store, const std::string& value)
{
    LoudnessConfig config = loadLoudnessConfig(store);
    if (const LoudnessPreset* preset = matchPreset(value)) {
        config.preset = preset->id;
        config.target = preset->target;
        config.tpLimit = preset->tpLimit;
        saveLoudnessConfig(store, config);
        return;
    }
    const std::optional<double> target = parseTarget(value);
    // Both ends are allowed, -40 and 0. The test comes before the configuration is changed, so a
    // refused value saves nothing.
    if (!target || *target < -40 || *target > 0)
        throw ApiError("Value must be a target preset or a loudness between -40 and 0 LUFS");
    // A number changes the target but leaves the true peak limit as it was: "-18" after a preset
    // with a limit of -1 keeps that -1.
    config.preset = "Custom";
    config.target = *target;
    saveLoudnessConfig(store, config);
}

std::vector<FunctionRegistration> loudnessFunctions(LoudnessService& service, Store& store)
{
    // Binds a name to handleLoudnessFunction, whose result is dropped here. A name below that
    // matches no branch there would therefore do nothing, without an error. The name is kept as a
    // bare pointer, so it must be a string literal, and service and store must outlive the
    // registered functions.
    auto step = [&service, &store](const char* name) {
        return [&service, &store, name](FunctionContext& c) { handleLoudnessFunction(service, store, name, c.call); };
    };
    return {
        {.name = "LoudnessReset",
         .help = "Loudness Meter: restart the measurement (integrated, loudness range, maxima)",
         .run = step("LoudnessReset")},
        {.name = "LoudnessPause", .help = "Loudness Meter: pause the measurement", .run = step("LoudnessPause")},
        {.name = "LoudnessResume", .help = "Loudness Meter: resume the measurement", .run = step("LoudnessResume")},
        {.name = "LoudnessSetSource",
         .help = "Loudness Meter: measured mix. Value = Master, BusA .. BusG",
         .params = {Value},
         .run = step("LoudnessSetSource")},
        {.name = "LoudnessSetTarget",
         .help = "Loudness Meter: target. Value = EBU R128, ATSC A/85, Streaming, Podcast / Apple, Netflix or a LUFS "
                 "number (custom)",
         .params = {Value},
         .run = step("LoudnessSetTarget")},
        {.name = "__LoudnessSelfTest",
         .params = {Value},
         .run = step("__LoudnessSelfTest"),
         .role = FunctionRole::Hidden},
        {.name = "__LoudnessDump", .run = step("__LoudnessDump"), .role = FunctionRole::Hidden},
    };
}

}  // namespace

// Returns false just for a name it does not know. A bad value for the source or target leaves as
// an ApiError instead.
bool handleLoudnessFunction(LoudnessService& service, Store& store, const std::string& name, const FunctionCall& call)
{
    if (name == "LoudnessReset") {
        service.reset();
    } else if (name == "LoudnessPause") {
        service.paused.exchange(true);
    } else if (name == "LoudnessResume") {
        service.paused.exchange(false);
    } else if (name == "LoudnessSetSource") {
        setSource(service, store, call.value());
    } else if (name == "LoudnessSetTarget") {
        setTarget(store, call.value());
    } else if (name == "__LoudnessSelfTest") {
        // "sync" runs the test on the calling thread and returns after the report is printed;
        // other values start it in the background and return at once.
        if (call.value() == "sync")
            printSelfTest(loud::selfTest());
        else
            startSelfTest(&printSelfTest);
    } else if (name == "__LoudnessDump") {
        std::printf("[loudness] %s\n", service.statusJson().c_str());
        // Output to a pipe or file is buffered in blocks, so without the flush the line could
        // appear much later.
        std::fflush(stdout);
    } else {
        return false;
    }
    return true;
}

HttpReply loudnessRoute(const LoudnessService& service, const HttpRequest&)
{
    return HttpReply{.status = 200, .contentType = "application/json", .body = service.statusJson()};
}

void initLoudness(const ModuleContext& context)
{
    LoudnessService& service = LoudnessService::instance();
    Store& store = Store::instance();
    // Function registry and status widgets are optional in the context, hence the null checks.
    if (context.functions)
        context.functions->add(kLoudnessGroup, loudnessFunctions(service, store));
    context.dialogs.add({"loudness", [] { openLoudnessMeter(); }});
    context.dialogs.add({"loudnessMeter", [] { openLoudnessMeter(); }});
    context.dialogs.add({"loudnessSelfTest", [] { openLoudnessSelfTest(); }});
    context.windows.add({QStringLiteral("Loudness Meter"), [] { openLoudnessMeter(); }, QStringLiteral("Insight")});
    if (context.statusWidgets)
        context.statusWidgets->add({"loudness", [](QWidget* statusLine) -> QWidget* {
                                        // The status line becomes the Qt parent and so deletes the
                                        // tile.
                                        return new LoudnessStatus(LoudnessService::instance(),
                                                                  Store::instance(), statusLine);
                                    }});
    context.httpRoutes.add(
        {"loudness", [&service](const HttpRequest& request) { return loudnessRoute(service, request); }});
    // A failed thread start is not fatal: everything is registered by now, and the readings simply
    // stay empty.
    try {
        service.start();
    } catch (const std::system_error& e) {
        qWarning("loudness: the measuring thread did not start: %s", e.what());
    }
    // The thread is stopped while the application still exists, so stop() can hand the tap back to
    // the audio engine. The service's destructor, which runs later, only drops it.
    if (QCoreApplication* app = QCoreApplication::instance())
        QObject::connect(app, &QCoreApplication::aboutToQuit, app, [&service] {
            stopSelfTests();
            service.stop();
        });
}

}  // namespace kvn::insight
