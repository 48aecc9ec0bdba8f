#pragma once

namespace kvn::harness {

// The helpers evaluated before every test script (harness/e2e_prelude.js).
const char* e2ePrelude();

}  // namespace kvn::harness
