#pragma once
// Which module a chain slot loads. A slot is resolved through the scan
// records only: its module path, when it names an existing module, must be
// one the scan found inside the VST folders the user set (the path and the
// library it leads to both inside them once every link is followed);
// a path that exists nowhere here (a preset from another computer) finds a
// scanned module by the slot's class id, the one of the same file name
// first. Anything else (a relative path, a path outside the folders, a link
// into or out of them, a module or class the scan does not know) is not
// resolved: such a slot of a preset made elsewhere is held until the user
// allows it (model/program_trust.h). Any thread; touches the file system.
#include "audio/vst/scan_records.h"

#include <string>
#include <vector>

namespace kvn {
struct PluginSlot;
}

namespace kvn::vst {

enum class SlotHold {
    None,            // resolved
    RelativePath,    // the slot names its module by a relative path
    OutsideFolders,  // an existing module outside the VST folders
    ThroughLink,     // a path that reaches or leaves the folders through a link
    UnknownModule,   // no scanned module inside the folders has it
    UnknownClass,    // its scanned module has no class of the slot's id
};

struct SlotResolution {
    SlotHold hold = SlotHold::None;
    std::string path;  // the scanned module to load; empty unless resolved
};

SlotResolution resolveSlot(const PluginSlot& slot, const std::vector<ModuleRecord>& records,
                           const std::vector<std::string>& folders);

// Why a held slot waits, for its strip and VstDump ("its module is outside
// your VST folders").
std::string holdText(SlotHold hold);

}  // namespace kvn::vst
