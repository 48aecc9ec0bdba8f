#pragma once
// The master and the seven buses A to G, and every text that names one.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kvn {

// One of the mix's eight outputs: the master or a bus A to G. Every spelling
// of a bus (in files, function names and values, taps and the audio engine)
// is made and read here, so that they cannot drift apart.
class AudioBusId {
public:
    static const AudioBusId Master, A, B, C, D, E, F, G;

    constexpr bool isMaster() const { return index_ == 0; }
    // Its place in a mix configuration's buses: 0 the master, 1 to 7 A to G.
    constexpr int mixIndex() const { return index_; }
    // Its place among the seven buses: 0 A to 6 G; -1 for the master.
    constexpr int busIndex() const { return index_ - 1; }

    // 'M', 'A' … 'G': function names and values ("SetBusCVolume", the value
    // "AC" of AudioBus), the routing list of the XML state.
    constexpr char letter() const { return "MABCDEFG"[index_]; }
    // "M", "A" … "G": the keys of an input's send levels, of the bus delays
    // of the JSON state, and a bus level change's target.
    std::string letterText() const { return std::string(1, letter()); }
    // "Master", "BusA" … "BusG": its audio tap and output audio layout.
    std::string tapName() const;
    // "master", "bus:A" … "bus:G": its processing chain in the show's audio
    // "fx" and the owner of its plug-ins.
    std::string stripKey() const;
    // "master", "busA" … "busG": its meters in the audio engine.
    std::string meterName() const { return elementName(); }
    // "master", "A" … "G": its device output in the audio engine.
    std::string outputName() const;
    // "master", "busA" … "busG": its element in the XML state (and the
    // master's field in the JSON state).
    std::string elementName() const;
    // "Master", "Bus A" … "Bus G": as a person reads it.
    std::string displayName() const;

    // 'M' or 'A' to 'G' exactly.
    static std::optional<AudioBusId> fromLetter(char letter);
    // The same in either case ('m', 'c', …).
    static std::optional<AudioBusId> fromLetterAnyCase(char letter);
    // 'A' to 'G' that bus; any other character, 'M' too, the master.
    static AudioBusId fromLetterOrMaster(char letter);
    // 'A' to 'G' that bus; any other character, 'M' too, bus A.
    static AudioBusId busFromLetterOrA(char letter);
    // "Master", or "Bus" and one more character: that letter's bus, the
    // master for any other character ("BusM", "BusX"). None for any other text.
    static std::optional<AudioBusId> fromTapName(std::string_view name);
    // "Master", or "Bus" and a letter M or A to G, in any letter case
    // ("master", "busc", "BUSM"), as callers write them in values. Unlike
    // fromTapName, any other fourth character names no bus.
    static std::optional<AudioBusId> fromTapNameAnyCase(std::string_view name);
    // "Master", or "Bus " and a letter M or A to G ("Bus M" is the master,
    // as "BusM" is). None for any other text ("Bus X", "BusA", "bus a").
    static std::optional<AudioBusId> fromDisplayName(std::string_view name);
    // "master" or "bus:A" … "bus:G" exactly.
    static std::optional<AudioBusId> fromStripKey(std::string_view key);
    // "master" or "A" … "G" exactly.
    static std::optional<AudioBusId> fromOutputName(std::string_view name);
    // 0 the master, 1 to 7 A to G.
    static std::optional<AudioBusId> fromMixIndex(int index);

    constexpr bool operator==(const AudioBusId&) const = default;

private:
    constexpr explicit AudioBusId(int mixIndex) : index_(std::uint8_t(mixIndex)) {}

    std::uint8_t index_;
};

inline constexpr AudioBusId AudioBusId::Master{0};
inline constexpr AudioBusId AudioBusId::A{1};
inline constexpr AudioBusId AudioBusId::B{2};
inline constexpr AudioBusId AudioBusId::C{3};
inline constexpr AudioBusId AudioBusId::D{4};
inline constexpr AudioBusId AudioBusId::E{5};
inline constexpr AudioBusId AudioBusId::F{6};
inline constexpr AudioBusId AudioBusId::G{7};

// The seven buses, A to G.
inline constexpr std::array<AudioBusId, 7> kAudioBuses = {AudioBusId::A, AudioBusId::B, AudioBusId::C, AudioBusId::D,
                                                          AudioBusId::E, AudioBusId::F, AudioBusId::G};
// The master, then the seven buses: the order of a mix configuration.
inline constexpr std::array<AudioBusId, 8> kMixBuses = {AudioBusId::Master, AudioBusId::A, AudioBusId::B,
                                                        AudioBusId::C,      AudioBusId::D, AudioBusId::E,
                                                        AudioBusId::F,      AudioBusId::G};

}  // namespace kvn
