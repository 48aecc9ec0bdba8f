#pragma once
// The writer's own judgement of a file it writes where a caller named it or
// set its place (model/write_setters.h): judged as the gate judges a write
// of that caller (app/call_gate.h, fileUseRefusal), on the one list of
// folders (model/chosen_folders.h, writeFolders), so that a caller from
// elsewhere writes only where writePlaceFromElsewhere allows whoever starts
// the writing. A recording folder that a caller from elsewhere set is not,
// for its callers, a folder they may write to.
//
// The hold functions open the folder first (platform/held_folder.h) and
// judge it as the kernel opened it, beside the path as it was named; the
// writer then makes everything beneath the held folder and never reads the
// path again, so a link another account changes on the way after the
// judgement leads nowhere. GUI thread: the judgement is made at the call,
// and the held folder carried to the thread that writes.
#include "platform/held_folder.h"

#include <initializer_list>
#include <optional>
#include <string>

namespace kvn {

class Store;
struct Caller;
struct FileUse;

// Why the program may not write `file`, which the places of `values`
// (streamTargetValue, folderValue) lead to: the refusal of the first of
// their setters that is refused ("Forbidden: <file> lies …, not from
// TCP"); nullopt when every one of them may. Judged on the path.
std::optional<std::string> writeRefusal(const Store& store, std::initializer_list<std::string> values,
                                        const std::string& file);

// The folder of `file` held and judged as `values`' setters, or throws
// kvn::ApiError with the refusal or why the folder cannot be opened.
HeldFile holdFile(const Store& store, std::initializer_list<std::string> values, const std::string& file);
// The same for the file `use` a function call writes, judged as `caller`.
HeldFile holdCallFile(const Store& store, const Caller& caller, const FileUse& use);
// `folder`, which a writer fills with files it names itself (the recording
// folder), held and judged as `values`' setters, its missing folders made
// beneath the nearest one that exists; throws kvn::ApiError with the
// refusal, or `failed` with the folder when it cannot be opened or made.
HeldFolderPtr holdFolder(const Store& store, std::initializer_list<std::string> values, const std::string& folder,
                         const std::string& failed);
// Throws kvn::ApiError unless `name`, a file a writer names in `folder`
// (held by holdFolder), may be written by `values`' setters; `shown` is
// the file as the writer names it, for the refusal.
void requireWritableIn(const Store& store, std::initializer_list<std::string> values, const HeldFolder& folder,
                       const QString& name, const std::string& shown);

}  // namespace kvn
