// M3U export of an input's list. The name comes from callers anywhere on the
// network, so it may only name a file directly in the export folder.
#include "engine/list_export.h"

#include "model/api_error.h"
#include "model/folders.h"
#include "model/input_state.h"
#include "model/text.h"

#include "app/write_judge.h"
#include "model/function_registry.h"

#include <QDir>
#include <algorithm>

namespace kvn {

namespace {

bool unsafeInFileName(unsigned char c) { return c < 0x20 || c == 0x7f || c == '/' || c == '\\' || c == ':'; }

bool onlyDots(const std::string& name)
{
    return std::all_of(name.begin(), name.end(), [](char c) { return c == '.'; });
}

// A title names the default file: what a file name cannot hold becomes "_".
std::string fileNameFromTitle(const std::string& title)
{
    std::string name = title;
    std::replace_if(name.begin(), name.end(), [](char c) { return unsafeInFileName((unsigned char)c); }, '_');
    return onlyDots(name) ? "List.m3u" : name + ".m3u";
}

}  // namespace

QString listExportFolder() { return documentsFolder() + "/Kavren"; }

QString exportListM3u(const Store& store, const Caller& caller, const InputState& input, const std::string& fileName)
{
    if (!input.list)
        throw ApiError("Not a List input");
    const std::string name = fileName.empty() ? fileNameFromTitle(input.title) : fileName;
    if (onlyDots(name) || std::any_of(name.begin(), name.end(), [](char c) { return unsafeInFileName((unsigned char)c); }))
        throw ApiError("Not a file name in the list export folder: " + shownText(fileName));

    const QString folder = listExportFolder();
    const QString path = folder + "/" + QString::fromStdString(name);
    QByteArray text = "#EXTM3U\n";
    for (const ListItem& item : input.list->items)
        if (item.enabled)
            text += QByteArray::fromStdString(item.path) + "\n";
    const HeldFile file = withFoldersMade(holdCallFile(
        store, caller, {.access = FileAccess::Write, .path = path.toStdString(), .ownFolder = folder.toStdString()}));
    if (!file.folder || !file.folder->writeWhole(file.name, text, 0600))
        throw ApiError("Unable to write " + path.toStdString());
    return path;
}

}  // namespace kvn
