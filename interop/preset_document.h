#pragma once
// A vendor preset file against one show. Reading keeps the vendor document
// (without its inputs) and each input's element in the show's ext "vmix"
// {version, file, doc, inputs}; writing starts from that document again, or
// from the built-in template, and changes only what the show changed. A
// written file carries our own show in a last "Kavren" element whose hash
// covers the rest, so reopening it untouched loses nothing. GUI thread
// unless said otherwise.
#include "interop/import_report.h"
#include "interop/xml_tree.h"
#include "model/app_settings.h"
#include "model/preset_formats.h"
#include "model/production_state.h"

#include <optional>
#include <string>

namespace kvn::vmixio {

inline constexpr char kOwnVersion[] = "1.0.39";

// A preset as read beside the GUI thread: the show, the settings it
// carries (`live` with the preset's parts put in) and the report.
struct ImportedPreset {
    ProductionState show;
    AppSettings settings;
    Report report;
    bool othersFile = false;  // another account's file (model/bounded_file.h)
};
// Reads the file (capped: kMaxVendorPresetBytes) against a copy of the
// live settings; `useOwn`: our own show embedded with a matching hash
// replaces the conversion. Throws std::runtime_error. Any thread.
ImportedPreset readPreset(const QString& path, const AppSettings& live, bool useOwn);
// The live settings get the preset's parts (judged as the store's asker
// asks: opened from elsewhere, its MultiCorder folder stays, and the
// report's notes say so) and lastImportReport its report. GUI thread.
void applyImportedPreset(const ImportedPreset& imported);
// Both on the GUI thread at once.
ProductionState importPreset(const QString& path, Report* report, bool useOwn);
// The show converted from the vendor elements; `settings` receives the
// imported settings. The root is taken whole (moved in, not copied, where
// the caller can): its inputs are moved out and the rest becomes the
// stored document.
ProductionState readPresetDocument(XNode root, const QString& path, Report& report, AppSettings& settings);
// The document text of the show, written over its stored vendor document,
// the parts a preset carries taken from `settings`; `report` gets the
// export's notes. With `secrets` LeftOut the vendor's elements hold none of
// the operator's secrets (model/secret_fields.h: a field left out, never
// one made invalid), our own element keeps them sealed. Any thread.
QString presetXml(const ProductionState& show, const AppSettings& settings, bool withOwn, Report& report,
                  SecretsWritten secrets = SecretsWritten::Kept);
// The same with the live settings, the notes in lastExportReport.
QString presetXml(const ProductionState& show, bool withOwn);
// Atomic and owner-only: a failed save leaves the old file. Throws
// "Unable to save <path>".
// Any thread.
void savePreset(const QString& path, const ProductionState& show, const AppSettings& settings, Report& report);
// The bytes of that file (named `path` in the error); throws as savePreset.
QByteArray presetFileBytes(const QString& path, const ProductionState& show, const AppSettings& settings,
                           Report& report, SecretsWritten secrets = SecretsWritten::Kept);
// The same with the live settings, the notes in lastExportReport.
void savePreset(const QString& path, const ProductionState& show);

// Copies the parts a preset carries (shortcuts, scripts, alerts, output
// format, recorders, multi-corder, MultiView, streaming) into `live`.
void applyImportedSettings(const AppSettings& imported, AppSettings& live);
// 0-based position of the first input with that key; -1 when none.
int inputIndex(const ProductionState& show, const std::optional<std::string>& key);
// Sets an attribute holding an XML document only when its text changes.
void setXmlAttribute(XNode& element, const QString& name, const QString& oldText, const XNode& oldTree, const XNode& newTree);
// What a preset file's read keeps as written text, not a tree: the
// elements of its root that no reader looks into.
const KeepWritten& presetKeptWritten();
// SHA-1 of the document text without the own element, 40 lower-case digits.
QString presetHash(const XNode& rootWithoutOwn);

}  // namespace kvn::vmixio
