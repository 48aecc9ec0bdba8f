/*
 * Copies events into and out of preallocated slots, the first count_ of which are live; pointers
 * inside an event are copied, not their data.
 */
#include "audio/vst/vst3/event_list.h"

namespace kvn::vst3 {

tresult EventList::getEvent(int32 index, Event& e)
{
    if (index < 0 || std::size_t(index) >= count_)
        return kInvalidArgument;
    e = events_[std::size_t(index)];
    return kResultOk;
}

tresult EventList::addEvent(Event& e)
{
    if (count_ == events_.size())
        return kResultFalse;
    events_[count_++] = e;
    return kResultOk;
}

}  // namespace kvn::vst3
