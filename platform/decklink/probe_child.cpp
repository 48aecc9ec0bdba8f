/*
 * Reads the process's own arguments and, only in probe mode, reports in two steps around the one
 * call that may hang, then ends the process.
 */
#include "platform/decklink/probe_child.h"

#include "platform/decklink/driver.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <unistd.h>

namespace kvn {

namespace decklink {

bool isProbeCommandLine(std::string_view arguments)
{
    constexpr std::string_view kSwitch = "--decklink-probe";
    const std::size_t first = arguments.find('\0');
    if (first == std::string_view::npos)
        return false;
    // For "kvn\0--decklink-probe\0" the rest is 16 characters plus the closing NUL, 17 in all; a
    // third argument makes it longer and fails the size test.
    const std::string_view rest = arguments.substr(first + 1);
    return rest.size() == kSwitch.size() + 1 && rest.substr(0, kSwitch.size()) == kSwitch && rest.back() == '\0';
}

}  // namespace decklink

void decklinkProbeMain()
{
    std::ifstream file("/proc/self/cmdline", std::ios::binary);
    const std::string arguments{std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    if (!decklink::isProbeCommandLine(arguments))
        return;
    std::fputs("\nKVN-DECKLINK loaded\n", stdout);
    // Flushed before the driver call, since text still buffered would be lost in a hang.
    std::fflush(stdout);
    decklink::IDeckLinkIterator* iterator = nullptr;
    const bool ok = decklink::createIterator(&iterator) == decklink::S_OK;
    std::fputs(ok ? "\nKVN-DECKLINK ok\n" : "\nKVN-DECKLINK none\n", stdout);
    std::fflush(stdout);
    std::fflush(stderr);
    ::_exit(0);
}

}  // namespace kvn
