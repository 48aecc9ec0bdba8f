// Module "vmixio": the vendor's presets as a preset format with the import
// report window, its settings file as a Settings-window format, its
// shortcut sources as a shortcut importer, and the named functions that
// import, export, open and report by path.
#include "app/call_gate.h"
#include "app/module_context.h"
#include "app/module_registry.h"
#include "app/write_judge.h"
#include "app/shortcut_importers.h"
#include "engine/engine.h"
#include "engine/function_context.h"
#include "interop/import_report.h"
#include "interop/import_report_window.h"
#include "interop/preset_document.h"
#include "interop/settings_transfer.h"
#include "interop/shortcut_files.h"
#include "model/api_error.h"
#include "model/app_settings.h"
#include "model/control_settings.h"
#include "model/function_registry.h"
#include "model/later_reply.h"
#include "model/preset_formats.h"
#include "model/presets.h"
#include "model/production_state.h"
#include "model/secret_fields.h"
#include "model/settings_judge.h"
#include "model/store.h"
#include "model/stored_actions.h"
#include "ui/settings/settings_files.h"
#include "ui/windows/message_boxes.h"

#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace kvn {

namespace {

// The error texts of the settings transfer reach the caller as API errors.
template <class Step>
void asApiError(Step&& step) {
    try {
        step();
    } catch (const ApiError&) {
        throw;
    } catch (const std::exception& e) {
        throw ApiError(e.what());
    }
}

// The slots the file read replace the show's in one structural step.
void storeSlots(Store& store, vmixio::TransitionSlots slots) {
    store.patch([&slots](ProductionState& p) { p.transitions = std::move(slots); }, true);
}

// Read on a reader into a copy of the settings and of the show's slots; the
// call answers once they are stored (a failed import stores nothing). Its
// setter is its caller, or the other account whose file it is: one from
// elsewhere gets the settings but those that decide who may call or where
// files go (model/settings_judge.h), and is told which it left. The
// folders and stream addresses it sets are kept with that setter, for the
// writers to judge (model/write_setters.h).
void importByPath(Store& store, const std::string& path, const Caller& caller) {
    std::shared_ptr<LaterReply> reply = answerLater();
    besideGui([&store, reply, path, caller, before = writtenPlaces(store.settings, store.state), copy = store.settings,
               slots = store.state.transitions]() mutable -> GuiStep {
        auto report = std::make_shared<vmixio::Report>();
        vmixio::ImportFacts facts;
        std::string error;
        try {
            vmixio::importSettings(QString::fromStdString(path), copy, report.get(), &slots, &facts);
            // The file's shortcuts are its setter's.
            if (facts.shortcutsRead) markStoredActions(copy.shortcuts, fileSetter(caller, facts.othersFile), Entries::Machine);
        } catch (const std::exception& e) {
            error = e.what();
        }
        return [&store, reply, error, report, caller, facts = std::move(facts), before = std::move(before),
                copy = std::move(copy), slots = std::move(slots)]() mutable {
            if (!error.empty()) return reply->fail(error);
            const Caller setter = fileSetter(caller, facts.othersFile);
            std::vector<std::string> left = store.patchSettings([&copy](AppSettings& s) { s = std::move(copy); }, setter);
            store.writeSetters.recordNew(before, writtenPlaces(store.settings, store.state), setter);
            storeSlots(store, std::move(slots));
            vmixio::lastImportReport() = *report;
            // Named as the file names them, unless the live settings moved
            // while it was read (then as settings.json names them).
            if (!facts.guarded.empty() && !left.empty()) left = std::move(facts.guarded);
            reply->succeedWithNotice(left.empty() ? std::string() : "VmixImportSettings: " + leftAsTheyAre(left));
        };
    });
}

// The Settings window's import: the show's slots taken here, the file read
// into the settings it passes on a worker, the slots read stored back here.
SettingsFileImport importFromWindow(Store& store) {
    auto slots = std::make_shared<vmixio::TransitionSlots>(store.state.transitions);
    auto report = std::make_shared<vmixio::Report>();
    return {.read =
                [slots, report](const QString& path, AppSettings& into) {
                    vmixio::ImportFacts facts;
                    vmixio::importSettings(path, into, report.get(), slots.get(), &facts);
                    if (facts.shortcutsRead) markStoredActions(into.shortcuts, fileSetter(Caller{}, facts.othersFile), Entries::Machine);
                    return facts.othersFile;
                },
            .apply = [&store, slots, report] {
                storeSlots(store, std::move(*slots));
                vmixio::lastImportReport() = *report;
            }};
}

// The Settings window's export: the show's slots taken here, the file written on a worker.
SettingsFileExport exportFromWindow(const Store& store) {
    return [slots = vmixio::TransitionSlots(store.state.transitions)](const QString& path, const AppSettings& s) {
        vmixio::exportSettings(path, s, &slots);
    };
}

// A caller from past this user (the LAN, another account, a stored action)
// gets the file without the operator's secrets (model/secret_fields.h):
// the web password's element is written empty, whatever the kept file of
// the last import says.
void exportByPath(const Store& store, const std::string& path, const Caller& caller) {
    // A caller on the network names the path: only a settings file of this
    // kind may be written, never another of the user's files.
    if (!QString::fromStdString(path).endsWith(QStringLiteral(".config"), Qt::CaseInsensitive))
        throw ApiError("VmixExportSettings writes only .config files");
    const vmixio::TransitionSlots slots = store.state.transitions;
    const AppSettings settings = pastThisUser(caller) ? withoutSecrets(store.settings) : store.settings;
    const HeldFile file = holdCallFile(store, caller, {.access = FileAccess::Write, .path = path});
    asApiError([&] { vmixio::exportSettings(file, QString::fromStdString(path), settings, &slots); });
}

// The file's shortcuts after the live ones; a file without any, or one
// that cannot be read, fails and changes nothing. Read on a reader. They
// run as their caller, or as the other account whose file it is.
void importShortcuts(Store& store, const std::string& path, const Caller& caller) {
    // A caller on the network names the path: only files of the importer's
    // kinds are read, never another of the user's files.
    const QString file = QString::fromStdString(path);
    const QStringList kinds = {QStringLiteral(".vMixShortcutTemplate"), QStringLiteral(".xml"), QStringLiteral(".vmix"), QStringLiteral(".config")};
    if (std::none_of(kinds.begin(), kinds.end(), [&file](const QString& k) { return file.endsWith(k, Qt::CaseInsensitive); }))
        throw ApiError("VmixImportShortcuts reads only .vMixShortcutTemplate, .xml, .vmix and .config files");
    std::shared_ptr<LaterReply> reply = answerLater();
    besideGui([&store, reply, file, caller, inputs = store.state.inputs]() -> GuiStep {
        auto read = std::make_shared<std::vector<Shortcut>>();
        std::string error;
        try {
            bool othersFile = false;
            *read = vmixio::readShortcutTemplate(file, nullptr, inputs, &othersFile);
            markStoredActions(*read, fileSetter(caller, othersFile));
            // An empty list reads without error, but importing nothing is no success.
            if (read->empty()) error = "No vMix shortcuts found in this file";
        } catch (const std::exception& e) {
            error = e.what();
        }
        return [&store, reply, read, error] {
            if (!error.empty()) return reply->fail(error);
            std::vector<Shortcut> all = store.settings.shortcuts;
            all.insert(all.end(), read->begin(), read->end());
            if (const std::string past = pastKeptShortcuts(all); !past.empty()) return reply->fail(past);
            store.patchSettings([&all](AppSettings& s) { s.shortcuts = std::move(all); });
            reply->succeed();
        };
    });
}

// A file's shortcuts for the windows' imports: another account's file
// brings that account's.
std::vector<Shortcut> windowShortcuts(const QString& path, QString* name, const std::vector<InputState>& inputs) {
    bool othersFile = false;
    std::vector<Shortcut> read = vmixio::readShortcutTemplate(path, name, inputs, &othersFile);
    markStoredActions(read, fileSetter(Caller{}, othersFile));
    return read;
}

// While VmixOpenPresetNoCache starts its open, a preset is converted even
// when it embeds our own show.
bool noCacheOpen = false;

// The reader beside the GUI thread gets a copy of the live settings; the
// settings the preset carries, its report and the report window follow
// once the show is in place.
PresetFormatReader presetReader() {
    return [live = Store::instance().settings, useOwn = !noCacheOpen](const QString& path) {
        auto imported = std::make_shared<vmixio::ImportedPreset>(vmixio::readPreset(path, live, useOwn));
        PresetFormatRead read{.show = std::move(imported->show), .installed = {}, .othersFile = imported->othersFile};
        read.installed = [imported, path] {
            vmixio::applyImportedPreset(*imported);
            const vmixio::Report& report = vmixio::lastImportReport();
            std::fprintf(stdout, "[vmix] %s: %s\n", path.toUtf8().constData(), report.summary().toUtf8().constData());
            std::fflush(stdout);
            if (!report.missing.isEmpty() || !report.notes.isEmpty())
                QTimer::singleShot(0, [] {
                    if (mainWindow()) vmixio::showImportReport();
                });
        };
        return read;
    };
}

// The writer beside the GUI thread gets a copy of the live settings; the
// export's notes become the last export report once the file is written.
PresetFormatWriter presetWriter(SecretsWritten secrets) {
    return [live = Store::instance().settings, secrets](const QString& path, const ProductionState& show) {
        auto report = std::make_shared<vmixio::Report>();
        QByteArray bytes = vmixio::presetFileBytes(path, show, live, *report, secrets);
        return PresetFormatWritten{std::move(bytes), [report] { vmixio::lastExportReport() = *report; }};
    };
}

// Reachable from the network: only a preset of this kind is opened, and
// only a JSON report written, never another of the user's files.
void requireSuffix(const std::string& path, const char* suffix, const char* what) {
    if (!QString::fromStdString(path).endsWith(QLatin1String(suffix), Qt::CaseInsensitive)) throw ApiError(what);
}

void openNoCache(const std::string& path) {
    requireSuffix(path, ".vmix", "VmixOpenPresetNoCache opens only .vmix files");
    // The reader takes the flag when the open starts: the read itself runs later.
    noCacheOpen = true;
    try {
        Presets::instance().openAnswering(QString::fromStdString(path));
    } catch (...) {
        noCacheOpen = false;
        throw;
    }
    noCacheOpen = false;
}

}  // namespace

