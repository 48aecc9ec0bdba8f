#pragma once
// The source of one Audio Monitor input: its tap on the measured sound,
// drained and measured on the render worker at every pass, and at most
// about 34 pictures a second.
#include "sources/generated/gen_source.h"
#include "sources/generated/monitor.h"
#include "sources/generated/tap_drain.h"

#include <mutex>
#include <string>

namespace kvn::gen {

class MonitorSource : public GenSource {
public:
    MonitorSource(const InputState& input, EngineHost* host);
    ~MonitorSource() override;

    // GUI thread: the tap and caption of `params` (parsed); a new tap name
    // replaces the tap and clears the meters at the next pass. Without a
    // host there is neither.
    void configure(const Params& params);
    std::string tapName() const;
    QString caption() const;

protected:
    bool needsRedraw(const Params& params, double now, std::int64_t frameIndex, bool changed) override;
    bool render(QImage& picture, const Params& params, double now, std::int64_t frameIndex, bool changed) override;
    void applyParams(const Params& oldParams, const Params& newParams) override;

private:
    mutable std::mutex tapMutex_;
    TapSlot tap_;               // guarded
    QString caption_;           // guarded
    bool resetPending_ = true;  // guarded
    Monitor monitor_;           // worker
    double lastUpdate_ = -1;    // worker
    double lastRedraw_ = -1;    // worker
};

}  // namespace kvn::gen
