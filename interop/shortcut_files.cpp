/*
 * Moves shortcut and script lists between vendor XML and the app's own lists. A preset's lists
 * stand for the entries marked local: reading swaps those out and keeps the rest, writing takes
 * only them. Vendor shortcut files enter through readShortcutTemplate, which sets the size cap and
 * opens the shared reading budget, and go on to readShortcutsCounted, which picks a route by file
 * ending and root element. Scripts are read and written with the same name and code lookups, so a
 * rewritten element keeps the child names it had.
 */
#include "interop/shortcut_files.h"

#include "interop/compound_settings.h"
#include "interop/function_elements.h"
#include "interop/input_element.h"
#include "interop/settings_transfer.h"

#include "model/app_settings.h"
#include "model/control_settings.h"
#include "model/input_reference.h"
#include "model/production_state.h"
#include "model/store.h"
#include "model/uuid.h"

#include <QFileInfo>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <stdexcept>

namespace kvn::vmixio {

namespace {

// The order is the priority, whatever the order in the document: codeChild takes the first name
// that exists, and writeScripts searches the same way, so new code lands in the child it was read
// from.
constexpr const char* kCodeChildren[] = {"Text", "Code", "Script", "Source"};

// A Name child decides by being there, even when it is empty; Title counts only where Name is
// missing.
QString scriptName(const XNode& e) {
    return e.findChild(QStringLiteral("Name")) ? e.childText(QStringLiteral("Name")) : e.childText(QStringLiteral("Title"));
}

const XNode* codeChild(const XNode& e) {
    for (const char* name : kCodeChildren)
        if (const XNode* c = e.findChild(QLatin1String(name))) return c;
    return nullptr;
}

// A list element the writer made gets the vendor's two namespace attributes.
XNode& listElement(XNode& parent, const QString& name) {
    XNode& list = parent.ensureChild(name);
    if (list.attributes.isEmpty()) list.attributes = {{QStringLiteral("xmlns:xsd"), QString::fromLatin1(kXsdNamespace)}, {QStringLiteral("xmlns:xsi"), QString::fromLatin1(kXsiNamespace)}};
    return list;
}

InputKeyTable keyTable(const std::map<QString, QString>& numbers) {
    InputKeyTable table;
    for (const auto& [number, key] : numbers) table[number] = key.toStdString();
    return table;
}

// Entries not marked local keep their order and come first, what was read goes behind them. The
// entries read must be marked local themselves, or the next call would keep them.
template <class Entry>
void replaceLocal(std::vector<Entry>& list, std::vector<Entry> read) {
    list.erase(std::remove_if(list.begin(), list.end(), [](const Entry& e) { return e.local; }), list.end());
    list.insert(list.end(), std::make_move_iterator(read.begin()), std::make_move_iterator(read.end()));
}

template <class Entry>
std::vector<Entry> localOnly(const std::vector<Entry>& list) {
    std::vector<Entry> out;
    std::copy_if(list.begin(), list.end(), std::back_inserter(out), [](const Entry& e) { return e.local; });
    return out;
}

// Where the template's shortcuts are, and what its inputs are called here.
struct TemplateList {
    // Points into the parsed tree, so the root must outlive it; null means that no shortcut list
    // was found.
    const XNode* list = nullptr;
    InputKeyTable numbers;                    // the file's input number -> its Key
    std::map<std::string, std::string> remap;  // the file's Key -> our key, or its number
};

// Numbers the preset's Input children from 1, those without a key included, and looks for each
// among the show's inputs: by key, then by a title that isn't empty, else its number stands in. A
// second Input with key K and title Cam maps K to K if the show has that key, to M if only an
// input titled Cam with key M is there, and to 2 otherwise.
TemplateList presetList(const XNode& root, const std::vector<InputState>& inputs) {
    TemplateList out;
    if (const XNode* shortcuts = root.findChild(QStringLiteral("Shortcuts"))) out.list = shortcuts->findChild(QStringLiteral("ArrayOfShortcut"));
    int n = 0;
    for (const XNode& c : root.children) {
        if (c.name != u"Input") continue;
        const std::string number = std::to_string(++n);
        const std::string key = c.attribute(QStringLiteral("Key")).toStdString();
        out.numbers[QString::fromStdString(number)] = key;
        const std::string title = c.attribute(QStringLiteral("Title")).toStdString();
        std::string target = number;
        const auto sameKey = std::find_if(inputs.begin(), inputs.end(), [&](const InputState& i) { return i.key == key; });
        const auto sameTitle = std::find_if(inputs.begin(), inputs.end(), [&](const InputState& i) { return i.title == title; });
        if (sameKey != inputs.end()) target = key;
        else if (!title.empty() && sameTitle != inputs.end()) target = sameTitle->key;
        // An input without a key would bind every shortcut that names no input.
        if (!key.empty() && key != kNilKey) out.remap[key] = target;
    }
    return out;
}

}  // namespace

// Appends without clearing the list and takes every child, whatever its element name. Ids are made
// anew at each read; a script without a code child gets empty code.
void readScripts(const XNode& element, std::vector<UserScript>& scripts, bool local) {
    for (const XNode& c : element.children) {
        const XNode* code = codeChild(c);
        scripts.push_back({.id = makeUuid(), .name = scriptName(c).toStdString(), .code = code ? code->text.toStdString() : std::string(), .local = local,
                           .storedBy = readStoredByElement(c)});
    }
}

void writeScripts(XNode& element, const std::vector<UserScript>& scripts) {
    std::vector<UserScript> current;
    readScripts(element, current, false);
    const bool same = current.size() == scripts.size() &&
                      std::equal(current.begin(), current.end(), scripts.begin(),
                                 [](const UserScript& a, const UserScript& b) {
                                     // The id and the local mark stay out of the comparison: the
                                     // ids just read are fresh, and local was passed as false.
                                     return a.name == b.name && a.code == b.code && a.storedBy == b.storedBy;
                                 });
    if (same) return;
    std::vector<XNode> next;
    for (const UserScript& s : scripts) {
        const QString name = QString::fromStdString(s.name);
        const auto old = std::find_if(element.children.begin(), element.children.end(), [&](const XNode& c) { return scriptName(c) == name; });
        XNode e;
        e.name = QStringLiteral("Script");
        // A copy, since a later script may still look up the old children; they are replaced only
        // after the loop. Its other children come along.
        if (old != element.children.end()) e = *old;
        if (e.children.empty()) {
            e.children.resize(2);
            e.children[0].name = QStringLiteral("Name");
            e.children[1].name = QStringLiteral("Text");
            e.selfClosing = false;
        }
        e.setChildText(e.findChild(QStringLiteral("Name")) ? QStringLiteral("Name") : QStringLiteral("Title"), name);
        QString codeName = QStringLiteral("Text");
        for (const char* c : kCodeChildren)
            if (e.findChild(QLatin1String(c))) {
                codeName = QLatin1String(c);
                break;
            }
        e.setChildText(codeName, QString::fromStdString(s.code));
        putStoredByElement(e, s.storedBy);
        next.push_back(std::move(e));
    }
    element.children = std::move(next);
    element.selfClosing = element.children.empty();
}

void writeShortcuts(XNode& element, const std::vector<Shortcut>& shortcuts, const WriteCtx& ctx, const std::map<QString, std::string>& reader) {
    putShortcuts(element, shortcuts, ctx.numbers, &reader);
}

// A list missing from the preset leaves the local entries of settings alone, while an
// ArrayOfScript that is present but empty removes the local scripts. Each list is handled apart
// from the other.
void readPresetLists(const XNode& root, const std::map<QString, QString>& numbers, AppSettings& settings) {
    if (const XNode* holder = root.findChild(QStringLiteral("Shortcuts")))
        if (const XNode* list = holder->findChild(QStringLiteral("ArrayOfShortcut"))) {
            std::vector<Shortcut> read;
            const InputKeyTable table = keyTable(numbers);
            readShortcuts(*list, read, &table, true);
            replaceLocal(settings.shortcuts, std::move(read));
        }
    if (const XNode* holder = root.findChild(QStringLiteral("Scripting")))
        if (const XNode* list = holder->findChild(QStringLiteral("ArrayOfScript"))) {
            std::vector<UserScript> read;
            readScripts(*list, read, true);
            replaceLocal(settings.scripts, std::move(read));
        }
}

// Writes only below a Shortcuts or Scripting element that the tree already has; the list inside is
// created when needed.
void writePresetLists(XNode& root, const AppSettings& settings, const WriteCtx& ctx, const ProductionState& show) {
    if (XNode* holder = root.findChild(QStringLiteral("Shortcuts"))) {
        std::map<QString, std::string> reader;
        for (std::size_t i = 0; i < show.inputs.size(); ++i) reader[QString::number(i + 1)] = show.inputs[i].key;
        writeShortcuts(listElement(*holder, QStringLiteral("ArrayOfShortcut")), localOnly(settings.shortcuts), ctx, reader);
    }
    if (XNode* holder = root.findChild(QStringLiteral("Scripting")))
        writeScripts(listElement(*holder, QStringLiteral("ArrayOfScript")), localOnly(settings.scripts));
}

// Rebuilds both lists on each call. A list without local entries has its key erased, so entries
// from an earlier call don't linger.
void carryLocalLists(const AppSettings& settings, ProductionState& show) {
    Json& ext = show.ext.editObject();
    const auto carry = [&ext](const char* name, const auto& list) {
        Json items = Json::array();
        for (const auto& entry : list)
            if (entry.local) items.push_back(Json(entry));
        if (items.empty()) ext.erase(name);
        else ext[name] = std::move(items);
    };
    carry("localShortcuts", settings.shortcuts);
    carry("localScripts", settings.scripts);
    ext.erase("localActivators");
}

std::vector<Shortcut> readShortcutTemplate(const QString& path, QString* name) {
    return readShortcutTemplate(path, name, Store::instance().state.inputs);
}

namespace {

// A .config path goes through importSettings, where cap and inputs play no part; everything else
// is parsed here and located by its root element. Only a preset, root XML, fills the number and
// key tables, so for the two template forms the keys stay as read. The name is stored before the
// check for a list, so it can be set even though the call throws.
std::vector<Shortcut> readShortcutsCounted(const QString& path, QString* name, const std::vector<InputState>& inputs, std::int64_t cap,
                                           bool* othersFile) {
    const QString baseName = QFileInfo(path).completeBaseName();
    if (path.endsWith(QStringLiteral(".config"), Qt::CaseInsensitive)) {
        AppSettings settings;
        settings.shortcuts.clear();
        ImportFacts facts;
        importSettings(path, settings, nullptr, nullptr, &facts);
        if (othersFile) *othersFile = facts.othersFile;
        std::vector<Shortcut> out;
        std::copy_if(settings.shortcuts.begin(), settings.shortcuts.end(), std::back_inserter(out), [](const Shortcut& s) { return !s.local; });
        if (name) *name = QStringLiteral("vMix Settings");
        return out;
    }
    XNode root;
    QString error;
    if (!parseXmlBytes(readVendorFile(path, cap, othersFile), root, &error)) throw std::runtime_error(("Not a vMix file: " + error).toStdString());
    TemplateList found;
    QString templateName = baseName;
    if (root.name == u"XML") {
        found = presetList(root, inputs);
    } else if (root.name == u"ShortcutsTemplate") {
        found.list = root.findChild(QStringLiteral("Shortcuts"));
        if (const XNode* n = root.findChild(QStringLiteral("Name"))) templateName = n->text;
    } else if (root.name == u"ArrayOfShortcut") {
        found.list = &root;
    }
    if (name) *name = templateName;
    if (!found.list) throw std::runtime_error("No vMix shortcuts found in this file");
    std::vector<Shortcut> out;
    for (const XNode& c : found.list->children) {
        if (c.name != u"Shortcut") continue;
        Shortcut sc = readShortcut(c, &found.numbers);
        sc.id = makeUuid();
        const XNode* input = c.findChild(QStringLiteral("Input"));
        const QString number = input ? input->childText(QStringLiteral("Number")) : QString();
        // A key the preset knows is swapped for the show's key or the input's number. Where no key
        // was read the Number child decides; 0, a negative number or an empty one leaves the
        // shortcut without an input.
        if (const auto it = found.remap.find(sc.input); it != found.remap.end()) {
            sc.input = it->second;
        } else if (sc.input.empty() && !number.isEmpty() && number != u"0" && !number.startsWith(u'-')) {
            sc.input = number.toStdString();
            // With assignToInputNumber set, the number itself stays the reference. Otherwise it
            // becomes the key of the input that findInputReference finds, and without a hit the
            // number stays.
            if (!sc.assignToInputNumber)
                if (const int at = findInputReference(inputs, sc.input); at >= 0) sc.input = inputs[std::size_t(at)].key;
        }
        out.push_back(std::move(sc));
    }
    return out;
}

}  // namespace

std::vector<Shortcut> readShortcutTemplate(const QString& path, QString* name, const std::vector<InputState>& inputs,
                                           bool* othersFile) {
    // A preset or settings file holds its shortcuts among much else: its reader's cap.
    const std::int64_t cap = path.endsWith(QStringLiteral(".vmix"), Qt::CaseInsensitive) ? kMaxVendorPresetBytes
                             : path.endsWith(QStringLiteral(".config"), Qt::CaseInsensitive) ? kMaxVendorSettingsBytes
                                                                                              : kMaxShortcutTemplateBytes;
    // The file and the documents its values hold count against one budget.
    VendorOpen open;
    // Only a reached cap is reworded here, to name the path; other errors pass through with the
    // text they were thrown with.
    try {
        return readShortcutsCounted(path, name, inputs, cap, othersFile);
    } catch (const CapReached& e) {
        throw std::runtime_error("Unable to open " + path.toStdString() + ": " + e.what());
    }
}

}  // namespace kvn::vmixio
