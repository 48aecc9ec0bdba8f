#pragma once
// Shortcut files: one template (a name, a controller picture kind and its
// shortcuts) as {"display", "format": "Kavren-shortcuts", "name",
// "shortcuts"}, and the tolerant reader of such files (a bare array too)
// and of what the registered importers read. Imported templates are kept
// for the program's run. GUI thread.
#include "model/json.h"
#include "ui/controls/controller_templates.h"

#include <QString>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class QWidget;

namespace kvn {

class ShortcutImporterRegistry;

// The file's bytes: members in byte order, two-space indent, UTF-8 as it
// is, no newline at the end; "Current" is written as "Exported Shortcuts".
std::string shortcutFileText(const Template& from, const QString& display);

// One shortcut per element, each from newShortcut with what the element
// holds of the right type (numbers truncate, booleans count as 1 and 0 for
// integers, a list holding anything but texts is ignored) and a fresh id.
std::vector<Shortcut> shortcutsFromJson(const Json& array);

// The templates imported since the program started, in import order.
std::vector<Template>& importedTemplates();
// `name`, or "<name> (2)", "(3)" … when "Current", a built-in or an
// imported template has it already.
QString uniqueTemplateName(const QString& name);
// The picture kind of an importer's list: from its name, else from its
// MIDI bindings, else "Keyboard".
QString guessTemplateKind(const QString& name, const std::vector<Shortcut>& shortcuts);

// A template read from `path` through the importer claiming its ending,
// else as a shortcut file, named as the file names it; the error text when
// it is none. Any thread: it reads only the file and `importers`.
struct TemplateRead {
    std::optional<Template> read;
    bool kindFromName = false;  // an importer's list: the kind follows the unique name
    QString error;
};
TemplateRead readTemplateFile(const QString& path, const ShortcutImporterRegistry& importers);
// Appends a read template to importedTemplates under a unique name (and
// the kind that name suggests for an importer's list); that name. GUI thread.
QString addImportedTemplate(Template read, bool kindFromName);

// Writes `text` in one replacement (the old file stays when it fails);
// the error text on failure. Any thread.
std::optional<QString> writeTemplateFile(const QString& path, const std::string& text);

// The Import button: a file asked for, then read beside the GUI thread and
// appended to importedTemplates; `imported` gets its name on the GUI thread
// (a failure is warned about instead; nothing when `parent` is gone).
void importTemplate(QWidget* parent, const ShortcutImporterRegistry& importers,
                    std::function<void(const QString& name)> imported);
// The Export button: a file asked for and written beside the GUI thread;
// then a toast or a warning.
void exportTemplate(QWidget* parent, const Template& from, const QString& display);

}  // namespace kvn
