#pragma once
// The host's parameter changes of one process call: up to a fixed number
// of queues, each holding up to a fixed number of points in sample-offset
// order. A point at an offset already held replaces that point's value, so
// any number of edits of one parameter at one offset take one point. Sized
// by setMaxParameters (allocates); clearQueue and the interface calls
// allocate nothing (the mix thread's side).
#include "audio/vst/vst3/parameters.h"
#include "audio/vst/vst3/ref.h"

#include <vector>

namespace kvn::vst3 {

class ParameterValueQueue final : public Unowned<IParamValueQueue> {
public:
    explicit ParameterValueQueue(int32 capacity);

    ParamID getParameterId() override { return id_; }
    int32 getPointCount() override { return int32(count_); }
    tresult getPoint(int32 index, int32& sampleOffset, ParamValue& value) override;
    // kResultFalse when full.
    tresult addPoint(int32 sampleOffset, ParamValue value, int32& index) override;

    void reset(ParamID id);

private:
    struct Point {
        int32 offset;
        ParamValue value;
    };
    ParamID id_ = 0;
    std::vector<Point> points_;
    std::size_t count_ = 0;
};

class ParameterChanges : public Unowned<IParameterChanges> {
public:
    static constexpr int32 kPointsPerQueue = 32;

    explicit ParameterChanges(int32 maxParameters = 0);
    void setMaxParameters(int32 maxParameters);
    void clearQueue() { used_ = 0; }

    int32 getParameterCount() override { return int32(used_); }
    IParamValueQueue* getParameterData(int32 index) override;
    // The queue of `id` (the one already in use, else a fresh one); null
    // when all are in use.
    IParamValueQueue* addParameterData(const ParamID& id, int32& index) override;

private:
    std::vector<ParameterValueQueue> queues_;
    std::size_t used_ = 0;
};

}  // namespace kvn::vst3
