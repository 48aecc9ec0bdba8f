#pragma once
// The records against the show: what an input asks of its capture, and the
// records of inputs the show no longer has. GUI thread.
#include <string>

namespace kvn {

class Store;

namespace sdi {

// The input's "sdiData" param ("Everything", "Auto", "Timecode"): "Auto"
// when the input, its params or a text there is missing.
std::string inputDataMode(const Store& store, const std::string& inputKey);
// On every store change: removes the records whose key names no input.
void dropVanishedInputs(const Store& store);

}  // namespace sdi
}  // namespace kvn
