#pragma once
// The EQ page of a strip's Audio Settings window: the equaliser editor,
// whose getter reads the strip's settings from the store at call time and
// whose setter stores a whole record through `edit`. GUI thread.
#include <memory>
#include <string>

class QWidget;

namespace kvn {

class Store;
struct StripMeters;

QWidget* buildEqPage(Store& store, const std::string& stripKey, std::shared_ptr<StripMeters> meters);

}  // namespace kvn
