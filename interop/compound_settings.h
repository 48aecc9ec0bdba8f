#pragma once
// The three vendor settings whose value is XML text: AudioBusSettingsXML
// (device and channel pair of nine outputs), AlertsXML (the alerts) and
// ShortcutsXML (the machine's shortcuts). Each is a settings rule with a
// merge: an export writes the file's own XML with only what differs
// changed, so elements we do not model survive. Plain values, any thread.
#include "interop/settings_rules.h"

namespace kvn::vmixio {

Rule audioBusSettingsRule();
Rule alertsRule();
Rule shortcutsRule();

// The two namespace attributes of the vendor's serialised arrays.
inline constexpr const char* kXsdNamespace = "http://www.w3.org/2001/XMLSchema";
inline constexpr const char* kXsiNamespace = "http://www.w3.org/2001/XMLSchema-instance";

}  // namespace kvn::vmixio
