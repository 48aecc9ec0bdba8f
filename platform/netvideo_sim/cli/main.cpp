/*
 * Turns the command line into a subcommand and a map of options, then hands that map to publish,
 * list or watch, whose result becomes the exit status. Parsing checks only the shape of the words;
 * the subcommands look up their own options and call fail() when one is unusable, which ends the
 * process with status 1.
 */
#include "platform/netvideo_sim/cli/cli.h"
#include "platform/netvideo_sim/netsim_dir.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>

namespace kvn::netsim::cli {

std::string Arguments::get(const std::string& key, const std::string& otherwise) const
{
    const auto it = values.find(key);
    return it == values.end() ? otherwise : it->second;
}

bool parseArguments(const std::vector<std::string>& words, const std::vector<std::string>& switches, Arguments& out)
{
    for (std::size_t i = 0; i < words.size(); ++i) {
        const std::string& word = words[i];
        if (!word.starts_with("--")) {
            std::cerr << "kvn-netvideo-sim: unexpected \"" << word << "\"\n";
            return false;
        }
        const std::string key = word.substr(2);
        bool isSwitch = false;
        for (const std::string& name : switches)
            isSwitch = isSwitch || name == key;
        // A switch takes no following word, so has() is what tells whether it was given. A
        // repeated option keeps its last value.
        if (isSwitch) {
            out.values[key] = "";
        } else if (i + 1 < words.size()) {
            // The next word is taken as it stands, so "--video -" stores "-"; ++i keeps it from
            // being read as an option.
            out.values[key] = words[++i];
        } else {
            std::cerr << "kvn-netvideo-sim: " << word << " needs a value\n";
            return false;
        }
    }
    return true;
}

void fail(const std::string& message)
{
    std::cerr << "kvn-netvideo-sim: " << message << "\n";
    std::exit(1);
}

}  // namespace kvn::netsim::cli

int main(int argc, char** argv)
{
    using namespace kvn::netsim::cli;
    // Line buffering also holds when stdout is a pipe, so a reading program gets each line as it
    // is finished. It has to be set before anything is printed.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const std::string command = argc > 1 ? argv[1] : "";
    // Without a subcommand argc is 1 and both ends are argv + 1: an empty list, which parses and
    // falls through to the usage text.
    const std::vector<std::string> words(argv + (argc > 1 ? 2 : 1), argv + argc);
    Arguments arguments;
    if (!parseArguments(words, {"interlaced"}, arguments))
        return 1;
    if (command == "publish")
        return publish(arguments);
    if (command == "list")
        return list(arguments);
    if (command == "watch")
        return watch(arguments);
    std::cerr << "usage: kvn-netvideo-sim publish|list|watch --proto ndi|omt ...\n";
    return 1;
}
