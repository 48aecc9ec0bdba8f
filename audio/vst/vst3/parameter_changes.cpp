/*
 * Holds parameter automation for a process call in storage sized beforehand. ParameterChanges
 * hands out one queue per parameter id, and each queue keeps its points sorted by sample offset,
 * with one value per offset. Adding to either allocates nothing and is refused when full.
 */
#include "audio/vst/vst3/parameter_changes.h"

#include <algorithm>

namespace kvn::vst3 {

// Even a zero or negative capacity leaves room for one point.
ParameterValueQueue::ParameterValueQueue(int32 capacity) : points_(std::size_t(std::max(capacity, 1))) {}

void ParameterValueQueue::reset(ParamID id)
{
    id_ = id;
    count_ = 0;
}

tresult ParameterValueQueue::getPoint(int32 index, int32& sampleOffset, ParamValue& value)
{
    if (index < 0 || std::size_t(index) >= count_)
        return kInvalidArgument;
    sampleOffset = points_[std::size_t(index)].offset;
    value = points_[std::size_t(index)].value;
    return kResultOk;
}

tresult ParameterValueQueue::addPoint(int32 sampleOffset, ParamValue value, int32& index)
{
    std::size_t at = 0;
    while (at < count_ && points_[at].offset < sampleOffset)
        ++at;
    // Tested before the capacity check, so an existing offset can be overwritten even in a full
    // queue.
    if (at < count_ && points_[at].offset == sampleOffset) {
        points_[at].value = value;
        index = int32(at);
        return kResultOk;
    }
    if (count_ == points_.size())
        return kResultFalse;
    // Moves from the back so no point is overwritten before it is copied. With offsets 0 and 64,
    // adding 32 finds at = 1 and moves 64 to index 2; indexes returned earlier may therefore be
    // out of date.
    for (std::size_t i = count_; i > at; --i)
        points_[i] = points_[i - 1];
    points_[at] = {sampleOffset, value};
    ++count_;
    index = int32(at);
    return kResultOk;
}

ParameterChanges::ParameterChanges(int32 maxParameters) { setMaxParameters(maxParameters); }

void ParameterChanges::setMaxParameters(int32 maxParameters)
{
    // Allocates and replaces all queues, so queue pointers handed out before become invalid; keep
    // it out of processing.
    queues_.assign(std::size_t(std::max(maxParameters, 0)), ParameterValueQueue(kPointsPerQueue));
    used_ = 0;
}

IParamValueQueue* ParameterChanges::getParameterData(int32 index)
{
    return index >= 0 && std::size_t(index) < used_ ? &queues_[std::size_t(index)] : nullptr;
}

IParamValueQueue* ParameterChanges::addParameterData(const ParamID& id, int32& index)
{
    for (std::size_t i = 0; i < used_; ++i)
        if (queues_[i].getParameterId() == id) {
            index = int32(i);
            return &queues_[i];
        }
    if (used_ == queues_.size())
        return nullptr;
    // Gives the slot its new id and drops any points it held.
    queues_[used_].reset(id);
    index = int32(used_);
    return &queues_[used_++];
}

}  // namespace kvn::vst3
