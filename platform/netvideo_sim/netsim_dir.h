#pragma once
// Where the stand-in network video runtimes meet: one folder of Unix
// sockets, one per published source, each beside a small text file naming
// the source (its name, its URL address "127.0.0.1:<port>", the publishing
// process). The folder is KVN_NETSIM_DIR when set, else "netsim" in the
// user's private run-time folder (runtime_dir.h), used only while it is
// this user's with mode 0700. Faults of the strict runtime are appended
// to its "faults.log".
#include <string>
#include <string_view>
#include <vector>

namespace kvn::netsim {

enum class Proto { Ndi, Omt };

// "ndi" or "omt".
const char* protoName(Proto proto);
// The protocol a name spells ("ndi", "omt"); false when neither.
bool protoFromName(std::string_view name, Proto& proto);

// The meeting folder, made (mode 0700) when missing; empty when it cannot be
// (or, inside the run-time folder, is not private).
std::string folder();

// One published source as its file names it.
struct SourceEntry {
    std::string name;
    std::string url;     // "127.0.0.1:<port>"
    std::string socket;  // full path of its Unix socket
    long pid = 0;
};

// The socket and the description file of a source name (the file name is
// a hash of the name, so any name fits a socket address).
std::string socketPath(Proto proto, std::string_view name);
std::string infoPath(Proto proto, std::string_view name);

// Writes the description of a source (atomically); false on failure.
bool writeInfo(Proto proto, const SourceEntry& entry);
void removeInfo(Proto proto, std::string_view name);
// The source of that name whose publisher still runs; false when none.
bool findSource(Proto proto, std::string_view name, SourceEntry& out);
// The same by URL address.
bool findSourceByUrl(Proto proto, std::string_view url, SourceEntry& out);
// Every source whose publisher still runs, by file name.
std::vector<SourceEntry> liveSources(Proto proto);

// Whether KVN_NETSIM_FAIL (a comma-separated list) names this operation
// ("initialize", "recv_create", "send_create", "find_create").
bool failing(std::string_view operation);

// A fault of the strict runtime: one line on standard error and in faults.log.
void reportFault(const std::string& text);

}  // namespace kvn::netsim
