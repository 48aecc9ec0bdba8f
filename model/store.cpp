#include "model/store.h"

#include "model/default_settings.h"
#include "model/folders.h"
#include "model/text.h"
#include "model/production_defaults.h"

#include <algorithm>
#include <charconv>

namespace kvn {

namespace {

constexpr int kSettingsSaveMs = 400;
constexpr size_t kMaxNumberDigits = 6;

std::string_view trimBlanks(std::string_view text)
{
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    return text;
}

bool allDigits(std::string_view text)
{
    return std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The place of the input a reference names, or -1.
int findInputIndex(const std::vector<InputState>& inputs, std::string_view reference)
{
    const std::string_view text = trimBlanks(reference);
    if (text.empty())
        return -1;
    const auto firstWhere = [&](auto&& matches) {
        const auto it = std::find_if(inputs.begin(), inputs.end(), matches);
        return it == inputs.end() ? -1 : int(it - inputs.begin());
    };
    if (allDigits(text)) {
        if (text.size() > kMaxNumberDigits)
            return -1;
        int number = 0;
        std::from_chars(text.data(), text.data() + text.size(), number);
        return firstWhere([&](const InputState& input) { return input.number == number; });
    }
    if (const int byKey = firstWhere([&](const InputState& input) { return input.key == text; }); byKey >= 0)
        return byKey;
    const std::string wanted = lower(text);
    if (const int exact = firstWhere([&](const InputState& input) { return lower(input.title) == wanted; });
        exact >= 0)
        return exact;
    return firstWhere([&](const InputState& input) { return lower(input.title).starts_with(wanted); });
}

}  // namespace

Store::Store()
    : state(defaultProductionState()), settings(defaultSettings(documentsFolder().toStdString()))
{
    saveTimer_.setSingleShot(true);
    saveTimer_.setInterval(kSettingsSaveMs);
    connect(&saveTimer_, &QTimer::timeout, this, [this] { save(); });
}

Store::~Store() = default;

Store& Store::instance()
{
    static Store store;
    return store;
}

void Store::patch(const std::function<void(ProductionState&)>& edit, bool structural)
{
    edit(state);
    if (structural) {
        ++revision_;
        state.unsaved = true;
    }
    scheduleChanged();
}

void Store::patchSettings(const std::function<void(AppSettings&)>& edit)
{
    edit(settings);
    ++serial_;
    Q_EMIT settingsChanged();
    scheduleChanged();
    // Not restarted: a burst of edits is written once, the delay after its first.
    if (!saveTimer_.isActive())
        saveTimer_.start();
}

void Store::touch() { scheduleChanged(); }

void Store::scheduleChanged()
{
    ++serial_;
    if (changedPending_)
        return;
    changedPending_ = true;
    QTimer::singleShot(0, this, [this] {
        changedPending_ = false;  // first, so that a listener's patch queues the next turn's emission
        Q_EMIT changed();
    });
}

SettingsRead Store::load()
{
    const SettingsRead result = readSettingsFile(settingsPath(), documentsFolder().toStdString(), settings);
    state.applySettings(settings);
    return result;
}

bool Store::save() { return writeSettingsFile(settingsPath(), settings); }

QString Store::settingsPath() { return dataFolder() + "/settings.json"; }

InputState* Store::findInput(std::string_view reference)
{
    const int index = findInputIndex(state.inputs, reference);
    return index < 0 ? nullptr : &state.inputs[size_t(index)];
}

const InputState* Store::findInput(std::string_view reference) const
{
    return const_cast<Store*>(this)->findInput(reference);
}

InputState* Store::inputByKey(std::string_view key)
{
    const int index = inputIndex(key);
    return index < 0 ? nullptr : &state.inputs[size_t(index)];
}

const InputState* Store::inputByKey(std::string_view key) const
{
    return const_cast<Store*>(this)->inputByKey(key);
}

int Store::inputIndex(std::string_view key) const
{
    const auto it = std::find_if(state.inputs.begin(), state.inputs.end(),
                                 [&](const InputState& input) { return input.key == key; });
    return it == state.inputs.end() ? -1 : int(it - state.inputs.begin());
}

void Store::renumberInputs()
{
    for (size_t i = 0; i < state.inputs.size(); ++i)
        state.inputs[i].number = int(i) + 1;
}

void Store::setSettingsSaveDelay(int ms) { saveTimer_.setInterval(ms); }

}  // namespace kvn
