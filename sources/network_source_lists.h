#pragma once
// The names of the network video sources found now, one list per protocol
// ("NDI", "OMT"), added by the module that discovers them; without one,
// nothing is found. GUI thread.
#include "model/registry.h"

#include <functional>
#include <string>
#include <vector>

namespace kvn {

struct NetworkSourceList {
    std::string name;  // the protocol, as the input type names it
    std::function<std::vector<std::string>()> list;
};

// A later list of a protocol replaces the earlier one.
class NetworkSourceLists : public Registry<NetworkSourceList> {};

// The names the list of `protocol` in `lists` finds now; none without it.
std::vector<std::string> networkSources(const NetworkSourceLists* lists, const std::string& protocol);

}  // namespace kvn
