#pragma once
// The host's event list of one process call, of a fixed capacity: events
// beyond it are refused, nothing is allocated after construction.
#include "audio/vst/vst3/events.h"
#include "audio/vst/vst3/ref.h"

#include <algorithm>
#include <vector>

namespace kvn::vst3 {

class EventList : public Unowned<IEventList> {
public:
    explicit EventList(int32 capacity = 50) : events_(std::size_t(std::max(capacity, 0))) {}

    void clear() { count_ = 0; }
    int32 capacity() const { return int32(events_.size()); }

    int32 getEventCount() override { return int32(count_); }
    tresult getEvent(int32 index, Event& e) override;
    tresult addEvent(Event& e) override;  // kResultFalse when full

private:
    std::vector<Event> events_;
    std::size_t count_ = 0;
};

}  // namespace kvn::vst3
