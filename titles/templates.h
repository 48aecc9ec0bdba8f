#pragma once
// Title templates: the record, the built-in catalogue, the colour palette
// and the process-wide template list with its lock.
#include "model/json.h"
#include "model/title_state.h"
#include "titles/builtin_drawers.h"

#include <QImage>
#include <QMap>
#include <QString>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace kvn::titles {

struct Tpl {
    std::string id;  // compared byte for byte
    std::string name;
    std::string category;
    std::vector<TitleField> fields;  // default texts, in display order
    bool ticker = false;             // moves on its own: redrawn while shown
    bool stinger = false;            // one full-screen wipe over inMs
    bool fromFile = false;           // drawn from a layer document
    double inMs = 600;
    DrawFn draw;
    QString path;  // the file it was read from
    QString dir;   // its absolute folder: base of relative picture paths
    std::shared_ptr<const Json> doc;  // the layer document of a file template
};
using TplPtr = std::shared_ptr<Tpl>;

// Variant name → {primary, secondary}; an unknown name gives "Blue"'s pair.
Pair palette(const std::string& variant);

std::vector<TplPtr> builtins();
TplPtr addTemplate(std::vector<TplPtr>& list, const std::string& id, const std::string& name,
                   const std::string& category, std::vector<TitleField> fields, DrawFn draw);
TitleField makeField(const std::string& name, const std::string& value);
// Letters, digits and "_" lower-cased; every run of other bytes one "-".
std::string slug(const std::string& text);

// The list; hold templateLock() while reading it.
std::vector<TplPtr>& allTemplates();
std::recursive_mutex& templateLock();
// Replaces the template of the same id in place, else appends; drops its previews.
void addCustom(const TplPtr& tpl);
// "Title", one "Message.Text" field; never in the list.
const Tpl& fallbackTemplate();

// Previews by "<id>@<w>x<h>"; guarded by templateLock().
std::map<std::string, QImage>& thumbnailCache();

}  // namespace kvn::titles
