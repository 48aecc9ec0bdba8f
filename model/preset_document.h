#pragma once
// The preset document: the show's JSON form under a small header, and how a
// document is read back (version migration, repair). Used by presets and
// bundles; Presets::document and Presets::readDocument are its public face.
#include "model/json.h"
#include "model/production_state.h"
#include "model/program_trust.h"

#include <QString>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace kvn {

// Documents larger than this are refused: a show of thousands of inputs
// takes a few MiB, so anything near it is no preset.
inline constexpr std::int64_t kMaxPresetBytes = std::int64_t(256) << 20;

// {"format": "Kavren-preset", "saved", "state", "version"}, plus "unsaved"
// when given and the maker mark when the show starts programs none of which
// is held; the show as saved (run state cleared, transient overlays on, its
// secrets sealed).
Json presetDocument(const ProductionState& show, std::optional<bool> unsaved);

// The document's text (indent 1) when the reader takes it back; else throws
// std::runtime_error with the reason, before anything is written: a show
// past a cap (model/show_caps.h), more values than a preset may hold, or
// a text past kMaxPresetBytes.
std::string readableDocumentText(const ProductionState& show, const Json& document);

// The text of the Last Preset: the document with its long plug-in states
// written beside it into `statesFolder` (model/preset_states.h), whose
// names are added to `names`. Throws when a state cannot be written.
std::string lastPresetText(const ProductionState& show, bool unsaved, const QString& statesFolder,
                           std::set<std::string>& names);

// The show of a document: the "state" of a preset document, else the
// document itself (a bare show); null when that is no object.
Json* documentShow(Json& document);

struct ReadPreset {
    ProductionState show;
    bool unsaved = false;  // the document's "unsaved" (last.kavr)
    // Whether this user saved it on this computer (model/program_trust.h);
    // when not, what it would start, load or open comes held: `held`.
    bool madeHere = true;
    HeldItems held;
    // The secrets that were sealed by another user or on another computer
    // and read as empty (model/show_secrets.h).
    std::vector<std::string> lostSecrets;
};
// Throws std::runtime_error for text that is no JSON object or no show; the
// message never quotes the text.
// `statesFolder` (the Last Preset's) brings back the states kept beside it;
// the relative media paths name files in `folder` (the preset's) when given.
ReadPreset readPresetDocument(std::string_view text, const QString& statesFolder = QString(),
                              const QString& folder = QString());

}  // namespace kvn
