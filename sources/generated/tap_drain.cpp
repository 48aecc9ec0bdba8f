/*
 * Empties a tap's ring block by block into a caller's function, lists the inputs that have sound,
 * and keeps one tap registered with the host. A slot closes its old tap before it asks for a new
 * one, and closes the last one when destroyed.
 */
#include "sources/generated/tap_drain.h"

#include "audio/audio_tap.h"
#include "audio/virtual_cables.h"
#include "model/input_state.h"
#include "model/store.h"

#include <array>

namespace kvn::gen {
namespace {

constexpr std::size_t kBlockFrames = 4800;

}  // namespace

std::size_t drainTap(AudioTap& tap, const std::function<void(const float* frames, std::size_t count)>& sink)
{
    alignas(32) std::array<float, kBlockFrames * 2> scratch;
    std::size_t total = 0;
    for (;;) {
        const std::uint64_t taken = tap.ring.read(scratch.data(), kBlockFrames);
        if (taken == 0)
            return total;
        sink(scratch.data(), std::size_t(taken));
        total += std::size_t(taken);
    }
}

void appendSoundInputs(const Store& store, std::vector<std::pair<QString, std::string>>& choices)
{
    for (const InputState& input : store.state.inputs) {
        if (input.hasAudio)
            choices.emplace_back(QStringLiteral("Input %1: %2").arg(input.number).arg(QString::fromStdString(input.title)),
                                 "ch:" + input.key);
    }
}

TapSlot::~TapSlot() { close(); }

bool TapSlot::set(const std::string& name)
{
    // opened_ is tested besides the name, so a first set() with an empty name still opens a tap,
    // and set() after close() reopens the same name.
    if (opened_ && name_ == name)
        return false;
    close();
    name_ = name;
    opened_ = true;
    if (host_)
        tap_ = host_->addTap(name, 2);
    return true;
}

std::shared_ptr<AudioTap> TapSlot::current() const { return tap_; }

void TapSlot::close()
{
    if (tap_ && host_)
        host_->removeTap(tap_);
    tap_.reset();
    opened_ = false;
}

}  // namespace kvn::gen
