/*
 * Turns a module record into the text a scan child prints, and turns captured output back into a
 * record. Both directions rely on the same marker, so text a plug-in prints before the answer is
 * skipped. Every failure comes back as an ordinary record with ok false and a reason, never as an
 * exception or an empty result.
 */
#include "audio/vst/scan_output.h"
#include "model/json.h"

#include <nlohmann/json.hpp>

namespace kvn::vst {

std::string scanAnswer(const ModuleRecord& record)
{
    // A plug-in's texts need not be UTF-8: bad bytes become U+FFFD rather
    // than failing the answer.
    return "\n" + std::string(kScanMarker) +
           dumpJson(recordJson(record)) + "\n";
}

ModuleRecord readScanAnswer(const std::string& path, const QByteArray& output, bool crashed, int exitCode)
{
    ModuleRecord failed;
    failed.path = path;
    failed.method = kMethodChild;
    const qsizetype marker = output.lastIndexOf(kScanMarker);
    if (crashed) {
        failed.error = "The plugin crashed while scanning";
        return failed;
    }
    if (marker < 0) {
        failed.error = "The scanner returned no result (exit code " + std::to_string(exitCode) + ")";
        return failed;
    }
    // sizeof also counts the terminating null, hence the - 1: the JSON starts on the byte right
    // after the marker.
    const qsizetype start = marker + qsizetype(sizeof kScanMarker - 1);
    const qsizetype end = output.indexOf('\n', start);
    const QByteArray line = output.mid(start, end < 0 ? -1 : end - start);
    const nlohmann::json value = kvn::tryParseJson(std::string_view(line.constData(), std::size_t(line.size())));
    std::optional<ModuleRecord> record = value.is_discarded() ? std::nullopt : recordFromJson(value);
    if (!record) {
        failed.error = "Invalid scanner output";
        return failed;
    }
    // The path and method come from the caller, whatever the answer says, so the record stays
    // filed under the path that was asked for.
    record->path = path;
    record->method = kMethodChild;
    return *record;
}

}  // namespace kvn::vst
