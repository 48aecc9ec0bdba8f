#pragma once
// Where the SDI settings live between runs and how they change: the module
// start reads the stored "decklink"."sdi" of settings.json, applySettings is
// the one way the program changes the live record (a merge onto the live
// values, saved back), and every settings change rebuilds it from the
// defaults and the stored object. GUI thread.
#include "model/json.h"

namespace kvn {

class Store;

namespace sdi {

// Module start: the stored "sdi" (when "decklink" is an object holding it)
// read over the record's defaults.
void loadStoredSettings(const Store& store);
// Merges `patch` onto the live record; a changed tcMode or tcStart re-jams
// the output clock; the whole record is stored as "decklink"."sdi" (the
// other members of "decklink" kept) and the running outputs take the
// teletext page.
void applySettings(Store& store, const Json& patch);
// On every settings change: when "decklink" holds "sdi", the live record
// becomes the defaults overlaid with it (a member left out returns to its
// default); otherwise nothing changes. A changed tcMode or tcStart re-jams
// the clock, as applySettings does.
void reloadSettings(const Store& store);

}  // namespace sdi
}  // namespace kvn
