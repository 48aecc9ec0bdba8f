#pragma once
// The settings that decide who may call the program and where it writes
// files (its logins and LAN rules, OSC and its senders, the call port, the
// recording and export folders, the addresses it fetches from, what may
// run, the outputs that start at launch): only this machine's user changes them, from Kavren's own window
// or this user's own program. A caller from elsewhere (the LAN, another
// account, a stored action, a file another account wrote) changes the
// rest. The settings are one table (settings_judge.cpp); the store asks it
// on every settings patch (Store::patchSettings), and the imports ask it
// to name what they leave. Plain functions, any thread.
#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace kvn {

struct AppSettings;
struct Caller;

// Whether `asker` may change the guarded settings.
bool mayChangeGuardedSettings(const Caller& asker);

// The guarded settings as they stand, and nothing else of the settings
// (copied in a few microseconds, however many shortcuts and scripts).
class GuardedSettings {
public:
    explicit GuardedSettings(const AppSettings& settings);
    ~GuardedSettings();

    // Those `settings` holds otherwise, by their names in settings.json
    // ("web.password", "ext.osc.enabled"), in table order.
    std::vector<std::string> changedIn(const AppSettings& settings) const;
    // Puts them back into `settings` as they were; the names of those it
    // put back.
    std::vector<std::string> keepIn(AppSettings& settings) const;

private:
    struct Kept;
    bool same(std::size_t row, const AppSettings& settings) const;
    std::unique_ptr<Kept> kept_;
};

// "3 settings left as they are (only this machine's user may change them):
// a, b, c" ("1 setting left as it is (… may change it): a"); empty for none.
std::string leftAsTheyAre(const std::vector<std::string>& names);

// Every row's name, in table order.
std::vector<std::string_view> guardedSettingNames();

}  // namespace kvn
