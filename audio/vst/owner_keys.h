#pragma once
// The keys that name a plug-in chain and its running instances:
//   an input's key    - the input's own chain (its audio "plugins")
//   "master"          - the show's audio "fx" entry "master"
//   "bus:A" … "bus:G" - the "fx" entry of that bus
// and the instance key: the owner key, a line feed, the slot's id.
// GUI thread (they read the show).
#include <string>
#include <vector>

namespace kvn {
class Store;
struct FunctionCall;
struct PluginSlot;
struct ProductionState;
}  // namespace kvn

namespace kvn::vst {

std::string instanceKey(const std::string& owner, const std::string& slotId);

// The owner a call's Input names: "master"; any text longer than three
// characters starting "bus:" as it is; else the key of the input it names
// (number, key or title), else the text itself, which names no chain.
std::string ownerFromCall(const Store& store, const FunctionCall& call);

// "master", exactly "bus:" and one of A to G, or an input's key: only these
// may get a new "fx" entry.
bool isValidOwner(const ProductionState& show, const std::string& owner);

// "Master"; a bus's own name or "Bus <letter>"; an input's title; anything
// else the key itself.
std::string ownerLabel(const ProductionState& show, const std::string& owner);

// The owner's chain inside the show being patched: the input of that key's,
// else the "fx" entry of exactly that key, else (with `create`, for a valid
// owner) a new "fx" entry's; null otherwise.
std::vector<PluginSlot>* chainIn(ProductionState& show, const std::string& owner, bool create);

// A copy of the owner's chain, empty when it has none.
std::vector<PluginSlot> chainOf(const ProductionState& show, const std::string& owner);

}  // namespace kvn::vst
