/*
 * Holds the lists of key names and activator events, and the text made from a key and its
 * modifiers, to fixed expectations. Each list is checked by its length, its ends, the absence of
 * duplicates and the names at chosen indexes, so an entry added, removed or moved shows up as a
 * shifted index. An intended change to a list therefore means updating the length and every index
 * behind it.
 */
#include "app/activator_events.h"
#include "app/key_names.h"

#include <algorithm>
#include <gtest/gtest.h>

#include <set>
#include <tuple>

namespace kvn {

namespace {
// Gives the list's size for a name that is absent, so a result below the size means present and
// one equal to it means absent. Case counts.
size_t position(const std::vector<std::string>& list, const char* name)
{
    return size_t(std::find(list.begin(), list.end(), name) - list.begin());
}

bool unique(const std::vector<std::string>& list)
{
    return std::set<std::string>(list.begin(), list.end()).size() == list.size();
}
}  // namespace

TEST(KeyNames, KeysTextPutsTheModifiersFirstInOneOrder)
{
    // The given order does not matter: the output runs Ctrl, Shift, Alt. Names outside these
    // (Meta, Hyper) are dropped, a repeated one appears once, and an empty key leaves no trailing
    // separator.
    const std::tuple<std::vector<std::string>, const char*, const char*, const char*> cases[] = {
        {{}, "F1", "+", "F1"},
        {{"Shift", "Ctrl"}, "A", "+", "Ctrl+Shift+A"},
        {{"Alt", "Shift", "Meta"}, "F5", " + ", "Ctrl + Shift + Alt + F5"},
        {{"Ctrl"}, "", "+", "Ctrl"},
        {{"Hyper", "Shift", "Shift"}, "B", "+", "Shift+B"},
    };
    for (const auto& [modifiers, key, separator, text] : cases)
        EXPECT_EQ(keysText(modifiers, key, separator), text);
}

TEST(KeyNames, KeyboardNamesThenTheOtherTriggers)
{
    const auto& keys = keyNames();
    ASSERT_EQ(keys.size(), 219u);
    EXPECT_TRUE(unique(keys));
    EXPECT_EQ(keys.front(), "None");
    EXPECT_EQ(keys.back(), "Modifiers");
    // The desktop enumeration's spelling: a small c in Oemcomma only.
    EXPECT_LT(position(keys, "Oemcomma"), keys.size());
    EXPECT_LT(position(keys, "OemPlus"), keys.size());
    EXPECT_LT(position(keys, "OemTilde"), keys.size());
    // The letters run without a gap: A at 38 plus 25 gives Z at 63.
    const std::pair<size_t, const char*> spots[] = {
        {28, "D0"},          {38, "A"},           {63, "Z"},          {68, "NumPad0"},         {84, "F1"},
        {108, "NumLock"},    {153, "SurfaceF1"},  {157, "MIDINoteOn"}, {162, "JoystickPadCenter"},
        {171, "JoystickCenterA"}, {180, "JoystickCenterB"}, {189, "JoystickZStopA"},
        {195, "StreamDeckButtonDown"}, {201, "Voice"}, {203, "ReplayA"}, {217, "ReplayO"},
    };
    for (const auto& [index, name] : spots)
        EXPECT_EQ(keys.at(index), name);
    for (const char* trigger : {"MIDINoteOn", "MIDINoteOff", "MIDIControlChange", "JoystickButtonDown",
                                "JoystickButtonUp"})
        EXPECT_LT(position(keys, trigger), keys.size()) << trigger;
}

TEST(ActivatorEvents, NamesInTheEditorsOrder)
{
    const auto& events = activatorEvents();
    ASSERT_EQ(events.size(), 161u);
    EXPECT_TRUE(unique(events));
    EXPECT_EQ(std::vector<std::string>(events.begin(), events.begin() + 4),
              (std::vector<std::string>{"None", "Default", "Input", "InputMix2"}));
    EXPECT_EQ(events.back(), "ButtonPress");
    // The numbered mixes start at 2, so InputMix2 directly follows Input above.
    EXPECT_EQ(position(events, "InputMix1"), events.size());
    EXPECT_EQ(position(events, "InputPreviewMix1"), events.size());
    const std::pair<size_t, const char*> spots[] = {
        {18, "InputPreview"},  {34, "InputDynamic1"}, {45, "InputBusAAudio"}, {52, "InputVolumeChannelMixer1"},
        {68, "Overlay1"},      {76, "Overlay1Any"},   {84, "FadeToBlack"},    {93, "BusAVolume"},
        {95, "BusASolo"},      {114, "ReplayPlaying"}, {139, "ReplayRecording"},
        {147, "VideoCallAudioSourceMaster"}, {156, "VideoCallSourceOutput1"},
    };
    // at() throws on an index past the end, where [] would read outside the list.
    for (const auto& [index, name] : spots)
        EXPECT_EQ(events.at(index), name);
}

}  // namespace kvn
