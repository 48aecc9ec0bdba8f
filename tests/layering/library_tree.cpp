#include "library_tree.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace layering {

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

namespace {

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
// call, or kvn_add_service for a service's), if any.
void readLibrary(const std::string& text, const std::string& folder, std::vector<Library>& libraries)
{
    std::vector<std::vector<std::string>> declared = calls(text, "kvn_add_library");
    if (declared.empty())
        declared = calls(text, "kvn_add_service");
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

}  // namespace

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

std::vector<fs::path> sourcesOf(const fs::path& root, const Library& library, const std::vector<Library>& libraries)
{
    const std::regex excluded(library.exclude.empty() ? std::string("$^") : library.exclude);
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
        if (!it->is_regular_file() || (extension != ".cpp" && extension != ".h"))
            continue;
        if (library.exclude.empty() || !std::regex_search(it->path().generic_string(), excluded))
            files.push_back(it->path());
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::vector<Library> readLibraries(const fs::path& root)
{
    std::vector<Library> libraries;
    std::set<std::string> seen;
    readFolder(root, "", libraries, seen);
    std::sort(libraries.begin(), libraries.end(),
              [](const Library& a, const Library& b) { return a.folder < b.folder; });
    return libraries;
}

}  // namespace layering
