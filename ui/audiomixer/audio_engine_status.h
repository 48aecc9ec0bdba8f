#pragma once
// The "Audio Engine" window: whether the mix runs, its fixed format, how
// often the mixer fell behind, and a table of mixed blocks and underruns of
// the mixer and of each output device, read again once a second. It only
// reads; each call opens a window of its own. GUI thread.
#include <QStringList>

#include <cstdint>
#include <map>
#include <string>

namespace kvn {

class Engine;

void openAudioEngineStatus(Engine& engine);

// The table's lines: the header, the mixer (blocks, late blocks) and one
// line per device (no blocks, its underruns). Columns are padded, never cut.
QStringList audioEngineLines(std::int64_t blocks, std::int64_t lateBlocks,
                             const std::map<std::string, std::int64_t>& deviceUnderruns);

}  // namespace kvn
