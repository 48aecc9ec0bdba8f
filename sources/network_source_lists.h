#pragma once
// The names of the network video sources found now, one hook per protocol,
// set by the module that discovers them; unset, nothing is found. GUI thread.
#include <functional>
#include <string>
#include <vector>

namespace kvn {

using SourceListHook = std::function<std::vector<std::string>()>;

SourceListHook& ndiSourceList();
SourceListHook& omtSourceList();

}  // namespace kvn