KVN_MODULE(40, vmixio)

void kvn_module_init_vmixio(const ModuleContext& context)
{
    // The show whose transition slots the window's import and export use.
    Store* store = context.engine ? &context.engine->store() : &Store::instance();
    presetFormats().push_back({.suffix = QStringLiteral("vmix"),
                               .label = QStringLiteral("vMix Preset (*.vmix)"),
                               .reader = presetReader,
                               .writer = presetWriter});
    settingsFormats().add({.suffix = QStringLiteral("config"),
                           .label = QStringLiteral("vMix Settings (*.config)"),
                           .importFile = [store] { return importFromWindow(*store); },
                           .exportFile = [store] { return exportFromWindow(*store); }});
    shortcutImporters().add({.suffixes = {QStringLiteral("vMixShortcutTemplate"), QStringLiteral("xml"), QStringLiteral("vmix"), QStringLiteral("config")},
                             .label = QStringLiteral("vMix Shortcuts (*.vMixShortcutTemplate *.xml *.vmix *.config)"),
                             .import = [](const QString& path, QString* name) { return windowShortcuts(path, name, Store::instance().state.inputs); },
                             .forWorker = [] {
                                 return [inputs = Store::instance().state.inputs](const QString& path, QString* name) {
                                     return windowShortcuts(path, name, inputs);
                                 };
                             }});
    registerDialog("vmixImportReport", vmixio::showImportReport);
    if (!context.functions)
        return;
    std::vector<FunctionRegistration> functions;
    functions.push_back({.name = "VmixImportSettings",
                         .category = "General",
                         .help = "Imports a vMix settings file (Value: its path)",
                         .params = {FunctionParam::Value},
                         .run = [](FunctionContext& c) { importByPath(c.engine.store(), c.call.value(), c.engine.caller()); },
                         .files = valueFileRead});
    functions.push_back({.name = "VmixExportSettings",
                         .category = "General",
                         .help = "Writes the settings as a vMix settings file (Value: a .config path)",
                         .params = {FunctionParam::Value},
                         .run = [](FunctionContext& c) { exportByPath(c.engine.store(), c.call.value(), c.engine.caller()); },
                         .files = valueFileWritten});
    functions.push_back({.name = "VmixOpenPresetNoCache",
                         .category = "General",
                         .help = "Opens a vMix preset converted from its vMix elements (Value: a .vmix path)",
                         .params = {FunctionParam::Value},
                         .run = [](FunctionContext& c) { asApiError([&] { openNoCache(c.call.value()); }); },
                         .files = valueFileRead});
    functions.push_back({.name = "VmixWriteReport",
                         .category = "General",
                         .help = "Writes the last vMix import report as JSON (Value: a .json path)",
                         .params = {FunctionParam::Value},
                         .run =
                             [](FunctionContext& c) {
                                 requireSuffix(c.call.value(), ".json", "VmixWriteReport writes only .json files");
                                 const HeldFile file = holdCallFile(c.engine.store(), c.engine.caller(),
                                                                    {.access = FileAccess::Write, .path = c.call.value()});
                                 asApiError([&] { vmixio::writeReport(file, QString::fromStdString(c.call.value())); });
                             },
                         .files = valueFileWritten});
    functions.push_back({.name = "VmixImportShortcuts",
                         .category = "General",
                         .help = "Appends the shortcuts of a vMix shortcut template, preset or settings file (Value: its path)",
                         .params = {FunctionParam::Value},
                         .run = [](FunctionContext& c) { importShortcuts(c.engine.store(), c.call.value(), c.engine.caller()); },
                         .files = valueFileRead});
    context.functions->add("General", std::move(functions));
}

}  // namespace kvn
