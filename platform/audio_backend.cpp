/*
 * Decides which audio back end the process uses and hands out a plain pointer to it. The choice
 * sits in one atomic: selectAudioBackend() stores it directly, and without one the first
 * audioBackend() call settles it from the environment. Each back end is created when first asked
 * for, so a later change of choice leaves the earlier object alive.
 */
#include "platform/audio_backend.h"

#include "platform/null_audio.h"
#include "platform/rtaudio_backend.h"

#include <array>
#include <atomic>
#include <cstdlib>
#include <mutex>

namespace kvn {
namespace {

enum class BackendChoice : int { Unset = -1, System = 0, Null = 1, None = 2 };

struct ChoiceName {
    std::string_view name;
    BackendChoice choice;
};
constexpr std::array<ChoiceName, 3> kChoices{{
    {"system", BackendChoice::System},
    {"null", BackendChoice::Null},
    {"none", BackendChoice::None},
}};

BackendChoice choiceNamed(std::string_view name)
{
    for (const ChoiceName& c : kChoices)
        if (c.name == name)
            return c.choice;
    // Unset doubles as the answer for an unknown name.
    return BackendChoice::Unset;
}

std::atomic<BackendChoice> chosen{BackendChoice::Unset};

// Created once on first use and never destroyed: streams and the exit-time
// destructors of their owners may still reach them.
AudioBackend* systemBackend()
{
    static AudioBackend* const backend = makeRtAudioBackend().release();
    return backend;
}

AudioBackend* nullBackend()
{
    static AudioBackend* const backend = makeNullAudioBackend().release();
    return backend;
}

BackendChoice currentChoice()
{
    BackendChoice choice = chosen.load(std::memory_order_acquire);
    if (choice != BackendChoice::Unset)
        return choice;
    // Read only while nothing is chosen; a missing or unknown value means the system's back end.
    const char* env = std::getenv("KVN_AUDIO_BACKEND");
    BackendChoice fromEnv = env ? choiceNamed(env) : BackendChoice::Unset;
    if (fromEnv == BackendChoice::Unset)
        fromEnv = BackendChoice::System;
    // A concurrent selectAudioBackend wins over the environment.
    chosen.compare_exchange_strong(choice, fromEnv, std::memory_order_acq_rel);
    // Read again because the exchange may have failed: if the environment says "null" while
    // another thread selects "none", this returns None.
    return chosen.load(std::memory_order_acquire);
}

}  // namespace

AudioBackend* audioBackend()
{
    switch (currentChoice()) {
    case BackendChoice::Null:
        return nullBackend();
    case BackendChoice::None:
        return nullptr;
    default:
        return systemBackend();
    }
}

bool selectAudioBackend(std::string_view name)
{
    const BackendChoice choice = choiceNamed(name);
    if (choice == BackendChoice::Unset)
        return false;
    chosen.store(choice, std::memory_order_release);
    return true;
}

}  // namespace kvn
