#pragma once
// The libraries of a source tree as the build finds them: from the
// top-level CMakeLists.txt through every add_subdirectory, each folder
// whose CMakeLists.txt calls kvn_add_library. A library may sit inside
// another's folder (sources/browser inside sources): it is a layer of its
// own, named by its kvn_add_library name in DEPENDS lists, and the files
// below its folder are its own, not the outer library's. Shared by the
// tree's checks (check_layering, check_single_steps).
#include <filesystem>
#include <set>
#include <string>
#include <vector>

namespace layering {

struct Library {
    std::string name;    // as DEPENDS lists name it ("browser")
    std::string folder;  // below the tree, as includes name it ("sources/browser")
    std::set<std::string> depends;
    std::string exclude;  // a regular expression over the file's full path; may be empty
};

// Every library of the tree, sorted by folder; empty when there is none.
std::vector<Library> readLibraries(const std::filesystem::path& root);
// The library a path below the tree belongs to: the one with the deepest
// folder holding it; null when none does.
const Library* ownerOf(const std::string& path, const std::vector<Library>& libraries);
// Whether `path` is `folder` or below it.
bool inFolder(const std::string& path, const std::string& folder);
// The library's own .cpp and .h files (outside the folders of the
// libraries inside it and outside what its EXCLUDE leaves to a program).
std::vector<std::filesystem::path> sourcesOf(const std::filesystem::path& root, const Library& library,
                                             const std::vector<Library>& libraries);
// The path a line includes ("sources/browser/web_browser_source.h"), or
// empty when the line includes nothing.
std::string includedPath(const std::string& line);
std::string readFile(const std::filesystem::path& path);

}  // namespace layering
