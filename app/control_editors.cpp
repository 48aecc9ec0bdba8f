/*
 * Sends each request to open an editor to the function installed for it, or shows a notice with
 * the editor's title while there is none. The functions sit in one shared ControlEditors that
 * several modules fill through setControlEditors, in any order.
 */
#include "app/control_editors.h"

#include "app/startup_hooks.h"

namespace kvn {
namespace {

constexpr int kNoticeMs = 3000;

ControlEditors& editors()
{
    static ControlEditors installed;
    return installed;
}

// Runs the installed editor, else shows the notice of `title`.
template <typename Hook, typename... Args>
void openOr(const Hook& hook, const char* title, Args&&... args)
{
    // The arguments are used only on this branch; the notice needs just the title.
    if (hook)
        hook(std::forward<Args>(args)...);
    else
        requestComingNotice(QString::fromUtf8(title), kNoticeMs);
}

}  // namespace

void openShortcutEditor(const std::string& id) { openOr(editors().shortcutEditor, "Shortcut Editor", id); }
void openActivatorEditor(const std::string& id) { openOr(editors().activatorEditor, "Activator Editor", id); }
void openScriptEditor(const std::string& id) { openOr(editors().scriptEditor, "Script Editor", id); }
void openMidiDevices() { openOr(editors().midiDevices, "MIDI Devices"); }
void openShortcutTemplates() { openOr(editors().shortcutTemplates, "Shortcut Templates"); }

void openLearnDialog(bool activator, std::function<void(const LearnedControl&)> callback)
{
    // With no dialog installed the callback is dropped without being called.
    openOr(editors().learnDialog, "Learn", activator, std::move(callback));
}

// Several modules own these editors; each installs only its own members.
void setControlEditors(ControlEditors installed)
{
    // A set member replaces the installed one, an empty one changes nothing. If one module
    // installs `scriptEditor` and another only `midiDevices`, both remain; nothing can be
    // uninstalled this way.
    auto keep = [](auto& into, auto& from) {
        if (from)
            into = std::move(from);
    };
    ControlEditors& current = editors();
    // A member added to ControlEditors needs its own line here, or installing it has no effect.
    keep(current.shortcutEditor, installed.shortcutEditor);
    keep(current.activatorEditor, installed.activatorEditor);
    keep(current.scriptEditor, installed.scriptEditor);
    keep(current.midiDevices, installed.midiDevices);
    keep(current.shortcutTemplates, installed.shortcutTemplates);
    keep(current.learnDialog, installed.learnDialog);
}

}  // namespace kvn
