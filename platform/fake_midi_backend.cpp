/*
 * Simulates MIDI ports in memory: a test plugs devices, injects input and reads back what was
 * sent. The backend and the handles it opens hold the same Shared state through shared_ptr, so a
 * handle stays usable after the backend is gone. Opening goes through Shared::take, which turns a
 * port index into a device name; from then on, input and output are matched by that name. One
 * mutex guards all of it, and receivers are called outside it.
 */
#include "platform/midi_backend.h"

#include <algorithm>
#include <map>

namespace kvn {

// The methods here do not lock: the caller must already hold the mutex, which is not recursive.
struct FakeMidiBackend::Shared {
    mutable std::mutex mutex;
    std::vector<Device> devices;
    int failAt = -1;
    int nextInput = 0;
    std::map<int, std::pair<std::string, MidiReceive>> inputs;  // by opening
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> sent;

    // The devices with that direction, in plug order.
    std::vector<std::string> names(bool input) const
    {
        // A port index counts only devices of one direction. With A input only, B output only and
        // C both, the inputs are A, C and the outputs B, C, so index 1 opens C either way.
        std::vector<std::string> out;
        for (const Device& device : devices)
            if (input ? device.input : device.output)
                out.push_back(device.name);
        return out;
    }
    // The name at `index`, or empty when the test asked this opening to fail.
    std::string take(bool input, int index, std::string* error)
    {
        const std::vector<std::string> list = names(input);
        if (index == failAt || index < 0 || index >= int(list.size())) {
            // The requested failure is used up by the first opening at that index, input or
            // output; the next attempt goes through if the index is in range.
            if (index == failAt)
                failAt = -1;
            if (error)
                *error = "the fake refused port " + std::to_string(index);
            return {};
        }
        return list[std::size_t(index)];
    }
};

namespace {

class FakeInput : public MidiInput {
public:
    FakeInput(std::shared_ptr<FakeMidiBackend::Shared> shared, int id) : shared_(std::move(shared)), id_(id) {}
    ~FakeInput() override
    {
        std::lock_guard lock(shared_->mutex);
        // Closing is just this removal: inject no longer finds the receiver and openInputs counts
        // one less.
        shared_->inputs.erase(id_);
    }

private:
    std::shared_ptr<FakeMidiBackend::Shared> shared_;
    int id_;
};

class FakeOutput : public MidiOutput {
public:
    FakeOutput(std::shared_ptr<FakeMidiBackend::Shared> shared, std::string name)
        : shared_(std::move(shared)), name_(std::move(name))
    {
    }
    bool send(const std::vector<std::uint8_t>& bytes) override
    {
        std::lock_guard lock(shared_->mutex);
        shared_->sent.emplace_back(name_, bytes);
        return true;
    }

private:
    std::shared_ptr<FakeMidiBackend::Shared> shared_;
    std::string name_;
};

}  // namespace

FakeMidiBackend::FakeMidiBackend() : shared_(std::make_shared<Shared>()) {}
FakeMidiBackend::~FakeMidiBackend() = default;

void FakeMidiBackend::plug(Device device)
{
    std::lock_guard lock(shared_->mutex);
    shared_->devices.push_back(std::move(device));
}

void FakeMidiBackend::unplug(const std::string& name)
{
    std::lock_guard lock(shared_->mutex);
    // Only the list of ports changes. Inputs already open keep their entry and still get what is
    // injected under that name, while later devices move down one index.
    std::erase_if(shared_->devices, [&](const Device& device) { return device.name == name; });
}

void FakeMidiBackend::failOpeningAt(int index)
{
    std::lock_guard lock(shared_->mutex);
    shared_->failAt = index;
}

void FakeMidiBackend::inject(const std::string& device, const std::vector<std::uint8_t>& bytes)
{
    // The receivers are copied under the lock and called after it is released, so that one may
    // call back into the backend or close an input without deadlocking on the mutex.
    std::vector<MidiReceive> receivers;
    {
        std::lock_guard lock(shared_->mutex);
        for (const auto& [id, input] : shared_->inputs)
            if (input.first == device)
                receivers.push_back(input.second);
    }
    for (const MidiReceive& receive : receivers)
        receive(bytes);
}

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> FakeMidiBackend::sent() const
{
    std::lock_guard lock(shared_->mutex);
    // A copy of the whole log since construction; reading it does not empty it.
    return shared_->sent;
}

int FakeMidiBackend::openInputs() const
{
    std::lock_guard lock(shared_->mutex);
    return int(shared_->inputs.size());
}

bool FakeMidiBackend::inputNames(std::vector<std::string>& names, std::string*)
{
    std::lock_guard lock(shared_->mutex);
    names = shared_->names(true);
    return true;
}

bool FakeMidiBackend::outputNames(std::vector<std::string>& names, std::string*)
{
    std::lock_guard lock(shared_->mutex);
    names = shared_->names(false);
    return true;
}

std::unique_ptr<MidiInput> FakeMidiBackend::openInput(int index, const std::string&, MidiReceive receive,
                                                      std::string* error)
{
    std::lock_guard lock(shared_->mutex);
    const std::string name = shared_->take(true, index, error);
    if (name.empty())
        return nullptr;
    // Ids are not reused, so opening one device twice gives two entries. Each gets the injected
    // bytes, in opening order, and closing one leaves the other.
    const int id = shared_->nextInput++;
    shared_->inputs.emplace(id, std::make_pair(name, std::move(receive)));
    return std::make_unique<FakeInput>(shared_, id);
}

std::unique_ptr<MidiOutput> FakeMidiBackend::openOutput(int index, const std::string&, std::string* error)
{
    std::lock_guard lock(shared_->mutex);
    const std::string name = shared_->take(false, index, error);
    if (name.empty())
        return nullptr;
    return std::make_unique<FakeOutput>(shared_, name);
}

}  // namespace kvn
