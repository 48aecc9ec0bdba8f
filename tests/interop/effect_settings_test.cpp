// The vendor's EffectSettings value against the show's four transition
// slots: the built-in value read and written, stingers, unknown effect
// numbers, durations that differ by less than half a millisecond, and
// values that do not read.
#include "interop/effect_settings.h"

#include "interop/user_config.h"
#include "model/transition_records.h"

#include "qstring_print.h"

#include <gtest/gtest.h>

using namespace kvn;
using namespace kvn::vmixio;

namespace {

using Slots = std::vector<TransitionSetting>;

Slots defaults() { return {{"Fade", 500}, {"Zoom", 500}, {"Wipe", 500}, {"Slide", 500}}; }

QString builtInValue() { return settingValue(parseUserConfig(templateText(userConfigTemplate)), "EffectSettings"); }

QString slotText(const char* name, const char* effect, const char* duration, const char* stinger) {
    return QString("<%1.TransitionEffect>%2</%1.TransitionEffect><%1.Duration>%3</%1.Duration><%1.Stinger>%4</%1.Stinger>")
        .arg(name, effect, duration, stinger);
}

}  // namespace

TEST(EffectSettings, TheBuiltInValueReadAndWritten) {
    const QString value = builtInValue();
    EXPECT_EQ(value, slotText("cmdFade", "0", "500", "0") + slotText("cmdFade2", "0", "1000", "1") + slotText("cmdFade4", "30", "1000", "0") +
                         slotText("cmdEffect", "8", "1000", "0") + slotText("cmdMixFade", "0", "500", "0"));
    Slots read = defaults();
    applyEffectSettings(value, read);
    EXPECT_EQ(read, (Slots{{"Fade", 500}, {"Stinger1", 1000}, {"Wipe", 500}, {"Merge", 1000}}));
    EXPECT_EQ(effectSettingsText(value, read), value) << "the same slots give the value itself";

    EXPECT_EQ(effectSettingsText(value, defaults()),
              slotText("cmdFade", "0", "500", "0") + slotText("cmdFade2", "1", "500", "0") + slotText("cmdFade4", "3", "500", "0") +
                  slotText("cmdEffect", "8", "1000", "0") + slotText("cmdMixFade", "0", "500", "0"));
}

TEST(EffectSettings, StingersUnknownNumbersAndSmallDifferences) {
    const QString value = slotText("cmdFade", "0", "500", "0") + "<Other>x</Other>";
    Slots slots{{"Fade", 500.3}, {"Stinger2", 700}};
    EXPECT_EQ(effectSettingsText(value, {{"Fade", 500.3}}), value) << "less than 0.5 ms apart";
    EXPECT_EQ(effectSettingsText(value, slots), value) << "a slot the file does not describe is not added";
    // A stinger keeps the file's effect number.
    const QString five = slotText("cmdFade", "5", "500", "0");
    EXPECT_EQ(effectSettingsText(five, {{"Stinger3", 500}}), slotText("cmdFade", "5", "500", "3"));

    // An effect number we do not know: the slot's effect stays on import,
    // and the number stays when only the duration differs.
    const QString unknown = slotText("cmdFade", "77", "500", "0");
    Slots read{{"Zoom", 100}};
    applyEffectSettings(unknown, read);
    EXPECT_EQ(read, (Slots{{"Zoom", 500}}));
    EXPECT_EQ(effectSettingsText(unknown, {{"Zoom", 800}}), slotText("cmdFade", "1", "800", "0"));
    EXPECT_EQ(effectSettingsText(slotText("cmdFade", "1", "500", "0"), {{"Zoom", 800}}), slotText("cmdFade", "1", "800", "0"));

    // Durations that do not read leave the slot's; fewer slots, fewer elements.
    read = {{"Fade", 250}};
    applyEffectSettings(slotText("cmdFade", "2", "abc", "0") + slotText("cmdFade2", "3", "900", "0"), read);
    EXPECT_EQ(read, (Slots{{"Wipe", 250}}));
    read = {{"Fade", 250}};
    applyEffectSettings(slotText("cmdFade", "2", "1e400", "0"), read);
    EXPECT_EQ(read, (Slots{{"Wipe", 250}}));
    // Slots beyond four are not the file's.
    Slots six(6, TransitionSetting{"Cut", 0});
    const QString written = effectSettingsText(builtInValue(), six);
    EXPECT_TRUE(written.contains("<cmdFade4.TransitionEffect>100<") && !written.contains("cmdFade3") && !written.contains("cmdFade5"))
        << written.toStdString();
}

TEST(EffectSettings, ValuesThatDoNotRead) {
    const QString broken = "<cmdFade.TransitionEffect>3</cmdFade.TransitionEffect><cmdFade.Duration>";
    Slots slots = defaults();
    applyEffectSettings(broken + "</x>", slots);
    EXPECT_EQ(slots, defaults());
    EXPECT_EQ(effectSettingsText(broken + "</x>", {{"Cut", 1}}), broken + "</x>");
    EXPECT_FALSE(effectSettingsReadable(broken + "</x>"));
    // Every top-level element is written with both tags, so a self-closing
    // one makes the value differ even when the slots do not.
    const QString open = "<cmdFade.TransitionEffect>0</cmdFade.TransitionEffect><Note />";
    EXPECT_EQ(effectSettingsText(open, {{"Fade", 500}}), "<cmdFade.TransitionEffect>0</cmdFade.TransitionEffect><Note></Note>");
}
