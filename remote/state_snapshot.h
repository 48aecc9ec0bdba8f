#pragma once
// The state as the web and TCP servers read it beside the GUI thread: an
// immutable copy of what the XML state, the JSON documents and the tally
// text show, taken on the GUI thread (remote/state_publisher.h) and shared
// by every request made of it. Each document is written from it by the
// thread that answers, the JSON ones and the tally text once for all their
// requests; a document of it is, byte for byte, the one the GUI thread
// writes of the same state.
#include "remote/meter_reader.h"

#include <array>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace kvn {
struct AppSettings;
struct FunctionInfo;
struct ProductionState;
struct SaveFailure;
}  // namespace kvn

namespace kvn::net {

class ListXmlCache;
class StateXmlText;
struct XmlStateTime;

class StateSnapshot {
public:
    // What a snapshot is made with beside the show; the copies of the
    // settings and of the function catalogue are shared with the snapshots
    // before it while they stay as they are.
    struct Parts {
        std::shared_ptr<const AppSettings> settings;
        std::shared_ptr<const std::vector<FunctionInfo>> functions;
        std::shared_ptr<ListXmlCache> lists;  // the texts of the Lists' items
    };

    // The API backend's show and save failures now, with `tally` (its
    // tally now), `parts` and its meters for readers beside the GUI thread
    // (the levels as they are when a document is written), else the levels
    // now. Copies the inputs (a List's items are shared, not copied) and
    // none of what the documents leave out (play lists, data sources'
    // tables, the inputs kept for undo, the modules' data). GUI thread.
    static std::shared_ptr<const StateSnapshot> take(std::string tally, Parts parts);
    // The same of a given show and its run-time values, the levels those
    // `meters` reads now. Any thread that owns its arguments.
    static std::shared_ptr<const StateSnapshot> of(const ProductionState& show, std::string tally,
                                                   const MeterReader& meters, std::vector<SaveFailure> saveFailures,
                                                   Parts parts);
    ~StateSnapshot();
    StateSnapshot(const StateSnapshot&) = delete;
    StateSnapshot& operator=(const StateSnapshot&) = delete;

    // The XML state document, the recording's duration, the replay
    // timecodes and the meter levels of the calling moment. Any thread.
    StateXmlText xml() const;
    // The same at `moment`, its meter levels and save failures the
    // snapshot's. Any thread.
    StateXmlText xmlAt(XmlStateTime moment) const;
    // /statejson, /titlesjson, /shortcutsjson and /api/functions, each
    // written by the first request that asks for it. Any thread.
    const std::string& inputsJson() const;
    const std::string& titlesJson() const;
    const std::string& shortcutsJson() const;
    const std::string& functionsJson() const;
    // /tallyupdate: one character per input. Any thread.
    const std::string& tally() const { return tally_; }

    const Parts& parts() const { return parts_; }

private:
    struct Written {
        std::once_flag once;
        std::string text;
    };

    StateSnapshot(const ProductionState& show, std::string tally, std::vector<SaveFailure> saveFailures,
                  Parts parts);
    template <class Write> const std::string& written(Written& slot, Write write) const;
    // Keeps the levels `meters` reads now.
    void keepLevels(const MeterReader& meters);

    std::unique_ptr<const ProductionState> show_;  // what the documents read of the show
    std::string tally_;
    std::vector<SaveFailure> saveFailures_;
    MeterReader meters_;  // any thread
    std::unordered_map<std::string_view, MeterLevels> inputLevels_;  // kept levels, by the keys in *show_
    std::array<MeterLevels, 8> busLevels_{};                          // by mix index
    Parts parts_;
    mutable Written inputs_, titles_, shortcuts_, functions_;
};

}  // namespace kvn::net
