/*
 * Maps an owner key to its plug-in chain, its label and its instances' keys. Inputs keep their
 * chains in themselves, while the master and the buses keep theirs in the show's "fx" map; chainIn
 * and chainOf both ask the inputs first and then that map, so reading and patching reach the same
 * chain.
 */
#include "audio/vst/owner_keys.h"

#include "model/audio_bus_id.h"
#include "model/function_call.h"
#include "model/production_state.h"
#include "model/store.h"

#include <algorithm>

namespace kvn::vst {

namespace {

// The pointer leads into the show's input list and lasts only while that list is unchanged.
const InputState* inputOf(const ProductionState& show, const std::string& key)
{
    const auto it = std::find_if(show.inputs.begin(), show.inputs.end(),
                                 [&](const InputState& input) { return input.key == key; });
    return it == show.inputs.end() ? nullptr : &*it;
}

}  // namespace

std::string instanceKey(const std::string& owner, const std::string& slotId) { return owner + '\n' + slotId; }

std::string ownerFromCall(const Store& store, const FunctionCall& call)
{
    const std::string text = call.input();
    if (text == "master" || (text.size() > 3 && text.starts_with("bus:")))
        return text;
    // Number, key and title all end as the input's key, so one input cannot get chains under
    // several names.
    const InputState* input = store.findInput(text);
    return input ? input->key : text;
}

bool isValidOwner(const ProductionState& show, const std::string& owner)
{
    return AudioBusId::fromStripKey(owner).has_value() || inputOf(show, owner) != nullptr;
}

std::string ownerLabel(const ProductionState& show, const std::string& owner)
{
    if (owner == "master")
        return "Master";
    if (owner.size() == 5 && owner.starts_with("bus:")) {
        const char letter = owner[4];
        // The letter becomes an index: "bus:C" gives 'C' - 'A' = 2. A and anything outside B to G
        // use index 0.
        const std::string& name = show.audio.buses.bus(letter >= 'B' && letter <= 'G' ? letter - 'A' : 0).name;
        return name.empty() ? "Bus " + std::string(1, letter) : name;
    }
    if (const InputState* input = inputOf(show, owner))
        return input->title;
    return owner;
}

std::vector<PluginSlot>* chainIn(ProductionState& show, const std::string& owner, bool create)
{
    for (InputState& input : show.inputs)
        if (input.key == owner)
            return &input.audio.plugins;
    // An existing entry is returned even for a key that is no valid owner; validity matters only
    // for making a new one.
    if (const auto it = show.audio.fx.find(owner); it != show.audio.fx.end())
        return &it->second.plugins;
    // The subscript inserts the missing entry, so it must stay behind both conditions, or a mere
    // lookup would change the show.
    if (create && isValidOwner(show, owner))
        return &show.audio.fx[owner].plugins;
    return nullptr;
}

std::vector<PluginSlot> chainOf(const ProductionState& show, const std::string& owner)
{
    if (const InputState* input = inputOf(show, owner))
        return input->audio.plugins;
    if (const auto it = show.audio.fx.find(owner); it != show.audio.fx.end())
        return it->second.plugins;
    return {};
}

}  // namespace kvn::vst
