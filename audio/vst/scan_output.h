#pragma once
// The scan child's side of the conversation: it writes a line feed, the
// marker, the record as compact JSON and a line feed; the parent reads the
// record after the last marker.
#include "audio/vst/scan_records.h"

#include <QByteArray>
#include <string>

namespace kvn::vst {

inline constexpr char kScanMarker[] = "@@KVNVST@@";

// The line the child writes for a record.
std::string scanAnswer(const ModuleRecord& record);

// The record of a child that ended normally (`crashed` false, its exit
// code) or by a signal, from its standard output; method "child".
ModuleRecord readScanAnswer(const std::string& path, const QByteArray& output, bool crashed, int exitCode);

}  // namespace kvn::vst
