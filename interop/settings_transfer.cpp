/*
 * Reads a vendor settings document into AppSettings and writes AppSettings back as such a
 * document. The import checks the document's shape, runs each rule whose setting is present, and
 * keeps the whole text in settings.ext. The export starts from that text, or from the built-in
 * template, and replaces only values that no longer match what we hold, so settings without a rule
 * survive the round trip. Failures are thrown; what was read but not taken over goes into the
 * report's notes.
 */
#include "interop/settings_transfer.h"

#include "interop/conversions.h"
#include "interop/effect_settings.h"
#include "interop/settings_rules.h"
#include "interop/user_config.h"
#include "interop/xml_tree.h"
#include "model/app_settings.h"
#include "model/json.h"
#include "model/settings_judge.h"
#include "model/transition_records.h"
#include "model/xml_reader.h"
#include "platform/held_folder.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <set>
#include <stdexcept>
#include <nlohmann/json.hpp>

namespace kvn::vmixio {

namespace {

// Import and export meet at this key. Under it lie "text" (without the byte order mark), "file"
// and "bom".
constexpr const char* kExtKey = "vmixConfig";

// Null when nothing was imported. Otherwise the pointer leads into the settings' own ext, so it
// must not be used after ext changes.
const Json* storedConfig(const AppSettings& settings) {
    const Json& ext = settings.ext.get();
    if (!ext.is_object()) return nullptr;
    const auto it = ext.find(kExtKey);
    return it == ext.end() ? nullptr : &*it;
}

}  // namespace

namespace {

// The document's element names down to the settings section: its root,
// and whether that holds userSettings holding vMix.My.MySettings.
class SectionFinder final : public XmlTreeBuilder {
public:
    // Depth is 1 at the root. The flag is set anew at each element of depth 2, so a section of the
    // right name below a sibling of userSettings does not count. Once found, the answer stays.
    void startElement(const XmlElementView& element) override {
        ++depth_;
        if (depth_ == 1) root_ = element.qualifiedName.toString();
        if (depth_ == 2) inUserSettings_ = element.qualifiedName == u"userSettings";
        if (depth_ == 3 && inUserSettings_ && element.qualifiedName == u"vMix.My.MySettings") found_ = true;
    }
    void endElement(bool) override { --depth_; }
    void characters(QStringView) override {}

