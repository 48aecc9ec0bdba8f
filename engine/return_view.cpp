/*
 * Turns the name of a return feed into the view it shows. resolveReturnView handles the numbered
 * outputs first, replacing such a name with the source name held in that output's settings slot,
 * and hands the result, or any other name, to viewOf. viewOf matches the fixed names exactly and
 * asks the engine to resolve mixes and inputs. Whatever fails on the way ends as a default
 * ViewKind, the programme, so callers get no separate error.
 */
#include "engine/return_view.h"

#include "engine/engine.h"
#include "engine/main_mix.h"
#include "model/app_settings.h"
#include "model/input_state.h"
#include "model/store.h"

#include <charconv>
#include <string_view>

namespace kvn {

namespace {

// The result points into the caller's text and is valid only as long as that is.
std::string_view trimmed(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    return text;
}

// The whole number after `word`, blanks around it allowed; -1 for none.
long long returnNumberAfter(std::string_view name, std::string_view word)
{
    // from_chars skips no blanks, hence the trim. " 3 " gives 3; "3a" or nothing gives -1, because
    // the whole rest must be digits. `name` must already start with `word`.
    const std::string_view rest = trimmed(name.substr(word.size()));
    long long n = -1;
    const auto [end, error] = std::from_chars(rest.data(), rest.data() + rest.size(), n);
    return error == std::errc() && end == rest.data() + rest.size() ? n : -1;
}

// Rules 2 to 6: a name that no longer names an output.
ViewKind viewOf(Engine& engine, const std::string& name)
{
    const std::string_view text = name;
    if (text == "Preview")
        return ViewKind{ViewKind::Preview};
    if (text == "MultiView" || text == "MultiView1")
        return ViewKind{ViewKind::Multiview, {}, 0};
    if (text == "MultiView2")
        return ViewKind{ViewKind::Multiview, {}, 1};
    if (text.starts_with("Mix")) {
        const long long n = returnNumberAfter(text, "Mix");
        if (n >= 1) {
            // Names count mixes from 1 and the engine from 0, so "Mix 2" asks for "1".
            const std::string mix = engine.resolveMix(std::to_string(n - 1));
            if (mix != kMainMix)
                return ViewKind{ViewKind::MixOutput, mix};
        }
        return ViewKind{};
    }
    if (text.starts_with("Input")) {
        const std::string reference(trimmed(text.substr(5)));
        if (!reference.empty())
            if (const InputState* input = engine.resolveInput(reference, false))
                return ViewKind::ofInput(input->key);
        return ViewKind{};
    }
    return ViewKind{};
}

}  // namespace

ViewKind resolveReturnView(Engine& engine, const std::string& name)
{
    // A bare "Output" has six characters and skips this branch.
    if (name.size() >= 7 && std::string_view(name).starts_with("Output")) {
        const long long n = returnNumberAfter(name, "Output");
        const auto& slots = engine.store().settings.outputs.slots;
        if (n <= 0 || n > static_cast<long long>(slots.size()))
            return ViewKind{};
        // The slot's name goes to viewOf, not back here, so outputs naming each other cannot loop.
        return viewOf(engine, slots[std::size_t(n - 1)].source);
    }
    return viewOf(engine, name);
}

ViewKind resolveReturnView(const std::string& name) { return resolveReturnView(Engine::instance(), name); }

}  // namespace kvn
