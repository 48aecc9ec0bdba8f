#pragma once
// The user's private run-time folder, for local sockets, shared memory and
// the other per-user run-time files: $XDG_RUNTIME_DIR/kavren, else
// <temp>/kavren-<uid> (temp: $TMPDIR, else /tmp). It is made with mode 0700
// and used only while it is a real folder of this user with exactly that
// mode. A folder someone else made first (or opened to others) is passed
// over: a fresh one from mkdtemp ("kavren-<uid>.XXXXXX" in temp) is used
// instead, and its path is kept in the user's cache folder
// ($XDG_CACHE_HOME, else ~/.cache, "kavren/runtime-folder"), so that every
// process of this user finds that same folder. Any thread; plain C++ (the
// camera libraries and the network-video stand-ins use it too).
#include <string>

namespace kvn::rundir {

struct RuntimeFolder {
    std::string path;       // empty when no private folder can be had
    std::string passedOver; // the usual path when it was not used, else empty
};

RuntimeFolder runtimeFolder();

// Whether `path` is a real folder (no link) of this user with mode 0700.
bool isPrivateFolder(const std::string& path);

// `folder` + "/" + `name`, made with mode 0700 when missing; empty unless
// it then is a private folder.
std::string privateSubfolder(const std::string& folder, const std::string& name);

}  // namespace kvn::rundir
