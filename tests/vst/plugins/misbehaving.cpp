// Modules that misbehave while their factory is asked for, each built with
// its KVN_MISBEHAVE word: "noisy" writes much text (and a false answer)
// to both outputs before it answers; "crash" dies of a signal; "hang" never
// returns; "exit3" ends the process with code 3; "garbage" writes the scan
// marker followed by no record and ends the process with code 0; "flood"
// writes 17 MiB to standard output before it answers; "slow" answers
// after 1.5 s (a scan that takes a while); "wait" answers once the file
// KVN_TEST_SCAN_GATE names exists (at most 25 s, inside the scan's
// timeout), so that a test acts while a scan runs and ends it when done.
#include "plugin_ids.h"
#include "plugin_kit.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>
#include <unistd.h>

namespace kvn::testplug {

namespace {
#define KVN_WORD(w) #w
#define KVN_TEXT(w) KVN_WORD(w)
const std::string kMode = KVN_TEXT(KVN_MISBEHAVE);

void writeAll(int fd, const std::string& text)
{
    for (std::size_t done = 0; done < text.size();) {
        const ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n <= 0)
            return;
        done += std::size_t(n);
    }
}

void misbehave()
{
    if (kMode == "noisy") {
        std::string lines;
        for (int i = 0; i < 5000; ++i)
            lines += "noise line " + std::to_string(i) + " of a chatty plug-in\n";
        writeAll(1, lines + "@@KVNVST@@{\"ok\":false,\"error\":\"an answer of the plug-in's own\"}\n" + lines);
        writeAll(2, lines + lines);
    } else if (kMode == "crash") {
        std::raise(SIGSEGV);
    } else if (kMode == "hang") {
        for (;;)
            ::pause();
    } else if (kMode == "exit3") {
        ::_exit(3);
    } else if (kMode == "garbage") {
        writeAll(1, "\n@@KVNVST@@this is no record\n");
        ::_exit(0);
    } else if (kMode == "slow") {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    } else if (kMode == "wait") {
        const char* gate = std::getenv("KVN_TEST_SCAN_GATE");
        for (int i = 0; gate && i < 1250 && ::access(gate, F_OK) != 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
    } else if (kMode == "flood") {
        const std::string block(65536, 'x');
        for (int i = 0; i < 17 * 16; ++i)
            writeAll(1, block);
    }
}

constexpr uint32 number()
{
    const char* m = KVN_TEXT(KVN_MISBEHAVE);
    switch (m[0]) {
    case 'n': return 9;
    case 'c': return 10;
    case 'h': return 11;
    case 'e': return 12;
    case 'g': return 13;
    case 's': return 15;
    case 'w': return 30;
    default: return 14;
    }
}
}  // namespace

const PluginDesc& plugin()
{
    static PluginDesc desc{
        "KvnMisbehaving",
        "Fx",
        processorId(number()),
        controllerId(number()),
        {{kAudio, kInput, kMain, 2, "Input"}, {kAudio, kOutput, kMain, 2, "Output"}},
        {},
    };
    desc.beforeFactory = misbehave;
    return desc;
}

}  // namespace kvn::testplug
