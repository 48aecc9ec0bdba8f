// The settings record as JSON: one table of its 25 keys, read and written
// through member pointers.
#include "devices/sdi/data/sdi_settings.h"
#include "devices/sdi/data/sdi_clocks.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <nlohmann/json.hpp>
#include <variant>

namespace kvn {

namespace sdi {

// Both live at namespace scope; the record starts from the defaults in its member initialisers, so
// settingsCopy gives usable values before anything stored has been read.
SdiSettings settings;
std::mutex settingsMutex;

namespace {

using Member = std::variant<std::string SdiSettings::*, bool SdiSettings::*, int SdiSettings::*, double SdiSettings::*>;

struct SettingKey {
    const char* key;
    Member member;
};

// Reading and writing both walk this table, so a new field takes part in neither until it has a
// row here. The key strings are also the stored names: renaming one makes values saved under the
// old name unreadable.
const SettingKey kKeys[] = {
    {"tcMode", &SdiSettings::tcMode},
    {"tcInput", &SdiSettings::tcInput},
    {"tcStart", &SdiSettings::tcStart},
    {"userBits", &SdiSettings::userBits},
    {"dropFrame", &SdiSettings::dropFrame},
    {"recordTrigger", &SdiSettings::recordTrigger},
    {"recordingTimecode", &SdiSettings::recordingTimecode},
    {"passAnc", &SdiSettings::passAnc},
    {"passCamera", &SdiSettings::passCamera},
    {"cea608", &SdiSettings::cea608},
    {"teletext", &SdiSettings::teletext},
    {"teletextPage", &SdiSettings::teletextPage},
    {"afd", &SdiSettings::afd},
    {"afdWide", &SdiSettings::afdWide},
    {"hdr", &SdiSettings::hdr},
    {"maxCll", &SdiSettings::maxCll},
    {"maxFall", &SdiSettings::maxFall},
    {"maxLum", &SdiSettings::maxLum},
    {"minLum", &SdiSettings::minLum},
    {"tally", &SdiSettings::tally},
    {"cameraControl", &SdiSettings::cameraControl},
    {"tenBit", &SdiSettings::tenBit},
    {"tileCamRec", &SdiSettings::tileCamRec},
    {"tileCamRecBlink", &SdiSettings::tileCamRecBlink},
    {"tileTimecode", &SdiSettings::tileTimecode},
};

constexpr int kFirstPage = 100;
constexpr int kLastPage = 899;

// std::visit picks the overload by the field's type, so the member pointer in the table row alone
// decides which JSON type a key accepts.
struct Reader {
    const Json& value;
    SdiSettings& s;
    void operator()(std::string SdiSettings::*field) const
    {
        if (value.is_string())
            s.*field = value.get<std::string>();
    }
    void operator()(bool SdiSettings::*field) const
    {
        if (value.is_boolean())
            s.*field = value.get<bool>();
    }
    void operator()(int SdiSettings::*field) const
    {
        // The clamp comes before the conversion to int, so 1e12 turns into 899 instead of
        // overflowing; 150.6 rounds to 151. This overload serves int fields in general, so a
        // further int setting would be held to the page range too.
        if (value.is_number())  // the page: clamped, whatever its size
            s.*field = int(std::lround(std::clamp(value.get<double>(), double(kFirstPage), double(kLastPage))));
    }
    void operator()(double SdiSettings::*field) const
    {
        // JSON integers count as numbers, so 400 and 400.0 both arrive. No range is applied here.
        if (value.is_number())
            s.*field = value.get<double>();
    }
};

}  // namespace

void readSettings(const Json& j, SdiSettings& s)
{
    if (!j.is_object())
        return;
    // Looking up the table's keys in the object, not the reverse, means unknown members are passed
    // over without notice.
    for (const SettingKey& key : kKeys)
        if (const auto it = j.find(key.key); it != j.end())
            std::visit(Reader{*it, s}, key.member);
}

Json writeSettings(const SdiSettings& s)
{
    Json out = Json::object();
    for (const SettingKey& key : kKeys)
        std::visit([&](auto field) { out[key.key] = s.*field; }, key.member);
    return out;
}

SdiSettings settingsCopy()
{
    const std::lock_guard lock(settingsMutex);
    // The return value is copied before the guard is destroyed, so the strings are read under the
    // mutex.
    return settings;
}

Json settingsJson() { return writeSettings(settingsCopy()); }

}  // namespace sdi

std::uint32_t SdiSettings::userBitsValue() const
{
    if (userBits.empty() || userBits == "Off")
        return 0;
    // This test has to come before the digit loop, which would read "Da" as hexadecimal and answer
    // 0xDA.
    if (userBits == "Date") {
        const std::time_t seconds = std::time_t(sdi::wallNowUs() / 1000000);
        std::tm local{};
        localtime_r(&seconds, &local);
        // One decimal digit per nibble: 25 gives 2 << 4 | 5, which is 0x25.
        const auto bcd = [](int n) { return std::uint32_t((n / 10) << 4 | (n % 10)); };
        // tm_year counts from 1900 and tm_mon from 0. For 9 March 2025 they are 125 and 2, giving
        // 0x25, 0x03 and 0x09, together 0x00250309.
        return bcd(local.tm_year % 100) << 16 | bcd(local.tm_mon + 1) << 8 | bcd(local.tm_mday);
    }
    std::uint32_t value = 0;
    for (const char c : userBits) {
        const int digit = c >= '0' && c <= '9' ? c - '0'
                          : c >= 'a' && c <= 'f' ? c - 'a' + 10
                          : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                                 : -1;
        // The first character that is no hex digit ends the number: "12G4" gives 0x12, and a text
        // starting with such a character gives 0.
        if (digit < 0)
            break;
        // A ninth digit pushes the first one out at the top, so a longer text keeps its last eight
        // digits.
        value = value << 4 | std::uint32_t(digit);
    }
    return value;
}

}  // namespace kvn
