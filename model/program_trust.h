#pragma once
// What a show read from a file may start, load or open: a preset is a file
// users get from anyone, and opening one never runs code, loads a library
// or opens this user's files unasked. Held are: Custom inputs (they run the
// Python script their settings name, as this user), Browser inputs showing
// a page from a file, VST3 slots the scan does not resolve inside the VST
// folders, input triggers, Scheduler events and the MIDI activators and
// shortcuts the show carries (its local ones: a shortcut of a preset runs
// the preset's function on a key or control the operator uses for another).
//
// A preset this user saved on this computer carries a maker mark: the
// digest of all of those, sealed with this user's key (platform/seal.h),
// which opens nowhere else and no longer matches once any of them changes.
// Any other show read from a file comes with them held until the user
// allows them; the file the user allowed stays trusted by its fingerprint in
// the user's settings. One record for all of them: one mark, one list of
// trusted files, one leave ("AllowPresetProcesses").
#include "model/json.h"

#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace kvn {

class Store;
struct InputState;
struct PluginSlot;
struct ProductionState;
struct Shortcut;

// The preset document's member that holds the mark.
inline constexpr const char* kMakerMember = "maker";

// Why what a show holds waits, and how the user lets it run: one text for
// the open's notice, the held input's card, the Scheduler's log and the
// Plugins page.
inline constexpr const char* kHeldBecause = "the preset was not saved on this computer by this user";
inline constexpr const char* kHowToAllow = "command palette: AllowPresetProcesses";
// kHeldBecause as a sentence of its own ("The preset was not saved … user.").
std::string heldBecauseSentence();

// What a show holds, by kind.
struct HeldItems {
    int programs = 0;    // inputs whose kind starts a program
    int pages = 0;       // Browser inputs showing a page from a file
    int files = 0;       // other inputs reading a file in a private folder
    int plugins = 0;     // VST3 slots
    int triggers = 0;    // input triggers
    int events = 0;      // Scheduler events
    int activators = 0;  // MIDI activators of the show
    int shortcuts = 0;   // shortcuts of the show

    int total() const { return programs + pages + files + plugins + triggers + events + activators + shortcuts; }
    // "1 input that starts a program", "2 VST3 plug-ins from outside your
    // VST folders and 1 trigger"; empty when nothing is held.
    std::string text() const;
    bool operator==(const HeldItems&) const = default;
};

// Whether a Browser address shows a page from a file ("file:…", also under
// "view-source:"), the way the page loads it (model/input_address.h,
// readInputAddress); an address the reader refuses counts as one (what it
// would show is not known). Any thread.
bool isLocalPageAddress(std::string_view address);
// Whether an input opens such a page.
bool opensLocalPage(const InputState& input);
// Whether an input reads a file in a private folder: its file, page or
// stream, a picture, a list item or a title's picture, by its absolute path
// or file address (model/chosen_folders.h, namesPrivateFile). Any thread.
bool readsPrivateFile(const InputState& input);

// The digest (SHA-256, hex) of what a show's JSON would start, load or open,
// its relative paths read from `folder` (the preset's; empty: as written);
// empty when nothing. Any thread.
std::string programsDigest(const Json& show, const QString& folder);
// The mark of a show as saved: nullopt when it holds nothing of the kind or
// no key can be had. Any thread.
std::optional<std::string> makerMark(const Json& show);
// Whether `mark` is this user's mark of exactly these (always true for a
// show that holds none), the show read from `folder`. Any thread.
bool madeHere(const Json& show, const Json* mark, const QString& folder = {});

// Holds, releases or counts everything of the kind in a show.
HeldItems holdPrograms(ProductionState& show);
HeldItems releasePrograms(ProductionState& show);
HeldItems heldPrograms(const ProductionState& show);
// Whether a save of the show vouches for what it would run: something
// would be held, nothing is, and no action of it was stored from
// elsewhere (model/stored_actions.h). Any thread.
bool vouchesFor(const ProductionState& show);
// Whether a shortcut is one of the show's own while they are held.
bool shortcutHeld(const ProductionState& show, const Shortcut& shortcut);
// Releases the held slots `loadsAsScanned` accepts (a slot the scan resolves
// inside the VST folders loads with no question); the number released.
int releaseScannedSlots(ProductionState& show, const std::function<bool(const PluginSlot&)>& loadsAsScanned);

// The fingerprint of a file (SHA-256 of its bytes, hex); empty when it
// cannot be read. Any thread.
std::string fileFingerprint(const QString& path);
// The same of a preset document's text.
std::string textFingerprint(std::string_view text);
// The files the user allowed, in the settings' ext "presetTrust" (newest
// first, at most kMaxTrustedFiles). GUI thread.
inline constexpr std::size_t kMaxTrustedFiles = 200;
bool trustedFile(const Store& store, const std::string& fingerprint);
void trustFile(Store& store, const std::string& fingerprint, const std::string& name);

}  // namespace kvn
