// Clock inputs: Title inputs whose source params hold {"productionClock": n}
// (n 1 or 2), made by createClockInput and fed by the InputFeeder.
#include "engine/engine.h"
#include "engine/input_list.h"
#include "model/input_defaults.h"
#include "model/input_source.h"
#include "model/input_state.h"
#include "model/production_state.h"
#include "model/store.h"
#include "model/title_state.h"
#include "production/showctl/production_clocks.h"
#include "ui/windows/message_boxes.h"

#include <QApplication>

#include <nlohmann/json.hpp>

#include <utility>
#include <vector>

namespace kvn::showctl {

namespace {

// Clock n of an input's params: only the whole numbers 1 and 2 (a text,
// 2.5 or -1 feeds nothing); 0 for none.
int clockNumber(const InputState& input)
{
    // Params that are absent or not an object count as no clock, so the lookup below runs only on
    // an object.
    if (!input.source.params || !input.source.params->isObject())
        return 0;
    const Json& params = input.source.params->get();
    const auto it = params.find("productionClock");
    if (it == params.end() || !it->is_number_integer())
        return 0;
    // Compared at 64 bits before it is narrowed: cast to int first, 4294967297 would wrap to 1 and
    // pass for clock 1.
    const std::int64_t n = it->get<std::int64_t>();
    return n == 1 || n == 2 ? int(n) : 0;
}

// Guards each use of fields.front() in this file, which is undefined on an empty list.
bool hasField(const InputState& input) { return input.gt && !input.gt->fields.empty(); }

}  // namespace

// `index` counts from 0 while the stored number and the title count from 1: index 0 makes
// "Production Clock 1" with productionClock 1. Returns the key of the new input.
std::string createClockInput(Engine& engine, int index)
{
    InputSource source;
    source.params = JsonValue(Json{{"productionClock", index + 1}});
    source.path = "timer-timer-centre";
    const std::string key =
        engine.inputList().addInput("Title", source, "Production Clock " + std::to_string(index + 1)).key;
    Store& store = engine.store();
    // The feeder skips an input without a field, so an input that came without one is given a
    // plain text title here. The input is matched by key again inside the patch, which works on
    // the list it is handed.
    if (const InputState* input = store.inputByKey(key); input && !hasField(*input)) {
        const TitleState plain = titleStateFor("text-text-middle-centre", &engine.hooks().titles);
        store.patch(
            [&](ProductionState& show) {
                for (InputState& i : show.inputs)
                    if (i.key == key)
                        i.gt = plain;
            },
            true);
    }
    // A widget toast needs the widgets application (not there in core tests).
    if (const InputState* input = store.inputByKey(key); input && qobject_cast<QApplication*>(QCoreApplication::instance()))
        showToast(QStringLiteral("Added Input %1 %2").arg(input->number).arg(QString::fromStdString(input->title)), 2500);
    return key;
}

InputFeeder::InputFeeder(Store& store, std::function<QDateTime()> now, QObject* parent)
    : QObject(parent), store_(store), now_(std::move(now))
{
    connect(&timer_, &QTimer::timeout, this, &InputFeeder::tick);
}

// The empty `now` function makes tick read the system time. The application object must exist
// before this call, as it becomes the feeder's parent and so deletes it.
InputFeeder& InputFeeder::start(Store& store)
{
    // Runs until exit, and goes with the application object.
    auto* feeder = new InputFeeder(store, {}, QCoreApplication::instance());
    feeder->timer_.start(250);
    return *feeder;
}

// Works in two passes: the first only reads the inputs and collects the texts that differ, the
// second writes them in one patch. With nothing changed there is no patch, so most ticks of a
// clock that shows seconds leave the store alone.
void InputFeeder::tick()
{
    const ProdClocks clocks = loadClocks(store_);
    const QDateTime now = now_ ? now_() : QDateTime::currentDateTime();
    std::vector<std::pair<std::string, std::string>> changed;
    for (const InputState& input : store_.state.inputs) {
        const int n = clockNumber(input);
        if (n == 0 || !hasField(input))
            continue;
        // A copy, so the change of precision below stays out of the stored settings. Title inputs
        // show whole seconds even when the clock is set to tenths.
        ProdClock clock = clocks[std::size_t(n - 1)];
        if (clock.precision == "Fractions")
            clock.precision = "Seconds";
        const std::string text = readClock(store_, clock, now).text.toStdString();
        if (text != input.gt->fields.front().value)
            changed.push_back({input.key, text});
    }
    if (changed.empty())
        return;
    store_.patch(
        [&](ProductionState& show) {
            // Goes by key, not by position or pointer from the first pass, and checks for a field
            // again before writing to it.
            for (const auto& [key, text] : changed)
                for (InputState& input : show.inputs)
                    if (input.key == key && hasField(input))
                        input.gt->fields.front().value = text;
        },
        false);
}

}  // namespace kvn::showctl
