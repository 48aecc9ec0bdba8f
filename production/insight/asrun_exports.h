#pragma once
// The export kinds as one table: the function suffix ("AsRunExport" +
// suffix), the web route's kind, the document, whether it covers a report
// range, its content type and the default file's label and extension.
#include "production/insight/asrun_types.h"

#include <span>
#include <string>
#include <string_view>

namespace kvn::asrun {
class Log;
}

namespace kvn::insight {

enum class ExportDocument { Csv, Edl, Fcpxml, Chapters, ScreenTime };

struct ExportKind {
    std::string_view suffix;
    std::string_view httpKind;
    ExportDocument document;
    bool usesRange;
    std::string_view contentType;
    const char* label;
    const char* extension;
};

std::span<const ExportKind> exportKinds();
// By function suffix ("EDL") or, with bySuffix false, by web kind ("edl"); exact.
const ExportKind* findExportKind(std::string_view text, bool bySuffix);
// The document of that kind (the chapters read the option chaptersProgram now).
std::string produce(const asrun::Log& log, const ExportKind& kind, asrun::RangeKind range);

}  // namespace kvn::insight
