#pragma once
// Writes the Last Preset on a thread of its own: the document of a large show
// takes tens of milliseconds and the disk's flush more, neither of which may
// hold up the GUI thread. A show still waiting is replaced by a newer one;
// each finished write is reported to `done`, on the writer's thread.
#include "model/production_state.h"

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>

namespace kvn {

struct LastWrite {
    std::uint64_t ticket = 0;    // what submit returned
    std::uint64_t revision = 0;  // the store's revision the show had
    bool written = false;
    QString error;  // why not, when not written
};

class LastPresetWriter {
public:
    explicit LastPresetWriter(std::function<void(const LastWrite&)> done);
    // Finishes the write under way; a show still waiting is dropped.
    ~LastPresetWriter();

    // Queues `show` for `path` in place of any show still waiting; the
    // ticket grows with every call.
    std::uint64_t submit(ProductionState show, bool unsaved, const QString& path, std::uint64_t revision);
    // Drops the show waiting, if any, and returns once no write is under way.
    void cancelAndWait();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace kvn
