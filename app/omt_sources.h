#pragma once
// Where the network video module publishes the names of the OMT sources it
// has discovered: one function, set once at its init on the GUI thread and
// only read afterwards. Empty without that module.
#include <functional>
#include <string>
#include <vector>

namespace kvn {

using OmtSourceList = std::function<std::vector<std::string>()>;

// The process-wide holder, created on first use.
OmtSourceList& omtSourceList();

}  // namespace kvn
