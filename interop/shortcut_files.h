#pragma once
// The preset's Shortcuts and Scripting lists against the local entries of
// our shortcuts and scripts (those of the open show), and the vendor's
// shortcut sources read as a list of shortcuts: shortcut templates
// (".vMixShortcutTemplate"), bare ArrayOfShortcut files, presets and the
// settings file (".config"). GUI thread, but for the reading bound to a copy
// of the show's inputs: a template binds its shortcuts to those inputs.
#include "interop/xml_tree.h"

#include <QString>

#include <map>
#include <string>
#include <vector>

namespace kvn {
struct AppSettings;
struct InputState;
struct ProductionState;
struct Shortcut;
struct UserScript;
}  // namespace kvn

namespace kvn::vmixio {

struct WriteCtx;

// Every child of an ArrayOfScript is a script: its name in "Name" (else
// "Title"), its code in the first of "Text", "Code", "Script", "Source",
// who from elsewhere stored it in KavrenStoredBy (function_elements.h).
void readScripts(const XNode& element, std::vector<UserScript>& scripts, bool local);
// Left as it is while the names, code and storers agree; otherwise
// rebuilt, each entry from the old element of its name where there is one.
void writeScripts(XNode& element, const std::vector<UserScript>& scripts);
// The ArrayOfShortcut for `shortcuts` (putShortcuts); `reader` maps the
// file's input numbers to keys for reading the old elements.
void writeShortcuts(XNode& element, const std::vector<Shortcut>& shortcuts, const WriteCtx& ctx,
                    const std::map<QString, std::string>& reader);

// The preset reader's and writer's steps for both lists: reading replaces
// the local entries of `settings`; writing writes only the local ones.
void readPresetLists(const XNode& root, const std::map<QString, QString>& numbers, AppSettings& settings);
void writePresetLists(XNode& root, const AppSettings& settings, const WriteCtx& ctx, const ProductionState& show);
// The local entries of `settings` as the show's own lists in its `ext`
// ("localShortcuts", "localActivators", "localScripts"), which opening the
// show puts in place of the machine's local entries; the preset has no
// activators, so it carries none.
void carryLocalLists(const AppSettings& settings, ProductionState& show);

// The shortcuts of a vendor file, each with a fresh id, bound to the
// current show's inputs; `name` (may be null) gets the template's name,
// `othersFile` (may be null) whether the file is another account's
// (model/bounded_file.h).
// Throws "Unable to open <path>", "Not a vMix file: <error>", "No vMix
// shortcuts found in this file" or the settings import's errors.
// GUI thread: bound to the inputs of the show in the store.
std::vector<Shortcut> readShortcutTemplate(const QString& path, QString* name);
// Any thread: bound to `inputs`, a copy of the show's taken on the GUI thread.
std::vector<Shortcut> readShortcutTemplate(const QString& path, QString* name, const std::vector<InputState>& inputs,
                                           bool* othersFile = nullptr);

}  // namespace kvn::vmixio
