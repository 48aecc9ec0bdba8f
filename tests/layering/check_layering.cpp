// The layering check: every library of the tree (a folder whose
// CMakeLists.txt calls kvn_add_library) may include its own headers and those
// of the libraries its DEPENDS names, and no others. The declared list
// counts, not its closure: a library names every library it uses. The
// DEPENDS lists must not form a cycle, so the arrows point one way (features
// -> engine -> model). Files the library's EXCLUDE leaves out (a program's
// main) belong to a program and are not checked.
//
// Libraries are found as the build finds them: from the top-level
// CMakeLists.txt through every add_subdirectory. A library may sit inside
// another's folder (sources/browser inside sources): it is a layer of its
// own, named by its kvn_add_library name in DEPENDS lists, and the files and
// headers below its folder are its own, not the outer library's.
//
// A folder named "impl" inside a library is that library's private part
// (platform/rtc/impl: the WebRTC layer's transports and state machines):
// only the library's own files include its headers, whatever the
// includer's DEPENDS say.
//
// The steps the tree keeps once (one_definition.cpp) are checked too: a
// second definition of one is a fault.
//
//   check_layering <source tree>
// Prints one line per fault (file:line, the folder included and the
// library's DEPENDS, or the step defined again) and exits 1 when there is
// any; 0 when the tree keeps its layers, 2 when the tree cannot be read.
#include "library_tree.h"
#include "one_definition.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using layering::Library;

namespace {

std::string joined(const std::set<std::string>& names)
{
    std::string out;
    for (const std::string& name : names)
        out += (out.empty() ? "" : " ") + name;
    return out.empty() ? "nothing" : out;
}

// The private folder of `library` that `path` lies in ("platform/rtc/impl"),
// or empty.
std::string privateFolderOf(const std::string& path, const Library& library)
{
    const std::string below = path.substr(library.folder.size());
    const std::size_t at = below.find("/impl/");
    return at == std::string::npos ? std::string() : library.folder + below.substr(0, at) + "/impl";
}

// Every include of a library outside `library`'s DEPENDS, and of another
// library's private part.
int checkIncludes(const fs::path& root, const Library& library, const std::vector<Library>& libraries)
{
    int faults = 0;
    for (const fs::path& file : layering::sourcesOf(root, library, libraries)) {
        std::ifstream in(file);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            const std::string path = layering::includedPath(line);
            const Library* included = layering::ownerOf(path, libraries);
            if (!included || included == &library)
                continue;
            const std::string where = fs::relative(file, root).generic_string() + ":" + std::to_string(number);
            if (const std::string fenced = privateFolderOf(path, *included); !fenced.empty()) {
                std::cout << where << ": includes " << fenced << "/, the private part of " << included->name
                          << " (only " << included->name << "'s own files include it)\n";
                ++faults;
                continue;
            }
            if (library.depends.count(included->name))
                continue;
            std::cout << where << ": includes " << included->folder << "/"
                      << (included->name != included->folder ? " (" + included->name + ")" : std::string())
                      << ", which " << library.name << "'s DEPENDS does not name (" << joined(library.depends)
                      << ")\n";
            ++faults;
        }
    }
    return faults;
}

// A cycle of DEPENDS through `name`, as "a -> b -> a"; empty when none.
std::string cycleFrom(const std::string& name, const std::map<std::string, const Library*>& byName,
                      std::vector<std::string>& path, std::set<std::string>& done)
{
    if (const auto seen = std::find(path.begin(), path.end(), name); seen != path.end()) {
        std::string cycle;
        for (auto it = seen; it != path.end(); ++it)
            cycle += *it + " -> ";
        return cycle + name;
    }
    if (done.count(name) || !byName.count(name))
        return {};
    path.push_back(name);
    for (const std::string& next : byName.at(name)->depends)
        if (std::string cycle = cycleFrom(next, byName, path, done); !cycle.empty())
            return cycle;
    path.pop_back();
    done.insert(name);
    return {};
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || !fs::is_directory(argv[1])) {
        std::cerr << "usage: check_layering <source tree>\n";
        return 2;
    }
    const fs::path root = fs::path(argv[1]).lexically_normal();
    const std::vector<Library> libraries = layering::readLibraries(root);
    if (libraries.empty()) {
        std::cerr << "check_layering: no kvn_add_library folder in " << root << "\n";
        return 2;
    }
    std::map<std::string, const Library*> byName;
    for (const Library& library : libraries)
        if (!byName.emplace(library.name, &library).second) {
            std::cerr << "check_layering: two libraries named " << library.name << "\n";
            return 2;
        }

    int faults = 0;
    std::set<std::string> done;
    for (const Library& library : libraries) {
        std::vector<std::string> path;
        if (const std::string cycle = cycleFrom(library.name, byName, path, done); !cycle.empty()) {
            std::cout << library.folder << "/CMakeLists.txt: DEPENDS form a cycle: " << cycle << "\n";
            ++faults;
            break;
        }
    }
    for (const Library& library : libraries)
        faults += checkIncludes(root, library, libraries);
    faults += secondDefinitions(root, libraries);
    if (faults > 0)
        return 1;
    std::cout << "Layers kept: " << libraries.size() << " libraries include only what their DEPENDS name\n";
    return 0;
}
