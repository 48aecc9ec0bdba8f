#pragma once
// The vendor preset a show that never came from a vendor file starts from:
// the top-level elements the vendor's program writes for an empty show.
#include <QString>

namespace kvn::vmixio {

QString presetTemplate();

}  // namespace kvn::vmixio
