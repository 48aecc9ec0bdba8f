#pragma once
// "vMix Preset Import": the last import's report in a modeless window, at
// most one at a time. GUI thread.

namespace kvn::vmixio {

void showImportReport();

}  // namespace kvn::vmixio
