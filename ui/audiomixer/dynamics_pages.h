#pragma once
// The Compressor and Noise Gate pages of a strip's Audio Settings window:
// each holds its editor, whose getter reads the strip's record from the
// store at call time (changing nothing) and whose setter stores a whole
// record through `edit`. GUI thread.
#include <memory>
#include <string>

class QWidget;

namespace kvn {

class Store;
struct StripMeters;

QWidget* buildCompressorPage(Store& store, const std::string& stripKey, std::shared_ptr<StripMeters> meters);
QWidget* buildGatePage(Store& store, const std::string& stripKey, std::shared_ptr<StripMeters> meters);

}  // namespace kvn
