// Title, text and countdown functions: they change the title state of a
// title input (its fields, presets, animation, ticker and countdown), which
// the title source draws. On an input without a title state each of them
// does nothing and succeeds.
#include "app/call_gate.h"
#include "engine/engine.h"
#include "engine/frame_pacer.h"
#include "engine/function_context.h"
#include "engine/function_names.h"
#include "model/function_registry.h"
#include "engine/function_values.h"
#include "engine/time_text.h"
#include "engine/title_fields.h"
#include "model/api_error.h"
#include "model/media_path.h"
#include "model/text.h"
#include "model/store.h"
#include "model/title_state.h"

#include <QDir>
#include <QTime>
#include <QTimer>
#include <algorithm>
#include <string_view>

namespace kvn::title_functions {
namespace {

constexpr double kDayMs = 86'400'000;
// Far beyond any show, and finite whatever number the caller sends.
constexpr double kMaxAdjustSeconds = 1e12;

using TitleFunction = void (*)(FunctionContext& c, const std::string& key);

// A structural patch of the target's title state.
void patchTitle(FunctionContext& c, const std::string& key, const std::function<void(InputState&)>& change,
                bool structural = true)
{
    c.engine.patchInput(key, [&](InputState& in) {
        if (in.gt)
            change(in);
    }, structural);
}

// The patch of the field the call addresses; nothing when none is addressed.
void patchField(FunctionContext& c, const std::string& key, const std::function<void(TitleField&)>& change)
{
    patchTitle(c, key, [&](InputState& in) {
        if (TitleField* field = findTitleField(in, c.call))
            change(*field);
    });
}

double readCountdownTime(const std::string& text)
{
    double ms = 0;
    if (!readTimeText(text, ms))
        throw ApiError("Not a countdown time: " + text + " (seconds, m:ss or h:mm:ss; minutes and seconds below 60)");
    return ms;
}

// Milliseconds counted so far at engine time `now`.
double timeSpent(const TitleCountdown& k, double now)
{
    return k.running && !k.paused ? k.elapsed + now - k.startedAt : k.elapsed;
}

// ---- Fields

void setText(FunctionContext& c, const std::string& key)
{
    if (c.value.size() > kMostTitleTextBytes)
        throw ApiError("Title text longer than " + std::to_string(kMostTitleTextBytes >> 10) + " KB");
    patchField(c, key, [&](TitleField& f) { f.value = c.value; });
}

void setColour(FunctionContext& c, const std::string& key)
{
    patchField(c, key, [&](TitleField& f) {
        if (f.type == "Color")
            f.value = c.value;
        else
            f.colour = c.value;
    });
}

// "...On" shows, "...Off" hides, anything else toggles.
void setVisible(FunctionContext& c, const std::string& key)
{
    const std::string_view name = c.name;
    patchField(c, key, [&](TitleField& f) {
        f.visible = name.ends_with("On") ? true : name.ends_with("Off") ? false : !f.visible;
    });
}

// The first Image field whose name starts with the selected name (without
// ".Source"); any Image field when none is selected.
// A relative picture lies beside the title's file, which only the input
// knows (a title named by its id: the working folder): a caller from
// elsewhere names none in a private folder there.
void refusePrivatePicture(const FunctionContext& c, const InputState& input)
{
    const QString written = QString::fromStdString(c.value);
    if (written.isEmpty() || !QDir::isRelativePath(written))
        return;  // the gate judged it (valueAddressRead)
    const QString picture = QDir::current().filePath(QString::fromStdString(titlePicturePath(input, c.value)));
    if (std::optional<std::string> refused = privateFileRefusal(c.engine.caller(), picture.toStdString(), c.value))
        throw ApiError(*refused);
}

void setImage(FunctionContext& c, const std::string& key)
{
    if (const InputState* input = c.engine.store().inputByKey(key))
        refusePrivatePicture(c, *input);
    std::string selector = lower(c.call.param("SelectedName"));
    if (selector.size() > 7 && selector.ends_with(".source"))
        selector.resize(selector.size() - 7);
    patchTitle(c, key, [&](InputState& in) {
        for (TitleField& f : in.gt->fields)
            if (f.type == "Image" && lower(f.name).starts_with(selector)) {
                f.value = c.value;
                return;
            }
    });
}

// ---- Presets, animation, rendering

void selectPreset(FunctionContext& c, const std::string& key)
{
    const long long index = (long long)saturatingInt(numberOr(c.value, 1)) - 1;
    patchTitle(c, key, [&](InputState& in) { applyTitlePreset(in, index); });
}

void stepPreset(FunctionContext& c, const std::string& key)
{
    const long long step = c.name == "NextTitlePreset" ? 1 : -1;
    patchTitle(c, key, [&](InputState& in) {
        const long long count = (long long)in.gt->presets.size();
        if (count == 0)
            return;
        // 64-bit, and wrapped into 0..count-1 whatever the stored number.
        const long long index = ((in.gt->selectedPreset + step) % count + count) % count;
        applyTitlePreset(in, index);
    });
}

void beginAnimation(FunctionContext& c, const std::string& key)
{
    patchTitle(c, key, [](InputState& in) { in.gt->animating = false; }, false);
    Engine* engine = &c.engine;
    // Off, then on again in a later turn, so the title starts its animation afresh.
    QTimer::singleShot(0, engine, [engine, key] {
        engine->patchInput(key, [](InputState& in) {
            if (in.gt)
                in.gt->animating = true;
        }, false);
    });
}

void pauseRender(FunctionContext& c, const std::string& key)
{
    patchTitle(c, key, [](InputState& in) { in.gt->renderPaused = true; });
}

void resumeRender(FunctionContext& c, const std::string& key)
{
    patchTitle(c, key, [](InputState& in) { in.gt->renderPaused = false; });
}

void setTickerSpeed(FunctionContext& c, const std::string& key)
{
    const double speed = numberOr(c.value, 5);
    patchTitle(c, key, [&](InputState& in) { in.gt->tickerSpeed = speed; });
}

// ---- Countdown

int localTimeOfDayMs(const Engine& engine)
{
    return engine.timeOfDayMs ? engine.timeOfDayMs() : QTime::currentTime().msecsSinceStartOfDay();
}

void startCountdown(FunctionContext& c, const std::string& key)
{
    const double now = c.engine.pacer().nowMs();
    patchTitle(c, key, [&](InputState& in) {
        TitleCountdown& k = in.gt->countdown;
        if (k.paused) {
            k.paused = false;
            k.startedAt = now;
            return;
        }
        if (k.running)
            return;
        if (!k.stopTime.empty() && k.stopTime != "00:00:00") {
            // Counts down to the stop time, tomorrow's when today's has passed.
            const QTime stop = QTime::fromString(QString::fromStdString(k.stopTime), "hh:mm:ss");
            if (stop.isValid()) {
                double left = double(stop.msecsSinceStartOfDay()) - localTimeOfDayMs(c.engine);
                if (left <= 0)
                    left += kDayMs;
                k.duration = left;
            }
        }
        k.running = true;
        k.paused = false;
        k.startedAt = now;
        k.elapsed = 0;
    }, false);
}

void stopCountdown(FunctionContext& c, const std::string& key)
{
    patchTitle(c, key, [](InputState& in) {
        TitleCountdown& k = in.gt->countdown;
        k.running = false;
        k.paused = false;
        k.elapsed = 0;
    }, false);
}

void pauseCountdown(FunctionContext& c, const std::string& key)
{
    const double now = c.engine.pacer().nowMs();
    const bool suspendOnly = c.name == "SuspendCountdown";
    patchTitle(c, key, [&](InputState& in) {
        TitleCountdown& k = in.gt->countdown;
        if (!k.running)
            return;
        if (!k.paused) {
            k.elapsed += now - k.startedAt;
            k.paused = true;
        } else if (!suspendOnly) {
            k.paused = false;
            k.startedAt = now;
        }
    }, false);
}

void setCountdown(FunctionContext& c, const std::string& key)
{
    const double duration = readCountdownTime(c.value);
    const double now = c.engine.pacer().nowMs();
    patchTitle(c, key, [&](InputState& in) {
        TitleCountdown& k = in.gt->countdown;
        k.duration = duration;
        k.elapsed = 0;
        k.startedAt = now;
    });
}

// The value becomes the time left.
void changeCountdown(FunctionContext& c, const std::string& key)
{
    const double left = readCountdownTime(c.value);
    const double now = c.engine.pacer().nowMs();
    patchTitle(c, key, [&](InputState& in) {
        TitleCountdown& k = in.gt->countdown;
        k.duration = left + timeSpent(k, now);
    });
}

void adjustCountdown(FunctionContext& c, const std::string& key)
{
    const double seconds = std::clamp(numberOr(c.value, 0), -kMaxAdjustSeconds, kMaxAdjustSeconds);
    patchTitle(c, key, [&](InputState& in) {
        TitleCountdown& k = in.gt->countdown;
        k.duration = std::max(k.duration + seconds * 1000, 0.0);
    });
}

// Runs `function` on the target input when it is a title.
void runOnTitle(FunctionContext& c, TitleFunction function)
{
    const InputState& input = c.target();
    if (input.gt) {
        const std::string key = input.key;
        function(c, key);
    }
}

FunctionRegistration title(std::string name, TitleFunction function, FunctionParams params, std::string help = {})
{
    return {.name = std::move(name),
            .help = std::move(help),
            .params = params,
            .run = [function](FunctionContext& c) { runOnTitle(c, function); }};
}

// SetTextVisible… and SetImageVisible… with any ending, the listed On, Off
// and toggle among them.
bool handleVisibility(FunctionContext& c)
{
    if (!c.name.starts_with("SetTextVisible") && !c.name.starts_with("SetImageVisible"))
        return false;
    runOnTitle(c, &setVisible);
    return true;
}

// Every title function reads its Input; these read more.
constexpr FunctionParams kTitle{FunctionParam::Input};
constexpr FunctionParams kTitleValue = kTitle + FunctionParams{FunctionParam::Value};
constexpr FunctionParams kField = kTitle + FunctionParams{FunctionParam::SelectedName, FunctionParam::SelectedIndex};
constexpr FunctionParams kImageField{FunctionParam::Input, FunctionParam::Value, FunctionParam::SelectedName};

const bool titleFunctionsRegistered = [] {
    registerFunctions(
        "Title",
        {
            title("SetText", &setText, kField + kTitleValue,
                  "Set text of a Title field. Input, SelectedName (field) and Value required."),
            title("SetTextColour", &setColour, kField + kTitleValue),
            title("SetColor", &setColour, kField + kTitleValue),
            // A relative picture is judged as it runs, beside the title's file.
            withFiles(title("SetImage", &setImage, kImageField), valueAddressRead),
            title("SelectTitlePreset", &selectPreset, kTitleValue),
            title("NextTitlePreset", &stepPreset, kTitle),
            title("PreviousTitlePreset", &stepPreset, kTitle),
            title("TitleBeginAnimation", &beginAnimation, kTitle),
            title("PauseRender", &pauseRender, kTitle),
            title("ResumeRender", &resumeRender, kTitle),
            title("SetTickerSpeed", &setTickerSpeed, kTitleValue),
            title("StartCountdown", &startCountdown, kTitle),
            title("StopCountdown", &stopCountdown, kTitle),
            title("PauseCountdown", &pauseCountdown, kTitle),
            title("SuspendCountdown", &pauseCountdown, kTitle),
            title("SetCountdown", &setCountdown, kTitleValue),
            title("ChangeCountdown", &changeCountdown, kTitleValue),
            title("AdjustCountdown", &adjustCountdown, kTitleValue),
        });
    registerFunctions("Title", familyFunctions(familyNames("Set", {"TextVisible", "ImageVisible"}, {"", "Off", "On"}),
                                               &handleVisibility, kField));
    functionRegistry().addFamily(&handleVisibility);
    return true;
}();

}  // namespace
}  // namespace kvn::title_functions
