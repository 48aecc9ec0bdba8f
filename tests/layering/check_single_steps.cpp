// The single-step check: each step below has one definition in the
// program's libraries, in its home file; every other user calls it. A
// second copy of a reader of outside packets is a second place for a fault
// to hide and a second thing to fuzz. Each step is recognised by what any
// copy of it has to write (the header length from the CSRC count, the
// RTCP feedback header, the 60-300 ms gap limit, the FU-A header rebuilt),
// in the .cpp and .h files of every library folder, comments left out.
// Tests and benchmarks are not read: they build packets by hand.
//
//   check_single_steps <source tree>
// Prints one line per second copy (file:line and the step) and exits 1
// when there is any; 0 when every step has its one home, 2 when the tree
// cannot be read or a home does not hold its step.
#include "library_tree.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Step {
    const char* name;
    const char* home;  // the one file that defines it
    std::vector<std::string> hints;  // one of them is in every line of the shape (a cheap first look)
    std::regex shape;  // a line any definition of it holds
};

const std::vector<Step>& steps()
{
    static const std::vector<Step> table = {
        {"RTP header reader", "platform/rtc/rtp_packets.cpp", {"12", "<<"},
         // The fixed header's length from the CSRC count, or the SSRC read
         // from bytes 8 to 11.
         std::regex(R"(\b12\s*\+\s*4\s*\*[^;]*&\s*0x0?[fF]\b|\[\s*8\s*\]\s*\)?\s*<<\s*24)")},
        {"RTCP feedback writer", "platform/rtc/rtcp_packets.cpp", {"0xC", "0xc", "205", "206", "kRtcp"},
         // A transport-layer (205) or payload-specific (206) feedback
         // header: written as a byte list, byte by byte, or by type.
         std::regex(R"(\{\s*(0x8[0-9a-fA-F]|0x80\s*\|\s*\w+)\s*,\s*(0x[cC][dDeE]|20[56])\s*(\}|,\s*(0x)?0+\b))"
                    R"(|push_back\(\s*(std::byte\(\s*)?(20[56]|0x[cC][dDeE])\b|\(\s*\w+\s*,\s*kRtcp(Rtpfb|Psfb)\s*\))")},
        {"reorder buffer", "meetings/media/reorder_buffer.cpp", {"300000"},
         // The wait for a missing packet, bounded to 60..300 ms.
         std::regex(R"(\b60000\s*,\s*300000\b)")},
        {"H.264 depacketizer", "meetings/media/h264_depacketizer.cpp", {"0xE0", "0xe0"},
         // A fragmented NAL unit's header rebuilt from the FU indicator and
         // the FU header (RFC 6184 section 5.8).
         std::regex(R"(&\s*0x[eE]0\s*\)?\s*\|\s*\(?[^;]*&\s*0x1[fF]\b)")},
    };
    return table;
}

// The line without its comments; `inComment` carries a /* */ across lines.
std::string code(const std::string& line, bool& inComment)
{
    std::string out;
    for (std::size_t i = 0; i < line.size(); ++i) {
        if (inComment) {
            if (line.compare(i, 2, "*/") == 0) {
                inComment = false;
                ++i;
            }
            continue;
        }
        if (line.compare(i, 2, "//") == 0)
            break;
        if (line.compare(i, 2, "/*") == 0) {
            inComment = true;
            ++i;
            continue;
        }
        out += line[i];
    }
    return out;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || !fs::is_directory(argv[1])) {
        std::cerr << "usage: check_single_steps <source tree>\n";
        return 2;
    }
    const fs::path root = fs::path(argv[1]).lexically_normal();
    const std::vector<layering::Library> libraries = layering::readLibraries(root);
    if (libraries.empty()) {
        std::cerr << "check_single_steps: no kvn_add_library folder in " << root << "\n";
        return 2;
    }
    std::vector<bool> homed(steps().size(), false);
    int faults = 0;
    for (const layering::Library& library : libraries)
        for (const fs::path& file : layering::sourcesOf(root, library, libraries)) {
            const std::string relative = fs::relative(file, root).generic_string();
            std::ifstream in(file);
            std::string line;
            bool inComment = false;
            for (int number = 1; std::getline(in, line); ++number) {
                const std::string text = code(line, inComment);
                for (std::size_t i = 0; i < steps().size(); ++i) {
                    const Step& step = steps()[i];
                    const bool hinted = std::any_of(step.hints.begin(), step.hints.end(),
                                                    [&](const std::string& hint) { return text.find(hint) != std::string::npos; });
                    if (!hinted || !std::regex_search(text, step.shape))
                        continue;
                    if (relative == step.home) {
                        homed[i] = true;
                        continue;
                    }
                    std::cout << relative << ":" << number << ": a second " << step.name << " (the one is "
                              << step.home << ")\n";
                    ++faults;
                }
            }
        }
    for (std::size_t i = 0; i < steps().size(); ++i)
        if (!homed[i]) {
            std::cerr << "check_single_steps: " << steps()[i].home << " holds no " << steps()[i].name << "\n";
            return 2;
        }
    if (faults > 0)
        return 1;
    std::cout << "Single steps kept: each of " << steps().size() << " steps is defined once\n";
    return 0;
}