    const QString& root() const { return root_; }
    bool found() const { return found_; }

private:
    int depth_ = 0;
    bool inUserSettings_ = false;
    bool found_ = false;
    QString root_;
};

// Only the vendor's settings document is read: its entries are found by
// their text, which any other file (an export, a log, a list) may carry
// wherever a caller put it.
void requireSettingsDocument(const QString& path, const QString& text) {
    const std::string refused = "Not a vMix settings file: " + path.toStdString();
    SectionFinder finder;
    // Well-formedness is judged first: in a broken document the root and section seen so far prove
    // nothing.
    const XmlReadResult read = readXml(text, finder);
    if (read.end != XmlEnd::Complete) throw std::runtime_error(refused + " is not well-formed XML (" + read.error + ")");
    if (finder.root() != u"configuration")
        throw std::runtime_error(refused + " has the root element <" + finder.root().toStdString() + ">, not <configuration>");
    if (!finder.found()) throw std::runtime_error(refused + " has no vMix.My.MySettings section in its userSettings");
}

// Report, slots and facts may each be null, and then that part of the result is left out.
void importCounted(const QString& path, AppSettings& settings, Report* report, TransitionSlots* slots, ImportFacts* facts) {
    QByteArray bytes = readVendorFile(path, kMaxVendorSettingsBytes, facts ? &facts->othersFile : nullptr);
    // The mark is cut off before parsing and remembered, so that the export can put it back.
    const bool bom = bytes.startsWith("\xEF\xBB\xBF");
    if (bom) bytes.remove(0, 3);
    // Invalid UTF-8 becomes U+FFFD: such a file does not come back byte for byte.
    const QString text = QString::fromUtf8(bytes);
    // The refusals here and for an empty map come before the first rule runs, so a wrong file
    // leaves the settings untouched.
    requireSettingsDocument(path, text);
    const SettingMap map = parseUserConfig(text);
    if (map.empty()) throw std::runtime_error("No settings found in the vMix settings file");

    int applied = 0;
    QStringList unreadable;
    // Each rule that changes a guarded setting is named once, by its vendor
    // setting, for the caller the judge leaves it to.
    const GuardedSettings before(settings);
    const std::vector<Shortcut> shortcutsBefore = settings.shortcuts;
    std::set<std::string> named;
    for (const Rule& rule : rules()) {
        const auto it = map.find(QString::fromLatin1(rule.name));
        if (it == map.end()) continue;
        rule.importValue(settings, it->second.value, map);
        if (rule.readable && !rule.readable(it->second.value)) unreadable << it->first;
        // Counts settings that were present and have a rule, even when the rule kept our value.
        ++applied;
        if (!facts) continue;
        bool guarded = false;
        // changedIn compares with the state before the first rule, so a change made by one rule
        // shows up again after every later one. The set lets only the first sighting count: if one
        // rule changes a guarded setting and the next changes none, only the first is named. The
        // insert stands left of || so that it runs for each name.
        for (std::string& changed : before.changedIn(settings)) guarded = named.insert(std::move(changed)).second || guarded;
        if (guarded) facts->guarded.emplace_back(rule.name);
    }

    if (facts) facts->shortcutsRead = settings.shortcuts != shortcutsBefore;

    Report fresh;
    fresh.notes << QStringLiteral("%1 of %2 vMix settings have an Kavren equivalent; the others are kept for export")
                       .arg(applied)
                       .arg(map.size());
    const QString storage = settingValue(map, "StoragePath");
    if (isMissingDrivePath(storage))
        fresh.notes << QStringLiteral("Storage path ") + storage + QStringLiteral(" is a Windows folder: Kavren keeps its own recording folder");
    for (const char* name : {"AudioRendererMaster", "AudioRendererHeadphones"}) {
        const QString device = settingValue(map, name);
        QString ignored;
        if (!device.isEmpty() && !audioDeviceFromVmix(device, ignored))
            fresh.notes << QStringLiteral("%1 \"%2\" is a Windows device: Kavren keeps its own device").arg(QString::fromLatin1(name), device);
    }
    const QString effects = settingValue(map, "EffectSettings");
    // EffectSettings has no rule in the table, as its values go into the slots; it is checked
    // here, and only when there are slots to fill.
    if (slots && !effects.isEmpty() && !effectSettingsReadable(effects)) unreadable << QStringLiteral("EffectSettings");
    for (const QString& name : unreadable)
        fresh.notes << name + QStringLiteral(" is not well-formed XML: Kavren keeps its own settings");

    settings.ext.editObject()[kExtKey] = Json{{"text", text.toStdString()},
                                 {"file", QDir::fromNativeSeparators(QFileInfo(path).absoluteFilePath()).toStdString()},
                                 {"bom", bom}};
    if (slots) applyEffectSettings(effects, *slots);
    // Replaces whatever the caller's report held; nothing is appended.
    if (report) *report = fresh;
}

}  // namespace

void importSettings(const QString& path, AppSettings& settings, Report* report, TransitionSlots* slots, ImportFacts* facts) {
    // The file and the documents its settings hold count against one budget.
    VendorOpen open;
    try {
        importCounted(path, settings, report, slots, facts);
    } catch (const CapReached& e) {
        // Turned into an error that names the file; other exceptions pass through unchanged.
        throw std::runtime_error("Unable to open " + path.toStdString() + ": " + e.what());
    }
}

QString baseUserConfig(const AppSettings& settings) {
    if (const Json* stored = storedConfig(settings); stored && stored->is_object() && stored->contains("text"))
        return QString::fromStdString(stored->at("text").get<std::string>());
    QString text = templateText(userConfigTemplate);
    // The template's line breaks become CRLF. It must hold bare \n, since a \r\n in it would come
    // out as \r\r\n.
    text.replace(u'\n', QStringLiteral("\r\n"));
    return text;
}

// Edits are gathered against the unchanged base and applied together at the end. A rule whose
// setting the base does not hold is skipped: no entry is added for it.
QString buildUserConfig(const AppSettings& settings, const TransitionSlots* slots) {
    const QString base = baseUserConfig(settings);
    const SettingMap map = parseUserConfig(base);
    std::vector<ValueEdit> edits;
    for (const Rule& rule : rules()) {
        const auto it = map.find(QString::fromLatin1(rule.name));
        if (it == map.end()) continue;
        const Setting& setting = it->second;
        const QString current = rule.exportValue(settings);
        // A file value that reads into what we hold stays as the file wrote
        // it. A compound setting's empty value reads into nothing (the
        // template's, a file that held none): what we hold is written.
        if (!rule.mergeValue || !setting.value.trimmed().isEmpty()) {
            // Compares meanings, not spellings: the file's value is read into a copy and exported
            // again. "08080" gives "8080", so it stays if our port is 8080 and is replaced if ours
            // is 9090. A value the rule declines, such as a storage path on a missing drive,
            // leaves the copy as it was, and so the file keeps it.
            AppSettings probe = settings;
            rule.importValue(probe, setting.value, map);
            if (rule.exportValue(probe) == current) continue;
        }
        // A compound setting is merged into the file's own text, which may come out unchanged; the
        // comparison below then saves the edit.
        QString value = rule.mergeValue ? rule.mergeValue(settings, setting.value) : current;
        if (value != setting.value) edits.push_back({setting, std::move(value)});
    }
    if (const auto it = map.find(QStringLiteral("EffectSettings")); slots && it != map.end()) {
        const QString written = effectSettingsText(it->second.value, *slots);
        if (written != it->second.value) edits.push_back({it->second, written});
    }
    return applyValueEdits(base, edits);
}

void exportSettings(const QString& path, const AppSettings& settings, const TransitionSlots* slots) {
    // The held file is a temporary that lives until this call returns, which covers the whole
    // write.
    exportSettings(holdNow(path), path, settings, slots);
}

void exportSettings(const HeldFile& file, const QString& path, const AppSettings& settings,
                    const TransitionSlots* slots) {
    // The full text is built before the file is touched, so an error while building it leaves the
    // old file as it was.
    const QString text = buildUserConfig(settings, slots);
    bool bom = false;
    if (const Json* stored = storedConfig(settings)) {
        const auto it = stored->find("bom");  // throws the JSON type error when no object
        if (it != stored->end()) bom = it->get<bool>();
    }
    QByteArray bytes = bom ? QByteArray("\xEF\xBB\xBF") : QByteArray();
    bytes += text.toUtf8();
    // The file holds the web password: only its owner may read it.
    if (!file.folder || !file.folder->writeWhole(file.name, bytes, 0600))
        throw std::runtime_error(("Unable to save " + path).toStdString());
}

// Gives compact JSON with quotes and control characters escaped; an empty list gives "[]".
std::string jsonStringArray(const QStringList& texts) {
    Json array = Json::array();
    for (const QString& t : texts) array.push_back(t.toStdString());
    return array.dump();
}

}  // namespace kvn::vmixio
