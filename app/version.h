#pragma once

namespace kvn {

// The program's version ("1.0.39"), as the build names it.
const char* appVersion();

}  // namespace kvn
