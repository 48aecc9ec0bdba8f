#include "sdi_fixture.h"

#include <ctime>
#include <nlohmann/json.hpp>

namespace kvn::sdi::test {

void SdiShow::SetUp()
{
    SdiData::SetUp();
    store.patch([](ProductionState& show) { show.inputs.clear(); }, true);
}

void SdiShow::addInput(const std::string& key, const std::string& type, Json params)
{
    store.patch(
        [&](ProductionState& show) {
            InputState input;
            input.key = key;
            input.type = type;
            input.title = "Cam " + key;
            input.number = int(show.inputs.size()) + 1;
            input.source.deviceLabel = "DeckLink " + key;
            if (!params.is_null())
                input.source.params = JsonValue(params);
            show.inputs.push_back(input);
        },
        true);
}

void SdiShow::removeInput(const std::string& key)
{
    store.patch([&](ProductionState& show) { std::erase_if(show.inputs, [&](auto& i) { return i.key == key; }); },
                true);
}

void SdiShow::setParams(const std::string& key, const Json& params)
{
    store.patch([&](ProductionState&) { store.inputByKey(key)->source.params = JsonValue(params); }, true);
}

std::int64_t utcUs(int year, int month, int day, int hour, int minute, double second)
{
    std::tm t{};
    t.tm_year = year - 1900;
    t.tm_mon = month - 1;
    t.tm_mday = day;
    t.tm_hour = hour;
    t.tm_min = minute;
    return std::int64_t(timegm(&t)) * 1'000'000 + std::int64_t(second * 1e6 + 0.5);
}

}  // namespace kvn::sdi::test
