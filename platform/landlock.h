#pragma once
// Landlock, the kernel's own confinement of a process to the files, sockets
// and signals it is granted: which version this kernel offers and what it
// handles there, and a ruleset a forked child applies to itself before it
// runs its program. The rights stay with that program and everything it
// starts. Only Linux's system calls; no library of its own.
#include <cstdint>
#include <string>
#include <vector>

namespace kvn {

// The Landlock ABI version of the running kernel, 0 when it has none (too
// old, or Landlock not enabled). Any thread.
int landlockAbi();

// What a ruleset of `abi` handles, so refuses unless a rule grants it:
// every file system right the version knows (pathname Unix sockets from 9
// on), TCP binding and connecting from 4 on (and every network right a
// later version adds), and from 6 on abstract Unix sockets and signals to
// processes outside the domain.
struct LandlockHandled {
    std::uint64_t fs = 0;
    std::uint64_t net = 0;
    std::uint64_t scoped = 0;
};
LandlockHandled landlockHandled(int abi);

// Rights of a rule.
enum class LandlockGrant : std::uint8_t {
    Read,         // read files and list folders
    ReadExecute,  // and run programs and map libraries
    ReadWrite,    // and make, change and remove files below (a private folder)
    Device,       // read and write a device file (/dev/null)
};

struct LandlockRule {
    std::string path;  // a folder (all below it) or a file; one that does not exist is left out
    LandlockGrant grant = LandlockGrant::Read;
};

// Whether a ruleset handles the network rights (so refuses every bind and
// connect), or leaves the network to other fences.
enum class LandlockNetwork : std::uint8_t { Refused, LeftAlone };

// A ruleset made ready before a fork: the child's part allocates nothing
// and calls only system calls.
class LandlockPlan {
public:
    LandlockPlan(int abi, std::vector<LandlockRule> rules, LandlockNetwork network = LandlockNetwork::Refused);

    // In the forked child: no new privileges, the rules (and read and run
    // of the open file `program`, which may lie where a path no longer
    // leads), then the domain on this process. 0, or the errno of the step
    // that failed.
    int applyInChild(int program) const;

private:
    struct Prepared {
        const char* path;
        std::uint64_t access;
    };
    LandlockHandled handled_;
    std::vector<LandlockRule> rules_;
    std::vector<Prepared> prepared_;
};

}  // namespace kvn
