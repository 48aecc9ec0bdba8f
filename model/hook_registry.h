#pragma once
// Hooks: single functions that one module installs and others call (the
// Settings window's opener, a template's name from the titles module, ...),
// kept in registries of the one shape of model/registry.h and grouped by
// what they are for. A hook is named by its slot, a constant that also fixes
// its signature, so the module that installs a hook and the callers that
// read it always agree on it; a registry holds hooks of any slots.
//
// A caller passes over an empty hook (or shows what it shows without the
// module), so every hook may be missing. Installed and read on the thread
// the registry's owner names, like any Registry.
#include "model/registry.h"

#include <any>
#include <functional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace kvn {

template <class Signature>
struct HookSlot {
    std::string_view name;
};

struct HookEntry {
    std::string name;
    std::any function;  // the std::function of the slot it was installed under
};

// A later hook of a slot replaces the earlier one.
class HookRegistry : public Registry<HookEntry> {
public:
    // Installs `function` under `slot`; an empty function takes the hook out.
    template <class Signature>
    void install(HookSlot<Signature> slot, std::type_identity_t<std::function<Signature>> function)
    {
        if (!function) {
            remove(slot.name);
            return;
        }
        add({std::string(slot.name), std::move(function)});
    }

    // The hook of `slot`, or an empty function; valid until the next install.
    template <class Signature>
    const std::function<Signature>& get(HookSlot<Signature> slot) const
    {
        static const std::function<Signature> none;
        const HookEntry* entry = find(slot.name);
        const auto* function = entry ? std::any_cast<std::function<Signature>>(&entry->function) : nullptr;
        return function ? *function : none;
    }
};

// The hook of `slot` in `registry`, or an empty function without a registry.
template <class Signature>
const std::function<Signature>& hookOf(const HookRegistry* registry, HookSlot<Signature> slot)
{
    static const std::function<Signature> none;
    return registry ? registry->get(slot) : none;
}

}  // namespace kvn
