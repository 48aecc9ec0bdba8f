#pragma once
// GT titles read beside the GUI thread. A template asked for by its file
// (findTemplate) is read once on a reader (model/beside_gui.h) and put in
// the template list back on the GUI thread; until then it is being read
// and findTemplate answers none. A file that fails is logged ("GT title
// <file> : <why>") and read again only once it changed.
#include <QString>

#include <functional>
#include <memory>
#include <string>

namespace kvn {
class HeldReadFile;
}

namespace kvn::titles {

// Whether `path` names a GT file (".gtzip" or ".gtxml", any case).
bool isGtFile(const QString& path);
// The id of the template a GT file gives: "gt:" and its absolute path.
std::string gtTemplateId(const QString& path);

// Starts reading the GT file `path` (as the caller named it) unless a read
// of it is under way; `again`: even when it was read before, for a reload.
// `held`: the file as a call that named it found it when it was judged
// (platform/held_folder.h), read through its descriptor, never by its path
// again (a read under way by the path is followed by one of it). Any thread.
void readGtTitle(const QString& path, bool again = false, std::shared_ptr<const HeldReadFile> held = nullptr);
// Whether a read of the file at `path` is under way. Any thread.
bool gtTitleBeingRead(const QString& path);
// Runs `step` once the read of `path` under way is done, its template in
// the list or its failure noted, after the arrival step; false (`step`
// dropped) when no read is under way. GUI thread.
bool afterGtTitleRead(const QString& path, std::function<void()> step);
// What runs on the GUI thread after each read, before the steps that
// waited for it: the titles module brings its title inputs in line.
void setGtTitleArrival(std::function<void()> arrival);

}  // namespace kvn::titles
