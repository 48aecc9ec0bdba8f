#include "meetings/media/message_reader.h"

#include "model/beside_gui.h"

#include <deque>

namespace kvn::telemost {

struct MessageReader::State {
    std::deque<Read> waiting;
    bool reading = false;  // one is being read beside the GUI thread
    bool dropped = false;  // cleared or deleted: no more steps
};

MessageReader::MessageReader() : state_(std::make_shared<State>()) {}

MessageReader::~MessageReader() { state_->dropped = true; }

void MessageReader::clear()
{
    state_->dropped = true;
    state_ = std::make_shared<State>();
}

std::size_t MessageReader::waiting() const { return state_->waiting.size() + (state_->reading ? 1 : 0); }

void MessageReader::post(qsizetype bytes, Read read)
{
    State& state = *state_;
    if (!state.reading && state.waiting.empty() && bytes <= kReadAtOnceBytes) {
        // The step may delete this reader: nothing here is touched after it.
        if (const Step step = read())
            step();
        return;
    }
    state.waiting.push_back(std::move(read));
    if (!state.reading)
        readNext(state_);
}

void MessageReader::readNext(const std::shared_ptr<State>& state)
{
    if (state->dropped || state->waiting.empty()) {
        state->reading = false;
        return;
    }
    state->reading = true;
    Read read = std::move(state->waiting.front());
    state->waiting.pop_front();
    besideGui([state, read = std::move(read)]() -> GuiStep {
        Step step = read();
        return [state, step = std::move(step)] {
            if (state->dropped)
                return;
            if (step)
                step();
            readNext(state);  // the state outlives a step that deletes the reader
        };
    });
}

}  // namespace kvn::telemost
