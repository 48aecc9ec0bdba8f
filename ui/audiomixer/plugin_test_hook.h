#pragma once
// The test hook "audiomixer.plugins": a scripted plug-in host for the
// Plugins page. Its text is a JSON object {"plugins": [{name, vendor, path,
// uid, category}]} that installs that list with a rescan and an editor call
// that are counted; "off" empties the hooks again; any other text changes
// nothing. It answers {"rescans": n, "editors": [{strip, id, uid}]}, what
// the scripted host was asked since it was installed. GUI thread.
#include <string>

namespace kvn {

std::string pluginTestHook(const std::string& arg);

}  // namespace kvn
