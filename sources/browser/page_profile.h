#pragma once
// The operator's profile of pages from the network as its hosts are given
// it. It is kept across runs in the data folder's "browser"; while the
// program runs its hosts use a copy of it in the run-time folder (one for
// each data folder), which the first host's child makes from it
// (ConfinedCommand::copied) and every host has bound in as its profile:
// no bind of a host's shows where the data folder or the profile lies (a
// bind's source path is in the host's /proc/self/mountinfo). The copy is
// taken back into "browser", whole or not at all, whenever no host uses it
// (a host that starts meanwhile leaves it for its own end), and it outlives
// a crash of the program in the run-time folder, where the next run's
// hosts go on from it.
#include <QString>
#include <cstdint>
#include <optional>
#include <sys/types.h>

namespace kvn {

struct ProfileCopy {
    QString folder;       // the copy's folder
    bool fresh = false;   // just made: to be filled from "browser"
};

// The copy the next host of the operator's profile uses, made where there
// is none, `owner`'s (the id the host runs as); counted as in use until
// profileHostEnded. nullopt with the reason. GUI thread.
std::optional<ProfileCopy> profileCopyForHost(uid_t owner, QString* why);

// A host that used the copy ended: when none uses it any more, it is
// taken back into "browser". One that never ran leaves the profile as it
// was, and a fresh copy it was to fill is removed. Any thread but the GUI
// thread: it copies the profile.
void profileHostEnded(const ProfileCopy& copy, bool ran, uid_t owner);

// The most a profile may hold to be copied.
constexpr std::uint64_t kMostProfileBytes = std::uint64_t(2) << 30;

}  // namespace kvn
