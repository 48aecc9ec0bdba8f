#pragma once
// The vendor's recorder and streaming elements against our recorders, the
// show's destinations and the selected streaming profile: RecordingSettings
// and RecordingSettings2 for the first two recorders, StreamingSettings with
// three destination fragments and one set of encoder settings. Only
// children the element has are touched (encoder settings and a
// destination's four texts excepted), so the rest passes through. Stream
// keys and passwords read are remembered as secrets, so logs mask them.
// Plain values; never throws.
#include "interop/xml_tree.h"

#include <string>

namespace kvn {
struct AppSettings;
struct ProductionState;
struct RecorderSettings;
}  // namespace kvn

namespace kvn::vmixio {

void readRecordingSettings(const XNode& element, RecorderSettings& recorder);
void writeRecordingSettings(XNode& element, const RecorderSettings& recorder);
void readStreamingSettings(const XNode& element, ProductionState& show, AppSettings& settings);
void writeStreamingSettings(XNode& element, const ProductionState& show, const AppSettings& settings);

// The preset reader's and writer's steps: StreamingSettings, then
// RecordingSettings and RecordingSettings2 with the first two recorders.
void readPresetOutputs(const XNode& root, ProductionState& show, AppSettings& settings);
void writePresetOutputs(XNode& root, const ProductionState& show, const AppSettings& settings);

// StreamingSettings (`root`'s) without the destinations' secrets: their
// stream keys and passwords emptied, an address that holds a key or
// credentials left out, the backup server's too (model/secret_fields.h).
// For a file written for a caller past this user, and for the document a
// read keeps: what the show holds of them the writer puts back, and only
// the backup server's, which the show has no place for, is lost: whether
// one was.
bool leaveStreamingSecretsOut(XNode& root);

// The vendor's Provider text: blanks as "_"; services it has no entry for
// ("VK Video", "Rutube") are its custom RTMP server.
QString providerName(const std::string& destination);

}  // namespace kvn::vmixio
