#pragma once
// Plug-in states of the Last Preset kept beside it. last.kavr is rewritten
// after every change, and a show's plug-in states may be megabytes that
// rarely change: a state text longer than kStateBesideBytes is written once,
// into the folder "last-states" beside last.kavr under the name of its
// SHA-256, and the document keeps that name ("stateFile") with an empty
// "state". A build that knows nothing of them opens the show with those
// plug-ins at their own initial state, never with a wrong one. Presets the
// user saves keep their states inside. Any thread (the autosave's writer,
// the preset readers).
#include "model/json.h"

#include <QString>
#include <cstddef>
#include <set>
#include <string>

namespace kvn {

inline constexpr std::size_t kStateBesideBytes = 64 * 1024;

// "<folder of last.kavr>/last-states".
QString statesFolderBeside(const QString& lastPath);

// Moves the long states of a show's JSON out into `folder` (a file already
// there is not written again) and gives the names it refers to. Throws
// std::runtime_error when a state cannot be written.
std::set<std::string> putStatesBeside(Json& show, const QString& folder);

// Brings back the states a show's JSON names from `folder`; a name that is
// no state file's, or a file missing or past a state's cap, leaves the state
// empty (the plug-in starts from its own) and is logged.
void takeStatesBack(Json& show, const QString& folder);

// Removes the state files of `folder` that `kept` does not name.
void dropStatesBut(const std::set<std::string>& kept, const QString& folder);

}  // namespace kvn
