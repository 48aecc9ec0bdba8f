#pragma once
// kvn-netvideo-sim: the stand-in network video runtimes' command line.
//   publish --proto ndi|omt --name N [--size WxH] [--fps N/D] [--fourcc F] [--interlaced]
//           [--video FILE|-] [--audio FILE --rate R --channels C] [--frame-flags N] [--colour-space N]
//           [--stall-until FILE]   (reads nothing receivers send until FILE exists)
//   list --proto ndi|omt
//   watch --proto ndi|omt --name N --frames K --out FILE [--audio-out FILE] [--audio-frames K]
//         [--timeout S] [--first-fourcc F] [--first-centre "b0 b1 b2 b3"]
#include <map>
#include <string>
#include <vector>

namespace kvn::netsim::cli {

// "--name value" pairs and bare switches ("--interlaced" maps to "").
struct Arguments {
    std::map<std::string, std::string> values;
    bool has(const std::string& key) const { return values.count(key) != 0; }
    std::string get(const std::string& key, const std::string& otherwise = {}) const;
};

// False (with a message on standard error) when an argument is not "--name".
bool parseArguments(const std::vector<std::string>& words, const std::vector<std::string>& switches, Arguments& out);

int publish(const Arguments& arguments);
int list(const Arguments& arguments);
int watch(const Arguments& arguments);

// Exits with a message on standard error.
[[noreturn]] void fail(const std::string& message);

}  // namespace kvn::netsim::cli
