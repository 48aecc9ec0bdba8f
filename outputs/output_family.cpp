/*
 * Gives the default reporter: the session's own name, whatever the tag.
 */
#include "outputs/output_family.h"
#include "outputs/output_sessions.h"

namespace kvn {

std::string OutputFamily::reporter(const OutputEntry& entry, int) const { return entry.name; }

}  // namespace kvn
