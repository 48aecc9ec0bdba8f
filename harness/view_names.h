#pragma once
// Source names as scripts give them ("Output", "Output2", "External1",
// "Preview", "Input 2", "Mix 1", "main"), turned into the engine view they
// show. Outputs whose slot follows another source resolve to the programme.
#include "render/view_kind.h"

#include <QString>

namespace kvn {
class Engine;
}

namespace kvn::harness {

ViewKind viewForSource(Engine& engine, const QString& source);

}  // namespace kvn::harness
