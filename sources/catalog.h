#pragma once
#include <QImage>
#include <functional>
#include <string>
#include <vector>

namespace kvn {

// What the input selection window offers beside the plain input kinds:
// lists that modules install at init and the window calls when set.
struct Catalog {
    struct TitleInfo {
        std::string id;
        std::string name;
        std::string category;
        QImage preview;  // 320 by 180
    };
    using ListHook = std::function<std::vector<TitleInfo>()>;

    static ListHook& virtualSetsHook();
};

}  // namespace kvn
