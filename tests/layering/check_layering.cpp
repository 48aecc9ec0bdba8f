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
// The steps the tree keeps once (one_definition.cpp) are checked too: a
// second definition of one is a fault.
//
//   check_layering <source tree>
// Prints one line per fault (file:line, the folder included and the
// library's DEPENDS, or the step defined again) and exits 1 when there is
// any; 0 when the tree keeps its layers, 2 when the tree cannot be read.
#include "one_definition.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Library {
    std::string name;    // as DEPENDS lists name it ("browser")
    std::string folder;  // below the tree, as includes name it ("sources/browser")
    std::set<std::string> depends;
    std::string exclude;  // a regular expression over the file's full path; may be empty
};

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The arguments of every call of `command` in a CMake text that no "#"
// before it on its line comments out, as CMake splits them: blanks
// separate, quotes group (with backslash escapes), "#" outside quotes starts
// a comment.
std::vector<std::vector<std::string>> calls(const std::string& text, const std::string& command)
{
    const std::string call = command + "(";
    std::vector<std::vector<std::string>> found;
    for (std::size_t at = text.find(call); at != std::string::npos; at = text.find(call, at + call.size())) {
        const std::size_t lineStart = text.rfind('\n', at) + 1;  // npos + 1 == 0
        const bool wordStart = at == 0 || !(std::isalnum(static_cast<unsigned char>(text[at - 1])) || text[at - 1] == '_');
        if (!wordStart || text.find('#', lineStart) < at)
            continue;
        std::vector<std::string> args;
        std::string current;
        bool inArg = false;
        bool quoted = false;
        for (std::size_t i = at + call.size(); i < text.size(); ++i) {
            const char c = text[i];
            if (quoted) {
                if (c == '\\' && i + 1 < text.size())
                    current += text[++i];
                else if (c == '"')
                    quoted = false;
                else
                    current += c;
                continue;
            }
            if (c == '#') {
                i = text.find('\n', i);
                if (i == std::string::npos)
                    break;
                continue;
            }
            if (c == '"') {
                quoted = inArg = true;
            } else if (c == ')' || c == ' ' || c == '\t' || c == '\n' || c == '\r') {
                if (inArg)
                    args.push_back(current);
                current.clear();
                inArg = false;
                if (c == ')')
                    break;
            } else {
                current += c;
                inArg = true;
            }
        }
        found.push_back(std::move(args));
    }
    return found;
}

// The library a folder's CMakeLists.txt declares (its first kvn_add_library
// call), if any.
void readLibrary(const std::string& text, const std::string& folder, std::vector<Library>& libraries)
{
    const std::vector<std::vector<std::string>> declared = calls(text, "kvn_add_library");
    if (declared.empty() || declared.front().empty())
        return;
    const std::vector<std::string>& args = declared.front();
    Library library{.name = args[0], .folder = folder, .depends = {}, .exclude = {}};
    std::string keyword;
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "DEPENDS" || args[i] == "QT" || args[i] == "LIBS" || args[i] == "EXCLUDE")
            keyword = args[i];
        else if (keyword == "DEPENDS")
            library.depends.insert(args[i]);
        else if (keyword == "EXCLUDE")
            library.exclude = args[i];
    }
    libraries.push_back(std::move(library));
}

// Every library below `folder` ("" the tree itself), following
// add_subdirectory as CMake does. A folder that is not there is passed over:
// CMake itself refuses one in a real tree, and a checked copy may hold only
// the library folders.
void readFolder(const fs::path& root, const std::string& folder, std::vector<Library>& libraries,
                std::set<std::string>& seen)
{
    const fs::path lists = (folder.empty() ? root : root / folder) / "CMakeLists.txt";
    if (!fs::exists(lists) || !seen.insert(folder).second)
        return;
    const std::string text = readFile(lists);
    if (!folder.empty())
        readLibrary(text, folder, libraries);
    for (const std::vector<std::string>& args : calls(text, "add_subdirectory")) {
        if (args.empty())
            continue;
        const std::string sub = fs::path(folder.empty() ? args[0] : folder + "/" + args[0]).lexically_normal().generic_string();
        readFolder(root, sub, libraries, seen);
    }
}

// Whether `path` is `folder` or below it.
bool inFolder(const std::string& path, const std::string& folder)
{
    return path.compare(0, folder.size(), folder) == 0 && (path.size() == folder.size() || path[folder.size()] == '/');
}

// The library a path below the tree belongs to: the one with the deepest
// folder holding it; null when none does.
const Library* ownerOf(const std::string& path, const std::vector<Library>& libraries)
{
    const Library* owner = nullptr;
    for (const Library& library : libraries)
        if (inFolder(path, library.folder) && (!owner || library.folder.size() > owner->folder.size()))
            owner = &library;
    return owner;
}

// The path a line includes ("sources/browser/web_browser_source.h"), or
// empty when the line includes nothing.
std::string includedPath(const std::string& line)
{
    static const std::regex include(R"(^\s*#\s*include\s*["<]([^">]+)[">])");
    std::smatch match;
    return std::regex_search(line, match, include) ? match[1].str() : std::string();
}

std::string joined(const std::set<std::string>& names)
{
    std::string out;
    for (const std::string& name : names)
        out += (out.empty() ? "" : " ") + name;
    return out.empty() ? "nothing" : out;
}

// The library's own sources: below its folder, outside the folders of the
// libraries inside it.
std::vector<fs::path> sourcesOf(const fs::path& root, const Library& library, const std::vector<Library>& libraries)
{
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(root / library.folder); it != fs::recursive_directory_iterator();
         ++it) {
        const std::string relative = fs::relative(it->path(), root).generic_string();
        if (it->is_directory()) {
            if (ownerOf(relative, libraries) != &library)
                it.disable_recursion_pending();
            continue;
        }
        const std::string extension = it->path().extension().string();
        if (it->is_regular_file() && (extension == ".cpp" || extension == ".h"))
            files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

// Every include of a library outside `library`'s DEPENDS.
int checkIncludes(const fs::path& root, const Library& library, const std::vector<Library>& libraries)
{
    const std::regex excluded(library.exclude.empty() ? std::string("$^") : library.exclude);
    int faults = 0;
    for (const fs::path& file : sourcesOf(root, library, libraries)) {
        if (!library.exclude.empty() && std::regex_search(file.generic_string(), excluded))
            continue;
        std::ifstream in(file);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            const Library* included = ownerOf(includedPath(line), libraries);
            if (!included || included == &library || library.depends.count(included->name))
                continue;
            std::cout << fs::relative(file, root).generic_string() << ":" << number << ": includes "
                      << included->folder << "/"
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
    std::vector<Library> libraries;
    std::set<std::string> seen;
    readFolder(root, "", libraries, seen);
    if (libraries.empty()) {
        std::cerr << "check_layering: no kvn_add_library folder in " << root << "\n";
        return 2;
    }
    std::sort(libraries.begin(), libraries.end(),
              [](const Library& a, const Library& b) { return a.folder < b.folder; });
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
    faults += secondDefinitions(root);
    if (faults > 0)
        return 1;
    std::cout << "Layers kept: " << libraries.size() << " libraries include only what their DEPENDS name\n";
    return 0;
}
