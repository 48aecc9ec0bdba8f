#include "model/settings_judge.h"

#include "model/app_settings.h"
#include "model/caller.h"

#include <nlohmann/json.hpp>

#include <array>

namespace kvn {

namespace {

// One guarded setting: a field of the record, compared and put back as a
// whole, or (without functions) the member of `ext` its name spells,
// "ext.<key>" or "ext.<key>.<member>".
struct Guarded {
    std::string_view name;
    bool (*same)(const AppSettings&, const AppSettings&) = nullptr;
    void (*keep)(const AppSettings& from, AppSettings& to) = nullptr;
};

template <auto Section, auto Field>
constexpr Guarded field(std::string_view name)
{
    return {name, [](const AppSettings& a, const AppSettings& b) { return a.*Section.*Field == b.*Section.*Field; },
            [](const AppSettings& from, AppSettings& to) { to.*Section.*Field = from.*Section.*Field; }};
}

constexpr Guarded ext(std::string_view name) { return {name}; }

// The web password is one setting with the sealed text that did not open:
// a caller from elsewhere neither sets a password nor lifts the lock.
constexpr Guarded password{
    "web.password",
    [](const AppSettings& a, const AppSettings& b) {
        return a.web.password == b.web.password && a.web.unopenedPassword == b.web.unopenedPassword;
    },
    [](const AppSettings& from, AppSettings& to) {
        to.web.password = from.web.password;
        to.web.unopenedPassword = from.web.unopenedPassword;
    }};

// Who may call: the servers and their logins, the LAN and loopback rules,
// the pages of other sites, OSC and its senders, the guest-call port and
// the relay it answers to. Where files go: the recording (the vendor's
// storage path), MultiCorder and as-run export folders, the folders chosen
// in the windows (a caller from elsewhere writes there). What runs and
// where it comes from: the updater's and the Custom inputs' addresses and
// interpreter, the web engine's proxy, the presets let run, the plug-in
// folders.
constexpr std::array kGuarded = {
    field<&AppSettings::web, &WebSettings::enabled>("web.enabled"),
    field<&AppSettings::web, &WebSettings::username>("web.username"),
    password,
    field<&AppSettings::web, &WebSettings::allowWithoutLogin>("web.allowWithoutLogin"),
    field<&AppSettings::web, &WebSettings::allowedOrigins>("web.allowedOrigins"),
    field<&AppSettings::web, &WebSettings::allowLocal>("web.allowLocal"),
    field<&AppSettings::web, &WebSettings::enhancedSecurity>("web.enhancedSecurity"),
    field<&AppSettings::web, &WebSettings::lanOnly>("web.lanOnly"),
    field<&AppSettings::web, &WebSettings::tcpEnabled>("web.tcpEnabled"),
    field<&AppSettings::web, &WebSettings::tcpLanOnly>("web.tcpLanOnly"),
    field<&AppSettings::web, &WebSettings::callPort>("web.callPort"),
    field<&AppSettings::web, &WebSettings::callServer>("web.callServer"),
    ext("ext.osc.enabled"),
    ext("ext.osc.allowedSenders"),
    field<&AppSettings::recording, &RecordingSettings::folder>("recording.folder"),
    field<&AppSettings::multiCorder, &MultiCorderSettings::folder>("multiCorder.folder"),
    ext("ext.asrun.exportFolder"),
    ext("ext.chosenFolders"),
    ext("ext.updater"),
    ext("ext.custom"),
    ext("ext.browser.proxy"),
    ext("ext.presetTrust"),
    field<&AppSettings::vst, &VstSettings::folders>("vst.folders"),
};

// "ext.<key>[.<member>]" split after "ext.".
struct ExtPath {
    std::string key;
    std::string member;  // empty: the key's whole value
};

ExtPath extPath(std::string_view name)
{
    name.remove_prefix(4);
    const std::size_t dot = name.find('.');
    if (dot == std::string_view::npos)
        return {std::string(name), {}};
    return {std::string(name.substr(0, dot)), std::string(name.substr(dot + 1))};
}

// The value the path leads to; null when there is none.
const Json* extValue(const AppSettings& settings, const ExtPath& path)
{
    const Json& ext = settings.ext.object();
    const auto key = ext.find(path.key);
    if (key == ext.end())
        return nullptr;
    if (path.member.empty())
        return &*key;
    if (!key->is_object())
        return nullptr;
    const auto member = key->find(path.member);
    return member == key->end() ? nullptr : &*member;
}

bool same(const Guarded& row, const AppSettings& a, const AppSettings& b)
{
    if (row.same)
        return row.same(a, b);
    if (a.ext.is(b.ext.watch()))  // one value shared: nothing of ext moved
        return true;
    const ExtPath path = extPath(row.name);
    const Json* x = extValue(a, path);
    const Json* y = extValue(b, path);
    return x && y ? *x == *y : x == y;
}

void keep(const Guarded& row, const AppSettings& from, AppSettings& to)
{
    if (row.keep)
        return row.keep(from, to);
    const ExtPath path = extPath(row.name);
    const Json* kept = extValue(from, path);
    Json& ext = to.ext.editObject();
    if (path.member.empty()) {
        if (kept)
            ext[path.key] = *kept;
        else
            ext.erase(path.key);
        return;
    }
    Json& key = ext[path.key];
    if (!key.is_object()) {
        // What the caller put there in place of the object goes: the other
        // members of an object, if any, were the caller's to set.
        if (!kept)
            return ext.erase(path.key), void();
        key = Json::object();
    }
    if (kept) {
        key[path.member] = *kept;
        return;
    }
    key.erase(path.member);
    // An object made only to hold what is put back goes with it.
    if (key.empty() && !from.ext.object().contains(path.key))
        ext.erase(path.key);
}

}  // namespace

bool mayChangeGuardedSettings(const Caller& asker) { return !pastThisUser(asker); }

std::vector<std::string> guardedChanges(const AppSettings& before, const AppSettings& after)
{
    std::vector<std::string> changed;
    for (const Guarded& row : kGuarded)
        if (!same(row, before, after))
            changed.emplace_back(row.name);
    return changed;
}

std::vector<std::string> keepGuarded(const AppSettings& before, AppSettings& after)
{
    std::vector<std::string> kept;
    for (const Guarded& row : kGuarded)
        if (!same(row, before, after)) {
            keep(row, before, after);
            kept.emplace_back(row.name);
        }
    return kept;
}

std::string leftAsTheyAre(const std::vector<std::string>& names)
{
    if (names.empty())
        return {};
    std::string text = names.size() == 1
                           ? std::string("1 setting left as it is (only this machine's user may change it): ")
                           : std::to_string(names.size()) +
                                 " settings left as they are (only this machine's user may change them): ";
    for (std::size_t i = 0; i < names.size(); ++i)
        text += (i ? ", " : "") + names[i];
    return text;
}

std::vector<std::string_view> guardedSettingNames()
{
    std::vector<std::string_view> names;
    for (const Guarded& row : kGuarded)
        names.push_back(row.name);
    return names;
}

}  // namespace kvn
