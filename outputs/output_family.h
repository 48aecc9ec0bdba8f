#pragma once
// What every output family answers to the outputs façade (kvn::Outputs): the
// session kinds it runs, and its part in what the façade does across
// families: stopping everything, the production's output status, the link
// checks, settings changes, and what its sessions' failures and ends mean.
// A family plugs in by registering one controller with the façade
// (Outputs::addFamily); the façade asks the families in registration order.
// GUI thread.
#include "outputs/output_kind.h"
#include "render/view_kind.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace kvn {

namespace enc {
struct SessionStats;
}

class OutputProbes;
class OutputSessions;
class OutputsLog;
class Store;
struct OutputEntry;
struct OutputsStatus;

// A source name ("Output 1", "Preview", an input's title, …) as the view a
// session of it captures.
using SourceViews = std::function<ViewKind(const std::string& source)>;

// What a family that runs sessions is made with. Not owned.
struct SessionFamilyParts {
    Store& store;              // the show, its settings and the output status
    OutputSessions& sessions;  // the one session list
    OutputsLog& log;
    SourceViews views;
    std::function<void()> statusChanged;  // brings the production's output status in step
    const OutputProbes* probes = nullptr;  // the hooks of other modules (a recording's start timecode)
};

class OutputFamily {
public:
    virtual ~OutputFamily() = default;

    // The family's name in the façade's registry ("recordings", "streams", …).
    virtual std::string name() const = 0;
    // The session kinds the family starts; none for families without
    // encoder sessions (the full-screen windows, snapshots).
    virtual std::vector<OutputKind> kinds() const { return {}; }

    // Everything stops (the application quits): what the family runs besides
    // its sessions (timers, windows, takes) ends. The façade stops every
    // session afterwards.
    virtual void stopAll() {}
    // Writes the family's fields of the production's output status into
    // `status`, which holds the current values.
    virtual void writeStatus(OutputsStatus& status) const { (void)status; }
    // Every 500 ms, before the façade brings the output status in step (its
    // running counts move on): the family's lost and regained links become
    // notices. True when a field it writes into the status changed.
    virtual bool checkConnections() { return false; }
    // After a settings change, before running sessions follow their sources.
    virtual void settingsChanged() {}

    // Who a report of a session of one of its kinds speaks for (`tag`: the
    // reporting sink's, -1 the session's own): the session, or the
    // destination a shared session's sink serves.
    virtual std::string reporter(const OutputEntry& entry, int tag) const;
    // A running session of one of the family's kinds failed (`tag`: the
    // failing sink's, -1 the session's own); the failure is logged already.
    // False leaves the session to the façade, which stops it.
    virtual bool sessionFailed(const std::shared_ptr<OutputEntry>& entry, const std::string& message, int tag)
    {
        (void)entry, (void)message, (void)tag;
        return false;
    }
    // Whether a session of one of its kinds that finished without a failure
    // sent anything anywhere: one that never did gets no "finished" line
    // with counts, its family says why (a stream that never connected).
    virtual bool wentOut(const OutputEntry& entry, const enc::SessionStats& stats) const
    {
        (void)entry, (void)stats;
        return true;
    }
    // A session of one of its kinds finished and was reported with `stats`.
    virtual void sessionFinished(const OutputEntry& entry, const enc::SessionStats& stats)
    {
        (void)entry, (void)stats;
    }
};

}  // namespace kvn
