#pragma once
#include <string>

namespace kvn {

// A fresh identity: the 36-character lower-case text of a random version-4
// UUID ("xxxxxxxx-xxxx-4xxx-yxxx-xxxxxxxxxxxx", y one of 8, 9, a, b). Input
// keys, effect, plug-in and data-source ids. Any thread.
std::string makeUuid();

}  // namespace kvn
