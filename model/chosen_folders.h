#pragma once
// Where a folder that a file or a peer names may be made and written: inside
// the data folder, the recording folder, or a folder the user chose in this
// program's own windows (a folder field, a folder dialog), which is kept in
// the settings' ext "chosenFolders". A preset that names "/etc" gets none of
// them. And the folders no reader enters for a path from outside: the system
// folders, which no reader of a preset's paths enters unless the preset
// itself lies there, and the private ones, whose files no input reads for a
// caller from another computer or account, nor for a preset from elsewhere
// until the user allows it.
#include <QString>
#include <QStringList>
#include <cstdint>
#include <string_view>

namespace kvn {

struct AppSettings;
class Store;
class WriteSetters;

// Remembers `folder` (made absolute and clean) as chosen by the user; the
// 64 latest are kept. GUI thread.
void chooseFolder(Store& store, const QString& folder);

// The folders a caller past this user may have files written in: the one
// list the gate (app/call_gate.h) and the writers (app/write_judge.h) judge
// by. The recording folder, unless such a caller set it
// (model/write_setters.h: for its callers it is no folder of their own),
// and the folders chosen in this program's windows.
struct WriteFolders {
    QString recording;  // empty: none
    QStringList chosen;
};
WriteFolders writeFolders(const AppSettings& settings, const WriteSetters& setters);

// Whether `folder` (made absolute and clean) lies in the data folder or one
// of `folders`, or is one of them.
bool folderAllowed(const WriteFolders& folders, const QString& folder);

// Where a caller from another computer or account may have a file written
// (app/call_gate.h): never in a private folder (inPrivateFolder: the data
// folder is one) nor in a folder of the system, and else only in a folder
// folderAllowed accepts (the recording folder, a chosen folder) or in
// `ownFolder`, the folder the writing function keeps its files in. Judged
// on the path with its links followed, a link at the file itself too.
// writePlaceFromElsewhere judges a folder a writer fills (it may be one of
// those folders), filePlaceFromElsewhere a file, which lies inside one of
// them: a file is never the folder itself.
enum class WritePlace : std::uint8_t {
    Allowed,
    Private,   // a private or system folder
    Elsewhere, // none of the folders a write from elsewhere may go to
};
WritePlace writePlaceFromElsewhere(const WriteFolders& folders, const QString& path, const QString& ownFolder = {});
WritePlace filePlaceFromElsewhere(const WriteFolders& folders, const QString& file, const QString& ownFolder = {});

// Whether an absolute path lies in a folder of the system ("/etc", "/proc",
// "/sys", "/dev", "/boot", "/root", "/usr", "/bin", "/sbin", "/lib",
// "/lib64", "/var"), or is one, links followed (past the kernel's 40 links:
// treated as one).
bool inSystemFolder(const QString& absolutePath);

// Whether a path is private: in one of the program's own folders (the data
// folder, the folder of the settings and the seal key, the run-time folder)
// or a hidden one (a name that begins with "."), or is one. Judged on the
// path as written with its ".." taken away, and again with every link
// followed as far as the path exists, so that neither a link nor a folder
// made later leads in; one that leads through more links than the kernel
// follows is private too (no reader opens it). A hidden name anywhere on
// it counts, wherever the path is read from. Any thread.
bool inPrivateFolder(const QString& path);
// The program's own folders that inPrivateFolder counts (the data folder,
// the folder of the settings and the seal key, the run-time folder), each
// clean and absolute as written and again with its links followed. Any
// thread.
QStringList programFolderForms();
// Whether a path or an address names a file in a private folder, as its
// readers take it (model/input_address.h, readInputAddress); an address
// the reader refuses counts as one (what it names is not judged). Any
// thread.
bool namesPrivateFile(std::string_view pathOrAddress);

}  // namespace kvn
