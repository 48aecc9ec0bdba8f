#include "ui/palette/palette_calls.h"

#include "app/function_catalog.h"
#include "model/input_state.h"
#include "model/option_tables.h"
#include "model/store.h"
#include "model/text.h"
#include "ui/palette/fuzzy_match.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <charconv>
#include <regex>

namespace kvn {
namespace {

struct ParamName {
    const char* name;
    const char* alias;
};

// The order of a call's summary line, with the names typed words may use.
constexpr std::array<ParamName, 8> kParams{{{"Input", "input"},
                                            {"Value", "value"},
                                            {"Duration", "duration"},
                                            {"SelectedName", "selectedname"},
                                            {"SelectedIndex", "selectedindex"},
                                            {"Mix", "mix"},
                                            {"Channel", "channel"},
                                            {"Layer", "layer"}}};

constexpr std::array<std::string_view, 7> kNoInputCategories{"Output",      "Preset", "PlayList", "Scripting",
                                                             "DataSources", "Replay", "Remote"};

// Catalogue names only, never a caller's text.
const std::regex& takesInputAnyway()
{
    static const std::regex pattern(
        "(Start|Stop|Pause|Suspend)Countdown|InputPreview(Show|Hide|ShowHide)|StartStopCountdown|"
        ".*Recording.*Input.*|VideoDelay.*");
    return pattern;
}

const std::regex& noInputNames()
{
    static const std::regex pattern(
        "(Start|Stop|StartStop).*|Master.*|SetMaster.*|Bus.*|SetBus.*|SetHeadphonesVolume|"
        "OverlayInput\\d(Out|Off|Last|Zoom)|OverlayInputAllOff|FadeToBlack|SetTransition(Effect|Duration)\\d|"
        "SetDynamic(Value|Input)\\d|SoloAllOff|KeyPress|SendKeys|Fullscreen.*|Snapshot|SetOutput.*|"
        "ActivatorRefresh|Undo|.*ShowHide|SetFader|SelectCategory|Deck.*|CommandPalette|OSC.*");
    return pattern;
}

bool isDecimal(const std::string& text)
{
    double value = 0;
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value, std::chars_format::fixed);
    return !text.empty() && error == std::errc() && stop == end;
}

}  // namespace

bool takesNoInput(const FunctionInfo& function)
{
    if (std::find(kNoInputCategories.begin(), kNoInputCategories.end(), function.category) != kNoInputCategories.end())
        return true;
    if (std::regex_match(function.name, takesInputAnyway()))
        return false;
    return std::regex_match(function.name, noInputNames());
}

bool takesDuration(const std::string& name)
{
    static const std::regex pattern("Transition[1-4]|Stinger[1-8]");
    return hasRow(transitionEffects, name) || std::regex_match(name, pattern);
}

FunctionCall parsePaletteParams(const FunctionInfo& function, const QStringList& words)
{
    FunctionCall call;
    call.params["Function"] = function.name;
    std::vector<std::string> positional;
    for (const QString& word : words) {
        const std::string text = word.toStdString();
        const std::size_t equals = text.find('=');
        const ParamName* named = nullptr;
        if (equals != std::string::npos && equals > 0) {
            const std::string alias = lower(text.substr(0, equals));
            for (const ParamName& param : kParams)
                if (alias == param.alias)
                    named = &param;
        }
        if (named)
            call.params[named->name] = text.substr(equals + 1);
        else
            positional.push_back(text);
    }
    if (!takesNoInput(function) && !call.params.contains("Input") && !positional.empty()) {
        call.params["Input"] = positional.front();
        positional.erase(positional.begin());
    }
    if (!positional.empty() && takesDuration(function.name) && !call.params.contains("Duration") &&
        isDecimal(positional.back())) {
        call.params["Duration"] = positional.back();
        positional.pop_back();
    }
    if (!positional.empty() && !call.params.contains("Value")) {
        std::string value;
        for (const std::string& word : positional)
            value += (value.empty() ? "" : " ") + word;
        call.params["Value"] = value;
    }
    return call;
}

QString paramSummary(const Store* store, const FunctionCall& call)
{
    QStringList parts;
    for (const ParamName& param : kParams) {
        const auto it = call.params.find(std::string_view(param.name));
        if (it == call.params.end())
            continue;
        QString part = QStringLiteral("%1=%2").arg(QLatin1String(param.name), QString::fromStdString(it->second));
        if (param.name == std::string_view("Input") && store)
            if (const InputState* input = store->findInput(it->second))
                part += QStringLiteral(" (%1 %2)").arg(input->number).arg(QString::fromStdString(input->title));
        parts << part;
    }
    return parts.join(QStringLiteral("  ·  "));
}

std::vector<PaletteItem> typedFunctionItems(const std::vector<FunctionInfo>& catalog, const Store* store,
                                            const QString& typed)
{
    const QStringList words = splitQuery(typed.trimmed());
    if (words.size() < 2 && !typed.endsWith(QLatin1Char(' ')))
        return {};
    const QString first = words.isEmpty() ? QString() : words.front();
    const QStringList params = words.mid(1);
    struct Candidate {
        const FunctionInfo* function;
        double rank;
        bool exact;
    };
    std::vector<Candidate> candidates;
    for (const FunctionInfo& function : catalog) {
        const QString name = QString::fromStdString(function.name);
        if (name.compare(first, Qt::CaseInsensitive) == 0) {
            candidates.push_back({&function, 100000, true});
            continue;
        }
        const FuzzyMatch match = fuzzyMatch(first, name);
        if (match.matched && !match.positions.empty() && match.positions.front() == 0 &&
            match.score > 22.0 * double(first.size()))
            candidates.push_back({&function, match.score, false});
    }
    std::stable_sort(candidates.begin(), candidates.end(),
                     [](const Candidate& a, const Candidate& b) { return a.rank > b.rank; });
    if (candidates.size() > 3)
        candidates.resize(3);

    const QString joined = params.join(QLatin1Char(' '));
    std::vector<PaletteItem> items;
    for (const Candidate& candidate : candidates) {
        const FunctionInfo& function = *candidate.function;
        const QString name = QString::fromStdString(function.name);
        const FunctionCall call = parsePaletteParams(function, params);
        Json p = Json::object();
        for (const auto& [key, value] : call.params)
            p[key] = value;
        const FuzzyMatch match = fuzzyMatch(first, name);
        PaletteItem item;
        item.section = QStringLiteral("Functions");
        item.label = name;
        item.badge = QStringLiteral("Run");
        item.icon = QStringLiteral("ƒ");
        item.colour = QColor(0x0A, 0x4F, 0x8F);
        item.detail = params.isEmpty() ? QString::fromStdString(functionDescription(function.name))
                                       : paramSummary(store, call);
        const QString label = params.isEmpty() ? name : name + QLatin1Char(' ') + joined;
        item.action = Json{{"t", "fn"}, {"p", std::move(p)}, {"label", label.toStdString()}};
        item.completion = name + QLatin1Char(' ') + joined;
        item.matches = match.positions;
        item.score = candidate.exact ? 2000.0 + double(params.size()) : match.score;
        items.push_back(std::move(item));
    }
    return items;
}

}  // namespace kvn
