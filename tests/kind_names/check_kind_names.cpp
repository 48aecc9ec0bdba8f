// The kind-name check: outside the table of model/input_kinds.cpp no code
// compares an input's type with the name of a kind (`input.type == "List"`,
// `"Replay" != type`); what such a comparison stands for is a field of the
// kind's descriptor, read through kvn::inputKind. A kind's own files name
// their type once, as a constant, which this check does not see.
//
// It reads the kind names from the table's `.name = "..."` rows and scans the
// .cpp and .h files of every library folder (a folder of the tree whose
// CMakeLists.txt calls kvn_add_library, with its subfolders). Not input types,
// and not reported: the types of title fields (`f.type`, `field.type`, a
// field's JSON member `*type`), whose "Image" is also a kind's name.
//
//   check_kind_names <source tree>
// Prints one line per comparison (file:line and the name) and exits 1 when
// there is any; 0 when there is none, 2 when the tree cannot be read.
#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kTable = "model/input_kinds.cpp";
const std::set<std::string> kFieldReceivers = {"f.", "field."};

std::string readFile(const fs::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

std::set<std::string> kindNames(const fs::path& root)
{
    static const std::regex row(R"re(\.name\s*=\s*"(\w+)")re");
    const std::string table = readFile(root / kTable);
    std::set<std::string> names;
    for (auto it = std::sregex_iterator(table.begin(), table.end(), row); it != std::sregex_iterator(); ++it)
        names.insert((*it)[1]);
    return names;
}

std::vector<fs::path> libraryFolders(const fs::path& root)
{
    std::vector<fs::path> folders;
    for (const fs::directory_entry& entry : fs::directory_iterator(root)) {
        const fs::path lists = entry.path() / "CMakeLists.txt";
        if (entry.is_directory() && fs::exists(lists) && readFile(lists).find("kvn_add_library(") != std::string::npos)
            folders.push_back(entry.path());
    }
    std::sort(folders.begin(), folders.end());
    return folders;
}

bool wordCharacter(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

// The kind names a line compares a type with, comments left out.
std::vector<std::string> comparedNames(std::string line, const std::set<std::string>& kinds)
{
    // (1) a dereference, (2) the receiver ("input.", "in->"), (3) the name.
    static const std::regex typeFirst(R"re((\*?)((?:\w+(?:\.|->))?)type\s*(?:==|!=)\s*"(\w+)")re");
    static const std::regex nameFirst(R"re("(\w+)"\s*(?:==|!=)\s*(\*?)((?:\w+(?:\.|->))?)type\b)re");
    if (const std::size_t comment = line.find("//"); comment != std::string::npos)
        line.erase(comment);
    std::vector<std::string> found;
    const auto keep = [&](const std::string& star, const std::string& receiver, const std::string& name) {
        if (star.empty() && !kFieldReceivers.count(receiver) && kinds.count(name))
            found.push_back(name);
    };
    for (auto it = std::sregex_iterator(line.begin(), line.end(), typeFirst); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        if (m.position(0) > 0 && wordCharacter(line[std::size_t(m.position(0)) - 1]))
            continue;  // "subtype"
        keep(m[1], m[2], m[3]);
    }
    for (auto it = std::sregex_iterator(line.begin(), line.end(), nameFirst); it != std::sregex_iterator(); ++it)
        keep((*it)[2], (*it)[3], (*it)[1]);
    return found;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: check_kind_names <source tree>\n";
        return 2;
    }
    const fs::path root = argv[1];
    const std::set<std::string> kinds = kindNames(root);
    if (kinds.empty()) {
        std::cerr << "no kind names in " << (root / kTable).string() << "\n";
        return 2;
    }
    int faults = 0;
    for (const fs::path& folder : libraryFolders(root)) {
        std::vector<fs::path> files;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file() && (entry.path().extension() == ".cpp" || entry.path().extension() == ".h"))
                files.push_back(entry.path());
        std::sort(files.begin(), files.end());
        for (const fs::path& file : files) {
            const std::string relative = fs::relative(file, root).generic_string();
            if (relative == kTable.generic_string())
                continue;
            std::istringstream text(readFile(file));
            std::string line;
            for (int number = 1; std::getline(text, line); ++number)
                for (const std::string& name : comparedNames(line, kinds)) {
                    std::cout << relative << ":" << number << ": compares an input type with \"" << name
                              << "\"; read the fact from the kind's descriptor (model/input_kinds.h)\n";
                    ++faults;
                }
        }
    }
    return faults ? 1 : 0;
}
