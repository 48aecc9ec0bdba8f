#pragma once
// The shortcuts, activators and scripts a show carries as its own ("local"),
// read back into the machine's lists when the show opens.
#include "model/control_settings.h"
#include "model/json.h"

#include <vector>

namespace kvn {

// Each drops every local entry of `list`, then appends one entry per element
// of `value` when it is an array: read over the record's defaults (a
// non-object element gives the defaults), marked local. Entries that are
// not local keep their order; nothing in `value` raises an error.
void readLocalShortcuts(std::vector<Shortcut>& list, const Json& value);
void readLocalActivators(std::vector<Activator>& list, const Json& value);
void readLocalScripts(std::vector<UserScript>& list, const Json& value);

}  // namespace kvn
