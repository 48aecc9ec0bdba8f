#pragma once
// Stills of the Output or of one input, saved as PNG, JPEG or BMP inside the
// recording folder. The render thread reads the picture (the GUI thread does
// not wait for it); encoding and writing run on a helper thread whose
// outcome reaches the outputs log. GUI thread.
#include "outputs/output_family.h"

#include <memory>
#include <string>
#include <vector>

class QObject;

namespace kvn {

class EngineDevices;
class HelperThreads;
class OutputsLog;
class Store;
struct FileUse;

class Snapshots final : public OutputFamily {
public:
    // `devices` gives the pictures (null: there are none); `writers` runs the saving.
    Snapshots(Store& store, EngineDevices* devices, OutputsLog& log, HelperThreads& writers);
    ~Snapshots() override;

    // A still of the Output (empty key) or an input; answers its path at
    // once. Throws kvn::ApiError for a path that leaves the recording folder,
    // a folder that cannot be made or a disk without room for the picture.
    std::string snapshot(const std::string& inputKey, const std::string& requested);
    // The file a still named `requested` is written to, in the recording
    // folder as snapshot() places it (none for an empty name: the program
    // names it), for the gate of calls from outside (app/call_gate.h).
    std::vector<FileUse> filesWritten(const std::string& requested) const;

    std::string name() const override { return "snapshots"; }

private:
    Store& store_;
    EngineDevices* devices_;
    OutputsLog& log_;
    HelperThreads& writers_;
    std::unique_ptr<QObject> reads_;  // a picture read after it went is not saved
};

}  // namespace kvn
