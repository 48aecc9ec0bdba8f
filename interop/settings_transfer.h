#pragma once
// Taking the vendor's settings file over into our machine settings and
// writing ours back as such a file. Import keeps the whole file in the
// settings' ext "vmixConfig" {"text", "file", "bom"}; export starts from it
// (or the built-in document) and rewrites only the values that differ.
// Errors are std::runtime_error with the user-facing text. Any thread: the
// callers keep the live settings and lastImportReport on the GUI thread.
#include "interop/import_report.h"

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

namespace kvn {
struct AppSettings;
struct HeldFile;
struct TransitionSetting;
}

namespace kvn::vmixio {

// The show's transition slots: given, import reads them from the file's
// EffectSettings and export writes them there.
using TransitionSlots = std::vector<TransitionSetting>;

// What an import tells the judge of the settings (model/settings_judge.h):
// whether the file is another account's (model/bounded_file.h), and the
// vendor settings whose rules changed a setting only this machine's user
// may change, in table order.
struct ImportFacts {
    bool othersFile = false;
    std::vector<std::string> guarded;
    // The file's shortcuts took the place of the machine's (the entries
    // not `local`): stored actions its importer brought (model/stored_actions.h).
    bool shortcutsRead = false;
};

// Throws "Unable to open <path>" (with the cap's reason past
// kMaxVendorSettingsBytes), "Not a vMix settings file: <path> …" for
// anything but well-formed XML whose root element is configuration with
// the vMix.My.MySettings section in its userSettings, or "No settings
// found in the vMix settings file".
void importSettings(const QString& path, AppSettings& settings, Report* report = nullptr, TransitionSlots* slots = nullptr,
                    ImportFacts* facts = nullptr);
// Writes atomically with mode 0600; throws "Unable to save <path>" with the
// old file intact.
void exportSettings(const QString& path, const AppSettings& settings, const TransitionSlots* slots = nullptr);
// The same into `file`, the folder of `path` held since it was judged.
void exportSettings(const HeldFile& file, const QString& path, const AppSettings& settings,
                    const TransitionSlots* slots = nullptr);
QString buildUserConfig(const AppSettings& settings, const TransitionSlots* slots = nullptr);
QString baseUserConfig(const AppSettings& settings);
std::string jsonStringArray(const QStringList& texts);

}  // namespace kvn::vmixio
