#pragma once
// Which shows may start the programs their inputs name (a Custom input runs
// the Python script its settings name, as this user): a preset is a file
// users get from anyone, and opening one never runs code unasked.
//
// A preset this user saved on this computer carries a maker mark: the
// digest of what its inputs would start, sealed with this user's key
// (platform/seal.h), which opens nowhere else and no longer matches once
// those inputs change. Any other show read from a file comes with those
// inputs held (InputState::programHeld) until the user allows them; the file the
// user allowed stays trusted by its fingerprint in the user's settings.
#include "model/json.h"

#include <QString>
#include <optional>
#include <string>
#include <string_view>

namespace kvn {

class Store;
struct ProductionState;

// The preset document's member that holds the mark.
inline constexpr const char* kMakerMember = "maker";

// The digest (SHA-256, hex) of what a show's inputs would start: the type
// and source of every input whose kind starts a program; empty when none
// does. Any thread.
std::string programsDigest(const Json& show);
// The mark of a show as saved: nullopt when it starts no program or no
// key can be had. Any thread.
std::optional<std::string> makerMark(const Json& show);
// Whether `mark` is this user's mark of exactly these programs (always true
// for a show that starts none). Any thread.
bool madeHere(const Json& show, const Json* mark);

// Holds, releases or counts the held inputs whose kind starts a program.
int holdPrograms(ProductionState& show);
int releasePrograms(ProductionState& show);
int heldPrograms(const ProductionState& show);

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
