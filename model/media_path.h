#pragma once
// Where a relative media path points, and which local file a path or an
// address names. A path is relative to the folder it was written in: a
// preset's paths to the preset's folder, a path given to a function to the
// program's working folder. Anchoring it when it arrives keeps it naming the
// same file whichever folder the show is saved to or opened from.
#include <QString>
#include <string>
#include <string_view>
#include <vector>

namespace kvn {

struct InputState;

// `path` made absolute against `folder` when it is a relative file path;
// empty paths, URLs ("scheme://"), drive-letter paths, bare names without
// a folder or an extension (a title template's id) and text the address
// reader refuses (model/input_address.h) as they are.
std::string anchoredMediaPath(const std::string& path, const QString& folder);

// The relative media paths of an input (its file, its list's items) anchored
// against `folder`.
void anchorInputPaths(InputState& input, const QString& folder);

// The file a title's picture field names, as the titles read it
// (titles/image_cache.h, resolveImagePath): a relative one beside the title
// file of `input` when it has an absolute one, else as written.
std::string titlePicturePath(const InputState& input, std::string_view picture);

// The local files that an absolute path or an address names, the way the
// readers take them (model/input_address.h, readInputAddress): "file:"
// addresses with any host ("file://localhost/…"), percent-encoded, under
// "view-source:", and addresses that wrap others (the media reader's
// "concat:a|b", "cache:", "crypto+…", "subfile,…:") by the ones they wrap, a
// relative one in the working folder, where the media reader opens it. None
// for a network address ("scheme://…"), an address that reads no file
// ("data:", "about:"), a bare relative path (anchor it first) and an address
// the reader refuses (model/chosen_folders.h, namesPrivateFile, counts that
// one private).
std::vector<QString> localFilesOf(std::string_view pathOrAddress);

}  // namespace kvn
