// The steps the tree keeps once: each row names a step, the call that
// makes one, the folder where a second would be a copy, and the files of
// the one implementation. Any other file of that folder that makes the
// call is a second definition.
#include "one_definition.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Step {
    const char* name;
    const char* call;    // a regular expression over one line
    const char* folder;  // below the tree
    std::set<std::string> home;  // the one implementation's files
};

const std::vector<Step>& steps()
{
    static const std::vector<Step> table = {
        // Every return feed (the meetings', Zoom's, the calls') registers its
        // compositor frame hook through meeting::addReturnHook, which alone
        // reaches the compositor's hooks through the engine's return ports.
        {"return frame hook", R"(\baddFrameHook\s*\()", "meetings",
         {"meetings/common/return_path.cpp", "meetings/common/return_ports.cpp"}},
    };
    return table;
}

// The line without its // comment (a mention in prose is no definition).
std::string code(const std::string& line)
{
    const std::size_t comment = line.find("//");
    return comment == std::string::npos ? line : line.substr(0, comment);
}

int check(const fs::path& root, const Step& step)
{
    const std::regex call(step.call);
    std::vector<fs::path> files;
    for (const auto& entry : fs::recursive_directory_iterator(root / step.folder)) {
        const std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() && (extension == ".cpp" || extension == ".h"))
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    std::string home;
    for (const std::string& file : step.home)
        home += (home.empty() ? "" : ", ") + file;
    int found = 0;
    for (const fs::path& file : files) {
        const std::string relative = fs::relative(file, root).generic_string();
        if (step.home.count(relative))
            continue;
        std::ifstream in(file);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            if (!std::regex_search(code(line), call))
                continue;
            std::cout << relative << ":" << number << ": a second " << step.name << " (the one is " << home << ")\n";
            ++found;
        }
    }
    return found;
}

}  // namespace

int secondDefinitions(const fs::path& root)
{
    int found = 0;
    for (const Step& step : steps()) {
        bool there = fs::is_directory(root / step.folder);
        for (const std::string& file : step.home)
            there = there && fs::exists(root / file);
        if (!there) {
            std::cout << step.folder << ": the " << step.name << " is not where the table says it is\n";
            ++found;
            continue;
        }
        found += check(root, step);
    }
    return found;
}
