// The layering check: every library folder of the tree (a folder whose
// CMakeLists.txt calls kvn_add_library) may include its own headers and those
// of the folders its DEPENDS names, and no others. The declared list counts,
// not its closure: a folder names every folder it uses. The DEPENDS lists
// must not form a cycle, so the arrows point one way (features -> engine ->
// model). Files the folder's EXCLUDE leaves out of the library (a program's
// main) belong to a program and are not checked.
//
//   check_layering <source tree>
// Prints one line per fault (file:line, the folder included and the folder's
// DEPENDS) and exits 1 when there is any; 0 when the tree keeps its layers,
// 2 when the tree cannot be read.
#include <algorithm>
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
    std::string folder;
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

// The arguments between "kvn_add_library(" and its closing parenthesis, as
// CMake splits them: blanks separate, quotes group (with backslash escapes),
// "#" outside quotes starts a comment.
std::vector<std::string> addLibraryArguments(const std::string& text)
{
    const std::string call = "kvn_add_library(";
    std::size_t at = 0;
    while ((at = text.find(call, at)) != std::string::npos) {
        const std::size_t lineStart = text.rfind('\n', at) + 1;  // npos + 1 == 0
        if (text.find('#', lineStart) >= at)
            break;  // not commented out
        at += call.size();
    }
    if (at == std::string::npos)
        return {};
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
                return args;
        } else {
            current += c;
            inArg = true;
        }
    }
    return args;
}

std::vector<Library> readLibraries(const fs::path& root)
{
    std::vector<Library> libraries;
    for (const fs::directory_entry& entry : fs::directory_iterator(root)) {
        const fs::path lists = entry.path() / "CMakeLists.txt";
        if (!entry.is_directory() || !fs::exists(lists))
            continue;
        const std::vector<std::string> args = addLibraryArguments(readFile(lists));
        if (args.empty())
            continue;
        // Includes name the folder, as kvn_add_library does.
        Library library{.folder = entry.path().filename().string(), .depends = {}, .exclude = {}};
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
    std::sort(libraries.begin(), libraries.end(),
              [](const Library& a, const Library& b) { return a.folder < b.folder; });
    return libraries;
}

// The folder a line includes from ("engine" for #include "engine/engine.h"),
// or empty when the line includes nothing of a folder.
std::string includedFolder(const std::string& line)
{
    static const std::regex include(R"(^\s*#\s*include\s*["<]([A-Za-z_][A-Za-z0-9_]*)/)");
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

// Every include of a library folder outside `library`'s DEPENDS.
int checkIncludes(const fs::path& root, const Library& library, const std::set<std::string>& folders)
{
    std::vector<fs::path> files;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(root / library.folder)) {
        const std::string extension = entry.path().extension().string();
        if (entry.is_regular_file() && (extension == ".cpp" || extension == ".h"))
            files.push_back(entry.path());
    }
    std::sort(files.begin(), files.end());
    const std::regex excluded(library.exclude.empty() ? std::string("$^") : library.exclude);
    int faults = 0;
    for (const fs::path& file : files) {
        if (!library.exclude.empty() && std::regex_search(file.generic_string(), excluded))
            continue;
        std::ifstream in(file);
        std::string line;
        for (int number = 1; std::getline(in, line); ++number) {
            const std::string folder = includedFolder(line);
            if (folder.empty() || folder == library.folder || !folders.count(folder) ||
                library.depends.count(folder))
                continue;
            std::cout << fs::relative(file, root).generic_string() << ":" << number << ": includes " << folder
                      << "/, which " << library.folder << "'s DEPENDS does not name (" << joined(library.depends)
                      << ")\n";
            ++faults;
        }
    }
    return faults;
}

// A cycle of DEPENDS through `folder`, as "a -> b -> a"; empty when none.
std::string cycleFrom(const std::string& folder, const std::map<std::string, const Library*>& byFolder,
                      std::vector<std::string>& path, std::set<std::string>& done)
{
    if (const auto seen = std::find(path.begin(), path.end(), folder); seen != path.end()) {
        std::string cycle;
        for (auto it = seen; it != path.end(); ++it)
            cycle += *it + " -> ";
        return cycle + folder;
    }
    if (done.count(folder) || !byFolder.count(folder))
        return {};
    path.push_back(folder);
    for (const std::string& next : byFolder.at(folder)->depends)
        if (std::string cycle = cycleFrom(next, byFolder, path, done); !cycle.empty())
            return cycle;
    path.pop_back();
    done.insert(folder);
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
    const std::vector<Library> libraries = readLibraries(root);
    if (libraries.empty()) {
        std::cerr << "check_layering: no kvn_add_library folder in " << root << "\n";
        return 2;
    }
    std::set<std::string> folders;
    std::map<std::string, const Library*> byFolder;
    for (const Library& library : libraries) {
        folders.insert(library.folder);
        byFolder[library.folder] = &library;
    }

    int faults = 0;
    std::set<std::string> done;
    for (const Library& library : libraries) {
        std::vector<std::string> path;
        if (const std::string cycle = cycleFrom(library.folder, byFolder, path, done); !cycle.empty()) {
            std::cout << library.folder << "/CMakeLists.txt: DEPENDS form a cycle: " << cycle << "\n";
            ++faults;
            break;
        }
    }
    for (const Library& library : libraries)
        faults += checkIncludes(root, library, folders);
    if (faults > 0)
        return 1;
    std::cout << "Layers kept: " << libraries.size() << " folders include only what their DEPENDS name\n";
    return 0;
}
