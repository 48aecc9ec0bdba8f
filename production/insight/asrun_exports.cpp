// The five export documents as one table shared by the functions, the web
// route and the window, and where an export file goes.
#include "production/insight/asrun_exports.h"

#include "model/api_error.h"
#include "model/folders.h"
#include "model/store.h"
#include "production/insight/asrun_log.h"
#include "production/insight/insight.h"

#include <QDir>
#include <QFileInfo>

namespace kvn::insight {

namespace {

// The values follow the field order of ExportKind. The extension is separate from the web kind
// because they can differ: chapters are saved as txt and screentime as csv. Csv has usesRange
// false because exportCsv takes no range.
constexpr ExportKind kExportKinds[] = {
    {"CSV", "csv", ExportDocument::Csv, false, "text/csv; charset=utf-8", "As-Run Log", "csv"},
    {"EDL", "edl", ExportDocument::Edl, true, "text/plain; charset=utf-8", "Program", "edl"},
    {"FCPXML", "fcpxml", ExportDocument::Fcpxml, true, "application/xml", "Program", "fcpxml"},
    {"Chapters", "chapters", ExportDocument::Chapters, true, "text/plain; charset=utf-8", "Chapters", "txt"},
    {"ScreenTime", "screentime", ExportDocument::ScreenTime, true, "text/csv; charset=utf-8", "Screen Time", "csv"},
};

// Compares whole segments between slashes or backslashes, so shows/../x.edl is caught while
// take..2.edl passes.
bool hasDotDotSegment(const std::string& path)
{
    std::size_t start = 0;
    // The bound includes path.size(): after a trailing separator start equals the size, substr
    // yields an empty segment, and the loop ends by the npos test.
    while (start <= path.size()) {
        const std::size_t end = path.find_first_of("/\\", start);
        const std::string segment = path.substr(start, end == std::string::npos ? std::string::npos : end - start);
        if (segment == "..")
            return true;
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return false;
}

// Letter case does not matter, so SHOW.EDL passes for edl. The size test refuses a value that is
// nothing but the extension, such as .edl.
bool endsWithExtension(const std::string& path, const std::string& extension)
{
    const QString suffix = QStringLiteral(".") + QString::fromStdString(extension);
    return QString::fromStdString(path).endsWith(suffix, Qt::CaseInsensitive) &&
           path.size() > std::size_t(suffix.size());
}

}  // namespace

// The span views a table with static storage, so it and the pointers from findExportKind stay
// valid for the whole run.
std::span<const ExportKind> exportKinds()
{
    return kExportKinds;
}

const ExportKind* findExportKind(std::string_view text, bool bySuffix)
{
    for (const ExportKind& kind : kExportKinds)
        if ((bySuffix ? kind.suffix : kind.httpKind) == text)
            return &kind;
    return nullptr;
}

// Csv ignores range. A new ExportDocument value needs its own case here, or it yields an empty
// document.
std::string produce(const asrun::Log& log, const ExportKind& kind, asrun::RangeKind range)
{
    switch (kind.document) {
    case ExportDocument::Csv:
        return log.exportCsv();
    case ExportDocument::Edl:
        return log.exportEdl(range);
    case ExportDocument::Fcpxml:
        return log.exportFcpxml(range);
    case ExportDocument::Chapters:
        return log.exportChapters(range, log.options().chaptersProgram);
    case ExportDocument::ScreenTime:
        return log.exportScreenTime(range);
    }
    return {};
}

// Looks the kind up by its web name. For an unknown kind it returns false and leaves document as
// it was.
bool exportDocument(const asrun::Log& log, const std::string& kind, asrun::RangeKind range, std::string& document)
{
    const ExportKind* row = findExportKind(kind, false);
    if (!row)
        return false;
    document = produce(log, *row, range);
    return true;
}

std::string exportFolder(const asrun::Log& log)
{
    return log.env().store ? asrun::exportFolder(*log.env().store) : documentsFolder().toStdString();
}

std::string exportTarget(const asrun::Log& log, const std::string& value, const std::string& label,
                         const std::string& extension)
{
    if (value.empty())
        return log.env().store ? asrun::defaultExportPath(*log.env().store, label, extension)
                               : exportFolder(log) + "/" + label + "." + extension;
    // Both checks run on the value as given, before exportPlace joins it to the folder, and they
    // apply to absolute paths as well. A failure throws ApiError, so no path is returned.
    if (hasDotDotSegment(value))
        throw ApiError("The export file may not name a parent folder (\"..\"): " + value);
    if (!endsWithExtension(value, extension))
        throw ApiError("The export file must end in ." + extension + ": " + value);
    return exportPlace(log, value);
}

// Only resolves the path: an absolute value is returned unchanged, a relative one is put under the
// export folder. The tests on the name are made in exportTarget.
std::string exportPlace(const asrun::Log& log, const std::string& value)
{
    if (QFileInfo(QString::fromStdString(value)).isAbsolute())
        return value;
    return QDir(QString::fromStdString(exportFolder(log))).filePath(QString::fromStdString(value)).toStdString();
}

}  // namespace kvn::insight
