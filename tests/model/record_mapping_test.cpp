// Every record of the show, typed: defaults write no null, reading {} or a
// non-object keeps the record, and a fully populated record (taken from the
// full show fixture) writes back byte for byte.
#include "show_fixture.h"

#include "model/json_fields.h"
#include "model/production_state.h"

#include <gtest/gtest.h>

namespace kvn {
namespace {

// Where a fully populated instance of each record stands in full_show.json,
// and the members its default form writes as null (the show's free "ext"
// and unset dynamic inputs, as the records define them).
template <class T> struct RecordCase;
#define KVN_CASE(T, where, ...)                                       \
    template <> struct RecordCase<T> {                                \
        static constexpr const char* pointer = where;                 \
        static std::vector<std::string> nulls() { return {__VA_ARGS__}; } \
    };

KVN_CASE(ProductionState, "", "/dynamic/input/0", "/dynamic/input/1", "/dynamic/input/2", "/dynamic/input/3", "/ext")
KVN_CASE(TransitionSetting, "/transitions/0")
KVN_CASE(OverlayState, "/overlays/0")
KVN_CASE(TransitionSlot, "/overlaySettings/0")
KVN_CASE(DynamicValues, "/dynamic", "/input/0", "/input/1", "/input/2", "/input/3")
KVN_CASE(PlayList, "/playLists/0")
KVN_CASE(PlayListItem, "/playLists/0/items/0")
KVN_CASE(UiState, "/ui")
KVN_CASE(StreamingDestination, "/streamingDestinations/0")
KVN_CASE(DataSource, "/dataSources/0")
KVN_CASE(DataTable, "/dataSources/0/tables/0")
KVN_CASE(ProductionAudio, "/audio")
KVN_CASE(AudioBus, "/audio/master")
KVN_CASE(AudioBuses, "/audio/buses")
KVN_CASE(AudioFx, "/audio/fx/bus:C")
KVN_CASE(InputState, "/inputs/0")
KVN_CASE(InputTrigger, "/inputs/0/triggers/0")
KVN_CASE(ListState, "/inputs/0/list")
KVN_CASE(ListItem, "/inputs/0/list/items/0")
KVN_CASE(MixState, "/inputs/0/mix")
KVN_CASE(MixAuto, "/inputs/0/mixAuto/0")
KVN_CASE(PtzState, "/inputs/0/ptz")
KVN_CASE(InputSource, "/inputs/0/source")
KVN_CASE(BrowserSettings, "/inputs/0/source/browser")
KVN_CASE(CallSource, "/inputs/0/source/call")
KVN_CASE(SrtSourceSettings, "/inputs/0/source/srt")
KVN_CASE(ReplaySource, "/inputs/0/source/replay")
KVN_CASE(ReplayEvent, "/inputs/0/source/replay/events/0")
KVN_CASE(ReplayFly, "/inputs/0/source/replay/fly")
KVN_CASE(FlyCalibration, "/inputs/0/source/replay/fly/cameras/0")
KVN_CASE(FlyPreset, "/inputs/0/source/replay/fly/presets/0")
KVN_CASE(ColourAdjust, "/inputs/0/colourAdjust")
KVN_CASE(ColourKey, "/inputs/0/colourKey")
KVN_CASE(ColourCorrection, "/inputs/0/colourCorrection")
KVN_CASE(ColourMatch, "/inputs/0/colourCorrection/match")
KVN_CASE(MaskState, "/inputs/0/mask")
KVN_CASE(EffectState, "/inputs/0/effects/0")
KVN_CASE(EffectCrop, "/inputs/0/effects/0/crop")
KVN_CASE(Position, "/inputs/0/positionMain")
KVN_CASE(LayerState, "/inputs/0/layers/0")
KVN_CASE(LayerBorder, "/inputs/0/layers/0/border")
KVN_CASE(InputAudio, "/inputs/0/audio")
KVN_CASE(BusRouting, "/inputs/0/audio/buses")
KVN_CASE(CompressorSettings, "/inputs/0/audio/compressor")
KVN_CASE(GateSettings, "/inputs/0/audio/gate")
KVN_CASE(PluginSlot, "/inputs/0/audio/plugins/0")
KVN_CASE(EqSettings, "/inputs/0/audio/eq")
KVN_CASE(EqBand, "/inputs/0/audio/eq/bands/0")
KVN_CASE(TitleState, "/inputs/0/gt")
KVN_CASE(TitleField, "/inputs/0/gt/fields/0")
KVN_CASE(DataSourceBinding, "/inputs/0/gt/fields/0/dataSource")
KVN_CASE(TitleCountdown, "/inputs/0/gt/countdown")
#undef KVN_CASE

void collectNulls(const Json& value, const std::string& at, std::vector<std::string>& out)
{
    if (value.is_null())
        out.push_back(at);
    if (value.is_object()) {
        for (auto it = value.begin(); it != value.end(); ++it)
            collectNulls(it.value(), at + "/" + it.key(), out);
    } else if (value.is_array()) {
        for (size_t i = 0; i < value.size(); ++i)
            collectNulls(value[i], at + "/" + std::to_string(i), out);
    }
}

const Json& fullShow()
{
    static const Json show = parseJson(test::readData("full_show.json"));
    return show;
}

template <class T> class RecordMapping : public ::testing::Test {
protected:
    static Json populatedJson() { return fullShow().at(Json::json_pointer(RecordCase<T>::pointer)); }
    static T populated() { return test::readRecord<T>(populatedJson()); }
};

using ShowRecords = ::testing::Types<
    ProductionState, TransitionSetting, OverlayState, TransitionSlot, DynamicValues, PlayList, PlayListItem, UiState,
    StreamingDestination, DataSource, DataTable, ProductionAudio, AudioBus, AudioBuses, AudioFx, InputState,
    InputTrigger, ListState, ListItem, MixState, MixAuto, PtzState, InputSource, BrowserSettings, CallSource,
    SrtSourceSettings, ReplaySource, ReplayEvent, ReplayFly, FlyCalibration, FlyPreset, ColourAdjust, ColourKey,
    ColourCorrection, ColourMatch, MaskState, EffectState, EffectCrop, Position, LayerState, LayerBorder, InputAudio,
    BusRouting, CompressorSettings, GateSettings, PluginSlot, EqSettings, EqBand, TitleState, TitleField,
    DataSourceBinding, TitleCountdown>;
TYPED_TEST_SUITE(RecordMapping, ShowRecords);

TYPED_TEST(RecordMapping, DefaultsAndValuesThatAreNotObjects)
{
    std::vector<std::string> nulls;
    collectNulls(test::writeRecord(TypeParam{}), "", nulls);
    EXPECT_EQ(nulls, RecordCase<TypeParam>::nulls()) << "a default record writes no null";

    for (const char* doc : {"{}", "5", "[]", "\"x\"", "true", "null", "[{}]"})
        EXPECT_TRUE(test::readRecord<TypeParam>(parseJson(doc)) == TypeParam{}) << doc;

    const TypeParam full = this->populated();
    for (const char* doc : {"5", "[]", "\"x\"", "false"}) {
        TypeParam r = full;
        from_json(parseJson(doc), r);
        if constexpr (std::is_same_v<TypeParam, EqSettings>)
            EXPECT_TRUE(r == EqSettings{}) << doc;  // the equaliser starts from its defaults on every read
        else
            EXPECT_TRUE(r == full) << doc;
    }
}

TYPED_TEST(RecordMapping, PopulatedRecordWritesBackByteForByte)
{
    const Json source = this->populatedJson();
    const TypeParam once = this->populated();
    EXPECT_FALSE(once == TypeParam{}) << "the fixture sets every field";
    const std::string written = dumpJson(test::writeRecord(once), 1);
    EXPECT_EQ(written, dumpJson(source, 1));
    EXPECT_TRUE(test::readRecord<TypeParam>(parseJson(written)) == once);
}

}  // namespace
}  // namespace kvn
