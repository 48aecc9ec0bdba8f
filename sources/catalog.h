#pragma once
// What the input selection window offers beside the plain input kinds:
// lists that modules install at init (through their context's `catalog`)
// and that the window calls only when set. GUI thread.
#include <QImage>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace kvn {

struct Catalog {
    struct TitleInfo {
        std::string id;
        std::string name;
        std::string category;
        QImage preview;  // 320 by 180
    };
    using ListHook = std::function<std::vector<TitleInfo>()>;

    // The process-wide catalogue, created on first use.
    static Catalog& instance();

    ListHook virtualSetsHook;  // the built-in virtual sets; set by the "virtualset" module
    // Every title template; set by the "titles" module. A preview is drawn
    // beside the GUI thread: null until it is, when titlePreviewHook gives
    // it (none while it is still being drawn).
    ListHook titlesHook;
    std::function<std::optional<QImage>(const std::string& id)> titlePreviewHook;
};

}  // namespace kvn
