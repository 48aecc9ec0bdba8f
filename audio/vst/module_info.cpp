// The module information file a bundle may carry: its classes described
// without loading any of the module's code.
#include "audio/vst/scanner.h"
#include "model/json.h"

#include "model/bounded_file.h"

#include <QFileInfo>
#include <nlohmann/json.hpp>

namespace kvn::vst {

namespace {
using nlohmann::json;

// Larger is no description of a module's classes.
constexpr qint64 kMostModuleInfo = 4 * 1024 * 1024;

// A text member, `fallback` when absent; false for another type.
bool text(const json& object, const char* key, std::string& out, const std::string& fallback = {})
{
    const auto it = object.find(key);
    if (it == object.end()) {
        out = fallback;
        return true;
    }
    if (!it->is_string())
        return false;
    out = it->get<std::string>();
    return true;
}

// Joins the array's texts with "|": ["Fx", "EQ"] becomes "Fx|EQ". An absent member is fine and
// leaves `out` alone; a wrong type fails.
bool subCategories(const json& object, std::string& out)
{
    const auto it = object.find("Sub Categories");
    if (it == object.end())
        return true;
    if (!it->is_array())
        return false;
    for (const json& part : *it) {
        if (!part.is_string())
            return false;
        if (!out.empty())
            out += '|';
        out += part.get<std::string>();
    }
    return true;
}

// The chain stops at the first member of a wrong type, leaving the later ones unread. Missing
// members pass as empty text, except the vendor, which falls back to the factory's.
bool readClass(const json& element, const std::string& factoryVendor, ClassRecord& c, std::string& cid)
{
    return element.is_object() && text(element, "CID", cid) && text(element, "Category", c.category) &&
           text(element, "Name", c.name) && text(element, "Vendor", c.vendor, factoryVendor) &&
           text(element, "Version", c.version) && text(element, "SDKVersion", c.sdkVersion) &&
           subCategories(element, c.subCategories);
}
}  // namespace

bool readModuleInfo(const std::string& path, ModuleRecord& record)
{
    // A plain file only: a pipe there would hold the scan for good.
    const QString file = QString::fromStdString(path) + QStringLiteral("/Contents/Resources/moduleinfo.json");
    if (!QFileInfo::exists(file))
        return false;
    const std::optional<QByteArray> bytes = tryReadBoundedFile(file, kMostModuleInfo);
    // A file that could not be read within the limit counts as no information, just like a missing
    // one.
    return bytes && readModuleInfoText(*bytes, record);
}

bool readModuleInfoText(const QByteArray& bytes, ModuleRecord& record)
{
    // Comments in the file are skipped, as plain JSON parsing would reject them.
    const json doc = kvn::tryParseJson(std::string_view(bytes.constData(), std::size_t(bytes.size())), kvn::JsonComments::Skipped);
    if (doc.is_discarded() || !doc.is_object())
        return false;
    const auto classes = doc.find("Classes");
    if (classes == doc.end() || !classes->is_array())
        return false;
    // Read before the classes because each class without a vendor of its own takes this one. A
    // missing "Factory Info" leaves it empty; a vendor that is not text rejects the whole file.
    std::string factoryVendor;
    if (const auto info = doc.find("Factory Info"); info != doc.end() && info->is_object())
        if (!text(*info, "Vendor", factoryVendor))
            return false;
    // Collected aside, so that a bad element halfway through returns false with the caller's
    // record untouched.
    std::vector<ClassRecord> found;
    for (const json& element : *classes) {
        ClassRecord c;
        std::string cid;
        if (!readClass(element, factoryVendor, c, cid))
            return false;
        // A class without an id is left out but does not fail the file, so a file may succeed with
        // no classes.
        if (cid.empty())
            continue;
        c.uid = cid;
        found.push_back(std::move(c));
    }
    // From here nothing can be rejected: the classes replace the record's old ones and an earlier
    // error is cleared.
    record.classes = std::move(found);
    record.ok = true;
    record.error.clear();
    record.method = kMethodModuleInfo;
    return true;
}

}  // namespace kvn::vst
