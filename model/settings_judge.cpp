#include "model/settings_judge.h"

#include "model/app_settings.h"
#include "model/caller.h"

#include <nlohmann/json.hpp>

#include <array>
#include <memory>
#include <type_traits>
#include <utility>
#include <variant>

namespace kvn {

namespace {

// A guarded field's value as the judge keeps it.
using Value = std::variant<bool, int, std::string, std::vector<std::string>, std::vector<bool>>;

// One guarded setting: a field of the record, kept, compared and put back
// as a whole, or (without functions) the member of `ext` its name spells,
// "ext.<key>" or "ext.<key>.<member>".
struct Guarded {
    std::string_view name;
    Value (*take)(const AppSettings&) = nullptr;
    bool (*same)(const Value&, const AppSettings&) = nullptr;
    void (*put)(const Value&, AppSettings&) = nullptr;
};

template <auto Section, auto Field>
constexpr Guarded field(std::string_view name)
{
    using T = std::decay_t<decltype(std::declval<AppSettings>().*Section.*Field)>;
    return {name, [](const AppSettings& s) { return Value(s.*Section.*Field); },
            [](const Value& kept, const AppSettings& s) { return std::get<T>(kept) == s.*Section.*Field; },
            [](const Value& kept, AppSettings& s) { s.*Section.*Field = std::get<T>(kept); }};
}

constexpr Guarded ext(std::string_view name) { return {name}; }

// A switch of every Output n (`Path` leads from its slot to the flag),
// kept as the list of the slots' switches: the same while the same slots
// have it on; put back, a slot the kept list has no place for is off.
template <auto... Path>
std::vector<bool> slotSwitches(const AppSettings& s)
{
    std::vector<bool> flags;
    for (const OutputSlot& slot : s.outputs.slots)
        flags.push_back((slot .* ... .* Path));
    while (!flags.empty() && !flags.back())
        flags.pop_back();
    return flags;
}

template <auto... Path>
constexpr Guarded slotSwitch(std::string_view name)
{
    return {name, [](const AppSettings& s) { return Value(slotSwitches<Path...>(s)); },
            [](const Value& kept, const AppSettings& s) {
                return std::get<std::vector<bool>>(kept) == slotSwitches<Path...>(s);
            },
            [](const Value& kept, AppSettings& s) {
                const std::vector<bool>& flags = std::get<std::vector<bool>>(kept);
                for (std::size_t i = 0; i < s.outputs.slots.size(); ++i)
                    (s.outputs.slots[i] .* ... .* Path) = i < flags.size() && flags[i];
            }};
}

// Who may call: the servers, their ports and their logins (a port moved
// from elsewhere would send the operator's clients and their password to
// whatever listens there; a password that did not open among them: a
// caller from elsewhere neither sets one nor lifts its lock),
// the LAN and loopback rules, the pages of other sites, OSC and its
// senders, the guest-call port, the relay it answers to, whether guests come
// through the relay and the id and token it knows this machine by. Where files
// go: the recording (the vendor's storage path), MultiCorder and as-run
// export folders, the folders chosen in the windows (a caller from
// elsewhere writes there). What runs and where it comes from: the
// updater's and the Custom inputs' addresses and interpreter, the web
// engine's proxy, the presets let run, the plug-in folders. What starts at
// launch: the full-screen displays, External and the SRT outputs, and the
// senders the outputs' switches keep running from the start on (each
// Output's NDI, OMT, Syphon, virtual camera and SRT, the inputs' and the
// buses' NDI and OMT): a caller from elsewhere would have the next start
// send the programme, the cameras or the sound out.
constexpr std::array kGuarded = {
    field<&AppSettings::web, &WebSettings::enabled>("web.enabled"),
    field<&AppSettings::web, &WebSettings::port>("web.port"),
    field<&AppSettings::web, &WebSettings::username>("web.username"),
    field<&AppSettings::web, &WebSettings::password>("web.password"),
    field<&AppSettings::web, &WebSettings::unopenedPassword>("web.unopenedPassword"),
    field<&AppSettings::web, &WebSettings::allowWithoutLogin>("web.allowWithoutLogin"),
    field<&AppSettings::web, &WebSettings::allowedOrigins>("web.allowedOrigins"),
    field<&AppSettings::web, &WebSettings::allowLocal>("web.allowLocal"),
    field<&AppSettings::web, &WebSettings::enhancedSecurity>("web.enhancedSecurity"),
    field<&AppSettings::web, &WebSettings::lanOnly>("web.lanOnly"),
    field<&AppSettings::web, &WebSettings::tcpEnabled>("web.tcpEnabled"),
    field<&AppSettings::web, &WebSettings::tcpLanOnly>("web.tcpLanOnly"),
    field<&AppSettings::web, &WebSettings::tcpPort>("web.tcpPort"),
    field<&AppSettings::web, &WebSettings::callPort>("web.callPort"),
    field<&AppSettings::web, &WebSettings::callServer>("web.callServer"),
    field<&AppSettings::web, &WebSettings::callCloud>("web.callCloud"),
    field<&AppSettings::web, &WebSettings::callId>("web.callId"),
    field<&AppSettings::web, &WebSettings::callToken>("web.callToken"),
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
    field<&AppSettings::options, &OptionsSettings::startFullscreen>("options.startFullscreen"),
    field<&AppSettings::options, &OptionsSettings::startExternal>("options.startExternal"),
    field<&AppSettings::options, &OptionsSettings::startSrt>("options.startSrt"),
    slotSwitch<&OutputSlot::ndi>("outputs.slots.ndi"),
    slotSwitch<&OutputSlot::omt>("outputs.slots.omt"),
    slotSwitch<&OutputSlot::syphon>("outputs.slots.syphon"),
    slotSwitch<&OutputSlot::virtualCam>("outputs.slots.virtualCam"),
    slotSwitch<&OutputSlot::srt>("outputs.slots.srt"),
    slotSwitch<&OutputSlot::srtSettings, &SrtOutputSettings::enabled>("outputs.slots.srtSettings.enabled"),
    field<&AppSettings::outputs, &OutputsSettings::cameraNdi>("outputs.cameraNdi"),
    field<&AppSettings::outputs, &OutputsSettings::cameraOmt>("outputs.cameraOmt"),
    field<&AppSettings::outputs, &OutputsSettings::audioNdi>("outputs.audioNdi"),
    field<&AppSettings::outputs, &OutputsSettings::audioOmt>("outputs.audioOmt"),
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
const Json* extValue(const JsonValue& extValue, const ExtPath& path)
{
    const Json& ext = extValue.object();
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

bool sameExt(std::string_view name, const JsonValue& kept, const JsonValue& now)
{
    if (kept.is(now.watch()))  // one value shared: nothing of ext moved
        return true;
    const ExtPath path = extPath(name);
    const Json* x = extValue(kept, path);
    const Json* y = extValue(now, path);
    return x && y ? *x == *y : x == y;
}

void putExt(std::string_view name, const JsonValue& from, JsonValue& to)
{
    const ExtPath path = extPath(name);
    const Json* kept = extValue(from, path);
    Json& ext = to.editObject();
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
    if (key.empty() && !from.object().contains(path.key))
        ext.erase(path.key);
}

}  // namespace

bool mayChangeGuardedSettings(const Caller& asker) { return !pastThisUser(asker); }

struct GuardedSettings::Kept {
    std::array<Value, kGuarded.size()> values;  // of the field rows, in table order
    JsonValue ext;                              // shared until either side edits it
};

GuardedSettings::GuardedSettings(const AppSettings& settings) : kept_(std::make_unique<Kept>())
{
    for (std::size_t i = 0; i < kGuarded.size(); ++i)
        if (kGuarded[i].take)
            kept_->values[i] = kGuarded[i].take(settings);
    kept_->ext = settings.ext;
}

GuardedSettings::~GuardedSettings() = default;

bool GuardedSettings::same(std::size_t row, const AppSettings& settings) const
{
    const Guarded& guarded = kGuarded[row];
    return guarded.same ? guarded.same(kept_->values[row], settings) : sameExt(guarded.name, kept_->ext, settings.ext);
}

std::vector<std::string> GuardedSettings::changedIn(const AppSettings& settings) const
{
    std::vector<std::string> changed;
    for (std::size_t i = 0; i < kGuarded.size(); ++i)
        if (!same(i, settings))
            changed.emplace_back(kGuarded[i].name);
    return changed;
}

std::vector<std::string> GuardedSettings::keepIn(AppSettings& settings) const
{
    std::vector<std::string> kept;
    for (std::size_t i = 0; i < kGuarded.size(); ++i) {
        if (same(i, settings))
            continue;
        const Guarded& guarded = kGuarded[i];
        if (guarded.put)
            guarded.put(kept_->values[i], settings);
        else
            putExt(guarded.name, kept_->ext, settings.ext);
        kept.emplace_back(guarded.name);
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
