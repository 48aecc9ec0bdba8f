#pragma once
// What the input selection window offers beside the plain input kinds:
// lists that modules install at init (through their context's `catalog`)
// and that the window calls only when set. GUI thread.
#include <QImage>
#include <functional>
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
    ListHook titlesHook;       // every title template; set by the "titles" module
};

}  // namespace kvn
