/*
 * Holds the map of output records with its mutex, and the operations that reach all outputs at
 * once.
 */
#include "devices/sdi/data/output_records.h"

namespace kvn::sdi {

std::map<int, OutputRecord> outputs;
std::mutex outputsMutex;

OutputRecord& outputRecord(int index) { return outputs[index]; }

void clearCaptionsOnOutputs()
{
    const std::lock_guard lock(outputsMutex);
    // The pending flags stay as they are, so clearing alone does not let the input's captions
    // through again.
    for (auto& [index, record] : outputs) {
        record.captionEncoder.clear();
        record.teletextEncoder.setLines({});
    }
}

void queuePacketOnOutputs(const Packet& packet, int& queued)
{
    const std::lock_guard lock(outputsMutex);
    for (auto& [index, record] : outputs) {
        record.packetQueue.push_back(packet);
        ++queued;
    }
}

}  // namespace kvn::sdi
