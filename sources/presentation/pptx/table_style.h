#pragma once
// What a table style gives one cell. Pure value; any thread.
#include "sources/presentation/pptx/fills.h"

#include <optional>

namespace kvn::pptx {

struct CellStyle {
    Fill fill;
    std::optional<QColor> textColour;
    std::optional<bool> bold;
};

}  // namespace kvn::pptx
