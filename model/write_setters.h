#pragma once
// Who set the places the program later writes to. A call from elsewhere
// that sets one (a stream's address or key, the recording or MultiCorder
// folder, a Replay input's folders; by a function of its own, a preset or
// an imported settings file) is kept with what it set, so that the writer,
// when it opens its file, judges it as that caller was judged
// (app/write_judge.h), and not as the window that starts the recording.
//
// A place is kept by its value, not by where it stands: a stream address
// set from elsewhere in a streaming profile and copied into the show by a
// later open is still the one that caller set. A value set again by this
// user (Kavren's window, this user's own program) is this user's. Not
// saved: a record lasts while the program runs. GUI thread.
#include "model/caller.h"

#include <map>
#include <set>
#include <string>
#include <string_view>

namespace kvn {

struct AppSettings;
struct ProductionState;
struct StreamingDestination;

// The value of a stream's destination, of its address and key (what makes
// the file a stream to a file writes), and of a folder.
std::string streamTargetValue(const StreamingDestination& destination);
std::string folderValue(const std::string& folder);

// Every such value the settings and the show hold now: each stream
// destination of the show and of every streaming profile, the recording
// and MultiCorder folders, and each Replay input's recording and export
// folders.
std::set<std::string> writtenPlaces(const AppSettings& settings, const ProductionState& show);

class WriteSetters {
public:
    // Keeps `caller` with each value of `now` that `before` did not hold;
    // a call of this user forgets them instead. Values `now` no longer
    // holds are forgotten.
    void recordNew(const std::set<std::string>& before, const std::set<std::string>& now, const Caller& caller);
    // Who set `value`: the caller kept with it, else this user's window (a
    // default Caller).
    Caller setterOf(const std::string& value) const;

private:
    std::map<std::string, Caller, std::less<>> setters_;
};

}  // namespace kvn
